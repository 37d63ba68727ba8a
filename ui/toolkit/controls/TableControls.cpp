/*
 * Implements a multi-column list, its header and a picture drawn behind table buttons, along with
 * free functions for selection, column widths and cell text. The native list window supplies
 * scrolling, hit testing and input, while m_rows and m_selected hold the real contents and
 * selection. Input handlers change m_selected, then redraw and Report the chosen rows to the
 * callback. Draw has the window print itself into a memory bitmap, with DrawItem painting the
 * rows, and copies the result to the toolkit's surface. Create makes the columns, and the first
 * SetRect fills in the rows.
 */
#include "toolkit/controls/TableControls.h"

#include "toolkit/components/Component.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include "plat/Controls.h"

#include <algorithm>

namespace qelan {

namespace {

constexpr plat::UINT kCellText = 0x8924; // end ellipsis, no prefix, no clip, single line, centred vertically
constexpr plat::UINT kPrintAll = 0x3E;
constexpr plat::DWORD kHeaderFlat = 0x200;

// Reorders a GDI+ colour for GDI: alpha is dropped, and red and blue change places. 0xFF102030
// becomes 0x00302010.
plat::COLORREF Ref(unsigned element, int draw, int mouse)
{
    plat::Gdiplus::ARGB c = CGraphicalResourceManager::GetInstance()->GetGdiplusColor(element, draw, mouse);
    return static_cast<plat::COLORREF>(((c >> 16) & 0xFF) | (c & 0xFF00) | ((c & 0xFF) << 16));
}

// LineTo leaves out the end point, which is why some callers pass a coordinate one further.
void Line(plat::HDC dc, int x1, int y1, int x2, int y2, plat::COLORREF color)
{
    plat::HPEN pen = plat::CreatePen(plat::PS_SOLID, 1, color);
    plat::HGDIOBJ old = plat::SelectObject(dc, pen);
    plat::MoveToEx(dc, x1, y1, nullptr);
    plat::LineTo(dc, x2, y2);
    // The pen has to leave the device context before it is deleted, as GDI does not delete a
    // selected object.
    plat::SelectObject(dc, old);
    plat::DeleteObject(pen);
}

} // namespace

// Works out the selection after a click on row c without touching the control. Shift takes
// precedence over Ctrl, and both count only with multiple selection; otherwise c alone remains.
// Ctrl toggles c and can leave the set empty.
std::set<int> ClickSelection(std::set<int> s, int c, bool shift, bool ctrl, bool multi)
{
    if (shift && multi) {
        if (s.empty()) {
            s.insert(c);
            return s;
        }
        // Inserted first, so that its neighbours in the ordered set are the nearest selected rows
        // below and above it.
        s.insert(c);
        auto at = s.find(c);
        int p = at == s.begin() ? c : *std::prev(at);
        int q = std::next(at) == s.end() ? c : *std::next(at);
        // The nearest selected row below wins: the gap is filled and the rows above c are dropped,
        // so {2, 8} and a click on 5 give {2, 3, 4, 5}. Only if nothing lies below c is the gap
        // upwards filled: {6, 9} and 4 give {4, 5, 6, 9}.
        if (p < c) {
            for (int i = p; i < c; ++i)
                s.insert(i);
            s.erase(s.upper_bound(c), s.end());
        } else if (c < q) {
            for (int i = c; i < q; ++i)
                s.insert(i);
        }
        return s;
    }
    if (ctrl && multi) {
        if (!s.erase(c))
            s.insert(c);
        return s;
    }
    return { c };
}

// Returns one width per column, and at least one. The percentages are used only if there is one
// for each column and the equal share is above 1 pixel; otherwise the columns share the space
// equally.
std::vector<int> ColumnWidths(const std::vector<int>& percentages, int n, int available)
{
    std::vector<int> widths;
    n = std::max(n, 1);
    auto w = static_cast<unsigned>(std::max(available, 0));
    if (!percentages.empty() && static_cast<int>(percentages.size()) == n && w / static_cast<unsigned>(n) > 1) {
        int used = 0;
        for (int i = 0; i + 1 < n; ++i) {
            int width = static_cast<int>(percentages[static_cast<std::size_t>(i)] * static_cast<double>(w) / 100.0);
            widths.push_back(width);
            used += width;
        }
        // The last column takes the remainder, so rounding leaves no gap and its own percentage is
        // not read. 33, 33 and 34 percent of 200 give 66, 66 and 68.
        widths.push_back(static_cast<int>(w) - used);
        return widths;
    }
    int share = static_cast<int>(w / static_cast<unsigned>(n));
    // Equal shares round down, so 200 over three columns gives 66 each and leaves 2 pixels over. A
    // share of 0 becomes 1.
    widths.assign(static_cast<std::size_t>(n), share == 0 ? 1 : share);
    return widths;
}

// A row without texts shows its extra string in column 0. A column beyond the row's texts is
// empty, so rows may be shorter than the table.
std::wstring CellText(const MultipleItem& row, int column)
{
    if (column == 0)
        return row.texts.empty() ? row.extra : row.texts[0];
    return static_cast<int>(row.texts.size()) > column ? row.texts[static_cast<std::size_t>(column)] : std::wstring();
}

BEGIN_MESSAGE_MAP(MultiColumnHeaderControl, plat::mfc::CHeaderCtrl)
ON_MESSAGE(plat::WM_ERASEBKGND, OnEraseMsg)
ON_MESSAGE(plat::WM_LBUTTONDBLCLK, OnDoubleClickMsg)
END_MESSAGE_MAP()

bool MultiColumnHeaderControl::PreTranslateMessage(plat::MSG* message)
{
    // Swallowed, because a double click on a divider would make the native list resize that column
    // and upset the widths set by LayOutColumns.
    if (message->hwnd == m_hWnd && message->message == plat::WM_LBUTTONDBLCLK)
        return true;
    return CHeaderCtrl::PreTranslateMessage(message);
}

BEGIN_MESSAGE_MAP(MultiColumnListControl, plat::mfc::CListCtrl)
ON_WM_DRAWITEM_REFLECT()
ON_NOTIFY_REFLECT(plat::NM_CLICK, OnClick)
ON_NOTIFY(plat::HDN_BEGINTRACKW, 0, OnHeaderTrack)
ON_MESSAGE(plat::WM_MOUSEMOVE, OnMouseMoveMsg)
ON_MESSAGE(plat::WM_VSCROLL, OnVScrollMsg)
ON_MESSAGE(plat::WM_MOUSELEAVE, OnLeaveMsg)
ON_MESSAGE(plat::WM_KEYDOWN, OnKeyDownMsg)
ON_MESSAGE(plat::WM_SETFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_KILLFOCUS, OnFocusMsg)
ON_MESSAGE(plat::WM_GETDLGCODE, OnGetDlgCodeMsg)
{ plat::mfc::WM_REFLECT_BASE + plat::WM_MEASUREITEM, 0, 0, 0,
  [](plat::mfc::CCmdTarget* target, plat::WPARAM, plat::LPARAM l, plat::LRESULT& result) -> bool {
      // The list asks its parent for the row height, and the question is reflected here. With
      // LVS_OWNERDRAWFIXED the one answer serves for the rows in general.
      if (auto* item = reinterpret_cast<plat::MEASUREITEMSTRUCT*>(l))
          item->itemHeight = static_cast<plat::UINT>(static_cast<ThisClass*>(target)->RowHeight());
      result = 1;
      return true;
  } },
END_MESSAGE_MAP()

MultiColumnListControl::MultiColumnListControl(IDoubleBuffer* host, Component* owner, const RECT& rect,
                                               MultipleItem header, int columns, std::vector<MultipleItem> rows,
                                               std::function<void(std::vector<MultipleItem>&)> selection,
                                               bool multiSelect)
    : Control(host, owner)
    , m_columns(std::max(columns, 1))
    , m_header(std::move(header))
    , m_rows(std::move(rows))
    , m_callback(std::move(selection))
    , m_layout(rect)
    , m_multiSelect(multiSelect)
{
    // A header without titles means that no header is shown, even if its extra string is set.
    m_noHeader = m_header.texts.empty();
    auto* skin = CGraphicalResourceManager::GetInstance();
    // Four row backgrounds from one skin element: normal, selected, under the mouse, and both.
    // DrawItem chooses among them.
    m_rowNormal = Ref(0x8000002Cu, 5, 2);
    m_rowSelected = Ref(0x8000002Cu, 1, 3);
    m_rowHot = Ref(0x8000002Cu, 5, 0);
    m_rowSelectedHot = Ref(0x8000002Cu, 1, 0);
    m_text = Ref(84, 1, 2);
    m_rowFont.reset(skin->GetFont(84, 0, 2));
    m_grid = Ref(85, 0, 2);
    m_frame = Ref(99, 0, 2);
    m_headerBackground = Ref(0x8000002Du, 0, 2);
    m_headerLine = Ref(86, 0, 2);
    m_listBackground = Ref(0x8000002Eu, 0, 2);
    m_headerText = Ref(90, 0, 2);
    m_headerFont.reset(skin->GetFont(90, 0, 2));
    m_listFont.reset(skin->GetFont(91, 0, 2));
}

MultiColumnListControl::~MultiColumnListControl()
{
    // The window goes before the fonts, since it was given m_listGdiFont through WM_SETFONT and
    // uses it without owning it.
    if (Exists())
        DestroyWindow();
    for (plat::HFONT f : { m_rowGdiFont, m_headerGdiFont, m_listGdiFont })
        if (f)
            plat::DeleteObject(f);
}

std::wstring MultiColumnListControl::HeaderTitle(int column) const
{
    return column < static_cast<int>(m_header.texts.size()) ? m_header.texts[static_cast<std::size_t>(column)] : m_header.extra;
}

int MultiColumnListControl::RowHeight() const { return ScaleY(24); }

// Creates the window and its columns but inserts no rows; they follow with the first SetRect or
// with SetRows. Returns false with nothing further set up if the window cannot be made.
bool MultiColumnListControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    m_layout = rect;
    plat::DWORD style = plat::WS_CHILD | plat::LVS_REPORT | plat::LVS_OWNERDRAWFIXED | (m_noHeader ? plat::LVS_NOCOLUMNHEADER : 0);
    RECT r = ToParentCoordinates(rect);
    if (!CListCtrl::Create(style, r, parent, id))
        return false;
    ShowWindow(plat::SW_SHOW);
    SetBkColor(m_listBackground);
    // The GDI fonts are made here and not in the constructor, because the conversion needs the
    // window.
    m_rowGdiFont = NativeFontOf(m_rowFont.get(), m_hWnd);
    if (!m_noHeader) {
        m_listGdiFont = NativeFontOf(m_listFont.get(), m_hWnd);
        SendMessage(plat::WM_SETFONT, reinterpret_cast<plat::WPARAM>(m_listGdiFont), 1);
        m_headerGdiFont = NativeFontOf(m_headerFont.get(), m_hWnd);
    }
    SetExtendedStyle(plat::LVS_EX_FULLROWSELECT);
    // Fills m_widths, which the loop below reads with at() and which would throw if it were still
    // empty.
    LayOutColumns();
    for (int i = 0; i < m_columns; ++i)
        InsertColumn(i, HeaderTitle(i).c_str(), plat::LVCFMT_LEFT, m_widths.at(static_cast<std::size_t>(i)));
    // Subclassed so that the header's messages, double clicks among them, reach m_headerWindow.
    // The last test keeps it from being attached twice.
    if (!m_noHeader)
        if (plat::mfc::CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd && !m_headerWindow.m_hWnd)
            m_headerWindow.SubclassWindow(header->m_hWnd);
    // Applies a SetEnabled call made before the window existed.
    EnableWindow(m_enabled);
    return true;
}

