#include "graphics/DeferredAutomates.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.1415926535;

// Diminishing-gap exchange sort (gaps n/2, n/4, ... 1; passes repeat until nothing moves).
template <class T, class Less> void gapSort(std::vector<T>& v, Less less)
{
    for (size_t gap = v.size() / 2; gap > 0; gap /= 2) {
        bool moved = true;
        while (moved) {
            moved = false;
            for (size_t i = 0; i + gap < v.size(); ++i)
                if (less(v[i + gap], v[i])) {
                    std::swap(v[i], v[i + gap]);
                    moved = true;
                }
        }
    }
}

FloatPoint apply(const LinearPart& l, float x, float y) { return { l.m[0] * x + l.m[1] * y, l.m[2] * x + l.m[3] * y }; }
} // namespace

uint32_t StackAutomate::pushCall(Call call, int64_t extra)
{
    if (m_depth >= kEntries || !call)
        return deferred::kOutOfRange;
    m_entries[m_depth++] = Entry { 1, call, nullptr, extra };
    return 0;
}

uint32_t StackAutomate::pushAutomate(Automate* automate)
{
    if (m_depth >= kEntries || !automate)
        return deferred::kOutOfRange;
    m_entries[m_depth++] = Entry { 0, nullptr, automate, 0 };
    return 0;
}

uint32_t StackAutomate::step()
{
    if (m_depth == 0)
        return deferred::kFinished;
    Entry& top = m_entries[m_depth - 1];
    if (top.kind == 1) {
        const Entry e = top;
        --m_depth;
        return m_target ? e.call(*m_target, e.extra) : deferred::kOutOfRange;
    }
    if (top.kind == 0) {
        uint32_t r = top.automate->step();
        if (r & deferred::kFinished) {
            --m_depth;
            r &= ~deferred::kFinished;
        }
        return r;
    }
    return 0;
}

void StackAutomate::copy(const StackAutomate& other)
{
    m_target = other.m_target;
    m_depth = other.m_depth;
    std::copy(other.m_entries, other.m_entries + kEntries, m_entries);
}

void CircleAutomate::setup(DeferredTarget* target, const FloatPoint& centre, float radius, float startDegrees,
    float sweepDegrees, float chordDegrees)
{
    m_target = target;
    m_centre = centre;
    m_radius = radius;
    m_start = float(startDegrees * 2 * kPi / 360);
    m_sweep = float(sweepDegrees * 2 * kPi / 360);
    float c = std::fabs(chordDegrees);
    c = c - 360.0f * std::trunc(c / 360.0f);
    if (c > 180)
        c = 360 - c;
    if (!(c >= 0.5f))
        c = 0.5f;
    m_chord = c;
    m_steps = static_cast<uint16_t>(std::min(std::ceil(std::fabs(sweepDegrees) / c), 65535.0f));
    m_done = 0;
    if (m_start != m_unitStart || m_sweep != m_unitSweep || m_steps != m_unitSteps) {
        m_unitStart = m_start;
        m_unitSweep = m_sweep;
        m_unitSteps = m_steps;
        m_unit.clear();
    }
}

uint32_t CircleAutomate::step()
{
    while (m_done < m_steps) {
        ++m_done;
        // Circles of one chord angle share their angles: the unit points are kept for the next one.
        if (m_done > m_unit.size()) {
            const double angle = double(m_done) / m_steps * m_sweep + m_start;
            m_unit.push_back({ std::cos(angle), std::sin(angle) });
        }
        const UnitPoint& u = m_unit[m_done - 1];
        const FloatPoint p { float(m_centre.x + m_radius * u.cos), float(m_centre.y + m_radius * u.sin) };
        const uint32_t r = m_target->lineTo(p);
        if (r != 0)
            return r;
    }
    return deferred::kFinished;
}

uint32_t PolygonEdgeAutomate::setup(DeferredTarget* target, const PolygonBuffer* polygon)
{
    m_target = target;
    m_polygon = polygon;
    m_subPath = m_vertex = 0;
    return 0;
}

uint32_t PolygonEdgeAutomate::step()
{
    if (!m_polygon || m_subPath >= m_polygon->subPathCount())
        return deferred::kFinished;
    const PolygonSubPath& s = m_polygon->subPath(m_subPath);
    if (m_vertex >= s.count) {
        ++m_subPath;
        m_vertex = 0;
        return 0;
    }
    FloatPoint p;
    s.vertex(p, m_vertex);
    uint32_t r = 0;
    auto side = [&](const FloatPoint& from, const FloatPoint& to, uint8_t draw) {
        // No length (what hypot answers 0 for): both differences 0.
        if (to.x - from.x == 0 && to.y - from.y == 0)
            return;
        r |= draw ? m_target->lineToDeviceContinuing(to) : m_target->moveToDevice(to);
    };
    if (m_vertex == 0) {
        r = m_target->moveToDevice(p);
    } else {
        FloatPoint prev;
        s.vertex(prev, uint16_t(m_vertex - 1));
        side(prev, p, s.penFlag(m_vertex));
        if (m_vertex + 1 == s.count) {
            FloatPoint first;
            s.vertex(first, 0);
            side(p, first, s.penFlag(m_vertex));
        }
    }
    ++m_vertex;
    return r;
}

