// The document processor's cost per job on a printer of a shipped model, on a platform root of
// its own. BM_CopyPages is the floor: reading the job's 100 page files (64 KiB each) and writing
// them into one file. BM_SubmitPages writes the same pages through the spooler writer and the
// page-order strategy into a RAW spool job delivered to an output file; the difference divided
// by 100 is the per-page overhead beyond copying the data. BM_Job100Pages is a whole job's wall
// time (the check that every page arrived, in the job's ticket frame, is not timed): the message window, a thread posting the open, 100 page and close messages (writing
// each page file and its settings file first, as the rendering side does), the real data model
// and layout decisions per page, the accounting windows of a user-interface stand-in that closes
// them at once, and the delivered job. Items per second are pages per second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ab/ABModule.h"
#include "docproc/Components.h"
#include "docproc/Document.h"
#include "docproc/MessagesHandler.h"
#include "docproc/PageOrderStrategy.h"
#include "docproc/PrinterWriter.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "model/DefaultDevMode.h"
#include "modeltest/DevModeHeader.h"
#include "modeltest/ShippedModels.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Sync.h"
#include "plat/Text.h"
#include "plat/Window.h"
#include "uigateway/IMorvui.h"

QEL_LOG_CLIENT_MODULE_ID(10)

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kPages = 100;
constexpr std::size_t kPageSize = 64 * 1024;
const std::wstring kUniqueId = L"bench-0000";

std::wstring g_printer;
fs::path g_data;
std::vector<std::byte> g_devmode;
std::string g_page;

// Closes every accounting window as soon as it opens, with "submit".
class ClosingUi : public IMorvui {
public:
    void SetModule(plat::HMODULE) override {}
    plat::HMODULE GetModule() override { return nullptr; }
    void Release() override { delete this; }
    void OpenSplash() override {}
    void CloseSplash() override {}
    std::int32_t OpenDriverUI(vexa::IPrintSettings*, vexa::IPrinterConfig*, const wchar_t*, std::int32_t) override
    {
        return 1;
    }
    void OpenSoftProofUI(std::int32_t, vexa::IDocumentSettings*, vexa::IPrinterConfig*, const wchar_t*,
        ICloseCallback* callback) override
    {
        callback->OnClosed(0);
    }
    void PageEvent(std::uint32_t) override {}
    void ThumbnailReady(std::uint32_t) override {}
    void SetCurrentPage(std::uint32_t) override {}
    void DocumentComplete() override {}
    void Signal() override {}
    std::int32_t ShowMessageBox(std::int32_t, const wchar_t*, const wchar_t*, std::uint32_t) override { return 1; }
};

fs::path PagePath(std::uint32_t page, int kind)
{
    return plat::ToUtf8(BuildPagePath(plat::FromUtf8(g_data.string()), kUniqueId, page, kind));
}

void WritePageFiles(std::uint32_t page)
{
    std::ofstream(PagePath(page, page_file::Data), std::ios::binary) << g_page;
    std::ofstream settings(PagePath(page, page_file::Settings), std::ios::binary);
    settings.write(reinterpret_cast<const char*>(g_devmode.data()), static_cast<std::streamsize>(g_devmode.size()));
}

// The log of the run (errors only, switched on in main), in the temporary folder.
fs::path LogPath()
{
    const char* folder = std::getenv("TMPDIR");
    return fs::path(folder ? folder : "/tmp") / "qel_kpx2.log";
}

