// HP-GL/2 fills through the kernel library in the stand-in host (qelpdlrender): shaded and
// patterned fills, screened vectors, the pattern anchor, opaque figures and the page of a plot
// size left open, read back with ImageMagick. Pages are 100 dpi, 297 mm wide and 210 mm long;
// the plot's x runs along the paper from its leading edge and its y across it, and the page is
// read turned a quarter counter-clockwise, as the plot is read: 10.16 plotter units make a pixel
// and the plot's origin is the lower-left corner of what is read.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// An 8 x 8 raster fill pattern of pen numbers: a checkerboard of pens 1 and 0.
std::string checkerboard()
{
    std::string s = "RF1,8,8";
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            s += (r + c) % 2 ? ",0" : ",1";
    return s + ";";
}

// An 8 x 8 pattern of one pen.
std::string uniform(int pen)
{
    std::string s = "RF1,8,8";
    for (int i = 0; i < 64; ++i)
        s += "," + std::to_string(pen);
    return s + ";";
}

// A single inked cell at the pattern's origin.
std::string dot()
{
    std::string s = "RF2,8,8,1";
    for (int i = 1; i < 64; ++i)
        s += ",0";
    return s + ";";
}

// The sheet of the plots: the plot's y across its 297 mm. Read turned, its 1169 columns are rows.
const char* const kSheet = "width=297 length=210";
constexpr int kReadRows = 1169;

