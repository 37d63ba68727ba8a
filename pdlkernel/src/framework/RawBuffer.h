/*
 * Declares an owning and a non-owning byte buffer behind one interface, so code that reads address
 * and sizes works with either. Both are made by create, which returns null when memory runs out,
 * and are deleted by FinalRelease.
 */
#pragma once
#include "framework/CBA_BaseComponent.h"
#include "framework/IBuffer.h"

#include <memory>

// Buffer owning its memory.
class RawBuffer : public CBA_BaseComponent, public IBuffer, public IFactory {
public:
    static RawBuffer* create();

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    int Fill(const void* source, uint32_t length) override;
    // The address is valid until the next Allocate or the end of the buffer, and null while
    // nothing is allocated.
    void* GetAddress() override { return m_data.get(); }
    uint32_t GetFilledSize() override { return m_filled; }
    int SetFilledSize(uint32_t size) override;
    uint32_t GetAbsoluteSize() override { return m_absolute; }
    int Allocate(uint32_t length) override;
    int CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;

private:
    RawBuffer();
    ~RawBuffer() override = default;

    std::unique_ptr<unsigned char[]> m_data;
    uint32_t m_absolute { 0 };
    // Bytes in use, at most m_absolute.
    uint32_t m_filled { 0 };
};

// Buffer over memory the kernel manages elsewhere; it never allocates or frees.
class KernelRawBuffer : public CBA_BaseComponent, public IBuffer, public IFactory {
public:
    static KernelRawBuffer* create();

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    int SetBuffer(void* data, uint32_t absoluteSize, uint32_t filledSize);

    // Filling and allocating are refused with 0; the bytes change only through their address.
    int Fill(const void*, uint32_t) override { return 0; }
    void* GetAddress() override { return m_data; }
    uint32_t GetFilledSize() override { return m_filled; }
    int SetFilledSize(uint32_t size) override;
    uint32_t GetAbsoluteSize() override { return m_absolute; }
    int Allocate(uint32_t) override { return 0; }
    int CreateInstance(const CBA_UUID& id, PtrOf<CBA_IBase>& out) override;

private:
    KernelRawBuffer();
    ~KernelRawBuffer() override = default;

    // Not freed here, so the memory has to outlive the use of this buffer.
    void* m_data { nullptr };
    uint32_t m_absolute { 0 };
    uint32_t m_filled { 0 };
};
