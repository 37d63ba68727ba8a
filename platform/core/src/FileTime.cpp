#include "plat/FileTime.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <cwchar>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {
namespace {

constexpr long long kUnixEpochIn100ns = 116444736000000000LL;
constexpr long long kTicksPerSecond = 10000000LL;

long long Ticks(const FILETIME& time)
{
    return static_cast<long long>((static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
}

FILETIME FromTicks(long long ticks)
{
    const auto value = static_cast<unsigned long long>(ticks);
    return {static_cast<DWORD>(value & 0xFFFFFFFFu), static_cast<DWORD>(value >> 32)};
}

} // namespace

long long FileTimeToUnixSeconds(const FILETIME& time)
{
    return (Ticks(time) - kUnixEpochIn100ns) / kTicksPerSecond;
}

FILETIME UnixSecondsToFileTime(long long seconds)
{
    return FromTicks(seconds * kTicksPerSecond + kUnixEpochIn100ns);
}

BOOL DosDateTimeToFileTime(WORD dosDate, WORD dosTime, FILETIME* fileTime)
{
    const int year = 1980 + (dosDate >> 9), month = (dosDate >> 5) & 0x0F, day = dosDate & 0x1F;
    const int hour = dosTime >> 11, minute = (dosTime >> 5) & 0x3F, second = (dosTime & 0x1F) * 2;
    if (!fileTime || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Days from the civil date (proleptic Gregorian), as a UTC-less count of seconds.
    const int y = year - (month <= 2 ? 1 : 0);
    const int era = y / 400;
    const int yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
    *fileTime = UnixSecondsToFileTime(days * 86400 + hour * 3600 + minute * 60 + second);
    return 1;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc)
{
    if (!local || !utc) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const long long seconds = FileTimeToUnixSeconds(*local);
    const long long rest = Ticks(*local) - Ticks(UnixSecondsToFileTime(seconds));
    const std::time_t asUtc = static_cast<std::time_t>(seconds);
    std::tm fields {};
    gmtime_r(&asUtc, &fields);
    fields.tm_isdst = -1; // the zone's rule for that local time
    ::tzset();
    const std::time_t universal = std::mktime(&fields);
    if (universal == static_cast<std::time_t>(-1)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    *utc = FromTicks(Ticks(UnixSecondsToFileTime(universal)) + rest);
    return 1;
}

BOOL SetFileTime(File& file, const FILETIME* /*creation*/, const FILETIME* lastAccess, const FILETIME* lastWrite)
{
    if (!file.IsValid()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    auto toTimespec = [](const FILETIME* time) {
        timespec value {};
        if (!time) {
            value.tv_nsec = UTIME_OMIT;
            return value;
        }
        const long long ticks = Ticks(*time) - kUnixEpochIn100ns;
        value.tv_sec = static_cast<time_t>(ticks / kTicksPerSecond);
        value.tv_nsec = static_cast<long>((ticks % kTicksPerSecond) * 100);
        if (value.tv_nsec < 0) {
            value.tv_nsec += 1000000000L;
            value.tv_sec -= 1;
        }
        return value;
    };
    const timespec times[2] = {toTimespec(lastAccess), toTimespec(lastWrite)};
    if (::futimens(file.Descriptor(), times) != 0) {
        SetLastError(ErrorFromErrno(errno));
        return 0;
    }
    return 1;
}

DWORD GetFullPathNameW(const wchar_t* path, DWORD size, wchar_t* buffer, wchar_t** filePart)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::error_code error;
    const auto absolute = std::filesystem::absolute(std::filesystem::path(ToUtf8(path)), error);
    if (error) {
        SetLastError(ErrorFromErrno(error.value()));
        return 0;
    }
    const std::wstring full = FromUtf8(absolute.lexically_normal().string());
    if (!buffer || full.size() + 1 > size)
        return static_cast<DWORD>(full.size() + 1);
    std::wmemcpy(buffer, full.c_str(), full.size() + 1);
    if (filePart) {
        const auto slash = full.rfind(L'/');
        *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
    }
    return static_cast<DWORD>(full.size());
}

} // namespace plat
