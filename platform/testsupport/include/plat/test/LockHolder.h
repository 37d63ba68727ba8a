#pragma once
// Another process that holds a file locked with flock(1) until the object goes away.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace testing_support {

class LockHolder {
public:
    explicit LockHolder(const std::filesystem::path& file)
        : m_marker(file.string() + ".holder")
    {
        std::string script = "echo $$ > '" + m_marker.string() + "'; exec sleep 120";
        std::string target = file.string();
        char arg0[] = "flock", arg1[] = "-x", arg3[] = "-c";
        char* argv[] = {arg0, arg1, target.data(), arg3, script.data(), nullptr};
        if (::posix_spawnp(&m_flockPid, "flock", nullptr, nullptr, argv, environ) != 0) {
            m_flockPid = -1;
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            std::ifstream in(m_marker);
            if (in >> m_holderPid && m_holderPid > 0)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_holderPid = -1;
    }

    ~LockHolder()
    {
        if (m_holderPid > 0)
            ::kill(m_holderPid, SIGTERM);
        if (m_flockPid > 0) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            int status = 0;
            while (::waitpid(m_flockPid, &status, WNOHANG) == 0) {
                if (std::chrono::steady_clock::now() > deadline) {
                    ::kill(m_flockPid, SIGKILL);
                    ::waitpid(m_flockPid, &status, 0);
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        std::error_code ec;
        std::filesystem::remove(m_marker, ec);
    }

    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;

    // True once the other process holds the lock.
    bool Holding() const { return m_holderPid > 0; }

private:
    std::filesystem::path m_marker;
    pid_t m_flockPid { -1 };
    pid_t m_holderPid { -1 };
};

} // namespace testing_support
