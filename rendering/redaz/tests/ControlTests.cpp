// The analysis control across the worker's and the waiters' threads.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <vector>
#include <thread>

#include "redaz/AnalysisControl.h"

namespace {

using namespace std::chrono_literals;

struct ControlCase {
    const char* name;
    bool complete;
    bool succeeded;
    std::int32_t state;
    std::int32_t errorCode;
    const char* message;
    bool ended;
};

void PrintTo(const ControlCase& row, std::ostream* out) { *out << row.name; }

class ControlStates : public ::testing::TestWithParam<ControlCase> { };

TEST_P(ControlStates, AnswersAfterCompletion)
{
    const ControlCase& row = GetParam();
    rip::AnalysisControl control(0x12345678);
    if (row.complete) {
        control.SetRunning();
        control.Complete(row.succeeded);
    }
    EXPECT_EQ(control.State(), row.state);
    EXPECT_EQ(control.ErrorCode(), row.errorCode);
    EXPECT_STREQ(control.ErrorMessage(), row.message);
    EXPECT_EQ(control.Hint(), 0x12345678u);
    EXPECT_EQ(control.WaitOne(0), row.ended);
    if (row.ended) {
        EXPECT_TRUE(control.WaitOne(0x7fffffff));
    }
    EXPECT_FALSE(control.Abort());
    EXPECT_EQ(control.Progress(), 0);
    EXPECT_FALSE(control.Suspend());
    EXPECT_FALSE(control.Resume());
}

INSTANTIATE_TEST_SUITE_P(States, ControlStates,
    ::testing::Values(ControlCase { "Fresh", false, false, 1, 0, "No error", false },
        ControlCase { "Completed", true, true, 5, 0, "No error", true },
        ControlCase { "Failed", true, false, 0, 1, "An error occured", true }),
    [](const ::testing::TestParamInfo<ControlCase>& info) { return std::string(info.param.name); });

TEST(Control, RunningUntilCompleted)
{
    rip::AnalysisControl control(1);
    control.SetRunning();
    EXPECT_EQ(control.State(), 2);
    // A limited wait on a running analysis gives up.
    EXPECT_FALSE(control.WaitOne(20));
    std::thread worker([&] {
        std::this_thread::sleep_for(10ms);
        control.Complete(true);
    });
    // Generous: the completion comes long before the limit.
    EXPECT_TRUE(control.WaitOne(60000));
    worker.join();
    // Completed once: a later call changes nothing.
    control.Complete(false);
    EXPECT_EQ(control.State(), 5);
}

TEST(Control, EveryWaiterPasses)
{
    rip::AnalysisControl control(1);
    control.SetRunning();
    std::atomic<int> passed { 0 };
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (control.WaitOne(0x7fffffff))
                ++passed;
        });
    std::this_thread::sleep_for(20ms);
    control.Complete(false);
    for (auto& waiter : waiters)
        waiter.join();
    EXPECT_EQ(passed.load(), 4);
    EXPECT_EQ(control.State(), 0);
}

} // namespace
