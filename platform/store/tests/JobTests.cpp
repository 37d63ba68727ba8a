#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <random>
#include <set>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

extern char** environ;

using namespace plat;
namespace fs = std::filesystem;

namespace {

DriverInfo TestDriver()
{
    DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = L"/opt/qel/model.xml";
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    return driver;
}

LONG AddPrinter(const std::wstring& name, const std::wstring& port)
{
    PrinterInfo printer;
    printer.name = name;
    printer.portName = port;
    printer.driverName = TestDriver().name;
    printer.devMode = std::vector<BYTE>(220, 0x5A);
    return InstallPrinter(printer, TestDriver());
}

// Bytes that differ from seed to seed and never repeat in a short period.
std::string Data(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string data(size, '\0');
    for (auto& c : data)
        c = static_cast<char>(random());
    return data;
}

std::string Slurp(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& data)
{
    std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec))
        names.insert(entry.path().filename().string());
    return names;
}

std::string Q(const std::string& word)
{
    std::string out = "'";
    for (char c : word)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// cmp(1) decides whether two files are the same, byte for byte.
bool SameFiles(const fs::path& a, const fs::path& b)
{
    return test::RunShell("cmp -s " + Q(a.string()) + " " + Q(b.string())) == 0;
}

std::wstring Str(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(L"(null)"); }

DWORD LastError() { return GetLastError(); }

class JobTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetAdministratorOverride(std::nullopt);
        m_out = m_root.tmp() / "out";
        fs::create_directories(m_out);
        ASSERT_EQ(AddPrinter(L"Plotter", L"FILE:"), ERROR_SUCCESS);
    }

    static HANDLE Open(const std::wstring& name, ACCESS_MASK access = PRINTER_ACCESS_USE)
    {
        PRINTER_DEFAULTSW defaults;
        defaults.DesiredAccess = access;
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.c_str(), &printer, &defaults)) << ToUtf8(name) << " " << LastError();
        return printer;
    }

    // StartDocPrinterW at level 1; an empty output is none.
    static DWORD Start(HANDLE printer, std::wstring document, std::wstring output = L"",
        std::wstring datatype = L"RAW")
    {
        DOC_INFO_1W info { document.data(), output.empty() ? nullptr : output.data(), datatype.data() };
        return StartDocPrinterW(printer, 1, reinterpret_cast<BYTE*>(&info));
    }

    static void Write(HANDLE printer, const std::string& data, std::size_t chunk)
    {
        for (std::size_t done = 0; done < data.size(); done += chunk) {
            DWORD size = static_cast<DWORD>(std::min(chunk, data.size() - done)), written = 0;
            ASSERT_TRUE(WritePrinter(printer, data.data() + done, size, &written)) << LastError();
            ASSERT_EQ(written, size);
        }
    }

    // One whole document: start, one page, the data, end.
    static DWORD Print(HANDLE printer, const std::wstring& document, const std::string& data,
        const std::wstring& output = L"")
    {
        DWORD id = Start(printer, document, output);
        EXPECT_NE(id, 0u) << LastError();
        EXPECT_TRUE(StartPagePrinter(printer));
        Write(printer, data, 7777);
        EXPECT_TRUE(EndPagePrinter(printer));
        EXPECT_TRUE(EndDocPrinter(printer)) << LastError();
        return id;
    }

    // GetJobW the way callers do it: size query, then a buffer of that size.
    static std::vector<BYTE> JobBlock(HANDLE printer, DWORD jobId, DWORD level)
    {
        DWORD needed = 0;
        EXPECT_FALSE(GetJobW(printer, jobId, level, nullptr, 0, &needed));
        EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> block(needed + 16, 0xCC);
        DWORD again = 0;
        EXPECT_FALSE(GetJobW(printer, jobId, level, block.data(), needed - 1, &again)) << "one byte short";
        EXPECT_EQ(again, needed);
        DWORD used = 0;
        EXPECT_TRUE(GetJobW(printer, jobId, level, block.data(), needed, &used)) << LastError();
        EXPECT_EQ(used, needed);
        EXPECT_EQ(block[needed], 0xCC) << "nothing written past the size";
        block.resize(needed);
        return block;
    }

    static JOB_INFO_2W Info2(const std::vector<BYTE>& block)
    {
        JOB_INFO_2W info;
        std::memcpy(&info, block.data(), sizeof info);
        return info;
    }

    static std::string JobRowCount()
    {
        return test::CaptureShell("sqlite3 " + Q(StorePath().string()) + " 'SELECT COUNT(*) FROM jobs'");
    }

    test::TempRoot m_root;
    fs::path m_out;
};

