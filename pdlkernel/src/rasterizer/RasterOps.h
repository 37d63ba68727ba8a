#pragma once
// Small rules of the rasterizer: an element's raster-operation code, the current code and its
// class, the circular-pen span table stretched for the pixel aspect, and the widening of
// one-bit patterns to rows of a multiple of 32 bits.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qz::raster {

struct RasterOp {
    uint8_t code { 12 };
    uint8_t kind { 2 }; // 0 for code 8, 2 for code 12, 4 otherwise
};

// The two 4-bit codes of an element's raster-operation byte.
uint8_t firstRopCode(uint8_t byte);
uint8_t secondRopCode(uint8_t byte);
RasterOp ropFromCode(uint8_t code);

// Kind and code of an element (types 5 and 8 are image elements).
void rasterOperationCode(uint8_t ropByte, uint8_t kindIn, int elementType, uint8_t& kind, uint8_t& code);

// 65 rows of 64 span lengths: row d is a circular pen d pixels across.
using PenTable = std::array<std::array<uint8_t, 64>, 65>;
const PenTable& builtInPenTable();
// The built-in table with span lengths stretched by `aspect` (1.0 gives the built-in table).
void stretchPenTable(float aspect, PenTable& out);

struct PatternTile {
    uint16_t height { 0 };
    uint16_t width { 0 };
    uint16_t bytesPerRow { 0 };
    const uint8_t* data { nullptr };
};

// Widens a pattern of `width` pixels (a multiple of 8) and `height` rows: used in place when
// the width is a multiple of 32, else each row repeated to lcm(width, 32) pixels into
// `destination` for at most 64 rows (and no more rows than fit in `capacity` bytes). False for
// a width of 0 or not a multiple of 8.
bool expandPatternTile(const uint8_t* pattern, uint16_t width, uint16_t height, uint8_t* destination,
    size_t capacity, PatternTile& tile);

// An image element's mirror and quarter-turn codes: those of its attribute record and those of
// its image header.
struct ImageTurnCodes {
    uint16_t attributeMirror { 0 };
    uint16_t attributeTurn { 0 };
    uint16_t headerMirror { 0 };
    uint16_t headerTurn { 0 };
};
// The quarter turn (0-3) the image renderer turns the element's image by: the attribute
// record's codes (each only when not 0), then the header's, applied to the identity; a mirror
// across the lines counts one quarter turn more, a mirror along them three.
uint16_t imageQuarterTurn(const ImageTurnCodes& codes);

} // namespace qz::raster
