/*
 * Wraps native Windows combo boxes so that they take colours and fonts from the skin and also
 * appear on the toolkit's GDI+ surface. The base control creates the window, paints it, sizes the
 * drop-down list and handles the notifications reflected from the parent; a pick ends in the
 * m_chosen callable. The three derived controls differ in how a list row leads to an entry of
 * m_items: one skips hidden entries, one matches row for row, and one lets the list sort and keeps
 * the entry's index in the row's item data. In all of them m_selected is a list row, with -1 for
 * none, so an entry index may have to be translated first.
 */
#include "toolkit/controls/ComboControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

#include <algorithm>
#include <cwctype>
#include <locale>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr plat::UINT kPrintClientErase = 0x3C; // client, erase, children, owned
constexpr int kFrameInset = 1;

// FrameRect paints a border one pixel wide inside r. The rectangle is taken by value, so callers
// can go on shrinking their own copy between calls.
void Outline(plat::HDC dc, RECT r, plat::COLORREF color)
{
    plat::HBRUSH brush = plat::CreateSolidBrush(color);
    plat::FrameRect(dc, &r, brush);
    plat::DeleteObject(brush);
}

// Uses the global locale and converts one character at a time, so the result is as long as the
// input. Filter relies on that when it compares prefixes of equal length.
std::wstring Upper(const std::wstring& text)
{
    std::locale locale;
    std::wstring out = text;
    for (wchar_t& c : out)
        c = std::toupper(c, locale);
    return out;
}

// The row text as the native list holds it (at most 259 characters drawn).
std::wstring RowText(plat::HWND combo, int row)
{
    if (row < 0)
        return {};
    auto length = plat::SendMessageW(combo, plat::CB_GETLBTEXTLEN, static_cast<plat::WPARAM>(row), 0);
    // CB_ERR is negative, so a row that does not exist gives an empty text, just as an empty row
    // does.
    if (length <= 0)
        return {};
    // The reported length leaves out the terminating null that CB_GETLBTEXT writes, hence the
    // extra character here; the resize below drops it again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    plat::SendMessageW(combo, plat::CB_GETLBTEXT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(text.data()));
    text.resize(std::min<std::size_t>(static_cast<std::size_t>(length), 259));
    return text;
}

// Entries whose handler answers true: the parent never sees them.
#define QEL_COMBO_REFLECT(code, handler)                                                                               \
    { plat::mfc::WM_REFLECT_BASE + plat::WM_COMMAND, static_cast<plat::UINT>(code), 0, 0xFFFF,                       \
      [](plat::mfc::CCmdTarget* target, plat::WPARAM, plat::LPARAM, plat::LRESULT&) -> bool {                          \
          static_cast<ThisClass*>(target)->handler();                                                                  \
          return true;                                                                                                 \
      } },

// Sets a flag for the length of a block and then puts back the value it found, not false. Nested
// scopes therefore leave the flag set until the outermost one ends, and it is restored even when a
// callable throws.
struct QuietScope {
    explicit QuietScope(bool& flag)
        : m_flag(flag)
        , m_saved(flag)
    {
        flag = true;
    }
    ~QuietScope() { m_flag = m_saved; }
    bool& m_flag;
    bool m_saved;
};

} // namespace

// Picks the space on the side where the list will open, takes off a margin of 5 and divides by the
// row height. With a monitor from 0 to 1080, a box from 200 to 222 and rows of 40, the box lies
// above the middle (540), so 858 - 5 = 853 gives 21 rows. A box that straddles the middle uses the
// mean of both sides.
int DropDownRows(const RECT& monitor, const RECT& box, int rowHeight)
{
    int middle = monitor.top + (monitor.bottom - monitor.top) / 2;
    int below = monitor.bottom - box.bottom, above = box.top - monitor.top;
    int space = box.bottom < middle ? below : middle < box.top ? above : (below + above) / 2;
    space -= 5;
    // The clamp also covers a row height of zero or less, which yields 10 rows, and it can ask for
    // more rows than fit when the space is small.
    return std::clamp(rowHeight > 0 ? space / rowHeight : 0, 10, 30);
}

// The answer of the GetSelectedItem methods when no row is selected or the row leads to no entry.
Item EmptyComboItem() { return Item::Default(); }

// ---------------------------------------------------------------- base

BEGIN_MESSAGE_MAP(ComboBoxBaseControl, plat::mfc::CComboBox)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(plat::WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnGetDlgCodeMsg)
ON_WM_DRAWITEM_REFLECT()
ON_WM_CTLCOLOR_REFLECT(plat::WM_CTLCOLOREDIT, OnFieldColours)
ON_WM_CTLCOLOR_REFLECT(plat::WM_CTLCOLORLISTBOX, OnFieldColours)
ON_WM_CTLCOLOR_REFLECT(plat::WM_CTLCOLORSTATIC, OnFieldColours)
QEL_COMBO_REFLECT(plat::CBN_SELCHANGE, OnChosen)
QEL_COMBO_REFLECT(plat::CBN_DROPDOWN, OnDropDown)
QEL_COMBO_REFLECT(plat::CBN_SETFOCUS, OnSetFocusNotify)
QEL_COMBO_REFLECT(plat::CBN_KILLFOCUS, OnKillFocusNotify)
END_MESSAGE_MAP()