// Takes effect with the next paint, as nothing is redrawn here. The colour of an unselected row
// under the mouse is left as it is.
void MultiColumnListControl::SetColours(plat::COLORREF rowBackground, plat::COLORREF text, plat::COLORREF selected,
                                        plat::COLORREF selectedHot)
{
    m_rowNormal = rowBackground;
    m_text = text;
    m_rowSelected = selected;
    m_rowSelectedHot = selectedHot;
}

// An empty list becomes a single 100, which fits only a one-column table; with more columns
// ColumnWidths falls back to equal shares. The columns change at the next layout.
void MultiColumnListControl::SetColumnWidthPercentages(std::vector<int> percentages)
{
    m_percentages = std::move(percentages);
    if (m_percentages.empty())
        m_percentages.push_back(100);
}

// Computes the column widths from m_layout and, once the window exists, applies them and refreshes
// the areas used for painting. Before that it only fills m_widths and m_reserve.
void MultiColumnListControl::LayOutColumns()
{
    int width = m_layout.right - m_layout.left, height = m_layout.bottom - m_layout.top;
    m_reserve = 0;
    if (width > m_columns) {
        int headerHeight = 0;
        if (!m_noHeader && Exists())
            if (plat::mfc::CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
                RECT hr {};
                header->GetClientRect(&hr);
                headerHeight = hr.bottom - hr.top;
            }
        // Decides whether room for a vertical scroll bar is kept. With a height of 240, a header
        // of 24 and rows of 24, 9 rows fit, so a tenth takes the bar's width away from the
        // columns.
        float fits = static_cast<float>(height - headerHeight) / static_cast<float>(RowHeight());
        if (static_cast<float>(m_rows.size()) > fits)
            m_reserve = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    }
    m_widths = ColumnWidths(m_percentages, m_columns, width - m_reserve);
    if (!Exists())
        return;
    // The width travels in the low 16 bits of the message, hence the mask.
    for (std::size_t i = 0; i < m_widths.size(); ++i)
        SetColumnWidth(static_cast<int>(i), m_widths[i] & 0xFFFF);
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    GetClientRect(&m_listArea);
    if (!m_noHeader)
        if (plat::mfc::CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
            // The control paints the band itself; the native header only gives its height.
            header->GetClientRect(&m_headerBand);
            header->ShowWindow(plat::SW_HIDE);
            m_listArea.top = m_headerBand.bottom + 1;
        }
}

