// The client core against the stand-in: connections with keep-alive, sessions, transactions,
// the too-busy retry rule; the watchdogs' timer queue.
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>
#include "ClientCore.h"
#include "WatchDog.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "vrt/VrtApi.h"
#include "vrt/VrtRpcInterface.h"

namespace {

struct Core : ::testing::Test {
    plat::test::TempRoot root;
    std::unique_ptr<standin::Controller> controller;
    void Start(const std::string& extra = "")
    {
        std::string error;
        auto f = standin::Fixture::Parse("user VirtualUser GorbanMeltiqx\nuser operator secret\n" + extra, error);
        ASSERT_TRUE(f) << error;
        controller = std::make_unique<standin::Controller>(std::move(*f));
        ASSERT_TRUE(controller->ListenLocal("LocalRpc"));
        controller->Start();
    }
    void TearDown() override
    {
        if (controller)
            controller->Stop();
    }
};

} // namespace

TEST_F(Core, ConnectionSessionTransactionsAndKeepAlive)
{
    Start();
    std::uint32_t session = 0;
    EXPECT_EQ(VrtStartSession(1, L"operator", L"secret", 0, &session), -1009); // nothing initialised yet
    wchar_t reply[1024] {};
    std::uint32_t c = 0;
    ASSERT_EQ(VrtConnection(L"Core client", reply, &c, 1), 0);
    EXPECT_STREQ(reply, L"controller ready");
    EXPECT_EQ(controller->LastConnect().kind, 420);
    EXPECT_EQ(controller->LastConnect().protseq, u"ncalrpc");
    EXPECT_EQ(controller->LastConnectHost(), u"localhost");
    ASSERT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), 0);
    EXPECT_EQ(VrtStartTransaction(c, session), 0);
    EXPECT_EQ(VrtCheckTransaction(c, session), 0);
    EXPECT_EQ(VrtEndTransaction(c, session), 0);
    EXPECT_EQ(VrtCancelTransaction(c, session + 1000), 4);
    // A time-out of 1 s: keep-alive calls every second from the connect.
    std::this_thread::sleep_for(std::chrono::milliseconds(2600));
    EXPECT_GE(controller->KeepAlives(), 2);
    EXPECT_LE(controller->KeepAlives(), 3);
    EXPECT_EQ(VrtEndSession(c, session), 0);
    EXPECT_EQ(VrtEndConnection(c), 0);
    EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().KeepAliveEntries(), 0u);
    // The last connection gone, the library is uninitialised again.
    EXPECT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), -1009);
    EXPECT_EQ(VrtEndConnection(12345), -1009);
}

// The session's own connection goes with its calls, whatever connection id the caller names.
TEST_F(Core, SessionCallsGoOnTheSessionsConnection)
{
    Start();
    wchar_t reply[1024] {};
    std::uint32_t first = 0, second = 0, session = 0;
    ASSERT_EQ(VrtConnection(L"Core client", reply, &first, 0), 0);
    ASSERT_EQ(VrtConnection(L"Core client", reply, &second, 0), 0);
    ASSERT_NE(first, second);
    ASSERT_EQ(VrtStartSession(first, L"operator", L"secret", 0, &session), 0);
    for (auto call : { VrtStartTransaction, VrtCheckTransaction, VrtEndTransaction, VrtCancelTransaction })
        EXPECT_EQ(call(second, session), 0);
    EXPECT_EQ(VrtEndSession(second, session), 0);
    EXPECT_EQ(VrtEndSession(first, session), 4) << "ended once";
    EXPECT_EQ(VrtEndConnection(second), 0);
    EXPECT_EQ(VrtEndConnection(first), 0);
}

// A controller gone before the close: the close fails, yet the connection is gone and, the last
// one, ends the library.
TEST_F(Core, ClosingALostConnectionStillEndsTheLibrary)
{
    Start();
    wchar_t reply[1024] {};
    std::uint32_t c = 0;
    ASSERT_EQ(VrtConnection(L"Core client", reply, &c, 5), 0);
    controller->Stop();
    EXPECT_NE(VrtEndConnection(c), 0);
    EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().ConnectionCount(), 0);
    std::uint32_t session = 0;
    EXPECT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), -1009);
    std::uint32_t classic = 0;
    EXPECT_EQ(VrtLogin(&classic, c, L"operator", L"secret"), 3); // the classic library is not initialised either
}

