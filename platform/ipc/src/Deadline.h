#pragma once
// The end of a wait on the monotonic clock; INFINITE never ends.
#include "plat/WinTypes.h"

#include <chrono>
#include <ctime>

namespace plat::detail {

class Deadline {
public:
    using Clock = std::chrono::steady_clock;

    static Deadline After(DWORD milliseconds);
    static Deadline AfterDuration(Clock::duration duration);
    static Deadline Never() { return Deadline(); }

    bool Infinite() const { return m_infinite; }
    bool Passed() const;
    // The absolute time on CLOCK_MONOTONIC (steady_clock is CLOCK_MONOTONIC with glibc).
    timespec Absolute() const;
    // Milliseconds left for poll(): -1 when infinite, never below 0.
    int PollMilliseconds() const;
    // The earlier of this deadline and now + `slice`.
    Deadline Sooner(Clock::duration slice) const;

private:
    bool m_infinite { true };
    Clock::time_point m_end {};
};

} // namespace plat::detail
