/*
 * Implements the dialog's panes: components are registered with a layout manager chosen by the
 * layout kind, and their windows are made later. AddComponent and AddTab fill a pane first; Create
 * then makes the pane control and the headers, ArrangeChildren the children's windows, and SetRect
 * places the pane, its scroll bars and its headers. A tab is a nested pane, and m_selectedTab
 * names the one on show. Keyboard moves go from the headers to the layout manager, then to the
 * parent or the navigation manager. The stack pane adds a vertical scroll bar that follows its
 * layout manager's reports.
 */
#include "toolkit/components/Panes.h"

#include "toolkit/components/Bars.h"
#include "toolkit/components/DialogComponent.h"
#include "toolkit/controls/DialogControls.h"
#include "toolkit/controls/PaneHeaderTab.h"
#include "toolkit/controls/RangeControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/layout/PaneLayouts.h"
#include "toolkit/windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

#include <algorithm>
#include <new>

namespace qelan {

PaneComponent::PaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                             int layoutKind, IDialog* dialog)
    : Component(buffer, navigation, id, parent, dialog)
    , m_layoutKind(layoutKind)
    , m_layout(CreatePaneLayoutManager(layoutKind))
{
}

// The layout manager has one owner at a time: this pane until CreatePaneControl hands it to the
// pane control. Deleting it here after that would free it twice.
PaneComponent::~PaneComponent()
{
    if (m_layoutOwned)
        delete m_layout;
}

void PaneComponent::SetTitle(const std::wstring& title)
{
    if (title == m_title)
        return;
    // Kept even without a control, because CreatePaneControl and CreateHeaders read the title when
    // they run.
    m_title = title;
    if (m_paneControl)
        m_paneControl->SetTitle(title);
}

// The layout manager counts in collapsed terms, hence the negation. The answer is whether it
// returned non-zero, and false without a layout manager.
bool PaneComponent::SetExpanded(bool expanded) { return m_layout ? m_layout->SetCollapsed(!expanded) != 0 : false; }

void PaneComponent::SetLayoutOption(bool option)
{
    if (m_layout)
        m_layout->ApplySizeVariant(option);
}

void PaneComponent::CreatePaneControl(plat::HWND parentWindow, const RECT& area)
{
    if (m_paneControl)
        return;
    m_paneControl = new PaneControl(m_buffer, this, m_layout);
    m_layoutOwned = false; // the pane control deletes it
    m_paneControl->Create(m_layoutKind, plat::POINT { area.left, area.top }, plat::mfc::CWnd::FromHandle(parentWindow),
                          GetControlId(), m_dialogStyle);
    m_paneControl->SetTitle(m_title);
    // A pane hidden before its control existed has to pass that on now, or the new window would
    // ignore m_visible.
    if (!m_visible)
        m_paneControl->SetVisible(false);
}

bool PaneComponent::AddComponent(Component* component, int position)
{
    bool accepted = m_layout && m_layout->RegisterItem(position, component);
    // m_placed holds only what the layout manager accepted, in the order of adding and not by
    // position; ArrangeChildren later makes the windows from it. No window is made here.
    if (accepted && component)
        m_placed.push_back(component);
    return accepted;
}

IBarComponent* PaneComponent::CreateToolbar(const ToolbarFactoryTool& tool)
{
    // The custom page sizes pane (layout 11) takes a toolbar row as its stack panes do.
    return m_layoutKind == 11 ? tool.CreateInDialogPane(*this) : tool.CreateInPane(*this);
}

void PaneComponent::Redraw()
{
    Draw();
    if (m_buffer)
        m_buffer->Present(this);
}

void PaneComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // The dialog's kind must be read before CreatePaneControl, which passes m_dialogStyle to the
    // control. The cast gives null for no dialog or another dialog class, and the style then stays
    // as it was.
    if (m_layoutKind == 6)
        if (auto* dialog = dynamic_cast<SettingsDialog*>(GetDialog()))
            m_dialogStyle = dialog->GetKind();
    CreatePaneControl(parentWindow, area);
    CreateHeaders(parentWindow, area);
    if (m_layoutKind != 12)
        return;
    auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    // A bar is made only if its callback is already set, so SetScrollCallbacks has to come before
    // Create. The bars are children of the pane's parent window, beside the pane control and not
    // inside it; SetRect gives them their real size.
    if (m_verticalScroll && !m_verticalBar) {
        m_verticalBar = new ScrollBarControl(m_buffer, this, m_verticalScroll);
        m_verticalBar->Create(area.top, area.left, parent, static_cast<plat::UINT>(GetControlId() + 1), true);
    }
    if (m_horizontalScroll && !m_horizontalBar) {
        m_horizontalBar = new ScrollBarControl(m_buffer, this, m_horizontalScroll);
        m_horizontalBar->Create(area.top, area.left, parent, static_cast<plat::UINT>(GetControlId() + 2), false);
    }
}

