// Focus, capture, activation and the keyboard state; input injected as the system delivers
// real input (capture first, else the window under the point; keys to the focus).
#include "WindowSystem.h"

#include "plat/UiDriver.h"

#include <atomic>
#include <utility>
#include <algorithm>
#include <cstdlib>

namespace plat::win {

namespace {


HWND g_mouseWindow = nullptr; // under the lock: where the last mouse message went
// Under the lock: the window a button went down on, which keeps the mouse until the button
// comes up (injected input is routed before the window could take the capture itself).
HWND g_pressed = nullptr;
// Whether that press hit the client area. It has meaning only while g_pressed is set and is not
// reset along with it.
bool g_pressedClient = false;

// Under the lock: the last client-area press, which a second press may make a double click.
struct Press {
    HWND window { nullptr };
    UINT message { 0 };
    std::uint64_t time { 0 };
    POINT screen { 0, 0 };
};
Press g_lastPress;

// The message a client-area press at `screen` arrives as: the double click when the window's class
// asks for double clicks and the press follows one of the same button on the same window within
// the double-click time and rectangle; the press after a double click starts a new pair.
UINT PressOrDoubleClick(HWND target, UINT press, POINT screen)
{
    // Time, metrics and limit are fetched before the lock is taken, so it is held just for the
    // comparison and the update.
    const std::uint64_t now = Now();
    const int halfWidth = GetSystemMetrics(SM_CXDOUBLECLK) / 2, halfHeight = GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    const std::uint64_t limit = GetDoubleClickTime();
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(target);
    const Press& last = g_lastPress;
    // Half the rectangle is allowed on either side: with a width of 4, a press at x = 100 pairs
    // with one at 102 but not at 103. Exactly the time limit still counts.
    const bool doubled = w && (w->cls.style & CS_DBLCLKS) && last.window == target && last.message == press
        && now - last.time <= limit && std::abs(screen.x - last.screen.x) <= halfWidth
        && std::abs(screen.y - last.screen.y) <= halfHeight;
    // `last` refers to g_lastPress itself, so this must come after the comparison. Storing an
    // empty press after a pair makes a third press plain, while a fourth can pair with the third.
    g_lastPress = doubled ? Press {} : Press { target, press, now, screen };
    if (!doubled)
        return press;
    return press == WM_LBUTTONDOWN ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
}

// Focus change on `t`'s thread state; the messages go through SendMessageW.
HWND ChangeFocus(ThreadState& t, HWND window)
{
    HWND old;
    {
        // The new focus is stored before any message goes out, so a handler that asks GetFocus
        // sees it. The lock is released first because handlers may call back into these functions.
        std::lock_guard lock(Sys().mutex);
        old = t.focus;
        if (old == window)
            return old;
        t.focus = window;
    }
    if (old && IsWindow(old))
        SendMessageW(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    // Checked again here because the WM_KILLFOCUS handler may have destroyed the window.
    if (window && IsWindow(window))
        SendMessageW(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

// Makes `window` the active one of thread state `t` and returns the previous one. State changes
// first, under the lock; then the backend is told, then the old window hears of its loss before
// the new one hears of its gain.
HWND Activate(ThreadState& t, HWND window)
{
    HWND old;
    {
        std::lock_guard lock(Sys().mutex);
        old = t.active;
        if (old == window) {
            // Each thread has its own active window but the foreground is shared, so a window
            // still active on its thread may have to take the foreground back from another
            // thread's.
            Sys().foreground = window;
        } else {
            t.active = window;
            if (window)
                Sys().foreground = window;
        }
    }
    if (window)
        NotifyBackendActivated(window);
    // Comes after the backend call on purpose: an already active window is still reported there,
    // but gets no second round of messages.
    if (old == window)
        return old;
    if (old && IsWindow(old)) {
        SendMessageW(old, WM_NCACTIVATE, FALSE_, 0);
        SendMessageW(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(window));
    }
    if (window && IsWindow(window)) {
        SendMessageW(window, WM_NCACTIVATE, TRUE_, 0);
        SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    return old;
}

// Returns shared ownership, so the state stays valid even if the window is destroyed meanwhile;
// null for an unknown window.
std::shared_ptr<ThreadState> ThreadOf(HWND window)
{
    auto w = Find(window);
    return w ? w->thread : nullptr;
}

// The visible children of `parent` whose rectangle holds `screen`, top of the z-order first,
// each with whether it is disabled.
std::vector<std::pair<HWND, bool>> ChildrenUnder(HWND parent, POINT screen)
{
    std::vector<std::pair<HWND, bool>> under;
    // Builds a copy under the lock, so that the caller can send messages to the children without
    // holding it. A WS_EX_TRANSPARENT child is left out together with its whole subtree.
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(parent);
    if (!w)
        return under;
    for (HWND c : w->children) {
        auto cw = FindLocked(c);
        if (!cw || !(cw->style & WS_VISIBLE) || (cw->exStyle & WS_EX_TRANSPARENT))
            continue;
        RECT cr = ScreenRectLocked(*cw);
        if (PtInRect(&cr, screen))
            under.emplace_back(c, (cw->style & WS_DISABLED) != 0);
    }
    return under;
}

// Which window of `parent`'s subtree takes the mouse at `screen`: a child's own children are
// asked before the child, so that a see-through window (HTTRANSPARENT: group boxes, plain
// statics) still lets its children take the point and passes it on to the windows below it
// otherwise. A disabled child leaves the input to its parent; `fallback` is the answer when no
// child takes the point (the parent itself, or null for a see-through parent).
HWND TakerAmongChildren(HWND parent, POINT screen, HWND fallback)
{
    for (auto [c, disabled] : ChildrenUnder(parent, screen)) {
        // Stops the search instead of moving on: siblings below a disabled child do not get the
        // point either, and the fallback takes it.
        if (disabled)
            break;
        const bool seeThrough = SendMessageW(c, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y)) == HTTRANSPARENT;
        // Take a button inside a see-through group box. On the button the recursion returns the
        // button; beside it the recursion returns null, and the loop goes on to the sibling
        // beneath the group box.
        if (HWND taker = TakerAmongChildren(c, screen, seeThrough ? nullptr : c))
            return taker;
    }
    return fallback;
}

// Where mouse input at `screen` goes: hidden windows are passed over; a disabled top-level
// window swallows it; a disabled child leaves it to its parent.
HWND MouseTarget(POINT screen, bool& swallowed)
{
    swallowed = false;
    HWND cur = nullptr;
    {
        std::lock_guard lock(Sys().mutex);
        auto& s = Sys();
        // Walks the windows to reach the capture of every thread that owns one, as the thread
        // injecting the input need not be the one that captured. A capture outranks both the
        // pressed window and the position.
        for (auto& [h, w] : s.windows)
            if (w->thread->capture)
                return w->thread->capture;
        if (g_pressed && FindLocked(g_pressed))
            return g_pressed;
        for (HWND top : s.topLevels) {
            auto w = FindLocked(top);
            if (!w || !(w->style & WS_VISIBLE))
                continue;
            RECT r = ScreenRectLocked(*w);
            if (!PtInRect(&r, screen))
                continue;
            // Ends the search, so the click does not fall through to a window behind the disabled
            // one.
            if (w->style & WS_DISABLED) {
                swallowed = true;
                return nullptr;
            }
            cur = top;
            break;
        }
    }
    // Runs after the lock is released, because the search sends WM_NCHITTEST to the windows.
    return cur ? TakerAmongChildren(cur, screen, cur) : nullptr;
}

WPARAM MouseKeyFlags()
{
    std::lock_guard lock(Sys().mutex);
    auto& k = Sys().keys;
    WPARAM f = 0;
    if (k[VK_LBUTTON] & 0x80)
        f |= MK_LBUTTON;
    if (k[VK_RBUTTON] & 0x80)
        f |= MK_RBUTTON;
    if (k[VK_SHIFT] & 0x80)
        f |= MK_SHIFT;
    if (k[VK_CONTROL] & 0x80)
        f |= MK_CONTROL;
    return f;
}

// Ends hover and leave tracking of the window the mouse was over once the target changes; a null
// target counts as a change too. The leave message is posted once, as `tracking` is cleared with
// it.
void LeaveIfMoved(HWND target)
{
    HWND leaving = nullptr;
    {
        std::lock_guard lock(Sys().mutex);
        if (g_mouseWindow == target)
            return;
        auto old = FindLocked(g_mouseWindow);
        if (old) {
            std::erase_if(old->thread->timers, [&](const Timer& t) { return t.hover && t.window == g_mouseWindow; });
            if (old->thread->tracking == g_mouseWindow) {
                old->thread->tracking = nullptr;
                leaving = g_mouseWindow;
            }
        }
        // Must stay last in the block: the steps above still need the old window.
        g_mouseWindow = target;
    }
    if (leaving)
        PostMessageW(leaving, WM_MOUSELEAVE, 0, 0);
}

// Posts a mouse message for `screen` to its window: client messages with client
// coordinates, non-client ones with the hit-test code and screen coordinates.
void DeliverMouse(POINT screen, UINT clientMessage, UINT ncMessage, WPARAM extra)
{
    {
        std::lock_guard lock(Sys().mutex);
        // Set before the target is known, so GetCursorPos is right even when no window takes the
        // input.
        Sys().cursor = screen;
    }
    bool swallowed = false;
    HWND target = MouseTarget(screen, swallowed);
    // Comes before the null check so that moving off every window still produces the leave.
    LeaveIfMoved(target);
    if (!target)
        return;
    const auto owner = ThreadOf(target);
    bool realCapture = GetCapture() == target;
    bool grabbed, grabbedOnClient;
    {
        // The owner's capture changes on its own thread under this lock.
        std::lock_guard lock(Sys().mutex);
        realCapture = realCapture || (owner && owner->capture == target);
        grabbed = !realCapture && g_pressed == target;
        grabbedOnClient = g_pressedClient;
    }
    // A captured mouse reports client messages without a hit test. A window held by a press alone
    // does so if the press was in its client area; otherwise it gets HTNOWHERE, and the non-client
    // message. Without either, the window is asked.
    LRESULT hit = realCapture || (grabbed && grabbedOnClient) ? HTCLIENT
        : grabbed                                              ? HTNOWHERE
                                                               : SendMessageW(target, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
    if (clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN) {
        HWND root = GetAncestor(target, GA_ROOT);
        auto t = ThreadOf(root);
        auto rw = Find(root);
        // Activation comes before the press is posted, and only if the root is not yet its
        // thread's active window. The window under the mouse is asked first and can decline by its
        // answer to WM_MOUSEACTIVATE.
        if (t && t->active != root && rw && !(rw->exStyle & WS_EX_NOACTIVATE)) {
            LRESULT how = SendMessageW(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(root),
                                       static_cast<LPARAM>((hit & 0xFFFF) | (static_cast<LPARAM>(clientMessage) << 16)));
            if (how == MA_ACTIVATE)
                Activate(*t, root);
        }
    }
    {
        std::lock_guard lock(Sys().mutex);
        // Updated after routing, so a release still goes to the window that was pressed even if
        // the mouse has left it.
        if (clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN) {
            g_pressed = target;
            g_pressedClient = hit == HTCLIENT;
        } else if (clientMessage == WM_LBUTTONUP || clientMessage == WM_RBUTTONUP) {
            g_pressed = nullptr;
        }
    }
    if (hit == HTCLIENT) {
        POINT c = screen;
        ScreenToClient(target, &c);
        // Only client presses get here, so presses on a title bar neither form nor break a double
        // click.
        if (clientMessage == WM_LBUTTONDOWN || clientMessage == WM_RBUTTONDOWN)
            clientMessage = PressOrDoubleClick(target, clientMessage, screen);
        PostMessageW(target, clientMessage, MouseKeyFlags() | extra, MAKELPARAM(c.x, c.y));
    } else if (ncMessage) {
        PostMessageW(target, ncMessage, static_cast<WPARAM>(hit), MAKELPARAM(screen.x, screen.y));
    }
}

// Keys go to the focus window of the thread that owns the foreground window, or to the foreground
// window itself if that thread has no focus. Null without a foreground window.
HWND KeyTarget()
{
    std::lock_guard lock(Sys().mutex);
    auto fg = FindLocked(Sys().foreground);
    if (!fg)
        return nullptr;
    return fg->thread->focus ? fg->thread->focus : fg->handle;
}

} // namespace

void ForgetLastPress()
{
    std::lock_guard lock(Sys().mutex);
    g_lastPress = Press {};
}

// Clears each place that could still name a window that is going away. It takes no lock although
// the globals it clears are under it, so the caller must hold it; no messages are sent.
void ForgetWindowInput(ThreadState& t, HWND window)
{
    if (t.focus == window)
        t.focus = nullptr;
    if (t.capture == window)
        t.capture = nullptr;
    if (t.active == window)
        t.active = nullptr;
    if (t.tracking == window)
        t.tracking = nullptr;
    if (t.caretOwner == window)
        t.caretOwner = nullptr; // a window's end destroys its caret
    if (g_mouseWindow == window)
        g_mouseWindow = nullptr;
    if (g_pressed == window)
        g_pressed = nullptr;
    if (g_lastPress.window == window)
        g_lastPress = Press {};
}

// Has to run while `leaving` can still be found, and does nothing unless it is its thread's active
// window. A visible, enabled owner is preferred; else the topmost suitable window of the same
// thread; with none, the thread ends up without an active window.
void ActivateNext(HWND leaving)
{
    auto w = Find(leaving);
    if (!w || w->thread->active != leaving)
        return;
    HWND next = nullptr;
    {
        std::lock_guard lock(Sys().mutex);
        auto owner = FindLocked(w->owner);
        if (owner && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED))
            next = owner->handle;
        for (HWND h : Sys().topLevels) {
            if (next)
                break;
            auto x = FindLocked(h);
            if (x && h != leaving && x->thread == w->thread && (x->style & WS_VISIBLE) && !(x->style & WS_DISABLED)
                && !(x->exStyle & WS_EX_NOACTIVATE))
                next = h;
        }
    }
    Activate(*w->thread, next);
}

void ActivateOnShow(HWND window)
{
    auto w = Find(window);
    // Child windows are not activated themselves; activation belongs to top-level windows.
    if (!w || w->parent)
        return;
    Activate(*w->thread, window);
}

} // namespace plat::win

namespace plat {

using namespace win;

HWND SetFocus(HWND window) noexcept
{
    auto me = CurrentThread();
    if (window) {
        auto w = Find(window);
        if (!w || w->thread != me)
            return nullptr;
        HWND root = GetAncestor(window, GA_ROOT);
        // Activation goes first, so a handler of WM_ACTIVATE may move the focus and the window
        // asked for here still ends up with it. A null `window` skips this and just drops the
        // focus.
        if (me->active != root)
            Activate(*me, root);
    }
    return ChangeFocus(*me, window);
}

HWND GetFocus() noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    return me->focus;
}

BOOL CreateCaret(HWND window, HBITMAP, int width, int height) noexcept
{
    auto me = CurrentThread();
    auto w = Find(window);
    if (!w || w->thread != me)
        return FALSE_;
    std::lock_guard lock(Sys().mutex);
    // One caret a thread: a new one replaces the old, and starts hidden.
    me->caretOwner = window;
    // A count, not a flag: the caret shows at 0. Starting at 1, a single ShowCaret reveals it;
    // after two more HideCaret calls it takes three.
    me->caretHidden = 1;
    me->caretPos = POINT { 0, 0 };
    // Zero or negative sizes become 1, so the caret keeps a visible extent.
    me->caretSize = SIZE { std::max(width, 1), std::max(height, 1) };
    return TRUE_;
}

BOOL DestroyCaret() noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    if (!me->caretOwner)
        return FALSE_;
    me->caretOwner = nullptr;
    me->caretHidden = 0;
    return TRUE_;
}

namespace {

// ShowCaret/HideCaret: only the caret's own window (or null, the thread's caret) moves its count.
BOOL ChangeCaretHiding(HWND window, int step) noexcept
{
    auto me = CurrentThread();
    HWND repaint = nullptr;
    {
        std::lock_guard lock(Sys().mutex);
        if (!me->caretOwner || (window && window != me->caretOwner))
            return FALSE_;
        // Keeps the count from going below 0, so surplus ShowCaret calls cannot cancel a later
        // HideCaret.
        if (step < 0 && me->caretHidden == 0)
            return FALSE_; // already shown
        bool wasShown = me->caretHidden == 0;
        me->caretHidden += step;
        // Repaints only when the count crosses 0: going from 2 to 1 changes nothing on the screen.
        if (wasShown != (me->caretHidden == 0))
            repaint = me->caretOwner;
    }
    if (repaint)
        InvalidateRect(repaint, nullptr, FALSE_);
    return TRUE_;
}

} // namespace

BOOL ShowCaret(HWND window) noexcept { return ChangeCaretHiding(window, -1); }

BOOL HideCaret(HWND window) noexcept { return ChangeCaretHiding(window, +1); }

BOOL SetCaretPos(int x, int y) noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    if (!me->caretOwner)
        return FALSE_;
    me->caretPos = POINT { x, y };
    return TRUE_;
}

namespace ui {

CaretState CurrentCaret()
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    CaretState caret;
    caret.owner = me->caretOwner;
    // DestroyCaret resets the count to 0 but leaves position and size, so the owner must be tested
    // here, and the rectangle means something only while there is one.
    caret.shown = me->caretOwner && me->caretHidden == 0;
    caret.rect
        = RECT { me->caretPos.x, me->caretPos.y, me->caretPos.x + me->caretSize.cx, me->caretPos.y + me->caretSize.cy };
    return caret;
}

} // namespace ui

