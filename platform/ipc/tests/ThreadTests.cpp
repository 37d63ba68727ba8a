#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/Process.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <pthread.h>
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
