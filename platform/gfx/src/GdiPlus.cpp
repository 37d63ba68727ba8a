// GDI+ on Cairo and Pango. Images keep straight ARGB; a drawing call premultiplies the part of
// the target it can reach into a Cairo surface and brings back the pixels it changed.
// Decoders: PNG (libpng through Cairo), JPEG (libjpeg), TIFF (libtiff) and BMP (our own); the
// encoder is PNG.
#include "FontSet.h"

#include "plat/GdiPlus.h"
#include "plat/GdiSurface.h"
#include "plat/Text.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <jpeglib.h>
#include <tiffio.h>
#include <pango/pangocairo.h>

namespace plat {

IStream* CreateStreamOnMemory(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    return new IStream(std::vector<std::uint8_t>(p, p + (p ? size : 0)));
}

namespace Gdiplus {

namespace {

std::atomic<int> g_startups { 0 };


ARGB Premultiply(ARGB p)
{
    ARGB a = p >> 24;
    if (a == 255)
        return p;
    auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

ARGB Unpremultiply(ARGB p)
{
    ARGB a = p >> 24;
    if (a == 255)
        return p;
    if (a == 0)
        return 0;
    auto ch = [&](int shift) { return std::min<ARGB>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

std::vector<std::uint8_t> ReadFile(const wchar_t* path, bool& ok)
{
    ok = false;
    if (!path)
        return {};
    std::ifstream in(ToUtf8(path), std::ios::binary);
    if (!in)
        return {};
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ok = true;
    return bytes;
}

struct PngReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos { 0 };
};

cairo_status_t ReadPng(void* closure, unsigned char* out, unsigned int length)
{
    auto* r = static_cast<PngReader*>(closure);
    if (r->pos + length > r->size)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(out, r->data + r->pos, length);
    r->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

bool DecodePng(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<ARGB>& pixels)
{
    PngReader reader { data, size };
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(ReadPng, &reader);
    bool ok = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS;
    if (ok) {
        cairo_surface_t* argb = s;
        if (cairo_image_surface_get_format(s) != CAIRO_FORMAT_ARGB32) {
            argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cairo_image_surface_get_width(s),
                                              cairo_image_surface_get_height(s));
            cairo_t* cr = cairo_create(argb);
            cairo_set_source_surface(cr, s, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
        }
        cairo_surface_flush(argb);
        w = cairo_image_surface_get_width(argb);
        h = cairo_image_surface_get_height(argb);
        int stride = cairo_image_surface_get_stride(argb);
        const unsigned char* base = cairo_image_surface_get_data(argb);
        pixels.resize(static_cast<std::size_t>(w) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                ARGB p;
                std::memcpy(&p, base + static_cast<std::size_t>(y) * stride + x * 4, 4);
                pixels[static_cast<std::size_t>(y) * w + x] = Unpremultiply(p);
            }
        if (argb != s)
            cairo_surface_destroy(argb);
    }
    cairo_surface_destroy(s);
    return ok;
}

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

bool DecodeJpeg(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<ARGB>& pixels)
{
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = [](j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); };
    error.mgr.output_message = [](j_common_ptr) {};
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || info.image_width > 32767 || info.image_height > 32767) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    w = static_cast<int>(info.output_width);
    h = static_cast<int>(info.output_height);
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w) * 3);
    while (info.output_scanline < info.output_height) {
        JSAMPROW rows[1] = { row.data() };
        int y = static_cast<int>(info.output_scanline);
        jpeg_read_scanlines(&info, rows, 1);
        for (int x = 0; x < w; ++x)
            pixels[static_cast<std::size_t>(y) * w + x] =
                0xFF000000u | (row[x * 3] << 16) | (row[x * 3 + 1] << 8) | row[x * 3 + 2];
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// TIFF through libtiff over the bytes in memory.
struct TiffSource {
    const std::uint8_t* data;
    toff_t size;
    toff_t pos { 0 };
};

bool DecodeTiff(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<ARGB>& pixels)
{
    TiffSource src { data, static_cast<toff_t>(size) };
    auto read = [](thandle_t t, tdata_t buf, tmsize_t n) -> tmsize_t {
        auto* s = static_cast<TiffSource*>(t);
        tmsize_t take = std::min<tmsize_t>(n, static_cast<tmsize_t>(s->size - std::min(s->pos, s->size)));
        std::memcpy(buf, s->data + s->pos, static_cast<std::size_t>(take));
        s->pos += static_cast<toff_t>(take);
        return take;
    };
    auto write = [](thandle_t, tdata_t, tmsize_t) -> tmsize_t { return 0; };
    auto seek = [](thandle_t t, toff_t off, int whence) -> toff_t {
        auto* s = static_cast<TiffSource*>(t);
        toff_t base = whence == SEEK_CUR ? s->pos : whence == SEEK_END ? s->size : 0;
        s->pos = base + off;
        return s->pos;
    };
    auto close = [](thandle_t) -> int { return 0; };
    auto sizeOf = [](thandle_t t) -> toff_t { return static_cast<TiffSource*>(t)->size; };
    auto map = [](thandle_t, tdata_t*, toff_t*) -> int { return 0; };
    auto unmap = [](thandle_t, tdata_t, toff_t) {};
    TIFF* tif = TIFFClientOpen("memory", "rm", &src, read, write, seek, close, sizeOf, map, unmap);
    if (!tif)
        return false;
    std::uint32_t tw = 0, th = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &tw);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &th);
    bool ok = tw > 0 && th > 0 && tw <= 32767 && th <= 32767;
    std::vector<std::uint32_t> raster;
    if (ok) {
        raster.resize(static_cast<std::size_t>(tw) * th);
        ok = TIFFReadRGBAImageOriented(tif, tw, th, raster.data(), ORIENTATION_TOPLEFT, 0) != 0;
    }
    TIFFClose(tif);
    if (!ok)
        return false;
    w = static_cast<int>(tw);
    h = static_cast<int>(th);
    pixels.resize(raster.size());
    // libtiff hands out associated (premultiplied) alpha.
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint32_t p = raster[i];
        pixels[i] = Unpremultiply((TIFFGetA(p) << 24) | (TIFFGetR(p) << 16) | (TIFFGetG(p) << 8) | TIFFGetB(p));
    }
    return true;
}

std::uint32_t Le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24); }
std::uint16_t Le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// BMP: uncompressed 24 and 32 bits per pixel, either row order; everything is bounds-checked.
bool DecodeBmp(const std::uint8_t* data, std::size_t size, int& w, int& h, std::vector<ARGB>& pixels)
{
    if (size < 54 || data[0] != 'B' || data[1] != 'M')
        return false;
    std::uint32_t offset = Le32(data + 10), header = Le32(data + 14);
    if (header < 40 || 14 + static_cast<std::size_t>(header) > size)
        return false;
    auto width = static_cast<std::int32_t>(Le32(data + 18)), height = static_cast<std::int32_t>(Le32(data + 22));
    std::uint16_t bits = Le16(data + 28);
    std::uint32_t compression = Le32(data + 30);
    if (width <= 0 || height == 0 || width > 32767 || std::abs(height) > 32767 || (bits != 24 && bits != 32)
        || (compression != 0 && !(compression == 3 && bits == 32)))
        return false;
    w = width;
    h = std::abs(height);
    std::size_t stride = ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4;
    if (offset > size || stride * h > size - offset)
        return false;
    pixels.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = data + offset + stride * static_cast<std::size_t>(height > 0 ? h - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = row + x * (bits / 8);
            ARGB a = bits == 32 && compression == 0 && header >= 56 ? p[3] : 255;
            pixels[static_cast<std::size_t>(y) * w + x] = (a << 24) | (p[2] << 16) | (p[1] << 8) | p[0];
        }
    }
    return true;
}

