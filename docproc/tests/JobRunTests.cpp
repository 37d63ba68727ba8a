// Whole jobs through the message window: a poster thread plays the rendering side (semaphore,
// window, open, page and close messages, page files), the test thread runs the message loop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "DocprocTestSupport.h"
#include "docproc/DocumentManager.h"
#include "docproc/JobOutcome.h"
#include "docproc/MessagesHandler.h"
#include "plat/Spooler.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/Window.h"

namespace fs = std::filesystem;

namespace doctest {
namespace {

struct Step {
    enum Kind { Open, Page, Close, Other, DeleteRenderingJob, Sleep };
    Kind kind;
    std::uint32_t value { 0 };
    std::uint32_t jobId { 0 }; // 0: the job's own id
};

class DocprocJobRun : public JobTest {
protected:
    void SetUp() override
    {
        JobTest::SetUp();
        InstallPrinter();
        // The printer's soft-proof mode is OFF: the accounting windows (before processing and the
        // job's) close at once with "submit" unless a test scripts otherwise.
        m_components.ui.closeAccountingAtOnce = true;
    }

    // Runs the job's message loop while the steps are posted; returns when the loop ended and the
    // handler is gone.
    void Run(const std::vector<Step>& steps, const std::wstring& outputFile = L"")
    {
        m_jobId = StartRenderingJob();
        ASSERT_NE(m_jobId, 0u);
        const std::wstring dataPath = plat::FromUtf8(DataFolder().string());
        docproc::ResetJobOutcome();
        {
            MessagesHandler handler(m_printer, L"Job", m_jobId, UniqueId(), outputFile, dataPath, false, false);
            std::thread poster([&] { Post(steps); });
            handler.HandleMessages();
            poster.join();
        }
    }

    void Post(const std::vector<Step>& steps)
    {
        plat::HANDLE ready = plat::CreateSemaphoreW(0, 1, (L"Global\\DocProcessor" + UniqueId()).c_str());
        EXPECT_EQ(plat::WaitForSingleObject(ready, 10000), plat::WAIT_OBJECT_0);
        plat::CloseHandle(ready);
        plat::HWND window = plat::FindWindowW(L"DocProcClass", (L"DocumentProcessor" + UniqueId()).c_str());
        EXPECT_NE(window, nullptr);
        for (const Step& step : steps) {
            const std::uint32_t job = step.jobId ? step.jobId : m_jobId;
            switch (step.kind) {
            case Step::Open:
                plat::PostMessageW(window, plat::WM_USER + 1, job, 0);
                break;
            case Step::Page:
                WritePage(step.value, "<" + std::to_string(step.value) + ">");
                plat::PostMessageW(window, plat::WM_USER + 2, job, step.value);
                break;
            case Step::Close:
                plat::PostMessageW(window, plat::WM_USER + 3, job, step.value);
                break;
            case Step::Other:
                plat::PostMessageW(window, plat::WM_TIMER, 0, 0);
                break;
            case Step::Sleep:
                std::this_thread::sleep_for(std::chrono::milliseconds(step.value));
                break;
            case Step::DeleteRenderingJob:
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                EXPECT_EQ(plat::DeleteJob(m_jobId), plat::ERROR_SUCCESS);
                break;
            }
        }
    }

    // The printer's jobs other than the rendering side's.
    std::vector<plat::JobInfo> PrintJobs() const
    {
        std::vector<plat::JobInfo> jobs;
        for (const plat::JobInfo& job : plat::ListJobs(m_printer)) {
            if (job.id != m_jobId)
                jobs.push_back(job);
        }
        return jobs;
    }

    bool RenderingJobExists() const { return plat::FindJob(m_jobId).has_value(); }

    // How the last run ended: what the process's exit code is made from.
    static docproc::JobEnding Ending() { return docproc::CurrentJobOutcome().ending; }

