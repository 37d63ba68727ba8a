#pragma once
// The records the rasterizer hands to its block scaling: the source or target raster block, the
// set of threshold matrices, and the exclusive-ended windows the scaling computes.
#include <cstdint>

// {firstLine, firstPixel, endLine, endPixel}; both ends exclusive.
struct ScaleWindow {
    int32_t firstLine { 0 };
    int32_t firstPixel { 0 };
    int32_t endLine { 0 };
    int32_t endPixel { 0 };
};

// Pixel types (planeLayout): 0 RGB 8-bit, 1 grey 8-bit, 2 one 1-bit plane, 3 three 1-bit planes
// (C, M, Y), 4 four 1-bit planes (C, M, Y, K), 5 four 8-bit planes, 6 another code for 2.
struct RasterBlock {
    int32_t originLine { 0 };
    int32_t originPixel { 0 };
    float verticalFactor { 1.0f };
    float horizontalFactor { 0.0f };
    int32_t blockKey { 0 };
    int32_t windowFirstLine { 0 };
    int32_t windowFirstPixel { 0 };
    int32_t windowPixels { 0 };
    int32_t windowLines { 0 };
    int32_t bitOffset { 0 };
    int32_t stride { 0 };
    int16_t orientation { 0 };
    int32_t planeSize { 0 };
    int32_t planeLayout { 2 };
    uint8_t* plane[4] { nullptr, nullptr, nullptr, nullptr };
};

// Threshold matrices: matrix 0 serves the black plane and one-plane rasters, 1 to 3 the planes
// 1 to 3. The thresholds stay the owner's. In a namespace of its own: the raster processor's
// matrix record of the same name is seen together with this one by the rasterizer.
namespace qz::scaling {
struct DitherMatrix {
    uint16_t width { 0 };
    uint16_t height { 0 };
    const uint8_t* thresholds { nullptr };
};
} // namespace qz::scaling

struct DitherMatrixSet {
    uint32_t shared { 0 }; // 1: one matrix serves every plane
    qz::scaling::DitherMatrix matrix[4];
};
