#pragma once
// Runs the accounting window or the soft-proof window of a job on a window thread of its own,
// for the communication thread. At most one window thread runs; windowRunning is free (open)
// while none does. The window thread reports through the gates (closed or abort) and then
// frees windowRunning; the thread object is joined before the next window or at the end.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gateway/JobWindows.h"

// Inside a catch block: logs the failure being handled (of any type) under `source`.
void LogFailure(const wchar_t* source);

class MorvuiDisplayManager {
public:
    MorvuiDisplayManager(WindowGates& gates, vexa::IPrinterConfig* printerConfig, IJobWindows& windows);
    // Waits for a running window thread (WaitForWindow without a limit is the caller's choice).
    ~MorvuiDisplayManager();

    void RunAccountingUI(vexa::IDocumentSettings* documentSettings);
    void RunSoftProofUI(vexa::IDocumentSettings* documentSettings, const std::wstring& printerName, bool secondMode,
        PagesManager* pages);
    void ForwardThumbnail(std::uint32_t page);
    void RefreshPages();
    // True when a window was told to close.
    bool OnCloseRequest();
    // Waits until no window thread runs and joins it; false when the time was up.
    bool WaitForWindow(std::chrono::milliseconds timeout);
    // Leaves a window thread that does not end running on its own: it frees the display
    // manager and the gates when it ends (at once when it has ended meanwhile).
    static void Orphan(std::unique_ptr<MorvuiDisplayManager> display, std::unique_ptr<WindowGates> gates);
    // True when a window thread was started and has finished (freed windowRunning).
    bool WindowEnded() const;
    // 0 none yet, 1 accounting, 2 soft proof.
    int GetWindowKind() const { return m_windowKind; }

private:
    void AccountingThread(vexa::IDocumentSettings* documentSettings);
    void SoftProofThread(vexa::IDocumentSettings* documentSettings, std::wstring printerName, bool secondMode,
        PagesManager* pages);
    // Takes windowRunning and joins the thread of the previous window.
    void BeginWindow(int kind);
    // The window thread's last step: frees windowRunning, and this object when orphaned.
    void EndWindowThread();

    WindowGates& m_gates;
    vexa::IPrinterConfig* m_printerConfig { nullptr };
    IJobWindows& m_windows;
    std::atomic<int> m_windowKind { 0 };
    // The running window's dialogs, published by the window thread; guarded by m_published.
    std::mutex m_published;
    ISoftProofWindow* m_softProofPresenter { nullptr };
    IJobDialog* m_accountingDialog { nullptr };
    IJobDialog* m_passwordDialog { nullptr };
    Gate m_windowRunning { true };
    std::atomic<bool> m_started { false };
    std::thread m_thread;
    // Set by Orphan while the window thread runs; guarded by m_orphanMutex.
    std::mutex m_orphanMutex;
    std::unique_ptr<MorvuiDisplayManager> m_orphanedSelf;
    std::unique_ptr<WindowGates> m_orphanedGates;
};
