#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <atomic>

namespace {

uint32_t loadWord(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

void storeWord(uint8_t* p, uint32_t w)
{
    p[0] = uint8_t(w >> 24), p[1] = uint8_t(w >> 16), p[2] = uint8_t(w >> 8), p[3] = uint8_t(w);
}

// Where each component's ordered pattern starts, so that C, M and Y at the same level do not
// ink the same pixels: a third of the pattern's 255-pixel period apart.
constexpr int32_t kOrderedPhase = 85;
constexpr int32_t kLineStep = 97; // prime to 255: every line of the period is another pattern
// Mode 2 leans towards the pixels of the component's ordered pattern by this much of a dot in
// the threshold (the components then settle on different pixels, the amounts stay exact).
constexpr int32_t kLean = SpanMask::kFull / 4;

// Position of pixel x of line y in component c's ordered pattern.
int32_t orderedPosition(int64_t x, int c, uint32_t y)
{
    return int32_t((x % 255 + kOrderedPhase * c + int64_t { y % 255 } * kLineStep) % 255);
}

int32_t floorDiv16(int32_t v) { return v >= 0 ? v / 16 : -((15 - v) / 16); }

} // namespace

uint32_t SpanMask::setup(int components, const uint8_t* levels, int mode, void* errorBuffer, uint32_t bufferBytes)
{
    uint32_t flags = 0;
    m_count = std::clamp(components, 0, kMaxComponents);
    m_mode = m_lineMode = mode;
    for (int i = 0; i < kMaxComponents; ++i) {
        uint8_t l = levels && i < m_count ? levels[i] : 255;
        if (l < 64) {
            l = 64;
            flags |= kLevelRaised;
        }
        m_level[i] = l;
        m_threshold[i] = mode == 0 ? kFull : int32_t { l } * 64;
        m_value[i] = m_threshold[i];
    }
    if (mode == 0)
        flags |= kOff;
    m_errors = nullptr;
    m_entries = 0;
    const int32_t perComponent = m_count > 0 ? int32_t(bufferBytes / (2u * uint32_t(m_count))) : 0;
    if (errorBuffer && perComponent > 2) {
        // Fresh error lines, so that a first span that keeps the state starts from them too.
        m_errors = static_cast<int16_t*>(errorBuffer);
        m_entries = perComponent - 2;
        std::fill_n(m_errors, size_t(m_count) * size_t(m_entries + 2), kErrorStart);
    } else {
        flags |= kNoErrorLines;
    }
    m_firstWord = 0, m_lastWord = -1, m_width = 0;
    m_line = 0;
    static std::atomic<uint64_t> stamps { 0 };
    m_stamp = ++stamps;
    return flags;
}

uint32_t SpanMask::startLine(int32_t firstPixel, int32_t width, uint32_t line)
{
    return span(firstPixel, width, line, m_mode, false);
}

uint32_t SpanMask::configure(int32_t bitPhase, int32_t count, int32_t firstLine, int mode)
{
    m_mode = mode;
    return span(bitPhase, count, uint32_t(firstLine), mode, false);
}

uint32_t SpanMask::configureKeepingState(int32_t bitPhase, int32_t count, int32_t firstLine, int mode)
{
    m_mode = mode;
    return span(bitPhase, count, uint32_t(firstLine), mode, true);
}

uint32_t SpanMask::span(int32_t first, int32_t width, uint32_t line, int mode, bool keepErrors)
{
    uint32_t flags = 0;
    m_line = line;
    m_first = std::max(first, 0);
    m_width = std::max(width, 0);
    if (m_width == 0) {
        m_firstWord = 0, m_lastWord = -1;
    } else {
        const int64_t last = int64_t { m_first } + m_width - 1;
        m_firstWord = m_first >> 5;
        m_lastWord = int32_t(last >> 5);
        m_firstEdge = 0xFFFFFFFFu >> (m_first & 31);
        m_lastEdge = 0xFFFFFFFFu << (31 - (last & 31));
    }
    for (int i = 0; i < kMaxComponents; ++i)
        m_value[i] = mode == 0 ? kFull : m_threshold[i];
    m_lineMode = mode;
    if (mode == 0)
        flags |= kOff;
    if (mode == 2 && !m_errors) {
        m_lineMode = 1;
        flags |= kNoErrorLines;
    } else if (mode == 2 && m_width > m_entries) {
        m_lineMode = 1;
        flags |= kSpanTooWide;
    } else if (mode == 2 && !keepErrors) {
        std::fill_n(m_errors, size_t(m_count) * size_t(m_entries + 2), kErrorStart);
    }
    return flags;
}

int SpanMask::apply(uint8_t* const* lines, uint32_t capacity)
{
    if (int64_t { capacity } < 4 * (int64_t { m_lastWord } + 1))
        return kLineTooShort;
    for (int i = 0; i < m_count; ++i)
        if (!lines || !lines[i])
            return kLineMissing;
    if (m_width > 0)
        for (int i = 0; i < m_count; ++i) {
            if (m_value[i] >= kFull)
                continue;
            if (m_lineMode == 1)
                ordered(lines[i], i);
            else if (m_lineMode == 2)
                diffuse(lines[i], i);
        }
    ++m_line;
    return 0;
}

void SpanMask::ordered(uint8_t* line, int c) const
{
    // Pixel t of a 255-pixel period is kept when t x level wraps past a multiple of 255: exactly
    // `level` pixels of every 255 in a row, spread evenly. Each line starts the period elsewhere.
    const int32_t level = m_value[c] / 64;
    const int64_t x0 = int64_t { m_firstWord } * 32;
    int32_t acc = (orderedPosition(x0, c, m_line) * level) % 255;
    for (int32_t w = m_firstWord; w <= m_lastWord; ++w) {
        uint32_t keep = 0;
        for (int b = 31; b >= 0; --b) {
            acc += level;
            if (acc >= 255) {
                acc -= 255;
                keep |= 1u << b;
            }
        }
        uint32_t inSpan = 0xFFFFFFFFu;
        if (w == m_firstWord)
            inSpan &= m_firstEdge;
        if (w == m_lastWord)
            inSpan &= m_lastEdge;
        uint8_t* p = line + 4 * int64_t { w };
        const uint32_t word = loadWord(p);
        storeWord(p, word & (keep | ~inSpan));
    }
}

void SpanMask::diffuse(uint8_t* line, int c)
{
    // Each inked pixel brings level x 64; a pixel stays inked while the running value reaches
    // the threshold, which then gives up a full dot. What is left goes 7/16 to the next pixel and
    // 3/16, 5/16, 1/16 to the three pixels below; blank pixels pass on what they receive. Lines
    // run left to right and right to left in turn, and what would leave the line at its ends is
    // kept in the entries where the next line starts, so no ink amount is lost.
    const int32_t a = m_value[c];
    const int32_t level = a / 64;
    int16_t* err = m_errors + size_t(c) * size_t(m_entries + 2) + 1; // err[k] for span pixel k
    const bool backward = (m_line & 1) != 0;
    const int32_t step = backward ? -1 : 1;
    const int32_t start = backward ? m_width - 1 : 0;
    const int32_t end = backward ? 0 : m_width - 1;
    int32_t carry = 0, pending = 0;
    for (int32_t k = start, n = 0; n < m_width; ++n, k += step) {
        const int64_t x = int64_t { m_first } + k;
        uint8_t& byte = line[x >> 3];
        const uint8_t bit = uint8_t(0x80u >> (x & 7));
        int32_t v = carry + err[k];
        if (byte & bit) {
            v += a;
            const bool favoured = (orderedPosition(x, c, m_line) * level) % 255 + level >= 255;
            const int32_t threshold = kFull / 2 + (favoured ? -kLean : kLean);
            if (v >= threshold)
                v -= kFull;
            else
                byte = uint8_t(byte & ~bit);
        }
        const int32_t q = floorDiv16(v);
        err[k] = int16_t(pending + 5 * q);
        if (k != start)
            err[k - step] = int16_t(err[k - step] + 3 * q);
        else
            err[k] = int16_t(err[k] + 3 * q);
        pending = q;
        carry = v - 9 * q;
    }
    err[end] = int16_t(err[end] + pending + carry);
}
