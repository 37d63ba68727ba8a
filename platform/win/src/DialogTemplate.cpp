// Dialogs: the dialog class's default procedure, templates (binary DLGTEMPLATE and
// DLGTEMPLATEEX) and their creation in dialog units of the dialog's font.
#include "ControlSupport.h"

#include "plat/Controls.h"
#include "plat/Text.h"

#include <cstring>
#include <cwchar>

namespace plat::win {

namespace {

// Window properties that CreateDialogFromTemplate sets on the dialog. They hold its font, which is
// deleted with the dialog, and its base units, which MapDialogRect reads back.
constexpr const wchar_t* kFontProp = L"qel.dialog.font";
constexpr const wchar_t* kUnitsProp = L"qel.dialog.units";

// Little-endian reader over template bytes; every read is checked against the end.
class Reader {
public:
    // Keeps only a pointer, so the bytes must outlive the reader.
    Reader(const void* data, std::size_t size)
        : m_data(static_cast<const std::uint8_t*>(data))
        , m_size(size)
    {
    }
    bool Word(WORD& v)
    {
        if (m_pos + 2 > m_size)
            return false;
        // Put together from single bytes, low one first, so the data needs no alignment: 0x34,
        // 0x12 gives 0x1234.
        v = static_cast<WORD>(m_data[m_pos] | (m_data[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool Dword(DWORD& v)
    {
        WORD lo, hi;
        if (!Word(lo) || !Word(hi))
            return false;
        v = lo | (static_cast<DWORD>(hi) << 16);
        return true;
    }
    bool Short(short& v)
    {
        WORD w;
        if (!Word(w))
            return false;
        // Coordinates may be negative: 0xFFFF becomes -1.
        v = static_cast<short>(w);
        return true;
    }
    bool Byte(BYTE& v)
    {
        if (m_pos + 1 > m_size)
            return false;
        v = m_data[m_pos++];
        return true;
    }
    bool String(std::wstring& out)
    {
        // Collects 16-bit units up to the terminating zero and converts them at the end. A string
        // over 4096 units, or one without an end, makes the read fail.
        std::u16string units;
        for (;;) {
            WORD c;
            if (!Word(c))
                return false;
            if (c == 0)
                break;
            units.push_back(static_cast<char16_t>(c));
            if (units.size() > 4096)
                return false;
        }
        out = FromUtf16(units);
        return true;
    }
    // sz_Or_Ord: empty, an ordinal (0xFFFF, n) or a string.
    bool NameOrOrdinal(std::wstring& name, WORD& ordinal)
    {
        ordinal = 0;
        name.clear();
        WORD first;
        if (!Word(first))
            return false;
        if (first == 0)
            return true;
        if (first == 0xFFFF)
            return Word(ordinal);
        // The word just read was the first character, so the reader steps back and String reads it
        // again.
        m_pos -= 2;
        return String(name);
    }
    bool Skip(std::size_t n)
    {
        if (m_pos + n > m_size)
            return false;
        m_pos += n;
        return true;
    }
    // Rounds the offset from the start of the data up to a multiple of 4: 17 becomes 20, and 20
    // stays. The result may lie past the end, in which case the next read fails.
    void AlignDword() { m_pos = (m_pos + 3) & ~std::size_t { 3 }; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos { 0 };
};

// The predefined control classes that a template can name by number. Any other number gives null,
// and the parser then rejects the template.
const wchar_t* AtomClass(WORD atom)
{
    switch (atom) {
    case 0x80:
        return L"Button";
    case 0x81:
        return L"Edit";
    case 0x82:
        return L"Static";
    case 0x83:
        return L"ListBox";
    case 0x84:
        return L"ScrollBar";
    case 0x85:
        return L"ComboBox";
    default:
        return nullptr;
    }
}

// Pixel size of the dialog base units; these values stay in use if the font can't be measured.
struct Units {
    int x { 6 };
    int y { 13 };
};

Units MeasureUnits(HFONT font)
{
    Units u;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size;
    static constexpr wchar_t kAlphabet[] = L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    // The width of 52 letters divided by 26 is twice the average, so adding 1 and halving rounds
    // it. A width of 312 gives 6, and 338 gives 7.
    if (GetTextExtentPoint32W(dc, kAlphabet, 52, &size))
        u.x = (size.cx / 26 + 1) / 2;
    TEXTMETRICW tm;
    if (GetTextMetricsW(dc, &tm))
        u.y = tm.tmHeight;
    SelectObject(dc, old);
    DeleteDC(dc);
    return u;
}

// A dialog unit is a quarter of the base width and an eighth of the base height. The edges are
// converted, not the size, so neighbours still meet after rounding. With a base width of 6, x 5
// and cx 5 give 8 to 15, and an item starting at 10 also begins at 15.
RECT ToPixels(const Units& u, int x, int y, int cx, int cy)
{
    return RECT { MulDiv(x, u.x, 4), MulDiv(y, u.y, 8), MulDiv(x + cx, u.x, 4), MulDiv(y + cy, u.y, 8) };
}

DLGPROC DialogProcOf(HWND h)
{
    return reinterpret_cast<DLGPROC>(GetWindowLongPtrW(h, DWLP_DLGPROC));
}

// For these messages the dialog procedure's return value is itself the answer. For others it only
// says whether the message was handled, and the answer is in DWLP_MSGRESULT.
bool ReturnsDirectly(UINT message)
{
    return (message >= WM_CTLCOLOREDIT && message <= WM_CTLCOLORSTATIC) || message == WM_INITDIALOG;
}

HWND DefaultButton(HWND dialog)
{
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
        if (SendMessageW(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON)
            return c;
    return nullptr;
}

} // namespace

} // namespace plat::win

namespace plat {

using namespace win;

// Reads both template forms into one structure. On failure out may be partly filled, so it is
// usable only after true.
bool ParseDialogTemplate(const void* data, std::size_t size, DialogTemplate& out)
{
    if (!data)
        return false;
    Reader r(data, size);
    out = DialogTemplate {};
    WORD version = 0, signature = 0;
    {
        // A second reader looks at the first four bytes, because in the plain form they are
        // already the style and r must still read them.
        Reader peek(data, size);
        if (!peek.Word(version) || !peek.Word(signature))
            return false;
    }
    bool extended = version == 1 && signature == 0xFFFF;
    WORD count = 0;
    if (extended) {
        DWORD help;
        // The extended form stores the extended style before the style; the plain form has them
        // the other way round.
        if (!r.Skip(4) || !r.Dword(help) || !r.Dword(out.exStyle) || !r.Dword(out.style))
            return false;
    } else if (!r.Dword(out.style) || !r.Dword(out.exStyle)) {
        return false;
    }
    if (!r.Word(count) || !r.Short(out.x) || !r.Short(out.y) || !r.Short(out.cx) || !r.Short(out.cy))
        return false;
    std::wstring name;
    WORD ordinal;
    // The menu and the window class are read only to get past them; name and ordinal are not used
    // afterwards.
    if (!r.NameOrOrdinal(name, ordinal) || !r.NameOrOrdinal(name, ordinal) || !r.String(out.title))
        return false;
    // The font fields are present only with this style bit, so reading them without it would shift
    // everything that follows.
    if (out.style & DS_SETFONT) {
        if (!r.Word(out.pointSize))
            return false;
        if (extended) {
            BYTE italic, charset;
            if (!r.Word(out.weight) || !r.Byte(italic) || !r.Byte(charset))
                return false;
        }
        if (!r.String(out.fontFace))
            return false;
    }
    for (WORD i = 0; i < count; ++i) {
        // Each item starts on a four-byte boundary, whatever the length of the strings before it.
        r.AlignDword();
        DialogItem item;
        if (extended) {
            DWORD help, id;
            if (!r.Dword(help) || !r.Dword(item.exStyle) || !r.Dword(item.style))
                return false;
            if (!r.Short(item.x) || !r.Short(item.y) || !r.Short(item.cx) || !r.Short(item.cy) || !r.Dword(id))
                return false;
            item.id = static_cast<int>(static_cast<std::int32_t>(id));
        } else {
            WORD id;
            if (!r.Dword(item.style) || !r.Dword(item.exStyle) || !r.Short(item.x) || !r.Short(item.y)
                || !r.Short(item.cx) || !r.Short(item.cy) || !r.Word(id))
                return false;
            // The plain form has 16-bit ids, which are sign-extended: 0xFFFF becomes -1, as it
            // does from 0xFFFFFFFF in the extended form.
            item.id = static_cast<short>(id);
        }
        WORD atom;
        if (!r.NameOrOrdinal(item.className, atom))
            return false;
        // An empty name means the class was given by number, or not at all; the latter leaves 0,
        // which AtomClass does not know.
        if (item.className.empty()) {
            const wchar_t* c = AtomClass(atom);
            if (!c)
                return false;
            item.className = c;
        }
        if (!r.NameOrOrdinal(item.text, item.textOrdinal))
            return false;
        WORD extra;
        // Creation data of the item is stepped over, not kept.
        if (!r.Word(extra) || !r.Skip(extra))
            return false;
        out.items.push_back(std::move(item));
    }
    return true;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) noexcept
{
    if (!rect)
        return FALSE_;
    auto units = reinterpret_cast<std::uintptr_t>(GetPropW(dialog, kUnitsProp));
    Units u;
    if (units) {
        // The units are packed as width in the low 16 bits and height above them: 6 and 13 are
        // stored as 851974. Zero means the property is absent, and the default font is measured
        // instead.
        u.x = static_cast<int>(units & 0xFFFF);
        u.y = static_cast<int>(units >> 16);
    } else {
        u = MeasureUnits(DefaultControlFont());
    }
    *rect = ToPixels(u, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    return TRUE_;
}

LRESULT DefDlgProcW(HWND h, UINT message, WPARAM wParam, LPARAM lParam) noexcept
{
    // The dialog procedure sees the message first, and a zero return passes it on to the defaults
    // below. CreateDialogFromTemplate sets the procedure after the window exists, so messages sent
    // during creation go straight to the defaults.
    if (DLGPROC proc = DialogProcOf(h); proc && message != WM_NCCREATE) {
        // Cleared first, so that a result left from an earlier message is not returned for this
        // one.
        SetWindowLongPtrW(h, DWLP_MSGRESULT, 0);
        INT_PTR r = proc(h, message, wParam, lParam);
        if (r)
            return ReturnsDirectly(message) ? r : GetWindowLongPtrW(h, DWLP_MSGRESULT);
    }
    switch (message) {
    case WM_CLOSE:
        // Closing acts like a click on Cancel. The dialog is not destroyed here; the handler of
        // the command decides that.
        PostMessageW(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), reinterpret_cast<LPARAM>(GetDlgItem(h, IDCANCEL)));
        return 0;
    case WM_ERASEBKGND: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        // Sent to the dialog itself, so that its procedure can choose the background brush.
        auto brush = reinterpret_cast<HBRUSH>(SendMessageW(h, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(h)));
        if (!brush)
            brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT r;
        GetClientRect(h, &r);
        FillRect(dc, &r, brush);
        return 1;
    }
    case DM_GETDEFID: {
        HWND b = DefaultButton(h);
        return b ? static_cast<LRESULT>(MAKELPARAM(GetDlgCtrlID(b), DC_HASDEFID)) : 0;
    }
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            // A control that already has the focus keeps it; otherwise it goes to the first tab
            // stop, or to the dialog if there is none.
            if (!focus || !IsChild(h, focus)) {
                HWND first = GetNextDlgTabItem(h, nullptr, FALSE_);
                SetFocus(first ? first : h);
            }
        }
        return 0;
    case WM_NEXTDLGCTL: {
        // With lParam set, wParam is the control to go to. Otherwise wParam only gives the
        // direction, nonzero meaning backwards.
        HWND next = lParam ? reinterpret_cast<HWND>(wParam) : GetNextDlgTabItem(h, GetFocus(), wParam ? TRUE_ : FALSE_);
        if (next)
            SetFocus(next);
        return 0;
    }
    case WM_NCDESTROY:
        // The dialog owns its font unless it is the shared default font, which other windows still
        // use.
        if (auto font = static_cast<HFONT>(RemovePropW(h, kFontProp)); font && font != DefaultControlFont())
            DeleteObject(font);
        RemovePropW(h, kUnitsProp);
        return DefWindowProcW(h, message, wParam, lParam);
    default:
        return DefWindowProcW(h, message, wParam, lParam);
    }
}

HWND CreateDialogFromTemplate(HINSTANCE instance, const DialogTemplate& t, HWND parent, DLGPROC proc,
                              LPARAM param) noexcept
{
    try {
        RegisterSystemClasses();
        LOGFONTW lf {};
        // Converts points to pixels: 8 points at 96 dpi give 11. The minus sign asks for character
        // height.
        lf.lfHeight = -MulDiv(t.pointSize ? t.pointSize : 8, gfx::ScreenDpi(), 72);
        lf.lfWeight = t.weight ? t.weight : FW_NORMAL;
        std::wcsncpy(lf.lfFaceName, t.fontFace.c_str(), LF_FACESIZE - 1);
        HFONT font = (t.style & DS_SETFONT) ? CreateFontIndirectW(&lf) : DefaultControlFont();
        Units u = MeasureUnits(font);
        RECT client = ToPixels(u, 0, 0, t.cx, t.cy);
        // The dialog stays hidden until its controls exist and WM_INITDIALOG has run; the visible
        // bit is applied at the end.
        DWORD style = t.style & ~WS_VISIBLE;
        bool child = (style & WS_CHILD) != 0;
        RECT frame = client;
        // The template gives the size of the client area, so the frame is added around it.
        AdjustWindowRectEx(&frame, style, FALSE_, t.exStyle);
        RECT pos = ToPixels(u, t.x, t.y, 0, 0);
        int x = pos.left, y = pos.top;
        // A child's position is already relative to its parent. A top-level dialog needs screen
        // coordinates, so the parent's client origin is added.
        if (!child) {
            POINT origin { 0, 0 };
            if (parent)
                ClientToScreen(parent, &origin);
            x += origin.x;
            y += origin.y;
            if (t.style & DS_CENTER) {
                RECT area;
                // Centres over the parent's top-level window, or in the work area when there is no
                // parent or its rectangle can't be had.
                if (!parent || !GetWindowRect(GetAncestor(parent, GA_ROOT), &area))
                    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
                x = area.left + ((area.right - area.left) - (frame.right - frame.left)) / 2;
                y = area.top + ((area.bottom - area.top) - (frame.bottom - frame.top)) / 2;
            }
        }
        HWND h = CreateWindowExW(t.exStyle, WC_DIALOG, t.title.c_str(), style, x, y, frame.right - frame.left,
                                 frame.bottom - frame.top, parent, nullptr, instance, nullptr);
        if (!h)
            return nullptr;
        // The procedure, font and units are set before the first message below, so that a handler
        // can already call MapDialogRect.
        SetWindowLongPtrW(h, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
        SetPropW(h, kFontProp, font);
        SetPropW(h, kUnitsProp, reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>((u.x & 0xFFFF) | (u.y << 16))));
        SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        for (const auto& item : t.items) {
            RECT r = ToPixels(u, item.x, item.y, item.cx, item.cy);
            HWND c = CreateWindowExW(item.exStyle, item.className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                     r.left, r.top, r.right - r.left, r.bottom - r.top, h,
                                     reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), instance, nullptr);
            if (!c) {
                // One failed control gives up the whole dialog. Destroying it also removes the
                // controls made so far and, through WM_NCDESTROY, the font.
                DestroyWindow(h);
                return nullptr;
            }
            SendMessageW(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
            // For an icon control the number in place of the text names the icon resource to load.
            if (item.textOrdinal && EqualsNoCase(item.className, L"Static")
                && (item.style & SS_TYPEMASK) == SS_ICON)
                SetStaticIconResource(c, instance, item.textOrdinal);
        }
        HWND first = GetNextDlgTabItem(h, nullptr, FALSE_);
        // A nonzero answer asks for the focus to be set here; zero means the procedure has dealt
        // with it. The procedure may also have destroyed the dialog, so the handle is tested
        // before each further use, and null is returned if it is gone.
        if (SendMessageW(h, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param) && first && IsWindow(h))
            SetFocus(first);
        if (IsWindow(h) && (t.style & WS_VISIBLE))
            ShowWindow(h, SW_SHOW);
        return IsWindow(h) ? h : nullptr;
    } catch (...) {
        return nullptr;
    }
}

} // namespace plat
