// HP-GL/2 strokes with line ends, joins and single-point dots through the kernel library in the
// stand-in host: the same page whatever the strip height, and the ends the file asks for.
#include "plat/test/TempRoot.h"

#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

// Zig-zags of every line end and join, dots of every end with a narrow and a wide pen, and wide
// round, triangular and square strokes.
std::string strokePage()
{
    std::string s = "IN;SP1;PW2.5;";
    const int caps[] = { 1, 2, 3, 4 };
    for (int ci = 0; ci < 4; ++ci) {
        const int y = 1000 + ci * 1300;
        for (int join = 1; join <= 6; ++join) {
            const int x = 400 + (join - 1) * 1250;
            auto at = [](int a, int b) { return std::to_string(a) + "," + std::to_string(b); };
            s += "LA1," + std::to_string(caps[ci]) + ",2," + std::to_string(join) + ";PU" + at(x, y) + ";PD"
                + at(x + 300, y + 900) + "," + at(x + 600, y) + "," + at(x + 900, y + 700) + "," + at(x + 1000, y + 200)
                + ";PU;";
        }
    }
    for (int cap : caps) {
        const std::string x = std::to_string(600 + (cap - 1) * 1000);
        s += "PW2.5;LA1," + std::to_string(cap) + ",2,1;PU" + x + ",6400;PD" + x + ",6400;PU;";
        s += "PW20;LA1," + std::to_string(cap) + ",2,1;PU" + x + ",7400;PD" + x + ",7400;PU;";
    }
    s += "PW20;LA1,4,2,4;PU4800,7000;PD6000,7600;PU;LA1,3,2,1;PU4800,8200;PD6200,8800;PU;"
         "LA1,2,2,1;PU6600,6600;PD7000,8400,7600,7000;PU;LA1,3,2,3;PU800,8600;PD1600,9200,2400,8600,3200,9400;PU;";
    return kPjl + s + "PG;" + kEnd;
}

std::vector<char> readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The page's rows of '0' and '1'.
std::vector<std::string> rowsOf(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    std::vector<std::string> rows(size_t(h), std::string(size_t(w), '0'));
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < (w + 7) / 8; ++b) {
            const int v = in.get();
            for (int bit = 0; bit < 8 && b * 8 + bit < w; ++bit)
                rows[size_t(y)][size_t(b * 8 + bit)] = (v >> (7 - bit)) & 1 ? '1' : '0';
        }
    return rows;
}

// Ink in the box of pixels (x0..x1, y0..y1) around the plotter point (px, py) at 100 dpi.
double inkNear(const std::vector<std::string>& rows, int px, int py, int x0, int y0, int x1, int y1)
{
    // The plot's x runs down the rows from the paper's leading edge, its y across the columns.
    const int cx = int(py / 10.16f), cy = int(px / 10.16f);
    int set = 0, all = 0;
    for (int y = cy + y0; y <= cy + y1; ++y)
        for (int x = cx + x0; x <= cx + x1; ++x, ++all)
            set += rows[size_t(y)][size_t(x)] == '1';
    return all ? double(set) / all : 0;
}

} // namespace

TEST(StrokeHost, SamePageInStripsOfAnyHeight)
{
    plat::test::TempRoot root;
    int status = 0;
    const std::string section = "emulation=5 resolution=100 pens=1 line-attributes=1";
    hostrender::renderSection(root.path(), "page.plt", strokePage(), section, status, 256);
    ASSERT_EQ(status, 0);
    const std::vector<char> whole = readFile(root.path() / "page-1.pbm");
    ASSERT_GT(whole.size(), 1000u);
    for (int strip : { 1, 7, 32 }) {
        hostrender::renderSection(root.path(), "page.plt", strokePage(), section, status, strip);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(readFile(root.path() / "page-1.pbm") == whole) << strip << "-line strips";
    }
}

