/*
 * Copies written bytes one after another into memory supplied by the caller. setBuffer must come
 * first, because capacity starts at zero.
 */
#include "component/BufStream.h"

#include <cstring>
#include <new>
#include <stdexcept>

BufStream::BufStream()
{
    RegisterInterface(IInOutStream::iid(), static_cast<IInOutStream*>(this), "interface IInOutStream");
}

BufStream* BufStream::create()
{
    return new (std::nothrow) BufStream();
}

void BufStream::setBuffer(void* address, uint32_t capacity)
{
    m_buffer = static_cast<uint8_t*>(address);
    m_capacity = capacity;
    m_position = 0;
}

uint32_t BufStream::Write(const void* data, uint32_t count)
{
    // The sum is made in 64 bits so it cannot wrap. With capacity 100 and position 90, 10 bytes
    // fit and 11 throw before anything is copied.
    if (uint64_t(m_position) + count > m_capacity)
        throw InOutStreamException_NotSupported();
    if (count)
        std::memcpy(m_buffer + m_position, data, count);
    m_position += count;
    return count;
}

int BufStream::WriteBuffer(PtrOf<IBuffer> buffer)
{
    Write(buffer->GetAddress(), buffer->GetFilledSize());
    return 1;
}

int BufStream::ReadBuffer(PtrOf<IBuffer>)
{
    throw std::logic_error("ReadBuffer not implemented");
}

int64_t BufStream::Seek(int64_t, int)
{
    throw std::logic_error("seek not implemented");
}
