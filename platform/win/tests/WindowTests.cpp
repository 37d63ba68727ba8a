// Windows on one UI thread: tree and geometry, posting order, painting, timers on the
// virtual clock, hover and leave, focus and capture, buttons, modal loops, the screen,
// message boxes and dialog templates.
#include "WinTestSupport.h"
#include "plat/LayoutCheck.h"

#include "plat/Controls.h"
#include "plat/test/Background.h"
#include "plat/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
#include <unistd.h>

using namespace plat;
using namespace plat::wintest;

namespace {

constexpr DWORD kFramed = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE;

class WinWindows : public UiTest {};

TEST_F(WinWindows, TreeZOrderAndClientRectangle)
{
    HWND top = TopLevel(L"Main", kFramed, RECT { 100, 50, 500, 350 });
    ASSERT_NE(top, nullptr);
    RECT client;
    ASSERT_TRUE(GetClientRect(top, &client));
    int border = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    EXPECT_EQ(client.right, 400 - 2 * border);
    EXPECT_EQ(client.bottom, 300 - 2 * border - caption);

    HWND a = Child(top, 10, RECT { 5, 5, 50, 30 });
    HWND b = Child(top, 11, RECT { 60, 5, 100, 30 });
    HWND c = Child(top, 12, RECT { 110, 5, 150, 30 });
    // Children keep creation order from the top of the z-order, as dialogs' tab order needs.
    EXPECT_EQ(GetWindow(top, GW_CHILD), a);
    EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
    EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
    EXPECT_EQ(GetDlgItem(top, 11), b);
    EXPECT_EQ(GetDlgCtrlID(c), 12);
    EXPECT_EQ(GetParent(b), top);
    EXPECT_EQ(GetAncestor(b, GA_ROOT), top);

    SetWindowPos(c, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetWindow(top, GW_CHILD), c);

    // Child geometry is in the parent's client coordinates.
    RECT wr;
    GetWindowRect(b, &wr);
    POINT origin { 0, 0 };
    ClientToScreen(top, &origin);
    EXPECT_EQ(wr.left, origin.x + 60);
    EXPECT_EQ(wr.top, origin.y + 5);
    POINT inB { wr.left + 2, wr.top + 2 };
    EXPECT_EQ(WindowFromPoint(inB), b);
    EnableWindow(b, FALSE_);
    EXPECT_EQ(WindowFromPoint(inB), top); // a disabled child lets the point through

    // An owned window stays above its owner.
    HWND owned = TopLevel(L"Owned", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 10, 10 }, top);
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(GetTopWindow(nullptr), owned);
    EXPECT_EQ(GetWindow(owned, GW_OWNER), top);
}

TEST_F(WinWindows, DestroyOrderAndOwnedWindowsGoFirst)
{
    HWND top = TopLevel(L"Main", WS_POPUP, RECT { 0, 0, 100, 100 });
    HWND child = Child(top, 1, RECT { 0, 0, 10, 10 });
    HWND grandchild = Child(child, 2, RECT { 0, 0, 5, 5 });
    HWND owned = TopLevel(L"Owned", WS_POPUP, RECT { 0, 0, 10, 10 }, top);
    std::vector<std::pair<HWND, UINT>> order;
    Recorder::Get().On(WM_DESTROY, [&](HWND h, WPARAM, LPARAM) { order.emplace_back(h, WM_DESTROY); return 0; });
    Recorder::Get().On(WM_NCDESTROY, [&](HWND h, WPARAM, LPARAM) { order.emplace_back(h, WM_NCDESTROY); return 0; });
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> expected {
        { owned, WM_DESTROY },     { owned, WM_NCDESTROY },   { top, WM_DESTROY },    { child, WM_DESTROY },
        { grandchild, WM_DESTROY }, { grandchild, WM_NCDESTROY }, { child, WM_NCDESTROY }, { top, WM_NCDESTROY },
    };
    EXPECT_EQ(order, expected);
    for (HWND h : { top, child, grandchild, owned })
        EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(SendMessageW(child, WM_USER, 0, 0), 0);
}

TEST_F(WinWindows, PostsArriveInOrderBeforePaintAndTimers)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 50, 50 });
    ui::PumpUntilIdle();
    Recorder::Get().Clear();
    SetTimer(top, 7, 10, nullptr);
    ui::AdvanceClock(10);
    InvalidateRect(top, nullptr, TRUE_);
    for (int i = 0; i < 200; ++i)
        PostMessageW(top, WM_APP, static_cast<WPARAM>(i), 0);
    ui::PumpUntilIdle();
    auto seen = Recorder::Get().Messages(top);
    std::vector<UINT> expected(200, WM_APP);
    expected.push_back(WM_PAINT);
    expected.push_back(WM_ERASEBKGND);
    expected.push_back(WM_TIMER);
    EXPECT_EQ(seen, expected);
    auto posts = Recorder::Get().Of(top, WM_APP);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(posts[static_cast<std::size_t>(i)].wParam, static_cast<WPARAM>(i));
}

TEST_F(WinWindows, PaintComesParentFirstAndOnlyForVisibleWindows)
{
    HWND top = TopLevel(L"Main", WS_POPUP, RECT { 0, 0, 100, 100 });
    HWND child = Child(top, 1, RECT { 10, 10, 40, 40 });
    ui::PumpUntilIdle();
    EXPECT_TRUE(Recorder::Get().Of(nullptr, WM_PAINT).empty()); // hidden: nothing to paint
    ShowWindow(top, SW_SHOW);
    ui::PumpUntilIdle();
    auto paints = Recorder::Get().Of(nullptr, WM_PAINT);
    ASSERT_EQ(paints.size(), 2u);
    EXPECT_EQ(paints[0].window, top);
    EXPECT_EQ(paints[1].window, child);

    // Invalidating part of the child repaints only the child, once.
    Recorder::Get().Clear();
    RECT part { 0, 0, 5, 5 };
    InvalidateRect(child, &part, FALSE_);
    InvalidateRect(child, &part, FALSE_);
    ui::PumpUntilIdle();
    paints = Recorder::Get().Of(nullptr, WM_PAINT);
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(paints[0].window, child);
    EXPECT_TRUE(Recorder::Get().Of(child, WM_ERASEBKGND).empty());
}

TEST_F(WinWindows, ShowRefusedInWindowPosChangingKeepsWindowHidden)
{
    HWND top = TopLevel(L"Gate", WS_POPUP, RECT { 0, 0, 100, 100 });
    bool allowed = false;
    Recorder::Get().On(WM_WINDOWPOSCHANGING, [&](HWND, WPARAM, LPARAM l) {
        if (!allowed)
            reinterpret_cast<WINDOWPOS*>(l)->flags &= ~SWP_SHOWWINDOW;
        return 0;
    });
    ShowWindow(top, SW_SHOW);
    SetWindowPos(top, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(IsWindowVisible(top));
    allowed = true;
    ShowWindow(top, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(top));
    EXPECT_EQ(GetActiveWindow(), top);
}

TEST_F(WinWindows, TimersFollowTheVirtualClock)
{
    HWND top = TopLevel(L"Main", WS_POPUP, RECT { 0, 0, 10, 10 });
    ASSERT_EQ(SetTimer(top, 5, 100, nullptr), 5u);
    static int threadTimerCalls = 0;
    threadTimerCalls = 0;
    UINT_PTR threadTimer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { ++threadTimerCalls; });
    ASSERT_NE(threadTimer, 0u);

    ui::AdvanceClock(49);
    ui::PumpUntilIdle();
    EXPECT_TRUE(Recorder::Get().Of(top, WM_TIMER).empty());
    EXPECT_EQ(threadTimerCalls, 0);

    ui::AdvanceClock(1);
    ui::PumpUntilIdle();
    EXPECT_EQ(threadTimerCalls, 1);
    EXPECT_TRUE(Recorder::Get().Of(top, WM_TIMER).empty());

    ui::AdvanceClock(50);
    ui::PumpUntilIdle();
    auto ticks = Recorder::Get().Of(top, WM_TIMER);
    ASSERT_EQ(ticks.size(), 1u);
    EXPECT_EQ(ticks[0].wParam, 5u);
    EXPECT_EQ(threadTimerCalls, 2);

    // A long pause gives one tick, not one per missed period.
    ui::AdvanceClock(1000);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(top, WM_TIMER).size(), 2u);
    EXPECT_EQ(threadTimerCalls, 3);

    KillTimer(top, 5);
    KillTimer(nullptr, threadTimer);
    ui::AdvanceClock(1000);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(top, WM_TIMER).size(), 2u);
    EXPECT_EQ(threadTimerCalls, 3);
}

TEST_F(WinWindows, HoverAfterOneMillisecondAndLeave)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    HWND a = Child(top, 1, RECT { 0, 0, 50, 50 });
    HWND b = Child(top, 2, RECT { 100, 0, 150, 50 });
    ui::MouseMove(POINT { 10, 10 });
    ui::PumpUntilIdle();
    TRACKMOUSEEVENT t;
    t.dwFlags = TME_HOVER | TME_LEAVE;
    t.hwndTrack = a;
    t.dwHoverTime = 1;
    ASSERT_TRUE(TrackMouseEvent(&t));
    ui::PumpUntilIdle();
    EXPECT_TRUE(Recorder::Get().Of(a, WM_MOUSEHOVER).empty());
    ui::AdvanceClock(1);
    ui::PumpUntilIdle();
    auto hover = Recorder::Get().Of(a, WM_MOUSEHOVER);
    ASSERT_EQ(hover.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(hover[0].lParam), 10);
    ui::AdvanceClock(100);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(a, WM_MOUSEHOVER).size(), 1u); // once per request

    ui::MouseMove(POINT { 120, 10 });
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(a, WM_MOUSELEAVE).size(), 1u);
    EXPECT_EQ(Recorder::Get().Of(b, WM_MOUSEMOVE).size(), 1u);
    ui::MouseMove(POINT { 130, 10 });
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(a, WM_MOUSELEAVE).size(), 1u);
}

