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
            c.merger().mergeSpan(r, int64_t(c0), int64_t(c1 - c0) + 1);
    }
}

namespace {

constexpr int32_t kFlat = 0x7FFFFFFF; // the slope of a line lying in one row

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

} // namespace

int jointCode(int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow, int64_t bColumn)
{
    const bool previousEnds = jRow > aRow || (jRow == aRow && jColumn > aColumn);
    const bool currentEnds = jRow > bRow || (jRow == bRow && jColumn > bColumn);
    return (currentEnds ? 1 : 0) | (previousEnds ? 2 : 0);
}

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
    uint32_t pen, int join, float miterLimit, OutlinePoint& o1, OutlinePoint& o2, int32_t* lineDevice)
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
    if (lineDevice)
        *lineDevice = bevelDevice;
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
        if (lineDevice)
            *lineDevice = kFlat;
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

// Device slope of the line from a to b (rounded half a row), kFlat when they share a row.
int32_t slopeBetween(const OutlinePoint& a, const OutlinePoint& b)
{
    const int64_t dr = b.row - a.row;
    if (dr == 0)
        return kFlat;
    return int32_t(std::clamp<int64_t>((b.column - a.column + dr / 2) / dr, -kFlat + 1, kFlat - 1));
}

// One edge of a wedge: the line through `from` with device slope `slope` over the rows from
// `from` to `to` (kFlat, or both in one row: the columns between the two points).
struct WedgeEdge {
    OutlinePoint from, to;
    int32_t slope;
};

// Fills the rows the edges cover, each row spanning [left >> 15, right >> 15) between the
// leftmost and the rightmost column of the edges that cross it (the polygon being convex, those
// are its two sides there); rows clipped.
template <int Count>
void fillWedgeEdges(const ThinLineContext& c, const WedgeEdge (&edges)[Count])
{
    constexpr int count = Count;
    int64_t top = INT64_MAX, bottom = INT64_MIN;
    for (int k = 0; k < count; ++k) {
        top = std::min({ top, edges[k].from.row, edges[k].to.row });
        bottom = std::max({ bottom, edges[k].from.row, edges[k].to.row });
    }
    top = std::max(top, c.clipFirstRow);
    bottom = std::min(bottom, c.clipLastRow);
    if (top > bottom)
        return;
    // Each edge's rows and its columns (for an edge in one row, or of no slope) once, not per row.
    struct Reach {
        int64_t first, last, lo, hi;
        bool flat;
    };
    Reach reach[Count];
    for (int k = 0; k < count; ++k) {
        const WedgeEdge& e = edges[k];
        reach[k]
            = { std::min(e.from.row, e.to.row), std::max(e.from.row, e.to.row), std::min(e.from.column, e.to.column),
                  std::max(e.from.column, e.to.column), e.slope == kFlat || e.from.row == e.to.row };
    }
    for (int64_t r = top; r <= bottom; ++r) {
        int64_t left = INT64_MAX, right = INT64_MIN;
        for (int k = 0; k < count; ++k) {
            const Reach& h = reach[k];
            if (r < h.first || r > h.last)
                continue;
            if (h.flat) {
                left = std::min(left, h.lo);
                right = std::max(right, h.hi);
                continue;
            }
            const WedgeEdge& e = edges[k];
            const int64_t x = e.from.column + int64_t(e.slope) * (r - e.from.row);
            left = std::min(left, x), right = std::max(right, x);
        }
        if (left > right)
            continue;
        const int64_t x0 = left >> 15, x1 = right >> 15;
        if (x1 > x0)
            c.merger().mergeSpan(r, x0, x1 - x0);
    }
}

// Twice the signed area of (a, b, p), columns in pixels over the aspect ratio.
double turn(float rho, const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& p)
{
    const double ax = double(b.column - a.column) / 32768 / double(rho), ay = double(b.row - a.row);
    const double px = double(p.column - a.column) / 32768 / double(rho), py = double(p.row - a.row);
    return ax * py - ay * px;
}

