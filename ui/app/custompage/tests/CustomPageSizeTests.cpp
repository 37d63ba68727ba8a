// The custom page sizes window over the data model of a shipped printer: sizes saved, changed
// and deleted through the window and read back from the store and the driver's settings; sharing
// with and without the right to the printer's shared data (the store refuses without it); files
// exported from one printer and imported into another; the window's picture.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "dialogwindows/DialogWindows.h"
#include "ControlFinder.h"
#include "DataModelFixture.h"
#include "GoldenPicture.h"
#include "WindowTestSupport.h"
#include "SampleDialog.h"
#include "ToolkitTestSupport.h"
#include "UiTestSupport.h"

#include "callbacks/SubMenuCallbacks.h"
#include "custompage/CustomPageSizeCallbacks.h"
#include "custompage/CustomPageSizePresenter.h"
#include "custompage/CustomPageWindows.h"
#include "device/IUserConfig.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "driver/OptionsSubMenu.h"
#include "families/IOriginalSettings.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "device/CustomPageSizeConfig.h"
#include "uimodel/SettingStrategy.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/Administrator.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"

namespace {

namespace fs = std::filesystem;
using Names = vexa::ICustomPageSizeConfig::Names;

// The assertion returns from this function only, so a control that is not found fails the test but
// the caller goes on without the click.
void ClickIn(plat::HWND root, int id)
{
    plat::HWND control = uitestkit::FindControl(root, id);
    ASSERT_NE(control, nullptr) << "no control " << id;
    uitestkit::ClickCentre(control);
}

// The next question dialog is answered with its button `id` (1 Yes, 2 No); its tree is kept.
std::string g_question;
int g_answer = 0;
// Runs once, from the timer set by AnswerNextQuestion. The timer is killed first because it would
// otherwise repeat and answer later windows too. Without an active window it leaves g_question
// empty, so a test that looks for the question's text fails.
void AnswerQuestion(plat::HWND, plat::UINT, plat::UINT_PTR timer, plat::DWORD)
{
    plat::KillTimer(nullptr, timer);
    plat::HWND question = plat::GetActiveWindow();
    if (!question)
        return;
    // The question handles its pending messages before its tree is taken, and the tree is taken
    // before the click, since the click ends the question.
    qelan::test::PumpModal();
    g_question = plat::ui::DumpTree(question);
    ClickIn(question, g_answer);
}
// Must be called before the operation that asks, because that operation does not return until its
// question is answered. The old text is emptied so that an earlier question cannot satisfy a
// check, and the clock is moved by the timer's own 10 ms so that nothing has to wait for it.
void AnswerNextQuestion(int id)
{
    g_question.clear();
    g_answer = id;
    plat::SetTimer(nullptr, 0, 10, AnswerQuestion);
    plat::ui::AdvanceClock(10);
}

// The next window shown gives its caption and is closed with its Close button.
std::wstring g_caption;
// The same pattern as AnswerQuestion, but it keeps the caption instead of the tree. The caption is
// read before the click closes the window; the buffer takes 127 characters and the terminator.
void CloseWindowShown(plat::HWND, plat::UINT, plat::UINT_PTR timer, plat::DWORD)
{
    plat::KillTimer(nullptr, timer);
    plat::HWND window = plat::GetActiveWindow();
    if (!window)
        return;
    qelan::test::PumpModal();
    wchar_t caption[128] = {};
    plat::GetWindowTextW(window, caption, 128);
    g_caption = caption;
    ClickIn(window, plat::IDCANCEL);
}
// To be called before the window is opened, as the opening call returns only once the window is
// closed. An empty g_caption afterwards means that no window was found.
void CloseNextWindow()
{
    g_caption.clear();
    plat::SetTimer(nullptr, 0, 10, CloseWindowShown);
    plat::ui::AdvanceClock(10);
}

// The user configuration of a user who may not write the printer's shared data, over one who
// may: the window's own rules for such a user, on sizes the store holds shared.
class UserWithoutRight : public vexa::IUserConfig {
public:
    // The inner configuration is borrowed, not owned, and has to outlive this object.
    explicit UserWithoutRight(vexa::IUserConfig* inner) : m_inner(inner) { }
    // The answer that matters to the window. Apart from this and GetFlag, every call goes to the
    // inner configuration, so sizes, units and language stay those of the printer.
    bool CanWriteSharedData() override { return false; }
    int GetLanguage() override { return m_inner->GetLanguage(); }
    void SetLanguage(int language) override { m_inner->SetLanguage(language); }
    int GetExpandCollapse() override { return m_inner->GetExpandCollapse(); }
    void SetExpandCollapse(int state) override { m_inner->SetExpandCollapse(state); }
    vexa::ICustomPageSizeConfig& GetCustomPageSizeConfig() override { return m_inner->GetCustomPageSizeConfig(); }
    const vexa::ICustomPageSizeConfig& GetCustomPageSizeConfig() const override
    {
        // m_inner points to a non-const object even inside a const method, so the cast is what
        // selects the const overload of the inner configuration.
        return static_cast<const vexa::IUserConfig*>(m_inner)->GetCustomPageSizeConfig();
    }
    int GetUnits() override { return m_inner->GetUnits(); }
    void SetUnits(int units) override { m_inner->SetUnits(units); }
    vexa::PageSizeFiltering& GetPageSizeFilter() override { return m_inner->GetPageSizeFilter(); }
    void SetPageSizeFilter(const vexa::PageSizeFiltering& filter) override { m_inner->SetPageSizeFilter(filter); }
    bool IsRemotePrinter() override { return m_inner->IsRemotePrinter(); }
    vexa::ITemplateConfig& GetTemplateConfig() override { return m_inner->GetTemplateConfig(); }
    bool GetExcludeEmptyFeeders() override { return m_inner->GetExcludeEmptyFeeders(); }
    void SetExcludeEmptyFeeders(bool exclude) override { m_inner->SetExcludeEmptyFeeders(exclude); }
    bool GetRequireUserAuthentication() override { return m_inner->GetRequireUserAuthentication(); }
    void SetRequireUserAuthentication(bool require) override { m_inner->SetRequireUserAuthentication(require); }
    vexa::PivtrayConfig& GetPivtrayConfig() override { return m_inner->GetPivtrayConfig(); }
    std::wstring GetPasswordDigest() const override { return m_inner->GetPasswordDigest(); }
    void SetPasswordDigest(const std::wstring& digest) override { m_inner->SetPasswordDigest(digest); }
    void SetDestination(int destination) override { m_inner->SetDestination(destination); }
    int GetDestination() const override { return m_inner->GetDestination(); }
    void SetAccountingWindowFlag(std::uint8_t flag) override { m_inner->SetAccountingWindowFlag(flag); }
    std::uint8_t GetAccountingWindowFlag() const override { return m_inner->GetAccountingWindowFlag(); }
    bool GetFlag() override { return false; }

private:
    vexa::IUserConfig* m_inner;
};

// Replaces only the user configuration that the window sees. The fixture's Store() goes to the
// printer's own configuration and keeps the right, so a test can share sizes and then open a
// window that may not.
class PrinterWithoutRight : public windows_test::ConfigOverlay {
public:
    explicit PrinterWithoutRight(vexa::IPrinterConfig* inner) : ConfigOverlay(inner), m_user(inner->GetUserConfig()) { }
    vexa::IUserConfig* GetUserConfig() override { return &m_user; }

private:
    // Held by value and handed out by address, so this object must live longer than the model and
    // window opened over it.
    UserWithoutRight m_user;
};

// Placeholders stay in the texts so that the tests can check what the window fills in: "Delete {0}
// sizes?" is expected as "Delete 2 sizes?", and "Replace {0} ({1} x {2} {3})" as "Replace Poster
// (500 x 700 mm)".
const std::vector<std::pair<std::string, std::string>> kTexts = {
    { "text.general.mm", "mm" },
    { "text.general.inch", "in" },
    { "text.general.close", "Close" },
    { "text.general.yes", "Yes" },
    { "text.general.no", "No" },
    { "text.general.ok", "OK" },
    { "text.general.customPageSize", "Custom page sizes" },
    { "text.customSize.sizeList", "Sizes" },
    { "text.general.width", "Width" },
    { "text.general.length", "Length" },
    { "text.general.name", "Name" },
    { "text.general.save", "Save" },
    { "text.general.shared", "Shared" },
    { "text.general.delete", "Delete" },
    { "text.general.import", "Import" },
    { "text.general.exportAll", "Export all" },
    { "text.general.share", "Share" },
    { "text.general.unshare", "Unshare" },
    { "text.general.rollLength", "roll length" },
    { "text.general.title.warning", "Warning" },
    { "text.general.pageSetup", "Page setup" },
    { "text.customPageSize.warning.deleteAll", "Delete {0} sizes?" },
    { "text.customPageSize.warning.overwrite", "Replace {0} ({1} x {2} {3})" },
    { "text.customPageSize.warning.overwrite.explanation", "by {4}?" },
    { "text.customPageSize.warning.importExceedsLimits", "At most {0} sizes; {1} places left. Import?" },
    { "text.customPageSizes.filetype", "Custom page sizes" },
    { "text.customPageSize.warning.outOfRange", "Outside the printer's sizes." },
    { "text.customPageSize.warning.cannotAdd", "Not added." },
};

// Each test gets a printer with a store of its own, and opens the window when its sizes are in
// place. The chain is printer, model, driver presenter, window presenter; each is given a pointer
// to the one before, so they are built in that order and released in reverse.
class CustomPageSizes : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
        // The texts are written before any window is built, since the tests compare captions and
        // questions with them.
        m_folder.WriteLanguage("EN_US", kTexts);
        OpenPrinter();
    }
    // Runs even when an assertion ended the test early, so the environment variable that one test
    // sets cannot reach the next. The printer goes before the base class takes down the toolkit.
    void TearDown() override
    {
        ClosePrinter();
        ::unsetenv("QEL_PLATFORM_ADMIN");
        ToolkitTest::TearDown();
    }
    void OpenPrinter()
    {
        m_printer = std::make_unique<ui_test::DataModelPrinter>(L"QW7000");
        m_printer->Config()->GetUserConfig()->SetLanguage(17);
    }
    // The driver dialog's model and presenter, and the window's presenter over them.
    void OpenWindow(vexa::IPrinterConfig* config = nullptr)
    {
        // Settings are asked of the printer anew at each opening. A null config means the
        // printer's own; a test passes an overlay to change what the window is told about the
        // user.
        m_settings = m_printer->NewSettings();
        m_model = std::make_unique<DriverModel>(m_settings, config ? config : m_printer->Config(), 0);
        m_driver = std::make_unique<DriverPresenter>(m_model.get(), L"Printing preferences");
        m_window = std::make_unique<CustomPageSizePresenter>(m_model.get(), m_driver.get(), qelan::ActionEvent {}, true);
        // Ends OpenWindow only, not the test that called it.
        ASSERT_NE(m_window->GetView(), nullptr);
    }
    // Releases the users before what they use. Resetting an empty pointer does nothing, so a test
    // may close the window itself and TearDown can close it again.
    void CloseWindow()
    {
        m_window.reset();
        m_driver.reset();
        m_model.reset();
    }
    // The resource manager is destroyed after the windows and before the printer. Afterwards
    // m_printer is null, so Store() and Add() need a new OpenPrinter first.
    void ClosePrinter()
    {
        CloseWindow();
        ResourceManager::DestroyInstance();
        m_printer.reset();
    }
    // Goes to the printer's own configuration, past any overlay given to OpenWindow, so the tests
    // read what was really stored and not what the window shows.
    vexa::ICustomPageSizeConfig& Store() { return m_printer->Config()->GetUserConfig()->GetCustomPageSizeConfig(); }
    // Lengths are in thousandths of a millimetre whatever the user's units: 500000 appears in the
    // window as 500 mm.
    void Add(const wchar_t* name, double width, double length) { Store().Add(name, &width, &length); }
    // Selects the rows of these names as the list reports them.
    void Select(std::vector<std::wstring> names)
    {
        // The rows keep the list's order, not that of the names, and are matched by their first
        // text. They go straight to the presenter without the list control. A name that is missing
        // or listed twice breaks the count, and then the selection is not passed on.
        qelan::RowList rows;
        for (const auto& row : m_window->BuildRows())
            for (const auto& name : names)
                if (row.texts.at(0) == name)
                    rows.push_back(row);
        ASSERT_EQ(rows.size(), names.size());
        m_window->OnSelectionChanged(rows);
    }
    // Handle follows the change of fields so that the presenter has judged the new texts by the
    // time a test reads the state of Save.
    void Type(const std::wstring& width, const std::wstring& length, const std::wstring& name)
    {
        m_window->GetView()->SetFields(width, length, name);
        m_window->Handle();
    }
    // A button that was not made counts as disabled. Where its absence matters, the tests ask the
    // view for the button and expect null.
    bool Enabled(int id)
    {
        qelan::IPushButton* button = m_window->GetView()->GetButton(id);
        return button && button->IsEnabled();
    }
    // The order is Save, Delete, Share, Unshare; the expected lists in the tests depend on it.
    std::vector<bool> Buttons()
    {
        return { Enabled(CustomPageSizeView::kSave), Enabled(CustomPageSizeView::kDelete),
                 Enabled(CustomPageSizeView::kShare), Enabled(CustomPageSizeView::kUnShare) };
    }
    int Value(const wchar_t* name) { return m_model->GetStrategy(name)->GetComputedValue(); }
    // Settings without a custom size, or with one that has no name, give an empty text, so that a
    // comparison never reads a null pointer.
    std::wstring CurrentCustomName()
    {
        auto* custom = m_model->GetOriginalSettings()->getCustomPageSize();
        return custom && custom->GetName() ? custom->GetName() : L"";
    }
    std::vector<std::wstring> Local() { return Store().GetLocalNames(); }
    std::vector<std::wstring> Shared() { return Store().GetSharedNames(); }

    ui_test::UiFolder m_folder { true };
    std::unique_ptr<ui_test::DataModelPrinter> m_printer;
    // Obtained from m_printer and not released here; each OpenWindow replaces it.
    vexa::IPrintSettings* m_settings { nullptr };
    std::unique_ptr<DriverModel> m_model;
    std::unique_ptr<DriverPresenter> m_driver;
    std::unique_ptr<CustomPageSizePresenter> m_window;
};

