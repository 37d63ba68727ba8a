#include "modeltest/ShippedModels.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <optional>

#include "plat/Administrator.h"
#include "plat/Errors.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace modeltest {

namespace fs = std::filesystem;

const std::vector<std::wstring>& ShippedModels()
{
    static const std::vector<std::wstring> models { L"QW4000", L"QW7000", L"RMX1050", L"RCX700", L"TC52", L"TC76" };
    return models;
}

fs::path ModelDocument(const std::wstring& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
}

plat::LONG InstallPrinter(const std::wstring& name, const std::wstring& driverName, const fs::path& document)
{
    plat::DriverInfo driver;
    driver.name = driverName;
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8(document.string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    const plat::LONG error = plat::InstallPrinter(printer, driver);
    plat::SetAdministratorOverride(std::nullopt);
    return error;
}

namespace {

std::wstring NextNumber()
{
    static std::atomic<int> counter { 0 };
    return std::to_wstring(++counter);
}

} // namespace

InstalledPrinter InstallModel(const std::wstring& model)
{
    const std::wstring number = NextNumber();
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_SUCCESS };
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, ModelDocument(model));
    return installed;
}

InstalledPrinter InstallChangedModel(const std::wstring& model, const std::vector<DocumentChange>& changes)
{
    const std::wstring number = NextNumber();
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_INVALID_DATA };
    std::ifstream in(ModelDocument(model), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const DocumentChange& change : changes) {
        const std::size_t at = text.find(change.from);
        if (at == std::string::npos)
            return installed;
        text.replace(at, change.from.size(), change.to);
    }
    const fs::path document = fs::temp_directory_path() / ("model-" + plat::ToUtf8(number) + ".xml");
    std::ofstream(document, std::ios::binary) << text;
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, document);
    return installed;
}

} // namespace modeltest
