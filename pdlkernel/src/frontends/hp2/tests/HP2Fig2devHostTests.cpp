// Drawings written at test time by fig2dev (its HP-GL output, -L ibmgl), rendered by qelpdlrender.
// fig2dev scales the plot with user y running down the sheet (P1 above P2), draws arcs with AA in
// polygon mode and rounded boxes as sides and quarter arcs of one polygon, filled with FP and
// edged with EP. The outlines are compared with hp2xx's page; the fills, which hp2xx leaves out,
// are checked where the drawing's geometry puts them.
#include "InkBitmap.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

using inkmap::Bitmap;
using inkmap::Box;

constexpr int kDpi = 100;

const char* const kHeader = "#FIG 3.2\nLandscape\nCenter\nMetric\nA4\n100.00\nSingle\n-2\n1200 2\n";

// An arc (object 5): sub-type 1 open, 2 a pie wedge; direction 1 counterclockwise on the sheet;
// fill -1 none, 20 full (black). Centre and three points in figure units (1200 an inch, y down).
std::string arc(
    int subType, int direction, int fill, double cx, double cy, int x1, int y1, int x2, int y2, int x3, int y3)
{
    char s[256];
    std::snprintf(s, sizeof s, "5 %d 0 2 0 0 50 -1 %d 0.000 0 %d 0 0 %.3f %.3f %d %d %d %d %d %d\n", subType, fill,
        direction, cx, cy, x1, y1, x2, y2, x3, y3);
    return s;
}

// A box with rounded corners (polyline sub-type 4) from (x0, y0) to (x1, y1), corner radius in
// 1/80 inch.
std::string roundedBox(int fill, int radius, int x0, int y0, int x1, int y1)
{
    char s[256];
    std::snprintf(s, sizeof s, "2 4 0 1 0 0 50 -1 %d 0.000 0 0 %d 0 0 5\n\t %d %d %d %d %d %d %d %d %d %d\n", fill,
        radius, x0, y0, x1, y0, x1, y1, x0, y1, x0, y0);
    return s;
}

std::string circle(int fill, int cx, int cy, int r)
{
    char s[256];
    std::snprintf(s, sizeof s, "1 3 0 1 0 0 50 -1 %d 0.000 1 0.0000 %d %d %d %d %d %d %d %d\n", fill, cx, cy, r, r, cx,
        cy, cx + r, cy);
    return s;
}

// The drawing's figure-to-page mapping, read from the IP and SC fig2dev wrote.
struct Placement {
    double ip[4] {}, sc[4] {};
    bool read(const std::string& plot)
    {
        std::smatch m;
        const std::regex ipRe("IP(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+);");
        const std::regex scRe("SC(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+);");
        if (!std::regex_search(plot, m, ipRe))
            return false;
        for (int i = 0; i < 4; ++i)
            ip[i] = std::stod(m[i + 1]);
        if (!std::regex_search(plot, m, scRe))
            return false;
        for (int i = 0; i < 4; ++i)
            sc[i] = std::stod(m[i + 1]);
        return true;
    }
    // The page pixel (column, row from the top) of a figure point; user units are inches.
    void pixel(double fx, double fy, int height, int& column, int& row) const
    {
        const double ux = fx / 1200, uy = fy / 1200;
        const double px = ip[0] + (ux - sc[0]) * (ip[2] - ip[0]) / (sc[1] - sc[0]);
        const double py = ip[1] + (uy - sc[2]) * (ip[3] - ip[1]) / (sc[3] - sc[2]);
        column = int(std::lround(px / 1016.0 * kDpi)), row = int(std::lround(height - py / 1016.0 * kDpi));
    }
};

