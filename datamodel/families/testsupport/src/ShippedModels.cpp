#include "modeltest/ShippedModels.h"

#include <atomic>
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

InstalledPrinter InstallModel(const std::wstring& model)
{
    static std::atomic<int> counter { 0 };
    const std::wstring number = std::to_wstring(++counter);
    InstalledPrinter installed { L"Plotter " + number, plat::ERROR_SUCCESS };
    installed.error = InstallPrinter(installed.name, L"QEL Plotter Driver " + number, ModelDocument(model));
    return installed;
}

} // namespace modeltest
