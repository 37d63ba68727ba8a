/*
 * Keeps the entries and the selection of a combo box row, whether or not its control exists. Until
 * Create has run, the row answers from m_items and m_selected; Create makes the control through
 * the subclass's MakeControl and hands it that stored state. From then on GetValue asks the
 * control, and a choice made in it comes back through OnChosen, where the callback decides whether
 * m_selected follows.
 */
#include "toolkit/components/ComboComponents.h"

#include "toolkit/controls/ComboControls.h"
#include "toolkit/graphics/Dpi.h"
#include "toolkit/graphics/Metrics.h"

#include "plat/WinUser.h"

#include <algorithm>
#include <new>

namespace qelan {

ComboRowComponent::ComboRowComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                     ItemsChangedCallback* callback, bool fitWidth)
    : DialogComponent(buffer, navigation, id, parent)
    , m_callback(callback)
    , m_fitWidth(fitWidth)
{
}

ItemList ComboRowComponent::GetValue()
{
    if (!m_combo)
        return { m_selected };
    Item current = m_combo->GetSelectedItem();
    if (current == Item::Default())
        return {};
    return { current };
}

void ComboRowComponent::SetValue(ItemList value)
{
    m_selected = Item::Default();
    if (value.empty())
        return; // the control goes on showing its entry
    // Just the first element counts, and it must be in m_items; an unknown entry leaves the
    // default, which the control is then given as well.
    if (std::find(m_items.begin(), m_items.end(), value.front()) != m_items.end())
        m_selected = value.front();
    if (m_combo)
        m_combo->SetSelectedItem(m_selected);
}

void ComboRowComponent::SetItems(ItemList items)
{
    m_items = std::move(items);
    m_selected = Item::Default();
    // The first flagged entry wins: with flags on the second and fourth, the second is stored.
    for (const Item& item : m_items)
        if (item.selected) {
            m_selected = item;
            break;
        }
    if (m_combo)
        m_combo->SetItems(m_items);
}

int ComboRowComponent::GetPreferredHeight() { return GetMetrics().thumbHeight + 2 * 1 + 4 + 4; }

int ComboRowComponent::GetPreferredValueWidth()
{
    int w = m_combo ? m_combo->GetContentWidth() + ScaleX(14) + 2 * 1 + ScaleX(8) : ScaleX(160);
    // Kept between the scaled 80 and 300: if ScaleX changes nothing, content 40 wide gives 64 and
    // so 80, content 350 wide gives 374 and so 300.
    return std::min(std::max(w, ScaleX(80)), ScaleX(300));
}

void ComboRowComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    DialogComponent::Create(parentWindow, area);
    if (m_combo)
        return;
    m_combo = MakeControl();
    if (!m_combo)
        return;
    int left = area.left + ScaleX(14) - 1;
    RECT r { left, area.top + 4 - 1, left + GetPreferredValueWidth(), area.bottom + 1 - 4 };
    m_combo->Create(r, plat::mfc::CWnd::FromHandle(parentWindow), static_cast<plat::UINT>(GetControlId()));
    m_combo->SetItems(m_items);
    m_combo->SetSelectedItem(m_selected);
    PassMarksTo(m_combo);
    // Kinds that answer false still get their enabled state from CreateAt, which calls
    // OnEnabledChanged after Create.
    if (GivesEnabledOnCreate())
        m_combo->SetEnabled(IsEnabled());
}

void ComboRowComponent::SetRect(const RECT& rect)
{
    DialogComponent::SetRect(rect);
    if (m_combo)
        m_combo->SetRect(
            RECT { rect.left + GetValueColumnLeft() - 1, rect.top + 4 - 1, rect.right + 1 - ScaleX(8), rect.bottom + 1 - 4 });
}

void ComboRowComponent::DestroyControls()
{
    // With the pointer null, GetValue falls back on m_selected and a later Create can make a new
    // control.
    delete m_combo;
    m_combo = nullptr;
}

void ComboRowComponent::OnEnabledChanged()
{
    if (m_combo)
        m_combo->SetEnabled(IsEnabled());
}

void ComboRowComponent::OnStateChanged(int state)
{
    ApplyStateFlags(state, false);
    PassStateTo(m_combo);
}

// Choosing the stored entry again does not reach the callback. Zero from the callback accepts the
// choice; after another result StoredSelection still gives the last accepted entry. Needs a
// non-null m_callback.
void ComboRowComponent::OnChosen(Item item)
{
    if (item == m_selected)
        return;
    ChangeEvent<ItemList> event { { m_selected }, { item } };
    if (m_callback->Execute(static_cast<IComboBoxDialogComponent*>(this), &event) == 0)
        m_selected = item; // a refusal leaves the control showing the new entry
}

ComboBoxDialogComponent::ComboBoxDialogComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, ItemsChangedCallback* callback, bool fitWidth,
                                                 bool editable)
    : ComboRowComponent(buffer, navigation, id, parent, callback, fitWidth)
    , m_editable(editable)
{
}

ComboBoxBaseControl* ComboBoxDialogComponent::MakeControl()
{
    // The lambda holds a pointer to this row, so the control must not outlive it. A failed
    // allocation gives null, which Create checks.
    return new (std::nothrow) ComboBoxControl(m_buffer, this, [this](Item item) { OnChosen(std::move(item)); },
                                              m_fitWidth, m_editable);
}

ComboBoxBaseControl* MediaComboBoxDialogComponent::MakeControl()
{
    return new (std::nothrow) MediaComboBoxControl(m_buffer, this, [this](Item item) { OnChosen(std::move(item)); },
                                                   m_fitWidth);
}

ComboBoxBaseControl* ComboBoxSortedDialogComponent::MakeControl()
{
    return new (std::nothrow) ComboBoxSortedControl(
        m_buffer, this, [this](Item item) { OnItemChosen(std::move(item)); }, m_fitWidth);
}

} // namespace qelan
