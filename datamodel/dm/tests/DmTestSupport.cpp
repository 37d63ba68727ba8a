#include "DmTestSupport.h"

#include "foundation/LogClient.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"

// The test program stands for the data-model library.
QEL_LOG_CLIENT_MODULE_ID(16)

namespace dmtest {

fs::path ModelDocument(const std::wstring& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
}

void DmTest::SetUp()
{
    plat::SetAdministratorOverride(std::nullopt);
    m_root.emplace();
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
}

void DmTest::TearDown()
{
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

std::wstring DmTest::AddPrinter(const fs::path& dataFile)
{
    static int counter = 0;
    const std::wstring name = L"Plotter " + std::to_wstring(++counter);
    plat::DriverInfo driver;
    driver.name = L"QEL Plotter Driver " + std::to_wstring(counter);
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8(dataFile.string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
    const std::vector<std::uint8_t> id = plat::ToUtf16LeBytes(L"{" + std::to_wstring(counter) + L"}", true);
    plat::RegKey key;
    EXPECT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(name), plat::KEY_ALL_ACCESS),
        plat::ERROR_SUCCESS);
    EXPECT_EQ(key.SetValue(L"UniqueID", plat::REG_SZ, id.data(), id.size()), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
    return name;
}

std::string DmTest::Probe(const std::string& arguments, bool admin)
{
    const std::string program = std::string(QEL_TEST_BIN_DIR) + "/qel_dm_probe";
    return plat::test::CaptureShell(std::string("QEL_PLATFORM_ADMIN=") + (admin ? "1 " : "0 ") + program + " "
        + arguments);
}

std::wstring DmTest::TempFile(const std::string& name) const
{
    return plat::FromUtf8((m_root->tmp() / name).string());
}

} // namespace dmtest
