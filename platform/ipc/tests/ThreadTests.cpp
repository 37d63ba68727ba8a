#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/Process.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace plat;

namespace {

std::atomic<int> g_runs { 0 };

DWORD Count(void*)
{
    ++g_runs;
    return 0x10006;
}

DWORD WaitForEvent(void* event)
{
    return WaitForSingleObject(static_cast<HANDLE>(event), 10000) == WAIT_OBJECT_0 ? 8 : 6;
}

} // namespace

TEST(IpcThread, SuspendedThreadRunsOnResumeAndReportsItsExitCode)
{
    g_runs = 0;
    DWORD id = 0;
    UniqueHandle t(CreateThread(Count, nullptr, CREATE_SUSPENDED, &id));
    ASSERT_TRUE(t);
    EXPECT_NE(id, 0u);
    EXPECT_EQ(WaitForSingleObject(t.get(), 50), static_cast<DWORD>(WAIT_TIMEOUT));
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t.get(), &code));
    EXPECT_EQ(code, STILL_ACTIVE);
    EXPECT_EQ(g_runs, 0);
    EXPECT_EQ(ResumeThread(t.get()), 1u);
    ASSERT_EQ(WaitForSingleObject(t.get(), 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(t.get(), &code));
    EXPECT_EQ(code, 0x10006u);
    EXPECT_EQ(g_runs, 1);
    EXPECT_EQ(ResumeThread(t.get()), 0u);
}

TEST(IpcThread, ClosedBeforeResumeNeverRuns)
{
    g_runs = 0;
    HANDLE t = CreateThread(Count, nullptr, CREATE_SUSPENDED, nullptr);
    ASSERT_NE(t, nullptr);
    ASSERT_TRUE(CloseHandle(t));
    // Let a wrongly started thread show itself.
    UniqueHandle later(CreateThread(Count, nullptr, 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(later.get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(g_runs, 1);
}

TEST(IpcThread, WaitForWorkerOrInterruption)
{
    test::TempRoot root;
    // Either the worker ends or the interruption event comes; the worker's handle comes first.
    for (bool interrupt : { false, true }) {
        UniqueHandle event(CreateEventW(FALSE_, FALSE_, L"Local\\KPX_Connection_interruption"));
        UniqueHandle release(CreateEventW(TRUE_, FALSE_, nullptr));
        UniqueHandle worker(CreateThread(WaitForEvent, release.get(), 0, nullptr));
        HANDLE hs[] = { worker.get(), event.get() };
        if (interrupt)
            SetEvent(event.get());
        else
            SetEvent(release.get());
        EXPECT_EQ(WaitForMultipleObjects(2, hs, FALSE_, 10000), WAIT_OBJECT_0 + (interrupt ? 1 : 0));
        SetEvent(release.get());
        EXPECT_EQ(WaitForSingleObject(worker.get(), 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(worker.get(), &code));
        EXPECT_EQ(code, 8u);
    }
}
