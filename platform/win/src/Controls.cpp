// The system classes: buttons, statics and the dialog class with its default procedure.
// Each control keeps its state behind window extra bytes 0; the flat look paints with the
// system colours.
#include "ControlSupport.h"

#include "plat/Controls.h"
#include "plat/Icons.h"

#include <utility>
#include <algorithm>
#include <cwchar>
#include <mutex>

namespace plat::win {

// Implements the button and static controls, the helpers they share with other controls, and the
// registration of their classes. A message first fetches the window's state object through State;
// the handler then changes fields and invalidates, and the drawing follows in WM_PAINT through
// PaintWith. Messages a control does not handle itself go on to CommonControlMessage and from
// there to DefWindowProcW. Controls reach their parent by synchronous sends for commands, colours
// and owner drawing, so parent code runs in the middle of these functions. RegisterSystemClasses
// has to run before a window of these classes can be created.
HFONT DefaultControlFont()
{
    // Made on the first call and then shared by the controls without a font of their own. Callers
    // select it but must not delete it, and a later DPI change does not resize it.
    static HFONT font = [] {
        LOGFONTW lf {};
        // A negative height asks for character height without the internal leading. 8 points at 96
        // DPI is 8 * 96 / 72, rounded to 11, so -11.
        lf.lfHeight = -MulDiv(8, gfx::ScreenDpi(), 72);
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
        return CreateFontIndirectW(&lf);
    }();
    return font;
}

void SendDrawItem(HWND owner, HWND control, UINT type, UINT item, UINT state, HDC dc, RECT rect, ULONG_PTR data)
{
    DRAWITEMSTRUCT di;
    di.CtlType = type;
    di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
    di.itemID = item;
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = state;
    di.hwndItem = control;
    di.hDC = dc;
    di.rcItem = rect;
    di.itemData = data;
    // The structure lives on this stack frame and the send is synchronous, so the owner must
    // finish with it, and with the DC, before it returns.
    SendMessageW(owner, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
}

// The parent handles the command before this returns and may destroy the control while doing so.
// The callers in this file therefore make it their last step and touch no state afterwards.
void NotifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), code), reinterpret_cast<LPARAM>(control));
}

HBRUSH ControlColors(HWND control, HDC dc, UINT message)
{
    HWND parent = GetParent(control);
    // The parent may set text and background colours on the DC as well as return a brush. An
    // answer of 0, or no parent, falls back to the default colours.
    LRESULT r = parent ? SendMessageW(parent, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control))
                       : 0;
    if (!r)
        r = DefWindowProcW(control, message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
    return reinterpret_cast<HBRUSH>(r);
}

// Paints through WM_PAINT (BeginPaint) or into the DC of WM_PRINTCLIENT / a WM_PAINT wParam.
void PaintWith(HWND window, WPARAM givenDc, const std::function<void(HDC)>& paint)
{
    // A given DC belongs to the caller, and the window's update region is left alone.
    if (givenDc) {
        paint(reinterpret_cast<HDC>(givenDc));
        return;
    }
    PAINTSTRUCT ps;
    // BeginPaint also validates the update region; without it the system would keep sending
    // WM_PAINT.
    HDC dc = BeginPaint(window, &ps);
    if (dc)
        paint(dc);
    EndPaint(window, &ps);
}

namespace {

// A mouse press sets both tracking and pushed. Dragging out clears pushed but not tracking, so
// dragging back in presses the button again. The space bar sets pushed alone.
struct ButtonState : ControlState {
    LRESULT check { BST_UNCHECKED };
    bool imageIsIcon { false }; // an icon (drawn in place of the text) rather than a bitmap
    bool pushed { false };
    bool tracking { false };
    bool focused { false };
    // Not owned: BM_SETIMAGE hands the old image back to its caller, and nothing here deletes it.
    HGDIOBJ image { nullptr };
};

// Read from the live style each time, since BM_SETSTYLE can change it. The types are numbers
// within the mask, not separate flags, so they must be compared with ==.
DWORD ButtonType(HWND h)
{
    return static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE)) & BS_TYPEMASK;
}

