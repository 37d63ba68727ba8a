/*
 * Tracks the current point in user and device coordinates, collects moves and lines as device
 * points in one path buffer, and hands that buffer to the display list when it is nearly full or
 * when drawing state is about to change. User points pass through the device matrix; solid lines
 * go straight into the path, while patterned ones are first cut into dashes and dots. Most
 * settings are also kept in members, so that resendState can repeat them to a newly attached
 * display list. The setters for pen, draw mode, page rectangle and scaling flush first, because
 * lines already collected must be drawn with the old values. Image bands take a separate route:
 * their planes are copied into a buffer of the display list and then freed.
 */
#include "graphics/VurnLight.h"

#include "frontend/QuorbAutomate.h"
#include "graphics/FontAbort.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
// Capacity of the path buffer. Callers flush at 1023 points, or at 1022 when they are about to add
// two, so appendPoint does not meet a full buffer on those routes.
constexpr uint16_t kPathPoints = 1024;

// Exact comparison on purpose: any difference, however small, makes the two matrices count as
// different and sends relative and physical moves through the physical matrix.
bool sameMatrix(const AffinMatrix& l, const AffinMatrix& r)
{
    return l.a == r.a && l.b == r.b && l.c == r.c && l.d == r.d && l.e == r.e && l.f == r.f;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The sum is formed in double so that
// adding 0.5 to a float loses no digits.
int32_t roundAway(float v) { return int32_t(v > 0 ? std::trunc(double(v) + 0.5) : std::trunc(double(v) - 0.5)); }
} // namespace

// The 12 bytes are the colour model (0 to 3), the four colour bytes (4 to 7) and the extra word (8
// to 11), the words in the machine's own byte order.
void PenState::getColor(uint8_t (&record)[12]) const
{
    std::memcpy(record, &colorModel, 4);
    std::memcpy(record + 4, color, 4);
    std::memcpy(record + 8, &colorExtra, 4);
}

VurnLight::VurnLight(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate)
    : m_displayList(displayList), m_memoryManager(std::move(memoryManager)), m_automate(automate)
{
    m_lineType.init();
    // A new section's layer: an earlier refusal of font memory no longer counts.
    fontabort::clearAtSectionStart();
    // Inside a constructor the virtual call reaches this class's own reset, not an override; a
    // derived class has to run its own set-up afterwards.
    reset();
}

// One round of asking the host to make room. Answers 1 when something was freed and the refused
// call can be repeated, 0 when nothing was freed but the callback still asks for a drain, and -1
// when there is no automate or no point in going on.
int VurnLight::drainOnce(uint32_t& flags)
{
    if (!m_automate) {
        flags |= kNotDrained;
        return -1;
    }
    // The old drain request is cleared first, so a kDlDrain left in the flags afterwards comes
    // from this callback's answer alone.
    flags &= ~kDlDrain;
    const uint32_t answer = m_automate->invokeCallback();
    flags |= answer;
    if (answer & qzstep::kNothingFreed) {
        flags |= kNotDrained;
        return (answer & kDlDrain) ? 0 : -1;
    }
    return 1;
}

uint32_t VurnLight::drain() { return m_automate ? m_automate->invokeCallback() : kNotDrained; }

// The host's limit for image line bytes, or 32000 when there is no automate, the request fails or
// the limit is not positive.
int32_t VurnLight::imageBandBudget()
{
    int32_t budget = 0;
    if (!m_automate || m_automate->getMaxImageLineBytes(budget) != 0 || budget <= 0)
        return 32000;
    return budget;
}

// Kind 1 in the path is a move and kind 0 a draw. An empty path, or one holding a lone move, has
// nothing to draw and is kept as it is.
uint32_t VurnLight::flushPath()
{
    if (m_path.count == 0 || (m_path.count == 1 && m_path.kinds[0] == 1))
        return 0;
    const uint32_t flags = inPenDrawMode([&] { return draining([&] { return m_displayList->addPath(m_path); }); });
    // The last point is carried over as the opening move of the next path. Without it a polyline
    // longer than the buffer would lose its connection at each flush. This happens whatever the
    // display list answered, so a refused path is not sent twice.
    const float lx = m_path.points[m_path.count - 1][0], ly = m_path.points[m_path.count - 1][1];
    m_path.points[0][0] = lx, m_path.points[0][1] = ly;
    m_path.count = 1;
    m_path.kinds[0] = 1;
    return flags;
}

