// Submission into real spool jobs of the test's platform root: page order, copies, the ticket
// path with a test generator, and failures that must leave no truncated job behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "DocprocTestSupport.h"
#include "docproc/DocumentProcessorLogic.h"
#include "docproc/DocumentSubmitter.h"
#include "docproc/Exceptions.h"
#include "docproc/JobOutcome.h"
#include "docproc/MotorMessagesGateway.h"
#include "docproc/PageOrderStrategy.h"
#include "docproc/Ticket.h"
#include "families/IJobSettings.h"
#include "plat/Spooler.h"
#include "registry/RegistryOperationFailure.h"
#include "registry/RegistryService.h"
#include "plat/Text.h"
#include "roots/IDocumentSettings.h"

namespace fs = std::filesystem;

// Closing one chosen file reports an I/O error (as a file system whose release fails does) after
// the descriptor was closed; every other close goes to the C library's.
namespace {
std::atomic<bool> g_closeFailureArmed { false };
char g_closeFailurePath[PATH_MAX] {};
} // namespace

extern "C" int close(int fd)
{
    using Close = int (*)(int);
    static const Close real = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    bool fail = false;
    if (g_closeFailureArmed.load(std::memory_order_acquire)) {
        char link[32];
        char target[PATH_MAX];
        std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
        const ssize_t size = ::readlink(link, target, sizeof target - 1);
        fail = size > 0 && std::string_view(target, static_cast<std::size_t>(size)) == g_closeFailurePath;
    }
    const int result = real(fd);
    if (!fail)
        return result;
    errno = EIO;
    return -1;
}

namespace doctest {
namespace {

using E = dm::CEnumerations;

// A block of text owned by its ticket.
class TextBuffer : public CBuffer {
public:
    explicit TextBuffer(std::string text) : m_text(std::move(text))
    {
        m_size = static_cast<std::uint32_t>(m_text.size());
        m_data = m_text.empty() ? nullptr : reinterpret_cast<const std::uint8_t*>(m_text.data());
    }

private:
    std::string m_text;
};

class TestTicket : public ITicket {
public:
    TestTicket(std::string header, bool pageTrailer)
        : m_header(std::move(header)), m_trailer(pageTrailer ? "\n" : ""), m_documentTrailer("DT;")
    {
    }
    IBuffer* GetDocumentHeader() override { return &m_header; }
    IBuffer* GetDocumentTrailer() override { return &m_documentTrailer; }
    IBuffer* GetPageHeader(std::int32_t page) override
    {
        m_pageHeaders.push_back(std::make_unique<TextBuffer>("PH" + std::to_string(page) + ";"));
        return m_pageHeaders.back().get();
    }
    IBuffer* GetPageTrailer(std::int32_t) override { return &m_trailer; }

private:
    TextBuffer m_header;
    TextBuffer m_trailer;
    TextBuffer m_documentTrailer;
    std::vector<std::unique_ptr<TextBuffer>> m_pageHeaders;
};

// Kind 0 an accounting ticket, 1 a print ticket with embedded accounting; any other kind the
// last ticket made (none at first), as the text generator does.
class TestGenerator : public ITicketGenerator {
public:
    explicit TestGenerator(bool pageTrailer) : m_pageTrailer(pageTrailer) {}
    ITicket* CreateTicket(IDocument*) override { return Make("DH;"); }
    ITicket* CreateTicket(IDocument*, std::int32_t kind, vexa::IAccountingConfig*, bool) override
    {
        if (kind == ticket_kind::Accounting)
            return Make("ACCT;");
        if (kind == ticket_kind::EmbeddedAccounting)
            return Make("DH+ACCT;");
        return m_last;
    }

private:
    ITicket* Make(const std::string& header)
    {
        m_tickets.push_back(std::make_unique<TestTicket>(header, m_pageTrailer));
        m_last = m_tickets.back().get();
        return m_last;
    }

