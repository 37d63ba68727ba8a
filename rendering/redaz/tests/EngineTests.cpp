// The HP-GL/2 engine over page files read through the buffered reader: the analysed page (plot
// size, inked box, nothing-drawn) for hand-computed pages, the page-ending rules, and that any
// file ends the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <tuple>
#include <vector>

#include "RecordingInterpreter.h"
#include "engine/QuorbHP2.h"
#include "plat/test/TempRoot.h"
#include "redaz/hp2/HP2Mnemonics.h"
#include "support/HP2Packed.h"
#include "support/HostRender.h"

namespace rip::test {
namespace {

struct Analysis {
    std::uint32_t run { 0 };
    std::size_t calls { 0 };
    PageAnalysisResult page;
};

class EngineTest : public ::testing::Test {
protected:
    Analysis Analyse(const std::string& bytes)
    {
        PageFile file(m_root.path(), bytes);
        Analysis a;
        QuorbHP2 engine(EngineSettings {}, file.stream(), a.page);
        do {
            a.run = engine.Run();
            ++a.calls;
        } while (a.run == 0 && a.calls < 4 * bytes.size() + 64);
        return a;
    }

    plat::test::TempRoot m_root;
};

// The analysed page as the result record gives it: plot size, inked box in page axes (x along
// a raster row, exclusive right and bottom), whether anything was drawn.
struct Expected {
    std::uint32_t width { 0 };
    std::uint32_t height { 0 };
    std::int32_t box[4] {};
    std::uint8_t inked { 0 };
};

struct PageCase {
    const char* name;
    std::string page;
    Expected expected;
};

// One plotter unit is 0.025 mm: 100 units are 59.06 device pixels at 600 dpi. PW0 draws one
// pixel wide, so a line from 100,100 to 200,200 covers pixels 59 to 118. Pen 0 is white: the
// pages draw with pen 1.
const PageCase kPages[] = {
    { "empty file", "", {} },
    { "first PG on an empty page ignored, second ends the page", "IN;PG;SP1;PW0;PA100,100;PD200,200;PG;PA0,0;PD5,5;",
        { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "BP then PG ends the page with nothing drawn", "BP;PG;SP1;PA0,0;PD5,5;", {} },
    { "RP ends a page as PG does", "IN;SP1;PW0;PA100,100;PD200,200;RP;PA0,0;PD5,5;",
        { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "PS after drawing sets both sizes", "IN;SP1;PW0;PA100,100;PD200,200;PS1000,2000;",
        { 1182, 591, { 59, 59, 119, 119 }, 1 } },
    { "PS with a length only", "IN;SP1;PW0;PA100,100;PD200,200;PS1000;", { 0, 591, { 59, 59, 119, 119 }, 1 } },
    { "a label draws nothing", "IN;SP1;PW0;PA100,100;PD200,200;LBHELLO\x03;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "a label longer than the token buffer is dropped, not a failure",
        "IN;SP1;PW0;PA100,100;PD200,200;LB" + std::string(600, 'A') + "\x03;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "DT sets the label terminator", "IN;SP1;PW0;DT#;LBAB#PA100,100;PD200,200;", { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "CP moves two cells across and one line up", "IN;SP1;PW0;PA1000,1000;CP2,1;PD;",
        { 0, 0, { 785, 794, 786, 795 }, 1 } },
    { "output commands change nothing", "IN;SP1;PW0;PA100,100;PD200,200;OI;OS;OE;OH;OP;",
        { 0, 0, { 59, 59, 119, 119 }, 1 } },
    { "unknown and extra parameters do not stop the analysis", "IN;SP1;PW0;ZZ1,2;PA1,2,3;PA100,100;PD200,200;",
        { 0, 0, { 59, 59, 119, 119 }, 1 } },
    // Fewer bytes than the sixteen that start the page data: parsed all the same.
    { "a page shorter than the header skip", "SP1;PW0;PD9,9;", { 0, 0, { 0, 0, 6, 6 }, 1 } },
    { "pen-up moves only", "IN;PS4000,4000;SP1;PA100,100;PU200,200;", { 2363, 2363, {}, 0 } },
    { "a dot with a five-pixel pen", "IN;SP1;PW0.21167;PA1000,1000;PD;", { 0, 0, { 589, 589, 594, 594 }, 1 } },
    { "a solid fill has no pen overhang", "IN;PS4000,4000;SP1;PA1000,1000;RA2000,2000;",
        { 2363, 2363, { 591, 591, 1182, 1182 }, 1 } },
    { "a white solid fill counts", "IN;PS4000,4000;PA1000,1000;RA2000,2000;",
        { 2363, 2363, { 591, 591, 1182, 1182 }, 1 } },
    { "a hatched fill measures its hatch lines with the pen", "IN;PS4000,4000;SP1;FT3,100;PA1000,1000;RA2000,2000;",
        { 2363, 2363, { 587, 587, 1127, 1186 }, 1 } },
    // Opaque (TR0): the hatched figure's area is cleared first, so the polygon counts as well.
    { "an opaque hatched fill adds its area", "IN;PS4000,4000;TR0;SP1;FT3,100;PA1000,1000;RA2000,2000;",
        { 2363, 2363, { 587, 587, 1182, 1186 }, 1 } },
    // Dashes of a twentieth of a millimetre fall on one pixel each: they count as dots, with the
    // pen's overhang on every side, as the solid line of the same pen does.
    { "a solid line of a 0.35 mm pen", "IN;PS4000,4000;SP1;PW0.35;PA1000,1000;PD2000,1000;",
        { 2363, 2363, { 587, 587, 596, 1186 }, 1 } },
    { "a line of dashes shorter than a pixel", "IN;PS4000,4000;SP1;PW0.35;LT2,0.05;PA1000,1000;PD2000,1000;",
        { 2363, 2363, { 587, 587, 596, 1186 }, 1 } },
    { "a circle", "IN;PS4000,4000;SP1;PW0;PA1000,1000;CI500;", { 2363, 2363, { 295, 295, 887, 887 }, 1 } },
    { "strokes are clipped to the input window", "IN;PS4000,4000;SP1;PW0;IW0,0,1500,1500;PA1000,1000;PD2000,2000;",
        { 2363, 2363, { 591, 591, 887, 887 }, 1 } },
    { "a white pen leaves no ink where it is transparent", "IN;PS4000,4000;SP0;PW0;PA100,100;PD200,200;",
        { 2363, 2363, {}, 0 } },
    { "a white pen counts where it is opaque", "IN;PS4000,4000;TR0;SP0;PW0;PA100,100;PD200,200;",
        { 2363, 2363, { 59, 59, 119, 119 }, 1 } },
    { "ink wholly outside the page is no inked area", "IN;PS4000,4000;SP1;PW0;PA5000,5000;PD6000,6000;",
        { 2363, 2363, {}, 0 } },
    { "FR advances by the frame's length", "IN;PS4000,4000;SP1;PW0;PA100,100;PD200,200;FR;",
        { 2363, 4725, { 59, 59, 119, 119 }, 1 } },
    { "FR advances by a distance", "IN;PS4000,4000;SP1;PW0;PA100,100;PD200,200;FR1000;",
        { 2363, 2953, { 59, 59, 119, 119 }, 1 } },
    // Two rows of 16 pixels at 300 dpi: 4 device rows of 32 pixels, the box's image rectangle
    // reaching to the far corner inclusive.
    { "an RTL raster block counts by its rectangle",
        "IN;PS4000,4000;\x1b%1A\x1b*t300R\x1b*r16S\x1b*r1A\x1b*b2W\xff\xff\x1b*b2W\xff\xff\x1b*rC\x1b%0B",
        { 2363, 2363, { 0, 0, 33, 5 }, 1 } },
    { "strokes drawn before a window change keep the old window",
        "IN;PS4000,4000;SP1;PW0;IW0,0,1500,1500;PA1000,1000;PD2000,2000;IW;PU;",
        { 2363, 2363, { 591, 591, 887, 887 }, 1 } },
    // PS with a length only leaves the frame's 300 m as the width, so the plot is turned and its
    // origin lies at the far side of the frame: ink there still counts.
    { "PS with a length only before drawing", "IN;PS4000;SP1;PW0;PA100,100;PD200,200;",
        { 0, 2363, { 7086496, 59, 7086556, 119 }, 1 } },
    { "without PS the page is the frame", "IN;SP1;PW0;PA30000,30000;PD40000,40000;",
        { 0, 0, { 17717, 17717, 23623, 23623 }, 1 } },
    // SM draws its symbol at each point, pen up or down, in the default font. The label
    // commands do not change the symbols of the analysis.
    { "symbols with the pen up", "IN;PS4000,4000;SP1;PW0;SM*;PA1000,1000,2000,1500;PU;",
        { 2363, 2363, { 552, 562, 913, 1196 }, 1 } },
    { "symbols keep their font through DI and SS", "IN;PS4000,4000;SP1;PW0;DI0,1;SS;SM*;PA1000,1000,2000,1500;PU;",
        { 2363, 2363, { 552, 562, 913, 1196 }, 1 } },
    { "the page area clips the reported box", "IN;PS1000,1000;SP1;PW0;PA500,500;PD3000,3000;",
        { 591, 591, { 295, 295, 591, 591 }, 1 } },
    // PS without a size leaves the largest page (7 million pixels); RA hundreds of millions of
    // units long, hatched every 10 units and run again after each stray byte before it, is
    // measured without walking every hatch line.
    { "a hatched fill far past the page",
        std::string("IN\1\1;PS4000,4000;PS;\377\377\377\377\3770") + std::string(7, '\0')
            + "MSP1;#FT3,10;RA1p0,300\201ggg0" + std::string(23, '\0') + ";RA300,453303300,453gg0;R",
        { 0, 0, { 0, 0, 7086614, 182 }, 1 } },
};

TEST_F(EngineTest, AnalysedPages)
{
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.name);
        const Analysis a = Analyse(c.page);
        const PageAnalysisResult& r = a.page;
        EXPECT_EQ(a.run, 1u);
        EXPECT_EQ(r.widthInDots, c.expected.width);
        EXPECT_EQ(r.heightInDots, c.expected.height);
        EXPECT_EQ(r.resolutionX, 600u);
        EXPECT_EQ(r.resolutionY, 600u);
        EXPECT_EQ(r.inkedX0, c.expected.box[0]);
        EXPECT_EQ(r.inkedY0, c.expected.box[1]);
        EXPECT_EQ(r.inkedX1, c.expected.box[2]);
        EXPECT_EQ(r.inkedY1, c.expected.box[3]);
        EXPECT_EQ(r.hasInkedArea, c.expected.inked);
        EXPECT_EQ(r.flag2, c.expected.inked ? 0 : 1);
    }
}

// The plot size clips what is drawn; PS without a size returns the page to none, as on a page
// without PS. The second stroke, drawn with another pen, lies wholly below and left of the page:
// a plot size clips it away, without one only the page area cuts the box, at the page's corner.
TEST_F(EngineTest, PlotSizeClip)
{
    const std::string strokes = "SP1;PW0;PA100,100;PD200,200;PU;SP2;PW0;PA-5000,-5000;PD-4000,-4000;";
    const PageCase cases[] = {
        { "a plot size", "IN;PS4000,4000;" + strokes, { 2363, 2363, { 59, 59, 119, 119 }, 1 } },
        { "no PS", "IN;" + strokes, { 0, 0, { 0, 0, 119, 119 }, 1 } },
        { "PS without a size after one", "IN;PS4000,4000;PS;" + strokes, { 0, 0, { 0, 0, 119, 119 }, 1 } },
    };
    for (const PageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const PageAnalysisResult r = Analyse(c.page).page;
        EXPECT_EQ(r.widthInDots, c.expected.width);
        EXPECT_EQ(r.heightInDots, c.expected.height);
        EXPECT_EQ((std::vector<std::int32_t> { r.inkedX0, r.inkedY0, r.inkedX1, r.inkedY1 }),
            (std::vector<std::int32_t> { c.expected.box[0], c.expected.box[1], c.expected.box[2], c.expected.box[3] }));
        EXPECT_EQ(r.hasInkedArea, c.expected.inked);
    }
}

// A token buffer that cannot hold a number or a string is no syntax error: the run ends failed at
// once, with the ink drawn before it left out of the record (the analyzer reads it only on 1).
TEST_F(EngineTest, FullTokenBufferFailsTheRun)
{
    const std::string drawn = "IN;PS4000,4000;SP1;PW0;PA100,100;PD200,200;";
    const struct {
        const char* name;
        std::string page;
    } cases[] = {
        { "a number", drawn + "PA" + std::string(600, '1') + ",0;PD300,300;PG;" },
        { "a picture name", drawn + "BP1,\"" + std::string(600, 'x') + "\";PG;" },
        { "before anything is drawn", "IN;PD" + std::string(513, '2') + ";" + drawn },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Analysis a = Analyse(c.page);
        EXPECT_EQ(a.run, result::kBufferFull);
        EXPECT_EQ(a.page.resolutionX, 0u);
        EXPECT_EQ(a.page.hasInkedArea, 0);
        EXPECT_EQ(a.page.inkedX1, 0);
    }
}

// The logical operation given in RTL reaches the drawing mode when RTL is left: a white pen
// counts as ink in draw mode 0 (operation 32) and is dropped in draw mode 6 (operation 204).
TEST_F(EngineTest, LeavingRtlTakesTheLogicalOperation)
{
    const std::string white = "SP0;PW0;PA100,100;PD200,200;";
    const std::string rtl = "IN;PS4000,4000;\x1b%1A\x1b*l";
    struct Row {
        const char* name;
        std::string page;
        std::uint8_t inked;
    } rows[] = {
        { "operation 32", rtl + "32O\x1b%0B" + white, 1 },
        { "operation 204 after MC1,32", "IN;PS4000,4000;MC1,32;\x1b%1A\x1b*l204O\x1b%0B" + white, 0 },
        { "MC1,32 alone", "IN;PS4000,4000;MC1,32;" + white, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Analysis a = Analyse(row.page);
        EXPECT_EQ(a.run, 1u);
        EXPECT_EQ(a.page.hasInkedArea, row.inked);
    }
}

// Result words of the RIP's own command behaviours on an empty page.
TEST_F(EngineTest, CommandResults)
{
    struct Row {
        const char* mnemonic;
        std::vector<float> numbers;
        std::uint32_t expected;
    };
    const Row rows[] = {
        { "OI", { 1 }, result::kCommandDone },
        { "OE", {}, result::kCommandDone },
        { "DC", { 1 }, result::kCommandDone | result::kTooMany },
        { "OD", {}, result::kCommandDone },
        { "NR", {}, result::kCommandDone },
        { "NR", { -1 }, result::kOutOfRange },
        { "NR", { 1, 2 }, result::kTooMany },
        { "MG", {}, 0 },
        { "FI", { 1 }, result::kIgnored },
        { "LB", {}, 0 },
        { "PE", {}, result::kBadCommand },
        { "PG", {}, 0 },
        { "PG", { 1, 2 }, result::kTooMany },
        { "RP", {}, 0 },
        { "CT", { 2 }, result::kBadCommand },
        { "DF", { 1 }, result::kTooMany },
        { "BP", { 6, 1 }, result::kOutOfRange },
        { "BP", { 3, 2 }, result::kOutOfRange },
        { "BP", { 5, 1 }, result::kCommandDone },
        { "PS", { 0 }, result::kOutOfRange },
    };
    PageFile file(m_root.path(), "");
    PageAnalysisResult page;
    QuorbHP2 engine(EngineSettings {}, file.stream(), page);
    for (const Row& row : rows) {
        CommandRecord record;
        record.tag = static_cast<std::uint16_t>(LookupMnemonic(Mnemonic(row.mnemonic[0], row.mnemonic[1])));
        for (float n : row.numbers)
            record.addNumber(n);
        EXPECT_EQ(engine.interpreter().execute(record), row.expected) << row.mnemonic << " " << row.numbers.size();
    }
    // After BP a PG ends the page although nothing was drawn.
    CommandRecord pg;
    pg.tag = static_cast<std::uint16_t>(LookupMnemonic(Mnemonic('P', 'G')));
    EXPECT_EQ(engine.interpreter().execute(pg), result::kEndOfPage | result::kCommandDone);
}

// The polygon store holds 17,500 vertices; the next one is refused with 0x800 and the buffer
// keeps what it has.
TEST(AnalysisLayer, PolygonStoreLimit)
{
    BoundingBox box;
    AnalysisLayer layer(box);
    layer.take();
    layer.polygonMode(0);
    std::uint32_t status = 0;
    for (int i = 0; status == 0 && i < 20000; ++i) {
        layer.lineTo(static_cast<float>(i % 100), static_cast<float>(i / 100));
        status = layer.take();
    }
    EXPECT_EQ(status, result::kPolygonFull);
    EXPECT_EQ(layer.vurn().polygonBuffer().vertexCount(), 17500u);
}

// The ink box as drawn reaches left of the page; the clipped one starts at the page's edge.
TEST(AnalysisLayer, InkBoxesAsDrawnAndClipped)
{
    BoundingBox box;
    AnalysisLayer layer(box);
    IntRect drawn, clipped;
    layer.getInkBox(drawn);
    EXPECT_EQ(drawn.x0, IntRect::kEmptyLow); // nothing inked yet
    layer.moveTo(-500, 100);
    layer.lineTo(300, 200);
    layer.flushPath();
    layer.take();
    layer.getInkBox(drawn);
    layer.getClippedInkBox(clipped);
    ASSERT_NE(drawn.x0, IntRect::kEmptyLow);
    EXPECT_LT(drawn.x0, 0);
    EXPECT_GE(clipped.x0, 0);
    EXPECT_GT(drawn.x1 - drawn.x0, clipped.x1 - clipped.x0);
    layer.resetInkBox();
    layer.getInkBox(drawn);
    EXPECT_EQ(drawn.x0, IntRect::kEmptyLow);
}

// A label's strokes reach the box as paths and mark the page drawn; a carriage return and line
// feed only move the pen to the next line's start.
TEST(AnalysisLayer, LabelsInkTheBoxAndMoveThePen)
{
    BoundingBox box;
    AnalysisLayer layer(box);
    layer.take();
    IntRect drawn;
    layer.moveTo(1000, 1000);
    layer.saveLabelStart();
    layer.drawLabel("\r\n", 2);
    layer.flushPath();
    layer.getInkBox(drawn);
    EXPECT_EQ(drawn.x0, IntRect::kEmptyLow);
    EXPECT_TRUE(layer.nothingDrawn());
    float x = 0, y = 0;
    layer.currentPoint(x, y);
    EXPECT_NEAR(x, 1000, 0.5); // back at the line's start
    layer.drawLabel("HX", 2);
    layer.flushPath();
    layer.take();
    layer.getInkBox(drawn);
    ASSERT_NE(drawn.x0, IntRect::kEmptyLow);
    EXPECT_FALSE(layer.nothingDrawn());
    EXPECT_GT(drawn.x1 - drawn.x0, 10);
}

std::string Pjl(const std::string& body)
{
    return "\x1b%-12345X@PJL JOB NAME=\"x\"\r\n@PJL ENTER LANGUAGE=HPGL2\r\n" + body + "\x1b%-12345X@PJL EOJ\r\n";
}

// The same path as PA/PD, as an encoded polyline and behind a PJL header gives one box.
TEST_F(EngineTest, SamePathSameBox)
{
    const std::string head = "IN;PS4000,4000;SP1;PW0.5;LA1,4,2,2;";
    const std::string plain = head + "PA1000,1000;PD2000,1000,2000,3000,1500,2500;PU;";
    const std::string encoded = head + "PE<=" + packed({ 1000, 1000, 1000, 0, 0, 2000, -500, -500 }) + ";";
    const Analysis a = Analyse(plain);
    ASSERT_EQ(a.run, 1u);
    ASSERT_EQ(a.page.hasInkedArea, 1);
    for (const std::string& other : { encoded, Pjl(plain), Pjl(encoded) }) {
        const Analysis b = Analyse(other);
        EXPECT_EQ(b.run, 1u);
        EXPECT_EQ(std::tie(b.page.inkedX0, b.page.inkedY0, b.page.inkedX1, b.page.inkedY1),
            std::tie(a.page.inkedX0, a.page.inkedY0, a.page.inkedX1, a.page.inkedY1));
        EXPECT_EQ(b.page.widthInDots, a.page.widthInDots);
    }
}

// Page files come from outside: every truncation of a sample and random bytes end the run.
TEST_F(EngineTest, AnyFileEndsTheRun)
{
    const std::string sample = Pjl("IN;PS4000,4000;SP1;PW0.3;PA100,100;PD900,900;LBLABEL\x03;FT3,50;PM0;PA1,1;PD500,1,"
                                   "500,500;PM2;FP;EW300,0,90;PE<=" + packed({ 50, 50, -7 })
        + ";\x1b%1A\x1b*r1A\x1b*b2W\xff\xff\x1b*b2W\x0f\xf0\x1b*rC\x1b%0BSP2;CI40;BZ0,0,10,10,20,0;PG;");
    for (std::size_t n = 0; n <= sample.size(); ++n) {
        const Analysis a = Analyse(sample.substr(0, n));
        EXPECT_NE(a.run, 0u) << n;
    }
    std::mt19937 random(7);
    for (int file = 0; file < 40; ++file) {
        std::string bytes(1 + random() % 3000, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random() % 256);
        const Analysis a = Analyse(bytes);
        EXPECT_NE(a.run, 0u) << file;
    }
}

// The ink extent of a PBM file (P4): columns and rows from the first to the last black pixel.
bool PbmInkExtent(const std::filesystem::path& file, std::int32_t& columns, std::int32_t& rows)
{
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    std::int32_t width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    if (magic != "P4" || width <= 0 || height <= 0)
        return false;
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 7) / 8;
    std::vector<unsigned char> row(rowBytes);
    std::int32_t x0 = width, x1 = -1, y0 = height, y1 = -1;
    for (std::int32_t y = 0; y < height; ++y) {
        if (!in.read(reinterpret_cast<char*>(row.data()), static_cast<std::streamsize>(rowBytes)))
            return false;
        for (std::int32_t x = 0; x < width; ++x) {
            if (row[static_cast<std::size_t>(x) / 8] & (0x80 >> (x % 8))) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        }
    }
    columns = x1 - x0 + 1;
    rows = y1 - y0 + 1;
    return x1 >= 0;
}

// Drawings in the commands both programs speak, with pen widths of 0.1 to 1 mm, placed well
// inside the plot so that no arc leaves it. (Solid fills are left out: hp2xx fills them its own
// way, and leaves RA without ink.)
std::string RandomDrawing(std::mt19937& random, float& penMm)
{
    auto coordinate = [&] { return std::to_string(15000 + random() % 10000); };
    auto offset = [&] { return std::to_string(static_cast<int>(random() % 2001) - 1000); };
    penMm = 0.1f * static_cast<float>(1 + random() % 10);
    std::string page = "SP" + std::to_string(1 + random() % 4) + ";PW" + std::to_string(penMm) + ";PA" + coordinate()
        + "," + coordinate() + ";";
    for (int i = 0; i < 12; ++i) {
        switch (random() % 8) {
        case 7: page += "EW" + std::to_string(100 + random() % 600) + "," + std::to_string(random() % 360) + ","
            + std::to_string(30 + random() % 300) + ";"; break;
        case 0: page += "PD" + coordinate() + "," + coordinate() + "," + coordinate() + "," + coordinate() + ";"; break;
        case 1: page += "PR;PD" + offset() + "," + offset() + ";PA;"; break;
        case 2: page += "PU" + coordinate() + "," + coordinate() + ";"; break;
        case 3: page += "CI" + std::to_string(50 + random() % 600) + ";"; break;
        case 4: page += "PD;AR" + offset() + "," + offset() + ",-" + std::to_string(random() % 300) + ";PU;"; break;
        case 5: page += "EA" + coordinate() + "," + coordinate() + ";ER" + offset() + "," + offset() + ";"; break;
        // Adaptive line types in millimetres: each line starts and ends with a dash.
        default: page += "LT-" + std::to_string(2 + random() % 5) + ",4,1;PD" + coordinate() + "," + coordinate() + ";LT;"; break;
        }
    }
    return page + "PU;";
}

// hp2xx renders the same drawing at 600 dpi: its ink extent and our box agree within the pen
// width and 4 dots on both axes. hp2xx draws round ends and joins: the analysis is given them.
TEST_F(EngineTest, ExtentAgreesWithHp2xx)
{
    std::mt19937 random(11);
    for (int drawing = 0; drawing < 14; ++drawing) {
        float penMm = 0.3f;
        // An arc about an absolute centre, user scaling, an encoded polyline, then random drawings.
        const std::string body = drawing == 0 ? "SP1;PW0.3;PA2000,2000;PD;AA3000,3000,90;PU;"
            : drawing == 1 ? "SP1;PW0.3;IP0,0,4000,4000;SC0,100,0,100;PA10,10;PD90,10,90,50;PU;"
            : drawing == 2 ? "SP1;PW0.3;PA2000,2000;PE<=" + packed({ 3000, 2000, 800, -300, -1500, 900 }) + ";"
                           : RandomDrawing(random, penMm);
        SCOPED_TRACE(body);
        const std::filesystem::path plt = m_root.path() / "drawing.hpgl";
        const std::filesystem::path pbm = m_root.path() / "drawing.pbm";
        std::ofstream(plt, std::ios::binary) << "IN;" << body;
        const std::string command = "hp2xx -q -m pbm -d 600 -t -f '" + pbm.string() + "' '" + plt.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(command.c_str()), 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(pbm, columns, rows));
        const Analysis a = Analyse("IN;PS40000,40000;LA1,4,2,4;" + body);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        // Plotter x is the engine's x, the page's y.
        const double tolerance = penMm / (25.4 / 600) + 4;
        EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, columns, tolerance);
        EXPECT_NEAR(a.page.inkedX1 - a.page.inkedX0, rows, tolerance);
        std::filesystem::remove(pbm);
    }
}

