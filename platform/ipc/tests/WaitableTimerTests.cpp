/*
 * Drives waitable timers through the Win32-style calls and checks the two ways a thread learns
 * that one is due: a routine run inside an alertable sleep, and the handle becoming signalled. The
 * routine tests pass Note a Calls record, which it fills on whichever thread runs it, so the test
 * body can compare thread and time afterwards. Due times count 100-nanosecond units: negative
 * values are relative to now, positive ones absolute since 1601. The record has no lock, because
 * the routine is expected on the testing thread alone.
 */
#include "plat/Sync.h"
#include "plat/WaitableTimer.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace plat;
using namespace std::chrono_literals;

namespace {

// A routine run adds one entry to both vectors, so their size counts the runs and the same index
// describes the same run. The timer gets only the record's address, so the record must exist
// whenever the routine runs.
struct Calls {
    std::vector<std::thread::id> threads;
    std::vector<std::uint64_t> times;
};

void Note(void* argument, DWORD low, DWORD high)
{
    auto* calls = static_cast<Calls*>(argument);
    calls->threads.push_back(std::this_thread::get_id());
    // The high half is widened before the shift, as shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 0x100000002.
    calls->times.push_back(std::uint64_t { high } << 32 | low);
}

std::uint64_t NowAs1601()
{
    // The constant is the start of 1970 counted from 1601, so one second after that start gives
    // 116444736010000000. The division cuts off the remainder, so the result is never later than
    // the clock reading.
    return 116444736000000000ull
        + static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count()
            / 100);
}

} // namespace

TEST(IpcWaitableTimer, RoutineRunsInTheSettingThreadsAlertableSleep)
{
    UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE_, nullptr));
    ASSERT_TRUE(timer);
    Calls calls;
    const std::int64_t in30ms = -30 * 10000;
    // Read before the timer is set, so the due time cannot lie earlier than this plus 300000
    // units, the 30 ms.
    const std::uint64_t before = NowAs1601();
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in30ms, 0, &Note, &calls, FALSE_));
    // A sleep that is not alertable runs nothing, even past the due time.
    EXPECT_EQ(SleepEx(60, FALSE_), 0u);
    // The sleep of 60 ms outlasted the 30 ms, so an empty record means the routine was held back,
    // not that it was still to come due.
    EXPECT_TRUE(calls.threads.empty());
    // Another thread's alertable sleep does not run this thread's routine.
    std::thread([] { EXPECT_EQ(SleepEx(20, TRUE_), 0u); }).join();
    EXPECT_TRUE(calls.threads.empty());
    // The timer is long due by now, so the 1000 ms is only a limit for a failing run.
    EXPECT_EQ(SleepEx(1000, TRUE_), WAIT_IO_COMPLETION);
    ASSERT_EQ(calls.threads.size(), 1u);
    EXPECT_EQ(calls.threads[0], std::this_thread::get_id());
    EXPECT_GE(calls.times[0], before + 30 * 10000);
    EXPECT_LE(calls.times[0], NowAs1601());
    EXPECT_EQ(SleepEx(10, TRUE_), 0u); // once only
}

TEST(IpcWaitableTimer, TheRoutineEndsASleepAtItsDueTime)
{
    UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE_, nullptr));
    Calls calls;
    const std::int64_t in50ms = -50 * 10000;
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in50ms, 0, &Note, &calls, FALSE_));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SleepEx(INFINITE, TRUE_), WAIT_IO_COMPLETION);
    const auto slept = std::chrono::steady_clock::now() - start;
    // The lower bound is 5 ms short of the due time to leave room for clock differences; the upper
    // one only shows that the endless sleep was cut short.
    EXPECT_GE(slept, 45ms);
    EXPECT_LT(slept, 5s);
    EXPECT_EQ(calls.threads.size(), 1u);
}

TEST(IpcWaitableTimer, PastAbsoluteTimesCancelAndRearm)
{
    UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE_, nullptr));
    Calls calls;
    // An absolute time already past is due at once.
    const std::int64_t past = 116444736000000000LL;
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &past, 0, &Note, &calls, FALSE_));
    // Even a sleep of zero length runs a routine that is due, provided it is alertable.
    EXPECT_EQ(SleepEx(0, TRUE_), WAIT_IO_COMPLETION);
    EXPECT_EQ(calls.threads.size(), 1u);
    // Cancelled before its time: nothing runs.
    const std::int64_t in20ms = -20 * 10000;
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in20ms, 0, &Note, &calls, FALSE_));
    ASSERT_TRUE(CancelWaitableTimer(timer.get()));
    EXPECT_EQ(SleepEx(60, TRUE_), 0u);
    EXPECT_EQ(calls.threads.size(), 1u);
    // Set again before its time: the last due time counts, once.
    const std::int64_t in1h = -36000000000LL;
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in1h, 0, &Note, &calls, FALSE_));
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in20ms, 0, &Note, &calls, FALSE_));
    EXPECT_EQ(SleepEx(2000, TRUE_), WAIT_IO_COMPLETION);
    EXPECT_EQ(SleepEx(30, TRUE_), 0u);
    // One run came from the past time and one from the second setting; the cancelled and the
    // replaced settings added none.
    EXPECT_EQ(calls.threads.size(), 2u);
}

TEST(IpcWaitableTimer, TheHandleIsSignalledFromItsDueTime)
{
    UniqueHandle timer(CreateWaitableTimerW(nullptr, FALSE_, nullptr));
    const std::int64_t in30ms = -30 * 10000;
    ASSERT_TRUE(SetWaitableTimer(timer.get(), &in30ms, 0, nullptr, nullptr, FALSE_));
    EXPECT_EQ(WaitForSingleObject(timer.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));
    EXPECT_EQ(WaitForSingleObject(timer.get(), 2000), WAIT_OBJECT_0);
    // A synchronization timer: the wait took it.
    EXPECT_EQ(WaitForSingleObject(timer.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT));

    UniqueHandle manual(CreateWaitableTimerW(nullptr, TRUE_, nullptr));
    // One unit, 100 ns from now: still a relative time, but due practically at once.
    const std::int64_t now = -1;
    ASSERT_TRUE(SetWaitableTimer(manual.get(), &now, 0, nullptr, nullptr, FALSE_));
    EXPECT_EQ(WaitForSingleObject(manual.get(), 2000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(manual.get(), 0), WAIT_OBJECT_0); // stays signalled

    const std::int64_t due = -1;
    EXPECT_FALSE(SetWaitableTimer(timer.get(), &due, 100, nullptr, nullptr, FALSE_));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    EXPECT_FALSE(SetWaitableTimer(timer.get(), nullptr, 0, nullptr, nullptr, FALSE_));
    EXPECT_EQ(CreateWaitableTimerW(nullptr, FALSE_, L"Local\\named"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
    UniqueHandle event(CreateEventW(FALSE_, FALSE_, nullptr));
    // The event is a valid handle of the wrong kind, so this checks the object's type and not just
    // that the handle exists.
    EXPECT_FALSE(CancelWaitableTimer(event.get()));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}
