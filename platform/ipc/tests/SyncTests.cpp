// Events, semaphores, mutexes and waits within one process (other processes: CrossProcessTests).
#include "plat/Sync.h"
#include "plat/Thread.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

using namespace plat;

namespace {

constexpr DWORD kTimeout = static_cast<DWORD>(WAIT_TIMEOUT);
constexpr DWORD kError(LONG e) { return static_cast<DWORD>(e); }

} // namespace

TEST(IpcSemaphore, CountsUpToItsMaximumAndNoFurther)
{
    test::TempRoot root;
    UniqueHandle s(CreateSemaphoreW(0, 2, L"Global\\DocProcessor42"));
    ASSERT_TRUE(s);
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    EXPECT_EQ(WaitForSingleObject(s.get(), 0), kTimeout);

    // No count can be -1, so the value shows whether the call wrote to `previous`.
    LONG previous = -1;
    ASSERT_TRUE(ReleaseSemaphore(s.get(), 1, &previous));
    EXPECT_EQ(previous, 0);
    // 1 + 2 > 2: refused, count unchanged, previous count untouched.
    previous = -1;
    EXPECT_FALSE(ReleaseSemaphore(s.get(), 2, &previous));
    EXPECT_EQ(GetLastError(), kError(ERROR_TOO_MANY_POSTS));
    EXPECT_EQ(previous, -1);
    ASSERT_TRUE(ReleaseSemaphore(s.get(), 1, &previous));
    // The refused release added nothing: the count was still 1 and is 2 from here on, so one more
    // is refused below.
    EXPECT_EQ(previous, 1);
    EXPECT_FALSE(ReleaseSemaphore(s.get(), 1, nullptr));
    EXPECT_EQ(GetLastError(), kError(ERROR_TOO_MANY_POSTS));

    // Two waits use up the two units and the third finds none, which confirms the count from the
    // other side.
    EXPECT_EQ(WaitForSingleObject(s.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.get(), 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.get(), 0), kTimeout);

    // An amount below 1 is a bad argument, whatever room the count has left, and gets a different
    // error from one that is too large.
    for (LONG bad : { 0, -1 }) {
        EXPECT_FALSE(ReleaseSemaphore(s.get(), bad, nullptr));
        EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_PARAMETER));
    }
}

TEST(IpcSemaphore, InvalidCountsAreRefused)
{
    test::TempRoot root;
    struct Row {
        // The maximum must be at least 1 and the initial count must lie between 0 and the maximum.
        // Each row breaks one of these rules.
        LONG initial, maximum;
    } rows[] = { { 0, 0 }, { -1, 1 }, { 2, 1 }, { 0, -5 } };
    for (const auto& r : rows) {
        EXPECT_EQ(CreateSemaphoreW(r.initial, r.maximum, L"Local\\s"), nullptr) << r.initial << " " << r.maximum;
        EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_PARAMETER));
    }
}

TEST(IpcNamedObject, CreatingAnExistingNameOpensItAndIgnoresTheArguments)
{
    test::TempRoot root;
    UniqueHandle first(CreateSemaphoreW(1, 1, L"Local\\shared"));
    ASSERT_TRUE(first);
    UniqueHandle second(CreateSemaphoreW(0, 5, L"Local\\shared"));
    ASSERT_TRUE(second);
    EXPECT_EQ(GetLastError(), kError(ERROR_ALREADY_EXISTS));
    // Two different handles to one object: what is taken or released through one shows up through
    // the other.
    EXPECT_NE(first.get(), second.get());
    // Had the second call's arguments counted, the initial 0 would make this wait time out.
    EXPECT_EQ(WaitForSingleObject(second.get(), 0), WAIT_OBJECT_0); // initial 1 of the first
    EXPECT_EQ(WaitForSingleObject(first.get(), 0), kTimeout);
    ASSERT_TRUE(ReleaseSemaphore(second.get(), 1, nullptr));
    // The release through `second` brought the count back to 1. With the second call's maximum of
    // 5 this one would succeed.
    EXPECT_FALSE(ReleaseSemaphore(first.get(), 1, nullptr)); // maximum 1 of the first
}