    std::uint32_t m_jobId { 0 };
};

TEST_F(DocprocJobRun, ACompleteJobIsDeliveredInPageOrderAndLeavesNoPageFile)
{
    const fs::path output = DataFolder() / "out.prn";
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Other }, { Step::Page, 2 }, { Step::Page, 3 },
            { Step::Close, 16 } },
        plat::FromUtf8(output.string()));
    // The printer's command documents frame the pages; the pages come in page order.
    const std::string delivered = ReadFile(output);
    const auto first = delivered.find("<1>");
    const auto second = delivered.find("<2>");
    const auto third = delivered.find("<3>");
    EXPECT_TRUE(first != std::string::npos && first < second && second < third && third != std::string::npos)
        << delivered;
    const auto jobs = PrintJobs();
    ASSERT_FALSE(jobs.empty());
    for (const plat::JobInfo& job : jobs)
        EXPECT_EQ(job.state, plat::JobState::Printed) << plat::ToUtf8(job.document);
    EXPECT_EQ(jobs.back().document, L"Job");
    EXPECT_EQ(LeftoverFiles(), std::vector<std::string> { "out.prn" });
    EXPECT_TRUE(RenderingJobExists());
    EXPECT_EQ(Ending(), docproc::JobEnding::Delivered);
    for (const wchar_t* line : {
             L"Document Processor|2|MessagesQueue::GetAMessage -> A message to open a document has been received.",
             L"Document Processor|2|MessagesQueue::GetAMessage -> A message to add a page to the document has been "
             L"received.",
             L"Document Processor|2|MessagesQueue::GetAMessage -> A message to close the document has been received.",
             L"DocumentProcessor|2|MotorMessagesGateway::DocumentIsComplete -> The document is complete. The document "
             L"submission is required.",
             L"DocumentProcessor|2|DocumentProcessorLogic::ProcessingLoop -> Start the processing loop.",
             L"DocumentProcessor|2|DocumentProcessorLogic::ProcessingLoop -> End the processing loop.",
             L"DocumentProcessor|2|ABModuleManager::Run -> Start to process a new page: 3",
             L"DocumentProcessor|2|MorvuiMessagesGateway::OpenAccountingIsRequested -> Accounting was opened.",
         })
        EXPECT_TRUE(m_log->Has(line)) << plat::ToUtf8(line);
    // Thumbnails were never made: two lines per page.
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|Page::~Page -> File does not exist: "
        + plat::FromUtf8(PagePath(3, page_file::ThumbnailGl).string())));
    EXPECT_EQ(m_components.trace->Count("AB 1") + m_components.trace->Count("AB 2") + m_components.trace->Count("AB 3"),
        3u);
}

// A job written to a file waits for the print permission (the semaphore "Global\DocProcessorPrint"
// plus the unique id) before it is submitted, taking it when it is given, and is still submitted
// when it is never given; a job to the printer's port does not ask for it.
TEST_F(DocprocJobRun, AJobToAFileTakesThePrintPermissionFirstAndIsDeliveredWithout)
{
    struct Row {
        const char* name;
        bool toFile;
        bool permissionGiven;
        bool permissionLeft;
    };
    const Row rows[] = {
        { "to a file, permission given: taken", true, true, false },
        { "to a file, permission never given: delivered after the wait", true, false, false },
        { "to the port: not asked", false, true, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plat::UniqueHandle permission(plat::CreateSemaphoreW(
            row.permissionGiven ? 1 : 0, 1, (L"Global\\DocProcessorPrint" + UniqueId()).c_str()));
        ASSERT_NE(permission.get(), nullptr);
        const fs::path output = DataFolder() / "out.prn";
        fs::remove(output);
        Run({ { Step::Open }, { Step::Page, 1 }, { Step::Close, 16 } },
            row.toFile ? plat::FromUtf8(output.string()) : std::wstring());
        const auto jobs = PrintJobs();
        ASSERT_FALSE(jobs.empty());
        // The test printer's port names no file: a job to it stays spooled.
        EXPECT_EQ(jobs.back().state, row.toFile ? plat::JobState::Printed : plat::JobState::Spooled);
        if (row.toFile) {
            EXPECT_NE(ReadFile(output).find("<1>"), std::string::npos);
        }
        EXPECT_EQ(plat::WaitForSingleObject(permission.get(), 0) == plat::WAIT_OBJECT_0, row.permissionLeft);
        EXPECT_EQ(Ending(), docproc::JobEnding::Delivered);
        for (const plat::JobInfo& job : jobs)
            plat::DeleteJob(job.id);
    }
}

// A page the document refuses (here one out of order, handed to the manager directly) makes the
// complete close an abort: the pages that were taken are not delivered without it.
TEST_F(DocprocJobRun, ACompleteCloseAfterARefusedPageDeliversNothing)
{
    m_jobId = StartRenderingJob();
    ASSERT_NE(m_jobId, 0u);
    WritePage(1, "<1>");
    WritePage(3, "<3>");
    const fs::path output = DataFolder() / "out.prn";
    const std::wstring outputFile = plat::FromUtf8(output.string());
    const std::wstring dataPath = plat::FromUtf8(DataFolder().string());
    JobInformation job;
    job.printerName = m_printer.c_str();
    job.jobName = L"Job";
    job.outputFile = outputFile.c_str();
    job.jobId = m_jobId;
    docproc::ResetJobOutcome();
    {
        DocumentManager manager(m_printer);
        manager.OpenDocument(&job, UniqueId(), dataPath, false);
        manager.AddPageToDocument(1);
        manager.AddPageToDocument(3);
        manager.CloseDocument(0);
    }
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|DocumentManager::AddPageToDocument -> Cannot add page to the "
                           L"document (invalid document settings or invalid page number). Page number is: 3"));
    EXPECT_TRUE(m_log->Has(
        L"DocumentProcessor|2|MotorMessagesGateway::AbortIsRequested -> An abort of the logic thread is requested."));
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(docproc::CurrentJobOutcome().ending, docproc::JobEnding::Failed);
    EXPECT_TRUE(LeftoverFiles().empty());
}

