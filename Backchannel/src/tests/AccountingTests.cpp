#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <thread>
#include "plat/net/Cancel.h"
#include <unistd.h>
#include "BccomSupport.h"
#include "bccom/BackChannelOperations.h"
#include "bccom/CallData.h"
#include "bccom/HttpClients.h"
#include "plat/Text.h"
#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"
#include "standin/PrinterStandin.h"

using namespace bccom;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

constexpr const char* kConfiguration = "<accountingConfiguration><field name=\"project\"/></accountingConfiguration>";

// A skip in SetUp leaves out the test body, yet TearDown still runs, so RemoteDeleteImpl also
// meets a result record that no call has filled.
class BccomAccounting : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!bccomtest::IsRoot())
            GTEST_SKIP() << "the printer's web server listens on port 80/443 of a loopback address: run as root";
        // The named library does not exist, so no ping can go out through it and the tests rest on
        // the HTTP exchange alone.
        bccomtest::Put(records.request.pingDllName, 260, "no-such-ping.so");
        records.request.httpOnly = 1;
        records.request.timeoutMs = 5000;
    }
    // The result's texts are handed back here. That is why tests plant their old text with
    // AllocateText and never point the record at a literal.
    void TearDown() override { RemoteDeleteImpl(&records.result); }
    // Passes the same request and result each time; what one call stored is the starting state of
    // the next.
    std::int32_t Call(const std::string& host)
    {
        bccomtest::Put(hostBuffer, 128, host);
        return BackchannelConnectionImpl(hostBuffer, &records.request, &records.result);
    }
    // Built from pointer and length, not from the terminator. A null pointer and a text of length
    // 0 both give an empty string, so tests that care about the difference check the pointer
    // itself.
    std::string Text() const
    {
        return records.result.accountingConfiguration
            ? std::string(records.result.accountingConfiguration, records.result.accountingConfigurationLength)
            : std::string();
    }
    // Joins the two halves of the stamp: high 2 and low 1 give 0x200000001. The cast comes before
    // the shift because shifting a 32-bit value by 32 is undefined.
    std::uint64_t Stamp() const
    {
        return static_cast<std::uint64_t>(records.result.accountingModifiedHigh) << 32 | records.result.accountingModifiedLow;
    }

    plat::test::TempRoot root;
    bccomtest::Records records;
    char16_t hostBuffer[128] {};
    std::string m_error;
};

// Serves python's http.server from a folder on address:80 while it lives.
class PythonServer {
public:
    PythonServer(const std::string& address, const fs::path& folder)
    {
        // The shell starts the server in the background and prints its process id, which stoi
        // reads. Sending the server's own output to /dev/null keeps it out of that text.
        m_pid = std::stoi(bccomtest::Shell("cd '" + folder.string() + "' && (python3 -m http.server 80 --bind " + address
                                           + " >/dev/null 2>&1 & echo $!)"));
        // The server needs a moment before it listens, so connecting is tried up to 100 times, 50
        // ms apart. Without the wait the first call could find the port closed.
        for (int i = 0; i < 100; ++i) {
            int error = 0;
            if (plat::net::ConnectTcp(address, 80, plat::net::Deadline::After(200ms), nullptr, error).Valid())
                return;
            std::this_thread::sleep_for(50ms);
        }
    }
    ~PythonServer() { bccomtest::Shell("kill " + std::to_string(m_pid)); }

private:
    int m_pid { 0 };
};

} // namespace

