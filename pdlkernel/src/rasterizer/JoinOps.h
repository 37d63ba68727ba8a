#pragma once
// Joins of thick polylines: the outer gap at the joint of two segments drawn with butt ends.
#include "rasterizer/StrokeOps.h"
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

// Of one segment's butt outline, the corner and the boundary point of its end at the joint on the
// outer side of the turn, with the outline's isotropic and device slopes.
struct JoinSide {
    OutlinePoint corner, boundary;
    int32_t isotropic { 0 }, device { 0 };
    int32_t capIsotropic { 0 }, capDevice { 0 }; // of the cap edge
};

// The outer points of a join between the long edges through first.corner and second.corner, the
// boundary points beside the joint (K1, K2) and the joint: 1 the miter tip (both points on it),
// 2 a miter clipped across at the limit, 0 the bevel (the boundary points).
int miterPoints(const ThinLineContext& c, const JoinSide& first, const JoinSide& second, int64_t jRow, int64_t jColumn,
    uint32_t pen, int join, float miterLimit, OutlinePoint& o1, OutlinePoint& o2);
// Where the clip line through `clip` (isotropic and device slopes) meets the edge through
// `edgePoint`: row truncated (one lower when above the clip point), column on the clip line.
OutlinePoint miterEdgePoint(const ThinLineContext& c, const OutlinePoint& clip, int32_t clipIsotropic,
    int32_t clipDevice, const OutlinePoint& edgePoint, int32_t edgeIsotropic, int32_t edgeDevice);
// The tip of a triangular join at half the pen's size from the joint, on the line through the
// midpoint of k1 and k2 (or, that lying within two pixels of the joint, through the point where
// the two long edges meet); `found` false when there is no direction.
OutlinePoint triangleJoinTip(const ThinLineContext& c, const OutlinePoint& k1, const OutlinePoint& k2,
    const OutlinePoint& edge1, int32_t iso1, int32_t dev1, const OutlinePoint& edge2, int32_t iso2, int32_t dev2,
    int64_t jRow, int64_t jColumn, uint32_t pen, bool& found);
// The three joins between the segment arriving from (aRow, aColumn) and the one leaving to
// (bRow, bColumn) at (jRow, jColumn), from the two segments' butt outlines: the polygon from the
// joint through the outer boundary points and corners to the outer points, spans
// [left >> 15, right >> 15). Parallel segments and joints outside the column range draw nothing.
void miterJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit);
void triangularJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn,
    int64_t bRow, int64_t bColumn, uint32_t pen);
// The pen's disc at the joint (pens of 64 rows and more: their ellipse).
void roundJoin(const ThinLineContext& c, int64_t jRow, int64_t jColumn, uint32_t pen);

// Fills the join at (jRow, jColumn) between the segment arriving from (aRow, aColumn) and the one
// leaving to (bRow, bColumn), for a pen of (pen & 0xFFFF) rows and (pen >> 16) columns: round
// (roundJoin), triangular (triangularJoin) or mitered (miterJoin: a tip beyond the miter limit,
// in pen widths, clipped there for code 1 and beveled for code 2; code 5 beveled).
void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit);

// Fills the rows of a convex polygon of (row, column) vertices inside the context's rows: the
// pixels whose centres lie inside or on its edges.
void fillConvex(const ThinLineContext& c, const double (*vertices)[2], int count);

} // namespace qz::raster