    bool m_pageTrailer;
    std::vector<std::unique_ptr<TestTicket>> m_tickets;
    ITicket* m_last { nullptr };
};

class TestEncoding : public vexa::ITicketEncoding {
public:
    int GetSettingMaxLength() const override { return 0; }
    int GetJobNameMaxLength() const override { return maximum; }
    const wchar_t* GetSettingXPath() const override { return L""; }
    const wchar_t* GetSettingName() const override { return L""; }
    const wchar_t* GetAccountPrefix() const override { return L"ACC"; }
    int maximum { 12 };
};

class DocprocSubmission : public DocumentTest {
protected:
    void Open(const std::vector<std::string>& pages, bool withOutputFile, bool sheetSet, int model)
    {
        OpenDocument(pages, withOutputFile ? plat::FromUtf8((DataFolder() / "out.prn").string()) : L"", sheetSet, model);
        Job()->getTicketGeneration()->setValue(false);
    }

    // Returns how the submission ended the job: what the process's exit code is made from.
    docproc::JobEnding Submit(bool backToFront, DocumentSubmitter::GeneratorFactory factory = CreateTicketGenerator)
    {
        docproc::ResetJobOutcome();
        DocumentSubmitter submitter(std::move(factory));
        FrontToBackStrategy front;
        BackToFrontStrategy back;
        PageOrderStrategy* order = backToFront ? static_cast<PageOrderStrategy*>(&back) : &front;
        submitter.Submit(m_document.get(), order, &m_accounting);
        return docproc::CurrentJobOutcome().ending;
    }

    // The processing logic whose submitter makes its ticket generator with a test's factory.
    class LogicWithGenerators : public DocumentProcessorLogic {
    public:
        LogicWithGenerators(MotorMessagesGateway& gateway, DocumentSubmitter::GeneratorFactory factory)
            : DocumentProcessorLogic(gateway, std::move(factory))
        {
        }
    };

    // Runs the processing thread over the open document, complete with its pages announced, to
    // its end; returns how it ended the job. Without a factory the logic makes its own generator.
    docproc::JobOutcome RunProcessingLoop(DocumentSubmitter::GeneratorFactory factory = {})
    {
        m_components.ui.closeAccountingAtOnce = true;
        docproc::ResetJobOutcome();
        MotorMessagesGateway gateway;
        std::unique_ptr<DocumentProcessorLogic> made = factory
            ? std::make_unique<LogicWithGenerators>(gateway, std::move(factory))
            : std::make_unique<DocumentProcessorLogic>(gateway);
        DocumentProcessorLogic& logic = *made;
        for (std::uint32_t page = 0; page < m_document->GetPageCount(); ++page)
            gateway.NewPageAvailable();
        std::thread thread(&DocumentProcessorLogic::ProcessingLoop, &logic, m_config.get(), m_document.get(), false);
        gateway.DocumentIsComplete();
        thread.join();
        return docproc::CurrentJobOutcome();
    }

