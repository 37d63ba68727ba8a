#pragma once
// The watchdogs' timer and the small task framework under it. CTask owns a worker thread (made
// suspended, started by Resume); CTaskMgr adds a message queue that the thread works off;
// CTimerTaskMgr is the task manager whose thread owns one timer (COSTimer); CTimer is the front
// object the watchdogs hold: arm (absolute deadline and key) and cancel become messages for its
// manager's thread, and when the timer expires the callback runs on that same thread with the
// key of the last arm, never at the same time as a message.
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include "plat/Handle.h"

namespace vrt {

class CTimer;

// Task semaphores: maximum count 5000; number -1 makes an unnamed one, any other number the one
// named "x386/sema/<number>" (an existing one is opened and used). Null when none could be had.
plat::HANDLE CreateTaskSemaphore(std::int32_t number, std::int32_t initialCount);
// Mode 1 waits at most 1 ms, any other mode without limit; false on a time-out, an abandoned or
// a failed wait.
bool TaskSemaphoreWait(plat::HANDLE semaphore, std::int32_t mode);
// Adds one; also a success when the system says ERROR_NOT_OWNER or ERROR_TOO_MANY_POSTS.
bool TaskSemaphoreRelease(plat::HANDLE semaphore);

struct STaskMessage {
    virtual ~STaskMessage() = default;
    const void* data { nullptr };
    CTimer* target { nullptr };
    std::int32_t kind { 0 };
    std::int32_t size { 0 }; // bytes of data
};

// The queued form: the data copied into the payload (at most 4112 bytes); the message handed
// to the handler points at that copy.
struct STaskInternalMessage {
    static constexpr std::size_t kPayload = 4112;
    virtual ~STaskInternalMessage() = default;
    std::array<std::uint8_t, kPayload> payload {};
    STaskMessage message;
};

class CTask {
public:
    CTask();
    virtual ~CTask();
    CTask(const CTask&) = delete;
    CTask& operator=(const CTask&) = delete;

    // Starts the suspended thread, which calls Run; false when there is no thread.
    bool Resume();
    // 1 once the thread runs, back to 0 when Run returns.
    std::int32_t Running() const { return m_running.load(); }
    std::thread::id ThreadId() const { return m_threadId; }

protected:
    virtual void Run() { }
    // Asks Run to return (StopRequested) and waits for the thread. Every class whose Run uses
    // its own members calls it in its destructor.
    void EndThread();
    bool StopRequested() const { return m_stop.load(); }

private:
    void ThreadProcedure();

    std::atomic<std::int32_t> m_running { 0 };
    std::thread::id m_threadId;
    std::mutex m_gateMutex;
    std::condition_variable m_gate;
    bool m_resumed { false };
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

class CTaskMgr : public CTask {
public:
    CTaskMgr();
    ~CTaskMgr() override;

    // Queues a copy at the back (toBack) or the front; 1.
    std::int32_t Post(const STaskMessage& message, bool toBack);
    // Hands the first queued message to the handler; whether there was one. Only the
    // manager's own thread calls it.
    bool ProcessOne();

protected:
    virtual void HandleMessage(STaskMessage&) { }

private:
    struct Queue {
        std::deque<STaskInternalMessage> messages;
        plat::HANDLE mutex { nullptr };
        plat::HANDLE items { nullptr }; // counts queued messages; nobody blocks on it
    };
    plat::HANDLE m_postLock { nullptr };
    plat::HANDLE m_receiveLock { nullptr };
    CTaskMgr* m_handler { this };
    std::unique_ptr<Queue> m_queue;
};

// The timer: absolute deadlines on the realtime clock, one at a time (a new one replaces the
// last); its expiry is seen only inside AlertableSleep, on the thread that sleeps.
class COSTimer {
public:
    // callback(user data, key, timer value low, timer value high): the value is the expiry time
    // in 100 ns units since 1601-01-01 UTC.
    using Callback = void (*)(void* userData, std::int32_t key, std::uint32_t low, std::uint32_t high);

    COSTimer(Callback callback, void* userData);
    virtual ~COSTimer();
    COSTimer(const COSTimer&) = delete;
    COSTimer& operator=(const COSTimer&) = delete;

    // 0 when set (a past deadline expires at once), 1 when the timer could not be set.
    std::int32_t Set(std::int32_t seconds, std::int32_t microseconds, std::int32_t key);
    void Cancel();
    // Sleeps at most `milliseconds`; an expiry during the sleep runs the completion routine.
    void AlertableSleep(int milliseconds);
    // With a timer: the callback with the user data, the stored key and the timer value.
    static void CompletionRoutine(COSTimer* timer, std::uint32_t low, std::uint32_t high);

private:
    // The platform timer's routine: the completion routine of the timer given as its argument.
    static void TimerRoutine(void* timer, plat::DWORD low, plat::DWORD high);

    plat::HANDLE m_handle { nullptr };
    Callback m_callback;
    void* m_userData;
    std::int32_t m_key { 0 };
};

class CTimerTaskMgr final : public CTaskMgr {
public:
    CTimerTaskMgr(COSTimer::Callback callback, void* userData);
    ~CTimerTaskMgr() override;
    // Ends the worker thread; later sends answer 1.
    void Stop() { EndThread(); }

protected:
    // Forever: ProcessOne, then an alertable sleep of 1 ms (until the manager ends).
    void Run() override;
    // Kind 1 with 12 bytes: the timer set for the deadline and key; kind 2: the timer cancelled.
    void HandleMessage(STaskMessage& message) override;

private:
    std::unique_ptr<COSTimer> m_timer;
};

class CTimer {
public:
    using Callback = COSTimer::Callback;
    enum Kind : std::int32_t { kArm = 1, kCancel = 2 };
    static constexpr std::size_t kPayload = STaskInternalMessage::kPayload;

    CTimer(Callback callback, void* userData);
    virtual ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // 0 when the message was queued (data copied, cut to 4112 bytes); 1 when the thread does
    // not run.
    std::int32_t Send(std::int32_t kind, std::int32_t size, const void* data);
    // Kind 1: deadline seconds (UTC, since 1970), microseconds and key.
    std::int32_t Arm(std::int32_t seconds, std::int32_t microseconds, std::int32_t key);
    std::int32_t Cancel() { return Send(kCancel, 0, nullptr); }
    // Ends the thread; later sends answer 1.
    void StopThread() { m_manager->Stop(); }
    bool Running() const { return m_manager->Running() != 0; }

private:
    std::unique_ptr<CTimerTaskMgr> m_manager;
};

} // namespace vrt
