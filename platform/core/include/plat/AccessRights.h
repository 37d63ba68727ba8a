#pragma once
// Standard and generic access rights shared by files, keys, printers and named objects.
#include "plat/WinTypes.h"

namespace plat {

inline constexpr DWORD DELETE = 0x00010000u;
inline constexpr DWORD READ_CONTROL = 0x00020000u;
inline constexpr DWORD WRITE_DAC = 0x00040000u;
inline constexpr DWORD WRITE_OWNER = 0x00080000u;
inline constexpr DWORD SYNCHRONIZE = 0x00100000u;
inline constexpr DWORD STANDARD_RIGHTS_REQUIRED = 0x000F0000u;
inline constexpr DWORD MAXIMUM_ALLOWED = 0x02000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_READ = 0x80000000u;

} // namespace plat
