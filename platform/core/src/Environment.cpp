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

} // namespace plat
