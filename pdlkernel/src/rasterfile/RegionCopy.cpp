/*
 * Copies the shared part of two 1-bit rasters that may start at different bit offsets, then cuts
 * that part from the region still to be filled. The overlap is found in common coordinates, turned
 * into byte and bit offsets for each raster, and moved byte by byte with masks guarding the outer
 * bits.
 */
#include "rasterfile/RegionCopy.h"

#include <algorithm>

namespace rasterfile {

// Ranges are half open: origin 0 with width 10 against origin 6 with width 8 gives x 6, width 4.
// Rasters that do not meet get size 0, not a negative one.
Overlap overlap(const Raster1b& a, const Raster1b& b)
{
    const int32_t x0 = std::max(a.originX, b.originX);
    const int32_t y0 = std::max(a.originY, b.originY);
    const int32_t x1 = std::min(a.originX + a.width, b.originX + b.width);
    const int32_t y1 = std::min(a.originY + a.rows, b.originY + b.rows);
    return { x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0) };
}

void copyOverlap(const Raster1b& source, Raster1b& destination, int samplesPerPixel)
{
    const Overlap o = overlap(source, destination);
    if (o.width <= 0 || o.rows <= 0)
        return;
    const int32_t dxBits = o.x - destination.originX;
    const int32_t sxBits = o.x - source.originX;
    // A row holds its sample planes one after another, so one step moves on by one plane;
    // samplesPerPixel must not be 0.
    const int32_t sourceStep = source.bytesPerRow / samplesPerPixel;
    const int32_t destinationStep = destination.bytesPerRow / samplesPerPixel;
    uint8_t* d = destination.data + dxBits / 8 + destination.bytesPerRow * (o.y - destination.originY);
    const uint8_t* s = source.data + sxBits / 8 + source.bytesPerRow * (o.y - source.originY);
    const int dBit = dxBits % 8;
    const int sBit = sxBits % 8;
    // Destination bytes touched per plane row: 10 pixels from bit 3 need (10 + 3 + 7) / 8 = 2. For
    // these, head is 0xE0 (three front bits) and tail is 0x07 (three bits behind).
    const int32_t n = (o.width + dBit + 7) / 8;
    uint8_t head = static_cast<uint8_t>(0xFF00 >> dBit);                 // destination bits kept in front
    const int endBits = (o.x + o.width - destination.originX) % 8;
    uint8_t tail = endBits ? static_cast<uint8_t>(~(0xFF00 >> endBits)) : 0; // kept behind
    // With a single byte both ends fall into it, and the loop below applies only head to byte 0.
    if (n == 1)
        head |= tail;
    // The source bytes the row reads, so that a shift never reads past the row.
    const int32_t sourceBytes = (o.width + sBit + 7) / 8;
    const int shift = sBit - dBit;
    for (int32_t row = 0; row < o.rows * samplesPerPixel; ++row) {
        for (int32_t i = 0; i < n; ++i) {
            uint8_t v;
            if (shift == 0) {
                v = s[i];
            } else if (shift > 0) {
                v = static_cast<uint8_t>(s[i] << shift);
                if (i + 1 < sourceBytes)
                    v |= static_cast<uint8_t>(s[i + 1] >> (8 - shift));
            } else {
                const int right = -shift;
                v = static_cast<uint8_t>((i < sourceBytes ? s[i] : 0) >> right);
                if (i > 0)
                    v |= static_cast<uint8_t>(s[i - 1] << (8 - right));
            }
            uint8_t keep = 0;
            if (i == 0)
                keep = head;
            else if (i == n - 1)
                keep = tail;
            d[i] = static_cast<uint8_t>((d[i] & keep) | (v & ~keep));
        }
        s += sourceStep;
        d += destinationStep;
    }
}

// Shrinks only when the copy spans the full width or height, as otherwise the rest is no
// rectangle. A region of 100 rows at y 0 with rows 0 to 59 copied becomes 40 rows at y 60.
void shrinkRegion(const Overlap& copied, int32_t& x, int32_t& y, int32_t& width, int32_t& rows)
{
    if (copied.width <= 0 || copied.rows <= 0)
        return;
    if (copied.width == width) {
        rows -= copied.rows;
        if (y == copied.y)
            y += copied.rows;
    } else if (copied.rows == rows) {
        width -= copied.width;
        if (x == copied.x)
            x += copied.width;
    }
}

} // namespace rasterfile
