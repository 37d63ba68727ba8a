// The list view in report mode (columns, rows of texts, selection, owner-drawn fixed rows,
// NM_CLICK and LVN_ITEMCHANGED) and its header (column titles; the parent may refuse the
// tracking and dragging of columns).
#include "ControlSupport.h"

#include <algorithm>

namespace plat::win {

namespace {

// Callers pass the NMHDR that begins a larger structure, and the receiver casts lParam back to
// that structure. The send is synchronous, so the structure may live on the caller's stack. The
// parent's answer is returned because some notifications, such as HDN_BEGINTRACKW, are questions.
LRESULT Notify(HWND from, UINT code, NMHDR* hdr)
{
    hdr->hwndFrom = from;
    hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
    hdr->code = code;
    return SendMessageW(GetParent(from), WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr));
}

// ---------------------------------------------------------------- header

struct HeaderColumn {
    std::wstring text;
    int width { 0 };
    int fmt { 0 };
};

// The header owns the columns: the list keeps no copy of titles, widths or formats and asks for
// them by message. The three tracking fields describe one divider drag and mean something only
// while it runs.
struct HeaderState : ControlState {
    std::vector<HeaderColumn> columns;
    // Index of the column being resized, or -1 when no drag is running.
    int tracking { -1 };
    // Client x of the press that began the drag; trackWidth holds the column's width at that
    // moment.
    int trackStart { 0 };
    int trackWidth { 0 };
};

// Left edge by summing the widths before the column: with widths 100, 80 and 60, index 2 spans 180
// to 240. The index is not checked here, so callers must pass one below the column count.
RECT HeaderItemRect(HWND h, const HeaderState& st, int index)
{
    RECT c;
    GetClientRect(h, &c);
    int x = 0;
    for (int i = 0; i < index; ++i)
        x += st.columns[static_cast<std::size_t>(i)].width;
    return RECT { x, 0, x + st.columns[static_cast<std::size_t>(index)].width, c.bottom };
}

// The column at x: its index, on its right divider (within 3 pixels) or on its title; -1 for none.
int HeaderHit(HWND h, const HeaderState& st, int x, bool& onDivider)
{
    // The divider test comes before the title test, so the first pixels of a column still belong
    // to the divider of the one on its left. With widths 100 and 80, x = 97 to 103 is the divider
    // of column 0, and x = 104 is the title of column 1.
    for (int i = 0; i < static_cast<int>(st.columns.size()); ++i) {
        const RECT r = HeaderItemRect(h, st, i);
        onDivider = std::abs(x - r.right) <= 3;
        if (onDivider || (x >= r.left && x < r.right))
            return i;
    }
    onDivider = false;
    return -1;
}

void PaintHeader(HWND h, HDC dc, HeaderState& st)
{
    RECT c;
    GetClientRect(h, &c);
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(st.columns.size()); ++i) {
        RECT r = HeaderItemRect(h, st, i);
        RECT line { r.right - 1, r.top, r.right, r.bottom };
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        // The text is indented after the divider line has been taken from the unshifted rectangle.
        r.left += 6;
        const auto& col = st.columns[static_cast<std::size_t>(i)];
        DrawTextW(dc, col.text.c_str(), -1, &r,
                  DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS
                      | (col.fmt == LVCFMT_RIGHT ? DT_RIGHT : col.fmt == LVCFMT_CENTER ? DT_CENTER : DT_LEFT));
    }
    RECT bottom { c.left, c.bottom - 1, c.right, c.bottom };
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_BTNSHADOW));
    // The old font goes back before the caller gets the device context again, so the control's
    // font does not stay selected in it.
    SelectObject(dc, oldFont);
}

