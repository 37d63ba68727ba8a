/*
 * Arranges the panes of a dialog and the items inside them by turning item numbers into edge rules
 * for COXLayoutManager, and decides which item or pane takes the focus next. A pane layout's
 * Arrange sets rules for the items registered under its numbers and skips absent ones; NextIndex
 * maps an item and a direction to the next number, with 1 standing for entering or leaving the
 * pane. MainDriverDialogLayoutManager sums the panes' preferred sizes into the dialog's minimum
 * size, ties the panes to one another, and resizes the dialog when SetExpanded shows or hides the
 * tiles.
 */
#include "toolkit/layout/MainLayouts.h"

#include "toolkit/components/Component.h"
#include "toolkit/components/Panes.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"
#include "toolkit/windows/Window.h"

#include "plat/WinUser.h"

#include <algorithm>
#include <set>

namespace qelan {

namespace {

using L = COXLayoutManager;
// Denominator of the shares computed below. A Proportional rule takes its divisor from the
// layout's proportion base at the moment it is set, so that base has to be this value by then.
constexpr int D = 100000;

// Takes the four values as coordinates from the container's top left corner, not as margins:
// OppositeEdge on the right and bottom sides measures from the container's left and top.
void Place(L* layout, IDraw* d, int left, int top, int right, int bottom)
{
    layout->SetSideRule(d, L::Left, L::SameEdge, left, nullptr);
    layout->SetSideRule(d, L::Right, L::OppositeEdge, right, nullptr);
    layout->SetSideRule(d, L::Top, L::SameEdge, top, nullptr);
    layout->SetSideRule(d, L::Bottom, L::OppositeEdge, bottom, nullptr);
}

} // namespace

// Top bar.

NorthPaneLayoutManager::NorthPaneLayoutManager()
{
    m_lower = 2, m_upper = 8;
    m_collapsedHeight = m_expandedHeight = ScaleY(21);
}

// Items 3 to 6 form a chain from the right edge leftwards, with 3 outermost; 7 stands alone at the
// left. An absent number is left out of the chain, and its neighbours close up.
void NorthPaneLayoutManager::Arrange()
{
    // count comes first because m_items[i] on its own would add an empty entry for an absent
    // number, which the count tests in NextIndex would then take for an item.
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    std::map<int, int> widths;
    for (int i = 3; i <= 6; ++i)
        if (has(i)) {
            // The bounds before the first arrangement are a placeholder: an item that knows
            // its width says so.
            const RECT* r = m_items[i]->GetRect();
            widths[i] = std::max(static_cast<int>(r->right - r->left), m_items[i]->GetPreferredWidth(nullptr));
        }
    if (has(7))
        widths[7] = ScaleX(220);
    long total = 0;
    for (auto& [i, w] : widths)
        total += w;
    int available = ScaleX(800);
    int threshold = total == 0 ? 0 : static_cast<int>(static_cast<float>(available) / static_cast<float>(total) * 100);
    // Widths below the threshold are kept and taken off the available space; the rest is divided
    // into a cap for the others. Unscaled, that is with ScaleX(n) and ScaleY(n) taken as n, widths
    // of 60, 300, 300 and 220 total 880, so the threshold is 90: 60 stays, 740 is left for three,
    // the cap is 246, and 220 fits under it.
    int wide = 0;
    for (auto& [i, w] : widths) {
        if (w >= threshold)
            ++wide;
        else
            available -= w;
    }
    if (wide > 0) {
        int cap = available / wide;
        for (auto& [i, w] : widths)
            w = std::min(w, cap);
    }
    int top = ScaleY(2), bottom = -ScaleY(3);
    IDraw* previous = nullptr;
    for (int i = 3; i <= 6; ++i) {
        if (!has(i))
            continue;
        IDraw* d = m_items[i];
        if (!previous) {
            SetSideRule(d, Right, SameEdge, -ScaleX(5), nullptr);
            SetSideRule(d, Left, OppositeEdge, -ScaleX(5) - widths[i], nullptr);
        } else {
            SetSideRule(d, Right, OppositeEdge, 0, previous);
            SetSideRule(d, Left, SameEdge, -widths[i], previous);
        }
        SetSideRule(d, Top, SameEdge, top, nullptr);
        SetSideRule(d, Bottom, SameEdge, bottom, nullptr);
        previous = d;
    }
    if (has(7)) {
        IDraw* d = m_items[7];
        SetSideRule(d, Left, SameEdge, ScaleX(5), nullptr);
        SetSideRule(d, Right, OppositeEdge, ScaleX(5) + widths[7], nullptr);
        SetSideRule(d, Top, SameEdge, top, nullptr);
        SetSideRule(d, Bottom, SameEdge, bottom, nullptr);
    }
}

// Entering starts at 6, the leftmost of the right-hand chain, and falls back along it to 3 and
// then to 7. Left from 3 is 4, because the chain runs leftwards.
int NorthPaneLayoutManager::NextIndex(int index, int direction)
{
    if (index == 1) {
        for (int i : { 6, 5, 4, 3, 7 })
            if (m_items.count(i))
                return i;
        return 1;
    }
    if (index < 3 || index > 7)
        return 1;
    static constexpr int kLeft[] = { 4, 5, 6, 7, 7 }, kRight[] = { 3, 3, 4, 5, 6 };
    int k = index - 3;
    return PickByDirection(direction, kLeft[k], kRight[k], index, index, 1, 1, 1, 1, index);
}

// North-east.

NorthEastPaneLayoutManager::NorthEastPaneLayoutManager()
{
    m_lower = 28, m_upper = 30;
    m_preferredWidth = ScaleX(4) + 2 * ScaleX(5) + 2 * ScaleX(144);
    ApplySizeVariant(false);
}

bool NorthEastPaneLayoutManager::ApplySizeVariant(bool large)
{
    m_collapsedHeight = m_expandedHeight = ScaleY(large ? 280 : 179);
    return true;
}

// Drawables that are not Components are refused, since Navigate asks the stored ones to take the
// focus. Their order in m_components is the order of navigation.
bool NorthEastPaneLayoutManager::StoreItem(int index, IDraw* drawable)
{
    auto* component = dynamic_cast<Component*>(drawable);
    if (!component)
        return false;
    m_items[index] = drawable;
    m_components.push_back(component);
    return true;
}

void NorthEastPaneLayoutManager::Arrange()
{
    for (Component* c : m_components) {
        SetSideRule(c, Left, SameEdge, ScaleX(1), nullptr);
        SetSideRule(c, Right, SameEdge, 0, nullptr);
        SetSideRule(c, Top, SameEdge, ScaleY(25), nullptr);
        SetSideRule(c, Bottom, SameEdge, 0, nullptr);
    }
}

// Walks the components in the order they were stored until one takes the focus. From the second of
// three, a forward direction asks the third and then gives up; there is no wrap-around. Without a
// current component the walk starts at the first, so a backward direction asks that one alone.
bool NorthEastPaneLayoutManager::Navigate(INavigate* current, int direction)
{
    int n = static_cast<int>(m_components.size());
    int step = (direction == kShiftTab || direction == kLeft || direction == kLeaveShiftTab) ? -1
        : (direction == kTab || direction == kDown || direction == kRight || direction == kLeaveTab) ? 1
                                                                                                      : 0;
    int i = 0;
    if (current) {
        int at = -1;
        for (int k = 0; k < n; ++k)
            if (static_cast<INavigate*>(m_components[k]) == current)
                at = k;
        if (at < 0)
            return false;
        // Codes above 7 start again at the first component, and as their step is 0 they ask just
        // that one.
        i = direction > 7 ? 0 : at + step;
    }
    while (i >= 0 && i < n) {
        if (m_components[i]->TakeFocus(nullptr, direction))
            return true;
        if (step == 0) // Up and unknown codes ask one component only
            return false;
        i += step;
    }
    return false;
}

// North-east with tabs.

NorthEastPaneTabLayoutManager::NorthEastPaneTabLayoutManager()
{
    m_lower = 31, m_upper = 34;
    m_preferredWidth = ScaleX(4) + 2 * ScaleX(5) + 2 * ScaleX(144);
    ApplySizeVariant(false);
}

bool NorthEastPaneTabLayoutManager::ApplySizeVariant(bool large)
{
    m_collapsedHeight = m_expandedHeight = ScaleY(large ? 280 : 179);
    return true;
}

void NorthEastPaneTabLayoutManager::Arrange()
{
    if (m_items.count(32) && m_items[32]) {
        // The header strip keeps the side margin at the right: its text, drawn up to the strip's
        // right edge, would otherwise run into the pane's edge and lose its last letters.
        IDraw* d = m_items[32];
        Place(this, d, 0, 0, 0, ScaleY(45));
        // Replaces the right edge that Place has just put at x = 0, so it has to come second.
        SetSideRule(d, Right, SameEdge, -ScaleX(5), nullptr);
    }
    if (m_items.count(33) && m_items[33]) {
        IDraw* d = m_items[33];
        SetSideRule(d, Left, SameEdge, 0, nullptr);
        SetSideRule(d, Right, SameEdge, 0, nullptr);
        SetSideRule(d, Top, SameEdge, ScaleY(45) + ScaleX(4), nullptr);
        SetSideRule(d, Bottom, SameEdge, -1 - ScaleX(4), nullptr);
    }
}

// Asks the items whether they can take the focus at the moment of the call, so the target can
// change between calls: Tab into the pane goes to 32 if it is focusable, else to 33, else the
// answer is 1.
int NorthEastPaneTabLayoutManager::NextIndex(int index, int direction)
{
    auto focusable = [&](int i) {
        auto it = m_items.find(i);
        auto* nav = it == m_items.end() ? nullptr : dynamic_cast<INavigate*>(it->second);
        return nav && nav->IsFocusable();
    };
    bool header = focusable(32), content = focusable(33);
    if (index == 1) {
        if (direction == kUp || direction == kLeft || direction == kRight)
            return 1;
        return header ? 32 : content ? 33 : 1;
    }
    if (index == 32)
        return direction == kDown ? (content ? 33 : 1) : direction == kUp ? 29
            : (direction == kLeft || direction == kRight)                  ? 32
                                                                          : 1;
    if (index == 33)
        return (direction == kDown || direction == kLeft || direction == kRight) ? 33
            : direction == kUp                                                   ? (header ? 32 : 1)
                                                                                 : 1;
    return 1;
}

// North-west.

NorthWestPaneLayoutManager::NorthWestPaneLayoutManager()
{
    m_lower = 9, m_upper = 27;
    ApplySizeVariant(false);
}

bool NorthWestPaneLayoutManager::ApplySizeVariant(bool large)
{
    m_collapsedHeight = m_expandedHeight = ScaleY(large ? 305 : 207);
    return true;
}

int NorthWestPaneLayoutManager::GetPreferredWidth()
{
    m_preferredWidth = 1 + 3 * ScaleX(4) + 4 * ScaleX(144) + 2 * ScaleX(5);
    return m_preferredWidth;
}

// The first accepted item fixes which of three item sets the pane shows: 18 to 22 is set 1, 11 to
// 15 set 2, 24 to 26 set 3. Once 18 is in, 12 is refused. The set is recorded after the base class
// has accepted the item, so a refusal there leaves the choice open.
bool NorthWestPaneLayoutManager::RegisterItem(int index, IDraw* drawable)
{
    int variant = (index >= 11 && index <= 15) ? 2 : (index >= 18 && index <= 22) ? 1 : (index >= 24 && index <= 26) ? 3 : 0;
    if (variant == 0 || (m_variant != 0 && variant != m_variant))
        return false;
    if (!PaneLayoutManager::RegisterItem(index, drawable))
        return false;
    m_variant = variant;
    return true;
}

void NorthWestPaneLayoutManager::Arrange()
{
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    const int P = GetPreferredWidth();
    auto X = ScaleX;
    auto Y = ScaleY;
    auto rules = [&](int i, auto&& f) {
        if (has(i))
            f(m_items[i]);
    };
    if (m_variant == 1) {
        for (int i : { 18, 19 })
            rules(i, [&](IDraw* d) {
                SetSideRule(d, Top, SameEdge, Y(25), nullptr);
                SetSideRule(d, Bottom, SameEdge, -Y(25), nullptr);
                SetSideRule(d, Left, SameEdge, 0, nullptr);
                SetSideRule(d, Right, SameEdge, -X(2), nullptr);
            });
        struct Span {
            int i, left, right;
        };
        // The status bar (22) begins where the status text (21) ends.
        const Span spans[] = { { 20, X(5), X(120) }, { 21, X(120), X(120) + X(300) + X(5) },
                               { 22, X(120) + X(300) + X(5), 0 } };
        // Unscaled, the spans are 5 to 120, 120 to 425, and 425 to 6 pixels short of the right
        // edge. The right value of 22 is not read, as that item follows the pane's edge.
        for (Span s : spans)
            rules(s.i, [&](IDraw* d) {
                SetSideRule(d, Top, SameEdge, m_collapsedHeight + 1 - Y(25), nullptr);
                SetSideRule(d, Bottom, SameEdge, -Y(1), nullptr);
                SetSideRule(d, Left, SameEdge, s.left, nullptr);
                if (s.i == 22)
                    SetSideRule(d, Right, SameEdge, -X(6), nullptr);
                else
                    SetSideRule(d, Right, OppositeEdge, s.right, nullptr);
            });
    } else if (m_variant == 2) {
        // Three equal columns. Unscaled, c = (599 - 10 - 1) / 3 = 196, so the first ends at 201
        // and its share is 20100000 / 599 = 33555. Solving at a width of 599 gives (599 * 33555 +
        // 50000) / 100000 = 201 again: the rounding there makes up for the truncation here. The
        // products are 64-bit because D times more than 21474 pixels passes the 32-bit range.
        int c = (P - 2 * X(5) - 1) / 3;
        // The middle column's heights, 38, 96 and 40, add up to the height of the outer columns,
        // so 11 and 15 end level with 14, unscaled at 199.
        int top = Y(25), bottom = Y(25) + Y(38) + Y(96) + Y(40);
        int right11 = static_cast<int>(static_cast<long long>(c + X(5)) * D / P);
        int right13 = static_cast<int>(static_cast<long long>(2 * c + X(5)) * D / P);
        rules(11, [&](IDraw* d) {
            SetSideRule(d, Left, SameEdge, X(5), nullptr);
            SetSideRule(d, Right, Proportional, right11, nullptr);
            SetSideRule(d, Top, SameEdge, top, nullptr);
            SetSideRule(d, Bottom, OppositeEdge, bottom, nullptr);
        });
        for (int i : { 12, 13, 14 })
            rules(i, [&](IDraw* d) {
                // The middle column starts at the solved right edge of 11; without 11 it takes the
                // same share directly, so its place does not change.
                if (has(11))
                    SetSideRule(d, Left, OppositeEdge, 0, m_items[11]);
                else
                    SetSideRule(d, Left, Proportional, right11, nullptr);
                SetSideRule(d, Right, Proportional, right13, nullptr);
                int t = i == 12 ? top : i == 13 ? top + Y(38) : top + Y(38) + Y(96);
                int b = i == 12 ? top + Y(38) : i == 13 ? top + Y(38) + Y(96) : top + Y(38) + Y(96) + Y(40);
                SetSideRule(d, Top, SameEdge, t, nullptr);
                SetSideRule(d, Bottom, OppositeEdge, b, nullptr);
            });
        rules(15, [&](IDraw* d) {
            SetSideRule(d, Left, Proportional, right13, nullptr);
            SetSideRule(d, Right, SameEdge, -1 - X(5), nullptr);
            SetSideRule(d, Top, SameEdge, top, nullptr);
            SetSideRule(d, Bottom, OppositeEdge, bottom, nullptr);
        });
    } else if (m_variant == 3) {
        int top = Y(25), bottom = Y(25) + Y(38) + Y(96) + Y(40);
        int right24 = static_cast<int>(static_cast<long long>(X(144) + X(5)) * D / P);
        int right25 = static_cast<int>(static_cast<long long>(X(4) + 2 * X(144) + X(5)) * D / P);
        rules(24, [&](IDraw* d) {
            SetSideRule(d, Left, SameEdge, X(5), nullptr);
            SetSideRule(d, Right, Proportional, right24, nullptr);
            SetSideRule(d, Top, SameEdge, top, nullptr);
            SetSideRule(d, Bottom, OppositeEdge, bottom, nullptr);
        });
        rules(25, [&](IDraw* d) {
            // Without 24 no left rule is set here, and the solver can derive that edge from the
            // right edge and the drawable's present width. The same goes for 26 without 25.
            if (has(24))
                SetSideRule(d, Left, OppositeEdge, X(4), m_items[24]);
            SetSideRule(d, Right, Proportional, right25, nullptr);
            SetSideRule(d, Top, SameEdge, top + Y(38) - Y(4), nullptr);
            SetSideRule(d, Bottom, OppositeEdge, top + Y(96) + Y(38) - Y(4), nullptr);
        });
        rules(26, [&](IDraw* d) {
            if (has(25))
                SetSideRule(d, Left, OppositeEdge, X(4), m_items[25]);
            SetSideRule(d, Right, SameEdge, -1 - X(5), nullptr);
            SetSideRule(d, Top, SameEdge, top, nullptr);
            SetSideRule(d, Bottom, OppositeEdge, bottom, nullptr);
        });
    }
}

// Each item set has its own order, and a pane that has taken no item yet answers 1. r gives the
// first registered number of a list, so set 2 can pass over absent items.
int NorthWestPaneLayoutManager::NextIndex(int index, int direction)
{
    auto r = [&](std::initializer_list<int> order, int otherwise) {
        for (int i : order)
            if (m_items.count(i))
                return i;
        return otherwise;
    };
    bool entering = index == 1;
    if (m_variant == 1) {
        if (direction > 7)
            return std::clamp(index, 18, 22);
        if (direction == kLeaveTab || direction == kLeaveShiftTab)
            return 1;
        if (entering)
            return 20;
        switch (index) {
        case 18:
        case 19:
            return PickByDirection(direction, 18, 19, 18, 20, 20, 1, 1, 1, index);
        case 20: return PickByDirection(direction, 20, 20, 20, 20, 21, 19, 1, 1, index);
        case 21: return PickByDirection(direction, 21, 21, 21, 21, 22, 20, 1, 1, index);
        case 22: return PickByDirection(direction, 22, 22, 22, 22, 1, 21, 1, 1, index);
        default: return 1;
        }
    }
    if (m_variant == 3) {
        if (entering)
            return (direction == kLeaveTab || direction == kLeaveShiftTab) ? 1 : 24;
        if (index < 24 || index > 26)
            return 1;
        return PickByDirection(direction, std::max(24, index - 1), std::min(26, index + 1), index, index, 1, 1, 1, 1,
                               index);
    }
    if (m_variant != 2)
        return 1;
    if (direction == kLeaveTab || direction == kLeaveShiftTab)
        return 1;
    if (direction > 7)
        return entering ? 11 : index;
    switch (direction) {
    // Tab takes the middle column from the bottom up: 11, 14, 13, 12, 15, then out of the pane.
    // Entering falls to the default and starts at 11.
    case kTab:
        switch (index) {
        case 11: return r({ 14, 13, 12, 15 }, 1);
        case 14: return r({ 13, 12, 15 }, 1);
        case 13: return r({ 12, 15 }, 1);
        case 12: return r({ 15 }, 1);
        case 15: return 1;
        default: return 11;
        }
    case kShiftTab:
        switch (index) {
        case 1: return 15;
        case 12:
        case 13: return r({ 14 }, 11);
        case 14: return 11;
        case 15: return r({ 12, 13, 14, 11 }, 1);
        default: return 1;
        }
    case kDown:
        switch (index) {
        case 12: return r({ 13 }, 1);
        case 13:
        case 14: return r({ 14 }, 1);
        case 15: return 15;
        default: return 11;
        }
    case kUp:
        switch (index) {
        case 12: return 12;
        case 14: return r({ 13, 12 }, 1);
        case 13: return r({ 12 }, 1);
        case 15: return 15;
        default: return 11;
        }
    case kLeft: return index == 15 ? r({ 12, 14, 13, 11 }, 1) : 11;
    default: // Right
        if (entering)
            return 11;
        if (index == 11)
            return r({ 12, 14, 13, 15 }, 1);
        return r({ 15 }, 1);
    }
}

// Settings tables.

bool TablePaneLayoutManager::Has(int index) const
{
    auto it = m_items.find(index);
    return it != m_items.end() && it->second;
}

IDraw* TablePaneLayoutManager::Item(int index) const
{
    auto it = m_items.find(index);
    return it == m_items.end() ? nullptr : it->second;
}

// Counts rows by registered tiles, not visible ones, and leaves them out while collapsed. With a
// grid top of 200 and two rows the unscaled height is 200 + 4 + 1 + 2 * 53 + 4 = 315; collapsed,
// at the same grid top, it is 205.
int TablePaneLayoutManager::GetPreferredHeight()
{
    int rows = CountRows();
    int h = m_gridTop + ScaleY(4) + 1;
    if (!m_collapsed && rows > 0)
        h += rows * ScaleY(53) + (rows - 1) * ScaleX(4);
    return h;
}

// A tile that arrives while the pane is collapsed is hidden at once, as SetCollapsed reaches just
// the tiles already stored.
bool TablePaneLayoutManager::StoreItem(int index, IDraw* drawable)
{
    if (drawable && m_collapsed && IsTile(index))
        drawable->SetVisible(false);
    return PaneLayoutManager::StoreItem(index, drawable);
}

// Order matters: tile visibility and card height feed Arrange, which counts visible rows for the
// frames and reads m_gridTop, and Arrange has to set the rules before RefreshLayout solves them.
// In card mode the collapsed pane gets the tall card with its image area, the expanded one the
// short card. The result is the new height, which SetExpanded compares with the old.
int TablePaneLayoutManager::SetCollapsed(bool collapsed)
{
    m_collapsed = collapsed;
    for (auto& [index, d] : m_items)
        if (d && IsTile(index))
            d->SetVisible(!collapsed);
    if (m_cardMode) {
        ShowCardImages(collapsed);
        m_cardHeight = ScaleY(collapsed ? 167 : 69);
        UpdateGridTop();
    }
    Arrange();
    if (IsBound())
        RefreshLayout();
    return GetPreferredHeight();
}

// South-west: cards 62..65, tiles 46..61 row by row, frames 67..70, button 66.

namespace {

bool SouthWestTile(int i) { return i >= 46 && i <= 61; }
bool SouthEastTile(int i) { return i >= 73 && i <= 80; }

} // namespace

// The pane is recognised by its upper bound, so a change of m_upper in a constructor has to be
// repeated here, or its tiles would no longer be hidden on collapse.
bool TablePaneLayoutManager::IsTile(int index) const
{
    return (m_upper == 71 && SouthWestTile(index)) || (m_upper == 86 && SouthEastTile(index));
}

SouthWestPaneLayoutManager::SouthWestPaneLayoutManager()
{
    m_lower = 45, m_upper = 71;
    ApplySizeVariant(false);
}

// The highest column that has a tile in the first row, 46 to 49; cards do not count. Tiles 46 and
// 48 alone give 3.
int SouthWestPaneLayoutManager::ColumnCount()
{
    for (int c = 4; c >= 1; --c)
        if (Has(45 + c))
            return c;
    return 0;
}

// Unscaled, two columns give 2 * 144 + 1 + 4 + 10 = 303. max keeps the number of gaps from
// becoming -1 when there are no columns.
int SouthWestPaneLayoutManager::GetPreferredWidth()
{
    int columns = ColumnCount();
    m_preferredWidth = columns * ScaleX(144) + 1 + std::max(0, columns - 1) * ScaleX(4) + 2 * ScaleX(5);
    return m_preferredWidth;
}

// A large pane gets the short card. The grid top adds up the margin above the card, the card, a
// gap, the button and another gap: 4 + 167 + 4 + 21 + 4 = 200 unscaled. UpdateGridTop repeats the
// sum after SetCollapsed has changed m_cardHeight, so the two have to agree.
bool SouthWestPaneLayoutManager::ApplySizeVariant(bool large)
{
    m_cardHeight = ScaleY(large ? 69 : 167);
    m_buttonHeight = ScaleY(21);
    m_frameMargin = ScaleY(4);
    m_gridTop = m_cardHeight + ScaleY(21) + 3 * ScaleY(4);
    return true;
}

void SouthWestPaneLayoutManager::UpdateGridTop()
{
    m_gridTop = m_frameMargin + m_buttonHeight + m_cardHeight + 2 * ScaleY(4);
}

void SouthWestPaneLayoutManager::ShowCardImages(bool collapsed)
{
    for (int i = 62; i <= 65; ++i)
        if (auto* card = dynamic_cast<IImageAreaHolder*>(Item(i)))
            card->SetImageAreaVisible(collapsed);
}

int SouthWestPaneLayoutManager::CountRows()
{
    int rows = 0;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (Has(46 + r * 4 + c))
                rows = r + 1;
    return rows;
}

// Looks at visibility, so a collapsed column counts 0 rows; Arrange uses this for the bottom of
// the frame.
int SouthWestPaneLayoutManager::CountVisibleRows(int column)
{
    if (column < 1 || column > 4)
        return 0;
    int rows = 0;
    for (int r = 0; r < 4; ++r) {
        IDraw* d = Item(46 + r * 4 + column - 1);
        if (d && d->IsVisible())
            rows = r + 1;
    }
    return rows;
}

// Turns away, and hides, a frame whose column has neither card nor tile; other drawables are
// accepted. The frame is recognised by its place in m_items, so it has to be stored before the
// call, and so do the cards and tiles that justify it.
bool SouthWestPaneLayoutManager::AcceptsItem(IDraw* drawable)
{
    for (int column = 1; column <= 4; ++column) {
        if (Item(66 + column) != drawable || !drawable)
            continue;
        bool empty = !Has(61 + column);
        for (int r = 0; r < 4; ++r)
            empty = empty && !Has(46 + r * 4 + column - 1);
        if (empty) {
            if (auto* widget = dynamic_cast<IWidget*>(drawable))
                widget->SetVisible(false);
            return false;
        }
    }
    return true;
}

// The cards carry the columns: frames and tiles copy their left and right edges from a card, and
// so follow when the pane's width changes.
void SouthWestPaneLayoutManager::Arrange()
{
    const int columns = ColumnCount(), P = GetPreferredWidth();
    const int tileH = ScaleY(53), gap = ScaleX(4), margin = ScaleX(5), tileW = ScaleX(144);
    IDraw* previousCard = nullptr;
    for (int k = 1; k <= 4; ++k) {
        IDraw* card = Item(61 + k);
        if (!card)
            continue;
        if (!previousCard)
            SetSideRule(card, Left, SameEdge, margin, nullptr);
        else
            SetSideRule(card, Left, OppositeEdge, gap, previousCard);
        // The last column reaches for the pane's edge, the others end at a share of its width.
        // With two columns, card 62 gets 149 * 100000 / 303 = 49174, which solves to 149 at a
        // width of 303 and to 295 at 600.
        if (k == columns)
            SetSideRule(card, Right, SameEdge, -1 - margin, nullptr);
        else
            SetSideRule(card, Right, Proportional,
                        static_cast<int>(static_cast<long long>(margin + k * tileW + (k - 1) * gap) * D / std::max(P, 1)),
                        nullptr);
        SetSideRule(card, Top, SameEdge, ScaleY(4), nullptr);
        SetSideRule(card, Bottom, OppositeEdge, ScaleY(4) + m_cardHeight, nullptr);
        previousCard = card;
    }
    for (int k = 1; k <= 4; ++k) {
        IDraw* frame = Item(66 + k);
        IDraw* card = Item(61 + k);
        if (!frame || !card)
            continue;
        int rows = CountVisibleRows(k);
        // The frame stands 2 pixels outside what it surrounds. With no visible row it closes round
        // the card alone: 200 - 4 + 2 - 25 = 173 unscaled, where the card ends at 171.
        int bottom = rows > 0 ? m_gridTop + rows * tileH + (rows - 1) * gap + 2
                              : m_gridTop - ScaleY(4) + 2 - (m_frameMargin + m_buttonHeight);
        SetSideRule(frame, Left, SameEdge, -2, card);
        SetSideRule(frame, Right, SameEdge, 2, card);
        SetSideRule(frame, Top, SameEdge, ScaleY(4) - 2, nullptr);
        SetSideRule(frame, Bottom, OppositeEdge, bottom, nullptr);
    }
    if (IDraw* button = Item(66)) {
        // Falls between card and grid: unscaled, the card ends at 171, the button runs from 175 to
        // 196 and the grid starts at 200.
        int top = m_cardHeight + 2 * ScaleY(4);
        SetSideRule(button, Left, SameEdge, ScaleX(7), nullptr);
        SetSideRule(button, Right, SameEdge, -1 - margin, nullptr);
        SetSideRule(button, Top, SameEdge, top, nullptr);
        SetSideRule(button, Bottom, OppositeEdge, top + m_buttonHeight, nullptr);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 1; c <= 4; ++c) {
            IDraw* tile = Item(46 + r * 4 + c - 1);
            if (!tile)
                continue;
            IDraw* card = nullptr;
            // Tries the tile's own column first and then looks leftwards for a card. If none is
            // found, the tile gets fixed coordinates that do not follow the pane's width.
            for (int k = c; k >= 1 && !card; --k)
                card = Item(61 + k);
            if (card) {
                SetSideRule(tile, Left, SameEdge, 0, card);
                SetSideRule(tile, Right, SameEdge, 0, card);
            } else {
                int left = margin + (c - 1) * (tileW + gap);
                SetSideRule(tile, Left, SameEdge, left, nullptr);
                SetSideRule(tile, Right, OppositeEdge, left + tileW, nullptr);
            }
            int top = m_gridTop + r * (tileH + gap);
            SetSideRule(tile, Top, SameEdge, top, nullptr);
            SetSideRule(tile, Bottom, OppositeEdge, top + tileH, nullptr);
        }
}

// Turns a tile, card or frame into its column and marks that column on the button and the frame.
// Tile 51 gives (51 - 46) % 4 + 1 = 2, as do card 63 and frame 68. An unknown drawable leaves
// index at 0 and is ignored, as is the button itself. The button receives the card's rectangle as
// it is now, so the layout has to have run.
void SouthWestPaneLayoutManager::HighlightItemRow(IDraw* drawable, bool on)
{
    int index = 0;
    for (auto& [i, d] : m_items)
        if (d == drawable)
            index = i;
    if (index < 46 || index > 70 || index == 66)
        return;
    int column = index <= 61 ? (index - 46) % 4 + 1 : index <= 65 ? index - 61 : index - 66;
    if (auto* button = dynamic_cast<IHighlightTarget*>(Item(66))) {
        IDraw* card = Item(61 + column);
        button->SetHighlight(on ? column : 0, on && card ? *card->GetRect() : RECT { 0, 0, 0, 0 });
    }
    if (auto* frame = dynamic_cast<IHotFrame*>(Item(66 + column)))
        frame->SetHot(on);
}

void SouthWestPaneLayoutManager::SetNavigationActive(bool active)
{
    if (active)
        for (int i = 62; i <= 65; ++i)
            if (IDraw* card = Item(i))
                HighlightItemRow(card, false);
}

int SouthWestPaneLayoutManager::NextIndex(int index, int direction)
{
    // Entering backwards starts at the last card; the two leaving codes go to the button, 66, and
    // the other directions to the first card.
    if (index == 1)
        return (direction == kShiftTab || direction == kLeft) ? 65
            : (direction == kLeaveTab || direction == kLeaveShiftTab) ? 66
                                                                      : 62;
    if (direction == kLeaveTab || direction == kLeaveShiftTab)
        return 1;
    // Within the grid the steps are 1 along a row and 4 along a column. Tile 51, in row 1 and
    // column 2, has 50 and 52 beside it, 47 above and 55 below; 64 and 62 are the cards of the
    // next and the previous column. From the first row the way up leads to the column's own card.
    if (SouthWestTile(index)) {
        int r = (index - 46) / 4, c = (index - 46) % 4 + 1;
        return PickByDirection(direction, c == 1 ? index : index - 1, c == 4 ? 1 : index + 1,
                               r == 0 ? 61 + c : index - 4, r == 3 ? index : index + 4, c == 4 ? 1 : 61 + c + 1,
                               c == 1 ? 1 : 61 + c - 1, 1, 1, index);
    }
    if (index >= 62 && index <= 65) {
        int next = index == 65 ? 1 : index + 1;
        int column = index - 61;
        return PickByDirection(direction, index == 62 ? 62 : index - 1, next, index, 45 + column, next,
                               index == 62 ? 1 : index - 1, 1, 1, index);
    }
    if (index == 66)
        return (direction >= kDown && direction <= kRight) ? 66 : 1;
    return 1;
}

// South-east: card 81, head 82/83, tiles 73..80 two a row, frame 85, button 84.

SouthEastPaneLayoutManager::SouthEastPaneLayoutManager()
    : TablePaneLayoutManager(ScaleX(4) + 2 * (ScaleX(144) + ScaleX(5)) + 1, 72, 86)
{
    m_headerOffset = 1;
    ApplySizeVariant(false);
}

// Item 82 decides, since it heads the second column. An empty pane counts as two columns, so its
// preferred width is the full 303, unscaled, before items arrive.
int SouthEastPaneLayoutManager::ColumnCount()
{
    if (Has(82))
        return 2;
    if (Has(81))
        return 1;
    return m_items.empty() ? 2 : 0;
}

int SouthEastPaneLayoutManager::GetPreferredWidth()
{
    int columns = ColumnCount();
    m_preferredWidth = columns * ScaleX(144) + 1 + std::max(0, columns - 1) * ScaleX(4) + 2 * ScaleX(5);
    return m_preferredWidth;
}

// The grid starts ScaleY(25) lower than in the south-west pane, with a small correction by the
// header offset: 8 + 167 + 21 + 4 + 25 + 1 - 1 = 225 unscaled.
bool SouthEastPaneLayoutManager::ApplySizeVariant(bool large)
{
    m_cardHeight = ScaleY(large ? 69 : 167);
    m_headerOffset = large ? 3 : 1;
    m_buttonHeight = ScaleY(21);
    m_frameMargin = ScaleY(4);
    m_gridTop = 2 * ScaleY(4) + m_cardHeight + ScaleY(21) + ScaleY(4) + ScaleY(25) + ScaleX(1) - m_headerOffset;
    return true;
}

void SouthEastPaneLayoutManager::UpdateGridTop()
{
    m_gridTop = ScaleY(4) + ScaleY(21) + m_cardHeight + 2 * ScaleY(4) + ScaleY(25) + 1 - m_headerOffset;
}

void SouthEastPaneLayoutManager::ShowCardImages(bool collapsed)
{
    if (auto* card = dynamic_cast<IImageAreaHolder*>(Item(81)))
        card->SetImageAreaVisible(collapsed);
}

int SouthEastPaneLayoutManager::CountRows()
{
    int rows = 0;
    for (int r = 0; r < 4; ++r)
        if (Has(73 + 2 * r) || Has(74 + 2 * r))
            rows = r + 1;
    return rows;
}

// Counts the first column's tiles, 73, 75, 77 and 79, because frame 85 surrounds that column
// alone.
int SouthEastPaneLayoutManager::CountVisibleRows(int column)
{
    if (column != 1)
        return 0;
    int rows = 0;
    for (int r = 0; r < 4; ++r) {
        IDraw* d = Item(73 + 2 * r);
        if (d && d->IsVisible())
            rows = r + 1;
    }
    return rows;
}

void SouthEastPaneLayoutManager::Arrange()
{
    const int columns = ColumnCount(), P = std::max(GetPreferredWidth(), 1);
    const int tileH = ScaleY(53), gap = ScaleX(4), margin = ScaleX(5);
    // The card's top: unscaled 4 + 25 + 1 - 1 = 29, so the card ends at 196, the button spans 200
    // to 221 and the grid starts at 225. A change here has to be matched in the button's top and
    // in m_gridTop.
    const int t = m_frameMargin + ScaleY(25) + ScaleX(1) - m_headerOffset;
    IDraw* card = Item(81);
    if (card) {
        SetSideRule(card, Left, SameEdge, margin + ScaleX(1), nullptr);
        if (columns == 1)
            SetSideRule(card, Right, SameEdge, -margin, nullptr);
        else
            SetSideRule(card, Right, Proportional,
                        static_cast<int>(static_cast<long long>(ScaleX(144) + margin + ScaleX(1)) * D / P), nullptr);
        SetSideRule(card, Top, SameEdge, t, nullptr);
        SetSideRule(card, Bottom, OppositeEdge, t + m_cardHeight, nullptr);
    }
    if (IDraw* frame = Item(85); frame && card) {
        int rows = CountVisibleRows(1);
        int bottom = rows > 0 ? m_gridTop + rows * tileH + (rows - 1) * gap + 2
                              : m_gridTop - ScaleY(4) + 2 - (m_buttonHeight + m_frameMargin);
        SetSideRule(frame, Left, SameEdge, -2, card);
        SetSideRule(frame, Right, SameEdge, 2, card);
        SetSideRule(frame, Top, SameEdge, t - 2, nullptr);
        SetSideRule(frame, Bottom, OppositeEdge, bottom, nullptr);
    }
    // The two head items share the card's height at about 36 to 64. Unscaled, 2 * 82 * 0.36 is cut
    // to 59, so the upper one runs from 29 to 88 and the lower from 92 to 88 + 104 + 3 = 195, one
    // short of the card's end.
    int upperBottom = t + static_cast<int>(2 * ScaleY(82) * 0.36);
    auto head = [&](IDraw* d) {
        if (card)
            SetSideRule(d, Left, OppositeEdge, gap, card);
        if (columns == 2)
            SetSideRule(d, Right, SameEdge, -margin, nullptr);
        else
            SetSideRule(d, Right, Proportional,
                        static_cast<int>(static_cast<long long>(gap + 2 * ScaleX(144) + margin + 1) * D / P), nullptr);
    };
    if (IDraw* upper = Item(82)) {
        head(upper);
        SetSideRule(upper, Top, SameEdge, t, nullptr);
        SetSideRule(upper, Bottom, OppositeEdge, upperBottom, nullptr);
    }
    if (IDraw* lower = Item(83)) {
        head(lower);
        SetSideRule(lower, Top, SameEdge, upperBottom + gap, nullptr);
        SetSideRule(lower, Bottom, OppositeEdge, upperBottom + static_cast<int>(2 * ScaleY(82) * 0.64) + 3, nullptr);
    }
    if (IDraw* button = Item(84)) {
        int top = 2 * ScaleY(4) + ScaleY(25) + 1 + m_cardHeight - m_headerOffset;
        SetSideRule(button, Left, SameEdge, ScaleX(7) + 1, nullptr);
        SetSideRule(button, Right, SameEdge, -margin, nullptr);
        SetSideRule(button, Top, SameEdge, top, nullptr);
        SetSideRule(button, Bottom, OppositeEdge, top + m_buttonHeight, nullptr);
    }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            IDraw* tile = Item(73 + 2 * r + c);
            if (!tile)
                continue;
            IDraw* column = c == 1 && Item(82) ? Item(82) : card;
            if (column) {
                SetSideRule(tile, Left, SameEdge, 0, column);
                SetSideRule(tile, Right, SameEdge, 0, column);
            }
            int top = m_gridTop + r * (tileH + gap);
            SetSideRule(tile, Top, SameEdge, top, nullptr);
            SetSideRule(tile, Bottom, OppositeEdge, top + tileH, nullptr);
        }
}