class HP2Fill : public ::testing::Test {
protected:
    // Renders the HP-GL/2 text in colour mode `mode` into NAME-1.tif; `keys` are further keys of
    // the section.
    void render(const std::string& plot, int mode, const std::string& name, const std::string& keys = "")
    {
        std::ofstream(file(name + ".plt"), std::ios::binary) << plot;
        std::ofstream(file("script.txt"))
            << "color-supported " << mode << "\nstrip 100\ncolor-mode " << mode << "\noutput " << file(name + "-%d.tif")
            << "\nsection emulation=5 resolution=100 pens=1 color=" << mode << " " << kSheet << " " << keys
            << "\ndata-file " << file(name + ".plt") << "\n";
        ASSERT_EQ(hostrender::runScript(root.path()), 0);
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    // The pixel at column x, row y as "R,G,B".
    std::string rgb(const std::string& name, int x, int y) const
    {
        const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return magick(name, "%[fx:round(255*" + p + ".r)],%[fx:round(255*" + p + ".g)],%[fx:round(255*" + p + ".b)]");
    }
    // The share of white in a crop WxH+X+Y.
    double white(const std::string& name, const std::string& crop) const
    {
        return std::atof(magick(name, "%[fx:mean]", crop).c_str());
    }
    // The page as read: turned a quarter counter-clockwise.
    std::string magick(const std::string& name, const std::string& format, const std::string& crop = "") const
    {
        std::string out = plat::test::CaptureShell("convert " + file(name + "-1.tif") + " -rotate -90"
            + (crop.empty() ? "" : " -crop " + crop) + " -format '" + format + "' info: 2>/dev/null");
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    }

    plat::test::TempRoot root;
};

// The square PA400,400 RA2400,2400 covers columns 39 to 236 and rows 933 to 1130; (138, 1031) is
// its middle.
const char* const kSquare = "PA400,400;RA2400,2400;";

TEST_F(HP2Fill, ShadingLightensThePenColour)
{
    struct Row {
        const char* setup;
        int mode;
        const char* expect;
    } rows[] = {
        // 255 - (255 - c) * level / 100 per component.
        { "PC1,255,0,0;SP1;FT10,50;", 4, "255,128,128" },
        { "SP1;FT10,25;", 4, "192,192,192" },
        { "SP1;FT10,25;", 3, "192,192,192" },
        { "PC1,0,0,255;SP1;FT10,0;", 4, "255,255,255" },
        // Level 100 is the pen's own colour.
        { "PC1,0,128,0;SP1;FT10,100;", 4, "0,128,0" },
        // Solid fills after a shading take the pen's colour again.
        { "SP1;FT10,25;FT1;", 4, "0,0,0" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setup);
        render(std::string("IN;NP8;") + r.setup + kSquare, r.mode, "shade");
        EXPECT_EQ(rgb("shade", 138, 1031), r.expect);
    }
    // In one-bit output the shading is halftoned: a quarter of the pixels inked.
    render(std::string("IN;SP1;FT10,25;") + kSquare, 0, "halftone");
    EXPECT_NEAR(white("halftone", "128x64+74+990"), 0.75, 0.03);
}

TEST_F(HP2Fill, PatternFillsRepeatTheirCells)
{
    struct Row {
        std::string setup;
        double white; // share of white in a 64 x 64 crop inside the square
        int period;   // the pattern repeats after this many pixels across and down
    } rows[] = {
        { "IN;SP1;" + checkerboard() + "FT11,1;", 0.5, 2 },
        // Cross-hatch kind 1: one inked row in 16.
        { "IN;SP1;FT21,1;", 15.0 / 16, 16 },
        // Kind 5: a row and a column in 16.
        { "IN;SP1;FT21,5;", 1 - 31.0 / 256, 16 },
        // Pen 0 is white: a pattern of pens 0 and 2 with pen 2 white leaves no ink.
        // Pattern pens take their colours: pen 2 made white leaves no ink.
        { "IN;NP8;PC2,255,255,255;SP1;" + uniform(2) + "FT11,1;", 1.0, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setup);
        for (int mode : { 0, 4 }) {
            SCOPED_TRACE(mode);
            render(r.setup + kSquare, mode, "pattern");
            EXPECT_NEAR(white("pattern", "64x64+74+990"), r.white, 0.01);
            // Shifted by one period the crop looks the same.
            const std::string a = magick("pattern", "%#", "64x64+74+990");
            const std::string b = magick("pattern", "%#", "64x64+" + std::to_string(74 + r.period) + "+"
                    + std::to_string(990 + r.period));
            EXPECT_EQ(a, b);
        }
    }
}

// Option 2 of fill type 11: none or 0 inks the pattern's pen-1 cells in the current pen, 1 keeps
// the pattern's own pen 1.
TEST_F(HP2Fill, RasterPatternFillsTakeTheirOwnColoursWhenAsked)
{
    const struct Row {
        const char* fill;
        const char* expect;
    } rows[] = {
        { "FT11,1;", "0,0,255" },
        { "FT11,1,0;", "0,0,255" },
        { "FT11,1,1;", "255,0,0" },
        // Asked once, then a fill type 11 without the option: the current pen again.
        { "FT11,1,1;FT11,1;", "0,0,255" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.fill);
        render("IN;NP8;PC1,255,0,0;PC2,0,0,255;" + uniform(1) + "SP2;" + r.fill + kSquare, 4, "pens");
        EXPECT_EQ(rgb("pens", 138, 1031), r.expect);
    }
}

TEST_F(HP2Fill, PatternsStartAtTheAnchor)
{
    // A dot pattern repeated every 8 pixels: moving the anchor by three pixels (30.48 units) moves
    // the dots by three columns.
    for (int mode : { 0, 4 }) {
        SCOPED_TRACE(mode);
        render("IN;SP1;" + dot() + "FT11,2;" + kSquare, mode, "here");
        render("IN;SP1;" + dot() + "FT11,2;AC30.48,0;" + kSquare, mode, "there");
        EXPECT_NEAR(white("here", "64x64+74+990"), 63.0 / 64, 0.001);
        EXPECT_EQ(magick("here", "%#", "64x64+74+990"), magick("there", "%#", "64x64+77+990"));
        EXPECT_NE(magick("here", "%#", "64x64+74+990"), magick("there", "%#", "64x64+74+990"));
    }
}

TEST_F(HP2Fill, ScreenedVectorsDrawLinesInTheScreen)
{
    // A wide line from (2800, 3800) to (4800, 3800): columns 276 to 472 on row 795.
    struct Row {
        const char* setup;
        const char* expect;
    } rows[] = {
        { "SV1,30;", "179,179,179" },
        { "PC1,0,0,255;SV1,50;", "128,128,255" },
        { "SV1,30;SV0;", "0,0,0" },
        { "SV1,30;SV;", "0,0,0" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setup);
        render(std::string("IN;NP8;SP1;PW2;") + r.setup + "PA2800,3800;PD4800,3800;PU;", 4, "screen");
        EXPECT_EQ(rgb("screen", 370, 795), r.expect);
    }
    // Fills keep the pen's own colour under a screen; the rectangle's edge is screened.
    render(std::string("IN;NP8;SP1;SV1,30;") + kSquare + "EA400,400;", 4, "screen");
    EXPECT_EQ(rgb("screen", 138, 1031), "0,0,0");
    render(std::string("IN;NP8;SP1;SV1,30;PA400,400;EA2400,2400;"), 4, "screen");
    EXPECT_EQ(rgb("screen", 39, 1031), "179,179,179");
    // A screened pattern: the line shows the checkerboard's cells.
    render("IN;SP1;PW2;" + checkerboard() + "SV2,1;PA2800,3800;PD4800,3800;PU;", 4, "screen");
    EXPECT_NE(rgb("screen", 370, 795), rgb("screen", 371, 795));
}

TEST_F(HP2Fill, OpaqueFiguresClearWhatIsUnderThem)
{
    // A black square, then an opaque hatched square on it: between the hatch lines the page is white
    // again in the contone modes.
    for (int mode : { 3, 4 }) {
        SCOPED_TRACE(mode);
        render("IN;SP1;PA400,400;RA2400,2400;TR0;FT3,200,0;PA800,800;RA2000,2000;", mode, "opaque");
        EXPECT_EQ(rgb("opaque", 50, 1031), "0,0,0");
        // Hatch lines every 200 units (about two pixels in 20): mostly white inside.
        EXPECT_GT(white("opaque", "64x64+106+999"), 0.8);
        // Transparent: the hatch leaves the black as it is.
        render("IN;SP1;PA400,400;RA2400,2400;TR1;FT3,200,0;PA800,800;RA2000,2000;", mode, "transparent");
        EXPECT_EQ(white("transparent", "64x64+106+999"), 0.0);
    }
}

TEST_F(HP2Fill, CrossingLinesFollowTheMergeControl)
{
    // A black line 3 mm wide (rows 967 to 978), then a screened red one across it (columns 486
    // to 498). Replacing (operation 252) the red line's paper pixels show through the black;
    // merging (168) the black stays whole. MC without parameters takes the host's fusion setting.
    struct Row {
        const char* keys;
        const char* merge;
        bool gaps;
    } rows[] = {
        { "", "", true }, // fusion 0 by default: replace
        { "fusion=1", "", false },
        { "fusion=1", "MC0;", true },
        { "fusion=0", "MC1;", false },
        { "fusion=1", "MC1,252;", true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.keys) + " " + r.merge);
        render(std::string("IN;") + r.merge + "NP8;PC2,255,0,0;SP1;PW3;PA1000,2000;PD9000,2000;PU;SP2;PW3;PA5000,0;PD5000,4000;PU;",
            0, "cross", r.keys);
        // The black line away from the crossing, and the screened line alone.
        EXPECT_EQ(white("cross", "8x8+300+969"), 0.0);
        const double screen = white("cross", "8x8+488+800");
        EXPECT_GT(screen, 0.2);
        // Where they cross.
        if (r.gaps)
            EXPECT_NEAR(white("cross", "8x8+488+969"), screen, 0.1);
        else
            EXPECT_EQ(white("cross", "8x8+488+969"), 0.0);
    }
}

