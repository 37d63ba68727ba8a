#pragma once
// Timer queues of the client core: entries keyed by a 32-bit number with an absolute deadline,
// one timer armed for the earliest; the expiry runs on the timer's thread.
#include <cstdint>
#include <mutex>
#include "CTimer.h"
#include "VrtList.h"

namespace vrt {

struct WatchEntry {
    std::int32_t seconds { 0 };
    std::int32_t microseconds { 0 };
    std::int32_t period { 0 }; // milliseconds; 0 one-shot
    std::int32_t key { 0 };
};

class CWatchDog {
public:
    CWatchDog();
    virtual ~CWatchDog();
    CWatchDog(const CWatchDog&) = delete;
    CWatchDog& operator=(const CWatchDog&) = delete;

    void Add(std::int32_t key, WatchEntry deadline, std::int32_t period);
    std::int32_t Remove(std::int32_t key);
    std::int32_t Find(std::int32_t key, WatchEntry& out);
    std::size_t Count();
    // Deadlines.
    static WatchEntry Now();
    static WatchEntry AddMilliseconds(WatchEntry deadline, std::int32_t ms);
    static WatchEntry FromNow(std::int32_t ms) { return AddMilliseconds(Now(), ms); }

protected:
    virtual void OnExpire(std::int32_t) { }
    void Rearm(); // entry lock held
    std::mutex m_lock;
    VrtList<WatchEntry> m_entries;
    // Last: its thread stops (in ~CTimer) before the entries go.
    CTimer m_timer;

private:
    static void Expired(void* self, std::int32_t key, std::uint32_t, std::uint32_t);
};

class CVrtR3Dll;

class CConnectionsInactivityWatchDog final : public CWatchDog {
public:
    explicit CConnectionsInactivityWatchDog(CVrtR3Dll& core) : m_core(core) { }
    ~CConnectionsInactivityWatchDog() override { m_timer.StopThread(); }
    std::int32_t Reschedule(std::int32_t key);

private:
    void OnExpire(std::int32_t key) override;
    CVrtR3Dll& m_core;
};

class CServerResponseWatchDog final : public CWatchDog {
public:
    explicit CServerResponseWatchDog(CVrtR3Dll& core) : m_core(core) { }
    ~CServerResponseWatchDog() override { m_timer.StopThread(); }

private:
    void OnExpire(std::int32_t key) override;
    CVrtR3Dll& m_core;
};

} // namespace vrt