// The mouse goes to the deepest window under it: a child inside a see-through static (one
// without SS_NOTIFY) takes the point; elsewhere the static lets it through to the sibling below.
TEST_F(WinWindows, ChildrenOfASeeThroughStaticTakeTheMouse)
{
    struct Row {
        const char* what;
        DWORD staticStyle;
        POINT at;
        int taker; // 0 the static's child, 1 the sibling below the static, 2 neither
    } rows[] = {
        { "plain static, over its child", SS_LEFT, { 40, 25 }, 0 },
        { "plain static, beside its child", SS_LEFT, { 90, 50 }, 1 },
        { "notifying static, over its child", SS_NOTIFY, { 40, 25 }, 0 },
        { "notifying static, beside its child", SS_NOTIFY, { 90, 50 }, 2 },
    };
    for (const Row& r : rows) {
        HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
        HWND label = Child(top, 1, RECT { 10, 10, 110, 60 }, WS_VISIBLE | r.staticStyle, WC_STATIC, L"");
        HWND below = Child(top, 2, RECT { 10, 10, 110, 60 });
        HWND inner = Child(label, 3, RECT { 20, 10, 50, 30 });
        Recorder::Get().Clear();
        ui::MouseMove(r.at);
        ui::PumpUntilIdle();
        const bool seen[]
            = { !Recorder::Get().Of(inner, WM_MOUSEMOVE).empty(), !Recorder::Get().Of(below, WM_MOUSEMOVE).empty() };
        EXPECT_EQ(seen[0], r.taker == 0) << r.what;
        EXPECT_EQ(seen[1], r.taker == 1) << r.what;
        EXPECT_TRUE(Recorder::Get().Of(top, WM_MOUSEMOVE).empty()) << r.what;
        DestroyWindow(top);
        ui::MouseMove(POINT { 300, 300 });
        ui::PumpUntilIdle();
    }
}

// A sorted list or combo box sorts the strings added to it; a string inserted at an index stays
// there (at the end for -1).
TEST_F(WinWindows, SortedListsSortAddedStringsOnly)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 200 });
    const struct {
        const wchar_t* kind;
        DWORD style;
        UINT add, insert, getText;
    } boxes[] = {
        { WC_COMBOBOX, WS_VISIBLE | CBS_DROPDOWNLIST | CBS_SORT, CB_ADDSTRING, CB_INSERTSTRING, CB_GETLBTEXT },
        { WC_LISTBOX, WS_VISIBLE | LBS_SORT, LB_ADDSTRING, LB_INSERTSTRING, LB_GETTEXT },
    };
    int id = 50;
    for (const auto& b : boxes) {
        SCOPED_TRACE(ToUtf8(b.kind));
        HWND box = Child(top, id++, RECT { 10, 10, 200, 150 }, b.style, b.kind, L"");
        for (const wchar_t* text : { L"beta", L"alpha" })
            SendMessageW(box, b.add, 0, reinterpret_cast<LPARAM>(text));
        SendMessageW(box, b.insert, 0, reinterpret_cast<LPARAM>(L"zulu"));
        SendMessageW(box, b.insert, WPARAM(-1), reinterpret_cast<LPARAM>(L"charlie"));
        SendMessageW(box, b.add, 0, reinterpret_cast<LPARAM>(L"bravo"));
        std::vector<std::wstring> order;
        for (int i = 0; i < 5; ++i) {
            wchar_t text[32] = {};
            SendMessageW(box, b.getText, WPARAM(i), reinterpret_cast<LPARAM>(text));
            order.emplace_back(text);
        }
        // "bravo" is sorted in among what is there: after "alpha" and "beta" (its place in the
        // list as it stands, the inserted "zulu" at the front).
        EXPECT_EQ(order, (std::vector<std::wstring> { L"zulu", L"alpha", L"beta", L"bravo", L"charlie" }));
    }
}

TEST_F(WinWindows, ButtonClicksOnlyWhenReleasedOverIt)
{
    struct Row {
        const char* what;
        POINT press;
        POINT release;
        std::size_t clicks;
    } rows[] = {
        { "pressed and released over it", { 20, 20 }, { 25, 22 }, 1 },
        { "released beside it", { 20, 20 }, { 150, 20 }, 0 },
        { "pressed beside it", { 150, 20 }, { 20, 20 }, 0 },
        { "dragged out and back", { 20, 20 }, { 21, 21 }, 1 },
    };
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    HWND button = Child(top, 42, RECT { 10, 10, 80, 40 }, WS_VISIBLE | WS_TABSTOP, WC_BUTTON, L"OK");
    for (const auto& r : rows) {
        Recorder::Get().Clear();
        ui::MouseMove(r.press);
        ui::MouseButton(r.press, ui::Button::Left, true);
        ui::PumpUntilIdle();
        if (std::string(r.what) == "dragged out and back") {
            ui::MouseMove(POINT { 150, 20 });
            ui::PumpUntilIdle();
            EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
        }
        ui::MouseMove(r.release);
        ui::MouseButton(r.release, ui::Button::Left, false);
        ui::PumpUntilIdle();
        std::size_t clicks = 0;
        for (const auto& s : Recorder::Get().Of(top, WM_COMMAND))
            if (LOWORD(s.wParam) == 42 && HIWORD(s.wParam) == BN_CLICKED && reinterpret_cast<HWND>(s.lParam) == button)
                ++clicks;
        EXPECT_EQ(clicks, r.clicks) << r.what;
        EXPECT_EQ(GetCapture(), nullptr) << r.what;
    }
    // The keyboard clicks too: space pressed and released on the focused button.
    SetFocus(button);
    Recorder::Get().Clear();
    ui::PressKey(VK_SPACE);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(top, WM_COMMAND).size(), 1u);
}

// A second press soon after the first, near it and on the same window, arrives as the double
// click when the window's class asks for double clicks: down, up, double click, up. Too late, too
// far, another button or a class without the style keep it a press; the press after a double
// click starts a new pair. The driver's single click pairs with nothing.
TEST_F(WinWindows, SecondPressArrivesAsDoubleClick)
{
    WNDCLASSW wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = &Recorder::Proc;
    wc.lpszClassName = L"DoubleRecorder";
    RegisterClassW(&wc);
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 100 });
    HWND asks = Child(top, 1, RECT { 10, 10, 110, 60 }, WS_VISIBLE, L"DoubleRecorder");
    HWND plain = Child(top, 2, RECT { 150, 10, 250, 60 }, WS_VISIBLE);
    const POINT in { 50, 30 };
    const UINT down = WM_LBUTTONDOWN, up = WM_LBUTTONUP, dbl = WM_LBUTTONDBLCLK;
    struct Row {
        const char* what;
        HWND window;
        POINT second; // where the second click lands
        std::uint64_t pause; // ms between the clicks
        int clicks;
        std::vector<UINT> seen;
    } rows[] = {
        { "at once", asks, in, 0, 2, { down, up, dbl, up } },
        { "within the time", asks, in, 500, 2, { down, up, dbl, up } },
        { "too late", asks, in, 501, 2, { down, up, down, up } },
        { "two pixels off", asks, { in.x + 2, in.y - 2 }, 0, 2, { down, up, dbl, up } },
        { "three pixels off", asks, { in.x + 3, in.y }, 0, 2, { down, up, down, up } },
        { "three clicks", asks, in, 0, 3, { down, up, dbl, up, down, up } },
        { "four clicks", asks, in, 0, 4, { down, up, dbl, up, down, up, dbl, up } },
        { "class without the style", plain, { in.x + 140, in.y }, 0, 2, { down, up, down, up } },
    };
    auto press = [](POINT p, ui::Button button = ui::Button::Left) {
        ui::MouseMove(p);
        ui::MouseButton(p, button, true);
        ui::MouseButton(p, button, false);
    };
    for (const Row& r : rows) {
        ui::AdvanceClock(1000); // nothing pairs with the row before
        const POINT first = r.window == plain ? POINT { in.x + 140, in.y } : in;
        Recorder::Get().Clear();
        press(first);
        ui::AdvanceClock(r.pause);
        press(r.second);
        for (int i = 2; i < r.clicks; ++i)
            press(r.second);
        ui::PumpUntilIdle();
        std::vector<UINT> seen;
        for (UINT m : Recorder::Get().Messages(r.window))
            if (m == down || m == up || m == dbl)
                seen.push_back(m);
        EXPECT_EQ(seen, r.seen) << r.what;
    }
    // A right press pairs only with a right press.
    ui::AdvanceClock(1000);
    Recorder::Get().Clear();
    press(in);
    press(in, ui::Button::Right);
    press(in, ui::Button::Right);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(asks, WM_LBUTTONDBLCLK).size(), 0u);
    EXPECT_EQ(Recorder::Get().Of(asks, WM_RBUTTONDOWN).size(), 1u);
    EXPECT_EQ(Recorder::Get().Of(asks, WM_RBUTTONDBLCLK).size(), 1u);
    // Single clicks of the driver stay single; its double click pairs.
    Recorder::Get().Clear();
    press(in);
    ui::Click(in);
    ui::Click(in);
    press(in);
    ui::DoubleClick(in);
    ui::PumpUntilIdle();
    EXPECT_EQ(Recorder::Get().Of(asks, WM_LBUTTONDOWN).size(), 5u);
    EXPECT_EQ(Recorder::Get().Of(asks, WM_LBUTTONDBLCLK).size(), 1u);
}

