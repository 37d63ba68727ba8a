#include "FamilyTestSupport.h"

#include <cstring>
#include <filesystem>

#include "device/PrinterConfig.h"
#include "foundation/LogClient.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"

// The test program stands for the data-model library.
QEL_LOG_CLIENT_MODULE_ID(16)

namespace famtest {

namespace fs = std::filesystem;

const std::vector<std::wstring>& ShippedModels()
{
    static const std::vector<std::wstring> models { L"QW4000", L"QW7000", L"RMX1050", L"RCX700", L"TC52", L"TC76" };
    return models;
}

PlotDevMode HeaderOnlyDevMode()
{
    PlotDevMode dm;
    std::memset(&dm, 0, sizeof dm);
    std::memcpy(dm.dmPublic.dmDeviceName, u"KPX2", 5 * sizeof(char16_t));
    dm.dmPublic.dmSpecVersion = devmode::kSpecVersion;
    dm.dmPublic.dmDriverVersion = devmode::kDriverVersion;
    dm.dmPublic.dmSize = devmode::kPublicSize;
    dm.dmPublic.dmDriverExtra = devmode::kDriverExtra;
    dm.dmPublic.dmFields = 0x1890F;
    dm.dmPublic.dmScale = 100;
    dm.dmPublic.dmDuplex = 1;
    dm.signature = devmode::kSignature;
    dm.version = devmode::kPrivateVersion;
    dm.flags = 1;
    dm.privateSize = devmode::kPrivateFieldsSize;
    dm.constant312 = 5;
    dm.constant314 = 2;
    dm.constant320 = 1;
    dm.colorAdjustment.caSize = 24;
    for (auto& c : dm.constants400)
        c = 1;
    dm.constant696 = 22;
    dm.constant704 = 1;
    dm.constant1076 = 1;
    dm.constant2248 = 1;
    return dm;
}

std::vector<std::byte> ToBytes(const PlotDevMode& devmode, std::size_t size)
{
    std::vector<std::byte> bytes(std::max(size, sizeof devmode));
    std::memcpy(bytes.data(), &devmode, sizeof devmode);
    bytes.resize(size);
    return bytes;
}

void FamilyTest::SetUp()
{
    plat::SetAdministratorOverride(std::nullopt);
    m_root.emplace();
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
}

void FamilyTest::TearDown()
{
    m_config.reset();
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

vexa::PrinterConfig& FamilyTest::OpenModel(const std::wstring& model)
{
    static int counter = 0;
    const fs::path document = fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
    const std::wstring name = L"Plotter " + std::to_wstring(++counter);
    plat::DriverInfo driver;
    driver.name = L"QEL Plotter Driver " + std::to_wstring(counter);
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8(document.string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
    m_config = std::make_unique<vexa::PrinterConfig>(name.c_str(), nullptr, false, false, false);
    return *m_config;
}

} // namespace famtest
