// Pattern fills rendered by the kernel library in the stand-in host (qelpdlrender): colour and
// grey patterns in every colour mode read back with ImageMagick, scaled patterns at 600 dpi, and
// pages compared with tiffcmp across strip heights and renderer counts.
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

// Pixels of a pattern as hex: `bytes` per pixel from colourAt(row, column).
std::string hexPixels(int width, int height, const std::function<std::string(int, int)>& colourAt)
{
    std::string s;
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            s += colourAt(r, c);
    return s;
}

std::string hex(int v)
{
    char b[3];
    std::snprintf(b, sizeof b, "%02x", v & 0xFF);
    return b;
}

class PatternPage : public ::testing::Test {
protected:
    // Renders `body` (script data lines) on a 400 x 400 page in `mode` with strips of `strip`
    // lines into NAME-1.tif, on `threads` renderers (0: the host's choice), for a target of the
    // strips' colours; the section is monochrome unless `colourSection`; `lines` go first (the
    // render call's set-up); false on failure.
    bool render(int mode, int strip, const std::string& name, const std::string& body, int resolution = 300,
        int threads = 0, bool colourSection = false, const std::string& lines = "")
    {
        std::string s = lines + (threads > 0 ? "threads " + std::to_string(threads) + "\n" : std::string())
            + "scripted 7\ncolor-supported " + std::to_string(mode) + "\nstrip " + std::to_string(strip)
            + "\ncolor-mode " + std::to_string(mode) + "\noutput " + file(name + "-%d.tif")
            + "\nsection emulation=0 resolution=" + std::to_string(resolution)
            + (colourSection ? " color=" + std::to_string(mode) : std::string()) + "\ndata page 400 400\n" + body
            + "data endpage\n";
        return hostrender::runScript(root.path(), s, trace) == 0 && trace.find("page 1 written") != std::string::npos;
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    // The pixel at (x along the line, y the line) as "R,G,B".
    std::string rgb(const std::string& name, int x, int y) const { return hostrender::pixel(file(name + "-1.tif"), x, y); }
    // The share of white in a crop "WxH+X+Y".
    double mean(const std::string& name, const std::string& crop) const
    {
        return std::atof(hostrender::magick(file(name + "-1.tif"), "%[fx:mean]", crop).c_str());
    }
    bool same(const std::string& a, const std::string& b) const
    {
        return plat::test::RunShell("tiffcmp " + file(a + "-1.tif") + " " + file(b + "-1.tif") + " >/dev/null 2>&1") == 0;
    }
    // Renders the HP-GL/2 file `plot` at 100 dpi in `mode` with strips of 100 lines into
    // NAME-1.tif, the section's colour mode `section`, its sheet `sheet` ("width=... length=... "
    // or nothing); false on failure.
    bool renderPlot(
        int mode, int section, const std::string& name, const std::string& plot, const std::string& sheet = "")
    {
        const std::string script = "color-supported " + std::to_string(mode) + "\nstrip 100\ncolor-mode "
            + std::to_string(mode) + "\noutput " + file(name + "-%d.tif")
            + "\nsection emulation=5 resolution=100 pens=1 " + sheet + "color=" + std::to_string(section)
            + "\ndata-file " + file(plot) + "\n";
        return hostrender::runScript(root.path(), script, trace) == 0;
    }
    // How many pixels of two pictures (files, crops in brackets allowed) differ, as ImageMagick
    // counts them.
    std::string differingPixels(const std::string& a, const std::string& b) const
    {
        return plat::test::CaptureShell("compare -metric AE '" + a + "' '" + b + "' null: 2>&1");
    }
    // The pictures (files with their crops) side by side in the PNG `png`, as sRGB; false on failure.
    bool besideEachOther(const std::string& pictures, const std::string& png) const
    {
        return plat::test::RunShell("convert" + pictures + " +repage -colorspace sRGB -type TrueColor +append " + png)
            == 0;
    }

    plat::test::TempRoot root;
    std::string trace;
};

// An 8 x 8 colour pattern of four 4 x 4 quarters (red, black / white, blue) over a yellow band
// (lines 40 to 119), its transparent colour `transparent` (white unless told): the pattern's
// quarters repeat every 8 pixels and lines from the page's corner.
std::string colourPatternPage(const std::string& transparent = "255 255 255")
{
    const std::string pixels = hexPixels(8, 8, [](int r, int c) {
        if (r < 4)
            return std::string(c < 4 ? "ff0000" : "000000");
        return std::string(c < 4 ? "ffffff" : "0000ff");
    });
    return "data colour 255 255 0\n"
           "data polygon evenodd 40 0 40 400 120 400 120 0\n"
           "data colour-pattern 9 8 8 "
        + transparent + " " + pixels
        + "\n"
          "data fill-pattern 9\n"
          "data polygon nonzero 64 64 64 320 320 320 320 64\n";
}

TEST_F(PatternPage, ColourPatternInEveryMode)
{
    // Quarters at (pixel, line): red (65, 65), black (69, 65), transparent over yellow (65, 69),
    // blue (69, 69), transparent over paper (65, 133).
    struct Row {
        int mode;
        std::string red, black, overYellow, blue, overPaper;
    } const rows[] = {
        { 4, "255,0,0", "0,0,0", "255,255,0", "0,0,255", "255,255,255" },
        { 1, "255,0,0", "0,0,0", "255,255,0", "0,0,255", "255,255,255" },
        { 2, "255,0,0", "0,0,0", "255,255,0", "0,0,255", "255,255,255" },
        // Grey: 77 R + 150 G + 29 B over 256.
        { 3, "76,76,76", "0,0,0", "226,226,226", "28,28,28", "255,255,255" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        ASSERT_TRUE(render(r.mode, 32, "page", colourPatternPage(), 300, 0, true)) << trace;
        EXPECT_EQ(rgb("page", 65, 65), r.red);
        EXPECT_EQ(rgb("page", 69, 65), r.black);
        EXPECT_EQ(rgb("page", 65, 69), r.overYellow);
        EXPECT_EQ(rgb("page", 69, 69), r.blue);
        EXPECT_EQ(rgb("page", 65, 133), r.overPaper);
        // Outside the polygon the yellow band stays as it is.
        EXPECT_EQ(rgb("page", 330, 60), r.mode == 3 ? "226,226,226" : "255,255,0");
    }
    // One bit: the black quarter is black, the transparent one over paper white, red (darkness 179)
    // and blue (227) halftoned, the quarters in the page's phase.
    ASSERT_TRUE(render(0, 32, "page", colourPatternPage())) << trace;
    EXPECT_EQ(mean("page", "4x4+68+64"), 0.0);
    EXPECT_EQ(mean("page", "4x4+64+132"), 1.0);
    EXPECT_EQ(mean("page", "4x4+64+140"), 1.0);
    EXPECT_EQ(mean("page", "4x4+68+192"), 0.0);
}

// A colour pattern on a monochrome page going out on three or four planes keeps its colours and
// its own transparent colour, as on a colour page.
TEST_F(PatternPage, AColourPatternOnAMonochromePageKeepsItsTransparentColour)
{
    // Quarters at (pixel, line): red (65, 65), black (69, 65), white (65, 69), blue (69, 69); the
    // white and blue quarters again over paper (65, 133), (69, 133).
    struct Row {
        std::string transparent;
        std::string white, blue, whiteOverPaper, blueOverPaper;
    } const rows[] = {
        { "255 255 255", "255,255,0", "0,0,255", "255,255,255", "0,0,255" },
        { "0 0 255", "255,255,255", "255,255,0", "255,255,255", "255,255,255" },
    };
    for (const Row& r : rows)
        for (int mode : { 1, 2 }) {
            SCOPED_TRACE("transparent " + r.transparent + ", mode " + std::to_string(mode));
            ASSERT_TRUE(render(mode, 32, "mono", colourPatternPage(r.transparent))) << trace;
            EXPECT_EQ(rgb("mono", 65, 65), "255,0,0");
            EXPECT_EQ(rgb("mono", 69, 65), "0,0,0");
            EXPECT_EQ(rgb("mono", 65, 69), r.white);
            EXPECT_EQ(rgb("mono", 69, 69), r.blue);
            EXPECT_EQ(rgb("mono", 65, 133), r.whiteOverPaper);
            EXPECT_EQ(rgb("mono", 69, 133), r.blueOverPaper);
        }
}

// A monochrome page going out in colour converts its patterns to colour: with a colour module
// selected a grey pattern takes its module's road and comes out as the colour pattern of its
// greys on a colour page does.
TEST_F(PatternPage, AGreyPatternOnAMonochromePageInColourIsTheColourPatternOfItsGreys)
{
    std::string inks, colours;
    for (int k = 0; k < 64; ++k) {
        inks += hex(4 * k);
        colours += hex(255 - 4 * k) + hex(255 - 4 * k) + hex(255 - 4 * k);
    }
    auto page = [](const std::string& pattern) {
        return "data colour 255 255 0\ndata polygon evenodd 40 0 40 400 120 400 120 0\n" + pattern
            + "\ndata fill-pattern 9\ndata polygon nonzero 64 64 64 320 320 320 320 64\n";
    };
    const std::string module = "cmm-strategy 1\ncmm 0 module=1 intent=1 quality=2 "
                               "in-rgb=/usr/share/color/icc/sRGB.icc "
                               "out-rgb=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc\n";
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(render(mode, 32, "grey", page("data byte-pattern 9 8 8 0 " + inks), 300, 0, false, module))
            << trace;
        ASSERT_TRUE(
            render(mode, 32, "colour", page("data colour-pattern 9 8 8 255 255 255 " + colours), 300, 0, true, module))
            << trace;
        EXPECT_EQ(differingPixels(file("grey-1.tif"), file("colour-1.tif")), "0");
    }
}

// A 64 x 64 grey pattern: lines 0-31 ink 128 on pixels 0-31 and paper (ink 0, opaque) on
// 32-63; lines 32-63 transparent (7). Drawn over a black square (lines 0-255, pixels 128-255).
std::string greyPatternOverBlack()
{
    const std::string pixels = hexPixels(64, 64, [](int r, int c) { return hex(r >= 32 ? 7 : (c < 32 ? 128 : 0)); });
    return "data colour 0 0 0\n"
           "data polygon evenodd 0 128 0 256 256 256 256 128\n"
           "data byte-pattern 3 64 64 7 "
        + pixels
        + "\n"
          "data fill-pattern 3\n"
          "data polygon nonzero 0 0 0 256 256 256 256 0\n";
}

// An HP-GL/2 plot's user pattern of pens, 8 x 8 (RF 1): red, black / pen 0 (transparent
// white), blue quarters, pens 2 to 4 red, blue and yellow.
std::string rfPenPattern()
{
    std::string plot = "IN;PC2,255,0,0;PC3,0,0,255;PC4,255,255,0;RF1,8,8";
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            plot += r < 4 ? (c < 4 ? ",2" : ",1") : (c < 4 ? ",0" : ",3");
    return plot;
}

std::string golden(const std::string& name)
{
    return std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/patterns/tests/" + name;
}

TEST_F(PatternPage, GreyPatternOnAOneBitPage)
{
    const std::string body = greyPatternOverBlack();
    for (int mode : { 0, 1, 2 }) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(render(mode, 64, "grey", body)) << trace;
        // Half the pixels of the ink-128 squares are inked, in every repetition.
        for (const char* crop : { "32x32+0+0", "32x32+64+64", "32x32+128+128", "32x32+192+64" })
            EXPECT_NEAR(mean("grey", crop), 1 - 128 / 255.0, 0.03) << crop;
        // Opaque paper clears the black under it; transparent lines leave the page as it was.
        EXPECT_EQ(mean("grey", "32x32+160+0"), 1.0);
        EXPECT_EQ(mean("grey", "64x32+128+32"), 0.0);
        EXPECT_EQ(mean("grey", "64x32+0+32"), 1.0);
    }
}