void PaneComponent::SetScrollCallbacks(std::function<void(int)> vertical, std::function<void(int)> horizontal)
{
    m_verticalScroll = std::move(vertical);
    m_horizontalScroll = std::move(horizontal);
}

// Adds the given bits and leaves the others: flags 1 with bits 4 give 5, and clearing 4 gives 1
// again. Without a pane control the call is dropped and not remembered for later.
void PaneComponent::SetControlFlags(int bits)
{
    if (!m_paneControl)
        return;
    m_paneControl->SetBorderFlags(m_paneControl->BorderFlags() | bits);
    m_paneControl->Redraw();
}

void PaneComponent::ClearControlFlags(int bits)
{
    if (!m_paneControl)
        return;
    m_paneControl->SetBorderFlags(m_paneControl->BorderFlags() & ~bits);
    m_paneControl->Redraw();
}

// Makes the headers once, for the layout kinds listed below. Tabs must be added before this runs:
// once there are headers, a further call returns early and a new tab would get none.
void PaneComponent::CreateHeaders(plat::HWND parentWindow, const RECT& area)
{
    switch (m_layoutKind) {
    case 2: case 3: case 5: case 8: case 9: case 11: break;
    default: return;
    }
    if (!m_headers.empty())
        return;
    auto* parent = plat::mfc::CWnd::FromHandle(parentWindow);
    auto make = [&](short index, const std::wstring& title, bool selected) {
        // The header reports its own index on a click, and SelectTab does the switching.
        auto* header = new PaneHeaderTabControl(m_buffer, this, [this](short i) { SelectTab(i); }, index, title);
        m_headers[index] = header;
        header->Create(plat::POINT { area.left, area.top }, parent, static_cast<plat::UINT>(GetControlId() + index));
        if (selected)
            header->SetSelectedLook(true);
    };
    if (!m_tabTitles.empty())
        for (auto& [index, title] : m_tabTitles)
            make(index, title, index == m_selectedTab);
    else
        make(m_tabCount, m_title, true);
    // Icons set before the headers existed were only stored by SetTabIcon; they are applied here.
    for (auto& [index, image] : m_tabIcons)
        if (PaneHeaderTabControl* header = GetHeader(index))
            header->SetIcon(static_cast<short>(image));
}

PaneHeaderTabControl* PaneComponent::GetHeader(int index) const
{
    auto it = m_headers.find(static_cast<short>(index));
    return it == m_headers.end() ? nullptr : it->second;
}

// Appends a page and returns its index, counted from m_tabCount. If the allocation fails, the
// count stays, GetTab(index) answers null and the next call tries the same index again.
short PaneComponent::AddTab(const std::wstring& title)
{
    short index = m_tabCount;
    if (m_tabTitles.count(index))
        return index;
    auto* tab = new (std::nothrow) PaneComponent(m_buffer, m_navigation, GetControlId() + index, this, 10, GetDialog());
    // The page is an ordinary placed child too, so ArrangeChildren of this pane creates its window
    // before arranging the page's own content.
    AddComponent(tab, 29);
    if (tab) {
        m_tabPanes[index] = tab;
        m_tabTitles[index] = title;
        ++m_tabCount;
    }
    return index;
}

IPane* PaneComponent::GetTab(int index)
{
    auto it = m_tabPanes.find(static_cast<short>(index));
    return it == m_tabPanes.end() ? nullptr : it->second;
}

