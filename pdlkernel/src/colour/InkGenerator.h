#pragma once
// Ink generation: 8-bit CMY to 8-bit CMYK through per-ink linearisation, black-ink usage and
// under-colour removal; the corrected inking functions of the rasterizer; the palettes of the
// 1-bit conversions.
#include "output/InkPalette.h"

#include <array>
#include <cstdint>

// One byte per entry, indexed by an 8-bit value; all 0 until their owner fills them.
struct InkTables {
    using Table = std::array<uint8_t, 256>;
    Table cyanIn {}, magentaIn {}, yellowIn {};
    Table grey {}; // grey amount common to C, M and Y -> index of the black and
                   // removal tables
    Table black {}; // black ink laid
    Table removal {}; // amount taken from C, M and Y
    Table cyanOut {}, magentaOut {}, yellowOut {};
};

class InkGenerator {
public:
    static constexpr int kInks = 4;
    static constexpr uint16_t kSamples = 256;

    InkGenerator();
    virtual ~InkGenerator() = default;

    InkTables& inkTables() { return m_tables; }
    const InkTables& inkTables() const { return m_tables; }

    // (0, 0, 1) passes as (0, 0, 1, 0) without a table. Otherwise the input
    // tables linearise C, M and Y, their minimum goes through the grey table,
    // which indexes black and removal; the removal is taken from each linear
    // component, stopping at 0 (a removal table may exceed a component), and the
    // output tables give C, M and Y.
    void generateInks(
        uint8_t c, uint8_t m, uint8_t y, uint8_t& outC, uint8_t& outM, uint8_t& outY, uint8_t& outK) const;

    // Settings: the caller's storage is kept, not copied.
    int setInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber);
    int setSecondaryInkingFunctions(uint16_t** functions, uint8_t inkCount, uint16_t samplesNumber);
    int setBlackInkUsage(uint8_t* table, uint8_t underColorRemovalRate);
    uint16_t** inkingFunctions() const { return m_functions; }
    uint16_t** secondaryInkingFunctions() const { return m_secondary; }
    uint8_t inkCount() const { return m_inkCount; }
    uint16_t samplesNumber() const { return m_samples; }
    uint8_t* blackInkUsageTable() const { return m_blackUsage; }
    uint8_t underColorRemovalRate() const { return m_rate; }

    // Builds the tables once (later calls answer 1 at once): 1 built, 0 refused. Without an
    // inking-function set the functions are the identity; a set must have 256 samples and
    // functions whose last entry is not 0.
    int buildTables();
    bool tablesBuilt() const { return m_built; }

    // The rasterizer's corrected functions from per-level ink increments (255 each, or none):
    // returns the coverage ratio of ink 3.
    uint8_t computeCorrectedInkingFunctions(const uint16_t* inc0, uint16_t* out0, const uint16_t* inc1,
        uint16_t* out1, const uint16_t* inc2, uint16_t* out2, const uint16_t* inc3, uint16_t* out3, uint16_t limitA,
        uint16_t limitB);
    const uint8_t* inkRatios() const { return m_ratios; }
    uint16_t* const* correctedInkingFunctions() { return m_normalizedRefs; }

    // Colours of the 8 CMY and 16 CMYK combinations (bit 0 C, 1 M, 2 Y, 3 K) with their grey
    // levels; filled at first use.
    const InkPalette& cmyPalette();
    const InkPalette& cmykPalette();

private:
    uint8_t correctInkingFunction(int ink, const uint16_t* inc, uint16_t* out, uint16_t limitA, uint16_t limitB);
    void buildPalettes();

    InkTables m_tables;
    uint16_t** m_functions { nullptr };
    uint16_t** m_secondary { nullptr };
    uint8_t m_inkCount { 4 };
    uint16_t m_samples { 0 };
    uint8_t* m_blackUsage { nullptr };
    uint8_t m_rate { 0 };
    uint8_t m_ucrFactor { 0 };
    bool m_built { false };
    bool m_palettesPending { true };
    uint8_t m_ratios[4] {};
    std::array<std::array<uint16_t, 256>, 4> m_normalized {};
    uint16_t* m_normalizedRefs[4];
    InkPalette m_cmy;
    InkPalette m_cmyk;
};
