// The named locks and their semaphore wrapper, within one process and across processes.
#include <gtest/gtest.h>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include "Synchro.h"
#include "plat/test/TempRoot.h"

using vrt::CreateNamedLock;
using vrt::DestroyLock;
using vrt::Lock;
using vrt::MakeLockName;
using vrt::Unlock;

namespace {

// Runs `body` in a child process; its answer is the exit code.
int InChild(int (*body)(std::uint32_t), std::uint32_t key)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body(key));
    if (pid < 0)
        return -1;
    // The child only opens a semaphore: ten seconds are plenty, then it is ended.
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 1 when the lock of `key` is free in this process's view, 0 when held, 2 when not made.
int ChildSeesFree(std::uint32_t key)
{
    bool existed = false;
    try {
        qel_mt::Semaphore s(150, 1, MakeLockName(key).c_str(), nullptr, &existed);
        if (!existed)
            return 3;
        return s.IsSignaled() ? 1 : 0;
    } catch (const qel_mt::SynchroException&) {
        return 2;
    }
}

int ChildReleases(std::uint32_t key)
{
    auto* lock = CreateNamedLock(key, 1);
    Unlock(lock);
    DestroyLock(lock);
    return 0;
}

} // namespace

TEST(NamedLocks, NamesFromKeys)
{
    EXPECT_EQ(MakeLockName(10072), "SEM32/HURRY/10072");
    EXPECT_EQ(MakeLockName(10042), "SEM32/HURRY/10042");
    EXPECT_EQ(MakeLockName(10018), "");
}

TEST(NamedLocks, SignalledWaitsTimeOutsAndTheMaximum)
{
    plat::test::TempRoot root;
    auto* lock = CreateNamedLock(10078, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_STREQ(lock->Name(), "SEM32/HURRY/10078");
    EXPECT_TRUE(lock->IsSignaled());
    EXPECT_TRUE(lock->IsSignaled()); // and left free
    EXPECT_EQ(Lock(lock, 0), 0);
    EXPECT_FALSE(lock->IsSignaled());
    EXPECT_EQ(Lock(lock, 1), 256); // held: a try fails at once with the time-out code
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(lock->Wait(50), 256);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    Unlock(lock);
    std::int32_t previous = -1;
    EXPECT_EQ(lock->Release(149, &previous), 0);
    EXPECT_EQ(previous, 1);
    EXPECT_EQ(lock->Release(1, nullptr), -1); // past 150: refused, nothing changes
    EXPECT_EQ(lock->Wait(0), 0);
    DestroyLock(lock);
    EXPECT_EQ(Lock(nullptr, 0), 1);
    Unlock(nullptr); // no lock: nothing
}

TEST(NamedLocks, UnnamedSemaphoresArePrivate)
{
    plat::test::TempRoot root;
    auto* a = CreateNamedLock(10018, 1);
    auto* b = CreateNamedLock(10018, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->Name(), nullptr);
    EXPECT_EQ(Lock(a, 0), 0);
    EXPECT_TRUE(b->IsSignaled()); // another object
    a->Duplicate(nullptr, true); // the platform duplicates no unnamed handle
    EXPECT_EQ(a->Wait(0), -1);
    DestroyLock(a);
    DestroyLock(b);
    EXPECT_THROW(qel_mt::Semaphore(1, 2, "SEM32/HURRY/bad"), qel_mt::SynchroException);
}

TEST(NamedLocks, ProcessesShareTheObjectAndItsCount)
{
    plat::test::TempRoot root;
    auto* lock = CreateNamedLock(10072, 1);
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(InChild(ChildSeesFree, 10072), 1);
    ASSERT_EQ(Lock(lock, 0), 0);
    // Another process opening the name gets the same object; its count is not reset to 1.
    EXPECT_EQ(InChild(ChildSeesFree, 10072), 0);
    // A release in another process frees it here.
    EXPECT_EQ(InChild(ChildReleases, 10072), 0);
    EXPECT_EQ(lock->Wait(0), 0);
    lock->Duplicate(nullptr, true); // a named one: a new handle on the same object
    EXPECT_EQ(InChild(ChildSeesFree, 10072), 0);
    Unlock(lock);
    EXPECT_EQ(InChild(ChildSeesFree, 10072), 1);
    DestroyLock(lock);
}
