/*
 * Loads the data-model library, asks its export for the model of one printer and builds the
 * configuration and capabilities from it. The library handle is kept in the model's user data; the
 * destructor must read it before Release and free the library last, because the model's code lives
 * there.
 */
#include "DataModelHolder.h"

#include <exception>

#include "foundation/ModuleNaming.h"
#include "model/Caps.h"
#include "model/DataModel.h"
#include "settings/IPrinterConfig.h"

namespace driverevents {

plat::HMODULE LoadSibling(int moduleId)
{
    wchar_t path[260] {};
    if (!GetModulePath(module_id::SpoolerUi, moduleId, path, 260))
        return nullptr;
    plat::HMODULE module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    // Both failure values become null, so callers need one test.
    return static_cast<void*>(module) == plat::INVALID_HANDLE_VALUE ? nullptr : module;
}

DataModelHolder::DataModelHolder(plat::HANDLE printer, bool connectDevice, bool withCaps)
{
    plat::HMODULE library = LoadSibling(module_id::DataModel);
    if (!library)
        return;
    using Factory = vexa::IDataModel* (*)(plat::HANDLE);
    auto factory = reinterpret_cast<Factory>(plat::GetProcAddress(library, "GetClassFromHandle"));
    m_model = factory ? factory(printer) : nullptr;
    if (!m_model) {
        plat::FreeLibrary(library);
        return;
    }
    m_model->SetUserData(library);
    try {
        m_config = m_model->CreatePrinterConfig(connectDevice, false, true, true);
        if (withCaps)
            m_caps = m_model->CreateCaps();
    } catch (const std::exception&) {
        // If CreateCaps throws, m_config is already set and stays usable, as does the model.
        m_caps = nullptr;
    }
}

DataModelHolder::~DataModelHolder()
{
    if (!m_model)
        return;
    auto library = static_cast<plat::HMODULE>(m_model->GetUserData());
    m_model->Release();
    plat::FreeLibrary(library);
}

} // namespace driverevents
