#pragma once
// A line type: solid, or a pattern of dashes and gaps that cuts each segment into dashes
// (continuous across joined segments, dots at the ends, or fitted to the segment).
#include "graphics/AffinMatrix.h"

#include <cstdint>

struct LineTypePattern {
    uint16_t count { 0 };
    float periodLength { 0 };
    float elements[35] {};
};

struct LineTypeState {
    static constexpr int kMaxElements = 35;

    int32_t mode { 0 }; // 0 solid, 1 patterned, other: nothing drawn
    int32_t patternKind { 0 }; // 0 continuous, 1 dots at the ends, 2 fitted
    FloatPoint scale;
    uint16_t elementCount { 0 };
    float patternLength { 0 };
    float elements[kMaxElements] {};
    FloatSegment segment;
    int32_t firstDot { 0 };
    int32_t state { 1 }; // 0 more dashes, 1 finished, 2 finished inside a gap
    uint16_t index { 0 };
    float remaining { 0 };
    float position { 0 };
    float segmentLength { 0 };
    FloatPoint lastEnd;
    int32_t periodCount { 0 };
    int32_t periods { 0 };

    void init();
    void setPattern(int32_t kind, const FloatPoint& scale, const LineTypePattern& pattern);
    void copy(const LineTypeState& other);
    void restart();
    void advance();
    float setPhase(const FloatSegment& s, int centre, int forward);
    void beginSegment(const FloatSegment& s) { begin(s, true); }
    void beginSegmentContinuing(const FloatSegment& s) { begin(s, false); }
    FloatSegment nextDash();
    // Skips all but one of the whole periods that fit in the next `distance` pattern units of
    // the segment, short of its end (kinds 0 and 2; the phase is kept): a period shorter than a
    // device unit cannot be shown dash by dash, and cutting every one would make the work grow
    // with the number of periods rather than with the line's length.
    void skipPeriods(double distance);

private:
    void begin(const FloatSegment& s, bool restartWhenApart);
    float lengthOf(const FloatSegment& s) const;
    FloatSegment part(float f0, float f1) const;
};