void PaneComponent::SelectTab(int index)
{
    if (index == m_selectedTab)
        return; // hiding and showing the page again would take its focus away
    // Both lookups for the old tab use m_selectedTab, so they must come before it changes below.
    if (PaneHeaderTabControl* old = GetHeader(m_selectedTab))
        old->SetSelectedLook(false);
    if (auto it = m_tabPanes.find(m_selectedTab); it != m_tabPanes.end())
        it->second->SetVisible(false);
    if (PaneHeaderTabControl* header = GetHeader(index))
        header->SetSelectedLook(true);
    if (auto it = m_tabPanes.find(static_cast<short>(index)); it != m_tabPanes.end()) {
        m_selectedTab = static_cast<short>(index);
        it->second->SetVisible(true);
    }
    Redraw();
}

void PaneComponent::SetTabIcon(int index, int imageId)
{
    m_tabIcons[static_cast<short>(index)] = imageId;
    if (PaneHeaderTabControl* header = GetHeader(index))
        header->SetIcon(static_cast<short>(imageId));
}

void PaneComponent::ClearTabIcon(int index)
{
    m_tabIcons.erase(static_cast<short>(index));
    if (PaneHeaderTabControl* header = GetHeader(index))
        header->ClearIcon();
}

// Lays the headers side by side along the pane's top edge, leaving out those without a window.
// ShareWidths gets the preferred widths and the pane's width less 7 pixels on each side.
void PaneComponent::PlaceHeaders(const RECT& rect)
{
    std::vector<PaneHeaderTabControl*> shown;
    std::vector<unsigned> widths;
    for (auto& [index, header] : m_headers)
        if (header->ControlWindow()) {
            shown.push_back(header);
            widths.push_back(static_cast<unsigned>(header->GetPreferredWidth()));
        }
    if (shown.empty())
        return;
    // The lower bound of 0 matters: a pane narrower than 14 pixels would otherwise give a negative
    // number, which turns into a huge unsigned width.
    widths = ShareWidths(std::move(widths), static_cast<unsigned>(std::max(0L, static_cast<long>(rect.right - rect.left) - 2 * 7)));
    int top = rect.top + 3, bottom = rect.top + 3 + ScaleY(18) - 1;
    int x = rect.left + 7 + 1;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        int w = static_cast<int>(widths[i]);
        shown[i]->SetRect(RECT { x, top, x + w, bottom });
        // One pixel stays free between headers: with the pane's left at 100 and widths 50 and 60,
        // they cover 108 to 158 and 159 to 219.
        x += w + 1;
    }
}

// Needs the pane control, whose window becomes the children's parent; before that it does nothing.
void PaneComponent::ArrangeChildren()
{
    if (!m_paneControl || !m_layout)
        return;
    for (Component* child : m_placed)
        if (m_layout->AcceptsItem(child)) {
            // The empty rectangle is a placeholder: the windows must exist first, and Arrange
            // below gives them their places.
            child->CreateAt(m_paneControl->m_hWnd, RECT { 0, 0, 0, 0 });
            child->ApplyVisibility();
        }
    m_layout->Arrange();
    m_layout->RefreshLayout();
    // Pages come last, since their own pane controls are made by the loop above. Each is arranged,
    // hidden ones included, and then only the selected one is left visible.
    for (auto& [index, tab] : m_tabPanes) {
        tab->ArrangeChildren();
        tab->SetVisible(index == m_selectedTab);
    }
}

void PaneComponent::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    // Stored before any window moves, so that a scroll report arriving meanwhile places its bar by
    // the new rectangle.
    m_rect = rect;
    if (m_paneControl)
        m_paneControl->SetRect(rect);
    const int across = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    // A height of 0 or more replaces the system's scroll bar height; a negative one means the
    // system's is used.
    const int down = m_horizontalBarHeight >= 0 ? m_horizontalBarHeight : plat::GetSystemMetrics(plat::SM_CYHSCROLL);
    if (m_verticalBar) {
        m_verticalBar->SetRect(RECT { rect.right - across, rect.top, rect.right, rect.bottom });
        ShowInZOrder(m_verticalBar->m_hWnd, m_verticalBarWanted);
    }
    if (m_horizontalBar) {
        // The horizontal bar stops where the vertical one begins. For a 300 x 200 pane at 0, 0 and
        // bars 17 thick, the vertical bar covers x 283 to 300 over the full height, the horizontal
        // one x 0 to 283 and y 183 to 200.
        m_horizontalBar->SetRect(RECT { rect.left, rect.bottom - down, rect.right - across, rect.bottom });
        ShowInZOrder(m_horizontalBar->m_hWnd, true);
    }
    PlaceHeaders(rect);
}

