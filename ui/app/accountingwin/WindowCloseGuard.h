#pragma once
// The one cross-thread entry of a job window: a close request from another thread. A request
// before the window runs makes the run end at once as a cancel; a request while it runs closes
// the window, waiting at most the guard's time for the window to come up; a request after the
// run ended does nothing. The window is not destroyed while a request reaches it.
#include <functional>
#include <mutex>

class WindowCloseGuard {
public:
    explicit WindowCloseGuard(unsigned waitMilliseconds = 5000) : m_waitMilliseconds(waitMilliseconds) { }

    // Called by the window's thread before the modal run: false when a close was requested
    // already (the run is then skipped and counts as a cancel).
    bool BeginRun();
    // Called by the window's thread after the modal run, before the window is destroyed.
    void EndRun();
    // From any thread. `close(waitMilliseconds)` closes the running window.
    void RequestClose(const std::function<void(unsigned)>& close);
    bool IsCloseRequested() const;

private:
    enum class State { Idle, Running, Ended };
    mutable std::mutex m_lock;
    State m_state { State::Idle };
    bool m_closeRequested { false };
    unsigned m_waitMilliseconds { 0 };
};
