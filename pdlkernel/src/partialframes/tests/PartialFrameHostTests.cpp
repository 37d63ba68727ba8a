// A page whose display list fills the heap several times is flushed in partial frames; rendered
// by qelpdlrender in a process of its own, it must come out byte for byte as the same page drawn
// in one frame: CC and HP-GL/2 pages with filled figures, fill patterns and pens in every colour
// mode, read back through ImageMagick.
#include "CCPlotBytes.h"
#include "HostRender.h"
#include "plat/test/TempRoot.h"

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

// The smallest heap the section starts with: the kernel names what is missing.
long tightHeap(const fs::path& dir, const fs::path& data, const std::string& section, int mode)
{
    long heap = 1000000;
    for (int tries = 0; tries < 8; ++tries) {
        const Rendered r = render(dir, data, section, mode, heap, "");
        const size_t at = r.trace.find("Please, adds ");
        if (at == std::string::npos)
            return heap;
        heap += std::atol(r.trace.c_str() + at + 13);
    }
    return heap;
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

TEST(PartialFrames, PagesFlushedInPartialFramesEqualOneFrame)
{
    const std::string cc = ccPage(2, 36000, 400), ccPen33 = ccPage(33, 36000, 400), hp2 = hp2Page(36000, 400);
    // Two pages: the second starts on a new display list after the first was split into frames.
    std::string hp2Twice = hp2Page(30000, 400);
    hp2Twice = hp2Twice + "PG;" + hp2Twice;
    struct Case {
        const char* name;
        const std::string& data;
        std::string section;
        int mode;
        int pages = 1;
    };
    const std::string ccKeys = "emulation=0 resolution=100 color=", hp2Keys = "emulation=5 resolution=100 pens=1";
    const Case cases[] = {
        // A one-plane CC page on four-plane strips: pen 2 is its black pattern.
        { "cc color=0 on mode 2", cc, ccKeys + "0", 2 },
        { "cc color=0 pen 33 on mode 2", ccPen33, ccKeys + "0", 2 },
        { "cc mode 0", cc, ccKeys + "0", 0 },
        { "cc mode 1", cc, ccKeys + "1", 1 },
        { "cc mode 2", cc, ccKeys + "2", 2 },
        { "cc mode 2 pen 33", ccPen33, ccKeys + "2", 2 },
        { "cc mode 3", cc, ccKeys + "3", 3 },
        { "cc mode 4", cc, ccKeys + "4", 4 },
        { "hp-gl/2 mode 0", hp2, hp2Keys, 0 },
        { "hp-gl/2 mode 1", hp2, hp2Keys, 1 },
        { "hp-gl/2 mode 2", hp2, hp2Keys, 2 },
        { "hp-gl/2 mode 3", hp2, hp2Keys, 3 },
        { "hp-gl/2 mode 4", hp2, hp2Keys, 4 },
        { "hp-gl/2 two pages mode 2", hp2Twice, hp2Keys, 2, 2 },
        { "hp-gl/2 two pages mode 3", hp2Twice, hp2Keys, 3, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::test::TempRoot root;
        const fs::path data = root.path() / "section.dat";
        std::ofstream(data, std::ios::binary) << c.data;
        const Rendered one = render(root.path(), data, c.section, c.mode, 64000000);
        const long heap = tightHeap(root.path(), data, c.section, c.mode);
        const Rendered split = render(root.path(), data, c.section, c.mode, heap);
        ASSERT_EQ(one.status, 0) << one.trace;
        ASSERT_EQ(split.status, 0) << split.trace;
        EXPECT_EQ(one.partials(), 0);
        EXPECT_GE(split.partials(), 2) << "heap " << heap;
        for (const Rendered* r : { &one, &split })
            EXPECT_EQ(r->trace.find("message 1"), std::string::npos) << r->trace.substr(0, 2000);
        ASSERT_FALSE(one.rgb.empty());
        EXPECT_EQ(one.pages, c.pages);
        EXPECT_EQ(split.pages, one.pages);
        EXPECT_EQ(differences(one, split), "") << "heap " << heap;
    }
}

// The host transforms every frame of the page alike: turned, mirrored and scaled pages split
// into frames come out as the page in one frame does.
TEST(PartialFrames, TransformedPagesFlushedInPartialFramesEqualOneFrame)
{
    const std::string cc = ccPage(2, 30000, 400), hp2 = hp2Page(30000, 400);
    struct Case {
        const char* name;
        const std::string& data;
        const char* section;
        int mode;
        const char* transform;
    } cases[] = {
        { "cc quarter turn", cc, "emulation=0 resolution=100 color=0", 2, "transform rotation=1" },
        { "cc half turn", cc, "emulation=0 resolution=100 color=0", 0, "transform rotation=2" },
        { "cc mirrored", cc, "emulation=0 resolution=100 color=4", 4, "transform symmetry=1" },
        { "cc scaled", cc, "emulation=0 resolution=100 color=3", 3, "transform sx=0.5 sy=0.75" },
        { "hp-gl/2 three quarter turn", hp2, "emulation=5 resolution=100 pens=1", 1, "transform rotation=3" },
        { "hp-gl/2 mirrored and turned", hp2, "emulation=5 resolution=100 pens=1", 2, "transform symmetry=2 rotation=1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::test::TempRoot root;
        const fs::path data = root.path() / "section.dat";
        std::ofstream(data, std::ios::binary) << c.data;
        const std::string head = std::string(c.transform) + "\n";
        const Rendered one = render(root.path(), data, c.section, c.mode, 64000000, head);
        const long heap = tightHeap(root.path(), data, c.section, c.mode);
        const Rendered split = render(root.path(), data, c.section, c.mode, heap, head);
        ASSERT_EQ(one.status, 0) << one.trace;
        ASSERT_EQ(split.status, 0) << split.trace;
        EXPECT_EQ(one.partials(), 0);
        EXPECT_GE(split.partials(), 2) << "heap " << heap;
        ASSERT_FALSE(one.rgb.empty());
        EXPECT_EQ(split.pages, one.pages);
        EXPECT_EQ(differences(one, split), "") << "heap " << heap;
    }
}

} // namespace
