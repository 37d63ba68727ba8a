/*
 * Places a dialog's items by registering edge rules, and moves the keyboard focus among them. A
 * pane manager maps indexes to items: Arrange turns sizes and margins into SetSideRule calls,
 * RefreshLayout or ApplyContainerSize puts them to use, and Navigate asks NextIndex for candidates
 * until one takes the focus. The dialog managers do the same one level up, with panes as the
 * items: Initialize measures the window frame, binds and sets the pane rules, and FitWindow then
 * sizes the window from that frame. Index 1 stands for "outside the pane" throughout the item
 * walk.
 */
#include "toolkit/layout/PaneLayouts.h"

#include "toolkit/layout/MainLayouts.h"

#include "toolkit/components/DialogComponent.h"
#include "toolkit/components/Panes.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"

#include "plat/WinUser.h"

#include <algorithm>
#include <set>

namespace qelan {

using L = COXLayoutManager;

// Both bounds are exclusive: 87 and 99 admit the indexes 88 to 98.
PaneLayoutManager::PaneLayoutManager(int preferredWidth, int lowerBound, int upperBound)
    : m_preferredWidth(preferredWidth)
    , m_lower(lowerBound)
    , m_upper(upperBound)
{
}

PaneLayoutManager::PaneLayoutManager() { SetProportionBase(100000); }

bool PaneLayoutManager::RegisterItem(int index, IDraw* drawable)
{
    if (m_lower < index && index < m_upper)
        return StoreItem(index, drawable);
    return false;
}

// A second item registered under the same index replaces the first in the map.
bool PaneLayoutManager::StoreItem(int index, IDraw* drawable)
{
    m_items[index] = drawable;
    return true;
}

void PaneLayoutManager::BindAndRefresh(plat::HWND window, IDraw* drawable)
{
    Bind(window, drawable);
    RefreshLayout();
}

// An unregistered index and a null item both give an empty rectangle, so callers need not check
// for presence first.
RECT PaneLayoutManager::GetItemRect(int index)
{
    auto it = m_items.find(index);
    if (it == m_items.end() || !it->second)
        return RECT { 0, 0, 0, 0 };
    return *it->second->GetRect();
}

int PaneLayoutManager::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    return GetPreferredHeight();
}

// From outside (1) the walk enters at the near end of the range: the highest index when going
// back, the lowest otherwise. Stepping past either end yields 1 again. With bounds 87 and 99, Tab
// from 98 computes 99, which is out of range, so the focus leaves the pane.
int PaneLayoutManager::NextIndex(int index, int direction)
{
    bool back = direction == kShiftTab || direction == kUp || direction == kLeft;
    int next;
    if (index == 1)
        next = back ? m_upper - 1 : m_lower + 1;
    else
        next = back ? index - 1 : index + 1;
    return (m_lower < next && next < m_upper) ? next : 1;
}

// Tries candidates in NextIndex order, passing over indexes that are unregistered, are not
// navigable or refuse the focus. Returns true when the move was dealt with here and false when the
// walk ran out of the pane, so that the caller can look elsewhere. A null or unknown current item
// starts from index 1.
bool PaneLayoutManager::Navigate(INavigate* current, int direction)
{
    int a = 1;
    if (current)
        for (auto& [index, drawable] : m_items)
            if (dynamic_cast<INavigate*>(drawable) == current) {
                a = index;
                break;
            }
    int b = NextIndex(a, direction);
    int first = 1;
    bool taken = false;
    while (b != 1) {
        if (b == first)
            break;
        // NextIndex returning the index it was given means "stay here": the key counts as handled
        // though the focus does not move.
        if (b == a)
            return true;
        if (taken)
            return true;
        // Remembers the first candidate, so that a cycle of items that all refuse the focus ends
        // when the walk comes round to it.
        if (first == 1)
            first = b;
        auto it = m_items.find(b);
        if (it != m_items.end())
            if (auto* nav = dynamic_cast<INavigate*>(it->second))
                taken = nav->TakeFocus(nullptr, direction);
        if (!taken) {
            a = b;
            b = NextIndex(b, direction);
        }
    }
    return b == a ? true : taken;
}

// Button bar.

SouthPaneLayoutManager::SouthPaneLayoutManager()
    : PaneLayoutManager(0, 87, 99)
    , m_gap(ScaleX(8))
    , m_topMargin(ScaleX(6))
    , m_bottomMargin(ScaleY(5))
{
    // The two heights are equal: the button bar has no smaller collapsed form.
    m_collapsedHeight = m_expandedHeight = ScaleY(35);
}

