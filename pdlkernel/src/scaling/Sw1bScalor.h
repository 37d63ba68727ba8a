#pragma once
// The base of the bilevel scaling algorithms (one to four 1-bit planes): 1/4096 fixed-point
// factors, scratch lines, the span mask reference, pixel-type adaptation, the unscaled run and
// the line merge rules by pixel type and merge mode that every bilevel algorithm follows.
#include "scaling/ScalingAlgorithms.h"

#include <cstdint>
#include <vector>

// Division rounding toward minus infinity.
int64_t floorDivide(int64_t a, int64_t b);

class Sw1bScalor : public ScalingAlgorithms {
public:
    static constexpr uint32_t PlaneLineBytes = 10832;
    static constexpr uint32_t ShortLineBytes = 2708;

    Sw1bScalor();

    void setScaleFactors(float vertical, float horizontal) override;
    void setDitherMatrices(const DitherMatrixSet*) override { }
    void setSpanMask(SpanMask* mask) override { spanMask = mask; }
    // Sizes the scratch lines for target lines of up to `pixels` pixels (never below the
    // built-in 10832-byte plane lines and 2708-byte copies).
    void setMaxLineWidth(int32_t pixels);
    // The four unmasked copy lines and the byte length of each scratch line.
    uint8_t* shortScratch(int p) { return m_workArea.data() + 4 * m_planeLineBytes + p * m_shortLineBytes; }
    uint32_t planeLineBytes() const { return m_planeLineBytes; }
    uint32_t shortLineBytes() const { return m_shortLineBytes; }
    void adaptPixelTypes() override;
    virtual void buildExpansionTable() { }

    // The unscaled run: the clipped window copied from the source block into the target block.
    void copyWindows();

    void computeSpanEdges(uint8_t* firstMask, uint8_t* lastMask, uint32_t* middleBytes) const;
    static void copyLineSpan(const uint8_t* sourceLine, uint8_t* targetLine, uint8_t firstMask, uint8_t lastMask,
        uint32_t middleBytes);
    static void clearLineSpan(uint8_t* targetLine, uint8_t firstMask, uint8_t lastMask, uint32_t middleBytes);

    // Line merge. `prepareLineMerge` picks the rule for the current blocks and merge mode and
    // the geometry of a `width`-pixel span (aligned: both start bits 0); false when the pair
    // draws nothing. `mergeLine` then merges one source line into one target line; the pointers
    // address the byte of the span's first pixel in each plane.
    bool prepareLineMerge(uint32_t width, unsigned srcBit, unsigned dstBit);
    void mergeLine(uint8_t* const targets[4], const uint8_t* const sources[4]);
    int sourcePlaneCount() const { return m_sourcePlanes; }
    int targetPlaneCount() const { return m_targetPlanes; }

    int32_t lineFraction { 0 };
    int32_t pixelFraction { 0 };
    int32_t lineWhole { 1 };
    int32_t pixelWhole { 1 };
    uint8_t expansionTable[2052] {};
    int32_t firstSourcePixel { 0 };
    int32_t lineInverse { 4096 };
    int32_t pixelInverse { 4096 };
    int32_t sourceFirstBit { 0 };
    uint8_t inkPatterns[2] { 0xAA, 0x55 };
    uint8_t inkMask { 0xFF };
    uint8_t* planeScratch[4] {};
    SpanMask* spanMask { nullptr };
    int32_t cachedSourceKey { 0 };
    int32_t cachedLineOrigin { 0 };
    int32_t cachedPixelOrigin { 0 };
    // The block triple above only counts for the mask and set-up it was configured for: a new
    // algorithm, another mask or a mask set up again (a new frame) configures at the next block.
    bool cachedValid { false };
    const SpanMask* cachedMask { nullptr };
    uint64_t cachedMaskStamp { 0 };

    // Checkerboard ink reduction: on with mode 1 when source and target both have four planes.
    // Target line y keeps the C, M, Y pixels under 0xAA (y even) or 0x55 (y odd) of each byte.
    bool checkerboard() const
    {
        return inkReductionMode == 1 && inputRaster->planeLayout == 4 && outputRaster->planeLayout == 4;
    }
    void startInkMask() { inkMask = inkPatterns[clippedTargetWindow.firstLine & 1]; }
    void nextInkMask() { inkMask = static_cast<uint8_t>(~inkMask); }
    // Span-mask ink reduction: mode 2 when source and target both have four planes.
    bool spanMasking() const
    {
        return inkReductionMode == 2 && inputRaster->planeLayout == 4 && outputRaster->planeLayout == 4;
    }
    // Keeps the unthinned scratch lines in the short copies, then thins C, M, Y (and a K line
    // that is not merged) through the span mask, over `bytes` bytes of each line.
    void thinScratch(uint32_t bytes);

protected:
    // One four-plane line under the checkerboard: the source spans are aligned into the scratch
    // lines, C, M, Y thinned by inkMask, then merged by the current rule (paint decides on the
    // unthinned source).
    void mergeLineInk(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t width, unsigned srcBit);
    // One four-plane line under the span mask: the span's source bytes copied as they lie into
    // the scratch lines, thinned, then merged by the current rule (paint decides on the
    // unthinned source; K is merged unthinned).
    void mergeLineSpanMask(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t width, unsigned srcBit);
    // Set while a checkerboard run thins what the line kernels write into C, M, Y.
    bool m_maskChromatic { false };

    // Merges the clipped window row by row: target line k takes source row k of the window, or
    // with `byVerticalFactor` the row floor((k + firstTargetLineRel) / verticalFactor).
    void mergeRows(bool byVerticalFactor);

    enum class Rule : uint8_t {
        None,
        BlackOr,    // bilevel into K
        BlackCopy,  // K = s, C M Y cleared
        BlackPaint, // where s: C M Y cleared, K set
        Or,         // plane by plane
        Copy,
        Rop,
        PaintInk,   // all planes take the source where any source plane has ink
        RopInk3,    // rop on the three planes where any source plane has ink
    };
    Rule m_rule { Rule::None };
    int m_sourcePlanes { 0 };
    int m_targetPlanes { 0 };
    bool m_aligned { false };
    uint32_t m_wholeBytes { 0 };
    uint32_t m_partialBits { 0 };

private:
    void mergeSpan(uint8_t* const targets[4], const uint8_t* const sources[4]);
    void mergeBytes(uint8_t* const targets[4], const uint8_t* const sources[4], uint32_t n);

    std::vector<uint8_t> m_workArea;
    uint32_t m_planeLineBytes { PlaneLineBytes };
    uint32_t m_shortLineBytes { ShortLineBytes };
};

// The hardware-assisted bilevel algorithm: keeps factors and span mask, draws nothing.
class Hw1bScalor : public Sw1bScalor {
public:
    void computeTargetWindow() override { }
    void computeSourceWindow() override { }
    void scaleWindows() override { }
    void buildExpansionTable() override { }
};
