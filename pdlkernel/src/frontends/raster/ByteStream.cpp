#include "frontends/raster/ByteStream.h"

#include "frontend/QuorbAutomate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace raster {

const uint8_t* ByteStream::readBytes(uint64_t offset, uint32_t n)
{
    if (n == 0 || n > kLookAhead)
        return nullptr;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!getBlock(offset, data, length))
        return nullptr;
    if (length >= n)
        return data;
    uint32_t have = 0;
    while (have < n) {
        if (have > 0 && !getBlock(offset + have, data, length))
            return nullptr;
        const uint32_t take = std::min(length, n - have);
        std::memcpy(m_lookAhead + have, data, take);
        have += take;
    }
    return m_lookAhead;
}

namespace {
void* heapAllocate(void*, size_t bytes) { return std::malloc(bytes); }
void heapRelease(void*, void* block) { std::free(block); }
} // namespace

MemoryByteStream::MemoryByteStream(QzInputStream& input, Allocate allocate, Release release, void* user)
    : m_input(input)
    , m_allocate(allocate ? allocate : heapAllocate)
    , m_release(allocate && release ? release : heapRelease)
    , m_user(user)
{
}

MemoryByteStream::~MemoryByteStream()
{
    for (Block& b : m_blocks)
        releaseBlock(b);
}

void MemoryByteStream::releaseBlock(Block& b)
{
    if (b.data)
        m_release(m_user, b.data);
    b.data = nullptr;
}

size_t MemoryByteStream::heldBytes() const { return m_held; }

void* MemoryByteStream::newBlock()
{
    if ((m_flags & kAllocFailed) && (m_flags & kUnreported))
        return nullptr;
    if (void* raw = m_allocate(m_user, kBlockBytes)) {
        m_flags &= ~kAllocFailed;
        return raw;
    }
    if (!(m_flags & kAllocFailed)) {
        m_flags |= kAllocFailed | kUnreported;
        return nullptr;
    }
    // Still none after the shortage was told: what is held goes, so that reading goes on.
    for (Block& b : m_blocks)
        releaseBlock(b);
    m_blocks.clear();
    m_held = 0;
    m_heldFrom = m_read;
    m_flags |= kDropping;
    void* raw = m_allocate(m_user, kBlockBytes);
    if (raw)
        m_flags &= ~kAllocFailed;
    return raw;
}

bool MemoryByteStream::fillTo(uint64_t absolute)
{
    while (m_read <= absolute) {
        if ((m_flags & kAllocFailed) && (m_flags & kUnreported))
            return false;
        const int32_t available = m_input.available(int32_t(kBlockBytes));
        if (available < 0) {
            m_flags |= kEnd;
            return false;
        }
        if (available == 0)
            return false;
        if (m_blocks.empty() || m_blocks.back().length == kBlockBytes) {
            void* raw = newBlock();
            if (!raw)
                return false;
            m_blocks.push_back(Block { m_read, 0, static_cast<uint8_t*>(raw) });
        }
        Block& tail = m_blocks.back();
        const uint32_t room = kBlockBytes - tail.length;
        const uint32_t want = std::min<uint32_t>(room, uint32_t(available));
        uint32_t got = 0;
        uint8_t byte = 0;
        while (got < want && m_input.getByte(byte) == 0)
            tail.data[tail.length + got++] = byte;
        tail.length += got;
        m_read += got;
        m_held += got;
        m_peak = std::max(m_peak, m_held);
        if (got == 0)
            return false;
    }
    return true;
}

bool MemoryByteStream::getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length)
{
    data = nullptr;
    length = 0;
    const uint64_t absolute = m_origin + offset;
    if (absolute < m_origin || absolute < m_heldFrom) {
        m_flags |= kGone;
        return false;
    }
    m_flags &= ~kGone;
    if (absolute >= m_read && !fillTo(absolute))
        return false;
    // The block holding it: blocks are in position order.
    auto it = std::upper_bound(m_blocks.begin(), m_blocks.end(), absolute,
        [](uint64_t a, const Block& b) { return a < b.start; });
    if (it == m_blocks.begin()) {
        m_flags |= kGone;
        return false;
    }
    --it;
    if (absolute >= it->start + it->length) {
        m_flags |= kGone;
        return false;
    }
    data = it->data + (absolute - it->start);
    length = uint32_t(it->start + it->length - absolute);
    return true;
}

