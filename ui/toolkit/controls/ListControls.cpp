#include "toolkit/controls/ListControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "toolkit/windows/TextRun.h"

#include "plat/Controls.h"

#include <algorithm>
#include <cwctype>

namespace qelan {

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

constexpr auto kPrintAll
    = static_cast<plat::UINT>(plat::PRF_NONCLIENT | plat::PRF_CLIENT | plat::PRF_CHILDREN | plat::PRF_OWNED);
constexpr int kDeleteMargin = 7, kDeleteWidth = 25;

} // namespace

// The list box's parent asks the list for the size of each row it adds (the reflected
// WM_MEASUREITEM).
#define QEL_ON_MEASUREITEM_REFLECT()                                                                                   \
    {                                                                                                                  \
        plat::mfc::WM_REFLECT_BASE + plat::WM_MEASUREITEM, 0, 0, 0,                                                    \
            QEL_MSG_THUNK(self->MeasureItem(reinterpret_cast<plat::MEASUREITEMSTRUCT*>(lParam)); result = 1)           \
    }                                                                                                                  \
    ,

BEGIN_MESSAGE_MAP(ListBoxControl, plat::mfc::CListBox)
ON_WM_DRAWITEM_REFLECT()
ON_CONTROL_REFLECT(plat::LBN_SELCHANGE, OnSelChange)
ON_MESSAGE(plat::WM_LBUTTONDOWN, OnButtonDownMsg)
ON_MESSAGE(plat::WM_LBUTTONUP, OnButtonUpMsg)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_MOUSEHOVER, OnHoverMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(plat::WM_TIMER, OnTimerMsg)
ON_MESSAGE(plat::WM_DESTROY, OnDestroyMsg)
ON_MESSAGE(plat::WM_PAINT, OnPaintMsg)
QEL_ON_MEASUREITEM_REFLECT()
END_MESSAGE_MAP()

ListBoxControl::ListBoxControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                               ListDeleteRequest deleteRequest, const ItemList* items, int itemHeight)
    : Control(host, owner)
    , m_items(items)
    , m_selection(std::move(selection))
    , m_deleteRequest(std::move(deleteRequest))
    , m_itemHeight(itemHeight)
{
    auto* skin = Skin();
    m_rowNormal = skin->GetColor(0x80000014u, 5, 2);
    m_rowHot = skin->GetColor(0x80000014u, 5, 0);
    m_rowPressed = skin->GetColor(0x80000014u, 5, 3);
    m_rowSelected = skin->GetColor(0x80000014u, 1, 2);
    m_rowSelectedHot = skin->GetColor(0x80000014u, 1, 0);
    m_separator = skin->GetColor(39, 1, 2);
    m_textNormal = skin->GetColor(42, 5, 2);
    m_textHot = skin->GetColor(42, 5, 0);
    m_textSelected = skin->GetColor(42, 1, 2);
    m_textDisabled = skin->GetColor(42, 0, 2);
    const int mouse[3] = { 2, 0, 3 };
    for (int i = 0; i < 3; ++i) {
        m_face[i] = skin->GetColor(0x80000015u, 1, mouse[i]);
        m_light[i] = skin->GetColor(40, 1, mouse[i]);
        m_dark[i] = skin->GetColor(41, 1, mouse[i]);
    }
    m_font.reset(skin->GetFont(42, 1, m_mouseState));
    m_deleteIcon = skin->GetIcon(154, ScaleOffset(16), 1, 2);
}

ListBoxControl::~ListBoxControl()
{
    if (Exists())
        DestroyWindow();
    if (m_gdiFont)
        plat::DeleteObject(m_gdiFont);
    if (m_deleteIcon)
        plat::DestroyIcon(m_deleteIcon);
    for (auto* cache : { &m_enabledIcons, &m_disabledIcons })
        for (auto& [id, icon] : *cache)
            plat::DestroyIcon(icon);
}

bool ListBoxControl::CreateList(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = CWnd::Create(plat::WC_LISTBOX, L"",
                                plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_VSCROLL | plat::WS_TABSTOP | plat::LBS_NOTIFY
                                    | plat::LBS_OWNERDRAWVARIABLE | plat::LBS_HASSTRINGS | plat::LBS_WANTKEYBOARDINPUT,
                                rect, parent, id);
    if (created)
        m_clicked = -1;
    return created;
}

