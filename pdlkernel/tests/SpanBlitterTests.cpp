// The 1-bit line kernels against a per-pixel model: every kernel, every raster operation, every
// pair of start bits and widths across several bytes, with guard bytes that must stay untouched.
#include "image/RopTable.h"
#include "scaling/SpanBlitter.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

namespace {

// Bits are numbered from the left of a line, and the whole test rests on a slow model built on
// that numbering. A table describes each kernel by its plane counts, its calls and a rule for one
// pixel. check() fills random planes, applies the rule bit by bit to a copy, runs the kernel on
// the originals and compares whole buffers. Two sweeps drive check() over bit positions and byte
// offsets. The remaining tests use fixed numbers for masks, operation tables, refused input and
// the order of the operations.
int bitAt(const uint8_t* line, unsigned pos) { return (line[pos >> 3] >> (7 - (pos & 7))) & 1; }

void setBit(uint8_t* line, unsigned pos, int v)
{
    // Position 0 is the top bit of byte 0, so position 10 is byte 1 with mask 0x20. The other
    // seven bits of the byte are kept.
    const uint8_t m = static_cast<uint8_t>(0x80u >> (pos & 7));
    line[pos >> 3] = static_cast<uint8_t>(v ? (line[pos >> 3] | m) : (line[pos >> 3] & ~m));
}

// The operands are 0 or 1, so only bit 0 of the result counts; operations that complement, such as
// ~(d & s), set the upper bits too, and the final mask drops them.
int ropBit(unsigned code, int d, int s) { return rop::applyTable<uint8_t>(rop::rop2Ink[code], d ? 1 : 0, s ? 1 : 0) & 1; }

using Planes = std::vector<std::vector<uint8_t>>;

// One kernel: its plane counts, how to call it (span or byte form), and the pixel rule.
struct Kernel {
    const char* name;
    // At most 4 targets and 8 sources: check() holds one pixel and the plane pointers in arrays of
    // those sizes.
    int targets, sources;
    // True makes the sweeps run all sixteen codes; otherwise code 0 alone is run.
    bool rop;
    std::function<void(SpanBlitter&, uint8_t**, const uint8_t**)> span;
    std::function<void(SpanBlitter&, uint8_t**, const uint8_t**, uint32_t)> bytes; // empty: no byte form
    // d holds the target bits on entry and receives the result in place; all values are 0 or 1.
    std::function<void(unsigned code, int* d, const int* s)> pixel;
};

// Returns 1 when at least one of the planes from .. from + count - 1 is set in this pixel.
int inkOf(const int* s, int from, int count)
{
    int ink = 0;
    for (int p = from; p < from + count; ++p)
        ink |= s[p];
    return ink;
}

const std::vector<Kernel>& kernels()
{
    static const std::vector<Kernel> k = {
        { "or", 1, 1, false, [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.orSpan(t[0], s[0]); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.orBytes(t[0], s[0], n); },
            [](unsigned, int* d, const int* s) { d[0] |= s[0]; } },
        { "copy", 1, 1, false, [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.copySpan(t[0], s[0]); }, {},
            [](unsigned, int* d, const int* s) { d[0] = s[0]; } },
        { "rop", 1, 1, true, [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.ropSpan(t[0], s[0]); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.ropBytes(t[0], s[0], n); },
            [](unsigned c, int* d, const int* s) { d[0] = ropBit(c, d[0], s[0]); } },
        { "clear", 1, 0, false, [](SpanBlitter& b, uint8_t** t, const uint8_t**) { b.clearSpan(t[0]); }, {},
            [](unsigned, int* d, const int*) { d[0] = 0; } },
        { "paint 3", 3, 3, false,
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.rurorInkSpan3(t, s); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.rurorInkBytes3(t, s, n); },
            [](unsigned, int* d, const int* s) {
                // Ink in one plane replaces the pixel in all three, clearing planes whose source
                // is 0: d = 1,0,1 with s = 0,1,0 becomes 0,1,0. Without ink the target stays.
                if (inkOf(s, 0, 3))
                    for (int p = 0; p < 3; ++p)
                        d[p] = s[p];
            } },
        { "rop where ink 3", 3, 3, true,
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.ropInkSpan3(t, s); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.ropInkBytes3(t, s, n); },
            [](unsigned c, int* d, const int* s) {
                // The ink test has to come first: code 0 yields 1 even for d = s = 0 and would
                // blacken pixels the source leaves empty.
                if (inkOf(s, 0, 3))
                    for (int p = 0; p < 3; ++p)
                        d[p] = ropBit(c, d[p], s[p]);
            } },
        { "paint 4", 4, 4, false,
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.rurorInkSpan4(t, s); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.rurorInkBytes4(t, s, n); },
            [](unsigned, int* d, const int* s) {
                if (inkOf(s, 0, 4))
                    for (int p = 0; p < 4; ++p)
                        d[p] = s[p];
            } },
        { "black", 4, 1, false,
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.rurorBlackSpan(t, s[0]); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.rurorBlackBytes(t, s[0], n); },
            [](unsigned, int* d, const int* s) {
                if (s[0]) {
                    d[0] = d[1] = d[2] = 0;
                    d[3] = 1;
                }
            } },
        { "masked 4", 4, 8, false,
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s) { b.rurorMaskedSpan4(t, s, s + 4); },
            [](SpanBlitter& b, uint8_t** t, const uint8_t** s, uint32_t n) { b.rurorMaskedBytes4(t, s, s + 4, n); },
            [](unsigned, int* d, const int* s) {
                // Sources 4 to 7 are the mask. Ink in one of them clears the pixel in all four
                // targets before sources 0 to 3 are ORed in. The logical not gives exactly 0 or 1,
                // so it works as a one-bit mask.
                const int ink = inkOf(s, 4, 4);
                for (int p = 0; p < 4; ++p)
                    d[p] = (d[p] & !ink) | s[p];
            } },
    };
    return k;
}

