#include "scaling/BlackPixelConservation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace {

float fraction(float v) { return v - std::floor(v); }

// The nine table ratios: source bytes and target bytes per group, bits per pattern and per entry.
struct TableCase {
    int32_t fixed;
    uint8_t sourceBytes, targetBytes, patternBits, entryBits;
};
constexpr TableCase TableCases[] = { { 819, 5, 1, 5, 1 }, { 1024, 4, 1, 8, 2 }, { 1365, 3, 1, 6, 2 },
    { 1638, 5, 2, 5, 2 }, { 2048, 2, 1, 8, 4 }, { 2458, 5, 3, 5, 3 }, { 2731, 3, 2, 6, 4 }, { 3072, 4, 3, 8, 6 },
    { 3277, 5, 4, 5, 4 } };

const TableCase* tableCase(int32_t fixed)
{
    for (const TableCase& c : TableCases)
        if (c.fixed == fixed)
            return &c;
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Windows and table

void BlackPixelConservation::reducedTargetRange(int32_t origin, int32_t first, int32_t count, float factor,
    int32_t* outFirst, int32_t* outEnd)
{
    *outFirst = saturatingInt(std::floor(static_cast<float>(first) * factor + static_cast<float>(origin)));
    *outEnd = saturatingInt(
        std::ceil(static_cast<float>(first + count) * factor + static_cast<float>(origin)));
}

void BlackPixelConservation::reducedSourceRange(int32_t origin, int32_t first, int32_t end, float factor,
    int32_t* outFirst, int32_t* outEnd)
{
    *outFirst = origin + saturatingInt(std::floor(static_cast<float>(first - origin) / factor));
    *outEnd = origin + saturatingInt(std::ceil(static_cast<float>(end - origin) / factor));
}

void BlackPixelConservation::computeSourcePixelSpan()
{
    if (pixelWhole == 0)
        sourcePixelSpan = std::min(inputRaster->windowPixels, sourceWindow.endPixel - sourceWindow.firstPixel);
    else
        SubsamplingDuplication::computeSourcePixelSpan();
}

void BlackPixelConservation::buildReductionTable(int patterns, uint8_t topBit, uint8_t lastBit)
{
    for (int p = 0; p < patterns && p < 2052; ++p) {
        int32_t d = pixelFraction - 4095;
        int position = lastBit;
        uint8_t entry = 0;
        for (int b = topBit; b >= 0; --b) {
            if (((p >> b) & 1) && position >= 0)
                entry = static_cast<uint8_t>(entry | (1u << position));
            if (d > 0) {
                --position;
                d -= 4096;
            }
            d += pixelFraction;
        }
        expansionTable[p] = entry;
    }
}

// ---------------------------------------------------------------------------------------------
// Line kernels

namespace {

// The target byte being filled: the pixels that received a group (`mask`) and each plane's OR of
// its groups (`value`, inside mask).
struct TargetByte {
    int64_t index = -1;
    uint8_t mask = 0;
    uint8_t value[4] {};
};

} // namespace

void BlackPixelConservation::reduceLine(
    Group group, Merge merge, int planes, const uint8_t* const sources[4], uint8_t* const targets[4])
{
    // The groups are merged into the target where they fall, a target byte at a time: each byte
    // is written once, when the groups have moved past it (the last one at the end of the line).
    const RasterBlock& in = *inputRaster;
    const int32_t count = targetPixelCount;
    const int64_t n = sourcePixelSpan;
    if (count <= 0 || n <= 0)
        return;
    const int64_t firstBit
        = int64_t { in.bitOffset } + sourceWindow.firstPixel - in.windowFirstPixel - in.originPixel;
    if (firstBit < 0)
        return;
    const uint32_t phase = targetBitPhase;
    const int64_t lineBits = int64_t { inputStride } * 8;

    // Replace: the first target pixel ORs where the keep mask covers it, the last one where the
    // last keep mask is 0xFF, unless the table covered the span or the last group filled bit 0.
    const uint8_t firstPixel = static_cast<uint8_t>(0x80u >> (phase & 7));
    const uint8_t keepFirst
        = merge == Merge::Replace && (blitter.srcFirstMask & firstPixel) != 0 ? firstPixel : uint8_t { 0 };
    const auto write = [&](const TargetByte& b, uint8_t keep) {
        const auto at = static_cast<size_t>(b.index);
        uint8_t ink = 0;
        uint8_t value[4] {};
        for (int p = 0; p < planes; ++p) {
            value[p] = b.value[p];
            ink = static_cast<uint8_t>(ink | value[p]);
        }
        // The checkerboard thins C, M, Y after the paint decision has seen the whole source.
        if (m_maskChromatic)
            for (int p = 0; p < planes && p < 3; ++p)
                value[p] = static_cast<uint8_t>(value[p] & inkMask);
        switch (merge) {
        case Merge::Or:
            for (int p = 0; p < planes; ++p)
                targets[p][at] = static_cast<uint8_t>(targets[p][at] | value[p]);
            break;
        case Merge::Replace: {
            if (b.index == 0)
                keep = static_cast<uint8_t>(keep | keepFirst);
            const auto replaced = static_cast<uint8_t>(b.mask & ~keep);
            for (int p = 0; p < planes; ++p)
                targets[p][at] = static_cast<uint8_t>((targets[p][at] & ~replaced) | value[p]);
            break;
        }
        case Merge::PaintInk:
            for (int p = 0; p < planes; ++p)
                targets[p][at] = static_cast<uint8_t>((targets[p][at] & ~ink) | value[p]);
            break;
        case Merge::PaintBlack:
            for (int p = 0; p < 3; ++p)
                targets[p][at] = static_cast<uint8_t>(targets[p][at] & ~ink);
            targets[3][at] = static_cast<uint8_t>(targets[3][at] | ink);
            break;
        }
    };

    int64_t taken = 0; // source pixels consumed
    int64_t target = 0; // next target pixel
    // The target byte not yet written. The table's last byte waits too: when source pixels are
    // left over and the span has no pixel left for them, they go into its last pixel, which then
    // merges the OR of both.
    TargetByte b;
    const TableCase* t = tableCase(horizontalFixed);
    if (t != nullptr && (firstBit & 7) == 0 && phase == 0) {
        int64_t groups = n / (8 * t->sourceBytes);
        groups = std::min<int64_t>(groups, count / (8 * t->targetBytes));
        groups = std::min<int64_t>(groups, (lineBits - firstBit) / (8 * t->sourceBytes));
        const uint8_t* src[4] {};
        for (int p = 0; p < planes; ++p)
            src[p] = sources[p] + (firstBit >> 3);
        const int patterns = 8 * t->sourceBytes / t->patternBits;
        const uint32_t patternMask = (1u << t->patternBits) - 1, entryMask = (1u << t->entryBits) - 1;
        for (int64_t k = 0; k < groups; ++k) {
            uint64_t result[4] {};
            for (int p = 0; p < planes; ++p) {
                uint64_t bits = 0;
                for (int i = 0; i < t->sourceBytes; ++i)
                    bits = (bits << 8) | src[p][i];
                src[p] += t->sourceBytes;
                for (int f = 0; f < patterns; ++f) {
                    const auto v = static_cast<uint32_t>(
                        (bits >> (8 * t->sourceBytes - t->patternBits * (f + 1))) & patternMask);
                    result[p] = (result[p] << t->entryBits) | (expansionTable[v] & entryMask);
                }
            }
            for (int i = 0; i < t->targetBytes; ++i) {
                if (b.index >= 0)
                    write(b, 0);
                b.index = k * t->targetBytes + i;
                b.mask = 0xFF;
                for (int p = 0; p < planes; ++p)
                    b.value[p] = static_cast<uint8_t>(result[p] >> (8 * (t->targetBytes - 1 - i)));
            }
        }
        taken = groups * 8 * t->sourceBytes;
        target = groups * 8 * t->targetBytes;
        if (taken >= n) {
            write(b, 0); // the table covered the span: the last pixel is replaced like the others
            return;
        }
    }

    // Bit path: the stepping starts again from its initial value. It gives every line of the run
    // the same groups, so they are stepped out once and each line only tests its groups' bits.
    const BitGroups& groups = bitGroups(group, taken, target);
    int64_t from = firstBit + taken;
    for (size_t k = 0; k < groups.ends.size(); ++k) {
        const int64_t end = firstBit + groups.ends[k];
        const int64_t bit = phase + groups.pixels[k];
        if ((bit >> 3) != b.index) {
            if (b.index >= 0)
                write(b, 0);
            b = TargetByte {};
            b.index = bit >> 3;
        }
        const auto m = static_cast<uint8_t>(0x80u >> (bit & 7));
        b.mask = static_cast<uint8_t>(b.mask | m);
        for (int p = 0; p < planes; ++p)
            if (anyInk(sources[p], from, std::min(end, lineBits)))
                b.value[p] = static_cast<uint8_t>(b.value[p] | m);
        from = end;
    }
    target = groups.targetEnd;
    const bool lastCompleted = groups.lastCompleted;
    if (b.index < 0)
        return;
    const int64_t pixels = std::min<int64_t>(target, count);
    const bool endsOnByte = lastCompleted && (phase + pixels) % 8 == 0;
    uint8_t keepLast = 0;
    if (merge == Merge::Replace && blitter.srcLastMask == 0xFF && !endsOnByte) {
        const int64_t last = phase + pixels - 1;
        keepLast = static_cast<uint8_t>(0x80u >> (last & 7));
    }
    write(b, keepLast);
}

const BlackPixelConservation::BitGroups& BlackPixelConservation::bitGroups(
    Group group, int64_t taken, int64_t firstTarget)
{
    BitGroups& g = m_bitGroups;
    const int64_t start = int64_t { sourceWindow.firstPixel } - inputRaster->originPixel;
    const int64_t n = sourcePixelSpan;
    const int32_t count = targetPixelCount;
    if (g.valid && g.group == group && g.start == start && g.factor == horizontalFactor && g.fixed == horizontalFixed
        && g.taken == taken && g.n == n && g.firstTarget == firstTarget && g.count == count)
        return g;
    g.valid = true;
    g.group = group;
    g.start = start;
    g.factor = horizontalFactor;
    g.fixed = horizontalFixed;
    g.taken = taken;
    g.n = n;
    g.firstTarget = firstTarget;
    g.count = count;
    g.ends.clear();
    g.pixels.clear();
    const float f = horizontalFactor;
    float h = fraction(static_cast<float>(start) * f) + f;
    int32_t c = horizontalFixed;
    int64_t target = firstTarget;
    // A group past the span (the fixed stepping gives the first target pixel one source pixel,
    // so the last group can fall one pixel beyond) goes into the span's last pixel: its ink is
    // kept and nothing is written outside the window.
    const auto close = [&](int64_t end) {
        const int64_t pixel = std::min<int64_t>(target, count - 1);
        if (!g.pixels.empty() && g.pixels.back() == pixel)
            g.ends.back() = end;
        else {
            g.pixels.push_back(pixel);
            g.ends.push_back(end);
        }
        ++target;
    };
    bool pending = false, last = false;
    for (int64_t s = taken; s < n; ++s) {
        pending = true;
        bool next = false;
        if (group == Group::Float) {
            if (h >= 1.0f) {
                next = true;
                h -= 1.0f;
            }
            h += f;
        } else {
            if (c > 0) {
                next = true;
                c -= 4096;
            }
            c += horizontalFixed;
        }
        last = next;
        if (next) {
            close(s + 1);
            pending = false;
        }
    }
    if (pending)
        close(n);
    g.targetEnd = target;
    g.lastCompleted = last;
    return g;
}

bool BlackPixelConservation::anyInk(const uint8_t* line, int64_t from, int64_t end)
{
    while (from < end) {
        const auto lead = static_cast<unsigned>(from & 7);
        const auto take = static_cast<unsigned>(std::min<int64_t>(8 - lead, end - from));
        const auto mask = static_cast<uint8_t>((0xFFu >> lead) & ~(0xFFu >> (lead + take)));
        if (line[from >> 3] & mask)
            return true;
        from += take;
    }
    return false;
}

void BlackPixelConservation::prepareReplaceMasks()
{
    // firstKeepMask: the target bits left of the first replaced pixel; lastKeepMask: 0xFF ORs the
    // last target pixel, 0x7F replaces it.
    const RasterBlock& in = *inputRaster;
    const int32_t o = in.originPixel;
    const uint32_t phase = targetBitPhase;
    if (in.orientation == 0 || in.orientation == 1) {
        const bool exact = static_cast<float>(sourceWindow.firstPixel - o - 1) * horizontalFactor
            == static_cast<float>(clippedTargetWindow.firstPixel - o);
        blitter.srcFirstMask = static_cast<uint8_t>(~(0xFFu >> (exact ? phase + 1 : phase)));
        blitter.srcLastMask = 0x7F;
    } else {
        blitter.srcFirstMask = static_cast<uint8_t>(~(0xFFu >> phase));
        const bool exact = floorDivide(int64_t { clippedTargetWindow.endPixel - o - 1 } * 4096, horizontalFixed)
            == sourceWindow.endPixel - o - 1;
        blitter.srcLastMask = exact ? 0x7F : 0xFF;
    }
}

void BlackPixelConservation::reduceLineReplace(const uint8_t* source, uint8_t* target)
{
    prepareReplaceMasks();
    reduceLine(Group::Float, Merge::Replace, 1, &source, &target);
}

void BlackPixelConservation::reduceLineOr(const uint8_t* source, uint8_t* target)
{
    reduceLine(Group::Float, Merge::Or, 1, &source, &target);
}

void BlackPixelConservation::reduceLineRurorInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3,
    uint8_t* t1, uint8_t* t2, uint8_t* t3)
{
    const uint8_t* sources[4] { s1, s2, s3, nullptr };
    uint8_t* targets[4] { t1, t2, t3, nullptr };
    reduceLine(Group::Fixed, Merge::PaintInk, 3, sources, targets);
}

