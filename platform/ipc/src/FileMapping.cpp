/*
 * Creates shared memory and file mappings and maps views of them with mmap. Both
 * CreateFileMappingW overloads and OpenFileMappingW put a MappingObject behind a handle with
 * access rights; MapViewOfFile checks a request against those rights and the object's protection,
 * maps the descriptor and enters the view in a process-wide table keyed by address.
 * UnmapViewOfFile needs that entry to know the length. A view holds its own reference to the data,
 * so handles and views may be closed in either order.
 */
#include "SharedRegion.h"

#include "plat/ProcessWide.h"
#include "plat/Errors.h"
#include "plat/FileMapping.h"

#include <cerrno>
#include <fcntl.h>
#include <limits>
#include <map>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::detail {

namespace {

// The mapping's own reference to a mapped file: a descriptor of the same open file.
class MappedFileRef {
public:
    explicit MappedFileRef(int fd) : m_fd(fd) { }
    ~MappedFileRef() { ::close(m_fd); }
    MappedFileRef(const MappedFileRef&) = delete;
    MappedFileRef& operator=(const MappedFileRef&) = delete;
    int Fd() const { return m_fd; }

private:
    int m_fd;
};

// A page-file mapping (a shared region) or a mapping of a file.
class MappingObject final : public KernelObject {
public:
    // Each constructor sets exactly one of m_region and m_file, and the accessors below pick their
    // source by testing m_file.
    explicit MappingObject(std::shared_ptr<SharedRegion> region) : m_region(std::move(region)) {}
    MappingObject(std::shared_ptr<MappedFileRef> file, std::uint64_t size, DWORD protect)
        : m_file(std::move(file)), m_size(size), m_protect(protect)
    {
    }
    ObjectKind Kind() const override { return ObjectKind::FileMapping; }
    bool CanWait() const override { return false; }
    bool CheckLocked(bool&) override { return false; }

    bool OfFile() const { return m_file != nullptr; }
    int Fd() const { return m_file ? m_file->Fd() : m_region->DataFd(); }
    std::uint64_t DataOffset() const { return m_file ? 0 : m_region->DataOffset(); }
    std::uint64_t Size() const { return m_file ? m_size : m_region->DataSize(); }
    DWORD Protect() const { return m_file ? m_protect : m_region->Block().protect; }
    // What a view holds to keep the mapping's data alive.
    std::shared_ptr<const void> Data() const
    {
        if (m_file)
            return m_file;
        return m_region;
    }

private:
    std::shared_ptr<SharedRegion> m_region;
    std::shared_ptr<MappedFileRef> m_file;
    std::uint64_t m_size { 0 };
    DWORD m_protect { 0 };
};

// munmap needs the length, which callers of UnmapViewOfFile do not pass.
struct View {
    std::shared_ptr<const void> data; // the view keeps the object alive
    std::size_t length { 0 };
};

struct Views {
    std::mutex mutex;
    std::map<std::uintptr_t, View> views;
};

Views& TheViews()
{
    static auto* views = plat::Kept(new Views);
    return *views;
}

// View offsets must be multiples of this: 65536 is accepted, 4096 is refused even where it is a
// page boundary.
constexpr std::uint64_t kGranularity = 65536;

} // namespace

} // namespace plat::detail

