#pragma once
// LocalAlloc / LocalFree: memory that one module allocates and another frees.
#include <cstddef>

#include "plat/WinTypes.h"

namespace plat {

inline constexpr UINT LMEM_FIXED = 0x0000;
inline constexpr UINT LMEM_ZEROINIT = 0x0040;
inline constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;

// Null on failure (ERROR_NOT_ENOUGH_MEMORY); a size of 0 still gives a valid block.
void* LocalAlloc(UINT flags, std::size_t bytes);
// Frees a block of LocalAlloc (null is allowed); returns null.
void* LocalFree(void* memory);

} // namespace plat
