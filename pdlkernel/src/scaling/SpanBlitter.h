#pragma once
// The line kernels of the 1-bit scaling algorithms: merge a source span into a target span whose
// first pixel may sit at another bit of its byte (span kernels), or byte-aligned runs (byte
// kernels). Bits are ink (1 = a printed dot), the most significant bit is the leftmost pixel. The
// kernels touch exactly the span's pixels. The raster operations are the sixteen of the ROP2 order
// on ink data, at three unit widths, derived from the one table of operations (RopTable.h).
#include <cstdint>

// The pixels from `bit` to the end of a byte (bit 0: 0xFF, bit 7: 0x01).
constexpr uint8_t firstByteMask(unsigned bit) { return static_cast<uint8_t>(0xFFu >> (bit & 7u)); }
// The pixels before position `end` of a byte, the whole byte for end 0 (1: 0x80, 7: 0xFE).
constexpr uint8_t lastByteMask(unsigned end)
{
    return static_cast<uint8_t>(0xFFu << ((8u - (end & 7u)) & 7u));
}

class SpanBlitter {
public:
    using Rop32 = void (*)(uint32_t* target, const uint32_t* source);
    using Rop16 = void (*)(uint16_t* target, const uint16_t* source);
    using Rop8 = void (*)(uint8_t* target, const uint8_t* source);
    using BytesKernel3 = void (SpanBlitter::*)(uint8_t* const targets[3], const uint8_t* const sources[3], uint32_t n);
    using SpanKernel3 = void (SpanBlitter::*)(uint8_t* const targets[3], const uint8_t* const sources[3]);

    SpanBlitter();

    // Fills shift, masks, byte counts and start bits for a span of `width` (at least 1) pixels.
    void setSpan(unsigned srcBit, unsigned dstBit, uint32_t width);
    // Copies the operations at ropCode into rop32, rop16 and rop8; false (nothing copied) for a
    // code above 15.
    bool selectRop();

    // Span kernels: one pointer per plane to the byte of the span's first pixel.
    void orSpan(uint8_t* target, const uint8_t* source);
    void copySpan(uint8_t* target, const uint8_t* source);
    void ropSpan(uint8_t* target, const uint8_t* source);
    void clearSpan(uint8_t* target);
    void rurorInkSpan3(uint8_t* const targets[3], const uint8_t* const sources[3]);
    void ropInkSpan3(uint8_t* const targets[3], const uint8_t* const sources[3]);
    void rurorInkSpan4(uint8_t* const targets[4], const uint8_t* const sources[4]);
    void rurorBlackSpan(uint8_t* const targets[4], const uint8_t* source);
    void rurorMaskedSpan4(uint8_t* const targets[4], const uint8_t* const values[4], const uint8_t* const masks[4]);

    // Byte kernels: n bytes from each pointer.
    void orBytes(uint8_t* target, const uint8_t* source, uint32_t n);
    void ropBytes(uint8_t* target, const uint8_t* source, uint32_t n);
    void rurorInkBytes3(uint8_t* const targets[3], const uint8_t* const sources[3], uint32_t n);
    void ropInkBytes3(uint8_t* const targets[3], const uint8_t* const sources[3], uint32_t n);
    void rurorInkBytes4(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t n);
    void rurorBlackBytes(uint8_t* const targets[4], const uint8_t* source, uint32_t n);
    void rurorMaskedBytes4(uint8_t* const targets[4], const uint8_t* const values[4], const uint8_t* const masks[4],
        uint32_t n);

    uint8_t mergeMode { 0 }; // 0 OR, 1 replace, 2 paint where ink, 4 ROP where ink, 5 ROP over the span
    int8_t shift { 0 };      // dstBit - srcBit
    BytesKernel3 bytesKernel3 { nullptr };
    SpanKernel3 spanKernel3 { nullptr };
    uint8_t srcFirstMask { 0 }, srcLastMask { 0 };
    uint32_t srcBytes { 0 };
    uint8_t dstFirstMask { 0 }, dstLastMask { 0 };
    uint32_t dstBytes { 0 };
    uint8_t srcBit { 0 }, dstBit { 0 };
    uint8_t ropCode { 8 };
    Rop32 rop32 { nullptr };
    Rop16 rop16 { nullptr };
    Rop8 rop8 { nullptr };
    Rop32 rop32Table[16];
    Rop16 rop16Table[16];
    Rop8 rop8Table[16];

private:
    // The source pixels that fall on target byte j, taken from a 16-bit window of two source bytes
    // (bytes outside the span count as 0; `masked` clears the source's pixels outside the span).
    uint8_t aligned(const uint8_t* source, uint32_t j, bool masked) const;
    uint8_t targetMask(uint32_t j) const;
    bool countsAgree() const;
    template <int Planes, class Combine>
    void spanLoop(const uint8_t* const* sources, bool masked, Combine combine);
};