TEST_F(HP2Fill, RasterOperationsCombineFiguresWithThePage)
{
    // A black square, then a second one overlapping its upper right quarter under a merge
    // operation. The operations act in the sense 1 = white on the pen colour and the page (the
    // source of a figure is black): 165 (the inverse of pen XOR page) inverts the page, so the
    // overlap is white; 102 (source XOR page) and 90 (pen XOR page) leave the page as it is with
    // a black pen; 255 paints white; 168 merges; 0 paints black. Pixels: the first square alone,
    // the overlap, the second square alone.
    struct Row {
        int operation;
        const char* expect;
    } rows[] = {
        { 165, "0 1 0" },
        { 102, "0 0 1" },
        { 90, "0 0 1" },
        { 255, "0 1 1" },
        { 168, "0 0 0" },
        { 0, "0 0 0" },
    };
    for (const Row& r : rows)
        for (int mode : { 0, 1, 2, 3, 4 }) {
            SCOPED_TRACE(std::to_string(r.operation) + " in mode " + std::to_string(mode));
            render("IN;SP1;PA1000,1000;RA5000,5000;MC1," + std::to_string(r.operation) + ";PA3000,3000;RA7000,7000;",
                mode, "rop");
            const std::string seen = magick("rop", "%[fx:mean]", "10x10+150+950") + " "
                + magick("rop", "%[fx:mean]", "10x10+350+750") + " " + magick("rop", "%[fx:mean]", "10x10+600+600");
            EXPECT_EQ(seen, r.expect);
        }
    // A red pen inverting a black page leaves cyan, the ink the black has beyond the red; a red
    // pattern fill likewise.
    std::string red = "PC2,255,0,0;RF1,8,8";
    for (int i = 0; i < 64; ++i)
        red += ",2";
    red += ";";
    for (const std::string fill : { "", "FT11,1;" }) {
        SCOPED_TRACE(fill);
        render("IN;NP8;" + red + "SP1;PA1000,1000;RA5000,5000;MC1,165;SP2;" + fill + "PA3000,3000;RA7000,7000;", 4, "rop");
        EXPECT_EQ(rgb("rop", 355, 755), "0,255,255");
        EXPECT_EQ(rgb("rop", 605, 605), "255,0,0");
    }
}

