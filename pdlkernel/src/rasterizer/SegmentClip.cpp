/*
 * Cuts one outline edge to the rectangle and works out which points take its place in the clipped
 * polygon. clipSegment classifies both ends, finds the stretch inside and hands back the region
 * code; clipTurnPoints then needs that code, the return value and the clipped edge, all for the
 * same segment and rectangle. Where the outline runs outside, it is led along the rectangle's
 * corners instead. Nothing is kept between calls.
 */
#include "rasterizer/SegmentClip.h"

#include <cmath>
#include <limits>

namespace qz::raster {
namespace {

    constexpr bool isCorner(uint8_t c) { return (c & 3) != 0 && (c & 12) != 0; }

    void corner(uint8_t c, const ClipRect& r, int32_t (&p)[2])
    {
        // Only the two min bits are read, so c has to be a corner code: 6 gives (maxLine,
        // minPixel), but a lone side such as 1 would silently get maxPixel.
        p[0] = (c & 1) ? r.minLine : r.maxLine;
        p[1] = (c & 4) ? r.minPixel : r.maxPixel;
    }

    int32_t toInt(double v)
    {
        v = std::trunc(v);
        // Written as a negation so that NaN fails it too; converting NaN or an out-of-range double
        // to int32_t is undefined.
        if (!(v >= double(std::numeric_limits<int32_t>::min()) && v <= double(std::numeric_limits<int32_t>::max())))
            return std::numeric_limits<int32_t>::min();
        return int32_t(v);
    }

    // Side test of a rectangle vertex against the unclipped segment.
    double sideTest(const Segment& s, int32_t line, int32_t pixel)
    {
        return (double(line) - s.line0) * (double(s.pixel1) - s.pixel0)
            - (double(pixel) - s.pixel0) * (double(s.line1) - s.line0);
    }

    enum Side { kNone, kMinLine, kMaxLine, kMinPixel, kMaxPixel };

