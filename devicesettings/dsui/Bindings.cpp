/*
 * Loads two libraries at run time, the data model and the text manager, and asks an exported
 * factory in each for the object the dialog works with. The library handle is stored inside the
 * object it produced, so the bindings keep no handle of their own. Release reads that handle back,
 * releases the object and frees the library last. Failure at any step frees what was loaded and
 * ends the constructor without throwing.
 */
#include "dsui/Bindings.h"

#include <exception>

#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "kvr/IKVR.h"
#include "model/DataModel.h"

namespace dsui {

namespace {

plat::HMODULE LoadSibling(int target, std::size_t bufferSize)
{
    wchar_t path[260] {};
    if (!GetModulePath(module_id::DeviceSettingsUi, target, path, bufferSize))
        return nullptr;
    // The altered search path makes Windows look for the library's own dependencies in its folder
    // instead of the program's.
    plat::HMODULE module = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    return static_cast<void*>(module) == plat::INVALID_HANDLE_VALUE ? nullptr : module;
}

} // namespace

DataModelBinding::DataModelBinding(plat::HANDLE printer, bool deviceConnect, bool connectNow)
{
    plat::HMODULE library = LoadSibling(module_id::DataModel, 260);
    if (!library) {
        LogClient::Log(vexa::GetLogger(), L"DataModelBinding", L"The data model cannot be loaded.", 1);
        return;
    }
    using Factory = vexa::IDataModel* (*)(plat::HANDLE);
    auto factory = reinterpret_cast<Factory>(plat::GetProcAddress(library, "GetClassFromHandle"));
    m_model = factory ? factory(printer) : nullptr;
    if (!m_model) {
        LogClient::Log(vexa::GetLogger(), L"DataModelBinding", L"No data model for the printer.", 1);
        plat::FreeLibrary(library);
        return;
    }
    m_model->SetUserData(library);
    try {
        // The data model's printer configuration is a vexa::PrinterConfig.
        m_config
            = static_cast<vexa::PrinterConfig*>(m_model->CreatePrinterConfig(deviceConnect, false, connectNow, true));
    } catch (const std::exception&) {
        LogClient::Log(vexa::GetLogger(), L"DataModelBinding", L"The printer configuration cannot be created.", 1);
        // The model stays bound without a configuration, so Release still has to run.
        m_config = nullptr;
    }
}

void DataModelBinding::Release()
{
    if (!m_model)
        return;
    // Read the handle before releasing the model that holds it. The library goes last because the
    // code of the object's Release lives in it.
    auto library = static_cast<plat::HMODULE>(m_model->GetUserData());
    m_model->Release();
    m_model = nullptr;
    m_config = nullptr;
    plat::FreeLibrary(library);
}

TextManagerBinding::TextManagerBinding(int language)
{
    plat::HMODULE library = LoadSibling(module_id::TextManager, 256);
    if (!library) {
        LogClient::Log(vexa::GetLogger(), L"TextManagerBinding", L"The text manager cannot be loaded.", 1);
        return;
    }
    auto factory = reinterpret_cast<KvrGetClassFunction>(plat::GetProcAddress(library, "GetClass"));
    m_factory = factory ? factory() : nullptr;
    if (!m_factory) {
        plat::FreeLibrary(library);
        return;
    }
    // Release takes the handle from here to free the library.
    m_factory->SetModuleHandle(library);
    m_texts = m_factory->CreateTextManager(language);
}

void TextManagerBinding::Release()
{
    if (!m_factory)
        return;
    plat::HMODULE library = m_factory->GetModuleHandle();
    m_factory->Release();
    m_factory = nullptr;
    m_texts = nullptr;
    plat::FreeLibrary(library);
}

} // namespace dsui
