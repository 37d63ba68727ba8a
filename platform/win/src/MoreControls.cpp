// Edit, list box, combo box (with its drop-down list), scroll bar, trackbar and up-down:
// flat look, the messages the user interface sends, notifications as the system sends them.
#include "ControlSupport.h"

#include "plat/Controls.h"
#include "plat/UiDriver.h"

#include <algorithm>
#include <cwctype>
#include <utility>

namespace plat::win {

constexpr int kScrollWidth = 17;

// Scales the width given for 96 dpi, rounding to nearest: at 144 dpi 17 becomes 25.5 and so 26.
// Painting and hit testing both use this value and have to agree on it.
int ScaledScroll() { return MulDiv(kScrollWidth, gfx::ScreenDpi(), 96); }

DWORD StyleOf(HWND h) { return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)); }

// Measures on a memory device context, so no window is needed. A null font stands for the default
// control font, the same fallback the paint functions use.
int TextHeight(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font ? font : DefaultControlFont());
    TEXTMETRICW tm {};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    DeleteDC(dc);
    return tm.tmHeight;
}

// With `horizontal` set, `up` means left. The half-width s is a fifth of the shorter side but at
// least 2. In a 17 by 17 box s is 3: a down arrow has its base from cx - 3 to cx + 3 at cy - 1 and
// its tip at cy + 2. Division truncates towards zero, so the up arrow is the exact mirror image.
void DrawArrow(HDC dc, RECT r, bool up, bool horizontal)
{
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    int s = std::max<int>(2, std::min(r.right - r.left, r.bottom - r.top) / 5);
    POINT p[3];
    if (horizontal) {
        int d = up ? -1 : 1;
        p[0] = POINT { cx - d * s / 2, cy - s };
        p[1] = POINT { cx - d * s / 2, cy + s };
        p[2] = POINT { cx + d * s / 2 + d, cy };
    } else {
        int d = up ? -1 : 1;
        p[0] = POINT { cx - s, cy - d * s / 2 };
        p[1] = POINT { cx + s, cy - d * s / 2 };
        p[2] = POINT { cx, cy + d * s / 2 + d };
    }
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_BTNTEXT));
    // The null pen leaves the outline out, so the triangle is made of the brush fill alone.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    Polygon(dc, p, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
}

// ---------------------------------------------------------------- scroll model

void PaintScroll(HDC dc, RECT r, const ScrollModel& m, bool vertical, bool enabled)
{
    FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    // The thickness also serves as the length of each arrow box, which makes them square.
    // ScrollHit computes it the same way; the two must change together or clicks will miss what is
    // painted.
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    RECT first = r, second = r;
    if (vertical) {
        first.bottom = r.top + thick;
        second.top = r.bottom - thick;
    } else {
        first.right = r.left + thick;
        second.left = r.right - thick;
    }
    FillRect(dc, &first, GetSysColorBrush(COLOR_BTNFACE));
    FillRect(dc, &second, GetSysColorBrush(COLOR_BTNFACE));
    DrawArrow(dc, first, true, !vertical);
    DrawArrow(dc, second, false, !vertical);
    // A disabled bar keeps its track and arrows but shows no thumb.
    if (!enabled)
        return;
    int length = (vertical ? r.bottom - r.top : r.right - r.left) - 2 * thick;
    // A track of 8 pixels or less is left without a thumb. This also keeps a negative length, from
    // a bar shorter than its two arrows, away from Thumb.
    if (length <= 8)
        return;
    // Thumb works in track coordinates, so its start is counted from the end of the first arrow
    // box and `thick` has to be added to place it in the bar.
    auto [start, size] = m.Thumb(length);
    RECT thumb = r;
    if (vertical) {
        thumb.top = r.top + thick + start;
        thumb.bottom = thumb.top + size;
        InflateRect(&thumb, -2, 0);
    } else {
        thumb.left = r.left + thick + start;
        thumb.right = thumb.left + size;
        InflateRect(&thumb, 0, -2);
    }
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
}

// Which part of a scroll bar in `r` the point hits: a scroll code, or SB_THUMBTRACK.
WORD ScrollHit(RECT r, const ScrollModel& m, bool vertical, POINT p)
{
    int thick = vertical ? r.right - r.left : r.bottom - r.top;
    int along = vertical ? p.y - r.top : p.x - r.left;
    int length = (vertical ? r.bottom - r.top : r.right - r.left);
    // Each region includes its first pixel and excludes its last bound. In a vertical bar 17 wide
    // and 117 high, y below 17 is line up and y from 100 on is line down. If the thumb starts at
    // 20 with size 30, y = 30 gives t = 13, a page up, and y = 40 gives t = 23, the thumb.
    if (along < thick)
        return SB_LINEUP;
    if (along >= length - thick)
        return SB_LINEDOWN;
    auto [start, size] = m.Thumb(length - 2 * thick);
    int t = along - thick;
    if (t < start)
        return SB_PAGEUP;
    if (t >= start + size)
        return SB_PAGEDOWN;
    return SB_THUMBTRACK;
}

// Moves the position by one scroll code and returns the result. A page counts as at least 1, so
// paging still moves a model whose page is 0. Steps may overshoot; the Clamp after the switch
// deals with that. Codes without a case, such as SB_THUMBTRACK, leave the position to Clamp alone.
int ApplyScroll(ScrollModel& m, WORD code, int line)
{
    int page = std::max<int>(static_cast<int>(m.page), 1);
    switch (code) {
    case SB_LINEUP:
        m.pos -= line;
        break;
    case SB_LINEDOWN:
        m.pos += line;
        break;
    case SB_PAGEUP:
        m.pos -= page;
        break;
    case SB_PAGEDOWN:
        m.pos += page;
        break;
    case SB_TOP:
        m.pos = m.min;
        break;
    case SB_BOTTOM:
        m.pos = m.MaxPos();
        break;
    default:
        break;
    }
    m.Clamp();
    return m.pos;
}

namespace {

// ---------------------------------------------------------------- scroll bar control

struct ScrollBarState : ControlState {
    ScrollModel model;
};

LRESULT ScrollBarProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<ScrollBarState>(h, message);
    // Without state there is nothing to paint or scroll, so the message gets the default
    // treatment. The other window procedures here begin the same way.
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    bool vertical = StyleOf(h) & SBS_VERT;
    RECT r;
    GetClientRect(h, &r);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintScroll(dc, r, st->model, vertical, IsWindowEnabled(h)); });
        return 0;
    case WM_ERASEBKGND:
        // Reports the background as erased: painting covers the whole client area, and a separate
        // erase before it would only flicker.
        return 1;
    case WM_LBUTTONDOWN: {
        WORD code = ScrollHit(r, st->model, vertical, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        // Pressing the thumb is swallowed: no drag starts and the owner hears nothing.
        if (code == SB_THUMBTRACK)
            return 0;
        // The owner moves the position (as the system's scroll bars leave it to the owner).
        SendMessageW(GetParent(h), vertical ? WM_VSCROLL : WM_HSCROLL, code, reinterpret_cast<LPARAM>(h));
        SendMessageW(GetParent(h), vertical ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(h));
        return 0;
    }
    case SBM_SETSCROLLINFO:
        if (auto* info = reinterpret_cast<const SCROLLINFO*>(lParam))
            st->model.Set(*info);
        if (wParam)
            InvalidateRect(h, nullptr, TRUE_);
        return st->model.pos;
    case SBM_GETSCROLLINFO:
        if (auto* info = reinterpret_cast<SCROLLINFO*>(lParam)) {
            st->model.Get(*info);
            return TRUE_;
        }
        return FALSE_;
    // Returns the position from before the change. As with the other messages that set values, the
    // owner gets no scroll notification for it.
    case SBM_SETPOS: {
        int old = st->model.pos;
        st->model.pos = static_cast<int>(wParam);
        st->model.Clamp();
        if (lParam)
            InvalidateRect(h, nullptr, TRUE_);
        return old;
    }
    case SBM_GETPOS:
        return st->model.pos;
    case SBM_SETRANGE:
        st->model.min = static_cast<int>(wParam);
        // A maximum below the minimum is raised to it, so the range cannot run backwards.
        st->model.max = std::max(static_cast<int>(wParam), static_cast<int>(lParam));
        st->model.Clamp();
        return st->model.pos;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- edit

struct EditState : ControlState {
    // The anchor of the selection. It stays put while Shift and the arrow keys move selEnd, so it
    // can lie on either side of selEnd; code that needs an ordered pair takes min and max.
    std::size_t selStart { 0 };
    // The moving end, which is also the insertion point. Equal ends mean no selection, just a
    // caret.
    std::size_t selEnd { 0 };
    // Longest text, in characters, that ReplaceSelection may produce. Text set through WM_SETTEXT
    // is not measured against it.
    std::size_t limit { 30000 };
    wchar_t password { L'*' };
    bool focused { false };
    // Mirrors ES_READONLY: read from the style at creation and written back to it by
    // EM_SETREADONLY.
    bool readOnly { false };
};

// The text as it appears on screen. A masked text has as many characters as the real one, so
// selection indices fit both; whatever measures for painting, the caret or the mouse has to use
// this string.
std::wstring Shown(HWND h, const EditState& st, const std::wstring& text)
{
    // A password character of 0 shows the text as it is.
    if ((StyleOf(h) & ES_PASSWORD) && st.password)
        return std::wstring(text.size(), st.password);
    return text;
}

void PaintEdit(HWND h, HDC dc, EditState& st)
{
    RECT r;
    GetClientRect(h, &r);
    DWORD style = StyleOf(h);
    bool enabled = IsWindowEnabled(h);
    // The text colour the colour handler sets is the text's; a disabled edit writes grey.
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The default text colour is set first so that the handler can override it, and the result is
    // read back on the next line. A disabled or read-only edit asks for colours as a static
    // control does.
    HBRUSH background = ControlColors(h, dc, (enabled && !st.readOnly) ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    const COLORREF textColour = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_WINDOW));
    if (style & WS_BORDER) {
        FrameRect(dc, &r, GetSysColorBrush(st.focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        InflateRect(&r, -1, -1);
    }
    InflateRect(&r, -2, 0);
    std::wstring text = Shown(h, st, WindowText(h));
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, textColour);
    bool multi = style & ES_MULTILINE;
    UINT format = DT_NOPREFIX | DT_EDITCONTROL | (multi ? DT_WORDBREAK : (DT_SINGLELINE | DT_VCENTER));
    format |= (style & ES_CENTER) ? DT_CENTER : (style & ES_RIGHT) ? DT_RIGHT : DT_LEFT;
    // Orders the two ends, since a selection made backwards has its anchor on the right.
    std::size_t a = std::min(st.selStart, st.selEnd), b = std::max(st.selStart, st.selEnd);
    if (st.focused && a != b && !multi) {
        // The selection: highlighted behind its characters.
        SIZE before {}, sel {};
        // The highlight starts where the text before the selection ends and is as wide as the
        // selected characters measured on their own. It is filled before DrawTextW runs, so that
        // the characters land on top of it.
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(a), &before);
        GetTextExtentPoint32W(dc, text.c_str() + a, static_cast<int>(b - a), &sel);
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        int top = (r.top + r.bottom - tm.tmHeight) / 2;
        RECT hl { r.left + before.cx, top, r.left + before.cx + sel.cx, top + tm.tmHeight };
        FillRect(dc, &hl, GetSysColorBrush(COLOR_HIGHLIGHT));
    }
    DrawTextW(dc, text.c_str(), -1, &r, format);
    if (st.focused && a == b && !multi) {
        // The caret stands at the insertion point while the edit owns the thread's caret and
        // nobody hid it (HideCaret).
        SIZE before {};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(a), &before);
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        int top = (r.top + r.bottom - tm.tmHeight) / 2;
        // Painting also moves the thread's caret to the spot it has just measured, so the caret's
        // reported position follows each repaint. The visible bar is drawn here, one pixel wide,
        // and only while the caret is shown.
        ui::CaretState shown = ui::CurrentCaret();
        if (shown.owner == h)
            SetCaretPos(r.left + before.cx, top);
        if (shown.owner == h && shown.shown) {
            RECT caret { r.left + before.cx, top, r.left + before.cx + 1, top + tm.tmHeight };
            FillRect(dc, &caret, GetSysColorBrush(COLOR_WINDOWTEXT));
        }
    }
    SelectObject(dc, oldFont);
}

