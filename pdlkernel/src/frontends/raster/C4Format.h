#pragma once
// The 128-byte header of a C4 image and the geometry of its tiles.
#include <cstdint>

namespace raster {

struct C4Header {
    static constexpr uint32_t kBytes = 128;
    static constexpr uint32_t kTileSide = 512; // pixels and lines
    static constexpr uint32_t kResolution = 200;
    uint32_t lines { 0 };
    uint32_t bytesPerLine { 0 };
    uint32_t dataOffset { 0 };
    uint32_t tiles { 0 };
    uint32_t dataEnd { 0 };
    uint32_t trailingStart { 0 };
    uint32_t trailingCount { 0 };
    uint32_t layout { 0 };
    uint32_t tilesAcross { 0 };
    uint32_t lastRowLines { 0 };
};

// False when the header size is not 128 or the tile data does not follow the table.
bool parseC4Header(const uint8_t* header, C4Header& out);

} // namespace raster
