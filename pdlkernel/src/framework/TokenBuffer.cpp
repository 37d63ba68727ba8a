/*
 * Fills and copies token text and turns it into numbers. The length, not a terminator, says where
 * the text ends: copyFrom copies no terminator, so a C string function needs terminate() first, as
 * in toInt.
 */
#include "framework/TokenBuffer.h"

#include <cstdlib>
#include <cstring>

uint32_t TokenBuffer::assign(const char* text)
{
    const size_t length = text ? std::strlen(text) : 0;
    const size_t kept = length > capacity ? capacity : length;
    if (kept)
        std::memcpy(m_text, text, kept);
    m_text[kept] = '\0';
    m_length = static_cast<uint16_t>(kept);
    return length > capacity ? full : 0;
}

void TokenBuffer::copyFrom(const TokenBuffer& other)
{
    m_length = other.m_length;
    std::memcpy(m_text, other.m_text, m_length);
}

// Cuts the token itself to 20 characters, so later readers see the shortened text too; toFloat
// does the same.
int TokenBuffer::toInt()
{
    if (m_length > 20)
        m_length = 20;
    terminate();
    return std::atoi(m_text);
}

float TokenBuffer::toFloat()
{
    if (m_length > 20)
        m_length = 20;
    uint16_t i = 0;
    bool negative = false;
    if (i < m_length && (m_text[i] == '-' || m_text[i] == '+')) {
        negative = m_text[i] == '-';
        ++i;
    }
    // Whole parts below 2^24 are exact in a float at every step: counted as integers first.
    uint32_t whole = 0;
    // The bound keeps the result exact: 1677720 * 10 + 9 is 16777209, still below 2^24 = 16777216.
    // Further digits are added in float by the loop below.
    while (i < m_length && whole <= 1677720u && m_text[i] >= '0' && m_text[i] <= '9')
        whole = whole * 10u + static_cast<uint32_t>(m_text[i++] - '0');
    float value = static_cast<float>(whole);
    while (i < m_length && m_text[i] >= '0' && m_text[i] <= '9')
        value = value * 10.0f + static_cast<float>(m_text[i++] - '0');
    if (i < m_length && m_text[i] == '.') {
        ++i;
        // At most nine decimals count and the rest are ignored, which keeps both integers far
        // inside 64 bits; ".25" gives 25 / 100.
        const uint16_t end = static_cast<uint16_t>(i + 9 < m_length ? i + 9 : m_length);
        int64_t numerator = 0;
        int64_t denominator = 1;
        while (i < end && m_text[i] >= '0' && m_text[i] <= '9') {
            numerator = numerator * 10 + (m_text[i++] - '0');
            denominator *= 10;
        }
        value += static_cast<float>(numerator) / static_cast<float>(denominator);
    }
    return negative ? -value : value;
}

// Skips blanks and plus signs anywhere and stops at any other non-digit: "1 2+3x4" gives 123, and
// a leading minus gives 0.
int TokenBuffer::toDigits() const
{
    // Unsigned, so that a long run of digits wraps instead of overflowing.
    unsigned value = 0;
    for (uint16_t i = 0; i < m_length; ++i) {
        const char c = m_text[i];
        if (c == ' ' || c == '+')
            continue;
        if (c < '0' || c > '9')
            break;
        value = value * 10u + static_cast<unsigned>(c - '0');
    }
    return static_cast<int>(value);
}
