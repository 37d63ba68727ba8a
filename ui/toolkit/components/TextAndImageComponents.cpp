#include "toolkit/components/TextAndImageComponents.h"

#include "toolkit/controls/PassiveControls.h"
#include "toolkit/controls/StaticControls.h"
#include "toolkit/controls/TextLinkControls.h"

namespace qelan {

namespace {
plat::mfc::CWnd* Wnd(plat::HWND window) { return plat::mfc::CWnd::FromHandle(window); }
} // namespace

ImageComponent::ImageComponent(
    IDoubleBuffer* buffer, CNavigationManager* navigation, int id, const std::wstring& path, Component* parent)
    : Component(buffer, navigation, id, parent, nullptr), m_path(path)
{
}

void ImageComponent::SetValue(std::wstring path)
{
    m_path = std::move(path);
    if (m_control)
        m_control->SetFileName(m_path);
}

void ImageComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void ImageComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new ImageControl(m_buffer, this, m_path);
    m_control->Create(area.top, area.left, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
}

StaticTextComponent::StaticTextComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    const std::wstring& text, Component* parent, int style)
    : Component(buffer, navigation, id, parent, nullptr), m_value(text), m_style(style)
{
}

void StaticTextComponent::SetValue(std::wstring text)
{
    m_value = std::move(text);
    if (m_control)
        m_control->SetText(m_value);
}

void StaticTextComponent::SetTextAsync(const std::wstring& text)
{
    RunOnWindowThread([this, text] { SetValue(text); });
}

void StaticTextComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void StaticTextComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new StaticTextControl(m_buffer, this, m_value, m_style, false);
    m_control->Create(area, Wnd(parentWindow), static_cast<plat::UINT>(GetControlId()));
}

ClickableTextComponent::ClickableTextComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
    Component* parent, const std::wstring& text, ItemsActionCallback* callback)
    : BaseAnnotationComponent(text), Component(buffer, navigation, id, parent, nullptr), m_callback(callback)
{
}

void ClickableTextComponent::SetValue(ItemList items)
{
    if (!items.empty())
        SetText(items.front().text);
}

void ClickableTextComponent::SetText(const std::wstring& text)
{
    BaseAnnotationComponent::SetAnnotation(text);
    if (m_control)
        m_control->SetText(m_annotation);
}

void ClickableTextComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void ClickableTextComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(m_enabled);
}

void ClickableTextComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new ClickableTextControl(
        m_buffer, this, [this] { OnClicked(); }, false, true, false);
    m_control->Create(Wnd(parentWindow), area, static_cast<plat::UINT>(GetControlId()));
    m_control->SetText(m_annotation);
}

void ClickableTextComponent::OnClicked()
{
    if (!m_callback)
        return;
    ActionEvent event;
    event.dialog = GetDialog();
    m_callback->Execute(this, &event);
}

} // namespace qelan
