/*
 * Adapts the accounting, password and soft-proof presenters to the job's window interfaces. The
 * job's code gets a window from LibraryJobWindows, blocks in its Run on a window thread and ends
 * it with Close from another thread, which forwards to the presenter's Stop. The soft proof also
 * reads the job's live page list through a binding and is told of new pages and thumbnails while
 * it runs. That page list and the gates are borrowed, so they must outlive the window.
 */
#include "gateway/JobWindows.h"

#include "accountingwin/AccountingPresenter.h"
#include "accountingwin/PasswordPrintPresenter.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "dialogwindows/DialogWindows.h"
#include "gateway/UIManager.h"
#include "resources/ResourceManager.h"
#include "settings/IPrinterConfig.h"
#include "softproof/model/PagesManager.h"
#include "softproof/model/SoftProofModel.h"
#include "softproof/preview/PagePreviewComposer.h"
#include "softproof/view/ProofModelPort.h"
#include "softproof/view/SoftProofPresenter.h"

#include <vector>

namespace {

class AccountingWindow final : public IJobDialog {
public:
    // A missing printer configuration is passed on as a null accounting configuration, not refused
    // as in MakeSoftProof.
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
        // Start pages of 0 or below become 1; a plain cast would turn -1 into 4294967295.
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
    // Asked again on each call, since pages are added while the window is open.
    bool Any() const { return m_pages.GetPageCount() != 0; }

    PagesManager& m_pages;
};

// The soft-proof window: its model, the presenter's views of model and pages, the presenter;
// taken down in the reverse order.
class SoftProofWindow final : public ISoftProofWindow {
public:
    // The presenter's callback captures the gates by reference, so they have to live as long as
    // the presenter. The job's thread keeps them on the heap and hands them on together with a
    // window that will not close.
    SoftProofWindow(vexa::IDocumentSettings* documentSettings, vexa::IPrinterConfig* printerConfig,
        WindowGates& gates, const std::wstring& printerName, PagesManager* pages, bool secondMode)
        : m_model(documentSettings, printerConfig)
        , m_binding(m_model)
        , m_pages(*pages)
        , m_thumbnailPages(m_model)
        , m_presenter(m_binding, m_pages, [&gates] { gates.ready.Open(); }, Caption(m_model, printerName), secondMode)
    {
        // Installed in the body because the composer takes the presenter's address, and the
        // presenter is the last member to be built.
        m_presenter.GetSoftProofDialog().SetPreviewComposer(std::make_unique<qelui::preview::PagePreviewComposer>(
            &m_presenter, m_binding, m_thumbnailPages, m_model.GetLanguage()));
    }
    int Run() override
    {
        UiScriptRunner script;
        return m_presenter.Run();
    }
    void Close() override { m_presenter.Stop(); }
    // The communication thread's calls: the presenter changes the window through the components'
    // posting forms, which its own thread carries out.
    void ThumbnailReady(std::uint32_t page) override
    {
        // This runs on the communication thread, where an escaping failure could end the whole
        // job, so a thumbnail that cannot be refreshed is only logged.
        try {
            m_presenter.RefreshPreview(page, true);
        } catch (const std::exception& error) {
            UiLog::WriteNarrow(UiLog::kAbsorbed, L"MorvuiDisplayManager", error.what());
        }
    }
    void RefreshPages() override
    {
        try {
            m_presenter.UpdateNavigation(0, true);
        } catch (const std::exception& error) {
            UiLog::WriteNarrow(UiLog::kAbsorbed, L"MorvuiDisplayManager", error.what());
        }
    }

private:
    // Static because it is called while the members are still being initialised; it needs only the
    // model, which is built first. With the text "Preview" and the printer "Office" it gives
    // "Preview - Office".
    static std::wstring Caption(const SoftProofModel& model, const std::wstring& printerName)
    {
        ResourceManager::Lease resources(model.GetLanguage());
        return resources.Text(L"text.general.preview") + L" - " + printerName;
    }

    // Declaration order is construction order: the binding and the thumbnail pages take the model,
    // and the presenter takes the binding and the pages. Moving a member could hand out one that
    // is not built yet.
    SoftProofModel m_model;
    SoftProofModelBinding<SoftProofModel> m_binding;
    PagesBinding m_pages;
    qelui::preview::SoftProofThumbnailPages<SoftProofModel> m_thumbnailPages;
    SoftProofPresenter m_presenter;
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
        // Checked before anything is built, because the window's constructor dereferences the page
        // list.
        if (!documentSettings || !printerConfig || !pages)
            throw MorvuiException("No document settings or printer configuration for the soft proof");
        RegisterDialogWindows();
        return std::make_unique<SoftProofWindow>(documentSettings, printerConfig, gates, printerName, pages, secondMode);
    }
};

} // namespace

IJobWindows& LibraryJobWindows()
{
    // Built on first use, which the language makes thread-safe, and shared by the jobs that bring
    // no windows of their own. It has no data members, and each window it makes belongs to the
    // caller.
    static LibraryWindows windows;
    return windows;
}