// A worker process of JobWorker.cpp.
class Worker {
public:
    Worker(const std::string& mode, const std::string& document, const std::string& parameters,
        const std::string& output, const fs::path& source, std::size_t chunk, const fs::path& sync,
        const std::string& printer = "Plotter")
    {
        std::string program = std::string(QEL_TEST_BIN_DIR) + "/qelplat_job_worker";
        std::vector<std::string> args = { program, mode, printer, document, parameters, output, source.string(),
            std::to_string(chunk), sync.string() };
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&m_pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            m_pid = -1;
    }
    ~Worker()
    {
        if (m_pid > 0 && !m_done) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool started() const { return m_pid > 0; }

    void Kill()
    {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_done = true;
    }

    // The exit code, or -1 when it did not exit normally within the time-out.
    int Wait(std::chrono::seconds timeout = std::chrono::seconds(120))
    {
        auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!m_done && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_done = true;
                m_exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            } else {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        return m_done ? m_exit : -1;
    }

private:
    pid_t m_pid { -1 };
    bool m_done { false };
    int m_exit { -1 };
};

// Waits for a worker's ready file and returns the job id in it (0 on time-out).
DWORD WaitReady(const fs::path& sync, const std::string& document)
{
    auto file = sync / ("ready-" + document);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string text = Slurp(file);
        if (!text.empty() && text.back() == '\n')
            return static_cast<DWORD>(std::stoul(text));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return 0;
}

} // namespace

// Two processes spool several megabytes each, in many writes, to one printer at the same time;
// both documents arrive whole at their output files with their names and parameters.
TEST_F(JobTest, TwoProcessesSpoolToOnePrinterAtTheSameTime)
{
    auto sync = m_root.tmp() / "sync";
    fs::create_directories(sync);
    struct Job {
        std::string document, parameters, output;
        std::size_t size, chunk;
        fs::path source;
        DWORD id { 0 };
    };
    Job jobs[] = {
        { "Drawing A \xc3\xbc", "/home/user/plots/A.plt", "a.prn", 6 * 1024 * 1024 + 123, 65537, {} },
        { "Drawing B", "\\\\server\\share\\B.plt", "b.prn", 5 * 1024 * 1024 + 4567, 4093, {} },
    };
    for (std::size_t i = 0; i < 2; ++i) {
        jobs[i].source = m_root.tmp() / ("source-" + std::to_string(i));
        WriteFile(jobs[i].source, Data(jobs[i].size, static_cast<unsigned>(i + 1)));
    }
    Worker a("print", jobs[0].document, jobs[0].parameters, (m_out / jobs[0].output).string(), jobs[0].source,
        jobs[0].chunk, sync);
    Worker b("print", jobs[1].document, jobs[1].parameters, (m_out / jobs[1].output).string(), jobs[1].source,
        jobs[1].chunk, sync);
    ASSERT_TRUE(a.started() && b.started());
    for (auto& job : jobs) {
        job.id = WaitReady(sync, job.document);
        ASSERT_NE(job.id, 0u) << job.document;
    }
    EXPECT_NE(jobs[0].id, jobs[1].id);

    // Both are half written now, side by side in the queue.
    auto spooling = ListJobs(L"Plotter");
    ASSERT_EQ(spooling.size(), 2u);
    for (const auto& job : spooling) {
        EXPECT_EQ(job.state, JobState::Spooling) << job.id;
        EXPECT_EQ(job.size, (job.id == jobs[0].id ? jobs[0].size : jobs[1].size) / 2);
    }
    WriteFile(sync / "go", "");
    EXPECT_EQ(a.Wait(), 0);
    EXPECT_EQ(b.Wait(), 0);

    HANDLE printer = Open(L"Plotter");
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.document);
        EXPECT_TRUE(SameFiles(job.source, m_out / job.output));
        auto block = JobBlock(printer, job.id, 2);
        auto info = Info2(block);
        EXPECT_EQ(info.JobId, job.id);
        EXPECT_EQ(Str(info.pPrinterName), L"Plotter");
        EXPECT_EQ(Str(info.pDocument), FromUtf8(job.document));
        EXPECT_EQ(Str(info.pParameters), FromUtf8(job.parameters));
        EXPECT_EQ(Str(info.pDatatype), L"RAW");
        EXPECT_EQ(info.Status, JOB_STATUS_PRINTED);
        EXPECT_EQ(info.Size, job.size);
        EXPECT_EQ(info.TotalPages, 1u);
        auto found = FindJob(job.id);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->outputFile, FromUtf8((m_out / job.output).string()));
        EXPECT_EQ(found->deliveredTo, found->outputFile);
        EXPECT_TRUE(found->dataFile.empty());
    }
    ClosePrinter(printer);
    EXPECT_EQ(Names(m_out), (std::set<std::string> { "a.prn", "b.prn" })) << "no temporary file is left";
    EXPECT_EQ(Names(SpoolFolder()), std::set<std::string> {}) << "delivered data leave the spool folder";
}