HWND SetCapture(HWND window) noexcept
{
    auto me = CurrentThread();
    HWND old;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w || w->thread != me)
            return nullptr;
        // The new capture is in place before the old window hears WM_CAPTURECHANGED; taking the
        // capture again for the same window sends nothing.
        old = std::exchange(me->capture, window);
    }
    if (old && old != window)
        SendMessageW(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(window));
    return old;
}

BOOL ReleaseCapture() noexcept
{
    auto me = CurrentThread();
    HWND old;
    {
        std::lock_guard lock(Sys().mutex);
        old = std::exchange(me->capture, nullptr);
    }
    // Sent after the capture is cleared and the lock released. Releasing without a capture also
    // returns true.
    if (old)
        SendMessageW(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE_;
}

HWND GetCapture() noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    return me->capture;
}

HWND SetActiveWindow(HWND window) noexcept
{
    auto me = CurrentThread();
    if (window) {
        auto w = Find(window);
        // A child window or one of another thread is refused; null is let through and clears the
        // thread's active window.
        if (!w || w->thread != me || w->parent)
            return nullptr;
    }
    return Activate(*me, window);
}

HWND GetActiveWindow() noexcept
{
    auto me = CurrentThread();
    std::lock_guard lock(Sys().mutex);
    return me->active;
}

