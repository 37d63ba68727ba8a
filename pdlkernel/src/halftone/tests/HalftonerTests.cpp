// The halftoners against small reference models written from the rules (errors followed as they
// travel from line to line, thresholds tiled over the window), and the built-in configuration.
#include "halftone/ErrorDiffusionHalftoners.h"
#include "halftone/HalftoneConfig.h"
#include "halftone/HalftonerBase.h"
#include "halftone/tests/HalftoneTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>

using namespace halftonetest;

namespace {

using Image = std::vector<std::vector<int32_t>>; // [line][pixel]
using Bits = std::vector<std::vector<bool>>;

// Runs the halftoners band by band and compares each dot with slow reference models, then checks
// the built-in matrices and dot orders. Sample images are cut into flagged bands by runBands,
// which sets the halftoner up on the first band and collects one plane's bits; the models get the
// whole page at once, so a state lost between bands shows as a difference. Levels are samples
// shifted left by 16, which makes this constant level 255, the amount a printed dot takes off the
// error. Masking tests compare with a known tile instead.
constexpr int32_t Dot = 0xFF0000;

// Floyd-Steinberg: the next pixel gets 7/16 and the rounding rest, below 5/16, below-behind 3/16,
// below-ahead 1/16; the last pixel sends 12/16 down.
Bits referenceFloydSteinberg(const Image& level, int32_t threshold, int firstDeviceLine)
{
    const int w = static_cast<int>(level[0].size());
    // The line above the page counts as an error of -32 levels at each pixel, which holds back the
    // first dots: a first sample of 150 becomes 118 and stays under the threshold of 127.5.
    std::vector<int32_t> above(static_cast<size_t>(w), -0x200000);
    Bits out;
    for (size_t l = 0; l < level.size(); ++l) {
        // The direction follows the line's position on the device, not its index in the band, so a
        // page that starts on an odd line begins backwards and later bands keep the alternation.
        const bool forward = (firstDeviceLine + static_cast<int>(l)) % 2 == 0;
        auto at = [&](int n) { return forward ? n : w - 1 - n; };
        std::vector<int32_t> below(static_cast<size_t>(w), 0);
        std::vector<bool> bits(static_cast<size_t>(w), false);
        // The carry already includes the error from above for the pixel about to be handled. The
        // first pixel gets it here, the others when the carry is passed on.
        int32_t carry = above[at(0)];
        for (int n = 0; n < w; ++n) {
            const int i = at(n), ahead = forward ? i + 1 : i - 1, behind = forward ? i - 1 : i + 1;
            int32_t v = carry + level[l][i];
            // A value equal to the threshold prints no dot.
            if (v > threshold) {
                bits[i] = true;
                v -= Dot;
            }
            // The shift rounds down, for negative values too, and the rest goes ahead with the
            // carry. For v = 100, h is 6: 54 goes to the line below and 100 - 54 = 46 ahead, which
            // is 7 * 6 plus the rest of 4.
            const int32_t h = v >> 4;
            // The first pixel of a line has nothing behind it, so its 3/16 is dropped instead of
            // moved elsewhere.
            const bool inside = behind >= 0 && behind < w;
            if (n < w - 1) {
                below[ahead] += h;
                below[i] += 5 * h;
                if (inside)
                    below[behind] += 3 * h;
                carry = v - 9 * h + above[ahead];
            } else {
                if (inside)
                    below[behind] += 3 * h;
                // 9/16 straight down with 3/16 behind makes the 12/16; the remainder is lost at
                // the edge. In an image one pixel wide just the 9/16 survives.
                below[i] += 9 * h;
            }
        }
        above = below;
        out.push_back(bits);
    }
    return out;
}

// Random error diffusion of one plane: each error splits at random between below and ahead.
// `eightBit` adds the per-line table index, the 32-pixel groups and the skipped white quads.
Bits referenceRandom(const Image& level, const Image& input, int32_t threshold, int firstDeviceLine, bool eightBit)
{
    const int w = static_cast<int>(level[0].size());
    const auto& table = randomByteTable();
    MotherGenerator g;
    // The comparison is bit by bit, so the model has to draw the same bytes in the same order as
    // the halftoner. One draw too many or too few shifts all that follow.
    g.seed(2442311);
    std::vector<int32_t> above(static_cast<size_t>(w), -0x200000);
    Bits out;
    for (size_t l = 0; l < level.size(); ++l) {
        const bool forward = (firstDeviceLine + static_cast<int>(l)) % 2 == 0;
        // This draw picks where the line starts in the byte table. It also moves the generator on,
        // so it affects the single pixels drawn later.
        uint32_t index = eightBit ? g.step() : 0;
        // Pixels in processing order and the group pixels among them.
        std::vector<int> order;
        // Forward, a group of 32 needs 34 pixels left: width 100 groups pixels 0 to 95, width 34
        // groups 0 to 31, width 30 none. Backwards the limit is (w - 1) / 32 * 32, so the two
        // directions can differ: at width 33 just the backward lines have a group.
        std::vector<bool> grouped(static_cast<size_t>(w), false);
        if (forward) {
            for (int n = 0; n < w; ++n)
                order.push_back(n);
            for (int k = 0; eightBit && k + 34 <= w; k += 32)
                for (int i = k; i < k + 32; ++i)
                    grouped[i] = true;
        } else {
            for (int n = w - 1; n >= 0; --n)
                order.push_back(n);
            for (int i = 0; eightBit && i < (w - 1) / 32 * 32; ++i)
                grouped[i] = true;
        }
        // Starts as a copy, not as zeros, because skipped quads write nothing and so hand the
        // error from above on to the next line.
        std::vector<int32_t> below = above;
        std::vector<bool> bits(static_cast<size_t>(w), false);
        int32_t carry = above[order[0]];
        for (size_t n = 0; n < order.size(); ++n) {
            const int i = order[n];
            // The first pixel of a quad in processing order, which is its highest one when the
            // line runs backwards.
            const bool quadStart = grouped[i] && (forward ? i % 4 == 0 : i % 4 == 3);
            if (quadStart) {
                const int q0 = forward ? i : i - 3;
                const bool white = input[l][q0] == 0 && input[l][q0 + 1] == 0 && input[l][q0 + 2] == 0
                    && input[l][q0 + 3] == 0;
                // White input alone is not enough: the waiting error must also be small, at most a
                // sixteenth of the threshold, about 8 levels for 0x7F8000. A larger error can
                // still print dots in white.
                if (white && carry + above[i] <= threshold / 16) {
                    // The carry is dropped, and no random byte is used for the four pixels.
                    // Together with the loop's own step, n moves past the whole quad.
                    carry = 0;
                    n += 3;
                    continue;
                }
            }
            // Group pixels read on through the table from the line's start index; single pixels
            // draw from the generator. The group limits therefore decide which byte each pixel
            // gets.
            const uint8_t r = grouped[i] ? table[index++ % table.size()] : g.nextByte();
            int32_t v = carry + level[l][i];
            if (v > threshold) {
                bits[i] = true;
                v -= Dot;
            }
            // r / 256 of the error goes straight down and the rest ahead: 0x400000 with r = 64
            // sends 0x100000 down and 0x300000 on. What the last pixel sends ahead is lost.
            const int32_t down = (v >> 8) * r;
            below[i] = down;
            carry = v - down + (n + 1 < order.size() ? above[order[n + 1]] : 0);
        }
        above = below;
        out.push_back(bits);
    }
    return out;
}

Image randomImage(int lines, int pixels, uint32_t seed, bool whitePatches)
{
    // The standard fixes this engine's output for a given seed, so the image is the same on each
    // platform.
    std::mt19937 rng(seed);
    Image im(static_cast<size_t>(lines), std::vector<int32_t>(static_cast<size_t>(pixels)));
    // White patches are 8 pixels wide and 3 lines high, one in three, shifted from one row of
    // patches to the next. Eight aligned pixels hold two whole quads, so the skipping is
    // exercised.
    for (int l = 0; l < lines; ++l)
        for (int i = 0; i < pixels; ++i)
            im[l][i] = whitePatches && (i / 8 + l / 3) % 3 == 0 ? 0 : static_cast<int32_t>(rng() % 256);
    return im;
}

struct BandRun {
    // Device line of the first band. Its parity decides which way the first line is processed.
    int firstLine;
    std::vector<int> bandLines;
};

// Runs a page of bands through a halftoner; the output collected per device line.
template <class H>
Bits runBands(H& h, const Image& samples, const BandRun& run, int planes, int format, int organisation, int plane,
    IParameterSet& parameters, std::vector<PtrOf<IRasterBuffer>>* outputs = nullptr)
{
    const int w = static_cast<int>(samples[0].size());
    Bits out;
    int l0 = 0;
    for (size_t b = 0; b < run.bandLines.size(); ++b) {
        const int lines = run.bandLines[b];
        const int flags = run.bandLines.size() == 1 ? 5 : b == 0 ? 1 : b + 1 == run.bandLines.size() ? 4 : 2;
        // Each plane is offset by 37 from the one before, so reading the wrong plane gives wrong
        // dots. planeLevels repeats this formula and has to change with it.
        auto in = band8(format, planes, organisation, 0, run.firstLine + l0, lines, w, flags,
            [&](int k, int l, int i) { return (samples[l0 + l][i] + 37 * k) % 256; });
        // Set-up is done once per page, before the first processBand; later bands go on from the
        // errors and generator state left behind.
        if (b == 0) {
            EXPECT_EQ(1, h.setUp(parameters, *in));
        }
        auto o = band1(format, planes, 0, run.firstLine + l0, lines, w, flags);
        EXPECT_EQ(1, h.processBand(*in, *o));
        for (int l = 0; l < lines; ++l) {
            std::vector<bool> bits(static_cast<size_t>(w));
            for (int i = 0; i < w; ++i)
                bits[i] = bitAt(*o, plane, l, i);
            out.push_back(bits);
        }
        if (outputs)
            outputs->push_back(o);
        // Lines done so far; it places the next band in the image and on the device.
        l0 += lines;
    }
    return out;
}

Image planeLevels(const Image& samples, int plane)
{
    // The level that plane k sees in runBands: sample 200 in plane 2 becomes (200 + 74) % 256 =
    // 18, then 18 << 16.
    Image im = samples;
    for (auto& line : im)
        for (auto& v : line)
            v = ((v + 37 * plane) % 256) << 16;
    return im;
}

TEST(MotherGeneratorTest, ByteTableStartsWithTheGeneratorsStreamSeededWithZero)
{
    // referenceRandom reads the same table through randomByteTable(), so a changed table could
    // pass its comparison unnoticed. These fixed bytes pin the contents.
    const uint8_t first[16] = { 11, 100, 44, 86, 229, 7, 148, 149, 186, 47, 89, 86, 93, 206, 173, 203 };
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(first[i], randomByteTable()[i]) << i;
}

TEST(FloydSteinbergTest, MatchesReferenceOverBandsPlanesAndLayouts)
{
    // The widths end inside an output word, just past one or exactly on one, and the pages start
    // on even and odd lines. Width 1 has neither a pixel ahead nor one behind.
    struct Case {
        const char* name;
        int planes, format, organisation, width;
        BandRun run;
    } const cases[] = {
        { "grey, one band from an even line", 1, 11, 2, 45, { 0, { 7 } } },
        { "grey, bands from an odd line", 1, 11, 2, 33, { 5, { 3, 3, 2 } } },
        { "CMYK pixel-interleaved", 4, 4, 1, 45, { 2, { 4, 4 } } },
        { "CMY line-interleaved", 3, 3, 2, 64, { 1, { 2, 5 } } },
        { "one pixel wide", 1, 11, 2, 1, { 0, { 6 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int lines = 0;
        for (int n : c.run.bandLines)
            lines += n;
        const Image samples = randomImage(lines, c.width, 7, false);
        auto parameters = windowParameters();
        for (int plane = 0; plane < c.planes; ++plane) {
            // A new halftoner prints the whole page again for each plane, as runBands returns the
            // bits of one plane only.
            FloydSteinbergHalftoner h;
            // The first argument selects 8-bit halftoning; 0 selects ink reduction. Without tables
            // the built-in functions apply, for which a level is simply the sample shifted left by
            // 16.
            ASSERT_EQ(1, h.initialise(1, nullptr, 0, 256, nullptr, 0, 0, 0));
            const Bits got = runBands(h, samples, c.run, c.planes, c.format, c.organisation, plane, *parameters);
            // 0x7F8000 is half of Dot, or 127.5 levels: 127 alone prints nothing and 128 prints.
            EXPECT_EQ(referenceFloydSteinberg(planeLevels(samples, plane), 0x7F8000, c.run.firstLine), got)
                << "plane " << plane;
        }
    }
}

TEST(RandomErrorDiffusionTest, MatchesReferenceWithGroupsSkippedQuadsAndSingles)
{
    // Width 100 has three groups and four single pixels, 30 has single pixels only, and 34 is the
    // narrowest line that has a group in the forward direction.
    struct Case {
        const char* name;
        int width;
        BandRun run;
    } const cases[] = {
        { "groups both ways and white quads", 100, { 0, { 4, 4, 3 } } },
        { "narrower than a group", 30, { 1, { 5 } } },
        { "exactly one word plus two", 34, { 0, { 2, 2 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int lines = 0;
        for (int n : c.run.bandLines)
            lines += n;
        const Image samples = randomImage(lines, c.width, 11, true);
        auto parameters = windowParameters();
        RandomEDHalftoner h;
        ASSERT_EQ(1, h.initialise(1, nullptr, 0, 256, nullptr, 0, 0, 0));
        const Bits got = runBands(h, samples, c.run, 1, 11, 2, 0, *parameters);
        EXPECT_EQ(referenceRandom(planeLevels(samples, 0), samples, 0x7F8000, c.run.firstLine, true), got);
    }
}

// Ink reduction: 1-bit input with a half-strength inking function keeps about every second dot.
TEST(ErrorDiffusionTest, InkReductionMatchesReferenceAndFullInkCopies)
{
    const int w = 70, lines = 6;
    std::mt19937 rng(3);
    // About two pixels in three are set. Width 70 also leaves a partly filled third word at the
    // end of each line.
    Image bitsIn(lines, std::vector<int32_t>(w));
    for (auto& line : bitsIn)
        for (auto& v : line)
            v = rng() % 3 != 0;
    // Sends the 1-bit image through as a one-band page and returns the dots with the level image
    // for the model: top where the input has a dot, 0 elsewhere.
    auto run = [&](LinearBasedHalftoner& h, int32_t top) {
        auto parameters = windowParameters();
        auto in = band1(12, 1, 0, 0, lines, w, 5);
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < w; ++i)
                if (bitsIn[l][i])
                    setBitAt(*in, 0, l, i);
        auto out = band1(12, 1, 0, 0, lines, w, 5);
        EXPECT_EQ(1, h.setUp(*parameters, *in));
        EXPECT_EQ(1, h.processBand(*in, *out));
        Bits got;
        for (int l = 0; l < lines; ++l) {
            std::vector<bool> b(w);
            for (int i = 0; i < w; ++i)
                b[i] = bitAt(*out, 0, l, i);
            got.push_back(b);
        }
        Image level = bitsIn;
        for (auto& line : level)
            for (auto& v : line)
                v = v ? top : 0;
        return std::make_pair(got, level);
    };
    std::vector<uint16_t> half(256);
    for (int l = 0; l < 256; ++l)
        half[l] = static_cast<uint16_t>(l * 0x7F80 / 255);
    const uint16_t* tables[1] = { half.data() };
    // Scales the table's last entry so that 65535 would give Dot: 32640 gives 0x7F00FF, just under
    // half of it. The 64-bit product is needed for large entries, as 65535 * 65536 does not fit in
    // 32 bits.
    const int32_t fullInk = static_cast<int32_t>(int64_t { half[255] } * 65536 / 257);
    {
        FloydSteinbergHalftoner h;
        ASSERT_EQ(1, h.initialise(0, tables, 1, 256, nullptr, 0, 0, 0));
        auto [got, level] = run(h, fullInk);
        // The threshold is half of the reduced full ink, not half of Dot. A kept dot still takes
        // off a whole Dot, so it uses up the ink of about two input dots.
        EXPECT_EQ(referenceFloydSteinberg(level, fullInk >> 1, 0), got);
        int in = 0, kept = 0;
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < w; ++i) {
                in += bitsIn[l][i];
                kept += got[l][i];
                // Ink reduction may remove dots but must not add one where the input has none,
                // even when enough error has built up there.
                EXPECT_FALSE(got[l][i] && !bitsIn[l][i]) << l << "," << i;
            }
        EXPECT_NEAR(in / 2, kept, in / 10);
    }
    {
        RandomEDHalftoner h;
        ASSERT_EQ(1, h.initialise(0, tables, 1, 256, nullptr, 0, 0, 0));
        auto [got, level] = run(h, fullInk);
        // With eightBit off there are no groups, no table bytes and no skipped quads: each pixel
        // draws from the generator.
        EXPECT_EQ(referenceRandom(level, bitsIn, fullInk >> 1, 0, false), got);
    }
    {
        FloydSteinbergHalftoner h; // built-in table: full ink, the input is copied
        ASSERT_EQ(1, h.initialise(0, nullptr, 0, 256, nullptr, 0, 0, 0));
        auto [got, level] = run(h, Dot);
        for (int l = 0; l < lines; ++l)
            for (int i = 0; i < w; ++i)
                EXPECT_EQ(bitsIn[l][i] != 0, got[l][i]);
    }
}

TEST(ErrorDiffusionTest, TablesNeed256SamplesAndMapFullInkToFullDot)
{
    std::vector<uint16_t> f(256);
    // l * 257 spreads 0 to 255 over the full 16-bit range, so level l maps exactly to l << 16.
    for (int l = 0; l < 256; ++l)
        f[l] = static_cast<uint16_t>(l * 257);
    const uint16_t* tables[1] = { f.data() };
    FloydSteinbergHalftoner h;
    EXPECT_EQ(0, h.initialise(1, tables, 1, 255, nullptr, 0, 0, 0));
    // The refused call leaves the object usable: the same halftoner accepts a complete table
    // afterwards.
    ASSERT_EQ(1, h.initialise(1, tables, 1, 256, nullptr, 0, 0, 0));
    EXPECT_EQ(Dot, h.fullInk(0));
    EXPECT_EQ(128 << 16, h.lut(0, 128));
    // One inking function: a band of two planes is refused at set-up.
    auto parameters = windowParameters();
    auto in = band8(3, 2, 2, 0, 0, 1, 8, 5, [](int, int, int) { return 0; });
    EXPECT_EQ(0, h.setUp(*parameters, *in));
}

// ------------------------------------------------------------------ mask-based

struct MaskFixture {
    std::vector<uint8_t> matrix;
    // All four planes share one tile. The pointers lead into matrix, so it must not be resized
    // once they are set.
    const uint8_t* matrices[4] {};
    MaskBasedHalftoner h;
    explicit MaskFixture(int size = 16)
    {
        matrix.resize(static_cast<size_t>(size) * size);
        // 37 is odd, so a 16 by 16 tile gets each value from 0 to 255 exactly once. The cell with
        // 255, row 14 and column 4, prints at no level, because a dot needs a level above its
        // threshold.
        for (size_t i = 0; i < matrix.size(); ++i)
            matrix[i] = static_cast<uint8_t>((i * 37 + 11) % 256);
        for (auto& m : matrices)
            m = matrix.data();
        EXPECT_EQ(1, h.initialise(1, nullptr, 0, 0, matrices, 4, static_cast<uint16_t>(size), static_cast<uint16_t>(size)));
    }
    // Repeats the tile in both directions for rows and columns from zero up. It counts on the
    // default size of 16.
    uint8_t at(int row, int col) const { return matrix[static_cast<size_t>(row % 16) * 16 + col % 16]; }
};

TEST(MaskBasedHalftonerTest, ThresholdsTileFromTheWindowAndTheFirstLineOfThePage)
{
    MaskFixture f;
    auto parameters = windowParameters();
    auto level = [](int, int l, int i) { return (l * 53 + i * 29) % 256; };
    auto first = band8(11, 1, 2, 0, 10, 5, 40, 1, level);
    auto second = band8(11, 1, 2, 0, 15, 4, 40, 4, [&](int k, int l, int i) { return level(k, l + 5, i); });
    ASSERT_EQ(1, f.h.setUp(*parameters, *first));
    auto o1 = band1(12, 1, 0, 10, 5, 40, 1), o2 = band1(12, 1, 0, 15, 4, 40, 4);
    ASSERT_EQ(1, f.h.processBand(*first, *o1));
    ASSERT_EQ(1, f.h.processBand(*second, *o2));
    for (int l = 0; l < 9; ++l)
        for (int i = 0; i < 40; ++i) {
            IRasterBuffer& o = l < 5 ? *o1 : *o2;
            EXPECT_EQ(f.at(l, i) < level(0, l, i), bitAt(o, 0, l < 5 ? l : l - 5, i)) << l << "," << i;
        }
}

TEST(MaskBasedHalftonerTest, BandsOutsideTheWindowGapsAndOverlaps)
{
    struct Case {
        const char* name;
        int y, lines, x, pixels;
        int result;
        int producedFrom; // first band line produced, -1 for none
    } const cases[] = {
        { "wholly below the window", 60, 4, 0, 32, 1, -1 },
        { "wholly left of the window", 0, 4, -40, 32, 1, -1 },
        { "two lines below the current line", 6, 4, 0, 32, 0, -1 },
        { "three lines above the current line", 1, 6, 0, 32, 1, 3 },
        { "narrower than the window", 4, 2, 0, 16, 0, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskFixture f;
        auto parameters = windowParameters(true, 0, 0, 49, 31);
        auto setUpBand = band8(11, 1, 2, 0, 0, 4, 32, 1, [](int, int, int) { return 255; });
        ASSERT_EQ(1, f.h.setUp(*parameters, *setUpBand));
        auto o0 = band1(12, 1, 0, 0, 4, 32, 1);
        ASSERT_EQ(1, f.h.processBand(*setUpBand, *o0));
        auto in = band8(11, 1, 2, c.x, c.y, c.lines, c.pixels, 2, [](int, int, int) { return 255; });
        auto out = band1(12, 1, c.x, c.y, c.lines, c.pixels, 2);
        // Filled with a pattern so that lines the halftoner does not produce must be cleared, not
        // merely left alone.
        std::memset(out->GetData(), 0xAA, static_cast<size_t>(out->GetLength()));
        EXPECT_EQ(c.result, f.h.processBand(*in, *out));
        if (c.result != 1)
            continue;
        for (int l = 0; l < c.lines; ++l)
            for (int i = 0; i < c.pixels; ++i) {
                const bool expected = c.producedFrom >= 0 && l >= c.producedFrom && f.at(4 + l - c.producedFrom, i) < 255;
                EXPECT_EQ(expected, bitAt(*out, 0, l, i)) << l << "," << i;
            }
    }
}

// A band that starts left of the window: its pixels land in place, from the window's first pixel.
TEST(MaskBasedHalftonerTest, BandLeftOfTheWindowLandsInPlace)
{
    MaskFixture f;
    // The window runs from pixel 8 to pixel 47, both included, inside a band of 64.
    auto parameters = windowParameters(true, 0, 8, 100, 47);
    auto in = band8(11, 1, 2, 0, 0, 2, 64, 5, [](int, int, int i) { return i < 8 || i > 47 ? 0 : 255; });
    ASSERT_EQ(1, f.h.setUp(*parameters, *in));
    auto out = band1(12, 1, 0, 0, 2, 64, 5);
    ASSERT_EQ(1, f.h.processBand(*in, *out));
    for (int l = 0; l < 2; ++l)
        for (int i = 0; i < 64; ++i)
            EXPECT_EQ(i >= 8 && i <= 47 && f.at(l, i - 8) < 255, bitAt(*out, 0, l, i)) << l << "," << i;
}

TEST(MaskBasedHalftonerTest, RefusesInkReductionMissingMatricesAndMorePlanesThanMatrices)
{
    std::vector<uint8_t> m(4, 0);
    const uint8_t* one[1] = { m.data() };
    const uint8_t* missing[2] = { m.data(), nullptr };
    MaskBasedHalftoner a, b, c;
    EXPECT_EQ(0, a.initialise(0, nullptr, 0, 0, one, 1, 2, 2));
    // One null pointer within the stated count is enough to refuse the set.
    EXPECT_EQ(0, b.initialise(1, nullptr, 0, 0, missing, 2, 2, 2));
    ASSERT_EQ(1, c.initialise(1, nullptr, 0, 0, one, 1, 2, 2));
    auto parameters = windowParameters();
    auto cmyk = band8(4, 4, 2, 0, 0, 1, 8, 5, [](int, int, int) { return 0; });
    // A single matrix is a valid set in itself; the refusal comes at set-up, when the band's four
    // planes are known.
    EXPECT_EQ(0, c.setUp(*parameters, *cmyk));
}

// ------------------------------------------------------------------ configuration

TEST(HalftoneConfigTest, BuiltInStochasticMatricesFollowTheInkingFunctions)
{
    QZ_HalftoneConfigHandler h;
    uint16_t height = 0, width = 0;
    uint8_t** m = nullptr;
    // Nothing has been set, so this also shows the defaults: the 128 by 128 tile and the built-in
    // inking functions.
    ASSERT_EQ(0, h.getDitheringMatrices(4, height, width, m));
    ASSERT_EQ(128, height);
    ASSERT_EQ(128, width);
    uint16_t** counts = nullptr;
    uint8_t inks = 0;
    uint16_t levels = 0;
    h.getLevelCounts(counts, inks, levels);
    ASSERT_EQ(4, inks);
    ASSERT_EQ(255, levels);
    // How many cells have each threshold. 128 + 254 * 64 = 16384 fills the tile. Threshold 0 takes
    // a double share because its cells print from level 1, where 2 / 256 of the tile is due.
    EXPECT_EQ(128, counts[0][0]);
    for (int j = 1; j < 255; ++j)
        ASSERT_EQ(64, counts[0][j]) << j;
    // The order lists cells as row and column pairs, from the first dot to the last.
    const auto order = builtInDotOrder("Stochastic");
    EXPECT_EQ(56, order->cells[0]);
    EXPECT_EQ(56, order->cells[1]);
    std::vector<int> perLevel(256, 0);
    for (int i = 0; i < 128 * 128; ++i)
        ++perLevel[m[0][i]];
    EXPECT_EQ(128, perLevel[0]);
    EXPECT_EQ(64, perLevel[254]);
    // With no cell at 255, level 255 prints the whole tile.
    EXPECT_EQ(0, perLevel[255]);
    // The last 64 cells of the order switch on only at level 255.
    for (int n = 128 * 128 - 64; n < 128 * 128; ++n)
        EXPECT_EQ(254, m[3][order->cells[2 * n] * 128 + order->cells[2 * n + 1]]);
    // Yellow merges level 0 into level 1.
    EXPECT_EQ(0, std::count(m[2], m[2] + 128 * 128, 0));
}

TEST(HalftoneConfigTest, OneInkMergesLevelZeroAndNamesAreExact)
{
    // Through the handler's interface, as the halftoner holds it.
    std::unique_ptr<QZ_I_HalftoneConfigHandler> handler = std::make_unique<QZ_HalftoneConfigHandler>();
    QZ_I_HalftoneConfigHandler& h = *handler;
    EXPECT_STREQ("1.0.6_RC2", h.getVersion());
    // Names are matched by case, and a value that is not known gives the same result as an unknown
    // parameter name.
    EXPECT_EQ(8, h.setParameter("DitheringMatrixName", "dispersed"));
    EXPECT_EQ(8, h.setParameter("NoSuchName", "x"));
    ASSERT_EQ(0, h.setParameter("DitheringMatrixName", "Dispersed"));
    uint16_t height = 0, width = 0;
    uint8_t** m = nullptr;
    ASSERT_EQ(0, h.getDitheringMatrices(1, height, width, m));
    ASSERT_EQ(32, width);
    // 1024 cells: level 0 has 8 cells, each later level 4; merged, level 1 holds 12.
    EXPECT_EQ(0, std::count(m[0], m[0] + 1024, 0));
    // One ink is treated as yellow is above: nothing stays at threshold 0, so the first 8 + 4
    // cells print together from level 2.
    EXPECT_EQ(12, std::count(m[0], m[0] + 1024, 1));
}

TEST(HalftoneConfigTest, BuiltInTilesListEveryCellOnceFromTheirFirstCells)
{
    // The first six cells tell the orders apart and pin where each one starts; the loop below then
    // covers the rest of the tile.
    struct Case {
        const char* name;
        int size;
        int first[6][2];
    } const cases[] = {
        { "Stochastic", 128, { { 56, 56 }, { 117, 115 }, { 119, 49 }, { 57, 112 }, { 86, 82 }, { 23, 25 } } },
        { "Clustered", 32, { { 4, 11 }, { 20, 27 }, { 20, 11 }, { 4, 27 }, { 12, 3 }, { 28, 19 } } },
        { "Dispersed", 32, { { 11, 11 }, { 27, 27 }, { 27, 11 }, { 11, 27 }, { 19, 19 }, { 3, 3 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = builtInDotOrder(c.name);
        ASSERT_TRUE(t);
        // Two entries per cell. With the list exactly as long as the tile, finding no cell twice
        // means that none is left out.
        ASSERT_EQ(static_cast<size_t>(2 * c.size * c.size), t->cells.size());
        for (int n = 0; n < 6; ++n) {
            EXPECT_EQ(c.first[n][0], t->cells[2 * n]);
            EXPECT_EQ(c.first[n][1], t->cells[2 * n + 1]);
        }
        std::vector<bool> seen(static_cast<size_t>(c.size * c.size), false);
        for (size_t n = 0; n < t->cells.size(); n += 2) {
            const size_t at = static_cast<size_t>(t->cells[n]) * c.size + t->cells[n + 1];
            ASSERT_FALSE(seen[at]);
            seen[at] = true;
        }
    }
    // A name in the wrong case yields no order at all, with no fallback to the default one.
    EXPECT_FALSE(builtInDotOrder("stochastic"));
}

} // namespace
