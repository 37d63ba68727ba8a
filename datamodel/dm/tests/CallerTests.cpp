// The stand-in caller on a platform root set up with qelplat, as the main job sets it up.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devmode/DevMode.h"
#include "plat/RemoteStore.h"
#include "standin/PrintServer.h"
#include "plat/test/TempRoot.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = QEL_BIN_DIR;
const std::string kPrinter = "Demo Roll Printer";

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::vector<std::uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), {});
}

PlotDevMode Fields(const std::vector<std::uint8_t>& bytes)
{
    PlotDevMode dm {};
    std::memcpy(&dm, bytes.data(), std::min(bytes.size(), sizeof dm));
    return dm;
}

class CallerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string qelplat = Quote(kBin + "/qelplat");
        const std::string data = std::string(QEL_SOURCE_DIR) + "/data/printers/QW7000.xml";
        ASSERT_EQ(plat::test::RunShell(qelplat + " init >/dev/null"), 0);
        ASSERT_EQ(plat::test::RunShell(qelplat + " printer add " + Quote(kPrinter)
                      + " --driver-name 'qelkpx2 Driver' --driver-file " + Quote(kBin + "/qelkpx2.so")
                      + " --data-file " + Quote(data) + " --config-file " + Quote(kBin + "/qelkpx2mui.so")
                      + " --port " + Quote((m_root.tmp() / "demo-output.prn").string())),
            0);
        ASSERT_EQ(plat::test::RunShell(qelplat + " data set " + Quote(kPrinter)
                      + " UniqueID 6d0f6f5e-2b1c-4d7a-9a51-0c1f3d2e4b5a"),
            0);
    }

    // The caller's exit status; its standard output (and error) in m_output.
    int Caller(const std::string& arguments) { return Command(Quote(kBin + "/qeldmcaller") + " " + arguments); }

    // A shell command's exit status; its standard output (and error) in m_output.
    int Command(const std::string& command)
    {
        const fs::path log = m_root.tmp() / "caller.txt";
        const int status = plat::test::RunShell(command + " >" + Quote(log.string()) + " 2>&1");
        std::ifstream file(log);
        m_output.assign(std::istreambuf_iterator<char>(file), {});
        return status;
    }

    bool Printed(const std::string& text) const { return m_output.find(text) != std::string::npos; }

    // The caller run in a network namespace of its own, the command printer stand-in serving
    // `fixture` on 127.0.0.52 beside it (none when empty). -1 when no namespace can be made.
    int CallerBesidePrinter(const std::string& fixture, const std::string& arguments)
    {
        const std::string unshare = ::geteuid() == 0 ? "unshare -n" : "unshare -rn";
        if (plat::test::RunShell(unshare + " true 2>/dev/null") != 0)
            return -1;
        std::string script = "ip link set lo up || exit 3; ";
        if (!fixture.empty())
            script += "exec 3< <(" + Quote(kBin + "/qeltruxprinter") + " --fixture " + Quote(fixture)
                + " --address 127.0.0.52); read -r line <&3 || exit 3; ";
        script += Quote(kBin + "/qeldmcaller") + " " + arguments + "; status=$?; ";
        if (!fixture.empty())
            script += "kill $!; cat <&3; ";
        script += "exit $status";
        std::string quoted;
        for (const char c : script)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return Command(unshare + " bash -c '" + quoted + "'");
    }

    plat::test::TempRoot m_root;
    std::string m_output;
};

