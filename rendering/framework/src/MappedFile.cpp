#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "plat/AccessRights.h"
#include "plat/Errors.h"
#include "plat/File.h"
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
        if (::munmap(storage - m_viewOffset, m_viewOffset + Capacity()) != 0) {
            // Reported, never thrown out of a destructor.
            logging::variadic_log log { &io::CurrentNS::NS().Logger(), 400, "File", nullptr, 0 };
            log("Unmapping failed! System error %d", plat::ErrorFromErrno(errno));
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
    int protection;
    int sharing;
    bool readOnly;
};

constexpr ModeRow kModes[] = {
    { PROT_READ, MAP_SHARED, true },
    { PROT_READ | PROT_WRITE, MAP_SHARED, false },
    // Copy-on-write: changes stay private to the view.
    { PROT_READ | PROT_WRITE, MAP_PRIVATE, true },
    { PROT_READ | PROT_EXEC, MAP_SHARED, true },
    { PROT_READ | PROT_WRITE | PROT_EXEC, MAP_SHARED, false },
};

constexpr std::uint64_t kTwoGiB = std::uint64_t { 1 } << 31;

} // namespace

std::uint64_t File::Granularity()
{
    const long size = ::sysconf(_SC_PAGESIZE);
    return size > 0 ? static_cast<std::uint64_t>(size) : 4096;
}

void File::FailAndRemove(const char* message, unsigned int code)
{
    ::close(m_fd);
    m_fd = -1;
    ::unlink(m_path.c_str());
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
    // The size is a signed 32-bit distance: 2 GiB and more cannot be set.
    if (size >= kTwoGiB)
        FailAndRemove("SetFilePointer failed!", plat::ERROR_NEGATIVE_SEEK);
    if (::ftruncate(m_fd, static_cast<off_t>(size)) != 0)
        FailAndRemove("SetEndOfFile failed!", plat::ErrorFromErrno(errno));
    // An empty file cannot be mapped (ERROR_FILE_INVALID).
    if (size == 0)
        FailAndRemove("CreateFileMapping failed!", 1006);
}

File::~File()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_path.empty())
        ::unlink(m_path.c_str());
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
    void* view = ::mmap(nullptr, viewOffset + length, row.protection, row.sharing, m_fd,
        static_cast<off_t>(viewStart));
    if (view == MAP_FAILED)
        throw SystemException(static_cast<unsigned int>(plat::ErrorFromErrno(errno)), "MapViewOfFile failed!", nullptr);
    try {
        return new (true) nio::MappedBuffer(static_cast<std::uint8_t*>(view), viewOffset, length, row.readOnly);
    } catch (...) {
        ::munmap(view, viewOffset + length);
        throw;
    }
}

std::uint32_t File::GetFileSize() const
{
    struct stat info {};
    if (::fstat(m_fd, &info) != 0)
        return 0;
    return static_cast<std::uint32_t>(info.st_size);
}

} // namespace quorb::io
