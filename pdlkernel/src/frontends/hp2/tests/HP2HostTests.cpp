// PJL-prefixed HP-GL/2 page files with RTL raster run through the kernel library by the stand-in
// host in a process of its own: the sections become frames, one per page.
#include "plat/test/TempRoot.h"

#include "support/HP2Packed.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

class HP2Host : public ::testing::Test {
protected:
    std::vector<std::string> render(const std::string& page, int& status, const std::string& keys = "")
    {
        return hostrender::renderSection(
            root.path(), "page.plt", page, "emulation=5 resolution=100 pens=1 " + keys, status);
    }

    // The page's rows of '0' and '1'.
    std::vector<std::string> page(int n)
    {
        std::ifstream in(root.path() / ("page-" + std::to_string(n) + ".pbm"), std::ios::binary);
        std::string magic;
        int w = 0, h = 0;
        in >> magic >> w >> h;
        in.get();
        std::vector<std::string> rows(static_cast<size_t>(h), std::string(static_cast<size_t>(w), '0'));
        const int bytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y)
            for (int b = 0; b < bytes; ++b) {
                const int v = in.get();
                for (int bit = 0; bit < 8 && b * 8 + bit < w; ++bit)
                    rows[static_cast<size_t>(y)][static_cast<size_t>(b * 8 + bit)] = (v >> (7 - bit)) & 1 ? '1' : '0';
            }
        // As the plot is read: plotter x runs down the rows from the paper's leading edge, so the
        // page is turned a quarter counter-clockwise.
        std::vector<std::string> read(static_cast<size_t>(w), std::string(static_cast<size_t>(h), '0'));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                read[static_cast<size_t>(w - 1 - x)][static_cast<size_t>(y)]
                    = rows[static_cast<size_t>(y)][static_cast<size_t>(x)];
        return read;
    }

    plat::test::TempRoot root;
};

// Ink in a box of a page: rows y0..y1, columns x0..x1 (inclusive), as a fraction.
double ink(const std::vector<std::string>& rows, int x0, int y0, int x1, int y1)
{
    int set = 0, all = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x, ++all)
            set += rows[static_cast<size_t>(y)][static_cast<size_t>(x)] == '1';
    return all ? double(set) / all : 0;
}

const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
                         "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

// The extent of a page's ink: columns, then rows (0 when the page is blank).
std::pair<int, int> inkExtent(const std::vector<std::string>& rows)
{
    int x0 = -1, x1 = -1, y0 = -1, y1 = -1;
    for (int y = 0; y < int(rows.size()); ++y)
        for (int x = 0; x < int(rows[size_t(y)].size()); ++x)
            if (rows[size_t(y)][size_t(x)] == '1') {
                x0 = x0 < 0 ? x : std::min(x0, x), x1 = std::max(x1, x);
                y0 = y0 < 0 ? y : y0, y1 = y;
            }
    return x0 < 0 ? std::make_pair(0, 0) : std::make_pair(x1 - x0 + 1, y1 - y0 + 1);
}

