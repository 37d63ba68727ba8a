// CC plots interpreted in this process over our display list: where the vectors, circles,
// dashes, figures and characters land.
#include "frontends/cc/QuorbCC.h"
#include "frontends/cc/tests/AutomateHarness.h"
#include "frontends/cc/tests/CCPlotBytes.h"

#include <gtest/gtest.h>

namespace {

using ccplot::Plot;

// 100 dpi, steps of 0.025 mm: 1,000 steps are 98.4 pixels; user y runs up from row 1169.
int px(int steps) { return int(std::lround(steps * 0.025 / 0.254)); }
int row(int steps) { return 1169 - px(steps); }

bool inkNear(const harness::Bitmap& b, int x, int y, int d = 2)
{
    for (int dy = -d; dy <= d; ++dy)
        for (int dx = -d; dx <= d; ++dx)
            if (b.at(x + dx, y + dy))
                return true;
    return false;
}

TEST(CCRender, VectorsCirclesAndText)
{
    Plot p;
    p.bytes({ 4, 1 }).delta(2000, 2000).bytes({ 2 }).delta(4000, 0).delta(0, 4000).delta(-4000, 0).delta(0, -4000);
    p.bytes({ 3 }).delta(3000, 2000).bytes({ 12, 5 }).delta(-1000, 0);
    p.bytes({ 3 }).delta(-3000, 2400).delta(400, 0, true).text("CC PLOT 42");
    const auto r = harness::run(createQuorbCC, p.message());
    const harness::Bitmap b = harness::drawPage(r);
    harness::keepPng(b, "cc-plot");
    // The square's corners and the circle's crossings of the middle row.
    for (auto [x, y] : { std::pair { 2000, 2000 }, { 6000, 2000 }, { 6000, 6000 }, { 2000, 6000 } })
        EXPECT_TRUE(inkNear(b, px(x), row(y))) << x << "," << y;
    EXPECT_TRUE(inkNear(b, px(3000), row(4000)));
    EXPECT_TRUE(inkNear(b, px(5000), row(4000)));
    EXPECT_TRUE(inkNear(b, px(4000), row(5000)));
    EXPECT_FALSE(inkNear(b, px(4000), row(4000), 10));
    // The text: 10 mm capitals on the line at 160 mm, from 50 mm across.
    EXPECT_TRUE(inkNear(b, px(2000) + 2, row(6400) - 20, 4));
    EXPECT_FALSE(inkNear(b, px(2000) + 20, row(6400) - 60, 15));
}

TEST(CCRender, DashedLines)
{
    // Command 13 with four lengths -10, 5, 0, 7 (times 100 steps): drawn 10, gap 5; the 0 ends
    // the list. A 125 mm line then has four drawn parts: 25, 25, 25 and 12.5 mm.
    Plot p;
    p.delta(400, 400).bytes({ 13, 4 }).dashDeltas({ -1000, 500, 0, 700 }).bytes({ 2 }).delta(5000, 0);
    const auto b = harness::drawPage(harness::run(createQuorbCC, p.message()));
    harness::keepPng(b, "cc-dashes");
    int parts = 0;
    bool inside = false;
    const int y = row(400);
    for (int x = px(400) - 2; x <= px(5400) + 2; ++x) {
        const bool ink = b.at(x, y);
        parts += ink && !inside ? 1 : 0;
        inside = ink;
    }
    EXPECT_EQ(parts, 4);
}

TEST(CCRender, CharactersAreDrawnSolidUnderDashes)
{
    // A dash list of short drawn parts and long gaps (0.25 mm, 50 mm): a string and a single
    // character (command 50) draw the same ink with the dashes as without them.
    auto ink = [](bool dashed, bool single) {
        Plot p;
        p.delta(2000, 2000);
        if (dashed)
            p.bytes({ 13, 2 }).dashDeltas({ -10, 2000 });
        p.delta(400, 0, true);
        if (single)
            p.bytes({ 14, 2, 8 }); // command 50: value 2 * 16 + 8, the 'H' of set 0
        else
            p.text("H");
        const auto b = harness::drawPage(harness::run(createQuorbCC, p.message()));
        harness::keepPng(b, std::string("cc-character-") + (dashed ? "dashed-" : "") + (single ? "single" : "string"));
        int n = 0;
        for (int y = row(2600); y <= row(1900); ++y)
            for (int x = px(1900); x <= px(2600); ++x)
                n += b.at(x, y) ? 1 : 0;
        return n;
    };
    const int solid = ink(false, false);
    EXPECT_GT(solid, 100);
    for (const bool single : { false, true }) {
        SCOPED_TRACE(single ? "command 50" : "string");
        EXPECT_EQ(ink(true, single), solid);
        EXPECT_EQ(ink(false, single), solid);
    }
}

} // namespace
