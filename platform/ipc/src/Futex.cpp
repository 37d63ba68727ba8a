/*
 * Blocks threads on 32-bit words and wakes them, through raw system calls. The waits report no
 * reason for returning: a wake, a changed word, a timeout and a signal look alike, so the caller
 * must check its objects and deadline again.
 */
#include "Futex.h"

#include <cerrno>
#include <climits>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

#ifndef SYS_futex_waitv
#define SYS_futex_waitv 449
#endif

namespace plat::detail {

namespace {

// Laid out as the kernel's struct futex_waitv, so field order and widths must stay.
struct FutexWaitv {
    std::uint64_t val;
    std::uint64_t uaddr;
    std::uint32_t flags;
    std::uint32_t reserved;
};
constexpr std::uint32_t kFutex2Size32 = 0x02;

std::atomic<bool> g_noWaitv { false };

} // namespace

// FUTEX_WAIT_BITSET takes an absolute time, whereas plain FUTEX_WAIT takes a relative one, so
// repeating the call does not lengthen the wait.
void FutexWait(WakeWord* word, std::uint32_t expected, const Deadline& until)
{
    timespec ts {};
    const timespec* timeout = nullptr;
    if (!until.Infinite()) {
        ts = until.Absolute();
        timeout = &ts;
    }
    // Shared futex (no PRIVATE flag): the word may live in a mapping of several processes.
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAIT_BITSET, expected, timeout,
              nullptr, FUTEX_BITSET_MATCH_ANY);
}

void FutexWaitAny(WakeWord* const* words, const std::uint32_t* expected, std::size_t count, const Deadline& until)
{
    // With nothing to watch, a sleep of at most 10 ms paces the caller's loop.
    if (count == 0) {
        auto ms = until.Sooner(std::chrono::milliseconds(10)).PollMilliseconds();
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    if (count == 1) {
        FutexWait(words[0], expected[0], until);
        return;
    }
    if (!g_noWaitv.load(std::memory_order_relaxed)) {
        FutexWaitv waiters[128] {};
        std::size_t n = count < 128 ? count : 128;
        for (std::size_t i = 0; i < n; ++i) {
            waiters[i].val = expected[i];
            waiters[i].uaddr = reinterpret_cast<std::uintptr_t>(words[i]);
            waiters[i].flags = kFutex2Size32;
        }
        timespec ts {};
        const timespec* timeout = nullptr;
        if (!until.Infinite()) {
            ts = until.Absolute();
            timeout = &ts;
        }
        long r = ::syscall(SYS_futex_waitv, waiters, static_cast<unsigned>(n), 0u, timeout, CLOCK_MONOTONIC);
        if (r >= 0 || errno != ENOSYS)
            return;
        // ENOSYS is remembered for the whole process; relaxed order is enough because the flag
        // guards no other data.
        g_noWaitv.store(true, std::memory_order_relaxed);
    }
    // Old kernel: watch the first word in short slices; the caller re-checks every object.
    FutexWait(words[0], expected[0], until.Sooner(std::chrono::milliseconds(5)));
}

// Change the word before calling this, or a waiter about to sleep still finds its expected value
// and misses the wake.
void FutexWakeAll(WakeWord* word)
{
    ::syscall(SYS_futex, reinterpret_cast<std::uint32_t*>(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace plat::detail