// Plots written by plotutils' graph: it sets the plot size by its length alone (PS10668), so the
// plot is turned on the 300 m frame and lies at its far side. The ink is measured there, and its
// extent agrees with hp2xx's rendering within a millimetre (24 dots) on A4: graph gives pen
// widths relative to P1-P2 (WU1), which hp2xx widens its own way, more the larger P1-P2 is (its
// extent is 18-22 dots wider on A4, 27 on A3, whose P1-P2 is 1.34 times as large).
TEST_F(EngineTest, GraphPlotsAgreeWithHp2xx)
{
    struct Row {
        const char* name;
        const char* data;
        const char* options;
        std::uint32_t height; // the plot length (PS) in dots
        int slack; // dots
    };
    const Row rows[] = {
        { "line without axes", "0 0 1 1 2 4 3 9", "-N x -N y", 6301, 24 },
        { "axes, ticks and labels", "0 0 1 1 2 4 3 9", "", 6301, 24 },
        { "points, no line", "0 5 1 3 2 8 3 1 4 7", "-m 0 -S 4", 6301, 24 },
        { "turned by graph itself", "0 0 1 1 2 4 3 9", "--rotation 90", 6301, 24 },
        { "filled under the line (FT, FP)", "0 0 1 1 2 4 3 9", "-q 0.5", 6301, 24 },
        { "an A3 page", "0 0 1 1 2 4 3 9", "--page-size a3", 9361, 32 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path plt = m_root.path() / "graph.hpgl";
        const std::filesystem::path pbm = m_root.path() / "graph.pbm";
        const std::string writer = std::string("echo '") + row.data + "' | graph -T hpgl " + row.options + " > '"
            + plt.string() + "'";
        ASSERT_EQ(std::system(writer.c_str()), 0);
        const std::string render = "hp2xx -q -m pbm -d 600 -t -f '" + pbm.string() + "' '" + plt.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(pbm, columns, rows));
        std::ifstream in(plt, std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const Analysis a = Analyse(page);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        EXPECT_EQ(a.page.widthInDots, 0u);
        EXPECT_EQ(a.page.heightInDots, row.height);
        EXPECT_LE(a.page.inkedX1, 7086614);
        EXPECT_LE(a.page.inkedY1, std::int32_t(row.height));
        EXPECT_NEAR(a.page.inkedX1 - a.page.inkedX0, columns, row.slack);
        EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, rows, row.slack);
        std::filesystem::remove(pbm);
    }
}

