#include "DataModelFixture.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TestPrinter.h"

namespace ui_test {

namespace fs = std::filesystem;

namespace {

using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);

// The temporary folder when the process started, before a test's root took TMPDIR over.
const fs::path g_startTemp = [] {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec);
    return ec ? fs::path("/tmp") : temp;
}();

// The folder every printer of the process loads the data-model library from: the deliverables'
// library and log library, and the back-channel stand-in beside them (links to the built files).
// The data model finds its siblings beside the first library of its name the process loaded,
// and keeps that library: printers with and without a connection load the same one. The folder
// goes when the process ends.
class DataModelFolder {
public:
    DataModelFolder()
    {
        std::string name = (g_startTemp / "qel-datamodel-XXXXXX").string();
        if (!::mkdtemp(name.data()))
            throw std::runtime_error("no data-model folder");
        m_path = name;
        fs::create_symlink(fs::path(QEL_BIN_DIR) / "qelkpx2dm.so", m_path / "qelkpx2dm.so");
        fs::create_symlink(fs::path(QEL_BIN_DIR) / "qelkpx2log.so", m_path / "qelkpx2log.so");
        fs::create_symlink(fs::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so", m_path / "qelkpx2bccom.so");
    }
    ~DataModelFolder()
    {
        std::error_code ec;
        if (!std::getenv("QEL_KEEP_TEST_ROOT"))
            fs::remove_all(m_path, ec);
    }
    DataModelFolder(const DataModelFolder&) = delete;
    DataModelFolder& operator=(const DataModelFolder&) = delete;

    static const fs::path& Path()
    {
        static const DataModelFolder folder;
        return folder.m_path;
    }

private:
    fs::path m_path;
};

} // namespace

std::vector<std::wstring> DataModelPrinter::ShippedModels()
{
    std::vector<std::wstring> models;
    for (const auto& entry : fs::directory_iterator(fs::path(QEL_SOURCE_DIR) / "data/printers"))
        if (entry.path().extension() == ".xml")
            models.push_back(entry.path().stem().wstring());
    std::sort(models.begin(), models.end());
    return models;
}

fs::path DataModelPrinter::DocumentOf(const std::wstring& model)
{
    const fs::path source(QEL_SOURCE_DIR);
    for (const fs::path& folder : { source / "data/printers", source / "ui/testkit/printers" }) {
        const fs::path document = folder / (model + L".xml");
        if (fs::is_regular_file(document))
            return document;
    }
    return fs::path(model);
}

DataModelPrinter::DataModelPrinter(const std::wstring& model, const BeforeLoad& beforeLoad)
{
    if (plat::InitStore() != 0)
        throw std::runtime_error("no store");
    const std::wstring printer = plat::test::InstallTestPrinter(DocumentOf(model));
    if (beforeLoad)
        beforeLoad(printer);
    Load(printer, false);
}

DataModelPrinter::DataModelPrinter(const std::wstring& model, const std::wstring& host)
{
    if (plat::InitStore() != 0)
        throw std::runtime_error("no store");
    const std::wstring printer = plat::test::InstallTestPrinter(DocumentOf(model));
    {
        plat::PrinterHandle handle;
        const std::u16string text = plat::ToUtf16(host);
        if (handle.Open(printer.c_str(), plat::PRINTER_ALL_ACCESS) != plat::ERROR_SUCCESS
            || plat::SetPrinterDataW(handle.get(), L"HostName", plat::REG_SZ,
                   reinterpret_cast<const plat::BYTE*>(text.c_str()),
                   static_cast<plat::DWORD>((text.size() + 1) * sizeof(char16_t)))
                != plat::ERROR_SUCCESS)
            throw std::runtime_error("no host name");
    }
    Load(printer, true);
}

DataModelPrinter::DataModelPrinter(const Existing& existing)
{
    if (plat::InitStore() != 0)
        throw std::runtime_error("no store");
    Load(existing.printer, false);
}

void DataModelPrinter::Load(const std::wstring& printer, bool connect)
{
    const std::wstring path = plat::FromUtf8((DataModelFolder::Path() / "qelkpx2dm.dll").string());
    m_library = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!m_library)
        throw std::runtime_error("qelkpx2dm did not load");
    auto convert = reinterpret_cast<Convert>(plat::GetProcAddress(m_library, "XWBConvertDevMode"));
    auto getClass = reinterpret_cast<GetClassFn>(plat::GetProcAddress(m_library, "GetClass"));
    if (!convert || !getClass)
        throw std::runtime_error("qelkpx2dm lacks its exports");
    m_defaults.assign(devmode::kTotalSize, 0);
    plat::LONG size = static_cast<plat::LONG>(m_defaults.size());
    if (!convert(printer.c_str(), nullptr, reinterpret_cast<plat::DEVMODEW*>(m_defaults.data()), &size, 4))
        throw std::runtime_error("no default DEVMODE");
    m_object = getClass(printer.c_str());
    if (!m_object)
        throw std::runtime_error("no data-model object");
    m_connect = connect;
    m_config = m_object->CreatePrinterConfig(connect, false, connect, false);
}

DataModelPrinter::~DataModelPrinter()
{
    if (m_object)
        m_object->Release();
    if (m_library)
        plat::FreeLibrary(m_library);
}

vexa::IPrinterConfig* DataModelPrinter::RecreateConfig(bool connectAccounting, bool waitForAccounting)
{
    m_config = m_object->CreatePrinterConfig(m_connect, connectAccounting, m_connect, waitForAccounting);
    return m_config;
}

vexa::IPrintSettings* DataModelPrinter::NewSettings() const
{
    return m_object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(m_defaults.data()));
}

vexa::IPrintSettings* DataModelPrinter::SettingsFrom(const std::vector<std::uint8_t>& devMode) const
{
    return m_object->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
}

std::vector<std::uint8_t> DataModelPrinter::DevModeOf(vexa::IPrintSettings* settings) const
{
    std::vector<std::uint8_t> written = m_defaults;
    settings->ToDevMode(std::as_writable_bytes(std::span(written)));
    return written;
}

vexa::IDocumentSettings* DataModelPrinter::NewDocument(const fs::path& folder, int pages) const
{
    fs::create_directories(folder);
    for (int page = 1; page <= pages; ++page)
        std::ofstream(folder / ("job_" + std::to_string(page) + "_dm.qelkpx2"), std::ios::binary)
            .write(reinterpret_cast<const char*>(m_defaults.data()), static_cast<std::streamsize>(m_defaults.size()));
    return m_object->CreateDocumentSettings(L"job", plat::FromUtf8(folder.string()).c_str(), L"document");
}

} // namespace ui_test
