/*
 * Scales 1-bit raster lines by repeating source pixels when enlarging and leaving some out when
 * reducing. The windows come first, from the factors and raster origins; scaleWindows then derives
 * bit phases and the first source pixel and sends the block to a driver. For horizontal scaling
 * the driver picks a Step (how the source position advances) and a Merge (how the result meets the
 * target) and walks the target lines. A line is gathered into planeScratch, in whole groups
 * through expansionTable where byte boundaries allow it and pixel by pixel otherwise, and
 * mergeGathered writes it to the target.
 */
#include "scaling/SubsamplingDuplication.h"

#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// A group-path case: k source bits per pattern become m target bits; a group is s source bytes
// and t target bytes.
struct GroupCase {
    // The horizontal factor in 1/4096, rounded to an integer: 2458 stands for 3/5 (2457.6), where
    // 5 source bits become 3.
    int32_t fixed;
    uint8_t k, m, s, t;
};

constexpr GroupCase FractionCases[] = {
    { 819, 5, 1, 5, 1 }, { 1024, 8, 2, 4, 1 }, { 1365, 6, 2, 3, 1 }, { 1638, 5, 2, 5, 2 },
    { 2048, 8, 4, 2, 1 }, { 2458, 5, 3, 5, 3 }, { 2731, 6, 4, 3, 2 }, { 3072, 8, 6, 4, 3 },
    { 3277, 5, 4, 5, 4 }, { 4915, 5, 6, 5, 6 }, { 5120, 4, 5, 4, 5 }, { 5461, 6, 8, 3, 4 },
    { 6144, 4, 6, 2, 3 }, { 10240, 2, 5, 2, 5 }, { 10923, 3, 8, 3, 8 },
};

// Looks for a factor whose pattern repeats on byte boundaries. Whole factors from 2 to 8 are made
// up on the spot: factor 3 gives 8 source bits to 24 target bits, 1 byte to 3. On false, out is
// left unchanged; 4096 itself is not a case.
bool groupCase(int32_t fixed, GroupCase& out)
{
    for (const GroupCase& c : FractionCases)
        if (c.fixed == fixed) {
            out = c;
            return true;
        }
    // The upper limit keeps one group's result within 8 bytes, the size of the 64-bit word in
    // gatherGroups.
    if (fixed % 4096 == 0 && fixed >= 2 * 4096 && fixed <= 8 * 4096) {
        const auto n = static_cast<uint8_t>(fixed / 4096);
        out = { fixed, 8, static_cast<uint8_t>(8 * n), 1, n };
        return true;
    }
    return false;
}

int64_t truncToInt(float v) { return saturatingInt64(v); }

