#pragma once
// The gateway behind the export GetClass: the driver dialog on the caller's thread, and the
// shared state of one print job (pages, channel) that the job's windows read.
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gateway/CommunicationChannel.h"
#include "softproof/model/PagesManager.h"
#include "uigateway/IMorvui.h"

class CMorvui final : public IMorvui {
public:
    CMorvui();

    void SetModule(plat::HMODULE module) override;
    plat::HMODULE GetModule() override;
    void Release() override;
    void OpenSplash() override;
    void CloseSplash() override;
    std::int32_t OpenDriverUI(vexa::IPrintSettings* printSettings, vexa::IPrinterConfig* printerConfig,
        const wchar_t* caption, std::int32_t mode) override;
    void OpenSoftProofUI(std::int32_t mode, vexa::IDocumentSettings* documentSettings,
        vexa::IPrinterConfig* printerConfig, const wchar_t* printerName, ICloseCallback* callback) override;
    void PageEvent(std::uint32_t pageNumber) override;
    void ThumbnailReady(std::uint32_t pageNumber) override;
    void SetCurrentPage(std::uint32_t pageNumber) override;
    void DocumentComplete() override;
    void Signal() override;
    std::int32_t ShowMessageBox(std::int32_t kind, const wchar_t* caption, const wchar_t* text,
        std::uint32_t flags) override;

    // The job's state, for the windows and for tests; null until made.
    PagesManager* GetPagesManager() const { return m_pagesManager.get(); }
    CommunicationChannel* GetChannel() const { return m_channel.get(); }

protected:
    ~CMorvui() override;

private:
    plat::HMODULE m_module { nullptr };
    std::unique_ptr<PagesManager> m_pagesManager;
    std::unique_ptr<CommunicationChannel> m_channel;
    // Threads that tell a caller its window could not be made; joined before the gateway goes.
    std::mutex m_answersMutex;
    std::vector<std::thread> m_answers;
};