// Escape E, the universal exit and a new plot begun on leaving RTL end a page with drawing, as
// PG does; on a blank page they add no page.
TEST_F(HP2Host, EscapeEAndTheUniversalExitEndADrawnPage)
{
    struct Case {
        const char* name;
        std::string between;
    };
    const Case cases[] = {
        { "PG", "PG;" },
        { "escape E",
            "\x1b"
            "E\x1b%0B" },
        { "universal exit, then escape E on the blank page",
            "\x1b%-12345X@PJL ENTER LANGUAGE=HPGL2\n\x1b"
            "E\x1b%0B" },
        { "escape E after PG",
            "PG;\x1b"
            "E\x1b%0B" },
        // Leaving RTL with -1 begins a new plot.
        { "escape % -1 B", "\x1b%0A\x1b%-1B" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int n = 1; n <= 3; ++n)
            fs::remove(root.path() / ("page-" + std::to_string(n) + ".pbm"));
        int status = -1;
        // One inch across, then one inch up.
        render(
            kPjl + "IN;SP1;PA1016,1016;PD2032,1016;" + c.between + "IN;SP1;PA1016,1016;PD1016,2032;PG;" + kEnd, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(fs::exists(root.path() / "page-2.pbm"));
        EXPECT_FALSE(fs::exists(root.path() / "page-3.pbm"));
        const auto across = inkExtent(page(1)), up = inkExtent(page(2));
        EXPECT_NEAR(across.first, 100, 3);
        EXPECT_LE(across.second, 3);
        EXPECT_LE(up.first, 3);
        EXPECT_NEAR(up.second, 100, 3);
    }
}

TEST_F(HP2Host, PagesWithRasterBecomeFrames)
{
    const std::string raster = std::string("\x1b%0A\x1b*r1A\x1b*b0M\x1b*b2W\xff\x00", 21) + "\x1b*v20W"
        + std::string(20, 'x') + "\x1b*rC\x1b%0B";
    const std::string page = kPjl
        + "IN;SP1;PW0.5;PA100,100;PD2000,100,2000,2000;AA1000,1000,90;AR-100,0,-45,2;PU;CI500;PA3000,3000;PM0;PD4000,"
          "3000,4000,4000;PM2;FP;EP;BZ3000,3000,3500,3500,4000,3000;PU;RA1500,1500;"
        + raster + "PG;SP1;PA100,100;PD200,200;PG;" + kEnd;
    int status = -1;
    const auto trace = render(page, status);
    ASSERT_EQ(status, 0);
    // The circle about the arc's end reaches past the paper's leading edge (plotter x below 0), the
    // page's top.
    const std::vector<std::string> expected
        = { "section 1", "message 2 QZ_PDL : off the page: 12% of the drawing (13 mm beyond the top edge)", "accept 1",
              "secure 1", "secured 1", "page 1 written", "accept 2", "secure 2", "secured 2", "page 2 written",
              "end of section", "exit", "stopped" };
    std::vector<std::string> got;
    for (const auto& l : trace) {
        ASSERT_EQ(l.rfind("error", 0), std::string::npos) << l;
        if (l.rfind("schedule", 0) == 0)
            EXPECT_NE(l.find("image=826x1169"), std::string::npos) << l;
        else
            got.push_back(l);
    }
    EXPECT_EQ(got, expected);
}

// Ink in a box given in plotter units on a 100 dpi page (10.16 units a pixel, rows from the top).
double inkAt(const std::vector<std::string>& rows, float x0, float y0, float x1, float y1)
{
    const float k = 1 / 10.16f;
    const int last = static_cast<int>(rows.size()) - 1;
    return ink(rows, int(x0 * k), last - int(y1 * k), int(x1 * k), last - int(y0 * k));
}

TEST_F(HP2Host, EncodedPolylinesDrawTheSamePageAsPlotCommands)
{
    const std::string head = "IN;SP1;PW0.6;";
    const std::string plotted = head
        + "PA1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;PU;PA4000,4000;PD5000,6000,6000,4000;PU;"
          "PA2000,8000;PW2;PD2500,9000;PU;";
    const std::string encoded = head + "PE<=" + packed({ 1000, 1000 })
        + packed({ 2000, 0, 0, 2000, -2000, 0, 0, -2000 }) + "<=" + packed({ 4000, 4000 })
        + packed({ 1000, 2000, 1000, -2000 }) + "<=" + packed({ 2000, 8000 }) + ";PW2;PE" + packed({ 500, 1000 }) + ";";
    int status = -1;
    render(kPjl + plotted + "PG;" + encoded + "PG;" + kEnd, status);
    ASSERT_EQ(status, 0);
    const auto first = page(1), second = page(2);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first, second);
    // The square's edge carries ink, its inside none.
    EXPECT_GT(inkAt(first, 1100, 980, 2900, 1020), 0.3);
    EXPECT_EQ(inkAt(first, 1200, 1200, 2800, 2800), 0.0);
}