// The button class asks for double clicks: an owner-drawn button reports the second press as a
// double click and clicks once; a push button takes it as a press and clicks twice.
TEST_F(WinWindows, DoubleClickOnAButtonByItsType)
{
    struct Row {
        DWORD type;
        std::size_t clicked;
        std::size_t doubled;
    } rows[] = { { BS_OWNERDRAW, 1, 1 }, { BS_PUSHBUTTON, 2, 0 }, { BS_PUSHBUTTON | BS_NOTIFY, 1, 1 } };
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    for (const Row& r : rows) {
        HWND button = Child(top, 42, RECT { 10, 10, 80, 40 }, WS_VISIBLE | r.type, WC_BUTTON, L"OK");
        ui::AdvanceClock(1000);
        Recorder::Get().Clear();
        ui::DoubleClick(POINT { 30, 20 });
        ui::PumpUntilIdle();
        std::size_t clicked = 0, doubled = 0;
        for (const auto& s : Recorder::Get().Of(top, WM_COMMAND)) {
            clicked += HIWORD(s.wParam) == BN_CLICKED;
            doubled += HIWORD(s.wParam) == BN_DOUBLECLICKED;
        }
        EXPECT_EQ(clicked, r.clicked) << r.type;
        EXPECT_EQ(doubled, r.doubled) << r.type;
        EXPECT_EQ(GetCapture(), nullptr) << r.type;
        DestroyWindow(button);
    }
}

// A double click on a column divider sizes the column to its widest text; one on a title is
// told to the list's parent.
TEST_F(WinWindows, HeaderDoubleClickSizesTheColumnOrTellsTheParent)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 400, 200 });
    HWND list = Child(top, 7, RECT { 0, 0, 400, 200 }, WS_VISIBLE | WS_CHILD | LVS_REPORT, WC_LISTVIEWW);
    LVCOLUMNW column {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 200;
    column.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    LVITEMW item {};
    item.mask = LVIF_TEXT;
    item.pszText = const_cast<wchar_t*>(L"abc");
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    ASSERT_NE(header, nullptr);
    RECT hr;
    GetWindowRect(header, &hr);
    std::vector<UINT> codes;
    Recorder::Get().Clear();
    Recorder::Get().On(WM_NOTIFY, [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        codes.push_back(reinterpret_cast<NMHDR*>(l)->code);
        return 0;
    });
    auto told = [&](UINT code) { return std::count(codes.begin(), codes.end(), code); };
    ui::DoubleClick(POINT { hr.left + 50, (hr.top + hr.bottom) / 2 });
    ui::PumpUntilIdle();
    EXPECT_EQ(told(HDN_ITEMDBLCLICKW), 1);
    EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), 200);
    ui::DoubleClick(POINT { hr.left + 200, (hr.top + hr.bottom) / 2 });
    ui::PumpUntilIdle();
    EXPECT_EQ(told(HDN_DIVIDERDBLCLICKW), 1);
    const LRESULT sized = SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0);
    EXPECT_GT(sized, 12);
    EXPECT_LT(sized, 60);
}

TEST_F(WinWindows, FocusCaptureAndActivationMessages)
{
    HWND one = TopLevel(L"One", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 100, 100 });
    HWND a = Child(one, 1, RECT { 0, 0, 10, 10 });
    HWND b = Child(one, 2, RECT { 20, 0, 30, 10 });
    HWND two = TopLevel(L"Two", WS_POPUP | WS_VISIBLE, RECT { 200, 0, 300, 100 });
    EXPECT_EQ(GetActiveWindow(), two);
    Recorder::Get().Clear();
    SetFocus(a);
    EXPECT_EQ(GetActiveWindow(), one); // focusing a child activates its top-level window
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(Recorder::Get().Of(two, WM_ACTIVATE).at(0).wParam, WA_INACTIVE);
    SetFocus(b);
    auto kill = Recorder::Get().Of(a, WM_KILLFOCUS);
    auto set = Recorder::Get().Of(b, WM_SETFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), b);
    EXPECT_EQ(reinterpret_cast<HWND>(set[0].wParam), a);
    EnableWindow(b, FALSE_);
    EXPECT_EQ(GetFocus(), nullptr); // a disabled window keeps no focus

    // Capture: mouse input goes to the capturing window wherever the mouse is.
    SetCapture(a);
    ui::MouseMove(POINT { 250, 50 });
    ui::PumpUntilIdle();
    auto moves = Recorder::Get().Of(a, WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 250);
    EXPECT_TRUE(Recorder::Get().Of(two, WM_MOUSEMOVE).empty());
    SetCapture(one);
    EXPECT_EQ(Recorder::Get().Of(a, WM_CAPTURECHANGED).size(), 1u);
    ReleaseCapture();
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WinWindows, NestedModalLoopsDisableTheirOwners)
{
    HWND main = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 100, 100 });
    HWND outer = TopLevel(L"Outer", WS_POPUP, RECT { 10, 10, 90, 90 }, main);
    HWND inner = TopLevel(L"Inner", WS_POPUP, RECT { 20, 20, 80, 80 }, outer);
    std::vector<std::string> log;
    Recorder::Get().On(WM_APP, [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        if (h == outer && w == 1) {
            log.push_back(std::string("inner starts, main ") + (IsWindowEnabled(main) ? "enabled" : "disabled"));
            PostMessageW(inner, WM_APP, 2, 0);
            INT_PTR r = RunModalLoop(inner, outer);
            log.push_back("inner returned " + std::to_string(r) + ", outer "
                          + (IsWindowEnabled(outer) ? "enabled" : "disabled"));
            EndDialog(outer, 7);
        } else if (h == inner && w == 2) {
            log.push_back(std::string("in inner, outer ") + (IsWindowEnabled(outer) ? "enabled" : "disabled"));
            EndDialog(inner, 3);
        }
        return 0;
    });
    PostMessageW(outer, WM_APP, 1, 0);
    INT_PTR result = RunModalLoop(outer, main);
    EXPECT_EQ(result, 7);
    EXPECT_TRUE(IsWindowEnabled(main));
    std::vector<std::string> expected { "inner starts, main disabled", "in inner, outer disabled",
                                        "inner returned 3, outer enabled" };
    EXPECT_EQ(log, expected);

    // WM_QUIT ends the loop and is posted again for the loop outside.
    PostQuitMessage(4);
    EXPECT_EQ(RunModalLoop(outer, main), -1);
    MSG m;
    EXPECT_EQ(GetMessageTimeout(&m, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(m.wParam, 4u);
}

TEST_F(WinWindows, ScriptGoesOnInsideTheModalWindowAClickOpens)
{
    HWND main = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    Child(main, 1, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"Open");
    // "Other" lies on a pane, as skinned dialogs place their controls; a hidden twin comes first.
    HWND pane = Child(main, 9, RECT { 60, 0, 200, 40 }, WS_VISIBLE | WS_CHILD);
    Child(pane, 3, RECT { 60, 10, 70, 30 }, WS_CHILD, WC_BUTTON, L"Hidden");
    Child(pane, 3, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"Other");
    HWND inner = TopLevel(L"Inner", WS_POPUP, RECT { 20, 20, 180, 90 }, main);
    Child(inner, 2, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"OK");
    std::vector<std::string> log;
    Recorder::Get().On(WM_COMMAND, [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        int id = LOWORD(w);
        if (h == main && id == 1) {
            log.push_back("inner opens");
            log.push_back("inner returned " + std::to_string(RunModalLoop(inner, main)));
            DestroyWindow(inner);
        } else if (h == inner && id == 2) {
            log.push_back("inner OK");
            EndDialog(inner, 5);
        } else if (h == pane && id == 3) {
            log.push_back(std::string("other, main ") + (IsWindowEnabled(main) ? "enabled" : "disabled"));
        }
        return 0;
    });
    SetActiveWindow(main);
    std::string error;
    EXPECT_TRUE(ui::RunScript("clickid 1\nclickid 2\nclickid 3\n", error)) << error;
    std::vector<std::string> expected { "inner opens", "inner OK", "inner returned 5", "other, main enabled" };
    EXPECT_EQ(log, expected);

    // A bad line ends the script with its line number; nothing after it runs.
    log.clear();
    EXPECT_FALSE(ui::RunScript("# comment\nclickid 99\nclickid 3\n", error));
    EXPECT_EQ(error, "line 2: no such control (at \"99\")");
    EXPECT_TRUE(log.empty());
}

// "await" takes messages until another thread's work has shown the button and turned it on;
// the click then reaches it. "settle" takes messages until none came for its time.
TEST_F(WinWindows, ScriptAwaitsAControlThatAnotherThreadEnables)
{
    HWND main = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    // Enabled but hidden: not there for a person yet.
    HWND button = Child(main, 4, RECT { 10, 10, 60, 30 }, WS_CHILD | WS_DISABLED, WC_BUTTON, L"Next");
    std::vector<std::string> log;
    Recorder::Get().On(WM_APP, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        log.push_back("work done");
        EnableWindow(button, TRUE_);
        return 0;
    });
    Recorder::Get().On(WM_APP + 1, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        log.push_back("shown");
        ShowWindow(button, SW_SHOW);
        return 0;
    });
    Recorder::Get().On(WM_COMMAND, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        log.push_back("clicked " + std::to_string(LOWORD(w)));
        return 0;
    });
    SetActiveWindow(main);
    std::thread worker([main] {
        PostMessageW(main, WM_APP, 0, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(main, WM_APP + 1, 0, 0);
    });
    std::string error;
    EXPECT_TRUE(ui::RunScript("await 4\nclickid 4\n", error)) << error;
    worker.join();
    EXPECT_EQ(log, (std::vector<std::string> { "work done", "shown", "clicked 4" }));
    EXPECT_FALSE(ui::RunScript("await\n", error));
    EXPECT_EQ(error, "line 1: needs a control id (at \"end of line\")");

    // "awaittext" takes messages until the control's text holds the rest of the line.
    HWND status = Child(main, 5, RECT { 70, 10, 190, 30 }, WS_CHILD | WS_VISIBLE, L"Static", L"Page 1 / 1 (loading)");
    Recorder::Get().On(WM_APP + 2, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        SetWindowTextW(status, L"Page 1 / 1 (complete)");
        return 0;
    });
    std::thread finisher([main] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageW(main, WM_APP + 2, 0, 0);
    });
    EXPECT_TRUE(ui::RunScript("awaittext 5 (complete)\n", error)) << error;
    finisher.join();
    wchar_t shown[32] {};
    GetWindowTextW(status, shown, 32);
    EXPECT_EQ(std::wstring(shown), L"Page 1 / 1 (complete)");
    EXPECT_FALSE(ui::RunScript("awaittext 5\n", error));
    EXPECT_EQ(error, "line 1: needs a text (at \"end of line\")");

    // A message coming 100 ms later is taken by a settle of 2 s, not by one of 0.
    log.clear();
    for (const auto& [script, expected] : { std::pair { "settle 0\n", 0u }, std::pair { "settle 2000\n", 1u } }) {
        std::thread late([main] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            PostMessageW(main, WM_APP, 0, 0);
        });
        log.clear();
        EXPECT_TRUE(ui::RunScript(script, error)) << error;
        EXPECT_EQ(log.size(), expected) << script;
        late.join();
        ui::RunScript("settle 300\n", error);
    }
    EXPECT_FALSE(ui::RunScript("settle\n", error));
}