// The wedge every member fills; the members share it (their polygon is the same, only the
// sides that bound it differ from one to the other).
void fillJoinWedge(const ThinLineContext& c, const JoinWedge& w)
{
    const OutlinePoint j { w.jRow, w.jColumn << 15 };
    const OutlinePoint &k1 = w.first.boundary, &k2 = w.second.boundary;
    const float rho = c.aspectRatio;
    // No outer side: the two boundary points and the joint on one line.
    if (turn(rho, j, k1, k2) == 0)
        return;
    OutlinePoint o1, o2;
    int32_t line = kFlat;
    if (w.outer) {
        o1 = w.outer[0], o2 = w.outer[1];
        line = slopeBetween(o1, o2);
    } else {
        miterPoints(c, w.first, w.second, w.jRow, w.jColumn, w.pen.extent, w.pen.join, w.pen.miterLimit, o1, o2, &line);
        // Outer points on the joint's side of the bevel would fold the polygon: the bevel then.
        const double side = turn(rho, k1, k2, j);
        if (side * turn(rho, k1, k2, o1) > 0 || side * turn(rho, k1, k2, o2) > 0) {
            o1 = k1, o2 = k2;
            line = slopeBetween(k1, k2);
        }
    }
    const WedgeEdge edges[7] = {
        { k1, j, w.first.capDevice },
        { k1, w.first.corner, slopeBetween(k1, w.first.corner) },
        { w.first.corner, o1, w.first.device },
        { o1, o2, line },
        { w.second.corner, o2, w.second.device },
        { k2, w.second.corner, slopeBetween(k2, w.second.corner) },
        { k2, j, w.second.capDevice },
    };
    fillWedgeEdges(c, edges);
}

// The rows of a triangle from its top vertex a through the middle one b to the bottom one c
// (rows in that order): down to b between a-b and a-c, from b between b-c and a-c.
void fillTriangleRows(const ThinLineContext& c, const OutlinePoint& a, const OutlinePoint& b, const OutlinePoint& v)
{
    auto slope = [](const OutlinePoint& p, const OutlinePoint& q) {
        return q.row == p.row ? int64_t(kFlat) : (q.column - p.column) / (q.row - p.row);
    };
    auto at = [](const OutlinePoint& p, int64_t s, int64_t r) { return p.column + s * (r - p.row); };
    const int64_t ab = slope(a, b), ac = slope(a, v), bc = slope(b, v);
    auto span = [&](int64_t r, int64_t x1, int64_t x2) {
        const int64_t left = std::min(x1, x2), right = std::max(x1, x2);
        const int64_t n = (right >> 15) - (left >> 15);
        if (n > 0)
            c.merger().mergeSpan(r, left >> 15, n);
    };
    const int64_t first = std::max(a.row, c.clipFirstRow), last = std::min(v.row, c.clipLastRow);
    if (first > last)
        return;
    if (ac == kFlat) { // all three in one row
        span(a.row, std::min({ a.column, b.column, v.column }), std::max({ a.column, b.column, v.column }));
        return;
    }
    for (int64_t r = first; r < std::min(b.row, last + 1); ++r)
        span(r, at(a, ab, r), at(a, ac, r));
    const int64_t lower = std::max(b.row, first);
    if (lower > last)
        return;
    if (bc == 0 && ac == 0) {
        const int64_t left = std::min(b.column, at(a, ac, lower)), right = std::max(b.column, at(a, ac, lower));
        if ((right >> 15) > (left >> 15))
            c.merger().mergeRect(lower, last, left >> 15, (right >> 15) - (left >> 15));
        return;
    }
    for (int64_t r = lower; r <= last; ++r)
        span(r, bc == kFlat ? (r == b.row ? b.column : v.column) : at(b, bc, r), at(a, ac, r));
    if (bc == kFlat && b.row >= first && b.row <= last)
        span(b.row, b.column, v.column);
}

// The triangle's vertices in row order (then column), filled.
void fillJoinTriangle(const ThinLineContext& c, OutlinePoint p, OutlinePoint q, OutlinePoint r)
{
    auto above = [](const OutlinePoint& a, const OutlinePoint& b) {
        return a.row < b.row || (a.row == b.row && a.column < b.column);
    };
    if (above(q, p))
        std::swap(p, q);
    if (above(r, q))
        std::swap(q, r);
    if (above(q, p))
        std::swap(p, q);
    fillTriangleRows(c, p, q, r);
}

