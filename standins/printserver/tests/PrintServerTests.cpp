// A printer shared by a print server: the stand-in serves a second platform root on 127.0.0.5,
// and this process's root reaches its registry and printer as "\\127.0.0.5\Plotter".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "plat/Registry.h"
#include "plat/RemoteStore.h"
#include "plat/SpoolJobs.h"
#include "plat/Spooler.h"
#include "plat/Text.h"
#include "plat/test/ScopedEnv.h"
#include "plat/test/TempRoot.h"
#include "device/IUserConfig.h"
#include "dmtest/ChildLog.h"
#include "foundation/LogClient.h"
#include "model/DataModel.h"
#include "plat/Loader.h"
#include "roots/IPrintSettings.h"
#include "settings/IPrinterConfig.h"
#include "standin/PrintServer.h"
#include "registry/RegistryOperationFailure.h"
#include "registry/RegistryOperations.h"
#include "registry/RegistryStampBehaviorService.h"

// The test program logs as the document processor when it runs as one (a child run of its own).
QEL_LOG_CLIENT_MODULE_ID(10)

namespace fs = std::filesystem;
using testing_support::ScopedEnv;

namespace {

const std::string kBin = QEL_BIN_DIR;
const wchar_t* const kShared = L"\\\\127.0.0.5\\Plotter";
// The driver's data model library, loaded by path as its callers load it, with the two entries
// they call; freed when it goes.
struct DataModelLibrary {
    using Convert = plat::BOOL (*)(const wchar_t*, const plat::DEVMODEW*, plat::DEVMODEW*, plat::LONG*, plat::DWORD);
    using GetClassFn = vexa::IDataModel* (*)(const wchar_t*);
    plat::HMODULE module { nullptr };
    Convert convert { nullptr };
    GetClassFn getClass { nullptr };
    DataModelLibrary()
        : module(
            plat::LoadLibraryExW(plat::FromUtf8(kBin + "/qelkpx2dm.dll").c_str(), plat::LOAD_WITH_ALTERED_SEARCH_PATH))
    {
        if (!module)
            return;
        convert = reinterpret_cast<Convert>(plat::GetProcAddress(module, "XWBConvertDevMode"));
        getClass = reinterpret_cast<GetClassFn>(plat::GetProcAddress(module, "GetClass"));
    }
    ~DataModelLibrary()
    {
        if (module)
            plat::FreeLibrary(module);
    }
    DataModelLibrary(const DataModelLibrary&) = delete;
    DataModelLibrary& operator=(const DataModelLibrary&) = delete;
};

const wchar_t* const kDataKey = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\Plotter\\PrinterDriverData";

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::wstring Level4Name(plat::HANDLE printer, std::wstring* server)
{
    plat::DWORD needed = 0;
    EXPECT_FALSE(plat::GetPrinterW(printer, 4, nullptr, 0, &needed));
    std::vector<plat::BYTE> buffer(needed);
    EXPECT_TRUE(plat::GetPrinterW(printer, 4, buffer.data(), needed, &needed));
    const auto* info = reinterpret_cast<const plat::PRINTER_INFO_4W*>(buffer.data());
    *server = info->pServerName ? info->pServerName : L"";
    return info->pPrinterName ? info->pPrinterName : L"";
}

class SharedPrinter : public ::testing::Test {
protected:
    plat::test::TempRoot m_local;
    standin::PrintServer m_server { m_local.path().parent_path() / (m_local.path().filename().string() + "-server") };
    std::optional<ScopedEnv> m_port;
    void SetUp() override
    {
        ASSERT_GT(m_server.Port(), 0) << "the print server did not start";
        m_port.emplace("QEL_PRINT_SERVER_PORT", std::to_string(m_server.Port()).c_str());
        ASSERT_EQ(plat::test::RunShell("QEL_PLATFORM_ROOT=" + Quote(m_local.path().string()) + " "
                      + Quote(kBin + "/qelplat") + " init >/dev/null"),
            0);
    }
};

} // namespace

