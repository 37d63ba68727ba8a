/*
 * Implements unnamed one-shot timers and the alertable sleep that runs their completion routines.
 * No thread of its own fires a timer: it becomes signalled when some thread looks at it after its
 * due time, through a wait (CheckLocked) or through SleepEx (Expire). Either way its routine is
 * queued to the thread that set it, and runs once that thread calls SleepEx with `alertable`.
 * Where a timer's lock and a queue's lock nest, the timer's comes first.
 */
#include "plat/WaitableTimer.h"

#include "HandleTable.h"
#include "plat/Sync.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
namespace detail {
namespace {

using SystemClock = std::chrono::system_clock;
// 1601-01-01 to 1970-01-01 in 100 ns units.
constexpr std::int64_t kEpochAs1601 = 116444736000000000LL;

std::int64_t NowAs1601()
{
    // Counted in steps of 100 ns: one second after 1970 began is 1000000000 / 100 = 10000000
    // steps, giving 116444736010000000.
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(SystemClock::now().time_since_epoch());
    return kEpochAs1601 + since.count() / 100;
}

class TimerObject;

// What a thread is owed: the timers it set with a routine, and the routines they queued.
struct ApcQueue {
    std::mutex lock;
    std::condition_variable changed;
    // Weak, since a timer holds its queue strongly: the list does not keep a closed timer alive,
    // while the queue lives on as long as a timer refers to it, even after its thread has ended.
    std::vector<std::weak_ptr<TimerObject>> timers;
    struct Call {
        PTIMERAPCROUTINE routine;
        void* argument;
        std::int64_t signalled; // when the timer was signalled
    };
    std::deque<Call> calls;
};

std::shared_ptr<ApcQueue>& ThisThreadsQueue()
{
    thread_local std::shared_ptr<ApcQueue> queue = std::make_shared<ApcQueue>();
    return queue;
}

class TimerObject final : public KernelObject, public std::enable_shared_from_this<TimerObject> {
public:
    explicit TimerObject(bool manualReset) : m_manualReset(manualReset) { }
    ObjectKind Kind() const override { return ObjectKind::WaitableTimer; }

    bool Lock() override
    {
        m_lock.lock();
        return true;
    }
    void Unlock() override { m_lock.unlock(); }
    bool CheckLocked(bool& abandoned) override
    {
        abandoned = false;
        // The first look past the due time clears m_armed, so one Set signals and queues at most
        // once, whichever of CheckLocked and Expire gets there first.
        if (m_armed && NowAs1601() >= m_due) {
            m_armed = false;
            m_signalled = true;
            QueueLocked();
        }
        return m_signalled;
    }
    void ConsumeLocked() override
    {
        if (!m_manualReset)
            m_signalled = false;
    }

    void Set(std::int64_t due, PTIMERAPCROUTINE routine, void* argument)
    {
        std::shared_ptr<ApcQueue> owner = routine ? ThisThreadsQueue() : nullptr;
        {
            std::lock_guard guard(m_lock);
            m_due = due;
            m_armed = true;
            // Setting the timer again drops an earlier signal that no wait consumed.
            m_signalled = false;
            m_routine = routine;
            m_argument = argument;
            m_owner = owner;
        }
        if (owner) {
            std::lock_guard guard(owner->lock);
            auto& timers = owner->timers;
            // Sweeping destroyed timers here keeps the list from growing with each timer the
            // thread ever set.
            timers.erase(
                std::remove_if(timers.begin(), timers.end(), [](const auto& t) { return t.expired(); }), timers.end());
            const auto self = weak_from_this();
            // Two weak pointers refer to the same timer when neither orders before the other, so a
            // timer that is set twice is listed once.
            if (std::none_of(timers.begin(), timers.end(),
                    [&](const auto& t) { return !t.owner_before(self) && !self.owner_before(t); }))
                timers.push_back(self);
            owner->changed.notify_all();
        }
    }

    void Cancel()
    {
        std::lock_guard guard(m_lock);
        // Only stops a pending expiry; a timer that is already signalled stays so.
        m_armed = false;
    }

    // The due time when the timer waits for its owner to queue its routine, else none.
    bool DueFor(const ApcQueue* queue, std::int64_t& due)
    {
        std::lock_guard guard(m_lock);
        // A timer set again by another thread gets a new owner or none but stays in the old
        // queue's list; the owner test passes over it there.
        if (!m_armed || !m_routine || m_owner.get() != queue)
            return false;
        due = m_due;
        return true;
    }

    // Signals the timer when its time has come (queueing its routine); true when it did.
    bool Expire()
    {
        std::lock_guard guard(m_lock);
        if (!m_armed || NowAs1601() < m_due)
            return false;
        m_armed = false;
        m_signalled = true;
        QueueLocked();
        return true;
    }

private:
    // Under m_lock: the routine goes to the thread that set the timer.
    void QueueLocked()
    {
        if (!m_routine || !m_owner)
            return;
        std::lock_guard guard(m_owner->lock);
        m_owner->calls.push_back({ m_routine, m_argument, NowAs1601() });
        m_owner->changed.notify_all();
    }

