// The section context's start-up tables in the kernel's partitions: the kernel partition holds the
// ink table, the method table, the records of permanent tables and the pattern sets; the copies of
// the host's dithering tables are charged to the default kind (the display list's share). Each
// block a partition refuses is reported through the kernel's message log, a dithering method that
// cannot be copied whole has no entry, the sections that follow run with what is left, and every
// block goes back to its partition.
#include "frontend/QuorbAutomate.h"
#include "graphics/RasterProcessor.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/QzPdlInterpreter.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlSectionContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The kernel partition replaced by one of the same budget that may not overdraw.
struct QzPdlMemoryManagerTestAccess {
    static void holdKernelToBudget(QzPdlMemoryManager& memory)
    {
        memory.m_kernel = std::make_unique<QzPdlPartition>(memory.m_kernel->budget(), false);
    }
};

namespace {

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
    int64_t coordinateBytes() const { return int64_t(coordinates.size() * 2); }
    std::vector<uint16_t> coordinates;
    uint8_t levelTable[510] {};
    QZ_DITHERING_INFO info {};
};

// What a context's start-up tables take of each partition.
struct Charges {
    int64_t kernel { 0 };
    int64_t displayList { 0 };
};

using Memory = std::unique_ptr<QzPdlMemoryManager>;

// A kernel partition held to its budget (unless it may overdraw, as the kernel's does) beside a
// display-list partition of `displayList` bytes.
Memory MakeMemory(int64_t kernel, int64_t displayList, bool kernelMayOverdraw = false, bool fileBacked = false)
{
    Memory memory(QzPdlMemoryManager::create(kernel + displayList, kernel, fileBacked));
    if (memory && !kernelMayOverdraw)
        QzPdlMemoryManagerTestAccess::holdKernelToBudget(*memory);
    return memory;
}

