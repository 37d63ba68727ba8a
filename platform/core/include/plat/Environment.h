#pragma once
// Process environment, read as wide text.
#include <optional>
#include <string>
#include <string_view>

#include "plat/WinTypes.h"

namespace plat {

// The value of a variable; nullopt when it is absent, an empty text when it is set but empty.
std::optional<std::wstring> GetEnv(std::wstring_view name);

} // namespace plat