// A document goes to its output file, else to a port that is a file path, else stays spooled.
TEST_F(JobTest, DeliversToTheOutputFileOrTheFilePort)
{
    const std::string data = Data(300000, 7);
    const std::wstring port = FromUtf8((m_out / "port.prn").string());
    struct Case {
        const wchar_t* printer;
        std::wstring port;
        std::wstring output; // relative to the current folder
        const char* arrives; // file in m_out, or null: kept in the spool folder
    };
    const Case cases[] = {
        { L"To file", L"FILE:", L"doc.prn", "doc.prn" },
        { L"File port", port, L"", "port.prn" },
        { L"File port and output file", port, L"other.prn", "other.prn" },
        { L"Nowhere", L"FILE:", L"", nullptr },
        { L"Named port", L"USB001", L"", nullptr },
    };
    // A relative output file is taken from the current folder; an existing file is replaced whole.
    ASSERT_EQ(::chdir(m_out.c_str()), 0);
    WriteFile(m_out / "doc.prn", std::string(500000, 'x'));
    for (const auto& c : cases) {
        SCOPED_TRACE(ToUtf8(c.printer));
        for (const auto& name : Names(m_out))
            if (name != "doc.prn")
                fs::remove(m_out / name);
        ASSERT_EQ(AddPrinter(c.printer, c.port), ERROR_SUCCESS);
        HANDLE printer = Open(c.printer);
        DWORD id = Start(printer, L"Sheet", c.output);
        ASSERT_NE(id, 0u) << LastError();
        ASSERT_TRUE(StartPagePrinter(printer));
        DWORD written = 1;
        EXPECT_TRUE(WritePrinter(printer, nullptr, 0, &written)) << "zero bytes are passed on";
        EXPECT_EQ(written, 0u);
        Write(printer, data, 100000);
        EXPECT_TRUE(EndPagePrinter(printer));
        ASSERT_TRUE(EndDocPrinter(printer)) << LastError();

        auto job = FindJob(id);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->size, data.size());
        if (c.arrives) {
            EXPECT_EQ(job->state, JobState::Printed);
            EXPECT_EQ(Slurp(m_out / c.arrives), data);
            EXPECT_EQ(job->deliveredTo, FromUtf8((m_out / c.arrives).string()));
            EXPECT_TRUE(job->dataFile.empty());
            std::set<std::string> expected { c.arrives, "doc.prn" };
            EXPECT_EQ(Names(m_out), expected) << "only the target is written";
        } else {
            EXPECT_EQ(job->state, JobState::Spooled);
            EXPECT_EQ(job->status, 0u);
            EXPECT_EQ(Slurp(job->dataFile), data);
            EXPECT_EQ(job->dataFile.parent_path(), SpoolFolder());
            EXPECT_EQ(Names(m_out), std::set<std::string> { "doc.prn" });
        }
        ClosePrinter(printer);
    }
}

