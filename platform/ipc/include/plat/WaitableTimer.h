#pragma once
// Waitable timers of this process (unnamed) and alertable sleeps. A timer set with a completion
// routine queues it, once the due time comes, to the thread that set it; the routine runs when
// that thread sleeps alertably (SleepEx with alertable TRUE), never on another thread. The timer
// handle is also waitable: it is signalled from its due time until a wait takes it
// (synchronization timer) or until it is set again (manual-reset timer).
#include "plat/Errors.h"
#include "plat/Handle.h"

#include <cstdint>

namespace plat {

inline constexpr DWORD WAIT_IO_COMPLETION = 0xC0;

// The routine of a timer: its argument and the time the timer was signalled, in 100 ns units since
// 1601-01-01 UTC, low and high half.
using PTIMERAPCROUTINE = void (*)(void* argument, DWORD timerLowValue, DWORD timerHighValue);

// `name` must be null or empty (named timers are not supported: ERROR_NOT_SUPPORTED).
HANDLE CreateWaitableTimerW(const void* securityAttributes, BOOL manualReset, const wchar_t* name) noexcept;
// `dueTime`: positive, an absolute time in 100 ns units since 1601-01-01 UTC (a time already
// past is due at once); negative, an interval from now in 100 ns units. `period` must be 0 (a
// one-shot timer; another: ERROR_NOT_SUPPORTED), `resume` is ignored. Setting a set timer
// replaces its due time and routine, and a routine not yet queued is not queued.
BOOL SetWaitableTimer(HANDLE timer, const std::int64_t* dueTime, LONG period, PTIMERAPCROUTINE completion,
    void* argument, BOOL resume) noexcept;
// Stops a set timer before its due time; its signalled state and a routine already queued stay.
BOOL CancelWaitableTimer(HANDLE timer) noexcept;

// Sleeps `milliseconds` (INFINITE: without end). Alertable: routines queued to this thread, or
// queued while it sleeps, run in it and the sleep ends with WAIT_IO_COMPLETION; otherwise 0.
DWORD SleepEx(DWORD milliseconds, BOOL alertable) noexcept;

} // namespace plat