bool MemoryByteStream::setOrigin(uint64_t offset)
{
    const uint64_t absolute = m_origin + offset;
    if (absolute > m_read && !fillTo(absolute - 1))
        return false;
    m_origin = absolute;
    releaseBefore(0);
    // What was dropped belongs to the file before.
    m_flags &= ~kDropping;
    return true;
}

void MemoryByteStream::releaseBefore(uint64_t offset)
{
    const uint64_t absolute = m_origin + offset;
    size_t drop = 0;
    while (drop < m_blocks.size() && m_blocks[drop].start + m_blocks[drop].length <= absolute
        && m_blocks[drop].length == kBlockBytes) {
        m_held -= m_blocks[drop].length;
        releaseBlock(m_blocks[drop]);
        ++drop;
    }
    // A block still being filled stays (it is the tail); a released one moves the held start.
    m_blocks.erase(m_blocks.begin(), m_blocks.begin() + std::ptrdiff_t(drop));
    m_heldFrom = std::max(m_heldFrom, m_blocks.empty() ? std::min(absolute, m_read) : m_blocks.front().start);
}

void MemoryByteStream::discardInput()
{
    for (Block& b : m_blocks)
        releaseBlock(b);
    m_blocks.clear();
    m_held = 0;
    uint8_t byte = 0;
    for (;;) {
        const int32_t available = m_input.available(int32_t(kBlockBytes));
        if (available <= 0)
            break;
        for (int32_t i = 0; i < available && m_input.getByte(byte) == 0; ++i)
            ++m_read;
    }
    m_origin = m_heldFrom = m_read;
}

FileByteStream::FileByteStream(QzSeekableInputStream& input) : m_input(input), m_base(input.tell())
{
    m_input.setSeekListener(this);
}

FileByteStream::~FileByteStream() { m_input.setSeekListener(nullptr); }

bool FileByteStream::getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length)
{
    data = nullptr;
    length = 0;
    if (offset > uint64_t(INT64_MAX - m_base)) {
        m_flags |= kEnd;
        return false;
    }
    m_ownSeek = true;
    const uint32_t sought = m_input.seek(m_base + int64_t(offset), 0);
    m_ownSeek = false;
    const int32_t available = sought == 0 ? m_input.available(0x7FFFFFFF) : -1;
    if (available <= 0) {
        m_flags |= kEnd;
        return false;
    }
    data = m_input.bufferPosition();
    length = uint32_t(available);
    return true;
}

bool FileByteStream::setOrigin(uint64_t offset)
{
    // Past the end too: every later read then ends the data rather than reading the old bytes
    // again.
    m_base = offset > uint64_t(INT64_MAX - m_base) ? INT64_MAX : m_base + int64_t(offset);
    return true;
}

void FileByteStream::discardInput()
{
    m_ownSeek = true;
    if (m_input.seek(0, 2) == 0)
        m_base = m_input.tell();
    m_ownSeek = false;
}

void FileByteStream::onInputSeek(int64_t offset, bool relative)
{
    if (m_ownSeek)
        return;
    m_base = relative ? m_base + offset : offset;
}

bool BufferByteStream::getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length)
{
    data = nullptr;
    length = 0;
    const uint64_t absolute = m_origin + offset;
    if (absolute < m_origin || absolute >= m_size) {
        m_flags |= kEnd;
        return false;
    }
    data = m_data + absolute;
    length = uint32_t(std::min<uint64_t>(m_size - absolute, 0x7FFFFFFF));
    return true;
}

bool BufferByteStream::setOrigin(uint64_t offset)
{
    m_origin = std::min<uint64_t>(m_origin + offset, m_size);
    return true;
}

} // namespace raster