TEST(IpcNamedObject, AnotherKindUnderTheNameIsRefused)
{
    test::TempRoot root;
    // All kinds share one set of names, so while this event is open, neither a semaphore nor a
    // mutex can be created or opened as "taken".
    UniqueHandle e(CreateEventW(TRUE_, FALSE_, L"Global\\taken"));
    ASSERT_TRUE(e);
    EXPECT_EQ(CreateSemaphoreW(0, 1, L"Global\\taken"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    EXPECT_EQ(CreateMutexW(FALSE_, L"Global\\taken"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    EXPECT_EQ(OpenSemaphoreW(SYNCHRONIZE, FALSE_, L"Global\\taken"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    // Handles of one kind are refused by the calls of another.
    EXPECT_FALSE(ReleaseSemaphore(e.get(), 1, nullptr));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(ReleaseMutex(e.get()));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
}

TEST(IpcNamedObject, LivesWhileAHandleIsOpen)
{
    test::TempRoot root;
    // Raw handles instead of UniqueHandle, because the test closes each one at a chosen point and
    // checks the result.
    HANDLE a = CreateEventW(TRUE_, TRUE_, L"Local\\KPX_MediaCatalogRetrieval_Event");
    ASSERT_NE(a, nullptr);
    HANDLE b = OpenEventW(SYNCHRONIZE, FALSE_, L"Local\\KPX_MediaCatalogRetrieval_Event");
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(CloseHandle(a));
    EXPECT_EQ(WaitForSingleObject(b, 0), WAIT_OBJECT_0); // still the same, signalled object
    ASSERT_TRUE(CloseHandle(b));
    // Gone with its last handle: opening is the existence test, creating makes a new one.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE_, L"Local\\KPX_MediaCatalogRetrieval_Event"), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_FILE_NOT_FOUND));
    UniqueHandle again(CreateEventW(TRUE_, FALSE_, L"Local\\KPX_MediaCatalogRetrieval_Event"));
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    // The first object was created signalled, so a timeout here shows that no old state came back
    // with the name.
    EXPECT_EQ(WaitForSingleObject(again.get(), 0), kTimeout);
    // Counted while `again` is still open, since its file is one of the two entries.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path() / "ipc" / "objects"), {}), 2)
        << "one object file and the lock";
}

TEST(IpcNamedObject, UnnamedObjectsArePrivate)
{
    test::TempRoot root;
    UniqueHandle a(CreateEventW(TRUE_, FALSE_, nullptr));
    UniqueHandle b(CreateEventW(TRUE_, FALSE_, L""));
    ASSERT_TRUE(a && b);
    // A null name and an empty one both mean unnamed. Had the second call found the first object,
    // the error would be ERROR_ALREADY_EXISTS.
    EXPECT_EQ(GetLastError(), kError(ERROR_SUCCESS));
    ASSERT_TRUE(SetEvent(a.get()));
    EXPECT_EQ(WaitForSingleObject(b.get(), 0), kTimeout);
    // Opening needs a name to look for, so an empty one is a bad argument here although creating
    // accepts it.
    EXPECT_EQ(OpenEventW(SYNCHRONIZE, FALSE_, L""), nullptr);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_PARAMETER));
}

TEST(IpcHandle, ValuesAreNumbersThatCanBeClosedOnce)
{
    test::TempRoot root;
    // Not wrapped in UniqueHandle, as the handle is closed by hand below through its parsed copy.
    HANDLE h = CreateEventW(FALSE_, FALSE_, L"Local\\numbered");
    ASSERT_NE(h, nullptr);
    // Written as a number and read back, as a creator's handle is passed along in text.
    char text[32];
    std::snprintf(text, sizeof text, "%lu", static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(h)));
    HANDLE parsed = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(std::strtoul(text, nullptr, 10)));
    EXPECT_TRUE(CloseHandle(parsed));
    // The value stopped being a handle with the first close, so a second close is reported as an
    // error.
    EXPECT_FALSE(CloseHandle(parsed));
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    for (HANDLE bad : { HANDLE(nullptr), INVALID_HANDLE_VALUE, reinterpret_cast<HANDLE>(0x12345) }) {
        EXPECT_FALSE(CloseHandle(bad));
        EXPECT_EQ(WaitForSingleObject(bad, 0), WAIT_FAILED);
        EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_HANDLE));
    }
}

