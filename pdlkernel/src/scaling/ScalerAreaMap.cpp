/*
 * Averages raster bands into 8-bit output using integer area weights. A configure call must first
 * build the two axis tables and negotiateFormat must accept a format; scaleBand then takes the
 * bands in order from the top. The first band sets the start phases, after which scaleLinesReduce
 * or scaleLinesEnlarge chooses the line weights and accumulateLine passes each plane to
 * accumulatePlane. Phase, split state, next input line and accumulators carry over from band to
 * band, so a skipped or repeated band would spoil the lines after it.
 */
#include "scaling/ScalerAreaMap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>

namespace {

// An unbounded span counts as 0, like an empty one, so no loop or buffer size is derived from an
// open-ended length.
int32_t spanCount(const ImageSpan& s)
{
    return s.unbounded() || s.empty() ? 0 : static_cast<int32_t>(s.length());
}

// Factors are kept inside 0.01 ... 100 for sizing; false for a factor that is not a number.
bool clampFactor(float& f)
{
    // std::clamp would hand a NaN back unchanged, and scaleBand later converts the pixel factor to
    // size_t, which is undefined for a NaN.
    if (std::isnan(f))
        return false;
    f = std::clamp(f, 0.01f, 100.0f);
    return true;
}

// A factor whose table would have no output units (0, negative, or below 1/8000) or would not
// fit the unit arithmetic: the index maps would divide by zero or wrap.
bool usableFactor(float f) { return !std::isnan(f) && static_cast<double>(f) * 4000.0 >= 0.5 && f <= 100000.0f; }

// The horizontal weights of one group of a fixed ratio (In input pixels, Out output pixels): the
// overlap of input pixel j (Out units) and output pixel k (In units).
template <int In, int Out>
constexpr std::array<std::array<uint32_t, In>, Out> groupWeights()
{
    std::array<std::array<uint32_t, In>, Out> w {};
    for (int k = 0; k < Out; ++k)
        for (int j = 0; j < In; ++j) {
            // Both pixels are measured in units of 1/(In x Out) of the group. For 3 to 2, output
            // pixel 0 spans units 0 to 3 and the input pixels span 2 units each, giving weights 2,
            // 1, 0; output pixel 1 gets 0, 1, 2. Each row sums to In, the weight of a full output
            // pixel.
            const int lo = std::max(j * Out, k * In), hi = std::min((j + 1) * Out, (k + 1) * In);
            w[static_cast<size_t>(k)][static_cast<size_t>(j)] = hi > lo ? static_cast<uint32_t>(hi - lo) : 0u;
        }
    return w;
}

// Whole groups of a fixed ratio, without phase arithmetic: put(k, h) for each output pixel.
template <int In, int Out, class X, class Put>
void fixedGroups(int32_t groups, X x, Put put)
{
    // Built at compile time for each ratio, so a line costs only the multiplications by its
    // nonzero weights.
    static constexpr auto w = groupWeights<In, Out>();
    for (int32_t g = 0; g < groups; ++g)
        for (int k = 0; k < Out; ++k) {
            uint32_t h = 0;
            for (int j = 0; j < In; ++j)
                if (w[static_cast<size_t>(k)][static_cast<size_t>(j)] != 0)
                    h += w[static_cast<size_t>(k)][static_cast<size_t>(j)] * x(g * In + j);
            put(g * Out + k, h);
        }
}

} // namespace

void ScalerAreaMap::buildTables()
{
    // Mode 1 means the scaler was configured by factors; otherwise the stored window sizes decide.
    // In both cases index 0 says that no fixed ratio fits and the tables are derived directly.
    if (mode == 1) {
        const int index = fastRatio.findByFactors(lineFactor, pixelFactor);
        if (index != 0) {
            fastRatio.apply(index, lineTable, pixelTable);
        } else {
            lineTable.setFromFactor(lineFactor);
            pixelTable.setFromFactor(pixelFactor);
        }
        return;
    }
    const int32_t srcLines = sourceSize.ySpan().last() + 1, dstLines = destinationSize.ySpan().last() + 1;
    const int32_t srcPixels = sourceSize.xSpan().last() + 1, dstPixels = destinationSize.xSpan().last() + 1;
    const int index = fastRatio.findBySizes(srcLines, dstLines, srcPixels, dstPixels);
    if (index != 0) {
        fastRatio.apply(index, lineTable, pixelTable);
    } else {
        lineTable.setFromSizes(static_cast<uint32_t>(srcLines), static_cast<uint32_t>(dstLines));
        pixelTable.setFromSizes(static_cast<uint32_t>(srcPixels), static_cast<uint32_t>(dstPixels));
    }
}

