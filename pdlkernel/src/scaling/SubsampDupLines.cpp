/*
 * Picks the input pixels for one output line by stepping through the input at the ratio d /
 * nUnits, for 1-bit, 8-bit, RGB and CMYK pixels. The public functions differ in how they store a
 * pixel, which they pass as a callable to the shared reduce or enlarge loop. The 1-bit versions
 * collect their pixels in a BitWriter and must finish it to store a partial last byte.
 */
#include "scaling/SubsampDupLines.h"

namespace {

inline unsigned bitAt(const uint8_t* line, uint32_t i) { return (line[i / 8] >> (7 - i % 8)) & 1u; }

// Gathers output bits most significant first; a last partial byte keeps the pixels after it.
class BitWriter {
public:
    explicit BitWriter(uint8_t* out) : m_out(out) { }
    void put(unsigned bit)
    {
        // The byte is stored at its eighth bit, so earlier bits have moved up to the most
        // significant end by then.
        m_byte = static_cast<uint8_t>((m_byte << 1) | bit);
        if (++m_count == 8) {
            *m_out++ = m_byte;
            m_byte = 0;
            m_count = 0;
        }
    }
    void finish()
    {
        // After 11 pixels, 3 bits are pending: they move up by 5 and the target's low 5 bits
        // (0x1F) stay. With nothing pending, the byte after the last full one is not touched.
        if (m_count)
            *m_out = static_cast<uint8_t>((*m_out & (0xFFu >> m_count)) | (m_byte << (8 - m_count)));
    }

private:
    uint8_t* m_out;
    uint8_t m_byte { 0 };
    int m_count { 0 };
};

template <class Put>
bool reduce(uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint32_t phase, Put put)
{
    // Guards the divisions below; the caller gets false and no output has been written.
    if (nUnits == 0)
        return false;
    const float step = static_cast<float>(d) / static_cast<float>(nUnits);
    // The position of input pixel g0 plus the part of it that lies before the first output pixel.
    float x = static_cast<float>(g0) + static_cast<float>(phase) / static_cast<float>(nUnits);
    // The first pixel is g0 itself, which assumes phase is below nUnits.
    uint32_t index = g0;
    for (uint32_t k = 0; k < n; ++k) {
        put(k, index);
        // With d = 3, nUnits = 2 and phase 0, x runs 0, 1.5, 3 and the inputs are g0, g0 + 1, g0 +
        // 3 for g0 = 0. Recomputing x from k instead of adding could round differently and choose
        // other pixels.
        x = x + step;
        index = static_cast<uint32_t>(x);
    }
    return true;
}

template <class Put>
bool enlarge(uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint32_t phase, Put put)
{
    // sum is the remainder in units of 1 / nUnits of an input pixel. With d = 2, nUnits = 5 and
    // phase 0 the inputs advance 0, 0, 0, 1, 1, 2. One step per output is the most this loop can
    // take, so d must not exceed nUnits and phase must be below it.
    uint32_t index = g0, sum = phase;
    for (uint32_t k = 0; k < n; ++k) {
        put(k, index);
        sum += d;
        if (sum >= nUnits) {
            ++index;
            sum -= nUnits;
        }
    }
    return true;
}

} // namespace

bool reduceLine8(const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return reduce(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) { out[k] = in[i]; });
}

bool enlargeLine8(const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return enlarge(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) { out[k] = in[i]; });
}

bool reduceLine1(const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    BitWriter w(out);
    const bool ok = reduce(g0, n, d, nUnits, phase, [&](uint32_t, uint32_t i) { w.put(bitAt(in, i)); });
    // Runs also after a failed reduce; no bit is pending then and nothing is written.
    w.finish();
    return ok;
}

bool enlargeLine1(const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    BitWriter w(out);
    const bool ok = enlarge(g0, n, d, nUnits, phase, [&](uint32_t, uint32_t i) { w.put(bitAt(in, i)); });
    w.finish();
    return ok;
}

bool reduceLineRgb(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return reduce(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) {
        for (int c = 0; c < 3; ++c)
            out[3 * k + c] = in[3 * i + c];
    });
}

bool enlargeLineRgb(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return enlarge(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) {
        for (int c = 0; c < 3; ++c)
            out[3 * k + c] = in[3 * i + c];
    });
}

bool reduceLineCmyk(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return reduce(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) {
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = in[4 * i + c];
    });
}

bool enlargeLineCmyk(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase)
{
    return enlarge(g0, n, d, nUnits, phase, [&](uint32_t k, uint32_t i) {
        for (int c = 0; c < 4; ++c)
            out[4 * k + c] = in[4 * i + c];
    });
}