    // The printer's jobs in order: state, name, data.
    struct SpoolJob {
        plat::JobState state;
        std::wstring name;
        std::string data;
    };
    std::vector<SpoolJob> Jobs()
    {
        std::vector<SpoolJob> jobs;
        for (const plat::JobInfo& info : plat::ListJobs(m_printer)) {
            std::string data;
            if (info.state == plat::JobState::Printed) {
                // Jobs to one output file replace each other there; an empty one is known by its size.
                if (info.size > 0)
                    data = ReadFile(plat::ToUtf8(info.deliveredTo));
            } else {
                const fs::path copy = m_root->tmp() / ("job" + std::to_string(info.id));
                EXPECT_EQ(plat::ExtractJobData(info.id, copy), plat::ERROR_SUCCESS);
                data = ReadFile(copy);
            }
            jobs.push_back({ info.state, info.document, data });
        }
        return jobs;
    }
};

constexpr int TextModel = 3;    // QW4000: the text job-ticket language
constexpr int CommandModel = 57; // TC52: XML command documents

struct OrderRow {
    const char* name;
    int pages;
    bool backToFront;
    int copies;
    bool collate;
    int model;
    std::string expected;
};

TEST_F(DocprocSubmission, PagesGoInPageOrderAndCopiesIntoOneRawJob)
{
    const OrderRow rows[] = {
        { "front to back", 3, false, 1, true, CommandModel, "<1><2><3>" },
        { "back to front", 3, true, 1, true, CommandModel, "<3><2><1>" },
        { "uncollated copies, command documents", 2, false, 3, false, CommandModel, "<1><1><1><2><2><2>" },
        { "uncollated copies, back to front", 2, true, 2, false, CommandModel, "<2><2><1><1>" },
        { "collated copies are the ticket's", 2, false, 3, true, CommandModel, "<1><2>" },
        { "uncollated copies, text language", 2, false, 3, false, TextModel, "<1><2>" },
        { "copies of one page", 1, false, 3, false, CommandModel, "<1>" },
    };
    for (const OrderRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        std::vector<std::string> pages;
        for (int page = 1; page <= row.pages; ++page)
            pages.push_back("<" + std::to_string(page) + ">");
        Open(pages, true, false, row.model);
        Job()->getCopies()->setValue(row.copies);
        Job()->getCollate()->setValue(row.collate);
        EXPECT_EQ(Submit(row.backToFront), docproc::JobEnding::Delivered);
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), 1u);
        EXPECT_EQ(jobs[0].state, plat::JobState::Printed);
        EXPECT_EQ(jobs[0].name, L"Job");
        EXPECT_EQ(ReadFile(DataFolder() / "out.prn"), row.expected);
    }
}

// The processing thread takes the page order from the job's settings.
TEST_F(DocprocSubmission, TheProcessingThreadWritesThePagesInTheJobsPageOrder)
{
    const struct {
        E::PAGEORDER_ENUM order;
        const char* expected;
    } rows[] = {
        { E::PAGEORDER_ENUM_FRONT_TO_BACK, "<1><2><3>" },
        { E::PAGEORDER_ENUM_BACK_TO_FRONT, "<3><2><1>" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        TearDown();
        SetUp();
        Open({ "<1>", "<2>", "<3>" }, true, false, CommandModel);
        Job()->getPageOrder()->setValue(row.order);
        EXPECT_EQ(RunProcessingLoop().ending, docproc::JobEnding::Delivered);
        EXPECT_EQ(ReadFile(DataFolder() / "out.prn"), row.expected);
    }
}

// The processing logic makes the job's ticket generator itself, by the printer's model: a
// command-protocol printer's job begins with its command document.
TEST_F(DocprocSubmission, TheProcessingLogicMakesTheTicketGeneratorOfThePrintersModel)
{
    Open({ "<1>" }, true, false, CommandModel);
    Job()->getTicketGeneration()->setValue(true);
    const docproc::JobOutcome outcome = RunProcessingLoop();
    EXPECT_EQ(outcome.ending, docproc::JobEnding::Delivered) << outcome.reason;
    const std::string delivered = ReadFile(DataFolder() / "out.prn");
    EXPECT_EQ(delivered.rfind("<?xml", 0), 0u) << delivered.substr(0, 40);
    EXPECT_NE(delivered.find("<1>"), std::string::npos);
}

TEST_F(DocprocSubmission, PageFilesOfAnySizeArrivePerByte)
{
    std::string big(65536, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>(i * 7 + 3);
    std::string bigger(3 * 32768 + 17, 'x');
    Open({ "", std::string(100, 'a'), big, bigger }, false, false, CommandModel);
    EXPECT_EQ(Submit(false), docproc::JobEnding::Delivered);
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].state, plat::JobState::Spooled);
    EXPECT_EQ(jobs[0].data, std::string(100, 'a') + big + bigger);
}

