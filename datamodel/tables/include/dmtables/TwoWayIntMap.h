#pragma once
// One list of integer pairs read in both directions. Built from pairs (a, b) in order:
// forward keeps the first b of each a, reverse the first a of each b, independently.
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <span>
#include <utility>

namespace vexa {

class TwoWayIntMap {
public:
    using Pair = std::pair<std::int32_t, std::int32_t>;

    explicit TwoWayIntMap(std::span<const Pair> pairs);
    TwoWayIntMap(std::initializer_list<Pair> pairs);

    const std::map<std::int32_t, std::int32_t>& Forward() const { return m_forward; }
    const std::map<std::int32_t, std::int32_t>& Reverse() const { return m_reverse; }

    std::optional<std::int32_t> FindForward(std::int32_t first) const;
    std::optional<std::int32_t> FindReverse(std::int32_t second) const;
    bool ContainsReverse(std::int32_t second) const { return m_reverse.count(second) != 0; }

private:
    std::map<std::int32_t, std::int32_t> m_forward;
    std::map<std::int32_t, std::int32_t> m_reverse;
};

} // namespace vexa
