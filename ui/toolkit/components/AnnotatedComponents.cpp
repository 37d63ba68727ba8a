/*
 * Connects pictures, plain, captioned or clickable, to the window controls that draw them. A
 * component exists before its control: the constructors store what they are given, Create makes
 * the control once and hands it the stored state, and the setters pass later changes on to it.
 * SetItem differs from the other setters of the composed pictures in that it has no effect until
 * the control exists. The button builds on the static picture but drives a control of its own,
 * whose press comes back through OnButtonClicked and ends in the caller's callback.
 */
#include "toolkit/components/AnnotatedComponents.h"

#include "toolkit/controls/AnnotatedControls.h"

#include <new>

namespace qelan {

namespace {

// In MFC, FromHandle can return a temporary wrapper that lives only until idle time, so the result
// is passed straight into a call and not stored.
plat::mfc::CWnd* WindowOf(plat::HWND h) { return plat::mfc::CWnd::FromHandle(h); }

} // namespace

AnnotatedComposedImageComponent::AnnotatedComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation,
    int id, Component* parent, std::vector<IImageItem*> items, std::wstring annotation)
    : BaseComposedImageComponent(std::move(items))
    , BaseAnnotationComponent(std::move(annotation))
    , Component(buffer, navigation, id, parent, nullptr)
{
    // With the values emptied, Create gives the control an item that names no images, and the
    // pictures come from the image items alone.
    m_item.values.clear();
    m_controlId = id;
}

AnnotatedComposedImageComponent::AnnotatedComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation,
    int id, Component* parent, const Item& item, std::wstring annotation)
    : BaseComposedImageComponent({})
    , BaseAnnotationComponent(std::move(annotation))
    , Component(buffer, navigation, id, parent, nullptr)
    , m_item(item)
{
    m_controlId = id;
}

void AnnotatedComposedImageComponent::SetImageItems(std::vector<IImageItem*> items)
{
    BaseComposedImageComponent::SetImageItems(std::move(items));
    // The argument has been moved from by now, so the control gets the stored list. Without a
    // control, the list waits in m_imageItems until Create hands it over.
    if (m_control)
        m_control->SetItems(m_imageItems);
}

void AnnotatedComposedImageComponent::SetAnnotation(const std::wstring& text)
{
    BaseAnnotationComponent::SetAnnotation(text);
    if (m_control)
        m_control->SetAnnotation(m_annotation);
}

void AnnotatedComposedImageComponent::SetItem(const Item& item)
{
    if (!m_control)
        return; // before Create the item of construction stays
    m_item = item;
    m_control->SetImageIds(item);
}

void AnnotatedComposedImageComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void AnnotatedComposedImageComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    // A second call keeps the first control, even when it names another parent window or area.
    if (m_control)
        return;
    m_control = new (std::nothrow) AnnotatedComposedImageStaticControl(m_buffer, this);
    // When memory runs out m_control stays null, so the setters keep working on the stored state
    // and a later Create can try again.
    if (!m_control)
        return;
    // Just the top left corner of the area is passed on: for left 10, top 20, right 200, bottom 60
    // the control gets 20 and 10. The stored items and annotation follow once it is created.
    m_control->Create(area.top, area.left, WindowOf(parentWindow), static_cast<plat::UINT>(GetControlId()), m_item);
    m_control->SetItems(m_imageItems);
    m_control->SetAnnotation(m_annotation);
}

void AnnotatedComposedImageComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(IsEnabled());
}

AnnotatedComposedImageButtonComponent::AnnotatedComposedImageButtonComponent(
    IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, const Item& item,
    std::wstring annotation, ItemsActionCallback* callback)
    : AnnotatedComposedImageComponent(buffer, navigation, id, parent, std::vector<IImageItem*> {}, std::move(annotation))
    , m_callback(callback)
    , m_value(item)
{
}

AnnotatedComposedImageButtonComponent::AnnotatedComposedImageButtonComponent(
    IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent, std::vector<IImageItem*> items,
    std::wstring annotation, ItemsActionCallback* callback)
    : AnnotatedComposedImageComponent(buffer, navigation, id, parent, std::move(items), std::move(annotation))
    , m_callback(callback)
{
    m_value.values.clear();
}

