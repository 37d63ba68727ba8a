#pragma once
// A one-bit signal that any thread opens or closes: created closed; opening never blocks,
// testing leaves the gate as it is. Not an owned lock, so it is opened on one thread and
// closed on another.
#include <chrono>
#include <condition_variable>
#include <mutex>

class Gate {
public:
    void Open();
    // Closes an open gate; false when it was closed already.
    bool Close();
    bool IsOpen() const;
    // Waits until the gate is open or the time is up; true when it is open.
    bool WaitOpen(std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    bool m_open { false };
};