// Expects a square box, as the heights come from its width too. For a width of 13 the stroke runs
// from (2, 6) through (5, 9) to (10, 3), relative to the corner.
void DrawCheckMark(HDC dc, RECT box)
{
    HPEN pen = CreatePen(PS_SOLID, 2, GetSysColor(COLOR_WINDOWTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    int w = box.right - box.left;
    MoveToEx(dc, box.left + w / 5, box.top + w / 2, nullptr);
    LineTo(dc, box.left + w * 2 / 5, box.top + w * 3 / 4);
    LineTo(dc, box.left + w * 4 / 5, box.top + w / 4);
    // The pen has to be out of the DC before it can be deleted.
    SelectObject(dc, old);
    DeleteObject(pen);
}

// The icon fitted into the client area, centred: its own size when it fits, else shrunk.
void PaintIcon(HDC dc, const RECT& r, HICON icon)
{
    BITMAP bm;
    if (!icon || !GetObjectW(icon, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0)
        return;
    const int w = r.right - r.left, h = r.bottom - r.top;
    int cx = bm.bmWidth, cy = bm.bmHeight;
    if (cx > w || cy > h) {
        // Compares w / bmWidth with h / bmHeight by cross-multiplying in 64 bits, which avoids
        // fractions and overflow. A 64x32 icon in a 32x32 area gives 1024 <= 2048, so the width
        // limits: it is drawn 32x16, 8 pixels down.
        if (static_cast<long long>(w) * bm.bmHeight <= static_cast<long long>(h) * bm.bmWidth) {
            cx = w;
            cy = MulDiv(bm.bmHeight, w, bm.bmWidth);
        } else {
            cy = h;
            cx = MulDiv(bm.bmWidth, h, bm.bmHeight);
        }
    }
    DrawIconEx(dc, r.left + (w - cx) / 2, r.top + (h - cy) / 2, icon, cx, cy, 0, nullptr, DI_NORMAL);
}

void PaintButton(HWND h, HDC dc, ButtonState& st)
{
    RECT r;
    GetClientRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    DWORD type = style & BS_TYPEMASK;
    bool enabled = IsWindowEnabled(h);
    // The parent draws the whole button from the state flags, so neither background nor text is
    // painted here.
    if (type == BS_OWNERDRAW) {
        SendDrawItem(GetParent(h), h, ODT_BUTTON, 0,
                     (st.pushed ? ODS_SELECTED : 0) | (enabled ? 0 : ODS_DISABLED) | (st.focused ? ODS_FOCUS : 0), dc, r);
        return;
    }
    HBRUSH background = ControlColors(h, dc, WM_CTLCOLORBTN);
    bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
    if (push) {
        FillRect(dc, &r, GetSysColorBrush(st.pushed ? COLOR_3DLIGHT : COLOR_BTNFACE));
        FrameRect(dc, &r, GetSysColorBrush(type == BS_DEFPUSHBUTTON || st.focused ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
    } else if (background && type != BS_GROUPBOX) {
        // A group box frames the controls inside it: it paints its frame and label only, never
        // over what lies within.
        FillRect(dc, &r, background);
    }
    std::wstring text = WindowText(h);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    // Set after ControlColors, so a text colour the parent chose for the button is replaced here.
    // Statics keep the parent's colour.
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    // The side of the check or radio box, scaled with the screen: 13 pixels at 96 DPI, 26 at 192.
    int box = MulDiv(13, gfx::ScreenDpi(), 96);
    if (push) {
        // An icon is shown whatever the style says, while a bitmap also needs BS_BITMAP. With
        // neither, the text is drawn.
        if (st.image && st.imageIsIcon) {
            RECT inner = r;
            InflateRect(&inner, -2, -2);
            if (st.pushed)
                OffsetRect(&inner, 1, 1);
            PaintIcon(dc, inner, st.image);
        } else if (st.image && (style & BS_BITMAP)) {
            BITMAP bm;
            if (GetObjectW(st.image, sizeof bm, &bm)) {
                HDC mem = CreateCompatibleDC(dc);
                HGDIOBJ old = SelectObject(mem, st.image);
                // The client area starts at 0, so right and bottom are its size. A bitmap larger
                // than the button gets a negative offset and loses its edges evenly.
                BitBlt(dc, (r.right - bm.bmWidth) / 2, (r.bottom - bm.bmHeight) / 2, bm.bmWidth, bm.bmHeight, mem, 0, 0,
                       SRCCOPY);
                SelectObject(mem, old);
                DeleteDC(mem);
            }
        } else {
            RECT t = r;
            if (st.pushed)
                OffsetRect(&t, 1, 1);
            DrawTextW(dc, text.c_str(), -1, &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    } else if (type == BS_GROUPBOX) {
        TEXTMETRICW tm;
        GetTextMetricsW(dc, &tm);
        // The top edge runs through the middle of the caption's line, and the filled label then
        // interrupts it.
        RECT frame { r.left, r.top + tm.tmHeight / 2, r.right, r.bottom };
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
        SIZE size;
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        // For text 40 pixels wide the fill covers x 6 to 50. The shift by 2 below puts the text at
        // 8 to 48, leaving a 2 pixel gap on both sides.
        RECT label { r.left + 6, r.top, r.left + 10 + size.cx, r.top + tm.tmHeight };
        if (background)
            FillRect(dc, &label, background);
        OffsetRect(&label, 2, 0);
        DrawTextW(dc, text.c_str(), -1, &label, DT_LEFT | DT_SINGLELINE);
    } else {
        bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
        int top = (r.bottom - box) / 2;
        RECT b { 0, top, box, top + box };
        HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(COLOR_WINDOW));
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(st.pushed ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW));
        HGDIOBJ oldPen = SelectObject(dc, pen);
        if (radio)
            Ellipse(dc, b.left, b.top, b.right, b.bottom);
        else
            Rectangle(dc, b.left, b.top, b.right, b.bottom);
        if (st.check == BST_CHECKED) {
            if (radio) {
                SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
                // A quarter of the box is left free around the dot: 3 pixels of 13, for a dot 7
                // wide.
                Ellipse(dc, b.left + box / 4, b.top + box / 4, b.right - box / 4, b.bottom - box / 4);
            } else {
                DrawCheckMark(dc, b);
            }
        }
        // The original pen and brush go back first; then the pen can be deleted. The brushes are
        // system ones and are not deleted.
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        DeleteObject(pen);
        RECT t { box + 4, 0, r.right, r.bottom };
        DrawTextW(dc, text.c_str(), -1, &t, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, oldFont);
}

// Runs before NotifyParent, so a parent that reads the check while handling BN_CLICKED sees the
// new value. Only the two auto types change here; BS_CHECKBOX and BS_RADIOBUTTON leave their check
// to the parent, and push buttons are just repainted.
void Toggle(HWND h, ButtonState& st)
{
    DWORD type = ButtonType(h);
    if (type == BS_AUTOCHECKBOX)
        st.check = st.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
    if (type == BS_AUTORADIOBUTTON) {
        // The others of the group lose their check.
        HWND parent = GetParent(h);
        // BM_SETCHECK neither toggles nor notifies, so clearing the siblings cannot come back into
        // this function, and those already clear are not repainted.
        for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            if (c != h && ButtonType(c) == BS_AUTORADIOBUTTON && IsWindowVisible(c))
                SendMessageW(c, BM_SETCHECK, BST_UNCHECKED, 0);
        st.check = BST_CHECKED;
    }
    InvalidateRect(h, nullptr, TRUE_);
}

LRESULT ButtonProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<ButtonState>(h, message);
    // Null for messages that come before WM_NCCREATE and for WM_NCDESTROY, where State has just
    // freed the object. From here on the state exists.
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintButton(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        // Claims the background is done, because PaintButton fills what it needs; a separate erase
        // would flicker.
        return 1;
    case WM_LBUTTONDBLCLK:
        // Owner-drawn and radio buttons, and those that ask for notices, report the second press
        // of a double click and do not click; the others take it as a press.
        if ((StyleOf(h) & BS_NOTIFY) || ButtonType(h) == BS_OWNERDRAW || ButtonType(h) == BS_RADIOBUTTON) {
            NotifyParent(h, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        // The state is set before SetCapture and SetFocus, which can send messages into window
        // procedures, this one included.
        st->tracking = true;
        st->pushed = true;
        SetCapture(h);
        if (GetFocus() != h)
            SetFocus(h);
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_MOUSEMOVE:
        if (st->tracking) {
            RECT r;
            GetClientRect(h, &r);
            // Under capture, moves outside the button arrive too, with coordinates that may be
            // negative; the GET_X_LPARAM and GET_Y_LPARAM macros keep the sign. A repaint follows
            // only when the pointer crosses the edge.
            bool inside = PtInRect(&r, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
            if (inside != st->pushed) {
                st->pushed = inside;
                InvalidateRect(h, nullptr, TRUE_);
            }
        }
        return 0;
    case WM_LBUTTONUP: {
        if (!st->tracking)
            return 0;
        // Cleared before ReleaseCapture, so the WM_CAPTURECHANGED it sends finds no press to
        // cancel.
        st->tracking = false;
        RECT r;
        GetClientRect(h, &r);
        bool inside = PtInRect(&r, POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        st->pushed = false;
        ReleaseCapture();
        InvalidateRect(h, nullptr, TRUE_);
        if (inside) {
            // Released over the button: a click. Elsewhere: nothing.
            Toggle(h, *st);
            NotifyParent(h, BN_CLICKED);
        }
        return 0;
    }
    case WM_CAPTURECHANGED:
        // Another window took the capture in mid-press. The press is dropped without a click, and
        // a later button-up is ignored because tracking is off.
        if (st->tracking && reinterpret_cast<HWND>(lParam) != h) {
            st->tracking = false;
            st->pushed = false;
            InvalidateRect(h, nullptr, TRUE_);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE)) {
            st->pushed = true;
            InvalidateRect(h, nullptr, TRUE_);
        }
        return 0;
    case WM_KEYUP:
        // The click comes on release, and only if the press was seen here. Key repeat while the
        // space bar is held just sets pushed again, so one hold gives one click.
        if (wParam == static_cast<WPARAM>(VK_SPACE) && st->pushed) {
            st->pushed = false;
            InvalidateRect(h, nullptr, TRUE_);
            Toggle(h, *st);
            NotifyParent(h, BN_CLICKED);
        }
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        st->focused = message == WM_SETFOCUS;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_NCHITTEST:
        if (ButtonType(h) == BS_GROUPBOX)
            return HTTRANSPARENT; // the controls inside take the mouse
        return DefWindowProcW(h, message, wParam, lParam);
    // The dialog manager uses these answers to move the default button, to step between radio
    // buttons with the arrow keys and to treat a group box as a label.
    case WM_GETDLGCODE: {
        DWORD type = ButtonType(h);
        if (type == BS_DEFPUSHBUTTON)
            return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW)
            return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON)
            return DLGC_BUTTON | DLGC_RADIOBUTTON;
        if (type == BS_GROUPBOX)
            return DLGC_STATIC;
        return DLGC_BUTTON;
    }
    case BM_GETCHECK:
        return st->check;
    case BM_SETCHECK:
        // An unchanged value costs no repaint, and the parent is not told in either case.
        if (st->check != static_cast<LRESULT>(wParam)) {
            st->check = static_cast<LRESULT>(wParam);
            InvalidateRect(h, nullptr, TRUE_);
        }
        return 0;
    case BM_GETSTATE:
        // The check value and the flags use different bits: checked with focus is 1 | 8 = 9.
        return st->check | (st->pushed ? BST_PUSHED : 0) | (st->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        st->pushed = wParam != 0;
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case BM_SETSTYLE: {
        DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
        // Replaces only the low 16 bits, which hold the button styles, and keeps the window styles
        // above them: 0x50010000 with a wParam of 1 becomes 0x50010001.
        SetWindowLongPtrW(h, GWL_STYLE, static_cast<LONG_PTR>((style & ~0xFFFFu) | (wParam & 0xFFFF)));
        if (lParam)
            InvalidateRect(h, nullptr, TRUE_);
        return 0;
    }
    // Acts as a completed click without the pressed look, the capture or a change of focus.
    case BM_CLICK:
        Toggle(h, *st);
        NotifyParent(h, BN_CLICKED);
        return 0;
    case BM_SETIMAGE:
        InvalidateRect(h, nullptr, TRUE_);
        st->imageIsIcon = wParam == IMAGE_ICON;
        // The previous image goes back to the sender, who becomes responsible for it again.
        return reinterpret_cast<LRESULT>(std::exchange(st->image, reinterpret_cast<HGDIOBJ>(lParam)));
    case BM_GETIMAGE:
        return reinterpret_cast<LRESULT>(st->image);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// The image has two sources. One set by message belongs to the sender, with iconId 0 and ownsImage
// false. One loaded from a module has a nonzero iconId and is destroyed by the control.
struct StaticState : ControlState {
    HGDIOBJ image { nullptr };
    // An icon static made from a template: the image is the module's icon, loaded for the
    // control's size whenever that changes, and owned by the control.
    HINSTANCE iconModule { nullptr };
    WORD iconId { 0 };
    // The client size at the last load attempt. It is recorded even when loading fails, so a
    // missing icon is not looked up again until the size changes.
    SIZE loadedFor {};
    bool ownsImage { false };
    ~StaticState() override { DropOwnedImage(); }
    // Leaves the image pointer as it was, so a caller that goes on using the state must assign
    // image straight afterwards.
    void DropOwnedImage()
    {
        if (ownsImage && image)
            DestroyIcon(image);
        ownsImage = false;
    }
};

void PaintStatic(HWND h, HDC dc, StaticState& st)
{
    RECT r;
    GetClientRect(h, &r);
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(h, GWL_STYLE));
    DWORD type = style & SS_TYPEMASK;
    if (type == SS_OWNERDRAW) {
        SendDrawItem(GetParent(h), h, ODT_STATIC, 0, 0, dc, r);
        return;
    }
    HBRUSH background = ControlColors(h, dc, WM_CTLCOLORSTATIC);
    if (background)
        FillRect(dc, &r, background);
    if (type == SS_BLACKRECT) {
        FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
        return;
    }
    if (type == SS_ETCHEDHORZ) {
        RECT line { r.left, r.top, r.right, r.top + 1 };
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        return;
    }
    if (type == SS_ICON) {
        // A loadedFor of 0x0, as SetStaticIconResource leaves it, differs from a client area with
        // any extent, which forces the first load.
        if (st.iconId && (st.loadedFor.cx != r.right || st.loadedFor.cy != r.bottom)) {
            st.DropOwnedImage();
            // Icons are loaded square by the shorter side: a 48x32 control asks for 32x32, and
            // PaintIcon centres it.
            const int size = std::min(r.right, r.bottom);
            st.image = size > 0 ? static_cast<HGDIOBJ>(LoadImageW(st.iconModule, MAKEINTRESOURCEW(st.iconId), IMAGE_ICON,
                                                                  size, size, 0))
                                : nullptr;
            st.ownsImage = st.image != nullptr;
            st.loadedFor = SIZE { r.right, r.bottom };
        }
        PaintIcon(dc, r, st.image);
        return;
    }
    if (type == SS_BITMAP) {
        BITMAP bm;
        if (st.image && GetObjectW(st.image, sizeof bm, &bm)) {
            HDC mem = CreateCompatibleDC(dc);
            HGDIOBJ old = SelectObject(mem, st.image);
            int x = (style & SS_CENTERIMAGE) ? (r.right - bm.bmWidth) / 2 : 0;
            int y = (style & SS_CENTERIMAGE) ? (r.bottom - bm.bmHeight) / 2 : 0;
            BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
            SelectObject(mem, old);
            DeleteDC(mem);
        }
        return;
    }
    std::wstring text = WindowText(h);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    // An enabled static keeps the text colour its parent set while answering WM_CTLCOLORSTATIC.
    if (!IsWindowEnabled(h))
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    UINT format = DT_WORDBREAK | (type == SS_CENTER ? DT_CENTER : type == SS_RIGHT ? DT_RIGHT : DT_LEFT);
    if (style & SS_NOPREFIX)
        format |= DT_NOPREFIX;
    // DT_VCENTER works only with DT_SINGLELINE, so word wrapping has to go when the text is
    // centred vertically.
    if (style & SS_CENTERIMAGE)
        format = (format & ~DT_WORDBREAK) | DT_SINGLELINE | DT_VCENTER;
    DrawTextW(dc, text.c_str(), -1, &r, format);
    SelectObject(dc, oldFont);
}

LRESULT StaticProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<StaticState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintStatic(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        // Statics let the mouse through unless they notify.
        return (GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY) ? HTCLIENT : HTTRANSPARENT;
    case WM_LBUTTONUP:
        if (GetWindowLongPtrW(h, GWL_STYLE) & SS_NOTIFY)
            NotifyParent(h, STN_CLICKED);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case STM_SETICON:
    case STM_SETIMAGE: {
        InvalidateRect(h, nullptr, TRUE_);
        // Has to be read before DropOwnedImage clears the flag. An image the control loaded itself
        // is about to be destroyed, so the sender gets null instead of a dead handle.
        HGDIOBJ previous = st->ownsImage ? nullptr : st->image;
        st->DropOwnedImage();
        // Stops PaintStatic from loading the module's icon over the image set here.
        st->iconId = 0;
        // STM_SETICON carries its handle in wParam, STM_SETIMAGE in lParam.
        st->image = reinterpret_cast<HGDIOBJ>(message == STM_SETICON ? wParam : lParam);
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON:
    case STM_GETIMAGE:
        return reinterpret_cast<LRESULT>(st->image);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, TRUE_);
        return 0;
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

LRESULT DialogClassProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefDlgProcW(h, message, wParam, lParam);
}

} // namespace

void SetStaticIconResource(HWND h, HINSTANCE module, WORD id)
{
    // The cast gives null both for a window without state and for the state of another kind of
    // control, and the call then does nothing. The window's extra bytes must hold a ControlState
    // pointer or null.
    auto* st = dynamic_cast<StaticState*>(reinterpret_cast<ControlState*>(GetWindowLongPtrW(h, 0)));
    if (!st)
        return;
    st->DropOwnedImage();
    st->image = nullptr;
    st->iconModule = module;
    st->iconId = id;
    // Only the source is recorded here; the icon is loaded at the next paint, when the client size
    // is known.
    st->loadedFor = SIZE {};
    InvalidateRect(h, nullptr, TRUE_);
}

std::wstring WindowText(HWND h)
{
    int n = GetWindowTextLengthW(h);
    // One more than the length leaves room for the terminator: "OK" needs a buffer of 3. The
    // resize below cuts the string to what was really copied, as the reported length may be
    // larger.
    std::wstring s(static_cast<std::size_t>(n) + 1, L'\0');
    int got = GetWindowTextW(h, s.data(), n + 1);
    s.resize(static_cast<std::size_t>(std::max(got, 0)));
    return s;
}

LRESULT CommonControlMessage(HWND h, ControlState& st, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SETFONT:
        // The font stays the sender's and is not deleted here. A null one makes painting fall back
        // to DefaultControlFont, while WM_GETFONT still answers null.
        st.font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(st.font);
    case WM_SETTEXT: {
        // The default processing stores the new text first; WindowText reads it back when the
        // control repaints.
        LRESULT r = DefWindowProcW(h, message, wParam, lParam);
        InvalidateRect(h, nullptr, TRUE_);
        return r;
    }
    default:
        return DefWindowProcW(h, message, wParam, lParam);
    }
}

void RegisterSystemClasses()
{
    static std::once_flag once;
    // Repeated calls, also from several threads, register the classes once; a late caller waits
    // until the first has finished.
    std::call_once(once, [] {
        struct Entry {
            const wchar_t* name;
            WNDPROC proc;
            // Bytes kept with each window. State stores its pointer at offset 0, so a control
            // class needs room for at least one.
            int extra;
            // Null for the controls, which paint their own background. The dialog class passes a
            // system colour index plus one, the form WNDCLASSW accepts in place of a brush.
            void* background;
            UINT style;
        } entries[] = {
            { WC_BUTTON, ButtonProc, sizeof(void*), nullptr, CS_DBLCLKS },
            { WC_STATIC, StaticProc, sizeof(void*), nullptr, 0 },
            { WC_DIALOG, DialogClassProc, 32, reinterpret_cast<void*>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1)),
                0 },
        };
        for (const auto& e : entries) {
            WNDCLASSW wc {};
            wc.style = e.style;
            wc.lpfnWndProc = e.proc;
            wc.cbWndExtra = e.extra;
            wc.hbrBackground = e.background;
            wc.lpszClassName = e.name;
            RegisterClassW(&wc);
        }
        RegisterMoreClasses();
    });
}

} // namespace plat::win