ComboBoxBaseControl::ComboBoxBaseControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen,
                                         bool autoWidth, unsigned textElement)
    : Control(host, owner)
    , m_chosen(std::move(chosen))
    , m_autoWidth(autoWidth)
    , m_textElement(textElement)
{
    m_normalBackground = Skin()->GetColor(0x80000029u, 5, 2);
    m_focusedBackground = Skin()->GetColor(0x80000029u, 1, 0);
    m_disabledBackground = Skin()->GetColor(0x80000029u, 4, 2);
    m_normalText = Skin()->GetColor(textElement, 5, 2);
    m_disabledText = Skin()->GetColor(textElement, 4, 2);
    m_innerFrame = Skin()->GetColor(24, 1, 2);
    m_outerFrame = Skin()->GetColor(0x8000000Du, 1, 2);
    m_font.reset(Skin()->GetFont(textElement, 0, 2));
    m_currentBackground = m_normalBackground;
    m_currentText = m_normalText;
    m_brush = plat::CreateSolidBrush(m_innerFrame);
}

ComboBoxBaseControl::~ComboBoxBaseControl()
{
    // The window goes first because it still uses the font and the brush that are deleted below.
    if (Exists())
        DestroyWindow();
    if (m_nativeFont)
        plat::DeleteObject(m_nativeFont);
    if (m_brush)
        plat::DeleteObject(m_brush);
}

// The control owns m_brush. Call this whenever m_currentBackground changes, because OnFieldColours
// hands out the brush and the background colour together and the two should agree.
void ComboBoxBaseControl::ReplaceBrush(plat::COLORREF colour)
{
    if (m_brush)
        plat::DeleteObject(m_brush);
    m_brush = plat::CreateSolidBrush(colour);
}

// Windows does not delete a brush returned from a WM_CTLCOLOR message, so the same one can be
// returned for each request.
plat::HBRUSH ComboBoxBaseControl::OnFieldColours(plat::HDC dc)
{
    plat::SetTextColor(dc, m_currentText);
    plat::SetBkColor(dc, m_currentBackground);
    return m_brush;
}

plat::DWORD ComboBoxBaseControl::ComboStyles() const
{
    return plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::CBS_HASSTRINGS | plat::CBS_OWNERDRAWFIXED
        | plat::CBS_DROPDOWNLIST;
}

bool ComboBoxBaseControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = CComboBox::Create(ComboStyles(), rect, parent, id);
    if (created) {
        // The native font is made for this window and belongs to the control; the destructor
        // deletes it. WM_SETFONT does not pass ownership to the window.
        m_nativeFont = NativeFontOf(m_font.get(), m_hWnd);
        if (m_nativeFont)
            SendMessage(plat::WM_SETFONT, reinterpret_cast<plat::WPARAM>(m_nativeFont), 1);
        // Index -1 means the selection field, not a list row. DrawItem gives the rows the same
        // height.
        SendMessage(plat::CB_SETITEMHEIGHT, static_cast<plat::WPARAM>(-1), plat::GetSystemMetrics(plat::SM_CYVTHUMB));
    }
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

// Gives 0 without a graphics surface, a font or text, so entries measured before a surface exists
// add nothing to m_widest. The fraction of the width is cut off.
int ComboBoxBaseControl::MeasureWidth(const std::wstring& text, Gp::Font* font)
{
    Gp::Graphics* g = Graphics();
    if (!g || !font || text.empty())
        return 0;
    Gp::RectF box;
    g->MeasureString(text.c_str(), static_cast<plat::INT>(text.size()), font, Gp::RectF(0, 0, 0, 0), nullptr, &box);
    return static_cast<int>(box.Width);
}

void ComboBoxBaseControl::SetEnabled(bool enabled)
{
    // Colours and brush change before the window is enabled or disabled, so a repaint caused by
    // EnableWindow already finds the new ones.
    m_currentBackground = enabled ? m_normalBackground : m_disabledBackground;
    m_currentText = enabled ? m_normalText : m_disabledText;
    ReplaceBrush(m_currentBackground);
    m_enabled = enabled;
    if (Exists())
        EnableWindow(enabled);
    m_dirty = 1;
    Redraw();
}

// Reloads just the two frame colours; text and background colours are read once in the
// constructor. For the inner frame the disabled state wins over m_stateFlag3.
void ComboBoxBaseControl::LoadSkin()
{
    int inner = !m_enabled ? 4 : m_stateFlag3 ? 3 : 1;
    m_innerFrame = Skin()->GetColor(24, inner, 2);
    m_outerFrame = Skin()->GetColor(0x8000000Du, m_stateFlag4 ? 3 : 1, 2);
}

