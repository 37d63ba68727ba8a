#pragma once
// Scaling by area averaging: every output pixel of every plane is the mean of the input area it
// covers, input pixels weighted by the exact part of them inside it. Each axis is a ratio N/D in
// lowest terms; weights are integers and the division by the covered area is a multiplication by
// a 32-bit reciprocal. Band by band: output lines that need the next band's input stay half
// accumulated in one accumulator line per plane.
#include "scaling/AreaMapTables.h"
#include "scaling/ScalerInterface.h"

#include <vector>

class ScalerAreaMap final : public ScalerImplementation {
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
    int isUnitScale() override { return lineTable.isUnit() && pixelTable.isUnit() ? 1 : 0; }

    const AreaMapTables& lines() const { return lineTable; }
    const AreaMapTables& pixels() const { return pixelTable; }
    int32_t fastRatioIndex() const { return fastRatio.ratioIndex; }
    // Off: every line takes the general rule (the fixed-ratio groups give the same values).
    void useFixedRatios(bool on) { fastEnabled = on; }

    // floor(s x M / 2^32) with M = floor((2^32 - 1 + area) / area): floor(s / area) for the areas
    // and sums that occur.
    static uint32_t scaled(uint32_t sum, uint64_t multiplier)
    {
        return static_cast<uint32_t>((static_cast<uint64_t>(sum) * multiplier) >> 32);
    }
    static uint64_t multiplierOf(uint64_t area) { return area == 0 ? 0 : (0xFFFFFFFFull + area) / area; }

private:
    void buildTables();
    int scaleLinesReduce();
    int scaleLinesEnlarge();
    // One input line into the accumulators: weight a in the current output line, b in the next;
    // emit writes the current output line. lineWeight is the line weight the output line covers.
    int accumulateLine(int32_t line, uint32_t a, uint32_t b, bool emit, uint32_t lineWeight);
    int accumulatePlane(const uint8_t* in, int32_t step, uint32_t* acc, uint8_t* out, int32_t outStep, uint32_t a,
        uint32_t b, bool emit, uint32_t lineWeight);

    std::vector<std::vector<uint32_t>> accumulators;
    std::vector<uint8_t> expandedLine;
    uint32_t lineUnits { 0 }; // the line table's D: the weight of a whole output line
    uint64_t multiplier { 0 };
    int32_t nextInputLine { 0 };   // first input line not yet consumed
    int32_t outputLineIndex { 0 }; // output line of the band the next emit writes
    AreaMapTables pixelTable;
    AreaMapTables lineTable;
    AreaMapFastRatio fastRatio;
    bool fastEnabled { true };
};