// graph's HP-GL for older plotters (HPGL_VERSION 1 and 1.5): IP and SC but no PS, so the plot
// keeps the frame's axes (its first axis runs down hp2xx's rows) and no plot size is reported.
// The ink's extent agrees with hp2xx's within a few dots (default pens, no widths given).
TEST_F(EngineTest, OlderHpglFromGraphAgreesWithHp2xx)
{
    for (const char* version : { "1", "1.5" }) {
        SCOPED_TRACE(version);
        const std::filesystem::path plt = m_root.path() / "old.hpgl";
        const std::filesystem::path pbm = m_root.path() / "old.pbm";
        const std::string writer = std::string("echo '0 0 1 1 2 4 3 9' | HPGL_VERSION=") + version + " graph -T hpgl > '"
            + plt.string() + "'";
        ASSERT_EQ(std::system(writer.c_str()), 0);
        const std::string render = "hp2xx -q -m pbm -d 600 -t -f '" + pbm.string() + "' '" + plt.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(render.c_str()), 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(pbm, columns, rows));
        std::ifstream in(plt, std::ios::binary);
        const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_EQ(page.find("PS"), std::string::npos);
        const Analysis a = Analyse(page);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        EXPECT_EQ(a.page.widthInDots, 0u);
        EXPECT_EQ(a.page.heightInDots, 0u);
        EXPECT_NEAR(a.page.inkedX1 - a.page.inkedX0, rows, 8);
        EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, columns, 8);
        std::filesystem::remove(pbm);
    }
}