// The widest entry plus the width of a scroll bar thumb, which leaves room for the drop-down
// button. It is only as fresh as the last SetItems.
int ComboBoxBaseControl::GetContentWidth() { return m_widest + plat::GetSystemMetrics(plat::SM_CXHTHUMB); }

void ComboBoxBaseControl::ApplyVisibility()
{
    if (!Exists())
        return;
    ShowInZOrder(m_hWnd, m_visible);
}

// A row of -1 clears the selection. CB_SETCURSEL raises no CBN_SELCHANGE, so selecting from code
// does not run m_chosen through that notification.
void ComboBoxBaseControl::ShowSelectedRow()
{
    SetCurSel(m_selected);
    SendMessage(plat::CB_SETTOPINDEX, static_cast<plat::WPARAM>(m_selected));
}

// Answers true for an enabled, visible control even when its window does not exist yet; in that
// case no native focus is set.
bool ComboBoxBaseControl::TakeFocus(INavigate*, int)
{
    if (!m_enabled || !IsVisible())
        return false;
    if (Exists())
        plat::SetFocus(m_hWnd);
    return true;
}

// Outlining twice with the bottom edge one pixel higher makes the lower outer edge two pixels
// thick. In a client area of 100 by 22 the outer colour fills pixel rows 20 and 21 at the bottom,
// and the inner frame then runs from (1, 1) to the exclusive corner (99, 20).
void ComboBoxBaseControl::DrawFrame(plat::HDC dc)
{
    RECT r { 0, 0, 0, 0 };
    GetClientRect(&r);
    Outline(dc, r, m_outerFrame);
    r.bottom -= 1;
    Outline(dc, r, m_outerFrame);
    plat::InflateRect(&r, -kFrameInset, -kFrameInset);
    Outline(dc, r, m_innerFrame);
}

// Puts an image of the native window on the toolkit's surface: the window prints itself into a
// memory bitmap, the frame goes on top, and the result is drawn at m_rect. The focus marks come
// last, straight onto the surface.
void ComboBoxBaseControl::Draw()
{
    if (!m_visible)
        return;
    if (TakeDirty())
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (!g || !Exists())
        return;
    plat::HDC windowDc = plat::GetDC(m_hWnd);
    if (!windowDc)
        return;
    RECT client { 0, 0, 0, 0 };
    GetClientRect(&client);
    int w = client.right, h = client.bottom;
    if (w > 0 && h > 0) {
        plat::HDC memory = plat::CreateCompatibleDC(windowDc);
        plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(windowDc, w, h);
        plat::HGDIOBJ old = plat::SelectObject(memory, bitmap);
        SendMessage(plat::WM_PRINT, reinterpret_cast<plat::WPARAM>(memory), kPrintClientErase);
        // Must follow WM_PRINT, which erases and paints the client area and would cover the frame.
        DrawFrame(memory);
        // GDI+ must not be given a bitmap that is still selected into a device context, and
        // DeleteObject fails on one, so it is deselected before both.
        plat::SelectObject(memory, old);
        std::unique_ptr<Gp::Bitmap> image(Gp::Bitmap::FromHBITMAP(bitmap, nullptr));
        if (image)
            g->DrawImage(image.get(), Gp::Rect(m_rect.left, m_rect.top, w, h));
        plat::DeleteObject(bitmap);
        plat::DeleteDC(memory);
    }
    plat::ReleaseDC(m_hWnd, windowDc);
    DrawOverlay(g);
}

// Dots a rectangle around the text part, in surface coordinates, while the keyboard is in use and
// the window has the focus. The right edge stops short of the drop-down button: for m_rect (0, 0,
// 100, 22) and a thumb width of 17 the corners are (2, 2) and (82, 19).
void ComboBoxBaseControl::DrawOverlay(Gp::Graphics* g)
{
    if (!IsKeyboardMode() || !Exists() || plat::GetFocus() != m_hWnd)
        return;
    Gp::Pen pen { Gp::Color(Skin()->GetGdiplusColor(118, 1, m_mouseState)), 1.0f };
    pen.SetDashStyle(Gp::DashStyleDot); // one on, one off
    const RECT& r = m_rect;
    int i = kFrameInset, t = plat::GetSystemMetrics(plat::SM_CXHTHUMB);
    int x1 = r.left + i + 1, y1 = r.top + i + 1, x2 = r.right - i - t, y2 = r.bottom - i - 2;
    g->DrawLine(&pen, x1, y1, x2, y1);
    g->DrawLine(&pen, x1, y2, x2 + 1, y2);
    g->DrawLine(&pen, x1, y1, x1, y2);
    g->DrawLine(&pen, x2, y1, x2, r.bottom - i - 1);
}

