#pragma once
// One-pixel-wide lines into a strip. Column positions are 17.15 fixed point in 64 bits, so
// columns up to the strip width are exact; slopes are single-precision steps.
#include "rasterizer/SegmentClip.h"

#include <cstdint>

namespace qz::raster {

class EdgePool;

class StripTarget;

struct ThinLineContext {
    StripTarget* target { nullptr };
    int64_t clipFirstRow { 0 };
    int64_t clipLastRow { 0 };
    float aspectRatio { 1.0f };
    // Columns are kept within -32768 .. max(32768, columnLimit).
    int64_t columnLimit { 32768 };
    // The round pens' span table (65 rows of 64 spans) stretched for the pen aspect; null: the
    // pen discs as they are.
    const uint8_t (*penRows)[64] { nullptr };
    // The frame's edge nodes for the convex outlines of wide strokes; null (or too few free): those
    // outlines are filled at pixel centres instead.
    EdgePool* pool { nullptr };

    // The strip the lines, strokes and joins merge into: without one the first merge throws
    // CBA_NullObject.
    StripTarget& merger() const
    {
        if (!target) [[unlikely]]
            throwNoMerger();
        return *target;
    }
    [[noreturn]] static void throwNoMerger();
};

constexpr int kNotVisible = 0x800;

// Keeps a segment's columns inside the range where the fixed-point steps cannot overflow,
// moving the rows along the segment; kNotVisible when nothing is left.
int clipToColumnRange(const ThinLineContext& c, int64_t& row0, int64_t& row1, int64_t& column0, int64_t& column1,
    int64_t rowOffset);

void fillThinRow(const ThinLineContext& c, int64_t row, int64_t column0, int64_t column1);
void fillThinColumn(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column);
// row0 < row1; column0 < column1 (forward) or column0 > column1 (backward). 0 or kNotVisible.
int fillThinForward(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1);
int fillThinBackward(const ThinLineContext& c, int64_t row0, int64_t row1, int64_t column0, int64_t column1);

// Any segment with a one-pixel pen (ends in either order).
int drawThinSegment(const ThinLineContext& c, const Segment& s);

} // namespace qz::raster