// A script started in one modal window stops when that window ends; its lines left answer the
// next modal window (a notice before a dialog, then the dialog).
TEST_F(WinWindows, ScriptGoesOnInTheNextModalWindow)
{
    HWND notice = TopLevel(L"Notice", WS_POPUP, RECT { 0, 0, 200, 100 });
    Child(notice, 1, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"OK");
    HWND dialog = TopLevel(L"Dialog", WS_POPUP, RECT { 0, 0, 300, 200 });
    Child(dialog, 2, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"Cancel");
    std::string error;
    bool started = false;
    Recorder::Get().On(WM_APP + 3, [&](HWND, WPARAM, LPARAM) -> LRESULT {
        started = ui::RunScript("clickid 1\nclickid 2\n", error);
        return 0;
    });
    Recorder::Get().On(WM_COMMAND, [&](HWND h, WPARAM w, LPARAM) -> LRESULT {
        EndDialog(h, LOWORD(w) * 10);
        return 0;
    });
    PostMessageW(notice, WM_APP + 3, 0, 0); // the script starts once the notice runs
    EXPECT_EQ(RunModalLoop(notice, nullptr), 10);
    EXPECT_TRUE(started) << error;
    EXPECT_EQ(RunModalLoop(dialog, nullptr), 20) << "the line left answered the dialog";
}

// A message box is a modal window of its owner: the script's following lines see it and answer
// it with its buttons and keys; a queued answer answers without a window.
TEST_F(WinWindows, MessageBoxIsAModalWindowTheScriptAnswers)
{
    HWND main = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 100, 100, 600, 400 });
    Child(main, 1, RECT { 10, 10, 60, 30 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"Save");
    UINT type = 0;
    int answer = -1;
    Recorder::Get().On(WM_COMMAND, [&](HWND, WPARAM w, LPARAM) -> LRESULT {
        if (LOWORD(w) == 1)
            answer = MessageBoxW(main, L"Replace the settings file?", L"Printer", type);
        return 0;
    });
    SetActiveWindow(main);
    const std::string tree = (m_root.tmp() / "box.txt").string();
    struct Row {
        UINT type;
        const char* lines; // after the box opened
        int answer;
        const char* buttons; // in the tree, in order
    } rows[] = {
        { MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "clickid 6\n", IDYES, "\"&Yes\" \"&No\" focus" },
        { MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, "key 13\n", IDNO, "\"&Yes\" \"&No\" focus" }, // Return: default
        { MB_OKCANCEL | MB_ICONWARNING, "key 27\n", IDCANCEL, "\"OK\" focus \"Cancel\"" },
        { MB_OK | MB_ICONERROR, "key 27\n", IDOK, "\"OK\" focus" }, // a lone OK answers Escape
        { MB_YESNO, "key 27\nclickid 7\n", IDNO, "\"&Yes\" focus \"&No\"" }, // no Cancel: Escape does nothing
        { MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, "key 13\n", IDIGNORE, "\"&Abort\" \"&Retry\" \"&Ignore\" focus" },
    };
    for (const Row& row : rows) {
        type = row.type;
        answer = -1;
        ui::ClearRecords();
        std::string error;
        ASSERT_TRUE(ui::RunScript("clickid 1\ndumpall " + tree + "\n" + row.lines, error)) << error;
        EXPECT_EQ(answer, row.answer) << row.lines;
        // The box above its disabled owner, centred on it, with its icon when the type asks.
        const std::string dump = plat::test::ReadAll(tree);
        EXPECT_EQ(dump.rfind("#32770 0 \"Printer\"", 0), 0u) << dump;
        EXPECT_NE(dump.find("\"Main\" (100,100,600,400) disabled"), std::string::npos) << dump;
        EXPECT_NE(dump.find("\"Replace the settings file?\""), std::string::npos) << dump;
        EXPECT_EQ(dump.find("Static 20 ") != std::string::npos, (row.type & 0xF0) != 0) << dump;
        std::string shown;
        std::istringstream lines(dump);
        for (std::string line; std::getline(lines, line) && line.rfind("Recorder", 0) != 0;)
            if (line.find("  Button ") == 0) {
                const std::size_t quote = line.find('"');
                shown += (shown.empty() ? "" : " ") + line.substr(quote, line.find('"', quote + 1) - quote + 1);
                if (line.find(" focus") != std::string::npos)
                    shown += " focus";
            }
        EXPECT_EQ(shown, row.buttons) << dump;
        int l = 0, t = 0, r = 0, b = 0;
        ASSERT_EQ(std::sscanf(dump.c_str() + dump.find('('), "(%d,%d,%d,%d)", &l, &t, &r, &b), 4) << dump;
        EXPECT_LE(std::abs((l + r) / 2 - 350), 1) << dump;
        EXPECT_LE(std::abs((t + b) / 2 - 250), 1) << dump;
        EXPECT_TRUE(IsWindowEnabled(main)) << "the owner is enabled again";
        const auto boxes = ui::ShownBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].answer, row.answer);
        EXPECT_EQ(boxes[0].type, row.type);
    }

    ui::QueueMessageBoxAnswer(IDNO);
    EXPECT_EQ(MessageBoxW(nullptr, L"Replace?", L"Printer", MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(ui::ShownBoxes().back().answer, IDNO);
}

// Headless, a box that no script answers ends the run with what it says. (No fixture: the
// child that ends leaves no temporary folder behind.)
TEST(WinMessageBox, WithoutScriptEndsTheRun)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(MessageBoxW(nullptr, L"The disk is full.", L"Printer", MB_OK | MB_ICONERROR),
                ::testing::ExitedWithCode(2), "no script answers the message box \"Printer\": The disk is full\\.");
}

TEST_F(WinWindows, ShellRecordsAndOpensOnlyWebLinks)
{
    ui::SetShellLaunch(true);
    struct Row {
        const wchar_t* target;
        bool opened;
    } rows[] = {
        { L"/etc/passwd", false },
        { L"file:///etc/passwd", false },
        { L"https://example.com/a b", false },
        { L"javascript:alert(1)", false },
    };
    for (const auto& r : rows) {
        auto code = reinterpret_cast<std::uintptr_t>(ShellExecuteW(nullptr, L"open", r.target, nullptr, nullptr, 1));
        EXPECT_EQ(code > 32, r.opened) << ToUtf8(r.target);
    }
    ui::SetShellLaunch(false);
    EXPECT_GT(reinterpret_cast<std::uintptr_t>(ShellExecuteW(nullptr, L"open", L"https://example.com", nullptr, nullptr, 1)), 32u);
    HtmlHelpW(nullptr, L"help.chm", 0, 0);
    auto calls = ui::ShellCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[4].target, L"https://example.com");
    EXPECT_EQ(calls[5].what, L"help");

    // A script writes the records, so a process driven from outside tells what it opened.
    const std::string file = ::testing::TempDir() + "shellcalls-" + std::to_string(::getpid());
    std::string error;
    ASSERT_TRUE(ui::RunScript("shellcalls " + file + "\n", error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::string written { std::istreambuf_iterator<char>(in), {} };
    std::remove(file.c_str());
    EXPECT_EQ(written.substr(written.find("open https://example.com \n")), "open https://example.com \nhelp help.chm 0 0\n");
    EXPECT_FALSE(ui::RunScript("shellcalls\n", error));
}

// A list whose selection scrolled it while it was small shows its first rows once it has grown
// to hold them all, instead of space below the last row.
// A single-line edit answers the character boundary nearest to a point and the place of a
// character in its client area, measured with the text as painted (a border adds one pixel).
TEST_F(WinWindows, EditAnswersCharactersAndPositionsOnItsLine)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 100 });
    for (DWORD border : { DWORD { 0 }, WS_BORDER }) {
        HWND edit = Child(top, 5, RECT { 10, 10, 210, 32 }, WS_VISIBLE | WS_CHILD | border, L"Edit");
        SetWindowTextW(edit, L"Wide");
        const int inset = border ? 3 : 2;
        int x[5] {};
        for (int i = 0; i <= 4; ++i) {
            LRESULT at = SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0);
            x[i] = GET_X_LPARAM(at);
            EXPECT_EQ(GET_Y_LPARAM(at), 0) << i;
        }
        EXPECT_EQ(x[0], inset) << border;
        for (int i = 1; i <= 4; ++i)
            EXPECT_GT(x[i], x[i - 1]) << i;
        EXPECT_EQ(SendMessageW(edit, EM_POSFROMCHAR, 5, 0), -1) << "past the end";
        struct Case {
            int x;
            int expected;
        } cases[] = {
            { 0, 0 },
            { x[1] - 1, 1 },
            { x[1] + 1, 1 },
            { (x[0] + x[1]) / 2 - 1, 0 },
            { x[3] + 1, 3 },
            { x[4] + 40, 4 },
        };
        for (Case c : cases)
            EXPECT_EQ(SendMessageW(edit, EM_CHARFROMPOS, 0, MAKELPARAM(c.x, 5)) & 0xFFFF, c.expected)
                << c.x << " " << border;
        DestroyWindow(edit);
    }
}

