#include "toolkit/components/Component.h"

#include "toolkit/controls/Control.h"
#include "toolkit/graphics/DoubleBuffer.h"
#include "toolkit/windows/SettingsDialog.h"
#include "toolkit/windows/Tooltip.h"

#include <algorithm>

namespace qelan {

Component::Component(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, IDialog* dialog)
    : m_buffer(buffer)
    , m_controlId(id)
    , m_id(id)
    , m_parent(parent)
    , m_navigation(navigation)
    , m_dialog(dialog)
{
    if (m_parent)
        m_parent->AddChild(this);
}

Component::~Component()
{
    // The tooltip goes first, while the control window that owns it still exists; the dialog
    // is being taken down with its components, so its frame flag is left alone.
    m_tooltip.reset();
    // Controls first, then children; each leaves our lists as it goes, so take the lists first.
    std::vector<Control*> controls;
    controls.swap(m_controls);
    for (Control* c : controls)
        delete c;
    std::vector<Component*> children;
    children.swap(m_children);
    for (Component* c : children)
        delete c;
    if (m_parent)
        m_parent->RemoveChild(this);
}

void Component::RemoveControl(Control* control)
{
    m_controls.erase(std::remove(m_controls.begin(), m_controls.end(), control), m_controls.end());
}

void Component::RemoveChild(Component* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void Component::Draw()
{
    if (m_buffer && m_buffer->IsDrawingDeferred())
        return;
    for (Control* c : m_controls)
        c->Draw();
    for (Component* c : m_children)
        c->Draw();
}

void Component::SetRect(const RECT& rect)
{
    if (&rect != &m_rect)
        m_rect = rect;
}

void Component::SetMouseState(int state)
{
    for (Control* c : m_controls) {
        c->SetMouseState(state);
        c->SetDirty(true);
    }
}

void Component::SetDirty(bool dirty)
{
    for (Control* c : m_controls)
        c->SetDirty(dirty);
}

RECT Component::GetParentRect()
{
    if (!m_parent)
        return RECT { 0, 0, 0, 0 };
    return *m_parent->GetRect();
}

void Component::SetVisibleFlagDeep(bool visible)
{
    m_visible = visible;
    for (Control* c : m_controls)
        c->SetVisibleFlag(visible);
    for (Component* c : m_children)
        c->SetVisibleFlag(visible);
}

void Component::ApplyVisibility()
{
    for (Control* c : m_controls)
        c->SetVisible(m_visible);
}

void Component::OnVisibilityChanged()
{
    for (Control* c : m_controls)
        c->SetVisible(m_visible);
    for (Component* c : m_children)
        c->SetVisible(m_visible);
    if (m_parent)
        m_parent->Draw();
    if (m_buffer)
        m_buffer->Present(this);
}

void Component::OnTextChanged()
{
    for (Control* c : m_controls)
        c->SetWidgetText(m_text);
}

void Component::CreateAt(plat::HWND parentWindow, const RECT& area)
{
    Create(parentWindow, area);
    OnEnabledChanged();
    OnTextChanged();
}

IDialog* Component::GetDialog()
{
    if (m_dialog)
        return m_dialog;
    Component* root = this;
    while (root->m_parent)
        root = root->m_parent;
    return root->m_dialog;
}

void Component::ShowInfo(plat::POINT screenPoint)
{
    if (auto* main = dynamic_cast<IMainDialog*>(GetDialog()))
        main->ShowInfoWindow(GetName(), screenPoint, this);
}

void Component::CreateTooltip(plat::mfc::CWnd* owner, plat::POINT screenPoint)
{
    if (m_tooltip || m_name.empty())
        return;
    m_tooltip = std::make_unique<Tooltip>(m_name, screenPoint, owner);
    if (IDialog* dialog = GetDialog())
        m_savedFramePainting = dialog->ExchangeFramePainting(false);
    m_tooltip->Create();
}

void Component::DestroyTooltip()
{
    if (!m_tooltip)
        return;
    m_tooltip.reset(); // destroys the window
    if (IDialog* dialog = GetDialog())
        dialog->ExchangeFramePainting(m_savedFramePainting);
}

void Component::SetKeyboardMode(bool on)
{
    if (m_navigation)
        m_navigation->SetKeyboardMode(on);
}

bool Component::IsKeyboardMode() { return m_navigation && m_navigation->IsKeyboardMode(); }

void Component::Navigate(INavigate* from, int direction)
{
    SetKeyboardMode(true);
    if (TakeFocus(from, direction))
        return;
    if (m_parent)
        m_parent->Navigate(this, direction);
    else if (m_navigation)
        m_navigation->Navigate(this, direction);
}

bool Component::TakeFocus(INavigate* from, int direction)
{
    if (direction < 0 || direction > 7)
        return false;
    auto offerControl = [&](Control* c) {
        if (!c->TakeFocus(from, direction))
            return false;
        if (m_navigation)
            m_navigation->TakeFocus(c, direction);
        return true;
    };
    bool backwards = direction == kUp || direction == kLeft;
    auto controlAt = std::find_if(m_controls.begin(), m_controls.end(),
                                  [&](Control* c) { return static_cast<INavigate*>(c) == from; });
    if (!backwards) {
        std::size_t firstControl = 0, firstChild = 0;
        bool offerControls = true;
        if (from) {
            if (controlAt != m_controls.end() && controlAt + 1 != m_controls.end()) {
                firstControl = static_cast<std::size_t>(controlAt - m_controls.begin()) + 1;
            } else {
                offerControls = false;
                auto childAt = std::find_if(m_children.begin(), m_children.end(),
                                            [&](Component* c) { return static_cast<INavigate*>(c) == from; });
                if (childAt == m_children.end())
                    return false; // the last control, or found nowhere
                firstChild = static_cast<std::size_t>(childAt - m_children.begin()) + 1;
            }
        }
        if (offerControls)
            for (std::size_t i = firstControl; i < m_controls.size(); ++i)
                if (offerControl(m_controls[i]))
                    return true;
        for (std::size_t i = firstChild; i < m_children.size(); ++i)
            if (m_children[i]->TakeFocus(from, direction))
                return true;
        return false;
    }
    std::ptrdiff_t start = controlAt != m_controls.end() ? (controlAt - m_controls.begin()) - 1
                                                         : static_cast<std::ptrdiff_t>(m_controls.size()) - 1;
    for (std::ptrdiff_t i = start; i >= 0; --i)
        if (offerControl(m_controls[static_cast<std::size_t>(i)]))
            return true;
    for (std::ptrdiff_t i = static_cast<std::ptrdiff_t>(m_children.size()) - 1; i >= 0; --i)
        if (m_children[static_cast<std::size_t>(i)]->TakeFocus(from, direction))
            return true;
    return false;
}

} // namespace qelan
