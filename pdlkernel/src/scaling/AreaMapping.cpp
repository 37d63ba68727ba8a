/*
 * Reduces bilevel planes by weighting each source pixel by its overlap with a target pixel.
 * setScaleFactors turns the factors into one repeating weight table per axis, and the window
 * methods use the same tables to convert between source and target indices. scaleWindows passes a
 * plane through runPlane, mapLines and sumLinePixels to get grey lines, which the diffuser turns
 * into bits. linePhase and the line cache carry an unfinished target line from one band to the
 * next. The factors must be set and prepareMapping called before a weighted reduction, since
 * scaleWindows writes nothing without a diffuser.
 */
#include "scaling/AreaMapping.h"

#include "scaling/AreaMapTables.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// For a positive b the result is never negative, unlike that of %: mod(-3, 8) is 5, so it can
// index a table or a bit even for positions before the origin.
int64_t mod(int64_t a, int64_t b) { return ((a % b) + b) % b; }

} // namespace

AreaMapping::AreaMapping()
{
    verticalFactor = 0.0f;
    horizontalFactor = 0.0f;
}

AreaMapping::~AreaMapping() = default;

// ---------------------------------------------------------------------------------------------
// Tables

void AreaMapping::computePeriods(int32_t a, int32_t& span, int32_t& sourcePeriod, int32_t& targetPeriod)
{
    // span is the upper limit of source pixels that one target pixel touches: the whole quotient,
    // one more for a start inside a pixel, and another when the division leaves a remainder. For
    // 0.75 (a = 3072) it is 1 + 2 = 3.
    const int32_t q = 4096 / a;
    const int32_t b = (4096 % a) * 4096 / a;
    span = q + (b != 0 ? 2 : 1);
    // d is the factor in thousandths, kept at 1 or more because it is a divisor below. Reducing d
    // / 1000 gives the periods: 0.75 has d = 750 and e = 250, so 4 source pixels make 3 target
    // pixels.
    const int32_t d = std::max((a * 1000 + 2048) >> 12, 1);
    const int32_t e = 1000 % d != 0 ? static_cast<int32_t>(gcd(static_cast<uint32_t>(1000 % d), static_cast<uint32_t>(d))) : d;
    sourcePeriod = 1000 / e;
    targetPeriod = d / e;
}

// Lengths are counted in units where a source pixel measures t and a target pixel s, so overlaps
// are whole numbers and an entry that fits in span sums to s. With s = 4 and t = 3 the entries are
// {3, 1}, {2, 2} and {1, 3}.
void AreaMapping::buildWeightTable(int32_t s, int32_t t, int32_t span, uint16_t* table)
{
    int32_t carry = 0;
    for (int32_t k = 0; k < t; ++k) {
        uint16_t* entry = table + k * (span + 1);
        int32_t remaining = s, count = 0;
        const auto push = [&](int32_t weight) {
            // Weights past span are dropped, and the stored count is cut to match, so an entry
            // cannot run into the next one.
            if (count < span)
                entry[1 + count] = static_cast<uint16_t>(weight);
            ++count;
        };
        // The source pixel cut by the previous entry's end comes first, with what is left of it.
        // After a carry of 1 with t = 3 it weighs 2, and 4 + 1 - 3 = 2 units remain to be filled.
        if (carry != 0) {
            push(t - carry);
            remaining = s + carry - t;
        }
        while (remaining > 0) {
            if (remaining < t) {
                push(remaining);
                carry = remaining;
                remaining = 0;
            } else {
                push(t);
                carry = 0;
                remaining -= t;
            }
        }
        entry[0] = static_cast<uint16_t>(std::min(count, span));
    }
}

int32_t AreaMapping::Axis::count(int64_t t) const
{
    return table[static_cast<size_t>(mod(t, targetPeriod) * (span + 1))];
}