// The last lines of the log, as UTF-8.
std::string LogTail(std::size_t lines)
{
    std::ifstream in(LogPath(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string units;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        units += static_cast<char16_t>(static_cast<std::uint8_t>(bytes[i]) | static_cast<std::uint8_t>(bytes[i + 1]) << 8);
    const std::string text = plat::Utf16ToUtf8(units);
    std::size_t from = text.size();
    for (std::size_t found = 0; found <= lines && from > 0; ++found)
        from = text.rfind('\n', from - 1);
    return from == std::string::npos || from >= text.size() ? text : text.substr(from + 1);
}

// Why the job's output is not the whole job, or empty when it is. The document processor frames
// the pages with its ticket (the job's header, a mark before each page, the end), so the job is
// whole when it holds every page's data whole, in pages of their own.
std::string DeliveryFault(const fs::path& output)
{
    std::ifstream in(output, std::ios::binary);
    if (!in)
        return "the job was not delivered (no " + output.string() + ")";
    const std::string job((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::uint32_t pages = 0;
    for (std::size_t at = job.find(g_page); at != std::string::npos; at = job.find(g_page, at + g_page.size()))
        ++pages;
    if (pages == kPages)
        return {};
    const std::string log = LogTail(6);
    return "the job was not delivered whole (" + std::to_string(pages) + " of " + std::to_string(kPages)
        + " pages in " + std::to_string(job.size()) + " bytes)"
        + (log.empty() ? "; nothing logged" : "; the log ends:\n" + log);
}

void BM_CopyPages(benchmark::State& state)
{
    for (std::uint32_t page = 1; page <= kPages; ++page)
        WritePageFiles(page);
    std::vector<char> buffer(32768);
    for (auto _ : state) {
        std::FILE* out = std::fopen((g_data / "copy.prn").c_str(), "wb");
        for (std::uint32_t page = 1; page <= kPages; ++page) {
            std::FILE* in = std::fopen(PagePath(page, page_file::Data).c_str(), "rb");
            std::size_t read = 0;
            while ((read = std::fread(buffer.data(), 1, buffer.size(), in)) > 0)
                std::fwrite(buffer.data(), 1, read, out);
            std::fclose(in);
        }
        std::fclose(out);
    }
    state.SetItemsProcessed(state.iterations() * kPages);
}

void BM_SubmitPages(benchmark::State& state)
{
    vexa::DataModel model(g_printer.c_str());
    vexa::IPrinterConfig* config = model.CreatePrinterConfig(false, false, false, false);
    const std::wstring output = plat::FromUtf8((g_data / "out.prn").string());
    JobInformation job;
    job.printerName = g_printer.c_str();
    job.outputFile = output.c_str();
    job.jobId = 1;
    for (std::uint32_t page = 1; page <= kPages; ++page)
        WritePageFiles(page);
    // The pages' files go with the document: a copy of each is written back after the run.
    auto document = std::make_unique<Document>(job, &model, kUniqueId, plat::FromUtf8(g_data.string()), config);
    for (std::uint32_t page = 1; page <= kPages; ++page)
        document->AddPage(page);
    for (auto _ : state) {
        PrinterWriter writer;
        FrontToBackStrategy order;
        const bool ok = writer.Initialize(g_printer.c_str()) && writer.StartDocument(L"bench", output.c_str())
            && order.WritePages(&writer, document.get(), 1);
        if (ok)
            writer.EndDocument();
        writer.Close();
        if (!ok)
            state.SkipWithError("the job was not written");
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    document.reset();
}

void BM_Job100Pages(benchmark::State& state)
{
    docproc::SetComponentHookForTesting([](int moduleId) -> void* {
        switch (moduleId) {
        case module_id::DataModel:
            return static_cast<vexa::IDataModel*>(new vexa::DataModel(g_printer.c_str()));
        case module_id::LayoutDecisions:
            return static_cast<ab::IABModule*>(new ab::ABModule);
        case module_id::UserInterface:
            return static_cast<IMorvui*>(new ClosingUi);
        default:
            return nullptr;
        }
    });
    const std::wstring output = plat::FromUtf8((g_data / "job.prn").string());
    for (auto _ : state) {
        std::error_code removed;
        fs::remove(LogPath(), removed);
        plat::HANDLE printer = nullptr;
        plat::OpenPrinterW(g_printer.c_str(), &printer, nullptr);
        plat::DOC_INFO_1W info {};
        info.pDocName = const_cast<wchar_t*>(L"rendering side");
        const std::uint32_t jobId = plat::StartDocPrinterW(printer, 1, reinterpret_cast<plat::BYTE*>(&info));
        {
            MessagesHandler handler(g_printer, L"bench", jobId, kUniqueId, output, plat::FromUtf8(g_data.string()),
                false, false);
            std::thread poster([jobId] {
                plat::HWND window = plat::FindWindowW(L"DocProcClass", (L"DocumentProcessor" + kUniqueId).c_str());
                plat::PostMessageW(window, plat::WM_USER + 1, jobId, 0);
                for (std::uint32_t page = 1; page <= kPages; ++page) {
                    WritePageFiles(page);
                    plat::PostMessageW(window, plat::WM_USER + 2, jobId, page);
                }
                plat::PostMessageW(window, plat::WM_USER + 3, jobId, 16);
            });
            handler.HandleMessages();
            poster.join();
        }
        plat::AbortPrinter(printer);
        plat::ClosePrinter(printer);
        state.PauseTiming();
        const std::string fault = DeliveryFault(plat::ToUtf8(output));
        state.ResumeTiming();
        if (!fault.empty()) {
            state.SkipWithError(fault.c_str());
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kPages);
    docproc::SetComponentHookForTesting({});
}

BENCHMARK(BM_CopyPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitPages)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Job100Pages)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    char folder[] = "/tmp/qel-bench-docproc-XXXXXX";
    if (!::mkdtemp(folder))
        return 1;
    ::setenv("QEL_PLATFORM_ROOT", folder, 1);
    ::setenv("TMPDIR", folder, 1);
    ::setenv("QEL_MORVO_LOG", "1", 1); // errors only: read back when a job goes wrong
    if (plat::InitStore() != plat::ERROR_SUCCESS)
        return 1;
    const modeltest::InstalledPrinter printer = modeltest::InstallModel(L"QW7000");
    if (printer.error != plat::ERROR_SUCCESS)
        return 1;
    g_printer = printer.name;
    g_data = fs::path(folder) / "data";
    fs::create_directories(g_data);
    {
        plat::PrinterHandle handle;
        handle.Open(g_printer);
        PlotDevMode devmode;
        vexa::SetDefPlotDevMode(handle.get(), devmode);
        g_devmode = modeltest::ToBytes(devmode);
    }
    g_page.assign(kPageSize, 'p');
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code error;
    fs::remove_all(folder, error);
    return 0;
}
