/*
 * Keeps the settings of a raster merge and picks the function pointers that carry it out.
 * initialise fills the operator tables with template instances and installs painters that do
 * nothing; setDestination must follow, since the source, ROP, pattern, transparency and mask
 * setters return 0 until it has run. Those setters check their arguments against the destination's
 * format, store them and finish by reselecting the painters; a refused call leaves the state as it
 * was. Clip changes only recompute rurorRect and the column bounds that clipSpan reads.
 */
#include "image/MergeContext.h"

#include "image/RopTable.h"

#include <algorithm>

namespace {

// Table 10 leaves the destination as it is, so that instance compiles to an empty body and touches
// neither pointer.
template <unsigned Table>
void byteBitwise(MergeContext&, uint8_t* d, const uint8_t* s)
{
    if constexpr (Table != 10)
        *d = rop::applyTable<uint8_t>(Table, *d, *s);
}

template <unsigned Code>
void byteArith(MergeContext&, uint8_t* d, const uint8_t* s)
{
    if constexpr (Code != 10)
        *d = rop::applyArith(Code, *d, *s);
}

// Handles the three bytes of one 24-bit pixel, each independently with the same table.
template <unsigned Table>
void pixelBitwise(MergeContext&, uint8_t* d, const uint8_t* s)
{
    if constexpr (Table != 10)
        for (int i = 0; i < 3; ++i)
            d[i] = rop::applyTable<uint8_t>(Table, d[i], s[i]);
}

template <unsigned Code>
void pixelArith(MergeContext&, uint8_t* d, const uint8_t* s)
{
    if constexpr (Code != 10)
        for (int i = 0; i < 3; ++i)
            d[i] = rop::applyArith(Code, d[i], s[i]);
}

template <unsigned Table>
void wordBitwise(MergeContext&, uint32_t* d, const uint32_t* s)
{
    if constexpr (Table != 10)
        *d = rop::applyTable<uint32_t>(Table, *d, *s);
}

// Writes &Op<0>::call to table[0], &Op<1>::call to table[1] and so on, so the table needs a slot
// for each number in the sequence.
template <template <unsigned> class Op, class Slot, unsigned... I>
void fill(Slot* table, std::integer_sequence<unsigned, I...>)
{
    ((table[I] = &Op<I>::call), ...);
}

// The operators are wrapped in structs because fill takes a class template as its parameter, which
// a function template cannot be. The bitwise byte and pixel tables are indexed by a code that
// whiteSense translates at compile time; the arithmetic ones use their index directly.
template <unsigned T> struct ByteBitwiseOp { static void call(MergeContext& c, uint8_t* d, const uint8_t* s) { byteBitwise<rop::whiteSense[T]>(c, d, s); } };
template <unsigned T> struct ByteArithOp { static void call(MergeContext& c, uint8_t* d, const uint8_t* s) { byteArith<T>(c, d, s); } };
template <unsigned T> struct PixelBitwiseOp { static void call(MergeContext& c, uint8_t* d, const uint8_t* s) { pixelBitwise<rop::whiteSense[T]>(c, d, s); } };
template <unsigned T> struct PixelArithOp { static void call(MergeContext& c, uint8_t* d, const uint8_t* s) { pixelArith<T>(c, d, s); } };
// No translation here: the slot number is the truth table itself, and selectOperators maps the ROP
// code through inkSense before indexing.
template <unsigned T> struct WordOp { static void call(MergeContext& c, uint32_t* d, const uint32_t* s) { wordBitwise<T>(c, d, s); } };

// These stand in the slots until real painters are chosen, so a call through mergeSpan or
// mergeRect never meets a null pointer.
void doNothingSpan(MergeContext&, uint32_t, uint32_t, int32_t, uint32_t) { }
void doNothingRect(MergeContext&, uint32_t, uint32_t, uint32_t, int32_t, uint32_t) { }

bool isOneBit(int32_t format) { return format == FormatBilevel || format == Format3x1 || format == Format4x1; }

} // namespace

void MergeContext::spanByRow(
    MergeContext& c, uint32_t off, uint32_t step, uint32_t line, uint32_t lines, const MergeSpanRow* rows)
{
    // The offset and line number advance in the loop header, so a skipped row still moves them on
    // and rows[k] stays paired with its line.
    for (uint32_t k = 0; k < lines; ++k, off += step, ++line)
        if (rows[k].c0 <= rows[k].c1)
            c.mergeSpan(
                c, off, line, static_cast<int32_t>(rows[k].c0), static_cast<uint32_t>(rows[k].c1 - rows[k].c0 + 1));
}

// No rows painter is given, so install falls back to spanByRow, which then calls the empty span
// painter.
void MergeContext::installNone() { install(&doNothingSpan, &doNothingRect, "none"); }