int64_t AreaMapping::Axis::firstSource(int64_t t) const
{
    // Inside a period neighbouring entries share a source pixel, so each starts n - 1 pixels after
    // the one before. Nothing is shared across a period's end. With S = 4 and T = 3, targets 0 to
    // 3 start at sources 0, 1, 2 and 4.
    const int64_t q = t / targetPeriod, r = t % targetPeriod;
    return int64_t { sourcePeriod } * q + (r > 0 ? prefix[static_cast<size_t>(r)] : 0);
}

int64_t AreaMapping::Axis::targetOf(int64_t x) const
{
    const int64_t q = x / sourcePeriod, r = x % sourcePeriod;
    int64_t m = 0;
    if (r > 0) {
        m = 1;
        while (m < targetPeriod && prefix[static_cast<size_t>(m)] < r)
            ++m;
    }
    return int64_t { targetPeriod } * q + m;
}

void AreaMapping::setScaleFactors(float vertical, float horizontal)
{
    // The comparison uses the factors as requested, before rounding, so repeating a request does
    // not rebuild the tables.
    if (vertical == m_vertical && horizontal == m_horizontal)
        return;
    m_vertical = vertical;
    m_horizontal = horizontal;
    // The periods are derived from thousandths, so the factor is first rounded to them, half up:
    // 0.3336 becomes 0.334.
    const auto round = [](float f) {
        if (!(f >= 0.01f))
            f = 0.01f; // also a factor that is not a number
        if (!(f <= 1.0e6f))
            f = 1.0e6f;
        const double thousandths = static_cast<double>(f) * 1000.0;
        double whole = std::floor(thousandths);
        if (thousandths - whole >= 0.5)
            whole += 1.0;
        return static_cast<float>(whole / 1000.0);
    };
    verticalFactor = round(vertical);
    horizontalFactor = round(horizontal);
    const auto fixed = [](float f) { return saturatingInt(static_cast<double>(f * 4096.0f) + 0.5); };
    // lineFixed and pixelFixed keep their own copies because enlarging() still reads them after
    // the enlargement branch has zeroed the other two.
    verticalFixed = lineFixed = fixed(verticalFactor);
    horizontalFixed = pixelFixed = fixed(horizontalFactor);
    if (enlarging()) {
        // Enlargement has no overlap weights: subsampling and duplication scale instead.
        const float v = verticalFactor, h = horizontalFactor;
        verticalFixed = horizontalFixed = 0;
        Sw1bScalor::setScaleFactors(v, h);
        return;
    }
    lineWhole = verticalFixed >> 12;
    pixelWhole = horizontalFixed >> 12;
    buildTables();
}

void AreaMapping::buildTables()
{
    // The order matters: the periods size the table, and the prefix sums read their counts from
    // the finished table.
    for (auto [axis, fixed] : { std::pair { &lines, lineFixed }, std::pair { &pixels, pixelFixed } }) {
        computePeriods(fixed, axis->span, axis->sourcePeriod, axis->targetPeriod);
        axis->table.assign(static_cast<size_t>((axis->span + 1) * axis->targetPeriod), 0);
        buildWeightTable(axis->sourcePeriod, axis->targetPeriod, axis->span, axis->table.data());
        axis->prefix.assign(static_cast<size_t>(axis->targetPeriod) + 1, 0);
        for (int32_t k = 0; k < axis->targetPeriod; ++k)
            axis->prefix[static_cast<size_t>(k) + 1] = axis->prefix[static_cast<size_t>(k)] + axis->count(k) - 1;
    }
    // This is the weight of a fully inked target pixel. A source period is at most 1000, so a row
    // sum fits 16 bits, and area x 255 (at most 255,000,000) fits 32.
    area = lines.sourcePeriod * pixels.sourcePeriod;
}

void AreaMapping::prepareMapping()
{
    diffuser = std::make_unique<ErrorDiffuser>(mappingMode == 2 || mappingMode == 3 ? mappingMode : 3);
    // Makes the next runPlane lay out its buffers afresh and forget lines cached by an earlier
    // run.
    buffersPending = 1;
}