// A full buffer drops the point and answers 0x200000. The callers here ignore that answer, so they
// must make room before calling.
uint32_t VurnLight::appendPoint(const FloatPoint& p, uint8_t kind)
{
    if (m_path.count >= kPathPoints)
        return 0x200000;
    m_path.kinds[m_path.count] = kind;
    m_path.points[m_path.count][0] = p.x;
    m_path.points[m_path.count][1] = p.y;
    ++m_path.count;
    return 0;
}

uint32_t VurnLight::moveTo(const FloatPoint& user)
{
    m_userPoint = user;
    FloatPoint q;
    m_deviceMatrix.transformPoint(user, q);
    return moveToDevice(q);
}

uint32_t VurnLight::lineTo(const FloatPoint& user)
{
    m_userPoint = user;
    m_pageBlank = 0;
    // A solid line (most of a drawing) goes straight to the path: its point is a value of its
    // own there, kept in registers rather than read back from memory.
    if (m_lineType.mode == 0) {
        FloatPoint solid;
        m_deviceMatrix.transformPoint(user, solid);
        return lineToDevice(solid);
    }
    FloatPoint q;
    m_deviceMatrix.transformPoint(user, q);
    return lineToDevicePatterned(q);
}

// At 1023 points the path is flushed, which leaves one carried-over move, and the new point
// becomes the second. The user point is not touched; callers that start from device coordinates
// must bring it up to date themselves.
uint32_t VurnLight::moveToDevice(const FloatPoint& device)
{
    const uint32_t flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    appendPoint(device, 1);
    m_devicePoint = device;
    return flags;
}

uint32_t VurnLight::lineToDevice(const FloatPoint& device)
{
    const uint32_t flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    appendPoint(device, 0);
    m_devicePoint = device;
    m_pageBlank = 0;
    return flags;
}

// A segment that starts exactly at the device point extends the running polyline by one point. Any
// other start needs a move as well, hence the earlier flush at 1022 points.
uint32_t VurnLight::addSegment(const FloatSegment& s)
{
    uint32_t flags = 0;
    if (s.x1 == m_devicePoint.x && s.y1 == m_devicePoint.y) {
        if (m_path.count >= kPathPoints - 1)
            flags = flushPath();
        appendPoint({ s.x2, s.y2 }, 0);
    } else {
        if (m_path.count >= kPathPoints - 2)
            flags = flushPath();
        // Also covers the move that a flush leaves behind, so gaps between dashes do not pile up
        // useless moves.
        if (m_path.count > 0 && m_path.kinds[m_path.count - 1] == 1)
            --m_path.count; // a trailing move is replaced
        appendPoint({ s.x1, s.y1 }, 1);
        appendPoint({ s.x2, s.y2 }, 0);
    }
    m_devicePoint = { s.x2, s.y2 };
    m_pageBlank = 0;
    return flags;
}

uint32_t VurnLight::dot(const FloatSegment& dash, const FloatSegment& along)
{
    uint32_t flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    const FloatPoint at { dash.x1, dash.y1 };
    // Running this twice leaves a single move, since the second run replaces the first one's. That
    // matters because it is also handed to draining below.
    const auto moveToDot = [&] {
        if (m_path.count > 0 && m_path.kinds[m_path.count - 1] == 1)
            --m_path.count; // a trailing move is replaced
        appendPoint(at, 1);
    };
    moveToDot();
    m_devicePoint = at;
    m_pageBlank = 0;
    const float point[2] { at.x, at.y };
    const float segment[4] { along.x1, along.y1, along.x2, along.y2 };
    return flags
        | inPenDrawMode([&] { return draining([&] { return m_displayList->addDot(point, segment); }, moveToDot); });
}

