#include "toolkit/components/ImageItems.h"

#include "toolkit/graphics/DisplayProperties.h"
#include "toolkit/graphics/GraphicalResourceManager.h"

#include <algorithm>
#include <cmath>

namespace qelan {

namespace Gp = plat::Gdiplus;

namespace {

CGraphicalResourceManager* Skin() { return CGraphicalResourceManager::GetInstance(); }

// Rows: orientation 0..3; columns: mirroring 0..3.
constexpr int kRotateFlip[4][4] = { { 0, 4, 6, 2 }, { 1, 5, 7, 3 }, { 2, 6, 4, 0 }, { 3, 7, 5, 1 } };

} // namespace

ImageItem::~ImageItem() = default;

Gp::Bitmap* ImageItem::GetBitmap()
{
    if (!m_layer)
        Render();
    return m_layer.get();
}

Gp::RotateFlipType ImageItem::RotateFlipFor(int orientation, int mirror)
{
    if (orientation < 0 || orientation > 3)
        orientation = 0;
    if (mirror < 0 || mirror > 3)
        return static_cast<Gp::RotateFlipType>(orientation);
    return static_cast<Gp::RotateFlipType>(kRotateFlip[orientation][mirror]);
}

Gp::RotateFlipType ImageItem::GetRotateFlipType(IDisplayProperties* properties)
{
    if (!properties)
        return Gp::RotateNoneFlipNone;
    return RotateFlipFor(properties->GetOrientation(), properties->GetValue());
}

Gp::Graphics* ImageItem::NewLayer(int width, int height)
{
    m_layer.reset();
    if (width <= 0 || height <= 0)
        return nullptr;
    m_layer = std::make_unique<Gp::Bitmap>(width, height, Gp::PixelFormat32bppARGB);
    return CreateGraphics(m_layer.get());
}

RectangleItem::RectangleItem(const RECT& rect, Gp::ARGB fill, Gp::ARGB border, int borderWidth)
    : m_rect(rect)
    , m_fill(fill)
    , m_border(border)
    , m_borderWidth(borderWidth)
{
}

void RectangleItem::Render()
{
    const RECT& r = m_rect;
    Gp::Graphics* g = NewLayer(std::max(r.right, r.right - r.left) + 1, std::max(r.bottom, r.bottom - r.top) + 1);
    if (!g)
        return;
    int b = m_borderWidth;
    Gp::SolidBrush fill { Gp::Color(m_fill) };
    g->FillRectangle(&fill, r.left + b, r.top + b, r.right - r.left + 1 - 2 * b, r.bottom - r.top + 1 - 2 * b);
    Gp::Pen pen { Gp::Color(m_border), static_cast<Gp::REAL>(b) };
    Gp::REAL w = std::max<Gp::REAL>(pen.GetWidth(), 0);
    int h = static_cast<int>(w * 0.5f), k = static_cast<int>((w - 1) * 0.5f);
    // Width 0 is the thinnest pen: a hairline on the rectangle's own edges.
    g->DrawLine(&pen, r.left, r.top + h, r.right + h, r.top + h);
    g->DrawLine(&pen, r.left + h, r.top, r.left + h, r.bottom + h);
    g->DrawLine(&pen, r.left, r.bottom - k, r.right + h, r.bottom - k);
    g->DrawLine(&pen, r.right - k, r.top, r.right - k, r.bottom + h);
    DeleteGraphics(g);
}

LineItem::LineItem(int style, plat::POINT first, plat::POINT second)
    : m_style(style)
    , m_first(first)
    , m_second(second)
{
}

void LineItem::Render()
{
    struct Pen {
        unsigned element;
        int width;
        bool dashed;
    } pen = m_style == 9 ? Pen { 114, 2, true }
        : m_style == 10  ? Pen { 115, 2, true }
        : m_style == 11  ? Pen { 116, 2, false }
        : m_style == 12  ? Pen { 117, 1, false }
                         : Pen { 114, 2, false };
    int x1 = m_first.x, y1 = m_first.y, x2 = m_second.x, y2 = m_second.y;
    int w = std::max(x1, x2) + (x1 == x2 ? pen.width : 0);
    int h = std::max(y1, y2) + (y1 == y2 ? pen.width : 0);
    Gp::Graphics* g = NewLayer(w, h);
    if (!g)
        return;
    Gp::Pen line { Gp::Color(Skin()->GetGdiplusColor(pen.element, 1, 2)), static_cast<Gp::REAL>(pen.width) };
    if (pen.dashed) {
        // 6-pixel dashes with 4-pixel gaps; the pattern counts in pen widths.
        const auto width = static_cast<Gp::REAL>(pen.width);
        const Gp::REAL dashes[] = { 6 / width, 4 / width };
        line.SetDashPattern(dashes, 2);
    }
    g->DrawLine(&line, std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    DeleteGraphics(g);
}

TextItem::TextItem(std::wstring text, const RECT& rect, int orientation, bool centred)
    : m_text(std::move(text))
    , m_rect(rect)
    , m_orientation(orientation)
    , m_centred(centred)
{
}

void TextItem::Render()
{
    const RECT& r = m_rect;
    Gp::Graphics* g = NewLayer(std::max(r.right, r.right - r.left), std::max(r.bottom, r.bottom - r.top));
    if (!g)
        return;
    std::unique_ptr<Gp::Font> font(Skin()->GetFont(119, 5, 2));
    Gp::SolidBrush brush { Gp::Color(Skin()->GetGdiplusColor(119, 5, 2)) };
    Gp::StringFormat format(m_orientation == 1 ? Gp::StringFormatFlagsDirectionVertical : 0);
    format.SetAlignment(m_centred ? Gp::StringAlignmentCenter : Gp::StringAlignmentNear);
    format.SetLineAlignment(m_centred ? Gp::StringAlignmentCenter : Gp::StringAlignmentFar);
    format.SetTrimming(Gp::StringTrimmingEllipsisCharacter);
    if (font)
        g->DrawString(m_text.c_str(), static_cast<plat::INT>(m_text.size()), font.get(),
                      Gp::RectF(static_cast<Gp::REAL>(r.left), static_cast<Gp::REAL>(r.top),
                                static_cast<Gp::REAL>(r.right - r.left), static_cast<Gp::REAL>(r.bottom - r.top)),
                      &format, &brush);
    DeleteGraphics(g);
}

PolygonItem::PolygonItem(std::vector<plat::POINT> points, Gp::ARGB fill)
    : m_points(std::move(points))
    , m_fill(fill)
{
}

void PolygonItem::Render()
{
    int w = 0, h = 0;
    for (const plat::POINT& p : m_points) {
        w = std::max<int>(w, p.x);
        h = std::max<int>(h, p.y);
    }
    Gp::Graphics* g = NewLayer(w, h);
    if (!g)
        return;
    std::vector<Gp::PointF> points;
    for (const plat::POINT& p : m_points)
        points.emplace_back(static_cast<Gp::REAL>(p.x), static_cast<Gp::REAL>(p.y));
    Gp::SolidBrush fill { Gp::Color(m_fill) };
    g->FillPolygon(&fill, points.data(), static_cast<plat::INT>(points.size()));
    DeleteGraphics(g);
}

ImageFromResourceItem::ImageFromResourceItem(std::uint16_t id, const RECT& rect, IDisplayProperties* properties)
    : ImageItem(properties)
    , m_id(id)
    , m_rect(rect)
{
}

ImageFromResourceItem::ImageFromResourceItem(std::uint16_t id, bool naturalSize)
    : m_id(id)
    , m_naturalSize(naturalSize)
{
}

Gp::Bitmap* ImageFromResourceItem::GetBitmap()
{
    if (!m_layer)
        Render();
    return m_layer.get();
}

void ImageFromResourceItem::Render()
{
    if (!m_needsRender)
        return;
    m_layer.reset();
    auto* skin = CGraphicalResourceManager::GetInstance();
    if (!skin)
        return;
    std::unique_ptr<Gp::Bitmap> image(skin->GetImage(m_id, m_imageKind, m_drawState, m_mouseState));
    if (!image)
        return;
    image->RotateFlip(GetRotateFlipType(m_properties));
    m_needsRender = false;
    const RECT& r = m_rect;
    int w = m_naturalSize ? static_cast<int>(image->GetWidth()) : std::max(r.right, r.right - r.left + 1);
    int h = m_naturalSize ? static_cast<int>(image->GetHeight()) : std::max(r.bottom, r.bottom - r.top + 1);
    Gp::Graphics* g = NewLayer(w, h);
    if (!g)
        return;
    if (m_naturalSize)
        g->DrawImage(image.get(), Gp::Rect(r.left, r.top, static_cast<int>(image->GetWidth()), static_cast<int>(image->GetHeight())));
    else
        g->DrawImage(image.get(), Gp::Rect(r.left, r.top, r.right - r.left + 1, r.bottom - r.top + 1));
    DeleteGraphics(g);
}

ImageFromFileItem::ImageFromFileItem(std::wstring path)
    : m_path(std::move(path))
{
}

ImageFromFileItem::ImageFromFileItem(std::wstring path, const RECT& placement, IDisplayProperties* properties)
    : ImageItem(properties)
    , m_path(std::move(path))
    , m_placement(placement)
{
}

ImageFromFileItem::ImageFromFileItem(std::wstring path, const RECT& placement, const RECT& visible,
                                     IDisplayProperties* properties)
    : ImageItem(properties)
    , m_path(std::move(path))
    , m_placement(placement)
    , m_visible(visible)
    , m_crop(true)
{
}

ImageFromFileItem::~ImageFromFileItem() = default;

Gp::Image* ImageFromFileItem::GetImage()
{
    if (!m_source)
        Render();
    return m_source.get();
}

void ImageFromFileItem::Render()
{
    m_layer.reset();
    m_source.reset(Gp::Bitmap::FromFile(m_path.c_str()));
    if (m_source)
        m_source->RotateFlip(GetRotateFlipType(m_properties));
    const RECT& p = m_placement;
    const RECT& v = m_visible;
    const RECT& sized = m_crop ? v : p;
    Gp::Graphics* g = NewLayer(std::max(sized.right, sized.right - sized.left) + 1,
                               std::max(sized.bottom, sized.bottom - sized.top) + 1);
    if (!g)
        return;
    g->SetInterpolationMode(Gp::InterpolationModeHighQualityBicubic);
    g->SetCompositingQuality(Gp::CompositingQualityHighQuality);
    int pw = p.right - p.left + 1, ph = p.bottom - p.top + 1, vw = v.right - v.left + 1, vh = v.bottom - v.top + 1;
    int iw = m_source ? static_cast<int>(m_source->GetWidth()) : 0, ih = m_source ? static_cast<int>(m_source->GetHeight()) : 0;
    if (!m_crop) {
        if (iw > 0 && ih > 0)
            g->DrawImage(m_source.get(), Gp::Rect(p.left, p.top, pw, ph));
    } else {
        double sx = iw ? static_cast<double>(pw) / iw : 0, sy = ih ? static_cast<double>(ph) / ih : 0;
        int srcX = sx != 0 ? static_cast<int>((v.left - p.left) / sx) : 0;
        int srcY = sy != 0 ? static_cast<int>((v.top - p.top) / sy) : 0;
        int srcW = pw ? static_cast<int>(static_cast<long long>(iw) * vw / pw) : 0;
        int srcH = ph ? static_cast<int>(static_cast<long long>(ih) * vh / ph) : 0;
        Gp::SolidBrush paper { Gp::Color(255, 255, 254, 252) };
        g->FillRectangle(&paper, v.left, v.top, vw, vh);
        if (iw > 0 && ih > 0)
            g->DrawImage(m_source.get(), Gp::Rect(v.left, v.top, vw, vh), srcX, srcY, srcW, srcH, Gp::UnitPixel);
    }
    DeleteGraphics(g);
}

void DrawImageItemsFitted(IImageItem* const* first, IImageItem* const* last, const RECT& r, int bandHeight,
                          Gp::Graphics* graphics)
{
    if (!graphics)
        return;
    for (; first != last; ++first) {
        auto* item = dynamic_cast<ImageItem*>(*first);
        Gp::Image* image = item ? item->GetImage() : nullptr;
        if (!image)
            continue;
        unsigned w = image->GetWidth(), h = image->GetHeight();
        auto width = static_cast<unsigned>(r.right - r.left), band = static_cast<unsigned>(bandHeight);
        if (w > 0 && width < w) {
            h = width * h / w;
            w = width;
        }
        if (h > 0 && band < h) {
            w = w * band / h;
            h = band;
        }
        graphics->DrawImage(image, Gp::Rect((r.left + r.right - static_cast<int>(w)) / 2,
                                            (2 * r.top + bandHeight - static_cast<int>(h)) / 2, static_cast<int>(w),
                                            static_cast<int>(h)));
    }
}

} // namespace qelan
