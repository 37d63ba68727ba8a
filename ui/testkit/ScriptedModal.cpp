#include "ScriptedModal.h"

#include "plat/UiDriver.h"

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

} // namespace uitestkit
