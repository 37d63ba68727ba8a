#include "plat/Environment.h"

#include <cstdlib>
#include <cstring>

#include "plat/Errors.h"
#include "plat/Text.h"

namespace plat {

namespace {

// A name the environment can hold: not empty, no '=' and no zero.
bool ValidName(std::wstring_view name)
{
    return !name.empty() && name.find(L'=') == std::wstring_view::npos
        && name.find(L'\0') == std::wstring_view::npos;
}

} // namespace

std::optional<std::wstring> GetEnv(std::wstring_view name)
{
    if (!ValidName(name))
        return std::nullopt;
    const char* value = std::getenv(ToUtf8(name).c_str());
    if (!value)
        return std::nullopt;
    return FromUtf8(value);
}

DWORD GetEnvironmentVariableW(const wchar_t* name, wchar_t* buffer, DWORD size)
{
    if (!name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto value = GetEnv(name);
    if (!value) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    const auto length = static_cast<DWORD>(value->size());
    if (!buffer || size <= length)
        return length + 1;
    std::wmemcpy(buffer, value->c_str(), length + 1);
    return length;
}

BOOL SetEnvironmentVariableW(const wchar_t* name, const wchar_t* value)
{
    if (!name || !ValidName(name)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE_;
    }
    const std::string narrow = ToUtf8(name);
    const int rc = value ? ::setenv(narrow.c_str(), ToUtf8(value).c_str(), 1) : ::unsetenv(narrow.c_str());
    if (rc != 0) {
        SetLastError(static_cast<DWORD>(ErrorFromErrno(errno)));
        return FALSE_;
    }
    return TRUE_;
}

} // namespace plat
