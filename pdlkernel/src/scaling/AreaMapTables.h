#pragma once
// One axis of area mapping: the ratio N/D (output units per input units) in lowest terms, with
// the phase that lets a band start anywhere and the next band continue; and the fixed ratios
// that the pipeline uses most.
#include <cstdint>

uint32_t gcd(uint32_t a, uint32_t b);

class AreaMapTables {
public:
    virtual ~AreaMapTables() = default;
    virtual int isUnit() const { return static_cast<uint32_t>(outputUnits) == inputUnits ? 1 : 0; }

    // False (table unchanged) for an input length of 0.
    bool setFromSizes(uint32_t inLength, uint32_t outLength);
    void setFromFactor(float factor);
    void setExact(uint32_t d, int32_t n);
    void reduce();
    // 2 enlargement (D < N), 5 one to one, 1 reduction.
    int direction() const;

    struct OutputRange {
        uint32_t first, firstExact, last, lastExact;
    };
    OutputRange outputRangeOf(uint32_t i) const;
    struct InputRange {
        uint32_t first, last;
    };
    InputRange inputRangeOf(uint32_t i) const;
    void startPhases(uint32_t inputStart, uint32_t outputStart);

    uint32_t inputUnits { 0 };
    int32_t outputUnits { 0 };
    int32_t startPhase { 0 };
    int32_t phase { 0 };
    int32_t splitState { 1 };
};

// The eighteen fixed ratios, tried in index order.
class AreaMapFastRatio {
public:
    static float factorOf(int index);
    static bool countsOf(int index, int32_t& inputCount, int32_t& outputCount);
    static bool matchesFactors(float lineFactor, float pixelFactor, int index);
    static bool matchesSizes(int32_t srcLines, int32_t dstLines, int32_t srcPixels, int32_t dstPixels, int index);

    // The first matching index, or 0 (ratioIndex cleared) when none matches.
    int findByFactors(float lineFactor, float pixelFactor);
    int findBySizes(int32_t srcLines, int32_t dstLines, int32_t srcPixels, int32_t dstPixels);
    // Gives both tables the index's exact ratio; false for an index outside 1 ... 18.
    bool apply(int index, AreaMapTables& lineTable, AreaMapTables& pixelTable);

    int32_t ratioIndex { 0 };
    int32_t inputCount { 0 };
    int32_t outputCount { 0 };
};
