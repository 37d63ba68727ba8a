/*
 * Holds character codes in a fixed ring with two read positions: pop consumes from the front,
 * while peekNext walks a separate cursor that rewind sends back. kNone in m_first marks the empty
 * ring, so m_first equal to m_next can only mean a full one.
 */
#include "frontends/fonts/CharQueue.h"

void CharQueue::init()
{
    m_next = 0;
    m_first = m_cursor = kNone;
}

uint32_t CharQueue::push(uint16_t code)
{
    if (m_next == m_first)
        return kFull;
    m_codes[m_next] = code;
    if (m_first == kNone)
        m_first = m_cursor = m_next;
    m_next = advance(m_next);
    return 0;
}

uint32_t CharQueue::pop(uint16_t& code)
{
    if (m_first == kNone)
        return kEmpty;
    code = m_codes[m_first];
    const bool cursorOnFirst = m_cursor == m_first;
    m_first = advance(m_first);
    if (m_first == m_next)
        m_first = kNone;
    // A cursor on the popped code moves on with the queue instead of reading a freed place.
    if (cursorOnFirst)
        m_cursor = m_first;
    return 0;
}

uint32_t CharQueue::peekNext(uint16_t& code)
{
    if (m_cursor == kNone)
        return kEmpty;
    code = m_codes[m_cursor];
    m_cursor = advance(m_cursor);
    if (m_cursor == m_next)
        m_cursor = kNone;
    return 0;
}

int CharQueue::count() const
{
    if (m_first == kNone)
        return 0;
    // A wrapped ring with first 3070 and next 2 holds 3072 - 3068 = 4 codes.
    return m_first < m_next ? m_next - m_first : kCapacity - (m_first - m_next);
}
