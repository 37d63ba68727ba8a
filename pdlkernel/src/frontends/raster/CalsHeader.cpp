#include "frontends/raster/CalsHeader.h"

#include <cstring>

namespace raster {

namespace {
constexpr uint32_t word(const char (&s)[5])
{
    return (uint32_t(uint8_t(s[0])) << 24) | (uint32_t(uint8_t(s[1])) << 16) | (uint32_t(uint8_t(s[2])) << 8) | uint8_t(s[3]);
}
constexpr uint32_t kRecord = 128;
} // namespace

int CalsKeyword::feed(uint8_t byte)
{
    if (byte >= 'a' && byte <= 'z')
        byte = uint8_t(byte - 32);
    m_window = (m_window << 8) | byte;
    const uint32_t since = m_since++;
    if (m_window == word("SPEC")) {
        m_spec = true;
        m_since = 0;
    } else if (m_window == word("SRCD")) {
        m_srcd = true;
        m_since = 0;
    } else if (m_window == word("OCID") && m_srcd) {
        if (since == 3) {
            clear();
            return 1;
        }
        m_srcd = false;
    } else if (m_window == word("VERS") && m_spec) {
        if (since == 3) {
            clear();
            return 1;
        }
        m_spec = false;
    }
    return 0;
}

namespace {

// The digits after the colon (first) or after the comma (second); 0 when there are none.
int32_t number(const uint8_t* record, bool second)
{
    uint32_t i = 0;
    while (i < kRecord - 1 && record[i] != ':')
        ++i;
    if (second)
        while (i < kRecord - 1 && record[i] != ',')
            ++i;
    ++i;
    while (i < kRecord && record[i] == ' ')
        ++i;
    int64_t v = 0;
    bool any = false;
    while (i < kRecord && record[i] >= '0' && record[i] <= '9') {
        v = v * 10 + (record[i] - '0');
        if (v > 0x7FFFFFFF)
            v = 0x7FFFFFFF;
        ++i;
        any = true;
    }
    return any ? int32_t(v) : 0;
}

// Position of the next '!' from i, or kRecord - 1 when none.
uint32_t bang(const uint8_t* r, uint32_t i)
{
    while (i < kRecord - 1 && r[i] != '!')
        ++i;
    return i;
}

void copyName(const uint8_t* r, uint32_t from, char (&out)[11])
{
    uint32_t n = 0;
    while (from < kRecord - 1 && r[from] != '!' && n < 10)
        out[n++] = char(r[from++]);
    out[n] = 0;
}

void parseScanTag(const uint8_t* r, CalsHeader& h)
{
    uint32_t i = 0;
    while (i < kRecord - 1 && r[i] != ':')
        ++i;
    ++i;
    while (i < kRecord - 1 && r[i] == ' ')
        ++i;
    const char* bw = "Qel-TAG-WFBWSC";
    const char* colour = "Qel-TAG-WFCOSC";
    const size_t n = std::strlen(bw);
    if (i + n >= kRecord)
        return;
    const char* text = reinterpret_cast<const char*>(r + i);
    if (std::memcmp(text, bw, n) == 0) {
        const uint32_t b = bang(r, i + uint32_t(n));
        if (b + 5 >= kRecord - 1)
            return;
        h.digits[0] = uint8_t(r[b + 1] - '0');
        h.digits[1] = uint8_t(r[b + 3] - '0');
        h.digits[2] = uint8_t(r[b + 5] - '0');
        const uint32_t b2 = bang(r, b + 7);
        if (b2 >= kRecord - 1)
            return;
        copyName(r, b2 + 1, h.name);
    } else if (std::memcmp(text, colour, n) == 0) {
        const uint32_t b = bang(r, i + uint32_t(n));
        if (b + 3 >= kRecord - 1)
            return;
        h.colourDigit = uint8_t(r[b + 1] - '0');
        copyName(r, b + 3, h.colourName);
    }
}

} // namespace

CalsHeader parseCalsHeader(const uint8_t* header)
{
    CalsHeader h;
    for (uint32_t k = 0; k < CalsHeader::kBytes / kRecord; ++k) {
        const uint8_t* r = header + k * kRecord;
        if (r[0] == ' ')
            continue;
        auto up = [](uint8_t c) { return uint8_t(c >= 'a' && c <= 'z' ? c - 32 : c); };
        const uint8_t a = up(r[0]), b = up(r[1]);
        if ((a == 'D' || a == 'R') && b == 'T') {
            h.rtype = number(r, false);
        } else if (a == 'N' && b == 'O') {
            parseScanTag(r, h);
        } else if (a == 'R' && b == 'D') {
            h.density = float(number(r, false));
        } else if (a == 'R' && b == 'O') {
            h.orient[0] = number(r, false);
            h.orient[1] = number(r, true);
        } else if (a == 'R' && b == 'P') {
            h.pixels = number(r, false);
            h.lines = number(r, true);
        }
    }
    return h;
}

bool EndOfBlockFinder::feed(uint8_t byte)
{
    for (int bit = 7; bit >= 0; --bit) {
        m_bits = ((m_bits << 1) | ((byte >> bit) & 1)) & 0xFFFFFF;
        if (++m_count >= 24 && m_bits == 0x001001) {
            clear();
            return true;
        }
    }
    return false;
}

} // namespace raster