void ListBoxControl::PreSubclassWindow()
{
    m_clicked = -1;
    SwitchVisualStylesOff(m_hWnd);
}

void ListBoxControl::MeasureItem(plat::MEASUREITEMSTRUCT* item)
{
    item->itemWidth = static_cast<plat::UINT>(ScaleX(150));
    item->itemHeight = static_cast<plat::UINT>(m_itemHeight);
}

const Item* ListBoxControl::ItemOf(int row) const
{
    if (!m_items || row < 0 || row >= static_cast<int>(m_items->size()))
        return nullptr;
    return &(*m_items)[static_cast<std::size_t>(row)];
}

void ListBoxControl::FillItems()
{
    if (!Exists() || !m_items)
        return;
    ResetContent();
    m_hot = m_pressed = m_clicked = m_deleteHot = m_deletePressed = -1;
    int selected = -1;
    for (std::size_t i = 0; i < m_items->size(); ++i) {
        const Item& item = (*m_items)[i];
        int row = AddString(item.text.c_str());
        for (std::uint16_t id : item.values) {
            if (id == 0 || m_enabledIcons.count(id))
                continue;
            m_enabledIcons[id] = Skin()->GetIcon(id, ScaleOffset(24), 1, 2);
            m_disabledIcons[id] = Skin()->GetIcon(id, ScaleOffset(24), 0, 2);
        }
        if (item.selected)
            selected = row; // the last one wins
    }
    if (selected >= 0)
        SetCurSel(selected);
}

void ListBoxControl::SetCurSel(int row)
{
    m_clicked = row;
    if (m_hot == -1)
        m_hot = row;
    if (Exists())
        SendMessage(plat::LB_SETCURSEL, static_cast<plat::WPARAM>(row));
}

RECT ListBoxControl::RowRect(int row) const
{
    RECT r { 0, 0, 0, 0 };
    if (Exists())
        SendMessage(plat::LB_GETITEMRECT, static_cast<plat::WPARAM>(row), reinterpret_cast<plat::LPARAM>(&r));
    return r;
}

int ListBoxControl::RowAt(plat::POINT p) const
{
    if (!Exists())
        return -1;
    auto answer = static_cast<plat::DWORD>(SendMessage(plat::LB_ITEMFROMPOINT, 0, plat::MAKELPARAM(p.x, p.y)));
    return (answer >> 16) ? -1 : static_cast<int>(answer & 0xFFFF);
}

void ListBoxControl::InvalidateRow(int row)
{
    if (row < 0 || !Exists())
        return;
    RECT r = RowRect(row);
    plat::InvalidateRect(m_hWnd, &r, 1);
}

RECT ListBoxControl::DeleteButtonRect(const RECT& row)
{
    return RECT { row.right - kDeleteMargin - kDeleteWidth, row.top + 10, row.right - kDeleteMargin, row.bottom - 9 };
}

void ListBoxControl::DrawFocusFrame(plat::HDC dc, const RECT& r, bool draw)
{
    if (!draw || !IsKeyboardMode())
        return;
    plat::HBRUSH brush = plat::CreateSolidBrush(Skin()->GetColor(118, 1, m_mouseState));
    RECT frame { r.left + 1, r.top + 1, r.right - 1, r.bottom - 2 };
    plat::FrameRect(dc, &frame, brush);
    plat::DeleteObject(brush);
}

RECT ListBoxControl::GetIconRect(const RECT& row)
{
    int size = ScaleOffset(24);
    int left = row.left + ScaleX(8);
    int centre = (row.top + row.bottom - 5) / 2;
    return RECT { left, centre - size / 2, left + ScaleX(8) + size, centre + size / 2 };
}

RECT ListBoxControl::GetTextRect(const RECT& row, const RECT& icon)
{
    return RECT { icon.right + ScaleX(8), row.top + 5 + 1, row.right - ScaleX(8), row.bottom - 5 - 2 };
}

int ListBoxControl::GetExtraWidth() { return ScaleY(35); }
int ListBoxControl::GetTextIndent() { return ScaleX(8) + ScaleX(8); }

