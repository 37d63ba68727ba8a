// The regional settings window on a shipped printer: the page-size groups it offers and the
// rule that one stays checked, what OK stores in the user configuration and that Cancel stores
// nothing, the page sizes of the open dialog following the filter, the next opening in the new
// language and units, and its picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "OptionsTestSupport.h"

#include "SampleDialog.h"
#include "ScriptedModal.h"
#include "callbacks/SubMenuCallbacks.h"
#include "core/MorvuiException.h"
#include "driver/OptionsSubMenu.h"
#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/windows/SettingsDialog.h"
#include "settings/CustomPageSize.h"
#include "device/CustomPageSizeConfig.h"
#include "families/IOriginalSettings.h"
#include "toolkit/controls/ComboControls.h"
#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "uimodel/SettingStrategy.h"
#include "optionswin/RegionalSettingsPresenter.h"
#include "plat/Text.h"
#include "ToolkitTestSupport.h"
#include "plat/UiDriver.h"
#include "resources/ResourceManager.h"
#include "units/PageSizeFiltering.h"

namespace {

using namespace options_test;
using namespace regional_ids;

std::vector<std::wstring> g_lines;

plat::ULONGLONG RecordLine(const wchar_t*, const wchar_t* message, plat::INT)
{
    g_lines.emplace_back(message ? message : L"");
    return 1;
}

long Count(const std::wstring& message) { return std::count(g_lines.begin(), g_lines.end(), L"<MORVUI> " + message); }

// Presses the help button in the caption of the window.
void PressCaptionHelp(SettingWindowHelper& helper)
{
    auto* window = dynamic_cast<qelan::SecondaryWindow*>(helper.GetWindow());
    ASSERT_NE(window, nullptr);
    const plat::HWND h = window->m_hWnd;
    const plat::RECT help = window->AreaRect(qelan::SecondaryWindow::kHelp);
    ASSERT_GT(help.right, help.left) << "the window shows a help button";
    plat::RECT frame {};
    plat::GetWindowRect(h, &frame);
    const plat::LPARAM at
        = plat::MAKELPARAM(frame.left + (help.left + help.right) / 2, frame.top + (help.top + help.bottom) / 2);
    const auto hit = static_cast<plat::WPARAM>(plat::SendMessageW(h, plat::WM_NCHITTEST, 0, at));
    plat::SendMessageW(h, plat::WM_NCLBUTTONDOWN, hit, at);
    plat::SendMessageW(h, plat::WM_NCLBUTTONUP, hit, at);
    qelan::test::PumpModal();
}

class RegionalSettings : public qelan::test::ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        Fresh(17);
    }
    void TearDown() override
    {
        p.reset();
        ToolkitTest::TearDown();
    }
    void Fresh(int language)
    {
        p.reset();
        p = std::make_unique<DriverPrinter>(L"QW7000", language);
        offered.clear();
        for (int group = 0; group < kGroupCount; ++group)
            if (!p->config.GetPageSizeEntries(group).empty())
                offered.push_back(group);
    }
    std::unique_ptr<RegionalSettingsPresenter> Open()
    {
        return std::make_unique<RegionalSettingsPresenter>(ResourceManager::GetInstance(p->model->GetLanguage()),
                                                           p->model.get(), p->presenter.get(), qelan::ActionEvent {});
    }
    // Stores the filter with exactly the groups given on.
    void StoreFilter(const std::set<int>& on)
    {
        vexa::PageSizeFiltering& stored = p->User().GetPageSizeFilter();
        for (int group = 0; group < kGroupCount; ++group)
            static_cast<vexa::IPageSizeFiltering&>(stored).SetAdmitted(group, on.count(group) != 0);
        p->User().SetPageSizeFilter(stored);
    }
    std::set<int> StoredFilter()
    {
        std::set<int> on;
        const vexa::IPageSizeFiltering& filter = p->User().GetPageSizeFilter();
        for (int group = 0; group < kGroupCount; ++group)
            if (filter.IsAdmitted(group))
                on.insert(group);
        return on;
    }
    // The groups whose boxes are checked, and those whose boxes are enabled.
    static std::pair<std::set<int>, std::set<int>> Boxes(SettingWindowHelper& w)
    {
        std::set<int> checked, enabled;
        for (int group = 0; group < kGroupCount; ++group) {
            qelan::IWidget* box = w.GetControl(kFirstGroup + group);
            if (!box)
                continue;
            if (w.IsChecked(kFirstGroup + group))
                checked.insert(group);
            if (box->IsEnabled())
                enabled.insert(group);
        }
        return { checked, enabled };
    }
    // Picks the language of the list position with the arrow keys in the language box.
    static void PickLanguage(SettingWindowHelper& w, int position)
    {
        auto* row = dynamic_cast<qelan::ComboRowComponent*>(w.GetControl(kLanguage));
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->Combo(), nullptr);
        plat::SetFocus(row->Combo()->m_hWnd);
        const qelan::ItemList shown = w.GetControl(kLanguage) ? row->GetValue() : qelan::ItemList {};
        ASSERT_EQ(shown.size(), 1u);
        const int from = RegionalSettingsPresenter::LanguagePosition(shown.front().id);
        for (int i = from; i != position; i += position > from ? 1 : -1)
            plat::ui::PressKey(position > from ? plat::VK_DOWN : plat::VK_UP);
        qelan::test::PumpModal();
    }

    std::unique_ptr<DriverPrinter> p;
    std::vector<int> offered;
};

