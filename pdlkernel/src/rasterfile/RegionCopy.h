#pragma once
// Bit-exact copy of the overlap of two 1-bit rasters, and the region that is left to fill.
#include <cstdint>

namespace rasterfile {

struct Raster1b {
    uint8_t* data;
    int32_t originX, originY;
    int32_t width, rows;
    int32_t bytesPerRow; // of all samples of a row together
};

struct Overlap {
    int32_t x, y, width, rows;
};

Overlap overlap(const Raster1b& a, const Raster1b& b);
// Copies the overlap of source into destination, sample plane by sample plane; bits of the
// destination outside the overlap keep their values.
void copyOverlap(const Raster1b& source, Raster1b& destination, int samplesPerPixel);
// Removes the copied overlap from the region still missing.
void shrinkRegion(const Overlap& copied, int32_t& x, int32_t& y, int32_t& width, int32_t& rows);

} // namespace rasterfile
