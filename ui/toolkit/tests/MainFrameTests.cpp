// The main window's own frame as a user meets it: the logo's system menu, the close button of a
// window that may not close, the wheel, and the caption parts of a window without logo.
#include "MainSample.h"
#include "ToolkitFixtures.h"

#include "toolkit/components/Panes.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/windows/MainDialog.h"

#include "plat/UiDriver.h"

namespace qelan {
namespace {

using test::MainSample;
using test::RunMainModal;

class ToolkitMainFrame : public test::MainDialogTest {
protected:
    static plat::LPARAM At(MainDialog& d, int part)
    {
        plat::POINT p = PartCentre(d, part);
        return plat::MAKELPARAM(p.x, p.y);
    }
    static void Press(MainDialog& d, plat::WPARAM downHit, plat::WPARAM upHit, plat::LPARAM at)
    {
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, downHit, at);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, upHit, at);
        test::PumpModal();
    }
};

// The logo opens the system menu when it is pressed and released on it; the menu offers Close
// only while the window may close, and never maximise, minimise or restore.
TEST_F(ToolkitMainFrame, LogoOpensTheSystemMenuWithoutSizeCommands)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    sample.cancelCallback.answer = 1; // a Cancel request keeps the window
    RunMainModal(d, [&] {
        test::PumpModal();
        const plat::LPARAM logo = At(d, MainWindow::kLogo);
        ASSERT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, logo), plat::HTSYSMENU);

        plat::ui::QueueMenuAnswer(static_cast<plat::UINT>(plat::SC_CLOSE));
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONDOWN, plat::HTSYSMENU, logo);
        EXPECT_EQ(d.LogoButtonState(), 3);
        plat::SendMessageW(d.m_hWnd, plat::WM_NCLBUTTONUP, plat::HTCAPTION, logo); // released off the logo
        test::PumpModal();
        EXPECT_EQ(d.LogoButtonState(), 2);
        EXPECT_EQ(sample.cancelCallback.calls, 0) << "no menu was opened";

        Press(d, plat::HTSYSMENU, plat::HTSYSMENU, logo); // the menu takes the queued Close
        EXPECT_EQ(sample.cancelCallback.calls, 1);
        EXPECT_EQ(d.LogoButtonState(), 2);
        plat::HMENU menu = plat::GetSystemMenu(d.m_hWnd, false);
        ASSERT_NE(menu, nullptr);
        for (plat::WPARAM command : { plat::SC_MAXIMIZE, plat::SC_MINIMIZE, plat::SC_RESTORE })
            EXPECT_NE(plat::GetMenuState(menu, static_cast<plat::UINT>(command), plat::MF_BYCOMMAND) & plat::MF_GRAYED, 0u)
                << command;
        EXPECT_EQ(plat::GetMenuState(menu, static_cast<plat::UINT>(plat::SC_CLOSE), plat::MF_BYCOMMAND) & plat::MF_GRAYED,
                  0u);

        for (plat::WPARAM command : { plat::SC_MAXIMIZE, plat::SC_CLOSE }) {
            if (command == plat::SC_CLOSE)
                d.SetCancelEnabled(false);
            plat::ui::QueueMenuAnswer(static_cast<plat::UINT>(command));
            Press(d, plat::HTSYSMENU, plat::HTSYSMENU, logo);
            EXPECT_EQ(sample.cancelCallback.calls, 1) << command << " is not offered";
        }
        EXPECT_NE(plat::GetMenuState(menu, static_cast<plat::UINT>(plat::SC_CLOSE), plat::MF_BYCOMMAND) & plat::MF_GRAYED,
                  0u);
        EXPECT_FALSE(d.IsEnding());
        d.SetCancelEnabled(true);
    });
}

