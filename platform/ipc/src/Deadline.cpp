/*
 * Turns relative timeouts into an absolute end on the steady clock, so that a wait resumed after
 * an early wake keeps its original end; the other functions convert that end into what futex calls
 * and poll() take.
 */
#include "Deadline.h"

#include <algorithm>
#include <climits>

namespace plat::detail {

Deadline Deadline::After(DWORD milliseconds)
{
    if (milliseconds == 0xFFFFFFFF)
        return Never();
    return AfterDuration(std::chrono::milliseconds(milliseconds));
}

Deadline Deadline::AfterDuration(Clock::duration duration)
{
    Deadline d;
    d.m_infinite = false;
    d.m_end = Clock::now() + duration;
    return d;
}

bool Deadline::Passed() const
{
    return !m_infinite && Clock::now() >= m_end;
}

timespec Deadline::Absolute() const
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(m_end.time_since_epoch()).count();
    timespec ts {};
    ts.tv_sec = static_cast<time_t>(ns / 1000000000);
    ts.tv_nsec = static_cast<long>(ns % 1000000000);
    return ts;
}

int Deadline::PollMilliseconds() const
{
    if (m_infinite)
        return -1;
    // Rounded up, so 0.4 ms left gives 1 and not a zero timeout that would make the caller spin;
    // an end already past gives 0.
    auto left = std::chrono::ceil<std::chrono::milliseconds>(m_end - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
}

Deadline Deadline::Sooner(Clock::duration slice) const
{
    Deadline other = AfterDuration(slice);
    if (m_infinite || other.m_end < m_end)
        return other;
    return *this;
}

} // namespace plat::detail
