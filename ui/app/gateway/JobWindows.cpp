#include "gateway/JobWindows.h"

#include "accountingwin/AccountingPresenter.h"
#include "accountingwin/PasswordPrintPresenter.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "dialogwindows/DialogWindows.h"
#include "gateway/UIManager.h"
#include "plat/WinUser.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "softproof/model/PagesManager.h"
#include "softproof/model/SoftProofModel.h"
#include "softproof/preview/PagePreviewComposer.h"
#include "softproof/view/ProofModelPort.h"
#include "softproof/view/SoftProofPresenter.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

class AccountingWindow final : public IJobDialog {
public:
    AccountingWindow(vexa::IPrinterConfig* printerConfig, const std::wstring& caption, int language, bool ticket)
        : m_presenter(printerConfig ? printerConfig->GetAccountingConfig() : nullptr, true, ticket, caption, language,
              nullptr, nullptr)
    {
    }
    int Run() override
    {
        UiScriptRunner script;
        return m_presenter.RunInJob();
    }
    void Close() override { m_presenter.Stop(); }

private:
    AccountingPresenter m_presenter;
};

class PasswordWindow final : public IJobDialog {
public:
    PasswordWindow(vexa::IPrinterConfig* printerConfig, const std::wstring& title)
        : m_presenter(printerConfig, title, nullptr)
    {
    }
    int Run() override
    {
        UiScriptRunner script;
        return m_presenter.RunInJob();
    }
    void Close() override { m_presenter.Stop(); }

private:
    PasswordPrintPresenter m_presenter;
};

// The job's pages as the soft-proof presenter reads them.
class PagesBinding final : public ProofPagesPort {
public:
    explicit PagesBinding(PagesManager& pages) : m_pages(pages) {}
    std::uint32_t GetStartPage() override
    {
        const std::int32_t start = m_pages.GetStartPage();
        return start > 0 ? static_cast<std::uint32_t>(start) : 1u;
    }
    std::vector<std::uint32_t> GetPageNumbers() override
    {
        std::vector<std::uint32_t> numbers;
        for (const ProofPage& page : m_pages.GetPages())
            numbers.push_back(page.GetNumber());
        return numbers;
    }
    bool IsDocumentComplete() override { return m_pages.IsDocumentComplete(); }
    std::wstring GetThumbnailPath(std::uint32_t page) override { return m_pages.GetPage(page).GetThumbnailPath(); }
    // Without pages every target is 0, which selects nothing.
    std::uint32_t GetFirstPageNumber() override { return Any() ? m_pages.GetFirstPageNumber() : 0; }
    std::uint32_t GetPreviousPageNumber(std::uint32_t page) override
    {
        return Any() ? m_pages.GetPreviousPageNumber(page) : 0;
    }
    std::uint32_t GetNextPageNumber(std::uint32_t page) override { return Any() ? m_pages.GetNextPageNumber(page) : 0; }
    std::uint32_t GetLastPageNumber() override { return m_pages.GetLastPageNumber(); }

private:
    bool Any() const { return m_pages.GetPageCount() != 0; }

    PagesManager& m_pages;
};

// The soft-proof window: its model, the presenter's views of model and pages, the presenter;
// taken down in the reverse order.
class SoftProofWindow final : public ISoftProofWindow {
public:
    SoftProofWindow(vexa::IDocumentSettings* documentSettings, vexa::IPrinterConfig* printerConfig,
        WindowGates& gates, const std::wstring& printerName, PagesManager* pages, bool secondMode)
        : m_model(documentSettings, printerConfig)
        , m_binding(m_model)
        , m_pages(*pages)
        , m_thumbnailPages(m_model)
        , m_presenter(m_binding, m_pages, [&gates] { gates.ready.Open(); }, Caption(m_model, printerName), secondMode)
    {
        m_presenter.GetSoftProofDialog().SetPreviewComposer(std::make_unique<qelui::preview::PagePreviewComposer>(
            &m_presenter, m_binding, m_thumbnailPages, m_model.GetLanguage()));
    }
    int Run() override
    {
        UiScriptRunner script;
        // New pages and thumbnails reach the window on its own thread, once the window is up.
        t_shown = this;
        const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, kRefreshPeriodMs, &SoftProofWindow::RefreshTick);
        const int result = m_presenter.Run();
        if (timer)
            plat::KillTimer(nullptr, timer);
        t_shown = nullptr;
        return result;
    }
    void Close() override { m_presenter.Stop(); }
    void ThumbnailReady(std::uint32_t page) override
    {
        std::lock_guard lock(m_arrivedLock);
        m_thumbnails.push_back(page);
    }
    void RefreshPages() override { m_pagesChanged = true; }

private:
    static constexpr plat::UINT kRefreshPeriodMs = 50;
    static inline thread_local SoftProofWindow* t_shown = nullptr;

    // What the communication thread announced, taken on the window's thread.
    static void RefreshTick(plat::HWND, plat::UINT, plat::UINT_PTR, plat::DWORD)
    {
        if (!t_shown)
            return;
        if (t_shown->m_pagesChanged.exchange(false))
            t_shown->m_presenter.UpdateNavigation(0, false);
        std::vector<std::uint32_t> thumbnails;
        {
            std::lock_guard lock(t_shown->m_arrivedLock);
            thumbnails.swap(t_shown->m_thumbnails);
        }
        for (const std::uint32_t page : thumbnails) {
            try {
                t_shown->m_presenter.RefreshPreview(page, false);
            } catch (const MorvuiException& error) {
                UiLog::WriteNarrow(1, L"MorvuiDisplayManager", error.what());
            }
        }
    }

    static std::wstring Caption(const SoftProofModel& model, const std::wstring& printerName)
    {
        ResourceManager::Lease resources(model.GetLanguage());
        return resources.Text(L"text.general.preview") + L" - " + printerName;
    }

    SoftProofModel m_model;
    SoftProofModelBinding<SoftProofModel> m_binding;
    PagesBinding m_pages;
    qelui::preview::SoftProofThumbnailPages<SoftProofModel> m_thumbnailPages;
    SoftProofPresenter m_presenter;
    std::atomic<bool> m_pagesChanged { false };
    std::mutex m_arrivedLock;
    std::vector<std::uint32_t> m_thumbnails;
};

class LibraryWindows final : public IJobWindows {
public:
    std::unique_ptr<IJobDialog> MakeAccountingDialog(vexa::IPrinterConfig* printerConfig, const std::wstring& caption,
        int language, bool ticketGeneration) override
    {
        return std::make_unique<AccountingWindow>(printerConfig, caption, language, ticketGeneration);
    }
    std::unique_ptr<IJobDialog> MakePasswordDialog(vexa::IPrinterConfig* printerConfig,
        const std::wstring& destinationText) override
    {
        return std::make_unique<PasswordWindow>(printerConfig, destinationText);
    }
    std::unique_ptr<ISoftProofWindow> MakeSoftProof(vexa::IDocumentSettings* documentSettings,
        vexa::IPrinterConfig* printerConfig, WindowGates& gates, const std::wstring& printerName, PagesManager* pages,
        bool secondMode) override
    {
        if (!documentSettings || !printerConfig || !pages)
            throw MorvuiException("No document settings or printer configuration for the soft proof");
        RegisterDialogWindows();
        return std::make_unique<SoftProofWindow>(documentSettings, printerConfig, gates, printerName, pages, secondMode);
    }
};

} // namespace

IJobWindows& LibraryJobWindows()
{
    static LibraryWindows windows;
    return windows;
}
