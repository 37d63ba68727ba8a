#pragma once
// Scaling without filtering: a reduced axis picks one input line or pixel per output one, an
// enlarged axis repeats them. Band by band; one output line is carried from band to band so that
// a repeated input line need not be in the next input band.
#include "scaling/OptimizedScalerSubsamplingDuplication.h"
#include "scaling/ScalerInterface.h"
#include "scaling/ScalerSubsampDupTables.h"

#include <memory>
#include <vector>

class ScalerSubsamplingDuplication final : public ScalerImplementation {
public:
    int configureWindows(const ImageWindow& sourceSize, const ImageWindow& destinationSize) override;
    int configureFactors(float lineFactor, float pixelFactor) override;
    int negotiateFormat(int32_t planes, int32_t bitsPerPixel, int32_t layout, int32_t contentKind,
        int32_t& outPlanes, int32_t& outBitsPerPixel, int32_t& outLayout, int32_t& outContentKind) override;
    int scaleBand(int32_t bandFlags, uint64_t inputOrigin, uint64_t outputOrigin, const ImageWindow& inputWindow,
        const ImageWindow& outputWindow, const uint8_t* inputData, uint8_t* outputData,
        const ImageWindow& outputWindowAgain, int32_t& complete, const void* unused1, const void* unused2,
        int32_t inputStride, int32_t outputStride) override;
    int mapForward(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast, int32_t& firstExact,
        int32_t& lastExact) override;
    int mapInverse(int32_t axis, int32_t first, int32_t last, int32_t& outFirst, int32_t& outLast) override;
    int memoryRequirement(int32_t lines, int32_t pixelsPerLine, int32_t inks) override;
    int isUnitScale() override { return lineRatio.isUnit() && pixelRatio.isUnit() ? 1 : 0; }

    const ScalerSubsampDupTables& lines() const { return lineRatio; }
    const ScalerSubsampDupTables& pixels() const { return pixelRatio; }
    int32_t copierCode() const { return copier ? copier->ratioCode : 0; }

private:
    void rebuildRatios();
    int scaleLinesReduce();
    int scaleLinesEnlarge();
    int scaleLinePlanes(const uint8_t* in, uint8_t* out);
    int scalePixels(const uint8_t* in, uint8_t* out, int family);

    int32_t carrySourceLine { -1 };
    std::vector<uint8_t> carryLine;
    ScalerSubsampDupTables pixelRatio;
    ScalerSubsampDupTables lineRatio;
    std::unique_ptr<OptimizedScalerSubsamplingDuplication> copier;
};
