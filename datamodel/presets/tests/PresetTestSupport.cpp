#include "PresetTestSupport.h"

#include <cstdlib>
#include <filesystem>

#include "dmtest/ChildLog.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "foundation/LogClient.h"
#include "plat/Text.h"

QEL_LOG_CLIENT_MODULE_ID(10)

namespace presettest {

namespace {
const char* const ChildVariable = "QEL_PRESETS_TEST_CHILD";
const char* const PrinterVariable = "QEL_PRESETS_TEST_PRINTER";
} // namespace

bool IsChild() { return std::getenv(ChildVariable) != nullptr; }

vexa::IFoldProgram* SomeFoldProgram()
{
    static int placeholder = 0;
    return reinterpret_cast<vexa::IFoldProgram*>(&placeholder);
}

namespace {
const std::vector<E::CUT_METHOD_ENUM>& CutMethods()
{
    static const std::vector<E::CUT_METHOD_ENUM> methods = AllOf<E::CUT_METHOD_ENUM>(4);
    return methods;
}
} // namespace

TestCut::TestCut()
    : vexa::DiscreteSetting<E::CUT_METHOD_ENUM>(
        E::CUT_METHOD_ENUM_STANDARD, E::CUT_METHOD_ENUM_STANDARD, CutMethods().cbegin(), CutMethods().cend())
{
}

void PresetTest::SetUp()
{
    if (IsChild()) {
        // The parent's root is inherited through the environment.
        vexa::installPresetFamilies();
        m_printer = plat::FromUtf8(std::getenv(PrinterVariable));
        return;
    }
    m_root.emplace();
    vexa::installPresetFamilies();
    m_printer = L"Plotter presets";
    plat::DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = plat::FromUtf8((std::filesystem::path(QEL_SOURCE_DIR) / "data/printers/QW7000.xml").string());
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo printer;
    printer.name = m_printer;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    plat::SetAdministratorOverride(true);
    ASSERT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
    // The custom presets are kept under the printer's unique id.
    const std::vector<std::uint8_t> id = plat::ToUtf16LeBytes(L"{presets}", true);
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(m_printer), plat::KEY_ALL_ACCESS),
        plat::ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue(L"UniqueID", plat::REG_SZ, id.data(), id.size()), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
}

void PresetTest::TearDown() { m_root.reset(); }

int PresetTest::RunChild(const std::string& childTest)
{
    const std::string command = std::string(ChildVariable) + "=1 " + PrinterVariable + "='" + plat::ToUtf8(m_printer)
        + "' '" + std::filesystem::read_symlink("/proc/self/exe").string() + "' --gtest_filter='" + childTest
        + "' >/dev/null 2>&1";
    return plat::test::RunShell(command);
}

std::vector<std::string> PresetTest::ChildLogLines(const std::string& childTest)
{
    return dmtest::ChildLogLines(
        *m_root, std::string(ChildVariable) + "=1 " + PrinterVariable + "='" + plat::ToUtf8(m_printer) + "'", childTest);
}

} // namespace presettest