// Left edge of a single-line edit's text in client coordinates, as painted.
int EditTextLeft(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    // One pixel for the border and two of inset, the same amounts PaintEdit shrinks its rectangle
    // by: text in a bordered edit starts at x = 3. If the inset changes there, it has to change
    // here, or clicks and the caret drift from the text.
    return r.left + ((StyleOf(h) & WS_BORDER) ? 1 : 0) + 2;
}

// Width of the first `count` characters of the text as painted, with the edit's font.
int EditTextWidth(HWND h, EditState& st, const std::wstring& text, std::size_t count)
{
    // Measuring needs the font that PaintEdit uses. A count beyond the end of the text is cut to
    // its length.
    HDC dc = GetDC(h);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SIZE size {};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(std::min(count, text.size())), &size);
    SelectObject(dc, oldFont);
    ReleaseDC(h, dc);
    return size.cx;
}

// The character boundary nearest to client x on a single line.
std::size_t EditCharAt(HWND h, EditState& st, int x)
{
    std::wstring text = Shown(h, st, WindowText(h));
    int offset = x - EditTextLeft(h);
    int previous = 0;
    for (std::size_t i = 1; i <= text.size(); ++i) {
        int width = EditTextWidth(h, st, text, i);
        // Compares with the midpoint of each character. With prefix widths 7 and 14, offset 3 is
        // below (0 + 7 + 1) / 2 = 4 and gives boundary 0; offset 4 moves on and is below 11,
        // giving 1. A point left of the text gives 0, one past the end gives the text's length.
        if (offset < (previous + width + 1) / 2)
            return i - 1;
        previous = width;
    }
    return text.size();
}

// The common path for typing, deleting and EM_REPLACESEL. It swaps the selected characters for
// `insert`, filtered by the edit's style and cut to the limit, and leaves the caret behind what
// was inserted. An empty `insert` simply deletes the selection.
void ReplaceSelection(HWND h, EditState& st, const std::wstring& insert, bool notify)
{
    std::wstring text = WindowText(h);
    // Both ends are limited to the present length, so that replace gets a start inside the text.
    std::size_t a = std::min({ st.selStart, st.selEnd, text.size() });
    std::size_t b = std::min(std::max(st.selStart, st.selEnd), text.size());
    std::wstring piece = insert;
    if (StyleOf(h) & ES_NUMBER)
        std::erase_if(piece, [](wchar_t c) { return !std::iswdigit(c); });
    if (!(StyleOf(h) & ES_MULTILINE))
        std::erase_if(piece, [](wchar_t c) { return c == L'\r' || c == L'\n'; });
    // Room is the limit less what remains once the selection is removed. With limit 10, 8
    // characters and 3 of them selected, 5 remain and 5 fit. Comparing first keeps the unsigned
    // subtraction from wrapping when the text is already longer than the limit.
    std::size_t room = st.limit > text.size() - (b - a) ? st.limit - (text.size() - (b - a)) : 0;
    bool cut = piece.size() > room;
    if (cut)
        piece.resize(room);
    text.replace(a, b - a, piece);
    // Goes straight to DefWindowProcW. Sending WM_SETTEXT to the edit would run EditProc's own
    // handler, which puts the caret at 0 and reports EN_CHANGE by itself.
    DefWindowProcW(h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    st.selStart = st.selEnd = a + piece.size();
    InvalidateRect(h, nullptr, TRUE_);
    // Sent after the shortened text is in place, so the parent reads the final content. It does
    // not depend on `notify`.
    if (cut)
        NotifyParent(h, EN_MAXTEXT);
    if (notify) {
        NotifyParent(h, EN_UPDATE);
        NotifyParent(h, EN_CHANGE);
    }
}

LRESULT EditProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<EditState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        st->readOnly = StyleOf(h) & ES_READONLY;
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintEdit(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS: {
        // The focused edit owns the thread's caret, shown, one pixel wide and a line high.
        HDC dc = GetDC(h);
        HGDIOBJ oldFont = SelectObject(dc, st->font ? st->font : DefaultControlFont());
        TEXTMETRICW tm {};
        GetTextMetricsW(dc, &tm);
        SelectObject(dc, oldFont);
        ReleaseDC(h, dc);
        CreateCaret(h, nullptr, 1, tm.tmHeight);
        ShowCaret(h);
        st->focused = true;
        InvalidateRect(h, nullptr, TRUE_);
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    }
    case WM_KILLFOCUS:
        st->focused = false;
        InvalidateRect(h, nullptr, TRUE_);
        NotifyParent(h, EN_KILLFOCUS);
        // Only a caret the edit still owns is destroyed. The EN_KILLFOCUS just sent may have let
        // another window create its own.
        if (ui::CurrentCaret().owner == h)
            DestroyCaret();
        return 0;
    case WM_LBUTTONDOWN:
        // Focus comes first, so that the EN_SETFOCUS handling is over before the click places the
        // caret.
        SetFocus(h);
        // The caret goes to the boundary under the pointer; a multi-line edit, whose lines are
        // not measured, puts it at the end.
        st->selStart = st->selEnd
            = (StyleOf(h) & ES_MULTILINE) ? WindowText(h).size() : EditCharAt(h, *st, GET_X_LPARAM(lParam));
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_GETDLGCODE: {
        LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // A multi-line edit that wants Return claims all keys; otherwise a dialog would take Enter
        // for its default button.
        if ((StyleOf(h) & ES_MULTILINE) && (StyleOf(h) & ES_WANTRETURN))
            code |= DLGC_WANTALLKEYS;
        return code;
    }
    case WM_CHAR: {
        if (st->readOnly)
            return 0;
        wchar_t c = static_cast<wchar_t>(wParam);
        // Backspace with nothing selected first selects the character to the left and then deletes
        // the selection: in "abc" with the caret at 3 the selection becomes 2 to 3 and "ab" is
        // left.
        if (c == L'\b') {
            if (st->selStart == st->selEnd && st->selStart > 0)
                --st->selStart;
            ReplaceSelection(h, *st, L"", true);
        } else if (c == L'\r') {
            if (StyleOf(h) & ES_MULTILINE)
                ReplaceSelection(h, *st, L"\r\n", true);
        } else if (c >= L' ') {
            // ReplaceSelection would drop the character as well, but only after deleting the
            // selection. Returning here keeps the selected text and lets the user hear the
            // refusal.
            if ((StyleOf(h) & ES_NUMBER) && !std::iswdigit(c)) {
                MessageBeep(0);
                return 0;
            }
            ReplaceSelection(h, *st, std::wstring(1, c), true);
        }
        return 0;
    }
    case WM_KEYDOWN: {
        std::size_t n = WindowText(h).size();
        bool shift = GetKeyState(VK_SHIFT) & 0x8000;
        // Keys move the end that carries the caret. The cases that break out of the switch only
        // compute the new place; those that edit or select return by themselves.
        std::size_t caret = st->selEnd;
        switch (static_cast<int>(wParam)) {
        case VK_LEFT:
            caret = caret ? caret - 1 : 0;
            break;
        case VK_RIGHT:
            caret = std::min(caret + 1, n);
            break;
        case VK_HOME:
            caret = 0;
            break;
        case VK_END:
            caret = n;
            break;
        case VK_DELETE:
            if (!st->readOnly) {
                // Delete mirrors Backspace: without a selection it takes in the character to the
                // right, if there is one, and then removes it.
                if (st->selStart == st->selEnd)
                    st->selEnd = std::min(st->selEnd + 1, n);
                ReplaceSelection(h, *st, L"", true);
            }
            return 0;
        case 'A': // Ctrl+A selects the whole text: what is typed next replaces it
            // Alt together with Ctrl is turned down because AltGr arrives as that pair and belongs
            // to typing a character.
            if (!(GetKeyState(VK_CONTROL) & 0x8000) || (GetKeyState(VK_MENU) & 0x8000))
                return 0;
            st->selStart = 0;
            st->selEnd = n;
            InvalidateRect(h, nullptr, TRUE_);
            return 0;
        default:
            return 0;
        }
        st->selEnd = caret;
        // Without Shift the anchor follows the caret and the selection collapses. With Shift it
        // stays: from caret 2, Shift+Right twice gives start 2 and end 4.
        if (!shift)
            st->selStart = caret;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    }
    case EM_GETSEL: {
        auto a = static_cast<DWORD>(std::min(st->selStart, st->selEnd));
        auto b = static_cast<DWORD>(std::max(st->selStart, st->selEnd));
        if (wParam)
            *reinterpret_cast<DWORD*>(wParam) = a;
        if (lParam)
            *reinterpret_cast<DWORD*>(lParam) = b;
        // The packed result has 16 bits for each end, so texts longer than 65535 characters need
        // the pointers. The mask clears the upper half that sign extension could fill in a 64-bit
        // result.
        return static_cast<LRESULT>(MAKELPARAM(static_cast<int>(a), static_cast<int>(b)) & 0xFFFFFFFF);
    }
    case EM_SETSEL: {
        std::size_t n = WindowText(h).size();
        // A negative value stands for the end of the text and larger ones are cut to it, so 0 and
        // -1 select everything. wParam passes through int below, so that a 32-bit -1 is still seen
        // as negative.
        auto pos = [&](LPARAM v) { return v < 0 ? n : std::min(static_cast<std::size_t>(v), n); };
        st->selStart = pos(static_cast<LPARAM>(static_cast<std::intptr_t>(static_cast<int>(wParam))));
        st->selEnd = pos(lParam);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    }
    case EM_REPLACESEL:
        if (auto* text = reinterpret_cast<const wchar_t*>(lParam))
            ReplaceSelection(h, *st, text, false);
        return 0;
    case EM_SCROLLCARET: // the whole line is always shown
        return TRUE_;
    case EM_CHARFROMPOS: // line 0 in the high word
        return static_cast<LRESULT>(
            EditCharAt(h, *st, static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)))));
    case EM_POSFROMCHAR: {
        std::wstring text = Shown(h, *st, WindowText(h));
        // An index equal to the length is accepted: it is the position behind the last character.
        if (wParam > text.size())
            return -1;
        RECT r;
        GetClientRect(h, &r);
        int x = EditTextLeft(h) + EditTextWidth(h, *st, text, wParam);
        return static_cast<LRESULT>(MAKELPARAM(x, r.top));
    }
    case EM_SETLIMITTEXT:
        // Zero asks for the largest limit instead of for no text at all. Text that is already
        // longer is not cut.
        st->limit = wParam ? wParam : 0x7FFFFFFE;
        return 0;
    case EM_GETLIMITTEXT:
        return static_cast<LRESULT>(st->limit);
    case EM_SETPASSWORDCHAR:
        st->password = static_cast<wchar_t>(wParam);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case EM_GETPASSWORDCHAR:
        return (StyleOf(h) & ES_PASSWORD) ? st->password : 0;
    case EM_SETMARGINS:
        return 0; // the text keeps its fixed inset
    case EM_SETREADONLY:
        st->readOnly = wParam != 0;
        // The style bit is kept in step with the flag, so that code reading GWL_STYLE sees the
        // same state as the editing code.
        SetWindowLongPtrW(h, GWL_STYLE,
                          static_cast<LONG_PTR>(st->readOnly ? (StyleOf(h) | ES_READONLY) : (StyleOf(h) & ~ES_READONLY)));
        InvalidateRect(h, nullptr, TRUE_);
        return TRUE_;
    case EM_GETLINECOUNT: {
        std::wstring text = WindowText(h);
        // Counts line feeds and adds one, so an empty text has one line and "ab\r\ncd" has two.
        return 1 + std::count(text.begin(), text.end(), L'\n');
    }
    case WM_SETTEXT: {
        LRESULT r = CommonControlMessage(h, *st, message, wParam, lParam);
        // The old indices may lie beyond the new text, so the caret returns to the start before
        // the parent is told. A combo box's field reports through this same EN_CHANGE, which is
        // why the box raises settingEdit around its own writes.
        st->selStart = st->selEnd = 0;
        NotifyParent(h, EN_CHANGE);
        return r;
    }
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- list box