TEST(IpcEvent, AutoResetWakesOneWaitManualResetStaysSet)
{
    test::TempRoot root;
    struct Row {
        BOOL manual;
        // Result of the second of two waits after a single SetEvent. The first wait resets an
        // auto-reset event, so the second times out; a manual-reset event lets both through.
        DWORD secondWait;
    } rows[] = { { FALSE_, kTimeout }, { TRUE_, WAIT_OBJECT_0 } };
    for (const auto& r : rows) {
        UniqueHandle e(CreateEventW(r.manual, FALSE_, nullptr));
        ASSERT_TRUE(SetEvent(e.get()));
        EXPECT_EQ(WaitForSingleObject(e.get(), 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e.get(), 0), r.secondWait);
    }
}

TEST(IpcEvent, AccessRightsOfAnOpenedHandle)
{
    test::TempRoot root;
    UniqueHandle created(CreateEventW(TRUE_, FALSE_, L"Local\\KPX_Connection_interruption"));
    UniqueHandle syncOnly(OpenEventW(SYNCHRONIZE, FALSE_, L"Local\\KPX_Connection_interruption"));
    UniqueHandle modifyOnly(OpenEventW(EVENT_MODIFY_STATE, FALSE_, L"Local\\KPX_Connection_interruption"));
    ASSERT_TRUE(created && syncOnly && modifyOnly);
    // Rights belong to the handle, not to the event: all three handles refer to one object, but
    // this one may only wait and `modifyOnly` may only set.
    EXPECT_FALSE(SetEvent(syncOnly.get()));
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    EXPECT_EQ(WaitForSingleObject(modifyOnly.get(), 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), kError(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetEvent(modifyOnly.get()));
    // The signal given through one handle ends the wait on another, so the refusals above were not
    // due to separate objects.
    EXPECT_EQ(WaitForSingleObject(syncOnly.get(), 0), WAIT_OBJECT_0);
}

TEST(IpcWait, SetFromAnotherThreadEndsTheWait)
{
    test::TempRoot root;
    UniqueHandle e(CreateEventW(FALSE_, FALSE_, L"Local\\wake"));
    UniqueHandle s(CreateSemaphoreW(0, 1, L"Global\\wake"));
    // The pauses give the main thread time to be inside its wait when the signal comes. The result
    // does not depend on it: the event stays set and the semaphore keeps its count until a wait
    // takes them. The thread opens its own handles by name.
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        UniqueHandle e2(OpenEventW(EVENT_MODIFY_STATE, FALSE_, L"Local\\wake"));
        SetEvent(e2.get());
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        UniqueHandle s2(OpenSemaphoreW(SEMAPHORE_MODIFY_STATE, FALSE_, L"Global\\wake"));
        ReleaseSemaphore(s2.get(), 1, nullptr);
    });
    EXPECT_EQ(WaitForSingleObject(e.get(), 10000), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(s.get(), 10000), WAIT_OBJECT_0);
    // A std::thread that is still joinable when destroyed ends the program. The checks above are
    // EXPECT, which carries on after a failure, so this line is reached.
    t.join();
}

TEST(IpcWait, TimedWaitEndsWhenNothingComes)
{
    test::TempRoot root;
    UniqueHandle s(CreateSemaphoreW(0, 1, L"Global\\nobody"));
    UniqueHandle e(CreateEventW(TRUE_, FALSE_, nullptr));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(s.get(), 150), kTimeout);
    // Neither object is ever signalled, so waiting for any and waiting for all both have to run
    // out.
    HANDLE both[] = { s.get(), e.get() };
    EXPECT_EQ(WaitForMultipleObjects(2, both, FALSE_, 150), kTimeout);
    EXPECT_EQ(WaitForMultipleObjects(2, both, TRUE_, 150), kTimeout);
    // Three waits of 150 ms make at least 450 ms. There is no upper bound, since a busy machine
    // may take longer.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(450));
}