// A premultiplied Cairo surface over a copy of the straight pixels of `area` (image
// coordinates, within the image); the surface's coordinates are the image's.
struct Premultiplied {
    std::vector<ARGB> buffer;
    cairo_surface_t* surface { nullptr };
    RECT area {};
    Premultiplied(const std::vector<ARGB>& pixels, int imageWidth, const RECT& r)
        : buffer(static_cast<std::size_t>(r.right - r.left) * (r.bottom - r.top))
        , area(r)
    {
        const int w = r.right - r.left;
        for (int y = r.top; y < r.bottom; ++y)
            std::transform(pixels.data() + static_cast<std::size_t>(y) * imageWidth + r.left,
                           pixels.data() + static_cast<std::size_t>(y) * imageWidth + r.right,
                           buffer.data() + static_cast<std::size_t>(y - r.top) * w, Premultiply);
        surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(buffer.data()),
                                                      CAIRO_FORMAT_ARGB32, w, r.bottom - r.top, w * 4);
        cairo_surface_set_device_offset(surface, -r.left, -r.top);
    }
    Premultiplied(const std::vector<ARGB>& pixels, int w, int h)
        : Premultiplied(pixels, w, RECT { 0, 0, w, h })
    {
    }
    Premultiplied(const Premultiplied&) = delete;
    Premultiplied& operator=(const Premultiplied&) = delete;
    ~Premultiplied() { cairo_surface_destroy(surface); }
    // Back into `pixels`: only those the drawing changed, so an untouched pixel keeps its
    // straight value exactly.
    void StoreChanged(std::vector<ARGB>& pixels, int imageWidth)
    {
        cairo_surface_flush(surface);
        const int w = area.right - area.left;
        for (int y = area.top; y < area.bottom; ++y) {
            ARGB* out = pixels.data() + static_cast<std::size_t>(y) * imageWidth + area.left;
            const ARGB* in = buffer.data() + static_cast<std::size_t>(y - area.top) * w;
            for (int x = 0; x < w; ++x)
                if (in[x] != Premultiply(out[x]))
                    out[x] = Unpremultiply(in[x]);
        }
    }
};

// `r` widened by `margin` pixels and rounded out to whole pixels, within `bounds`; empty when
// nothing is left.
RECT PixelsWithin(double left, double top, double right, double bottom, double margin, const RECT& bounds)
{
    RECT r { static_cast<LONG>(std::max<double>(bounds.left, std::floor(left - margin))),
             static_cast<LONG>(std::max<double>(bounds.top, std::floor(top - margin))),
             static_cast<LONG>(std::min<double>(bounds.right, std::ceil(right + margin))),
             static_cast<LONG>(std::min<double>(bounds.bottom, std::ceil(bottom + margin))) };
    if (r.right <= r.left || r.bottom <= r.top)
        r = RECT {};
    return r;
}

void SetSource(cairo_t* cr, const Brush& brush)
{
    if (brush.IsSolid()) {
        Color c = brush.At(0, 0);
        cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
        return;
    }
    auto stop = [](cairo_pattern_t* p, double offset, const Color& c) {
        cairo_pattern_add_color_stop_rgba(
            p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
    };
    if (const auto* path = dynamic_cast<const PathGradientBrush*>(&brush)) {
        // A radial gradient of the unit circle mapped onto the ellipse.
        const RectF& e = path->Ellipse();
        cairo_pattern_t* p = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
        Color centre;
        path->GetCenterColor(&centre);
        stop(p, 0.0, centre);
        stop(p, 1.0, path->SurroundColor());
        cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
        if (e.Width > 0 && e.Height > 0) {
            cairo_matrix_t m;
            cairo_matrix_init_scale(&m, 2.0 / e.Width, 2.0 / e.Height);
            cairo_matrix_translate(&m, -(e.X + e.Width / 2), -(e.Y + e.Height / 2));
            cairo_pattern_set_matrix(p, &m);
        }
        cairo_set_source(cr, p);
        cairo_pattern_destroy(p);
        return;
    }
    const auto& g = static_cast<const LinearGradientBrush&>(brush);
    cairo_pattern_t* p = cairo_pattern_create_linear(g.From().X, g.From().Y, g.To().X, g.To().Y);
    for (auto [offset, c] : { std::pair(0.0, g.First()), std::pair(1.0, g.Second()) })
        cairo_pattern_add_color_stop_rgba(p, offset, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0,
                                          c.GetA() / 255.0);
    cairo_pattern_set_extend(p, CAIRO_EXTEND_PAD);
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
}

void SetPen(cairo_t* cr, const Pen& pen)
{
    if (const Brush* brush = pen.GetBrushFill()) {
        SetSource(cr, *brush);
    } else {
        Color c = pen.GetColorValue();
        cairo_set_source_rgba(cr, c.GetR() / 255.0, c.GetG() / 255.0, c.GetB() / 255.0, c.GetA() / 255.0);
    }
    double w = std::max<double>(pen.GetWidth(), 1.0);
    cairo_set_line_width(cr, w);
    const LineCap cap = pen.GetStartCap();
    cairo_line_cap_t ends = CAIRO_LINE_CAP_BUTT;
    if (cap == LineCapSquare)
        ends = CAIRO_LINE_CAP_SQUARE;
    else if (cap == LineCapRound)
        ends = CAIRO_LINE_CAP_ROUND;
    cairo_set_line_cap(cr, ends);
    static const double dash[] = { 3, 1 }, dot[] = { 1, 1 }, dashDot[] = { 3, 1, 1, 1 };
    switch (pen.GetDashStyle()) {
    case DashStyleDash: {
        double d[] = { dash[0] * w, dash[1] * w };
        cairo_set_dash(cr, d, 2, 0);
        break;
    }
    case DashStyleDot: {
        double d[] = { dot[0] * w, dot[1] * w };
        cairo_set_dash(cr, d, 2, 0);
        break;
    }
    case DashStyleDashDot: {
        double d[] = { dashDot[0] * w, dashDot[1] * w, dashDot[2] * w, dashDot[3] * w };
        cairo_set_dash(cr, d, 4, 0);
        break;
    }
    case DashStyleCustom: {
        std::vector<double> d;
        for (REAL length : pen.GetDashPattern())
            d.push_back(length * w);
        cairo_set_dash(cr, d.data(), static_cast<int>(d.size()), 0);
        break;
    }
    default:
        break;
    }
}

const CLSID kPngEncoder { 0x557CF406, 0x1A04, 0x11D3, { 0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E } };

} // namespace

