#pragma once
// Driving a modal loop from inside: a script run once from a timer while the window is up.
#include "plat/WinUser.h"

#include <functional>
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

} // namespace uitestkit
