/*
 * Declares a byte stream that moves data through an IBuffer or through a raw pointer and count,
 * with queries for what the stream supports.
 */
#pragma once
// A sequential, optionally seekable byte stream.
#include "framework/CBA_IBase.h"
#include "framework/IBuffer.h"

class IInOutStream : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual int Open(const char* name) = 0;
    virtual int ReadBuffer(PtrOf<IBuffer> buffer) = 0;
    virtual int WriteBuffer(PtrOf<IBuffer> buffer) = 0;
    // origin: 0 start, 1 current, 2 end; answers the new position.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    virtual void Close() = 0;
    virtual bool IsReadable() = 0;
    virtual bool IsWritable() = 0;
    virtual bool IsSeekable() = 0;
    virtual bool IsOpen() = 0;
    // Sizes and positions are signed 64-bit while one Read or Write counts in 32 bits, so 5 GB of
    // data takes at least two calls.
    virtual int64_t GetSize() = 0;
    virtual int64_t Tell() = 0;
    virtual uint32_t Read(void* buffer, uint32_t count) = 0;
    virtual int ReadReserved1() = 0;
    virtual uint32_t Write(const void* data, uint32_t count) = 0;
    virtual void WriteByte(char c) = 0;
    virtual void Flush() = 0;
    virtual void ReadReserved2() = 0;

protected:
    ~IInOutStream() = default;
};

using PtrOf_IInOutStream = PtrOf<IInOutStream>;
