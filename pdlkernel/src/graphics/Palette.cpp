/*
 * Stores indexed colours with a derived grey and a flag, and answers questions about the table as
 * a whole. setSize comes before any entry is stored, because the setters refuse an index at or
 * above the count. Values in a language's own range pass through map, which relies on
 * setColorRange having put each white reference at or above its black one. The queries look only
 * at entries below the count, while toColourTable copies the full arrays.
 */
#include "graphics/Palette.h"

#include "graphics/RasterProcessor.h"

#include <cstring>

void Palette::reset()
{
    m_count = 0;
    for (int k = 0; k < 3; ++k)
        m_white[k] = 255, m_black[k] = 0, m_inverted[k] = 0;
    m_flagSource = 1;
    m_defaultRange = 1;
}

uint32_t Palette::setSize(uint16_t count)
{
    if (count > kEntries)
        return kInvalid;
    // Entries are not cleared, so a larger size brings back whatever was stored there earlier.
    m_count = count;
    return 0;
}

uint32_t Palette::setEntry(int index, uint8_t red, uint8_t green, uint8_t blue)
{
    if (index < 0 || index >= m_count)
        return kInvalid;
    uint8_t* e = m_entries[index];
    e[0] = red, e[1] = green, e[2] = blue;
    m_grey[index] = greyOf(red, green, blue);
    m_flags[index] = m_flagSource == 0 ? 1 : 0;
    return 0;
}

uint8_t Palette::map(int k, int32_t v) const
{
    // These two tests limit the result and also protect the division: a value strictly between the
    // references means that white is above black.
    if (v >= m_white[k])
        return 255;
    if (v <= m_black[k])
        return 0;
    if (m_defaultRange)
        return static_cast<uint8_t>(v);
    // With black 0 and white 1000, a value of 500 gives 127, the fraction being dropped.
    return static_cast<uint8_t>(uint32_t(v - m_black[k]) * 255u / uint32_t(m_white[k] - m_black[k]));
}

uint32_t Palette::setEntryInRange(int index, int16_t red, int16_t green, int16_t blue)
{
    if (index < 0 || index >= m_count)
        return kInvalid;
    const int16_t v[3] = { red, green, blue };
    uint8_t out[3];
    // Widened to 32 bits before negation, so that -32768 has a valid opposite.
    for (int k = 0; k < 3; ++k)
        out[k] = map(k, !m_defaultRange && m_inverted[k] ? -int32_t(v[k]) : int32_t(v[k]));
    return setEntry(index, out[0], out[1], out[2]);
}

uint32_t Palette::setComponent(int index, int k, uint16_t value)
{
    if (index < 0 || index >= m_count)
        return kInvalid;
    // The value and its negation are both 16-bit unsigned numbers.
    const uint16_t v = !m_defaultRange && m_inverted[k] ? static_cast<uint16_t>(-value) : value;
    m_entries[index][k] = map(k, int32_t(v));
    return 0;
}

uint32_t Palette::setGrey(int index, uint8_t grey)
{
    if (index < 0 || index >= m_count)
        return kInvalid;
    m_grey[index] = grey;
    return 0;
}

uint32_t Palette::setColorRange(int32_t whiteR, int32_t whiteG, int32_t whiteB, int32_t blackR, int32_t blackG, int32_t blackB)
{
    const int32_t white[3] = { whiteR, whiteG, whiteB }, black[3] = { blackR, blackG, blackB };
    m_defaultRange = whiteR == 255 && whiteG == 255 && whiteB == 255 && blackR == 0 && blackG == 0 && blackB == 0;
    for (int k = 0; k < 3; ++k) {
        // White 0 and black 255 are kept as 0 and -255. A value of 100 then becomes -100 and maps
        // to (-100 + 255) * 255 / 255 = 155.
        m_inverted[k] = !m_defaultRange && white[k] < black[k];
        m_white[k] = m_inverted[k] ? -white[k] : white[k];
        m_black[k] = m_inverted[k] ? -black[k] : black[k];
    }
    return 0;
}

uint32_t Palette::setColorRangeSigned(const uint16_t (&values)[6])
{
    int32_t v[6];
    for (int i = 0; i < 6; ++i)
        v[i] = values[i] == 0x8000 ? -32767 : int32_t(static_cast<int16_t>(values[i]));
    return setColorRange(v[0], v[1], v[2], v[3], v[4], v[5]);
}

