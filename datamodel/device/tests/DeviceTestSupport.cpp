#include "DeviceTestSupport.h"

#include <cstdlib>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TestPrinter.h"

namespace devtest {

fs::path ModelDocument(const std::wstring& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (plat::ToUtf8(model) + ".xml");
}

void DeviceTest::SetUp()
{
    plat::SetAdministratorOverride(std::nullopt);
    // The child run of a log test works on its parent's root, where the parent reads the log.
    if (!std::getenv(LogChildVariable))
        m_root.emplace();
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    const fs::path fixtures = fs::path(QEL_SOURCE_DIR) / "datamodel" / "device" / "tests" / "printers";
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", fixtures.c_str(), 1);
}

void DeviceTest::TearDown()
{
    if (m_dataModel)
        plat::FreeLibrary(m_dataModel);
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

fs::path DeviceTest::Root() const
{
    if (m_root)
        return m_root->path();
    const char* inherited = std::getenv("QEL_PLATFORM_ROOT");
    return inherited ? fs::path(inherited) : fs::path();
}

std::wstring DeviceTest::AddPrinter(const fs::path& dataFile)
{
    return plat::test::InstallTestPrinter(dataFile);
}

void DeviceTest::InstallBackchannel(bool withLibrary)
{
    const fs::path bccom = fs::path(QEL_TEST_BIN_DIR) / "bccom";
    const fs::path folder = Root() / "drv";
    fs::create_directories(folder);
    fs::copy_file(bccom / "placeholder" / "qelkpx2dm.so", folder / "qelkpx2dm.so");
    if (withLibrary)
        fs::copy_file(bccom / "qelkpx2bccom.so", folder / "qelkpx2bccom.so");
    const std::wstring path = plat::FromUtf8((folder / "qelkpx2dm.dll").string());
    m_dataModel = plat::LoadLibraryExW(path.c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(m_dataModel, nullptr);
}

} // namespace devtest