int ScalerAreaMap::configureWindows(const ImageWindow& source, const ImageWindow& destination)
{
    storeWindows(source, destination);
    windowScaleFactors(source, destination, effectiveLineFactor, effectivePixelFactor);
    // The clamped factors do not reach the tables here, which come from the window sizes; the
    // pixel factor later sizes the accumulators.
    if (!clampFactor(effectiveLineFactor) || !clampFactor(effectivePixelFactor))
        return 0;
    // A negative last index would give a size of 0 or less, which the unsigned conversion in
    // buildTables could turn into a huge one.
    if (source.ySpan().last() < 0 || source.xSpan().last() < 0 || destination.ySpan().last() < 0
        || destination.xSpan().last() < 0)
        return 0;
    buildTables();
    return lineTable.outputUnits > 0 && pixelTable.outputUnits > 0 ? 1 : 0;
}

int ScalerAreaMap::configureFactors(float line, float pixel)
{
    storeFactors(line, pixel);
    // Only these copies are clamped. buildTables reads the stored originals, so a factor of 200
    // scales by 200 but counts as 100 for sizing.
    effectiveLineFactor = line;
    effectivePixelFactor = pixel;
    if (!clampFactor(effectiveLineFactor) || !clampFactor(effectivePixelFactor))
        return 0;
    // The unclamped values are tested because the tables are built from them: 0.0001 x 4000 is 0.4
    // and is refused, 0.0002 x 4000 is 0.8 and passes.
    if (!usableFactor(line) || !usableFactor(pixel))
        return 0;
    buildTables();
    return 1;
}

int ScalerAreaMap::negotiateFormat(int32_t p, int32_t bits, int32_t l, int32_t kind, int32_t& outPlanes,
    int32_t& outBits, int32_t& outLayout, int32_t& outKind)
{
    // Both refusals return before setFormat, so the outputs stay untouched and the format recorded
    // earlier, if any, remains in force.
    if (l != 1 && l != 2)
        return 4;
    if (kind == 13)
        return 5;
    setFormat(p, bits, l, kind);
    outPlanes = p;
    // A mean of 1-bit pixels can be any grey level, so the output has 8 bits whatever the input
    // depth.
    outBits = 8;
    outLayout = l;
    outKind = kind == 12 ? 11 : kind;
    return 1;
}

int ScalerAreaMap::mapForward(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast,
    int32_t& firstExact, int32_t& lastExact)
{
    // Axis 1 selects lines, any other value pixels. The two ends are looked up separately, and
    // both must be 0 or more because they are converted to unsigned.
    const AreaMapTables& t = axis == 1 ? lineTable : pixelTable;
    const AreaMapTables::OutputRange a = t.outputRangeOf(static_cast<uint32_t>(first));
    const AreaMapTables::OutputRange b = t.outputRangeOf(static_cast<uint32_t>(last));
    outFirst = static_cast<int32_t>(a.first);
    firstExact = static_cast<int32_t>(a.firstExact);
    outLast = static_cast<int32_t>(b.last);
    lastExact = static_cast<int32_t>(b.lastExact);
    return 1;
}

int ScalerAreaMap::mapInverse(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast)
{
    // Gives the input from the start of the first output unit to the end of the last. It can reach
    // beyond the image, which scaleLinesReduce uses to detect a partly covered bottom line.
    const AreaMapTables& t = axis == 1 ? lineTable : pixelTable;
    outFirst = static_cast<int32_t>(t.inputRangeOf(static_cast<uint32_t>(first)).first);
    outLast = static_cast<int32_t>(t.inputRangeOf(static_cast<uint32_t>(last)).last);
    return 1;
}

