// Grey, coloured and pattern-filled elements rendered by the kernel library in the stand-in host
// (qelpdlrender) in every colour mode, read back with ImageMagick and compared with tiffcmp.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class ColourPage : public ::testing::Test {
protected:
    // Renders the page in `mode` with strips of `strip` lines into NAME-1.tif; false on failure.
    bool render(int mode, int strip, const std::string& name, const std::string& extra = "", int boxes = 0)
    {
        std::string s = "scripted 7\n" + extra + "strip " + std::to_string(strip) + "\ncolor-mode "
            + std::to_string(mode) + "\noutput " + file(name + "-%d.tif") + "\nsection emulation=0\n" + page(boxes);
        std::ofstream(file("script.txt")) << s;
        const int status = hostrender::runScript(root.path());
        std::ifstream in(file("trace.txt"));
        trace.clear();
        for (std::string line; std::getline(in, line);)
            trace += line + "\n";
        return status == 0 && trace.find("page 1 written") != std::string::npos;
    }
    // The script line of a target of colour capability `mode` (the strips' own).
    static std::string target(int mode) { return "color-supported " + std::to_string(mode) + "\n"; }
    static std::string page(int boxes)
    {
        std::string s = "data page 400 600\n"
                        "data grey 64\n"
                        "data polygon evenodd 20 20 20 180 180 180 180 20\n"
                        "data grey 160\n"
                        "data polygon evenodd 20 200 20 380 180 380 180 200\n"
                        "data colour 255 0 0\n"
                        "data polygon nonzero 200 20 200 180 380 180 380 20\n"
                        "data colour 0 160 255\n"
                        "data polygon nonzero 200 200 200 380 380 380 380 200\n"
                        "data colour 40 200 60\n"
                        "data polygon evenodd 400 20 580 380 400 380 580 20\n"
                        "data pattern 5 16 2 ff0000ff\n"
                        "data fill-pattern 5\n"
                        "data polygon nonzero 300 100 300 300 500 300 500 100\n"
                        "data colour 0 0 0\n"
                        "data pen 5\n"
                        "data line 10 390 590 390\n";
        for (int i = 0; i < boxes; ++i)
            s += "data box " + std::to_string(i % 600) + " 395 " + std::to_string(i % 600) + " 398\n";
        return s + "data endpage\n";
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    // The pixel at (x, y) as "R,G,B".
    std::string rgb(const std::string& name, int x, int y) const
    {
        const std::string p = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
        return magick(name, "%[fx:round(255*" + p + ".r)],%[fx:round(255*" + p + ".g)],%[fx:round(255*" + p + ".b)]");
    }
    std::string magick(const std::string& name, const std::string& format, const std::string& crop = "") const
    {
        std::string out = plat::test::CaptureShell("convert " + file(name + "-1.tif")
            + (crop.empty() ? "" : " -crop " + crop) + " -format '" + format + "' info: 2>/dev/null");
        out.erase(std::remove(out.begin(), out.end(), '\n'), out.end());
        return out;
    }
    bool same(const std::string& a, const std::string& b) const
    {
        return plat::test::RunShell("tiffcmp " + file(a + "-1.tif") + " " + file(b + "-1.tif") + " >/dev/null 2>&1")
            == 0;
    }

    plat::test::TempRoot root;
    std::string trace;
};

