// A print job end to end with real processes: the rendering-side stand-in starts the document
// processor, which takes the pages, runs the stand-in UI gateway, tessel and PDL managers and
// delivers RAW spool jobs; the job checker compares what was delivered with the page files.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <atomic>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/User.h"
#include "plat/Window.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"
#include "standin/JobFiles.h"
#include "standin/PrintServer.h"
#include "standin/TruxPrinter.h"
#include "standin/test/Shell.h"
#include "uigateway/ScriptedGateway.h"

namespace fs = std::filesystem;

namespace {

const fs::path kBin = QEL_BIN_DIR;
const fs::path kSource = QEL_SOURCE_DIR;
const fs::path kSamples = kSource / "data" / "samples";
const fs::path kLargeSample = QEL_LARGE_SAMPLE;
constexpr const char* kPrinter = "End To End Printer";
constexpr const char* kUniqueId = "{6f1c2e3a-0b9d-4c1e-9a51-e2e000000001}";


using standin::test::Quote;
using Result = standin::test::ShellResult;
using standin::test::RunShell;

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// LeakSanitizer's own tracer failing as the process ends ("Tracer caught signal"): the tool
// failed, it reported nothing about the program.
bool LeakToolFailed(const std::string& output)
{
    return Contains(output, "LeakSanitizer has encountered a fatal error") && !Contains(output, "detected memory leaks");
}

// Nothing of the sanitizers' reports in a process's output.
void ExpectNoSanitizerReport(const std::string& output)
{
    EXPECT_FALSE(Contains(output, "Sanitizer")) << output;
    EXPECT_FALSE(Contains(output, "runtime error:")) << output;
}

std::string Join(const std::vector<std::string>& words)
{
    std::string text;
    for (const std::string& word : words)
        text += " " + Quote(word);
    return text;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!fs::exists(kBin / "qelkpx2dp"))
            GTEST_SKIP() << "the document processor bin/qelkpx2dp is not built yet";
        m_root = std::make_unique<plat::test::TempRoot>();
        fs::create_directories(m_root->tmp());
        InstallDeliverables();
        m_script = m_root->path() / "standins.script";
        m_trace = m_root->path() / "standins.trace";
        WriteScript("");
        ::setenv("QEL_STANDIN_SCRIPT", m_script.c_str(), 1);
#if defined(__SANITIZE_THREAD__)
        // The started processes report no race the sanitizer cannot see the lock of.
        const char* options = std::getenv("TSAN_OPTIONS");
        m_tsanOptions = options ? std::optional<std::string>(options) : std::nullopt;
        ::setenv("TSAN_OPTIONS",
            ((options ? std::string(options) + " " : std::string()) + "suppressions="
                + (kSource / "standins" / "renderside" / "tests" / "tsan.supp").string())
                .c_str(),
            1);
#endif
        // The processor's log, progress lines included, in the temporary folder.
        ::setenv("QEL_MORVO_LOG", "2", 1);
    }

    void TearDown() override
    {
        ::unsetenv("QEL_STANDIN_SCRIPT");
        ::unsetenv("QEL_MORVO_LOG");
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
#if defined(__SANITIZE_THREAD__)
        if (m_tsanOptions)
            ::setenv("TSAN_OPTIONS", m_tsanOptions->c_str(), 1);
        else
            ::unsetenv("TSAN_OPTIONS");
#endif
    }

    // The processor's log (UTF-16LE) as iconv reads it, without carriage returns.
    std::string Log() const
    {
        const fs::path log = m_root->tmp() / "qel_kpx2.log";
        if (!fs::exists(log))
            return "(no log)";
        // Lines end in CR LF.
        std::string text = plat::test::CaptureShell("iconv -f UTF-16LE -t UTF-8 " + Quote(log.string()));
        std::erase(text, '\r');
        return text;
    }

    // The deliverables side by side in a folder of the root, as installed, with the scripted
    // user-interface library (the windows answer from the script), the fixture
    // back-channel library in place of the real one (the connected printer configuration loads
    // it beside the data model and answers from the fixture printers) and the scripted tessel
    // manager in place of the real one (the inked area comes from the script). Hard links where
    // the file system allows, copies elsewhere.
    void InstallDeliverables()
    {
        m_bin = m_root->path() / "bin";
        uigateway_test::InstallWithScriptedGateway(m_bin, [](const fs::path& name) {
            return name == "qelkpx2bccom.so" || name == "qelkpx2tesselmng.so";
        });
        fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", m_bin / "qelkpx2bccom.so");
        fs::copy_file(fs::path(QEL_TEST_BIN_DIR) / "tesselmng" / "qelkpx2tesselmng.so",
            m_bin / "qelkpx2packaging" / "qelkpx2tesselmng.so");
    }

    // The back-channel stand-in answers the printer's host from this fixture text.
    void UseFixturePrinter(const std::string& text)
    {
        const fs::path folder = m_root->path() / "printers";
        fs::create_directories(folder);
        std::ofstream(folder / "localhost.printer") << text;
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", folder.c_str(), 1);
    }

    fs::path Port() const { return m_root->path() / "port.prn"; }

    // A printer of the model as the main job installs one, its port a file of the root unless
    // another port is given.
    void AddPrinter(const std::string& model, const std::string& port = {})
    {
        const std::string qelplat = Quote((m_bin / "qelplat").string());
        const std::string name = Quote(kPrinter);
        const std::string steps[] = {
            qelplat + " init",
            qelplat + " printer add " + name + " --driver-name 'qelkpx2 Driver' --driver-file "
                + Quote((m_bin / "qelkpx2.so").string()) + " --data-file "
                + Quote((kSource / "data" / "printers" / (model + ".xml")).string()) + " --config-file "
                + Quote((m_bin / "qelkpx2mui.so").string()) + " --port " + Quote(port.empty() ? Port().string() : port),
            qelplat + " data set " + name + " UniqueID " + Quote(kUniqueId),
            qelplat + " data set " + name + " HostName localhost",
            qelplat + " data set " + name + " Units 0 --type dword",
        };
        for (const std::string& step : steps) {
            const Result result = RunShell(step);
            ASSERT_EQ(result.status, 0) << step << "\n" << result.output;
        }
    }

    void WriteScript(const std::string& lines)
    {
        std::ofstream(m_script) << "trace = " << m_trace.string() << "\n" << lines;
    }

    std::string Trace() const
    {
        std::ifstream in(m_trace);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    Result RenderSide(const std::vector<std::string>& options, const std::vector<fs::path>& pages)
    {
        std::string command = Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(kPrinter)
            + " --timeout 60" + Join(options);
        for (const fs::path& page : pages)
            command += " " + Quote(page.string());
        return RunShell(command);
    }

    Result Checker(const std::vector<std::string>& options, const std::vector<fs::path>& pages)
    {
        std::string command = Quote((m_bin / "qeljobchecker").string()) + " --printer " + Quote(kPrinter) + Join(options);
        for (const fs::path& page : pages)
            command += " " + Quote(page.string());
        return RunShell(command);
    }

    // The job's page files in the data path (the temporary folder).
    std::vector<fs::path> JobFiles() const { return standin::PageFilesIn(m_root->tmp(), plat::FromUtf8(kUniqueId)); }

    std::unique_ptr<plat::test::TempRoot> m_root;
    fs::path m_bin;
    std::optional<std::string> m_tsanOptions;
    fs::path m_script;
    fs::path m_trace;
};

// The bytes of the pages one after the other: a job without a ticket, as delivered.
std::string Concatenated(const std::vector<fs::path>& pages)
{
    std::string bytes;
    for (const fs::path& page : pages) {
        std::ifstream in(page, std::ios::binary);
        bytes += std::string(std::istreambuf_iterator<char>(in), {});
    }
    return bytes;
}

std::vector<fs::path> AllSamples()
{
    return { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl", kSamples / "page-empty.hpgl", kLargeSample };
}

// --- Delivery -------------------------------------------------------------------------------

struct DeliveryCase {
    const char* name;
    const char* model;
    std::vector<fs::path> pages;
    std::vector<std::string> renderOptions;
    std::vector<std::string> checkOptions;
    bool outputFile;
    // Set while something outside these stand-ins keeps the case from running.
    const char* missing { nullptr };
};

void PrintTo(const DeliveryCase& row, std::ostream* out) { *out << row.name; }

class EndToEndDelivery : public EndToEnd, public ::testing::WithParamInterface<DeliveryCase> { };

TEST_P(EndToEndDelivery, EveryPageByteForByteInPageOrder)
{
    const DeliveryCase& row = GetParam();
    if (row.missing)
        GTEST_SKIP() << row.missing;
    AddPrinter(row.model);
    std::vector<std::string> options = row.renderOptions;
    // Ticket generation off: the job holds the pages only (and the soft proof is off with it).
    options.insert(options.end(), { "--ticket-generation", "no" });
    const fs::path output = m_root->path() / "output.prn";
    if (row.outputFile)
        options.insert(options.end(), { "--output", output.string() });

    const Result render = RenderSide(options, row.pages);
    EXPECT_EQ(render.status, 0) << render.output << Log();
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 0)")) << render.output;
    EXPECT_TRUE(Contains(render.output, "page files left by the processor: 0")) << render.output;
    ExpectNoSanitizerReport(render.output);

    const Result check = Checker(row.checkOptions, row.pages);
    EXPECT_EQ(check.status, 0) << check.output << Log();
    EXPECT_TRUE(Contains(check.output, "compared: equal")) << check.output;
    const fs::path target = row.outputFile ? output : Port();
    EXPECT_TRUE(Contains(check.output, "delivered to " + fs::weakly_canonical(target).string())) << check.output;
    // The rendering side names the job it made and where it went.
    EXPECT_TRUE(Contains(render.output,
        std::string(" of printer \"") + kPrinter + "\", printed to " + fs::weakly_canonical(target).string() + "\n"))
        << render.output;
    EXPECT_TRUE(JobFiles().empty());

    EXPECT_TRUE(Contains(Log(),
        "<Document Processor> MessagesQueue::MessagesQueue -> Message queue has been created. Warn the motor by "
        "releasing the shared semaphore handle.\n"));
    // The accounting window asked for before processing (soft proof off) opened and closed.
    EXPECT_TRUE(Contains(Trace(), "ui OnClosed accounting 0")) << Trace();
}