Charges Available(const QzPdlMemoryManager& memory)
{
    return { memory.available(qz::kKernel), memory.available(qz::kDisplayList) };
}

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

    // What the start-up tables of `record` take of partitions that hold them all.
    static Charges Need(const tagQZ_PDL_INITIALIZATION& record)
    {
        const Memory memory = MakeMemory(1000000, 1000000);
        const Charges before = Available(*memory);
        QzPdlSectionContext c;
        c.setMemory(memory.get());
        c.applyStartup(record);
        const Charges after = Available(*memory);
        return { before.kernel - after.kernel, before.displayList - after.displayList };
    }

    // The copies of the fixture's dithering tables: a record of each of the six planes (it holds
    // the copy of its level table) and the coordinates, each block charged its size and 4 bytes.
    int64_t CopiesCharge() const
    {
        const int64_t record = int64_t(sizeof(QzDitherDescriptor)) + 4;
        return 6 * record + 5 * (small.coordinateBytes() + 4) + large.coordinateBytes() + 4;
    }

    // A section of HP-GL/2 with dithering method `method`, pattern set 2 and, when given, a pixel
    // translation table.
    static void Section(QzPdlSectionContext& c, int16_t method, uint8_t* translation = nullptr)
    {
        tagQZ_PDL_SETTINGS s {};
        c.applySettings(s);
        QZ_PDL_SECTION_CONTEXT ctx {};
        ctx.global.dithering_method = method;
        ctx.global.pattern_set = 2;
        ctx.global.pixel_translation_table = translation ? &translation : nullptr;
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

// The blocks the partitions refuse when their budgets run short: each message at severity 0, what
// is lost with it, the rest kept, and both partitions whole again once the context is gone.
TEST_F(SectionContextMemory, RefusedStartupBlocksAreReportedAndTheRestIsKept)
{
    const auto withPermanent = [this](int32_t permanent, int32_t patternSets, int32_t methodCount) {
        tagQZ_PDL_INITIALIZATION record = init;
        record.dithering_permanent_data = permanent;
        record.pattern_sets_number = patternSets;
        record.dithering_max_methods = methodCount;
        return record;
    };
    const Charges copies = Need(init);
    const Charges firstMethodCopies = Need(withPermanent(0, 2, 1));
    const Charges permanentWithoutPatterns = Need(withPermanent(1, 0, 2));
    const int64_t ample = 1000000;
    const struct {
        const char* name;
        int32_t permanent, patternSets;
        int64_t kernel, displayList;
        std::vector<std::string> messages;
        bool hostInks, methodTable, method1, method2, patternsKept;
    } rows[] = {
        // Nothing in the kernel partition: the identity serves as the ink table, and there is
        // neither a method table nor a pattern array.
        { "KernelEmpty", 0, 2, 0, ample,
            { "0 QZ_PDL: malloc failed for UCR/GCR information", "0 QZ_PDL: malloc failed for dithering array",
                "0 QZ_PDL: malloc failed for pattern array" },
            false, false, false, false, false },
        // The pattern array, taken last, needs both sets at once: none of them is kept.
        { "PatternArray", 0, 2, copies.kernel - 1, ample, { "0 QZ_PDL: malloc failed for pattern array" }, true, true,
            true, true, false },
        // Method 2's black coordinates, the last copy: the planes copied before them go with the
        // method.
        { "Coordinates", 0, 2, ample, copies.displayList - 1,
            { "0 QZ_PDL: Allocation of dithering information structures failed !" }, true, true, true, false, true },
        // Method 2's first record, which holds the copy of a level table.
        { "CopiedRecord", 0, 2, ample, firstMethodCopies.displayList + int64_t(sizeof(QzDitherDescriptor)) - 1,
            { "0 QZ_PDL: Allocation of dithering information structures failed !" }, true, true, true, false, true },
        // Permanent tables: the records are the kernel's, the last of them method 2's black.
        { "PermanentRecord", 1, 0, permanentWithoutPatterns.kernel - 1, ample,
            { "0 QZ_PDL: Allocation dithering information structures failed !" }, true, true, true, false, false },
        // Permanent tables take nothing of the display list's share.
        { "PermanentWithoutDisplayListMemory", 1, 2, ample, 0, {}, true, true, true, true, true },
    };
    const Memory interpreterMemory = MakeMemory(ample, ample, true);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        messages.lines.clear();
        const Memory memory = MakeMemory(row.kernel, row.displayList);
        ASSERT_NE(memory, nullptr);
        const Charges before = Available(*memory);
        {
            QzPdlSectionContext c;
            c.setMemory(memory.get());
            c.applyStartup(withPermanent(row.permanent, row.patternSets, 2));
            EXPECT_EQ(messages.lines, row.messages);

            // Permanent tables are read in place; a copy never points at the host's table, which
            // may not outlive the call, and a refused one leaves the identity.
            ASSERT_NE(c.inkTable(), nullptr);
            EXPECT_EQ(c.inkTable() == inks, row.permanent != 0);
            EXPECT_EQ(c.inkTable()[0], row.hostInks ? 255 : 0);
            EXPECT_EQ(c.inkTable()[256], row.hostInks ? 255 : 100);

            EXPECT_EQ(c.ditheringMethodCount(), row.methodTable ? 3 : 0);
            const QzDitherDescriptor* cells[8];
            bool same = false;
            EXPECT_EQ(c.methodCells(1, cells, same), row.method1);
            EXPECT_EQ(c.methodCells(2, cells, same), row.method2);
            if (row.method2) {
                EXPECT_EQ(cells[7]->coordinates == large.coordinates.data(), row.permanent != 0);
            }
            EXPECT_EQ(c.patternSetCount(), row.patternsKept ? row.patternSets : 0);

            // The sections go on: a method without an entry gives no dithering.
            for (int16_t method : { 1, 2 }) {
                SCOPED_TRACE(method);
                const bool kept = method == 1 ? row.method1 : row.method2;
                Section(c, method);
                EXPECT_EQ(c.ditheringCells(cells), kept);
                EXPECT_EQ(c.halftoneMethodClass(), kept ? methods[method - 1].halftoneMethodClass : 4);
                const HalftoneSet* halftone = HalftoneCells(c, interpreterMemory.get());
                ASSERT_NE(halftone, nullptr);
                EXPECT_EQ(halftone->cells[0] != nullptr, kept);
                EXPECT_EQ(c.currentPatternSet() != nullptr, row.patternsKept);
            }
        }
        const Charges after = Available(*memory);
        EXPECT_EQ(after.kernel, before.kernel);
        EXPECT_EQ(after.displayList, before.displayList);
    }
}

