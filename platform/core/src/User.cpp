/*
 * Answers the Windows calls for the user name, the user's principal name and the computer name
 * from the password database, the environment and the host name. Each call follows the same path:
 * check the arguments, find the name, compare the caller's size with what is needed, then copy.
 * When the buffer is too small the needed size, terminator included, is stored and the call fails,
 * so a caller can ask once for the size and again for the text. What the size means after success
 * differs between the calls.
 */
#include "plat/User.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <optional>
#include <pwd.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "plat/Environment.h"
#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {

namespace {

std::optional<std::wstring> LoginName()
{
    // Tests that show the name (dialog pictures) pin it, whoever runs them.
    if (auto configured = GetEnv(L"QEL_PLATFORM_USER"); configured && !configured->empty())
        return *configured;
    long bufferSize = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(bufferSize > 0 ? static_cast<std::size_t>(bufferSize) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    // ERANGE means that the entry did not fit, so the buffer is doubled until it reaches 1 MiB. If
    // it is still too small then, found stays null and there is no name.
    while (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
        && buffer.size() < (1u << 20))
        buffer.resize(buffer.size() * 2);
    if (!found || !found->pw_name || !*found->pw_name)
        return std::nullopt;
    return FromUtf8(found->pw_name);
}

} // namespace

BOOL GetUserNameW(wchar_t* buffer, DWORD* size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    auto name = LoginName();
    if (!name) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE_;
    }
    // The terminator is counted on success as well as on failure: a name of 4 characters gives 5
    // both times.
    const auto needed = static_cast<DWORD>(name->size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE_;
    }
    std::wmemcpy(buffer, name->c_str(), needed);
    *size = needed;
    return TRUE_;
}

BOOL GetUserNameExW(EXTENDED_NAME_FORMAT format, wchar_t* buffer, ULONG* size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    if (format != NameUserPrincipal) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return FALSE_;
    }
    // The principal name has no source but this variable; unset or empty means that the user has
    // none.
    const auto configured = GetEnv(L"QEL_PLATFORM_PRINCIPAL");
    if (!configured || configured->empty()) {
        SetLastError(ERROR_NONE_MAPPED);
        return FALSE_;
    }
    const std::wstring& principal = *configured;
    // Unlike GetUserNameW, success reports the length without the terminator: a name of 4
    // characters gives 5 when the buffer is too small and 4 once it is copied.
    const auto needed = static_cast<ULONG>(principal.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_MORE_DATA);
        return FALSE_;
    }
    std::wmemcpy(buffer, principal.c_str(), needed);
    *size = needed - 1;
    return TRUE_;
}

} // namespace plat

namespace plat {

BOOL GetComputerNameA(char* buffer, DWORD* size)
{
    // A null buffer is accepted only with size 0, which the size check below then turns into a
    // report of the needed size.
    if (!size || (!buffer && *size > 0)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    char host[256] = {};
    // The last byte is kept out of the call and stays zero, so strlen below ends inside the array.
    if (::gethostname(host, sizeof(host) - 1) != 0 || !host[0]) {
        SetLastError(static_cast<DWORD>(host[0] ? ErrorFromErrno(errno) : ERROR_NONE_MAPPED));
        return FALSE_;
    }
    // A longer host name is cut, not refused: "build-server-number" is returned as
    // "build-server-nu".
    constexpr std::size_t kLongest = 15;
    const std::size_t length = std::min(std::strlen(host), kLongest);
    if (*size < length + 1) {
        *size = static_cast<DWORD>(length + 1);
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE_;
    }
    std::memcpy(buffer, host, length);
    buffer[length] = '\0';
    *size = static_cast<DWORD>(length);
    return TRUE_;
}

} // namespace plat