void BlackPixelConservation::reduceLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4])
{
    reduceLine(Group::Fixed, Merge::PaintInk, 4, sources, targets);
}

void BlackPixelConservation::reduceLineRurorBlack(const uint8_t* source, uint8_t* const targets[4])
{
    reduceLine(Group::Fixed, Merge::PaintBlack, 1, &source, targets);
}

// ---------------------------------------------------------------------------------------------
// Drivers

int BlackPixelConservation::firstLineContinues() const
{
    const int32_t o = inputRaster->originLine;
    const int32_t first = clippedTargetWindow.firstLine - o;
    if (inputRaster->orientation == 1 || inputRaster->orientation == 2)
        return floorDivide(int64_t { first } * 4096, verticalFixed) >= sourceWindow.endLine - o ? 1 : 0;
    return static_cast<float>(sourceWindow.firstLine - o - 1) * verticalFactor == static_cast<float>(first) ? 1 : 0;
}

int BlackPixelConservation::trailingOrLines() const
{
    const int32_t o = inputRaster->originLine;
    const int32_t end = clippedTargetWindow.endLine - o;
    const int32_t sourceEnd = sourceWindow.endLine - o;
    if (static_cast<int64_t>(static_cast<float>(end - 1) / verticalFactor) == sourceEnd - 1)
        return 0;
    if (inputRaster->orientation != 1 && inputRaster->orientation != 2)
        return 0;
    const float from
        = std::max(static_cast<float>(end - 2) / verticalFactor, static_cast<float>(sourceWindow.firstLine - o));
    const auto lines = static_cast<int64_t>(static_cast<float>(sourceEnd - 2) - from);
    return static_cast<int>(std::clamp<int64_t>(lines, 0, sourceLineCount));
}

