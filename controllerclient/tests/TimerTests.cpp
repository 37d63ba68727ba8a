// The timer thread: arm, cancel, re-arm, past deadlines, sends after the thread ended; the task
// manager's queue and its semaphores.
#include <gtest/gtest.h>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>
#include "CTimer.h"
#include "plat/Handle.h"
#include "plat/test/TempRoot.h"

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
    ASSERT_EQ(timer.Arm(Now() - 10, 0, 42), 0);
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
    // Arm then cancel at once: nothing expires. (Deadlines are whole seconds: two seconds on is at
    // least one away, so the cancel reaches the timer before it.)
    timer.Arm(Now() + 2, 0, 1);
    timer.Cancel();
    EXPECT_FALSE(e.WaitFor(1, std::chrono::milliseconds(2500)));
    // Arm twice: only the second deadline and key count.
    timer.Arm(Now() + 60, 0, 2);
    timer.Arm(Now() - 1, 500000, 3);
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
    EXPECT_EQ(timer.Arm(Now() - 1, 0, 9), 1);
    EXPECT_EQ(timer.Send(vrt::CTimer::kCancel, 0, nullptr), 1);
    EXPECT_FALSE(e.WaitFor(1, std::chrono::milliseconds(100)));
}

namespace {

// A manager whose thread is never resumed: the test thread plays the manager's thread.
class RecordingManager final : public vrt::CTaskMgr {
public:
    struct Seen {
        std::int32_t kind, size;
        std::vector<std::uint8_t> data;
    };
    std::vector<Seen> seen;

protected:
    void HandleMessage(vrt::STaskMessage& m) override
    {
        const auto* bytes = static_cast<const std::uint8_t*>(m.data);
        seen.push_back({ m.kind, m.size, std::vector<std::uint8_t>(bytes, bytes + m.size) });
    }
};

vrt::STaskMessage Message(std::int32_t kind, const void* data, std::int32_t size)
{
    vrt::STaskMessage m;
    m.kind = kind;
    m.data = data;
    m.size = size;
    return m;
}

} // namespace

// Post copies the data (the caller's may go at once), to the back or the front; ProcessOne hands
// out one at a time in that order, the data cut to the 4112-byte payload.
TEST(VrtTaskManager, PostCopiesAndProcessOneKeepsTheOrder)
{
    RecordingManager manager;
    EXPECT_EQ(manager.Running(), 0);
    EXPECT_FALSE(manager.ProcessOne());
    {
        std::int32_t first = 11;
        ASSERT_EQ(manager.Post(Message(5, &first, 4), true), 1);
        first = 99; // the queued copy keeps 11
    }
    std::vector<std::uint8_t> big(5000, 0xAB);
    manager.Post(Message(6, big.data(), static_cast<std::int32_t>(big.size())), true);
    manager.Post(Message(7, nullptr, 0), false); // to the front
    while (manager.ProcessOne()) { }
    ASSERT_EQ(manager.seen.size(), 3u);
    EXPECT_EQ(manager.seen[0].kind, 7);
    EXPECT_EQ(manager.seen[0].size, 0);
    EXPECT_EQ(manager.seen[1].kind, 5);
    std::int32_t value = 0;
    std::memcpy(&value, manager.seen[1].data.data(), 4);
    EXPECT_EQ(value, 11);
    EXPECT_EQ(manager.seen[2].size, 4112);
    EXPECT_EQ(manager.seen[2].data, std::vector<std::uint8_t>(4112, 0xAB));
}

// Unnamed semaphores are private; a numbered one is found again by its number and shares its
// count; the wait modes and the release rules.
TEST(VrtTaskManager, TaskSemaphores)
{
    plat::test::TempRoot root;
    plat::HANDLE a = vrt::CreateTaskSemaphore(-1, 1);
    plat::HANDLE b = vrt::CreateTaskSemaphore(-1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(vrt::TaskSemaphoreWait(a, 1));
    EXPECT_FALSE(vrt::TaskSemaphoreWait(a, 1)); // taken: mode 1 gives up after 1 ms
    EXPECT_FALSE(vrt::TaskSemaphoreWait(b, 1));
    plat::HANDLE n1 = vrt::CreateTaskSemaphore(4711, 1);
    plat::HANDLE n2 = vrt::CreateTaskSemaphore(4711, 0); // opened: its count stays
    ASSERT_TRUE(n1 && n2);
    EXPECT_TRUE(vrt::TaskSemaphoreWait(n2, 1));
    EXPECT_FALSE(vrt::TaskSemaphoreWait(n1, 1));
    EXPECT_TRUE(vrt::TaskSemaphoreRelease(n1));
    EXPECT_TRUE(vrt::TaskSemaphoreWait(n2, 0));
    // Past the maximum of 5000 the system refuses, and that counts as a release.
    plat::HANDLE full = vrt::CreateTaskSemaphore(-1, 5000);
    EXPECT_TRUE(vrt::TaskSemaphoreRelease(full));
    for (plat::HANDLE h : { a, b, n1, n2, full })
        plat::CloseHandle(h);
}