// Raster blocks as ImageMagick writes them (seed-row and delta-row compressed rows, direct colour
// configured by ESC*v6W, a raster resolution), placed in RTL at the pen: each raster counts by
// the rectangle its size and resolution give, whatever its data bytes hold. The writer's PCL page
// commands (ESC&l, ESC*r#F) are refused and stepped over, and its ESC*rB is replaced by ESC*rC.
TEST_F(EngineTest, ImageMagickRastersCountByTheirSize)
{
    struct Row {
        const char* name;
        int width, height, dpi;
        const char* options;
    };
    const Row rows[] = {
        { "bilevel at 75 dpi", 300, 200, 75, "-fill black -draw 'rectangle 50,40 250,160' -monochrome" },
        { "bilevel at 300 dpi", 123, 45, 300, "-fill black -draw 'rectangle 5,5 100,40' -monochrome" },
        { "colour at 150 dpi", 64, 90, 150, "-fill blue -draw 'circle 30,40 30,10'" },
        { "blank at 600 dpi", 40, 7, 600, "-monochrome" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::filesystem::path pcl = m_root.path() / "raster.pcl";
        const std::string writer = "convert -size " + std::to_string(row.width) + "x" + std::to_string(row.height)
            + " xc:white " + row.options + " -density " + std::to_string(row.dpi) + " -units PixelsPerInch '"
            + pcl.string() + "'";
        ASSERT_EQ(std::system(writer.c_str()), 0);
        std::ifstream in(pcl, std::ios::binary);
        const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::size_t first = written.find("\x1b*r");
        const std::size_t end = written.rfind("\x1b*rB");
        ASSERT_NE(first, std::string::npos);
        ASSERT_NE(end, std::string::npos);
        // The pen at 10160,5080 plotter units is device point (6000, 3000); RTL starts there.
        const Analysis a = Analyse(Pjl("IN;PS40000,40000;PU10160,5080;\x1b%1A" + written.substr(first, end - first)
            + "\x1b*rC\x1b%0BPG;"));
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        const int scale = 600 / row.dpi;
        EXPECT_EQ(a.page.inkedX0, 3000);
        EXPECT_EQ(a.page.inkedY0, 6000);
        EXPECT_EQ(a.page.inkedX1, 3000 + row.width * scale + 1);
        EXPECT_EQ(a.page.inkedY1, 6000 + row.height * scale + 1);
    }
}

// Symbol plotting as the kernel's front-end draws it: the analysed box of each page equals the
// ink extent of the kernel's 600-dpi rendering of the same file within 2 dots (the box's edges
// are exclusive, the pen's overhang rounds). The last page is hp2xx's symbol plot, whose symbols
// at pen-up points are most of its extent.
TEST_F(EngineTest, SymbolsMeasureAsTheKernelRendersThem)
{
    const std::string plots[] = {
        "IN;PS4000,4000;SP1;PW0.35;SM*;PA1000,1000;PU;",
        "IN;PS4000,4000;SP1;PW0.1;SMo;PA500,500,1500,900,2500,600;PD3000,3000;PU;",
        "IN;PS8000,8000;SP1;PW0.5;LT2;SMX;PA800,900;PD1800,1900,2600,1200;PU;SM;PA100,100;",
        "IN;PS4000,4000;SP1;SM*;PA200,1000;PD400,1230,600,1530,900,1670,1500,1600,2000,2000;PU;SM;PA100,300;SM3;"
        "PA300,500,500,450,900,850,1350,1300,2100,1350;PU;SM;PA1900,560;PD;SMY;PA3300,1250;SMZ;PA3500,950;SMX;"
        "PA1900,560;PU;SP0;",
    };
    for (const std::string& plot : plots) {
        SCOPED_TRACE(plot);
        int status = -1;
        hostrender::renderSection(m_root.path(), "plot.plt", plot, "emulation=hpgl2 pens=1 line-attributes=1 resolution=600",
            status);
        ASSERT_EQ(status, 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(m_root.path() / "page-1.pbm", columns, rows));
        const Analysis a = Analyse(plot);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        // Plotter x, the box's y, runs down the rendered page from the paper's leading edge (its
        // rows); plotter y across it (its columns).
        EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, rows, 2);
        EXPECT_NEAR(a.page.inkedX1 - a.page.inkedX0, columns, 2);
        std::filesystem::remove(m_root.path() / "page-1.pbm");
    }
}

