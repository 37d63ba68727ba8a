// DCE/RPC runtime: notation parser, NDR bytes, PDUs, and client against server on loopback.
#include <gtest/gtest.h>
#include <array>
#include <atomic>
#include <thread>
#include "plat/rpc/Binding.h"
#include "plat/rpc/Pdu.h"
#include "plat/rpc/Server.h"
#include "plat/rpc/Status.h"
#include "plat/test/TempRoot.h"

using namespace plat::rpc;

namespace {

constexpr auto kEcho = ParseProcedure(0, "Echo", "p1 ioL, p2 L, p3 S[p2], p4 oS[p2]");
constexpr auto kProduct = ParseProcedure(1, "Product", "p1 L, p2 L, p3 A[p1*p2], p4 oA[p2*p1], p5 oT2, p6 oT3[p1]");
constexpr auto kBytes = ParseProcedure(2, "Bytes", "p1 L, p2 B[p1], p3 oB[p1], p4 ioCTX");
constexpr auto kFault = ParseProcedure(3, "Fault", "p1 L");
constexpr auto kLying = ParseProcedure(4, "Lying", "p1 L, p2 L, p3 oA[p2]");      // server's view
constexpr auto kLyingClient = ParseProcedure(4, "Lying", "p1 L, p2 L, p3 oA[p1]"); // client's view
static_assert(kEcho.valid && kProduct.valid && kBytes.valid && kLying.valid);

const std::array<ProcDesc, 5> kProcs { kEcho, kProduct, kBytes, kFault, kLying };

SyntaxId TestIface() { return { *Uuid::Parse("12345678-1234-abcd-ef00-0123456789ab"), 1, 0 }; }

std::int32_t Serve(std::uint16_t opnum, std::vector<Value>& v)
{
    switch (opnum) {
    case 0:
        v[3].shorts = v[2].shorts;
        v[0].l += 1;
        return 7;
    case 1:
        for (std::size_t i = 0; i < v[2].longs.size(); ++i)
            v[3].longs[i] = v[2].longs[i] * 2;
        v[4].longs = { 11, 12 };
        for (std::size_t i = 0; i < v[5].longs.size(); ++i)
            v[5].longs[i] = static_cast<std::int32_t>(i);
        return 0;
    case 2:
        for (std::size_t i = 0; i < v[1].bytes.size(); ++i)
            v[2].bytes[i] = static_cast<std::uint8_t>(v[1].bytes[i] ^ 0xFF);
        v[3].context[0] ^= 1;
        return 0;
    case 3: throw ServerFault { static_cast<std::uint32_t>(v[0].l) };
    default: return 0;
    }
}

struct Loopback : ::testing::Test {
    plat::test::TempRoot root;
    Server server;
    std::unique_ptr<Binding> client;
    void SetUp() override
    {
        server.SetInterface(TestIface(), kProcs, Serve);
        ASSERT_TRUE(server.ListenTcp("127.0.0.1", 0));
        server.Start();
        ASSERT_EQ(Binding::FromString("ncacn_ip_tcp:127.0.0.1[" + std::to_string(server.Port()) + "]", client), 0);
        client->SetInterface(TestIface());
        client->SetTimeout(std::chrono::seconds(10));
    }
};

} // namespace

TEST(RpcNotation, ParsesAndRejects)
{
    struct Row {
        const char* notation;
        bool valid;
        int count;
    } rows[] = {
        { "p1 ioL, p2 L, p3 S[p2]", true, 3 },
        { "p1 L, p2 L, p3 oA[p1*p2]", true, 3 },
        { "p1 oCTX", true, 1 },
        { "p1 L, p2 oT2[p1], p3 oT3", true, 3 },
        { "", true, 0 },
        { "p1 L, p3 L", false, 0 },     // numbering skips
        { "p1 oL, p2 A[p1]", false, 0 }, // size from an [out] parameter
        { "p1 A[p2], p2 L", true, 2 },   // size may follow the array
        { "p1 L, p2 A[p9]", false, 0 },  // size parameter missing
        { "p1 A", false, 0 },            // array without size
        { "p1 X", false, 0 },
    };
    for (const auto& r : rows) {
        auto d = ParseProcedure(0, "x", r.notation);
        EXPECT_EQ(d.valid, r.valid) << r.notation;
        if (r.valid) {
            EXPECT_EQ(d.count, r.count) << r.notation;
        }
    }
}

