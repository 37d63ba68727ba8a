#pragma once
// The complete state of one raster merge and the choice of specialised routines that follows
// every change of it: operators (one destination element with one source element under a ROP
// code) and painters (a span of one line, the same span over a run of lines, or a span of its own
// on each line of a run).
#include <cstdint>

struct RasterDescriptor {
    int32_t originLine { 0 };
    int32_t originPixel { 0 };
    int32_t format { 0 };
    uint8_t planeCount { 0 };
    uint8_t bitsPerPixel { 0 };
    int32_t lines { 0 };
    int32_t pixelsPerLine { 0 };
    int32_t bytesPerLine { 0 };
    uint8_t* planes[4] { nullptr, nullptr, nullptr, nullptr };
};

struct MergeRect {
    int32_t top { 0 }, left { 0 }, bottom { 0 }, right { 0 };
    bool operator==(const MergeRect&) const = default;
};

enum MergeFormat : int32_t {
    FormatRGB24 = 1,
    Format3x1 = 3,
    Format4x1 = 4,
    FormatGrey8 = 11,
    FormatBilevel = 12,
};

enum SourceMode : int32_t { SourceBlack = 0, SourceWhite, SourceGrey, SourceColor, SourcePattern };

enum TransparencyMode : int32_t {
    TransparentNone = 0,
    TransparentBlack,
    TransparentWhite,
    TransparentGrey,
    TransparentColor,
    TransparentMask,
};

// A line's span in a run of lines: pixels c0 .. c1 (none when c1 < c0, as the defaults are).
struct MergeSpanRow {
    int64_t c0 { INT64_MAX / 2 }, c1 { INT64_MIN / 2 };
};

class MergeContext;
using SpanPainter = void (*)(MergeContext&, uint32_t lineByteOffset, uint32_t line, int32_t x, uint32_t count);
using RectPainter = void (*)(
    MergeContext&, uint32_t firstLineByteOffset, uint32_t firstLine, uint32_t endLine, int32_t x, uint32_t count);
// Line k of `lines` from `firstLine` on (its bytes at firstLineByteOffset + k x lineStep) takes
// rows[k]'s span, as mergeSpan paints it.
using RowsPainter = void (*)(MergeContext&, uint32_t firstLineByteOffset, uint32_t lineStep, uint32_t firstLine,
    uint32_t lines, const MergeSpanRow* rows);
using ByteOperator = void (*)(MergeContext&, uint8_t* d, const uint8_t* s);
using WordOperator = void (*)(MergeContext&, uint32_t* d, const uint32_t* s);

class MergeContext {
public:
    MergeContext() { initialise(); }

    void initialise();
    int setDestination(uint8_t* const* planes, uint8_t planeCount, uint64_t origin, int32_t lines,
        int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format);
    int setRopCode(uint8_t code);
    int setRopBitwise(uint8_t flag);
    int setSourceBlack();
    int setSourceWhite();
    int setSourceGrey(uint8_t v);
    int setSourceColor(uint8_t r, uint8_t g, uint8_t b);
    int setPattern(uint8_t* const* planes, uint8_t planeCount, uint64_t origin, int32_t lines, int32_t pixelsPerLine,
        int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format);
    int setTransparentNone();
    int setTransparentBlack();
    int setTransparentWhite();
    int setTransparentGrey(uint8_t v);
    int setTransparentColor(uint8_t r, uint8_t g, uint8_t b);
    int setMask(uint8_t* plane, int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel,
        uint8_t format);
    int setClip(const MergeRect& rect);
    int resetClip();
    void selectOperators();
    void selectPainters();
    // The ROP operator on *dst and *src into a copy of *dst; *dst then takes the result's `take`
    // bits and keeps its own `keep` bits (the last, partial word of a 1-bit span).
    void applyRopWordMasked(uint32_t* dst, const uint32_t* src, uint32_t take, uint32_t keep)
    {
        uint32_t t = *dst;
        ropWord(*this, &t, src);
        *dst = (*dst & keep) | (t & take);
    }

