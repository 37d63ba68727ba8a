// The classic enumerations, multi-value reads, jobs, data locations, notifications, users and
// media requests against the stand-in controller on loopback.
#include <gtest/gtest.h>
#include <cstdlib>
#include <cwchar>
#include <string>
#include "VrtList.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "vrt/VrtApi.h"
#include "vrt/VrtRpcInterface.h"

namespace {

const char* kFixture = R"(
user VirtualUser GorbanMeltiqx
user operator secret
user guest
userinfo operator 300=7 20300="Operator"
userinfo guest 300=9
sessinfo 441=1 20440="operator"
device 0 800 10827=841
device 1 802 10827=841
job 11 1000=1 1001=300 21000="plan.plt"
job 12 1000=2 1001=600
job 13 1000=3 1001=900 21000="poster.pdf"
segment 11 1 1100=5
segment 11 2 1100=6
network 2505 1 2600=80 12520=1
location /box 100=2 20100="Box"
location /box/a 100=1 20100="A"
location /box/b 100=1 20100="B"
location /other 100=0
mediarequest 3100 1 3110=42 3111=43
mediarequest 3101 0 3110=7
)";

constexpr const char* kAddress = "127.0.0.191";

struct Classic : ::testing::Test {
    plat::test::TempRoot root;
    std::unique_ptr<standin::Controller> controller;
    std::uint32_t connection { 0 }, session { 0 };

    void SetUp() override
    {
        std::string error;
        auto f = standin::Fixture::Parse(std::string(kFixture) + Extra(), error);
        ASSERT_TRUE(f) << error;
        controller = std::make_unique<standin::Controller>(std::move(*f));
        ASSERT_TRUE(controller->ListenTcp(0, kAddress));
        controller->Start();
        setenv("Vrt_TcpIp_Port", std::to_string(controller->Port()).c_str(), 1);
        ASSERT_EQ(VrtInit(), 0);
        ASSERT_EQ(VrtConnect(&connection, L"127.0.0.191", L"Client", 0), 0);
        ASSERT_EQ(VrtLogin(&session, connection, L"operator", L"secret"), 0);
    }
    void TearDown() override
    {
        VrtDisconnect(connection);
        VrtExit();
        unsetenv("Vrt_TcpIp_Port");
        controller->Stop();
    }
    virtual std::string Extra() { return ""; }
    int Calls(vrt::Proc p) const
    {
        int n = 0;
        for (auto o : controller->Opnums())
            n += o == static_cast<std::uint16_t>(p);
        return n;
    }
};

} // namespace

TEST(VrtListType, KeepsOrderAcrossInsertsAndRemovals)
{
    vrt::VrtList<int> list;
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.InsertAfter(nullptr, 2), 0); // into an empty list: the only node
    EXPECT_EQ(list.Append(4), 0);
    EXPECT_EQ(list.InsertBefore(list.Head(), 1), 0);
    EXPECT_EQ(list.InsertAfter(list.Find([](int x) { return x == 2; }), 3), 0);
    EXPECT_EQ(list.InsertBefore(list.Tail(), 35), 0);
    std::vector<int> seen;
    for (int x : list)
        seen.push_back(x);
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3, 35, 4 }));
    EXPECT_EQ(list.Remove(list.Find([](int x) { return x == 35; })), 35);
    EXPECT_EQ(list.Remove(list.Tail()), 4);
    EXPECT_EQ(list.Remove(list.Head()), 1);
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Head()->item, 2);
    EXPECT_EQ(list.Tail()->item, 3);
    EXPECT_EQ(list.Head()->prev, nullptr);
    EXPECT_EQ(list.Tail()->next, nullptr);
    list.RemoveAll();
    EXPECT_TRUE(list.Empty());
    EXPECT_EQ(list.Find([](int) { return true; }), nullptr);
}