// Character plots as the kernel's front-end draws them: CP without parameters returns to the
// start of the label's lines (saved here by DI) a line further on, CP with spaces and lines moves
// the pen and that start. The analysed box equals the ink extent of the kernel's 600-dpi
// rendering within 2 dots.
TEST_F(EngineTest, CharacterPlotsMeasureAsTheKernelRendersThem)
{
    const std::string plots[] = {
        "IN;PS4000,4000;SP1;PW0.35;PA1000,1000;DI;PD1500,1000;PU;CP;CP;PD;PU;",
        "IN;PS4000,4000;SP1;PW0.35;PA1000,1000;DI;PD;PU;CP3,-2;PD;PU;CP;PD;PU;",
        "IN;PS4000,4000;SP1;PW0.35;PA2000,2000;DI;PD;PU;CP2,1;CP;PD;PU;",
    };
    for (const std::string& plot : plots) {
        SCOPED_TRACE(plot);
        int status = -1;
        hostrender::renderSection(
            m_root.path(), "plot.plt", plot, "emulation=hpgl2 pens=1 line-attributes=1 resolution=600", status);
        ASSERT_EQ(status, 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(m_root.path() / "page-1.pbm", columns, rows));
        const Analysis a = Analyse(plot);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, rows, 2);
        EXPECT_NEAR(a.page.inkedX1 - a.page.inkedX0, columns, 2);
        std::filesystem::remove(m_root.path() / "page-1.pbm");
    }
}

