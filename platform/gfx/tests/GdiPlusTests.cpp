// GDI+: decoders (files made by ImageMagick and tiffcp) against ImageMagick's own reading of the same files, text against
// pango-view under the same fonts, statuses, cloning, rotation, the PNG encoder.
#include "plat/Fonts.h"
#include "plat/GdiPlus.h"
#include "plat/GdiSurface.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

using namespace plat;
using namespace plat::Gdiplus;

namespace {

struct Session {
    std::uintptr_t token { 0 };
    Session()
    {
        GdiplusStartupInput input;
        GdiplusStartup(&token, &input, nullptr);
    }
    ~Session() { GdiplusShutdown(token); }
};

// Pixels as ImageMagick reads them: "x,y: (r,g,b,a)" lines of `convert FILE txt:`.
std::vector<ARGB> MagickPixels(const std::string& file, int w, int h)
{
    std::string text = plat::test::CaptureShell("convert '" + file + "' -depth 8 -alpha on txt:- 2>/dev/null");
    std::vector<ARGB> out(static_cast<std::size_t>(w) * h, 0);
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        int x, y, r, g, b, a = 255;
        if (std::sscanf(line.c_str(), "%d,%d: (%d,%d,%d,%d", &x, &y, &r, &g, &b, &a) >= 5 && x < w && y < h)
            out[static_cast<std::size_t>(y) * w + x] = (static_cast<ARGB>(a) << 24) | (r << 16) | (g << 8) | b;
    }
    return out;
}