struct FaultRow {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::wstring> lines;
    // A message that does not fit the job fails it; a close with an abort reason aborts it.
    docproc::JobEnding ending;
    // Files the processor never took over (a page it refused before any document, or never read).
    const char* leftover { "_5" };
};

TEST_F(DocprocJobRun, MessagesThatDoNotFitTheJobEndItWithoutSubmission)
{
    const FaultRow rows[] = {
        { "wrong job id on open", { { Step::Open, 0, 999 }, { Step::Page, 1 } },
            { L"Document Processor|1|MessagesHandler::HandleMessages -> A message to open a document has been received "
              L"but with a bad job identifier: 999" },
            docproc::JobEnding::Failed, "_1" },
        { "page out of order", { { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Page, 5 } },
            { L"Document Processor|1|MessagesHandler::HandleMessages -> Expected job identifier and number of page: "
              L"JOB, 3",
                L"DocumentProcessor|2|MotorMessagesGateway::AbortIsRequested -> An abort of the logic thread is "
                L"requested." },
            docproc::JobEnding::Failed },
        { "close reason 48", { { Step::Open }, { Step::Page, 1 }, { Step::Close, 48 } },
            { L"Document Processor|1|MessagesHandler::HandleMessages -> A message to close the document has been "
              L"received but with a bad job identifier and/or reason: JOB, 48" },
            docproc::JobEnding::Failed },
        { "abort 32", { { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Close, 32 } },
            { L"DocumentProcessor|2|MotorMessagesGateway::AbortIsRequested -> Wait for the processing loop to "
              L"terminate." },
            docproc::JobEnding::Aborted },
        { "abort 64", { { Step::Open }, { Step::Page, 1 }, { Step::Close, 64 } }, {}, docproc::JobEnding::Aborted },
        { "close without a page", { { Step::Open }, { Step::Close, 16 } },
            { L"Document Processor|1|DocumentManager::CloseDocument -> Not possible to close the document due to bad "
              L"initializations." },
            docproc::JobEnding::Failed },
        { "page before open", { { Step::Page, 1 }, { Step::Close, 16 } },
            { L"Document Processor|1|DocumentManager::AddPageToDocument -> Not possible to add a page due to bad "
              L"initializations." },
            docproc::JobEnding::Failed, "_1" },
    };
    for (const FaultRow& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        Run(row.steps);
        EXPECT_TRUE(PrintJobs().empty());
        EXPECT_TRUE(RenderingJobExists());
        EXPECT_EQ(Ending(), row.ending);
        // The files of the pages that were announced are gone; of a refused page there may be
        // nothing but what the rendering side wrote for it.
        for (const std::string& file : LeftoverFiles())
            EXPECT_NE(file.find(row.leftover), std::string::npos) << file;
        for (std::wstring line : row.lines) {
            const std::size_t at = line.find(L"JOB");
            if (at != std::wstring::npos)
                line.replace(at, 3, std::to_wstring(m_jobId));
            EXPECT_TRUE(m_log->Has(line)) << plat::ToUtf8(line);
        }
    }
}