uint32_t Palette::setColorRangeUnsigned(const uint16_t (&values)[6])
{
    return setColorRange(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void Palette::recomputeGrey()
{
    for (int i = 0; i < m_count; ++i)
        m_grey[i] = greyOf(m_entries[i][0], m_entries[i][1], m_entries[i][2]);
    // The flags themselves are not rewritten, so entries stored under another source keep flag 0,
    // which classify then counts as colour.
    m_flagSource = 0;
}

void Palette::getEntry(const Palette& palette, int index, uint8_t (&out)[3])
{
    std::memcpy(out, palette.m_entries[index], 3);
}

void Palette::getColorRange(int32_t (&out)[6]) const
{
    for (int k = 0; k < 3; ++k)
        out[k] = m_white[k], out[3 + k] = m_black[k];
}

void Palette::givenColorRange(int32_t (&out)[6]) const
{
    for (int k = 0; k < 3; ++k) {
        out[k] = m_inverted[k] ? -m_white[k] : m_white[k];
        out[3 + k] = m_inverted[k] ? -m_black[k] : m_black[k];
    }
}

int Palette::hasColor() const
{
    for (int i = 0; i < m_count; ++i) {
        const uint8_t* e = m_entries[i];
        if (e[0] != e[1] || e[1] != e[2])
            return 1;
    }
    return 0;
}

int Palette::classify() const
{
    bool colour = false, between = false;
    // The scan can stop once both properties are found, as no later entry can change the answer.
    for (int i = 0; i < m_count && !(colour && between); ++i) {
        const uint8_t* e = m_entries[i];
        if (e[0] != e[1] || e[1] != e[2] || (m_flagSource == 0 && m_flags[i] != 1))
            colour = true;
        for (int k = 0; k < 3; ++k)
            if (e[k] != 0 && e[k] != 255)
                between = true;
    }
    // Two identical entries, both black or both white, are reported as grey with levels between,
    // although the scan found no such level.
    if (m_count == 2 && !(colour && between)) {
        const uint8_t* a = m_entries[0];
        const uint8_t* b = m_entries[1];
        const bool pure = (a[0] == 0 && a[1] == 0 && a[2] == 0) || (a[0] == 255 && a[1] == 255 && a[2] == 255);
        if (pure && std::memcmp(a, b, 3) == 0)
            return 2;
    }
    return colour ? (between ? 3 : 1) : (between ? 2 : 0);
}

int Palette::planeInversion(int bit) const
{
    if (bit < 0 || bit > 7)
        return 0;
    // All six relations are assumed at first, and each entry strikes out those it contradicts.
    // With the default eight colours, index bit 0 leaves only 1, since red alone follows it.
    int bits = 0x3F;
    for (int i = 0; i < m_count; ++i) {
        const bool set = (i >> bit) & 1;
        for (int k = 0; k < 3; ++k) {
            const bool on = m_entries[i][k] != 0;
            if (on != set)
                bits &= ~(1 << k);
            if (on == set)
                bits &= ~(8 << k);
        }
        if (bits == 0)
            return 0;
    }
    // An empty palette contradicts nothing and so answers 0x80. Black then white gives 0x80 for
    // bit 0, and white then black gives 0x40.
    if ((bits & 7) == 7)
        return 0x80;
    if ((bits & 0x38) == 0x38)
        return 0x40;
    return bits;
}

int Palette::isDefaultRgb8() const
{
    static constexpr uint8_t kRgb8[8][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
        { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
    if (m_count != 8)
        return 0;
    for (int k = 0; k < 3; ++k)
        if (m_white[k] != 255 || m_black[k] != 0)
            return 0;
    // The entries lie without padding, so one comparison covers the 24 bytes of all eight colours.
    return std::memcmp(m_entries, kRgb8, sizeof kRgb8) == 0 ? 1 : 0;
}

void Palette::toColourTable(ColourTable& table) const
{
    // Entries at or above the count are copied as well; the table needs room for 1024 bytes, and
    // anything beyond them is left zero.
    std::memset(table.bytes, 0, sizeof table.bytes);
    std::memcpy(table.bytes, m_entries, sizeof m_entries);
    std::memcpy(table.bytes + 768, m_grey, sizeof m_grey);
}