TEST_F(HP2Fill, FillRuleOfThePolygonBuffer)
{
    // Two squares of one polygon, both drawn the same way round, overlapping in the middle: the
    // even-odd rule (FP or FP0) leaves the overlap white, nonzero winding (FP1) fills it.
    const std::string polygon = "IN;SP1;PA1000,1000;PM0;PD5000,1000,5000,5000,1000,5000;PM1;PU3000,3000;PD7000,3000,7000,7000,"
                                "3000,7000;PM2;";
    struct Row {
        const char* fill;
        const char* expect; // the first square alone, the overlap, the second alone
    } rows[] = { { "FP;", "0 1 0" }, { "FP0;", "0 1 0" }, { "FP1;", "0 0 0" } };
    for (const Row& r : rows)
        for (int mode : { 0, 4 }) {
            SCOPED_TRACE(std::string(r.fill) + " in mode " + std::to_string(mode));
            render(polygon + r.fill, mode, "rule");
            const std::string seen = magick("rule", "%[fx:mean]", "10x10+150+950") + " "
                + magick("rule", "%[fx:mean]", "10x10+350+750") + " " + magick("rule", "%[fx:mean]", "10x10+600+600");
            EXPECT_EQ(seen, r.expect);
        }
}

TEST_F(HP2Fill, DotsOfASlantedDashedLineTakeItsDirection)
{
    // Line type 4 (dash, gap, dot, gap) of 80 mm on a line rising one in two, pen 2 mm (8 pixels):
    // the first dot lies 72 mm along the line, about pixel (352, 944). A square dot is the pen's
    // square turned with the line (wider than the pen and not filled to its corners), a butt dot
    // the pen's cross-section across the line (taller than wide), a triangular one the diamond of
    // tips half the pen along and across the line, turned (7 x 7; its sides run at 45 degrees to
    // the line, nearly along the rows and columns here, so it fills most of its box); upright they
    // were an 8 x 8 block, a run of 8 pixels in one row and a 9 x 9 diamond.
    struct Row {
        int cap;
        int minWidth, maxWidth, minHeight, maxHeight;
        double maxInk; // share of inked pixels in the dot's box
    } rows[] = { { 2, 9, 11, 9, 11, 0.8 }, { 1, 2, 4, 6, 8, 0.7 }, { 3, 6, 8, 6, 8, 0.85 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.cap);
        render("IN;SP1;PW2;LA1," + std::to_string(r.cap) + ";LT4,80,1;PA1000,1000;PD9000,5000;", 0, "dots",
            "line-attributes=1");
        const std::string box = plat::test::CaptureShell("convert " + file("dots-1.tif")
            + " -rotate -90 -crop 24x24+340+932 +repage -trim +repage -format '%w %h %[fx:1-mean]' info: 2>/dev/null");
        int w = 0, h = 0;
        double ink = 1;
        ASSERT_EQ(std::sscanf(box.c_str(), "%d %d %lf", &w, &h, &ink), 3) << box;
        EXPECT_GE(w, r.minWidth) << box;
        EXPECT_LE(w, r.maxWidth) << box;
        EXPECT_GE(h, r.minHeight) << box;
        EXPECT_LE(h, r.maxHeight) << box;
        EXPECT_LT(ink, r.maxInk) << box;
    }
}

