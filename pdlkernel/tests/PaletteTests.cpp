// The kernel's palette record: sizes and bounds, the colour range with inverted components, grey
// values and flags, and the answers the raster converters choose by.
#include "graphics/Palette.h"
#include "graphics/RasterProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 3>;

Rgb at(const Palette& p, int i)
{
    uint8_t out[3];
    Palette::getEntry(p, i, out);
    return { out[0], out[1], out[2] };
}

Palette withEntries(const std::vector<Rgb>& entries)
{
    Palette p;
    p.reset();
    p.setSize(uint16_t(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        p.setEntry(int(i), entries[i][0], entries[i][1], entries[i][2]);
    return p;
}

TEST(Palette, SizeAndIndexBounds)
{
    Palette p;
    p.reset();
    EXPECT_EQ(p.setSize(256), 0u);
    EXPECT_EQ(p.setSize(257), Palette::kInvalid);
    EXPECT_EQ(p.count(), 256);
    p.setSize(4);
    for (uint32_t s : { p.setEntry(4, 1, 2, 3), p.setEntryInRange(4, 1, 2, 3), p.setRed(4, 1), p.setGreen(-1, 1),
             p.setBlue(300, 1), p.setGrey(4, 9) })
        EXPECT_EQ(s, Palette::kInvalid);
    EXPECT_EQ(p.setEntry(3, 10, 20, 30), 0u);
    EXPECT_EQ(at(p, 3), (Rgb { 10, 20, 30 }));
}

// Values through the colour range: the default range clamps, a given range scales, an inverted
// component counts down from its black reference.
TEST(Palette, ColourRangeMapping)
{
    struct Case {
        const char* name;
        std::array<int32_t, 6> range; // white R, G, B, black R, G, B
        std::array<int16_t, 3> value;
        Rgb expected;
    } const cases[] = {
        { "default range clamps", { 255, 255, 255, 0, 0, 0 }, { -5, 300, 128 }, { 0, 255, 128 } },
        { "0 to 100 scales", { 100, 100, 100, 0, 0, 0 }, { 50, 100, 0 }, { 127, 255, 0 } },
        { "below black and above white", { 1023, 1023, 1023, 0, 0, 0 }, { -1, 2000, 1023 }, { 0, 255, 255 } },
        { "inverted red: 0 is full", { 0, 255, 255, 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 } },
        { "inverted red: 255 is none", { 0, 255, 255, 255, 0, 0 }, { 255, 0, 0 }, { 0, 0, 0 } },
        { "inverted red between", { 0, 255, 255, 255, 0, 0 }, { 100, 0, 0 }, { 155, 0, 0 } },
        { "negative black", { 100, 100, 100, -100, -100, -100 }, { 0, -100, 100 }, { 127, 0, 255 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Palette p;
        p.reset();
        p.setSize(1);
        p.setColorRange(c.range[0], c.range[1], c.range[2], c.range[3], c.range[4], c.range[5]);
        ASSERT_EQ(p.setEntryInRange(0, c.value[0], c.value[1], c.value[2]), 0u);
        EXPECT_EQ(at(p, 0), c.expected);
        EXPECT_EQ(p.grey(0), Palette::greyOf(c.expected[0], c.expected[1], c.expected[2]));
    }
    // The stored references of an inverted component are negated; the given ones come back.
    Palette p;
    p.reset();
    p.setColorRange(0, 255, 255, 255, 0, 0);
    int32_t stored[6], given[6];
    p.getColorRange(stored);
    p.givenColorRange(given);
    EXPECT_EQ(std::vector<int32_t>(stored, stored + 6), (std::vector<int32_t> { 0, 255, 255, -255, 0, 0 }));
    EXPECT_EQ(std::vector<int32_t>(given, given + 6), (std::vector<int32_t> { 0, 255, 255, 255, 0, 0 }));
    EXPECT_TRUE(p.inverted(0));
    EXPECT_FALSE(p.inverted(1));
    EXPECT_FALSE(p.defaultRange());
}

TEST(Palette, SingleComponentsAndSignedRanges)
{
    Palette p;
    p.reset();
    p.setSize(2);
    p.setEntry(0, 10, 20, 30);
    const uint8_t grey = p.grey(0);
    // One component in the range 0 to 1000 (unsigned values): grey value left alone.
    p.setColorRange(1000, 1000, 1000, 0, 0, 0);
    p.setGreen(0, 500);
    p.setBlue(0, 40000);
    EXPECT_EQ(at(p, 0), (Rgb { 10, 127, 255 }));
    EXPECT_EQ(p.grey(0), grey);
    // An inverted red stores 255 for every value: its negation is a large unsigned number.
    p.setColorRange(0, 255, 255, 255, 0, 0);
    for (uint16_t v : { 0, 1, 128, 255, 65535 }) {
        p.setRed(1, v);
        EXPECT_EQ(at(p, 1)[0], 255) << v;
    }
    // Signed references: 0xFFFF is -1, 0x8000 is -32767; unsigned ones keep 65535.
    const uint16_t words[6] = { 0xFFFF, 0x8000, 100, 0, 0, 0 };
    p.setColorRangeSigned(words);
    int32_t r[6];
    p.getColorRange(r);
    EXPECT_EQ(std::vector<int32_t>(r, r + 6), (std::vector<int32_t> { 1, 32767, 100, 0, 0, 0 }));
    p.setColorRangeUnsigned(words);
    p.getColorRange(r);
    EXPECT_EQ(std::vector<int32_t>(r, r + 6), (std::vector<int32_t> { 65535, 32768, 100, 0, 0, 0 }));
    // A direct grey value.
    p.setGrey(1, 77);
    EXPECT_EQ(p.grey(1), 77);
}

TEST(Palette, GreyValuesAndFlags)
{
    Palette p;
    p.reset();
    p.setSize(3);
    p.setEntry(0, 255, 255, 255);
    p.setEntry(1, 0, 0, 0);
    EXPECT_EQ(p.grey(0), 0);
    EXPECT_EQ(p.grey(1), 255);
    EXPECT_EQ(p.flag(0), 0); // flag source 1
    p.setFlagSource(0);
    p.setEntry(2, 255, 0, 0);
    EXPECT_EQ(p.flag(2), 1);
    EXPECT_EQ(p.grey(2), 255 - ((77 * 255) >> 8));
    p.setGrey(2, 5);
    p.setFlagSource(1);
    p.recomputeGrey();
    EXPECT_EQ(p.grey(2), 255 - ((77 * 255) >> 8));
    EXPECT_EQ(p.flagSource(), 0);
    // The table of the indexed kernels.
    ColourTable t;
    p.toColourTable(t);
    EXPECT_EQ(t.bytes[6], 255);
    EXPECT_EQ(t.bytes[7], 0);
    EXPECT_EQ(t.bytes[768 + 1], 255);
    EXPECT_EQ(t.bytes[768 + 2], p.grey(2));
}

// The kind of a palette (grey or colour, two levels or more), whether it holds colour, and the
// default eight colours.
TEST(Palette, ClassifyColourAndDefaultColours)
{
    constexpr Rgb K { 0, 0, 0 }, W { 255, 255, 255 }, R { 255, 0, 0 }, G { 0, 255, 0 }, B { 0, 0, 255 }, Y { 255, 255, 0 },
        M { 255, 0, 255 }, C { 0, 255, 255 }, H { 128, 128, 128 }, P { 200, 10, 10 };
    struct Case {
        const char* name;
        std::vector<Rgb> entries;
        int kind, colour;
    } const cases[] = {
        { "white, black", { W, K }, 0, 0 },
        { "two blacks", { K, K }, 2, 0 },
        { "two whites", { W, W }, 2, 0 },
        { "grey ramp", { W, H, K }, 2, 0 },
        { "eight colours", { K, R, G, Y, B, M, C, W }, 1, 1 },
        { "colour with levels", { W, P }, 3, 1 },
        { "empty", {}, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Palette p = withEntries(c.entries);
        EXPECT_EQ(p.classify(), c.kind);
        EXPECT_EQ(p.hasColor(), c.colour);
    }
    // Entries stored before the flag source became 0 count as colour.
    Palette flagged = withEntries({ W, K });
    flagged.recomputeGrey();
    EXPECT_EQ(flagged.classify(), 1);

    Palette rgb8 = withEntries({ K, R, G, Y, B, M, C, W });
    EXPECT_EQ(rgb8.isDefaultRgb8(), 1);
    rgb8.setColorRange(255, 255, 255, 1, 0, 0);
    EXPECT_EQ(rgb8.isDefaultRgb8(), 0);
    EXPECT_EQ(withEntries({ K, R, G, Y, B, M, W, C }).isDefaultRgb8(), 0);
    EXPECT_EQ(withEntries({ K, R, G, Y }).isDefaultRgb8(), 0);
}

TEST(Palette, BitPlaneMapping)
{
    constexpr Rgb K { 0, 0, 0 }, W { 255, 255, 255 }, R { 255, 0, 0 }, G { 0, 255, 0 }, B { 0, 0, 255 }, Y { 255, 255, 0 },
        M { 255, 0, 255 }, C { 0, 255, 255 };
    const Palette rgb8 = withEntries({ K, R, G, Y, B, M, C, W });
    EXPECT_EQ(rgb8.planeInversion(0), 1);
    EXPECT_EQ(rgb8.planeInversion(1), 2);
    EXPECT_EQ(rgb8.planeInversion(2), 4);
    EXPECT_EQ(rgb8.planeInversion(8), 0);
    EXPECT_EQ(withEntries({ K, W }).planeInversion(0), 0x80);
    EXPECT_EQ(withEntries({ W, K }).planeInversion(0), 0x40);
    EXPECT_EQ(withEntries({}).planeInversion(0), 0x80);
    // The complement of the eight colours: each bit drives one component inverted.
    EXPECT_EQ(withEntries({ W, C, M, B, Y, G, R, K }).planeInversion(1), 16);
    // No component follows bit 0 of white, red, black, black.
    EXPECT_EQ(withEntries({ W, R, K, K }).planeInversion(0), 0);
}

} // namespace
