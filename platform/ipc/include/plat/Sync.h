#pragma once
// Events, semaphores and mutexes, named or not, and the waits on every waitable handle
// (these, processes and threads).
//
// Names: "Global\NAME" and "Local\NAME" are two namespaces of the platform root; a name
// without prefix is Local. NAME is case-sensitive, may hold any character but '\' and NUL,
// and the whole name is at most 260 UTF-16 units. Names never become paths: objects of
// other platform roots are invisible, and "..", '/' and the like stay plain characters.
// A null or empty name makes an unnamed object, private to the process.
//
// As on Windows: creating an existing name opens it and sets ERROR_ALREADY_EXISTS (the
// creation arguments are then ignored); another kind of object under the name fails with
// ERROR_INVALID_HANDLE; opening a missing name fails with ERROR_FILE_NOT_FOUND; an object
// lives while a handle on it is open in some process (handles of processes that died count
// no more). Failures return null / FALSE and set plat::GetLastError().
#include "plat/AccessRights.h"
#include "plat/Errors.h"
#include "plat/Handle.h"

namespace plat {

inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_ABANDONED = 0x80;
inline constexpr DWORD WAIT_ABANDONED_0 = 0x80;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;
// WAIT_TIMEOUT (258) is in plat/Errors.h.
inline constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;


inline constexpr DWORD EVENT_MODIFY_STATE = 0x0002;
inline constexpr DWORD EVENT_ALL_ACCESS = 0x001F0003;
inline constexpr DWORD SEMAPHORE_MODIFY_STATE = 0x0002;
inline constexpr DWORD SEMAPHORE_ALL_ACCESS = 0x001F0003;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;

// Events. Waiting needs SYNCHRONIZE, SetEvent needs EVENT_MODIFY_STATE.
HANDLE CreateEventW(BOOL manualReset, BOOL initialState, const wchar_t* name) noexcept;
HANDLE OpenEventW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name) noexcept;
BOOL SetEvent(HANDLE event) noexcept;

// Semaphores: 0 <= initialCount <= maximumCount, maximumCount > 0 (else ERROR_INVALID_PARAMETER).
// ReleaseSemaphore past the maximum fails with ERROR_TOO_MANY_POSTS and changes nothing.
HANDLE CreateSemaphoreW(LONG initialCount, LONG maximumCount, const wchar_t* name) noexcept;
HANDLE OpenSemaphoreW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name) noexcept;
BOOL ReleaseSemaphore(HANDLE semaphore, LONG releaseCount, LONG* previousCount) noexcept;

// Mutexes are owned by a thread and can be taken again by their owner (counted).
// A wait that takes a mutex whose owning thread ended without releasing it returns
// WAIT_ABANDONED (the caller owns it then). ReleaseMutex by another thread: ERROR_NOT_OWNER.
HANDLE CreateMutexW(BOOL initialOwner, const wchar_t* name) noexcept;
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, const wchar_t* name) noexcept;
BOOL ReleaseMutex(HANDLE mutex) noexcept;

// WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED (GetLastError tells why).
// The time-out is in milliseconds; INFINITE waits without limit.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) noexcept;
// Any: WAIT_OBJECT_0 + the lowest signalled index (WAIT_ABANDONED_0 + index for an
// abandoned mutex). All: every object at once, nothing taken before all are signalled;
// the same object twice is ERROR_INVALID_PARAMETER. At most MAXIMUM_WAIT_OBJECTS handles.
DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) noexcept;

} // namespace plat
