#pragma once
// Layers of composed pictures: each item renders itself once into a transparent ARGB bitmap
// whose origin is the picture's origin, and keeps it.
#include "plat/Gdi.h"
#include "plat/GdiPlus.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qelan {

using plat::RECT;

class IDisplayProperties;

class IImageItem {
public:
    virtual ~IImageItem() = default;
};

class ImageItem : public IImageItem {
public:
    explicit ImageItem(IDisplayProperties* properties = nullptr)
        : m_properties(properties)
    {
    }
    ~ImageItem() override;
    // The picture fitted views show.
    virtual plat::Gdiplus::Image* GetImage() { return GetBitmap(); }
    // The layer; rendered on first use.
    virtual plat::Gdiplus::Bitmap* GetBitmap();
    virtual void Render() = 0;
    // How an image is turned for an orientation (0..3) and a mirroring (0 none, 1 left-right,
    // 2 top-bottom, 3 both).
    static plat::Gdiplus::RotateFlipType GetRotateFlipType(IDisplayProperties* properties);
    static plat::Gdiplus::RotateFlipType RotateFlipFor(int orientation, int mirror);

protected:
    static bool Equal(const RECT& a, const RECT& b)
    {
        return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
    }
    // A new transparent layer of the size; its graphics (owned by the caller), or null.
    plat::Gdiplus::Graphics* NewLayer(int width, int height);

    std::unique_ptr<plat::Gdiplus::Bitmap> m_layer;
    int m_imageKind { 10 };
    int m_drawState { 1 };
    int m_mouseState { 2 };
    IDisplayProperties* m_properties { nullptr };
};

class RectangleItem : public ImageItem {
public:
    RectangleItem(const RECT& rect, plat::Gdiplus::ARGB fill, plat::Gdiplus::ARGB border, int borderWidth);
    void Render() override;
    bool operator==(const RectangleItem& o) const
    {
        return Equal(m_rect, o.m_rect) && m_fill == o.m_fill && m_border == o.m_border
            && m_borderWidth == o.m_borderWidth;
    }

private:
    RECT m_rect;
    plat::Gdiplus::ARGB m_fill, m_border;
    int m_borderWidth;
};

class LineItem : public ImageItem {
public:
    LineItem(int style, plat::POINT first, plat::POINT second);
    void Render() override;
    bool operator==(const LineItem& o) const
    {
        return m_style == o.m_style && m_first.x == o.m_first.x && m_first.y == o.m_first.y
            && m_second.x == o.m_second.x && m_second.y == o.m_second.y;
    }

private:
    int m_style;
    plat::POINT m_first, m_second;
};

class TextItem : public ImageItem {
public:
    TextItem(std::wstring text, const RECT& rect, int orientation, bool centred);
    void Render() override;
    bool operator==(const TextItem& o) const
    {
        return m_text == o.m_text && Equal(m_rect, o.m_rect) && m_orientation == o.m_orientation
            && m_centred == o.m_centred;
    }

private:
    std::wstring m_text;
    RECT m_rect;
    int m_orientation;
    bool m_centred;
};

class PolygonItem : public ImageItem {
public:
    PolygonItem(std::vector<plat::POINT> points, plat::Gdiplus::ARGB fill);
    void Render() override;

private:
    std::vector<plat::POINT> m_points;
    plat::Gdiplus::ARGB m_fill;
};

class ImageFromResourceItem : public ImageItem {
public:
    ImageFromResourceItem(std::uint16_t id, const RECT& rect, IDisplayProperties* properties = nullptr);
    ImageFromResourceItem(std::uint16_t id, bool naturalSize);
    void SetImage(std::uint16_t id) { m_id = id, m_needsRender = true; }
    void SetImage(std::uint16_t id, const RECT& rect) { m_id = id, m_rect = rect, m_needsRender = true; }
    void SetImage(std::uint16_t id, const RECT& rect, IDisplayProperties* properties)
    {
        m_properties = properties;
        SetImage(id, rect);
    }
    bool operator==(const ImageFromResourceItem& o) const { return m_id == o.m_id; }
    std::uint16_t GetImageId() const { return m_id; }
    plat::Gdiplus::Bitmap* GetBitmap() override;
    void Render() override;

private:
    std::uint16_t m_id;
    RECT m_rect { 0, 0, 0, 0 };
    bool m_needsRender { true };
    bool m_naturalSize { false };
};

class ImageFromFileItem : public ImageItem {
public:
    explicit ImageFromFileItem(std::wstring path);
    ImageFromFileItem(std::wstring path, const RECT& placement, IDisplayProperties* properties = nullptr);
    ImageFromFileItem(std::wstring path, const RECT& placement, const RECT& visible, IDisplayProperties* properties);
    ~ImageFromFileItem() override;
    plat::Gdiplus::Image* GetImage() override;
    void Render() override;
    // The new values take effect at the next Render.
    void SetFile(std::wstring path, const RECT& placement) { m_path = std::move(path), m_placement = placement; }
    void SetFile(std::wstring path, const RECT& placement, IDisplayProperties* properties)
    {
        m_properties = properties;
        SetFile(std::move(path), placement);
    }
    void SetPath(std::wstring path) { m_path = std::move(path); }
    const std::wstring& GetPath() const { return m_path; }
    bool operator==(const ImageFromFileItem& o) const
    {
        return m_path == o.m_path && Equal(m_placement, o.m_placement) && Equal(m_visible, o.m_visible)
            && m_properties == o.m_properties;
    }

private:
    std::wstring m_path;
    RECT m_placement { 0, 0, 0, 0 };
    RECT m_visible { 0, 0, 0, 0 };
    bool m_crop { false };
    std::unique_ptr<plat::Gdiplus::Bitmap> m_source;
};

// Draws each item's picture shrunk to fit `r` and `bandHeight`, centred on its own.
void DrawImageItemsFitted(IImageItem* const* first, IImageItem* const* last, const RECT& r, int bandHeight,
                          plat::Gdiplus::Graphics* graphics);

} // namespace qelan
