/*
 * Clips a scaling job to the raster blocks it reads and writes, then derives the strides, offsets
 * and counts for the scaling loop. Each step passes its results on through members, so scale has
 * to adapt the pixel types, prepare the windows and fill in the layout before it calls
 * scaleWindows. Window ends are exclusive throughout.
 */
#include "scaling/ScalingAlgorithms.h"

#include <algorithm>

int ScalingAlgorithms::clipToBuffer(const ScaleWindow& window, const RasterBlock& block, ScaleWindow& out)
{
    // Widened to 64 bits so that adding origin, offset and size cannot overflow.
    const int64_t firstLine = int64_t { block.originLine } + block.windowFirstLine;
    const int64_t firstPixel = int64_t { block.originPixel } + block.windowFirstPixel;
    const int64_t endLine = firstLine + block.windowLines;
    const int64_t endPixel = firstPixel + block.windowPixels;
    if (window.firstLine < endLine && firstLine < window.endLine && window.firstPixel < endPixel
        && firstPixel < window.endPixel) {
        // Built in a local because prepareWindows passes sourceWindow as both window and out;
        // writing out directly would change bounds still to be read.
        ScaleWindow r;
        r.firstLine = static_cast<int32_t>(std::max<int64_t>(window.firstLine, firstLine));
        r.firstPixel = static_cast<int32_t>(std::max<int64_t>(window.firstPixel, firstPixel));
        r.endLine = static_cast<int32_t>(std::min<int64_t>(window.endLine, endLine));
        r.endPixel = static_cast<int32_t>(std::min<int64_t>(window.endPixel, endPixel));
        out = r;
        return 1;
    }
    out = ScaleWindow {};
    return 0;
}

int ScalingAlgorithms::prepareWindows()
{
    if (inputRaster->windowPixels == 0 || inputRaster->windowLines == 0)
        return 0;
    computeTargetWindow();
    if (clipToBuffer(targetWindow, *outputRaster, clippedTargetWindow) == 0)
        return 0;
    computeSourceWindow();
    clipToBuffer(sourceWindow, *inputRaster, sourceWindow);
    return 1;
}

void ScalingAlgorithms::scale()
{
    if (inputRaster == nullptr || outputRaster == nullptr)
        return;
    adaptPixelTypes();
    if (prepareWindows() == 0)
        return;
    const RasterBlock& in = *inputRaster;
    const RasterBlock& out = *outputRaster;
    inputStride = in.stride;
    outputStride = out.stride;
    inputWindowFirstLine = in.windowFirstLine;
    inputWindowFirstPixel = in.windowFirstPixel;
    firstTargetLineRel = clippedTargetWindow.firstLine - in.originLine;
    firstTargetPixelRel = clippedTargetWindow.firstPixel - in.originPixel;
    targetPixelCount = clippedTargetWindow.endPixel - clippedTargetWindow.firstPixel;
    targetLineCount = clippedTargetWindow.endLine - clippedTargetWindow.firstLine;
    // Counted in bits from the start of the output row, then split into whole bytes and a rest:
    // bitOffset 3 and a target 10 pixels into the window give 13, so byte 1 and bit 5.
    const int32_t bitPosition = out.bitOffset + clippedTargetWindow.firstPixel - out.originPixel - out.windowFirstPixel;
    targetByteOffset = (clippedTargetWindow.firstLine - out.windowFirstLine - out.originLine) * outputStride + bitPosition / 8;
    targetBitPhase = static_cast<uint8_t>(bitPosition % 8);
    blitter.dstBit = targetBitPhase;
    scaleWindows();
}
