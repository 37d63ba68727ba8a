#pragma once
// The windows of a print job as the job's threads see them: the accounting and print-password
// dialogs and the soft-proof window, each run modally on a window thread. IJobWindows builds
// them; the library's own set adapts the accounting and soft-proof packages, tests hand in
// their own.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "gateway/Gate.h"

class PagesManager;

namespace vexa {
class IDocumentSettings;
class IPrinterConfig;
} // namespace vexa

// The communication thread's gates that a window reports through: closed (submit), abort, and
// ready, which the soft-proof window opens once it is built.
struct WindowGates {
    Gate closed;
    Gate abort;
    Gate ready;
};

class IJobDialog {
public:
    virtual ~IJobDialog() = default;
    // Shows the window modally on the calling thread: 0 submit, 1 cancelled, other values failed.
    virtual int Run() = 0;
    // From another thread: asks the running window to end. Must not wait for the window thread.
    virtual void Close() = 0;
};

class ISoftProofWindow : public IJobDialog {
public:
    // From the communication thread, without waiting for the window thread.
    virtual void ThumbnailReady(std::uint32_t page) = 0;
    virtual void RefreshPages() = 0;
};

class IJobWindows {
public:
    virtual ~IJobWindows() = default;
    // Each throws MorvuiException when its window cannot be built.
    virtual std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig* printerConfig,
        const std::wstring& caption, int language, bool ticketGeneration)
        = 0;
    virtual std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig* printerConfig,
        const std::wstring& destinationText)
        = 0;
    // Builds the window's model and presenter; opens gates.ready as the presenter's last step.
    virtual std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings* documentSettings,
        vexa::IPrinterConfig* printerConfig, WindowGates& gates, const std::wstring& printerName,
        PagesManager* pages, bool secondMode)
        = 0;
};

// The library's windows.
IJobWindows& LibraryJobWindows();

// How a job's threads run; the defaults are the library's.
struct JobThreadOptions {
    // Pause between two passes of the communication thread.
    std::chrono::milliseconds pollPeriod { 10 };
    // How long Release waits for the job's threads (windows told to close) before leaving them.
    std::chrono::milliseconds releaseTimeout { std::chrono::seconds(5) };
    // Null: LibraryJobWindows().
    IJobWindows* windows { nullptr };
    // Empty: ShowPrintCancelledWarning.
    std::function<void(int language, vexa::IPrinterConfig* printerConfig)> printCancelledWarning;
};
