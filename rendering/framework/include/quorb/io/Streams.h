#pragma once
// The stream vocabulary of the framework and the two unbuffered file streams.
#include <cstdint>

#include "quorb/Comparison.h"
#include "quorb/IObject.h"
#include "quorb/RurorExport.h"
#include "quorb/nio/Buffers.h"

namespace quorb::io {

using stream_size = std::uint32_t;

enum file_share_type { share_none = 0, share_read = 1, share_write = 2, share_read_write = 3 };

enum file_mode_type : int {
    mode_create = 0,
    mode_create_new = 1,
    mode_open = 2,
    mode_open_or_create = 3,
    mode_append = 4,
    mode_truncate = 5,
};

class QUORB_API IIOBase : public extends<IObject> {
public:
    virtual bool IsBad() const = 0;
    virtual bool IsEndOfStream() const = 0;
};

class QUORB_API ICloseable : public extends<IIOBase> {
public:
    virtual void Close() = 0;
};

class QUORB_API ISeekable : public extends<IIOBase> {
public:
    enum seek_origin_type : int { origin_current = 0, origin_begin = 1, origin_end = 2 };
    virtual std::uint64_t Length() = 0;
    virtual std::uint64_t Position() = 0;
    // Returns the new absolute position.
    virtual std::uint64_t Seek(std::int64_t offset, seek_origin_type origin) = 0;
};

class QUORB_API IFlushable : public extends<IIOBase> {
public:
    virtual void Flush() = 0;
};

class QUORB_API IInputStream : public extends<ICloseable> {
public:
    virtual stream_size Available() = 0;
    virtual void Mark(stream_size readLimit) = 0;
    virtual bool IsMarkSupported() const = 0;
    virtual void Reset() = 0;
    virtual stream_size Skip(stream_size count) = 0;
    virtual stream_size Read(nio::IBuffer& buffer, stream_size count) = 0;
    virtual stream_size Read(const qel_array_type<void>& array) = 0;
    virtual stream_size Read(void* destination, stream_size count) = 0;
};

class QUORB_API IOutputStream : public extends<ICloseable, IFlushable> {
public:
    virtual stream_size Write(nio::IConstBuffer& buffer, stream_size count) = 0;
    virtual stream_size Write(const qel_array_type<const void>& array) = 0;
    virtual stream_size Write(const void* source, stream_size count) = 0;
};

class QUORB_API IInputFileStream : public extends<IInputStream, ISeekable> { };
class QUORB_API IOutputFileStream : public extends<IOutputStream, ISeekable> { };

// The handle-owning part of both file streams. A failing system call sets the error flag,
// logs "System error" in "quorb.io" at level 200 and throws: ObjectDisposedException for a
// closed handle, IOException with the system's code and text otherwise.
class QUORB_API FileBaseStream : public virtual ISeekable, public virtual ICloseable {
public:
    ~FileBaseStream() override;
    FileBaseStream(const FileBaseStream&) = delete;
    FileBaseStream& operator=(const FileBaseStream&) = delete;

    std::uint64_t Length() override;
    std::uint64_t Position() override;
    std::uint64_t Seek(std::int64_t offset, seek_origin_type origin) override;
    void Close() override;
    bool IsBad() const override { return m_error; }
    bool IsEndOfStream() const override { return m_endOfStream; }

protected:
    // Takes over an open file descriptor (-1 when the open failed: raises the last error).
    explicit FileBaseStream(int fd);
    [[noreturn]] void RaiseLastError();
    int Descriptor() const { return m_fd; }
    void SetEndOfStream(bool value) { m_endOfStream = value; }

private:
    int m_fd { -1 };
    bool m_endOfStream { false };
    bool m_error { false };
};

class QUORB_API InputFileStream : public virtual IInputFileStream, public virtual FileBaseStream {
public:
    // path: UTF-8; the file must exist.
    InputFileStream(const char* path, file_share_type share);

    stream_size Available() override;
    void Mark(stream_size readLimit) override;
    bool IsMarkSupported() const override { return true; }
    void Reset() override;
    stream_size Skip(stream_size count) override;
    stream_size Read(nio::IBuffer& buffer, stream_size count) override;
    stream_size Read(const qel_array_type<void>& array) override;
    stream_size Read(void* destination, stream_size count) override;

private:
    std::uint64_t m_markPosition { 0 };
};

class QUORB_API OutputFileStream : public virtual IOutputFileStream, public virtual FileBaseStream {
public:
    OutputFileStream(const char* path, file_mode_type mode, file_share_type share);

    stream_size Write(nio::IConstBuffer& buffer, stream_size count) override;
    stream_size Write(const qel_array_type<const void>& array) override;
    stream_size Write(const void* source, stream_size count) override;
    void Flush() override;
};

// Read-ahead reader over an InputFileStream it owns, refilled in blocks of the buffer size.
class QUORB_API BufferedInputFileStream : public virtual IInputFileStream {
public:
    BufferedInputFileStream(const char* filePath, std::uint64_t buffSize);
    ~BufferedInputFileStream() override;
    BufferedInputFileStream(const BufferedInputFileStream&) = delete;
    BufferedInputFileStream& operator=(const BufferedInputFileStream&) = delete;

    stream_size Read(void* destination, stream_size count) override;
    stream_size Available() override;
    std::uint64_t Position() override;
    std::uint64_t Length() override { return m_length; }
    std::uint64_t Seek(std::int64_t offset, seek_origin_type origin) override;
    void Close() override;
    bool IsBad() const override;
    bool IsEndOfStream() const override;
    bool IsMarkSupported() const override { return false; }
    void Mark(stream_size readLimit) override;
    void Reset() override;
    stream_size Skip(stream_size count) override;
    stream_size Read(const qel_array_type<void>& array) override;
    stream_size Read(nio::IBuffer& buffer, stream_size count) override;

private:
    void Refill();

    IInputFileStream* m_inner { nullptr };
    std::uint64_t m_innerPosition { 0 };
    std::uint64_t m_length { 0 };
    std::uint8_t* m_buffer { nullptr };
    std::uint64_t m_bufferSize { 0 };
    std::uint8_t* m_current { nullptr };
    std::uint32_t m_remaining { 0 };
};

} // namespace quorb::io