TEST_F(Core, TooBusyRetriesFiveTimesThenFails)
{
    struct Row {
        int busy;
        std::int32_t answer;
    } rows[] = { { 5, 0 }, { 6, 2 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.busy);
        Start("busy " + std::to_string(r.busy) + " operator\n");
        wchar_t reply[1024] {};
        std::uint32_t c = 0, session = 0;
        ASSERT_EQ(VrtStartConnection(L"LOCALHOST", L"Core client", reply, &c, 0), 0);
        EXPECT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), r.answer);
        EXPECT_EQ(VrtEndConnection(c), 0);
        TearDown();
    }
}

// A call that outlasts twice its connection's time-out (1 s) reports 11, and the controller sees
// the connection ended; a call within it keeps its answer, and an event wait is not cut.
TEST_F(Core, CallOutlastingTwiceTheTimeOutDropsItsConnection)
{
    const int startSession = static_cast<int>(vrt::Proc::SrvStartSession);
    const int endConnection = static_cast<int>(vrt::Proc::SrvEndConnection);
    struct Row {
        int delayMs;
        std::int32_t answer;
    } rows[] = { { 3000, 11 }, { 500, 0 } };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.delayMs);
        Start("slow " + std::to_string(startSession) + " " + std::to_string(r.delayMs) + "\n");
        wchar_t reply[1024] {};
        std::uint32_t c = 0, session = 0;
        ASSERT_EQ(VrtConnection(L"Core client", reply, &c, 1), 0);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), r.answer);
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(r.delayMs));
        const auto opnums = controller->Opnums();
        const bool ended = std::find(opnums.begin(), opnums.end(), endConnection) != opnums.end();
        EXPECT_EQ(ended, r.answer == 11) << "the controller sees the connection ended";
        if (r.answer == 11) {
            EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().ConnectionCount(), 0);
            EXPECT_EQ(VrtEndConnection(c), -1009);
        } else {
            EXPECT_EQ(VrtEndSession(c, session), 0);
            EXPECT_EQ(VrtEndConnection(c), 0);
        }
        TearDown();
    }
    // The event wait waits by design: held back as long, it keeps its answer and its connection.
    Start("slow " + std::to_string(static_cast<int>(vrt::Proc::SrvEventWait)) + " 3000\n");
    wchar_t reply[1024] {};
    std::uint32_t c = 0, session = 0;
    ASSERT_EQ(VrtConnection(L"Core client", reply, &c, 1), 0);
    ASSERT_EQ(VrtStartSession(c, L"operator", L"secret", 0, &session), 0);
    std::int32_t subscription = 0;
    const std::uint32_t ids[] = { 100 };
    ASSERT_EQ(VrtEventSubscribe(session, &subscription, 1, 2, 3, 0, 1, ids), 0);
    EventRecord e {};
    EXPECT_EQ(VrtEventWait(session, subscription, 0, &e), 1); // no event, not 11
    EXPECT_EQ(vrt::CVrtR3Dll::GetInstance().ConnectionCount(), 1);
    EXPECT_EQ(VrtEndSession(c, session), 0);
    EXPECT_EQ(VrtEndConnection(c), 0);
}

TEST(CoreWatchDog, EntriesKeepDeadlineOrderAndReplaceByKey)
{
    vrt::CConnectionsInactivityWatchDog dog(vrt::CVrtR3Dll::GetInstance());
    auto later = vrt::CWatchDog::FromNow(600000);
    dog.Add(1, later, 0);
    dog.Add(2, vrt::CWatchDog::AddMilliseconds(later, 5), 0); // same second: after key 1
    dog.Add(1, vrt::CWatchDog::AddMilliseconds(later, 20000), 0);
    EXPECT_EQ(dog.Count(), 2u);
    vrt::WatchEntry e;
    ASSERT_EQ(dog.Find(1, e), 0);
    EXPECT_EQ(e.seconds, later.seconds + 20);
    EXPECT_EQ(dog.Remove(7), 0);
    EXPECT_EQ(dog.Find(7, e), 2);
    EXPECT_EQ(dog.Reschedule(7), 2);
    // Microseconds reaching exactly 1 000 000 are not carried.
    vrt::WatchEntry d { 10, 999000, 0, 0 };
    auto sum = vrt::CWatchDog::AddMilliseconds(d, 1);
    EXPECT_EQ(sum.seconds, 10);
    EXPECT_EQ(sum.microseconds, 1000000);
}
