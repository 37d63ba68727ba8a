/*
 * Scales a band by picking or repeating input lines and pixels. Configuring builds one ratio per
 * axis; negotiateFormat comes after it, because it reads the configured factor when it sets up the
 * line copier. For each band, scaleBand keeps the windows and pointers as members, a line loop
 * finds the input line for each output line, and scaleLinePlanes and scalePixels produce that line
 * plane by plane. Along this path 1 means success and 0 failure, and enlarged bands are linked by
 * the carry line.
 */
#include "scaling/ScalerSubsamplingDuplication.h"

#include "scaling/SubsampDupLines.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

uint32_t spanLength(const ImageSpan& s)
{
    const uint32_t n = s.length();
    return s.unbounded() || s.empty() ? 0 : n;
}

} // namespace

void ScalerSubsamplingDuplication::rebuildRatios()
{
    if (mode == 1) {
        lineRatio.setFromFactor(lineFactor);
        pixelRatio.setFromFactor(pixelFactor);
    } else {
        lineRatio.setFromSizes(static_cast<uint32_t>(sourceSize.ySpan().last() + 1),
            static_cast<uint32_t>(destinationSize.ySpan().last() + 1));
        pixelRatio.setFromSizes(static_cast<uint32_t>(sourceSize.xSpan().last() + 1),
            static_cast<uint32_t>(destinationSize.xSpan().last() + 1));
    }
}

int ScalerSubsamplingDuplication::configureWindows(const ImageWindow& source, const ImageWindow& destination)
{
    storeWindows(source, destination);
    windowScaleFactors(source, destination, effectiveLineFactor, effectivePixelFactor);
    effectiveLineFactor = std::max(effectiveLineFactor, 0.00001f);
    effectivePixelFactor = std::max(effectivePixelFactor, 0.00001f);
    rebuildRatios();
    return 1;
}

int ScalerSubsamplingDuplication::configureFactors(float line, float pixel)
{
    // A factor of 0 or less becomes 0.00001. That is only 0.04 steps of 1/4000, which
    // setFromFactor raises to one step, so the smallest ratio is 1 output to 4000 input units.
    effectiveLineFactor = std::max(line, 0.00001f);
    effectivePixelFactor = std::max(pixel, 0.00001f);
    storeFactors(effectiveLineFactor, effectivePixelFactor);
    rebuildRatios();
    return 1;
}

int ScalerSubsamplingDuplication::negotiateFormat(int32_t p, int32_t bits, int32_t l, int32_t kind, int32_t& outPlanes,
    int32_t& outBits, int32_t& outLayout, int32_t& outKind)
{
    if (l != 1 && l != 2)
        return 4;
    // Four 8-bit planes too: separate planes as any other count, interleaved ones as four-byte
    // pixels (contone images on four-plane pages come as CMYK).
    if (bits == 1 || bits == 8) {
        setFormat(p, bits, l, kind);
        outPlanes = p;
        outBits = bits;
        outLayout = l;
        outKind = kind;
    }
    // Dropped first, so that no copier from an earlier format survives when neither case below
    // applies or the allocation fails.
    copier.reset();
    if (l == 2 && bits == 1)
        copier.reset(new (std::nothrow) OptimizedScalerSubsamplingDuplication1b());
    else if (bits == 8)
        copier.reset(new (std::nothrow) OptimizedScalerSubsamplingDuplication8b());
    if (!copier)
        return 0;
    int32_t code = 0;
    // The factor is read only here: a later configureFactors rebuilds pixelRatio but leaves the
    // copier as it is, so the format has to be negotiated again afterwards.
    if (mode == 1 && copier->selectRatio(pixelFactor, code))
        copier->configure(code, bits, p);
    return 1;
}

int ScalerSubsamplingDuplication::scaleBand(int32_t bandFlags, uint64_t, uint64_t, const ImageWindow& in,
    const ImageWindow& out, const uint8_t* inData, uint8_t* outData, const ImageWindow& outAgain, int32_t& complete,
    const void*, const void*, int32_t inStride, int32_t outStride)
{
    prepareBand(bandFlags, in, out, inData, outData, outAgain, inStride, outStride);
    const int r = lineRatio.outputUnits > lineRatio.inputUnits ? scaleLinesEnlarge() : scaleLinesReduce();
    complete = 1;
    fresh = 0;
    return r;
}