// A link at the target is replaced, never written through; a target that cannot take the job
// leaves the job in error with its data, which can still be taken out.
TEST_F(JobTest, DeliveryNeverWritesThroughALinkAndKeepsTheDataWhenItFails)
{
    const std::string data = Data(200000, 9);
    HANDLE printer = Open(L"Plotter");

    WriteFile(m_out / "victim", "keep");
    fs::create_symlink(m_out / "victim", m_out / "link.prn");
    DWORD id = Print(printer, L"Linked", data, FromUtf8((m_out / "link.prn").string()));
    EXPECT_EQ(Slurp(m_out / "victim"), "keep");
    EXPECT_FALSE(fs::is_symlink(m_out / "link.prn"));
    EXPECT_EQ(Slurp(m_out / "link.prn"), data);
    EXPECT_EQ(FindJob(id)->state, JobState::Printed);

    fs::create_directories(m_out / "folder.prn");
    ASSERT_EQ(::mkfifo((m_out / "pipe.prn").c_str(), 0600), 0);
    struct Case {
        const char* output;
        LONG error;
    };
    const Case cases[] = {
        { "folder.prn", ERROR_ACCESS_DENIED },
        { "pipe.prn", ERROR_ACCESS_DENIED },
        { "missing/doc.prn", ERROR_PATH_NOT_FOUND },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        DWORD failed = Start(printer, L"Failing", FromUtf8((m_out / c.output).string()));
        ASSERT_NE(failed, 0u);
        Write(printer, data, 65536);
        EXPECT_FALSE(EndDocPrinter(printer));
        EXPECT_EQ(LastError(), static_cast<DWORD>(c.error));
        auto job = FindJob(failed);
        ASSERT_TRUE(job);
        EXPECT_EQ(job->state, JobState::Error);
        EXPECT_EQ(job->status, JOB_STATUS_ERROR);
        EXPECT_EQ(job->error, c.error);
        EXPECT_EQ(ExtractJobData(failed, m_out / "rescued"), ERROR_SUCCESS);
        EXPECT_EQ(Slurp(m_out / "rescued"), data);
        fs::remove(m_out / "rescued");
        EXPECT_FALSE(StartPagePrinter(printer)) << "the handle has no document any more";
        EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_SPL_NO_STARTDOC));
    }
    EXPECT_EQ(Names(m_out), (std::set<std::string> { "victim", "link.prn", "folder.prn", "pipe.prn" }));
    EXPECT_TRUE(fs::is_empty(m_out / "folder.prn"));
    ClosePrinter(printer);
}

// The document events' pattern: size query, read, change pParameters, write back; other
// processes and the typed API see the change.
TEST_F(JobTest, SetJobChangesWhatTheRecordCarries)
{
    HANDLE printer = Open(L"Plotter");
    DWORD id = Start(printer, L"Plan 1");
    ASSERT_NE(id, 0u);

    auto block = JobBlock(printer, id, 2);
    auto* info = reinterpret_cast<JOB_INFO_2W*>(block.data());
    EXPECT_EQ(info->Status, JOB_STATUS_SPOOLING);
    EXPECT_EQ(info->Position, 1u);
    EXPECT_EQ(info->Priority, DEF_PRIORITY);
    EXPECT_EQ(Str(info->pParameters), L"");
    EXPECT_EQ(Str(info->pDriverName), L"QEL Plotter Driver");
    EXPECT_EQ(Str(info->pPrintProcessor), L"winprint");
    EXPECT_EQ(info->pStatus, nullptr);
    ASSERT_NE(info->pDevMode, nullptr);
    EXPECT_EQ(reinterpret_cast<const BYTE*>(info->pDevMode)[219], 0x5A) << "the printer's DEVMODE";
    EXPECT_GT(info->Submitted.wYear, 2000);
    std::wstring parameters = L"C:\\Plots\\\u00e9t\u00e9 \U0001F5A8.plt";
    info->pParameters = parameters.data();
    info->Position = JOB_POSITION_UNSPECIFIED;
    ASSERT_TRUE(SetJobW(printer, id, 2, block.data(), 0)) << LastError();

    auto againBlock = JobBlock(printer, id, 2);
    auto again = Info2(againBlock);
    EXPECT_EQ(Str(again.pParameters), parameters);
    EXPECT_EQ(Str(again.pDocument), L"Plan 1");
    EXPECT_EQ(FindJob(id)->parameters, parameters);

    // Level 1 changes the name and the status text; null members leave theirs.
    auto block1 = JobBlock(printer, id, 1);
    auto* info1 = reinterpret_cast<JOB_INFO_1W*>(block1.data());
    std::wstring name = L"Plan 1 (revised)", status = L"Waiting for paper";
    info1->pDocument = name.data();
    info1->pStatus = status.data();
    info1->pDatatype = nullptr;
    info1->Priority = 42;
    ASSERT_TRUE(SetJobW(printer, id, 1, block1.data(), 0)) << LastError();
    auto job = FindJob(id);
    EXPECT_EQ(job->document, name);
    EXPECT_EQ(job->statusText, status);
    EXPECT_EQ(job->priority, 42u);
    EXPECT_EQ(job->datatype, L"RAW");
    EXPECT_EQ(job->parameters, parameters);

    // What is refused changes nothing.
    struct Case {
        const char* what;
        std::function<void(JOB_INFO_2W&)> change;
        DWORD command;
        LONG error;
    };
    std::wstring emf = L"NT EMF 1.008", other = L"other";
    const Case cases[] = {
        { "data type", [&](JOB_INFO_2W& i) { i.pDatatype = emf.data(); }, 0, ERROR_INVALID_DATATYPE },
        { "priority 0", [](JOB_INFO_2W& i) { i.Priority = 0; }, 0, ERROR_INVALID_PARAMETER },
        { "priority 100", [](JOB_INFO_2W& i) { i.Priority = 100; }, 0, ERROR_INVALID_PARAMETER },
        { "position", [](JOB_INFO_2W& i) { i.Position = 5; }, 0, ERROR_NOT_SUPPORTED },
        { "pause", [](JOB_INFO_2W&) {}, JOB_CONTROL_PAUSE, ERROR_NOT_SUPPORTED },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = JobBlock(printer, id, 2);
        auto* r = reinterpret_cast<JOB_INFO_2W*>(record.data());
        r->pParameters = other.data();
        c.change(*r);
        EXPECT_FALSE(SetJobW(printer, id, 2, record.data(), c.command));
        EXPECT_EQ(LastError(), static_cast<DWORD>(c.error));
        EXPECT_EQ(FindJob(id)->parameters, parameters);
    }
    EXPECT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
}

