/*
 * Tests the Win32-style user, principal and computer name calls against system tools and
 * environment settings. The functions count the closing zero differently, so each test checks the
 * size after success and after failure. The filler character in a short buffer shows that a
 * refused call wrote nothing.
 */
#include "plat/Errors.h"
#include "plat/Text.h"
#include "plat/User.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include "plat/test/ScopedEnv.h"

using namespace plat;
using testing_support::ScopedEnv;

namespace {

std::wstring LoginFromTool()
{
    std::string name = plat::test::CaptureShell("id -un");
    // The tool ends its output with a newline, which is not part of the name.
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r'))
        name.pop_back();
    return FromUtf8(name);
}

} // namespace

TEST(PlatUser, LoginNameWithWin32SizeRules)
{
    const std::wstring expected = LoginFromTool();
    ASSERT_FALSE(expected.empty());
    const auto needed = static_cast<DWORD>(expected.size() + 1);

    wchar_t buffer[260] = {};
    DWORD size = 260;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    EXPECT_EQ(std::wstring(buffer), expected);
    EXPECT_EQ(size, needed); // the zero counts

    wchar_t small[260] = {L'#', 0};
    // One element short: the letters fit but the zero does not. The call then stores the size that
    // would have been enough.
    size = needed - 1;
    EXPECT_FALSE(GetUserNameW(small, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(size, needed);
    EXPECT_EQ(small[0], L'#');
}

TEST(PlatUser, LoginNameFromTheEnvironment)
{
    const std::wstring login = LoginFromTool();
    struct Row {
        const char* setting; // null: unset
        std::wstring name;
    } rows[] = {
        { nullptr, login }, { "tester", L"tester" }, { "", login }, // empty: the effective user's
    };
    for (const auto& r : rows) {
        ScopedEnv user("QEL_PLATFORM_USER", r.setting);
        wchar_t buffer[260] = {};
        DWORD size = 260;
        ASSERT_TRUE(GetUserNameW(buffer, &size)) << (r.setting ? r.setting : "(unset)");
        EXPECT_EQ(std::wstring(buffer), r.name);
    }
}

TEST(PlatUser, PrincipalNameBranches)
{
    struct Row {
        const char* setting; // null: unset
        bool ok;
        std::wstring principal;
        LONG error;
    } rows[] = {
        { nullptr, false, L"", ERROR_NONE_MAPPED },
        { "jane.doe@example.org", true, L"jane.doe@example.org", ERROR_SUCCESS },
        { "", false, L"", ERROR_NONE_MAPPED },
    };
    for (const auto& r : rows) {
        ScopedEnv principal("QEL_PLATFORM_PRINCIPAL", r.setting);
        wchar_t buffer[260] = {};
        ULONG size = 260;
        // The successful row expects ERROR_SUCCESS, so the ERROR_NONE_MAPPED left by the row
        // before it must be cleared.
        SetLastError(ERROR_SUCCESS);
        EXPECT_EQ(GetUserNameExW(NameUserPrincipal, buffer, &size) != 0, r.ok) << (r.setting ? r.setting : "(unset)");
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(r.error));
        if (r.ok) {
            EXPECT_EQ(std::wstring(buffer), r.principal);
            EXPECT_EQ(size, r.principal.size()); // without the zero on success
        }
    }
}

TEST(PlatUser, PrincipalNameSizeQueryAndFormats)
{
    ScopedEnv principal("QEL_PLATFORM_PRINCIPAL", "abc@d");
    ULONG size = 0;
    EXPECT_FALSE(GetUserNameExW(NameUserPrincipal, nullptr, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MORE_DATA));
    // A failed call reports room for the zero and a successful one does not: "abc@d" gives 6 here
    // and 5 below. The 6 is passed on unchanged as the buffer size for the second call.
    EXPECT_EQ(size, 6u);
    wchar_t buffer[6] = {};
    EXPECT_TRUE(GetUserNameExW(NameUserPrincipal, buffer, &size));
    EXPECT_EQ(size, 5u);
    // The principal name is set, so this failure depends on the requested format and not on a
    // missing value.
    EXPECT_FALSE(GetUserNameExW(NameDisplay, buffer, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
}

TEST(PlatUser, ComputerNameIsTheHostNameCutToFifteenBytes)
{
    std::string host = plat::test::CaptureShell("hostname");
    while (!host.empty() && (host.back() == '\n' || host.back() == '\r'))
        host.pop_back();
    ASSERT_FALSE(host.empty());
    // The cut leaves a name of up to 15 bytes, which with the zero fills the 16-byte buffer. A
    // shorter host name is kept whole.
    const std::string expected = host.substr(0, 15);

    char buffer[16] = {};
    DWORD size = sizeof(buffer);
    ASSERT_TRUE(GetComputerNameA(buffer, &size));
    EXPECT_EQ(std::string(buffer), expected);
    EXPECT_EQ(size, static_cast<DWORD>(expected.size())); // without the zero

    char small[16] = { '#', 0 };
    // Exactly the length of the name, so there is no room for the zero. The size reported back is
    // one more.
    size = static_cast<DWORD>(expected.size());
    EXPECT_FALSE(GetComputerNameA(small, &size));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
    EXPECT_EQ(size, static_cast<DWORD>(expected.size() + 1));
    EXPECT_EQ(small[0], '#');
    // Null arguments must give a plain failure.
    EXPECT_FALSE(GetComputerNameA(nullptr, nullptr));
}
