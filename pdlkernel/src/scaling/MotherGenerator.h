#pragma once
// Multiply-with-carry generator of five 32-bit words, shared by the error-diffusion code of the
// scaling algorithms and of the halftoners.
#include <cstdint>

class MotherGenerator {
public:
    void seed(uint32_t s)
    {
        for (uint32_t& x : m_x) {
            s = s * 29943829u - 1u;
            x = s;
        }
        for (int i = 0; i < 19; ++i)
            step();
    }
    uint32_t step()
    {
        const uint64_t t = 2111111111ull * m_x[3] + 1492ull * m_x[2] + 1776ull * m_x[1] + 5115ull * m_x[0] + m_x[4];
        m_x[3] = m_x[2];
        m_x[2] = m_x[1];
        m_x[1] = m_x[0];
        m_x[0] = static_cast<uint32_t>(t);
        m_x[4] = static_cast<uint32_t>(t >> 32);
        return m_x[0];
    }
    // Bytes of successive outputs, least significant byte first.
    uint8_t nextByte()
    {
        if (m_position == 32) {
            m_word = step();
            m_position = 0;
        }
        const uint8_t b = static_cast<uint8_t>(m_word >> m_position);
        m_position += 8;
        return b;
    }
    void emptyStream() { m_position = 32; }

private:
    uint32_t m_x[5] {};
    uint32_t m_word { 0 };
    uint32_t m_position { 32 };
};
