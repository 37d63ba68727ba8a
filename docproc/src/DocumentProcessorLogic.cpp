#include "docproc/DocumentProcessorLogic.h"

#include <chrono>

#include "accounting/IAccountingConfig.h"
#include "accounting/JobAccounting.h"
#include "device/IUserConfig.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/JobOutcome.h"
#include "docproc/Logger.h"
#include "docproc/MotorMessagesGateway.h"
#include "docproc/PageOrderStrategy.h"
#include "families/IJobSettings.h"
#include "families/IOriginalSettings.h"
#include "plat/Sync.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/IPrinterConfig.h"

namespace {

void Trace(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProc, message, 2);
}

void Error(const wchar_t* message)
{
    docproc::GetLogger().Log(docproc::SourceDocProc, message, 1);
}

void StoreAccountingRequest(vexa::IPrinterConfig* printerConfig, bool request)
{
    if (vexa::IUserConfig* user = printerConfig->GetUserConfig())
        user->SetAccountingWindowFlag(request ? 1 : 0);
}

template <class T>
std::unique_ptr<LogicStrategy> Make()
{
    return std::make_unique<T>();
}

} // namespace

DocumentProcessorLogic::DocumentProcessorLogic(MotorMessagesGateway& gateway) : m_gateway(gateway) { }

DocumentProcessorLogic::DocumentProcessorLogic(MotorMessagesGateway& gateway, DocumentSubmitter::GeneratorFactory factory)
    : m_submitter(std::move(factory)), m_gateway(gateway)
{
}

DocumentProcessorLogic::~DocumentProcessorLogic() = default;

bool DocumentProcessorLogic::IsMorvuiEnabled()
{
    return IsEnabledByEnvironment(L"DISABLE_MORVUI");
}

LogicStrategy* DocumentProcessorLogic::DefineLogicStrategy(vexa::IPrinterConfig* printerConfig, IDocument* document,
    bool accountingBeforeProcessing)
{
    bool refused = false;
    try {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        const bool inkedArea = settings->GetPageSettings(document->GetFirstPageNumber())
                                   ->GetOriginalSettings()
                                   ->getPrintArea()
                                   ->getComputedValue()
            != 0;
        const int mode = settings->GetJobSettings()->getEffectiveSoftProofMode();
        const bool windows = IsMorvuiEnabled();
        vexa::IAccountingConfig* accounting = printerConfig->GetAccountingConfig();
        const vexa::JobAccounting state = vexa::JobAccountingOf(accounting);
        const bool enabled = state == vexa::JobAccounting::Validated || state == vexa::JobAccounting::Unreadable;
        const bool applies = AccountingApplies(document);
        // The printer validates jobs but its accounting could not be read: the accounting window
        // says so and lets the job be cancelled only.
        const bool unreadable = state == vexa::JobAccounting::Unreadable && applies;
        const auto emptyField = [&] { return accounting->IsAlwaysRequiredFieldEmpty(); };
        const auto markedField = [&] { return accounting->HasClearFields(); };
        if (state == vexa::JobAccounting::Unvalidated && applies)
            Error(L"DocumentProcessorLogic::DefineLogicStrategy -> The job is printed without accounting validation: "
                  L"the printer's accounting documents could not be read.");

        if (windows && mode == 0) {
            if (enabled && applies)
                m_strategy = inkedArea ? Make<InkedAreaSoftProofAccounting>() : Make<SoftProofAccounting>();
            else
                m_strategy = inkedArea ? Make<InkedAreaSoftProofNoAccounting>() : Make<SoftProofNoAccounting>();
        } else if (windows && mode == 1) {
            StoreAccountingRequest(printerConfig, unreadable || (enabled && (emptyField() || markedField()) && applies));
            m_strategy
                = inkedArea ? Make<InkedAreaSoftProofOnWarningAccounting>() : Make<SoftProofOnWarningAccounting>();
        } else if (windows && mode == 2) {
            const bool ticketGeneration = settings->GetJobSettings()->getTicketGeneration()->getComputedValue();
            StoreAccountingRequest(printerConfig, unreadable
                    || (enabled && applies && emptyField() && !ticketGeneration
                        && (accountingBeforeProcessing || markedField())));
            m_strategy = inkedArea ? Make<InkedAreaNoSoftProofAccounting>() : Make<NoSoftProofAccounting>();
        } else {
            if (unreadable) {
                // No window can say it: the job is refused (thrown below, so it is not logged as
                // settings that could not be read).
                Error(L"DocumentProcessorLogic::DefineLogicStrategy -> The job is refused: the printer validates "
                      L"jobs and its accounting documents could not be read.");
                refused = true;
            } else {
                StoreAccountingRequest(printerConfig, false);
                m_strategy = inkedArea ? Make<InkedAreaNoSoftProofAccounting>() : Make<NoSoftProofAccounting>();
            }
        }
    } catch (const vexa::ConversionFailure&) {
        Error(L"DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization failed due to bad "
              L"page settings.");
        throw docproc::InvalidOperation();
    } catch (const vexa::ConstructionFailure&) {
        Error(L"DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization failed due to bad "
              L"page settings.");
        throw docproc::InvalidOperation();
    } catch (const vexa::CollectionException&) {
        Error(L"DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization failed due to bad "
              L"page settings.");
        throw docproc::InvalidOperation();
    } catch (const docproc::InvalidOperation&) {
        Error(L"DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization failed due to bad "
              L"document settings.");
        throw docproc::InvalidOperation();
    } catch (const docproc::ConstructionFailure&) {
        Error(L"DocumentProcessorLogic::DefineLogicStrategy -> Processing strategy initialization failed due to error "
              L"during sub-components creation.");
        throw docproc::InvalidOperation();
    }
    if (refused)
        throw docproc::InvalidOperation();
    return m_strategy.get();
}

