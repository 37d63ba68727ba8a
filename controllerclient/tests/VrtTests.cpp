// The client library against the stand-in controller on loopback.
#include <gtest/gtest.h>
#include <chrono>
#include <cstdlib>
#include <cwchar>
#include <string>
#include "plat/Administrator.h"
#include "plat/Registry.h"
#include "plat/Text.h"
#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "standin/HostileController.h"
#include "VrtCore.h"
#include "vrt/VrtApi.h"

namespace {

const char* kBase = R"(
user VirtualUser GorbanMeltiqx
user operator secret
device 0 800 10827=841 20821="QW7000" 20822="5.2.1.7"
device 1 802 10827=841 10828=9030 829=1
feed 1 11200=1270 11201=1230 11204=1300 21206="Bond 80"
feed 2 11200=1271 11201=1231 11204=1301 21206="Film"
errors 1 871:1 872:2 873:3 874:4 875:5 877:6
warnings 1 891
jobdef 2005 12075=1 11019=82
setting 11633=1
pen 2 100=20 101=21
pen 3 100=30 101=31
pen 4 100=40 101=41
refuse 11205 35
)";

struct Vrt : ::testing::Test {
    plat::test::TempRoot root;
    std::unique_ptr<standin::Controller> controller;

    void Start(const std::string& extra)
    {
        std::string error;
        auto f = standin::Fixture::Parse(std::string(kBase) + extra, error);
        ASSERT_TRUE(f) << error;
        controller = std::make_unique<standin::Controller>(std::move(*f));
        ASSERT_TRUE(controller->ListenTcp());
        controller->Start();
        setenv("Vrt_TcpIp_Port", std::to_string(controller->Port()).c_str(), 1);
        ASSERT_EQ(VrtInit(), 0);
    }
    void TearDown() override
    {
        VrtExit();
        unsetenv("Vrt_TcpIp_Port");
        if (controller)
            controller->Stop();
    }
    std::uint32_t Connect(std::int32_t want = 0)
    {
        std::uint32_t id = 0;
        EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"Client", 0), want);
        return id;
    }
    int Count(std::uint16_t opnum) const
    {
        int n = 0;
        for (auto o : controller->Opnums())
            n += o == opnum;
        return n;
    }
};

} // namespace

TEST(VrtFrame, LifecycleAndUnsupported)
{
    plat::test::TempRoot root;
    for (auto f : { VrtUserCreate, VrtUserDelete, VrtUserChangePassword, VrtUserSetInfoInt, VrtUserSetInfoStr,
                    VrtJobFileInfoEnumStart, VrtJobFileInfoEnumNextElement, VrtJobFileInfoEnumEnd,
                    VrtAddIntermediateGroup, VrtRemoveIntermediateGroup, VrtEnumAt })
        EXPECT_EQ(f(), 22);
    std::uint32_t id = 0;
    std::int32_t count = 0;
    EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"x", 0), 44);
    EXPECT_EQ(VrtFeedCount(1, &count), 3);
    EXPECT_EQ(VrtInit(), 0);
    EXPECT_EQ(VrtInit(), 6);
    EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"x", 1), 10);
    EXPECT_EQ(VrtConnect(&id, std::wstring(128, L'a').c_str(), L"x", 0), 10);
    EXPECT_EQ(VrtFeedCount(12345, &count), 4);
    EXPECT_EQ(VrtExit(), 0);
    EXPECT_EQ(VrtInit(), 0);
    EXPECT_EQ(VrtExit(), 0);
}

TEST_F(Vrt, ServerVersionDecidesServiceLoginAndProcedureForms)
{
    struct Row {
        const char* version;
        std::int32_t connect;
        std::uint16_t fetch;  // result fetch form after a read
        std::uint16_t logout; // logout form
    } rows[] = {
        { "219.0.0000.1", 7, 0, 0 },
        { "220.0.0000.1", 0, 17, 3 },
        { "221.0.0000.1", 0, 51, 3 },
        { "500.1.0000.1", 0, 51, 3 },
        { "500.2.0000.1", 0, 51, 53 },
        { "501.0.0000.1", 0, 51, 53 },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        Start(std::string("version ") + r.version + "\n");
        std::uint32_t c = Connect(r.connect);
        if (r.connect == 0) {
            std::uint32_t s = 0;
            ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
            std::int32_t kind = 0, status = 0, id = 11200;
            void* value = &kind;
            EXPECT_EQ(VrtGetFeedInfo(s, 1, 1, &id, &value, &status), 0);
            EXPECT_EQ(kind, 1270);
            EXPECT_EQ(Count(r.fetch), 1);
            EXPECT_EQ(VrtLogout(s), 0);
            EXPECT_EQ(Count(r.logout), 1);
            EXPECT_EQ(VrtDisconnect(c), 0);
        } else {
            EXPECT_EQ(Count(2), 0); // the service login was refused locally
        }
        EXPECT_EQ(controller->OpenSessions(), 0);
        TearDown();
    }
}

