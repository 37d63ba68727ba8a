// GDI objects and device contexts over Cairo image surfaces; text through Pango.
//
// Every handle is a pointer to an object this file made; a table of live objects turns an
// unknown or deleted handle into a failure. Drawing makes a Cairo context over the DC's
// surface for each call, with the DC's clip and origin, antialiasing off for shapes (GDI
// draws hard pixels) and the pinned font options for text.
#include "FontSet.h"

#include "plat/Gdi.h"
#include "plat/GdiPrint.h"
#include "plat/GdiSurface.h"
#include "plat/ProcessWide.h"
#include "plat/Text.h"

#include <algorithm>
#include <atomic>
#include <cairo.h>
#include <climits>
#include <cstring>
#include <cwchar>
#include <utility>
#include <cmath>
#include <mutex>
#include <pango/pangocairo.h>
#include <unordered_set>

namespace plat::gfx {

// m_pixels is sized from the members m_width and m_height, not from the parameters, so both must
// stay declared before it in the class. Sizes below 1 become 1, which means a surface has at least
// one pixel; new pixels are opaque white.
Surface::Surface(int width, int height)
    : m_width(std::max(width, 1))
    , m_height(std::max(height, 1))
    , m_pixels(static_cast<std::size_t>(m_width) * m_height, 0xFFFFFFFF)
{
}

std::uint32_t Surface::Pixel(int x, int y) const
{
    // Outside the surface the answer is 0, fully transparent black. Transfer turns such a pixel
    // into opaque black, because it forces the alpha of what it writes.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_pixels[static_cast<std::size_t>(y) * m_width + x];
}

// Builds a second buffer and copies the overlapping top-left part row by row, since a changed
// width moves the start of each row. Growing 100x50 to 120x40 copies 40 rows of 100 pixels and
// leaves 20 columns of fill at the right. Pointers taken from Pixels() before the call are no
// longer valid after it.
void Surface::Resize(int width, int height, std::uint32_t fill)
{
    width = std::max(width, 1);
    height = std::max(height, 1);
    std::vector<std::uint32_t> next(static_cast<std::size_t>(width) * height, fill);
    for (int y = 0; y < std::min(height, m_height); ++y)
        std::copy_n(&m_pixels[static_cast<std::size_t>(y) * m_width], std::min(width, m_width),
                    &next[static_cast<std::size_t>(y) * width]);
    // The old size is needed up to here, for the row offsets and the overlap; the members change
    // only once the copy is done.
    m_pixels.swap(next);
    m_width = width;
    m_height = height;
}

namespace {
// Atomic because the setters and the metric queries may run on different threads. Each value
// stands alone, so a reader may see a new width together with the old height.
std::atomic<int> g_dpi { 96 };
std::atomic<int> g_screenWidth { 1280 };
std::atomic<int> g_screenHeight { 1024 };
} // namespace

// Values outside 48 to 480 are clamped, so a dpi of 0 is stored as 48 and font heights derived
// from it never become zero.
void SetScreenDpi(int dpi) noexcept { g_dpi = std::clamp(dpi, 48, 480); }
int ScreenDpi() noexcept { return g_dpi; }
void SetScreenSize(int width, int height) noexcept
{
    g_screenWidth = width;
    g_screenHeight = height;
}

} // namespace plat::gfx

