#pragma once
// Bilevel reduction that loses no ink: every source pixel falling into a target pixel is ORed
// into it, along a line and from line to line. Enlargement and 1:1 are those of subsampling and
// duplication.
#include "scaling/SubsamplingDuplication.h"

#include <cstdint>
#include <vector>

// Subsampling and duplication with ink reduction; nothing of its own.
class BPCWithInkReduction : public SubsamplingDuplication { };

class BlackPixelConservation : public BPCWithInkReduction {
public:
    void reduceLineReplace(const uint8_t* source, uint8_t* target) override;
    void reduceLineOr(const uint8_t* source, uint8_t* target) override;
    void scaleHorizontally() override;
    void reduceVertically() override;
    void reduceLineRurorInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2,
        uint8_t* t3) override;
    void reduceLineRop(const uint8_t*, uint8_t*) override { }
    void reduceLineRopWhereInk3(const uint8_t*, const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, uint8_t*) override
    {
    }
    void reduceLineRopWhereInk(const uint8_t*, uint8_t*) override { }
    void reducedTargetRange(int32_t origin, int32_t first, int32_t count, float factor, int32_t* outFirst,
        int32_t* outEnd) override;
    void reducedSourceRange(int32_t origin, int32_t first, int32_t end, float factor, int32_t* outFirst,
        int32_t* outEnd) override;
    void computeSourcePixelSpan() override;
    void buildReductionTable(int patterns, uint8_t topBit, uint8_t lastBit) override;

    // The two bodies of reduceVertically: byte-aligned spans, and spans the blitter shifts.
    void reduceVerticallyAligned();
    void reduceVerticallyShifted();
    int firstLineContinues() const;
    int trailingOrLines() const;
    // The replace kernel's keep masks, into the blitter's srcFirstMask and srcLastMask.
    void prepareReplaceMasks();
    // Throws "Only support mode CD_MONO!" for a target block that is not one bilevel plane.
    bool targetLineInside(const uint8_t* targetLine, const RasterBlock& target) const;
    void reduceLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4]) override;
    void reduceLineRurorBlack(const uint8_t* source, uint8_t* const targets[4]) override;

private:
    enum class Group : uint8_t { Float, Fixed };
    enum class Merge : uint8_t { Or, Replace, PaintInk, PaintBlack };
    // The bit path's groups for the current run: target pixel pixels[k] takes the source pixels
    // from the previous group's end (the first: `taken`) to ends[k], from the window's first pixel.
    struct BitGroups {
        bool valid = false;
        Group group = Group::Float;
        int64_t start = 0, taken = 0, n = 0, firstTarget = 0, targetEnd = 0;
        float factor = 0.0f;
        int32_t fixed = 0, count = 0;
        bool lastCompleted = false; // the last source pixel completed a target pixel
        std::vector<int64_t> ends, pixels;
    };
    const BitGroups& bitGroups(Group group, int64_t taken, int64_t firstTarget);
    // Whether any pixel from bit `from` to bit `end` (exclusive) of the line is ink.
    static bool anyInk(const uint8_t* line, int64_t from, int64_t end);
    BitGroups m_bitGroups;
    // Where source line `s` of the source window goes: its target line (from the clipped target
    // window's first line) and whether an earlier line of the image went there already. For the
    // window's first line firstLineContinues may also mark it begun in the walk.
    struct AnchoredLine {
        int64_t targetLine = 0;
        bool continues = false;
    };
    AnchoredLine anchoredLine(int32_t s) const;
    // Calls visit(row of the input block, anchored line) for each source line of the window that
    // lands inside the target window and the block; visit answers false to stop.
    template <class Visit>
    void forEachAnchoredLine(Visit&& visit) const;
    void reduceVerticallyLines(bool aligned);
    // One source line into one target line of an aligned span by the current rule: the byte
    // kernels over the whole bytes, the tail byte under the tail mask.
    void mergeAlignedLine(uint8_t* const targets[4], const uint8_t* const sources[4]);
    void reduceLine(Group group, Merge merge, int planes, const uint8_t* const sources[4], uint8_t* const targets[4]);
};