// A monochrome page (the section's colour mode 0) drawn into three and four planes is converted
// to colour: its grey pattern (over black and paper, its paper opaque, its lower half
// transparent) and a flat grey come out as on the one-bit page, pixel for pixel (neutral, nothing
// left out), in strips of any height and on several renderers.
TEST_F(PatternPage, AMonochromePageInColourKeepsItsGreys)
{
    const std::string body
        = greyPatternOverBlack() + "data grey 128\ndata polygon evenodd 300 0 300 390 390 390 390 0\n";
    ASSERT_TRUE(render(0, 64, "mono", body, 300, 1)) << trace;
    EXPECT_NEAR(mean("mono", "32x32+0+0"), 1 - 128 / 255.0, 0.03);
    EXPECT_NEAR(mean("mono", "390x90+0+300"), 1 - 128 / 255.0, 0.03);
    EXPECT_EQ(mean("mono", "32x32+160+0"), 1.0);
    EXPECT_EQ(mean("mono", "64x32+128+32"), 0.0);
    for (int mode : { 1, 2 })
        for (int strip : { 64, 7 })
            for (int threads : { 1, 4 }) {
                SCOPED_TRACE("mode " + std::to_string(mode) + ", " + std::to_string(strip) + "-line strips, threads "
                    + std::to_string(threads));
                ASSERT_TRUE(render(mode, strip, "colour", body, 300, threads)) << trace;
                EXPECT_EQ(differingPixels(file("mono-1.tif"), file("colour-1.tif")), "0");
            }
}

