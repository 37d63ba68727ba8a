// The conversion of a job's DEVMODE, both ways, on each shipped printer model, for all six
// families (job, layout, media, original, image, finishing): settings to DEVMODE (the writer, all
// or nothing, with the printer configuration: page sizes, scale overrides and the given name) and
// DEVMODE to settings (checking the caller's bytes and building the families). Items per second
// are DEVMODEs per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "device/PrinterConfig.h"
#include "families/Converter.h"
#include "families/FinishingSettings.h"
#include "families/ImageSettings.h"
#include "families/JobSettings.h"
#include "families/LayoutSettings.h"
#include "families/MediaSettings.h"
#include "families/OriginalSettings.h"
#include "foundation/LogClient.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ModelConfig.h"
#include "modeltest/ShippedModels.h"
#include "plat/Errors.h"
#include "plat/Store.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(16)

namespace {

namespace fs = std::filesystem;

// The six families of one job, built from a DEVMODE.
struct Families {
    template <class DevMode>
    Families(vexa::PrinterConfig& config, const DevMode& dm)
        : job(config, dm)
        , layout(config, dm)
        , media(config, dm)
        , original(config, dm)
        , image(config, dm)
        , finishing(config, dm)
    {
    }

    vexa::JobSettings job;
    vexa::LayoutSettings layout;
    vexa::MediaSettings media;
    vexa::OriginalSettings original;
    vexa::ImageSettings image;
    vexa::FinishingSettings finishing;
};

void SettingsToDevMode(benchmark::State& state, vexa::PrinterConfig* config)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
    Families f(*config, dm);
    f.layout.resetToDefaults();
    std::vector<std::byte> bytes(devmode::kTotalSize);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    const vexa::Converter converter({ .job = &f.job, .image = &f.image, .layout = &f.layout, .media = &f.media,
        .original = &f.original, .finishing = &f.finishing, .config = config });
    for (auto _ : state) {
        converter.toDevMode(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void DevModeToSettings(benchmark::State& state, vexa::PrinterConfig* config)
{
    PlotDevMode dm = modeltest::HeaderOnlyDevMode(modeltest::kAutomaticResolution);
    {
        Families f(*config, dm);
        f.job.resetToDefaults();
        f.layout.resetToDefaults();
        f.media.resetToDefaults();
        f.original.resetToDefaults();
        f.image.resetToDefaults();
        f.finishing.resetToDefaults();
        vexa::Converter({ .job = &f.job, .image = &f.image, .layout = &f.layout, .media = &f.media,
                            .original = &f.original, .finishing = &f.finishing })
            .toDevMode(dm);
    }
    std::vector<std::byte> bytes(devmode::kTotalSize);
    std::memcpy(bytes.data(), &dm, sizeof dm);
    for (auto _ : state) {
        Families f(*config, std::span<const std::byte>(bytes));
        benchmark::DoNotOptimize(&f);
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
    for (const std::wstring& model : modeltest::ShippedModels()) {
        const modeltest::InstalledPrinter printer = modeltest::InstallModel(model);
        if (printer.error != plat::ERROR_SUCCESS)
            return 1;
        configs.push_back(modeltest::OpenConfig(printer.name));
        vexa::PrinterConfig* config = configs.back().get();
        modeltest::AdmitEveryPageSizeGroup(*config);
        const std::string name = plat::ToUtf8(model);
        benchmark::RegisterBenchmark(("SettingsToDevMode/" + name).c_str(), SettingsToDevMode, config);
        benchmark::RegisterBenchmark(("DevModeToSettings/" + name).c_str(), DevModeToSettings, config);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    configs.clear();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
