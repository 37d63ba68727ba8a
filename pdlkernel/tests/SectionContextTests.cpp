// The section context's start-up tables when memory runs short: each refused block is reported
// through the kernel's message log, a dithering method that cannot be copied whole has no entry,
// and the sections that follow run with what is left.
#include "frontend/QuorbAutomate.h"
#include "graphics/RasterProcessor.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlInterpreter.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlSectionContext.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using plat::test::FailingAllocations;

struct Messages : IMsgLog {
    void log(int severity, int, const char* text, const void*, int) override
    {
        lines.push_back(std::to_string(severity) + " " + text);
    }
    std::vector<std::string> lines;
};

// A mono matrix of `width` x `height` cells, one cell per level.
struct MonoMatrix {
    MonoMatrix(uint16_t width, uint16_t height) : coordinates(size_t(width) * height * 2)
    {
        for (size_t i = 0; i < coordinates.size() / 2; ++i)
            coordinates[2 * i] = uint16_t(i / width), coordinates[2 * i + 1] = uint16_t(i % width);
        for (size_t l = 0; l < coordinates.size() / 2 && l < 255; ++l)
            levelTable[2 * l] = 1;
        info = { width, height, levelTable, coordinates.data(), uint16_t(std::min<size_t>(width * height, 255)) };
    }
    std::vector<uint16_t> coordinates;
    uint8_t levelTable[510] {};
    QZ_DITHERING_INFO info {};
};

class SectionContextMemory : public ::testing::Test {
protected:
    SectionContextMemory()
    {
        for (int i = 0; i < 257; ++i)
            inks[i] = uint8_t(255 - i);
        // A target of three inks: each method needs its mono, cyan and black infos. Method 1 has
        // 4 x 2 matrices (32 bytes of coordinates each); method 2's black is 8 x 8 (256 bytes),
        // copied after its other planes.
        methods[0].useSameDitheringInfoForAllPlanes = 1;
        methods[0].halftoneMethodClass = 3;
        methods[0].monoDitheringInfo = methods[0].cyanDitheringInfoInCMY = methods[0].blackDitheringInfo = &small.info;
        methods[1].useSameDitheringInfoForAllPlanes = 1;
        methods[1].halftoneMethodClass = 5;
        methods[1].monoDitheringInfo = methods[1].cyanDitheringInfoInCMY = &small.info;
        methods[1].blackDitheringInfo = &large.info;
        init.colorModeSupported = 1;
        sets[0][3] = sets[1][3] = &pattern;
        init.dithering_max_methods = 2;
        init.dithering_method_info = methods;
        init.dithering_permanent_data = 0;
        init.inks_generation_infos = inks;
        init.pattern_sets_number = 2;
        init.pattern_sets = sets;
    }
    void SetUp() override { qz::setMessageLog(&messages); }
    void TearDown() override { qz::setMessageLog(nullptr); }

    // Starts the kernel's tables under `rule`; answers how many allocations it refused.
    size_t Startup(QzPdlSectionContext& c, const FailingAllocations::Rule& rule)
    {
        FailingAllocations refusing(rule);
        c.applyStartup(init);
        return refusing.refused();
    }

    // A section of HP-GL/2 with dithering method `method` and pattern set 2.
    static void Section(QzPdlSectionContext& c, int16_t method)
    {
        tagQZ_PDL_SETTINGS s {};
        c.applySettings(s);
        QZ_PDL_SECTION_CONTEXT ctx {};
        ctx.global.dithering_method = method;
        ctx.global.pattern_set = 2;
        c.selectLanguage(5, ctx, {});
    }

    // The halftone cells the front-ends get for the section's method (request 32).
    static const HalftoneSet* HalftoneCells(QzPdlSectionContext& c, QzPdlMemoryManager* core)
    {
        QzPdlInterpreter interp(c, core);
        interp.prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        HostRequest r;
        r.code = 32;
        EXPECT_EQ(interp.answer(r), 0u);
        return static_cast<const HalftoneSet*>(r.pointer());
    }

