#include "components/Panes.h"

#include "components/DialogComponent.h"
#include "controls/DialogControls.h"
#include "layout/PaneLayouts.h"
#include "windows/SettingsDialog.h"

#include "plat/mfc/AfxWnd.h"

namespace qelan {

PaneComponent::PaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                             int layoutKind, IDialog* dialog)
    : Component(buffer, navigation, id, parent, dialog)
    , m_layoutKind(layoutKind)
    , m_layout(CreatePaneLayoutManager(layoutKind))
{
}

PaneComponent::~PaneComponent()
{
    if (m_layoutOwned)
        delete m_layout;
}

void PaneComponent::SetTitle(const std::wstring& title)
{
    if (title == m_title)
        return;
    m_title = title;
    if (m_paneControl)
        m_paneControl->SetTitle(title);
}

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
}

bool PaneComponent::AddComponent(Component* component, int position)
{
    bool accepted = m_layout && m_layout->RegisterItem(position, component);
    if (accepted && component)
        m_placed.push_back(component);
    return accepted;
}

void PaneComponent::Redraw()
{
    Draw();
    if (m_buffer)
        m_buffer->Present(this);
}

void PaneComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_layoutKind == 6)
        if (auto* dialog = dynamic_cast<SettingsDialog*>(GetDialog()))
            m_dialogStyle = dialog->GetKind();
    CreatePaneControl(parentWindow, area);
}

void PaneComponent::ArrangeChildren()
{
    if (!m_paneControl || !m_layout)
        return;
    for (Component* child : m_placed)
        if (m_layout->AcceptsItem(child)) {
            child->CreateAt(m_paneControl->m_hWnd, RECT { 0, 0, 0, 0 });
            child->ApplyVisibility();
        }
    m_layout->Arrange();
    m_layout->RefreshLayout();
}

void PaneComponent::SetRect(const RECT& rect)
{
    if (SameRect(rect, m_rect))
        return;
    m_rect = rect;
    if (m_paneControl)
        m_paneControl->SetRect(rect);
}

void PaneComponent::Navigate(INavigate* from, int direction)
{
    SetKeyboardMode(true);
    if (m_layout && m_layout->Navigate(from, direction))
        return;
    if (m_parent && m_parent->GetId() != 22 && m_parent->GetId() != 23) {
        m_parent->Navigate(this, direction);
        return;
    }
    if (from && from->QueryNavigationFlag()) {
        if (direction == kTab)
            direction = kLeaveTab;
        else if (direction == kShiftTab)
            direction = kLeaveShiftTab;
    }
    if (m_navigation)
        m_navigation->Navigate(this, direction);
}

bool PaneComponent::TakeFocus(INavigate* from, int direction)
{
    if (direction < 0 || direction > 7)
        return false;
    if (!from)
        return m_layout ? m_layout->Navigate(nullptr, direction) : false;
    return Component::TakeFocus(from, direction);
}

StackPaneComponent::StackPaneComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                       Component* parent, int layoutKind, IDialog* dialog)
    : PaneComponent(buffer, navigation, id, parent, layoutKind, dialog)
    , m_stack(dynamic_cast<VerticalStackPaneLayoutManager*>(m_layout))
{
}

bool StackPaneComponent::AddComponent(DialogComponent* component, int position)
{
    bool accepted = m_stack && m_stack->Insert(position, component);
    if (accepted && component)
        m_placed.push_back(component);
    return accepted;
}

} // namespace qelan
