#pragma once
// Outline text tests: a layer over a display list on a heap of its own, and an automate on a
// second heap that the font engine allocates through.
#include "frontends/cc/tests/AutomateHarness.h"
#include "graphics/Vurn.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace outlinetest {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class Owner final : public QuorbAutomate {
public:
    Owner(PtrOf<IMemoryManager> mm, QzMessageRecord& record, harness::HostSettings& settings, DrainCallback drain)
        : QuorbAutomate(nullptr, std::move(mm), harness::answer, &record, &settings, drain)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 1024; }
};

// The layer's heap takes `layerHeap` bytes (`layerReserve` of them kept back), the font
// engine's `fontHeap`; the automate answers memory shortage through `drain`.
struct Section {
    Section(int64_t layerHeap, int64_t layerReserve, int64_t fontHeap, DrainCallback drain = nullptr)
        : layerCore(QzPdlMemoryManager::create(layerHeap, layerReserve, false))
        , fontCore(QzPdlMemoryManager::create(fontHeap, 0, false))
    {
        QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), layerMemory, layerCore.get());
        QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), fontMemory, fontCore.get());
        list = DisplayListFactory::create(layerMemory, 32768, 1000000, "");
        owner = std::make_unique<Owner>(fontMemory, record, settings, drain);
        layer = std::make_unique<Vurn>(list, layerMemory, owner.get());
        layer->initialise();
    }
    ~Section()
    {
        layer.reset();
        owner.reset();
        DisplayListFactory::release(list);
    }
    Section(const Section&) = delete;
    Section& operator=(const Section&) = delete;
    int32_t fontHeapLeft() const { return fontCore->available(fontCore->defaultKind()); }

    std::unique_ptr<QzPdlMemoryManager> layerCore, fontCore;
    PtrOf<IMemoryManager> layerMemory, fontMemory;
    IDisplayList* list { nullptr };
    harness::HostSettings settings;
    QzMessageRecord record;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<Vurn> layer;
};

} // namespace outlinetest