// Added on the server, the printer is listed in its registry, read and printed to from here.
TEST_F(SharedPrinter, ListedReadAndPrintedToByItsServerName)
{
    plat::HKEY machine = nullptr;
    ASSERT_EQ(plat::RegConnectRegistryW(L"\\\\127.0.0.5", plat::HKEY_LOCAL_MACHINE, &machine), plat::ERROR_SUCCESS);
    {
        plat::RegKey printers;
        ASSERT_EQ(printers.Open(machine, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers", plat::KEY_READ),
            plat::ERROR_SUCCESS);
        EXPECT_EQ(printers.SubkeyNames(), std::vector<std::wstring> { L"Plotter" });
        plat::RegKey data;
        ASSERT_EQ(data.Open(machine, kDataKey, plat::KEY_READ), plat::ERROR_SUCCESS);
        EXPECT_EQ(data.QueryString(L"HostName"), std::optional<std::wstring>(L"plotter-7.example"));
        ASSERT_EQ(data.Values().size(), 2u);
        EXPECT_EQ(data.Values().front().name, L"HostName");
        // The size rules of a local key hold for a remote one.
        plat::DWORD size = 2;
        plat::BYTE small[2];
        EXPECT_EQ(plat::RegQueryValueExW(data.get(), L"HostName", nullptr, nullptr, small, &size), plat::ERROR_MORE_DATA);
        EXPECT_EQ(size, 2 * (std::wstring(L"plotter-7.example").size() + 1));
        EXPECT_EQ(plat::RegQueryValueExW(data.get(), L"Missing", nullptr, nullptr, nullptr, &size),
            plat::ERROR_FILE_NOT_FOUND);
        plat::RegKey missing;
        EXPECT_EQ(missing.Open(machine, L"SYSTEM\\Nothing", plat::KEY_READ), plat::ERROR_FILE_NOT_FOUND);
    }
    // Calls without a remote form are refused, never run on this machine's keys instead.
    EXPECT_EQ(plat::RegDeleteTreeW(machine, L"SYSTEM"), plat::ERROR_NOT_SUPPORTED);
    const plat::DWORD three = 3;
    EXPECT_EQ(plat::RegSetKeyValueW(machine, L"SYSTEM\\Elsewhere", L"Test", plat::REG_DWORD, &three, sizeof three),
        plat::ERROR_NOT_SUPPORTED);
    EXPECT_EQ(plat::RegCloseKey(machine), plat::ERROR_SUCCESS);

    // The spooler: open, read its information and data, print.
    plat::HANDLE printer = nullptr;
    ASSERT_TRUE(plat::OpenPrinterW(kShared, &printer, nullptr)) << plat::GetLastError();
    std::wstring server;
    EXPECT_EQ(Level4Name(printer, &server), kShared);
    EXPECT_EQ(server, L"\\\\127.0.0.5");
    const std::optional<plat::PrinterInfo> info = plat::GetPrinterInfo(printer);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->driverName, L"qelkpx2 Driver");
    EXPECT_TRUE(info->attributes & plat::PRINTER_ATTRIBUTE_NETWORK);
    const std::optional<plat::DriverInfo> driver = plat::GetPrinterDriverInfo(printer);
    ASSERT_TRUE(driver);
    EXPECT_EQ(driver->name, L"qelkpx2 Driver");
    EXPECT_EQ(fs::path(driver->dataFile).filename(), "model.xml");
    plat::DWORD type = 0, needed = 0;
    EXPECT_EQ(plat::GetPrinterDataW(printer, L"HostName", &type, nullptr, 0, &needed), plat::ERROR_MORE_DATA);
    std::vector<plat::BYTE> host(needed);
    EXPECT_EQ(plat::GetPrinterDataW(printer, L"HostName", &type, host.data(), needed, &needed), plat::ERROR_SUCCESS);
    EXPECT_EQ(type, plat::REG_SZ);
    EXPECT_EQ(plat::FromUtf16LeBytes(host.data(), host.size() - 2), L"plotter-7.example");

    std::wstring document = L"Plan.plt";
    plat::DOC_INFO_1W doc { document.data(), nullptr, nullptr };
    ASSERT_NE(plat::StartDocPrinterW(printer, 1, reinterpret_cast<plat::BYTE*>(&doc)), 0u);
    const std::string bytes = "IN;SP1;PU0,0;PD1000,1000;";
    plat::DWORD written = 0;
    ASSERT_TRUE(plat::WritePrinter(printer, bytes.data(), static_cast<plat::DWORD>(bytes.size()), &written));
    EXPECT_EQ(written, bytes.size());
    ASSERT_TRUE(plat::EndDocPrinter(printer)) << plat::GetLastError();
    EXPECT_TRUE(plat::ClosePrinter(printer));
    std::ifstream delivered(m_server.Output(), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(delivered), {}), bytes);
    // Nothing of it is on this machine.
    EXPECT_TRUE(plat::ListPrinters().empty());

    // The data model's registry operations reach the printer's key on the server as "Plotter".
    RegistryOperations operations(kShared);
    EXPECT_TRUE(operations.IsRemotePrinter());
    plat::RegKey key = operations.OpenPrinterKey(false, nullptr);
    ASSERT_NE(key.get(), nullptr);
    EXPECT_EQ(key.QueryString(L"HostName"), std::optional<std::wstring>(L"plotter-7.example"));
}

