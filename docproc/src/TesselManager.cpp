#include "docproc/TesselManager.h"

#include "docproc/Components.h"
#include "docproc/Exceptions.h"
#include "docproc/Logger.h"
#include "foundation/ModuleNaming.h"
#include "tesselmng/ITesselManager.h"

TesselManager::TesselManager()
{
    try {
        m_tesselManager = docproc::CreateComponent<tesselmng::ITesselManager>(module_id::TesselManager, m_module);
    } catch (const tesselmng::TesselManagerFailure&) {
        m_tesselManager = nullptr;
    }
    if (!m_tesselManager)
        throw docproc::ConstructionFailure("Tessel component construction failed");
    m_tesselManager->SetModuleHandle(m_module);
}

TesselManager::~TesselManager()
{
    if (!m_tesselManager)
        return;
    m_tesselManager->Release();
    docproc::FreeComponentLibrary(m_module);
    m_tesselManager = nullptr;
}

void TesselManager::Run(IDocument* document, std::uint32_t pageNumber)
{
    try {
        m_tesselManager->AnalysePage(document, pageNumber);
    } catch (const tesselmng::TesselManagerFailure&) {
        docproc::GetLogger().Log(docproc::SourceDocProc, L"TesselManager::Run -> Error during page analysis.", 1);
        throw docproc::InvalidOperation("Page analysis failure.");
    }
}
