// GDI arithmetic, shapes, blits and text on memory bitmaps, and the pinned font set.
#include "plat/Fonts.h"
#include "plat/Gdi.h"
#include "plat/GdiSurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <thread>
#include <vector>

using namespace plat;

namespace {

TEST(GfxMulDiv, RoundsHalvesAwayFromZero)
{
    struct Row {
        int a, b, c, expected;
    } rows[] = {
        { 25, 3, 2, 38 },   // 37.5
        { -25, 3, 2, -38 }, // -37.5
        { 25, -3, 2, -38 },
        { 10, 96, 96, 10 },
        { 8, 144, 72, 16 },
        { 1, 1, 3, 0 },
        { 2, 1, 3, 1 },
        { 5, 5, 0, -1 },              // division by zero
        { 0x7FFFFFFF, 4, 2, -1 },     // overflow
        { 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF }, // 64-bit intermediate
    };
    for (const auto& r : rows)
        EXPECT_EQ(MulDiv(r.a, r.b, r.c), r.expected) << r.a << "*" << r.b << "/" << r.c;
}

struct MemoryDc {
    HDC dc { CreateCompatibleDC(nullptr) };
    HBITMAP bitmap;
    HGDIOBJ old;
    MemoryDc(int w, int h)
        : bitmap(CreateCompatibleBitmap(dc, w, h))
        , old(SelectObject(dc, bitmap))
    {
    }
    ~MemoryDc()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
};

TEST(GfxShapes, FillFrameRectangleLineHitExactPixels)
{
    MemoryDc m(20, 20);
    RECT all { 0, 0, 20, 20 };
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT r { 2, 2, 6, 5 };
    FillRect(m.dc, &r, red);
    EXPECT_EQ(GetPixel(m.dc, 2, 2), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 5, 4), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 6, 4), RGB(255, 255, 255)); // right edge excluded
    EXPECT_EQ(GetPixel(m.dc, 5, 5), RGB(255, 255, 255)); // bottom edge excluded

    // Rectangle: pen outline on the inside of [left, right) x [top, bottom), brush inside.
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ oldPen = SelectObject(m.dc, blue);
    HGDIOBJ oldBrush = SelectObject(m.dc, red);
    Rectangle(m.dc, 10, 10, 15, 15);
    EXPECT_EQ(GetPixel(m.dc, 10, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 14, 14), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 12, 12), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(m.dc, 15, 15), RGB(255, 255, 255));

    // LineTo leaves its end point out.
    MoveToEx(m.dc, 0, 18, nullptr);
    LineTo(m.dc, 5, 18);
    EXPECT_EQ(GetPixel(m.dc, 0, 18), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 4, 18), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(m.dc, 5, 18), RGB(255, 255, 255));

    // A selected object is not deleted; deselected it is.
    EXPECT_EQ(DeleteObject(blue), FALSE_);
    SelectObject(m.dc, oldPen);
    SelectObject(m.dc, oldBrush);
    EXPECT_EQ(DeleteObject(blue), TRUE_);
    EXPECT_EQ(DeleteObject(red), TRUE_);
    EXPECT_EQ(DeleteObject(red), FALSE_); // unknown handle: fails, no crash
}

