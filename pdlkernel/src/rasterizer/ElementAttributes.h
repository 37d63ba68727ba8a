#pragma once
// The attribute record of an element: what an image element is drawn with (its rectangle, mode
// and ink bytes, its two colours) and what a vector element paints with and what of it is
// transparent (its transparency kind, source kind, transparent colour, source slots and mask).
#include "rasterizer/HalftoneLevels.h"

#include <cstdint>

namespace qz::raster {

// One source slot of an element: a pattern (or, for the raster source kinds, a raster whose rows
// are 8-bit grey or 24-bit RGB pixels, `width` pixels by `height` lines), or colour bytes (red,
// green, blue; a grey level in the first).
struct ElementSourceSlot {
    const Bitmap1b* bitmap { nullptr };
    uint8_t colour[3] {};
};

// Source kinds of an element (grey, RGB and four-plane output).
enum ElementSourceKind : int32_t {
    kSourceSolid = 0,
    kSourceGreyLevel = 1,
    kSourcePattern = 2,
    kSourceSolidColour = 5,
    kSourcePatternBlack = 6,
    kSourceGreyRaster = 8,
    kSourceRgbRaster = 9,
};

// What the element was drawn with. `rect`: first row, first column, last row, last column in
// element coordinates. `mode`: low nibble a raster-operation code; bits 5-4 with 1-0 give the
// first pass's code, bits 7-6 with 3-2 the second pass's. `ink`: the scaler's merge mode
// (0 OR, 1 replace, 2 paint where ink, 4 raster operation where ink, 5 over the span).
struct ElementAttributes {
    int32_t rect[4] { 0, 0, 0, 0 };
    uint8_t mode { 0 };
    uint8_t ink { 0 };
    uint8_t background[3] { 255, 255, 255 };
    uint8_t foreground[3] { 0, 0, 0 };
    uint8_t noSecondPass { 1 };
    // The mirror code (0 none, 0x003F across the lines, 0xFC00 along them) and quarter turn
    // (0-3) the element was placed with; with its image's own they give the turn the scaler
    // draws it by (imageQuarterTurn).
    uint16_t mirrorCode { 0 };
    uint16_t quarterTurn { 0 };

    // The draw mode the element was added in (kinds 2, 3 and 6 have a transparent colour or a
    // transparency mask), its source kind (ElementSourceKind), the transparent colour (red,
    // green, blue), the sources: slot 0 a pattern, colour, grey level or raster, slots 1-3 the
    // patterns of planes 1-3 (slot 3 the black plane of four-plane output), and the mask.
    uint8_t transparencyKind { 0 };
    int32_t sourceKind { kSourceSolid };
    uint8_t transparentColour[3] { 255, 255, 255 };
    ElementSourceSlot source[4];
    const Bitmap1b* maskPattern { nullptr };
};

// Draw modes 2, 3 and 6 have a transparent colour (or, on the one-bit outputs, a transparency
// mask); the others nothing transparent.
constexpr bool hasTransparentColour(uint8_t drawMode) { return drawMode == 2 || drawMode == 3 || drawMode == 6; }

} // namespace qz::raster
