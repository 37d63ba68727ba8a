/*
 * Keeps a card's title, description, image and overlay icons in the component and forwards a
 * change to the window control once there is one. Setters can therefore run before or after
 * Create, because CreateControl replays the stored face onto a new control. Clicks come back from
 * the control through lambdas, are packed into an ActionEvent and go to the callbacks given at
 * construction. The dual card reuses this storage and creation path, but picks its callback by the
 * part of the control that was hit.
 */
#include "toolkit/components/LayoutButton.h"

#include "toolkit/components/ButtonEvent.h"
#include "toolkit/controls/LayoutButtonControls.h"

namespace qelan {

LayoutButtonComponent::LayoutButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                             Component* parent, ItemsActionCallback* click,
                                             ItemsActionCallback* rightClick)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_click(click)
    , m_rightClick(rightClick)
{
}

ItemList LayoutButtonComponent::GetValue() { return { Item(0, 0, m_title), Item(0, 0, m_description) }; }

void LayoutButtonComponent::SetValue(ItemList items)
{
    // An empty list leaves both texts as they are, and a single item changes the title alone.
    if (!items.empty())
        SetTitle(items[0].text);
    // The description takes the image's alignment here, replacing the one an earlier
    // SetDescription stored.
    if (items.size() > 1)
        SetDescription(items[1].text, m_imageAlignment);
}

void LayoutButtonComponent::SetTitle(const std::wstring& title)
{
    m_title = title;
    if (m_control)
        m_control->SetLabel(title);
}

void LayoutButtonComponent::SetDescription(const std::wstring& text, int alignment)
{
    m_description = text;
    m_descriptionAlignment = alignment;
    if (m_control)
        m_control->SetDescription(text, alignment);
}

void LayoutButtonComponent::SetIcon(int position, int imageId)
{
    // A second icon for the same position replaces the first; the control is sent the whole map,
    // not just the change.
    m_icons[position] = imageId;
    if (m_control)
        m_control->SetOverlays(m_icons);
}

void LayoutButtonComponent::SetImage(int imageId, int alignment)
{
    m_imageId = imageId;
    m_imageAlignment = alignment;
    if (m_control)
        m_control->SetImage(imageId, alignment);
}

void LayoutButtonComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void LayoutButtonComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void LayoutButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    CreateControl(new LayoutButtonControl(
                      m_buffer, this, [this] { OnClicked(); }, [this](plat::POINT) { OnRightClicked(); }),
                  parentWindow, area);
}

void LayoutButtonComponent::CreateControl(LayoutButtonControl* control, plat::HWND parentWindow, const RECT& area)
{
    m_control = control;
    // Top comes before left in this call, the reverse of a POINT's order.
    if (!m_control->Create(m_title, area.top, area.left, plat::mfc::CWnd::FromHandle(parentWindow),
                           static_cast<plat::UINT>(GetControlId())))
        return;
    m_control->SetLabel(m_title);
    m_control->SetDescription(m_description, m_descriptionAlignment);
    m_control->SetImage(m_imageId, m_imageAlignment);
    m_control->SetOverlays(m_icons);
}

void LayoutButtonComponent::OnClicked()
{
    if (!m_click)
        return;
    ActionEvent event = ButtonClickEvent(*this, *GetRect(), m_control ? m_control->m_hWnd : nullptr);
    m_click->Execute(this, &event);
}

void LayoutButtonComponent::OnRightClicked()
{
    // A right click takes its rectangle from the control, so unlike a left click it cannot be
    // reported without one.
    if (!m_rightClick || !m_control)
        return;
    ActionEvent event = ButtonClickEvent(*this, *m_control->GetRect(), m_control->m_hWnd);
    m_rightClick->Execute(this, &event);
}

DualLayoutButtonComponent::DualLayoutButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                     Component* parent, ItemsActionCallback* first,
                                                     ItemsActionCallback* second)
    : LayoutButtonComponent(buffer, navigation, id, parent, first, second)
    , m_first(first)
    , m_second(second)
{
}

void DualLayoutButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    CreateControl(new DualLayoutButtonControl(m_buffer, this, [this] { OnDualClicked(); }), parentWindow, area);
}

void DualLayoutButtonComponent::OnDualClicked()
{
    // The cast relies on this class's own Create, which puts a DualLayoutButtonControl into
    // m_control.
    auto* dual = static_cast<DualLayoutButtonControl*>(m_control);
    int part = dual->GetClickedPart();
    // Part 2 runs the first callback and part 3 the second; another part, or a half whose callback
    // is null, ends here without an event.
    ItemsActionCallback* callback = part == 2 ? m_first : part == 3 ? m_second : nullptr;
    if (!callback)
        return;
    ActionEvent event = ButtonClickEvent(*this, *GetRect(), dual->m_hWnd);
    // The dual card reports an empty parent area, whatever ButtonClickEvent put there.
    event.parentArea = RECT { 0, 0, 0, 0 };
    callback->Execute(this, &event);
}

} // namespace qelan
