#pragma once
// The GDI+ subset the user interface draws with: graphics on DCs and bitmaps, solid and
// gradient brushes, dashed pens, shapes, images, text with string formats, ARGB bitmaps from
// streams, files and HBITMAPs, cloning, rotation, icons and the PNG encoder. Errors are
// statuses kept in each object's last status; nothing throws.
#include "plat/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

// A read-only stream of bytes (what CreateStreamOnHGlobal gives the image decoders).
class IStream {
public:
    explicit IStream(std::vector<std::uint8_t> bytes)
        : m_bytes(std::move(bytes))
    {
    }
    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }
    void Release() { delete this; }

private:
    std::vector<std::uint8_t> m_bytes;
};
// A stream over a copy of `size` bytes; released with Release().
IStream* CreateStreamOnMemory(const void* data, std::size_t size);

namespace Gdiplus {

enum Status {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
};

using ARGB = std::uint32_t;
using REAL = float;
using PixelFormat = int;
inline constexpr PixelFormat PixelFormat24bppRGB = 0x00021808;
inline constexpr PixelFormat PixelFormat32bppRGB = 0x00022009;
inline constexpr PixelFormat PixelFormat32bppARGB = 0x0026200A;
inline constexpr PixelFormat PixelFormat32bppPARGB = 0x000E200B;

class Color {
public:
    Color() = default;
    Color(ARGB argb)
        : m_argb(argb)
    {
    }
    Color(BYTE r, BYTE g, BYTE b)
        : m_argb(0xFF000000u | (r << 16) | (g << 8) | b)
    {
    }
    Color(BYTE a, BYTE r, BYTE g, BYTE b)
        : m_argb((static_cast<ARGB>(a) << 24) | (r << 16) | (g << 8) | b)
    {
    }
    ARGB GetValue() const { return m_argb; }
    BYTE GetA() const { return static_cast<BYTE>(m_argb >> 24); }
    BYTE GetR() const { return static_cast<BYTE>(m_argb >> 16); }
    BYTE GetG() const { return static_cast<BYTE>(m_argb >> 8); }
    BYTE GetB() const { return static_cast<BYTE>(m_argb); }
    void SetFromCOLORREF(COLORREF c) { m_argb = 0xFF000000u | (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

private:
    ARGB m_argb { 0xFF000000u };
};

struct PointF {
    PointF() = default;
    PointF(REAL x, REAL y) : X(x), Y(y) { }
    REAL X { 0 };
    REAL Y { 0 };
};
struct Point {
    INT X { 0 };
    INT Y { 0 };
};
struct SizeF {
    REAL Width { 0 };
    REAL Height { 0 };
};
struct RectF {
    RectF() = default;
    RectF(REAL x, REAL y, REAL w, REAL h)
        : X(x)
        , Y(y)
        , Width(w)
        , Height(h)
    {
    }
    REAL X { 0 };
    REAL Y { 0 };
    REAL Width { 0 };
    REAL Height { 0 };
};
struct Rect {
    Rect() = default;
    Rect(INT x, INT y, INT w, INT h)
        : X(x)
        , Y(y)
        , Width(w)
        , Height(h)
    {
    }
    INT X { 0 };
    INT Y { 0 };
    INT Width { 0 };
    INT Height { 0 };
};

// Start-up and shut-down, counted (nothing needs them here; callers pair them as usual).
struct GdiplusStartupInput {
    std::uint32_t GdiplusVersion { 1 };
};
Status GdiplusStartup(std::uintptr_t* token, const GdiplusStartupInput* input, void* output);
void GdiplusShutdown(std::uintptr_t token);

enum SmoothingMode { SmoothingModeDefault = 0, SmoothingModeHighSpeed = 1, SmoothingModeHighQuality = 2,
                     SmoothingModeNone = 3, SmoothingModeAntiAlias = 4 };
enum TextRenderingHint { TextRenderingHintSystemDefault = 0, TextRenderingHintSingleBitPerPixelGridFit = 1,
                         TextRenderingHintSingleBitPerPixel = 2, TextRenderingHintAntiAliasGridFit = 3,
                         TextRenderingHintAntiAlias = 4, TextRenderingHintClearTypeGridFit = 5 };
enum InterpolationMode { InterpolationModeDefault = 0, InterpolationModeNearestNeighbor = 5,
                         InterpolationModeHighQualityBicubic = 7 };
enum DashStyle { DashStyleSolid = 0, DashStyleDash = 1, DashStyleDot = 2, DashStyleDashDot = 3, DashStyleCustom = 5 };
enum LineCap { LineCapFlat = 0, LineCapSquare = 1, LineCapRound = 2, LineCapTriangle = 3 };
enum DashCap { DashCapFlat = 0, DashCapRound = 2, DashCapTriangle = 3 };
enum CompositingQuality {
    CompositingQualityDefault = 0,
    CompositingQualityHighSpeed = 1,
    CompositingQualityHighQuality = 2
};
enum LinearGradientMode { LinearGradientModeHorizontal = 0, LinearGradientModeVertical = 1,
                          LinearGradientModeForwardDiagonal = 2, LinearGradientModeBackwardDiagonal = 3 };
enum StringAlignment { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };
enum StringTrimming { StringTrimmingNone = 0, StringTrimmingCharacter = 1, StringTrimmingWord = 2,
                      StringTrimmingEllipsisCharacter = 3, StringTrimmingEllipsisWord = 4,
                      StringTrimmingEllipsisPath = 5 };
enum HotkeyPrefix { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };
inline constexpr INT StringFormatFlagsDirectionVertical = 0x0002;
inline constexpr INT StringFormatFlagsNoWrap = 0x1000;
inline constexpr INT StringFormatFlagsLineLimit = 0x2000;
inline constexpr INT StringFormatFlagsNoClip = 0x4000;
enum FontStyle { FontStyleRegular = 0, FontStyleBold = 1, FontStyleItalic = 2, FontStyleUnderline = 4,
                 FontStyleStrikeout = 8 };
enum Unit { UnitWorld = 0, UnitDisplay = 1, UnitPixel = 2, UnitPoint = 3 };
enum RotateFlipType { RotateNoneFlipNone = 0, Rotate90FlipNone = 1, Rotate180FlipNone = 2, Rotate270FlipNone = 3,
                      RotateNoneFlipX = 4, Rotate90FlipX = 5, Rotate180FlipX = 6, RotateNoneFlipY = 6,
                      Rotate270FlipX = 7 };
enum ImageLockMode { ImageLockModeRead = 1, ImageLockModeWrite = 2 };

class GdiplusBase {
public:
    virtual ~GdiplusBase() = default;
    Status GetLastStatus() const
    {
        Status s = m_status;
        m_status = Ok;
        return s;
    }

protected:
    Status Set(Status s) const
    {
        if (s != Ok)
            m_status = s;
        return s;
    }
    mutable Status m_status { Ok };
};

class StringFormat : public GdiplusBase {
public:
    explicit StringFormat(INT flags = 0) : m_flags(flags) { }
    Status SetAlignment(StringAlignment a) { return m_alignment = a, Ok; }
    Status SetLineAlignment(StringAlignment a) { return m_lineAlignment = a, Ok; }
    Status SetFormatFlags(INT flags) { return m_flags = flags, Ok; }
    Status SetTrimming(StringTrimming t) { return m_trimming = t, Ok; }
    Status SetHotkeyPrefix(HotkeyPrefix p) { return m_prefix = p, Ok; }
    StringAlignment GetAlignment() const { return m_alignment; }
    StringAlignment GetLineAlignment() const { return m_lineAlignment; }
    INT GetFormatFlags() const { return m_flags; }
    StringTrimming GetTrimming() const { return m_trimming; }
    HotkeyPrefix GetHotkeyPrefix() const { return m_prefix; }

private:
    INT m_flags { 0 };
    StringAlignment m_alignment { StringAlignmentNear };
    StringAlignment m_lineAlignment { StringAlignmentNear };
    StringTrimming m_trimming { StringTrimmingCharacter };
    HotkeyPrefix m_prefix { HotkeyPrefixNone };
};

class FontFamily : public GdiplusBase {
public:
    explicit FontFamily(const wchar_t* name);
    const std::wstring& Name() const { return m_name; }
    bool IsAvailable() const { return m_status == Ok; }

private:
    std::wstring m_name;
};

class Font : public GdiplusBase {
public:
    Font(const wchar_t* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(const FontFamily* family, REAL emSize, INT style = FontStyleRegular, Unit unit = UnitPoint);
    Font(HDC dc, const LOGFONTW* logFont);
    Font(HDC dc, HFONT font);
    ~Font() override;
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;
    bool IsAvailable() const { return m_description != nullptr; }
    REAL GetSize() const { return m_size; }
    INT GetStyle() const { return m_style; }
    Unit GetUnit() const { return m_unit; }
    Status GetLogFontW(const class Graphics* graphics, LOGFONTW* logFont) const;
    Font* Clone() const;
    // Pango's description of the font at 96 dpi pixels; for this library.
    void* Description() const { return m_description; }
    REAL PixelSize() const;

private:
    void Make(const std::wstring& family, REAL size, INT style, Unit unit);
    void FromLogFont(const LOGFONTW& logFont);
    std::wstring m_family;
    REAL m_size { 0 };
    INT m_style { 0 };
    Unit m_unit { UnitPoint };
    void* m_description { nullptr };
};

class Brush : public GdiplusBase {
public:
    // Colour at a point (premultiplication is done by the drawing).
    virtual Color At(REAL x, REAL y) const = 0;
    virtual bool IsSolid() const = 0;
    // A copy the caller deletes.
    virtual Brush* Clone() const = 0;
};

class SolidBrush : public Brush {
public:
    explicit SolidBrush(const Color& color)
        : m_color(color)
    {
    }
    Status SetColor(const Color& color) { return m_color = color, Ok; }
    Color At(REAL, REAL) const override { return m_color; }
    bool IsSolid() const override { return true; }
    Brush* Clone() const override { return new SolidBrush(*this); }

private:
    Color m_color;
};

class LinearGradientBrush : public Brush {
public:
    LinearGradientBrush(const PointF& from, const PointF& to, const Color& c1, const Color& c2);
    LinearGradientBrush(const RectF& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    LinearGradientBrush(const Rect& rect, const Color& c1, const Color& c2, LinearGradientMode mode);
    Color At(REAL x, REAL y) const override;
    bool IsSolid() const override { return false; }
    Brush* Clone() const override { return new LinearGradientBrush(*this); }
    PointF From() const { return m_from; }
    PointF To() const { return m_to; }
    Color First() const { return m_c1; }
    Color Second() const { return m_c2; }

private:
    PointF m_from, m_to;
    Color m_c1, m_c2;
};

// A figure list of ellipses (the only figures the toolkit builds paths of).
class GraphicsPath : public GdiplusBase {
public:
    Status AddEllipse(const RectF& rect);
    Status AddEllipse(INT x, INT y, INT width, INT height)
    {
        return AddEllipse(RectF(REAL(x), REAL(y), REAL(width), REAL(height)));
    }
    const std::vector<RectF>& Ellipses() const { return m_ellipses; }

private:
    std::vector<RectF> m_ellipses;
};

// A gradient from the centre colour at the centre of the path's (first) ellipse to the surround
// colour on its outline, constant outside.
class PathGradientBrush : public Brush {
public:
    explicit PathGradientBrush(const GraphicsPath* path);
    Status SetCenterColor(const Color& color) { return m_centre = color, Ok; }
    Status GetCenterColor(Color* color) const { return color ? (*color = m_centre, Ok) : InvalidParameter; }
    // One colour for the whole outline: the first of `colors`; *count becomes 1.
    Status SetSurroundColors(const Color* colors, INT* count);
    Color SurroundColor() const { return m_surround; }
    const RectF& Ellipse() const { return m_ellipse; }
    Color At(REAL x, REAL y) const override;
    bool IsSolid() const override { return false; }
    Brush* Clone() const override { return new PathGradientBrush(*this); }

private:
    RectF m_ellipse;
    Color m_centre { 0xFF000000u };
    Color m_surround { 0xFFFFFFFFu };
};

class Pen : public GdiplusBase {
public:
    Pen(const Color& color, REAL width = 1.0f)
        : m_color(color)
        , m_width(width)
    {
    }
    // A pen that paints with the brush (copied) along its strokes.
    Pen(const Brush* brush, REAL width);
    // The brush of a pen made from one, null otherwise.
    const Brush* GetBrushFill() const { return m_brush.get(); }
    Status SetDashStyle(DashStyle style) { return m_dash = style, Ok; }
    DashStyle GetDashStyle() const { return m_dash; }
    // The caps of the pen's line ends and of its dashes. A stroke is drawn with one cap at both
    // ends: the start cap (flat, square or round; a triangle is drawn flat).
    Status SetLineCap(LineCap startCap, LineCap endCap, DashCap dashCap)
    {
        return m_startCap = startCap, m_endCap = endCap, m_dashCap = dashCap, Ok;
    }
    LineCap GetStartCap() const { return m_startCap; }
    LineCap GetEndCap() const { return m_endCap; }
    DashCap GetDashCap() const { return m_dashCap; }
    // Dash and gap lengths in pen widths, alternating; sets the custom style. Every length must
    // be positive (count 1 or more).
    Status SetDashPattern(const REAL* dashArray, INT count);
    const std::vector<REAL>& GetDashPattern() const { return m_pattern; }
    Status SetColor(const Color& color) { return m_color = color, Ok; }
    Color GetColorValue() const { return m_color; }
    REAL GetWidth() const { return m_width; }
    Status SetWidth(REAL width) { return m_width = width, Ok; }

private:
    Color m_color;
    REAL m_width;
    DashStyle m_dash { DashStyleSolid };
    LineCap m_startCap { LineCapFlat };
    LineCap m_endCap { LineCapFlat };
    DashCap m_dashCap { DashCapFlat };
    std::vector<REAL> m_pattern;
    std::shared_ptr<const Brush> m_brush;
};

struct BitmapData {
    UINT Width { 0 };
    UINT Height { 0 };
    INT Stride { 0 };
    PixelFormat PixelFormat_ { PixelFormat32bppARGB };
    void* Scan0 { nullptr };
};

struct CLSID {
    std::uint32_t Data1 { 0 };
    std::uint16_t Data2 { 0 };
    std::uint16_t Data3 { 0 };
    std::uint8_t Data4[8] {};
};
// The encoders: PNG only ("image/png").
struct ImageCodecInfo {
    CLSID Clsid;
    const wchar_t* MimeType { nullptr };
};
Status GetImageEncodersSize(UINT* count, UINT* size);
Status GetImageEncoders(UINT count, UINT size, ImageCodecInfo* encoders);

// Pixels are kept as straight (not premultiplied) ARGB, as GDI+ hands them out.
class Image : public GdiplusBase {
public:
    static Image* FromFile(const wchar_t* path);
    UINT GetWidth() const { return static_cast<UINT>(m_width); }
    UINT GetHeight() const { return static_cast<UINT>(m_height); }
    PixelFormat GetPixelFormat() const { return m_format; }
    Status RotateFlip(RotateFlipType type);
    // PNG only; `encoder` from GetImageEncoders.
    Status Save(const wchar_t* path, const CLSID* encoder, const void* parameters = nullptr);
    const std::vector<ARGB>& Pixels() const { return m_pixels; }
    std::vector<ARGB>& Pixels() { return m_pixels; }

protected:
    Image() = default;
    friend class Graphics;
    friend class Bitmap;
    bool Decode(const std::uint8_t* data, std::size_t size);
    int m_width { 0 };
    int m_height { 0 };
    PixelFormat m_format { PixelFormat32bppARGB };
    std::vector<ARGB> m_pixels;
};

class Bitmap : public Image {
public:
    Bitmap(INT width, INT height, PixelFormat format = PixelFormat32bppARGB);
    explicit Bitmap(const wchar_t* path);
    explicit Bitmap(IStream* stream);
    Bitmap(HBITMAP bitmap, void* palette);
    static Bitmap* FromStream(IStream* stream);
    static Bitmap* FromFile(const wchar_t* path);
    static Bitmap* FromHBITMAP(HBITMAP bitmap, void* palette);
    Status GetPixel(INT x, INT y, Color* color) const;
    Status SetPixel(INT x, INT y, const Color& color);
    Bitmap* Clone(INT x, INT y, INT width, INT height, PixelFormat format) const;
    Bitmap* Clone(const Rect& rect, PixelFormat format) const { return Clone(rect.X, rect.Y, rect.Width, rect.Height, format); }
    // A new HICON (a bitmap handle of the icon's pixels over `background`); DeleteObject frees it.
    Status GetHICON(HICON* icon) const;
    Status GetHBITMAP(const Color& background, HBITMAP* bitmap) const;

private:
    Bitmap() = default;
    std::vector<ARGB> m_locked;
    Rect m_lockRect;
};

class Graphics : public GdiplusBase {
public:
    explicit Graphics(HDC dc);
    explicit Graphics(Image* image);
    ~Graphics() override;
    static Graphics* FromHDC(HDC dc) { return new Graphics(dc); }
    static Graphics* FromImage(Image* image) { return new Graphics(image); }
    Status SetSmoothingMode(SmoothingMode mode) { return Valid() ? (m_smoothing = mode, Ok) : Set(InvalidParameter); }
    SmoothingMode GetSmoothingMode() const { return m_smoothing; }
    Status SetTextRenderingHint(TextRenderingHint hint) { return Valid() ? (m_textHint = hint, Ok) : Set(InvalidParameter); }
    TextRenderingHint GetTextRenderingHint() const { return m_textHint; }
    Status SetInterpolationMode(InterpolationMode mode) { return Valid() ? (m_interpolation = mode, Ok) : Set(InvalidParameter); }
    InterpolationMode GetInterpolationMode() const { return m_interpolation; }
    // Stored only: Cairo composites the same way whatever the quality.
    Status SetCompositingQuality(CompositingQuality quality)
    {
        return Valid() ? (m_compositing = quality, Ok) : Set(InvalidParameter);
    }
    CompositingQuality GetCompositingQuality() const { return m_compositing; }
    Status TranslateTransform(REAL dx, REAL dy);
    Status Clear(const Color& color);
    Status FillRectangle(const Brush* brush, const RectF& rect);
    Status FillRectangle(const Brush* brush, INT x, INT y, INT width, INT height);
    Status FillRectangle(const Brush* brush, const Rect& rect) { return FillRectangle(brush, rect.X, rect.Y, rect.Width, rect.Height); }
    Status DrawRectangle(const Pen* pen, const RectF& rect);
    Status DrawRectangle(const Pen* pen, INT x, INT y, INT width, INT height);
    Status DrawLine(const Pen* pen, REAL x1, REAL y1, REAL x2, REAL y2);
    Status DrawLine(const Pen* pen, INT x1, INT y1, INT x2, INT y2)
    {
        return DrawLine(pen, REAL(x1), REAL(y1), REAL(x2), REAL(y2));
    }
    Status FillEllipse(const Brush* brush, const RectF& rect);
    Status DrawEllipse(const Pen* pen, const RectF& rect);
    Status FillPolygon(const Brush* brush, const PointF* points, INT count);
    Status DrawImage(Image* image, INT x, INT y);
    Status DrawImage(Image* image, const Rect& dest);
    Status DrawImage(Image* image, const RectF& dest);
    // Part (srcX, srcY, srcWidth, srcHeight) of the image into `dest`, in pixels.
    Status DrawImage(Image* image, const Rect& dest, INT srcX, INT srcY, INT srcWidth, INT srcHeight, Unit unit);
    Status DrawString(const wchar_t* text, INT length, const Font* font, const RectF& layout, const StringFormat* format,
                      const Brush* brush);
    Status DrawString(const wchar_t* text, INT length, const Font* font, const PointF& origin, const Brush* brush);
    // Layout (0, 0, 0, 0): unbounded. `fitted` and `lines` may be null.
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const RectF& layout,
                         const StringFormat* format, RectF* box, INT* fitted = nullptr, INT* lines = nullptr) const;
    Status MeasureString(const wchar_t* text, INT length, const Font* font, const PointF& origin, RectF* box) const;
    HDC GetHDC() const { return m_dc; }
    struct Target;

private:
    bool Valid() const { return m_target != nullptr; }
    std::unique_ptr<Target> m_target;
    HDC m_dc { nullptr };
    SmoothingMode m_smoothing { SmoothingModeDefault };
    TextRenderingHint m_textHint { TextRenderingHintSystemDefault };
    InterpolationMode m_interpolation { InterpolationModeDefault };
    CompositingQuality m_compositing { CompositingQualityDefault };
    REAL m_dx { 0 }, m_dy { 0 };
    bool m_clipped { false };
    RectF m_clip;
};

} // namespace Gdiplus

// The flat calls the user interface makes by name.
Gdiplus::Status GdipCreateBitmapFromStream(IStream* stream, Gdiplus::Bitmap** bitmap);
Gdiplus::Status GdipCloneBitmapAreaI(INT x, INT y, INT width, INT height, Gdiplus::PixelFormat format,
                                     Gdiplus::Bitmap* source, Gdiplus::Bitmap** clone);
Gdiplus::Status GdipCreateHICONFromBitmap(Gdiplus::Bitmap* bitmap, HICON* icon);
Gdiplus::Status GdipSaveImageToFile(Gdiplus::Image* image, const wchar_t* path, const Gdiplus::CLSID* encoder,
                                    const void* parameters);
Gdiplus::Status GdipMeasureString(Gdiplus::Graphics* graphics, const wchar_t* text, INT length,
    const Gdiplus::Font* font, const Gdiplus::RectF* layout, const Gdiplus::StringFormat* format, Gdiplus::RectF* box,
    INT* fitted, INT* lines);
Gdiplus::Status GdipGetImageEncodersSize(UINT* count, UINT* size);
Gdiplus::Status GdipGetImageEncoders(UINT count, UINT size, Gdiplus::ImageCodecInfo* encoders);

} // namespace plat
