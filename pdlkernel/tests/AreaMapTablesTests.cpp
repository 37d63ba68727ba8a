// The area-map ratio tables and the fixed ratios.
#include "scaling/AreaMapTables.h"

#include <gtest/gtest.h>

namespace {

TEST(AreaMapTables, RatiosInLowestTerms)
{
    EXPECT_EQ(2u, gcd(4, 6));
    EXPECT_EQ(250u, gcd(250, 750));
    struct Row {
        float factor;
        uint32_t d;
        int32_t n;
    };
    const Row rows[] = { { 1.2f, 5, 6 }, { 0.33333334f, 4000, 1333 }, { 0.5f, 2, 1 }, { 4.0f, 1, 4 }, { 1.0f, 1, 1 } };
    for (const Row& r : rows) {
        AreaMapTables t;
        t.setFromFactor(r.factor);
        EXPECT_EQ(r.d, t.inputUnits) << r.factor;
        EXPECT_EQ(r.n, t.outputUnits) << r.factor;
    }
    AreaMapTables t;
    ASSERT_TRUE(t.setFromSizes(3, 1));
    EXPECT_EQ(4000u, t.inputUnits);
    EXPECT_EQ(1333, t.outputUnits);
    EXPECT_EQ(1, t.direction());
    EXPECT_FALSE(t.setFromSizes(0, 5)); // no input: refused, table kept
    EXPECT_EQ(4000u, t.inputUnits);
    ASSERT_TRUE(t.setFromSizes(100, 200));
    EXPECT_EQ(2, t.direction());
    EXPECT_EQ(0, t.isUnit());
}

TEST(AreaMapTables, RangesAndPhases)
{
    AreaMapTables t;
    t.setExact(5, 2);
    auto a = t.outputRangeOf(2);
    EXPECT_EQ(0u, a.first);
    EXPECT_EQ(0u, a.firstExact);
    EXPECT_EQ(1u, a.last);
    EXPECT_EQ(0u, a.lastExact);
    auto b = t.outputRangeOf(4);
    EXPECT_EQ(1u, b.first);
    EXPECT_EQ(1u, b.last);
    EXPECT_EQ(1u, b.lastExact);
    AreaMapTables e;
    e.setExact(5, 6);
    auto in = e.inputRangeOf(5);
    EXPECT_EQ(4u, in.first);
    EXPECT_EQ(4u, in.last);
    e.startPhases(0, 3);
    EXPECT_EQ(15 % 6, e.phase);
    t.startPhases(2, 0);
    EXPECT_EQ(static_cast<int32_t>((3 * 2) % 5) - 2, t.phase);
}

TEST(AreaMapFastRatio, MatchingOrder)
{
    AreaMapFastRatio f;
    EXPECT_EQ(10, f.findBySizes(3, 1, 3, 1)); // a tiny image is taken as 1/5
    EXPECT_EQ(12, f.findBySizes(300, 100, 300, 100));
    EXPECT_EQ(0, f.findByFactors(0.5f, 0.75f));
    EXPECT_EQ(14, f.findByFactors(0.5f, 0.5f));
    AreaMapTables lines, pixels;
    ASSERT_TRUE(f.apply(12, lines, pixels));
    EXPECT_EQ(3u, lines.inputUnits);
    EXPECT_EQ(1, lines.outputUnits);
    ASSERT_TRUE(f.apply(1, lines, pixels));
    EXPECT_EQ(5u, pixels.inputUnits);
    EXPECT_EQ(6, pixels.outputUnits);
    EXPECT_FALSE(f.apply(19, lines, pixels));
    int32_t i = 0, o = 0;
    EXPECT_FALSE(AreaMapFastRatio::countsOf(0, i, o));
    EXPECT_EQ(-1, i);
    EXPECT_FLOAT_EQ(-1.0f, AreaMapFastRatio::factorOf(19));
}

} // namespace

#include "scaling/ScalerSubsampDupTables.h"

namespace {

TEST(ScalerSubsampDupTables, RatiosAndIndexes)
{
    struct Factor {
        float f;
        uint32_t in, out;
    };
    const Factor factors[] = { { 0.5f, 2, 1 }, { 1.2f, 5, 6 }, { 0.3f, 10, 3 }, { 2.0f, 1, 2 },
        { 1.0f / 3.0f, 4000, 1333 }, { 2.0f / 3.0f, 4000, 2667 }, { 1e-5f, 4000, 1 } };
    for (const Factor& r : factors) {
        ScalerSubsampDupTables t;
        t.setFromFactor(r.f);
        EXPECT_EQ(r.in, t.inputUnits) << r.f;
        EXPECT_EQ(r.out, t.outputUnits) << r.f;
    }
    struct Sizes {
        uint32_t inCount, outCount, in, out;
    };
    const Sizes sizes[] = { { 600, 300, 2, 1 }, { 1000, 3000, 1, 3 }, { 3000, 1000, 4000, 1333 }, { 7, 5, 4000, 2857 },
        { 9, 0, 1, 0 } };
    for (const Sizes& r : sizes) {
        ScalerSubsampDupTables t;
        ASSERT_TRUE(t.setFromSizes(r.inCount, r.outCount));
        EXPECT_EQ(r.in, t.inputUnits) << r.inCount << "->" << r.outCount;
        EXPECT_EQ(r.out, t.outputUnits) << r.inCount << "->" << r.outCount;
    }
    ScalerSubsampDupTables t;
    EXPECT_FALSE(t.setFromSizes(0, 3));
    EXPECT_EQ(1, t.isUnit());
    EXPECT_EQ(7u, t.inputIndexOf(7)); // still 1:1
    t.setFromFactor(2.5f); // 2:5
    const uint32_t expect[] = { 0, 0, 0, 1, 1, 2, 2, 2, 3, 3 };
    for (uint32_t k = 0; k < 10; ++k)
        EXPECT_EQ(expect[k], t.inputIndexOf(k)) << k;
    EXPECT_EQ(3u, t.outputIndexOf(1));
    ScalerSubsampDupTables none;
    none.setFromSizes(9, 0);
    EXPECT_EQ(0u, none.inputIndexOf(4)); // no division by an empty output
}

} // namespace
