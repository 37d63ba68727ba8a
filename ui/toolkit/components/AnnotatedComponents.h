/*
 * Declares picture widgets as interfaces for callers and components that implement them. The two
 * small bases hold the state the composed pictures share, the item list and the annotation text,
 * while Component supplies the place in the widget tree. Each component starts with a null control
 * pointer that Create fills, and its setters test that pointer before they forward anything. The
 * button component derives from the static one to reuse the stored list and text, and adds a
 * value, a callback and its own control.
 */
#pragma once
// Pictures with a caption: image items (borrowed from the caller), the images an item names and
// an annotation; as a static, as a button that reports clicks, and the plain annotated image.
#include "toolkit/components/Component.h"
#include "toolkit/components/ImageItems.h"

#include <string>
#include <utility>
#include <vector>

namespace qelan {

// Pointers are the sole use made of these types here, so the declarations are enough. Code that
// works with what Static or Button returns needs the full control header.
class AnnotatedComposedImageStaticControl;
class AnnotatedComposedImageButtonControl;
class AnnotatedImageStaticControl;

// The image items a composed picture shows; borrowed from the caller, who deletes them.
class BaseComposedImageComponent {
public:
    // Taken by value and moved on, so a caller who moves its list in pays for no copy. The image
    // items themselves are not copied either way.
    explicit BaseComposedImageComponent(std::vector<IImageItem*> items) : m_imageItems(std::move(items)) { }
    virtual ~BaseComposedImageComponent() = default;
    // Replaces the list.
    virtual void SetImageItems(std::vector<IImageItem*> items) { m_imageItems = std::move(items); }
    // A reference to the live list: the next SetImageItems changes what it shows, and it ends with
    // the component.
    const std::vector<IImageItem*>& GetImageItems() const { return m_imageItems; }

protected:
    // The pointers must stay valid at least until the list is replaced or the component is gone;
    // the destructor deletes none of them.
    std::vector<IImageItem*> m_imageItems;
};

// The annotation text the captioned pictures and the clickable text hold.
class BaseAnnotationComponent {
public:
    explicit BaseAnnotationComponent(std::wstring text) : m_annotation(std::move(text)) { }
    virtual ~BaseAnnotationComponent() = default;
    // Replaces the text; given its own text, nothing happens.
    virtual void SetAnnotation(const std::wstring& text)
    {
        if (&text != &m_annotation)
            m_annotation = text;
    }
    const std::wstring& GetAnnotation() const { return m_annotation; }

protected:
    std::wstring m_annotation;
};

class IAnnotatedComposedImage : public virtual IWidget {
public:
    virtual void SetImageItems(std::vector<IImageItem*> items) = 0;
    virtual void SetAnnotation(const std::wstring& text) = 0;
    virtual void SetItem(const Item& item) = 0;
    virtual ~IAnnotatedComposedImage() = default;
};

// The captioned picture without clicks. It can be built from an item list or from a single item,
// and both forms end up in the same control.
class AnnotatedComposedImageComponent : public IAnnotatedComposedImage,
                                        public BaseComposedImageComponent,
                                        public BaseAnnotationComponent,
                                        public Component {
public:
    AnnotatedComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                    std::vector<IImageItem*> items, std::wstring annotation);
    AnnotatedComposedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                                    const Item& item, std::wstring annotation);
    // One override answers for both bases that declare this function, so a call through the
    // interface or through BaseComposedImageComponent also reaches the control.
    void SetImageItems(std::vector<IImageItem*> items) override;
    void SetAnnotation(const std::wstring& text) override;
    void SetItem(const Item& item) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    AnnotatedComposedImageStaticControl* Static() const { return m_control; }

protected:
    void OnEnabledChanged() override;

    // Null until Create has run. It stays null in the button component, whose Create does not call
    // this class's version.
    AnnotatedComposedImageStaticControl* m_control { nullptr };
    // The constructor that takes a list of image items starts from this default and then empties
    // its values; the one that takes an item replaces it.
    Item m_item { Item(0, 0, L"") };
};

// Does not derive from IAnnotatedComposedImage, so it declares the three setters again; a single
// override in the component serves both interfaces.
class IAnnotatedComposedImageButton : public IStatefulWidget<ItemList> {
public:
    virtual void SetImageItems(std::vector<IImageItem*> items) = 0;
    virtual void SetAnnotation(const std::wstring& text) = 0;
    virtual void SetItem(const Item& item) = 0;
    virtual ~IAnnotatedComposedImageButton() = default;
};

class AnnotatedComposedImageButtonComponent : public IAnnotatedComposedImageButton, public AnnotatedComposedImageComponent {
public:
    AnnotatedComposedImageButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                          Component* parent, const Item& item, std::wstring annotation,
                                          ItemsActionCallback* callback);
    AnnotatedComposedImageButtonComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id,
                                          Component* parent, std::vector<IImageItem*> items, std::wstring annotation,
                                          ItemsActionCallback* callback);
    // The value is a list that holds just the current item, even when that item has no values.
    ItemList GetValue() override { return { m_value }; }
    void SetValue(ItemList items) override;
    void SetImageItems(std::vector<IImageItem*> items) override;
    void SetAnnotation(const std::wstring& text) override;
    void SetItem(const Item& item) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    void OnButtonClicked();
    AnnotatedComposedImageButtonControl* Button() const { return m_button; }

protected:
    void OnEnabledChanged() override;

private:
    AnnotatedComposedImageButtonControl* m_button { nullptr };
    // May be null, in which case a press is ignored. The component does not delete it.
    ItemsActionCallback* m_callback { nullptr };
    // The button's item, kept apart from the inherited m_item: Create, SetItem and GetValue of the
    // button work with this one.
    Item m_value { Item(0, 0, L"") };
};

// Shares the interface of the captioned picture, so callers can treat both alike, but what it
// shows is set by its item alone.
class AnnotatedImageComponent : public IAnnotatedComposedImage, public Component {
public:
    AnnotatedImageComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                            const Item& item);
    // The item list is ignored, and so is the annotation in the next function; neither is stored
    // for later.
    void SetImageItems(std::vector<IImageItem*>) override { }
    void SetAnnotation(const std::wstring&) override { }
    void SetItem(const Item& item) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    AnnotatedImageStaticControl* Static() const { return m_control; }

protected:
    void OnEnabledChanged() override;

private:
    AnnotatedImageStaticControl* m_control { nullptr };
    // Needs no default, since the constructor always receives an item.
    Item m_item;
};

} // namespace qelan