// Tries the nearest handler first and stops at the first that accepts: the headers if there are
// several, the layout manager, the parent, and last the navigation manager. A parent with id 22 or
// 23 is passed over, so the move goes to the manager directly.
void PaneComponent::Navigate(INavigate* from, int direction)
{
    SetKeyboardMode(true);
    if (m_headers.size() > 1 && MoveAmongHeaders(from, direction))
        return;
    if (m_layout && m_layout->Navigate(from, direction))
        return;
    if (m_parent && m_parent->GetId() != 22 && m_parent->GetId() != 23) {
        m_parent->Navigate(this, direction);
        return;
    }
    // Tab from the last element of a group becomes a request to leave the group, and Shift+Tab
    // likewise; other directions go on unchanged.
    if (from && from->IsTabGroupEnd()) {
        if (direction == kTab)
            direction = kLeaveTab;
        else if (direction == kShiftTab)
            direction = kLeaveShiftTab;
    }
    if (m_navigation)
        m_navigation->Navigate(this, direction);
}

// With no `from` the focus enters the pane: through the selected header if there are at least two,
// otherwise through the layout manager. With a `from` the search starts at that element and
// returns true at the first one that accepts.
bool PaneComponent::TakeFocus(INavigate* from, int direction)
{
    if (direction < 0 || direction > 7)
        return false;
    if (!from) {
        if (m_headers.size() < 2)
            return m_layout ? m_layout->Navigate(nullptr, direction) : false;
        PaneHeaderTabControl* selected = GetHeader(m_selectedTab);
        return selected && m_selectedTab < static_cast<short>(m_headers.size())
            && selected->TakeFocus(nullptr, direction);
    }
    // Shift+Tab walks backwards here (a plain component walks its controls forwards for it), and
    // the element that accepts reports itself: the pane tells the navigation manager nothing.
    const bool backwards
        = direction == kShiftTab || direction == kUp || direction == kLeft || direction == kLeaveShiftTab;
    // The cast makes both sides INavigate pointers, as a control's own address can differ from
    // that of its INavigate base.
    auto controlAt = std::find_if(
        m_controls.begin(), m_controls.end(), [&](Control* c) { return static_cast<INavigate*>(c) == from; });
    if (backwards) {
        // A reverse iterator points at the element before its base, so the walk starts with the
        // control before `from`: with A, B, C and `from` C it tries B, then A. If `from` is no
        // control, the base is end() and the walk starts at the last control.
        for (auto it = std::make_reverse_iterator(controlAt); it != m_controls.rend(); ++it)
            if ((*it)->TakeFocus(from, direction))
                return true;
        for (auto it = m_children.rbegin(); it != m_children.rend(); ++it)
            if ((*it)->TakeFocus(from, direction))
                return true;
        return false;
    }
    auto childAt = m_children.end();
    if (controlAt != m_controls.end()) {
        if (std::next(controlAt) == m_controls.end())
            return false; // the last control
        for (auto it = std::next(controlAt); it != m_controls.end(); ++it)
            if ((*it)->TakeFocus(from, direction))
                return true;
        // The remaining controls all refused, so the children follow, from the first one.
        childAt = m_children.begin();
    } else {
        childAt = std::find_if(
            m_children.begin(), m_children.end(), [&](Component* c) { return static_cast<INavigate*>(c) == from; });
        if (childAt == m_children.end())
            return false; // neither a control nor a child
        ++childAt;
    }
    for (auto it = childAt; it != m_children.end(); ++it)
        if ((*it)->TakeFocus(from, direction))
            return true;
    return false;
}