INSTANTIATE_TEST_SUITE_P(Jobs, EndToEndDelivery,
    ::testing::Values(
        DeliveryCase { "FrontToBack", "QW7000", AllSamples(), { "--page-order", "front" }, { "--order", "front" },
            false },
        DeliveryCase { "BackToFront", "QW7000", AllSamples(), { "--page-order", "back" }, { "--order", "back" },
            false },
        DeliveryCase { "ToOutputFile", "QW7000", { kSamples / "page-64k.hpgl" }, {}, {}, true },
        // Uncollated copies of a command-document printer are written page by page.
        DeliveryCase { "UncollatedCopies", "TC52", { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" },
            { "--copies", "3", "--collate", "no", "--cut", "standard" }, { "--page-copies", "3" }, false },
        // Collated copies are left to the ticket: each page once.
        DeliveryCase { "CollatedCopies", "TC52", { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" },
            { "--copies", "3", "--collate", "yes", "--cut", "standard" }, {}, false },
        // A text job-ticket printer leaves every kind of copies to the ticket.
        DeliveryCase { "CopiesOnTicketPrinter", "QW7000", { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" },
            { "--copies", "3", "--collate", "no" }, {}, false }),
    [](const ::testing::TestParamInfo<DeliveryCase>& info) { return std::string(info.param.name); });

// --- Command documents -------------------------------------------------------------------------

struct CommandDocumentCase {
    const char* name;
    const char* model;
    std::vector<fs::path> pages;
    std::vector<std::string> renderOptions;
    std::vector<std::string> checkOptions;
    // "SendData" documents in the job: one per page with data and copy written.
    int announced;
    const char* missing { nullptr };
};

void PrintTo(const CommandDocumentCase& row, std::ostream* out) { *out << row.name; }

class EndToEndCommandDocuments : public EndToEnd, public ::testing::WithParamInterface<CommandDocumentCase> { };

// A printer of the XML command protocol gets its job framed by command documents: each one
// well-formed, each announced size followed by exactly that page's bytes.
TEST_P(EndToEndCommandDocuments, EveryPageAnnouncedByItsCommands)
{
    const CommandDocumentCase& row = GetParam();
    if (row.missing)
        GTEST_SKIP() << row.missing;
    AddPrinter(row.model);
    std::vector<std::string> options = row.renderOptions;
    options.insert(options.end(), { "--ticket-generation", "yes", "--soft-proof", "off", "--cut", "standard" });
    const Result render = RenderSide(options, row.pages);
    EXPECT_EQ(render.status, 0) << render.output << Log();
    ExpectNoSanitizerReport(render.output);

    std::vector<std::string> checkOptions = row.checkOptions;
    checkOptions.insert(checkOptions.end(), { "--commands", "xml" });
    const Result check = Checker(checkOptions, row.pages);
    EXPECT_EQ(check.status, 0) << check.output << Log();
    EXPECT_TRUE(Contains(check.output, "compared: equal")) << check.output;
    EXPECT_TRUE(Contains(check.output, "command documents: StartJob SetJobConfiguration SetConfiguration SendData"))
        << check.output;
    const auto line = check.output.find("command documents: ");
    const std::string operations = check.output.substr(line, check.output.find('\n', line) - line);
    std::size_t announced = 0;
    for (auto at = operations.find("SendData"); at != std::string::npos; at = operations.find("SendData", at + 1))
        ++announced;
    EXPECT_EQ(announced, static_cast<std::size_t>(row.announced)) << operations;
    EXPECT_TRUE(operations.ends_with(" EndJob")) << operations;
    EXPECT_TRUE(JobFiles().empty());
}

INSTANTIATE_TEST_SUITE_P(Jobs, EndToEndCommandDocuments,
    ::testing::Values(
        CommandDocumentCase { "FrontToBack", "TC52", AllSamples(), { "--page-order", "front" },
            { "--order", "front" }, 3 },
        CommandDocumentCase { "BackToFront", "TC76", AllSamples(), { "--page-order", "back" }, { "--order", "back" },
            3 },
        CommandDocumentCase { "UncollatedCopies", "TC76", { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" },
            { "--copies", "3", "--collate", "no" }, { "--page-copies", "3" }, 6 },
        CommandDocumentCase { "CollatedCopies", "TC52", { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" },
            { "--copies", "3", "--collate", "yes" }, {}, 2 },
        CommandDocumentCase { "OnePage", "TC52", { kSamples / "page-64k.hpgl" }, { "--copies", "2" }, {}, 1 },
        CommandDocumentCase { "MarkupInTheJobName", "TC76", { kSamples / "page-100b.hpgl" },
            { "--job-name", "R&D <plan> ]]> \"q\" \xc3\xa9" }, {}, 1 }),
    [](const ::testing::TestParamInfo<CommandDocumentCase>& info) { return std::string(info.param.name); });

// --- The inked area ----------------------------------------------------------------------------

struct AnalysisCase {
    const char* name;
    const char* script;
    bool delivered;
    std::vector<std::string> traced;
};

void PrintTo(const AnalysisCase& row, std::ostream* out) { *out << row.name; }

class EndToEndAnalysis : public EndToEnd, public ::testing::WithParamInterface<AnalysisCase> { };

// A job printed by its inked area: the tessel manager analyses every page in order; a failed
// analysis stops the job without delivery.
TEST_P(EndToEndAnalysis, EveryPageAnalysedInOrder)
{
    const AnalysisCase& row = GetParam();
    AddPrinter("QW7000");
    WriteScript(row.script);
    const Result render = RenderSide({ "--ticket-generation", "no", "--print-area", "inked" }, AllSamples());
    // A job that was not delivered fails in both programs.
    EXPECT_TRUE(
        Contains(render.output, row.delivered ? "processor: ended (exit code 0)" : "processor: ended (exit code 1)"))
        << render.output << Log();
    EXPECT_EQ(render.status, row.delivered ? 0 : 1) << render.output;
    EXPECT_TRUE(Contains(render.output, "page files left by the processor: 0")) << render.output;
    ExpectNoSanitizerReport(render.output);
    EXPECT_EQ(fs::exists(Port()), row.delivered) << Log();
    if (row.delivered) {
        const Result check = Checker({}, AllSamples());
        EXPECT_EQ(check.status, 0) << check.output;
    }
    const std::string trace = Trace();
    std::size_t at = 0;
    for (const std::string& line : row.traced) {
        const auto found = trace.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << trace;
        if (found != std::string::npos)
            at = found + line.size();
    }
}

INSTANTIATE_TEST_SUITE_P(InkedArea, EndToEndAnalysis,
    ::testing::Values(
        AnalysisCase { "EveryPage", "", true,
            { "tessel GetClass", "tessel AnalysePage 1 file=", " box=210000,297000,0,0", "tessel AnalysePage 2 file=",
                " box=210000,297000,0,0", "tessel AnalysePage 3 file=", " box=1000,1000,0,0",
                "tessel AnalysePage 4 file=", " box=210000,297000,0,0", "tessel Release" } },
        AnalysisCase { "FailureOnPage2", "tessel.fail_page = 2\n", false,
            { "tessel AnalysePage 1 file=", "tessel AnalysePage 2 failed", "tessel Release" } },
        AnalysisCase { "LibraryCannotStart", "tessel.fail_init = 1\n", false, { "tessel GetClass failed" } }),
    [](const ::testing::TestParamInfo<AnalysisCase>& info) { return std::string(info.param.name); });

// --- The soft proof and its thumbnails ----------------------------------------------------------

struct SoftProofCase {
    const char* name;
    const char* model;
    // A variable of the processor's environment set to "YES", or null.
    const char* disable;
    bool softProof;
    // Rendered by the PDL manager and scaled (text job-ticket printers),
    // not rendered (command-document printers: the event comes all the same), or null: no event.
    const char* thumbnail;
    // More lines of the stand-ins' script.
    const char* script { "" };
    const char* missing { nullptr };
};

void PrintTo(const SoftProofCase& row, std::ostream* out) { *out << row.name; }

class EndToEndSoftProof : public EndToEnd, public ::testing::WithParamInterface<SoftProofCase> {
protected:
    void TearDown() override
    {
        if (GetParam().disable)
            ::unsetenv(GetParam().disable);
        EndToEnd::TearDown();
    }
};

TEST_P(EndToEndSoftProof, EveryPageAndThumbnailReachTheWindow)
{
    const SoftProofCase& row = GetParam();
    if (row.missing)
        GTEST_SKIP() << row.missing;
    AddPrinter(row.model);
    if (row.disable)
        ::setenv(row.disable, "YES", 1);
    WriteScript(std::string(row.thumbnail ? "ui.softproof.wait_thumbnails = 1\n" : "") + row.script);
    // A cut method the layout decisions have a strategy for (the printer's own has none).
    const Result render
        = RenderSide({ "--ticket-generation", "yes", "--soft-proof", "always", "--cut", "standard" }, AllSamples());
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 0)")) << render.output << Log();
    EXPECT_TRUE(Contains(render.output, "page files left by the processor: 0")) << render.output;
    ExpectNoSanitizerReport(render.output);
    const std::string trace = Trace();
    const std::string opened = "ui OpenSoftProofUI mode=1 printer=" + std::string(kPrinter) + " uid=" + kUniqueId;
    EXPECT_EQ(Contains(trace, opened), row.softProof) << trace;
    if (!row.softProof) {
        // The accounting window is still asked for.
        EXPECT_TRUE(Contains(trace, "ui OpenSoftProofUI mode=0 ")) << trace;
        return;
    }
    for (std::size_t n = 1; n <= AllSamples().size(); ++n) {
        EXPECT_TRUE(Contains(trace, "ui PageEvent " + std::to_string(n) + "\n")) << trace;
        const std::string ready = "ui ThumbnailReady " + std::to_string(n) + " path="
            + (m_root->tmp() / (std::string(kUniqueId) + "_" + std::to_string(n) + "_thumb_gl.qelkpx2")).string();
        if (row.thumbnail) {
            EXPECT_TRUE(Contains(trace, ready + row.thumbnail)) << ready << "\n" << trace;
        }
    }
    if (!row.thumbnail) {
        EXPECT_FALSE(Contains(trace, "ui ThumbnailReady")) << trace;
    }
    EXPECT_EQ(Contains(trace, "pdl Initialize inked=0 factor=0.1 colour="), row.disable == nullptr) << trace;
    EXPECT_TRUE(Contains(trace, "ui OnClosed softproof 0")) << trace;
}

INSTANTIATE_TEST_SUITE_P(Models, EndToEndSoftProof,
    ::testing::Values(SoftProofCase { "TicketLanguagePrinter", "QW7000", nullptr, true, " width=" },
        SoftProofCase { "CommandDocumentPrinter", "TC52", nullptr, true, " unreadable" },
        // The PDL manager refuses the job: no thumbnail, the soft proof and the job go on.
        SoftProofCase { "ThumbnailsCannotStart", "QW7000", nullptr, true, nullptr, "pdl.fail_init = 1\n" },
        SoftProofCase { "ThumbnailsOff", "QW7000", "DISABLE_PDLNQZ", true, nullptr },
        SoftProofCase { "SoftProofOff", "QW7000", "DISABLE_MORVUI", false, nullptr }),
    [](const ::testing::TestParamInfo<SoftProofCase>& info) { return std::string(info.param.name); });

// --- The user's abort and faults of the rendering side ----------------------------------------

struct AbortCase {
    const char* name;
    const char* script;
    std::vector<std::string> options;
    const char* closed;
    // The rendering side was still sending: the processor deletes its job.
    bool renderingJobCancelled;
};

void PrintTo(const AbortCase& row, std::ostream* out) { *out << row.name; }

class EndToEndUserAbort : public EndToEnd, public ::testing::WithParamInterface<AbortCase> { };

// The user aborts in a window: nothing is delivered; while the rendering side is still sending,
// the processor cancels its job.
TEST_P(EndToEndUserAbort, CancelsTheRenderingJob)
{
    const AbortCase& row = GetParam();
    AddPrinter("QW7000");
    WriteScript(row.script);
    const Result render = RenderSide(row.options, AllSamples());
    // Aborted, not printed: both programs say so.
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 2)")) << render.output << Log();
    EXPECT_EQ(render.status, 1) << render.output;
    EXPECT_TRUE(Contains(render.output, "was not printed")) << render.output;
    EXPECT_EQ(Contains(render.output, "rendering job: deleted while sending"), row.renderingJobCancelled)
        << render.output << Log();
    EXPECT_EQ(Contains(render.output, "rendering job: deleted by the rendering side"), !row.renderingJobCancelled)
        << render.output;
    ExpectNoSanitizerReport(render.output);
    EXPECT_FALSE(fs::exists(Port()));
    EXPECT_TRUE(JobFiles().empty());
    const Result check = Checker({ "--expect-jobs", "0" }, AllSamples());
    EXPECT_TRUE(Contains(check.output, "jobs: 0")) << check.output;
    EXPECT_TRUE(Contains(Trace(), row.closed)) << Trace();
}

INSTANTIATE_TEST_SUITE_P(Windows, EndToEndUserAbort,
    ::testing::Values(
        // The abort before processing stops the processing before the pages come: the job is
        // not cancelled, the pages are deleted as they come.
        AbortCase { "AccountingBeforeProcessing", "ui.accounting = abort\n", { "--ticket-generation", "no" },
            "ui OnClosed accounting 1", false },
        // The pages after the second come slowly enough that the abort finds the rendering side
        // still sending, also when the processor's start-up takes seconds on a busy machine.
        AbortCase { "SoftProofAfterPage2", "ui.softproof = abort\nui.softproof.after_page = 2\n",
            { "--ticket-generation", "yes", "--soft-proof", "always", "--page-delay", "5000" },
            "ui OnClosed softproof 1", true }),
    [](const ::testing::TestParamInfo<AbortCase>& info) { return std::string(info.param.name); });

struct FaultCase {
    const char* fault;
    // 1 the processor failed, 2 the document was aborted.
    int processorExit;
    // Lines of the processor's log, source and text as the processor writes them.
    std::vector<std::string> logLines;
};

void PrintTo(const FaultCase& row, std::ostream* out) { *out << row.fault; }

class EndToEndFault : public EndToEnd, public ::testing::WithParamInterface<FaultCase> { };

// Each fault ends the processor without a hang; nothing is delivered and no file stays behind.
TEST_P(EndToEndFault, EndsWithoutHangOrLeftover)
{
    AddPrinter("QW7000");
    const Result render = RenderSide({ "--ticket-generation", "no", "--fault", GetParam().fault }, AllSamples());
    EXPECT_TRUE(
        Contains(render.output, "processor: ended (exit code " + std::to_string(GetParam().processorExit) + ")"))
        << render.output;
    EXPECT_EQ(render.status, 1) << render.output;
    EXPECT_FALSE(Contains(render.output, "killed")) << render.output;
    ExpectNoSanitizerReport(render.output);
    EXPECT_FALSE(fs::exists(Port())) << render.output;
    EXPECT_TRUE(JobFiles().empty());
    const std::string log = Log();
    for (const std::string& line : GetParam().logLines)
        EXPECT_TRUE(Contains(log, line)) << line << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(Faults, EndToEndFault,
    // The rendering job is the root's first spool job: id 1.
    ::testing::Values(
        FaultCase { "wrong-job-id", 1,
            { "<Document Processor> MessagesHandler::HandleMessages -> A message to open a document has been "
              "received but with a bad job identifier: 2\n",
                "<Document Processor> MessagesHandler::HandleMessages -> Expected job identifier is: 1\n" } },
        // The log drops a line whose file another thread holds, so only lines written while no
        // other thread of the processor logs are looked for.
        FaultCase { "page-out-of-order", 1, {} }, FaultCase { "abort32", 2, {} }, FaultCase { "abort64", 2, {} },
        FaultCase { "no-close", 2, {} }),
    [](const ::testing::TestParamInfo<FaultCase>& info) {
        std::string name = info.param.fault;
        std::erase(name, '-');
        return name;
    });

// The rendering side dies after page 2: its spool job loses its writer, and the processor ends
// as on an abort, deleting the pages it took.
// A soft proof always shown, with no script to answer it and no display to show it on, has nobody
// to answer it: the rendering side says so at once, before the processor starts or a page file
// is written, rather than waiting its whole time-out. The display's failure is named.
TEST_F(EndToEnd, SoftProofWithNobodyToAnswerItEndsAtOnce)
{
    struct Row {
        const char* name;
        const char* backend;
        const char* why;
    };
    const Row rows[] = {
        { "headless", nullptr,
            "qelrenderside: headless, nobody can answer the soft proof: give QEL_UI_SCRIPT, or "
            "show it with QEL_UI_BACKEND=x11\n" },
        { "display unreachable", "x11", "cannot reach the X display (DISPLAY :97531" },
    };
    AddPrinter("QW7000");
    testing_support::ScopedEnv noStandInScript("QEL_STANDIN_SCRIPT", nullptr);
    testing_support::ScopedEnv noScript("QEL_UI_SCRIPT", nullptr);
    testing_support::ScopedEnv display("DISPLAY", ":97531");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        testing_support::ScopedEnv backend("QEL_UI_BACKEND", row.backend);
        const auto start = std::chrono::steady_clock::now();
        const Result render = RenderSide({ "--ticket-generation", "no", "--soft-proof", "always" }, AllSamples());
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        EXPECT_EQ(render.status, 1) << render.output;
        EXPECT_TRUE(Contains(render.output, row.why)) << render.output;
        EXPECT_FALSE(Contains(render.output, "processor: started")) << render.output;
        EXPECT_TRUE(JobFiles().empty());
        EXPECT_FALSE(fs::exists(Port()));
    }
}

TEST_F(EndToEnd, RenderingSideCrashMidJob)
{
    AddPrinter("QW7000");
    const Result render
        = RenderSide({ "--ticket-generation", "no", "--fault", "crash-after-page=2" }, AllSamples());
    EXPECT_EQ(render.status, 128 + 9) << render.output;
    ASSERT_TRUE(Contains(render.output, "crash: after page 2")) << render.output;
    const std::wstring title = L"DocumentProcessor" + plat::FromUtf8(kUniqueId);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline
        && (plat::FindWindowW(L"DocProcClass", title.c_str()) || !JobFiles().empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (plat::FindWindowW(L"DocProcClass", title.c_str())) {
        ADD_FAILURE() << "the processor still runs after the rendering side crashed";
        // It was started by this test's rendering side: end it by its id, not by name.
        const auto at = render.output.find("processor: started (pid ");
        if (at != std::string::npos)
            ::kill(static_cast<pid_t>(std::atol(render.output.c_str() + at + 24)), SIGKILL);
    }
    EXPECT_TRUE(JobFiles().empty());
    EXPECT_FALSE(fs::exists(Port()));
}

// A double quote of the job name travels as "8c695c5f" and arrives as a double quote.
TEST_F(EndToEnd, JobNameWithDoubleQuotes)
{
    AddPrinter("QW7000");
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl" };
    const Result render = RenderSide(
        { "--ticket-generation", "no", "--soft-proof", "off", "--job-name", "Plan \"A\" 8c695c5f" }, pages);
    EXPECT_EQ(render.status, 0) << render.output;
    const Result check = Checker({}, pages);
    EXPECT_EQ(check.status, 0) << check.output;
    EXPECT_TRUE(Contains(check.output, ": \"Plan \"A\" \"\" printed")) << check.output;
}

// Two jobs on one printer at once: the rendering side runs them one after the other, as their
// objects and files carry only the printer's unique id.
TEST_F(EndToEnd, JobsOfOnePrinterOneAfterTheOther)
{
    AddPrinter("QW7000");
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    std::string command = "(";
    for (int i = 1; i <= 2; ++i) {
        command += Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(kPrinter)
            + " --timeout 60 --ticket-generation no --soft-proof off --output "
            + Quote((m_root->path() / ("out" + std::to_string(i) + ".prn")).string());
        for (const fs::path& page : pages)
            command += " " + Quote(page.string());
        command += " > " + Quote((m_root->path() / ("render" + std::to_string(i) + ".log")).string()) + " 2>&1 & ";
    }
    command += "wait)";
    RunShell(command);
    for (int i = 1; i <= 2; ++i) {
        std::ifstream log(m_root->path() / ("render" + std::to_string(i) + ".log"));
        std::stringstream text;
        text << log.rdbuf();
        EXPECT_TRUE(Contains(text.str(), "processor: ended (exit code 0)")) << text.str();
        EXPECT_TRUE(Contains(text.str(), "page files left by the processor: 0")) << text.str();
    }
    const Result check = Checker({ "--expect-jobs", "2" }, pages);
    EXPECT_EQ(check.status, 0) << check.output;
}

// The rendering side's last line says where the job went: the print job the processor made (not
// this side's own job), its printer, where its output is and its state in words.
TEST_F(EndToEnd, LastLineSaysWhereTheJobWent)
{
    struct Row {
        const char* port; // empty: a file of the root
        std::vector<std::string> options;
        plat::JobState state;
        std::string words;
    };
    const fs::path output = m_root->path() / "my.prn";
    const Row rows[] = {
        // A port that names no file keeps the job in the queue.
        { "FILE:", {}, plat::JobState::Spooled, "spooled: it waits in the queue, its data in " },
        { "", { "--output", output.string() }, plat::JobState::Printed, "printed to " + output.string() },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.port);
        AddPrinter("QW7000", row.port);
        std::vector<std::string> options { "--ticket-generation", "no", "--soft-proof", "off" };
        options.insert(options.end(), row.options.begin(), row.options.end());
        const Result render = RenderSide(options, { kSamples / "page-100b.hpgl" });
        EXPECT_EQ(render.status, 0) << render.output << Log();
        std::vector<plat::JobInfo> jobs = plat::ListJobs();
        ASSERT_EQ(jobs.size(), 1u) << render.output;
        const plat::JobInfo& job = jobs.front();
        EXPECT_EQ(job.state, row.state) << render.output;
        std::string last = render.output.substr(0, render.output.size() - 1);
        last = last.substr(last.rfind('\n') + 1);
        EXPECT_TRUE(
            last.starts_with("print job: " + std::to_string(job.id) + " of printer \"" + kPrinter + "\", " + row.words))
            << render.output;
        if (row.state == plat::JobState::Spooled) {
            EXPECT_TRUE(
                Contains(last, job.dataFile.string() + ", as the printer's port FILE: names no file to print to"))
                << last;
            // The command the line names writes the data out.
            const fs::path extracted = m_root->path() / "extracted.prn";
            const std::string extract = last.substr(last.find("(qelplat ") + 1);
            const Result run = RunShell(Quote((m_bin / "qelplat").string())
                + extract.substr(7, extract.find(" FILE") - 7) + " " + Quote(extracted.string()));
            EXPECT_EQ(run.status, 0) << extract << run.output;
            EXPECT_EQ(Concatenated({ kSamples / "page-100b.hpgl" }), Concatenated({ extracted })) << extract;
        }
        ASSERT_EQ(plat::DeleteJob(job.id), 0);
        ASSERT_EQ(RunShell(Quote((m_bin / "qelplat").string()) + " printer remove " + Quote(kPrinter)).status, 0);
    }
}

// Ten jobs of one printer under way at once, two rendering sides killed mid-job by their process
// id: the processor a killed side leaves behind ends its job while the next job of the printer
// already waits, and deletes only its own pages; every other job reaches its output whole.
TEST_F(EndToEnd, KilledRenderingSidesLoseNoOtherJob)
{
    AddPrinter("QW7000");
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    const std::vector<fs::path> killedPages = AllSamples();
    const std::string expected = Concatenated(pages);
    constexpr int kJobs = 10;
    const auto killed = [](int job) { return job == 3 || job == 7; };
    const auto file = [&](const std::string& kind, int job) { return m_root->path() / (kind + std::to_string(job)); };
    std::string command = "(";
    for (int job = 1; job <= kJobs; ++job) {
        // A job to be killed sends its pages slowly, so it is killed while its processor works.
        command += "(" + Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(kPrinter)
            + " --timeout 300 --ticket-generation no --soft-proof off"
            + (killed(job) ? std::string(" --page-delay 4000") : std::string()) + " --output "
            + Quote(file("out", job).string() + ".prn");
        for (const fs::path& page : killed(job) ? killedPages : pages)
            command += " " + Quote(page.string());
        command += " > " + Quote(file("render", job).string()) + " 2>&1; echo $? > "
            + Quote(file("status", job).string()) + ") & echo $! > " + Quote(file("pid", job).string()) + "; ";
    }
    command += "wait)";
    std::thread jobs([&] { RunShell(command); });
    const auto text = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Each of the two is killed as soon as it has written its first page, whichever runs first:
    // while it has a processor (jobs of the printer run one at a time) and the page's file is
    // there. Its output is not waited for, which may reach the file late.
    const fs::path firstPage = m_root->tmp() / (std::string(kUniqueId) + "_1.qelkpx2");
    std::vector<int> toKill { 3, 7 };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!toKill.empty() && std::chrono::steady_clock::now() < deadline) {
        for (auto it = toKill.begin(); it != toKill.end();) {
            // The rendering side is the only child of the subshell whose id was written.
            const long shell = std::atol(text(file("pid", *it)).c_str());
            const auto child = [](long parent) {
                return parent > 0 ? plat::test::CaptureShell("pgrep -P " + std::to_string(parent) + " 2>/dev/null")
                                  : std::string();
            };
            const std::string pid = child(shell);
            const bool midJob = !pid.empty()
                && (Contains(text(file("render", *it)), "to the processor: page 1 ")
                    || (fs::exists(firstPage) && !child(std::atol(pid.c_str())).empty()));
            if (!midJob) {
                ++it;
                continue;
            }
            EXPECT_EQ(::kill(static_cast<pid_t>(std::atol(pid.c_str())), SIGKILL), 0) << std::strerror(errno);
            it = toKill.erase(it);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(toKill.empty()) << "a rendering side to kill never posted its first page";
    jobs.join();
    for (int job = 1; job <= kJobs; ++job) {
        const std::string output = text(file("render", job));
        if (killed(job)) {
            EXPECT_FALSE(fs::exists(file("out", job).string() + ".prn")) << output;
            continue;
        }
        EXPECT_EQ(text(file("status", job)), "0\n") << "job " << job << "\n" << output;
        EXPECT_TRUE(Contains(output, "processor: ended (exit code 0)")) << output;
        EXPECT_EQ(text(file("out", job).string() + ".prn"), expected) << "job " << job << "\n" << output;
    }
    // The killed sides' processors end too, and leave no page behind.
    const std::wstring title = L"DocumentProcessor" + plat::FromUtf8(kUniqueId);
    const auto ending = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < ending
        && (plat::FindWindowW(L"DocProcClass", title.c_str()) || !JobFiles().empty()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(plat::FindWindowW(L"DocProcClass", title.c_str()));
    EXPECT_TRUE(JobFiles().empty());
}

// A job to a shared printer: the server does not serve its jobs, which the rendering side and the
// processor take for "not watched", not for "deleted"; every page reaches the server's printer,
// and no empty job of the rendering side follows it.
TEST_F(EndToEnd, SharedPrinterGetsEveryPage)
{
    standin::PrintServer server(m_root->path().parent_path() / (m_root->path().filename().string() + "-server"));
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    ::setenv("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str(), 1);
    ASSERT_EQ(RunShell(Quote((m_bin / "qelplat").string()) + " init").status, 0);
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    const std::string expected = Concatenated(pages);
    std::string command = Quote((m_bin / "qelrenderside").string()) + " --printer '\\\\127.0.0.5\\Plotter'"
        + " --timeout 60 --ticket-generation no --soft-proof off";
    for (const fs::path& page : pages)
        command += " " + Quote(page.string());
    const Result render = RunShell(command);
    ::unsetenv("QEL_PRINT_SERVER_PORT");
    EXPECT_EQ(render.status, 0) << render.output << Log();
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 0)")) << render.output;
    EXPECT_FALSE(Contains(render.output, "deleted while sending")) << render.output;
    EXPECT_TRUE(Contains(render.output, "print job: sent to the print server of printer \"\\\\127.0.0.5\\Plotter\""))
        << render.output;
    std::ifstream delivered(server.Output(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(delivered), {}), expected);
    const Result jobs = RunShell("QEL_PLATFORM_ROOT=" + Quote(server.Output().parent_path().string()) + " "
        + Quote((m_bin / "qelplat").string()) + " job list Plotter");
    // One job, printed, with the bytes of the pages: "ID<tab>PRINTER<tab>STATE<tab>SIZE<tab>NAME".
    EXPECT_EQ(std::count(jobs.output.begin(), jobs.output.end(), '\n'), 1) << jobs.output;
    EXPECT_TRUE(Contains(jobs.output, "\tPlotter\tprinted\t" + std::to_string(expected.size()) + "\t")) << jobs.output;
    ExpectNoSanitizerReport(render.output);
}

// A page whose files cannot be written (a folder holds the name of page 2's file) aborts the
// job: the printer gets nothing of it, not the pages before.
TEST_F(EndToEnd, PageThatCannotBeWrittenAbortsTheJob)
{
    AddPrinter("QW7000");
    fs::create_directories(m_root->tmp() / (std::string(kUniqueId) + "_2.qelkpx2") / "in-the-way");
    const Result render = RenderSide({ "--ticket-generation", "no", "--soft-proof", "off" }, AllSamples());
    EXPECT_EQ(render.status, 1) << render.output;
    EXPECT_TRUE(Contains(render.output, "cannot write the files of page 2")) << render.output;
    EXPECT_TRUE(Contains(render.output, "[close 32]")) << render.output;
    EXPECT_FALSE(Contains(render.output, "[close 16]")) << render.output;
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 2)")) << render.output;
    EXPECT_FALSE(fs::exists(Port())) << render.output;
    const Result check = Checker({ "--expect-jobs", "0" }, AllSamples());
    EXPECT_TRUE(Contains(check.output, "jobs: 0")) << check.output;
}

struct UnwritableCase {
    const char* name;
    // Makes what cannot be written; the output file the job names, empty for the printer's port.
    std::function<std::string(const fs::path& root)> arrange;
    // The folder that becomes a full file system (a 16 KiB tmpfs), empty for none.
    std::function<fs::path(const fs::path& root)> full;
    const char* reason;
    // The job stays in the queue, in error, with its data.
    bool inQueue;
};

void PrintTo(const UnwritableCase& row, std::ostream* out) { *out << row.name; }

class EndToEndUnwritable : public EndToEnd, public ::testing::WithParamInterface<UnwritableCase> { };

// Where the spool file or the output cannot be written, both programs fail and say why; nothing
// of the pages is dropped silently.
TEST_P(EndToEndUnwritable, FailsAndSaysWhy)
{
    const UnwritableCase& row = GetParam();
    // The full file system lives in a mount namespace of the command's own; without root, in a
    // user namespace of its own as well.
    const std::string unshare = ::geteuid() == 0 ? "unshare -m" : "unshare -rm";
    if (row.full && RunShell(unshare + " true 2>/dev/null").status != 0)
        GTEST_SKIP() << "no mount namespace can be made here (" << unshare << " needs root or user namespaces)";
    AddPrinter("QW7000");
    const std::string output = row.arrange(m_root->path());
    std::vector<std::string> options { "--ticket-generation", "no", "--soft-proof", "off" };
    if (!output.empty())
        options.insert(options.end(), { "--output", output });
    std::string command = Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(kPrinter) + " --timeout 60"
        + Join(options) + " " + Quote((kSamples / "page-64k.hpgl").string());
    if (row.full) {
        const fs::path folder = row.full(m_root->path());
        fs::create_directories(folder);
        command = unshare + " sh -c "
            + Quote("mount -t tmpfs -o size=16k qel-full " + Quote(folder.string()) + " && " + command);
    }
    const Result render = RunShell(command);
    EXPECT_EQ(render.status, 1) << render.output << Log();
    EXPECT_TRUE(Contains(render.output, "qelkpx2dp: job ")) << render.output;
    EXPECT_TRUE(Contains(render.output, row.reason)) << render.output;
    EXPECT_TRUE(Contains(render.output, "processor: ended (exit code 1)")) << render.output;
    EXPECT_FALSE(fs::exists(Port()));
    std::size_t errors = 0;
    for (const plat::JobInfo& job : plat::ListJobs())
        errors += job.state == plat::JobState::Error ? 1 : 0;
    EXPECT_EQ(errors, row.inQueue ? 1u : 0u) << render.output;
    if (row.inQueue) {
        EXPECT_TRUE(Contains(render.output, ", in error: it could not be delivered")) << render.output;
    }
    ExpectNoSanitizerReport(render.output);
}

INSTANTIATE_TEST_SUITE_P(Jobs, EndToEndUnwritable,
    ::testing::Values(UnwritableCase { "SpoolFull", [](const fs::path&) { return std::string(); },
                          [](const fs::path&) { return plat::SpoolFolder(); },
                          "the spool file could not be written: no space left on device", false },
        UnwritableCase { "OutputFull", [](const fs::path& root) { return (root / "out" / "job.prn").string(); },
            [](const fs::path& root) { return root / "out"; },
            "the output could not be written: no space left on device; the job stays in the queue in error", true },
        // Nobody reads the pipe: the output is refused at once, never waited for.
        UnwritableCase { "OutputPipe",
            [](const fs::path& root) {
                const fs::path pipe = root / "job.prn";
                EXPECT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
                return pipe.string();
            },
            nullptr, "/job.prn is a pipe, not a file; the job stays in the queue in error", true }),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return std::string(info.param.name); });

// --- Text job tickets ----------------------------------------------------------------------------

struct TicketCase {
    const char* name;
    const char* model;
    std::vector<std::string> renderOptions;
    std::vector<std::string> checkOptions;
    // The decoded ticket; "%U" stands for the logged-in user, "%V" for the driver version.
    std::string ticket;
    const char* missing { nullptr };
    // The connected printer's answer as a fixture printer ("localhost.printer"); none: the
    // stand-in's fixed answer (a folder and no top delivery tray).
    const char* printer { nullptr };
};

void PrintTo(const TicketCase& row, std::ostream* out) { *out << row.name; }

// A two-page ticket: the job lines, both page blocks at 600 dpi, one output block per position
// with the same lines (the pages of these jobs share their settings).
std::string TwoPageTicket(const std::string& version, const std::string& jobLines, const std::string& outputLines)
{
    std::string text = "BeginTicket " + version + "\n\n" + jobLines + "\n";
    for (const char* n : { "1", "2" })
        text += std::string("BeginBlock BlockPage") + n + "\nType segment\nSegment " + n
            + "\nEmulation HPGL2\nHPGL2 origin lowerright\nResolution 600\nPens off\nEndBlock\n\n";
    for (const char* n : { "1", "2" })
        text += std::string("BeginOutput Page") + n + "\nIncludeBlock BlockPage" + n + "\n" + outputLines + "EndOutput\n";
    return text + "EndTicket\n\n";
}

// The output block lines of the roll printers' defaults (bottom margin in mm).
std::string RollDefaults(const char* margin)
{
    return std::string("ColorMode monochrome\nMediaSource auto\nMediaSize width 841 mm length 1189 mm\n"
                       "MediaFeed size exact\nMediaDeposit stacker 2\nFold off\nReinforce off\nPunch off\n"
                       "Zoom 100.0 100.0\nRotate 0\nAdjustShift center\nAdjustShift 0 0 mm\n"
                       "AddStrip leading 0 mm trailing 0 mm\nMirror off\nIncludedMargins ")
        + margin + " mm\nSize auto\n";
}

// The output block lines of a QW7000 page as the layout decisions left it: the media lines, the
// zoom, the cut line and the turn; a sheet (manual feed) has no feed, cut or strip lines.
std::string LaidOut(
    const std::string& media, const char* zoom, const std::string& cut, const char* rotate, bool roll = true)
{
    return "ColorMode monochrome\n" + media + (roll ? "MediaFeed size exact\n" : "")
        + "MediaDeposit stacker 2\nFold off\nReinforce off\nPunch off\nZoom " + zoom + " " + zoom + "\n" + cut
        + "Rotate " + rotate + "\nAdjustShift center\nAdjustShift 0 0 mm\n"
        + (roll ? "AddStrip leading 0 mm trailing 0 mm\n" : "") + "Mirror off\nIncludedMargins 5 mm\nSize auto\n";
}

// The output block lines of the top-tray printers' defaults: the colour lines, the shift and the
// margin line differ by model.
std::string TopTrayDefaults(const char* colour, const char* shift, const char* margins)
{
    return std::string(colour)
        + "MediaSource auto\nMediaSize width A0\nMediaFeed size exact\nMediaDeposit stacker 1\nFold off\n"
          "Reinforce off\nPunch off\nZoom 100.0 100.0\nCutMethod 1189 mm\nRotate 0\nAdjustShift "
        + shift + "\nAdjustShift 0 0 mm\nAddStrip leading 0 mm trailing 0 mm\nMirror off\n" + margins
        + "Size auto\n";
}

// A printer whose only deliveries are the top tray and the back output: it reports the top
// delivery tray and no folder, as such a printer does.
constexpr const char* kTopTrayPrinter = "finishing=0,0,0,0,0,1\n"
                                        "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\n"
                                        "feeder=1,1,1,1,0,1,plain\n";

constexpr const char* kRollAndTrayPrinter = "finishing=0,0,0,0,0,1\n"
                                            "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\n"
                                            "media=sheet|sheet-80|Sheet paper|54|0|4|A3|A3 sheet|29700|42000||\n"
                                            "feeder=1,1,1,1,0,1,plain\n"
                                            "feeder=2,0,1,0,5,0,sheet\n";

constexpr const char* kRcx700Job = "JobName \"Plan\"\nAccountInformation\r\nJobType automatic\nUserName \"%U\"\n"
                                   "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n";

// The output block lines of an RCX700 page on the A3 sheet of tray 1, turned by `rotate`.
std::string Rcx700Tray(const char* rotate)
{
    return std::string(
               "ColorMode color\nColorSimulation none\nColorMode RGB profile sRGB\nColorMode CMYK profile none\n"
               "ColorRenderingIntent perceptual\nQuality normal\nMediaSource tray 1\nMediaSize width A3\n"
               "MediaFeed size exact\nMediaDeposit stacker 1\nFold off\nReinforce off\nPunch off\n"
               "Zoom 100.0 100.0\nRotate ")
        + rotate + "\nAdjustShift center\nAdjustShift 0 0 mm\nMirror off\nIncludedMargins 3 mm\nSize auto\n";
}

class EndToEndTicket : public EndToEnd, public ::testing::WithParamInterface<TicketCase> { };

// A text job-ticket printer gets the framed UTF-16LE ticket before its pages: decoded with iconv it
// equals the golden text, and the pages arrive byte for byte inside their framing.
TEST_P(EndToEndTicket, FramedTicketAndPagesReachThePrinter)
{
    const TicketCase& row = GetParam();
    if (row.missing)
        GTEST_SKIP() << row.missing;
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    std::vector<std::string> options { "--ticket-generation", "yes", "--soft-proof", "off", "--job-name", "Plan" };
    options.insert(options.end(), row.renderOptions.begin(), row.renderOptions.end());
    // When the leak checker itself fails in the processor, the job runs once more on a new root.
    Result render;
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (attempt > 0) {
            TearDown();
            SetUp();
        }
        if (row.printer)
            UseFixturePrinter(row.printer);
        AddPrinter(row.model);
        render = RenderSide(options, pages);
        if (!LeakToolFailed(render.output))
            break;
    }
    EXPECT_EQ(render.status, 0) << render.output << Log();
    ExpectNoSanitizerReport(render.output);

    const fs::path ticket = m_root->path() / "ticket.utf16";
    std::vector<std::string> check { "--framing", "text", "--ticket-out", ticket.string() };
    check.insert(check.end(), row.checkOptions.begin(), row.checkOptions.end());
    const Result checked = Checker(check, pages);
    EXPECT_EQ(checked.status, 0) << checked.output << Log();
    EXPECT_TRUE(Contains(checked.output, "text framing: ok")) << checked.output;
    EXPECT_TRUE(Contains(checked.output, "compared: equal")) << checked.output;

    const Result decoded = RunShell("iconv -f UTF-16LE -t UTF-8 " + Quote(ticket.string()));
    ASSERT_EQ(decoded.status, 0) << decoded.output;
    std::string expected = row.ticket;
    wchar_t user[256] = {};
    plat::DWORD size = 256;
    ASSERT_TRUE(plat::GetUserNameW(user, &size));
    const std::string userName = plat::ToUtf8(user);
    for (auto at = expected.find("%U"); at != std::string::npos; at = expected.find("%U"))
        expected.replace(at, 2, userName);
    for (auto at = expected.find("%V"); at != std::string::npos; at = expected.find("%V"))
        expected.replace(at, 2, "2.90");
    EXPECT_EQ(decoded.output, expected);
}

INSTANTIATE_TEST_SUITE_P(Models, EndToEndTicket,
    ::testing::Values(TicketCase { "QW7000", "QW7000", {}, {},
                          TwoPageTicket("2.1",
                              "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                              "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                              RollDefaults("5")) },
        // Copies travel in the ticket (the pages are written once), back to front by position.
        TicketCase { "QW7000CollatedBackToFront", "QW7000",
            { "--copies", "3", "--collate", "yes", "--page-order", "back" }, { "--order", "back" },
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 3\nJobCollate on\n",
                RollDefaults("5")) },
        // Custom Pivtray naming: the box name instead of the user name.
        TicketCase { "RMX1050", "RMX1050", { "--copies", "2", "--collate", "no" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nJobType interactive\nJobStore boxname \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 2\nJobCollate off\n",
                RollDefaults("3")) },
        // Printed by the inked area: the layout decisions cut the roll to the drawing (the length
        // travels in the MediaSize line) and turn it; the printer takes the bounding box.
        TicketCase { "RMX1050InkedAreaSynchro", "RMX1050", { "--print-area", "inked", "--cut", "synchro" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nJobType interactive\nJobStore boxname \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                "ColorMode monochrome\nMediaSource auto\nMediaSize width 841 mm length 210 mm\n"
                "MediaFeed size exact\nMediaDeposit stacker 2\nFold off\nReinforce off\nPunch off\n"
                "Zoom 100.0 100.0\nRotate 270\nAdjustShift center\nAdjustShift 0 0 mm\n"
                "AddStrip leading 0 mm trailing 0 mm\nMirror off\nIncludedMargins 3 mm\nSize boundingbox\n") },
        // The layout decisions through the job: a standard cut of an A1 page from a roll source cuts
        // at the sheet's length (a roll source takes the cut method as the automatic one does).
        TicketCase { "QW7000StandardCutA1OnARoll", "QW7000",
            { "--cut", "standard", "--media-source", "roll2", "--media-size", "4" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource auto\nMediaSize width A1\n", "100.0", "CutMethod 841 mm\n", "0")) },
        // The rotation asked for is the one the printer is told.
        TicketCase { "QW7000ExplicitRotation", "QW7000",
            { "--cut", "standard", "--rotation", "90", "--media-size", "4" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource auto\nMediaSize width A1\n", "100.0", "CutMethod 841 mm\n", "90")) },
        // An A2 page: cut at the A2 length.
        TicketCase { "QW7000StandardCutA2", "QW7000", { "--cut", "standard", "--media-size", "5" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource auto\nMediaSize width A2\n", "100.0", "CutMethod 594 mm\n", "0")) },
        // The A0 drawing scaled to the width of the A3 medium: 297 / 841.
        TicketCase { "QW7000ScaleToMediaWidth", "QW7000",
            { "--cut", "standard", "--scale", "media-width", "--media-size", "6" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource auto\nMediaSize width A3\n", "35.3", "CutMethod 420 mm\n", "0")) },
        // Scaled to the scaling size (A4 by default: 210 / 841), which is turned across the A3 roll
        // and cut at the A4 width.
        TicketCase { "QW7000ScaleToMediaSize", "QW7000",
            { "--cut", "standard", "--scale", "media-size", "--media-size", "6" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource auto\nMediaSize width A3\n", "25.0", "CutMethod 210 mm\n", "90")) },
        // A manual-feed sheet whatever the cut method: no feed, cut or strip lines.
        TicketCase { "QW7000ManualFeed", "QW7000",
            { "--cut", "synchro", "--media-source", "manual", "--media-size", "4" }, {},
            TwoPageTicket("2.1",
                "JobName \"Plan\"\nAccountInformation\r\nJobType interactive\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                LaidOut("MediaSource manual\nMediaSize width A1\n", "100.0", "", "0", false)) },
        // The top-tray printers: an A0 roll cut to the sheet length, delivered to the top tray.
        TicketCase { "QW4000", "QW4000", {}, {},
            TwoPageTicket("2.0",
                "JobName \"Plan\"\nJobType automatic\nUserName \"%U\"\nCreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                TopTrayDefaults("ColorMode monochrome\n", "upperleft", "")),
            nullptr, kTopTrayPrinter },
        TicketCase { "RCX700", "RCX700", {}, {},
            TwoPageTicket("3.0",
                "JobName \"Plan\"\nAccountInformation\r\nJobType automatic\nUserName \"%U\"\n"
                "CreationAppl \"Qel Kpx %V\"\nJobCopies 1\n",
                TopTrayDefaults("ColorMode color\nColorSimulation none\nColorMode RGB profile sRGB\n"
                                "ColorMode CMYK profile none\nColorRenderingIntent perceptual\nQuality normal\n",
                    "center", "IncludedMargins 3 mm\n")),
            nullptr, kTopTrayPrinter },
        // A tray named by the media source: its sheet, no cut line; the model's automatic turn
        // (media saving) turns the A3 page on the A3 sheet, an explicit 0 keeps it upright.
        TicketCase { "RCX700TrayAutomaticTurn", "RCX700", { "--media-source", "tray1", "--media-size", "6" }, {},
            TwoPageTicket("3.0", kRcx700Job, Rcx700Tray("90")), nullptr, kRollAndTrayPrinter },
        TicketCase { "RCX700TrayExplicitTurn", "RCX700",
            { "--media-source", "tray1", "--media-size", "6", "--rotation", "0" }, {},
            TwoPageTicket("3.0", kRcx700Job, Rcx700Tray("0")), nullptr, kRollAndTrayPrinter }),
    [](const ::testing::TestParamInfo<TicketCase>& info) { return std::string(info.param.name); });

// --- A printer that cannot be reached ----------------------------------------------------------

// A peer on a loopback address, port 80: it resets every connection, or leaves each one
// unanswered; with nobody, nothing listens there.
class HostilePeer {
public:
    enum class Kind { Nobody, Resets, Silent };
    HostilePeer(Kind kind, const char* address) : m_kind(kind)
    {
        if (kind == Kind::Nobody)
            return;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_port = htons(80);
        ::inet_pton(AF_INET, address, &at.sin_addr);
        m_listening
            = ::bind(m_listener, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0 && ::listen(m_listener, 16) == 0;
        if (m_listening)
            m_thread = std::thread([this] { Serve(); });
    }
    ~HostilePeer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : m_held)
            ::close(fd);
        if (m_listener >= 0)
            ::close(m_listener);
    }
    HostilePeer(const HostilePeer&) = delete;
    HostilePeer& operator=(const HostilePeer&) = delete;
    bool Ready() const { return m_kind == Kind::Nobody || m_listening; }
    int Connections() const { return m_connections.load(); }

private:
    void Serve()
    {
        while (!m_stop) {
            pollfd p { m_listener, POLLIN, 0 };
            if (::poll(&p, 1, 100) != 1)
                continue;
            const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (peer < 0)
                continue;
            ++m_connections;
            if (m_kind == Kind::Silent) {
                m_held.push_back(peer);
                continue;
            }
            pollfd q { peer, POLLIN, 0 };
            char request[4096];
            if (::poll(&q, 1, 2000) == 1) {
                [[maybe_unused]] const auto got = ::recv(peer, request, sizeof request, 0);
            }
            const linger reset { 1, 0 };
            ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
            ::close(peer);
        }
    }

    Kind m_kind;
    int m_listener { -1 };
    bool m_listening { false };
    std::atomic<bool> m_stop { false };
    std::atomic<int> m_connections { 0 };
    std::vector<int> m_held;
    std::thread m_thread;
};

struct UnreachableCase {
    const char* name;
    const char* model;
    HostilePeer::Kind peer;
    const char* address;
};

void PrintTo(const UnreachableCase& row, std::ostream* out) { *out << row.name; }

class EndToEndUnreachable : public EndToEnd, public ::testing::WithParamInterface<UnreachableCase> { };

// The real back-channel library asks the printer, and gets no answer: nothing says whether the
// printer validates jobs. The job prints, and the processor's log says it was printed without
// accounting validation and why (the data model's line names the host).
TEST_P(EndToEndUnreachable, JobPrintsUnvalidatedAndTheLogSaysSo)
{
    const UnreachableCase& row = GetParam();
    fs::remove(m_bin / "qelkpx2bccom.so");
    fs::copy_file(kBin / "qelkpx2bccom.so", m_bin / "qelkpx2bccom.so");
    HostilePeer peer(row.peer, row.address);
    ASSERT_TRUE(peer.Ready());
    AddPrinter(row.model);
    const Result host
        = RunShell(Quote((m_bin / "qelplat").string()) + " data set " + Quote(kPrinter) + " HostName " + row.address);
    ASSERT_EQ(host.status, 0) << host.output;
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl" };
    const Result render = RenderSide({ "--ticket-generation", "no", "--soft-proof", "off" }, pages);
    EXPECT_EQ(render.status, 0) << render.output;
    ExpectNoSanitizerReport(render.output);
    const Result check = Checker({}, pages);
    EXPECT_EQ(check.status, 0) << check.output;
    const std::string log = Log();
    EXPECT_TRUE(Contains(log, "The job is printed without accounting validation")) << log;
    EXPECT_TRUE(Contains(log,
        "The accounting documents of \"" + std::string(row.address)
            + "\" cannot be read: the printer cannot be reached"))
        << log;
    if (row.peer != HostilePeer::Kind::Nobody) {
        EXPECT_GT(peer.Connections(), 0) << "the printer was not asked";
    }
}

INSTANTIATE_TEST_SUITE_P(Peers, EndToEndUnreachable,
    ::testing::Values(UnreachableCase { "NothingListening", "QW7000", HostilePeer::Kind::Nobody, "127.0.0.61" },
        UnreachableCase { "EveryConnectionReset", "RCX700", HostilePeer::Kind::Resets, "127.0.0.62" },
        UnreachableCase { "NothingAnswered", "RCX700", HostilePeer::Kind::Silent, "127.0.0.63" }),
    [](const ::testing::TestParamInfo<UnreachableCase>& info) { return std::string(info.param.name); });

// --- A command-protocol printer whose status query goes wrong --------------------------------

struct StatusQueryCase {
    const char* name;
    standin::TruxPrinter::Hostile mode;
    const char* address;
};

void PrintTo(const StatusQueryCase& row, std::ostream* out) { *out << row.name; }

class EndToEndStatusQuery : public EndToEnd, public ::testing::WithParamInterface<StatusQueryCase> { };

// A TC52 answers the first job's query; for the second its GetStatus goes wrong: that job prints
// from the configuration the first answer stored and says the printer did not answer; the third,
// answered again, prints as the first.
TEST_P(EndToEndStatusQuery, JobPrintsFromTheStoredConfiguration)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the printer stand-in listens on port 80 of a loopback address: run as root";
    const StatusQueryCase& row = GetParam();
    for (const char* library : { "qelkpx2bccom.so", "qelkpx2bcnet.so" }) {
        fs::remove(m_bin / library);
        fs::copy_file(kBin / library, m_bin / library);
    }
    standin::TruxPrinter printer(row.address);
    std::string error;
    ASSERT_TRUE(printer.LoadFixture(kSource / "standins" / "printer" / "trux" / "fixtures" / "tc52.txt", error));
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    AddPrinter("TC52");
    const Result host
        = RunShell(Quote((m_bin / "qelplat").string()) + " data set " + Quote(kPrinter) + " HostName " + row.address);
    ASSERT_EQ(host.status, 0) << host.output;
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl" };
    const std::string feeders
        = Quote((m_bin / "qelplat").string()) + " data get " + Quote(kPrinter) + " FeedersNumber_N 2>&1";
    for (int job = 1; job <= 3; ++job) {
        SCOPED_TRACE("job " + std::to_string(job));
        printer.SetHostile(job == 2 ? row.mode : standin::TruxPrinter::Hostile::None, "GetStatus");
        const fs::path output = m_root->path() / ("out" + std::to_string(job) + ".prn");
        const Result render
            = RenderSide({ "--ticket-generation", "no", "--soft-proof", "off", "--output", output.string() }, pages);
        EXPECT_EQ(render.status, 0) << render.output << Log();
        ExpectNoSanitizerReport(render.output);
        EXPECT_EQ(Concatenated({ output }), Concatenated(pages)) << render.output;
        EXPECT_EQ(Contains(render.output, "the printer at " + std::string(row.address) + " does not answer"), job == 2)
            << render.output;
        if (job == 1) {
            ASSERT_EQ(RunShell(feeders).output.rfind("01", 0), 0u) << RunShell(feeders).output;
        }
        EXPECT_EQ(RunShell(feeders).output.rfind("01", 0), 0u)
            << "the stored feeders are gone: " << RunShell(feeders).output;
    }
}

// The silent row waits out the query's 30 s time-out.
INSTANTIATE_TEST_SUITE_P(TC52, EndToEndStatusQuery,
    ::testing::Values(StatusQueryCase { "Silent", standin::TruxPrinter::Hostile::Silent, "127.0.4.71" },
        StatusQueryCase { "Reset", standin::TruxPrinter::Hostile::Reset, "127.0.4.72" },
        StatusQueryCase { "Garbage", standin::TruxPrinter::Hostile::Garbage, "127.0.4.73" }),
    [](const ::testing::TestParamInfo<StatusQueryCase>& info) { return std::string(info.param.name); });

} // namespace

namespace {

// --- A nearly full platform root ---------------------------------------------------------------

// Jobs on a platform root of their own on a small file system (a tmpfs of 8 MB, in a mount
// namespace of the job's own), filled to leave the room each row says, with a page of 100 bytes
// or of 2 MB. A job prints, or fails saying the platform root is full; no process crashes and no
// job is left unfinished in the queue.
TEST_F(EndToEnd, NearlyFullRootFailsByName)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to mount a small file system in a mount namespace";
    const fs::path bigPage = m_root->path() / "page-2m.hpgl";
    {
        std::ofstream big(bigPage, std::ios::binary);
        const std::string sample = Concatenated({ kSamples / "page-64k.hpgl" });
        for (int i = 0; i < 32; ++i)
            big << sample;
    }
    const std::string qelplat = Quote((m_bin / "qelplat").string());
    int failed = 0;
    const struct {
        int freeKb;
        fs::path page;
    } rows[] = { { 0, kSamples / "page-100b.hpgl" }, { 120, kSamples / "page-100b.hpgl" },
        { 128, kSamples / "page-100b.hpgl" }, { 200, kSamples / "page-100b.hpgl" },
        { 350, kSamples / "page-100b.hpgl" }, { 1200, bigPage }, { 1800, bigPage }, { 2600, bigPage } };
    for (const auto& [freeKb, page] : rows) {
        SCOPED_TRACE(std::to_string(freeKb) + " KB free, " + page.filename().string());
        const fs::path root = m_root->path() / ("full-" + std::to_string(freeKb));
        fs::create_directories(root);
        const std::string name = Quote(kPrinter);
        const std::string script
            = "set -e; mount -t tmpfs -o size=8m,mode=0700 tmpfs \"$ROOT\"; export QEL_PLATFORM_ROOT=\"$ROOT\"; "
            + qelplat + " init >/dev/null; " + qelplat + " printer add " + name
            + " --driver-name 'qelkpx2 Driver' --driver-file " + Quote((m_bin / "qelkpx2.so").string())
            + " --data-file " + Quote((kSource / "data" / "printers" / "QW7000.xml").string()) + " --config-file "
            + Quote((m_bin / "qelkpx2mui.so").string()) + " --port \"$ROOT/port.prn\" >/dev/null; " + qelplat
            + " data set " + name + " UniqueID " + Quote(kUniqueId) + "; " + qelplat + " data set " + name
            + " HostName localhost; " + qelplat + " data set " + name + " Units 0 --type dword; "
            + "avail=$(df -B1 --output=avail \"$ROOT\" | tail -1); " + "fallocate -l $((avail - "
            + std::to_string(freeKb) + " * 1024)) \"$ROOT/filler\"; set +e; "
            + Quote((m_bin / "qelrenderside").string()) + " --printer " + name
            + " --timeout 30 --ticket-generation no --soft-proof off " + Quote(page.string())
            + "; echo \"exit status: $?\"; rm \"$ROOT/filler\"; echo queue:; " + qelplat + " job list " + name;
        const Result run = RunShell("ROOT=" + Quote(root.string()) + " unshare -m sh -c " + Quote(script));
        ASSERT_TRUE(Contains(run.output, "exit status: ")) << run.output;
        ExpectNoSanitizerReport(run.output);
        EXPECT_FALSE(Contains(run.output, "Bus error")) << run.output;
        const std::string status = run.output.substr(run.output.find("exit status: ") + 13);
        const std::string queue = run.output.substr(run.output.find("queue:") + 6);
        if (status.starts_with("0\n")) {
            EXPECT_TRUE(Contains(run.output, "printed to ")) << run.output;
            continue;
        }
        ++failed;
        EXPECT_TRUE(status.starts_with("1\n")) << run.output;
        EXPECT_TRUE(Contains(run.output, "no space left on the platform root")) << run.output;
        // Nothing unfinished: a failed job leaves no job in the queue, and its deletion found
        // room (the store's reserve) before the filler went.
        EXPECT_EQ(queue.find('\t'), std::string::npos) << run.output;
        EXPECT_FALSE(Contains(run.output, "incomplete")) << run.output;
    }
    EXPECT_GT(failed, 0) << "no row filled the root enough to fail the job";
}

} // namespace

namespace {

// --- A processor that dies after its job was delivered -------------------------------------------

// The processor is killed as soon as its print job is printed: the job reached the printer
// whole, so the rendering side reports it printed (with a warning that its processor ended
// abnormally) and exits 0; nobody is told to print it again. A kill that comes too late (the
// processor had ended) is tried again with the next job.
TEST_F(EndToEnd, ProcessorKilledAfterDeliveryReportsThePrintedJob)
{
    AddPrinter("QW7000");
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    for (const int signal : { SIGKILL, SIGABRT }) {
        SCOPED_TRACE(std::string("signal ") + ::strsignal(signal));
        bool landed = false;
        for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
            const fs::path log = m_root->path() / "render.log";
            const fs::path output = m_root->path() / ("out-" + std::to_string(signal) + ".prn");
            fs::remove(output);
            fs::remove(log);
            Result render;
            std::thread job([&] {
                render = RunShell(Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(kPrinter)
                    + " --timeout 60 --ticket-generation no --soft-proof off --output " + Quote(output.string())
                    + Join({}) + " " + Quote(pages[0].string()) + " " + Quote(pages[1].string()) + " > "
                    + Quote(log.string()) + " 2>&1; echo \"exit status: $?\" >> " + Quote(log.string()));
            });
            pid_t processor = 0;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            while (std::chrono::steady_clock::now() < deadline) {
                std::ifstream in(log);
                const std::string text((std::istreambuf_iterator<char>(in)), {});
                if (Contains(text, "exit status: "))
                    break;
                const auto at = text.find("processor: started (pid ");
                if (at != std::string::npos)
                    processor = static_cast<pid_t>(std::atol(text.c_str() + at + 24));
                bool printed = false;
                for (const plat::JobInfo& info : plat::ListJobs())
                    printed = printed
                        || (processor > 0 && info.writer == static_cast<plat::DWORD>(processor)
                            && info.state == plat::JobState::Printed);
                if (printed) {
                    landed = ::kill(processor, signal) == 0;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            job.join();
            std::ifstream in(log);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            if (!landed || !Contains(text, "processor: ended (exit code " + std::to_string(128 + signal) + ")")) {
                std::cerr << "attempt " << attempt << (landed ? " (kill sent)" : "") << ":\n" << text;
                landed = false;
                continue;
            }
            landed = true;
            EXPECT_TRUE(Contains(text, "exit status: 0")) << text;
            EXPECT_FALSE(Contains(text, "not printed")) << text;
            EXPECT_TRUE(Contains(text,
                "warning: the processor ended abnormally (exit code " + std::to_string(128 + signal)
                    + ") after the job was delivered"))
                << text;
            EXPECT_TRUE(Contains(text, "printed to " + output.string())) << text;
            EXPECT_EQ(Concatenated({ output }), Concatenated(pages)) << text;
        }
        if (!landed)
            ADD_FAILURE() << "the processor had always ended before its printed job was seen";
    }
}

} // namespace

namespace {

// --- A rendering side that dies on a shared printer ----------------------------------------------

// The rendering side of a job to a shared printer dies after its first page: the server's job
// cannot be watched, so its processor watches the rendering side itself and ends within a few
// seconds; the next job to the printer prints.
TEST_F(EndToEnd, SharedPrinterProcessorEndsWhenItsRenderingSideDies)
{
    standin::PrintServer server(m_root->path().parent_path() / (m_root->path().filename().string() + "-server"));
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    ::setenv("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str(), 1);
    ASSERT_EQ(RunShell(Quote((m_bin / "qelplat").string()) + " init").status, 0);
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    const std::string job = Quote((m_bin / "qelrenderside").string()) + " --printer '\\\\127.0.0.5\\Plotter'"
        + " --timeout 20 --ticket-generation no --soft-proof off";
    // Its output goes to a file: the processor it leaves must not hold the test's pipe.
    const fs::path log = m_root->path() / "crashed.log";
    Result crashed = RunShell(job + " --fault crash-after-page=1" + " --page-delay 2000 " + Quote(pages[0].string())
        + " " + Quote(pages[1].string()) + " > " + Quote(log.string()) + " 2>&1");
    {
        std::ifstream in(log);
        crashed.output.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(crashed.status, 128 + 9) << crashed.output;
    // The page files carry the unique id the rendering side read from the server's printer.
    const auto at = crashed.output.find("unique id: ");
    ASSERT_NE(at, std::string::npos) << crashed.output;
    const std::string uniqueId = crashed.output.substr(at + 11, crashed.output.find('\n', at) - at - 11);
    const std::wstring title = L"DocumentProcessor" + plat::FromUtf8(uniqueId);
    const auto start = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - start < std::chrono::seconds(15)
        && plat::FindWindowW(L"DocProcClass", title.c_str()))
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (plat::FindWindowW(L"DocProcClass", title.c_str())) {
        ADD_FAILURE() << "the processor still runs 15 s after its rendering side died";
        const auto pid = crashed.output.find("processor: started (pid ");
        if (pid != std::string::npos)
            ::kill(static_cast<pid_t>(std::atol(crashed.output.c_str() + pid + 24)), SIGKILL);
    }
    const Result next = RunShell(job + " " + Quote(pages[0].string()) + " " + Quote(pages[1].string()));
    ::unsetenv("QEL_PRINT_SERVER_PORT");
    EXPECT_EQ(next.status, 0) << next.output << Log();
    EXPECT_TRUE(Contains(next.output, "processor: ended (exit code 0)")) << next.output;
    std::ifstream delivered(server.Output(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(delivered), {}), Concatenated(pages));
    ExpectNoSanitizerReport(next.output);
}

} // namespace

namespace {

// --- Leftovers and a print server that goes away -------------------------------------------------

// Page files of the printer's unique id that a dead job left (its rendering side and processor
// both gone): the next job removes them, says so, and ends by its own outcome.
TEST_F(EndToEnd, AnEarlierJobsPageFilesAreRemovedByTheNextJob)
{
    AddPrinter("QW7000");
    for (const char* name : { "_1.qelkpx2", "_1_dm.qelkpx2", "_3.qelkpx2" })
        std::ofstream(m_root->tmp() / (std::string(kUniqueId) + name)) << "left behind";
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl" };
    const Result render = RenderSide({ "--ticket-generation", "no", "--soft-proof", "off" }, pages);
    EXPECT_EQ(render.status, 0) << render.output << Log();
    EXPECT_TRUE(Contains(render.output, "page files left by an earlier job of the printer: 3, 3 removed"))
        << render.output;
    EXPECT_TRUE(Contains(render.output, "page files left by the processor: 0")) << render.output;
    EXPECT_TRUE(JobFiles().empty());
    const Result check = Checker({}, pages);
    EXPECT_EQ(check.status, 0) << check.output;
}

// The print server goes away while a job to its printer is under way: the job fails, and the
// last line does not say it was sent.
TEST_F(EndToEnd, PrintServerKilledMidJobIsNoJobSent)
{
    standin::PrintServer server(m_root->path().parent_path() / (m_root->path().filename().string() + "-server"));
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    ::setenv("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str(), 1);
    ASSERT_EQ(RunShell(Quote((m_bin / "qelplat").string()) + " init").status, 0);
    const fs::path log = m_root->path() / "render.log";
    std::string command = Quote((m_bin / "qelrenderside").string()) + " --printer '\\\\127.0.0.5\\Plotter'"
        + " --timeout 30 --ticket-generation no --soft-proof off --page-delay 1500 "
        + Quote((kSamples / "page-100b.hpgl").string()) + " " + Quote((kSamples / "page-64k.hpgl").string()) + " > "
        + Quote(log.string()) + " 2>&1";
    Result render;
    std::thread job([&] { render = RunShell(command); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(log);
        if (Contains(std::string(std::istreambuf_iterator<char>(in), {}), "to the processor: page 1 "))
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    server.Kill();
    job.join();
    ::unsetenv("QEL_PRINT_SERVER_PORT");
    std::ifstream in(log);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(render.status, 1) << text;
    EXPECT_TRUE(Contains(text, "not printed")) << text;
    std::string last = text.substr(0, text.size() - 1);
    last = last.substr(last.rfind('\n') + 1);
    EXPECT_FALSE(Contains(last, "sent to the print server")) << text;
    EXPECT_TRUE(last.starts_with("print job: none; the job was not printed")) << text;
}

} // namespace

namespace {

// --- Load, kills and a restart --------------------------------------------------------------------

// Eight submitters send jobs to three printers at once; some rendering sides are killed mid-job
// by their process id. Every other job is printed whole exactly once; a killed one leaves no
// output and nothing in the queue. Then jobs under way on every printer are killed with their
// processors, all at once, and the next jobs after that "restart" print, with a queue holding
// only printed jobs and no page file left.
TEST_F(EndToEnd, ManyJobsWithKillsThenARestartLoseAndDuplicateNothing)
{
    constexpr int kPrinters = 3;
    constexpr int kSubmitters = 8;
#if defined(__SANITIZE_THREAD__)
    // Each processor runs several times slower under the thread checker: fewer jobs, the same kills.
    constexpr int kJobsEach = 3;
#else
    constexpr int kJobsEach = 25; // 200 jobs
#endif
    const std::string qelplat = Quote((m_bin / "qelplat").string());
    const auto printerName = [](int p) { return "Load Printer " + std::to_string(p); };
    const auto uniqueId = [](int p) { return "{6f1c2e3a-0b9d-4c1e-9a51-e2e00000010" + std::to_string(p) + "}"; };
    ASSERT_EQ(RunShell(qelplat + " init").status, 0);
    for (int p = 1; p <= kPrinters; ++p) {
        const std::string name = Quote(printerName(p));
        const Result add = RunShell(qelplat + " printer add " + name + " --driver-name 'qelkpx2 Driver' --driver-file "
            + Quote((m_bin / "qelkpx2.so").string()) + " --data-file "
            + Quote((kSource / "data" / "printers" / "QW7000.xml").string()) + " --config-file "
            + Quote((m_bin / "qelkpx2mui.so").string()) + " --port " + Quote((m_root->path() / "port.prn").string())
            + " && " + qelplat + " data set " + name + " UniqueID " + Quote(uniqueId(p)) + " && " + qelplat
            + " data set " + name + " HostName localhost && " + qelplat + " data set " + name
            + " Units 0 --type dword");
        ASSERT_EQ(add.status, 0) << add.output;
    }
    const std::vector<fs::path> pages { kSamples / "page-100b.hpgl", kSamples / "page-64k.hpgl" };
    const std::string expected = Concatenated(pages);
    const auto file = [&](const std::string& kind, int submitter, int job) {
        return m_root->path() / (kind + "-" + std::to_string(submitter) + "-" + std::to_string(job));
    };
    const auto text = [](const fs::path& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Job j of submitter s goes to printer (s + j) % 3 + 1; the third job of the first four
    // submitters is slow and killed once its first page is posted.
    const auto killed = [](int submitter, int job) { return job == 2 && submitter < 4; };
    const auto jobCommand = [&](int submitter, int job, bool slow, int printer = 0) {
        if (printer == 0)
            printer = (submitter + job) % kPrinters + 1;
        return Quote((m_bin / "qelrenderside").string()) + " --printer " + Quote(printerName(printer))
            + " --timeout 240 --ticket-generation no --soft-proof off" + (slow ? " --page-delay 3000" : "")
            + " --output " + Quote(file("out", submitter, job).string()) + " " + Quote(pages[0].string()) + " "
            + Quote(pages[1].string()) + " > " + Quote(file("render", submitter, job).string()) + " 2>&1 & echo $! > "
            + Quote(file("pid", submitter, job).string()) + "; wait $!; echo $? > "
            + Quote(file("status", submitter, job).string()) + "; ";
    };
    std::string command = "(";
    for (int s = 0; s < kSubmitters; ++s) {
        command += "(";
        for (int j = 0; j < kJobsEach; ++j)
            command += jobCommand(s, j, killed(s, j));
        command += ") & ";
    }
    command += "wait)";
    std::thread submitters([&] { RunShell(command); });
    const auto killWhenUnderWay = [&](std::vector<std::pair<int, int>> jobs, std::chrono::seconds within) {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (!jobs.empty() && std::chrono::steady_clock::now() < deadline) {
            for (auto it = jobs.begin(); it != jobs.end();) {
                const long pid = std::atol(text(file("pid", it->first, it->second)).c_str());
                if (pid <= 0 || !Contains(text(file("render", it->first, it->second)), "to the processor: page 1 ")) {
                    ++it;
                    continue;
                }
                EXPECT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0) << std::strerror(errno);
                it = jobs.erase(it);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return jobs.empty();
    };
    std::vector<std::pair<int, int>> toKill;
    for (int s = 0; s < kSubmitters; ++s)
        for (int j = 0; j < kJobsEach; ++j)
            if (killed(s, j))
                toKill.emplace_back(s, j);
    EXPECT_TRUE(killWhenUnderWay(toKill, std::chrono::seconds(300))) << "a job to kill never posted its first page";
    submitters.join();

    int printedJobs = 0;
    for (int s = 0; s < kSubmitters; ++s)
        for (int j = 0; j < kJobsEach; ++j) {
            SCOPED_TRACE("submitter " + std::to_string(s) + ", job " + std::to_string(j));
            const std::string output = text(file("render", s, j));
            if (killed(s, j)) {
                EXPECT_EQ(text(file("status", s, j)), "137\n") << output;
                EXPECT_FALSE(fs::exists(file("out", s, j))) << output;
                continue;
            }
            EXPECT_EQ(text(file("status", s, j)), "0\n") << output;
            EXPECT_EQ(text(file("out", s, j)), expected) << output;
            ++printedJobs;
        }
    // Each job once in the queue, printed; nothing else stays there once the killed jobs'
    // processors have ended.
    const auto settled = [&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            bool busy = false;
            for (int p = 1; p <= kPrinters; ++p)
                busy = busy
                    || plat::FindWindowW(L"DocProcClass", (L"DocumentProcessor" + plat::FromUtf8(uniqueId(p))).c_str());
            if (!busy || std::chrono::steady_clock::now() > deadline)
                return !busy;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    };
    EXPECT_TRUE(settled()) << "a killed job's processor still runs";
    std::map<plat::JobState, int> states;
    for (const plat::JobInfo& job : plat::ListJobs())
        ++states[job.state];
    EXPECT_EQ(states[plat::JobState::Printed], printedJobs);
    EXPECT_EQ(plat::ListJobs().size(), static_cast<std::size_t>(printedJobs));

    // Everything killed at once: one slow job per printer under way, its rendering side and its
    // processor.
    std::string restart = "(";
    for (int p = 0; p < kPrinters; ++p)
        restart += "(" + jobCommand(100 + p, 0, true, p + 1) + ") & ";
    restart += "wait)";
    std::thread underWay([&] { RunShell(restart); });
    EXPECT_TRUE(killWhenUnderWay({ { 100, 0 }, { 101, 0 }, { 102, 0 } }, std::chrono::seconds(120)));
    for (int p = 0; p < kPrinters; ++p) {
        const std::string output = text(file("render", 100 + p, 0));
        const auto at = output.find("processor: started (pid ");
        if (at != std::string::npos)
            ::kill(static_cast<pid_t>(std::atol(output.c_str() + at + 24)), SIGKILL);
    }
    underWay.join();
    // The next jobs, one per printer, print; the queue holds printed jobs only and no page file
    // of any printer is left.
    std::string next = "(";
    for (int p = 0; p < kPrinters; ++p)
        next += "(" + jobCommand(200 + p, 0, false, p + 1) + ") & ";
    next += "wait)";
    RunShell(next);
    for (int p = 0; p < kPrinters; ++p) {
        const std::string output = text(file("render", 200 + p, 0));
        EXPECT_EQ(text(file("status", 200 + p, 0)), "0\n") << output;
        EXPECT_EQ(text(file("out", 200 + p, 0)), expected) << output;
    }
    EXPECT_TRUE(settled());
    for (const plat::JobInfo& job : plat::ListJobs())
        EXPECT_EQ(job.state, plat::JobState::Printed) << job.id;
    EXPECT_EQ(plat::ListJobs().size(), static_cast<std::size_t>(printedJobs + kPrinters));
    for (int p = 1; p <= kPrinters; ++p)
        EXPECT_TRUE(standin::PageFilesIn(m_root->tmp(), plat::FromUtf8(uniqueId(p))).empty()) << uniqueId(p);
}

} // namespace
