// Preparation of a frame's patterns: thresholds of the level bitmaps, one-bit patterns scaled
// keeping their ink, masks lining up with the scaled planes, and patterns scaled to nothing.
#include "patterns/PatternPreparation.h"
#include "patterns/PatternScaling.h"
#include "patterns/tests/SyntheticCell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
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

// A 4 x 4 cell of 17 levels in a dispersed order.
constexpr int kOrder[16] = { 0, 10, 2, 8, 5, 15, 7, 13, 1, 11, 3, 9, 4, 14, 6, 12 };
struct Cell : SyntheticCell {
    Cell() : SyntheticCell(4, std::vector<int>(kOrder, kOrder + 16), 1) { }
};

TEST(PatternPreparation, ThresholdsFollowTheLevelBitmaps)
{
    const Cell cell;
    const std::vector<uint8_t> t = qz::patterns::levelThresholds(cell.levels.data(), 17);
    ASSERT_EQ(t.size(), 16u);
    // An ink value v sets the pixels of the fullest bitmap whose coverage is at most v.
    for (int v : { 0, 15, 16, 17, 128, 239, 240, 255 }) {
        int expected = 0;
        for (int k = 1; k <= 16; ++k)
            if ((k * 255 + 8) / 16 <= v)
                expected = k;
        for (int i = 0; i < 16; ++i) {
            int position = 0;
            while (kOrder[position] != i)
                ++position;
            EXPECT_EQ(t[size_t(i)] < v, position < expected) << "v " << v << " pixel " << i;
        }
    }
    EXPECT_TRUE(qz::patterns::levelThresholds(cell.levels.data(), 1).empty());
}

// A screen's matrix is built once: the same bitmaps in other buffers, or with other padding bits,
// get the matrix made first; another screen gets its own.
TEST(PatternPreparation, ThresholdsAreBuiltOncePerScreen)
{
    const Cell cell;
    const auto first = qz::patterns::screenThresholds(cell.levels.data(), 17);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, qz::patterns::levelThresholds(cell.levels.data(), 17));

    Cell copy;
    for (auto& row : copy.rows)
        for (uint8_t& byte : row)
            byte |= 0x0F; // the padding bits right of the 4-pixel rows
    const auto again = qz::patterns::screenThresholds(copy.levels.data(), 17);
    EXPECT_EQ(again.get(), first.get());

    // Another order of the same cell, and the same order on fewer levels.
    std::vector<int> reversed(kOrder, kOrder + 16);
    std::reverse(reversed.begin(), reversed.end());
    const SyntheticCell other(4, reversed, 1);
    const auto otherMatrix = qz::patterns::screenThresholds(other.levels.data(), 17);
    ASSERT_TRUE(otherMatrix);
    EXPECT_NE(otherMatrix.get(), first.get());
    EXPECT_EQ(*otherMatrix, qz::patterns::levelThresholds(other.levels.data(), 17));
    const auto fewer = qz::patterns::screenThresholds(cell.levels.data(), 9);
    ASSERT_TRUE(fewer);
    EXPECT_EQ(*fewer, qz::patterns::levelThresholds(cell.levels.data(), 9));
    EXPECT_NE(*fewer, *first);

    EXPECT_FALSE(qz::patterns::screenThresholds(cell.levels.data(), 1));
    EXPECT_FALSE(qz::patterns::screenThresholds(nullptr, 17));
}

TEST(PatternPreparation, ScaledOneBitPatternsKeepTheirInk)
{
    const Cell cell;
    std::mt19937 rng(5);
    struct Row {
        float v, h;
    } const rows[] = { { 0.5f, 0.5f }, { 2, 2 }, { 1, 0.5f }, { 2, 1 } };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.v) + " x " + std::to_string(r.h));
        std::vector<uint8_t> pattern(2 * 16);
        for (auto& b : pattern)
            b = uint8_t(rng() & rng());
        FramePatterns patterns;
        patterns.setup(cell.setup(0, r.v, r.h));
        const PatternSource source { pattern.data(), 16, 16, 0, {} };
        const StripTarget::PatternView* view = patterns.view(source);
        ASSERT_NE(view, nullptr);
        const StripTarget::Tile& t = view->planes[0];
        // The 64 x 64 scratch of whole patterns, scaled.
        EXPECT_EQ(t.width, int(64 * r.h));
        EXPECT_EQ(t.height, int(64 * r.v));
        EXPECT_EQ(view->mask.data, nullptr); // set bits inked, the others left alone
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                if ((pattern[size_t(y % 16) * 2 + size_t(x % 16 / 8)] >> (7 - x % 8)) & 1) {
                    ASSERT_EQ(bit(t, int(float(y) * r.v), int(float(x) * r.h)), 1) << y << "," << x;
                }
        // The same pattern again in the frame is the same preparation.
        EXPECT_EQ(patterns.view(source), view);
    }
}

