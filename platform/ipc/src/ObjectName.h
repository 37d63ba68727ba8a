#pragma once
// Win32 object names ("Global\X", "Local\X", "X") turned into a file name of the root.
#include "plat/WinTypes.h"

#include <string>
#include <string_view>

namespace plat::detail {

inline constexpr std::size_t kMaxObjectNameUnits = 260;

struct ObjectName {
    char16_t scope { u'L' };  // u'G' for Global\, u'L' for Local\ and no prefix
    std::u16string local;     // the name after the prefix

    // Scope letter, ':' and the name: what two processes compare.
    std::u16string Key() const;
    // 32 hex digits of the key's SHA-256: the object's file name, whatever the name holds.
    std::string FileName() const;
};

// false with the Windows error code for a name Windows refuses (a '\' or NUL after the
// prefix, a character that is no Unicode scalar value, more than 260 UTF-16 units).
bool ParseObjectName(std::wstring_view name, ObjectName& out, LONG& error);

} // namespace plat::detail