plat::COLORREF ListBoxControl::GetBackgroundColor(bool selected, bool hot, bool pressed) const
{
    if (selected)
        return hot ? m_rowSelectedHot : m_rowSelected;
    return pressed ? m_rowPressed : hot ? m_rowHot : m_rowNormal;
}

plat::COLORREF ListBoxControl::GetTextColor(bool enabled, bool selected, bool hot) const
{
    return !enabled ? m_textDisabled : selected ? m_textSelected : hot ? m_textHot : m_textNormal;
}

plat::COLORREF ListBoxControl::GetTopLineColor(bool selected, bool hot, bool pressed)
{
    return GetBackgroundColor(selected, hot, pressed);
}

plat::COLORREF ListBoxControl::GetBottomLineColor(bool, bool) { return m_separator; }

void ListBoxControl::DrawIcons(plat::HDC dc, const RECT& cell, int itemId, bool, bool enabled)
{
    if (!m_items)
        return;
    auto& cache = enabled ? m_enabledIcons : m_disabledIcons;
    for (const Item& item : *m_items) {
        if (item.id != itemId)
            continue;
        for (std::uint16_t id : item.values) // later icons cover earlier ones
            if (auto found = cache.find(id); found != cache.end() && found->second)
                plat::DrawIconEx(dc, cell.left, cell.top, found->second, ScaleOffset(24), ScaleOffset(24), 0, nullptr, 3);
        return;
    }
}

void ListBoxControl::SelectTextStyle(plat::HDC dc, bool enabled, bool selected, bool hot)
{
    plat::SetTextColor(dc, GetTextColor(enabled, selected, hot));
    if (!m_gdiFont)
        m_gdiFont = NativeFontOn(m_font.get(), dc);
    if (m_gdiFont)
        plat::SelectObject(dc, m_gdiFont);
}

void ListBoxControl::DrawItemText(plat::HDC dc, const std::wstring& text, RECT r, bool action, bool hot, bool enabled,
                                  bool selected, plat::COLORREF)
{
    SelectTextStyle(dc, enabled, selected, hot);
    if (text.empty())
        return;
    if (action && hot && m_deleteShown)
        r.right -= kDeleteMargin + kDeleteWidth + kDeleteMargin;
    const std::wstring plain = DrawnText(text);
    RECT need = r;
    plat::DrawTextW(dc, plain.c_str(), -1, &need, plat::DT_CALCRECT | plat::DT_WORDBREAK);
    int h = need.bottom - need.top;
    if (h > r.bottom - r.top) {
        RECT one = r;
        plat::DrawTextW(dc, L"Lyph", -1, &one, plat::DT_CALCRECT | plat::DT_WORDBREAK);
        int m = one.bottom - one.top;
        RECT box { r.left, (r.top + r.bottom) / 2 - m, r.right, (r.top + r.bottom) / 2 - m + 2 * m - 1 };
        plat::DrawTextW(dc, plain.c_str(), -1, &box, plat::DT_WORDBREAK | plat::DT_END_ELLIPSIS | plat::DT_EDITCONTROL);
    } else {
        RECT box { r.left, (r.top + r.bottom) / 2 - h / 2, r.right, (r.top + r.bottom) / 2 - h / 2 + h };
        plat::DrawTextW(dc, plain.c_str(), -1, &box, plat::DT_WORDBREAK);
    }
}

void ListBoxControl::DrawBelowLastItem(plat::HDC dc, const RECT& row)
{
    FillSolid(dc, RECT { row.left, row.top, row.right, row.bottom + m_itemHeight / 2 }, m_rowNormal);
}

void ListBoxControl::DrawDeleteButton(plat::HDC dc, const RECT& row, int index, bool action, bool hot)
{
    if (!action || !hot || !m_deleteShown)
        return;
    RECT b = DeleteButtonRect(row);
    int set = index == m_deletePressed ? 2 : index == m_deleteHot ? 1 : 0;
    FillSolid(dc, b, m_face[set]);
    FillSolid(dc, RECT { b.left, b.top, b.right, b.top + 1 }, m_light[set]);
    FillSolid(dc, RECT { b.left, b.top, b.left + 1, b.bottom }, m_light[set]);
    FillSolid(dc, RECT { b.left, b.bottom, b.right, b.bottom + 1 }, m_dark[set]);
    FillSolid(dc, RECT { b.right - 1, b.top, b.right, b.bottom }, m_dark[set]);
    int s = ScaleOffset(16);
    if (m_deleteIcon)
        plat::DrawIconEx(dc, b.left + 1 + (kDeleteWidth - s) / 2, b.top + 1 + (kDeleteWidth - s) / 2, m_deleteIcon, s, s,
                         0, nullptr, 3);
}

