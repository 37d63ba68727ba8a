// The driver dialog's own logic on a printer of a shipped model: the page-setup list and its
// choice, the texts of the driver components, and the destination tile's name list.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>

#include <unistd.h>

#include "dialogwindows/DialogWindows.h"
#include "DataModelFixture.h"
#include "FakeAccounting.h"
#include "ControlFinder.h"
#include "GoldenPicture.h"
#include "SampleDialog.h"
#include "ScriptedModal.h"
#include "WindowTestSupport.h"
#include "UiTestSupport.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "device/CustomPageSizeConfig.h"
#include "families/IOriginalSettings.h"
#include "settings/CustomPageSize.h"
#include "callbacks/DestinationCallbacks.h"
#include "driver/DriverActions.h"
#include "driver/DriverModel.h"
#include "driver/DriverPresenter.h"
#include "toolkit/components/AnnotatedComponents.h"
#include "view/PaperSizeText.h"
#include "uimodel/SettingStrategy.h"
#include "uimodel/Strategies.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "units/UserDefinedPageSize.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/UiDriver.h"
#include "plat/Window.h"
#include "toolkit/components/LayoutButton.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/components/Panes.h"
#include "toolkit/controls/LayoutButtonControls.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/controls/Control.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/controls/ListControls.h"
#include "toolkit/windows/MainDialog.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/components/MenuButton.h"
#include "plat/mfc/AfxWnd.h"
#include "presetui/PresetPresenter.h"
#include "presenter/DependentChangeHandler.h"
#include "view/MorvuiTile.h"

namespace {

std::vector<std::wstring> g_lines;

plat::ULONGLONG Record(const wchar_t*, const wchar_t* message, plat::INT)
{
    g_lines.push_back(message ? message : L"");
    return 1;
}

bool Logged(const std::wstring& message)
{
    return std::find(g_lines.begin(), g_lines.end(), L"<MORVUI> " + message) != g_lines.end();
}

// A UI folder with the texts the driver components use, a printer of the demo model in the
// given language, and the driver dialog's model and presenter over its default settings.
class DriverTest : public ::testing::Test {
protected:
    // With a host, the printer is connected through the back-channel stand-in.
    void Open(int language, const wchar_t* host = nullptr, const wchar_t* printer = L"QW7000")
    {
        const std::vector<std::pair<std::string, std::string>> texts = {
            { "text.scaling.custom.iso", "{0} %" },
            { "text.scaling.custom.aniso", "{0} x {1} %" },
            { "text.general.auto", "Auto" },
            { "text.legendPosition.link", "Legend: " },
            { "text.legendPosition.dontCare", "any" },
            { "text.legendPosition.topLeft", "top left" },
            { "text.legendPosition.bottomRight", "bottom right" },
            { "text.general.mm", "mm" },
            { "text.general.inch", "in" },
            { "text.general.pageSetup", "Page setup" },
        };
        m_folder.WriteLanguage("EN_US", texts);
        m_folder.WriteLanguage("DE_DE", texts);
        m_printer = host ? std::make_unique<ui_test::DataModelPrinter>(printer, host)
                         : std::make_unique<ui_test::DataModelPrinter>(printer);
        m_printer->Config()->GetUserConfig()->SetLanguage(language);
        m_settings = m_printer->NewSettings();
        m_model = std::make_unique<DriverModel>(m_settings, m_printer->Config(), 0);
        m_presenter = std::make_unique<DriverPresenter>(m_model.get(), L"Printing preferences");
    }
    void SetUp() override
    {
        g_lines.clear();
        m_previous = UiLog::Replace(&m_log);
    }
    void TearDown() override
    {
        m_presenter.reset();
        m_model.reset();
        ResourceManager::DestroyInstance();
        m_printer.reset();
        UiLog::Replace(m_previous);
    }
    int Value(const wchar_t* name) const { return m_model->GetStrategy(name)->GetComputedValue(); }

    ui_test::UiFolder m_folder { true };
    std::unique_ptr<ui_test::DataModelPrinter> m_printer;
    vexa::IPrintSettings* m_settings { nullptr };
    std::unique_ptr<DriverModel> m_model;
    std::unique_ptr<DriverPresenter> m_presenter;
    UiLog m_log { &Record };
    UiLog* m_previous { nullptr };
};

TEST_F(DriverTest, PageSetupListHasEveryStandardFormatTwiceAndMarksTheCurrentSetup)
{
    Open(17);
    const PageSizeEntries entries = m_presenter->BuildPageSetupEntries();
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(L"pageSize"));
    ASSERT_NE(size, nullptr);
    std::vector<int> formats;
    for (int value : size->GetAllowedValues())
        if (value != kCustomPageSizeFormat && value != kUserDefinedPageSizeFormat)
            formats.push_back(value);
    ASSERT_FALSE(formats.empty());
    ASSERT_GE(entries.size(), formats.size() * 2);
    int selected = 0;
    for (std::size_t i = 0; i < formats.size() * 2; ++i) {
        SCOPED_TRACE(i);
        const PageSizeListEntry& entry = *entries[i];
        EXPECT_EQ(entry.item->id, kFirstPageSizeEntryId + static_cast<int>(i));
        EXPECT_EQ(entry.values.at(L"pageSize"), std::to_wstring(formats[i / 2]));
        EXPECT_EQ(entry.values.at(L"pageOrientation"), std::to_wstring(i % 2));
        EXPECT_EQ(entry.values.count(L"pageSizeName"), 0u);
        EXPECT_FALSE(entry.item->text.empty());
        const bool current
            = formats[i / 2] == Value(L"pageSize") && static_cast<int>(i % 2) == Value(L"pageOrientation");
        EXPECT_EQ(entry.item->selected, current);
        selected += entry.item->selected;
    }
    EXPECT_EQ(selected, 1);
}

TEST_F(DriverTest, ChoosingAnEntrySetsSizeAndOrientationAndAnUnknownChoiceNothing)
{
    Open(17);
    m_presenter->OpenPageSetupList(nullptr);
    PageSetupChangeCallback* choice = m_presenter->GetPageSetupChange();
    ASSERT_NE(choice, nullptr);
    // The landscape entry of a format other than the current one.
    const PageSizeListEntry* target = nullptr;
    for (const auto& entry : choice->GetEntries())
        if (entry->values.at(L"pageOrientation") == L"1"
            && entry->values.at(L"pageSize") != std::to_wstring(Value(L"pageSize")))
            target = entry.get();
    ASSERT_NE(target, nullptr);
    // The entries go with the first choice: keep what the second opening is to find.
    const std::map<std::wstring, std::wstring> wanted = target->values;
    const int format = std::stoi(wanted.at(L"pageSize"));

    qelan::ChangeEvent<qelan::ItemList> unknown;
    unknown.newValue = { qelan::Item(4711, 0, L"no such entry") };
    const int sizeBefore = Value(L"pageSize");
    EXPECT_EQ(choice->Execute(nullptr, &unknown), 0);
    EXPECT_TRUE(Logged(L"Value arguments are invalid"));
    EXPECT_EQ(Value(L"pageSize"), sizeBefore);
    EXPECT_TRUE(choice->GetEntries().empty()) << "one choice per opening";

    m_presenter->OpenPageSetupList(nullptr);
    choice = m_presenter->GetPageSetupChange();
    const PageSizeListEntry* again = nullptr;
    for (const auto& entry : choice->GetEntries())
        if (entry->values == wanted)
            again = entry.get();
    ASSERT_NE(again, nullptr);
    qelan::ChangeEvent<qelan::ItemList> picked;
    picked.newValue = { *again->item };
    EXPECT_EQ(choice->Execute(nullptr, &picked), 0);
    EXPECT_EQ(Value(L"pageSize"), format);
    EXPECT_EQ(Value(L"pageOrientation"), 1);
    EXPECT_FALSE(m_presenter->GetDriverDialog().IsPageSetupListOpen());
}

