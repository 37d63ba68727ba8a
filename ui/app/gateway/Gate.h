#pragma once
// A one-bit signal that any thread opens or closes: created closed; opening never blocks,
// testing leaves the gate as it is. Not an owned lock, so it is opened on one thread and
// closed on another. Acquire makes it a binary semaphore (open = free): it waits for the gate
// to open and closes it in the same step.
#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
public:
    Gate() = default;
    explicit Gate(bool open) : m_open(open) {}

    void Open();
    // Closes an open gate; false when it was closed already.
    bool Close();
    bool IsOpen() const;
    // Waits until the gate is open or the time is up; true when it is open.
    bool WaitOpen(std::chrono::milliseconds timeout) const;
    // Waits until the gate is open and closes it; false (gate untouched) when the time is up.
    bool Acquire(std::chrono::milliseconds timeout);

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open { false };
};