bool isEnlarging(int step)
{
    // Works on the numeric values of Step, as gatherGroups passes them, so it has to be kept in
    // line with the order of the enumerators.
    return step == 0 || step == 1 || step == 5;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Tables

void SubsamplingDuplication::buildExpansionTable()
{
    // Has to run for the current horizontalFixed before lines are gathered, because gatherGroups
    // reads the table without checking which factor it was built for.
    int patterns = 0;
    uint8_t topBit = 0, lastBit = 0;
    GroupCase c {};
    if (horizontalFixed == 4096)
        return;
    // Fractional cases get one byte per pattern with the m target bits at its low end. For 1638 (5
    // bits to 2) that is 32 entries using bits 1 and 0.
    if (groupCase(horizontalFixed, c) && horizontalFixed % 4096 != 0) {
        patterns = 1 << c.k;
        topBit = static_cast<uint8_t>(c.k - 1);
        lastBit = static_cast<uint8_t>(c.m - 1);
    } else {
        // Whole factors take 256 patterns of pixelWhole bytes, at most 2048 bytes for factor 8.
        // Other factors get no table and are scaled pixel by pixel.
        if (pixelFraction != 0 || pixelWhole > 8)
            return;
        patterns = 256;
        topBit = 7;
        lastBit = 7;
    }
    if (pixelWhole > 0)
        buildEnlargementTable(patterns, topBit, lastBit);
    else
        buildReductionTable(patterns, topBit, lastBit);
}

namespace {

// Emits pixels into table bytes from bit lastBit down; a byte is stored after its bit 0.
struct TableWriter {
    uint8_t* table;
    uint8_t lastBit;
    size_t at { 0 };
    // -1 means that no byte is open, so the next emit starts one at lastBit.
    int bit { -1 };
    uint8_t byte { 0 };
    void emit(int pixel)
    {
        if (bit < 0) {
            bit = lastBit;
            byte = 0;
        }
        if (pixel)
            byte = static_cast<uint8_t>(byte | (1u << bit));
        // Bytes past 2052 are dropped instead of being written beyond the limit. The position runs
        // on across patterns, so an entry sits at its expected index just when the patterns before
        // it emitted whole bytes.
        if (--bit < 0 && at < 2052)
            table[at++] = byte;
    }
};

} // namespace

void SubsamplingDuplication::buildReductionTable(int patterns, uint8_t topBit, uint8_t lastBit)
{
    TableWriter w { expansionTable, lastBit };
    for (int p = 0; p < patterns; ++p) {
        int32_t acc = 0;
        for (int b = topBit; b >= 0; --b) {
            // The accumulator decides which bits survive. With pixelFraction 2731 and 6 bits
            // abcdef it emits a, b, d, e and skips c and f, the 4 bits the group case expects.
            acc += pixelFraction;
            if (acc > 0) {
                w.emit((p >> b) & 1);
                // The step is 4097, one more than a whole pixel, to absorb fractions that were
                // rounded up. With pixelFraction 2458, five bits emit exactly 3 pixels;
                // subtracting 4096 would leave 2 at the fifth bit and emit a fourth, which shifts
                // the entries that follow.
                acc -= 4097;
            }
        }
    }
}

void SubsamplingDuplication::buildEnlargementTable(int patterns, uint8_t topBit, uint8_t lastBit)
{
    TableWriter w { expansionTable, lastBit };
    for (int p = 0; p < patterns; ++p) {
        int32_t acc = 0;
        for (int b = topBit; b >= 0; --b) {
            const int pixel = (p >> b) & 1;
            // Each source pixel is repeated pixelWhole times, plus once more when the fraction has
            // built up. With pixelWhole 1 and pixelFraction 2048, abcd becomes aabccd, 6 bits from
            // 4.
            for (int32_t n = 0; n < pixelWhole; ++n)
                w.emit(pixel);
            acc += pixelFraction;
            if (acc > 0) {
                w.emit(pixel);
                acc -= 4097;
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Windows

void SubsamplingDuplication::reducedTargetRange(int32_t origin, int32_t first, int32_t count, float factor,
    int32_t* outFirst, int32_t* outEnd)
{
    *outFirst = saturatingInt(std::ceil(static_cast<float>(first) * factor + static_cast<float>(origin)));
    *outEnd = saturatingInt(
        std::ceil(static_cast<float>(first + count) * factor + static_cast<float>(origin)));
}

void SubsamplingDuplication::reducedSourceRange(int32_t origin, int32_t first, int32_t end, float factor,
    int32_t* outFirst, int32_t* outEnd)
{
    *outFirst = saturatingInt(
        std::floor(static_cast<float>(first - origin) / factor + static_cast<float>(origin)));
    *outEnd = saturatingInt(std::floor(static_cast<float>(end - origin) / factor + static_cast<float>(origin)));
}

void SubsamplingDuplication::computeTargetWindow()
{
    const RasterBlock& in = *inputRaster;
    // Both branches compute the same values; a subclass may replace the reduced one.
    if (lineWhole > 0)
        SubsamplingDuplication::reducedTargetRange(in.originLine, in.windowFirstLine, in.windowLines, verticalFactor,
            &targetWindow.firstLine, &targetWindow.endLine);
    else
        reducedTargetRange(in.originLine, in.windowFirstLine, in.windowLines, verticalFactor, &targetWindow.firstLine,
            &targetWindow.endLine);
    if (pixelWhole > 0)
        SubsamplingDuplication::reducedTargetRange(in.originPixel, in.windowFirstPixel, in.windowPixels,
            horizontalFactor, &targetWindow.firstPixel, &targetWindow.endPixel);
    else
        reducedTargetRange(in.originPixel, in.windowFirstPixel, in.windowPixels, horizontalFactor,
            &targetWindow.firstPixel, &targetWindow.endPixel);
}

// Starts from the clipped target window, so computeTargetWindow and the clipping have to come
// first. Lines and pixels choose their branch separately, since one direction can enlarge while
// the other reduces.
void SubsamplingDuplication::computeSourceWindow()
{
    const RasterBlock& in = *inputRaster;
    const ScaleWindow& c = clippedTargetWindow;
    if (lineWhole > 0)
        SubsamplingDuplication::reducedSourceRange(in.originLine, c.firstLine, c.endLine, verticalFactor,
            &sourceWindow.firstLine, &sourceWindow.endLine);
    else
        reducedSourceRange(in.originLine, c.firstLine, c.endLine, verticalFactor, &sourceWindow.firstLine,
            &sourceWindow.endLine);
    if (pixelWhole > 0)
        SubsamplingDuplication::reducedSourceRange(in.originPixel, c.firstPixel, c.endPixel, horizontalFactor,
            &sourceWindow.firstPixel, &sourceWindow.endPixel);
    else
        reducedSourceRange(in.originPixel, c.firstPixel, c.endPixel, horizontalFactor, &sourceWindow.firstPixel,
            &sourceWindow.endPixel);
}

// Both ends are rounded down before subtracting, so the span can be smaller than the number of
// source pixels touched. With factor 2 and target pixels 0 to 4 (end 5) it is 2, although pixel 4
// takes source pixel 2. The second half of each stepping method in gatherSteps covers that
// remainder.
void SubsamplingDuplication::computeSourcePixelSpan()
{
    const auto at = [&](int32_t pixel) {
        return saturatingInt(std::floor(static_cast<float>(pixel - inputRaster->originPixel) / horizontalFactor));
    };
    sourcePixelSpan = at(clippedTargetWindow.endPixel) - at(clippedTargetWindow.firstPixel);
}

// ---------------------------------------------------------------------------------------------
// The run of one block

void SubsamplingDuplication::scaleWindows()
{
    const RasterBlock& in = *inputRaster;
    sourceFirstBit = in.bitOffset;
    // Avoids a division by zero; the phase is then simply 0.
    if (in.horizontalFactor == 0.0f) {
        sourceBitPhase = 0;
    } else {
        // The bit within its byte at which the first needed source pixel sits. A clipped window
        // starting 10 target pixels in, with block factor 2 and bit offset 3, gives position 8 and
        // phase 0. The group path and the choice between aligned and shifted line scaling depend
        // on it.
        const float position = static_cast<float>(clippedTargetWindow.firstPixel - targetWindow.firstPixel)
                / in.horizontalFactor
            + static_cast<float>(in.bitOffset);
        sourceBitPhase = static_cast<uint8_t>(truncToInt(position) & 7);
    }
    blitter.srcBit = sourceBitPhase;
    computeSourcePixelSpan();
    const uint64_t stamp = spanMask ? spanMask->setupStamp() : 0;
    // The span mask is set up again when the mask object, its stamp, a raster origin or the source
    // block key differs from the last run. Otherwise the state it has built up carries on into
    // this run.
    if (!cachedValid || spanMask != cachedMask || stamp != cachedMaskStamp || in.originLine != cachedLineOrigin
        || in.originPixel != cachedPixelOrigin || in.blockKey != cachedSourceKey) {
        cachedValid = true;
        cachedMask = spanMask;
        cachedMaskStamp = stamp;
        cachedLineOrigin = in.originLine;
        cachedPixelOrigin = in.originPixel;
        cachedSourceKey = in.blockKey;
        if (spanMask) {
            // At horizontal 1:1 the mask is set up for the source's bit phase; scaled lines lie in
            // scratch at the target's phase, so it gets that one instead.
            const int32_t phase = horizontalFixed == 4096 ? sourceBitPhase : targetBitPhase;
            if (maskFlag != 0)
                spanMask->configureKeepingState(phase, targetPixelCount, clippedTargetWindow.firstLine, inkReductionMode);
            else
                spanMask->configure(phase, targetPixelCount, clippedTargetWindow.firstLine, inkReductionMode);
        }
    }
    // The source pixel, relative to the origin, that the first target pixel takes. The enlarging
    // steps start and measure their span from here, so it has to be set before a driver runs.
    firstSourcePixel = saturatingInt(std::floor(static_cast<float>(firstTargetPixelRel) / horizontalFactor));
    // The 8 extra pixels make room for the bit phase of up to 7 pixels in front of the span.
    setMaxLineWidth(targetPixelCount + 8);

    // At horizontal 1:1 whole lines can be merged without gathering pixels, so just the vertical
    // factor and the bit phases decide. Phases of 0 on both sides allow the aligned variant.
    if (horizontalFixed == 4096) {
        if (verticalFixed == 4096)
            copyWindows();
        else if (verticalFixed < 4096)
            reduceVertically();
        else if (sourceBitPhase == 0 && targetBitPhase == 0)
            scaleLinesVerticallyAligned();
        else
            scaleLinesVerticallyShifted();
    } else if (verticalFixed <= 4096) {
        scaleHorizontally();
    } else {
        // The qualified call runs this class's driver even if a subclass overrides it; the
        // unqualified one above goes to the override.
        SubsamplingDuplication::scaleHorizontally();
    }
}

void SubsamplingDuplication::reduceVertically()
{
    if (sourceBitPhase == 0 && targetBitPhase == 0)
        scaleLinesVerticallyAligned();
    else
        scaleLinesVerticallyShifted();
}

void SubsamplingDuplication::scaleLinesVertically()
{
    mergeRows(true);
}

void SubsamplingDuplication::scaleHorizontally()
{
    const uint8_t mode = blitter.mergeMode;
    // Modes 3 and above 5 have no merge here, and an empty span has nothing to write.
    if (mode == 3 || mode > 5 || targetPixelCount <= 0)
        return;
    // mergeGathered calls the selected byte operation, so it has to be in place before the first
    // line. An invalid code leaves the target untouched.
    if ((mode == 4 || mode == 5) && !blitter.selectRop())
        return;
    const int32_t target = outputRaster->planeLayout;
    const int32_t source = inputRaster->planeLayout;
    const bool enlarging = pixelWhole > 0;
    // The Or step differs from the float step just when enlarging, where it ends its first run
    // earlier; reduction uses one step for both.
    const Step floatStep = enlarging ? Step::EnlargeFloat : Step::ReduceFloat;
    const Step orStep = enlarging ? Step::EnlargeFloatOr : Step::ReduceFloat;
    const Step fixedStep = enlarging ? Step::EnlargeFixed : Step::ReduceFixedRestart;

    // What each target line gets: the source planes scaled with `step` and merged by `merge`
    // into the target planes from `firstTarget` on; `clearCmy` clears the span of C, M, Y.
    Step step = floatStep;
    Merge merge = Merge::Replace;
    int planes = 1;
    int firstTarget = 0;
    bool clearCmy = false;
    // Into a four-plane target, a single-plane source counts as black. OR and replace write plane
    // 3 alone, while paint passes the four targets because black ink also removes C, M and Y. Mode
    // 5 acts as a plain replace here, and mode 4 as paint.
    if (target == 4) {
        if (source == 2) {
            if (mode == 0) {
                step = orStep, merge = Merge::Or, firstTarget = 3;
            } else if (mode == 1 || mode == 5) {
                merge = Merge::Replace, firstTarget = 3, clearCmy = true;
            } else {
                step = fixedStep, merge = Merge::PaintBlack;
            }
        } else if (source == 4) {
            planes = 4;
            if (mode == 0)
                step = orStep, merge = Merge::Or;
            else if (mode == 1 || mode == 5)
                merge = Merge::Replace;
            else
                step = fixedStep, merge = Merge::PaintInk;
        } else {
            return;
        }
    } else if (source == 2 || (source == 3 && (target == 3))) {
        planes = source == 2 ? 1 : 3;
        // With a single plane, painting where there is ink gives the same bits as OR, so the
        // cheaper merge serves both modes.
        if (mode == 0 || (mode == 2 && planes == 1))
            step = orStep, merge = Merge::Or;
        else if (mode == 1)
            merge = Merge::Replace;
        else if (mode == 5)
            merge = Merge::Rop;
        else if (mode == 2)
            step = fixedStep, merge = Merge::PaintInk;
        else if (planes == 1)
            step = enlarging ? Step::EnlargeFixed : Step::ReduceFixed, merge = Merge::RopWhereInk;
        else
            step = fixedStep, merge = Merge::RopWhereInk3;
    } else {
        return;
    }

    uint8_t firstMask = 0, lastMask = 0;
    uint32_t middle = 0;
    computeSpanEdges(&firstMask, &lastMask, &middle);
    if (checkerboard()) {
        scaleHorizontallyInk(step, merge, firstMask, lastMask, middle);
        return;
    }
    if (spanMasking()) {
        scaleHorizontallySpanMask(firstMask, lastMask, middle);
        return;
    }
    const int targetPlanes = merge == Merge::PaintBlack ? 4 : planes;
    // Enlarging sends several target lines to the same source line. A replace depends on the
    // source alone, so the span already written one line above can be copied. The other merges
    // also depend on what the target held and must run again for each line.
    const bool repeatCopies = enlarging && merge == Merge::Replace;
    int64_t rememberedOffset = -1;
    for (int32_t i = 0; i < targetLineCount; ++i) {
        const int64_t row
            = saturatingInt64(std::floor(static_cast<float>(i + firstTargetLineRel) / verticalFactor))
            - inputWindowFirstLine;
        uint8_t* targets[4] {};
        for (int p = 0; p < 4; ++p)
            targets[p] = outputRaster->plane[p] != nullptr
                ? outputRaster->plane[p] + targetByteOffset + int64_t { i } * outputStride
                : nullptr;
        if (row < 0 || row >= inputRaster->windowLines)
            continue; // never read outside the source block
        const int64_t offset = row * inputStride;
        const uint8_t* sources[4] {};
        for (int p = 0; p < planes; ++p)
            sources[p] = inputRaster->plane[p] + offset;
        // i > 0 makes sure that the line above belongs to this run.
        if (repeatCopies && offset == rememberedOffset && i > 0) {
            for (int p = 0; p < targetPlanes; ++p)
                copyLineSpan(targets[firstTarget + p] - outputStride, targets[firstTarget + p], firstMask, lastMask,
                    middle);
        } else {
            lineKernel(step, merge, planes, sources, targets + firstTarget);
        }
        rememberedOffset = offset;
        // Replacing with black also has to empty C, M and Y within the span, or old colour would
        // remain under it.
        if (clearCmy)
            for (int p = 0; p < 3; ++p)
                clearLineSpan(targets[p], firstMask, lastMask, middle);
    }
}

void SubsamplingDuplication::scaleHorizontallyInk(Step step, Merge merge, uint8_t firstMask, uint8_t lastMask,
    uint32_t middle)
{
    // K through the plain kernels; C, M, Y (all four planes for paint) in 1/4096 steps, thinned.
    const bool enlarging = pixelWhole > 0;
    const Step masked = enlarging ? Step::EnlargeFixed : Step::ReduceFixedRestart;
    // The mask moves on one step per target line, also for lines whose source line is outside the
    // block, so that the pattern stays tied to the target position.
    startInkMask();
    int64_t remembered = -1;
    for (int32_t i = 0; i < targetLineCount; ++i) {
        // The row comes from the 1/4096 factor by integer division here, while the unmasked driver
        // uses the float factor.
        const int64_t row
            = floorDivide(int64_t { i + firstTargetLineRel } * 4096, verticalFixed) - inputWindowFirstLine;
        if (row >= 0 && row < inputRaster->windowLines) {
            const int64_t offset = row * inputStride;
            const uint8_t* sources[4];
            uint8_t* targets[4];
            for (int p = 0; p < 4; ++p) {
                sources[p] = inputRaster->plane[p] + offset;
                targets[p] = outputRaster->plane[p] + targetByteOffset + int64_t { i } * outputStride;
            }
            // Paint needs the ink of the four planes together, so K goes through the same pass;
            // mergeGathered thins just the first three planes.
            if (merge == Merge::PaintInk) {
                m_maskChromatic = true;
                scaleLine(masked, Merge::PaintInk, 4, sources, targets);
            } else {
                // K is not thinned and can be copied from the line above. C, M and Y are made anew
                // because the ink mask differs from line to line.
                if (merge == Merge::Replace && enlarging && offset == remembered && i > 0)
                    copyLineSpan(targets[3] - outputStride, targets[3], firstMask, lastMask, middle);
                else
                    lineKernel(step, merge, 1, sources + 3, targets + 3);
                m_maskChromatic = true;
                scaleLine(masked, merge, 3, sources, targets);
            }
            // Must be off again before the next K line: K travels alone as plane 0 there and would
            // be thinned like a colour.
            m_maskChromatic = false;
            remembered = offset;
        }
        nextInkMask();
    }
}

void SubsamplingDuplication::scaleHorizontallySpanMask(uint8_t firstMask, uint8_t lastMask, uint32_t middle)
{
    // Every target line anew: the mask differs from line to line.
    const uint8_t mode = blitter.mergeMode;
    // scaleHorizontally has filtered the modes before, so 2 here stands for modes 2 and 4, the
    // painting ones.
    const int merge = mode == 0 ? 0 : (mode == 1 || mode == 5) ? 1 : 2;
    for (int32_t i = 0; i < targetLineCount; ++i) {
        const int64_t row
            = saturatingInt64(std::floor(static_cast<float>(i + firstTargetLineRel) / verticalFactor))
            - inputWindowFirstLine;
        if (row < 0 || row >= inputRaster->windowLines)
            continue;
        const uint8_t* sources[4];
        uint8_t* targets[4];
        for (int p = 0; p < 4; ++p) {
            sources[p] = inputRaster->plane[p] + row * inputStride;
            targets[p] = outputRaster->plane[p] + targetByteOffset + int64_t { i } * outputStride;
        }
        spanMaskLine(sources, targets, merge, firstMask, lastMask, middle);
    }
}

void SubsamplingDuplication::spanMaskLine(const uint8_t* const sources[4], uint8_t* const targets[4], int merge,
    uint8_t firstMask, uint8_t lastMask, uint32_t middle)
{
    // Whatever the merge mode, each plane is scaled into its cleared copy line (at the target's
    // bit phase) by the replace kernel when enlarging and by the OR kernel when reducing; the
    // copies go to the scratch lines, which the mask thins, and the scratch lines are merged.
    // K and the paint decision take the unthinned copies.
    const bool enlarging = pixelWhole > 0;
    // The scaled lines keep the target's bit phase, so its leading bits count towards the length.
    const uint32_t n = (targetBitPhase + static_cast<uint32_t>(targetPixelCount) + 7) / 8;
    uint8_t* copies[4] = { shortScratch(0), shortScratch(1), shortScratch(2), shortScratch(3) };
    // The four planes are finished in separate buffers before planeScratch is filled, because each
    // kernel call clears and reuses planeScratch while gathering. Writing results there directly
    // would lose the plane before.
    for (int p = 0; p < 4; ++p) {
        // The kernels keep pixels outside the span and OR keeps those inside too, so leftovers of
        // the previous line would show through without this.
        std::memset(copies[p], 0, n);
        enlarging ? enlargeLineReplace(sources[p], copies[p]) : reduceLineOr(sources[p], copies[p]);
    }
    for (int p = 0; p < 4; ++p)
        std::memcpy(planeScratch[p], shortScratch(p), n);
    if (spanMask)
        spanMask->apply(planeScratch, planeLineBytes());
    const uint8_t* values[4] = { planeScratch[0], planeScratch[1], planeScratch[2], shortScratch(3) };
    // Source and target have the same phase by now, so the shift is 0 and the span kernels merge
    // byte for byte.
    blitter.setSpan(targetBitPhase, targetBitPhase, static_cast<uint32_t>(targetPixelCount));
    // The masks are the copies before thinning: where the span mask removed a colour dot, the
    // target pixel is still cleared and old ink does not shine through the gaps.
    if (merge == 2) {
        const uint8_t* masks[4] = { copies[0], copies[1], copies[2], copies[3] };
        blitter.rurorMaskedSpan4(targets, values, masks);
        return;
    }
    for (int p = 0; p < 4; ++p)
        if (merge == 0)
            blitter.orSpan(targets[p], values[p]);
        else
            copyLineSpan(values[p], targets[p], firstMask, lastMask, middle);
}

// ---------------------------------------------------------------------------------------------
// Line kernels

void SubsamplingDuplication::lineKernel(Step step, Merge merge, int planes, const uint8_t* const sources[4],
    uint8_t* const targets[4])
{
    // The kernels a subclass may replace are reached through their virtual operations.
    if (planes == 1 && step == Step::ReduceFloat && merge == Merge::Replace)
        reduceLineReplace(sources[0], targets[0]);
    else if (planes == 1 && step == Step::ReduceFloat && merge == Merge::Or)
        reduceLineOr(sources[0], targets[0]);
    else if (planes == 1 && step == Step::ReduceFloat && merge == Merge::Rop)
        reduceLineRop(sources[0], targets[0]);
    else if (planes == 1 && step == Step::ReduceFixed && merge == Merge::RopWhereInk)
        reduceLineRopWhereInk(sources[0], targets[0]);
    else if (planes == 1 && step == Step::EnlargeFloat && merge == Merge::Replace)
        enlargeLineReplace(sources[0], targets[0]);
    else if (planes == 1 && step == Step::EnlargeFloatOr && merge == Merge::Or)
        enlargeLineOr(sources[0], targets[0]);
    else if (planes == 1 && step == Step::EnlargeFloat && merge == Merge::Rop)
        enlargeLineRop(sources[0], targets[0]);
    else if (planes == 3 && step == Step::ReduceFixedRestart && merge == Merge::PaintInk)
        reduceLineRurorInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
    else if (planes == 3 && step == Step::ReduceFixedRestart && merge == Merge::RopWhereInk3)
        reduceLineRopWhereInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
    else if (planes == 4 && step == Step::ReduceFixedRestart && merge == Merge::PaintInk)
        reduceLineRurorInk4(sources, targets);
    else if (planes == 1 && step == Step::ReduceFixedRestart && merge == Merge::PaintBlack)
        reduceLineRurorBlack(sources[0], targets);
    else if (planes == 1 && step == Step::EnlargeFixed && merge == Merge::PaintBlack)
        enlargeLineRurorBlack(sources[0], targets);
    else if (planes == 4 && step == Step::EnlargeFixed && merge == Merge::PaintInk)
        enlargeLineRurorInk4(sources, targets);
    else if (planes == 3 && step == Step::EnlargeFixed && merge == Merge::PaintInk)
        enlargeLineRurorInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
    else if (planes == 1 && step == Step::EnlargeFixed && merge == Merge::RopWhereInk)
        enlargeLineRopWhereInk(sources[0], targets[0]);
    else if (planes == 3 && step == Step::EnlargeFixed && merge == Merge::RopWhereInk3)
        enlargeLineRopWhereInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
    else if (planes > 1 && step == Step::ReduceFloat && merge != Merge::PaintInk && merge != Merge::RopWhereInk3) {
        // Replace, OR and the operation over the whole span treat planes separately, so they can
        // be sent one by one to the kernels a subclass may replace. The two ink merges are kept
        // out because they need the union of the planes.
        for (int p = 0; p < planes; ++p)
            lineKernel(step, merge, 1, sources + p, targets + p);
    } else if (planes > 1 && (step == Step::EnlargeFloat || step == Step::EnlargeFloatOr)) {
        for (int p = 0; p < planes; ++p)
            lineKernel(step, merge, 1, sources + p, targets + p);
    } else
        scaleLine(step, merge, planes, sources, targets);
}

void SubsamplingDuplication::enlargeLineReplace(const uint8_t* source, uint8_t* target)
{
    // The address of the single pointer stands in for the plane array; with planes = 1 element 0
    // is the one that is used.
    scaleLine(Step::EnlargeFloat, Merge::Replace, 1, &source, &target);
}

void SubsamplingDuplication::enlargeLineOr(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::EnlargeFloatOr, Merge::Or, 1, &source, &target);
}

void SubsamplingDuplication::enlargeLineRop(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::EnlargeFloat, Merge::Rop, 1, &source, &target);
}

void SubsamplingDuplication::reduceLineReplace(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::ReduceFloat, Merge::Replace, 1, &source, &target);
}

void SubsamplingDuplication::reduceLineOr(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::ReduceFloat, Merge::Or, 1, &source, &target);
}

void SubsamplingDuplication::reduceLineRop(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::ReduceFloat, Merge::Rop, 1, &source, &target);
}

