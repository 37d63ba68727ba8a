// A path visit's callback that keeps each visited path's points (x, y pairs, all its contours
// in turn) in the std::vector<std::vector<int32_t>> its context points to.
#pragma once

#include "displaylist/DisplayListFactory.h"

#include <cstdint>
#include <vector>

namespace dltest {

inline void collectPathPoints(void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours,
    uint8_t, uint32_t, const DlStroke&)
{
    auto* out = static_cast<std::vector<std::vector<int32_t>>*>(context);
    int32_t n = 0;
    for (int32_t c = 0; c < contours; ++c)
        n += counts[c];
    out->emplace_back(points, points + 2 * n);
}

} // namespace dltest
