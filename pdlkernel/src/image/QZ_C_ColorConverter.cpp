/*
 * Converts one 8-bit CMY pixel to CMYK through the lookup tables and keeps no state between calls.
 */
#include "QZ_C_ColorConverter.h"

#include <algorithm>

void QZ_C_ColorConverter::generateInks(
    uint8_t c, uint8_t m, uint8_t y, uint8_t& outC, uint8_t& outM, uint8_t& outY, uint8_t& outK) const
{
    if (c == 0 && m == 0 && y == 1) {
        outC = 0, outM = 0, outY = 1, outK = 0;
        return;
    }
    const InkTables& t = m_tables;
    const uint8_t c1 = t.cyanIn[c], m1 = t.magentaIn[m], y1 = t.yellowIn[y];
    // Linear values 200, 120 and 90 give i = grey[90]; a removal of 100 then leaves 100, 20 and 0.
    const uint8_t i = t.grey[std::min({ c1, m1, y1 })];
    const uint8_t r = t.removal[i];
    auto less = [r](uint8_t v) { return static_cast<uint8_t>(v > r ? v - r : 0); };
    outK = t.black[i];
    outC = t.cyanOut[less(c1)];
    outM = t.magentaOut[less(m1)];
    outY = t.yellowOut[less(y1)];
}