TEST(RpcNdr, RequestBytesFollowNdr20)
{
    // Long, long, conformant short array (max count, units), padded for the next long.
    std::vector<Value> v { Value::Long(1), Value::Long(2), Value::Text(u"A"), {} };
    auto bytes = MarshalIn(kEcho, v);
    std::vector<std::uint8_t> want { 1, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 'A', 0, 0, 0 };
    EXPECT_EQ(bytes, want);
    // The product size and the context handle, aligned to 4 after a byte array.
    std::vector<Value> b { Value::Long(1), {}, {}, {} };
    b[1].bytes = { 9 };
    b[3].context.fill(0xAB);
    auto out = MarshalIn(kBytes, b);
    ASSERT_EQ(out.size(), 4u + 4 + 1 + 3 + 20);
    EXPECT_EQ(out[8], 9);
    EXPECT_EQ(out[12], 0xAB);
    // An array shorter than its size is refused rather than read past.
    std::vector<Value> shortArr { Value::Long(1), Value::Long(5), Value::Text(u"A"), {} };
    EXPECT_THROW(MarshalIn(kEcho, shortArr), RpcError);
}

TEST(RpcNdr, ServerRefusesConformanceThatDisagreesWithItsSize)
{
    std::vector<std::uint8_t> stub { 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'A', 0, 0, 0, 'B', 0, 0, 0 };
    std::vector<Value> v;
    EXPECT_FALSE(UnmarshalIn(kEcho, stub, v));
    stub[8] = 2;
    stub.resize(16);
    EXPECT_TRUE(UnmarshalIn(kEcho, stub, v));
    EXPECT_EQ(v[3].shorts.size(), 2u); // out array sized from p2
    // A huge conformance with few bytes behind it is refused before any allocation.
    std::vector<std::uint8_t> huge { 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0x7F };
    EXPECT_FALSE(UnmarshalIn(kEcho, huge, v));
}

TEST(RpcNdr, ReplySizeIsWhatTheServerMarshals)
{
    const struct {
        const ProcDesc& d;
        std::vector<Value> v;
    } rows[] = {
        { kEcho, { Value::Long(1), Value::Long(5), {}, {} } },
        { kProduct, { Value::Long(3), Value::Long(7), {}, {}, {}, {} } },
        { kBytes, { Value::Long(3), {}, {}, {} } },
        { kBytes, { Value::Long(0), {}, {}, {} } },
        { kFault, { Value::Long(0) } },
    };
    for (const auto& r : rows)
        EXPECT_EQ(ReplySize(r.d, r.v), MarshalOut(r.d, r.v, 0).size()) << r.d.name << " " << r.v[0].l;
    EXPECT_EQ(ReplySize(kEcho, std::vector<Value> { Value::Long(1), Value::Long(-1), {}, {} }), SIZE_MAX);
}

TEST(RpcPdu, BindRoundTripAndFragments)
{
    Bind bind;
    bind.contexts.push_back({ 0, TestIface(), { NdrSyntax() } });
    auto pdu = EncodeBind(bind, 1);
    ASSERT_EQ(pdu.size(), 72u);
    EXPECT_EQ(pdu[0], 5);
    EXPECT_EQ(pdu[2], 11);
    EXPECT_EQ(pdu[3], PFC_FIRST_FRAG | PFC_LAST_FRAG);
    EXPECT_EQ(pdu[4], 0x10);
    auto back = DecodeBind(pdu);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->contexts.at(0).abstract, TestIface());
    EXPECT_EQ(NdrSyntax().uuid.Text(), "8a885d04-1ceb-11c9-9fe8-08002b104860");
    // A truncated bind is refused.
    pdu.resize(40);
    pdu[8] = 40;
    EXPECT_FALSE(DecodeBind(pdu));

    std::vector<std::uint8_t> stub(5000, 0x5A);
    auto frags = FragmentRequest(0, 9, stub, MIN_MAX_FRAG, 3);
    ASSERT_EQ(frags.size(), 4u);
    std::size_t total = 0;
    for (std::size_t i = 0; i < frags.size(); ++i) {
        auto h = ParseHeader(frags[i]);
        ASSERT_TRUE(h);
        EXPECT_LE(h->fragLength, MIN_MAX_FRAG);
        EXPECT_EQ(bool(h->flags & PFC_FIRST_FRAG), i == 0);
        EXPECT_EQ(bool(h->flags & PFC_LAST_FRAG), i + 1 == frags.size());
        auto r = DecodeRequest(frags[i]);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->opnum, 9);
        total += r->stub.size();
    }
    EXPECT_EQ(total, stub.size());
}