TEST_F(PatternPage, PatternModeTwoDoublesPatternsAt600Dpi)
{
    // One pixel of ink every 8 pixels and lines: a one-bit pattern and a byte pattern (the other
    // pixels transparent). At 600 dpi in pattern mode 2 the factors (1, 1) become (2, 2): a 2 x 2 dot
    // every 16; in pattern mode 0 they stay.
    const std::string bytePixels = hexPixels(8, 8, [](int r, int c) { return hex(r == 0 && c == 0 ? 255 : 7); });
    const std::string definitions[] = { "data pattern 4 8 8 8000000000000000\n",
        "data byte-pattern 4 8 8 7 " + bytePixels + "\n" };
    for (const std::string& definition : definitions)
        for (int patternMode : { 0, 2 }) {
            SCOPED_TRACE(definition.substr(0, 18) + " mode " + std::to_string(patternMode));
            const std::string body = "data pattern-scale 1 1 " + std::to_string(patternMode) + "\n" + definition
                + "data fill-pattern 4\ndata polygon nonzero 0 0 0 128 128 128 128 0\n";
            ASSERT_TRUE(render(0, 32, "dots", body, 600)) << trace;
            const bool doubled = patternMode == 2;
            EXPECT_EQ(rgb("dots", 0, 0), "0,0,0");
            EXPECT_EQ(rgb("dots", 1, 1), doubled ? "0,0,0" : "255,255,255");
            EXPECT_EQ(rgb("dots", 8, 8), doubled ? "255,255,255" : "0,0,0");
            EXPECT_EQ(rgb("dots", 16, 16), "0,0,0");
            EXPECT_EQ(rgb("dots", 17, 16), doubled ? "0,0,0" : "255,255,255");
            // Inked pixels in 64 x 64: 16 dots of 4 pixels, or 64 dots of one.
            EXPECT_NEAR(mean("dots", "64x64+0+0"), 1 - 64 / 4096.0, 1e-6);
        }
}

