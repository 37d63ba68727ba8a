/*
 * Runs plain, menu, drop-down and multi-column lists on one pattern: the component holds the rows,
 * makes its control in Create and passes selections to a callback as a ChangeEvent. The
 * single-column forms share ListBoxComponent and differ in the control MakeControl returns, the
 * row height and the number of visible rows. Their control works on a pointer to the component's
 * items, so replacing the items has to be followed by FillItems. The multi-column list hands its
 * rows to the control with SetRows instead.
 */
#include "toolkit/components/ListComponents.h"

#include "toolkit/controls/ListControls.h"
#include "toolkit/graphics/Dpi.h"

#include "plat/Controls.h"

#include <new>

namespace qelan {

// The kind serves here just to choose the row height: 2 and 3 give 45 units before scaling, other
// kinds 35.
ListBoxComponent::ListBoxComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                   int kind, ItemsChangedCallback* selection, ItemDeleteCallback* deleteCallback,
                                   ItemList items)
    : DialogComponent(buffer, navigation, id, parent)
    , m_selection(selection)
    , m_delete(deleteCallback)
    , m_items(std::move(items))
    , m_itemHeight(kind == 2 || kind == 3 ? ScaleY(45) : ScaleY(35))
{
}

void ListBoxComponent::SetValue(ItemList items)
{
    m_items = std::move(items);
    if (m_list)
        m_list->FillItems(); // the rows are the new items
}

void ListBoxComponent::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (m_list)
        m_list->SetRect(rect);
}

// The control gets the address of m_items, not a copy, and both lambdas capture this, so the
// component has to outlive the control's use of them. The nothrow new can return null, which
// Create tests for.
ListBoxControl* ListBoxComponent::MakeControl()
{
    return new (std::nothrow) ListBoxControl(
        m_buffer, this, [this](ItemList chosen) { OnSelection(std::move(chosen)); },
        [this](const Item& item, int row) { return OnDeleteRequest(item, row); }, &m_items, m_itemHeight);
}

void ListBoxComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (!m_list) {
        m_list = MakeControl();
        if (!m_list)
            return;
    }
    // The window, not the pointer, marks a finished Create: a control that has no window yet goes
    // through the steps below again.
    if (m_list->m_hWnd) {
        m_list->FillItems(); // a second Create fills the same list again
        return;
    }
    // A pop-up list window brings its own list box; elsewhere the list makes one in the pane.
    plat::HWND popup = plat::GetParent(parentWindow);
    // CreateList runs when there is no pop-up, when the pop-up has no item with that id, or when
    // taking over that item fails.
    if (!popup || !plat::GetDlgItem(popup, kPopupListId)
        || !m_list->SubclassDlgItem(static_cast<plat::UINT>(kPopupListId), plat::mfc::CWnd::FromHandle(popup)))
        m_list->CreateList(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
    m_list->FillItems();
}

int ListBoxComponent::GetPreferredValueWidth() { return ScaleX(150); }

// The result is -1 while there is no control to measure.
int ListBoxComponent::GetTotalWidth() { return m_list ? m_list->MeasureWidth() : -1; }

int ListBoxComponent::GetPreferredHeight()
{
    // With 35-pixel rows and 5.5 visible, three items give 105 and five give 175, but ten give
    // 192, cut from 192.5.
    auto n = static_cast<float>(m_items.size());
    if (m_visibleRows >= n)
        return static_cast<int>(m_items.size()) * m_itemHeight;
    return static_cast<int>(static_cast<float>(m_itemHeight) * m_visibleRows);
}

void ListBoxComponent::OnSelection(ItemList chosen)
{
    if (!m_selection)
        return;
    // The old value is the full item list and not the previous selection; the new value holds the
    // chosen items.
    ChangeEvent<ItemList> event { m_items, std::move(chosen) };
    m_selection->Execute(static_cast<IListBoxComponent*>(this), &event);
}