TEST(GfxBlit, CopiesWithOffsetsAndClip)
{
    MemoryDc src(4, 4), dst(8, 8);
    RECT all { 0, 0, 8, 8 };
    FillRect(dst.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    RECT s { 0, 0, 4, 4 };
    FillRect(src.dc, &s, green);
    SetPixel(src.dc, 1, 1, RGB(9, 8, 7));
    IntersectClipRect(dst.dc, 0, 0, 5, 8);
    EXPECT_TRUE(BitBlt(dst.dc, 2, 2, 4, 4, src.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dst.dc, 3, 3), RGB(9, 8, 7));
    EXPECT_EQ(GetPixel(dst.dc, 4, 2), RGB(0, 200, 0));
    EXPECT_EQ(GetPixel(dst.dc, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dst.dc, 5, 5), CLR_INVALID); // outside the clip
    DeleteObject(green);
}

// Blits within one bitmap read what was there before, as blits from a copy of it do; sources
// reaching past the bitmap's edges read nothing there (a copy puts transparent black down).
TEST(GfxBlit, WithinOneBitmapEqualsFromACopy)
{
    constexpr int W = 64, H = 48;
    struct Row {
        const char* what;
        int x, y, width, height, srcX, srcY, srcWidth, srcHeight;
    } rows[] = {
        { "overlapping, right and down", 5, 4, 30, 20, 0, 0, 30, 20 },
        { "overlapping, left and up", 0, 0, 40, 30, 7, 3, 40, 30 },
        { "stretched", 10, 10, 50, 33, 3, 2, 17, 11 },
        { "shrunk", 2, 30, 20, 9, 0, 0, 61, 40 },
        { "source past the right and bottom", 20, 20, 30, 20, 50, 40, 30, 20 },
        { "source wholly outside", 0, 0, 10, 10, 70, 0, 10, 10 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        MemoryDc one(W, H), copy(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                SetPixel(one.dc, x, y, RGB(x * 4, y * 5, (x * y) & 0xFF));
        BitBlt(copy.dc, 0, 0, W, H, one.dc, 0, 0, SRCCOPY);
        MemoryDc expected(W, H);
        BitBlt(expected.dc, 0, 0, W, H, one.dc, 0, 0, SRCCOPY);
        ASSERT_TRUE(StretchBlt(one.dc, r.x, r.y, r.width, r.height, one.dc, r.srcX, r.srcY, r.srcWidth, r.srcHeight, SRCCOPY));
        ASSERT_TRUE(StretchBlt(expected.dc, r.x, r.y, r.width, r.height, copy.dc, r.srcX, r.srcY, r.srcWidth, r.srcHeight,
                               SRCCOPY));
        auto a = gfx::SurfaceOf(one.dc), b = gfx::SurfaceOf(expected.dc);
        EXPECT_TRUE(std::equal(a->Pixels(), a->Pixels() + W * H, b->Pixels()));
    }
    MemoryDc one(W, H);
    RECT all { 0, 0, W, H };
    FillRect(one.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(one.dc, 0, 0, 4, 4, one.dc, W + 10, 0, SRCCOPY);
    EXPECT_EQ(gfx::SurfaceOf(one.dc)->Pixel(1, 1), 0u);
}

// A 24-bit DIB section is read as its bits are at each blit: bits written through the pointer
// between blits show in the next one, also where an earlier blit read them.
TEST(GfxBlit, DibSectionBitsAreReadAtEachBlit)
{
    struct {
        BITMAPINFOHEADER header;
    } info {};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = 40;
    info.header.biHeight = 30; // bottom-up
    info.header.biPlanes = 1;
    info.header.biBitCount = 24;
    void* bits = nullptr;
    HDC source = CreateCompatibleDC(nullptr);
    HBITMAP section = CreateDIBSection(source, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    HGDIOBJ old = SelectObject(source, section);
    const std::size_t stride = (40 * 3 + 3) / 4 * 4;
    auto put = [&](int x, int y, COLORREF c) {
        std::uint8_t* p = static_cast<std::uint8_t*>(bits) + stride * (29 - y) + 3 * x;
        p[0] = GetBValue(c), p[1] = GetGValue(c), p[2] = GetRValue(c);
    };
    MemoryDc dest(40, 30);
    put(5, 6, RGB(1, 2, 3));
    put(30, 20, RGB(4, 5, 6));
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 10, 10, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dest.dc, 5, 6), RGB(1, 2, 3));
    put(5, 6, RGB(7, 8, 9));
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 10, 10, source, 0, 0, SRCCOPY));
    EXPECT_EQ(GetPixel(dest.dc, 5, 6), RGB(7, 8, 9));
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 40, 30, source, 0, 0, 40, 30, SRCCOPY));
    EXPECT_EQ(GetPixel(dest.dc, 30, 20), RGB(4, 5, 6));
    EXPECT_EQ(GetPixel(dest.dc, 5, 6), RGB(7, 8, 9));
    EXPECT_EQ(GetPixel(dest.dc, 0, 0), RGB(0, 0, 0));
    SelectObject(source, old);
    DeleteObject(section);
    DeleteDC(source);
}

