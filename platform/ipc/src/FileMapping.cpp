#include "SharedRegion.h"

#include "plat/ProcessWide.h"
#include "plat/Errors.h"
#include "plat/FileMapping.h"

#include <cerrno>
#include <map>
#include <mutex>
#include <sys/mman.h>

namespace plat::detail {

namespace {

class MappingObject final : public KernelObject {
public:
    explicit MappingObject(std::shared_ptr<SharedRegion> region) : m_region(std::move(region)) {}
    ObjectKind Kind() const override { return ObjectKind::FileMapping; }
    bool CanWait() const override { return false; }
    bool CheckLocked(bool&) override { return false; }
    const std::shared_ptr<SharedRegion>& Region() const { return m_region; }

private:
    std::shared_ptr<SharedRegion> m_region;
};

struct View {
    std::shared_ptr<SharedRegion> region; // the view keeps the object alive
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

constexpr std::uint64_t kGranularity = 65536;

} // namespace

} // namespace plat::detail

namespace plat {

using namespace detail;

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
        std::uint64_t size = (static_cast<std::uint64_t>(maximumSizeHigh) << 32) | maximumSizeLow;
        if (size == 0) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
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
        DWORD access = region->Block().protect == PAGE_READWRITE ? FILE_MAP_ALL_ACCESS : FILE_MAP_READ;
        HANDLE h = InsertHandle(std::make_shared<MappingObject>(std::move(region)), access);
        if (h)
            SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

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

void* MapViewOfFile(HANDLE mapping, DWORD desiredAccess, DWORD offsetHigh, DWORD offsetLow, std::size_t bytes) noexcept
{
    try {
        bool write = (desiredAccess & FILE_MAP_WRITE) != 0;
        bool read = (desiredAccess & FILE_MAP_READ) != 0;
        bool copyOnly = (desiredAccess & FILE_MAP_COPY) != 0 && desiredAccess != FILE_MAP_ALL_ACCESS;
        if ((!write && !read) || copyOnly) {
            SetError(ERROR_INVALID_PARAMETER); // copy-on-write views are not supported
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
        const auto& region = m->Region();
        std::uint64_t offset = (static_cast<std::uint64_t>(offsetHigh) << 32) | offsetLow;
        if (offset % kGranularity != 0) {
            SetError(ERROR_MAPPED_ALIGNMENT);
            return nullptr;
        }
        std::uint64_t size = region->DataSize();
        if (offset >= size || bytes > size - offset) {
            SetError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        std::size_t length = bytes ? bytes : static_cast<std::size_t>(size - offset);
        int prot = PROT_READ | (write ? PROT_WRITE : 0);
        void* p = ::mmap(nullptr, length, prot, MAP_SHARED, region->DataFd(),
                         static_cast<off_t>(region->DataOffset() + offset));
        if (p == MAP_FAILED) {
            SetError(ErrorFromErrno(errno) == ERROR_INVALID_FUNCTION ? ERROR_NOT_ENOUGH_MEMORY : ErrorFromErrno(errno));
            return nullptr;
        }
        auto& v = TheViews();
        std::lock_guard lock(v.mutex);
        v.views[reinterpret_cast<std::uintptr_t>(p)] = View { region, length };
        SetError(ERROR_SUCCESS);
        return p;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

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
        view = std::move(it->second);
        v.views.erase(it);
    }
    ::munmap(const_cast<void*>(base), view.length);
    return TRUE_; // the region, when this was its last reference, goes outside the lock
}

} // namespace plat
