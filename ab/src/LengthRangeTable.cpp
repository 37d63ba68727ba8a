/*
 * Keeps length ranges, each with a limit, in a plain and a keyed list. Both ends belong to a
 * range, and where ranges overlap the one added first wins.
 */
#include "ab/LengthRangeTable.h"

namespace ab {

bool LengthRangeTable::AddRange(std::int32_t low, std::int32_t high, std::int32_t limit)
{
    if (high < 0 || limit < 0 || low > high)
        return false;
    for (const LengthRange& r : m_ranges) {
        // The low end does not count: 0 to 100 and 50 to 100 with the same limit are duplicates,
        // and the second is refused.
        if (r.limit == limit && r.high == high)
            return false;
    }
    m_ranges.Append({ limit, low, high });
    return true;
}

bool LengthRangeTable::AddKeyedRange(std::int32_t key, std::int32_t low, std::int32_t high, std::int32_t limit)
{
    if (high < 0 || limit < 0 || low > high)
        return false;
    for (const KeyedLengthRange& r : m_keyedRanges) {
        if (r.limit == limit && r.high == high && r.key == key)
            return false;
    }
    m_keyedRanges.Append({ limit, low, high, key });
    return true;
}

std::int32_t LengthRangeTable::Lookup(std::int32_t value) const
{
    for (const LengthRange& r : m_ranges) {
        if (r.low <= value && value <= r.high)
            return r.limit;
    }
    // Cannot be mistaken for a limit, since negative limits are refused on adding.
    return -1;
}

std::int32_t LengthRangeTable::LookupKeyed(std::int32_t key, std::int32_t value) const
{
    for (const KeyedLengthRange& r : m_keyedRanges) {
        if (r.key == key && r.low <= value && value <= r.high)
            return r.limit;
    }
    return -1;
}

} // namespace ab