// Draws from the device point to the end with the current line type. Mode 0 is a plain line, mode
// 1 the pattern, and other modes draw nothing. With continuing set, the device point is left where
// the last dash or dot put it unless the segment finishes as a move.
uint32_t VurnLight::patterned(const FloatPoint& end, bool continuing)
{
    if (m_lineType.mode == 0)
        return lineToDevice(end);
    if (m_lineType.mode != 1)
        return 0;
    // The start is copied because addSegment and dot shift the device point while the dashes are
    // being produced.
    const FloatSegment s { m_devicePoint.x, m_devicePoint.y, end.x, end.y };
    continuing ? m_lineType.beginSegmentContinuing(s) : m_lineType.beginSegment(s);
    // Periods shorter than half a device unit are skipped but for one a unit, and the dashes are
    // bounded by the line's length in device units whatever the pattern (a pattern without
    // elements or period, or whose dashes do not move on along the line, finishes the segment as
    // a move).
    const double deviceLength = std::hypot(double(end.x) - s.x1, double(end.y) - s.y1);
    // Pattern units per device unit. With a segment length of 100 over 100 device units this is 1,
    // so a period of 0.25 is below half a unit and periods are skipped.
    const double unit = deviceLength > 0 ? m_lineType.segmentLength / deviceLength : 0.0;
    const bool skip = m_lineType.patternLength > 0 && m_lineType.patternLength < unit / 2;
    // For 4 elements and a line of 100 device units the bound is 4 * 6 * 102 = 2448 dashes. The
    // cap at 1e15 keeps the bound finite for enormous lines.
    const double maxDashes = 4.0 * (m_lineType.elementCount + 2) * (std::ceil(std::min(deviceLength, 1e15)) + 2);
    double dashes = 0;
    uint32_t flags = 0;
    // Any answer bit other than kNotDrained ends the line early; a missing drain alone does not.
    while (m_lineType.state == 0 && (flags & ~kNotDrained) == 0) {
        if (m_lineType.elementCount == 0 || (m_lineType.patternKind != 1 && !(m_lineType.patternLength > 0))
            || ++dashes > maxDashes) {
            m_lineType.state = 2;
            break;
        }
        const FloatSegment d = m_lineType.nextDash();
        // A dash whose ends round to the same device unit would have no length, so it is drawn as
        // a dot: 10.2 to 10.4 is a dot, 10.4 to 10.6 a segment.
        const bool degenerate = roundAway(d.x1) == roundAway(d.x2) && roundAway(d.y1) == roundAway(d.y2);
        flags |= degenerate ? dot(d, s) : addSegment(d);
        if (skip)
            m_lineType.skipPeriods(unit);
    }
    if (m_lineType.state == 2)
        flags |= moveToDevice(end);
    if (!continuing)
        m_devicePoint = end;
    m_pageBlank = 0;
    return flags;
}

// The phase is passed as a segment from the origin, so only its direction and length count. A
// solid line type has no phase and just moves; modes other than 0 and 1 do not move at all.
uint32_t VurnLight::moveToDeviceRestartingPattern(const FloatPoint& device, const FloatPoint& phase, bool odd, bool forward)
{
    if (m_lineType.mode == 1)
        m_lineType.setPhase(FloatSegment { 0, 0, phase.x, phase.y }, odd ? 1 : 0, forward ? 1 : 0);
    else if (m_lineType.mode != 0)
        return 0;
    return moveToDevice(device);
}

// Ends in the virtual moveTo or lineTo, so a derived class that redirects those, for a polygon for
// example, receives these points too.
uint32_t VurnLight::plot(const FloatPoint& p)
{
    const FloatPoint target = m_relative ? FloatPoint { m_userPoint.x + p.x, m_userPoint.y + p.y } : p;
    return m_penUp ? moveTo(target) : lineTo(target);
}

// The user x unit vector becomes (a, d) in device units and is taken back through the linear part
// of the inverse physical matrix. With a device scale of 2 and a physical scale of 0.5 the length
// is 4. Translations play no part.
void VurnLight::recomputeUserUnit()
{
    const FloatPoint v { m_deviceMatrix.a, m_deviceMatrix.d };
    AffinMatrix inverse;
    m_physicalMatrix.inverse(inverse);
    const FloatPoint w { inverse.a * v.x + inverse.b * v.y, inverse.d * v.x + inverse.e * v.y };
    m_userUnitLength = std::sqrt(w.x * w.x + w.y * w.y);
}

uint32_t VurnLight::setPhysicalMatrix(const AffinMatrix& m)
{
    m_matricesDiffer = sameMatrix(m, m_deviceMatrix) ? 0 : 1;
    m_physicalMatrix = m;
    recomputeUserUnit();
    return 0;
}

uint32_t VurnLight::setDeviceMatrix(const AffinMatrix& m)
{
    const uint16_t swapped = m.swapsAxes();
    m_matricesDiffer = sameMatrix(m, m_physicalMatrix) ? 0 : 1;
    uint32_t flags = 0;
    // Only a change of axis order needs a flush: the collected points are already device
    // coordinates and no later matrix alters them. The test must come before the new matrix is
    // stored.
    if (m_deviceMatrix.swapsAxes() != swapped) {
        flags = flushPath();
        if (m_displayList)
            flags |= m_displayList->setAxesSwapped(swapped);
    }
    m_deviceMatrix = m;
    m.inverse(m_inverseDeviceMatrix);
    // A new matrix does not move the pen. The device point stays and the user point is worked out
    // again from it.
    m_inverseDeviceMatrix.transformPoint(m_devicePoint, m_userPoint);
    recomputeUserUnit();
    return flags;
}