constexpr int kGuard = 8;

// Runs one kernel once (span form when n is 0, else byte form over n bytes at the given address
// offsets) and compares every target byte, guards included, with the pixel model.
void check(const Kernel& k, unsigned code, unsigned srcBit, unsigned dstBit, uint32_t width, uint32_t n,
    unsigned dstOffset, unsigned srcOffset, std::mt19937& rng)
{
    SpanBlitter b;
    if (n == 0)
        b.setSpan(srcBit, dstBit, width);
    else
        width = 8 * n, srcBit = dstBit = 0;
    b.ropCode = static_cast<uint8_t>(code);
    // The code must be set before selectRop(), which refuses codes out of range.
    ASSERT_TRUE(b.selectRop());
    // Room for the start bit or byte offset plus a guard at both ends. Width 61 from bit 7 ends at
    // bit 67, in the ninth byte; the size is 16 + 9 = 25, which leaves 8 bytes behind the span.
    const size_t size = 2 * kGuard + (width + 16) / 8;
    Planes targets(static_cast<size_t>(k.targets), std::vector<uint8_t>(size)),
        sources(static_cast<size_t>(k.sources), std::vector<uint8_t>(size));
    for (auto* set : { &targets, &sources })
        for (auto& plane : *set)
            for (auto& v : plane)
                v = static_cast<uint8_t>(rng());
    // Copied before the kernel runs, so guard bytes and the bits beside the span are expected to
    // keep their random values.
    Planes expect = targets;
    for (uint32_t i = 0; i < width; ++i) {
        // All planes of a pixel are read before the rule runs and written after it, because the
        // rule may look at several planes at once.
        int d[4] = {}, s[8] = {};
        for (int p = 0; p < k.targets; ++p)
            d[p] = bitAt(expect[static_cast<size_t>(p)].data() + kGuard + dstOffset, dstBit + i);
        for (int p = 0; p < k.sources; ++p)
            s[p] = bitAt(sources[static_cast<size_t>(p)].data() + kGuard + srcOffset, srcBit + i);
        k.pixel(code, d, s);
        for (int p = 0; p < k.targets; ++p)
            setBit(expect[static_cast<size_t>(p)].data() + kGuard + dstOffset, dstBit + i, d[p]);
    }
    uint8_t* t[4] = {};
    const uint8_t* s[8] = {};
    for (int p = 0; p < k.targets; ++p)
        t[p] = targets[static_cast<size_t>(p)].data() + kGuard + dstOffset;
    for (int p = 0; p < k.sources; ++p)
        s[p] = sources[static_cast<size_t>(p)].data() + kGuard + srcOffset;
    if (n == 0)
        k.span(b, t, s);
    else
        k.bytes(b, t, s, n);
    // A failed assertion leaves only check(); the calling loops go on with the next case.
    ASSERT_EQ(expect, targets) << k.name << " rop " << code << " bits " << srcBit << "->" << dstBit << " width "
                               << width << " offsets " << srcOffset << "->" << dstOffset;
}