int MaxChannelDifference(ARGB a, ARGB b)
{
    int d = 0;
    for (int shift : { 0, 8, 16, 24 })
        d = std::max(d, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
    return d;
}

TEST(GfxGdiPlus, DecodersAgreeWithImageMagick)
{
    Session session;
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    // A 5 x 3 picture with distinct colours and, for PNG, transparency.
    std::string source = dir + "/src.png";
    ASSERT_EQ(plat::test::RunShell("convert -size 5x3 xc:none -fill '#ff000080' -draw 'point 0,0' -fill '#00ff00' "
                                   "-draw 'point 4,2' -fill '#1020f0' -draw 'point 2,1' '" + source + "'"),
              0);
    struct Row {
        const char* what;
        std::string make; // ImageMagick options writing the file
        std::string ext;
        int tolerance;
    } rows[] = {
        { "png with alpha", "", "png", 0 },
        { "bmp 24 bits", "-background white -alpha remove -type TrueColor BMP3:", "bmp", 0 },
        { "jpeg", "-background white -alpha remove -quality 95 ", "jpg", 40 },
        { "tiff with alpha, LZW by tiffcp", "TIFFCP", "tif", 0 },
    };
    for (const auto& r : rows) {
        std::string file = dir + "/image." + r.ext;
        std::string target = r.make.empty() ? "'" + file + "'" : r.make + "'" + file + "'";
        if (r.make.find("BMP3:") != std::string::npos)
            target = r.make.substr(0, r.make.find("BMP3:")) + "BMP3:'" + file + "'";
        if (r.make == "TIFFCP")
            ASSERT_EQ(plat::test::RunShell("convert '" + source + "' -compress none '" + dir + "/plain.tif' && tiffcp -c lzw '"
                                           + dir + "/plain.tif' '" + file + "'"),
                      0);
        else
            ASSERT_EQ(plat::test::RunShell("convert '" + source + "' " + target), 0) << r.what;
        Bitmap bitmap(FromUtf8(file).c_str());
        ASSERT_EQ(bitmap.GetLastStatus(), Ok) << r.what;
        ASSERT_EQ(bitmap.GetWidth(), 5u);
        ASSERT_EQ(bitmap.GetHeight(), 3u);
        auto expected = MagickPixels(file, 5, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                Color c;
                bitmap.GetPixel(x, y, &c);
                ARGB want = expected[static_cast<std::size_t>(y) * 5 + x];
                if ((want >> 24) == 0 && (c.GetValue() >> 24) == 0)
                    continue; // fully transparent: colour is meaningless
                EXPECT_LE(MaxChannelDifference(c.GetValue(), want), r.tolerance)
                    << r.what << " at " << x << "," << y << std::hex << " got " << c.GetValue() << " want " << want;
            }
    }
    // Garbage and truncated files are refused with a status, never read past.
    std::ofstream(dir + "/bad.bmp") << "BM" << std::string(60, '\xff');
    Bitmap bad(FromUtf8(dir + "/bad.bmp").c_str());
    EXPECT_EQ(bad.GetLastStatus(), UnknownImageFormat);
    Bitmap missing(L"/nonexistent/file.png");
    EXPECT_EQ(missing.GetLastStatus(), FileNotFound);
    auto png = [&] {
        std::ifstream in(source, std::ios::binary);
        return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    for (std::size_t n : { std::size_t { 8 }, png.size() / 2, png.size() - 1 }) {
        IStream* stream = CreateStreamOnMemory(png.data(), n);
        Bitmap* b = nullptr;
        EXPECT_NE(GdipCreateBitmapFromStream(stream, &b), Ok) << n;
        EXPECT_EQ(b, nullptr);
        stream->Release();
    }
}

TEST(GfxGdiPlus, CloneRotateStatusesAndPngEncoder)
{
    Session session;
    Bitmap b(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            b.SetPixel(x, y, Color(255, static_cast<BYTE>(x * 10), static_cast<BYTE>(y * 10), 7));
    Bitmap* part = nullptr;
    EXPECT_EQ(GdipCloneBitmapAreaI(1, 0, 2, 2, PixelFormat32bppARGB, &b, &part), Ok);
    ASSERT_NE(part, nullptr);
    Color c;
    part->GetPixel(0, 1, &c);
    EXPECT_EQ(c.GetR(), 10);
    EXPECT_EQ(c.GetG(), 10);
    delete part;
    EXPECT_EQ(GdipCloneBitmapAreaI(2, 0, 2, 2, PixelFormat32bppARGB, &b, &part), InvalidParameter);
    EXPECT_EQ(b.GetLastStatus(), InvalidParameter);
    EXPECT_EQ(b.GetLastStatus(), Ok); // reading the status clears it

    // A quarter turn clockwise: the old bottom-left pixel is the new top-left.
    EXPECT_EQ(b.RotateFlip(Rotate90FlipNone), Ok);
    EXPECT_EQ(b.GetWidth(), 2u);
    EXPECT_EQ(b.GetHeight(), 3u);
    b.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetG(), 10);
    EXPECT_EQ(c.GetR(), 0);

    UINT count = 0, size = 0;
    ASSERT_EQ(GdipGetImageEncodersSize(&count, &size), Ok);
    std::vector<ImageCodecInfo> encoders(count);
    ASSERT_EQ(GdipGetImageEncoders(count, size, encoders.data()), Ok);
    EXPECT_STREQ(encoders[0].MimeType, L"image/png");
    plat::test::TempRoot root;
    std::string file = root.tmp().string() + "/out.png";
    ASSERT_EQ(GdipSaveImageToFile(&b, FromUtf8(file).c_str(), &encoders[0].Clsid, nullptr), Ok);
    EXPECT_EQ(plat::test::RunShell("pngcheck -q '" + file + "' >/dev/null"), 0);
    Bitmap back(FromUtf8(file).c_str());
    back.GetPixel(0, 0, &c);
    EXPECT_EQ(c.GetValue(), Color(255, 0, 10, 7).GetValue());
    CLSID unknown {};
    EXPECT_EQ(b.Save(FromUtf8(file).c_str(), &unknown), UnknownImageFormat);

    Graphics none(static_cast<Image*>(nullptr));
    SolidBrush brush(Color(255, 0, 0));
    EXPECT_EQ(none.FillRectangle(&brush, 0, 0, 1, 1), InvalidParameter);
}

TEST(GfxGdiPlus, FillsGradientsAndAlphaBlendOnBitmaps)
{
    Session session;
    Bitmap b(10, 4);
    Graphics g(&b);
    ASSERT_EQ(g.Clear(Color(255, 255, 255, 255)), Ok);
    LinearGradientBrush gradient(Rect(0, 0, 10, 4), Color(255, 0, 0, 0), Color(255, 200, 0, 0),
                                 LinearGradientModeHorizontal);
    ASSERT_EQ(g.FillRectangle(&gradient, 0, 0, 10, 2), Ok);
    Color left, right;
    b.GetPixel(0, 0, &left);
    b.GetPixel(9, 0, &right);
    EXPECT_LT(left.GetR(), 20);
    EXPECT_GT(right.GetR(), 170);
    SolidBrush half(Color(128, 0, 0, 255));
    g.FillRectangle(&half, 0, 2, 10, 2);
    Color mixed;
    b.GetPixel(5, 3, &mixed);
    EXPECT_NEAR(mixed.GetB(), 255, 1);
    EXPECT_NEAR(mixed.GetR(), 127, 2);
    EXPECT_EQ(mixed.GetA(), 255);
}

// A path gradient over an ellipse runs from the centre colour in the middle to the surround
// colour on the outline and leaves the outside alone; a pen made from a brush strokes with the
// brush's colours, not one colour of its own.
TEST(GfxGdiPlus, PathGradientEllipseAndPensMadeOfBrushes)
{
    Session session;
    Bitmap b(41, 21);
    Graphics g(&b);
    ASSERT_EQ(g.Clear(Color(255, 255, 255, 255)), Ok);
    GraphicsPath path;
    ASSERT_EQ(path.AddEllipse(RectF(0, 0, 40, 20)), Ok);
    EXPECT_EQ(path.AddEllipse(RectF(0, 0, 0, 5)), InvalidParameter);
    PathGradientBrush radial(&path);
    radial.SetCenterColor(Color(255, 200, 0, 0));
    const Color surround(255, 0, 0, 200);
    INT count = 1;
    ASSERT_EQ(radial.SetSurroundColors(&surround, &count), Ok);
    ASSERT_EQ(g.FillEllipse(&radial, RectF(0, 0, 40, 20)), Ok);
    Color centre, halfway, rim, corner;
    b.GetPixel(20, 10, &centre);
    b.GetPixel(30, 10, &halfway); // half the way to the outline along the long axis
    b.GetPixel(38, 10, &rim);
    b.GetPixel(1, 1, &corner);
    EXPECT_GT(centre.GetR(), 180);
    EXPECT_LT(centre.GetB(), 20);
    EXPECT_NEAR(halfway.GetR(), 95, 15);
    EXPECT_NEAR(halfway.GetB(), 105, 15);
    EXPECT_LT(rim.GetR(), 30);
    EXPECT_EQ(corner.GetValue(), Color(255, 255, 255, 255).GetValue()) << "outside the ellipse";

    LinearGradientBrush ramp(PointF(0, 0), PointF(40, 0), Color(255, 0, 0, 0), Color(255, 0, 220, 0));
    Pen pen(&ramp, 1);
    ASSERT_NE(pen.GetBrushFill(), nullptr);
    ASSERT_EQ(g.DrawLine(&pen, 0.0f, 18.0f, 40.0f, 18.0f), Ok);
    Color left, right;
    b.GetPixel(1, 18, &left);
    b.GetPixel(39, 18, &right);
    EXPECT_LT(left.GetG(), 30);
    EXPECT_GT(right.GetG(), 190);
    EXPECT_LT(right.GetR(), 30);
}

// A custom dash pattern counts in pen widths; a pattern that is empty or holds a length that is
// not positive is refused and the pen keeps what it had.
// A line's ends by the pen's cap: flat ends at the end points, square ones half the width beyond,
// round ones half the width beyond on the line's axis only.
TEST(GfxGdiPlus, LineEndsFollowThePensCap)
{
    Session session;
    const struct {
        LineCap cap;
        const char* row; // the line's row
        const char* corner; // the row at its edge
    } cases[] = {
        { LineCapFlat, "....################....", "....################...." },
        { LineCapSquare, "..####################..", "..####################.." },
        { LineCapRound, "..####################..", "...##################..." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.cap));
        Bitmap b(24, 8);
        Graphics g(&b);
        g.SetSmoothingMode(SmoothingModeNone);
        Pen pen(Color(255, 0, 0, 0), 4);
        ASSERT_EQ(pen.SetLineCap(c.cap, c.cap, DashCapFlat), Ok);
        EXPECT_EQ(pen.GetStartCap(), c.cap);
        EXPECT_EQ(pen.GetEndCap(), c.cap);
        ASSERT_EQ(g.DrawLine(&pen, 4, 4, 20, 4), Ok);
        const auto rowOf = [&](int y) {
            std::string row;
            for (int x = 0; x < 24; ++x) {
                Color px;
                b.GetPixel(x, y, &px);
                row += px.GetA() == 255 ? '#' : '.';
            }
            return row;
        };
        EXPECT_EQ(rowOf(4), c.row);
        EXPECT_EQ(rowOf(2), c.corner);
    }
}

TEST(GfxGdiPlus, CustomDashPatternsScaleWithThePen)
{
    Session session;
    Bitmap b(24, 3);
    Graphics g(&b);
    Pen pen(Color(255, 0, 0, 0), 3);
    const REAL pattern[] = { 2, 1 }; // 6 on, 3 off at width 3
    ASSERT_EQ(pen.SetDashPattern(pattern, 2), Ok);
    EXPECT_EQ(pen.GetDashStyle(), DashStyleCustom);
    ASSERT_EQ(g.DrawLine(&pen, 0, 1, 24, 1), Ok);
    std::string row;
    for (int x = 0; x < 24; ++x) {
        Color c;
        b.GetPixel(x, 1, &c);
        row += c.GetA() == 255 ? '#' : '.';
    }
    EXPECT_EQ(row, "######...######...######");

    const REAL zero[] = { 2, 0 }, negative[] = { -1 };
    Pen solid(Color(255, 0, 0, 0), 2);
    EXPECT_EQ(solid.SetDashPattern(nullptr, 2), InvalidParameter);
    EXPECT_EQ(solid.SetDashPattern(pattern, 0), InvalidParameter);
    EXPECT_EQ(solid.SetDashPattern(zero, 2), InvalidParameter);
    EXPECT_EQ(solid.SetDashPattern(negative, 1), InvalidParameter);
    EXPECT_EQ(solid.GetDashStyle(), DashStyleSolid);
    EXPECT_TRUE(solid.GetDashPattern().empty());
}

ARGB Premultiplied(ARGB p)
{
    ARGB a = p >> 24;
    auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}
ARGB Straight(ARGB p)
{
    ARGB a = p >> 24;
    if (a == 0)
        return 0;
    auto ch = [&](int shift) { return std::min<ARGB>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a) << shift; };
    return (a << 24) | ch(16) | ch(8) | ch(0);
}