TEST_F(Classic, JobEnumerationHandsOutEveryRowThenOne)
{
    std::int32_t ids[] = { 1000, 21000, 1001 };
    std::uint32_t e = 0;
    ASSERT_EQ(VrtJobEnumStart(session, &e, 0, 3, ids), 0);
    EXPECT_NE(e, 0u);
    struct Row {
        std::int32_t rc, number;
        std::wstring name;
        std::int32_t nameStatus, size;
    };
    // Job 12 has no name: its text takes no room and job 13's name still reads.
    const Row want[] = { { 0, 1, L"plan.plt", 0, 300 }, { 26, 2, L"", 14, 600 }, { 0, 3, L"poster.pdf", 0, 900 } };
    for (const Row& w : want) {
        std::int32_t number = -1, size = -1, st[3] = { -1, -1, -1 };
        wchar_t name[128] {};
        void* values[] = { &number, name, &size };
        ASSERT_EQ(VrtJobEnumNextElement(session, &e, values, st), w.rc);
        EXPECT_EQ(number, w.number);
        EXPECT_EQ(std::wstring(name), w.name);
        EXPECT_EQ(st[1], w.nameStatus);
        EXPECT_EQ(size, w.size);
    }
    std::int32_t untouched = -5, st[3] = { -5, -5, -5 };
    void* values[] = { &untouched, nullptr, &untouched };
    EXPECT_EQ(VrtJobEnumNextElement(session, &e, values, st), 1);
    EXPECT_EQ(untouched, -5);
    EXPECT_EQ(st[0], -5);
    EXPECT_EQ(VrtJobEnumEnd(session, e), 0);
    EXPECT_EQ(VrtJobEnumEnd(session, e), 16);
    EXPECT_EQ(VrtJobEnumNextElement(session, &e, values, st), 16);
}

TEST_F(Classic, NextRowChecksPointersSessionAndMissingValues)
{
    std::int32_t ids[] = { 1100 };
    std::uint32_t segments = 0, none = 0;
    ASSERT_EQ(VrtJobSegmentEnumStart(session, &segments, 11, 1, ids), 0);
    ASSERT_EQ(VrtJobSegmentEnumStart(session, &none, 12, 1, ids), 0); // no rows: no fetch
    std::int32_t st[1] = { -1 };
    void* missing[] = { nullptr };
    EXPECT_EQ(VrtJobSegmentEnumNext(session, &segments, missing, st), 26);
    EXPECT_EQ(st[0], 10);
    std::int32_t value = 0;
    void* values[] = { &value };
    EXPECT_EQ(VrtJobSegmentEnumNext(session + 1, &segments, values, st), 4);
    EXPECT_EQ(VrtJobSegmentEnumNext(session, &segments, values, st), 0);
    EXPECT_EQ(value, 6);
    EXPECT_EQ(VrtJobSegmentEnumNext(session, &none, values, st), 1);
    EXPECT_EQ(VrtJobSegmentEnumNext(session, nullptr, values, st), 10);
    EXPECT_EQ(VrtDataEnumNext(session, 0, values, st), 10);
    EXPECT_EQ(VrtJobSegmentEnumEnd(session + 1, none), 4);
    // Logging out ends the session's enumerations.
    std::uint32_t second = 0;
    ASSERT_EQ(VrtLogin(&second, connection, L"operator", L"secret"), 0);
    std::uint32_t jobs = 0;
    std::int32_t jobIds[] = { 1000 };
    ASSERT_EQ(VrtJobEnumStart(second, &jobs, 0, 1, jobIds), 0);
    ASSERT_EQ(VrtLogout(second), 0);
    EXPECT_EQ(VrtJobEnumNextElement(second, &jobs, values, st), 16);
    EXPECT_EQ(VrtJobSegmentEnumNext(session, &segments, values, st), 1); // the other session's stays
}

