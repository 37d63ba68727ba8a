// A rendered strip line folded into the page: the one-bit page takes any ink of any plane, the
// colour page takes C, M, Y from red, green and blue, K and one-bit ink from all three, grey and
// RGB lines as they are, each darkening what the page already holds.
#include "StripFold.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace pdlhost {
namespace {

// Eight pixels (one byte of each bit plane): pixel 0 C, pixel 1 M, pixel 2 Y, pixel 3 K, pixel 4
// C and K, the rest no ink.
std::vector<std::vector<uint8_t>> bitPlanes(int planes)
{
    std::vector<std::vector<uint8_t>> p(size_t(planes), std::vector<uint8_t>(1, 0));
    if (planes == 1) {
        p[0][0] = 0x80 | 0x08; // pixels 0 and 4
        return p;
    }
    p[0][0] = 0x80 | 0x08; // C: pixels 0 and 4
    p[1][0] = 0x40; // M: pixel 1
    p[2][0] = 0x20; // Y: pixel 2
    if (planes == 4)
        p[3][0] = 0x10 | 0x08; // K: pixels 3 and 4
    return p;
}

using Rgb = std::array<uint8_t, 24>;

struct FoldCase {
    const char* name;
    int32_t mode;
    uint8_t bits; // the one-bit page line
    Rgb colour; // the colour page line, from white
};

constexpr uint8_t W = 255;
const FoldCase kFoldCases[] = {
    { "one plane: its bits, the colour line left as it is", 0, 0x88,
        { W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W, W } },
    { "CMY: each ink takes its colour away", 1, 0xE8,
        { 0, W, W, W, 0, W, W, W, 0, W, W, W, 0, W, W, W, W, W, W, W, W, W, W, W } },
    { "CMYK: K takes all three, over C too", 2, 0xF8,
        { 0, W, W, W, 0, W, W, W, 0, 0, 0, 0, 0, 0, 0, W, W, W, W, W, W, W, W, W } },
};

TEST(StripFold, BitPlanesInkTheOneBitAndColourLines)
{
    for (const FoldCase& c : kFoldCases) {
        SCOPED_TRACE(c.name);
        const int planes = c.mode == 1 ? 3 : c.mode == 2 ? 4 : 1;
        const StripLines shape { c.mode, planes, 8, 1 };
        uint8_t bits = 0;
        Rgb colour;
        colour.fill(W);
        foldStripLine(shape, bitPlanes(planes), 0, &bits, colour.data(), false);
        EXPECT_EQ(bits, c.bits);
        EXPECT_EQ(colour, c.colour);
    }
}

TEST(StripFold, GreyAndRgbLinesInkBelowTheMiddleAndDarkenThePage)
{
    // Grey: 127 is ink, 128 is not; RGB: a sum under 384 is ink.
    const std::vector<std::vector<uint8_t>> grey { { 0, 127, 128, 255, 10, 200, 255, 255 } };
    const std::vector<std::vector<uint8_t>> rgb { { 0, 0, 0, 127, 128, 128, 128, 128, 128, 255, 0, 0, 255, 255, 255,
        100, 100, 100, 255, 255, 255, 255, 255, 255 } };
    uint8_t bits = 0;
    Rgb colour;
    colour.fill(W);
    colour[15] = 50; // pixel 5 was darkened by an earlier strip: it stays so
    foldStripLine({ 3, 1, 8, 1 }, grey, 0, &bits, colour.data(), false);
    EXPECT_EQ(bits, 0xC8); // pixels 0, 1, 4
    EXPECT_EQ(colour[3], 127);
    EXPECT_EQ(colour[15], 50);
    EXPECT_EQ(colour[16], 200);
    bits = 0;
    colour.fill(W);
    foldStripLine({ 4, 1, 8, 1 }, rgb, 0, &bits, colour.data(), false);
    EXPECT_EQ(bits, 0xD4); // pixels 0, 1 (383), 3 (255), 5
    EXPECT_EQ(colour[9], 255);
    EXPECT_EQ(colour[10], 0);
    // A streamed RGB page without a one-bit line takes the rendered line as it is.
    colour.fill(0);
    foldStripLine({ 4, 1, 8, 1 }, rgb, 0, nullptr, colour.data(), true);
    EXPECT_TRUE(std::equal(colour.begin(), colour.end(), rgb[0].begin()));
}

} // namespace
} // namespace pdlhost