// Window procedure of the header. Mouse input becomes either a divider drag or a notification to
// the parent, and the HDM messages read and change the columns. The list uses those same messages
// for its own column handling, so a changed answer here changes the list as well.
LRESULT HeaderProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<HeaderState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    int count = static_cast<int>(st->columns.size());
    switch (message) {
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintHeader(h, dc, *st); });
        return 0;
    // PaintHeader fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN: {
        const int x = GET_X_LPARAM(lParam);
        bool onDivider = false;
        const int i = HeaderHit(h, *st, x, onDivider);
        if (i < 0)
            return 0;
        NMHEADERW nm;
        nm.iItem = i;
        if (onDivider) {
            // On a divider: tracking, unless the parent refuses it.
            if (Notify(h, HDN_BEGINTRACKW, &nm.hdr))
                return 0;
            st->tracking = i;
            st->trackStart = x;
            st->trackWidth = st->columns[static_cast<std::size_t>(i)].width;
            // With the capture, moves and the release still arrive when the pointer leaves the
            // narrow header band; without it a drag could be left unfinished.
            SetCapture(h);
            return 0;
        }
        Notify(h, HDN_ITEMCLICKW, &nm.hdr);
        return 0;
    }
    case WM_LBUTTONDBLCLK: {
        // The second press of a double click: on a divider the list sizes the column to its
        // texts; on a title the parent is told.
        bool onDivider = false;
        const int i = HeaderHit(h, *st, GET_X_LPARAM(lParam), onDivider);
        if (i < 0)
            return 0;
        NMHEADERW nm;
        nm.iItem = i;
        Notify(h, onDivider ? HDN_DIVIDERDBLCLICKW : HDN_ITEMDBLCLICKW, &nm.hdr);
        return 0;
    }
    case WM_MOUSEMOVE:
        if (st->tracking >= 0) {
            // The width is worked out from the values at the press, not from the previous move, so
            // errors do not add up. A press at 101 on a column 100 wide, moved to 131, gives 130;
            // moved to -20 it gives -21, which is held at 0.
            st->columns[static_cast<std::size_t>(st->tracking)].width =
                std::max(0, st->trackWidth + GET_X_LPARAM(lParam) - st->trackStart);
            InvalidateRect(h, nullptr, TRUE_);
            // The list reads the widths from the header while painting, so its cells must be drawn
            // again along with the titles.
            InvalidateRect(GetParent(h), nullptr, TRUE_);
        }
        return 0;
    case WM_LBUTTONUP:
        if (st->tracking >= 0) {
            NMHEADERW nm;
            nm.iItem = st->tracking;
            // The drag is marked as over before the capture is released and the parent is told, so
            // a message handled during those calls finds the header idle.
            st->tracking = -1;
            ReleaseCapture();
            Notify(h, HDN_ENDTRACKW, &nm.hdr);
        }
        return 0;
    case HDM_GETITEMCOUNT:
        return count;
    case HDM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const HDITEMW*>(lParam);
        if (!item)
            return -1;
        // An index past the end appends: with 3 columns, 10 becomes 3. The position really used is
        // returned.
        int at = std::clamp(static_cast<int>(wParam), 0, count);
        HeaderColumn col;
        if (item->mask & HDI_TEXT && item->pszText)
            col.text = item->pszText;
        if (item->mask & HDI_WIDTH)
            col.width = std::max(0, item->cxy);
        if (item->mask & HDI_FORMAT)
            col.fmt = item->fmt;
        st->columns.insert(st->columns.begin() + at, col);
        InvalidateRect(h, nullptr, TRUE_);
        return at;
    }
    case HDM_SETITEMW:
    case HDM_GETITEMW: {
        auto* item = reinterpret_cast<HDITEMW*>(lParam);
        if (!item || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count)
            return FALSE_;
        auto& col = st->columns[wParam];
        if (message == HDM_SETITEMW) {
            // Fields outside the mask keep their values. A null text pointer leaves the title as
            // it was, whereas an empty string clears it.
            if (item->mask & HDI_TEXT && item->pszText)
                col.text = item->pszText;
            if (item->mask & HDI_WIDTH)
                col.width = std::max(0, item->cxy);
            if (item->mask & HDI_FORMAT)
                col.fmt = item->fmt;
            InvalidateRect(h, nullptr, TRUE_);
        } else {
            if (item->mask & HDI_WIDTH)
                item->cxy = col.width;
            if (item->mask & HDI_FORMAT)
                item->fmt = col.fmt;
            // The copy is cut to leave room for the terminator: a buffer of 5 receives "Colu" from
            // "Column". A buffer size of zero or less writes nothing.
            if ((item->mask & HDI_TEXT) && item->pszText && item->cchTextMax > 0) {
                std::size_t n = std::min<std::size_t>(col.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
                std::copy_n(col.text.begin(), n, item->pszText);
                item->pszText[n] = 0;
            }
        }
        return TRUE_;
    }
    case HDM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || static_cast<int>(wParam) < 0 || static_cast<int>(wParam) >= count)
            return FALSE_;
        *r = HeaderItemRect(h, *st, static_cast<int>(wParam));
        return TRUE_;
    }
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

// ---------------------------------------------------------------- list view

struct Row {
    // Texts by column index. The vector may be shorter than the number of columns; a cell beyond
    // its end is treated as empty.
    std::vector<std::wstring> texts;
    LPARAM param { 0 };
    UINT state { 0 };
};

struct ListViewState : ControlState {
    std::vector<Row> rows;
    HWND header { nullptr };
    // Index of the first row drawn. It places the rows, the hit test and the scroll bar alike.
    int top { 0 };
    // Cached by RowHeight; 0 means it has not been measured for the current font.
    int rowHeight { 0 };
    // CLR_INVALID stands for the system's window colour, looked up at painting time.
    COLORREF background { CLR_INVALID };
    DWORD exStyle { 0 };
    int focusRow { -1 };
    bool bar { false }; // the vertical scroll bar takes the right edge of the window, outside the client
};