// ---------------------------------------------------------------------------------------------
// Windows

void AreaMapping::computeTargetWindow()
{
    if (enlarging()) {
        SubsamplingDuplication::computeTargetWindow();
        return;
    }
    // Each end is the target index its source index reaches (a source index shared with the
    // index before belongs to that earlier target index): G(x) - 1 with G(x) = T (x div S) + m, m
    // the leading entries (at least 1) whose counts less one reach x mod S. The target lines of a
    // band end before the line its last source line only begins; an end line of 0 counts as 1.
    const RasterBlock& in = *inputRaster;
    const auto reached = [](const Axis& a, int64_t x) { return a.targetOf(x) - (x % a.sourcePeriod > 0 ? 1 : 0); };
    targetWindow.firstLine = static_cast<int32_t>(reached(lines, in.windowFirstLine) + in.originLine);
    targetWindow.endLine
        = static_cast<int32_t>(reached(lines, int64_t { in.windowFirstLine } + in.windowLines) + in.originLine);
    if (targetWindow.endLine == 0)
        targetWindow.endLine = 1;
    targetWindow.firstPixel = static_cast<int32_t>(reached(pixels, in.windowFirstPixel) + in.originPixel);
    targetWindow.endPixel
        = static_cast<int32_t>(reached(pixels, int64_t { in.windowFirstPixel } + in.windowPixels) + in.originPixel);
}

int AreaMapping::clipToBuffer(const ScaleWindow& window, const RasterBlock& block, ScaleWindow& out)
{
    if (enlarging())
        return ScalingAlgorithms::clipToBuffer(window, block, out);
    const bool force = window.firstLine == window.endLine || (window.firstLine < 0 && window.endLine == 0);
    if (!force)
        return ScalingAlgorithms::clipToBuffer(window, block, out);
    const int32_t firstLine = block.originLine + block.windowFirstLine;
    const int32_t firstPixel = block.originPixel + block.windowFirstPixel;
    ScaleWindow r;
    r.firstLine = std::max(window.firstLine, firstLine);
    r.firstPixel = std::max(window.firstPixel, firstPixel);
    r.endLine = std::min(window.endLine, firstLine + block.windowLines);
    r.endPixel = std::min(window.endPixel, firstPixel + block.windowPixels);
    out = r;
    return 1;
}

void AreaMapping::computeSourceWindow()
{
    if (enlarging()) {
        SubsamplingDuplication::computeSourceWindow();
        return;
    }
    const RasterBlock& in = *inputRaster;
    const int64_t t0 = clippedTargetWindow.firstLine - in.originLine, t1 = clippedTargetWindow.endLine - in.originLine;
    const int64_t u0 = clippedTargetWindow.firstPixel - in.originPixel;
    const int64_t u1 = clippedTargetWindow.endPixel - in.originPixel;
    sourceWindow.firstLine = static_cast<int32_t>(lines.firstSource(t0) + in.originLine);
    sourceWindow.endLine = static_cast<int32_t>(lines.firstSource(t1) + lines.count(t1) - 1 + in.originLine);
    sourceWindow.firstPixel = static_cast<int32_t>(pixels.firstSource(u0) + in.originPixel);
    sourceWindow.endPixel = static_cast<int32_t>(pixels.firstSource(u1) + pixels.count(u1) - 1 + in.originPixel);
    // The phase is taken from the window once; after that mapLines advances it from band to band.
    // It is a cell offset into the table, not an entry number.
    if (phasePending == 1) {
        linePhase = static_cast<int32_t>(mod(t0, lines.targetPeriod) * (lines.span + 1));
        phasePending = 0;
    }
}

// ---------------------------------------------------------------------------------------------
// The run