TEST_F(Vrt, ReadsFeedsDevicesListsAndSettings)
{
    Start("");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    std::int32_t count = 0;
    ASSERT_EQ(VrtFeedCount(s, &count), 0);
    EXPECT_EQ(count, 2);

    // Integers and texts mixed; the text comes back whole; a missing property is partial.
    std::int32_t ids[] = { 11200, 21206, 11201, 11999 };
    std::int32_t kind = -1, size = -1, missing = -7, statuses[4];
    wchar_t name[128] = L"untouched";
    void* values[] = { &kind, name, &size, &missing };
    EXPECT_EQ(VrtGetFeedInfo(s, 2, 4, ids, values, statuses), 26);
    EXPECT_EQ(kind, 1271);
    EXPECT_STREQ(name, L"Film");
    EXPECT_EQ(size, 1231);
    EXPECT_EQ(missing, -7);
    EXPECT_EQ(statuses[0], 0);
    EXPECT_NE(statuses[3], 0);

    // A text the controller does not have takes no room: the next text is read whole.
    std::int32_t textIds[] = { 21999, 21206 };
    wchar_t absent[128] = L"untouched", present[128] = L"untouched";
    void* textValues[] = { absent, present };
    std::int32_t textStatuses[2] = { -1, -1 };
    EXPECT_EQ(VrtGetFeedInfo(s, 1, 2, textIds, textValues, textStatuses), 26);
    EXPECT_NE(textStatuses[0], 0);
    EXPECT_STREQ(absent, L"untouched");
    EXPECT_EQ(textStatuses[1], 0);
    EXPECT_STREQ(present, L"Bond 80");

    std::int32_t indexes[2] = { -1, -1 };
    count = 2;
    ASSERT_EQ(VrtGetDeviceTypeInfo(s, 802, &count, indexes), 0);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(indexes[0], 1);

    // A capacity of 4 for six errors: count 6, four codes and second values.
    std::int32_t codes[5] = { -1, -1, -1, -1, -1 }, second[5] = { -1, -1, -1, -1, -1 };
    count = 4;
    ASSERT_EQ(VrtGetDeviceErrors(s, 1, &count, codes, second), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(codes[3], 874);
    EXPECT_EQ(second[3], 4);
    EXPECT_EQ(codes[4], -1);
    count = 5;
    EXPECT_EQ(VrtGetDeviceWarnings(s, 1, &count, codes), 0);
    EXPECT_EQ(codes[0], 891);

    // Device index range: the count (2) and -1 answer 5 without a read.
    std::int32_t state = 0, st = 0, stateId = 10827;
    void* sv = &state;
    int before = Count(31);
    EXPECT_EQ(VrtGetDeviceInfo(s, 2, 1, &stateId, &sv, &st), 5);
    EXPECT_EQ(VrtGetDeviceInfo(s, -1, 1, &stateId, &sv, &st), 5);
    EXPECT_EQ(Count(31), before);
    EXPECT_EQ(VrtGetDeviceInfo(s, 0, 1, &stateId, &sv, &st), 0);
    EXPECT_EQ(state, 841);

    std::int32_t setting = 0, settingId = 11633;
    void* setv = &setting;
    EXPECT_EQ(VrtGetSetting(s, 1, &settingId, &setv, &st), 0);
    EXPECT_EQ(setting, 1);
    std::int32_t jd = 0, jdId = 11019;
    void* jdv = &jd;
    EXPECT_EQ(VrtGetJobDefInfo(s, 2005, 1, &jdId, &jdv, &st), 0);
    EXPECT_EQ(jd, 82);

    // Three sessions on the connection (service, this, one more) are all logged out.
    std::uint32_t s2 = 0;
    ASSERT_EQ(VrtLogin(&s2, c, L"operator", L"secret"), 0);
    EXPECT_EQ(controller->OpenSessions(), 3);
    EXPECT_EQ(VrtDisconnect(c), 0);
    EXPECT_EQ(controller->OpenSessions(), 0);
    EXPECT_EQ(VrtLogout(s), 4);
    EXPECT_EQ(VrtLogout(s2), 4);
}

TEST_F(Vrt, BusyLoginsRetrySixTimesThenAnswer25)
{
    struct Row {
        int busy;
        std::int32_t connect;
        int logins;
    } rows[] = { { 4, 0, 5 }, { 5, 0, 6 }, { 6, 7, 6 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.busy);
        Start("busy " + std::to_string(r.busy) + "\n");
        std::uint32_t c = Connect(r.connect);
        EXPECT_EQ(controller->Logins(), r.logins);
        if (r.connect == 0)
            VrtDisconnect(c);
        TearDown();
    }
}

TEST_F(Vrt, LostSessionAndRefusedLogin)
{
    Start("lose-sessions-after 0\n");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    EXPECT_EQ(VrtLogin(&s, c, L"operator", L"wrong"), 35);
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    std::int32_t v = 0, st = 0, id = 11200;
    void* pv = &v;
    EXPECT_EQ(VrtGetFeedInfo(s, 1, 1, &id, &pv, &st), 4);
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0); // a new session works again
    EXPECT_EQ(VrtGetFeedInfo(s, 1, 1, &id, &pv, &st), 0);
    EXPECT_EQ(VrtDisconnect(c), 0);
}

