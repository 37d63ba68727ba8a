#include <gtest/gtest.h>

#include <chrono>
#include <dlfcn.h>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>
#include "BccomSupport.h"
#include "bccom/CallData.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::string Probe(const std::string& host, const std::string& extra = "", const std::string& prefix = "")
{
    return bccomtest::Shell(prefix + "'" + bccomtest::ProbePath().string() + "' '" + (bccomtest::BinDir() / "qelkpx2bccom.so").string()
                            + "' '" + host + "' 0 " + extra + " 2>&1");
}

std::string Field(const std::string& output, const std::string& name)
{
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(name + "=([^ \n]*)")))
        return "?";
    return match[1];
}

// The code a ping-only call must give, from what iputils' ping says of the host.
int ExpectedFromPing(const std::string& host, bool isName, const std::string& prefix = "")
{
    int status = 0;
    const std::string output = bccomtest::Shell(prefix + "ping -c 1 -W 1 '" + host + "' 2>&1", &status);
    if (status == 0)
        return 8;
    if (output.find("Name or service not known") != std::string::npos)
        return 0;
    if (output.find("Temporary failure in name resolution") != std::string::npos)
        return 12;
    return isName ? 1 : 0;
}

using DoPingFunction = int (*)(wchar_t*, wchar_t*, wchar_t*);

} // namespace

TEST(BccomPing, PingOnlyCallAgreesWithIputilsPing)
{
    plat::test::TempRoot root;
    struct Row { const char* host; bool isName; };
    const Row rows[] = { { "127.0.0.1", false }, { "127.0.0.31", false }, { "::1", false }, { "no-such-printer.invalid", true } };
    for (const Row& row : rows) {
        const std::string output = Probe(row.host);
        const int expected = ExpectedFromPing(row.host, row.isName);
        if (expected == 8 && std::string(row.host) == "127.0.0.31") {
            EXPECT_EQ(Field(output, "ipv4"), "127.0.0.31");
        }
        EXPECT_EQ(Field(output, "result"), std::to_string(expected)) << row.host << ": " << output;
    }
}

TEST(BccomPing, BracketsModuleFolderAndFallBack)
{
    plat::test::TempRoot root;
    std::string output = Probe("[::1]");
    EXPECT_EQ(Field(output, "result"), "8") << output;
    EXPECT_EQ(Field(output, "host"), "::1") << "brackets removed";
    // An empty module folder becomes the folder of the calling program (here the probe's, not
    // the library's).
    output = Probe("127.0.0.1", "module=");
    EXPECT_EQ(Field(output, "moduleDir"), bccomtest::ProbePath().parent_path().string()) << output;
    EXPECT_NE(bccomtest::ProbePath().parent_path(), bccomtest::BinDir());
    // Without the ping library the call pings by itself.
    output = Probe("127.0.0.1", "ping=no-such-ping.so");
    EXPECT_EQ(Field(output, "result"), "8") << output;
    output = Probe("no-such-printer.invalid", "ping=no-such-ping.so");
    EXPECT_EQ(Field(output, "result"), std::to_string(ExpectedFromPing("no-such-printer.invalid", true) == 12 ? 12 : 0)) << output;
}