// Of the outline's pair at its far end from the joint, the midpoint relative to the joint.
Vec farMiddle(const SegmentOutline& o, bool jointAtStart, int64_t jRow, int64_t jColumn, float rho)
{
    const int k = jointAtStart ? 2 : 0;
    const Vec a = fromJoint(o.corners[k], jRow, jColumn, rho), b = fromJoint(o.corners[k + 1], jRow, jColumn, rho);
    return { (a.y + b.y) / 2, (a.x + b.x) / 2 };
}

// The two copies of a join in the order of the joint code's rules, with each one's corner and
// boundary point on the outer side of the turn: false for parallel outlines. `code` becomes 2
// for code 1 (the copies exchanged).
bool joinCopies(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current, int64_t jRow,
    int64_t jColumn, int& code, JoinWedge& w)
{
    if (previous.longSlope == current.longSlope)
        return false;
    const float rho = c.aspectRatio;
    const bool previousAtStart = (code & 2) == 0, currentAtStart = (code & 1) == 0;
    w.first = outerSide(
        previous, previousAtStart, farMiddle(current, currentAtStart, jRow, jColumn, rho) * -1, jRow, jColumn, rho);
    w.second = outerSide(
        current, currentAtStart, farMiddle(previous, previousAtStart, jRow, jColumn, rho) * -1, jRow, jColumn, rho);
    w.firstCopy = &previous, w.secondCopy = &current;
    w.jRow = jRow, w.jColumn = jColumn;
    auto exchange = [&] {
        std::swap(w.first, w.second);
        std::swap(w.firstCopy, w.secondCopy);
    };
    const int32_t i1 = w.first.isotropic, i2 = w.second.isotropic;
    const bool signsDiffer = (i1 <= 0) != (i2 <= 0);
    auto magnitude = [](int32_t s) { return std::llabs(int64_t(s)); };
    if (code == 1) {
        exchange();
        code = 2;
    } else if (code == 0) {
        if (signsDiffer ? w.firstCopy->boundary[0].row >= w.secondCopy->boundary[0].row : magnitude(i1) < magnitude(i2))
            exchange();
    } else if (code == 3) {
        if (signsDiffer ? w.firstCopy->boundary[3].row >= w.secondCopy->boundary[3].row
                        : magnitude(w.second.device) < magnitude(w.first.device))
            exchange();
    }
    return true;
}

bool outsideColumns(const ThinLineContext& c, int64_t jColumn, int64_t limit)
{
    return jColumn < -limit || jColumn > std::max<int64_t>(c.columnLimit, limit);
}

} // namespace

void fillJoinWedge1(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }
void fillJoinWedge2(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }
void fillJoinWedge3(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }
void fillJoinWedge4(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }
void fillJoinWedge5(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }
void fillJoinWedge6(const ThinLineContext& c, const JoinWedge& w) { fillJoinWedge(c, w); }

JoinWedgeMember joinWedgeMember(int code, int32_t firstDevice, int32_t secondDevice)
{
    switch (code) {
    case 1:
    case 2:
        return secondDevice < firstDevice ? fillJoinWedge1 : fillJoinWedge2;
    case 3:
        return secondDevice > 0 ? fillJoinWedge3 : fillJoinWedge4;
    default:
        return firstDevice <= 0 ? fillJoinWedge5 : fillJoinWedge6;
    }
}

void fillJoinTriangle1(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.tip, t.k1, t.k2); }
void fillJoinTriangle2(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.tip, t.k2, t.k1); }
void fillJoinTriangle3(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.k2, t.tip, t.k1); }
void fillJoinTriangle4(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.k2, t.k1, t.tip); }
void fillJoinTriangle5(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.k1, t.tip, t.k2); }
void fillJoinTriangle6(const ThinLineContext& c, const JoinTriangle& t) { fillJoinTriangle(c, t.k1, t.k2, t.tip); }

JoinTriangleMember joinTriangleMember(const JoinTriangle& t, int code, int64_t jColumn)
{
    if (t.tip.row < t.k1.row)
        return t.k2.column >= t.k1.column ? fillJoinTriangle1 : fillJoinTriangle2;
    if (t.k2.row < t.tip.row)
        return t.k2.column < t.k1.column ? fillJoinTriangle3 : fillJoinTriangle4;
    const bool between = t.k1.row < t.tip.row && t.tip.row < t.k2.row;
    const int64_t reference = between || code == 1 || code == 2 ? jColumn << 15 : code == 0 ? t.k1.column : t.k2.column;
    return t.tip.column >= reference ? fillJoinTriangle5 : fillJoinTriangle6;
}

