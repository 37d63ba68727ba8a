#include "colour/InkGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

using Cmyk = std::array<int, 4>;

Cmyk inksOf(const InkGenerator& converter, int c, int m, int y)
{
    uint8_t out[4] = { 9, 9, 9, 9 };
    converter.generateInks(
        static_cast<uint8_t>(c), static_cast<uint8_t>(m), static_cast<uint8_t>(y), out[0], out[1], out[2], out[3]);
    return { out[0], out[1], out[2], out[3] };
}

void fill(InkTables::Table& table, const std::function<int(int)>& f)
{
    for (int i = 0; i < 256; ++i)
        table[static_cast<size_t>(i)] = static_cast<uint8_t>(f(i));
}

void fillAll(InkTables& t, const std::function<int(int)>& f)
{
    for (InkTables::Table* table : { &t.cyanIn, &t.magentaIn, &t.yellowIn, &t.grey, &t.black, &t.removal, &t.cyanOut,
             &t.magentaOut, &t.yellowOut })
        fill(*table, f);
}

// (0, 0, 1) is passed through whatever the tables hold; its neighbours go
// through the tables.
TEST(InkGeneration, ZeroZeroOnePassesThrough)
{
    InkGenerator converter;
    for (int value : { 0, 77, 255 }) {
        fillAll(converter.inkTables(), [value](int) { return value; });
        EXPECT_EQ(inksOf(converter, 0, 0, 1), (Cmyk { 0, 0, 1, 0 })) << value;
    }
    fillAll(converter.inkTables(), [](int) { return 77; });
    for (const Cmyk& in : { Cmyk { 0, 0, 0, 0 }, Cmyk { 0, 1, 0, 0 }, Cmyk { 1, 0, 0, 0 }, Cmyk { 0, 0, 2, 0 } })
        EXPECT_EQ(inksOf(converter, in[0], in[1], in[2]), (Cmyk { 77, 77, 77, 77 })) << in[0] << in[1] << in[2];
}

// Identity tables with every grey removed: K = min(C, M, Y), and K taken from
// each component.
TEST(InkGeneration, IdentityTablesWithFullRemovalGiveTextbookCmyk)
{
    InkGenerator converter;
    fillAll(converter.inkTables(), [](int i) { return i; });
    for (int c = 0; c < 256; c += 15)
        for (int m = 0; m < 256; m += 17)
            for (int y = 0; y < 256; y += 5) {
                const int k = std::min({ c, m, y });
                ASSERT_EQ(inksOf(converter, c, m, y), (Cmyk { c - k, m - k, y - k, k })) << c << "," << m << "," << y;
            }
    EXPECT_EQ(inksOf(converter, 200, 150, 100), (Cmyk { 100, 50, 0, 100 }));
}

// Each table is read at the place the rule names; a removal above a component
// stops at 0.
TEST(InkGeneration, TablesAreReadWhereTheRuleSays)
{
    InkGenerator converter;
    InkTables& t = converter.inkTables();
    fill(t.cyanIn, [](int i) { return i / 2; });
    fill(t.magentaIn, [](int i) { return i; });
    fill(t.yellowIn, [](int i) { return std::min(255, i + 20); });
    fill(t.grey, [](int i) { return std::min(255, i + 10); });
    fill(t.black, [](int i) { return 255 - i; });
    fill(t.removal, [](int i) { return i / 3; });
    fill(t.cyanOut, [](int i) { return i; });
    fill(t.magentaOut, [](int i) { return 255 - i; });
    fill(t.yellowOut, [](int i) { return i / 2; });
    const struct {
        int c, m, y;
        Cmyk out;
    } rows[] = {
        // C' 50, M' 60, Y' 50; grey[50] = 60; black 195, removal 20; out tables
        // at 30, 40, 30.
        { 100, 60, 30, { 30, 215, 15, 195 } },
        // C' 2, M' 100, Y' 120; grey[2] = 12; black 243, removal 4 > C' 2: cyan
        // out at 0.
        { 4, 100, 100, { 0, 159, 58, 243 } },
        // C' 127, M' 255, Y' 255; grey[127] = 137; black 118, removal 45.
        { 255, 255, 235, { 82, 45, 105, 118 } },
    };
    for (const auto& row : rows)
        EXPECT_EQ(inksOf(converter, row.c, row.m, row.y), row.out) << row.c << "," << row.m << "," << row.y;
}