void SubsamplingDuplication::reduceLineRopWhereInk(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::ReduceFixed, Merge::RopWhereInk, 1, &source, &target);
}

void SubsamplingDuplication::reduceLineRurorInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3,
    uint8_t* t1, uint8_t* t2, uint8_t* t3)
{
    // The fourth entry is padding for the array type. The plane count of 3 keeps it from being
    // read.
    const uint8_t* sources[4] { s1, s2, s3, nullptr };
    uint8_t* targets[4] { t1, t2, t3, nullptr };
    scaleLine(Step::ReduceFixedRestart, Merge::PaintInk, 3, sources, targets);
}

void SubsamplingDuplication::reduceLineRopWhereInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3,
    uint8_t* t1, uint8_t* t2, uint8_t* t3)
{
    const uint8_t* sources[4] { s1, s2, s3, nullptr };
    uint8_t* targets[4] { t1, t2, t3, nullptr };
    scaleLine(Step::ReduceFixedRestart, Merge::RopWhereInk3, 3, sources, targets);
}

void SubsamplingDuplication::enlargeLineRopWhereInk(const uint8_t* source, uint8_t* target)
{
    scaleLine(Step::EnlargeFixed, Merge::RopWhereInk, 1, &source, &target);
}

void SubsamplingDuplication::enlargeLineRopWhereInk3(
    const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2, uint8_t* t3)
{
    const uint8_t* sources[4] { s1, s2, s3, nullptr };
    uint8_t* targets[4] { t1, t2, t3, nullptr };
    scaleLine(Step::EnlargeFixed, Merge::RopWhereInk3, 3, sources, targets);
}

