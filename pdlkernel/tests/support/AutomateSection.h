#pragma once
// Automates run in the test's own process: a display list on a kernel heap of its own, and the
// arguments an automate over them is created with.
#include "displaylist/DisplayListFactory.h"
#include "frontend/OutputMessage.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/include/QzAutomateRegistry.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace automatetest {

// A heap of `heap` bytes (`reserve` of them kept back) and a display list of at most
// `listLimit` bytes on it, released with it.
struct ListHeap {
    ListHeap(int64_t heap, int64_t reserve, int32_t listLimit)
        : core(QzPdlMemoryManager::create(heap, reserve, false))
        , created(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()))
        , list(DisplayListFactory::create(mm, 32768, listLimit, ""))
    {
    }
    ~ListHeap() { DisplayListFactory::release(list); }
    ListHeap(const ListHeap&) = delete;
    ListHeap& operator=(const ListHeap&) = delete;

    QzAutomateArgs args(
        QzInputStream* blocks, HostCallback host, QzMessageRecord* record, void* user, DrainCallback drain) const
    {
        QzAutomateArgs a;
        a.blocks = blocks;
        a.memoryManager = mm;
        a.host = host;
        a.record = record;
        a.user = user;
        a.drain = drain;
        a.displayList = list;
        return a;
    }

    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    int created; // the memory manager's CreateInstance: 1
    IDisplayList* list;
};

// Keeps the code of a message a step posted (0x100), and the page size message 158 carries.
inline void notePosted(uint32_t step, const QzMessageRecord& record, std::vector<int32_t>& messages,
    std::vector<std::pair<int32_t, int32_t>>& sizes)
{
    if (!(step & 0x100))
        return;
    messages.push_back(record.code);
    if (record.code == 158)
        sizes.emplace_back(record.payloadWord(0), record.payloadWord(1));
}

} // namespace automatetest
