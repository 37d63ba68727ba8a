// PCL raster pages that ImageMagick writes (escape E, raster start, delta-row rows, the colour
// configured by escape * v W) rendered by qelpdlrender at the image's own resolution: the page
// holds ImageMagick's pixels exactly.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

TEST(HP2ImageMagickPcl, RasterPagesHoldTheImagesPixels)
{
    plat::test::TempRoot root;
    const std::string dir = root.path().string();
    struct Case {
        const char* name;
        const char* picture; // ImageMagick's source
        int mode;            // colour mode of the page
        const char* fuzz;    // difference allowed per pixel
    } cases[] = {
        { "colour photo", "rose:", 4, "0" },
        { "one-bit drawing", "-size 60x40 xc:white -fill black -draw 'rectangle 10,10 40,30' -draw 'line 0,39 59,0' -monochrome", 4, "0" },
        // ImageMagick writes the grey image as three planes; the page's grey of them may round
        // one level apart from ImageMagick's.
        { "grey page of a grey photo", "rose: -colorspace Gray", 3, "0.5%" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // ImageMagick writes its PCL at 75 dpi.
        ASSERT_EQ(plat::test::RunShell("convert " + std::string(c.picture) + " " + dir + "/in.pcl"), 0);
        ASSERT_EQ(plat::test::RunShell("convert " + std::string(c.picture) + " " + dir + "/want.png"), 0);
        std::ofstream(dir + "/script.txt") << "color-supported " << c.mode << "\nstrip 100\ncolor-mode " << c.mode << "\noutput "
                                           << dir << "/page-%d.tif\nsection emulation=5 resolution=75 pens=1 color=" << c.mode
                                           << "\ndata-file " << dir << "/in.pcl\n";
        ASSERT_EQ(hostrender::runScript(root.path()), 0);
        const std::string size = hostrender::magick(dir + "/want.png", "%wx%h");
        ASSERT_EQ(plat::test::RunShell("convert " + dir + "/page-1.tif -crop " + size + "+0+0 +repage " + dir + "/got.png"), 0);
        EXPECT_EQ(plat::test::CaptureShell("compare -fuzz " + std::string(c.fuzz) + " -metric AE " + dir + "/got.png " + dir + "/want.png null: 2>&1"), "0");
        // Nothing is printed beyond the image.
        EXPECT_EQ(plat::test::CaptureShell("convert " + dir + "/page-1.tif -trim -format '%wx%h%X%Y' info: 2>/dev/null"),
            size + "+0+0");
    }
}

} // namespace