TEST_F(BccomAccounting, DownloadThenUnchangedThenMissing)
{
    // The folder layout repeats the path the download asks for, since python serves files by their
    // path below the site folder.
    const fs::path site = root.path() / "site";
    fs::create_directories(site / "eip/accounting");
    std::ofstream(site / "eip/accounting/Configuration") << kConfiguration;
    PythonServer server("127.0.0.21", site);
    records.request.dataFlags = 0x400;
    EXPECT_EQ(Call("127.0.0.21"), 0x10006);
    EXPECT_EQ(Text(), kConfiguration);
    // The stored length leaves out the terminator, so the byte at that index must exist and be
    // zero.
    EXPECT_EQ(records.result.accountingConfiguration[records.result.accountingConfigurationLength], '\0');
    // The stamp is the server's Last-Modified as curl sees it.
    const std::string head = bccomtest::Shell("curl -sI http://127.0.0.21/eip/accounting/Configuration");
    // "Last-Modified: " is 15 characters long, so the date starts at at + 15 and runs to the
    // carriage return; the length is that position less at and 15.
    const auto at = head.find("Last-Modified: ");
    ASSERT_NE(at, std::string::npos) << head;
    const std::string date = head.substr(at + 15, head.find('\r', at) - at - 15);
    EXPECT_EQ(Stamp(), bccomtest::FileTimeOf(date));
    // Guards the comparison above, which would also hold if both sides had failed to 0.
    EXPECT_NE(Stamp(), 0u);

    // The record still carries the stamp of the first download, and that is what makes this answer
    // differ from the first.
    EXPECT_EQ(Call("127.0.0.21"), 0x10005) << "same Last-Modified: not read again";
    EXPECT_EQ(Text(), kConfiguration);

    records.request.dataFlags = 0x800; // eip/accounting/Dialog is not there
    EXPECT_EQ(Call("127.0.0.21"), 0x10004);
    EXPECT_EQ(Text(), kConfiguration) << "a failed download keeps the text held";
}

// The data flags choose the file; every accounting flag lands in the configuration text.
TEST_F(BccomAccounting, FlagsChooseTheFile)
{
    standin::PrinterStandin printer("127.0.0.30");
    ASSERT_TRUE(printer.ServeHttp(80, m_error)) << m_error;
    // The empty date means no stamp comes with these files, so no later row can be answered as
    // unchanged because of an earlier one.
    printer.SetFile("/eip/accounting/Configuration", { "<configuration/>", "" });
    printer.SetFile("/eip/accounting/Dialog", { "<dialog/>", "" });
    printer.SetFile("/servlet/ALDownloadFields", { "<fields/>", "" });
    struct Row { std::uint32_t flags; const char* text; };
    // The first row sets both bits, 0xC00, and gets the configuration file: 0x400 wins over 0x800.
    for (const Row& row : { Row { 0x400 | 0x800, "<configuration/>" }, Row { 0x800, "<dialog/>" }, Row { 0x080, "<fields/>" } }) {
        records.request.dataFlags = row.flags;
        EXPECT_EQ(Call("127.0.0.30"), 0x10006) << row.flags;
        EXPECT_EQ(Text(), row.text) << row.flags;
        // The header text is a separate field; none of these flags may fill it.
        EXPECT_EQ(records.result.accountingHeader, nullptr);
    }
}

TEST_F(BccomAccounting, FailedOpenIsReportedAsSuch)
{
    records.request.dataFlags = 0x400; // nobody listens on 127.0.0.22:80
    // The refused connection is known at once and has its own code, apart from the 7 of a
    // time-out.
    EXPECT_EQ(Call("127.0.0.22"), static_cast<std::int32_t>(kNoHandle));
    EXPECT_EQ(records.result.accountingConfiguration, nullptr);
}

// A body cut short, or an answer without a readable status, is no file: the old text and stamp
// stay.
TEST_F(BccomAccounting, BrokenAnswersKeepTheOldTextAndStamp)
{
    // The first answer promises 100 bytes, sends 8 and closes. It carries a valid date on purpose:
    // if the stamp were taken from the head before the body is complete, the stamp check below
    // would fail. The second has no HTTP status line at all.
    const char* answers[] = {
        "HTTP/1.1 200 OK\r\nLast-Modified: Sun, 06 Nov 1994 08:49:37 GMT\r\nContent-Length: 100\r\n\r\n<partial",
        "HTTX garbage\r\n\r\n",
    };
    // Must come from AllocateText, as the call or TearDown may release it.
    char* old = static_cast<char*>(AllocateText(4));
    std::memcpy(old, "old", 3);
    records.result.accountingConfiguration = old;
    records.result.accountingConfigurationLength = 3;
    records.result.accountingModifiedLow = 1;
    records.result.accountingModifiedHigh = 2;
    records.request.dataFlags = 0x400;
    for (const char* answer : answers) {
        int error = 0;
        // Listening starts before the thread does, so the call's connection waits in the queue
        // even if accept has not been reached yet.
        plat::net::Socket listener = plat::net::ListenTcp("127.0.0.23", 80, error);
        ASSERT_TRUE(listener.Valid()) << error;
        std::thread server([&] {
            const int fd = ::accept(listener.Fd(), nullptr, nullptr);
            char request[4096];
            // The request is read before the socket is closed; closing with unread input can reset
            // the connection and lose the answer on its way.
            [[maybe_unused]] auto got = ::recv(fd, request, sizeof request, 0);
            // MSG_NOSIGNAL turns a write to a closed connection into an error; otherwise SIGPIPE
            // would end the whole test program.
            [[maybe_unused]] auto sent = ::send(fd, answer, std::strlen(answer), MSG_NOSIGNAL);
            ::close(fd);
        });
        EXPECT_EQ(Call("127.0.0.23"), static_cast<std::int32_t>(kHttpStatusKo)) << answer;
        server.join();
        EXPECT_EQ(Text(), "old");
        EXPECT_EQ(Stamp(), (2ull << 32) | 1u);
    }
}

