// Pages in the part of HP-GL/2 that hp2xx also reads, rendered by qelpdlrender (kernel and host
// in a process of their own) and by hp2xx at the same resolution: the ink boxes agree within a
// pen width and each ink set lies, to 95 % at least, within the other dilated by a pen width.
// A page that sets its own size (PS) is placed the same whatever the host's default page size.
#include "InkBitmap.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using inkmap::Bitmap;
using inkmap::Box;
using inkmap::dilate;
using inkmap::fromLowerLeft;
using inkmap::inkBox;
using inkmap::readPbm;
using inkmap::within;

// A page of primitives from a fixed seed, in the commands both programs read.
std::string plot(unsigned seed, int count, float penMm)
{
    std::mt19937 random(seed);
    auto coordinate = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    std::ostringstream s;
    s << "IN;SP1;PW" << penMm << ";LT;";
    for (int i = 0; i < count; ++i) {
        const int kind = coordinate(0, 9);
        if (kind == 0)
            s << "SP" << coordinate(1, 2) << ";PW" << penMm << ";";
        // Every figure stays on the sheet: hp2xx widens its picture to take in what falls off.
        const int x = coordinate(2000, 9000), y = coordinate(1800, 6400);
        s << "PU;PA" << x << "," << y << ";";
        switch (kind) {
        case 0:
        case 1:
            s << "PD" << coordinate(1000, 10000) << "," << coordinate(800, 7200) << "," << coordinate(1000, 10000)
              << "," << coordinate(800, 7200) << ";";
            break;
        case 2:
            s << "PR;PD" << coordinate(-800, 800) << "," << coordinate(-800, 800) << "," << coordinate(-800, 800) << ","
              << coordinate(-800, 800) << ";PA;";
            break;
        case 3:
            s << "CI" << coordinate(100, 700) << ";";
            break;
        case 4:
            s << "PD;AA" << x + coordinate(-600, 600) << "," << y + coordinate(-600, 600) << ","
              << coordinate(-270, 270) << ";";
            break;
        case 5:
            s << "PD;AR" << coordinate(-600, 600) << "," << coordinate(-600, 600) << "," << coordinate(-270, 270)
              << ";";
            break;
        case 6:
            s << "EA" << coordinate(1000, 10000) << "," << coordinate(800, 7200) << ";";
            break;
        case 7:
            s << "RA" << coordinate(1000, 10000) << "," << coordinate(800, 7200) << ";";
            break;
        case 8:
            s << "ER" << coordinate(-900, 900) << "," << coordinate(-900, 900) << ";";
            break;
        default:
            s << "RR" << coordinate(-900, 900) << "," << coordinate(-900, 900) << ";";
            break;
        }
    }
    s << "PU;SP0;";
    return s.str();
}

TEST(HP2Compare, InkAgreesWithHp2xx)
{
    struct Case {
        unsigned seed;
        int count;
        float penMm;
        int dpi;
    };
    // (Seed 2 is left out: hp2xx draws nothing for its filled rectangle PA2038,3544;RA7557,883,
    // in that page and alone.)
    const Case cases[] = { { 1, 12, 0.35f, 150 }, { 4, 40, 0.5f, 100 }, { 5, 40, 0.5f, 100 }, { 6, 40, 0.5f, 100 },
        { 3, 25, 1.0f, 200 } };
    for (const Case& c : cases) {
        plat::test::TempRoot root;
        const std::string body = plot(c.seed, c.count, c.penMm);
        std::ofstream(root.path() / "plot.hpgl") << body << "\n";
        std::ofstream(root.path() / "page.plt", std::ios::binary)
            << "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
               "E\x1b%0B"
            << body << "PG;\x1b%-12345X@PJL EOJ\n";
        std::ofstream(root.path() / "script.txt")
            << "strip 256\noutput " << (root.path() / "ours-%d.pbm").string()
            << "\nsection emulation=5 pens=1 width=210 length=297 resolution=" << c.dpi << "\ndata-file "
            << (root.path() / "page.plt").string() << "\n";
        ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender "
                      + (root.path() / "script.txt").string() + " " + (root.path() / "trace.txt").string()),
            0);
        // The whole A4 sheet, plotter x along it (11,880 units = 297 mm) and y across (8,400 units
        // = 210 mm), at true size; ours is read turned so that x runs to the right as in hp2xx's.
        ASSERT_EQ(plat::test::RunShell("cd " + root.path().string() + " && hp2xx -q -m pbm -t -d "
                      + std::to_string(c.dpi) + " -x 0 -X 11880 -y 0 -Y 8400 -f theirs.pbm plot.hpgl > hp2xx.log 2>&1"),
            0);
        const Bitmap theirs = readPbm(root.path() / "theirs.pbm");
        const Bitmap ours
            = fromLowerLeft(inkmap::asRead(readPbm(root.path() / "ours-1.pbm")), theirs.width, theirs.height);
        ASSERT_GT(theirs.width, 0);
        const int pen = int(std::ceil(c.penMm / 25.4 * c.dpi)) + 2;
        const Box a = inkBox(ours), b = inkBox(theirs);
        ASSERT_GE(a.x1, 0) << "seed " << c.seed;
        EXPECT_LE(std::abs(a.x0 - b.x0), pen) << "seed " << c.seed;
        EXPECT_LE(std::abs(a.y0 - b.y0), pen) << "seed " << c.seed;
        EXPECT_LE(std::abs(a.x1 - b.x1), pen) << "seed " << c.seed;
        EXPECT_LE(std::abs(a.y1 - b.y1), pen) << "seed " << c.seed;
        EXPECT_GE(within(ours, dilate(theirs, pen)), 0.95) << "seed " << c.seed;
        EXPECT_GE(within(theirs, dilate(ours, pen)), 0.95) << "seed " << c.seed;
    }
}