FloatPoint VurnLight::widthVector(float w) const
{
    return scaledWidth(m_widthScaleMode, m_scalingPoint1, m_scalingPoint2, w);
}

// Example: p1 (2, 4), p2 (6, 4) and width 0.5 give (1.5, 0.5) in mode 1, and (0.25, 0.125) in any
// other mode, where p2 is ignored. Width 0 gives (1, 1) whatever the scale.
FloatPoint VurnLight::scaledWidth(int32_t mode, const FloatPoint& p1, const FloatPoint& p2, float w)
{
    if (w == 0.0f)
        return { 1, 1 };
    // No division by a zero reference: that axis is not scaled.
    auto ratio = [](float n, float d) { return d != 0.0f ? n / d : 1.0f; };
    if (mode == 1)
        return { ratio(p2.x, p1.x) * w, ratio(p2.y, p1.y) * w };
    return { ratio(1, p1.x) * w, ratio(1, p1.y) * w };
}

uint32_t VurnLight::setScalingPoint1(const FloatPoint& p) { return rescale(m_widthScaleMode, p, m_scalingPoint2); }

uint32_t VurnLight::setScalingPoint2(const FloatPoint& p) { return rescale(m_widthScaleMode, m_scalingPoint1, p); }

uint32_t VurnLight::setWidthScaleMode(int32_t mode)
{
    if (mode == m_widthScaleMode)
        return 0;
    return rescale(mode, m_scalingPoint1, m_scalingPoint2);
}

uint32_t VurnLight::rescale(int32_t mode, const FloatPoint& p1, const FloatPoint& p2)
{
    // A new scale reaches the lines drawn after it at once, not from the next pen selection: the
    // path drawn before it is flushed with the width it was drawn with. A change that leaves the
    // width as it was (the second pair outside mode 1, say) splits no path.
    const FloatPoint before = widthVector(m_widthSent), after = scaledWidth(mode, p1, p2, m_widthSent);
    uint32_t flags = 0;
    const bool changed = before.x != after.x || before.y != after.y;
    if (changed)
        flags = flushPath();
    // Stored before sendWidth, which reads the mode and both points back through widthVector.
    m_widthScaleMode = mode, m_scalingPoint1 = p1, m_scalingPoint2 = p2;
    return changed ? flags | sendWidth(m_widthSent) : flags;
}

// Keeps the unscaled width even without a display list, so that rescale can later compare and
// resend it under another scale.
uint32_t VurnLight::sendWidth(float w)
{
    m_widthSent = w;
    if (!m_displayList)
        return 0;
    const FloatPoint v = widthVector(w);
    return m_displayList->setPenWidth(v.x, v.y);
}

// A null pen selects the default pen. Only the pointer is kept, and the record is read again by
// resendState and setStrokeWidth, so it must outlive its selection.
uint32_t VurnLight::setPen(PenState* pen, uint16_t number)
{
    uint32_t flags = flushPath();
    m_penNumber = number;
    m_pen = pen ? pen : &m_defaultPen;
    flags |= sendWidth(m_pen->width);
    if (m_displayList) {
        uint8_t colour[12];
        m_pen->getColor(colour);
        flags |= m_displayList->setPenColour(colour);
    }
    return flags;
}

uint32_t VurnLight::setDrawMode(uint8_t mode)
{
    uint32_t flags = flushPath();
    m_drawMode = mode;
    if (m_displayList)
        flags |= m_displayList->setDrawMode(mode);
    return flags;
}

// False, with the rectangle left untouched, when the page rectangle is empty or inverted.
bool VurnLight::deviceClip(float (&rect)[4]) const
{
    if (!(m_pageRect[2] > m_pageRect[0] && m_pageRect[3] > m_pageRect[1]))
        return false;
    std::copy(std::begin(m_pageRect), std::end(m_pageRect), std::begin(rect));
    return true;
}

