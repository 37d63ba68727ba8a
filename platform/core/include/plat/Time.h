#pragma once
// Wall-clock time in the Windows shape.
#include "plat/WinTypes.h"

namespace plat {

struct SYSTEMTIME {
    WORD wYear { 0 };
    WORD wMonth { 0 };      // 1-12
    WORD wDayOfWeek { 0 };  // 0 = Sunday
    WORD wDay { 0 };        // 1-31
    WORD wHour { 0 };
    WORD wMinute { 0 };
    WORD wSecond { 0 };
    WORD wMilliseconds { 0 };
};

// The current local time (time zone as TZ gives it now), with milliseconds.
void GetLocalTime(SYSTEMTIME* time);

} // namespace plat
