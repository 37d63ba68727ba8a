#pragma once
// The rectangle description of one raster image: written by the RTL raster input, read by the
// graphics layer and the bounding box. Device x is the RTL row direction, device y runs along a
// row. The plane pointers are always null in the RIP (no pixel data is read).
#include <cstdint>

namespace rip {

struct RasterImageRecord {
    std::int32_t originX { 0 };
    std::int32_t originY { 0 };
    float scaleX { 0.0f };
    float scaleY { 0.0f };
    std::int32_t startX { 0 };
    std::int32_t startY { 0 };
    std::int32_t extentY { 0 };
    std::int32_t extentX { 0 };
    std::uint32_t pixelType { 0 };
    void* planes[4] { nullptr, nullptr, nullptr, nullptr };
};

} // namespace rip
