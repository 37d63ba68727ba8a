/*
 * Checks the direct raster conversions byte for byte against hand-worked values, covering both
 * accepted and refused rasters. Tables of shapes and bytes are turned into rasters, handed to one
 * conversion together with an InkGenerator, and the whole output buffer, padding included, is
 * compared afterwards. Conversions return 1 on success and 0 on refusal, and a refusal must leave
 * the output bytes alone. The CMYK cases set up the generator first, because its tables are built
 * from those settings when the conversion runs.
 */
#include "colour/DirectConversions.h"
#include "colour/InkGenerator.h"
#include "framework/RasterBuffer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// bytesPerLine covers all components of a line. Interleaving 1 stores whole pixels one after
// another, 2 stores one run per component within each line, and 3 is plane-interleaved. Two CMY
// pixels at 8 bits therefore take 6 bytes either way: CMYCMY for 1, CCMMYY for 2.
struct Shape {
    int mode, components, bits, pixels, bytesPerLine, interleaving;
};

// The line count is kept out of Shape so that one shape can serve rasters of different heights.
// Without data the buffer stays as create left it.
PtrOf<IRasterBuffer> raster(const Shape& s, int lines, const Bytes& data = {})
{
    PtrOf<IRasterBuffer> r;
    RasterBuffer::create(r, s.mode, lines, s.components, s.bits, s.pixels, s.bytesPerLine, s.interleaving);
    // The copy stops at the shorter of the two sizes, so a caller may pass a pattern longer than
    // the raster: 64 bytes given to a raster of one 4-byte line copy only 4.
    if (!data.empty())
        std::memcpy(r->GetData(), data.data(), std::min<size_t>(data.size(), size_t(r->GetLength())));
    return r;
}

// Returns a copy, so a result taken before a conversion still holds the old bytes after it.
// Padding at the end of each line is part of it.
Bytes contents(IRasterBuffer& r) { return Bytes(r.GetData(), r.GetData() + r.GetLength()); }

} // namespace