TEST_F(RegionalSettings, OnlyThePrintersGroupsAreOfferedAndTheLastCheckedOneIsLocked)
{
    ASSERT_GE(offered.size(), 3u) << "the printer offers too few page-size groups for this test";
    const int a = offered[0], b = offered[1];
    const std::set<int> all(offered.begin(), offered.end());
    std::set<int> allButA = all, lacking;
    allButA.erase(a);
    for (int group = 0; group < kGroupCount; ++group)
        if (!all.count(group))
            lacking.insert(group);
    struct Row {
        const char* what;
        std::set<int> stored;
        std::set<int> checked, enabled;
    };
    const Row rows[] = {
        { "one", { a }, { a }, allButA },
        { "two", { a, b }, { a, b }, all },
        { "none", {}, {}, all },
        { "only groups the printer lacks", lacking, {}, all },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        StoreFilter(row.stored);
        auto window = Open();
        for (int group = 0; group < kGroupCount; ++group)
            EXPECT_EQ(window->Window().GetControl(kFirstGroup + group) != nullptr, all.count(group) != 0) << group;
        const auto [checked, enabled] = Boxes(window->Window());
        EXPECT_EQ(checked, row.checked);
        EXPECT_EQ(enabled, row.enabled);
        window->Close(1);
    }
}

TEST_F(RegionalSettings, UncheckingDownToOneGroupLocksItCheckingAnotherUnlocks)
{
    ASSERT_GE(offered.size(), 2u);
    const int a = offered[0], b = offered[1];
    const std::set<int> all(offered.begin(), offered.end());
    StoreFilter({ a, b });
    auto window = Open();
    SettingWindowHelper& w = window->Window();
    const int result = RunWindow(w, [&](plat::HWND h) {
        Click(h, kFirstGroup + b);
        auto [checked, enabled] = Boxes(w);
        EXPECT_EQ(checked, std::set<int> { a });
        EXPECT_FALSE(enabled.count(a)) << "the last checked group cannot be cleared";
        Click(h, kFirstGroup + a); // disabled: nothing happens
        EXPECT_EQ(Boxes(w).first, std::set<int> { a });
        Click(h, kFirstGroup + b);
        std::tie(checked, enabled) = Boxes(w);
        EXPECT_EQ(checked, (std::set<int> { a, b }));
        EXPECT_EQ(enabled, all);
        Click(h, kFirstGroup + a);
        Click(h, plat::IDOK);
    });
    EXPECT_EQ(result, 0);
    window->Close(result);
    EXPECT_EQ(StoredFilter(), std::set<int> { b });
}