Status Pen::SetDashPattern(const REAL* dashArray, INT count)
{
    if (!dashArray || count <= 0)
        return Set(InvalidParameter);
    std::vector<REAL> pattern(dashArray, dashArray + count);
    for (REAL length : pattern)
        if (!(length > 0))
            return Set(InvalidParameter);
    m_pattern = std::move(pattern);
    m_dash = DashStyleCustom;
    return Ok;
}

Status GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, void*)
{
    if (!token || !input)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *token = static_cast<std::uintptr_t>(++g_startups);
    return Ok;
}

void GdiplusShutdown(std::uintptr_t token)
{
    if (token && g_startups > 0)
        --g_startups;
}

FontFamily::FontFamily(const wchar_t* name)
    : m_name(name ? name : L"")
{
    if (m_name.empty())
        Set(FontFamilyNotFound);
}

Font::Font(const wchar_t* family, REAL emSize, INT style, Unit unit)
{
    Make(family ? family : L"", emSize, style, unit);
}

Font::Font(const FontFamily* family, REAL emSize, INT style, Unit unit)
{
    Make(family ? family->Name() : L"", emSize, style, unit);
}

Font::Font(HDC, const LOGFONTW* lf)
{
    if (!lf) {
        Set(InvalidParameter);
        return;
    }
    FromLogFont(*lf);
}

Font::Font(HDC, HFONT font)
{
    LOGFONTW lf {};
    if (!GetObjectW(font, sizeof lf, &lf)) {
        Set(InvalidParameter);
        return;
    }
    FromLogFont(lf);
}

void Font::FromLogFont(const LOGFONTW& logFont)
{
    const LOGFONTW* lf = &logFont;
    INT style = (lf->lfWeight >= 600 ? FontStyleBold : 0) | (lf->lfItalic ? FontStyleItalic : 0)
        | (lf->lfUnderline ? FontStyleUnderline : 0) | (lf->lfStrikeOut ? FontStyleStrikeout : 0);
    LONG height = lf->lfHeight ? lf->lfHeight : -11;
    Make(lf->lfFaceName[0] ? lf->lfFaceName : L"MS Shell Dlg", static_cast<REAL>(std::abs(height)), style, UnitPixel);
}

Font::~Font()
{
    if (m_description)
        pango_font_description_free(static_cast<PangoFontDescription*>(m_description));
}