bool BlackPixelConservation::targetLineInside(const uint8_t* targetLine, const RasterBlock& target) const
{
    if (target.planeLayout != 2)
        throw std::runtime_error("Only support mode CD_MONO!");
    return targetLine < target.plane[0] + int64_t { target.windowLines } * target.stride;
}

template <class Visit>
void BlackPixelConservation::forEachAnchoredLine(Visit&& visit) const
{
    const RasterBlock& in = *inputRaster;
    const int64_t firstRow = int64_t { sourceWindow.firstLine } - in.windowFirstLine - in.originLine;
    for (int32_t s = 0; s < sourceLineCount; ++s) {
        AnchoredLine a = anchoredLine(s);
        // The window's first line continues its target line when firstLineContinues says so, and
        // also when the line before it in the image went there (a band of the image that starts
        // inside a target line adds to what the band before left there).
        if (s == 0)
            a.continues = a.continues || firstLineContinues() != 0;
        if (a.targetLine < 0)
            continue;
        if (a.targetLine >= targetLineCount)
            break;
        const int64_t row = firstRow + s;
        if (row < 0 || row >= in.windowLines)
            continue;
        if (!visit(row, a))
            break;
    }
}

void BlackPixelConservation::scaleHorizontally()
{
    const uint8_t mode = blitter.mergeMode;
    if (mode > 2)
        return;
    const RasterBlock& in = *inputRaster;
    const RasterBlock& out = *outputRaster;
    const int32_t source = in.planeLayout, target = out.planeLayout;
    const bool enlarging = pixelWhole > 0;
    int planes = 0, first = 0;
    bool clearCmy = false, checkInside = false;
    Merge merge = mode == 0 ? Merge::Or : mode == 1 ? Merge::Replace : Merge::PaintInk;
    if (target == 4 && source == 2) {
        planes = 1;
        first = mode == 2 ? 0 : 3;
        clearCmy = mode == 1;
        if (mode == 2)
            merge = Merge::PaintBlack;
    } else if (target == 4 && source == 4) {
        planes = 4;
    } else if (target != 4 && source == 3) {
        planes = 3;
    } else if (target != 4 && source == 2) {
        planes = 1;
        if (mode == 2)
            merge = Merge::Or;
        checkInside = mode == 1 && !enlarging;
    } else {
        return;
    }
    sourceLineCount = sourceWindow.endLine - sourceWindow.firstLine;
    if (sourceLineCount <= 0 || sourcePixelSpan <= 0)
        return;
    uint8_t firstMask = 0, lastMask = 0;
    uint32_t middle = 0;
    computeSpanEdges(&firstMask, &lastMask, &middle);

    // The checkerboard: K through the plain kernels, C, M, Y (all four for paint) thinned, with
    // the fixed vertical stepping.
    const bool ink = planes == 4 && checkerboard();
    if (ink)
        startInkMask();
    const auto scaleInk = [&](const uint8_t* const sources[4], uint8_t* const targets[4], Merge how) {
        if (how == Merge::PaintInk) {
            m_maskChromatic = true;
            enlarging ? SubsamplingDuplication::scaleLine(Step::EnlargeFixed, SubsamplingDuplication::Merge::PaintInk, 4,
                            sources, targets)
                      : reduceLine(Group::Fixed, Merge::PaintInk, 4, sources, targets);
            m_maskChromatic = false;
            return;
        }
        if (how == Merge::Replace)
            enlarging ? enlargeLineReplace(sources[3], targets[3]) : reduceLineReplace(sources[3], targets[3]);
        else
            enlarging ? enlargeLineOr(sources[3], targets[3]) : reduceLineOr(sources[3], targets[3]);
        m_maskChromatic = true;
        if (enlarging)
            SubsamplingDuplication::scaleLine(Step::EnlargeFixed,
                how == Merge::Replace ? SubsamplingDuplication::Merge::Replace : SubsamplingDuplication::Merge::Or, 3,
                sources, targets);
        else {
            if (how == Merge::Replace)
                prepareReplaceMasks();
            reduceLine(Group::Fixed, how, 3, sources, targets);
        }
        m_maskChromatic = false;
    };

    // One source line into the current target line by `how` (replace or OR for the replace mode).
    // The span mask: every source line through the scratch lines, thinned there.
    const bool masked = planes == 4 && spanMasking();
    const auto scaleInto = [&](const uint8_t* const sources[4], uint8_t* const targets[4], Merge how) {
        if (ink) {
            scaleInk(sources, targets, how);
            return;
        }
        if (masked) {
            spanMaskLine(sources, targets, how == Merge::Or ? 0 : how == Merge::Replace ? 1 : 2, firstMask, lastMask,
                middle);
            return;
        }
        uint8_t* const* t = targets + first;
        if (how == Merge::PaintBlack) {
            enlarging ? enlargeLineRurorBlack(sources[0], targets) : reduceLineRurorBlack(sources[0], targets);
        } else if (how == Merge::PaintInk) {
            if (planes == 4)
                enlarging ? enlargeLineRurorInk4(sources, targets) : reduceLineRurorInk4(sources, targets);
            else if (enlarging)
                enlargeLineRurorInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
            else
                reduceLineRurorInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
        } else {
            for (int p = 0; p < planes; ++p) {
                if (how == Merge::Replace)
                    enlarging ? enlargeLineReplace(sources[p], t[p]) : reduceLineReplace(sources[p], t[p]);
                else
                    enlarging ? enlargeLineOr(sources[p], t[p]) : reduceLineOr(sources[p], t[p]);
            }
            if (how == Merge::Replace && clearCmy)
                for (int p = 0; p < 3; ++p)
                    clearLineSpan(targets[p], firstMask, lastMask, middle);
        }
    };

    // Each source line goes to the target line of its place in the image (anchored grouping), so
    // the page does not depend on where blocks and strips start.
    forEachAnchoredLine([&](int64_t row, const AnchoredLine& a) {
        uint8_t* targets[4] {};
        for (int p = 0; p < 4; ++p)
            targets[p]
                = out.plane[p] != nullptr ? out.plane[p] + targetByteOffset + a.targetLine * outputStride : nullptr;
        const uint8_t* sources[4] {};
        for (int p = 0; p < planes; ++p)
            sources[p] = in.plane[p] + row * inputStride;
        if (checkInside && !targetLineInside(targets[0], out))
            return false;
        if (ink)
            inkMask = inkPatterns[(clippedTargetWindow.firstLine + a.targetLine) & 1];
        Merge how = merge;
        if (merge == Merge::Replace)
            how = a.continues ? Merge::Or : Merge::Replace;
        scaleInto(sources, targets, how);
        return true;
    });
}


