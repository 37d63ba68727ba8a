// The choice of the logic strategy, and what the strategies do per page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <future>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <optional>
#include <thread>

#include "DocprocTestSupport.h"
#include "plat/test/ScopedEnv.h"
#include "device/IUserConfig.h"
#include "docproc/ABModuleManager.h"
#include "docproc/DocumentManager.h"
#include "docproc/DocumentProcessorLogic.h"
#include "docproc/Exceptions.h"
#include "docproc/MotorMessagesGateway.h"
#include "families/IJobSettings.h"
#include "families/IMediaSettings.h"
#include "families/IOriginalSettings.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"

namespace fs = std::filesystem;

namespace doctest {
namespace {

using E = dm::CEnumerations;

using testing_support::ScopedEnv;

// Fixture for the strategy tests: it adds the gateway and the logic under test to the document,
// configuration and accounting objects it inherits. Some tests choose a strategy through
// DocumentProcessorLogic, others build a strategy or an ABModuleManager themselves and leave
// m_logic null.
class DocprocStrategy : public DocumentTest {
protected:
    // A document of `pages` pages.
    void OpenDocument(std::uint32_t pages, const std::wstring& outputFile, bool sheetSet)
    {
        // Pages are numbered from 1, so page 1 gets the text "page 1". With pages 0 the loop adds
        // nothing and the base receives an empty list, which
        // SettingsThatCannotBeReadLeaveNoStrategy uses to get a document that has no settings yet.
        std::vector<std::string> contents;
        for (std::uint32_t page = 1; page <= pages; ++page)
            contents.push_back("page " + std::to_string(page));
        DocumentTest::OpenDocument(contents, outputFile, sheetSet);
    }

    // Drops the logic before the base takes down what the logic was given. The table tests also
    // call this by hand at the start of a row, when no logic may exist yet; resetting an empty
    // pointer does nothing.
    void TearDown() override
    {
        m_logic.reset();
        DocumentTest::TearDown();
    }

