#pragma once
// Ink reduction of one-bit lines: each component line keeps about level / 255 of its inked
// pixels inside a span, through an ordered pattern (mode 1) or by carrying the error from pixel
// to pixel and line to line (mode 2); mode 0 keeps everything. Pixels are only ever removed.
// The rasterizer owns one per frame; the scaling algorithms borrow it for four-plane images.
#include <cstdint>

class SpanMask {
public:
    static constexpr int kMaxComponents = 7;
    static constexpr int32_t kFull = 0x3FC0; // level 255 in 1/64: nothing is thinned
    static constexpr int16_t kErrorStart = -2048; // 0xF800, every error entry after a reset
    // The error lines of a four-plane frame in mode 2: four components of 21,600 pixels.
    static constexpr uint32_t kFrameErrorBytes = 172816;

    // Flags of setup, startLine and configure.
    enum : uint32_t {
        kOff = 1, // mode 0
        kLevelRaised = 4, // a level below 64 was taken as 64
        kNoErrorLines = 8, // mode 2 without error lines (lines fall back to mode 1)
        kSpanTooWide = 16, // a span wider than the error lines (this span falls back to mode 1)
    };
    // Results of apply besides 0.
    enum : int { kLineTooShort = 16, kLineMissing = 32 };

    // `components` (at most 7) with their levels (null: all 255), the mode and the memory for
    // the error lines of mode 2 (16-bit entries; null: none).
    uint32_t setup(int components, const uint8_t* levels, int mode, void* errorBuffer, uint32_t bufferBytes);
    // The span of the following lines: `width` pixels from bit `firstPixel` of each line, the
    // line counter at `line`, the mode set up; mode 2 resets the error lines.
    uint32_t startLine(int32_t firstPixel, int32_t width, uint32_t line);
    // The same with a new mode (0 keeps every pixel of the lines that follow, without losing the
    // levels set up).
    uint32_t configure(int32_t bitPhase, int32_t count, int32_t firstLine, int mode);
    // As configure; the error lines keep what the previous lines left in them.
    uint32_t configureKeepingState(int32_t bitPhase, int32_t count, int32_t firstLine, int mode);
    // Thins the span of each component line in place (lines[i] for component i; `capacity`
    // bytes each) and moves on to the next line. 0; kLineTooShort or kLineMissing changing
    // nothing.
    int apply(uint8_t* const* lines, uint32_t capacity);

    int components() const { return m_count; }
    int mode() const { return m_lineMode; }
    uint8_t level(int i) const { return i >= 0 && i < m_count ? m_level[i] : 255; }
    int32_t errorEntries() const { return m_entries; }
    uint32_t line() const { return m_line; }
    // Differs after every setup (of any mask): a user that configured the mask for a block
    // before knows it has to configure it again.
    uint64_t setupStamp() const { return m_stamp; }

private:
    uint32_t span(int32_t first, int32_t width, uint32_t line, int mode, bool keepErrors);
    void ordered(uint8_t* line, int component) const;
    void diffuse(uint8_t* line, int component);

    int m_count { 0 };
    int m_mode { 0 };
    int m_lineMode { 0 };
    uint8_t m_level[kMaxComponents] {};
    int32_t m_threshold[kMaxComponents] {}; // level x 64 as set up
    int32_t m_value[kMaxComponents] {}; // what the current lines use (kFull in mode 0)
    int16_t* m_errors { nullptr };
    int32_t m_entries { 0 }; // usable entries per component; each line has two more
    int32_t m_first { 0 }, m_width { 0 };
    int32_t m_firstWord { 0 }, m_lastWord { -1 };
    uint32_t m_firstEdge { 0 }, m_lastEdge { 0 }; // span bits of the first and last word
    uint32_t m_line { 0 };
    uint64_t m_stamp { 0 };
};
