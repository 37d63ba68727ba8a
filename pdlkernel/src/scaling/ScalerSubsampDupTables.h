#pragma once
// One axis of subsampling-duplication: the exact ratio outputUnits/inputUnits (lowest terms) and
// the index mappings derived from it.
#include <cstdint>

class ScalerSubsampDupTables {
public:
    virtual ~ScalerSubsampDupTables() = default;
    virtual int isUnit() const { return outputUnits == inputUnits ? 1 : 0; }

    void setFromFactor(float factor);
    // False (ratio unchanged) for an input count of 0.
    bool setFromSizes(uint32_t inCount, uint32_t outCount);
    // The first output index at or after input index i (ceiling).
    uint32_t outputIndexOf(uint32_t i) const { return (i * outputUnits + inputUnits - 1) / inputUnits; }
    // The input index that output index o takes (floor); 0 for a ratio without output.
    uint32_t inputIndexOf(uint32_t o) const { return outputUnits ? (o * inputUnits) / outputUnits : 0; }

    uint32_t inputUnits { 1 };
    uint32_t outputUnits { 1 };

private:
    void reduceFrom4000(uint32_t c);
};