// The Save action logs at the information level, has the presenter save the typed size and
// answers 0.
TEST_F(CustomPageSizes, TheSaveActionLogsAndSaves)
{
    OpenWindow();
    Type(L"900", L"600", L"Roll");
    // Recording starts after the typing and is filtered by source below, so that the one expected
    // line is the action's own.
    ui_test::LogRecorder log;
    SaveCustomPageSizeCallback save(m_window.get());
    EXPECT_EQ(save.Execute(nullptr, nullptr), 0);
    std::vector<std::pair<std::wstring, int>> lines;
    for (const ui_test::LogLine& line : log.Lines())
        if (line.source == L"SaveCustomPageSizeCallback")
            lines.emplace_back(line.message, line.level);
    EXPECT_EQ(lines, (std::vector<std::pair<std::wstring, int>> { { L"Saving a custom page size", 3 } }));
    EXPECT_NE(Store().GetCustomPageSize(L"Roll"), nullptr);
}

TEST_F(CustomPageSizes, SaveStoresTheSizeLengthAtLeastWidthAndSelectsItInTheDriver)
{
    OpenWindow();
    m_window->UpdateButtons(); // what ShowModal does first
    EXPECT_EQ(Buttons(), (std::vector<bool> { false, false, false, false })) << "opened";
    // One entry for two rules: the slash and the backslash are dropped from the name, giving
    // "abc", and the longer side becomes the length, so 900 by 600 is stored as 600000 by 900000.
    Type(L"900", L"600", L"a/b\\c");
    EXPECT_TRUE(Enabled(CustomPageSizeView::kSave));
    ASSERT_TRUE(m_window->Save());
    vexa::ICustomPageSize* size = Store().GetCustomPageSize(L"abc");
    EXPECT_EQ(size->GetWidth(), 600000.0);
    EXPECT_EQ(size->GetLength(), 900000.0);
    EXPECT_FALSE(size->IsShared());
    EXPECT_EQ(m_window->GetView()->GetNameText(), L"") << "fields emptied after a save";
    EXPECT_FALSE(Enabled(CustomPageSizeView::kSave));
    // The value 2 of pageSize means a custom size here; the name checked next tells which one.
    EXPECT_EQ(Value(L"pageSize"), 2);
    EXPECT_EQ(CurrentCustomName(), L"abc");
    // The settings written carry the size.
    EXPECT_NE(m_printer->DevModeOf(m_settings), m_printer->DefaultDevMode());

    // Field checks: out of range or no name disables Save.
    struct Row {
        const wchar_t* width;
        const wchar_t* length;
        const wchar_t* name;
        bool save;
    };
    // In turn: a full entry, no name, a width that is no number, a width of 1 mm that is too
    // small, and a length that is too large. Each row sets all three fields, so none depends on
    // the row before.
    for (const Row& row : { Row { L"210", L"297", L"A", true }, Row { L"210", L"297", L"", false },
                            Row { L"x", L"297", L"A", false }, Row { L"1", L"297", L"A", false },
                            Row { L"210", L"99999999", L"A", false } }) {
        SCOPED_TRACE(std::wstring(row.width) + L" " + row.length + L" " + row.name);
        Type(row.width, row.length, row.name);
        EXPECT_EQ(Enabled(CustomPageSizeView::kSave), row.save);
    }
}