// One line through each routine, compared with values worked out by hand.
TEST(DirectConversions, PixelsAsTheRulesSay)
{
    const struct {
        const char* what;
        DirectConversion f;
        Shape in;
        Bytes input;
        Shape out;
        // Covers the full output length including padding. For the 1-bit inks, C is bit 0 of the
        // palette index, M bit 1 and Y bit 2: C and Y set give index 5, green (0, 255, 0). Its
        // min-is-black grey is (150 * 255) >> 8 = 149, and the plain grey is 255 - 149 = 106.
        Bytes expected;
    } rows[] = {
        { "cmy24ToGrey white sum", direct::cmy24ToGrey, { ModeCmy, 3, 8, 2, 6, 1 }, { 255, 255, 255, 10, 20, 30 },
            { ModeGrey, 1, 8, 2, 4, 1 }, { 255, 18, 0, 0 } }, // (770 + 3000 + 870) >> 8
        { "cmy24ToGreyMinIsBlack", direct::cmy24ToGreyMinIsBlack, { ModeCmy, 3, 8, 1, 3, 1 }, { 255, 255, 255 },
            { ModeGrey, 1, 8, 1, 4, 1 }, { 0, 0, 0, 0 } },
        { "cmy24ToGrey line-interleaved", direct::cmy24ToGrey, { ModeCmy, 3, 8, 2, 6, 2 }, { 255, 0, 255, 0, 255, 0 },
            { ModeGrey, 1, 8, 2, 4, 2 }, { 255, 0, 0, 0 } },
        { "cmyk32ToGrey clamps", direct::cmyk32ToGrey, { ModeCmyk, 4, 8, 1, 4, 1 }, { 100, 100, 100, 200 },
            { ModeGrey, 1, 8, 1, 4, 1 }, { 255, 0, 0, 0 } },
        { "cmy24ToRgb24 inverts padding too", direct::cmy24ToRgb24, { ModeCmy, 3, 8, 1, 4, 1 }, { 0, 10, 255, 7 },
            { ModeRgb, 3, 8, 1, 4, 1 }, { 255, 245, 0, 248 } },
        { "rgb24ToCmy24", direct::rgb24ToCmy24, { ModeRgb, 3, 8, 1, 3, 1 }, { 1, 2, 3 }, { ModeCmy, 3, 8, 1, 4, 1 },
            { 254, 253, 252, 0 } },
        { "greyToGreyMinIsBlack", direct::greyToGreyMinIsBlack, { ModeGrey, 1, 8, 2, 2, 1 }, { 0, 200 },
            { ModeGrey, 1, 8, 2, 4, 1 }, { 255, 55, 0, 0 } },
        { "greyToRgb24 line-interleaved", direct::greyToRgb24, { ModeGrey, 1, 8, 2, 2, 2 }, { 0, 200 },
            { ModeRgb, 3, 8, 2, 12, 2 }, { 255, 55, 0, 0, 255, 55, 0, 0, 255, 55, 0, 0 } },
        { "greyToCmy24", direct::greyToCmy24, { ModeGrey, 1, 8, 2, 2, 1 }, { 9, 200 }, { ModeCmy, 3, 8, 2, 8, 1 },
            { 9, 9, 9, 200, 200, 200, 0, 0 } },
        { "bilevel 13 pixels", direct::bilevelToGreyMinIsBlack, { ModeBilevel, 1, 1, 13, 2, 1 }, { 0xA5, 0xC8 },
            { ModeGrey, 1, 8, 13, 16, 1 }, { 0, 255, 0, 255, 255, 0, 255, 0, 0, 0, 255, 255, 0, 0, 0, 0 } },
        { "bilevelToRgb24", direct::bilevelToRgb24, { ModeBilevel, 1, 1, 2, 1, 1 }, { 0x80 },
            { ModeRgb, 3, 8, 2, 8, 1 }, { 0, 0, 0, 255, 255, 255, 0, 0 } },
        // The padding of the temporary RGB line is inverted with it.
        { "bilevelToCmy24 through RGB", direct::bilevelToCmy24, { ModeBilevel, 1, 1, 2, 1, 1 }, { 0x40 },
            { ModeCmy, 3, 8, 2, 8, 1 }, { 0, 0, 0, 255, 255, 255, 255, 255 } },
        { "cmy3ToCmyk4 bytes", direct::cmy3ToCmyk4, { ModeCmy, 3, 1, 8, 3, 2 }, { 0xF0, 0xCC, 0xAA },
            { ModeCmyk, 4, 1, 8, 4, 2 }, { 0x70, 0x4C, 0x2A, 0x80 } },
        { "cmy3 index 5 to RGB", direct::cmy3ToRgb24, { ModeCmy, 3, 1, 1, 3, 2 }, { 0x80, 0x00, 0x80 },
            { ModeRgb, 3, 8, 1, 4, 1 }, { 0, 255, 0, 0 } },
        { "cmy3 index 5 to grey", direct::cmy3ToGrey, { ModeCmy, 3, 1, 1, 3, 2 }, { 0x80, 0x00, 0x80 },
            { ModeGrey, 1, 8, 1, 4, 1 }, { 106, 0, 0, 0 } },
        { "cmy3 index 5 to min-is-black", direct::cmy3ToGreyMinIsBlack, { ModeCmy, 3, 1, 1, 3, 2 },
            { 0x80, 0x00, 0x80 }, { ModeGrey, 1, 8, 1, 4, 1 }, { 149, 0, 0, 0 } },
        { "cmyk4 K only to RGB", direct::cmyk4ToRgb24, { ModeCmyk, 4, 1, 2, 4, 2 }, { 0x00, 0x00, 0x00, 0x80 },
            { ModeRgb, 3, 8, 2, 8, 1 }, { 0, 0, 0, 255, 255, 255, 0, 0 } },
        { "cmyk4 to grey", direct::cmyk4ToGrey, { ModeCmyk, 4, 1, 2, 4, 2 }, { 0x40, 0x00, 0x00, 0x80 },
            { ModeGrey, 1, 8, 2, 4, 1 }, { 255, 77, 0, 0 } },
        { "cmyk4 to min-is-black", direct::cmyk4ToGreyMinIsBlack, { ModeCmyk, 4, 1, 1, 4, 2 }, { 0x00, 0x80, 0, 0 },
            { ModeGrey, 1, 8, 1, 4, 1 }, { 105, 0, 0, 0 } },
    };
    for (const auto& row : rows) {
        InkGenerator g;
        PtrOf<IRasterBuffer> in = raster(row.in, 1, row.input);
        PtrOf<IRasterBuffer> out = raster(row.out, 1);
        // A refused conversion ends the test here, since its output would say nothing; a wrong
        // byte below is only recorded and the next row still runs.
        ASSERT_EQ(row.f(g, *in, *out), 1) << row.what;
        EXPECT_EQ(contents(*out), row.expected) << row.what;
    }
}

