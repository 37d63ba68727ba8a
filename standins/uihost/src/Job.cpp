/*
 * Runs a made-up print job against the user-interface library lying beside the program, taking the
 * document processor's part. RunJob reads the printer's settings through the data model library,
 * writes one settings file per page, opens a window, and then announces pages and hands over
 * generated thumbnails. It ends the job with either DocumentComplete or Signal and waits for the
 * window's answer, which PrintingCallback receives and prints. One prefix built from the process
 * ID ties together the settings files, their folder and the thumbnails, so it has to be the same
 * everywhere.
 */
#include "Job.h"

#include <chrono>
#include <cstdlib>
#include <condition_variable>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <algorithm>
#include <stdexcept>

#include <tiffio.h>
#include <unistd.h>

#include "devmode/DevMode.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "plat/CommandLine.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "device/DynamicDeviceConfig.h"
#include "device/IUserConfig.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"
#include "uigateway/IMorvui.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using DataModelClass = vexa::IDataModel* (*)(const wchar_t*);
// The media source of a page printed on a sheet.
constexpr plat::DWORD kManualFeed = 7;
// The media size, deposit and legend position of a folded page: A0 from the roll, the folder,
// the top left corner.
constexpr plat::DWORD kA0 = 3;
constexpr plat::DWORD kFolderDeposit = 3;
constexpr plat::DWORD kLegendTopLeft = 2;

// Prints each answer with its time since the job began.
class PrintingCallback final : public ICloseCallback {
public:
    PrintingCallback(const char* window, Clock::time_point start) : m_window(window), m_start(start) {}
    void OnClosed(std::int32_t abort) override
    {
        // Taken before the lock, so waiting for the mutex does not add to the printed time.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
        std::lock_guard lock(m_mutex);
        std::printf("OnClosed %s: %d at %lld ms\n", m_window, abort, static_cast<long long>(ms));
        std::fflush(stdout);
        ++m_answers;
        m_changed.notify_all();
    }
    // Returns false when no answer came in time. An answer that arrived before the call counts
    // too, as the counter is checked before sleeping; an accounting window may well close while
    // pages are still being sent.
    bool Wait(std::chrono::seconds timeout)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, timeout, [this] { return m_answers > 0; });
    }

private:
    // Only the pointer is kept, so the text must outlive the callback; RunJob passes string
    // literals.
    const char* m_window;
    Clock::time_point m_start;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_answers { 0 };
};

// A page's thumbnail as the processor writes it: an 8-bit RGB TIFF, a grey page with a darker
// band whose position tells the page.
bool WriteThumbnail(const std::string& path, int page)
{
    constexpr std::uint32_t width = 60;
    // Seven bands of 12 rows each, matching the page % 7 below.
    constexpr std::uint32_t height = 84;
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    if (!tiff)
        return false;
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Puts the whole image into a single strip.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row(width * 3);
    bool ok = true;
    for (std::uint32_t y = 0; y < height && ok; ++y) {
        // Page 9 gives 9 % 7 = 2, so rows 24 to 35 are dark. Pages seven apart, such as 2 and 9,
        // look the same.
        const bool band = y / 12 == static_cast<std::uint32_t>(page % 7);
        std::fill(row.begin(), row.end(), band ? 40 : 220);
        ok = TIFFWriteScanline(tiff, row.data(), y, 0) >= 0;
    }
    // Reached after a failed row as well, so the handle is closed either way.
    TIFFClose(tiff);
    return ok;
}

// The name of the first fold program the device reports; empty when it reports none.
std::u16string FirstFoldProgram(vexa::IPrinterConfig& config)
{
    const vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig();
    // The list must be known to hold something before front() is used, and a program may have no
    // name.
    if (!device || device->getFoldPrograms().empty() || !device->getFoldPrograms().front()->getName())
        return {};
    return plat::ToUtf16(device->getFoldPrograms().front()->getName());
}

