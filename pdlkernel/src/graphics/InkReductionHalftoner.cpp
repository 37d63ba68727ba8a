/*
 * Thins packed 1-bit planes in place, component by component. configure fixes the levels and
 * divides the caller's buffer into error lines, startLine works out the span and method of one
 * line, and apply changes the planes and steps the line number. The parity of that number inverts
 * the mask pattern and reverses the diffusion. Only pointers into the error buffer are kept, so it
 * must outlive the lines diffused with it.
 */
#include "graphics/InkReductionHalftoner.h"

#include <algorithm>

namespace {
// Big-endian order puts the leftmost pixel in bit 31 on any host, as the span masks expect.
uint32_t loadWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
void storeWord(uint8_t* p, uint32_t w)
{
    p[0] = uint8_t(w >> 24), p[1] = uint8_t(w >> 16), p[2] = uint8_t(w >> 8), p[3] = uint8_t(w);
}
bool bit(const uint8_t* plane, int32_t x) { return plane[x >> 3] & (0x80u >> (x & 7)); }
void setBit(uint8_t* plane, int32_t x, bool on)
{
    const uint8_t m = uint8_t(0x80u >> (x & 7));
    plane[x >> 3] = on ? uint8_t(plane[x >> 3] | m) : uint8_t(plane[x >> 3] & ~m);
}
} // namespace

void InkReductionHalftoner::initialise()
{
    m_mode = m_lineMode = 2;
    m_count = kMaxComponents;
    for (int i = 0; i < kMaxComponents; ++i) {
        m_level[i] = 255;
        m_fixed[i] = kFull;
        m_pattern[i] = 0xAAAAAAAAu;
        m_error[i] = nullptr;
    }
    m_largest = 0;
    m_line = 0;
}

uint32_t InkReductionHalftoner::configure(
    int count, const uint8_t* levels, int mode, int16_t* errorBuffer, uint32_t bufferBytes)
{
    uint32_t flags = 0;
    if (count > kMaxComponents) {
        count = kMaxComponents;
        flags |= kTooManyComponents;
    }
    m_count = std::max(count, 0);
    m_mode = m_lineMode = mode;
    for (int i = 0; i < m_count; ++i) {
        uint8_t l = levels ? levels[i] : 255;
        if (l < 64) {
            l = 64;
            flags |= kLevelRaised;
        }
        // Mode 0 forces full levels, so neither method touches a plane even when startLine is
        // given another mode.
        m_level[i] = mode == 0 ? 255 : l;
        m_fixed[i] = int32_t(m_level[i]) * 64;
    }
    if (mode == 0) {
        flags |= kOff;
        return flags;
    }
    for (int16_t*& e : m_error)
        e = nullptr;
    m_largest = 0;
    if (!errorBuffer || m_count == 0) {
        flags |= kNoErrorLines;
        return flags;
    }
    // Two guard entries per line are taken off: 8016 bytes for 4 components give 8016 / 8 - 2 =
    // 1000 pixels.
    m_largest = int32_t(bufferBytes / (2u * uint32_t(m_count))) - 2;
    if (m_largest < 1) {
        m_largest = 0;
        flags |= kNoErrorLines;
        return flags;
    }
    for (int i = 0; i < m_count; ++i)
        m_error[i] = errorBuffer + size_t(i) * size_t(m_largest + 2);
    return flags;
}

uint32_t InkReductionHalftoner::startLine(int32_t x0, int32_t width, uint32_t lineIndex, int mode, bool keepErrors)
{
    uint32_t flags = 0;
    m_lineMode = mode < 0 ? m_mode : mode;
    m_x0 = std::max(x0, 0);
    m_width = std::max(width, 1);
    m_line = lineIndex;
    // With x0 5 and width 40 the last pixel is 44: words 0 and 1, left mask 0x07FFFFFF, right mask
    // 0xFFF80000.
    const int32_t last = m_x0 + m_width - 1;
    m_firstWord = m_x0 / 32, m_lastWord = last / 32;
    m_firstBit = m_x0 % 32, m_lastBit = last % 32;
    m_leftMask = 0xFFFFFFFFu >> m_firstBit;
    m_rightMask = 0xFFFFFFFFu << (31 - m_lastBit);
    if (m_lineMode == 2 && m_width > m_largest) {
        m_lineMode = 1;
        flags |= m_error[0] ? kMaskFallback : kNoErrorLines;
    }
    if (m_lineMode == 2 && !keepErrors)
        for (int i = 0; i < m_count; ++i)
            std::fill_n(m_error[i], m_width + 2, int16_t(0xF800));
    return flags;
}

uint32_t InkReductionHalftoner::apply(uint8_t* const* planes, uint32_t bytesPerPlane)
{
    if (bytesPerPlane < uint32_t(m_lastWord + 1) * 4)
        return kPlanesShort;
    // Every plane is checked before the first is changed, so a refused call leaves the planes and
    // the line number as they were.
    for (int i = 0; i < m_count; ++i)
        if (!planes || !planes[i])
            return kPlaneMissing;
    for (int i = 0; i < m_count; ++i) {
        if (m_lineMode == 1 && m_level[i] != 0xFF)
            mask(planes[i], i);
        else if (m_lineMode == 2 && m_fixed[i] < kFull)
            diffuse(planes[i], i);
    }
    ++m_line;
    return 0;
}

void InkReductionHalftoner::mask(uint8_t* plane, int c) const
{
    // Inverting on odd lines turns the alternate-pixel pattern into a checkerboard; the level
    // decides only whether a plane is masked, not how strongly.
    const uint32_t pattern = (m_line & 1) ? ~m_pattern[c] : m_pattern[c];
    for (int32_t w = m_firstWord; w <= m_lastWord; ++w) {
        uint32_t keep = 0; // bits outside the span
        if (w == m_firstWord)
            keep |= ~m_leftMask;
        if (w == m_lastWord)
            keep |= ~m_rightMask;
        const uint32_t word = loadWord(plane + 4 * w);
        storeWord(plane + 4 * w, (word & keep) | (word & pattern & ~keep));
    }
}

void InkReductionHalftoner::diffuse(uint8_t* plane, int comp)
{
    const int32_t a = m_fixed[comp];
    int16_t* err = m_error[comp]; // entry k + 1 holds span pixel k; 0 and width + 1 are guards
    const bool rtl = (m_line & 1) != 0;
    const int step = rtl ? -1 : 1;
    int32_t k = rtl ? m_width - 1 : 0;
    int32_t c = err[k + 1];
    err[k + 1] = 0;
    for (int32_t n = 0; n < m_width; ++n, k += step) {
        const int32_t x = m_x0 + k;
        if (bit(plane, x))
            c += a;
        // At level 128 a is 8192. A set first pixel with the starting error -2048 gives c = 6144,
        // above 4096, so the dot stays and c falls to -10176.
        const bool dot = c > a / 2;
        setBit(plane, x, dot);
        if (dot)
            c -= kFull;
        const int32_t e = c >> 4;
        const bool last = n == m_width - 1;
        const int32_t following = k + 1 + step, previous = k + 1 - step;
        // The entry ahead still holds the previous line's error and must be read before it is
        // overwritten with this line's share.
        const int32_t stored = last ? 0 : err[following];
        err[following] = int16_t(e);
        err[k + 1] = int16_t(err[k + 1] + 5 * e);
        err[previous] = int16_t(err[previous] + 3 * e);
        if (!last)
            c = c - 9 * e + stored;
    }
}
