/*
 * Checks how SpanMask thins one-bit lines to a level out of 255. A Masker runs setup and owns the
 * error buffer that the mask works in, and Lines holds the pixel bytes. A test then gives the span
 * with configure or startLine, refills the lines and calls apply, which clears pixels in place and
 * moves on one line. The results are judged by counting the bits left, by comparing buffers, or
 * through the flags and accessors of the mask.
 */
#include "rasterizer/SpanMask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Component lines of `bytes` bytes each, all inked unless told otherwise.
struct Lines {
    Lines(int count, size_t bytes, uint8_t fill = 0xFF)
        : data(count, std::vector<uint8_t>(bytes, fill))
    {
        // The pointers stay valid because fill() rewrites the bytes in place; resizing or
        // replacing a vector in data would leave its entry in ptrs stale.
        for (auto& d : data)
            ptrs.push_back(d.data());
    }
    void fill(uint8_t v)
    {
        for (auto& d : data)
            std::fill(d.begin(), d.end(), v);
    }
    // Pixels run from the high bit down: x = 10 is byte 1, shifted right by 5.
    bool bit(int c, int64_t x) const { return (data[c][x >> 3] >> (7 - (x & 7))) & 1; }
    // The range is half open, so count(c, 5, 69) covers the 64 pixels 5 to 68.
    int64_t count(int c, int64_t from, int64_t to) const
    {
        int64_t n = 0;
        for (int64_t x = from; x < to; ++x)
            n += bit(c, x);
        return n;
    }
    std::vector<std::vector<uint8_t>> data;
    std::vector<uint8_t*> ptrs;
};

struct Masker {
    Masker(int components, std::vector<uint8_t> levels, int mode, size_t errorBytes = 172816)
        : errors(errorBytes / 2)
    {
        // Runs in the body, once errors has its storage, because the mask keeps using that buffer
        // after setup. A size of 0 passes null, which is how the tests ask for no error lines.
        flags = mask.setup(components, levels.data(), mode, errorBytes ? errors.data() : nullptr, uint32_t(errorBytes));
    }
    SpanMask mask;
    std::vector<int16_t> errors;
    uint32_t flags { 0 };
};

} // namespace

TEST(SpanMask, KeepsLevelOver255OfTheInkedPixels)
{
    // Mode 1 keeps exactly `level` of every 255 pixels of every line; mode 2 carries the rest,
    // so over a block it is off by less than one line's pixels (the error lines start at -2048).
    const int width = 510, lines = 510;
    for (int mode : { 1, 2 })
        for (int level : { 64, 85, 128, 200, 254 }) {
            Masker m(1, { uint8_t(level) }, mode);
            m.mask.configure(0, width, 0, mode);
            ASSERT_EQ(mode, m.mask.mode());
            // 510 / 8 is 63, but the span ends in 32-bit word 15 and needs 64 bytes; the 8 extra
            // bytes cover that.
            Lines l(1, width / 8 + 8);
            int64_t total = 0;
            for (int y = 0; y < lines; ++y) {
                l.fill(0xFF);
                ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), uint32_t(l.data[0].size())));
                const int64_t kept = l.count(0, 0, width);
                if (mode == 1) {
                    // The width is two periods of 255, so level 64 must leave exactly 128 pixels.
                    ASSERT_EQ(2 * level, kept) << "level " << level << " line " << y;
                }
                total += kept;
            }
            EXPECT_LE(std::llabs(total - int64_t { width } * lines * level / 255), width)
                << "mode " << mode << " level " << level;
        }
}

TEST(SpanMask, SparseInkIsThinnedToItsShareAndNeverGainsPixels)
{
    // Random ink of about a third: what is kept is inked in the input, and about level / 255 of
    // it is kept (mode 2 carries the error across the blank pixels).
    const int width = 700, lines = 300;
    std::mt19937 random(7);
    for (int mode : { 1, 2 }) {
        Masker m(1, { 128 }, mode);
        m.mask.configure(3, width, 11, mode);
        Lines l(1, (width + 3) / 8 + 8);
        int64_t inked = 0, kept = 0;
        for (int y = 0; y < lines; ++y) {
            for (auto& b : l.data[0])
                b = uint8_t(random() & random());
            const std::vector<uint8_t> before = l.data[0];
            ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), uint32_t(before.size())));
            // Runs over the whole buffer, so a bit set outside the span would fail too.
            for (size_t j = 0; j < before.size(); ++j)
                ASSERT_EQ(0, l.data[0][j] & ~before[j]) << "pixel added, mode " << mode;
            // Borrows count() for the saved input; its ptrs are not used after data[0] is
            // replaced.
            Lines in(1, 0);
            in.data[0] = before;
            inked += in.count(0, 3, 3 + width);
            kept += l.count(0, 3, 3 + width);
        }
        EXPECT_NEAR(double(kept) / double(inked), 128.0 / 255.0, 0.02) << "mode " << mode;
    }
}