TEST_F(BccomAccounting, TextThatCannotBeStoredKeepsTheOldOne)
{
    standin::PrinterStandin printer("127.0.0.24");
    std::string error;
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    printer.SetFile("/eip/accounting/Configuration", { kConfiguration, "Sun, 06 Nov 1994 08:49:37 GMT" });
    records.request.dataFlags = 0x400;
    // Each allocation now fails, so the download itself works and only the storing of its text
    // does not.
    SetTextAllocator([](std::size_t) -> void* { return nullptr; });
    EXPECT_EQ(Call("127.0.0.24"), 11);
    // The allocator is process-wide; it is restored before the checks so that nothing later runs
    // on the failing one.
    SetTextAllocator(nullptr);
    EXPECT_EQ(records.result.accountingConfiguration, nullptr);
    EXPECT_EQ(records.result.accountingConfigurationLength, 0u);
    // The file has a date, yet the stamp must stay 0: a stamp kept without its text would let the
    // next call answer unchanged with nothing to show.
    EXPECT_EQ(Stamp(), 0u);
}

// A silent printer: the call ends with 7 within its time-out and a second, with nothing left.
TEST_F(BccomAccounting, SilentPrinterEndsAtTheTimeOut)
{
    // Open descriptors, after waiting up to a second for `expected`: the worker the watchdog
    // cancelled closes its socket as it leaves, which may be just after the call has answered.
    const auto descriptors = [](long expected = -1) {
        // Walking the folder opens a descriptor too. It is counted each time, so it cancels out
        // when two counts are compared.
        const auto count = [] {
            return std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator());
        };
        // At most 100 waits of 10 ms, one second in all; with the default of -1 the count is taken
        // at once.
        for (int i = 0; i < 100 && expected >= 0 && count() != expected; ++i)
            ::usleep(10000);
        return count();
    };
    records.request.dataFlags = 0x400;
    EXPECT_EQ(Call("127.0.0.27"), static_cast<std::int32_t>(kNoHandle)); // process-wide helpers start once
    const int threads = bccomtest::ThreadCount();
    const int files = descriptors();
    const auto temporaryFiles = [&] { return std::distance(fs::directory_iterator(root.tmp()), fs::directory_iterator()); };
    const auto leftBefore = temporaryFiles();
    {
        standin::PrinterStandin printer("127.0.0.25");
        std::string error;
        ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
        printer.SetSilent(true);
        records.request.timeoutMs = 2000;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(Call("127.0.0.25"), 7);
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_LT(elapsed, 3s) << "within the time-out and a second: "
                               << std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() << " ms";
        // Shows that the 7 comes from a printer that took the connection and kept silent, not from
        // a connection never made.
        EXPECT_EQ(printer.OpenConnections(), 1) << "the call did reach the printer";
    }
    // At most, not equal: a helper thread that ended since the first count is no leak.
    EXPECT_LE(bccomtest::ThreadCount(threads), threads);
    EXPECT_EQ(descriptors(files), files) << "no socket of the call is left";
    EXPECT_EQ(temporaryFiles(), leftBefore) << "no file either";
    EXPECT_EQ(records.result.accountingConfiguration, nullptr);
}