TEST(PatternPreparation, TileRunsHandTheScalingFlagToTheScaler)
{
    // One-bit tiles (black pixel conservation) and screened grey tiles (subsampling): after each
    // selection the held algorithm carries the flag.
    std::vector<uint8_t> source(8 * 8, 0xA5), tile(16 * 2, 0);
    const qz::patterns::ScaleTile in { source.data(), 8, 8, 1 }, out { tile.data(), 16, 16, 2 };
    const uint8_t* grey[1] = { source.data() };
    const std::vector<uint8_t> matrix(16, 128);
    const uint8_t* const thresholds[4] = { matrix.data(), matrix.data(), matrix.data(), matrix.data() };
    qz::patterns::PatternScaler scaler;
    for (uint8_t flag : { 0, 0xFF, 7 }) {
        scaler.setFlag(flag);
        ASSERT_TRUE(scaler.scaleBilevel(in, out, 2, 2));
        EXPECT_EQ(2, scaler.heldAlgorithm()); // black pixel conservation
        EXPECT_EQ(flag, scaler.heldFlag());
        scaler.scaleScreened(1, grey, 8, 8, 2, 2, &out, 1, thresholds, 4, 4);
        EXPECT_EQ(4, scaler.heldAlgorithm()); // eight-bit sources
        EXPECT_EQ(flag, scaler.heldFlag());
    }
}

TEST(PatternPreparation, PlanePatternsKeepTheirOwnPatternPerPlane)
{
    const Cell cell;
    std::mt19937 rng(9);
    // C 8 x 8, M none, Y 16 x 16, K 8 x 8 of random bits.
    std::vector<uint8_t> c(8), y(2 * 16), k(8);
    for (auto* v : { &c, &y, &k })
        for (auto& b : *v)
            b = uint8_t(rng());
    const PatternSource planes[4] = { { c.data(), 8, 8, 0, {} }, {}, { y.data(), 16, 16, 0, {} }, { k.data(), 8, 8, 0, {} } };
    const PatternSource* sources[4] = { &planes[0], nullptr, &planes[2], &planes[3] };
    for (const float f : { 1.0f, 2.0f })
        for (int mode : { 1, 2 }) {
            SCOPED_TRACE(std::to_string(mode) + " at " + std::to_string(f));
            FramePatterns patterns;
            patterns.setup(cell.setup(mode, f, f));
            const StripTarget::PatternView* view = patterns.planeView(planes);
            ASSERT_NE(view, nullptr);
            EXPECT_EQ(view->mask.data, nullptr); // set bits inked, the others left alone
            EXPECT_EQ(view->planes[1].data, nullptr);
            for (int p : { 0, 2, 3 }) {
                const PatternSource& s = *sources[p];
                const StripTarget::Tile& t = view->planes[p];
                ASSERT_NE(t.data, nullptr) << p;
                const int rowBytes = s.width / 8;
                int wrong = 0;
                for (int r = 0; r < 32; ++r)
                    for (int x = 0; x < 32; ++x) {
                        const int inked = (s.data[size_t(r % s.height * rowBytes + x % s.width / 8)] >> (7 - x % 8)) & 1;
                        wrong += inked != bit(t, int(float(r) * f), int(float(x) * f));
                    }
                EXPECT_EQ(wrong, 0) << p;
            }
            EXPECT_EQ(patterns.planeView(planes), view);
        }
    // Grey, RGB and one-plane outputs have no ink planes of their own.
    for (int mode : { 0, 3, 4 }) {
        FramePatterns patterns;
        patterns.setup(cell.setup(mode));
        EXPECT_EQ(patterns.planeView(planes), nullptr) << mode;
    }
}

TEST(PatternPreparation, GreyTilesAreScreenedUnderTheirMask)
{
    // 12 x 3: ink 255, 0 (paper) and transparent (9) columns; at h = 1 and 1.5 the mask repeats
    // with the scaled pattern (12 and 18 pixels) across a tile of whole cells and patterns.
    const Cell cell;
    std::vector<uint8_t> pattern(36);
    for (int i = 0; i < 36; ++i)
        pattern[size_t(i)] = i % 12 < 4 ? 255 : (i % 12 < 8 ? 0 : 9);
    for (float h : { 1.0f, 1.5f }) {
        SCOPED_TRACE(h);
        FramePatterns patterns;
        patterns.setup(cell.setup(1, 1, h));
        const StripTarget::PatternView* view = patterns.view(PatternSource { pattern.data(), 12, 3, 1, { 9 } });
        ASSERT_NE(view, nullptr);
        const int scaled = int(12 * h);
        const StripTarget::Tile& mask = view->mask;
        EXPECT_EQ(mask.width % scaled, 0);
        EXPECT_EQ(mask.width % 32, 0);
        // Three planes of black in mode 1, each the same tile.
        for (int p = 0; p < 3; ++p)
            ASSERT_EQ(view->planes[p].data, view->planes[0].data);
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                const uint8_t ink = pattern[size_t(int(float(x % scaled) / h))];
                ASSERT_EQ(bit(mask, y, x), ink != 9 ? 1 : 0) << y << "," << x;
                // The scaler's steps may take the pixel before at a boundary.
                const uint8_t before = pattern[size_t(std::max(0, int(std::ceil(float(x % scaled) / h)) - 1))];
                if (ink != 9 && before == ink) {
                    ASSERT_EQ(bit(view->planes[0], y, x), ink == 255 ? 1 : 0) << y << "," << x;
                }
            }
    }
}