// Runs qelpdlrender over DIR/page.plt with the section's keys; pages DIR/ours-N.pbm.
void renderOurs(const fs::path& dir, const std::string& keys)
{
    std::ofstream(dir / "script.txt") << "strip 256\noutput " << (dir / "ours-%d.pbm").string()
                                      << "\nsection emulation=5 pens=1 " << keys << "\ndata-file "
                                      << (dir / "page.plt").string() << "\n";
    ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + (dir / "script.txt").string() + " "
                  + (dir / "trace.txt").string()),
        0);
}

TEST(HP2Compare, PlotSizeMakesThePageWhateverTheDefaultSize)
{
    // An A0 landscape plot (PS 1189 x 841 mm): a frame 10 mm inside the sheet, a diagonal from
    // near its lower-left corner and a circle near its upper right, at 25 dpi.
    const int dpi = 25;
    const std::string body = "IN;PS47560,33640;SP1;PW0.35;PU400,400;PD47160,400,47160,33240,400,33240,400,400;"
                             "PU1200,1200;PD12000,9000;PU40000,26000;CI3000;PU;SP0;";
    plat::test::TempRoot root;
    std::ofstream(root.path() / "plot.hpgl") << body << "\n";
    std::ofstream(root.path() / "page.plt", std::ios::binary) << body << "PG;";
    ASSERT_EQ(plat::test::RunShell("cd " + root.path().string() + " && hp2xx -q -m pbm -t -d " + std::to_string(dpi)
                  + " -x 0 -X 47560 -y 0 -Y 33640 -f theirs.pbm plot.hpgl > hp2xx.log 2>&1"),
        0);
    const Bitmap theirs = readPbm(root.path() / "theirs.pbm");
    ASSERT_GT(theirs.width, 0);
    struct Row {
        const char* keys; // the section's default page size and PS type
        const char* size; // the page in pixels
        bool whole; // the plot makes the page
    } rows[] = {
        { "width=841 length=1189", "1171x828", true }, // A0 portrait
        { "width=1189 length=841", "1171x828", true }, // A0 landscape
        { "", "1171x828", true }, // none: the front-end's own (A4)
        { "ps-type=1", "292x206", false }, // the PS type keeps the default page (A4, read turned)
    };
    std::vector<uint8_t> first;
    for (const Row& r : rows) {
        SCOPED_TRACE(r.keys);
        renderOurs(root.path(), std::string(r.keys) + " resolution=" + std::to_string(dpi));
        std::ifstream in(root.path() / "ours-1.pbm", std::ios::binary);
        const std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        const Bitmap ours = inkmap::asRead(readPbm(root.path() / "ours-1.pbm"));
        EXPECT_EQ(std::to_string(ours.width) + "x" + std::to_string(ours.height), r.size);
        if (!r.whole)
            continue;
        // The same pixels every time.
        if (first.empty())
            first = bytes;
        else
            EXPECT_TRUE(bytes == first);
        // Where hp2xx puts the plot, within a pen width.
        const Bitmap placed = fromLowerLeft(ours, theirs.width, theirs.height);
        const int pen = 2;
        const Box a = inkBox(placed), b = inkBox(theirs);
        ASSERT_GE(a.x1, 0);
        EXPECT_LE(std::abs(a.x0 - b.x0), pen);
        EXPECT_LE(std::abs(a.y0 - b.y0), pen);
        EXPECT_LE(std::abs(a.x1 - b.x1), pen);
        EXPECT_LE(std::abs(a.y1 - b.y1), pen);
        EXPECT_GE(within(placed, dilate(theirs, pen)), 0.95);
        EXPECT_GE(within(theirs, dilate(placed, pen)), 0.95);
    }
}

} // namespace
