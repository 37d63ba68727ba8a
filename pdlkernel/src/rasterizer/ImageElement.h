#pragma once
// Image elements in a strip: a band of source rows scaled (nearest pixel) onto its part of the
// element's destination rectangle and OR-ed into the strip as ink, or merged with the element's
// raster operations in one or two passes.
#include "rasterizer/RasterOps.h"

#include <cstdint>

namespace qz::raster {

struct ImageBandView {
    // Destination, inclusive: lines (rows of the source) and pixels (columns of the source).
    int32_t line0 { 0 }, pixel0 { 0 }, line1 { 0 }, pixel1 { 0 };
    int32_t sourceWidth { 0 }, sourceHeight { 0 };
    // The band: source rows firstRow to firstRow + rows - 1, components planes one after the
    // other, bytesPerLine per row; 1-bit (1 = ink) or 8-bit ink amounts (255 full ink).
    int32_t firstRow { 0 }, rows { 0 };
    // Source columns firstColumn to firstColumn + pixels - 1 (pixels 0: to the end of the row).
    int32_t firstColumn { 0 }, pixels { 0 };
    int32_t bytesPerLine { 0 }, components { 1 }, bits { 1 };
    const uint8_t* data { nullptr };
    // Opaque: the band's paper pixels clear the strip instead of leaving it.
    bool opaque { false };
    // 24-bit strips: the one channel (0-2) the band's ink takes away, or -1 for all three.
    int32_t channel { -1 };
    // The ink's colour on 8-bit (its grey) and 24-bit strips for all channels; black when null.
    const uint8_t* foreground { nullptr };
    // The element's mode byte (0: none; else its low nibble is a raster-operation code and its
    // first and second fields the codes of the two passes of a one-bit image), its kind (the
    // draw mode it was added in: 1 and 2 copy), its element type (5 band record, 8 image
    // object), the paper colour of its one-bit pixels (white when null) and whether the second
    // pass is left out.
    uint8_t mode { 0 }, kind { 0 };
    int elementType { 5 };
    const uint8_t* background { nullptr };
    bool noSecondPass { true };
};

// How an image element is merged: one or two passes, each with its raster operation; a one-bit
// image's first pass merges its ink in the foreground colour, the second its paper in the
// background colour. A mode byte of 0 merges as the element was added
// (no operation: ink over the page, paper pixels cleared only when opaque).
struct ImagePasses {
    int count { 1 };
    bool merged { false }; // the passes use `ops`; else the plain merge
    bool coloured { false }; // the source is the one-bit image in its two colours
    RasterOp ops[2] {};
};
// Type 5 with a mode byte: a one-bit single-plane band takes the first field (and the second for
// its second pass unless it is left out); other bands, and type 8, one pass with the element's
// code (12 for kinds 1 and 2, else the mode byte's low nibble).
ImagePasses imagePasses(const ImageBandView& band);

// The strip holds `lines` lines from `firstLine`, `width` pixels, lineBytes apart: one-bit (ink
// sets the bit), 8-bit grey or 24-bit RGB (ink gives 0). Pixels of no ink leave the strip as it was, or clear
// it for an opaque band; with a mode byte the passes of `imagePasses` merge the band's colours
// into the strip. Answers the number of strip lines touched.
int32_t renderImageBand(const ImageBandView& band, uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine,
    int32_t lines, int bitsPerPixel);

} // namespace qz::raster