// Line attributes reach the box: whatever the plot's ends and joins, the analysed box encloses
// the ink of the kernel's 600-dpi rendering of the same file (a sharp mitered corner inks 48 dots
// beyond a round one), and square ends reach half the pen's diagonal beyond the end points
// (truncate(24 x 0.7071) = 16 dots of the 1 mm pen; a 50 mm line is 1181 dots).
TEST_F(EngineTest, LineAttributesReachTheBox)
{
    const struct {
        const char* plot;
        int squareLength; // the box's length with square ends, 0 when not checked
    } plots[] = {
        { "IN;PS4000,4000;SP1;PW1;LA1,1;PA1000,1000;PD3000,1000;PU;", 0 },
        { "IN;PS4000,4000;SP1;PW1;LA1,2;PA1000,1000;PD3000,1000;PU;", 1181 + 2 * 16 },
        { "IN;PS4000,4000;SP1;PW1;LA1,1,2,1,3,10;PA1000,1000;PD3000,1000,3000,3000;PU;", 0 },
        { "IN;PS4000,4000;SP1;PW1;LA1,1,2,1,3,10;PA1000,1000;PD3000,1000,1500,1500;PU;", 0 },
    };
    for (const auto& row : plots) {
        SCOPED_TRACE(row.plot);
        int status = -1;
        hostrender::renderSection(
            m_root.path(), "plot.plt", row.plot, "emulation=hpgl2 pens=1 line-attributes=1 resolution=600", status);
        ASSERT_EQ(status, 0);
        std::int32_t columns = 0, rows = 0;
        ASSERT_TRUE(PbmInkExtent(m_root.path() / "page-1.pbm", columns, rows));
        const Analysis a = Analyse(row.plot);
        ASSERT_EQ(a.run, 1u);
        ASSERT_EQ(a.page.hasInkedArea, 1);
        EXPECT_GE(a.page.inkedY1 - a.page.inkedY0, rows - 1);
        EXPECT_GE(a.page.inkedX1 - a.page.inkedX0, columns - 1);
        if (row.squareLength) {
            EXPECT_NEAR(a.page.inkedY1 - a.page.inkedY0, row.squareLength, 1);
        }
        std::filesystem::remove(m_root.path() / "page-1.pbm");
    }
}

} // namespace
} // namespace rip::test
