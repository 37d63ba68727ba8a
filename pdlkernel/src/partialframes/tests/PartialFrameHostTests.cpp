// A page whose display list fills the heap several times is flushed in partial frames; rendered
// by qelpdlrender in a process of its own, it must come out byte for byte as the same page drawn
// in one frame: CC and HP-GL/2 pages with filled figures, fill patterns and pens in every colour
// mode, read back through ImageMagick.
#include "frontends/cc/tests/CCPlotBytes.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ccplot::Plot;

// Short strokes spread over the page (user units), the same for both languages.
struct Stroke {
    int x, y;
};
Stroke strokeAt(int i) { return { 500 + (i * 173) % 7000, 1500 + (i * 97) % 8000 }; }

// A CC plot: a figure filled in pen `firstPen` at the start, then strokes; every `every` strokes
// another pen (built-in patterns, default colour pens, a defined pen of black and colours) and a
// filled figure somewhere on the page.
std::string ccPage(int firstPen, int strokes, int every)
{
    Plot p;
    int x = 0, y = 0;
    const auto moveTo = [&](int nx, int ny) {
        p.bytes({ 3 }).delta(nx - x, ny - y);
        x = nx, y = ny;
    };
    const auto figure = [&](int fx, int fy, int side) {
        moveTo(fx, fy);
        p.bytes({ 14, 21, 1, 0, 2 }).bytes({ 2 }).delta(side, 0).delta(0, side);
        x += side, y += side;
    };
    // Pen 40: black, cyan and magenta densities out of 16.
    p.bytes({ 14, 40, 0, 0, 0, 40, 2, 2, 8, 4, 0, 16, 16, 16, 16, 0, 0, 0, 0 });
    p.bytes({ 4, firstPen });
    figure(300, 10400, 900);
    figure(6000, 300, 900);
    const int pens[] = { 2, 33, 5, 40, 1, 34, 9 };
    for (int i = 0; i < strokes; ++i) {
        if (i % every == 0 && i > 0) {
            const int n = i / every;
            p.bytes({ 4, pens[n % 7] });
            figure(300 + (n * 1300) % 6500, 300 + (n * 2100) % 9800, 500 + (n * 150) % 700);
        }
        const Stroke s = strokeAt(i);
        moveTo(s.x, s.y);
        p.bytes({ 2 }).delta(100, 37);
        x += 100, y += 37;
    }
    return p.message();
}

// An HP-GL/2 plot: pens given colours, a filled rectangle at the start, then strokes in several
// widths and line types; every `every` strokes a rectangle filled solid, hatched, cross-hatched
// or shaded, and a wedge.
std::string hp2Page(int strokes, int every)
{
    std::string s = "IN;NP8;PC1,255,0,0;PC2,0,128,255;PC3,128,128,128;PC4,0,0,0;PC5,0,160,0;SP2;FT1;PA300,10000;RA1200,10900;";
    const char* fills[] = { "FT1;", "FT3,60,45;", "FT4,80,30;", "FT10,40;", "FT10,80;" };
    for (int i = 0; i < strokes; ++i) {
        const Stroke k = strokeAt(i);
        if (i % every == 0 && i > 0) {
            const int n = i / every;
            const int x0 = 300 + (n * 1300) % 6500, y0 = 300 + (n * 2100) % 9800, side = 500 + (n * 150) % 700;
            s += "SP" + std::to_string(1 + n % 5) + ";" + fills[n % 5] + "PA" + std::to_string(x0) + ","
                + std::to_string(y0) + ";RA" + std::to_string(x0 + side) + "," + std::to_string(y0 + side) + ";";
            s += "PA" + std::to_string(x0 + side / 2) + "," + std::to_string(y0 + side / 2) + ";WG"
                + std::to_string(side / 3) + ",30,120;";
            s += n % 3 == 0 ? "PW0.8;LT2;" : (n % 3 == 1 ? "PW0.1;LT;" : "PW0.35;LT-3;");
        }
        s += "PU" + std::to_string(k.x) + "," + std::to_string(k.y) + ";PD" + std::to_string(k.x + 100) + ","
            + std::to_string(k.y + 37) + ";";
    }
    return s + "PU;SP0;";
}

struct Rendered {
    int status { -1 };
    std::string trace;
    int width { 0 }, height { 0 }, pages { 0 };
    std::string rgb;
    int partials() const
    {
        int n = 0;
        for (size_t at = trace.find(" partial "); at != std::string::npos; at = trace.find(" partial ", at + 1))
            ++n;
        return n;
    }
};

