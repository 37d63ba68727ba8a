#pragma once
// Strokes of pens wider than one pixel with butt and square caps: segments in one row, in one
// column and diagonal, the pen discs and the disc inset. Columns are 17.15 fixed point in 64
// bits; rows are clipped to the context's clip rows, columns by the strip.
#include "rasterizer/ThinLine.h"

#include <cstdint>
#include <new>

namespace qz::raster {

// Pen disc chord widths: row d (0..64) holds d widths from the disc's top row down.
const uint8_t* discRow(int d);
// The spans of a round pen of d lines: the context's stretched pen table, or the disc.
const uint8_t* roundPenRow(const ThinLineContext& c, int d);
// Rows of the disc between its top and the row a tangent of `slope` (Q15, unsigned) touches.
int discInset(int extent, uint32_t slope);
// Row where two lines through P and Q with isotropic slopes A and B meet (columns in 17.15).
double intersectionRow(float aspectRatio, int64_t pRow, int64_t pColumn, int32_t a, int64_t qRow, int64_t qColumn,
    int32_t b);

struct DiagonalSlopes {
    int32_t isotropic { 0 }; // g
    int32_t perpendicular { 0 }; // f
    int32_t device { 0 }; // m, long edges
    int32_t deviceShort { 0 }; // u, cap edges
};
// dr > 0, dc != 0.
DiagonalSlopes diagonalSlopes(int64_t dr, int64_t dc, float aspectRatio);

// A point of an outline: a row and a 17.15 column.
struct OutlinePoint {
    int64_t row { 0 };
    int64_t column { 0 };
};

// The outline of one thick segment, a convex quadrilateral (possibly degenerate): corners 0 and 1
// on the start cap, 2 and 3 on the end cap, 0 and 2 on long edge A, 1 and 3 on long edge B; the
// boundary points lie on the cap edges next to the corners.
struct SegmentOutline {
    OutlinePoint corners[4];
    OutlinePoint boundary[4];
    int32_t longSlope { 0 }; // device slope of the long edges
    int32_t shortSlope { 0 }; // device slope of the cap edges
    int32_t isotropic { 0 }; // of the segment
    int32_t perpendicular { 0 }; // of the cap edges
    // A point on each cap line (a diagonal's start and end points S and E).
    OutlinePoint startCap, endCap;
};

// The two outline corners A and B beside the point (row, column) of a diagonal with slopes `s`.
void startCorners(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s, uint32_t pen,
    OutlinePoint& a, OutlinePoint& b);
// The butt outline of a diagonal (row0 < row1, column0 != column1); false when its corners cannot
// be found (the slopes are out of range).
bool outlineDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen, SegmentOutline& out);
// The butt outline of any segment (ends in either order), without drawing it.
void outlineSegment(const ThinLineContext& c, const Segment& s, uint32_t pen, SegmentOutline& out);
// A segment's butt outline, worked out the first time it is asked for (`ready` when it is held
// already, as a body that has drawn the segment hands it on). The record is set up only when an
// outline is worked out in it: most segments of a strip's contours need none.
class SegmentOutlineOnce {
public:
    Segment segment;
    bool ready { false };

    SegmentOutlineOnce() { }
    // The record to work the outline out in, set up afresh (`ready` is left to the caller).
    SegmentOutline& record() { return *new (&m_outline) SegmentOutline; }
    const SegmentOutline& get(const ThinLineContext& c, uint32_t pen);

private:
    union {
        SegmentOutline m_outline;
    };
};
// Fill an outline whose long edges have a non-negative (forward) or negative (backward) device
// slope, with the switch points p1 on its start cap edge and p2 on its end cap edge: every row
// from the highest corner to the lowest spans [left >> 15, right >> 15) between the boundaries
// that hold there.
void fillOutlineForward(
    const ThinLineContext& c, const SegmentOutline& o, const OutlinePoint& p1, const OutlinePoint& p2);
void fillOutlineBackward(
    const ThinLineContext& c, const SegmentOutline& o, const OutlinePoint& p1, const OutlinePoint& p2);
// The square cap around (row, column) between the long edges through corners a and b of a
// diagonal with slopes `s`: its two cap lines through the point minus and plus half the pen along
// the segment, the switch points p1 and p2.
void outlineEndCap(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen, SegmentOutline& out, OutlinePoint& p1,
    OutlinePoint& p2);