// A width typed with blanks around it or in a hexadecimal form (0x258 and 0x1.2cp9 are 600) is no
// length: Save stays off and Save itself stores nothing.
TEST_F(CustomPageSizes, TypedLengthsAreReadAsWholeDecimalNumbers)
{
    OpenWindow();
    struct Row {
        const wchar_t* width;
        bool taken;
    };
    // A comma is taken as the decimal separator, so "600,0" is stored as 600000 just like "600".
    // The refused forms are those that a lenient number parser would accept.
    const Row rows[] = { { L"600", true }, { L"600,0", true }, { L" 600", false }, { L"600 ", false },
        { L"\t600", false }, { L"0x258", false }, { L"0x1.2cp9", false } };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.width));
        Type(row.width, L"900", L"Typed");
        EXPECT_EQ(Enabled(CustomPageSizeView::kSave), row.taken);
        // Set up only where a warning will come. With an accepted width no dialog opens, and a
        // pending answer would be left over for some later window.
        if (!row.taken)
            AnswerNextQuestion(plat::IDOK); // the store's refusal
        EXPECT_EQ(m_window->Save(), row.taken);
        EXPECT_EQ(Store().Exists(L"Typed"), row.taken);
        // The stored size is removed again so that the next accepted row does not meet the
        // question about replacing it. Deleting a single size asks nothing, so no answer is
        // prepared.
        if (Store().Exists(L"Typed")) {
            EXPECT_EQ(Store().GetCustomPageSize(L"Typed")->GetWidth(), 600000.0);
            Select({ L"Typed" });
            m_window->Delete();
        }
    }
}

