// The timer thread: arm, cancel, re-arm, past deadlines, sends after the thread ended.
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>
#include "CTimer.h"

namespace {

struct Expiries {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::int32_t> keys;
    std::thread::id thread;
    std::uint64_t value { 0 };

    static void Callback(void* self, std::int32_t key, std::uint32_t low, std::uint32_t high)
    {
        auto* e = static_cast<Expiries*>(self);
        std::lock_guard lock(e->mutex);
        e->keys.push_back(key);
        e->thread = std::this_thread::get_id();
        e->value = static_cast<std::uint64_t>(high) << 32 | low;
        e->changed.notify_all();
    }
    bool WaitFor(std::size_t n, std::chrono::milliseconds limit)
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return keys.size() >= n; });
    }
};

std::int32_t Now() { return static_cast<std::int32_t>(std::time(nullptr)); }

} // namespace

TEST(VrtTimer, PastDeadlineExpiresAtOnceOnTheTimersThread)
{
    Expiries e;
    vrt::CTimer timer(Expiries::Callback, &e);
    ASSERT_EQ(timer.ArmAt(Now() - 10, 0, 42), 0);
    ASSERT_TRUE(e.WaitFor(1, std::chrono::seconds(5)));
    std::lock_guard lock(e.mutex);
    EXPECT_EQ(e.keys, std::vector<std::int32_t> { 42 });
    EXPECT_NE(e.thread, std::this_thread::get_id());
    // The value is a FILETIME near now.
    std::uint64_t now = 116444736000000000ull + static_cast<std::uint64_t>(std::time(nullptr)) * 10000000ull;
    EXPECT_LT(now > e.value ? now - e.value : e.value - now, 50000000ull);
}

TEST(VrtTimer, CancelAndRearmTakeTheLastRequest)
{
    Expiries e;
    vrt::CTimer timer(Expiries::Callback, &e);
    // Arm then cancel at once: nothing expires.
    timer.ArmAt(Now() + 1, 0, 1);
    timer.CancelTimer();
    EXPECT_FALSE(e.WaitFor(1, std::chrono::milliseconds(1500)));
    // Arm twice: only the second deadline and key count.
    timer.ArmAt(Now() + 60, 0, 2);
    timer.ArmAt(Now() - 1, 500000, 3);
    ASSERT_TRUE(e.WaitFor(1, std::chrono::seconds(5)));
    EXPECT_FALSE(e.WaitFor(2, std::chrono::milliseconds(200)));
    std::lock_guard lock(e.mutex);
    EXPECT_EQ(e.keys, std::vector<std::int32_t> { 3 });
}

TEST(VrtTimer, SendAfterTheThreadEndedAnswers1)
{
    Expiries e;
    vrt::CTimer timer(Expiries::Callback, &e);
    EXPECT_TRUE(timer.Running());
    timer.StopThread();
    EXPECT_FALSE(timer.Running());
    EXPECT_EQ(timer.ArmAt(Now() - 1, 0, 9), 1);
    EXPECT_EQ(timer.Send(vrt::CTimer::Cancel, 0, nullptr), 1);
    EXPECT_FALSE(e.WaitFor(1, std::chrono::milliseconds(100)));
}
