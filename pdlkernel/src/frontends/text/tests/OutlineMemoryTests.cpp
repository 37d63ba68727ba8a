// The outline-font engine's memory comes from the kernel's memory manager through the automate:
// it is charged to the heap and given back, and a host that cannot free memory when the heap is
// short latches the font status until the next section.
#include "frontends/text/OutlineText.h"
#include "frontends/text/tests/OutlineSection.h"
#include "graphics/FontAbort.h"

#include <gtest/gtest.h>

namespace {

using outlinetest::kFont;

uint32_t g_drainAnswer = 0;
uint32_t drain(void*) { return g_drainAnswer; }

// The layer and its display list on a roomy heap; the automate the font engine allocates through
// on a heap of `fontHeap` bytes.
struct Section : outlinetest::Section {
    explicit Section(int64_t fontHeap) : outlinetest::Section(16 << 20, 4 << 20, fontHeap, drain) { }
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
