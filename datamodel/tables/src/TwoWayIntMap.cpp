/*
 * Fills two independent maps from one list of pairs and answers lookups in either direction.
 */
#include "dmtables/TwoWayIntMap.h"

namespace vexa {

TwoWayIntMap::TwoWayIntMap(std::span<const Pair> pairs)
{
    for (const auto& [first, second] : pairs) {
        // After { 1, 10 }, a pair { 1, 20 } leaves forward 1 at 10 but still adds reverse 20.
        m_forward.emplace(first, second); // emplace keeps an existing entry
        m_reverse.emplace(second, first);
    }
}

// The list outlives the delegated call, and no span is kept.
TwoWayIntMap::TwoWayIntMap(std::initializer_list<Pair> pairs)
    : TwoWayIntMap(std::span<const Pair>(pairs.begin(), pairs.size()))
{
}

std::optional<std::int32_t> TwoWayIntMap::FindForward(std::int32_t first) const
{
    auto it = m_forward.find(first);
    if (it == m_forward.end())
        return std::nullopt;
    return it->second;
}

std::optional<std::int32_t> TwoWayIntMap::FindReverse(std::int32_t second) const
{
    auto it = m_reverse.find(second);
    if (it == m_reverse.end())
        return std::nullopt;
    return it->second;
}

} // namespace vexa