TEST(PatternPreparation, CappedTilesHoldWholePatterns)
{
    // 97 pixels wide: the common multiple with the 32-pixel base (3,104) is over the cap of 1,536;
    // the tile takes 15 whole patterns, so the mask repeats with the pattern across tile edges.
    const Cell cell;
    std::vector<uint8_t> pattern(97);
    for (int x = 0; x < 97; ++x)
        pattern[size_t(x)] = x % 5 == 0 ? 9 : 200;
    FramePatterns patterns;
    patterns.setup(cell.setup(0));
    const StripTarget::PatternView* view = patterns.view(PatternSource { pattern.data(), 97, 1, 1, { 9 } });
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->mask.width, 15 * 97);
    EXPECT_EQ(view->planes[0].width, 15 * 97);
    for (int x = 0; x < 4000; ++x)
        ASSERT_EQ(bit(view->mask, 0, x), x % 97 % 5 == 0 ? 0 : 1) << x;
}

TEST(PatternPreparation, PatternsScaledToNothingAreNotDrawn)
{
    const Cell cell;
    const uint8_t one[1] = { 200 };
    const uint8_t bits[1] = { 0x80 };
    for (int mode : { 0, 2, 3, 4 }) {
        SCOPED_TRACE(mode);
        FramePatterns patterns;
        patterns.setup(cell.setup(mode, 0.5f, 1));
        EXPECT_EQ(patterns.view(PatternSource { one, 1, 1, 1, { 7 } }), nullptr);
        // A one-bit pattern at factor 0.5 keeps its ink through the 64 x 64 scratch.
        EXPECT_NE(patterns.view(PatternSource { bits, 8, 1, 0, {} }), nullptr);
    }
    // No data, no size, or an unknown kind.
    FramePatterns patterns;
    patterns.setup(cell.setup(0));
    EXPECT_EQ(patterns.view(PatternSource { nullptr, 8, 8, 1, {} }), nullptr);
    EXPECT_EQ(patterns.view(PatternSource { one, 0, 1, 1, {} }), nullptr);
    EXPECT_EQ(patterns.view(PatternSource { one, 1, 1, 2, {} }), nullptr);
}

} // namespace

TEST(PatternPreparation, OneBitTilesAreThinnedByTheirPlanesInkLevel)
{
    const Cell cell;
    std::vector<uint8_t> pattern(3 * 24, 0xFF); // 24 x 24, every pixel inked
    struct Row {
        int mode;
        uint8_t level;
        double kept; // share of the tile's pixels kept
    } const rows[] = { { 0, 128, 1.0 }, { 1, 255, 1.0 }, { 1, 128, 128 / 255.0 }, { 2, 128, 128 / 255.0 },
        { 1, 64, 64 / 255.0 }, { 2, 200, 200 / 255.0 } };
    for (const Row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " level " + std::to_string(r.level));
        FrameSetup setup = cell.setup(0, 1, 1);
        setup.inkMode = r.mode;
        setup.inkLevels[0] = r.level;
        FramePatterns patterns;
        patterns.setup(setup);
        const StripTarget::PatternView* view = patterns.view({ pattern.data(), 24, 24, 0, {} });
        ASSERT_NE(view, nullptr);
        const StripTarget::Tile& t = view->planes[0];
        ASSERT_GT(t.width, 0);
        int kept = 0;
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x)
                kept += bit(t, y, x);
        const double share = double(kept) / (double(t.width) * t.height);
        EXPECT_NEAR(share, r.kept, 0.02);
    }
    // Colour outputs: each plane's tile is thinned with its own ink's level (C, M, Y, K), planes of
    // one level sharing a tile.
    for (const int mode : { 1, 2 }) {
        SCOPED_TRACE("colour mode " + std::to_string(mode));
        FrameSetup setup = cell.setup(mode, 1, 1);
        setup.inkMode = 1;
        const uint8_t levels[4] = { 64, 128, 200, 128 };
        std::copy_n(levels, 4, setup.inkLevels);
        FramePatterns patterns;
        patterns.setup(setup);
        const StripTarget::PatternView* view = patterns.view({ pattern.data(), 24, 24, 0, {} });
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