// A dot of a 20 mm pen (79 pixels at 100 dpi) is the pen's square, diamond or disc by its line
// end; without line attributes every dot is round.
TEST(StrokeHost, DotsTakeTheirLineEnds)
{
    struct Row {
        int cap;
        bool attributes;
        double corner; // ink towards the corner of the pen's square
    } rows[] = { { 2, true, 1.0 }, { 3, true, 0.0 }, { 4, true, 0.0 }, { 2, false, 0.0 } };
    for (const Row& r : rows) {
        plat::test::TempRoot root;
        const std::string page
            = kPjl + "IN;SP1;PW20;LA1," + std::to_string(r.cap) + ";PU3000,3000;PD3000,3000;PU;PG;" + kEnd;
        int status = 0;
        hostrender::renderSection(root.path(), "page.plt", page,
            std::string("emulation=5 resolution=100 pens=1 line-attributes=") + (r.attributes ? "1" : "0"), status);
        ASSERT_EQ(status, 0);
        const auto p = rowsOf(root.path() / "page-1.pbm");
        SCOPED_TRACE(std::to_string(r.cap) + (r.attributes ? " with attributes" : " without"));
        ASSERT_GT(p.size(), 500u);
        EXPECT_EQ(inkNear(p, 3000, 3000, -10, -10, 10, 10), 1.0);
        EXPECT_EQ(inkNear(p, 3000, 3000, 31, 31, 35, 35), r.corner);
        EXPECT_EQ(inkNear(p, 3000, 3000, -35, -35, -31, -31), r.corner);
        EXPECT_EQ(inkNear(p, 3000, 3000, 45, -5, 50, 5), 0.0);
    }
}

// Under an input window a page keeps only what the same page without the window draws inside
// it: fills, thin and wide strokes and a wide circle crossing each of the window's edges, the
// parts above and below it too (none of them may end up on the window's edge rows), in strips of
// any height.
TEST(StrokeHost, InputWindowKeepsThePageOutsideItWhite)
{
    const std::string drawing = "SP1;PA2000,3300;WG600,0,360;PW1.5;PA2000,900;CI500;PW3;PU300,1500;PD3700,2500;PU;"
                                "PW0;PU200,3800;PD3800,200;PU;PA500,2000;RA1500,2600;PG;";
    plat::test::TempRoot root;
    int status = 0;
    const std::string section = "emulation=hpgl2 resolution=100";
    hostrender::renderSection(root.path(), "page.plt", "IN;PS4000,4000;" + drawing, section, status);
    ASSERT_EQ(status, 0);
    const auto whole = rowsOf(root.path() / "page-1.pbm");
    ASSERT_GT(whole.size(), 300u);
    // The window's pixels at 100 dpi, rows counted from the top.
    const int x0 = int(1000 / 10.16), x1 = int(3000 / 10.16);
    const int y0 = int(whole.size()) - 1 - x1, y1 = int(whole.size()) - 1 - x0;
    for (int strip : { 256, 7 }) {
        hostrender::renderSection(
            root.path(), "page.plt", "IN;PS4000,4000;IW1000,1000,3000,3000;" + drawing, section, status, strip);
        ASSERT_EQ(status, 0);
        const auto windowed = rowsOf(root.path() / "page-1.pbm");
        ASSERT_EQ(windowed.size(), whole.size());
        int inked = 0;
        std::string fault;
        for (int y = 0; y < int(whole.size()) && fault.empty(); ++y)
            for (int x = 0; x < int(whole[size_t(y)].size()) && fault.empty(); ++x) {
                const bool ink = windowed[size_t(y)][size_t(x)] == '1', was = whole[size_t(y)][size_t(x)] == '1';
                const bool inside = x >= x0 + 2 && x <= x1 - 2 && y >= y0 + 2 && y <= y1 - 2;
                const bool outside = x < x0 - 2 || x > x1 + 2 || y < y0 - 2 || y > y1 + 2;
                inked += ink;
                if ((ink && !was) || (inside && ink != was) || (outside && ink))
                    fault = "pixel " + std::to_string(x) + "," + std::to_string(y) + (ink ? " inked" : " white");
            }
        EXPECT_EQ(fault, "") << strip << "-line strips";
        EXPECT_GT(inked, 5000) << strip << "-line strips";
    }
}

