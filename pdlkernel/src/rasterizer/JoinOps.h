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

// The pen record of a join: the extent ((rows) | (columns << 16)), the join code and the miter
// limit in pen widths.
struct JoinPen {
    uint32_t extent { 0 };
    int join { kJoinMitered };
    float miterLimit { 5.0f };
};

// The joint code of two segments ordered by row: bit 0 when the joint is the current segment's
// second point, bit 1 when it is the previous segment's (in one row the second point is the end
// with the larger column).
int jointCode(int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow, int64_t bColumn);

// The outer points of a join between the long edges through first.corner and second.corner, the
// boundary points beside the joint (K1, K2) and the joint: 1 the miter tip (both points on it),
// 2 a miter clipped across at the limit, 0 the bevel (the boundary points). `lineDevice` (when
// given) takes the device slope of the line between the two outer points: the bevel's or the
// clip line's, 0x7FFFFFFF for the tip.
int miterPoints(const ThinLineContext& c, const JoinSide& first, const JoinSide& second, int64_t jRow, int64_t jColumn,
    uint32_t pen, int join, float miterLimit, OutlinePoint& o1, OutlinePoint& o2, int32_t* lineDevice = nullptr);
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

// What a wedge member fills: the joint, of each copy of the two outlines the corner and boundary
// point on the outer side of the turn (with the copy's slopes), both copies and the pen. `outer`,
// when set, holds the two outer points to use instead of those of `miterPoints`.
struct JoinWedge {
    int64_t jRow { 0 }, jColumn { 0 };
    JoinSide first, second;
    const SegmentOutline* firstCopy { nullptr };
    const SegmentOutline* secondCopy { nullptr };
    JoinPen pen;
    const OutlinePoint* outer { nullptr };
};
// The six wedge members: each returns when there is no outer side to fill, then fills the polygon
// J -> first cap edge -> first corner -> first long edge -> first outer point -> bevel or clip
// line -> second outer point -> second long edge -> second corner -> second cap edge -> J, row by
// row, spans [left >> 15, right >> 15), each edge stepped with its own slope.
void fillJoinWedge1(const ThinLineContext& c, const JoinWedge& w);
void fillJoinWedge2(const ThinLineContext& c, const JoinWedge& w);
void fillJoinWedge3(const ThinLineContext& c, const JoinWedge& w);
void fillJoinWedge4(const ThinLineContext& c, const JoinWedge& w);
void fillJoinWedge5(const ThinLineContext& c, const JoinWedge& w);
void fillJoinWedge6(const ThinLineContext& c, const JoinWedge& w);
using JoinWedgeMember = void (*)(const ThinLineContext&, const JoinWedge&);
// The wedge member of a joint code and the two copies' device slopes: codes 1 and 2 wedge 1 when
// the second slope is below the first, else 2; code 3 wedge 3 (second slope > 0) or 4; code 0
// wedge 5 (first slope <= 0) or 6.
JoinWedgeMember joinWedgeMember(int jointCode, int32_t firstDevice, int32_t secondDevice);

// The triangle of a triangular join: the outer points K1 and K2 beside the joint and the tip.
struct JoinTriangle {
    OutlinePoint k1, k2, tip;
};
// The six triangle members: the triangle's two side slopes (column change / row change,
// 0x7FFFFFFF for a side in one row), the rows down to the middle vertex between them, the rows
// below between the third side and the remaining one (one mergeRect where both are vertical);
// counts (right >> 15) - (left >> 15), rows clipped.
void fillJoinTriangle1(const ThinLineContext& c, const JoinTriangle& t);
void fillJoinTriangle2(const ThinLineContext& c, const JoinTriangle& t);
void fillJoinTriangle3(const ThinLineContext& c, const JoinTriangle& t);
void fillJoinTriangle4(const ThinLineContext& c, const JoinTriangle& t);
void fillJoinTriangle5(const ThinLineContext& c, const JoinTriangle& t);
void fillJoinTriangle6(const ThinLineContext& c, const JoinTriangle& t);
using JoinTriangleMember = void (*)(const ThinLineContext&, const JoinTriangle&);
// The triangle member by the vertical order of the tip and K1, K2 and which lies further left:
// 1 and 2 the tip above K1 (K2 right of K1 or not), 3 and 4 K2 above the tip (K2 left of K1 or
// not), else 5 and 6 by the tip's column against the reference column (the joint's when the tip
// lies between K1 and K2 in rows or the code is 1 or 2, else K1's for code 0 and K2's for 3).
JoinTriangleMember joinTriangleMember(const JoinTriangle& t, int jointCode, int64_t jColumn);

// The three joins between the previous segment's butt outline and the current one's at the joint
// (row, column in pixels) of the joint code, for the pen record: parallel segments and joints
// outside the column range draw nothing.
void miterJoin(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current, int64_t jRow,
    int64_t jColumn, int jointCode, const JoinPen& pen);
void triangularJoin(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current,
    int64_t jRow, int64_t jColumn, int jointCode, const JoinPen& pen);
void roundJoin(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current, int64_t jRow,
    int64_t jColumn, int jointCode, const JoinPen& pen);
// The same from the segment arriving from (aRow, aColumn) and the one leaving to (bRow, bColumn)
// at (jRow, jColumn): their butt outlines and joint code. `arriving` and `leaving`, when given,
// hold those two segments and their outlines: the join takes the outlines from them (worked out
// there only when it needs them and they are not ready yet), else it works them out itself.
void miterJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit, SegmentOutlineOnce* arriving = nullptr,
    SegmentOutlineOnce* leaving = nullptr);
void triangularJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn,
    int64_t bRow, int64_t bColumn, uint32_t pen, SegmentOutlineOnce* arriving = nullptr,
    SegmentOutlineOnce* leaving = nullptr);
// The pen's disc at the joint (pens of 64 rows and more: their ellipse).
void roundJoin(const ThinLineContext& c, int64_t jRow, int64_t jColumn, uint32_t pen);

// Fills the join at (jRow, jColumn) between the segment arriving from (aRow, aColumn) and the one
// leaving to (bRow, bColumn), for a pen of (pen & 0xFFFF) rows and (pen >> 16) columns: round
// (roundJoin), triangular (triangularJoin) or mitered (miterJoin: a tip beyond the miter limit,
// in pen widths, clipped there for code 1 and beveled for code 2; code 5 beveled), handing
// `arriving` and `leaving` on to the mitered and triangular joins.
void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit, SegmentOutlineOnce* arriving = nullptr,
    SegmentOutlineOnce* leaving = nullptr);

// Fills the rows of a convex polygon of (row, column) vertices inside the context's rows: the
// pixels whose centres lie inside or on its edges.
void fillConvex(const ThinLineContext& c, const double (*vertices)[2], int count);

} // namespace qz::raster