// An unknown printer, a host where nobody listens, a server that stops answering and one
// killed in the middle of a call: each call ends within its deadline with its error.
TEST_F(SharedPrinter, UnreachableServersEndTheCallInItsTimeOut)
{
    ScopedEnv timeout("QEL_PRINT_SERVER_TIMEOUT_MS", "1500");
    plat::HANDLE printer = nullptr;
    EXPECT_FALSE(plat::OpenPrinterW(L"\\\\127.0.0.5\\Nobody", &printer, nullptr));
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_PRINTER_NAME));
    EXPECT_FALSE(plat::OpenPrinterW(L"\\\\127.0.0.6\\Plotter", &printer, nullptr));
    EXPECT_EQ(plat::GetLastError(), static_cast<plat::DWORD>(plat::ERROR_INVALID_PRINTER_NAME));
    plat::HKEY machine = nullptr;
    EXPECT_EQ(plat::RegConnectRegistryW(L"\\\\127.0.0.6", plat::HKEY_LOCAL_MACHINE, &machine), plat::ERROR_BAD_NETPATH);
    EXPECT_EQ(plat::RegConnectRegistryW(L"\\\\plotserver", plat::HKEY_LOCAL_MACHINE, &machine), plat::ERROR_BAD_NETPATH);

    ASSERT_TRUE(plat::OpenPrinterW(kShared, &printer, nullptr));
    ASSERT_EQ(plat::RegConnectRegistryW(L"\\\\127.0.0.5", plat::HKEY_LOCAL_MACHINE, &machine), plat::ERROR_SUCCESS);
    plat::RegKey data;
    ASSERT_EQ(data.Open(machine, kDataKey, plat::KEY_READ), plat::ERROR_SUCCESS);

    // Stopped: the connection is taken by the system, never answered.
    m_server.Stop();
    const auto start = std::chrono::steady_clock::now();
    plat::DWORD type = 0, needed = 0;
    EXPECT_EQ(plat::GetPrinterDataW(printer, L"HostName", &type, nullptr, 0, &needed), plat::ERROR_SEM_TIMEOUT);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(1400));
    EXPECT_LT(waited, std::chrono::milliseconds(6000));

    // Killed while a call waits for it: the call ends, with an error, within its deadline.
    auto pending = std::async(std::launch::async, [&data] { return data.QueryString(L"HostName"); });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    m_server.Kill();
    ASSERT_EQ(pending.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(pending.get(), std::nullopt);
    std::vector<plat::BYTE> value;
    EXPECT_EQ(data.QueryValue(L"HostName", &type, value), plat::ERROR_BAD_NETPATH);

    // The data model sees its registry failure.
    RegistryOperations operations(kShared);
    plat::BYTE buffer[64];
    plat::DWORD size = sizeof buffer;
    EXPECT_THROW(operations.ReadShared(L"HostName", buffer, &size), RegistryOperationFailure);
    EXPECT_TRUE(plat::ClosePrinter(printer));
    EXPECT_EQ(plat::RegCloseKey(machine), plat::ERROR_SUCCESS);
}

