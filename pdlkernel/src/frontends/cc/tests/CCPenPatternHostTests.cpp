// CC pens drawn with their patterns on a one-plane page, rendered by qelpdlrender in a process of
// its own: the figure of each pen shows that pen's pattern, repeated in the page's phase.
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

TEST(CCPenPatterns, FiguresTakeThePensPattern)
{
    struct Row {
        int pen;
        int ink;    // pixels of 4,096 inked
        int period; // of the pattern
    } rows[] = {
        { 1, 4096, 1 },
        // Pattern 2, rows ff 99 99 ff ff 99 99 ff: 48 of 64 bits.
        { 2, 3072, 8 },
        // Pattern 4, rows ff 80 (seven times): 15 of 64 bits.
        { 4, 960, 8 },
        // Pattern 11: 16 x 16 with half its bits set.
        { 11, 2048, 16 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.pen);
        // The pen, then a counted figure of fill index 1 and two elements: a right triangle of
        // 100 mm sides from (50, 50) mm, filled in the pen and outlined.
        Plot p;
        p.bytes({ 4, uint8_t(r.pen) }).delta(2000, 2000);
        p.bytes({ 14, 21, 1, 0, 2 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
        plat::test::TempRoot root;
        const auto out = pagerender::render(root, p.message(), "emulation=0 resolution=100");
        ASSERT_EQ(out.status, 0);
        ASSERT_EQ(out.pages.size(), 1u);
        pagerender::keepPng(root, 1, "cc-pen-" + std::to_string(r.pen));
        // The triangle's right angle is at (591, 972); a block inside it near that corner.
        const int x = 500, y = 880;
        EXPECT_EQ(inkIn(out.pages[0], x, y), r.ink);
        EXPECT_TRUE(repeats(out.pages[0], x, y, r.period));
    }
}

// A pen given a density by command 66 draws in that intensity, screened, whether it was selected
// before or is selected after; selecting it again does not bring back its pattern.
TEST(CCPenPatterns, DensityPensKeepTheirIntensity)
{
    auto figure = [](bool selectedFirst, int density) {
        Plot p;
        if (selectedFirst)
            p.bytes({ 4, 3 });
        p.bytes({ 14, 18, density, 1, 3 });
        if (!selectedFirst)
            p.bytes({ 4, 3 });
        p.delta(2000, 2000).bytes({ 14, 21, 1, 0, 2 }).bytes({ 2 }).delta(4000, 0).delta(0, 4000);
        plat::test::TempRoot root;
        const auto out = pagerender::render(root, p.message(), "emulation=0 resolution=100");
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.pages.size(), 1u);
        pagerender::keepPng(root, 1, std::string("cc-density-") + (selectedFirst ? "after" : "before"));
        return out.pages.empty() ? -1 : inkIn(out.pages[0], 500, 880);
    };
    // Density 8: intensity (16 div 8) x 16 = 32 of 255, about an eighth of the pixels.
    const int after = figure(true, 8), before = figure(false, 8);
    EXPECT_EQ(before, after);
    EXPECT_NEAR(after, 4096 * 32 / 255, 4096 / 50);
    // Density 1: full intensity.
    EXPECT_EQ(figure(false, 1), 4096);
}

} // namespace
