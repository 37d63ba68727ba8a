/*
 * Creates and deletes in-memory display lists; a missing memory manager, a buffer size below 1 or
 * failed allocation gives null.
 */
#include "displaylist/DisplayListFactory.h"

#include "MemoryDisplayList.h"

#include <new>

tagDISPLAY_LIST_TYPE DisplayListFactory::getDisplayListType() { return DISPLAY_LIST_MEMORY; }

IDisplayList* DisplayListFactory::create(PtrOf_IMemoryManager memoryManager, int bufferSize, unsigned long,
    std::string)
{
    if (!memoryManager || bufferSize <= 0)
        return nullptr;
    return new (std::nothrow) MemoryDisplayList(std::move(memoryManager), bufferSize);
}

// The cast holds only for lists that create made; null does nothing.
void DisplayListFactory::release(IDisplayList* list) { delete static_cast<MemoryDisplayList*>(list); }
