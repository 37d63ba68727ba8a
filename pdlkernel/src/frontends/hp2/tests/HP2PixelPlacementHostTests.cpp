// Pixel placement (PP) of HP-GL/2 fills through the kernel library in the stand-in host
// (qelpdlrender), measured with ImageMagick. Pages are 100 dpi A4: 1016 plotter units make 100
// pixels, so a fill's corners fall on whole pixels.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace {

class HP2PixelPlacement : public ::testing::Test {
protected:
    // The size of the inked part of the page, "WxH".
    std::string inkSize(const std::string& plot)
    {
        const std::string name = file("page.plt");
        std::ofstream(name, std::ios::binary) << plot;
        std::ofstream(file("script.txt")) << "color-supported 4\nstrip 100\ncolor-mode 4\noutput " << file("page-%d.tif")
                                          << "\nsection emulation=5 resolution=100 pens=1 color=4\ndata-file " << name << "\n";
        if (hostrender::runScript(root.path()) != 0)
            return "render failed";
        // The ink's size as the plot is read (x to the right): the page turned a quarter
        // counter-clockwise.
        return plat::test::CaptureShell(
            "convert " + file("page-1.tif") + " -rotate -90 -trim -format '%wx%h' info: 2>/dev/null");
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }

    plat::test::TempRoot root;
};

// Pixels centred on the grid's intersections (PP 0, the default) put pixels on all four sides of
// a fill; centred on the grid's squares (PP 1) the fill takes only the pixels inside, so fills
// that share an edge do not overlap. Strokes are not fills and keep their size.
TEST_F(HP2PixelPlacement, PlacementDecidesTheBoundaryPixelsOfFills)
{
    struct Row {
        const char* name;
        const char* plot;
        const char* size;
    } rows[] = {
        { "default", "IN;SP1;PA1016,1016;RR1016,508;", "101x51" },
        { "PP 0", "IN;SP1;PP0;PA1016,1016;RR1016,508;", "101x51" },
        { "PP 1", "IN;SP1;PP1;PA1016,1016;RR1016,508;", "100x50" },
        { "PP alone is PP 0", "IN;SP1;PP1;PP;PA1016,1016;RR1016,508;", "101x51" },
        { "PP 5 keeps PP 1", "IN;SP1;PP1;PP5;PA1016,1016;RR1016,508;", "100x50" },
        { "IN goes back to PP 0", "IN;PP1;IN;SP1;PA1016,1016;RR1016,508;", "101x51" },
        { "a polygon under PP 1", "IN;SP1;PP1;PA1016,1016;PM0;PD2032,1016,2032,2032,1016,2032;PM2;FP;", "100x100" },
        { "a polygon under PP 0", "IN;SP1;PA1016,1016;PM0;PD2032,1016,2032,2032,1016,2032;PM2;FP;", "101x101" },
        // A placement given after the fill changes nothing of it.
        { "PP after the fill", "IN;SP1;PA1016,1016;RR1016,508;PP1;", "101x51" },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(inkSize(r.plot), r.size);
    }
    // Strokes of a thin pen: the same under both placements.
    const std::string line = "SP1;PW0;PA1016,1016;PD2032,1016,2032,2032;";
    EXPECT_EQ(inkSize("IN;PP1;" + line), inkSize("IN;PP0;" + line));
}

} // namespace
