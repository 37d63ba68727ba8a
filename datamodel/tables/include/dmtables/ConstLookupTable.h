#pragma once
// A constant lookup table built at compile time from a list of (key, value) rows,
// kept sorted by key. A key listed twice keeps its first value.
#include <array>
#include <cstddef>
#include <optional>

namespace dmtables {

template <class Key, class Value>
struct LookupRow {
    Key key {};
    Value value {};
};

template <class Key, class Value, std::size_t N>
class ConstLookupTable {
public:
    using Row = LookupRow<Key, Value>;

    consteval explicit ConstLookupTable(const Row (&rows)[N])
    {
        for (const Row& row : rows) {
            const std::size_t pos = LowerBound(row.key);
            if (pos < m_size && m_rows[pos].key == row.key)
                continue; // the first value of a key stays
            for (std::size_t i = m_size; i > pos; --i)
                m_rows[i] = m_rows[i - 1];
            m_rows[pos] = row;
            ++m_size;
        }
    }

    constexpr std::optional<Value> Find(const Key& key) const
    {
        const std::size_t pos = LowerBound(key);
        if (pos < m_size && m_rows[pos].key == key)
            return m_rows[pos].value;
        return std::nullopt;
    }

    constexpr bool Contains(const Key& key) const { return Find(key).has_value(); }

    // The value of the key, or the fallback when it has no row.
    constexpr Value ValueOr(const Key& key, const Value& fallback) const { return Find(key).value_or(fallback); }

    constexpr std::size_t Size() const { return m_size; }
    constexpr const Row* begin() const { return m_rows.data(); }
    constexpr const Row* end() const { return m_rows.data() + m_size; }

private:
    constexpr std::size_t LowerBound(const Key& key) const
    {
        std::size_t first = 0;
        std::size_t count = m_size;
        while (count > 0) {
            const std::size_t step = count / 2;
            if (m_rows[first + step].key < key) {
                first += step + 1;
                count -= step + 1;
            } else {
                count = step;
            }
        }
        return first;
    }

    std::array<Row, N> m_rows {};
    std::size_t m_size { 0 };
};

// MakeLookupTable<Key, Value>({ { k, v }, ... }): the row count is deduced.
template <class Key, class Value, std::size_t N>
consteval ConstLookupTable<Key, Value, N> MakeLookupTable(const LookupRow<Key, Value> (&rows)[N])
{
    return ConstLookupTable<Key, Value, N>(rows);
}

} // namespace dmtables