void miterJoin(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current, int64_t jRow,
    int64_t jColumn, int code, const JoinPen& pen)
{
    JoinWedge w;
    if (outsideColumns(c, jColumn, 32767) || !joinCopies(c, previous, current, jRow, jColumn, code, w))
        return;
    w.pen = pen;
    joinWedgeMember(code, w.first.device, w.second.device)(c, w);
}

void triangularJoin(const ThinLineContext& c, const SegmentOutline& previous, const SegmentOutline& current,
    int64_t jRow, int64_t jColumn, int code, const JoinPen& pen)
{
    JoinWedge w;
    if (outsideColumns(c, jColumn, 32768) || !joinCopies(c, previous, current, jRow, jColumn, code, w))
        return;
    w.pen = pen;
    bool found = false;
    const JoinTriangle t { w.first.corner, w.second.corner,
        triangleJoinTip(c, w.first.corner, w.second.corner, w.first.corner, w.first.isotropic, w.first.device,
            w.second.corner, w.second.isotropic, w.second.device, jRow, jColumn, pen.extent, found) };
    const int64_t top
        = std::min({ w.first.boundary.row, w.second.boundary.row, t.k1.row, t.k2.row, found ? t.tip.row : jRow, jRow });
    const int64_t bottom
        = std::max({ w.first.boundary.row, w.second.boundary.row, t.k1.row, t.k2.row, found ? t.tip.row : jRow, jRow });
    if (top - 1 > c.clipLastRow || bottom + 1 < c.clipFirstRow)
        return;
    // The bevel between the two bodies up to their corners, then the tip's triangle on it.
    const OutlinePoint corners[2] = { t.k1, t.k2 };
    w.outer = corners;
    joinWedgeMember(code, w.first.device, w.second.device)(c, w);
    if (found)
        joinTriangleMember(t, code, jColumn)(c, t);
}

void roundJoin(const ThinLineContext& c, const SegmentOutline&, const SegmentOutline&, int64_t jRow, int64_t jColumn,
    int, const JoinPen& pen)
{
    roundJoin(c, jRow, jColumn, pen.extent);
}

