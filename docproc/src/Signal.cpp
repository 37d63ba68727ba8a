#include "docproc/Signal.h"

namespace docproc {

void Signal::Release()
{
    std::lock_guard lock(m_mutex);
    m_released = true;
    // Notified under the lock: a waiter that then destroys the signal cannot do so before this
    // thread has left it.
    m_changed.notify_all();
}

void Signal::Take()
{
    std::lock_guard lock(m_mutex);
    m_released = false;
}

bool Signal::Test() const
{
    std::lock_guard lock(m_mutex);
    return m_released;
}

void Signal::Wait() const
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_released; });
}

void PageCounter::Post()
{
    std::lock_guard lock(m_mutex);
    ++m_count;
    m_posted.notify_all();
}

bool PageCounter::TryTake()
{
    std::lock_guard lock(m_mutex);
    if (m_count == 0)
        return false;
    --m_count;
    return true;
}

bool PageCounter::TakeFor(std::chrono::milliseconds time)
{
    std::unique_lock lock(m_mutex);
    if (!m_posted.wait_for(lock, time, [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

} // namespace docproc