uint32_t VurnLight::setRect(float x0, float y0, float x1, float y1)
{
    uint32_t flags = flushPath();
    m_pageRect[0] = x0, m_pageRect[1] = y0, m_pageRect[2] = x1, m_pageRect[3] = y1;
    if (m_displayList)
        flags |= m_displayList->setPageRect(x0, y0, x1, y1);
    return flags;
}

uint32_t VurnLight::moveToRelative(const FloatPoint& p)
{
    return moveTo(m_relative ? FloatPoint { m_userPoint.x + p.x, m_userPoint.y + p.y } : p);
}

uint32_t VurnLight::lineToRelative(const FloatPoint& p)
{
    return lineTo(m_relative ? FloatPoint { m_userPoint.x + p.x, m_userPoint.y + p.y } : p);
}

// With equal matrices this is an ordinary moveTo. Otherwise the point goes to the device through
// the physical matrix, and the user point is derived afterwards so that both stay in step.
uint32_t VurnLight::moveToPhysical(const FloatPoint& p)
{
    if (!m_matricesDiffer)
        return moveTo(p);
    FloatPoint q;
    m_physicalMatrix.transformPoint(p, q);
    const uint32_t flags = moveToDevice(q);
    syncUserPoint();
    return flags;
}

uint32_t VurnLight::moveByDevice(const FloatPoint& v) { return moveToDevice({ m_devicePoint.x + v.x, m_devicePoint.y + v.y }); }

uint32_t VurnLight::lineByDevice(const FloatPoint& v) { return lineToDevice({ m_devicePoint.x + v.x, m_devicePoint.y + v.y }); }

namespace {
// For offsets, not positions: the translation terms c and f are left out, or each relative move
// would add the origin's shift again.
FloatPoint linearOf(const AffinMatrix& m, const FloatPoint& v) { return { m.a * v.x + m.b * v.y, m.d * v.x + m.e * v.y }; }
} // namespace

FloatPoint VurnLight::physicalLinear(const FloatPoint& v) const { return linearOf(m_physicalMatrix, v); }

// Width 0 means the selected pen's own width. The pen record is not changed, so the next
// resendState returns to that width.
uint32_t VurnLight::setStrokeWidth(float width)
{
    return flushPath() | sendWidth(width == 0.0f ? m_pen->width : width);
}

uint32_t VurnLight::moveRelative(const FloatPoint& v)
{
    if (!m_matricesDiffer)
        return moveTo({ m_userPoint.x + v.x, m_userPoint.y + v.y });
    const uint32_t flags = moveByDevice(linearOf(m_physicalMatrix, v));
    syncUserPoint();
    return flags;
}

uint32_t VurnLight::drawRelative(const FloatPoint& v)
{
    if (!m_matricesDiffer)
        return lineTo({ m_userPoint.x + v.x, m_userPoint.y + v.y });
    const uint32_t flags = lineByDevice(linearOf(m_physicalMatrix, v));
    syncUserPoint();
    return flags;
}

// Goes back through the user point and moveTo instead of straight to the path, so that an
// overriding moveTo sees the move as well.
uint32_t VurnLight::moveToDevicePoint(const FloatPoint& device)
{
    m_devicePoint = device;
    syncUserPoint();
    const uint32_t flags = moveTo(m_userPoint);
    saveCurrentPoint();
    return flags;
}

// Draws from c - a to c + b around the current point c, then moves back to c. With c at (100,
// 100), a (5, 0) and b (10, 0) the line runs from x 95 to x 110. The user point does not change.
uint32_t VurnLight::drawOffsetSegment(const FloatPoint& a, const FloatPoint& b)
{
    FloatPoint c;
    m_deviceMatrix.transformPoint(m_userPoint, c);
    uint32_t flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    appendPoint({ c.x - a.x, c.y - a.y }, 1);
    flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    appendPoint({ c.x + b.x, c.y + b.y }, 0);
    flags = m_path.count >= kPathPoints - 1 ? flushPath() : 0;
    appendPoint(c, 1);
    m_devicePoint = c;
    m_pageBlank = 0;
    return flags;
}

uint32_t VurnLight::sendRect(uint16_t number, const float (&r)[4])
{
    DlOption args;
    for (int i = 0; i < 4; ++i)
        args.values[i] = r[i];
    return option(number, args);
}

uint32_t VurnLight::setDlRect118(float x0, float y0, float x1, float y1)
{
    const uint32_t flags = flushPath();
    m_dlRect118[0] = x0, m_dlRect118[1] = y0, m_dlRect118[2] = x1, m_dlRect118[3] = y1;
    // While this is set, resendState repeats the rectangle to a new display list; clearDlRect118
    // resets it so that a cleared rectangle does not come back.
    m_dlRect118Active = 1;
    return flags | sendRect(118, m_dlRect118);
}

