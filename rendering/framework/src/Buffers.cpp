#include "quorb/nio/Buffers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "plat/Memory.h"
#include "quorb/Exceptions.h"

namespace quorb::nio {

namespace {

// Copies under the platform's guard: a page that cannot be written (read-only memory, a mapped file
// cut short under the view) is an error instead of a signal.
void CopyIntoStorage(std::uint8_t* destination, const void* source, std::uint64_t length)
{
    if (!plat::CopyMemoryGuarded(destination, source, static_cast<std::size_t>(length)))
        throw InvalidOperationException("Cannot write in protected buffer!");
}

} // namespace

Buffer::Buffer(void* data, std::uint64_t capacity, deletion::IDeletor* deleter)
    : m_data(static_cast<std::uint8_t*>(data))
    , m_capacity(capacity)
    , m_limit(capacity)
{
    TakeDeleter(deleter);
}

Buffer::Buffer(const Buffer& other)
    : IInterface(other)
    , IStringProperties(other)
    , IProperties(other)
    , IDiscardable(other)
    , IObject(other)
    , IConstLiteBuffer(other)
    , IConstBuffer(other)
    , ILiteBuffer(other)
    , IBuffer(other)
    , m_data(other.m_data)
    , m_capacity(other.m_capacity)
    , m_position(other.m_position)
    , m_limit(other.m_limit)
    , m_mark(other.m_mark)
{
    TakeDeleter(other.m_deleter);
}

Buffer& Buffer::operator=(const Buffer& other)
{
    if (this == &other)
        return *this;
    // The deleter held before is neither told nor released.
    m_data = other.m_data;
    m_capacity = other.m_capacity;
    m_position = other.m_position;
    m_limit = other.m_limit;
    m_mark = other.m_mark;
    TakeDeleter(other.m_deleter);
    return *this;
}

Buffer::~Buffer()
{
    if (m_deleter) {
        m_deleter->Delete(m_data);
        if (m_deleter->is_self_managed())
            m_deleter->release();
    }
}

void Buffer::TakeDeleter(deletion::IDeletor* deleter)
{
    m_deleter = deleter;
    if (m_deleter && m_deleter->is_self_managed())
        m_deleter->duplicate();
}

IConstBuffer& Buffer::Limit(std::uint64_t newLimit)
{
    if (newLimit > m_capacity)
        throw ArgumentException("newlimit");
    m_limit = newLimit;
    if (m_position >= newLimit)
        m_position = 0;
    return *this;
}

IConstBuffer& Buffer::Position(std::uint64_t newPosition)
{
    if (newPosition > m_limit)
        throw ArgumentException("newposition");
    m_position = newPosition;
    return *this;
}

IConstBuffer& Buffer::Clear()
{
    m_position = 0;
    m_limit = m_capacity;
    return *this;
}

IConstBuffer& Buffer::Mark()
{
    m_mark = m_position;
    return *this;
}

IConstBuffer& Buffer::Reset()
{
    if (m_mark == kNoMark)
        throw InvalidMarkException("Reset error!");
    m_position = m_mark;
    return *this;
}

IConstBuffer& Buffer::Flip()
{
    Limit(m_position);
    m_position = 0;
    m_mark = kNoMark;
    return *this;
}

IConstBuffer& Buffer::Rewind()
{
    m_position = 0;
    m_mark = kNoMark;
    return *this;
}

ByteBuffer::ByteBuffer(void* data, std::uint64_t capacity, deletion::IDeletor* deleter)
    : Buffer(data, capacity, deleter)
{
}

IByteConstBuffer& ByteBuffer::Get(void* destination, std::uint64_t length)
{
    if (Remaining() < length)
        throw BufferUnderflowException("Get error!");
    if (length)
        std::memcpy(destination, Data() + Position(), length);
    Advance(length);
    return *this;
}

std::uint8_t ByteBuffer::Get(std::uint64_t index) const
{
    if (index >= Limit())
        throw ArgumentOutOfRangeException("index");
    return Data()[index];
}

IByteBuffer& ByteBuffer::Put(IByteConstBuffer& source, std::uint64_t count)
{
    if (source.Remaining() < count)
        throw BufferUnderflowException("Put error!");
    if (Remaining() < count)
        throw BufferOverflowException("Put error!");
    if (count == 0)
        return *this;
    if (source.HasArray()) {
        const auto* from = static_cast<const std::uint8_t*>(source.GetConstArray().data) + source.Position();
        CopyIntoStorage(Data() + Position(), from, count);
        source.Position(source.Position() + count);
    } else {
        // A source without storage of its own gives its bytes through Get, a part at a time.
        std::uint8_t part[4096];
        for (std::uint64_t done = 0; done < count;) {
            const std::uint64_t n = std::min<std::uint64_t>(count - done, sizeof part);
            source.Get(part, n);
            CopyIntoStorage(Data() + Position() + done, part, n);
            done += n;
        }
    }
    Advance(count);
    return *this;
}

IByteBuffer& ByteBuffer::Put(const void* source, std::uint64_t length)
{
    if (Remaining() < length)
        throw BufferOverflowException("Put error!");
    CopyIntoStorage(Data() + Position(), source, length);
    Advance(length);
    return *this;
}

IByteBuffer& ByteBuffer::Put(std::uint64_t index, std::uint8_t value)
{
    if (index >= Limit())
        throw ArgumentOutOfRangeException("index");
    CopyIntoStorage(Data() + index, &value, 1);
    return *this;
}

} // namespace quorb::nio
