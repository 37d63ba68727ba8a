// HP-GL sections rendered by the stand-in host through the kernel library in a process of its
// own, checked against an independent HP-GL rasterizer on the files both read.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Rows = std::vector<std::string>;

Rows readPbm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    Rows rows(size_t(std::max(h, 0)), std::string(size_t(std::max(w, 0)), '0'));
    const int bytes = (w + 7) / 8;
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < bytes; ++b) {
            const int v = in.get();
            for (int bit = 0; bit < 8 && b * 8 + bit < w; ++bit)
                rows[size_t(y)][size_t(b * 8 + bit)] = (v >> (7 - bit)) & 1 ? '1' : '0';
        }
    return rows;
}

// Our page as the plot is read: plotter x runs down the rows from the paper's leading edge and y
// across, so the page is turned a quarter counter-clockwise (x to the right, y up).
Rows pageAsRead(const fs::path& path)
{
    const Rows rows = readPbm(path);
    const size_t h = rows.size(), w = h ? rows[0].size() : 0;
    Rows read(w, std::string(h, '0'));
    for (size_t y = 0; y < h; ++y)
        for (size_t x = 0; x < w; ++x)
            read[w - 1 - x][y] = rows[y][x];
    return read;
}

struct Box {
    int x0 { 1 << 30 }, y0 { 1 << 30 }, x1 { -1 }, y1 { -1 };
    bool empty() const { return x1 < 0; }
};

Box inkBox(const Rows& rows)
{
    Box b;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
            if (rows[size_t(y)][size_t(x)] == '1')
                b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
    return b;
}

// The share of a's ink (inside its box) that lies within r pixels of b's ink, boxes aligned.
double covered(const Rows& a, const Box& ba, const Rows& b, const Box& bb, int r)
{
    auto at = [&](int x, int y) {
        const int bx = x - ba.x0 + bb.x0, by = y - ba.y0 + bb.y0;
        return by >= 0 && by < int(b.size()) && bx >= 0 && bx < int(b[size_t(by)].size()) && b[size_t(by)][size_t(bx)] == '1';
    };
    int ink = 0, near = 0;
    for (int y = ba.y0; y <= ba.y1; ++y)
        for (int x = ba.x0; x <= ba.x1; ++x) {
            if (a[size_t(y)][size_t(x)] != '1')
                continue;
            ++ink;
            bool found = false;
            for (int dy = -r; dy <= r && !found; ++dy)
                for (int dx = -r; dx <= r && !found; ++dx)
                    found = at(x + dx, y + dy);
            near += found;
        }
    return ink ? double(near) / ink : 0;
}

class HPHost : public ::testing::Test {
protected:
    // Renders an HP-GL section at 100 dpi; the trace lines without the strip reports.
    std::vector<std::string> render(const std::string& plot, int& status)
    {
        return hostrender::renderSection(root.path(), "plot.hpgl", plot, "emulation=6 resolution=100", status);
    }

    plat::test::TempRoot root;
};

