/*
 * Gathers path vertices and pen flags into a single block and reads them back through a matrix.
 * addVertex() opens a sub-path when one is pending, stores the vertex at m_length and counts it in
 * the last sub-path; close() repeats that sub-path's first point. grow() is asked for room before
 * a store, and reset() hands the block back.
 */
#include "graphics/PolygonBuffer.h"

#include <algorithm>
#include <cstring>

FloatPoint PolygonSubPath::firstVertex() const { return buffer->storedPoint(first); }

// An index at or past count reads the first vertex's flag, matching vertex(), so a walk may end
// with index count to close the outline.
uint8_t PolygonSubPath::penFlag(uint16_t i) const { return buffer->flag(i < count ? uint32_t(first) + i : first) ? 1 : 0; }

FloatPoint& PolygonSubPath::vertex(FloatPoint& out, uint16_t i) const
{
    return buffer->matrix().transformPoint(buffer->storedPoint(i < count ? uint32_t(first) + i : first), out);
}

void PolygonBuffer::start()
{
    m_pending = true;
    m_subPathCount = 0;
    m_length = 0;
    m_matrix.reset();
}

void PolygonBuffer::reset()
{
    if (!m_block)
        return;
    if (m_storage.release)
        m_storage.release(m_storage.owner, m_block);
    m_block = nullptr;
    m_size = 0;
    m_capacity = 0;
    m_canGrow = true;
    start();
}

int PolygonBuffer::grow()
{
    if (!m_canGrow || !m_storage.grow)
        return 0;
    GrowableBuffer d;
    // A capacity of 100 asks for 100 * 53 + 54272 = 59572 bytes.
    d.requested = int32_t(m_capacity) * (kPointBytes + 1) + 54272;
    d.current = m_size;
    d.buffer = m_block;
    const uint16_t oldCapacity = m_capacity;
    // A refusal, or a block no larger than before, ends growth until reset() sets m_canGrow again.
    if (m_storage.grow(m_storage.owner, d) != 0 || !d.buffer || d.current <= m_size) {
        m_canGrow = false;
        return 0;
    }
    m_block = d.buffer;
    m_size = d.current;
    // Capped because the capacity and the vertex indexes are 16 bits wide.
    m_capacity = static_cast<uint16_t>(std::min(m_size / (kPointBytes + 1), 65535));
    // The flags follow the points: move them to their new place.
    if (oldCapacity)
        std::memmove(bytes() + size_t(m_capacity) * kPointBytes, bytes() + size_t(oldCapacity) * kPointBytes, oldCapacity);
    return 1;
}

uint32_t PolygonBuffer::newSubPath()
{
    if (m_length >= m_capacity && !grow())
        return kFull;
    if (m_subPathCount >= kMaxSubPaths)
        return kTooManySubPaths;
    m_subPaths[m_subPathCount++] = PolygonSubPath(this, static_cast<uint16_t>(m_length));
    return 0;
}

void PolygonBuffer::store(uint32_t index, const FloatPoint& p, uint8_t f)
{
    std::memcpy(bytes() + size_t(index) * kPointBytes, &p, sizeof p);
    bytes()[size_t(m_capacity) * kPointBytes + index] = f;
}

uint32_t PolygonBuffer::addVertex(const FloatPoint& p, bool curve)
{
    if (m_length >= m_capacity && !grow())
        return kFull;
    if (m_pending) {
        const uint32_t r = newSubPath();
        if (r)
            return r;
        // Cleared only once the sub-path exists, so a failed call leaves it pending for the next
        // try.
        m_pending = false;
    }
    store(m_length++, p, curve ? 1 : 0);
    m_subPaths[m_subPathCount - 1].addVertex();
    return 0;
}

void PolygonBuffer::close()
{
    if (m_subPathCount == 0 || (m_length >= m_capacity && !grow()))
        return;
    const PolygonSubPath& s = m_subPaths[m_subPathCount - 1];
    if (s.count == 0)
        return;
    // m_length and count stay as they are: the next vertex overwrites this copy.
    store(m_length, storedPoint(s.first), 0);
}

FloatPoint PolygonBuffer::storedPoint(uint32_t index) const
{
    FloatPoint p;
    if (m_block && index < m_capacity)
        std::memcpy(&p, bytes() + size_t(index) * kPointBytes, sizeof p);
    return p;
}

uint8_t PolygonBuffer::flag(uint32_t index) const
{
    static constexpr uint8_t kFlags[2] = { 0, 1 };
    if (!m_block || index >= m_capacity)
        return 0;
    return kFlags[bytes()[size_t(m_capacity) * kPointBytes + index] ? 1 : 0];
}

PolygonBuffer::CarveA PolygonBuffer::carveA(uint32_t n) const
{
    // Layout A needs 8 + 8 + 32 + 8 = 56 bytes per vertex, laid over the stored points.
    if (!m_block || uint64_t(n) * 56 > uint64_t(m_size))
        return {};
    uint8_t* base = bytes();
    return CarveA { base + size_t(n) * 8, base + size_t(n) * 16, base + size_t(n) * 48 };
}

PolygonBuffer::CarveB PolygonBuffer::carveB(uint32_t n) const
{
    if (!m_block || uint64_t(n) * 50 > uint64_t(m_size))
        return {};
    uint8_t* base = bytes();
    return CarveB { base + size_t(n) * 24, base + size_t(n) * 44 };
}
