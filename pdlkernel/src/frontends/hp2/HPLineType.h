#pragma once
// An HP line type as the Vurn's dash state.
#include "graphics/LineTypeState.h"

#include <algorithm>

// The dash state of line type `type` with a pattern `length` millimetres long whose `count`
// elements are percentages of it, on a device of `pixelMm` millimetres a pixel. False for the
// solid line (no elements or no length): the caller resets the dash state.
inline bool hpLineTypeState(int type, float length, const float* elements, int count, float pixelMm,
    LineTypeState& state)
{
    if (!elements || count <= 0 || !(length > 0))
        return false;
    LineTypePattern pattern;
    pattern.count = static_cast<uint16_t>(std::min(count, 21));
    const float unit = length / 100.0f / pixelMm;
    for (int i = 0; i < pattern.count; ++i)
        pattern.elements[i] = elements[i] * unit;
    pattern.periodLength = length / pixelMm;
    // Type 0 marks the ends of lines with dots; negative types fit the pattern to each line.
    state.setPattern(type == 0 ? 1 : (type < 0 ? 2 : 0), { 1, 1 }, pattern);
    return true;
}
