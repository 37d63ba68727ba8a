#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "plat/FileTime.h"
#include "plat/Text.h"

namespace {

plat::WORD DosDate(int year, int month, int day)
{
    return static_cast<plat::WORD>(((year - 1980) << 9) | (month << 5) | day);
}
plat::WORD DosTime(int hour, int minute, int second)
{
    return static_cast<plat::WORD>((hour << 11) | (minute << 5) | (second / 2));
}

TEST(FileTimeTest, DosDateAndTimeTable)
{
    struct Row {
        int y, mo, d, h, mi, s;
        long long unixSeconds;
    } rows[] = {
        {1980, 1, 1, 0, 0, 0, 315532800},
        {2000, 2, 29, 23, 59, 58, 951868798},
        {2021, 3, 4, 5, 6, 8, 1614834368},
        {2107, 12, 31, 23, 59, 58, 4354819198},
    };
    for (const auto& r : rows) {
        plat::FILETIME time {};
        ASSERT_TRUE(plat::DosDateTimeToFileTime(DosDate(r.y, r.mo, r.d), DosTime(r.h, r.mi, r.s), &time));
        EXPECT_EQ(plat::FileTimeToUnixSeconds(time), r.unixSeconds) << r.y;
    }
    plat::FILETIME time {};
    EXPECT_FALSE(plat::DosDateTimeToFileTime(DosDate(2000, 13, 1), 0, &time));
    EXPECT_FALSE(plat::DosDateTimeToFileTime(DosDate(2000, 1, 0), 0, &time));
    EXPECT_FALSE(plat::DosDateTimeToFileTime(DosDate(2000, 1, 1), DosTime(24, 0, 0), &time));
}

TEST(FileTimeTest, LocalToUtcFollowsTheZone)
{
    ::setenv("TZ", "Europe/Berlin", 1);
    ::tzset();
    const struct {
        long long local, utc;
    } rows[] = {
        {1614834368, 1614834368 - 3600}, // winter: UTC+1
        {1625375168, 1625375168 - 7200}, // summer: UTC+2
    };
    for (const auto& row : rows) {
        const plat::FILETIME local = plat::UnixSecondsToFileTime(row.local);
        plat::FILETIME utc {};
        ASSERT_TRUE(plat::LocalFileTimeToFileTime(&local, &utc));
        EXPECT_EQ(plat::FileTimeToUnixSeconds(utc), row.utc);
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(FileTimeTest, FullPathName)
{
    const std::wstring cwd = plat::FromUtf8(std::filesystem::current_path().string());
    wchar_t buffer[512] {};
    wchar_t* part = nullptr;
    const plat::DWORD length = plat::GetFullPathNameW(L"a/./b/../c.zip", 512, buffer, &part);
    EXPECT_EQ(std::wstring(buffer), cwd + L"/a/c.zip");
    EXPECT_EQ(length, cwd.size() + 8);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(std::wstring(part), L"c.zip");
    EXPECT_EQ(plat::GetFullPathNameW(L"/x/y", 3, buffer, nullptr), 5u) << "the size needed with the zero";
    EXPECT_EQ(plat::GetFullPathNameW(L"", 512, buffer, nullptr), 0u);
}

} // namespace
