#pragma once
// Up to 256 colour entries, each with its grey level and inverse grey, set from three component
// values that are limited to a range (direct mode) or scaled into 0-255.
#include <cstdint>

class InkPalette {
public:
    static constexpr uint32_t kRangeError = 0x40000;

    InkPalette() = default;

    uint32_t setSize(uint32_t n);
    uint32_t setEntry(uint32_t index, int16_t v0, int16_t v1, int16_t v2);

    const uint8_t* entry(uint32_t index) const { return m_entries[index]; }
    uint8_t grey(uint32_t index) const { return m_grey[index]; }
    uint8_t inverseGrey(uint32_t index) const { return m_inverseGrey[index]; }
    uint32_t flag(uint32_t index) const { return m_flags[index]; }
    uint16_t size() const { return m_size; }

private:
    uint8_t component(int c, int16_t v) const;

    uint8_t m_entries[256][3] {};
    uint8_t m_inverseGrey[256] {};
    uint8_t m_grey[256] {};
    uint32_t m_flags[256] {};
    uint16_t m_size { 0 };
    int32_t m_upper[3] { 255, 255, 255 };
    int32_t m_lower[3] { 0, 0, 0 };
    int32_t m_flagSource { 1 };
    int32_t m_directMode { 1 };
    int32_t m_negate[3] { 0, 0, 0 }; // by component 0, 1, 2
};
