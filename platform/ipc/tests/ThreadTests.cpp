#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/Process.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <thread>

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

// OpenSSL's allocations, watched for frees made by one thread once its handle is signalled. The
// functions must be in place before OpenSSL allocates anything, hence a static initialiser.
std::atomic<HANDLE> g_watched { nullptr };
std::atomic<pthread_t> g_watchedThread {};
std::atomic<int> g_freedAfterSignal { 0 };

void WatchFree(void* block)
{
    if (block && g_watched && pthread_equal(pthread_self(), g_watchedThread.load())
        && WaitForSingleObject(g_watched, 0) == WAIT_OBJECT_0)
        ++g_freedAfterSignal;
}

void* SslMalloc(std::size_t size, const char*, int) { return std::malloc(size); }
void* SslRealloc(void* block, std::size_t size, const char*, int)
{
    if (size == 0)
        WatchFree(block);
    return std::realloc(block, size);
}
void SslFree(void* block, const char*, int)
{
    WatchFree(block);
    std::free(block);
}
const bool g_sslWatched = CRYPTO_set_mem_functions(SslMalloc, SslRealloc, SslFree) == 1;

// A key made after OpenSSL's: its destructor runs after OpenSSL's per-thread clean-up.
std::atomic<bool> g_keysDone { false };

DWORD QueueAnSslError(void* key)
{
    g_watchedThread = pthread_self();
    pthread_setspecific(*static_cast<pthread_key_t*>(key), &g_keysDone);
    ERR_raise(ERR_LIB_USER, ERR_R_PASSED_NULL_PARAMETER);
    return 0;
}

} // namespace

// A waiter on a thread's handle wakes once the thread's library state is gone, as a DLL's
// thread detach comes before the handle is signalled: a program that exits right after the wait
// would otherwise have OpenSSL's error queue of that thread reported as lost.
TEST(IpcThread, SslThreadStateIsReleasedBeforeTheHandleIsSignalled)
{
    ASSERT_TRUE(g_sslWatched) << "OpenSSL allocated before the test program installed its functions";
    ERR_raise(ERR_LIB_USER, ERR_R_PASSED_NULL_PARAMETER); // OpenSSL's thread key exists from here
    ERR_clear_error();
    pthread_key_t key;
    ASSERT_EQ(pthread_key_create(&key, [](void* done) { static_cast<std::atomic<bool>*>(done)->store(true); }), 0);

    UniqueHandle t(CreateThread(QueueAnSslError, &key, CREATE_SUSPENDED, nullptr));
    ASSERT_TRUE(t);
    g_watched = t.get();
    ResumeThread(t.get());
    ASSERT_EQ(WaitForSingleObject(t.get(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
    for (int i = 0; i < 1000 && !g_keysDone; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    g_watched = nullptr;
    EXPECT_TRUE(g_keysDone);
    EXPECT_EQ(g_freedAfterSignal, 0);
    pthread_key_delete(key);
}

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

namespace {

DWORD WaitForRelease(void* event)
{
    return WaitForSingleObject(static_cast<HANDLE>(event), 10000) == WAIT_OBJECT_0 ? 0 : 1;
}

int NiceOf(DWORD tid) { return ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid)); }

// Without the right to raise priorities: raising fails and leaves the thread as it was,
// lowering still works. 0 when every check held.
int PriorityWithoutTheRight()
{
    if (::setresuid(65534, 65534, 65534) != 0) // drops every capability with root
        return 10;
    HANDLE release = CreateEventW(TRUE_, FALSE_, nullptr);
    DWORD tid = 0;
    HANDLE thread = CreateThread(WaitForRelease, release, CREATE_SUSPENDED, &tid);
    if (!thread)
        return 11;
    const int base = NiceOf(tid);
    int failed = 0;
    if (SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL) || GetLastError() != ERROR_ACCESS_DENIED)
        failed |= 1;
    if (NiceOf(tid) != base)
        failed |= 2;
    if (!SetThreadPriority(thread, THREAD_PRIORITY_BELOW_NORMAL) || NiceOf(tid) != std::min(base + 5, 19))
        failed |= 4;
    ResumeThread(thread);
    SetEvent(release);
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    CloseHandle(release);
    return failed;
}

} // namespace

// Each priority gives the thread its nice value relative to the process's, also before a
// suspended thread starts; it runs with it.
TEST(Thread, PriorityIsTheThreadsNiceValue)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "raising a priority needs CAP_SYS_NICE: run as root";
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    HANDLE release = CreateEventW(TRUE_, FALSE_, nullptr);
    DWORD tid = 0;
    HANDLE thread = CreateThread(WaitForRelease, release, CREATE_SUSPENDED, &tid);
    ASSERT_NE(thread, nullptr);
    const struct {
        int priority;
        int nice;
    } rows[] = {
        { THREAD_PRIORITY_ABOVE_NORMAL, std::max(base - 5, -20) },
        { THREAD_PRIORITY_HIGHEST, std::max(base - 10, -20) },
        { THREAD_PRIORITY_NORMAL, base },
        { THREAD_PRIORITY_BELOW_NORMAL, std::min(base + 5, 19) },
        { THREAD_PRIORITY_LOWEST, std::min(base + 10, 19) },
        { THREAD_PRIORITY_IDLE, 19 },
        { THREAD_PRIORITY_TIME_CRITICAL, -20 },
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(SetThreadPriority(thread, row.priority)) << row.priority;
        EXPECT_EQ(NiceOf(tid), row.nice) << row.priority;
    }
    EXPECT_FALSE(SetThreadPriority(thread, 3));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetThreadPriority(nullptr, THREAD_PRIORITY_NORMAL));
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_ABOVE_NORMAL));
    ResumeThread(thread);
    EXPECT_EQ(NiceOf(tid), std::max(base - 5, -20)) << "the running thread keeps it";
    SetEvent(release);
    EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
    EXPECT_TRUE(SetThreadPriority(thread, THREAD_PRIORITY_NORMAL)) << "an ended thread is left alone";
    CloseHandle(thread);
    CloseHandle(release);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(PriorityWithoutTheRight()), testing::ExitedWithCode(0), "");
}
