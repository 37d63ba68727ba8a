// CC plots interpreted in this process over our display list: where the vectors, circles,
// dashes, figures and characters land.
#include "frontends/cc/QuorbCC.h"
#include "frontends/cc/tests/AutomateHarness.h"
#include "frontends/cc/tests/CCPlotBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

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

// The host's page rotation (request 11) and mirror code (request 12) turn and mirror the plot
// with its origin corner (the lower left, origin 3): the plot stays on the page. Where plot
// (0, 0), (1000, 0) and (0, 1000) land, as fractions of the page (column 1 right, row 1 bottom)
// and directions (column +1 right, row +1 down).
TEST(CCRender, ThePagesRotationAndMirrorPlaceThePlot)
{
    struct Row {
        int32_t rotation, mirror;
        float originColumn, originRow;
        int xColumn, xRow, yColumn, yRow;
    };
    const Row rows[] = {
        { 0, 0, 0, 1, 1, 0, 0, -1 },
        { 0, 63, 0, 0, 1, 0, 0, 1 },
        { 0, 960, 1, 0, -1, 0, 0, 1 },
        { 0, 0xFC00, 1, 1, -1, 0, 0, -1 },
        { 1, 0, 1, 1, 0, -1, -1, 0 },
        { 1, 63, 0, 1, 0, -1, 1, 0 },
        { 1, 960, 0, 0, 0, 1, 1, 0 },
        { 1, 0xFC00, 1, 0, 0, 1, -1, 0 },
        { 2, 0, 1, 0, -1, 0, 0, 1 },
        { 2, 63, 1, 1, -1, 0, 0, -1 },
        { 2, 960, 0, 1, 1, 0, 0, -1 },
        { 2, 0xFC00, 0, 0, 1, 0, 0, 1 },
        { 3, 0, 0, 0, 0, 1, 1, 0 },
        { 3, 63, 1, 0, 0, 1, -1, 0 },
        { 3, 960, 1, 1, 0, -1, -1, 0 },
        { 3, 0xFC00, 0, 1, 0, -1, 1, 0 },
        // Another mirror code is none; quarter turns count modulo 4.
        { 4, 5, 0, 1, 1, 0, 0, -1 },
    };
    Plot p;
    p.bytes({ 2 }).delta(1000, 0).delta(-1000, 1000);
    const float step = 1000 * 0.025f / 0.254f;
    for (const Row& c : rows) {
        SCOPED_TRACE(std::to_string(c.rotation) + " " + std::to_string(c.mirror));
        harness::HostSettings settings;
        settings.rotation = c.rotation, settings.mirror = c.mirror;
        const auto r = harness::run(createQuorbCC, p.message(), settings);
        harness::keepPng(
            harness::drawPage(r), "cc-turn-" + std::to_string(c.rotation) + "-" + std::to_string(c.mirror));
        ASSERT_FALSE(r.strokes.empty());
        // The pen goes down where it stands: that point may come twice.
        auto s = r.strokes.back();
        s.erase(std::unique(s.begin(), s.end()), s.end());
        ASSERT_EQ(s.size(), 3u) << ::testing::PrintToString(s);
        // Display-list points are (row, column).
        const float row0 = c.originRow * 1169, column0 = c.originColumn * 826;
        const float expected[3][2]
            = { { row0, column0 }, { row0 + step * float(c.xRow), column0 + step * float(c.xColumn) },
                  { row0 + step * float(c.yRow), column0 + step * float(c.yColumn) } };
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(s[size_t(i)].first, expected[i][0], 1.5f) << i;
            EXPECT_NEAR(s[size_t(i)].second, expected[i][1], 1.5f) << i;
        }
    }
}

} // namespace