// A call on a bitmap converts only the part it can reach: each call, near the edges, translated
// by fractions and clipped, leaves the bitmap as the same call leaves a premultiplied surface
// (drawn in place, nothing cut off), and a pixel it does not draw keeps its straight value
// even where premultiplying would round it.
TEST(GfxGdiPlus, CallsOnBitmapsEqualTheSameCallsOnSurfaces)
{
    Session session;
    constexpr int W = 160, H = 120;
    constexpr ARGB kOdd = 0x40030303; // premultiplied and back it is 0x40040404
    Bitmap icon(24, 20);
    for (std::size_t i = 0; i < icon.Pixels().size(); ++i)
        icon.Pixels()[i] = Straight(Premultiplied(static_cast<ARGB>(i * 2654435761u) | (i % 4 ? 0xFF000000u : 0x80000000u)));
    Font font(L"Tahoma", 13, FontStyleRegular, UnitPixel);
    SolidBrush ink(Color(255, 20, 30, 200)), glass(Color(120, 200, 40, 10));
    LinearGradientBrush ramp(Rect(0, 0, 60, 10), Color(255, 0, 0, 0), Color(200, 250, 100, 0), LinearGradientModeHorizontal);
    Pen thin(Color(255, 200, 0, 0), 1), wide(Color(180, 0, 120, 0), 4);
    StringFormat centred, vertical(StringFormatFlagsDirectionVertical);
    centred.SetAlignment(StringAlignmentCenter);
    centred.SetLineAlignment(StringAlignmentCenter);
    const PointF star[] = { { 80, -10 }, { 170, 60 }, { 60, 130 }, { 30, 40 } };
    struct Row {
        const char* what;
        std::function<void(Graphics&, Bitmap& self)> draw;
    } rows[] = {
        { "fill, fractional",
            [&](Graphics& g, Bitmap&) { g.FillRectangle(&glass, RectF(10.3f, 5.6f, 40.5f, 20.2f)); } },
        { "gradient over the edge", [&](Graphics& g, Bitmap&) { g.FillRectangle(&ramp, RectF(130, -5, 60, 30)); } },
        { "wide rectangle", [&](Graphics& g, Bitmap&) { g.DrawRectangle(&wide, RectF(6, 2, W - 12.0f, H - 12.0f)); } },
        { "line", [&](Graphics& g, Bitmap&) { g.DrawLine(&wide, 5.5f, 110.0f, 150.0f, 3.25f); } },
        { "ellipses",
            [&](Graphics& g, Bitmap&) {
                g.FillEllipse(&glass, RectF(100, 70, 80, 70));
                g.DrawEllipse(&thin, RectF(-20, -10, 50, 40));
            } },
        { "polygon over every edge", [&](Graphics& g, Bitmap&) { g.FillPolygon(&ink, star, 4); } },
        { "image 1:1, half outside", [&](Graphics& g, Bitmap&) { g.DrawImage(&icon, 150, 110); } },
        { "image part beyond its source",
            [&](Graphics& g, Bitmap&) { g.DrawImage(&icon, Rect(30, 30, 20, 20), 10, 8, 20, 20, UnitPixel); } },
        { "image scaled",
            [&](Graphics& g, Bitmap&) { g.DrawImage(&icon, Rect(40, 50, 70, 33), 2, 2, 20, 16, UnitPixel); } },
        { "bitmap onto itself",
            [&](Graphics& g, Bitmap& self) { g.DrawImage(&self, Rect(12, 8, 50, 40), 0, 0, 50, 40, UnitPixel); } },
        { "text",
            [&](Graphics& g, Bitmap&) {
                g.DrawString(L"Hg Müller 12,5", -1, &font, PointF { 3.5f, 40.25f }, &ink);
            } },
        { "text centred in a box",
            [&](Graphics& g, Bitmap&) {
                g.DrawString(L"Media size A4 landscape", -1, &font, RectF(20, 60, 90, 30), &centred, &ink);
            } },
        { "text turned, at the edge",
            [&](Graphics& g, Bitmap&) {
                g.DrawString(L"Vertical", -1, &font, RectF(140, 10, 20, 100), &vertical, &ink);
            } },
    };
    for (bool smooth : { false, true })
        for (const auto& r : rows) {
            SCOPED_TRACE(std::string(r.what) + (smooth ? ", antialiased" : ""));
            Bitmap target(W, H);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x)
                    target.Pixels()[static_cast<std::size_t>(y) * W + x] =
                        y < 30 ? Straight(Premultiplied(0x20000000u * (x % 8) | 0x1F000000u | static_cast<ARGB>(x * 40503u * y)))
                               : 0xFF000000u | static_cast<ARGB>(x * 2654435761u + y);
            target.Pixels()[static_cast<std::size_t>(H - 1) * W] = kOdd; // out of every call's reach
            auto surface = std::make_shared<gfx::Surface>(W, H);
            std::transform(target.Pixels().begin(), target.Pixels().end(), surface->Pixels(), Premultiplied);
            std::unique_ptr<Bitmap> before(target.Clone(0, 0, W, H, PixelFormat32bppARGB));
            HDC dc = gfx::CreateSurfaceDC(surface, POINT {}, RECT { 0, 0, W, H });
            for (int pass = 0; pass < 2; ++pass) {
                std::unique_ptr<Graphics> g(pass ? new Graphics(&target) : new Graphics(dc));
                g->SetSmoothingMode(smooth ? SmoothingModeAntiAlias : SmoothingModeNone);
                g->TranslateTransform(0.5f, -0.25f);
                r.draw(*g, pass ? target : *before);
            }
            DeleteDC(dc);
            EXPECT_EQ(target.Pixels()[static_cast<std::size_t>(H - 1) * W], kOdd);
            int wrong = 0;
            for (int i = 0; i < W * H; ++i)
                if (i != (H - 1) * W && target.Pixels()[static_cast<std::size_t>(i)] != Straight(surface->Pixels()[i]) && ++wrong <= 3)
                    ADD_FAILURE() << "pixel " << i % W << "," << i / W << ": " << std::hex << target.Pixels()[static_cast<std::size_t>(i)]
                                  << " on the bitmap, " << Straight(surface->Pixels()[i]) << " on the surface";
            EXPECT_EQ(wrong, 0);
            EXPECT_NE(target.Pixels(), before->Pixels()) << "the call drew nothing";
        }
}