TEST_F(DocprocJobRun, AUserAbortCancelsTheRenderingSidesJob)
{
    // The accounting window before processing submits; the job's own accounting window aborts.
    m_components.ui.accountingFlags = { 0, 1 };
    // The rendering side is still sending when the user aborts.
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Sleep, 1500 }, { Step::Page, 2 }, { Step::Close, 16 } });
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_FALSE(RenderingJobExists());
    EXPECT_EQ(Ending(), docproc::JobEnding::Aborted);
    // Page 2 may come after the processor saw its job gone and ended; nothing of page 1 is left.
    for (const std::string& file : LeftoverFiles())
        EXPECT_NE(file.find("_2"), std::string::npos) << file;
}

TEST_F(DocprocJobRun, AnAbortBeforeProcessingProcessesNothing)
{
    m_components.ui.accountingFlags = { 1 };
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Close, 16 } });
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_FALSE(m_components.trace->Has("AB 1"));
    EXPECT_TRUE(LeftoverFiles().empty());
    EXPECT_EQ(Ending(), docproc::JobEnding::Aborted);
}

TEST_F(DocprocJobRun, TheRenderingSidesJobGoneEndsTheJobAsAnAbort)
{
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::DeleteRenderingJob } });
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_TRUE(LeftoverFiles().empty());
    EXPECT_EQ(Ending(), docproc::JobEnding::Aborted);
    EXPECT_TRUE(m_log->Has(L"Document Processor|1|MessagesQueue::GetAMessage -> The rendering side's spool job was "
                           L"deleted or its writer ended; the document is aborted. Job identifier: "
        + std::to_wstring(m_jobId)));
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|MotorMessagesGateway::AbortIsRequested -> An abort of the logic "
                           L"thread is requested."));
}

TEST_F(DocprocJobRun, AnUnexpectedFailureOnTheProcessingThreadStillEndsItsLoop)
{
    m_components.ab.failAt = 2;
    m_components.ab.failWithForeignException = true;
    const fs::path output = DataFolder() / "out.prn";
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Page, 3 }, { Step::Close, 16 } },
        plat::FromUtf8(output.string()));
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_FALSE(fs::exists(output));
    EXPECT_EQ(Ending(), docproc::JobEnding::Failed);
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|1|DocumentProcessorLogic::ProcessingLoop -> Unexpected failure: the job "
                           L"is not submitted. Close the UI."));
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|DocumentProcessorLogic::ProcessingLoop -> End the processing loop."));
}

// The accounting window cannot be opened, before processing nor for the job: the job fails and
// ends, no thread left waiting for the window.
TEST_F(DocprocJobRun, AnAccountingWindowThatCannotOpenFailsTheJob)
{
    m_components.ui.failOpenKind = 0;
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Close, 16 } });
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_EQ(Ending(), docproc::JobEnding::Failed);
    EXPECT_TRUE(LeftoverFiles().empty());
    EXPECT_TRUE(m_log->Has(
        L"DocumentProcessor|1|DocumentProcessorLogic::ProcessingLoop -> Error while running the logic. Close the UI."));
}

TEST_F(DocprocJobRun, APageTheLayoutModuleRefusesEndsTheJobWithoutSubmission)
{
    m_components.ab.failAt = 1;
    Run({ { Step::Open }, { Step::Page, 1 }, { Step::Page, 2 }, { Step::Close, 16 } });
    EXPECT_TRUE(PrintJobs().empty());
    EXPECT_EQ(Ending(), docproc::JobEnding::Failed);
    EXPECT_TRUE(m_log->Has(
        L"DocumentProcessor|1|ABModuleManager::Run -> Auto Behavior Module run failed for page: 1"));
    EXPECT_TRUE(m_log->Has(
        L"DocumentProcessor|1|DocumentProcessorLogic::ProcessingLoop -> Error while running the logic. Close the UI."));
}

} // namespace
} // namespace doctest