// A size the store refuses as out of range, saved past the window's own check: the window says so
// in the user's language, and nothing is stored.
TEST_F(CustomPageSizes, ASizeTheStoreRefusesIsShownAsAWarning)
{
    OpenWindow();
    Type(L"1", L"297", L"Tiny");
    // Save is disabled for a width of 1 mm, so the test calls the presenter directly below to get
    // as far as the store.
    ASSERT_FALSE(Enabled(CustomPageSizeView::kSave));
    AnswerNextQuestion(plat::IDOK);
    EXPECT_FALSE(m_window->Save());
    // The reason and the outcome come from two language texts joined by two line breaks, which the
    // tree shows as <BR/>.
    EXPECT_NE(g_question.find("Outside the printer's sizes.<BR/><BR/>Not added."), std::string::npos) << g_question;
    EXPECT_NE(g_question.find(" - Warning\""), std::string::npos) << g_question;
    EXPECT_FALSE(Store().Exists(L"Tiny"));
}

// The message's caption and texts are in every language document shipped.
TEST(CustomPageSizeTexts, TheRangeMessageIsInEveryLanguage)
{
    // Counts the documents read; without it a folder holding no language document would let the
    // test pass with nothing checked.
    int documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(QEL_SOURCE_DIR) + "/data/languages")) {
        if (entry.path().extension() != ".xml")
            continue;
        ++documents;
        // The document is searched as plain text and not parsed, so the ID attribute has to be
        // written in exactly this form, directly before the closing bracket.
        std::ifstream in(entry.path());
        const std::string document { std::istreambuf_iterator<char>(in), {} };
        for (const char* key : { "text.customPageSize.warning.outOfRange", "text.customPageSize.warning.cannotAdd",
                 "text.general.title.warning" })
            EXPECT_NE(document.find("ID=\"" + std::string(key) + "\">"), std::string::npos)
                << entry.path().filename() << ": " << key;
    }
    EXPECT_GT(documents, 0);
}