uint32_t VurnLight::clearDlRect118()
{
    m_dlRect118Active = 0;
    return flushedOption(177, {});
}

uint32_t VurnLight::setTransformedRect(float x0, float y0, float x1, float y1)
{
    const uint32_t flags = flushPath();
    FloatPoint p, q;
    m_deviceMatrix.transformPoint({ x0, y0 }, p);
    m_deviceMatrix.transformPoint({ x1, y1 }, q);
    // The corners are sorted because a mirroring matrix swaps them: with y negated, corners (0, 0)
    // and (10, 20) reach the device as y 0 and -20 and are stored as -20 to 0.
    m_transformedRect[0] = std::min(p.x, q.x), m_transformedRect[1] = std::min(p.y, q.y);
    m_transformedRect[2] = std::max(p.x, q.x), m_transformedRect[3] = std::max(p.y, q.y);
    m_transformedRectActive = 1;
    return flags | sendRect(162, m_transformedRect);
}

uint32_t VurnLight::clearTransformedRect()
{
    m_transformedRectActive = 0;
    return flushedOption(178, {});
}

uint32_t VurnLight::setMiterLimit(float limit)
{
    DlOption args;
    args.values[0] = limit;
    return flushedOption(138, args);
}

uint32_t VurnLight::setDlOption129(uint8_t v, intptr_t a, intptr_t b)
{
    m_dlOption129 = v;
    return option(129, { { v, a, b } });
}

// With differing matrices the anchor is fixed in device units. Clearing m_anchorFromUser makes
// resendState send it as it stands instead of deriving it from the user anchor.
uint32_t VurnLight::resetAnchorPoint(const FloatPoint& p)
{
    if (!m_matricesDiffer)
        return setAnchorPoint(p);
    m_anchorDevice = linearOf(m_physicalMatrix, p);
    m_anchorFromUser = 0;
    return m_displayList ? m_displayList->setAnchor(m_anchorDevice.x, m_anchorDevice.y) : 0;
}

uint32_t VurnLight::setAnchorDevice(const FloatPoint& device)
{
    m_anchorDevice = device;
    return m_displayList ? m_displayList->setAnchor(m_anchorDevice.x, m_anchorDevice.y) : 0;
}

uint32_t VurnLight::setAnchorPoint(const FloatPoint& user)
{
    m_anchorUser = user;
    m_deviceMatrix.transformPoint(user, m_anchorDevice);
    // Marks the user anchor as the source, so resendState transforms it again with the device
    // matrix valid at that time.
    m_anchorFromUser = 1;
    return m_displayList ? m_displayList->setAnchor(m_anchorDevice.x, m_anchorDevice.y) : 0;
}

uint32_t VurnLight::setupRasterProcessor()
{
    const void* halftone = nullptr;
    const void* translation = nullptr;
    uint32_t flags = 0;
    if (m_automate) {
        const uint32_t answer = m_automate->getHalftoneDescription(halftone);
        flags |= answer;
        if (!(answer & qzstep::kNotAnswered) && halftone)
            flags |= option(152, { { static_cast<const HalftoneSet*>(halftone)->outputType } });
        flags |= m_automate->getPixelTranslationTable(translation);
    }
    // A request the host does not answer is no failure: configure then receives whatever was
    // obtained, null included, and the bit must not reach the caller.
    flags &= ~qzstep::kNotAnswered;
    flags |= uint32_t(m_rasterProcessor.configure(static_cast<const HalftoneSet*>(halftone), translation, 0, 0));
    if (m_displayList) {
        const DitherMatrix& m = m_rasterProcessor.mode() == RasterProcessor::Cmy ? m_rasterProcessor.matrixC() : m_rasterProcessor.matrixK();
        if (m_rasterProcessor.mode() >= RasterProcessor::Grey && m_rasterProcessor.mode() <= RasterProcessor::Cmyk)
            m_displayList->setHalftoneMatrixSize(m.width, m.height);
    }
    m_rasterSetUpResult = flags;
    return flags;
}