// Grants the request when there is no delete callback or when the callback answers 0. The row's
// range and its equality with the item are tested after the callback, against the list as it then
// stands, and a mismatch turns the answer into false. The result thus tells the control whether
// the item really left m_items.
bool ListBoxComponent::OnDeleteRequest(const Item& item, int row)
{
    bool granted = true;
    if (m_delete) {
        ChangeEvent<Item> event { item, item };
        granted = m_delete->Execute(static_cast<IListBoxComponent*>(this), &event) == 0;
    }
    // Exactly the row asked for goes, also when other items are equal to it.
    if (granted && row >= 0 && row < static_cast<int>(m_items.size()) && m_items[static_cast<std::size_t>(row)] == item)
        m_items.erase(m_items.begin() + row);
    else
        granted = false;
    if (m_list && m_list->m_hWnd) {
        int top = static_cast<int>(m_list->SendMessage(plat::LB_GETTOPINDEX));
        int n = static_cast<int>(m_items.size());
        // The pop-up is the window the list lives in, whether it brought the list box or the
        // list made its own in the pop-up's pane.
        plat::HWND popup = plat::GetAncestor(m_list->m_hWnd, plat::GA_ROOT);
        // n is the count after the deletion. The height comparison skips the resize when the
        // list's rectangle already has the preferred height, as it can after a refused request.
        if (n <= 5 && GetPreferredHeight() + m_rect.top != m_rect.bottom && popup && popup != m_list->m_hWnd) {
            RECT r {};
            plat::GetWindowRect(popup, &r);
            // With 40-pixel rows and 5.5 visible, six items take 220, five take 200 and four take
            // 160, so the step to five items removes half a row and later steps a whole one.
            int shrink = n == 5 ? m_itemHeight / 2 : m_itemHeight;
            plat::SetWindowPos(popup, nullptr, 0, 0, r.right - r.left, r.bottom - r.top - shrink,
                               plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
            return granted;
        }
        // Scrolls back so that the last five rows fill the view: with eight items left and row 4
        // on top just four remain, so row 3 becomes the top.
        if (n > 5 && n - top < 5)
            m_list->SendMessage(plat::LB_SETTOPINDEX, static_cast<plat::WPARAM>(n - 5));
    }
    SetRect(m_rect);
    return granted;
}

MenuListComponent::MenuListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                     ItemsChangedCallback* selection, ItemList items)
    : ListBoxComponent(buffer, navigation, id, parent, 4, selection, nullptr, std::move(items))
{
    // Replaces the height the base constructor chose for kind 4. The control is made later, in
    // Create, so it still receives this value.
    m_itemHeight = ScaleY(29);
    m_visibleRows = 15.0f;
}

ListBoxControl* MenuListComponent::MakeControl()
{
    return new (std::nothrow) MenuListControl(m_buffer, this, [this](ItemList chosen) { OnSelection(std::move(chosen)); },
                                              &m_items, m_itemHeight);
}

} // namespace qelan

namespace qelan {

DropDownListComponent::DropDownListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, ItemsChangedCallback* selection, ItemList items)
    : ListBoxComponent(buffer, navigation, id, parent, 4, selection, nullptr, std::move(items))
{
    m_itemHeight = ScaleY(18);
    m_visibleRows = 11.0f;
}

// m_itemHeight is not passed to this control; in this form it feeds the component's height
// calculation.
ListBoxControl* DropDownListComponent::MakeControl()
{
    return new (std::nothrow) DropDownListControl(m_buffer, this,
                                                  [this](ItemList chosen) { OnSelection(std::move(chosen)); }, &m_items);
}

} // namespace qelan

#include "toolkit/controls/TableControls.h"

#include <algorithm>

namespace qelan {

MultiColumnListComponent::MultiColumnListComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                   Component* parent, MultipleItem header, int columns, RowList rows,
                                                   RowsChangedCallback* callback, int noHeader)
    : DialogComponent(buffer, navigation, id, parent)
    , m_header(std::move(header))
    , m_rows(std::move(rows))
    , m_callback(callback)
    , m_noHeader(noHeader)
{
    // Header texts decide the column count before the argument does: three texts with columns 5
    // give 3. Without texts a count of 0 becomes 1.
    m_columns = !m_header.texts.empty() ? static_cast<int>(m_header.texts.size()) : columns == 0 ? 1 : columns;
}

void MultiColumnListComponent::SetValue(RowList rows)
{
    m_rows = std::move(rows);
    if (m_list)
        m_list->SetRows(m_rows);
}

void MultiColumnListComponent::SetRect(const RECT& rect)
{
    m_rect = rect;
    if (m_list)
        m_list->SetRect(rect);
}

void MultiColumnListComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_list)
        return;
    // Hiding the header passes an empty one to the control, while m_columns keeps the count taken
    // from the real header.
    MultipleItem header = m_noHeader ? MultipleItem {} : m_header;
    m_list = new (std::nothrow) MultiColumnListControl(
        m_buffer, this, area, header, m_columns, m_rows, [this](RowList& selected) { OnSelection(selected); }, true);
    if (!m_list)
        return;
    if (!m_percentages.empty())
        m_list->SetColumnWidthPercentages(m_percentages);
    m_list->Create(area, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
    // SetSelection just stores row numbers; they reach the control here, after its Create call.
    m_list->SetSelection(m_selection);
}

void MultiColumnListComponent::SetColumnWidthPercentages(std::vector<int> percentages)
{
    m_percentages = std::move(percentages);
    if (m_list)
        m_list->SetColumnWidthPercentages(m_percentages);
}

// Gives 120 before the control exists and 80 afterwards, where the clamp raises 0 to its lower
// bound.
int MultiColumnListComponent::GetPreferredValueWidth() { return std::clamp(m_list ? 0 : 120, 80, 300); }

// Five scaled rows plus 23 unscaled pixels: 143 when ScaleY(24) is 24.
int MultiColumnListComponent::GetPreferredHeight() { return 5 * ScaleY(24) + 23; }

// Clearing the pointer lets a later Create build a new control from the rows, header and
// percentages kept here.
void MultiColumnListComponent::DestroyControls()
{
    delete m_list;
    m_list = nullptr;
}

void MultiColumnListComponent::OnSelection(RowList& selected)
{
    if (!m_callback)
        return;
    // The old value stays empty; the callback learns the selected rows from the new value.
    ChangeEvent<RowList> event { {}, selected };
    m_callback->Execute(this, &event);
}

} // namespace qelan