void AreaMapping::scaleWindows()
{
    if (enlarging()) {
        SubsamplingDuplication::scaleWindows();
        return;
    }
    if (lines.sourcePeriod == 1 && lines.targetPeriod == 1 && pixels.sourcePeriod == 1 && pixels.targetPeriod == 1) {
        sourceFirstBit = inputRaster->bitOffset;
        copyWindows();
        return;
    }
    const uint8_t mode = blitter.mergeMode;
    if (!diffuser || (mode != 1 && mode != 5) || targetPixelCount <= 0)
        return;
    diffuser->setWidth(targetPixelCount);
    diffuser->setBitOffset(targetBitPhase);
    diffuser->setClipOffset(firstTargetPixelRel);
    const RasterBlock& in = *inputRaster;
    const RasterBlock& out = *outputRaster;
    // The start moves by whole bytes, and sumLinePixels and copyToCache work out the remaining
    // bits themselves: relative pixel 13 is byte 1, bit 5.
    const int64_t byteOffset = (int64_t { sourceWindow.firstPixel } - in.originPixel) / 8;
    if (byteOffset < 0)
        return;
    m_linesLeft = targetLineCount;
    if (in.planeLayout == 2) {
        runPlane(in.plane[0] + byteOffset, out.plane[0] + targetByteOffset);
        return;
    }
    for (int p = 0; p < 3; ++p)
        if (in.plane[p] != nullptr && out.plane[p] != nullptr)
            runPlane(in.plane[p] + byteOffset, out.plane[p] + targetByteOffset);
}

void AreaMapping::layOutBuffers(int32_t width, int32_t stride)
{
    targetWidth = width;
    m_grey.assign(static_cast<size_t>(width) + 1, 0);
    m_cacheStride = stride;
    m_cache.assign(static_cast<size_t>(stride) * static_cast<size_t>(lines.span), 0);
    m_rowSums.assign(static_cast<size_t>(std::max(lines.span, 1)), std::vector<uint16_t>(static_cast<size_t>(width) + 2));
    // The diffuser's lines are laid out for the full buffer width, then its width goes back to
    // that of the current band.
    diffuser->setWidth(width);
    m_diffuserLines.assign(3 * (4 * static_cast<size_t>(width) + 8) + 4, 0);
    uint32_t used = 0;
    diffuser->layOut(m_diffuserLines.data(), used);
    diffuser->setWidth(targetPixelCount);
}

void AreaMapping::runPlane(const uint8_t* band, uint8_t* target)
{
    if (mappingMode != 2 && mappingMode != 3)
        return;
    const RasterBlock& in = *inputRaster;
    // The buffers are laid out at the first band, and again when a wider band or a longer
    // source line arrives, so they are never overrun.
    if (buffersPending || targetPixelCount > targetWidth || inputStride > m_cacheStride
        || m_rowSums.size() < static_cast<size_t>(lines.span)) {
        const bool first = buffersPending != 0;
        layOutBuffers(first ? clippedTargetWindow.endPixel - clippedTargetWindow.firstPixel
                            : std::max(targetWidth, targetPixelCount),
            std::max(inputStride, m_cacheStride));
        if (first)
            cacheValid = 0;
        buffersPending = 0;
    }
    const int32_t n = lines.table[static_cast<size_t>(linePhase)];
    const int64_t cached = cacheValid ? cacheLastLine - cacheFirstLine + 1 : 0;
    int64_t available = int64_t { sourceWindow.endLine } - sourceWindow.firstLine;
    const int64_t r0 = int64_t { sourceWindow.firstLine } - in.originLine - in.windowFirstLine;
    const int64_t firstRel = int64_t { sourceWindow.firstLine } - in.originLine;
    // Even with the cached lines there are too few for one target line, so the new ones are
    // appended and wait. At 0.25 a target line needs 4 source lines, so a band of 2 on an empty
    // cache ends here.
    if (cached + available < n) {
        if (available > 0) {
            copyToCache(static_cast<int32_t>(cached), firstRel, firstRel + available - 1, band);
            if (!cacheValid) {
                cacheFirstLine = static_cast<int32_t>(firstRel);
                cacheValid = 1;
            }
            cacheLastLine = static_cast<int32_t>(cacheFirstLine + cached + available - 1);
        }
        return;
    }
    int64_t skip = 0;
    if (cacheValid) {
        // The band supplies the lines still missing, and the target line that straddles the two
        // bands is mapped from the cache.
        const int64_t needed = n - cached;
        if (needed > 0)
            copyToCache(static_cast<int32_t>(cached), firstRel, firstRel + needed - 1, band);
        skip = needed;
        // True means that the last line used also begins the next target line. Stepping back by
        // one reads it again from the band, because a new mapLines call does not reuse earlier row
        // sums.
        if (mapLines(n, m_cache.data(), target))
            skip -= 1;
        available -= skip;
    }
    if (r0 + skip >= 0)
        mapLines(available, band + (r0 + skip) * inputStride, target);
    int64_t first = 0, last = 0;
    // Lines at the band's end that belong to an unfinished target line are saved from place 0 for
    // the next band.
    cacheValid = findCacheRange(first, last);
    if (cacheValid) {
        copyToCache(0, first, last, band);
        cacheFirstLine = static_cast<int32_t>(first);
        cacheLastLine = static_cast<int32_t>(last);
    }
}