struct Item {
    std::wstring text;
    // A value the program attaches to the row. It is passed along to the owner when the row is
    // drawn and is otherwise only stored and returned.
    ULONG_PTR data { 0 };
    int height { 0 }; // a row of an LBS_OWNERDRAWVARIABLE list: as its owner measured it
};

struct ListState : ControlState {
    std::vector<Item> items;
    // Index of the selected row, -1 for none. Inserting and deleting shift it so that it stays
    // with its item.
    int selected { -1 };
    // Index of the first row shown. Painting, hit testing and the scroll bar all start from it;
    // MaxTop gives its upper bound.
    int top { 0 };
    // Zero means not measured yet; ItemHeight fills it when it is first needed.
    int itemHeight { 0 };
    bool focused { false };
    HWND notifyTo { nullptr }; // a combo box owning this list
};

bool Sorted(HWND h) { return StyleOf(h) & LBS_SORT; }

// Works out the common row height once and keeps it. The struct sent to an owner-drawn list's
// parent already carries the font's height, so a parent that leaves the message alone gets that.
// The result is at least 1, which VisibleCount relies on when it divides by it.
int ItemHeight(HWND h, ListState& st)
{
    if (!st.itemHeight) {
        st.itemHeight = TextHeight(st.font) + 2;
        if (StyleOf(h) & LBS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_LISTBOX;
            mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            mi.itemHeight = static_cast<UINT>(st.itemHeight);
            SendMessageW(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
            st.itemHeight = std::max<int>(1, static_cast<int>(mi.itemHeight));
        }
    }
    return st.itemHeight;
}

// The client area inside the border. The scroll bar, when there is one, is drawn within this area,
// so callers take its width off themselves.
RECT ListArea(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    if (StyleOf(h) & WS_BORDER)
        InflateRect(&r, -1, -1);
    return r;
}

// The rows of an LBS_OWNERDRAWVARIABLE list each have the height their owner gave them.
bool VariableRows(HWND h) { return StyleOf(h) & LBS_OWNERDRAWVARIABLE; }

int RowHeight(HWND h, ListState& st, int row)
{
    // A row that is out of range or has no height of its own falls back to the common height.
    // VisibleCount needs this, since it counts on past the last row.
    if (VariableRows(h) && row >= 0 && row < static_cast<int>(st.items.size())
        && st.items[static_cast<std::size_t>(row)].height > 0)
        return st.items[static_cast<std::size_t>(row)].height;
    return ItemHeight(h, st);
}

// The height of the rows [from, to).
int RowsHeight(HWND h, ListState& st, int from, int to)
{
    // Equal heights allow a plain multiplication, with an inverted range counted as 0. Only
    // variable rows have to be added up one by one.
    if (!VariableRows(h))
        return std::max(0, to - from) * ItemHeight(h, st);
    int sum = 0;
    for (int i = from; i < to; ++i)
        sum += RowHeight(h, st, i);
    return sum;
}

int AreaHeight(HWND h)
{
    RECT r = ListArea(h);
    return r.bottom - r.top;
}

bool HasScrollBar(HWND h, ListState& st)
{
    // Needs both the style and more rows than fit: with rows 17 high and an area of 100, five rows
    // take 85 and show no bar, six take 102 and do.
    return (StyleOf(h) & WS_VSCROLL) && RowsHeight(h, st, 0, static_cast<int>(st.items.size())) > AreaHeight(h);
}

// The whole rows shown from the top row on (past the last row counted at the list's height).
int VisibleCount(HWND h, ListState& st)
{
    const int area = AreaHeight(h);
    if (!VariableRows(h))
        return std::max(1, area / ItemHeight(h, st));
    int count = 0;
    for (int used = 0, i = st.top; used + RowHeight(h, st, i) <= area; ++i, ++count)
        used += RowHeight(h, st, i);
    // At least 1 even when the area is lower than a single row, so paging by this count always
    // moves.
    return std::max(1, count);
}

// The highest top row that leaves no empty space below the last row.
int MaxTop(HWND h, ListState& st)
{
    const int n = static_cast<int>(st.items.size()), area = AreaHeight(h);
    int fit = 0;
    // Fills the area from the last row upwards. With ten rows 20 high and an area of 70, three fit
    // and the highest top is 7. At least one row is counted as fitting, so a last row taller than
    // the area can still be scrolled to; an empty list gives 0.
    for (int used = 0, i = n - 1; i >= 0 && used + RowHeight(h, st, i) <= area; --i, ++fit)
        used += RowHeight(h, st, i);
    return std::max(0, n - std::max(1, fit));
}

// The row's top relative to the list area's top.
int RowOffset(HWND h, ListState& st, int row)
{
    // Rows scrolled off above the top get a negative offset, so LB_GETITEMRECT can answer for them
    // too.
    return row >= st.top ? RowsHeight(h, st, st.top, row) : -RowsHeight(h, st, row, st.top);
}

// The row at a height `y` below the list area's top (negative: above it); the row count when it
// lies below the last row.
int RowAtOffset(HWND h, ListState& st, int y)
{
    const int n = static_cast<int>(st.items.size());
    int row = st.top;
    if (y < 0) {
        for (int above = -y; row > 0 && above >= RowHeight(h, st, row - 1); --row)
            above -= RowHeight(h, st, row - 1);
        return row;
    }
    // Takes row heights off until the rest falls inside a row. With top 2, rows 20 high and y =
    // 45, the rest goes 45, 25, 5 and the row is 4.
    for (int below = y; row < n && below >= RowHeight(h, st, row); ++row)
        below -= RowHeight(h, st, row);
    return row;
}

// A snapshot for painting or hit testing the built-in bar, in units of rows. Changes to it do not
// reach the list by themselves: the mouse handler stores the position from ApplyScroll back into
// `top`.
ScrollModel ListScroll(HWND h, ListState& st)
{
    ScrollModel m;
    m.min = 0;
    m.max = std::max(0, static_cast<int>(st.items.size()) - 1);
    m.page = static_cast<UINT>(VisibleCount(h, st));
    m.pos = st.top;
    return m;
}

void PaintList(HWND h, HDC dc, ListState& st)
{
    RECT full;
    GetClientRect(h, &full);
    HBRUSH background = ControlColors(h, dc, WM_CTLCOLORLISTBOX);
    FillRect(dc, &full, background ? background : GetSysColorBrush(COLOR_WINDOW));
    if (StyleOf(h) & WS_BORDER)
        FrameRect(dc, &full, GetSysColorBrush(st.focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    RECT r = ListArea(h);
    bool scroll = HasScrollBar(h, st);
    if (scroll) {
        RECT bar { r.right - ScaledScroll(), r.top, r.right, r.bottom };
        PaintScroll(dc, bar, ListScroll(h, st), true, IsWindowEnabled(h));
        // The rows give up the width of the bar, so neither their highlight nor their text runs
        // beneath it.
        r.right = bar.left;
    }
    // The last row may be only partly visible; the clip region keeps it off the border and the
    // scroll bar. RestoreDC takes the clip away again.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, r.left, r.top, r.right, r.bottom);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    bool ownerDraw = StyleOf(h) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE);
    // The step adds row i's height before i is incremented, and the order matters as soon as rows
    // differ in height.
    for (int i = st.top, y = r.top; i < static_cast<int>(st.items.size()); y += RowHeight(h, st, i), ++i) {
        RECT item { r.left, y, r.right, y + RowHeight(h, st, i) };
        if (item.top >= r.bottom)
            break;
        bool sel = i == st.selected;
        // The owner draws the whole row, background and highlight included; the list tells it only
        // the state, the rectangle and the row's data. `continue` still runs the loop's step, so y
        // moves on.
        if (ownerDraw) {
            // A combo box's drop-down list draws as the combo box's items.
            HWND control = st.notifyTo ? st.notifyTo : h;
            SendDrawItem(GetParent(control), control, st.notifyTo ? ODT_COMBOBOX : ODT_LISTBOX, static_cast<UINT>(i),
                         sel ? ODS_SELECTED : 0, dc, item, st.items[static_cast<std::size_t>(i)].data);
            continue;
        }
        if (sel)
            FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        RECT text = item;
        text.left += 3;
        DrawTextW(dc, st.items[static_cast<std::size_t>(i)].text.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    SelectObject(dc, oldFont);
    RestoreDC(dc, saved);
}

// Scrolls as little as brings the row wholly into the list's present area.
void EnsureVisible(HWND h, ListState& st, int index)
{
    // A row above the top becomes the top. For one below, rows are dropped from the top until the
    // rest fits: with rows 20 high, an area of 60, top 0 and index 4, the height goes 100, 80, 60
    // and the top ends at 2. The loop stops at the row itself, so one taller than the area is
    // shown from its start.
    if (index < st.top) {
        st.top = index;
    } else {
        const int area = AreaHeight(h);
        for (int used = RowsHeight(h, st, st.top, index + 1); st.top < index && used > area; ++st.top)
            used -= RowHeight(h, st, st.top);
    }
    st.top = std::clamp(st.top, 0, MaxTop(h, st));
}

void ListNotify(HWND h, ListState& st, WORD code)
{
    // A drop-down list reports to its combo box, whatever its styles, and passes its own handle,
    // by which ComboProc recognises it. An ordinary list notifies its parent only with LBS_NOTIFY.
    if (st.notifyTo) {
        SendMessageW(st.notifyTo, WM_COMMAND, MAKEWPARAM(0, code), reinterpret_cast<LPARAM>(h));
        return;
    }
    if (StyleOf(h) & LBS_NOTIFY)
        NotifyParent(h, code);
}

// `adding`: an added string goes to its place in a sorted list; an inserted one stays where it
// is inserted, sorted list or not.
int Insert(HWND h, ListState& st, int index, const wchar_t* text, bool adding)
{
    Item item { text ? text : L"", 0 };
    if (adding && (Sorted(h) || (st.notifyTo && (StyleOf(st.notifyTo) & CBS_SORT)))) {
        // Finds the place behind all equal texts, so entries that differ only in case keep the
        // order they were added in. The binary search presumes that the rows are already sorted;
        // strings put in by index can break that.
        auto it = std::upper_bound(st.items.begin(), st.items.end(), item,
                                   [](const Item& a, const Item& b) { return FoldCase(a.text) < FoldCase(b.text); });
        index = static_cast<int>(it - st.items.begin());
    } else if (index < 0 || index > static_cast<int>(st.items.size())) {
        index = static_cast<int>(st.items.size());
    }
    st.items.insert(st.items.begin() + index, item);
    // The selection stays with its item: with row 2 selected, inserting at 1 moves it to 3.
    if (st.selected >= index)
        ++st.selected;
    if (VariableRows(h)) {
        // The owner measures each new row.
        MEASUREITEMSTRUCT mi;
        mi.CtlType = ODT_LISTBOX;
        mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
        mi.itemID = static_cast<UINT>(index);
        RECT client;
        GetClientRect(h, &client);
        mi.itemWidth = static_cast<UINT>(std::max<LONG>(0, client.right - client.left));
        // The common height is offered as the default. The row is already in the list at this
        // point, and the answer is kept between 1 and 255.
        mi.itemHeight = static_cast<UINT>(ItemHeight(h, st));
        SendMessageW(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        st.items[static_cast<std::size_t>(index)].height = std::clamp(static_cast<int>(mi.itemHeight), 1, 255);
    }
    InvalidateRect(h, nullptr, TRUE_);
    return index;
}

// Answers the LB_ messages that need nothing but the list's state. `handled` tells ListProc
// whether the result counts, since 0 is a proper answer to several of them. Changes made through
// these messages are not reported with LBN_SELCHANGE; only SelectByUser does that.
LRESULT ListMessage(HWND h, ListState& st, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    handled = true;
    int count = static_cast<int>(st.items.size());
    // Going through int turns a wParam of -1 into a negative number and so an invalid index, not a
    // huge one.
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (message) {
    case LB_ADDSTRING:
        return Insert(h, st, -1, reinterpret_cast<const wchar_t*>(lParam), true);
    case LB_INSERTSTRING:
        return Insert(h, st, static_cast<int>(wParam), reinterpret_cast<const wchar_t*>(lParam), false);
    case LB_DELETESTRING:
        if (!valid(wParam))
            return LB_ERR;
        st.items.erase(st.items.begin() + static_cast<long>(wParam));
        // Deleting the selected row leaves nothing selected; deleting one above it moves the index
        // down by one.
        if (st.selected == static_cast<int>(wParam))
            st.selected = -1;
        else if (st.selected > static_cast<int>(wParam))
            --st.selected;
        InvalidateRect(h, nullptr, TRUE_);
        return static_cast<LRESULT>(st.items.size());
    case LB_RESETCONTENT:
        st.items.clear();
        st.selected = -1;
        st.top = 0;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case LB_SETCURSEL:
        st.selected = valid(wParam) ? static_cast<int>(wParam) : -1;
        if (st.selected >= 0)
            EnsureVisible(h, st, st.selected);
        InvalidateRect(h, nullptr, TRUE_);
        // Asking for -1 clears the selection and is no error as such, but the value returned, -1,
        // equals LB_ERR. Any other index that is out of range clears the selection too.
        return st.selected < 0 && static_cast<int>(wParam) != -1 ? LB_ERR : st.selected;
    case LB_GETCURSEL:
        return st.selected;
    case LB_GETCOUNT:
        return count;
    case LB_GETTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
        if (!valid(wParam) || !lParam)
            return LB_ERR;
        const auto& t = st.items[wParam].text;
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy(t.begin(), t.end(), out); // the caller sized the buffer with LB_GETTEXTLEN
        // The terminator comes on top of the length LB_GETTEXTLEN reports, so the buffer needs one
        // character more than that.
        out[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case LB_GETITEMDATA:
        return valid(wParam) ? static_cast<LRESULT>(st.items[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        st.items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    case LB_GETTOPINDEX:
        return st.top;
    case LB_SETTOPINDEX:
        if (!valid(wParam))
            return LB_ERR;
        st.top = static_cast<int>(wParam);
        // The row is the top already, so all this call does is pull it back to MaxTop when too few
        // rows follow to fill the list.
        EnsureVisible(h, st, st.top);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case LB_SETITEMHEIGHT:
        // A list of variable rows sets the height of row wParam, any other list that of all rows.
        if (VariableRows(h) && !valid(wParam))
            return LB_ERR;
        (VariableRows(h) ? st.items[wParam].height : st.itemHeight) = std::clamp(static_cast<int>(lParam), 1, 255);
        // Taller or lower rows change how many fit, so the top is brought back within its bounds.
        st.top = std::clamp(st.top, 0, MaxTop(h, st));
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case LB_GETITEMHEIGHT:
        if (VariableRows(h) && !valid(wParam))
            return LB_ERR;
        return RowHeight(h, st, static_cast<int>(wParam));
    case LB_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!valid(wParam) || !r)
            return LB_ERR;
        RECT a = ListArea(h);
        int row = static_cast<int>(wParam), y = a.top + RowOffset(h, st, row);
        *r = RECT { a.left, y, a.right - (HasScrollBar(h, st) ? ScaledScroll() : 0), y + RowHeight(h, st, row) };
        return 0;
    }
    case LB_FINDSTRINGEXACT: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        if (!text)
            return LB_ERR;
        for (int i = 0; i < count; ++i) {
            // The search starts after row wParam and wraps round to end with that row: with four
            // rows and wParam 2 the order is 3, 0, 1, 2. A wParam of -1 starts at row 0.
            int at = (static_cast<int>(wParam) + 1 + i) % std::max(count, 1);
            if (EqualsNoCase(st.items[static_cast<std::size_t>(at)].text, text))
                return at;
        }
        return LB_ERR;
    }
    default:
        handled = false;
        return 0;
    }
}

// Selection by keyboard or mouse. The index may lie outside the list, since callers just add or
// subtract, and is clamped here. Up on the first row therefore changes nothing and sends nothing;
// Down with no selection goes from -1 to row 0. The notification comes last, when the list is
// already consistent.
void SelectByUser(HWND h, ListState& st, int index)
{
    int count = static_cast<int>(st.items.size());
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == st.selected)
        return;
    st.selected = index;
    EnsureVisible(h, st, index);
    InvalidateRect(h, nullptr, TRUE_);
    ListNotify(h, st, LBN_SELCHANGE);
}

LRESULT ListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<ListState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    bool handled = false;
    LRESULT r = ListMessage(h, *st, message, wParam, lParam, handled);
    if (handled)
        return r;
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintList(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SIZE:
        // A list that grew shows the rows that now fit instead of space below its last row.
        st->top = std::clamp(st->top, 0, MaxTop(h, *st));
        InvalidateRect(h, nullptr, TRUE_);
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP: {
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT a = ListArea(h);
        // The bar is part of the client area and has to be tested before the rows. All button
        // messages on it end here, so a release or double click there cannot pick a row.
        if (HasScrollBar(h, *st) && p.x >= a.right - ScaledScroll()) {
            if (message == WM_LBUTTONDOWN) {
                RECT bar { a.right - ScaledScroll(), a.top, a.right, a.bottom };
                ScrollModel m = ListScroll(h, *st);
                WORD code = ScrollHit(bar, m, true, p);
                // ApplyScroll works on the snapshot, and its result becomes the new top row. A hit
                // on the thumb leaves the position as it is.
                st->top = ApplyScroll(m, code, 1);
                InvalidateRect(h, nullptr, TRUE_);
            }
            return 0;
        }
        // A drop-down list never asks for the focus: the combo box keeps it and forwards the keys.
        if (message == WM_LBUTTONDOWN && !st->notifyTo && GetFocus() != h)
            SetFocus(h);
        int index = RowAtOffset(h, *st, p.y - a.top);
        // The test for points above the area is needed in addition to the row test, because
        // RowAtOffset also gives rows for negative heights.
        if (p.y < a.top || index >= static_cast<int>(st->items.size()))
            return 0;
        if (message != WM_LBUTTONUP)
            SelectByUser(h, *st, index);
        if (message == WM_LBUTTONDBLCLK)
            ListNotify(h, *st, LBN_DBLCLK);
        // In a drop-down list the release makes the choice. CloseList destroys this window during
        // the SendMessageW call, so the list's state must not be used after it.
        if (message == WM_LBUTTONUP && st->notifyTo) {
            SelectByUser(h, *st, index);
            SendMessageW(st->notifyTo, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDOK), reinterpret_cast<LPARAM>(h));
        }
        return 0;
    }
    case LB_ITEMFROMPOINT: {
        // The row under a client point; the high word is 1 when the point is below the rows.
        RECT a = ListArea(h);
        int y = GET_Y_LPARAM(lParam);
        int index = RowAtOffset(h, *st, y - a.top);
        bool outside = y < a.top || index >= static_cast<int>(st->items.size());
        // Below the rows the last row is reported with the high word set to 1; an empty list gives
        // row 0 with that same mark.
        if (index >= static_cast<int>(st->items.size()))
            index = std::max(0, static_cast<int>(st->items.size()) - 1);
        return MAKELPARAM(std::max(index, 0), outside ? 1 : 0) & 0xFFFFFFFF;
    }
    case WM_VSCROLL: {
        // Only the line codes move the list; any other code gives a step of 0.
        int step = LOWORD(wParam) == SB_LINEUP ? -1 : LOWORD(wParam) == SB_LINEDOWN ? 1 : 0;
        int maxTop = MaxTop(h, *st);
        st->top = std::clamp(st->top + step, 0, maxTop);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Each wheel message moves three rows, and only the sign of the delta counts.
        int lines = static_cast<SHORT>(HIWORD(wParam)) > 0 ? -3 : 3;
        int maxTop = MaxTop(h, *st);
        st->top = std::clamp(st->top + lines, 0, maxTop);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    }
    case WM_KEYDOWN:
        if (StyleOf(h) & LBS_WANTKEYBOARDINPUT) {
            // The parent sees the key first; -2: it handled it, n >= 0: the key acts from row n.
            const HWND parent = GetParent(h);
            const LRESULT answer = parent ? SendMessageW(parent, WM_VKEYTOITEM,
                                       MAKEWPARAM(LOWORD(wParam), st->selected), reinterpret_cast<LPARAM>(h))
                                          : -1;
            if (answer == -2)
                return 0;
            // The row from the answer is set without a notification, and the key then moves on
            // from it: an answer of 4 followed by Down selects row 5. With -1 the key acts from
            // the present selection.
            if (answer >= 0 && answer < static_cast<LRESULT>(st->items.size()))
                st->selected = static_cast<int>(answer);
        }
        switch (static_cast<int>(wParam)) {
        case VK_UP:
            SelectByUser(h, *st, st->selected - 1);
            break;
        case VK_DOWN:
            SelectByUser(h, *st, st->selected + 1);
            break;
        case VK_HOME:
            SelectByUser(h, *st, 0);
            break;
        case VK_END:
            SelectByUser(h, *st, static_cast<int>(st->items.size()) - 1);
            break;
        case VK_PRIOR:
            SelectByUser(h, *st, st->selected - VisibleCount(h, *st));
            break;
        case VK_NEXT:
            SelectByUser(h, *st, st->selected + VisibleCount(h, *st));
            break;
        case VK_RETURN:
        case VK_ESCAPE:
            // Enter and Escape only matter in a drop-down list, where they ask the combo box to
            // close it with or without taking the row. As with the mouse, the window is gone when
            // the call returns.
            if (st->notifyTo)
                SendMessageW(st->notifyTo, WM_COMMAND,
                             MAKEWPARAM(0, wParam == static_cast<WPARAM>(VK_RETURN) ? CBN_SELENDOK : CBN_SELENDCANCEL),
                             reinterpret_cast<LPARAM>(h));
            break;
        default:
            break;
        }
        return 0;
    case WM_GETDLGCODE:
        // Claims the arrow keys, which a dialog would otherwise use to move between its controls.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- combo box

struct ComboState : ControlState {
    // Non-null exactly while the list is open for the box's purposes: OpenList sets it, and
    // CloseList clears it before doing anything else.
    HWND list { nullptr };  // the drop-down list (a pop-up list box), while open
    // The child edit that holds the text of a CBS_DROPDOWN box; null in the other types, where the
    // box paints the selected item itself.
    HWND edit { nullptr };  // CBS_DROPDOWN
    // The box's own rows. OpenList copies them into the drop-down list, so moving about in that
    // list leaves the box as it was until CloseList accepts.
    std::vector<Item> items;
    int selected { -1 };
    int itemHeight { 0 }; // the list's items (CB_SETITEMHEIGHT 0); 0: measured when asked
    int fieldHeight { 0 }; // the selection field (CB_SETITEMHEIGHT -1); 0: measured when asked
    // The selection at the time the list opened. CloseList compares with it so that picking the
    // same row again is not reported as a change.
    int openedWith { -1 };
    bool focused { false };
    int droppedWidth { 0 };
    int droppedHeight { 0 }; // the list's height, from a window height above the closed box
    bool settingEdit { false }; // the combo box itself writes its field: not an edit by the user
};

// Writes the field of a CBS_DROPDOWN combo box without reporting CBN_EDITCHANGE.
void SetComboEdit(ComboState& st, const wchar_t* text)
{
    if (!st.edit)
        return;
    // The edit reports EN_CHANGE while SetWindowTextW is still running, so raising the flag around
    // the call is enough. The earlier value is put back, not plain false, so that a write inside
    // another write does not end the outer one's cover.
    bool saved = std::exchange(st.settingEdit, true);
    SetWindowTextW(st.edit, text);
    st.settingEdit = saved;
}

DWORD ComboType(HWND h) { return StyleOf(h) & 0x3; }

// A height of the box, measured the first time it is asked for: a line of the font, or what the
// owner of an owner-drawn box answers to WM_MEASUREITEM (item -1: the selection field, 0: the
// list's items).
int MeasuredComboHeight(HWND h, ComboState& st, int& height, UINT item)
{
    // `height` refers to the cache field itself, either itemHeight or fieldHeight, and 0 in it
    // means ask again. The font's height is filled in before the owner is asked, so it stands when
    // the owner does not answer. The lower limit of 1 keeps OpenList's division valid.
    if (!height) {
        height = TextHeight(st.font) + 2;
        if (StyleOf(h) & CBS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_COMBOBOX;
            mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            mi.itemID = item;
            mi.itemHeight = static_cast<UINT>(height);
            SendMessageW(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
            height = std::max<int>(1, static_cast<int>(mi.itemHeight));
        }
    }
    return height;
}

// The height of the list's items.
int ComboItemHeight(HWND h, ComboState& st) { return MeasuredComboHeight(h, st, st.itemHeight, 0); }

// The height of the selection field.
int ComboFieldHeight(HWND h, ComboState& st)
{
    return MeasuredComboHeight(h, st, st.fieldHeight, static_cast<UINT>(-1));
}

// The height of the closed box: the selection field and a frame.
int ClosedHeight(HWND h, ComboState& st) { return ComboFieldHeight(h, st) + 6; }

// Takes the choice out of the list, destroys it and reports. Accepting a different row sends
// CBN_SELENDOK, then CBN_SELCHANGE; accepting the same row sends neither; giving up sends
// CBN_SELENDCANCEL. CBN_CLOSEUP follows in each case.
void CloseList(HWND h, ComboState& st, bool accept)
{
    if (!st.list)
        return;
    // Clearing the member first makes a second call, coming from a message sent during the
    // closing, return at once instead of destroying the list twice.
    HWND list = std::exchange(st.list, nullptr);
    // The list keeps a pointer to its state in window slot 0. It has to be read before
    // DestroyWindow.
    auto* ls = reinterpret_cast<ListState*>(GetWindowLongPtrW(list, 0));
    int chosen = ls ? ls->selected : -1;
    // The counterpart of the SetCapture in OpenList; a capture that has meanwhile gone to another
    // window is left alone.
    if (GetCapture() == list)
        ReleaseCapture();
    DestroyWindow(list);
    if (accept && chosen != st.openedWith && chosen >= 0) {
        st.selected = chosen;
        SetComboEdit(st, st.items[static_cast<std::size_t>(chosen)].text.c_str());
        NotifyParent(h, CBN_SELENDOK);
        NotifyParent(h, CBN_SELCHANGE);
    } else if (!accept) {
        NotifyParent(h, CBN_SELENDCANCEL);
    }
    NotifyParent(h, CBN_CLOSEUP);
    InvalidateRect(h, nullptr, TRUE_);
}

void OpenList(HWND h, ComboState& st)
{
    if (st.list || ComboType(h) == CBS_SIMPLE)
        return;
    // Sent before the rows are counted and copied, so the parent can still fill the box in its
    // handler.
    NotifyParent(h, CBN_DROPDOWN);
    RECT wr;
    GetWindowRect(h, &wr);
    // One to eight rows by default. A dropped height set by the program replaces the eight: 102
    // less 2 for the border, divided by rows of 18, gives 5 rows, and the list becomes 5 * 18 + 2
    // = 92 high. Even an empty box opens with room for one row.
    int rows = std::clamp(static_cast<int>(st.items.size()), 1, 8);
    if (st.droppedHeight > 0)
        rows = std::clamp(static_cast<int>(st.items.size()), 1, std::max(1, (st.droppedHeight - 2) / ComboItemHeight(h, st)));
    int height = rows * ComboItemHeight(h, st) + 2;
    DWORD style = WS_POPUP | WS_BORDER | (static_cast<int>(st.items.size()) > rows ? WS_VSCROLL : 0)
        | ((StyleOf(h) & CBS_OWNERDRAWFIXED) ? LBS_OWNERDRAWFIXED : 0);
    // The list never activates, so the focus and the keys stay with the combo box. It is as wide
    // as the box, or wider when a dropped width asks for it.
    st.list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, L"ComboLBox", L"", style, wr.left,
                              wr.bottom, std::max<int>(wr.right - wr.left, st.droppedWidth), height, GetAncestor(h, GA_ROOT), nullptr, nullptr, nullptr);
    if (!st.list)
        return;
    auto* ls = reinterpret_cast<ListState*>(GetWindowLongPtrW(st.list, 0));
    ls->notifyTo = h;
    ls->font = st.font;
    // The state is written directly instead of through LB_ADDSTRING, so the rows keep the box's
    // order and indices mean the same in both.
    ls->items = st.items;
    // Must be set before EnsureVisible: with a height in place the list does not measure one, nor
    // ask its own parent for it.
    ls->itemHeight = ComboItemHeight(h, st);
    ls->selected = st.selected;
    st.openedWith = st.selected;
    if (st.selected >= 0)
        EnsureVisible(st.list, *ls, st.selected);
    ShowWindow(st.list, SW_SHOWNA);
    // The capture brings mouse presses anywhere in the thread's windows to the list, which is how
    // DropListProc learns of clicks outside it.
    SetCapture(st.list);
    InvalidateRect(h, nullptr, TRUE_);
}

// The drop-down list: a list box that closes when the mouse goes down outside it.
LRESULT DropListProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_LBUTTONDOWN) {
        RECT r;
        GetClientRect(h, &r);
        // With the capture held, the coordinates can lie outside the client area or be negative.
        // The combo box answers the message by destroying this window, so the procedure returns
        // without passing the click to ListProc.
        if (!PtInRect(&r, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) })) {
            auto* ls = reinterpret_cast<ListState*>(GetWindowLongPtrW(h, 0));
            if (ls && ls->notifyTo)
                SendMessageW(ls->notifyTo, WM_COMMAND, MAKEWPARAM(0, CBN_SELENDCANCEL), reinterpret_cast<LPARAM>(h));
            return 0;
        }
    }
    return ListProc(h, message, wParam, lParam);
}

void PaintCombo(HWND h, HDC dc, ComboState& st)
{
    RECT r;
    GetClientRect(h, &r);
    // Only the closed box is painted, even if the client area is higher.
    r.bottom = std::min<LONG>(r.bottom, ClosedHeight(h, st));
    bool enabled = IsWindowEnabled(h);
    HBRUSH background = ControlColors(h, dc, WM_CTLCOLOREDIT);
    FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_WINDOW));
    FrameRect(dc, &r, GetSysColorBrush(st.focused || st.list ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    int button = ScaledScroll();
    RECT arrow { r.right - button, r.top + 1, r.right - 1, r.bottom - 1 };
    FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
    DrawArrow(dc, arrow, false, false);
    // With an edit child, the field paints itself; the box draws just the frame and the button
    // around it.
    if (st.edit)
        return;
    RECT text { r.left + 1, r.top + 1, arrow.left, r.bottom - 1 };
    if (StyleOf(h) & CBS_OWNERDRAWFIXED) {
        // With nothing selected the item number is -1 cast to UINT and the data is 0, so the owner
        // must be ready to draw an empty field.
        SendDrawItem(GetParent(h), h, ODT_COMBOBOX, static_cast<UINT>(st.selected),
                     ODS_COMBOBOXEDIT | (st.focused ? ODS_FOCUS : 0) | (enabled ? 0 : ODS_DISABLED), dc, text,
                     st.selected >= 0 ? st.items[static_cast<std::size_t>(st.selected)].data : 0);
        return;
    }
    // The field is highlighted only while the list is closed; once open, the highlight is in the
    // list.
    if (st.focused && !st.list) {
        FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    } else {
        SetTextColor(dc, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    }
    if (st.selected >= 0) {
        HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
        SetBkMode(dc, TRANSPARENT);
        text.left += 3;
        DrawTextW(dc, st.items[static_cast<std::size_t>(st.selected)].text.c_str(), -1, &text,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
        SelectObject(dc, oldFont);
    }
}

LRESULT ComboProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<ComboState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    int count = static_cast<int>(st->items.size());
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (message) {
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORSTATIC:
        // The field's colours are the combo box's parent's to choose, as for the box itself.
        if (HWND parent = GetParent(h))
            if (LRESULT brush = SendMessageW(parent, message, wParam, lParam))
                return brush;
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_CREATE: {
        // The closed box is one row high whatever height the template gave.
        RECT r;
        GetWindowRect(h, &r);
        POINT p { r.left, r.top };
        // SetWindowPos takes a child's position in its parent's client coordinates, while
        // GetWindowRect gives screen ones.
        ScreenToClient(GetParent(h), &p);
        SetWindowPos(h, nullptr, p.x, p.y, r.right - r.left, ClosedHeight(h, *st), SWP_NOZORDER | SWP_NOACTIVATE);
        if (ComboType(h) == CBS_DROPDOWN) {
            GetClientRect(h, &r);
            st->edit = CreateWindowExW(0, L"Edit", L"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 2, 2,
                                       r.right - ScaledScroll() - 3, r.bottom - 4, h,
                                       reinterpret_cast<HMENU>(static_cast<std::intptr_t>(1001)), nullptr, nullptr);
        }
        return 0;
    }
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        // Both heights depend on the font, so they are measured again, and the box is then fitted
        // to the new field height. A height set with CB_SETITEMHEIGHT is dropped as well.
        st->itemHeight = 0;
        st->fieldHeight = 0;
        if (st->edit)
            SendMessageW(st->edit, WM_SETFONT, wParam, lParam);
        {
            RECT r;
            GetClientRect(h, &r);
            SetWindowPos(h, nullptr, 0, 0, r.right, ClosedHeight(h, *st), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintCombo(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        // An editable box hands the focus to its field, whose focus is the box's (EN_SETFOCUS).
        if (st->edit) {
            SetFocus(st->edit);
            return 0;
        }
        st->focused = true;
        InvalidateRect(h, nullptr, TRUE_);
        NotifyParent(h, CBN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        if (st->edit)
            return 0; // the field's EN_KILLFOCUS tells
        st->focused = false;
        InvalidateRect(h, nullptr, TRUE_);
        NotifyParent(h, CBN_KILLFOCUS);
        return 0;
    case WM_WINDOWPOSCHANGING: {
        // A window taller than the closed box sets the height of the opened list.
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        int closed = ClosedHeight(h, *st);
        // With a closed height of 24, a request for 200 keeps the box at 24 and gives the list
        // 176. Requests that are not higher pass unchanged, and with SWP_NOSIZE the height means
        // nothing and is ignored.
        if (pos && !(pos->flags & SWP_NOSIZE) && pos->cy > closed) {
            st->droppedHeight = pos->cy - closed;
            pos->cy = closed;
        }
        return DefWindowProcW(h, message, wParam, lParam);
    }
    case CB_SETDROPPEDWIDTH:
        st->droppedWidth = std::max(0, static_cast<int>(wParam));
        return st->droppedWidth;
    case CB_GETDROPPEDWIDTH: {
        RECT r;
        GetWindowRect(h, &r);
        return std::max<int>(st->droppedWidth, r.right - r.left);
    }
    case CB_GETDROPPEDCONTROLRECT:
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            GetWindowRect(h, r);
            // Gives the box in screen coordinates, extended downwards by the dropped height.
            r->bottom += st->droppedHeight;
        }
        return TRUE_;
    case CB_SETTOPINDEX:
        return 0; // the open list shows the selection
    case CB_SETEDITSEL:
        // The start is in the low word and the end in the high word, both signed. An end of -1
        // thus reaches EM_SETSEL as a negative number, which selects up to the end of the text.
        if (st->edit)
            SendMessageW(st->edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)))),
                         static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        return st->edit ? TRUE_ : CB_ERR;
    case CB_FINDSTRING: {
        // The first entry after `wParam` whose text begins with the given one, in any case.
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        std::wstring prefix = text ? FoldCase(text) : std::wstring();
        for (int i = 0; text && i < count; ++i) {
            // Wraps round like the list's search: with three items and wParam 1 the order is 2, 0,
            // 1. An empty text matches the first item tried, and a null pointer or an empty box
            // gives CB_ERR.
            int at = (static_cast<int>(wParam) + 1 + i) % count;
            if (FoldCase(st->items[static_cast<std::size_t>(at)].text).compare(0, prefix.size(), prefix) == 0)
                return at;
        }
        return CB_ERR;
    }
    case WM_LBUTTONDOWN:
        if (GetFocus() != h && !st->edit)
            SetFocus(h);
        if (st->list)
            CloseList(h, *st, false);
        else
            OpenList(h, *st);
        return 0;
    case WM_COMMAND:
        // Notifications are told apart by the window in lParam. From the list only the two closing
        // codes matter; its LBN_SELCHANGE, sent on every move of the highlight, is ignored here,
        // so the parent hears of a change only when the list closes.
        if (st->list && reinterpret_cast<HWND>(lParam) == st->list) {
            WORD code = HIWORD(wParam);
            if (code == CBN_SELENDOK || code == CBN_SELENDCANCEL)
                CloseList(h, *st, code == CBN_SELENDOK);
        } else if (st->edit && reinterpret_cast<HWND>(lParam) == st->edit && HIWORD(wParam) == EN_CHANGE && !st->settingEdit) {
            NotifyParent(h, CBN_EDITCHANGE);
        } else if (st->edit && reinterpret_cast<HWND>(lParam) == st->edit
            && (HIWORD(wParam) == EN_SETFOCUS || HIWORD(wParam) == EN_KILLFOCUS)) {
            // The box has the focus while its field has it; a focus handed back to the box
            // itself goes on to the field at once.
            const bool focused = HIWORD(wParam) == EN_SETFOCUS;
            // A repeated report is dropped by comparing with the state already held. A loss of
            // focus to the box itself is dropped too, because WM_SETFOCUS passes it straight back
            // to the field and the parent would see the box lose and regain it.
            if (focused != st->focused && (focused || GetFocus() != h)) {
                st->focused = focused;
                InvalidateRect(h, nullptr, TRUE_);
                NotifyParent(h, focused ? CBN_SETFOCUS : CBN_KILLFOCUS);
            }
        }
        return 0;
    case WM_KEYDOWN:
        // The box has the focus while the list is open, so it hands the keys on; Enter and Escape
        // come back as WM_COMMAND and close the list.
        if (st->list) {
            SendMessageW(st->list, WM_KEYDOWN, wParam, lParam);
            return 0;
        }
        if (wParam == static_cast<WPARAM>(VK_DOWN) || wParam == static_cast<WPARAM>(VK_UP)) {
            int next = std::clamp(st->selected + (wParam == static_cast<WPARAM>(VK_DOWN) ? 1 : -1), 0, count - 1);
            if (count && next != st->selected) {
                st->selected = next;
                InvalidateRect(h, nullptr, TRUE_);
                NotifyParent(h, CBN_SELCHANGE);
            }
        } else if (wParam == static_cast<WPARAM>(VK_F4)) {
            OpenList(h, *st);
        }
        return 0;
    case WM_GETDLGCODE:
        // While the list is open all keys are claimed, so that Enter and Escape reach it instead
        // of pressing a dialog's default or Cancel button.
        return DLGC_WANTARROWS | DLGC_WANTCHARS | (st->list ? DLGC_WANTALLKEYS : 0);
    case CB_ADDSTRING:
    case CB_INSERTSTRING: {
        Item item { reinterpret_cast<const wchar_t*>(lParam) ? reinterpret_cast<const wchar_t*>(lParam) : L"", 0 };
        int index = message == CB_ADDSTRING ? count : static_cast<int>(wParam);
        // Only an added string is sorted in; an inserted one stays at its index.
        if (message == CB_ADDSTRING && (StyleOf(h) & CBS_SORT))
            index = static_cast<int>(std::upper_bound(st->items.begin(), st->items.end(), item,
                                                      [](const Item& a, const Item& b) {
                                                          return FoldCase(a.text) < FoldCase(b.text);
                                                      })
                                     - st->items.begin());
        else if (index < 0 || index > count)
            index = count;
        st->items.insert(st->items.begin() + index, item);
        // The selection follows its item here as it does in a list box.
        if (st->selected >= index)
            ++st->selected;
        return index;
    }
    case CB_DELETESTRING:
        if (!valid(wParam))
            return CB_ERR;
        st->items.erase(st->items.begin() + static_cast<long>(wParam));
        if (st->selected == static_cast<int>(wParam))
            st->selected = -1;
        else if (st->selected > static_cast<int>(wParam))
            --st->selected;
        InvalidateRect(h, nullptr, TRUE_);
        return static_cast<LRESULT>(st->items.size());
    case CB_RESETCONTENT:
        st->items.clear();
        st->selected = -1;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return st->selected;
    case CB_SETCURSEL:
        st->selected = valid(wParam) ? static_cast<int>(wParam) : -1;
        // The field takes the item's text, or becomes empty when nothing is selected. Neither
        // CBN_SELCHANGE nor CBN_EDITCHANGE is sent for a selection set by the program.
        SetComboEdit(*st, st->selected >= 0 ? st->items[wParam].text.c_str() : L"");
        InvalidateRect(h, nullptr, TRUE_);
        return st->selected < 0 && static_cast<int>(wParam) != -1 ? CB_ERR : st->selected;
    case CB_GETLBTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(st->items[wParam].text.size()) : CB_ERR;
    case CB_GETLBTEXT: {
        if (!valid(wParam) || !lParam)
            return CB_ERR;
        const auto& t = st->items[wParam].text;
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        std::copy(t.begin(), t.end(), out); // sized by CB_GETLBTEXTLEN
        out[t.size()] = 0;
        return static_cast<LRESULT>(t.size());
    }
    case CB_GETITEMDATA:
        return valid(wParam) ? static_cast<LRESULT>(st->items[wParam].data) : CB_ERR;
    case CB_SETITEMDATA:
        if (!valid(wParam))
            return CB_ERR;
        st->items[wParam].data = static_cast<ULONG_PTR>(lParam);
        return 0;
    case CB_FINDSTRINGEXACT: {
        const auto* text = reinterpret_cast<const wchar_t*>(lParam);
        for (int i = 0; text && i < count; ++i) {
            int at = (static_cast<int>(wParam) + 1 + i) % count;
            if (EqualsNoCase(st->items[static_cast<std::size_t>(at)].text, text))
                return at;
        }
        return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
        if (wParam)
            OpenList(h, *st);
        else
            CloseList(h, *st, false);
        return TRUE_;
    case CB_GETDROPPEDSTATE:
        return st->list ? TRUE_ : FALSE_;
    case CB_SETITEMHEIGHT: {
        // -1 sets the selection field's height (the closed box follows), any other index the
        // height of every list item (the open list follows).
        if (lParam < 1 || lParam > 255)
            return CB_ERR;
        int height = static_cast<int>(lParam);
        if (static_cast<int>(wParam) == -1) {
            if (height != st->fieldHeight) {
                st->fieldHeight = height;
                RECT r;
                GetClientRect(h, &r);
                SetWindowPos(
                    h, nullptr, 0, 0, r.right, ClosedHeight(h, *st), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                InvalidateRect(h, nullptr, TRUE_);
            }
            return 0;
        }
        if (height != st->itemHeight) {
            st->itemHeight = height;
            if (st->list)
                if (auto* ls = reinterpret_cast<ListState*>(GetWindowLongPtrW(st->list, 0))) {
                    // The open list has its own copy of the height, so it is updated and repainted
                    // separately.
                    ls->itemHeight = height;
                    InvalidateRect(st->list, nullptr, TRUE_);
                }
        }
        return 0;
    }
    case CB_GETITEMHEIGHT:
        return static_cast<int>(wParam) == -1 ? ComboFieldHeight(h, *st) : ComboItemHeight(h, *st);
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        if (st->edit)
            return SendMessageW(st->edit, message, wParam, lParam);
        std::wstring t = st->selected >= 0 ? st->items[static_cast<std::size_t>(st->selected)].text : L"";
        if (message == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(t.size());
        auto* out = reinterpret_cast<wchar_t*>(lParam);
        if (!out || !wParam)
            return 0;
        // wParam is the buffer's size with the terminator: a buffer of 4 takes "Hel" from "Hello"
        // and returns 3. A size of 0 was turned away above, so the subtraction cannot wrap.
        std::size_t n = std::min<std::size_t>(t.size(), wParam - 1);
        std::copy_n(t.begin(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_SETTEXT:
        if (st->edit) {
            bool saved = std::exchange(st->settingEdit, true);
            LRESULT r = SendMessageW(st->edit, message, wParam, lParam);
            st->settingEdit = saved;
            return r;
        }
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_DESTROY:
        // The list is a pop-up, not a child of the box, so destroying the box does not take it
        // along.
        if (st->list)
            CloseList(h, *st, false);
        return 0;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- trackbar

struct TrackState : ControlState {
    int min { 0 };
    int max { 100 };
    int pos { 0 };
    int line { 1 };
    int page { 20 };
    int ticFreq { 1 };
    bool dragging { false };
    bool focused { false };
};

RECT Channel(HWND h)
{
    RECT r;
    GetClientRect(h, &r);
    // The margin of 8 at 96 dpi is wider than half the thumb, 5, so the thumb stays inside the
    // control at both ends.
    int margin = MulDiv(8, gfx::ScreenDpi(), 96);
    return RECT { r.left + margin, r.top, r.right - margin, r.bottom };
}

int TrackPosAt(HWND h, const TrackState& st, int x)
{
    RECT c = Channel(h);
    int width = std::max<int>(1, c.right - c.left);
    // Maps a point to the nearest position: in a channel 200 wide with range 0 to 100, x 50 pixels
    // from its left edge gives 25. Points beyond the ends, usual while dragging, give the minimum
    // or maximum. The width is at least 1 to keep the division valid.
    return std::clamp(st.min + MulDiv(x - c.left, st.max - st.min, width), st.min, st.max);
}

// Used for changes by mouse and keyboard. A position that stays the same is not reported, except
// with TB_ENDTRACK, which closes an action whether or not it moved anything.
void TrackSet(HWND h, TrackState& st, int pos, WORD code)
{
    pos = std::clamp(pos, st.min, st.max);
    if (pos == st.pos && code != TB_ENDTRACK)
        return;
    st.pos = pos;
    InvalidateRect(h, nullptr, TRUE_);
    SendMessageW(GetParent(h), (StyleOf(h) & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                 MAKEWPARAM(code, code == TB_THUMBTRACK || code == SB_THUMBPOSITION ? pos : 0), reinterpret_cast<LPARAM>(h));
}

void PaintTrack(HWND h, HDC dc, TrackState& st)
{
    RECT r;
    GetClientRect(h, &r);
    HBRUSH background = ControlColors(h, dc, WM_CTLCOLORSTATIC);
    FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_BTNFACE));
    RECT c = Channel(h);
    int mid = (r.top + r.bottom) / 2;
    RECT channel { c.left, mid - 2, c.right, mid + 2 };
    FillRect(dc, &channel, GetSysColorBrush(COLOR_BTNSHADOW));
    int width = c.right - c.left;
    int range = std::max(1, st.max - st.min);
    // The reverse of TrackPosAt: position 25 of 0 to 100 in a channel 200 wide puts the thumb's
    // middle 50 pixels from the left edge. A range of 0 counts as 1, so a trackbar with one
    // position shows the thumb at the left.
    int x = c.left + MulDiv(width, st.pos - st.min, range);
    int half = MulDiv(5, gfx::ScreenDpi(), 96);
    RECT thumb { x - half, mid - 2 * half, x + half, mid + 2 * half };
    FillRect(dc, &thumb, GetSysColorBrush(IsWindowEnabled(h) ? (st.dragging ? COLOR_HIGHLIGHT : COLOR_HOTLIGHT) : COLOR_GRAYTEXT));
}

LRESULT TrackProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<TrackState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintTrack(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        SetFocus(h);
        // With the capture the drag goes on when the pointer leaves the control, and the button's
        // release still arrives here.
        SetCapture(h);
        st->dragging = true;
        TrackSet(h, *st, TrackPosAt(h, *st, GET_X_LPARAM(lParam)), TB_THUMBTRACK);
        return 0;
    case WM_MOUSEMOVE:
        if (st->dragging)
            TrackSet(h, *st, TrackPosAt(h, *st, GET_X_LPARAM(lParam)), TB_THUMBTRACK);
        return 0;
    case WM_LBUTTONUP:
        if (st->dragging) {
            // Cleared before the last calls, so the repaint shows the thumb in its normal colour.
            st->dragging = false;
            ReleaseCapture();
            TrackSet(h, *st, st->pos, SB_THUMBPOSITION);
            TrackSet(h, *st, st->pos, TB_ENDTRACK);
        }
        return 0;
    case WM_KEYDOWN:
        switch (static_cast<int>(wParam)) {
        case VK_LEFT:
        case VK_UP:
            TrackSet(h, *st, st->pos - st->line, SB_LINEUP);
            break;
        case VK_RIGHT:
        case VK_DOWN:
            TrackSet(h, *st, st->pos + st->line, SB_LINEDOWN);
            break;
        case VK_PRIOR:
            TrackSet(h, *st, st->pos - st->page, SB_PAGEUP);
            break;
        case VK_NEXT:
            TrackSet(h, *st, st->pos + st->page, SB_PAGEDOWN);
            break;
        case VK_HOME:
            TrackSet(h, *st, st->min, SB_TOP);
            break;
        case VK_END:
            TrackSet(h, *st, st->max, SB_BOTTOM);
            break;
        default:
            return 0;
        }
        // Each key that acts ends with TB_ENDTRACK, even at the end of the range, where the step
        // itself was not reported. Other keys returned above without it.
        TrackSet(h, *st, st->pos, TB_ENDTRACK);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    case TBM_GETPOS:
        return st->pos;
    case TBM_SETPOS:
        // Setting the position from the program clamps it to the range and sends the parent
        // nothing.
        st->pos = std::clamp(static_cast<int>(lParam), st->min, st->max);
        if (wParam)
            InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case TBM_SETRANGE:
        // Both words are signed 16-bit values, so a range such as -10 to 10 survives. A maximum
        // below the minimum is raised to it, as clamping needs ordered bounds.
        st->min = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        st->max = std::max<int>(st->min, static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam))));
        st->pos = std::clamp(st->pos, st->min, st->max);
        if (wParam)
            InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case TBM_SETRANGEMIN:
        // Each bound stops at the other when set alone, so moving a range upwards means raising
        // the maximum first.
        st->min = std::min(static_cast<int>(lParam), st->max);
        st->pos = std::clamp(st->pos, st->min, st->max);
        return 0;
    case TBM_SETRANGEMAX:
        st->max = std::max(static_cast<int>(lParam), st->min);
        st->pos = std::clamp(st->pos, st->min, st->max);
        return 0;
    case TBM_GETRANGEMIN:
        return st->min;
    case TBM_GETRANGEMAX:
        return st->max;
    case TBM_SETTICFREQ:
        st->ticFreq = std::max(1, static_cast<int>(wParam));
        return 0;
    case TBM_SETPAGESIZE:
        // Returns the previous size, which the caller can use to restore it.
        return std::exchange(st->page, static_cast<int>(lParam));
    case TBM_SETLINESIZE:
        return std::exchange(st->line, static_cast<int>(lParam));
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- up-down

struct UpDownState : ControlState {
    int min { 100 }; // the control's default range runs downwards: 100 at the bottom
    int max { 0 };
    int pos { 0 };
    HWND buddy { nullptr };
    int pressed { 0 }; // -1 down arrow, 1 up arrow
};

void UpdateBuddy(HWND h, UpDownState& st)
{
    // The buddy's text is written only with UDS_SETBUDDYINT; without it the buddy affects the
    // layout alone.
    if (st.buddy && (StyleOf(h) & UDS_SETBUDDYINT))
        SetWindowTextW(st.buddy, std::to_wstring(st.pos).c_str());
}

void AttachBuddy(HWND h, UpDownState& st, HWND buddy)
{
    st.buddy = buddy;
    // A null buddy detaches; the former buddy keeps the size it was given.
    if (!buddy)
        return;
    DWORD style = StyleOf(h);
    if (!(style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)))
        return;
    // Beside the buddy, which gives up the room.
    RECT br;
    GetWindowRect(buddy, &br);
    HWND parent = GetParent(h);
    POINT tl { br.left, br.top };
    ScreenToClient(parent, &tl);
    RECT own;
    GetClientRect(h, &own);
    int width = std::max<int>(own.right, MulDiv(16, gfx::ScreenDpi(), 96));
    int height = br.bottom - br.top;
    // The two share the width the buddy had: with 100 and an up-down 16 wide, the buddy shrinks to
    // 84 and the up-down starts at its new right edge. A buddy narrower than the up-down shrinks
    // to 0.
    int buddyWidth = std::max<int>(0, br.right - br.left - width);
    if (style & UDS_ALIGNRIGHT) {
        SetWindowPos(buddy, nullptr, tl.x, tl.y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(h, nullptr, tl.x + buddyWidth, tl.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    } else {
        SetWindowPos(h, nullptr, tl.x, tl.y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(buddy, nullptr, tl.x + width, tl.y, buddyWidth, height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

// One step by an arrow, 1 for up and -1 for down. The parent is asked first and may refuse or
// change the amount; the position, the buddy's text and the scroll messages follow in that order,
// so a parent that reads the buddy in its WM_VSCROLL handler finds the new number.
void Step(HWND h, UpDownState& st, int direction)
{
    // Up goes towards max, whichever way the range runs.
    int delta = (st.max >= st.min ? 1 : -1) * direction;
    NMUPDOWN nm;
    nm.hdr.hwndFrom = h;
    nm.hdr.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(h));
    nm.hdr.code = UDN_DELTAPOS;
    nm.iPos = st.pos;
    nm.iDelta = delta;
    if (SendMessageW(GetParent(h), WM_NOTIFY, nm.hdr.idFrom, reinterpret_cast<LPARAM>(&nm)))
        return; // refused by the parent
    // The range may run downwards, so the bounds are ordered before they are compared. In the
    // default range, 100 to 0, an up step is -1 and moves towards 0.
    int lo = std::min(st.min, st.max), hi = std::max(st.min, st.max);
    // Reads the amount back from the struct, which the parent may have altered.
    int next = st.pos + nm.iDelta;
    if (next < lo || next > hi)
        next = (StyleOf(h) & UDS_WRAP) ? (next < lo ? hi : lo) : std::clamp(next, lo, hi);
    st.pos = next;
    UpdateBuddy(h, st);
    SendMessageW(GetParent(h), WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, st.pos), reinterpret_cast<LPARAM>(h));
    SendMessageW(GetParent(h), WM_VSCROLL, MAKEWPARAM(SB_ENDSCROLL, st.pos), reinterpret_cast<LPARAM>(h));
}

void PaintUpDown(HWND h, HDC dc, UpDownState& st)
{
    RECT r;
    GetClientRect(h, &r);
    // The same middle line decides in WM_LBUTTONDOWN which arrow was pressed.
    RECT up { r.left, r.top, r.right, (r.top + r.bottom) / 2 };
    RECT down { r.left, up.bottom, r.right, r.bottom };
    FillRect(dc, &up, GetSysColorBrush(st.pressed == 1 ? COLOR_3DLIGHT : COLOR_BTNFACE));
    FillRect(dc, &down, GetSysColorBrush(st.pressed == -1 ? COLOR_3DLIGHT : COLOR_BTNFACE));
    FrameRect(dc, &up, GetSysColorBrush(COLOR_BTNSHADOW));
    FrameRect(dc, &down, GetSysColorBrush(COLOR_BTNSHADOW));
    DrawArrow(dc, up, true, false);
    DrawArrow(dc, down, false, false);
}

LRESULT UpDownProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<UpDownState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        // The buddy is the window just before this one in the z-order, so in a dialog the buddy
        // has to be created first.
        if (StyleOf(h) & UDS_AUTOBUDDY)
            AttachBuddy(h, *st, GetWindow(h, GW_HWNDPREV));
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintUpDown(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        RECT r;
        GetClientRect(h, &r);
        st->pressed = GET_Y_LPARAM(lParam) < (r.top + r.bottom) / 2 ? 1 : -1;
        SetCapture(h);
        InvalidateRect(h, nullptr, TRUE_);
        Step(h, *st, st->pressed);
        return 0;
    }
    case WM_LBUTTONUP:
        if (st->pressed) {
            st->pressed = 0;
            ReleaseCapture();
            InvalidateRect(h, nullptr, TRUE_);
        }
        return 0;
    case UDM_SETRANGE:
        // The low word is the maximum and the high word the minimum, the other way round from
        // TBM_SETRANGE. Both are signed.
        st->max = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        st->min = static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lParam)));
        return 0;
    case UDM_SETRANGE32:
        st->min = static_cast<int>(wParam);
        st->max = static_cast<int>(lParam);
        return 0;
    case UDM_GETRANGE:
        return MAKELPARAM(st->max, st->min) & 0xFFFFFFFF;
    case UDM_GETRANGE32:
        if (wParam)
            *reinterpret_cast<int*>(wParam) = st->min;
        if (lParam)
            *reinterpret_cast<int*>(lParam) = st->max;
        return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
        int old = st->pos;
        int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
        // UDM_SETPOS carries a signed 16-bit value in the low word, UDM_SETPOS32 a whole int.
        // Either is clamped to the ordered bounds, and the buddy's text follows.
        st->pos = std::clamp(static_cast<int>(message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)))
                                                                    : static_cast<int>(lParam)),
                             lo, hi);
        UpdateBuddy(h, *st);
        return old;
    }
    case UDM_GETPOS:
    case UDM_GETPOS32:
        if (st->buddy && (StyleOf(h) & UDS_SETBUDDYINT)) {
            // The buddy's text is the truth when it holds a number in range.
            std::wstring text = WindowText(st->buddy);
            try {
                std::size_t used = 0;
                int v = std::stoi(text, &used);
                int lo = std::min(st->min, st->max), hi = std::max(st->min, st->max);
                // The whole text must have been read as the number, so "12a" is turned down
                // although stoi reads 12 from it. Text that is empty, not a number or too large
                // makes stoi throw. In all these cases, and out of range, the last position
                // stands.
                if (used == text.size() && v >= lo && v <= hi)
                    st->pos = v;
            } catch (...) {
            }
        }
        return st->pos;
    case UDM_SETBUDDY: {
        // Fetched before AttachBuddy overwrites it, since the message answers with the previous
        // buddy.
        HWND old = st->buddy;
        AttachBuddy(h, *st, reinterpret_cast<HWND>(wParam));
        return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
        return reinterpret_cast<LRESULT>(st->buddy);
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

} // namespace

// Has to run before a window of these classes is created. The drop-down list has a class of its
// own, so that DropListProc sees its mouse presses before ListProc does.
void RegisterMoreClasses()
{
    struct Entry {
        const wchar_t* name;
        WNDPROC proc;
    } entries[] = {
        { WC_EDIT, EditProc },        { WC_LISTBOX, ListProc },       { L"ComboLBox", DropListProc },
        { WC_COMBOBOX, ComboProc },   { WC_SCROLLBAR, ScrollBarProc }, { TRACKBAR_CLASSW, TrackProc },
        { UPDOWN_CLASSW, UpDownProc },
    };
    for (const auto& e : entries) {
        WNDCLASSW wc {};
        wc.lpfnWndProc = e.proc;
        // Room for one pointer per window: slot 0, from which OpenList, CloseList and DropListProc
        // read the list's state.
        wc.cbWndExtra = sizeof(void*);
        wc.lpszClassName = e.name;
        RegisterClassW(&wc);
    }
    RegisterListViewClasses();
}

} // namespace plat::win

namespace plat {

using namespace win;

namespace {

// A window's own scroll bar values (the owner draws them), made on first use.
std::shared_ptr<ScrollModel> OwnScroll(HWND window, int bar)
{
    // Only the two bars of the window itself have a slot; this test also guards the index used
    // below.
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    std::lock_guard lock(Sys().mutex);
    auto w = FindLocked(window);
    if (!w)
        return nullptr;
    auto& slot = w->scroll[bar];
    if (!slot)
        slot = std::make_shared<ScrollModel>();
    // The shared pointer keeps the model alive once the lock is released, even if the window goes
    // away. Callers take the lock again before they read or change it.
    return std::static_pointer_cast<ScrollModel>(slot);
}

} // namespace

int SetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw) noexcept
{
    if (!info)
        return 0;
    // SB_CTL means that `window` is itself a scroll bar control, which keeps its own model and
    // answers by message. Only that branch uses `redraw`; for a window's own bars the values are
    // just stored.
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageW(window, SBM_SETSCROLLINFO, static_cast<WPARAM>(redraw),
                                             reinterpret_cast<LPARAM>(info)));
    auto model = OwnScroll(window, bar);
    if (!model)
        return 0;
    std::lock_guard lock(Sys().mutex);
    model->Set(*info);
    return model->pos;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info) noexcept
{
    if (!info)
        return FALSE_;
    if (bar == SB_CTL)
        return static_cast<BOOL>(SendMessageW(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
    auto model = OwnScroll(window, bar);
    if (!model)
        return FALSE_;
    std::lock_guard lock(Sys().mutex);
    model->Get(*info);
    return TRUE_;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) noexcept
{
    SCROLLINFO old;
    // The mask limits both calls to the position, so the range and page size stay as they were.
    // The old position has to be read before the new one is set.
    old.fMask = SIF_POS;
    GetScrollInfo(window, bar, &old);
    SCROLLINFO info;
    info.fMask = SIF_POS;
    info.nPos = pos;
    SetScrollInfo(window, bar, &info, redraw);
    return old.nPos;
}

int GetScrollPos(HWND window, int bar) noexcept
{
    SCROLLINFO info;
    info.fMask = SIF_POS;
    // A window or bar without values yields 0, which cannot be told from a real position of 0.
    return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

} // namespace plat