// Where each table is charged, for copied and permanent tables and for the identity ink table:
// the copies to the display list's share, the rest to the kernel partition; a second start-up
// record replaces the tables, a section's pixel translation copy goes at the next settings, and
// everything goes back when the context does.
TEST_F(SectionContextMemory, TablesAreChargedToTheirPartitionsAndGiveThemBack)
{
    const int64_t record = int64_t(sizeof(QzDitherDescriptor)) + 4;
    const int64_t patternArray = 2 * 40 * int64_t(sizeof(QZ_PATTERN)) + 4;
    const int64_t inkTable = 257 + 4;
    tagQZ_PDL_INITIALIZATION permanent = init;
    permanent.dithering_permanent_data = 1;
    const int64_t permanentKernel = Need(permanent).kernel;
    const struct {
        const char* name;
        int32_t permanent;
        bool hostInks;
        int64_t displayList; // exact
        int64_t kernelAtLeast, kernelExact; // 0: not checked
        bool fileBacked = false; // a display list on file: the default kind is the kernel's
    } rows[] = {
        { "Copied", 0, true, CopiesCharge(), inkTable + patternArray, 0 },
        { "Permanent", 1, true, 0, 6 * record + patternArray, 0 },
        // The identity costs the kernel partition its 257 bytes and nothing else.
        { "PermanentWithIdentityInks", 1, false, 0, 0, permanentKernel + inkTable },
        // The copies go where the default kind is: with the list on file, the kernel partition.
        { "CopiedWithTheListOnFile", 0, true, 0, inkTable + patternArray + CopiesCharge(), 0, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const Memory memory = MakeMemory(1000000, 1000000, true, row.fileBacked);
        const Charges start = Available(*memory);
        init.dithering_permanent_data = row.permanent;
        init.inks_generation_infos = row.hostInks ? inks : nullptr;
        {
            QzPdlSectionContext c;
            c.setMemory(memory.get());
            c.applyStartup(init);
            const Charges tables = Available(*memory);
            EXPECT_EQ(start.displayList - tables.displayList, row.displayList);
            EXPECT_GE(start.kernel - tables.kernel, row.kernelAtLeast);
            if (row.kernelExact) {
                EXPECT_EQ(start.kernel - tables.kernel, row.kernelExact);
            }
            EXPECT_EQ(c.inkTable()[128], row.hostInks ? 127 : 128);
            EXPECT_TRUE(messages.lines.empty());

            c.applyStartup(init);
            EXPECT_EQ(Available(*memory).kernel, tables.kernel);
            EXPECT_EQ(Available(*memory).displayList, tables.displayList);

            // A section's pixel translation table (a count and its bytes) is copied, a larger one
            // replaces it, and the next settings free it.
            uint8_t two[3] = { 2, 1, 0 };
            uint8_t eight[9] = { 8, 7, 6, 5, 4, 3, 2, 1, 0 };
            Section(c, 1, two);
            EXPECT_EQ(tables.kernel - Available(*memory).kernel, 3 + 4);
            QZ_PDL_SECTION_CONTEXT ctx {};
            uint8_t* eightTable = eight;
            ctx.global.pixel_translation_table = &eightTable;
            c.selectLanguage(5, ctx, {});
            EXPECT_EQ(tables.kernel - Available(*memory).kernel, 9 + 4);
            EXPECT_EQ(std::vector<uint8_t>(c.pixelTranslation().begin(), c.pixelTranslation().end()),
                std::vector<uint8_t>(eight, eight + 9));
            EXPECT_NE(c.pixelTranslation().data(), eight);
            Section(c, 1);
            EXPECT_TRUE(c.pixelTranslation().empty());
            EXPECT_EQ(Available(*memory).kernel, tables.kernel);
        }
        EXPECT_EQ(Available(*memory).kernel, start.kernel);
        EXPECT_EQ(Available(*memory).displayList, start.displayList);
    }
}

// The frame administrator hands its memory manager to the context before the start-up tables:
// the copies leave the display list's share that much smaller than permanent tables do, and they
// go back before the manager goes.
TEST_F(SectionContextMemory, FrameAdministratorChargesTheCopiesToTheDisplayList)
{
    // A polygon capacity both budgets hold, so that the rendering memory is the same.
    init.max_image_width_with_rotation = 35000;
    init.max_number_of_vertices_in_polygons = 5000;
    int64_t left[2] = {};
    for (int32_t permanent : { 0, 1 }) {
        SCOPED_TRACE(permanent);
        init.dithering_permanent_data = permanent;
        QzPdlFrameAdministrator admin;
        admin.initialization(&init, 40000000, 64, nullptr);
        ASSERT_NE(admin.core(), nullptr);
        left[permanent] = admin.core()->available(qz::kDisplayList);
        const QzDitherDescriptor* cells[8];
        bool same = false;
        ASSERT_TRUE(admin.context().methodCells(2, cells, same));
        EXPECT_EQ(cells[7]->coordinates == large.coordinates.data(), permanent != 0);
    }
    EXPECT_EQ(left[1] - left[0], CopiesCharge());
}

} // namespace