TEST(RpcStringBinding, ComposeParseAndRefuse)
{
    EXPECT_EQ(ComposeStringBinding({ "", "ncacn_ip_tcp", "10.1.2.3", "65200" }), "ncacn_ip_tcp:10.1.2.3[65200]");
    auto p = ParseStringBinding("ncalrpc:[LocalRpc]");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->endpoint, "LocalRpc");
    EXPECT_TRUE(p->networkAddress.empty());
    struct Row {
        const char* text;
        std::int32_t status;
    } rows[] = {
        { "ncacn_ip_tcp:127.0.0.1[65200]", 0 },
        { "ncalrpc:[LocalRpc]", 0 },
        { "ncacn_spx:host[5000]", RPC_S_PROTSEQ_NOT_SUPPORTED },
        { "ncacn_nb_nb:host[101]", RPC_S_PROTSEQ_NOT_SUPPORTED },
        { "ncacn_nb_tcp:host[102]", RPC_S_PROTSEQ_NOT_SUPPORTED },
        { "ncacn_nb_ipx:host[103]", RPC_S_PROTSEQ_NOT_SUPPORTED },
        { "ncacn_ip_tcp:bad host[1]", RPC_S_INVALID_NET_ADDR },
        { "ncacn_ip_tcp:h[99999]", 1706 },
        { "ncalrpc:[../escape]", 1706 },
        { "no-colon", RPC_S_INVALID_STRING_BINDING },
    };
    for (const auto& r : rows) {
        std::unique_ptr<Binding> b;
        EXPECT_EQ(Binding::FromString(r.text, b), r.status) << r.text;
    }
}

TEST_F(Loopback, CallsMarshalBothWaysWithCallIds)
{
    std::vector<Value> v { Value::Long(41), Value::Long(3), Value::Text(u"hi"), {} };
    EXPECT_EQ(client->Call(kEcho, v), 7);
    EXPECT_EQ(v[0].l, 42);
    EXPECT_EQ(v[3].shorts, (std::vector<std::uint16_t> { 'h', 'i', 0 }));
    std::uint32_t first = client->LastCallId();
    std::vector<Value> b { Value::Long(2), {}, {}, {} };
    b[1].bytes = { 1, 2 };
    EXPECT_EQ(client->Call(kBytes, b), 0);
    EXPECT_EQ(b[2].bytes, (std::vector<std::uint8_t> { 0xFE, 0xFD }));
    EXPECT_EQ(b[3].context[0], 1);
    EXPECT_EQ(client->LastCallId(), first + 1);
    EXPECT_EQ(client->IsServerListening(), 0);
}

TEST_F(Loopback, LargeArraysTravelInFragments)
{
    client->SetMaxFrag(MIN_MAX_FRAG);
    server.SetMaxFrag(MIN_MAX_FRAG);
    std::vector<Value> v { Value::Long(100), Value::Long(30), {}, {}, {}, {} };
    v[2].longs.resize(3000);
    for (std::size_t i = 0; i < 3000; ++i)
        v[2].longs[i] = static_cast<std::int32_t>(i);
    EXPECT_EQ(client->Call(kProduct, v), 0);
    ASSERT_EQ(v[3].longs.size(), 3000u);
    EXPECT_EQ(v[3].longs[2999], 5998);
    EXPECT_EQ(v[4].longs, (std::vector<std::int32_t> { 11, 12 }));
    EXPECT_EQ(v[5].longs.size(), 300u);
}

TEST_F(Loopback, FaultsAndUnknownsBecomeStatuses)
{
    struct Row {
        std::uint32_t fault;
        std::int32_t status;
    } rows[] = { { NCA_S_SERVER_TOO_BUSY, RPC_S_SERVER_TOO_BUSY }, { 1723, 1723 }, { 5, 5 } };
    for (const auto& r : rows) {
        std::vector<Value> v { Value::Long(static_cast<std::int32_t>(r.fault)) };
        try {
            client->Call(kFault, v);
            ADD_FAILURE() << "no fault";
        } catch (const RpcError& e) {
            EXPECT_EQ(e.Status(), r.status);
        }
    }
    auto unknown = ParseProcedure(40, "Missing", "p1 L");
    std::vector<Value> v { Value::Long(0) };
    try {
        client->Call(unknown, v);
        ADD_FAILURE();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.Status(), RPC_S_PROCNUM_OUT_OF_RANGE);
    }
    // A reply whose array is larger than the call's size is refused, not copied: past what the
    // call's reply can hold, while it arrives.
    const struct {
        std::int32_t sent, status;
    } lies[] = { { 3, RPC_X_BAD_STUB_DATA }, { 1000, RPC_S_PROTOCOL_ERROR } };
    for (const auto& l : lies) {
        std::vector<Value> lie { Value::Long(2), Value::Long(l.sent), {} };
        try {
            client->Call(kLyingClient, lie);
            ADD_FAILURE() << l.sent;
        } catch (const RpcError& e) {
            EXPECT_EQ(e.Status(), l.status) << l.sent;
        }
    }
    // The connection still serves after faults.
    std::vector<Value> ok { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
    EXPECT_EQ(client->Call(kEcho, ok), 7);
}

