#pragma once
// Fill-pattern tiles of a frame: the scale factors of patterns, tile sizes that repeat seamlessly
// with both the pattern and the halftone cell, one-bit patterns repeated into tiles, and the masks
// of the opaque pixels of byte-per-pixel patterns at the common scale factors.
#include <cstddef>
#include <cstdint>

namespace qz::raster {

// Least common multiple of two 16-bit values (0 when either is 0), at most 65535.
uint32_t leastCommonMultiple(uint16_t a, uint16_t b);

struct PatternFactors {
    float v { 1.0f }; // heights
    float h { 1.0f }; // widths
};
// The factors of a pattern from the display list's pair (a heights, b widths): 0.5 and 2 as
// given, others 1; at 600 dpi with pattern mode 2 doubled (widths also from 0.75).
PatternFactors patternFactors(float a, float b, float resolutionX, float resolutionY, int patternMode);

// The tile base of a threshold matrix side: the side itself when a multiple of 32, else its least
// common multiple with 32.
uint16_t tileBase(uint16_t side);

struct TileSize {
    uint16_t width { 0 };
    uint16_t height { 0 };
};
// Tiles at most 1,536 pixels wide and 512 rows high that hold whole scaled patterns and whole
// cells where they fit.
TileSize patternTileSize(uint16_t baseWidth, uint16_t baseHeight, uint16_t patternWidth, uint16_t patternHeight,
    PatternFactors f);

// A one-bit tile (rows of `bytesPerRow` bytes).
struct BitTile {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint32_t bytesPerRow { 0 };
    uint8_t* data { nullptr };
};
// Repeats a one-bit pattern (width a multiple of 8) side by side and down into the tile, whose
// width and height shrink to whole multiples of the pattern. False for an empty pattern or a
// tile smaller than it.
bool tilePattern(BitTile& tile, const uint8_t* pattern, uint16_t width, uint16_t height);

// The mask of a byte-per-pixel pattern scaled by the factors (v 0.5, 1 or 2; h 0.5, 1, 1.5 or 2,
// others taken as 1): a bit for each opaque pixel (a value other than `transparent`), repeated
// across and down the tile. The tile's data is cleared first. Widths the whole-byte expansion
// cannot repeat (see PatternTiles.cpp) are sampled pixel by pixel.
void buildPatternMask(BitTile& tile, const uint8_t* pattern, uint16_t width, uint16_t height, uint8_t transparent,
    PatternFactors f);
// The same for a colour pattern of three ink planes (C, M, Y): a pixel is transparent when its
// inks are the complements of the transparent colour (R, G, B).
void buildColourPatternMask(BitTile& tile, const uint8_t* const (&planes)[3], uint16_t width, uint16_t height,
    const uint8_t (&transparent)[3], PatternFactors f);

} // namespace qz::raster
