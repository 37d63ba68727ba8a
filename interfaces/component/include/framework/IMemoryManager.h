#pragma once
// The kernel's memory budgets as a component interface. Kind 1 is the display-list partition,
// every other kind the kernel partition.
#include "framework/CBA_IBase.h"

class IMemoryManager : public CBA_IBase {
public:
    static const CBA_UUID& iid();

    virtual void* allocate(int kind, int32_t size) = 0;
    virtual void* allocate(int32_t size) = 0;
    virtual void deallocate(int kind, void* block) = 0;
    virtual void deallocate(void* block) = 0;
    virtual int32_t getAvailableSize(int kind) = 0;
    virtual int32_t getAvailableSize() = 0;

protected:
    ~IMemoryManager() = default;
};

using PtrOf_IMemoryManager = PtrOf<IMemoryManager>;