// Rasters of the wrong description, interleaving or size: 0 and the output left as it was.
TEST(DirectConversions, RefusedRastersLeaveTheOutput)
{
    // Each row breaks one requirement. For example, 4 CMY pixels need 12 bytes a line where the
    // short input stride gives 6, and 20 pixels at 1 bit need 3 bytes per ink where a 3-byte line
    // leaves 1.
    const struct {
        const char* what;
        DirectConversion f;
        Shape in, out;
        int inLines, outLines;
    } rows[] = {
        { "grey to RGB, plane-interleaved output", direct::greyToRgb24, { ModeGrey, 1, 8, 4, 4, 1 },
            { ModeRgb, 3, 8, 4, 12, 3 }, 1, 1 },
        { "CMY input of RGB mode", direct::cmy24ToGrey, { ModeRgb, 3, 8, 2, 6, 1 }, { ModeGrey, 1, 8, 2, 4, 1 }, 1, 1 },
        { "grey output of 1 bit", direct::cmy24ToGrey, { ModeCmy, 3, 8, 2, 6, 1 }, { ModeGrey, 1, 1, 2, 4, 1 }, 1, 1 },
        { "input stride short of its pixels", direct::cmy24ToGrey, { ModeCmy, 3, 8, 4, 6, 1 },
            { ModeGrey, 1, 8, 4, 4, 1 }, 2, 2 },
        { "output with fewer lines", direct::greyToCmy24, { ModeGrey, 1, 8, 4, 4, 1 }, { ModeCmy, 3, 8, 4, 12, 1 },
            3, 2 },
        { "output stride short", direct::greyToCmy24, { ModeGrey, 1, 8, 4, 4, 1 }, { ModeCmy, 3, 8, 4, 8, 1 }, 1, 1 },
        { "1-bit runs too short", direct::cmy3ToRgb24, { ModeCmy, 3, 1, 20, 3, 2 }, { ModeRgb, 3, 8, 20, 60, 1 }, 1,
            1 },
        { "CMYK from 3 inks", direct::cmy24ToCmyk32, { ModeCmy, 3, 8, 1, 3, 1 }, { ModeCmyk, 3, 8, 1, 4, 1 }, 1, 1 },
        { "unsupported", direct::unsupportedConversion, { ModeRgb, 3, 8, 1, 3, 1 }, { ModeCmyk, 4, 8, 1, 4, 1 }, 1,
            1 },
    };
    for (const auto& row : rows) {
        InkGenerator g;
        PtrOf<IRasterBuffer> in = raster(row.in, row.inLines, Bytes(64, 0x5A));
        // The output pattern differs from the input's 0x5A, so input bytes copied across would
        // show up.
        PtrOf<IRasterBuffer> out = raster(row.out, row.outLines, Bytes(64, 0x33));
        // Must be taken before the call. It also has the raster's own length, which the 64-byte
        // pattern does not.
        const Bytes before = contents(*out);
        EXPECT_EQ(row.f(g, *in, *out), 0) << row.what;
        EXPECT_EQ(contents(*out), before) << row.what;
    }
}

// CMY to CMYK through ink generation, both interleavings; the pixel (0, 0, 1) passes.
TEST(DirectConversions, InkGenerationOverRasters)
{
    for (int interleaving : { 1, 2 }) {
        InkGenerator g; // identity functions, identity usage, rate 0
        std::array<uint8_t, 256> usage;
        for (int i = 0; i < 256; ++i)
            usage[size_t(i)] = uint8_t(i);
        // Rate 100 removes all the black from the other inks: (200, 150, 100) has K = 100 and
        // becomes (100, 50, 0, 100). At rate 0 the three inks would stay at 200, 150 and 100. The
        // generator works on the caller's array when it builds its tables, so usage has to outlive
        // the conversion.
        g.setBlackInkUsage(usage.data(), 100);
        const Bytes in = interleaving == 1 ? Bytes { 200, 150, 100, 0, 0, 1 } : Bytes { 200, 0, 150, 0, 100, 1 };
        PtrOf<IRasterBuffer> src = raster({ ModeCmy, 3, 8, 2, 6, interleaving }, 1, in);
        PtrOf<IRasterBuffer> dst = raster({ ModeCmyk, 4, 8, 2, 8, interleaving }, 1);
        ASSERT_EQ(direct::cmy24ToCmyk32(g, *src, *dst), 1);
        // Both layouts hold the same two pixels, (100, 50, 0, 100) and (0, 0, 1, 0); the second
        // groups them by ink as C, M, Y, K runs of two bytes.
        const Bytes expected = interleaving == 1 ? Bytes { 100, 50, 0, 100, 0, 0, 1, 0 }
                                                 : Bytes { 100, 0, 50, 0, 0, 1, 100, 0 };
        EXPECT_EQ(contents(*dst), expected) << interleaving;
    }
    // A table build that is refused fails the conversion.
    uint16_t zero[256] = {};
    uint16_t* functions[4] = { zero, zero, zero, zero };
    InkGenerator g;
    // Four functions of 256 samples are an acceptable set in size, so it is the last entry of 0
    // that makes the build fail.
    g.setInkingFunctions(functions, 4, 256);
    PtrOf<IRasterBuffer> src = raster({ ModeCmy, 3, 8, 1, 3, 1 }, 1, { 1, 2, 3 });
    PtrOf<IRasterBuffer> dst = raster({ ModeCmyk, 4, 8, 1, 4, 1 }, 1);
    EXPECT_EQ(direct::cmy24ToCmyk32(g, *src, *dst), 0);
}