TEST_F(HPHost, PlotsAgreeWithAnIndependentRasterizer)
{
    // Files in the subset both read: absolute and relative vectors, pens, circles, arcs,
    // rectangles, scaling, all inside the A4 page; one pen width (0.35 mm) is 1.4 pixels at 100 dpi.
    const char* plots[] = {
        "IN;SP1;PA1000,1000;PD5000,1000,5000,4000,1000,4000,1000,1000;PU;PA3000,2500;CI1000;PU;PA6000,1000;PD8000,3000;"
        "PU;",
        ("IN;SP1;PU2000,2000;PR;PD3000,0,0,3000,-3000,0,0,-3000;PU1500,1500;PA;CI800;SP2;PU5000,2000;PD5000,6000,6500,"
         "4000;"
         "PU;"),
        "IN;SP1;PA4000,4000;PD;AA4000,6000,270;PU;PA6500,4000;PD;AR0,-1500,180;PU;PA1000,1000;PD1200,7000;PU;",
        "IN;IP0,0,4000,4000;SC0,100,0,100;SP1;PA10,10;PD90,10,90,90,10,90,10,10;PU;PA50,50;PD;PR20,30;PU;",
        "IN;SP1;PA1000,1000;EA3000,2500;PA4000,1000;ER1500,2000;PA2000,5000;CI800,5;PA5000,5000;PD;AR0,800,90,10;PU;",
    };
    int index = 0;
    for (const char* plot : plots) {
        SCOPED_TRACE(plot);
        int status = -1;
        const auto trace = render(plot, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(std::count(trace.begin(), trace.end(), "page 1 written"), 1);
        const Rows ours = pageAsRead(root.path() / "page-1.pbm");

        const fs::path theirsPath = root.path() / ("other-" + std::to_string(index++) + ".pbm");
        ASSERT_EQ(plat::test::RunShell("hp2xx -q -t -m pbm -d 100 -D 100 -f " + theirsPath.string() + " "
                      + (root.path() / "plot.hpgl").string() + " >/dev/null 2>&1"),
            0);
        const Rows theirs = readPbm(theirsPath);
        const Box a = inkBox(ours), b = inkBox(theirs);
        ASSERT_FALSE(a.empty());
        ASSERT_FALSE(b.empty());
        EXPECT_NEAR(a.x1 - a.x0, b.x1 - b.x0, 2);
        EXPECT_NEAR(a.y1 - a.y0, b.y1 - b.y0, 2);
        EXPECT_GE(covered(ours, a, theirs, b, 2), 0.95);
        EXPECT_GE(covered(theirs, b, ours, a, 2), 0.95);
    }
}

// In the downloaded set nothing is defined yet: CM's fallback 1 draws each character as the
// box, 0 draws nothing; the line at the page's corner is there in both.
TEST_F(HPHost, CharacterModeFallbackDrawsUndefinedCharactersAsTheBox)
{
    auto inkOf = [&](const char* fallback) {
        int status = -1;
        const std::string plot
            = std::string("IN;SP1;PA400,400;PD1400,400;PU;CM0,") + fallback + ";CS-1;SI1,1;PA4000,4000;LBQQ\003;";
        const auto trace = render(plot, status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(std::count(trace.begin(), trace.end(), "page 1 written"), 1);
        return inkBox(pageAsRead(root.path() / "page-1.pbm"));
    };
    const Box line = inkOf("0");
    const Box boxes = inkOf("1");
    ASSERT_FALSE(line.empty());
    EXPECT_LT(line.y1 - line.y0, 5);
    EXPECT_GT(boxes.y1 - boxes.y0, 100);
    EXPECT_GT(boxes.x1 - boxes.x0, line.x1 - line.x0);
}

TEST_F(HPHost, PageAdvanceAndErrorsInOneSection)
{
    // Two pages; a plot size without values keeps the media; an unknown mnemonic and the
    // HP-GL-only commands on the way do not stop the section.
    int status = -1;
    const auto trace = render("IN;PS;SP1;PA100,100;PD2000,100;PU;XX;PG;DF;CA5;CS0;BL AB\x03OL;PA100,100;PD100,2000;PU;", status);
    // The unknown mnemonic is a warning that names it and where it stands; the pages are the file's.
    ASSERT_EQ(status, 0);
    std::ifstream errors(root.path() / "stderr.txt");
    const std::string warning((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_EQ(warning, "qelpdlrender: warning: section 1: 1 command skipped: XX (byte 34: unknown command)\n");
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "page 1 written"), 1);
    EXPECT_EQ(std::count(trace.begin(), trace.end(), "page 2 written"), 1);
    for (const std::string& line : trace)
        EXPECT_EQ(line.find("no interpreter"), std::string::npos) << line;
    const Box first = inkBox(pageAsRead(root.path() / "page-1.pbm"));
    const Box second = inkBox(pageAsRead(root.path() / "page-2.pbm"));
    // A horizontal line of 1900 plotter units (47.5 mm) on page 1, a vertical one on page 2.
    EXPECT_NEAR(first.x1 - first.x0, 187, 3);
    EXPECT_LE(first.y1 - first.y0, 2);
    EXPECT_NEAR(second.y1 - second.y0, 187, 3);
    EXPECT_LE(second.x1 - second.x0, 2);
}

// The page advances of HP-GL end the page as PG does: a horizontal line on page 1, a vertical
// one on page 2.
TEST_F(HPHost, AdvanceFullPageHalfPageAndNotReadyEndThePage)
{
    for (const char* advance : { "AF;", "AH;", "NR;" }) {
        SCOPED_TRACE(advance);
        for (int n = 1; n <= 3; ++n)
            fs::remove(root.path() / ("page-" + std::to_string(n) + ".pbm"));
        int status = -1;
        render(std::string("IN;SP1;PA100,100;PD2000,100;PU;") + advance + "SP1;PA100,100;PD100,2000;PU;", status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(root.path() / "page-2.pbm"));
        EXPECT_FALSE(fs::exists(root.path() / "page-3.pbm"));
        const Box first = inkBox(pageAsRead(root.path() / "page-1.pbm"));
        const Box second = inkBox(pageAsRead(root.path() / "page-2.pbm"));
        EXPECT_NEAR(first.x1 - first.x0, 187, 3);
        EXPECT_LE(first.y1 - first.y0, 2);
        EXPECT_NEAR(second.y1 - second.y0, 187, 3);
        EXPECT_LE(second.x1 - second.x0, 2);
    }
}

// The user-defined fills: FT 5 draws the lines of FT 3 cut by the UF gaps (1, 3: a second line a
// quarter of the spacing after each), FT 6 without gaps the lines of FT 3.
TEST_F(HPHost, UserDefinedFillsCutTheHatchLinesByTheirGaps)
{
    // The hatch lines a scan down the rectangle's middle column crosses.
    auto lines = [&](const std::string& fill) {
        int status = -1;
        render("IN;SP1;PA1000,1000;" + fill + "RA3000,3000;PU;", status);
        EXPECT_EQ(status, 0) << fill;
        const Rows rows = pageAsRead(root.path() / "page-1.pbm");
        const Box box = inkBox(rows);
        const size_t x = size_t(box.x0 + box.x1) / 2;
        int runs = 0;
        bool inked = false;
        for (int y = box.y0; y <= box.y1; ++y) {
            const bool now = rows[size_t(y)][x] == '1';
            runs += now && !inked;
            inked = now;
        }
        return runs;
    };
    const int plain = lines("FT3,200,0;");
    EXPECT_NEAR(plain, 10, 1);
    EXPECT_EQ(lines("UF1,3;FT5,200,0;"), 2 * plain);
    EXPECT_EQ(lines("FT6,200,0;"), plain);
    // A negative gap is refused and the fill stays as it was.
    EXPECT_EQ(lines("FT3,200,0;UF-1,3;"), plain);
}

TEST_F(HPHost, LabelsStandOnTheCurrentPoint)
{
    // Capitals 1 cm high from (25, 25) mm: the ink starts at pixel 98 across and its baseline is
    // 98 pixels above the bottom of the page; five characters advance 1.5 widths each.
    int status = -1;
    const auto trace = render("IN;SP1;SI0.5,1;PA1000,1000;LBHELLO\x03", status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(std::count(trace.begin(), trace.end(), "page 1 written"), 1);
    const Rows page = pageAsRead(root.path() / "page-1.pbm");
    const Box box = inkBox(page);
    EXPECT_NEAR(box.x0, 98, 4);
    EXPECT_NEAR(box.y1, int(page.size()) - 1 - 98, 3);
    EXPECT_NEAR(box.y1 - box.y0, 39, 5);
    EXPECT_NEAR(box.x1 - box.x0, 4 * 29.5 + 19.7, 8);
}

} // namespace
