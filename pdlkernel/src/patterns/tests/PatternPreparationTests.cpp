// The one-bit patterns the display list does not prepare: larger than its scratch when scaled
// (keeping their ink, each plane thinned with its ink's level, per ink plane too), and on grey
// and RGB outputs; patterns scaled to nothing; the scaling flag handed to the scaler.
#include "patterns/PatternPreparation.h"
#include "patterns/PatternScaling.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

using qz::patterns::FramePatterns;
using qz::patterns::FrameSetup;
using qz::patterns::PatternSource;
using qz::raster::StripTarget;

int bit(const StripTarget::Tile& t, int row, int column)
{
    const int x = column % t.width, y = row % t.height;
    return (t.data[size_t(y) * size_t(t.bytesPerRow) + size_t(x / 8)] >> (7 - x % 8)) & 1;
}

FrameSetup setup(int mode, float v = 1, float h = 1)
{
    FrameSetup s;
    s.colourMode = mode;
    s.factors = { v, h };
    return s;
}

std::vector<uint8_t> randomBits(size_t bytes, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<uint8_t> v(bytes);
    for (auto& b : v)
        b = uint8_t(rng() & rng());
    return v;
}

// A 72 x 72 pattern stands alone (the list's scratch holds 64 x 64); a 16 x 16 one on a grey or
// RGB output is scaled as the whole patterns of a 64 x 64 scratch. Every inked pixel stays inked.
TEST(PatternPreparation, ScaledOneBitPatternsKeepTheirInk)
{
    struct Row {
        int mode, side;
        float v, h;
    } const rows[] = { { 0, 72, 0.5f, 0.5f }, { 0, 72, 2, 2 }, { 1, 72, 1, 0.5f }, { 2, 72, 2, 1 }, { 3, 16, 2, 2 },
        { 4, 16, 2, 1 }, { 3, 16, 1, 1 } };
    for (const Row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " " + std::to_string(r.v) + " x " + std::to_string(r.h));
        const std::vector<uint8_t> pattern = randomBits(size_t(r.side / 8 * r.side), 5);
        FramePatterns patterns;
        patterns.setup(setup(r.mode, r.v, r.h));
        const PatternSource source { pattern.data(), uint16_t(r.side), uint16_t(r.side), 0, {} };
        const StripTarget::PatternView* view = patterns.listView(-1, source);
        ASSERT_NE(view, nullptr);
        const bool contone = r.mode >= 3;
        const StripTarget::Tile& t = contone ? view->mask : view->planes[r.mode == 2 ? 3 : 0];
        const int whole = r.side > 64 || (r.v == 1 && r.h == 1) ? r.side : 64;
        EXPECT_EQ(t.width, int(float(whole) * r.h));
        EXPECT_EQ(t.height, int(float(whole) * r.v));
        // Grey and RGB outputs: black under the mask, white (the key) elsewhere; one-bit
        // outputs: set bits inked, no mask.
        if (contone) {
            const int bytes = r.mode == 3 ? 1 : 3;
            EXPECT_EQ(view->contoneChannels, bytes);
            EXPECT_EQ(view->contoneKeyed, view->contone);
            EXPECT_EQ(view->contoneKey[0], 255);
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x)
                    for (int b = 0; b < bytes; ++b) {
                        ASSERT_EQ(view->contone[size_t(y) * size_t(view->contoneBytesPerRow) + size_t(x * bytes + b)],
                            bit(t, y, x) ? 0 : 255)
                            << y << "," << x;
                    }
        } else {
            EXPECT_EQ(view->mask.data, nullptr);
        }
        for (int y = 0; y < whole; ++y)
            for (int x = 0; x < whole; ++x)
                if ((pattern[size_t(y % r.side) * size_t(r.side / 8) + size_t(x % r.side / 8)] >> (7 - x % 8)) & 1) {
                    ASSERT_EQ(bit(t, int(float(y) * r.v), int(float(x) * r.h)), 1) << y << "," << x;
                }
        // The same pattern again in the frame is the same preparation.
        EXPECT_EQ(patterns.listView(-1, source), view);
    }
}

TEST(PatternPreparation, TileRunsHandTheScalingFlagToTheScaler)
{
    // One-bit tiles (black pixel conservation): after each selection the held algorithm carries
    // the flag.
    std::vector<uint8_t> source(8 * 8, 0xA5), tile(16 * 2, 0);
    const qz::patterns::ScaleTile in { source.data(), 8, 8, 1 }, out { tile.data(), 16, 16, 2 };
    qz::patterns::PatternScaler scaler;
    for (uint8_t flag : { 0, 0xFF, 7 }) {
        scaler.setFlag(flag);
        ASSERT_TRUE(scaler.scaleBilevel(in, out, 2, 2));
        EXPECT_EQ(2, scaler.heldAlgorithm()); // black pixel conservation
        EXPECT_EQ(flag, scaler.heldFlag());
    }
}

