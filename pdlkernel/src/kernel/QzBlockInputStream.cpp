/*
 * Reads section data from a linked chain of blocks, with a fast path inside the current block and
 * a slow path in getByte() that changes blocks and releases old ones. The base class's window lets
 * bytes be taken without a call here, so each reading method first books those bytes with
 * takeWindow(). Closing the window before m_offset is moved by hand keeps bytes from being counted
 * twice.
 */
#include "kernel/QzBlockInputStream.h"

#include "kernel/QzPdlMemoryManager.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
void releaseToKernel(uint8_t* data, void* core) { static_cast<QzPdlMemoryManager*>(core)->free(qz::kKernel, data); }

void release(const ZemblaBlock& b)
{
    if (b.release)
        b.release(b.data, b.argument);
}
} // namespace

QzBlockInputStream::~QzBlockInputStream()
{
    while (m_chain.next != &m_chain) {
        Element& e = at(m_chain.next);
        // Unlinked before deletion, since the loop finds the next element through the sentinel.
        e.unlink();
        release(e.block);
        delete &e;
    }
}

bool QzBlockInputStream::addBlock(const ZemblaBlock& block)
{
    // On false the release operation is not run, so the data remains the caller's.
    if (!block.data || block.length <= 0)
        return false;
    Element* e = new (std::nothrow) Element(block);
    if (!e)
        return false;
    e->insertBefore(m_chain);
    if (atEnd())
        m_current = e; // the stream had read every block: the new one is next

    m_buffered += block.length;
    m_added += block.length;
    return true;
}

bool QzBlockInputStream::addBlock(uint8_t* data, int32_t length)
{
    return m_core && addBlock(ZemblaBlock { data, length, releaseToKernel, m_core });
}

int QzBlockInputStream::getByte(uint8_t& byte)
{
    takeWindow();
    if (m_offset < m_fastEnd) {
        byte = m_fastData[m_offset++];
        --m_buffered;
        openWindow();
        return 0;
    }
    m_fastEnd = 0;
    m_windowNext = m_windowEnd = nullptr;
    // A loop, not a single step, because the current block may be used up. Running off the end
    // leaves m_offset at 0, which is what addBlock() relies on when it makes a new block current.
    while (!atEnd() && m_offset >= at(m_current).block.length) {
        m_current = m_current->next;
        m_offset = 0;
    }
    if (atEnd())
        return 1;
    byte = at(m_current).block.data[m_offset++];
    --m_buffered;
    trim();
    // The bytes of the current block that can be read before a block is passed or released:
    // the release comes once kKeep bytes lie after the front block.
    const bool front = m_current == m_chain.next;
    const int64_t after = front ? 0 : bytesBefore(m_chain.next->next);
    const int32_t length = at(m_current).block.length;
    m_fastData = at(m_current).block.data;
    // Stops the fast path one byte short of a release. With blocks of 3000, 2000 and 5000 bytes
    // and the third current, after is 2000 and the limit 2095; the next byte brings the total to
    // 4096, and trim() then drops the first block.
    m_fastEnd = front ? length : int32_t(std::clamp<int64_t>(kKeep - after - 1, 0, length));
    openWindow();
    return 0;
}

int32_t QzBlockInputStream::read(uint8_t* to, int32_t n)
{
    takeWindow();
    m_windowNext = m_windowEnd = nullptr;
    int32_t got = 0;
    while (got < n) {
        if (m_offset < m_fastEnd) {
            const int32_t k = std::min(n - got, m_fastEnd - m_offset);
            std::memcpy(to + got, m_fastData + m_offset, size_t(k));
            m_offset += k;
            m_buffered -= k;
            got += k;
            continue;
        }
        // Passing or releasing blocks, one byte at a time.
        if (getByte(to[got]) != 0)
            break;
        takeWindow();
        m_windowNext = m_windowEnd = nullptr;
        ++got;
    }
    openWindow();
    return got;
}

int32_t QzBlockInputStream::available(int32_t n)
{
    takeWindow();
    openWindow();
    // An empty chain gives -1 only once the end is marked; before that it gives 0, as more blocks
    // may follow.
    if (m_buffered == 0 && m_ended)
        return -1;
    return static_cast<int32_t>(m_buffered < n ? m_buffered : n);
}

int QzBlockInputStream::pushBack(int32_t count)
{
    takeWindow();
    openWindow();
    if (count < 0)
        return 1;
    // Bytes read that are still held.
    const int64_t held = m_offset + bytesBefore(m_chain.next);
    // A refused push-back leaves the position unchanged.
    if (count > held || count > kKeep)
        return 1;
    // The fast data may belong to a block about to be left, so the next getByte() has to set it up
    // again.
    m_fastEnd = 0;
    m_windowNext = m_windowEnd = nullptr;
    int32_t left = count;
    while (left > 0) {
        // At a block's start, step to the end of the one before; from the sentinel this is the
        // last block. Pushing back 30 at offset 10 after a 100-byte block ends at offset 80 there.
        if (m_offset == 0) {
            m_current = m_current->prev;
            m_offset = at(m_current).block.length;
        }
        const int32_t step = left < m_offset ? left : m_offset;
        m_offset -= step;
        left -= step;
    }
    m_buffered += count;
    return 0;
}

void QzBlockInputStream::trim()
{
    // Release the front block once the bytes read after it reach the kept amount.
    while (m_current != m_chain.next) {
        // Counts the bytes read after the front block: whole blocks in between plus the read part
        // of the current one.
        const int64_t after = m_offset + bytesBefore(m_chain.next->next);
        if (after < kKeep)
            break;
        Element& first = at(m_chain.next);
        first.unlink();
        release(first.block);
        delete &first;
    }
}
