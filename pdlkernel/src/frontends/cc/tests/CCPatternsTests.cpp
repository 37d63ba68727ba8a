// The CC pen patterns: the pattern set, the default pen definitions and colours, merging and
// downloading.
#include "frontends/cc/CCPatterns.h"

#include <plat/test/FailingAllocations.h>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

int inked(const CCPattern& p)
{
    int n = 0;
    for (int r = 0; r < p.height; ++r)
        for (int c = 0; c < p.width; ++c)
            n += p.bit(r, c);
    return n;
}

TEST(CCPatterns, GreyPatternsGrowBy64DotsInAnEvenOrder)
{
    CCPatterns p;
    for (int k = 0; k < 16; ++k) {
        const CCPattern& g = p.lookUp(240 + k);
        ASSERT_EQ(g.width, 32);
        EXPECT_EQ(inked(g), 64 * (k + 1)) << k;
        if (k > 0) {
            // Each grey holds every dot of the one before.
            const CCPattern& prev = p.lookUp(239 + k);
            for (size_t i = 0; i < g.rows.size(); ++i)
                EXPECT_EQ(prev.rows[i] & ~g.rows[i], 0) << k;
        }
    }
    // The first grey spreads its 64 dots: one in every 4 x 4 block of the cell.
    const CCPattern& first = p.lookUp(240);
    for (int br = 0; br < 8; ++br)
        for (int bc = 0; bc < 8; ++bc) {
            int n = 0;
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c)
                    n += first.bit(br * 4 + r, bc * 4 + c);
            EXPECT_EQ(n, 1) << br << "," << bc;
        }
    for (const auto& pos : CCPatterns::dotOrderStart())
        EXPECT_TRUE(first.bit(pos[0], pos[1]));
}

TEST(CCPatterns, LookUpFallsBackToSolid)
{
    CCPatterns p;
    EXPECT_EQ(inked(p.lookUp(300)), 1024);
    EXPECT_EQ(inked(p.lookUp(20)), 1024); // a user index without a download
    EXPECT_EQ(inked(p.lookUp(1)), 64);
    EXPECT_EQ(inked(p.lookUp(0)), 0);
    EXPECT_EQ(p.lookUp(6).rows[0], 0x03);
    EXPECT_EQ(p.lookUp(13).rows[12], 0x78); // row 3 of the 32 x 32 pattern
}

TEST(CCPatterns, MergeTilesTheSmallerPattern)
{
    CCPatterns p;
    const CCPattern m = CCPatterns::merge(p.lookUp(4), p.lookUp(0));
    ASSERT_EQ(m.width, 8);
    const CCPattern big = CCPatterns::merge(p.lookUp(4), CCPatterns::merge(p.lookUp(0), p.lookUp(240)));
    ASSERT_EQ(big.width, 32);
    // Pattern 4 (the top row and left column of an 8 x 8 cell) repeats 4 x 4 times; every
    // other dot comes from the grey.
    for (int r = 0; r < 32; ++r)
        for (int c = 0; c < 32; ++c) {
            const bool grid = r % 8 == 0 || c % 8 == 0;
            EXPECT_EQ(big.bit(r, c), grid || p.lookUp(240).bit(r, c)) << r << "," << c;
        }
}

TEST(CCPatterns, DefaultPenDefinitions)
{
    CCPatterns p;
    struct Case {
        int pen;
        uint16_t c, m, y, k;
    };
    const Case cases[] = {
        { 5, 0, 0, 0, 5 },
        { 20, 0, 0, 244, 0 },
        { 33, 241, 241, 250, 0 },
        { 44 + 35, 0, 242, 243, 0 },
        { 300 + 21, 243, 250, 250, 0 },
        { 1012, 0, 0, 0, 240 },
        { 1023, 0, 0, 0, 255 },
        { 1025, 0, 0, 0, 255 },
    };
    for (const Case& c : cases) {
        const CCPenDefinition& d = p.pen(c.pen);
        EXPECT_EQ(d.cyan, c.c) << c.pen;
        EXPECT_EQ(d.magenta, c.m) << c.pen;
        EXPECT_EQ(d.yellow, c.y) << c.pen;
        EXPECT_EQ(d.black, c.k) << c.pen;
    }
}

