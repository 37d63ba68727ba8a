// Help requests: the caption's help button and F1 in a dialog name a control, whose WM_HELP
// default processing hands on to its parent; Escape or the right button end the help mode
// without one.
#include "WinTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace plat;

namespace {

// Fixture with a captioned top window and one child, id 7. Its handler logs WM_HELP in arrival
// order, so a request that starts at the child leaves two entries, the child's and then the top
// window's.
class WinHelp : public wintest::UiTest {
protected:
    struct Heard {
        HWND window;
        int id;
        HANDLE item;
        LONG x, y;
    };
    void SetUp() override
    {
        UiTest::SetUp();
        m_top = CreateWindowExW(WS_EX_CONTEXTHELP, L"Recorder", L"Help", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_top, nullptr);
        m_child = Child(m_top, 7, RECT { 10, 10, 60, 40 }, WS_VISIBLE);
        // The HELPINFO is reached through lParam while the message is handled, so its fields are
        // copied out. Passing the message on to DefWindowProcW is what brings it to the parent;
        // returning here instead would leave one entry and fail the size checks.
        wintest::Recorder::Get().On(WM_HELP, [this](HWND w, WPARAM wParam, LPARAM lParam) {
            const auto* info = reinterpret_cast<const HELPINFO*>(lParam);
            m_heard.push_back(Heard { w, info->iCtrlId, info->hItemHandle, info->MousePos.x, info->MousePos.y });
            return DefWindowProcW(w, WM_HELP, wParam, lParam);
        });
        ui::PumpUntilIdle();
    }
    // Works out the button's centre from the frame, taking caption buttons as squares as wide as
    // the caption is high, with help second from the right. With a border of 3 and a caption of
    // 20, the window at 100,100 and 300 wide gives x = 400 - 3 - 20 - 10 = 367 and y = 113.
    POINT HelpButton() const
    {
        RECT window;
        GetWindowRect(m_top, &window);
        POINT origin { 0, 0 };
        ClientToScreen(m_top, &origin);
        const int border = origin.x - window.left, caption = origin.y - window.top - border;
        return POINT { window.right - border - caption - caption / 2, window.top + border + caption / 2 };
    }
    POINT InChild() const
    {
        POINT p { 20, 15 };
        ClientToScreen(m_child, &p);
        return p;
    }
    HWND m_top { nullptr };
    HWND m_child { nullptr };
    std::vector<Heard> m_heard;
};

TEST_F(WinHelp, HelpButtonNamesTheControlClickedNext)
{
    // Checks the computed point first, since the rows below mean nothing if it misses the button.
    EXPECT_EQ(SendMessageW(m_top, WM_NCHITTEST, 0, MAKELPARAM(HelpButton().x, HelpButton().y)), HTHELP);
    struct Row {
        const char* what;
        bool cancel; // Escape or the right button before the click
        ui::Button cancelBy;
    } rows[] = { { "help, then the control", false, ui::Button::Left },
                 { "help, Escape, then the control", true, ui::Button::Left },
                 { "help, the right button, then the control", true, ui::Button::Right } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        m_heard.clear();
        // The recorder keeps clicks from earlier rows, so the checks compare against this count.
        const std::size_t clicks = wintest::Recorder::Get().Of(m_child, WM_LBUTTONDOWN).size();
        ui::Click(HelpButton());
        // With cancel set, Left stands for Escape; without it, cancelBy is not looked at.
        if (r.cancel && r.cancelBy == ui::Button::Left)
            ui::PressKey(VK_ESCAPE);
        else if (r.cancel)
            ui::Click(InChild(), ui::Button::Right);
        ui::Click(InChild());
        ui::PumpUntilIdle();
        if (r.cancel) {
            EXPECT_TRUE(m_heard.empty());
            // The mode is over: the click reaches the control as any click does.
            EXPECT_EQ(wintest::Recorder::Get().Of(m_child, WM_LBUTTONDOWN).size(), clicks + 1);
            continue;
        }
        ASSERT_EQ(m_heard.size(), 2U);
        for (std::size_t i = 0; i < 2; ++i) {
            EXPECT_EQ(m_heard[i].window, i == 0 ? m_child : m_top);
            EXPECT_EQ(m_heard[i].id, 7);
            EXPECT_EQ(m_heard[i].item, m_child);
            EXPECT_EQ(m_heard[i].x, InChild().x);
            EXPECT_EQ(m_heard[i].y, InChild().y);
        }
        EXPECT_EQ(wintest::Recorder::Get().Of(m_child, WM_LBUTTONDOWN).size(), clicks); // taken by the mode
    }
}

TEST_F(WinHelp, F1InADialogAsksForTheFocusControlsHelp)
{
    SetFocus(m_child);
    // The request carries the mouse position even when a key raised it, so the cursor is put at a
    // known point.
    SetCursorPos(InChild().x, InChild().y);
    MSG key {};
    key.hwnd = m_child;
    key.message = WM_KEYDOWN;
    key.wParam = static_cast<WPARAM>(VK_F1);
    // The key is handed over directly and nothing is pumped afterwards, so both entries must have
    // arrived by the time the call returns.
    EXPECT_TRUE(IsDialogMessageW(m_top, &key));
    ASSERT_EQ(m_heard.size(), 2U);
    EXPECT_EQ(m_heard[0].window, m_child);
    EXPECT_EQ(m_heard[1].window, m_top);
    EXPECT_EQ(m_heard[1].id, 7);
    EXPECT_EQ(m_heard[1].item, m_child);
    EXPECT_EQ(m_heard[1].x, InChild().x);
}

} // namespace
