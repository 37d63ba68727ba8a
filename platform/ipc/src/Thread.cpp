#include "HandleTable.h"

#include "plat/Errors.h"
#include "plat/Process.h"
#include "plat/Thread.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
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
    std::thread thread;             // joined by the reaper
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

// A thread counts as ended once the system thread is gone, as a waiter on a thread handle
// expects: after its thread_local objects and after the per-thread state of the libraries it used
// (freed by their key destructors, which run after every thread_local). One reaper thread per
// process joins each thread that reaches its end and then signals it. A signal at the end of the
// routine let a waiter exit or unload a library while the thread still ran that library's clean-up.
class Reaper {
public:
    static void Add(std::shared_ptr<ThreadState> state)
    {
        Reaper& reaper = Instance();
        {
            std::lock_guard lock(reaper.m_mutex);
            reaper.m_queue.push_back(std::move(state));
        }
        reaper.m_added.notify_one();
    }

private:
    // Never destroyed: threads may still end while the process exits. A child of fork gets its own.
    static Reaper& Instance()
    {
        static std::mutex guard;
        static Reaper* reaper = nullptr;
        std::lock_guard lock(guard);
        if (!reaper || reaper->m_pid != ::getpid())
            reaper = new Reaper;
        return *reaper;
    }
    Reaper() { std::thread([this] { Loop(); }).detach(); }
    void Loop()
    {
        for (;;) {
            std::shared_ptr<ThreadState> state;
            {
                std::unique_lock lock(m_mutex);
                m_added.wait(lock, [&] { return !m_queue.empty(); });
                state = std::move(m_queue.front());
                m_queue.pop_front();
            }
            std::thread thread;
            {
                std::lock_guard lock(state->mutex);
                thread = std::move(state->thread);
            }
            if (thread.joinable())
                thread.join();
            {
                std::lock_guard lock(state->mutex);
                state->ended = true;
                state->exitCode = state->result;
            }
            BumpAndWake(&state->seq);
        }
    }

    const pid_t m_pid { ::getpid() };
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::deque<std::shared_ptr<ThreadState>> m_queue;
};

// Hands the thread to the reaper when the thread's own objects are gone: thread_local objects
// made later (the thread's windows, say) are destroyed before this one.
struct EndSignal {
    std::shared_ptr<ThreadState> state;
    ~EndSignal()
    {
        if (state)
            Reaper::Add(std::move(state));
    }
};

void Run(const std::shared_ptr<ThreadState>& state, LPTHREAD_START_ROUTINE start, void* parameter)
{
    thread_local EndSignal endSignal;
    endSignal.state = state;
    {
        std::unique_lock lock(state->mutex);
        state->tid = ::gettid();
        state->changed.notify_all();
        state->changed.wait(lock, [&] { return state->suspendCount == 0 || state->dropped; });
        if (state->dropped)
            return;
    }
    DWORD code = start(parameter);
    std::lock_guard lock(state->mutex);
    state->result = code;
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
        // The thread waits for this lock before it starts, so the reaper finds it stored.
        std::unique_lock lock(state->mutex);
        try {
            state->thread = std::thread(Run, state, startAddress, parameter);
        } catch (...) {
            lock.unlock();
            CloseHandle(h);
            SetError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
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

DWORD GetCurrentThreadId() noexcept
{
    return static_cast<DWORD>(::gettid());
}

} // namespace plat
