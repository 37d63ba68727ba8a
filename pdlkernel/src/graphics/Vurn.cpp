#include "Vurn.h"

#include "QuorbAutomate.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.1415926535;

Vurn& vurn(DeferredTarget& t) { return static_cast<Vurn&>(static_cast<VurnLight&>(t)); }

uint32_t callMoveToPopped(DeferredTarget& t, int64_t) { return vurn(t).moveToPopped(); }
uint32_t callLineToPopped(DeferredTarget& t, int64_t) { return vurn(t).lineToPopped(); }
uint32_t callEnterPolygon(DeferredTarget& t, int64_t) { return vurn(t).enterPolygonMode(); }
uint32_t callExitPolygon(DeferredTarget& t, int64_t) { return vurn(t).exitPolygonMode(); }
uint32_t callCloseSubpolygon(DeferredTarget& t, int64_t) { return vurn(t).closeSubpolygon(); }
uint32_t callEdgePolygon(DeferredTarget& t, int64_t) { return vurn(t).edgePolygon(); }
uint32_t callPen(DeferredTarget& t, int64_t penUp) { return penUp ? vurn(t).liftPen() : vurn(t).lowerPen(); }
} // namespace

Vurn::Vurn(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate)
    : VurnLight(displayList, std::move(memoryManager), automate),
      m_polygon(automate ? automate->polygonStorage() : PolygonStorage {})
{
}

uint32_t Vurn::moveTo(const FloatPoint& user)
{
    if (!m_polygonMode)
        return VurnLight::moveTo(user);
    m_userPoint = user;
    if (!m_polygon.state())
        m_polygon.startSubPathOnNextVertex();
    return m_polygon.addVertex(user, false);
}

uint32_t Vurn::lineTo(const FloatPoint& user)
{
    if (!m_polygonMode)
        return VurnLight::lineTo(user);
    m_userPoint = user;
    return m_polygon.addVertex(user, true);
}

uint32_t Vurn::pushPoint(const FloatPoint& p)
{
    if (m_pointCount >= kPoints)
        return deferred::kOutOfRange;
    m_points[m_pointCount++] = p;
    return 0;
}

uint32_t Vurn::moveToPopped()
{
    if (m_pointCount == 0)
        return deferred::kOutOfRange;
    return moveTo(m_points[--m_pointCount]);
}

uint32_t Vurn::lineToPopped()
{
    if (m_pointCount == 0)
        return deferred::kOutOfRange;
    return lineTo(m_points[--m_pointCount]);
}

uint32_t Vurn::pushAttributes(const LineTypeState& record)
{
    if (m_attributeCount >= kAttributeRecords)
        return deferred::kOutOfRange;
    m_attributes[m_attributeCount++].copy(record);
    return 0;
}

uint32_t Vurn::popAttributes()
{
    if (m_attributeCount == 0)
        return deferred::kOutOfRange;
    return setAttributeRecord(m_attributes[--m_attributeCount]);
}

uint32_t Vurn::setChordTolerance(float v)
{
    if (!(v > 0))
        return deferred::kOutOfRange;
    m_chordValue = v;
    return 0;
}

uint32_t Vurn::enterPolygonMode()
{
    m_polygon.start();
    m_polygonMode = 1;
    m_polygonSavedPoint = m_userPoint;
    return m_polygon.addVertex(m_userPoint, false);
}

uint32_t Vurn::closeSubpolygon()
{
    if (m_polygon.subPathCount() == 0)
        return 0x800;
    if (m_polygonMode) {
        m_userPoint = m_polygon.subPath(m_polygon.subPathCount() - 1).firstVertex();
        m_polygon.startSubPathOnNextVertex();
    }
    return 0;
}

uint32_t Vurn::exitPolygonMode()
{
    if (m_polygonMode) {
        m_polygonMode = 0;
        m_polygon.setMatrix(m_deviceMatrix);
        m_userPoint = m_polygonSavedPoint;
    }
    return 0;
}

uint32_t Vurn::leavePolygonMode()
{
    if (m_polygonMode && m_polygon.subPathCount())
        closeSubpolygon();
    return exitPolygonMode();
}

bool Vurn::chordAngle(float r, float b, float& degrees) const
{
    if (b != 0) {
        if (m_chordMode == 1) {
            degrees = b;
        } else if (b < 0) {
            degrees = m_chordValue;
        } else {
            degrees = b <= r ? float(std::acos((r - b) / r) * 360 / kPi) : 180.0f;
        }
        return true;
    }
    if (m_chordMode == 1) {
        degrees = m_chordValue;
        return true;
    }
    if (!(r > 0) || r < m_chordValue)
        return false;
    degrees = float(std::acos((r - m_chordValue) / r) * 360 / kPi);
    return true;
}

