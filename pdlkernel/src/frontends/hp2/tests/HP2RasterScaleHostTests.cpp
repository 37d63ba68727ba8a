// RTL rasters drawn into a destination size (start modes 2 and 3) through the kernel library in
// the stand-in host (qelpdlrender), on 100 dpi pages, against ImageMagick's `-scale` of the same
// raster: the page must match the scaled raster at the cursor within a pixel.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using Bitmap = std::vector<std::vector<bool>>; // [row][column], true inked

// Reads a binary PBM (P4).
Bitmap readPbm(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int w = 0, h = 0;
    in >> magic >> w >> h;
    in.get();
    Bitmap rows(size_t(h > 0 ? h : 0), std::vector<bool>(size_t(w > 0 ? w : 0)));
    if (magic != "P4")
        return {};
    for (int y = 0; y < h; ++y)
        for (int b = 0; b < (w + 7) / 8; ++b) {
            const int v = in.get();
            for (int bit = 0; bit < 8 && b * 8 + bit < w; ++bit)
                rows[size_t(y)][size_t(b * 8 + bit)] = (v >> (7 - bit)) & 1;
        }
    return rows;
}

// A raster of `w` x `h` pixels in cells of 2 x 2: a frame of cells around random cells of a
// fixed seed (halving it leaves no pixel to a scaler's choice).
Bitmap source(int w, int h)
{
    std::mt19937 random(7);
    Bitmap b(static_cast<size_t>(h), std::vector<bool>(static_cast<size_t>(w)));
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const bool ink = x == 0 || y == 0 || x == w - 2 || y == h - 2 || (random() & 1);
            for (int k = 0; k < 4; ++k)
                b[size_t(y + k / 2)][size_t(x + k % 2)] = ink;
        }
    return b;
}

std::string rowBytes(const std::vector<bool>& row)
{
    std::string s((row.size() + 7) / 8, '\0');
    for (size_t x = 0; x < row.size(); ++x)
        if (row[x])
            s[x / 8] = char(uint8_t(s[x / 8]) | (0x80 >> (x % 8)));
    return s;
}

void writePbm(const std::string& path, const Bitmap& b)
{
    std::ofstream out(path, std::ios::binary);
    out << "P4\n" << b[0].size() << " " << b.size() << "\n";
    for (const auto& row : b)
        out << rowBytes(row);
}

const std::string kPjl = "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0B";
const std::string kEnd = "\x1b%-12345X@PJL EOJ\n";

class HP2RasterScale : public ::testing::Test {
protected:
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    plat::test::TempRoot root;
};

// Page pixels that differ from the expected page and have no equal pixel in the expected page
// within `reach` pixels.
int misses(const Bitmap& page, const Bitmap& expected, int reach)
{
    int n = 0;
    const int h = int(page.size()), w = h ? int(page[0].size()) : 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool match = false;
            for (int dy = -reach; dy <= reach && !match; ++dy)
                for (int dx = -reach; dx <= reach && !match; ++dx) {
                    const int yy = y + dy, xx = x + dx;
                    match = yy >= 0 && yy < h && xx >= 0 && xx < w && expected[size_t(yy)][size_t(xx)] == page[size_t(y)][size_t(x)];
                }
            n += !match;
        }
    return n;
}

// A 20 x 16 raster at 100 dpi placed at one inch from the page's top (and from its left edge, or
// at it in modes 0 and 2), then a solid
// bar of 8 x 2 pixels started at the cursor (mode 1). Under scaling the raster fills its
// destination (decipoints: 288 are 40 pixels, 57.6 are 8); one size scales both ways; modes 0
// and 1 ignore the destination. `*b#Y` and `*r#T` inside a scaled raster change nothing. The bar
// sits below the raster as drawn: the cursor moves by the scaled height.
TEST_F(HP2RasterScale, RasterFillsItsDestinationAndTheCursorFollows)
{
    struct Case {
        const char* name;
        std::string setup;
        int mode;
        int width, height; // expected size in device pixels
        bool inside;       // *b#Y and *r#T among the rows
        int top { 100 };   // the raster's first row on the page
        // Pixels of tolerance: one for whole and half factors; the scaler places the cell edges
        // of a fractional factor up to two pixels from ImageMagick's.
        int reach { 1 };
    };
    const Case cases[] = {
        { "twice", "\x1b*t288H\x1b*t230.4V", 3, 40, 32, false },
        { "half", "\x1b*t72H\x1b*t57.6V", 2, 10, 8, false },
        { "three halves across, twice down", "\x1b*t216H\x1b*t230.4V", 3, 30, 32, false },
        { "width only scales both ways", "\x1b*t288H", 3, 40, 32, false },
        { "height only scales both ways", "\x1b*t57.6V", 3, 10, 8, false },
        { "offset and height ignored while scaling", "\x1b*t288H\x1b*t230.4V", 3, 40, 32, true },
        { "mode 1 ignores the destination", "\x1b*t288H\x1b*t230.4V", 1, 20, 16, false },
        // The page is 826 x 1169 pixels.
        { "no destination: as wide as the room left", "", 3, 726, 581, false, 100, 2 },
        { "no destination: as tall as the room left", "\x1b*p3000Y", 3, 211, 169, false, 1000, 2 },
    };
    const Bitmap raster = source(20, 16);
    writePbm(file("raster.pbm"), raster);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string rtl = "\x1b%0A\x1b*t100R\x1b*p300X\x1b*p300Y\x1b*r20S\x1b*r16T\x1b*t0H\x1b*t0V" + c.setup + "\x1b*r" + std::to_string(c.mode) + "A";
        for (size_t y = 0; y < raster.size(); ++y) {
            if (c.inside && y == 4)
                rtl += "\x1b*b5Y\x1b*r4T";
            const std::string bytes = rowBytes(raster[y]);
            rtl += "\x1b*b" + std::to_string(bytes.size()) + "W" + bytes;
        }
        rtl += "\x1b*rC\x1b*r8S\x1b*r2T\x1b*r1A\x1b*b1W";
        rtl += std::string(1, '\xff') + "\x1b*b1W" + std::string(1, '\xff') + "\x1b*rC\x1b%0B";
        int status = -1;
        hostrender::renderSection(root.path(), "page.plt", kPjl + "IN;" + rtl + kEnd, "emulation=5 resolution=100 pens=1", status);
        ASSERT_EQ(status, 0);
        const Bitmap page = readPbm(file("page-1.pbm"));
        ASSERT_GT(page.size(), 200u);

        ASSERT_EQ(plat::test::RunShell("convert " + file("raster.pbm") + " -scale " + std::to_string(c.width) + "x"
                      + std::to_string(c.height) + "! " + file("scaled.pbm")),
            0);
        const Bitmap scaled = readPbm(file("scaled.pbm"));
        ASSERT_EQ(scaled.size(), size_t(c.height));
        Bitmap expected(page.size(), std::vector<bool>(page[0].size()));
        const int left = c.mode == 0 || c.mode == 2 ? 0 : 100;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                expected[size_t(c.top + y)][size_t(left + x)] = scaled[size_t(y)][size_t(x)];
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 8; ++x)
                if (c.top + c.height + y < int(page.size()))
                    expected[size_t(c.top + c.height + y)][size_t(left + x)] = true;
        EXPECT_EQ(misses(page, expected, c.reach), 0);
        // The frame's corners land where the destination says.
        EXPECT_TRUE(page[size_t(c.top)][size_t(left)] && page[size_t(c.top + c.height - 1)][size_t(left + c.width - 1)]);
    }
}

} // namespace