    // Moves a point onto a side; both formulas start from the unclipped start point.
    void moveOnto(const Segment& s, Side side, const ClipRect& r, int32_t& line, int32_t& pixel)
    {
        if (side == kMinLine || side == kMaxLine) {
            const int32_t bound = side == kMinLine ? r.minLine : r.maxLine;
            double v = (double(bound) - s.line0) * (double(s.pixel1) - s.pixel0);
            v = v / (double(s.line1) - s.line0);
            v = v + 0.5;
            v = v + s.pixel0;
            line = bound, pixel = toInt(v);
        } else {
            const int32_t bound = side == kMinPixel ? r.minPixel : r.maxPixel;
            double v = (double(bound) - s.pixel0) * (double(s.line1) - s.line0);
            v = v / (double(s.pixel1) - s.pixel0);
            v = v + 0.5;
            v = v + s.line0;
            line = toInt(v), pixel = bound;
        }
    }

} // namespace

uint8_t regionCode(const Segment& s, const ClipRect& r)
{
    auto code = [&](int32_t line, int32_t pixel) {
        uint8_t c = 0;
        if (line < r.minLine)
            c |= 1;
        else if (line > r.maxLine)
            c |= 2;
        if (pixel < r.minPixel)
            c |= 4;
        else if (pixel > r.maxPixel)
            c |= 8;
        return c;
    };
    return uint8_t(code(s.line0, s.pixel0) << 4 | code(s.line1, s.pixel1));
}

int clipSegment(const Segment& s, Segment& out, uint8_t& code, const ClipRect& r)
{
    code = regionCode(s, r);
    const uint8_t c0 = code >> 4, c1 = code & 15;
    if (code == 0) {
        out = s;
        return 1;
    }
    if (c0 & c1)
        return 0;
    // Parametric entry and exit over the four half-planes decide which side each outside end
    // point moves onto.
    const double dl = double(s.line1) - s.line0, dp = double(s.pixel1) - s.pixel0;
    double tIn = 0, tOut = 1;
    Side sideIn = kNone, sideOut = kNone;
    auto bound = [&](double delta, double distance, Side side) {
        // The half-plane delta * t <= distance.
        if (delta == 0)
            return distance >= 0;
        const double t = distance / delta;
        // A negative delta heads into the half-plane, so its t can only raise the entry; a
        // positive one heads out and can only lower the exit.
        if (delta < 0) {
            if (t > tIn)
                tIn = t, sideIn = side;
        } else if (t < tOut) {
            tOut = t, sideOut = side;
        }
        return true;
    };
    if (!bound(-dl, double(s.line0) - r.minLine, kMinLine) || !bound(dl, double(r.maxLine) - s.line0, kMaxLine)
        || !bound(-dp, double(s.pixel0) - r.minPixel, kMinPixel)
        || !bound(dp, double(r.maxPixel) - s.pixel0, kMaxPixel))
        return 0;
    if (tIn > tOut)
        return 0;
    // Touching the rectangle only at a corner, from outside to outside, is passing it.
    if (tIn == tOut && c0 && c1)
        return 0;
    Segment clipped = s;
    // An outside end that gets this far has its side set: such a start enters at t > 0, such an
    // end leaves at t < 1. An inside end keeps its exact coordinates.
    if (c0)
        moveOnto(s, sideIn, r, clipped.line0, clipped.pixel0);
    if (c1)
        moveOnto(s, sideOut, r, clipped.line1, clipped.pixel1);
    // Written last, so both moves read the unclipped segment even when out and s are the same
    // object.
    out = clipped;
    return 1;
}

int clipTurnPoints(int visible, uint8_t code, const Segment& s, const Segment& clipped, const ClipRect& r,
    int32_t (&points)[3][2])
{
    const uint8_t c0 = code >> 4, c1 = code & 15;
    int n = 0;
    auto add = [&](int32_t line, int32_t pixel) { points[n][0] = line, points[n][1] = pixel, ++n; };
    auto addCorner = [&](uint8_t c) {
        int32_t p[2];
        corner(c, r, p);
        add(p[0], p[1]);
    };
    if (visible) {
        // An inside start adds nothing: it is the end point of the preceding edge, which adds it.
        if (c0)
            add(clipped.line0, clipped.pixel0);
        add(clipped.line1, clipped.pixel1);
        if (isCorner(c1))
            addCorner(c1);
        return n;
    }
    if (isCorner(c1)) {
        if (c0 == c1)
            return 0;
        if (c0 & c1) {
            addCorner(c1);
        } else if (c0 && !isCorner(c0)) {
            // From a side to a corner not touching it, the corner between comes first: c0 = 1 and
            // c1 = 6 give 5, then 6.
            addCorner(uint8_t(c0 | (c1 & ((c0 & 3) ? 12 : 3))));
            addCorner(c1);
        } else if (isCorner(c0)) {
            // Opposite corners: the side test picks which of the two others the outline passes.
            struct Row {
                uint8_t start, end, test;
            };
            static constexpr Row kRows[] = { { 1 | 4, 2 | 8, 1 | 8 }, { 2 | 4, 1 | 8, 1 | 4 }, { 1 | 8, 2 | 4, 2 | 8 },
                { 2 | 8, 1 | 4, 2 | 4 } };
            for (const Row& row : kRows) {
                if (row.start != c0 || row.end != c1)
                    continue;
                int32_t p[2];
                corner(row.test, r, p);
                // With a rectangle of 0 to 10 both ways, (-20, -1) to (11, 30) has codes 5 and 10
                // and tests corner 9, (0, 10): 20 * 31 - 11 * 31 = 279, so 9 is taken. A negative
                // result would take the diagonal one, 9 ^ 15 = 6.
                addCorner(sideTest(s, p[0], p[1]) >= 0 ? row.test : uint8_t(row.test ^ 15));
                addCorner(c1);
            }
        }
        return n;
    }
    if (c1) {
        if (c0 & c1)
            return 0;
        if (c0 && !isCorner(c0)) {
            // Only a line side and a pixel side share a corner: 1 and 8 give 9.
            if (((c0 & 3) != 0) != ((c1 & 3) != 0))
                addCorner(uint8_t(c0 | c1));
        } else if (isCorner(c0)) {
            // The start's own corner came with the edge before, so only the next one is added: c0
            // = 5 and c1 = 2 give 6.
            addCorner(uint8_t(c1 | (c0 & ((c1 & 3) ? 12 : 3))));
        }
    }
    return n;
}

} // namespace qz::raster