void Font::Make(const std::wstring& family, REAL size, INT style, Unit unit)
{
    if (family.empty() || !(size > 0) || size > 4096) {
        Set(family.empty() ? FontFamilyNotFound : InvalidParameter);
        return;
    }
    m_family = family;
    m_size = size;
    m_style = style;
    m_unit = unit;
    auto* d = pango_font_description_new();
    pango_font_description_set_family(d, ToUtf8(family).c_str());
    pango_font_description_set_weight(d, (style & FontStyleBold) ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, (style & FontStyleItalic) ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    pango_font_description_set_absolute_size(d, PixelSize() * PANGO_SCALE);
    m_description = d;
}

REAL Font::PixelSize() const
{
    return m_unit == UnitPoint ? m_size * static_cast<REAL>(gfx::ScreenDpi()) / 72.0f : m_size;
}

Status Font::GetLogFontW(const Graphics*, LOGFONTW* lf) const
{
    if (!lf || !m_description)
        return Set(InvalidParameter);
    *lf = LOGFONTW {};
    lf->lfHeight = -static_cast<LONG>(std::lround(PixelSize()));
    lf->lfWeight = (m_style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    lf->lfItalic = (m_style & FontStyleItalic) ? 1 : 0;
    lf->lfUnderline = (m_style & FontStyleUnderline) ? 1 : 0;
    lf->lfStrikeOut = (m_style & FontStyleStrikeout) ? 1 : 0;
    std::wcsncpy(lf->lfFaceName, m_family.c_str(), LF_FACESIZE - 1);
    return Ok;
}

Font* Font::Clone() const
{
    return new Font(m_family.c_str(), m_size, m_style, m_unit);
}

LinearGradientBrush::LinearGradientBrush(const PointF& from, const PointF& to, const Color& c1, const Color& c2)
    : m_from(from)
    , m_to(to)
    , m_c1(c1)
    , m_c2(c2)
{
}

LinearGradientBrush::LinearGradientBrush(const RectF& r, const Color& c1, const Color& c2, LinearGradientMode mode)
    : m_c1(c1)
    , m_c2(c2)
{
    m_from = PointF { r.X, r.Y };
    switch (mode) {
    case LinearGradientModeVertical:
        m_to = PointF { r.X, r.Y + r.Height };
        break;
    case LinearGradientModeForwardDiagonal:
        m_to = PointF { r.X + r.Width, r.Y + r.Height };
        break;
    case LinearGradientModeBackwardDiagonal:
        m_from = PointF { r.X + r.Width, r.Y };
        m_to = PointF { r.X, r.Y + r.Height };
        break;
    default:
        m_to = PointF { r.X + r.Width, r.Y };
        break;
    }
}

LinearGradientBrush::LinearGradientBrush(const Rect& r, const Color& c1, const Color& c2, LinearGradientMode mode)
    : LinearGradientBrush(RectF(REAL(r.X), REAL(r.Y), REAL(r.Width), REAL(r.Height)), c1, c2, mode)
{
}

Color LinearGradientBrush::At(REAL x, REAL y) const
{
    REAL dx = m_to.X - m_from.X, dy = m_to.Y - m_from.Y;
    REAL len2 = dx * dx + dy * dy;
    REAL t = len2 > 0 ? std::clamp(((x - m_from.X) * dx + (y - m_from.Y) * dy) / len2, 0.0f, 1.0f) : 0.0f;
    auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(std::lround(a + (b - a) * t)); };
    return Color(mix(m_c1.GetA(), m_c2.GetA()), mix(m_c1.GetR(), m_c2.GetR()), mix(m_c1.GetG(), m_c2.GetG()),
                 mix(m_c1.GetB(), m_c2.GetB()));
}

Status GraphicsPath::AddEllipse(const RectF& rect)
{
    if (rect.Width <= 0 || rect.Height <= 0)
        return InvalidParameter;
    m_ellipses.push_back(rect);
    return Ok;
}

PathGradientBrush::PathGradientBrush(const GraphicsPath* path)
{
    if (path && !path->Ellipses().empty())
        m_ellipse = path->Ellipses().front();
}

Status PathGradientBrush::SetSurroundColors(const Color* colors, INT* count)
{
    if (!colors || !count || *count < 1)
        return InvalidParameter;
    m_surround = colors[0];
    *count = 1;
    return Ok;
}

Color PathGradientBrush::At(REAL x, REAL y) const
{
    REAL t = 1;
    if (m_ellipse.Width > 0 && m_ellipse.Height > 0) {
        const REAL dx = (x - (m_ellipse.X + m_ellipse.Width / 2)) / (m_ellipse.Width / 2);
        const REAL dy = (y - (m_ellipse.Y + m_ellipse.Height / 2)) / (m_ellipse.Height / 2);
        t = std::min<REAL>(std::sqrt(dx * dx + dy * dy), 1);
    }
    auto mix = [&](BYTE a, BYTE b) { return static_cast<BYTE>(std::lround(a + (b - a) * t)); };
    return Color(mix(m_centre.GetA(), m_surround.GetA()), mix(m_centre.GetR(), m_surround.GetR()),
        mix(m_centre.GetG(), m_surround.GetG()), mix(m_centre.GetB(), m_surround.GetB()));
}

Pen::Pen(const Brush* brush, REAL width) : m_width(width)
{
    if (brush) {
        m_brush.reset(brush->Clone());
        m_color = brush->At(0, 0);
    }
}

Status GetImageEncodersSize(UINT* count, UINT* size)
{
    if (!count || !size)
        return InvalidParameter;
    *count = 1;
    *size = sizeof(ImageCodecInfo);
    return Ok;
}

Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    if (!encoders || count < 1 || size < sizeof(ImageCodecInfo))
        return InvalidParameter;
    encoders[0].Clsid = kPngEncoder;
    encoders[0].MimeType = L"image/png";
    return Ok;
}

bool Image::Decode(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < 4)
        return false;
    bool ok = false;
    if (size >= 8 && std::memcmp(data, "\x89PNG", 4) == 0)
        ok = DecodePng(data, size, m_width, m_height, m_pixels);
    else if (data[0] == 0xFF && data[1] == 0xD8)
        ok = DecodeJpeg(data, size, m_width, m_height, m_pixels);
    else if (data[0] == 'B' && data[1] == 'M')
        ok = DecodeBmp(data, size, m_width, m_height, m_pixels);
    else if ((data[0] == 'I' && data[1] == 'I' && data[2] == 42) || (data[0] == 'M' && data[1] == 'M' && data[3] == 42))
        ok = DecodeTiff(data, size, m_width, m_height, m_pixels);
    if (!ok) {
        m_width = m_height = 0;
        m_pixels.clear();
    }
    return ok;
}

Image* Image::FromFile(const wchar_t* path)
{
    return Bitmap::FromFile(path);
}

Status Image::RotateFlip(RotateFlipType type)
{
    // A turn clockwise by (type & 3) quarters, then, with bit 4, a mirror left-right.
    if (static_cast<int>(type) < 0 || static_cast<int>(type) > 7)
        return Set(InvalidParameter);
    int quarters = static_cast<int>(type) & 3;
    bool flip = (static_cast<int>(type) & 4) != 0;
    int w = m_width, h = m_height;
    std::vector<ARGB> out(m_pixels.size());
    bool swap = quarters == 1 || quarters == 3;
    int nw = swap ? h : w;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int nx = x, ny = y;
            switch (quarters) {
            case 1:
                nx = h - 1 - y;
                ny = x;
                break;
            case 2:
                nx = w - 1 - x;
                ny = h - 1 - y;
                break;
            case 3:
                nx = y;
                ny = w - 1 - x;
                break;
            default:
                break;
            }
            if (flip)
                nx = nw - 1 - nx;
            out[static_cast<std::size_t>(ny) * nw + nx] = m_pixels[static_cast<std::size_t>(y) * w + x];
        }
    m_pixels.swap(out);
    if (swap)
        std::swap(m_width, m_height);
    return Ok;
}

Status Image::Save(const wchar_t* path, const CLSID* encoder, const void*)
{
    if (!path || !encoder || std::memcmp(encoder, &kPngEncoder, sizeof(CLSID)) != 0)
        return Set(path && encoder ? UnknownImageFormat : InvalidParameter);
    if (m_pixels.empty())
        return Set(WrongState);
    Premultiplied p(m_pixels, m_width, m_height);
    if (cairo_surface_write_to_png(p.surface, ToUtf8(path).c_str()) != CAIRO_STATUS_SUCCESS)
        return Set(Win32Error);
    return Ok;
}

