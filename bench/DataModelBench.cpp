// Loading the data-model library bin/qelkpx2dm.so and creating, through its exports, the
// data-model object, the printer configuration and the print settings of a printer of each
// shipped model, as a caller does for each dialog or job; then releasing everything and freeing
// the library. Items per second are complete rounds per second. "rss_kib" is the growth of the
// resident set from before the first load to after the first printer configuration and print
// settings, and "first_ms" the time of that first round, which maps the library and its
// dependencies (both measured once, before the benchmarks run). The library is marked not to be
// unloaded (it shares unique symbols with its dependencies), so the measured rounds find it
// mapped and count the load's reference, the object's creation and the releases.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "devmode/DevMode.h"
#include "model/DataModel.h"
#include "ShippedPrinters.h"
#include "plat/Loader.h"
#include "roots/IPrintSettings.h"

namespace {

using bench::ConvertFn;
using bench::GetClassFn;

std::wstring LibraryPath() { return plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2dm.so"); }

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    long resident = 0;
    statm >> pages >> resident;
    return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// One caller's round; false when a step fails.
bool Round(const std::wstring& printer)
{
    const plat::HMODULE library = plat::LoadLibraryExW(LibraryPath().c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return false;
    const auto getClass = reinterpret_cast<GetClassFn>(plat::GetProcAddress(library, "GetClass"));
    const auto convert = reinterpret_cast<ConvertFn>(plat::GetProcAddress(library, "XWBConvertDevMode"));
    bool done = false;
    if (vexa::IDataModel* object = getClass ? getClass(printer.c_str()) : nullptr) {
        try {
            std::vector<std::uint8_t> devMode(devmode::kTotalSize, 0);
            plat::LONG size = static_cast<plat::LONG>(devMode.size());
            object->CreatePrinterConfig(false, false, false, false);
            done = convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4)
                && object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data())) != nullptr;
        } catch (const std::exception&) {
            done = false;
        }
        object->Release();
    }
    plat::FreeLibrary(library);
    return done;
}

void LoadAndCreate(benchmark::State& state, std::wstring printer, long rssKiB, double firstMs)
{
    for (auto _ : state) {
        if (!Round(printer)) {
            state.SkipWithError("a step of the round failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    state.counters["rss_kib"] = static_cast<double>(rssKiB);
    state.counters["first_ms"] = firstMs;
}

} // namespace

int main(int argc, char** argv)
{
    bench::ShippedPrinters shipped("qel-bench-datamodel");
    if (!shipped.ok())
        return 1;
    const auto& printers = shipped.printers();

    // The memory of the first round, read while a reference keeps the library loaded.
    const long before = ResidentKiB();
    const auto start = std::chrono::steady_clock::now();
    const plat::HMODULE held = plat::LoadLibraryExW(LibraryPath().c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!held || !Round(printers.front().name)) {
        std::cerr << "the first round failed\n";
        return 1;
    }
    const double firstMs
        = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    const long rssKiB = ResidentKiB() - before;
    plat::FreeLibrary(held);
    std::cerr << "first load and creation: " << firstMs << " ms, resident set growth " << rssKiB << " KiB\n";

    for (const auto& printer : printers)
        benchmark::RegisterBenchmark(
            ("LoadAndCreate/" + plat::ToUtf8(printer.model)).c_str(), LoadAndCreate, printer.name, rssKiB, firstMs)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
