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
DWORD GetCurrentThreadId() noexcept;

} // namespace plat
