// The stand-in's accounting downloads from a fixture printer on loopback, and the accounting
// answers of the printers of device fixtures.
#include <arpa/inet.h>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "bccom/BackchannelRecords.h"
#include "plat/Loader.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"
#include "standin/FixturePrinter.h"

namespace {

const std::filesystem::path kStandIn = std::filesystem::path(QEL_TEST_BIN_DIR) / "bccom" / "qelkpx2bccom.so";

class StandIn {
public:
    StandIn()
    {
        m_module = plat::LoadLibraryExW(plat::FromUtf8(kStandIn.string()).c_str(), 0);
        if (!m_module)
            throw std::runtime_error("stand-in did not load");
        m_connect = reinterpret_cast<BackchannelConnectionFunction>(
            plat::GetProcAddress(m_module, "BackchannelConnection"));
        m_delete = reinterpret_cast<RemoteDeleteFunction>(plat::GetProcAddress(m_module, "RemoteDelete"));
        std::memset(&m_result, 0, sizeof(m_result));
        SetBackchannelResultDefaults(&m_result);
    }
    ~StandIn()
    {
        m_delete(&m_result);
        plat::FreeLibrary(m_module);
    }

    std::int32_t Connect(const std::wstring& host, std::uint32_t flags, bool httpOnly = true,
        std::uint32_t timeout = 40000)
    {
        BackchannelRequest request;
        std::memset(&request, 0, sizeof(request));
        request.dataFlags = flags;
        request.timeoutMs = timeout;
        request.httpOnly = httpOnly ? 1 : 0;
        request.useTrux = httpOnly ? 0 : 1;
        plat::CopyToUtf16Field(L"qelkpx2vrt.dll", request.vrtDllName, 260);
        plat::CopyToUtf16Field(L"qelkpx2bcnet.dll", request.pingDllName, 260);
        char16_t hostField[128] = {};
        plat::CopyToUtf16Field(host, hostField, 128);
        return m_connect(hostField, &request, &m_result);
    }

