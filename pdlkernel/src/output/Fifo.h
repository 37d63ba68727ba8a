#pragma once
// First-in first-out queue of object pointers on a ring of 20 entries with a smaller usable capacity.
#include <cstdint>

class Fifo {
public:
    static constexpr uint16_t kRing = 20;

    explicit Fifo(int16_t capacity);

    int push(void* entry);
    int front(void*& out) const;
    void pop();
    int isEmpty() const { return m_count == 0 ? 1 : 0; }
    void clear();

private:
    bool usable() const { return m_state == 1; }

    int32_t m_state { 2 }; // 1 usable, 2 unusable
    int16_t m_capacity { 0 };
    void* m_entries[kRing] {};
    uint16_t m_head { 0 };
    uint16_t m_tail { 0 };
    uint16_t m_count { 0 };
};