TEST_F(CustomPageSizes, ChangingAsksFirstAndDeletingSeveralAsksWithTheCount)
{
    // Put straight into the store before the window opens, so the driver has not been given any of
    // them.
    Add(L"Poster", 500000, 700000);
    Add(L"Banner", 600000, 2000000);
    Add(L"Flyer", 210000, 297000);
    OpenWindow();
    Select({ L"Poster" });
    EXPECT_EQ(m_window->GetView()->GetWidthText(), L"500");
    // One personal size is selected: it can be saved, deleted and shared, but not unshared.
    EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, true, false }));

    struct Row {
        int answer;
        double width;
    };
    // No comes first and leaves the width at 500000, so the Yes round starts from the same stored
    // size and then gives 510000.
    for (const Row& row : { Row { 2, 500000 }, Row { 1, 510000 } }) {
        SCOPED_TRACE(row.answer);
        Type(L"510", L"700", L"Poster");
        AnswerNextQuestion(row.answer);
        EXPECT_EQ(m_window->Save(), row.answer == 1);
        // The question shows the size being replaced as stored, 500 and not the typed 510, in both
        // rounds.
        EXPECT_NE(g_question.find("Replace Poster (500 x 700 mm)"), std::string::npos) << g_question;
        EXPECT_EQ(Store().GetCustomPageSize(L"Poster")->GetWidth(), row.width);
        // Nothing saved yet in this opening after No: the driver keeps its standard size.
        EXPECT_EQ(Value(L"pageSize") == 2, row.answer == 1);
    }

    // One size goes without a question.
    Select({ L"Flyer" });
    // Emptied so that the text of the replace question above is not taken for one asked by this
    // deletion.
    g_question.clear();
    m_window->Delete();
    EXPECT_TRUE(g_question.empty());
    EXPECT_FALSE(Store().Exists(L"Flyer"));
    // A deletion leaves nothing selected, so all four buttons are off.
    EXPECT_EQ(Buttons(), (std::vector<bool> { false, false, false, false }));

    // No again comes first: both sizes survive it and can be selected for the Yes round. Select
    // itself fails the test if they are gone.
    for (int answer : { 2, 1 }) {
        SCOPED_TRACE(answer);
        Select({ L"Poster", L"Banner" });
        AnswerNextQuestion(answer);
        m_window->Delete();
        EXPECT_NE(g_question.find("Delete 2 sizes?"), std::string::npos) << g_question;
        EXPECT_EQ(Store().Exists(L"Poster"), answer == 2);
        EXPECT_EQ(Store().Exists(L"Banner"), answer == 2);
    }
}

TEST_F(CustomPageSizes, DeletingTheSizeInUseGivesTheDriverItsDefault)
{
    Add(L"Poster", 500000, 700000);
    OpenWindow();
    // Makes Poster the size in use; merely selecting it in the list would not give the driver a
    // custom size.
    m_driver->ApplyCustomPageSize(2, 0, L"Poster");
    ASSERT_EQ(Value(L"pageSize"), 2);
    Select({ L"Poster" });
    m_window->Delete();
    // Checks only that the driver has left the custom size, not which standard size it falls back
    // to.
    EXPECT_NE(Value(L"pageSize"), 2);
}