// Rebuilds the native items from m_rows. DrawItem reads m_rows and not these texts, but the list
// needs the items to scroll, hit test and ask for painting. The row index and the item index must
// therefore stay equal.
void MultiColumnListControl::FillWindow()
{
    if (!Exists())
        return;
    if (GetItemCount() > 0)
        DeleteAllItems();
    LayOutColumns();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        auto row = static_cast<int>(i);
        InsertItem(row, CellText(m_rows[i], 0).c_str());
        for (int j = 1; j < m_columns; ++j)
            if (static_cast<int>(m_rows[i].texts.size()) > j)
                SetItemText(row, j, m_rows[i].texts[static_cast<std::size_t>(j)].c_str());
    }
}

// Replaces the rows and carries the selection over by the text of the first column. If B was
// selected and the new rows are B and D, row 0 is selected afterwards. Selected rows that are gone
// drop out, and several with equal text end up on the first match. The callback is not told of the
// change.
void MultiColumnListControl::SetRows(std::vector<MultipleItem> rows)
{
    // Copies of the rows, because the indices mean nothing once m_rows has been replaced.
    std::vector<MultipleItem> remembered;
    for (int index : m_selected) {
        if (index < 0 || index >= static_cast<int>(m_rows.size()))
            break;
        remembered.push_back(m_rows[static_cast<std::size_t>(index)]);
    }
    m_rows = std::move(rows);
    FillWindow();
    m_selected.clear();
    for (const MultipleItem& kept : remembered) {
        std::wstring key = CellText(kept, 0);
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (CellText(m_rows[i], 0) == key) {
                m_selected.insert(static_cast<int>(i));
                break;
            }
    }
    if (!m_selected.empty() && Exists())
        EnsureVisible(*m_selected.begin(), false);
    Redraw();
}

