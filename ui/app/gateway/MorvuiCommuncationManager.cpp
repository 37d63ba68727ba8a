#include "gateway/MorvuiCommuncationManager.h"

#include <condition_variable>

#include "core/UiLog.h"
#include "device/IUserConfig.h"
#include "gateway/MorvuiDisplayManager.h"
#include "gateway/PrintCancelledWarning.h"
#include "settings/IPrinterConfig.h"

namespace {

const std::wstring kSource = L"MorvuiCommuncationManager";
constexpr int kEnglishUs = 17;

enum Outcome : std::int32_t { kSubmit = 0, kCancelled = 1, kClosedOnRequest = 2, kNoOutcome = 3 };

// Threads left running by Abandon.
struct AbandonedThreads {
    std::mutex mutex;
    std::condition_variable ended;
    int running { 0 };
};

AbandonedThreads& Abandoned()
{
    static AbandonedThreads threads;
    return threads;
}

} // namespace

bool MorvuiCommuncationManager::WaitForAbandonedThreads(std::chrono::milliseconds timeout)
{
    AbandonedThreads& threads = Abandoned();
    std::unique_lock lock(threads.mutex);
    return threads.ended.wait_for(lock, timeout, [&threads] { return threads.running == 0; });
}

MorvuiCommuncationManager::MorvuiCommuncationManager(ICloseCallback* accountingCallback,
    ICloseCallback* softProofCallback, CommunicationChannel* channel, PagesManager* pages,
    vexa::IPrinterConfig* printerConfig, vexa::IDocumentSettings* documentSettings, std::int32_t mode,
    std::wstring printerName, JobThreadOptions options)
    : m_accountingCallback(accountingCallback)
    , m_softProofCallback(softProofCallback)
    , m_channel(channel)
    , m_pages(pages)
    , m_printerConfig(printerConfig)
    , m_documentSettings(documentSettings)
    , m_mode(mode)
    , m_printerName(std::move(printerName))
    , m_options(std::move(options))
{
    if (!m_options.windows)
        m_options.windows = &LibraryJobWindows();
    if (!m_options.printCancelledWarning)
        m_options.printCancelledWarning = [](int language, vexa::IPrinterConfig* printerConfig) {
            ShowPrintCancelledWarning(language, printerConfig);
        };
    try {
        m_thread = std::thread([this] { RunGuarded(); });
    } catch (const std::system_error&) {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot start the communication thread");
        m_done.Open();
    }
}

MorvuiCommuncationManager::~MorvuiCommuncationManager()
{
    if (m_thread.joinable()) {
        Stop();
        if (m_thread.joinable())
            m_thread.join();
    }
}

bool MorvuiCommuncationManager::Stop()
{
    m_stopRequested = true;
    // From inside a close callback the thread cannot end while its caller waits for it.
    const bool ownThread = std::this_thread::get_id() == m_thread.get_id();
    // The thread's own ending: a close request given time to land, the window's end waited
    // for, then a second request and wait (Run).
    const auto ending = m_options.releaseTimeout * 3 + std::chrono::milliseconds(500);
    if (!ownThread && m_done.WaitOpen(ending)) {
        if (m_thread.joinable())
            m_thread.join();
        return true;
    }
    std::unique_lock lock(m_callbacksMutex);
    m_accountingCallback = nullptr;
    m_softProofCallback = nullptr;
    m_dropped = true;
    if (ownThread) {
        UiLog::Write(
            UiLog::kTrace, kSource, L"Released from inside a close callback; the job's thread ends on its own");
        return false;
    }
    UiLog::Write(UiLog::kFailure, kSource, L"The job's windows did not close in time; their callbacks are dropped");
    // A call taken before the callbacks were dropped ends before Stop returns.
    if (!m_callsEnded.wait_for(lock, m_options.releaseTimeout * 3, [this] { return m_callsUnderWay == 0; }))
        UiLog::Write(UiLog::kFailure, kSource, L"A close callback is still running");
    return false;
}

void MorvuiCommuncationManager::Call(ICloseCallback* callback, std::int32_t outcome)
{
    if (callback) {
        try {
            callback->OnClosed(outcome);
        } catch (...) {
            LogFailure(kSource.c_str());
        }
    }
    std::lock_guard lock(m_callbacksMutex);
    --m_callsUnderWay;
    m_callsEnded.notify_all();
}

bool MorvuiCommuncationManager::Abandon(
    std::unique_ptr<CommunicationChannel> channel, std::unique_ptr<PagesManager> pages)
{
    {
        std::lock_guard lock(m_callbacksMutex);
        if (!m_finished) {
            {
                std::lock_guard count(Abandoned().mutex);
                ++Abandoned().running;
            }
            m_abandoned = true;
            m_ownedChannel = std::move(channel);
            m_ownedPages = std::move(pages);
            m_thread.detach();
            return true;
        }
    }
    if (m_thread.joinable())
        m_thread.join();
    return false;
}

