#include "accountingwin/WindowCloseGuard.h"

bool WindowCloseGuard::BeginRun()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_closeRequested) {
        m_state = State::Ended;
        return false;
    }
    m_state = State::Running;
    return true;
}

void WindowCloseGuard::EndRun()
{
    // Waits for a request that is reaching the window, so that the window outlives it.
    std::lock_guard<std::mutex> hold(m_lock);
    m_state = State::Ended;
}

void WindowCloseGuard::RequestClose(const std::function<void(unsigned)>& close)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_closeRequested = true;
    // The close posts its message and waits only for the window to come up, never for the
    // window's thread, so holding the lock meanwhile cannot block that thread for longer.
    if (m_state == State::Running && close)
        close(m_waitMilliseconds);
}

bool WindowCloseGuard::IsCloseRequested() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_closeRequested;
}
