#pragma once
// File-backed scratch memory: a file of a given size, created with no sharing, with views of
// any byte range handed out as mapped byte buffers. The file is deleted with the object.
#include <cstdint>
#include <string>

#include "quorb/IObject.h"
#include "quorb/RurorExport.h"
#include "quorb/nio/Buffers.h"

namespace quorb::io {

class QUORB_API IMappedBuffer : public extends<nio::IByteBuffer> {
public:
    IMappedBuffer& Self() override = 0;
};

class QUORB_API IFile : public extends<IObject> {
public:
    enum map_mode_type {
        map_read = 0,
        map_write = 1,
        map_copy = 2,
        map_read_execute = 3,
        map_read_write_execute = 4,
    };

    // A new view of [offset, offset + length), owned by the caller.
    virtual IMappedBuffer* Map(int mode, std::uint64_t offset, std::uint32_t length) = 0;
    virtual IFile& Self() = 0;
    // The low 32 bits of the file's size.
    virtual std::uint32_t GetFileSize() const = 0;
    virtual const void* Reserved1() const = 0;
    virtual const void* Reserved2() const = 0;
};

class QUORB_API File : public virtual IFile {
public:
    // Creates (or truncates) the file at `path` (UTF-8) with `size` bytes. Sizes of 2 GiB and
    // more are refused ("SetFilePointer failed!"), an empty file cannot be mapped
    // ("CreateFileMapping failed!"); a failed construction leaves no file behind.
    File(const char* path, std::uint64_t size);
    ~File() override;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // A view whose offset or end lies beyond the file is refused ("MapViewOfFile failed!").
    IMappedBuffer* Map(int mode, std::uint64_t offset, std::uint32_t length) override;
    IFile& Self() override { return *this; }
    std::uint32_t GetFileSize() const override;
    const void* Reserved1() const override { return nullptr; }
    const void* Reserved2() const override { return nullptr; }

    // The system's allocation granularity: view starts are multiples of it.
    static std::uint64_t Granularity();

private:
    [[noreturn]] void FailAndRemove(const char* message, unsigned int code);

    int m_fd { -1 };
    // The file's mapping (a platform handle), from which every view is taken.
    void* m_mapping { nullptr };
    std::uint64_t m_size { 0 };
    std::string m_path;
};

} // namespace quorb::io
