#include "docproc/MorvuiManager.h"

#include "docproc/Components.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/Logger.h"
#include "foundation/ModuleNaming.h"
#include "settings/IPrinterConfig.h"

namespace {

void Trace(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProc, message, 2);
}

} // namespace

void SoftProofCallback::OnClosed(std::int32_t abort)
{
    if (abort != 0)
        m_manager->Gateway().userAbortRequested.Release();
    m_manager->Gateway().softProofClosed.Release();
    Trace(abort != 0 ? L"MorvuiMessagesGateway::AbortIsRequested -> Soft Proof was closed. Abort is requested."
                     : L"MorvuiMessagesGateway::OpenIsRequested -> Soft Proof was closed. Submission is requested.");
}

void AccountingCallback::OnClosed(std::int32_t abort)
{
    if (abort != 0)
        m_manager->Gateway().userAbortRequested.Release();
    m_manager->Gateway().accountingClosed.Release();
    if (abort == 0)
        Trace(L"MorvuiMessagesGateway::OpenIsRequested -> Accounting was closed. Submission is requested.");
}

void ThumbnailGeneratedCallback::OnThumbnailGenerated(std::uint32_t pageNumber)
{
    m_ui->ThumbnailReady(pageNumber);
}

MorvuiManager::MorvuiManager()
{
    m_ui = docproc::CreateComponent<IMorvui>(module_id::UserInterface, m_module);
    if (!m_ui)
        throw docproc::ConstructionFailure();
    m_ui->SetModule(m_module);
    try {
        m_thumbnailCallback = std::make_unique<ThumbnailGeneratedCallback>(m_ui);
    } catch (const std::bad_alloc&) {
        ReleaseUi();
        throw docproc::ConstructionFailure("ThumbnailGeneratedCallback creation failed");
    }
}

MorvuiManager::~MorvuiManager()
{
    ReleaseUi();
}

void MorvuiManager::ReleaseUi()
{
    if (!m_ui)
        return;
    plat::HMODULE module = m_ui->GetModule();
    m_ui->Release();
    m_ui = nullptr;
    if (module)
        plat::FreeLibrary(module);
}

void MorvuiManager::Run(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document, std::uint32_t pageNumber)
{
    docproc::GetLogger().LogNumber(docproc::SourceDocProc, L"MorvuiManager::Run -> Start to process a new page: ",
        pageNumber, 2);
    try {
        switch (kind) {
        case window_kind::Accounting:
            OpenAccounting(printerConfig, document->GetDocumentSettings());
            break;
        case window_kind::AccountingBeforeProcessing:
            OpenAccounting(printerConfig, document->CreateDocumentSettings());
            break;
        case window_kind::SoftProof:
        case window_kind::SoftProofWithAccounting:
            OpenSoftProof(printerConfig, kind, document, pageNumber);
            break;
        default:
            break;
        }
    } catch (const docproc::InvalidOperation&) {
        CloseWindows();
        docproc::GetLogger().Log(docproc::SourceDocProc,
            L"MorvuiManager::Run -> Error while running the soft proof no accounting strategy.", 1);
        throw;
    }
}

void MorvuiManager::OpenAccounting(vexa::IPrinterConfig* printerConfig, vexa::IDocumentSettings* settings)
{
    if (m_accountingOpened || m_softProofOpened)
        return;
    // Taken before the window opens: its callback may come at once, on the library's thread. A
    // window that cannot open gives it back, so nothing waits for a window that never was.
    m_gateway.accountingClosed.Take();
    try {
        m_ui->OpenSoftProofUI(
            window_kind::Accounting, settings, printerConfig, printerConfig->GetPrinterName(), &m_accountingCallback);
    } catch (...) {
        m_gateway.accountingClosed.Release();
        throw;
    }
    Trace(L"MorvuiMessagesGateway::OpenAccountingIsRequested -> Accounting was opened.");
    m_accountingOpened = true;
}

void MorvuiManager::OpenSoftProof(vexa::IPrinterConfig* printerConfig, int kind, IDocument* document,
    std::uint32_t pageNumber)
{
    if (!m_softProofOpened) {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        m_gateway.softProofClosed.Take();
        try {
            m_ui->OpenSoftProofUI(kind, settings, printerConfig, printerConfig->GetPrinterName(), &m_softProofCallback);
        } catch (...) {
            m_gateway.softProofClosed.Release();
            throw;
        }
        Trace(L"MorvuiMessagesGateway::OpenSoftProofIsRequested -> Soft Proof was opened.");
        m_ui->SetCurrentPage(pageNumber);
        for (std::uint32_t page = document->GetFirstPageNumber(); page < pageNumber; ++page)
            m_ui->PageEvent(page);
        m_softProofOpened = true;
    }
    m_ui->PageEvent(pageNumber);
}

void MorvuiManager::CloseWindows()
{
    if (!(m_gateway.accountingClosed.Test() && m_gateway.softProofClosed.Test()))
        m_ui->Signal();
    WaitForClosing();
}

void MorvuiManager::WaitForClosing()
{
    Trace(L"MorvuiMessagesGateway::WaitForClosing -> Wait for accounting or soft proof to close.");
    m_gateway.accountingClosed.Wait();
    m_gateway.softProofClosed.Wait();
}