void ListBoxControl::DrawItem(plat::DRAWITEMSTRUCT* draw)
{
    if (!draw || !draw->hDC)
        return;
    int row = static_cast<int>(draw->itemID);
    const Item* item = ItemOf(row);
    if (!item)
        return;
    plat::HDC dc = draw->hDC;
    RECT r = draw->rcItem;
    RECT icon = GetIconRect(r), text = GetTextRect(r, icon);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    bool hot = m_hot >= 0 && row == m_hot;
    bool pressed = m_pressed >= 0 && row == m_pressed;
    if (row == RowCount() - 1)
        DrawBelowLastItem(dc, r);
    FillSolid(dc, RECT { r.left, r.top, r.right, r.top + 1 }, GetTopLineColor(item->selected, hot, pressed));
    FillSolid(dc, RECT { r.left, r.bottom - 1, r.right, r.bottom }, GetBottomLineColor(hot, pressed));
    plat::COLORREF background = GetBackgroundColor(item->selected, hot, pressed);
    FillSolid(dc, RECT { r.left, r.top + 1, r.right, r.bottom - 1 }, background);
    DrawIcons(dc, icon, item->id, hot, item->enabled);
    plat::InflateRect(&text, -2, -2);
    DrawItemText(dc, item->text, text, item->action, hot, item->enabled, item->selected, background);
    DrawDeleteButton(dc, r, row, item->action, hot);
}

int ListBoxControl::MeasureWidth()
{
    int widest = -1;
    Gp::Graphics* g = Graphics();
    if (g && m_font && m_items)
        for (const Item& item : *m_items) {
            Gp::RectF box;
            g->MeasureString(item.text.c_str(), static_cast<plat::INT>(item.text.size()), m_font.get(), Gp::RectF(0, 0, 0, 0),
                             nullptr, &box);
            widest = std::max(widest, static_cast<int>(box.Width));
        }
    // Room for the scroll bar of a list with more rows than it shows.
    const int scrollBar = static_cast<float>(RowCount()) > GetVisibleRowCount() ? 10 : 0;
    // The rows draw their texts with the GDI form of the font in a text rectangle 2 pixels inside
    // the text cell, which the measure above does not count: a list sized by it alone cuts its
    // widest entry. The list is as wide as its texts need as they are drawn, and never narrower;
    // the scroll bar's room comes on top of either.
    return std::max(widest + GetTextIndent() + GetExtraWidth(), DrawnWidth()) + scrollBar;
}

std::wstring ListBoxControl::DrawnText(const std::wstring& text) const
{
    std::wstring plain;
    for (const TextRun& run : ParseFormattedText(text))
        plain += run.text + L" ";
    return plain;
}

int ListBoxControl::DrawnWidth()
{
    if (!Exists() || !m_items || m_items->empty() || !m_font)
        return -1;
    plat::HDC dc = plat::GetDC(m_hWnd);
    if (!dc)
        return -1;
    plat::HFONT font = NativeFontOn(m_font.get(), dc);
    plat::HGDIOBJ previous = font ? plat::SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (const Item& item : *m_items) {
        const std::wstring text = DrawnText(item.text);
        RECT line { 0, 0, 0, 0 };
        plat::DrawTextW(dc, text.c_str(), -1, &line, plat::DT_CALCRECT | plat::DT_SINGLELINE);
        widest = std::max(widest, static_cast<int>(line.right - line.left));
    }
    if (previous)
        plat::SelectObject(dc, previous);
    if (font)
        plat::DeleteObject(font);
    plat::ReleaseDC(m_hWnd, dc);
    // What a row spends beside its text, and the window's frame and scroll bar beside its rows.
    const RECT row { 0, 0, 1000, m_itemHeight };
    const RECT cell = GetTextRect(row, GetIconRect(row));
    const int margins = (row.right - row.left) - (cell.right - cell.left) + 2 * 2;
    RECT window {}, client {};
    plat::GetWindowRect(m_hWnd, &window);
    plat::GetClientRect(m_hWnd, &client);
    const int frame = (window.right - window.left) - (client.right - client.left);
    return widest + margins + std::max(frame, 0);
}

