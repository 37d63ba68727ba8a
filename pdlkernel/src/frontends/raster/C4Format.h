#pragma once
// The 128-byte header of a C4 image and the geometry of its tiles.
#include <cstdint>
#include <functional>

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

// A field of 1, 2 or 4 bytes of `buffer` (of `length` bytes) at `position`, which moves past it;
// littleEndian 1 takes the least significant byte first. Any other size, or a field past the
// buffer, gives 0 without moving.
uint32_t readC4Field(const uint8_t* buffer, uint32_t length, uint32_t& position, uint32_t size, int littleEndian);

// The header's fields through `field` (position, size, little-endian flag); false when the header
// size is not 128 or the tile data does not follow the table.
using C4FieldReader = std::function<uint32_t(uint32_t& position, uint32_t size, int littleEndian)>;
bool parseC4Fields(const C4FieldReader& field, C4Header& out);
bool parseC4Header(const uint8_t* header, C4Header& out);

} // namespace raster