TEST_F(ColourPage, ColoursArriveInEveryMode)
{
    // Grey of (0, 160, 255): 255 - darkness.
    const std::string blueGrey = std::to_string((160 * 150 + 255 * 29) >> 8);
    struct Row {
        int mode;
        int x, y; // x = pixel along the line, y = line
        std::string expect;
    } rows[] = {
        { 4, 60, 250, "255,0,0" },
        { 4, 340, 250, "0,160,255" },
        { 4, 100, 100, "191,191,191" },
        { 3, 100, 100, "191,191,191" },
        { 3, 340, 250, blueGrey + "," + blueGrey + "," + blueGrey },
        { 1, 60, 250, "255,0,0" },
        { 2, 60, 250, "255,0,0" },
        { 2, 390, 300, "0,0,0" }, // the black line in K
        { 0, 390, 300, "0,0,0" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.mode);
        ASSERT_TRUE(render(r.mode, 64, "page", target(r.mode))) << trace;
        EXPECT_EQ(rgb("page", r.x, r.y), r.expect) << r.x << "," << r.y;
    }
    // The one-bit modes halftone grey: 25 % and 63 % of the squares' pixels inked (ImageMagick's mean
    // is the share of white).
    for (int mode : { 0, 1, 2 }) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(render(mode, 64, "page", target(mode))) << trace;
        EXPECT_NEAR(std::atof(magick("page", "%[fx:mean]", "128x128+36+36").c_str()), 0.75, 0.02);
        EXPECT_NEAR(std::atof(magick("page", "%[fx:mean]", "128x128+236+36").c_str()), 1 - 160 / 255.0, 0.02);
    }
    // The pattern repeats in the page's phase: line 400 (even) has pixels 112..119 on, 120..127 off.
    ASSERT_TRUE(render(0, 64, "page", target(0)));
    EXPECT_EQ(magick("page", "%[fx:mean]", "8x1+112+400"), "0");
    EXPECT_EQ(magick("page", "%[fx:mean]", "8x1+120+400"), "1");
    EXPECT_EQ(magick("page", "%[fx:mean]", "8x1+120+401"), "0");
}

TEST_F(ColourPage, HpGl2PenColoursReachThePage)
{
    // Three rectangles filled with pens given colours by PC, and a line in pen 1 (red).
    std::ofstream(file("page.plt"), std::ios::binary)
        << "IN;NP8;PC1,255,0,0;PC2,0,128,255;PC3,128,128,128;SP1;PA400,400;RA2400,2400;SP2;PA2800,400;"
           "RA4800,2400;SP3;PA400,2800;RA2400,4800;SP1;PA200,200;PD5000,5000;PU;";
    std::ofstream(file("script.txt")) << "strip 100\ncolor-mode 4\noutput " << file("hp-%d.tif")
                                      << "\nsection emulation=5 resolution=100 pens=1\ndata-file " << file("page.plt")
                                      << "\n";
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + file("script.txt") + " "
                  + file("trace.txt") + " 2>" + file("stderr.txt")),
        0);
    const std::string histogram = plat::test::CaptureShell(
        "convert " + file("hp-1.tif") + " -alpha off -format %c histogram:info: 2>/dev/null");
    for (const char* colour : { "(255,0,0)", "(0,128,255)", "(128,128,128)" }) {
        const size_t at = histogram.find(colour);
        ASSERT_NE(at, std::string::npos) << colour << "\n" << histogram;
        const size_t lineStart = histogram.rfind('\n', at);
        EXPECT_GT(std::atol(histogram.c_str() + (lineStart == std::string::npos ? 0 : lineStart + 1)), 30000) << colour;
    }
}

TEST_F(ColourPage, StripHeightsAndPartialFramesGiveTheSamePage)
{
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_TRUE(render(mode, 256, "reference")) << trace;
        for (int strip : { 1, 32, 100 }) {
            ASSERT_TRUE(render(mode, strip, "strip")) << trace;
            EXPECT_TRUE(same("reference", "strip")) << strip;
        }
        // Boxes beyond what the display list's share of the least heap the kernel's budget takes
        // holds: the page is flushed in partial frames.
        ASSERT_TRUE(render(mode, 64, "one", "", 30000)) << trace;
        ASSERT_TRUE(render(mode, 64, "partial", "heap 6620024\n", 30000)) << trace;
        EXPECT_EQ(hostrender::shortfall(trace), 0);
        EXPECT_NE(trace.find("schedule"), trace.rfind("schedule")) << "one frame only";
        EXPECT_TRUE(same("one", "partial"));
    }
}

} // namespace
