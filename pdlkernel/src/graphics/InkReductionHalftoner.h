#pragma once
// Thins 1-bit raster lines to a component's ink level: a fixed mask pattern, or error diffusion
// along the line (left to right on even lines, right to left on odd ones).
#include <cstdint>

class InkReductionHalftoner {
public:
    static constexpr int kMaxComponents = 7;
    static constexpr int32_t kFull = 16320; // level 255 in 8.6 fixed point

    enum Flag : uint32_t {
        kOff = 1,
        kTooManyComponents = 2,
        kLevelRaised = 4,
        kNoErrorLines = 8,
        kMaskFallback = 16,
        kPlanesShort = 16,
        kPlaneMissing = 32
    };

    InkReductionHalftoner() { initialise(); }
    void initialise();
    static uint32_t errorLineMemory(int components, int32_t pixels) { return uint32_t((pixels + 2) * components * 2); }
    uint32_t configure(int count, const uint8_t* levels, int mode, int16_t* errorBuffer, uint32_t bufferBytes);
    // keepErrors: the variant that keeps the error lines of the previous line.
    uint32_t startLine(int32_t x0, int32_t width, uint32_t lineIndex, int mode = -1, bool keepErrors = false);
    uint32_t apply(uint8_t* const* planes, uint32_t bytesPerPlane);

    int mode() const { return m_lineMode; }
    int count() const { return m_count; }
    uint8_t level(int i) const { return m_level[i]; }
    int32_t largestLine() const { return m_largest; }
    uint32_t lineIndex() const { return m_line; }

private:
    void mask(uint8_t* plane, int component) const;
    void diffuse(uint8_t* plane, int component);

    int m_mode { 2 };
    int m_lineMode { 2 };
    int m_count { kMaxComponents };
    uint8_t m_level[kMaxComponents] {};
    int32_t m_fixed[kMaxComponents] {};
    uint32_t m_pattern[kMaxComponents] {};
    int16_t* m_error[kMaxComponents] {};
    int32_t m_firstWord { 0 }, m_lastWord { 0 }, m_firstBit { 0 }, m_lastBit { 0 };
    uint32_t m_leftMask { 0 }, m_rightMask { 0 };
    int32_t m_x0 { 0 }, m_width { 0 };
    uint32_t m_line { 0 };
    int32_t m_largest { 0 };
};