BOOL SetForegroundWindow(HWND window) noexcept
{
    auto w = Find(window);
    if (!w)
        return FALSE_;
    HWND root = GetAncestor(window, GA_ROOT);
    // Uses the state of the window's own thread, not the caller's, so this also works across
    // threads; a child stands for its top-level window.
    Activate(*w->thread, root);
    return TRUE_;
}

HWND GetForegroundWindow() noexcept
{
    std::lock_guard lock(Sys().mutex);
    return Sys().foreground;
}

BOOL AllowSetForegroundWindow(DWORD) noexcept
{
    return TRUE_;
}

SHORT GetKeyState(int virtualKey) noexcept
{
    if (virtualKey < 0 || virtualKey > 255)
        return 0;
    std::lock_guard lock(Sys().mutex);
    BYTE k = Sys().keys[virtualKey];
    // Bit 0x80 of the stored byte means down and becomes the sign bit, so a held key gives a
    // negative result; bit 0 is the toggle state.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 1));
}

BOOL GetKeyboardState(BYTE* keys) noexcept
{
    if (!keys)
        return FALSE_;
    std::lock_guard lock(Sys().mutex);
    // The caller's buffer must have room for 256 bytes.
    for (int k = 0; k < 256; ++k)
        keys[k] = Sys().keys[k];
    return TRUE_;
}