namespace {

// Ink at the plotter point (px, py) of a page of 200 pixels and 100 lines an inch, in the box of
// one pixel around it: the plot's x runs down the lines, its y along them.
double inkAt200x100(const std::vector<std::string>& rows, double px, double py)
{
    const int cx = int(py / 5.08), cy = int(px / 10.16);
    int set = 0, all = 0;
    for (int y = cy - 1; y <= cy + 1; ++y)
        for (int x = cx - 1; x <= cx + 1; ++x, ++all)
            set += rows[size_t(y)][size_t(x)] == '1';
    return double(set) / all;
}

} // namespace

// A page of 200 pixels and 100 lines an inch: a 10 mm pen is 79 pixels wide and 39 lines high,
// and the butt end of a line at 45 degrees on paper is square to the line on paper, not in
// pixels (the line's body, of the pen's disc round in pixels, is narrower on paper).
TEST(StrokeHost, UnequalResolutionsKeepPensAndEndsTrueOnPaper)
{
    plat::test::TempRoot root;
    const std::string page = kPjl
        + "IN;SP1;PW10;LA1,1,2,1;PU1000,1000;PD3000,3000;PU;PU4000,1000;PD6000,1000;PU;PU7000,1000;PD7000,3000;PU;PG;"
        + kEnd;
    int status = 0;
    hostrender::renderSection(root.path(), "page.plt", page,
        "emulation=5 resolution=200 line-resolution=100 pens=1 line-attributes=1", status);
    ASSERT_EQ(status, 0);
    const auto p = rowsOf(root.path() / "page-1.pbm");
    ASSERT_GT(p.size(), 500u);
    // The plot's x runs down the lines, its y along them. The line along x: 79 pixels of ink
    // across its middle line; the line along y: 39 lines of ink (below the sloped one).
    const int along = int(5000 / 10.16), across = int(2000 / 5.08);
    int lines = 0, pixels = 0;
    for (const char c : p[size_t(along)])
        pixels += c == '1';
    for (size_t y = size_t(6500 / 10.16); y < p.size(); ++y)
        lines += p[y][size_t(across)] == '1';
    EXPECT_NEAR(lines, 39, 2);
    EXPECT_NEAR(pixels, 79, 2);
    // 2.5 mm to either side of the sloped line's first point, 1 mm behind its end and 1 mm ahead.
    const double a = 100 / std::sqrt(2.0), b = 40 / std::sqrt(2.0);
    struct Probe {
        double x, y, ink;
    } probes[] = {
        { 1000 + a - b, 1000 - a - b, 0 },
        { 1000 + a + b, 1000 - a + b, 1 },
        { 1000 - a - b, 1000 + a - b, 0 },
        { 1000 - a + b, 1000 + a + b, 1 },
    };
    for (const Probe& q : probes)
        EXPECT_EQ(inkAt200x100(p, q.x, q.y), q.ink) << q.x << "," << q.y;
}

namespace {

// Renders a 400 x 400 page of the scripted language ("data" lines of `body`) with strips of
// `strip` lines on `threads` renderers (0: the host's choice) into DIR/pens-1.pbm; its rows.
std::vector<std::string> scriptedPage(
    const std::filesystem::path& dir, const std::string& body, int strip, int threads, const std::string& head = "")
{
    std::string trace;
    const std::string script = "threads " + std::to_string(threads) + "\nscripted 7\nstrip " + std::to_string(strip)
        + "\ncolor-mode 0\noutput " + (dir / "pens-%d.pbm").string() + "\n" + head
        + "section emulation=0 resolution=300\ndata page 400 400\n" + body + "data endpage\n";
    if (hostrender::runScript(dir, script, trace) != 0 || trace.find("page 1 written") == std::string::npos)
        return {};
    return rowsOf(dir / "pens-1.pbm");
}

} // namespace

