// RTL rasters of palette indexes on a three-ink colour page, halftoned while they are read: the
// page's dots follow the host's halftone cell laid from the raster's first row and column.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
                         "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

// The top-left corner of the page, rows of '1' (ink) and '0', read back by ImageMagick.
std::vector<std::string> corner(const std::string& tif, int w, int h)
{
    std::istringstream in(plat::test::CaptureShell("convert " + tif + " -crop " + std::to_string(w) + "x"
        + std::to_string(h) + "+0+0 +repage -colorspace Gray -threshold 50% -compress none pbm:- 2>/dev/null"));
    std::string magic;
    int cw = 0, ch = 0;
    in >> magic >> cw >> ch;
    std::vector<std::string> rows(size_t(ch), std::string(size_t(cw), '0'));
    for (auto& r : rows)
        for (auto& c : r)
            in >> c;
    return rows;
}

TEST(HP2Halftone, IndexedColoursAreScreenedFromTheRastersCorner)
{
    plat::test::TempRoot root;
    const auto file = [&](const std::string& name) { return (root.path() / name).string(); };
    // Eight colours of three planes; entry 1 a grey of 100 (ink 155 in each of C, M, Y), the
    // others the defaults. The raster, 8 x 4 pixels of entry 1 at 100 dpi, starts one pixel
    // right of and below the page's corner (3/300 inch).
    std::string rows;
    for (int y = 0; y < 4; ++y)
        rows += std::string("\x1b*b1V\xff\x1b*b1V\x00\x1b*b1W\x00", 18);
    const std::string raster = std::string("\x1b%0A\x1b*v6W\x00\x00\x03\x08\x08\x08", 15) + "\x1b*v100a100b100c1I"
        + "\x1b*t100R\x1b*r8S\x1b*r4T\x1b*p3x3Y\x1b*r1A\x1b*b0M" + rows + "\x1b*rC\x1b%0B";
    std::ofstream(file("page.plt"), std::ios::binary) << kPjl << "IN;" << raster << "PG;" << kEnd;
    // A 2 x 2 cell inking its pixels in the order top left, top right, bottom left, bottom right:
    // ink 155 takes the first three.
    std::ofstream(file("script.txt"))
        << "color-supported 1\nhalftone-cell 2 2 0 1 2 3\nstrip 100\ncolor-mode 1\noutput " << file("page-%d.tif")
        << "\nsection emulation=5 resolution=100 pens=1 color=1 halftone=1\ndata-file " << file("page.plt") << "\n";
    ASSERT_EQ(hostrender::runScript(root.path()), 0);
    const std::vector<std::string> expected = {
        "0000000000",
        "0111111110",
        "0101010100",
        "0111111110",
        "0101010100",
        "0000000000",
    };
    EXPECT_EQ(corner(file("page-1.tif"), 10, 6), expected);
}

} // namespace
