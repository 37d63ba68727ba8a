/*
 * Forwards each request for a tile to whichever toolkit component stands behind it: a spinner, a
 * toggle or a container. The constructor used fixes the component and the kind, and later calls
 * test one or both, so a request that does not fit the tile, or whose component is null, ends
 * without effect. Container tiles also act through the widgets registered by AddWidget, whose
 * order decides which one is the first and which the second check box. The callbacks are the
 * objects this class owns; the component and widget pointers are borrowed.
 */
#include "view/MorvuiTile.h"

#include "toolkit/components/ContainerTile.h"
#include "toolkit/components/FieldComponents.h"
#include "toolkit/components/MainComponents.h"
#include "toolkit/components/TileValueComponents.h"

namespace {

// The one-line value item of a tile: id 1, the value, not selected, then off, on, on.
qelan::Item ValueItem(const std::wstring& text, unsigned short value)
{
    return qelan::Item(1, value, text, false, false, true);
}

} // namespace

MorvuiTile::MorvuiTile(qelan::IContainerTile* container, qelan::IStaticContent* staticContent)
    : m_container(container)
    , m_kind(kContainer)
    , m_staticContent(staticContent)
{
}

MorvuiTile::MorvuiTile(qelan::ISpinnerTile* spinner)
    : m_spinner(spinner)
    , m_kind(kNumeric)
{
}

// The kind is stored unchecked. It must be kDiscrete or kComposedToggle, because GetText,
// IsEnabled and SetEnabled reach the toggle for these two kinds alone.
MorvuiTile::MorvuiTile(qelan::IToggleTile* toggle, int kind)
    : m_toggle(toggle)
    , m_kind(kind)
{
}

MorvuiTile::~MorvuiTile()
{
    // The explicit resets delete the callbacks in this order; left to the members' own
    // destruction, they would go in reverse order of declaration.
    m_numericCallback.reset();
    m_discreteCallback.reset();
    m_booleanCallback.reset();
    m_composedCallback.reset();
    m_firstDestinationCheckBoxCallback.reset();
    m_secondDestinationCheckBoxCallback.reset();
    m_destinationComboBoxCallback.reset();
}

void MorvuiTile::AddWidget(qelan::IWidget* widget)
{
    // Dropping null here lets SetWidgetsEnabled call each stored pointer without a test. Positions
    // count stored widgets, so a dropped one takes no index.
    if (widget)
        m_widgets.push_back(widget);
}

std::wstring MorvuiTile::GetText() const
{
    if ((m_kind != kDiscrete && m_kind != kComposedToggle) || !m_toggle)
        return {};
    qelan::ItemList items = m_toggle->GetValue();
    return items.empty() ? std::wstring() : items.front().text;
}

bool MorvuiTile::IsEnabled() const
{
    if ((m_kind == kDiscrete || m_kind == kComposedToggle) && m_toggle)
        return m_toggle->IsEnabled();
    return true;
}

void MorvuiTile::SetEnabled(bool enabled, bool componentLevel)
{
    switch (m_kind) {
    case kDiscrete:
    case kComposedToggle:
        if (!m_toggle)
            return;
        if (componentLevel) {
            // The component's own state, posted to its control.
            if (auto* component = dynamic_cast<qelan::ToggleTileComponent*>(m_toggle))
                component->SetEnabledAsync(enabled);
            else
                m_toggle->SetEnabled(enabled);
        } else {
            m_toggle->SetEnabled(enabled);
        }
        return;
    case kNumeric:
        if (m_spinner)
            m_spinner->SetEnabled(enabled);
        return;
    case kContainer:
        // With widgets present, the container itself is left alone and the enable lock applies.
        // Without widgets, the container is switched directly and the lock is not consulted.
        if (m_widgets.empty()) {
            if (m_container)
                m_container->SetEnabled(enabled);
        } else {
            SetWidgetsEnabled(enabled);
        }
        return;
    default:
        return;
    }
}

