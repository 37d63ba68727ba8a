// A colour RTL raster (one-bit C, M and Y planes) printed on a page the host renders in grey
// strips, through qelpdlrender, read back with ImageMagick and against a golden.
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// 96 x 48 pixels at 100 dpi, at (100, 100) of the page: a black bar (columns 0-31), a yellow
// ground (32-63) and a cyan ground (64-95), each ground with a black block on rows 16-31.
std::string colourRaster()
{
    std::string rtl = "IN;SP1;\x1b%0A\x1b*r-3U\x1b*t100R\x1b*r96S\x1b*p300x300Y\x1b*r1A";
    for (int y = 0; y < 48; ++y) {
        std::string c(12, '\0'), m(12, '\0'), ye(12, '\0');
        for (int b = 0; b < 12; ++b) {
            const bool black = b < 4 || (y >= 16 && y < 32 && (b == 5 || b == 6 || b == 9 || b == 10));
            c[size_t(b)] = black || b >= 8 ? '\xFF' : '\0';
            m[size_t(b)] = black ? '\xFF' : '\0';
            ye[size_t(b)] = black || (b >= 4 && b < 8) ? '\xFF' : '\0';
        }
        rtl += "\x1b*b12V" + c + "\x1b*b12V" + m + "\x1b*b12W" + ye;
    }
    return rtl + "\x1b*rC\x1b%0B";
}

class GreyStripColourRaster : public ::testing::Test {
protected:
    // Renders the raster in a three-ink section with strips of colour mode `mode` into page-1.tif.
    void render(int mode)
    {
        std::filesystem::remove(file("page-1.tif"));
        const std::string name = file("page.plt");
        std::ofstream(name, std::ios::binary) << colourRaster();
        std::ofstream(file("script.txt"))
            << "color-supported 1\nstrip 100\ncolor-mode " << mode << "\noutput " << file("page-%d.tif")
            << "\nsection emulation=5 resolution=100 pens=1 color=1\ndata-file " << name << "\n";
        ASSERT_EQ(hostrender::runScript(root.path()), 0);
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    // The share of white in a part of the page ("WxH+X+Y"), 0 to 1.
    double white(const std::string& crop) const
    {
        return std::atof(hostrender::magick(file("page-1.tif"), "%[fx:mean]", crop + " +repage").c_str());
    }

    plat::test::TempRoot root;
};

// On grey strips each pixel takes the grey of its inks: the black bar and the blocks solid, the
// yellow ground a light screen, the cyan one darker, so the blocks stay readable on both grounds
// (inking every pixel with any ink would make the whole raster one black rectangle).
TEST_F(GreyStripColourRaster, PixelsTakeTheGreyOfTheirInks)
{
    render(0);
    EXPECT_EQ(white("32x48+100+100"), 0.0);
    EXPECT_EQ(white("16x16+140+116"), 0.0);
    EXPECT_EQ(white("16x16+172+116"), 0.0);
    const double yellow = white("32x16+132+100"), cyan = white("32x16+164+100");
    EXPECT_GT(yellow, 0.75);
    EXPECT_LT(yellow, 1.0);
    EXPECT_GT(cyan, 0.25);
    EXPECT_LT(cyan, yellow);

    const std::string png = file("raster.png");
    ASSERT_EQ(plat::test::RunShell("convert " + file("page-1.tif") + " -crop 110x60+95+95 +repage " + png), 0);
    const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/tests/grey-strip-colour-raster.png";
    plat::test::ExpectGoldenPicture(png, golden);
}

// Colour strips keep the raster's colours.
TEST_F(GreyStripColourRaster, ColourStripsKeepTheColours)
{
    render(1);
    EXPECT_EQ(hostrender::pixel(file("page-1.tif"), 110, 110), "0,0,0");
    EXPECT_EQ(hostrender::pixel(file("page-1.tif"), 135, 105), "255,255,0");
    EXPECT_EQ(hostrender::pixel(file("page-1.tif"), 168, 105), "0,255,255");
    EXPECT_EQ(hostrender::pixel(file("page-1.tif"), 145, 120), "0,0,0");
}

} // namespace
