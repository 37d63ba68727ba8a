// Default processing: creation text, the default frame (size, hit test, painting, caption
// drag and border sizing), text, erasing, painting, closing, printing into a DC.
#include "WindowSystem.h"

#include "plat/Errors.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

namespace plat::win {

namespace {


// Works out which part of the window a screen point falls on. The styles are copied under the
// lock, and the geometry is worked out after it is released. The tests run from client area to
// sizing edges, caption and plain border, and the first match wins.
LRESULT HitTest(HWND window, POINT screen)
{
    RECT wr;
    DWORD style, exStyle;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return HTNOWHERE;
        style = w->style;
        exStyle = w->exStyle;
    }
    GetWindowRect(window, &wr);
    if (!PtInRect(&wr, screen))
        return HTNOWHERE;
    POINT client = screen;
    ScreenToClient(window, &client);
    RECT cr;
    GetClientRect(window, &cr);
    // From here on the point is inside the window but outside its client area, so only frame parts
    // remain.
    if (PtInRect(&cr, client))
        return HTCLIENT;
    Frame f = DefaultFrame(style, exStyle);
    int x = screen.x - wr.left, y = screen.y - wr.top;
    int w = wr.right - wr.left, h = wr.bottom - wr.top;
    if (style & WS_THICKFRAME) {
        // A corner reaches further along the edge than the border is thick, which makes it easier
        // to grab. With a border of 4 and a corner of 12, the point (8, 2) gives HTTOPLEFT, while
        // (20, 2) gives HTTOP.
        int corner = ScaleForDpi(12);
        bool left = x < f.border, right = x >= w - f.border, top = y < f.border, bottom = y >= h - f.border;
        if (top || bottom || left || right) {
            bool nearLeft = x < corner, nearRight = x >= w - corner, nearTop = y < corner, nearBottom = y >= h - corner;
            if ((top && nearLeft) || (left && nearTop))
                return HTTOPLEFT;
            if ((top && nearRight) || (right && nearTop))
                return HTTOPRIGHT;
            if ((bottom && nearLeft) || (left && nearBottom))
                return HTBOTTOMLEFT;
            if ((bottom && nearRight) || (right && nearBottom))
                return HTBOTTOMRIGHT;
            // Corners have already returned, so at most one edge is left to name here unless the
            // window is very small.
            return top ? HTTOP : bottom ? HTBOTTOM : left ? HTLEFT : HTRIGHT;
        }
    }
    if (f.caption && y >= f.border && y < f.border + f.caption) {
        // Buttons are squares as wide as the caption is high, in the places where
        // PaintDefaultFrame draws them; change both together. With width 200, border 4 and caption
        // 20, Close starts at x = 176, Help covers 156 to 175, and the system menu ends before 24.
        int button = f.caption;
        if ((style & WS_SYSMENU) && x >= w - f.border - button)
            return HTCLOSE;
        if ((style & WS_SYSMENU) && (exStyle & WS_EX_CONTEXTHELP) && x >= w - f.border - 2 * button)
            return HTHELP;
        if ((style & WS_SYSMENU) && x < f.border + button)
            return HTSYSMENU;
        return HTCAPTION;
    }
    // What is left is the border of a window that can't be sized, or one without a caption at that
    // height.
    return HTBORDER;
}

// Moving or sizing with the mouse: a loop of its own until the button is released.
void TrackMoveSize(HWND window, LRESULT hit, POINT start)
{
    // The rectangle at the start of the drag. Each step applies the whole mouse distance to it
    // rather than to the last position, so clamped steps don't add up to a drift.
    RECT origin;
    GetWindowRect(window, &origin);
    SetCapture(window);
    SendMessageW(window, WM_ENTERSIZEMOVE, 0, 0);
    MSG m;
    for (;;) {
        // Checked before each message, because a handler dispatched below may have moved the
        // capture elsewhere, which ends the drag.
        if (GetCapture() != window)
            break;
        // The button may have been let go before this loop began: then the drag ends with the
        // messages already queued.
        if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
            // Blocks for a new message only while the left button is still down; with the button
            // up, no release might ever come to end the wait.
            if (!(GetKeyState(VK_LBUTTON) & 0x8000) || GetMessageW(&m, nullptr, 0, 0) <= 0)
                break;
        }
        // The quit message taken from the queue here is posted again, so that the message loop
        // outside this one also ends.
        if (m.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        // Client mouse messages carry coordinates relative to their own window, non-client ones
        // carry screen coordinates. Only the first kind is converted, so that p and start can be
        // compared.
        bool client = m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP;
        bool frame = m.message == WM_NCMOUSEMOVE || m.message == WM_NCLBUTTONUP;
        if (client || frame) {
            POINT p { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
            if (client)
                ClientToScreen(m.hwnd, &p);
            int dx = p.x - start.x, dy = p.y - start.y;
            // A caption drag shifts the whole rectangle; a sizing drag moves only the edges named
            // by the hit code. A corner code appears in two of the tests below and so moves two
            // edges.
            RECT r = origin;
            if (hit == HTCAPTION)
                OffsetRect(&r, dx, dy);
            if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                r.left += dx;
            if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT)
                r.right += dx;
            if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                r.top += dy;
            if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT)
                r.bottom += dy;
            // The system defaults are filled in before the window is asked, so a window that
            // ignores the message keeps them.
            MINMAXINFO mm {};
            mm.ptMinTrackSize = POINT { GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK) };
            mm.ptMaxTrackSize = POINT { 32767, 32767 };
            SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mm));
            // The clamp moves the dragged edge back and leaves the opposite one in place. With
            // left 100, right 300 and a minimum of 120, dragging the left edge by 150 gives 250,
            // which is pulled back to 180.
            if (r.right - r.left < mm.ptMinTrackSize.x) {
                if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT)
                    r.left = r.right - mm.ptMinTrackSize.x;
                else
                    r.right = r.left + mm.ptMinTrackSize.x;
            }
            if (r.bottom - r.top < mm.ptMinTrackSize.y) {
                if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT)
                    r.top = r.bottom - mm.ptMinTrackSize.y;
                else
                    r.bottom = r.top + mm.ptMinTrackSize.y;
            }
            SetWindowPos(window, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            // Tested after the window was placed, so the release point itself counts as the last
            // step of the drag.
            if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP)
                break;
            continue;
        }
        // Everything but the mouse messages used above still goes to its window, so painting and
        // timers keep running during the drag.
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    // The capture may already belong to another window, which must not lose it here.
    if (GetCapture() == window)
        ReleaseCapture();
    // Sent on each way out of the loop, to match the WM_ENTERSIZEMOVE sent before it.
    SendMessageW(window, WM_EXITSIZEMOVE, 0, 0);
}