namespace {

// The two butt outlines of the segments meeting at the joint (the previous segment's end, the
// current one's start) and the joint code; false for a point or parallel segments.
bool outlines(const ThinLineContext& c, SegmentOutlineOnce& previousOnce, SegmentOutlineOnce& currentOnce, uint32_t pen,
    const SegmentOutline*& previous, const SegmentOutline*& current, int& code)
{
    const float rho = c.aspectRatio;
    const Segment &p = previousOnce.segment, &q = currentOnce.segment;
    const int64_t aRow = p.line0, aColumn = p.pixel0, jRow = p.line1, jColumn = p.pixel1, bRow = q.line1,
                  bColumn = q.pixel1;
    const Vec d1 { double(jRow - aRow), double(jColumn - aColumn) / double(rho) };
    const Vec d2 { double(bRow - jRow), double(bColumn - jColumn) / double(rho) };
    if ((d1.y == 0 && d1.x == 0) || (d2.y == 0 && d2.x == 0))
        return false; // a point: nothing between the two bodies
    // Parallel (the sine of the turn below 1e-9): nothing between the two bodies either. The
    // sine from the squared lengths decides all but the turns near the bound, which the unit
    // vectors decide; a squared sine above 16e-18 (most turns) needs neither the root nor the
    // quotient to tell that it is no parallel.
    const double area = cross(d1, d2), lengths = (d1.y * d1.y + d1.x * d1.x) * (d2.y * d2.y + d2.x * d2.x);
    if (!(area * area > 16e-18 * lengths)) {
        const double sine = std::fabs(area) / std::sqrt(lengths);
        if (sine < 0.5e-9 || (sine < 2e-9 && std::fabs(cross(d1 * (1 / length(d1)), d2 * (1 / length(d2)))) < 1e-9))
            return false;
    }
    previous = &previousOnce.get(c, pen);
    current = &currentOnce.get(c, pen);
    code = jointCode(aRow, aColumn, jRow, jColumn, bRow, bColumn);
    return true;
}

void miterJoin(const ThinLineContext& c, SegmentOutlineOnce& arriving, SegmentOutlineOnce& leaving, uint32_t pen,
    int join, float miterLimit)
{
    const SegmentOutline *previous = nullptr, *current = nullptr;
    int code = 0;
    const int64_t jRow = arriving.segment.line1, jColumn = arriving.segment.pixel1;
    if (!outsideColumns(c, jColumn, 32767) && outlines(c, arriving, leaving, pen, previous, current, code))
        miterJoin(c, *previous, *current, jRow, jColumn, code, JoinPen { pen, join, miterLimit });
}

void triangularJoin(const ThinLineContext& c, SegmentOutlineOnce& arriving, SegmentOutlineOnce& leaving, uint32_t pen)
{
    const SegmentOutline *previous = nullptr, *current = nullptr;
    int code = 0;
    const int64_t jRow = arriving.segment.line1, jColumn = arriving.segment.pixel1;
    if (!outsideColumns(c, jColumn, 32768) && outlines(c, arriving, leaving, pen, previous, current, code))
        triangularJoin(c, *previous, *current, jRow, jColumn, code, JoinPen { pen, kJoinTriangular, 5.0f });
}

// The two segments of a joint, their outlines still to be worked out.
void jointSegments(int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow, int64_t bColumn,
    SegmentOutlineOnce& arriving, SegmentOutlineOnce& leaving)
{
    arriving.segment = Segment { int32_t(aRow), int32_t(aColumn), int32_t(jRow), int32_t(jColumn) };
    leaving.segment = Segment { int32_t(jRow), int32_t(jColumn), int32_t(bRow), int32_t(bColumn) };
}

} // namespace

void miterJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit, SegmentOutlineOnce* arriving,
    SegmentOutlineOnce* leaving)
{
    SegmentOutlineOnce ownArriving, ownLeaving;
    if (!arriving || !leaving) {
        jointSegments(aRow, aColumn, jRow, jColumn, bRow, bColumn, ownArriving, ownLeaving);
        arriving = &ownArriving, leaving = &ownLeaving;
    }
    miterJoin(c, *arriving, *leaving, pen, join, miterLimit);
}

void triangularJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn,
    int64_t bRow, int64_t bColumn, uint32_t pen, SegmentOutlineOnce* arriving, SegmentOutlineOnce* leaving)
{
    SegmentOutlineOnce ownArriving, ownLeaving;
    if (!arriving || !leaving) {
        jointSegments(aRow, aColumn, jRow, jColumn, bRow, bColumn, ownArriving, ownLeaving);
        arriving = &ownArriving, leaving = &ownLeaving;
    }
    triangularJoin(c, *arriving, *leaving, pen);
}

void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit, SegmentOutlineOnce* arriving,
    SegmentOutlineOnce* leaving)
{
    if (join == kJoinNone || (pen & 0xFFFF) < 1)
        return;
    // A joint whose rows lie far from the strip's: its outlines, miter points and wedge need not
    // be worked out. Everything a join fills lies within the pen's extents of the joint, a miter
    // tip within the limit times them (a triangle's tip within the pen).
    const int64_t extent = int64_t(pen & 0xFFFF) + int64_t(pen >> 16) + 2;
    const double limit = join == kJoinRound || join == kJoinTriangular ? 1.0 : double(miterLimit);
    if (std::isfinite(limit) && limit < 1e6) {
        const int64_t reach = extent * (int64_t(std::ceil(std::max(limit, 1.0))) + 2);
        if (jRow + reach < c.clipFirstRow || jRow - reach > c.clipLastRow)
            return;
    }
    if (join == kJoinRound)
        roundJoin(c, jRow, jColumn, pen);
    else if (join == kJoinTriangular)
        triangularJoin(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen, arriving, leaving);
    else
        miterJoin(c, aRow, aColumn, jRow, jColumn, bRow, bColumn, pen, join, miterLimit, arriving, leaving);
}

} // namespace qz::raster