Bitmap::Bitmap(INT width, INT height, PixelFormat format)
{
    if (width <= 0 || height <= 0 || width > 32767 || height > 32767) {
        Set(InvalidParameter);
        return;
    }
    m_width = width;
    m_height = height;
    m_format = format;
    m_pixels.assign(static_cast<std::size_t>(width) * height, format == PixelFormat32bppARGB ? 0u : 0xFF000000u);
}

Bitmap::Bitmap(const wchar_t* path)
{
    bool ok = false;
    auto bytes = ReadFile(path, ok);
    if (!ok)
        Set(FileNotFound);
    else if (!Decode(bytes.data(), bytes.size()))
        Set(UnknownImageFormat);
}

Bitmap::Bitmap(IStream* stream)
{
    if (!stream)
        Set(InvalidParameter);
    else if (!Decode(stream->Bytes().data(), stream->Bytes().size()))
        Set(UnknownImageFormat);
}

Bitmap::Bitmap(HBITMAP bitmap, void*)
{
    auto surface = gfx::SurfaceOfBitmap(bitmap);
    if (!surface) {
        Set(InvalidParameter);
        return;
    }
    m_width = surface->Width();
    m_height = surface->Height();
    m_format = PixelFormat32bppRGB;
    m_pixels.assign(surface->Pixels(), surface->Pixels() + static_cast<std::size_t>(m_width) * m_height);
    for (auto& p : m_pixels)
        p |= 0xFF000000u; // a GDI bitmap carries no alpha
}

Bitmap* Bitmap::FromStream(IStream* stream) { return new Bitmap(stream); }
Bitmap* Bitmap::FromFile(const wchar_t* path) { return new Bitmap(path); }
Bitmap* Bitmap::FromHBITMAP(HBITMAP bitmap, void* palette) { return new Bitmap(bitmap, palette); }

Status Bitmap::GetPixel(INT x, INT y, Color* color) const
{
    if (!color || x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Set(InvalidParameter);
    *color = Color(m_pixels[static_cast<std::size_t>(y) * m_width + x]);
    return Ok;
}

Status Bitmap::SetPixel(INT x, INT y, const Color& color)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return Set(InvalidParameter);
    m_pixels[static_cast<std::size_t>(y) * m_width + x] = color.GetValue();
    return Ok;
}

Bitmap* Bitmap::Clone(INT x, INT y, INT width, INT height, PixelFormat format) const
{
    if (x < 0 || y < 0 || width <= 0 || height <= 0 || x + width > m_width || y + height > m_height) {
        Set(InvalidParameter);
        return nullptr;
    }
    auto* b = new Bitmap;
    b->m_width = width;
    b->m_height = height;
    b->m_format = format;
    b->m_pixels.resize(static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row)
        std::copy_n(&m_pixels[static_cast<std::size_t>(y + row) * m_width + x], width,
                    &b->m_pixels[static_cast<std::size_t>(row) * width]);
    return b;
}

Status Bitmap::GetHBITMAP(const Color& background, HBITMAP* bitmap) const
{
    if (!bitmap || m_pixels.empty())
        return Set(InvalidParameter);
    auto surface = std::make_shared<gfx::Surface>(m_width, m_height);
    ARGB bg = background.GetValue();
    for (std::size_t i = 0; i < m_pixels.size(); ++i) {
        ARGB p = m_pixels[i];
        ARGB a = p >> 24;
        auto ch = [&](int shift) {
            return ((((p >> shift) & 0xFF) * a + ((bg >> shift) & 0xFF) * (255 - a) + 127) / 255) << shift;
        };
        surface->Pixels()[i] = 0xFF000000u | ch(16) | ch(8) | ch(0);
    }
    *bitmap = gfx::CreateBitmapOnSurface(surface);
    return *bitmap ? Ok : Set(OutOfMemory);
}

Status Bitmap::GetHICON(HICON* icon) const
{
    if (!icon || m_pixels.empty())
        return Set(InvalidParameter);
    // Icons keep their alpha: premultiplied pixels for AlphaBlend.
    auto surface = std::make_shared<gfx::Surface>(m_width, m_height);
    std::transform(m_pixels.begin(), m_pixels.end(), surface->Pixels(), Premultiply);
    *icon = gfx::CreateBitmapOnSurface(surface);
    return *icon ? Ok : Set(OutOfMemory);
}

// Where a Graphics draws: a DC's surface (premultiplied already) or an image (straight
// pixels, premultiplied for the time of one drawing call).
struct Graphics::Target {
    std::shared_ptr<gfx::Surface> surface;
    POINT origin {};
    RECT clip {};
    Image* image { nullptr };
};

Graphics::Graphics(HDC dc)
    : m_dc(dc)
{
    auto t = std::make_unique<Target>();
    if (!gfx::DcTarget(dc, t->surface, t->origin, t->clip)) {
        Set(InvalidParameter);
        return;
    }
    m_target = std::move(t);
}

Graphics::Graphics(Image* image)
{
    if (!image || image->m_pixels.empty()) {
        Set(InvalidParameter);
        return;
    }
    m_target = std::make_unique<Target>();
    m_target->image = image;
    m_target->clip = RECT { 0, 0, image->m_width, image->m_height };
}

Graphics::~Graphics() = default;

