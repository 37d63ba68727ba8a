#include <filesystem>
#include <system_error>

#include "plat/AccessRights.h"
#include "plat/Errors.h"
#include "plat/File.h"
#include "plat/FileMapping.h"
#include "plat/Text.h"
#include "quorb/Exceptions.h"
#include "quorb/Namespace.h"
#include "quorb/io/File.h"
#include "quorb/logging/Logging.h"

namespace quorb::nio {

// A view of a mapped file. Writes are refused by its read-only flag before memory is touched.
class MappedBuffer : public virtual io::IMappedBuffer, public virtual ByteBuffer {
public:
    MappedBuffer(std::uint8_t* viewStart, std::uint64_t viewOffset, std::uint64_t length, bool readOnly)
        : Buffer(viewStart + viewOffset, length)
        , ByteBuffer(viewStart + viewOffset, length)
        , m_viewOffset(viewOffset)
        , m_readOnly(readOnly)
    {
    }

    ~MappedBuffer() override
    {
        std::uint8_t* storage = static_cast<std::uint8_t*>(GetArray().data);
        if (!storage)
            return;
        if (!plat::UnmapViewOfFile(storage - m_viewOffset)) {
            // Reported, never thrown out of a destructor.
            logging::variadic_log log { &io::CurrentNS::NS().Logger(), 400, "File", nullptr, 0 };
            log("Unmapping failed! System error %d", static_cast<int>(plat::GetLastError()));
        }
    }

    MappedBuffer& Self() override { return *this; }

    IByteBuffer& Put(IByteConstBuffer& source, std::uint64_t count) override
    {
        CheckWritable();
        return ByteBuffer::Put(source, count);
    }
    IByteBuffer& Put(const void* source, std::uint64_t length) override
    {
        CheckWritable();
        return ByteBuffer::Put(source, length);
    }
    IByteBuffer& Put(std::uint64_t index, std::uint8_t value) override
    {
        CheckWritable();
        return ByteBuffer::Put(index, value);
    }

private:
    void CheckWritable() const
    {
        if (m_readOnly)
            throw InvalidOperationException("Invalid write on read-only memory");
    }

    std::uint64_t m_viewOffset;
    bool m_readOnly;
};

} // namespace quorb::nio

namespace quorb::io {

namespace {

struct ModeRow {
    plat::DWORD access;
    bool readOnly;
};

constexpr ModeRow kModes[] = {
    { plat::FILE_MAP_READ, true },
    { plat::FILE_MAP_WRITE, false },
    // Copy-on-write: changes stay private to the view.
    { plat::FILE_MAP_COPY, true },
    { plat::FILE_MAP_EXECUTE | plat::FILE_MAP_READ, true },
    { plat::FILE_MAP_EXECUTE | plat::FILE_MAP_READ | plat::FILE_MAP_WRITE, false },
};

constexpr std::uint64_t kTwoGiB = std::uint64_t { 1 } << 31;

// The file's descriptor as a platform file for one call, without taking it over.
class Borrowed {
public:
    explicit Borrowed(int fd) : m_file(fd) { }
    ~Borrowed() { m_file.Release(); }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    plat::File& operator*() { return m_file; }
    plat::File* operator->() { return &m_file; }

private:
    plat::File m_file;
};

void RemoveFile(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

} // namespace

std::uint64_t File::Granularity()
{
    plat::SYSTEM_INFO info;
    plat::GetSystemInfo(&info);
    return info.dwAllocationGranularity;
}

void File::FailAndRemove(const char* message, unsigned int code)
{
    plat::File(m_fd).Close();
    m_fd = -1;
    RemoveFile(m_path);
    throw SystemException(code, message, nullptr);
}

File::File(const char* path, std::uint64_t size) : m_size(size)
{
    plat::File file;
    if (path) {
        m_path = path;
        file = plat::CreateFileW(plat::FromUtf8(m_path).c_str(), plat::GENERIC_READ | plat::GENERIC_WRITE,
            0, plat::CREATE_ALWAYS, plat::FILE_ATTRIBUTE_NORMAL);
    } else {
        plat::SetLastError(plat::ERROR_INVALID_HANDLE);
    }
    if (!file.IsValid())
        throw SystemException(plat::GetLastError(), "Invalid file handle!", nullptr);
    m_fd = file.Release();
    Borrowed handle(m_fd);
    // The size is a signed 32-bit distance: 2 GiB and more cannot be set.
    if (size >= kTwoGiB)
        FailAndRemove("SetFilePointer failed!", plat::ERROR_NEGATIVE_SEEK);
    if (!handle->Seek(static_cast<plat::LONGLONG>(size), plat::FILE_BEGIN))
        FailAndRemove("SetFilePointer failed!", plat::GetLastError());
    if (!handle->SetEnd())
        FailAndRemove("SetEndOfFile failed!", plat::GetLastError());
    // Read, write and execute: every mode of Map can take its view of the one mapping. An empty
    // file cannot be mapped (ERROR_FILE_INVALID).
    m_mapping
        = plat::CreateFileMappingW(*handle, plat::PAGE_EXECUTE_READWRITE, 0, static_cast<plat::DWORD>(size), nullptr);
    if (!m_mapping)
        FailAndRemove("CreateFileMapping failed!", plat::GetLastError());
}

File::~File()
{
    if (m_mapping)
        plat::CloseHandle(m_mapping);
    if (m_fd >= 0)
        plat::File(m_fd).Close();
    if (!m_path.empty())
        RemoveFile(m_path);
}

IMappedBuffer* File::Map(int mode, std::uint64_t offset, std::uint32_t length)
{
    const std::uint64_t granularity = Granularity();
    const std::uint64_t viewOffset = offset % granularity;
    const std::uint64_t viewStart = offset - viewOffset;
    if (mode < 0 || mode >= static_cast<int>(std::size(kModes)))
        throw SystemException(0xFFFFFFFFu, "Required file mapping mode does not exist!", nullptr);
    // The whole 64-bit range is checked: a view never reaches another part of the file or
    // past its end.
    if (length == 0 || offset > m_size || length > m_size - offset)
        throw SystemException(static_cast<unsigned int>(plat::ERROR_ACCESS_DENIED), "MapViewOfFile failed!", nullptr);
    const ModeRow& row = kModes[mode];
    void* view = plat::MapViewOfFile(m_mapping, row.access, static_cast<plat::DWORD>(viewStart >> 32),
        static_cast<plat::DWORD>(viewStart), static_cast<std::size_t>(viewOffset + length));
    if (!view)
        throw SystemException(static_cast<unsigned int>(plat::GetLastError()), "MapViewOfFile failed!", nullptr);
    try {
        return new (true) nio::MappedBuffer(static_cast<std::uint8_t*>(view), viewOffset, length, row.readOnly);
    } catch (...) {
        plat::UnmapViewOfFile(view);
        throw;
    }
}

std::uint32_t File::GetFileSize() const
{
    Borrowed handle(m_fd);
    plat::LONGLONG size = 0;
    if (!handle->GetSize(&size))
        return 0;
    return static_cast<std::uint32_t>(size);
}

} // namespace quorb::io