TEST_F(PatternPage, StripHeightsGiveTheSamePage)
{
    // A 12-pixel colour pattern (its tile 96 wide) crossing strips, and a grey pattern at factors 2.
    const std::string pixels = hexPixels(12, 5, [](int r, int c) {
        return (r + c) % 3 == 0 ? std::string("ff00ff") : (c % 4 == 1 ? std::string("ffffff") : std::string("30a050"));
    });
    const std::string greyPixels = hexPixels(6, 6, [](int r, int c) { return hex(r == c ? 7 : 40 * r + 10 * c); });
    const std::string body = "data colour-pattern 2 12 5 255 255 255 " + pixels
        + "\ndata fill-pattern 2\ndata polygon nonzero 10 10 10 300 290 300 290 10\n"
          "data pattern-scale 2 2 0\ndata byte-pattern 5 6 6 7 "
        + greyPixels + "\ndata fill-pattern 5\ndata polygon evenodd 150 150 150 390 390 390 390 150\n";
    // One renderer against sixteen: each renderer draws from tiles no other one rewrites while
    // it paints.
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(render(mode, 256, "reference", body, 300, 1)) << trace;
        for (int strip : { 1, 32 }) {
            ASSERT_TRUE(render(mode, strip, "strip", body, 300, 16)) << trace;
            EXPECT_TRUE(same("reference", "strip")) << strip;
        }
    }
}