void MergeContext::initialise()
{
    ropCode = 12;
    ropBitwise = 0;
    sourceMode = SourceBlack;
    sourceColor[0] = sourceColor[1] = sourceColor[2] = 0;
    sourceGrey = 0;
    pattern = {};
    transparencyMode = TransparentNone;
    transparentColor[0] = transparentColor[1] = transparentColor[2] = 0;
    transparentGrey = 0;
    mask = {};
    destination = {};
    destRect = clipRect = rurorRect = {};
    // With all rectangles zero both bounds become 0, and clipSpan rejects any request until a
    // destination is set.
    updateSpanBounds();
    clipSet = 0;
    destinationSet = 0;
    const auto seq = std::make_integer_sequence<unsigned, 16> {};
    fill<ByteBitwiseOp>(ropByteBitwise, seq);
    fill<ByteArithOp>(ropByteArith, seq);
    fill<PixelBitwiseOp>(ropPixelBitwise, seq);
    fill<PixelArithOp>(ropPixelArith, seq);
    fill<WordOp>(ropWordTable, seq);
    // Starting operators that match ropCode 12, taken from the bitwise tables; selectOperators
    // replaces them once a ROP setter succeeds.
    ropByte = ropByteBitwise[12];
    ropPixel = ropPixelBitwise[12];
    ropWord = ropWordTable[12];
    installNone();
}

// Copies the plane pointers, not the pixels, so the caller's buffers must outlive their use by the
// painters.
static void storeDescriptor(RasterDescriptor& r, uint8_t* const* planes, uint8_t planeCount, uint64_t origin,
    int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format)
{
    // The pixel sits in the high half and the line in the low half, the layout packOrigin makes.
    // Going through uint32_t keeps negative origins: a high half of 0xFFFFFFFF becomes pixel -1.
    r.originPixel = static_cast<int32_t>(static_cast<uint32_t>(origin >> 32));
    r.originLine = static_cast<int32_t>(static_cast<uint32_t>(origin));
    r.format = format;
    r.planeCount = planeCount;
    r.bitsPerPixel = bitsPerPixel;
    r.lines = lines;
    r.pixelsPerLine = pixelsPerLine;
    r.bytesPerLine = bytesPerLine;
    // Bounded by the four slots of the array. Slots from planeCount on keep their former pointers,
    // so planeCount decides which ones count.
    for (int k = 0; k < planeCount && k < 4; ++k)
        r.planes[k] = planes[k];
}

int MergeContext::setDestination(uint8_t* const* planes, uint8_t planeCount, uint64_t origin, int32_t lines,
    int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format)
{
    storeDescriptor(destination, planes, planeCount, origin, lines, pixelsPerLine, bytesPerLine, bitsPerPixel, format);
    destRect = { destination.originLine, destination.originPixel, destination.originLine + lines,
        destination.originPixel + pixelsPerLine };
    // Must be set before selectPainters, which returns at once while it is 0. destRect must
    // likewise be ready before computeRuror.
    destinationSet = 1;
    computeRuror();
    selectPainters();
    return 1;
}

void MergeContext::computeRuror()
{
    // If the clip and the destination do not meet, the result is a reversed box: columns 100 ..
    // 120 against 0 .. 50 give left 100, right 50. updateSpanBounds copes with that.
    if (clipSet == 1)
        rurorRect = { std::max(clipRect.top, destRect.top), std::max(clipRect.left, destRect.left),
            std::min(clipRect.bottom, destRect.bottom), std::min(clipRect.right, destRect.right) };
    else
        rurorRect = destRect;
    updateSpanBounds();
}

void MergeContext::updateSpanBounds()
{
    // Clip columns given as 40, 10 on a destination of 0 .. 50 are swapped and paint [10, 40). The
    // disjoint case of left 100, right 50 becomes 50, 100 and is then cut to [50, 50), which is
    // empty.
    int64_t lo = rurorRect.left, hi = rurorRect.right;
    if (hi < lo)
        std::swap(lo, hi);
    // A reversed box (clip and destination apart, or a clip given with its edges exchanged) may
    // reach past the destination: painting stays within its pixels.
    m_spanLeft = std::max<int64_t>(lo, destRect.left);
    m_spanRight = std::min<int64_t>(hi, destRect.right);
}

int MergeContext::setRopCode(uint8_t code)
{
    // The operator tables have 16 slots, so a code above 15 would index past them.
    if (!destinationSet || code > 15)
        return 0;
    ropCode = code;
    selectOperators();
    selectPainters();
    return 1;
}

int MergeContext::setRopBitwise(uint8_t flag)
{
    // Refused for 1-bit destinations, whose operators are chosen without looking at this flag.
    if (!destinationSet || (destination.format != FormatRGB24 && destination.format != FormatGrey8) || flag > 1)
        return 0;
    ropBitwise = flag;
    selectOperators();
    selectPainters();
    return 1;
}