// The data model of the driver, loaded as its callers load it, on the shared printer: the user
// configuration answers that the printer is remote (what the dialog's remote-printer check box
// follows) and the printer's settings document comes through the server's driver.
TEST_F(SharedPrinter, TheDataModelTakesTheSharedPrinterForARemoteOne)
{
    const DataModelLibrary library;
    ASSERT_NE(library.module, nullptr);
    ASSERT_TRUE(library.convert && library.getClass);
    std::vector<std::uint8_t> devMode(65536);
    plat::LONG size = static_cast<plat::LONG>(devMode.size());
    EXPECT_TRUE(library.convert(kShared, nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4));
    vexa::IDataModel* model = library.getClass(kShared);
    ASSERT_NE(model, nullptr);
    vexa::IPrinterConfig* config = model->CreatePrinterConfig(false, false, false, false);
    ASSERT_NE(config, nullptr);
    ASSERT_NE(config->GetUserConfig(), nullptr);
    EXPECT_TRUE(config->GetUserConfig()->IsRemotePrinter());
    model->Release();
}

// The child runs of SharedPrinterWrites.AFailedWriteIsLogged, on the parent's root: writes to
// the shared printer while its server answers and after it stopped answering (1); after it
// stopped, with the printer open (2) and without it (3), so that the write test itself cannot
// reach the server; the data model's print settings written back after it stopped (4).
TEST(SharedPrinterWrites, ChildRun)
{
    const char* child = std::getenv("QEL_SHARED_WRITE_CHILD");
    if (!child)
        GTEST_SKIP() << "the child run of AFailedWriteIsLogged";
    const fs::path root = std::getenv("QEL_PLATFORM_ROOT");
    standin::PrintServer server(root.parent_path() / (root.filename().string() + "-server"));
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    ScopedEnv port("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str());
    ScopedEnv timeout("QEL_PRINT_SERVER_TIMEOUT_MS", "1000");
    const plat::BYTE units[] = { 1, 0, 0, 0 };
    if (std::string(child) == "3") {
        server.Stop();
        RegistryOperations operations(kShared);
        EXPECT_THROW(
            operations.WriteShared(L"Units", units, sizeof units, nullptr, plat::REG_BINARY), RegistryOperationFailure);
        // A service asked whether it may write the printer data is told no.
        RegistryStampBehaviorService stamps(kShared, nullptr);
        EXPECT_FALSE(stamps.CanWriteSharedData());
        return;
    }
    if (std::string(child) == "4") {
        // The data model's print settings written back after the server went: the DEVMODE is
        // written, the printer data that goes with it is logged as not written.
        const DataModelLibrary library;
        ASSERT_NE(library.module, nullptr);
        ASSERT_TRUE(library.convert && library.getClass);
        std::vector<std::uint8_t> devMode(65536);
        plat::LONG size = static_cast<plat::LONG>(devMode.size());
        ASSERT_TRUE(library.convert(kShared, nullptr, reinterpret_cast<plat::DEVMODEW*>(devMode.data()), &size, 4));
        devMode.resize(static_cast<std::size_t>(size));
        vexa::IDataModel* model = library.getClass(kShared);
        ASSERT_NE(model, nullptr);
        model->CreatePrinterConfig(false, false, false, false);
        vexa::IPrintSettings* settings
            = model->CreatePrintSettings(reinterpret_cast<const plat::DEVMODEW*>(devMode.data()));
        server.Stop();
        EXPECT_NO_THROW(settings->ToDevMode(std::as_writable_bytes(std::span(devMode))));
        model->Release();
        return;
    }
    RegistryOperations operations(kShared);
    if (std::string(child) == "2") {
        server.Stop();
        operations.WriteShared(L"Units", units, sizeof units, nullptr, plat::REG_BINARY);
        operations.WriteShared(L"StampBehavior", units, 1, nullptr, plat::REG_BINARY);
        return;
    }
    operations.WriteShared(L"Units", units, sizeof units, nullptr, plat::REG_BINARY);
    plat::BYTE read[4] = {};
    plat::DWORD size = sizeof read;
    operations.ReadShared(L"Units", read, &size);
    ASSERT_EQ(size, sizeof units) << "the write while the server answers did not arrive";
    server.Stop();
    operations.WriteShared(L"Units", units, sizeof units, nullptr, plat::REG_BINARY);
}

// A write of the shared printer's data that reaches neither the server's spooler nor its
// registry is logged with the value and the printer, also when the server was gone before the
// write test could learn whether the user may write; a write that arrived is not.
TEST(SharedPrinterWrites, AFailedWriteIsLogged)
{
    if (std::getenv("QEL_SHARED_WRITE_CHILD"))
        GTEST_SKIP() << "the parent run";
    const struct {
        const char* child;
        std::vector<std::string> values;
    } rows[] = {
        { "1", { "Units" } },
        { "2", { "Units", "StampBehavior" } },
        { "3", { "Units" } },
        { "4", { "UserName", "StampBehavior", "StampSettings" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.child);
        plat::test::TempRoot root;
        ASSERT_EQ(plat::test::RunShell(Quote(kBin + "/qelplat") + " init >/dev/null"), 0);
        const std::vector<std::string> lines = dmtest::ChildLogLines(
            root, std::string("QEL_SHARED_WRITE_CHILD=") + row.child, "SharedPrinterWrites.ChildRun");
        ASSERT_NE(lines, std::vector<std::string> { "<child failed>" });
        std::string all;
        for (const std::string& line : lines)
            all += line + "\n";
        for (const std::string& value : row.values) {
            const std::string expected
                = "The printer data value \"" + value + "\" of \"\\\\127.0.0.5\\Plotter\" could not be written";
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [&](const std::string& line) { return line.find(expected) != std::string::npos; }),
                1)
                << value << "\n"
                << all;
        }
    }
}