int SouthPaneLayoutManager::ItemWidth(IDraw* drawable)
{
    return m_fixedWidth != 0 ? m_fixedWidth : drawable->GetPreferredWidth(nullptr);
}

// Three groups share the bar: 93 to 95 are built leftwards from the right edge, 88 to 92
// rightwards from the left edge, and 96 or the pair 97 and 98 are centred by proportion. The rules
// hold the current gaps and widths as numbers, so a change to either needs another call.
void SouthPaneLayoutManager::Arrange()
{
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    const int g = m_gap, t = m_topMargin, b = m_bottomMargin, H = ScaleY(24);
    const int D = 100000, R = ScaleX(400);
    if (has(95)) {
        IDraw* d = m_items[95];
        int w = ItemWidth(d);
        SetSideRule(d, Left, OppositeEdge, -w - g, nullptr);
        SetSideRule(d, Right, SameEdge, -g, nullptr);
        SetSideRule(d, Top, SameEdge, t, nullptr);
        SetSideRule(d, Bottom, OppositeEdge, t + H, nullptr);
    }
    for (int index : { 94, 93 }) {
        if (!has(index))
            continue;
        IDraw* d = m_items[index];
        int w = ItemWidth(d);
        // The neighbour is the nearest registered item to the right, so a missing 94 lets 93 sit
        // directly against 95. Both edges are measured from the neighbour's left edge: with a gap
        // of 8 and a width of 80 the item runs from 88 to 8 left of it.
        IDraw* base = nullptr;
        for (int right = index + 1; right <= 95 && !base; ++right)
            if (has(right))
                base = m_items[right];
        if (base) {
            SetSideRule(d, Top | Bottom, SameEdge, 0, base);
            SetSideRule(d, Right, OppositeEdge, -g, base);
            SetSideRule(d, Left, SameEdge, -w - g, base);
        } else {
            SetSideRule(d, Left, SameEdge, -w - g, nullptr);
            SetSideRule(d, Right, OppositeEdge, -g, nullptr);
            SetSideRule(d, Top, SameEdge, 0, nullptr);
            SetSideRule(d, Bottom, SameEdge, 0, nullptr);
        }
    }
    if (has(88)) {
        IDraw* d = m_items[88];
        SetSideRule(d, Left, SameEdge, ScaleX(5), nullptr);
        SetSideRule(d, Right, OppositeEdge, ScaleX(5) + ScaleX(220), nullptr);
        SetSideRule(d, Top, SameEdge, t, nullptr);
        SetSideRule(d, Bottom, OppositeEdge, t + H, nullptr);
    }
    IDraw* previous = has(88) ? m_items[88] : nullptr;
    for (int index = 89; index <= 92; ++index) {
        if (!has(index))
            continue;
        IDraw* d = m_items[index];
        int w = ItemWidth(d);
        SetSideRule(d, Left, OppositeEdge, g, previous);
        SetSideRule(d, Right, SameEdge, w + g, previous);
        SetSideRule(d, Top | Bottom, SameEdge, 0, previous);
        // Advances only past items that exist, so a gap in the numbering leaves no hole in the
        // row.
        previous = d;
    }
    // A centred button's width divides the bar's reference width: held within 1..R so that a
    // button of width 0 or wider than the bar cannot divide by zero (it then spans the bar).
    auto held = [R](int w) { return std::clamp(w, 1, R); };
    if (has(96)) {
        IDraw* d = m_items[96];
        int w = held(ItemWidth(d));
        // Integer division turns the width into a whole fraction of the bar, never narrower than
        // asked at the reference width. With R at 400, a width of 100 gives J = 25000 and K =
        // 37500; a width of 150 gives 400 / 150 = 2, so J = 50000, half the bar.
        int J = D / (R / w);
        int K = (D - J) / 2;
        SetSideRule(d, Top, SameEdge, t, nullptr);
        SetSideRule(d, Bottom, SameEdge, -b, nullptr);
        SetSideRule(d, Left, Proportional, K, nullptr);
        SetSideRule(d, Right, Proportional, K + J, nullptr);
    }
    if (has(97) || has(98)) {
        // One width serves both buttons, taken from 97 if present, so a longer caption on 98 does
        // not widen it.
        IDraw* first = has(97) ? m_items[97] : m_items[98];
        int w = held(ItemWidth(first));
        int P = D / (R / w);
        // M is the left margin that centres the pair, U the start of the second button. With R =
        // 400, w = 80 and g = 8: P = 20000, M = (100000 - 50000) / 2 = 25000 and U = 20000 + 25000
        // + 2000 = 47000. So 97 covers 25000 to 45000 and 98 covers 47000 to 67000. The max calls
        // keep a pair wider than the bar, or a zero gap, from dividing by zero.
        int M = (D - D / std::max(1, R / (2 * w + g))) / 2;
        int U = P + M + D / std::max(1, R / std::max(1, g));
        for (int index : { 97, 98 }) {
            if (!has(index))
                continue;
            IDraw* d = m_items[index];
            int start = index == 97 ? M : U;
            SetSideRule(d, Top, SameEdge, t, nullptr);
            SetSideRule(d, Bottom, SameEdge, -b, nullptr);
            SetSideRule(d, Left, Proportional, start, nullptr);
            SetSideRule(d, Right, Proportional, start + P, nullptr);
        }
    }
}