TEST_F(DocprocSubmission, AMissingPageAbortsTheSpoolJobInsteadOfDeliveringItTruncated)
{
    Open({ "<1>", "<2>", "<3>" }, true, false, CommandModel);
    fs::remove(PagePath(2, page_file::Data));
    EXPECT_EQ(Submit(false), docproc::JobEnding::Failed);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_FALSE(fs::exists(DataFolder() / "out.prn"));
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|PageOrderStrategy::WritePage -> Cannot open the file where the data "
                           L"of the page are located: "
        + plat::FromUtf8(PagePath(2, page_file::Data).string())));
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|PrinterWriter::AbortDocument -> The incomplete document was deleted."));
}

// A page file that cannot be released is logged without its path; the job is delivered whole.
TEST_F(DocprocSubmission, APageFileThatCannotBeReleasedIsLoggedAndTheJobStands)
{
    Open({ "<1>", "<2>", "<3>" }, true, false, CommandModel);
    const std::string page2 = fs::canonical(PagePath(2, page_file::Data)).string();
    ASSERT_LT(page2.size(), sizeof g_closeFailurePath);
    std::snprintf(g_closeFailurePath, sizeof g_closeFailurePath, "%s", page2.c_str());
    g_closeFailureArmed.store(true, std::memory_order_release);
    const docproc::JobEnding ending = Submit(false);
    g_closeFailureArmed.store(false, std::memory_order_release);
    EXPECT_EQ(ending, docproc::JobEnding::Delivered);
    EXPECT_EQ(ReadFile(DataFolder() / "out.prn"), "<1><2><3>");
    const std::wstring line = L"Document Processor|1|PageOrderStrategy::WritePage -> Cannot release the the file where "
                              L"the data of the page are located: ";
    const std::vector<std::wstring> lines = m_log->Lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1);
}

