/*
 * Passes keyboard moves, the keyboard mode and the initial focus on to the window's layout, and a
 * newly focused element to the scroll callable. Without a layout, moves are dropped and only the
 * mode is remembered.
 */
#include "toolkit/windows/Navigation.h"

#include "toolkit/layout/LayoutManager.h"

namespace qelan {

void CNavigationManager::Navigate(INavigate* from, int direction)
{
    SetKeyboardMode(true);
    if (m_layout)
        m_layout->Navigate(from, direction);
}

bool CNavigationManager::TakeFocus(INavigate* target, int /*direction*/)
{
    if (!m_hasScrollIntoView)
        return false;
    auto* drawable = dynamic_cast<IDraw*>(target);
    if (!drawable)
        return false;
    return m_scrollIntoView(drawable); // an emptied callable throws std::bad_function_call
}

void CNavigationManager::SetKeyboardMode(bool on)
{
    if (on == m_keyboardMode)
        return;
    m_keyboardMode = on;
    if (m_layout)
        m_layout->SetNavigationActive(on);
}

void CNavigationManager::SetNavigateLayout(INavigateLayout* layout)
{
    // Null is ignored, so a layout can be replaced here but not taken away.
    if (layout)
        m_layout = layout;
}

void CNavigationManager::SetScrollIntoView(std::function<bool(IDraw*)> scroll)
{
    m_scrollIntoView = std::move(scroll);
    m_hasScrollIntoView = true;
}

void CNavigationManager::FocusInitial()
{
    if (m_layout)
        m_layout->FocusDefaultItem();
}

} // namespace qelan