// A server answering every value read with the largest value there is: within one deadline's
// time this process takes at most one frame's worth of its replies, the later reads fail at
// once, unread; the next window takes replies again.
TEST(PaddedServer, ASequenceOfLargestRepliesIsBoundedPerDeadline)
{
    plat::test::TempRoot local;
    standin::PrintServer server(
        local.path().parent_path() / (local.path().filename().string() + "-server"), plat::remote::MaxValueBytes);
    ASSERT_GT(server.Port(), 0) << "the print server did not start";
    ScopedEnv port("QEL_PRINT_SERVER_PORT", std::to_string(server.Port()).c_str());
    // A window long enough for every read of the sequence, even where one largest reply takes
    // seconds to arrive (the sanitizers' builds).
    ScopedEnv timeout("QEL_PRINT_SERVER_TIMEOUT_MS", "10000");
    ASSERT_EQ(plat::test::RunShell("QEL_PLATFORM_ROOT=" + Quote(local.path().string()) + " " + Quote(kBin + "/qelplat")
                  + " init >/dev/null"),
        0);
    plat::HANDLE printer = nullptr;
    ASSERT_TRUE(plat::OpenPrinterW(kShared, &printer, nullptr)) << plat::GetLastError();
    const auto read = [printer] {
        plat::DWORD type = 0, needed = 0;
        const plat::LONG status = plat::GetPrinterDataW(printer, L"HostName", &type, nullptr, 0, &needed);
        if (status == plat::ERROR_MORE_DATA) {
            EXPECT_EQ(needed, plat::remote::MaxValueBytes);
        }
        return status;
    };
    std::size_t taken = 0;
    for (int i = 0; i < 6; ++i) {
        const plat::LONG status = read();
        if (status == plat::ERROR_MORE_DATA)
            ++taken;
        else
            EXPECT_EQ(status, plat::ERROR_UNEXP_NET_ERR) << i;
    }
    EXPECT_GE(taken, 1u);
    EXPECT_LE(taken * plat::remote::MaxValueBytes, plat::remote::MaxFrameBytes);
    // The data model's reads fail as for a broken server.
    {
        RegistryOperations operations(kShared);
        plat::BYTE buffer[64];
        plat::DWORD size = sizeof buffer;
        EXPECT_THROW(operations.ReadShared(L"HostName", buffer, &size), RegistryOperationFailure);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10100));
    EXPECT_EQ(read(), plat::ERROR_MORE_DATA);
    EXPECT_TRUE(plat::ClosePrinter(printer));
}