TEST_F(DriverTest, AnUnknownCustomPageSizeChangesNothing)
{
    Open(17);
    const int orientation = Value(L"pageOrientation");
    for (const wchar_t* name : { L"", L"No such size" }) {
        g_lines.clear();
        m_presenter->ApplyCustomPageSize(kCustomPageSizeFormat, 1 - orientation, name);
        EXPECT_TRUE(Logged(L"Invalid custom page size name provided!")) << name;
    }
    // A missing name is logged and the standard setting goes on; an unknown one stops.
    EXPECT_EQ(Value(L"pageOrientation"), 1 - orientation);
    m_presenter->ApplyCustomPageSize(kCustomPageSizeFormat, orientation, L"No such size");
    EXPECT_EQ(Value(L"pageOrientation"), 1 - orientation);
}

// The custom page sizes of the store follow the standard formats, the second list's (shared)
// before the first's (local), each portrait then landscape with its name and "0" "0" for the
// size; the landscape text gives the length first. The current custom size and orientation is
// the one entry marked.
TEST_F(DriverTest, CustomPageSizesFollowTheStandardFormatsSharedFirst)
{
    Open(17);
    vexa::ICustomPageSizeConfig& store = m_printer->Config()->GetUserConfig()->GetCustomPageSizeConfig();
    const double width = 400000, length = 650500, otherWidth = 300000, otherLength = 500000;
    store.Add(L"Site plan", &width, &length);
    store.Add(L"Elevation", &otherWidth, &otherLength);
    store.Share({ L"Elevation" });
    ASSERT_EQ(store.GetSharedNames(), std::vector<std::wstring> { L"Elevation" });
    m_presenter->ApplyCustomPageSize(kCustomPageSizeFormat, 1, L"Site plan");
    ASSERT_EQ(Value(L"pageSize"), kCustomPageSizeFormat);

    const PageSizeEntries entries = m_presenter->BuildPageSetupEntries();
    ASSERT_GE(entries.size(), 4u);
    const std::size_t first = entries.size() - 4;
    const std::wstring mm = L" mm";
    struct Row {
        const wchar_t* name;
        int orientation;
        std::wstring shownFirst, shownSecond; // the two lengths in the order shown
        bool selected;
    };
    const Row rows[] = {
        { L"Elevation", 0, m_model->FormatLength(300000, 2), m_model->FormatLength(500000, 2), false },
        { L"Elevation", 1, m_model->FormatLength(500000, 2), m_model->FormatLength(300000, 2), false },
        { L"Site plan", 0, m_model->FormatLength(400000, 2), m_model->FormatLength(650500, 2), false },
        { L"Site plan", 1, m_model->FormatLength(650500, 2), m_model->FormatLength(400000, 2), true },
    };
    int marked = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
        marked += entries[i]->item->selected;
    EXPECT_EQ(marked, 1);
    for (std::size_t i = 0; i < 4; ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(i);
        const PageSizeListEntry& entry = *entries[first + i];
        EXPECT_EQ(entry.item->id, kFirstPageSizeEntryId + static_cast<int>(first + i));
        const std::map<std::wstring, std::wstring> values { { L"pageSize", L"2" },
            { L"pageOrientation", std::to_wstring(row.orientation) }, { L"pageSizeName", row.name },
            { L"pageSizeWidth", L"0" }, { L"pageSizeHeight", L"0" } };
        EXPECT_EQ(entry.values, values);
        EXPECT_EQ(entry.name, row.name);
        EXPECT_EQ(
            entry.item->values, std::vector<std::uint16_t> { PaperSizeText::GetOrientationIcon(row.orientation) });
        EXPECT_EQ(
            entry.item->text, std::wstring(row.name) + L"<BR/>(" + row.shownFirst + L"x" + row.shownSecond + mm + L")");
        EXPECT_EQ(entry.item->selected, row.selected);
    }
}

// Applying a custom page size copies the store's name, width, length and custom paper index into
// the job's custom page size; a standard choice from the list later leaves that copy alone.
TEST_F(DriverTest, ACustomChoiceCopiesTheSizeAStandardOneLeavesIt)
{
    Open(17);
    vexa::ICustomPageSizeConfig& store = m_printer->Config()->GetUserConfig()->GetCustomPageSizeConfig();
    const double width = 400000, length = 650500;
    store.Add(L"Site plan", &width, &length);
    vexa::ICustomPageSize* stored = store.GetCustomPageSize(L"Site plan");
    ASSERT_NE(stored, nullptr);
    m_presenter->ApplyCustomPageSize(kCustomPageSizeFormat, 0, L"Site plan");
    const vexa::ICustomPageSize* job = m_model->GetOriginalSettings()->getCustomPageSize();
    ASSERT_NE(job, nullptr);
    EXPECT_STREQ(job->GetName(), L"Site plan");
    EXPECT_EQ(job->GetWidth(), 400000);
    EXPECT_EQ(job->GetLength(), 650500);
    EXPECT_EQ(job->GetIndex(), stored->GetIndex());
    EXPECT_EQ(Value(L"pageSize"), kCustomPageSizeFormat);
    EXPECT_EQ(Value(L"pageOrientation"), 0);

    m_presenter->OpenPageSetupList(nullptr);
    PageSetupChangeCallback* choice = m_presenter->GetPageSetupChange();
    ASSERT_NE(choice, nullptr);
    const PageSizeListEntry& standard = *choice->GetEntries().front();
    const int format = std::stoi(standard.values.at(L"pageSize"));
    ASSERT_NE(format, kCustomPageSizeFormat);
    qelan::ChangeEvent<qelan::ItemList> picked;
    picked.newValue = { *standard.item };
    choice->Execute(nullptr, &picked);
    EXPECT_EQ(Value(L"pageSize"), format);
    EXPECT_STREQ(job->GetName(), L"Site plan");
    EXPECT_EQ(job->GetWidth(), 400000);
    EXPECT_EQ(job->GetLength(), 650500);
}