// The close button of a window that may not close shows the disabled look whatever the mouse
// does and asks nothing; once it may close, hover and leave change its look again.
TEST_F(ToolkitMainFrame, CloseButtonOfAWindowThatCannotCloseStaysDisabled)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    RunMainModal(d, [&] {
        test::PumpModal();
        const plat::LPARAM close = At(d, MainWindow::kClose);
        d.SetCancelEnabled(false);
        struct Step {
            bool closable;
            plat::UINT message;
            plat::WPARAM hit;
            int state;
        } steps[] = {
            { false, plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, 1 }, { false, plat::WM_NCLBUTTONUP, plat::HTCLOSE, 1 },
            { false, plat::WM_NCMOUSEMOVE, plat::HTCLOSE, 1 },   { false, 0x02A2 /* WM_NCMOUSELEAVE */, 0, 1 },
            { false, plat::WM_NCMOUSEMOVE, plat::HTCAPTION, 1 }, { true, plat::WM_NCMOUSEMOVE, plat::HTCLOSE, 4 },
            { true, plat::WM_NCLBUTTONDOWN, plat::HTCLOSE, 3 },  { true, plat::WM_NCMOUSEMOVE, plat::HTCAPTION, 2 },
            { true, plat::WM_NCMOUSEMOVE, plat::HTCLOSE, 4 },    { true, 0x02A2, 0, 2 },
        };
        for (const Step& s : steps) {
            if (s.closable)
                d.SetCancelEnabled(true);
            plat::SendMessageW(d.m_hWnd, s.message, s.hit, close);
            EXPECT_EQ(d.CloseButtonState(), s.state) << "message " << s.message << " hit " << s.hit;
        }
        test::PumpModal();
        EXPECT_EQ(sample.cancelCallback.calls, 0);
        EXPECT_FALSE(d.IsEnding());
    });
}

// One wheel message scrolls the lines (characters with Shift) the system asks for, 25 pixels
// each, down for a turn towards the user, whatever the size of the turn.
TEST_F(ToolkitMainFrame, WheelScrollsByLinesOfTwentyFivePixels)
{
    test::UseScreen(plat::RECT { 0, 0, 800, 640 }, plat::RECT { 0, 0, 800, 600 });
    ASSERT_GT(GetMetrics().scrollHeight, 0);
    plat::UINT lines = 0, chars = 0;
    if (!plat::SystemParametersInfoW(plat::SPI_GETWHEELSCROLLLINES, 0, &lines, 0))
        lines = 1;
    if (!plat::SystemParametersInfoW(plat::SPI_GETWHEELSCROLLCHARS, 0, &chars, 0))
        chars = 1;
    ASSERT_GT(lines, 0u);
    MainSample sample;
    MainDialog& d = sample.Dialog();
    test::RunExpanded(d, [&] {
        ASSERT_GT(d.VerticalScrollLimit(), static_cast<int>(2 * lines * 25));
        ASSERT_GT(d.HorizontalScrollLimit(), static_cast<int>(chars * 25));
        auto wheel = [&](int keys, int delta) {
            return plat::SendMessageW(d.m_hWnd, plat::WM_MOUSEWHEEL,
                                      static_cast<plat::WPARAM>(plat::MAKELPARAM(keys, delta)), 0);
        };
        const int step = static_cast<int>(lines) * 25;
        struct Turn {
            int keys, delta, vertical, horizontal;
            plat::LRESULT result;
        } turns[] = {
            { 0, -120, step, 0, 1 },      { 0, -360, 2 * step, 0, 1 }, { 0, 120, step, 0, 1 },
            { 0, 30, 0, 0, 1 },           { 0, 120, 0, 0, 0 },  // at the top: nothing to scroll
            { plat::MK_SHIFT, -120, 0, static_cast<int>(chars) * 25, 1 }, { plat::MK_SHIFT, 240, 0, 0, 1 },
        };
        for (const Turn& t : turns) {
            EXPECT_EQ(wheel(t.keys, t.delta), t.result) << t.keys << " " << t.delta;
            EXPECT_EQ(d.VerticalScrollPosition(), t.vertical) << t.keys << " " << t.delta;
            EXPECT_EQ(d.HorizontalScrollPosition(), t.horizontal) << t.keys << " " << t.delta;
        }
    });
}