void AnnotatedComposedImageButtonComponent::SetValue(ItemList items)
{
    // The first item of the list is taken and the rest dropped: given A and B, the button shows A.
    // An empty list leaves the value as it is.
    if (!items.empty())
        SetItem(items.front());
}

void AnnotatedComposedImageButtonComponent::SetImageItems(std::vector<IImageItem*> items)
{
    // The base call stores the list in m_imageItems; its own control pointer is null in a button,
    // so the button's control has to be told separately.
    AnnotatedComposedImageComponent::SetImageItems(items);
    if (m_button)
        m_button->SetItems(m_imageItems);
}

void AnnotatedComposedImageButtonComponent::SetAnnotation(const std::wstring& text)
{
    AnnotatedComposedImageComponent::SetAnnotation(text);
    if (m_button)
        m_button->SetAnnotation(m_annotation);
}

void AnnotatedComposedImageButtonComponent::SetItem(const Item& item)
{
    // SetValue goes through here too, so before Create both leave the item of construction in
    // place, and GetValue keeps returning it.
    if (!m_button)
        return;
    m_value = item;
    m_button->SetImageIds(item);
}

void AnnotatedComposedImageButtonComponent::SetRect(const RECT& rect)
{
    // Goes directly to Component, because the static picture's version would merely add the
    // placing of a control that a button does not have.
    Component::SetRect(rect);
    if (m_button)
        m_button->SetRect(rect);
}

void AnnotatedComposedImageButtonComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_button)
        return;
    // The click handler holds a plain this pointer, so the component must outlive any press its
    // control can still report.
    m_button = new (std::nothrow) AnnotatedComposedImageButtonControl(m_buffer, this, [this] { OnButtonClicked(); });
    if (!m_button)
        return;
    m_button->Create(area.top, area.left, WindowOf(parentWindow), static_cast<plat::UINT>(GetControlId()), m_value);
    m_button->SetItems(m_imageItems);
    m_button->SetAnnotation(m_annotation);
}

void AnnotatedComposedImageButtonComponent::OnButtonClicked()
{
    if (!m_callback)
        return; // a press with nobody to tell does nothing
    // The event lives on the stack for this one call; a callback that needs its contents later
    // must copy them.
    ActionEvent event;
    if (m_parent)
        event.parentArea = *m_parent->GetRect();
    event.componentRect = m_rect;
    // GetWindowRect fills in screen coordinates, whereas componentRect is the rectangle given to
    // the component. Without a window, controlRect keeps its initial value.
    if (m_button && m_button->m_hWnd)
        plat::GetWindowRect(m_button->m_hWnd, &event.controlRect);
    event.dialog = GetDialog();
    m_callback->Execute(static_cast<IAnnotatedComposedImageButton*>(this), &event);
}

void AnnotatedComposedImageButtonComponent::OnEnabledChanged()
{
    if (m_button)
        m_button->SetEnabled(IsEnabled());
}

AnnotatedImageComponent::AnnotatedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                                 Component* parent, const Item& item)
    : Component(buffer, navigation, id, parent, nullptr)
    , m_item(item)
{
    m_controlId = id;
}

void AnnotatedImageComponent::SetItem(const Item& item)
{
    if (!m_control)
        return;
    m_item = item;
    m_control->SetItem(item);
}

void AnnotatedImageComponent::SetRect(const RECT& rect)
{
    Component::SetRect(rect);
    if (m_control)
        m_control->SetRect(rect);
}

void AnnotatedImageComponent::Create(plat::HWND parentWindow, const RECT& area)
{
    if (m_control)
        return;
    m_control = new (std::nothrow) AnnotatedImageStaticControl(m_buffer, this);
    if (m_control)
        m_control->Create(area.top, area.left, WindowOf(parentWindow), static_cast<plat::UINT>(GetControlId()), m_item);
}

void AnnotatedImageComponent::OnEnabledChanged()
{
    if (m_control)
        m_control->SetEnabled(IsEnabled());
}

} // namespace qelan