TEST(IpcWait, AnyReturnsTheLowestSignalledIndex)
{
    test::TempRoot root;
    UniqueHandle a(CreateEventW(TRUE_, FALSE_, nullptr));
    UniqueHandle b(CreateSemaphoreW(1, 1, nullptr));
    UniqueHandle c(CreateEventW(TRUE_, TRUE_, nullptr));
    // At first `b` and `c` are signalled, so index 1 wins and the semaphore drops to 0. The next
    // wait gets index 2, and `c` stays set because it is manual-reset. Once `a` is set, index 0
    // wins although `c` is signalled too.
    HANDLE hs[] = { a.get(), b.get(), c.get() };
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE_, 0), WAIT_OBJECT_0 + 1); // takes the semaphore
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE_, 0), WAIT_OBJECT_0 + 2);
    ASSERT_TRUE(SetEvent(a.get()));
    EXPECT_EQ(WaitForMultipleObjects(3, hs, FALSE_, 0), WAIT_OBJECT_0);
}

TEST(IpcWait, AllTakesNothingUntilEverythingIsSignalled)
{
    test::TempRoot root;
    UniqueHandle auto1(CreateEventW(FALSE_, TRUE_, nullptr));
    UniqueHandle sem(CreateSemaphoreW(1, 1, L"Local\\all"));
    UniqueHandle gate(CreateEventW(TRUE_, FALSE_, nullptr));
    HANDLE hs[] = { auto1.get(), sem.get(), gate.get() };
    // Two of the three are ready and `gate` is not, so the wait has to time out without resetting
    // the event or lowering the semaphore.
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE_, 50), kTimeout);
    // Nothing was taken by the failed wait.
    EXPECT_EQ(WaitForSingleObject(auto1.get(), 0), WAIT_OBJECT_0);
    // The check above used up the auto-reset event, so it is set again; otherwise the wait for all
    // below could not succeed.
    ASSERT_TRUE(SetEvent(auto1.get()));
    std::thread t([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        SetEvent(gate.get());
    });
    EXPECT_EQ(WaitForMultipleObjects(3, hs, TRUE_, 10000), WAIT_OBJECT_0);
    t.join();
    // Now everything was taken at once.
    EXPECT_EQ(WaitForSingleObject(auto1.get(), 0), kTimeout);
    EXPECT_EQ(WaitForSingleObject(sem.get(), 0), kTimeout);
    // A wait does not reset a manual-reset event, so `gate` is still signalled.
    EXPECT_EQ(WaitForSingleObject(gate.get(), 0), WAIT_OBJECT_0);
}

