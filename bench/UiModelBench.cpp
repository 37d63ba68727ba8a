// Opening cost of the driver dialog's model: the UI model with every setting strategy of a
// printer (the registry's six families) and the UI definition beside the UI library, over print
// settings that the data-model library (bin/qelkpx2dm.so, loaded by path) made from the printer's
// default DEVMODE. One printer per shipped model; items per second are models per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

#include "PrinterSettings.h"
#include "ShippedPrinters.h"
#include "uimodel/Model.h"
#include "plat/Loader.h"

namespace {

namespace fs = std::filesystem;

using bench::ConvertFn;
using bench::GetClassFn;

std::map<std::wstring, bench::PrinterSettings> g_printers;

void OpenModel(benchmark::State& state, const std::wstring& model)
{
    const bench::PrinterSettings& printer = g_printers.at(model);
    std::size_t strategies = 0;
    for (auto _ : state) {
        PrintSettingsModel ui(printer.config, printer.settings);
        strategies = ui.GetStrategies().size();
        benchmark::DoNotOptimize(strategies);
    }
    state.counters["strategies"] = static_cast<double>(strategies);
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    bench::ShippedPrinters shipped("qel-uimodel-bench");
    if (!shipped.ok())
        return 1;
    // The UI library beside the deliverables anchors the UI definition's folder.
    const fs::path bin = QEL_BIN_DIR;
    plat::ScopedLibrary ui(bin / "qelkpx2ui.so");
    plat::ScopedLibrary dm(bin / "qelkpx2dm.so");
    const auto getClass = dm.Export<GetClassFn>("GetClass");
    const auto convert = dm.Export<ConvertFn>("XWBConvertDevMode");
    if (!getClass || !convert) {
        std::cerr << "qelkpx2dm.so not usable in " << bin << "\n";
        return 1;
    }
    for (const auto& installed : shipped.printers()) {
        const std::wstring& model = installed.model;
        bench::PrinterSettings printer;
        if (!bench::OpenPrinterSettings(getClass, convert, installed.name, false, printer))
            return 1;
        g_printers[model] = printer;
        benchmark::RegisterBenchmark(("BM_OpenUiModel/" + plat::ToUtf8(model)).c_str(),
            [model](benchmark::State& state) { OpenModel(state, model); })
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (auto& [model, printer] : g_printers)
        printer.object->Release();
    return 0;
}
