#include "plat/Environment.h"
#include "plat/Errors.h"
#include "plat/Root.h"

#include <gtest/gtest.h>

#include "plat/test/ScopedEnv.h"

using namespace plat;
using testing_support::ScopedEnv;

TEST(PlatEnvironment, AbsentIsNotEmpty)
{
    ScopedEnv absent("QEL_TEST_ENV_ABSENT", nullptr);
    ScopedEnv empty("QEL_TEST_ENV_EMPTY", "");
    ScopedEnv value("QEL_TEST_ENV_VALUE", "Gr\xC3\xBC\xC3\x9F" "e");

    EXPECT_FALSE(GetEnv(L"QEL_TEST_ENV_ABSENT").has_value());
    ASSERT_TRUE(GetEnv(L"QEL_TEST_ENV_EMPTY").has_value());
    EXPECT_EQ(*GetEnv(L"QEL_TEST_ENV_EMPTY"), L"");
    EXPECT_EQ(GetEnv(L"QEL_TEST_ENV_VALUE"), std::optional<std::wstring>(L"Gr\u00FC\u00DFe"));
    EXPECT_FALSE(GetEnv(L"").has_value());
    EXPECT_FALSE(GetEnv(L"A=B").has_value());
}

// The root: QEL_PLATFORM_ROOT, else the user's data folder of XDG_DATA_HOME when that is an
// absolute path (a relative one is ignored), else ~/.local/share.
TEST(PlatEnvironment, PlatformRootPath)
{
    struct Row {
        const char* root;
        const char* dataHome;
        const char* expected;
    } rows[] = {
        { "/r/given", "/x/data", "/r/given" },
        { "", "/x/data", "/x/data/qelkpx2" },
        { nullptr, "/x/data", "/x/data/qelkpx2" },
        { nullptr, "relative/data", "/h/me/.local/share/qelkpx2" },
        { nullptr, "", "/h/me/.local/share/qelkpx2" },
        { nullptr, nullptr, "/h/me/.local/share/qelkpx2" },
    };
    ScopedEnv home("HOME", "/h/me");
    for (const Row& row : rows) {
        ScopedEnv root("QEL_PLATFORM_ROOT", row.root);
        ScopedEnv dataHome("XDG_DATA_HOME", row.dataHome);
        EXPECT_EQ(plat::PlatformRootPath(), std::filesystem::path(row.expected))
            << (row.root ? row.root : "(unset)") << " " << (row.dataHome ? row.dataHome : "(unset)");
    }
}
