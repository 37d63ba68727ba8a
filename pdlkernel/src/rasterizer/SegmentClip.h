#pragma once
// Clipping of outline edges against the band's clip rectangle, and the points a clipped outline
// gains per edge so that it stays a closed polygon with the same fill inside the rectangle.
#include <cstdint>

namespace qz::raster {

// (line, pixel) pairs: the line counts raster lines, the pixel runs along a line.
struct Segment {
    int32_t line0 { 0 }, pixel0 { 0 }, line1 { 0 }, pixel1 { 0 };
};

// Closed rectangle: a point with minLine <= line <= maxLine and minPixel <= pixel <= maxPixel is in.
struct ClipRect {
    int32_t minLine { 0 }, minPixel { 0 }, maxLine { 0 }, maxPixel { 0 };
};

// End point bits 1 line < min, 2 line > max, 4 pixel < min, 8 pixel > max; the start point's
// bits are the same shifted left by 4.
uint8_t regionCode(const Segment& s, const ClipRect& r);

// 1 with `out` written (start first) when part of the segment is inside, 0 otherwise (`out`
// untouched). `code` is always written.
int clipSegment(const Segment& s, Segment& out, uint8_t& code, const ClipRect& r);

// The points (line, pixel pairs) the clipped outline gains for this edge: 0 to 3, in order.
int clipTurnPoints(int visible, uint8_t code, const Segment& s, const Segment& clipped, const ClipRect& r,
    int32_t (&points)[3][2]);

} // namespace qz::raster