void keybd_event(BYTE virtualKey, BYTE, DWORD flags, ULONG_PTR) noexcept
{
    ui::Key(virtualKey, (flags & KEYEVENTF_KEYUP) == 0);
}

// Reads the same stored state as GetKeyState, with the toggle bit masked away.
SHORT GetAsyncKeyState(int virtualKey) noexcept { return static_cast<SHORT>(GetKeyState(virtualKey) & 0x8000); }

BOOL TrackMouseEvent(TRACKMOUSEEVENT* track) noexcept
{
    if (!track || track->cbSize != sizeof(TRACKMOUSEEVENT))
        return FALSE_;
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(track->hwndTrack);
    if (!w)
        return FALSE_;
    ThreadState& t = *w->thread;
    // A cancel touches only requests for this very window, so another window's tracking on the
    // same thread goes on.
    if (track->dwFlags & TME_CANCEL) {
        if (track->dwFlags & TME_LEAVE && t.tracking == track->hwndTrack)
            t.tracking = nullptr;
        if (track->dwFlags & TME_HOVER)
            std::erase_if(t.timers, [&](const Timer& x) { return x.hover && x.window == track->hwndTrack; });
        return TRUE_;
    }
    if (g_mouseWindow != track->hwndTrack) {
        // The mouse is elsewhere already: leave at once.
        if (track->dwFlags & TME_LEAVE)
            PostMessageW(track->hwndTrack, WM_MOUSELEAVE, 0, 0);
        // A hover request is dropped in this case, as the mouse cannot rest over a window it is
        // not in.
        return TRUE_;
    }
    if (track->dwFlags & TME_LEAVE)
        t.tracking = track->hwndTrack;
    if (track->dwFlags & TME_HOVER) {
        // Replaces a pending hover timer of the window, so asking again restarts the wait and does
        // not lead to two hover messages.
        std::erase_if(t.timers, [&](const Timer& x) { return x.hover && x.window == track->hwndTrack; });
        Timer hover;
        hover.window = track->hwndTrack;
        hover.hover = true;
        UINT ms = track->dwHoverTime == HOVER_DEFAULT ? ui::CurrentScreen().hoverTimeMs : track->dwHoverTime;
        hover.due = Now() + ms;
        t.timers.push_back(hover);
        // The timer belongs to the window's thread, which may not be the caller's and may be
        // waiting.
        t.Wake();
    }
    return TRUE_;
}

