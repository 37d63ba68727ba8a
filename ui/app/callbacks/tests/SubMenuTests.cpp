// The help menu of the main dialog on a dialog of the toolkit without a screen: what the chosen
// entry does after the list has closed, and the about dialog.
#include <gtest/gtest.h>

#include "CallbackTestSupport.h"
#include "GoldenPicture.h"
#include "SubMenuFixture.h"
#include "UiTestSupport.h"
#include "callbacks/HelpSubMenu.h"
#include "callbacks/HyperlinkCallback.h"
#include "callbacks/SubMenuCallbacks.h"

#include "plat/Text.h"
#include "plat/LayoutCheck.h"
#include "plat/UiDriver.h"
#include "plat/test/TempRoot.h"
#include "toolkit/windows/MainDialog.h"

#include <string>
#include <vector>

namespace {

using callback_test::LogRecorder;
using callback_test::RunScripted;
using callback_test::SubMenuTest;

// The picture equals tests/golden/NAME.png; QEL_UPDATE_GOLDENS=1 writes the golden instead.
void ExpectGolden(const std::string& png, const std::string& name)
{
    // The path starts at the source directory, so the result does not depend on where the tests
    // are started.
    uitestkit::ExpectGolden(png, std::string(QEL_SOURCE_DIR) + "/ui/app/callbacks/tests/golden/" + name + ".png");
}

// A null source and message mean that no particular log line is demanded of that entry.
struct MenuRow {
    int id;
    const wchar_t* source; // the line the action writes after the list has closed
    const wchar_t* message;
    const wchar_t* shellWhat; // the shell call it makes, or null
};

TEST_F(SubMenuTest, HelpMenuClosesTheListThenActs)
{
    const std::wstring folder = plat::FromUtf8(callback_test::SharedUiFolder().path().string()) + L"/";
    // Ids 8320 and 8323 each end in a shell call. 4711 has no action of its own and must be passed
    // on to the general submenu callback, which makes none.
    const MenuRow rows[] = {
        { 8320, L"HelpCallback", L"Opening help", L"open" },
        { 8323, nullptr, nullptr, L"open" },
        { 4711, L"MorvuiSubMenuCallback", L"Executing event", nullptr },
    };
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    for (const MenuRow& row : rows) {
        SCOPED_TRACE(row.id);
        LogRecorder log;
        plat::ui::ClearRecords();
        menu.SetAnchor(Anchor(5));
        menu.Open();
        // Opening the list writes lines as well. Clearing them here makes the positions below
        // count from the choice, so "Executing event" must stand at 0.
        log.Clear();
        // The item's text is empty, so the action can only be picked by the id.
        qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(row.id, 0, L"") } };
        EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &event), 0);
        int closed = IndexOf(log, L"MorvuiDialog", L"closeSubMenuList");
        // Must hold before the order is compared: with -1 for a missing line, every later position
        // would pass as "after closing".
        ASSERT_GE(closed, 0);
        EXPECT_EQ(IndexOf(log, L"MorvuiHelpSubMenuCallback", L"Executing event"), 0);
        if (row.message) {
            EXPECT_GT(IndexOf(log, row.source, row.message), closed);
        }
        auto calls = plat::ui::ShellCalls();
        // Ends the row here, because the checks below read the first shell call.
        if (!row.shellWhat) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].what, row.shellWhat);
        if (row.id == 8320) {
            EXPECT_EQ(calls[0].target, L"hh.exe ");
            // The CS_CZ in the help file's name comes from the language of the model without
            // printer.
            EXPECT_EQ(calls[0].parameters, folder + L"QelKPX2CS_CZ.chm::/M026238.html");
        } else {
            EXPECT_EQ(calls[0].target, kHowToVideosAddress);
        }
    }
    LogRecorder log;
    qelan::ChangeEvent<qelan::ItemList> empty;
    EXPECT_EQ(menu.GetCallback()->Execute(nullptr, &empty), 0);
    EXPECT_GE(IndexOf(log, L"MorvuiDialog", L"closeSubMenuList"), 0) << "an empty choice still closes the list";
}

