#pragma once
// Downloaded RTL fill patterns (escape * c # W data, * c # G selects, * c # Q deletes): the
// header and pixel bytes are parsed as they come, in blocks of any size.
#include <cstddef>
#include <cstdint>
#include <vector>

class HP2Graphics;

class RtlPatterns {
public:
    static constexpr int kPatterns = 32;
    static constexpr int kMaxSide = 64;

    struct Pattern {
        int format { -1 };
        int kind { 0 }; // 1 for formats 0 and 20, 0 for 1, 21 and 22
        int bits { 0 };
        int width { 0 }, height { 0 };
        int resolution { 0 };
        std::vector<uint8_t> indices; // width x height, row by row (bits below 24)
        std::vector<uint8_t> colours; // three bytes a pixel (24 bits)
        bool complete { false };
    };

    explicit RtlPatterns(HP2Graphics& graphics);

    void select(int number) { m_current = number % kPatterns; }
    int current() const { return m_current; }
    // 0 and 1 delete every pattern, 2 the current one (`deletePattern`).
    void remove(int control);
    // Pattern `number` (modulo 32) back to an empty one, only when both its sides are set.
    void deletePattern(int number);
    // No download in progress: the counters 0, the next 24-bit pattern taken as all colour.
    void resetDownload();
    // A new download command: a download cut short before it is dropped. The pattern is stored
    // turned by `orientation` quarter turns (as the plot is turned on the page).
    void restart(int orientation = 0)
    {
        m_state = 0;
        m_orientation = orientation & 3;
    }
    // A block of a download of `announced` bytes (the first block starts a download).
    void data(const uint8_t* bytes, size_t size, size_t announced);
    const Pattern& pattern(int number) const { return m_patterns[number % kPatterns]; }

private:
    void refuse();
    void header(uint8_t byte);
    void pixel(uint8_t byte);
    void finish();
    // The stored cell of the n-th pixel sent.
    size_t cell(const Pattern& p, size_t n) const;

    HP2Graphics& m_graphics;
    Pattern m_patterns[kPatterns];
    int m_current { 0 };
    // The download in progress: 0 none, 1 refused (bytes skipped), 2 header, 3 pixels.
    int m_state { 0 };
    size_t m_announced { 0 }, m_consumed { 0 };
    size_t m_headerBytes { 0 };
    uint8_t m_field { 0 }; // first byte of a 16-bit field
    size_t m_pixels { 0 };
    uint8_t m_rgb[3] {};
    int m_rgbHeld { 0 };
    bool m_allColour { true };
    int m_orientation { 0 };
};