// Refreshes the processor's tables only. Unlike the full set-up it sends the display list neither
// the output type nor the matrix size, and leaves m_rasterSetUpResult alone.
uint32_t VurnLight::updateRasterProcessor()
{
    const void* halftone = nullptr;
    const void* translation = nullptr;
    uint32_t flags = 0;
    if (m_automate) {
        flags |= m_automate->getHalftoneDescription(halftone);
        flags |= m_automate->getPixelTranslationTable(translation);
    }
    flags &= ~qzstep::kNotAnswered;
    return flags | uint32_t(m_rasterProcessor.update(static_cast<const HalftoneSet*>(halftone), translation));
}

uint32_t VurnLight::resendState()
{
    if (!m_displayList)
        return 0;
    const DitherMatrix& m = m_rasterProcessor.mode() == RasterProcessor::Cmy ? m_rasterProcessor.matrixC() : m_rasterProcessor.matrixK();
    m_displayList->setHalftoneMatrixSize(m.width, m.height);
    uint32_t flags = sendWidth(m_pen->width);
    flags |= m_displayList->setDrawMode(m_drawMode);
    uint8_t colour[12];
    m_pen->getColor(colour);
    flags |= m_displayList->setPenColour(colour);
    if (m_anchorFromUser)
        m_deviceMatrix.transformPoint(m_anchorUser, m_anchorDevice);
    flags |= m_displayList->setAnchor(m_anchorDevice.x, m_anchorDevice.y);
    if (m_transformedRectActive)
        flags |= sendRect(162, m_transformedRect);
    if (m_dlRect118Active)
        flags |= sendRect(118, m_dlRect118);
    // The pending path follows the width, draw mode, colour, anchor and rectangles, so that the
    // list already has these when the path arrives.
    flags |= flushPath();
    flags |= m_displayList->setPageRect(m_pageRect[0], m_pageRect[1], m_pageRect[2], m_pageRect[3]);
    return flags;
}

uint32_t VurnLight::attachDisplayList(IDisplayList* list)
{
    m_displayList = list;
    uint32_t flags = resendState();
    if (m_displayList)
        flags |= m_displayList->setAxesSwapped(m_deviceMatrix.swapsAxes());
    return flags;
}

// Safe to repeat at any time after construction, as each value set here is absolute.
uint32_t VurnLight::reset()
{
    m_matricesDiffer = 0;
    m_userPoint = m_devicePoint = FloatPoint {};
    uint32_t flags = setRect(0, 0, 14000, 9952);
    // A unit size of 0.0846 gives scale 1, and half of that gives 0.5.
    const float s = m_unitSize / 0.0846f;
    const AffinMatrix m { s, 0, 0, 0, s, 0 };
    flags |= setDeviceMatrix(m);
    // The order does not matter for the end state: setDeviceMatrix may find the old physical
    // matrix different, but this second call compares two equal matrices and leaves
    // m_matricesDiffer at 0.
    flags |= setPhysicalMatrix(m);
    m_penUp = 1, m_relative = 0, m_pageBlank = 1, m_drawMode = 0;
    m_dlOption129 = 0, m_transformedRectActive = 0, m_dlRect118Active = 0;
    m_drawUndefinedAsSpace = 0;
    setFont(FontRecord {});
    m_twoByteMode = m_fixedFirstByte = m_mapVariant = 0;
    setLabelLayout(LabelLayout {});
    m_anchorFromUser = 0;
    m_anchorDevice = FloatPoint {};
    m_widthScaleMode = 0;
    m_scalingPoint2 = FloatPoint { 1, 1 };
    flags |= setupRasterProcessor();
    return flags;
}

namespace {
// How a pixel type is laid out in the raster buffer: components and bits go to SetGeometry, code
// to SetFormatCode, and planes is how many plane buffers are copied.
struct PixelTypeInfo {
    int components, bits, code, planes;
};
// The type is the index into the table; above 5 the answer is false and the output is not written.
bool pixelTypeInfo(uint32_t type, PixelTypeInfo& out)
{
    static constexpr PixelTypeInfo kTable[6] = { { 3, 8, 3, 3 }, { 1, 8, 11, 1 }, { 1, 1, 12, 1 }, { 3, 1, 3, 3 },
        { 4, 1, 4, 4 }, { 4, 8, 4, 4 } };
    if (type > 5)
        return false;
    out = kTable[type];
    return true;
}
} // namespace

void VurnLight::freeBandPlanes(RasterBand& band)
{
    for (uint8_t*& p : band.planes) {
        if (p && m_memoryManager)
            m_memoryManager->deallocate(p);
        // Nulling each pointer lets the function run again on the same band without freeing a
        // plane twice.
        p = nullptr;
    }
}