namespace {

// Where one drawing call may put ink, in the coordinates of its Graphics (before the
// Graphics's translation): a box and how far strokes, antialiasing and glyphs may reach past it.
struct Reach {
    double left, top, right, bottom;
    double margin { 2 };
    // A source sampled through a transform (a scaled image, a gradient): Cairo's fixed-point
    // sampling depends on the target's origin, so the part converted starts at the image's.
    bool sampled { false };
};
Reach ReachOf(const RectF& r, double margin = 2) { return Reach { r.X, r.Y, r.X + r.Width, r.Y + r.Height, margin }; }
Reach ReachOf(const PointF* points, INT count, double margin)
{
    Reach r { points[0].X, points[0].Y, points[0].X, points[0].Y, margin };
    for (INT i = 1; i < count; ++i) {
        r.left = std::min<double>(r.left, points[i].X);
        r.top = std::min<double>(r.top, points[i].Y);
        r.right = std::max<double>(r.right, points[i].X);
        r.bottom = std::max<double>(r.bottom, points[i].Y);
    }
    return r;
}
// Half a pen's width, its miter joins (Cairo's limit of 10) and a pixel of antialiasing.
double StrokeMargin(const Pen& pen) { return 5.0 * std::max<double>(pen.GetWidth(), 1.0) + 2; }

// One drawing call on a Graphics: a Cairo context with its transform, clip and quality. A DC's
// surface is drawn on in place. An image's straight pixels are premultiplied only over the part
// the call can reach (its reach within the clips), and only the pixels it changed go back.
class Drawing {
public:
    Drawing(Graphics::Target& t, REAL dx, REAL dy, bool clipped, const RectF& clip, bool antialias,
            const Reach* reach = nullptr)
        : m_t(t)
    {
        if (t.image) {
            const int w = static_cast<int>(t.image->GetWidth()), h = static_cast<int>(t.image->GetHeight());
            const double ox = t.origin.x + dx, oy = t.origin.y + dy;
            RECT area = PixelsWithin(t.clip.left, t.clip.top, t.clip.right, t.clip.bottom, 0, RECT { 0, 0, w, h });
            if (clipped)
                area = PixelsWithin(ox + clip.X, oy + clip.Y, ox + clip.X + clip.Width, oy + clip.Y + clip.Height, 1, area);
            if (reach)
                area = PixelsWithin(ox + reach->left, oy + reach->top, ox + reach->right, oy + reach->bottom,
                                    reach->margin, area);
            m_store = area.right > area.left;
            if (m_store && reach && reach->sampled)
                area.left = area.top = 0;
            m_premultiplied = std::make_unique<Premultiplied>(t.image->Pixels(), w, m_store ? area : RECT { 0, 0, 1, 1 });
            m_cr = cairo_create(m_premultiplied->surface);
        } else {
            gfx::Surface& s = *t.surface;
            m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.Pixels()),
                                                            CAIRO_FORMAT_ARGB32, s.Width(), s.Height(), s.Stride());
            m_cr = cairo_create(m_surface);
        }
        cairo_rectangle(m_cr, t.clip.left, t.clip.top, t.clip.right - t.clip.left, t.clip.bottom - t.clip.top);
        cairo_clip(m_cr);
        cairo_translate(m_cr, t.origin.x + dx, t.origin.y + dy);
        if (clipped) {
            cairo_rectangle(m_cr, clip.X, clip.Y, clip.Width, clip.Height);
            cairo_clip(m_cr);
        }
        cairo_set_antialias(m_cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    }
    Drawing(const Drawing&) = delete;
    Drawing& operator=(const Drawing&) = delete;
    ~Drawing()
    {
        cairo_destroy(m_cr);
        if (m_surface) {
            cairo_surface_flush(m_surface);
            cairo_surface_destroy(m_surface);
        }
        if (m_premultiplied && m_store)
            m_premultiplied->StoreChanged(m_t.image->Pixels(), static_cast<int>(m_t.image->GetWidth()));
    }
    cairo_t* operator*() const { return m_cr; }

private:
    Graphics::Target& m_t;
    std::unique_ptr<Premultiplied> m_premultiplied;
    bool m_store { false };
    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
};

bool Antialiased(SmoothingMode m) { return m == SmoothingModeAntiAlias || m == SmoothingModeHighQuality; }

} // namespace

#define QEL_DRAWING(antialias, reach)                                                                                  \
    if (!Valid())                                                                                                      \
        return Set(InvalidParameter);                                                                                  \
    Drawing d(*m_target, m_dx, m_dy, m_clipped, m_clip, antialias, reach)

Status Graphics::TranslateTransform(REAL dx, REAL dy)
{
    m_dx += dx;
    m_dy += dy;
    return Valid() ? Ok : Set(InvalidParameter);
}

Status Graphics::Clear(const Color& color)
{
    QEL_DRAWING(false, nullptr);
    cairo_set_operator(*d, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_rgba(*d, color.GetR() / 255.0, color.GetG() / 255.0, color.GetB() / 255.0, color.GetA() / 255.0);
    cairo_paint(*d);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, const RectF& r)
{
    if (!brush)
        return Set(InvalidParameter);
    Reach reach = ReachOf(r);
    reach.sampled = !brush->IsSolid();
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetSource(*d, *brush);
    cairo_rectangle(*d, r.X, r.Y, r.Width, r.Height);
    cairo_fill(*d);
    return Ok;
}

Status Graphics::FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height)
{
    return FillRectangle(brush, RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
}

Status Graphics::DrawRectangle(const Pen* pen, const RectF& r)
{
    if (!pen)
        return Set(InvalidParameter);
    const Reach reach = ReachOf(r, StrokeMargin(*pen));
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetPen(*d, *pen);
    // Pixel centres for odd widths, as GDI+ with the default pixel offset lands them.
    double off = static_cast<int>(std::max<REAL>(pen->GetWidth(), 1)) % 2 ? 0.5 : 0.0;
    cairo_rectangle(*d, r.X + off, r.Y + off, r.Width, r.Height);
    cairo_stroke(*d);
    return Ok;
}

Status Graphics::DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height)
{
    return DrawRectangle(pen, RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
}

Status Graphics::DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2)
{
    if (!pen)
        return Set(InvalidParameter);
    const PointF ends[] = { PointF { x1, y1 }, PointF { x2, y2 } };
    const Reach reach = ReachOf(ends, 2, StrokeMargin(*pen));
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetPen(*d, *pen);
    double off = static_cast<int>(std::max<REAL>(pen->GetWidth(), 1)) % 2 ? 0.5 : 0.0;
    cairo_move_to(*d, x1 + off, y1 + off);
    cairo_line_to(*d, x2 + off, y2 + off);
    cairo_stroke(*d);
    return Ok;
}