namespace plat {

using gfx::Surface;

namespace {

// The two marks tell the two kinds of handle apart: one live table holds both, so ObjectOf turns
// down a DC and DcOf turns down a pen by comparing this first value.
constexpr std::uint32_t kObjMagic = 0x4A424F47; // "GOBJ"
constexpr std::uint32_t kDcMagic = 0x20434447;  // "GDC "

// Base of what SelectObject and DeleteObject handle. The type field decides which static_cast is
// valid, so it must match the derived struct; the Make functions set it before the object is
// published.
struct GdiObject {
    std::uint32_t magic { kObjMagic };
    UINT type { 0 };
    // Stock objects are shared by DCs and outlive them: DeleteObject reports success for them
    // without freeing anything.
    bool stock { false };
    // Stock objects are selected into the DCs of every thread at once.
    std::atomic<int> selections { 0 };
    // Virtual because DeleteObject deletes through the base pointer; Font has a Pango description
    // to free and Bitmap a surface reference to drop.
    virtual ~GdiObject() = default;
};
struct Pen : GdiObject {
    int style { PS_SOLID };
    // At least 1, since MakePen raises smaller widths. PenOffset and the Cairo line width rely on
    // that.
    int width { 1 };
    COLORREF color { 0 };
};
struct Brush : GdiObject {
    COLORREF color { 0 };
    // Set for NULL_BRUSH. Fills with a hollow brush paint nothing yet count as success.
    bool hollow { false };
};
// The LOGFONTW is kept for GetObjectW and the underline and strikeout flags; the Pango
// description, owned here, carries family, weight, slant and size.
struct Font : GdiObject {
    LOGFONTW logFont {};
    PangoFontDescription* description { nullptr };
    ~Font() override
    {
        if (description)
            pango_font_description_free(description);
    }
};
struct Bitmap : GdiObject {
    // Shared with each memory DC that has the bitmap selected, and with callers of
    // SurfaceOfBitmap, so the pixels can outlive the Bitmap object.
    std::shared_ptr<Surface> surface;
    // DIB sections of 1, 8 and 24 bits: the caller's pixels and the header with its colour
    // table; the surface is brought up to date before the bitmap is read.
    std::vector<std::uint8_t> dibBits;
    // Empty for bitmaps whose surface is the one store of pixels; SyncBitmap uses that as its test
    // for having nothing to do.
    std::vector<std::uint8_t> dibInfo;
};

// The part of a DC that SaveDC copies and RestoreDC brings back. The pointers do not own their
// objects: the selections counter of an object that is not stock makes DeleteObject refuse it
// while a state refers to it. Each copy of a state must therefore be matched by Reselect and
// Unselect.
struct DcState {
    Pen* pen { nullptr };
    Brush* brush { nullptr };
    Font* font { nullptr };
    Bitmap* bitmap { nullptr };
    COLORREF textColor { 0 };
    COLORREF bkColor { RGB(255, 255, 255) };
    int bkMode { OPAQUE };
    POINT position {};
    // Added to DC::origin to get from logical to surface coordinates. The clip is stored after
    // that conversion, so moving the viewport does not move the clip.
    POINT viewport {};
    RECT clip {}; // surface coordinates
};

// A DC is either a memory DC, whose surface follows the selected bitmap, or a surface DC, whose
// surface is fixed and whose bitmap is null. A printer DC is a surface DC over a page-sized
// surface.
struct DC {
    std::uint32_t magic { kDcMagic };
    std::shared_ptr<Surface> surface; // a window's; else the selected bitmap's
    bool memory { false };
    POINT origin {};
    RECT deviceClip {}; // the surface DC's bounds, surface coordinates
    DcState state;
    // Stack of SaveDC. The number SaveDC returns is the position in it counted from 1.
    std::vector<DcState> saved;
    bool printer { false };
    // Read for printer DCs; other DCs report the screen's dpi.
    int dpi { 0 };
    int rasterCaps { RC_BITBLT | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB };
    int stretchMode { BLACKONWHITE };
};

// One table of live handles per process: a plug-in draws on DCs its host made.
struct LiveTable {
    std::mutex mutex;
    std::unordered_set<const void*> set;
};
LiveTable& Table()
{
    static LiveTable& table = ProcessWide<LiveTable>("plat.gfx.handles");
    return table;
}
// Gives the set without locking it; a caller holds Table().mutex for as long as it uses the
// reference.
std::unordered_set<const void*>& Live() { return Table().set; }

// Publishes a finished object: from here on its address is accepted as a handle. The mutex is not
// recursive, so this must not be called with the table locked.
template <class T> T* Track(T* object)
{
    std::lock_guard lock(Table().mutex);
    Live().insert(object);
    return object;
}

// Turns a handle into an object, or null for a null, unknown or deleted handle or a DC. The
// address is looked up before anything is read through it, so a stale handle is not dereferenced.
// The cast needs GdiObject to lie at the very address Track stored, which holds for the single
// inheritance used here.
GdiObject* ObjectOf(HGDIOBJ handle)
{
    std::lock_guard lock(Table().mutex);
    if (!handle || !Live().count(handle))
        return nullptr;
    auto* o = reinterpret_cast<GdiObject*>(handle);
    // The address is live, so reading the mark is valid; a DC's mark differs and gives null.
    return o->magic == kObjMagic ? o : nullptr;
}

// The counterpart of ObjectOf for device contexts. The lock covers the lookup and not the use that
// follows, so the pointer is good for as long as nobody deletes the DC.
DC* DcOf(HDC handle)
{
    std::lock_guard lock(Table().mutex);
    if (!handle || !Live().count(handle))
        return nullptr;
    auto* d = reinterpret_cast<DC*>(handle);
    return d->magic == kDcMagic ? d : nullptr;
}

HGDIOBJ HandleOf(GdiObject* o) { return reinterpret_cast<HGDIOBJ>(o); }

Pen* MakePen(int style, int width, COLORREF color, bool stock)
{
    auto* p = new Pen;
    p->type = OBJ_PEN;
    p->style = style;
    p->width = std::max(width, 1);
    // The high byte is dropped, which leaves plain 0x00BBGGRR. The colour setters of a DC mask in
    // the same way, so a stored colour can never equal CLR_INVALID.
    p->color = color & 0xFFFFFF;
    p->stock = stock;
    return Track(p);
}

Brush* MakeBrush(COLORREF color, bool hollow, bool stock)
{
    auto* b = new Brush;
    b->type = OBJ_BRUSH;
    b->color = color & 0xFFFFFF;
    b->hollow = hollow;
    b->stock = stock;
    return Track(b);
}

// Eight points as a negative height, which MakeFont reads as an em size. At 96 dpi 8 * 96 / 72 is
// 10.67, rounded by MulDiv to 11, so the result is -11.
LONG DefaultFontHeight() { return -MulDiv(8, gfx::ScreenDpi(), 72); }

// Translates a LOGFONTW into a Pango description with an absolute size in pixels. A negative
// height is the em size itself; a positive one is a cell height and has to be converted; zero
// takes the default height at the current screen dpi.
Font* MakeFont(const LOGFONTW& lf, bool stock)
{
    auto* f = new Font;
    f->type = OBJ_FONT;
    f->logFont = lf;
    // The caller's face name may fill the whole array without a terminator; it is ended here
    // before it is read as a string.
    f->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    f->stock = stock;
    // An empty face name falls back to the dialog family, which the font configuration maps to a
    // pinned face. The copy in logFont keeps the empty name, and GetObjectW reports it so.
    std::wstring face = f->logFont.lfFaceName;
    if (face.empty())
        face = L"MS Shell Dlg";
    f->description = pango_font_description_new();
    pango_font_description_set_family(f->description, ToUtf8(face).c_str());
    // Two weights are told apart: 600 and up is bold, everything below, including 0, is normal.
    pango_font_description_set_weight(f->description,
                                      lf.lfWeight >= 600 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(f->description, lf.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    LONG height = lf.lfHeight == 0 ? DefaultFontHeight() : lf.lfHeight;
    double em = std::abs(height);
    if (height > 0) {
        // Cell height: ascent + descent of the face at this em size.
        pango_font_description_set_absolute_size(f->description, em * PANGO_SCALE);
        // The font is loaded once at the requested number as em size to measure its cell. If it
        // cannot be loaded, the number stays in use as the em size.
        if (PangoFont* pf = pango_font_map_load_font(gfx::detail::ThreadFontMap(), gfx::detail::ThreadContext(),
                                                     f->description)) {
            PangoFontMetrics* m = pango_font_get_metrics(pf, nullptr);
            double cell = (pango_font_metrics_get_ascent(m) + pango_font_metrics_get_descent(m)) / double(PANGO_SCALE);
            pango_font_metrics_unref(m);
            g_object_unref(pf);
            // Cell height grows in proportion to the em size, so one measurement is enough. With a
            // height of 20 and a measured cell of 24, em becomes 20 * 20 / 24 = 16.67, whose cell
            // is about 20. The test keeps a cell of zero out of the division.
            if (cell > 0)
                em = em * em / cell;
        }
    }
    pango_font_description_set_absolute_size(f->description, em * PANGO_SCALE);
    return Track(f);
}

// Takes over a reference to the surface and tracks a bitmap over it. dibInfo stays empty, so the
// surface itself counts as the source of its pixels until CreateDIBSection fills that in.
Bitmap* MakeBitmap(std::shared_ptr<Surface> surface)
{
    auto* b = new Bitmap;
    b->type = OBJ_BITMAP;
    b->surface = std::move(surface);
    return Track(b);
}

// Indexed by the stock object numbers. Slots that Stocks does not fill stay null, and
// GetStockObject returns null for them.
struct Stock {
    GdiObject* objects[18] {};
    Bitmap* defaultBitmap { nullptr };
};

Stock& Stocks()
{
    // Built once, on first use, by whichever thread comes first; the language makes the others
    // wait. It is never freed, so its handles stay good to the end of the process.
    static Stock* s = [] {
        auto* st = new Stock;
        st->objects[WHITE_BRUSH] = MakeBrush(RGB(255, 255, 255), false, true);
        st->objects[LTGRAY_BRUSH] = MakeBrush(RGB(192, 192, 192), false, true);
        st->objects[GRAY_BRUSH] = MakeBrush(RGB(128, 128, 128), false, true);
        st->objects[DKGRAY_BRUSH] = MakeBrush(RGB(64, 64, 64), false, true);
        st->objects[BLACK_BRUSH] = MakeBrush(RGB(0, 0, 0), false, true);
        st->objects[NULL_BRUSH] = MakeBrush(0, true, true);
        st->objects[WHITE_PEN] = MakePen(PS_SOLID, 1, RGB(255, 255, 255), true);
        st->objects[BLACK_PEN] = MakePen(PS_SOLID, 1, 0, true);
        st->objects[NULL_PEN] = MakePen(PS_NULL, 1, 0, true);
        LOGFONTW lf {};
        // The dpi is read when the table is built. A later SetScreenDpi leaves this font as it is,
        // so the dpi has to be set before the first DC or stock object is asked for.
        lf.lfHeight = DefaultFontHeight();
        lf.lfWeight = FW_NORMAL;
        std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
        st->objects[DEFAULT_GUI_FONT] = MakeFont(lf, true);
        // A 1x1 bitmap that each new memory DC starts with. Being stock, it may sit in many DCs at
        // once, which SelectObject does not allow for other bitmaps.
        st->defaultBitmap = MakeBitmap(std::make_shared<Surface>(1, 1));
        st->defaultBitmap->stock = true;
        return st;
    }();
    return *s;
}

// The stock objects are put in without raising their counters, while Unselect and SelectObject do
// lower them, so a stock counter can fall below zero. It decides nothing: DeleteObject and
// SelectObject look at the stock flag.
DcState DefaultState()
{
    auto& s = Stocks();
    DcState st;
    st.pen = static_cast<Pen*>(s.objects[BLACK_PEN]);
    st.brush = static_cast<Brush*>(s.objects[WHITE_BRUSH]);
    st.font = static_cast<Font*>(s.objects[DEFAULT_GUI_FONT]);
    st.bitmap = s.defaultBitmap;
    return st;
}

RECT SurfaceBounds(const Surface& s) { return RECT { 0, 0, s.Width(), s.Height() }; }

// A Cairo context over the DC's surface with its clip, translated to logical coordinates.
class Canvas {
public:
    // Wraps the surface's own pixel memory, so drawing lands there without a copy. The surface
    // must not be resized and the DC must not change surface while a Canvas exists. ARGB32 in
    // Cairo is the same premultiplied native-order format that Surface stores.
    explicit Canvas(DC& dc)
        : m_dc(dc)
    {
        Surface& s = *dc.surface;
        m_surface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(s.Pixels()),
                                                        CAIRO_FORMAT_ARGB32, s.Width(), s.Height(), s.Stride());
        m_cr = cairo_create(m_surface);
        const RECT& c = dc.state.clip;
        // The clip is set before the translation because it is in surface coordinates. The other
        // way round it would be shifted by the origin a second time.
        cairo_rectangle(m_cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
        cairo_clip(m_cr);
        cairo_translate(m_cr, dc.origin.x + dc.state.viewport.x, dc.origin.y + dc.state.viewport.y);
        cairo_set_antialias(m_cr, CAIRO_ANTIALIAS_NONE);
    }
    ~Canvas()
    {
        // The context goes first, since it refers to the surface; the flush then completes pending
        // drawing into the pixel memory before the surface is released.
        cairo_destroy(m_cr);
        cairo_surface_flush(m_surface);
        cairo_surface_destroy(m_surface);
    }
    cairo_t* operator*() const { return m_cr; }
    void Color(COLORREF c) const
    {
        cairo_set_source_rgb(m_cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
    }
    bool Empty() const { return m_dc.state.clip.right <= m_dc.state.clip.left || m_dc.state.clip.bottom <= m_dc.state.clip.top; }

private:
    DC& m_dc;
    cairo_surface_t* m_surface { nullptr };
    cairo_t* m_cr { nullptr };
};

// Loads colour, width, caps and dashes of a pen into the context. Callers deal with PS_NULL
// themselves, as it would be drawn like a solid pen here.
void SetPenOn(const Canvas& cv, const Pen& pen)
{
    cv.Color(pen.color);
    cairo_set_line_width(*cv, pen.width);
    cairo_set_line_cap(*cv, CAIRO_LINE_CAP_SQUARE);
    cairo_set_line_join(*cv, CAIRO_LINE_JOIN_MITER);
    if (pen.style == PS_DASH) {
        double d[] = { 18.0, 6.0 };
        cairo_set_dash(*cv, d, 2, 0);
        // A square cap would lengthen each dash by half the pen width at both ends. With a dotted
        // pen 3 wide, 1.5 + 1.5 pixels would close the 3 pixel gap completely, so dashes end flat.
        cairo_set_line_cap(*cv, CAIRO_LINE_CAP_BUTT);
    } else if (pen.style == PS_DOT) {
        double d[] = { 3.0, 3.0 };
        cairo_set_dash(*cv, d, 2, 0);
        cairo_set_line_cap(*cv, CAIRO_LINE_CAP_BUTT);
    }
}

// Pixel centres of a pen of odd width; even widths sit on the grid.
double PenOffset(const Pen& pen) { return pen.width % 2 ? 0.5 : 0.0; }

// Sets the brush colour as source. False means there is nothing to fill, and the caller skips the
// fill without failing.
bool BeginFill(DC& dc, const Canvas& cv, const Brush* brush)
{
    if (!brush || brush->hollow)
        return false;
    (void)dc;
    cv.Color(brush->color);
    return true;
}

// DIBs: 1, 8, 24 or 32 bits per pixel, uncompressed, colour table after the header for 1 and 8.
bool ValidDib(const BITMAPINFO* info)
{
    if (!info)
        return false;
    const auto& h = info->bmiHeader;
    return (h.biBitCount == 1 || h.biBitCount == 8 || h.biBitCount == 24 || h.biBitCount == 32)
        && h.biCompression == BI_RGB && h.biSize >= sizeof(BITMAPINFOHEADER) && h.biWidth > 0 && h.biHeight != 0
        && h.biWidth <= 32767 && std::abs(h.biHeight) <= 32767
        && (h.biClrUsed == 0 || h.biClrUsed <= (1u << std::min<WORD>(h.biBitCount, 8)));
}
std::size_t DibStride(const BITMAPINFO* info)
{
    // Rows are padded to whole 32-bit words. Five pixels of 24 bits are 120 bits; (120 + 31) / 32
    // = 4 words, so 16 bytes.
    return (static_cast<std::size_t>(info->bmiHeader.biWidth) * info->bmiHeader.biBitCount + 31) / 32 * 4;
}
// Entries in the colour table: none above 8 bits, else biClrUsed, where 0 stands for the full
// table of 2 or 256 colours.
std::size_t DibColors(const BITMAPINFO* info)
{
    const auto& h = info->bmiHeader;
    if (h.biBitCount > 8)
        return 0;
    return h.biClrUsed ? h.biClrUsed : (1u << h.biBitCount);
}
std::vector<std::uint8_t> DibHeaderCopy(const BITMAPINFO* info)
{
    const auto* p = reinterpret_cast<const std::uint8_t*>(info);
    std::vector<std::uint8_t> copy(p, p + sizeof(BITMAPINFOHEADER) + 4 * DibColors(info));
    reinterpret_cast<BITMAPINFOHEADER*>(copy.data())->biSize = sizeof(BITMAPINFOHEADER);
    return copy;
}

// Reads pixels of a DIB as opaque 0xFFRRGGBB, rows counted from the top of the picture.
class DibReader {
public:
    // Keeps pointers and copies nothing: header, colour table and bits must outlive the reader.
    // The header must have passed ValidDib, as no field is checked again here.
    DibReader(const BITMAPINFO* info, const void* bits)
        : m_info(info)
        , m_bits(static_cast<const std::uint8_t*>(bits))
        , m_stride(DibStride(info))
        , m_colors(reinterpret_cast<const std::uint8_t*>(info) + info->bmiHeader.biSize)
        , m_colorCount(DibColors(info))
    {
    }
    std::uint32_t Pixel(int x, int y) const
    {
        const auto& h = m_info->bmiHeader;
        const int height = std::abs(h.biHeight);
        // Reading beside the picture gives opaque white, so callers may pass a source rectangle
        // larger than the DIB.
        if (x < 0 || y < 0 || x >= h.biWidth || y >= height)
            return 0xFFFFFFFFu;
        // A positive height means the bottom row is stored first. With height 10, picture row 0 is
        // then memory row 9; with a negative height it is memory row 0.
        const std::uint8_t* row = m_bits + m_stride * static_cast<std::size_t>(h.biHeight > 0 ? height - 1 - y : y);
        switch (h.biBitCount) {
        case 1:
            // The leftmost pixel is the highest bit of its byte. For x = 10 that is byte 1,
            // shifted right by 7 - 2 = 5.
            return Color((row[x / 8] >> (7 - x % 8)) & 1);
        case 8:
            return Color(row[x]);
        case 24:
            return 0xFF000000u | (row[3 * x + 2] << 16) | (row[3 * x + 1] << 8) | row[3 * x];
        default:
            return 0xFF000000u | (row[4 * x + 2] << 16) | (row[4 * x + 1] << 8) | row[4 * x];
        }
    }

private:
    std::uint32_t Color(std::size_t index) const
    {
        // An 8-bit pixel can name a colour beyond a shortened table; it becomes opaque black and
        // the read past the table is avoided.
        if (index >= m_colorCount)
            return 0xFF000000u;
        const std::uint8_t* q = m_colors + 4 * index; // blue, green, red, reserved
        return 0xFF000000u | (q[2] << 16) | (q[1] << 8) | q[0];
    }
    const BITMAPINFO* m_info;
    const std::uint8_t* m_bits;
    std::size_t m_stride;
    const std::uint8_t* m_colors;
    std::size_t m_colorCount;
};

// The rectangle at (x, y) of width x height and a pixel around it (the nearest pixel of a scaled
// read may round outwards), within `bounds`; empty when nothing is left.
RECT ReadArea(long long x, long long y, long long width, long long height, const RECT& bounds)
{
    RECT area { static_cast<LONG>(std::max<long long>(x - 1, bounds.left)),
                static_cast<LONG>(std::max<long long>(y - 1, bounds.top)),
                static_cast<LONG>(std::min<long long>(x + width + 1, bounds.right)),
                static_cast<LONG>(std::min<long long>(y + height + 1, bounds.bottom)) };
    return area.right > area.left && area.bottom > area.top ? area : RECT {};
}

// Brings the surface of a 1-, 8- or 24-bit DIB section up to date with the caller's bits where
// it is about to be read (ReadArea of the rectangle read).
void SyncBitmap(Bitmap& b, long long x, long long y, long long width, long long height)
{
    if (b.dibInfo.empty())
        return;
    Surface& s = *b.surface;
    const RECT area = ReadArea(x, y, width, height, SurfaceBounds(s));
    const auto* info = reinterpret_cast<const BITMAPINFO*>(b.dibInfo.data());
    DibReader dib(info, b.dibBits.data());
    for (int row = area.top; row < area.bottom; ++row)
        for (int col = area.left; col < area.right; ++col)
            s.Pixels()[static_cast<std::size_t>(row) * s.Width() + col] = dib.Pixel(col, row);
}
// The same for the DIB section selected into `dc`, the rectangle in its logical coordinates.
void SyncDib(DC& dc, int x, int y, int width, int height)
{
    if (dc.memory && dc.state.bitmap)
        SyncBitmap(*dc.state.bitmap, static_cast<long long>(x) + dc.origin.x + dc.state.viewport.x,
                   static_cast<long long>(y) + dc.origin.y + dc.state.viewport.y, width, height);
}

// Transfers a width x height target from a srcWidth x srcHeight source, each target pixel taking
// the source pixel under its centre; `draw(col, row)` false leaves the destination pixel.
template <class Sample, class Mask>
void Transfer(DC& dest, int x, int y, int width, int height, int srcWidth, int srcHeight, Sample sample, DWORD rop,
              Mask draw)
{
    if (width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0)
        return;
    Surface& d = *dest.surface;
    const int ox = dest.origin.x + dest.state.viewport.x, oy = dest.origin.y + dest.state.viewport.y;
    const RECT& c = dest.state.clip;
    for (int row = 0; row < height; ++row) {
        const int dy = oy + y + row;
        if (dy < c.top || dy >= c.bottom)
            continue;
        // The centre of target row r lies at (2r + 1) / (2 * height) of the picture. Shrinking 6
        // rows to 3 picks source rows 1, 3 and 5; stretching 2 rows to 4 picks 0, 0, 1, 1. The
        // product is formed in 64 bits, and the result stays below srcHeight.
        const int sy = static_cast<int>((2LL * row + 1) * srcHeight / (2LL * height));
        for (int col = 0; col < width; ++col) {
            const int dx = ox + x + col;
            if (dx < c.left || dx >= c.right)
                continue;
            const int sx = static_cast<int>((2LL * col + 1) * srcWidth / (2LL * width));
            if (!draw(sx, sy))
                continue;
            const std::uint32_t sp = sample(sx, sy);
            std::uint32_t& dp = d.Pixels()[static_cast<std::size_t>(dy) * d.Width() + dx];
            // The alpha byte is forced on after the operation, so the target stays opaque whatever
            // the source alpha was. Red 0xFFFF0000 AND green 0xFF00FF00 gives 0xFF000000, black.
            dp = (rop == SRCAND ? (dp & sp) : rop == SRCPAINT ? (dp | sp) : sp) | 0xFF000000u;
        }
    }
}

struct PrinterSlot {
    std::mutex mutex;
    std::shared_ptr<gfx::PrinterDriver> driver;
};
PrinterSlot& Printer()
{
    static PrinterSlot& slot = ProcessWide<PrinterSlot>("plat.gfx.printer");
    return slot;
}
// Returns a reference of its own, so the driver stays alive through the caller's call even if
// SetPrinterDriver replaces it meanwhile. The lock is released before the driver is called, which
// lets a driver use functions that take it again.
std::shared_ptr<gfx::PrinterDriver> CurrentPrinter()
{
    std::lock_guard lock(Printer().mutex);
    return Printer().driver;
}

} // namespace

// Multiplies in 64 bits, divides magnitudes and puts the sign back, so halves round away from
// zero: MulDiv(5, 1, 2) is 3 and MulDiv(-5, 1, 2) is -3. A zero denominator or a result outside
// int gives -1, which a caller cannot tell from a real -1.
int MulDiv(int number, int numerator, int denominator) noexcept
{
    if (denominator == 0)
        return -1;
    long long product = static_cast<long long>(number) * numerator;
    long long half = std::llabs(static_cast<long long>(denominator)) / 2;
    bool negative = (product < 0) != (denominator < 0);
    long long q = (std::llabs(product) + half) / std::llabs(static_cast<long long>(denominator));
    long long r = negative ? -q : q;
    if (r > INT_MAX || r < INT_MIN)
        return -1;
    return static_cast<int>(r);
}

// A null rectangle counts as empty, and so does one whose edges are reversed.
BOOL IsRectEmpty(const RECT* rect) noexcept
{
    return !rect || rect->right <= rect->left || rect->bottom <= rect->top ? TRUE_ : FALSE_;
}
// Left and top edges belong to the rectangle, right and bottom do not. SetPixel and GetPixel test
// the clip with this.
BOOL PtInRect(const RECT* rect, POINT p) noexcept
{
    return rect && p.x >= rect->left && p.x < rect->right && p.y >= rect->top && p.y < rect->bottom ? TRUE_ : FALSE_;
}
BOOL OffsetRect(RECT* rect, int dx, int dy) noexcept
{
    if (!rect)
        return FALSE_;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
    return TRUE_;
}
BOOL InflateRect(RECT* rect, int dx, int dy) noexcept
{
    if (!rect)
        return FALSE_;
    rect->left -= dx;
    rect->right += dx;
    rect->top -= dy;
    rect->bottom += dy;
    return TRUE_;
}
BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) noexcept
{
    if (!out || !a || !b)
        return FALSE_;
    // Worked out in a local first, so out may be the same rectangle as a or b.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
             std::min(a->bottom, b->bottom) };
    // Rectangles that only touch have no common area. The result is then all zeros, which the clip
    // code relies on as its form of empty.
    if (r.right <= r.left || r.bottom <= r.top) {
        *out = RECT {};
        return FALSE_;
    }
    *out = r;
    return TRUE_;
}
BOOL UnionRect(RECT* out, const RECT* a, const RECT* b) noexcept
{
    if (!out || !a || !b)
        return FALSE_;
    // An empty rectangle adds nothing, so the other one is taken whole and its corners are not
    // stretched towards the empty one's position. If both are empty, out gets b and the result is
    // false.
    if (IsRectEmpty(a)) {
        *out = *b;
        return !IsRectEmpty(b);
    }
    if (IsRectEmpty(b)) {
        *out = *a;
        return TRUE_;
    }
    *out = RECT { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                  std::max(a->bottom, b->bottom) };
    return TRUE_;
}
BOOL EqualRect(const RECT* a, const RECT* b) noexcept { return a && b && *a == *b ? TRUE_ : FALSE_; }

// A memory DC starts on the shared 1x1 stock bitmap, clipped to that one pixel; until SelectObject
// brings in a bitmap, almost all drawing falls outside the clip. The DC passed in plays no part.
HDC CreateCompatibleDC(HDC) noexcept
{
    try {
        auto* dc = new DC;
        dc->memory = true;
        dc->state = DefaultState();
        dc->surface = dc->state.bitmap->surface;
        dc->state.clip = SurfaceBounds(*dc->surface);
        dc->deviceClip = dc->state.clip;
        return reinterpret_cast<HDC>(Track(dc));
    } catch (...) {
        return nullptr;
    }
}

HDC gfx::CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, RECT clip) noexcept
{
    try {
        if (!surface)
            return nullptr;
        auto* dc = new DC;
        dc->surface = std::move(surface);
        dc->origin = origin;
        RECT bounds = SurfaceBounds(*dc->surface);
        // The requested clip is cut to the surface here, because code that writes pixels directly
        // checks the clip and not the surface size. A clip wholly outside becomes empty, and the
        // DC then draws nothing.
        IntersectRect(&dc->deviceClip, &clip, &bounds);
        dc->state = DefaultState();
        // DefaultState puts in the stock bitmap; it is removed because this DC draws into a given
        // surface and SelectObject takes no bitmaps for it.
        dc->state.bitmap = nullptr;
        dc->state.clip = dc->deviceClip;
        return reinterpret_cast<HDC>(Track(dc));
    } catch (...) {
        return nullptr;
    }
}

// Reports origin and viewport as one sum, the place where logical (0, 0) lands now. On failure the
// output arguments stay untouched.
bool gfx::DcTarget(HDC handle, std::shared_ptr<Surface>& surface, POINT& origin, RECT& clip) noexcept
{
    DC* dc = DcOf(handle);
    if (!dc)
        return false;
    surface = dc->surface;
    origin = POINT { dc->origin.x + dc->state.viewport.x, dc->origin.y + dc->state.viewport.y };
    clip = dc->state.clip;
    return true;
}

std::shared_ptr<Surface> gfx::SurfaceOf(HDC handle) noexcept
{
    DC* dc = DcOf(handle);
    return dc ? dc->surface : nullptr;
}

std::shared_ptr<Surface> gfx::SurfaceOfBitmap(HBITMAP handle) noexcept
{
    auto* o = ObjectOf(handle);
    return o && o->type == OBJ_BITMAP ? static_cast<Bitmap*>(o)->surface : nullptr;
}

HBITMAP gfx::CreateBitmapOnSurface(std::shared_ptr<Surface> surface) noexcept
{
    try {
        return surface ? HandleOf(MakeBitmap(std::move(surface))) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

namespace {
// Takes one count from each object a state refers to. DeleteDC and RestoreDC call it for states
// that are about to vanish; without it an object would stay undeletable after its last DC is gone.
void Unselect(DcState& st)
{
    for (GdiObject* o : { static_cast<GdiObject*>(st.pen), static_cast<GdiObject*>(st.brush),
                          static_cast<GdiObject*>(st.font), static_cast<GdiObject*>(st.bitmap) })
        if (o)
            --o->selections;
}
// Adds one count for each object when SaveDC makes a second copy of a state. The copy alone then
// keeps the objects from being deleted after others are selected.
void Reselect(DcState& st)
{
    for (GdiObject* o : { static_cast<GdiObject*>(st.pen), static_cast<GdiObject*>(st.brush),
                          static_cast<GdiObject*>(st.font), static_cast<GdiObject*>(st.bitmap) })
        if (o)
            ++o->selections;
}
} // namespace

BOOL DeleteDC(HDC handle) noexcept
{
    DC* dc = DcOf(handle);
    if (!dc)
        return FALSE_;
    // Both the current state and the saved ones hold counts, so a DC deleted without matching
    // RestoreDC calls still gives up all its objects. The objects themselves stay alive and belong
    // to the caller.
    Unselect(dc->state);
    for (auto& st : dc->saved)
        Unselect(st);
    {
        std::lock_guard lock(Table().mutex);
        // Taken off the table before the memory is freed, so another thread's lookup cannot find
        // an address that is already gone. The lock ends with the block, ahead of the delete.
        Live().erase(dc);
    }
    delete dc;
    return TRUE_;
}

int SaveDC(HDC handle) noexcept
{
    DC* dc = DcOf(handle);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->state);
    Reselect(dc->state);
    // The new depth of the stack, hence 1 for the first save; 0 is left free to mean failure. The
    // text functions use that to know whether they must restore.
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) noexcept
{
    DC* dc = DcOf(handle);
    if (!dc)
        return FALSE_;
    int n = static_cast<int>(dc->saved.size());
    // A negative number counts back from the newest save, a positive one is what SaveDC returned.
    // With three saves, -1 is index 2 and 1 is index 0. A number of 0 gives index -1 and fails.
    int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n)
        return FALSE_;
    Unselect(dc->state);
    // The counts held by the saved copy pass to the current state along with it, so no Reselect is
    // wanted. Later saves are dropped and uncounted below, and the resize removes the restored
    // entry as well.
    dc->state = dc->saved[index];
    for (int i = index + 1; i < n; ++i)
        Unselect(dc->saved[i]);
    dc->saved.resize(index);
    // The surface is not part of the saved state; for a memory DC it has to be set again to that
    // of the restored bitmap.
    if (dc->memory && dc->state.bitmap)
        dc->surface = dc->state.bitmap->surface;
    return TRUE_;
}

// Puts an object into the slot of its type and returns the one that was there, which the caller
// keeps to select back later. Null means failure, and nothing has changed then.
HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) noexcept
{
    DC* dc = DcOf(handle);
    GdiObject* o = ObjectOf(object);
    if (!dc || !o)
        return nullptr;
    GdiObject* old = nullptr;
    switch (o->type) {
    case OBJ_PEN:
        old = std::exchange(dc->state.pen, static_cast<Pen*>(o));
        break;
    case OBJ_BRUSH:
        old = std::exchange(dc->state.brush, static_cast<Brush*>(o));
        break;
    case OBJ_FONT:
        old = std::exchange(dc->state.font, static_cast<Font*>(o));
        break;
    case OBJ_BITMAP: {
        if (!dc->memory)
            return nullptr;
        auto* b = static_cast<Bitmap*>(o);
        // Selecting the bitmap this very DC already holds is allowed, and so is the stock bitmap
        // in several DCs.
        if (b->selections > 0 && b != dc->state.bitmap && !b->stock)
            return nullptr; // a bitmap is in one DC at a time
        old = std::exchange(dc->state.bitmap, b);
        dc->surface = b->surface;
        // A new bitmap brings its own size, so the clip starts again as the whole bitmap; a
        // narrower clip set earlier is lost.
        dc->state.clip = dc->deviceClip = SurfaceBounds(*b->surface);
        break;
    }
    default:
        return nullptr;
    }
    // Raised before the old one is lowered. When an object replaces itself the count ends where it
    // began.
    ++o->selections;
    if (old)
        --old->selections;
    return HandleOf(old);
}