int ScalerSubsamplingDuplication::scaleLinesReduce()
{
    const int32_t firstOut = outputWindow.ySpan().first(), firstIn = inputWindow.ySpan().first(),
                  lastIn = inputWindow.ySpan().last();
    uint8_t* out = outputData;
    for (uint32_t i = 0; i < spanLength(outputWindow.ySpan()); ++i) {
        const int32_t s = static_cast<int32_t>(lineRatio.inputIndexOf(static_cast<uint32_t>(firstOut) + i));
        // A band lacking a line its output needs is refused rather than read outside.
        if (s < firstIn || s > lastIn)
            return 0;
        const int r = scaleLinePlanes(inputData + static_cast<size_t>(s - firstIn) * static_cast<size_t>(inputStride), out);
        if (r != 1)
            return r;
        out += outputStride;
    }
    return 1;
}

int ScalerSubsamplingDuplication::scaleLinesEnlarge()
{
    if (fresh == 1) {
        // Swapping frees the old line before the new one is allocated and leaves the vector empty,
        // which the empty() tests below rely on if assign throws.
        std::vector<uint8_t>().swap(carryLine);
        carrySourceLine = -1;
        try {
            carryLine.assign(static_cast<size_t>(std::max(outputStride, 0)), 0);
        } catch (const std::bad_alloc&) {
            // The band fails; later bands run without a carry line (nothing is kept for them).
            return 0;
        }
    }
    const uint32_t count = spanLength(outputWindow.ySpan());
    const int32_t firstOut = outputWindow.ySpan().first(), firstIn = inputWindow.ySpan().first(),
                  lastIn = inputWindow.ySpan().last();
    const size_t stride = static_cast<size_t>(outputStride);
    uint8_t* out = outputData;
    int32_t prev = -1;
    uint32_t i = 0;
    const int32_t s0 = static_cast<int32_t>(lineRatio.inputIndexOf(static_cast<uint32_t>(firstOut)));
    if (count > 0 && s0 == carrySourceLine && !carryLine.empty()) {
        std::memcpy(out, carryLine.data(), std::min(stride, carryLine.size()));
        out += stride;
        prev = s0 - firstIn;
        i = 1;
    }
    int32_t lastSource = -1;
    for (; i < count; ++i) {
        const int32_t s = static_cast<int32_t>(lineRatio.inputIndexOf(static_cast<uint32_t>(firstOut) + i));
        const int32_t off = s - firstIn;
        if (off == prev) {
            std::memcpy(out, out - stride, stride);
        } else {
            if (s < firstIn || s > lastIn)
                return 0;
            const int r = scaleLinePlanes(inputData + static_cast<size_t>(off) * static_cast<size_t>(inputStride), out);
            if (r != 1)
                return r;
        }
        out += stride;
        prev = off;
        lastSource = s;
    }
    if (count > 0 && carrySourceLine != lastIn && !carryLine.empty()) {
        std::memcpy(carryLine.data(), out - stride, std::min(stride, carryLine.size()));
        // When the band held nothing but the carried line, lastSource is still -1 and s0 names the
        // source instead.
        carrySourceLine = lastSource >= 0 ? lastSource : s0;
    }
    return 1;
}

int ScalerSubsamplingDuplication::scaleLinePlanes(const uint8_t* in, uint8_t* out)
{
    int runs = 1;
    if (layout == 2)
        runs = planes;
    else if (planes != 1 && planes != 3 && planes != 4)
        return 0;
    // Separate planes are run one at a time as plain 8-bit lines, so only interleaved pixels need
    // the families 3 and 4.
    const int family = bitsPerPixel == 1 ? 1 : (layout == 1 && planes > 1) ? planes : 8;
    int r = 0;
    for (int k = 0; k < runs; ++k) {
        if (pixelRatio.isUnit()) {
            // The output line may be shorter than the input's: copy what both hold.
            std::memcpy(out, in, static_cast<size_t>(std::max(0, std::min(inputPlaneStride, outputPlaneStride))));
            r = 1;
        } else {
            r = scalePixels(in, out, family);
        }
        if (r == 0)
            break;
        in += inputPlaneStride;
        out += outputPlaneStride;
    }
    return r;
}

