#pragma once
// The font engine's memory from an automate's memory manager (the OutlineFont callbacks, with the
// automate as their user pointer): a refused block makes the host drain once and is asked for
// again; a host that answers abort (0x80000) latches the font status 4 (fontabort::).
#include "frontend/QuorbAutomate.h"
#include "graphics/FontAbort.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace fontmemory {

inline void* allocate(void* automate, size_t size)
{
    if (!automate || size == 0 || size > size_t(INT32_MAX))
        return nullptr;
    uint32_t drained = 0;
    void* block = static_cast<QuorbAutomate*>(automate)->allocate(int32_t(size), drained);
    if (!block && (drained & 0x80000))
        fontabort::set(fontabort::kMemoryRefused);
    return block;
}

// A new block holding the first min(old, new) bytes; the old block is given back only when the
// new one was made.
inline void* reallocate(void* automate, size_t oldSize, size_t newSize, void* block)
{
    void* grown = allocate(automate, newSize);
    if (!grown)
        return nullptr;
    if (block) {
        std::memcpy(grown, block, std::min(oldSize, newSize));
        static_cast<QuorbAutomate*>(automate)->deallocate(block);
    }
    return grown;
}

inline void free(void* automate, void* block)
{
    if (automate)
        static_cast<QuorbAutomate*>(automate)->deallocate(block);
}

} // namespace fontmemory