TEST_F(Classic, MultiValueReadsOfSessionsJobsSegmentsAndUsers)
{
    std::int32_t number = 0, nameStatus[2] = {}, st[2] = {};
    wchar_t name[128] {};
    std::int32_t sessIds[] = { 441, 20440 };
    void* sessValues[] = { &number, name };
    EXPECT_EQ(VrtSessIdInfo(session, 2, sessIds, sessValues, st), 0);
    EXPECT_EQ(std::wstring(name), L"operator");

    std::int32_t jobIds[] = { 1001, 21000 };
    void* jobValues[] = { &number, name };
    EXPECT_EQ(VrtJobGetInfo(session, 12, 2, jobIds, jobValues, nameStatus), 26);
    EXPECT_EQ(number, 600);
    EXPECT_EQ(nameStatus[1], 14);

    std::int32_t segId[] = { 1100 }, s1 = 0;
    void* segValues[] = { &number };
    EXPECT_EQ(VrtJobSegmentGetInfo(session, 11, 1, 1, segId, segValues, &s1), 0);
    EXPECT_EQ(number, 5);

    std::int32_t user = 0;
    ASSERT_EQ(VrtUserByName(session, L"operator", &user), 0);
    EXPECT_EQ(user, 2);
    std::int32_t userIds[] = { 300, 20300 };
    void* userValues[] = { &number, name };
    EXPECT_EQ(VrtUserGetInfo(session, user, 2, userIds, userValues, st), 0);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(std::wstring(name), L"Operator");
    EXPECT_EQ(VrtUserGetInfoInt(session, user, 300, &number), 0);
    EXPECT_EQ(VrtUserGetInfoStr(session, user, 20300, name), 0);
    EXPECT_EQ(std::wstring(name), L"Operator");
    EXPECT_EQ(VrtUserCheckPassword(session, L"operator", L"secret"), 0);
    EXPECT_EQ(VrtUserCheckPassword(session, L"operator", L"guess"), 35);

    std::uint32_t users = 0;
    std::int32_t one[] = { 300 };
    ASSERT_EQ(VrtUserEnumStart(session, &users, 1, one), 0);
    void* v[] = { &number };
    std::vector<std::int32_t> seen;
    while (VrtUserEnumNextElement(session, &users, v, st) != 1)
        seen.push_back(st[0] == 0 ? number : -st[0]);
    EXPECT_EQ(seen, (std::vector<std::int32_t> { -5, 7, 9 })); // VirtualUser has no properties
    EXPECT_EQ(VrtUserEnumEnd(session, users), 0);

    std::uint32_t again = 0;
    ASSERT_EQ(VrtLogin(&again, connection, L"operator", L"secret"), 0);
    std::int32_t sessions[4] = { -1, -1, -1, -1 };
    ASSERT_EQ(VrtUserGetSessIdList(session, user, 4, sessions), 0);
    EXPECT_EQ(sessions[0], static_cast<std::int32_t>(session));
    EXPECT_EQ(sessions[1], static_cast<std::int32_t>(again));
    EXPECT_EQ(sessions[2], -1);
}

TEST_F(Classic, JobWritesSendStatusesAndReadBack)
{
    std::int32_t ids[] = { 1001, 21000, 1000, 21001 };
    std::int32_t size = 1234, st[4] = {};
    wchar_t name[] = L"renamed.plt";
    void* values[] = { &size, name, nullptr, nullptr };
    EXPECT_EQ(VrtJobSetInfo(session, 12, 4, ids, values, st), 26);
    EXPECT_EQ(st[0], 0);
    EXPECT_EQ(st[1], 0);
    EXPECT_EQ(st[2], 10);
    EXPECT_EQ(st[3], 10);
    std::int32_t read = 0;
    wchar_t text[128] {};
    EXPECT_EQ(VrtJobGetInfoInt(session, 12, 1001, &read), 0);
    EXPECT_EQ(read, 1234);
    EXPECT_EQ(VrtJobGetInfoStr(session, 12, 21000, text), 0);
    EXPECT_EQ(std::wstring(text), L"renamed.plt");
    EXPECT_EQ(VrtJobSetInfoInt(session, 12, 1001, 5), 0);
    EXPECT_EQ(VrtJobSetInfoStr(session, 12, 21000, L"x"), 0);
    EXPECT_EQ(VrtJobGetInfoStr(session, 12, 21000, text), 0);
    EXPECT_EQ(std::wstring(text), L"x");
    std::wstring tooLong(128, L'a');
    EXPECT_EQ(VrtJobSetInfoStr(session, 12, 21000, tooLong.c_str()), 10);
    void* longValue[] = { tooLong.data() };
    std::int32_t textId[] = { 21000 };
    EXPECT_EQ(VrtJobSetInfo(session, 12, 1, textId, longValue, st), 10);

    std::int32_t jobs[] = { 13, 11 };
    EXPECT_EQ(VrtJobMoveTo(session, 0, 2, jobs), 0);
    EXPECT_EQ(controller->LastMove(), (std::vector<std::int32_t> { 13, 11 }));
    EXPECT_EQ(VrtJobDelete(session, 13, 0), 0);
    EXPECT_EQ(VrtJobGetInfoInt(session, 13, 1001, &read), 5);
    EXPECT_EQ(VrtStartInternalJob(session, 4, 0), 0);
    EXPECT_EQ(VrtJobDeleteAll(session, 0, 0), 0);
    EXPECT_EQ(VrtJobGetInfoInt(session, 11, 1001, &read), 5);
}