    // Passed to the constructor of every logic a test builds. It is declared before m_logic, so it
    // is destroyed after it; keep that order.
    MotorMessagesGateway m_gateway;
    std::unique_ptr<DocumentProcessorLogic> m_logic;
};

// One case of the choice: the job, page, accounting and environment inputs first, then the two
// results, the strategy's name and the accounting window flag left in the user configuration.
struct ChoiceRow {
    const char* name;
    // Cast to SOFT_PROOF_MODE_ENUM; the row names call 0 "always", 1 "on warning" and 2 "off".
    int mode;
    bool ticketGeneration;
    bool inked;
    const char* disableMorvui; // null: not set
    bool enabled, emptyField, markedField;
    bool outputFile, sheetSet, accountingBeforeProcessing;
    const char* strategy;
    int request; // -1: not written
};

// The rows pin how the inputs outrank each other. Ticket generation off leads to the strategy
// without soft proof even in mode 0, and so does DISABLE_MORVUI when it is exactly "YES". In mode
// 0 an output file takes the accounting away unless a sheet set is on. An inked print area changes
// only the strategy's prefix, not the rest of the decision.
TEST_F(DocprocStrategy, ChoiceFollowsSoftProofModePrintAreaAccountingAndDisableMorvui)
{
    // With ticket generation off, a marked field is enough to request the window (1). An empty
    // field alone counts only when accounting before processing is on: the same empty field gives
    // 1 in the "before processing" row and 0 in the "neither" row. With ticket generation on, mode
    // 2 writes 0 whatever the fields say.
    const ChoiceRow rows[] = {
        { "always, accounting applies", 0, true, false, nullptr, true, false, false, false, false, false,
            "SoftProofAccounting", -1 },
        { "always, output file", 0, true, false, nullptr, true, false, false, true, false, false,
            "SoftProofNoAccounting", -1 },
        { "always, output file, sheet set", 0, true, false, nullptr, true, false, false, true, true, false,
            "SoftProofAccounting", -1 },
        { "always, accounting off", 0, true, false, nullptr, false, true, true, false, false, false,
            "SoftProofNoAccounting", -1 },
        { "always, inked", 0, true, true, nullptr, false, false, false, false, false, false,
            "InkedAreaSoftProofNoAccounting", -1 },
        { "always, inked, accounting", 0, true, true, nullptr, true, false, false, false, false, false,
            "InkedAreaSoftProofAccounting", -1 },
        { "always, DISABLE_MORVUI=YES", 0, true, false, "YES", true, true, true, false, false, false,
            "NoSoftProofAccounting", 0 },
        { "inked, DISABLE_MORVUI=YES", 0, true, true, "YES", true, true, true, false, false, false,
            "InkedAreaNoSoftProofAccounting", 0 },
        { "DISABLE_MORVUI=yes", 0, true, false, "yes", false, false, false, false, false, false,
            "SoftProofNoAccounting", -1 },
        { "DISABLE_MORVUI='YES '", 0, true, false, "YES ", false, false, false, false, false, false,
            "SoftProofNoAccounting", -1 },
        { "on warning, accounting off", 1, true, false, nullptr, false, false, false, false, false, false,
            "SoftProofOnWarningAccounting", 0 },
        { "on warning, empty field", 1, true, false, nullptr, true, true, false, false, false, false,
            "SoftProofOnWarningAccounting", 1 },
        { "on warning, marked field, output file", 1, true, false, nullptr, true, false, true, true, false, false,
            "SoftProofOnWarningAccounting", 0 },
        { "on warning, inked", 1, true, true, nullptr, true, false, true, false, false, false,
            "InkedAreaSoftProofOnWarningAccounting", 1 },
        { "off, ticket generation on", 2, true, false, nullptr, true, true, true, false, false, true,
            "NoSoftProofAccounting", 0 },
        { "off through ticket generation off, before processing", 0, false, false, nullptr, true, true, false,
            false, false, true, "NoSoftProofAccounting", 1 },
        { "off, ticket generation off, marked", 2, false, false, nullptr, true, true, true, false, false, false,
            "NoSoftProofAccounting", 1 },
        { "off, ticket generation off, neither", 2, false, false, nullptr, true, true, false, false, false, false,
            "NoSoftProofAccounting", 0 },
        { "off, inked", 2, false, true, nullptr, false, false, false, false, false, false,
            "InkedAreaNoSoftProofAccounting", 0 },
    };
    for (const ChoiceRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Gives each row a fresh fixture. GoogleTest has already run SetUp for the first row, so
        // this TearDown pairs with it, and the last row's SetUp pairs with the TearDown GoogleTest
        // runs at the end.
        TearDown();
        SetUp();
        const std::wstring output = plat::FromUtf8((DataFolder() / "out.prn").string());
        OpenDocument(1, row.outputFile ? output : L"", row.sheetSet);
        m_accounting.required = row.enabled;
        m_accounting.emptyField = row.emptyField;
        m_accounting.markedField = row.markedField;
        Job()->getSoftProofMode()->setValue(static_cast<E::SOFT_PROOF_MODE_ENUM>(row.mode));
        Job()->getTicketGeneration()->setValue(row.ticketGeneration);
        // The choice reads the print area from the settings of the document's first page, so
        // setting it on page 1 is enough here.
        m_document->GetDocumentSettings()->GetPageSettings(1)->GetOriginalSettings()->getPrintArea()->setValue(
            row.inked ? E::PRINT_AREA_ENUM_INKED_AREA : E::PRINT_AREA_ENUM_FULL_SIZE);
        vexa::IUserConfig* user = m_config->GetUserConfig();
        // 9 is a marker that no row expects the choice to write. If it is still there afterwards
        // the flag was not touched, which tells "not written" apart from a written 0.
        user->SetAccountingWindowFlag(9);
        // Lives until the end of the loop body, so the variable is in place while
        // DefineLogicStrategy runs.
        ScopedEnv env("DISABLE_MORVUI", row.disableMorvui);
        m_logic = std::make_unique<DocumentProcessorLogic>(m_gateway);
        // The pointer is borrowed: the test does not delete it and uses it only while m_logic
        // lives, which ends at the next TearDown.
        LogicStrategy* strategy = m_logic->DefineLogicStrategy(m_config.get(), m_document.get(),
            row.accountingBeforeProcessing);
        ASSERT_NE(strategy, nullptr);
        EXPECT_STREQ(strategy->Name(), row.strategy);
        // A request of -1 expects the marker 9 to survive; any other value must have replaced it.
        // For "on warning, empty field" the flag has to go from 9 to 1.
        EXPECT_EQ(user->GetAccountingWindowFlag(), row.request < 0 ? 9 : row.request);
    }
}

// The accounting window shown before processing asks for the accounting dialog only for a job the
// accounting applies to, and only when accounting is enabled and needs the user.
TEST_F(DocprocStrategy, TheAccountingDialogBeforeProcessingIsAskedForOnlyWhereAccountingApplies)
{
    // The expected answer is true when the accounting applies (no output file, or a sheet set), it
    // is required, and there is an empty field, a marked field or an unreadable download (status
    // 1). "validates, unreadable" has no field to fill and is still asked; the same case with an
    // output file is not.
    const struct Row {
        const char* name;
        bool required, emptyField, markedField;
        int status;
        bool outputFile, sheetSet;
        bool asked;
    } rows[] = {
        { "enabled, empty field", true, true, false, 0, false, false, true },
        { "enabled, marked field", true, false, true, 0, false, false, true },
        { "enabled, nothing to fill", true, false, false, 0, false, false, false },
        { "disabled, fields to fill", false, true, true, 0, false, false, false },
        { "enabled, empty field, output file", true, true, true, 0, true, false, false },
        { "enabled, empty field, output file, sheet set", true, true, false, 0, true, true, true },
        { "validates, unreadable", true, false, false, 1, false, false, true },
        { "validates, unreadable, output file", true, false, false, 1, true, false, false },
        { "not validated, unreadable", false, true, true, 1, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        OpenDocument(1, row.outputFile ? plat::FromUtf8((DataFolder() / "out.prn").string()) : L"", row.sheetSet);
        m_accounting.required = row.required;
        m_accounting.emptyField = row.emptyField;
        m_accounting.markedField = row.markedField;
        m_accounting.downloadStatus = row.status;
        // The question is a free function of the accounting and the document, so no logic or
        // strategy has to be built for it.
        EXPECT_EQ(AccountingDialogBeforeProcessing(&m_accounting, m_document.get()), row.asked);
    }
    // Without an accounting object the answer is no. The document is the last row's, which has no
    // output file, so the missing accounting alone decides.
    EXPECT_FALSE(AccountingDialogBeforeProcessing(nullptr, m_document.get()));
}

// Accounting whose documents could not be read (download status 1): where the printer validates
// jobs the accounting window is asked for in every mode that has windows and the job is refused
// where none can open; where nothing says it validates, the job goes on and the log says so.
TEST_F(DocprocStrategy, AccountingThatCouldNotBeReadHoldsTheJobOrIsLogged)
{
    // The two log lines stand for opposite outcomes of an unreadable download: this one when the
    // job goes on unvalidated, the next when it is refused.
    const std::wstring unvalidated = L"DocumentProcessor|1|DocumentProcessorLogic::DefineLogicStrategy -> The job is "
                                     L"printed without accounting validation: the printer's accounting documents could "
                                     L"not be read.";
    const std::wstring refused = L"DocumentProcessor|1|DocumentProcessorLogic::DefineLogicStrategy -> The job is "
                                 L"refused: the printer validates jobs and its accounting documents could not be read.";
    // Here required stands for "the printer validates jobs". Status 1 with required true asks for
    // the window or refuses the job; status 1 with required false lets it through and logs it. The
    // rows with status 0 are the controls in which neither line may appear.
    const struct Row {
        const char* name;
        int mode;
        const char* disableMorvui;
        bool required;
        int status;
        bool ticketGeneration;
        const char* strategy; // null: refused
        int request;          // -1: not written
        bool loggedUnvalidated;
    } rows[] = {
        { "always, validates, unreadable", 0, nullptr, true, 1, true, "SoftProofAccounting", -1, false },
        { "on warning, validates, unreadable", 1, nullptr, true, 1, true, "SoftProofOnWarningAccounting", 1, false },
        { "off, ticket on, validates, unreadable", 2, nullptr, true, 1, true, "NoSoftProofAccounting", 1, false },
        { "off, ticket off, validates, unreadable", 2, nullptr, true, 1, false, "NoSoftProofAccounting", 1, false },
        { "no windows, validates, unreadable", 0, "YES", true, 1, true, nullptr, -1, false },
        { "off, validates, read", 2, nullptr, true, 0, false, "NoSoftProofAccounting", 0, false },
        { "off, unknown, unreadable", 2, nullptr, false, 1, false, "NoSoftProofAccounting", 0, true },
        { "no windows, unknown, unreadable", 0, "YES", false, 1, true, "NoSoftProofAccounting", 0, true },
        { "off, no accounting", 2, nullptr, false, 0, false, "NoSoftProofAccounting", 0, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        OpenDocument(1, L"", false);
        m_accounting.required = row.required;
        m_accounting.downloadStatus = row.status;
        Job()->getSoftProofMode()->setValue(static_cast<E::SOFT_PROOF_MODE_ENUM>(row.mode));
        Job()->getTicketGeneration()->setValue(row.ticketGeneration);
        vexa::IUserConfig* user = m_config->GetUserConfig();
        user->SetAccountingWindowFlag(9);
        ScopedEnv env("DISABLE_MORVUI", row.disableMorvui);
        m_logic = std::make_unique<DocumentProcessorLogic>(m_gateway);
        if (!row.strategy) {
            EXPECT_THROW(m_logic->DefineLogicStrategy(m_config.get(), m_document.get(), false),
                docproc::InvalidOperation);
            EXPECT_TRUE(m_log->Has(refused));
            // A refusal has its own log line and must not also be reported as a failed
            // initialization. Only the prefix is checked, because the reason that ends that line
            // varies.
            EXPECT_FALSE(m_log->HasPrefix(L"DocumentProcessor|1|DocumentProcessorLogic::DefineLogicStrategy -> "
                                          L"Processing strategy initialization failed"));
        } else {
            LogicStrategy* strategy = m_logic->DefineLogicStrategy(m_config.get(), m_document.get(), false);
            ASSERT_NE(strategy, nullptr);
            EXPECT_STREQ(strategy->Name(), row.strategy);
            EXPECT_FALSE(m_log->Has(refused));
        }
        // The refused row has request -1, so it also shows that the refusal comes before the flag
        // is written: the marker 9 must still be there after the exception.
        EXPECT_EQ(user->GetAccountingWindowFlag(), row.request < 0 ? 9 : row.request);
        EXPECT_EQ(m_log->Has(unvalidated), row.loggedUnvalidated);
    }
}

TEST_F(DocprocStrategy, AMissingComponentLibraryLeavesNoStrategy)
{
    // Each library number is paired with settings whose strategy needs that library: 22 is tried
    // with an inked print area and 21 with mode 0. Under settings that do not use the library, its
    // absence need not make the choice fail.
    const struct {
        int missing;
        int mode;
        bool inked;
    } rows[] = { { 14, 2, false }, { 18, 2, false }, { 22, 2, true }, { 21, 0, false } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.missing);
        TearDown();
        SetUp();
        // Set before the logic is built, so the library is already missing when the choice creates
        // its components.
        m_components.missing = { row.missing };
        OpenDocument(1, L"", false);
        Job()->getSoftProofMode()->setValue(static_cast<E::SOFT_PROOF_MODE_ENUM>(row.mode));
        m_document->GetDocumentSettings()->GetPageSettings(1)->GetOriginalSettings()->getPrintArea()->setValue(
            row.inked ? E::PRINT_AREA_ENUM_INKED_AREA : E::PRINT_AREA_ENUM_FULL_SIZE);
        m_logic = std::make_unique<DocumentProcessorLogic>(m_gateway);
        EXPECT_THROW(m_logic->DefineLogicStrategy(m_config.get(), m_document.get(), false), docproc::InvalidOperation);
        EXPECT_TRUE(m_log->Has(L"DocumentProcessor|1|DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy "
                               L"initialization failed due to error during sub-components creation."));
    }
}

// The document of a rendering side whose pages begin at 2: the page settings the choice reads
// are those of page 2, which the document's creation did not read.
class PagesFromTwo : public IDocument {
public:
    // Keeps a reference and owns nothing, so the real document has to outlive the wrapper.
    explicit PagesFromTwo(IDocument& real) : m_real(real) { }
    void AddPage(std::uint32_t pageNumber) override { m_real.AddPage(pageNumber); }
    std::uint32_t GetPageCount() override { return m_real.GetPageCount(); }
    // The one answer that differs from the real document. Page numbers are passed on unchanged, so
    // page 2 here is page 2 there, and the page count still includes page 1.
    std::uint32_t GetFirstPageNumber() override { return 2; }
    IPage* GetPage(std::uint32_t pageNumber) const override
    {
        // A const method does not make the object behind a reference member const, so a plain call
        // would pick the non-const overload. The cast makes the const overload forward to its
        // const counterpart.
        return static_cast<const IDocument&>(m_real).GetPage(pageNumber);
    }
    IPage* GetPage(std::uint32_t pageNumber) override { return m_real.GetPage(pageNumber); }
    const JobInformation* GetJobInformation() override { return m_real.GetJobInformation(); }
    vexa::IDocumentSettings* GetDocumentSettings() override { return m_real.GetDocumentSettings(); }
    vexa::IDocumentSettings* CreateDocumentSettings() override { return m_real.CreateDocumentSettings(); }
    vexa::IDocumentSettings* GetDocumentSettings() const override
    {
        return static_cast<const IDocument&>(m_real).GetDocumentSettings();
    }
    void Dump() override { m_real.Dump(); }
    const std::vector<IPage*>* GetPages() override { return m_real.GetPages(); }
    const wchar_t* GetUniqueId() override { return m_real.GetUniqueId(); }
    const wchar_t* GetDataPath() override { return m_real.GetDataPath(); }
    vexa::IPrinterConfig* GetPrinterConfig() override { return m_real.GetPrinterConfig(); }

private:
    IDocument& m_real;
};

// Settings the choice cannot read leave no strategy: a document without settings yet, or first
// page settings whose file is no DEVMODE.
TEST_F(DocprocStrategy, SettingsThatCannotBeReadLeaveNoStrategy)
{
    const std::wstring head
        = L"DocumentProcessor|1|DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization "
          L"failed due to ";
    // The first row opens a document with no pages and so without settings. The second needs two
    // pages, because it spoils page 2 and leaves page 1, which opening the document reads, intact.
    const struct {
        const char* name;
        std::uint32_t pages;
        bool spoiledFirstPage;
        const wchar_t* reason;
    } rows[] = {
        { "no document settings", 0, false, L"bad document settings." },
        { "first page settings no DEVMODE", 2, true, L"bad page settings." },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        OpenDocument(row.pages, L"", false);
        PagesFromTwo fromTwo(*m_document);
        IDocument* document = m_document.get();
        if (row.spoiledFirstPage) {
            // The file is overwritten after the document was opened, so the bad contents are first
            // met when the choice asks for page 2. The temporary stream closes at the end of this
            // statement, which puts the text on disk before DefineLogicStrategy runs.
            std::ofstream(PagePath(2, page_file::Settings), std::ios::binary | std::ios::trunc) << "not a DEVMODE";
            document = &fromTwo;
        }
        m_logic = std::make_unique<DocumentProcessorLogic>(m_gateway);
        EXPECT_THROW(m_logic->DefineLogicStrategy(m_config.get(), document, false), docproc::InvalidOperation);
        // A failed choice must leave nothing behind that a caller could take for a usable
        // strategy.
        EXPECT_EQ(m_logic->Strategy(), nullptr);
        EXPECT_TRUE(m_log->Has(head + row.reason)) << plat::ToUtf8(row.reason);
    }
}

// Pages 1 and 2 pass without a warning and page 3 raises one. The soft proof must open then, start
// at page 3, receive pages 1 and 2 afterwards, and make the thumbnails from page 3 on before the
// earlier ones.
TEST_F(DocprocStrategy, OnWarningOpensTheSoftProofAtTheFirstWarningWithTheEarlierPages)
{
    m_components.ab.warnings = { { 3, 1u } };
    // Keeps the window open after the document is complete. Otherwise it could close before the
    // thumbnails of the earlier pages were made.
    m_components.ui.closeOnComplete = false;
    OpenDocument(4, L"", false);
    {
        SoftProofOnWarningAccounting strategy;
        for (std::uint32_t page = 1; page <= 4; ++page)
            strategy.ProcessPage(m_config.get(), m_document.get(), page);
        strategy.DocumentComplete(4);
        // The user looks at the proof until the earlier pages' thumbnails came, then submits.
        for (int wait = 0; wait < 200 && !m_components.trace->Has("Thumbnail 2"); ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        // Reached once "Thumbnail 2" is in the trace, or after 200 waits of 50 ms, ten seconds in
        // all. Closing the windows this way must still count as a submission, not as an abort.
        strategy.CloseWindows();
        EXPECT_TRUE(strategy.IsSubmissionAllowed());
    }
    const std::vector<std::string> trace = m_components.trace->Entries();
    const std::vector<std::string> windows(trace.begin(), trace.end());
    // Gives an entry's position in the trace, so the comparisons below check order. An entry that
    // is absent gets the position past the end, later than every recorded one.
    auto at = [&](const std::string& entry) { return std::find(windows.begin(), windows.end(), entry) - windows.begin(); };
    EXPECT_EQ(m_components.trace->Count("Open 0"), 1u);
    EXPECT_EQ(m_components.trace->Count("Open 2"), 1u);
    // The window may open only after the decision for page 3, since that decision is what raises
    // the warning.
    EXPECT_LT(at("AB 3"), at("Open 2"));
    EXPECT_GT(at("Open 2"), at("AB 2"));
    EXPECT_LT(at("Open 2"), at("Current 3"));
    EXPECT_LT(at("Current 3"), at("Page 1"));
    EXPECT_LT(at("Page 1"), at("Page 2"));
    EXPECT_LT(at("Page 3"), at("Page 4"));
    EXPECT_EQ(m_components.trace->Count("AB configure"), 1u);
    // Thumbnails of the pages from the first warning on, then the earlier ones.
    for (const char* thumbnail : { "Thumbnail 1", "Thumbnail 2", "Thumbnail 3", "Thumbnail 4" })
        EXPECT_TRUE(m_components.trace->Has(thumbnail)) << thumbnail;
    EXPECT_LT(at("Thumbnail 3"), at("Thumbnail 1"));
}

// Each strategy opens its window with its own kind (the soft proof with accounting only where the
// job is accounted) and analyses every page first in its inked-area form.
TEST_F(DocprocStrategy, EachStrategyOpensItsWindowKindOnceAndAnalysesWhereInked)
{
    // The strategies are made by a factory, so each is built after its row's SetUp and
    // OpenDocument. The name serves both as the trace label and as the expected result of Name().
    const struct Row {
        const char* name;
        std::function<std::unique_ptr<LogicStrategy>()> make;
        const char* window;
        bool analysed;
    } rows[] = {
        { "NoSoftProofAccounting", [] { return std::make_unique<NoSoftProofAccounting>(); }, "Open 0", false },
        { "InkedAreaNoSoftProofAccounting", [] { return std::make_unique<InkedAreaNoSoftProofAccounting>(); }, "Open 0",
            true },
        { "SoftProofNoAccounting", [] { return std::make_unique<SoftProofNoAccounting>(); }, "Open 1", false },
        { "InkedAreaSoftProofNoAccounting", [] { return std::make_unique<InkedAreaSoftProofNoAccounting>(); }, "Open 1",
            true },
        { "SoftProofAccounting", [] { return std::make_unique<SoftProofAccounting>(); }, "Open 2", false },
        { "InkedAreaSoftProofAccounting", [] { return std::make_unique<InkedAreaSoftProofAccounting>(); }, "Open 2",
            true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        OpenDocument(2, L"", false);
        // Marks where the strategy's own entries begin; whatever the trace holds up to here is cut
        // off before counting.
        const std::size_t before = m_components.trace->Entries().size();
        {
            const std::unique_ptr<LogicStrategy> strategy = row.make();
            EXPECT_STREQ(strategy->Name(), row.name);
            strategy->ProcessPage(m_config.get(), m_document.get(), 1);
            strategy->ProcessPage(m_config.get(), m_document.get(), 2);
            strategy->DocumentComplete(2);
            strategy->WaitForClosing();
            EXPECT_TRUE(strategy->IsSubmissionAllowed());
            // No window is open any more: closing asks nothing of the library and returns at once.
            strategy->CloseWindows();
        }
        const std::vector<std::string> all = m_components.trace->Entries();
        const std::vector<std::string> entries(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
        const auto count = [&](const std::string& entry) { return std::count(entries.begin(), entries.end(), entry); };
        EXPECT_EQ(count(row.window), 1);
        // With the check above, this shows that two pages opened a single window and that no
        // window of another kind was opened beside it.
        EXPECT_EQ(count("Open 0") + count("Open 1") + count("Open 2") + count("Open 3"), 1);
        EXPECT_EQ(count("AB 1") + count("AB 2"), 2);
        EXPECT_EQ(count("Signal"), 0);
        bool analysedEveryPageFirst = true;
        for (const char* page : { "1", "2" }) {
            const std::string analysed = std::string("Analyse ") + page;
            // Matched by prefix, since the entry may carry more text after the page number. With
            // only pages 1 and 2, "Analyse 1" cannot also match a page 10.
            const auto analysis = std::find_if(entries.begin(), entries.end(),
                [&](const std::string& entry) { return entry.rfind(analysed, 0) == 0; });
            const auto decision = std::find(entries.begin(), entries.end(), std::string("AB ") + page);
            // If a page was not analysed, the search ends at entries.end(), which is not before
            // the decision, so the flag turns false. The comparison below therefore also proves
            // that the plain strategies do no analysis first.
            analysedEveryPageFirst = analysedEveryPageFirst && analysis < decision;
        }
        EXPECT_EQ(analysedEveryPageFirst, row.analysed);
    }
}

// Page 1 goes through as normal, which opens the window, and page 2 fails in the analysis. The
// layout decision for page 2 must then be left out, the open window closed and the exception
// handed to the caller.
TEST_F(DocprocStrategy, AFailedAnalysisSkipsTheDecisionsClosesTheWindowAndPassesOn)
{
    m_components.tesselFailAt = 2;
    OpenDocument(3, L"", false);
    InkedAreaNoSoftProofAccounting strategy;
    strategy.ProcessPage(m_config.get(), m_document.get(), 1);
    try {
        strategy.ProcessPage(m_config.get(), m_document.get(), 2);
        FAIL() << "no failure";
    } catch (const docproc::InvalidOperation& failure) {
        EXPECT_STREQ(failure.what(), "Page analysis failure.");
    }
    EXPECT_TRUE(m_components.trace->Has("AB 1"));
    EXPECT_FALSE(m_components.trace->Has("AB 2"));
    // "Signal" is recorded when an open window is asked to close; the strategies whose window had
    // already closed leave no such entry.
    EXPECT_TRUE(m_components.trace->Has("Signal"));
    EXPECT_TRUE(strategy.Morvui().IsAccountingClosed());
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|1|TesselManager::Run -> Error during page analysis."));
}

// A window the library cannot open: the page fails, the windows are closed and the strategy
// does not wait for a window that never opened.
TEST_F(DocprocStrategy, AWindowThatCannotOpenFailsThePageWithoutWaitingForIt)
{
    struct Row {
        const char* name;
        // The kind of window that must fail to open. It has to be the kind the row's strategy
        // opens, or the page would succeed and report "no failure".
        std::int32_t kind;
        std::function<std::unique_ptr<LogicStrategy>()> make;
    };
    const Row rows[] = {
        { "accounting", morvui_mode::Accounting, [] { return std::make_unique<NoSoftProofAccounting>(); } },
        { "soft proof", morvui_mode::SoftProof, [] { return std::make_unique<SoftProofNoAccounting>(); } },
        { "soft proof with accounting", morvui_mode::SoftProofWithAccounting,
            [] { return std::make_unique<SoftProofAccounting>(); } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        m_components.ui.failOpenKind = row.kind;
        OpenDocument(1, L"", false);
        std::unique_ptr<LogicStrategy> strategy = row.make();
        std::promise<std::string> failure;
        std::future<std::string> failed = failure.get_future();
        // The page runs on its own thread so that a strategy stuck waiting can be noticed. Either
        // branch sets the promise once; an exception of another type would leave the thread and
        // end the process.
        std::thread page([&] {
            try {
                strategy->ProcessPage(m_config.get(), m_document.get(), 1);
                failure.set_value("no failure");
            } catch (const docproc::InvalidOperation& error) {
                failure.set_value(error.what());
            }
        });
        // A thread that is stuck cannot be joined, so after 30 seconds the test prints the row's
        // name and aborts the process instead of recording a failure and hanging at join.
        if (failed.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
            std::fprintf(stderr, "%s: the strategy waits for a window that never opened\n", row.name);
            std::abort();
        }
        page.join();
        EXPECT_EQ(failed.get(), "the window cannot be opened");
        EXPECT_TRUE(m_log->Has(
            L"DocumentProcessor|1|MorvuiManager::Run -> Error while running the soft proof no accounting strategy."));
        // A window that could not open is a failure, not a decision of the user, so no abort may
        // be reported. The wait that follows has to return although no window was ever there to
        // close.
        EXPECT_FALSE(strategy->IsAbortRequested());
        strategy->WaitForClosing();
    }
}

// The user submits while page 2 is shown. Page 3 is still processed without the window opening
// again, and the abort in the log concerns the thumbnail thread only; the job itself is not
// aborted.
TEST_F(DocprocStrategy, SoftProofClosedWithSubmitStopsTheThumbnails)
{
    m_components.ui.closeAtPage = 2;
    m_components.ui.closeAtPageFlag = 0;
    OpenDocument(3, L"", false);
    SoftProofNoAccounting strategy;
    for (std::uint32_t page = 1; page <= 3; ++page)
        strategy.ProcessPage(m_config.get(), m_document.get(), page);
    strategy.DocumentComplete(3);
    strategy.WaitForClosing();
    EXPECT_FALSE(strategy.IsAbortRequested());
    EXPECT_EQ(m_components.trace->Count("Open 1"), 1u);
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|MorvuiMessagesGateway::OpenIsRequested -> Soft Proof was closed. "
                           L"Submission is requested."));
    EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|ThumbnailGeneratorMessagesGateway::AbortIsRequested -> An abort of "
                           L"the logic thread is requested."));
}

} // namespace
} // namespace doctest

namespace doctest {
namespace {

// Adds nothing to the fixture; it gives the thumbnail tests a suite name of their own.
class DocprocThumbnails : public DocprocStrategy {
};

TEST_F(DocprocThumbnails, TheScaledThumbnailIsATiffOfTheMinimumOrAQuarterWidth)
{
    // The width is a quarter of the rendered page but at least 467. A quarter of 400 is 100, so
    // the minimum applies; a quarter of 2000 is 500, which is kept.
    const struct {
        int source;
        int expected;
    } rows[] = { { 400, 467 }, { 2000, 500 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.source);
        TearDown();
        SetUp();
        m_components.renderWidth = row.source;
        m_components.ui.closeOnComplete = false;
        const fs::path copy = m_root->path() / "thumbnail.tif";
        // Atomic because the test thread polls it while the callback may run on another thread. It
        // is set after the copy is finished, so a true value means the copy can be read.
        std::atomic<bool> copied { false };
        // The thumbnail is copied while it is being announced, because page files are removed
        // later. The strategy is declared after the variables captured here, so it is destroyed
        // before them.
        m_components.onThumbnail = [&](std::uint32_t page) {
            fs::copy_file(PagePath(page, page_file::ThumbnailGl), copy, fs::copy_options::overwrite_existing);
            copied = true;
        };
        OpenDocument(1, L"", false);
        m_config->model = 3; // a printer of the text language: its pages are rendered
        SoftProofNoAccounting strategy;
        strategy.ProcessPage(m_config.get(), m_document.get(), 1);
        strategy.DocumentComplete(1);
        for (int wait = 0; wait < 200 && !copied; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        strategy.CloseWindows();
        ASSERT_TRUE(copied);
        const std::string info = plat::test::CaptureShell("tiffinfo '" + copy.string() + "' 2>&1");
        // The space after the number keeps 467 from matching a longer width such as 4670.
        EXPECT_NE(info.find("Image Width: " + std::to_string(row.expected) + " "), std::string::npos) << info;
        EXPECT_NE(info.find("Samples/Pixel: 4"), std::string::npos) << info;
        EXPECT_TRUE(m_components.trace->Has("PDL init full colour") || m_components.trace->Has("PDL init full grey"));
    }
}

// Unlike the test above, this one leaves the printer model as the fixture set it. Nothing is
// rendered, but the window must still be told about a thumbnail for both pages.
TEST_F(DocprocThumbnails, CommandDocumentPrintersRenderNothingButStillAnnounceTheThumbnail)
{
    m_components.ui.closeOnComplete = false;
    OpenDocument(2, L"", false);
    SoftProofNoAccounting strategy;
    for (std::uint32_t page = 1; page <= 2; ++page)
        strategy.ProcessPage(m_config.get(), m_document.get(), page);
    strategy.DocumentComplete(2);
    for (int wait = 0; wait < 200 && !m_components.trace->Has("Thumbnail 2"); ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    strategy.CloseWindows();
    EXPECT_TRUE(m_components.trace->Has("Thumbnail 1"));
    EXPECT_TRUE(m_components.trace->Has("Thumbnail 2"));
    EXPECT_FALSE(m_components.trace->Has("Render"));
}

} // namespace
} // namespace doctest

namespace doctest {
namespace {

class DocprocLayoutDecisions : public DocprocStrategy {
};

// Bit 16 counts only with media size 1, which no shipped model offers: with A0 it is no warning.
TEST_F(DocprocLayoutDecisions, AWarningIsBitOneOrEightOrSixteenWithMediaSizeOne)
{
    // The bits are tested one by one, so 4 | 8 is a warning because of the 8, while 2 alone is
    // none. Bit 16 appears with media size 3, where it must not count.
    const struct {
        unsigned bits;
        int mediaSize;
        bool warning;
    } rows[] = { { 0, 3, false }, { 1, 3, true }, { 8, 3, true }, { 16, 3, false }, { 2, 3, false },
        { 4 | 8, 3, true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bits);
        TearDown();
        SetUp();
        m_components.ab.warnings = { { 1, row.bits } };
        OpenDocument(1, L"", false);
        vexa::IPageSettings* page = m_document->GetDocumentSettings()->GetPageSettings(1);
        // The layout decision writes the medium as a computed value.
        page->GetMediaSettings()->getMediaSize()->setComputedValue(static_cast<E::FORMAT_ID_ENUM>(row.mediaSize));
        // Makes sure the medium was really taken over; otherwise the row would be judged with
        // another media size than it names.
        ASSERT_EQ(page->GetMediaSettings()->getMediaSize()->getComputedValue(), row.mediaSize);
        ABModuleManager manager;
        EXPECT_EQ(manager.Run(m_config.get(), m_document.get(), 1), row.warning);
    }
}

// One manager handles three pages. Page 1 uses the printer defaults, so the module is not even
// configured; page 2 configures it and page 3 reuses that, which leaves a single "AB configure" in
// the trace.
TEST_F(DocprocLayoutDecisions, PrinterDefaultsSkipTheModuleWhichIsConfiguredOnce)
{
    OpenDocument(3, L"", false);
    {
        ABModuleManager manager;
        Job()->getUsePrinterDefaults()->setValue(true);
        EXPECT_FALSE(manager.Run(m_config.get(), m_document.get(), 1));
        EXPECT_TRUE(m_log->Has(L"DocumentProcessor|2|ABModuleManager::Run -> Using printer default setting, hence "
                               L"processing skipped for a new page: 1"));
        EXPECT_FALSE(m_components.trace->Has("AB configure"));
        Job()->getUsePrinterDefaults()->setValue(false);
        manager.Run(m_config.get(), m_document.get(), 2);
        manager.Run(m_config.get(), m_document.get(), 3);
    }
    EXPECT_EQ(m_components.trace->Count("AB configure"), 1u);
    EXPECT_TRUE(m_components.trace->Has("AB 2"));
}

} // namespace
} // namespace doctest