void ListBoxControl::StartDeleteDelay()
{
    std::lock_guard lock(m_lock);
    if (Exists())
        m_timer = SetTimer(kDeleteDelayTimer, kDeleteDelayMs);
}

void ListBoxControl::StopDeleteDelay()
{
    std::lock_guard lock(m_lock);
    if (m_timer && Exists())
        KillTimer(kDeleteDelayTimer);
    m_timer = 0;
    m_deleteShown = false;
}

plat::LRESULT ListBoxControl::OnTimerMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (w != kDeleteDelayTimer)
        return DefWindowProc(plat::WM_TIMER, w, l);
    {
        std::lock_guard lock(m_lock);
        KillTimer(kDeleteDelayTimer);
        m_timer = 0;
        m_deleteShown = true;
    }
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    Redraw();
    return 0;
}

plat::LRESULT ListBoxControl::OnDestroyMsg(plat::WPARAM w, plat::LPARAM l)
{
    StopDeleteDelay();
    return DefWindowProc(plat::WM_DESTROY, w, l);
}

void ListBoxControl::FireSelection(int row)
{
    ItemList chosen;
    const Item* item = ItemOf(row);
    if (item)
        chosen.push_back(*item);
    if (item && !item->enabled)
        return;
    m_selection(chosen); // an empty callable throws
}

void ListBoxControl::OnSelChange()
{
    if (m_clicked != -1)
        FireSelection(m_clicked);
}

void ListBoxControl::RequestDelete(int row)
{
    const Item* item = ItemOf(row);
    if (!item)
        return;
    if (!item->action || !m_deleteShown || !m_deleteRequest) { // the menu list deletes nothing
        m_pressed = -1;
        return;
    }
    m_pressed = m_clicked = -1;
    Item copy = *item;
    if (m_deleteRequest(copy, row)) { // the owner removed exactly this row's item
        if (Exists())
            DeleteString(static_cast<plat::UINT>(row));
        if (m_hot >= RowCount())
            m_hot = RowCount() - 1;
    }
    if (Exists())
        plat::InvalidateRect(m_hWnd, nullptr, 1);
}

int ListBoxControl::FindByFirstLetter(wchar_t ch)
{
    int count = RowCount();
    if (count == 0 || !m_items)
        return m_hot;
    wchar_t wanted = static_cast<wchar_t>(std::towupper(ch));
    for (int i = 0; i < count; ++i) {
        int row = ((m_hot + 1) % count + count + i) % count;
        const Item* item = ItemOf(row);
        if (item && !item->text.empty() && static_cast<wchar_t>(std::towupper(item->text[0])) == wanted)
            return row;
    }
    return m_hot;
}

int ListBoxControl::HotRowAfterKey(int key) const
{
    int h = m_hot, c = m_clicked, count = RowCount();
    int page = static_cast<int>(const_cast<ListBoxControl*>(this)->GetVisibleRowCount()) - 1;
    switch (key) {
    case plat::VK_PRIOR:
        return h < 0 ? h : std::max(h - page, 0);
    case plat::VK_NEXT:
        return h < 0 ? h : std::min(h + page, count - 1);
    case plat::VK_END:
        return count - 1;
    case plat::VK_HOME:
        return 0;
    case plat::VK_UP:
        return h < 1 ? 0 : h - 1;
    case plat::VK_DOWN: {
        int d = h < 0 ? c : h;
        return d < count - 1 ? d + 1 : count - 1;
    }
    default:
        return h;
    }
}