// Replaces the selection and ignores indices outside the table. It neither scrolls nor calls the
// callback, and it accepts several rows even if multiple selection is off.
void MultiColumnListControl::SetSelection(const std::vector<int>& rows)
{
    m_selected.clear();
    for (int r : rows)
        if (r >= 0 && r < static_cast<int>(m_rows.size()))
            m_selected.insert(r);
    Redraw();
}

void MultiColumnListControl::SetEnabled(bool enabled)
{
    // Recorded even without a window, so that Create can apply it.
    m_enabled = enabled;
    if (Exists() && plat::IsWindowEnabled(m_hWnd) != enabled) {
        EnableWindow(enabled);
        Redraw();
    }
}

// Moves or resizes the control. A pure move leaves the columns alone; a new size, or the first
// call, lays them out again.
void MultiColumnListControl::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    RECT converted = ToParentCoordinates(rect);
    // The columns follow the control's size; the rectangle of Create may be a mere position.
    bool resized = rect.right - rect.left != m_layout.right - m_layout.left
        || rect.bottom - rect.top != m_layout.bottom - m_layout.top;
    if (!m_laidOut || resized) {
        if (!m_noHeader && Exists())
            if (plat::mfc::CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
                // Of the old style only the child bit survives, so the native header also loses
                // its visible bit.
                auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtrW(header->m_hWnd, plat::GWL_STYLE));
                plat::SetWindowLongPtrW(header->m_hWnd, plat::GWL_STYLE,
                    static_cast<plat::LONG_PTR>((style & plat::WS_CHILD) | kHeaderFlat));
            }
        m_layout = rect;
        LayOutColumns();
        // Create inserted no rows, so the first layout puts them into the window. SetRows takes
        // its argument by value, which is why m_rows can be passed to it.
        if (!m_laidOut && !m_rows.empty())
            SetRows(m_rows);
        m_laidOut = true;
    }
    if (!Exists())
        return;
    RECT client { 0, 0, 0, 0 };
    if (plat::HWND parent = plat::GetParent(m_hWnd))
        plat::GetClientRect(parent, &client);
    plat::SetWindowPos(m_hWnd, nullptr, converted.left + client.left, converted.top + client.top,
                       converted.right - converted.left, converted.bottom - converted.top, plat::SWP_NOZORDER);
}

