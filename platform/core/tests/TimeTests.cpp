/*
 * Compares GetLocalTime with UTC in zones of known offset. ReadIn sets TZ and returns a local and
 * a UTC reading from the same second, so the test can compare them field by field.
 */
#include "plat/Time.h"

#include <ctime>
#include <gtest/gtest.h>

#include "plat/test/ScopedEnv.h"

using namespace plat;
using testing_support::ScopedEnv;

namespace {

// The local time in the zone `tz`, with the UTC time read around it.
struct Reading {
    SYSTEMTIME local;
    std::tm utc;
};

Reading ReadIn(const char* tz)
{
    ScopedEnv zone("TZ", tz);
    // The clock GetLocalTime reads (std::time may use a coarser one that lags a tick behind).
    const auto seconds = [] {
        timespec now {};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec;
    };
    // Repeats until the second is the same before and after the local reading. If the clock passed
    // from 59 to 00 in between, the two times could differ by a minute.
    for (;;) {
        std::time_t before = seconds();
        Reading r {};
        GetLocalTime(&r.local);
        std::time_t after = seconds();
        if (before == after) {
            ::gmtime_r(&before, &r.utc);
            return r;
        }
    }
}

} // namespace

TEST(PlatTime, LocalTimeFollowsTheZone)
{
    // POSIX TZ offsets count westward, so "XST-5:30" is 330 minutes ahead of UTC and "YST+8" is
    // 480 behind.
    struct Row { const char* tz; int offsetMinutes; } rows[] = {
        {"UTC0", 0}, {"XST-5:30", 330}, {"YST+8", -480},
    };
    for (const auto& r : rows) {
        Reading reading = ReadIn(r.tz);
        const SYSTEMTIME& t = reading.local;
        int utcMinutes = reading.utc.tm_hour * 60 + reading.utc.tm_min;
        int localMinutes = t.wHour * 60 + t.wMinute;
        // Wraps the difference into one day, as % keeps the sign. UTC 20:00 and local 01:30 give
        // 90 - 1200 = -1110, which becomes 330.
        int difference = ((localMinutes - utcMinutes) % 1440 + 1440) % 1440;
        EXPECT_EQ(difference, (r.offsetMinutes + 1440) % 1440) << r.tz;
        EXPECT_EQ(t.wSecond, reading.utc.tm_sec) << r.tz;
        EXPECT_LT(t.wMilliseconds, 1000) << r.tz;
        EXPECT_GE(t.wYear, 2024) << r.tz;
        EXPECT_GE(t.wMonth, 1);
        EXPECT_LE(t.wMonth, 12);
        EXPECT_LE(t.wDayOfWeek, 6);
        // Other zones may be on a different date, so the day is compared only at offset zero.
        if (r.offsetMinutes == 0) {
            EXPECT_EQ(t.wDay, reading.utc.tm_mday);
            EXPECT_EQ(t.wDayOfWeek, reading.utc.tm_wday);
            EXPECT_EQ(t.wYear, reading.utc.tm_year + 1900);
        }
    }
}
