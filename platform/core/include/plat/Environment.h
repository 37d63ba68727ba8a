#pragma once
// Process environment, read as wide text.
#include <optional>
#include <string>
#include <string_view>

#include "plat/WinTypes.h"

namespace plat {

// The value of a variable; nullopt when it is absent, an empty text when it is set but empty.
std::optional<std::wstring> GetEnv(std::wstring_view name);

// GetEnvironmentVariableW: with room for the value and its terminating zero, copies it and
// returns its length (without the zero); with too little room, writes nothing and returns the
// size needed including the zero. An absent variable gives 0 with ERROR_ENVVAR_NOT_FOUND; an
// empty one gives 0 with ERROR_SUCCESS, so the two can be told apart.
DWORD GetEnvironmentVariableW(const wchar_t* name, wchar_t* buffer, DWORD size);

// SetEnvironmentVariableW: sets the variable, or removes it when value is null.
BOOL SetEnvironmentVariableW(const wchar_t* name, const wchar_t* value);

} // namespace plat