// The job's page settings, one file per page, in a folder of the job's own: the printer's
// default settings with the options' sheet and folded pages.
void WritePageFiles(const fs::path& jobFolder, const std::wstring& prefix, const std::vector<std::uint8_t>& devMode,
    const JobOptions& options, const std::u16string& foldProgram)
{
    fs::create_directories(jobFolder);
    // Pages count from 1, so a sheetPage or foldPage of 0 matches no page.
    for (int page = 1; page <= options.pages; ++page) {
        // A fresh copy for each page keeps the sheet or fold values of one page from carrying over
        // to the next.
        std::vector<std::uint8_t> own = devMode;
        if (page == options.sheetPage)
            std::memcpy(own.data() + offsetof(PlotDevMode, mediaSource), &kManualFeed, sizeof kManualFeed);
        if (page == options.foldPage) {
            std::memcpy(own.data() + offsetof(PlotDevMode, mediaSizeNumber), &kA0, sizeof kA0);
            std::memcpy(own.data() + offsetof(PlotDevMode, mediaDeposit), &kFolderDeposit, sizeof kFolderDeposit);
            std::memcpy(own.data() + offsetof(PlotDevMode, legendPosition), &kLegendTopLeft, sizeof kLegendTopLeft);
            // A folder that reports programs folds by one of them.
            char16_t name[sizeof(PlotDevMode::foldProgramName) / sizeof(char16_t)] = {};
            // At most one character less than the field holds is copied, so a long name is cut and
            // the zero at the end stays. With no fold program the whole field is overwritten with
            // zeros.
            foldProgram.copy(name, std::size(name) - 1);
            std::memcpy(own.data() + offsetof(PlotDevMode, foldProgramName), name, sizeof name);
        }
        // For prefix qeluihostjob1234 and page 2 the name is qeluihostjob1234_2_dm.qelkpx2.
        std::ofstream(jobFolder / (plat::ToUtf8(prefix) + "_" + std::to_string(page) + "_dm.qelkpx2"), std::ios::binary)
            .write(reinterpret_cast<const char*>(own.data()), static_cast<std::streamsize>(own.size()));
    }
}

} // namespace

