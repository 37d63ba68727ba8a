#include "rasterizer/Rasterizer.h"

#include "rasterizer/JoinOps.h"

#include "rasterizer/StripTarget.h"
#include "rasterizer/StrokeOps.h"
#include "rasterizer/ThinLine.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <new>

namespace qz::raster {

size_t Rasterizer::memoryNeed(int32_t elements, int32_t reserve)
{
    const size_t nodes = size_t(2 * std::max(reserve, 1) + 1);
    return (sizeof(ElementState) + 8) * size_t(std::max(elements, 0)) + (sizeof(EdgeNode) + 8) * nodes + 64;
}

bool Rasterizer::prepare(void* memory, size_t bytes, const RasterElement* elements, int32_t count,
    const ClipRect& frameClip, int32_t reserve, float aspectRatio, const ColourSetup* colour)
{
    m_state = nullptr;
    m_arena.attach(memory, bytes);
    m_elements = elements;
    m_count = std::max(count, 0);
    m_clip = frameClip;
    m_aspect = aspectRatio > 0 ? aspectRatio : 1.0f;
    auto* state = static_cast<ElementState*>(m_arena.allocate(sizeof(ElementState) * size_t(std::max(m_count, 1))));
    if (!state)
        return false;
    const int64_t minimum = 2 * int64_t(std::max(reserve, 1)) + 1;
    m_colour.clear();
    m_colourResult = 0;
    m_spanMask = SpanMask {};
    // Error lines for ink reduction of four-plane frames in ink mode 2, before the levels.
    void* errorLines = nullptr;
    if (colour && colour->colourMode == 2 && colour->inkMode == 2) {
        errorLines = m_arena.allocate(SpanMask::kFrameErrorBytes);
        if (!errorLines)
            return false;
    }
    if (colour) {
        const size_t keep = size_t(minimum) * sizeof(EdgeNode) + 64;
        const size_t left = m_arena.capacity() - m_arena.used();
        m_colourResult = m_colour.setup(m_arena, left > keep ? left - keep : 0, *colour);
    }
    if (colour && colour->colourMode >= 0 && colour->colourMode <= 2) {
        // Components C, M, Y, K from ink levels 1, 2, 3 and 0.
        const uint8_t* l = colour->inkLevels;
        const uint8_t levels[4] = { l ? l[1] : uint8_t(255), l ? l[2] : uint8_t(255), l ? l[3] : uint8_t(255),
            l ? l[0] : uint8_t(255) };
        m_spanMask.setup(4, levels, colour->inkMode, errorLines, errorLines ? SpanMask::kFrameErrorBytes : 0);
        if (m_rasterProcessor.configure(colour->set, colour->pixelTranslation, colour->inkMode,
                colour->convertMonochrome, colour->colourConverter)
            == 2)
            return false;
    }
    const int64_t nodes = int64_t((m_arena.capacity() - m_arena.used()) / sizeof(EdgeNode));
    if (nodes < minimum || !m_pool.init(m_arena, int32_t(std::min<int64_t>(nodes, INT32_MAX))))
        return false;
    for (int32_t i = 0; i < m_count; ++i)
        new (state + i) ElementState {};
    m_state = state;
    return true;
}

namespace {

// The joints of one contour: between each two segments of non-zero length, and where a closed
// contour meets its start.
void drawJoins(const ThinLineContext& c, const int32_t* p, int32_t n, const RasterElement& e)
{
    auto same = [&](int32_t a, int32_t b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
    // Distinct points only.
    int32_t previous = -1, joint = -1;
    auto visit = [&](int32_t k) {
        if (joint >= 0 && same(k, joint))
            return;
        if (previous >= 0 && joint >= 0)
            drawJoin(c, p[2 * previous], p[2 * previous + 1], p[2 * joint], p[2 * joint + 1], p[2 * k], p[2 * k + 1], e.pen,
                e.join, e.miterLimit);
        previous = joint, joint = k;
    };
    for (int32_t k = 0; k < n; ++k)
        visit(k);
    if (n >= 3 && same(0, n - 1)) {
        // Closed: the joint at the start, between the last segment and the first.
        int32_t second = 1;
        while (second < n && same(second, 0))
            ++second;
        if (second < n && previous >= 0)
            drawJoin(c, p[2 * previous], p[2 * previous + 1], p[0], p[1], p[2 * second], p[2 * second + 1], e.pen, e.join,
                e.miterLimit);
    }
}

// A contour of a pen wider than a pixel. Segments are drawn alone (each with both caps) when
// the join is none, joins and caps are both round, the pen has fewer than four lines or there is
// only one segment; otherwise the bodies are drawn with butt ends, the joints filled and caps put
// on the two free ends of an open contour. A contour of one point (or of one point repeated) is
// the pen's footprint there.
void drawWideContour(const ThinLineContext& c, const int32_t* p, int32_t n, const RasterElement& e)
{
    if (n <= 0)
        return;
    auto same = [&](int32_t a, int32_t b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
    int32_t segments = 0, first = -1, last = -1; // first and last distinct segments start at first/last
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (same(k, k + 1))
            continue;
        ++segments;
        if (first < 0)
            first = k;
        last = k;
    }
    if (segments == 0) {
        if (!drawDirectedDot(c, p[0], p[1], e.dotDirection[0], e.dotDirection[1], e.pen, e.cap))
            drawStrokeSegment(c, Segment { p[0], p[1], p[0], p[1] }, e.pen, e.cap);
        return;
    }
    const bool joined = segments >= 2 && (e.pen & 0xFFFF) >= 4 && e.join != kJoinNone
        && !(e.join == kJoinRound && e.cap == 4);
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (same(k, k + 1))
            continue;
        const int32_t* a = p + 2 * k;
        drawStrokeSegment(c, Segment { a[0], a[1], a[2], a[3] }, e.pen, joined ? 1 : e.cap);
    }
    if (!joined)
        return;
    drawJoins(c, p, n, e);
    if (same(0, n - 1))
        return; // closed: no free ends
    const int32_t* s = p + 2 * first;
    drawEndCap(c, s[2], s[3], s[0], s[1], e.pen, e.cap);
    const int32_t* t = p + 2 * last;
    drawEndCap(c, t[0], t[1], t[2], t[3], e.pen, e.cap);
}

} // namespace

void Rasterizer::setPenAspect(float aspect)
{
    m_penStretched = std::isfinite(aspect) && aspect > 0 && aspect != 1.0f;
    if (m_penStretched)
        stretchPenTable(aspect, m_penTable);
}

bool Rasterizer::missesStrip(int32_t index, const StripTarget& target) const
{
    if (!m_state || index < 0 || index >= m_count)
        return true;
    const ElementState& s = m_state[index];
    if (!s.bounded)
        return false;
    if (s.started) // a polygon: drawn while edges are left
        return !s.edges;
    const int64_t reach = int64_t(s.reach); // 0 for polygons
    return s.lastLine + reach < target.geometry().firstRow || s.firstLine - reach > target.lastRow();
}

bool Rasterizer::drawLines(int32_t index, int64_t& first, int64_t& last) const
{
    if (!m_state || index < 0 || index >= m_count)
        return false;
    const ElementState& s = m_state[index];
    if (!s.bounded || (s.started && s.edges))
        return false;
    first = s.firstLine - int64_t(s.reach), last = s.lastLine + int64_t(s.reach);
    return true;
}

void Rasterizer::bound(ElementState& s, const RasterElement& e)
{
    int64_t total = 0;
    for (int32_t c = 0; c < e.contours; ++c)
        total += std::max(e.counts[c], 0);
    for (int64_t k = 0; k < total; ++k) {
        const int32_t line = e.points[2 * k];
        if (k == 0 || line < s.firstLine)
            s.firstLine = line;
        if (k == 0 || line > s.lastLine)
            s.lastLine = line;
    }
    if (e.kind == RasterElement::kPolyline) {
        // Rows a stroke reaches beyond its points: the pen, and a miter tip up to the limit
        // times half the pen from its joint.
        const int64_t wr = int64_t(e.pen & 0xFFFF);
        int64_t reach = wr + 1;
        if (e.join == kJoinMitered || e.join == kJoinMiteredBeveled || e.join == 0 || e.join > kJoinNone) {
            const double limit = std::isfinite(e.miterLimit) ? std::max(double(e.miterLimit), 1.0) : 5.0;
            reach += int64_t(std::min(std::ceil(limit * double(wr) / 2), 4e9));
        }
        s.reach = uint32_t(reach);
    }
    s.bounded = true;
}

void Rasterizer::firstLines(const RasterElement& e, int64_t& first, int64_t& last)
{
    ElementState s;
    bound(s, e);
    first = s.firstLine - int64_t(s.reach), last = s.lastLine + int64_t(s.reach);
}

bool Rasterizer::startPolygon(ElementState& s, const RasterElement& e, int64_t first, int32_t width)
{
    const ClipRect clip { int32_t(std::max<int64_t>(m_clip.minLine, first)), std::max(m_clip.minPixel, 0),
        m_clip.maxLine == INT32_MAX ? INT32_MAX : m_clip.maxLine + 1, std::min(m_clip.maxPixel, width) };
    if (clip.maxLine < clip.minLine || clip.maxPixel < clip.minPixel) {
        s.started = true;
        return true;
    }
    if (!buildPolygonEdges(e.points, e.counts, e.contours, clip, m_pool, s.edges))
        return false;
    s.started = true;
    return true;
}

void Rasterizer::skipElement(int32_t index, const RasterElement& e, int64_t first, int64_t last, int32_t width)
{
    if (!m_state || index < 0 || index >= m_count)
        return;
    ElementState& s = m_state[index];
    if (!s.bounded)
        bound(s, e);
    if (e.kind == RasterElement::kPolyline)
        return;
    if (!s.started && (s.firstLine > last || s.lastLine < first || !startPolygon(s, e, first, width)))
        return;
    if (s.edges)
        s.edges = skipEdgeTable(s.edges, last, m_pool);
}

int Rasterizer::renderElement(int32_t index, const RasterElement& e, StripTarget& target)
{
    if (!m_state || index < 0 || index >= m_count)
        return 0;
    const auto& g = target.geometry();
    const int64_t first = g.firstRow, last = target.lastRow();
    ElementState& s = m_state[index];
    // The element's ink is set only where it draws: most elements of a page miss a strip.
    if (!s.bounded)
        bound(s, e);
    {
        if (e.kind == RasterElement::kPolyline) {
            const int64_t reach = int64_t(s.reach);
            if (s.lastLine + reach < first || s.firstLine - reach > last)
                return 0;
            m_colour.apply(target, e.fill);
            ThinLineContext c;
            c.target = &target;
            c.clipFirstRow = std::max<int64_t>(first, m_clip.minLine);
            c.clipLastRow = std::min<int64_t>(last, m_clip.maxLine);
            c.aspectRatio = m_aspect;
            c.penRows = m_penStretched ? reinterpret_cast<const uint8_t(*)[64]>(m_penTable[0].data()) : nullptr;
            c.columnLimit = g.width;
            const bool wide = (e.pen & 0xFFFF) > 1 || (e.pen >> 16) > 1;
            const int32_t* points = e.points;
            // A wide pen's strokes, joins and caps overlap where they meet: painted as the
            // union of their spans.
            if (wide)
                target.beginUnion();
            for (int32_t contour = 0; contour < e.contours; ++contour) {
                const int32_t n = std::max<int32_t>(e.counts[contour], 0);
                if (wide)
                    drawWideContour(c, points, n, e);
                else {
                    for (int32_t k = 0; k + 1 < n; ++k) {
                        const int32_t* a = points + 2 * k;
                        drawThinSegment(c, Segment { a[0], a[1], a[2], a[3] });
                    }
                    if (n == 1)
                        drawThinSegment(c, Segment { points[0], points[1], points[0], points[1] });
                }
                points += 2 * n;
            }
            if (wide)
                target.endUnion();
            return 0;
        }
        if (!s.started) {
            if (s.firstLine > last || s.lastLine < first)
                return 0;
            if (!startPolygon(s, e, first, g.width))
                return 2;
        }
        if (s.edges) {
            m_colour.apply(target, e.fill);
            s.edges = fillEdgeTable(s.edges, last, e.modes, target, m_pool);
        }
    }
    return 0;
}

std::unique_ptr<Rasterizer> createRasterizer(std::string_view name)
{
    if (name != "QuorbRasterizer")
        return nullptr;
    return std::unique_ptr<Rasterizer>(new (std::nothrow) Rasterizer());
}

} // namespace qz::raster