int SouthPaneLayoutManager::GetPreferredWidth()
{
    int width = 0;
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    if (has(95))
        width += m_items[95]->GetPreferredWidth(nullptr) + m_gap;
    if (has(94))
        width += m_items[94]->GetPreferredWidth(nullptr) + m_gap;
    width += m_gap;
    // Centred buttons are placed as fractions of the bar, so their presence replaces the summed
    // width with one based on the 400 reference width that Arrange uses.
    if (has(96) || has(97) || has(98))
        width = ScaleX(400) - 42;
    m_preferredWidth = width;
    return width;
}

// Entering from outside picks the first registered button, with Shift+Tab trying 93 to 95 before
// the left group. Inside the bar the table decides; its targets may be unregistered, in which case
// Navigate asks again from there. Without a 94, Tab from 93 passes through 94 to 95.
int SouthPaneLayoutManager::NextIndex(int index, int direction)
{
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    if (index == 1) {
        // The two arrays must keep the same length: the conditional below yields an array the loop
        // can iterate over only while both have the same type.
        static const int back[] = { 93, 94, 95, 88, 89, 90, 91, 92, 96, 97, 98 };
        static const int forth[] = { 88, 89, 90, 91, 92, 93, 94, 95, 96, 97, 98 };
        for (int i : direction == kShiftTab ? back : forth)
            if (has(i))
                return i;
        return 1;
    }
    if (direction < 0 || direction > 5 || index < 88 || index > 98)
        return 1;
    // Columns: Tab, Shift+Tab, Down/Up, Left, Right.
    static const int table[11][5] = {
        { 93, 1, 88, 88, 89 },  { 93, 1, 89, 88, 90 },  { 93, 1, 90, 89, 91 },  { 93, 1, 91, 90, 92 },
        { 93, 1, 92, 91, 93 },  { 94, 88, 93, 92, 94 }, { 95, 88, 94, 93, 95 }, { 1, 88, 95, 94, 95 },
        { 1, 1, 96, 96, 96 },   { 1, 1, 97, 97, 98 },   { 1, 1, 98, 97, 98 },
    };
    int column = direction == kTab ? 0 : direction == kShiftTab ? 1 : direction == kLeft ? 3 : direction == kRight ? 4 : 2;
    return table[index - 88][column];
}

// Picks the first navigable button of the right or centred groups; 88 to 92 are not considered.
// Keyboard mode is set before drawing so that the redraw can reflect it.
void SouthPaneLayoutManager::FocusDefaultItem()
{
    for (int index : { 93, 94, 95, 96, 97, 98 }) {
        auto it = m_items.find(index);
        if (it == m_items.end() || !it->second)
            continue;
        auto* nav = dynamic_cast<INavigate*>(it->second);
        if (!nav)
            continue;
        nav->TakeFocus(nullptr, kTab);
        nav->SetKeyboardMode(true);
        it->second->Draw();
        return;
    }
}

void SouthPaneLayoutManager::ApplyDialogKind(int kind)
{
    if (kind != 6)
        return;
    // The new gap, margins and width reach the items only through the Arrange call below, since
    // rules set earlier hold the old numbers.
    m_gap = ScaleX(4);
    m_fixedWidth = ScaleX(83);
    m_topMargin = ScaleX(7);
    m_bottomMargin = ScaleX(4);
    Arrange();
}

// Vertical stack.

VerticalStackPaneLayoutManager::VerticalStackPaneLayoutManager(int top, int left, int right)
    : PaneLayoutManager(ScaleX(300), 100, 102)
    , m_top(top)
    , m_left(left)
    , m_right(right)
{
}

// 101 is an append code rather than a slot: each call adds a row at the bottom and insertion order
// is display order. Components must not be null, as the layout passes dereference the rows
// unchecked.
bool VerticalStackPaneLayoutManager::Insert(int position, DialogComponent* component)
{
    if (position != 101)
        return false;
    m_rows.push_back(component);
    return true;
}