TEST_F(CallerTest, DefaultDevModeChangedAndWrittenBack)
{
    const fs::path out = m_root.tmp() / "job.devmode";
    ASSERT_EQ(Caller("--printer " + Quote(kPrinter) + " --devmode-out " + Quote(out.string()) + " --copies 3"), 0)
        << m_output;
    EXPECT_TRUE(Printed("library: " + kBin + "/qelkpx2dm.so")) << m_output;
    EXPECT_TRUE(Printed("devmode: the driver's default (4000 bytes)")) << m_output;
    EXPECT_TRUE(Printed("printer: Demo Roll Printer")) << m_output;
    EXPECT_TRUE(Printed("printer configuration: created")) << m_output;
    EXPECT_TRUE(Printed("copies: 1 -> 3")) << m_output;
    EXPECT_TRUE(Printed("devmode written: " + out.string() + " (4000 bytes, copies 3")) << m_output;
    // The default and the written DEVMODE both carry the format's portrait text as the form name.
    EXPECT_TRUE(Printed("print settings: created, form \"A0 (841x1189 mm)\"")) << m_output;
    EXPECT_TRUE(Printed("copies 3, form \"A0 (841x1189 mm)\")")) << m_output;

    const auto bytes = ReadFile(out);
    ASSERT_EQ(bytes.size(), 4000u);
    EXPECT_EQ(std::memcmp(bytes.data() + 220, "OVRM", 4), 0);
    const PlotDevMode dm = Fields(bytes);
    EXPECT_EQ(dm.dmPublic.dmSize, 220);
    EXPECT_EQ(dm.dmPublic.dmDriverExtra, 3780);
    EXPECT_EQ(dm.dmPublic.dmCopies, 3);
    EXPECT_EQ(dm.version, 1u);
    EXPECT_NE(dm.dmPublic.dmPaperSize, 0);

    // Its own DEVMODE read back: only the copies change.
    const fs::path again = m_root.tmp() / "again.devmode";
    ASSERT_EQ(Caller("--printer " + Quote(kPrinter) + " --devmode-in " + Quote(out.string()) + " --devmode-out "
                  + Quote(again.string()) + " --copies 5"),
        0)
        << m_output;
    EXPECT_TRUE(Printed("devmode: " + out.string() + " (4000 bytes)")) << m_output;
    EXPECT_TRUE(Printed("copies: 3 -> 5")) << m_output;
    auto second = ReadFile(again);
    ASSERT_EQ(second.size(), 4000u);
    EXPECT_EQ(Fields(second).dmPublic.dmCopies, 5);
    const std::size_t copies = offsetof(plat::DEVMODEW, dmCopies);
    second[copies] = bytes[copies];
    second[copies + 1] = bytes[copies + 1];
    EXPECT_EQ(std::memcmp(second.data(), bytes.data(), devmode::kCopySize), 0);
}

