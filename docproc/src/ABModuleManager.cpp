#include "docproc/ABModuleManager.h"

#include "ab/ABExceptions.h"
#include "ab/ABModule.h"
#include "docproc/Components.h"
#include "docproc/Exceptions.h"
#include "docproc/IDocument.h"
#include "docproc/Logger.h"
#include "families/IJobSettings.h"
#include "families/IMediaSettings.h"
#include "foundation/ModuleNaming.h"
#include "roots/IDocumentSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"

ABModuleManager::ABModuleManager()
{
    m_abModule = docproc::CreateComponent<ab::IABModule>(module_id::LayoutDecisions, m_module);
    if (!m_abModule)
        throw docproc::ConstructionFailure();
    m_abModule->SetModuleHandle(m_module);
}

ABModuleManager::~ABModuleManager()
{
    if (!m_abModule)
        return;
    m_abModule->Release();
    docproc::FreeComponentLibrary(m_module);
    m_abModule = nullptr;
}

bool ABModuleManager::Run(vexa::IPrinterConfig* printerConfig, IDocument* document, std::uint32_t pageNumber)
{
    const docproc::Logger& log = docproc::GetLogger();
    const auto fail = [&](const wchar_t* line, const char* text) {
        log.LogNumber(docproc::SourceDocProc, line, pageNumber, 1);
        return docproc::InvalidOperation(text);
    };
    try {
        vexa::IDocumentSettings* settings = document->GetDocumentSettings();
        const bool printerDefaults = settings->GetJobSettings()->getUsePrinterDefaults()->getComputedValue();
        vexa::IPageSettings* page = settings->GetPageSettings(pageNumber);
        if (printerDefaults) {
            log.LogNumber(docproc::SourceDocProc,
                L"ABModuleManager::Run -> Using printer default setting, hence processing skipped for a new page: ",
                pageNumber, 2);
            return false;
        }
        log.LogNumber(docproc::SourceDocProc, L"ABModuleManager::Run -> Start to process a new page: ", pageNumber, 2);
        if (!m_configured) {
            m_abModule->SetPrinterConfig(printerConfig);
            m_configured = true;
        }
        m_abModule->compute(page);
        const vexa::IWarning* warnings = page->GetWarnings();
        if (warnings->hasAll(1) || warnings->hasAll(8))
            return true;
        return warnings->hasAll(16) && page->GetMediaSettings()->getMediaSize()->getComputedValue() == 1;
    } catch (const ab::ABInitializationFailure&) {
        throw fail(L"ABModuleManager::Run -> Cannot configure the Auto Behavior Module. Page number:",
            "Cannot configure the Auto Behavior Module.");
    } catch (const ab::ABRunFailure&) {
        throw fail(L"ABModuleManager::Run -> Auto Behavior Module run failed for page: ", "Auto Behavior Module run failed");
    } catch (const vexa::ConversionFailure&) {
        throw fail(L"ABModuleManager::Run -> Get page settings from Data Model failed for page: ",
            "Cannot get the page settings from the Data Model");
    } catch (const vexa::ConstructionFailure&) {
        throw fail(L"ABModuleManager::Run -> Get page settings from Data Model failed for page: ",
            "Cannot get the page settings from the Data Model");
    } catch (const vexa::CollectionException&) {
        throw fail(L"ABModuleManager::Run -> Get settings from Data Model failed for page: ",
            "Cannot get the page settings from the Data Model");
    } catch (const docproc::InvalidOperation&) {
        log.LogNumber(docproc::SourceDocProc,
            L"ABModuleManager::Run -> Get document settings failed during processing of page: ", pageNumber, 1);
        throw;
    }
}