// Returns 0 once the window has answered and the job is cleaned up, otherwise plat::ExitFailed
// with a message on stderr for failures past the lookup of the program's own path.
int RunJob(const std::wstring& printer, const JobOptions& options)
{
    const auto self = plat::ModuleFilePath(plat::GetModuleHandleW(nullptr));
    if (!self)
        return plat::ExitFailed;
    const fs::path folder = self->parent_path();
    // Set before the UI library is loaded, so it is in place from the library's first call; it
    // replaces a value already in the environment.
    if (!options.script.empty())
        ::setenv("QEL_UI_SCRIPT", options.script.c_str(), 1);
    plat::ScopedLibrary dm(folder / "qelkpx2dm.so");
    auto convert = dm.Export<Convert>("XWBConvertDevMode");
    auto dataModelClass = dm.Export<DataModelClass>("GetClass");
    // The UI library as the processor loads it: beside itself, through GetClass.
    plat::HMODULE ui = plat::LoadLibraryExW((folder / "qelkpx2ui.so").wstring().c_str(), 0);
    // ui is a plain handle, so every return from here on has to free it.
    auto getClass = ui ? reinterpret_cast<MorvuiGetClassFunction>(plat::GetProcAddress(ui, "GetClass")) : nullptr;
    if (!convert || !dataModelClass || !getClass) {
        std::fputs("qelkpx2ui.so or qelkpx2dm.so not usable beside the program\n", stderr);
        if (ui)
            plat::FreeLibrary(ui);
        return plat::ExitFailed;
    }
    std::vector<std::uint8_t> devMode(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(devMode.size());
    vexa::IDataModel* data = dataModelClass(printer.c_str());
    if (!data || !convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4)) {
        std::fputs("the printer's settings cannot be read\n", stderr);
        if (data)
            data->Release();
        plat::FreeLibrary(ui);
        return plat::ExitFailed;
    }

    // The process ID keeps jobs running at the same time from sharing files.
    const std::wstring prefix = L"qeluihostjob" + std::to_wstring(::getpid());
    const fs::path jobFolder = fs::temp_directory_path() / plat::ToUtf8(prefix);

    int status = 0;
    // The clock starts before the settings files are written, so the printed times include that
    // work.
    const Clock::time_point start = Clock::now();
    PrintingCallback callback(options.mode == morvui_mode::Accounting ? "accounting" : "soft proof", start);
    try {
        // The device as the processor sees it: through its back channel when the printer has a host.
        vexa::IPrinterConfig* config = data->CreatePrinterConfig(true, false, true, false);
        if (!config)
            throw std::runtime_error("no printer configuration");
        WritePageFiles(jobFolder, prefix, devMode, options, FirstFoldProgram(*config));
        vexa::IDocumentSettings* document
            = data->CreateDocumentSettings(prefix.c_str(), jobFolder.wstring().c_str(), L"qeluihost job");
        IMorvui* gateway = getClass();
        if (!gateway || !document)
            throw std::runtime_error("no gateway or document settings");
        gateway->SetModule(ui);
        // The processor asks for the accounting dialog in the user configuration first.
        if (options.mode == morvui_mode::Accounting)
            if (vexa::IUserConfig* user = config->GetUserConfig())
                user->SetAccountingWindowFlag(1);
        // Has to come before the page loop: the scripted gateway drops page events that arrive
        // while no window has been opened. From here on the callback may run on another thread.
        gateway->OpenSoftProofUI(options.mode, document, config, printer.c_str(), &callback);
        for (int page = 1; page <= options.pages; ++page) {
            if (options.pageDelay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(options.pageDelay));
            if (page == 1)
                gateway->SetCurrentPage(1);
            gateway->PageEvent(static_cast<std::uint32_t>(page));
            wchar_t path[300] = {};
            // The thumbnail must be on disk before ThumbnailReady reports it, because the scripted
            // gateway reads the file during that call.
            if (!BuildTempThumbnailPath(path, std::size(path), prefix.c_str(), 1, page)
                || !WriteThumbnail(plat::ToUtf8(path), page))
                throw std::runtime_error("thumbnail not written");
            gateway->ThumbnailReady(static_cast<std::uint32_t>(page));
            std::printf("page %d: %s\n", page, plat::ToUtf8(path).c_str());
            // Flushed so that a process reading the output through a pipe sees each page as it
            // happens.
            std::fflush(stdout);
        }
        if (options.signal) {
            const Clock::time_point until = Clock::now() + std::chrono::seconds(options.timeout);
            // Waits for the signalWhen file, but signals anyway once the timeout is over; an empty
            // name signals at once. The wait for the answer below has a timeout of its own, so
            // with 30 seconds the two can add up to 60.
            while (!options.signalWhen.empty() && !fs::exists(options.signalWhen) && Clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            gateway->Signal();
        }
        else
            gateway->DocumentComplete();
        // A missing answer only sets the status; the gateway is still released and the thumbnails
        // are still removed.
        if (!callback.Wait(std::chrono::seconds(options.timeout))) {
            std::fputs("no answer in time\n", stderr);
            status = plat::ExitFailed;
        }
        gateway->Release();
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        std::printf("released at %lld ms\n", static_cast<long long>(ms));
        for (int page = 1; page <= options.pages; ++page) {
            wchar_t path[300] = {};
            // Rebuilt with the same arguments as in the page loop, so it names the same files.
            if (BuildTempThumbnailPath(path, std::size(path), prefix.c_str(), 1, page))
                fs::remove(plat::ToUtf8(path));
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "job: %s\n", failure.what());
        status = plat::ExitFailed;
    }
    // Success and failure both come through here. The data model object is released while dm, the
    // library that made it, is still in scope.
    data->Release();
    std::error_code ignored;
    // The error_code form does not throw for file system errors, so a folder that cannot be
    // removed leaves the status as it is.
    fs::remove_all(jobFolder, ignored);
    plat::FreeLibrary(ui);
    return status;
}