// Gives all rows the widest label and value column found among them, so the columns line up. Rows
// added later are included at the next Arrange.
void VerticalStackPaneLayoutManager::AlignColumns()
{
    int a = -1, b = -1;
    for (DialogComponent* row : m_rows) {
        a = std::max(a, row->GetLabelWidth());
        b = std::max(b, row->GetPreferredValueWidth());
    }
    for (DialogComponent* row : m_rows) {
        row->SetLabelColumnWidth(a);
        row->SetValueColumnWidth(b);
    }
}

// While the content fits, each row hangs from the one above it. While it overflows, rows are
// placed from the container's top instead, because a parked row would drag along any row anchored
// to it.
void VerticalStackPaneLayoutManager::Arrange()
{
    AlignColumns();
    if (Overflows()) {
        // Rows out of view are parked far outside the pane (and outside every buffer), so that
        // none is drawn over the panes around it.
        constexpr int kParked = -30000;
        int y = m_top - m_offset;
        for (DialogComponent* row : m_rows) {
            const int height = row->GetPreferredHeight();
            // Only rows that fit entirely are shown. With a top of 25, a visible height of 125,
            // rows of 30 and an offset of 30, the first row lands at -5 and is parked, the next
            // three occupy 25 to 115, and the fifth would end at 145 and is parked too.
            const bool inView = y >= m_top && y + height <= m_visibleHeight;
            const int top = inView ? y : kParked;
            SetSideRule(row, Left, SameEdge, m_left, nullptr);
            SetSideRule(row, Right, SameEdge, -(m_right + m_barWidth), nullptr);
            SetSideRule(row, Top, SameEdge, top, nullptr);
            SetSideRule(row, Bottom, OppositeEdge, top + height, nullptr);
            y += height;
        }
        return;
    }
    DialogComponent* previous = nullptr;
    for (DialogComponent* row : m_rows) {
        int height = row->GetPreferredHeight();
        SetSideRule(row, Left, SameEdge, m_left, nullptr);
        SetSideRule(row, Right, SameEdge, -m_right, nullptr);
        if (!previous) {
            SetSideRule(row, Top, SameEdge, m_top, nullptr);
            SetSideRule(row, Bottom, OppositeEdge, m_top + height, nullptr);
        } else {
            SetSideRule(row, Top, OppositeEdge, 0, previous);
            SetSideRule(row, Bottom, SameEdge, height, previous);
        }
        previous = row;
    }
}

int VerticalStackPaneLayoutManager::GetContentHeight() const
{
    int height = m_top;
    for (DialogComponent* row : m_rows)
        height += row->GetPreferredHeight();
    return height;
}

// Rounds up to a row boundary after clamping to the scroll range. Rounding up matters at the end:
// with a top of 25, eight rows of 30 and a visible height of 125 the limit is 140 and the result
// 150, which puts the last row at 85 to 115. Rounding down to 120 would put it at 115 to 145, out
// of view.
int VerticalStackPaneLayoutManager::SnappedOffset(int wanted) const
{
    const int limit = std::max(0, GetContentHeight() - m_visibleHeight);
    wanted = std::clamp(wanted, 0, limit);
    int offset = 0;
    for (DialogComponent* row : m_rows) {
        if (offset >= wanted)
            return offset;
        offset += row->GetPreferredHeight();
    }
    return offset;
}

bool VerticalStackPaneLayoutManager::ApplyContainerSize(int width, int height)
{
    // Sampled before the new height is stored, so that crossing between fitting and overflowing
    // can be detected. The rules are rebuilt before the base class applies the size, otherwise it
    // would lay out rows by the old ones.
    const bool overflowed = Overflows();
    m_visibleWidth = width;
    m_visibleHeight = height;
    const int offset = Overflows() ? SnappedOffset(m_offset) : 0;
    if (offset != m_offset || overflowed != Overflows()) {
        m_offset = offset;
        Arrange();
    }
    const bool applied = PaneLayoutManager::ApplyContainerSize(width, height);
    // The listener hears of each applied size, not just of scrolling. Without overflow the content
    // height is reported as equal to the visible height, so there is nothing to scroll.
    if (m_scrolled)
        m_scrolled(m_offset, height, Overflows() ? GetContentHeight() : height);
    return applied;
}

