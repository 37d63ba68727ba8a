#include "rasterizer/JoinOps.h"

#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <cmath>

namespace qz::raster {

namespace {

struct Vec {
    double y, x; // row, column in pen-isotropic units (columns scaled by rows / columns of the pen)
};

Vec operator*(Vec a, double f) { return { a.y * f, a.x * f }; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double length(Vec a) { return std::hypot(a.y, a.x); }

} // namespace

void fillConvex(const ThinLineContext& c, const double (*v)[2], int count)
{
    if (count < 3)
        return;
    double top = v[0][0], bottom = v[0][0];
    for (int i = 1; i < count; ++i)
        top = std::min(top, v[i][0]), bottom = std::max(bottom, v[i][0]);
    const int64_t r0 = std::max<int64_t>(int64_t(std::ceil(top)), c.clipFirstRow);
    const int64_t r1 = std::min<int64_t>(int64_t(std::floor(bottom)), c.clipLastRow);
    const double columnLimit = double(std::max<int64_t>(c.columnLimit, 32768));
    for (int64_t r = r0; r <= r1; ++r) {
        double left = INFINITY, right = -INFINITY;
        for (int i = 0; i < count; ++i) {
            const double* p = v[i];
            const double* q = v[(i + 1) % count];
            const double lo = std::min(p[0], q[0]), hi = std::max(p[0], q[0]);
            if (double(r) < lo || double(r) > hi)
                continue;
            if (hi == lo) {
                left = std::min({ left, p[1], q[1] });
                right = std::max({ right, p[1], q[1] });
                continue;
            }
            const double x = p[1] + (q[1] - p[1]) * (double(r) - p[0]) / (q[0] - p[0]);
            left = std::min(left, x), right = std::max(right, x);
        }
        if (!(left <= right))
            continue;
        const double c0 = std::max(std::ceil(left - 1e-9), -32768.0);
        const double c1 = std::min(std::floor(right + 1e-9), columnLimit);
        if (c1 >= c0)
            c.target->mergeSpan(r, int64_t(c0), int64_t(c1 - c0) + 1);
    }
}

namespace {

constexpr int32_t kFlat = 0x7FFFFFFF; // the slope of a line lying in one row

// Fills a convex polygon of (row, 17.15 column) vertices row by row inside the context's rows:
// each row spans [left >> 15, right >> 15) between the edges that cross it.
void fillJoinPolygon(const ThinLineContext& c, const double (*v)[2], int count)
{
    if (count < 3 || count > 8)
        return;
    // Each edge set up once (its first and last row, its column there and its step); the rows are
    // then stepped in integers.
    struct Edge {
        int64_t first, last, column, step; // a flat edge: its columns `column` .. `step`
        bool flat;
    } edges[8];
    int n = 0;
    double top = v[0][0], bottom = v[0][0];
    for (int i = 0; i < count; ++i) {
        const double* p = v[i];
        const double* q = v[(i + 1) % count];
        top = std::min(top, p[0]), bottom = std::max(bottom, p[0]);
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(q[0]) || !std::isfinite(q[1]))
            return;
        const double lo = std::min(p[0], q[0]), hi = std::max(p[0], q[0]);
        const int64_t first = int64_t(std::ceil(lo)), last = int64_t(std::floor(hi));
        if (first > last)
            continue;
        if (hi == lo) {
            edges[n++] = { first, last, int64_t(std::min(p[1], q[1])), int64_t(std::max(p[1], q[1])), true };
            continue;
        }
        const double slope = (q[1] - p[1]) / (q[0] - p[0]);
        edges[n++] = { first, last, std::llround(p[1] + slope * (double(first) - p[0])), std::llround(slope), false };
    }
    const int64_t r0 = std::max<int64_t>(int64_t(std::ceil(top)), c.clipFirstRow);
    const int64_t r1 = std::min<int64_t>(int64_t(std::floor(bottom)), c.clipLastRow);
    for (int64_t r = r0; r <= r1; ++r) {
        int64_t left = INT64_MAX, right = INT64_MIN;
        bool any = false;
        for (int k = 0; k < n; ++k) {
            const Edge& e = edges[k];
            if (r < e.first || r > e.last)
                continue;
            any = true;
            const int64_t x = e.flat ? e.column : e.column + e.step * (r - e.first);
            left = std::min(left, x), right = std::max(right, e.flat ? e.step : x);
        }
        if (!any)
            continue;
        const int64_t x0 = left >> 15, x1 = right >> 15;
        if (x1 > x0)
            c.target->mergeSpan(r, x0, x1 - x0);
    }
}

// Row and column (in rows) of an outline point relative to the joint.
Vec fromJoint(const OutlinePoint& p, int64_t jRow, int64_t jColumn, float rho)
{
    return { double(p.row - jRow), (double(p.column) / 32768 - double(jColumn)) / double(rho) };
}

// Of the outline's start pair (the joint is its first point) or end pair, the one whose dot with
// `away` is larger.
JoinSide outerSide(const SegmentOutline& o, bool atStart, Vec away, int64_t jRow, int64_t jColumn, float rho)
{
    const int k = atStart ? 0 : 2;
    const Vec a = fromJoint(o.corners[k], jRow, jColumn, rho), b = fromJoint(o.corners[k + 1], jRow, jColumn, rho);
    const int pick = a.y * away.y + a.x * away.x >= b.y * away.y + b.x * away.x ? k : k + 1;
    return { o.corners[pick], o.boundary[pick], o.isotropic, o.longSlope, o.perpendicular, o.shortSlope };
}

// Column (17.15) of the line through p with device slope `slope` at `row`.
double lineAt(const OutlinePoint& p, int32_t slope, double row)
{
    return slope == kFlat ? double(p.column) : double(p.column) + double(slope) * (row - double(p.row));
}

// Row where the lines through p (isotropic slope a) and q (slope b) meet; false when parallel.
bool edgesMeet(float rho, const OutlinePoint& p, int32_t a, const OutlinePoint& q, int32_t b, double& row)
{
    if (a == b)
        return false;
    row = a == kFlat ? double(p.row)
        : b == kFlat ? double(q.row)
                     : intersectionRow(rho, p.row, p.column, a, q.row, q.column, b);
    return std::isfinite(row) && std::fabs(row) < 4e15;
}

// Distance from the joint in pen units (the pen a disc of 1).
double penDistance(double dRow, double dColumn17, int wr, int wc)
{
    const double dc = dColumn17 / 32768;
    return std::sqrt(dc * dc / double(wc) / double(wc) + dRow * dRow / double(wr) / double(wr));
}

struct Geometry {
    const ThinLineContext& c;
    int64_t jRow, jColumn; // the joint; its column in pixels
    int wr, wc;
    JoinSide first, second;
};

// The joint code: bit 0 when the joint is the current segment's second point in row order, bit 1
// when it is the previous segment's.
int jointCode(int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow, int64_t bColumn)
{
    const bool previousEnds = jRow > aRow || (jRow == aRow && jColumn > aColumn);
    const bool currentEnds = jRow > bRow || (jRow == bRow && jColumn > bColumn);
    return (currentEnds ? 1 : 0) | (previousEnds ? 2 : 0);
}

} // namespace

namespace {

// One end of a clipped miter: where the clip line through `clip` (isotropic slope o, device
// slope d) meets the edge of `side`.
OutlinePoint miterEdgePointOf(
    const ThinLineContext& c, const OutlinePoint& clip, int32_t o, int32_t d, const JoinSide& side)
{
    if (o == kFlat)
        return { clip.row, int64_t(lineAt(side.corner, side.device, double(clip.row))) };
    int64_t row = side.corner.row;
    if (side.isotropic != kFlat) {
        double r = 0;
        if (!edgesMeet(c.aspectRatio, clip, o, side.corner, side.isotropic, r))
            return side.boundary;
        row = int64_t(r);
        if (row < clip.row)
            row += 1;
    }
    return { row, clip.column + int64_t(d) * (row - clip.row) };
}

} // namespace

OutlinePoint miterEdgePoint(const ThinLineContext& c, const OutlinePoint& clip, int32_t clipIsotropic,
    int32_t clipDevice, const OutlinePoint& edgePoint, int32_t edgeIsotropic, int32_t edgeDevice)
{
    return miterEdgePointOf(
        c, clip, clipIsotropic, clipDevice, JoinSide { edgePoint, edgePoint, edgeIsotropic, edgeDevice });
}

int miterPoints(const ThinLineContext& c, const JoinSide& first, const JoinSide& second, int64_t jRow, int64_t jColumn,
    uint32_t pen, int join, float miterLimit, OutlinePoint& o1, OutlinePoint& o2)
{
    const int wr = std::max(int(pen & 0xFFFF), 1), wc = std::max(int(pen >> 16), 1);
    const float rho = c.aspectRatio;
    const OutlinePoint &k1 = first.boundary, &k2 = second.boundary;
    // The bevel line through K1 and K2.
    int32_t bevelDevice = kFlat, bevelIsotropic = kFlat;
    if (k2.row != k1.row) {
        const int64_t dr = k2.row - k1.row;
        bevelDevice = int32_t(std::clamp<int64_t>((k2.column - k1.column + dr / 2) / dr, -kFlat, kFlat));
        const double iso = (double(k2.column - k1.column) / double(rho) + double(dr / 2)) / double(dr);
        bevelIsotropic = int32_t(std::clamp(iso, -double(kFlat), double(kFlat)));
    }
    o1 = k1, o2 = k2;
    if (join == kJoinBeveled || bevelIsotropic == first.isotropic || bevelIsotropic == second.isotropic)
        return 0;
    // The miter tip where the two long edges meet.
    double u = 0;
    if (first.isotropic == kFlat)
        u = double(first.corner.row);
    else if (second.isotropic == kFlat)
        u = double(second.corner.row);
    else if (!edgesMeet(rho, first.corner, first.isotropic, second.corner, second.isotropic, u))
        return 0;
    const double t
        = first.isotropic == kFlat ? lineAt(second.corner, second.device, u) : lineAt(first.corner, first.device, u);
    const double cj = double(jColumn) * 32768;
    const double e = penDistance(u - double(jRow), t - cj, wr, wc);
    const double limit = std::isfinite(miterLimit) ? double(miterLimit) : 5.0;
    const int64_t f = int64_t(double(wr) * limit), g = int64_t(e * double(wr));
    if (f >= 2 * g) {
        int64_t row = int64_t(u);
        if (row < first.corner.row && double(row) < u)
            row += 1;
        o1 = { row, int64_t(first.isotropic == kFlat ? t : lineAt(first.corner, first.device, double(row))) };
        o2 = { row, int64_t(second.isotropic == kFlat ? t : lineAt(second.corner, second.device, double(row))) };
        return 1;
    }
    if (join == kJoinMiteredBeveled || g <= 0)
        return 0;
    const double h = double(f - g) / double(g);
    const double midRow = double(k1.row + k2.row) / 2, midColumn = double(k1.column + k2.column) / 2;
    const int64_t mid = int64_t(penDistance(midRow - double(jRow), midColumn - cj, wr, wc) * double(wr));
    if (h < 0 || mid >= f - g)
        return 0;
    const OutlinePoint clip { jRow + int64_t((u - double(jRow)) * h), int64_t(cj) + int64_t((t - cj) * h) };
    o1 = miterEdgePoint(c, clip, bevelIsotropic, bevelDevice, first.corner, first.isotropic, first.device);
    o2 = miterEdgePoint(c, clip, bevelIsotropic, bevelDevice, second.corner, second.isotropic, second.device);
    return 2;
}

OutlinePoint triangleJoinTip(const ThinLineContext& c, const OutlinePoint& k1, const OutlinePoint& k2,
    const OutlinePoint& edge1, int32_t iso1, int32_t dev1, const OutlinePoint& edge2, int32_t iso2, int32_t dev2,
    int64_t jRow, int64_t jColumn, uint32_t pen, bool& found)
{
    const int wr = std::max(int(pen & 0xFFFF), 1), wc = std::max(int(pen >> 16), 1);
    const double cj = double(jColumn) * 32768;
    double dr = double(k1.row + k2.row) / 2 - double(jRow);
    double dColumn = double(k1.column + k2.column) / 2 - cj;
    found = true;
    if (std::fabs(dr) < 2 && std::fabs(dColumn / 32768) < 2) {
        // Too close to the joint to give a direction: towards where the long edges meet.
        double u = 0;
        if (iso1 == kFlat)
            u = double(edge1.row);
        else if (iso2 == kFlat)
            u = double(edge2.row);
        else if (!edgesMeet(c.aspectRatio, edge1, iso1, edge2, iso2, u)) {
            found = false;
            return {};
        }
        const double t = iso1 == kFlat ? lineAt(edge2, dev2, u) : lineAt(edge1, dev1, u);
        dr = u - double(jRow);
        dColumn = t - cj;
    }
    const double d = penDistance(dr, dColumn, wr, wc);
    if (!(d > 0) || !std::isfinite(d)) {
        found = false;
        return {};
    }
    const double f = 0.5 / d;
    const double step = dr * f;
    return { jRow + int64_t(step > 0 ? step + 0.5 : step - 0.5), int64_t(cj) + int64_t(dColumn * f) + 0x4000 };
}

void roundJoin(const ThinLineContext& c, int64_t jRow, int64_t jColumn, uint32_t pen)
{
    if (jColumn < -32767 || jColumn > std::max<int64_t>(c.columnLimit, 32767))
        return;
    if ((pen & 0xFFFF) < 64)
        roundDot(c, jRow, jColumn, jColumn, pen);
    else
        roundSegment(c, jRow, jColumn, jRow, jColumn, pen);
}

namespace {

// The polygon J -> first boundary point -> first corner -> outer points -> second corner ->
// second boundary point.
void fillJoin(const ThinLineContext& c, int64_t jRow, int64_t jColumn, const JoinSide& first, const JoinSide& second,
    const OutlinePoint* outer, int outerCount)
{
    double polygon[8][2];
    int n = 0;
    auto put = [&](const OutlinePoint& p) {
        polygon[n][0] = double(p.row), polygon[n][1] = double(p.column);
        ++n;
    };
    // The joint side runs along the two bodies' cap edges, from where they meet (the joint when
    // they do not).
    double meetRow = 0;
    if (edgesMeet(c.aspectRatio, first.boundary, first.capIsotropic, second.boundary, second.capIsotropic, meetRow)
        && std::fabs(meetRow - double(jRow))
            <= 2.0 * double(std::max(std::llabs(first.corner.row - jRow), std::llabs(second.corner.row - jRow))) + 2) {
        const double column = first.capIsotropic == kFlat ? lineAt(second.boundary, second.capDevice, meetRow)
                                                          : lineAt(first.boundary, first.capDevice, meetRow);
        polygon[n][0] = meetRow, polygon[n][1] = column;
        ++n;
    } else {
        put(OutlinePoint { jRow, jColumn << 15 });
    }
    put(first.boundary);
    put(first.corner);
    for (int i = 0; i < outerCount; ++i)
        put(outer[i]);
    put(second.corner);
    put(second.boundary);
    fillJoinPolygon(c, polygon, n);
}

bool sides(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, JoinSide& first, JoinSide& second)
{
    const float rho = c.aspectRatio;
    const Vec d1 { double(jRow - aRow), double(jColumn - aColumn) / double(rho) };
    const Vec d2 { double(bRow - jRow), double(bColumn - jColumn) / double(rho) };
    if (length(d1) == 0 || length(d2) == 0 || std::fabs(cross(d1 * (1 / length(d1)), d2 * (1 / length(d2)))) < 1e-9)
        return false; // a point, or parallel: nothing between the two bodies
    SegmentOutline previous, current;
    outlineSegment(c, Segment { int32_t(aRow), int32_t(aColumn), int32_t(jRow), int32_t(jColumn) }, pen, previous);
    outlineSegment(c, Segment { int32_t(jRow), int32_t(jColumn), int32_t(bRow), int32_t(bColumn) }, pen, current);
    if (previous.longSlope == current.longSlope)
        return false;
    const int code = jointCode(aRow, aColumn, jRow, jColumn, bRow, bColumn);
    // The outer side of the previous body lies against the current segment's direction, that of
    // the current body along the previous one's.
    first = outerSide(previous, (code & 2) == 0, d2 * -1, jRow, jColumn, rho);
    second = outerSide(current, (code & 1) == 0, d1, jRow, jColumn, rho);
    return true;
}

} // namespace

void miterJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit)
{
    JoinSide first, second;
    if (jColumn < -32767 || jColumn > std::max<int64_t>(c.columnLimit, 32767)
        || !sides(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen, first, second))
        return;
    OutlinePoint outer[2];
    miterPoints(c, first, second, jRow, jColumn, pen, join, miterLimit, outer[0], outer[1]);
    fillJoin(c, jRow, jColumn, first, second, outer, 2);
}

void triangularJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn,
    int64_t bRow, int64_t bColumn, uint32_t pen)
{
    JoinSide first, second;
    if (jColumn < -32768 || jColumn > std::max<int64_t>(c.columnLimit, 32768)
        || !sides(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen, first, second))
        return;
    bool found = false;
    const OutlinePoint tip = triangleJoinTip(c, first.corner, second.corner, first.corner, first.isotropic,
        first.device, second.corner, second.isotropic, second.device, jRow, jColumn, pen, found);
    const int64_t top = std::min(
        { first.boundary.row, second.boundary.row, first.corner.row, second.corner.row, found ? tip.row : jRow, jRow });
    const int64_t bottom = std::max(
        { first.boundary.row, second.boundary.row, first.corner.row, second.corner.row, found ? tip.row : jRow, jRow });
    if (top - 1 > c.clipLastRow || bottom + 1 < c.clipFirstRow)
        return;
    fillJoin(c, jRow, jColumn, first, second, &tip, found ? 1 : 0);
}

void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit)
{
    if (join == kJoinNone || (pen & 0xFFFF) < 1)
        return;
    if (join == kJoinRound)
        roundJoin(c, jRow, jColumn, pen);
    else if (join == kJoinTriangular)
        triangularJoin(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen);
    else
        miterJoin(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen, join, miterLimit);
}

} // namespace qz::raster