// The 1-bit combinations: white, the primaries and secondaries, then black from all three inks
// (entry 7) and from every combination with K.
TEST(InkGeneration, PalettesHoldTheInkCombinations)
{
    InkGenerator g;
    const InkPalette& cmy = g.cmyPalette();
    const InkPalette& cmyk = g.cmykPalette();
    ASSERT_EQ(cmy.size(), 8);
    ASSERT_EQ(cmyk.size(), 16);
    const uint8_t colours[8][3] = { { 255, 255, 255 }, { 0, 255, 255 }, { 255, 0, 255 }, { 0, 0, 255 }, { 255, 255, 0 },
        { 0, 255, 0 }, { 255, 0, 0 }, { 0, 0, 0 } };
    for (uint32_t i = 0; i < 16; ++i) {
        const uint8_t* want = colours[i < 8 ? i : 7];
        const int grey = (77 * want[0] + 150 * want[1] + 29 * want[2]) >> 8;
        for (const InkPalette* p : { &cmy, &cmyk }) {
            if (i >= p->size())
                continue;
            EXPECT_EQ(std::vector<uint8_t>(p->entry(i), p->entry(i) + 3), std::vector<uint8_t>(want, want + 3)) << i;
            EXPECT_EQ(p->grey(i), grey) << i;
            EXPECT_EQ(p->inverseGrey(i), 255 - grey) << i;
        }
    }
}

} // namespace

namespace {

struct Functions {
    std::array<std::array<uint16_t, 256>, 4> values {};
    uint16_t* refs[4];
    Functions(const std::function<int(int)>& f)
    {
        for (int r = 0; r < 4; ++r) {
            for (int i = 0; i < 256; ++i)
                values[size_t(r)][size_t(i)] = static_cast<uint16_t>(f(i));
            refs[r] = values[size_t(r)].data();
        }
    }
};

} // namespace

// Identity functions give identity tables; the rate decides how much black is removed.
TEST(InkGeneration, TablesFromIdentityFunctionsAndRates)
{
    const struct {
        int rate;
        int removalAt255;
        Cmyk pixel;
    } rows[] = {
        { 100, 255, { 100, 50, 0, 100 } },
        { 150, 255, { 100, 50, 0, 100 } }, // clamped to 100
        { 50, 127, { 150, 100, 50, 100 } },
        { 33, 83, { 168, 118, 68, 100 } }, // factor 42: (100 * 42) >> 7 = 32
        { 0, 0, { 200, 150, 100, 100 } },
    };
    for (const auto& row : rows) {
        Functions identity([](int i) { return i * 257; });
        std::array<uint8_t, 256> usage;
        for (int i = 0; i < 256; ++i)
            usage[size_t(i)] = static_cast<uint8_t>(i);
        InkGenerator g;
        g.setInkingFunctions(identity.refs, 4, 256);
        g.setBlackInkUsage(usage.data(), static_cast<uint8_t>(row.rate));
        ASSERT_EQ(g.buildTables(), 1);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(g.inkTables().cyanIn[size_t(i)], i);
            ASSERT_EQ(g.inkTables().black[size_t(i)], i);
        }
        EXPECT_EQ(g.inkTables().removal[255], row.removalAt255) << row.rate;
        EXPECT_EQ(inksOf(g, 200, 150, 100), row.pixel) << row.rate;
        EXPECT_EQ(inksOf(g, 0, 0, 1), (Cmyk { 0, 0, 1, 0 }));
    }
}

// A curved inking function: the forward table follows it and the inverse undoes it.
TEST(InkGeneration, CurvedFunctionForwardAndInverse)
{
    Functions square([](int i) { return i * i; }); // maximum 65025
    InkGenerator g;
    g.setInkingFunctions(square.refs, 4, 256);
    ASSERT_EQ(g.buildTables(), 1);
    const InkTables& t = g.inkTables();
    for (int i = 0; i < 256; ++i) {
        EXPECT_NEAR(t.magentaIn[size_t(i)], 255.0 * (i / 255.0) * (i / 255.0), 1.0) << i;
        EXPECT_NEAR(t.magentaOut[size_t(i)], 255.0 * std::sqrt(i / 255.0), 1.0) << i;
    }
    EXPECT_EQ(t.yellowOut[255], 255);
    EXPECT_EQ(g.correctedInkingFunctions()[0][255], 65535);
}

