#include "HandleTable.h"

#include "plat/Errors.h"
#include "plat/ProcessWide.h"
#include "plat/Sync.h"

#include <mutex>
#include <unordered_map>

namespace plat::detail {

namespace {

struct Entry {
    std::shared_ptr<KernelObject> object;
    DWORD access { 0 };
};

struct Table {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Entry> entries;
    std::uintptr_t next { 0x100 };
};

// Never destroyed: handles stay valid while static destructors of other code run. One table
// for the process: a handle is valid in every module, and a library that is loaded and unloaded
// again and again leaves no table of its own behind each time. A module closes the handles it
// made before it is unloaded (their objects hold its code).
Table& TheTable()
{
    static Table& table = ProcessWide<Table>("plat.ipc.handles");
    return table;
}

} // namespace

void SetError(LONG code)
{
    plat::SetLastError(static_cast<DWORD>(code));
}

HANDLE InsertHandle(std::shared_ptr<KernelObject> object, DWORD access)
{
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    // Multiples of 4, as Windows hands them out; values below 2^32 so "%lu" shows them whole.
    for (int tries = 0; tries < 1 << 20; ++tries) {
        std::uintptr_t value = t.next;
        t.next = t.next >= 0xFFFFFF00u ? 0x100 : t.next + 4;
        if (t.entries.count(value) == 0) {
            t.entries.emplace(value, Entry { std::move(object), access });
            return reinterpret_cast<HANDLE>(value);
        }
    }
    SetError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, DWORD* access)
{
    auto& t = TheTable();
    std::lock_guard lock(t.mutex);
    auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
    if (it == t.entries.end()) {
        SetError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (access)
        *access = it->second.access;
    return it->second.object;
}

} // namespace plat::detail

namespace plat {

BOOL CloseHandle(HANDLE handle) noexcept
{
    std::shared_ptr<detail::KernelObject> last;
    {
        auto& t = detail::TheTable();
        std::lock_guard lock(t.mutex);
        auto it = t.entries.find(reinterpret_cast<std::uintptr_t>(handle));
        if (it == t.entries.end()) {
            detail::SetError(ERROR_INVALID_HANDLE);
            return FALSE_;
        }
        last = std::move(it->second.object);
        t.entries.erase(it);
    }
    // The object may go now, outside the table's lock (it takes locks of its own).
    last.reset();
    return TRUE_;
}

} // namespace plat