TEST(SpanBlitter, SpanKernelsEqualThePixelModel)
{
    // The fixed seed makes a failure repeatable, while the shared generator gives each case new
    // data.
    std::mt19937 rng(44);
    for (const Kernel& k : kernels())
        for (unsigned code = 0; code < (k.rop ? 16u : 1u); ++code)
            for (unsigned sb = 0; sb < 8; ++sb)
                for (unsigned db = 0; db < 8; ++db)
                    for (uint32_t w : { 1u, 2u, 5u, 7u, 8u, 9u, 15u, 16u, 17u, 23u, 40u, 61u })
                        check(k, code, sb, db, w, 0, 0, 0, rng);
}

TEST(SpanBlitter, ByteKernelsEqualThePixelModelAtEveryAlignment)
{
    std::mt19937 rng(45);
    for (const Kernel& k : kernels()) {
        // "copy" and "clear" have no byte form, and calling an empty std::function would throw.
        if (!k.bytes)
            continue;
        // n starts at 1 because check() takes 0 to mean the span form. Offsets 0 to 3 on both
        // sides give every pairing of source and target position within four bytes.
        for (unsigned code = 0; code < (k.rop ? 16u : 1u); ++code)
            for (uint32_t n = 1; n <= 9; ++n)
                for (unsigned to = 0; to < 4; ++to)
                    for (unsigned so = 0; so < 4; ++so)
                        check(k, code, 0, 0, 0, n, to, so, rng);
    }
}