BlackPixelConservation::AnchoredLine BlackPixelConservation::anchoredLine(int32_t s) const
{
    // Source line i of the image (from its first line) belongs to target line floor(i x factor)
    // after the image's origin; it continues that line when line i - 1 belongs to it too.
    const int64_t i = int64_t { sourceWindow.firstLine } + s - inputRaster->originLine;
    const auto group = [&](int64_t k) { return static_cast<int64_t>(std::floor(double(k) * double(verticalFactor))); };
    AnchoredLine a;
    a.targetLine = group(i) + inputRaster->originLine - clippedTargetWindow.firstLine;
    a.continues = i > 0 && group(i - 1) == group(i);
    return a;
}

void BlackPixelConservation::reduceVertically()
{
    if (blitter.mergeMode > 2)
        return;
    const int64_t xs = int64_t { sourceFirstBit } + clippedTargetWindow.firstPixel - targetWindow.firstPixel;
    if (xs < 0)
        return;
    sourceBitPhase = static_cast<uint8_t>(xs & 7);
    if (sourceBitPhase == 0 && targetBitPhase == 0)
        reduceVerticallyAligned();
    else
        reduceVerticallyShifted();
}

void BlackPixelConservation::reduceVerticallyAligned()
{
    // Whole bytes (orBytes and its kin), the tail byte under its mask.
    reduceVerticallyLines(true);
}

