// The printing-preferences dialog of bin/qelkpx2ui.so, headless, as the preferences entry opens
// it: the UI library's gateway (`GetClass`) and `OpenDriverUI` over the data model's printer
// configuration and print settings (bin/qelkpx2dm.so). A driver script (QEL_UI_SCRIPT) runs once
// the dialog is up and painted.
//   BM_OpenToFirstPaint/MODEL  the dialog opened, painted and cancelled at once: time per dialog
//   BM_ShowMore/MODEL          the same with the lower tiles shown ("Show more") before Cancel
//   BM_CopiesChanges/MODEL     the same with the copies raised 20 times after "Show more", each
//                              change repainting its tile before the next click: the time per
//                              change is (this - BM_ShowMore) / 20
// One printer per shipped model.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "PrinterSettings.h"
#include "ShippedPrinters.h"
#include "plat/Loader.h"
#include "uigateway/IMorvui.h"

namespace {

namespace fs = std::filesystem;

using bench::ConvertFn;
using bench::GetClassFn;

constexpr int kChanges = 20;

std::map<std::wstring, bench::PrinterSettings> g_printers;
IMorvui* g_gateway = nullptr;
std::string g_cancelScript;
std::string g_showMoreScript;
std::string g_changesScript;

void RunDialog(benchmark::State& state, const std::wstring& model, const std::string& script)
{
    const bench::PrinterSettings& printer = g_printers.at(model);
    ::setenv("QEL_UI_SCRIPT", script.c_str(), 1);
    for (auto _ : state) {
        const std::int32_t result = g_gateway->OpenDriverUI(printer.settings, printer.config, nullptr, 0);
        if (result != morvui_result::Cancelled) {
            state.SkipWithError(("OpenDriverUI answered " + std::to_string(result)).c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    bench::ShippedPrinters shipped("qel-driverdialog-bench");
    if (!shipped.ok())
        return 1;
    const fs::path bin = QEL_BIN_DIR;
    plat::ScopedLibrary dm(bin / "qelkpx2dm.so");
    plat::ScopedLibrary ui(bin / "qelkpx2ui.so");
    const auto getClass = dm.Export<GetClassFn>("GetClass");
    const auto convert = dm.Export<ConvertFn>("XWBConvertDevMode");
    const auto gatewayClass = ui.Export<MorvuiGetClassFunction>("GetClass");
    if (!getClass || !convert || !gatewayClass) {
        std::cerr << "qelkpx2dm.so or qelkpx2ui.so not usable in " << bin << "\n";
        return 1;
    }
    g_gateway = gatewayClass();
    if (!g_gateway)
        return 1;

    // The scripts: Cancel at once; the lower tiles shown, Cancel; shown, copies raised, Cancel.
    const fs::path folder = std::getenv("QEL_PLATFORM_ROOT");
    g_cancelScript = (folder / "cancel.script").string();
    g_showMoreScript = (folder / "showmore.script").string();
    g_changesScript = (folder / "changes.script").string();
    std::ofstream(g_cancelScript) << "clickpart 21 94 51\n";
    std::ofstream(g_showMoreScript) << "clickpart 22 5 95\npump\nclickpart 21 94 51\n";
    {
        std::ofstream changes(g_changesScript);
        changes << "clickpart 22 5 95\npump\n";
        for (int i = 0; i < kChanges; ++i)
            changes << "clickpart 22 63 67\npump\n";
        changes << "clickpart 21 94 51\n";
    }

    for (const auto& installed : shipped.printers()) {
        const std::wstring& model = installed.model;
        // As the preferences entry asks for it; the printers have no host, so nothing connects.
        bench::PrinterSettings printer;
        if (!bench::OpenPrinterSettings(getClass, convert, installed.name, true, printer))
            return 1;
        g_printers[model] = printer;
        const std::string label = plat::ToUtf8(model);
        benchmark::RegisterBenchmark(("BM_OpenToFirstPaint/" + label).c_str(),
            [model](benchmark::State& state) { RunDialog(state, model, g_cancelScript); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ShowMore/" + label).c_str(),
            [model](benchmark::State& state) { RunDialog(state, model, g_showMoreScript); })
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_CopiesChanges/" + label).c_str(),
            [model](benchmark::State& state) { RunDialog(state, model, g_changesScript); })
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    ::unsetenv("QEL_UI_SCRIPT");
    g_gateway->Release();
    for (auto& [model, printer] : g_printers)
        printer.object->Release();
    return 0;
}