TEST_F(HP2Host, BeginPlotGivesTheCopiesAndKeepsThePage)
{
    // Neither the title's length nor an empty title decides the copies or drops the page.
    struct Case {
        const char* bp;
        const char* copies;
    };
    const Case cases[] = {
        { "BP1,\"Qel-TAG-WFBWSC!1!2!3!X!JOB!\",2,3;", "copies=3" },
        { "BP;", "copies=1" },
        { "BP5,1;", "copies=1" },
    };
    for (const Case& c : cases) {
        int status = -1;
        const auto trace = render(kPjl + c.bp + "SP1;PA1000,1000;PD2000,2000;PG;" + kEnd, status);
        ASSERT_EQ(status, 0) << c.bp;
        std::string all;
        for (const auto& l : trace)
            all += l + "\n";
        EXPECT_NE(all.find(c.copies), std::string::npos) << c.bp << "\n" << all;
        EXPECT_NE(all.find("page 1 written"), std::string::npos) << c.bp << "\n" << all;
    }
}

TEST_F(HP2Host, LabelsAndFillsAreDrawn)
{
    // A solid square, a hatched one and a label, each in its own place on a sheet 297 mm wide and
    // 210 mm long (the label's y, 8,000 units, lies across the paper).
    const std::string body = "IN;SP1;PW0.3;PA1000,1000;RA5000,5000;PA6000,1000;FT3,400,45;RA7900,5000;FT;"
                             "PA1000,8000;SI0.5,0.7;LBLABEL\x03;";
    int status = -1;
    render(kPjl + body + "PG;" + kEnd, status, "width=297 length=210");
    ASSERT_EQ(status, 0);
    const auto p = page(1);
    auto box = [&](float x0, float y0, float x1, float y1) { return inkAt(p, x0, y0, x1, y1); };
    EXPECT_GT(box(1200, 1200, 4800, 4800), 0.99) << "solid";
    const double hatched = box(6200, 1200, 7800, 4800);
    EXPECT_GT(hatched, 0.01) << "hatched";
    EXPECT_LT(hatched, 0.2) << "hatched";
    // Five capitals of 0.7 cm from the pen position: ink there, none above or beside.
    const double label = box(1000, 8000, 1000 + 5 * 0.5f * 1.5f * 400, 8000 + 280);
    EXPECT_GT(label, 0.03) << "label";
    EXPECT_EQ(box(1000, 8000 + 400, 5000, 8000 + 800), 0.0) << "above the label";
    EXPECT_EQ(box(2000, 6000, 5000, 7500), 0.0) << "between the label and the square";
}

TEST_F(HP2Host, StrayBytesInRtlAreReadAsCommandsOnEveryPage)
{
    // Rasters left without escape % B: the next printable byte is reported, the chain returns to
    // HP-GL/2 and the commands after it draw. Two pages, each with its own line after the raster.
    const std::string raster = std::string("\x1b%0A\x1b*r1A\x1b*b0M\x1b*b2W\xff\x00", 21) + "\x1b*rC \r\n";
    const std::string body = "IN;SP1;PW0.5;PA1000,1000;PD3000,1000;PU;" + raster + "PA1000,3000;PD3000,3000;PU;PG;"
        + "SP1;PA1000,1000;PD3000,1000;PU;" + raster + "PA1000,5000;PD3000,5000;PU;PG;";
    int status = -1;
    const auto trace = render(kPjl + body + kEnd, status);
    ASSERT_EQ(status, 0);
    std::string all;
    for (const auto& l : trace)
        all += l + "\n";
    EXPECT_EQ(all.find("error"), std::string::npos) << all;
    EXPECT_NE(all.find("page 2 written"), std::string::npos) << all;
    EXPECT_EQ(all.find("page 3"), std::string::npos) << all;
    const auto first = page(1), second = page(2);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_GT(inkAt(first, 1200, 2980, 2800, 3020), 0.3);
    EXPECT_EQ(inkAt(first, 1200, 4900, 2800, 5100), 0.0);
    EXPECT_GT(inkAt(second, 1200, 4980, 2800, 5020), 0.3);
    EXPECT_EQ(inkAt(second, 1200, 2900, 2800, 3100), 0.0);
}