BOOL GetCursorPos(POINT* point) noexcept
{
    if (!point)
        return FALSE_;
    std::lock_guard lock(Sys().mutex);
    *point = Sys().cursor;
    return TRUE_;
}

BOOL SetCursorPos(int x, int y) noexcept
{
    // Goes through the injection path, so the window under the new position gets its mouse move
    // and the old one its leave.
    ui::MouseMove(POINT { x, y });
    return TRUE_;
}

namespace {
// One cursor shared by all threads; being atomic, it needs no system lock.
std::atomic<HCURSOR> g_cursor { nullptr };
}

HCURSOR SetCursor(HCURSOR cursor) noexcept
{
    return g_cursor.exchange(cursor);
}

HCURSOR GetCursor() noexcept
{
    return g_cursor.load();
}

// Finds the deepest window by rectangles alone. Unlike MouseTarget it ignores capture, sends no
// WM_NCHITTEST, skips a disabled child in favour of the siblings beneath it, and does return a
// disabled top-level window.
HWND WindowFromPoint(POINT point) noexcept
{
    bool swallowed = false;
    std::lock_guard lock(Sys().mutex);
    auto& s = Sys();
    for (HWND top : s.topLevels) {
        auto w = FindLocked(top);
        if (!w || !(w->style & WS_VISIBLE))
            continue;
        RECT r = ScreenRectLocked(*w);
        if (!PtInRect(&r, point))
            continue;
        auto cur = w;
        for (bool descended = true; descended;) {
            descended = false;
            for (HWND c : cur->children) {
                auto cw = FindLocked(c);
                if (!cw || !(cw->style & WS_VISIBLE) || (cw->style & WS_DISABLED))
                    continue;
                RECT cr = ScreenRectLocked(*cw);
                if (PtInRect(&cr, point)) {
                    cur = cw;
                    descended = true;
                    // Must follow the change of `cur` at once, since the loop is walking the
                    // children of the window `cur` named before.
                    break;
                }
            }
        }
        return cur->handle;
    }
    (void)swallowed;
    return nullptr;
}