// A body without end is refused at the file bound: the call answers at once, keeps the old text
// and grows the process by far less than the bound the test allows.
TEST_F(BccomAccounting, EndlessBodyEndsAtTheFileBound)
{
    standin::PrinterStandin printer("127.0.0.32");
    ASSERT_TRUE(printer.ServeHttp(80, m_error)) << m_error;
    // The third value makes the body go on without end.
    printer.SetFile("/eip/accounting/Configuration", { "<accountingConfiguration>", "", true });
    char* old = static_cast<char*>(AllocateText(4));
    std::memcpy(old, "old", 3);
    records.result.accountingConfiguration = old;
    records.result.accountingConfigurationLength = 3;
    records.request.dataFlags = 0x400;
    records.request.timeoutMs = 10000;
    // Created before the call, so that the growth measured is that of the download.
    const bccomtest::PeakMemory peak;
    const auto start = std::chrono::steady_clock::now();
    // This code, not 7, shows that the size bound stopped the download and not the 10-second
    // time-out.
    EXPECT_EQ(Call("127.0.0.32"), static_cast<std::int32_t>(kHttpStatusKo));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    // The limit is in kilobytes: 64 * 1024 is 64 MiB.
    EXPECT_LT(peak.GrowthKb(), 64 * 1024);
    EXPECT_EQ(Text(), "old");
}