void ComboBoxBaseControl::DrawItem(plat::DRAWITEMSTRUCT* item)
{
    if (!item || !item->hDC)
        return;
    // With nothing selected, Windows asks for the field with an itemID of -1. That reaches RowText
    // as -1 and gives an empty text, yet the background is still painted.
    int row = static_cast<int>(item->itemID);
    std::wstring text = RowText(m_hWnd, static_cast<int>(item->itemID) >= 0 ? row : -1);
    // The list's rows are as high as the selection field, whatever the list measured.
    SendMessage(plat::CB_SETITEMHEIGHT, 0, plat::GetSystemMetrics(plat::SM_CYVTHUMB));
    bool field = (item->itemState & plat::ODS_COMBOBOXEDIT) != 0;
    int state = (item->itemState & plat::ODS_SELECTED) ? 1 : 5;
    int mouse = (item->itemState & plat::ODS_FOCUS) ? 0 : 2;
    // The selection field follows the control's current colours, which change with focus and
    // enabling; list rows take theirs from the skin by selected and focused state.
    plat::COLORREF textColor = field ? m_currentText : Skin()->GetColor(m_textElement, state, mouse);
    plat::COLORREF background = field ? m_currentBackground : Skin()->GetColor(0x8000002Au, state, mouse);
    DrawRowText(item, text, textColor, background, state, mouse);
}

void ComboBoxBaseControl::DrawRowText(plat::DRAWITEMSTRUCT* item, const std::wstring& text, plat::COLORREF textColor,
                                      plat::COLORREF background, int, int)
{
    plat::HDC dc = item->hDC;
    plat::COLORREF oldText = plat::SetTextColor(dc, textColor);
    plat::COLORREF oldBack = plat::SetBkColor(dc, background);
    plat::TEXTMETRICW metrics {};
    plat::GetTextMetricsW(dc, &metrics);
    const RECT& r = item->rcItem;
    // Centres the text and lifts it by one pixel: a row from 0 to 20 with a text height of 16
    // gives y = 1.
    int y = (r.top + r.bottom - metrics.tmHeight) / 2 - 1;
    // ETO_OPAQUE fills the whole row with the background colour, so no separate erase is needed,
    // even for an empty text.
    plat::ExtTextOutW(dc, r.left + ScaleX(6) + kFrameInset + 1, y, plat::ETO_CLIPPED | plat::ETO_OPAQUE, &r, text.c_str(),
                      static_cast<plat::UINT>(text.size()), nullptr);
    plat::SetTextColor(dc, oldText);
    plat::SetBkColor(dc, oldBack);
}

// Uses the row directly as an index into m_items, which is right only while the list holds the
// entries one for one and in order. Controls that filter or sort need their own translation.
void ComboBoxBaseControl::OnChosen()
{
    int row = GetCurSel();
    if (row >= 0 && row < static_cast<int>(m_items.size()))
        m_chosen(m_items[static_cast<std::size_t>(row)]); // an empty callable throws
    Redraw();
}

// Runs as the list is about to open and sets its height, because the height given to a combo box
// window includes the dropped list. With a field height of 20, 21 rows and a client height of 26,
// the window is set to 420 + 2 + 26 = 448.
void ComboBoxBaseControl::OnDropDown()
{
    plat::MONITORINFO info;
    plat::GetMonitorInfoW(plat::MonitorFromWindow(m_hWnd, plat::MONITOR_DEFAULTTONEAREST), &info);
    RECT client { 0, 0, 0, 0 };
    GetClientRect(&client);
    RECT box = client;
    ClientToScreen(&box);
    int field = static_cast<int>(SendMessage(plat::CB_GETITEMHEIGHT, static_cast<plat::WPARAM>(-1)));
    int rows = DropDownRows(info.rcMonitor, box, field);
    RECT dropped { 0, 0, 0, 0 };
    SendMessage(plat::CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<plat::LPARAM>(&dropped));
    plat::POINT topLeft { dropped.left, dropped.top };
    // The dropped rectangle comes in screen coordinates, while MoveWindow places a child relative
    // to its parent.
    plat::ScreenToClient(plat::GetParent(m_hWnd), &topLeft);
    MoveWindow(topLeft.x, topLeft.y, client.right, rows * field + 2 * kFrameInset + client.bottom, true);
}

void ComboBoxBaseControl::OnSetFocusNotify()
{
    m_currentBackground = m_focusedBackground;
    ReplaceBrush(m_currentBackground);
    HideTooltip();
    // Two repaints are needed: this one refreshes the native window, and Redraw refreshes its
    // image on the toolkit's surface.
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    Redraw();
}

void ComboBoxBaseControl::OnKillFocusNotify()
{
    m_currentBackground = m_normalBackground;
    ReplaceBrush(m_currentBackground);
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    Redraw();
}

plat::LRESULT ComboBoxBaseControl::OnPaintMsg(plat::WPARAM w, plat::LPARAM l)
{
    // The default painting comes first, since it would overwrite the frame. It also validates the
    // update region, so the frame is drawn through a device context of its own.
    plat::LRESULT r = DefWindowProc(plat::WM_PAINT, w, l);
    if (plat::HDC dc = plat::GetDC(m_hWnd)) {
        DrawFrame(dc);
        plat::ReleaseDC(m_hWnd, dc);
    }
    return r;
}

