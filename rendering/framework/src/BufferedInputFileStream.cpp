#include <algorithm>
#include <cstring>

#include "quorb/Exceptions.h"
#include "quorb/io/Streams.h"

namespace quorb::io {

BufferedInputFileStream::BufferedInputFileStream(const char* filePath, std::uint64_t buffSize)
{
    if (!filePath)
        throw IOException("[BufferedInputFileStream] 'filePath' parameter is null!.");
    if (buffSize == 0)
        throw IOException("[BufferedInputFileStream] 'buffSize' parameter is null!.");
    // remaining counts in 32 bits: a larger buffer could not be accounted for.
    m_bufferSize = std::min<std::uint64_t>(buffSize, 0xFFFFFFFFu);
    m_inner = new (true) InputFileStream(filePath, share_none);
    try {
        m_length = m_inner->Length();
        m_buffer = new std::uint8_t[m_bufferSize];
        Refill();
    } catch (...) {
        Close();
        throw;
    }
}

BufferedInputFileStream::~BufferedInputFileStream()
{
    try {
        Close();
    } catch (...) {
    }
}

void BufferedInputFileStream::Refill()
{
    m_remaining = m_inner->Read(m_buffer, static_cast<stream_size>(m_bufferSize));
    m_current = m_buffer;
    m_innerPosition = m_inner->Position();
}

stream_size BufferedInputFileStream::Read(void* destination, stream_size count)
{
    if (!m_inner)
        throw IOException("BufferedInputFileStream::Read - File is closed.");
    if (!destination)
        throw IOException("BufferedInputFileStream::Read - Output buffer is null.");
    if (count == 0)
        throw IOException("BufferedInputFileStream::Read - Number of bytes to read is 0.");
    const std::uint32_t k = std::min(m_remaining, count);
    if (k)
        std::memcpy(destination, m_current, k);
    const bool bufferLeft = k < m_remaining;
    m_current += k;
    m_remaining -= k;
    if (bufferLeft)
        return k;
    stream_size total = k;
    if (count > k)
        total += m_inner->Read(static_cast<std::uint8_t*>(destination) + k, count - k);
    Refill();
    return total;
}

stream_size BufferedInputFileStream::Available()
{
    if (!m_inner)
        throw IOException("BufferedInputFileStream::Available() - File is closed.");
    const std::uint64_t total = std::uint64_t { m_inner->Available() } + m_remaining;
    return static_cast<stream_size>(std::min<std::uint64_t>(total, 0xFFFFFFFFu));
}

std::uint64_t BufferedInputFileStream::Position()
{
    if (!m_inner)
        throw IOException("BufferedInputFileStream::Position() - File is closed.");
    return m_innerPosition - m_remaining;
}

std::uint64_t BufferedInputFileStream::Seek(std::int64_t offset, seek_origin_type origin)
{
    if (!m_inner)
        throw IOException("BufferedInputFileStream::Seek(): File is closed.");
    // The target as a distance from the start of the buffer (pointer arithmetic outside the
    // buffer would be undefined).
    const std::int64_t current = m_current - m_buffer;
    std::int64_t target = 0;
    switch (origin) {
    case origin_begin:
        target = current + offset - static_cast<std::int64_t>(Position());
        break;
    case origin_end:
        target = current + static_cast<std::int64_t>(Available()) + offset;
        break;
    default:
        target = current + offset;
    }
    if (target >= 0 && target < current + static_cast<std::int64_t>(m_remaining)) {
        m_remaining = static_cast<std::uint32_t>(m_remaining + (current - target));
        m_current = m_buffer + target;
        return Position();
    }
    std::uint64_t position = 0;
    switch (origin) {
    case origin_begin:
        position = m_inner->Seek(offset, origin_begin);
        break;
    case origin_end:
        position = m_inner->Seek(offset, origin_end);
        break;
    default:
        position = m_inner->Seek(static_cast<std::int64_t>(Position()) + offset, origin_begin);
    }
    m_current = m_buffer;
    m_remaining = 0;
    m_innerPosition = position;
    return position;
}

void BufferedInputFileStream::Close()
{
    if (m_inner) {
        IInputFileStream* inner = m_inner;
        m_inner = nullptr;
        try {
            inner->Close();
        } catch (...) {
            inner->release();
            throw;
        }
        inner->release();
    }
    delete[] m_buffer;
    m_buffer = nullptr;
    m_length = 0;
    m_bufferSize = 0;
    m_current = nullptr;
    m_remaining = 0;
}

bool BufferedInputFileStream::IsBad() const { return !m_inner || m_inner->IsBad(); }

bool BufferedInputFileStream::IsEndOfStream() const
{
    if (m_remaining != 0)
        return false;
    // A closed stream has nothing more to give.
    return !m_inner || m_inner->IsEndOfStream();
}

void BufferedInputFileStream::Mark(stream_size)
{
    throw IOException("BufferedInputFileStream::Mark() not implemented.");
}

void BufferedInputFileStream::Reset()
{
    throw IOException("BufferedInputFileStream::Reset() not implemented.");
}

stream_size BufferedInputFileStream::Skip(stream_size)
{
    throw IOException("BufferedInputFileStream::Skip() not implemented.");
}

stream_size BufferedInputFileStream::Read(const qel_array_type<void>&)
{
    throw IOException("BufferedInputFileStream::Read( qel_byte_array const& buffer) is not implemented.");
}

stream_size BufferedInputFileStream::Read(nio::IBuffer&, stream_size)
{
    throw IOException("BufferedInputFileStream::Read( quorb::nio::IBuffer& buffer,stream_size toread) is not implemented.");
}

} // namespace quorb::io
