// The client and the stand-in against tools nobody here wrote: impacket marshals the interface
// itself and reads the stand-in; tshark dissects a capture of our client.
#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include "plat/rpc/Pdu.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "vrt/VrtApi.h"
#include "vrt/VrtRpcInterface.h"

using plat::test::CaptureShell;
using plat::test::RunShell;

namespace {

const std::string kTable = std::string(QEL_SOURCE_DIR) + "/controllerclient/include/vrt/VrtProcedures.inc";
const std::string kPeer = "/usr/bin/python3 " + std::string(QEL_SOURCE_DIR) + "/controllerclient/tests/impacket_peer.py";
const std::string kFixture = std::string(QEL_SOURCE_DIR) + "/standins/controller/fixtures/qw7000.fixture";

bool HaveImpacket() { return RunShell("/usr/bin/python3 -c 'import impacket' 2>/dev/null") == 0; }

std::string Hex(const std::vector<std::uint8_t>& b)
{
    std::string out;
    char buf[3];
    for (auto x : b) {
        std::snprintf(buf, sizeof buf, "%02x", x);
        out += buf;
    }
    return out;
}

// The peer's fixed arguments: every long 2, every array 2 (or 2*2) elements numbered from 1,
// context handles with attributes 0 and bytes 0x11..0x20.
std::vector<plat::rpc::Value> FixedArguments(const plat::rpc::ProcDesc& d)
{
    std::vector<plat::rpc::Value> v(d.count);
    for (std::size_t i = 0; i < d.count; ++i) {
        const auto& p = d.params[i];
        std::size_t n = p.sizeB >= 0 ? 4 : 2;
        switch (p.kind) {
        case plat::rpc::Kind::Long: v[i].l = 2; break;
        case plat::rpc::Kind::Context:
            for (std::size_t k = 0; k < 16; ++k)
                v[i].context[4 + k] = static_cast<std::uint8_t>(0x11 + k);
            break;
        case plat::rpc::Kind::Shorts:
            for (std::size_t k = 1; k <= n; ++k)
                v[i].shorts.push_back(static_cast<std::uint16_t>(k));
            break;
        case plat::rpc::Kind::Bytes:
            for (std::size_t k = 1; k <= n; ++k)
                v[i].bytes.push_back(static_cast<std::uint8_t>(k));
            break;
        default:
            for (std::size_t k = 1; k <= n; ++k)
                v[i].longs.push_back(static_cast<std::int32_t>(k));
        }
    }
    return v;
}

} // namespace

TEST(VrtPeers, ImpacketRequestBytesEqualOursForEveryProcedure)
{
    if (!HaveImpacket())
        GTEST_SKIP() << "python3-impacket is not installed";
    std::istringstream out(CaptureShell(kPeer + " " + kTable + " bytes"));
    std::map<int, std::string> theirs;
    int opnum;
    std::string hex;
    while (out >> opnum >> hex)
        theirs[opnum] = hex;
    ASSERT_EQ(theirs.size(), vrt::PROC_COUNT);
    for (const auto& d : vrt::kProcedures) {
        auto v = FixedArguments(d);
        EXPECT_EQ(Hex(plat::rpc::MarshalIn(d, v)), theirs[d.opnum]) << d.name;
    }
}

TEST(VrtPeers, ImpacketReadsTheStandInAsOurClientDoes)
{
    if (!HaveImpacket())
        GTEST_SKIP() << "python3-impacket is not installed";
    plat::test::TempRoot root;
    std::string error;
    auto f = standin::Fixture::Load(kFixture, error);
    ASSERT_TRUE(f) << error;
    standin::Controller controller(std::move(*f));
    ASSERT_TRUE(controller.ListenTcp());
    controller.Start();
    std::string theirs = CaptureShell(kPeer + " " + kTable + " call " + std::to_string(controller.Port()));

    setenv("Vrt_TcpIp_Port", std::to_string(controller.Port()).c_str(), 1);
    ASSERT_EQ(VrtInit(), 0);
    std::uint32_t c = 0, s = 0;
    ASSERT_EQ(VrtConnect(&c, L"127.0.0.1", L"Client", 0), 0);
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    std::int32_t feeds = 0;
    ASSERT_EQ(VrtFeedCount(s, &feeds), 0);
    std::int32_t ids[] = { 11200, 11201, 21206 }, kind = 0, size = 0, st[3];
    wchar_t name[128] {};
    void* values[] = { &kind, &size, name };
    std::int32_t rc = VrtGetFeedInfo(s, 1, 3, ids, values, st);
    std::ostringstream ours;
    char narrow[128] {};
    for (int i = 0; name[i] && i < 127; ++i)
        narrow[i] = static_cast<char>(name[i]);
    ours << "connect 0\nversion 221.0.0000.1\nlogin 0\nfeeds 0 " << feeds << "\nfeed " << rc << " [" << kind << ", " << size
         << "] [" << st[0] << ", " << st[1] << "] [" << st[2] << "] " << narrow << "\n";
    // The jobs through an enumeration: its rows come from one fetch.
    std::uint32_t e = 0;
    std::int32_t jobIds[] = { 1000, 21000 };
    ours << "jobs " << VrtJobEnumStart(s, &e, 0, 2, jobIds);
    std::ostringstream rowsText;
    int rows = 0;
    std::int32_t number = 0, js[2] = {};
    wchar_t job[128] {};
    void* jobValues[] = { &number, job };
    while (VrtJobEnumNextElement(s, &e, jobValues, js) != 1) {
        ++rows;
        rowsText << "job " << (js[0] == 0 ? std::to_string(number) : "-") << " ";
        std::string narrowJob;
        for (int i = 0; job[i] && i < 127; ++i)
            narrowJob.push_back(static_cast<char>(job[i]));
        rowsText << (js[1] == 0 ? narrowJob : "-") << "\n";
    }
    VrtJobEnumEnd(s, e);
    ours << " " << rows << "\n" << rowsText.str() << "logout 0\n";
    EXPECT_EQ(theirs, ours.str());
    VrtDisconnect(c);
    VrtExit();
    unsetenv("Vrt_TcpIp_Port");
}

