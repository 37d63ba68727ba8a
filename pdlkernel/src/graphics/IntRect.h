#pragma once
// Integer rectangle operations of the kernel's raster utilities.
#include "graphics/AffinMatrix.h"

#include <cstdint>

struct IntRect {
    int32_t x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
};

namespace intrect {
// Both corners exchanged when x0 > x1.
IntRect orderByX(const IntRect& r);
// Minimum corner first on each axis.
IntRect normalise(const IntRect& r);
// 1 above, 2 below, 4 left, 8 right of the rectangle.
int outcode(int32_t x, int32_t y, const IntRect& r);
// Cohen-Sutherland in integer arithmetic: 1 and the clipped segment, 0 when nothing is left.
int clipSegment(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const IntRect& r);
// Both corners through the matrix, each coordinate floored; axes exchanged when it turns by
// an odd number of quarter turns.
IntRect transform(const IntRect& r, const AffinMatrix& m);
// 1 and the intersection; 0 and (0x40000000, 0x40000000, 0xC0000000, 0xC0000000) when empty.
int intersect(const IntRect& a, const IntRect& b, IntRect& out);
} // namespace intrect