int ListBoxControl::VKeyToItem(plat::UINT virtualKey, plat::UINT)
{
    // Keyboard moves set the hot row; the native selection follows without a report.
    SetKeyboardMode(true);
    const int key = static_cast<int>(virtualKey);
    int h = m_hot;
    // The new hot row from the hot and clicked rows as they were: the selection cleared below
    // also clears the clicked row that Down goes on from.
    const int n = HotRowAfterKey(key);
    SetCurSel(-1);
    if (key == plat::VK_DELETE && h >= 0)
        RequestDelete(h);
    if (n != h) {
        StopDeleteDelay();
        SendMessage(plat::LB_SETCURSEL, static_cast<plat::WPARAM>(h));
        InvalidateRow(h);
        m_hot = n;
        InvalidateRow(n);
        StartDeleteDelay();
    }
    return -1;
}

bool ListBoxControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd != m_hWnd)
        return CListBox::PreTranslateMessage(message);
    switch (message->message) {
    case plat::WM_PAINT:
        if (m_firstPaint) {
            StartDeleteDelay();
            m_firstPaint = false;
        }
        break;
    case plat::WM_KEYDOWN:
        if (static_cast<int>(message->wParam) == plat::VK_RETURN && m_hot != -1) {
            FireSelection(m_hot);
            return true;
        }
        break;
    case plat::WM_CHAR:
    case plat::WM_UNICHAR: {
        int n = FindByFirstLetter(static_cast<wchar_t>(message->wParam & 0xFFFF));
        if (n != -1 && n != m_hot) {
            InvalidateRow(m_hot);
            m_hot = n;
            SendMessage(plat::LB_SETCURSEL, static_cast<plat::WPARAM>(n));
            InvalidateRow(n);
        }
        break;
    }
    case plat::WM_MOUSEWHEEL: {
        // One notch up (a delta of exactly +120) scrolls up three lines; every other delta down.
        auto delta = static_cast<short>((message->wParam >> 16) & 0xFFFF);
        plat::WORD code = delta == 120 ? plat::SB_LINEUP : plat::SB_LINEDOWN;
        for (int i = 0; i < 3; ++i)
            PostMessage(plat::WM_VSCROLL, plat::MAKEWPARAM(code, 1));
        return true;
    }
    default:
        break;
    }
    return CListBox::PreTranslateMessage(message);
}

plat::LRESULT ListBoxControl::OnPaintMsg(plat::WPARAM w, plat::LPARAM l)
{
    if (m_firstPaint) { // also when no message loop offers the paint to PreTranslateMessage
        StartDeleteDelay();
        m_firstPaint = false;
    }
    return DefWindowProc(plat::WM_PAINT, w, l);
}

plat::LRESULT ListBoxControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    TrackHover(m_hWnd);
    SetKeyboardMode(false);
    plat::POINT p = PointOf(l);
    int row = RowAt(p);
    if (row != m_hot) {
        StopDeleteDelay();
        InvalidateRow(m_hot);
        m_hot = row;
        InvalidateRow(row);
        if (row != -1)
            StartDeleteDelay();
    }
    RECT hotRect = RowRect(m_hot);
    RECT b = DeleteButtonRect(hotRect);
    bool inside = m_hot >= 0 && p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
    int deleteHot = inside ? m_hot : -1;
    if (deleteHot != m_deleteHot) {
        m_deleteHot = deleteHot;
        InvalidateRow(m_hot);
    }
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT ListBoxControl::OnButtonDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    plat::POINT p = PointOf(l);
    int row = RowAt(p);
    m_pressed = m_clicked = row;
    RECT r = RowRect(row);
    RECT b = DeleteButtonRect(r);
    const bool onDelete = row >= 0 && p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
    // A press on a shown delete button asks to delete its row, it does not choose it: in a pop-up
    // list a pick closes the pop-up, so the release would never reach the delete request
    // and the button could never delete.
    if (onDelete && m_deleteShown)
        if (const Item* item = ItemOf(row); item && item->action)
            m_clicked = -1;
    plat::LRESULT result = 0;
    const plat::HWND self = m_hWnd;
    if (row >= 0 && static_cast<float>(r.top) < GetVisibleRowCount() * static_cast<float>(m_itemHeight))
        result = DefWindowProc(plat::WM_LBUTTONDOWN, w, l);
    // A pick can open a modal window (a menu entry, a warning) whose loop releases the pop-up
    // holding this list: nothing of it may be touched after.
    if (!plat::IsWindow(self))
        return result;
    int pressed = onDelete ? row : -1;
    if (pressed != m_deletePressed) {
        m_deletePressed = pressed;
        InvalidateRow(row);
    }
    return result;
}

