#include "plat/Memory.h"

#include <cstdlib>

#include "plat/Errors.h"

namespace plat {

void* LocalAlloc(UINT flags, std::size_t bytes)
{
    const std::size_t size = bytes ? bytes : 1;
    void* memory = (flags & LMEM_ZEROINIT) ? std::calloc(1, size) : std::malloc(size);
    if (!memory)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return memory;
}

void* LocalFree(void* memory)
{
    std::free(memory);
    return nullptr;
}

} // namespace plat