// Whether deleted while written, after it was spooled, aborted or after delivery, a deleted job
// leaves no row and no file of its own.
TEST_F(JobTest, ADeletedJobLeavesNothingBehind)
{
    const std::string data = Data(100000, 3);
    HANDLE printer = Open(L"Plotter");
    HANDLE other = Open(L"Plotter");
    std::wstring output = FromUtf8((m_out / "doc.prn").string());

    // Deleted through another handle while it is written: the writer learns it.
    DWORD id = Start(printer, L"Doomed", output);
    ASSERT_NE(id, 0u);
    Write(printer, data, 5000);
    EXPECT_TRUE(SetJobW(other, id, 0, nullptr, JOB_CONTROL_DELETE)) << LastError();
    DWORD written = 7;
    EXPECT_FALSE(WritePrinter(printer, data.data(), 10, &written));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(EndDocPrinter(printer));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_PRINT_CANCELLED));
    DWORD needed = 0;
    EXPECT_FALSE(GetJobW(other, id, 1, nullptr, 0, &needed));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // Cancelled once spooled, aborted while written, deleted after delivery.
    DWORD spooled = Print(printer, L"Spooled", data);
    ASSERT_TRUE(fs::exists(FindJob(spooled)->dataFile));
    EXPECT_TRUE(SetJobW(other, spooled, 0, nullptr, JOB_CONTROL_CANCEL)) << LastError();
    ASSERT_NE(Start(printer, L"Aborted", output), 0u);
    Write(printer, data, 5000);
    EXPECT_TRUE(AbortPrinter(printer));
    DWORD printed = Print(printer, L"Printed", data, output);
    EXPECT_EQ(DeleteJob(printed), ERROR_SUCCESS);
    EXPECT_EQ(DeleteJob(printed), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetJobW(other, spooled, 0, nullptr, JOB_CONTROL_DELETE));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    EXPECT_EQ(ListJobs().size(), 0u);
    EXPECT_EQ(JobRowCount(), "0\n");
    EXPECT_EQ(Names(SpoolFolder()), std::set<std::string> {});
    EXPECT_EQ(Names(m_out), std::set<std::string> { "doc.prn" }) << "only the delivered document, the user's file";
    EXPECT_EQ(Slurp(m_out / "doc.prn"), data);
    ClosePrinter(other);
    ClosePrinter(printer);
}

// A job deleted by one process while another writes it: the writer's later calls fail and
// nothing of the job remains.
TEST_F(JobTest, AJobDeletedFromAnotherProcessLeavesNothingBehind)
{
    auto sync = m_root.tmp() / "sync";
    fs::create_directories(sync);
    auto source = m_root.tmp() / "source";
    WriteFile(source, Data(2 * 1024 * 1024, 11));
    Worker worker("cancelled", "Doomed", "x", (m_out / "doomed.prn").string(), source, 8192, sync);
    ASSERT_TRUE(worker.started());
    DWORD id = WaitReady(sync, "Doomed");
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(FindJob(id));
    EXPECT_EQ(FindJob(id)->parameters, L"x");
    EXPECT_EQ(DeleteJob(id), ERROR_SUCCESS);
    WriteFile(sync / "go", "");
    EXPECT_EQ(worker.Wait(), 0);
    EXPECT_FALSE(FindJob(id));
    EXPECT_EQ(JobRowCount(), "0\n");
    EXPECT_EQ(Names(SpoolFolder()), std::set<std::string> {});
    EXPECT_EQ(Names(m_out), std::set<std::string> {});
}

