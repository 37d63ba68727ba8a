#pragma once
// Helpers for tests that drive outside programs (Xvfb, the UI probes): a process started
// in the background and ended by its id, a bounded wait for a condition, a whole file read,
// a virtual X display of its own (with a work area published on it).
#include "plat/test/TempRoot.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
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
template <class Check>
bool WaitFor(Check check, std::chrono::milliseconds limit)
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

// An Xvfb server on a display number it picks itself (-displayfd): tests running side by
// side never share or race for a display. The server never resets (-noreset): when its last
// client leaves, a program connecting at that moment is not refused and the root window keeps
// its properties. ok() is false when no server came up in time.
struct VirtualDisplay {
    std::unique_ptr<Background> server;
    int number { -1 };
    VirtualDisplay(const std::string& dir, const std::string& geometry)
    {
        const std::string numberFile = dir + "/xvfb.display";
        server = std::make_unique<Background>("Xvfb -displayfd 3 -noreset -screen 0 " + geometry + " -nolisten tcp 3>'"
            + numberFile + "' >'" + dir + "/xvfb.log' 2>&1");
        WaitFor(
            [&] {
                std::string text = ReadAll(numberFile);
                if (text.empty() || text.back() != '\n')
                    return !server->Running();
                number = std::atoi(text.c_str());
                return true;
            },
            std::chrono::seconds(30));
    }
    bool ok() const { return number >= 0; }
    // "DISPLAY=:N " to put before a shell command; programs shown there open no links.
    std::string env() const { return "DISPLAY=:" + std::to_string(number) + " QEL_UI_NO_LAUNCH=1 "; }
    // Publishes a work area as a window manager does (_NET_WORKAREA on the root window, xprop).
    // False when it could not be read back within 10 s.
    bool PublishWorkArea(int x, int y, int width, int height)
    {
        const std::string area
            = std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(width) + "," + std::to_string(height);
        const std::string expected = "_NET_WORKAREA(CARDINAL) = " + std::to_string(x) + ", " + std::to_string(y) + ", "
            + std::to_string(width) + ", " + std::to_string(height);
        return WaitFor(
            [&] {
                RunShell(env() + "xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA " + area);
                return CaptureShell(env() + "xprop -root _NET_WORKAREA").find(expected) != std::string::npos;
            },
            std::chrono::seconds(10));
    }
};

} // namespace plat::test