    // Packs an origin as the callers pass it: pixel in the high 32 bits, line in the low ones.
    static uint64_t packOrigin(int32_t pixel, int32_t line)
    {
        return (static_cast<uint64_t>(static_cast<uint32_t>(pixel)) << 32) | static_cast<uint32_t>(line);
    }

    // Which painter family member the slots hold ("none" for the empty painter); for tests and
    // diagnostics.
    const char* painterName() const { return m_painterName; }

    SpanPainter mergeSpan {};
    RectPainter mergeRect {};
    RowsPainter mergeRows {};
    int32_t ropCode { 12 };
    int32_t ropBitwise { 0 };
    int32_t sourceMode { SourceBlack };
    uint8_t sourceColor[3] {};
    uint8_t sourceGrey { 0 };
    RasterDescriptor pattern;
    int32_t transparencyMode { TransparentNone };
    uint8_t transparentColor[3] {};
    uint8_t transparentGrey { 0 };
    RasterDescriptor mask;
    RasterDescriptor destination;
    MergeRect destRect;
    MergeRect clipRect;
    int32_t clipSet { 0 };
    MergeRect rurorRect;
    ByteOperator ropByte {};
    ByteOperator ropByteBitwise[16] {};
    ByteOperator ropByteArith[16] {};
    ByteOperator ropPixel {};
    ByteOperator ropPixelBitwise[16] {};
    ByteOperator ropPixelArith[16] {};
    int32_t destinationSet { 0 };
    WordOperator ropWord {};
    WordOperator ropWordTable[16] {};

    // Constant source words of the 1-bit painters per plane, and the constant source element
    // and skipped value of the byte painters (filled by the set-ups).
    uint32_t constWords[4] {};
    uint8_t constPixel[3] {};
    uint8_t skipPixel[3] {};

    // Installs a painter pair by member name (internal to the set-ups); without a rows painter of
    // its own, a run of lines is painted span by span.
    void install(SpanPainter s, RectPainter r, const char* name, RowsPainter rows = nullptr)
    {
        mergeSpan = s;
        mergeRect = r;
        mergeRows = rows ? rows : &spanByRow;
        m_painterName = name;
    }
    static void spanByRow(
        MergeContext& c, uint32_t off, uint32_t step, uint32_t line, uint32_t lines, const MergeSpanRow* rows);
    void installNone();

    // The pixels a span may paint, [spanLeft, spanRight): rurorRect's columns in either order,
    // within the destination's. Kept with rurorRect and destRect.
    int64_t spanLeft() const { return m_spanLeft; }
    int64_t spanRight() const { return m_spanRight; }

private:
    void computeRuror();
    void updateSpanBounds();
    void selectPaintersGrey8();
    void selectPaintersRGB24();
    void selectPaintersBilevel();
    void selectPainters3x1();
    void selectPainters4x1();

    const char* m_painterName { "none" };
    int64_t m_spanLeft { 0 }, m_spanRight { 0 };
};

// Horizontal clip of a request to rurorRect, bounded by the destination's pixels: the clipped
// first pixel and count, or false when nothing is left. Inline: every span of a band passes it.
inline bool clipSpan(const MergeContext& ctx, int32_t& x, uint32_t& count)
{
    const int64_t lo = ctx.spanLeft(), hi = ctx.spanRight();
    int64_t first = x;
    if (hi < first)
        return false;
    uint64_t cut = static_cast<uint64_t>(count) > static_cast<uint64_t>(hi - first)
        ? static_cast<uint64_t>(count) - static_cast<uint64_t>(hi - first)
        : 0;
    if (first < lo) {
        cut += static_cast<uint64_t>(lo - first);
        first = lo;
    }
    if (cut >= count)
        return false;
    count -= static_cast<uint32_t>(cut);
    x = static_cast<int32_t>(first);
    return true;
}
