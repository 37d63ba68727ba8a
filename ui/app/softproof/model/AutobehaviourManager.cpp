#include "softproof/model/AutobehaviourManager.h"

#include <iterator>

#include "ab/ABModule.h"
#include "core/MorvuiException.h"
#include "core/UiLog.h"
#include "foundation/ModuleNaming.h"
#include "plat/Loader.h"
#include "roots/IPageSettings.h"

namespace {

struct WarningRow {
    std::int32_t kind;
    unsigned bit;
};

// Priority order: the first row whose bit is set names the page's warning.
constexpr WarningRow kWarnings[] = {
    { kWarningEmptyPage, 2 },
    { kWarningClipped, 1 },
    { kWarningScaleOutOfRange, 4 },
    { kWarningMediaRequestType, 16 },
    { kWarningMediaRequestSize, 8 },
    { kWarningLegendNotOnTop, 32 },
};

const WarningRow* RowOf(std::int32_t kind)
{
    for (const WarningRow& row : kWarnings)
        if (row.kind == kind)
            return &row;
    return nullptr;
}

using GetClassFunction = ab::IABModule* (*)();

} // namespace

unsigned ProofWarningBit(std::int32_t kind)
{
    const WarningRow* row = RowOf(kind);
    return row ? row->bit : 0;
}

AutobehaviourManager::AutobehaviourManager()
{
    wchar_t path[300] = {};
    if (GetModulePath(module_id::UserInterface, module_id::LayoutDecisions, path, std::size(path)) == 1) {
        plat::HMODULE library = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
        if (library && library != reinterpret_cast<plat::HMODULE>(-1)) {
            auto getClass = reinterpret_cast<GetClassFunction>(plat::GetProcAddress(library, "GetClass"));
            ab::IABModule* module = getClass ? getClass() : nullptr;
            if (module) {
                module->SetModuleHandle(library);
                m_module = module;
            } else {
                plat::FreeLibrary(library);
            }
        }
    }
    if (!m_module) {
        UiLog::Write(UiLog::kFailure, L"AutobehaviourManager", L"Cannot launch IXOR");
        throw MorvuiException("Cannot initialize IXOR");
    }
}

AutobehaviourManager::~AutobehaviourManager()
{
    Release();
}

std::int32_t AutobehaviourManager::Run(vexa::IPageSettings* page, vexa::IPrinterConfig* printerConfig)
{
    if (!m_module)
        throw MorvuiException("Cannot initialize IXOR");
    if (!m_printerConfigSet) {
        m_module->SetPrinterConfig(printerConfig);
        m_printerConfigSet = true;
    }
    m_module->compute(page);
    const vexa::IWarning* warnings = page->GetWarnings();
    for (const WarningRow& row : kWarnings)
        if (warnings->hasAll(row.bit))
            return row.kind;
    return kWarningNone;
}

void AutobehaviourManager::Release() noexcept
{
    if (!m_module)
        return;
    ab::IABModule* module = m_module;
    m_module = nullptr;
    plat::HMODULE library = module->GetModuleHandle();
    module->Release();
    plat::FreeLibrary(library);
}
