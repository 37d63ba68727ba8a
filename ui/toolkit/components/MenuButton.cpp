/*
 * Keeps the draw state of a menu row's button tied to whether the button is enabled: once its
 * control exists, a state change, an enable change and creation all end in 5 for enabled or 4 for
 * disabled.
 */
#include "toolkit/components/MenuButton.h"

#include "toolkit/controls/ButtonControls.h"

namespace qelan {

MenuButtonComponent::MenuButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    Component* parent, const Item& item, ItemsActionCallback* callback)
    : PushButtonComponent(buffer, navigation, id, parent, item, callback)
{
}

void MenuButtonComponent::SetState(int state)
{
    m_menuState = state;
    if (!m_button)
        return;
    // Passing only: given state 2, OnEnabledChanged below replaces the 2 with 5 or 4, as
    // IsEnabled() answers.
    m_button->SetDrawState(state);
    m_enabled = state != 0 && state != 4;
    OnEnabledChanged();
    m_button->SetEnabled(IsEnabled());
}

void MenuButtonComponent::OnEnabledChanged()
{
    if (!m_button)
        return;
    m_button->SetEnabled(m_enabled);
    m_menuState = IsEnabled() ? 5 : 4;
    m_button->SetDrawState(m_menuState);
}

void MenuButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_button)
        return;
    auto* control = new MenuButtonControl(m_buffer, this, m_item, [this] { OnClicked(); });
    m_button = control;
    // Only the area's top left corner counts here; the width comes from the caption.
    control->Create(area.top, area.left, plat::mfc::CWnd::FromHandle(parentWindow),
                    static_cast<plat::UINT>(GetControlId()));
    control->SetEnabled(IsEnabled());
    m_menuState = IsEnabled() ? 5 : 4;
    control->SetDrawState(m_menuState);
}

} // namespace qelan
