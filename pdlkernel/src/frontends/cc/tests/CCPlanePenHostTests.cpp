// CC pens on pages of several planes, rendered by qelpdlrender in a process of its own and read
// back through ImageMagick: each ink plane shows its own pattern of the pen (C, M, Y, K in the
// one-bit modes), grey and RGB pages show the black pattern in ink or a flat colour, and strips
// of any height give the same page.
#include "CCPatterns.h"
#include "CCPlotBytes.h"
#include "HostRender.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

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

// Pen `pen` (defined first by densities k, c, m, y out of 16 when `define`), then a counted figure
// of two elements: a right triangle of 100 mm sides from (50, 50) mm, filled in the pen and
// outlined.
std::string penTriangle(int pen, bool define, const int (&kcmy)[4])
{
    Plot p;
    if (define)
        p.bytes({ 14, 40, 0, 0, pen / 64, pen % 64, 2, kcmy[0], kcmy[1], kcmy[2], kcmy[3], 16, 16, 16, 16, 0, 0, 0, 0 });
    p.bytes({ 4, pen }).delta(2000, 2000);
    p.bytes({ 14, 21, 1, 0, 2 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
    return p.message();
}

// Renders `data` as a CC section at 100 dpi in colour mode `mode` (the host's strips and the
// section's raster processor alike), `strip` lines a strip, and reads the RGB page back.
RgbPage render(plat::test::TempRoot& root, const std::string& data, int mode, int strip, const std::string& name)
{
    const auto dir = root.path();
    std::ofstream(dir / "section.dat", std::ios::binary) << data;
    const std::string tif = (dir / "page.tif").string();
    std::string trace;
    const int status = hostrender::runScript(dir,
        "color-supported " + std::to_string(mode) + "\ncolor-mode " + std::to_string(mode) + "\nstrip "
            + std::to_string(strip) + "\noutput " + tif + "\nsection emulation=0 resolution=100 color="
            + std::to_string(mode) + "\ndata-file " + (dir / "section.dat").string() + "\n",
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

int bit(const CCPattern& p, int x, int y) { return p.bit(y % p.height, x % p.width); }

TEST(CCPlanePens, EachInkPlaneTakesItsOwnPattern)
{
    // Densities out of 16 give the greys 239 + 16 d / 16; 0 is no pattern.
    struct Row {
        const char* name;
        int mode;
        int pen;
        bool define;
        int kcmy[4];    // densities when defined
        int indices[4]; // the pen's pattern indices k, c, m, y
    } rows[] = {
        // Default pen 33: cyan and magenta grey 241, yellow grey 250.
        { "default-cmy-mode1", 1, 33, false, {}, { 0, 241, 241, 250 } },
        { "default-cmy-mode2", 2, 33, false, {}, { 0, 241, 241, 250 } },
        // Default pen 2: black pattern 2 alone.
        { "black-only-mode2", 2, 2, false, {}, { 2, 0, 0, 0 } },
        // A defined pen: black 241 (blue shows it alone), cyan 247, magenta 243, no yellow.
        { "defined-mode1", 1, 40, true, { 2, 8, 4, 0 }, { 241, 247, 243, 0 } },
        { "defined-mode2", 2, 40, true, { 2, 8, 4, 0 }, { 241, 247, 243, 0 } },
    };
    CCPatterns patterns;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        plat::test::TempRoot root;
        const RgbPage page = render(root, penTriangle(r.pen, r.define, r.kcmy), r.mode, 256, std::string("cc-plane-") + r.name);
        ASSERT_GT(page.width, kX + kSide);
        ASSERT_GT(page.height, kY + kSide);
        const CCPattern& k = patterns.lookUp(r.indices[0]);
        int wrong = 0;
        for (int y = kY; y < kY + kSide; ++y)
            for (int x = kX; x < kX + kSide; ++x)
                for (int ch = 0; ch < 3; ++ch) {
                    // C, M, Y take away red, green, blue; K all three.
                    const bool ink = bit(patterns.lookUp(r.indices[1 + ch]), x, y) || bit(k, x, y);
                    wrong += page.at(x, y)[ch] != (ink ? 0 : 255);
                }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(CCPlanePens, GreyAndRgbPagesShowTheBlackPatternOrAFlatColour)
{
    struct Row {
        const char* name;
        int mode;
        int pen;
        bool define;
        int kcmy[4];
        int black; // the pattern whose set bits take `ink`; -1 for a flat colour everywhere
        uint8_t ink[3];
    } rows[] = {
        // Black and colours: the black pattern in full ink on grey (the colours have no plane),
        // in the colour of the colour indices' low bytes as inks on RGB.
        { "defined-mode3", 3, 40, true, { 2, 8, 4, 0 }, 241, { 0, 0, 0 } },
        { "defined-mode4", 4, 40, true, { 2, 8, 4, 0 }, 241, { 255 - 247, 255 - 243, 255 } },
        // Black alone: full ink.
        { "black-only-mode4", 4, 2, false, {}, 2, { 0, 0, 0 } },
        // Colours alone: the inverted low bytes of the indices (241, 241, 250) as R, G, B, or
        // their grey.
        { "default-cmy-mode4", 4, 33, false, {}, -1, { 14, 14, 5 } },
        { "default-cmy-mode3", 3, 33, false, {}, -1,
            { uint8_t((14 * 77 + 14 * 150 + 5 * 29) >> 8), uint8_t((14 * 77 + 14 * 150 + 5 * 29) >> 8),
                uint8_t((14 * 77 + 14 * 150 + 5 * 29) >> 8) } },
    };
    CCPatterns patterns;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        plat::test::TempRoot root;
        const RgbPage page = render(root, penTriangle(r.pen, r.define, r.kcmy), r.mode, 256, std::string("cc-plane-") + r.name);
        ASSERT_GT(page.width, kX + kSide);
        ASSERT_GT(page.height, kY + kSide);
        int wrong = 0, inked = 0;
        for (int y = kY; y < kY + kSide; ++y)
            for (int x = kX; x < kX + kSide; ++x) {
                const bool ink = r.black < 0 || bit(patterns.lookUp(r.black), x, y);
                inked += ink;
                for (int ch = 0; ch < 3; ++ch)
                    wrong += page.at(x, y)[ch] != (ink ? r.ink[ch] : 255);
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(inked, 0);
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

} // namespace