// The sizes (width x length) of the pages a trace schedules, in order.
std::vector<std::string> scheduledSizes(const std::vector<std::string>& trace)
{
    std::vector<std::string> sizes;
    for (const auto& l : trace) {
        const size_t at = l.find("image=");
        if (l.rfind("schedule", 0) == 0 && at != std::string::npos)
            sizes.push_back(
                l.substr(at + 6, l.find(' ', at) == std::string::npos ? std::string::npos : l.find(' ', at) - at - 6));
    }
    return sizes;
}

// The sheet the host gives: its length, or none for a roll without one, which the kernel takes
// as media without length: the page is then as long as the plot fitted on the roll (the long
// media's square root of two times its width), and the plot lies on it whole.
TEST_F(HP2Host, ARollWithoutALengthIsAsLongAsItsDrawing)
{
    const std::string body = "IN;SP1;PW0.5;PA1000,1000;PD11000,1000,11000,7000,1000,7000,1000,1000;PU;PG;";
    // 24,000 units (600 mm) along the paper: longer than the plot fitted on a 300 mm roll.
    const std::string line = "IN;SP1;PW0.5;PA0,1000;PD24000,7000;PU;PG;";
    struct Case {
        const char* keys;
        const std::string* drawing;
        const char* size; // width x length in pixels at 100 dpi
        bool onThePage; // no part of the drawing reported off the page
    };
    const Case cases[] = {
        { "", &body, "826x1169", true }, // none given: A4
        { "width=300 length=200", &body, "1181x787", false }, // a sheet shorter than the square
        // A length without a width: 210 mm across. Taken as no width at all, the media had no
        // room across and the section ended without a page.
        { "width=0 length=297", &body, "826x1169", true },
        { "width=300 length=0", &body, "1181x1084", true }, // a roll: to the square's far side and its pen
        { "width=300 length=0", &line, "1181x2363", true }, // to the line's end (2362.2) and its pen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.keys) + " " + *c.drawing);
        int status = -1;
        const auto trace = render(kPjl + *c.drawing + kEnd, status, c.keys);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(scheduledSizes(trace), (std::vector<std::string> { c.size }));
        bool reported = false;
        for (const std::string& l : trace) {
            reported = reported || l.find("off the page") != std::string::npos;
        }
        EXPECT_EQ(reported, !c.onThePage);
    }
    // The line is whole on the roll: inked near its far end.
    {
        int status = -1;
        render(kPjl + line + kEnd, status, "width=300 length=0");
        EXPECT_GT(inkAt(page(1), 23500, 6700, 24000, 7000), 0.0);
    }
    // On the roll the square is whole: its four sides (a 2-pixel pen in 5-pixel bands) are inked.
    int status = -1;
    render(kPjl + body + kEnd, status, "width=300 length=0");
    const auto p = page(1);
    EXPECT_GT(inkAt(p, 1100, 980, 10900, 1020), 0.2);
    EXPECT_GT(inkAt(p, 1100, 6980, 10900, 7020), 0.2);
    EXPECT_GT(inkAt(p, 980, 1100, 1020, 6900), 0.2);
    EXPECT_GT(inkAt(p, 10980, 1100, 11020, 6900), 0.2);
}