TEST_F(HP2Fill, ColourPatternsPrintLikeSolidFillsUnderTheFrameProfiles)
{
    // A pattern of one pen and a solid fill in that pen, through sRGB to a wider output profile:
    // both take the mapped colour (about 173, 62, 108 for 200, 60, 110).
    const std::string square = "PA1000,1000;RA5000,5000;";
    const std::string pens = "IN;NP8;PC2,200,60,110;SP2;";
    const std::string profiles = "cmm-strategy 1\ncmm 0 module=1 intent=1 quality=2 in-rgb=/usr/share/color/icc/sRGB.icc "
                                 "out-rgb=/usr/share/color/icc/compatibleWithAdobeRGB1998.icc\n";
    std::string pattern = "RF1,8,8";
    for (int i = 0; i < 64; ++i)
        pattern += ",2";
    pattern += ";FT11,1;";
    auto mean = [&](const std::string& plot, int mode, const std::string& name) {
        std::ofstream(file(name + ".plt"), std::ios::binary) << plot;
        std::ofstream(file("script.txt")) << "color-supported " << mode << "\nstrip 100\ncolor-mode " << mode << "\n"
                                          << profiles << "output " << file(name + "-%d.tif")
                                          << "\nsection emulation=5 resolution=100 pens=1 color=" << mode << " "
                                          << kSheet << "\ndata-file " << file(name + ".plt") << "\n";
        EXPECT_EQ(hostrender::runScript(root.path()), 0);
        const std::string m = magick(name, "%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]", "64x64+200+800");
        double v[3] {};
        EXPECT_EQ(std::sscanf(m.c_str(), "%lf %lf %lf", &v[0], &v[1], &v[2]), 3) << m;
        return std::array<double, 3> { v[0], v[1], v[2] };
    };
    for (int mode : { 1, 4 }) {
        SCOPED_TRACE(mode);
        const auto solid = mean(pens + square, mode, "solid");
        const auto patterned = mean(pens + pattern + square, mode, "patterned");
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(patterned[size_t(k)], solid[size_t(k)], 4.0) << k;
        // The profiles did change the colour.
        EXPECT_GT(std::fabs(solid[0] - 200), 10);
    }
}

