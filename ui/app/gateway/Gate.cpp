#include "gateway/Gate.h"

// Notified under the lock: a waiter that owns the gate may destroy it as soon as it sees it open.
void Gate::Open()
{
    std::lock_guard lock(m_mutex);
    m_open = true;
    m_opened.notify_all();
}

bool Gate::Close()
{
    std::lock_guard lock(m_mutex);
    const bool wasOpen = m_open;
    m_open = false;
    return wasOpen;
}

bool Gate::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool Gate::WaitOpen(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_opened.wait_for(lock, timeout, [this] { return m_open; });
}

bool Gate::Acquire(std::chrono::milliseconds timeout)
{
    std::unique_lock lock(m_mutex);
    if (!m_opened.wait_for(lock, timeout, [this] { return m_open; }))
        return false;
    m_open = false;
    return true;
}
