#pragma once
// Candidate piece sizes in whole points. AddSize(a, b) stores the pair as (b, a).
#include "ab/GrowArray.h"

#include <cstdint>

namespace ab {

struct SizePair {
    std::int32_t first { 0 };
    std::int32_t second { 0 };
};

class SizeList {
public:
    // Refused unless both are above 0, and when the pair is held in either order.
    bool AddSize(std::int32_t a, std::int32_t b);
    bool Holds(std::int32_t a, std::int32_t b) const;

    const GrowArray<SizePair>& Pairs() const { return m_pairs; }

private:
    GrowArray<SizePair> m_pairs;
};

} // namespace ab