void BlackPixelConservation::reduceVerticallyShifted()
{
    // The blitter's span kernels, shifted from the source phase to the target phase.
    reduceVerticallyLines(false);
}

void BlackPixelConservation::mergeAlignedLine(uint8_t* const targets[4], const uint8_t* const sources[4])
{
    SpanBlitter& b = blitter;
    const uint32_t n = m_wholeBytes;
    // The tail mask: the pixels of the last byte that belong to the span.
    const auto tail = static_cast<uint8_t>((0xFFu << (8 - m_partialBits)) & 0xFF);
    const bool hasTail = m_partialBits != 0;
    switch (m_rule) {
    case Rule::BlackOr:
        if (n != 0)
            b.orBytes(targets[3], sources[0], n);
        if (hasTail)
            targets[3][n] = static_cast<uint8_t>(targets[3][n] | (sources[0][n] & tail));
        break;
    case Rule::BlackCopy:
        std::memcpy(targets[3], sources[0], n);
        for (int p = 0; p < 3; ++p)
            std::memset(targets[p], 0, n);
        if (hasTail) {
            targets[3][n] = static_cast<uint8_t>((sources[0][n] & tail) | (targets[3][n] & ~tail));
            for (int p = 0; p < 3; ++p)
                targets[p][n] = static_cast<uint8_t>(targets[p][n] & ~tail);
        }
        break;
    case Rule::BlackPaint:
        if (n != 0)
            b.rurorBlackBytes(targets, sources[0], n);
        if (hasTail) {
            const auto ink = static_cast<uint8_t>(sources[0][n] & tail);
            for (int p = 0; p < 3; ++p)
                targets[p][n] = static_cast<uint8_t>(targets[p][n] & ~ink);
            targets[3][n] = static_cast<uint8_t>(targets[3][n] | ink);
        }
        break;
    case Rule::Or:
        for (int p = 0; p < m_sourcePlanes; ++p) {
            if (n != 0)
                b.orBytes(targets[p], sources[p], n);
            if (hasTail)
                targets[p][n] = static_cast<uint8_t>(targets[p][n] | (sources[p][n] & tail));
        }
        break;
    case Rule::Copy:
        for (int p = 0; p < m_sourcePlanes; ++p) {
            std::memmove(targets[p], sources[p], n);
            if (hasTail)
                targets[p][n] = static_cast<uint8_t>((sources[p][n] & tail) | (targets[p][n] & ~tail));
        }
        break;
    case Rule::PaintInk: {
        const int planes = m_sourcePlanes == 4 ? 4 : 3;
        if (n != 0) {
            if (planes == 4)
                b.rurorInkBytes4(targets, sources, n);
            else
                b.rurorInkBytes3(targets, sources, n);
        }
        if (hasTail) {
            uint8_t ink = 0;
            for (int p = 0; p < planes; ++p)
                ink = static_cast<uint8_t>(ink | (sources[p][n] & tail));
            for (int p = 0; p < planes; ++p)
                targets[p][n] = static_cast<uint8_t>((targets[p][n] & ~ink) | (sources[p][n] & tail));
        }
        break;
    }
    default:
        // Modes above 2 never reach the vertical reduction.
        mergeLine(targets, sources);
        break;
    }
}