void SouthEastPaneLayoutManager::HighlightItemRow(IDraw* drawable, bool on)
{
    int index = 0;
    for (auto& [i, d] : m_items)
        if (d == drawable)
            index = i;
    // Covers the first column's tiles, its card and its frame; tiles of the second column have no
    // highlight. An unknown drawable leaves index at 0, which is not in the set.
    static const std::set<int> kFirstColumn { 73, 75, 77, 79, 81, 85 };
    if (!kFirstColumn.count(index))
        return;
    if (auto* button = dynamic_cast<IHighlightTarget*>(Item(84))) {
        IDraw* card = Item(81);
        button->SetHighlight(on ? 1 : 0, on && card ? *card->GetRect() : RECT { 0, 0, 0, 0 });
    }
    if (auto* frame = dynamic_cast<IHotFrame*>(Item(85)))
        frame->SetHot(on);
}

void SouthEastPaneLayoutManager::SetNavigationActive(bool active)
{
    if (active)
        if (IDraw* card = Item(81))
            HighlightItemRow(card, false);
}

int SouthEastPaneLayoutManager::NextIndex(int index, int direction)
{
    // Columns: Tab, Shift+Tab, Down, Up, Left, Right, 6, 7.
    struct Row {
        int from, next[8];
    };
    // Tab from 81 goes to 82, then 83, then out with 1; Down from 81 enters the grid at 73 and
    // stays at 79 once there.
    static constexpr Row kRows[] = {
        { 1, { 81, 81, 81, 81, 83, 81, 1, 83 } },  { 73, { 82, 1, 75, 81, 1, 74, 1, 1 } },
        { 74, { 1, 81, 76, 83, 73, 74, 1, 1 } },   { 75, { 82, 1, 77, 73, 1, 76, 1, 1 } },
        { 76, { 1, 81, 78, 74, 75, 76, 1, 1 } },   { 77, { 82, 1, 79, 75, 1, 78, 1, 1 } },
        { 78, { 1, 81, 80, 76, 77, 78, 1, 1 } },   { 79, { 82, 1, 79, 77, 1, 80, 1, 1 } },
        { 80, { 1, 84, 80, 78, 79, 80, 1, 1 } },   { 81, { 82, 1, 73, 81, 1, 82, 1, 1 } },
        { 82, { 83, 81, 83, 82, 81, 82, 1, 1 } },  { 83, { 1, 82, 83, 82, 81, 83, 1, 82 } },
        { 84, { 73, 81, 84, 84, 84, 84, 1, 1 } },
    };
    if (direction < 0 || direction > 7)
        return index;
    for (const Row& row : kRows)
        if (row.from == index)
            return row.next[direction];
    return 1;
}

