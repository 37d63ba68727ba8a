// The outline-font engine's memory comes from the kernel's memory manager through the automate:
// it is charged to the heap and given back, and a host that cannot free memory when the heap is
// short latches the font status until the next section.
#include "frontends/cc/tests/AutomateHarness.h"
#include "frontends/text/OutlineText.h"
#include "graphics/FontAbort.h"

#include <gtest/gtest.h>

namespace {

constexpr const char* kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

uint32_t g_drainAnswer = 0;
uint32_t drain(void*) { return g_drainAnswer; }

class Owner final : public QuorbAutomate {
public:
    Owner(PtrOf<IMemoryManager> mm, QzMessageRecord& record, harness::HostSettings& settings)
        : QuorbAutomate(nullptr, std::move(mm), harness::answer, &record, &settings, drain)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 1024; }
};

// The layer and its display list on a roomy heap; the automate the font engine allocates through
// on a heap of `fontHeap` bytes.
struct Section {
    explicit Section(int64_t fontHeap)
        : layerCore(QzPdlMemoryManager::create(16 << 20, 4 << 20, false))
        , fontCore(QzPdlMemoryManager::create(fontHeap, 0, false))
    {
        QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), layerMemory, layerCore.get());
        QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), fontMemory, fontCore.get());
        list = DisplayListFactory::create(layerMemory, 32768, 1000000, "");
        owner = std::make_unique<Owner>(fontMemory, record, settings);
        layer = std::make_unique<Vurn>(list, layerMemory, owner.get());
        layer->initialise();
    }
    ~Section()
    {
        layer.reset();
        owner.reset();
        DisplayListFactory::release(list);
    }
    int32_t fontHeapLeft() const { return fontCore->available(fontCore->defaultKind()); }

    std::unique_ptr<QzPdlMemoryManager> layerCore, fontCore;
    PtrOf<IMemoryManager> layerMemory, fontMemory;
    IDisplayList* list { nullptr };
    harness::HostSettings settings;
    QzMessageRecord record;
    std::unique_ptr<Owner> owner;
    std::unique_ptr<Vurn> layer;
};

TEST(OutlineMemory, TheEngineIsChargedToTheHeapAndGivesItBack)
{
    g_drainAnswer = 0;
    Section s(16 << 20);
    const int32_t before = s.fontHeapLeft();
    {
        OutlineText text(*s.layer, *s.owner);
        ASSERT_EQ(text.select(kFont, 40), 0u);
        EXPECT_LT(s.fontHeapLeft(), before);
        float pen = 10, baseline = 50;
        EXPECT_EQ(text.draw({ 'A', 'g' }, pen, baseline, 800) & ~0x200u, 0u);
        EXPECT_GT(pen, 10);
    }
    EXPECT_EQ(s.fontHeapLeft(), before);
}

TEST(OutlineMemory, AHostThatCannotFreeMemoryLatchesTheFontStatusForTheSection)
{
    struct Case {
        const char* what;
        uint32_t drainAnswer;
        uint32_t latched;
    };
    const Case cases[] = {
        { "the host freed something: the font only fails to open", 0, 0 },
        { "nothing could be freed: status 4 for the rest of the section", 0x80000, fontabort::kMemoryRefused },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_drainAnswer = c.drainAnswer;
        Section s(4096);
        const int32_t before = s.fontHeapLeft();
        OutlineText text(*s.layer, *s.owner);
        EXPECT_EQ(text.select(kFont, 40), OutlineFont::kFailed | c.latched);
        EXPECT_EQ(fontabort::flag(), c.latched);
        float pen = 10, baseline = 50;
        EXPECT_EQ(text.draw({ 'A' }, pen, baseline, 800), OutlineFont::kFailed | c.latched);
        // Nothing stays charged to the heap.
        EXPECT_EQ(s.fontHeapLeft(), before);
    }
    // The next section's layer starts without it.
    g_drainAnswer = 0;
    Section next(16 << 20);
    EXPECT_EQ(fontabort::flag(), 0u);
}

} // namespace
