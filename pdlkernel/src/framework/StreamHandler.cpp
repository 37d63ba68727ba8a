/*
 * Serves a front-end's input as a stream with one logical position, m_position, which Read
 * advances and Seek moves. Bytes come from the source's current input, while seeking, the ring
 * length and the new read offset go through its raw input. Both are fetched anew on each call, so
 * the source must outlive the handler. A missing input or a failed raw seek gives 0 or an
 * unchanged position, while a closed stream or a null buffer throws.
 */
#include "framework/StreamHandler.h"

#include <algorithm>
#include <cstring>
#include <new>

StreamHandler::StreamHandler(StreamHandlerSource* source) : m_source(source)
{
    RegisterInterface(IInOutStream::iid(), static_cast<IInOutStream*>(this), "interface IInOutStream");
}

StreamHandler* StreamHandler::create(StreamHandlerSource* source)
{
    return new (std::nothrow) StreamHandler(source);
}

int StreamHandler::Open(const char* name)
{
    if (m_open)
        return 7;
    if (!name)
        throw BasicError_NullValue();
    return 1; // never reopens
}

void StreamHandler::checkUsable()
{
    if (!IsSeekable())
        throw InOutStreamException_NotSupported();
    if (!m_open)
        throw InOutStreamException_NotAvailable();
}

int64_t StreamHandler::Seek(int64_t offset, int origin)
{
    checkUsable();
    const int64_t remembered = m_position;
    if (origin == 1) {
        m_position += offset;
    } else if (origin == 2) {
        const int64_t size = GetSize();
        m_position = size == 0 ? 0 : size - offset;
    } else {
        m_position = offset;
    }
    KernelInputStream* raw = m_source ? m_source->rawInput() : nullptr;
    // A missing raw input or a refused seek puts the old position back, so the caller can tell
    // failure only from the returned position. Origins other than 1 and 2 are passed on as 0,
    // matching the absolute branch above.
    if (!raw || raw->seek(offset, origin == 1 || origin == 2 ? origin : 0) != 0)
        m_position = remembered;
    return m_position;
}

int64_t StreamHandler::GetSize()
{
    checkUsable();
    KernelInputStream* raw = m_source ? m_source->rawInput() : nullptr;
    if (!raw || raw->seek(0, 2) != 0)
        return 0;
    const int64_t size = raw->position();
    // Measuring moved the raw input to its end; without this way back the next Read would start
    // there.
    if (raw->seek(m_position, 0) != 0)
        return 0;
    return size;
}

uint32_t StreamHandler::Read(void* buffer, uint32_t count)
{
    if (!buffer)
        throw BasicError_NullValue();
    if (!IsReadable())
        throw InOutStreamException_NotSupported();
    if (!m_open)
        throw InOutStreamException_NotAvailable();
    KernelInputStream* in = m_source ? m_source->currentInput() : nullptr;
    KernelInputStream* raw = m_source ? m_source->rawInput() : nullptr;
    if (!in || !raw)
        return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    uint32_t delivered = 0;
    while (delivered < count) {
        const int64_t available = std::min<int64_t>(in->available(), 2147483647);
        // Nothing available now ends the call as well: waiting here would never end.
        if (available <= 0)
            break;
        const uint32_t ring = raw->bufferLength();
        uint32_t offset = in->readOffset();
        uint32_t n = static_cast<uint32_t>(std::min<int64_t>(count - delivered, available));
        // The ring's bytes are copied up to its end and then from its start, never past it.
        if (ring && offset >= ring)
            break;
        // With a ring of 8, an offset of 6 and n of 5, the first piece is 2 bytes, the offset
        // wraps to 0 and the second piece is 3.
        while (n > 0) {
            const uint32_t piece = ring ? std::min(n, ring - offset) : n;
            std::memcpy(out + delivered, in->bufferStart() + offset, piece);
            delivered += piece;
            m_position += piece;
            n -= piece;
            offset += piece;
            if (ring && offset >= ring)
                offset %= ring;
        }
        if (raw->setReadOffset(offset) != 0)
            return 0;
    }
    return delivered;
}