void MultiColumnListControl::ApplyVisibility()
{
    if (!Exists())
        return;
    ShowInZOrder(m_hWnd, m_visible);
}

// Hands the callback copies of the selected rows in ascending order, or an empty list if none is
// selected. The callback may change that list without affecting the table.
void MultiColumnListControl::Report()
{
    m_selection.clear();
    for (int index : m_selected)
        if (index >= 0 && index < static_cast<int>(m_rows.size()))
            m_selection.push_back(m_rows[static_cast<std::size_t>(index)]);
    m_callback(m_selection); // an empty callable throws
}

// Refuses the focus if the table is hidden, disabled or empty. Otherwise it scrolls to the first
// selected row, or to row 0, and reports the selection even though it has not changed.
bool MultiColumnListControl::TakeFocus(INavigate*, int)
{
    if (!IsVisible() || !m_enabled || m_rows.empty())
        return false;
    if (Exists()) {
        plat::SetFocus(m_hWnd);
        EnsureVisible(m_selected.empty() ? 0 : *m_selected.begin(), false);
    }
    Redraw();
    Report();
    return true;
}

// Keeps track of Ctrl and Shift for ClickRow and OnKeyDownMsg. These two keys are swallowed here,
// so pressing one alone does not switch on keyboard mode.
bool MultiColumnListControl::PreTranslateMessage(plat::MSG* message)
{
    if (message->hwnd == m_hWnd && (message->message == plat::WM_KEYDOWN || message->message == plat::WM_KEYUP)) {
        bool down = message->message == plat::WM_KEYDOWN;
        if (static_cast<int>(message->wParam) == plat::VK_CONTROL) {
            m_ctrl = down;
            return true;
        }
        if (static_cast<int>(message->wParam) == plat::VK_SHIFT) {
            m_shift = down;
            return true;
        }
    }
    return CListCtrl::PreTranslateMessage(message);
}

// Applies a click to m_selected and reports it; the native list's own selection plays no part.
// Rows outside the table are ignored.
void MultiColumnListControl::ClickRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_selected = ClickSelection(m_selected, row, m_shift, m_ctrl, m_multiSelect);
    m_hot = row;
    if (Exists())
        plat::InvalidateRect(m_hWnd, &m_listArea, 1);
    Redraw();
    Report();
}

void MultiColumnListControl::OnClick(plat::NMHDR* header, plat::LRESULT* result)
{
    auto* click = reinterpret_cast<plat::NMITEMACTIVATE*>(header);
    if (Exists())
        plat::SetFocus(m_hWnd);
    // A click beside the rows has item -1: it takes the focus but keeps the selection.
    if (click && click->iItem >= 0)
        ClickRow(click->iItem);
    *result = 0;
    SetKeyboardMode(false);
}

plat::LRESULT MultiColumnListControl::OnMouseMoveMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Windows sends WM_MOUSELEAVE once per request, so the request is renewed with each move.
    // Without it the last row would stay highlighted after the pointer has left.
    plat::TRACKMOUSEEVENT track;
    track.dwFlags = plat::TME_LEAVE;
    track.hwndTrack = m_hWnd;
    track.dwHoverTime = 0;
    plat::TrackMouseEvent(&track);
    SetKeyboardMode(false);
    int previous = m_hot;
    plat::LVHITTESTINFO hit {};
    hit.pt = PointOf(l);
    m_hot = HitTest(&hit);
    // Repaints only when the pointer enters another row, not for each move within one.
    if (m_hot >= 0 && m_hot != previous) {
        plat::InvalidateRect(m_hWnd, nullptr, 1);
        Redraw();
    }
    return DefWindowProc(plat::WM_MOUSEMOVE, w, l);
}

plat::LRESULT MultiColumnListControl::OnLeaveMsg(plat::WPARAM w, plat::LPARAM l)
{
    m_hot = -1;
    Redraw();
    return DefWindowProc(plat::WM_MOUSELEAVE, w, l);
}