TEST_F(PatternPage, HpGl2ColourPatternsKeepTheirColours)
{
    // 8 x 8 patterns: red top half, blue lower left, white lower right (pen 0, or RGB white:
    // transparent), filling a square (pixels and lines 39 to 236 at 100 dpi: the plot's x runs
    // down the lines from the paper's leading edge, its y along them). A user
    // pattern of pens (RF, FT 11) and an RTL download pattern of RGB pixels (format 22, FT 22).
    std::string user = "IN;NP8;PC2,255,0,0;PC3,0,0,255;RF1,8,8";
    std::string rgbPixels;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            user += r < 4 ? ",2" : (c < 4 ? ",3" : ",0");
            rgbPixels += r < 4 ? std::string("\xff\0\0", 3) : (c < 4 ? std::string("\0\0\xff", 3) : std::string("\xff\xff\xff"));
        }
    user += ";FT11,1;SP1;PA400,400;RA2400,2400;";
    // Format 22, 24 bits, 8 x 8 at 300 dpi.
    const std::string download = std::string("\x16\0\x18\0\0\x08\0\x08\x01\x2c\0\0", 12) + rgbPixels;
    const std::string rtl = "IN;NP8;\x1b%0A\x1b*c5G\x1b*c" + std::to_string(download.size()) + "W" + download
        + "\x1b%0BFT22,5;SP1;PA400,400;RA2400,2400;";
    for (const std::string& plot : { user, rtl }) {
        SCOPED_TRACE(plot.substr(0, 12));
        std::ofstream(file("user.plt"), std::ios::binary) << plot;
        auto draw = [&](int mode) { return renderPlot(mode, mode, "user", "user.plt"); };
        for (int mode : { 4, 1 }) {
            SCOPED_TRACE(mode);
            ASSERT_TRUE(draw(mode));
            const std::string histogram = plat::test::CaptureShell("convert " + file("user-1.tif")
                + " -crop 64x64+74+74 -alpha off -format %c histogram:info: 2>/dev/null");
            for (const char* colour : { "(255,0,0)", "(0,0,255)", "(255,255,255)" }) {
                const size_t at = histogram.find(colour);
                ASSERT_NE(at, std::string::npos) << colour << "\n" << histogram;
                const size_t lineStart = histogram.rfind('\n', at);
                const long count = std::atol(histogram.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1));
                EXPECT_EQ(count, std::string(colour) == "(255,0,0)" ? 2048 : 1024) << colour;
            }
        }
        // One bit: red (darkness 179) and blue (227) halftoned, not inked solid (that would leave
        // 0.25 white). The quarters see only some of the cell's thresholds: a looser bound.
        ASSERT_TRUE(draw(0));
        EXPECT_NEAR(mean("user", "64x64+74+74"), 1 - (0.5 * 179 + 0.25 * 227) / 255, 0.06);
    }
}

// An RF pattern of coloured pens (transparent white) over a black and a yellow box on a
// monochrome section drawn in colour: the pattern keeps its colours and its transparent white,
// as on a colour section (its white pixels leave the black box alone, its black ones print).
TEST_F(PatternPage, HpGl2ColourPatternOnAMonochromeSectionInColour)
{
    const std::string plot = rfPenPattern()
        + ";SP1;PA1000,1000;RA4000,8000;SP4;PA4000,1000;RA7000,8000;SP1;FT11,1;PA2000,2000;RA6000,7000;";
    std::ofstream(file("rf.plt"), std::ios::binary) << plot;
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        for (int section : { 0, mode }) {
            ASSERT_TRUE(renderPlot(mode, section, "rf" + std::to_string(section), "rf.plt", "width=297 length=210 "))
                << trace;
        }
        EXPECT_EQ(differingPixels(file("rf0-1.tif"), file("rf" + std::to_string(mode) + "-1.tif")), "0");
    }
}