// Renders the section at 100 dpi in colour mode `mode` (256-line strips) with `heap` bytes (and
// the script lines `head`), and reads the pages back as RGB bytes, one after the other (the
// size is the first page's; `pages` counts them).
Rendered render(const fs::path& dir, const fs::path& data, const std::string& section, int mode, long heap,
    const std::string& head = "")
{
    Rendered r;
    const auto page = [&](int n) { return (dir / ("page-" + std::to_string(n) + ".tif")).string(); };
    r.status = hostrender::runScript(dir,
        head + "heap " + std::to_string(heap) + "\ncolor-supported 4\ncolor-mode " + std::to_string(mode)
            + "\nstrip 256\noutput " + (dir / "page-%d.tif").string() + "\nsection " + section + "\ndata-file "
            + data.string() + "\n",
        r.trace);
    for (int n = 1; fs::exists(page(n)); ++n) {
        const std::string tif = page(n);
        int width = 0, height = 0;
        if (std::sscanf(hostrender::magick(tif, "%w %h").c_str(), "%d %d", &width, &height) != 2)
            break;
        if (n == 1)
            r.width = width, r.height = height;
        const fs::path raw = dir / "page.rgb";
        EXPECT_EQ(plat::test::RunShell("convert " + tif + " -depth 8 rgb:" + raw.string()), 0);
        std::ifstream in(raw, std::ios::binary);
        r.rgb.append(std::istreambuf_iterator<char>(in), {});
        fs::remove(raw);
        fs::remove(tif);
        ++r.pages;
    }
    return r;
}

// Renders the section with the smallest heap it starts with (the kernel names what is missing);
// `heap` receives it.
Rendered renderTight(const fs::path& dir, const fs::path& data, const std::string& section, int mode,
    const std::string& head, long& heap)
{
    heap = 1000000;
    for (int tries = 0;; ++tries) {
        Rendered r = render(dir, data, section, mode, heap, head);
        const size_t at = r.trace.find("Please, adds ");
        if (at == std::string::npos || tries == 8)
            return r;
        heap += std::atol(r.trace.c_str() + at + 13);
    }
}

