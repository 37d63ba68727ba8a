#pragma once
// Driving a modal loop from inside: a script run once from a timer while the window is up.
#include "plat/WinUser.h"

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

namespace uitestkit {

// While it lives, a 10 ms timer runs `script` once, with the active window, inside whatever modal
// loop the thread enters; a window still open afterwards is cancelled (IDCANCEL), so that a
// failing script cannot hang the test.
class ScriptedModal {
public:
    explicit ScriptedModal(std::function<void(plat::HWND)> script);
    ~ScriptedModal();
    ScriptedModal(const ScriptedModal&) = delete;
    ScriptedModal& operator=(const ScriptedModal&) = delete;

private:
    plat::UINT_PTR m_timer = 0;
};

// Runs `show`, which enters a modal loop, with `script` (taking the active window or nothing) run
// inside it as ScriptedModal runs it; returns what `show` returns.
template <typename Show, typename Script>
auto RunScripted(Show&& show, Script script)
{
    std::function<void(plat::HWND)> run;
    if constexpr (std::is_invocable_v<Script&, plat::HWND>)
        run = std::move(script);
    else
        run = [script = std::move(script)](plat::HWND) mutable { script(); };
    ScriptedModal scripted(std::move(run));
    return std::forward<Show>(show)();
}

// Ends every top-level window `base` owns, directly or through another owned window, the latest
// first: each one's modal loop returns, so that a loop waiting under them can end too. Returns how
// many were ended.
int EndWindowsOver(plat::HWND base);

// A bound on what a test waits for inside a modal loop: a script that polls names what it waits
// for with Await, and asks Expired on each poll. Once the limit has passed, Expired fails the test
// with what was awaited, ends every window over `base` (a window a fault left open cannot keep
// the loop below it running) and answers true, once.
class ModalWait {
public:
    explicit ModalWait(std::chrono::milliseconds limit = std::chrono::seconds(20));
    void Await(std::string what) { m_waitingFor = std::move(what); }
    const std::string& WaitingFor() const { return m_waitingFor; }
    bool Expired(plat::HWND base);

private:
    std::chrono::milliseconds m_limit;
    std::chrono::steady_clock::time_point m_deadline;
    std::string m_waitingFor { "the script to finish" };
    bool m_expired = false;
};

} // namespace uitestkit