// Grey and RGB pages: a grey pattern (black, ink 200, opaque paper and a transparent mid-grey
// ink), a colour pattern (red, green, opaque white and transparent blue) and a one-bit pattern
// (black dots, the rest transparent white), each across the edge of a yellow band. The
// transparent pixels leave the band and the paper as they are, the opaque ones, paper white
// included, cover them; on RGB output the grey pattern's transparent grey is keyed apart, as the
// merger takes no grey between black and white as a transparent colour, and the one-bit pattern
// is painted as a grey raster keyed white.
TEST_F(PatternPage, GreyAndColourPatternsWithTheirTransparentColoursOnGreyAndRgbPages)
{
    const std::string greyPixels
        = hexPixels(8, 8, [](int r, int c) { return hex(r < 4 ? (c < 4 ? 255 : 200) : (c < 4 ? 0 : 128)); });
    const std::string colourPixels = hexPixels(8, 8, [](int r, int c) {
        if (r < 4)
            return std::string(c < 4 ? "ff0000" : "00ff00");
        return std::string(c < 4 ? "ffffff" : "0000ff");
    });
    // The band: pixels 40 to 159 of every line; the patterns on lines 24 to 119, 136 to 231 and
    // 248 to 311, pixels 16 to 239.
    const std::string body = "data colour 255 255 0\n"
                             "data polygon evenodd 0 40 320 40 320 160 0 160\n"
                             "data byte-pattern 9 8 8 128 "
        + greyPixels
        + "\ndata fill-pattern 9\n"
          "data polygon nonzero 24 16 24 240 120 240 120 16\n"
          "data colour-pattern 10 8 8 0 0 255 "
        + colourPixels
        + "\ndata fill-pattern 10\n"
          "data polygon nonzero 136 16 136 240 232 240 232 16\n"
          "data pattern 11 8 8 c0c0000000000000\n"
          "data fill-pattern 11\n"
          "data polygon nonzero 248 16 248 240 312 240 312 16\n";
    // Pixels (x, y): over the band the grey pattern's black (40, 24), paper (40, 28) and
    // transparent grey (44, 28); over the paper its transparent grey (164, 28); the colour
    // pattern's red (40, 136), white (40, 140), transparent blue over the band (44, 140) and the
    // paper (164, 140).
    struct Row {
        int mode;
        std::string black, paper, band, red, white;
    } const rows[] = {
        { 3, "0,0,0", "255,255,255", "226,226,226", "76,76,76", "255,255,255" },
        { 4, "0,0,0", "255,255,255", "255,255,0", "255,0,0", "255,255,255" },
    };
    std::string pictures;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        const std::string name = "page" + std::to_string(r.mode);
        ASSERT_TRUE(render(r.mode, 32, name, body, 300, 0, true)) << trace;
        EXPECT_EQ(rgb(name, 40, 24), r.black);
        EXPECT_EQ(rgb(name, 40, 28), r.paper);
        EXPECT_EQ(rgb(name, 44, 28), r.band);
        EXPECT_EQ(rgb(name, 164, 28), "255,255,255");
        EXPECT_EQ(rgb(name, 40, 136), r.red);
        EXPECT_EQ(rgb(name, 40, 140), r.white);
        EXPECT_EQ(rgb(name, 44, 140), r.band);
        EXPECT_EQ(rgb(name, 164, 140), "255,255,255");
        // The one-bit pattern's dots (2 x 2 every 8 pixels and lines from the page's corner)
        // black, over the band and the paper; between them the page as it was.
        EXPECT_EQ(rgb(name, 41, 249), "0,0,0");
        EXPECT_EQ(rgb(name, 161, 249), "0,0,0");
        EXPECT_EQ(rgb(name, 42, 249), r.band);
        EXPECT_EQ(rgb(name, 163, 249), "255,255,255");
        pictures += " " + file(name + "-1.tif") + "[256x320+0+0]";
    }
    // Grey beside RGB, each page's corner.
    const std::string png = file("grey-and-rgb-patterns.png");
    ASSERT_TRUE(besideEachOther(pictures, png));
    plat::test::ExpectGoldenPicture(png, golden("grey-and-rgb-patterns.png"));
}

// HP-GL/2 on grey and RGB pages: an RF pattern of pens (red, black, blue and pen 0, transparent
// white) fills two rectangles across the edge of a yellow box, one copied with its white
// transparent (TR1, MC0), one merged with merge code 168 (source AND page, nothing transparent).
// The merged one darkens the box as the ink added on the colour planes does (mode 1, beside
// them): blue over yellow is black, red over yellow red, white leaves the page; over the paper
// both rectangles are the same.
TEST_F(PatternPage, HpGl2PatternsMergeWithThePageOnGreyAndRgbPages)
{
    const std::string plot = rfPenPattern()
        + ";SP4;PA1000,1000;RA8000,3000;SP1;FT11,1;PA1500,2000;RA4000,5000;MC1,168;PA5000,2000;RA7500,5000;MC0;";
    std::ofstream(file("mc.plt"), std::ios::binary) << plot;
    std::string pictures;
    for (int mode : { 3, 4, 1 }) {
        SCOPED_TRACE(mode);
        const std::string name = "mc" + std::to_string(mode);
        ASSERT_TRUE(renderPlot(mode, mode, name, "mc.plt", "width=297 length=210 ")) << trace;
        pictures += " " + file(name + "-1.tif") + "[440x640+80+120]";
    }
    const std::string png = file("hpgl2-merged-patterns.png");
    ASSERT_TRUE(besideEachOther(pictures, png));
    // The RGB page is the three-plane page, pixel for pixel.
    EXPECT_EQ(differingPixels(png + "[440x640+440+0]", png + "[440x640+880+0]"), "0");
    plat::test::ExpectGoldenPicture(png, golden("hpgl2-merged-patterns.png"));
}

} // namespace