plat::LRESULT ListBoxControl::OnButtonUpMsg(plat::WPARAM w, plat::LPARAM l)
{
    plat::POINT p = PointOf(l);
    int row = RowAt(p);
    m_deletePressed = -1;
    RECT r = RowRect(row);
    if (row < 0 || !(static_cast<float>(r.top) < GetVisibleRowCount() * static_cast<float>(m_itemHeight))) {
        plat::InvalidateRect(m_hWnd, nullptr, 1);
        m_pressed = -1;
        return 0;
    }
    if (row == m_pressed) {
        RECT b = DeleteButtonRect(r);
        b.left -= kDeleteMargin; // a release may land a little wider
        if (p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom)
            RequestDelete(row);
        else
            m_pressed = -1;
    } else {
        m_pressed = m_clicked = -1;
    }
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    return DefWindowProc(plat::WM_LBUTTONUP, w, l);
}

plat::LRESULT ListBoxControl::OnLeaveMsg(plat::WPARAM, plat::LPARAM)
{
    StopDeleteDelay();
    m_hot = -1;
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    Redraw();
    return 0;
}

bool ListBoxControl::TakeFocus(INavigate*, int)
{
    if (!IsVisible() || !m_enabled)
        return false;
    if (Exists())
        plat::SetFocus(m_hWnd);
    return true;
}

void ListBoxControl::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (!Exists())
        return;
    RECT r = ToParentCoordinates(rect);
    plat::SetWindowPos(m_hWnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, plat::SWP_NOZORDER);
}

void ListBoxControl::Draw()
{
    Gp::Graphics* g = Graphics();
    if (!g || !Exists() || (m_host && m_host->IsDrawingDeferred()))
        return;
    RECT client { 0, 0, 0, 0 }, window { 0, 0, 0, 0 };
    GetClientRect(&client);
    plat::GetWindowRect(m_hWnd, &window);
    int w = client.right - client.left, h = client.bottom - client.top;
    // More rows than are shown: the scroll bar beside the client area is part of the picture.
    // It is never taken wider than the window: where the bar lies inside the client area, a
    // wider picture would paint what is not the list over its neighbour.
    if (static_cast<float>(GetCount()) > GetVisibleRowCount())
        w = std::min(w + plat::GetSystemMetrics(plat::SM_CXVSCROLL), static_cast<int>(window.right - window.left));
    if (w <= 0 || h <= 0)
        return;
    plat::HDC dc = plat::GetDC(m_hWnd);
    if (!dc)
        return;
    plat::HDC memory = plat::CreateCompatibleDC(dc);
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(dc, w, h);
    plat::HGDIOBJ old = plat::SelectObject(memory, bitmap);
    SendMessage(plat::WM_PRINT, reinterpret_cast<plat::WPARAM>(memory), static_cast<plat::LPARAM>(kPrintAll));
    plat::SelectObject(memory, old);
    if (std::unique_ptr<Gp::Bitmap> image(Gp::Bitmap::FromHBITMAP(bitmap, nullptr)); image)
        g->DrawImage(image.get(), Gp::Rect(m_rect.left + client.left, m_rect.top + client.top, w, h));
    plat::DeleteObject(bitmap);
    plat::DeleteDC(memory);
    plat::ReleaseDC(m_hWnd, dc);
}

// ---------------------------------------------------------------- menu list

MenuListControl::MenuListControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                                 const ItemList* items, int itemHeight)
    : ListBoxControl(host, owner, std::move(selection), nullptr, items, itemHeight)
{
    auto* skin = Skin();
    m_edge = skin->GetColor(95, 1, 2);
    m_edgeHot = skin->GetColor(95, 5, 0);
    m_inside = skin->GetColor(0x80000034u, 1, 2);
    m_insideHot = skin->GetColor(0x80000034u, 1, 0);
    m_hotSeparator = skin->GetColor(95, 5, 0);
    m_rowHot = skin->GetColor(0x80000035u, 5, 0);
    m_rowPressed = skin->GetColor(0x80000035u, 5, 3);
}

RECT MenuListControl::GetIconRect(const RECT& row)
{
    return RECT { row.left, row.top, row.left + m_itemHeight, row.top + m_itemHeight };
}

