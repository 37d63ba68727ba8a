/*
 * Accumulates the extent of what a page draws as one integer rectangle of path points plus four
 * margins for the ink beyond them. Each Add call rounds its points, cuts their extent to the
 * drawing clip and merges the remainder through grow; strokes then widen the margins for miters.
 * Pen, line and clip settings act on items added after them, so they must be set first. The report
 * area is applied only when GetClippedBox reads the result. Calls with a status return 0 even when
 * an item is dropped.
 */
#include "redaz/hp2/BoundingBox.h"

#include <algorithm>
#include <cmath>

namespace rip {

namespace {

constexpr float kLimit30 = 1073741824.0f; // 2^30

// Sums are formed in 64 bits and brought back here, so 3000000000 becomes 2147483647 instead of
// wrapping negative.
std::int32_t Saturate(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool Fits16(std::int64_t v) { return v >= -32768 && v <= 32767; }

// Rounded coordinate, with values above 2^30 first brought down to 2^30.
std::int32_t RoundLimited(float v) { return RoundCoord(v > kLimit30 ? kLimit30 : v); }

// A rounded point; comparing rounded points is what detects dots and closed subpaths in AddStroke.
struct IntPoint {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const IntPoint&) const = default;
};

IntPoint RoundPoint(FloatPoint p) { return { RoundLimited(p.x), RoundLimited(p.y) }; }

// Zero counts as positive, so MiterTip tests for zero before asking.
int Sign(std::int64_t v) { return v < 0 ? -1 : 1; }

// The ink tip of one mitered corner: the pen point or the miter point (see the README).
IntPoint MiterTip(IntPoint prev, IntPoint vertex, IntPoint next, std::int64_t w, std::int64_t h,
    std::int64_t hx, std::int64_t hy)
{
    // Both edge vectors run from a neighbour towards the vertex, so their signs point out of a
    // sharp corner. The differences are 64-bit because two 32-bit coordinates can lie further
    // apart than 32 bits hold.
    const std::int64_t ax = std::int64_t { vertex.x } - prev.x;
    const std::int64_t ay = std::int64_t { vertex.y } - prev.y;
    const std::int64_t bx = std::int64_t { vertex.x } - next.x;
    const std::int64_t by = std::int64_t { vertex.y } - next.y;
    // An axis along which either edge has no extent gets no push: for (0,0), (10,0), (10,10) both
    // signs are 0 and the tip is the vertex itself.
    const int sx = ax != 0 && bx != 0 ? Sign(ax) : 0;
    const int sy = ay != 0 && by != 0 ? Sign(ay) : 0;
    const std::int64_t a = ax * bx;
    const std::int64_t b = ay * by;
    const std::int64_t c1 = by * ax;
    const std::int64_t c2 = bx * ay;
    const IntPoint pen { Saturate(vertex.x + w * sx), Saturate(vertex.y + h * sy) };
    // The sum is the dot product of the edges, so a right angle ends here with the pen point.
    if (a + b == 0)
        return pen;
    // Taken in double because the product of four factors can exceed 64 bits.
    const double d = static_cast<double>(w * w) * static_cast<double>(ay * by)
        + static_cast<double>(h * h) * static_cast<double>(ax * bx);
    if (d == 0.0)
        return pen;
    // A tangent-like ratio scaled by 32768, with half the divisor added for rounding. For (0,0),
    // (100,10), (0,20) and a 4 by 4 pen, d is 158400 and t becomes 6620.
    const float numerator = static_cast<float>(c2 - c1) * static_cast<float>(w) * static_cast<float>(h) * 32768.0f
        + static_cast<float>(std::trunc(d / 2.0));
    const float tf = std::trunc(numerator / static_cast<float>(d));
    const std::int64_t t = std::isfinite(tf) ? static_cast<std::int64_t>(std::clamp(tf, -4.0e18f, 4.0e18f)) : 0;
    // The tangent of 60 degrees times 32768, matching the scale of t.
    constexpr std::int64_t kTan60 = 56756;
    // Edges that run on in both axes, as in a straight line, have a and b at or below zero and
    // keep the pen point.
    if ((a <= 0 && b <= 0) || (a >= 0 && b >= 0 && (t > kTan60 || t < -kTan60))
        || (c1 >= 0 && c2 <= 0 && (t > 0 || t < -kTan60)))
        return pen;
    // The sharp corner traced above lands here; with hx and hy of 10 its tip is (110, 20).
    if (c1 > 0 || c2 < 0 || (t >= 0 && t <= kTan60))
        return { Saturate(vertex.x + hx * sx), Saturate(vertex.y + hy * sy) };
    return pen;
}

} // namespace

// Rounds halves away from zero, 2.5 to 3 and -2.5 to -3. NaN becomes 0 first, since clamping would
// pass it on to the integer conversion.
std::int32_t RoundCoord(float v)
{
    if (std::isnan(v))
        return 0;
    const float limited = std::clamp(v, -static_cast<float>(kCoordLimit), static_cast<float>(kCoordLimit));
    const float r = limited > 0.0f ? std::trunc(limited + 0.5f) : std::trunc(limited - 0.5f);
    return Saturate(static_cast<std::int64_t>(r));
}

IntRect RoundRect(const FloatRect& r) { return { RoundCoord(r.x0), RoundCoord(r.y0), RoundCoord(r.x1), RoundCoord(r.y1) }; }

BoundingBox::BoundingBox() = default;

// Must run after a change to the page area, input window or plot clip, as the clips used elsewhere
// are derived here.
void BoundingBox::recomputeClips()
{
    // A page from -50 to 500 gives a shift of 50 and a report area from 0 to 550; a page starting
    // at or right of 0 is not moved.
    m_pageShift = m_pageArea.x0 < 0 ? -m_pageArea.x0 : 0;
    m_reportArea = m_pageArea;
    m_reportArea.x0 = Saturate(std::int64_t { m_reportArea.x0 } + m_pageShift);
    m_reportArea.x1 = Saturate(std::int64_t { m_reportArea.x1 } + m_pageShift);
    m_windowClip = m_inputWindow;
    // An empty plot clip means no limit, so it is skipped rather than intersected.
    if (!m_plotClip.isEmpty() && !m_windowClip.clip(m_plotClip))
        m_windowClip = { 0, 0, 0, 0 };
    m_drawClip = m_windowClip;
}

std::uint32_t BoundingBox::SetPageArea(const FloatRect& r)
{
    m_pageArea = RoundRect(r);
    recomputeClips();
    return 0;
}

std::uint32_t BoundingBox::SetInputWindow(const FloatRect& r)
{
    m_inputWindow = RoundRect(r);
    recomputeClips();
    return 0;
}

std::uint32_t BoundingBox::ResetInputWindow()
{
    const std::int32_t h = m_windowResetHalfSize;
    m_inputWindow = { -h, -h, h, h };
    recomputeClips();
    return 0;
}

std::uint32_t BoundingBox::SetPlotClip(const FloatRect& r)
{
    m_plotClip = RoundRect(r);
    recomputeClips();
    return 0;
}

std::uint32_t BoundingBox::ResetPlotClip()
{
    m_plotClip.makeEmpty();
    recomputeClips();
    return 0;
}

// The pen is square: the second argument is ignored and the height follows the width. NaN rounds
// to 0 and so ends as 1.
std::uint32_t BoundingBox::SetPenSize(float width, float)
{
    const float w = width > 32766.0f ? 32766.0f : width;
    // Truncated to 16 bits like the pen word it came from; a width that wraps below 1 is 1.
    auto size = static_cast<std::int16_t>(static_cast<std::uint16_t>(RoundCoord(w)));
    if (size < 1)
        size = 1;
    const auto pen = static_cast<std::uint16_t>(size);
    if (pen != m_penWidth) {
        m_penWidth = pen;
        m_penHeight = pen;
    }
    return 0;
}

// Only code 2 changes the measurement, through penOverhang.
std::uint32_t BoundingBox::SetLineCap(std::uint32_t code)
{
    m_lineCap = static_cast<std::uint16_t>(code);
    return 0;
}

// Codes 1 and 2 make AddStroke collect miter tips; other codes leave just the pen overhang.
std::uint32_t BoundingBox::SetLineJoin(std::uint32_t code)
{
    m_lineJoin = static_cast<std::uint16_t>(code);
    return 0;
}

std::uint32_t BoundingBox::SetMiterLimit(float limit)
{
    m_miterLimit = limit;
    return 0;
}

// Ink reach beyond a path point, rounded down: a pen of 10 gives 5, or 7 with square ends.
void BoundingBox::penOverhang(std::int32_t& dx, std::int32_t& dy) const
{
    if (m_lineCap == 2) {
        // Square ends reach half a diagonal beyond the end point.
        dx = static_cast<std::int32_t>(m_penWidth * 0.7071067812);
        dy = static_cast<std::int32_t>(m_penHeight * 0.7071067812);
    } else {
        dx = m_penWidth / 2;
        dy = m_penHeight / 2;
    }
}

// Keeps the outer ink edge while the inner box moves. With a left edge of 100 and margin 5, an
// item at 98 with overhang 2 gives edge 98 and margin 3, so the ink still starts at 95. Each outer
// edge must be computed before its box edge is overwritten.
void BoundingBox::grow(const IntRect& item, std::int32_t dx, std::int32_t dy)
{
    const std::int64_t outerLeft = std::min<std::int64_t>(std::int64_t { item.x0 } - dx, std::int64_t { m_box.x0 } - m_margins.left);
    m_box.x0 = std::min(m_box.x0, item.x0);
    m_margins.left = Saturate(m_box.x0 - outerLeft);
    const std::int64_t outerTop = std::min<std::int64_t>(std::int64_t { item.y0 } - dy, std::int64_t { m_box.y0 } - m_margins.top);
    m_box.y0 = std::min(m_box.y0, item.y0);
    m_margins.top = Saturate(m_box.y0 - outerTop);
    const std::int64_t outerRight = std::max<std::int64_t>(std::int64_t { m_box.x1 } + m_margins.right, std::int64_t { item.x1 } + dx);
    m_box.x1 = std::max(m_box.x1, item.x1);
    m_margins.right = Saturate(outerRight - m_box.x1);
    const std::int64_t outerBottom = std::max<std::int64_t>(std::int64_t { m_box.y1 } + m_margins.bottom, std::int64_t { item.y1 } + dy);
    m_box.y1 = std::max(m_box.y1, item.y1);
    m_margins.bottom = Saturate(outerBottom - m_box.y1);
}

std::uint32_t BoundingBox::AddDot(FloatPoint p)
{
    const IntPoint q = RoundPoint(p);
    IntRect r { q.x, q.y, q.x, q.y };
    // The point decides, not its ink: a dot outside the clip is dropped whole, while one inside
    // keeps its full overhang.
    if (!r.clip(m_drawClip))
        return 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    penOverhang(dx, dy);
    grow(r, dx, dy);
    return 0;
}

// The 16-bit form: zero-height and zero-width polygons of five or more vertices count one pixel
// thick. Answers false when a coordinate leaves the 16-bit range (the caller restarts).
bool BoundingBox::addPolygonsFast(const IPolygonSource& polygons, IntRect& set) const
{
    for (std::size_t p = 0; p < polygons.polygonCount(); ++p) {
        const std::size_t n = polygons.vertexCount(p);
        if (n == 0)
            continue;
        IntPoint v = RoundPoint(polygons.vertex(p, 0));
        // One is added because a flat polygon is extended by a pixel below; 32767 therefore
        // already fails.
        if (!Fits16(std::int64_t { v.x } + 1) || !Fits16(std::int64_t { v.y } + 1))
            return false;
        std::int32_t xMin = v.x, xMax = v.x, yMin = v.y, yMax = v.y;
        bool horizontal = true;
        bool vertical = true;
        // Stops once the polygon is neither flat nor upright; the ranges gathered so far are then
        // unused.
        for (std::size_t i = 1; i < n && (horizontal || vertical); ++i) {
            const IntPoint q = RoundPoint(polygons.vertex(p, i));
            if (!Fits16(std::int64_t { q.x } + 1) || !Fits16(std::int64_t { q.y } + 1))
                return false;
            if (q.y != v.y) {
                horizontal = false;
            } else {
                xMin = std::min(xMin, q.x);
                xMax = std::max(xMax, q.x);
            }
            if (q.x != v.x) {
                vertical = false;
            } else {
                yMin = std::min(yMin, q.y);
                yMax = std::max(yMax, q.y);
            }
            v = q;
        }
        // Five vertices on y 20 from x 10 to 50 give 10,20 to 50,21; with four vertices the height
        // stays zero. A polygon collapsed to one point is taken here, not as vertical.
        if (n >= 5 && horizontal) {
            set.extend(xMin, v.y);
            set.extend(xMax, v.y + 1);
            continue;
        }
        if (n >= 5 && vertical) {
            set.extend(v.x, yMin);
            set.extend(v.x + 1, yMax);
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const IntPoint q = RoundPoint(polygons.vertex(p, i));
            if (!Fits16(q.x) || !Fits16(q.y))
                return false;
            set.extend(q.x, q.y);
        }
    }
    return true;
}

std::uint32_t BoundingBox::AddPolygons(const IPolygonSource& polygons)
{
    IntRect set;
    if (!addPolygonsFast(polygons, set)) {
        // Drops what the fast form had already merged, including its thickened polygons; the wide
        // form thickens none, so one far coordinate changes the treatment of the whole set.
        set.makeEmpty();
        for (std::size_t p = 0; p < polygons.polygonCount(); ++p)
            for (std::size_t i = 0; i < polygons.vertexCount(p); ++i) {
                const FloatPoint f = polygons.vertex(p, i);
                set.extend(RoundCoord(f.x), RoundCoord(f.y));
            }
    }
    // Clips the union of the polygons, not each one; fills have no pen, hence no overhang.
    if (set.clip(m_drawClip))
        grow(set, 0, 0);
    return 0;
}

std::uint32_t BoundingBox::AddStroke(const PathPoint* points, std::size_t count)
{
    if (!points || count <= 1)
        return 0;
    IntRect stroke;
    IntRect miter;
    const std::int64_t w = m_penWidth;
    const std::int64_t h = m_penHeight;
    const bool mitered = m_lineJoin == 1 || m_lineJoin == 2;
    // Keeps the conversion to integer defined: huge values are clamped and a non-finite product
    // counts as no reach.
    const auto reach = [](float v) {
        const float t = std::trunc(v);
        return std::isfinite(t) ? static_cast<std::int64_t>(std::clamp(t, -2147483648.0f, 2147483647.0f))
                                : std::int64_t { 0 };
    };
    // Half the pen times the miter limit: a pen of 10 and a limit of 5 reach 25.
    const std::int64_t hx = reach(static_cast<float>(m_penWidth) * m_miterLimit * 0.5f);
    const std::int64_t hy = reach(static_cast<float>(m_penHeight) * m_miterLimit * 0.5f);

    std::size_t start = 0;
    while (start < count) {
        std::size_t end = start + 1;
        // Type 1 opens a new subpath; the first point opens one whatever its type.
        while (end < count && points[end].type != 1)
            ++end;
        const std::size_t k = end - start;
        const PathPoint* run = points + start;
        start = end;
        if (k < 2)
            continue;
        // A segment that rounds to a single point is added at once as a dot, so the early return
        // below does not lose it.
        if (k == 2 && RoundPoint(run[0].point) == RoundPoint(run[1].point)) {
            AddDot(run[0].point);
            continue;
        }
        if (k >= 3 && mitered) {
            IntPoint p0 = RoundPoint(run[0].point);
            IntPoint p1 = RoundPoint(run[1].point);
            stroke.extend(p0.x, p0.y);
            stroke.extend(p1.x, p1.y);
            IntPoint before = p0;
            IntPoint corner = p1;
            for (std::size_t i = 2; i < k; ++i) {
                const IntPoint next = RoundPoint(run[i].point);
                stroke.extend(next.x, next.y);
                const IntPoint tip = MiterTip(before, corner, next, w, h, hx, hy);
                miter.extend(tip.x, tip.y);
                before = corner;
                corner = next;
            }
            // A subpath ending on its first point has one more corner there, between its last and
            // first segments.
            if (corner == p0) {
                const IntPoint tip = MiterTip(before, corner, p1, w, h, hx, hy);
                miter.extend(tip.x, tip.y);
            }
            continue;
        }
        for (std::size_t i = 0; i < k; ++i) {
            const IntPoint q = RoundPoint(run[i].point);
            stroke.extend(q.x, q.y);
        }
    }
    // When no part of the path extent is inside the clip, the miters are dropped too.
    if (!stroke.clip(m_drawClip))
        return 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    penOverhang(dx, dy);
    grow(stroke, dx, dy);
    // Miter tips widen only the margins, and only where they pass the pen overhang: with a right
    // edge of 100 and margin 5, a tip at 125 makes the margin 25.
    if (miter.clip(m_drawClip)) {
        if (std::int64_t { m_box.x0 } - m_margins.left > miter.x0)
            m_margins.left = Saturate(std::int64_t { m_box.x0 } - miter.x0);
        if (std::int64_t { m_box.y0 } - m_margins.top > miter.y0)
            m_margins.top = Saturate(std::int64_t { m_box.y0 } - miter.y0);
        if (std::int64_t { m_box.x1 } + m_margins.right < miter.x1)
            m_margins.right = Saturate(std::int64_t { miter.x1 } - m_box.x1);
        if (std::int64_t { m_box.y1 } + m_margins.bottom < miter.y1)
            m_margins.bottom = Saturate(std::int64_t { miter.y1 } - m_box.y1);
    }
    return 0;
}

std::uint32_t BoundingBox::AddImage(const RasterImageRecord& image)
{
    const auto scaled = [](float scale, std::int64_t units) {
        const float v = std::ceil(scale * static_cast<float>(units));
        return std::isfinite(v) ? static_cast<std::int64_t>(std::clamp(v, -4.0e9f, 4.0e9f)) : std::int64_t { 0 };
    };
    const std::int64_t x0 = image.originX + scaled(image.scaleX, image.startX);
    const std::int64_t y0 = image.originY + scaled(image.scaleY, image.startY);
    // Scales the summed end instead of adding a scaled extent, so adjoining strips meet. At scale
    // 0.5, start 3 and extent 3 end at 3, exactly where a strip starting at 6 begins.
    const std::int64_t x1 = image.originX + scaled(image.scaleX, std::int64_t { image.startX } + image.extentX);
    const std::int64_t y1 = image.originY + scaled(image.scaleY, std::int64_t { image.startY } + image.extentY);
    IntRect r;
    // Extending by both corners orders them, so a negative scale still gives a proper rectangle.
    r.extend(Saturate(x0), Saturate(y0));
    r.extend(Saturate(x1), Saturate(y1));
    if (r.clip(m_drawClip))
        grow(r, 0, 0);
    return 0;
}

void BoundingBox::GetBox(IntRect& r) const
{
    std::int64_t x0 = m_box.x0, y0 = m_box.y0, x1 = m_box.x1, y1 = m_box.y1;
    if (!m_box.isEmpty()) {
        x0 -= m_margins.left;
        y0 -= m_margins.top;
        x1 += m_margins.right;
        y1 += m_margins.bottom;
    }
    // The stored right and bottom edges are inclusive and the reported ones lie one past: x 10 to
    // 20 with margins 2 and 3 reads 8 to 24.
    r = { Saturate(x0), Saturate(y0), Saturate(x1 + 1), Saturate(y1 + 1) };
}

void BoundingBox::GetClippedBox(IntRect& r) const
{
    GetBox(r);
    r.clip(m_reportArea);
}

} // namespace rip