// Custom page sizes pane.

CustomPageSizesPaneLayoutManager::CustomPageSizesPaneLayoutManager(int topOffset)
    : m_top(topOffset)
{
    m_lower = 103, m_upper = 115;
}

int CustomPageSizesPaneLayoutManager::GetPreferredWidth() { return ScaleX(700) - 4; }
int CustomPageSizesPaneLayoutManager::GetPreferredHeight() { return ScaleY(300); }

// Stacks items 104 to 111 from m_top downwards in fixed coordinates, so they do not follow the
// pane's size. placed keeps the rectangles because later items are positioned from earlier ones;
// previous names the last item placed, anchor the one that 109 hangs under. Absent items are
// stepped over.
void CustomPageSizesPaneLayoutManager::Arrange()
{
    auto has = [&](int i) { return m_items.count(i) && m_items[i]; };
    const int T = m_top, v = ScaleY(8), h = ScaleY(25), x = ScaleX(8), L = ScaleX(130);
    std::map<int, RECT> placed;
    auto put = [&](int i, RECT r) {
        placed[i] = r;
        Place(this, m_items[i], r.left, r.top, r.right, r.bottom);
    };
    int previous = 0;
    if (has(104)) {
        put(104, RECT { x, T + 3 * v, x + L, T + 2 * v + h });
        previous = 104;
    }
    if (has(105)) {
        int top = has(104) ? placed[104].bottom : T + 2 * v + h;
        put(105, RECT { x, top, x + L, top + h });
        previous = 105;
    }
    auto bottomOf = [&](int i) { return i ? placed[i].bottom : T; };
    int anchor = 0;
    if (has(106)) {
        int pb = bottomOf(previous);
        put(106, RECT { x, pb + v, x + ScaleX(50), pb + ScaleY(70) + v });
        anchor = 106;
    }
    if (has(107)) {
        if (anchor == 106) {
            int left = 2 + 2 * x + ScaleX(50);
            // Unscaled, with T = 0 and both 104 and 105 present, 106 spans 74 to 144 and 107
            // stands beside it from 100 to 125. Item 108 then starts v above the bottom of 107,
            // from 117 to 142, so the pair ends within the height of 106.
            int top = placed[106].top + 2 * v + ScaleY(70) / 2 - h;
            put(107, RECT { left, top, left + L, top + h });
        } else {
            int pb = bottomOf(previous);
            put(107, RECT { x, pb + 2 * v, x + L, pb + h + v });
        }
        previous = 107;
    }
    if (has(108)) {
        RECT p = previous ? placed[previous] : RECT { x, T, x + L, T };
        if (anchor == 106)
            put(108, RECT { p.left, p.bottom - v, p.right, p.bottom - v + h });
        else {
            put(108, RECT { p.left, p.bottom, p.right, p.bottom + h });
            anchor = 108;
        }
        previous = 108;
    }
    if (has(109)) {
        // Measured from the anchor and not from 108 beside it, since 106 reaches lower: 144
        // against 142 in the unscaled case above.
        int ab = anchor ? placed[anchor].bottom : bottomOf(previous);
        put(109, RECT { x, ab + 2 * v, x + ScaleX(180), ab + h + v });
        previous = 109;
    }
    if (has(110)) {
        RECT p = previous ? placed[previous] : RECT { x, T, x + L, T };
        put(110, RECT { p.left, p.bottom, p.right, p.bottom + h });
        previous = 110;
    }
    if (has(111)) {
        int pb = bottomOf(previous);
        put(111, RECT { ScaleX(180) + x - ScaleX(100), pb + v, ScaleX(180) + x, pb + h + v });
    }
    // Clears the left part: unscaled 50 + 16 + 4 + 130 = 200, where 107 beside 106 ends at 198.
    int left = ScaleX(50) + 2 * x + 2 * ScaleX(2) + L;
    if (has(112)) {
        IDraw* d = m_items[112];
        SetSideRule(d, Left, SameEdge, left, nullptr);
        SetSideRule(d, Right, SameEdge, -1, nullptr);
        SetSideRule(d, Top, SameEdge, T, nullptr);
        SetSideRule(d, Bottom, OppositeEdge, T + ScaleY(53), nullptr);
    }
    if (has(113)) {
        IDraw* d = m_items[113];
        SetSideRule(d, Left, SameEdge, left, nullptr);
        SetSideRule(d, Right, SameEdge, -1, nullptr);
        SetSideRule(d, Top, SameEdge, T + ScaleY(53), nullptr);
        SetSideRule(d, Bottom, SameEdge, -1, nullptr);
    }
}