plat::LRESULT MultiColumnListControl::OnKeyDownMsg(plat::WPARAM w, plat::LPARAM l)
{
    SetKeyboardMode(true);
    int key = static_cast<int>(w);
    if (key == plat::VK_TAB) {
        // Leaving by Tab clears the selection without telling the callback.
        m_selected.clear();
        Redraw();
        NavigateByTab();
        return 0;
    }
    if (key == plat::VK_UP || key == plat::VK_DOWN) {
        // Arrows move the selection only if exactly one row is selected, and they stop at the
        // ends: Up on row 0 stays there but is still reported. Returning 0 keeps the native list
        // from moving a focus row of its own.
        if (m_selected.size() == 1) {
            int row = *m_selected.begin() + (key == plat::VK_UP ? -1 : 1);
            row = std::clamp(row, 0, static_cast<int>(m_rows.size()) - 1);
            if (Exists())
                EnsureVisible(row, false);
            m_selected = { row };
            Report();
            Redraw();
        }
        return 0;
    }
    if (key == 0x41) {
        // Selects the whole table; without Ctrl or multiple selection the key is swallowed and
        // does nothing.
        if (m_multiSelect && m_ctrl) {
            for (int i = 0; i < static_cast<int>(m_rows.size()); ++i)
                m_selected.insert(i);
            if (Exists())
                plat::InvalidateRect(m_hWnd, &m_listArea, 1);
            Redraw();
            Report();
        }
        return 0;
    }
    return DefWindowProc(plat::WM_KEYDOWN, w, l);
}

plat::LRESULT MultiColumnListControl::OnFocusMsg(plat::WPARAM, plat::LPARAM)
{
    // Serves both gaining and losing the focus, and the native list's own handling is left out.
    Redraw();
    return 0;
}

plat::LRESULT MultiColumnListControl::OnVScrollMsg(plat::WPARAM w, plat::LPARAM l)
{
    // The list scrolls first, so that the picture drawn shows the rows it scrolled to.
    plat::LRESULT result = DefWindowProc(plat::WM_VSCROLL, w, l);
    // The whole list area is invalidated, since scrolling alone would have Windows repaint only
    // the strip that came into view.
    plat::InvalidateRect(m_hWnd, &m_listArea, 1);
    Redraw();
    return result;
}

plat::LRESULT MultiColumnListControl::OnGetDlgCodeMsg(plat::WPARAM w, plat::LPARAM l)
{
    // Claims the arrow and Tab keys, which the dialog would otherwise use for its own navigation
    // before OnKeyDownMsg saw them.
    return DefWindowProc(plat::WM_GETDLGCODE, w, l) | plat::DLGC_WANTARROWS | plat::DLGC_WANTTAB;
}

// Paints the header in place of the hidden native one. It reaches one pixel below the band, where
// m_listArea begins. Titles start 6 pixels into their column and are cut with an ellipsis.
void MultiColumnListControl::PaintHeader(plat::HDC dc)
{
    const RECT& b = m_headerBand;
    FillSolid(dc, RECT { b.left, b.top, b.right, b.bottom + 1 }, m_headerBackground);
    Line(dc, b.left, b.top, b.right - 1, b.top, m_headerLine);
    Line(dc, b.right - 1, b.top, b.right - 1, b.bottom + 1, m_headerLine);
    Line(dc, b.right - 1, b.bottom + 1, b.left, b.bottom + 1, m_headerLine);
    Line(dc, b.left, b.bottom + 1, b.left, b.top, m_headerLine);
    plat::SetTextColor(dc, m_headerText);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::HGDIOBJ old = m_headerGdiFont ? plat::SelectObject(dc, m_headerGdiFont) : nullptr;
    int x = b.left;
    for (int i = 0; i < m_columns; ++i) {
        // Read from the list and not from m_widths, so the separators follow the widths the window
        // really has.
        int w = GetColumnWidth(i);
        std::wstring title = HeaderTitle(i);
        RECT cell { x + 6, b.top, x + w, b.bottom + 1 };
        plat::DrawTextW(dc, title.c_str(), -1, &cell, kCellText);
        Line(dc, x + w, b.top, x + w, b.bottom + 1, m_headerLine);
        x += w;
    }
    if (old)
        plat::SelectObject(dc, old);
}

