#include "TesselRoadSupport.h"

#include <fstream>
#include <stdexcept>

#include "devmode/DevMode.h"
#include "foundation/LogClient.h"
#include "foundation/ModuleNaming.h"
#include "model/DataModel.h"
#include "plat/Text.h"
#include "plat/test/TestPrinter.h"
#include "roots/IDocumentSettings.h"

// The program stands for the document processor.
QEL_LOG_CLIENT_MODULE_ID(10)

namespace tesselroad {

namespace fs = std::filesystem;

namespace {

using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using GetDataModel = vexa::IDataModel* (*)(const wchar_t*);

void Require(bool condition, const char* what)
{
    if (!condition)
        throw std::runtime_error(what);
}

} // namespace

Job::Job(const fs::path& dataFolder)
{
    const std::wstring printer
        = plat::test::InstallTestPrinter(fs::path(QEL_SOURCE_DIR) / "data" / "printers" / "QW7000.xml");
    const std::wstring path = plat::FromUtf8(std::string(QEL_BIN_DIR) + "/qelkpx2dm.dll");
    m_library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    Require(m_library != nullptr, "qelkpx2dm cannot be loaded");
    const auto convert = reinterpret_cast<Convert>(plat::GetProcAddress(m_library, "XWBConvertDevMode"));
    const auto getClass = reinterpret_cast<GetDataModel>(plat::GetProcAddress(m_library, "GetClass"));
    Require(convert && getClass, "qelkpx2dm without its exports");
    // The printer's default DEVMODE as the job's file of page 1.
    std::vector<std::uint8_t> devmode(devmode::kTotalSize, 0);
    plat::LONG needed = static_cast<plat::LONG>(devmode.size());
    Require(convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(devmode.data()), &needed, 4) == 1,
        "no default DEVMODE");
    fs::create_directories(dataFolder);
    std::ofstream(dataFolder / "job_1_dm.qelkpx2", std::ios::binary)
        .write(reinterpret_cast<const char*>(devmode.data()), static_cast<std::streamsize>(devmode.size()));
    m_dataModel = getClass(printer.c_str());
    Require(m_dataModel && m_dataModel->CreatePrinterConfig(false, false, false, false), "no printer configuration");
    const std::wstring folder = plat::FromUtf8(dataFolder.string());
    m_settings = m_dataModel->CreateDocumentSettings(L"job", folder.c_str(), L"tessel road");
    Require(m_settings != nullptr, "no document settings");
    m_document = std::make_unique<FakeDocument>(m_settings);
}

Job::~Job()
{
    m_document.reset();
    if (m_dataModel)
        m_dataModel->Release();
    if (m_library)
        plat::FreeLibrary(m_library);
}

Manager LoadManager()
{
    Manager manager;
    wchar_t path[300] {};
    Require(GetModulePath(module_id::DocumentProcessor, module_id::TesselManager, path, 300) == 1,
        "this program does not run as qelkpx2dp");
    manager.library = plat::LoadLibraryExW(path, plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    Require(manager.library != nullptr, "the tessel manager cannot be loaded");
    const auto getClass
        = reinterpret_cast<tesselmng::GetClassFunction>(plat::GetProcAddress(manager.library, "GetClass"));
    Require(getClass != nullptr, "the tessel manager without GetClass");
    try {
        manager.object = getClass();
        manager.object->SetModuleHandle(manager.library);
    } catch (const tesselmng::TesselManagerFailure& failure) {
        manager.failure = failure.what();
    }
    return manager;
}

void UnloadManager(Manager& manager)
{
    if (manager.object)
        manager.object->Release();
    if (manager.library)
        plat::FreeLibrary(manager.library);
    manager = {};
}

} // namespace tesselroad
