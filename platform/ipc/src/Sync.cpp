/*
 * Implements the calls that create, open, signal and release events, semaphores and mutexes, named
 * ones being shared between processes. Creating and opening go through two templates that parse
 * the name, get a SharedRegion, wrap it in a kernel object and insert a handle for it. Events and
 * semaphores keep their state in the SharedBlock under its state lock; a mutex is a robust pthread
 * mutex in the same block. Signalling changes the state first and bumps the block's word
 * afterwards, which is what sleeping waiters watch.
 */
#include "SyncObjects.h"

#include "plat/Errors.h"
#include "plat/Sync.h"

#include <cerrno>

namespace plat::detail {

namespace {

// Parses `name` for Create*: false with the error set when refused; `named` false for none.
bool NameForCreate(const wchar_t* name, ObjectName& parsed, bool& named)
{
    // Null and the empty string both ask for an unnamed object, which is no error here;
    // NameForOpen refuses both, for only a name can find an existing object.
    named = name && *name;
    if (!named)
        return true;
    LONG error = 0;
    if (!ParseObjectName(name, parsed, error)) {
        SetError(error);
        return false;
    }
    return true;
}

bool NameForOpen(const wchar_t* name, ObjectName& parsed)
{
    if (!name || !*name) {
        SetError(ERROR_INVALID_PARAMETER);
        return false;
    }
    LONG error = 0;
    if (!ParseObjectName(name, parsed, error)) {
        SetError(error);
        return false;
    }
    return true;
}

// `owned` is set by `init` when the new object is a mutex the calling thread took.
template <class Object>
HANDLE CreateObject(const wchar_t* name, ObjectKind kind, DWORD access, const SharedRegion::Init& init,
                    const bool* owned = nullptr) noexcept
{
    try {
        ObjectName parsed;
        bool named = false;
        if (!NameForCreate(name, parsed, named))
            return nullptr;
        bool existed = false;
        auto region = named ? SharedRegion::Named(parsed, kind, true, 0, init, existed)
                            : SharedRegion::Anonymous(kind, 0, init);
        if (!region)
            return nullptr;
        // `init` runs only for a new block, so `*owned` stays false when the object already
        // existed. The pin has to come before the region is moved into the object.
        if (owned && *owned)
            region->Pin();
        HANDLE h = InsertHandle(std::make_shared<Object>(std::move(region)), access);
        // Finding an existing object still succeeds; the error code alone tells the caller that
        // its initial values were not used.
        if (h)
            SetError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

template <class Object>
HANDLE OpenObject(const wchar_t* name, ObjectKind kind, DWORD access) noexcept
{
    try {
        ObjectName parsed;
        if (!NameForOpen(name, parsed))
            return nullptr;
        bool existed = false;
        auto region = SharedRegion::Named(parsed, kind, false, 0, nullptr, existed);
        if (!region)
            return nullptr;
        HANDLE h = InsertHandle(std::make_shared<Object>(std::move(region)), access);
        if (h)
            SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

// Tries to take the Win32 mutex for the calling thread: 0 taken, 1 taken abandoned, else an errno.
int TakeOwner(pthread_mutex_t* owner)
{
    int r = pthread_mutex_trylock(owner);
    if (r == EOWNERDEAD) {
        // Taking over from a dead owner leaves the mutex inconsistent; unlocking it in that state
        // would make it unusable for good (ENOTRECOVERABLE).
        pthread_mutex_consistent(owner);
        return 1;
    }
    return r;
}

} // namespace

// A true result means the calling thread now holds the pthread mutex, so ConsumeLocked or
// RollbackLocked must follow. The mutex is recursive, so a thread that already owns it succeeds
// again.
bool MutexObject::CheckLocked(bool& abandoned)
{
    int r = TakeOwner(&Block().owner);
    if (r != 0 && r != 1)
        return false;
    // If a wait for all takes a dead owner's mutex but then finds an event unset, RollbackLocked
    // stores 1 in the flag and unlocks. The next trylock returns a plain 0, yet the flag still
    // reports the mutex as abandoned.
    abandoned = r == 1 || Block().abandonedPending != 0;
    return true;
}

void MutexObject::ConsumeLocked()
{
    Block().abandonedPending = 0;
    Region().Pin();
}

void MutexObject::RollbackLocked(bool abandoned)
{
    if (abandoned)
        Block().abandonedPending = 1; // the next owner still learns of it
    pthread_mutex_unlock(&Block().owner);
}

} // namespace plat::detail

namespace plat {

using namespace detail;

HANDLE CreateEventW(BOOL manualReset, BOOL initialState, const wchar_t* name) noexcept
{
    return CreateObject<EventObject>(name, ObjectKind::Event, EVENT_ALL_ACCESS, [&](SharedBlock& b, LONG&) {
        b.manualReset = manualReset ? 1 : 0;
        b.signaled = initialState ? 1 : 0;
        return true;
    });
}

HANDLE OpenEventW(DWORD desiredAccess, BOOL, const wchar_t* name) noexcept
{
    return OpenObject<EventObject>(name, ObjectKind::Event, desiredAccess);
}

BOOL SetEvent(HANDLE event) noexcept
{
    auto e = LookupAs<EventObject>(event, ObjectKind::Event, EVENT_MODIFY_STATE);
    if (!e || !e->Lock())
        return FALSE_;
    e->Block().signaled = 1;
    e->Unlock();
    // Bumped after the state is written: a waiter reads the word before it looks, so it either
    // sees `signaled` at 1 or finds the word changed and does not sleep on.
    BumpAndWake(e->Word());
    return TRUE_;
}

HANDLE CreateSemaphoreW(LONG initialCount, LONG maximumCount, const wchar_t* name) noexcept
{
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return CreateObject<SemaphoreObject>(name, ObjectKind::Semaphore, SEMAPHORE_ALL_ACCESS,
                                         [&](SharedBlock& b, LONG&) {
                                             b.count = initialCount;
                                             b.maximum = maximumCount;
                                             return true;
                                         });
}

HANDLE OpenSemaphoreW(DWORD desiredAccess, BOOL, const wchar_t* name) noexcept
{
    return OpenObject<SemaphoreObject>(name, ObjectKind::Semaphore, desiredAccess);
}

BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) noexcept
{
    auto s = LookupAs<SemaphoreObject>(semaphore, ObjectKind::Semaphore, SEMAPHORE_MODIFY_STATE);
    if (!s)
        return FALSE_;
    if (releaseCount <= 0) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (!s->Lock())
        return FALSE_;
    auto& b = s->Block();
    // Written as a subtraction because b.count + releaseCount could overflow. With count 3 and
    // maximum 5, releasing 3 fails as 3 > 2 and leaves the count at 3.
    if (releaseCount > b.maximum - b.count) {
        s->Unlock();
        SetError(ERROR_TOO_MANY_POSTS);
        return FALSE_;
    }
    LONG previous = b.count;
    b.count += releaseCount;
    s->Unlock();
    BumpAndWake(s->Word());
    if (previousCount)
        *previousCount = previous;
    return TRUE_;
}

HANDLE CreateMutexW(BOOL initialOwner, const wchar_t* name) noexcept
{
    bool owned = false;
    HANDLE h = CreateObject<MutexObject>(name, ObjectKind::Mutex, MUTEX_ALL_ACCESS, [&](SharedBlock& b, LONG& error) {
        if (!InitRobustMutex(&b.owner, true)) {
            error = ERROR_NOT_ENOUGH_MEMORY;
            return false;
        }
        if (initialOwner)
            owned = pthread_mutex_trylock(&b.owner) == 0; // a new mutex: always free
        return true;
    }, &owned);
    return h;
}

HANDLE OpenMutexW(DWORD desiredAccess, BOOL, const wchar_t* name) noexcept
{
    return OpenObject<MutexObject>(name, ObjectKind::Mutex, desiredAccess);
}

BOOL ReleaseMutex(HANDLE mutex) noexcept
{
    auto m = LookupAs<MutexObject>(mutex, ObjectKind::Mutex);
    if (!m)
        return FALSE_;
    // The unlock itself fails unless the calling thread is the owner. After nested waits it gives
    // back one level only; waiters woken by the bump then find the mutex still held.
    int r = pthread_mutex_unlock(&m->Block().owner);
    if (r != 0) {
        SetError(ERROR_NOT_OWNER);
        return FALSE_;
    }
    BumpAndWake(m->Word());
    return TRUE_;
}

} // namespace plat