// Paints one row from m_rows, then the frame around the list and the header. It serves normal
// painting as well as the printing started by Draw.
void MultiColumnListControl::DrawItem(plat::DRAWITEMSTRUCT* item)
{
    if (!m_visible || !item || !item->hDC)
        return;
    plat::HDC dc = item->hDC;
    int row = static_cast<int>(item->itemID);
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    bool hot = row == m_hot, selected = m_selected.count(row) != 0;
    plat::COLORREF background = selected ? (hot ? m_rowSelectedHot : m_rowSelected) : hot ? m_rowHot : m_rowNormal;
    RECT r = item->rcItem;
    // Starts one pixel lower, as the top line of the row belongs to the grid.
    FillSolid(dc, RECT { r.left, r.top + 1, r.right, r.bottom }, background);
    Line(dc, r.left, r.top, r.right + 1, r.top, m_grid);
    Line(dc, r.left, r.top, r.left, r.bottom, m_grid);
    plat::SetTextColor(dc, m_text);
    plat::SetBkMode(dc, plat::TRANSPARENT);
    plat::HGDIOBJ old = m_rowGdiFont ? plat::SelectObject(dc, m_rowGdiFont) : nullptr;
    int x = r.left;
    for (int column = 0; column < m_columns; ++column) {
        plat::LVCOLUMNW info {};
        info.mask = plat::LVCF_FMT | plat::LVCF_WIDTH;
        if (!GetColumn(column, &info))
            break;
        RECT cell { x, r.top, x + info.cx, r.bottom };
        Line(dc, cell.right, cell.top, cell.right, cell.bottom + 1, m_grid);
        Line(dc, cell.right, cell.bottom, cell.left - 1, cell.bottom, m_grid);
        plat::UINT align = info.fmt == plat::LVCFMT_RIGHT ? plat::DT_RIGHT : info.fmt == plat::LVCFMT_CENTER ? plat::DT_CENTER : 0;
        // Only the last column shows the row's image, centred in the cell; the text that follows
        // gets a box narrower by the icon's width.
        if (column == m_columns - 1 && m_rows[static_cast<std::size_t>(row)].image != 0) {
            const int s = ScaleXOffset(16);
            std::unique_ptr<Gp::Bitmap> image(
                CGraphicalResourceManager::GetInstance()->GetImage(m_rows[static_cast<std::size_t>(row)].image, 10, 1, 2));
            if (image) {
                // Released again before the text is drawn, so that GDI+ and GDI do not work on the
                // device context at the same time.
                Gp::Graphics* g = CreateGraphics(dc);
                g->DrawImage(image.get(), Gp::Rect((cell.left + cell.right - s) / 2, (cell.top + cell.bottom - s) / 2, s, s));
                DeleteGraphics(g);
            }
            cell.right -= s;
            cell.bottom -= s;
        }
        std::wstring text = CellText(m_rows[static_cast<std::size_t>(row)], column).substr(0, 519);
        // The text keeps the row's height: a box shortened by the icon set it against the
        // row's top line, out of line with the other cells.
        RECT textBox { cell.left + 6, cell.top, cell.right, r.bottom };
        plat::DrawTextW(dc, text.c_str(), -1, &textBox, kCellText | align);
        // Counted from the left edge, since cell.right may have been moved for the icon.
        x = cell.left + info.cx;
    }
    if (old)
        plat::SelectObject(dc, old);
    const RECT& a = m_listArea;
    // Drawn after the row, so that the row's background cannot cover the frame.
    Line(dc, a.right, a.top, a.left, a.top, m_frame);
    Line(dc, a.left, a.top, a.left, a.bottom - 1, m_frame);
    Line(dc, a.left, a.bottom - 1, a.right - 1, a.bottom - 1, m_frame);
    Line(dc, a.right - 1, a.bottom - 1, a.right - 1, a.top, m_frame);
    if (!m_noHeader)
        PaintHeader(dc);
}