int ScalerSubsamplingDuplication::scalePixels(const uint8_t* in, uint8_t* out, int family)
{
    int32_t sFirst = 0, sLast = 0;
    const int32_t outFirst = outputWindow.xSpan().first(), outLast = outputWindow.xSpan().last();
    mapInverse(0, outFirst, outLast, sFirst, sLast);
    uint32_t n = spanLength(outputWindow.xSpan());
    uint32_t g0 = static_cast<uint32_t>(sFirst - inputWindow.xSpan().first());
    const bool enlarge = pixelRatio.outputUnits > pixelRatio.inputUnits;
    if (enlarge && sLast > inputWindow.xSpan().last())
        return 0;
    // With d = 1, u = 3 and outFirst = 4, the phase is 4 * 1 % 3 = 1: one of the three copies of
    // input pixel 1 already lies left of the window. The 64-bit product cannot overflow for 32-bit
    // operands.
    const uint32_t d = pixelRatio.inputUnits, u = pixelRatio.outputUnits;
    // A line that starts inside the image (a clipped window) may start inside an input pixel.
    const uint32_t phase = u == 0 ? 0 : static_cast<uint32_t>(uint64_t(uint32_t(outFirst)) * d % u);
    // The copier is used only for a line that begins at the input window's first pixel with no
    // partial pixel; its result replaces n for the routines below.
    if ((family == 1 || family == 8) && copier && copier->ratioCode != 0 && g0 == 0 && phase == 0) {
        n = copier->copyLine(in, out, spanLength(inputWindow.xSpan()), n);
        g0 = 0;
    }
    switch (family) {
    case 1:
        return (enlarge ? enlargeLine1 : reduceLine1)(in, g0, n, d, u, out, phase) ? 1 : 0;
    case 3:
        return (enlarge ? enlargeLineRgb : reduceLineRgb)(in, g0, n, d, u, out, phase) ? 1 : 0;
    case 4:
        return (enlarge ? enlargeLineCmyk : reduceLineCmyk)(in, g0, n, d, u, out, phase) ? 1 : 0;
    default:
        return (enlarge ? enlargeLine8 : reduceLine8)(in, g0, n, d, u, out, phase) ? 1 : 0;
    }
}

int ScalerSubsamplingDuplication::mapForward(int32_t axis, int32_t first, int32_t last, int32_t& outFirst,
    int32_t& outLast, int32_t& firstExact, int32_t& lastExact)
{
    const ScalerSubsampDupTables& t = axis == 1 ? lineRatio : pixelRatio;
    outFirst = static_cast<int32_t>(t.outputIndexOf(static_cast<uint32_t>(first)));
    // The range ends just before the first output of the next input index. At 2 input to 5 output
    // units, input 0 covers outputs 0 to (5 + 1) / 2 - 1 = 2. When reducing, an input range that
    // yields no output comes back with outFirst above outLast.
    const uint32_t e = t.outputIndexOf(static_cast<uint32_t>(last) + 1);
    outLast = static_cast<int32_t>(e == 0 ? 0 : e - 1);
    firstExact = lastExact = 1;
    return 1;
}

int ScalerSubsamplingDuplication::mapInverse(int32_t axis, int32_t first, int32_t last, int32_t& outFirst,
    int32_t& outLast)
{
    const ScalerSubsampDupTables& t = axis == 1 ? lineRatio : pixelRatio;
    outFirst = static_cast<int32_t>(t.inputIndexOf(static_cast<uint32_t>(first)));
    // When enlarging, the next output may repeat the same input, so stepping back from it would
    // fall short: at a factor of 3, outputs 3 to 4 need input 1, but output 5 also maps to 1, and
    // 1 - 1 is 0. When reducing, the skipped inputs are included: at 4 to 1, outputs 0 to 1 cover
    // inputs 0 to 7.
    if (t.outputUnits >= t.inputUnits) {
        outLast = static_cast<int32_t>(t.inputIndexOf(static_cast<uint32_t>(last)));
    } else {
        const uint32_t e = t.inputIndexOf(static_cast<uint32_t>(last) + 1);
        outLast = static_cast<int32_t>(e == 0 ? 0 : e - 1);
    }
    return 1;
}

int ScalerSubsamplingDuplication::memoryRequirement(int32_t lines, int32_t pixelsPerLine, int32_t inks)
{
    return static_cast<int>(static_cast<uint32_t>(lines) * static_cast<uint32_t>(pixelsPerLine)
        * static_cast<uint32_t>(inks));
}