plat::LRESULT ComboBoxBaseControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    SetKeyboardMode(false);
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT ComboBoxBaseControl::OnHoverMsg(plat::WPARAM w, plat::LPARAM l)
{
    // m_mouseState is 0 while the pointer hovers and 2 after it leaves. Testing it first means
    // that repeated hover messages do not show the tooltip again.
    if (m_mouseState != 0) {
        m_mouseState = 0;
        plat::POINT at = PointOf(l);
        plat::ClientToScreen(m_hWnd, &at);
        ShowTooltip(this, at);
    }
    return DefWindowProc(plat::WM_MOUSEHOVER, w, l);
}

plat::LRESULT ComboBoxBaseControl::OnLeaveMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (m_mouseState == 0) {
        m_mouseState = 2;
        HideTooltip();
    }
    return DefWindowProc(plat::WM_MOUSELEAVE, w, l);
}

plat::LRESULT ComboBoxBaseControl::OnKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    SetKeyboardMode(true);
    // Tab arrives here because OnGetDlgCodeMsg asks for it; otherwise a dialog would use the key
    // itself. It moves on in the toolkit's order and is not passed to the combo box.
    if (static_cast<int>(w) == plat::VK_TAB) {
        NavigateByTab();
        return 0;
    }
    return DefWindowProc(plat::WM_KEYDOWN, w, l);
}

plat::LRESULT ComboBoxBaseControl::OnGetDlgCodeMsg(plat::WPARAM w, plat::LPARAM l)
{
    return DefWindowProc(plat::WM_GETDLGCODE, w, l) | plat::DLGC_WANTTAB;
}

// Enter accepts the current row and closes the list. The row is read before closing and set again
// afterwards, so closing cannot change it, and the key goes no further. In an editable box the
// keys go to the inner edit window, whose handle differs, so this branch does not apply there.
bool ComboBoxBaseControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd == m_hWnd && message->message == plat::WM_KEYDOWN
        && static_cast<int>(message->wParam) == plat::VK_RETURN) {
        int row = GetCurSel();
        if (row >= 0) {
            ShowDropDown(false);
            SetCurSel(row);
            return true;
        }
    }
    return CComboBox::PreTranslateMessage(message);
}

// ---------------------------------------------------------------- plain combo box

BEGIN_MESSAGE_MAP(ComboBoxControl, ComboBoxBaseControl)
QEL_COMBO_REFLECT(plat::CBN_CLOSEUP, OnChosen)
QEL_COMBO_REFLECT(plat::CBN_EDITCHANGE, OnEditChange)
QEL_COMBO_REFLECT(plat::CBN_EDITUPDATE, OnEditUpdate)
QEL_COMBO_REFLECT(plat::CBN_DROPDOWN, OnOpen)
END_MESSAGE_MAP()

ComboBoxControl::ComboBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen, bool autoWidth,
                                 bool editable)
    : ComboBoxBaseControl(host, owner, std::move(chosen), autoWidth, 42)
    , m_editable(editable)
{
}

// The editable form leaves out the owner-draw style, so Windows draws its rows and DrawItem is not
// asked to.
plat::DWORD ComboBoxControl::ComboStyles() const
{
    if (!m_editable)
        return ComboBoxBaseControl::ComboStyles();
    return plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::CBS_HASSTRINGS | plat::CBS_DROPDOWN;
}

// Fills the list with the shown entries only, and m_selected counts those rows: if the first entry
// is hidden and the second is selected, m_selected is 0. The first selected entry that is shown
// wins. The quiet flag keeps text changes made here from starting a filter.
void ComboBoxControl::SetItems(const ItemList& items)
{
    QuietScope quiet(m_quiet);
    m_widest = 0;
    m_items = items;
    if (Exists())
        ResetContent();
    m_selected = -1;
    int rows = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        // A hidden entry is not listed, so each row maps back to the shown entry it lists.
        if (!m_items[i].shown)
            continue;
        m_widest = std::max(m_widest, MeasureWidth(m_items[i].text, m_font.get()));
        // Without a window, rows stands in for the row number that AddString would have returned.
        int row = Exists() ? AddString(m_items[i].text.c_str()) : rows;
        if (row >= 0)
            ++rows;
        if (row >= 0 && m_items[i].selected && m_selected < 0)
            m_selected = row;
    }
    if (Exists()) {
        ShowSelectedRow();
        if (m_autoWidth)
            SendMessage(plat::CB_SETDROPPEDWIDTH, static_cast<plat::WPARAM>(m_widest));
        // A start of -1 removes the text selection. It is posted so that it runs after the combo
        // box has finished its own handling, which may select the text.
        if (m_editable)
            PostMessage(plat::CB_SETEDITSEL, 0, plat::MAKELPARAM(-1, 0));
    }
    Redraw();
}

void ComboBoxControl::SetSelectedItem(const Item& item)
{
    QuietScope quiet(m_quiet);
    int row = 0;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        const Item& e = m_items[i];
        if (!e.shown)
            continue;
        // The comparison leaves out shown and selected, so an item copied before a filter or a
        // pick still finds its entry. Without a match the former selection stays.
        if (e.id == item.id && e.values == item.values && e.text == item.text && e.action == item.action
            && e.enabled == item.enabled) {
            m_selected = row;
            break;
        }
        ++row;
    }
    if (Exists())
        ShowSelectedRow();
    Redraw();
}