// DrawString of the same text in the same font as pango-view draws it, under the same
// font configuration.
TEST(GfxGdiPlus, DrawStringMatchesPangoView)
{
    Session session;
    plat::test::TempRoot root;
    std::string dir = root.tmp().string();
    std::string conf = dir + "/fonts.conf";
    ASSERT_TRUE(static_cast<bool>(std::ofstream(conf, std::ios::binary) << gfx::PinnedFontConfig()));
    struct Row {
        const char* what;
        const wchar_t* text;
    } rows[] = {
        { "latin", L"Print preferences" },
        { "cyrillic", L"Настройки печати" },
        { "japanese", L"印刷設定" },
    };
    for (const auto& r : rows) {
        std::string file = dir + "/" + r.what + ".png";
        std::ofstream(dir + "/text.txt") << ToUtf8(r.text);
        ASSERT_EQ(plat::test::RunShell("FONTCONFIG_FILE='" + conf + "' pango-view --no-display --font='Tahoma 16px' "
                                       "--dpi=96 --margin=0 --antialias=gray --hinting=slight --hint-metrics=on "
                                       "--background=white --foreground=black -q -o '" + file + "' '" + dir
                                       + "/text.txt' 2>/dev/null"),
                  0)
            << r.what;
        Bitmap expected(FromUtf8(file).c_str());
        ASSERT_EQ(expected.GetLastStatus(), Ok) << r.what;
        Bitmap mine(static_cast<INT>(expected.GetWidth()), static_cast<INT>(expected.GetHeight()));
        Graphics g(&mine);
        g.Clear(Color(255, 255, 255, 255));
        g.SetTextRenderingHint(TextRenderingHintAntiAliasGridFit);
        Font font(L"Tahoma", 16, FontStyleRegular, UnitPixel);
        SolidBrush black(Color(255, 0, 0, 0));
        ASSERT_EQ(g.DrawString(r.text, -1, &font, PointF { 0, 0 }, &black), Ok);
        // The glyphs are the same pixels; the line may sit one pixel lower (baseline rounding).
        auto ink = [](Bitmap& bm) {
            RECT r { 1 << 20, 1 << 20, -1, -1 };
            for (UINT y = 0; y < bm.GetHeight(); ++y)
                for (UINT x = 0; x < bm.GetWidth(); ++x) {
                    Color c;
                    bm.GetPixel(static_cast<INT>(x), static_cast<INT>(y), &c);
                    if ((c.GetValue() & 0xFFFFFF) != 0xFFFFFF) {
                        r.left = std::min<LONG>(r.left, static_cast<LONG>(x));
                        r.top = std::min<LONG>(r.top, static_cast<LONG>(y));
                        r.right = std::max<LONG>(r.right, static_cast<LONG>(x) + 1);
                        r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(y) + 1);
                    }
                }
            return r;
        };
        RECT a = ink(expected), b = ink(mine);
        ASSERT_EQ(a.right - a.left, b.right - b.left) << r.what;
        ASSERT_EQ(a.bottom - a.top, b.bottom - b.top) << r.what;
        EXPECT_EQ(a.left, b.left) << r.what;
        EXPECT_LE(std::abs(a.top - b.top), 1) << r.what;
        int worst = 0, differing = 0;
        for (LONG y = 0; y < a.bottom - a.top; ++y)
            for (LONG x = 0; x < a.right - a.left; ++x) {
                Color ca, cb;
                expected.GetPixel(a.left + x, a.top + y, &ca);
                mine.GetPixel(b.left + x, b.top + y, &cb);
                int d = MaxChannelDifference(ca.GetValue(), cb.GetValue());
                worst = std::max(worst, d);
                differing += d > 8;
            }
        // Coverage may differ by a few levels where the line's fractional offset rounds apart.
        EXPECT_EQ(differing, 0) << r.what << ": worst channel difference " << worst;
        RectF box;
        g.MeasureString(r.text, -1, &font, PointF { 0, 0 }, &box);
        EXPECT_NEAR(box.Width, static_cast<REAL>(expected.GetWidth()), 1.0f) << r.what;
    }
}

} // namespace