    std::mutex m_lock;
    const bool m_manualReset;
    bool m_armed { false };
    bool m_signalled { false };
    std::int64_t m_due { 0 };
    PTIMERAPCROUTINE m_routine { nullptr };
    void* m_argument { nullptr };
    std::shared_ptr<ApcQueue> m_owner;
};

// Runs the routines queued to this thread; true when there was one.
bool RunQueued(ApcQueue& queue)
{
    std::deque<ApcQueue::Call> calls;
    {
        std::lock_guard guard(queue.lock);
        // Swapped out so that the routines run without the lock: one that sets a timer with a
        // routine takes the same lock in Set. Calls queued meanwhile are left for the next
        // RunQueued.
        calls.swap(queue.calls);
    }
    // The time is handed over in two halves, low one first: 0x0000000100000002 arrives as 2 and 1.
    for (const ApcQueue::Call& call : calls)
        call.routine(call.argument, static_cast<DWORD>(static_cast<std::uint64_t>(call.signalled) & 0xFFFFFFFFu),
            static_cast<DWORD>(static_cast<std::uint64_t>(call.signalled) >> 32));
    return !calls.empty();
}

} // namespace
} // namespace detail

HANDLE CreateWaitableTimerW(const void*, BOOL manualReset, const wchar_t* name) noexcept
{
    using namespace detail;
    if (name && *name) {
        SetError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    try {
        HANDLE h = InsertHandle(std::make_shared<TimerObject>(manualReset != FALSE_), 0x001F0003u);
        if (h)
            SetError(ERROR_SUCCESS);
        return h;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
}

BOOL SetWaitableTimer(
    HANDLE timer, const std::int64_t* dueTime, LONG period, PTIMERAPCROUTINE completion, void* argument, BOOL) noexcept
{
    using namespace detail;
    if (!dueTime) {
        SetError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (period != 0) {
        SetError(ERROR_NOT_SUPPORTED);
        return FALSE_;
    }
    try {
        auto object = LookupAs<TimerObject>(timer, ObjectKind::WaitableTimer);
        if (!object)
            return FALSE_;
        // A negative time is relative: -10000000 means one second, and subtracting it gives now +
        // 10000000. Zero or a past time makes the timer due at the first look.
        const std::int64_t due = *dueTime < 0 ? NowAs1601() - *dueTime : *dueTime;
        object->Set(due, completion, argument);
        return TRUE_;
    } catch (...) {
        SetError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE_;
    }
}

BOOL CancelWaitableTimer(HANDLE timer) noexcept
{
    using namespace detail;
    auto object = LookupAs<TimerObject>(timer, ObjectKind::WaitableTimer);
    if (!object)
        return FALSE_;
    object->Cancel();
    return TRUE_;
}

DWORD SleepEx(DWORD milliseconds, BOOL alertable) noexcept
{
    using namespace detail;
    const auto start = std::chrono::steady_clock::now();
    const bool endless = milliseconds == INFINITE;
    const auto end = start + std::chrono::milliseconds(endless ? 0 : milliseconds);
    if (!alertable) {
        if (endless)
            for (;;)
                std::this_thread::sleep_for(std::chrono::hours(24));
        std::this_thread::sleep_until(end);
        return 0;
    }
    try {
        ApcQueue& queue = *ThisThreadsQueue();
        for (;;) {
            // The timers this thread set: the due ones queue their routine, the others say when.
            std::vector<std::shared_ptr<TimerObject>> timers;
            {
                // Strong references are copied out and the queue's lock is dropped, because Expire
                // locks the timer and then the queue; still holding the queue there would
                // deadlock.
                std::lock_guard guard(queue.lock);
                for (const auto& weak : queue.timers)
                    if (auto timer = weak.lock())
                        timers.push_back(std::move(timer));
            }
            std::int64_t next = INT64_MAX;
            for (const auto& timer : timers) {
                std::int64_t due = 0;
                if (timer->Expire())
                    continue;
                if (timer->DueFor(&queue, due))
                    next = std::min(next, due);
            }
            // Comes before the deadline test, so a sleep of 0 ms still runs the routines that are
            // due.
            if (RunQueued(queue))
                return WAIT_IO_COMPLETION;
            auto until = endless ? std::chrono::steady_clock::time_point::max() : end;
            if (next != INT64_MAX) {
                // The timer may have come due since Expire looked; clamping to 0 ends the wait at
                // once, and the next round expires it.
                const std::int64_t left = std::max<std::int64_t>(0, next - NowAs1601());
                until = std::min(until, std::chrono::steady_clock::now() + std::chrono::nanoseconds(left * 100));
            }
            if (!endless && std::chrono::steady_clock::now() >= end)
                return 0;
            std::unique_lock lock(queue.lock);
            // A wait in another thread may have queued a call since RunQueued. Its notification
            // found nobody listening, so the queue is checked again under the lock before
            // sleeping.
            if (queue.calls.empty()) {
                if (until == std::chrono::steady_clock::time_point::max())
                    queue.changed.wait(lock);
                else
                    queue.changed.wait_until(lock, until);
            }
        }
    } catch (...) {
        std::this_thread::sleep_until(end);
        return 0;
    }
}

} // namespace plat