// The pixels two pages differ in, and their box.
std::string differences(const Rendered& a, const Rendered& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return "sizes " + std::to_string(a.width) + "x" + std::to_string(a.height) + " and " + std::to_string(b.width)
            + "x" + std::to_string(b.height);
    long count = 0;
    int x0 = a.width, y0 = a.height, x1 = -1, y1 = -1;
    for (size_t i = 0; i < a.rgb.size(); i += 3)
        if (a.rgb.compare(i, 3, b.rgb, i, 3) != 0) {
            // Lines run on through the pages that follow.
            const int x = int(i / 3 % size_t(a.width)), y = int(i / 3 / size_t(a.width));
            ++count, x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    if (count == 0)
        return "";
    return std::to_string(count) + " pixels in " + std::to_string(x0) + "," + std::to_string(y0) + " - "
        + std::to_string(x1) + "," + std::to_string(y1);
}

// The pages the cases draw.
enum class Drawing { cc, ccPen33, hp2, hp2Twice };
std::string drawingData(Drawing drawing, int strokes)
{
    switch (drawing) {
    case Drawing::cc:
        return ccPage(2, strokes, 400);
    case Drawing::ccPen33:
        return ccPage(33, strokes, 400);
    case Drawing::hp2:
        return hp2Page(strokes, 400);
    case Drawing::hp2Twice:
        // Two pages: the second starts on a new display list after the first was split into frames.
        return hp2Page(strokes, 400) + "PG;" + hp2Page(strokes, 400);
    }
    return "";
}

// One page (or two) drawn once with room to spare and once in the smallest heap it starts with;
// each case is a test of its own, so the cases run side by side.
struct FrameCase {
    const char* name;
    Drawing drawing;
    int strokes;
    const char* section;
    int mode;
    int pages;
    const char* transform;
};
// Names the case in the test's name.
void PrintTo(const FrameCase& c, std::ostream* out) { *out << c.name; }

class PartialFrames : public ::testing::TestWithParam<FrameCase> {
protected:
    void expectOneFrame()
    {
        const FrameCase& c = GetParam();
        plat::test::TempRoot root;
        const fs::path data = root.path() / "section.dat";
        std::ofstream(data, std::ios::binary) << drawingData(c.drawing, c.strokes);
        const std::string head = *c.transform ? std::string(c.transform) + "\n" : "";
        const Rendered one = render(root.path(), data, c.section, c.mode, 64000000, head);
        long heap = 0;
        const Rendered split = renderTight(root.path(), data, c.section, c.mode, head, heap);
        ASSERT_EQ(one.status, 0) << one.trace;
        ASSERT_EQ(split.status, 0) << split.trace;
        EXPECT_EQ(one.partials(), 0);
        EXPECT_GE(split.partials(), 2) << "heap " << heap;
        for (const Rendered* r : { &one, &split })
            EXPECT_EQ(r->trace.find("message 1"), std::string::npos) << r->trace.substr(0, 2000);
        ASSERT_FALSE(one.rgb.empty());
        EXPECT_NE(one.rgb.find_first_not_of('\xff'), std::string::npos) << "a blank page";
        // A4 portrait turned a quarter is landscape: a 1-bit page as wide as it was long.
        const std::string transform = c.transform;
        if (transform.find("rotation=1") != std::string::npos || transform.find("rotation=3") != std::string::npos) {
            EXPECT_GT(one.width, one.height);
            if (c.mode == 0) {
                EXPECT_EQ(std::to_string(one.width) + "x" + std::to_string(one.height), "1169x826");
            }
        }
        EXPECT_EQ(one.pages, c.pages);
        EXPECT_EQ(split.pages, one.pages);
        EXPECT_EQ(differences(one, split), "") << "heap " << heap;
    }
};

// The host transforms every frame of the page alike: turned, mirrored and scaled pages split
// into frames come out as the page in one frame does.
class TransformedPartialFrames : public PartialFrames {};

TEST_P(PartialFrames, PagesFlushedInPartialFramesEqualOneFrame)
{
    expectOneFrame();
}

TEST_P(TransformedPartialFrames, TransformedPagesFlushedInPartialFramesEqualOneFrame)
{
    expectOneFrame();
}

const char* const kCc0 = "emulation=0 resolution=100 color=0";
const char* const kHp2 = "emulation=5 resolution=100 pens=1";
const FrameCase kPages[] = {
    // A one-plane CC page on four-plane strips: pen 2 is its black pattern.
    { "CcColor0OnMode2", Drawing::cc, 36000, kCc0, 2, 1, "" },
    { "CcColor0Pen33OnMode2", Drawing::ccPen33, 36000, kCc0, 2, 1, "" },
    { "CcMode0", Drawing::cc, 36000, kCc0, 0, 1, "" },
    { "CcMode1", Drawing::cc, 36000, "emulation=0 resolution=100 color=1", 1, 1, "" },
    { "CcMode2", Drawing::cc, 36000, "emulation=0 resolution=100 color=2", 2, 1, "" },
    { "CcMode2Pen33", Drawing::ccPen33, 36000, "emulation=0 resolution=100 color=2", 2, 1, "" },
    { "CcMode3", Drawing::cc, 36000, "emulation=0 resolution=100 color=3", 3, 1, "" },
    { "CcMode4", Drawing::cc, 36000, "emulation=0 resolution=100 color=4", 4, 1, "" },
    { "Hp2Mode0", Drawing::hp2, 36000, kHp2, 0, 1, "" },
    { "Hp2Mode1", Drawing::hp2, 36000, kHp2, 1, 1, "" },
    { "Hp2Mode2", Drawing::hp2, 36000, kHp2, 2, 1, "" },
    { "Hp2Mode3", Drawing::hp2, 36000, kHp2, 3, 1, "" },
    { "Hp2Mode4", Drawing::hp2, 36000, kHp2, 4, 1, "" },
    { "Hp2TwoPagesMode2", Drawing::hp2Twice, 30000, kHp2, 2, 2, "" },
    { "Hp2TwoPagesMode3", Drawing::hp2Twice, 30000, kHp2, 3, 2, "" },
};
const FrameCase kTransformedPages[] = {
    // The turns and mirrors are shifted back onto the page (a page flushed in frames takes no
    // automatic shift): the pages are compared by their ink, not as two blank pages.
    { "CcQuarterTurn", Drawing::cc, 30000, kCc0, 2, 1, "transform rotation=1 shift_y=1169" },
    { "CcQuarterTurnOneBit", Drawing::cc, 30000, kCc0, 0, 1, "transform rotation=1 shift_y=1169" },
    { "CcHalfTurn", Drawing::cc, 30000, kCc0, 0, 1, "transform rotation=2 shift_x=1168 shift_y=800" },
    { "CcMirrored", Drawing::cc, 30000, "emulation=0 resolution=100 color=4", 4, 1,
        "transform symmetry=1 shift_x=1168" },
    { "CcScaled", Drawing::cc, 30000, "emulation=0 resolution=100 color=3", 3, 1, "transform sx=0.5 sy=0.75" },
    { "Hp2ThreeQuarterTurn", Drawing::hp2, 30000, kHp2, 1, 1, "transform rotation=3 shift_x=800" },
    { "Hp2MirroredAndTurned", Drawing::hp2, 30000, kHp2, 2, 1,
        "transform symmetry=2 rotation=1 shift_x=800 shift_y=1169" },
};
std::string caseName(const ::testing::TestParamInfo<FrameCase>& info) { return info.param.name; }
INSTANTIATE_TEST_SUITE_P(Plots, PartialFrames, ::testing::ValuesIn(kPages), caseName);
INSTANTIATE_TEST_SUITE_P(Plots, TransformedPartialFrames, ::testing::ValuesIn(kTransformedPages), caseName);

} // namespace