TEST_F(CustomPageSizes, SharingMovesOnlyTheSizesOfTheOtherKind)
{
    Add(L"Mine", 500000, 700000);
    Add(L"Also mine", 600000, 800000);
    Add(L"Ours", 700000, 900000);
    // Shared through the store directly, so the window opens on one shared and two personal sizes.
    Store().Share(Names { L"Ours" });
    ASSERT_EQ(Shared(), std::vector<std::wstring> { L"Ours" });
    OpenWindow();
    ASSERT_TRUE(m_window->MayWriteShared());
    const qelan::RowList rows = m_window->BuildRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].texts[0], L"Ours") << "shared sizes first";
    EXPECT_EQ(rows[0].image, CustomPageSizePresenter::kSharedImage);
    // A user with the right sees no picture on a personal size; the picture marks the shared ones.
    EXPECT_EQ(rows[1].image, 0);

    // A mixed selection: Share moves the two personal sizes and leaves Ours as it was, which makes
    // three shared.
    Select({ L"Mine", L"Also mine", L"Ours" });
    m_window->Share();
    EXPECT_EQ(Shared().size(), 3u);
    EXPECT_TRUE(Local().empty());
    EXPECT_EQ(m_window->GetView()->GetNameText(), L"");
    // All three stay selected, and with several sizes the fields are empty and Save is off. None
    // is personal any more, so Share is off and Unshare is on.
    EXPECT_EQ(Buttons(), (std::vector<bool> { false, true, false, true }));

    // Unsharing one keeps its values in the fields.
    Select({ L"Mine" });
    m_window->UnShare();
    EXPECT_EQ(Local(), std::vector<std::wstring> { L"Mine" });
    EXPECT_EQ(m_window->GetView()->GetNameText(), L"Mine");
    EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, true, false }));
    // Unsharing what is not shared moves nothing.
    m_window->UnShare();
    EXPECT_EQ(Local(), std::vector<std::wstring> { L"Mine" });
    // A list event without selected rows leaves the selection and the buttons.
    CustomPageSizeListCallback list(m_window.get());
    // An event without rows must not clear the selection: if it did, the Share below would move
    // nothing and Mine would still be among the local names.
    qelan::ChangeEvent<qelan::RowList> none;
    EXPECT_EQ(list.Execute(nullptr, &none), 0);
    EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, true, false }));
    m_window->Share();
    EXPECT_TRUE(Local().empty()) << "the remembered selection was kept";
}

TEST_F(CustomPageSizes, WithoutTheRightNoShareButtonAndTheStoreRefuses)
{
    // A printer of its own (a new name), whose data the data-model library may not write: the
    // right is taken from the library (the environment) but left to this program, which
    // installs the printer.
    ClosePrinter();
    ::setenv("QEL_PLATFORM_ADMIN", "0", 1);
    // The override covers only the opening of the printer and is lifted before the window asks for
    // the right. TearDown resets the environment variable but not this override, so the two calls
    // belong together.
    plat::SetAdministratorOverride(true);
    OpenPrinter();
    plat::SetAdministratorOverride(std::nullopt);
    Add(L"Mine", 500000, 700000);
    Add(L"Also mine", 600000, 800000);
    OpenWindow();
    ASSERT_FALSE(m_window->MayWriteShared());
    // The buttons are not made at all, which Enabled could not tell from disabled ones.
    EXPECT_EQ(m_window->GetView()->GetButton(CustomPageSizeView::kShare), nullptr);
    EXPECT_EQ(m_window->GetView()->GetButton(CustomPageSizeView::kUnShare), nullptr);
    const qelan::RowList rows = m_window->BuildRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].image, CustomPageSizePresenter::kPersonalLockedImage);

    // The store refuses what the window would ask had it the buttons.
    Select({ L"Mine", L"Also mine" });
    // Called on the presenter, since there is no button to press. Both sizes have to stay
    // personal.
    m_window->Share();
    EXPECT_TRUE(Shared().empty());
    EXPECT_EQ(Local().size(), 2u);
    // The same request without the window, showing that the refusal is the store's own. The size
    // must also survive it, neither shared nor lost.
    Store().Share(Names { L"Mine" });
    EXPECT_TRUE(Shared().empty());
    EXPECT_TRUE(Store().Exists(L"Mine"));

    // Personal sizes stay the user's to change and delete.
    Select({ L"Mine" });
    EXPECT_EQ(Buttons(), (std::vector<bool> { true, true, false, false }));
    m_window->Delete();
    EXPECT_FALSE(Store().Exists(L"Mine"));
}

TEST_F(CustomPageSizes, ExportedSizesImportIntoASecondPrinter)
{
    // Outside both printers' roots.
    const fs::path folder = m_root.path() / "files";
    fs::create_directories(folder);
    const fs::path file = folder / "sizes.cpsz";
    // Two sizes with different proportions, so that both a width and a length can be recognised
    // after the import.
    Add(L"Poster", 500000, 700000);
    Add(L"Banner", 600000, 2000000);
    OpenWindow();
    // A cancelled dialog writes nothing.
    m_window->Export();
    EXPECT_FALSE(fs::exists(file));
    // Queued before Export opens its file dialog. With no answer queued, as in the call above, the
    // dialog counts as cancelled.
    plat::ui::QueueFileDialogAnswer((folder / "sizes").wstring()); // the extension is added
    m_window->Export();
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(Store().GetImportCount(file.wstring().c_str()), 2u) << "read back by the printer that wrote it";
    ClosePrinter();

    // The second printer starts with an empty store, so whatever it holds later can only have come
    // from the file. The window went with the first printer and is opened anew.
    OpenPrinter();
    ASSERT_EQ(Store().GetCount(), 0u) << "a printer of its own";
    OpenWindow();
    // Typed so that the fields have something to lose when the import is cancelled.
    Type(L"210", L"297", L"Typed");
    m_window->Import(); // cancelled
    EXPECT_EQ(Store().GetCount(), 0u);
    EXPECT_EQ(m_window->GetView()->GetNameText(), L"") << "the fields are emptied all the same";
    plat::ui::QueueFileDialogAnswer(file.wstring());
    m_window->Import();
    ASSERT_TRUE(Store().Exists(L"Poster"));
    EXPECT_EQ(Store().GetCustomPageSize(L"Poster")->GetWidth(), 500000.0);
    EXPECT_EQ(Store().GetCustomPageSize(L"Banner")->GetLength(), 2000000.0);
    EXPECT_EQ(m_window->BuildRows().size(), 2u);
}

