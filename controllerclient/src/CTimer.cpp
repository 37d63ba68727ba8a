#include "CTimer.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include "plat/Errors.h"
#include "plat/Sync.h"
#include "plat/WaitableTimer.h"

namespace vrt {

namespace {
constexpr std::uint64_t kEpochAs1601 = 116444736000000000ull;
constexpr plat::LONG kTaskSemaphoreMaximum = 5000;
} // namespace

// --- task semaphores

plat::HANDLE CreateTaskSemaphore(std::int32_t number, std::int32_t initialCount)
{
    if (number == -1)
        return plat::CreateSemaphoreW(initialCount, kTaskSemaphoreMaximum, nullptr);
    char name[32];
    std::snprintf(name, sizeof name, "%s%d", "x386/sema/", number);
    const std::wstring wide(name, name + std::strlen(name));
    if (plat::HANDLE existing = plat::OpenSemaphoreW(plat::SEMAPHORE_ALL_ACCESS, 1, wide.c_str()))
        return existing;
    if (plat::GetLastError() != static_cast<plat::DWORD>(plat::ERROR_FILE_NOT_FOUND))
        return nullptr;
    return plat::CreateSemaphoreW(initialCount, kTaskSemaphoreMaximum, wide.c_str());
}

bool TaskSemaphoreWait(plat::HANDLE semaphore, std::int32_t mode)
{
    const plat::DWORD r = plat::WaitForSingleObject(semaphore, mode == 1 ? 1 : plat::INFINITE);
    return r == plat::WAIT_OBJECT_0;
}

bool TaskSemaphoreRelease(plat::HANDLE semaphore)
{
    if (plat::ReleaseSemaphore(semaphore, 1, nullptr))
        return true;
    const plat::DWORD error = plat::GetLastError();
    return error == 0 || error == static_cast<plat::DWORD>(plat::ERROR_NOT_OWNER)
        || error == static_cast<plat::DWORD>(plat::ERROR_TOO_MANY_POSTS);
}

// --- CTask

CTask::CTask()
{
    try {
        m_thread = std::thread([this] { ThreadProcedure(); });
        m_threadId = m_thread.get_id();
    } catch (const std::system_error&) {
        // no thread: Resume fails and the task never runs
    }
}

CTask::~CTask() { EndThread(); }

bool CTask::Resume()
{
    if (!m_thread.joinable())
        return false;
    std::lock_guard lock(m_gateMutex);
    if (!m_resumed) {
        m_resumed = true;
        m_running = 1;
    }
    m_gate.notify_all();
    return true;
}

void CTask::EndThread()
{
    m_stop = true;
    {
        std::lock_guard lock(m_gateMutex);
        m_gate.notify_all();
    }
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
    m_running = 0;
}

void CTask::ThreadProcedure()
{
    {
        // Suspended until resumed; ended without running when the task goes first.
        std::unique_lock lock(m_gateMutex);
        m_gate.wait(lock, [this] { return m_resumed || m_stop.load(); });
        if (!m_resumed)
            return;
    }
    Run();
    m_running = 0;
}

// --- CTaskMgr

CTaskMgr::CTaskMgr() : m_queue(std::make_unique<Queue>())
{
    m_postLock = CreateTaskSemaphore(-1, 1);
    m_receiveLock = CreateTaskSemaphore(-1, 1);
    m_queue->mutex = CreateTaskSemaphore(-1, 1);
    m_queue->items = CreateTaskSemaphore(-1, 0);
}

CTaskMgr::~CTaskMgr()
{
    EndThread();
    TaskSemaphoreWait(m_postLock, 0);
    TaskSemaphoreWait(m_queue->mutex, 0);
    m_queue->messages.clear();
    TaskSemaphoreRelease(m_queue->mutex);
    TaskSemaphoreRelease(m_postLock);
    for (plat::HANDLE h : { m_postLock, m_receiveLock, m_queue->mutex, m_queue->items })
        if (h)
            plat::CloseHandle(h);
}

std::int32_t CTaskMgr::Post(const STaskMessage& message, bool toBack)
{
    TaskSemaphoreWait(m_postLock, 0);
    STaskInternalMessage queued;
    if (message.data && message.size > 0)
        std::memcpy(queued.payload.data(), message.data,
            std::min<std::size_t>(static_cast<std::size_t>(message.size), STaskInternalMessage::kPayload));
    queued.message.data = message.data;
    queued.message.target = message.target;
    queued.message.kind = message.kind;
    queued.message.size = message.size;
    TaskSemaphoreWait(m_queue->mutex, 0);
    if (toBack)
        m_queue->messages.push_back(queued);
    else
        m_queue->messages.push_front(queued);
    TaskSemaphoreRelease(m_queue->items);
    TaskSemaphoreRelease(m_queue->mutex);
    TaskSemaphoreRelease(m_postLock);
    return 1;
}

bool CTaskMgr::ProcessOne()
{
    TaskSemaphoreWait(m_receiveLock, 0);
    TaskSemaphoreWait(m_queue->mutex, 0);
    if (m_queue->messages.empty()) {
        TaskSemaphoreRelease(m_queue->mutex);
        TaskSemaphoreRelease(m_receiveLock);
        return false;
    }
    STaskInternalMessage first = m_queue->messages.front();
    m_queue->messages.pop_front();
    TaskSemaphoreWait(m_queue->items, 1); // the message was there: never blocks
    TaskSemaphoreRelease(m_queue->mutex);
    first.message.data = first.payload.data();
    first.message.size
        = std::min<std::int32_t>(first.message.size, static_cast<std::int32_t>(STaskInternalMessage::kPayload));
    m_handler->HandleMessage(first.message);
    TaskSemaphoreRelease(m_receiveLock);
    return true;
}

// --- COSTimer

COSTimer::COSTimer(Callback callback, void* userData) : m_callback(callback), m_userData(userData)
{
    m_handle = plat::CreateWaitableTimerW(nullptr, plat::FALSE_, nullptr);
}

COSTimer::~COSTimer()
{
    if (m_handle)
        plat::CloseHandle(m_handle);
}

std::int32_t COSTimer::Set(std::int32_t seconds, std::int32_t microseconds, std::int32_t key)
{
    m_key = key;
    if (!m_handle)
        return 1;
    // An absolute due time in 100 ns units since 1601: seconds * 10^7 + microseconds * 10 after
    // the Unix epoch. Microseconds out of 0..999999 carry into the seconds; a time already past
    // expires at once.
    const std::int64_t total = static_cast<std::int64_t>(seconds) * 1000000 + microseconds;
    const std::int64_t due = std::max<std::int64_t>(static_cast<std::int64_t>(kEpochAs1601) + total * 10, 1);
    return plat::SetWaitableTimer(m_handle, &due, 0, &COSTimer::TimerRoutine, this, plat::FALSE_) ? 0 : 1;
}

void COSTimer::Cancel()
{
    if (m_handle)
        plat::CancelWaitableTimer(m_handle);
}

void COSTimer::AlertableSleep(int milliseconds)
{
    plat::SleepEx(static_cast<plat::DWORD>(std::max(milliseconds, 0)), plat::TRUE_);
}

void COSTimer::TimerRoutine(void* timer, plat::DWORD low, plat::DWORD high)
{
    CompletionRoutine(static_cast<COSTimer*>(timer), low, high);
}

void COSTimer::CompletionRoutine(COSTimer* timer, std::uint32_t low, std::uint32_t high)
{
    if (timer && timer->m_callback)
        timer->m_callback(timer->m_userData, timer->m_key, low, high);
}

// --- CTimerTaskMgr

CTimerTaskMgr::CTimerTaskMgr(COSTimer::Callback callback, void* userData)
    : m_timer(std::make_unique<COSTimer>(callback, userData))
{
}

CTimerTaskMgr::~CTimerTaskMgr()
{
    // The thread uses the timer: it ends first, then the timer goes, then (in ~CTaskMgr) the
    // queue and the semaphores.
    EndThread();
    m_timer.reset();
}

void CTimerTaskMgr::Run()
{
    while (!StopRequested()) {
        ProcessOne();
        m_timer->AlertableSleep(1);
    }
}

void CTimerTaskMgr::HandleMessage(STaskMessage& message)
{
    if (message.kind == CTimer::kArm && message.data && message.size >= 12) {
        std::int32_t d[3];
        std::memcpy(d, message.data, sizeof d);
        m_timer->Set(d[0], d[1], d[2]);
    } else if (message.kind == CTimer::kCancel) {
        m_timer->Cancel();
    }
}

// --- CTimer

CTimer::CTimer(Callback callback, void* userData) : m_manager(std::make_unique<CTimerTaskMgr>(callback, userData))
{
    m_manager->Resume();
}

CTimer::~CTimer() = default;

std::int32_t CTimer::Send(std::int32_t kind, std::int32_t size, const void* data)
{
    if (!m_manager->Running())
        return 1;
    STaskMessage message;
    message.data = data;
    message.target = this;
    message.kind = kind;
    message.size = data ? std::clamp<std::int32_t>(size, 0, static_cast<std::int32_t>(kPayload)) : 0;
    m_manager->Post(message, true);
    return 0;
}

std::int32_t CTimer::Arm(std::int32_t seconds, std::int32_t microseconds, std::int32_t key)
{
    const std::int32_t data[3] = { seconds, microseconds, key };
    return Send(kArm, sizeof data, data);
}

} // namespace vrt