// Main driver dialog.

MainDriverDialogLayoutManager::MainDriverDialogLayoutManager()
    : m_columnGap(ScaleY(3))
{
}

MainDriverDialogLayoutManager::~MainDriverDialogLayoutManager() { m_panes.clear(); }

PaneComponent* MainDriverDialogLayoutManager::Pane(int id) const
{
    auto it = m_panes.find(id);
    return it == m_panes.end() ? nullptr : it->second;
}

PaneLayoutManager* MainDriverDialogLayoutManager::LayoutOf(int id) const
{
    PaneComponent* pane = Pane(id);
    return pane ? pane->GetLayoutManager() : nullptr;
}

int MainDriverDialogLayoutManager::PreferredWidth(int id) const
{
    PaneLayoutManager* layout = LayoutOf(id);
    return layout ? layout->GetPreferredWidth() : 0;
}

int MainDriverDialogLayoutManager::PreferredHeight(int id) const
{
    PaneLayoutManager* layout = LayoutOf(id);
    return layout ? layout->GetPreferredHeight() : 0;
}

int MainDriverDialogLayoutManager::VerticalScrollAllowance() const
{
    return GetMetrics().scrollHeight > 0 ? plat::GetSystemMetrics(plat::SM_CXVSCROLL) + 1 : 0;
}

