#pragma once
// The display-list library's factory (exported).
#include "IDisplayList.h"
#include "framework/IMemoryManager.h"

#include <string>

enum tagDISPLAY_LIST_TYPE : int32_t { DISPLAY_LIST_MEMORY = 0, DISPLAY_LIST_FILE = 1 };

class __attribute__((visibility("default"))) DisplayListFactory {
public:
    static tagDISPLAY_LIST_TYPE getDisplayListType();
    // Null when no display list can be made. Memory comes from the display-list partition of the
    // memory manager in blocks of at most bufferSize bytes.
    static IDisplayList* create(
        PtrOf_IMemoryManager memoryManager, int bufferSize, unsigned long limit, std::string storagePath);
    static void release(IDisplayList* list);
};