void PolygonFillAutomate::setup(DeferredTarget* target, const PolygonBuffer* polygon, const LinearPart& linear,
    const FloatPoint& origin, float angleDegrees, float spacing)
{
    m_target = target;
    const double a = angleDegrees * 2 * kPi / 360;
    m_direction = apply(linear, float(std::cos(a)), float(std::sin(a)));
    m_lineStep = apply(linear, float(-spacing * std::sin(a)), float(spacing * std::cos(a)));
    m_origin = origin;
    m_edges.clear();
    m_active.clear();
    m_crossings.clear();
    m_boundingLines.clear();
    const float ux = m_direction.x, uy = m_direction.y, vx = m_lineStep.x, vy = m_lineStep.y;
    const float gx = m_origin.x, gy = m_origin.y;
    const float det = ux * vy - uy * vx;
    m_line = m_firstLine = m_endLine = 0;
    m_nextEdge = 0;
    // A degenerate hatch frame (zero spacing or a singular matrix) draws nothing.
    if (!polygon || det == 0 || !std::isfinite(det))
        return;
    const AffinMatrix inverse { vy / det, -vx / det, (gy * vx - gx * vy) / det, -uy / det, ux / det, (gx * uy - gy * ux) / det };
    for (uint16_t sp = 0; sp < polygon->subPathCount(); ++sp) {
        const PolygonSubPath& s = polygon->subPath(sp);
        for (uint16_t j = 0; j < s.count; ++j) {
            FloatPoint a0, a1, b0, b1;
            s.vertex(a0, j == 0 ? uint16_t(s.count - 1) : uint16_t(j - 1));
            s.vertex(a1, j);
            inverse.transformPoint(a0, b0);
            inverse.transformPoint(a1, b1);
            Edge e { b0.x, b0.y, b1.x, b1.y };
            if (e.y0 > e.y1)
                e = Edge { e.x1, e.y1, e.x0, e.y0 };
            m_edges.push_back(e);
        }
    }
    if (m_edges.empty() || m_edges.size() > 65535) {
        m_edges.clear();
        return;
    }
    gapSort(m_edges, [](const Edge& l, const Edge& r) { return l.y0 < r.y0; });
    double first = std::floor(m_edges.front().y0), end = first;
    for (const Edge& e : m_edges)
        end = std::max(end, double(std::ceil(e.y1)));
    // Only the lines that can reach the target's area are drawn: a figure far larger than the
    // page would otherwise be hatched line by line outside it. The spacing is at least the pen's
    // width, so two more lines on each side cover any ink reaching in.
    float clip[4];
    std::vector<double> corners;
    if (target && target->deviceClip(clip)) {
        double low = HUGE_VAL, high = -HUGE_VAL;
        for (const FloatPoint corner : { FloatPoint { clip[0], clip[1] }, FloatPoint { clip[2], clip[1] },
                 FloatPoint { clip[0], clip[3] }, FloatPoint { clip[2], clip[3] } }) {
            FloatPoint line;
            inverse.transformPoint(corner, line);
            low = std::min(low, double(line.y));
            high = std::max(high, double(line.y));
            corners.push_back(double(line.y));
        }
        if (std::isfinite(low) && std::isfinite(high)) {
            first = std::max(first, std::floor(low) - 2);
            end = std::min(end, std::ceil(high) + 3); // the end is the first line not drawn
        }
    }
    if (!(first < end) || !std::isfinite(first) || !std::isfinite(end)) {
        m_edges.clear();
        return;
    }
    constexpr double kLimit = 2147483647.0;
    m_firstLine = int32_t(std::clamp(first, -kLimit, kLimit));
    m_endLine = int32_t(std::clamp(end, -kLimit, kLimit));
    m_line = m_firstLine;
    if (target && target->extentOnly()) {
        // The lines on either side of every edge end, clip corner and place where an edge
        // crosses a side of the clip, and the first and last.
        std::vector<double> at(corners);
        for (const Edge& e : m_edges) {
            at.push_back(e.y0), at.push_back(e.y1);
            if (corners.empty())
                continue;
            // The edge's ends in device coordinates, then where each crosses a clip side.
            const double ends[2][2] = { { gx + ux * e.x0 + vx * e.y0, gy + uy * e.x0 + vy * e.y0 },
                { gx + ux * e.x1 + vx * e.y1, gy + uy * e.x1 + vy * e.y1 } };
            for (int axis = 0; axis < 2; ++axis)
                for (const double side : { double(clip[axis]), double(clip[axis + 2]) }) {
                    const double a = ends[0][axis] - side, b = ends[1][axis] - side;
                    if ((a < 0) != (b < 0) && a != b)
                        at.push_back(e.y0 + a / (a - b) * (e.y1 - e.y0));
                }
        }
        m_boundingLines.push_back(m_endLine - 1);
        for (const double y : at) {
            if (!std::isfinite(y))
                continue;
            for (const double line : { std::floor(y) - 1, std::floor(y), std::ceil(y), std::ceil(y) + 1 })
                if (line > first && line < end)
                    m_boundingLines.push_back(int32_t(line));
        }
        std::sort(m_boundingLines.begin(), m_boundingLines.end());
        m_boundingLines.erase(std::unique(m_boundingLines.begin(), m_boundingLines.end()), m_boundingLines.end());
    }
}

