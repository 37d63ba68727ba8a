// The options menu of the driver dialog beside the help menu on a dialog of the toolkit without a
// screen: their entries, their anchors, and what the chosen entry does after the list has closed;
// the help menu's support window, which the stamp folder registers.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "SubMenuFixture.h"
#include "callbacks/HelpSubMenu.h"
#include "callbacks/HyperlinkCallback.h"
#include "callbacks/SubMenuCallbacks.h"
#include "driver/OptionsSubMenu.h"
#include "presenter/MorvuiPresenter.h"
#include "stampwin/StampWindows.h"
#include "windows/ComposedWindowTable.h"
#include "windows/WindowOpeners.h"

#include "plat/UiDriver.h"
#include "plat/WinUser.h"
#include "toolkit/components/ListComponents.h"
#include "toolkit/windows/MainDialog.h"
#include "toolkit/windows/SettingsDialog.h"
#include "view/MorvuiDialog.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using callback_test::LogRecorder;
using callback_test::RunScripted;
using callback_test::SubMenuTest;

TEST_F(SubMenuTest, HelpMenuEntriesInOrderWithTheirTexts)
{
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    const auto& entries = menu.GetEntries();
    const std::vector<std::pair<int, std::wstring>> expected { { 8320, L"Online help" }, { 8323, L"How-to videos" },
        { 8321, L"" }, { 8322, L"About" } };
    ASSERT_EQ(entries.size(), expected.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].id, expected[i].first);
        EXPECT_EQ(entries[i].text, expected[i].second) << "a missing text stays empty, the id still acts";
        EXPECT_EQ(entries[i].values, std::vector<std::uint16_t> { 0 });
        EXPECT_FALSE(entries[i].selected);
        EXPECT_FALSE(entries[i].action);
        EXPECT_TRUE(entries[i].enabled);
        EXPECT_TRUE(entries[i].shown);
    }
    OptionsSubMenu options(m_resources, &m_model, m_dialog.get(), nullptr);
    std::vector<int> ids;
    for (const auto& entry : options.GetEntries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<int> { 8310, 8312, 8313, 8311 }));
    EXPECT_EQ(options.GetEntries()[1].text, L"Template");
}

TEST_F(SubMenuTest, EachOpeningUsesItsOwnAnchor)
{
    LogRecorder log;
    HelpSubMenu help(m_resources, &m_model, m_dialog.get());
    OptionsSubMenu options(m_resources, &m_model, m_dialog.get(), nullptr);
    EXPECT_EQ(help.GetAnchor().controlRect.left, 0) << "zero until the first anchor";
    for (int left : { 100, 300 }) {
        help.SetAnchor(Anchor(left));
        help.Open();
        options.SetAnchor(Anchor(left + 1));
        options.Open();
        EXPECT_EQ(help.GetCallback()->GetAnchor().controlRect.left, left);
        EXPECT_EQ(options.GetCallback()->GetAnchor().controlRect.left, left + 1);
    }
    const auto lines = log.Lines();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(), [](const auto& line) { return line.message == L"openSubMenuList"; }),
        4);
}

// The options list opens under the header "Menu" with the four entries, at the anchor of the
// latest opening: its left edge on the anchor's, just below it.
TEST_F(SubMenuTest, TheOptionsListOpensAtTheLatestAnchorUnderItsHeader)
{
    OptionsSubMenu options(m_resources, &m_model, m_dialog.get(), nullptr);
    auto* main = dynamic_cast<qelan::MainDialog*>(m_dialog->GetMainDialog());
    ASSERT_NE(main, nullptr);
    std::vector<std::wstring> captions;
    std::vector<std::vector<int>> lists;
    std::vector<plat::RECT> places;
    RunScripted([&] { return m_dialog->Run(); },
        [&] {
            plat::ui::PumpUntilIdle();
            for (int left : { 100, 300 }) {
                options.SetAnchor(Anchor(left));
                options.Open();
                plat::ui::PumpUntilIdle();
                qelan::DropDownPopup* popup = main->OpenPopup();
                ASSERT_NE(popup, nullptr);
                wchar_t caption[64] {};
                plat::GetWindowTextW(popup->m_hWnd, caption, 64);
                captions.emplace_back(caption);
                ASSERT_NE(popup->List(), nullptr);
                lists.emplace_back();
                for (const qelan::Item& row : popup->List()->GetValue())
                    lists.back().push_back(row.id);
                plat::RECT at {};
                plat::GetWindowRect(popup->m_hWnd, &at);
                places.push_back(at);
                m_dialog->CloseSubMenuList();
                plat::ui::PumpUntilIdle();
            }
        });
    ASSERT_EQ(places.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const int left = i == 0 ? 100 : 300;
        EXPECT_EQ(captions[i], L"Menu");
        EXPECT_EQ(lists[i], (std::vector<int> { 8310, 8312, 8313, 8311 }));
        EXPECT_EQ(places[i].left, left);
        EXPECT_EQ(places[i].top, Anchor(left).controlRect.bottom - 1);
    }
}

