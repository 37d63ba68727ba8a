#include "docproc/ThumbnailGeneratorManager.h"

#include <chrono>
#include <system_error>

#include "docproc/Components.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/Logger.h"
#include "docproc/MorvuiManager.h"
#include "docproc/Ticket.h"
#include "families/IImageSettings.h"
#include "families/IOriginalSettings.h"
#include "foundation/ModuleNaming.h"
#include "pdlmng/IPdlNqzManager.h"
#include "plat/Environment.h"
#include "plat/Imaging.h"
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

// Releases the loop's end signal however the loop is left.
struct LoopEndGuard {
    docproc::Signal& loopEnded;
    ~LoopEndGuard()
    {
        Trace(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> End the thumbnail generation loop.");
        loopEnded.Release();
    }
};

} // namespace

bool IsEnabledByEnvironment(const wchar_t* variable)
{
    const std::optional<std::wstring> value = plat::GetEnv(variable);
    return !(value && *value == L"YES");
}

bool ThumbnailGeneratorManager::IsPdlNqzEnabled()
{
    return IsEnabledByEnvironment(L"DISABLE_PDLNQZ");
}

ThumbnailGeneratorManager::ThumbnailGeneratorManager()
{
    m_thumbnailsEnabled = IsPdlNqzEnabled();
    if (!m_thumbnailsEnabled)
        return;
    m_pdlManager = docproc::CreateComponent<pdlmng::IPdlNqzManager>(module_id::PdlManager, m_module);
    if (!m_pdlManager)
        throw docproc::ConstructionFailure("PDLNQZ component initialization failed");
    m_pdlManager->SetModuleHandle(m_module);
}

ThumbnailGeneratorManager::~ThumbnailGeneratorManager()
{
    if (!m_thumbnailsEnabled)
        return;
    StopThumbnails();
    if (m_pdlManager) {
        m_pdlManager->Release();
        docproc::FreeComponentLibrary(m_module);
        m_pdlManager = nullptr;
    }
}

void ThumbnailGeneratorManager::Run(IDocument* document, std::uint32_t pageNumber,
    IThumbnailGeneratedCallback* callback)
{
    if (!m_thumbnailsEnabled)
        return;
    const docproc::Logger& log = docproc::GetLogger();
    log.LogNumber(docproc::SourceDocProc, L"ThumbnailGeneratorManager::Run -> Start to process a new page: ", pageNumber,
        2);
    if (!m_started) {
        try {
            m_thread = std::thread(&ThumbnailGeneratorLogic::Loop, &m_logic, m_pdlManager, callback, document, pageNumber);
        } catch (const std::system_error&) {
            log.Log(docproc::SourceDocProcSpaced,
                L"ThumbnailGeneratorManager::Run -> Error when launching the thumbnail thread.", 1);
            return;
        }
        m_running = m_started = true;
    }
    if (m_running) {
        Trace(L"ThumbnailGeneratorMessagesGateway::NewPageAvailable -> A new page is available.");
        m_gateway.pendingPages.Post();
    } else {
        log.LogNumber(docproc::SourceDocProcSpaced,
            L"ThumbnailGeneratorManager::Run -> Thumbnail will not be generated due to a previous error. Page number "
            L"is: ",
            pageNumber, 1);
    }
}

void ThumbnailGeneratorManager::StopThumbnails()
{
    if (!m_thumbnailsEnabled || !m_running)
        return;
    Trace(L"ThumbnailGeneratorMessagesGateway::AbortIsRequested -> An abort of the logic thread is requested.");
    m_gateway.abortRequested.Release();
    Trace(L"ThumbnailGeneratorMessagesGateway::AbortIsRequested -> Wait for the processing loop to terminate.");
    m_gateway.loopEnded.Wait();
    m_gateway.loopEnded.Take();
    m_thread.join();
    m_running = false;
}

void ThumbnailGeneratorLogic::Loop(pdlmng::IPdlNqzManager* manager, IThumbnailGeneratedCallback* callback,
    IDocument* document, std::uint32_t startPage)
{
    Trace(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Start the loop.");
    LoopEndGuard guard { m_gateway->loopEnded };
    ThumbnailGeneratorMessagesGateway& gateway = *m_gateway;
    try {
        vexa::IPageSettings* start = document->GetDocumentSettings()->FindPageSettings(startPage);
        const bool colour = start->GetImageSettings()->getColorMode()->getComputedValue() == 0;
        const bool inkedArea = start->GetOriginalSettings()->getPrintArea()->getComputedValue() == 1;
        manager->Initialize(inkedArea, 0.1f, colour);
        std::uint32_t page = startPage;
        while (!gateway.abortRequested.Test() && !gateway.noMorePages) {
            if (gateway.pendingPages.TakeFor(std::chrono::seconds(1)))
                GenerateThumbnail(manager, callback, document, page++);
        }
        while (gateway.pendingPages.TryTake()) {
            if (gateway.abortRequested.Test())
                return;
            GenerateThumbnail(manager, callback, document, page++);
        }
        for (std::uint32_t earlier = document->GetFirstPageNumber(); earlier < startPage; ++earlier) {
            if (gateway.abortRequested.Test())
                return;
            GenerateThumbnail(manager, callback, document, earlier);
        }
    } catch (const pdlmng::InitializationFailed&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while initializing the PDLNQZ manager "
              L"module.");
    } catch (const vexa::ConversionFailure&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while getting the page settings from the "
              L"Data Model.");
    } catch (const vexa::ConstructionFailure&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while getting the page settings from the "
              L"Data Model.");
    } catch (const vexa::CollectionException&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while getting the page settings from the "
              L"Data Model.");
    } catch (const docproc::InvalidOperation&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while running the logic.");
    } catch (const std::exception&) {
        Error(L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Unexpected failure; the thumbnails stop.");
    }
}

void ThumbnailGeneratorLogic::GenerateThumbnail(pdlmng::IPdlNqzManager* manager,
    IThumbnailGeneratedCallback* callback, IDocument* document, std::uint32_t pageNumber)
{
    try {
        IPage* page = document->GetPage(pageNumber);
        const vexa::IBoundingBox* box = document->GetDocumentSettings()->FindPageSettings(pageNumber)->GetBoundingBox();
        if (TicketGeneratorCode(document->GetPrinterConfig()->GetPrinterModel()) == 0)
            manager->RenderThumbnail(page->GetPageFile(), page->GetThumbnailBwFile(), box->GetWidth(), box->GetLength(),
                box->GetOffsetWidth(), box->GetOffsetHeight());
        const std::wstring source = page->GetThumbnailBwFile();
        const std::wstring target = page->GetThumbnailGlFile();
        if (!source.empty() && !target.empty())
            plat::imaging::ScaleThumbnail(source, target, 0.25f, 467);
        callback->OnThumbnailGenerated(pageNumber);
    } catch (const docproc::InvalidOperation&) {
        docproc::GetLogger().LogNumber(docproc::SourceDocProc,
            L"ThumbnailGeneratorLogic::Thumbnail Generation Loop -> Error while generating thumbnail for page: ",
            pageNumber, 1);
    }
}