void DocumentProcessorLogic::WaitForPrintSemaphore(IDocument* document)
{
    const JobInformation* job = document->GetJobInformation();
    if (!job->outputFile || !*job->outputFile)
        return;
    const std::wstring name = std::wstring(L"Global\\DocProcessorPrint") + document->GetUniqueId();
    plat::HANDLE semaphore = plat::OpenSemaphoreW(plat::SEMAPHORE_ALL_ACCESS, 0, name.c_str());
    if (!semaphore)
        return;
    plat::WaitForSingleObject(semaphore, 2000);
    plat::CloseHandle(semaphore);
}

void DocumentProcessorLogic::ProcessingLoop(vexa::IPrinterConfig* printerConfig, IDocument* document,
    bool accountingBeforeProcessing)
{
    Trace(L"DocumentProcessorLogic::ProcessingLoop -> Start the processing loop.");
    try {
        Loop(printerConfig, document, accountingBeforeProcessing);
    } catch (const docproc::InvalidOperation&) {
        docproc::NoteFailure("the job could not be processed");
        Error(L"DocumentProcessorLogic::ProcessingLoop -> Error while running the logic. Close the UI.");
    } catch (const docproc::ConstructionFailure&) {
        // The submission could not create its ticket generator: nothing was spooled.
        docproc::NoteFailure("the ticket generator could not be created");
        Error(L"DocumentProcessorLogic::ProcessingLoop -> The ticket generator could not be created: the job is not "
              L"submitted. Close the UI.");
        CloseStrategyWindows();
    } catch (...) {
        docproc::NoteFailure("the job could not be processed (unexpected failure)");
        Error(L"DocumentProcessorLogic::ProcessingLoop -> Unexpected failure: the job is not submitted. Close the UI.");
        CloseStrategyWindows();
    }
    Trace(L"DocumentProcessorLogic::ProcessingLoop -> End the processing loop.");
    m_gateway.loopEnded.Release();
}

void DocumentProcessorLogic::CloseStrategyWindows() noexcept
{
    // Windows a strategy opened are not left open behind the thread.
    try {
        if (m_strategy)
            m_strategy->CloseWindows();
    } catch (...) {
    }
}

void DocumentProcessorLogic::Loop(vexa::IPrinterConfig* printerConfig, IDocument* document,
    bool accountingBeforeProcessing)
{
    LogicStrategy* strategy = DefineLogicStrategy(printerConfig, document, accountingBeforeProcessing);
    std::uint32_t page = document->GetFirstPageNumber();
    while (!m_gateway.documentComplete.Test() && !m_gateway.abortRequested.Test() && !strategy->IsAbortRequested()) {
        if (m_gateway.pendingPages.TakeFor(std::chrono::seconds(1)))
            strategy->ProcessPage(printerConfig, document, page++);
    }
    if (!m_gateway.abortRequested.Test() && !strategy->IsAbortRequested()) {
        while (m_gateway.pendingPages.TryTake()) {
            if (strategy->IsAbortRequested())
                break;
            strategy->ProcessPage(printerConfig, document, page++);
        }
        strategy->DocumentComplete(document->GetPageCount());
        strategy->WaitForClosing();
        if (!m_gateway.submissionRequired.Test() || !strategy->IsSubmissionAllowed()) {
            docproc::NoteAborted("the job was not submitted: it was aborted in a window of the job");
            return;
        }
        WaitForPrintSemaphore(document);
        const int pageOrder
            = document->GetDocumentSettings()->GetJobSettings()->getPageOrder()->getComputedValue();
        vexa::IAccountingConfig* accounting = printerConfig->GetAccountingConfig();
        if (pageOrder == 0) {
            FrontToBackStrategy order;
            m_submitter.Submit(document, &order, accounting);
        } else {
            BackToFrontStrategy order;
            m_submitter.Submit(document, &order, accounting);
        }
        return;
    }
    if (m_gateway.abortRequested.Test()) {
        strategy->CloseWindows();
        return;
    }
    docproc::NoteAborted("the user aborted the job");
    if (!m_gateway.abortRequested.Test() && !m_gateway.documentComplete.Test()) {
        const JobInformation* job = document->GetJobInformation();
        m_submitter.Writer().Cancel(job->printerName, job->jobId);
    }
    strategy->WaitForClosing();
}
