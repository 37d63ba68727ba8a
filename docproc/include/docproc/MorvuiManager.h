#pragma once
// The accounting and soft-proof windows of a job, shown by the user-interface library on its own
// threads: opened at most once each, fed with page events, and told when to close. The close
// callbacks, called on the library's threads, release the manager's signals.
#include <cstdint>
#include <memory>

#include "docproc/Signal.h"
#include "plat/Loader.h"
#include "uigateway/IMorvui.h"

class IDocument;

namespace vexa {
class IPrinterConfig;
}

// Window kinds of MorvuiManager::Run.
namespace window_kind {
inline constexpr int Accounting = 0;
inline constexpr int SoftProof = 1;
inline constexpr int SoftProofWithAccounting = 2;
inline constexpr int AccountingBeforeProcessing = 3;
} // namespace window_kind

class MorvuiManager;

class MorvuiMessagesGateway {
public:
    virtual ~MorvuiMessagesGateway() = default;
    docproc::Signal softProofClosed { true };
    docproc::Signal accountingClosed { true };
    docproc::Signal userAbortRequested { false };
};

class SoftProofCallback : public ICloseCallback {
public:
    explicit SoftProofCallback(MorvuiManager* manager) : m_manager(manager) {}
    void OnClosed(std::int32_t abort) override;

private:
    MorvuiManager* m_manager;
};

class AccountingCallback : public ICloseCallback {
public:
    explicit AccountingCallback(MorvuiManager* manager) : m_manager(manager) {}
    void OnClosed(std::int32_t abort) override;

private:
    MorvuiManager* m_manager;
};

class IThumbnailGeneratedCallback {
public:
    virtual ~IThumbnailGeneratedCallback() = default;
    virtual void OnThumbnailGenerated(std::uint32_t pageNumber) = 0;
};

class ThumbnailGeneratedCallback : public IThumbnailGeneratedCallback {
public:
    explicit ThumbnailGeneratedCallback(IMorvui* ui) : m_ui(ui) {}
    void OnThumbnailGenerated(std::uint32_t pageNumber) override;

private:
    IMorvui* m_ui;
};

class MorvuiManager {
public:
    // docproc::ConstructionFailure when the library gives no gateway.
    MorvuiManager();
    // The windows must be closed before (the strategies wait for them).
    ~MorvuiManager();
    MorvuiManager(const MorvuiManager&) = delete;
    MorvuiManager& operator=(const MorvuiManager&) = delete;

    // Opens the window of the kind once and sends the page; docproc::InvalidOperation passes on
    // after the windows were closed.
    void Run(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document, std::uint32_t pageNumber);
    // Asks open windows to close, and waits until both are closed.
    void CloseWindows();
    // Waits until both windows are closed, without asking.
    void WaitForClosing();

    bool IsUserAbortRequested() const { return m_gateway.userAbortRequested.Test(); }
    bool IsAccountingClosed() const { return m_gateway.accountingClosed.Test(); }
    bool IsSoftProofClosed() const { return m_gateway.softProofClosed.Test(); }

    IMorvui* Ui() { return m_ui; }
    IThumbnailGeneratedCallback* ThumbnailCallback() { return m_thumbnailCallback.get(); }
    MorvuiMessagesGateway& Gateway() { return m_gateway; }

private:
    void OpenAccounting(vexa::IPrinterConfig* printerConfig, vexa::IDocumentSettings* settings);
    void OpenSoftProof(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document, std::uint32_t pageNumber);
    void ReleaseUi();

    MorvuiMessagesGateway m_gateway;
    SoftProofCallback m_softProofCallback { this };
    AccountingCallback m_accountingCallback { this };
    IMorvui* m_ui { nullptr };
    plat::HMODULE m_module { nullptr };
    std::unique_ptr<ThumbnailGeneratedCallback> m_thumbnailCallback;
    bool m_softProofOpened { false };
    bool m_accountingOpened { false };
};