TEST_F(RegionalSettings, OkStoresUnitsLanguageAndFilterCancelStoresNothing)
{
    ASSERT_GE(offered.size(), 2u);
    const int a = offered[0], b = offered[1];
    int lacking = -1;
    for (int group = 0; group < kGroupCount; ++group)
        if (std::find(offered.begin(), offered.end(), group) == offered.end())
            lacking = group;
    struct Row {
        const char* what;
        int storedLanguage;
        int pick;            // language list position picked; -1: none
        bool inches;         // click the inch radio
        bool uncheckA;       // uncheck the first group
        int close;
        int units, language; // stored afterwards
        bool filterChanged;
    };
    const Row rows[] = {
        { "cancel", 17, 1, true, true, plat::IDCANCEL, 0, 17, false },
        { "German in inches", 17, 1, true, true, plat::IDOK, 1, 1, true },
        { "no pick keeps a stored 16", 16, -1, false, false, plat::IDOK, 0, 16, false },
        { "English picked from a stored 16", 16, 16, false, false, plat::IDOK, 0, 17, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh(row.storedLanguage);
        p->User().SetUnits(0);
        std::set<int> filter { a, b };
        if (lacking >= 0)
            filter.insert(lacking);
        StoreFilter(filter);
        p->Reopen();
        const std::vector<std::uint8_t> devmode = p->DevMode();
        auto window = Open();
        SettingWindowHelper& w = window->Window();
        ASSERT_EQ(w.GetSelectedItem(kLanguage).id, row.storedLanguage == 16 ? 17 : row.storedLanguage)
            << "the stored language is the one shown";
        const int result = RunWindow(w, [&](plat::HWND h) {
            if (row.pick >= 0) {
                PickLanguage(w, row.pick == 16 ? 15 : row.pick); // away and back: a pick of the same
                PickLanguage(w, row.pick);
            }
            if (row.inches)
                Click(h, kInches);
            if (row.uncheckA)
                Click(h, kFirstGroup + a);
            Click(h, row.close);
        });
        window->Close(result);
        EXPECT_EQ(p->User().GetUnits(), row.units);
        EXPECT_EQ(p->User().GetLanguage(), row.language);
        if (row.close == plat::IDCANCEL) {
            EXPECT_EQ(StoredFilter(), filter);
            EXPECT_EQ(p->DevMode(), devmode);
        } else {
            // Groups the window did not offer are stored off.
            EXPECT_EQ(StoredFilter(), row.filterChanged ? std::set<int> { b } : (std::set<int> { a, b }));
        }
    }
}

TEST_F(RegionalSettings, TheOpenDialogsPageSizesFollowTheFilter)
{
    ASSERT_GE(offered.size(), 2u);
    const int a = offered[0], b = offered[1];
    StoreFilter({ a, b });
    p->Reopen();
    auto* size = dynamic_cast<DiscreteSettingStrategy*>(p->model->GetStrategy(L"pageSize"));
    ASSERT_NE(size, nullptr);
    auto allowed = [&] {
        const std::vector<int> values = size->GetAllowedValues();
        return std::set<int>(values.begin(), values.end());
    };
    const auto& groupA = p->config.GetPageSizeEntries(a);
    ASSERT_FALSE(groupA.empty());
    EXPECT_TRUE(allowed().count(groupA.front()));
    const int orientation = p->Value(L"pageOrientation");
    auto window = Open();
    const int result = RunWindow(window->Window(), [&](plat::HWND h) {
        Click(h, kFirstGroup + a);
        Click(h, plat::IDOK);
    });
    window->Close(result);
    for (int format : groupA)
        EXPECT_FALSE(allowed().count(format)) << format << " is no longer offered";
    EXPECT_TRUE(allowed().count(p->config.GetPageSizeEntries(b).front()));
    EXPECT_TRUE(allowed().count(p->Value(L"pageSize"))) << "the page size is one the filter offers";
    EXPECT_EQ(p->Value(L"pageOrientation"), orientation);
}

TEST_F(RegionalSettings, TheNextOpeningShowsTheNewLanguageAndUnits)
{
    auto window = Open();
    const int result = RunWindow(window->Window(), [&](plat::HWND h) {
        PickLanguage(window->Window(), 1); // Deutsch
        Click(h, kInches);
        Click(h, plat::IDOK);
    });
    window->Close(result);
    window.reset();
    EXPECT_EQ(p->model->GetLanguage(), 17) << "the open dialog keeps its language";
    EXPECT_TRUE(p->model->IsMetric());

    p->Reopen();
    EXPECT_EQ(p->model->GetLanguage(), 1);
    EXPECT_FALSE(p->model->IsMetric());
    EXPECT_EQ(p->model->FormatLength(12700, 2), L"0,50") << "inches with the German decimal comma";
    window = Open();
    std::string dump;
    const std::string png = (m_root.tmp() / "regional_de.png").string();
    RunWindow(window->Window(), [&](plat::HWND h) {
        dump = plat::ui::DumpTree(h);
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(h, png));
        Click(h, plat::IDCANCEL);
    });
    window->Close(1);
    ExpectGolden(png, "regional_settings_de");
    for (const char* shown : { "DE:OK", "DE:Cancel" })
        EXPECT_NE(dump.find(shown), std::string::npos) << shown << "\n" << dump;
    EXPECT_EQ(dump.find("\"OK\""), std::string::npos) << dump;

    // Back to English in millimetres.
    p->User().SetLanguage(17);
    p->User().SetUnits(0);
    p->Reopen();
    EXPECT_EQ(p->model->FormatLength(12700, 2), L"13");
    p->User().SetUnits(1);
    p->Reopen();
    EXPECT_EQ(p->model->FormatLength(12700, 2), L"0.50");
}