TEST(GfxText, DrawTextMeasuresWrapsAndAligns)
{
    MemoryDc m(200, 100);
    LOGFONTW lf {};
    lf.lfHeight = -11;
    std::wcscpy(lf.lfFaceName, L"MS Shell Dlg");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(m.dc, font);
    TEXTMETRICW tm {};
    ASSERT_TRUE(GetTextMetricsW(m.dc, &tm));
    EXPECT_GE(tm.tmHeight, 11);
    EXPECT_LE(tm.tmHeight, 16);

    SIZE one {}, two {};
    GetTextExtentPoint32W(m.dc, L"Print", 5, &one);
    GetTextExtentPoint32W(m.dc, L"PrintPrint", 10, &two);
    EXPECT_GT(one.cx, 10);
    EXPECT_NEAR(two.cx, 2 * one.cx, 2);

    // The '&' prefix takes no room; "&&" is one ampersand.
    RECT calc { 0, 0, 0, 0 };
    DrawTextW(m.dc, L"&Print", -1, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_NEAR(calc.right, one.cx, 1);
    RECT calcNoPrefix { 0, 0, 0, 0 };
    DrawTextW(m.dc, L"&Print", -1, &calcNoPrefix, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_GT(calcNoPrefix.right, calc.right);

    // Word breaks: the text takes several lines in a narrow box.
    RECT narrow { 0, 0, 60, 0 };
    int h = DrawTextW(m.dc, L"one two three four five", -1, &narrow, DT_CALCRECT | DT_WORDBREAK);
    EXPECT_GE(h, 3 * tm.tmHeight - 3);
    EXPECT_LE(narrow.right, 60);

    // Centred text leaves both margins alike; right-aligned ends at the box.
    RECT box { 0, 0, 200, 20 };
    FillRect(m.dc, &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(m.dc, TRANSPARENT);
    DrawTextW(m.dc, L"Mid", -1, &box, DT_CENTER | DT_SINGLELINE | DT_VCENTER);
    auto inkColumns = [&](int top, int bottom) {
        int first = -1, last = -1;
        for (int x = 0; x < 200; ++x)
            for (int y = top; y < bottom; ++y)
                if (GetPixel(m.dc, x, y) != RGB(255, 255, 255)) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        return std::pair(first, last);
    };
    auto [l, r] = inkColumns(0, 20);
    ASSERT_GE(l, 0);
    EXPECT_NEAR(l, 199 - r, 3);
    SelectObject(m.dc, old);
    DeleteObject(font);
}

// The pixels of one line of text drawn on a fresh memory bitmap.
std::vector<COLORREF> TextPixels()
{
    MemoryDc m(120, 24);
    RECT all { 0, 0, 120, 24 };
    FillRect(m.dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    LOGFONTW lf {};
    lf.lfHeight = -13;
    std::wcscpy(lf.lfFaceName, L"Tahoma");
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ old = SelectObject(m.dc, font);
    ExtTextOutW(m.dc, 2, 2, 0, nullptr, L"Plot \u00c5g 42", 10, nullptr);
    SelectObject(m.dc, old);
    DeleteObject(font);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 120; ++x)
            pixels.push_back(GetPixel(m.dc, x, y));
    return pixels;
}

// Threads that draw text at once, each with its own font map, starting and ending while the
// others draw, give the pixels of one thread alone.
TEST(GfxText, ThreadsDrawTextAtOnce)
{
    const std::vector<COLORREF> alone = TextPixels();
    ASSERT_NE(std::count(alone.begin(), alone.end(), RGB(255, 255, 255)), static_cast<long>(alone.size()));
    std::vector<std::vector<COLORREF>> drawn(8);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < drawn.size(); ++t)
        threads.emplace_back([&drawn, t] {
            for (int round = 0; round < 3; ++round)
                drawn[t] = TextPixels();
        });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t t = 0; t < drawn.size(); ++t)
        EXPECT_EQ(drawn[t], alone) << "thread " << t;
}

TEST(GfxFonts, DialogFamiliesResolveToPinnedFaces)
{
    struct Row {
        const char* asked;
        const char* face;
    } rows[] = {
        { "MS Shell Dlg", "Tahoma" },
        { "Tahoma", "Tahoma" },
        { "Arial", "DejaVu Sans" },
    };
    for (const auto& r : rows)
        EXPECT_EQ(gfx::ResolveFamily(r.asked), r.face) << r.asked;
    // An unknown family still lands on a face of the set, never on one of the machine's.
    auto fallback = gfx::ResolveFamily("NoSuchFontAnywhere");
    EXPECT_TRUE(fallback == "Tahoma" || fallback == "DejaVu Sans") << fallback;
}

} // namespace