class Fig2dev : public ::testing::Test {
protected:
    // fig2dev's HP-GL of the drawing, in DIR/plot.hpgl.
    std::string plot(const std::string& objects)
    {
        std::ofstream(root.path() / "drawing.fig") << kHeader << objects;
        EXPECT_EQ(plat::test::RunShell("fig2dev -L ibmgl " + (root.path() / "drawing.fig").string() + " "
                      + (root.path() / "plot.hpgl").string()),
            0);
        std::ifstream in(root.path() / "plot.hpgl", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Our page of the plot: the A4 sheet across, at kDpi.
    Bitmap ours(const std::string& hpgl)
    {
        int status = -1;
        hostrender::renderSection(root.path(), "page.plt", hpgl,
            "emulation=5 pens=1 width=210 length=297 resolution=" + std::to_string(kDpi), status);
        EXPECT_EQ(status, 0);
        return inkmap::asRead(inkmap::readPbm(root.path() / "page-1.pbm"));
    }
    // hp2xx's page of the whole sheet.
    Bitmap theirs(const Placement& p)
    {
        char window[128];
        std::snprintf(
            window, sizeof window, "-x 0 -X %.0f -y 0 -Y %.0f", std::max(p.ip[0], p.ip[2]), std::max(p.ip[1], p.ip[3]));
        EXPECT_EQ(plat::test::RunShell("cd " + root.path().string() + " && hp2xx -q -m pbm -t -d "
                      + std::to_string(kDpi) + " " + window + " -f theirs.pbm plot.hpgl > hp2xx.log 2>&1"),
            0);
        return inkmap::readPbm(root.path() / "theirs.pbm");
    }
    plat::test::TempRoot root;
};

TEST_F(Fig2dev, OutlinesLieWhereHp2xxDrawsThem)
{
    // Open arcs turning either way in the four quarters, outlined pie wedges, a rounded box and a
    // circle.
    const std::string objects = arc(1, 0, -1, 2400, 2400, 1200, 2400, 2400, 1200, 3600, 2400)
        + arc(1, 1, -1, 2400, 3600, 1200, 3600, 2400, 4800, 3600, 3600)
        + arc(1, 1, -1, 5400, 2400, 6600, 2400, 6249, 1551, 5400, 1200)
        + arc(1, 0, -1, 5400, 4200, 4200, 4200, 4551, 5049, 5400, 5400)
        + arc(2, 1, -1, 8400, 2400, 9600, 2400, 8400, 3600, 7200, 2400)
        + arc(2, 0, -1, 8400, 4800, 9600, 4800, 8400, 3600, 7200, 4800) + roundedBox(-1, 15, 1200, 6000, 4800, 8400)
        + circle(-1, 7200, 7200, 900);
    const std::string hpgl = plot(objects);
    ASSERT_NE(hpgl.find("AA"), std::string::npos) << hpgl;
    Placement place;
    ASSERT_TRUE(place.read(hpgl)) << hpgl;
    ASSERT_GT(place.ip[1], place.ip[3]) << "fig2dev's P1 stands above P2";
    const Bitmap page = ours(hpgl + "PG;");
    const Bitmap other = theirs(place);
    ASSERT_GT(page.width, 0);
    ASSERT_GT(other.count(), 0u);
    const Bitmap a = inkmap::fromLowerLeft(page, other.width, other.height);
    const int pen = int(std::ceil(0.6 / 25.4 * kDpi)) + 2;
    const Box x = inkmap::inkBox(a), y = inkmap::inkBox(other);
    EXPECT_LE(std::abs(x.x0 - y.x0), pen);
    EXPECT_LE(std::abs(x.y0 - y.y0), pen);
    EXPECT_LE(std::abs(x.x1 - y.x1), pen);
    EXPECT_LE(std::abs(x.y1 - y.y1), pen);
    EXPECT_GE(inkmap::within(a, inkmap::dilate(other, pen)), 0.95);
    EXPECT_GE(inkmap::within(other, inkmap::dilate(a, pen)), 0.95);
}

TEST_F(Fig2dev, FilledShapesFillWhereTheDrawingPutsThem)
{
    // A pie wedge over the upper half of its circle, a rounded box and a circle, all filled black.
    const std::string objects = arc(2, 0, 20, 2400, 2400, 1200, 2400, 2400, 1200, 3600, 2400)
        + roundedBox(20, 15, 1200, 4200, 4800, 6600) + circle(20, 7200, 5400, 900);
    const std::string hpgl = plot(objects);
    ASSERT_NE(hpgl.find("FP"), std::string::npos) << hpgl;
    Placement place;
    ASSERT_TRUE(place.read(hpgl)) << hpgl;
    const Bitmap page = ours(hpgl + "PG;");
    ASSERT_GT(page.width, 0);
    struct Probe {
        const char* what;
        double x, y; // figure units
        bool ink;
    } probes[] = {
        { "wedge, above its centre", 2400, 1800, true },
        { "wedge, by its left corner", 1300, 2350, true },
        { "below the wedge", 2400, 2900, false },
        { "box, middle", 3000, 5400, true },
        // The corners' radius is 15/80 inch (225 units): these lie inside each corner's arc.
        { "box, upper left corner", 1290, 4290, true },
        { "box, lower right corner", 4710, 6510, true },
        { "outside the box's rounded corner", 1215, 4215, false },
        { "circle, centre", 7200, 5400, true },
        { "circle, inside its left side", 6350, 5400, true },
        { "outside the circle", 6400, 4600, false },
    };
    for (const Probe& p : probes) {
        int column = 0, row = 0;
        place.pixel(p.x, p.y, page.height, column, row);
        EXPECT_EQ(page.at(column, row), p.ink) << p.what << " at pixel " << column << "," << row;
    }
}

} // namespace