// Writers that end without ending their documents, one by itself in the middle of the job, one
// killed while it waits: their jobs are deleted with their data, by the next look at the queue
// and by the next process that opens the store, and nothing reaches the printer's port.
TEST_F(JobTest, AJobWhoseWriterIsGoneIsDeletedWithItsData)
{
    auto sync = m_root.tmp() / "sync";
    fs::create_directories(sync);
    auto source = m_root.tmp() / "source";
    WriteFile(source, Data(1000001, 5));
    const auto port = m_out / "port.prn";
    ASSERT_EQ(AddPrinter(L"Port", FromUtf8(port.string())), ERROR_SUCCESS);
    auto dataFiles = [] { return Names(SpoolFolder()); };

    // The live writer has the store open before the other one dies: a process that opens the
    // store after a writer died clears that writer's job at once.
    Worker killed("print", "Killed", "p", "-", source, 4096, sync, "Port");
    ASSERT_TRUE(killed.started());
    DWORD killedId = WaitReady(sync, "Killed");
    Worker ends("die", "Ends", "p", "-", source, 4096, sync, "Port");
    ASSERT_TRUE(ends.started());
    DWORD endsId = WaitReady(sync, "Ends");
    ASSERT_NE(endsId, 0u);
    ASSERT_NE(killedId, 0u);
    EXPECT_EQ(ends.Wait(), 3);
    EXPECT_EQ(dataFiles().size(), 2u);

    // Until somebody looks, the job shows as incomplete.
    auto job = FindJob(endsId);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->state, JobState::Incomplete);
    EXPECT_NE(job->writer, 0u);
    EXPECT_NE(job->writer, static_cast<std::uint32_t>(::getpid()));

    // The look at the queue deletes the dead writer's job and keeps the live one.
    auto listed = ListJobs(L"Port");
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].id, killedId);
    EXPECT_EQ(listed[0].state, JobState::Spooling);
    EXPECT_FALSE(FindJob(endsId));
    EXPECT_EQ(dataFiles().size(), 1u);

    // kill -9 in the middle of the job; the next process to open the store clears it.
    killed.Kill();
    std::string program = std::string(QEL_TEST_BIN_DIR) + "/qelplat_store_worker";
    ASSERT_EQ(test::RunShell(Q(program) + " 1 0"), 0);
    EXPECT_EQ(JobRowCount(), "0\n") << "read by sqlite3, not through the spooler";
    EXPECT_EQ(dataFiles(), std::set<std::string> {});
    EXPECT_EQ(Names(m_out), std::set<std::string> {}) << "nothing at the port";

    // Writing to the printer still works, and only the new job is delivered.
    HANDLE printer = Open(L"Port");
    Print(printer, L"After", "whole");
    EXPECT_EQ(Slurp(port), "whole");
    ClosePrinter(printer);
}

