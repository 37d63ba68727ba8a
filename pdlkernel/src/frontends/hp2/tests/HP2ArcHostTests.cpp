// Arcs and wedges rendered by qelpdlrender, their ink placed by the geometry of the commands:
// angles and sweeps count in user units, counterclockwise from user x towards user y, so a
// scaling that mirrors the plot mirrors them too; in polygon mode an arc is a side of the
// subpolygon it is drawn in. Pages are 200 x 100 mm at 100 dpi, user units 0 to 400 by 0 to 200.
#include "InkBitmap.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using inkmap::Bitmap;

constexpr double kPi = 3.14159265358979323846;
constexpr int kDpi = 100;

struct Point {
    double x, y;
};

Point polar(Point c, double r, double degrees)
{
    return { c.x + r * std::cos(degrees * kPi / 180), c.y + r * std::sin(degrees * kPi / 180) };
}

std::string xy(Point p)
{
    char s[64];
    std::snprintf(s, sizeof s, "%.4f,%.4f", p.x, p.y);
    return s;
}

// P1 and P2 in plotter units on the 8000 x 4000 page: user (0, 0) at P1, (400, 200) at P2.
struct Scaling {
    const char* name;
    Point p1, p2;
    std::string commands() const
    {
        return "IP" + std::to_string(int(p1.x)) + "," + std::to_string(int(p1.y)) + "," + std::to_string(int(p2.x))
            + "," + std::to_string(int(p2.y)) + ";SC0,400,0,200;";
    }
    // The page pixel (column, row from the top) of a user point.
    Point pixel(Point u, int height) const
    {
        const double px = p1.x + u.x * (p2.x - p1.x) / 400, py = p1.y + u.y * (p2.y - p1.y) / 200;
        return { px / 1016.0 * kDpi, height - py / 1016.0 * kDpi };
    }
};

const Scaling kScalings[] = {
    { "y up", { 0, 0 }, { 8000, 4000 } },
    { "y down", { 0, 4000 }, { 8000, 0 } },
    { "x to the left", { 8000, 0 }, { 0, 4000 } },
};

bool inkNear(const Bitmap& page, Point p, int reach)
{
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (page.at(int(std::lround(p.x)) + dx, int(std::lround(p.y)) + dy))
                return true;
    return false;
}

Bitmap render(const plat::test::TempRoot& root, const std::string& plot)
{
    int status = -1;
    hostrender::renderSection(root.path(), "arcs.plt", "IN;PS8000,4000;SP1;PW0.35;" + plot + "PG;",
        "emulation=5 pens=1 resolution=" + std::to_string(kDpi), status);
    EXPECT_EQ(status, 0);
    return inkmap::asRead(inkmap::readPbm(root.path() / "page-1.pbm"));
}

enum class Figure { kAA, kAR, kAT, kWG, kEW };

// One figure about the centre c of radius r, starting at `start` degrees and sweeping `sweep`.
std::string figure(Figure f, bool polygon, Point c, double r, double start, double sweep)
{
    const Point s = polar(c, r, start), m = polar(c, r, start + sweep / 2), e = polar(c, r, start + sweep);
    char angles[64];
    std::snprintf(angles, sizeof angles, "%.4f,%.4f,%.4f", r, start, sweep);
    std::string arc;
    switch (f) {
    case Figure::kAA:
        arc = "AA" + xy(c) + "," + std::to_string(int(sweep)) + ";";
        break;
    case Figure::kAR:
        arc = "AR" + xy({ c.x - s.x, c.y - s.y }) + "," + std::to_string(int(sweep)) + ";";
        break;
    case Figure::kAT:
        arc = "AT" + xy(m) + "," + xy(e) + ";";
        break;
    case Figure::kWG:
        return "PU" + xy(c) + ";WG" + angles + ";";
    case Figure::kEW:
        return "PU" + xy(c) + ";EW" + angles + ";";
    }
    if (polygon)
        return "PU" + xy(s) + ";PM0;PD;" + arc + "PU;PM2;EP;";
    return "PU" + xy(s) + ";PD;" + arc + "PU;";
}

TEST(HP2Arcs, ArcsAndWedgesTurnAsTheirUserAnglesSay)
{
    struct Row {
        const char* name;
        Figure figure;
        bool polygon;
    } rows[] = {
        { "AA", Figure::kAA, false },
        { "AR", Figure::kAR, false },
        { "AT", Figure::kAT, false },
        { "AA in polygon mode", Figure::kAA, true },
        { "AR in polygon mode", Figure::kAR, true },
        { "AT in polygon mode", Figure::kAT, true },
        { "WG", Figure::kWG, false },
        { "EW", Figure::kEW, false },
    };
    const double r = 30;
    plat::test::TempRoot root;
    for (const Scaling& scaling : kScalings) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(row.name) + ", " + scaling.name);
            // Eight figures: starting in each quadrant's first direction, turning a quarter
            // counterclockwise (top row) or clockwise (bottom row).
            std::string plot = scaling.commands();
            struct Placed {
                Point c;
                double start, sweep;
            };
            std::vector<Placed> placed;
            for (int i = 0; i < 8; ++i) {
                const Placed p { { 50.0 + 100 * (i % 4), i < 4 ? 150.0 : 50.0 }, 90.0 * (i % 4), i < 4 ? 90.0 : -90.0 };
                placed.push_back(p);
                plot += figure(row.figure, row.polygon, p.c, r, p.start, p.sweep);
            }
            const Bitmap page = render(root, plot);
            ASSERT_GT(page.width, 0);
            const bool wedge = row.figure == Figure::kWG || row.figure == Figure::kEW;
            for (const Placed& p : placed) {
                SCOPED_TRACE("start " + std::to_string(int(p.start)) + " sweep " + std::to_string(int(p.sweep)));
                const double middle = p.start + p.sweep / 2, across = p.start - p.sweep / 2;
                const auto at = [&](double radius, double degrees) {
                    return scaling.pixel(polar(p.c, radius, degrees), page.height);
                };
                if (row.figure == Figure::kWG) {
                    // Inside the wedge, and inside the quarter it would take turning the other way.
                    EXPECT_TRUE(inkNear(page, at(r / 2, middle), 0));
                    EXPECT_FALSE(inkNear(page, at(r / 2, across), 3));
                    continue;
                }
                // The arc's middle, and where the arc turning the other way would have it.
                EXPECT_TRUE(inkNear(page, at(r, middle), 2));
                EXPECT_FALSE(inkNear(page, at(r, across), 3));
                // No chord closes an arc; an outlined wedge has its two radii, the first along the
                // start angle, and nothing inside.
                EXPECT_FALSE(inkNear(page, at(r * std::cos(p.sweep / 2 * kPi / 180), middle), 3)) << "the chord";
                EXPECT_FALSE(inkNear(page, at(r * 0.5, middle), 3));
                if (wedge) {
                    EXPECT_TRUE(inkNear(page, at(r / 2, p.start), 2));
                    EXPECT_TRUE(inkNear(page, at(r / 2, p.start + p.sweep), 2));
                    EXPECT_FALSE(inkNear(page, at(r / 2, p.start - p.sweep), 3));
                }
            }
        }
    }
}

