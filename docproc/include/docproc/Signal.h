#pragma once
// One-shot signals between the threads of a job, as events: any thread may release one, any
// thread may test it without consuming it, wait for it, or take it back. (A lock released by a
// thread other than its owner would be undefined behaviour; an event has no owner.)
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace docproc {

class Signal {
public:
    explicit Signal(bool released = false) : m_released(released) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

    void Release();
    // Back to not released.
    void Take();
    bool Test() const;
    void Wait() const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_released;
};

// A count of announced items: posted by one thread, taken one at a time by another.
class PageCounter {
public:
    void Post();
    // Takes one when the count is above 0.
    bool TryTake();
    // Takes one, waiting up to the time for it.
    bool TakeFor(std::chrono::milliseconds time);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_posted;
    std::uint32_t m_count { 0 };
};

} // namespace docproc