TEST(IpcWait, BadArgumentsFail)
{
    test::TempRoot root;
    UniqueHandle e(CreateEventW(TRUE_, TRUE_, L"Local\\dup"));
    UniqueHandle same(OpenEventW(SYNCHRONIZE, FALSE_, L"Local\\dup"));
    HANDLE dup[] = { e.get(), same.get() };
    // Waiting for all refuses the same object twice, and it goes by the object: the two handles
    // here are different but refer to one event.
    EXPECT_EQ(WaitForMultipleObjects(2, dup, TRUE_, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(WaitForMultipleObjects(2, dup, FALSE_, 0), WAIT_OBJECT_0); // fine for any
    EXPECT_EQ(WaitForMultipleObjects(0, dup, FALSE_, 0), WAIT_FAILED);
    // One handle more than the limit. Repeats are allowed when waiting for any, as shown above, so
    // only the number of handles can be the reason for the failure.
    std::vector<HANDLE> many(MAXIMUM_WAIT_OBJECTS + 1, e.get());
    EXPECT_EQ(WaitForMultipleObjects(static_cast<DWORD>(many.size()), many.data(), FALSE_, 0), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), kError(ERROR_INVALID_PARAMETER));
}

namespace {

// Ends while still holding the mutex, which is how the tests get an abandoned one. The exit code
// is 1 when the mutex was taken normally and 0 otherwise, a wait result of WAIT_ABANDONED
// included.
DWORD TakeMutexAndEnd(void* mutex)
{
    return WaitForSingleObject(static_cast<HANDLE>(mutex), 0) == WAIT_OBJECT_0 ? 1 : 0;
}

// The last error is kept per thread, so it is handed back as the thread's exit code, with 0 for a
// successful release.
DWORD TryRelease(void* mutex)
{
    return ReleaseMutex(static_cast<HANDLE>(mutex)) ? 0 : GetLastError();
}

} // namespace

TEST(IpcMutex, OwnerTakesItAgainOthersCannotReleaseIt)
{
    test::TempRoot root;
    // Created as owned by this thread, which is the first level. The wait below adds a second, so
    // two releases succeed and the third is refused.
    UniqueHandle m(CreateMutexW(TRUE_, L"Global\\owned"));
    ASSERT_TRUE(m);
    EXPECT_EQ(WaitForSingleObject(m.get(), 0), WAIT_OBJECT_0); // counted, second level

    UniqueHandle t(CreateThread(TryRelease, m.get(), 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(t.get(), 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeThread(t.get(), &code));
    EXPECT_EQ(code, kError(ERROR_NOT_OWNER));

    // Returns 0 here because its wait on a mutex owned by another thread times out at once.
    UniqueHandle taker(CreateThread(TakeMutexAndEnd, m.get(), 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(taker.get(), 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(GetExitCodeThread(taker.get(), &code));
    EXPECT_EQ(code, 0u); // still ours
    EXPECT_TRUE(ReleaseMutex(m.get()));
    EXPECT_TRUE(ReleaseMutex(m.get()));
    EXPECT_FALSE(ReleaseMutex(m.get()));
    EXPECT_EQ(GetLastError(), kError(ERROR_NOT_OWNER));
}

TEST(IpcMutex, OwnerThreadEndingAbandonsIt)
{
    test::TempRoot root;
    // The handles close at the end of each round, so the second round gets a new mutex under the
    // same name.
    for (bool multiple : { false, true }) {
        UniqueHandle m(CreateMutexW(FALSE_, L"Local\\abandoned"));
        UniqueHandle t(CreateThread(TakeMutexAndEnd, m.get(), 0, nullptr));
        ASSERT_EQ(WaitForSingleObject(t.get(), 10000), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeThread(t.get(), &code));
        ASSERT_EQ(code, 1u);
        UniqueHandle never(CreateEventW(TRUE_, FALSE_, nullptr));
        // The event at index 0 is never set, so the wait for any has to report the mutex at index
        // 1, as WAIT_ABANDONED_0 + 1.
        HANDLE hs[] = { never.get(), m.get() };
        DWORD r = multiple ? WaitForMultipleObjects(2, hs, FALSE_, 10000) : WaitForSingleObject(m.get(), 10000);
        EXPECT_EQ(r, multiple ? WAIT_ABANDONED_0 + 1 : WAIT_ABANDONED);
        // Ours now, and no longer abandoned for the next owner.
        EXPECT_TRUE(ReleaseMutex(m.get()));
        EXPECT_EQ(WaitForSingleObject(m.get(), 0), WAIT_OBJECT_0);
        EXPECT_TRUE(ReleaseMutex(m.get()));
    }
}

TEST(IpcMutex, WaitForAllGivesAnAbandonedMutexBackUntouched)
{
    test::TempRoot root;
    UniqueHandle m(CreateMutexW(FALSE_, nullptr));
    UniqueHandle t(CreateThread(TakeMutexAndEnd, m.get(), 0, nullptr));
    ASSERT_EQ(WaitForSingleObject(t.get(), 10000), WAIT_OBJECT_0);
    UniqueHandle closed(CreateEventW(TRUE_, FALSE_, nullptr));
    HANDLE hs[] = { m.get(), closed.get() };
    // The mutex could be had but the event is never set, so the wait for all may not keep it or
    // clear its abandoned state.
    EXPECT_EQ(WaitForMultipleObjects(2, hs, TRUE_, 30), kTimeout);
    // The failed wait for all did not hide that the owner died.
    EXPECT_EQ(WaitForSingleObject(m.get(), 0), WAIT_ABANDONED);
    // Only the owner can release, so this shows that WAIT_ABANDONED also handed over the mutex.
    EXPECT_TRUE(ReleaseMutex(m.get()));
}
