/*
 * Checks the spooler calls against a temporary store that starts each test with two printers
 * sharing one driver. The fixture installs them, and the tests then open handles by name and read
 * printer, driver and printer-data blocks through the two-step size query. Several tests look at
 * the same state from a second side, through the registry key, the printer list or the database
 * itself, so a change of the storage layout shows up here too. Administrator status is overridden
 * outside the fixture object, so it is reset around each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

using namespace plat;

namespace {

// The name has to equal driverName in TestPrinter, because InstallPrinter refuses a pair that
// disagrees, and the data file may not be empty. Two dependent files are the smallest list that
// shows both the separator between entries and the end of the list.
DriverInfo TestDriver()
{
    DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = L"/opt/qel/model.xml";
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    driver.helpFile = L"/opt/qel/help.chm";
    driver.dependentFiles = { L"/opt/qel/qelkpx2dm.so", L"/opt/qel/qelkpx2ui.so" };
    return driver;
}

// Builds the same printer for the same arguments, so tests call it again to get the expected
// values instead of keeping the installed one. Without withDevMode the devMode member stays unset,
// which is different from an empty block.
PrinterInfo TestPrinter(const std::wstring& name, bool withDevMode)
{
    PrinterInfo printer;
    printer.name = name;
    printer.shareName = L"share";
    printer.portName = L"FILE:";
    printer.driverName = L"QEL Plotter Driver";
    printer.comment = L"comment of " + name;
    printer.location = L"<OLANGUAGE=8<";
    if (withDevMode) {
        // The size comes to 4001 bytes. The fill i * 7 is cut to a byte, so byte 36 is 252 and
        // byte 37 is 259 - 256 = 3; a shifted or shortened copy therefore fails the comparison,
        // where a constant fill could hide it.
        std::vector<BYTE> devMode(220 + 3780 + 1, 0); // an odd size: kept as given
        for (std::size_t i = 0; i < devMode.size(); ++i)
            devMode[i] = static_cast<BYTE>(i * 7);
        printer.devMode = devMode;
    }
    return printer;
}

// The order inside the fixture matters: m_root is built with the object, before SetUp installs
// anything, and goes away after TearDown. Each test gets a new fixture object and so begins with
// just Plotter A and Plotter B.
class SpoolerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the installs, since InstallPrinter returns ERROR_ACCESS_DENIED while
        // the override is false. A failed ASSERT here also keeps the test body from running on a
        // half-filled store.
        SetAdministratorOverride(std::nullopt);
        ASSERT_EQ(InstallPrinter(TestPrinter(L"Plotter A", true), TestDriver()), ERROR_SUCCESS);
        ASSERT_EQ(InstallPrinter(TestPrinter(L"Plotter B", false), TestDriver()), ERROR_SUCCESS);
    }
    // The access test ends with the override still false, and that setting would outlive the
    // fixture object.
    void TearDown() override { SetAdministratorOverride(std::nullopt); }

    // Uses EXPECT because a fatal assertion cannot be used in a function that returns a value. A
    // failed open is reported here and the handle is still returned, so later checks in the caller
    // may fail as well. The caller closes the handle.
    static HANDLE Open(const std::wstring& name, ACCESS_MASK access)
    {
        PRINTER_DEFAULTSW defaults;
        defaults.DesiredAccess = access;
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(name.c_str(), &printer, &defaults)) << ToUtf8(name) << " " << GetLastError();
        return printer;
    }

    // GetPrinterW the way callers do it: size query, then a buffer of that size.
    static std::vector<BYTE> PrinterBlock(HANDLE printer, DWORD level)
    {
        DWORD needed = 0;
        EXPECT_FALSE(GetPrinterW(printer, level, nullptr, 0, &needed));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        // Sixteen guard bytes follow the space the call is told about. With needed at 100 the
        // vector has 116 bytes, the call is given 100, and block[100] must still be 0xCC
        // afterwards.
        std::vector<BYTE> block(needed + 16, 0xCC);
        // With needed at 0, needed - 1 would wrap round to the largest DWORD and claim a huge
        // buffer.
        if (needed > 0) {
            // Starts at 0, so the later match with needed shows that the failing call wrote the
            // size itself.
            DWORD again = 0;
            EXPECT_FALSE(GetPrinterW(printer, level, block.data(), needed - 1, &again)) << "one byte short";
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
            EXPECT_EQ(again, needed);
        }
        DWORD used = 0;
        EXPECT_TRUE(GetPrinterW(printer, level, block.data(), needed, &used));
        EXPECT_EQ(used, needed);
        EXPECT_EQ(block[needed], 0xCC) << "nothing written past the size";
        // The structure at the front holds pointers into this same buffer. Shrinking does not
        // reallocate, and returning the local vector moves or elides it, so the pointers stay
        // good. A copy of the block would still point into the old buffer.
        block.resize(needed);
        return block;
    }

    // Tests the start address against a half-open range, so the address just past the last byte
    // counts as outside. It says nothing about where the pointed-to data ends.
    static bool Inside(const std::vector<BYTE>& block, const void* p)
    {
        auto b = static_cast<const BYTE*>(p);
        return b >= block.data() && b < block.data() + block.size();
    }

    // Has to live as long as the test, because the installed printers are kept in the store below
    // it.
    test::TempRoot m_root;
};

// Turns a null pointer into visible text, so a missing string fails a comparison with a readable
// message; building a std::wstring from null would be undefined behaviour.
std::wstring Str(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(L"(null)"); }

// Lays the number out low byte first, as REG_DWORD data is stored: Dword(3) gives 3, 0, 0, 0.
std::vector<BYTE> Dword(DWORD v) { return { BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24) }; }

} // namespace

TEST_F(SpoolerTest, UnknownPrinterIsAnInvalidPrinterName)
{
    // Starts as a non-null value, so the null check below proves that the failed open cleared it.
    // The last error is set to 0 for the same reason.
    HANDLE printer = reinterpret_cast<HANDLE>(1);
    SetLastError(0);
    EXPECT_FALSE(OpenPrinterW(L"No Such Plotter", &printer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(printer, nullptr);
    EXPECT_FALSE(OpenPrinterW(L"", &printer, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    // No open in this test has returned this value, so closing it has to fail with an error of its
    // own kind, not the one for a bad name.
    EXPECT_FALSE(ClosePrinter(reinterpret_cast<HANDLE>(0x77)));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

// Every supported level goes through PrinterBlock, which checks the sizes and the guard byte; the
// test itself then only has to check the contents. Plotter A covers the case with a DEVMODE,
// Plotter B the one without.
TEST_F(SpoolerTest, PrinterInformationLevelsFollowTheSizeQueryRule)
{
    HANDLE printer = Open(L"plotter a", PRINTER_ACCESS_USE); // names compare without case
    PrinterInfo expected = TestPrinter(L"Plotter A", true);

    auto level2 = PrinterBlock(printer, 2);
    auto* info2 = reinterpret_cast<PRINTER_INFO_2W*>(level2.data());
    EXPECT_EQ(info2->pServerName, nullptr);
    EXPECT_EQ(Str(info2->pPrinterName), L"Plotter A");
    EXPECT_EQ(Str(info2->pShareName), L"share");
    EXPECT_EQ(Str(info2->pPortName), L"FILE:");
    EXPECT_EQ(Str(info2->pDriverName), L"QEL Plotter Driver");
    EXPECT_EQ(Str(info2->pComment), L"comment of Plotter A");
    EXPECT_EQ(Str(info2->pLocation), L"<OLANGUAGE=8<");
    EXPECT_EQ(Str(info2->pDatatype), L"RAW");
    EXPECT_EQ(info2->Attributes, PRINTER_ATTRIBUTE_LOCAL);
    ASSERT_NE(info2->pDevMode, nullptr);
    EXPECT_TRUE(Inside(level2, info2->pPrinterName) && Inside(level2, info2->pDevMode));
    // The strings in the block vary in length, so the DEVMODE needs padding before it to start on
    // a multiple of 8 and be readable in place as a structure.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(info2->pDevMode) % 8, 0u);
    const auto& devMode = *expected.devMode;
    EXPECT_EQ(std::memcmp(info2->pDevMode, devMode.data(), devMode.size()), 0);

    auto level4 = PrinterBlock(printer, 4);
    auto* info4 = reinterpret_cast<PRINTER_INFO_4W*>(level4.data());
    EXPECT_EQ(Str(info4->pPrinterName), L"Plotter A");
    // The server name is null because the printer was opened by its plain name. A handle opened as
    // "\\host\printer" gives a server name here, which a later test checks.
    EXPECT_EQ(info4->pServerName, nullptr);

    auto level1 = PrinterBlock(printer, 1);
    auto* info1 = reinterpret_cast<PRINTER_INFO_1W*>(level1.data());
    // The level 1 description is name, driver and location joined by commas without spaces.
    EXPECT_EQ(Str(info1->pDescription), L"Plotter A,QEL Plotter Driver,<OLANGUAGE=8<");
    EXPECT_EQ(Str(info1->pName), L"Plotter A");

    auto level5 = PrinterBlock(printer, 5);
    EXPECT_EQ(Str(reinterpret_cast<PRINTER_INFO_5W*>(level5.data())->pPortName), L"FILE:");

    // Levels 8 and 9 both consist of a single DEVMODE pointer, so one structure type can read
    // either.
    for (DWORD level : { 8u, 9u }) {
        auto block = PrinterBlock(printer, level);
        auto* info = reinterpret_cast<PRINTER_INFO_9W*>(block.data());
        ASSERT_NE(info->pDevMode, nullptr);
        EXPECT_EQ(std::memcmp(info->pDevMode, devMode.data(), devMode.size()), 0);
    }

    // Calls GetPrinterW directly, since PrinterBlock expects ERROR_INSUFFICIENT_BUFFER from the
    // size query and an unsupported level must be reported before any size matters.
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
    ClosePrinter(printer);

    HANDLE plain = Open(L"Plotter B", PRINTER_ACCESS_USE);
    auto block = PrinterBlock(plain, 2);
    EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W*>(block.data())->pDevMode, nullptr);
    // Without a DEVMODE nothing follows the structure, so the needed size is exactly that of the
    // structure.
    EXPECT_EQ(PrinterBlock(plain, 9).size(), sizeof(PRINTER_INFO_9W));
    ClosePrinter(plain);
}

// Covers both ways to a driver: through a printer handle, and by listing all installed drivers.
// They differ for a foreign environment, where the handle form fails and the listing succeeds with
// no entries.
TEST_F(SpoolerTest, DriverInformationNamesTheDriversFiles)
{
    HANDLE printer = Open(L"Plotter A", PRINTER_ACCESS_USE);
    for (DWORD level : { 2u, 3u }) {
        SCOPED_TRACE(level);
        DWORD needed = 0;
        ASSERT_FALSE(GetPrinterDriverW(printer, nullptr, level, nullptr, 0, &needed));
        ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        std::vector<BYTE> block(needed);
        ASSERT_TRUE(GetPrinterDriverW(printer, nullptr, level, block.data(), needed, &needed));
        auto* info = reinterpret_cast<DRIVER_INFO_3W*>(block.data()); // level 2 is its prefix
        EXPECT_EQ(Str(info->pName), L"QEL Plotter Driver");
        EXPECT_EQ(Str(info->pEnvironment), L"Windows x64");
        EXPECT_EQ(Str(info->pDriverPath), L"/opt/qel/qelkpx2.so");
        EXPECT_EQ(Str(info->pDataFile), L"/opt/qel/model.xml");
        EXPECT_EQ(Str(info->pConfigFile), L"/opt/qel/qelkpx2mui.so");
        // At level 2 the block holds the shorter structure, so reading the help file or the
        // dependent files there would take string bytes for pointers.
        if (level == 3) {
            EXPECT_EQ(Str(info->pHelpFile), L"/opt/qel/help.chm");
            // The dependent files stand one after another, each closed by a zero. Stepping by the
            // length plus one lands on the next name, and after the last name on the extra zero
            // that ends the list.
            const wchar_t* files = info->pDependentFiles;
            EXPECT_EQ(std::wstring(files), L"/opt/qel/qelkpx2dm.so");
            files += std::wcslen(files) + 1;
            EXPECT_EQ(std::wstring(files), L"/opt/qel/qelkpx2ui.so");
            files += std::wcslen(files) + 1;
            EXPECT_EQ(*files, L'\0') << "the list ends in two zeros";
        }
    }
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer, L"Windows NT x86", 2, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    EXPECT_EQ(GetPrinterDriverInfo(printer)->dependentFiles.size(), 2u);
    ClosePrinter(printer);

    DriverInfo other = TestDriver();
    other.name = L"Other Driver";
    other.configFile = L"/opt/other/ui.so";
    ASSERT_EQ(InstallPrinterDriver(other), ERROR_SUCCESS);
    DWORD returned = 0;
    EXPECT_FALSE(EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &returned));
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(EnumPrinterDriversW(nullptr, nullptr, 2, block.data(), needed, &needed, &returned));
    // Two entries, although SetUp passed the same driver twice: installing it again with a second
    // printer does not add a second row.
    ASSERT_EQ(returned, 2u);
    // The structures form an array at the front of the block, with their strings behind it. The
    // first driver installed comes first, though "Other Driver" would sort before "QEL Plotter
    // Driver".
    auto* drivers = reinterpret_cast<DRIVER_INFO_2W*>(block.data());
    EXPECT_EQ(Str(drivers[0].pConfigFile), L"/opt/qel/qelkpx2mui.so");
    EXPECT_EQ(Str(drivers[1].pConfigFile), L"/opt/other/ui.so");
    // With nothing to return, a null buffer of size 0 is large enough, so this is a success and
    // not a size error.
    EXPECT_TRUE(EnumPrinterDriversW(nullptr, L"Windows 4.0", 2, nullptr, 0, &needed, &returned));
    EXPECT_EQ(returned, 0u);
}

// These calls return their error code directly, where GetPrinterW returns a BOOL and sets the last
// error. A buffer that is too small gives ERROR_MORE_DATA here.
TEST_F(SpoolerTest, PrinterDataPlainAndExFormsShareTheDriverDataKey)
{
    HANDLE printer = Open(L"Plotter A", PRINTER_ALL_ACCESS);
    // String data travel as UTF-16 bytes. The wide literals cannot be passed as they are, because
    // wchar_t is four bytes on Linux.
    auto id = ToUtf16LeBytes(L"{6F3C}", true);
    ASSERT_EQ(SetPrinterDataW(printer, L"UniqueID", REG_SZ, id.data(), static_cast<DWORD>(id.size())), ERROR_SUCCESS);

    DWORD type = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(printer, L"UniqueID", &type, nullptr, 0, &needed), static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(needed, id.size());
    EXPECT_EQ(type, REG_SZ);
    // The 0xAA fill shows that a call with one byte too few copies nothing, not even the part that
    // would fit.
    std::vector<BYTE> buffer(id.size(), 0xAA);
    EXPECT_EQ(GetPrinterDataW(printer, L"UniqueID", &type, buffer.data(), static_cast<DWORD>(id.size() - 1), &needed),
        static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(buffer, std::vector<BYTE>(id.size(), 0xAA));
    EXPECT_EQ(GetPrinterDataW(printer, L"uniqueid", &type, buffer.data(), static_cast<DWORD>(buffer.size()), &needed),
        static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(buffer, id);
    EXPECT_EQ(GetPrinterDataW(printer, L"Missing", &type, buffer.data(), 4, &needed),
        static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // The Ex form with "PrinterDriverData" is the same value.
    buffer.assign(id.size(), 0);
    EXPECT_EQ(GetPrinterDataExW(printer, L"PrinterDriverData", L"UniqueID", &type, buffer.data(),
                  static_cast<DWORD>(buffer.size()), &needed),
        static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(buffer, id);
    // A subkey holds values of its own.
    auto three = Dword(3);
    // Uses the same value name as the plain value but another type, so a mix-up of the two keys
    // would show in both type and size.
    ASSERT_EQ(SetPrinterDataExW(printer, L"PrinterDriverData\\Margins", L"UniqueID", REG_DWORD, three.data(), 4),
        ERROR_SUCCESS);
    EXPECT_EQ(GetPrinterDataExW(printer, L"PrinterDriverData\\margins", L"UniqueID", &type, buffer.data(),
                  static_cast<DWORD>(buffer.size()), &needed),
        static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(needed, 4u);
    EXPECT_EQ(type, REG_DWORD);
    // A well-formed subkey that does not exist is "not found"; the malformed names below are a
    // parameter error instead.
    EXPECT_EQ(GetPrinterDataExW(printer, L"PrinterDriverData\\Other", L"UniqueID", &type, buffer.data(), 4, &needed),
        static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    // In turn: a different top key, no key at all, an empty component in the middle, and a leading
    // backslash. Reading and writing must refuse the same names.
    for (const wchar_t* bad : { L"DsSpooler", L"", L"PrinterDriverData\\\\x", L"\\PrinterDriverData" }) {
        SCOPED_TRACE(ToUtf8(bad));
        EXPECT_EQ(SetPrinterDataExW(printer, bad, L"v", REG_DWORD, three.data(), 4),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(GetPrinterDataExW(printer, bad, L"v", &type, buffer.data(), 4, &needed),
            static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    }

    // The second delete finds nothing, yet the value of the same name in Margins is still there
    // for the delete after it.
    EXPECT_EQ(DeletePrinterDataW(printer, L"UniqueID"), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataW(printer, L"UniqueID"), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(DeletePrinterDataExW(printer, L"PrinterDriverData\\Margins", L"UniqueID"),
        static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataExW(printer, L"PrinterDriverData\\Nowhere", L"UniqueID"),
        static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    ClosePrinter(printer);
}

// Goes both ways between the two interfaces: data set through the spooler are read from the
// registry, then a registry value is read back through the spooler.
TEST_F(SpoolerTest, PrinterDataLiveInTheMachineRegistryKey)
{
    HANDLE printer = Open(L"Plotter A", PRINTER_ALL_ACCESS);
    auto id = ToUtf16LeBytes(L"{6F3C}", true);
    ASSERT_EQ(SetPrinterDataW(printer, L"UniqueID", REG_SZ, id.data(), static_cast<DWORD>(id.size())), ERROR_SUCCESS);
    auto flag = std::vector<BYTE> { 1 };
    ASSERT_EQ(SetPrinterDataExW(printer, L"PrinterDriverData\\Pivtray", L"Flag", REG_BINARY, flag.data(), 1),
        ERROR_SUCCESS);

    // As the callers' fall-back reads them.
    HKEY key = nullptr;
    // The path is spelled out here instead of taken from PrinterDataKeyPath, so a change to that
    // helper cannot quietly move the key that callers open by its full name.
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE,
                  L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Plotter A\\PrinterDriverData", 0, KEY_READ,
                  &key),
        ERROR_SUCCESS);
    BYTE buffer[1024] = {};
    // On input size is the capacity of the buffer, on return the number of bytes stored, and only
    // that many are converted below.
    DWORD size = sizeof buffer, type = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"UniqueID", nullptr, &type, buffer, &size), ERROR_SUCCESS);
    EXPECT_EQ(FromUtf16LeBytes(buffer, size), L"{6F3C}");
    RegCloseKey(key);
    RegKey sub;
    ASSERT_EQ(sub.Open(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter A") + L"\\Pivtray", KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(sub.Values().size(), 1u);

    // And a value written there is printer data.
    RegKey writer;
    ASSERT_EQ(writer.Open(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter A"), KEY_WRITE), ERROR_SUCCESS);
    ASSERT_EQ(writer.SetDword(L"Test", 3), ERROR_SUCCESS);
    DWORD needed = 0;
    BYTE value[4] = {};
    EXPECT_EQ(GetPrinterDataW(printer, L"Test", &type, value, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(value[0], 3);
    ClosePrinter(printer);
}

// Two conditions must both hold for a write: the handle was opened with enough access, and the
// caller is an administrator at the time of the call. The first half varies the handle, the second
// half the caller.
TEST_F(SpoolerTest, WritingPrinterDataNeedsTheRightAndTheHandlesAccess)
{
    auto three = Dword(3);
    HANDLE user = Open(L"Plotter A", PRINTER_ACCESS_USE);
    EXPECT_EQ(SetPrinterDataW(user, L"Test", REG_DWORD, three.data(), 4), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    HANDLE admin = Open(L"Plotter A", PRINTER_ALL_ACCESS);
    ASSERT_EQ(SetPrinterDataW(admin, L"Test", REG_DWORD, three.data(), 4), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DeletePrinterDataW(user, L"Test"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    DWORD type = 0, needed = 0;
    BYTE value[4];
    // Reading needs no more than PRINTER_ACCESS_USE, and it also shows that the refused delete
    // left the value in place.
    EXPECT_EQ(GetPrinterDataW(user, L"Test", &type, value, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));

    SetAdministratorOverride(false);
    HANDLE full = Open(L"Plotter A", PRINTER_ALL_ACCESS); // opening still works for anybody
    // The handle admin was opened while writing was allowed and did write. It must be refused now,
    // so the right may not be remembered from the time of opening.
    for (HANDLE h : { admin, full }) {
        EXPECT_EQ(SetPrinterDataW(h, L"Test", REG_DWORD, three.data(), 4), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(SetPrinterDataExW(h, L"PrinterDriverData", L"Test", REG_DWORD, three.data(), 4),
            static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(DeletePrinterDataW(h, L"Test"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
        EXPECT_EQ(DeletePrinterDataExW(h, L"PrinterDriverData", L"Test"), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    }
    // The machine-registry fall-back is closed too.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter A").c_str(), 0, KEY_WRITE, &key),
        ERROR_ACCESS_DENIED);
    EXPECT_EQ(InstallPrinter(TestPrinter(L"Plotter C", false), TestDriver()), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RemovePrinter(L"Plotter A"), ERROR_ACCESS_DENIED);
    // The value set before the override is still readable, so none of the refused deletes took
    // effect.
    EXPECT_EQ(GetPrinterDataW(full, L"Test", &type, value, 4, &needed), static_cast<DWORD>(ERROR_SUCCESS));
    for (HANDLE h : { user, admin, full })
        ClosePrinter(h);
}

TEST_F(SpoolerTest, PrinterNamesNeverReachAnotherPrintersKey)
{
    // A printer name becomes one component of a registry path, so separators and dot names are
    // refused along with the comma, the empty name, control characters and the server form.
    for (const wchar_t* bad : { L"a\\b", L"..", L".", L"x,y", L"", L"tab\there", L"\\\\host\\P" }) {
        SCOPED_TRACE(ToUtf8(bad));
        EXPECT_EQ(InstallPrinter(TestPrinter(bad, false), TestDriver()), ERROR_INVALID_PRINTER_NAME);
    }
    // 221 characters are over the length limit for a name.
    EXPECT_EQ(InstallPrinter(TestPrinter(std::wstring(221, L'p'), false), TestDriver()), ERROR_INVALID_PRINTER_NAME);

    // The line break is cut off because the host name is put into the middle of printer names
    // below.
    std::wstring host = FromUtf8(test::CaptureShell("hostname | tr -d '\\n'"));
    // The names try to climb to another printer, to reach below a printer, to use a foreign
    // server, to add a component after the own host's printer, to leave the printer out, and to
    // leave the host out.
    const std::wstring badNames[] = { L"Plotter A\\..\\Plotter B", L"..\\Plotter B", L"Plotter A\\PrinterDriverData",
        L"\\\\print-server.invalid\\Plotter B", L"\\\\" + host + L"\\Plotter A\\x", L"\\\\" + host,
        L"\\\\\\Plotter B" };
    for (const std::wstring& bad : badNames) {
        SCOPED_TRACE(ToUtf8(bad));
        HANDLE printer = nullptr;
        EXPECT_FALSE(OpenPrinterW(bad.c_str(), &printer, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    }

    // "\\host\printer" of this machine is the printer, and says so at level 4.
    HANDLE printer = Open(L"\\\\" + host + L"\\Plotter A", PRINTER_ALL_ACCESS);
    DWORD needed = 0;
    GetPrinterW(printer, 4, nullptr, 0, &needed);
    std::vector<BYTE> block(needed);
    ASSERT_TRUE(GetPrinterW(printer, 4, block.data(), needed, &needed));
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(block.data());
    EXPECT_EQ(Str(info->pPrinterName), L"\\\\" + host + L"\\Plotter A");
    EXPECT_EQ(Str(info->pServerName), L"\\\\" + host);

    auto one = Dword(1);
    ASSERT_EQ(SetPrinterDataW(printer, L"Via server name", REG_DWORD, one.data(), 4), ERROR_SUCCESS);
    // The key begins with PrinterDriverData and has no empty component, so it is accepted. Its
    // dots are not resolved: the write creates nested keys literally called ".." under Plotter A.
    ASSERT_EQ(SetPrinterDataExW(printer, L"PrinterDriverData\\..\\..\\Plotter B\\PrinterDriverData", L"Escaped",
                  REG_DWORD, one.data(), 4),
        ERROR_SUCCESS);
    ClosePrinter(printer);

    RegKey a, b, dots;
    ASSERT_EQ(a.Open(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter A"), KEY_READ), ERROR_SUCCESS);
    ASSERT_EQ(b.Open(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter B"), KEY_READ), ERROR_SUCCESS);
    // The handle opened with the host name wrote to the same key as the plain name, so both forms
    // mean one printer.
    EXPECT_EQ(a.QueryDword(L"Via server name"), 1u);
    EXPECT_TRUE(b.Values().empty());
    EXPECT_TRUE(b.SubkeyNames().empty());
    // ".." is a key name like any other, below Plotter A's data.
    ASSERT_EQ(dots.Open(a.get(), L"..\\..\\Plotter B\\PrinterDriverData", KEY_READ), ERROR_SUCCESS);
    EXPECT_EQ(dots.QueryDword(L"Escaped"), 1u);
}

TEST_F(SpoolerTest, InstallAndRemoveKeepPrintersAndKeysTogether)
{
    // Names are compared without case, so this would be a second Plotter A.
    EXPECT_EQ(InstallPrinter(TestPrinter(L"PLOTTER A", false), TestDriver()), ERROR_PRINTER_ALREADY_EXISTS);
    PrinterInfo mismatch = TestPrinter(L"Plotter C", false);
    mismatch.driverName = L"Another";
    EXPECT_EQ(InstallPrinter(mismatch, TestDriver()), ERROR_INVALID_PARAMETER);
    DriverInfo noData = TestDriver();
    noData.dataFile.clear();
    EXPECT_EQ(InstallPrinter(TestPrinter(L"Plotter C", false), noData), ERROR_INVALID_PARAMETER);

    // Lists the printers anew on each call, so the checks below see the state at that moment. The
    // first one also shows that the refused installs left no Plotter C behind.
    auto names = [] {
        std::vector<std::wstring> out;
        for (const auto& p : ListPrinters())
            out.push_back(p.name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::wstring> { L"Plotter A", L"Plotter B" }));
    ASSERT_TRUE(FindPrinter(L"plotter b"));
    EXPECT_FALSE(FindPrinter(L"plotter b")->devMode);
    // The name "x" does not matter, as the DEVMODE pattern does not depend on it.
    EXPECT_EQ(FindPrinter(L"Plotter A")->devMode, TestPrinter(L"x", true).devMode);

    // Kept open across the removal on purpose, to see what a handle does once its printer is gone.
    HANDLE printer = Open(L"Plotter A", PRINTER_ALL_ACCESS);
    auto one = Dword(1);
    ASSERT_EQ(SetPrinterDataW(printer, L"Old", REG_DWORD, one.data(), 4), ERROR_SUCCESS);
    ASSERT_EQ(RemovePrinter(L"plotter a"), ERROR_SUCCESS);
    EXPECT_EQ(RemovePrinter(L"Plotter A"), ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(names(), (std::vector<std::wstring> { L"Plotter B" }));

    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterW(printer, 2, nullptr, 0, &needed)) << "a handle of a removed printer";
    // The error names the printer and not the handle: the handle itself is still open and is
    // closed normally below.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    ClosePrinter(printer);
    HANDLE again = nullptr;
    EXPECT_FALSE(OpenPrinterW(L"Plotter A", &again, nullptr));
    RegKey key;
    // The whole key of the printer is gone, not just the data key under it.
    EXPECT_EQ(key.Open(HKEY_LOCAL_MACHINE, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Plotter A", KEY_READ),
        ERROR_FILE_NOT_FOUND);
    EXPECT_TRUE(FindPrinterDriver(L"QEL Plotter Driver")) << "drivers stay";

    // A printer added again starts without the old data.
    ASSERT_EQ(InstallPrinter(TestPrinter(L"Plotter A", false), TestDriver()), ERROR_SUCCESS);
    ASSERT_EQ(key.Open(HKEY_LOCAL_MACHINE, PrinterDataKeyPath(L"Plotter A"), KEY_READ), ERROR_SUCCESS);
    EXPECT_TRUE(key.Values().empty());
    // The order is that of adding, so the printer that was removed and added again now comes last.
    EXPECT_EQ(names(), (std::vector<std::wstring> { L"Plotter B", L"Plotter A" }));

    PrinterHandle handle;
    ASSERT_EQ(handle.Open(L"Plotter A"), ERROR_SUCCESS);
    auto info = GetPrinterInfo(handle.get());
    ASSERT_TRUE(info);
    EXPECT_EQ(info->portName, L"FILE:");
    EXPECT_EQ(handle.Open(L"Nothing"), ERROR_INVALID_PRINTER_NAME);
}

TEST_F(SpoolerTest, RowsThatCouldNotHaveBeenAddedAreNoPrinters)
{
    // A store edited by hand: a name with a separator, an oversized DEVMODE.
    std::string db = "sqlite3 '" + m_root.path().string() + "/store.db' ";
    // Four backslashes in the source are two in the string, and the shell's double quotes reduce
    // them to one, so the stored name is Plotter A\x. The fold column holds the upper-case form of
    // the name and is changed with it, so the row stays consistent apart from the separator.
    ASSERT_EQ(test::RunShell(db + "\"UPDATE printers SET name = 'Plotter A\\\\x', fold = 'PLOTTER A\\\\X'"
                                  " WHERE name = 'Plotter A'\""),
        0);
    ASSERT_EQ(test::RunShell(db + "\"UPDATE printers SET devmode = zeroblob(200000) WHERE name = 'Plotter B'\""), 0);
    auto printers = ListPrinters();
    ASSERT_EQ(printers.size(), 1u);
    // The two rows are treated differently: a bad name hides the whole printer, while an oversized
    // DEVMODE is dropped and the printer stays usable without one.
    EXPECT_EQ(printers[0].name, L"Plotter B");
    EXPECT_FALSE(printers[0].devMode);
    HANDLE printer = nullptr;
    EXPECT_FALSE(OpenPrinterW(L"Plotter A\\x", &printer, nullptr));
}
