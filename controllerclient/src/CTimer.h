#pragma once
// A timer that expires on a thread of its own: arm (absolute deadline and key) and cancel are
// messages to that thread, which waits on a timerfd and an eventfd and calls the callback with
// the key of the last arm. A stop message ends the thread.
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace vrt {

class CTimer {
public:
    // callback(user data, key, timer value low, timer value high): the value is the expiry time
    // in 100 ns units since 1601-01-01 UTC.
    using Callback = void (*)(void* userData, std::int32_t key, std::uint32_t low, std::uint32_t high);

    enum Kind : std::int32_t { Arm = 1, Cancel = 2, Stop = 3 };
    static constexpr std::size_t kPayload = 4112;

    CTimer(Callback callback, void* userData);
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    // 0 when the message was queued (data copied, cut to 4112 bytes); 1 when the thread does not run.
    std::int32_t Send(std::int32_t kind, std::int32_t size, const void* data);
    std::int32_t ArmAt(std::int32_t seconds, std::int32_t microseconds, std::int32_t key);
    std::int32_t CancelTimer() { return Send(Cancel, 0, nullptr); }
    // Ends the thread (the stop message); later sends answer 1.
    void StopThread();
    bool Running() const { return m_running.load(); }

private:
    struct Message {
        std::int32_t kind { 0 };
        std::int32_t size { 0 };
        std::array<std::uint8_t, kPayload> payload {};
    };
    void Run();
    bool Handle(const Message& m);

    Callback m_callback;
    void* m_userData;
    std::int32_t m_key { 0 };
    int m_event { -1 };
    int m_timer { -1 };
    std::mutex m_mutex;
    std::deque<Message> m_queue;
    std::atomic<bool> m_running { false };
    std::thread m_thread;
};

} // namespace vrt
