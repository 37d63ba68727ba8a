#pragma once
// Pictures with a one-line caption in a band at the bottom: image items shrunk to fit, skin
// images named by an item's values, and the caption. As a static, as a framed button, and the
// plain annotated image (the item's images and its own text).
#include "toolkit/components/Widget.h"
#include "toolkit/controls/ButtonControls.h"
#include "toolkit/controls/StaticControls.h"

#include <memory>
#include <string>
#include <vector>

namespace qelan {

class IImageItem;

// What every annotated picture shows; the caller's controls load it.
struct AnnotatedPicture {
    std::vector<IImageItem*> items; // borrowed
    std::vector<std::uint16_t> ids;
    std::vector<std::unique_ptr<Gp::Bitmap>> images;
    std::wstring caption;
    Gp::ARGB background { 0xFF000000 }, text { 0xFF000000 };
    std::unique_ptr<Gp::Font> font;
    // Loads colours (background element, text element), the font and the images.
    void Load(unsigned textElement, int imageKind, int drawState, int mouseState);
    // The caption, also as the window's text when it has one.
    void SetCaption(const std::wstring& text, plat::mfc::CWnd& window);
    // Background, fitted items, centred images (scaled when `scaleImages`), then the caption.
    void Draw(Gp::Graphics* g, const RECT& r, bool scaleImages, bool wrapCaption, const std::wstring& caption) const;
};

class AnnotatedComposedImageStaticControl : public BaseStaticControl {
public:
    AnnotatedComposedImageStaticControl(IDoubleBuffer* host, Component* owner);
    // Position is (top, left); ScaleX(100) wide, ScaleY(40) + ScaleY(134) high.
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, const Item& item);
    using BaseStaticControl::Create;
    void SetImageIds(const Item& item);
    void SetAnnotation(const std::wstring& text);
    void SetItems(const std::vector<IImageItem*>& items);
    const AnnotatedPicture& Picture() const { return m_picture; }
    void LoadSkin() override { m_picture.Load(29, 1, m_drawState, m_mouseState); }
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    AnnotatedPicture m_picture;
};

class AnnotatedComposedImageButtonControl : public BaseButtonControl {
public:
    AnnotatedComposedImageButtonControl(IDoubleBuffer* host, Component* owner, std::function<void()> click);
    // Position is (top, left); ScaleX(86) x ScaleX(24).
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, const Item& item);
    using BaseButtonControl::Create;
    void SetImageIds(const Item& item);
    void SetAnnotation(const std::wstring& text);
    void SetItems(std::vector<IImageItem*> items);
    // The caption as drawn: "<BR>" and then "<BR/>" break lines when it is too wide, otherwise
    // "<BR/>" is a space.
    std::wstring DrawnCaption(Gp::Graphics* g, const RECT& r) const;
    const AnnotatedPicture& Picture() const { return m_picture; }
    void LoadSkin() override;
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    AnnotatedPicture m_picture;
    Gp::ARGB m_frame { 0xFF000000 };
};

class AnnotatedImageStaticControl : public BaseStaticControl {
public:
    AnnotatedImageStaticControl(IDoubleBuffer* host, Component* owner);
    bool Create(int top, int left, plat::mfc::CWnd* parent, plat::UINT id, const Item& item);
    using BaseStaticControl::Create;
    void SetItem(const Item& item);
    const AnnotatedPicture& Picture() const { return m_picture; }
    void LoadSkin() override { m_picture.Load(28, 1, m_drawState, m_mouseState); }
    void Draw() override;
    void SetRect(const RECT& rect) override { PlaceRect(rect); }

private:
    AnnotatedPicture m_picture;
};

} // namespace qelan
