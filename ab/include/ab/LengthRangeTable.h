#pragma once
// Length limits by the key3 of a medium, plain or for one request option.
#include "ab/GrowArray.h"

#include <cstdint>

namespace ab {

struct LengthRange {
    std::int32_t limit { 0 };
    std::int32_t low { 0 };
    std::int32_t high { 0 };
};

struct KeyedLengthRange {
    std::int32_t limit { 0 };
    std::int32_t low { 0 };
    std::int32_t high { 0 };
    std::int32_t key { 0 };
};

class LengthRangeTable {
public:
    // Refused unless high >= 0, limit >= 0, low <= high, and no range has the same
    // limit and high end (and key).
    bool AddRange(std::int32_t low, std::int32_t high, std::int32_t limit);
    bool AddKeyedRange(std::int32_t key, std::int32_t low, std::int32_t high, std::int32_t limit);

    // The limit of the first range holding the value; -1 when none does.
    std::int32_t Lookup(std::int32_t value) const;
    std::int32_t LookupKeyed(std::int32_t key, std::int32_t value) const;

    const GrowArray<LengthRange>& Ranges() const { return m_ranges; }
    const GrowArray<KeyedLengthRange>& KeyedRanges() const { return m_keyedRanges; }

private:
    GrowArray<LengthRange> m_ranges;
    GrowArray<KeyedLengthRange> m_keyedRanges;
};

} // namespace ab