// Maps target lines while enough source lines and window lines remain, moving target forward.
// Returns whether the last source line used is shared with the next target line.
bool AreaMapping::mapLines(int64_t available, const uint8_t* line, uint8_t*& target)
{
    bool shared = false;
    int32_t previous = 0;
    const size_t cells = static_cast<size_t>(lines.span) + 1;
    const size_t length = lines.table.size();
    const bool fromCache = line == m_cache.data();
    const int32_t stride = fromCache ? m_cacheStride : inputStride;
    while (m_linesLeft > 0) {
        const int32_t n = lines.table[static_cast<size_t>(linePhase)];
        if (n <= 0 || available < n)
            break;
        // The shared source line was already summed as the last row, so it becomes row 0 and
        // summing goes on at row 1.
        if (shared)
            std::swap(m_rowSums[static_cast<size_t>(previous) - 1], m_rowSums[0]);
        for (int32_t e = shared ? 1 : 0; e < n; ++e) {
            sumLinePixels(line, m_rowSums[static_cast<size_t>(e)].data());
            line += stride;
        }
        for (int32_t i = 0; i < targetPixelCount; ++i) {
            uint32_t sum = 0;
            for (int32_t e = 0; e < n; ++e)
                sum += uint32_t { lines.table[static_cast<size_t>(linePhase) + 1 + static_cast<size_t>(e)] }
                    * m_rowSums[static_cast<size_t>(e)][static_cast<size_t>(i)];
            // With 0.75 on both axes area is 16. If just the source pixel with weights 3 and 3 is
            // inked, the sum is 9 and the grey 9 x 255 / 16 = 143.
            m_grey[static_cast<size_t>(i)] = static_cast<uint8_t>(sum * 255u / static_cast<uint32_t>(area));
        }
        diffuser->diffuseLine(m_grey.data(), target);
        target += outputStride;
        --m_linesLeft;
        // At the table's end the period closes on a source line boundary, so the next target line
        // starts with a fresh line.
        const size_t next = static_cast<size_t>(linePhase) + cells;
        if (next == length) {
            linePhase = 0;
            shared = false;
        } else {
            linePhase = static_cast<int32_t>(next);
            shared = true;
        }
        previous = n;
        // A shared line stays counted as available, since the next target line needs it too.
        available -= n - (shared ? 1 : 0);
    }
    return shared;
}

