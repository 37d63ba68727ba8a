/*
 * Gives each test a platform root of its own and the built driver events library, and helps it
 * install printers and read back their stored data. SetUp creates the root before loading the
 * library, and TearDown undoes this in reverse. The free functions build paths and shell arguments
 * for the tests.
 */
#include "MuiTestSupport.h"

#include "plat/Administrator.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "foundation/LogClient.h"

// The registry services log as the driver library does.
QEL_LOG_CLIENT_MODULE_ID(9)

namespace muitest {

fs::path ModelDocument(const std::string& model)
{
    return fs::path(QEL_SOURCE_DIR) / "data" / "printers" / (model + ".xml");
}

// Wraps the text in single quotes for a shell. A quote inside closes the string, adds an escaped
// quote and opens it again: it's becomes 'it'\''s'.
std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

std::string BinProgram(const std::string& name)
{
    return (fs::path(QEL_BIN_DIR) / name).string();
}

void MuiTest::SetUp()
{
    m_root.emplace();
    const std::wstring path = plat::FromUtf8(BinProgram("qelkpx2mui.so"));
    m_library = plat::LoadLibraryExW(path.c_str(), 0);
    ASSERT_NE(m_library, nullptr);
}

void MuiTest::TearDown()
{
    // The handle is null if loading failed in SetUp, as TearDown runs even then.
    if (m_library)
        plat::FreeLibrary(m_library);
    // Clears an override that a test may have set, so that it doesn't carry over into the next
    // one.
    plat::SetAdministratorOverride(std::nullopt);
    m_root.reset();
}

std::wstring MuiTest::AddPrinter(const std::wstring& name, const std::string& model, const std::wstring& port,
    const std::wstring& location)
{
    plat::DriverInfo driver;
    // One driver per model: installing a printer replaces its driver of the same name.
    driver.name = L"qelkpx2 Driver " + plat::FromUtf8(model);
    driver.driverPath = plat::FromUtf8(BinProgram("qelkpx2.so"));
    driver.dataFile = plat::FromUtf8(ModelDocument(model).string());
    driver.configFile = plat::FromUtf8(BinProgram("qelkpx2mui.so"));
    plat::PrinterInfo printer;
    printer.name = name;
    printer.portName = port;
    printer.location = location;
    printer.driverName = driver.name;
    // A failed installation is recorded without ending the test, and the name is returned all the
    // same.
    EXPECT_EQ(plat::InstallPrinter(printer, driver), plat::ERROR_SUCCESS);
    return name;
}

std::optional<std::vector<std::uint8_t>> MuiTest::DataIfAny(const std::wstring& printer, const std::wstring& value)
{
    plat::PrinterHandle handle;
    if (handle.Open(printer) != plat::ERROR_SUCCESS)
        return std::nullopt;
    plat::DWORD type = 0, needed = 0;
    // This call, without a buffer, asks for the size. Errors other than a missing value are left
    // for the second call to report.
    if (plat::GetPrinterDataW(handle.get(), value.c_str(), &type, nullptr, 0, &needed) == plat::ERROR_FILE_NOT_FOUND)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(needed);
    if (plat::GetPrinterDataW(handle.get(), value.c_str(), &type, bytes.data(), needed, &needed) != plat::ERROR_SUCCESS)
        return std::nullopt;
    bytes.resize(needed);
    return bytes;
}

// Folds a missing value into an empty one; DataIfAny keeps them apart.
std::vector<std::uint8_t> MuiTest::Data(const std::wstring& printer, const std::wstring& value)
{
    return DataIfAny(printer, value).value_or(std::vector<std::uint8_t> {});
}

} // namespace muitest
