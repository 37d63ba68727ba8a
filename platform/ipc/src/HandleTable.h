#pragma once
// Kernel objects of this process and the table that gives them handle numbers.
#include "Deadline.h"
#include "Futex.h"

#include "plat/Errors.h"
#include "plat/Handle.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace plat::detail {

enum class ObjectKind : std::uint32_t {
    Event = 1,
    Semaphore = 2,
    Mutex = 3,
    FileMapping = 4,
    Process = 5,
    Thread = 6,
    WaitableTimer = 7
};

class KernelObject {
public:
    virtual ~KernelObject() = default;
    virtual ObjectKind Kind() const = 0;
    virtual bool CanWait() const { return true; }

    // The lock that guards the object's state; a wait for all objects holds several,
    // taken in OrderKey order. false (with the error set) when it cannot be had.
    virtual bool Lock() { return true; }
    virtual void Unlock() {}
    // Under Lock: whether a wait would be satisfied now. A mutex is taken here already;
    // `abandoned` reports that its previous owner ended without releasing it.
    virtual bool CheckLocked(bool& abandoned) = 0;
    // Under Lock, after CheckLocked said yes: takes what a satisfied wait takes.
    virtual void ConsumeLocked() {}
    // Under Lock, after CheckLocked said yes, when the wait does not take the object after all.
    virtual void RollbackLocked(bool /*abandoned*/) {}
    // Word that changes whenever the object may have become signalled, or null.
    virtual WakeWord* Word() { return nullptr; }
    // True when the object can become signalled without its word changing.
    virtual bool NeedsPolling() const { return true; }
    // The same for the same object in every process: the order of locks in a wait for all.
    virtual std::pair<std::uint64_t, std::uint64_t> OrderKey() const
    {
        return { 0, reinterpret_cast<std::uintptr_t>(this) };
    }
    // One object: WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED.
    virtual DWORD WaitOne(const Deadline& deadline);
};

// A new handle for the object with the given access rights (null when the table is full).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object, DWORD access);
// The object behind a handle; null with ERROR_INVALID_HANDLE when the handle is not open.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle, DWORD* access = nullptr);

// Sets the calling thread's last error.
void SetError(LONG code);

// The object behind a handle when it is of `kind` and the handle has every right in
// `needed`; null with ERROR_INVALID_HANDLE or ERROR_ACCESS_DENIED otherwise.
template <class T>
std::shared_ptr<T> LookupAs(HANDLE handle, ObjectKind kind, DWORD needed = 0)
{
    DWORD access = 0;
    auto object = LookupHandle(handle, &access);
    if (!object)
        return nullptr;
    if (object->Kind() != kind) {
        SetError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((access & needed) != needed) {
        SetError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return std::static_pointer_cast<T>(object);
}

} // namespace plat::detail
