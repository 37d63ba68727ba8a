/*
 * Cuts a segment into dashes, one per call. After setPattern, a begin call measures the segment
 * and normally sets state to 0; the caller then takes dashes from nextDash until state changes.
 * Even elements are dashes and odd ones gaps. index and remaining hold the place in the pattern
 * and outlast the segment, which lets a continuous pattern run on across joins. Lengths are in
 * scaled pattern units, but dashes come back in the segment's own coordinates.
 */
#include "graphics/LineTypeState.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

void LineTypeState::init() { *this = LineTypeState {}; }

void LineTypeState::setPattern(int32_t kind, const FloatPoint& s, const LineTypePattern& p)
{
    mode = 1;
    patternKind = kind;
    scale = s;
    elementCount = std::min<uint16_t>(p.count, kMaxElements);
    patternLength = p.periodLength;
    std::copy_n(p.elements, elementCount, elements);
    segment = FloatSegment {};
    state = 1;
    index = 0;
    periodCount = 0;
    remaining = elementCount ? elements[0] : 0;
    lastEnd = FloatPoint {};
}

void LineTypeState::copy(const LineTypeState& other)
{
    const uint16_t n = std::min<uint16_t>(other.elementCount, kMaxElements);
    // The result is built aside, so copying a state onto itself works; elements past the count are
    // zeroed.
    LineTypeState c = other;
    std::fill(c.elements + n, c.elements + kMaxElements, 0.0f);
    *this = c;
}

void LineTypeState::restart()
{
    index = 0;
    remaining = elementCount ? elements[0] : 0;
}

void LineTypeState::advance()
{
    if (++index >= elementCount) {
        index = 0;
        // The counter stops at its maximum, since signed overflow is undefined.
        periodCount += periodCount < INT32_MAX ? 1 : 0;
    }
    remaining = elementCount ? elements[index] : 0;
}

float LineTypeState::lengthOf(const FloatSegment& s) const
{
    const float dx = (s.x2 - s.x1) * scale.x, dy = (s.y2 - s.y1) * scale.y;
    return std::sqrt(dx * dx + dy * dy);
}

float LineTypeState::setPhase(const FloatSegment& s, int centre, int forward)
{
    const float b = lengthOf(s);
    const float c = centre == 1 ? b + patternLength / 2 : b;
    // No division by a period of zero length: the phase starts at the first element.
    const float r = patternLength > 0 ? c - std::floor(c / patternLength) * patternLength : 0.0f;
    // With elements 4 and 2 and a length of 11, r is 5. Forward, that lies 1 into the gap with 1
    // remaining; backward, g is 1, which leaves 3 of the dash.
    float g = forward ? r : patternLength - r;
    uint16_t i = 0;
    while (i + 1 < elementCount && elements[i] < g) {
        g -= elements[i];
        ++i;
    }
    index = i;
    remaining = (elementCount ? elements[i] : 0) - g;
    return remaining;
}

void LineTypeState::begin(const FloatSegment& s, bool restartWhenApart)
{
    segment = s;
    if (s.x1 == s.x2 && s.y1 == s.y2) {
        // A segment without length yields no dash and leaves the pattern's place untouched.
        state = 2;
        return;
    }
    state = 0;
    if (mode != 1)
        return;
    position = 0;
    segmentLength = lengthOf(s);
    if (patternKind == 1) {
        index = 0;
        firstDot = 1;
        return;
    }
    if (patternKind == 2) {
        periodCount = 0;
        index = 0;
        // Past the counter's range the periods are fitted a little longer.
        const double fitted = patternLength > 0 ? std::ceil(double(segmentLength) / patternLength) : 1.0;
        // A length of 20 with a period of 6 gives 4 periods, which nextDash squeezes from 24 units
        // into the 20.
        periods = fitted < double(INT32_MAX) ? int32_t(fitted) : INT32_MAX;
        return;
    }
    if (patternKind != 0)
        return;
    // Segments count as joined only when the coordinates are exactly equal; beginSegmentContinuing
    // keeps the phase even across a break.
    if (restartWhenApart && (lastEnd.x != s.x1 || lastEnd.y != s.y1))
        restart();
    lastEnd = FloatPoint { s.x2, s.y2 };
    // The segment starts inside a gap. If it is shorter than the gap, it uses up part of it and
    // draws nothing; otherwise the first dash starts where the gap ends.
    if (index % 2 == 1) {
        if (segmentLength < remaining) {
            remaining -= segmentLength;
            state = 2;
        } else {
            position += remaining;
            advance();
        }
    }
}