TEST_F(JobTest, RefusesWhatTheSpoolerRefuses)
{
    ASSERT_EQ(AddPrinter(L"Other", L"FILE:"), ERROR_SUCCESS);
    HANDLE printer = Open(L"Plotter");
    HANDLE other = Open(L"Other");
    HANDLE adminOnly = Open(L"Plotter", PRINTER_ACCESS_ADMINISTER);
    HANDLE bogus = reinterpret_cast<HANDLE>(0x7777);
    DWORD otherJob = Start(other, L"Other's");
    ASSERT_NE(otherJob, 0u);
    fs::create_symlink(SpoolFolder(), m_out / "spool-link");
    const std::wstring spoolFile = FromUtf8((SpoolFolder() / "job-00000009.spl").string());
    const std::wstring viaLink = FromUtf8((m_out / "spool-link" / "x.spl").string());
    const std::wstring store = FromUtf8(StorePath().string());
    DWORD needed = 0, written = 0;
    char byte = 0;

    struct Case {
        const char* what;
        std::function<bool()> call; // true when the call reported success
        LONG error;
    };
    const Case cases[] = {
        { "EMF data type", [&] { return Start(printer, L"d", L"", L"NT EMF 1.008") != 0; }, ERROR_INVALID_DATATYPE },
        { "TEXT data type", [&] { return Start(printer, L"d", L"", L"TEXT") != 0; }, ERROR_INVALID_DATATYPE },
        { "level 2", [&] { return StartDocPrinterW(printer, 2, reinterpret_cast<BYTE*>(&byte)) != 0; },
            ERROR_INVALID_LEVEL },
        { "no document info", [&] { return StartDocPrinterW(printer, 1, nullptr) != 0; }, ERROR_INVALID_PARAMETER },
        { "unknown handle", [&] { return Start(bogus, L"d") != 0; }, ERROR_INVALID_HANDLE },
        { "handle without use", [&] { return Start(adminOnly, L"d") != 0; }, ERROR_ACCESS_DENIED },
        { "output in the spool folder", [&] { return Start(printer, L"d", spoolFile) != 0; }, ERROR_ACCESS_DENIED },
        { "output through a link to it", [&] { return Start(printer, L"d", viaLink) != 0; }, ERROR_ACCESS_DENIED },
        { "output over the store", [&] { return Start(printer, L"d", store) != 0; }, ERROR_ACCESS_DENIED },
        { "output with a line break", [&] { return Start(printer, L"d", L"/tmp/a\nb") != 0; }, ERROR_INVALID_NAME },
        { "write without document", [&] { return WritePrinter(printer, &byte, 1, &written) != 0; },
            ERROR_SPL_NO_STARTDOC },
        { "write to unknown handle", [&] { return WritePrinter(bogus, &byte, 1, &written) != 0; },
            ERROR_INVALID_HANDLE },
        { "page without document", [&] { return StartPagePrinter(printer) != 0; }, ERROR_SPL_NO_STARTDOC },
        { "end without document", [&] { return EndDocPrinter(printer) != 0; }, ERROR_SPL_NO_STARTDOC },
        { "abort without document", [&] { return AbortPrinter(printer) != 0; }, ERROR_SPL_NO_STARTDOC },
        { "unknown job", [&] { return GetJobW(printer, 999999, 1, nullptr, 0, &needed) != 0; },
            ERROR_INVALID_PARAMETER },
        { "another printer's job", [&] { return GetJobW(printer, otherJob, 1, nullptr, 0, &needed) != 0; },
            ERROR_INVALID_PARAMETER },
        { "delete another printer's job",
            [&] { return SetJobW(printer, otherJob, 0, nullptr, JOB_CONTROL_DELETE) != 0; }, ERROR_INVALID_PARAMETER },
        { "job level 3", [&] { return GetJobW(other, otherJob, 3, nullptr, 0, &needed) != 0; }, ERROR_INVALID_LEVEL },
        { "job of unknown handle", [&] { return GetJobW(bogus, otherJob, 1, nullptr, 0, &needed) != 0; },
            ERROR_INVALID_HANDLE },
        { "level 0 without command", [&] { return SetJobW(other, otherJob, 0, nullptr, 0) != 0; },
            ERROR_INVALID_PARAMETER },
        { "level 1 without record", [&] { return SetJobW(other, otherJob, 1, nullptr, 0) != 0; },
            ERROR_INVALID_PARAMETER },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.call());
        EXPECT_EQ(LastError(), static_cast<DWORD>(c.error));
    }
    HANDLE unknown = nullptr;
    EXPECT_FALSE(OpenPrinterW(L"Nobody", &unknown, nullptr));
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));

    // "raw" is RAW; a second document on a handle that has one is refused.
    DWORD id = Start(printer, L"lower case", L"", L"raw");
    ASSERT_NE(id, 0u) << LastError();
    EXPECT_EQ(Start(printer, L"second"), 0u);
    EXPECT_EQ(LastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_STATE));
    EXPECT_EQ(FindJob(id)->datatype, L"RAW");
    EXPECT_EQ(ListJobs().size(), 2u) << "nothing refused left a job";
    EXPECT_EQ(Names(SpoolFolder()).size(), 2u);
    for (HANDLE h : { printer, other, adminOnly })
        ClosePrinter(h);
}

// ClosePrinter ends a document still open; removing a printer removes its jobs.
TEST_F(JobTest, CloseEndsTheDocumentAndRemovingThePrinterRemovesItsJobs)
{
    ASSERT_EQ(AddPrinter(L"Other", L"FILE:"), ERROR_SUCCESS);
    HANDLE other = Open(L"Other");
    DWORD elsewhere = Print(other, L"elsewhere", "x");
    HANDLE printer = Open(L"Plotter");
    DWORD first = Print(printer, L"first", "1");
    DWORD second = Start(printer, L"second", FromUtf8((m_out / "second.prn").string()));
    Write(printer, "22", 1);
    ASSERT_TRUE(ClosePrinter(printer));
    EXPECT_EQ(Slurp(m_out / "second.prn"), "22");
    EXPECT_EQ(FindJob(second)->state, JobState::Printed);

    EXPECT_NE(elsewhere, first);

    // Removing a printer removes its jobs.
    ASSERT_EQ(RemovePrinter(L"Plotter"), ERROR_SUCCESS);
    auto left = ListJobs();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].id, elsewhere);
    EXPECT_EQ(Names(SpoolFolder()), std::set<std::string> { left[0].dataFile.filename().string() });
    ClosePrinter(other);
}