// Counts down over the shown entries: with shown, hidden, shown, row 1 skips the hidden one and
// gives index 2. A negative row or one past the end gives -1.
int ComboBoxControl::ItemIndexOfRow(int row) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].shown && row-- == 0)
            return static_cast<int>(i);
    return -1;
}

Item ComboBoxControl::GetSelectedItem()
{
    int row = Exists() ? GetCurSel() : -1;
    int index = row < 0 ? -1 : ItemIndexOfRow(row);
    if (index < 0 || index >= static_cast<int>(m_items.size()))
        return EmptyComboItem();
    return m_items[static_cast<std::size_t>(index)];
}

// The message map ties this to the closing of the list as well as to its own notifications, so
// m_chosen can run for a row that was already reported or did not change.
void ComboBoxControl::OnChosen()
{
    QuietScope quiet(m_quiet);
    int row = Exists() ? GetCurSel() : -1;
    int index = row < 0 ? -1 : ItemIndexOfRow(row);
    if (index >= 0 && index < static_cast<int>(m_items.size()))
        m_chosen(m_items[static_cast<std::size_t>(index)]);
    if (m_editable)
        PostMessage(plat::CB_SETEDITSEL, 0, plat::MAKELPARAM(-1, 0));
    Redraw();
}

// Lists the entries that begin with the filter, ignoring case: "be" keeps "Berlin" but not "Abel".
// The result is stored in each entry's shown, replacing what SetItems brought, and ItemIndexOfRow
// depends on it matching the list. An empty filter matches all entries. ResetContent also clears
// the edit field, so callers must save the text first.
void ComboBoxControl::Filter(const std::wstring& filter)
{
    if (Exists())
        ResetContent();
    std::wstring wanted = Upper(filter);
    for (Item& item : m_items) {
        item.shown = item.text.size() >= wanted.size() && Upper(item.text.substr(0, wanted.size())) == wanted;
        if (item.shown && Exists())
            AddString(item.text.c_str());
    }
}

void ComboBoxControl::OnEditChange()
{
    // SetWindowText below changes the edit field again; without this test that notification would
    // filter once more from inside the handler.
    if (m_quiet)
        return;
    QuietScope quiet(m_quiet);
    std::wstring text = GetWindowText();
    Filter(text);
    ShowDropDown(true);
    // Comes after ShowDropDown because opening the list may alter the edit text. Setting the text
    // moves the caret to the start, so it is then put back at the end, where typing goes on.
    SetWindowText(text);
    auto end = static_cast<int>(text.size());
    SendMessage(plat::CB_SETEDITSEL, 0, plat::MAKELPARAM(end, end));
}

void ComboBoxControl::OnOpen()
{
    if (m_editable && !m_quiet) { // the list that typing opens keeps its filter
        QuietScope quiet(m_quiet);
        std::wstring text = GetWindowText();
        Filter(L"");
        SetWindowText(text);
    }
    // This class's map entry for CBN_DROPDOWN is found before the base's, so the list height is
    // set only because of this call.
    OnDropDown();
}

// ---------------------------------------------------------------- media combo box

BEGIN_MESSAGE_MAP(MediaComboBoxControl, ComboBoxBaseControl)
ON_MESSAGE(plat::WM_DESTROY, OnDestroyMsg)
END_MESSAGE_MAP()

MediaComboBoxControl::MediaComboBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen,
                                           bool autoWidth)
    : ComboBoxBaseControl(host, owner, std::move(chosen), autoWidth, 22)
{
    m_emphasisFont.reset(Skin()->GetFont(23, 0, 2));
}

// Waiting for the base destructor would be too late: by then the object uses the base's message
// map, and OnDestroyMsg would no longer run.
MediaComboBoxControl::~MediaComboBoxControl()
{
    if (Exists())
        DestroyWindow(); // frees the entries' data first
}

plat::LRESULT MediaComboBoxControl::OnDestroyMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Must precede the default handling, while the rows that hold the pointers can still be read.
    ClearItems();
    return DefWindowProc(plat::WM_DESTROY, w, l);
}

// Each row owns a heap-allocated number through its item data, and ResetContent would drop the
// pointers without freeing them. A row that has not been given its data yet holds null, which
// delete accepts.
void MediaComboBoxControl::ClearItems()
{
    if (!Exists())
        return;
    for (int row = GetCount() - 1; row >= 0; --row)
        delete reinterpret_cast<std::uint16_t*>(GetItemData(row));
    ResetContent();
}

