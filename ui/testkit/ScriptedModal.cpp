/*
 * Runs a script from a timer inside the modal loop that follows, and bounds how long a script may
 * wait there. ScriptedModal stores the script in a global and arms the timer; its destructor
 * disarms whatever has not fired. ModalWait is polled by the script and, past its deadline, has
 * EndWindowsOver destroy what stands over a base window.
 */
#include "ScriptedModal.h"

#include "plat/UiDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace uitestkit {

namespace {

// One script at a time: a modal loop runs on the test's thread.
std::function<void(plat::HWND)> g_script;

void Tick(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    auto script = std::move(g_script);
    g_script = nullptr;
    if (script)
        script(plat::GetActiveWindow());
    // Asks for the active window again, as the script may have closed the first. The cancel is
    // posted, so Tick returns before it is handled.
    if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
        plat::PostMessageW(open, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

} // namespace

ScriptedModal::ScriptedModal(std::function<void(plat::HWND)> script)
{
    g_script = std::move(script);
    m_timer = plat::SetTimer(nullptr, 0, 10, Tick);
    plat::ui::AdvanceClock(10);
}

ScriptedModal::~ScriptedModal()
{
    plat::KillTimer(nullptr, m_timer);
    g_script = nullptr;
}

namespace {

bool IsOwnedBy(plat::HWND window, plat::HWND base)
{
    for (plat::HWND owner = plat::GetWindow(window, plat::GW_OWNER); owner;
         owner = plat::GetWindow(owner, plat::GW_OWNER))
        if (owner == base)
            return true;
    return false;
}

} // namespace

int EndWindowsOver(plat::HWND base)
{
    if (!base)
        return 0;
    // Collected before anything is destroyed, since the walk needs each window alive to find the
    // next.
    std::vector<plat::HWND> over;
    for (plat::HWND w = plat::GetTopWindow(nullptr); w; w = plat::GetWindow(w, plat::GW_HWNDNEXT))
        if (w != base && IsOwnedBy(w, base))
            over.push_back(w);
    // z-order from the top: the latest window (the innermost loop) is ended first
    for (plat::HWND w : over)
        if (plat::IsWindow(w))
            plat::DestroyWindow(w);
    // Counts the windows found, including one that went down with its owner before its turn.
    return static_cast<int>(over.size());
}

ModalWait::ModalWait(std::chrono::milliseconds limit)
    : m_limit(limit), m_deadline(std::chrono::steady_clock::now() + limit)
{
}

bool ModalWait::Expired(plat::HWND base)
{
    // This is real time, which AdvanceClock does not move.
    if (m_expired || std::chrono::steady_clock::now() < m_deadline)
        return false;
    // Set before the windows end, so a poll made while they are destroyed answers false.
    m_expired = true;
    const int ended = EndWindowsOver(base);
    ADD_FAILURE() << "still waiting after " << m_limit.count() << " ms for " << m_waitingFor
                  << "; windows left open over it, ended: " << ended;
    return true;
}

} // namespace uitestkit