TEST_F(CustomPageSizes, WindowPictureAndCloseGivesCancel)
{
    Add(L"Poster", 500000, 700000);
    // One personal and one shared size, so that the picture shows both kinds of row.
    Add(L"Ours", 600000, 2000000);
    Store().Share(Names { L"Ours" });
    OpenWindow();
    const std::string png = (m_root.tmp() / "custom_page_sizes.png").string();
    // The concrete dialog is needed for its window handle, which the picture and the click use.
    auto* dialog = dynamic_cast<qelan::SettingsDialog*>(m_window->GetView()->GetDialog());
    ASSERT_NE(dialog, nullptr);
    // The first function opens the window and blocks; the second works on it while it is open.
    // Messages are handled before the selection and again before the picture, so that the picture
    // shows the selected row. The click on Close then lets ShowModal return.
    const int result = qelan::test::RunModalWith(*dialog, [&] { return m_window->ShowModal(); }, [&] {
        qelan::test::PumpModal();
        Select({ L"Poster" });
        qelan::test::PumpModal();
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(dialog->m_hWnd, png));
        ClickIn(dialog->m_hWnd, plat::IDCANCEL);
        qelan::test::PumpModal();
    });
    EXPECT_EQ(result, 1);
    // Read before the result is applied, so that the comparison shows that closing with 1, Cancel,
    // leaves the driver's page size alone.
    const int size = Value(L"pageSize");
    EXPECT_TRUE(m_window->ApplyResult(result));
    EXPECT_EQ(Value(L"pageSize"), size);
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/ui/app/custompage/tests/golden/custom_page_sizes.png";
    uitestkit::ExpectGolden(png, golden);
}

TEST_F(CustomPageSizes, OpensFromThePageSetupAndTheOptionsMenu)
{
    // The driver presenter opens whatever window was registered with it, so this comes before both
    // openings below.
    RegisterCustomPageWindows();
    Add(L"Poster", 500000, 700000);
    OpenWindow();
    // The fixture's own window is not wanted here: the driver presenter builds another for each
    // opening. The model and the driver presenter stay.
    m_window.reset();
    // The settings as bytes, compared at the end after both openings, so any change made by either
    // would show.
    const std::vector<std::uint8_t> before = m_printer->DevModeOf(m_settings);
    CloseNextWindow();
    m_driver->OpenCustomPageSizes(nullptr);
    EXPECT_EQ(g_caption, L"Custom page sizes");

    MorvuiOptionsSubMenuCallback menu(m_model.get(), m_driver.get(), &m_driver->GetDriverDialog(), {}, {});
    // A menu choice is passed as the list of chosen items, here only the entry 8313; the caption
    // below shows that it leads to this window.
    qelan::ChangeEvent<qelan::ItemList> chosen { {}, { qelan::Item(8313, 0, L"") } };
    CloseNextWindow();
    EXPECT_EQ(menu.Execute(nullptr, &chosen), 0);
    EXPECT_EQ(g_caption, L"Custom page sizes");
    EXPECT_EQ(m_printer->DevModeOf(m_settings), before) << "closing the window changes no setting";
}

TEST_F(CustomPageSizes, ImportingPastTheLimitAsksWithThePlacesLeft)
{
    const fs::path folder = m_root.path() / "files";
    fs::create_directories(folder);
    const fs::path file = folder / "ten.cpsz";
    // The names serve twice to clear the imported sizes out again, which leaves the Held ones
    // alone.
    Names ten;
    for (int i = 0; i < 10; ++i) {
        const std::wstring name = L"File " + std::to_wstring(i);
        Add(name.c_str(), 300000 + i * 1000, 400000);
        ten.insert(name);
    }
    // The store holds only these ten at this moment, so the file contains exactly them. They are
    // deleted next, so that an import adds them as new sizes and replaces none.
    Store().Export(file.wstring().c_str());
    Store().DeleteLocal(ten);
    // 555 and the ten of the file make 565, exactly the maximum.
    for (int i = 0; i < 555; ++i)
        Add((L"Held " + std::to_wstring(i)).c_str(), 300000, 400000 + i * 1000);
    OpenWindow();

    // 555 held: room for all ten, no question.
    g_question.clear();
    plat::ui::QueueFileDialogAnswer(file.wstring());
    m_window->Import();
    EXPECT_TRUE(g_question.empty());
    EXPECT_EQ(Store().GetCount(), 565u);

    // 560 held: the question names the maximum and the five places left.
    Store().DeleteLocal(ten);
    // Deleting the ten brings the store back to 555, and these five make 560. The store changes
    // behind the open window, and the question still has to give the present number of free
    // places, 565 - 560 = 5.
    for (int i = 555; i < 560; ++i)
        Add((L"Held " + std::to_wstring(i)).c_str(), 300000, 400000 + i * 1000);
    struct Row {
        int answer;
        unsigned count;
    };
    // No leaves the 560 as they are, so the Yes round again has five places. It fills them and
    // stops at 565: only five of the ten sizes get in.
    for (const Row& row : { Row { 2, 560 }, Row { 1, 565 } }) {
        SCOPED_TRACE(row.answer);
        // Each round needs two answers prepared: the file for the dialog and the button for the
        // question that follows it.
        plat::ui::QueueFileDialogAnswer(file.wstring());
        AnswerNextQuestion(row.answer);
        m_window->Import();
        EXPECT_NE(g_question.find("At most 565 sizes; 5 places left. Import?"), std::string::npos) << g_question;
        EXPECT_EQ(Store().GetCount(), row.count);
    }
}

