/*
 * Merges 1-bit source lines into 1-bit target lines, either as pixel spans at differing bit
 * positions or as byte-aligned runs. For spans, setSpan stores masks, byte counts and the shift;
 * spanLoop then builds the aligned source byte of the planes involved for one target byte after
 * another and hands it, with the target mask, to the kernel's combine step. The byte kernels take
 * their length as an argument and go through units, so they do not depend on setSpan. Kernels with
 * a raster operation call rop8, rop16 or rop32, which are null until selectRop has succeeded, so
 * that call must come first.
 */
#include "scaling/SpanBlitter.h"

#include "image/RopTable.h"

#include <cstring>
#include <utility>

namespace {

// The index is a template argument because the tables hold plain function pointers, which cannot
// carry a bound value.
template <unsigned Index, class T>
void ropOp(T* target, const T* source)
{
    *target = rop::applyTable<T>(rop::rop2Ink[Index], *target, *source);
}

template <class T, size_t... I>
void fillTable(void (*table[16])(T*, const T*), std::index_sequence<I...>)
{
    ((table[I] = &ropOp<static_cast<unsigned>(I), T>), ...);
}

template <class T>
T load(const uint8_t* p)
{
    // memcpy rather than a pointer cast, since p may have any alignment. The machine's byte order
    // has no effect because the work between load and store is bitwise.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <class T>
void store(uint8_t* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

// Walks n bytes in units of 4, then one of 2, then one byte; f is called with the unit type and
// the offset. All operations are bitwise, so the result is that of a byte-by-byte pass.
template <class F>
void units(uint32_t n, F f)
{
    // For n = 7 the units are 4 bytes at offset 0, 2 at offset 4 and 1 at offset 6; n = 0 calls
    // nothing. Testing n - i instead of i + 4 keeps the comparison from wrapping near the top of
    // the 32-bit range.
    uint32_t i = 0;
    for (; n - i >= 4; i += 4)
        f.template operator()<uint32_t>(i);
    if (n - i >= 2) {
        f.template operator()<uint16_t>(i);
        i += 2;
    }
    if (i < n)
        f.template operator()<uint8_t>(i);
}

} // namespace

SpanBlitter::SpanBlitter()
{
    fillTable<uint32_t>(rop32Table, std::make_index_sequence<16> {});
    fillTable<uint16_t>(rop16Table, std::make_index_sequence<16> {});
    fillTable<uint8_t>(rop8Table, std::make_index_sequence<16> {});
}

// Example: source bit 6, target bit 1, width 10 give shift -5, two bytes on both sides ((6 + 10 +
// 7) / 8 and (1 + 10 + 7) / 8), a full last source mask (end 16) and the last target mask 0xE0
// (end 11, so 3 pixels).
void SpanBlitter::setSpan(unsigned sBit, unsigned dBit, uint32_t width)
{
    srcBit = static_cast<uint8_t>(sBit & 7u);
    dstBit = static_cast<uint8_t>(dBit & 7u);
    shift = static_cast<int8_t>(dstBit - srcBit);
    srcFirstMask = firstByteMask(srcBit);
    srcLastMask = lastByteMask((srcBit + width) % 8u);
    srcBytes = (srcBit + width + 7u) / 8u;
    dstFirstMask = firstByteMask(dstBit);
    dstLastMask = lastByteMask((dstBit + width) % 8u);
    dstBytes = (dstBit + width + 7u) / 8u;
}

// A rejected code leaves the three pointers as they were, so a caller has to stop on false rather
// than run a kernel with the previous operation.
bool SpanBlitter::selectRop()
{
    if (ropCode > 15)
        return false;
    rop32 = rop32Table[ropCode];
    rop16 = rop16Table[ropCode];
    rop8 = rop8Table[ropCode];
    return true;
}

// Checks that the byte counts fit the shift. They may differ by one: 4 pixels from source bit 6 to
// target bit 0 touch two source bytes but one target byte, with shift -6. Zero bytes, as before
// the first setSpan, or a mismatch in the wrong direction makes spanLoop do nothing.
bool SpanBlitter::countsAgree() const
{
    if (srcBytes == dstBytes)
        return srcBytes > 0;
    if (srcBytes == dstBytes + 1)
        return shift < 0;
    if (dstBytes == srcBytes + 1)
        return shift > 0;
    return false;
}

uint8_t SpanBlitter::aligned(const uint8_t* source, uint32_t j, bool masked) const
{
    // The neighbour of the first or last byte can lie outside the span; answering 0 avoids reading
    // it from memory. The index is signed because j - 1 is -1 for the first target byte.
    const auto byte = [&](int64_t i) -> unsigned {
        if (i < 0 || i >= static_cast<int64_t>(srcBytes))
            return 0;
        unsigned v = source[i];
        if (masked) {
            if (i == 0)
                v &= srcFirstMask;
            if (i == static_cast<int64_t>(srcBytes) - 1)
                v &= srcLastMask;
        }
        return v;
    };
    // Pixels move right: with shift 3, target byte 1 takes the low 3 bits of source byte 0 and the
    // high 5 of source byte 1. Shift 0 returns byte j unchanged.
    if (shift >= 0) {
        const unsigned window = (byte(static_cast<int64_t>(j) - 1) << 8) | byte(j);
        return static_cast<uint8_t>(window >> shift);
    }
    // Pixels move left, so the missing low bits come from the following byte: with shift -5, the
    // low 3 bits of byte j are followed by the high 5 of byte j + 1.
    const unsigned window = (byte(j) << 8) | byte(static_cast<int64_t>(j) + 1);
    return static_cast<uint8_t>((window << -shift) >> 8);
}

uint8_t SpanBlitter::targetMask(uint32_t j) const
{
    // A span inside a single byte gets both masks: bits 2 to 4 give 0x3F & 0xF8 = 0x38.
    uint8_t m = 0xFF;
    if (j == 0)
        m &= dstFirstMask;
    if (j + 1 == dstBytes)
        m &= dstLastMask;
    return m;
}

template <int Planes, class Combine>
void SpanBlitter::spanLoop(const uint8_t* const* sources, bool masked, Combine combine)
{
    if (!countsAgree())
        return;
    // The planes of byte j are aligned before combine runs, because the ink kernels decide from
    // the union of the planes.
    for (uint32_t j = 0; j < dstBytes; ++j) {
        uint8_t a[Planes];
        for (int p = 0; p < Planes; ++p)
            a[p] = aligned(sources[p], j, masked);
        combine(j, a, targetMask(j));
    }
}

void SpanBlitter::orSpan(uint8_t* target, const uint8_t* source)
{
    spanLoop<1>(&source, true,
        [&](uint32_t j, const uint8_t* a, uint8_t m) { target[j] = static_cast<uint8_t>(target[j] | (a[0] & m)); });
}

void SpanBlitter::copySpan(uint8_t* target, const uint8_t* source)
{
    spanLoop<1>(&source, true, [&](uint32_t j, const uint8_t* a, uint8_t m) {
        target[j] = static_cast<uint8_t>((target[j] & ~m) | (a[0] & m));
    });
}

void SpanBlitter::ropSpan(uint8_t* target, const uint8_t* source)
{
    // A raster operation can change a pixel whose source is 0, so the old byte is saved and put
    // back outside the target mask. That also makes masking the source unnecessary.
    spanLoop<1>(&source, false, [&](uint32_t j, const uint8_t* a, uint8_t m) {
        const uint8_t old = target[j];
        rop8(&target[j], &a[0]);
        target[j] = static_cast<uint8_t>((target[j] & m) | (old & ~m));
    });
}

void SpanBlitter::clearSpan(uint8_t* target)
{
    // Needs just the target side of setSpan and does not go through the count check of the other
    // span kernels.
    for (uint32_t j = 0; j < dstBytes; ++j)
        target[j] = static_cast<uint8_t>(target[j] & ~targetMask(j));
}

void SpanBlitter::rurorInkSpan3(uint8_t* const targets[3], const uint8_t* const sources[3])
{
    // The target mask is not needed: masked source pixels outside the span are 0, so keep
    // preserves the target there.
    spanLoop<3>(sources, true, [&](uint32_t j, const uint8_t* a, uint8_t) {
        const uint8_t keep = static_cast<uint8_t>(~(a[0] | a[1] | a[2]));
        for (int p = 0; p < 3; ++p)
            targets[p][j] = static_cast<uint8_t>((targets[p][j] & keep) | a[p]);
    });
}

void SpanBlitter::ropInkSpan3(uint8_t* const targets[3], const uint8_t* const sources[3])
{
    // The source is unmasked here, so ink itself is cut to the span. Where one plane has ink, the
    // operation's result is taken in all three planes, also in those whose source is 0.
    spanLoop<3>(sources, false, [&](uint32_t j, const uint8_t* a, uint8_t m) {
        const uint8_t ink = static_cast<uint8_t>((a[0] | a[1] | a[2]) & m);
        for (int p = 0; p < 3; ++p) {
            uint8_t r = targets[p][j];
            rop8(&r, &a[p]);
            targets[p][j] = static_cast<uint8_t>((targets[p][j] & ~ink) | (r & ink));
        }
    });
}

void SpanBlitter::rurorInkSpan4(uint8_t* const targets[4], const uint8_t* const sources[4])
{
    spanLoop<4>(sources, true, [&](uint32_t j, const uint8_t* a, uint8_t) {
        const uint8_t keep = static_cast<uint8_t>(~(a[0] | a[1] | a[2] | a[3]));
        for (int p = 0; p < 4; ++p)
            targets[p][j] = static_cast<uint8_t>((targets[p][j] & keep) | a[p]);
    });
}

void SpanBlitter::rurorBlackSpan(uint8_t* const targets[4], const uint8_t* source)
{
    // Black ink removes C, M and Y under it and is added to the fourth plane; blank source pixels
    // change nothing.
    spanLoop<1>(&source, true, [&](uint32_t j, const uint8_t* a, uint8_t) {
        for (int p = 0; p < 3; ++p)
            targets[p][j] = static_cast<uint8_t>(targets[p][j] & ~a[0]);
        targets[3][j] = static_cast<uint8_t>(targets[3][j] | a[0]);
    });
}

void SpanBlitter::rurorMaskedSpan4(uint8_t* const targets[4], const uint8_t* const values[4],
    const uint8_t* const masks[4])
{
    // Values and masks travel as eight planes of one loop and so share the alignment. The paint
    // decision comes from the masks: a pixel with mask ink but empty values is cleared in all four
    // targets.
    const uint8_t* sources[8] = { values[0], values[1], values[2], values[3], masks[0], masks[1], masks[2], masks[3] };
    spanLoop<8>(sources, true, [&](uint32_t j, const uint8_t* a, uint8_t) {
        const uint8_t ink = static_cast<uint8_t>(a[4] | a[5] | a[6] | a[7]);
        for (int p = 0; p < 4; ++p)
            targets[p][j] = static_cast<uint8_t>((targets[p][j] & ~ink) | a[p]);
    });
}

void SpanBlitter::orBytes(uint8_t* target, const uint8_t* source, uint32_t n)
{
    units(n, [&]<class T>(uint32_t i) { store<T>(target + i, static_cast<T>(load<T>(target + i) | load<T>(source + i))); });
}

void SpanBlitter::ropBytes(uint8_t* target, const uint8_t* source, uint32_t n)
{
    // The unit type selects the function pointer at compile time, since the three widths have
    // different signatures.
    units(n, [&]<class T>(uint32_t i) {
        T d = load<T>(target + i);
        const T s = load<T>(source + i);
        if constexpr (sizeof(T) == 4)
            rop32(&d, &s);
        else if constexpr (sizeof(T) == 2)
            rop16(&d, &s);
        else
            rop8(&d, &s);
        store<T>(target + i, d);
    });
}

void SpanBlitter::rurorInkBytes3(uint8_t* const targets[3], const uint8_t* const sources[3], uint32_t n)
{
    units(n, [&]<class T>(uint32_t i) {
        const T s0 = load<T>(sources[0] + i), s1 = load<T>(sources[1] + i), s2 = load<T>(sources[2] + i);
        const T keep = static_cast<T>(~(s0 | s1 | s2));
        const T s[3] = { s0, s1, s2 };
        for (int p = 0; p < 3; ++p)
            store<T>(targets[p] + i, static_cast<T>((load<T>(targets[p] + i) & keep) | s[p]));
    });
}

void SpanBlitter::ropInkBytes3(uint8_t* const targets[3], const uint8_t* const sources[3], uint32_t n)
{
    units(n, [&]<class T>(uint32_t i) {
        const T s[3] = { load<T>(sources[0] + i), load<T>(sources[1] + i), load<T>(sources[2] + i) };
        // ink is the union of the three sources, taken before a target is stored, so the planes
        // agree on which pixels change.
        const T ink = static_cast<T>(s[0] | s[1] | s[2]);
        for (int p = 0; p < 3; ++p) {
            const T d = load<T>(targets[p] + i);
            T r = d;
            if constexpr (sizeof(T) == 4)
                rop32(&r, &s[p]);
            else if constexpr (sizeof(T) == 2)
                rop16(&r, &s[p]);
            else
                rop8(&r, &s[p]);
            store<T>(targets[p] + i, static_cast<T>((d & ~ink) | (r & ink)));
        }
    });
}

void SpanBlitter::rurorInkBytes4(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t n)
{
    units(n, [&]<class T>(uint32_t i) {
        const T s[4] = { load<T>(sources[0] + i), load<T>(sources[1] + i), load<T>(sources[2] + i),
            load<T>(sources[3] + i) };
        const T keep = static_cast<T>(~(s[0] | s[1] | s[2] | s[3]));
        for (int p = 0; p < 4; ++p)
            store<T>(targets[p] + i, static_cast<T>((load<T>(targets[p] + i) & keep) | s[p]));
    });
}

void SpanBlitter::rurorBlackBytes(uint8_t* const targets[4], const uint8_t* source, uint32_t n)
{
    units(n, [&]<class T>(uint32_t i) {
        const T s = load<T>(source + i);
        for (int p = 0; p < 3; ++p)
            store<T>(targets[p] + i, static_cast<T>(load<T>(targets[p] + i) & ~s));
        store<T>(targets[3] + i, static_cast<T>(load<T>(targets[3] + i) | s));
    });
}

void SpanBlitter::rurorMaskedBytes4(uint8_t* const targets[4], const uint8_t* const values[4],
    const uint8_t* const masks[4], uint32_t n)
{
    // The masks decide what is cleared, while the values are ORed in as they are.
    units(n, [&]<class T>(uint32_t i) {
        const T ink = static_cast<T>(load<T>(masks[0] + i) | load<T>(masks[1] + i) | load<T>(masks[2] + i)
            | load<T>(masks[3] + i));
        for (int p = 0; p < 4; ++p)
            store<T>(targets[p] + i, static_cast<T>((load<T>(targets[p] + i) & ~ink) | load<T>(values[p] + i)));
    });
}
