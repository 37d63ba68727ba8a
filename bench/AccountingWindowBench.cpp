// The accounting window with as many fields as an accounting server sends (100 to 5,000 text
// fields): building it, opening it (laid out within the work area, its rows scrolling) and its
// first paint on the headless window system, until it is cancelled. The fitted complexity says
// how the time grows with the fields (it should be linear).
#include "accountingwin/AccountingDialog.h"

#include "toolkit/graphics/GraphicalResourceManager.h"
#include "resources/ResourceManager.h"

#include "plat/UiDriver.h"
#include "plat/WinUser.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void Prepare()
{
    static bool done = false;
    if (done)
        return;
    qelan::SetOwnResourcePack((std::filesystem::path(QEL_SOURCE_DIR).wstring() + L"/data/ui/qelkpx2ui.so.res").c_str());
    plat::ui::UseVirtualClock(1000);
    qelan::CGraphicalResourceManager::Create(nullptr)->SetColorMode(1);
    done = true;
}

// Cancels the window that is open when the timer fires.
void CancelOpenWindow(plat::HWND, plat::UINT, plat::UINT_PTR id, plat::DWORD)
{
    plat::KillTimer(nullptr, id);
    if (plat::HWND open = plat::GetActiveWindow(); open && plat::IsWindowVisible(open))
        plat::PostMessageW(open, plat::WM_COMMAND, plat::IDCANCEL, 0);
}

void BM_OpenAccountingWindow(benchmark::State& state)
{
    Prepare();
    const int fields = static_cast<int>(state.range(0));
    for (auto _ : state) {
        AccountingDialog dialog(nullptr, L"Accounting - Plans.pdf", nullptr, 17);
        for (int i = 0; i < fields; ++i)
            dialog.AddEditBox(L"field" + std::to_wstring(i), L"Field " + std::to_wstring(i), L"", nullptr);
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, CancelOpenWindow);
        plat::ui::AdvanceClock(10);
        benchmark::DoNotOptimize(dialog.RunModal(true));
        plat::KillTimer(nullptr, timer);
    }
    state.SetComplexityN(fields);
    ResourceManager::DestroyInstance();
}
BENCHMARK(BM_OpenAccountingWindow)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(5000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

BENCHMARK_MAIN();