// The support entry shows the support window; its first link opens the driver downloads page,
// its second the support page.
TEST_F(SubMenuTest, SupportEntryShowsTheSupportWindowWithItsTwoPages)
{
    struct Row {
        int linkCell; // the link's window id: the row's id times 256, plus its place in the row
        const std::wstring& address;
    };
    const Row rows[] = { { 9051 * 256 + 3, kDriverDownloadsAddress }, { 9051 * 256 + 4, kSupportAddress } };
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    for (const Row& row : rows) {
        plat::ui::ClearRecords();
        bool shown = false;
        RunScripted(
            [&] {
                qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8321, 0, L"") } };
                menu.GetCallback()->Execute(nullptr, &event);
            },
            [&] {
                plat::HWND support = plat::GetActiveWindow();
                shown = support && plat::IsWindowVisible(support);
                plat::POINT centre;
                const plat::HWND content = plat::GetDlgItem(support, 16); // the content pane
                ASSERT_TRUE(plat::ui::ControlCentre(content, row.linkCell, centre)) << plat::ui::DumpTree(support);
                plat::ui::Click(centre);
            });
        EXPECT_TRUE(shown);
        auto calls = plat::ui::ShellCalls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].target, row.address);
    }
}

TEST_F(SubMenuTest, OptionsMenuClosesTheListThenActs)
{
    struct Row {
        int id;
        const wchar_t* source;
        const wchar_t* message; // logged after the list closed; null: none
        const char* window; // the title of the window that opens; null: none
    };
    const Row rows[] = {
        // Their windows' folder registers them above this library (OptionsMenuWindows).
        { 8310, L"MorvuiSubMenuCallback", L"The regional settings window is not available", nullptr },
        { 8311, L"MorvuiSubMenuCallback", L"The advanced options window is not available", nullptr },
        { 8313, L"MorvuiSubMenuCallback", L"The custom page sizes window is not available", nullptr },
    };
    OptionsSubMenu menu(m_resources, &m_model, m_dialog.get(), nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        LogRecorder log;
        std::string shown;
        qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(row.id, 0, L"") } };
        RunScripted([&] { EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0); },
            [&] {
                if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
                    shown = plat::ui::DumpTree(open);
            });
        int closed = IndexOf(log, L"MorvuiDialog", L"closeSubMenuList");
        ASSERT_GE(closed, 0);
        if (row.message) {
            EXPECT_GT(IndexOf(log, row.source, row.message), closed);
        }
        if (row.window) {
            EXPECT_NE(shown.find(row.window), std::string::npos) << shown;
        } else {
            EXPECT_EQ(shown, "");
        }
    }
    LogRecorder log;
    qelan::ChangeEvent<qelan::ItemList> unknown { {}, { qelan::Item(4711, 0, L"") } };
    menu.GetCallback()->Execute(nullptr, &unknown);
    EXPECT_EQ(
        log.Messages(L"MorvuiSubMenuCallback"), (std::vector<std::wstring> { L"Executing event", L"Executing event" }));
}

// The template entry runs the template window modally; it closes, and the menu returns.
TEST_F(SubMenuTest, TemplateEntryOpensTheTemplateWindow)
{
    OptionsSubMenu menu(m_resources, &m_model, m_dialog.get(), nullptr);
    std::wstring title;
    RunScripted(
        [&] {
            qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8312, 0, L"") } };
            EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0);
        },
        [&] {
            plat::HWND window = plat::GetActiveWindow();
            ASSERT_TRUE(window && plat::IsWindowVisible(window));
            wchar_t text[64] {};
            plat::GetWindowTextW(window, text, 64);
            title = text;
        });
    EXPECT_EQ(title, L"Template");
}

} // namespace

namespace {
// The help menu's support window, registered by its folder; the options menu's windows stay
// unregistered, so that their entries show what the menu does without them.
[[maybe_unused]] const bool kStampWindows
    = (RegisterStampWindows(MorvuiPresenter::ComposedWindows(), WindowOpeners::Instance()), true);
} // namespace
