/*
 * Reads section data through one buffer filled by the host. The buffer is a window on the section:
 * m_windowStart is the offset of its first byte, and the host's own position is kept at
 * m_windowStart + m_length. Reading refills the window when it runs out; seeking moves inside it
 * where possible and otherwise empties it and moves the host.
 */
#include "kernel/QzFileInputStream.h"

#include "kernel/QzPdlMemoryManager.h"
#include "kernel/include/QzPdlApi.h"

#include <algorithm>

QzFileInputStream::QzFileInputStream(QzPdlMemoryManager* core)
    : m_core(core), m_buffer(static_cast<uint8_t*>(core->allocate(qz::kKernel, kBuffer)))
{
}

QzFileInputStream::~QzFileInputStream()
{
    if (m_buffer)
        m_core->free(qz::kKernel, m_buffer);
}

void QzFileInputStream::attach(IPil* pil)
{
    m_pil = pil;
    m_windowStart = 0;
    m_length = m_cursor = 0;
    // A null host or a failed rewind leaves the stream ended, so the first read reports the end.
    m_ended = !pil || pil->pilSeekSectionData(0, 0) != 0;
}

void QzFileInputStream::refill()
{
    // Has to come before m_length is cleared, or the window would lose its place in the section.
    m_windowStart += m_length;
    m_length = m_cursor = 0;
    // A missing host or buffer counts as a failed read and ends the stream, as does a count larger
    // than the buffer.
    const int n = m_pil && m_buffer ? m_pil->pilReadSectionData(m_buffer, kBuffer) : -1;
    if (n <= 0 || n > kBuffer) {
        m_ended = true;
        return;
    }
    m_length = n;
}

int32_t QzFileInputStream::available(int32_t n)
{
    if (m_cursor >= m_length) {
        if (m_ended)
            return -1;
        refill();
        if (m_ended)
            return -1;
    }
    // May be less than n although more data follows, since only the current window is counted.
    return std::min(n, m_length - m_cursor);
}

int QzFileInputStream::getByte(uint8_t& byte)
{
    if (available(1) <= 0)
        return 1;
    byte = m_buffer[m_cursor++];
    return 0;
}

int QzFileInputStream::pushBack(int32_t count) { return seek(-int64_t(count), 1) == 0 ? 0 : 1; }

void QzFileInputStream::skip(int32_t n)
{
    // Stays inside the window: with 20 bytes left, skip(50) moves 20 and does not refill.
    if (n > 0)
        m_cursor += std::min(n, m_length - m_cursor);
}

uint32_t QzFileInputStream::seek(int64_t offset, int origin)
{
    constexpr uint32_t kRefused = 0x40000;
    if (!m_pil)
        return kRefused;
    if (origin == 0 || origin == 1) {
        const int64_t from = origin == 0 ? 0 : tell();
        // Tested before adding, so that the sum cannot overflow. At offset 10, a move of -11 is
        // refused.
        if ((offset < 0 && from < -offset) || (offset > 0 && offset > INT64_MAX - from))
            return kRefused;
        const int64_t target = from + offset;
        // With 500 bytes from offset 1000, targets 1000 to 1499 only move the cursor, 1500 empties
        // the window, and others need a host seek.
        if (target >= m_windowStart && target < m_windowStart + m_length) {
            m_cursor = int32_t(target - m_windowStart);
        } else if (target == m_windowStart + m_length) {
            // Where the host reads next: the window is emptied, the next read goes on from there.
            m_windowStart = target;
            m_length = m_cursor = 0;
        } else {
            if (m_pil->pilSeekSectionData(target, 0) != 0)
                return kRefused;
            m_windowStart = target;
            m_length = m_cursor = 0;
            m_ended = false;
        }
        if (m_listener)
            m_listener->onInputSeek(origin == 1 ? offset : target, origin == 1);
        return 0;
    }
    // Any origin other than 0 or 1 ends up here and goes to the host as 2. The resulting offset is
    // then asked of the host, as it cannot be worked out here.
    if (m_pil->pilSeekSectionData(offset, 2) != 0)
        return kRefused;
    m_windowStart = m_pil->pilTellSectionData();
    m_length = m_cursor = 0;
    m_ended = false;
    if (m_listener)
        m_listener->onInputSeek(m_windowStart, false);
    return 0;
}