// Context help: the next click names the window under it, which is sent WM_HELP; Escape, the
// right button or a lost capture end the mode without help.
void TrackContextHelp(HWND window)
{
    SetCapture(window);
    MSG m;
    for (;;) {
        if (GetCapture() != window)
            break;
        if (GetMessageW(&m, nullptr, 0, 0) <= 0) {
            // The loop outside this one must see the quit message too, so it is posted again.
            if (m.message == WM_QUIT)
                PostQuitMessage(static_cast<int>(m.wParam));
            break;
        }
        if (m.message == WM_LBUTTONDOWN || m.message == WM_NCLBUTTONDOWN) {
            POINT p { GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam) };
            if (m.message == WM_LBUTTONDOWN)
                ClientToScreen(m.hwnd, &p);
            // The capture is given up before WM_HELP is sent, so that a handler which opens a
            // window or takes the capture itself is not disturbed.
            ReleaseCapture();
            HWND target = WindowFromPoint(p);
            // Help goes only to this window or its descendants. A click anywhere else ends the
            // mode and is used up without help.
            if (target && (target == window || IsChild(window, target))) {
                HELPINFO info;
                info.iCtrlId = GetDlgCtrlID(target);
                info.hItemHandle = target;
                info.MousePos = p;
                SendMessageW(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
            }
            break;
        }
        // The cancelling message is not dispatched, so Escape ends the help mode without also
        // reaching the focused control.
        if (m.message == WM_RBUTTONDOWN || m.message == WM_NCRBUTTONDOWN
            || (m.message == WM_KEYDOWN && m.wParam == static_cast<WPARAM>(VK_ESCAPE)))
            break;
        TranslateMessage(&m);
        DispatchMessageW(&m);
    }
    if (GetCapture() == window)
        ReleaseCapture();
}

// A class background is either a real brush handle or a system colour index plus one. Small values
// are taken as colours: COLOR_WINDOW + 1 is 6 and gives the brush of colour 5. Null passes through
// as null, meaning no background.
HBRUSH BackgroundBrush(void* value)
{
    auto v = reinterpret_cast<std::uintptr_t>(value);
    if (v > 0 && v <= static_cast<std::uintptr_t>(kSysColorCount))
        return GetSysColorBrush(static_cast<int>(v - 1)); // COLOR_x + 1
    return static_cast<HBRUSH>(value);
}

