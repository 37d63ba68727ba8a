#pragma once
// Helpers for tests that drive outside programs (Xvfb, the UI probes): a process started
// in the background and ended by its id, a bounded wait for a condition, a whole file read.
#include "plat/test/TempRoot.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/types.h>
#include <thread>

namespace plat::test {

inline std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Polls check() every 20 ms until it holds (true) or limit has passed (false).
template <class Check> bool WaitFor(Check check, std::chrono::milliseconds limit)
{
    auto until = std::chrono::steady_clock::now() + limit;
    while (!check()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A background process started by the shell, ended by its id.
struct Background {
    pid_t pid { 0 };
    explicit Background(const std::string& command)
    {
        std::string out = CaptureShell(command + " & echo $!");
        pid = static_cast<pid_t>(std::atoi(out.c_str()));
    }
    Background(const Background&) = delete;
    Background& operator=(const Background&) = delete;
    bool Running() const { return pid > 0 && ::kill(pid, 0) == 0; }
    ~Background()
    {
        if (pid > 0)
            ::kill(pid, SIGTERM);
    }
};

} // namespace plat::test