int MainDriverDialogLayoutManager::GetMinWidth()
{
    return PreferredWidth(4) + PreferredWidth(5) + m_columnGap + VerticalScrollAllowance() + m_nonClientWidth;
}

// The two columns stand side by side, so the taller one counts; panes 1 and 6 span both and are
// added once.
int MainDriverDialogLayoutManager::GetMinHeight()
{
    int left = PreferredHeight(2) + PreferredHeight(4);
    int right = PreferredHeight(3) + PreferredHeight(5) + m_columnGap;
    return m_bottomScrollBarHeight + m_nonClientHeight + PreferredHeight(6) + PreferredHeight(1) + std::max(left, right);
}

// Records how much the frame adds to the client area. GetMinWidth and GetMinHeight return outer
// window sizes built on it, so it has to run before they are asked.
void MainDriverDialogLayoutManager::MeasureNonClient(plat::HWND dialog)
{
    RECT w { 0, 0, 0, 0 }, c { 0, 0, 0, 0 };
    plat::GetWindowRect(dialog, &w);
    plat::GetClientRect(dialog, &c);
    m_nonClientWidth = (w.right - w.left) - (c.right - c.left);
    m_nonClientHeight = (w.bottom - w.top) - (c.bottom - c.top);
}

// Expects the panes to be in m_panes with their items, as their preferred sizes go into the window
// size and the rules. Rules come after Bind, which empties the item list, and after
// SetProportionBase, whose value they copy. h is a fixed right edge for header, container and bar;
// 0 lets them reach the client's right edge.
void MainDriverDialogLayoutManager::Initialise(plat::HWND dialog, IDraw* root, IWindow* window, int h,
                                               int bottomScrollBarHeight)
{
    m_dialog = dialog;
    m_bottomScrollBarHeight = bottomScrollBarHeight;
    m_window = window;
    if (window)
        window->SetMinSizeProvider(this);
    m_minHeight = GetMinHeight();
    RECT w { 0, 0, 0, 0 };
    plat::GetWindowRect(dialog, &w);
    plat::SetWindowPos(dialog, nullptr, w.left, w.top, GetMinWidth(), m_minHeight,
                       plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
    Bind(dialog, root);
    SetProportionBase(D);
    const int v = GetMetrics().scrollHeight, scroll = VerticalScrollAllowance();
    PaneComponent *header = Pane(1), *bar = Pane(6);
    PaneComponent *nw = Pane(2), *ne = Pane(3), *sw = Pane(4), *se = Pane(5);
    auto rightAsHeader = [&](IDraw* d) {
        if (h == 0)
            SetSideRule(d, Right, SameEdge, 0, nullptr);
        else
            SetSideRule(d, Right, OppositeEdge, h, nullptr);
    };
    if (header) {
        SetSideRule(header, Left, SameEdge, 0, nullptr);
        rightAsHeader(header);
        SetSideRule(header, Top, SameEdge, 0, nullptr);
        SetSideRule(header, Bottom, OppositeEdge, PreferredHeight(1), nullptr);
    }
    if (PaneComponent* container = Pane(12)) {
        SetSideRule(container, Left, SameEdge, 0, nullptr);
        SetSideRule(container, Top, OppositeEdge, 0, header);
        rightAsHeader(container);
        // With a scroll height the container gets exactly that height below the header; otherwise
        // it fills the space down to the bar.
        if (v > 0)
            SetSideRule(container, Bottom, SameEdge, v, header);
        else
            SetSideRule(container, Bottom, OppositeEdge, 0, bar);
    }
    if (PaneComponent* scroller = Pane(13)) {
        SetSideRule(scroller, Left, SameEdge, 0, nullptr);
        SetSideRule(scroller, Top, OppositeEdge, 0, Pane(12));
        SetSideRule(scroller, Right, SameEdge, 0, nullptr);
        SetSideRule(scroller, Bottom, SameEdge, PreferredHeight(6), Pane(12));
    }
    // The table panes live in the container's window: their rules are the container's.
    int w4 = PreferredWidth(4), w5 = PreferredWidth(5);
    // The left column's share of the preferred total. Unscaled, with four columns in pane 4 and
    // two in pane 5, it is 599 * 100000 / (599 + 303 + 3) = 66187, which solves to 599 at a width
    // of 905.
    int split = static_cast<int>(static_cast<long long>(w4) * D / std::max(1, w4 + w5 + m_columnGap));
    if (nw) {
        SetSideRule(nw, Left, SameEdge, 0, nullptr);
        SetSideRule(nw, Top, OppositeEdge, 0, header);
        SetSideRule(nw, Right, Proportional, split, nullptr);
        SetSideRule(nw, Bottom, SameEdge, PreferredHeight(2), header);
    }
    if (sw) {
        // Both sides are copied from pane 2, so the split set there also places pane 4 and,
        // through its right edge, pane 5.
        SetSideRule(sw, Top, OppositeEdge, 0, nw);
        SetSideRule(sw, Left, SameEdge, 0, nw);
        SetSideRule(sw, Right, SameEdge, 0, nw);
        SetSideRule(sw, Bottom, OppositeEdge, m_bottomScrollBarHeight, bar);
    }
    if (ne) {
        SetSideRule(ne, Top, OppositeEdge, 0, header);
        SetSideRule(ne, Right, SameEdge, -scroll, nullptr);
        SetSideRule(ne, Left, OppositeEdge, m_columnGap, nw);
        SetSideRule(ne, Bottom, SameEdge, PreferredHeight(3), header);
    }
    if (se) {
        SetSideRule(se, Top, OppositeEdge, m_columnGap, ne);
        SetSideRule(se, Left, OppositeEdge, m_columnGap, sw);
        SetSideRule(se, Right, SameEdge, -scroll, nullptr);
        SetSideRule(se, Bottom, OppositeEdge, m_bottomScrollBarHeight, bar);
    }
    if (bar) {
        SetSideRule(bar, Left, SameEdge, 0, nullptr);
        if (h < 1)
            SetSideRule(bar, Right, SameEdge, 0, nullptr);
        else
            SetSideRule(bar, Right, OppositeEdge, h, nullptr);
        SetSideRule(bar, Top, OppositeEdge, -PreferredHeight(6), nullptr);
        SetSideRule(bar, Bottom, SameEdge, 0, nullptr);
    }
    RefreshLayout();
}

// Collapses or expands both table panes, then adapts the dialog to the change of its minimum
// height. That change is returned, negative when the dialog gets lower, and 0 when nothing changed
// or one of the panes has no layout. The old heights have to be read before SetCollapsed, which
// replaces them.
int MainDriverDialogLayoutManager::SetExpanded(bool expanded)
{
    PaneLayoutManager *l4 = LayoutOf(4), *l5 = LayoutOf(5);
    if (!l4 || !l5)
        return 0;
    int c = l4->GetPreferredHeight(), d = l5->GetPreferredHeight();
    int e = l4->SetCollapsed(!expanded), f = l5->SetCollapsed(!expanded);
    int s = ScaleY(25) + ScaleX(1);
    // Levels the two panes, with pane 5 counted as s taller than pane 4. For e = 315, f = 340 and
    // s = 26, f - s is 314, so f2 is 315 and g is 341.
    int f2 = std::max(e, f - s), g = f2 + s;
    if (f2 == c && g == d)
        return 0;
    if (expanded) {
        // These rules stand until the ones to pane 6 replace them further down, so they matter to
        // a layout that runs in between, as when the resize below sets one off.
        SetSideRule(Pane(4), Bottom, SameEdge, f2, Pane(2));
        SetSideRule(Pane(5), Bottom, SameEdge, g + m_columnGap, Pane(3));
    }
    int result = 0;
    int m = GetMinHeight();
    if (m != m_minHeight) {
        if (m_window)
            m_window->SetFramePainting(false);
        if (GetMetrics().scrollHeight <= 0 && m_dialog) {
            RECT w { 0, 0, 0, 0 };
            plat::GetWindowRect(m_dialog, &w);
            // Grown downwards, but never past the work area's bottom: it moves up as far as needed.
            const int width = w.right - w.left, height = w.bottom - w.top + m - m_minHeight;
            const plat::POINT at = InsideWorkArea(w.left, w.top, width, height);
            plat::SetWindowPos(
                m_dialog, plat::HWND_TOP, at.x, at.y, width, height, plat::SWP_SHOWWINDOW | plat::SWP_NOZORDER);
        }
        if (m_window)
            m_window->SetFramePainting(true);
        result = m - m_minHeight;
        m_minHeight = GetMinHeight();
    }
    if (m_window)
        m_window->SetFramePainting(false);
    SetSideRule(Pane(4), Bottom, OppositeEdge, 0, Pane(6));
    SetSideRule(Pane(5), Bottom, OppositeEdge, 0, Pane(6));
    RefreshLayout();
    if (m_window)
        m_window->SetFramePainting(true);
    return result;
}

// Rows are panes 1 to 6, columns the direction codes 0 to 7; Tab leads from 1 to 2, 4 and 5. An
// out-of-range direction gives the pane itself, and an unknown pane gives 0, which ends the walk
// in Navigate.
int MainDriverDialogLayoutManager::GetNextPane(int pane, int* direction)
{
    static constexpr int kNext[6][8] = {
        { 2, 6, 1, 1, 1, 1, 1, 1 }, { 4, 1, 2, 2, 2, 2, 2, 2 }, { 6, 4, 3, 3, 3, 3, 6, 4 },
        { 5, 2, 4, 4, 4, 5, 3, 5 }, { 4, 4, 5, 5, 4, 5, 4, 5 }, { 1, 3, 6, 6, 6, 6, 6, 6 },
    };
    if (pane < 1 || pane > 6)
        return 0;
    int d = *direction;
    if (d < 0 || d > 7)
        return pane;
    // Both cases lead to pane 4, and the changed code makes the south-west NextIndex answer with
    // its button, 66, on entry instead of a card.
    if (pane == 3 && d == kShiftTab)
        *direction = kLeaveShiftTab;
    else if (pane == 5 && d == kTab)
        *direction = kLeaveTab;
    return kNext[pane - 1][d];
}

// Asks pane after pane until one takes the focus; absent or unwilling panes are stepped over.
// Without a known starting pane the walk counts from pane 1, so Tab first asks pane 2. Where an
// arrow key maps a pane to itself, that pane is asked once and the repeated pair then ends the
// loop.
bool MainDriverDialogLayoutManager::Navigate(INavigate* from, int direction)
{
    int start = 1;
    if (from)
        for (auto& [id, pane] : m_panes)
            if (static_cast<INavigate*>(pane) == from)
                start = id;
    // A walk that meets a pane/direction pair again has gone round without a taker.
    std::set<std::pair<int, int>> seen;
    // direction is updated along the way, because GetNextPane may turn a Tab into a leaving code
    // that then applies to the panes after it.
    int pane = GetNextPane(start, &direction);
    while (pane != 0 && seen.insert({ pane, direction }).second) {
        PaneComponent* target = Pane(pane);
        if (target && target->TakeFocus(nullptr, direction))
            return true;
        pane = GetNextPane(pane, &direction);
    }
    return false;
}

void MainDriverDialogLayoutManager::SetNavigationActive(bool active)
{
    for (auto& [id, pane] : m_panes)
        if (pane && pane->GetLayoutManager())
            pane->GetLayoutManager()->SetNavigationActive(active);
}

void MainDriverDialogLayoutManager::FocusDefaultItem()
{
    if (PaneLayoutManager* bar = LayoutOf(6))
        bar->FocusDefaultItem();
}

} // namespace qelan