TEST_F(RegionalSettings, LanguagesWithoutARowAndLanguagesOutOfRange)
{
    const std::pair<int, int> positions[] = { { 0, 0 }, { 15, 15 }, { 16, 16 }, { 17, 16 }, { 18, 17 }, { 19, 18 },
                                              { 20, -1 }, { -1, -1 } };
    for (const auto& [language, position] : positions)
        EXPECT_EQ(RegionalSettingsPresenter::LanguagePosition(language), position) << language;
    EXPECT_EQ(RegionalSettingsPresenter::kLanguageChoices[16].language, 17);

    // A language out of range opens the window without the language box, with a warning; OK
    // leaves it stored.
    Fresh(25);
    static std::vector<std::pair<int, std::wstring>> lines;
    lines.clear();
    UiLog recorder([](const wchar_t*, const wchar_t* message, plat::INT level) -> plat::ULONGLONG {
        lines.emplace_back(level, message ? message : L"");
        return 1;
    });
    UiLog* previous = UiLog::Replace(&recorder);
    auto window = Open();
    UiLog::Replace(previous);
    EXPECT_EQ(window->Window().GetControl(kLanguage), nullptr);
    const auto warned = std::find(lines.begin(), lines.end(),
        std::pair<int, std::wstring>(UiLog::MapLevel(1), L"<MORVUI> Could not determine current language"));
    EXPECT_NE(warned, lines.end());
    EXPECT_NE(window->Window().GetControl(kMillimetres), nullptr);
    window->Close(0);
    EXPECT_EQ(p->User().GetLanguage(), 25);
}

// OK sets page size and orientation again through the driver presenter, which refreshes the
// page-setup button, even when nothing was changed in the window; a custom page size gets no
// name with it, so it is logged as invalid and stays the job's. Cancel sets nothing.
TEST_F(RegionalSettings, ConfirmingSetsThePageSizeAgain)
{
    vexa::ICustomPageSizeConfig& store = p->User().GetCustomPageSizeConfig();
    const double width = 400000, length = 650500;
    store.Add(L"Site plan", &width, &length);
    struct Row {
        const char* what;
        bool custom; // the job uses the custom page size "Site plan"
        int close;
        bool refreshed; // the button shows the orientation changed behind it
        long invalidName;
    };
    const Row rows[] = {
        { "standard size, OK", false, plat::IDOK, true, 0 },
        { "standard size, Cancel", false, plat::IDCANCEL, false, 0 },
        { "custom size, OK", true, plat::IDOK, true, 1 },
    };
    UiLog recorder(&RecordLine);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        p->Reopen();
        if (row.custom)
            p->presenter->ApplyCustomPageSize(kCustomPageSizeFormat, 0, L"Site plan");
        const int size = p->Value(L"pageSize");
        ASSERT_EQ(size == kCustomPageSizeFormat, row.custom);
        auto* button
            = dynamic_cast<qelan::BaseAnnotationComponent*>(p->presenter->GetDriverDialog().GetPageSetupButton());
        ASSERT_NE(button, nullptr);
        const std::wstring shown = button->GetAnnotation();
        // The orientation changes behind the button.
        const int turned = 1 - p->Value(L"pageOrientation");
        p->Set(L"pageOrientation", turned);
        ASSERT_EQ(button->GetAnnotation(), shown);
        auto window = Open();
        const int result = RunWindow(window->Window(), [&](plat::HWND h) { Click(h, row.close); });
        g_lines.clear();
        UiLog* previous = UiLog::Replace(&recorder);
        window->Close(result);
        UiLog::Replace(previous);
        EXPECT_EQ(Count(L"Invalid custom page size name provided!"), row.invalidName);
        EXPECT_EQ(p->Value(L"pageSize"), size);
        EXPECT_EQ(p->Value(L"pageOrientation"), turned);
        EXPECT_EQ(button->GetAnnotation(), row.refreshed ? p->presenter->FormatPageSetupText(turned, size) : shown);
        if (row.custom) {
            EXPECT_STREQ(p->model->GetOriginalSettings()->getCustomPageSize()->GetName(), L"Site plan");
        }
    }
}

