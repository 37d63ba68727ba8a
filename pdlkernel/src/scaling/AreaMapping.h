#pragma once
// Bilevel reduction by area averaging: every target pixel's ink coverage (area-weighted share of
// inked source pixels, 0..255) is turned back into bits by error diffusion. Works band by band: a
// target line whose source lines lie in two bands is finished from a line cache. Factors above
// 1.0 are scaled by subsampling and duplication.
#include "scaling/ErrorDiffuser.h"
#include "scaling/SubsamplingDuplication.h"

#include <cstdint>
#include <memory>
#include <vector>

class AreaMapping : public SubsamplingDuplication {
public:
    AreaMapping();
    ~AreaMapping() override;

    void setScaleFactors(float vertical, float horizontal) override;
    void computeTargetWindow() override;
    int clipToBuffer(const ScaleWindow& window, const RasterBlock& block, ScaleWindow& out) override;
    void computeSourceWindow() override;
    void releaseResources() override { diffuser.reset(); }
    void setMappingMode(int mode) override { mappingMode = static_cast<uint32_t>(mode); }
    void setWorkMemory(void* memory) override { workMemory = memory; }
    void prepareMapping() override;
    void scaleWindows() override;

    // One direction's period: span, source period S and target period T of a fixed factor.
    static void computePeriods(int32_t fixed, int32_t& span, int32_t& sourcePeriod, int32_t& targetPeriod);
    // T entries of (span + 1) cells: count, then the overlaps in units.
    static void buildWeightTable(int32_t sourcePeriod, int32_t targetPeriod, int32_t span, uint16_t* table);

    struct Axis {
        int32_t span = 1, sourcePeriod = 1, targetPeriod = 1;
        std::vector<uint16_t> table;
        std::vector<int32_t> prefix; // prefix[k]: sum of (n - 1) over entries before k
        int32_t count(int64_t t) const;       // n of entry t mod T
        int64_t firstSource(int64_t t) const; // F(t)
        int64_t targetOf(int64_t x) const;    // G(x)
    };

    int32_t linePhase { 0 };
    void* workMemory { nullptr };
    uint32_t mappingMode { 3 };
    int32_t cacheValid { 0 };
    int32_t cacheFirstLine { 0 }, cacheLastLine { 0 };
    int32_t buffersPending { 1 };
    uint32_t phasePending { 1 };
    int32_t lineFixed { 0 }, pixelFixed { 0 };
    int32_t targetWidth { 0 };
    int32_t area { 0 };
    Axis lines, pixels;
    std::unique_ptr<ErrorDiffuser> diffuser;

private:
    void buildTables();
    bool enlarging() const { return lineFixed > 4096 || pixelFixed > 4096; }
    void layOutBuffers(int32_t width, int32_t stride);
    void runPlane(const uint8_t* band, uint8_t* target);
    bool mapLines(int64_t available, const uint8_t* line, uint8_t*& target);
    void sumLinePixels(const uint8_t* line, uint16_t* row) const;
    void copyToCache(int32_t firstPlace, int64_t firstLine, int64_t lastLine, const uint8_t* band);
    int findCacheRange(int64_t& first, int64_t& last);

    float m_vertical { 0.0f }, m_horizontal { 0.0f };
    std::vector<uint8_t> m_grey;
    std::vector<uint8_t> m_cache;
    int32_t m_cacheStride { 0 };
    std::vector<std::vector<uint16_t>> m_rowSums;
    std::vector<uint8_t> m_diffuserLines;
    int32_t m_linesLeft { 0 };
};