void VerticalStackPaneLayoutManager::ScrollBy(int delta)
{
    if (m_visibleHeight <= 0 || delta == 0 || !Overflows())
        return;
    // At least one row each way.
    int offset = SnappedOffset(m_offset + delta);
    if (offset == m_offset && delta > 0)
        offset = SnappedOffset(m_offset + 1);
    // Rounding up can swallow a small upward step: with rows of 30, offset 60 and delta -10, the
    // wanted 50 snaps back to 60. The loop then finds the nearest row top above the current
    // offset, here 30.
    if (offset == m_offset && delta < 0) {
        int previous = 0;
        for (int top = 0; DialogComponent* row : m_rows) {
            if (top >= m_offset)
                break;
            previous = top;
            top += row->GetPreferredHeight();
        }
        offset = previous;
    }
    if (offset == m_offset)
        return;
    m_offset = offset;
    // Needed here because ApplyContainerSize compares offsets and sees no change once m_offset is
    // stored. That call then applies the new rules and notifies the listener.
    Arrange();
    ApplyContainerSize(m_visibleWidth, m_visibleHeight);
}

// An empty stack still asks for the height of a scroll bar thumb below its top margin.
int VerticalStackPaneLayoutManager::GetPreferredHeight()
{
    if (m_rows.empty())
        return m_top + plat::GetSystemMetrics(plat::SM_CYVTHUMB);
    int height = m_top;
    for (DialogComponent* row : m_rows)
        height += row->GetPreferredHeight();
    return height;
}

int VerticalStackPaneLayoutManager::GetPreferredWidth()
{
    int widest = m_rows.empty() ? ScaleX(300) : 0;
    for (DialogComponent* row : m_rows) {
        // A total width of -1 means the row states none, and the default of 300 scaled units
        // stands in for it.
        int w = row->GetTotalWidth();
        widest = std::max(widest, w == -1 ? ScaleX(300) : w);
    }
    return m_left + m_right + widest;
}

// Coming from outside, backward moves start at the last row and the others at the first. False
// means that no row in that direction took the focus.
bool VerticalStackPaneLayoutManager::Navigate(INavigate* current, int direction)
{
    const int n = static_cast<int>(m_rows.size());
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (static_cast<INavigate*>(m_rows[static_cast<std::size_t>(i)]) == current)
            at = i;
    // A current item that is not in the stack counts as coming from outside.
    bool known = at >= 0;
    if (direction == kShiftTab || direction == kUp || direction == kLeaveShiftTab) {
        for (int i = known ? at - 1 : n - 1; i >= 0; --i)
            if (m_rows[static_cast<std::size_t>(i)]->TakeFocus(nullptr, direction))
                return true;
        return false;
    }
    // Left and Right start at the current row itself, giving it the chance to move between its own
    // parts, while Tab and Down start at the row after it.
    int start = (direction == kLeft || direction == kRight) ? (known ? at : 0) : (known ? at + 1 : 0);
    for (int i = start; i < n; ++i)
        if (m_rows[static_cast<std::size_t>(i)]->TakeFocus(nullptr, direction))
            return true;
    return false;
}

// Returns a new object that the caller must take over. The codes are the pane indexes the dialog
// managers use: 6 is the button bar, 7 the single content stack, 8 and 9 the left and right halves
// of the dual dialog, and 11 the custom page sizes. Panes 8 and 9 each keep a margin of one unit
// on the side facing the other. An unlisted code gives the top bar manager.
PaneLayoutManager* CreatePaneLayoutManager(int code)
{
    switch (code) {
    case 2:
        return new NorthWestPaneLayoutManager();
    case 3:
        return new NorthEastPaneLayoutManager();
    case 4:
        return new SouthWestPaneLayoutManager();
    case 5:
        return new SouthEastPaneLayoutManager();
    case 10:
        return new NorthEastPaneTabLayoutManager();
    case 11:
        return new CustomPageSizesPaneLayoutManager(ScaleY(25));
    case 12:
    case 13:
        return new SimplePaneLayoutManager();
    case 6:
        return new SouthPaneLayoutManager();
    case 7:
        return new VerticalStackPaneLayoutManager(0, 0, 0);
    case 8:
        return new VerticalStackPaneLayoutManager(ScaleY(25), 0, ScaleX(1));
    case 9:
        return new VerticalStackPaneLayoutManager(ScaleY(25), ScaleX(1), 0);
    default:
        return new NorthPaneLayoutManager();
    }
}

// Settings dialog.

