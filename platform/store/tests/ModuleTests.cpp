// Handles are the process's, not a module's: a library with its own copy of the platform uses
// the printer and key handles its caller opened, and never mistakes them for its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "plat/Loader.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

// The loader test's directory below QEL_TEST_BIN_DIR holds the probe, so it must be built before
// this test runs.
const std::filesystem::path kProbe =
    std::filesystem::path(QEL_TEST_BIN_DIR) / "loader" / "qelplat_store_probe.so";

// The driver name is the same text that Driver() gives, so the pair passed to InstallPrinter
// agrees.
PrinterInfo Printer(const std::wstring& name)
{
    PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = L"QEL Plotter Driver";
    return printer;
}

DriverInfo Driver()
{
    DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = L"/opt/qel/model.xml";
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    return driver;
}

// Gives an expected number the type DWORD, so that EXPECT_EQ compares like with like and not a
// DWORD with an int.
DWORD Dword(DWORD value) { return value; }

} // namespace

TEST(PlatModules, HandlesOpenedByTheProgramWorkInALoadedLibrary)
{
    test::TempRoot root;
    ASSERT_EQ(InstallPrinter(Printer(L"Plotter A"), Driver()), ERROR_SUCCESS);
    ASSERT_EQ(InstallPrinter(Printer(L"Plotter B"), Driver()), ERROR_SUCCESS);

    // LoadLibraryExW takes wide text, so the path goes through FromUtf8 first.
    HMODULE probe = LoadLibraryExW(FromUtf8(kProbe.string()).c_str(), LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(probe, nullptr) << GetLastError();
    using ReadFn = DWORD (*)(HANDLE, const wchar_t*, DWORD*);
    using WriteFn = LONG (*)(HKEY, const wchar_t*, DWORD);
    const auto read = reinterpret_cast<ReadFn>(GetProcAddress(probe, "StoreProbeReadPrinterData"));
    const auto write = reinterpret_cast<WriteFn>(GetProcAddress(probe, "StoreProbeWriteKey"));
    // Both pointers are called below without another test, so a missing export has to end the test
    // here.
    ASSERT_TRUE(read && write);

    // Two printers, so a handle numbered alike in two tables would name the wrong one.
    HANDLE a = nullptr, b = nullptr;
    PRINTER_DEFAULTSW all {};
    all.DesiredAccess = PRINTER_ALL_ACCESS;
    ASSERT_TRUE(OpenPrinterW(L"Plotter A", &a, &all));
    ASSERT_TRUE(OpenPrinterW(L"Plotter B", &b, &all));
    const DWORD one = 1, two = 2;
    ASSERT_EQ(SetPrinterDataW(a, L"Mark", REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one),
        static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_EQ(SetPrinterDataW(b, L"Mark", REG_DWORD, reinterpret_cast<const BYTE*>(&two), sizeof two),
        static_cast<DWORD>(ERROR_SUCCESS));

    // The value must go from 0 to 2 to 1. A stale result or swapped handles would fail one of the
    // two comparisons.
    DWORD value = 0;
    EXPECT_EQ(read(b, L"Mark", &value), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, Dword(2));
    EXPECT_EQ(read(a, L"Mark", &value), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value, Dword(1));
    // The program closes b, and the library must see that at once, while a stays open until the
    // end.
    ClosePrinter(b);
    EXPECT_EQ(read(b, L"Mark", &value), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\QelProbe", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                  &key, nullptr),
        ERROR_SUCCESS);
    // The library writes and the program reads back, so both must mean the same key by this
    // handle.
    EXPECT_EQ(write(key, L"Written", 7), ERROR_SUCCESS);
    DWORD type = 0, stored = 0, size = sizeof stored;
    EXPECT_EQ(RegQueryValueExW(key, L"Written", nullptr, &type, reinterpret_cast<BYTE*>(&stored), &size),
        ERROR_SUCCESS);
    EXPECT_EQ(stored, Dword(7));
    RegCloseKey(key);
    // RegCloseKey takes its argument by value, so key still holds the old handle, which the
    // library must now refuse.
    EXPECT_EQ(write(key, L"Written", 8), ERROR_INVALID_HANDLE);

    ClosePrinter(a);
    // Comes last because read and write point into the library.
    FreeLibrary(probe);
}