// A usage table above its index is lowered in the caller's storage at the build.
TEST(InkGeneration, BlackUsageIsClampedInPlace)
{
    std::array<uint8_t, 256> usage {};
    usage[10] = 200;
    usage[200] = 100;
    InkGenerator g;
    g.setBlackInkUsage(usage.data(), 100);
    ASSERT_EQ(g.buildTables(), 1);
    EXPECT_EQ(usage[10], 10);
    EXPECT_EQ(usage[200], 100);
}

// Sets the build cannot use are refused, never divided by or read past; a refused build is
// retried once the settings are fixed.
TEST(InkGeneration, BuildRefusesUnusableFunctionSets)
{
    Functions good([](int i) { return i * 257; });
    Functions zeroLast([](int i) { return i == 255 ? 0 : i; });
    uint16_t* three[4] = { good.refs[0], good.refs[1], good.refs[2], nullptr };
    const struct {
        const char* what;
        uint16_t** functions;
        uint16_t samples;
    } rows[] = {
        { "last entry 0", zeroLast.refs, 256 },
        { "255 samples", good.refs, 255 },
        { "three functions", three, 256 },
    };
    for (const auto& row : rows) {
        InkGenerator g;
        g.setInkingFunctions(row.functions, 4, row.samples);
        EXPECT_EQ(g.buildTables(), 0) << row.what;
        EXPECT_FALSE(g.tablesBuilt()) << row.what;
        g.setInkingFunctions(good.refs, 4, 256);
        EXPECT_EQ(g.buildTables(), 1) << row.what;
    }
    InkGenerator none;
    EXPECT_EQ(none.buildTables(), 1); // no set: identity functions
    EXPECT_EQ(none.inkTables().cyanOut[77], 77);
}

TEST(InkGeneration, CorrectedInkingFunctions)
{
    std::array<uint16_t, 255> half {}, twice {};
    half.fill(0);
    for (int i = 0; i < 100; ++i)
        half[size_t(i)] = 5; // sums to 500
    twice.fill(8); // 2040 = about twice 1000
    std::array<std::array<uint16_t, 256>, 4> out {};
    InkGenerator g;
    const uint8_t ratio = g.computeCorrectedInkingFunctions(half.data(), out[0].data(), twice.data(), out[1].data(),
        nullptr, out[2].data(), half.data(), out[3].data(), 10, 100);
    EXPECT_EQ(ratio, 127);
    EXPECT_EQ(out[0][255], 32768);
    EXPECT_EQ(g.correctedInkingFunctions()[0][255], 65535);
    EXPECT_EQ(g.inkRatios()[1], 255);
    // Twice the maximum: 65535 from level 125 (125 x 8 = 1000) on.
    EXPECT_LT(out[1][124], 65535);
    EXPECT_EQ(out[1][125], 65535);
    EXPECT_EQ(out[1][255], 65535);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(out[2][size_t(i)], static_cast<uint16_t>(std::trunc(float(i) * 65535.0f / 255.0f + 0.5))) << i;
    EXPECT_EQ(g.inkRatios()[2], 255);
    // A maximum of 0: flat curves and ratio 0 instead of a division by it.
    EXPECT_EQ(g.computeCorrectedInkingFunctions(half.data(), out[0].data(), half.data(), out[1].data(), half.data(),
                  out[2].data(), half.data(), out[3].data(), 0, 100),
        0);
    EXPECT_EQ(out[3][255], 0);
}

TEST(InkGeneration, SecondaryInkingFunctionsAreKeptApart)
{
    std::vector<uint16_t> a(256, 1), b(256, 2);
    uint16_t* primary[4] = { a.data(), a.data(), a.data(), a.data() };
    uint16_t* secondary[4] = { b.data(), b.data(), b.data(), b.data() };
    InkGenerator g;
    EXPECT_EQ(g.setInkingFunctions(primary, 4, 256), 1);
    EXPECT_EQ(g.setSecondaryInkingFunctions(secondary, 3, 17), 1);
    EXPECT_EQ(g.secondaryInkingFunctions(), secondary);
    EXPECT_EQ(g.inkingFunctions(), primary);
    EXPECT_EQ(g.inkCount(), 3);
    EXPECT_EQ(g.samplesNumber(), 17);
}
