#include "docproc/DocumentManager.h"

#include <chrono>
#include <iostream>
#include <system_error>

#include "accounting/IAccountingConfig.h"
#include "accounting/JobAccounting.h"
#include "device/DynamicDeviceConfig.h"
#include "device/IUserConfig.h"
#include "device/PrinterStatus.h"
#include "docproc/Components.h"
#include "docproc/Document.h"
#include "docproc/Exceptions.h"
#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "docproc/TicketGenerationStrategy.h"
#include "families/IJobSettings.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "plat/Text.h"
#include "roots/IDocumentSettings.h"
#include "settings/IPrinterConfig.h"

namespace {

void Error(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProcSpaced, message, 1);
}

// A printer with a host that did not answer the configuration's query: the job is laid out from
// what the printer's last answer stored, and standard error says which printer is the cause.
void WarnWhenThePrinterDidNotAnswer(vexa::IPrinterConfig* printerConfig)
{
    vexa::IDynamicDeviceConfig* device = printerConfig ? printerConfig->GetDynamicDeviceConfig() : nullptr;
    const vexa::IPrinterStatus* status = printerConfig ? printerConfig->GetPrinterStatus() : nullptr;
    if (!device || !status || !device->getHostName() || !*device->getHostName() || status->getConnectionState() == 0)
        return;
    std::wstring host = device->getHostName();
    std::erase_if(host, [](wchar_t c) { return c < 0x20 || c == 0x7F; });
    const std::string words = plat::ToUtf8(host.substr(0, 128));
    std::cerr << "qelkpx2dp: warning: the printer at " << words << " does not answer"
              << (status->getExchangeFailure() == 2 ? " readably (its answer could not be read)" : "")
              << ": the job is laid out from the printer's configuration stored at its last answer\n";
}

} // namespace

bool AccountingDialogBeforeProcessing(vexa::IAccountingConfig* accounting, IDocument* document)
{
    if (!accounting || !accounting->IsAccountingRequired())
        return false;
    const bool unreadable = vexa::JobAccountingOf(accounting) == vexa::JobAccounting::Unreadable;
    return (unreadable || accounting->IsAlwaysRequiredFieldEmpty() || accounting->HasClearFields())
        && AccountingApplies(document);
}

DocumentManager::DocumentManager(const std::wstring& printerName)
{
    m_dataModel = docproc::CreateComponent<vexa::IDataModel>(module_id::DataModel, m_dataModelModule,
        printerName.c_str());
    if (!m_dataModel) {
        docproc::GetLogger().Log(docproc::SourceDocProc, L"data model construction failure", 1);
        throw docproc::ConstructionFailure();
    }
    m_dataModel->SetUserData(m_dataModelModule);
    try {
        m_printerConfig = m_dataModel->CreatePrinterConfig(true, true, true, true);
        WarnWhenThePrinterDidNotAnswer(m_printerConfig);
    } catch (const vexa::ConstructionFailure&) {
        docproc::GetLogger().Log(docproc::SourceDocProc, L"printer config Construction Failure", 1);
        m_dataModel->Release();
        docproc::FreeComponentLibrary(m_dataModelModule);
        throw docproc::ConstructionFailure();
    }
}

DocumentManager::~DocumentManager()
{
    if (m_threadStarted)
        m_gateway.AbortIsRequested();
    JoinProcessingThread();
    m_document.reset();
    if (m_dataModel) {
        auto module = static_cast<plat::HMODULE>(m_dataModel->GetUserData());
        m_dataModel->Release();
        docproc::FreeComponentLibrary(module);
    }
}

void DocumentManager::JoinProcessingThread()
{
    // The thread has released loopEnded; it only returns from there.
    if (m_thread.joinable())
        m_thread.join();
}