void AreaMapping::sumLinePixels(const uint8_t* line, uint16_t* row) const
{
    const RasterBlock& in = *inputRaster;
    const int64_t start = mod(int64_t { sourceWindow.firstPixel } - in.originPixel, 8);
    const int64_t count = int64_t { sourceWindow.endPixel } - sourceWindow.firstPixel;
    const int64_t lineBits = int64_t { inputStride } * 8;
    const size_t capacity = static_cast<size_t>(targetWidth) + 2;
    // Positions outside the line's stride read as no ink.
    const auto bit = [&](int64_t i) { return i >= 0 && i < lineBits ? (line[i >> 3] >> (7 - (i & 7))) & 1 : 0; };
    const size_t cells = static_cast<size_t>(pixels.span) + 1;
    int64_t position = start;
    size_t produced = 0;
    const auto value = [&](int32_t k, int32_t pixelsUsed) {
        const uint16_t* entry = pixels.table.data() + static_cast<size_t>(k) * cells;
        uint32_t v = 0;
        for (int32_t j = 0; j < pixelsUsed; ++j)
            if (bit(position + j))
                v += entry[1 + j];
        if (produced < capacity)
            row[produced++] = static_cast<uint16_t>(v);
    };
    const int64_t periods = count / pixels.sourcePeriod;
    for (int64_t p = 0; p < periods; ++p) {
        for (int32_t k = 0; k < pixels.targetPeriod; ++k) {
            const int32_t n = pixels.table[static_cast<size_t>(k) * cells];
            value(k, n);
            // The last pixel of an entry is also the first of the next, hence n - 1; the extra
            // step after the loop passes the unshared pixel at the period's end.
            position += n - 1;
        }
        position += 1;
    }
    int64_t rest = count % pixels.sourcePeriod;
    int32_t k = 0;
    // Entries that fit wholly in the rest are summed first; a last one may get fewer pixels than
    // it wants. With S = 4, T = 3 and a rest of 2, entry 0 takes both pixels and entry 1 just the
    // second.
    while (k < pixels.targetPeriod && pixels.table[static_cast<size_t>(k) * cells] <= rest) {
        const int32_t n = pixels.table[static_cast<size_t>(k) * cells];
        value(k, n);
        position += n - 1;
        rest -= n - 1;
        ++k;
    }
    if (rest > 0 && k < pixels.targetPeriod)
        value(k, static_cast<int32_t>(rest));
}

void AreaMapping::copyToCache(int32_t firstPlace, int64_t firstLine, int64_t lastLine, const uint8_t* band)
{
    const RasterBlock& in = *inputRaster;
    const int64_t bitOffset = mod(int64_t { sourceWindow.firstPixel } - in.originPixel, 8);
    // The row is copied from its byte boundary, leading bits included, so sumLinePixels can use
    // the same start bit for cached and band lines.
    const size_t bytes = std::min<size_t>(
        static_cast<size_t>((bitOffset + sourceWindow.endPixel - sourceWindow.firstPixel + 7) / 8),
        static_cast<size_t>(m_cacheStride));
    for (int64_t l = firstLine, place = firstPlace; l <= lastLine; ++l, ++place) {
        const int64_t row = l - in.windowFirstLine;
        if (place < 0 || place >= lines.span || row < 0 || row >= in.windowLines)
            continue; // never outside the cache or the band
        std::memcpy(m_cache.data() + place * m_cacheStride, band + row * inputStride, bytes);
    }
}

int AreaMapping::findCacheRange(int64_t& first, int64_t& last)
{
    const RasterBlock& in = *inputRaster;
    const int64_t lastLine = int64_t { in.windowFirstLine } + in.windowLines - 1;
    int64_t t = int64_t { clippedTargetWindow.endLine } - in.originLine - 1;
    int64_t g = lines.firstSource(t);
    const int64_t h = lines.count(t);
    // The window's last target line still lacks source lines, so everything from its first one is
    // kept.
    if (lastLine < g + h - 1) {
        first = g;
        last = lastLine;
        return 1;
    }
    t += 1;
    g = lines.firstSource(t);
    const int64_t l = lines.count(t);
    if (lastLine < g || lastLine >= g + l - 1)
        return 0;
    first = g;
    last = lastLine;
    return 1;
}