namespace {

TEST(GfxGdiPlus, IconsFromBitmapsDrawWithTheirAlpha)
{
    Session session;
    Bitmap b(2, 1);
    b.SetPixel(0, 0, Color(255, 255, 0, 0)); // opaque red
    b.SetPixel(1, 0, Color(0, 0, 0, 255));   // transparent
    HICON icon = nullptr;
    ASSERT_EQ(GdipCreateHICONFromBitmap(&b, &icon), Ok);
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateCompatibleBitmap(dc, 4, 2);
    HGDIOBJ old = SelectObject(dc, target);
    RECT all { 0, 0, 4, 2 };
    HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    FillRect(dc, &all, white);
    ASSERT_TRUE(DrawIconEx(dc, 1, 1, icon, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(GetPixel(dc, 1, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 255, 255)); // the transparent pixel shows what was there
    EXPECT_EQ(GetPixel(dc, 1, 0), RGB(255, 255, 255));
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteObject(white);
    DeleteDC(dc);
    EXPECT_TRUE(DestroyIcon(icon));
}

TEST(GfxGdiPlus, StringFormatsWrapTrimTurnAndUnderlinePrefixes)
{
    Session session;
    Bitmap b(300, 100);
    Graphics g(&b);
    Font font(L"Tahoma", 12, FontStyleRegular, UnitPixel);
    const wchar_t* text = L"Media size and orientation of the roll";
    RectF free, narrow, noWrap, ellipsis, vertical;
    ASSERT_EQ(g.MeasureString(text, -1, &font, RectF(0, 0, 0, 0), nullptr, &free), Ok);
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 0), nullptr, &narrow);
    EXPECT_LE(narrow.Width, 80.0f);
    EXPECT_GT(narrow.Height, free.Height * 2); // wrapped onto several lines
    StringFormat single(StringFormatFlagsNoWrap);
    INT lines = 0;
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 0), &single, &noWrap, nullptr, &lines);
    EXPECT_EQ(lines, 1);
    StringFormat trimmed(StringFormatFlagsNoWrap);
    trimmed.SetTrimming(StringTrimmingEllipsisCharacter);
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 0), &trimmed, &ellipsis, nullptr, &lines);
    EXPECT_EQ(lines, 1);
    EXPECT_LE(ellipsis.Width, 80.0f);
    // Wrapped and trimmed: every line that fits the rectangle, the last one cut with an
    // ellipsis; without a height, every line.
    StringFormat wrappedTrim;
    wrappedTrim.SetTrimming(StringTrimmingEllipsisCharacter);
    INT narrowLines = 0, twoLines = 0, allLines = 0;
    RectF unbounded, twoHigh;
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 0), nullptr, &narrow, nullptr, &narrowLines);
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, 0), &wrappedTrim, &unbounded, nullptr, &allLines);
    EXPECT_EQ(allLines, narrowLines);
    EXPECT_GT(narrowLines, 2);
    g.MeasureString(text, -1, &font, RectF(0, 0, 80, free.Height * 2.5f), &wrappedTrim, &twoHigh, nullptr, &twoLines);
    EXPECT_EQ(twoLines, 2);
    EXPECT_LE(twoHigh.Height, free.Height * 2.5f);
    StringFormat down(StringFormatFlagsDirectionVertical);
    g.MeasureString(L"Roll", -1, &font, RectF(0, 0, 0, 0), &down, &vertical);
    RectF across;
    g.MeasureString(L"Roll", -1, &font, RectF(0, 0, 0, 0), nullptr, &across);
    EXPECT_EQ(vertical.Width, across.Height); // turned a quarter
    EXPECT_EQ(vertical.Height, across.Width);

    // '&' prefixes: shown as an underline, hidden, or kept as a character.
    StringFormat show, hide, none;
    show.SetHotkeyPrefix(HotkeyPrefixShow);
    hide.SetHotkeyPrefix(HotkeyPrefixHide);
    RectF withShow, withHide, withNone, plain;
    g.MeasureString(L"&Print", -1, &font, RectF(0, 0, 0, 0), &show, &withShow);
    g.MeasureString(L"&Print", -1, &font, RectF(0, 0, 0, 0), &hide, &withHide);
    g.MeasureString(L"&Print", -1, &font, RectF(0, 0, 0, 0), &none, &withNone);
    g.MeasureString(L"Print", -1, &font, RectF(0, 0, 0, 0), nullptr, &plain);
    EXPECT_EQ(withShow.Width, plain.Width);
    EXPECT_EQ(withHide.Width, plain.Width);
    EXPECT_GT(withNone.Width, plain.Width);
    // The shown prefix adds an underline under the P; hidden adds none.
    SolidBrush black(Color(255, 0, 0, 0));
    auto inkUnderP = [&](const StringFormat* f) {
        g.Clear(Color(255, 255, 255, 255));
        g.DrawString(L"&Print", -1, &font, RectF(0, 0, 0, 0), f, &black);
        int ink = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 8; ++x) {
                Color c;
                b.GetPixel(x, y, &c);
                ink += c.GetR() < 250; // any ink: the underline is thin and grey-edged
            }
        return ink;
    };
    EXPECT_GT(inkUnderP(&show), inkUnderP(&hide));
}

} // namespace