TEST_F(Vrt, TextLengthsBeyondTheBufferAreRefused)
{
    // The controller claims lengths 400 units beyond each text: nothing is copied past the
    // fetched buffer or the caller's 128 units; the value is failed and the read partial.
    Start("overrun\n");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    std::int32_t ids[] = { 11200, 21206 };
    std::int32_t kind = 0, statuses[2] = {};
    wchar_t name[128] = L"untouched";
    void* values[] = { &kind, name };
    EXPECT_EQ(VrtGetFeedInfo(s, 1, 2, ids, values, statuses), 26);
    EXPECT_EQ(kind, 1270);
    EXPECT_EQ(statuses[0], 0);
    EXPECT_NE(statuses[1], 0);
    EXPECT_STREQ(name, L"untouched");
    EXPECT_EQ(VrtDisconnect(c), 0);
}

TEST_F(Vrt, SilentControllerFailsConnectWithinTheTimeout)
{
    plat::SetAdministratorOverride(true);
    plat::DWORD timeout = 500;
    ASSERT_EQ(plat::RegSetKeyValueW(plat::HKEY_LOCAL_MACHINE, L"SOFTWARE\\qPrint\\VRT", L"CallTimeout", plat::REG_DWORD,
                                    &timeout, sizeof timeout),
              0);
    Start("silent\n");
    auto start = std::chrono::steady_clock::now();
    Connect(1715); // the override endpoint was used: its status is passed on
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500 * 3 + 1000));
    plat::SetAdministratorOverride(std::nullopt);
}

// Controllers that misbehave during the connect, the bind or the reply: each connect ends within
// the call time-out and a second, with the status of the endpoint that was named (not listening).
TEST(VrtHostile, ConnectEndsWithinTheCallTimeout)
{
    plat::test::TempRoot root;
    plat::SetAdministratorOverride(true);
    plat::DWORD timeout = 1000;
    ASSERT_EQ(plat::RegSetKeyValueW(plat::HKEY_LOCAL_MACHINE, L"SOFTWARE\\qPrint\\VRT", L"CallTimeout", plat::REG_DWORD,
                                    &timeout, sizeof timeout),
              0);
    using standin::Hostility;
    const struct {
        Hostility mode;
        const char* what;
        std::int32_t code;
    } cases[] = {
        { Hostility::Silent, "silent from the start", 1715 },
        { Hostility::Unaccepted, "connect never answered", 1715 },
        { Hostility::CloseAfterBind, "closes after the bind", 1715 },
        { Hostility::DripBind, "drips the bind acknowledgement", 1715 },
        { Hostility::SilentAfterBind, "silent after the bind", 1715 },
        { Hostility::EndlessFragments, "endless fragments", 1715 },
    };
    ASSERT_EQ(VrtInit(), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        standin::HostileController controller(c.mode);
        ASSERT_TRUE(controller.Listening());
        setenv("Vrt_TcpIp_Port", std::to_string(controller.Port()).c_str(), 1);
        std::uint32_t id = 0;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"Client", 0), c.code);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000 + 1000));
    }
    VrtExit();
    unsetenv("Vrt_TcpIp_Port");
    plat::SetAdministratorOverride(std::nullopt);
}