// A click into a single-line edit puts the caret at the character boundary under the pointer
// and drops a selection; a click past the text puts it at the end.
TEST_F(WinWindows, ClickIntoAnEditPutsTheCaretUnderThePointer)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 100 });
    HWND edit = Child(top, 5, RECT { 10, 10, 210, 32 }, WS_VISIBLE | WS_CHILD | WS_BORDER, L"Edit");
    SetWindowTextW(edit, L"Wide text");
    auto xOf = [&](int i) { return GET_X_LPARAM(SendMessageW(edit, EM_POSFROMCHAR, static_cast<WPARAM>(i), 0)); };
    struct Case {
        int x; // client
        DWORD caret;
    } cases[] = { { xOf(2) + 1, 2 }, { xOf(5) - 1, 5 }, { 1, 0 }, { xOf(9) + 60, 9 } };
    for (Case c : cases) {
        SendMessageW(edit, EM_SETSEL, 0, -1);
        POINT p { c.x, 11 };
        ClientToScreen(edit, &p);
        ui::Click(p);
        ui::PumpUntilIdle();
        DWORD a = 99, b = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, c.caret) << c.x;
        EXPECT_EQ(b, c.caret) << c.x;
        EXPECT_EQ(GetFocus(), edit);
    }
}

// An owner-drawn combo box measures its selection field (item -1) and its list's items (item 0)
// apart, and CB_SETITEMHEIGHT sets each alone: -1 the field, whose closed box follows, 0 the
// rows, which an open list takes at once.
TEST_F(WinWindows, ComboBoxFieldAndListItemsHaveTheirOwnHeights)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 300 });
    std::vector<UINT> measured;
    Recorder::Get().On(WM_MEASUREITEM, [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        measured.push_back(mi->itemID);
        mi->itemHeight = mi->itemID == static_cast<UINT>(-1) ? 21 : 13;
        return TRUE_;
    });
    HWND combo = Child(top, 4, RECT { 10, 10, 210, 200 },
        WS_VISIBLE | WS_CHILD | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS, WC_COMBOBOX);
    for (const wchar_t* t : { L"one", L"two", L"three" })
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t));
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), 21);
    EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), 13);
    EXPECT_EQ(measured, (std::vector<UINT> { static_cast<UINT>(-1), 0u }));
    auto height = [](HWND h) {
        RECT r;
        GetWindowRect(h, &r);
        return r.bottom - r.top;
    };
    EXPECT_EQ(height(combo), 21 + 6);

    struct Set {
        WPARAM index;
        LPARAM value;
        LRESULT answer;
        int field, items;
    };
    const Set sets[] = {
        { static_cast<WPARAM>(-1), 17, 0, 17, 13 },
        { 0, 19, 0, 17, 19 },
        { 2, 15, 0, 17, 15 }, // a fixed box has one row height
        { 0, 0, CB_ERR, 17, 15 },
        { static_cast<WPARAM>(-1), 256, CB_ERR, 17, 15 },
    };
    for (const Set& c : sets) {
        EXPECT_EQ(SendMessageW(combo, CB_SETITEMHEIGHT, c.index, c.value), c.answer) << c.value;
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0), c.field) << c.value;
        EXPECT_EQ(SendMessageW(combo, CB_GETITEMHEIGHT, 0, 0), c.items) << c.value;
        EXPECT_EQ(height(combo), c.field + 6) << c.value;
    }

    // The open list: rows of the items' height; a new height reaches it while it is open.
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE_, 0);
    RECT box;
    GetWindowRect(combo, &box);
    HWND list = WindowFromPoint(POINT { box.left + 20, box.bottom + 5 });
    wchar_t cls[32] = {};
    GetClassNameW(list, cls, 32);
    ASSERT_EQ(std::wstring(cls), L"ComboLBox");
    EXPECT_EQ(height(list), 3 * 15 + 2);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 15);
    SendMessageW(combo, CB_SETITEMHEIGHT, 0, 18);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0), 18);
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE_, 0);
}

// One caret a thread: a new one starts hidden, ShowCaret and HideCaret count, only its own
// window (or null) moves it, and the window's end or the focus leaving an edit destroys it.
TEST_F(WinWindows, CaretCountsShowsAndEndsWithItsWindow)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 100 });
    HWND a = Child(top, 1, RECT { 0, 0, 10, 10 });
    HWND b = Child(top, 2, RECT { 20, 0, 30, 10 });
    EXPECT_FALSE(ShowCaret(a)); // none yet
    EXPECT_FALSE(DestroyCaret());
    ASSERT_TRUE(CreateCaret(a, nullptr, 2, 12));
    struct Step {
        BOOL (*call)(HWND);
        HWND window;
        BOOL answer;
        bool shownAfter;
    };
    const Step steps[] = {
        { ShowCaret, a, TRUE_, true }, // created hidden
        { ShowCaret, a, FALSE_, true }, // already shown
        { HideCaret, b, FALSE_, true }, // not b's caret
        { HideCaret, a, TRUE_, false },
        { HideCaret, nullptr, TRUE_, false }, // null: the thread's caret
        { ShowCaret, a, TRUE_, false }, // hidden twice, shown once
        { ShowCaret, nullptr, TRUE_, true },
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(steps[i].call(steps[i].window), steps[i].answer) << i;
        EXPECT_EQ(ui::CurrentCaret().shown, steps[i].shownAfter) << i;
    }
    ASSERT_TRUE(SetCaretPos(4, 5));
    RECT placed = ui::CurrentCaret().rect;
    EXPECT_EQ((std::vector<LONG> { placed.left, placed.top, placed.right, placed.bottom }),
        (std::vector<LONG> { 4, 5, 6, 17 }));
    ASSERT_TRUE(CreateCaret(b, nullptr, 1, 1)); // replaces a's, hidden
    EXPECT_EQ(ui::CurrentCaret().owner, b);
    EXPECT_FALSE(ui::CurrentCaret().shown);
    EXPECT_FALSE(ShowCaret(a));
    DestroyWindow(b);
    EXPECT_EQ(ui::CurrentCaret().owner, nullptr);
    EXPECT_FALSE(SetCaretPos(1, 1));

    // The focused edit shows the caret at its insertion point; hidden, it is not painted.
    HWND edit = Child(top, 5, RECT { 10, 30, 210, 52 }, WS_VISIBLE | WS_CHILD | WS_BORDER, L"Edit");
    SetFocus(edit); // empty: the caret stands on the background alone
    InvalidateRect(edit, nullptr, TRUE_);
    ui::PumpUntilIdle();
    ui::CaretState caret = ui::CurrentCaret();
    ASSERT_EQ(caret.owner, edit);
    ASSERT_TRUE(caret.shown);
    HDC dc = GetDC(edit);
    const int midY = (caret.rect.top + caret.rect.bottom) / 2;
    EXPECT_EQ(GetPixel(dc, caret.rect.left, midY), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_TRUE(HideCaret(edit));
    ui::PumpUntilIdle();
    EXPECT_EQ(GetPixel(dc, caret.rect.left, midY), GetSysColor(COLOR_WINDOW));
    ReleaseDC(edit, dc);
    SetFocus(a);
    EXPECT_EQ(ui::CurrentCaret().owner, nullptr);
}

// Ctrl+A in an edit selects its whole text, as the platform's edits do: what is typed next
// replaces it, in a single-line and a multi-line edit alike; A alone is typed.
TEST_F(WinWindows, CtrlASelectsTheWholeTextSoTypingReplacesIt)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 100 });
    for (DWORD style : { DWORD { 0 }, DWORD { ES_MULTILINE | ES_WANTRETURN } }) {
        HWND edit = Child(top, 5, RECT { 10, 10, 210, 32 }, WS_VISIBLE | WS_CHILD | WS_BORDER | style, L"Edit");
        SetWindowTextW(edit, L"qw7000.local");
        SetFocus(edit);
        SendMessageW(edit, EM_SETSEL, 5, 5);
        ui::Key(VK_CONTROL, true);
        ui::PressKey('A');
        ui::PumpUntilIdle(); // the key state is read as the keys arrive
        ui::Key(VK_CONTROL, false);
        ui::PumpUntilIdle();
        DWORD a = 99, b = 99;
        SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
        EXPECT_EQ(a, 0u) << style;
        EXPECT_EQ(b, 12u) << style;
        ui::TypeText(L"offline.example");
        ui::PressKey('A');
        ui::PumpUntilIdle();
        wchar_t text[64] {};
        GetWindowTextW(edit, text, 64);
        EXPECT_STREQ(text, L"offline.examplea") << style;
        DestroyWindow(edit);
    }
}