RECT MenuListControl::GetTextRect(const RECT& row, const RECT& icon)
{
    return RECT { icon.right + ScaleX(8), row.top + 3 + 1, row.right - 20, row.bottom - 4 - 1 };
}

int MenuListControl::GetTextIndent() { return 20 + ScaleX(8); }

void MenuListControl::DrawIcons(plat::HDC dc, const RECT& cell, int itemId, bool hot, bool)
{
    FillSolid(dc, cell, hot ? m_edgeHot : m_edge);
    FillSolid(dc, RECT { cell.left, cell.top + 1, cell.right, cell.bottom - 1 }, hot ? m_insideHot : m_inside);
    if (!m_items)
        return;
    int s = ScaleOffset(16);
    for (const Item& item : *m_items) {
        if (item.id != itemId)
            continue;
        for (std::uint16_t id : item.values)
            if (auto found = m_enabledIcons.find(id); found != m_enabledIcons.end() && found->second)
                plat::DrawIconEx(dc, (cell.left + cell.right - s) / 2, (cell.top + cell.bottom - s) / 2, found->second, s, s,
                                 0, nullptr, 3);
        return;
    }
}

plat::COLORREF MenuListControl::GetTopLineColor(bool, bool hot, bool pressed) { return GetBottomLineColor(hot, pressed); }

plat::COLORREF MenuListControl::GetBottomLineColor(bool hot, bool pressed)
{
    return hot || pressed ? m_hotSeparator : m_rowNormal;
}

} // namespace qelan

namespace qelan {

namespace {

plat::COLORREF ToColorRef(plat::Gdiplus::ARGB argb)
{
    return static_cast<plat::COLORREF>(((argb >> 16) & 0xFF) | (argb & 0xFF00) | ((argb & 0xFF) << 16));
}

} // namespace

DropDownListControl::DropDownListControl(IDoubleBuffer* host, Component* owner, std::function<void(ItemList)> selection,
                                         const ItemList* items)
    : ListBoxControl(host, owner, std::move(selection), nullptr, items, ScaleY(18))
{
    auto* skin = CGraphicalResourceManager::GetInstance();
    m_dropSeparator = ToColorRef(skin->GetGdiplusColor(95, 5, 0));
    m_rowHot = ToColorRef(skin->GetGdiplusColor(0x80000035u, 5, 0));
    m_rowPressed = ToColorRef(skin->GetGdiplusColor(0x80000035u, 5, 3));
}

RECT DropDownListControl::GetTextRect(const RECT& row, const RECT&)
{
    return RECT { row.left + 4, row.top + 4, row.right - 4, row.bottom - 4 };
}

int DropDownListControl::GetTextIndent() { return 20 + ScaleX(8); }

plat::COLORREF DropDownListControl::GetBottomLineColor(bool hot, bool pressed)
{
    return hot || pressed ? m_dropSeparator : m_rowNormal;
}

void DropDownListControl::DrawItemText(plat::HDC dc, const std::wstring& text, RECT r, bool, bool hot, bool enabled,
                                       bool selected, plat::COLORREF)
{
    SelectTextStyle(dc, enabled, selected, hot);
    if (text.empty())
        return;
    RECT need = r;
    plat::DrawTextW(dc, text.c_str(), -1, &need, plat::DT_CALCRECT | plat::DT_WORDBREAK);
    int h = need.bottom - need.top;
    if (h > r.bottom - r.top) {
        RECT one = r;
        plat::DrawTextW(dc, L"Lyph", -1, &one, plat::DT_CALCRECT | plat::DT_WORDBREAK);
        int m = one.bottom - one.top;
        int top = (r.top + r.bottom - m) / 2;
        RECT band { r.left, top, r.right, top + m - 1 };
        std::wstring copy = text;
        plat::DrawTextW(dc, copy.data(), -1, &band, plat::DT_WORDBREAK | plat::DT_END_ELLIPSIS);
    } else {
        int top = (r.top + r.bottom) / 2 - h / 2;
        RECT box { r.left, top, r.right, top + h };
        plat::DrawTextW(dc, text.c_str(), -1, &box, plat::DT_WORDBREAK);
    }
}

} // namespace qelan
