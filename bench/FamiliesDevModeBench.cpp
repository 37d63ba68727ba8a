// The conversion of a job's DEVMODE, both ways, on each shipped printer model, for the families
// built so far (job, layout, image): settings to DEVMODE (the writer, all or nothing) and DEVMODE
// to settings (checking the caller's bytes and building the families). Items per second are
// DEVMODEs per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "foundation/LogClient.h"
#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(16)

namespace {

namespace fs = std::filesystem;

PlotDevMode Header()
{
    PlotDevMode dm;
    std::memset(&dm, 0, sizeof dm);
    dm.dmPublic.dmSize = devmode::kPublicSize;
    dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
    dm.signature = devmode::kSignature;
    dm.version = devmode::kPrivateVersion;
    dm.privateSize = devmode::kPrivateFieldsSize;
    dm.resolutionInDpi = 999;
    return dm;
}

std::unique_ptr<vexa::PrinterConfig> OpenModel(const std::string& model)
{
    static int counter = 0;
    const std::wstring name = L"Bench plotter " + std::to_wstring(++counter);
    plat::DriverInfo driver;
    driver.name = L"QEL Plotter Driver " + std::to_wstring(counter);
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8((fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (model + ".xml")).string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    plat::InstallPrinter(printer, driver);
    plat::SetAdministratorOverride(std::nullopt);
    return std::make_unique<vexa::PrinterConfig>(name.c_str(), nullptr, false, false, false);
}

void SettingsToDevMode(benchmark::State& state, vexa::PrinterConfig* config)
{
    PlotDevMode dm = Header();
    vexa::JobSettings job(*config, dm);
    vexa::LayoutSettings layout(*config, dm);
    vexa::ImageSettings image(*config, dm);
    layout.resetToDefaults();
    std::vector<std::byte> bytes(devmode::kTotalSize);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    // Without the printer configuration: the given name's registry write is not measured.
    const vexa::Converter converter({ .job = &job, .image = &image, .layout = &layout });
    for (auto _ : state) {
        converter.toDevMode(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void DevModeToSettings(benchmark::State& state, vexa::PrinterConfig* config)
{
    PlotDevMode dm = Header();
    {
        vexa::JobSettings job(*config, dm);
        vexa::LayoutSettings layout(*config, dm);
        vexa::ImageSettings image(*config, dm);
        job.resetToDefaults();
        layout.resetToDefaults();
        image.resetToDefaults();
        vexa::Converter({ .job = &job, .image = &image, .layout = &layout }).toDevMode(dm);
    }
    std::vector<std::byte> bytes(devmode::kTotalSize);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    for (auto _ : state) {
        vexa::JobSettings job(*config, std::span<const std::byte>(bytes));
        vexa::LayoutSettings layout(*config, std::span<const std::byte>(bytes));
        vexa::ImageSettings image(*config, std::span<const std::byte>(bytes));
        benchmark::DoNotOptimize(&job);
        benchmark::DoNotOptimize(&layout);
        benchmark::DoNotOptimize(&image);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/qel-bench-families-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("QEL_PLATFORM_ROOT", folder, 1);
    if (plat::InitStore() != plat::ERROR_SUCCESS)
        return 1;
    std::vector<std::unique_ptr<vexa::PrinterConfig>> configs;
    for (const char* model : { "QW4000", "QW7000", "RMX1050", "RCX700", "TC52", "TC76" }) {
        configs.push_back(OpenModel(model));
        vexa::PrinterConfig* config = configs.back().get();
        benchmark::RegisterBenchmark((std::string("SettingsToDevMode/") + model).c_str(), SettingsToDevMode, config);
        benchmark::RegisterBenchmark((std::string("DevModeToSettings/") + model).c_str(), DevModeToSettings, config);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    configs.clear();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