TEST_F(WinWindows, ListThatGrowsShowsTheRowsThatFit)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 300 });
    HWND list = Child(top, 5, RECT { 0, 0, 200, 1 }, WS_VISIBLE | WS_CHILD, WC_LISTBOX);
    for (const wchar_t* row : { L"one", L"two", L"three" })
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
    SendMessageW(list, LB_SETCURSEL, 2, 0);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 2);
    const int row = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(row, 0);
    // Two rows' room keeps the selection in view; room for all three shows them from the top.
    SetWindowPos(list, nullptr, 0, 0, 200, 2 * row, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 1);
    SetWindowPos(list, nullptr, 0, 0, 200, 5 * row, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(SendMessageW(list, LB_GETTOPINDEX, 0, 0), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
}

// A list of variable rows asks its parent for the height of each row it adds, and lays its rows
// out by those heights: a selection scrolls as little as shows the row whole in the list's size
// of that moment, a resize keeps the top row unless the list's end would leave room unused.
TEST_F(WinWindows, ListOfVariableRowsMeasuresEachRowAndScrollsByTheirHeights)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 300 });
    std::vector<UINT> measured;
    Recorder::Get().On(WM_MEASUREITEM, [&](HWND, WPARAM w, LPARAM l) -> LRESULT {
        auto* mi = reinterpret_cast<MEASUREITEMSTRUCT*>(l);
        EXPECT_EQ(mi->CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(mi->CtlID, 7u);
        EXPECT_EQ(w, 7u);
        measured.push_back(mi->itemID);
        mi->itemHeight = 10 + 10 * (mi->itemID % 3); // 10, 20, 30, 10, ...
        return TRUE_;
    });
    HWND list = Child(
        top, 7, RECT { 0, 0, 200, 45 }, WS_VISIBLE | WS_CHILD | LBS_OWNERDRAWVARIABLE | LBS_HASSTRINGS, WC_LISTBOX);
    for (int i = 0; i < 8; ++i)
        SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(L"row"));
    EXPECT_EQ(measured, (std::vector<UINT> { 0, 1, 2, 3, 4, 5, 6, 7 }));
    auto topRow = [&] { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); };
    auto rowRect = [&](int row) {
        RECT r {};
        EXPECT_EQ(SendMessageW(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), 0);
        return r;
    };
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 2, 0), 30);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 8, 0), LB_ERR);
    EXPECT_EQ(rowRect(3).top, 60);
    EXPECT_EQ(rowRect(3).bottom, 70);

    const struct {
        const char* step;
        int select; // -1: none
        int height; // the list's new height; 0: unchanged
        int top;
    } steps[] = {
        { "a row below: the least scrolling that shows it", 4, 0, 3 },
        { "a row above: it becomes the top row", 1, 0, 1 },
        { "a row partly shown: scrolled until it is whole", 2, 0, 2 },
        { "a row shown whole: no scrolling", 3, 0, 2 },
        { "the end of the list: the last rows that fit", 7, 0, 6 },
        { "growing at the end shows the rows above that now fit", -1, 60, 5 },
        { "growing past the end shows all rows from the first", -1, 200, 0 },
        { "shrinking keeps the top row", -1, 20, 0 },
        { "a row below in the small list", 4, 0, 4 },
        { "growing keeps the top row while rows fill the room", -1, 60, 4 },
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        if (step.select >= 0)
            SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(step.select), 0);
        if (step.height)
            SetWindowPos(list, nullptr, 0, 0, 200, step.height, SWP_NOMOVE | SWP_NOZORDER);
        EXPECT_EQ(topRow(), step.top);
    }
    // Rows are found and placed by their heights from the top row on.
    SendMessageW(list, LB_SETTOPINDEX, 3, 0);
    EXPECT_EQ(rowRect(4).top, 10);
    EXPECT_EQ(rowRect(2).top, -30);
    EXPECT_EQ(LOWORD(SendMessageW(list, LB_ITEMFROMPOINT, 0, MAKELPARAM(5, 15))), 4);
    // A row's height is set alone; a row that does not exist has none to set.
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 3, 25), 0);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 3, 0), 25);
    EXPECT_EQ(SendMessageW(list, LB_GETITEMHEIGHT, 4, 0), 20);
    EXPECT_EQ(SendMessageW(list, LB_SETITEMHEIGHT, 9, 25), LB_ERR);
}

TEST_F(WinWindows, ScreenScalesMetricsAndSwitchesHighContrast)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 10, 10 });
    ui::ScreenConfig config;
    config.monitors[0].dpi = 144;
    config.monitors.push_back(ui::Monitor { RECT { 1280, 0, 2560, 1024 }, RECT { 1280, 0, 2560, 1000 }, 96 });
    ui::ConfigureScreen(config);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 35); // 23 * 1.5 = 34.5, rounded
    EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2560);
    EXPECT_EQ(GetDeviceCaps(nullptr, LOGPIXELSY), 144);
    RECT onSecond { 1300, 10, 1400, 100 };
    MONITORINFO info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromRect(&onSecond, MONITOR_DEFAULTTONEAREST), &info));
    EXPECT_EQ(info.rcWork.bottom, 1000);
    EXPECT_EQ(info.dwFlags, 0u);

    HIGHCONTRASTW hc;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
    EXPECT_EQ(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
    DWORD before = GetSysColor(COLOR_WINDOW);
    config.highContrast = true;
    ui::ConfigureScreen(config);
    ui::PumpUntilIdle();
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof hc, &hc, 0));
    EXPECT_NE(hc.dwFlags & HCF_HIGHCONTRASTON, 0u);
    EXPECT_NE(GetSysColor(COLOR_WINDOW), before);
    EXPECT_EQ(Recorder::Get().Of(top, WM_SYSCOLORCHANGE).size(), 1u);

    DWORD timeout = 0;
    SystemParametersInfoW(SPI_SETFOREGROUNDLOCKTIMEOUT, 0, nullptr, SPIF_SENDCHANGE);
    SystemParametersInfoW(SPI_GETFOREGROUNDLOCKTIMEOUT, 0, &timeout, 0);
    EXPECT_EQ(timeout, 0u);
}

// A binary DLGTEMPLATEEX as a resource compiler writes it.
std::vector<std::uint8_t> ExtendedTemplate()
{
    std::vector<std::uint8_t> b;
    auto word = [&](unsigned v) {
        b.push_back(static_cast<std::uint8_t>(v & 0xFF));
        b.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto dword = [&](unsigned long v) {
        word(static_cast<unsigned>(v & 0xFFFF));
        word(static_cast<unsigned>(v >> 16));
    };
    auto text = [&](const char16_t* s) {
        for (; *s; ++s)
            word(*s);
        word(0);
    };
    auto align = [&] {
        while (b.size() % 4)
            b.push_back(0);
    };
    word(1);
    word(0xFFFF);
    dword(0);
    dword(0);
    dword(WS_POPUP | WS_CAPTION | DS_SETFONT | DS_MODALFRAME);
    word(2);
    word(0);
    word(0);
    word(160);
    word(60);
    word(0);
    word(0);
    text(u"Settings");
    word(8);
    word(400);
    b.push_back(0);
    b.push_back(1);
    text(u"MS Shell Dlg");
    struct Item {
        DWORD style;
        int x, y, cx, cy, id;
        unsigned atom;
        const char16_t* label;
    } items[] = {
        { WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 10, 40, 50, 14, IDOK, 0x80, u"OK" },
        { WS_VISIBLE | SS_LEFT, 10, 10, 140, 8, 100, 0x82, u"&Name:" },
    };
    for (const auto& it : items) {
        align();
        dword(0);
        dword(0);
        dword(it.style);
        word(static_cast<unsigned>(it.x));
        word(static_cast<unsigned>(it.y));
        word(static_cast<unsigned>(it.cx));
        word(static_cast<unsigned>(it.cy));
        dword(static_cast<unsigned long>(it.id));
        word(0xFFFF);
        word(it.atom);
        text(it.label);
        word(0);
    }
    return b;
}

TEST_F(WinWindows, DialogTemplatesParseCheckedAndLayOutInDialogUnits)
{
    auto bytes = ExtendedTemplate();
    DialogTemplate t;
    ASSERT_TRUE(ParseDialogTemplate(bytes.data(), bytes.size(), t));
    EXPECT_EQ(t.title, L"Settings");
    ASSERT_EQ(t.items.size(), 2u);
    EXPECT_EQ(t.items[0].className, L"Button");
    EXPECT_EQ(t.items[1].text, L"&Name:");
    // Every truncation is refused, never read past.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        DialogTemplate cut;
        EXPECT_FALSE(ParseDialogTemplate(bytes.data(), n, cut)) << n;
    }

    static HWND s_initFocus = nullptr;
    DLGPROC proc = [](HWND h, UINT m, WPARAM w, LPARAM) -> INT_PTR {
        if (m == WM_INITDIALOG) {
            s_initFocus = reinterpret_cast<HWND>(w);
            return TRUE_;
        }
        if (m == WM_COMMAND && LOWORD(w) == IDOK) {
            EndDialog(h, 11);
            return TRUE_;
        }
        return FALSE_;
    };
    HWND dialog = CreateDialogFromTemplate(nullptr, t, nullptr, proc, 0);
    ASSERT_NE(dialog, nullptr);
    HWND ok = GetDlgItem(dialog, IDOK);
    EXPECT_EQ(s_initFocus, ok);
    RECT r { 10, 40, 60, 54 };
    MapDialogRect(dialog, &r);
    RECT wr;
    GetWindowRect(ok, &wr);
    POINT o { 0, 0 };
    ClientToScreen(dialog, &o);
    EXPECT_EQ(wr.left - o.x, r.left);
    EXPECT_EQ(wr.bottom - wr.top, r.bottom - r.top);
    EXPECT_GT(r.right - r.left, 50); // dialog units are wider than pixels at 8 points

    // Enter in the dialog presses its default button.
    ShowWindow(dialog, SW_SHOW);
    SetFocus(ok);
    ui::PressKey(VK_RETURN);
    INT_PTR result = RunModalLoop(dialog, nullptr);
    EXPECT_EQ(result, 11);
    DestroyWindow(dialog);
}

} // namespace

