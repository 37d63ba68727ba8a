// A display list opened over the kernel's own memory manager, as the kernel opens it (32 KiB
// blocks, 100,000 elements); the manager of `heap` bytes lives as long as the list.
#pragma once

#include "displaylist/DisplayListFactory.h"
#include "kernel/QzPdlMemoryManager.h"

#include <cstdint>
#include <memory>

namespace dltest {

using List = std::unique_ptr<IDisplayList, void (*)(IDisplayList*)>;

struct KernelList {
    explicit KernelList(int64_t heap = 4000000) : core(QzPdlMemoryManager::create(heap, 100000, false))
    {
        if (core && QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()) == 1)
            list = another();
    }
    // A further list over the same memory manager (null when it cannot be made).
    List another() const
    {
        return List(mm ? DisplayListFactory::create(mm, 32768, 100000, "") : nullptr, &DisplayListFactory::release);
    }

    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    List list { nullptr, &DisplayListFactory::release };
};

} // namespace dltest
