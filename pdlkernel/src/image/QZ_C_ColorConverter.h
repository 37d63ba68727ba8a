#pragma once
// The colour converter's ink tables and its per-pixel ink generation (8-bit CMY
// to 8-bit CMYK).
#include <array>
#include <cstdint>

// One byte per entry, indexed by an 8-bit value; all 0 until their owner fills
// them.
struct InkTables {
    using Table = std::array<uint8_t, 256>;
    Table cyanIn {}, magentaIn {}, yellowIn {};
    Table grey {}; // grey amount common to C, M and Y -> index of the black and
                   // removal tables
    Table black {}; // black ink laid
    Table removal {}; // amount taken from C, M and Y
    Table cyanOut {}, magentaOut {}, yellowOut {};
};

class QZ_C_ColorConverter {
public:
    InkTables& inkTables() { return m_tables; }
    const InkTables& inkTables() const { return m_tables; }

    // (0, 0, 1) passes as (0, 0, 1, 0) without a table. Otherwise the input
    // tables linearise C, M and Y, their minimum goes through the grey table,
    // which indexes black and removal; the removal is taken from each linear
    // component, stopping at 0 (a removal table may exceed a component), and the
    // output tables give C, M and Y.
    void generateInks(
        uint8_t c, uint8_t m, uint8_t y, uint8_t& outC, uint8_t& outM, uint8_t& outY, uint8_t& outK) const;

private:
    InkTables m_tables;
};
