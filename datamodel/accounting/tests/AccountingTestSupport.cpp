/*
 * Gives each test a printer in a temporary store, plus helpers that build account-logic XML and
 * call xmllint, iconv and md5sum through the shell. SetUp raises the administrator override just
 * for installing the printer and writing its UniqueID; the stored-value helpers then reach the
 * user's registry key through that same id. Install loads the placeholder library from the test's
 * folder, and TearDown frees it before the temporary root goes.
 */
#include "AccountingTestSupport.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unistd.h>

#include "dmtest/ChildLog.h"
#include "foundation/LogClient.h"
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Spooler.h"
#include "plat/Store.h"
#include "plat/Text.h"

// The test program names the document processor's module id: run as "qelkpx2dp" beside the
// logging library it logs for real; run as itself, logging stays off.
QEL_LOG_CLIENT_MODULE_ID(10)

namespace acctest {

namespace {

const fs::path kBccomDir = fs::path(QEL_TEST_BIN_DIR) / "bccom";

std::string Quote(const std::string& text)
{
    std::string out = "'";
    // A quote closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

std::wstring UserKey()
{
    // Built from the id that SetUp stores as UniqueID; the printer's name plays no part.
    return std::wstring(L"Printers\\Information\\qPrint\\") + AccountingTest::kUniqueId;
}

} // namespace

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::wstring Wide(const fs::path& path)
{
    return plat::FromUtf8(path.string());
}

std::string Md5sum(const std::string& utf8, const char* encoding)
{
    static int counter = 0;
    // The process id keeps parallel runs apart, the counter keeps calls within one run apart.
    const fs::path input
        = fs::temp_directory_path() / ("md5-" + std::to_string(::getpid()) + "-" + std::to_string(++counter) + ".txt");
    WriteFile(input, utf8);
    // The text travels in a file, so the shell never interprets it. md5sum prints a file name
    // after the digest, and cut keeps the 32 digits.
    std::string out = plat::test::CaptureShell("iconv -f UTF-8 -t " + std::string(encoding) + " < " + Quote(input.string())
        + " | md5sum | cut -c1-32");
    fs::remove(input);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

bool ValidatesAgainst(const fs::path& document, const char* schema)
{
    // The result is false for any nonzero status, so also when xmllint cannot run; its messages
    // are dropped.
    return plat::test::RunShell("xmllint --noout --nonet --schema " + Quote((kTestSources / schema).string()) + " "
               + Quote(document.string()) + " 2>/dev/null")
        == 0;
}

std::string AccountLogic(const std::string& ticket, const std::string& fields)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<accountlogic>" + ticket + fields + "</accountlogic>\n";
}

std::string FieldItem(const std::string& id, const std::string& type, const std::string& required,
    const std::string& metadata, const std::string& extraAttributes)
{
    // Parts go in unescaped, which lets a test pass broken markup. Extra attributes must bring
    // their own leading blank.
    return "<field id=\"" + id + "\" type=\"" + type + "\" required=\"" + required + "\"" + extraAttributes
        + "><caption>" + id + " caption</caption>" + metadata + "</field>";
}

void AccountingTest::SetUp()
{
    plat::SetAdministratorOverride(std::nullopt);
    m_root.emplace();
    ASSERT_EQ(plat::InitStore(), plat::ERROR_SUCCESS);
    static int counter = 0;
    m_printer = L"Fixture plotter " + std::to_wstring(++counter);
    plat::DriverInfo driver;
    driver.name = L"QEL Plotter Driver";
    driver.driverPath = L"/opt/qel/qelkpx2.so";
    driver.dataFile = L"/opt/qel/model.xml";
    driver.configFile = L"/opt/qel/qelkpx2mui.so";
    plat::PrinterInfo info;
    info.name = m_printer;
    info.portName = L"FILE:";
    info.driverName = driver.name;
    // A failing assertion below returns with the override still on; TearDown runs even then and
    // clears it.
    plat::SetAdministratorOverride(true);
    ASSERT_EQ(plat::InstallPrinter(info, driver), plat::ERROR_SUCCESS);
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(m_printer), plat::KEY_ALL_ACCESS),
        plat::ERROR_SUCCESS);
    ASSERT_EQ(key.SetString(L"UniqueID", kUniqueId), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
    m_folder = m_root->path() / "drv";
}

void AccountingTest::TearDown()
{
    // Null when the test never called Install. The library file lies under m_root, so it is
    // unloaded before the root is reset.
    if (m_placeholder)
        plat::FreeLibrary(m_placeholder);
    m_placeholder = nullptr;
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

void AccountingTest::Install()
{
    fs::create_directories(m_folder);
    fs::copy_file(kBccomDir / "placeholder" / "qelkpx2dm.so", m_folder / "qelkpx2dm.so",
        fs::copy_options::overwrite_existing);
    fs::copy_file(kBccomDir / "qelkpx2bccom.so", m_folder / "qelkpx2bccom.so", fs::copy_options::overwrite_existing);
    // The name asked for ends in .dll while the copied file ends in .so; the load depends on the
    // plat loader mapping one to the other.
    m_placeholder = plat::LoadLibraryExW(Wide(m_folder / "qelkpx2dm.dll").c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(m_placeholder, nullptr);
}

std::wstring AccountingTest::Document(const std::string& name, const std::string& text)
{
    const fs::path path = tmp() / name;
    WriteFile(path, text);
    return Wide(path);
}

std::optional<std::string> AccountingTest::StoredValue() const
{
    plat::RegKey key;
    if (key.Open(plat::HKEY_CURRENT_USER, UserKey(), plat::KEY_READ) != plat::ERROR_SUCCESS)
        return std::nullopt;
    plat::DWORD type = 0;
    std::vector<plat::BYTE> data;
    // A missing key, a missing value and a type other than REG_BINARY all give nullopt; a present
    // but empty value gives an empty string.
    if (key.QueryValue(L"Accounting", &type, data) != plat::ERROR_SUCCESS || type != plat::REG_BINARY)
        return std::nullopt;
    return std::string(data.begin(), data.end());
}

void AccountingTest::SetStoredValue(const std::string& bytes) const
{
    plat::RegKey key;
    ASSERT_EQ(key.Create(plat::HKEY_CURRENT_USER, UserKey(), plat::KEY_ALL_ACCESS), plat::ERROR_SUCCESS);
    ASSERT_EQ(key.SetValue(L"Accounting", plat::REG_BINARY, bytes.data(), bytes.size()), plat::ERROR_SUCCESS);
}

void AccountingTest::RemoveUniqueId() const
{
    plat::SetAdministratorOverride(true);
    plat::RegKey key;
    ASSERT_EQ(key.Open(plat::HKEY_LOCAL_MACHINE, plat::PrinterDataKeyPath(printer()), plat::KEY_ALL_ACCESS),
        plat::ERROR_SUCCESS);
    ASSERT_EQ(key.DeleteValue(L"UniqueID"), plat::ERROR_SUCCESS);
    plat::SetAdministratorOverride(std::nullopt);
}

bool IsChildRun()
{
    // Presence alone counts, so an empty value also marks a child run.
    return std::getenv("QEL_ACCOUNTING_CHILD") != nullptr;
}

std::vector<std::string> ChildLogLines(const std::string& test)
{
    plat::test::TempRoot root;
    return dmtest::ChildLogLines(root, "QEL_ACCOUNTING_CHILD=1", test);
}

} // namespace acctest
