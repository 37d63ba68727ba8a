/*
 * Orders, clips, transforms and intersects integer rectangles whose edges count as inside.
 * outcode, clipSegment and intersect expect the smaller corner first, which normalise provides;
 * orderByX and transform can return corners that are not in that order.
 */
#include "graphics/IntRect.h"

#include <algorithm>
#include <cmath>

namespace intrect {

// The corners swap as a whole, so y can end up reversed: (10, 0, 2, 5) becomes (2, 5, 10, 0).
IntRect orderByX(const IntRect& r) { return r.x0 > r.x1 ? IntRect { r.x1, r.y1, r.x0, r.y0 } : r; }

IntRect normalise(const IntRect& r)
{
    return IntRect { std::min(r.x0, r.x1), std::min(r.y0, r.y1), std::max(r.x0, r.x1), std::max(r.y0, r.y1) };
}

int outcode(int32_t x, int32_t y, const IntRect& r)
{
    int code = 0;
    if (y < r.y0)
        code |= 1;
    else if (y > r.y1)
        code |= 2;
    if (x < r.x0)
        code |= 4;
    else if (x > r.x1)
        code |= 8;
    return code;
}

int clipSegment(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1, const IntRect& r)
{
    int64_t ax = x0, ay = y0, bx = x1, by = y1;
    for (int round = 0; round < 8; ++round) {
        const int ca = outcode(int32_t(ax), int32_t(ay), r), cb = outcode(int32_t(bx), int32_t(by), r);
        if ((ca | cb) == 0) {
            x0 = int32_t(ax), y0 = int32_t(ay), x1 = int32_t(bx), y1 = int32_t(by);
            return 1;
        }
        // Both ends lie beyond the same edge. Past this test the two ends differ on the axis being
        // clipped, so the divisions below never divide by zero.
        if (ca & cb)
            return 0;
        const int out = ca ? ca : cb;
        int64_t x = 0, y = 0;
        // 64-bit products: no overflow for any 32-bit coordinates.
        if (out & 1) {
            y = r.y0;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (out & 2) {
            y = r.y1;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else if (out & 4) {
            x = r.x0;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else {
            x = r.x1;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        }
        // In the rectangle 0 to 10, the segment (-5, 5)-(15, 15) first moves its start to (0, 7),
        // then its end to (5, 10). The caller's coordinates change only on success.
        if (out == ca)
            ax = x, ay = y;
        else
            bx = x, by = y;
    }
    return 0;
}

IntRect transform(const IntRect& r, const AffinMatrix& m)
{
    FloatPoint p0, p1;
    m.transformPoint(FloatPoint { float(r.x0), float(r.y0) }, p0);
    m.transformPoint(FloatPoint { float(r.x1), float(r.y1) }, p1);
    // The clamp comes before the cast because converting a float outside the int32 range is
    // undefined.
    auto fl = [](float v) { return static_cast<int32_t>(std::clamp<double>(std::floor(double(v)), INT32_MIN, INT32_MAX)); };
    IntRect out { fl(p0.x), fl(p0.y), fl(p1.x), fl(p1.y) };
    if (m.swapsAxes())
        out = IntRect { out.y0, out.x0, out.y1, out.x1 };
    return out;
}

int intersect(const IntRect& a, const IntRect& b, IntRect& out)
{
    const IntRect r { std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1) };
    if (r.x0 > r.x1 || r.y0 > r.y1) {
        // This inverted rectangle stays empty when it is intersected again with any other.
        out = IntRect { 0x40000000, 0x40000000, int32_t(0xC0000000u), int32_t(0xC0000000u) };
        return 0;
    }
    out = r;
    return 1;
}

} // namespace intrect