Status Graphics::FillEllipse(const Brush* brush, const RectF& r)
{
    if (!brush || r.Width <= 0 || r.Height <= 0)
        return Set(InvalidParameter);
    Reach reach = ReachOf(r);
    reach.sampled = !brush->IsSolid();
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetSource(*d, *brush);
    cairo_save(*d);
    cairo_translate(*d, r.X + r.Width / 2, r.Y + r.Height / 2);
    cairo_scale(*d, r.Width / 2, r.Height / 2);
    cairo_arc(*d, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(*d);
    cairo_fill(*d);
    return Ok;
}

Status Graphics::DrawEllipse(const Pen* pen, const RectF& r)
{
    if (!pen || r.Width <= 0 || r.Height <= 0)
        return Set(InvalidParameter);
    const Reach reach = ReachOf(r, StrokeMargin(*pen));
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetPen(*d, *pen);
    cairo_save(*d);
    cairo_translate(*d, r.X + r.Width / 2, r.Y + r.Height / 2);
    cairo_scale(*d, r.Width / 2, r.Height / 2);
    cairo_arc(*d, 0, 0, 1, 0, 2 * M_PI);
    cairo_restore(*d);
    cairo_stroke(*d);
    return Ok;
}

Status Graphics::FillPolygon(const Brush* brush, const PointF* points, INT count)
{
    if (!brush || !points || count < 3)
        return Set(InvalidParameter);
    Reach reach = ReachOf(points, count, 2);
    reach.sampled = !brush->IsSolid();
    QEL_DRAWING(Antialiased(m_smoothing), &reach);
    SetSource(*d, *brush);
    cairo_move_to(*d, points[0].X, points[0].Y);
    for (INT i = 1; i < count; ++i)
        cairo_line_to(*d, points[i].X, points[i].Y);
    cairo_close_path(*d);
    cairo_fill(*d);
    return Ok;
}

Status Graphics::DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit)
{
    if (!image || image->Pixels().empty() || srcWidth <= 0 || srcHeight <= 0 || dest.Width <= 0 || dest.Height <= 0)
        return Set(InvalidParameter);
    const int w = static_cast<int>(image->GetWidth()), h = static_cast<int>(image->GetHeight());
    const bool scaled = dest.Width != srcWidth || dest.Height != srcHeight;
    // 1:1 the call reads the source part and, under a fractional translation, a pixel around it;
    // a scaling filter may read further.
    const RECT part = scaled ? RECT { 0, 0, w, h }
                             : PixelsWithin(srcX, srcY, double(srcX) + srcWidth, double(srcY) + srcHeight, 1, RECT { 0, 0, w, h });
    Reach reach = ReachOf(RectF(REAL(dest.X), REAL(dest.Y), REAL(dest.Width), REAL(dest.Height)));
    reach.sampled = scaled;
    QEL_DRAWING(false, &reach);
    if (part.right <= part.left)
        return Ok; // nothing of the image under the destination
    Premultiplied src(image->Pixels(), w, part);
    cairo_rectangle(*d, dest.X, dest.Y, dest.Width, dest.Height);
    cairo_clip(*d);
    cairo_translate(*d, dest.X, dest.Y);
    cairo_scale(*d, double(dest.Width) / srcWidth, double(dest.Height) / srcHeight);
    cairo_set_source_surface(*d, src.surface, -srcX, -srcY);
    cairo_pattern_set_filter(cairo_get_source(*d), scaled && m_interpolation != InterpolationModeNearestNeighbor
                                                       ? CAIRO_FILTER_GOOD
                                                       : CAIRO_FILTER_NEAREST);
    cairo_paint(*d);
    return Ok;
}

Status Graphics::DrawImage(Image* image, INT x, INT y)
{
    if (!image)
        return Set(InvalidParameter);
    auto w = static_cast<INT>(image->GetWidth()), h = static_cast<INT>(image->GetHeight());
    return DrawImage(image, Rect(x, y, w, h), 0, 0, w, h, UnitPixel);
}

Status Graphics::DrawImage(Image* image, const Rect& dest)
{
    if (!image)
        return Set(InvalidParameter);
    return DrawImage(image, dest, 0, 0, static_cast<INT>(image->GetWidth()), static_cast<INT>(image->GetHeight()),
                     UnitPixel);
}

Status Graphics::DrawImage(Image* image, const RectF& dest)
{
    return DrawImage(image, Rect(static_cast<INT>(std::lround(dest.X)), static_cast<INT>(std::lround(dest.Y)),
                                 static_cast<INT>(std::lround(dest.Width)), static_cast<INT>(std::lround(dest.Height))));
}