// Three levels of 85 add up to 255, so in mode 1 the components can share out the pixels with no
// gap and no overlap. Mode 2 is held to a looser bound: overlap under a tenth of the pixels kept.
TEST(SpanMask, LinesAlternateAndColourComponentsDoNotCoincide)
{
    const int width = 255 * 4;
    for (int mode : { 1, 2 }) {
        // Level 85: C, M and Y each keep a third.
        Masker m(3, { 85, 85, 85 }, mode);
        m.mask.configure(0, width, 0, mode);
        Lines l(3, 128);
        int64_t overlap = 0, kept = 0;
        std::vector<std::vector<uint8_t>> previous;
        for (int y = 0; y < 40; ++y) {
            l.fill(0xFF);
            ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), 128));
            if (y > 8) {
                for (int c = 0; c < 3; ++c)
                    EXPECT_NE(previous[c], l.data[c]) << "mode " << mode << " line " << y << " component " << c;
                for (int64_t x = 0; x < width; ++x) {
                    const int n = l.bit(0, x) + l.bit(1, x) + l.bit(2, x);
                    kept += n;
                    // Counts the surplus inks on a pixel: two components add 1, three add 2.
                    overlap += n > 1 ? n - 1 : 0;
                    if (mode == 1) {
                        ASSERT_EQ(1, n) << "pixel " << x << " line " << y;
                    }
                }
            }
            previous = l.data;
        }
        EXPECT_LT(overlap * 10, kept) << "mode " << mode;
    }
}

TEST(SpanMask, OnlyTheSpanChanges)
{
    // A span from bit 5 to bit 68: the bits before it in word 0, after it in word 2 and the
    // bytes past word 2 keep their values.
    for (int mode : { 1, 2 }) {
        Masker m(2, { 64, 100 }, mode);
        m.mask.configure(5, 64, 0, mode);
        Lines l(2, 16);
        for (int y = 0; y < 6; ++y) {
            l.fill(0xFF);
            // Bit 68 lies in word 2, so three words, 12 bytes, are just enough.
            ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), 12));
            for (int c = 0; c < 2; ++c) {
                EXPECT_EQ(5, l.count(c, 0, 5));
                EXPECT_EQ(128 - 69, l.count(c, 69, 128));
                EXPECT_LT(l.count(c, 5, 69), 64);
            }
        }
    }
}

TEST(SpanMask, ApplyRefusesShortAndMissingLines)
{
    Masker m(4, { 100, 100, 100, 100 }, 1);
    m.mask.configure(40, 100, 0, 1); // last word 4: 20 bytes needed
    Lines l(4, 24);
    struct Case {
        const char* what;
        uint32_t capacity;
        int missing;
        int result;
    };
    const Case cases[] = {
        { "a line one word short", 16, -1, SpanMask::kLineTooShort },
        { "no third line", 24, 2, SpanMask::kLineMissing },
        { "no first line", 24, 0, SpanMask::kLineMissing },
        { "lines that fit", 20, -1, 0 },
    };
    for (const Case& c : cases) {
        l.fill(0xFF);
        // A copy, so that the null put in for one case does not reach the next.
        std::vector<uint8_t*> ptrs = l.ptrs;
        if (c.missing >= 0)
            ptrs[c.missing] = nullptr;
        const uint32_t line = m.mask.line();
        EXPECT_EQ(c.result, m.mask.apply(ptrs.data(), c.capacity)) << c.what;
        EXPECT_EQ(line + (c.result == 0 ? 1 : 0), m.mask.line()) << c.what;
        // A refused call must leave all four lines whole, including those before the missing one,
        // so the pointers have to be checked before any pixel is cleared.
        for (int p = 0; p < 4; ++p)
            if (c.result != 0)
                EXPECT_EQ(24 * 8, l.count(p, 0, 24 * 8)) << c.what;
            else
                EXPECT_LT(l.count(p, 0, 24 * 8), 24 * 8) << c.what;
    }
}