int MergeContext::setSourceBlack()
{
    if (!destinationSet)
        return 0;
    sourceMode = SourceBlack;
    selectPainters();
    return 1;
}

int MergeContext::setSourceWhite()
{
    if (!destinationSet)
        return 0;
    sourceMode = SourceWhite;
    selectPainters();
    return 1;
}

int MergeContext::setSourceGrey(uint8_t v)
{
    if (!destinationSet || (destination.format != FormatRGB24 && destination.format != FormatGrey8))
        return 0;
    // The extremes share the black and white modes, and a grey on RGB24 is stored as a colour: 128
    // becomes {128, 128, 128}. SourceGrey is therefore set only while the destination is
    // FormatGrey8.
    if (v == 0)
        sourceMode = SourceBlack;
    else if (v == 255)
        sourceMode = SourceWhite;
    else if (destination.format == FormatRGB24) {
        sourceMode = SourceColor;
        sourceColor[0] = sourceColor[1] = sourceColor[2] = v;
    } else {
        sourceMode = SourceGrey;
        sourceGrey = v;
    }
    selectPainters();
    return 1;
}

int MergeContext::setSourceColor(uint8_t r, uint8_t g, uint8_t b)
{
    if (!destinationSet || destination.format != FormatRGB24)
        return 0;
    if (r == 0 && g == 0 && b == 0)
        sourceMode = SourceBlack;
    else if (r == 255 && g == 255 && b == 255)
        sourceMode = SourceWhite;
    else {
        sourceMode = SourceColor;
        sourceColor[0] = r;
        sourceColor[1] = g;
        sourceColor[2] = b;
    }
    selectPainters();
    return 1;
}

int MergeContext::setPattern(uint8_t* const* planes, uint8_t planeCount, uint64_t origin, int32_t lines,
    int32_t pixelsPerLine, int32_t bytesPerLine, uint8_t bitsPerPixel, uint8_t format)
{
    if (!destinationSet)
        return 0;
    const RasterDescriptor& d = destination;
    bool ok = false;
    if (d.bitsPerPixel == 1 && bitsPerPixel == 1) {
        // The pattern must have the destination's plane layout, except that a four-plane
        // destination also takes a single bilevel plane.
        if (d.planeCount == 1 && d.format == FormatBilevel)
            ok = planeCount == 1 && format == FormatBilevel;
        else if (d.planeCount == 3 && d.format == Format3x1)
            ok = planeCount == 3 && format == Format3x1;
        else if (d.planeCount == 4 && d.format == Format4x1)
            ok = (planeCount == 4 && format == Format4x1) || (planeCount == 1 && format == FormatBilevel);
        const int32_t originPixel = static_cast<int32_t>(static_cast<uint32_t>(origin >> 32));
        // Lines must fill whole 32-bit words and the origin must fall on a word boundary: origin
        // pixel 64 or -32 passes, 40 does not.
        ok = ok && bytesPerLine % 4 == 0 && pixelsPerLine % 32 == 0 && originPixel % 32 == 0;
    } else if (d.bitsPerPixel == 8 && d.format == FormatGrey8) {
        ok = planeCount == 1 && bitsPerPixel == 8 && format == FormatGrey8;
    } else if (d.bitsPerPixel == 24 && d.format == FormatRGB24) {
        // An RGB24 destination accepts grey patterns as well as colour ones; a grey destination
        // takes grey only.
        ok = planeCount == 1
            && ((bitsPerPixel == 8 && format == FormatGrey8) || (bitsPerPixel == 24 && format == FormatRGB24));
    }
    // Tiling divides by the pattern's size: an empty pattern is never accepted.
    if (!ok || lines <= 0 || pixelsPerLine <= 0 || planeCount == 0 || planeCount > 4)
        return 0;
    // Reached only after the checks, so a refused pattern leaves the earlier one and the source
    // mode in force.
    storeDescriptor(pattern, planes, planeCount, origin, lines, pixelsPerLine, bytesPerLine, bitsPerPixel, format);
    sourceMode = SourcePattern;
    selectPainters();
    return 1;
}

int MergeContext::setTransparentNone()
{
    if (!destinationSet)
        return 0;
    // There is one transparency mode at a time, so this also ends the use of a mask, though its
    // descriptor stays stored.
    transparencyMode = TransparentNone;
    selectPainters();
    return 1;
}

int MergeContext::setTransparentBlack()
{
    if (!destinationSet)
        return 0;
    transparencyMode = TransparentBlack;
    selectPainters();
    return 1;
}