void BlackPixelConservation::reduceVerticallyLines(bool aligned)
{
    const uint8_t mode = blitter.mergeMode;
    const RasterBlock& in = *inputRaster;
    const RasterBlock& out = *outputRaster;
    const ScaleWindow& c = clippedTargetWindow;
    const uint32_t width = static_cast<uint32_t>(c.endPixel - c.firstPixel);
    const int64_t xs = int64_t { sourceFirstBit } + c.firstPixel - targetWindow.firstPixel;
    const unsigned sourceBit = aligned ? 0 : sourceBitPhase;
    // The rules for the first source line of a target line and for the further ones; the
    // blitter is set for the span (a shifted span, or the aligned span's whole bytes and tail).
    blitter.mergeMode = mode == 1 ? 0 : mode;
    const bool ok = prepareLineMerge(width, sourceBit, targetBitPhase);
    const Rule orRule = m_rule;
    blitter.mergeMode = mode;
    if (!ok || !prepareLineMerge(width, sourceBit, targetBitPhase))
        return;
    const Rule firstRule = m_rule;
    // Bilevel onto one plane, replacing: the lines stop at the first one outside the target plane.
    const bool checkInside = mode == 1 && in.planeLayout == 2 && out.planeLayout != 4;
    const bool ink = checkerboard();
    if (ink) {
        setMaxLineWidth(static_cast<int32_t>(width) + 16);
        startInkMask();
    }
    sourceLineCount = sourceWindow.endLine - sourceWindow.firstLine;
    forEachAnchoredLine([&](int64_t row, const AnchoredLine& a) {
        const uint8_t* sources[4] {};
        uint8_t* targets[4] {};
        for (int p = 0; p < m_sourcePlanes; ++p)
            sources[p] = in.plane[p] + row * inputStride + (xs >> 3);
        for (int p = 0; p < m_targetPlanes; ++p)
            targets[p] = out.plane[p] + targetByteOffset + a.targetLine * outputStride;
        if (checkInside && !targetLineInside(out.plane[0] + targetByteOffset + a.targetLine * outputStride, out))
            return false;
        m_rule = a.continues ? orRule : firstRule;
        if (ink) {
            inkMask = inkPatterns[(clippedTargetWindow.firstLine + a.targetLine) & 1];
            mergeLineInk(targets, sources, width, sourceBit);
        } else if (aligned) {
            mergeAlignedLine(targets, sources);
        } else {
            mergeLine(targets, sources);
        }
        return true;
    });
}