TEST(SpanMask, SetupAndConfigureFlags)
{
    struct Case {
        const char* what;
        int components;
        std::vector<uint8_t> levels;
        int mode;
        size_t errorBytes;
        int32_t width;
        uint32_t setupFlags, lineFlags;
        int lineMode;
        int32_t entries;
    };
    // Entries are the 16-bit values per component less two: 172816 bytes make 86408 values, 21602
    // for each of four components, hence 21600. With nine components asked for, seven share 500
    // values: 71 each, hence 69.
    const Case cases[] = {
        { "mode 2 with error lines", 4, { 200, 200, 200, 200 }, 2, 172816, 21600, 0, 0, 2, 21600 },
        { "a span wider than the error lines", 4, { 200, 200, 200, 200 }, 2, 172816, 21601, 0, SpanMask::kSpanTooWide,
            1, 21600 },
        { "mode 2 without error lines", 4, { 200, 200, 200, 200 }, 2, 0, 100, SpanMask::kNoErrorLines,
            SpanMask::kNoErrorLines, 1, 0 },
        { "a level below 64", 2, { 10, 200 }, 1, 0, 100, SpanMask::kLevelRaised | SpanMask::kNoErrorLines, 0, 1, 0 },
        { "mode 0", 1, { 100 }, 0, 1000, 100, SpanMask::kOff, SpanMask::kOff, 0, 498 },
        { "more than seven components", 9, { 90, 90, 90, 90, 90, 90, 90, 90, 90 }, 2, 1000, 60, 0, 0, 2, 69 },
    };
    for (const Case& c : cases) {
        Masker m(c.components, c.levels, c.mode, c.errorBytes);
        EXPECT_EQ(c.setupFlags, m.flags) << c.what;
        EXPECT_EQ(std::min(c.components, 7), m.mask.components()) << c.what;
        EXPECT_EQ(c.entries, m.mask.errorEntries()) << c.what;
        // Must come before the mode() check, since a span of 21601 falls back from mode 2 to 1
        // here and not in setup.
        EXPECT_EQ(c.lineFlags, m.mask.startLine(0, c.width, 0)) << c.what;
        EXPECT_EQ(c.lineMode, m.mask.mode()) << c.what;
    }
    Masker raised(2, { 10, 200 }, 1);
    EXPECT_EQ(64, raised.mask.level(0));
    EXPECT_EQ(200, raised.mask.level(1));
}

TEST(SpanMask, ErrorLinesResetOrKept)
{
    Masker m(2, { 128, 128 }, 2, 2 * (50 + 2) * 2);
    ASSERT_EQ(50, m.mask.errorEntries());
    // A marker value, so the check below proves that configure rewrote the whole buffer, the two
    // extra entries per component and those past the 40-pixel span included.
    std::fill(m.errors.begin(), m.errors.end(), int16_t(123));
    m.mask.configure(0, 40, 0, 2);
    for (size_t i = 0; i < 2 * 52; ++i)
        ASSERT_EQ(uint16_t(0xF800), uint16_t(m.errors[i])) << i;
    Lines l(2, 8);
    m.mask.apply(l.ptrs.data(), 8);
    // Taken after apply, so the comparison covers errors already carried from a line, not just the
    // starting value.
    const std::vector<int16_t> after = m.errors;
    EXPECT_EQ(0u, m.mask.configureKeepingState(0, 40, 1, 2));
    EXPECT_EQ(after, m.errors);
    EXPECT_EQ(1u, m.mask.line());
}

TEST(SpanMask, ModeZeroKeepsEverythingWithoutLosingTheLevels)
{
    Masker m(1, { 100 }, 1);
    Lines l(1, 16);
    EXPECT_EQ(SpanMask::kOff, m.mask.configure(0, 128, 0, 0));
    ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), 16));
    EXPECT_EQ(128, l.count(0, 0, 128));
    m.mask.configure(0, 128, 0, 1);
    // No refill is needed, as the mode 0 pass left the line full. Level 100 keeps about 50 of 128
    // pixels, below the bound of 64.
    ASSERT_EQ(0, m.mask.apply(l.ptrs.data(), 16));
    EXPECT_LT(l.count(0, 0, 128), 64);
    // Set up in mode 0 the levels are full: no later mode thins.
    Masker off(1, { 100 }, 0);
    off.mask.configure(0, 128, 0, 1);
    // The line was thinned above and must be full again for the count of 128 to mean anything.
    l.fill(0xFF);
    ASSERT_EQ(0, off.mask.apply(l.ptrs.data(), 16));
    EXPECT_EQ(128, l.count(0, 0, 128));
}
