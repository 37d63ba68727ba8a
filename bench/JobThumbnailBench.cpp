// A print job's thumbnail on its way through the UI library: from ThumbnailReady on the
// processor's thread to the soft-proof window being told, through the job's communication
// thread at its 10 ms poll period. The window is a stand-in that only records the time.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>

#include "gateway/CMorvui.h"
#include "gateway/JobWindows.h"
#include "roots/IDocumentSettings.h"

namespace {

using Clock = std::chrono::steady_clock;

class Document final : public vexa::IDocumentSettings {
public:
    vexa::IPageSettings* GetPageSettings(unsigned) override { return nullptr; }
    vexa::IPageSettings* FindPageSettings(unsigned) override { return nullptr; }
    vexa::IJobSettings* GetJobSettings() override { return nullptr; }
    void SetDocumentText(const wchar_t*) override {}
    const wchar_t* GetDocumentText() const override { return L""; }
    const wchar_t* GetJobFilePrefix() const override { return L"benchjob"; }
    int GetQJTMajorTicketVersion() const override { return 0; }
    int GetQJTMinorTicketVersion() const override { return 0; }
    int GetQJTMediaSizeSubKeywordEncoding() const override { return 0; }
    int GetQJTUserNameConvention() const override { return 0; }
    int GetPivtrayNaming() override { return 0; }
    int GetBottomMargin() const override { return 0; }
    vexa::DependencyHandler* GetDependencyHandler() const override { return nullptr; }
    void RefreshPivtrayName() override {}
    void StorePivtraySetting() override {}
    const wchar_t* GetDriverVersion() const override { return L""; }
};

class Window final : public ISoftProofWindow {
public:
    // Blocks the thread that runs the window until Close opens the gate. The wait is limited to
    // 600 seconds, and the result is 0 whichever way it ends.
    int Run() override
    {
        m_closed.WaitOpen(std::chrono::seconds(600));
        return 0;
    }
    void Close() override { m_closed.Open(); }
    void ThumbnailReady(std::uint32_t page) override
    {
        // The time is stored before the page. The benchmark thread waits for m_page and then reads
        // m_told, so in the opposite order it could see the new page with the time of the previous
        // one.
        m_told.store(Clock::now().time_since_epoch().count());
        m_page.store(page);
    }
    void RefreshPages() override {}

    std::atomic<Clock::rep> m_told { 0 };
    std::atomic<std::uint32_t> m_page { 0 };

private:
    Gate m_closed;
};

class Windows final : public IJobWindows {
public:
    std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig*, const std::wstring&, int, bool) override
    {
        return nullptr;
    }
    std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig*, const std::wstring&) override
    {
        return nullptr;
    }
    std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings*, vexa::IPrinterConfig*,
        WindowGates& gates, const std::wstring&, PagesManager*, bool) override
    {
        auto window = std::make_unique<Window>();
        // Keeps a plain pointer while ownership goes to the caller, so it is valid only as long as
        // the caller keeps the window. It is set before the ready gate opens, so whoever waits for
        // that gate finds it filled.
        m_window = window.get();
        gates.ready.Open();
        return window;
    }
    std::atomic<Window*> m_window { nullptr };
};

class NoAnswer final : public ICloseCallback {
public:
    void OnClosed(std::int32_t) override {}
};

void BM_ThumbnailToWindow(benchmark::State& state)
{
    Windows windows;
    JobThreadOptions options;
    options.pollPeriod = std::chrono::milliseconds(state.range(0));
    options.windows = &windows;
    options.printCancelledWarning = [](int, vexa::IPrinterConfig*) {};
    // The gateway is given the addresses of windows, document and callback, which live on this
    // function's stack, so it is released at the end while they still exist.
    auto* gateway = new CMorvui(options);
    Document document;
    NoAnswer callback;
    gateway->OpenSoftProofUI(morvui_mode::SoftProof, &document, nullptr, L"Bench", &callback);
    gateway->SetCurrentPage(1);
    std::uint32_t page = 1;
    gateway->PageEvent(page);
    // The pointer stays null until MakeSoftProof has run, so this wait comes before the first
    // timed iteration.
    while (!windows.m_window.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Window& window = *windows.m_window.load();
    for (auto _ : state) {
        // A new number each time (2 to 201 over the 200 iterations) keeps m_page different from
        // page until this iteration's notice arrives. PageEvent comes before the clock is read and
        // is not counted.
        ++page;
        gateway->PageEvent(page);
        const Clock::time_point start = Clock::now();
        gateway->ThumbnailReady(page);
        while (window.m_page.load() != page)
            std::this_thread::yield();
        // The end time was taken inside the window, so it does not matter how late the loop above
        // notices the page. m_told holds bare ticks of the same clock, turned back into a time
        // point here.
        const Clock::time_point told { Clock::duration(window.m_told.load()) };
        state.SetIterationTime(std::chrono::duration<double>(told - start).count());
    }
    gateway->Release();
}
BENCHMARK(BM_ThumbnailToWindow)->Arg(10)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);

} // namespace

BENCHMARK_MAIN();