void MorvuiCommuncationManager::SetAccountingCallback(ICloseCallback* callback)
{
    std::lock_guard lock(m_callbacksMutex);
    m_accountingCallback = callback;
}

bool MorvuiCommuncationManager::SetSoftProofCallback(ICloseCallback* callback, ICloseCallback** previous)
{
    std::lock_guard lock(m_callbacksMutex);
    if (m_reported)
        return false;
    if (previous)
        *previous = m_softProofCallback;
    m_softProofCallback = callback;
    return true;
}

// Calls the callback outside the lock; it may do anything, including calling the gateway.
void MorvuiCommuncationManager::CallBack(bool accounting, std::int32_t outcome)
{
    ICloseCallback* callback = nullptr;
    {
        std::lock_guard lock(m_callbacksMutex);
        callback = accounting ? m_accountingCallback : m_softProofCallback;
        ++m_callsUnderWay;
    }
    Call(callback, outcome);
}

// The thread's boundary: a failure anywhere in the job's loop is logged, and the job ends with
// no outcome for whichever callback waits, so that the caller is never left waiting.
void MorvuiCommuncationManager::RunGuarded()
{
    try {
        Run();
        return;
    } catch (...) {
        LogFailure(kSource.c_str());
    }
    bool reported = false;
    {
        std::lock_guard lock(m_callbacksMutex);
        reported = m_reported;
    }
    if (reported) {
        m_done.Open();
        return;
    }
    m_result = kNoOutcome;
    bool accounting = false, softProof = false;
    {
        std::lock_guard lock(m_callbacksMutex);
        accounting = m_accountingCallback != nullptr;
        softProof = m_softProofCallback != nullptr;
    }
    Report(accounting, softProof && !accounting, kNoOutcome);
}

void MorvuiCommuncationManager::Run()
{
    CommunicationChannel& channel = *m_channel;
    if (channel.closeRequestGate.IsOpen()) {
        // Nothing was shown, but the caller waits for the job's answer (the processor waits for
        // its windows to close): it hears "closed on request".
        m_result = kClosedOnRequest;
        UiLog::Write(UiLog::kAbsorbed, kSource, L"The job was closed before its windows were opened.");
        Report(false, false, kClosedOnRequest);
        return;
    }

    // Kept on the heap: a window that never closes keeps them when the thread leaves it.
    auto ownedGates = std::make_unique<WindowGates>();
    auto ownedDisplay = std::make_unique<MorvuiDisplayManager>(*ownedGates, m_printerConfig, *m_options.windows);
    WindowGates& gates = *ownedGates;
    MorvuiDisplayManager& display = *ownedDisplay;
    bool accountingOpen = false;
    bool softProofOpen = false;
    bool warned = false;
    std::int32_t outcome = kNoOutcome;
    // Set when this thread ends the loop itself; otherwise the gateway stopped it.
    bool selfStopped = false;
    const auto stop = [this, &selfStopped] {
        selfStopped = true;
        m_stopRequested = true;
    };
    const auto pause = [this] { std::this_thread::sleep_for(m_options.pollPeriod); };
    const auto language = [this] {
        vexa::IUserConfig* user = m_printerConfig ? m_printerConfig->GetUserConfig() : nullptr;
        return user ? user->GetLanguage() : kEnglishUs;
    };

    while (!m_stopRequested) {
        bool accountingStarted = false;
        // 1. Accounting request, never while a soft proof is open.
        if (!softProofOpen && channel.accountingRequestGate.IsOpen()) {
            display.RunAccountingUI(m_documentSettings);
            channel.accountingRequestGate.Close();
            accountingOpen = true;
            accountingStarted = true;
        }
        // 2. Soft-proof request, never while an accounting window is open.
        if (!accountingStarted && !accountingOpen && channel.softProofRequestGate.IsOpen()) {
            if (channel.pagesPending > 0) {
                std::uint32_t first = 0;
                {
                    std::lock_guard lock(channel.pageQueueMutex);
                    if (!channel.pageQueue.empty())
                        first = channel.pageQueue.front();
                }
                if (!softProofOpen && static_cast<std::int32_t>(first) == m_pages->GetStartPage()) {
                    display.RunSoftProofUI(m_documentSettings, m_printerName, m_mode == morvui_mode::SoftProofWithAccounting,
                        m_pages);
                    // The presenter opens the ready gate once built; a window thread that ends
                    // first, or a stop, ends the wait.
                    while (!gates.ready.WaitOpen(m_options.pollPeriod) && !m_stopRequested && !display.WindowEnded()) {
                    }
                    gates.ready.Close();
                    softProofOpen = true;
                    // An accounting window's "submit" is not the soft proof's.
                    outcome = kNoOutcome;
                } else if (softProofOpen) {
                    display.RefreshPages();
                }
                channel.TakePage();
            }
            if (channel.thumbnailsPending > 0) {
                std::optional<std::uint32_t> page;
                {
                    std::lock_guard lock(channel.thumbnailQueueMutex);
                    if (!channel.thumbnailQueue.empty())
                        page = channel.thumbnailQueue.front();
                }
                if (softProofOpen && page)
                    display.ForwardThumbnail(*page);
                channel.TakeThumbnail();
            }
            if (channel.documentCompleteGate.IsOpen()) {
                display.RefreshPages();
                channel.documentCompleteGate.Close();
            }
        }
        // 3. Close request: the warning once per request, then the open window is told.
        if (channel.closeRequestGate.IsOpen()) {
            if (!warned) {
                warned = true;
                try {
                    m_options.printCancelledWarning(language(), m_printerConfig);
                } catch (const std::exception& error) {
                    UiLog::WriteNarrow(UiLog::kAbsorbed, kSource, error.what());
                }
            }
            if (display.OnCloseRequest()) {
                stop();
                channel.closeRequestGate.Close();
                warned = false;
                outcome = kClosedOnRequest;
            }
        }
        // The window thread's end is read before its gates: it opens them before it ends.
        const bool windowEnded = display.WindowEnded();
        // 4. Abort.
        if (gates.abort.Close()) {
            stop();
            if (outcome != kClosedOnRequest)
                outcome = kCancelled;
        }
        // 5. Closed.
        if (gates.closed.Close()) {
            if (accountingOpen) {
                CallBack(true, kSubmit);
                {
                    std::lock_guard lock(m_callbacksMutex);
                    if (!m_accountingCallback)
                        UiLog::Write(UiLog::kFailure, kSource, L"Cannot perform accounting callback.");
                }
                pause();
                outcome = kSubmit;
                accountingOpen = false;
                continue;
            }
            if (softProofOpen) {
                stop();
                if (outcome != kClosedOnRequest)
                    outcome = kSubmit;
            }
        } else if (windowEnded && (accountingOpen || softProofOpen) && !m_stopRequested) {
            // The window ended without a report (it failed): the job is aborted, not left waiting.
            UiLog::Write(UiLog::kAbsorbed, kSource, L"The window ended without a result, the job is aborted");
            stop();
            outcome = kNoOutcome;
        }
        pause();
    }

    // A window still open when the gateway stops the job is told to close first. One still being
    // built has published nothing to tell yet: asked again each period until it hears, ends, or
    // the time is up.
    if (!selfStopped && display.GetWindowKind() != 0) {
        const auto deadline = std::chrono::steady_clock::now() + m_options.releaseTimeout;
        while (!display.WindowEnded() && !display.OnCloseRequest() && std::chrono::steady_clock::now() < deadline)
            pause();
    }
    if (!display.WaitForWindow(m_options.releaseTimeout)) {
        UiLog::Write(UiLog::kFailure, kSource, L"The window did not close; the thread ends without it");
        display.OnCloseRequest();
        if (!display.WaitForWindow(m_options.releaseTimeout)) {
            MorvuiDisplayManager::Orphan(std::move(ownedDisplay), std::move(ownedGates));
        }
    }
    m_result = outcome;
    // The window thread is joined (or was left behind) before the job is reported: an
    // abandoned thread's manager is freed there.
    ownedDisplay.reset();
    Report(accountingOpen, softProofOpen, outcome);
}

