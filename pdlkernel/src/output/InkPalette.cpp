/*
 * Turns three signed component values into bytes and stores them with the greys derived from them.
 * setSize must come first, because the size starts at 0 and setEntry refuses indexes at or beyond
 * it.
 */
#include "output/InkPalette.h"

uint32_t InkPalette::setSize(uint32_t n)
{
    if (n > 256)
        return kRangeError;
    m_size = static_cast<uint16_t>(n);
    return 0;
}

uint8_t InkPalette::component(int c, int16_t value) const
{
    int32_t v = value;
    if (!m_directMode && m_negate[c])
        v = static_cast<int16_t>(-value);
    // Past both limit tests, lower < v < upper holds, so the scaling divisor is positive.
    if (v >= m_upper[c])
        return 255;
    if (v <= m_lower[c])
        return 0;
    if (m_directMode)
        return static_cast<uint8_t>(v);
    return static_cast<uint8_t>(static_cast<uint32_t>(v - m_lower[c]) * 255u / static_cast<uint32_t>(m_upper[c] - m_lower[c]));
}

uint32_t InkPalette::setEntry(uint32_t index, int16_t v0, int16_t v1, int16_t v2)
{
    if (index >= m_size)
        return kRangeError;
    uint8_t* e = m_entries[index];
    e[0] = component(0, v0);
    e[1] = component(1, v1);
    e[2] = component(2, v2);
    // The weights sum to 256, so grey stays within 0-255: 255, 0, 0 gives 19635 >> 8 = 76, inverse
    // 179.
    const uint32_t g = (77u * e[0] + 150u * e[1] + 29u * e[2]) >> 8;
    m_grey[index] = static_cast<uint8_t>(g);
    m_inverseGrey[index] = static_cast<uint8_t>(255 - g);
    m_flags[index] = m_flagSource == 0 ? 1 : 0;
    return 0;
}
