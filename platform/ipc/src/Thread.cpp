#include "HandleTable.h"

#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/Thread.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <openssl/crypto.h>
#include <mutex>
#include <thread>
#include <sys/resource.h>
#include <unistd.h>

namespace plat::detail {

namespace {

struct ThreadState {
    std::mutex mutex;
    std::condition_variable changed;
    WakeWord seq { 0 };
    pid_t tid { 0 };
    DWORD suspendCount { 0 };
    bool dropped { false }; // every handle closed before it started: never runs
    bool ended { false };
    DWORD result { 0 };             // the routine's, until the thread has ended
    DWORD exitCode { STILL_ACTIVE }; // then here
};

class ThreadObject final : public KernelObject {
public:
    explicit ThreadObject(std::shared_ptr<ThreadState> state) : m_state(std::move(state)) {}
    ~ThreadObject() override
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->suspendCount > 0) {
            m_state->dropped = true;
            m_state->changed.notify_all();
        }
    }
    ObjectKind Kind() const override { return ObjectKind::Thread; }
    bool Lock() override
    {
        m_state->mutex.lock();
        return true;
    }
    void Unlock() override { m_state->mutex.unlock(); }
    bool CheckLocked(bool&) override { return m_state->ended; }
    WakeWord* Word() override { return &m_state->seq; }
    bool NeedsPolling() const override { return false; }
    ThreadState& State() const { return *m_state; }

private:
    std::shared_ptr<ThreadState> m_state;
};

// Signals the end of the thread when the thread's own objects are gone: thread_local
// objects made later (the thread's windows, say) are destroyed before this one. Libraries free
// their per-thread state in key destructors, which run after every thread_local object, where
// the system's libraries do it before the thread's handle is signalled; OpenSSL's (the error
// queue) is freed here first, or a program that exits right after the wait has it counted as
// lost.
struct EndSignal {
    std::shared_ptr<ThreadState> state;
    ~EndSignal()
    {
        if (!state)
            return;
        OPENSSL_thread_stop();
        {
            std::lock_guard lock(state->mutex);
            state->ended = true;
            state->exitCode = state->result;
        }
        BumpAndWake(&state->seq);
    }
};

void Run(const std::shared_ptr<ThreadState>& state, LPTHREAD_START_ROUTINE start, void* parameter)
{
    thread_local EndSignal endSignal;
    {
        std::unique_lock lock(state->mutex);
        state->tid = ::gettid();
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->suspendCount == 0 || state->dropped; });
        if (state->dropped)
            return;
    }
    DWORD code = start(parameter);
    {
        std::lock_guard lock(state->mutex);
        state->result = code;
    }
    endSignal.state = state;
}

} // namespace

} // namespace plat::detail

namespace plat {

using namespace detail;

HANDLE CreateThread(LPTHREAD_START_ROUTINE startAddress, void* parameter, DWORD creationFlags, DWORD* threadId) noexcept
{
    if (!startAddress) {
        SetError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    try {
        auto state = std::make_shared<ThreadState>();
        state->suspendCount = (creationFlags & CREATE_SUSPENDED) ? 1 : 0;
        HANDLE h = InsertHandle(std::make_shared<ThreadObject>(state), 0x001FFFFF);
        if (!h)
            return nullptr;
        try {
            std::thread(Run, state, startAddress, parameter).detach();
        } catch (...) {
            CloseHandle(h);
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        std::unique_lock lock(state->mutex);
        state->changed.wait(lock, [&] { return state->tid != 0; });
        if (threadId)
            *threadId = static_cast<DWORD>(state->tid);
        SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

DWORD ResumeThread(HANDLE thread) noexcept
{
    auto t = LookupAs<ThreadObject>(thread, ObjectKind::Thread);
    if (!t)
        return 0xFFFFFFFF;
    auto& s = t->State();
    std::lock_guard lock(s.mutex);
    DWORD previous = s.suspendCount;
    if (s.suspendCount > 0 && --s.suspendCount == 0)
        s.changed.notify_all();
    return previous;
}

BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode) noexcept
{
    if (!exitCode) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    auto object = LookupHandle(thread);
    if (!object)
        return FALSE_;
    // The hThread of a started process: its main thread ends with the process.
    if (object->Kind() == ObjectKind::Process)
        return GetExitCodeProcess(thread, exitCode);
    if (object->Kind() != ObjectKind::Thread) {
        SetError(ERROR_INVALID_HANDLE);
        return FALSE_;
    }
    auto& s = static_cast<ThreadObject&>(*object).State();
    std::lock_guard lock(s.mutex);
    *exitCode = s.exitCode;
    return TRUE_;
}

BOOL SetThreadPriority(HANDLE thread, int priority) noexcept
{
    int step = 0;
    switch (priority) {
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST:
    case THREAD_PRIORITY_BELOW_NORMAL:
    case THREAD_PRIORITY_NORMAL:
    case THREAD_PRIORITY_ABOVE_NORMAL:
    case THREAD_PRIORITY_HIGHEST:
    case THREAD_PRIORITY_TIME_CRITICAL:
        step = priority;
        break;
    default:
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    auto t = LookupAs<ThreadObject>(thread, ObjectKind::Thread);
    if (!t)
        return FALSE_;
    auto& s = t->State();
    // Held while the value is set: the thread cannot pass its end, so its id is still its own.
    std::lock_guard lock(s.mutex);
    if (s.ended) {
        SetError(ERROR_SUCCESS);
        return TRUE_;
    }
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (base == -1 && errno != 0) {
        SetError(ErrorFromErrno(errno));
        return FALSE_;
    }
    const int nice = step == THREAD_PRIORITY_IDLE ? 19
        : step == THREAD_PRIORITY_TIME_CRITICAL   ? -20
                                                  : std::clamp(base - 5 * step, -20, 19);
    if (::setpriority(PRIO_PROCESS, static_cast<id_t>(s.tid), nice) != 0) {
        SetError(errno == EPERM || errno == EACCES ? ERROR_ACCESS_DENIED : ErrorFromErrno(errno));
        return FALSE_;
    }
    SetError(ERROR_SUCCESS);
    return TRUE_;
}

DWORD GetCurrentThreadId() noexcept
{
    return static_cast<DWORD>(::gettid());
}

} // namespace plat
