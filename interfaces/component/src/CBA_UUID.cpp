#include "framework/CBA_UUID.h"

#include "framework/CBA_Exception.h"

#include <array>
#include <cstring>

namespace {

// Every character outside 0-9, a-f, A-F counts as the digit 0.
constexpr std::array<uint8_t, 256> kDigits = [] {
    std::array<uint8_t, 256> t {};
    for (int c = '0'; c <= '9'; ++c)
        t[c] = static_cast<uint8_t>(c - '0');
    for (int c = 'a'; c <= 'f'; ++c)
        t[c] = static_cast<uint8_t>(c - 'a' + 10);
    for (int c = 'A'; c <= 'F'; ++c)
        t[c] = static_cast<uint8_t>(c - 'A' + 10);
    return t;
}();

uint32_t hexValue(const char* text, int first, int count)
{
    uint32_t v = 0;
    for (int i = 0; i < count; ++i)
        v = (v << 4) | kDigits[static_cast<unsigned char>(text[first + i])];
    return v;
}

} // namespace

CBA_UUID::CBA_UUID(const char* text)
{
    if (!text)
        throw CBA_Exception("CBA_UUID(): Null pointer parameter", 1);
    if (std::strlen(text) != 36)
        return;
    m_data1 = hexValue(text, 0, 8);
    m_data2 = static_cast<uint16_t>(hexValue(text, 9, 4));
    m_data3 = static_cast<uint16_t>(hexValue(text, 14, 4));
    m_data4 = static_cast<uint16_t>(hexValue(text, 19, 4));
    for (int i = 0; i < 6; ++i)
        m_node[i] = static_cast<uint8_t>(hexValue(text, 24 + 2 * i, 2));
}

bool CBA_UUID::operator==(const CBA_UUID& other) const
{
    return m_data1 == other.m_data1 && m_data2 == other.m_data2 && m_data3 == other.m_data3 && m_data4 == other.m_data4
        && std::memcmp(m_node, other.m_node, sizeof m_node) == 0;
}