    const BackchannelResult& result() const { return m_result; }
    std::string Text() const
    {
        return m_result.accountingConfiguration
            ? std::string(m_result.accountingConfiguration, m_result.accountingConfigurationLength)
            : std::string();
    }

private:
    plat::HMODULE m_module { nullptr };
    BackchannelConnectionFunction m_connect { nullptr };
    RemoteDeleteFunction m_delete { nullptr };
    BackchannelResult m_result;
};

// A loopback port that nobody listens on.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace

TEST(StandInAccounting, TheFlagsChooseTheDocument)
{
    standin::FixturePrinter printer;
    printer.Serve("/servlet/ALDownloadFields", "<accountlogic/>");
    printer.Serve("/eip/accounting/Configuration", "<configuration/>");
    printer.Serve("/eip/accounting/Dialog", std::string("<accountlogic>\0</accountlogic>", 28));
    struct Row {
        std::uint32_t flags;
        const char* path;
        std::string text;
    } rows[] = {
        { 0x080, "/servlet/ALDownloadFields", "<accountlogic/>" },
        { 0x400, "/eip/accounting/Configuration", "<configuration/>" },
        { 0x800, "/eip/accounting/Dialog", std::string("<accountlogic>\0</accountlogic>", 28) },
        { 0xc00, "/eip/accounting/Configuration", "<configuration/>" },
        { 0x880, "/eip/accounting/Dialog", std::string("<accountlogic>\0</accountlogic>", 28) },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        StandIn standIn;
        EXPECT_EQ(standIn.Connect(printer.Host(), r.flags), 0x10006);
        EXPECT_EQ(printer.Requests().back(), r.path);
        EXPECT_EQ(standIn.Text(), r.text); // bytes as received, NUL included
        ASSERT_NE(standIn.result().accountingConfiguration, nullptr);
        EXPECT_EQ(standIn.result().accountingConfiguration[r.text.size()], '\0');
        EXPECT_EQ(standIn.result().accountingHeader, nullptr);
    }
}

TEST(StandInAccounting, FailuresLeaveTheResultEmpty)
{
    standin::FixturePrinter printer;
    printer.Hang("/eip/accounting/Dialog");
    const std::wstring closed = L"127.0.0.1:" + std::to_wstring(ClosedPort());
    struct Row {
        const char* name;
        std::wstring host;
        std::uint32_t flags;
        std::int32_t code;
    } rows[] = {
        { "no such file", printer.Host(), 0x080, 0x10004 },
        { "connection closed without an answer", printer.Host(), 0x800, 0x10004 },
        { "nobody listens", closed, 0x400, 0x10002 },
        { "not a loopback address", L"192.0.2.7:8080", 0x080, 0x10001 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        StandIn standIn;
        EXPECT_EQ(standIn.Connect(r.host, r.flags), r.code);
        EXPECT_EQ(standIn.result().accountingConfiguration, nullptr);
        EXPECT_EQ(standIn.result().accountingConfigurationLength, 0u);
    }
}

TEST(StandInAccounting, AnEmptyDocumentIsReadButNotStored)
{
    standin::FixturePrinter printer;
    printer.Serve("/servlet/ALDownloadFields", "");
    StandIn standIn;
    EXPECT_EQ(standIn.Connect(printer.Host(), 0x080), 0x10006);
    EXPECT_EQ(standIn.result().accountingConfiguration, nullptr);
    EXPECT_EQ(standIn.result().accountingConfigurationLength, 0u);
}

TEST(StandInAccounting, ASlowPrinterRunsIntoTheTimeOut)
{
    standin::FixturePrinter printer;
    printer.Serve("/servlet/ALDownloadFields", "<accountlogic/>", 200, 3000);
    StandIn standIn;
    EXPECT_EQ(standIn.Connect(printer.Host(), 0x080, true, 2000), 0x10004);
    EXPECT_EQ(standIn.result().accountingConfiguration, nullptr);
}

TEST(StandInAccounting, OtherHostsAndProtocolsKeepTheFixedDocument)
{
    standin::FixturePrinter printer;
    printer.Serve("/servlet/ALDownloadFields", "<accountlogic/>");
    for (bool httpOnly : { true, false }) {
        StandIn standIn;
        const std::wstring host = httpOnly ? L"plotter" : printer.Host();
        EXPECT_EQ(standIn.Connect(host, 0x080, httpOnly), 0x10006);
        EXPECT_EQ(standIn.Text(), "<accounting/>");
    }
    EXPECT_TRUE(printer.Requests().empty());
    // Asked whether it has accounting, the fixed host says no: a driver that downloaded the
    // fixed document would find no configuration in it.
    StandIn asked;
    EXPECT_EQ(asked.Connect(L"plotter", 0x040 | 0x010, false), BACKCHANNEL_SUCCESS);
    EXPECT_EQ(asked.result().accountingAvailability, 0x10004);
}

// A printer of a device fixture: its configuration from the file, an accounting request asked
// with it answered as for any other host; a failure of the fixture stays the whole answer.
TEST(StandInAccounting, DeviceFixturePrintersAnswerAccountingAsOtherHosts)
{
    plat::test::TempRoot root;
    std::ofstream(root.path() / "folder.local.printer") << "printerState=5\nfinishing=0,0,0,0,1,0\n";
    std::ofstream(root.path() / "late.local.printer") << "result=7\nprinterState=5\n";
    ::setenv("QEL_BCCOM_STANDIN_FIXTURES", root.path().c_str(), 1);
    const struct {
        const wchar_t* host;
        std::uint32_t flags;
        std::int32_t code;
        std::int32_t printerState;
        const char* accounting;
    } rows[] = {
        { L"folder.local", 0x010, BACKCHANNEL_SUCCESS, 5, "" },
        { L"folder.local", 0x010 | 0x080, 0x10006, 5, "<accounting/>" },
        { L"folder.local", 0x800, 0x10006, 0, "<accounting/>" },
        { L"late.local", 0x010 | 0x080, 7, 0, "" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(plat::ToUtf8(row.host) + " " + std::to_string(row.flags));
        StandIn standIn;
        EXPECT_EQ(standIn.Connect(row.host, row.flags, false), row.code);
        EXPECT_EQ(standIn.result().printerState, row.printerState);
        EXPECT_EQ(standIn.Text(), row.accounting);
    }
    ::unsetenv("QEL_BCCOM_STANDIN_FIXTURES");
}
