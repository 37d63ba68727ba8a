#pragma once
// File times: 100-ns intervals since 1601-01-01 (UTC unless called local), MS-DOS dates and
// times, and setting a file's times. There is no creation time here: setting it is accepted and
// has no effect; the last-write time is the file's modification time.
#include "plat/File.h"
#include "plat/WinTypes.h"

namespace plat {

struct FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
};

// DOS date: bits 15-9 year since 1980, 8-5 month, 4-0 day; time: 15-11 hours, 10-5 minutes,
// 4-0 seconds / 2. FALSE with ERROR_INVALID_PARAMETER for a month, day or time out of range.
BOOL DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME* fileTime);
// Local time (the TZ in force) to UTC, with the offset that applies at that local time.
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// A null time leaves that time as it was.
BOOL SetFileTime(File& file, const FILETIME* creation, const FILETIME* lastAccess, const FILETIME* lastWrite);

// Seconds since 1970 (UTC) of a file time, and back.
long long FileTimeToUnixSeconds(const FILETIME& time);
FILETIME UnixSecondsToFileTime(long long seconds);

// GetFullPathNameW: the absolute, lexically normal form of `path` (relative to the current
// folder). Returns its length without the zero when it fits in `size`, else the size needed with
// the zero and writes nothing; 0 with ERROR_INVALID_PARAMETER for a null or empty path.
// `filePart`, when given, points at the last component inside buffer (null for a folder path).
DWORD GetFullPathNameW(const wchar_t* path, DWORD size, wchar_t* buffer, wchar_t** filePart);

} // namespace plat