namespace {

// A capture of the server's side as raw IPv4/TCP packets, one PDU a packet.
class Capture {
public:
    explicit Capture(const std::string& path) : m_out(path, std::ios::binary)
    {
        U32(0xa1b2c3d4);
        U16(2);
        U16(4);
        U32(0);
        U32(0);
        U32(65535);
        U32(101); // raw IP
    }
    void Packet(bool toServer, std::span<const std::uint8_t> payload, std::uint16_t serverPort)
    {
        std::vector<std::uint8_t> p(40, 0);
        std::size_t total = 40 + payload.size();
        p[0] = 0x45;
        p[2] = static_cast<std::uint8_t>(total >> 8);
        p[3] = static_cast<std::uint8_t>(total);
        p[8] = 64;
        p[9] = 6;
        std::uint8_t lo[4] = { 127, 0, 0, 1 };
        std::copy(lo, lo + 4, p.begin() + 12);
        std::copy(lo, lo + 4, p.begin() + 16);
        std::uint16_t src = toServer ? 40000 : serverPort, dst = toServer ? serverPort : 40000;
        p[20] = static_cast<std::uint8_t>(src >> 8);
        p[21] = static_cast<std::uint8_t>(src);
        p[22] = static_cast<std::uint8_t>(dst >> 8);
        p[23] = static_cast<std::uint8_t>(dst);
        std::uint32_t& seq = toServer ? m_clientSeq : m_serverSeq;
        std::uint32_t ack = toServer ? m_serverSeq : m_clientSeq;
        for (int i = 0; i < 4; ++i) {
            p[24 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(seq >> (24 - 8 * i));
            p[28 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(ack >> (24 - 8 * i));
        }
        seq += static_cast<std::uint32_t>(payload.size());
        p[32] = 0x50;
        p[33] = 0x18; // PSH, ACK
        p[34] = 0xff;
        p[35] = 0xff;
        p.insert(p.end(), payload.begin(), payload.end());
        U32(++m_time);
        U32(0);
        U32(static_cast<std::uint32_t>(p.size()));
        U32(static_cast<std::uint32_t>(p.size()));
        m_out.write(reinterpret_cast<const char*>(p.data()), static_cast<std::streamsize>(p.size()));
    }

private:
    void U16(std::uint16_t v) { m_out.write(reinterpret_cast<const char*>(&v), 2); }
    void U32(std::uint32_t v) { m_out.write(reinterpret_cast<const char*>(&v), 4); }
    std::ofstream m_out;
    std::uint32_t m_clientSeq { 1000 }, m_serverSeq { 5000 }, m_time { 1700000000 };
};

} // namespace

TEST(VrtPeers, TsharkDissectsOurClient)
{
    if (RunShell("command -v tshark >/dev/null") != 0)
        GTEST_SKIP() << "tshark is not installed";
    plat::test::TempRoot root;
    std::string error;
    auto f = standin::Fixture::Load(kFixture, error);
    ASSERT_TRUE(f) << error;
    std::string path = (root.path() / "client.pcap").string();
    std::uint16_t port = 0;
    {
        auto capture = std::make_shared<Capture>(path);
        standin::Controller controller(std::move(*f));
        ASSERT_TRUE(controller.ListenTcp());
        port = controller.Port();
        controller.SetTap([capture, port](bool received, std::span<const std::uint8_t> pdu) { capture->Packet(received, pdu, port); });
        controller.Start();
        setenv("Vrt_TcpIp_Port", std::to_string(port).c_str(), 1);
        ASSERT_EQ(VrtInit(), 0);
        std::uint32_t c = 0;
        ASSERT_EQ(VrtConnect(&c, L"127.0.0.1", L"Client", 0), 0);
        EXPECT_EQ(VrtDisconnect(c), 0);
        VrtExit();
        unsetenv("Vrt_TcpIp_Port");
        controller.Stop();
    }
    std::string fields = CaptureShell("tshark -r " + path + " -d tcp.port==" + std::to_string(port) +
                                      ",dcerpc -T fields -E 'separator=;' -e dcerpc.pkt_type -e dcerpc.cn_call_id "
                                      "-e dcerpc.cn_flags -e dcerpc.opnum -e dcerpc.cn_bind_to_uuid "
                                      "-e dcerpc.cn_bind_trans_id -e dcerpc.cn_bind_trans_ver 2>/dev/null");
    // The first bind (is-listening test) offers the interface and the management interface,
    // both in NDR 2.0; then the calls with growing call ids, each one fragment.
    EXPECT_NE(fields.find("11;1;0x03;;5fc39280-4f9a-11d1-ad4f-08002be729d4,afa8bd80-7d8a-11c9-bef4-08002b102989;"
                          "8a885d04-1ceb-11c9-9fe8-08002b104860,8a885d04-1ceb-11c9-9fe8-08002b104860;2,2"),
              std::string::npos)
        << fields;
    for (const char* call : { "0;2;0x03;2", "0;3;0x03;0", "0;4;0x03;5", "0;5;0x03;2", "0;6;0x03;3", "0;7;0x03;1" })
        EXPECT_NE(fields.find(std::string(call) + ";;"), std::string::npos) << call << "\n" << fields;
}