TEST_F(Vrt, PenRangesDevicesListsAndSingleFeedValues)
{
    Start("");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    // Pens 2 to 4, two ids: six values and statuses, pen by pen.
    std::int32_t ids[] = { 100, 101 }, v[6] = {}, st[6];
    void* values[6] = { &v[0], &v[1], &v[2], &v[3], &v[4], &v[5] };
    ASSERT_EQ(VrtGetPenInfo(s, 2, 4, 2, ids, values, st), 0);
    EXPECT_EQ(std::vector<std::int32_t>(v, v + 6), (std::vector<std::int32_t> { 20, 21, 30, 31, 40, 41 }));
    std::int32_t count = 0;
    ASSERT_EQ(VrtPenCount(s, &count), 0);
    EXPECT_EQ(count, 3);
    std::int32_t codes[4] = { -1, -1, -1, -1 };
    count = 4;
    ASSERT_EQ(VrtGetDeviceList(s, &count, codes), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(codes[1], 802);
    // One value of a feed: its own status is the answer, also for a refusal (not 26).
    std::int32_t kind = -1;
    EXPECT_EQ(VrtGetFeedInfoInt(s, 1, 11200, &kind), 0);
    EXPECT_EQ(kind, 1270);
    EXPECT_EQ(VrtGetFeedInfoInt(s, 1, 11205, &kind), 35);
    EXPECT_EQ(kind, 0);
    wchar_t name[128] {};
    EXPECT_EQ(VrtGetFeedInfoStr(s, 2, 21206, name), 0);
    EXPECT_STREQ(name, L"Film");
    EXPECT_EQ(VrtDisconnect(c), 0);
}

TEST_F(Vrt, WritesCutTextsToTheirIdsLimit)
{
    struct Row {
        const char* version;
        std::uint16_t procedure; // legacy or newer form
    } rows[] = { { "220.0.0000.1", 32 }, { "221.0.0000.1", 52 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.version);
        Start(std::string("version ") + r.version + "\n");
        std::uint32_t c = Connect();
        std::uint32_t s = 0;
        ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
        // 200 units under a short-text id: 127 sent, length 128, status 19; a long-text id keeps all.
        std::wstring longText(200, L'x');
        std::int32_t ids[] = { 11633, 20001, 30001 }, number = 7, st[3];
        void* values[] = { &number, longText.data(), longText.data() };
        EXPECT_EQ(VrtSetSetting(s, 3, ids, values, st), 26);
        EXPECT_EQ(st[0], 0);
        EXPECT_EQ(st[1], 19);
        EXPECT_EQ(st[2], 0);
        EXPECT_EQ(controller->LastWriteLengths(), (std::vector<std::int32_t> { 128, 201 }));
        EXPECT_EQ(Count(r.procedure), 1);
        std::int32_t back = 0;
        std::wstring shortBack(128, L'?');
        void* readValues[] = { &back, shortBack.data() };
        EXPECT_EQ(VrtGetSetting(s, 2, ids, readValues, st), 0);
        EXPECT_EQ(back, 7);
        EXPECT_EQ(std::wcslen(shortBack.c_str()), 127u);
        EXPECT_EQ(VrtDisconnect(c), 0);
        TearDown();
    }
}

TEST(VrtUnits, TableReportsTheFixedTypes)
{
    // Each reported type gives the first index that reports it.
    const std::pair<std::int32_t, std::int32_t> rows[] = {
        { 800, 0 },
        { 801, 1 },
        { 803, 2 },
        { 802, 4 },
        { 9023, 5 },
        { 804, 6 },
        { 805, 9 },
        { 806, 11 },
        { 9020, 14 },
        { 807, -1 },
    };
    for (const auto& [type, index] : rows)
        EXPECT_EQ(vrt::UnitIndex(type), index) << type;
}

TEST_F(Vrt, UnitValuesByTypeAndCode)
{
    Start("device 2 803\ndevice 3 816\ndevice 4 802 10826=80 10827=841 10825=80\ndevice 5 817\n");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    struct Row {
        std::int32_t unit, code, answer, value;
    } rows[] = {
        { 802, 10828, 0, 9031 }, // 10826 reads 80
        { 800, 10828, 0, 9032 }, // 10827 reads 841
        { 802, 10825, 0, 80 },   { 9022, 10825, 22, -1 }, { 9022, 1040, 14, -1 },
        { 807, 10825, 5, -1 },   { 803, 10828, 22, -1 },  { 800, 9040, 22, -1 },
    };
    for (const auto& r : rows) {
        std::int32_t value = -1;
        EXPECT_EQ(VrtGetDeviceInfoInt(s, r.unit, r.code, &value), r.answer) << r.unit << " " << r.code;
        EXPECT_EQ(value, r.value) << r.unit << " " << r.code;
    }
    wchar_t name[128] {};
    EXPECT_EQ(VrtGetDeviceInfoStr(s, 800, 20821, name), 0);
    EXPECT_STREQ(name, L"QW7000");
    EXPECT_EQ(VrtGetDeviceInfoInt(s, 800, 10825, nullptr), 10);
    EXPECT_EQ(VrtDisconnect(c), 0);
}

TEST_F(Vrt, ConnectionAndSessionInformation)
{
    Start("");
    std::uint32_t c = Connect();
    std::uint32_t s = 0;
    ASSERT_EQ(VrtLogin(&s, c, L"operator", L"secret"), 0);
    wchar_t text[128] {};
    ASSERT_EQ(VrtConnIdInfoStr(c, 20403, text), 0);
    EXPECT_STREQ(text, L"221.0.0000.1");
    ASSERT_EQ(VrtConnIdInfoStr(c, 20404, text), 0);
    EXPECT_STREQ(text, L"1170.1.2006.081");
    ASSERT_EQ(VrtSessIdInfoStr(s, 20440, text), 0);
    EXPECT_STREQ(text, L"operator");
    std::int32_t value = 0;
    ASSERT_EQ(VrtSessIdInfoInt(s, 441, &value), 0);
    EXPECT_EQ(static_cast<std::uint32_t>(value), c);
    EXPECT_EQ(Vrt_TestClientReady(s), 0);
    EXPECT_EQ(VrtConnIdInfoInt(c + 1000, 10400, &value), 3);
    EXPECT_EQ(VrtSessIdInfoInt(s + 1000, 441, &value), 4);
    ASSERT_EQ(VrtConnIdInfoInt(c, 10400, &value), 0);
    EXPECT_EQ(value, 80);
    // The server gone: 10400 reads 81 without a failure, 9100 is still answered locally.
    controller->Stop();
    ASSERT_EQ(VrtConnIdInfoInt(c, 10400, &value), 0);
    EXPECT_EQ(value, 81);
    ASSERT_EQ(VrtSessIdInfoInt(s, 9100, &value), 0);
    EXPECT_EQ(value, 9110);
    EXPECT_EQ(Vrt_TestClientReady(s), 11);
    EXPECT_EQ(VrtDisconnect(c), 0);
}

TEST_F(Vrt, TransportChoice)
{
    Start("");
    // Dotted address: TCP on the override port, reported as remote.
    std::uint32_t c = Connect();
    auto info = controller->LastConnect();
    EXPECT_EQ(info.kind, 421);
    EXPECT_EQ(info.protseq, u"ncacn_ip_tcp");
    EXPECT_EQ(info.endpoint, plat::Utf8ToUtf16(std::to_string(controller->Port())));
    EXPECT_EQ(VrtDisconnect(c), 0);

    // "localhost" in any case: the local transport only.
    std::string error;
    auto f = standin::Fixture::Parse(kBase, error);
    standin::Controller local(std::move(*f));
    ASSERT_TRUE(local.ListenLocal("LocalRpc"));
    local.Start();
    for (const wchar_t* host : { L"localhost", L"LocalHost", L"LOCALHOST", L"" }) {
        std::uint32_t id = 0;
        ASSERT_EQ(VrtConnect(&id, host, L"Client", 0), 0) << host;
        EXPECT_EQ(local.LastConnect().kind, 420);
        EXPECT_EQ(local.LastConnect().protseq, u"ncalrpc");
        EXPECT_EQ(local.LastConnect().endpoint, u"LocalRpc");
        EXPECT_EQ(VrtDisconnect(id), 0);
    }
    local.Stop();
    std::uint32_t id = 0;
    EXPECT_EQ(VrtConnect(&id, L"", L"Client", 0), 7); // nothing behind "LocalRpc"
    // An override where nothing listens: its status is passed on after the defaults failed too.
    int error2 = 0;
    auto unused = plat::net::ListenTcp("127.0.0.1", 0, error2);
    std::string dead = std::to_string(plat::net::LocalPort(unused));
    unused.Close();
    setenv("Vrt_TcpIp_Port", dead.c_str(), 1);
    EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"Client", 0), 1715);
    unsetenv("Vrt_TcpIp_Port");
    // A host name tries all six rows; the last ones are not supported here.
    EXPECT_EQ(VrtConnect(&id, L"controller.invalid", L"Client", 0), 7);
}
