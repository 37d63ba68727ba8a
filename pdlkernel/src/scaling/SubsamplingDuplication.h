#pragma once
// Bilevel scaling by pixel selection: a reduction drops source pixels and lines, an enlargement
// repeats them. Whole source bytes go through the expansion table (whole enlargements up to 8 and the
// ratios of a fixed group of pixels) when
// both bit phases are 0; every other pixel is placed by stepping. The selected pixels of a line
// are gathered into per-plane scratch lines at the target's bit phase and then merged by the
// line merge rules.
#include "scaling/Sw1bScalor.h"

#include <cstdint>

// The step of the class chain between the bilevel base and subsampling-duplication; it adds
// nothing of its own.
class SubsampDupWithInkReduction : public Sw1bScalor { };

class SubsamplingDuplication : public SubsampDupWithInkReduction {
public:
    void computeTargetWindow() override;
    void computeSourceWindow() override;
    void scaleWindows() override;
    void buildExpansionTable() override;

    virtual void enlargeLineReplace(const uint8_t* source, uint8_t* target);
    virtual void enlargeLineOr(const uint8_t* source, uint8_t* target);
    virtual void reduceLineReplace(const uint8_t* source, uint8_t* target);
    virtual void reduceLineOr(const uint8_t* source, uint8_t* target);
    virtual void scaleHorizontally();
    virtual void reduceVertically();
    virtual void reduceLineRurorInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2,
        uint8_t* t3);
    virtual void reduceLineRop(const uint8_t* source, uint8_t* target);
    virtual void reduceLineRopWhereInk3(const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1,
        uint8_t* t2, uint8_t* t3);
    virtual void reduceLineRopWhereInk(const uint8_t* source, uint8_t* target);
    virtual void reducedTargetRange(int32_t origin, int32_t first, int32_t count, float factor, int32_t* outFirst,
        int32_t* outEnd);
    virtual void reducedSourceRange(int32_t origin, int32_t first, int32_t end, float factor, int32_t* outFirst,
        int32_t* outEnd);
    virtual void computeSourcePixelSpan();
    virtual void buildReductionTable(int patterns, uint8_t topBit, uint8_t lastBit);
    void buildEnlargementTable(int patterns, uint8_t topBit, uint8_t lastBit);

    // Every target pixel of the span through the blitter's raster operation.
    void enlargeLineRop(const uint8_t* source, uint8_t* target);
    void enlargeLineRurorInk3(
        const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2, uint8_t* t3);
    // Virtual, so that a subclass's reduction serves this driver too.
    virtual void reduceLineRurorBlack(const uint8_t* source, uint8_t* const targets[4]);
    void enlargeLineRurorBlack(const uint8_t* source, uint8_t* const targets[4]);
    virtual void reduceLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4]);
    void enlargeLineRurorInk4(const uint8_t* const sources[4], uint8_t* const targets[4]);
    // The raster operation where the source has ink (one plane; three planes, ink in any).
    void enlargeLineRopWhereInk(const uint8_t* source, uint8_t* target);
    void enlargeLineRopWhereInk3(
        const uint8_t* s1, const uint8_t* s2, const uint8_t* s3, uint8_t* t1, uint8_t* t2, uint8_t* t3);

    // The vertical-only bodies: every target line an unscaled copy of the source row it maps to.
    void scaleLinesVerticallyAligned() { scaleLinesVertically(); }
    void scaleLinesVerticallyShifted() { scaleLinesVertically(); }

protected:
    // How the source pixel of each target pixel is found.
    enum class Step : uint8_t {
        EnlargeFloat,   // single precision, advances when the fraction reaches 1
        EnlargeFloatOr, // single precision, covered count rounded up, advances at 0 on restart
        ReduceFloat,    // single precision, floor of the stepped position
        ReduceFixed,    // 1/4096 positions; past the covered count one source pixel back
        ReduceFixedRestart, // 1/4096 positions; past the covered count restarted at its own position
        EnlargeFixed,   // 1/4096 positions with a negative fraction counter
    };
    // How the gathered pixels are merged into the target lines.
    enum class Merge : uint8_t { Replace, Or, Rop, RopWhereInk, RopWhereInk3, PaintInk, PaintBlack };

    // Gathers the C target pixels of `planes` source lines into the scratch lines (at bit
    // targetBitPhase), then merges them into the target lines.
    void scaleLine(Step step, Merge merge, int planes, const uint8_t* const sources[4], uint8_t* const targets[4]);
    void scaleLinesVertically();
    // The checkerboard driver for four planes when the horizontal factor is not 1.0.
    void scaleHorizontallyInk(Step step, Merge merge, uint8_t firstMask, uint8_t lastMask, uint32_t middle);
    // The span-mask driver for four planes when the horizontal factor is not 1.0.
    void scaleHorizontallySpanMask(uint8_t firstMask, uint8_t lastMask, uint32_t middle);
    // One target line of the span-mask path from the four source lines: `merge` 0 OR, 1 replace
    // (the span copied with the edges of computeSpanEdges), 2 paint.
    void spanMaskLine(const uint8_t* const sources[4], uint8_t* const targets[4], int merge, uint8_t firstMask,
        uint8_t lastMask, uint32_t middle);
    // One line through the kernel operation that has this step and merge (virtual where the
    // kernel is), so that a subclass's kernels serve the drivers here.
    void lineKernel(Step step, Merge merge, int planes, const uint8_t* const sources[4], uint8_t* const targets[4]);

private:
    // The group path: whole target bytes from whole source bytes through the table; returns the
    // target pixels produced.
    int32_t gatherGroups(Step step, int planes, const uint8_t* const sources[4], bool copyAtOne);
    void gatherSteps(Step step, int planes, const uint8_t* const sources[4], int32_t first);
    void mergeGathered(Merge merge, int planes, uint8_t* const targets[4]);
    int bitAt(const uint8_t* line, int64_t index) const;
    int64_t fixedPosition(int64_t k) const;
};