// Answers 2 when there is no display list or no new object, 4 when the object has no image
// interface, otherwise the answer to attaching it. The object is fully configured before it joins
// the list.
uint32_t VurnLight::createImageObject(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    if (!m_displayList)
        return 2;
    // A new image object (operation 22), configured through its image interface (9, 11, 12),
    // joins the list (8).
    PtrOf<CBA_IBase> object;
    if (m_displayList->newImageObject(object) != 0 || !object)
        return 2;
    PtrOf<IDlImage> image;
    if (queryAs(*object, IDlImage::iid(), image) != 1 || !image)
        return 4;
    const int32_t w = x1 - x0, h = y1 - y0;
    image->setSourceWidth(srcWidth);
    image->setSourceHeight(srcHeight);
    // An extent of zero is widened to one unit, so x0 = x1 = 50 still gives width 1. Negative
    // extents are passed on as they are.
    image->setDestination(x0, y0, w == 0 ? 1 : w, h == 0 ? 1 : h);
    return m_displayList->attachImageObject(object);
}

uint32_t VurnLight::placeImage(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
    RasterBand& band)
{
    uint32_t flags = createImageObject(srcWidth, srcHeight, x0, y0, x1, y1);
    if (flags == 0x2000)
        freeBandPlanes(band);
    if (!(flags & kDlDrain))
        return flags;
    // Each repetition builds and configures a fresh object, since the whole of createImageObject
    // is run again.
    return draining([&] { return createImageObject(srcWidth, srcHeight, x0, y0, x1, y1); });
}

// Planes are stored one after the other. Three planes of 10 rows at 100 bytes each take 1000
// bytes, start at 0, 1000 and 2000, and need a buffer of at least 3000.
uint32_t VurnLight::fillImageBuffer(const RasterBand& band, IRasterBuffer& buffer)
{
    PixelTypeInfo info;
    if (!pixelTypeInfo(band.pixelType, info))
        return 0x400;
    if (buffer.SetGeometry(int(band.rows), info.components, info.bits, int(band.width), int(band.bytesPerRow) * info.components, 3) != 1)
        return 4;
    buffer.SetFormatCode(band.colorCoded == 0 ? 13 : info.code);
    buffer.SetOffsetMode(band.xOffset != 0 || band.yOffset != 0 ? 2 : 1);
    buffer.SetPosition(int(band.xOffset), int(band.yOffset));
    const size_t plane = size_t(band.bytesPerRow) * band.rows;
    // Must precede the copy, which relies on the buffer's length alone for its bounds.
    if (size_t(buffer.GetLength()) < plane * size_t(info.planes))
        return 4;
    for (int k = 0; k < info.planes; ++k)
        if (band.planes[k])
            std::memcpy(buffer.GetData() + size_t(k) * plane, band.planes[k], plane);
    return 0;
}

uint32_t VurnLight::sendImageBuffer(RasterBand& band, PtrOf<IRasterBuffer>& buffer)
{
    // The band goes to the list's image interface (asked for through operation 2) as operation 13.
    PtrOf<IDlImage> image;
    {
        PtrOf<CBA_IBase> part;
        if (m_displayList->queryInterface(IDlImage::iid(), part) != 1 || !part)
            return 0;
        image = interfaceCast<IDlImage>(part);
    }
    // Repeated attempts send the same buffer. It holds its own copy of the pixels, so the planes
    // are no longer needed once this returns, whatever the answer.
    uint32_t flags = draining([&] { return image->addBand(buffer); });
    // The display list copied the band: the planes go back.
    freeBandPlanes(band);
    return flags;
}

// An empty band frees its planes and counts as success. When the answer is 4 the planes are not
// freed here and stay in the band.
uint32_t VurnLight::drawImageBand(RasterBand& band)
{
    m_pageBlank = 0;
    if (band.width == 0 || band.rows == 0) {
        freeBandPlanes(band);
        return 0;
    }
    if (!m_displayList)
        return 4;
    PtrOf<IRasterBuffer> buffer;
    if (m_displayList->createImageBuffer(buffer) != 0 || !buffer)
        return 4;
    const uint32_t filled = fillImageBuffer(band, *buffer);
    // Every failure becomes 4, including the 0x400 that fillImageBuffer gives for an unknown pixel
    // type.
    if (filled != 0)
        return 4;
    return sendImageBuffer(band, buffer);
}