namespace {

// Measures the window's frame into (width, height) and shrinks the window to that plus
// (extraWidth, extraHeight), in place, shown.
void MeasureFrameAndResize(plat::HWND window, int& nonClientWidth, int& nonClientHeight, int extraWidth,
                           int extraHeight)
{
    RECT w { 0, 0, 0, 0 }, c { 0, 0, 0, 0 };
    plat::GetWindowRect(window, &w);
    plat::GetClientRect(window, &c);
    // The frame is the outer size less the client size: a window 416 wide with a client area of
    // 400 yields 16. Later size calculations add it back to the content size.
    nonClientWidth = (w.right - w.left) - (c.right - c.left);
    nonClientHeight = (w.bottom - w.top) - (c.bottom - c.top);
    plat::SetWindowPos(window, nullptr, w.left, w.top, nonClientWidth + extraWidth, nonClientHeight + extraHeight,
                       plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
}

void ResizeInPlace(plat::HWND window, int width, int height)
{
    if (!plat::IsWindow(window))
        return;
    RECT w { 0, 0, 0, 0 };
    plat::GetWindowRect(window, &w);
    plat::SetWindowPos(window, nullptr, w.left, w.top, width, height, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
}

// The pane index that `current` is, or `fallback`.
int IndexOf(const std::map<int, PaneComponent*>& panes, INavigate* current, int fallback)
{
    for (auto& [index, pane] : panes)
        if (static_cast<INavigate*>(pane) == current)
            return index;
    return fallback;
}

// Walks pane indexes from `a` until a pane takes the focus; ends (false) once an index repeats.
template<typename Next>
bool WalkPanes(const std::map<int, PaneComponent*>& panes, int a, int direction, Next next)
{
    std::set<int> seen;
    for (;;) {
        a = next(a, direction);
        if (!seen.insert(a).second)
            return false;
        auto it = panes.find(a);
        if (it != panes.end() && it->second && it->second->TakeFocus(nullptr, direction))
            return true;
    }
}

// Names the index the walk departs from, not the first pane offered. With no current item, Tab
// departs from bar 6 and so reaches the content first; Shift+Tab departs from the content and
// reaches the bar.
bool StartsAtTheBar(int direction) { return direction == kTab || direction == kDown || direction == kRight; }

} // namespace

// Uses find rather than operator[], so asking for an absent pane does not insert a null entry.
PaneComponent* SettingsDialogLayoutManager::Pane(int index)
{
    auto it = m_panes.find(index);
    return it == m_panes.end() ? nullptr : it->second;
}

PaneComponent* SettingsDialogLayoutManager::GetContentPane() { return Pane(7); }

int SettingsDialogLayoutManager::NextPaneIndex(int index, int direction)
{
    if (index == 6)
        return 7;
    // Arrows stay on the content pane, while Tab and Shift+Tab go to the bar. The range test
    // relies on the arrow directions being numbered together from kDown to kRight.
    if (index == 7)
        return (direction >= kDown && direction <= kRight) ? 7 : 6;
    return 6;
}

// The wider of bar and content plus the frame is the needed width; the dialog kind decides whether
// it is stepped, clamped or ignored. Initialize must have measured the frame first.
int SettingsDialogLayoutManager::GetDialogWidth()
{
    int needed = 0;
    if (PaneComponent* bar = Pane(6))
        needed = std::max(needed, bar->GetLayoutManager()->GetPreferredWidth());
    if (PaneComponent* content = GetContentPane())
        needed = std::max(needed, content->GetLayoutManager()->GetPreferredWidth());
    needed += m_nonClientWidth;
    // Grows from start in steps until the needed width fits or the limit is passed. At unscaled
    // sizes kind 0 turns 450 into 500. A need of 650 stops at 600, the first step beyond the limit
    // of 500, so the result can exceed the limit by up to one step and still be narrower than
    // needed.
    auto stepped = [needed](int start, int step, int limit) {
        int w = start;
        if (needed <= w)
            return w;
        for (;;) {
            if (w > limit)
                return w;
            w += step;
            if (needed <= w)
                return w;
        }
    };
    switch (m_kind) {
    case 0:
        return stepped(ScaleX(400), 100, ScaleX(500));
    case 1:
        return stepped(ScaleX(300), 100, ScaleX(700));
    case 2:
    case 3:
    case 5:
        return ScaleX(200);
    case 4:
        return std::clamp(needed, ScaleX(100), ScaleX(500));
    case 6:
        return ScaleX(180);
    case 7:
        // The minimum is applied last and so wins over the cap of 220.
        return std::max(std::min(needed, 220), m_minimumWidth);
    default:
        return ScaleX(400);
    }
}

int SettingsDialogLayoutManager::GetDialogHeight()
{
    int height = m_nonClientHeight;
    if (PaneComponent* bar = Pane(6))
        height += bar->GetLayoutManager()->GetPreferredHeight();
    if (PaneComponent* content = GetContentPane())
        height += content->GetLayoutManager()->GetPreferredHeight();
    return height;
}

// The bar's height is read once, so the bar must have its layout manager and items before this
// call. The content's bottom is tied to the bar's top and follows it on resize. The window is left
// barely larger than its frame until FitWindow gives it its real size.
void SettingsDialogLayoutManager::Initialize(plat::HWND window, IDraw* drawable)
{
    MeasureFrameAndResize(window, m_nonClientWidth, m_nonClientHeight, 10, 10);
    Bind(window, drawable);
    PaneComponent* content = GetContentPane();
    if (PaneComponent* bar = Pane(6)) {
        SetSideRule(bar, Left | Right, SameEdge, 0, nullptr);
        SetSideRule(bar, Top, OppositeEdge, -bar->GetLayoutManager()->GetPreferredHeight(), nullptr);
        SetSideRule(bar, Bottom, SameEdge, 0, nullptr);
        if (content) {
            SetSideRule(content, Left | Right | Top, SameEdge, 0, nullptr);
            SetSideRule(content, Bottom, OppositeEdge, 0, bar);
        }
    } else if (content) {
        SetSideRule(content, Left | Right | Top | Bottom, SameEdge, 0, nullptr);
    }
    RefreshLayout();
}

void SettingsDialogLayoutManager::ArrangePanes()
{
    for (auto& [index, pane] : m_panes)
        if (pane && pane->GetLayoutManager())
            pane->GetLayoutManager()->Arrange();
}

void SettingsDialogLayoutManager::FitWindow(plat::HWND dialog)
{
    if (!plat::IsWindow(dialog))
        return;
    // No taller than the work area of its monitor: the content pane's rows scroll.
    const int wanted = GetDialogHeight();
    int height = wanted;
    plat::RECT self {};
    plat::GetWindowRect(dialog, &self);
    plat::MONITORINFO info;
    if (plat::GetMonitorInfoW(plat::MonitorFromRect(&self, plat::MONITOR_DEFAULTTONEAREST), &info))
        height = std::min<int>(height, info.rcWork.bottom - info.rcWork.top);
    // Scrolling is switched on or off ahead of the resize and any size pass it triggers. If 1200
    // is wanted and the work area is 1040 high, the window becomes 1040 and the stack scrolls; if
    // everything fits, scrolling is turned off again.
    if (PaneComponent* content = GetContentPane())
        if (auto* stack = dynamic_cast<VerticalStackPaneLayoutManager*>(content->GetLayoutManager()))
            stack->SetScrollable(height < wanted);
    ResizeInPlace(dialog, GetDialogWidth(), height);
}

void SettingsDialogLayoutManager::FocusDefaultItem()
{
    if (PaneComponent* bar = Pane(6))
        bar->GetLayoutManager()->FocusDefaultItem();
}

bool SettingsDialogLayoutManager::Navigate(INavigate* current, int direction)
{
    int a = current ? IndexOf(m_panes, current, 7) : (StartsAtTheBar(direction) ? 6 : 7);
    return WalkPanes(m_panes, a, direction, [this](int index, int d) { return NextPaneIndex(index, d); });
}

// Columns narrower than the share keep their width, and the others are capped at an equal part of
// what remains. For widths 40, 200 and 300 with 300 available, the share is 100, the remainder 260
// and the cap 130, giving 40, 130 and 130. If the total already fits, the widths come back
// unchanged.
std::vector<unsigned> ShareWidths(std::vector<unsigned> widths, unsigned available, unsigned share)
{
    unsigned total = 0;
    for (unsigned w : widths)
        total += w;
    if (available >= total || widths.empty())
        return widths;
    if (share == 0)
        share = available / static_cast<unsigned>(widths.size());
    unsigned wide = 0, rest = available;
    for (unsigned w : widths) {
        if (w >= share)
            ++wide;
        else
            rest -= w;
    }
    // Guards the division below. This can happen only with a share passed in by the caller: with
    // the computed one, widths all below it would have fitted in the available space.
    if (wide == 0)
        return widths;
    unsigned cap = rest / wide;
    for (unsigned& w : widths)
        if (w > cap)
            w = cap;
    return widths;
}

// Custom page sizes.

int CustomPageSizesDialogLayoutManager::NextPaneIndex(int index, int direction)
{
    // Tab and Shift+Tab both swap between bar 6 and pane 11, since there are just two stops;
    // arrows stay where they are.
    bool tab = direction == kTab || direction == kShiftTab;
    if (index == 6)
        return tab ? 11 : 6;
    if (index == 11)
        return tab ? 6 : 11;
    return 6;
}

int CustomPageSizesDialogLayoutManager::GetDialogWidth() { return ScaleX(700); }

// Dual pane.

DualPaneSettingsDialogLayoutManager::DualPaneSettingsDialogLayoutManager() { SetProportionBase(100000); }

PaneComponent* DualPaneSettingsDialogLayoutManager::Pane(int index)
{
    auto it = m_panes.find(index);
    return it == m_panes.end() ? nullptr : it->second;
}

// The left pane's share of the width, on the base of 100000 set in the constructor. The 2 is the
// gap left before the right pane. Halving first drops an odd pixel: a width of 700 gives 698 and
// exactly 50000, while 875 gives 873 and 436 * 100000 / 873 = 49942.
int DualPaneSettingsDialogLayoutManager::SplitOffset()
{
    int s = ScaleX(700) - 2;
    return (s / 2 * 100000) / s;
}

// Unlike the single-pane dialog, the client area gets its final size of 700 by 400 scaled units at
// once. Each pane may be absent: the halves then reach down to the container's bottom, and the
// right one starts at its left edge.
void DualPaneSettingsDialogLayoutManager::Initialize(plat::HWND window, IDraw* drawable)
{
    MeasureFrameAndResize(window, m_nonClientWidth, m_nonClientHeight, ScaleX(700), ScaleY(400));
    Bind(window, drawable);
    PaneComponent* bar = Pane(6);
    if (bar) {
        SetSideRule(bar, Left | Right, SameEdge, 0, nullptr);
        SetSideRule(bar, Top, OppositeEdge, -bar->GetLayoutManager()->GetPreferredHeight(), nullptr);
        SetSideRule(bar, Bottom, SameEdge, 0, nullptr);
    }
    PaneComponent* left = Pane(8);
    if (left) {
        SetSideRule(left, Left | Top, SameEdge, 0, nullptr);
        if (bar)
            SetSideRule(left, Bottom, OppositeEdge, 0, bar);
        else
            SetSideRule(left, Bottom, SameEdge, 0, nullptr);
        SetSideRule(left, Right, Proportional, SplitOffset(), nullptr);
    }
    if (PaneComponent* right = Pane(9)) {
        SetSideRule(right, Top, SameEdge, 0, nullptr);
        if (bar)
            SetSideRule(right, Bottom, OppositeEdge, 0, bar);
        else
            SetSideRule(right, Bottom, SameEdge, 0, nullptr);
        if (left)
            SetSideRule(right, Left, OppositeEdge, 2, left);
        else
            SetSideRule(right, Left, SameEdge, 0, nullptr);
        SetSideRule(right, Right, SameEdge, 0, nullptr);
    }
    RefreshLayout();
}

int DualPaneSettingsDialogLayoutManager::GetDialogWidth() { return ScaleX(700) + m_nonClientWidth; }
int DualPaneSettingsDialogLayoutManager::GetDialogHeight() { return ScaleY(400) + m_nonClientHeight; }

void DualPaneSettingsDialogLayoutManager::FitWindow(plat::HWND window)
{
    ResizeInPlace(window, GetDialogWidth(), GetDialogHeight());
}

void DualPaneSettingsDialogLayoutManager::FocusDefaultItem()
{
    if (PaneComponent* bar = Pane(6))
        bar->GetLayoutManager()->FocusDefaultItem();
}

// Tab cycles 8, 9, 6 and Shift+Tab runs the reverse. Of the arrows, only Right on pane 8 changes
// pane; the others repeat their own index, so the walk offers the focus to the same pane again.
int DualPaneSettingsDialogLayoutManager::NextPaneIndex(int index, int direction)
{
    switch (index) {
    case 6:
        return direction == kTab ? 8 : direction == kShiftTab ? 9 : 6;
    case 8:
        return direction == kTab || direction == kRight ? 9 : direction == kShiftTab ? 6 : 8;
    case 9:
        return direction == kTab ? 6 : direction == kShiftTab ? 8 : 9;
    default:
        return 6;
    }
}

bool DualPaneSettingsDialogLayoutManager::Navigate(INavigate* current, int direction)
{
    // An unknown current item maps to 7, which is no pane of this dialog; NextPaneIndex then falls
    // to its default and the bar is offered first.
    int a = current ? IndexOf(m_panes, current, 7) : (StartsAtTheBar(direction) ? 6 : 8);
    return WalkPanes(m_panes, a, direction, [](int index, int d) { return NextPaneIndex(index, d); });
}

} // namespace qelan