namespace {

// Fills the file system of `folder` to its last block: a file grown until the disk refuses.
void FillUp(const fs::path& folder)
{
    const int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    const std::string block(4096, 'f');
    for (std::size_t size : { std::size_t { 65536 }, std::size_t { 4096 }, std::size_t { 512 }, std::size_t { 1 } }) {
        const std::string chunk = size > block.size() ? std::string(size, 'f') : block.substr(0, size);
        while (::write(fd, chunk.data(), chunk.size()) == static_cast<ssize_t>(chunk.size())) { }
    }
    ::close(fd);
}

// One round in a process of its own, so that it opens the store afresh: a job is started, the
// disk fills up, the store's writes take what room is left, and the job is still aborted and
// gone, and a second job's failure is still recorded. Exit 0, or the step that failed.
int OutOfRoomRound(const fs::path& root, int round)
{
    const std::wstring name = L"Full " + std::to_wstring(round);
    if (AddPrinter(name, FromUtf8((root / "port.prn").string())) != ERROR_SUCCESS)
        return 10;
    PrinterHandle aborted, failed;
    if (aborted.Open(name) != ERROR_SUCCESS || failed.Open(name) != ERROR_SUCCESS)
        return 11;
    std::wstring document = L"doc";
    DOC_INFO_1W info { document.data(), nullptr, nullptr };
    const DWORD abortedId = StartDocPrinterW(aborted.get(), 1, reinterpret_cast<BYTE*>(&info));
    const DWORD failedId = StartDocPrinterW(failed.get(), 1, reinterpret_cast<BYTE*>(&info));
    DWORD written = 0;
    if (abortedId == 0 || failedId == 0 || !WritePrinter(aborted.get(), "IN;", 3, &written))
        return 12;
    FillUp(root);
    // The store's log takes the last room: value writes until the disk is full.
    const std::vector<BYTE> value(4096, 0x33);
    LONG status = ERROR_SUCCESS;
    for (int i = 0; i < 400 && status == ERROR_SUCCESS; ++i)
        status = RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Full", std::to_wstring(i).c_str(), REG_BINARY,
            value.data(), static_cast<DWORD>(value.size()));
    if (status != ERROR_DISK_FULL)
        return 13;
    // The job's end is written all the same: its deletion; and the other job, ended, is
    // recorded as delivered or as failed, never left half-way.
    if (!AbortPrinter(aborted.get()))
        return 20;
    if (FindJob(abortedId))
        return 21;
    EndDocPrinter(failed.get());
    const std::optional<JobInfo> job = FindJob(failedId);
    if (!job || (job->state != JobState::Printed && job->state != JobState::Error))
        return 22;
    fs::remove(root / "filler");
    return 0;
}

} // namespace

// A job that runs out of room part-way on a small file system of its own (a tmpfs in a mount
// namespace): however the room went, its deletion and its end are written and the queue holds
// what happened. The second round, in a new process once the room is back, finds the
// store's reserve made again.
TEST(JobsOnAFullDisk, AJobThatRunsOutOfRoomEndsInTheStore)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system";
    test::TempRoot outer;
    const fs::path mountPoint = outer.path() / "small";
    fs::create_directory(mountPoint);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=2m,mode=0700") != 0)
            ::_exit(3);
        ::setenv("QEL_PLATFORM_ROOT", mountPoint.c_str(), 1);
        for (int round = 1; round <= 2; ++round) {
            const pid_t worker = ::fork();
            if (worker < 0)
                ::_exit(4);
            if (worker == 0)
                ::_exit(OutOfRoomRound(mountPoint, round));
            int status = 0;
            if (::waitpid(worker, &status, 0) != worker || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ::_exit(round * 100 + (WIFEXITED(status) ? WEXITSTATUS(status) : 99));
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 3)
        GTEST_SKIP() << "no mount namespace here";
    // Round * 100 + step: 13 the store never ran out of room, 20 the abort failed, 21 the job
    // stayed, 22 the ended job is recorded neither as printed nor as failed.
    EXPECT_EQ(WEXITSTATUS(status), 0);
}
