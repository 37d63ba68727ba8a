#include "InkGenerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>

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

} // namespace