// Each opening places the list at its own anchor: the second list at the second anchor, not at
// the first nor at an empty placement.
TEST_F(SubMenuTest, HelpMenuListOpensAtTheLatestAnchor)
{
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    auto* main = dynamic_cast<qelan::MainDialog*>(m_dialog->GetMainDialog());
    ASSERT_NE(main, nullptr);
    std::vector<plat::RECT> placed;
    std::vector<std::size_t> rows;
    // The list is opened while Show runs its modal loop, so that the main window exists and has a
    // position to measure against.
    RunScripted([&] { return m_dialog->Show(); },
        [&](plat::HWND) {
            // The anchors are offset from the window's own corner, which keeps the test
            // independent of where the dialog is placed.
            plat::RECT frame {};
            plat::GetWindowRect(main->m_hWnd, &frame);
            for (int left : { 40, 300 }) {
                qelan::ActionEvent anchor;
                anchor.controlRect = { frame.left + left, frame.top + 120, frame.left + left + 120, frame.top + 150 };
                menu.SetAnchor(anchor);
                menu.Open();
                plat::ui::PumpUntilIdle();
                // Leaving early keeps the list of positions short, so the size check after the
                // script stops the test before it reads the second one.
                if (!main->OpenPopup()) {
                    ADD_FAILURE() << "no list at " << left;
                    return;
                }
                plat::RECT popup {};
                plat::GetWindowRect(main->OpenPopup()->m_hWnd, &popup);
                placed.push_back(popup);
                // Closed before the next round, so that the second list is opened anew and not the
                // first one measured twice.
                main->CloseAnyPopup();
                plat::ui::PumpUntilIdle();
            }
        });
    ASSERT_EQ(placed.size(), 2u);
    // The anchors differ only in their left edge, 300 - 40 = 260; the top edge must therefore be
    // the same.
    EXPECT_EQ(placed[1].left - placed[0].left, 260) << "the second list follows the second anchor";
    EXPECT_EQ(placed[1].top, placed[0].top);
}

TEST_F(SubMenuTest, AboutDialogShowsVersionAndContentAndClosesOnAKey)
{
    LogRecorder log;
    plat::test::TempRoot pictures;
    const std::string png = (pictures.path() / "about.png").string();
    HelpSubMenu menu(m_resources, &m_model, m_dialog.get());
    bool shown = false;
    RunScripted(
        [&] {
            // Execute returns only after the about dialog has closed, so the second function works
            // on it while this call is still waiting.
            qelan::ChangeEvent<qelan::ItemList> event { {}, { qelan::Item(8322, 0, L"About") } };
            menu.GetCallback()->Execute(nullptr, &event);
        },
        [&] {
            plat::HWND about = plat::GetActiveWindow();
            // Kept in a variable outside and checked after the run, so a script that never ran
            // fails the test too.
            shown = about && plat::IsWindowVisible(about);
            ASSERT_TRUE(plat::ui::SaveWindowPng(about, png));
            for (const std::string& fault : plat::ui::LayoutFaults(about))
                ADD_FAILURE() << png << ": " << fault;
            // The return key triggers the OK action, which ends the modal loop and lets Execute
            // return.
            plat::ui::PressKey(plat::VK_RETURN);
        });
    EXPECT_TRUE(shown);
    EXPECT_EQ(log.Messages(L"OKAction"), std::vector<std::wstring> { L"Executing event" }) << "closed by its OK action";
    // The picture is compared after the dialog has closed; its temporary folder lasts until the
    // end of the test.
    ExpectGolden(png, "about_dialog");
}

TEST_F(SubMenuTest, AboutVersionAndContent)
{
    EXPECT_EQ(MorvuiHelpSubMenuCallback::AboutVersion(), L"2.21.0 Build 2024.2.21.0");
    // Paragraph 9 is missing from the language document: its text is empty, its line break
    // stays.
    EXPECT_EQ(MorvuiHelpSubMenuCallback::AboutContent(0), L"P1\n\nP2\n\nP3\n\nP5\nP6\n\nP10\nP8\nP7");
}

} // namespace
