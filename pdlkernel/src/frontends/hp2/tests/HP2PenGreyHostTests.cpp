// The default pens on a monochrome one-bit page, rendered by qelpdlrender: every pen's fills and
// wide lines print black, whether the plot starts with IN, with DF or with neither.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"
#include "support/PbmPage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Share of inked pixels in the box [x0, x1) x [y0, y1) of the page.
double inkShare(const pbmpage::Pbm& page, int x0, int y0, int x1, int y1)
{
    int inked = 0, all = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            ++all, inked += page.bit(uint32_t(x), uint32_t(y));
    return all ? double(inked) / all : 0.0;
}

// Pixels of 100 dpi from plotter units (40 a millimetre).
int pixels(int units) { return int(units * 100.0 / 1016.0); }

TEST(HP2DefaultPens, OnAMonochromePageEveryPenPrintsBlack)
{
    const char* const starts[] = { "IN;", "DF;", "" };
    for (const char* start : starts) {
        SCOPED_TRACE(std::string("start ") + start);
        // Pen p: a square at x = 4000 (p - 1) + 500 to + 3500, y 4500 to 7500, and a line 4 mm
        // wide along y = 2000 from x = 4000 (p - 1) + 500 to + 3500.
        std::string plot = std::string(start) + "PS32000,8000;";
        for (int p = 1; p <= 8; ++p) {
            const int x = 4000 * (p - 1) + 500;
            plot += "SP" + std::to_string(p) + ";PW4;PU" + std::to_string(x) + ",4500;RA" + std::to_string(x + 3000)
                + ",7500;PU" + std::to_string(x) + ",2000;PD" + std::to_string(x + 3000) + ",2000;PU;";
        }
        plat::test::TempRoot root;
        int status = 0;
        hostrender::renderSection(root.path(), "pens.plt", plot + "PG;", "emulation=5 resolution=100 pens=1", status);
        ASSERT_EQ(status, 0);
        const pbmpage::Pbm page = pbmpage::readPbm(root.path() / "page-1.pbm");
        // The plot's x runs down the page from its leading edge (rows), y across it (columns).
        ASSERT_EQ(page.height, uint32_t(pixels(32000)) + 1);
        for (int p = 1; p <= 8; ++p) {
            SCOPED_TRACE("pen " + std::to_string(p));
            const int x0 = pixels(4000 * (p - 1) + 500) + 8, x1 = pixels(4000 * (p - 1) + 3500) - 8;
            EXPECT_NEAR(inkShare(page, pixels(4500) + 8, x0, pixels(7500) - 8, x1), 1.0, 0.02) << "fill";
            EXPECT_NEAR(inkShare(page, pixels(2000) - 4, x0, pixels(2000) + 4, x1), 1.0, 0.02) << "line";
        }
    }
}

} // namespace