// A printer that stops in the middle of the file, and one that answers too late: 7 at the
// time-out, nothing stored.
TEST_F(BccomAccounting, StalledOrLateAnswerEndsAtTheTimeOut)
{
    records.request.dataFlags = 0x400;
    records.request.timeoutMs = 2000;
    int error = 0;
    plat::net::Socket listener = plat::net::ListenTcp("127.0.0.28", 80, error);
    ASSERT_TRUE(listener.Valid()) << error;
    plat::net::CancelToken stop;
    std::thread server([&] {
        const int fd = ::accept(listener.Fd(), nullptr, nullptr);
        char request[4096];
        [[maybe_unused]] auto got = ::recv(fd, request, sizeof request, 0);
        // The head promises 100000 bytes and 9000 follow, so the client is left in the middle of a
        // body on a connection that stays open.
        const std::string part = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(9000, 'a');
        [[maybe_unused]] auto sent = ::send(fd, part.data(), part.size(), MSG_NOSIGNAL);
        // The socket is held until the test cancels the token, so the call cannot end through a
        // close by the peer. The 20-second limit lets the thread finish even if no cancel comes.
        pollfd wait { stop.Fd(), POLLIN, 0 };
        ::poll(&wait, 1, 20000);
        ::close(fd);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call("127.0.0.28"), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    // Cancel must come before join, or join would wait for the poll to run out.
    stop.Cancel();
    server.join();
    EXPECT_EQ(records.result.accountingConfiguration, nullptr);

    standin::PrinterStandin late("127.0.0.29");
    ASSERT_TRUE(late.ServeHttp(80, m_error)) << m_error;
    late.SetFile("/eip/accounting/Configuration", { kConfiguration, "" });
    // 5 seconds lies well past the 2-second time-out and the 3-second check, so the file cannot
    // arrive in time.
    late.SetDelayMs(5000);
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(Call("127.0.0.29"), 7);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(records.result.accountingConfiguration, nullptr);
}

namespace {
// Stands in for the controller handler. It opens without any exchange and reports accounting,
// which is all the call needs to go on to the HTTP phase.
class RpcWithAccounting final : public BackChannelOperations {
public:
    using BackChannelOperations::BackChannelOperations;
    std::int32_t OpenConnection() override
    {
        // A nonzero model, set as part of a successful open; 8 is the success answer here and also
        // what the whole call is expected to return.
        m_printerModel = 35;
        return 8;
    }
    std::int32_t Interrupt() override { return 1; }
    std::int32_t GetAdvancedAccountingAvailable(std::int32_t* value) override
    {
        *value = 0x10001;
        return 8;
    }
};
} // namespace

// The controller reports accounting over HTTP: a second phase reads the fields file in ticket
// mode into the header text.
TEST_F(BccomAccounting, ControllerAccountingRunsTheTicketDownload)
{
    standin::PrinterStandin printer("127.0.0.26");
    std::string error;
    ASSERT_TRUE(printer.ServeHttp(80, error)) << error;
    // The ticket element starts at byte 708, after "<fields>" and 700 filler characters, and is
    // followed by 2000 more, so it has to be cut out of the middle of the file.
    std::string fields = "<fields>" + std::string(700, 'x') + "<ticket><user/></ticket>" + std::string(2000, 'y') + "</fields>";
    printer.SetFile("/servlet/ALDownloadFields", { fields, "Sun, 06 Nov 1994 08:49:37 GMT" });
    // The factory is process-wide and ignores the handler number, so whichever controller handler
    // is asked for, this one is made.
    SetHandlerFactory([](std::int32_t, const std::wstring& host, const std::wstring& module) -> std::unique_ptr<BackChannelOperations> {
        return std::make_unique<RpcWithAccounting>(host, module);
    });
    records.request.httpOnly = 0;
    records.request.useVrt = 1;
    records.request.dataFlags = 0x040;
    EXPECT_EQ(Call("127.0.0.26"), 8);
    // Reset before the first ASSERT, which would leave the test on failure and keep the
    // replacement in place.
    SetHandlerFactory(nullptr);
    ASSERT_NE(records.result.accountingHeader, nullptr);
    // Only the 24 characters of the element are stored, without the text around it.
    EXPECT_EQ(std::string(records.result.accountingHeader, records.result.accountingHeaderLength), "<ticket><user/></ticket>");
    EXPECT_EQ(Stamp(), bccomtest::FileTimeOf("Sun, 06 Nov 1994 08:49:37 GMT"));
}

// The client on its own, against the stand-in on an ephemeral port: the whole file or only its
// ticket element, and when a repeated download is answered as unchanged.
TEST(BccomHttpClient, WholeFileTicketElementAndUnchangedStamp)
{
    standin::PrinterStandin printer("127.0.5.200");
    std::string error;
    // Port 0 lets the system choose a free port, so this test needs no root and stands outside the
    // fixture.
    ASSERT_TRUE(printer.ServeHttp(0, error)) << error;
    const std::string date = "Sun, 06 Nov 1994 08:49:37 GMT";
    const std::uint64_t stamp = bccomtest::FileTimeOf(date);
    const std::string ticket = "<ticket><user name=\"a\"/>" + std::string(600, 'u') + "</ticket>";
    // The element starts at byte 458, after 8 and 450 characters, and is 633 long, so it ends at
    // 1091: its opening tag lies within the first 500 bytes and its closing tag far beyond.
    const std::string fields = "<fields>" + std::string(450, 'x') + ticket + std::string(3000, 'y') + "</fields>";
    printer.SetFile("/fields", { fields, date });
    printer.SetFile("/plain", { "<fields><user/></fields>", "" });
    const auto low = static_cast<std::uint32_t>(stamp), high = static_cast<std::uint32_t>(stamp >> 32);
    struct Row {
        const char* path;
        bool header;
        std::uint32_t knownLow, knownHigh;
        std::uint32_t code;
        std::string text;
        std::uint64_t stampAfter;
    };
    // Unchanged is answered only when both halves of the known stamp equal the file's date. The
    // row with low + 1 holds a stamp later than the file's and still downloads, so the test is for
    // equality, not for age. A file without a date leaves the known stamp as it was, here 9 and 7.
    const Row rows[] = {
        { "fields", false, 0, 0, kDownloaded, fields, stamp },
        { "fields", true, 0, 0, kDownloaded, ticket, stamp }, // the element ends past the first 500 bytes
        { "plain", true, 7, 9, kDownloaded, "<fields><user/></fields>", (9ull << 32) | 7 }, // no ticket, no stamp
        { "fields", false, low, high, kXmlNoChange, "", stamp },
        { "fields", true, low, 0, kDownloaded, ticket, stamp }, // one half unknown: never unchanged
        { "fields", true, 0, high, kDownloaded, ticket, stamp },
        { "fields", false, low + 1, high, kDownloaded, fields, stamp },
        { "missing", false, 0, 0, kHttpStatusKo, "", 0 },
    };
    for (const Row& row : rows) {
        // A new client for each row, so neither text nor stamp carries over.
        CHTTPBackchannel client(L"127.0.5.200", plat::FromUtf8(row.path), printer.HttpPort());
        client.SetTimeoutMs(5000);
        client.SetLastModified(row.knownLow, row.knownHigh);
        // Opening answers kDownloaded as its success code before any file is asked for; even the
        // missing file shows up only in the next call.
        ASSERT_EQ(client.OpenConnection(), kDownloaded);
        EXPECT_EQ(row.header ? client.GetALHeader() : client.GetALConfiguration(), row.code) << row.path << row.header;
        EXPECT_EQ(client.Text(), row.text) << row.path << row.header;
        plat::FILETIME after {};
        client.GetLastModified(&after);
        EXPECT_EQ((std::uint64_t(after.dwHighDateTime) << 32) | after.dwLowDateTime, row.stampAfter) << row.path;
        // A null target is allowed and must do no harm.
        client.GetLastModified(nullptr);
        client.CloseHandles();
    }
    // An empty host or an empty path is refused at the open, before any connection.
    EXPECT_EQ(CHTTPBackchannel(L"", L"fields", 80).OpenConnection(), kUrlNotValid);
    EXPECT_EQ(CHTTPBackchannel(L"127.0.5.200", L"", 80).OpenConnection(), kUrlNotValid);
}

// An answer refused on its head ends the download there: neither a body that never comes nor a
// peer that keeps the connection open after a status line of garbage is waited for.
TEST(BccomHttpClient, RefusedHeadIsNotReadOn)
{
    // The first head promises a body of which only "<html>" comes. The third has the letter O
    // twice in place of zeros, so its status cannot be read as a number.
    const char* heads[] = {
        "HTTP/1.1 404 Not Found\r\nContent-Length: 100000\r\n\r\n<html>",
        "HTTX garbage\r\n\r\n",
        "HTTP/1.1 2OO OK\r\nContent-Length: 5\r\n\r\n",
    };
    for (const char* head : heads) {
        SCOPED_TRACE(head);
        int error = 0;
        plat::net::Socket listener = plat::net::ListenTcp("127.0.5.201", 0, error);
        ASSERT_TRUE(listener.Valid()) << error;
        sockaddr_storage bound {};
        socklen_t length = sizeof bound;
        // The listener was given port 0, so the port really bound is asked for; it is kept in
        // network byte order, hence ntohs.
        ASSERT_EQ(::getsockname(listener.Fd(), reinterpret_cast<sockaddr*>(&bound), &length), 0);
        const int port = ntohs(reinterpret_cast<sockaddr_in&>(bound).sin_port);
        plat::net::CancelToken stop;
        std::thread server([&] {
            const int fd = ::accept(listener.Fd(), nullptr, nullptr);
            char request[4096];
            [[maybe_unused]] auto got = ::recv(fd, request, sizeof request, 0);
            [[maybe_unused]] auto sent = ::send(fd, head, std::strlen(head), MSG_NOSIGNAL);
            // Keeps the connection open while the client decides, so the client must give up
            // because of the head alone.
            pollfd wait { stop.Fd(), POLLIN, 0 };
            ::poll(&wait, 1, 20000);
            ::close(fd);
        });
        CHTTPBackchannel client(L"127.0.5.201", L"eip/accounting/Configuration", port);
        client.SetTimeoutMs(4000);
        const auto start = std::chrono::steady_clock::now();
        ASSERT_EQ(client.OpenConnection(), kDownloaded);
        EXPECT_EQ(client.GetALConfiguration(), kHttpStatusKo);
        // Half the client's 4-second time-out: a client that went on reading would miss this
        // limit.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
        EXPECT_EQ(client.Text(), "");
        stop.Cancel();
        server.join();
    }
}

// The accounting thread takes the section before the HTTPS attempt and leaves it once the plain
// HTTP client is published: the HTTPS open's own line (a stored file without a certificate)
// falls between the two.
TEST(BccomAccountingLog, HttpsAttemptRunsInsideTheSection)
{
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    // The stored certificate is found by the host in its file name. Its content is no certificate,
    // so the HTTPS attempt fails while its context is set up and leaves a line in the log.
    std::ofstream(root.tmp() / "127.0.5.230_certificate.cer") << "not a certificate\n";
    // The probe is a process of its own, so the environment set here applies to it alone and its
    // log lands in this test's temporary folder.
    const std::string output = bccomtest::Shell("TMPDIR='" + root.tmp().string() + "' QEL_PLATFORM_ROOT='"
        + root.path().string() + "' QEL_MORVO_LOG=3 '" + bccomtest::ProbePath().string() + "' '"
        + (bccomtest::BinDir() / "qelkpx2bccom.so").string()
        + "' 127.0.5.230 0x400 httpOnly=1 timeout=5000 ping=no-such-ping.so");
    // Nothing listens for the plain HTTP attempt either, so the call ends without a handle.
    EXPECT_NE(output.find("result=" + std::to_string(kNoHandle)), std::string::npos) << output;
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    const char* const order[] = { "_Th_2.1-BackchannelHTTPThread::Mapping in-pData",
        "_Th_2.1-BackchannelHTTPThread::Accessing critical section",
        "_Th_2.1-BackchannelHTTPThread::Critical section access granted - Creating HTTPBackchannel object",
        "Accounting CHTTPSBackchannel soap_ssl_client_context error",
        "_Th_2.1-BackchannelHTTPThread::Leaving critical section",
        "_Th_2.1-BackchannelHTTPThread::Opening connection" };
    // Each search starts where the last line was found, so the lines must appear in this order;
    // finding them all somewhere in the log is not enough.
    std::size_t at = 0;
    for (const char* line : order) {
        const std::size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after offset " << at << "\n" << log;
        at = found;
    }
}

// A time-out while the HTTPS attempt hangs (a printer that takes the connection and never
// answers the handshake): the watchdog cancels it, the thread ends before any HTTP client was
// published, and the watchdog finds the holder empty: nothing is left to end.
TEST(BccomAccountingLog, TimeOutDuringTheHttpsAttemptFindsNoClient)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "the silent TLS server listens on port 443 of a loopback address: run as root";
    plat::test::TempRoot root;
    fs::create_directories(root.tmp());
    const fs::path pki = root.path() / "pki";
    fs::create_directories(pki);
    // "made" is printed only if the script succeeds, and the exact comparison also requires that
    // the script prints nothing itself.
    ASSERT_EQ(bccomtest::Shell("'" + std::string(QEL_SOURCE_DIR) + "/Backchannel/src/tests/make-pki.sh' '"
                  + pki.string() + "' && echo made"),
        "made\n");
    // A readable certificate this time, so the HTTPS attempt gets past its context and really
    // connects.
    fs::copy_file(pki / "self.pem", root.tmp() / "127.0.5.231_certificate.cer");
    int error = 0;
    // Nobody calls accept on this socket. The system still completes the TCP connection from the
    // queue, so the client connects and then waits for a handshake answer that never comes.
    plat::net::Socket silent = plat::net::ListenTcp("127.0.5.231", 443, error);
    ASSERT_TRUE(silent.Valid()) << error;
    const std::string output = bccomtest::Shell("TMPDIR='" + root.tmp().string() + "' QEL_PLATFORM_ROOT='"
        + root.path().string() + "' QEL_MORVO_LOG=1 '" + bccomtest::ProbePath().string() + "' '"
        + (bccomtest::BinDir() / "qelkpx2bccom.so").string()
        + "' 127.0.5.231 0x400 httpOnly=1 timeout=2000 ping=no-such-ping.so");
    // The space after 7 keeps a longer number that begins with 7 from matching.
    EXPECT_NE(output.find("result=7 "), std::string::npos) << output;
    std::ifstream in(root.tmp() / "qel_backchannel_kpx2.log", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), {});
    // These two lines must be present before the missing ones below mean anything: they prove that
    // the log was written and that the watchdog got as far as the holder.
    EXPECT_NE(log.find("_Th_2.2-WatchDogThread::TERMINATION signal has been caught"), std::string::npos) << log;
    EXPECT_NE(log.find("_Th_2.2-WatchDogThread::ConnectionCS OWNERSHIP GRANTED..."), std::string::npos) << log;
    EXPECT_EQ(log.find("TERMINATING HTTP BACKCHANNEL CONNECTION"), std::string::npos) << log;
    // The thread writes this line after publishing its HTTP client, so its absence shows that the
    // thread ended earlier.
    EXPECT_EQ(log.find("_Th_2.1-BackchannelHTTPThread::Leaving critical section"), std::string::npos) << log;
}