void SubsamplingDuplication::enlargeLineRurorInk3(
    const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2, uint8_t* t3)
{
    const uint8_t* sources[4] { s1, s2, s3, nullptr };
    uint8_t* targets[4] { t1, t2, t3, nullptr };
    scaleLine(Step::EnlargeFixed, Merge::PaintInk, 3, sources, targets);
}

void SubsamplingDuplication::reduceLineRurorBlack(const uint8_t* source, uint8_t* const targets[4])
{
    // The count of 1 applies to the source; the black merge still writes the four targets, so the
    // whole array is passed on.
    scaleLine(Step::ReduceFixedRestart, Merge::PaintBlack, 1, &source, targets);
}

void SubsamplingDuplication::enlargeLineRurorBlack(const uint8_t* source, uint8_t* const targets[4])
{
    scaleLine(Step::EnlargeFixed, Merge::PaintBlack, 1, &source, targets);
}

void SubsamplingDuplication::reduceLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4])
{
    scaleLine(Step::ReduceFixedRestart, Merge::PaintInk, 4, sources, targets);
}

void SubsamplingDuplication::enlargeLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4])
{
    scaleLine(Step::EnlargeFixed, Merge::PaintInk, 4, sources, targets);
}

// ---------------------------------------------------------------------------------------------
// Gathering and merging