// A wrong command line exits 2 naming the word at fault; a refusal exits 1 saying why.
TEST_F(CallerTest, RefusalsAreReported)
{
    const std::string out = Quote((m_root.tmp() / "x.devmode").string());
    const std::string printer = "--printer " + Quote(kPrinter);
    const fs::path garbage = m_root.tmp() / "garbage.devmode";
    std::ofstream(garbage, std::ios::binary) << "not a devmode";
    // A public part without the driver's private part.
    const fs::path publicOnly = m_root.tmp() / "public.devmode";
    std::vector<char> bytes(220, 0);
    const std::uint16_t size = 220;
    std::memcpy(bytes.data() + 68, &size, 2);
    std::ofstream(publicOnly, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    struct Case {
        std::string arguments;
        int exit;
        std::string said;
    };
    const Case cases[] = {
        { "--help", 0, "usage: qeldmcaller --printer NAME" },
        { printer, 2, "qeldmcaller: --devmode-out is required\nusage: qeldmcaller" },
        { printer + " --devmode-out " + out + " --copies x", 2, "--copies x: not a number (0 to 9999)" },
        { printer + " --devmode-out " + out + " --colour red", 2, "unknown option --colour" },
        { printer + " --devmode-out " + out + " extra", 2, "unexpected argument extra" },
        { "--printer 'No Such Printer' --devmode-out " + out, 1,
            "no printer named \"No Such Printer\" (qelplat printer list" },
        { printer + " --devmode-out " + out + " --copies 1000", 1, "does not allow 1000 copies" },
        { printer + " --devmode-in " + Quote(garbage.string()) + " --devmode-out " + out, 1, "is no readable DEVMODE" },
        { printer + " --devmode-in " + Quote(publicOnly.string()) + " --devmode-out " + out, 1, "qeldmcaller: " },
        { printer + " --devmode-out " + out + " --library /nowhere/qelkpx2dm.so", 1,
            "cannot load /nowhere/qelkpx2dm.so" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(Caller(c.arguments), c.exit);
        EXPECT_TRUE(Printed(c.said)) << m_output;
        EXPECT_FALSE(fs::exists(m_root.tmp() / "x.devmode"));
    }
}

// The printer configuration asks the printer at its host name: model, feeders with their media
// and the catalog come from the printer; a printer that does not answer and a printer without
// host name are refusals.
TEST_F(CallerTest, AskPrinterShowsWhatThePrinterReports)
{
    const std::string qelplat = Quote(kBin + "/qelplat");
    const std::string printer = "Demo Command Printer";
    ASSERT_EQ(plat::test::RunShell(qelplat + " printer add " + Quote(printer)
                  + " --driver-name 'qelkpx2 Driver TC52' --driver-file " + Quote(kBin + "/qelkpx2.so")
                  + " --data-file " + Quote(std::string(QEL_SOURCE_DIR) + "/data/printers/TC52.xml")
                  + " --config-file " + Quote(kBin + "/qelkpx2mui.so") + " --port "
                  + Quote((m_root.tmp() / "command.prn").string())),
        0);
    ASSERT_EQ(plat::test::RunShell(qelplat + " data set " + Quote(printer) + " Language 11 --type binary"), 0);
    const std::string fixtures = std::string(QEL_SOURCE_DIR) + "/standins/printer/trux/fixtures/";
    const std::string ask = "--printer " + Quote(printer) + " --ask-printer";

    struct Case {
        const char* host;
        std::string fixture;
        int exit;
        std::vector<std::string> said;
    };
    const Case cases[] = {
        { nullptr, fixtures + "tc52.txt", 1, { "the printer has no host name to ask" } },
        { "127.0.0.52", "", 1, { "the printer at 127.0.0.52 did not answer" } },
        { "127.0.0.52", fixtures + "tc52.txt", 0,
            { "asked the printer at 127.0.0.52\nmodel: TC52\nfeeder 1 (roll): Plain Paper, E_PLUS, 914.4 mm wide\n"
              "media catalog: 3 media\n",
                "stopped after " } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture + " " + (c.host ? c.host : "(no host)"));
        if (c.host) {
            ASSERT_EQ(plat::test::RunShell(qelplat + " data set " + Quote(printer) + " HostName " + c.host), 0);
        }
        const int status = CallerBesidePrinter(c.fixture, ask);
        if (status == -1)
            GTEST_SKIP() << "no network namespace can be made here (unshare -n needs root or user namespaces)";
        EXPECT_EQ(status, c.exit) << m_output;
        for (const auto& text : c.said)
            EXPECT_TRUE(Printed(text)) << m_output;
    }
    // Without --devmode-out nothing but the printer is asked.
    EXPECT_FALSE(Printed("devmode")) << m_output;
}

// A shared printer whose print server fails its first call: the message names the server and
// what it did, not only the missing DEVMODE.
TEST_F(CallerTest, SharedPrinterFailuresNameTheServerAndTheReason)
{
    enum class Peer { Nobody, Silent, Reset, Cut, Garbage, HugeFrame };
    const struct {
        Peer peer;
        const char* said;
    } rows[] = {
        { Peer::Nobody, "cannot be reached or does not share the printer" },
        { Peer::Silent, "did not answer in time" },
        { Peer::Reset, "broke off or garbled its answer" },
        { Peer::Cut, "broke off or garbled its answer" },
        { Peer::Garbage, "broke off or garbled its answer" },
        { Peer::HugeFrame, "broke off or garbled its answer" },
    };
    const std::string out = Quote((m_root.tmp() / "x.devmode").string());
    for (const auto& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.peer));
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, "127.0.0.5", &address.sin_addr);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        socklen_t length = sizeof address;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
        const int port = ntohs(address.sin_port);
        std::thread server;
        if (row.peer == Peer::Nobody) {
            ::close(listener);
        } else {
            ASSERT_EQ(::listen(listener, 4), 0);
            // Two connections at most: the default's and the caller's own open that asks why it
            // failed (none after a default that was not answered in time).
            server = std::thread([listener, peer = row.peer] {
                pollfd p { listener, POLLIN, 0 };
                for (int connection = 0; connection < 2 && ::poll(&p, 1, 10000) == 1; ++connection) {
                    const int c = ::accept(listener, nullptr, nullptr);
                    if (c < 0)
                        break;
                    char request[4096];
                    [[maybe_unused]] const auto got = ::recv(c, request, sizeof request, 0);
                    if (peer == Peer::Silent) {
                        pollfd q { c, POLLIN, 0 };
                        ::poll(&q, 1, 5000); // until the caller gives up and closes
                    } else if (peer == Peer::Reset) {
                        const linger reset { 1, 0 };
                        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
                    } else if (peer == Peer::Cut) {
                        [[maybe_unused]] const auto sent = ::send(c, request, 3, MSG_NOSIGNAL);
                    } else if (peer == Peer::Garbage) {
                        std::string bytes(512, '\0');
                        unsigned seed = 7;
                        for (auto& b : bytes)
                            b = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
                        [[maybe_unused]] const auto sent = ::send(c, bytes.data(), bytes.size(), MSG_NOSIGNAL);
                    } else if (peer == Peer::HugeFrame) {
                        const std::string frame(4, '\xff');
                        [[maybe_unused]] const auto sent = ::send(c, frame.data(), frame.size(), MSG_NOSIGNAL);
                        pollfd q { c, POLLIN, 0 };
                        ::poll(&q, 1, 5000);
                    }
                    ::close(c);
                }
            });
        }
        // The caller's whole question is answered within one time-out of 2 s.
        const auto start = std::chrono::steady_clock::now();
        const int status
            = Command("QEL_PRINT_SERVER_PORT=" + std::to_string(port) + " QEL_PRINT_SERVER_TIMEOUT_MS=2000 "
                + Quote(kBin + "/qeldmcaller") + " --printer '\\\\127.0.0.5\\Plotter' --devmode-out " + out);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3500));
        if (server.joinable()) {
            ::shutdown(listener, SHUT_RDWR);
            server.join();
            ::close(listener);
        }
        EXPECT_EQ(status, 1) << m_output;
        EXPECT_TRUE(Printed(
            "no default DEVMODE for \"\\\\127.0.0.5\\Plotter\": the print server 127.0.0.5 " + std::string(row.said)))
            << m_output;
    }
}

