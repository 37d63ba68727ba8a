#include "DmTestSupport.h"

#include "foundation/LogClient.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"
#include "plat/test/TestPrinter.h"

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
    return plat::test::InstallTestPrinter(dataFile);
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