// A rounded rectangle as drawing programs write it: sides with PA and quarter arcs at the
// corners, all in one polygon, filled.
TEST(HP2Arcs, RoundedRectangleInPolygonModeFillsWhole)
{
    // User x 40 to 360, y 40 to 160, corners of radius 30.
    const double r = 30;
    const Point corners[4] = { { 330, 70 }, { 330, 130 }, { 70, 130 }, { 70, 70 } }; // arc centres
    const Point sideEnds[4] = { { 330, 40 }, { 360, 130 }, { 70, 160 }, { 40, 70 } };
    const char* const arcs[] = { "AA", "AT" };
    plat::test::TempRoot root;
    for (const Scaling& scaling : kScalings) {
        for (const char* arc : arcs) {
            SCOPED_TRACE(std::string(arc) + ", " + scaling.name);
            std::string plot = scaling.commands() + "PU70,40;PM0;PD;";
            for (int k = 0; k < 4; ++k) {
                // Each corner turns a quarter counterclockwise, from the direction k * 90 - 90.
                const double start = 90.0 * k - 90;
                plot += "PA" + xy(sideEnds[k]) + ";";
                if (std::string(arc) == "AA")
                    plot += "AA" + xy(corners[k]) + ",90;";
                else
                    plot += "AT" + xy(polar(corners[k], r, start + 45)) + "," + xy(polar(corners[k], r, start + 90))
                        + ";";
            }
            plot += "PU;PM2;FP;";
            const Bitmap page = render(root, plot);
            ASSERT_GT(page.width, 0);
            // Every pixel of the rectangle inside the arcs' centres, and of the corners' inner
            // quarters, is inked; the rectangle's own corners, outside the arcs, are not.
            int inked = 0, all = 0;
            const Point a = scaling.pixel({ 45, 45 }, page.height), b = scaling.pixel({ 355, 155 }, page.height);
            for (int y = int(std::min(a.y, b.y)); y <= int(std::max(a.y, b.y)); ++y)
                for (int x = int(std::min(a.x, b.x)); x <= int(std::max(a.x, b.x)); ++x) {
                    const Point u { (x - a.x) / (b.x - a.x) * 310 + 45, (y - a.y) / (b.y - a.y) * 110 + 45 };
                    const bool corner = (u.x < 70 || u.x > 330) && (u.y < 70 || u.y > 130);
                    if (corner)
                        continue;
                    ++all, inked += page.at(x, y);
                }
            EXPECT_EQ(inked, all);
            for (int k = 0; k < 4; ++k) {
                const double outward = 90.0 * k - 45;
                EXPECT_TRUE(inkNear(page, scaling.pixel(polar(corners[k], r * 0.8, outward), page.height), 0))
                    << "corner " << k;
                EXPECT_FALSE(inkNear(page, scaling.pixel(polar(corners[k], r * 1.3, outward), page.height), 1))
                    << "corner " << k;
            }
        }
    }
}

// CT 1 makes a circle's chord value the largest distance of a chord from the curve: CI with 90
// is then a polygon close to the circle all round. Under CT 0 the 90 is an angle: a square whose
// sides run far inside the circle at 45 degrees.
TEST(HP2Arcs, ChordToleranceModeDecidesHowACircleIsCut)
{
    plat::test::TempRoot root;
    const Point c { 4000, 2000 };
    const double r = 1600; // plotter units, 40 mm
    auto pixel = [](Point p, int height) { return Point { p.x / 1016.0 * kDpi, height - p.y / 1016.0 * kDpi }; };
    const std::pair<const char*, bool> modes[] = { { "CT0;", false }, { "CT1;", true } };
    for (const auto& [mode, closeAt45] : modes) {
        SCOPED_TRACE(mode);
        const Bitmap page = render(root, std::string(mode) + "PA4000,2000;CI1600,90;");
        ASSERT_GT(page.width, 0);
        for (int k = 0; k < 4; ++k) {
            EXPECT_TRUE(inkNear(page, pixel(polar(c, r, 90.0 * k), page.height), 10)) << k;
        }
        // 90 plotter units are 9 pixels; the square's side is 46 pixels inside.
        EXPECT_EQ(inkNear(page, pixel(polar(c, r, 45), page.height), 10), closeAt45);
    }
}

} // namespace