int SubsamplingDuplication::bitAt(const uint8_t* line, int64_t index) const
{
    // Positions outside the line read as blank instead of touching other memory. The limit is the
    // stride, which may be wider than the block's window; gatherSteps narrows it further.
    if (index < 0 || index >= int64_t { inputStride } * 8)
        return 0;
    return (line[index >> 3] >> (7 - (index & 7))) & 1;
}

// The source bit position of target pixel k in 1/4096 pixel. At horizontalFixed 6144 (factor 1.5),
// target position 2 gives a = 8192, whole = 1, rest = 2048 and a fraction of 2048 * 4096 / 6144 =
// 1365, so 1 1/3 before the window offset. Rounding down in floorDivide keeps rest from going
// negative to the left of the origin.
int64_t SubsamplingDuplication::fixedPosition(int64_t k) const
{
    const int64_t a = (k + firstTargetPixelRel) * 4096;
    const int64_t whole = floorDivide(a, horizontalFixed);
    const int64_t rest = a - whole * horizontalFixed;
    return (whole + sourceFirstBit - inputWindowFirstPixel) * 4096 + rest * 4096 / horizontalFixed;
}

void SubsamplingDuplication::scaleLine(Step step, Merge merge, int planes, const uint8_t* const sources[4],
    uint8_t* const targets[4])
{
    const int32_t count = targetPixelCount;
    if (count <= 0)
        return;
    const uint32_t bytes = (targetBitPhase + static_cast<uint32_t>(count) + 7) / 8;
    // Drivers have normally reserved the width already; this covers a call with a longer span than
    // the scratch lines hold.
    if (bytes > planeLineBytes())
        setMaxLineWidth(count + 8);
    // Gathering sets bits and does not clear them, so the scratch bytes have to start at 0.
    for (int p = 0; p < planes; ++p)
        std::memset(planeScratch[p], 0, bytes);
    const bool copyAtOne = step == Step::EnlargeFloat && merge == Merge::Replace;
    // The group path returns how many pixels it finished, from the left; the stepping path takes
    // over at that pixel and fills the rest.
    const int32_t done = gatherGroups(step, planes, sources, copyAtOne);
    if (done < count)
        gatherSteps(step, planes, sources, done);
    mergeGathered(merge, planes, targets);
}