// Ends the test program when a step does not end within its bound: a page that blocks the
// processor must fail the test, not hang it.
class Bound {
public:
    Bound(std::chrono::seconds limit, std::string what)
        : m_thread([this, limit, what = std::move(what)] {
              std::unique_lock lock(m_mutex);
              if (!m_done.wait_for(lock, limit, [this] { return m_over; })) {
                  std::fprintf(stderr, "%s did not end within %lld s\n", what.c_str(), static_cast<long long>(limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~Bound()
    {
        {
            std::lock_guard lock(m_mutex);
            m_over = true;
        }
        m_done.notify_one();
        m_thread.join();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_over { false };
    std::thread m_thread;
};

// A page file swapped for something that is no regular file (a link to an endless device, a FIFO
// nobody writes) is refused at once: the job is aborted and the spool holds nothing of it.
TEST_F(DocprocSubmission, APageFileThatIsNoRegularFileAbortsTheJob)
{
    const struct {
        const char* name;
        std::function<int(const fs::path&)> plant;
        const wchar_t* message;
    } rows[] = {
        { "link to /dev/zero", [](const fs::path& page) { return ::symlink("/dev/zero", page.c_str()); },
            L"Cannot open the file where the data of the page are located: " },
        { "FIFO", [](const fs::path& page) { return ::mkfifo(page.c_str(), 0600); },
            L"The file where the data of the page are located is not a regular file: " },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Open({ "<1>", "<2>", "<3>" }, true, false, CommandModel);
        const fs::path page = PagePath(2, page_file::Data);
        fs::remove(page);
        ASSERT_EQ(row.plant(page), 0);
        {
            Bound bound(std::chrono::seconds(120), row.name);
            EXPECT_EQ(Submit(false), docproc::JobEnding::Failed);
        }
        EXPECT_TRUE(Jobs().empty());
        EXPECT_FALSE(fs::exists(DataFolder() / "out.prn"));
        EXPECT_TRUE(fs::is_empty(plat::SpoolFolder())) << "the spool did not grow";
        EXPECT_TRUE(m_log->Has(std::wstring(L"Document Processor|1|PageOrderStrategy::WritePage -> ") + row.message
            + plat::FromUtf8(page.string())));
        EXPECT_TRUE(m_log->Has(L"Document Processor|1|PrinterWriter::AbortDocument -> The incomplete document was deleted."));
    }
}

TEST_F(DocprocSubmission, APrinterWithCustomPivtrayNamesKeepsTheJobsName)
{
    for (const wchar_t* model : { L"RMX1050", L"TC52" }) {
        SCOPED_TRACE(plat::ToUtf8(model));
        TearDown();
        SetUp();
        m_model = model;
        Open({ "<1>" }, false, false, CommandModel);
        const std::wstring name = Job()->getPivtraySetting()->getComputedValue();
        // The per-user values of a printer live under its unique id, as the printer event stores it.
        {
            plat::PrinterHandle printer;
            ASSERT_EQ(printer.Open(m_printer, plat::PRINTER_ALL_ACCESS), plat::ERROR_SUCCESS);
            const std::vector<std::uint8_t> id = plat::ToUtf16LeBytes(UniqueId(), true);
            ASSERT_EQ(plat::SetPrinterDataW(printer.get(), L"UniqueID", plat::REG_SZ, id.data(),
                          static_cast<plat::DWORD>(id.size())),
                plat::ERROR_SUCCESS);
        }
        Submit(false);
        plat::BYTE buffer[512] = {};
        plat::DWORD size = sizeof(buffer);
        bool stored = true;
        try {
            RegistryService(m_printer.c_str(), nullptr, L"Pivtray").ReadBuffer(buffer, &size);
        } catch (const RegistryOperationFailure&) {
            stored = false;
        }
        EXPECT_EQ(stored, m_model == L"RMX1050");
        if (stored) {
            EXPECT_EQ(plat::FromUtf16LeBytes(buffer, size), name);
        }
    }
}

// A ticket generator that cannot be created leaves the submission before the printer is opened,
// whether or not the job writes a ticket; the processing thread fails the job and still ends.
TEST_F(DocprocSubmission, WithoutATicketGeneratorNothingIsSpooledAndTheJobFails)
{
    const auto none = [](std::int32_t) -> ITicketGenerator* { return nullptr; };
    for (const bool ticketGeneration : { true, false }) {
        SCOPED_TRACE(ticketGeneration);
        TearDown();
        SetUp();
        Open({ "<1>" }, false, false, CommandModel);
        Job()->getTicketGeneration()->setValue(ticketGeneration);
        docproc::ResetJobOutcome();
        DocumentSubmitter submitter(none);
        FrontToBackStrategy order;
        EXPECT_THROW(submitter.Submit(m_document.get(), &order, &m_accounting), docproc::ConstructionFailure);
        EXPECT_TRUE(Jobs().empty());
    }

    // The processing thread's road: a complete job, the windows closed, the submission fails.
    TearDown();
    SetUp();
    Open({ "<1>" }, false, false, CommandModel);
    Job()->getTicketGeneration()->setValue(true);
    const docproc::JobOutcome outcome = RunProcessingLoop(none);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_EQ(outcome.ending, docproc::JobEnding::Failed);
    EXPECT_EQ(outcome.reason, "the ticket generator could not be created");
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|1|DocumentProcessorLogic::ProcessingLoop -> The ticket generator could "
                           L"not be created: the job is not submitted. Close the UI."));
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|DocumentProcessorLogic::ProcessingLoop -> End the processing loop."));
}

struct TicketRow {
    const char* name;
    std::vector<std::wstring> names;
    int accountingType;
    bool outputFile;
    bool sheetSet;
    bool pageTrailer;
    std::vector<std::string> expected; // the spool jobs' data in order
};

TEST_F(DocprocSubmission, TicketStrategiesWriteTheirSpoolJobs)
{
    const std::wstring twoJobsName = L"ACCJoba1b2c3d4";
    const TicketRow rows[] = {
        // Without an accounting ticket the first spool job, named with the job name, stays empty;
        // the print job follows under the job name read again.
        { "no accounting", { L"Job", L"Job" }, 0, false, false, true, { "", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "type 5 is none", { L"Job", L"Job" }, 5, false, false, false, { "", "DH;PH1;<1>PH2;<2>DT;" } },
        // The generator has no ticket of kind 2 before its first: the plain print ticket.
        { "basic", { L"Job", L"Job" }, 1, false, false, true, { "", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "advanced one job", { L"Job", L"Job" }, 2, false, false, true, { "", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "advanced one job, output file", { L"Job", L"Job" }, 2, true, false, true,
            { "", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "embedded", { L"Job", L"Job" }, 4, false, false, true, { "", "DH+ACCT;PH1;<1>\nPH2;<2>\nDT;" } },
        { "two jobs", { L"Job", twoJobsName }, 3, false, false, true, { "ACCT;", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "two jobs, output file", { L"Job", L"Job" }, 3, true, false, true, { "", "DH;PH1;<1>\nPH2;<2>\nDT;" } },
        { "two jobs in one, sheet set", { L"Job" }, 3, false, true, true, { "DH;PH1;<1>\nPH2;<2>\nDT;ACCT;" } },
    };
    for (const TicketRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Open({ "<1>", "<2>" }, row.outputFile, row.sheetSet, CommandModel);
        // Names of the two-jobs strategies: the prefix and the id's part before its first hyphen.
        TestEncoding encoding;
        encoding.maximum = 100;
        m_accounting.type = row.accountingType;
        m_accounting.encoding = &encoding;
        Job()->getTicketGeneration()->setValue(true);
        const bool trailer = row.pageTrailer;
        EXPECT_EQ(Submit(false, [trailer](std::int32_t) { return new TestGenerator(trailer); }),
            docproc::JobEnding::Delivered);
        const auto jobs = Jobs();
        ASSERT_EQ(jobs.size(), row.expected.size());
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            EXPECT_EQ(jobs[i].data, row.expected[i]) << i;
            EXPECT_EQ(jobs[i].name, row.names[i]) << i;
        }
        m_accounting.encoding = nullptr;
    }
}

TEST_F(DocprocSubmission, JobNamesOfTheTwoJobsStrategyAreCutFromTheFront)
{
    TestEncoding encoding;
    FakeAccounting accounting;
    accounting.encoding = &encoding;
    AdvancedTwoJobsStrategy strategy(nullptr, &accounting);
    strategy.BuildJobNames(L"Drawing", L"user", L"12345678-aaaa-bbbb", true);
    EXPECT_EQ(strategy.PrintJobName(), L"g12345678");
    EXPECT_EQ(strategy.AccountingJobName(), L"ACCg12345678");
    strategy.BuildJobNames(L"Other", L"user", L"x", true);
    EXPECT_EQ(strategy.PrintJobName(), L"g12345678");

    AdvancedTwoJobsStrategy fromUser(nullptr, &accounting);
    encoding.maximum = 100;
    fromUser.BuildJobNames(L"", L"user", L"id", true);
    EXPECT_EQ(fromUser.AccountingJobName(), L"ACCuserid");

    AdvancedTwoJobsStrategy tooShort(nullptr, &accounting);
    encoding.maximum = 5;
    EXPECT_THROW(tooShort.BuildJobNames(L"Drawing", L"user", L"12345678", true), std::out_of_range);
}

// The accounting job of the two-jobs strategy is spooled first; a print job that cannot be
// completed after it still fails the job.
TEST_F(DocprocSubmission, APrintJobThatFailsAfterItsAccountingJobFailsTheJob)
{
    Open({ "<1>", "<2>" }, false, false, CommandModel);
    TestEncoding encoding;
    encoding.maximum = 100;
    m_accounting.type = 3;
    m_accounting.encoding = &encoding;
    Job()->getTicketGeneration()->setValue(true);
    fs::remove(PagePath(2, page_file::Data));
    EXPECT_EQ(Submit(false, [](std::int32_t) { return new TestGenerator(true); }), docproc::JobEnding::Failed);
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].data, "ACCT;");
    m_accounting.encoding = nullptr;
}

TEST_F(DocprocSubmission, AFailedAccountingTicketAbortsTheFirstSpoolJob)
{
    Open({ "<1>" }, false, false, CommandModel);
    m_accounting.type = 3; // no ticket encoding: the names cannot be built
    Job()->getTicketGeneration()->setValue(true);
    class Throwing : public TestGenerator {
    public:
        Throwing() : TestGenerator(true) {}
        ITicket* CreateTicket(IDocument*, std::int32_t, vexa::IAccountingConfig*, bool) override
        {
            throw std::runtime_error("no accounting ticket");
        }
    };
    EXPECT_EQ(Submit(false, [](std::int32_t) { return new Throwing; }), docproc::JobEnding::Failed);
    EXPECT_TRUE(Jobs().empty());
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|DocumentSubmitter::Submit -> Ticket generation failed."));
}

TEST_F(DocprocSubmission, AFailedPrintTicketAbortsThePrintJob)
{
    Open({ "<1>" }, false, false, CommandModel);
    Job()->getTicketGeneration()->setValue(true);
    class NoPrintTicket : public TestGenerator {
    public:
        NoPrintTicket() : TestGenerator(true) {}
        ITicket* CreateTicket(IDocument*) override { throw std::runtime_error("no print ticket"); }
    };
    EXPECT_EQ(Submit(false, [](std::int32_t) { return new NoPrintTicket; }), docproc::JobEnding::Failed);
    // The empty first spool job (no accounting ticket) is complete; the print job is aborted.
    const auto jobs = Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].data, "");
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|DocumentSubmitter::Submit -> Invalid print job ticket."));
}

TEST_F(DocprocSubmission, AShortWriteIsAFailure)
{
    InstallPrinter();
    class ShortWriter : public PrinterWriter {
    protected:
        plat::BOOL SpoolerWrite(const void* data, std::uint32_t size, plat::DWORD* written) override
        {
            const plat::BOOL result = PrinterWriter::SpoolerWrite(data, size > 1 ? size - 1 : size, written);
            return result;
        }
    } writer;
    ASSERT_TRUE(writer.Initialize(m_printer.c_str()));
    ASSERT_TRUE(writer.StartDocument(L"doc", L""));
    EXPECT_TRUE(writer.Write("a", 1));
    EXPECT_FALSE(writer.Write("abc", 3));
    EXPECT_TRUE(m_log->Has(
        L"Document Processor|1|PrinterWriter::Write -> The print spooler took fewer bytes than written: 2, 3"));
    writer.Close();
    // The open document was aborted on close, not delivered.
    EXPECT_TRUE(plat::ListJobs(m_printer).empty());
}

TEST_F(DocprocSubmission, WriterFailuresAreLoggedWithTheSpoolersCode)
{
    InstallPrinter();
    PrinterWriter writer;
    EXPECT_FALSE(writer.Initialize(L"No such printer"));
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|PrinterWriter::Initialize -> Cannot open the specified printer: 1801"));
    writer.Cancel(m_printer.c_str(), 987654);
    EXPECT_TRUE(m_log->HasPrefix(L"Document Processor|1|PrinterWriter::Cancel -> Cannot delete the job: "));

    // A job deleted by someone else while it is written: the write fails.
    PrinterWriter live;
    ASSERT_TRUE(live.Initialize(m_printer.c_str()));
    ASSERT_TRUE(live.StartDocument(L"doc", L""));
    ASSERT_TRUE(live.Write("abc", 3));
    ASSERT_TRUE(live.Write("", 0));
    const auto jobs = plat::ListJobs(m_printer);
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(plat::DeleteJob(jobs[0].id), plat::ERROR_SUCCESS);
    EXPECT_FALSE(live.Write("def", 3));
    EXPECT_TRUE(m_log->HasPrefix(L"Document Processor|1|PrinterWriter::Write -> Cannot notify the print spooler"));
    live.Close();
}

} // namespace
} // namespace doctest
