#pragma once
// A front-end's input data as a read-only, seekable IInOutStream.
#include "framework/CBA_BaseComponent.h"
#include "framework/IInOutStream.h"

// The kernel input stream as the handler uses it: a ring buffer with a read offset, a count of
// the bytes available, and seeking of the underlying data.
class KernelInputStream {
public:
    virtual ~KernelInputStream() = default;
    virtual int64_t available() = 0; // negative: no more data
    virtual const uint8_t* bufferStart() = 0;
    virtual uint32_t readOffset() = 0;
    virtual uint32_t bufferLength() = 0;
    virtual int setReadOffset(uint32_t offset) = 0; // 0 on success
    virtual int seek(int64_t offset, int origin) = 0; // 0 on success; origin 0 start, 1 current, 2 end
    virtual int64_t position() = 0;
};

// What the handler reads from: the front-end's current input (decompressing or raw) and its raw
// input.
class StreamHandlerSource {
public:
    virtual ~StreamHandlerSource() = default;
    virtual KernelInputStream* currentInput() = 0;
    virtual KernelInputStream* rawInput() = 0;
};

class StreamHandler : public IInOutStream, public CBA_BaseComponent {
public:
    static StreamHandler* create(StreamHandlerSource* source);

    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    int Open(const char* name) override;
    int ReadBuffer(PtrOf<IBuffer>) override { return 1; }
    int WriteBuffer(PtrOf<IBuffer>) override { return 1; }
    int64_t Seek(int64_t offset, int origin) override;
    void Close() override { m_open = false; }
    bool IsReadable() override { return m_direction == 0 || m_direction == 2; }
    bool IsWritable() override { return m_direction == 1 || m_direction == 2; }
    bool IsSeekable() override { return true; }
    bool IsOpen() override { return m_open; }
    int64_t GetSize() override;
    int64_t Tell() override { return m_position; }
    uint32_t Read(void* buffer, uint32_t count) override;
    int ReadReserved1() override { return 1; }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    void WriteByte(char) override { }
    void Flush() override { }
    void ReadReserved2() override { }

private:
    explicit StreamHandler(StreamHandlerSource* source);
    ~StreamHandler() override = default;

    void checkUsable();

    int m_direction { 0 };
    bool m_open { true };
    StreamHandlerSource* m_source;
    int64_t m_position { 0 };
};