// A job with a user-defined page size (a printer that allows 81): the list ends with that size,
// portrait, marked, under the next id, with the user-defined size's text and no name; picking
// it keeps the size. A job with a standard size has no such entry although the printer allows
// it.
TEST_F(DriverTest, AUserDefinedPageSizeIsTheListsLastEntry)
{
    Open(17, nullptr, L"TestPrinter");
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(L"pageSize"));
    ASSERT_NE(size, nullptr);
    const std::vector<int> allowed = size->GetAllowedValues();
    ASSERT_NE(std::find(allowed.begin(), allowed.end(), kUserDefinedPageSizeFormat), allowed.end());
    const std::size_t standard = m_presenter->BuildPageSetupEntries().size();
    for (const auto& entry : m_presenter->BuildPageSetupEntries())
        EXPECT_NE(entry->values.at(L"pageSize"), L"81");

    m_model->UpdateSettingValue(L"pageOrientation", 1);
    m_model->UpdateSettingValue(L"pageSize", kUserDefinedPageSizeFormat);
    ASSERT_EQ(Value(L"pageSize"), kUserDefinedPageSizeFormat);
    vexa::IUserDefinedPageSize* job = m_model->GetOriginalSettings()->getUserDefinedPageSize();
    ASSERT_NE(job, nullptr);
    job->SetName(L"Poster");
    job->SetWidth(500000);
    job->SetLength(700000);

    m_presenter->OpenPageSetupList(nullptr);
    PageSetupChangeCallback* choice = m_presenter->GetPageSetupChange();
    ASSERT_NE(choice, nullptr);
    const PageSizeEntries& entries = choice->GetEntries();
    ASSERT_EQ(entries.size(), standard + 1);
    const PageSizeListEntry& last = *entries.back();
    EXPECT_EQ(last.item->id, kFirstPageSizeEntryId + static_cast<int>(standard));
    EXPECT_EQ(last.item->values, std::vector<std::uint16_t> { PaperSizeText::GetOrientationIcon(0) });
    EXPECT_EQ(last.item->text,
        L"Poster<BR/>(" + m_model->FormatLength(500000, 2) + L"x" + m_model->FormatLength(700000, 2) + L" mm)");
    EXPECT_TRUE(last.item->selected);
    const std::map<std::wstring, std::wstring> values { { L"pageSize", L"81" }, { L"pageOrientation", L"0" } };
    EXPECT_EQ(last.values, values);
    EXPECT_TRUE(last.name.empty());
    int marked = 0;
    for (const auto& entry : entries)
        marked += entry->item->selected;
    EXPECT_EQ(marked, 1) << "no standard entry is the current setup";

    qelan::ChangeEvent<qelan::ItemList> picked;
    picked.newValue = { *last.item };
    EXPECT_EQ(choice->Execute(nullptr, &picked), 0);
    EXPECT_EQ(Value(L"pageSize"), kUserDefinedPageSizeFormat);
    EXPECT_EQ(Value(L"pageOrientation"), 0);
    auto* button = dynamic_cast<qelan::AnnotatedComposedImageButtonComponent*>(
        m_presenter->GetDriverDialog().GetPageSetupButton());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetAnnotation(), m_presenter->FormatPageSetupText(0, kUserDefinedPageSizeFormat));
    EXPECT_NE(m_presenter->FormatPageSetupText(0, kUserDefinedPageSizeFormat).find(L"Poster"), std::wstring::npos);
}

