/*
 * Presents a caller's block of memory as a write-only stream that is open from the start. Reading
 * and seeking throw, and Open, Close and Flush change nothing.
 */
#pragma once
// Fixed-size memory output stream the writers give a compressor.
#include "framework/CBA_BaseComponent.h"
#include "framework/IInOutStream.h"

class BufStream : public CBA_BaseComponent, public IInOutStream {
public:
    static BufStream* create();

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    // The stream keeps the address without taking ownership: the memory must outlive the writes,
    // and FinalRelease does not free it. Calling this again starts over at position zero.
    void setBuffer(void* address, uint32_t capacity);

    int Open(const char*) override { return 1; }
    int ReadBuffer(PtrOf<IBuffer>) override;
    int WriteBuffer(PtrOf<IBuffer> buffer) override;
    int64_t Seek(int64_t, int) override;
    void Close() override { }
    bool IsReadable() override { return false; }
    bool IsWritable() override { return true; }
    bool IsSeekable() override { return false; }
    bool IsOpen() override { return true; }
    // Size and position are the same number, since writing only appends; it is the count of bytes
    // written since setBuffer.
    int64_t GetSize() override { return m_position; }
    int64_t Tell() override { return m_position; }
    uint32_t Read(void*, uint32_t) override { throw InOutStreamException_NotSupported(); }
    int ReadReserved1() override { throw InOutStreamException_NotSupported(); }
    uint32_t Write(const void* data, uint32_t count) override;
    void WriteByte(char c) override { Write(&c, 1); }
    void Flush() override { }
    void ReadReserved2() override { throw InOutStreamException_NotSupported(); }

private:
    BufStream();
    ~BufStream() override = default;

    uint8_t* m_buffer { nullptr };
    uint32_t m_capacity { 0 };
    uint32_t m_position { 0 };
};