// Divides a text at its first comma, which stays with the rest: "Abc, def" gives "Abc" and ",
// def". A leading space turns this off and is itself removed, so " Abc, def" comes back whole as
// "Abc, def". A text without a comma goes entirely into rest.
MediaComboBoxControl::TextParts MediaComboBoxControl::Split(const std::wstring& text)
{
    TextParts parts;
    if (text.empty())
        return parts;
    if (text[0] == L' ') {
        parts.rest = text.substr(1);
        return parts;
    }
    std::size_t comma = text.find(L',');
    if (comma == std::wstring::npos) {
        parts.rest = text;
        return parts;
    }
    parts.split = true;
    parts.emphasis = text.substr(0, comma);
    parts.rest = text.substr(comma);
    return parts;
}

// Measures each part in the font that DrawRowText uses for it, since the emphasised part may be
// wider than in the normal font.
int MediaComboBoxControl::EntryWidth(const std::wstring& text)
{
    TextParts parts = Split(text);
    if (!parts.split)
        return MeasureWidth(parts.rest, m_font.get());
    return MeasureWidth(parts.emphasis, m_emphasisFont.get()) + MeasureWidth(parts.rest, m_font.get());
}

void MediaComboBoxControl::SetItems(const ItemList& items)
{
    m_widest = 0;
    m_items = items;
    ClearItems();
    m_selected = -1;
    bool icons = false;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_widest = std::max(m_widest, EntryWidth(m_items[i].text));
        int row = Exists() ? AddString(m_items[i].text.c_str()) : static_cast<int>(i);
        if (row >= 0 && m_items[i].selected && m_selected < 0)
            m_selected = row;
        icons = icons || (!m_items[i].values.empty() && m_items[i].values[0] != 0);
    }
    if (!Exists())
        return;
    ShowSelectedRow();
    // Adds 16 to the widest text and another 16, the width of an icon, if any entry has one: 120
    // becomes 152 with icons and 136 without.
    if (m_autoWidth)
        SendMessage(plat::CB_SETDROPPEDWIDTH, static_cast<plat::WPARAM>(m_widest + 16 + (icons ? 16 : 0)));
    Redraw();
    // Every row gets its own allocated copy of the entry's first value, or 0 if it has none;
    // ClearItems frees it. The test against GetCount stops the loop if some texts could not be
    // added.
    for (std::size_t i = 0; i < m_items.size() && static_cast<int>(i) < GetCount(); ++i)
        SetItemData(static_cast<int>(i), reinterpret_cast<plat::DWORD_PTR>(new std::uint16_t(
                                             m_items[i].values.empty() ? std::uint16_t { 0 } : m_items[i].values[0])));
}

void MediaComboBoxControl::SetSelectedItem(const Item& item)
{
    // Nothing is hidden or sorted here, so the entry's index is also its row. With equal entries
    // the first one wins.
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == item) {
            m_selected = static_cast<int>(i);
            break;
        }
    if (Exists())
        ShowSelectedRow();
    Redraw();
}

Item MediaComboBoxControl::GetSelectedItem()
{
    int row = Exists() ? GetCurSel() : -1;
    if (row < 0 || row >= static_cast<int>(m_items.size()))
        return EmptyComboItem();
    return m_items[static_cast<std::size_t>(row)];
}

void MediaComboBoxControl::OnChosen()
{
    int row = Exists() ? GetCurSel() : -1;
    if (row >= 0 && row < static_cast<int>(m_items.size()))
        m_chosen(m_items[static_cast<std::size_t>(row)]);
    Redraw();
}

void MediaComboBoxControl::DrawRowText(plat::DRAWITEMSTRUCT* item, const std::wstring& text, plat::COLORREF,
                                       plat::COLORREF background, int state, int mouse)
{
    plat::HDC dc = item->hDC;
    bool field = (item->itemState & plat::ODS_COMBOBOXEDIT) != 0;
    int row = static_cast<int>(item->itemID);
    std::uint16_t icon = 0;
    // The field and row 0 show no icon. Rows may be painted before SetItems has attached their
    // data, so null is skipped, as is the error value.
    if (!field && row > 0)
        if (auto* data = reinterpret_cast<std::uint16_t*>(GetItemData(row));
            data && reinterpret_cast<plat::LRESULT>(data) != plat::CB_ERR)
            icon = *data;
    plat::COLORREF oldText = plat::SetTextColor(dc, m_currentText);
    plat::COLORREF oldBack = plat::SetBkColor(dc, background);
    plat::TEXTMETRICW metrics {};
    plat::GetTextMetricsW(dc, &metrics);
    const RECT& r = item->rcItem;
    int y = (r.top + r.bottom - metrics.tmHeight) / 2 - 1;
    int s6 = ScaleX(6);
    TextParts parts = Split(text);
    if (parts.split) {
        // This font is created for one painting and must be deselected before DeleteObject can
        // free it. The width is measured while it is selected, so it fits the emphasised text.
        plat::HFONT bold = NativeFontOf(m_emphasisFont.get(), m_hWnd);
        plat::HGDIOBJ oldFont = plat::SelectObject(dc, bold);
        plat::SIZE extent {};
        plat::GetTextExtentPoint32W(dc, parts.emphasis.c_str(), static_cast<int>(parts.emphasis.size()), &extent);
        int w = extent.cx;
        RECT first { r.left, r.top, r.left + w + s6, r.bottom };
        plat::ExtTextOutW(dc, r.left + s6 + 2, y, plat::ETO_CLIPPED | plat::ETO_OPAQUE, &first, parts.emphasis.c_str(),
                          static_cast<plat::UINT>(parts.emphasis.size()), nullptr);
        plat::SelectObject(dc, oldFont);
        plat::DeleteObject(bold);
        // Starts exactly where the first rectangle ends. Together they cover the row with
        // background, and neither opaque fill wipes out the other's text.
        RECT second { r.left + w + s6, r.top, r.right, r.bottom };
        plat::ExtTextOutW(dc, r.left + w + s6, y, plat::ETO_CLIPPED | plat::ETO_OPAQUE, &second, parts.rest.c_str(),
                          static_cast<plat::UINT>(parts.rest.size()), nullptr);
    } else {
        plat::ExtTextOutW(dc, r.left + s6 + 2, y, plat::ETO_CLIPPED | plat::ETO_OPAQUE, &r, parts.rest.c_str(),
                          static_cast<plat::UINT>(parts.rest.size()), nullptr);
    }
    // Drawn after the text, whose opaque fill reaches the right edge and would cover the icon.
    if (icon) {
        std::unique_ptr<Gp::Bitmap> image(Skin()->GetImage(icon, 10, state, mouse));
        if (image) {
            Gp::Graphics* g = CreateGraphics(dc);
            g->DrawImage(image.get(), Gp::Rect(r.right - 16, r.top, 16, 16));
            DeleteGraphics(g);
        }
    }
    plat::SetTextColor(dc, oldText);
    plat::SetBkColor(dc, oldBack);
}