// A print server answering every value read and its driver information with padded data: the
// largest value, which the call takes but the server's share of replies per deadline does not
// allow for long, or more than any such reply may carry. The data model's calls are refused as a
// broken answer, and the caller names the server and that.
TEST_F(CallerTest, SharedPrinterPaddingItsRepliesIsNamed)
{
    for (const std::size_t pad : { plat::remote::MaxValueBytes, plat::remote::MaxFrameBytes - 65536 }) {
        SCOPED_TRACE(pad);
        standin::PrintServer server(m_root.tmp() / "server", pad);
        ASSERT_GT(server.Port(), 0) << "the print server did not start";
        // A deadline long enough that the whole run lies within one window of the server's share.
        const int status = Command("QEL_PRINT_SERVER_PORT=" + std::to_string(server.Port())
            + " QEL_PRINT_SERVER_TIMEOUT_MS=60000 " + Quote(kBin + "/qeldmcaller")
            + " --printer '\\\\127.0.0.5\\Plotter' --devmode-out " + Quote((m_root.tmp() / "x.devmode").string()));
        EXPECT_EQ(status, 1) << m_output;
        EXPECT_TRUE(
            Printed("qeldmcaller: Construction failure: the print server 127.0.0.5 broke off or garbled its answer"))
            << m_output;
    }
}

// The settings of a shared printer that its print server does not take: a server that never
// answers a write, and one that refuses writes for want of room, fail the run naming the server
// and its reason, and no DEVMODE is written as if they had been set. A server that takes them,
// and one that refuses access (the user may not change the printer: its shared data is left
// alone), end as before.
TEST_F(CallerTest, SharedPrinterSettingsTheServerDoesNotTakeFailTheRun)
{
    using Writes = standin::PrintServer::Writes;
    const struct {
        const char* address;
        Writes writes;
        std::uint32_t refusal;
        const char* said; // null: the run succeeds
    } rows[] = {
        { "127.0.5.10", Writes::Made, 0, nullptr },
        { "127.0.5.11", Writes::Silent, 0, "the print server 127.0.5.11 did not answer in time" },
        { "127.0.5.12", Writes::Refused, 112, "the print server 127.0.5.12 refused it: the disk is full (error 112)" },
        { "127.0.5.13", Writes::Refused, 5, nullptr },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.address);
        standin::PrintServer server(m_root.tmp() / (std::string("server-") + row.address),
            { .writes = row.writes, .refusal = row.refusal, .address = row.address });
        ASSERT_GT(server.Port(), 0) << "the print server did not start";
        const fs::path out = m_root.tmp() / (std::string(row.address) + ".devmode");
        const std::string printer = std::string("\\\\") + row.address + "\\Plotter";
        const int status = Command("QEL_PRINT_SERVER_PORT=" + std::to_string(server.Port())
            + " QEL_PRINT_SERVER_TIMEOUT_MS=1000 " + Quote(kBin + "/qeldmcaller") + " --printer " + Quote(printer)
            + " --devmode-out " + Quote(out.string()));
        if (!row.said) {
            EXPECT_EQ(status, 0) << m_output;
            EXPECT_TRUE(Printed("devmode written: ")) << m_output;
            EXPECT_FALSE(Printed("was not written")) << m_output;
            continue;
        }
        EXPECT_EQ(status, 1) << m_output;
        const std::string line = "qeldmcaller: the printer data of \"" + printer + "\" was not written (";
        ASSERT_TRUE(Printed(line)) << m_output;
        const std::size_t at = m_output.find(line);
        const std::string rest = m_output.substr(at + line.size(), m_output.find('\n', at) - at - line.size());
        // The values the settings went to, then the reason.
        EXPECT_NE(rest.find("StampBehavior"), std::string::npos) << rest;
        EXPECT_NE(rest.find("): " + std::string(row.said)), std::string::npos) << rest;
        EXPECT_FALSE(Printed("devmode written")) << m_output;
        EXPECT_FALSE(fs::exists(out));
    }
}

} // namespace
