#pragma once
// Joins of thick polylines: the outer gap at the joint of two segments drawn with butt ends.
#include "rasterizer/ThinLine.h"

#include <cstdint>

namespace qz::raster {

// Line-join codes of the line-attribute command.
enum JoinCode : uint8_t {
    kJoinMitered = 1,
    kJoinMiteredBeveled = 2,
    kJoinTriangular = 3,
    kJoinRound = 4,
    kJoinBeveled = 5,
    kJoinNone = 6,
};

// Fills the join at (jRow, jColumn) between the segment arriving from (aRow, aColumn) and the one
// leaving to (bRow, bColumn), for a pen of (pen & 0xFFFF) rows and (pen >> 16) columns. Mitered
// joins whose tip lies beyond the miter limit (in pen widths) are clipped there (code 1) or
// beveled (code 2). Parallel segments and joints outside the column range draw nothing.
void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit);

// Fills the rows of a convex polygon of (row, column) vertices inside the context's rows: the
// pixels whose centres lie inside or on its edges.
void fillConvex(const ThinLineContext& c, const double (*vertices)[2], int count);

} // namespace qz::raster
