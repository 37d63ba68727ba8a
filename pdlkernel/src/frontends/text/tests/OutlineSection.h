#pragma once
// Outline text tests: a layer over a display list on a heap of its own, and an automate on a
// second heap that the font engine allocates through.
#include "frontends/cc/tests/AutomateHarness.h"
#include "graphics/Vurn.h"
#include "support/AutomateSection.h"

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

// The layer's heap takes `layerBytes` (`layerReserve` of them kept back), the font engine's
// `fontBytes`; the automate answers memory shortage through `drain`.
struct Section {
    Section(int64_t layerBytes, int64_t layerReserve, int64_t fontBytes, DrainCallback drain = nullptr)
        : layerHeap(layerBytes, layerReserve, 1000000), fontCore(QzPdlMemoryManager::create(fontBytes, 0, false))
    {
        QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), fontMemory, fontCore.get());
        owner = std::make_unique<Owner>(fontMemory, record, settings, drain);
        layer = std::make_unique<Vurn>(list, layerHeap.mm, owner.get());
        layer->initialise();
    }
    ~Section()
    {
        layer.reset();
        owner.reset();
    }
    int32_t fontHeapLeft() const { return fontCore->available(fontCore->defaultKind()); }

    automatetest::ListHeap layerHeap;
    std::unique_ptr<QzPdlMemoryManager> fontCore;
    PtrOf<IMemoryManager> fontMemory;
    IDisplayList* const list { layerHeap.list };
    harness::HostSettings settings;
    QzMessageRecord record;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<Vurn> layer;
};

} // namespace outlinetest