int ScalerAreaMap::memoryRequirement(int32_t lines, int32_t pixelsPerLine, int32_t inks)
{
    const uint32_t l = static_cast<uint32_t>(lines), p = static_cast<uint32_t>(pixelsPerLine),
                   k = static_cast<uint32_t>(inks);
    // For 100 lines of 1000 pixels in 4 inks this gives 800,000 + 20,000 = 820,000.
    return static_cast<int>(l * p * k * 2u + p * k * 5u);
}

int ScalerAreaMap::scaleBand(int32_t bandFlags, uint64_t inputOrigin, uint64_t outputOrigin, const ImageWindow& in,
    const ImageWindow& out, const uint8_t* inData, uint8_t* outData, const ImageWindow& outAgain, int32_t& complete,
    const void*, const void*, int32_t inStride, int32_t outStride)
{
    // No accepted format (negotiation refused it or never ran), or an interleaved line of a plane
    // count the steps do not know.
    if ((layout != 1 && layout != 2) || planes < 1 || (layout == 1 && planes != 1 && planes != 3))
        return 0;
    // Must precede the size checks below, which use the windows and plane strides it stores.
    prepareBand(bandFlags, in, out, inData, outData, outAgain, inStride, outStride);
    const int32_t inPixels = spanCount(inputWindow.xSpan()), outPixels = spanCount(outputWindow.xSpan());
    // An output window without lines is not refused: such a band may still add its input to the
    // accumulators.
    if (spanCount(inputWindow.ySpan()) == 0 || inPixels == 0)
        return 0;
    // Every line read and written stays inside its band's line.
    const int32_t values = layout == 1 ? planes : 1;
    // Ten interleaved 1-bit pixels of 3 planes are 30 bits and need 4 bytes; at 8 bits they need
    // 30. The 64-bit product keeps wide lines from overflowing.
    const int64_t inNeed = bitsPerPixel == 1 ? (static_cast<int64_t>(inPixels) * values + 7) / 8
                                              : static_cast<int64_t>(inPixels) * values;
    if (inNeed > inputPlaneStride || static_cast<int64_t>(outPixels) * values > outputPlaneStride)
        return 0;
    // The accumulator lines and the expanded line, before any state changes: a heap that refuses
    // them fails the band and leaves the scaler as it was.
    const size_t margin = 2 * static_cast<size_t>(effectivePixelFactor) + 2;
    const size_t entries = static_cast<size_t>(outPixels) + margin;
    try {
        // Growing a vector keeps its old entries, which may hold a half-finished output line from
        // the band before; new entries start at 0.
        accumulators.resize(static_cast<size_t>(planes));
        for (auto& a : accumulators)
            if (a.size() < entries)
                a.resize(entries, 0);
        // Planar input is expanded one plane at a time and reuses the same line; interleaved input
        // needs room for all its planes at once.
        if (bitsPerPixel == 1)
            expandedLine.resize(static_cast<size_t>(inPixels) * static_cast<size_t>(values));
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // Runs for the first band only. The origins carry the line in the low half and the pixel in
    // the high half, matching packOrigin in the process context.
    if (fresh) {
        const auto low = [](uint64_t o) { return static_cast<uint32_t>(o & 0xFFFFFFFFu); };
        const auto high = [](uint64_t o) { return static_cast<uint32_t>(o >> 32); };
        lineTable.startPhases(low(inputOrigin), low(outputOrigin));
        pixelTable.startPhases(high(inputOrigin), high(outputOrigin));
        // The fixed groups assume that every line starts on a group boundary, which a start phase
        // other than 0 breaks.
        if (lineTable.startPhase != 0 || pixelTable.startPhase != 0)
            fastRatio.ratioIndex = 0;
        lineUnits = lineTable.inputUnits;
        // Reciprocal of a full output pixel's area, computed once so that pixels away from the
        // edges need no division.
        multiplier = multiplierOf(static_cast<uint64_t>(lineTable.inputUnits) * pixelTable.inputUnits);
        nextInputLine = inputWindow.ySpan().first();
        // scaleLinesEnlarge keeps the end of the current output line as its phase, not the start,
        // so one output line's length is added.
        if (lineTable.direction() == 2)
            lineTable.phase += static_cast<int32_t>(lineTable.inputUnits);
    }
    // Counts from the top of this band's output window, while nextInputLine keeps its place across
    // bands.
    outputLineIndex = 0;
    complete = 0;
    const int r = lineTable.direction() == 2 ? scaleLinesEnlarge() : scaleLinesReduce();
    // Success alone does not mean the input is used up: when the output window was cut short, the
    // caller must come back with the same input.
    if (r == 1)
        complete = nextInputLine > inputWindow.ySpan().last() ? 1 : 0;
    fresh = 0;
    return r;
}

int ScalerAreaMap::scaleLinesReduce()
{
    const int32_t n = static_cast<int32_t>(lineTable.outputUnits), d = static_cast<int32_t>(lineTable.inputUnits);
    const int32_t inFirst = inputWindow.ySpan().first(), inLast = inputWindow.ySpan().last();
    const bool outHas = spanCount(outputWindow.ySpan()) > 0;
    // Without output lines the whole band is only accumulated, and accumulateLine fails if one of
    // its lines would complete an output line.
    int32_t start = nextInputLine, end = inLast, lastNeeded = inLast;
    if (outHas) {
        int32_t firstNeeded = 0;
        mapInverse(1, outputWindow.ySpan().first(), outputWindow.ySpan().last(), firstNeeded, lastNeeded);
        // Lines may not be skipped: the output line before would miss them.
        if (firstNeeded > start)
            return 0;
        end = std::min(lastNeeded, inLast);
    }
    // The next line must lie in this band. An empty range is accepted only in the last band, where
    // the bottom edge may still have to be written.
    if (start < inFirst || (start > end && !lastBand))
        return 0;
    int32_t p = lineTable.phase;
    // At a start phase, the part of the output line before the first input line is given to that
    // first line, so the weights still add up.
    if (fresh && p != 0 && start <= end) {
        p += n;
        if (accumulateLine(start, static_cast<uint32_t>(p), 0, false, lineUnits) != 1)
            return 0;
        ++start;
    }
    for (int32_t i = start; i <= end; ++i) {
        p += n;
        int r;
        // The line reaches the end of the output line: n - p units finish it and the remaining p
        // open the next one. When p is 0 nothing is carried.
        if (p >= d) {
            p -= d;
            r = accumulateLine(i, static_cast<uint32_t>(n - p), static_cast<uint32_t>(p), true, lineUnits);
        } else {
            r = accumulateLine(i, static_cast<uint32_t>(n), 0, false, lineUnits);
        }
        if (r != 1)
            return r;
    }
    // Bottom edge: the last output line covers only the weight p; it is the mean of that.
    if (lastBand && outHas && lastNeeded > inLast && p > 0) {
        fastRatio.ratioIndex = 0;
        // Weight 0 adds nothing to the sums; the call only writes them, divided by the p units
        // gathered. At half size, the fifth of 5 lines forms the third output line alone and p is
        // 1.
        if (accumulateLine(inLast, 0, 0, true, static_cast<uint32_t>(p)) != 1)
            return 0;
        p = 0;
    }
    lineTable.phase = p;
    nextInputLine = std::max(nextInputLine, end + 1);
    return 1;
}

int ScalerAreaMap::scaleLinesEnlarge()
{
    const int32_t n = static_cast<int32_t>(lineTable.outputUnits), d = static_cast<int32_t>(lineTable.inputUnits);
    const int32_t inLast = inputWindow.ySpan().last();
    int32_t e = lineTable.phase, s = lineTable.splitState, i = nextInputLine;
    const int32_t outCount = spanCount(outputWindow.ySpan());
    const auto share = [&](int32_t v) { return static_cast<uint32_t>(v); };
    for (int32_t o = 0; o < outCount;) {
        int r;
        if (i > inLast) {
            // The image ends inside this output line: it holds only the share already added.
            if (s == 0 && lastBand) {
                fastRatio.ratioIndex = 0;
                // Of the d units, e - n lie below the image, so the sums are divided by the rest.
                // Setting s to 1 lets this happen once; a further output line fails.
                r = accumulateLine(inLast, 0, 0, true, share(d - (e - n)));
                s = 1;
                ++o;
                if (r != 1)
                    return r;
                continue;
            }
            return 0;
        }
        if (e < n) {
            // The output line lies wholly inside line i, which stays current for the next one.
            r = accumulateLine(i, share(d), 0, true, lineUnits);
            e += d;
            ++o;
        } else if (e == n) {
            // Both lines end together, so the next output line starts at the top of the next input
            // line and ends at d.
            r = accumulateLine(i, share(d), 0, true, lineUnits);
            ++i;
            e = d;
            ++o;
        } else if (s == 1) {
            // v units reach past line i. Only d - v are added now, and nothing is written until
            // the next line supplies v.
            const int32_t v = e - n;
            if (lastBand && i == inLast) {
                // Bottom edge: the last output line reaches past the image; it is the mean of what
                // it covers.
                fastRatio.ratioIndex = 0;
                r = accumulateLine(i, share(d - v), 0, true, share(d - v));
                ++o;
            } else {
                r = accumulateLine(i, share(d - v), 0, false, lineUnits);
                s = 0;
            }
            ++i;
        } else {
            // Second part of the split line: the first v units of line i complete it, and the next
            // output line ends d units further down.
            const int32_t v = e - n;
            r = accumulateLine(i, share(v), 0, true, lineUnits);
            ++o;
            s = 1;
            e = v + d;
        }
        if (r != 1)
            return r;
    }
    // An output line that starts in the band's last line and ends in the next band takes this
    // line's share now: the next band holds only the rest, and the band counts as used up.
    if (!lastBand && i == inLast && s == 1 && e > n) {
        if (accumulateLine(i, share(d - (e - n)), 0, false, lineUnits) != 1)
            return 0;
        // State 0 makes the next band continue with the second part. Without this step the line
        // would count as unused and scaleBand would not report the band as complete.
        s = 0;
        ++i;
    }
    lineTable.phase = e;
    lineTable.splitState = s;
    nextInputLine = i;
    return 1;
}

// Feeds one input line to every plane with the same two weights. The accumulators hold the current
// output line; an emit writes it and leaves the share of the following one in its place.
int ScalerAreaMap::accumulateLine(int32_t line, uint32_t a, uint32_t b, bool emit, uint32_t lineWeight)
{
    const int32_t inFirst = inputWindow.ySpan().first();
    if (line < inFirst || line > inputWindow.ySpan().last())
        return 0;
    // Refuses before any sum changes when the output window has no line left to write.
    if (emit && outputLineIndex >= spanCount(outputWindow.ySpan()))
        return 0;
    const uint8_t* in = inputData + static_cast<size_t>(line - inFirst) * static_cast<size_t>(inputStride);
    uint8_t* out = outputData + static_cast<size_t>(outputLineIndex) * static_cast<size_t>(outputStride);
    const size_t inPixels = static_cast<size_t>(spanCount(inputWindow.xSpan()));
    const auto expand = [&](const uint8_t* bits, size_t count) {
        // The most significant bit is the leftmost pixel: 0xA0 becomes 255, 0, 255 and five zeros.
        // Full-scale values let the averaging code treat both depths alike.
        for (size_t j = 0; j < count; ++j)
            expandedLine[j] = (bits[j >> 3] >> (7 - (j & 7))) & 1 ? 255 : 0;
        return expandedLine.data();
    };
    int r = 1;
    if (layout == 2) {
        // Planar lines hold their planes one after another, a plane stride apart. The expanded
        // line is overwritten for each plane, so a plane must be finished before the next is
        // expanded.
        for (int32_t k = 0; k < planes && r == 1; ++k) {
            const uint8_t* plane = in + static_cast<size_t>(k) * static_cast<size_t>(inputPlaneStride);
            if (bitsPerPixel == 1)
                plane = expand(plane, inPixels);
            r = accumulatePlane(plane, 1, accumulators[static_cast<size_t>(k)].data(),
                out ? out + static_cast<size_t>(k) * static_cast<size_t>(outputPlaneStride) : nullptr, 1, a, b, emit,
                lineWeight);
        }
    } else {
        const uint8_t* values = bitsPerPixel == 1 ? expand(in, inPixels * static_cast<size_t>(planes)) : in;
        // Interleaved planes share one line: each starts k values in and steps by the plane count.
        for (int32_t k = 0; k < planes && r == 1; ++k)
            r = accumulatePlane(values + k, planes, accumulators[static_cast<size_t>(k)].data(),
                out ? out + k : nullptr, planes, a, b, emit, lineWeight);
    }
    // Advances only after the planes are done, since they all write to the same output line.
    if (emit)
        ++outputLineIndex;
    return r;
}

// Adds one line of one plane. Each input pixel is worth n units and each output pixel covers d,
// and the horizontal sum h is then weighted by the line share. Returns 0 when the input pixels do
// not suffice for the output window.
int ScalerAreaMap::accumulatePlane(const uint8_t* in, int32_t step, uint32_t* acc, uint8_t* out, int32_t outStep,
    uint32_t a, uint32_t b, bool emit, uint32_t lineWeight)
{
    const int32_t d = static_cast<int32_t>(pixelTable.inputUnits), n = static_cast<int32_t>(pixelTable.outputUnits);
    const int32_t inCount = spanCount(inputWindow.xSpan()), outCount = spanCount(outputWindow.xSpan());
    const auto x = [&](int32_t j) { return static_cast<uint32_t>(in[static_cast<size_t>(j) * static_cast<size_t>(step)]); };
    // One output pixel: h its horizontal sum over the pixel weight w it covers.
    const auto put = [&](int32_t k, uint32_t h, int32_t w) {
        const uint32_t t = a * h + acc[k];
        if (!emit) {
            acc[k] = t;
            return;
        }
        // The stored reciprocal fits only a pixel covering its full width and height; one cut off
        // by the right or bottom edge is divided by its own smaller area.
        const uint64_t m = w == d && lineWeight == lineUnits
            ? multiplier
            : multiplierOf(static_cast<uint64_t>(lineWeight) * static_cast<uint32_t>(w));
        out[static_cast<size_t>(k) * static_cast<size_t>(outStep)] = static_cast<uint8_t>(scaled(t, m));
        // Replaces the finished sum rather than adding to it, so the accumulator starts the next
        // output line with just the carried share.
        acc[k] = b * h;
    };
    if (d == n) {
        if (outCount > inCount)
            return 0;
        for (int32_t k = 0; k < outCount; ++k)
            put(k, x(k), d);
        return 1;
    }
    int32_t q = pixelTable.phase;
    // A fixed ratio (phase 0 at every line start) takes whole groups first; the general rule
    // below continues from the first pixel after them, again at phase 0.
    int32_t j = 0, k0 = 0;
    // Used only when the line begins at phase 0 and no edge or start phase has cleared the ratio.
    if (fastRatio.ratioIndex != 0 && q == 0 && fastEnabled) {
        // Counts the groups that fit both sides. At 3 to 2 with 10 input and 6 output pixels that
        // is 3, leaving j at 9 and k0 at 6.
        const int32_t groups = std::min(inCount / static_cast<int32_t>(fastRatio.inputCount),
            outCount / static_cast<int32_t>(fastRatio.outputCount));
        if (groups > 0) {
            const auto putFull = [&](int32_t k, uint32_t h) { put(k, h, d); };
            // The template arguments must agree with the inputCount and outputCount of the same
            // index, because the group count and the resume position come from those. Indexes 1 to
            // 9 enlarge, the others reduce.
            switch (fastRatio.ratioIndex) {
            case 1: fixedGroups<5, 6>(groups, x, putFull); break;
            case 2: fixedGroups<4, 5>(groups, x, putFull); break;
            case 3: fixedGroups<3, 4>(groups, x, putFull); break;
            case 4: fixedGroups<2, 3>(groups, x, putFull); break;
            case 5: fixedGroups<1, 2>(groups, x, putFull); break;
            case 6: fixedGroups<2, 5>(groups, x, putFull); break;
            case 7: fixedGroups<3, 8>(groups, x, putFull); break;
            case 8: fixedGroups<1, 3>(groups, x, putFull); break;
            case 9: fixedGroups<1, 4>(groups, x, putFull); break;
            case 10: fixedGroups<5, 1>(groups, x, putFull); break;
            case 11: fixedGroups<4, 1>(groups, x, putFull); break;
            case 12: fixedGroups<3, 1>(groups, x, putFull); break;
            case 13: fixedGroups<5, 2>(groups, x, putFull); break;
            case 14: fixedGroups<2, 1>(groups, x, putFull); break;
            case 15: fixedGroups<5, 3>(groups, x, putFull); break;
            case 16: fixedGroups<3, 2>(groups, x, putFull); break;
            case 17: fixedGroups<4, 3>(groups, x, putFull); break;
            default: fixedGroups<5, 4>(groups, x, putFull); break;
            }
            j = groups * static_cast<int32_t>(fastRatio.inputCount);
            k0 = groups * static_cast<int32_t>(fastRatio.outputCount);
        }
    }
    if (d > n) {
        uint32_t f = 0;
        // The first input pixel also takes the weight of the phase before it, as the first line
        // does in scaleLinesReduce.
        if (q != 0) {
            q += n;
            f = static_cast<uint32_t>(q) * x(0);
            j = 1;
        }
        for (int32_t k = k0; k < outCount;) {
            if (j >= inCount) {
                // Right edge: the last output pixel covers only the weight q.
                if (q > 0 && k == outCount - 1) {
                    put(k, f, q);
                    return 1;
                }
                return 0;
            }
            // At 3 to 2 (n = 2, d = 3) the sums are 2 x0 + x1 and x1 + 2 x2: pixel 1 is split, its
            // first unit closing output pixel 0 and its second opening output pixel 1.
            const uint32_t v = x(j++);
            q += n;
            if (q < d) {
                f += static_cast<uint32_t>(n) * v;
            } else {
                q -= d;
                f += static_cast<uint32_t>(n - q) * v;
                put(k++, f, d);
                f = static_cast<uint32_t>(q) * v;
            }
        }
        return 1;
    }
    for (int32_t k = k0; k < outCount; ++k) {
        if (j >= inCount)
            return 0;
        // Single plane: output pixels whose input pixel, next input pixel and accumulator are all
        // 0 stay 0 with an accumulator of 0; the run is passed over with the phase alone.
        if (step == 1 && acc[k] == 0 && in[j] == 0 && j + 1 < inCount && in[j + 1] == 0) {
            // Finds the end of the zero run. The loop below stops while j + 1 is still inside it,
            // because an output pixel may reach into the next input pixel.
            int32_t end = j + 2;
            while (end < inCount && in[end] == 0)
                ++end;
            const int32_t first = k;
            while (k < outCount && j + 1 < end && acc[k] == 0) {
                q += d;
                if (q > n) {
                    q -= n;
                    ++j;
                }
                ++k;
            }
            // The accumulators need no write: they are 0 already, and a share of a zero sum is 0
            // too.
            if (emit)
                std::fill(out + first * outStep, out + k * outStep, uint8_t { 0 });
            // Cancels the loop's own increment, since k already stands on the first pixel not
            // passed over. At least one was, so the loop moves on.
            --k;
            continue;
        }
        const uint32_t c = x(j);
        q += d;
        // At 2 to 3 (n = 3, d = 2) the phases give 2 x0, x0 + x1 and 2 x1. An output pixel ending
        // exactly on a border (q == n) does not advance j; the next one does, giving the old pixel
        // weight 0.
        if (q > n) {
            q -= n;
            if (j + 1 >= inCount) {
                // Right edge: the output pixel reaches past the last input pixel.
                if (k != outCount - 1 || q >= d)
                    return 0;
                put(k, static_cast<uint32_t>(d - q) * c, d - q);
                return 1;
            }
            put(k, static_cast<uint32_t>(d - q) * c + static_cast<uint32_t>(q) * x(j + 1), d);
            ++j;
        } else {
            put(k, static_cast<uint32_t>(d) * c, d);
        }
    }
    return 1;
}