namespace {

TEST_F(WinWindows, PopupMenusAnswerFromTheScriptAndSkipDisabledItems)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 100, 100 });
    HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING, 10, L"Open");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING | MF_GRAYED, 11, L"Delete");
    struct Row {
        const char* what;
        bool queue;
        UINT answer;
        BOOL expected;
    } rows[] = {
        { "enabled item", true, 10, 10 },
        { "greyed item", true, 11, 0 },
        { "no such item", true, 99, 0 },
        { "dismissed", false, 0, 0 },
    };
    for (const auto& r : rows) {
        if (r.queue)
            ui::QueueMenuAnswer(r.answer);
        EXPECT_EQ(TrackPopupMenu(menu, TPM_RETURNCMD, 0, 0, 0, top, nullptr), r.expected) << r.what;
    }
    EXPECT_EQ(EnableMenuItem(menu, 11, MF_ENABLED), static_cast<BOOL>(MF_GRAYED));
    ui::QueueMenuAnswer(11);
    Recorder::Get().Clear();
    EXPECT_TRUE(TrackPopupMenu(menu, 0, 0, 0, 0, top, nullptr));
    ui::PumpUntilIdle();
    auto commands = Recorder::Get().Of(top, WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(LOWORD(commands[0].wParam), 11);
    EXPECT_EQ(Recorder::Get().Of(top, WM_INITMENUPOPUP).size(), 1u);
    EXPECT_TRUE(DestroyMenu(menu));
    EXPECT_FALSE(DestroyMenu(menu));
}

TEST_F(WinWindows, GreyedSystemCloseStopsAltF4AndTheCloseButton)
{
    struct Row {
        const char* what;
        bool greyed;
        bool altF4; // else the caption's close button
        bool closes;
    } rows[] = {
        { "greyed, Alt+F4", true, true, false },
        { "greyed, close button", true, false, false },
        { "enabled, Alt+F4", false, true, true },
        { "enabled, close button", false, false, true },
    };
    for (const auto& r : rows) {
        HWND top = TopLevel(L"Main", kFramed, RECT { 100, 100, 400, 300 });
        if (r.greyed)
            EnableMenuItem(GetSystemMenu(top, FALSE_), static_cast<UINT>(SC_CLOSE), MF_GRAYED);
        if (r.altF4) {
            ui::Key(VK_MENU, true);
            ui::PressKey(VK_F4);
            ui::Key(VK_MENU, false);
        } else {
            RECT wr;
            GetWindowRect(top, &wr);
            int edge = GetSystemMetrics(SM_CXFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
            ui::Click(POINT { wr.right - edge, wr.top + edge });
        }
        ui::PumpUntilIdle();
        EXPECT_EQ(!IsWindow(top), r.closes) << r.what;
        if (IsWindow(top))
            DestroyWindow(top);
    }
}

} // namespace

namespace {

// The rows start below the header band while the header window is shown and while it is
// hidden (its owner paints the band); only LVS_NOCOLUMNHEADER takes the band away.
TEST_F(WinWindows, ListViewRowsStayBelowAHiddenHeader)
{
    struct Case {
        const char* what;
        DWORD style;
        bool hide;
        bool band;
    } cases[] = {
        { "shown", 0, false, true },
        { "hidden", 0, true, true },
        { "no column header", LVS_NOCOLUMNHEADER, false, false },
    };
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 200 });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND list = Child(top, 7, RECT { 10, 10, 260, 150 }, WS_VISIBLE | LVS_REPORT | c.style, WC_LISTVIEWW);
        ASSERT_NE(list, nullptr);
        LVCOLUMNW col;
        col.mask = LVCF_TEXT | LVCF_WIDTH;
        col.cx = 100;
        col.pszText = const_cast<wchar_t*>(L"Name");
        SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
        LVITEMW item;
        item.mask = LVIF_TEXT;
        item.iItem = 0;
        item.pszText = const_cast<wchar_t*>(L"Row");
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
        ASSERT_NE(header, nullptr);
        RECT band {};
        GetClientRect(header, &band);
        if (c.hide) {
            ShowWindow(header, SW_HIDE);
        }
        RECT row {};
        ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row)));
        if (c.band) {
            EXPECT_GT(band.bottom, 0);
            EXPECT_EQ(row.top, band.bottom);
        } else {
            EXPECT_EQ(row.top, 0);
        }
        DestroyWindow(list);
    }
}

TEST_F(WinWindows, ListViewSelectsNotifiesAndLetsTheParentRefuseColumnTracking)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 200 });
    HWND list = Child(top, 7, RECT { 10, 10, 260, 150 }, WS_VISIBLE | LVS_REPORT, WC_LISTVIEWW);
    ASSERT_NE(list, nullptr);
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    col.pszText = const_cast<wchar_t*>(L"Name");
    ASSERT_EQ(SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col)), 0);
    for (int i = 0; i < 20; ++i) {
        std::wstring text = L"Row " + std::to_wstring(i);
        LVITEMW item;
        item.mask = LVIF_TEXT | LVIF_PARAM;
        item.iItem = i;
        item.lParam = 100 + i;
        item.pszText = text.data();
        SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    }
    EXPECT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 20);
    int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 0);
    ASSERT_LT(perPage, 20);
    SendMessageW(list, LVM_ENSUREVISIBLE, 19, FALSE_);
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 20 - perPage);
    SendMessageW(list, LVM_ENSUREVISIBLE, 0, FALSE_);

    // A click on the second row selects it, tells LVN_ITEMCHANGED, then NM_CLICK on release.
    RECT row;
    ASSERT_TRUE(SendMessageW(list, LVM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&row)));
    POINT p { (row.left + row.right) / 2, (row.top + row.bottom) / 2 };
    ClientToScreen(list, &p);
    Recorder::Get().Clear();
    bool refuse = true;
    std::vector<UINT> codes;
    Recorder::Get().Clear();
    Recorder::Get().On(WM_NOTIFY, [&](HWND, WPARAM, LPARAM l) -> LRESULT {
        auto* hdr = reinterpret_cast<NMHDR*>(l);
        codes.push_back(hdr->code);
        if (hdr->code == NM_CLICK) {
            EXPECT_EQ(reinterpret_cast<NMITEMACTIVATE*>(l)->iItem, 1);
        }
        return hdr->code == HDN_BEGINTRACKW && refuse ? 1 : 0;
    });
    ui::Click(p);
    ui::PumpUntilIdle();
    EXPECT_EQ(SendMessageW(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED), 1);
    ASSERT_FALSE(codes.empty());
    EXPECT_EQ(codes.back(), NM_CLICK);
    EXPECT_NE(std::find(codes.begin(), codes.end(), LVN_ITEMCHANGED), codes.end());

    // Dragging the column's divider: refused, then allowed.
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    RECT item;
    SendMessageW(header, HDM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item));
    for (bool refused : { true, false }) {
        refuse = refused;
        ui::AdvanceClock(1000); // a new press, not the second of a double click
        POINT divider { item.right, (item.top + item.bottom) / 2 };
        ClientToScreen(header, &divider);
        ui::MouseMove(divider);
        ui::MouseButton(divider, ui::Button::Left, true);
        ui::MouseMove(POINT { divider.x + 30, divider.y });
        ui::MouseButton(POINT { divider.x + 30, divider.y }, ui::Button::Left, false);
        ui::PumpUntilIdle();
        EXPECT_EQ(SendMessageW(list, LVM_GETCOLUMNWIDTH, 0, 0), refused ? 100 : 130) << refused;
    }
}

} // namespace

namespace {

std::vector<WORD> g_listScrolls;
WNDPROC g_listProc = nullptr;

LRESULT CountListScrolls(HWND h, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_VSCROLL)
        g_listScrolls.push_back(LOWORD(static_cast<DWORD>(w)));
    return CallWindowProcW(g_listProc, h, message, w, l);
}

// The vertical scroll bar of an overflowing list sits right of its client area: the client and
// the header narrow by the bar, a click on the bar comes to the list as WM_VSCROLL, WM_VSCROLL
// moves the top row, and WM_PRINT paints the bar only with PRF_NONCLIENT.
TEST_F(WinWindows, ListViewScrollBarLiesOutsideTheClientAndScrollsByWmVScroll)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 300, 200 });
    HWND list = Child(top, 7, RECT { 10, 10, 260, 150 }, WS_VISIBLE | LVS_REPORT, WC_LISTVIEWW);
    ASSERT_NE(list, nullptr);
    LVCOLUMNW col;
    col.mask = LVCF_TEXT | LVCF_WIDTH;
    col.cx = 100;
    col.pszText = const_cast<wchar_t*>(L"Name");
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&col));
    auto add = [&](int count) {
        for (int i = 0; i < count; ++i) {
            std::wstring text = L"Row " + std::to_wstring(i);
            LVITEMW item;
            item.mask = LVIF_TEXT;
            item.iItem = i;
            item.pszText = text.data();
            SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
    };
    HWND header = reinterpret_cast<HWND>(SendMessageW(list, LVM_GETHEADER, 0, 0));
    auto clientWidth = [](HWND h) {
        RECT c;
        GetClientRect(h, &c);
        return static_cast<int>(c.right);
    };
    RECT window;
    GetWindowRect(list, &window);
    const POINT lowerArrow { window.right - 3, window.bottom - 3 };
    add(2);
    EXPECT_EQ(clientWidth(list), 250);
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(lowerArrow.x, lowerArrow.y)), HTCLIENT);
    add(18);
    const int bar = GetSystemMetrics(SM_CXVSCROLL);
    EXPECT_EQ(clientWidth(list), 250 - bar);
    EXPECT_EQ(clientWidth(header), 250 - bar);
    EXPECT_EQ(SendMessageW(list, WM_NCHITTEST, 0, MAKELPARAM(lowerArrow.x, lowerArrow.y)), HTVSCROLL);
    const int perPage = static_cast<int>(SendMessageW(list, LVM_GETCOUNTPERPAGE, 0, 0));
    ASSERT_GT(perPage, 1);

    g_listScrolls.clear();
    g_listProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CountListScrolls)));
    ui::Click(lowerArrow);
    ui::PumpUntilIdle();
    EXPECT_EQ(g_listScrolls, (std::vector<WORD> { SB_LINEDOWN }));
    EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), 1);
    const struct {
        WPARAM w;
        int top;
    } moves[] = { { SB_PAGEDOWN, 1 + perPage }, { SB_BOTTOM, 20 - perPage }, { SB_LINEDOWN, 20 - perPage },
        { MAKEWPARAM(SB_THUMBPOSITION, 3), 3 }, { SB_LINEUP, 2 }, { SB_TOP, 0 }, { SB_LINEUP, 0 } };
    for (const auto& m : moves) {
        SendMessageW(list, WM_VSCROLL, m.w, 0);
        EXPECT_EQ(SendMessageW(list, LVM_GETTOPINDEX, 0, 0), m.top) << m.w;
    }
    ui::PumpUntilIdle();

    // The bar in the print only with the non-client flag; with it, the print is the screen.
    const int width = window.right - window.left, height = window.bottom - window.top;
    HDC screen = GetDC(top);
    for (bool nonClient : { true, false }) {
        HDC mem = CreateCompatibleDC(screen);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        HGDIOBJ old = SelectObject(mem, bitmap);
        RECT all { 0, 0, width, height };
        FillRect(mem, &all, GetSysColorBrush(COLOR_HOTLIGHT));
        SendMessageW(list, WM_PRINT, reinterpret_cast<WPARAM>(mem),
            PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN | (nonClient ? PRF_NONCLIENT : 0));
        int differing = 0;
        for (int y = 0; y < height; ++y)
            for (int x = width - bar; x < width; ++x)
                differing += GetPixel(mem, x, y) != GetPixel(screen, x + 10, y + 10);
        if (nonClient) {
            EXPECT_EQ(differing, 0);
        } else {
            EXPECT_EQ(differing, bar * height);
        }
        SelectObject(mem, old);
        DeleteObject(bitmap);
        DeleteDC(mem);
    }
    ReleaseDC(top, screen);

    SendMessageW(list, LVM_DELETEALLITEMS, 0, 0);
    EXPECT_EQ(clientWidth(list), 250);
    EXPECT_EQ(clientWidth(header), 250);
    SetWindowLongPtrW(list, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_listProc));
}