void MorvuiTile::SetWidgetsEnabled(bool enabled)
{
    // The lock blocks enabling but lets disabling through, so a locked tile can still be greyed
    // out.
    if (m_enableLock && enabled)
        return;
    for (qelan::IWidget* widget : m_widgets)
        widget->SetEnabled(enabled);
}

void MorvuiTile::SetToggleValue(const std::wstring& text, unsigned short value, int state)
{
    if (m_toggle) {
        // State 0 gives style 4, state 1 gives style 2, and any other state, such as 2, gives
        // style 5.
        const int style = state == 0 ? 4 : state == 1 ? 2 : 5;
        m_toggle->SetItem(ValueItem(text, value), style);
    } else if (m_container) {
        // A container has no toggle item to change, so text and value are unused and the state
        // alone decides: 0 disables the widgets, 1 or 2 enables them unless locked.
        SetWidgetsEnabled(state != 0);
    }
}

void MorvuiTile::SetContainerValue(const std::wstring& text, unsigned short value)
{
    if (!m_container || !m_staticContent)
        return;
    m_staticContent->SetValue({ ValueItem(text, value) });
    qelan::ItemList items = m_container->GetValue();
    // The container's first item goes before the new text: "Scale" and "100%" give "Scale 100%".
    // With no items, the text stands alone.
    std::wstring shown = items.empty() ? text : items.front().text + L" " + text;
    if (!shown.empty())
        m_container->SetText(shown);
}

void MorvuiTile::SetSpinnerValue(int value, int /*state*/)
{
    // The toolkit's spinner tile draws its value in one state; the refresh state has no look.
    if (m_spinner)
        m_spinner->SetValue(value);
}

void MorvuiTile::MarkFirstItem()
{
    if (m_spinner || !m_toggle)
        return;
    // The item is read back and sent again with style 3, so its text and value stay as they were.
    qelan::ItemList items = m_toggle->GetValue();
    if (!items.empty())
        m_toggle->SetItem(items.front(), 3);
}

void MorvuiTile::SetFirstCheckBoxItems(const qelan::ItemList& items)
{
    if (m_kind != kContainer || m_widgets.empty())
        return;
    if (auto* box = dynamic_cast<qelan::ICheckBox*>(m_widgets[0]))
        box->SetValue(items);
}

void MorvuiTile::SetSecondCheckBoxItems(const qelan::ItemList& items)
{
    if (m_kind != kContainer || m_widgets.size() < 2)
        return;
    if (auto* box = dynamic_cast<qelan::ICheckBox*>(m_widgets[1]))
        box->SetValue(items);
}

void MorvuiTile::SetSecondCheckBoxEnabled(bool enabled)
{
    // The size is tested before index 1 is read. This path does not look at the enable lock, so it
    // can enable the box on a locked tile.
    if (m_kind != kContainer || m_widgets.size() < 2)
        return;
    if (auto* box = dynamic_cast<qelan::ICheckBox*>(m_widgets[1]))
        box->SetEnabled(enabled);
}

// Each of these setters deletes the callback held before. The argument must come from new and must
// not be the pointer already held, since reset would delete it and keep its address.
void MorvuiTile::SetNumericCallback(qelan::IntChangedCallback* callback) { m_numericCallback.reset(callback); }
void MorvuiTile::SetDiscreteCallback(qelan::ItemsActionCallback* callback) { m_discreteCallback.reset(callback); }
void MorvuiTile::SetBooleanCallback(qelan::ItemsActionCallback* callback) { m_booleanCallback.reset(callback); }
void MorvuiTile::SetComposedCallback(qelan::ItemsActionCallback* callback) { m_composedCallback.reset(callback); }
void MorvuiTile::SetDestinationCheckBoxCallback(qelan::ItemsChangedCallback* callback)
{
    m_firstDestinationCheckBoxCallback.reset(callback);
}
void MorvuiTile::SetSecondDestinationCheckBoxCallback(qelan::ItemsChangedCallback* callback)
{
    m_secondDestinationCheckBoxCallback.reset(callback);
}
void MorvuiTile::SetDestinationComboBoxCallback(qelan::ItemsChangedCallback* callback)
{
    m_destinationComboBoxCallback.reset(callback);
}
