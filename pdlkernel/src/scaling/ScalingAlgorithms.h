#pragma once
// The rasterizer's family of block scaling algorithms: scale factors and two raster blocks give
// three windows (where the whole source lands, that clipped to the target, the source part it
// needs), then the subclass's driver scales the prepared windows.
#include "scaling/RasterBlock.h"
#include "scaling/SpanBlitter.h"

#include <cstddef>
#include <cstdint>

class SpanMask;

// A window coordinate from a floating-point value: not-a-number gives 0 and values beyond the
// 32-bit range stop at its ends (both would be undefined as a plain conversion).
inline int32_t saturatingInt(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 2147483647.0)
        return 2147483647;
    if (v <= -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int32_t>(v);
}

// The same for the 64-bit positions of the line kernels (truncation toward zero).
inline int64_t saturatingInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 9.2e18)
        return static_cast<int64_t>(9.2e18);
    if (v <= -9.2e18)
        return static_cast<int64_t>(-9.2e18);
    return static_cast<int64_t>(v);
}

// The pixels of byte j (of `bytes`) that belong to a span from bit `phase` to bit `end` of a line.
inline uint8_t spanByteMask(size_t j, size_t bytes, uint32_t phase, uint32_t end)
{
    uint8_t m = 0xFF;
    if (j == 0)
        m &= firstByteMask(phase);
    if (j + 1 == bytes)
        m &= lastByteMask(end % 8);
    return m;
}

class ScalingAlgorithms {
public:
    ScalingAlgorithms() = default;
    virtual ~ScalingAlgorithms() = default;
    ScalingAlgorithms(const ScalingAlgorithms&) = delete;
    ScalingAlgorithms& operator=(const ScalingAlgorithms&) = delete;

    virtual void setScaleFactors(float vertical, float horizontal) = 0;
    virtual void setDitherMatrices(const DitherMatrixSet* matrices) = 0;
    virtual void computeTargetWindow() = 0;
    // Clips `window` to the area of `block`: 1 and the overlap in `out` (which may be `window`),
    // else 0 and an all-zero `out`.
    virtual int clipToBuffer(const ScaleWindow& window, const RasterBlock& block, ScaleWindow& out);
    virtual void computeSourceWindow() = 0;
    virtual void setSpanMask(SpanMask*) { }
    virtual void releaseResources() { }
    virtual void setMappingMode(int) { }
    virtual void setWorkMemory(void*) { }
    virtual void prepareMapping() { }
    virtual void scaleWindows() = 0;
    virtual void adaptPixelTypes() = 0;

    // 1 when there is something to scale.
    int prepareWindows();
    // One run over the current blocks.
    void scale();
    void setInkReductionMode(int mode) { inkReductionMode = mode; }

    float verticalFactor { 1.0f };
    float horizontalFactor { 1.0f };
    RasterBlock* inputRaster { nullptr };
    RasterBlock* outputRaster { nullptr };
    ScaleWindow targetWindow;
    ScaleWindow clippedTargetWindow;
    ScaleWindow sourceWindow;
    int32_t verticalFixed { 4096 };
    int32_t horizontalFixed { 4096 };
    int32_t sourcePixelSpan { 0 };
    int32_t sourceLineCount { 0 };
    int32_t targetPixelCount { 0 };
    int32_t inputStride { 0 };
    int32_t outputStride { 0 };
    int32_t inputWindowFirstLine { 0 };
    int32_t inputWindowFirstPixel { 0 };
    int32_t firstTargetLineRel { 0 };
    int32_t firstTargetPixelRel { 0 };
    uint8_t sourceBitPhase { 0 };
    uint8_t targetBitPhase { 0 };
    int32_t targetByteOffset { 0 };
    int32_t targetLineCount { 0 };
    int32_t inkReductionMode { 0 };
    uint8_t maskFlag { 0xFF };
    uint8_t rurorColour[3] { 0xFF, 0xFF, 0xFF };
    uint8_t rurorGrey { 0 };
    SpanBlitter blitter;
};
