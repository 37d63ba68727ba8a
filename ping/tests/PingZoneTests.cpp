// The zone of a link-local printer address without one: the adapters whose friendly name (the
// interface alias) is "Local Area Connection", tried in index order through qelkpx2bcnet.so as
// the back channel loads it, in a network namespace of two veth pairs: fe80::1 answers through
// v0 and nobody through w0.
#include <gtest/gtest.h>

#include <cstdlib>
#include <dlfcn.h>
#include <net/if.h>
#include <string>
#include <unistd.h>

#include "plat/test/TempRoot.h"

namespace {

using DoPingFn = int (*)(wchar_t*, wchar_t*, wchar_t*);

void SetAlias(const char* link, const char* alias)
{
    const std::string command = std::string("ip link set dev ") + link + " alias '" + alias + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST(PingZone, AdaptersNamedLocalAreaConnectionGiveTheZone)
{
    if (!std::getenv("QEL_PING_ZONE_NAMESPACE")) {
        if (::geteuid() != 0)
            GTEST_SKIP() << "needs root for a network namespace with veth links";
        char self[4096] = {};
        ASSERT_GT(::readlink("/proc/self/exe", self, sizeof self - 1), 0);
        const std::string script
            = "unshare --net sh -c 'ip link set lo up"
              " && ip link add w0 type veth peer name w1 && ip link set w0 up && ip link set w1 up"
              " && ip link add v0 type veth peer name v1 && ip -6 addr add fe80::2/64 dev v0 nodad"
              " && ip -6 addr add fe80::1/64 dev v1 nodad && ip link set v0 up && ip link set v1 up"
              " && sleep 0.3 && QEL_PING_ZONE_NAMESPACE=1 "
            + std::string(self) + " --gtest_filter=PingZone.AdaptersNamedLocalAreaConnectionGiveTheZone'";
        EXPECT_EQ(std::system(script.c_str()), 0);
        return;
    }
    plat::test::TempRoot root; // an empty store: no interface setting
    void* library = ::dlopen((std::string(QEL_BIN_DIR) + "/qelkpx2bcnet.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto ping = reinterpret_cast<DoPingFn>(::dlsym(library, "DoPingIPV6"));
    ASSERT_NE(ping, nullptr);
    const std::wstring v0 = std::to_wstring(::if_nametoindex("v0"));
    ASSERT_LT(::if_nametoindex("w0"), ::if_nametoindex("v0"));

    struct Row {
        const char* what;
        const char *w0, *v0, *v1; // the aliases
        int result;
        std::wstring zone; // "x" before the call
    };
    const Row rows[] = {
        { "the silent adapter first, then the answering one", "Local Area Connection", "Local Area Connection",
            "Local Area Connection 2", 8, v0 },
        { "only a silent adapter: its answer, the zone untouched", "Local Area Connection", "", "", 0, L"x" },
        { "another name, a longer one and a case variant: none tried, an empty zone", "Local Area Connection 2",
            "local area connection", "Local Area Connection ", 8, L"" },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetAlias("w0", row.w0);
        SetAlias("v0", row.v0);
        SetAlias("v1", row.v1);
        wchar_t host[128] = L"fe80::1";
        wchar_t ipv4[16] = {};
        wchar_t zone[4] = L"x";
        EXPECT_EQ(ping(host, ipv4, zone), row.result);
        EXPECT_EQ(std::wstring(zone), row.zone);
        EXPECT_EQ(std::wstring(host), L"fe80::1");
        EXPECT_EQ(std::wstring(ipv4), L"");
    }
    ::dlclose(library);
}

} // namespace