int Columns(const ListViewState& st)
{
    return st.header ? static_cast<int>(SendMessageW(st.header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

// An index the header refuses gives a width of 0.
int ColumnWidth(const ListViewState& st, int index)
{
    HDITEMW item;
    item.mask = HDI_WIDTH;
    return SendMessageW(st.header, HDM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) ? item.cxy : 0;
}

// The column as wide as its widest cell text with a margin of 6 on each side.
void SizeColumnToTexts(HWND h, const ListViewState& st, int column)
{
    // The index is checked here because it arrives in a notification. The title is not measured,
    // so a column without any cell text shrinks to the margins, 12 pixels.
    if (column < 0 || column >= Columns(st))
        return;
    HDC dc = GetDC(h);
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    int widest = 0;
    for (const Row& row : st.rows) {
        const std::size_t at = static_cast<std::size_t>(column);
        if (at >= row.texts.size())
            continue;
        SIZE size {};
        GetTextExtentPoint32W(dc, row.texts[at].c_str(), static_cast<int>(row.texts[at].size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
    }
    SelectObject(dc, oldFont);
    ReleaseDC(h, dc);
    HDITEMW item;
    item.mask = HDI_WIDTH;
    // A widest text of 100 gives a column of 112. PaintListView then draws between x + 6 and x +
    // 110, which leaves 104 pixels, enough to avoid the ellipsis.
    item.cxy = widest + 12;
    SendMessageW(st.header, HDM_SETITEMW, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&item));
    InvalidateRect(h, nullptr, TRUE_);
}

int HeaderHeight(HWND h, const ListViewState& st)
{
    // The rows start below the header band whether the header window is shown or hidden (an
    // owner may hide it and paint the band itself); only LVS_NOCOLUMNHEADER takes the band away.
    if (!st.header || (StyleOf(h) & LVS_NOCOLUMNHEADER))
        return 0;
    RECT r;
    GetClientRect(st.header, &r);
    return r.bottom;
}

// Measured on first use and then cached, so an owner-drawn list asks its parent through
// WM_MEASUREITEM once until the font changes. The text height plus 4 is offered as the default,
// which stays if the parent does not change it. The result for owner-drawn rows is at least 1
// because other methods divide by it.
int RowHeight(HWND h, ListViewState& st)
{
    if (!st.rowHeight) {
        st.rowHeight = TextHeight(st.font) + 4;
        if (StyleOf(h) & LVS_OWNERDRAWFIXED) {
            MEASUREITEMSTRUCT mi;
            mi.CtlType = ODT_LISTVIEW;
            mi.CtlID = static_cast<UINT>(GetDlgCtrlID(h));
            mi.itemHeight = static_cast<UINT>(st.rowHeight);
            SendMessageW(GetParent(h), WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
            st.rowHeight = std::max<int>(1, static_cast<int>(mi.itemHeight));
        }
    }
    return st.rowHeight;
}

// Counts complete rows only, so a row cut off at the bottom edge is painted but not counted. The
// result may be 0 in a very low window; callers that need a usable page raise it to 1.
int PerPage(HWND h, ListViewState& st)
{
    RECT c;
    GetClientRect(h, &c);
    return std::max(0, static_cast<int>((c.bottom - HeaderHeight(h, st)) / RowHeight(h, st)));
}

// More rows than a client area of `height` pixels shows: the vertical scroll bar is needed.
bool Overflows(HWND h, ListViewState& st, int height)
{
    // Leaving early with no rows also keeps WM_NCCALCSIZE from measuring the row height while the
    // window is still being created.
    if (st.rows.empty())
        return false;
    // The height is a parameter because WM_NCCALCSIZE asks before the new client area is in force.
    // For example, 200 pixels with a header of 24 and rows of 20 hold 176 / 20 = 8 rows, so the
    // ninth row brings the bar.
    return static_cast<int>(st.rows.size()) > std::max(0, (height - HeaderHeight(h, st)) / RowHeight(h, st));
}

// Client coordinates, relative to the top row. With a header of 24, rows of 20 and top 5, row 7
// spans 24 + 2 * 20 = 64 to 84. Rows before the top get positions above the first visible row, and
// the index is not checked.
RECT RowRect(HWND h, ListViewState& st, int row)
{
    RECT c;
    GetClientRect(h, &c);
    int y = HeaderHeight(h, st) + (row - st.top) * RowHeight(h, st);
    return RECT { 0, y, c.right, y + RowHeight(h, st) };
}

// The scroll bar's rectangle in window coordinates: right of the client area, the whole height.
RECT BarRect(HWND h)
{
    // The offset between the window's corner and the client's corner accounts for the border. With
    // the window at x = 100, the client at 102 and a client width of 180, the bar starts at 2 +
    // 180 = 182. This relies on WM_NCCALCSIZE having already taken the strip out of the client
    // area.
    RECT w, c;
    GetWindowRect(h, &w);
    GetClientRect(h, &c);
    POINT o { 0, 0 };
    ClientToScreen(h, &o);
    const int left = o.x - w.left + c.right, top = o.y - w.top;
    return RECT { left, top, left + ScaledScroll(), top + c.bottom };
}

ScrollModel BarModel(HWND h, ListViewState& st)
{
    ScrollModel m;
    // The range runs over row indices, so the maximum is the last index and not the count. An
    // empty list has a range of 0 to 0.
    m.max = std::max(0, static_cast<int>(st.rows.size()) - 1);
    m.page = static_cast<UINT>(std::max(1, PerPage(h, st)));
    m.pos = st.top;
    return m;
}

void PaintBar(HWND h, HDC dc, ListViewState& st)
{
    if (st.bar)
        PaintScroll(dc, BarRect(h), BarModel(h, st), true, IsWindowEnabled(h));
}

// Rows and bar drawn again after the top row moved.
void Repaint(HWND h) { RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME); }

void LayoutHeader(HWND h, ListViewState& st)
{
    // WM_SIZE can arrive before WM_CREATE has made the header.
    if (!st.header)
        return;
    RECT c;
    GetClientRect(h, &c);
    int height = TextHeight(st.font) + 8;
    // Must run again whenever the font or the client width changes. No show flag is passed, so a
    // header its owner has hidden stays hidden.
    SetWindowPos(st.header, nullptr, 0, 0, c.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Shows or hides the scroll bar after the rows or the row height changed: the frame is
// recalculated, and with it the client area and the header's width.
void UpdateBar(HWND h, ListViewState& st)
{
    // The flag is only compared here. The frame change below makes the system send WM_NCCALCSIZE,
    // which sets it. The bar takes width and not height, so the outcome cannot flip the decision
    // back and forth.
    RECT c;
    GetClientRect(h, &c);
    if (Overflows(h, st, c.bottom) == st.bar)
        return;
    SetWindowPos(h, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // After the frame change, because the header takes its width from the new client area.
    LayoutHeader(h, st);
    Repaint(h);
}

// Fills the background and draws the rows from the top one down; the header paints itself as a
// child window. Rows of an owner-drawn list go to the parent, the others are drawn here cell by
// cell with the header's current widths.
void PaintListView(HWND h, HDC dc, ListViewState& st)
{
    RECT c;
    GetClientRect(h, &c);
    COLORREF bk = st.background == CLR_INVALID ? GetSysColor(COLOR_WINDOW) : st.background;
    HBRUSH brush = CreateSolidBrush(bk);
    FillRect(dc, &c, brush);
    DeleteObject(brush);
    int rowHeight = RowHeight(h, st);
    int columns = std::max(Columns(st), 1);
    bool ownerDraw = StyleOf(h) & LVS_OWNERDRAWFIXED;
    HGDIOBJ oldFont = SelectObject(dc, st.font ? st.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    for (int i = st.top; i < static_cast<int>(st.rows.size()); ++i) {
        RECT r = RowRect(h, st, i);
        // The loop stops at the first row that starts below the client area, so the cost follows
        // the visible rows and not the whole list.
        if (r.top >= c.bottom)
            break;
        const Row& row = st.rows[static_cast<std::size_t>(i)];
        bool selected = row.state & LVIS_SELECTED;
        if (ownerDraw) {
            // The parent draws the complete row, selection included, and gets the row's param as
            // the item data.
            SendDrawItem(GetParent(h), h, ODT_LISTVIEW, static_cast<UINT>(i),
                         (selected ? ODS_SELECTED : 0) | ((row.state & LVIS_FOCUSED) ? ODS_FOCUS : 0), dc, r,
                         static_cast<ULONG_PTR>(row.param));
            continue;
        }
        if (selected)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        int x = 0;
        for (int col = 0; col < columns; ++col) {
            int w = st.header ? ColumnWidth(st, col) : r.right;
            RECT cell { x + 6, r.top, x + w - 2, r.bottom };
            if (static_cast<std::size_t>(col) < row.texts.size())
                DrawTextW(dc, row.texts[static_cast<std::size_t>(col)].c_str(), -1, &cell,
                          DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
            x += w;
        }
    }
    SelectObject(dc, oldFont);
    (void)rowHeight;
}

int HitRow(HWND h, ListViewState& st, POINT p)
{
    // Rows are tested downwards from the top one. A point in the header band lies above the first
    // row, so the loop ends at once with -1, as it does for a point below the last row.
    for (int i = st.top; i < static_cast<int>(st.rows.size()); ++i) {
        RECT r = RowRect(h, st, i);
        if (r.top > p.y)
            break;
        if (PtInRect(&r, p))
            return i;
    }
    return -1;
}

// Changes the masked state bits of one row, or of all rows when the row is negative; a row past
// the end is ignored. Bits outside the mask survive: a focused row given LVIS_SELECTED with the
// mask LVIS_SELECTED ends up with both.
void SetState(HWND h, ListViewState& st, int row, UINT state, UINT mask)
{
    auto apply = [&](int i) {
        Row& r = st.rows[static_cast<std::size_t>(i)];
        UINT old = r.state;
        r.state = (r.state & ~mask) | (state & mask);
        // The parent is told only of a real change, so setting the same state again sends nothing.
        if (r.state != old) {
            NMLISTVIEW nm;
            nm.iItem = i;
            nm.uNewState = r.state;
            nm.uOldState = old;
            nm.uChanged = LVIF_STATE;
            nm.lParam = r.param;
            Notify(h, LVN_ITEMCHANGED, &nm.hdr);
        }
    };
    if (row < 0) {
        for (int i = 0; i < static_cast<int>(st.rows.size()); ++i)
            apply(i);
    } else if (row < static_cast<int>(st.rows.size())) {
        apply(row);
    }
    InvalidateRect(h, nullptr, TRUE_);
}

// Scrolls by the least amount that shows the row. With pages of 8 and top 0, row 10 gives top 10 -
// 8 + 1 = 3, so rows 3 to 10 are seen. The clamp then keeps the last page full: 20 rows allow a
// top of at most 12.
void EnsureRowVisible(HWND h, ListViewState& st, int row)
{
    int page = std::max(1, PerPage(h, st));
    if (row < st.top)
        st.top = row;
    else if (row >= st.top + page)
        st.top = row - page + 1;
    st.top = std::clamp(st.top, 0, std::max(0, static_cast<int>(st.rows.size()) - page));
    Repaint(h);
}

// Window procedure of the list. Rows live in the state and columns in the header child, so the
// column messages are translated into HDM messages. Code that changes the number of rows calls
// UpdateBar afterwards, since the scroll bar depends on it.
LRESULT ListViewProc(HWND h, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* st = State<ListViewState>(h, message);
    if (!st)
        return DefWindowProcW(h, message, wParam, lParam);
    // Taken once on entry; a case that adds or removes rows must read the size again afterwards.
    // The check below casts to int, so an index of -1 is refused.
    int count = static_cast<int>(st->rows.size());
    auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
    switch (message) {
    case WM_CREATE:
        // The header is a child of the list with id 0, hidden with LVS_NOCOLUMNHEADER.
        st->header = CreateWindowExW(0, WC_HEADERW, L"", WS_CHILD | ((StyleOf(h) & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE),
                                     0, 0, 0, 0, h, nullptr, nullptr, nullptr);
        LayoutHeader(h, *st);
        // An answer of -1 makes the creation of the list itself fail, so a list that was created
        // has its header.
        return st->header ? 0 : -1;
    case WM_SIZE:
        LayoutHeader(h, *st);
        return 0;
    case WM_NCCALCSIZE: {
        // The default frame, then the scroll bar's strip at the right when the rows overflow.
        LRESULT answer = DefWindowProcW(h, message, wParam, lParam);
        // In both forms of this message lParam begins with the rectangle to adjust, so one cast
        // serves for either.
        if (auto* r = reinterpret_cast<RECT*>(lParam)) {
            // The one place where the flag is written. The default handling has already removed
            // the border, so this height is that of the coming client area.
            st->bar = Overflows(h, *st, r->bottom - r->top);
            if (st->bar)
                r->right = std::max(r->left, r->right - ScaledScroll());
        }
        return answer;
    }
    case WM_NCPAINT: {
        // The default frame comes first, so the bar is drawn on top of it. The window's device
        // context has its origin at the window's corner, which matches BarRect.
        DefWindowProcW(h, message, wParam, lParam);
        if (HDC dc = GetWindowDC(h)) {
            PaintBar(h, dc, *st);
            ReleaseDC(h, dc);
        }
        return 0;
    }
    case WM_PRINT:
        // The bar is this control's own drawing, so printing the non-client area has to add it
        // before the default handling does the rest.
        if ((lParam & PRF_NONCLIENT) && (!(lParam & PRF_CHECKVISIBLE) || IsWindowVisible(h)))
            PaintBar(h, reinterpret_cast<HDC>(wParam), *st);
        return DefWindowProcW(h, message, wParam, lParam);
    case WM_NCHITTEST: {
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        RECT w;
        GetWindowRect(h, &w);
        RECT bar = BarRect(h);
        POINT at { p.x - w.left, p.y - w.top };
        // This answer makes the system deliver a press on the strip as WM_NCLBUTTONDOWN with
        // HTVSCROLL, which the next case relies on.
        if (st->bar && PtInRect(&bar, at))
            return HTVSCROLL;
        return DefWindowProcW(h, message, wParam, lParam);
    }
    case WM_NCLBUTTONDOWN: {
        if (wParam != static_cast<WPARAM>(HTVSCROLL) || !st->bar)
            return DefWindowProcW(h, message, wParam, lParam);
        if (GetFocus() != h)
            SetFocus(h);
        RECT w;
        GetWindowRect(h, &w);
        POINT at { GET_X_LPARAM(lParam) - w.left, GET_Y_LPARAM(lParam) - w.top };
        const WORD code = ScrollHit(BarRect(h), BarModel(h, *st), true, at);
        // The press is turned into the ordinary scroll message, so mouse and program scrolling
        // share one path.
        SendMessageW(h, WM_VSCROLL, MAKEWPARAM(code, 0), 0);
        return 0;
    }
    case WM_VSCROLL: {
        ScrollModel m = BarModel(h, *st);
        const WORD code = LOWORD(static_cast<DWORD>(wParam));
        // A thumb message carries an absolute position in its high word; the other codes move
        // relative to the present top.
        if (code == SB_THUMBPOSITION || code == SB_THUMBTRACK)
            m.pos = static_cast<SHORT>(HIWORD(static_cast<DWORD>(wParam)));
        else
            m.pos = ApplyScroll(m, code, 1);
        m.Clamp();
        st->top = m.pos;
        Repaint(h);
        return 0;
    }
    case WM_SETFONT:
        st->font = reinterpret_cast<HFONT>(wParam);
        // The order matters. The cached height is dropped first, then the header takes the font
        // and its new height, and UpdateBar comes last because it counts rows from both.
        st->rowHeight = 0;
        if (st->header)
            SendMessageW(st->header, WM_SETFONT, wParam, lParam);
        LayoutHeader(h, *st);
        UpdateBar(h, *st);
        if (lParam)
            InvalidateRect(h, nullptr, TRUE_);
        return 0;
    case WM_PAINT:
    case WM_PRINTCLIENT:
        PaintWith(h, wParam, [&](HDC dc) { PaintListView(h, dc, *st); });
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_NOTIFY: {
        // The header's notifications go on to the list's parent, as from the list's child; a
        // divider's double click then sizes its column to the widest of its texts.
        LRESULT answer = SendMessageW(GetParent(h), WM_NOTIFY, wParam, lParam);
        const auto* nm = reinterpret_cast<const NMHEADERW*>(lParam);
        if (nm && nm->hdr.hwndFrom == st->header && nm->hdr.code == HDN_DIVIDERDBLCLICKW)
            SizeColumnToTexts(h, *st, nm->iItem);
        // The header acts on this answer: nonzero to HDN_BEGINTRACKW keeps the column from being
        // resized.
        return answer;
    }
    case WM_LBUTTONDOWN: {
        if (GetFocus() != h)
            SetFocus(h);
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        int row = HitRow(h, *st, p);
        if (row >= 0) {
            // A plain press, or any press in a single-selection list, clears all rows first. A
            // press on a row already selected therefore reports two changes, off and on again.
            // With Ctrl the row is added to the selection. A press beside the rows leaves the
            // selection alone.
            if (!(GetKeyState(VK_CONTROL) & 0x8000) || (StyleOf(h) & LVS_SINGLESEL))
                SetState(h, *st, -1, 0, LVIS_SELECTED | LVIS_FOCUSED);
            SetState(h, *st, row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        }
        st->focusRow = row;
        return 0;
    }
    case WM_LBUTTONUP: {
        NMITEMACTIVATE nm;
        POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
        // The click is reported even when no row is hit; iItem is then -1, so the parent must
        // check it.
        nm.iItem = HitRow(h, *st, p);
        nm.ptAction = p;
        Notify(h, NM_CLICK, &nm.hdr);
        return 0;
    }
    case WM_MOUSEWHEEL: {
        // Three rows per message, whatever the wheel distance; only its sign counts. With 20 rows
        // and pages of 8, top 11 goes down to 12 and not to 14.
        int lines = static_cast<SHORT>(HIWORD(wParam)) > 0 ? -3 : 3;
        st->top = std::clamp(st->top + lines, 0, std::max(0, count - PerPage(h, *st)));
        Repaint(h);
        return 0;
    }
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LVM_SETBKCOLOR:
        st->background = static_cast<COLORREF>(lParam);
        InvalidateRect(h, nullptr, TRUE_);
        return TRUE_;
    case LVM_GETITEMCOUNT:
        return count;
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(st->header);
    case LVM_SETEXTENDEDLISTVIEWSTYLE: {
        DWORD old = st->exStyle;
        // A mask of 0 means all bits. With a mask, the others stay: 0x21 with mask 0x20 and value
        // 0 becomes 0x01. The previous value is returned.
        DWORD mask = wParam ? static_cast<DWORD>(wParam) : 0xFFFFFFFF;
        st->exStyle = (st->exStyle & ~mask) | (static_cast<DWORD>(lParam) & mask);
        return static_cast<LRESULT>(old);
    }
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return static_cast<LRESULT>(st->exStyle);
    case LVM_INSERTCOLUMNW: {
        const auto* col = reinterpret_cast<const LVCOLUMNW*>(lParam);
        if (!col)
            return -1;
        HDITEMW item;
        // A column inserted without a width gets 0, and one without a format is left-aligned. The
        // header clamps the position and returns the one it used.
        item.mask = HDI_WIDTH | HDI_FORMAT | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
        item.cxy = (col->mask & LVCF_WIDTH) ? col->cx : 0;
        item.fmt = (col->mask & LVCF_FMT) ? col->fmt : LVCFMT_LEFT;
        item.pszText = col->pszText;
        return SendMessageW(st->header, HDM_INSERTITEMW, wParam, reinterpret_cast<LPARAM>(&item));
    }
    case LVM_GETCOLUMNW:
    case LVM_SETCOLUMNW: {
        auto* col = reinterpret_cast<LVCOLUMNW*>(lParam);
        if (!col)
            return FALSE_;
        HDITEMW item;
        item.mask = ((col->mask & LVCF_WIDTH) ? HDI_WIDTH : 0) | ((col->mask & LVCF_FMT) ? HDI_FORMAT : 0)
            | ((col->mask & LVCF_TEXT) ? HDI_TEXT : 0);
        item.cxy = col->cx;
        item.fmt = col->fmt;
        // The caller's own buffer is handed on, so the header writes the title straight into it
        // and only the width and format have to be copied back.
        item.pszText = col->pszText;
        item.cchTextMax = col->cchTextMax;
        BOOL ok = static_cast<BOOL>(SendMessageW(st->header, message == LVM_GETCOLUMNW ? HDM_GETITEMW : HDM_SETITEMW,
                                                 wParam, reinterpret_cast<LPARAM>(&item)));
        if (ok && message == LVM_GETCOLUMNW) {
            col->cx = item.cxy;
            col->fmt = item.fmt;
        }
        if (message == LVM_SETCOLUMNW)
            InvalidateRect(h, nullptr, TRUE_);
        return ok;
    }
    case LVM_SETCOLUMNWIDTH: {
        HDITEMW item;
        item.mask = HDI_WIDTH;
        item.cxy = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
        InvalidateRect(h, nullptr, TRUE_);
        return SendMessageW(st->header, HDM_SETITEMW, wParam, reinterpret_cast<LPARAM>(&item));
    }
    case LVM_GETCOLUMNWIDTH:
        return ColumnWidth(*st, static_cast<int>(wParam));
    case LVM_INSERTITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // Inserting creates a whole row from its first text; the other cells are filled later with
        // LVM_SETITEMTEXTW.
        if (!item || item->iSubItem != 0)
            return -1;
        Row row;
        row.texts.push_back((item->mask & LVIF_TEXT) && item->pszText ? item->pszText : L"");
        if (item->mask & LVIF_PARAM)
            row.param = item->lParam;
        if (item->mask & LVIF_STATE)
            row.state = item->state & item->stateMask;
        // An index past the end appends, so callers should go on with the returned index.
        int at = std::clamp(item->iItem, 0, count);
        st->rows.insert(st->rows.begin() + at, row);
        UpdateBar(h, *st);
        InvalidateRect(h, nullptr, TRUE_);
        return at;
    }
    case LVM_SETITEMTEXTW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // The upper limit also bounds the resize below, which takes its size from the caller's
        // number.
        if (!item || !valid(wParam) || item->iSubItem < 0 || item->iSubItem > 255)
            return FALSE_;
        auto& texts = st->rows[wParam].texts;
        // The gap is filled with empty texts: a row with one text given subitem 3 grows to four,
        // with 1 and 2 empty.
        if (texts.size() <= static_cast<std::size_t>(item->iSubItem))
            texts.resize(static_cast<std::size_t>(item->iSubItem) + 1);
        texts[static_cast<std::size_t>(item->iSubItem)] = item->pszText ? item->pszText : L"";
        InvalidateRect(h, nullptr, TRUE_);
        return TRUE_;
    }
    case LVM_GETITEMTEXTW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || !item->pszText || item->cchTextMax <= 0)
            return 0;
        // Terminated before the remaining checks, so a bad row or subitem leaves an empty string
        // and not old buffer contents.
        item->pszText[0] = 0;
        if (!valid(wParam) || item->iSubItem < 0)
            return 0;
        const auto& texts = st->rows[wParam].texts;
        if (static_cast<std::size_t>(item->iSubItem) >= texts.size())
            return 0;
        const auto& t = texts[static_cast<std::size_t>(item->iSubItem)];
        std::size_t n = std::min<std::size_t>(t.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(t.begin(), n, item->pszText);
        item->pszText[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case LVM_GETITEMW: {
        auto* item = reinterpret_cast<LVITEMW*>(lParam);
        if (!item || !valid(static_cast<WPARAM>(item->iItem)))
            return FALSE_;
        const Row& row = st->rows[static_cast<std::size_t>(item->iItem)];
        if (item->mask & LVIF_PARAM)
            item->lParam = row.param;
        if (item->mask & LVIF_STATE)
            item->state = row.state & item->stateMask;
        // The same structure is passed on, so its iSubItem chooses the cell and its buffer rules
        // apply.
        if (item->mask & LVIF_TEXT)
            SendMessageW(h, LVM_GETITEMTEXTW, static_cast<WPARAM>(item->iItem), lParam);
        return TRUE_;
    }
    case LVM_SETITEMW: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        if (!item || !valid(static_cast<WPARAM>(item->iItem)))
            return FALSE_;
        Row& row = st->rows[static_cast<std::size_t>(item->iItem)];
        if (item->mask & LVIF_PARAM)
            row.param = item->lParam;
        if (item->mask & LVIF_TEXT)
            SendMessageW(h, LVM_SETITEMTEXTW, static_cast<WPARAM>(item->iItem), lParam);
        // State comes last because SetState notifies the parent at once, and that notification
        // already carries the new param.
        if (item->mask & LVIF_STATE)
            SetState(h, *st, item->iItem, item->state, item->stateMask);
        return TRUE_;
    }
    case LVM_SETITEMSTATE: {
        const auto* item = reinterpret_cast<const LVITEMW*>(lParam);
        // Row -1 is allowed here and means all rows.
        if (!item || (static_cast<int>(wParam) != -1 && !valid(wParam)))
            return FALSE_;
        SetState(h, *st, static_cast<int>(wParam), item->state, item->stateMask);
        return TRUE_;
    }
    case LVM_GETITEMSTATE:
        return valid(wParam) ? static_cast<LRESULT>(st->rows[wParam].state & static_cast<UINT>(lParam)) : 0;
    case LVM_GETNEXTITEM: {
        // The search begins after the given index, so -1 starts at row 0 and passing back each
        // result walks through the matches. LVNI_SELECTED is the one flag looked at.
        for (int i = static_cast<int>(wParam) + 1; i < count; ++i)
            if (!(lParam & LVNI_SELECTED) || (st->rows[static_cast<std::size_t>(i)].state & LVIS_SELECTED))
                return i;
        return -1;
    }
    case LVM_DELETEITEM:
        if (!valid(wParam))
            return FALSE_;
        st->rows.erase(st->rows.begin() + static_cast<long>(wParam));
        // Keeps the top on an existing row, or at 0 once the list is empty, before UpdateBar
        // repaints.
        st->top = std::min(st->top, std::max(0, static_cast<int>(st->rows.size()) - 1));
        UpdateBar(h, *st);
        InvalidateRect(h, nullptr, TRUE_);
        return TRUE_;
    case LVM_DELETEALLITEMS:
        st->rows.clear();
        st->top = 0;
        UpdateBar(h, *st);
        InvalidateRect(h, nullptr, TRUE_);
        return TRUE_;
    case LVM_GETTOPINDEX:
        return st->top;
    case LVM_GETCOUNTPERPAGE:
        return PerPage(h, *st);
    case LVM_ENSUREVISIBLE:
        if (!valid(wParam))
            return FALSE_;
        EnsureRowVisible(h, *st, static_cast<int>(wParam));
        return TRUE_;
    case LVM_GETITEMRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r || !valid(wParam))
            return FALSE_;
        *r = RowRect(h, *st, static_cast<int>(wParam));
        return TRUE_;
    }
    case LVM_HITTEST: {
        auto* info = reinterpret_cast<LVHITTESTINFO*>(lParam);
        if (!info)
            return -1;
        info->iItem = HitRow(h, *st, info->pt);
        info->flags = info->iItem >= 0 ? LVHT_ONITEM : LVHT_NOWHERE;
        return info->iItem;
    }
    default:
        return CommonControlMessage(h, *st, message, wParam, lParam);
    }
}

} // namespace

// Must run before a list is created, since the list creates its header by class name in WM_CREATE.
void RegisterListViewClasses()
{
    for (auto [name, proc] : { std::pair(WC_HEADERW, &HeaderProc), std::pair(WC_LISTVIEWW, &ListViewProc) }) {
        WNDCLASSW wc {};
        // Without the style the second press arrives as another WM_LBUTTONDOWN, which is what the
        // list gets.
        wc.style = proc == &HeaderProc ? CS_DBLCLKS : 0; // a divider's double click sizes its column
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = sizeof(void*);
        wc.lpszClassName = name;
        RegisterClassW(&wc);
    }
}

} // namespace plat::win