TEST(CCPatterns, PenColours)
{
    std::vector<PenState> pens(1000);
    CCPatterns::initPenColours(pens, pens.size(), 1, 0.1f);
    for (const PenState& s : pens) {
        EXPECT_EQ(s.colorModel, 1);
        EXPECT_EQ(s.color[0], 255);
    }
    CCPatterns::initPenColours(pens, pens.size(), 2, 0.1f);
    EXPECT_EQ(pens[1].colorModel, 0);
    EXPECT_EQ(pens[1].color[0], 255);
    EXPECT_EQ(pens[1].color[1], 0);
    EXPECT_FLOAT_EQ(pens[1].width, 0.2f);
    // Pen 16 starts the generated blocks: (255, L[0], L[0]) at width 1x base.
    EXPECT_EQ(pens[16].color[1], 224);
    EXPECT_FLOAT_EQ(pens[16].width, 0.1f);
    // The second block is three times as wide.
    EXPECT_FLOAT_EQ(pens[16 + 161].width, 0.3f);
    // Row 15 of a block: (L[k], 255, 255).
    EXPECT_EQ(pens[16 + 15 * 7 + 6].color[0], 0);
    EXPECT_EQ(pens[16 + 15 * 7 + 6].color[1], 255);
}

TEST(CCPatterns, DownloadedPatternIsTurnedWhenComplete)
{
    CCPatterns p;
    const uint8_t firstRow[2] = { 0xFF, 0xFF };
    const uint8_t zero[2] = { 0, 0 };
    const uint8_t zero32[4] = { 0, 0, 0, 0 };
    EXPECT_EQ(p.storePatternRow(100, 1, firstRow, 16), 0u);
    for (int n = 2; n <= 15; ++n)
        p.storePatternRow(100, n, zero, 16);
    // Not complete: still the solid stand-in.
    EXPECT_EQ(inked(p.lookUp(100)), 1024);
    p.storePatternRow(100, 16, zero, 16);
    const CCPattern& d = p.lookUp(100);
    ASSERT_EQ(d.width, 16);
    EXPECT_EQ(inked(d), 16);
    // The top row became the first column, read upwards: the quarter turn of the rotators, pixel
    // (row, column) to (15 - column, row).
    for (int r = 0; r < 16; ++r)
        EXPECT_TRUE(d.bit(r, 0)) << r;
    CCPatterns q;
    const uint8_t corner[4] = { 0x80, 0, 0, 0x01 }; // row 0: pixels 0 and 31
    const uint8_t half[4] = { 0xFF, 0xFF, 0, 0 }; // row 1: pixels 0 to 15
    q.storePatternRow(20, 1, corner, 32);
    for (int n = 2; n <= 32; ++n)
        q.storePatternRow(20, n, n == 2 ? half : zero32, 32);
    const CCPattern& e = q.lookUp(20);
    EXPECT_TRUE(e.bit(31, 0)); // from (0, 0)
    EXPECT_TRUE(e.bit(0, 0)); // from (0, 31)
    EXPECT_TRUE(e.bit(31, 1) && e.bit(16, 1) && !e.bit(15, 1)); // row 1's first 16 pixels
    EXPECT_EQ(inked(e), 18);
    // Rows and sizes the pattern cannot hold are refused.
    EXPECT_EQ(p.storePatternRow(100, 17, zero, 16), 0x40000u);
    EXPECT_EQ(p.storePatternRow(100, 1, zero, 12), 0x40000u);
    EXPECT_EQ(p.storePatternRow(240, 1, zero, 16), 0x40000u);
    p.releaseUserPatterns();
    EXPECT_EQ(inked(p.lookUp(100)), 1024);
}

