/*
 * Exercises the version bookkeeping between a printer's shared data, which holds the driver
 * version and an upgrade flag, and the per-user key, which holds the version that user last worked
 * with. The tests put values into both stores directly, run the service on them, and then read the
 * stores back with the fixture's helpers, so what was written is checked independently of the
 * service's own getters. The debug output and the behaviour without the administrator right are
 * covered too.
 */
#include "RegistryTestSupport.h"
#include "plat/DebugOutput.h"
#include "registry/DriverVersionService.h"

using namespace plat;
using namespace regtest;

namespace {
class DriverVersionTest : public PrinterTest { };
} // namespace

TEST_F(DriverVersionTest, UpgradeIsNeededOnlyForALowerPrinterVersion)
{
    // An empty optional means the value is not stored, which is a different case from a stored 0
    // or an empty text.
    struct Row {
        const char* what;
        std::optional<BYTE> flag;
        std::optional<std::wstring> driverVersion;
        std::optional<std::wstring> printerVersion;
        bool needed;
        std::wstring printerVersionAfterUpdate;
    };
    // Versions are compared character by character: "2.9" against "2.21.0" is decided at the third
    // character, where '9' is above '2'. The flag holds back only the upgrade question. In both
    // rows without a set flag the update still raises "1.0" to "2.21.0".
    const Row rows[] = {
        { "older printer version", 1, L"2.21.0", L"2.20.5", true, L"2.21.0" },
        { "no per-user version", 1, L"2.21.0", std::nullopt, false, L"2.21.0" },
        { "compared as text: 2.9 is not lower", 1, L"2.21.0", L"2.9", false, L"2.9" },
        { "neither version", 1, std::nullopt, std::nullopt, false, L"2.90" },
        { "flag not set", 0, L"2.21.0", L"1.0", false, L"2.21.0" },
        { "no flag", std::nullopt, L"2.21.0", L"1.0", false, L"2.21.0" },
        { "a proper beginning is lower", 1, L"2.21.0", L"2.21", true, L"2.21.0" },
    };
    int printers = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // A new printer with its own id, "{1}", "{2}" and so on, keeps values of one row out of
        // the next.
        std::wstring id = L"{" + std::to_wstring(++printers) + L"}";
        std::wstring printer = AddPrinter(id.c_str());
        if (row.flag)
            SetShared(printer, L"UpgradeInfo", MakeBytes({ *row.flag }));
        if (row.driverVersion)
            SetShared(printer, L"DriverVersion", Utf16(*row.driverVersion, true), REG_SZ);
        if (row.printerVersion)
            SetUser(id, L"DriverVersion", Utf16(*row.printerVersion, true), REG_SZ);

        DriverVersionService service(printer.c_str());
        // Asked before the update, because the update raises the per-user version and would turn
        // the answer to false.
        EXPECT_EQ(service.isUpgradeNeeded(), row.needed);
        service.updatePrinterVersion();
        EXPECT_EQ(service.getPrinterVersion(), row.printerVersionAfterUpdate);
        if (row.flag == 1 && row.driverVersion == L"2.21.0") {
            EXPECT_FALSE(service.isUpgradeNeeded()) << "not after the update";
        }
    }
}

TEST_F(DriverVersionTest, InstallationAndUpgradeAreRecordedInTheSharedData)
{
    std::wstring printer = AddPrinter();
    PrinterHandle handle;
    ASSERT_EQ(handle.Open(printer), ERROR_SUCCESS);
    DriverVersionService service(handle.get());
    // Nothing is stored yet, so this is the fallback version, which also explains "2.90" in the
    // table above.
    EXPECT_EQ(service.getDriverVersion(), L"2.90");
    EXPECT_FALSE(service.getUpgradeInfo());

    service.setInstallInfo();
    EXPECT_EQ(Shared(printer, L"DriverVersion")->data, Utf16(L"2.21.0", true));
    EXPECT_EQ(Shared(printer, L"DriverVersion")->type, REG_SZ);
    EXPECT_EQ(Shared(printer, L"UpgradeInfo")->data, MakeBytes({ 0 }));
    // The flag describes the printer, so it must not turn up under the user's key.
    EXPECT_FALSE(User(L"{A}", L"UpgradeInfo"));

    service.setUpgradeInfo();
    EXPECT_EQ(Shared(printer, L"UpgradeInfo")->data, MakeBytes({ 1 }));
    EXPECT_TRUE(service.getUpgradeInfo());
    EXPECT_EQ(service.getDriverVersion(), L"2.21.0");

    // Both stores use the value name DriverVersion. Only the per-user one may change here.
    service.setPrinterVersion(L"2.20");
    EXPECT_EQ(User(L"{A}", L"DriverVersion")->data, Utf16(L"2.20", true));
    EXPECT_EQ(Shared(printer, L"DriverVersion")->data, Utf16(L"2.21.0", true));
}

TEST_F(DriverVersionTest, DebugLines)
{
    std::wstring printer = AddPrinter();
    DriverVersionService service(printer.c_str(), nullptr);
    // Created after the service, so lines written during construction are not among the expected
    // ones.
    DebugOutputCapture capture;
    service.isUpgradeNeeded();
    service.setInstallInfo();
    std::vector<std::wstring> expected { L"virell: getUpgradeInfo exception", L"virell: getUpgradeInfo false",
        L"virell: isUpgradeNeeded = false", L"virell: setInstallInfo", L"virell: setDriverVErsion", L"2.21.0",
        L"virell: setUpgradeInfo = false" };
    EXPECT_EQ(capture.Texts(), expected);
}

TEST_F(DriverVersionTest, SharedWritesSkipWithoutTheRight)
{
    std::wstring printer = AddPrinter();
    SetAdministratorOverride(false);
    DriverVersionService service(printer.c_str());
    service.setUpgradeInfo();
    service.setPrinterVersion(L"2.21.0");
    SetAdministratorOverride(std::nullopt);
    // Also shows that setPrinterVersion did not write its equally named value to the shared data.
    EXPECT_FALSE(Shared(printer, L"DriverVersion"));
    EXPECT_FALSE(Shared(printer, L"UpgradeInfo"));
    EXPECT_EQ(User(L"{A}", L"DriverVersion")->data, Utf16(L"2.21.0", true)) << "the per-user value is the user's";
}
