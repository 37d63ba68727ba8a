/*
 * Implements two byte buffers with the same interface, one that allocates and copies and one that
 * points at memory set from outside. Both keep the filled size at or below the absolute size and
 * throw when a call would break this. A RawBuffer has to be given room by Allocate before Fill
 * accepts bytes, as Fill does not grow it.
 */
#include "framework/RawBuffer.h"

#include "framework/IInOutStream.h"

#include <cstring>
#include <new>

const CBA_UUID& IInOutStream::iid()
{
    static const CBA_UUID id("ca7364c7-1b59-43c3-9d8a-1e5e50cf34aa");
    return id;
}

const CBA_UUID& IBuffer::iid()
{
    static const CBA_UUID id("707cf161-e5db-4bcb-a786-93b34034d022");
    return id;
}

namespace {

int checkedFilledSize(uint32_t size, uint32_t absolute, uint32_t& filled)
{
    if (size > absolute)
        throw BasicError_OutOfRange("Can't set filled size to a value above the absolute buffer size.", 1);
    filled = size;
    return 1;
}

} // namespace

RawBuffer::RawBuffer()
{
    RegisterInterface(IBuffer::iid(), static_cast<IBuffer*>(this), "IBuffer interface");
    RegisterInterface(cba::iid_IFactory(), static_cast<IFactory*>(this), "IFactory interface");
}

RawBuffer* RawBuffer::create()
{
    return new (std::nothrow) RawBuffer();
}

int RawBuffer::Fill(const void* source, uint32_t length)
{
    // Length 0 empties the buffer and is accepted even with a null source or without memory.
    if (length == 0) {
        m_filled = 0;
        return 1;
    }
    if (!source)
        throw BasicError_NullValue("The pointer provided in fill is NULL!", 1);
    if (length > m_absolute)
        throw BasicError_OutOfRange("Can't fill the buffer with a size value above its absolute size.", 2);
    std::memcpy(m_data.get(), source, length);
    m_filled = length;
    return 1;
}

int RawBuffer::SetFilledSize(uint32_t size)
{
    return checkedFilledSize(size, m_absolute, m_filled);
}

int RawBuffer::Allocate(uint32_t length)
{
    // The sizes are zeroed before new runs, so if new throws the buffer is left empty and
    // consistent.
    m_data.reset();
    m_absolute = 0;
    m_filled = 0;
    if (length > 0) {
        m_data.reset(new unsigned char[length]);
        m_absolute = length;
    }
    return 1;
}

int RawBuffer::CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    // The IBuffer id asks for a copy, the base id for an empty buffer. With 30 of 100 bytes
    // filled, the copy has room for 100 and holds those 30.
    const bool copy = id == IBuffer::iid();
    if (!copy && id != cba::iid_CBA_IBase())
        return 2;
    PtrOf<IBuffer> created(create());
    if (copy) {
        created->Allocate(m_absolute);
        created->Fill(m_data.get(), m_filled);
    }
    out.assign(created.get());
    return 1;
}

KernelRawBuffer::KernelRawBuffer()
{
    RegisterInterface(IBuffer::iid(), static_cast<IBuffer*>(this), "IBuffer interface");
    RegisterInterface(cba::iid_IFactory(), static_cast<IFactory*>(this), "IFactory interface");
}

KernelRawBuffer* KernelRawBuffer::create()
{
    return new (std::nothrow) KernelRawBuffer();
}

int KernelRawBuffer::SetBuffer(void* data, uint32_t absoluteSize, uint32_t filledSize)
{
    // Checked before the fields change, so a refused call keeps the old memory.
    if (filledSize > absoluteSize)
        throw BasicError_OutOfRange("Can't set filled size to a value above the absolute buffer size.", 1);
    m_data = data;
    m_absolute = absoluteSize;
    m_filled = filledSize;
    return 1;
}

int KernelRawBuffer::SetFilledSize(uint32_t size)
{
    return checkedFilledSize(size, m_absolute, m_filled);
}

int KernelRawBuffer::CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    // Unlike in RawBuffer, both ids give an empty buffer; SetBuffer has to follow.
    if (id != IBuffer::iid() && id != cba::iid_CBA_IBase())
        return 2;
    KernelRawBuffer* created = create();
    if (!created)
        return 0;
    out.assign(static_cast<IBuffer*>(created));
    return 1;
}
