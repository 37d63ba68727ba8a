#pragma once
// The small raster descriptions the rotators and mirrors work on.
#include <cstdint>

// One raster of a sample layout (0 one sample per position, 1 sample lines side by side,
// 2 pixel-interleaved samples).
struct BitmapRecord {
    int32_t pixelsPerLine { 0 };
    int32_t lines { 0 };
    int32_t bytesPerLine { 0 };
    int32_t bitOffset { 0 };
    int32_t lineAlignment { 8 };
    int32_t sampleLayout { 0 };
    int32_t quarterTurns { 0 };
    uint8_t* data { nullptr };
};

// The kernel's raster record (planar, pixel-type code of the shared table).
struct RasterRecord {
    int32_t origin[2] { 0, 0 };
    float scale[2] { 1.0f, 1.0f };
    int32_t lineOffset { 0 };
    int32_t pixelOffset { 0 };
    int32_t pixelsPerLine { 0 };
    int32_t lines { 0 };
    int32_t bitOffset { 0 };
    int32_t bytesPerLine { 0 };
    int32_t converted { 0 };
    int32_t quarterTurns { 0 };
    int32_t size { 0 };
    int32_t pixelType { 0 };
    uint8_t* planes[4] { nullptr, nullptr, nullptr, nullptr };
};

namespace pixeltype {
constexpr int samplesPerPixel(int type) { return type == 0 || type == 3 ? 3 : type == 1 || type == 2 || type == 6 ? 1 : 4; }
constexpr int bitsPerSample(int type) { return type == 2 || type == 3 || type == 4 || type == 6 ? 1 : 8; }
constexpr bool oneBit(int type) { return bitsPerSample(type) == 1; }
// The kernel-wide codes: eight-bit 0, 1 and 5; one-bit 2, 3, 4 and 6.
constexpr bool known(int type) { return type >= 0 && type <= 6; }
} // namespace pixeltype