// A pattern whose memory is refused is not made: the row answers 4, the index keeps the solid
// stand-in, and once memory is there again the pattern is downloaded as usual.
TEST(CCPatterns, APatternWithoutMemoryAnswers4)
{
    const uint8_t row[4] = { 0xFF, 0, 0, 0 };
    for (const int s : { 16, 32 }) {
        SCOPED_TRACE(s);
        CCPatterns p;
        const size_t bytes = size_t(s) * size_t(s / 8);
        {
            plat::test::FailingAllocations refuse(plat::test::FailingAllocations::Rule { bytes, bytes });
            EXPECT_EQ(p.storePatternRow(30, 1, row, s), 4u);
            EXPECT_EQ(refuse.refused(), 1u);
        }
        EXPECT_EQ(inked(p.lookUp(30)), 1024);
        // A pattern of the other size given up for want of memory is not kept either.
        CCPatterns q;
        const int other = s == 16 ? 32 : 16;
        for (int n = 1; n <= other; ++n)
            ASSERT_EQ(q.storePatternRow(30, n, row, other), 0u);
        {
            plat::test::FailingAllocations refuse(plat::test::FailingAllocations::Rule { bytes, bytes });
            EXPECT_EQ(q.storePatternRow(30, 1, row, s), 4u);
        }
        EXPECT_EQ(inked(q.lookUp(30)), 1024);
        for (int n = 1; n <= s; ++n)
            ASSERT_EQ(p.storePatternRow(30, n, row, s), 0u);
        EXPECT_EQ(inked(p.lookUp(30)), 8 * s); // the first byte of each row
    }
}

// Every pixel of a downloaded pattern of either size goes to (s - 1 - column, row).
TEST(CCPatterns, DownloadedPatternTurnsPixelForPixel)
{
    uint32_t seed = 12345;
    for (const int s : { 16, 32 }) {
        CCPatterns p;
        std::vector<uint8_t> rows(size_t(s) * size_t(s / 8));
        for (auto& b : rows)
            b = uint8_t((seed = seed * 1103515245u + 12345u) >> 16);
        for (int n = 1; n <= s; ++n)
            ASSERT_EQ(p.storePatternRow(40, n, rows.data() + size_t(n - 1) * size_t(s / 8), s), 0u);
        const CCPattern& d = p.lookUp(40);
        ASSERT_EQ(d.width, s);
        ASSERT_EQ(d.height, s);
        for (int r = 0; r < s; ++r)
            for (int c = 0; c < s; ++c)
                ASSERT_EQ(d.bit(s - 1 - c, r), bool((rows[size_t(r * (s / 8) + c / 8)] >> (7 - c % 8)) & 1))
                    << s << ": (" << r << ", " << c << ")";
    }
}

// Downloads a 32-pixel pattern whose row 0 holds pixels 0 and 1, the rest clear.
void downloadCorner(CCPatterns& p, int index)
{
    const uint8_t first[4] = { 0xC0, 0, 0, 0 };
    const uint8_t zero[4] = { 0, 0, 0, 0 };
    for (int n = 1; n <= 32; ++n)
        ASSERT_EQ(p.storePatternRow(index, n, n == 1 ? first : zero, 32), 0u);
}

TEST(CCPatterns, PatternWithoutMemoryForTheTurnStaysAsStored)
{
    using plat::test::FailingAllocations;
    struct Case {
        const char* what;
        FailingAllocations::Rule rule;
    };
    // The room for the turned pattern (32 x 32 / 8 bytes), and every non-throwing allocation
    // (the rotator itself is then never made).
    const Case cases[] = {
        { "turned buffer", { 128, 128, FailingAllocations::Forms::NonThrowing } },
        { "everything", { 0, SIZE_MAX, FailingAllocations::Forms::NonThrowing } },
    };
    for (const Case& c : cases) {
        CCPatterns p;
        {
            FailingAllocations failing(c.rule);
            downloadCorner(p, 30);
            EXPECT_GT(failing.refused(), 0u) << c.what;
        }
        const CCPattern& d = p.lookUp(30);
        ASSERT_EQ(d.width, 32) << c.what;
        // Complete, but unturned: row 0 still holds pixels 0 and 1.
        EXPECT_TRUE(d.bit(0, 0) && d.bit(0, 1)) << c.what;
        EXPECT_EQ(inked(d), 2) << c.what;
        // With memory again the next pattern is turned: (0, 1) went to (30, 0).
        downloadCorner(p, 31);
        const CCPattern& e = p.lookUp(31);
        EXPECT_TRUE(e.bit(31, 0) && e.bit(30, 0)) << c.what;
        EXPECT_EQ(inked(e), 2) << c.what;
    }
}

} // namespace