// The options menu of the driver dialog opens the window at the anchor of its latest opening:
// owned by that opening's dialog; OK there stores the choices.
TEST_F(RegionalSettings, TheOptionsMenuOpensTheWindowAtItsLatestAnchor)
{
    qelan::test::SampleDialog first, second;
    qelan::ActionEvent anchorA, anchorB;
    anchorA.dialog = first.dialog.get();
    anchorA.controlRect = plat::RECT { 10, 10, 60, 30 };
    anchorB.dialog = second.dialog.get();
    anchorB.controlRect = plat::RECT { 300, 200, 360, 230 };
    p->User().SetUnits(0);
    p->Reopen();
    ASSERT_TRUE(p->model->IsMetric());
    p->presenter->OpenOptionsMenu(&anchorA);
    p->presenter->OpenOptionsMenu(&anchorB);
    OptionsSubMenu* menu = p->presenter->GetOptionsSubMenu();
    ASSERT_NE(menu, nullptr);
    plat::HWND owner = nullptr, expected = nullptr;
    std::string dump;
    qelan::ChangeEvent<qelan::ItemList> chosen { {}, { qelan::Item(kOptionsMenuRegionalSettings, 0, L"") } };
    // The second anchor's dialog is up while the entry is chosen.
    qelan::test::RunModal(*second.dialog, [&] {
        expected = second.dialog->m_hWnd;
        uitestkit::RunScripted([&] { return menu->GetCallback()->Execute(nullptr, &chosen); },
            [&](plat::HWND h) {
                qelan::test::PumpModal();
                ASSERT_NE(h, nullptr);
                owner = plat::GetWindow(h, plat::GW_OWNER);
                dump = plat::ui::DumpTree(h);
                Click(h, kInches);
                Click(h, plat::IDOK);
            });
        plat::PostMessageW(second.dialog->m_hWnd, plat::WM_COMMAND, plat::IDCANCEL, 0);
    });
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(owner, expected);
    EXPECT_NE(dump.find("Regional settings"), std::string::npos) << dump;
    EXPECT_EQ(p->User().GetUnits(), 1) << "OK in the window opened from the menu stores the units";
}

// The window's help button opens the regional settings' help page.
TEST_F(RegionalSettings, HelpButtonOpensItsHelpPage)
{
    auto window = Open();
    plat::ui::ClearRecords();
    RunWindow(window->Window(), [&](plat::HWND h) {
        PressCaptionHelp(window->Window());
        Click(h, plat::IDCANCEL);
    });
    window->Close(1);
    const auto calls = plat::ui::ShellCalls();
    ASSERT_EQ(calls.size(), 1u);
    const std::wstring topic = L".chm::/IS7424IN242.html";
    ASSERT_GE(calls[0].parameters.size(), topic.size());
    EXPECT_EQ(calls[0].parameters.substr(calls[0].parameters.size() - topic.size()), topic);
}

// The printer configuration of the test's printer, failing when the window asks for the sizes
// of the page-size groups.
class FailingGroups final : public OptionsConfig {
public:
    using OptionsConfig::OptionsConfig;
    const IntList& GetPageSizeEntries(int) const override { throw MorvuiException("no page-size groups"); }
};

// A window whose content cannot be built passes the failure on; its entries and frame go with
// it (the sanitizer reports what would be left).
TEST_F(RegionalSettings, AFailureWhileBuildingPassesOn)
{
    FailingGroups failing(p->printer.Config());
    DriverModel model(p->settings, &failing, 0);
    EXPECT_THROW(
        RegionalSettingsPresenter(ResourceManager::GetInstance(17), &model, p->presenter.get(), qelan::ActionEvent {}),
        MorvuiException);
}

TEST_F(RegionalSettings, DestroyingChoiceEntriesSkipsNullOnes)
{
    DestroyChoiceEntries(nullptr, nullptr);
    std::vector<DiscreteChoice*> entries { nullptr, new DiscreteChoice(qelan::Item(1, 0, L"one"), 1), nullptr,
                                           new DiscreteChoice(qelan::Item(2, 0, L"two"), 2) };
    DestroyChoiceEntries(entries.data(), entries.data() + entries.size());
    EXPECT_EQ(entries.size(), 4u) << "the pointers stay";
}

TEST_F(RegionalSettings, Picture)
{
    auto window = Open();
    const std::string png = (m_root.tmp() / "regional.png").string();
    RunWindow(window->Window(), [&](plat::HWND h) {
        EXPECT_TRUE(qelan::test::SaveCheckedWindowPng(h, png));
        Click(h, plat::IDCANCEL);
    });
    window->Close(1);
    ExpectGolden(png, "regional_settings");
}

} // namespace