int32_t SubsamplingDuplication::gatherGroups(Step step, int planes, const uint8_t* const sources[4], bool copyAtOne)
{
    // Groups move whole bytes, which requires the first pixel to sit at bit 7 of its byte on both
    // sides. A result of 0 leaves the whole line to gatherSteps.
    if (sourceBitPhase != 0 || targetBitPhase != 0)
        return 0;
    const int32_t r = horizontalFixed;
    const int32_t n = sourcePixelSpan;
    const int32_t count = targetPixelCount;
    const int64_t q = int64_t { sourceFirstBit } - inputWindowFirstPixel;
    int64_t firstBit = 0;
    // The start follows the arithmetic of the matching step in gatherSteps, so that both paths
    // begin at the same source pixel.
    switch (step) {
    case Step::EnlargeFloat:
    case Step::EnlargeFloatOr:
    case Step::EnlargeFixed:
        firstBit = q + firstSourcePixel;
        break;
    case Step::ReduceFloat:
        firstBit = truncToInt(static_cast<float>(firstTargetPixelRel) / horizontalFactor
            - static_cast<float>(inputWindowFirstPixel) + static_cast<float>(sourceFirstBit));
        break;
    case Step::ReduceFixed:
    case Step::ReduceFixedRestart:
        firstBit = floorDivide(int64_t { firstTargetPixelRel } * 4096, r) + q;
        break;
    }
    // Whole source bytes only, inside the line.
    if (firstBit < 0 || (firstBit & 7) != 0)
        return 0;
    const int64_t firstByte = firstBit >> 3;
    if (copyAtOne && r == 4096) {
        // Limited by the source span, the target span and the bytes left in the source line, in
        // that order.
        int64_t copy = std::min<int64_t>(n / 8, count / 8);
        copy = std::min<int64_t>(copy, int64_t { inputStride } - firstByte);
        if (copy <= 0)
            return 0;
        for (int p = 0; p < planes; ++p)
            std::memcpy(planeScratch[p], sources[p] + firstByte, static_cast<size_t>(copy));
        return static_cast<int32_t>(copy * 8);
    }
    GroupCase c {};
    // A factor without a case goes pixel by pixel, as does a step whose direction does not match
    // the factor.
    if (!groupCase(r, c) || (r > 4096) != isEnlarging(static_cast<int>(step)))
        return 0;
    // At 3072 (4 bytes to 3), 100 source and 75 target pixels give min(100 / 32, 75 / 24) = 3
    // groups, so 72 pixels are done here and gatherSteps adds the last 3.
    int64_t groups = std::min<int64_t>(n / (8 * c.s), count / (8 * c.t));
    groups = std::min<int64_t>(groups, (int64_t { inputStride } - firstByte) / c.s);
    if (groups <= 0)
        return 0;
    // Whole factors store several bytes per pattern (3 for factor 3); the fractional cases store
    // one byte whose low m bits count.
    const uint32_t entryBytes = c.m >= 16 ? c.m / 8u : 1u;
    for (int p = 0; p < planes; ++p) {
        const uint8_t* in = sources[p] + firstByte;
        uint8_t* out = planeScratch[p];
        for (int64_t g = 0; g < groups; ++g, in += c.s, out += c.t) {
            // The source bytes are joined with the leftmost pixel on top. The largest group is 5
            // bytes, which fits 64 bits, and fields may cross byte borders: 5 bytes hold eight
            // 5-bit fields.
            uint64_t bits = 0;
            for (int b = 0; b < c.s; ++b)
                bits = (bits << 8) | in[b];
            uint64_t result = 0;
            const int fields = 8 * c.s / c.k;
            for (int f = 0; f < fields; ++f) {
                const auto v = static_cast<uint32_t>((bits >> (8 * c.s - c.k * (f + 1))) & ((1u << c.k) - 1));
                if (c.m <= 8) {
                    result = (result << c.m) | (expansionTable[v] & ((1u << c.m) - 1));
                } else {
                    for (uint32_t e = 0; e < entryBytes; ++e)
                        result = (result << 8) | expansionTable[v * entryBytes + e];
                }
            }
            // Stored from the top byte down, so the result does not depend on the machine's byte
            // order.
            for (int b = 0; b < c.t; ++b)
                out[b] = static_cast<uint8_t>(result >> (8 * (c.t - 1 - b)));
        }
    }
    return static_cast<int32_t>(groups * 8 * c.t);
}

