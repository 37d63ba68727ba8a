#pragma once
// Simple display components of tile panes: a picture from an image file, a text in one of the
// static text styles, and a link-like text that reports clicks.
#include "toolkit/components/AnnotatedComponents.h"
#include "toolkit/components/Component.h"

namespace qelan {

class ImageControl;
class StaticTextControl;
class ClickableTextControl;

class IImage : public IStatefulWidget<std::wstring> {
public:
    virtual ~IImage() = default;
};

class IStaticText : public IStatefulWidget<std::wstring> {
public:
    // Any thread: the text becomes the value on the window's thread (at creation when the
    // control does not exist yet).
    virtual void SetTextAsync(const std::wstring& text) = 0;
    virtual ~IStaticText() = default;
};

class IClickableText : public IStatefulWidget<ItemList> {
public:
    virtual void SetText(const std::wstring& text) = 0;
    virtual ~IClickableText() = default;
};

class ImageComponent : public Component, public IImage {
public:
    ImageComponent(
        IDoubleBuffer* buffer, CNavigationManager* navigation, int id, const std::wstring& path, Component* parent);
    std::wstring GetValue() override { return m_path; }
    void SetValue(std::wstring path) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    ImageControl* GetControl() const { return m_control; }

private:
    ImageControl* m_control { nullptr };
    std::wstring m_path;
};

class StaticTextComponent : public Component, public IStaticText {
public:
    StaticTextComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, const std::wstring& text,
        Component* parent, int style);
    std::wstring GetValue() override { return m_value; }
    void SetValue(std::wstring text) override;
    void SetTextAsync(const std::wstring& text) override;
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    StaticTextControl* GetControl() const { return m_control; }

private:
    StaticTextControl* m_control { nullptr };
    std::wstring m_value;
    int m_style;
};

class ClickableTextComponent : public IClickableText, public BaseAnnotationComponent, public Component {
public:
    // The callback is told of every click; it must not be null.
    ClickableTextComponent(IDoubleBuffer* buffer, CNavigationManager* navigation, int id, Component* parent,
                           const std::wstring& text, ItemsActionCallback* callback);
    // One default item carrying the text.
    ItemList GetValue() override { return { Item(0, 0, m_annotation) }; }
    void SetValue(ItemList items) override;
    // Stores the annotation and shows it.
    void SetText(const std::wstring& text) override;
    void SetAnnotation(const std::wstring& text) override { SetText(text); }
    void SetRect(const RECT& rect) override;
    void Create(plat::HWND parentWindow, const RECT& area) override;
    ClickableTextControl* GetControl() const { return m_control; }

protected:
    void OnEnabledChanged() override;

private:
    // The event carries only the dialog.
    void OnClicked();
    ClickableTextControl* m_control { nullptr };
    ItemsActionCallback* m_callback;
};

} // namespace qelan