TEST_F(WinWindows, CaptionDragMovesAndBorderDragSizesWithinTheMinimum)
{
    HWND top = TopLevel(L"Main", kFramed, RECT { 100, 100, 400, 300 });
    int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    struct Row {
        const char* what;
        POINT grab;  // relative to the window's top-left
        POINT moveBy;
        RECT expected; // window rectangle after the drag
    } rows[] = {
        { "caption", { 60, frame + caption / 2 }, { 25, 10 }, { 125, 110, 425, 310 } },
        { "right border", { 300 - frame / 2 - 1, 100 }, { 40, 0 }, { 125, 110, 465, 310 } },
        { "bottom border below the minimum", { 150, 200 - frame / 2 - 1 }, { 0, -400 }, { 125, 110, 465, 110 + GetSystemMetrics(SM_CYMINTRACK) } },
    };
    for (const auto& r : rows) {
        RECT before;
        GetWindowRect(top, &before);
        POINT p { before.left + r.grab.x, before.top + r.grab.y };
        ui::MouseMove(p);
        ui::MouseButton(p, ui::Button::Left, true);
        POINT q { p.x + r.moveBy.x, p.y + r.moveBy.y };
        ui::MouseMove(q);
        ui::MouseButton(q, ui::Button::Left, false);
        ui::PumpUntilIdle();
        RECT after;
        GetWindowRect(top, &after);
        EXPECT_EQ(after, r.expected) << r.what << ": " << after.left << "," << after.top << "," << after.right << ","
                                     << after.bottom;
    }
}

TEST_F(WinWindows, PrintDrawsAWindowAndItsChildrenIntoAMemoryDc)
{
    HWND top = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 120, 60 });
    Child(top, 1, RECT { 10, 10, 90, 40 }, WS_VISIBLE, WC_BUTTON, L"Print me");
    ui::PumpUntilIdle();
    HDC screen = GetDC(top);
    HDC mem = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 120, 60);
    HGDIOBJ old = SelectObject(mem, bitmap);
    SendMessageW(top, WM_PRINT, reinterpret_cast<WPARAM>(mem), PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
    int differing = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
            differing += GetPixel(mem, x, y) != GetPixel(screen, x, y);
    EXPECT_EQ(differing, 0);
    EXPECT_NE(GetPixel(mem, 11, 11), GetPixel(mem, 5, 5)); // the button is there, not only the background
    SelectObject(mem, old);
    DeleteObject(bitmap);
    DeleteDC(mem);
    ReleaseDC(top, screen);
}

// Layering as a window reads it back: only a layered window whose attributes were set answers
// them, every out pointer may be left out, and dropping the style forgets them, so that the
// window answers again only after the next set.
TEST_F(WinWindows, LayeredAttributesReadBackWhileTheWindowIsLayered)
{
    HWND plain = TopLevel(L"Plain", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 80, 40 });
    HWND layered = TopLevel(L"Layered", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 80, 40 });
    SetWindowLongPtrW(layered, GWL_EXSTYLE, GetWindowLongPtrW(layered, GWL_EXSTYLE) | WS_EX_LAYERED);
    COLORREF key = 7;
    BYTE alpha = 7;
    DWORD flags = 7;
    struct Refusal {
        const char* what;
        HWND window;
        DWORD error;
    } refusals[] = {
        { "not layered", plain, ERROR_INVALID_PARAMETER },
        { "layered, never set", layered, ERROR_INVALID_PARAMETER },
        { "no window", reinterpret_cast<HWND>(0x7fff0001), ERROR_INVALID_WINDOW_HANDLE },
    };
    for (const Refusal& row : refusals) {
        SCOPED_TRACE(row.what);
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(GetLayeredWindowAttributes(row.window, &key, &alpha, &flags));
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(key, 7u);
        EXPECT_EQ(alpha, 7);
        EXPECT_EQ(flags, 7u);
    }
    EXPECT_FALSE(SetLayeredWindowAttributes(plain, 0xFFFFFF, 242, LWA_ALPHA));

    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0x00FF00, 200, LWA_COLORKEY));
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0xFFFFFF, 242, LWA_ALPHA | LWA_COLORKEY));
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, &key, &alpha, &flags));
    EXPECT_EQ(key, 0xFFFFFFu);
    EXPECT_EQ(alpha, 242);
    EXPECT_EQ(flags, LWA_ALPHA | LWA_COLORKEY);
    alpha = 0;
    EXPECT_TRUE(GetLayeredWindowAttributes(layered, nullptr, &alpha, nullptr));
    EXPECT_EQ(alpha, 242);

    SetWindowLongPtrW(layered, GWL_EXSTYLE, GetWindowLongPtrW(layered, GWL_EXSTYLE) & ~WS_EX_LAYERED);
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, &key, &alpha, &flags));
    SetWindowLongPtrW(layered, GWL_EXSTYLE, GetWindowLongPtrW(layered, GWL_EXSTYLE) | WS_EX_LAYERED);
    EXPECT_FALSE(GetLayeredWindowAttributes(layered, &key, &alpha, &flags)) << "layered again, not set again";
    ASSERT_TRUE(SetLayeredWindowAttributes(layered, 0x000000, 128, LWA_ALPHA));
    ASSERT_TRUE(GetLayeredWindowAttributes(layered, &key, &alpha, &flags));
    EXPECT_EQ(key, 0u);
    EXPECT_EQ(alpha, 128);
    EXPECT_EQ(flags, LWA_ALPHA);
}

} // namespace

namespace plat::wintest {

class WinLayoutCheck : public UiTest {};

// Overlapping siblings are faults unless one holds the other; a text wider than its static or
// push button is one unless it ends in an ellipsis; hidden windows and windows parked outside
// their parent are not looked at.
TEST_F(WinLayoutCheck, OverlapsAndCutTexts)
{
    HWND main = TopLevel(L"Main", WS_POPUP | WS_VISIBLE, RECT { 0, 0, 400, 300 });
    HWND group = Child(main, 10, RECT { 10, 10, 200, 100 }, WS_VISIBLE | WS_CHILD);
    Child(main, 11, RECT { 20, 20, 60, 40 }, WS_VISIBLE | WS_CHILD);     // inside the group: fine
    Child(main, 12, RECT { 150, 90, 250, 120 }, WS_VISIBLE | WS_CHILD);  // across its edge
    Child(main, 13, RECT { 160, 95, 240, 110 }, WS_CHILD);               // hidden
    Child(main, 14, RECT { 20, -30000, 60, -29980 }, WS_VISIBLE | WS_CHILD); // parked
    Child(group, 15, RECT { 5, 5, 25, 20 }, WS_VISIBLE | WS_CHILD, WC_STATIC, L"A text far too long for its place");
    Child(group, 16, RECT { 5, 30, 25, 45 }, WS_VISIBLE | WS_CHILD, WC_STATIC, L"Cut on purpose...");
    Child(main, 17, RECT { 300, 10, 390, 40 }, WS_VISIBLE | WS_CHILD, WC_BUTTON, L"OK");
    const std::vector<std::string> faults = ui::LayoutFaults(main);
    ASSERT_EQ(faults.size(), 2u) << (faults.empty() ? "" : faults[0]);
    EXPECT_NE(faults[0].find("Static 15"), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("cuts \"A text far too long"), std::string::npos) << faults[0];
    EXPECT_NE(faults[1].find("Recorder 10 (10,10,200,100) overlaps Recorder 12 (150,90,250,120)"), std::string::npos)
        << faults[1];

    // A script writes the same lines for the active window.
    SetActiveWindow(main);
    const std::string file = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/qel_layout_"
        + std::to_string(::getpid()) + ".txt";
    std::string error;
    ASSERT_TRUE(ui::RunScript("layout " + file + "\n", error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::string written { std::istreambuf_iterator<char>(in), {} };
    std::remove(file.c_str());
    EXPECT_EQ(written, faults[0] + "\n" + faults[1] + "\n");
}

} // namespace plat::wintest