TEST_F(HP2Host, FrameAdvanceGrowsThePageAndDrawsEachFrameInItsOwnPart)
{
    // A4 at 100 dpi: a frame is the page's length, 11,880 plotter units (1,169.3 pixels), along
    // which the plot's x runs. Each frame draws the same square; FR with a value makes the next
    // frame that long.
    const std::string square = "PA1000,1000;PD3000,1000,3000,3000,1000,3000,1000,1000;PU;";
    struct Case {
        const char* section;
        const char* advance;
        std::vector<float> starts; // where each frame begins, plotter units from the leading edge
        const char* size; // the page's width x length in pixels (message 159's, taken up: 826.8 is 827)
    };
    const char* const hp2 = "emulation=5 resolution=100 pens=1";
    const Case cases[] = {
        { hp2, "FR;", { 0, 11880, 23760 }, "827x3508" },
        { hp2, "FR0;", { 0, 11880, 23760 }, "827x3508" },
        // 4,000 units: the second frame is that long, so the third starts 4,000 after it.
        { hp2, "FR4000;", { 0, 11880, 15880 }, "827x1957" },
        // HP-GL: one frame on each time.
        { "emulation=6 resolution=100", "FR;", { 0, 11880, 23760 }, "827x3508" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " " + c.advance);
        const std::string body
            = "IN;SP1;PW0.5;" + square + c.advance + square + c.advance + square + "PG;SP1;" + square + "PG;";
        int status = -1;
        const std::string file = c.section == hp2 ? kPjl + body + kEnd : body;
        const auto trace = hostrender::renderSection(root.path(), "page.plt", file, c.section, status);
        ASSERT_EQ(status, 0);
        for (const auto& l : trace)
            ASSERT_EQ(l.rfind("error", 0), std::string::npos) << l;
        // The page grows along the paper; the next page starts with the first frame again, as long
        // as the media.
        EXPECT_EQ(scheduledSizes(trace), (std::vector<std::string> { c.size, "826x1169" }));
        const auto first = page(1), second = page(2);
        ASSERT_FALSE(first.empty());
        for (float x : c.starts) {
            EXPECT_GT(inkAt(first, x + 1100, 980, x + 2900, 1020), 0.1) << "frame at " << x;
            EXPECT_EQ(inkAt(first, x + 1200, 1200, x + 2800, 2800), 0.0) << "frame at " << x;
        }
        EXPECT_GT(inkAt(second, 1100, 980, 2900, 1020), 0.1);
    }
}

TEST_F(HP2Host, FrameAdvanceKeepsWhatEarlierPartialFramesDrew)
{
    // A first frame too large for the display list goes to the host in parts at the media's
    // length; the page then grows along the paper, and the parts already rendered stay on it.
    // 2,400 strokes drawn five times over: more than the display list of the heap holds.
    std::string dense = "IN;SP1;PW0.3;";
    for (int layer = 0; layer < 5; ++layer)
        for (int i = 0; i < 2400; ++i) {
            const int x = 1000 + i % 40 * 100, y = 1000 + i / 40 * 100;
            dense += "PA" + std::to_string(x) + "," + std::to_string(y) + ";PD" + std::to_string(x + 50) + ","
                + std::to_string(y + 50) + ";PU;";
        }
    const std::string body = dense + "FR;SP1;PA1000,1000;EA3000,3000;PG;";
    std::ofstream(root.path() / "page.plt", std::ios::binary) << kPjl + body + kEnd;
    // The smallest heap the kernel's budget takes: the display list gets its whole share and the
    // kernel asks for no more.
    std::ofstream(root.path() / "script.txt")
        << "heap 6620024\nstrip 256\noutput " << (root.path() / "page-%d.pbm").string()
        << "\nsection emulation=5 resolution=100 pens=1\ndata-file " << (root.path() / "page.plt").string() << "\n";
    ASSERT_EQ(hostrender::runScript(root.path()), 0);
    std::ifstream in(root.path() / "trace.txt");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(all.find("Please, adds"), std::string::npos) << all;
    ASSERT_NE(all.find("partial"), std::string::npos) << all;
    EXPECT_EQ(all.find("error"), std::string::npos) << all;
    const auto p = page(1);
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p[0].size(), 2339u); // the page's own length as read, 2,339 pixels
    // The first frame's strokes, first and last ones drawn, and the second frame's square.
    EXPECT_GT(inkAt(p, 1000, 1000, 1050, 1050), 0.1);
    EXPECT_GT(inkAt(p, 4900, 6900, 4950, 6950), 0.1);
    EXPECT_GT(inkAt(p, 11880 + 1100, 980, 11880 + 2900, 1020), 0.1);
}

} // namespace