TEST_F(Loopback, OtherInterfaceIsRefused)
{
    std::unique_ptr<Binding> other;
    ASSERT_EQ(Binding::FromString("ncacn_ip_tcp:127.0.0.1[" + std::to_string(server.Port()) + "]", other), 0);
    other->SetInterface({ *Uuid::Parse("00000000-1111-2222-3333-444444444444"), 1, 0 });
    std::vector<Value> v { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
    try {
        other->Call(kEcho, v);
        ADD_FAILURE();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.Status(), RPC_S_UNKNOWN_IF);
    }
    EXPECT_EQ(other->IsServerListening(), 0); // management still answers
}

TEST_F(Loopback, SilenceEndsAtDeadlineAndCancelEndsAtOnce)
{
    server.SetSilent(true);
    client->SetTimeout(std::chrono::milliseconds(300));
    std::vector<Value> v { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
    auto start = std::chrono::steady_clock::now();
    try {
        client->Call(kEcho, v);
        ADD_FAILURE();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.Status(), RPC_S_CALL_CANCELLED);
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(client->IsServerListening(), RPC_S_NOT_LISTENING);

    client->SetTimeout(std::chrono::minutes(5));
    std::thread canceller([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        client->Cancel();
    });
    try {
        client->Call(kEcho, v);
        ADD_FAILURE();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.Status(), RPC_S_CALL_CANCELLED);
    }
    canceller.join();
}

TEST(RpcLocal, NcalrpcInThePlatformRootAndNoServer)
{
    plat::test::TempRoot root;
    Server server;
    server.SetInterface(TestIface(), kProcs, Serve);
    ASSERT_TRUE(server.ListenLocal("LocalRpc"));
    server.Start();
    std::unique_ptr<Binding> b;
    ASSERT_EQ(Binding::FromString("ncalrpc:[LocalRpc]", b), 0);
    b->SetInterface(TestIface());
    EXPECT_EQ(b->IsServerListening(), 0);
    std::vector<Value> v { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
    EXPECT_EQ(b->Call(kEcho, v), 7);
    server.Stop();

    std::unique_ptr<Binding> none;
    ASSERT_EQ(Binding::FromString("ncalrpc:[Nobody]", none), 0);
    EXPECT_EQ(none->IsServerListening(), RPC_S_NOT_LISTENING);
    try {
        none->SetInterface(TestIface());
        none->Call(kEcho, v);
        ADD_FAILURE();
    } catch (const RpcError& e) {
        EXPECT_EQ(e.Status(), RPC_S_SERVER_UNAVAILABLE);
    }
}

TEST_F(Loopback, ThreadCancelEndsThatThreadsCallsUntilReset)
{
    server.SetSilent(true);
    client->SetTimeout(std::chrono::minutes(5));
    std::atomic<std::uint64_t> tid { 0 };
    std::atomic<std::int32_t> first { 0 }, second { 0 };
    std::thread caller([&] {
        tid = CurrentThreadId();
        std::vector<Value> v { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
        for (auto* out : { &first, &second }) {
            try {
                client->Call(kEcho, v);
            } catch (const RpcError& e) {
                *out = e.Status();
            }
        }
    });
    while (!tid)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    CancelThreadCalls(tid);
    caller.join();
    EXPECT_EQ(first, RPC_S_CALL_CANCELLED);
    EXPECT_EQ(second, RPC_S_CALL_CANCELLED); // a later call of that thread too
    ResetThreadCancel(tid);
    // Other threads' calls and the binding itself are untouched.
    server.SetSilent(false);
    std::vector<Value> v { Value::Long(1), Value::Long(1), Value::Text(u""), {} };
    EXPECT_EQ(client->Call(kEcho, v), 7);
}
