#include "CTimer.h"
#include <algorithm>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

namespace vrt {

namespace {
constexpr std::uint64_t kEpochAs1601 = 116444736000000000ull;
}

CTimer::CTimer(Callback callback, void* userData) : m_callback(callback), m_userData(userData)
{
    m_event = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_timer = ::timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (m_event < 0 || m_timer < 0)
        return; // no thread: every send answers 1
    m_running = true;
    m_thread = std::thread([this] { Run(); });
}

CTimer::~CTimer()
{
    StopThread();
    if (m_event >= 0)
        ::close(m_event);
    if (m_timer >= 0)
        ::close(m_timer);
}

void CTimer::StopThread()
{
    if (m_thread.joinable()) {
        Send(Stop, 0, nullptr);
        m_thread.join();
    }
    m_running = false;
}

std::int32_t CTimer::Send(std::int32_t kind, std::int32_t size, const void* data)
{
    if (!m_running)
        return 1;
    Message m;
    m.kind = kind;
    m.size = data ? std::clamp<std::int32_t>(size, 0, static_cast<std::int32_t>(kPayload)) : 0;
    if (m.size)
        std::memcpy(m.payload.data(), data, static_cast<std::size_t>(m.size));
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(m);
    }
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(m_event, &one, sizeof one);
    return 0;
}

std::int32_t CTimer::ArmAt(std::int32_t seconds, std::int32_t microseconds, std::int32_t key)
{
    std::int32_t data[3] = { seconds, microseconds, key };
    return Send(Arm, sizeof data, data);
}

bool CTimer::Handle(const Message& m)
{
    if (m.kind == Stop)
        return false;
    if (m.kind == Arm && m.size >= 12) {
        std::int32_t d[3];
        std::memcpy(d, m.payload.data(), sizeof d);
        m_key = d[2];
        itimerspec deadline {};
        deadline.it_value.tv_sec = d[0];
        deadline.it_value.tv_nsec = static_cast<long>(std::clamp(d[1], 0, 999999)) * 1000;
        if (deadline.it_value.tv_sec <= 0 && deadline.it_value.tv_nsec == 0)
            deadline.it_value.tv_nsec = 1; // zero would disarm; a past deadline expires at once
        ::timerfd_settime(m_timer, TFD_TIMER_ABSTIME, &deadline, nullptr);
    } else if (m.kind == Cancel) {
        itimerspec off {};
        ::timerfd_settime(m_timer, 0, &off, nullptr);
    }
    return true;
}

void CTimer::Run()
{
    for (;;) {
        pollfd fds[2] = { { m_event, POLLIN, 0 }, { m_timer, POLLIN, 0 } };
        if (::poll(fds, 2, -1) < 0)
            continue;
        if (fds[0].revents & POLLIN) {
            std::uint64_t count = 0;
            [[maybe_unused]] auto n = ::read(m_event, &count, sizeof count);
            for (;;) {
                Message m;
                {
                    std::lock_guard lock(m_mutex);
                    if (m_queue.empty())
                        break;
                    m = m_queue.front();
                    m_queue.pop_front();
                }
                if (!Handle(m)) {
                    m_running = false;
                    return;
                }
            }
        }
        // Read the expiry only after the messages: a cancel queued before it was seen wins.
        std::uint64_t expirations = 0;
        if (::read(m_timer, &expirations, sizeof expirations) == sizeof expirations && expirations && m_callback) {
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            std::uint64_t value = kEpochAs1601 + static_cast<std::uint64_t>(now.tv_sec) * 10000000ull +
                static_cast<std::uint64_t>(now.tv_nsec) / 100;
            m_callback(m_userData, m_key, static_cast<std::uint32_t>(value), static_cast<std::uint32_t>(value >> 32));
        }
    }
}

} // namespace vrt