    Messages messages;
    uint8_t inks[257];
    MonoMatrix small { 4, 2 };
    MonoMatrix large { 8, 8 };
    QZ_DITHERING_METHOD methods[2] {};
    const uint8_t rows[1] = { 0xF0 };
    const QZ_PATTERN pattern { 8, 1, rows };
    QZ_PATTERN_SET sets[2] {};
    tagQZ_PDL_INITIALIZATION init {};
};

// Each block of the start-up tables refused in turn: its message at severity 0, what is lost
// with it, and the rest kept.
TEST_F(SectionContextMemory, RefusedStartupBlocksAreReportedAndTheRestIsKept)
{
    const size_t patterns = 2 * 40 * sizeof(QZ_PATTERN);
    const struct {
        const char* name;
        FailingAllocations::Rule rule;
        const char* message;
        bool inksCopied, method1, method2, patternSets;
    } rows[] = {
        { "InkTable", { .minBytes = 257, .maxBytes = 257, .count = 1 },
            "0 QZ_PDL: malloc failed for UCR/GCR information", false, true, true, true },
        // The method table is allocated right after the copy of the ink table.
        { "MethodTable", { .count = 1, .after = { 257 } }, "0 QZ_PDL: malloc failed for dithering array", true, false,
            false, true },
        // Refused once the array would hold both sets: none of them is kept.
        { "PatternArray", { .minBytes = patterns, .count = 1 }, "0 QZ_PDL: malloc failed for pattern array", true, true,
            true, false },
        // Method 2's black coordinates: the planes copied before them go with the method.
        { "Coordinates", { .minBytes = 256, .maxBytes = 256, .count = 1 },
            "0 QZ_PDL: Allocation of dithering information structures failed !", true, true, false, true },
        // The first plane record is method 1's.
        { "PlaneRecord", { .minBytes = sizeof(QzDitherDescriptor), .maxBytes = sizeof(QzDitherDescriptor), .count = 1 },
            "0 QZ_PDL: Allocation dithering information structures failed !", true, false, true, true },
    };
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.lines.clear();
        QzPdlSectionContext c;
        ASSERT_EQ(Startup(c, row.rule), 1u);
        EXPECT_EQ(messages.lines, std::vector<std::string> { row.message });

        // The kernel's own table never points at the host's, which may not outlive the call.
        ASSERT_NE(c.inkTable(), nullptr);
        EXPECT_NE(c.inkTable(), inks);
        EXPECT_EQ(c.inkTable()[0], row.inksCopied ? 255 : 0);

        const QzDitherDescriptor* cells[8];
        bool same = false;
        EXPECT_EQ(c.methodCells(1, cells, same), row.method1);
        EXPECT_EQ(c.methodCells(2, cells, same), row.method2);
        EXPECT_EQ(c.patternSetCount(), row.patternSets ? 2 : 0);

        // The sections go on: a method without an entry gives no dithering.
        for (int16_t method : { 1, 2 }) {
            SCOPED_TRACE(method);
            const bool kept = method == 1 ? row.method1 : row.method2;
            Section(c, method);
            EXPECT_EQ(c.ditheringCells(cells), kept);
            EXPECT_EQ(c.halftoneMethodClass(), kept ? methods[method - 1].halftoneMethodClass : 4);
            const HalftoneSet* halftone = HalftoneCells(c, core.get());
            ASSERT_NE(halftone, nullptr);
            EXPECT_EQ(halftone->cells[0] != nullptr, kept);
            EXPECT_EQ(c.currentPatternSet() != nullptr, row.patternSets);
        }
    }
}

// With permanent tables nothing of the host's is copied: a refused copy cannot drop a method.
TEST_F(SectionContextMemory, PermanentTablesNeedNoCopies)
{
    init.dithering_permanent_data = 1;
    init.pattern_sets_number = 0;
    QzPdlSectionContext c;
    EXPECT_EQ(Startup(c, { .minBytes = 256, .maxBytes = 257 }), 0u);
    EXPECT_TRUE(messages.lines.empty());
    EXPECT_EQ(c.inkTable(), inks);
    const QzDitherDescriptor* cells[8];
    bool same = false;
    ASSERT_TRUE(c.methodCells(2, cells, same));
    EXPECT_EQ(cells[7]->coordinates, large.coordinates.data());
}

} // namespace
