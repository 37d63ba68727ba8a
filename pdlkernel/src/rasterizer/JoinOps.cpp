#include "rasterizer/JoinOps.h"

#include "rasterizer/StripTarget.h"
#include "rasterizer/StrokeOps.h"

#include <algorithm>
#include <cmath>

namespace qz::raster {

namespace {

struct Vec {
    double y, x; // row, column in pen-isotropic units (columns scaled by rows / columns of the pen)
};

Vec operator+(Vec a, Vec b) { return { a.y + b.y, a.x + b.x }; }
Vec operator-(Vec a, Vec b) { return { a.y - b.y, a.x - b.x }; }
Vec operator*(Vec a, double f) { return { a.y * f, a.x * f }; }
double cross(Vec a, Vec b) { return a.x * b.y - a.y * b.x; }
double length(Vec a) { return std::hypot(a.y, a.x); }

// Where the line through p along d meets the line through q along e (they are not parallel).
Vec meet(Vec p, Vec d, Vec q, Vec e)
{
    const double t = cross(q - p, e) / cross(d, e);
    return p + d * t;
}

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

void drawJoin(const ThinLineContext& c, int64_t aRow, int64_t aColumn, int64_t jRow, int64_t jColumn, int64_t bRow,
    int64_t bColumn, uint32_t pen, int join, float miterLimit)
{
    const int wr = int(pen & 0xFFFF);
    const int wc = std::max(int(pen >> 16), 1);
    if (join == kJoinNone || wr < 1 || jColumn < -32767 || jColumn > std::max<int64_t>(c.columnLimit, 32767))
        return;
    if (join == kJoinRound) {
        if (wr < 64)
            roundDot(c, jRow, jColumn, jColumn, pen);
        else
            roundSegment(c, jRow, jColumn, jRow, jColumn, pen);
        return;
    }
    // Columns to pen-isotropic units and back.
    const double sx = double(wr) / double(wc);
    const Vec d1 { double(jRow - aRow), double(jColumn - aColumn) * sx };
    const Vec d2 { double(bRow - jRow), double(bColumn - jColumn) * sx };
    // The bodies of a pen of an even size lie half a pixel before their points (a row body of
    // 10 rows at row r covers r - 5 to r + 4), and so does the join.
    const Vec j { double(jRow) - (wr % 2 ? 0 : 0.5), (double(jColumn) - (wc % 2 ? 0 : 0.5)) * sx };
    const double l1 = length(d1), l2 = length(d2);
    if (l1 == 0 || l2 == 0)
        return;
    const Vec u1 = d1 * (1 / l1), u2 = d2 * (1 / l2);
    if (std::fabs(cross(u1, u2)) < 1e-9)
        return; // parallel: nothing between the two bodies
    // The outer side of each body: away from the other segment.
    const double h = wr / 2.0;
    Vec n1 { u1.x, -u1.y }, n2 { u2.x, -u2.y };
    if (n1.y * u2.y + n1.x * u2.x > 0)
        n1 = n1 * -1;
    if (n2.y * u1.y + n2.x * u1.x < 0)
        n2 = n2 * -1;
    const Vec k1 = j + n1 * h, k2 = j + n2 * h;
    Vec outer[3];
    int outerCount = 0;
    if (join == kJoinTriangular) {
        // The tip at half the pen's size from the joint, through the middle of the two corners.
        const Vec m = (k1 + k2) * 0.5 - j;
        const double lm = length(m);
        if (lm > 0)
            outer[outerCount++] = j + m * (h / lm);
    } else if (join != kJoinBeveled) {
        const Vec tip = meet(k1, u1, k2, u2);
        const double e = length(tip - j) / wr; // in pen widths
        const double limit = std::isfinite(miterLimit) ? std::max(double(miterLimit), 1.0) : 5.0;
        if (limit >= 2 * e) {
            outer[outerCount++] = tip;
        } else if (join != kJoinMiteredBeveled) {
            // Too long: clipped across the bisector, (limit - e) pen widths from the joint, unless
            // that lies inside the bevel (then beveled, as code 2 always is).
            const double reach = (limit - e) * wr;
            const Vec axis = (tip - j) * (1 / length(tip - j));
            const Vec mid = (k1 + k2) * 0.5 - j;
            if (reach >= 0 && mid.y * axis.y + mid.x * axis.x < reach) {
                const Vec clip = j + axis * reach;
                const Vec across { -axis.x, axis.y };
                outer[outerCount++] = meet(clip, across, k1, u1);
                outer[outerCount++] = meet(clip, across, k2, u2);
            }
        }
    }
    // The join reaches a pixel back into both bodies, whose butt ends may stop that much short of
    // the joint, so no seam is left between them.
    double polygon[8][2];
    int n = 0;
    auto put = [&](Vec v) {
        polygon[n][0] = v.y, polygon[n][1] = v.x / sx;
        ++n;
    };
    put(j - u1);
    put(k1 - u1);
    put(k1);
    for (int i = 0; i < outerCount; ++i)
        put(outer[i]);
    put(k2);
    put(k2 + u2);
    put(j + u2);
    fillConvex(c, polygon, n);
}

} // namespace qz::raster