// Tells the callbacks the outcome (the accounting one first when its window was open; with no
// window at all, whichever the caller set), then ends the thread's part of the job.
void MorvuiCommuncationManager::Report(bool accountingOpen, bool softProofOpen, std::int32_t outcome)
{
    ICloseCallback* accountingCallback = nullptr;
    ICloseCallback* softProofCallback = nullptr;
    {
        std::lock_guard lock(m_callbacksMutex);
        m_reported = true;
        accountingCallback = m_accountingCallback;
        softProofCallback = m_softProofCallback;
        m_callsUnderWay += 2;
    }
    if (!accountingOpen && !softProofOpen && outcome == kClosedOnRequest) {
        accountingOpen = accountingCallback != nullptr;
        softProofOpen = !accountingOpen;
    }
    // A callback taken here is not called once Stop has forgotten them (a release from inside
    // the first one).
    const auto unlessDropped = [this](ICloseCallback* callback) {
        std::lock_guard lock(m_callbacksMutex);
        return m_dropped ? nullptr : callback;
    };
    if (accountingOpen && accountingCallback) {
        Call(accountingCallback, outcome);
        Call(unlessDropped(softProofCallback), outcome);
    } else if (softProofOpen && softProofCallback) {
        Call(nullptr, outcome);
        Call(softProofCallback, outcome);
    } else {
        UiLog::Write(UiLog::kFailure, kSource, L"Cannot perform requested callback.");
        Call(nullptr, outcome);
        Call(nullptr, outcome);
    }
    bool abandoned = false;
    {
        std::lock_guard lock(m_callbacksMutex);
        m_finished = true;
        abandoned = m_abandoned;
    }
    m_done.Open();
    if (abandoned) {
        delete this;
        AbandonedThreads& threads = Abandoned();
        std::lock_guard lock(threads.mutex);
        --threads.running;
        threads.ended.notify_all();
    }
}