TEST(DirectConversions, BilevelToCmykThroughTemporaryRasters)
{
    InkGenerator g;
    std::array<uint8_t, 256> usage;
    for (int i = 0; i < 256; ++i)
        usage[size_t(i)] = uint8_t(i);
    // Full removal turns black, (255, 255, 255) in CMY, into K alone: (0, 0, 0, 255).
    g.setBlackInkUsage(usage.data(), 100);
    // Ten pixels: black, white, then black from the second byte.
    PtrOf<IRasterBuffer> src = raster({ ModeBilevel, 1, 1, 10, 2, 1 }, 2, { 0x80, 0x40, 0x00, 0x00 });
    PtrOf<IRasterBuffer> dst = raster({ ModeCmyk, 4, 8, 10, 40, 1 }, 2);
    ASSERT_EQ(direct::bilevelToCmyk32(g, *src, *dst), 1);
    const Bytes out = contents(*dst);
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes { 0, 0, 0, 255, 0, 0, 0, 0 }));
    // Pixel 9 starts at byte 9 * 4 = 36 and comes from the second bit of the second input byte,
    // 0x40. This shows that reading carries on correctly past the first eight pixels.
    EXPECT_EQ(Bytes(out.begin() + 36, out.begin() + 40), (Bytes { 0, 0, 0, 255 }));
    // The second line has no bits set, so it is white and carries no ink.
    EXPECT_EQ(Bytes(out.begin() + 40, out.end()), Bytes(40, 0));
}

TEST(DirectConversions, InterleavingRoundTrip)
{
    PtrOf<IRasterBuffer> pixel = raster({ ModeCmyk, 4, 8, 3, 12, 1 }, 2,
        { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24 });
    pixel->SetState(4);
    pixel->SetPosition(7, 9);
    // Deliberately the wrong mode, width and height: the conversion has to give the output the
    // input's description and size, not just fill it.
    PtrOf<IRasterBuffer> line = raster({ ModeRgb, 3, 8, 1, 3, 1 }, 1);
    ASSERT_EQ(direct::pixelToLineInterleaved(*pixel, *line), 1);
    EXPECT_EQ(line->GetOrganisation(), 2);
    EXPECT_EQ(line->GetFormatCode(), ModeCmyk);
    EXPECT_EQ(line->GetState(), 4);
    int x = 0, y = 0;
    line->GetPosition(&x, &y);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 9);
    // Each line is regrouped on its own: 1, 5, 9 are the first components of the three pixels of
    // line one, and line two starts again at 13 after 12 bytes.
    EXPECT_EQ(contents(*line), (Bytes { 1, 5, 9, 2, 6, 10, 3, 7, 11, 4, 8, 12, 13, 17, 21, 14, 18, 22, 15, 19, 23, 16,
                                   20, 24 }));
    PtrOf<IRasterBuffer> back = raster({ ModeRgb, 3, 8, 1, 3, 1 }, 1);
    ASSERT_EQ(direct::lineToPixelInterleaved(*line, *back), 1);
    EXPECT_EQ(contents(*back), contents(*pixel));
    PtrOf<IRasterBuffer> grey = raster({ ModeGrey, 1, 8, 3, 3, 1 }, 1);
    // A single-component grey raster is refused as input.
    EXPECT_EQ(direct::pixelToLineInterleaved(*grey, *back), 0);
    EXPECT_FALSE(direct::checkInterleaving(*raster({ ModeRgb, 3, 8, 1, 3, 3 }, 1)));
}