// Renders the native window into a bitmap and copies it to the toolkit's surface at m_rect. It
// gives up quietly if the control is hidden, has no window or surface, or has no area.
void MultiColumnListControl::Draw()
{
    if (!m_visible || !Exists())
        return;
    plat::InvalidateRect(m_hWnd, nullptr, 1);
    GetClientRect(&m_listArea);
    if (!m_noHeader)
        if (plat::mfc::CHeaderCtrl* header = GetHeaderCtrl(); header && header->m_hWnd) {
            header->GetClientRect(&m_headerBand);
            // A header still as wide as the window while the scroll bar takes its right edge.
            if (m_listArea.right - m_listArea.left < m_headerBand.right - m_headerBand.left)
                m_headerBand.right -= m_reserve;
            m_listArea.top = m_headerBand.bottom + 1;
        }
    if (TakeDirty())
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (!g)
        return;
    // The client area and, right of it, the vertical scroll bar.
    RECT client {};
    GetClientRect(&client);
    // The client area ends where the scroll bar begins, so the bitmap is widened to take in the
    // bar as well.
    if (!plat::IsRectEmpty(&client))
        client.right += m_reserve;
    const int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    plat::HDC windowDc = plat::GetDC(m_hWnd);
    if (!windowDc)
        return;
    plat::HDC memory = plat::CreateCompatibleDC(windowDc);
    plat::HBITMAP bitmap = plat::CreateCompatibleBitmap(windowDc, width, height);
    plat::HGDIOBJ old = plat::SelectObject(memory, bitmap);
    SendMessage(plat::WM_PRINT, reinterpret_cast<plat::WPARAM>(memory), kPrintAll);
    // Painted again after printing, because DrawItem paints the header only along with a row and
    // an empty table has none.
    if (!m_noHeader)
        PaintHeader(memory);
    if (m_reserve > 0)
        PatchScrollBarCorner(memory, client, m_reserve);
    // A bitmap must not be selected in a device context while GDI+ reads it through FromHBITMAP.
    plat::SelectObject(memory, old);
    std::unique_ptr<Gp::Bitmap> image(Gp::Bitmap::FromHBITMAP(bitmap, nullptr));
    if (image)
        g->DrawImage(image.get(), Gp::Rect(m_rect.left + client.left, m_rect.top + client.top, width, height));
    plat::DeleteObject(bitmap);
    plat::DeleteDC(memory);
    plat::ReleaseDC(m_hWnd, windowDc);
}

// Retouches the upper end of the scroll bar in the printed picture, w being the bar's width. With
// a right edge of 300 and w 17, the bar starts at x0 = 283.
void MultiColumnListControl::PatchScrollBarCorner(plat::HDC dc, const RECT& r, int w)
{
    if (!m_visible || plat::IsRectEmpty(&r))
        return;
    const int x0 = r.right - w;
    // Covers the bar's left edge with the colour just right of it, down to y = w + 3, as the end
    // point is left out.
    Line(dc, x0, r.top, x0, w + 4, plat::GetPixel(dc, x0 + 1, 0));
    Line(dc, x0, w - 1, x0, w, plat::GetPixel(dc, x0 + 2, w - 1));
    // Pixels outside the bitmap read as invalid and are left alone.
    auto copy = [dc](int x, int from, int to) {
        const plat::COLORREF c = plat::GetPixel(dc, x, from);
        if (c != plat::CLR_INVALID)
            plat::SetPixel(dc, x, to, c);
    };
    for (int i = 0; i <= w; ++i)
        copy(x0 + i, w + 4, w + 2);
    for (int x = x0 + 1; x <= x0 + w; ++x)
        copy(x, w + 5, w + 3);
}

TableButtonsBackgroundControl::TableButtonsBackgroundControl(IDoubleBuffer* host, Component* owner)
    : BaseStaticControl(host, owner)
{
}

TableButtonsBackgroundControl::~TableButtonsBackgroundControl() = default;

// The scaled size at which Draw paints, whatever the size of the image itself; 0 without a
// picture, so that a layout keeps no room for it.
int TableButtonsBackgroundControl::GetPictureWidth() { return m_picture ? ScaleX(150) : 0; }
int TableButtonsBackgroundControl::GetPictureHeight() { return m_picture ? ScaleY(150) : 0; }

bool TableButtonsBackgroundControl::Create(const RECT& rect, plat::mfc::CWnd* parent, plat::UINT id)
{
    bool created = BaseStaticControl::Create(rect, parent, id);
    // Emptied so that SetRect starts from an empty rectangle and not from one stored earlier.
    m_rect = RECT { 0, 0, 0, 0 };
    SetRect(rect);
    return created;
}

// Replaces and frees the previous picture. If the skin has none for the id, the reported size
// becomes 0 and Draw paints nothing. No redraw is requested here.
void TableButtonsBackgroundControl::SetImage(int imageId)
{
    m_picture.reset(CGraphicalResourceManager::GetInstance()->GetImage(imageId, 10, 5, 2));
}

void TableButtonsBackgroundControl::Draw()
{
    if (TakeDirty())
        LoadSkin();
    Gp::Graphics* g = Graphics();
    if (!g || !m_picture)
        return;
    // Stretched to the size that GetPictureWidth and GetPictureHeight report, from the top left
    // corner of the control; the size of m_rect is not used.
    g->DrawImage(m_picture.get(), Gp::Rect(m_rect.left, m_rect.top, ScaleX(150), ScaleY(150)));
}

} // namespace qelan
