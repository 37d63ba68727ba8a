#pragma once
// The communication thread of a print job: polls the job's channel, runs the accounting and
// soft-proof windows through a display manager, passes events and close requests on and tells
// the document processor through its close callbacks whether to submit or abort.
//
// Outcomes: 0 submit, 1 cancelled by the user, 2 closed on request, 3 no outcome (the window
// failed or the job was stopped); all but 0 abort the job.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/CommunicationChannel.h"
#include "gateway/JobWindows.h"
#include "softproof/model/PagesManager.h"
#include "uigateway/IMorvui.h"

class MorvuiCommuncationManager {
public:
    MorvuiCommuncationManager(ICloseCallback* accountingCallback, ICloseCallback* softProofCallback,
        CommunicationChannel* channel, PagesManager* pages, vexa::IPrinterConfig* printerConfig,
        vexa::IDocumentSettings* documentSettings, std::int32_t mode, std::wstring printerName,
        JobThreadOptions options = {});
    // Stops the thread (a running window is told to close) and waits for it. See Stop.
    ~MorvuiCommuncationManager();

    // Sets the stop flag and waits for the thread to end: as long as the thread's own ending
    // takes at most (a window told to close, and told again, each given the release time-out).
    // When the time is up the callbacks are forgotten, a call already under way is waited for,
    // so no caller code runs after Stop returns, and false is returned: the thread is then left
    // running and the caller must keep the channel and the pages manager, and this object,
    // alive (Abandon). Called on the thread itself (from inside a close callback), it waits for
    // nothing: the callbacks are forgotten at once and false is returned.
    bool Stop();
    // After a failed Stop: the thread goes on alone, owns the channel and the pages manager and
    // frees them and this object when it ends; true. False when the thread has ended meanwhile:
    // the caller keeps everything and destroys this object as usual.
    bool Abandon(std::unique_ptr<CommunicationChannel> channel, std::unique_ptr<PagesManager> pages);

    // Waits until every thread left running by Abandon has ended; false when the time was up.
    static bool WaitForAbandonedThreads(std::chrono::milliseconds timeout);

    bool IsStopRequested() const { return m_stopRequested; }
    // True once the thread has ended (or never started).
    bool HasEnded() const { return m_done.IsOpen(); }
    std::int32_t GetResult() const { return m_result; }
    void SetAccountingCallback(ICloseCallback* callback);
    // False (nothing stored) once the thread has made its final report. `previous` (when given)
    // receives the callback replaced.
    bool SetSoftProofCallback(ICloseCallback* callback, ICloseCallback** previous = nullptr);

private:
    void RunGuarded();
    void Run();
    void Report(bool accountingOpen, bool softProofOpen, std::int32_t outcome);
    void CallBack(bool accounting, std::int32_t outcome);
    // Calls `callback` (taken under the lock, counted as under way) outside the lock.
    void Call(ICloseCallback* callback, std::int32_t outcome);

    std::atomic<bool> m_stopRequested { false };
    std::mutex m_callbacksMutex;
    std::condition_variable m_callsEnded;
    int m_callsUnderWay { 0 };
    ICloseCallback* m_accountingCallback { nullptr };
    ICloseCallback* m_softProofCallback { nullptr };
    bool m_reported { false };
    // Set when Stop forgot the callbacks: the final report calls none it took before.
    bool m_dropped { false };
    bool m_finished { false };
    bool m_abandoned { false };
    std::unique_ptr<CommunicationChannel> m_ownedChannel;
    std::unique_ptr<PagesManager> m_ownedPages;
    std::atomic<std::int32_t> m_result { 3 };
    // Open once the thread has ended.
    Gate m_done;

    CommunicationChannel* m_channel { nullptr };
    PagesManager* m_pages { nullptr };
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    vexa::IDocumentSettings* m_documentSettings { nullptr };
    std::int32_t m_mode { 0 };
    std::wstring m_printerName;
    JobThreadOptions m_options;
    std::thread m_thread;
};