// Draws from back to front: border bands, outline, caption strip, title, buttons. The window's
// state is copied under the lock first, so that no drawing call runs while it is held.
void PaintDefaultFrame(HWND window)
{
    DWORD style, exStyle;
    std::wstring title;
    bool active;
    {
        std::lock_guard lock(Sys().mutex);
        auto w = FindLocked(window);
        if (!w)
            return;
        style = w->style;
        exStyle = w->exStyle;
        title = w->text;
        // The colours follow the thread's active window at the time of painting, not a flag passed
        // with a message.
        active = w->thread->active == window;
    }
    Frame f = DefaultFrame(style, exStyle);
    if (!f.border && !f.caption)
        return;
    // The origin of this DC is the window's top left corner, not the client's, so the rectangles
    // below are relative to the window.
    HDC dc = GetWindowDC(window);
    if (!dc)
        return;
    RECT wr;
    GetWindowRect(window, &wr);
    RECT r { 0, 0, wr.right - wr.left, wr.bottom - wr.top };
    RECT cr;
    GetClientRect(window, &cr);
    // GetClientRect starts at (0, 0), so the client rectangle is shifted to its place in the
    // window. With the window at (100, 50) and the client origin at (104, 74) on screen, the shift
    // is (4, 24).
    POINT o { 0, 0 };
    ClientToScreen(window, &o);
    OffsetRect(&cr, o.x - wr.left, o.y - wr.top);
    // The four bands around the client area, each filled by itself: the client's pixels stay as
    // they are (a frame repainted on activation is not followed by an erase of the client).
    HBRUSH border = GetSysColorBrush(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    // The top and bottom bands take the full width and the side bands only the height between
    // them, so no corner is filled twice.
    const RECT bands[] = { { 0, 0, r.right, cr.top }, { 0, cr.bottom, r.right, r.bottom },
        { 0, cr.top, cr.left, cr.bottom }, { cr.right, cr.top, r.right, cr.bottom } };
    for (const RECT& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            FillRect(dc, &band, border);
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (f.caption) {
        // The same strip that HitTest treats as the caption.
        RECT cap { f.border, f.border, r.right - f.border, f.border + f.caption };
        FillRect(dc, &cap, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        LOGFONTW lf {};
        // A negative height asks for the character height without the internal leading.
        lf.lfHeight = -ScaleForDpi(12);
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"Tahoma");
        HFONT font = CreateFontIndirectW(&lf);
        HGDIOBJ old = SelectObject(dc, font);
        RECT text = cap;
        text.left += ScaleForDpi(6);
        const bool help = (style & WS_SYSMENU) && (exStyle & WS_EX_CONTEXTHELP);
        // Room for the buttons is cut off the text rectangle, so a long title ends in an ellipsis
        // before it reaches them.
        if (style & WS_SYSMENU)
            text.right -= f.caption * (help ? 2 : 1);
        DrawTextW(dc, title.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
        if (help) {
            // The help button: a question mark left of the close button.
            RECT mark { cap.right - 2 * f.caption, cap.top, cap.right - f.caption, cap.bottom };
            DrawTextW(dc, L"?", 1, &mark, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
        }
        if (style & WS_SYSMENU) {
            // The close button: a cross.
            int s = f.caption / 4;
            // The cross is centred in the rightmost caption square. With a caption of 20 each arm
            // reaches 5 pixels from the centre.
            int cx = cap.right - f.caption / 2, cy = cap.top + f.caption / 2;
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
            HGDIOBJ oldPen = SelectObject(dc, pen);
            MoveToEx(dc, cx - s, cy - s, nullptr);
            // LineTo leaves out its end point, so the line goes one pixel further to make both
            // halves of the arm equally long.
            LineTo(dc, cx + s + 1, cy + s + 1);
            MoveToEx(dc, cx + s, cy - s, nullptr);
            LineTo(dc, cx - s - 1, cy + s + 1);
            // The pen has to be out of the DC before it is deleted; the same holds for the font
            // below.
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
        SelectObject(dc, old);
        DeleteObject(font);
    }
    ReleaseDC(window, dc);
}

// Prints the parts asked for in flags, background first, then the client area, then the children
// over it. The window draws itself through messages, so its own handlers decide what appears.
void PrintInto(HWND window, HDC dc, LPARAM flags)
{
    if ((flags & PRF_CHECKVISIBLE) && !IsWindowVisible(window))
        return;
    if (flags & PRF_ERASEBKGND)
        SendMessageW(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    if (flags & PRF_CLIENT)
        SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), flags);
    if (flags & PRF_CHILDREN) {
        // A copy of the list, because the handlers called in the loop may create or destroy child
        // windows.
        std::vector<HWND> children;
        if (auto w = Find(window))
            children = w->children;
        // Goes from the last child to the first, so that children earlier in the list are printed
        // later and cover the others.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            if (!IsWindowVisible(*it))
                continue;
            RECT r;
            GetWindowRect(*it, &r);
            POINT p { r.left, r.top };
            ScreenToClient(window, &p);
            int saved = SaveDC(dc);
            // Moves the origin to the child's corner, so that the child can draw from (0, 0) as
            // usual. The clip rectangle that follows is therefore in the child's own coordinates.
            OffsetViewportOrgEx(dc, p.x, p.y, nullptr);
            IntersectClipRect(dc, 0, 0, r.right - r.left, r.bottom - r.top);
            // Visibility was just tested, so that flag is dropped. The others are passed on, and a
            // child that leaves WM_PRINT to DefaultProc prints its own children the same way.
            SendMessageW(*it, WM_PRINT, reinterpret_cast<WPARAM>(dc), flags & ~PRF_CHECKVISIBLE);
            // Undoes both the shifted origin and the clip before the next child.
            RestoreDC(dc, saved);
        }
    }
}

} // namespace

// Handles the messages a window procedure leaves over. Many cases only translate one message into
// another and send it back to the window, so its own procedure can step in at each stage. The lock
// is not held while such messages are sent.
LRESULT DefaultProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    try {
        switch (message) {
        case WM_NCCREATE: {
            auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
            if (cs && cs->lpszName) {
                std::lock_guard lock(Sys().mutex);
                if (auto w = FindLocked(window))
                    w->text = cs->lpszName;
            }
            // Zero would make the creation of the window fail.
            return TRUE_;
        }
        case WM_NCCALCSIZE: {
            auto* r = reinterpret_cast<RECT*>(lParam);
            // Turns the window rectangle into the client rectangle in place. With border 4 and
            // caption 20, (0, 0, 200, 100) becomes (4, 24, 196, 96).
            auto w = Find(window);
            if (!r || !w)
                return 0;
            Frame f = DefaultFrame(w->style, w->exStyle);
            r->left += f.border;
            r->right -= f.border;
            r->top += f.border + f.caption;
            r->bottom -= f.border;
            return 0;
        }
        case WM_NCHITTEST:
            return HitTest(window, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        case WM_VKEYTOITEM:
            return -1; // the list box handles the key itself
        case WM_NCPAINT:
            PaintDefaultFrame(window);
            return 0;
        case WM_NCACTIVATE:
            // Only the frame is marked for repainting, because activation changes nothing but its
            // colours.
            RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
            return TRUE_;
        case WM_NCLBUTTONDOWN: {
            LRESULT hit = static_cast<LRESULT>(wParam);
            POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
            auto w = Find(window);
            if (!w)
                return 0;
            // The edge and corner codes run without a gap from HTLEFT to HTBOTTOMRIGHT, so a range
            // test covers all eight. They count only for a sizable window, while any caption can
            // be dragged. TrackMoveSize returns when the drag is over.
            if (hit == HTCAPTION || (hit >= HTLEFT && hit <= HTBOTTOMRIGHT && (w->style & WS_THICKFRAME)))
                TrackMoveSize(window, hit, p);
            else if (hit == HTCLOSE)
                SendMessageW(window, WM_SYSCOMMAND, SC_CLOSE, lParam);
            else if (hit == HTHELP)
                SendMessageW(window, WM_SYSCOMMAND, SC_CONTEXTHELP, lParam);
            return 0;
        }
        case WM_SETTEXT: {
            const auto* text = reinterpret_cast<const wchar_t*>(lParam);
            {
                std::lock_guard lock(Sys().mutex);
                auto w = FindLocked(window);
                if (!w)
                    return FALSE_;
                // A null text clears the title.
                w->text = text ? text : L"";
                // The new title shows only after the frame is painted again, so the frame is
                // marked and the window's thread is woken to do it.
                w->frameDirty = true;
                PaintMayBeDueLocked();
                w->thread->Wake();
            }
            return TRUE_;
        }
        case WM_GETTEXT: {
            auto* buffer = reinterpret_cast<wchar_t*>(lParam);
            auto w = Find(window);
            // A zero buffer size is turned away here, since wParam - 1 below would wrap round to a
            // huge count.
            if (!w || !buffer || wParam == 0)
                return 0;
            std::lock_guard lock(Sys().mutex);
            // One place is kept for the terminator. For the text Hello and a buffer of 4, three
            // characters and the zero are written and 3 is returned.
            std::size_t n = std::min<std::size_t>(w->text.size(), wParam - 1);
            std::wmemcpy(buffer, w->text.data(), n);
            buffer[n] = 0;
            return static_cast<LRESULT>(n);
        }
        case WM_GETTEXTLENGTH: {
            std::lock_guard lock(Sys().mutex);
            auto w = FindLocked(window);
            return w ? static_cast<LRESULT>(w->text.size()) : 0;
        }
        case WM_ERASEBKGND: {
            auto w = Find(window);
            if (!w)
                return 0;
            HBRUSH brush = BackgroundBrush(w->cls.hbrBackground);
            // Zero tells the sender that the background was not erased.
            if (!brush)
                return 0;
            RECT r;
            GetClientRect(window, &r);
            FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT ps;
            // Nothing is drawn, but the pair marks the window as painted; without it WM_PAINT
            // would keep coming.
            BeginPaint(window, &ps);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_PRINT:
            PrintInto(window, reinterpret_cast<HDC>(wParam), lParam);
            return 0;
        case WM_CLOSE:
            DestroyWindow(window);
            return 0;
        case WM_SYSCOMMAND:
            // A greyed Close in the system menu stops the caption button and Alt+F4 too.
            if ((wParam & 0xFFF0) == SC_CLOSE && SystemCloseEnabled(window))
                SendMessageW(window, WM_CLOSE, 0, 0);
            // The low four bits of wParam are not part of the command, so they are masked off
            // before comparing.
            if ((wParam & 0xFFF0) == SC_CONTEXTHELP)
                TrackContextHelp(window);
            return 0;
        case WM_SYSKEYDOWN:
            // Alt held when the key went down: the message's context bit.
            if (wParam == static_cast<WPARAM>(VK_F4) && (lParam & (LPARAM { 1 } << 29))) {
                // The key arrives at the focused control, but the top-level window is the one to
                // close.
                HWND root = GetAncestor(window, GA_ROOT);
                SendMessageW(root, WM_SYSCOMMAND, SC_CLOSE, 0);
            }
            return 0;
        case WM_WINDOWPOSCHANGED: {
            auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
            if (!pos)
                return 0;
            // Size and move are reported separately, and only when the flags say they took part in
            // the change. The client rectangle starts at zero, so its right and bottom are the new
            // width and height.
            if (!(pos->flags & SWP_NOSIZE)) {
                RECT c;
                GetClientRect(window, &c);
                SendMessageW(window, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
            }
            if (!(pos->flags & SWP_NOMOVE))
                SendMessageW(window, WM_MOVE, 0, MAKELPARAM(pos->x, pos->y));
            return 0;
        }
        case WM_MOUSEACTIVATE: {
            HWND parent = GetParent(window);
            auto w = Find(window);
            // A child asks its parent first, and any nonzero answer from there decides.
            if (w && w->parent && parent) {
                LRESULT r = SendMessageW(parent, WM_MOUSEACTIVATE, wParam, lParam);
                if (r)
                    return r;
            }
            return MA_ACTIVATE;
        }
        case WM_ACTIVATE:
            if ((wParam & 0xFFFF) != WA_INACTIVE) {
                HWND focus = GetFocus();
                // A focus that is already on this window or inside it stays where it is.
                if (!focus || (focus != window && !IsChild(window, focus)))
                    SetFocus(window);
            }
            return 0;
        case WM_MOUSEWHEEL:
        case WM_HELP:
        case WM_CONTEXTMENU: {
            auto w = Find(window);
            // Unhandled, these climb from parent to parent and end with 0 at a window that has
            // none.
            if (w && w->parent)
                return SendMessageW(w->parent, message, wParam, lParam);
            return 0;
        }
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC: {
            HDC dc = reinterpret_cast<HDC>(wParam);
            bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            // The text background gets the same colour as the returned brush, so no differently
            // coloured box shows behind the letters. Edit fields and lists use the window colour,
            // the rest the button face.
            SetBkColor(dc, GetSysColor(field ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(field ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        case WM_GETMINMAXINFO:
        case WM_SETCURSOR:
        case WM_GETDLGCODE:
        case WM_PRINTCLIENT:
        default:
            // For WM_GETMINMAXINFO this leaves the sender's values untouched, which TrackMoveSize
            // relies on.
            return 0;
        }
    } catch (...) {
        // The function is noexcept, so an exception that got past this point would end the
        // program.
        return 0;
    }
}

} // namespace plat::win
