/*
 * Entries enter at the tail and leave at the head; front only reads, so a consumer calls pop to
 * advance.
 */
#include "output/Fifo.h"

// A capacity above 20 leaves the queue unusable: push and front return 0, pop does nothing.
Fifo::Fifo(int16_t capacity)
{
    if (capacity > kRing)
        return;
    m_state = 1;
    m_capacity = capacity;
}

int Fifo::push(void* entry)
{
    if (!usable() || m_count >= m_capacity)
        return 0;
    m_entries[m_tail] = entry;
    m_tail = static_cast<uint16_t>((m_tail + 1) % kRing);
    ++m_count;
    return 1;
}

int Fifo::front(void*& out) const
{
    if (!usable() || m_count == 0)
        return 0;
    out = m_entries[m_head];
    return 1;
}

void Fifo::pop()
{
    if (!usable() || m_count == 0)
        return;
    --m_count;
    m_head = static_cast<uint16_t>((m_head + 1) % kRing);
}

void Fifo::clear()
{
    m_head = 0;
    m_tail = 0;
    m_count = 0;
}
