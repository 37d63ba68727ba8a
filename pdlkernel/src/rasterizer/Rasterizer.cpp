#include "Rasterizer.h"

#include "StripTarget.h"
#include "StrokeOps.h"
#include "ThinLine.h"

#include <algorithm>
#include <climits>
#include <new>

namespace qz::raster {

size_t Rasterizer::memoryNeed(int32_t elements, int32_t reserve)
{
    const size_t nodes = size_t(2 * std::max(reserve, 1) + 1);
    return (sizeof(ElementState) + 8) * size_t(std::max(elements, 0)) + (sizeof(EdgeNode) + 8) * nodes + 64;
}

bool Rasterizer::prepare(void* memory, size_t bytes, const RasterElement* elements, int32_t count,
    const ClipRect& frameClip, int32_t reserve, float aspectRatio)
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
    const int64_t nodes = int64_t((m_arena.capacity() - m_arena.used()) / sizeof(EdgeNode));
    if (nodes < minimum || !m_pool.init(m_arena, int32_t(std::min<int64_t>(nodes, INT32_MAX))))
        return false;
    for (int32_t i = 0; i < m_count; ++i)
        new (state + i) ElementState {};
    m_state = state;
    return true;
}

int Rasterizer::renderStrip(StripTarget& target)
{
    int result = 0;
    for (int32_t i = 0; i < m_count && m_elements && m_state; ++i)
        result |= renderElement(i, m_elements[i], target);
    return result;
}

int Rasterizer::renderElement(int32_t index, const RasterElement& e, StripTarget& target)
{
    if (!m_state || index < 0 || index >= m_count)
        return 0;
    const auto& g = target.geometry();
    const int64_t first = g.firstRow, last = target.lastRow();
    ElementState& s = m_state[index];
    if (!s.bounded) {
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
        s.bounded = true;
    }
    {
        if (e.kind == RasterElement::kPolyline) {
            const int64_t reach = int64_t(e.pen & 0xFFFF) + 1;
            if (s.lastLine + reach < first || s.firstLine - reach > last)
                return 0;
            ThinLineContext c;
            c.target = &target;
            c.clipFirstRow = std::max<int64_t>(first, m_clip.minLine);
            c.clipLastRow = std::min<int64_t>(last, m_clip.maxLine);
            c.aspectRatio = m_aspect;
            c.columnLimit = g.width;
            const bool wide = (e.pen & 0xFFFF) > 1 || (e.pen >> 16) > 1;
            // Every contour is a polyline of its own.
            const int32_t* start = e.points;
            for (int32_t contour = 0; contour < e.contours; ++contour) {
                const int32_t n = e.counts[contour];
                for (int32_t k = 0; k + 1 < n; ++k) {
                    const int32_t* a = start + 2 * k;
                    if (wide)
                        drawStrokeSegment(c, Segment { a[0], a[1], a[2], a[3] }, e.pen, e.cap);
                    else
                        drawThinSegment(c, Segment { a[0], a[1], a[2], a[3] });
                }
                if (n == 1)
                    drawThinSegment(c, Segment { start[0], start[1], start[0], start[1] });
                start += 2 * std::max<int32_t>(n, 0);
            }
            return 0;
        }
        if (!s.started) {
            if (s.firstLine > last || s.lastLine < first)
                return 0;
            const ClipRect clip { int32_t(std::max<int64_t>(m_clip.minLine, first)), std::max(m_clip.minPixel, 0),
                m_clip.maxLine == INT32_MAX ? INT32_MAX : m_clip.maxLine + 1, std::min(m_clip.maxPixel, g.width) };
            if (clip.maxLine < clip.minLine || clip.maxPixel < clip.minPixel) {
                s.started = true;
                return 0;
            }
            if (!buildPolygonEdges(e.points, e.counts, e.contours, clip, m_pool, s.edges))
                return 2;
            s.started = true;
        }
        if (s.edges)
            s.edges = fillEdgeTable(s.edges, last, e.modes, target, m_pool);
    }
    return 0;
}

} // namespace qz::raster