BOOL TranslateMessage(const MSG* message) noexcept
{
    if (!message || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN))
        return FALSE_;
    int vk = static_cast<int>(message->wParam);
    bool shift = GetKeyState(VK_SHIFT) & 0x8000;
    bool ctrl = GetKeyState(VK_CONTROL) & 0x8000;
    wchar_t c = 0;
    char32_t layout = 0;
    // A character that Key packed into `lParam` wins over the fixed mapping below, which knows
    // just letters, unshifted digits and a few control keys.
    if (LayoutChar(message->lParam, layout))
        c = static_cast<wchar_t>(layout);
    else if (vk >= 'A' && vk <= 'Z')
        c = ctrl ? static_cast<wchar_t>(vk - 'A' + 1) : static_cast<wchar_t>(shift ? vk : vk + 32);
    else if (vk >= '0' && vk <= '9' && !shift)
        c = static_cast<wchar_t>(vk);
    else if (vk == VK_SPACE)
        c = L' ';
    else if (vk == VK_RETURN)
        c = L'\r';
    else if (vk == VK_BACK)
        c = L'\b';
    else if (vk == VK_TAB)
        c = L'\t';
    else if (vk == VK_ESCAPE)
        c = 0x1B;
    if (!c)
        return FALSE_;
    // Posted, not sent, so the character arrives after messages already in the queue. Ctrl with C
    // gives 'C' - 'A' + 1 = 3; a plain A key gives 65 + 32 = 97, a small a.
    PostMessageW(message->hwnd, message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR, c, message->lParam);
    return TRUE_;
}

} // namespace plat

