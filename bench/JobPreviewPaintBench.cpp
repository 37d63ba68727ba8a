// A print job's page thumbnail until the soft-proof window has painted it: from ThumbnailReady on
// the processor's thread, through the communication thread (10 ms poll) and the window's refresh
// timer, to the page's preview composed from the settings and painted on the window's thread.
// The library's own window over a QW7000 document of the data-model library (bin/qelkpx2dm.so),
// with the layout decision library beside bin/qelkpx2ui.so.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include <sys/inotify.h>
#include <tiffio.h>
#include <unistd.h>

#include "ShippedPrinters.h"
#include "devmode/DevMode.h"
#include "foundation/ModuleNaming.h"
#include "gateway/CMorvui.h"
#include "gateway/JobWindows.h"
#include "toolkit/graphics/GraphicalResourceManager.h"
#include "model/DataModel.h"
#include "plat/Loader.h"
#include "plat/WinUser.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"
#include "uigateway/IMorvui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Set while the window runs: what its thread's timer watches.
std::atomic<int> g_watch { -1 };
std::atomic<Clock::rep> g_painted { 0 };

// The library's soft-proof window with a timer of its own on the window's thread: once the
// window has read the page's thumbnail again (its refresh composed the preview), the window is
// painted and the time taken.
class PaintTimedWindow final : public ISoftProofWindow {
public:
    explicit PaintTimedWindow(std::unique_ptr<ISoftProofWindow> inner) : m_inner(std::move(inner)) {}
    int Run() override
    {
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 1, &Tick);
        const int result = m_inner->Run();
        plat::KillTimer(nullptr, timer);
        return result;
    }
    void Close() override { m_inner->Close(); }
    void ThumbnailReady(std::uint32_t page) override { m_inner->ThumbnailReady(page); }
    void RefreshPages() override { m_inner->RefreshPages(); }

private:
    static void Tick(plat::HWND, plat::UINT, plat::UINT_PTR, plat::DWORD)
    {
        const int watch = g_watch.load();
        if (watch < 0)
            return;
        alignas(inotify_event) char events[4096];
        if (::read(watch, events, sizeof events) <= 0)
            return;
        plat::UpdateWindow(plat::GetActiveWindow());
        g_painted.store(Clock::now().time_since_epoch().count());
    }

    std::unique_ptr<ISoftProofWindow> m_inner;
};

class Windows final : public IJobWindows {
public:
    std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig* config, const std::wstring& caption,
        int language, bool ticket) override
    {
        return LibraryJobWindows().MakeAccountingDialog(config, caption, language, ticket);
    }
    std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig* config, const std::wstring& text) override
    {
        return LibraryJobWindows().MakePasswordDialog(config, text);
    }
    std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings* document, vexa::IPrinterConfig* config,
        WindowGates& gates, const std::wstring& name, PagesManager* pages, bool secondMode) override
    {
        return std::make_unique<PaintTimedWindow>(
            LibraryJobWindows().MakeSoftProof(document, config, gates, name, pages, secondMode));
    }
};

class NoAnswer final : public ICloseCallback {
public:
    void OnClosed(std::int32_t) override {}
};

// The processor's thumbnail: an 8-bit RGB TIFF of 60 x 84 pixels.
bool WriteThumbnail(const std::string& path)
{
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, 60);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, 84);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 84);
    std::vector<unsigned char> row(60 * 3);
    bool ok = true;
    for (std::uint32_t y = 0; y < 84 && ok; ++y) {
        std::fill(row.begin(), row.end(), y / 12 == 1 ? 40 : 220);
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    TIFFClose(tiff);
    return ok;
}

struct Job {
    vexa::IPrinterConfig* config { nullptr };
    vexa::IDocumentSettings* document { nullptr };
    std::wstring prefix;
    std::wstring printer;
};
Job g_job;

void BM_ThumbnailToPaintedPreview(benchmark::State& state)
{
    Windows windows;
    JobThreadOptions options;
    options.windows = &windows;
    options.printCancelledWarning = [](int, vexa::IPrinterConfig*) {};
    auto* gateway = new CMorvui(options);
    NoAnswer callback;
    wchar_t path[300] = {};
    if (!BuildTempThumbnailPath(path, std::size(path), g_job.prefix.c_str(), 1, 1)
        || !WriteThumbnail(fs::path(path).string())) {
        state.SkipWithError("thumbnail not written");
        return;
    }
    const int watch = ::inotify_init1(IN_NONBLOCK);
    ::inotify_add_watch(watch, fs::path(path).string().c_str(), IN_OPEN);
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, g_job.document, g_job.config, g_job.printer.c_str(), &callback);
    gateway->SetCurrentPage(1);
    gateway->PageEvent(1);
    gateway->ThumbnailReady(1);
    gateway->DocumentComplete();
    // The window is up once it has painted the first page.
    g_watch.store(watch);
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (g_painted.load() == 0 && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (g_painted.load() == 0)
        state.SkipWithError("the window did not paint its first page");
    for (auto _ : state) {
        g_painted.store(0);
        const Clock::time_point start = Clock::now();
        gateway->ThumbnailReady(1);
        while (g_painted.load() == 0 && Clock::now() < start + std::chrono::seconds(10))
            std::this_thread::yield();
        if (g_painted.load() == 0) {
            state.SkipWithError("the window did not paint the thumbnail");
            break;
        }
        const Clock::time_point painted { Clock::duration(g_painted.load()) };
        state.SetIterationTime(std::chrono::duration<double>(painted - start).count());
    }
    g_watch.store(-1);
    gateway->Signal();
    gateway->Release();
    ::close(watch);
    fs::remove(fs::path(path));
}
BENCHMARK(BM_ThumbnailToPaintedPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

int main(int argc, char** argv)
{
    bench::ShippedPrinters shipped("qel-previewpaint-bench");
    if (!shipped.ok())
        return 1;
    // The UI library beside the deliverables anchors the UI definition and the layout decision.
    const fs::path bin = QEL_BIN_DIR;
    plat::ScopedLibrary ui(bin / "qelkpx2ui.so");
    plat::ScopedLibrary dm(bin / "qelkpx2dm.so");
    // The window's pictures are the UI library's resources, not the program's.
    qelan::SetOwnResourcePack((bin / "qelkpx2ui.so.res").wstring().c_str());
    const auto getClass = dm.Export<bench::GetClassFn>("GetClass");
    const auto convert = dm.Export<bench::ConvertFn>("XWBConvertDevMode");
    if (!getClass || !convert) {
        std::cerr << "qelkpx2dm.so not usable in " << bin << "\n";
        return 1;
    }
    for (const auto& installed : shipped.printers())
        if (installed.model == L"QW7000")
            g_job.printer = installed.name;
    std::vector<std::uint8_t> devMode(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(devMode.size());
    vexa::IDataModel* data = getClass(g_job.printer.c_str());
    if (!data
        || !convert(g_job.printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4))
        return 1;
    g_job.prefix = L"qelpreviewbench" + std::to_wstring(::getpid());
    const fs::path folder = fs::temp_directory_path() / g_job.prefix;
    fs::create_directories(folder);
    std::ofstream(folder / (fs::path(g_job.prefix).string() + "_1_dm.qelkpx2"), std::ios::binary)
        .write(reinterpret_cast<const char*>(devMode.data()), static_cast<std::streamsize>(devMode.size()));
    g_job.config = data->CreatePrinterConfig(false, false, false, false);
    g_job.document = data->CreateDocumentSettings(g_job.prefix.c_str(), folder.wstring().c_str(), L"bench");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    data->Release();
    return 0;
}
