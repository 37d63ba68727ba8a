#pragma once
// Threads with a handle: signalled when the thread's routine has returned, with its result
// as exit code. A thread created suspended starts at its first ResumeThread; closing every
// handle of a thread that never started drops it without running it.
// There is no way to stop or suspend a running thread from outside: callers interrupt
// their threads by their own means (an event, a flag).
#include "plat/Errors.h"
#include "plat/Handle.h"

namespace plat {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);
inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;

HANDLE CreateThread(LPTHREAD_START_ROUTINE startAddress, void* parameter, DWORD creationFlags,
                    DWORD* threadId) noexcept;
// The suspend count before the call ((DWORD)-1 on failure); the thread runs when it reaches 0.
DWORD ResumeThread(HANDLE thread) noexcept;
// STILL_ACTIVE while the thread runs (or has not started).
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) noexcept;

inline constexpr int THREAD_PRIORITY_IDLE = -15;
inline constexpr int THREAD_PRIORITY_LOWEST = -2;
inline constexpr int THREAD_PRIORITY_BELOW_NORMAL = -1;
inline constexpr int THREAD_PRIORITY_NORMAL = 0;
inline constexpr int THREAD_PRIORITY_ABOVE_NORMAL = 1;
inline constexpr int THREAD_PRIORITY_HIGHEST = 2;
inline constexpr int THREAD_PRIORITY_TIME_CRITICAL = 15;

// The thread's nice value, relative to the process's (that of its main thread): five steps of
// nice per priority step, idle and time-critical at the two ends of the range; also before a
// suspended thread starts. A priority above what the process may give (no CAP_SYS_NICE beyond
// RLIMIT_NICE) fails with ERROR_ACCESS_DENIED and leaves the thread as it was; another value
// than the seven above fails with ERROR_INVALID_PARAMETER. A thread that has ended is left
// alone (TRUE).
BOOL SetThreadPriority(HANDLE thread, int priority) noexcept;
DWORD GetCurrentThreadId() noexcept;

} // namespace plat