int MergeContext::setTransparentWhite()
{
    if (!destinationSet)
        return 0;
    transparencyMode = TransparentWhite;
    selectPainters();
    return 1;
}

int MergeContext::setTransparentGrey(uint8_t v)
{
    if (!destinationSet || (destination.format != FormatRGB24 && destination.format != FormatGrey8))
        return 0;
    // Black and white have modes of their own; unlike setSourceGrey, other greys stay
    // TransparentGrey on RGB24 too.
    if (v == 0)
        return setTransparentBlack();
    if (v == 255)
        return setTransparentWhite();
    transparencyMode = TransparentGrey;
    transparentGrey = v;
    selectPainters();
    return 1;
}

int MergeContext::setTransparentColor(uint8_t r, uint8_t g, uint8_t b)
{
    if (!destinationSet || destination.format != FormatRGB24)
        return 0;
    // Equal components other than 0 or 255 are refused: (128, 128, 128) returns 0, and that value
    // has to go through setTransparentGrey.
    if (r == g && g == b) {
        if (r == 0)
            return setTransparentBlack();
        if (r == 255)
            return setTransparentWhite();
        return 0;
    }
    transparencyMode = TransparentColor;
    transparentColor[0] = r;
    transparentColor[1] = g;
    transparentColor[2] = b;
    selectPainters();
    return 1;
}

int MergeContext::setMask(uint8_t* plane, int32_t lines, int32_t pixelsPerLine, int32_t bytesPerLine,
    uint8_t bitsPerPixel, uint8_t format)
{
    if (!destinationSet || !isOneBit(destination.format) || bitsPerPixel != 1 || format != FormatBilevel)
        return 0;
    // Mask rows and words are taken modulo its size: an empty mask is never accepted.
    if (lines <= 0 || pixelsPerLine <= 0 || bytesPerLine <= 0)
        return 0;
    // Clearing first sets the mask's origin to 0, 0 and its unused plane pointers to null. The
    // plane itself stays the caller's memory.
    mask = {};
    mask.format = FormatBilevel;
    mask.planeCount = 1;
    mask.bitsPerPixel = 1;
    mask.lines = lines;
    mask.pixelsPerLine = pixelsPerLine;
    mask.bytesPerLine = bytesPerLine;
    mask.planes[0] = plane;
    transparencyMode = TransparentMask;
    selectPainters();
    return 1;
}

int MergeContext::setClip(const MergeRect& rect)
{
    // Accepted without a destination: the clip is kept, and setDestination applies it through
    // computeRuror. The edges are stored as given, even if exchanged.
    clipRect = rect;
    clipSet = 1;
    computeRuror();
    return 1;
}

int MergeContext::resetClip()
{
    clipRect = {};
    clipSet = 0;
    // The same result computeRuror gives with clipSet at 0; the span bounds must be refreshed
    // whenever rurorRect changes.
    rurorRect = destRect;
    updateSpanBounds();
    return 1;
}

void MergeContext::selectOperators()
{
    if (!destinationSet)
        return;
    const RasterDescriptor& d = destination;
    if ((d.format == FormatRGB24 && d.bitsPerPixel == 24 && d.planeCount == 1)
        || (d.format == FormatGrey8 && d.bitsPerPixel == 8 && d.planeCount == 1)) {
        // Byte formats use ropBitwise to choose between logical and arithmetic operators. ropWord
        // is left alone here, as ropPixel is in the 1-bit branch.
        ropByte = ropBitwise ? ropByteBitwise[ropCode] : ropByteArith[ropCode];
        ropPixel = ropBitwise ? ropPixelBitwise[ropCode] : ropPixelArith[ropCode];
    } else if (isOneBit(d.format)) {
        const unsigned i = rop::inkSense[static_cast<unsigned>(ropCode)];
        ropByte = ropByteBitwise[i];
        ropWord = ropWordTable[i];
    }
}

void MergeContext::selectPainters()
{
    if (!destinationSet)
        return;
    const RasterDescriptor& d = destination;
    // Format, depth and plane count must all agree. A combination that matches no branch leaves
    // the installed painters in place, which after initialise are the empty ones.
    if (d.format == FormatRGB24 && d.bitsPerPixel == 24 && d.planeCount == 1)
        selectPaintersRGB24();
    else if (d.format == FormatGrey8 && d.bitsPerPixel == 8 && d.planeCount == 1)
        selectPaintersGrey8();
    else if (d.format == FormatBilevel && d.bitsPerPixel == 1 && d.planeCount == 1)
        selectPaintersBilevel();
    else if (d.format == Format3x1 && d.bitsPerPixel == 1 && d.planeCount == 3)
        selectPainters3x1();
    else if (d.format == Format4x1 && d.bitsPerPixel == 1 && d.planeCount == 4)
        selectPainters4x1();
}
