// CC pens on pages of several planes, rendered by qelpdlrender in a process of its own and read
// back through ImageMagick: each ink plane shows its own pattern of the pen (C, M, Y, K in the
// one-bit modes), grey and RGB pages show the black pattern in ink or a flat colour, pens the
// job defined take their colour bytes, and strips of any height give the same page.
#include "frontends/cc/CCPatterns.h"
#include "frontends/cc/tests/CCPlotBytes.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using ccplot::Plot;

struct RgbPage {
    int width { 0 }, height { 0 };
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return rgb.data() + 3 * (size_t(y) * size_t(width) + size_t(x)); }
};

// Pen `pen` (defined first by densities K, C1, C2, C3 out of 16 when `define`), then a counted
// figure of two elements (command 81 with the pen's number as fill index): a right triangle of
// 100 mm sides from (50, 50) mm, filled in the pen's colour and outlined.
std::string penTriangle(int pen, bool define, const int (&kcmy)[4])
{
    Plot p;
    if (define)
        p.bytes({ 14, 40, 0, 0, pen / 64, pen % 64, 2, kcmy[0], kcmy[1], kcmy[2], kcmy[3], 16, 16, 16, 16, 0, 0, 0, 0 });
    if (pen < 64)
        p.bytes({ 4, pen });
    else
        p.bytes({ 14, 32, 0, pen / 64, pen % 64 });
    p.delta(2000, 2000);
    p.bytes({ 14, 33, 0, pen / 64, pen % 64, 0, 2 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
    return p.message();
}

// Renders `data` as a CC section at 100 dpi in colour mode `mode` (the host's strips and the
// section's raster processor alike), `strip` lines a strip, and reads the RGB page back.
RgbPage render(plat::test::TempRoot& root, const std::string& data, int mode, int strip, const std::string& name,
    const std::string& medium = "")
{
    const auto dir = root.path();
    std::ofstream(dir / "section.dat", std::ios::binary) << data;
    const std::string tif = (dir / "page.tif").string();
    std::string trace;
    const int status = hostrender::runScript(dir,
        "color-supported " + std::to_string(mode) + "\ncolor-mode " + std::to_string(mode) + "\nstrip "
            + std::to_string(strip) + "\noutput " + tif + "\nsection emulation=0 resolution=100 color="
            + std::to_string(mode) + medium + "\ndata-file " + (dir / "section.dat").string() + "\n",
        trace);
    EXPECT_EQ(status, 0) << trace;
    RgbPage page;
    const std::string size = hostrender::magick(tif, "%w %h");
    if (std::sscanf(size.c_str(), "%d %d", &page.width, &page.height) != 2)
        return page;
    const std::string raw = (dir / "page.rgb").string();
    EXPECT_EQ(plat::test::RunShell("convert " + tif + " -depth 8 rgb:" + raw), 0);
    std::ifstream in(raw, std::ios::binary);
    page.rgb.assign(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(page.rgb.size(), size_t(page.width) * size_t(page.height) * 3);
    if (const char* folder = std::getenv("QELPK_PAGE_PNG"))
        plat::test::RunShell("convert " + tif + " " + std::string(folder) + "/" + name + ".png");
    return page;
}

// A block inside the triangle (its right angle lies at (591, 972)).
constexpr int kX = 500, kY = 880, kSide = 64;

// The triangle of a pen rendered in colour mode `mode` (256-line strips); empty when the page
// does not hold the block.
RgbPage renderPen(plat::test::TempRoot& root, const char* name, int mode, int pen, bool define, const int (&kcmy)[4])
{
    RgbPage page = render(root, penTriangle(pen, define, kcmy), mode, 256, std::string("cc-plane-") + name);
    EXPECT_GT(page.width, kX + kSide);
    EXPECT_GT(page.height, kY + kSide);
    if (page.width <= kX + kSide || page.height <= kY + kSide)
        page.rgb.clear();
    return page;
}

int bit(const CCPattern& p, int x, int y) { return p.bit(y % p.height, x % p.width); }

// The colour a pixel of the block should have.
struct Expected {
    // One-bit pages: the pen's pattern indices k, c, m, y (C, M, Y take away red, green, blue; K
    // all three).
    int planes[4] {};
    // Grey and RGB pages: the pattern whose set bits take `ink` (-1: `ink` everywhere).
    int black { -1 };
    uint8_t ink[3] {};
};

TEST(CCPlanePens, PensTakeAPatternPerInkPlaneOrTheirBlackPatternInInk)
{
    struct Row {
        const char* name;
        int mode;
        int pen;
        bool define;
        int kcmy[4]; // densities out of 16 when defined: greys 239 + 16 d / 16, 0 no pattern
        Expected expected;
    } rows[] = {
        // Default pen 33: cyan and magenta grey 241, yellow grey 250.
        { "default-cmy-mode1", 1, 33, false, {}, { { 0, 241, 241, 250 } } },
        { "default-cmy-mode2", 2, 33, false, {}, { { 0, 241, 241, 250 } } },
        // Default pen 2: black pattern 2 alone.
        { "black-only-mode2", 2, 2, false, {}, { { 2, 0, 0, 0 } } },
        // A pen the job defined, with the kernel's vector-language flag (1): the colour bytes
        // (index + 17) x -16 of max(C3, C2), max(C3, C1) and max(C3, K), here K 241, C1 247,
        // C2 243, no C3: 192, 128, 224; on grey their grey (77 R + 150 G + 29 B) / 256.
        { "defined-mode3", 3, 40, true, { 2, 8, 4, 0 }, { {}, -1, { 158, 158, 158 } } },
        { "defined-mode4", 4, 40, true, { 2, 8, 4, 0 }, { {}, -1, { 192, 128, 224 } } },
        // Black alone: full ink.
        { "black-only-mode4", 4, 2, false, {}, { {}, 2, { 0, 0, 0 } } },
        { "black-only-mode3", 3, 2, false, {}, { {}, 2, { 0, 0, 0 } } },
        { "pattern15-mode3", 3, 15, false, {}, { {}, 15, { 0, 0, 0 } } },
        // Colours alone: the inverted low bytes of the indices (241, 241, 250) as R, G, B, or
        // their grey (77 R + 150 G + 29 B) / 256.
        { "default-cmy-mode4", 4, 33, false, {}, { {}, -1, { 14, 14, 5 } } },
        { "default-cmy-mode3", 3, 33, false, {}, { {}, -1, { 12, 12, 12 } } },
        // No index gives 240; C3 above the others gives its level to all three.
        { "black-pen-300-mode4", 4, 300, true, { 2, 0, 0, 0 }, { {}, -1, { 240, 240, 224 } } },
        { "black-pen-500-mode3", 3, 500, true, { 2, 0, 0, 0 }, { {}, -1, { 238, 238, 238 } } },
        { "c3-mode4", 4, 42, true, { 0, 0, 2, 8 }, { {}, -1, { 128, 128, 128 } } },
    };
    CCPatterns patterns;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        plat::test::TempRoot root;
        const RgbPage page = renderPen(root, r.name, r.mode, r.pen, r.define, r.kcmy);
        if (page.rgb.empty())
            continue;
        const Expected& e = r.expected;
        int wrong = 0, inked = 0;
        for (int y = kY; y < kY + kSide; ++y)
            for (int x = kX; x < kX + kSide; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    uint8_t want = 255;
                    if (r.mode <= 2) {
                        if (bit(patterns.lookUp(e.planes[1 + ch]), x, y) || bit(patterns.lookUp(e.planes[0]), x, y))
                            want = 0;
                    } else if (e.black < 0 || bit(patterns.lookUp(e.black), x, y)) {
                        want = e.ink[ch];
                    }
                    inked += want != 255;
                    wrong += page.at(x, y)[ch] != want;
                }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inked, 0);
    }
}

// One-plane pages (colour mode 0): a built-in pen of its black pattern alone fills with that
// pattern; a pen of colour patterns is the ink level of its number less 16, so its share of inked
// pixels is that level over 255.
TEST(CCPlanePens, OnePlanePensWithoutABlackPatternInkByTheirNumber)
{
    struct Row {
        int pen;
        double share; // of inked pixels in the block
    } rows[] = {
        { 5, 28.0 / 64 }, // pattern 5: two full rows and two columns of 8
        { 20, 4.0 / 255 },
        { 33, 17.0 / 255 },
        { 300, 28.0 / 255 },
        { 999, 215.0 / 255 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pen);
        plat::test::TempRoot root;
        const RgbPage page = renderPen(root, ("one-plane-" + std::to_string(r.pen)).c_str(), 0, r.pen, false, {});
        if (page.rgb.empty())
            continue;
        int inked = 0;
        for (int y = kY; y < kY + kSide; ++y)
            for (int x = kX; x < kX + kSide; ++x)
                inked += page.at(x, y)[0] < 128;
        EXPECT_NEAR(double(inked) / (kSide * kSide), r.share, 0.01);
    }
}

TEST(CCPlanePens, StripHeightsGiveTheSamePage)
{
    const int kcmy[4] = { 2, 8, 4, 0 };
    const std::string data = penTriangle(40, true, kcmy);
    for (int mode = 1; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        plat::test::TempRoot root;
        const RgbPage whole = render(root, data, mode, 256, "cc-plane-strips-" + std::to_string(mode));
        ASSERT_FALSE(whole.rgb.empty());
        for (int strip : { 1, 32 }) {
            SCOPED_TRACE(strip);
            const RgbPage page = render(root, data, mode, strip, "cc-plane-strips-" + std::to_string(mode) + "-" + std::to_string(strip));
            EXPECT_TRUE(page.rgb == whole.rgb);
        }
    }
}

// A medium twice as long as it is wide: the page keeps the width across and the length along,
// and a line drawn along plotter x from the lower left runs across the page's bottom.
TEST(CCPlanePens, ANarrowMediumIsPlacedUpright)
{
    Plot p;
    p.bytes({ 4, 1 }).delta(0, 200).bytes({ 2 }).delta(2000, 0);
    plat::test::TempRoot root;
    const RgbPage page = render(root, p.message(), 4, 256, "cc-narrow-medium", " width=100 length=200");
    ASSERT_FALSE(page.rgb.empty());
    // 100 by 200 mm at 100 dpi; rows are padded to 32 pixels.
    EXPECT_GE(page.width, 393);
    EXPECT_LT(page.width, 394 + 32);
    EXPECT_NEAR(page.height, 787, 2);
    int left = page.width, right = -1, top = page.height, bottom = -1;
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.at(x, y)[0] < 128) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    ASSERT_GE(right, 0);
    // 50 mm across, 5 mm above the lower edge.
    EXPECT_GT(right - left, 150);
    EXPECT_LT(bottom - top, 10);
    EXPECT_GT(top, page.height * 3 / 4);
}

} // namespace