uint32_t Vurn::arc(const FloatPoint& centre, float sweep, float chord)
{
    const float dx = m_userPoint.x - centre.x, dy = m_userPoint.y - centre.y;
    const float r = std::sqrt(dx * dx + dy * dy);
    if (m_penUp && !m_polygonMode) {
        // Nothing is drawn: the current point turns about the centre.
        const double a = sweep * kPi / 180;
        return moveTo({ float(centre.x + dx * std::cos(a) - dy * std::sin(a)), float(centre.y + dx * std::sin(a) + dy * std::cos(a)) });
    }
    float degrees = 0;
    if (!chordAngle(r, chord, degrees))
        return deferred::kOutOfRange;
    const float start = float(std::atan2(dy, dx) * 180 / kPi);
    m_circle.setup(this, centre, r, start, sweep, degrees);
    const uint32_t pushed = m_stack.pushAutomate(&m_circle);
    return pushed ? pushed : deferred::kPending;
}

uint32_t Vurn::pushPenRestore() { return m_stack.pushCall(callPen, m_penUp); }

uint32_t Vurn::circle(float radius, float chord)
{
    if (m_polygonMode)
        closeSubpolygon();
    const int polygonState = m_polygon.state();
    const FloatPoint centre = m_userPoint;
    uint32_t r = 0;
    // Queued last first: close again, pen, back to the centre, close, the chords.
    if (m_polygonMode && polygonState)
        r |= m_stack.pushCall(callCloseSubpolygon, 0);
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    if (m_polygonMode)
        r |= m_stack.pushCall(callCloseSubpolygon, 0);
    r |= pushPoint(centre);
    if (r & deferred::kOutOfRange)
        return deferred::kOutOfRange;
    r |= moveTo({ centre.x + radius, centre.y });
    lowerPen();
    return r | arc(centre, 360, chord);
}

uint32_t Vurn::edgeRectangle(const FloatPoint& c)
{
    const FloatPoint p = m_userPoint;
    uint32_t r = 0;
    r |= m_stack.pushCall(callEdgePolygon, 0);
    r |= m_stack.pushCall(callExitPolygon, 0);
    for (int i = 0; i < 4; ++i)
        r |= m_stack.pushCall(callLineToPopped, 0);
    r |= m_stack.pushCall(callEnterPolygon, 0);
    // Popped in the order (x0, y1), (x1, y1), (x1, y0), (x0, y0).
    for (FloatPoint q : { p, FloatPoint { c.x, p.y }, c, FloatPoint { p.x, c.y } })
        r |= pushPoint(q);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

uint32_t Vurn::edgePolygon()
{
    if (m_polygon.vertexCount() == 0)
        return moveTo(m_userPoint);
    uint32_t r = 0;
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    m_edges.setup(this, &m_polygon);
    r |= m_stack.pushAutomate(&m_edges);
    r |= m_stack.pushCall(callMoveToPopped, 0);
    r |= pushPoint(m_userPoint);
    r |= pushPoint(m_polygonSavedPoint);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

uint32_t Vurn::fillFigure()
{
    if (m_polygon.vertexCount() < 3)
        return moveTo(m_userPoint);
    const int t = m_fill.type;
    if (t != 3 && t != 4 && t != 5 && t != 6)
        return 0x400; // solid and display-list fills are not built here
    const float minimum = m_unitSize > 0 ? m_pen->width / m_unitSize : 0;
    auto spacingOf = [&](float s) { return std::max(s, minimum); };
    LinearPart linear;
    linear.m[0] = m_physicalMatrix.a, linear.m[1] = m_physicalMatrix.b;
    linear.m[2] = m_physicalMatrix.d, linear.m[3] = m_physicalMatrix.e;
    uint32_t r = 0;
    r |= pushPenRestore();
    r |= m_stack.pushCall(callMoveToPopped, 0);
    if (t == 3) {
        m_hatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.angle, spacingOf(m_fill.spacing));
        r |= m_stack.pushAutomate(&m_hatch);
    } else if (t == 4) {
        m_hatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.crossAngle, spacingOf(m_fill.crossSpacing));
        m_gapHatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.crossAngle + 90, spacingOf(m_fill.crossSpacing), 0, nullptr);
        r |= m_stack.pushAutomate(&m_hatch);
        r |= m_stack.pushAutomate(&m_gapHatch);
    } else {
        m_gapHatch.setup(this, &m_polygon, linear, m_anchorDevice, m_fill.angle, spacingOf(m_fill.spacing), m_fill.gapCount, m_fill.gaps);
        r |= m_stack.pushAutomate(&m_gapHatch);
    }
    r |= m_stack.pushCall(callMoveToPopped, 0);
    r |= pushPoint(m_userPoint);
    r |= pushPoint(m_polygonSavedPoint);
    return (r & deferred::kOutOfRange) ? deferred::kOutOfRange : (r | deferred::kPending);
}

uint32_t Vurn::runDeferred()
{
    // Calls that queue more work answer "pending"; the stack goes on until it is empty.
    for (;;) {
        const uint32_t r = m_stack.step();
        if (r & deferred::kFinished)
            return r & ~deferred::kFinished;
        if (r & ~deferred::kPending)
            return r & ~deferred::kPending;
    }
}
