#pragma once
// The engine's growable array: room for 64 elements at first, and a block 64 larger
// whenever an append would fill the last slot, so one slot always stays spare.
// Elements are plain records, copied member by member.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>

namespace ab {

template <typename T>
class GrowArray {
public:
    static constexpr std::int32_t kBlock = 64;

    GrowArray()
        : m_data(std::make_unique<T[]>(kBlock))
        , m_capacity(kBlock)
    {
    }

    GrowArray(const GrowArray& other)
        : GrowArray()
    {
        for (std::int32_t i = 0; i < other.m_count; ++i)
            Append(other.m_data[i]);
    }

    GrowArray& operator=(const GrowArray& other)
    {
        if (this != &other) {
            GrowArray copy(other);
            Swap(copy);
        }
        return *this;
    }

    // A moved-from array holds no block; its next append or clear allocates one.
    GrowArray(GrowArray&& other) noexcept
        : m_data(std::move(other.m_data))
        , m_capacity(std::exchange(other.m_capacity, 0))
        , m_count(std::exchange(other.m_count, 0))
    {
    }

    GrowArray& operator=(GrowArray&& other) noexcept
    {
        if (this != &other) {
            m_data = std::move(other.m_data);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_count = std::exchange(other.m_count, 0);
        }
        return *this;
    }

    void Append(const T& value)
    {
        if (m_count + 1 >= m_capacity) {
            const std::int32_t capacity = m_capacity + kBlock;
            auto block = std::make_unique<T[]>(capacity);
            std::copy(m_data.get(), m_data.get() + m_count, block.get());
            m_data = std::move(block);
            m_capacity = capacity;
        }
        m_data[m_count++] = value;
    }

    // Count 0; a grown block is given back, so a cleared array has capacity 64 again.
    void Clear()
    {
        if (m_capacity != kBlock) {
            m_data = std::make_unique<T[]>(kBlock);
            m_capacity = kBlock;
        }
        m_count = 0;
    }

    void Swap(GrowArray& other) noexcept
    {
        std::swap(m_data, other.m_data);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_count, other.m_count);
    }

    std::int32_t Count() const { return m_count; }
    std::int32_t Capacity() const { return m_capacity; }
    bool Empty() const { return m_count == 0; }

    T& operator[](std::int32_t i) { return m_data[i]; }
    const T& operator[](std::int32_t i) const { return m_data[i]; }

    T* begin() { return m_data.get(); }
    T* end() { return m_data.get() + m_count; }
    const T* begin() const { return m_data.get(); }
    const T* end() const { return m_data.get() + m_count; }

private:
    std::unique_ptr<T[]> m_data;
    std::int32_t m_capacity { 0 };
    std::int32_t m_count { 0 };
};

} // namespace ab
