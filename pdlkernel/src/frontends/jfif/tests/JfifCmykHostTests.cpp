// Four-component JPEGs as ImageMagick writes them (YCCK under an Adobe marker, ink stored
// inverted) rendered by qelpdlrender in every colour mode: each page equals the page of the same
// pixels in a CMYK TIFF, which ImageMagick decodes from the JPEG.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(JfifCmyk, AdobeCmykJpegsPrintAsTheirPixels)
{
    plat::test::TempRoot root;
    const std::string dir = root.path().string();
    ASSERT_EQ(plat::test::RunShell("convert rose: -colorspace CMYK -density 75 -units PixelsPerInch " + dir + "/in.jpg"), 0);
    ASSERT_EQ(plat::test::RunShell("convert " + dir + "/in.jpg " + dir + "/in.tif"), 0);
    // The JPEG carries an Adobe marker.
    ASSERT_EQ(plat::test::CaptureShell("head -c 64 " + dir + "/in.jpg | grep -c -a Adobe"), "1\n");
    auto render = [&](const std::string& file, int emulation, int mode) {
        std::ofstream(dir + "/script.txt") << "strip 64\ncolor-supported 4\ncolor-mode " << mode << "\noutput " << dir << "/" << file
                                           << "-%d.tif\nsection emulation=" << emulation << " resolution=75 color=" << mode
                                           << " dither=0\ndata-file " << dir << "/" << file << "\n";
        return hostrender::runScript(root.path());
    };
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(render("in.jpg", 15, mode), 0);
        ASSERT_EQ(render("in.tif", 7, mode), 0);
        EXPECT_EQ(plat::test::CaptureShell("compare -metric AE '" + dir + "/in.jpg-1.tif[0]' '" + dir + "/in.tif-1.tif[0]' null: 2>&1"), "0");
        // Neither page is blank or black.
        const double mean = std::stod(hostrender::magick(dir + "/in.jpg-1.tif[0]", "%[fx:mean]", "70x46+0+0"));
        EXPECT_GT(mean, 0.2);
        EXPECT_LT(mean, 0.6);
    }
}

// A JPEG of many bands (each band a handful of its lines within the host's budget), baseline and
// progressive, prints as the pixels djpeg decodes from it, put in a TIFF.
TEST(JfifBands, ImagesOfManyBandsPrintAsTheirPixels)
{
    plat::test::TempRoot root;
    const std::string dir = root.path().string();
    ASSERT_EQ(plat::test::RunShell("convert -size 1400x500 plasma:fractal -seed 7 " + dir + "/picture.ppm"), 0);
    for (const char* interlace : { "None", "Plane" }) {
        SCOPED_TRACE(interlace);
        ASSERT_EQ(plat::test::RunShell("convert " + dir + "/picture.ppm -interlace " + interlace
                      + " -quality 85 -density 150 -units PixelsPerInch " + dir + "/in.jpg"),
            0);
        ASSERT_EQ(plat::test::RunShell("djpeg -pnm " + dir + "/in.jpg > " + dir + "/decoded.ppm && convert " + dir
                      + "/decoded.ppm -density 150 -units PixelsPerInch -compress none " + dir + "/in.tif"),
            0);
        for (int mode : { 0, 2 }) {
            SCOPED_TRACE(mode);
            auto render = [&](const std::string& file, int emulation) {
                std::ofstream(dir + "/script.txt")
                    << "strip 64\ncolor-supported 4\ncolor-mode " << mode << "\noutput " << dir << "/" << file
                    << "-%d.tif\nsection emulation=" << emulation << " resolution=150 color=" << mode
                    << " dither=0\ndata-file " << dir << "/" << file << "\n";
                return hostrender::runScript(root.path());
            };
            ASSERT_EQ(render("in.jpg", 15), 0);
            ASSERT_EQ(render("in.tif", 7), 0);
            EXPECT_EQ(plat::test::CaptureShell(
                          "compare -metric AE '" + dir + "/in.jpg-1.tif[0]' '" + dir + "/in.tif-1.tif[0]' null: 2>&1"),
                "0");
            const double mean = std::stod(hostrender::magick(dir + "/in.jpg-1.tif[0]", "%[fx:mean]"));
            EXPECT_GT(mean, 0.1);
            EXPECT_LT(mean, 0.9);
        }
    }
}

} // namespace
