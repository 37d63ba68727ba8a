#pragma once
// Strokes of pens wider than one pixel with butt and square caps: segments in one row, in one
// column and diagonal, the pen discs and the disc inset. Columns are 17.15 fixed point in 64
// bits; rows are clipped to the context's clip rows, columns by the strip.
#include "rasterizer/ThinLine.h"

#include <cstdint>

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

// wr = low 16 bits of the pen extent (rows), wc = high 16 bits (columns).
void fillRowSegment(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void fillColumnSegment(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, int32_t columnExtent);
void squareAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void squareAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);
// row0 < row1; butt ends. Forward: column0 < column1; backward: column0 > column1 (drawn as
// the mirror image of the forward case).
void fillDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);
// The same with square ends: the segment is extended by half the pen at both ends.
void squareDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1,
    uint32_t pen);

// Round pens narrower than 64 lines, from the pen's disc: a dot or a run along one row with round
// ends, a segment in one column, a diagonal (backward as the mirror image of forward).
void roundDot(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void roundAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);
void roundDiagonal(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1, uint32_t pen);

// Triangular caps on segments in one row or one column: a triangle of half the pen beyond each
// end, its sides at 45 degrees in physical units.
void triangleAlongRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1, uint32_t pen);
void triangleAlongColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column, uint32_t pen);

// A round-capped stroke of a pen of 64 lines and more (a dot when both ends are the same point):
// half an ellipse of the pen around each end, joined by straight sides, in steps of
// pi / floor(2.828427126 x sqrt(wr / 2)), filled at pixel centres.
void roundSegment(const ThinLineContext& c, int64_t row0, int64_t column0, int64_t row1, int64_t column1,
    uint32_t pen);

// The cap beyond the free end (endRow, endColumn) of a segment arriving from (fromRow,
// fromColumn) whose body was drawn with butt ends: cap 2 square, 3 triangular, 4 round, any other
// nothing. Rows and columns use the segment operations; on diagonals the square and the
// triangle (half the pen beyond the end, sides at 45 degrees) are filled at pixel centres.
void drawEndCap(const ThinLineContext& c, int64_t fromRow, int64_t fromColumn, int64_t endRow, int64_t endColumn,
    uint32_t pen, int cap);

// Any segment with a pen of more than one pixel; cap 2 square, 3 triangular, 4 round (pens of
// 64 lines and more through `roundSegment`), any other butt. A segment of length zero is the
// pen's footprint at the point, drawn as a segment in one column (butt: a run of the pen's
// columns in the point's row).
void drawStrokeSegment(const ThinLineContext& c, const Segment& s, uint32_t pen, int cap);
// A butt (cap 1), square (cap 2) or triangular (cap 3) dot at (row, column) of a line running along
// (dRow, dColumn) (unit length): the pen's cross-section across the line as a thin line, the pen's
// square turned with the line, or the diamond of tips half the pen along it. False for round caps
// (the dot is then drawn as drawStrokeSegment draws it).
bool drawDirectedDot(const ThinLineContext& c, int64_t row, int64_t column, float dRow, float dColumn, uint32_t pen,
    int cap);

} // namespace qz::raster