// Without a logo the title starts at the border and the top-left corner drags the window.
TEST_F(ToolkitMainFrame, WithoutLogoTheTitleStartsAtTheBorder)
{
    test::ActionCallback ok, beforeOk, cancel;
    IMainDialog* dialog = CreateMainDialog(false, L"Printing Preferences\rQX-2 Series", 3100, L"Printing Preferences",
                                           &ok, &beforeOk, &cancel, nullptr);
    ASSERT_NE(dialog, nullptr);
    auto& d = *dynamic_cast<MainDialog*>(dialog);
    d.SetCommandHandler([](const std::string&) { });
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT w { 0, 0, 0, 0 };
        plat::GetWindowRect(d.m_hWnd, &w);
        const int b = ScaleX(4);
        plat::RECT logo = d.GetPartRect(MainWindow::kLogo, w), title = d.GetPartRect(MainWindow::kTitle, w),
                   drag = d.GetPartRect(MainWindow::kDrag, w), close = d.GetPartRect(MainWindow::kClose, w);
        EXPECT_EQ(logo.right - logo.left, 0);
        EXPECT_EQ(title.left, b);
        EXPECT_GT(title.right, title.left) << "the caption text has a width";
        EXPECT_EQ(drag.left, b);
        EXPECT_EQ(drag.right, close.left);
        EXPECT_EQ(d.GetPartRect(7, w).right, 0) << "the unused frame piece stays empty";
        EXPECT_EQ(d.GetPartRect(5, w).right, 1) << "a part that does not exist";
        plat::LPARAM corner = plat::MAKELPARAM(w.left + b + 2, w.top + b + 2);
        EXPECT_EQ(plat::SendMessageW(d.m_hWnd, plat::WM_NCHITTEST, 0, corner), plat::HTCAPTION);
        EXPECT_EQ(d.MinimumDragWidth(), d.Layout().GetMinWidth());
    });
    DestroyMainDialog(dialog);
}

// Expanding before the window exists only records the state: the window then opens expanded,
// and collapsing it afterwards gives back the height of the right column's three rows.
TEST_F(ToolkitMainFrame, ExpandingBeforeTheWindowExistsOnlyStoresTheState)
{
    MainSample sample;
    MainDialog& d = sample.Dialog();
    d.SetExpanded(true);
    EXPECT_EQ(d.m_hWnd, nullptr);
    EXPECT_TRUE(d.IsExpanded());
    EXPECT_FALSE(d.Pane(4)->GetLayoutManager()->IsCollapsed());
    EXPECT_FALSE(d.Pane(5)->GetLayoutManager()->IsCollapsed());
    RunMainModal(d, [&] {
        test::PumpModal();
        plat::RECT open { 0, 0, 0, 0 };
        plat::GetWindowRect(d.m_hWnd, &open);
        EXPECT_EQ(open.bottom - open.top, d.Layout().GetMinHeight());
        for (IToggleTile* tile : sample.tiles)
            EXPECT_TRUE(dynamic_cast<Component*>(tile)->IsVisible());
        d.SetExpanded(false);
        test::PumpModal();
        plat::RECT closed { 0, 0, 0, 0 };
        plat::GetWindowRect(d.m_hWnd, &closed);
        EXPECT_EQ((open.bottom - open.top) - (closed.bottom - closed.top), 3 * 53 + 2 * 4);
        EXPECT_EQ(closed.top, open.top);
        EXPECT_FALSE(d.IsExpanded());
    });
}

// Every factory that makes a top-level window, and the plain initialisation, gives the thread
// a resource manager in skin colours, or in system colours while high contrast is on.
TEST_F(ToolkitMainFrame, TopLevelFactoriesChooseTheColourModeFromHighContrast)
{
    test::ActionCallback ok, beforeOk, cancel;
    for (bool high : { false, true }) {
        plat::ui::ScreenConfig screen;
        screen.highContrast = high;
        plat::ui::ConfigureScreen(screen);
        const int expected = high ? 2 : 1;

        IMainDialog* main = CreateMainDialog(true, L"Printing Preferences", 3100, L"Printing Preferences", &ok,
                                             &beforeOk, &cancel, nullptr);
        ASSERT_NE(main, nullptr);
        EXPECT_EQ(CGraphicalResourceManager::GetInstance()->GetColorMode(), expected) << "main dialog, " << high;
        DestroyMainDialog(main);

        ISettingsDialog* top = CreateTopLevelStackedSettingsDialog(0, 3100, L"Job", 3100, L"Job", plat::RECT {},
                                                                   plat::RECT {}, nullptr);
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(CGraphicalResourceManager::GetInstance()->GetColorMode(), expected) << "top-level dialog, " << high;
        DestroyTopLevelSettingsDialog(top);

        IAboutDialog* about = CreateAboutDialog(3100, L"About", L"About", &ok, nullptr, nullptr);
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(CGraphicalResourceManager::GetInstance()->GetColorMode(), expected) << "about dialog, " << high;
        DestroyDialog(about);
        ReleaseGraphicalResources();

        InitializeGraphicalResources(nullptr);
        EXPECT_EQ(CGraphicalResourceManager::GetInstance()->GetColorMode(), expected) << "initialisation, " << high;
        ReleaseGraphicalResources();
    }
}

} // namespace
} // namespace qelan
