#include "plat/Time.h"

#include <ctime>

namespace plat {

void GetLocalTime(SYSTEMTIME* time)
{
    if (!time)
        return;
    timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // localtime_r does not look at TZ again by itself; Windows reports the current zone.
    ::tzset();
    std::tm local {};
    ::localtime_r(&now.tv_sec, &local);
    time->wYear = static_cast<WORD>(local.tm_year + 1900);
    time->wMonth = static_cast<WORD>(local.tm_mon + 1);
    time->wDayOfWeek = static_cast<WORD>(local.tm_wday);
    time->wDay = static_cast<WORD>(local.tm_mday);
    time->wHour = static_cast<WORD>(local.tm_hour);
    time->wMinute = static_cast<WORD>(local.tm_min);
    // A leap second shows as 59, as Windows never reports 60.
    time->wSecond = static_cast<WORD>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->wMilliseconds = static_cast<WORD>(now.tv_nsec / 1000000);
}

} // namespace plat