int32_t PolygonFillAutomate::nextLine(int32_t line) const
{
    if (m_boundingLines.empty())
        return line + 1;
    const auto next = std::upper_bound(m_boundingLines.begin(), m_boundingLines.end(), line);
    return next == m_boundingLines.end() ? m_endLine : *next;
}

uint32_t PolygonFillAutomate::drawLine(float y, bool odd)
{
    while (m_nextEdge < m_edges.size() && m_edges[m_nextEdge].y0 <= y) {
        if (y < m_edges[m_nextEdge].y1)
            m_active.push_back(m_nextEdge);
        ++m_nextEdge;
    }
    m_crossings.clear();
    for (uint16_t i : m_active) {
        const Edge& e = m_edges[i];
        m_crossings.push_back(e.y1 - e.y0 > 0.01f ? e.x0 + (y - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0) : e.x0);
    }
    gapSort(m_crossings, [](float l, float r) { return l < r; });
    uint32_t r = 0;
    for (size_t i = 0; i + 1 < m_crossings.size(); i += 2) {
        const float f = m_crossings[i], s = m_crossings[i + 1];
        const FloatPoint start { m_origin.x + m_direction.x * f + m_lineStep.x * y, m_origin.y + m_direction.y * f + m_lineStep.y * y };
        const FloatPoint end { m_origin.x + m_direction.x * s + m_lineStep.x * y, m_origin.y + m_direction.y * s + m_lineStep.y * y };
        r |= m_target->moveToDeviceRestartingPattern(start, FloatPoint { m_direction.x * f, m_direction.y * f }, odd, f >= 0);
        r |= m_target->lineToDeviceContinuing(end);
    }
    return r;
}

void PolygonFillAutomate::dropEnded(float y)
{
    std::erase_if(m_active, [&](uint16_t i) { return !(m_edges[i].y1 > y); });
}

uint32_t PolygonFillAutomate::step()
{
    if (m_line >= m_endLine)
        return deferred::kFinished;
    const uint32_t r = drawLine(float(m_line), (m_line & 1) != 0);
    m_line = nextLine(m_line);
    dropEnded(float(m_line));
    return r;
}

void PolygonFillWithGapsAutomate::setup(DeferredTarget* target, const PolygonBuffer* polygon, const LinearPart& linear,
    const FloatPoint& origin, float angleDegrees, float spacing, int gapCount, const float* gaps)
{
    PolygonFillAutomate::setup(target, polygon, linear, origin, angleDegrees, spacing);
    gapCount = std::clamp(gapCount, 0, 20);
    if (gapCount == 0 || !gaps) {
        m_count = 1;
        m_fractions[0] = 1.0f;
    } else {
        float sum = 0;
        for (int i = 0; i < gapCount; ++i)
            sum += gaps[i];
        if (sum == 0)
            sum = 1;
        m_count = uint8_t(gapCount);
        for (int i = 0; i < gapCount; ++i)
            m_fractions[i] = gaps[i] / sum;
    }
    m_position = m_cycle = double(m_firstLine);
    m_at = 0;
    // Lines split by gaps are all drawn.
    if (m_count > 1)
        m_boundingLines.clear();
    m_parity = (m_firstLine & 1) ? 1 : 0;
}

uint32_t PolygonFillWithGapsAutomate::step()
{
    if (m_position >= double(m_endLine))
        return deferred::kFinished;
    const uint32_t r = drawLine(float(m_position), m_parity != 0);
    m_position += m_fractions[m_at];
    if (++m_at >= m_count) {
        m_at = 0;
        const int32_t next = nextLine(int32_t(m_cycle));
        m_parity = (next & 1) ? 1 : 0;
        m_cycle = next;
        m_position = m_cycle;
    }
    dropEnded(float(m_position));
    return r;
}
