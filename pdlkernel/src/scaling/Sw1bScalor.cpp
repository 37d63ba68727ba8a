/*
 * Merges rows of one to four 1-bit planes into a target block at any bit offset, with optional
 * thinning of the first three planes. mergeRows() finds the source bit position and has
 * prepareLineMerge() settle one rule and one span geometry for the run; rows then go to
 * mergeLine() or to one of two thinning variants. Those variants build their pixels in
 * planeScratch and the short copies, which setMaxLineWidth() must size beforehand. The blitter's
 * current span is shared state: a setSpan() call changes what later span merges touch.
 */
#include "scaling/Sw1bScalor.h"

#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// C++ division truncates toward zero, so the quotient drops by one when there is a remainder and
// the signs differ: -7 / 2 gives -3, corrected to -4. b must not be 0.
int64_t floorDivide(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

Sw1bScalor::Sw1bScalor()
{
    setMaxLineWidth(0);
}

void Sw1bScalor::setMaxLineWidth(int32_t pixels)
{
    // A line of `pixels` at any bit phase, rounded up to whole 32-bit words.
    const uint32_t bytes = pixels > 0 ? (static_cast<uint32_t>(pixels) + 7 + 31) / 32 * 4 + 4 : 0;
    m_planeLineBytes = std::max(m_planeLineBytes, bytes);
    m_shortLineBytes = std::max(m_shortLineBytes, bytes);
    const size_t size = 4 * (size_t { m_planeLineBytes } + m_shortLineBytes);
    if (m_workArea.size() < size)
        m_workArea.resize(size);
    // A resize or a longer plane line moves the scratch lines, so the pointers are set again on
    // each call. A scratch pointer taken before the call must not be used after it.
    for (int p = 0; p < 4; ++p)
        planeScratch[p] = m_workArea.data() + p * m_planeLineBytes;
}

void Sw1bScalor::setScaleFactors(float vertical, float horizontal)
{
    // Windows and steps divide by the factors: one that is not a positive finite number is taken
    // as the smallest step, 1/4096 (also what a factor that rounds to 0 in 1/4096 becomes).
    const auto usable = [](float f) { return (f > 0.0f && f <= 1.0e6f) ? f : 1.0f / 4096.0f; };
    vertical = usable(vertical);
    horizontal = usable(horizontal);
    verticalFactor = vertical;
    horizontalFactor = horizontal;
    const auto fixed = [](float f) { return saturatingInt(static_cast<double>(f * 4096.0f) + 0.5); };
    const int32_t v = fixed(vertical);
    const int32_t h = fixed(horizontal);
    if (h == horizontalFixed && v == verticalFixed)
        return;
    // A factor of 2.5 is held as 10240, which splits into 2 whole lines and a fraction of 2048.
    // The lower limit of 1 keeps verticalFixed usable as the divisor in mergeRows().
    verticalFixed = v < 1 ? 1 : v;
    lineWhole = verticalFixed >> 12;
    lineFraction = verticalFixed & 0xFFF;
    horizontalFixed = h < 1 ? 1 : h;
    pixelWhole = horizontalFixed >> 12;
    pixelFraction = horizontalFixed & 0xFFF;
    lineInverse = saturatingInt(static_cast<double>(4096.0f / vertical) + 0.5);
    pixelInverse = saturatingInt(static_cast<double>(4096.0f / horizontal) + 0.5);
    // The hook is virtual and may read the fields set above, so it is called last. At exactly 4096
    // pixels map one to one and no table is built.
    if (horizontalFixed != 4096)
        buildExpansionTable();
}

void Sw1bScalor::adaptPixelTypes()
{
    RasterBlock& in = *inputRaster;
    if (in.planeLayout == 6)
        in.planeLayout = 2;
    // Layout 6 has already become 2 here, so both single-plane layouts arrive. The three pointers
    // then share one plane's memory, which lets the three-plane rules run unchanged; the input
    // block itself is altered, not a copy.
    if (in.planeLayout == 2 && outputRaster->planeLayout == 3) {
        in.planeLayout = 3;
        in.plane[1] = in.plane[0];
        in.plane[2] = in.plane[0];
    }
}

// Splits the target span into a partial first byte, whole bytes and a partial last byte; a zero
// mask means there is no such edge. Phase 3 with 10 pixels ends at bit 13: firstMask 0x1F, no
// middle bytes, lastMask 0xF8. A span that ends inside its first byte uses firstMask alone: phase
// 2 with 3 pixels gives 0x3F & ~0x07 = 0x38.
void Sw1bScalor::computeSpanEdges(uint8_t* firstMask, uint8_t* lastMask, uint32_t* middleBytes) const
{
    const uint32_t end = targetBitPhase + static_cast<uint32_t>(targetPixelCount);
    const uint32_t n = end / 8, e = end % 8;
    if (n >= 1) {
        *middleBytes = n;
        if (targetBitPhase != 0) {
            *firstMask = static_cast<uint8_t>(0xFF >> targetBitPhase);
            *middleBytes = n - 1;
        } else {
            *firstMask = 0;
        }
        *lastMask = e != 0 ? static_cast<uint8_t>(~(0xFF >> e)) : 0;
    } else {
        *middleBytes = 0;
        *lastMask = 0;
        *firstMask = static_cast<uint8_t>((0xFF >> targetBitPhase) & ~(0xFF >> e));
    }
}

void Sw1bScalor::copyLineSpan(const uint8_t* source, uint8_t* target, uint8_t firstMask, uint8_t lastMask,
    uint32_t middleBytes)
{
    // Source and target must share the same bit phase, as nothing is shifted. Target bits outside
    // the mask belong to neighbouring pixels and are put back from the old byte.
    if (firstMask != 0) {
        *target = static_cast<uint8_t>((*source & firstMask) | (*target & ~firstMask));
        ++source;
        ++target;
    }
    std::memcpy(target, source, middleBytes);
    if (lastMask != 0)
        target[middleBytes] = static_cast<uint8_t>((source[middleBytes] & lastMask) | (target[middleBytes] & ~lastMask));
}

void Sw1bScalor::clearLineSpan(uint8_t* target, uint8_t firstMask, uint8_t lastMask, uint32_t middleBytes)
{
    if (firstMask != 0) {
        *target = static_cast<uint8_t>(*target & ~firstMask);
        ++target;
    }
    std::memset(target, 0, middleBytes);
    if (lastMask != 0)
        target[middleBytes] = static_cast<uint8_t>(target[middleBytes] & ~lastMask);
}

namespace {

int planesOf(int32_t layout)
{
    switch (layout) {
    case 2:
    case 6:
        return 1;
    case 3:
        return 3;
    case 4:
        return 4;
    default:
        return 0;
    }
}

} // namespace

bool Sw1bScalor::prepareLineMerge(uint32_t width, unsigned srcBit, unsigned dstBit)
{
    // Reset first, so that a call that returns early leaves None behind and a later mergeLine()
    // draws nothing instead of using the former rule.
    m_rule = Rule::None;
    const int32_t source = inputRaster->planeLayout;
    const int32_t target = outputRaster->planeLayout;
    const uint8_t mode = blitter.mergeMode;
    m_sourcePlanes = planesOf(source);
    if (width == 0 || mode == 3 || mode > 5 || blitter.ropCode > 15)
        return false;
    // On four planes modes 1 and 5 both copy and modes 2 and 4 both paint, so no raster operation
    // applies there. A three-plane source matches neither branch and ends as None.
    if (target == 4) {
        m_targetPlanes = 4;
        if (source == 2) {
            m_sourcePlanes = 1;
            m_rule = mode == 0 ? Rule::BlackOr : (mode == 1 || mode == 5) ? Rule::BlackCopy : Rule::BlackPaint;
        } else if (source == 4) {
            m_rule = mode == 0 ? Rule::Or : (mode == 1 || mode == 5) ? Rule::Copy : Rule::PaintInk;
        }
    } else if (source == 2 || source == 3) {
        // A source with more planes than its target draws nothing.
        m_targetPlanes = m_sourcePlanes;
        if (source == 3 && planesOf(target) != 3)
            return false;
        if (source == 3 && mode == 2)
            m_rule = Rule::PaintInk;
        else if (source == 3 && mode == 4)
            m_rule = Rule::RopInk3;
        else if (mode == 1)
            m_rule = Rule::Copy;
        else if (mode == 5)
            m_rule = Rule::Rop;
        else
            m_rule = Rule::Or;
    }
    if (m_rule == Rule::None)
        return false;
    blitter.selectRop();
    blitter.spanKernel3 = m_rule == Rule::RopInk3 ? &SpanBlitter::ropInkSpan3 : &SpanBlitter::rurorInkSpan3;
    blitter.bytesKernel3 = m_rule == Rule::RopInk3 ? &SpanBlitter::ropInkBytes3 : &SpanBlitter::rurorInkBytes3;
    // Aligned spans merge whole bytes and need the blitter's span for the tail alone: width 21
    // gives 2 whole bytes and 5 bits at phase 0. Otherwise the span covers the full width.
    // mergeLine() relies on that span, so nothing may call setSpan() between the two.
    m_aligned = (srcBit & 7u) == 0 && (dstBit & 7u) == 0;
    if (m_aligned) {
        m_wholeBytes = width / 8;
        m_partialBits = width % 8;
        if (m_partialBits != 0)
            blitter.setSpan(0, 0, m_partialBits);
    } else {
        blitter.setSpan(srcBit, dstBit, width);
    }
    return true;
}

void Sw1bScalor::mergeLine(uint8_t* const targets[4], const uint8_t* const sources[4])
{
    if (!m_aligned) {
        mergeSpan(targets, sources);
        return;
    }
    mergeBytes(targets, sources, m_wholeBytes);
    if (m_partialBits == 0)
        return;
    // Planes beyond the counts are passed on as null rather than offset, since their entries in
    // the arrays may be null themselves.
    uint8_t* t[4];
    const uint8_t* s[4];
    for (int p = 0; p < 4; ++p) {
        t[p] = p < m_targetPlanes ? targets[p] + m_wholeBytes : nullptr;
        s[p] = p < m_sourcePlanes ? sources[p] + m_wholeBytes : nullptr;
    }
    mergeSpan(t, s);
}

void Sw1bScalor::mergeSpan(uint8_t* const targets[4], const uint8_t* const sources[4])
{
    SpanBlitter& b = blitter;
    switch (m_rule) {
    case Rule::None:
        break;
    case Rule::BlackOr:
        b.orSpan(targets[3], sources[0]);
        break;
    // A bilevel source that replaces the target must also remove the colour already there, so C, M
    // and Y are cleared even where the source bit is 0.
    case Rule::BlackCopy:
        b.copySpan(targets[3], sources[0]);
        for (int p = 0; p < 3; ++p)
            b.clearSpan(targets[p]);
        break;
    case Rule::BlackPaint:
        b.rurorBlackSpan(targets, sources[0]);
        break;
    case Rule::Or:
        for (int p = 0; p < m_sourcePlanes; ++p)
            b.orSpan(targets[p], sources[p]);
        break;
    case Rule::Copy:
        for (int p = 0; p < m_sourcePlanes; ++p)
            b.copySpan(targets[p], sources[p]);
        break;
    case Rule::Rop:
        for (int p = 0; p < m_sourcePlanes; ++p)
            b.ropSpan(targets[p], sources[p]);
        break;
    case Rule::PaintInk:
        if (m_sourcePlanes == 4)
            b.rurorInkSpan4(targets, sources);
        else
            (b.*b.spanKernel3)(targets, sources);
        break;
    case Rule::RopInk3:
        (b.*b.spanKernel3)(targets, sources);
        break;
    }
}

void Sw1bScalor::mergeBytes(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t n)
{
    if (n == 0)
        return;
    SpanBlitter& b = blitter;
    switch (m_rule) {
    case Rule::None:
        break;
    case Rule::BlackOr:
        b.orBytes(targets[3], sources[0], n);
        break;
    case Rule::BlackCopy:
        std::memcpy(targets[3], sources[0], n);
        for (int p = 0; p < 3; ++p)
            std::memset(targets[p], 0, n);
        break;
    case Rule::BlackPaint:
        b.rurorBlackBytes(targets, sources[0], n);
        break;
    case Rule::Or:
        for (int p = 0; p < m_sourcePlanes; ++p)
            b.orBytes(targets[p], sources[p], n);
        break;
    case Rule::Copy:
        for (int p = 0; p < m_sourcePlanes; ++p)
            std::memmove(targets[p], sources[p], n);
        break;
    case Rule::Rop:
        for (int p = 0; p < m_sourcePlanes; ++p)
            b.ropBytes(targets[p], sources[p], n);
        break;
    case Rule::PaintInk:
        if (m_sourcePlanes == 4)
            b.rurorInkBytes4(targets, sources, n);
        else
            (b.*b.bytesKernel3)(targets, sources, n);
        break;
    case Rule::RopInk3:
        (b.*b.bytesKernel3)(targets, sources, n);
        break;
    }
}

void Sw1bScalor::copyWindows()
{
    mergeRows(false);
}

void Sw1bScalor::mergeRows(bool byVerticalFactor)
{
    const ScaleWindow& c = clippedTargetWindow;
    const uint32_t width = static_cast<uint32_t>(c.endPixel - c.firstPixel);
    // Bit position of the clipped window's first pixel in the source row: start bit 5 with 10
    // pixels clipped off gives 15, which is byte 1 at phase 7.
    const int64_t xs = int64_t { sourceFirstBit } + c.firstPixel - targetWindow.firstPixel;
    if (xs < 0)
        return;
    sourceBitPhase = static_cast<uint8_t>(xs & 7);
    if (!prepareLineMerge(width, sourceBitPhase, targetBitPhase))
        return;
    const bool ink = checkerboard();
    const bool masked = !ink && spanMasking();
    if (ink || masked)
        setMaxLineWidth(static_cast<int32_t>(width) + 16);
    if (ink)
        startInkMask();
    const int64_t firstRow = c.firstLine - targetWindow.firstLine;
    for (int32_t k = 0; k < targetLineCount; ++k) {
        // The source row relative to the block's first data line (the checkerboard bodies step
        // in 1/4096); rows outside the block are never read.
        int64_t row = firstRow + k;
        // Rounding down keeps a target row above the reference line from landing on source row 0.
        // With factor 2 held as 8192, relative row 5 gives floor(20480 / 8192) = 2 and row -1
        // gives -1, before the block's first line is subtracted.
        if (byVerticalFactor)
            row = ink ? floorDivide(int64_t { k + firstTargetLineRel } * 4096, verticalFixed) - inputWindowFirstLine
                      : saturatingInt64(std::floor(static_cast<float>(k + firstTargetLineRel) / verticalFactor))
                    - inputWindowFirstLine;
        if (row >= 0 && row < inputRaster->windowLines) {
            const uint8_t* sources[4] {};
            uint8_t* targets[4] {};
            for (int p = 0; p < m_sourcePlanes; ++p)
                sources[p] = inputRaster->plane[p] + row * inputStride + (xs >> 3);
            for (int p = 0; p < m_targetPlanes; ++p)
                targets[p] = outputRaster->plane[p] + targetByteOffset + int64_t { k } * outputStride;
            if (ink)
                mergeLineInk(targets, sources, width, sourceBitPhase);
            else if (masked)
                mergeLineSpanMask(targets, sources, width, sourceBitPhase);
            else
                mergeLine(targets, sources);
        }
        // Advanced for skipped rows too, because the pattern follows the parity of the target line
        // and not the number of rows drawn.
        if (ink)
            nextInkMask();
    }
}

void Sw1bScalor::mergeLineInk(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t width,
    unsigned srcBit)
{
    if (width == 0 || (m_rule != Rule::Or && m_rule != Rule::Copy && m_rule != Rule::PaintInk))
        return;
    SpanBlitter& b = blitter;
    // The source is moved to the target's bit phase before thinning, since inkMask is laid out on
    // target byte columns. Masked at the source phase, the pattern would depend on where the
    // source happens to start.
    b.setSpan(srcBit, targetBitPhase, width);
    const uint32_t n = b.dstBytes;
    for (int p = 0; p < 4; ++p) {
        std::memset(planeScratch[p], 0, n);
        b.copySpan(planeScratch[p], sources[p]);
        if (m_rule == Rule::PaintInk)
            std::memcpy(shortScratch(p), planeScratch[p], n);
    }
    for (int p = 0; p < 3; ++p)
        for (uint32_t j = 0; j < n; ++j)
            planeScratch[p][j] = static_cast<uint8_t>(planeScratch[p][j] & inkMask);
    // The scratch lines now lie at the target phase, so both start bits are equal. This replaces
    // the span from prepareLineMerge(), so mergeLine() cannot be used after it without preparing
    // again.
    b.setSpan(targetBitPhase, targetBitPhase, width);
    if (m_rule == Rule::PaintInk) {
        const uint8_t* values[4] = { planeScratch[0], planeScratch[1], planeScratch[2], planeScratch[3] };
        const uint8_t* masks[4] = { shortScratch(0), shortScratch(1), shortScratch(2), shortScratch(3) };
        b.rurorMaskedSpan4(targets, values, masks);
        return;
    }
    for (int p = 0; p < 4; ++p) {
        if (m_rule == Rule::Or)
            b.orSpan(targets[p], planeScratch[p]);
        else
            b.copySpan(targets[p], planeScratch[p]);
    }
}

void Sw1bScalor::thinScratch(uint32_t bytes)
{
    // The copies come first because apply() is handed planeScratch itself. `bytes` must fit in a
    // short line, or one copy would run into the next.
    for (int p = 0; p < 4; ++p)
        std::memcpy(shortScratch(p), planeScratch[p], bytes);
    // The whole scratch line is the capacity: spans as wide as the widest strip are thinned.
    if (spanMask)
        spanMask->apply(planeScratch, m_planeLineBytes);
}

void Sw1bScalor::mergeLineSpanMask(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t width,
    unsigned srcBit)
{
    if (width == 0 || (m_rule != Rule::Or && m_rule != Rule::Copy && m_rule != Rule::PaintInk))
        return;
    // Nothing is shifted: with srcBit 3 and width 20 the span lies in (3 + 20 + 7) / 8 = 3 bytes.
    // Because the source phase is kept, the span prepared for the run still fits these lines.
    const uint32_t n = (srcBit + width + 7) / 8;
    for (int p = 0; p < 4; ++p)
        std::memcpy(planeScratch[p], sources[p], n);
    thinScratch(n);
    const uint8_t* values[4] = { planeScratch[0], planeScratch[1], planeScratch[2], shortScratch(3) };
    if (m_rule != Rule::PaintInk) {
        mergeLine(targets, values);
        return;
    }
    const uint8_t* masks[4] = { shortScratch(0), shortScratch(1), shortScratch(2), shortScratch(3) };
    SpanBlitter& b = blitter;
    if (!m_aligned) {
        b.rurorMaskedSpan4(targets, values, masks);
        return;
    }
    // Same split into whole bytes and tail as in mergeLine(), repeated because painting needs a
    // third set of pointers that mergeLine() does not take.
    if (m_wholeBytes != 0)
        b.rurorMaskedBytes4(targets, values, masks, m_wholeBytes);
    if (m_partialBits == 0)
        return;
    uint8_t* t[4];
    const uint8_t* v[4];
    const uint8_t* k[4];
    for (int p = 0; p < 4; ++p) {
        t[p] = targets[p] + m_wholeBytes;
        v[p] = values[p] + m_wholeBytes;
        k[p] = masks[p] + m_wholeBytes;
    }
    b.rurorMaskedSpan4(t, v, k);
}
