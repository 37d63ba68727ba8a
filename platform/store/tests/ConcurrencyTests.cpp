/*
 * Stress test of the store across processes. StartWorker launches two writer programs, and the
 * test polls the registry key they fill, checking each payload it reads, until both have exited or
 * the deadline passes. Only then does it compare the final contents with what each writer should
 * have left.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Payload.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

extern char** environ;

using namespace plat;

namespace {

pid_t StartWorker(int writer, int count)
{
    std::string program = std::string(QEL_TEST_BIN_DIR) + "/qelplat_store_worker";
    std::string id = std::to_string(writer), n = std::to_string(count);
    char* argv[] = { program.data(), id.data(), n.data(), nullptr };
    pid_t pid = 0;
    // posix_spawn returns an error number rather than -1, so anything but 0 is a failure.
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0)
        return -1;
    return pid;
}

} // namespace

// Two processes write the same store while this one reads it: no value is lost and no
// value is ever seen half-written.
TEST(StoreConcurrency, TwoProcessesLoseNothingAndTearNothing)
{
    test::TempRoot root;
    constexpr int Count = 500;
    pid_t workers[2] = { StartWorker(1, Count), StartWorker(2, Count) };
    ASSERT_GT(workers[0], 0);
    ASSERT_GT(workers[1], 0);

    int status[2] = { -1, -1 };
    bool done[2] = { false, false };
    int reads = 0, torn = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!(done[0] && done[1]) && std::chrono::steady_clock::now() < deadline) {
        RegKey key;
        // Open fails until the key exists; that pass is simply skipped and tried again.
        if (key.Open(HKEY_CURRENT_USER, L"Stress", KEY_READ) == ERROR_SUCCESS) {
            std::vector<BYTE> shared;
            DWORD type = 0;
            if (key.QueryValue(L"shared", &type, shared) == ERROR_SUCCESS) {
                ++reads;
                torn += test::CheckPayload(shared) ? 0 : 1;
            }
            for (const auto& value : key.Values())
                torn += test::CheckPayload(value.data) ? 0 : 1;
        }
        // WNOHANG returns 0 while a worker runs, so reading goes on during the writes.
        for (int i = 0; i < 2; ++i)
            if (!done[i] && ::waitpid(workers[i], &status[i], WNOHANG) == workers[i])
                done[i] = true;
    }
    for (int i = 0; i < 2; ++i) {
        // A worker killed here is reaped but stays not done, so the assertion below still fails.
        if (!done[i]) {
            ::kill(workers[i], SIGKILL);
            ::waitpid(workers[i], &status[i], 0);
        }
    }
    ASSERT_TRUE(done[0] && done[1]) << "workers did not finish in time";
    EXPECT_TRUE(WIFEXITED(status[0]) && WEXITSTATUS(status[0]) == 0) << status[0];
    EXPECT_TRUE(WIFEXITED(status[1]) && WEXITSTATUS(status[1]) == 0) << status[1];
    EXPECT_EQ(torn, 0);
    // Without one successful read of the shared value, zero torn values would prove little.
    EXPECT_GT(reads, 0);

    RegKey key;
    ASSERT_EQ(key.Open(HKEY_CURRENT_USER, L"Stress", KEY_READ), ERROR_SUCCESS);
    std::map<std::wstring, std::vector<BYTE>> values;
    for (auto& value : key.Values())
        values.emplace(value.name, std::move(value.data));
    // 500 values from each writer plus the shared one make 1001; the map holds each name once, so
    // duplicates cannot hide a loss.
    EXPECT_EQ(values.size(), 2u * Count + 1);
    for (std::uint32_t writer : { 1u, 2u }) {
        for (std::uint32_t i = 0; i < Count; ++i) {
            auto it = values.find(L"w" + std::to_wstring(writer) + L"-" + std::to_wstring(i));
            ASSERT_NE(it, values.end()) << writer << "-" << i;
            EXPECT_EQ(it->second, test::Payload(writer, i)) << writer << "-" << i;
        }
    }
    std::uint32_t lastWriter = 0, lastSeq = 0;
    ASSERT_TRUE(test::CheckPayload(values[L"shared"], &lastWriter, &lastSeq));
    // Sequences run from 0 to 499, so either writer may come last, but the surviving value must
    // carry 499.
    EXPECT_EQ(lastSeq, static_cast<std::uint32_t>(Count - 1)) << "the shared value is some writer's last";
}