namespace {

// A Pango layout of `text` laid out as `format` asks within `layout` (0 width/height: free).
PangoLayout* TextLayout(const wchar_t* text, INT length, const Font& font, const RectF& layout, const StringFormat* format,
                        bool antialias)
{
    std::wstring s = length < 0 ? std::wstring(text) : std::wstring(text, static_cast<std::size_t>(length));
    HotkeyPrefix prefix = format ? format->GetHotkeyPrefix() : HotkeyPrefixNone;
    std::vector<std::size_t> underline;
    if (prefix != HotkeyPrefixNone) {
        s = gfx::detail::StripPrefixes(s, underline);
        if (prefix == HotkeyPrefixHide)
            underline.clear();
    }
    PangoContext* context = gfx::detail::ThreadContext();
    PangoLayout* l = pango_layout_new(context);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    pango_cairo_context_set_font_options(pango_layout_get_context(l), options);
    cairo_font_options_destroy(options);
    pango_layout_context_changed(l);
    pango_layout_set_font_description(l, static_cast<PangoFontDescription*>(font.Description()));
    std::string utf8 = ToUtf8(s);
    pango_layout_set_text(l, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (font.GetStyle() & FontStyleUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.GetStyle() & FontStyleStrikeout)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    gfx::detail::UnderlineMarked(attrs, s, underline);
    pango_layout_set_attributes(l, attrs);
    pango_attr_list_unref(attrs);
    INT flags = format ? format->GetFormatFlags() : 0;
    bool vertical = flags & StringFormatFlagsDirectionVertical;
    REAL width = vertical ? layout.Height : layout.Width;
    StringTrimming trimming = format ? format->GetTrimming() : StringTrimmingCharacter;
    bool ellipsis = trimming == StringTrimmingEllipsisCharacter || trimming == StringTrimmingEllipsisWord
        || trimming == StringTrimmingEllipsisPath;
    if (width > 0 && (!(flags & StringFormatFlagsNoWrap) || ellipsis)) {
        pango_layout_set_width(l, static_cast<int>(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
    }
    if (ellipsis && width > 0) {
        pango_layout_set_ellipsize(l, trimming == StringTrimmingEllipsisPath ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
        if (flags & StringFormatFlagsNoWrap) {
            pango_layout_set_height(l, -1);
        } else {
            // Wrapped text is cut at the last line that fits the rectangle (pango's default
            // height would keep one line per paragraph); unbounded, it keeps every line.
            const REAL height = vertical ? layout.Width : layout.Height;
            pango_layout_set_height(l, height > 0 ? static_cast<int>(height * PANGO_SCALE) : G_MAXINT);
        }
    }
    StringAlignment align = format ? format->GetAlignment() : StringAlignmentNear;
    pango_layout_set_alignment(l, align == StringAlignmentCenter ? PANGO_ALIGN_CENTER
                                  : align == StringAlignmentFar  ? PANGO_ALIGN_RIGHT
                                                                 : PANGO_ALIGN_LEFT);
    return l;
}

} // namespace

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layout,
                            const StringFormat* format, const Brush* brush)
{
    if (!text || !font || !font->IsAvailable() || !brush)
        return Set(InvalidParameter);
    bool antialias = m_textHint != TextRenderingHintSingleBitPerPixel && m_textHint != TextRenderingHintSingleBitPerPixelGridFit;
    if (!Valid())
        return Set(InvalidParameter);
    PangoLayout* l = TextLayout(text, length, *font, layout, format, antialias);
    INT flags = format ? format->GetFormatFlags() : 0;
    bool vertical = flags & StringFormatFlagsDirectionVertical;
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    REAL boxW = vertical ? layout.Height : layout.Width, boxH = vertical ? layout.Width : layout.Height;
    double x = 0, y = 0;
    if (boxW > 0 && pango_layout_get_width(l) < 0) {
        StringAlignment a = format ? format->GetAlignment() : StringAlignmentNear;
        x = a == StringAlignmentCenter ? (boxW - w) / 2 : a == StringAlignmentFar ? boxW - w : 0;
    }
    if (boxH > 0) {
        StringAlignment a = format ? format->GetLineAlignment() : StringAlignmentNear;
        y = a == StringAlignmentCenter ? (boxH - h) / 2 : a == StringAlignmentFar ? boxH - h : 0;
    }
    // The glyphs' ink, turned as the line is; hinting and antialiasing may add a little.
    PangoRectangle ink {};
    pango_layout_get_pixel_extents(l, &ink, nullptr);
    const double u0 = x + ink.x, u1 = u0 + ink.width, v0 = y + ink.y, v1 = v0 + ink.height;
    const Reach reach = vertical ? Reach { layout.X + layout.Width - v1, layout.Y + u0, layout.X + layout.Width - v0,
                                           layout.Y + u1, 4 + h / 4.0, !brush->IsSolid() }
                                 : Reach { layout.X + u0, layout.Y + v0, layout.X + u1, layout.Y + v1, 4 + h / 4.0,
                                           !brush->IsSolid() };
    QEL_DRAWING(antialias, &reach);
    if (layout.Width > 0 && layout.Height > 0 && !(flags & StringFormatFlagsNoClip)) {
        cairo_rectangle(*d, layout.X, layout.Y, layout.Width, layout.Height);
        cairo_clip(*d);
    }
    cairo_translate(*d, layout.X, layout.Y);
    if (vertical) {
        // Top to bottom: the line turned a quarter clockwise, its top to the right.
        cairo_translate(*d, layout.Width, 0);
        cairo_rotate(*d, M_PI / 2);
    }
    SetSource(*d, *brush);
    cairo_move_to(*d, x, y);
    pango_cairo_update_context(*d, pango_layout_get_context(l));
    pango_layout_context_changed(l);
    pango_cairo_show_layout(*d, l);
    g_object_unref(l);
    return Ok;
}

Status Graphics::DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush)
{
    return DrawString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, brush);
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layout,
                               const StringFormat* format, RectF* box, INT* fitted, INT* lines) const
{
    if (!text || !font || !font->IsAvailable() || !box)
        return Set(InvalidParameter);
    PangoLayout* l = TextLayout(text, length, *font, layout, format, true);
    int w = 0, h = 0;
    pango_layout_get_pixel_size(l, &w, &h);
    bool vertical = format && (format->GetFormatFlags() & StringFormatFlagsDirectionVertical);
    REAL bw = static_cast<REAL>(vertical ? h : w), bh = static_cast<REAL>(vertical ? w : h);
    if (layout.Width > 0)
        bw = std::min(bw, layout.Width);
    if (layout.Height > 0)
        bh = std::min(bh, layout.Height);
    *box = RectF(layout.X, layout.Y, bw, bh);
    if (fitted)
        *fitted = length < 0 ? static_cast<INT>(std::wcslen(text)) : length;
    if (lines)
        *lines = pango_layout_get_line_count(l);
    g_object_unref(l);
    return Ok;
}

Status Graphics::MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin, RectF* box) const
{
    return MeasureString(text, length, font, RectF(origin.X, origin.Y, 0, 0), nullptr, box);
}

#undef QEL_DRAWING

} // namespace Gdiplus

using namespace Gdiplus;

Status GdipCreateBitmapFromStream(IStream* stream, Bitmap** bitmap)
{
    if (!bitmap)
        return InvalidParameter;
    auto* b = new Bitmap(stream);
    Status s = b->GetLastStatus();
    if (s != Ok) {
        delete b;
        *bitmap = nullptr;
        return s;
    }
    *bitmap = b;
    return Ok;
}

Status GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, PixelFormat format, Bitmap* source, Bitmap** clone)
{
    if (!source || !clone)
        return InvalidParameter;
    *clone = source->Clone(x, y, width, height, format);
    return *clone ? Ok : InvalidParameter;
}

Status GdipCreateHICONFromBitmap(Bitmap* bitmap, HICON* icon)
{
    return bitmap ? bitmap->GetHICON(icon) : InvalidParameter;
}

Status GdipSaveImageToFile(Image* image, const wchar_t* path, const CLSID* encoder, const void* parameters)
{
    return image ? image->Save(path, encoder, parameters) : InvalidParameter;
}

Status GdipMeasureString(Graphics* graphics, const wchar_t* text, INT length, const Font* font, const RectF* layout,
                         const StringFormat* format, RectF* box, INT* fitted, INT* lines)
{
    if (!graphics || !layout)
        return InvalidParameter;
    return graphics->MeasureString(text, length, font, *layout, format, box, fitted, lines);
}

Status GdipGetImageEncodersSize(UINT* count, UINT* size)
{
    return GetImageEncodersSize(count, size);
}

Status GdipGetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders)
{
    return GetImageEncoders(count, size, encoders);
}

} // namespace plat