TEST_F(HP2Fill, PlotSizeWithoutParametersKeepsTheMediaPage)
{
    // PS alone leaves the size to the media (A4 at 100 dpi: 827 x 1170 pixels); after a PS with a
    // size it brings the media's size back.
    struct Row {
        const char* plot;
        const char* size;
    } rows[] = {
        { "IN;PS;", "827x1170" },
        { "IN;PS4000,6000;PS;", "827x1170" },
        { "IN;PS4000;", "394x1170" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.plot);
        render(std::string(r.plot) + "SP1;" + kSquare, 0, "size");
        EXPECT_EQ(magick("size", "%wx%h"), r.size);
        // The square is on the page: 197 x 197 of its pixels.
        const double share = 1 - white("size", "");
        EXPECT_NEAR(share * 1170 * std::atoi(r.size), 197.0 * 197, 1000);
    }
}

TEST_F(HP2Fill, PatternsServeTheFollowingPages)
{
    // The fill type is set once; every page's display list knows its pattern.
    render("IN;SP1;FT21,1;" + std::string(kSquare) + "PG;" + kSquare + "PG;" + kSquare, 0, "pages");
    for (int page : { 1, 2, 3 }) {
        SCOPED_TRACE(page);
        const std::string crop = "64x64+74+990";
        const std::string name = file("pages-" + std::to_string(page) + ".tif");
        EXPECT_EQ(plat::test::CaptureShell(
                      "convert " + name + " -rotate -90 -crop " + crop + " -format '%[fx:mean]' info: 2>/dev/null"),
            "0.9375");
    }
}

// Patterns turn with the plot, so they lie on the page as its drawing does; the host's
// pattern-rotation setting goes to the display list and does not change them.
TEST_F(HP2Fill, PatternsTurnWithThePlot)
{
    // Horizontal lines: an 8 x 8 pattern whose first row is inked, given by RF and by an RTL
    // download (format 0, one bit a pixel).
    std::string rf = "RF1,8,8";
    for (int i = 0; i < 64; ++i)
        rf += i < 8 ? ",1" : ",0";
    rf += ";FT11,1;";
    const std::string rtl = "\x1b%0A\x1b*c1G\x1b*c16W" + std::string("\x00\x00\x01\x00\x00\x08\x00\x08", 8)
        + std::string("\xff\x00\x00\x00\x00\x00\x00\x00", 8) + "\x1b%0BFT22,1;";
    struct Row {
        std::string setup;
        const char* keys;
        bool across; // the lines run across the page, else down it
    } rows[] = {
        { "RO0;" + rf, "", true },
        { "RO0;" + rf, "pattern-rotation=1", true },
        { "RO90;" + rf, "", false },
        { "RO90;" + rf, "pattern-rotation=1", false },
        { "RO90;" + rtl, "", false },
        { "RO90;" + rtl, "pattern-rotation=1", false },
        { "RO180;" + rtl, "pattern-rotation=1", true },
        { "RO270;" + rf, "pattern-rotation=1", false },
        // A plot size wider than long turns the plot, and its patterns, by three quarter turns.
        { "PS4000,6000;" + rf, "", false },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.setup + " " + r.keys);
        render("IN;SP1;" + r.setup + "PA1000,1000;RA3000,3000;", 0, "turn", r.keys);
        // Inside the square's ink, a crop moved by one pixel along the lines looks the same.
        int w = 0, h = 0, x = 0, y = 0;
        ASSERT_EQ(std::sscanf(magick("turn", "%@").c_str(), "%dx%d+%d+%d", &w, &h, &x, &y), 4);
        ASSERT_GT(w, 100);
        auto crop = [&](int dx, int dy) { return "32x32+" + std::to_string(x + 20 + dx) + "+" + std::to_string(y + 20 + dy); };
        EXPECT_NEAR(white("turn", crop(0, 0)), 7.0 / 8, 0.01);
        const std::string here = magick("turn", "%#", crop(0, 0));
        EXPECT_EQ(here == magick("turn", "%#", crop(1, 0)), r.across);
        EXPECT_EQ(here == magick("turn", "%#", crop(0, 1)), !r.across);
    }
}

