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

// Copies `length` bytes as a copy guarded by a structured-exception handler does: a source page
// that cannot be read or a destination page that cannot be written (read-only memory, a mapped
// file cut short under its view) makes it answer FALSE (ERROR_NOACCESS) instead of ending the
// process. What was copied before the bad page stays copied.
BOOL CopyMemoryGuarded(void* destination, const void* source, std::size_t length);

} // namespace plat