void SubsamplingDuplication::gatherSteps(Step step, int planes, const uint8_t* const sources[4], int32_t first)
{
    const int32_t count = targetPixelCount;
    const int32_t x = firstTargetPixelRel;
    const int32_t n = sourcePixelSpan;
    const int64_t q = int64_t { sourceFirstBit } - inputWindowFirstPixel;
    const uint32_t phase = targetBitPhase;
    // Steps never read outside the source block's window: a position past either end takes
    // the edge pixel (at the right edge enlargeLineOr's restart would step one pixel beyond).
    const int64_t lowest = sourceFirstBit;
    // A window without pixels still counts as one here, since clamp needs the upper end not to be
    // below the lower.
    const int64_t highest = lowest + std::max<int64_t>(inputRaster != nullptr ? inputRaster->windowPixels : 0, 1) - 1;
    const auto place = [&](int64_t k, int64_t index) {
        index = inputRaster != nullptr ? std::clamp(index, lowest, highest) : index;
        const int64_t bit = phase + k;
        for (int p = 0; p < planes; ++p)
            if (bitAt(sources[p], index))
                planeScratch[p][bit >> 3] = static_cast<uint8_t>(planeScratch[p][bit >> 3] | (0x80u >> (bit & 7)));
    };
    const int64_t a = first;

    // u is the source position of the first pixel, split into the whole index i and the fraction
    // phi; each target pixel adds r, the reciprocal of the factor.
    if (step == Step::EnlargeFloat || step == Step::EnlargeFloatOr) {
        const float f = horizontalFactor;
        const float r = 1.0f / f;
        const float u = static_cast<float>(a + x) / f;
        int64_t i = truncToInt(u) + q;
        float phi = u - static_cast<float>(truncToInt(u));
        // The source pixels of the span that remain to the right of the first target position, as
        // a fraction-exact count rather than a whole number.
        const float covered = static_cast<float>(n) - (static_cast<float>(x) / f - static_cast<float>(firstSourcePixel));
        // The number of target pixels the first run may make. With factor 2 and 2 source pixels
        // covered, the plain step gets trunc(2.5 * 2) = 5 and the OR step ceil(1.5 * 2) = 3, so
        // the latter leaves more to the restart below.
        const int64_t l = step == Step::EnlargeFloat ? truncToInt((covered + r) * f)
                                                     : truncToInt(std::ceil((covered + r - 1.0f) * f));
        const int64_t e = std::min<int64_t>(l, count);
        for (int64_t k = a; k < e; ++k) {
            if (phi >= 1.0f) {
                ++i;
                phi -= 1.0f;
            }
            place(k, i);
            phi += r;
        }
        // The rest of the line: pixel i is repeated up to d, the target position where the next
        // source pixel begins, and phi is then computed afresh, which drops the rounding error
        // added up so far.
        if (l < count) {
            const int64_t next = i + 1 - q;
            const int64_t d
                = truncToInt(std::min(static_cast<float>(count), static_cast<float>(next) * f - static_cast<float>(x)));
            const int64_t from = std::max<int64_t>(a, e);
            for (int64_t k = from; k < d; ++k)
                place(k, i);
            const int64_t k0 = std::max<int64_t>(from, d);
            const float w = static_cast<float>(k0 + x) / f;
            phi = w - std::floor(w);
            // With threshold 0 the OR step moves to the next source pixel right at the restart,
            // after which phi runs between -1 and 0. The plain step keeps waiting for 1.
            const float threshold = step == Step::EnlargeFloat ? 1.0f : 0.0f;
            for (int64_t k = k0; k < count; ++k) {
                if (phi >= threshold) {
                    ++i;
                    phi -= 1.0f;
                }
                place(k, i);
                phi += r;
            }
        }
        return;
    }
    if (step == Step::ReduceFloat) {
        const float f = horizontalFactor;
        const float r = 1.0f / f;
        // d is about n * f + 1 target pixels, the reach of the source span. With 10 source pixels
        // and factor 0.5, r is 2 and d = 12 / 2 = 6.
        const int64_t d = truncToInt((static_cast<float>(n) + r) / r);
        const int64_t e = std::min<int64_t>(d, count);
        const auto start = [&](int64_t k) {
            return static_cast<float>(k + x) / f + static_cast<float>(sourceFirstBit)
                - static_cast<float>(inputWindowFirstPixel);
        };
        float pos = start(a);
        for (int64_t k = a; k < e; ++k) {
            place(k, saturatingInt64(std::floor(pos)));
            // Repeated addition is part of the result: computing each position directly may round
            // to a different source pixel.
            pos += r;
        }
        if (d < count) {
            const int64_t k0 = std::max<int64_t>(a, e);
            // Past the span the position is worked out again from the target coordinate instead of
            // being carried on.
            pos = start(k0);
            for (int64_t k = k0; k < count; ++k) {
                place(k, saturatingInt64(std::floor(pos)));
                pos += r;
            }
        }
        return;
    }
    // s is the source advance per target pixel in 1/4096. The lower limit of 1 prevents a division
    // by zero below.
    const int64_t s = pixelInverse > 0 ? pixelInverse : 1;
    if (step == Step::ReduceFixed || step == Step::ReduceFixedRestart) {
        // Rounded up: 10 source pixels at s = 8192 give (40960 + 8191) / 8192 = 5 target pixels.
        const int64_t d = (int64_t { n } * 4096 + s - 1) / s;
        const int64_t e = std::min<int64_t>(d, count);
        int64_t p = fixedPosition(a);
        for (int64_t k = a; k < e; ++k, p += s)
            place(k, p >> 12);
        if (d < count) {
            const int64_t k0 = std::max<int64_t>(a, e);
            // The two reducing steps part here: one goes back a whole source pixel and continues,
            // the other starts again from the exact position of k0.
            p = step == Step::ReduceFixed ? p - 4096 : fixedPosition(k0);
            for (int64_t k = k0; k < count; ++k, p += s)
                place(k, p >> 12);
        }
        return;
    }
    // EnlargeFixed
    const int64_t r = horizontalFixed;
    const int64_t pStart = fixedPosition(a);
    int64_t i = pStart >> 12;
    // The fraction is held from -4096 to -1, so the move to the next source pixel is a test
    // against 0. At s = 2048 phi goes -4096, -2048, 0, which repeats each source pixel twice.
    int64_t phi = (pStart & 0xFFF) - 4096;
    const int64_t xa = int64_t { x } * 4096;
    const int64_t whole = floorDivide(xa, r);
    const int64_t p0 = whole * 4096 + (xa - whole * r) * 4096 / r;
    // The target pixels that fit before the end of the source span, rounded up. With
    // firstSourcePixel 0, 2 source pixels, p0 = 0 and s = 2048 this is (8192 + 2047) / 2048 = 4.
    const int64_t g = ((int64_t { firstSourcePixel } + n) * 4096 - p0 + s - 1) / s;
    const int64_t e = std::min<int64_t>(g, count);
    const auto run = [&](int64_t from, int64_t to) {
        for (int64_t k = from; k < to; ++k) {
            if (phi >= 0) {
                ++i;
                phi -= 4096;
            }
            place(k, i);
            phi += s;
        }
    };
    run(a, e);
    if (g < count) {
        const int64_t next = i + 1 - q;
        // The first target position belonging to source pixel next, that is next * factor rounded
        // up: next = 3 at 6144 is 4.5 and gives 5. The negative branch rounds up as well, -4.5
        // giving -4.
        const int64_t dPrime = next >= 0 ? (next * r + 4095) >> 12 : -((-next * r) >> 12);
        const int64_t d = std::min<int64_t>(count, dPrime - x);
        const int64_t from = std::max<int64_t>(a, e);
        for (int64_t k = from; k < d; ++k)
            place(k, i);
        const int64_t k0 = std::max<int64_t>(from, d);
        const int64_t ka = (k0 + x) * 4096;
        const int64_t rest = ka - floorDivide(ka, r) * r;
        // Rebuilds the fraction for pixel k0 from its exact position, in the same shifted range as
        // above; i is carried on.
        phi = ((rest * 4096 / r) & 0xFFF) - 4096;
        run(k0, count);
    }
}