namespace plat {

using namespace detail;

// Page-file mappings only: `file` must be INVALID_HANDLE_VALUE, and a zero size is refused as
// there is no file to take one from. Mappings of files go through the overload taking a File.
HANDLE CreateFileMappingW(HANDLE file, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow,
                          const wchar_t* name) noexcept
{
    try {
        if (file != INVALID_HANDLE_VALUE) {
            SetError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (protect != PAGE_READONLY && protect != PAGE_READWRITE) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // High 1 and low 0 make 4294967296 bytes; the cast widens the high half first, as a 32-bit
        // value cannot be shifted by 32.
        std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
        if (size == 0) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // Stores the protection in the shared block, where OpenFileMappingW and MapViewOfFile read
        // it later.
        auto init = [&](SharedBlock& b, LONG&) {
            b.protect = protect;
            return true;
        };
        std::shared_ptr<SharedRegion> region;
        bool existed = false;
        if (name && *name) {
            ObjectName parsed;
            LONG error = 0;
            if (!ParseObjectName(name, parsed, error)) {
                SetError(error);
                return nullptr;
            }
            region = SharedRegion::Named(parsed, ObjectKind::FileMapping, true, size, init, existed);
        } else {
            region = SharedRegion::Anonymous(ObjectKind::FileMapping, size, init);
        }
        if (!region)
            return nullptr;
        // Taken from the block and not from `protect`: if the name exists with a PAGE_READONLY
        // block, a caller asking for PAGE_READWRITE gets a handle with FILE_MAP_READ.
        DWORD access = region->Block().protect == PAGE_READWRITE ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ;
        HANDLE h = InsertHandle(std::make_shared<MappingObject>(std::move(region)), access);
        // Success sets the last error too, since ERROR_ALREADY_EXISTS next to a valid handle is
        // how a caller learns that it shares an older mapping.
        if (h)
            SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

void GetSystemInfo(SYSTEM_INFO* info) noexcept
{
    if (!info)
        return;
    const long page = ::sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->dwAllocationGranularity = static_cast<DWORD>(kGranularity);
}

// Maps a regular file. The requested size may exceed the file's only with a writable protection,
// and then the file itself is grown before the mapping exists.
HANDLE CreateFileMappingW(
    const File& file, DWORD protect, DWORD maximumSizeHigh, DWORD maximumSizeLow, const wchar_t* name) noexcept
{
    try {
        const int fd = file.Descriptor();
        struct stat info { };
        const int flags = fd >= 0 ? ::fcntl(fd, F_GETFL) : -1;
        if (flags < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            SetError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        if (name && *name) {
            SetError(ERROR_INVALID_PARAMETER); // mappings of files are unnamed
            return nullptr;
        }
        bool writes = false;
        switch (protect) {
        case PAGE_READONLY:
        case PAGE_EXECUTE_READ:
            break;
        case PAGE_READWRITE:
        case PAGE_EXECUTE_READWRITE:
            writes = true;
            break;
        default:
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // mmap needs a readable descriptor even for writing, so O_WRONLY is refused for every
        // protection; shared writable views need O_RDWR.
        const int mode = flags & O_ACCMODE;
        if (mode == O_WRONLY || (writes && mode != O_RDWR)) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        const auto fileSize = static_cast<std::uint64_t>(info.st_size);
        std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
        // Zero asks for the whole file at its present length; the test after it catches an empty
        // file, which has nothing to map.
        if (size == 0)
            size = fileSize;
        if (size == 0) {
            SetError(ERROR_FILE_INVALID);
            return nullptr;
        }
        // For a 1000-byte file and a size of 70000, a read-only request fails and a writable one
        // extends the file to 70000 bytes with zeros. Without that, touching pages wholly past the
        // end of the file would raise SIGBUS.
        if (size > fileSize) {
            if (!writes) {
                SetError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            if (size > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max())) {
                SetError(ERROR_NOT_ENOUGH_MEMORY);
                return nullptr;
            }
            if (::ftruncate(fd, static_cast<off_t>(size)) != 0) {
                const int err = errno;
                SetError(err == ENOSPC || err == EFBIG ? ERROR_DISK_FULL : ErrorFromErrno(err));
                return nullptr;
            }
        }
        // The mapping gets its own descriptor, so the caller may close `file` while handles and
        // views live; close-on-exec keeps it out of programs started by exec.
        const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (own < 0) {
            SetError(ErrorFromErrno(errno));
            return nullptr;
        }
        auto ref = std::make_shared<MappedFileRef>(own);
        const DWORD access = writes ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ;
        HANDLE h = InsertHandle(std::make_shared<MappingObject>(std::move(ref), size, protect), access);
        if (h)
            SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Opens an existing named mapping, hence no size and no init; the inherit flag is ignored.
HANDLE OpenFileMappingW(DWORD desiredAccess, BOOL, const wchar_t* name) noexcept
{
    try {
        if (!name || !*name) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        ObjectName parsed;
        LONG error = 0;
        if (!ParseObjectName(name, parsed, error)) {
            SetError(error);
            return nullptr;
        }
        bool existed = false;
        auto region = SharedRegion::Named(parsed, ObjectKind::FileMapping, false, 0, nullptr, existed);
        if (!region)
            return nullptr;
        if ((desiredAccess & FILE_MAP_WRITE) && region->Block().protect != PAGE_READWRITE) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        HANDLE h = InsertHandle(std::make_shared<MappingObject>(std::move(region)), desiredAccess);
        if (h)
            SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// A request is checked in turn against its own bits, the rights stored with the handle, the
// mapping's protection and the mapping's size; nothing is mapped until all of them agree.
void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) noexcept
{
    try {
        // FILE_MAP_ALL_ACCESS holds the copy bit too; asked for alone, the copy bit makes the view
        // copy-on-write, and its writes then stay in the view.
        const bool copy = (desiredAccess & FILE_MAP_COPY) != 0 && desiredAccess != FILE_MAP_ALL_ACCESS;
        // Copy wins over write: with both bits set, short of FILE_MAP_ALL_ACCESS, the view is
        // private.
        const bool write = !copy && (desiredAccess & FILE_MAP_WRITE) != 0;
        const bool read = (desiredAccess & FILE_MAP_READ) != 0;
        const bool execute = (desiredAccess & FILE_MAP_EXECUTE) != 0;
        if (!write && !read && !copy) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        DWORD access = 0;
        auto object = LookupHandle(mapping, &access);
        if (!object)
            return nullptr;
        if (object->Kind() != ObjectKind::FileMapping) {
            SetError(ERROR_INVALID_HANDLE);
            return nullptr;
        }
        // A handle opened for writing may also read, as on Windows.
        if ((write && !(access & FILE_MAP_WRITE)) || (!write && !(access & (FILE_MAP_READ | FILE_MAP_WRITE)))) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        auto m = std::static_pointer_cast<MappingObject>(object);
        if (copy && !m->OfFile()) {
            SetError(ERROR_INVALID_PARAMETER); // page-file mappings have no copy-on-write views
            return nullptr;
        }
        const DWORD protect = m->Protect();
        const bool writes = protect == PAGE_READWRITE || protect == PAGE_EXECUTE_READWRITE;
        const bool executes = protect == PAGE_EXECUTE_READ || protect == PAGE_EXECUTE_READWRITE;
        // A copy-on-write view passes on a read-only mapping, because its writes never reach the
        // file.
        if ((write && !writes) || (execute && !executes)) {
            SetError(ERROR_ACCESS_DENIED);
            return nullptr;
        }
        std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
        if (offset % kGranularity != 0) {
            SetError(ERROR_MAPPED_ALIGNMENT);
            return nullptr;
        }
        std::uint64_t size = m->Size();
        // Testing the offset first keeps size - offset from wrapping. With size 100000 and offset
        // 65536, 34464 bytes remain: asking for 40000 fails, and asking for 0 maps all 34464.
        if (offset >= size || bytes > size - offset) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::size_t length = bytes ? bytes : static_cast<std::size_t>(size - offset);
        const int prot = PROT_READ | (write || copy ? PROT_WRITE : 0) | (execute ? PROT_EXEC : 0);
        // mmap takes only page-aligned offsets, so a region's data offset must be page-aligned as
        // well as the caller's.
        void* p = ::mmap(nullptr, length, prot, copy ? MAP_PRIVATE : MAP_SHARED, m->Fd(),
            static_cast<off_t>(m->DataOffset() + offset));
        if (p == MAP_FAILED) {
            SetError(ErrorFromErrno(errno) == ERROR_INVALID_FUNCTION ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
            return nullptr;
        }
        auto& v = TheViews();
        std::lock_guard lock(v.mutex);
        // The reference from Data() keeps the region or file descriptor alive after the last
        // handle is closed.
        v.views[reinterpret_cast<std::uintptr_t>(p)] = View { m->Data(), length };
        SetError(ERROR_SUCCESS);
        return p;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// `base` must be the exact address MapViewOfFile returned; null or a pointer into the middle of a
// view gives ERROR_INVALID_ADDRESS.
BOOL UnmapViewOfFile(const void* base) noexcept
{
    View view;
    {
        auto& v = TheViews();
        std::lock_guard lock(v.mutex);
        auto it = v.views.find(reinterpret_cast<std::uintptr_t>(base));
        if (it == v.views.end()) {
            SetError(ERROR_INVALID_ADDRESS);
            return FALSE_;
        }
        // The entry goes before munmap: once the range is free, another thread's mmap may get the
        // same address and enter it here, and a later erase would drop that new entry.
        view = std::move(it->second);
        v.views.erase(it);
    }
    ::munmap(const_cast<void*>(base), view.length);
    return TRUE_; // the region, when this was its last reference, goes outside the lock
}

} // namespace plat
