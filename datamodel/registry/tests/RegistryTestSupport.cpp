/*
 * Gives each test a registry store of its own, installs printers in it and reads or writes the
 * stored bytes directly through RegKey. SetUp creates the temporary root before it initialises the
 * store, and TearDown drops that root. The shared and per-user accessors build a path and hand it
 * to the same small helpers, differing in the root key. The administrator override lives outside
 * the fixture, so code that turns it on also resets it.
 */
#include "RegistryTestSupport.h"

#include "foundation/LogClient.h"
#include "plat/Store.h"
#include "plat/Text.h"

// The test program stands for the data-model library.
QEL_LOG_CLIENT_MODULE_ID(16)

using namespace plat;

namespace regtest {

Bytes MakeBytes(std::initializer_list<int> values)
{
    Bytes bytes;
    // The cast keeps the low eight bits, so 255 and -1 both become 0xFF.
    for (int value : values)
        bytes.push_back(static_cast<BYTE>(value));
    return bytes;
}

Bytes Utf16(const std::wstring& text, bool withTerminator) { return ToUtf16LeBytes(text, withTerminator); }

std::wstring TextOf(const Bytes& bytes) { return FromUtf16LeBytes(bytes.data(), bytes.size()); }

void PrinterTest::SetUp()
{
    SetAdministratorOverride(std::nullopt);
    m_root.emplace();
    ASSERT_EQ(InitStore(), ERROR_SUCCESS);
}

void PrinterTest::TearDown()
{
    SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

std::wstring PrinterTest::AddPrinter(const wchar_t* uniqueId)
{
    // The counter runs on through the process although the store is new for each test: if one test
    // gets "Plotter 1", the next gets "Plotter 2".
    static int counter = 0;
    std::wstring name = L"Plotter " + std::to_wstring(++counter);
    DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = L"/opt/qel/model.xml";
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    PrinterInfo printer;
    printer.name = name;
    printer.portName = L"FILE:";
    printer.driverName = driver.name;
    SetAdministratorOverride(true);
    LONG status = InstallPrinter(printer, driver);
    if (status == ERROR_SUCCESS && uniqueId)
        SetShared(name, L"UniqueID", Utf16(uniqueId, true), REG_SZ);
    // This clears the override instead of restoring an earlier one, so a test that needs its own
    // override must set it after adding its printers.
    SetAdministratorOverride(std::nullopt);
    // ASSERT_EQ would need a void function; a failed installation is recorded here and the name is
    // still returned.
    EXPECT_EQ(status, ERROR_SUCCESS);
    return name;
}

namespace {

std::wstring DataPath(const std::wstring& printer, const std::wstring& subkey)
{
    std::wstring path = PrinterDataKeyPath(printer);
    if (!subkey.empty())
        path += L"\\" + subkey;
    return path;
}

// A key that cannot be opened and a value that cannot be read both give nullopt; UserKeyExists
// tells them apart for the per-user store.
std::optional<StoredValue> Query(HKEY root, const std::wstring& path, const std::wstring& name)
{
    RegKey key;
    if (key.Open(root, path, KEY_READ) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value;
    if (key.QueryValue(name, &value.type, value.data) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

// A failed assertion leaves this helper only, so SetShared still resets the override afterwards.
void Set(HKEY root, const std::wstring& path, const std::wstring& name, const Bytes& data, DWORD type)
{
    RegKey key;
    ASSERT_EQ(key.Create(root, path, KEY_ALL_ACCESS), ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue(name, type, data.data(), data.size()), ERROR_SUCCESS);
}

// A key that cannot be opened gives an empty list, just like a key without values.
std::vector<std::wstring> Names(HKEY root, const std::wstring& path)
{
    RegKey key;
    std::vector<std::wstring> names;
    if (key.Open(root, path, KEY_READ) != ERROR_SUCCESS)
        return names;
    for (const auto& value : key.Values())
        names.push_back(value.name);
    return names;
}

} // namespace

std::optional<StoredValue> PrinterTest::Shared(const std::wstring& printer, const std::wstring& name,
    const std::wstring& subkey)
{
    return Query(HKEY_LOCAL_MACHINE, DataPath(printer, subkey), name);
}

void PrinterTest::SetShared(const std::wstring& printer, const std::wstring& name, const Bytes& data, DWORD type,
    const std::wstring& subkey)
{
    auto previous = IsAdministrator();
    SetAdministratorOverride(true);
    Set(HKEY_LOCAL_MACHINE, DataPath(printer, subkey), name, data, type);
    SetAdministratorOverride(previous);
}

std::vector<std::wstring> PrinterTest::SharedNames(const std::wstring& printer)
{
    return Names(HKEY_LOCAL_MACHINE, DataPath(printer, L""));
}

// "{A}" with subkey "UserName" gives Printers\Information\qPrint\{A}\UserName; an empty part is
// left out together with its backslash.
std::wstring PrinterTest::UserKey(const std::wstring& uniqueId, const std::wstring& subkey)
{
    std::wstring path = L"Printers\\Information\\qPrint";
    if (!uniqueId.empty())
        path += L"\\" + uniqueId;
    if (!subkey.empty())
        path += L"\\" + subkey;
    return path;
}

std::optional<StoredValue> PrinterTest::User(const std::wstring& uniqueId, const std::wstring& name,
    const std::wstring& subkey)
{
    return Query(HKEY_CURRENT_USER, UserKey(uniqueId, subkey), name);
}

void PrinterTest::SetUser(const std::wstring& uniqueId, const std::wstring& name, const Bytes& data, DWORD type,
    const std::wstring& subkey)
{
    Set(HKEY_CURRENT_USER, UserKey(uniqueId, subkey), name, data, type);
}

std::vector<std::wstring> PrinterTest::UserNames(const std::wstring& uniqueId, const std::wstring& subkey)
{
    return Names(HKEY_CURRENT_USER, UserKey(uniqueId, subkey));
}

bool PrinterTest::UserKeyExists(const std::wstring& uniqueId, const std::wstring& subkey)
{
    RegKey key;
    return key.Open(HKEY_CURRENT_USER, UserKey(uniqueId, subkey), KEY_READ) == ERROR_SUCCESS;
}

} // namespace regtest