void SubsamplingDuplication::mergeGathered(Merge merge, int planes, uint8_t* const targets[4])
{
    const uint32_t phase = targetBitPhase;
    const uint32_t end = phase + static_cast<uint32_t>(targetPixelCount);
    const uint32_t bytes = (end + 7) / 8;
    const SpanBlitter::Rop8 rop = blitter.rop8;
    for (uint32_t j = 0; j < bytes; ++j) {
        const uint8_t m = spanByteMask(j, bytes, phase, end);
        uint8_t nv[4] {};
        uint8_t ink = 0;
        for (int p = 0; p < planes; ++p) {
            // Cutting the new pixels to the span here is what lets the OR and paint merges work
            // without a further mask.
            nv[p] = static_cast<uint8_t>(planeScratch[p][j] & m);
            ink = static_cast<uint8_t>(ink | nv[p]);
        }
        // The checkerboard thins C, M, Y after the paint decision has seen the whole source.
        if (m_maskChromatic)
            for (int p = 0; p < planes && p < 3; ++p)
                nv[p] = static_cast<uint8_t>(nv[p] & inkMask);
        switch (merge) {
        case Merge::Replace:
            for (int p = 0; p < planes; ++p)
                targets[p][j] = static_cast<uint8_t>((targets[p][j] & ~m) | nv[p]);
            break;
        case Merge::Or:
            for (int p = 0; p < planes; ++p)
                targets[p][j] = static_cast<uint8_t>(targets[p][j] | nv[p]);
            break;
        case Merge::Rop:
        case Merge::RopWhereInk:
        case Merge::RopWhereInk3:
            for (int p = 0; p < planes; ++p) {
                // The operation runs on the whole byte, and keep decides where its result counts:
                // over the full span, or just where a source plane has ink. With three planes, ink
                // of one plane lets the result through in the others too.
                const uint8_t keep = merge == Merge::Rop ? m : ink;
                uint8_t d = targets[p][j];
                rop(&d, &nv[p]);
                targets[p][j] = static_cast<uint8_t>((d & keep) | (targets[p][j] & ~keep));
            }
            break;
        case Merge::PaintInk:
            for (int p = 0; p < planes; ++p)
                targets[p][j] = static_cast<uint8_t>((targets[p][j] & ~ink) | nv[p]);
            break;
        case Merge::PaintBlack:
            // One source plane drives four targets: its ink clears C, M and Y and is added to K.
            for (int p = 0; p < 3; ++p)
                targets[p][j] = static_cast<uint8_t>(targets[p][j] & ~nv[0]);
            targets[3][j] = static_cast<uint8_t>(targets[3][j] | nv[0]);
            break;
        }
    }
}
