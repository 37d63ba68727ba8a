// CC pens drawn with their patterns on a one-plane page, rendered by qelpdlrender in a process of
// its own: the figure of each pen shows that pen's pattern, repeated in the page's phase.
#include "frontends/cc/CCPatterns.h"
#include "frontends/cc/tests/CCPlotBytes.h"
#include "frontends/cc/tests/PageRender.h"

#include <gtest/gtest.h>

namespace {

using ccplot::Plot;

// Ink in the 64 x 64 block from (x, y), and whether it repeats after `period` pixels.
int inkIn(const pagerender::Page& p, int x, int y)
{
    int n = 0;
    for (int dy = 0; dy < 64; ++dy)
        for (int dx = 0; dx < 64; ++dx)
            n += p.ink(x + dx, y + dy) ? 1 : 0;
    return n;
}

bool repeats(const pagerender::Page& p, int x, int y, int period)
{
    for (int dy = 0; dy < 64; ++dy)
        for (int dx = 0; dx < 64; ++dx)
            if (p.ink(x + dx, y + dy) != p.ink(x + dx + period, y + dy + period))
                return false;
    return true;
}

// A counted figure (command 69) of two elements: a right triangle of 100 mm sides from (50, 50)
// mm, filled in the colour of `fill` and outlined in pen 1; `before` comes first.
std::string triangle(int fill, const Plot& before = Plot())
{
    Plot p = before;
    p.bytes({ 4, 1 }).delta(2000, 2000);
    p.bytes({ 14, 21, fill, 0, 2 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
    return p.message();
}

// The set bits of a 32 x 32 pattern.
int bitsOf(const CCPattern& p)
{
    int n = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            n += p.bit(y, x) ? 1 : 0;
    return n;
}

// The fill index gives the figure's colour: a colour the job defined (command 83), else the
// colour of the pen of that number, its pattern included.
TEST(CCPenPatterns, FiguresTakeTheColourOfTheirFillIndex)
{
    struct Row {
        const char* name;
        int fill;
        std::vector<int> colour; // command 83 for the fill index first: R, G, B (256 full)
        int ink;    // pixels of 4,096 inked
        int period; // of the pattern
    } rows[] = {
        { "pen-1", 1, {}, 4096, 1 },
        // Pattern 2, rows ff 99 99 ff ff 99 99 ff: 48 of 64 bits.
        { "pen-2", 2, {}, 3072, 8 },
        // Pattern 4, rows ff 80 (seven times): 15 of 64 bits.
        { "pen-4", 4, {}, 960, 8 },
        // Pattern 11: 16 x 16 with half its bits set.
        { "pen-11", 11, {}, 2048, 16 },
        // Defined colours replace the pen's: white leaves the paper, black inks it all.
        { "white-2", 2, { 256, 256, 256 }, 0, 1 },
        { "black-4", 4, { 0, 0, 0 }, 4096, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Plot before;
        if (!r.colour.empty()) {
            before.bytes({ 14, 35, 0, 0, r.fill });
            for (const int c : r.colour)
                before.bytes({ c / 64, c % 64 });
            before.bytes({ 0, 0 });
        }
        plat::test::TempRoot root;
        const auto out = pagerender::render(root, triangle(r.fill, before), "emulation=0 resolution=100");
        ASSERT_EQ(out.status, 0);
        ASSERT_EQ(out.pages.size(), 1u);
        pagerender::keepPng(root, 1, std::string("cc-fill-") + r.name);
        // The triangle's right angle is at (591, 972); a block inside it near that corner.
        const int x = 500, y = 880;
        EXPECT_EQ(inkIn(out.pages[0], x, y), r.ink);
        EXPECT_TRUE(repeats(out.pages[0], x, y, r.period));
    }
}

// A pen given a density d by command 66 inks the share of the grey pattern 239 + 16 div d (with
// the kernel's vector-language flag as the intensity (16 div d) x 16, screened), whether it was
// selected before or is selected after; selecting it again keeps it.
TEST(CCPenPatterns, DensityPensKeepTheirShareOfInk)
{
    const CCPatterns patterns;
    auto figure = [](bool selectedFirst, int density) {
        Plot p;
        if (selectedFirst)
            p.bytes({ 4, 3 });
        p.bytes({ 14, 18, density, 1, 3 });
        if (!selectedFirst)
            p.bytes({ 4, 3 });
        p.bytes({ 4, 1 }).bytes({ 4, 3 });
        return triangle(3, p);
    };
    for (const bool first : { true, false })
        for (const int density : { 1, 3, 8, 16 }) {
            SCOPED_TRACE(std::to_string(density) + (first ? " selected first" : " selected after"));
            plat::test::TempRoot root;
            const auto out = pagerender::render(root, figure(first, density), "emulation=0 resolution=100");
            ASSERT_EQ(out.status, 0);
            ASSERT_EQ(out.pages.size(), 1u);
            pagerender::keepPng(root, 1, "cc-density-" + std::to_string(density) + (first ? "-first" : "-after"));
            // The pattern's share of ink, however the page scales the 32 x 32 pattern.
            const CCPattern& grey = patterns.lookUp(239 + 16 / density);
            ASSERT_EQ(grey.width, 32);
            EXPECT_NEAR(inkIn(out.pages[0], 500, 880), 4 * bitsOf(grey), 4096 / 100);
        }
}

} // namespace