// ---------------------------------------------------------------- sorted combo box

ComboBoxSortedControl::ComboBoxSortedControl(IDoubleBuffer* host, Component* owner, std::function<void(Item)> chosen,
                                             bool autoWidth)
    : ComboBoxBaseControl(host, owner, std::move(chosen), autoWidth, 42)
{
}

// CBS_SORT lets the list choose each row's place, so a row number says nothing about the position
// in m_items; the methods below go through the item data instead.
plat::DWORD ComboBoxSortedControl::ComboStyles() const { return ComboBoxBaseControl::ComboStyles() | plat::CBS_SORT; }

void ComboBoxSortedControl::SetItems(const ItemList& items)
{
    m_items = items;
    if (Exists())
        ResetContent();
    m_selected = -1;
    m_widest = 0;
    int selectedItem = -1;
    for (std::size_t i = 0; i < m_items.size(); ++i) {
        m_widest = std::max(m_widest, MeasureWidth(m_items[i].text, m_font.get()));
        if (!Exists())
            continue;
        // The row the text landed on is the answer of the add itself: a search by text would
        // mistake a row whose text begins with this one, or repeats it, for this one.
        int row = AddString(m_items[i].text.c_str());
        if (row >= 0)
            SetItemData(row, static_cast<plat::DWORD_PTR>(i));
        // Remembers the entry and not its row, because later additions can move it: "b" lands on
        // row 0 and slips to row 1 once "a" is added. The row is looked up after all texts are in.
        if (m_items[i].selected && selectedItem < 0)
            selectedItem = static_cast<int>(i);
    }
    if (Exists()) {
        for (int row = 0; selectedItem >= 0 && row < GetCount(); ++row)
            if (static_cast<int>(GetItemData(row)) == selectedItem)
                m_selected = row;
        ShowSelectedRow();
        if (m_autoWidth)
            SendMessage(plat::CB_SETDROPPEDWIDTH, static_cast<plat::WPARAM>(m_widest));
    }
    Redraw();
}

void ComboBoxSortedControl::SetSelectedItem(const Item& item)
{
    // Finds the first equal entry, then the row whose item data holds its index. Without a window
    // there are no rows to search, so m_selected stays as it was.
    auto found = std::find(m_items.begin(), m_items.end(), item);
    if (found != m_items.end() && Exists()) {
        auto index = static_cast<plat::DWORD_PTR>(found - m_items.begin());
        for (int row = 0; row < GetCount(); ++row)
            if (GetItemData(row) == index)
                m_selected = row;
    }
    if (Exists())
        ShowSelectedRow();
    Redraw();
}

Item ComboBoxSortedControl::GetSelectedItem()
{
    int row = Exists() ? GetCurSel() : -1;
    if (row < 0)
        return EmptyComboItem();
    auto index = GetItemData(row);
    // The item data is unsigned, so an error value of -1 becomes a huge number and fails the size
    // test, which gives the empty item.
    return index < m_items.size() ? m_items[index] : EmptyComboItem();
}

void ComboBoxSortedControl::OnChosen()
{
    int row = Exists() ? GetCurSel() : -1;
    if (row >= 0) {
        // Same path as in GetSelectedItem, from row to stored index to entry; an index out of
        // range means m_chosen is not called.
        auto index = GetItemData(row);
        if (index < m_items.size())
            m_chosen(m_items[index]);
    }
    Redraw();
}

} // namespace qelan