void DocumentManager::OpenDocument(const JobInformation* jobInformation, const std::wstring& uniqueId,
    const std::wstring& dataPath, bool accountingBeforeProcessing)
{
    if (m_document) {
        Error(L"DocumentManager::OpenDocument -> Document has already been opened.");
        return;
    }
    try {
        m_document
            = std::make_unique<::Document>(*jobInformation, m_dataModel, uniqueId, dataPath, m_printerConfig);
        m_accountingBeforeProcessing = accountingBeforeProcessing;
    } catch (const std::bad_alloc&) {
        Error(L"DocumentManager::OpenDocument -> Document not correctly created.");
    }
}

void DocumentManager::AddPageToDocument(std::uint32_t pageNumber)
{
    if (!m_document) {
        Error(L"DocumentManager::AddPageToDocument -> Not possible to add a page due to bad initializations.");
        return;
    }
    if (m_closed) {
        Error(L"DocumentManager::AddPageToDocument -> Document has been closed. Cannot add a page.");
        return;
    }
    try {
        const bool firstPage = pageNumber == m_document->GetFirstPageNumber();
        if (firstPage) {
            vexa::IDocumentSettings* settings = m_document->CreateDocumentSettings();
            if (settings->GetJobSettings()->getEffectiveSoftProofMode() == 2)
                m_accountingBeforeProcessing = true;
            RunAccountingBeforeProcessing();
        }
        m_document->AddPage(pageNumber);
        if (firstPage) {
            StartProcessingThread();
            m_threadStarted = true;
        }
        if (!m_pageError && m_threadStarted) {
            m_gateway.NewPageAvailable();
            return;
        }
        docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced,
            L"DocumentManager::AddPageToDocument -> Page will not be processed due to a previous error. Page number "
            L"is: ",
            pageNumber, 1);
    } catch (const std::system_error&) {
        Error(L"DocumentManager::AddPageToDocument -> Error when launching the logic thread.");
    } catch (const std::exception&) {
        // docproc::InvalidOperation, and the data model's failures while the first page's settings
        // are made: the page is refused either way.
        docproc::GetLogger().LogNumber(docproc::SourceDocProcSpaced,
            L"DocumentManager::AddPageToDocument -> Cannot add page to the document (invalid document settings or "
            L"invalid page number). Page number is: ",
            pageNumber, 1);
        m_pageError = true;
    }
}

void DocumentManager::RunAccountingBeforeProcessing()
{
    if (!m_accountingBeforeProcessing)
        return;
    try {
        const bool request = AccountingDialogBeforeProcessing(m_printerConfig->GetAccountingConfig(), m_document.get());
        if (vexa::IUserConfig* user = m_printerConfig->GetUserConfig())
            user->SetAccountingWindowFlag(request ? 1 : 0);
        NoSoftProofAccountingBeforeUI strategy;
        strategy.ProcessPage(m_printerConfig, m_document.get(), 0);
        while (!strategy.IsWindowClosed())
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (strategy.IsAbortRequested()) {
            docproc::NoteAborted("the user aborted the job in the accounting window");
            m_gateway.loopEnded.Release();
            m_gateway.AbortIsRequested();
        }
    } catch (...) {
        // The page is added as if the step had not run.
    }
}

void DocumentManager::StartProcessingThread()
{
    m_thread = std::thread(&DocumentProcessorLogic::ProcessingLoop, &m_logic, m_printerConfig, m_document.get(),
        m_accountingBeforeProcessing);
}

void DocumentManager::CloseDocument(std::uint32_t closeCode)
{
    m_closed = true;
    if (closeCode != 0)
        docproc::NoteAborted("the rendering side aborted the document");
    else if (m_pageError)
        docproc::NoteFailure("a page of the document could not be added");
    if (!m_threadStarted) {
        docproc::NoteFailure("the document was closed before a page could be processed");
        Error(L"DocumentManager::CloseDocument -> Not possible to close the document due to bad initializations.");
        return;
    }
    if (closeCode != 0 || m_pageError)
        m_gateway.AbortIsRequested();
    else
        m_gateway.DocumentIsComplete();
    m_threadStarted = false;
    JoinProcessingThread();
}