TEST_F(Classic, ArgumentChecksAnswerBeforeAnyCall)
{
    std::int32_t jobs[] = { 1 };
    std::uint32_t unknown = session + 77;
    int before = static_cast<int>(controller->Opnums().size());
    struct Case {
        const char* what;
        std::int32_t got, want;
    } cases[] = {
        { "delete, reserved 1", VrtJobDelete(session, 11, 1), 10 },
        { "delete all, reserved 1", VrtJobDeleteAll(session, 0, 1), 10 },
        { "internal job, reserved 1", VrtStartInternalJob(session, 0, 1), 10 },
        { "settings session 1502", VrtSettingsSession(session, 1502), 10 },
        { "settings transaction 1501", VrtSettingsTransaction(session, 1501), 10 },
        { "move, option 1", VrtJobMoveTo(session, 1, 1, jobs), 22 },
        { "move, option 1, unknown session", VrtJobMoveTo(unknown, 1, 1, jobs), 4 },
        { "move, no jobs", VrtJobMoveTo(session, 0, 0, jobs), 10 },
        { "read, size 0", [&] { std::int32_t n = 0; std::uint8_t b[1]; return VrtDataRead(session, 1, &n, b); }(), 10 },
        { "enumeration, count 0", [&] { std::uint32_t e; return VrtJobEnumStart(session, &e, 0, 0, jobs); }(), 10 },
        { "media request, kind 3102", [&] { std::int32_t x; void* v[] = { &x }; return VrtGetMediaRequestInfo(session, 3102, 0, 1, jobs, v, &x); }(), 10 },
        { "media request, index -1", [&] { std::int32_t x; void* v[] = { &x }; return VrtGetMediaRequestInfo(session, 3101, -1, 1, jobs, v, &x); }(), 13 },
        { "media request, missing value", [&] { std::int32_t x; void* v[] = { nullptr }; return VrtGetMediaRequestInfo(session, 3101, 0, 1, jobs, v, &x); }(), 10 },
        { "network code without a value", [&] { std::int32_t x; return VrtGetNetworkSettingInt(session, 9064, &x); }(), 22 },
        { "unknown network code", [&] { std::int32_t x; return VrtGetNetworkSettingInt(session, 1, &x); }(), 14 },
        { "notification wait, missing out", [&] { std::int32_t x; return VrtNotificationWait(connection, 0, &x, &x, nullptr, &x); }(), 10 },
        { "user functions that are not there", VrtUserCreate(), 22 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(static_cast<int>(controller->Opnums().size()), before);
    EXPECT_EQ(VrtSettingsSession(session, 1500), 0);
    EXPECT_EQ(VrtSettingsTransaction(session, 1505), 0);
    EXPECT_EQ(Calls(vrt::Proc::SrvSettingsTransaction), 1);
    EXPECT_EQ(VrtNotificationWait(connection + 99, 0, jobs, jobs, jobs, jobs), 3);
    EXPECT_EQ(VrtJobDelete(unknown, 11, 0), 4);
}

TEST(VrtClassicFrame, EveryFunctionBeforeInitAnswers3)
{
    plat::test::TempRoot root;
    std::int32_t x = 0, ids[] = { 1 };
    std::uint32_t e = 1;
    void* v[] = { &x };
    wchar_t t[128] {};
    std::uint8_t b[4] {};
    const std::int32_t got[] = {
        VrtSessIdInfo(1, 1, ids, v, &x), VrtJobEnumStart(1, &e, 0, 1, ids), VrtJobEnumNextElement(1, &e, v, &x),
        VrtJobEnumEnd(1, e), VrtDataEnumNext(1, e, v, &x), VrtJobGetInfo(1, 1, 1, ids, v, &x),
        VrtJobGetInfoInt(1, 1, 1, &x), VrtJobGetInfoStr(1, 1, 1, t), VrtJobSetInfoInt(1, 1, 1, 1),
        VrtJobDelete(1, 1, 1), VrtJobMoveTo(1, 1, 1, ids), VrtDataCheckLocation(1, L"/"), VrtDataOpen(1, L"/", 0, &e),
        VrtDataRead(1, 1, &x, b), VrtDataClose(1, 1), VrtNotificationSubscribe(1, 1),
        VrtNotificationWait(1, 0, &x, &x, &x, &x), VrtSettingsSession(1, 1502), VrtGetMediaRequestInfo(1, 3101, 0, 1, ids, v, &x),
        VrtUserByName(1, L"a", &x), VrtUserGetSessIdList(1, 1, 1, &x), VrtGetNetworkSettingInt(1, 9076, &x),
        VrtDataGetLocationAttributes(1, L"/", 1, ids, v, &x), VrtSetNetworkSettingInt(1, 9076, 1),
        VrtSetNetworkSettingStr(1, 9076, L"a"),
    };
    for (std::size_t i = 0; i < std::size(got); ++i)
        EXPECT_EQ(got[i], 3) << "function " << i;
}

TEST_F(Classic, DataLocationsReadWriteAndList)
{
    EXPECT_EQ(VrtDataCheckLocation(session, L"/box"), 0);
    EXPECT_EQ(VrtDataCheckLocation(session, L"/nowhere"), 14);
    EXPECT_EQ(VrtDataCreateLocation(session, L"/box/c", 1), 0);
    std::uint32_t h = 99;
    EXPECT_EQ(VrtDataOpen(session, L"/nowhere", 0, &h), 14);
    EXPECT_EQ(h, 0u); // a failed open stores 0
    ASSERT_EQ(VrtDataOpen(session, L"/box/c", 0, &h), 0);
    const std::uint8_t payload[] = { 1, 2, 3, 0, 5 };
    std::int32_t n = 5;
    EXPECT_EQ(VrtDataWrite(session, h, &n, payload), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(VrtDataClose(session, h), 0);
    ASSERT_EQ(VrtDataOpen(session, L"/box/c", 0, &h), 0);
    std::uint8_t back[8] {};
    n = 8;
    EXPECT_EQ(VrtDataRead(session, h, &n, back), 0);
    EXPECT_EQ(n, 5);
    EXPECT_EQ(std::vector<std::uint8_t>(back, back + 5), std::vector<std::uint8_t>(payload, payload + 5));
    EXPECT_EQ(VrtDataClose(session, h), 0);
    EXPECT_EQ(VrtDataDelete(session, L"/box/c"), 0);
    EXPECT_EQ(VrtDataRemoveLocation(session, L"/box/c"), 0);

    // Attributes of the location itself: property 0 goes first but is not handed out.
    std::int32_t ids[] = { 100, 20100, 101 };
    std::int32_t count = 0, st[3] = {};
    wchar_t name[128] {};
    void* values[] = { &count, name, nullptr };
    EXPECT_EQ(VrtDataGetLocationAttributes(session, L"/box", 3, ids, values, st), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(std::wstring(name), L"Box");
    EXPECT_EQ(st[2], 10);

    std::uint32_t e = 0;
    ASSERT_EQ(VrtDataEnumStart(session, &e, L"/box", 1, &ids[1]), 0);
    void* one[] = { name };
    std::vector<std::wstring> seen;
    while (VrtDataEnumNext(session, e, one, st) == 0)
        seen.push_back(name);
    EXPECT_EQ(seen, (std::vector<std::wstring> { L"Box", L"A", L"B" }));
    EXPECT_EQ(VrtDataEnumEnd(session, e), 0);
}

TEST_F(Classic, MediaRequestsAndNetworkSettings)
{
    std::int32_t ids[] = { 3110, 3111, 3112 };
    std::int32_t a = 0, b = 0, c = 0, st[3] = {};
    void* values[] = { &a, &b, &c };
    EXPECT_EQ(VrtGetMediaRequestInfo(session, 3100, 1, 3, ids, values, st), 0);
    EXPECT_EQ(a, 42);
    EXPECT_EQ(b, 43);
    EXPECT_EQ(st[2], 14);
    EXPECT_EQ(VrtGetMediaRequestInfo(session, 3100, 0, 3, ids, values, st), 5); // device 0 is no printer
    EXPECT_EQ(VrtGetMediaRequestInfo(session, 3100, 2, 3, ids, values, st), 5); // beyond the devices
    EXPECT_EQ(VrtGetMediaRequestInfo(session, 3101, 0, 1, ids, values, st), 0);
    EXPECT_EQ(a, 7);

    std::int32_t port = 0;
    EXPECT_EQ(VrtGetNetworkSettingInt(session, 9076, &port), 0);
    EXPECT_EQ(port, 80);
    EXPECT_EQ(VrtGetNetworkSettingInt(session, 9075, &port), 0);
    EXPECT_EQ(port, 1);
    EXPECT_EQ(VrtGetNetworkSettingInt(session, 9059, &port), 5); // no such network object: its status

    // Writes by code are refused without asking the controller: the answers hold once it is gone.
    const std::wstring tooLong(128, L'x');
    controller->Stop();
    const struct {
        const char* what;
        std::int32_t got, want;
    } writes[] = {
        { "integer, known session", VrtSetNetworkSettingInt(session, 9076, 8080), 22 },
        { "integer, unknown session", VrtSetNetworkSettingInt(session + 1, 9076, 8080), 4 },
        { "text, known session", VrtSetNetworkSettingStr(session, 9075, L"host"), 22 },
        { "text, unknown session", VrtSetNetworkSettingStr(session + 1, 9075, L"host"), 4 },
        { "text missing", VrtSetNetworkSettingStr(session, 9075, nullptr), 10 },
        { "text of 128 units", VrtSetNetworkSettingStr(session, 9075, tooLong.c_str()), 10 },
        { "text of 127 units", VrtSetNetworkSettingStr(session, 9075, tooLong.c_str() + 1), 22 },
    };
    for (const auto& w : writes)
        EXPECT_EQ(w.got, w.want) << w.what;
}

struct Notifications : Classic {
    std::string Extra() override { return "notify 1 2 3 4\n"; }
};

TEST_F(Notifications, WaitsInSlicesUntilSomethingArrives)
{
    std::int32_t a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(VrtNotificationSubscribe(session, 5), 0);
    EXPECT_EQ(VrtNotificationWait(connection, 1300, &a, &b, &c, &d), 0); // the queued one at once
    EXPECT_EQ((std::vector<std::int32_t> { a, b, c, d }), (std::vector<std::int32_t> { 1, 2, 3, 4 }));
    EXPECT_EQ(VrtNotificationWait(connection, 1300, &a, &b, &c, &d), 1);
    EXPECT_EQ(controller->WaitSlices(), (std::vector<std::int32_t> { 600, 600, 600, 100 }));
    EXPECT_EQ(VrtNotificationUnSubscribe(session, 5), 0);
    controller->Stop();
    EXPECT_EQ(VrtNotificationWait(connection, 0, &a, &b, &c, &d), 11);
}
