#include "WatchDog.h"
#include <chrono>
#include <ctime>
#include "ClientCore.h"

namespace vrt {

CWatchDog::CWatchDog() : m_timer(&CWatchDog::Expired, this) { }

CWatchDog::~CWatchDog() = default;

void CWatchDog::Expired(void* self, std::int32_t key, std::uint32_t, std::uint32_t)
{
    if (self)
        static_cast<CWatchDog*>(self)->OnExpire(key);
}

WatchEntry CWatchDog::Now()
{
    auto now = std::chrono::system_clock::now().time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return { static_cast<std::int32_t>(std::time(nullptr)), static_cast<std::int32_t>(ms % 1000) * 1000, 0, 0 };
}

WatchEntry CWatchDog::AddMilliseconds(WatchEntry d, std::int32_t ms)
{
    d.seconds += ms / 1000;
    d.microseconds += (ms % 1000) * 1000;
    if (d.microseconds > 1000000) { // exactly 1 000 000 stays
        d.microseconds -= 1000000;
        d.seconds += 1;
    }
    return d;
}

void CWatchDog::Rearm()
{
    m_timer.Cancel();
    if (auto* head = m_entries.Head())
        m_timer.Arm(head->item.seconds, head->item.microseconds, head->item.key);
}

void CWatchDog::Add(std::int32_t key, WatchEntry deadline, std::int32_t period)
{
    std::lock_guard lock(m_lock);
    WatchEntry entry { deadline.seconds, deadline.microseconds, period, key };
    bool wasFirst = false;
    if (auto* old = m_entries.Find([&](const WatchEntry& e) { return e.key == key; })) {
        wasFirst = old == m_entries.Head();
        m_entries.Remove(old);
    }
    // Earliest first, by whole seconds; equal seconds keep the order of adding.
    auto* at = m_entries.Find([&](const WatchEntry& e) { return e.seconds > entry.seconds; });
    bool nowFirst = at == m_entries.Head();
    if (at)
        m_entries.InsertBefore(at, entry);
    else
        m_entries.Append(entry);
    if (wasFirst || nowFirst)
        Rearm();
}

std::int32_t CWatchDog::Remove(std::int32_t key)
{
    std::lock_guard lock(m_lock);
    if (auto* n = m_entries.Find([&](const WatchEntry& e) { return e.key == key; })) {
        bool first = n == m_entries.Head();
        m_entries.Remove(n);
        if (first)
            Rearm();
    }
    return 0;
}

std::int32_t CWatchDog::Find(std::int32_t key, WatchEntry& out)
{
    std::lock_guard lock(m_lock);
    for (const auto& e : m_entries)
        if (e.key == key) {
            out = e;
            return 0;
        }
    return 2;
}

std::size_t CWatchDog::Count()
{
    std::lock_guard lock(m_lock);
    return m_entries.Count();
}

std::int32_t CConnectionsInactivityWatchDog::Reschedule(std::int32_t key)
{
    WatchEntry e;
    if (Find(key, e) != 0)
        return 2;
    Add(key, AddMilliseconds(e, e.period), e.period);
    return 0;
}

void CConnectionsInactivityWatchDog::OnExpire(std::int32_t key)
{
    m_core.KeepAlive(static_cast<std::uint32_t>(key));
    Reschedule(key);
}

void CServerResponseWatchDog::OnExpire(std::int32_t key)
{
    m_core.ExpireCall(static_cast<std::uint32_t>(key));
}

} // namespace vrt