TEST(BccomPing, PingLibraryWritesAddressAndZone)
{
    plat::test::TempRoot root;
    void* library = ::dlopen((bccomtest::BinDir() / "qelkpx2bcnet.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto doPing = reinterpret_cast<DoPingFunction>(::dlsym(library, "DoPingIPV6"));
    ASSERT_NE(doPing, nullptr);
    // On a thread of its own, as the call's ping thread runs it: the library's thread-local
    // block goes with the thread, before the library is unloaded.
    std::thread([&] {
        wchar_t host[128] = L"127.0.0.1";
        wchar_t ipv4[16] = {};
        wchar_t zone[4] = {};
        EXPECT_EQ(doPing(nullptr, ipv4, zone), 0);
        EXPECT_EQ(doPing(host, ipv4, nullptr), ExpectedFromPing("127.0.0.1", false));
        EXPECT_EQ(std::wstring(ipv4), L"127.0.0.1");
        // No zone in the host and no interface setting: answered, with an empty zone.
        wchar_t loopback6[128] = L"::1";
        zone[0] = L'x';
        EXPECT_EQ(doPing(loopback6, ipv4, zone), 8);
        EXPECT_EQ(std::wstring(zone), L"");
    }).join();
    ::dlclose(library);
}

namespace {
// A command prefix that runs inside a new network namespace with two veth ends, v0 and v1:
// 192.0.2.1/24 on v0 and nobody at 192.0.2.2; fe80::1 on v1, fe80::2 on v0; fe80::3 behind ve-long.
std::string InNamespace(const std::string& command)
{
    return "unshare -n sh -c 'ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 192.0.2.1/24 dev v0 "
           "&& ip -6 addr add fe80::2/64 dev v0 nodad && ip -6 addr add fe80::1/64 dev v1 nodad && ip link set v0 up "
           "&& ip link set v1 up && ip link add ve-long type veth peer name ve-peer && ip -6 addr add fe80::3/64 dev ve-peer nodad "
           "&& ip link set ve-long up && ip link set ve-peer up && sleep 0.3 && "
        + command + "'";
}
} // namespace

TEST(BccomPing, SilentHostAndLinkLocalZoneInANamespace)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "needs a network namespace with veth links: run as root";
    plat::test::TempRoot root;
    const std::string probe = "\"" + bccomtest::ProbePath().string() + "\" \"" + (bccomtest::BinDir() / "qelkpx2bccom.so").string() + "\"";
    // A silent numeric host: iputils gets no answer, the call says 0.
    std::string output = bccomtest::Shell(InNamespace("ping -c 1 -W 1 192.0.2.2 >/dev/null; echo ping=$?; " + probe + " 192.0.2.2 0"));
    EXPECT_EQ(Field(output, "ping"), "1") << output;
    EXPECT_EQ(Field(output, "result"), "0") << output;
    EXPECT_EQ(Field(output, "ipv4"), "192.0.2.2") << "written without an answer too: " << output;
    // A silent IPv6 address (no zone wanted): 0, the host text unchanged and no IPv4 text.
    output = bccomtest::Shell(InNamespace("ip -6 addr add 2001:db8::1/64 dev v0 nodad && " + probe + " 2001:db8::2 0"));
    EXPECT_EQ(Field(output, "result"), "0") << output;
    EXPECT_EQ(Field(output, "host"), "2001:db8::2") << output;
    EXPECT_EQ(Field(output, "ipv4"), "") << output;

    // A name for a silent address (from a hosts file of the namespace): 1, the address written.
    const fs::path hosts = root.path() / "hosts";
    std::ofstream(hosts) << "192.0.2.2 silent-printer.example\n";
    output = bccomtest::Shell("unshare --mount --net sh -c 'mount --bind \"" + hosts.string()
        + "\" /etc/hosts && ip link set lo up && ip link add v0 type veth peer name v1 && ip addr add 192.0.2.1/24 dev "
          "v0 "
          "&& ip link set v0 up && ip link set v1 up && sleep 0.3 && "
        + probe + " silent-printer.example 0'");
    EXPECT_EQ(Field(output, "result"), "1") << output;
    EXPECT_EQ(Field(output, "ipv4"), "192.0.2.2") << output;

    // A zone written after the address comes back as the zone.
    output = bccomtest::Shell(InNamespace(probe + " fe80::1%v0 0"));
    EXPECT_EQ(Field(output, "result"), "8") << output;
    EXPECT_EQ(Field(output, "zone"), "v0") << output;
    EXPECT_EQ(Field(output, "host"), "fe80::1") << output;

    // A zone that does not fit the request's 4-character field is not handed back.
    output = bccomtest::Shell(InNamespace(probe + " fe80::3%ve-long 0"));
    EXPECT_EQ(Field(output, "result"), "8") << output;
    EXPECT_EQ(Field(output, "zone"), "") << output;

    // Without a zone the adapter named "Local Area Connection" gives it: its index.
    output
        = bccomtest::Shell(InNamespace("ip link set dev v0 alias \"Local Area Connection\" && echo index=$(ip -o link "
                                       "show v0 | cut -d: -f1); "
            + probe + " fe80::1 0 2>&1"));
    EXPECT_EQ(Field(output, "result"), "8") << output;
    EXPECT_EQ(Field(output, "zone"), Field(output, "index")) << output;
}

// A name server that never answers (on 127.0.0.1, in a mount and network namespace where
// resolv.conf names it): a call for a printer's host name ends within its time-out and a second,
// through the ping library and through the call's own ping, the certificate fetch of the web
// service included, with the code of a call that ran out of time (7).
TEST(BccomPing, SilentNameServerEndsTheCallWithinItsTimeOut)
{
    if (!bccomtest::IsRoot())
        GTEST_SKIP() << "needs a mount and network namespace: run as root";
    plat::test::TempRoot root;
    const fs::path conf = root.path() / "resolv.conf";
    std::ofstream(conf) << "nameserver 127.0.0.1\noptions timeout:5 attempts:2\n";
    const fs::path server = root.path() / "silent-dns.py";
    const fs::path ready = root.path() / "dns-ready";
    std::ofstream(server) << "import socket, sys, time\n"
                             "s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)\n"
                             "s.bind(('127.0.0.1', 53))\n"
                             "open(sys.argv[1], 'w').close()\n"
                             "time.sleep(120)\n";
    const struct {
        const char* what;
        const char* options;
    } rows[] = {
        { "the ping library", "useFenz=1" },
        { "the call's own ping", "useFenz=1 ping=no-such-ping.so" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const fs::path script = root.path() / "run.sh";
        std::ofstream(script) << "ip link set lo up && mount --bind '" << conf.string() << "' /etc/resolv.conf || exit 1\n"
                              << "rm -f '" << ready.string() << "'\n"
                              << "python3 '" << server.string() << "' '" << ready.string() << "' &\n"
                              << "for i in $(seq 200); do [ -e '" << ready.string() << "' ] && break; sleep 0.05; done\n"
                              << "'" << bccomtest::ProbePath().string() << "' '" << (bccomtest::BinDir() / "qelkpx2bccom.so").string()
                              << "' printer.example 127 timeout=2000 " << row.options << "\n"
                              << "kill $!\n";
        const std::string output = bccomtest::Shell("unshare --mount --net sh '" + script.string() + "' 2>&1");
        EXPECT_EQ(Field(output, "result"), "7") << output;
        ASSERT_NE(Field(output, "took"), "?") << output;
        // The resolver alone would wait 2 x 5 s. The certificate fetch has 2 s of its own before
        // the call's 2 s; a loaded machine may add to them.
        EXPECT_LT(std::stol(Field(output, "took")), 2000 + 2000 + 3000) << output;
    }
}

// A failed name resolution's Windows Sockets error and the code each ping ends with: the
// fall-back ping's own, and the ping library's (the same table, no answer for the rest).
TEST(BccomPing, ResolveErrorsGiveTheirCodes)
{
    struct Row {
        std::vector<int> errors;
        int fallBack, library;
    };
    const Row rows[] = {
        { { 11001 }, 0, 0 },
        { { 11002 }, 12, 12 },
        { { 11003, 11004 }, 12, 0 },
        { { 10024, 10048, 10055, 10067, 10106, 8 }, 13, 13 },
        { { 10050, 10051, 10052, 10053, 10065, 10091 }, 14, 14 },
        { { 10061, 10064, 10101 }, 1, 1 },
        { { 10060, 10013, 1, 0, -1 }, 8, 0 },
    };
    for (const Row& row : rows)
        for (const int error : row.errors) {
            SCOPED_TRACE(error);
            EXPECT_EQ(bccom::DownlevelPingCodeForResolveError(error), row.fallBack);
            EXPECT_EQ(bccom::PingCodeForResolveError(error, 0), row.library);
        }
}