// Handles a move that starts on a header; false means `from` is no header or the target refused,
// and Navigate then tries its next handler.
bool PaneComponent::MoveAmongHeaders(INavigate* from, int direction)
{
    for (auto it = m_headers.begin(); it != m_headers.end(); ++it) {
        if (static_cast<INavigate*>(it->second) != from)
            continue;
        if (direction == kDown) {
            auto tab = m_tabPanes.find(m_selectedTab);
            return tab != m_tabPanes.end() && tab->second->TakeFocus(nullptr, kDown);
        }
        if (direction == kUp)
            return true; // the focus stays on the header
        // Starting with the header itself means there is no wrap-around: Right on the last header,
        // or Left on the first, stays there.
        auto target = it;
        if (direction == kRight) {
            if (std::next(it) != m_headers.end())
                target = std::next(it);
        } else if (it != m_headers.begin()) {
            target = std::prev(it);
        }
        if (!target->second->TakeFocus(from, direction))
            return false;
        target->second->OnClicked(); // selects its tab
        SetSelectedTabIndex(target->first);
        return true;
    }
    return false;
}

StackPaneComponent::StackPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                       Component* parent, int layoutKind, IDialog* dialog)
    : PaneComponent(buffer, navigation, id, parent, layoutKind, dialog)
    , m_stack(dynamic_cast<VerticalStackPaneLayoutManager*>(m_layout))
{
    if (m_stack) {
        m_stack->SetScrollBarWidth(plat::GetSystemMetrics(plat::SM_CXVSCROLL));
        m_stack->SetScrollListener([this](int offset, int visible, int total) { OnRowsScrolled(offset, visible, total); });
    }
}

// Called by the layout manager with its scroll position; makes, updates or hides the vertical bar
// to match. The bar is made at the first need and afterwards only hidden, so it can be shown
// again.
void StackPaneComponent::OnRowsScrolled(int offset, int visible, int total)
{
    const bool needed = total > visible && visible > 0;
    // Kept for SetRect, which shows or hides the bar by it on the next move.
    m_verticalBarWanted = needed;
    if (needed && !m_verticalBar && m_paneControl) {
        // The bar becomes a sibling of the pane control, as in Create, so it is placed in the
        // coordinates of m_rect.
        if (plat::mfc::CWnd* parent = plat::mfc::CWnd::FromHandle(plat::GetParent(m_paneControl->m_hWnd))) {
            m_verticalBar = new ScrollBarControl(m_buffer, this, [this](int amount) {
                if (!m_stack)
                    return;
                m_stack->ScrollBy(amount);
                Redraw(); // the pane anew: rows moved, parked rows leave their old place
            });
            m_verticalBar->Create(m_rect.top, m_rect.left, parent, static_cast<plat::UINT>(GetControlId() + 1), true);
        }
    }
    if (!m_verticalBar)
        return;
    if (!needed) {
        m_verticalBar->ShowWindow(plat::SW_HIDE);
        return;
    }
    const int across = plat::GetSystemMetrics(plat::SM_CXVSCROLL);
    m_verticalBar->SetRect(RECT { m_rect.right - across, m_rect.top, m_rect.right, m_rect.bottom });
    plat::SCROLLINFO info {};
    info.cbSize = sizeof info;
    info.fMask = plat::SIF_RANGE | plat::SIF_PAGE | plat::SIF_POS;
    info.nMin = 0;
    // The range includes its end. With total 10 and visible 6 it is 0 to 9 with a page of 6, so
    // the thumb's last position is 9 - 6 + 1 = 4, where the end of the content is just in view.
    info.nMax = total - 1;
    info.nPage = static_cast<plat::UINT>(visible);
    info.nPos = offset;
    m_verticalBar->SetScrollInfo(&info, true);
    // Shown last, so the bar appears with its place and range already set.
    m_verticalBar->ShowWindow(plat::SW_SHOW);
}

IBarComponent* StackPaneComponent::CreateToolbar(const ToolbarFactoryTool& tool) { return tool.CreateInStackPane(*this); }

bool StackPaneComponent::AddComponent(DialogComponent* component, int position)
{
    // Insert takes the place of the base pane's RegisterItem; a pane whose layout manager is no
    // vertical stack refuses every component.
    bool accepted = m_stack && m_stack->Insert(position, component);
    if (accepted && component)
        m_placed.push_back(component);
    return accepted;
}

// The child only reports the pointer; the layout manager knows its row and lights it, until
// OnChildLeave takes the highlight back.
void PaneComponent::OnChildHover(Component* child)
{
    if (m_layout)
        m_layout->HighlightItemRow(child, true);
}

void PaneComponent::OnChildLeave(Component* child)
{
    if (m_layout)
        m_layout->HighlightItemRow(child, false);
}

} // namespace qelan
