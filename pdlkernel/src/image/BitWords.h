#pragma once
// 32-pixel words of 1-bit lines as they load from memory (first pixel in the most significant
// bit of the first byte), and the write masks over them.
#include <bit>
#include <cstdint>
#include <cstring>

namespace bitwords {

constexpr uint32_t fromBigEndian(uint32_t v)
{
    if constexpr (std::endian::native == std::endian::little)
        return ((v & 0xFFu) << 24) | ((v & 0xFF00u) << 8) | ((v >> 8) & 0xFF00u) | (v >> 24);
    else
        return v;
}

// M(k): pixels k ... 31 of a word; M(32) = 0.
struct PixelMasks {
    uint32_t m[33];
};
inline constexpr PixelMasks fromPixelMask = [] {
    PixelMasks t {};
    for (int k = 0; k < 32; ++k)
        t.m[k] = fromBigEndian(0xFFFFFFFFu >> k);
    t.m[32] = 0;
    return t;
}();

inline uint32_t load(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

} // namespace bitwords