BOOL DeleteObject(HGDIOBJ object) noexcept
{
    GdiObject* o = ObjectOf(object);
    if (!o)
        return FALSE_;
    // Success without effect, so callers may delete whatever handle they hold, stock or not.
    if (o->stock)
        return TRUE_;
    // The object stays alive and tracked; the caller has to select something else and delete it
    // again. Copies kept by SaveDC count as selected too.
    if (o->selections > 0)
        return FALSE_; // selected into a DC: stays
    {
        std::lock_guard lock(Table().mutex);
        Live().erase(o);
    }
    delete o;
    return TRUE_;
}

COLORREF SetTextColor(HDC h, COLORREF c) noexcept
{
    DC* dc = DcOf(h);
    // Returns the earlier colour, which the caller can set back afterwards.
    return dc ? std::exchange(dc->state.textColor, c & 0xFFFFFF) : CLR_INVALID;
}
COLORREF GetTextColor(HDC h) noexcept
{
    DC* dc = DcOf(h);
    return dc ? dc->state.textColor : CLR_INVALID;
}
COLORREF SetBkColor(HDC h, COLORREF c) noexcept
{
    DC* dc = DcOf(h);
    return dc ? std::exchange(dc->state.bkColor, c & 0xFFFFFF) : CLR_INVALID;
}
int SetBkMode(HDC h, int mode) noexcept
{
    DC* dc = DcOf(h);
    // An unknown mode is refused and the old one kept; 0 is the failure answer.
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->state.bkMode, mode);
}

BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return FALSE_;
    if (old)
        *old = dc->state.viewport;
    dc->state.viewport = POINT { x, y };
    return TRUE_;
}
BOOL OffsetViewportOrgEx(HDC h, int dx, int dy, POINT* old) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return FALSE_;
    return SetViewportOrgEx(h, dc->state.viewport.x + dx, dc->state.viewport.y + dy, old);
}

namespace {
// Logical rectangle to surface coordinates (the clip is kept in surface coordinates).
RECT ToSurface(const DC& dc, RECT r)
{
    OffsetRect(&r, dc.origin.x + dc.state.viewport.x, dc.origin.y + dc.state.viewport.y);
    return r;
}
} // namespace

int IntersectClipRect(HDC h, int left, int top, int right, int bottom) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return ERROR_REGION;
    RECT r = ToSurface(*dc, RECT { left, top, right, bottom });
    RECT out {};
    IntersectRect(&out, &dc->state.clip, &r);
    // The clip can only get smaller here. To widen it again, save the DC first and restore it
    // afterwards, as ExtTextOutW and DrawTextW do.
    dc->state.clip = out;
    return IsRectEmpty(&out) ? NULLREGION : SIMPLEREGION;
}

// Printer DCs answer from their page: size of the surface and the dpi of the driver. Other DCs,
// and unknown ones too, get the screen's values, except that RASTERCAPS is 0 for an unknown DC. An
// index not listed gives 0.
int GetDeviceCaps(HDC h, int index) noexcept
{
    DC* dc = DcOf(h);
    bool printer = dc && dc->printer;
    switch (index) {
    case TECHNOLOGY:
        return printer ? DT_RASPRINTER : DT_RASDISPLAY;
    case RASTERCAPS:
        return dc ? dc->rasterCaps : 0;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return printer ? dc->dpi : gfx::ScreenDpi();
    case HORZRES:
        return printer ? dc->surface->Width() : gfx::g_screenWidth.load();
    case VERTRES:
        return printer ? dc->surface->Height() : gfx::g_screenHeight.load();
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

HGDIOBJ GetStockObject(int index) noexcept
{
    try {
        // The limit is the size of Stock::objects and must change with it.
        if (index < 0 || index >= 18)
            return nullptr;
        return HandleOf(Stocks().objects[index]);
    } catch (...) {
        return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF color) noexcept
{
    try {
        // A style other than these four is drawn solid, and the call still succeeds.
        if (style != PS_SOLID && style != PS_DASH && style != PS_DOT && style != PS_NULL)
            style = PS_SOLID;
        return HandleOf(MakePen(style, width, color, false));
    } catch (...) {
        return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF color) noexcept
{
    try {
        return HandleOf(MakeBrush(color, false, false));
    } catch (...) {
        return nullptr;
    }
}

HBITMAP CreateCompatibleBitmap(HDC, int width, int height) noexcept
{
    try {
        if (width <= 0 || height <= 0 || width > 32767 || height > 32767)
            return nullptr;
        auto s = std::make_shared<Surface>(width, height);
        // Surface starts out white; a compatible bitmap begins as opaque black, so the pixels are
        // filled again.
        std::fill_n(s->Pixels(), static_cast<std::size_t>(width) * height, 0xFF000000u);
        return HandleOf(MakeBitmap(std::move(s)));
    } catch (...) {
        return nullptr;
    }
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) noexcept
{
    try {
        if (!ValidDib(info))
            return nullptr;
        const WORD bpp = info->bmiHeader.biBitCount;
        auto s = std::make_shared<Surface>(info->bmiHeader.biWidth, std::abs(info->bmiHeader.biHeight));
        // Starts as zero, transparent black, which for a 32-bit section is what the caller finds
        // in memory.
        std::fill_n(s->Pixels(), static_cast<std::size_t>(s->Width()) * s->Height(), 0u);
        Bitmap* b = MakeBitmap(std::move(s));
        // At 32 bits the caller's pointer is the surface memory itself, so writes through it show
        // at once and no sync is needed. The other depths get a separate buffer in the DIB's own
        // layout, which SyncBitmap converts before reads.
        if (bpp == 32) {
            if (bits)
                *bits = b->surface->Pixels();
            return HandleOf(b);
        }
        b->dibInfo = DibHeaderCopy(info);
        b->dibBits.assign(DibStride(info) * std::abs(info->bmiHeader.biHeight), 0);
        // The pointer handed out stays valid until the bitmap is deleted, because dibBits is not
        // resized after this. Code that changes its size later would leave the caller with a
        // dangling pointer.
        if (bits)
            *bits = b->dibBits.data();
        return HandleOf(b);
    } catch (...) {
        return nullptr;
    }
}

// A null buffer asks for the size needed. A buffer that is too small gets nothing written and 0
// back, as do pens and brushes.
int GetObjectW(HGDIOBJ object, int size, void* buffer) noexcept
{
    GdiObject* o = ObjectOf(object);
    if (!o)
        return 0;
    if (o->type == OBJ_BITMAP) {
        if (!buffer)
            return sizeof(BITMAP);
        if (size < static_cast<int>(sizeof(BITMAP)))
            return 0;
        auto* b = static_cast<Bitmap*>(o);
        BITMAP bm;
        bm.bmWidth = b->surface->Width();
        bm.bmHeight = b->surface->Height();
        bm.bmWidthBytes = b->surface->Stride();
        bm.bmBits = b->surface->Pixels();
        std::memcpy(buffer, &bm, sizeof bm);
        return sizeof(BITMAP);
    }
    if (o->type == OBJ_FONT) {
        if (!buffer)
            return sizeof(LOGFONTW);
        if (size < static_cast<int>(sizeof(LOGFONTW)))
            return 0;
        std::memcpy(buffer, &static_cast<Font*>(o)->logFont, sizeof(LOGFONTW));
        return sizeof(LOGFONTW);
    }
    return 0;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD width, DWORD height, int srcX, int srcY, UINT startScan,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT) noexcept
{
    DC* dc = DcOf(h);
    if (!dc || !bits || !ValidDib(info) || startScan != 0)
        return 0;
    if (info->bmiHeader.biBitCount != 32) {
        DibReader dib(info, bits);
        DWORD rows = std::min<DWORD>(height, scanLines);
        // Source and target sizes are equal, so Transfer's sampling is one to one: (2 * col + 1) *
        // width / (2 * width) is col.
        Transfer(*dc, x, y, static_cast<int>(width), static_cast<int>(rows), static_cast<int>(width),
                 static_cast<int>(rows), [&](int sx, int sy) { return dib.Pixel(srcX + sx, srcY + sy); }, SRCCOPY,
                 [](int, int) { return true; });
        return static_cast<int>(rows);
    }
    const auto* src = static_cast<const std::uint32_t*>(bits);
    LONG bw = info->bmiHeader.biWidth;
    LONG bh = std::abs(info->bmiHeader.biHeight);
    bool bottomUp = info->bmiHeader.biHeight > 0;
    Surface& s = *dc->surface;
    int ox = dc->origin.x + dc->state.viewport.x, oy = dc->origin.y + dc->state.viewport.y;
    const RECT& c = dc->state.clip;
    for (DWORD row = 0; row < height && row < scanLines; ++row) {
        LONG sy = srcY + static_cast<LONG>(row);
        if (sy < 0 || sy >= bh)
            continue;
        // sy counts from the top of the picture, while a bottom-up DIB stores the top row last.
        // With bh = 10, sy = 0 reads memory row 9.
        LONG memRow = bottomUp ? bh - 1 - sy : sy;
        int dy = oy + y + static_cast<int>(row);
        if (dy < c.top || dy >= c.bottom)
            continue;
        for (DWORD col = 0; col < width; ++col) {
            LONG sx = srcX + static_cast<LONG>(col);
            int dx = ox + x + static_cast<int>(col);
            if (sx < 0 || sx >= bw || dx < c.left || dx >= c.right)
                continue;
            // The fourth byte of a plain 32-bit DIB often holds zero; without the forced alpha
            // these pixels would be transparent on the surface.
            s.Pixels()[static_cast<std::size_t>(dy) * s.Width() + dx] = src[memRow * bw + sx] | 0xFF000000u;
        }
    }
    return static_cast<int>(std::min<DWORD>(height, scanLines));
}

int FillRect(HDC h, const RECT* rect, HBRUSH brush) noexcept
{
    DC* dc = DcOf(h);
    GdiObject* o = ObjectOf(brush);
    if (!dc || !rect || !o || o->type != OBJ_BRUSH)
        return 0;
    auto* b = static_cast<Brush*>(o);
    // Reported as success: the brush is valid and merely has nothing to paint.
    if (b->hollow)
        return 1;
    Canvas cv(*dc);
    cv.Color(b->color);
    cairo_rectangle(*cv, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top);
    cairo_fill(*cv);
    return 1;
}

int FrameRect(HDC h, const RECT* rect, HBRUSH brush) noexcept
{
    DC* dc = DcOf(h);
    GdiObject* o = ObjectOf(brush);
    if (!dc || !rect || !o || o->type != OBJ_BRUSH)
        return 0;
    auto* b = static_cast<Brush*>(o);
    if (b->hollow || IsRectEmpty(rect))
        return 1;
    Canvas cv(*dc);
    cv.Color(b->color);
    const RECT& r = *rect;
    // Four strips one pixel thick, inside the rectangle. They go into one path, so a single fill
    // covers the overlapping corners too.
    cairo_rectangle(*cv, r.left, r.top, r.right - r.left, 1);
    cairo_rectangle(*cv, r.left, r.bottom - 1, r.right - r.left, 1);
    cairo_rectangle(*cv, r.left, r.top, 1, r.bottom - r.top);
    cairo_rectangle(*cv, r.right - 1, r.top, 1, r.bottom - r.top);
    cairo_fill(*cv);
    return 1;
}

namespace {
// Common frame of the closed shapes: fill with the brush, then stroke with the pen, so the outline
// lies on top. The path is built twice, as cairo_fill uses it up and the outline needs the pen's
// pixel offset.
template <class PathFn> BOOL Shape(HDC h, PathFn path)
{
    DC* dc = DcOf(h);
    if (!dc)
        return FALSE_;
    Canvas cv(*dc);
    if (BeginFill(*dc, cv, dc->state.brush)) {
        path(cv, 0.0, true);
        cairo_fill(*cv);
    }
    if (dc->state.pen && dc->state.pen->style != PS_NULL) {
        SetPenOn(cv, *dc->state.pen);
        path(cv, PenOffset(*dc->state.pen), false);
        cairo_stroke(*cv);
    }
    return TRUE_;
}
} // namespace

BOOL Rectangle(HDC h, int left, int top, int right, int bottom) noexcept
{
    return Shape(h, [&](const Canvas& cv, double off, bool fill) {
        // Right and bottom are excluded. For 0 to 10 the fill covers pixels 0 to 9; the outline of
        // a 1 pixel pen runs from 0.5 to 9.5 and so covers the same pixels, which is why 1 is
        // taken from its size.
        if (fill)
            cairo_rectangle(*cv, left, top, right - left, bottom - top);
        else
            cairo_rectangle(*cv, left + off, top + off, right - left - 1, bottom - top - 1);
    });
}

BOOL Ellipse(HDC h, int left, int top, int right, int bottom) noexcept
{
    return Shape(h, [&](const Canvas& cv, double off, bool) {
        double w = right - left - 1, hh = bottom - top - 1;
        // Too small for an ellipse: no path is added, and the fill or stroke that follows draws
        // nothing. It also keeps zero out of the scaling, which Cairo would treat as an error.
        if (w <= 0 || hh <= 0)
            return;
        cairo_save(*cv);
        cairo_translate(*cv, left + off + w / 2, top + off + hh / 2);
        cairo_scale(*cv, w / 2, hh / 2);
        cairo_arc(*cv, 0, 0, 1, 0, 2 * M_PI);
        // The path keeps its shape after the scaling is undone. Stroking before the restore would
        // scale the pen width as well and give an uneven outline.
        cairo_restore(*cv);
    });
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return FALSE_;
    if (old)
        *old = dc->state.position;
    dc->state.position = POINT { x, y };
    return TRUE_;
}

BOOL LineTo(HDC h, int x, int y) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return FALSE_;
    POINT from = dc->state.position;
    // The position moves even if the pen draws nothing, so a chain of LineTo calls keeps its
    // corners.
    dc->state.position = POINT { x, y };
    if (!dc->state.pen || dc->state.pen->style == PS_NULL)
        return TRUE_;
    Canvas cv(*dc);
    SetPenOn(cv, *dc->state.pen);
    // The ends are worked out below to the half pixel; the square cap that SetPenOn sets would add
    // half a pen width to each.
    cairo_set_line_cap(*cv, CAIRO_LINE_CAP_BUTT);
    double off = PenOffset(*dc->state.pen);
    // The end point is not drawn: the line stops at the centre of its last pixel.
    double fx = from.x + off, fy = from.y + off, tx = x + off, ty = y + off;
    double len = std::hypot(tx - fx, ty - fy);
    if (len == 0)
        return TRUE_;
    // Both ends are moved back half a pixel along the line. From (0,0) to (10,0) with a 1 pixel
    // pen the centres are 0.5 and 10.5, so the stroke runs from 0 to 10 and covers pixels 0 to 9;
    // pixel 10 is left for the next line.
    double startX = fx - (tx - fx) / len * 0.5, startY = fy - (ty - fy) / len * 0.5;
    double endX = tx - (tx - fx) / len * 0.5, endY = ty - (ty - fy) / len * 0.5;
    cairo_move_to(*cv, startX, startY);
    cairo_line_to(*cv, endX, endY);
    cairo_stroke(*cv);
    return TRUE_;
}

BOOL Polygon(HDC h, const POINT* points, int count) noexcept
{
    if (!points || count < 2)
        return FALSE_;
    return Shape(h, [&](const Canvas& cv, double off, bool) {
        cairo_move_to(*cv, points[0].x + off, points[0].y + off);
        for (int i = 1; i < count; ++i)
            cairo_line_to(*cv, points[i].x + off, points[i].y + off);
        // Closes the outline from the last point to the first, so the caller need not repeat the
        // first point.
        cairo_close_path(*cv);
    });
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF color) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return CLR_INVALID;
    int sx = x + dc->origin.x + dc->state.viewport.x, sy = y + dc->origin.y + dc->state.viewport.y;
    if (!PtInRect(&dc->state.clip, POINT { sx, sy }))
        return CLR_INVALID;
    // COLORREF has red in the low byte, the surface has it in bits 16 to 23, so the channels are
    // placed one by one: RGB(255, 0, 0) is 0x0000FF and becomes 0xFFFF0000. GetPixel does the
    // reverse.
    dc->surface->Pixels()[static_cast<std::size_t>(sy) * dc->surface->Width() + sx] =
        0xFF000000u | (GetRValue(color) << 16) | (GetGValue(color) << 8) | GetBValue(color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return CLR_INVALID;
    int sx = x + dc->origin.x + dc->state.viewport.x, sy = y + dc->origin.y + dc->state.viewport.y;
    if (!PtInRect(&dc->state.clip, POINT { sx, sy }))
        return CLR_INVALID;
    std::uint32_t p = dc->surface->Pixel(sx, sy);
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

namespace {
// Shared body of BitBlt, StretchBlt and DrawIconEx. Operations without a source come first, then
// the pixel-exact path through Transfer, then Cairo for scaled copies and blends. The flag over
// selects blending by the source alpha; otherwise the source replaces the target, alpha included.
BOOL Blit(DC* dest, int x, int y, int width, int height, DC* src, int srcX, int srcY, int srcWidth, int srcHeight,
          DWORD rop, double alpha, bool over)
{
    if (!dest || width <= 0 || height <= 0)
        return dest ? TRUE_ : FALSE_;
    Canvas cv(*dest);
    // These need no source, so they are handled before src is tested; BitBlt with a null source DC
    // is valid for them.
    if (rop == BLACKNESS || rop == WHITENESS || rop == PATCOPY) {
        if (rop == PATCOPY) {
            if (!BeginFill(*dest, cv, dest->state.brush))
                return TRUE_;
        } else {
            cv.Color(rop == BLACKNESS ? 0 : RGB(255, 255, 255));
        }
        cairo_rectangle(*cv, x, y, width, height);
        cairo_fill(*cv);
        return TRUE_;
    }
    if (!src || srcWidth <= 0 || srcHeight <= 0)
        return FALSE_;
    // Has to come before either path reads the surface, or a DIB section would be drawn with old
    // pixels.
    SyncDib(*src, srcX, srcY, srcWidth, srcHeight);
    if (rop == SRCAND || rop == SRCPAINT || dest->printer) {
        // Pixel by pixel, nearest source pixel: Cairo has no AND/OR, and printer pages stay exact.
        const Surface& s = *src->surface;
        int sox = src->origin.x + src->state.viewport.x, soy = src->origin.y + src->state.viewport.y;
        Transfer(*dest, x, y, width, height, srcWidth, srcHeight,
                 [&](int sx, int sy) { return s.Pixel(sox + srcX + sx, soy + srcY + sy); }, rop,
                 [](int, int) { return true; });
        return TRUE_;
    }
    Surface& s = *src->surface;
    const int sox = src->origin.x + src->state.viewport.x, soy = src->origin.y + src->state.viewport.y;
    // What the blit reads; within one surface a copy of it, so that it reads what was there before.
    const RECT part = ReadArea(static_cast<long long>(sox) + srcX, static_cast<long long>(soy) + srcY, srcWidth, srcHeight,
                               SurfaceBounds(s));
    if (IsRectEmpty(&part)) {
        // Nothing of the source: transparent, which a copy puts down and a blend leaves out.
        if (!over) {
            cairo_set_operator(*cv, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_rgba(*cv, 0, 0, 0, 0);
            cairo_rectangle(*cv, x, y, width, height);
            cairo_fill(*cv);
        }
        return TRUE_;
    }
    const int partWidth = part.right - part.left, partHeight = part.bottom - part.top;
    std::vector<std::uint32_t> copy;
    // First pixel of the part inside the surface. Together with the stride of the full surface it
    // lets Cairo see a window of the memory without a copy.
    std::uint32_t* first = s.Pixels() + static_cast<std::size_t>(part.top) * s.Width() + part.left;
    int stride = s.Stride();
    // Scrolling a window copies within one surface. Cairo would then read pixels it has just
    // overwritten, so the part is copied out first and the stride shrinks to the part's width.
    if (src->surface == dest->surface) {
        copy.resize(static_cast<std::size_t>(partWidth) * partHeight);
        for (int row = 0; row < partHeight; ++row)
            std::copy_n(first + static_cast<std::size_t>(row) * s.Width(), partWidth,
                        copy.data() + static_cast<std::size_t>(row) * partWidth);
        first = copy.data();
        stride = partWidth * 4;
    }
    cairo_surface_t* srcSurface = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(first),
                                                                      CAIRO_FORMAT_ARGB32, partWidth, partHeight, stride);
    // Lets the part keep the coordinates of the full surface: if it starts at column 9, column 10
    // of the source is column 1 of this memory. The source position set below can then ignore
    // where the part was cut.
    cairo_surface_set_device_offset(srcSurface, -part.left, -part.top);
    cairo_save(*cv);
    cairo_rectangle(*cv, x, y, width, height);
    // Limits the paint to the target rectangle. The extra pixel that ReadArea adds around the
    // source would otherwise show beside it.
    cairo_clip(*cv);
    // From here on one unit is one source pixel, with its zero at the target corner; the negative
    // offset of the source brings pixel (srcX, srcY) to that corner.
    cairo_translate(*cv, x, y);
    cairo_scale(*cv, double(width) / srcWidth, double(height) / srcHeight);
    cairo_set_source_surface(*cv, srcSurface, -(srcX + sox), -(srcY + soy));
    cairo_pattern_set_filter(cairo_get_source(*cv), CAIRO_FILTER_NEAREST);
    cairo_set_operator(*cv, over ? CAIRO_OPERATOR_OVER : CAIRO_OPERATOR_SOURCE);
    if (alpha < 1.0)
        cairo_paint_with_alpha(*cv, alpha);
    else
        cairo_paint(*cv);
    cairo_restore(*cv);
    cairo_surface_destroy(srcSurface);
    return TRUE_;
}
} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, DWORD rop) noexcept
{
    return Blit(DcOf(dest), x, y, width, height, DcOf(source), srcX, srcY, width, height, rop, 1.0, false);
}

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int srcX, int srcY, int srcWidth,
                int srcHeight, DWORD rop) noexcept
{
    return Blit(DcOf(dest), x, y, width, height, DcOf(source), srcX, srcY, srcWidth, srcHeight, rop, 1.0, false);
}

// Icons are bitmap handles in this module, with their transparency in the alpha of the surface. A
// cx or cy of zero or less takes the bitmap's own size, otherwise the icon is scaled.
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int cx, int cy, UINT, HBRUSH background, UINT) noexcept
{
    GdiObject* o = ObjectOf(icon);
    DC* dest = DcOf(dc);
    if (!o || o->type != OBJ_BITMAP || !dest)
        return FALSE_;
    auto* b = static_cast<Bitmap*>(o);
    int w = b->surface->Width(), h = b->surface->Height();
    if (cx <= 0)
        cx = w;
    if (cy <= 0)
        cy = h;
    if (background) {
        RECT r { x, y, x + cx, y + cy };
        FillRect(dc, &r, background);
    }
    // The icon's pixels through a memory DC of our own, blended over what is there.
    DC source;
    source.memory = true;
    source.surface = b->surface;
    source.state.clip = source.deviceClip = SurfaceBounds(*b->surface);
    return Blit(dest, x, y, cx, cy, &source, 0, 0, w, h, SRCCOPY, 1.0, true);
}

BOOL DestroyIcon(HICON icon) noexcept
{
    return DeleteObject(icon);
}

HFONT CreateFontIndirectW(const LOGFONTW* font) noexcept
{
    try {
        return font ? HandleOf(MakeFont(*font, false)) : nullptr;
    } catch (...) {
        return nullptr;
    }
}

namespace {

// A Pango layout of `text` in the DC's font; '&' prefixes become underlines unless `noPrefix`.
PangoLayout* MakeLayout(DC& dc, std::wstring_view text, bool prefixes, bool hidePrefix)
{
    PangoLayout* layout = pango_layout_new(gfx::detail::ThreadContext());
    pango_layout_set_font_description(layout, dc.state.font->description);
    std::vector<std::size_t> underline;
    std::wstring shown = prefixes ? gfx::detail::StripPrefixes(text, underline) : std::wstring(text);
    std::string utf8 = ToUtf8(shown);
    // Pango works on UTF-8 and takes the length in bytes, which can differ from the number of
    // characters.
    pango_layout_set_text(layout, utf8.c_str(), static_cast<int>(utf8.size()));
    PangoAttrList* attrs = pango_attr_list_new();
    if (dc.state.font->logFont.lfUnderline)
        pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (dc.state.font->logFont.lfStrikeOut)
        pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // With hidePrefix the ampersands are gone from the text all the same; only the underline is
    // left out.
    if (!hidePrefix)
        gfx::detail::UnderlineMarked(attrs, shown, underline);
    pango_layout_set_attributes(layout, attrs);
    // The layout holds its own reference to the attributes, so ours is given back.
    pango_attr_list_unref(attrs);
    return layout;
}

void PaintLayout(DC& dc, PangoLayout* layout, double x, double y, const RECT* opaque)
{
    Canvas cv(dc);
    // Painted while antialiasing is still off, so the background has hard edges, and before the
    // text, which it would cover otherwise.
    if (opaque) {
        cv.Color(dc.state.bkColor);
        cairo_rectangle(*cv, opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
        cairo_fill(*cv);
    }
    cairo_set_antialias(*cv, CAIRO_ANTIALIAS_GRAY);
    cv.Color(dc.state.textColor);
    cairo_move_to(*cv, x, y);
    // The layout was made without knowing this Cairo context. The Pango context is matched to it
    // first, and the layout must then be told to drop measurements made with the old settings.
    pango_cairo_update_context(*cv, pango_layout_get_context(layout));
    pango_layout_context_changed(layout);
    pango_cairo_show_layout(*cv, layout);
}

int LengthOf(const wchar_t* text, int length) { return length < 0 ? static_cast<int>(std::wcslen(text)) : length; }

} // namespace

BOOL GetTextMetricsW(HDC h, TEXTMETRICW* tm) noexcept
{
    DC* dc = DcOf(h);
    if (!dc || !tm)
        return FALSE_;
    PangoFont* font = pango_font_map_load_font(gfx::detail::ThreadFontMap(), gfx::detail::ThreadContext(),
                                               dc->state.font->description);
    if (!font)
        return FALSE_;
    PangoFontMetrics* m = pango_font_get_metrics(font, nullptr);
    *tm = TEXTMETRICW {};
    // Ascent and descent are each rounded up, so glyph parts are not cut off, and the height is
    // the sum of the rounded values rather than a rounded sum.
    tm->tmAscent = PANGO_PIXELS_CEIL(pango_font_metrics_get_ascent(m));
    tm->tmDescent = PANGO_PIXELS_CEIL(pango_font_metrics_get_descent(m));
    tm->tmHeight = tm->tmAscent + tm->tmDescent;
    // The description holds an absolute size, so this is the em size in pixels. What the cell has
    // beyond it is the internal leading, never below zero.
    int em = PANGO_PIXELS(pango_font_description_get_size(dc->state.font->description));
    tm->tmInternalLeading = std::max(0, tm->tmHeight - em);
    tm->tmAveCharWidth = PANGO_PIXELS(pango_font_metrics_get_approximate_char_width(m));
    // An estimate, twice the average; the glyphs are not measured one by one.
    tm->tmMaxCharWidth = tm->tmAveCharWidth * 2;
    tm->tmWeight = dc->state.font->logFont.lfWeight ? dc->state.font->logFont.lfWeight : FW_NORMAL;
    tm->tmItalic = dc->state.font->logFont.lfItalic;
    tm->tmUnderlined = dc->state.font->logFont.lfUnderline;
    pango_font_metrics_unref(m);
    g_object_unref(font);
    return TRUE_;
}

BOOL GetTextExtentPoint32W(HDC h, const wchar_t* text, int length, SIZE* size) noexcept
{
    try {
        DC* dc = DcOf(h);
        if (!dc || !text || !size || length < 0)
            return FALSE_;
        // No prefix handling: an ampersand counts as a character here, as in ExtTextOutW. Line up
        // with DrawTextW by passing DT_NOPREFIX there.
        PangoLayout* layout = MakeLayout(*dc, std::wstring_view(text, length), false, false);
        int w = 0, hgt = 0;
        pango_layout_get_pixel_size(layout, &w, &hgt);
        g_object_unref(layout);
        TEXTMETRICW tm;
        // The height is that of the font and not of the layout, so it is the same for each text,
        // including an empty one.
        GetTextMetricsW(h, &tm);
        *size = SIZE { w, tm.tmHeight };
        return TRUE_;
    } catch (...) {
        return FALSE_;
    }
}

BOOL ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, const wchar_t* text, UINT length,
                 const int*) noexcept
{
    try {
        DC* dc = DcOf(h);
        if (!dc)
            return FALSE_;
        // A null text is drawn as an empty one. Together with ETO_OPAQUE this is a way to fill a
        // rectangle with the background colour.
        std::wstring_view view = text ? std::wstring_view(text, length) : std::wstring_view();
        PangoLayout* layout = MakeLayout(*dc, view, false, false);
        int sh = 0;
        if (options & ETO_CLIPPED && rect)
            sh = SaveDC(h), IntersectClipRect(h, rect->left, rect->top, rect->right, rect->bottom);
        RECT box {};
        const RECT* opaque = nullptr;
        // An explicit rectangle replaces the box of the text as background, and it is filled
        // whatever the background mode is. Without it, OPAQUE mode fills just the measured text.
        if ((options & ETO_OPAQUE) && rect) {
            opaque = rect;
        } else if (dc->state.bkMode == OPAQUE && !view.empty()) {
            int w = 0, hh = 0;
            pango_layout_get_pixel_size(layout, &w, &hh);
            box = RECT { x, y, x + w, y + hh };
            opaque = &box;
        }
        PaintLayout(*dc, layout, x, y, opaque);
        // Undoes the narrowed clip. Here sh is 0 if nothing was saved, so the caller's own saved
        // states are left alone.
        if (sh)
            RestoreDC(h, sh);
        g_object_unref(layout);
        return TRUE_;
    } catch (...) {
        return FALSE_;
    }
}

int DrawTextW(HDC h, const wchar_t* text, int length, RECT* rect, UINT format) noexcept
{
    try {
        DC* dc = DcOf(h);
        if (!dc || !text || !rect)
            return 0;
        std::wstring str(text, LengthOf(text, length));
        if (format & DT_SINGLELINE)
            for (auto& c : str)
                if (c == L'\r' || c == L'\n')
                    c = L' ';
        // Leaves a bare line feed from each CR LF, so Pango sees one line break and not two. In
        // single-line text the loop above has already replaced both by spaces.
        std::erase(str, L'\r');
        PangoLayout* layout = MakeLayout(*dc, str, !(format & DT_NOPREFIX), (format & DT_HIDEPREFIX) != 0);
        int boxWidth = rect->right - rect->left;
        // The wrap width is given in Pango units. Words break at spaces first, and inside a word
        // if it is wider than the box by itself.
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && boxWidth > 0) {
            pango_layout_set_width(layout, boxWidth * PANGO_SCALE);
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS)) {
            // Pango shortens text only if the layout has a width. It is kept at 1 or more, because
            // a negative value would mean no limit.
            pango_layout_set_width(layout, std::max(boxWidth, 1) * PANGO_SCALE);
            pango_layout_set_ellipsize(layout, (format & DT_PATH_ELLIPSIS) ? PANGO_ELLIPSIZE_MIDDLE : PANGO_ELLIPSIZE_END);
            if (format & DT_SINGLELINE)
                pango_layout_set_height(layout, -1);
        }
        pango_layout_set_alignment(layout, (format & DT_CENTER) ? PANGO_ALIGN_CENTER
                                        : (format & DT_RIGHT)   ? PANGO_ALIGN_RIGHT
                                                                : PANGO_ALIGN_LEFT);
        int w = 0, hh = 0;
        pango_layout_get_pixel_size(layout, &w, &hh);
        // Measures without drawing. Left and top stay, right and bottom are moved to fit the text,
        // and the layout has to be released on this early way out.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + w;
            rect->bottom = rect->top + hh;
            g_object_unref(layout);
            return hh;
        }
        double x = rect->left;
        // A layout with a width is aligned by Pango within it. Without one, Pango has nothing to
        // align against, so the text is placed here; doing both would shift it twice.
        if (pango_layout_get_width(layout) < 0) {
            if (format & DT_CENTER)
                x += (boxWidth - w) / 2;
            else if (format & DT_RIGHT)
                x += boxWidth - w;
        }
        double y = rect->top;
        // Vertical placement applies to single lines. With a box 30 high and text 13 high,
        // DT_VCENTER moves it down (30 - 13) / 2 = 8 pixels.
        if (format & DT_SINGLELINE) {
            if (format & DT_VCENTER)
                y += (rect->bottom - rect->top - hh) / 2;
            else if (format & DT_BOTTOM)
                y += rect->bottom - rect->top - hh;
        }
        int saved = 0;
        if (!(format & DT_NOCLIP)) {
            // The clip is narrowed on a saved copy of the state, so the caller's clip comes back
            // after painting.
            saved = SaveDC(h);
            IntersectClipRect(h, rect->left, rect->top, rect->right, rect->bottom);
        }
        RECT box { static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + w, static_cast<LONG>(y) + hh };
        PaintLayout(*dc, layout, x, y, dc->state.bkMode == OPAQUE ? &box : nullptr);
        if (saved)
            RestoreDC(h, saved);
        g_object_unref(layout);
        // Distance from the top of the rectangle to the bottom of the text, so it includes the
        // vertical shift: 8 + 13 = 21 in the example above.
        return static_cast<int>(y - rect->top) + hh;
    } catch (...) {
        return 0;
    }
}

