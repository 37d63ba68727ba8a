// The forced-TCP rewrite is one-way for the process, so it has a test program of its own.
#include <gtest/gtest.h>
#include <cstdlib>
#include "plat/net/Socket.h"
#include "plat/test/TempRoot.h"
#include "standin/Controller.h"
#include "vrt/VrtApi.h"

TEST(VrtForcedTcp, RewriteHoldsForLaterConnections)
{
    plat::test::TempRoot root;
    std::string error;
    auto f = standin::Fixture::Parse("user VirtualUser GorbanMeltiqx\n", error);
    ASSERT_TRUE(f) << error;
    standin::Controller controller(std::move(*f));
    ASSERT_TRUE(controller.ListenTcp());
    controller.Start();
    setenv("Vrt_LocalRpc_Port", std::to_string(controller.Port()).c_str(), 1);
    ASSERT_EQ(VrtInit(), 0);
    for (const wchar_t* client : { L"TCPIP ONLY", L"Other client" }) {
        std::uint32_t id = 0;
        ASSERT_EQ(VrtConnect(&id, L"127.0.0.1", client, 0), 0) << client;
        auto info = controller.LastConnect();
        EXPECT_EQ(info.kind, 420);
        EXPECT_EQ(info.protseq, u"ncacn_ip_tcp");
        EXPECT_EQ(VrtDisconnect(id), 0);
    }
    // Without the override the rewritten first row has only "65200". Where nothing listens there:
    // the forced client's own row answers 23; another client searches, and its last row, no
    // longer bindable, makes it 7.
    unsetenv("Vrt_LocalRpc_Port");
    controller.Stop();
    {
        int bindError = 0;
        if (!plat::net::ListenTcp("127.0.0.1", 65200, bindError).Valid()) // closed again at once
            GTEST_SKIP() << "port 65200 is in use on this machine";
    }
    std::uint32_t id = 0;
    EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"TCPIP ONLY", 0), 23);
    EXPECT_EQ(VrtConnect(&id, L"127.0.0.1", L"Other client", 0), 7);
    VrtExit();
}
