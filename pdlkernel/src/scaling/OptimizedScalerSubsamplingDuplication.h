#pragma once
// Fast copiers for 22 fixed pixel ratios of subsampling-duplication: whole periods of a line (P
// input units to Q output units) copied by a routine written for the ratio; the caller's general
// routine finishes the line. Within a period output unit j takes input unit floor(j × D / N).
#include <cstdint>

class OptimizedScalerSubsamplingDuplication {
public:
    virtual ~OptimizedScalerSubsamplingDuplication() = default;
    // Copies whole periods, advances both positions past them, answers the output pixels left.
    virtual uint32_t copyLine(const uint8_t*& input, uint8_t*& output, uint32_t inCount, uint32_t outCount) = 0;
    virtual bool configure(int32_t code, int32_t bitsPerPixel, int32_t planes) = 0;

    // The first code (1 ... 22) whose factor lies within 0.000001 of factor; 0 and false for none.
    bool selectRatio(float factor, int32_t& code);

    int32_t ratioCode { 0 };
};

class OptimizedScalerSubsamplingDuplication8b final : public OptimizedScalerSubsamplingDuplication {
public:
    using Routine = void (*)(const uint8_t* in, uint8_t* out, uint32_t periods);
    uint32_t copyLine(const uint8_t*& input, uint8_t*& output, uint32_t inCount, uint32_t outCount) override;
    bool configure(int32_t code, int32_t bitsPerPixel, int32_t planes) override;

private:
    Routine m_routine { nullptr };
};

class OptimizedScalerSubsamplingDuplication1b final : public OptimizedScalerSubsamplingDuplication {
public:
    uint32_t copyLine(const uint8_t*& input, uint8_t*& output, uint32_t inCount, uint32_t outCount) override;
    bool configure(int32_t code, int32_t bitsPerPixel, int32_t planes) override;

    const uint8_t* patternTable() const { return m_patternTable; }

private:
    void buildReduceTable(int g, uint32_t d, uint32_t n);
    void buildEnlargeTable(int g, int bytesPerEntry, int m, uint32_t d, uint32_t n);

    uint8_t m_patternTable[2048] {};
    bool m_ready { false };
};

// One ratio code's numbers: factor, rule D/N, period P -> Q units, 1-bit group g -> m bits.
struct SubsampDupRatio {
    float factor;
    uint32_t d, n, p, q;
    int g, m;
};
const SubsampDupRatio* subsampDupRatio(int32_t code);