// A level stroke (line 100, pixels 50 to 300) and an upright one (pixel 200, lines 150 to 350):
// the first is as many lines thick as the pen's first size, the second as many pixels wide as
// its second. A pen below the list's smallest pen size (forwarded under 59) is drawn at that
// size, whole in strips thinner than it and on several renderers (each renderer's strips reach
// the element by its widest pen); a pen of two sizes keeps both. A pen after a record of ratio
// 1/10 (an upright line through every strip) keeps that ratio: its first size is ten times its
// second, and every renderer's strips reach it by that much. The frame's transformation width is
// the smallest pen size when none is forwarded.
TEST(StrokeHost, PensAreDrawnWithTheListsSmallestPenSize)
{
    struct Row {
        const char* setup;
        int lines, pixels; // ink across the level and the upright stroke
        const char* transform = "";
    } const rows[] = {
        { "data pen 2\n", 2, 2 },
        { "data option 59 40\ndata pen 2\n", 40, 40 },
        { "data option 59 6\ndata pen 8 10\n", 8, 10 },
        { "data option 59 6\ndata pen 3 9\n", 6, 9 },
        { "data pen 3 5\n", 3, 5 },
        { "data pen 10 1\ndata line 0 390 399 390\ndata pen 6\n", 60, 7 },
        { "data pen 2\n", 6, 6, "transform width=6\n" },
        { "data option 59 3\ndata pen 2\n", 3, 3, "transform width=6\n" },
    };
    plat::test::TempRoot root;
    for (const Row& r : rows)
        for (const int strip : { 256, 8 })
            for (const int threads : { 1, 4 }) {
                SCOPED_TRACE(std::string(r.transform) + r.setup + std::to_string(strip) + "-line strips, threads "
                    + std::to_string(threads));
                const auto p = scriptedPage(root.path(),
                    std::string(r.setup) + "data line 100 50 100 300\ndata line 150 200 350 200\n", strip, threads,
                    r.transform);
                ASSERT_EQ(p.size(), 400u);
                int lines = 0, pixels = 0;
                for (const std::string& row : p)
                    lines += row[120] == '1';
                for (char c : p[250])
                    pixels += c == '1';
                EXPECT_EQ(lines, r.lines);
                EXPECT_EQ(pixels, r.pixels);
            }
}

// A filled area that runs past the page's right edge is inked up to the page's last pixel,
// whether or not the page's width is a whole number of 32-pixel words; one that ends inside the
// page inks up to the pixel before its right edge, as it does from its left edge on.
TEST(StrokeHost, FillsReachThePagesLastPixel)
{
    struct Row {
        int width;
        int right; // the polygon's right edge in pixels
        int lastInked;
    } rows[] = { { 96, 200, 95 }, { 100, 200, 99 }, { 64, 64, 63 }, { 96, 90, 89 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        SCOPED_TRACE(row.right);
        plat::test::TempRoot root;
        std::string trace;
        const std::string r = std::to_string(row.right);
        ASSERT_EQ(hostrender::runScript(root.path(),
                      "scripted 7\nstrip 8\noutput " + (root.path() / "page-%d.pbm").string()
                          + "\nsection emulation=0\ndata page " + std::to_string(row.width) + " 20\n"
                          + "data polygon evenodd 5 40 5 " + r + " 15 " + r + " 15 40\ndata endpage\n",
                      trace),
            0)
            << trace;
        const auto rows = rowsOf(root.path() / "page-1.pbm");
        ASSERT_EQ(rows.size(), 20u);
        for (int y = 6; y <= 14; ++y) {
            const std::string& line = rows[size_t(y)];
            EXPECT_EQ(line.find('1'), 40u) << y << ": " << line;
            EXPECT_EQ(line.rfind('1'), size_t(row.lastInked)) << y << ": " << line;
        }
    }
}
