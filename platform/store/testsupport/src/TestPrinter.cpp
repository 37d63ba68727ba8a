#include "plat/test/TestPrinter.h"

#include <optional>
#include <stdexcept>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"

namespace plat::test {

std::wstring InstallTestPrinter(const std::filesystem::path& dataFile)
{
    static int counter = 0;
    const std::wstring number = std::to_wstring(++counter);
    DriverInfo driver;
    driver.name = L"QEL Plotter Driver " + number;
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = FromUtf8(dataFile.string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    PrinterInfo printer;
    printer.name = L"Plotter " + number;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;

    SetAdministratorOverride(true);
    const std::vector<std::uint8_t> id = ToUtf16LeBytes(L"{" + number + L"}", true);
    RegKey key;
    const bool ok = InstallPrinter(printer, driver) == ERROR_SUCCESS
        && key.Create(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(printer.name), KEY_ALL_ACCESS) == ERROR_SUCCESS
        && key.SetValue(L"UniqueID", REG_SZ, id.data(), id.size()) == ERROR_SUCCESS;
    SetAdministratorOverride(std::nullopt);
    if (!ok)
        throw std::runtime_error("InstallTestPrinter: the store refused the printer");
    return printer.name;
}

} // namespace plat::test