bool gfx::SavePng(const Surface& surface, const std::string& path)
{
    // Cairo wants writable memory and the surface is const, so a copy is handed over. It has to
    // live until the Cairo surface is destroyed.
    std::vector<std::uint32_t> copy(surface.Pixels(),
                                    surface.Pixels() + static_cast<std::size_t>(surface.Width()) * surface.Height());
    cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(copy.data()),
                                                             CAIRO_FORMAT_ARGB32, surface.Width(), surface.Height(),
                                                             surface.Stride());
    bool ok = cairo_surface_write_to_png(s, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace plat

namespace plat {

// Replaces the driver for the whole process; null removes it, and CreateDCW then fails. Printer
// DCs made earlier keep their page, but their escapes go to the new driver.
void gfx::SetPrinterDriver(std::shared_ptr<PrinterDriver> driver) noexcept
{
    std::lock_guard lock(Printer().mutex);
    Printer().driver = std::move(driver);
}

bool gfx::SetRasterCaps(HDC h, int caps) noexcept
{
    DC* dc = DcOf(h);
    if (!dc)
        return false;
    dc->rasterCaps = caps;
    return true;
}

HDC CreateDCW(const wchar_t* driver, const wchar_t* device, const wchar_t*, const DEVMODEW* devmode) noexcept
{
    try {
        auto printer = CurrentPrinter();
        gfx::PrinterDriver::Page page;
        // The driver fills in the page through OpenDc, so its size can only be tested after that
        // call succeeded. Null names reach the driver as empty strings.
        if (!printer || !printer->OpenDc(driver ? driver : L"", device ? device : L"", devmode, page)
            || page.width <= 0 || page.height <= 0 || page.width > 32767 || page.height > 32767)
            return nullptr;
        auto paper = std::make_shared<Surface>(page.width, page.height); // white
        const RECT bounds = SurfaceBounds(*paper);
        HDC handle = gfx::CreateSurfaceDC(std::move(paper), POINT {}, bounds);
        // CreateSurfaceDC returns null on failure, DcOf passes that on, and the null handle is
        // returned. Otherwise the plain surface DC becomes a printer DC by these fields, which
        // change the answers of GetDeviceCaps and the path that Blit takes.
        if (DC* dc = DcOf(handle)) {
            dc->printer = true;
            dc->dpi = page.dpi;
            dc->rasterCaps = page.rasterCaps;
        }
        return handle;
    } catch (...) {
        return nullptr;
    }
}

int ExtEscape(HDC h, int escape, int inSize, const char* in, int outSize, char* out) noexcept
{
    try {
        DC* dc = DcOf(h);
        auto printer = CurrentPrinter();
        // Screen and memory DCs have no driver behind them, and a size without a buffer is refused
        // before the driver sees it. All of these answer 0; an exception in the driver gives -1.
        if (!dc || !dc->printer || !printer || inSize < 0 || outSize < 0 || (inSize && !in) || (outSize && !out))
            return 0;
        return printer->Escape(h, escape, inSize, in, outSize, out);
    } catch (...) {
        return -1;
    }
}

int DeviceCapabilitiesW(const wchar_t* device, const wchar_t* port, WORD capability, void* output,
                        const DEVMODEW* devmode) noexcept
{
    try {
        auto printer = CurrentPrinter();
        // Asks the driver without a DC, so the device name is required. A missing driver gives -1,
        // the same answer as an exception.
        if (!printer || !device)
            return -1;
        return printer->Capabilities(device, port ? port : L"", capability, output, devmode);
    } catch (...) {
        return -1;
    }
}

int SetStretchBltMode(HDC h, int mode) noexcept
{
    DC* dc = DcOf(h);
    // Returns the earlier mode, and 0 for an unknown DC or a mode out of range, in which case the
    // old mode is kept.
    if (!dc || mode < BLACKONWHITE || mode > 4)
        return 0;
    return std::exchange(dc->stretchMode, mode);
}

int StretchDIBits(HDC h, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop) noexcept
{
    DC* dc = DcOf(h);
    // Three operations are accepted, the ones Transfer can carry out; others fail without drawing.
    if (!dc || !bits || !ValidDib(info) || width <= 0 || height <= 0 || srcWidth <= 0 || srcHeight <= 0
        || (rop != SRCCOPY && rop != SRCAND && rop != SRCPAINT))
        return 0;
    DibReader dib(info, bits);
    Transfer(*dc, x, y, width, height, srcWidth, srcHeight,
             [&](int sx, int sy) { return dib.Pixel(srcX + sx, srcY + sy); }, rop, [](int, int) { return true; });
    return srcHeight;
}

// Copies a source rectangle into the rectangle given by its upper-left, upper-right and lower-left
// corners, scaled to fit and with an optional mask.
BOOL PlgBlt(HDC dest, const POINT* points, HDC source, int srcX, int srcY, int width, int height, HBITMAP mask,
            int maskX, int maskY) noexcept
{
    DC* d = DcOf(dest);
    DC* s = DcOf(source);
    if (!d || !s || !points || width <= 0 || height <= 0)
        return FALSE_;
    // Only rectangles upright on the page.
    if (points[0].y != points[1].y || points[0].x != points[2].x)
        return FALSE_;
    // Corners (10,20), (110,20) and (10,70) give a target 100 wide and 50 high. Mirrored targets
    // come out as zero or less and are refused.
    const int w = points[1].x - points[0].x, hgt = points[2].y - points[0].y;
    if (w <= 0 || hgt <= 0)
        return FALSE_;
    std::shared_ptr<Surface> maskSurface;
    if (mask) {
        auto* o = ObjectOf(mask);
        if (!o || o->type != OBJ_BITMAP)
            return FALSE_;
        auto* b = static_cast<Bitmap*>(o);
        const auto* mi = reinterpret_cast<const BITMAPINFO*>(b->dibInfo.data());
        // The emptiness test must stay first: without a DIB header mi points at no header and may
        // not be read.
        if (b->dibInfo.empty() || mi->bmiHeader.biBitCount != 1)
            return FALSE_; // masks are 1-bit DIB sections here
        // The mask is read from its surface, which is out of date until the caller's bits are
        // converted. The area matches the source rectangle, as mask pixels pair with source pixels
        // and not with target pixels.
        SyncBitmap(*b, maskX, maskY, width, height);
        maskSurface = b->surface;
    }
    SyncDib(*s, srcX, srcY, width, height);
    const Surface& src = *s->surface;
    const int sox = s->origin.x + s->state.viewport.x, soy = s->origin.y + s->state.viewport.y;
    Transfer(*d, points[0].x, points[0].y, w, hgt, width, height,
             [&](int sx, int sy) { return src.Pixel(sox + srcX + sx, soy + srcY + sy); }, SRCCOPY,
             [&](int sx, int sy) {
                 // A mask pixel counts as 1 when it is not black (colour 1 of the mask).
                 return !maskSurface || (maskSurface->Pixel(maskX + sx, maskY + sy) & 0xFFFFFFu) != 0;
             });
    return TRUE_;
}

} // namespace plat