TEST_F(CustomPageSizes, LengthsInTheUsersUnits)
{
    struct Row {
        int units;
        const wchar_t* width;
        const wchar_t* length;
        double storedWidth, storedLength;
        const wchar_t* cell;
    };
    // Units 0 are millimetres and 1 are inches. An inch is 25.4 mm, so 8.5 is stored as 215900 and
    // 11 as 279400; the list shows inches with two decimals.
    const Row rows[] = {
        { 0, L"210", L"297", 210000, 297000, L"210 mm" },
        { 1, L"8.5", L"11", 215900, 279400, L"8.50 in" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.units);
        // Set before the window opens, and the window is closed at the end of each round, so each
        // one is built with the units of its row.
        m_printer->Config()->GetUserConfig()->SetUnits(row.units);
        OpenWindow();
        Type(row.width, row.length, L"Size");
        EXPECT_TRUE(Enabled(CustomPageSizeView::kSave));
        ASSERT_TRUE(m_window->Save());
        EXPECT_EQ(Store().GetCustomPageSize(L"Size")->GetWidth(), row.storedWidth);
        EXPECT_EQ(Store().GetCustomPageSize(L"Size")->GetLength(), row.storedLength);
        EXPECT_EQ(m_window->BuildRows().at(0).texts.at(1), row.cell);
        // Leaves the store empty for the next row, where a second "Size" would bring up the
        // replace question.
        Store().DeleteLocal(Names { L"Size" });
        CloseWindow();
    }
}

TEST_F(CustomPageSizes, AUserWithoutTheRightSeesPadlocksAndDeletesOnlyPersonalSizes)
{
    Add(L"Mine", 500000, 700000);
    Add(L"Ours", 700000, 900000);
    Add(L"Theirs", 800000, 900000);
    // The real user has the right, so the store accepts this; only the window opened through the
    // overlay below is told otherwise.
    Store().Share(Names { L"Ours", L"Theirs" });
    PrinterWithoutRight printer(m_printer->Config());
    OpenWindow(&printer);
    ASSERT_FALSE(m_window->MayWriteShared());
    EXPECT_EQ(m_window->GetView()->GetButton(CustomPageSizeView::kShare), nullptr);
    const qelan::RowList rows = m_window->BuildRows();
    ASSERT_EQ(rows.size(), 3u);
    // Shared sizes come first, so the first row is a shared one and the third is Mine. Both kinds
    // carry a padlock picture for this user.
    EXPECT_EQ(rows[0].image, CustomPageSizePresenter::kSharedLockedImage);
    EXPECT_EQ(rows[2].image, CustomPageSizePresenter::kPersonalLockedImage);

    // One shared size: its values and Save, no Delete; shared ones only: no Delete either.
    Select({ L"Ours" });
    EXPECT_EQ(m_window->GetView()->GetNameText(), L"Ours");
    EXPECT_TRUE(Enabled(CustomPageSizeView::kSave));
    EXPECT_FALSE(Enabled(CustomPageSizeView::kDelete));
    // Several sizes but none of them personal, so there is nothing this user could delete.
    Select({ L"Ours", L"Theirs" });
    EXPECT_FALSE(Enabled(CustomPageSizeView::kDelete));

    // A mixed selection removes only the personal size, without a question for one size.
    Select({ L"Mine", L"Ours", L"Theirs" });
    EXPECT_TRUE(Enabled(CustomPageSizeView::kDelete));
    g_question.clear();
    m_window->Delete();
    // Only the one size that can go is counted, not the three selected, so the question for
    // several does not appear.
    EXPECT_TRUE(g_question.empty());
    EXPECT_FALSE(Store().Exists(L"Mine"));
    EXPECT_EQ(Shared(), (std::vector<std::wstring> { L"Ours", L"Theirs" }));
    // The overlay is local to this test and is destroyed before TearDown runs, so the model and
    // window that use it have to be released here.
    CloseWindow();
}

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