// The menu buttons' action: the options menu on the primary presenter (the driver's), the help
// menu on the secondary and then the primary presenter, nothing for another kind.
TEST_F(DriverTest, MenuCallbackOpensItsMenuOnEachPresenterItHas)
{
    Open(17);
    struct Row {
        int kind;
        bool primary, secondary;
        long opened; // menu lists opened
    };
    const Row rows[] = {
        { 0, true, false, 1 },
        { 0, false, true, 0 },
        { 1, true, true, 2 },
        { 1, false, true, 1 },
        { 7, true, true, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(
            testing::Message() << "kind " << row.kind << " primary " << row.primary << " secondary " << row.secondary);
        g_lines.clear();
        MenuCallback menu(
            row.primary ? m_presenter.get() : nullptr, row.secondary ? m_presenter.get() : nullptr, row.kind);
        qelan::ActionEvent anchor;
        EXPECT_EQ(menu.Execute(nullptr, &anchor), 0);
        EXPECT_TRUE(Logged(L"Launching menu request action"));
        EXPECT_EQ(std::count(g_lines.begin(), g_lines.end(), L"<MORVUI> openSubMenuList"), row.opened);
    }
}

std::vector<std::string> g_windowsSeen;

// Cancels each window that comes up, after noting what it shows.
void CancelEachWindow(plat::HWND, plat::UINT, plat::UINT_PTR, plat::DWORD)
{
    static plat::HWND last = nullptr;
    plat::HWND active = plat::GetActiveWindow();
    if (!active || active == last || !plat::IsWindowVisible(active))
        return;
    last = active;
    g_windowsSeen.push_back(plat::ui::DumpTree(active));
    plat::PostMessageW(active, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

// The user-authentication kind opens the switch-user window on each presenter it has, the
// secondary's first; each window shows its own job's user name.
TEST_F(DriverTest, MenuCallbackOpensTheSwitchUserWindowSecondaryFirst)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    Open(17);
    ui_test::DataModelPrinter other(L"QW7000");
    other.Config()->GetUserConfig()->SetLanguage(17);
    DriverModel otherModel(other.NewSettings(), other.Config(), 0);
    DriverPresenter secondary(&otherModel, L"Preview");
    m_presenter->HandleTextSettingChange(L"fullyQualifiedGivenUserName", L"primary.user@site", nullptr);
    secondary.HandleTextSettingChange(L"fullyQualifiedGivenUserName", L"secondary.user@site", nullptr);
    ASSERT_EQ(m_model->GetFullyQualifiedUserName(), L"primary.user@site");
    ASSERT_EQ(otherModel.GetFullyQualifiedUserName(), L"secondary.user@site");
    struct Row {
        bool primary, secondary;
        std::vector<std::string> shown; // the names the windows show, in opening order
    };
    const Row rows[] = {
        { true, true, { "secondary.user@site", "primary.user@site" } },
        { true, false, { "primary.user@site" } },
        { false, true, { "secondary.user@site" } },
        { false, false, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "primary " << row.primary << " secondary " << row.secondary);
        g_windowsSeen.clear();
        MenuCallback menu(row.primary ? m_presenter.get() : nullptr, row.secondary ? &secondary : nullptr, 2);
        qelan::ActionEvent anchor;
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, &CancelEachWindow);
        EXPECT_EQ(menu.Execute(nullptr, &anchor), 0);
        plat::KillTimer(nullptr, timer);
        ASSERT_EQ(g_windowsSeen.size(), row.shown.size());
        for (std::size_t i = 0; i < row.shown.size(); ++i)
            EXPECT_NE(g_windowsSeen[i].find(row.shown[i]), std::string::npos) << g_windowsSeen[i];
    }
    EXPECT_EQ(m_model->GetFullyQualifiedUserName(), L"primary.user@site") << "Cancel writes nothing";
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

TEST_F(DriverTest, ScalingTexts)
{
    struct Row {
        int language;
        float x, y;
        bool automatic;
        const wchar_t* text;
    };
    const Row rows[] = {
        { 17, 100.f, 100.f, false, L"100 %" },
        { 17, 100.5f, 100.f, false, L"100.5 x 100 %" },
        { 1, 100.5f, 100.f, false, L"100,5 x 100 %" },
        { 17, 50.f, 75.f, true, L"Auto %" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.language);
        Open(row.language);
        EXPECT_EQ(m_presenter->GetDriverDialog().FormatScalingText(row.x, row.y, row.automatic), row.text);
        m_presenter.reset();
        m_model.reset();
        ResourceManager::DestroyInstance();
        m_printer.reset();
    }
}

TEST_F(DriverTest, LegendLinkTexts)
{
    Open(17);
    struct Row {
        int position;
        bool enabled;
        const wchar_t* text;
    };
    const Row rows[] = {
        { 2, true, L"Legend: top left" },
        { 5, true, L"Legend: bottom right" },
        { 1, true, L"Legend: any" },
        { 6, true, L"Legend: any" },
        { 2, false, L"Legend: any" },
    };
    for (const Row& row : rows)
        EXPECT_EQ(m_presenter->FormatLegendLinkText(row.position, row.enabled), row.text) << row.position;
}

// The legend link is offered only where the printer folds by the legend: the accounting
// connection (first connect option) or a device that reports the legend; the page-setup button
// is there either way.
class LegendPrinter final : public windows_test::ConfigOverlay {
public:
    LegendPrinter(vexa::IPrinterConfig* inner, bool option1, bool legend)
        : ConfigOverlay(inner), m_option1(option1), m_legend(legend)
    {
    }
    bool GetConnectOption1() const override { return m_option1; }
    bool IsLegendAvailable() const override { return m_legend; }

private:
    bool m_option1;
    bool m_legend;
};

// A shipped printer that takes fully qualified user names (convention 1).
class QualifiedNamesPrinter final : public windows_test::ConfigOverlay {
public:
    using ConfigOverlay::ConfigOverlay;
    unsigned GetQJTUserNameConvention() const override { return 1; }
};

// The dialog's user menu opens the switch-user window: OK after an edit or after Reset writes
// the name and the dialog's user button shows it; Cancel, and OK without a change, write
// nothing and leave the button; its help button opens the window's help page.
TEST(DriverSwitchUser, OkWritesTheNameAndTheDialogShowsItCancelNothing)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so"); // the help file's folder
    constexpr int kNameEdit = 1515 * 256 + 2; // the edit box's text field
    constexpr int kResetButton = 4;
    struct Row {
        const char* what;
        const wchar_t* typed; // appended to the shown name; null: no typing
        bool reset;
        int close;
        bool written;
    };
    const Row rows[] = {
        { "typed, OK", L".ops", false, plat::IDOK, true },
        { "typed, Cancel", L".ops", false, plat::IDCANCEL, false },
        { "untouched, OK", nullptr, false, plat::IDOK, false },
        { "typed, reset, OK", L".ops", true, plat::IDOK, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ui_test::DataModelPrinter shipped(L"QW7000");
        shipped.Config()->GetUserConfig()->SetLanguage(17);
        shipped.Config()->GetUserConfig()->SetRequireUserAuthentication(true);
        QualifiedNamesPrinter printer(shipped.Config());
        DriverModel model(shipped.NewSettings(), &printer, 0);
        ASSERT_TRUE(model.IsUserAuthenticationNeeded());
        DriverPresenter presenter(&model, L"Printing preferences");
        qelan::IMenuButton* user = presenter.GetDriverDialog().GetUserMenuButton();
        ASSERT_NE(user, nullptr);
        auto shownOnButton = [&] {
            const qelan::ItemList value = user->GetValue();
            return value.empty() ? std::wstring() : value.front().text;
        };
        const std::wstring initial = model.GetFullyQualifiedUserName();
        ASSERT_FALSE(initial.empty());
        EXPECT_EQ(shownOnButton(), initial);
        plat::ui::ClearRecords();
        MenuCallback menu(&presenter, nullptr, 2);
        qelan::ActionEvent anchor;
        uitestkit::RunScripted([&] { return menu.Execute(nullptr, &anchor); },
            [&](plat::HWND window) {
                ASSERT_NE(window, nullptr);
                plat::ui::PumpUntilIdle();
                if (row.typed) {
                    ASSERT_TRUE(uitestkit::ClickControl(window, kNameEdit));
                    plat::ui::PumpUntilIdle();
                    plat::ui::PressKey(plat::VK_END);
                    plat::ui::TypeText(row.typed);
                    plat::ui::PumpUntilIdle();
                }
                if (row.reset) {
                    ASSERT_TRUE(uitestkit::ClickControl(window, kResetButton));
                    plat::ui::PumpUntilIdle();
                    ASSERT_TRUE(plat::IsWindowVisible(window)) << "Reset leaves the window open";
                }
                // The caption's help button.
                auto* frame = dynamic_cast<qelan::SecondaryWindow*>(plat::mfc::CWnd::FromHandle(window));
                ASSERT_NE(frame, nullptr);
                const plat::RECT help = frame->AreaRect(qelan::SecondaryWindow::kHelp);
                ASSERT_GT(help.right, help.left);
                plat::RECT outer {};
                plat::GetWindowRect(window, &outer);
                const plat::LPARAM at = plat::MAKELPARAM(
                    outer.left + (help.left + help.right) / 2, outer.top + (help.top + help.bottom) / 2);
                const auto hit = static_cast<plat::WPARAM>(plat::SendMessageW(window, plat::WM_NCHITTEST, 0, at));
                plat::SendMessageW(window, plat::WM_NCLBUTTONDOWN, hit, at);
                plat::SendMessageW(window, plat::WM_NCLBUTTONUP, hit, at);
                plat::ui::PumpUntilIdle();
                plat::SendMessageW(window, plat::WM_COMMAND, static_cast<plat::WPARAM>(row.close), 0);
                plat::ui::PumpUntilIdle();
            });
        const std::wstring expected = !row.written ? initial
            : row.reset                            ? model.GetInitialUserName()
                                                   : initial + row.typed;
        EXPECT_EQ(model.GetFullyQualifiedUserName(), expected);
        EXPECT_EQ(shownOnButton(), expected);
        auto* given
            = dynamic_cast<FullyQualifiedGivenUserNameStrategy*>(model.GetStrategy(L"fullyQualifiedGivenUserName"));
        ASSERT_NE(given, nullptr);
        // Reset then OK writes the job's name even though it is the one shown.
        EXPECT_EQ(given->GetValue(), row.written ? expected : L"");
        const auto calls = plat::ui::ShellCalls();
        ASSERT_EQ(calls.size(), 1u);
        const std::wstring topic = L".chm::/GUID-85E34F36-C968-4292-9E5E-B195DF979960.html";
        ASSERT_GE(calls[0].parameters.size(), topic.size());
        EXPECT_EQ(calls[0].parameters.substr(calls[0].parameters.size() - topic.size()), topic);
        ResourceManager::DestroyInstance();
    }
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

// On a printer with a folder (the stand-in's "foldertop", two fold programs), so that folding
// offers a choice.
class FolderDriverTest : public DriverTest {
protected:
    static void SetUpTestSuite()
    {
        s_fixtures = std::filesystem::temp_directory_path() / ("qel-driver-fixtures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(s_fixtures);
        std::ofstream(s_fixtures / "foldertop.printer")
            << "finishing=0,0,0,0,1,1\nfoldProgram=DIN fold\nfoldProgram=AFNOR fold\n"
               "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\n"
               "feeder=1,1,1,1,0,1,plain\n";
        ::setenv("QEL_BCCOM_STANDIN_FIXTURES", s_fixtures.c_str(), 1);
    }
    static void TearDownTestSuite()
    {
        ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
        std::filesystem::remove_all(s_fixtures);
    }
    static inline std::filesystem::path s_fixtures;
};

TEST_F(FolderDriverTest, LegendLinkNeedsTheConnectOptionOrTheDeviceFlag)
{
    Open(17, L"foldertop");
    ASSERT_TRUE(m_presenter->HasFoldingChoice());
    const struct {
        bool option1;
        bool legend;
        bool link;
    } rows[] = { { false, false, false }, { true, false, true }, { false, true, true }, { true, true, true } };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.option1 << row.legend);
        LegendPrinter printer(m_printer->Config(), row.option1, row.legend);
        DriverModel model(m_printer->NewSettings(), &printer, 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        EXPECT_EQ(presenter.GetDriverDialog().GetLegendLink() != nullptr, row.link);
        EXPECT_NE(presenter.GetDriverDialog().GetPageSetupButton(), nullptr);
    }
}

// A page size changed behind the dialog's back: the value snapshot holds the page size and the
// soft-proof mode as they were, and the refresh of every tile puts the new size on the page-setup
// button.
TEST_F(DriverTest, RefreshAllFollowsAPageSizeChangedBehindTheDialog)
{
    Open(17);
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(m_model->GetStrategy(L"pageSize"));
    ASSERT_NE(size, nullptr);
    m_presenter->SnapshotValues();
    const int before = size->GetComputedValue();
    EXPECT_EQ(m_presenter->GetValueSnapshot().at(L"pageSize"), before);
    EXPECT_EQ(m_presenter->GetValueSnapshot().at(L"softProofMode"), Value(L"softProofMode"));
    int other = before;
    for (int value : size->GetAllowedValues())
        if (value != before && value != 2 && value != 81) {
            other = value;
            break;
        }
    ASSERT_NE(other, before);
    size->SetValue(other);
    auto* button = dynamic_cast<qelan::AnnotatedComposedImageButtonComponent*>(
        m_presenter->GetDriverDialog().GetPageSetupButton());
    ASSERT_NE(button, nullptr);
    const std::wstring expected = m_presenter->FormatPageSetupText(Value(L"pageOrientation"), other);
    ASSERT_NE(button->GetAnnotation(), expected);
    m_presenter->RefreshAll();
    EXPECT_EQ(button->GetAnnotation(), expected);
    EXPECT_EQ(m_presenter->GetValueSnapshot().at(L"pageSize"), before) << "the refresh leaves the snapshot";
}

// Each getter answers its own setting's strategy, of that setting's class.
TEST_F(DriverTest, StrategyGettersAnswerTheirSettings)
{
    Open(17);
    const std::pair<SettingStrategy*, const wchar_t*> rows[] = {
        { m_presenter->GetPageSizeStrategy(), L"pageSize" },
        { m_presenter->GetPageOrientationStrategy(), L"pageOrientation" },
        { m_presenter->GetScalingXStrategy(), L"scaleXCustom" },
        { m_presenter->GetScalingYStrategy(), L"scaleYCustom" },
        { m_presenter->GetSoftProofModeStrategy(), L"softProofMode" },
        { m_presenter->GetLegendPositionStrategy(), L"legendPosition" },
    };
    for (const auto& [strategy, name] : rows) {
        ASSERT_NE(m_model->GetStrategy(name), nullptr) << plat::ToUtf8(name);
        EXPECT_EQ(strategy, m_model->GetStrategy(name)) << plat::ToUtf8(name);
    }
    for (const std::wstring& line : g_lines)
        EXPECT_EQ(line.find(L"Cannot retrieve"), std::wstring::npos) << plat::ToUtf8(line);
}

TEST_F(DriverTest, UserDefinedSizeShowsWidthBeforeLength)
{
    Open(17);
    const PaperSizeText texts(*m_model);
    vexa::UserDefinedPageSize size(L"Poster", 500000.9, 700000.0);
    const std::wstring unit = m_model->IsMetric() ? L"mm" : L"in";
    EXPECT_EQ(texts.FormatUserDefined(size),
        L"Poster<BR/>(" + m_model->FormatLength(500000, 2) + L"x" + m_model->FormatLength(700000, 2) + L" " + unit
            + L")");
    EXPECT_TRUE(texts.FormatName(4711, 0).empty());
}

// A shipped printer whose accounting configuration is the test's own.
class AccountingPrinter final : public windows_test::ConfigOverlay {
public:
    AccountingPrinter(vexa::IPrinterConfig* inner, vexa::IAccountingConfig* accounting)
        : ConfigOverlay(inner), m_accounting(accounting)
    {
    }
    vexa::IAccountingConfig* GetAccountingConfig() const override { return m_accounting; }

private:
    vexa::IAccountingConfig* m_accounting;
};

plat::POINT Centre(plat::HWND window)
{
    plat::RECT r {};
    plat::GetWindowRect(window, &r);
    return { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
}

// The accounting page of the information area, chosen by a click on its header (no field is
// required, so the printer page is shown first), and its button clicked at its centre: the
// accounting window opens over the dialog with the printer's fields.
TEST(DriverAccounting, AccountingButtonOpensTheAccountingWindow)
{
    using F = vexa::IField;
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::DataModelPrinter shipped(L"QW7000");
    plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
    shipped.Config()->GetUserConfig()->SetLanguage(17);
    accounting_test::FakeConfig accounting({ { L"task", F::TypeEnum, F::RequiredNo, L"", { L"Design", L"Survey" } } });
    AccountingPrinter printer(shipped.Config(), &accounting);
    DriverModel model(shipped.NewSettings(), &printer, 0);
    DriverPresenter presenter(&model, L"Printing preferences");
    DriverDialog& dialog = presenter.GetDriverDialog();
    std::string opened;
    bool startsElsewhere = false, pageShown = false, hitsTheButton = false;
    const int answer = uitestkit::RunScripted([&] { return presenter.Run(); },
        [&](plat::HWND main) {
            plat::ui::PumpUntilIdle();
            auto* button = dynamic_cast<qelan::LayoutButtonComponent*>(dialog.GetAccountingLayoutButton());
            ASSERT_TRUE(button && button->GetParent());
            // The button lies on its page, a tab of the information area.
            auto* pane = dynamic_cast<qelan::PaneComponent*>(button->GetParent()->GetParent());
            ASSERT_NE(pane, nullptr);
            const int page = dialog.GetAccountingPageIndex();
            startsElsewhere = pane->GetSelectedTabIndex() != page;
            qelan::PaneHeaderTabControl* header = pane->GetHeader(page);
            ASSERT_TRUE(header && header->ControlWindow());
            plat::ui::Click(Centre(header->ControlWindow()));
            plat::ui::PumpUntilIdle();
            pageShown = pane->GetSelectedTabIndex() == page;
            ASSERT_TRUE(button->GetControl() && button->GetControl()->ControlWindow());
            plat::HWND target = button->GetControl()->ControlWindow();
            hitsTheButton = plat::WindowFromPoint(Centre(target)) == target;
            uitestkit::ScriptedModal window([&](plat::HWND active) {
                if (active && active != main)
                    opened = plat::ui::DumpTree(active);
            });
            plat::ui::Click(Centre(target));
            plat::ui::PumpUntilIdle(); // the click, and the window it opens
        });
    EXPECT_EQ(answer, 1);
    EXPECT_TRUE(startsElsewhere);
    EXPECT_TRUE(pageShown);
    EXPECT_TRUE(hitsTheButton);
    EXPECT_NE(opened.find("Cap task"), std::string::npos) << opened;
    ResourceManager::DestroyInstance();
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

// The page-setup button opens the list under its header: the title and icon of the page setup,
// its help button, the line asking for a page size, the entries and, last, the row that adds a
// custom page size (the shipped English texts).
TEST(DriverPageSetup, TheButtonOpensTheListUnderItsHeader)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    g_lines.clear();
    UiLog log { &Record };
    UiLog* previous = UiLog::Replace(&log);
    {
        ui_test::DataModelPrinter printer(L"QW7000");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        DriverModel model(printer.NewSettings(), printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        DriverDialog& dialog = presenter.GetDriverDialog();
        const std::string temp = (std::filesystem::temp_directory_path() / "driver_page_setup_list.png").string();
        int kind = -1;
        std::wstring title, info;
        qelan::ItemList rows;
        bool helpShown = false, closedByPick = false;
        std::size_t entryCount = 0;
        const int answer = uitestkit::RunScripted([&] { return presenter.Run(); },
            [&](plat::HWND main) {
                plat::ui::PumpUntilIdle();
                ASSERT_TRUE(uitestkit::ClickControl(main, DriverDialog::kPageSetupButtonId));
                plat::ui::PumpUntilIdle();
                auto* toolkit = dynamic_cast<qelan::MainDialog*>(dialog.GetMainDialog());
                ASSERT_NE(toolkit, nullptr);
                qelan::DropDownPopup* popup = toolkit->OpenPopup();
                ASSERT_NE(popup, nullptr);
                ASSERT_TRUE(dialog.IsPageSetupListOpen());
                kind = popup->Kind();
                wchar_t caption[128] = {};
                plat::GetWindowTextW(popup->m_hWnd, caption, 128);
                title = caption;
                if (popup->InfoArea())
                    info = popup->InfoArea()->GetValue().text;
                const plat::RECT help = popup->AreaRect(qelan::SecondaryWindow::kHelp);
                helpShown = help.right > help.left;
                if (popup->List())
                    rows = popup->List()->GetValue();
                entryCount = presenter.GetPageSetupChange()->GetEntries().size();
                uitestkit::ExpectGolden(popup->m_hWnd, temp,
                    std::string(QEL_SOURCE_DIR) + "/ui/app/driver/tests/golden/page_setup_list.png");
                g_lines.clear();
                plat::RECT frame {};
                plat::GetWindowRect(popup->m_hWnd, &frame);
                const plat::LPARAM onHelp = plat::MAKELPARAM(
                    frame.left + (help.left + help.right) / 2, frame.top + (help.top + help.bottom) / 2);
                const auto hit
                    = static_cast<plat::WPARAM>(plat::SendMessageW(popup->m_hWnd, plat::WM_NCHITTEST, 0, onHelp));
                plat::SendMessageW(popup->m_hWnd, plat::WM_NCLBUTTONDOWN, hit, onHelp);
                plat::SendMessageW(popup->m_hWnd, plat::WM_NCLBUTTONUP, hit, onHelp);
                plat::ui::PumpUntilIdle();
                // A pick of an entry closes the list.
                ASSERT_FALSE(rows.empty());
                qelan::ChangeEvent<qelan::ItemList> picked;
                picked.newValue = { rows.front() };
                presenter.GetPageSetupChange()->Execute(nullptr, &picked);
                plat::ui::PumpUntilIdle();
                closedByPick = toolkit->OpenPopup() == nullptr && !dialog.IsPageSetupListOpen();
            });
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(kind, 0) << "a list with a header and an information line";
        EXPECT_EQ(title, L"Page setup");
        EXPECT_EQ(info, L"Select a page size");
        EXPECT_TRUE(helpShown);
        EXPECT_TRUE(Logged(L"Opening help"));
        ASSERT_EQ(rows.size(), entryCount + 1);
        EXPECT_EQ(rows.back().text, L"Add a custom page size...");
        EXPECT_TRUE(closedByPick);
    }
    UiLog::Replace(previous);
    ResourceManager::DestroyInstance();
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

// The list's last row, picked with the keyboard as a user picks it (End, then Return on the
// list), closes the list and opens the custom page sizes window over the dialog; once that
// window is closed the dialog is there again. The keys go through the pre-translation of the
// dialog's loop, where the list takes Return (a plain pump would leave the list open). Escape
// closes the list before, and the second opening works as the first.
TEST(DriverPageSetup, TheLastRowPickedByKeyboardOpensTheCustomPageSizesWindow)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    g_lines.clear();
    UiLog log { &Record };
    UiLog* previous = UiLog::Replace(&log);
    {
        ui_test::DataModelPrinter printer(L"TestPrinter");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        DriverModel model(printer.NewSettings(), printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        DriverDialog& dialog = presenter.GetDriverDialog();
        std::string opened;
        bool listClosed = false, backToTheDialog = false;
        const int answer = uitestkit::RunScripted([&] { return presenter.Run(); },
            [&](plat::HWND main) {
                plat::ui::PumpUntilIdle();
                auto* toolkit = dynamic_cast<qelan::MainDialog*>(dialog.GetMainDialog());
                ASSERT_NE(toolkit, nullptr);
                ASSERT_TRUE(uitestkit::ClickControl(main, DriverDialog::kPageSetupButtonId));
                qelan::test::PumpModal();
                ASSERT_NE(toolkit->OpenPopup(), nullptr);
                plat::ui::PressKey(plat::VK_ESCAPE);
                qelan::test::PumpModal();
                EXPECT_EQ(toolkit->OpenPopup(), nullptr) << "Escape closes the list";
                ASSERT_TRUE(uitestkit::ClickControl(main, DriverDialog::kPageSetupButtonId));
                qelan::test::PumpModal();
                qelan::DropDownPopup* popup = toolkit->OpenPopup();
                ASSERT_NE(popup, nullptr);
                auto* list = dynamic_cast<qelan::ListBoxComponent*>(popup->List());
                ASSERT_TRUE(list && list->List());
                uitestkit::ScriptedModal window([&](plat::HWND active) {
                    listClosed = toolkit->OpenPopup() == nullptr && !dialog.IsPageSetupListOpen();
                    if (active && active != main)
                        opened = plat::ui::DumpTree(active);
                });
                plat::SetFocus(list->List()->m_hWnd);
                plat::ui::PressKey(plat::VK_END);
                plat::ui::PressKey(plat::VK_RETURN);
                qelan::test::PumpModal();
                backToTheDialog = plat::GetActiveWindow() == main;
            });
        EXPECT_EQ(answer, 1);
        EXPECT_TRUE(listClosed);
        EXPECT_NE(opened.find("Custom page sizes"), std::string::npos) << opened;
        EXPECT_TRUE(backToTheDialog);
        EXPECT_TRUE(Logged(L"Closing page setup list"));
    }
    UiLog::Replace(previous);
    ResourceManager::DestroyInstance();
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

// The expanders open as the user left them; OK stores their state as the window was left and the
// accounting values when the job generates a ticket; Cancel stores neither.
TEST(DriverRun, OkStoresTheExpandStateAndTheAccountingValues)
{
    plat::ui::UseRealClock();
    plat::ui::ConfigureScreen(plat::ui::ScreenConfig {});
    qelan::ResetScreenDpi();
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    ui_test::DataModelPrinter shipped(L"QW7000");
    plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
    vexa::IUserConfig* user = shipped.Config()->GetUserConfig();
    user->SetLanguage(17);
    struct Row {
        bool ok;
        int storedBefore;
        bool expand;
        int ticket;
        int storedAfter;
        int stores;
    };
    const Row rows[] = {
        { true, 0, true, 1, 1, 1 },
        { true, 1, false, 0, 0, 0 },
        { false, 0, true, 1, 0, 0 },
        { false, 1, false, 1, 1, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.ok ? "OK" : "Cancel") + (row.expand ? ", expanded" : ", collapsed") + ", ticket "
            + std::to_string(row.ticket));
        user->SetExpandCollapse(row.storedBefore);
        accounting_test::FakeConfig accounting({});
        AccountingPrinter printer(shipped.Config(), &accounting);
        DriverModel model(shipped.NewSettings(), &printer, 0);
        model.UpdateSettingValue(L"ticketGeneration", row.ticket);
        ASSERT_EQ(model.GetStrategy(L"ticketGeneration")->GetComputedValue(), row.ticket);
        DriverPresenter presenter(&model, L"Printing preferences");
        EXPECT_EQ(presenter.IsExpanded(), row.storedBefore == 1);
        EXPECT_EQ(presenter.IsAccountStoreDue(), row.ticket != 0);
        const int answer = uitestkit::RunScripted([&] { return presenter.Run(); },
            [&](plat::HWND main) {
                plat::ui::PumpUntilIdle();
                if (row.expand)
                    presenter.Expand();
                else
                    presenter.Collapse();
                plat::ui::PumpUntilIdle();
                EXPECT_TRUE(uitestkit::ClickControl(main, row.ok ? plat::IDOK : plat::IDCANCEL));
                plat::ui::PumpUntilIdle();
            });
        EXPECT_EQ(answer, row.ok ? 0 : 1);
        EXPECT_EQ(user->GetExpandCollapse(), row.storedAfter);
        EXPECT_EQ(accounting.stores, row.stores);
    }
    ResourceManager::DestroyInstance();
    qelan::CGraphicalResourceManager::Release();
    plat::ui::PumpUntilIdle();
}

TEST(DestinationItems, SelectedOrFirst)
{
    EXPECT_EQ(FindSelectedItem({}), nullptr);
    const qelan::ItemList none = { qelan::Item(3, 0, L"a"), qelan::Item(4, 0, L"b") };
    EXPECT_EQ(FindSelectedItem(none)->id, 3);
    const qelan::ItemList second = { qelan::Item(3, 0, L"a"), qelan::Item(4, 0, L"b", true) };
    EXPECT_EQ(FindSelectedItem(second)->id, 4);
}

TEST_F(DriverTest, TypedPivtrayNamesStopAtTwentyCharacters)
{
    Open(17);
    DestinationComboboxCallback combo(m_model.get(), m_presenter.get(), 0);
    struct Row {
        std::wstring text;
        int answer;
    };
    const Row rows[] = { { std::wstring(19, L'n'), 0 }, { std::wstring(20, L'n'), 2 }, { L"", 0 } };
    for (const Row& row : rows) {
        qelan::ChangeEvent<qelan::ItemList> typing;
        typing.reason = DestinationComboboxCallback::kTypingEvent;
        typing.newValue = { qelan::Item(0, 0, row.text, true) };
        EXPECT_EQ(combo.Execute(nullptr, &typing), row.answer) << row.text.size();
    }
}

// A confirmed name is written (at most 20 characters); an emptied one writes the name the job
// had when the dialog opened, never an empty name; a name confirmed again as it was writes nothing.
TEST_F(DriverTest, ConfirmedPivtrayNames)
{
    Open(17);
    auto* pivtray = dynamic_cast<PivtrayNameStrategy*>(m_model->GetStrategy(L"pivtrayName"));
    ASSERT_NE(pivtray, nullptr);
    const std::wstring initial = pivtray->GetText();
    ASSERT_FALSE(initial.empty());
    EXPECT_EQ(m_model->GetInitialPivtrayName(), initial);
    DestinationComboboxCallback combo(m_model.get(), m_presenter.get(), 0);
    struct Row {
        std::wstring confirmed, before, written;
    };
    const Row rows[] = {
        { L"Plans", initial, L"Plans" },
        { L"", L"Plans", initial },
        { std::wstring(25, L'n'), initial, std::wstring(20, L'n') },
        { L"", std::wstring(20, L'n'), initial },
        { L"Plans", L"Plans", initial },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.confirmed) + " after " + plat::ToUtf8(row.before));
        qelan::ChangeEvent<qelan::ItemList> confirmed;
        confirmed.reason = 0;
        confirmed.oldValue = { qelan::Item(0, 0, row.before, true) };
        confirmed.newValue = { qelan::Item(0, 0, row.confirmed, true) };
        EXPECT_EQ(combo.Execute(nullptr, &confirmed), 0);
        EXPECT_EQ(pivtray->GetText(), row.written);
    }
}

// A preset that changes settings hands the data model's changes to the contradiction check, with
// the preset, not a setting, as their cause (headless, the check overrules nothing here).
TEST_F(DriverTest, PresetChangesGoToTheContradictionCheck)
{
    Open(17);
    const auto values = [&] {
        std::map<std::wstring, int> all;
        for (const auto& [name, strategy] : m_model->GetStrategies())
            all[name] = strategy->GetComputedValue();
        return all;
    };
    int checked = 0;
    for (const wchar_t* family : { L"layoutPreset", L"mediaPreset", L"imagePreset" }) {
        SCOPED_TRACE(plat::ToUtf8(family));
        PresetPresenter* presets = m_presenter->FindSubPresenter(family);
        ASSERT_NE(presets, nullptr);
        const std::vector<int> entries = presets->GetEntries();
        for (int id : entries) {
            if (presets->IsEntrySelected(id) || !presets->IsEntryValid(id))
                continue;
            const std::map<std::wstring, int> before = values();
            qelan::ActionEvent anchor;
            m_presenter->SelectPreset(family, id, &anchor);
            const std::map<std::wstring, int> after = values();
            std::vector<std::wstring> changed;
            for (const auto& [name, value] : after)
                if (before.count(name) && before.at(name) != value)
                    changed.push_back(name);
            if (changed.empty())
                continue;
            const DependentChangeHandler* check = m_presenter->GetPendingChange();
            ASSERT_NE(check, nullptr);
            EXPECT_EQ(check->GetPreset(), m_model->FindPredefinedPreset(family));
            EXPECT_EQ(check->GetChangedSetting(), nullptr);
            ++checked;
            break;
        }
    }
    EXPECT_GT(checked, 0);
}

// What a tile shows: its text and images, or its number.
std::wstring Shown(const MorvuiTile& tile)
{
    qelan::ItemList items;
    if (tile.GetToggle())
        items = tile.GetToggle()->GetValue();
    else if (tile.GetStaticContent())
        items = tile.GetStaticContent()->GetValue();
    else if (tile.GetSpinner())
        return std::to_wstring(tile.GetSpinner()->GetValue());
    std::wstring shown;
    for (const qelan::Item& item : items) {
        shown += item.text;
        for (std::uint16_t icon : item.values)
            shown += L" #" + std::to_wstring(icon);
    }
    return shown;
}

// A preset picked from its list: every tile then shows what a window opened afresh on the same
// settings shows (the texts of the shipped language documents beside the UI library).
// Whatever setting moved, the media-size tile shows the current media size again afterwards.
TEST(DriverTiles, TheMediaSizeTileFollowsEveryValueChange)
{
    {
        ui_test::DataModelPrinter printer(L"QW7000");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        DriverModel model(printer.NewSettings(), printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        MorvuiTile* tile = presenter.FindTile(presenter.ResolveTileAlias(L"mediaSize"));
        ASSERT_NE(tile, nullptr);
        presenter.UpdateMediaSizeTile();
        const std::wstring shown = tile->GetText();
        ASSERT_FALSE(shown.empty());
        tile->SetToggleValue(L"stale", 0, 1);
        ASSERT_EQ(tile->GetText(), L"stale");
        const int rotation = model.GetStrategy(L"rotation")->GetComputedValue();
        presenter.ApplyValue(L"rotation", rotation == 0 ? 1 : 0);
        EXPECT_EQ(plat::ToUtf8(tile->GetText()), plat::ToUtf8(shown));
    }
    ResourceManager::DestroyInstance();
}

TEST(DriverPresets, APresetFromTheListRefreshesItsTiles)
{
    g_lines.clear();
    UiLog log { &Record };
    UiLog* previous = UiLog::Replace(&log);
    {
        ui_test::DataModelPrinter printer(L"QW7000");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        vexa::IPrintSettings* settings = printer.NewSettings();
        DriverModel model(settings, printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        // Families in which a picked preset changed what some tile shows.
        int changedFamilies = 0;
        for (const wchar_t* family : { L"imagePreset", L"layoutPreset", L"mediaPreset", L"finishingPreset" }) {
            PresetPresenter* preset = presenter.FindSubPresenter(family);
            ASSERT_NE(preset, nullptr) << plat::ToUtf8(family);
            const std::vector<int> entries = preset->GetEntries();
            for (int entry : entries) {
                if (preset->IsEntrySelected(entry) || !preset->IsEntryValid(entry) || preset->IsCustomEntry(entry)
                    || preset->IsDynamicEntry(entry))
                    continue;
                SCOPED_TRACE(plat::ToUtf8(family) + " entry " + std::to_string(entry));
                std::map<std::wstring, std::wstring> before;
                for (const auto& [name, tile] : presenter.GetTiles())
                    before[name] = Shown(*tile);
                presenter.SelectPreset(family, entry, {});
                DriverPresenter fresh(&model, L"Printing preferences");
                int changed = 0;
                for (const auto& [name, tile] : fresh.GetTiles()) {
                    MorvuiTile* shown = presenter.FindTile(name);
                    ASSERT_NE(shown, nullptr) << plat::ToUtf8(name);
                    EXPECT_EQ(plat::ToUtf8(Shown(*shown)), plat::ToUtf8(Shown(*tile))) << plat::ToUtf8(name);
                    EXPECT_EQ(shown->IsEnabled(), tile->IsEnabled()) << plat::ToUtf8(name);
                    changed += before[name] != Shown(*tile);
                }
                if (changed > 0) {
                    ++changedFamilies;
                    break;
                }
            }
        }
        EXPECT_GE(changedFamilies, 3);
    }
    ResourceManager::DestroyInstance();
    UiLog::Replace(previous);
}

// A media preset's settings are verified one by one after the pick: the media-size rules put the
// cut-size tile back in the state the media source gives (here enabled: any source), even when it
// showed another state before the preset was picked.
TEST(DriverPresets, AMediaPresetVerifiesTheSettingsItChanged)
{
    {
        ui_test::DataModelPrinter printer(L"QW7000");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        DriverModel model(printer.NewSettings(), printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        ASSERT_EQ(model.GetStrategy(L"mediaSource")->GetValue(), 0);
        MorvuiTile* cutSize = presenter.FindTile(L"cutSize");
        ASSERT_NE(cutSize, nullptr);
        ASSERT_TRUE(cutSize->IsEnabled());
        PresetPresenter* preset = presenter.FindSubPresenter(L"mediaPreset");
        PresetModel* values = model.FindPredefinedPreset(L"mediaPreset");
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(values, nullptr);
        int picked = 0;
        for (int entry : preset->GetEntries()) {
            if (preset->IsEntrySelected(entry) || !preset->IsEntryValid(entry))
                continue;
            SCOPED_TRACE(entry);
            const std::map<std::wstring, int> before = values->GetValues();
            cutSize->SetEnabled(false);
            presenter.SelectPreset(L"mediaPreset", entry, {});
            if (values->GetValues().at(L"mediaSize") == before.at(L"mediaSize"))
                continue;
            EXPECT_TRUE(cutSize->IsEnabled());
            ++picked;
        }
        EXPECT_GT(picked, 0);
    }
    ResourceManager::DestroyInstance();
}

// A finishing preset's settings are verified one by one after the pick: on a folder printer a
// preset that turns the folding on puts the delivery tile back to the text of its value, even
// when it showed another before the preset was picked.
TEST(DriverPresets, AFinishingPresetVerifiesTheSettingsItChanged)
{
    const std::filesystem::path fixtures
        = std::filesystem::temp_directory_path() / ("qel-finishing-fixtures-" + std::to_string(::getpid()));
    std::filesystem::create_directories(fixtures);
    std::ofstream(fixtures / "foldertop.printer")
        << "finishing=0,0,0,0,1,1\nfoldProgram=DIN fold\nfoldProgram=AFNOR fold\n"
           "media=plain|plain-90|Plain paper 90 g|54|1|1|A0|A0 roll|91440|0||\n"
           "feeder=1,1,1,1,0,1,plain\n";
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
    {
        ui_test::DataModelPrinter printer(L"QW7000", L"foldertop");
        plat::ScopedLibrary ui(std::filesystem::path(QEL_BIN_DIR) / "qelkpx2ui.so");
        printer.Config()->GetUserConfig()->SetLanguage(17);
        DriverModel model(printer.NewSettings(), printer.Config(), 0);
        DriverPresenter presenter(&model, L"Printing preferences");
        MorvuiTile* delivery = presenter.FindTile(L"outputDelivery");
        ASSERT_NE(delivery, nullptr);
        PresetPresenter* preset = presenter.FindSubPresenter(L"finishingPreset");
        PresetModel* values = model.FindPredefinedPreset(L"finishingPreset");
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(values, nullptr);
        int picked = 0;
        for (int entry : preset->GetEntries()) {
            if (preset->IsEntrySelected(entry) || !preset->IsEntryValid(entry))
                continue;
            SCOPED_TRACE(entry);
            const std::map<std::wstring, int> before = values->GetValues();
            const std::wstring shown = delivery->GetText();
            delivery->SetToggleValue(L"stale", 0, 2);
            presenter.ApplyPreset(L"finishingPreset", entry, {});
            const std::map<std::wstring, int> after = values->GetValues();
            if (!before.count(L"folding") || after.at(L"folding") == before.at(L"folding")) {
                delivery->SetToggleValue(shown, 0, 2);
                continue;
            }
            ASSERT_EQ(after.at(L"outputDelivery"), before.at(L"outputDelivery"));
            EXPECT_EQ(delivery->GetText(), shown) << "the delivery value stayed: its text again";
            ++picked;
        }
        EXPECT_GT(picked, 0);
    }
    ResourceManager::DestroyInstance();
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    std::filesystem::remove_all(fixtures);
}

} // namespace

namespace {
// The window folders' windows, registered as the gateway registers them before its first dialog.
[[maybe_unused]] const bool kDialogWindows = (RegisterDialogWindows(), true);
} // namespace
