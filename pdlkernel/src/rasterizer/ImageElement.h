#pragma once
// Image elements in a strip: a band of source rows scaled (nearest pixel) onto its part of the
// element's destination rectangle and OR-ed into the strip as ink.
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
};

// The strip holds `lines` lines from `firstLine`, `width` pixels, lineBytes apart: one-bit (ink
// sets the bit), 8-bit grey or 24-bit RGB (ink gives 0). Pixels of no ink leave the strip as it was, or clear
// it for an opaque band. Answers the number of strip lines touched.
int32_t renderImageBand(const ImageBandView& band, uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine,
    int32_t lines, int bitsPerPixel);

} // namespace qz::raster