// A downloaded 24-bit colour pattern narrower than a byte fills as the same pattern repeated
// across to a width of whole bytes, on one-bit and colour pages.
TEST_F(HP2Fill, NarrowColourPatternsFillAsTheirRepeats)
{
    // Red pixels on white: the first of row 0 and the last of row 1; `repeat` copies side by side.
    auto download = [](int width, int repeat) {
        std::string pixels;
        for (int r = 0; r < width; ++r)
            for (int c = 0; c < width * repeat; ++c) {
                const int x = c % width;
                const bool on = (r == 0 && x == 0) || (r == 1 && x == width - 1);
                pixels += on ? std::string("\xff\x00\x00", 3) : std::string(3, '\xff');
            }
        const std::string header { 22, 0, 24, 0, 0, char(width), 0, char(width * repeat), 1, 44, 0, 0 };
        const std::string body = header + pixels;
        return "\x1b%0A\x1b*c2G\x1b*c" + std::to_string(body.size()) + "W" + body + "\x1b%0BFT22,2;";
    };
    struct Case {
        int width, repeat;
    };
    const Case cases[] = { { 2, 4 }, { 3, 8 }, { 4, 2 }, { 12, 2 } };
    for (int mode : { 0, 1 })
        for (const Case& c : cases) {
            SCOPED_TRACE("mode " + std::to_string(mode) + " width " + std::to_string(c.width));
            const std::string square = "PA1000,1000;RA3000,3000;";
            render("IN;SP1;" + download(c.width, 1) + square, mode, "narrow");
            render("IN;SP1;" + download(c.width, c.repeat) + square, mode, "wide");
            // Two pixels of a pattern's width x width are red: inked, and not the square's whole.
            const double paper = white("wide", "190x190+102+878");
            EXPECT_GT(paper, 1 - 2.0 / (c.width * c.width) - 0.05);
            EXPECT_LT(paper, 1.0);
            EXPECT_EQ(magick("narrow", "%#"), magick("wide", "%#"));
        }
}

TEST_F(HP2Fill, PaletteModeOneSharesThePensWithRtl)
{
    // Pen 1 red; RTL rows of index 1 one inch across and five down the page as printed (RTL's
    // cursor is the device's: clear of the square at the plot's origin); in RTL entry 1 becomes
    // green; after RTL a square in pen 1.
    const std::string rows = "\x1b*t100R\x1b*r32S\x1b*r1A" + [] {
        std::string s;
        for (int i = 0; i < 20; ++i)
            s += std::string("\x1b*b4W\xff\xff\xff\xff", 9);
        return s;
    }() + "\x1b*rC";
    const std::string plot
        = "IN;NP8;PC1,255,0,0;\x1b%0A\x1b*p300x1500Y" + rows + "\x1b*v0a255b0c1I\x1b%0BSP1;" + kSquare;
    struct Row {
        const char* keys;
        const char* raster;
        const char* square;
    } table[] = {
        // Separate palettes: the raster in RTL's black, the square in the pen's red.
        { "palette=0", "0,0,0", "255,0,0" },
        // Shared: the raster in the pen's red, the square in the entry's green.
        { "palette=1", "255,0,0", "0,255,0" },
    };
    for (const Row& r : table) {
        SCOPED_TRACE(r.keys);
        render(plot, 4, "shared", r.keys);
        EXPECT_EQ(rgb("shared", 510, kReadRows - 1 - 110), r.raster);
        EXPECT_EQ(rgb("shared", 138, 1031), r.square);
    }
}

} // namespace