void fillSquareCapForward(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen);
void fillSquareCapBackward(const ThinLineContext& c, int64_t row, int64_t column, const DiagonalSlopes& s,
    const OutlinePoint& a, const OutlinePoint& b, uint32_t pen);
// The triangular cap of a diagonal of (rowChange, columnChange) on the base k1 - k2: the rhombus
// with that diagonal whose sides run at 45 degrees to the segment (in physical units), filled row
// by row, spans [left >> 15, right >> 15).
void fillCapTriangleForward(
    const ThinLineContext& c, int64_t rowChange, int64_t columnChange, const OutlinePoint& k1, const OutlinePoint& k2);
void fillCapTriangleBackward(
    const ThinLineContext& c, int64_t rowChange, int64_t columnChange, const OutlinePoint& k1, const OutlinePoint& k2);
// The triangular cap at the end (endRow, endColumn) of segment s with outline o.
void triangleEndCap(const ThinLineContext& c, const Segment& s, const SegmentOutline& o, int64_t endRow,
    int64_t endColumn, uint32_t pen);

// wr = low 16 bits of the pen extent (rows), wc = high 16 bits (columns).
void fillRowSegment(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void fillColumnSegment(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, int32_t columnExtent);
void squareAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void squareAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);
// row0 < row1; butt ends. Forward: column0 < column1; backward: column0 > column1 (each filled
// from its own outline, fillOutlineForward or fillOutlineBackward).
void fillDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);
// The same with square ends: the segment is extended by half the pen at both ends.
void squareDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen);

// Round pens narrower than 64 lines, from the pen's disc: a dot or a run along one row with round
// ends, a segment in one column, a diagonal (forward and backward each with its own roundings).
void roundDot(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void roundAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);
void roundDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);

// Triangular caps on segments in one row or one column: a triangle of half the pen beyond each
// end, its sides at 45 degrees in physical units.
void triangleAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void triangleAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);
// Triangular caps on a diagonal (row0 < row1; forward: column0 < column1, backward: column0 >
// column1): the hexagon of the butt outline's long edges and the cap sides through its boundary
// points, filled row by row, spans [left >> 15, right >> 15).
void triangleForward(
    const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);
void triangleBackward(
    const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);

// A round-capped stroke of a pen of 64 lines and more (a dot when both ends are the same point):
// half an ellipse of the pen around each end, joined by straight sides, in steps of
// pi / floor(2.828427126 x sqrt(wr / 2)), filled from the outline's left and right edge chains
// (nodes of the context's pool; at pixel centres when it has too few).
void roundSegment(const ThinLineContext& c, int64_t row0, int64_t column0, int64_t row1, int64_t column1,
    uint32_t pen);

// The cap beyond the free end (endRow, endColumn) of a segment arriving from (fromRow,
// fromColumn) whose body was drawn with butt ends: cap 2 square, 3 triangular, 4 round, any other
// nothing. Rows and columns use the segment operations; on diagonals the square cap outline
// between the body's long edges, or `triangleEndCap` on the body's outline.
void drawEndCap(const ThinLineContext& c, int64_t fromRow, int64_t fromColumn, int64_t endRow, int64_t endColumn,
    uint32_t pen, int cap);

// Any segment with a pen of more than one pixel; cap 2 square, 3 triangular, 4 round (pens of
// 64 lines and more through `roundSegment`), any other butt. A segment of length zero is the
// pen's footprint at the point, drawn as a segment in one column (butt: a run of the pen's
// columns in the point's row).
void drawStrokeSegment(const ThinLineContext& c, const Segment& s, uint32_t pen, int cap);
// The same with butt ends (cap 1), working the outline out in `outline` (whose segment it
// becomes): `ready` when that is the segment's butt outline as outlineSegment gives it (a
// diagonal drawn whole, not cut short at the columns' limits; not for rows, columns and segments
// far from the context's rows).
void drawButtSegment(const ThinLineContext& c, const Segment& s, uint32_t pen, SegmentOutlineOnce& outline);
// A butt (cap 1), square (cap 2) or triangular (cap 3) dot at (row, column) of a line running along
// (dRow, dColumn) (unit length): the pen's cross-section across the line as a thin line, the pen's
// square turned with the line (the pen rectangle along a row or a column, else the square cap
// around the point), or the triangular cap at the start of the line's outline. False for round
// caps (the dot is then drawn as drawStrokeSegment draws it).
bool drawDirectedDot(const ThinLineContext& c, int64_t row, int64_t column, float dRow, float dColumn, uint32_t pen,
    int cap);

} // namespace qz::raster