FloatSegment LineTypeState::part(float f0, float f1) const
{
    const float dx = segment.x2 - segment.x1, dy = segment.y2 - segment.y1;
    return FloatSegment { segment.x1 + dx * f0, segment.y1 + dy * f0, segment.x1 + dx * f1, segment.y1 + dy * f1 };
}

FloatSegment LineTypeState::nextDash()
{
    if (mode == 0) {
        state = 1;
        return segment;
    }
    if (mode != 1 || elementCount == 0)
        return FloatSegment {};
    if (patternKind == 0) {
        const float e = remaining, p = position, L = segmentLength;
        float f0 = L > 0 ? p / L : 0.0f, f1 = 1.0f;
        // The dash runs past the end, and the rest is kept for the next segment. With elements 4
        // and 2 and a length of 9, the first dash covers 0 to 4; the second starts at 6, is cut at
        // 9 and leaves 1 remaining.
        if (L < e + p) {
            if (L == 0)
                f0 = 0;
            position = L;
            state = 1;
            remaining = e - (L - p);
        } else {
            position = e + p;
            advance();
            f1 = (e + p) / L;
            // The gap is consumed here too, so that state already tells the caller whether another
            // dash follows.
            if (index % 2 == 1) {
                if (L < remaining + position) {
                    state = 2;
                    remaining -= L - position;
                } else {
                    position += remaining;
                    advance();
                }
            }
        }
        return part(f0, f1);
    }
    if (patternKind == 1) {
        if (firstDot) {
            firstDot = 0;
            return part(0, 0);
        }
        state = 1;
        return part(1, 1);
    }
    if (patternKind == 2) {
        const float P = float(periods) * patternLength;
        if (!(P > 0)) {
            state = 1;
            return FloatSegment {};
        }
        const float f0 = position / P;
        position += elements[index];
        const float f1 = position / P;
        advance();
        if (index % 2 == 1) {
            position += elements[index];
            advance();
        }
        // The last period's gap is part of the fit, so a pattern ending in a gap leaves the
        // segment's end open.
        if (periodCount == periods)
            state = 1;
        return part(f0, f1);
    }
    return FloatSegment {};
}

void LineTypeState::skipPeriods(double distance)
{
    if (mode != 1 || state != 0 || !(patternLength > 0) || !(distance > 0))
        return;
    // One whole period is held back: a distance of 60 with a period of 6 skips 9 periods, or 54
    // units.
    double n = std::floor(distance / patternLength) - 1;
    if (patternKind == 0) {
        const double left = double(segmentLength) - position;
        if (left <= distance && float(double(position) + patternLength) == position) {
            // The last unit's periods are too short to move a float position on: the segment
            // ends inside the dash.
            position = segmentLength;
            state = 1;
            return;
        }
        n = std::min(n, std::floor(left / patternLength) - 1);
    } else if (patternKind == 2)
        n = std::min(n, double(periods) - periodCount - 1);
    else
        return;
    // Written as a negation so that a NaN also ends here.
    if (!(n >= 1))
        return;
    const float before = position;
    position = float(double(position) + n * patternLength);
    // A position too large for the step to show in a float still moves on.
    if (!(position > before))
        position = std::nextafter(before, std::numeric_limits<float>::infinity());
    periodCount = int32_t(std::min(double(periodCount) + n, double(INT32_MAX)));
}