TEST(SpanBlitter, MasksTablesAndRefusals)
{
    EXPECT_EQ(0xFF, firstByteMask(0));
    EXPECT_EQ(0x01, firstByteMask(7));
    // The argument counts the leading bits to keep, except that 0 stands for a full last byte, as
    // when a span ends on a byte boundary.
    EXPECT_EQ(0xFF, lastByteMask(0));
    EXPECT_EQ(0x80, lastByteMask(1));
    EXPECT_EQ(0xFE, lastByteMask(7));

    SpanBlitter b;
    EXPECT_EQ(0, b.mergeMode);
    // Code 8 is d | s, as the table in the last test spells out.
    EXPECT_EQ(8, b.ropCode);
    // The three widths of one code compute the same function on every byte.
    for (unsigned code = 0; code < 16; ++code) {
        const uint32_t d32 = 0x0F3355C3u, s32 = 0x33A50FF0u;
        uint32_t r32 = d32;
        b.rop32Table[code](&r32, &s32);
        // The 16-bit operands are the low halves of the 32-bit ones, so bytes 0 and 1 can be
        // compared across all three widths. Shifts pick the bytes, which keeps the check
        // independent of byte order. For code 8, byte 0 is 0xC3 | 0xF0 = 0xF3.
        uint16_t d16 = 0x55C3, s16 = 0x0FF0;
        b.rop16Table[code](&d16, &s16);
        for (int i = 0; i < 4; ++i) {
            uint8_t d = static_cast<uint8_t>(d32 >> (8 * i)), s = static_cast<uint8_t>(s32 >> (8 * i));
            b.rop8Table[code](&d, &s);
            EXPECT_EQ(d, static_cast<uint8_t>(r32 >> (8 * i))) << code;
            if (i < 2) {
                EXPECT_EQ(d, static_cast<uint8_t>(d16 >> (8 * i))) << code;
            }
        }
    }
    b.ropCode = 16;
    EXPECT_FALSE(b.selectRop());
    EXPECT_EQ(nullptr, b.rop8);

    // Byte counts two apart: nothing is written.
    b.ropCode = 0;
    ASSERT_TRUE(b.selectRop());
    b.setSpan(0, 0, 8);
    // Changed after setSpan(), so that the target count no longer fits the one source byte. With
    // code 0 and a source of 0xFF, both kernels would visibly alter the target if they wrote.
    b.dstBytes = 3;
    uint8_t target[3] = { 0x11, 0x22, 0x33 };
    const uint8_t source[3] = { 0xFF, 0xFF, 0xFF };
    b.orSpan(target, source);
    b.ropSpan(target, source);
    EXPECT_EQ(0x11, target[0]);
    EXPECT_EQ(0x22, target[1]);
    EXPECT_EQ(0x33, target[2]);
    // n = 0 changes nothing.
    b.orBytes(target, source, 0);
    EXPECT_EQ(0x11, target[0]);

    // The owner calls the three-plane kernels through the chosen reference.
    b.bytesKernel3 = &SpanBlitter::rurorInkBytes3;
    uint8_t p0 = 0xFF, p1 = 0x00, p2 = 0xFF;
    const uint8_t z = 0x00, ink = 0x0F;
    uint8_t* targets[3] = { &p0, &p1, &p2 };
    const uint8_t* sources[3] = { &z, &ink, &z };
    (b.*b.bytesKernel3)(targets, sources, 1);
    EXPECT_EQ(0xF0, p0); // only the second source plane has ink there
    EXPECT_EQ(0x0F, p1);
    EXPECT_EQ(0xF0, p2);
}

// The sixteen operations in ROP2 order on ink data (a set bit is black), written out by formula.
TEST(SpanBlitter, RasterOperationsInRop2OrderOnInk)
{
    using Op = uint8_t (*)(uint8_t d, uint8_t s);
    // Indexed by ropCode. Entries n and 15 - n are complements, for example 4 (~d | s) and 11 (d &
    // ~s). The casts are needed because ~ works on int. Formulas are used here because the pixel
    // model reads rop::rop2Ink and would agree with kernels that shared a wrong entry.
    const Op expected[16] = {
        [](uint8_t, uint8_t) -> uint8_t { return 0xFF; }, // black
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(~(d & s)); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(d | ~s); },
        [](uint8_t, uint8_t s) -> uint8_t { return uint8_t(~s); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(~d | s); },
        [](uint8_t d, uint8_t) -> uint8_t { return uint8_t(~d); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(~(d ^ s)); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(~(d | s)); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(d | s); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(d ^ s); },
        [](uint8_t d, uint8_t) -> uint8_t { return d; },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(d & ~s); },
        [](uint8_t, uint8_t s) -> uint8_t { return s; },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(~d & s); },
        [](uint8_t d, uint8_t s) -> uint8_t { return uint8_t(d & s); },
        [](uint8_t, uint8_t) -> uint8_t { return 0x00; }, // white
    };
    SpanBlitter b;
    // The top four bits of 0x5C and 0x36 pair as 0/0, 1/0, 0/1 and 1/1, so one byte covers the
    // whole truth table; code 9 gives 0x6A.
    const uint8_t d = 0x5C, s = 0x36; // every pair of bits occurs
    for (unsigned code = 0; code < 16; ++code) {
        uint8_t got = d;
        b.rop8Table[code](&got, &s);
        EXPECT_EQ(got, expected[code](d, s)) << "index " << code;
    }
}

} // namespace
