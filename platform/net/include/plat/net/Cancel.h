#pragma once
// Deadlines and cancellation for every network wait: a wait ends at its deadline or when the
// token is cancelled from another thread, whichever comes first. No thread is ever killed.
#include <atomic>
#include <chrono>

namespace plat::net {

using Clock = std::chrono::steady_clock;

class Deadline {
public:
    static Deadline After(std::chrono::milliseconds duration) { return Deadline(Clock::now() + duration); }
    static Deadline Never() { return Deadline(Clock::time_point::max()); }
    explicit Deadline(Clock::time_point at) : m_at(at) { }

    bool Passed() const { return m_at != Clock::time_point::max() && Clock::now() >= m_at; }
    // Milliseconds left for poll(): -1 without limit, 0 when passed.
    int PollTimeout() const;
    Clock::time_point At() const { return m_at; }

private:
    Clock::time_point m_at;
};

// One cancellation flag with a descriptor that becomes readable when it is set, so that
// poll() on a socket wakes up at once. Cancel() is safe from any thread, any number of times.
class CancelToken {
public:
    CancelToken();
    ~CancelToken();
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void Cancel() noexcept;
    bool Cancelled() const noexcept { return m_cancelled.load(std::memory_order_acquire); }
    int Fd() const noexcept { return m_fd; }
    // Waits up to `milliseconds` (at least 0) or until the token is cancelled, as a wait on a
    // cancel event does; true when it is cancelled.
    bool Wait(int milliseconds) const noexcept;

private:
    std::atomic<bool> m_cancelled { false };
    int m_fd { -1 };
};

} // namespace plat::net