TEST(PatternPreparation, PlanePatternsKeepTheirOwnPatternPerPlane)
{
    // C 72 x 72, M none, Y 80 x 80, K 72 x 72 of random bits, at factor 2: each prepared here.
    const std::vector<uint8_t> c = randomBits(9 * 72, 1), y = randomBits(10 * 80, 2), k = randomBits(9 * 72, 3);
    const PatternSource planes[4]
        = { { c.data(), 72, 72, 0, {} }, {}, { y.data(), 80, 80, 0, {} }, { k.data(), 72, 72, 0, {} } };
    const int32_t entries[4] = { -1, -1, -1, -1 };
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        FramePatterns patterns;
        patterns.setup(setup(mode, 2, 2));
        const StripTarget::PatternView* view = patterns.listPlaneView(entries, planes);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mask.data, nullptr); // set bits inked, the others left alone
        EXPECT_EQ(view->planes[1].data, nullptr);
        for (int p : { 0, 2, 3 }) {
            const PatternSource& s = planes[p];
            const StripTarget::Tile& t = view->planes[p];
            ASSERT_NE(t.data, nullptr) << p;
            EXPECT_EQ(t.width, 2 * s.width) << p;
            const int rowBytes = s.width / 8;
            int wrong = 0;
            for (int r = 0; r < 96; ++r)
                for (int x = 0; x < 96; ++x) {
                    const int inked = (s.data[size_t(r % s.height * rowBytes + x % s.width / 8)] >> (7 - x % 8)) & 1;
                    wrong += inked && !bit(t, 2 * r, 2 * x);
                }
            EXPECT_EQ(wrong, 0) << p;
        }
        EXPECT_EQ(patterns.listPlaneView(entries, planes), view);
    }
    // Grey, RGB and one-plane outputs have no ink planes of their own.
    for (int mode : { 0, 3, 4 }) {
        FramePatterns patterns;
        patterns.setup(setup(mode, 2, 2));
        EXPECT_EQ(patterns.listPlaneView(entries, planes), nullptr) << mode;
    }
}

TEST(PatternPreparation, PatternsScaledToNothingAreNotDrawn)
{
    const uint8_t bits[1] = { 0x80 }, one[1] = { 200 };
    for (int mode : { 3, 4 }) {
        SCOPED_TRACE(mode);
        FramePatterns patterns;
        // A one-bit pattern at factor 0.5 keeps its ink through the 64 x 64 scratch.
        patterns.setup(setup(mode, 0.5f, 1));
        EXPECT_NE(patterns.listView(-1, PatternSource { bits, 8, 1, 0, {} }), nullptr);
    }
    // No data, no size, a width the rows cannot hold, or a byte pattern without its entry's tiles.
    FramePatterns patterns;
    patterns.setup(setup(3, 2, 2));
    EXPECT_EQ(patterns.listView(-1, PatternSource { nullptr, 8, 8, 0, {} }), nullptr);
    EXPECT_EQ(patterns.listView(-1, PatternSource { bits, 0, 1, 0, {} }), nullptr);
    EXPECT_EQ(patterns.listView(-1, PatternSource { bits, 4, 1, 0, {} }), nullptr);
    EXPECT_EQ(patterns.listView(-1, PatternSource { one, 1, 1, 1, { 7 } }), nullptr);
}

TEST(PatternPreparation, OneBitTilesAreThinnedByTheirPlanesInkLevel)
{
    std::vector<uint8_t> pattern(9 * 72, 0xFF); // 72 x 72, every pixel inked
    struct Row {
        int mode;
        uint8_t level;
        double kept; // share of the tile's pixels kept
    } const rows[] = { { 0, 128, 1.0 }, { 1, 255, 1.0 }, { 1, 128, 128 / 255.0 }, { 2, 128, 128 / 255.0 },
        { 1, 64, 64 / 255.0 }, { 2, 200, 200 / 255.0 } };
    const PatternSource source { pattern.data(), 72, 72, 0, {} };
    for (const Row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " level " + std::to_string(r.level));
        FrameSetup s = setup(0, 2, 2);
        s.inkMode = r.mode;
        s.inkLevels[0] = r.level;
        FramePatterns patterns;
        patterns.setup(s);
        const StripTarget::PatternView* view = patterns.listView(-1, source);
        ASSERT_NE(view, nullptr);
        const StripTarget::Tile& t = view->planes[0];
        ASSERT_GT(t.width, 0);
        int kept = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                kept += bit(t, y, x);
        EXPECT_NEAR(double(kept) / (double(t.width) * t.height), r.kept, 0.02);
    }
    // Colour outputs: each plane's tile is thinned with its own ink's level (C, M, Y, K), planes of
    // one level sharing a tile.
    for (const int mode : { 1, 2 }) {
        SCOPED_TRACE("colour mode " + std::to_string(mode));
        FrameSetup s = setup(mode, 2, 2);
        s.inkMode = 1;
        const uint8_t levels[4] = { 64, 128, 200, 128 };
        std::copy_n(levels, 4, s.inkLevels);
        FramePatterns patterns;
        patterns.setup(s);
        const StripTarget::PatternView* view = patterns.listView(-1, source);
        ASSERT_NE(view, nullptr);
        for (int p = 0; p < (mode == 1 ? 3 : 4); ++p) {
            const StripTarget::Tile& t = view->planes[p];
            ASSERT_GT(t.width, 0) << p;
            int kept = 0;
            for (int y = 0; y < t.height; ++y)
                for (int x = 0; x < t.width; ++x)
                    kept += bit(t, y, x);
            EXPECT_NEAR(double(kept) / (double(t.width) * t.height), levels[p] / 255.0, 0.02) << p;
        }
        EXPECT_NE(view->planes[0].data, view->planes[1].data);
        EXPECT_EQ(view->planes[3].data, view->planes[1].data);
    }
}

} // namespace
