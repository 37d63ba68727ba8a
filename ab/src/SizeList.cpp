/*
 * Keeps sheet sizes regardless of orientation: both sides must be positive, and a pair already
 * held either way round is refused.
 */
#include "ab/SizeList.h"

namespace ab {

bool SizeList::AddSize(std::int32_t a, std::int32_t b)
{
    if (a <= 0 || b <= 0 || Holds(a, b))
        return false;
    // Stored swapped: b becomes first and a second.
    m_pairs.Append({ b, a });
    return true;
}

bool SizeList::Holds(std::int32_t a, std::int32_t b) const
{
    for (const SizePair& p : m_pairs) {
        if ((p.first == a && p.second == b) || (p.first == b && p.second == a))
            return true;
    }
    return false;
}

} // namespace ab