namespace plat::ui {

using namespace win;

void MouseMove(POINT screen)
{
    DeliverMouse(screen, WM_MOUSEMOVE, WM_NCMOUSEMOVE, 0);
}

void MouseButton(POINT screen, Button button, bool down)
{
    int vk = button == Button::Left ? VK_LBUTTON : VK_RBUTTON;
    {
        std::lock_guard lock(Sys().mutex);
        // A press flips the toggle bit and sets the down bit; a release keeps just the toggle.
        // This happens before delivery, so a button-down message carries its own MK_ flag and a
        // button-up does not.
        if (down)
            Sys().keys[vk] = static_cast<BYTE>((Sys().keys[vk] ^ 1) | 0x80);
        else
            Sys().keys[vk] &= 0x01;
    }
    UINT client = button == Button::Left ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                         : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
    // The right button has no non-client message here; 0 makes DeliverMouse drop such a press or
    // release.
    UINT nc = button == Button::Left ? (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP) : 0;
    DeliverMouse(screen, client, nc, 0);
    if (!down && button == Button::Right) {
        bool swallowed = false;
        // The target is looked up anew: the release has just ended the press's hold on the mouse,
        // so without a capture the menu request goes to the window now under the point.
        if (HWND t = MouseTarget(screen, swallowed))
            PostMessageW(t, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(t), MAKELPARAM(screen.x, screen.y));
    }
}

void Click(POINT screen, Button button)
{
    // Forgetting the last press before and after keeps two quick clicks on one spot from merging
    // into a double click.
    ForgetLastPress();
    MouseMove(screen);
    MouseButton(screen, button, true);
    MouseButton(screen, button, false);
    ForgetLastPress();
}

void DoubleClick(POINT screen, Button button)
{
    ForgetLastPress();
    MouseMove(screen);
    // The press memory is kept between the two rounds, so a window whose class has CS_DBLCLKS gets
    // down, up, double click, up; another gets two plain clicks.
    for (int i = 0; i < 2; ++i) {
        MouseButton(screen, button, true);
        MouseButton(screen, button, false);
    }
    ForgetLastPress();
}

void Wheel(POINT screen, int delta)
{
    {
        std::lock_guard lock(Sys().mutex);
        Sys().cursor = screen;
    }
    // The wheel goes where keys go, not to the window under the point; that point only travels
    // along in screen coordinates.
    HWND target = KeyTarget();
    if (target)
        PostMessageW(target, WM_MOUSEWHEEL, MouseKeyFlags() | (static_cast<WPARAM>(delta & 0xFFFF) << 16),
                     MAKELPARAM(screen.x, screen.y));
}

bool ControlCentre(HWND dialog, int id, POINT& screen)
{
    HWND control = GetDlgItem(dialog, id);
    RECT r;
    if (!control || !GetWindowRect(control, &r))
        return false;
    screen = POINT { (r.left + r.right) / 2, (r.top + r.bottom) / 2 };
    return true;
}

// True means the control was found, not that it got the click: the mouse goes through the normal
// routing, so a capture or a window on top takes it.
bool ClickControl(HWND dialog, int id)
{
    POINT p;
    if (!ControlCentre(dialog, id, p))
        return false;
    Click(p);
    return true;
}

void Key(int virtualKey, bool down, char32_t character)
{
    if (virtualKey <= 0 || virtualKey > 255)
        return;
    bool alt;
    bool wasDown;
    {
        std::lock_guard lock(Sys().mutex);
        auto& k = Sys().keys[virtualKey];
        wasDown = k & 0x80;
        // Only the first press flips the toggle bit; repeats while the key is held leave it. From
        // 0, press gives 0x81, release 0x01, the next press 0x80, release 0.
        if (down)
            k = static_cast<BYTE>((wasDown ? k : (k ^ 1)) | 0x80);
        else
            k &= 0x01;
        alt = Sys().keys[VK_MENU] & 0x80;
    }
    HWND target = KeyTarget();
    if (!target)
        return;
    // Alt's state was read after this key's own change, so releasing Alt itself finds it up; the
    // second test still makes that a WM_SYSKEYUP.
    bool sys = alt || virtualKey == VK_MENU;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    // Repeat count 1, bit 29 for Alt held, bit 30 for already down, bit 31 for a release.
    // Releasing a plain held key gives 0xC0000001.
    LPARAM l = 1 | (alt ? (1 << 29) : 0) | (wasDown ? (1 << 30) : 0) | (down ? 0 : static_cast<LPARAM>(1u << 31));
    // Packed into key-down messages only, as those are the ones TranslateMessage turns into
    // characters.
    if (down)
        l = WithLayoutChar(l, character);
    PostMessageW(target, message, static_cast<WPARAM>(virtualKey), l);
}

void PressKey(int virtualKey)
{
    Key(virtualKey, true);
    Key(virtualKey, false);
}

void TypeText(const std::wstring& text)
{
    // Looked up once, so the whole text goes to one window even if the focus moves meanwhile. No
    // key messages are posted and the key state stays as it was.
    HWND target = KeyTarget();
    if (!target)
        return;
    for (wchar_t c : text)
        PostMessageW(target, WM_CHAR, static_cast<WPARAM>(c), 1);
}

} // namespace plat::ui
