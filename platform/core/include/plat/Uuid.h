#pragma once
// UUIDs: random (version 4) identifiers and their standard text form.
#include <array>
#include <string>

#include "plat/WinTypes.h"

namespace plat {

inline constexpr LONG RPC_S_OK = 0;
inline constexpr LONG RPC_S_UUID_NO_ADDRESS = 1739;

struct UUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};

// A new random UUID from the system's random source; RPC_S_UUID_NO_ADDRESS (the UUID zeroed)
// when the source fails.
LONG UuidCreate(UUID* uuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower-case hexadecimal, 36 characters.
std::wstring UuidToString(const UUID& uuid);

} // namespace plat
