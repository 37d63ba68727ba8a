// The kernel frame's pieces on their own: memory budgets, the block input stream, our display
// list, the message path and the spy generator's formats.
#include "colour/QZ_C_ColorConverter.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "frontends/raster/ByteStream.h"
#include "frontends/raster/QuorbRaster.h"
#include "graphics/RasterProcessor.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "kernel/AutomateRegistry.h"
#include "kernel/InterfaceSpy.h"
#include "kernel/KernelPalettes.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzBlockInputStream.h"
#include "kernel/QzFileInputStream.h"
#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/QzPdlList.h"
#include "kernel/QzPdlRdl.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlPostProcessTransfo.h"
#include "kernel/QzPdlRaster.h"
#include "kernel/QzPdlSectionContext.h"
#include "kernel/include/QzErrorClasses.h"
#include "kernel/include/QzLanguages.h"
#include "rasterizer/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <thread>
#include <future>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

struct Messages : IMsgLog {
    void log(int severity, int, const char* text, const void*, int) override
    {
        lines.push_back(std::to_string(severity) + " " + text);
    }
    std::vector<std::string> lines;
};

class KernelFrame : public ::testing::Test {
protected:
    void SetUp() override { qz::setMessageLog(&messages); }
    void TearDown() override { qz::setMessageLog(nullptr); }
    Messages messages;
};

TEST_F(KernelFrame, PartitionChargesSizePlusFour)
{
    QzPdlPartition strict(1000, false);
    EXPECT_EQ(strict.allocate(0), nullptr);
    EXPECT_EQ(strict.available(), 996);
    EXPECT_EQ(strict.allocate(997), nullptr); // 997 + 4 > 1000
    void* block = strict.allocate(996);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(strict.available(), 0);
    strict.free(block);
    EXPECT_EQ(strict.available(), 996);

    QzPdlPartition loose(100, true);
    void* big = loose.allocate(500);
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(loose.available(), 0); // overdrawn, never negative
    loose.free(big);
    EXPECT_EQ(loose.available(), 96);
}

TEST_F(KernelFrame, KernelBudgetHoldsTheImageProcessorsAndTheSwapAreasNeeds)
{
    struct Row {
        int32_t supported, pixels, inks;
    };
    const Row rows[] = { { 0, 284000, 1 }, { 1, 71000, 3 }, { 2, 71000, 4 }, { 3, 284000, 1 } };
    for (const Row& row : rows) {
        // What a processor of our own states for one line of the capability's width and inks.
        PtrOf<CBA_IBase> processor;
        ASSERT_EQ(QZ_C_ImageProcessor::CreateInstance(QZ_C_ImageProcessor::classId(), QZ_I_MemoryReceiver::iid(), processor), 1);
        PtrOf<QZ_I_MemoryReceiver> receiver;
        ASSERT_EQ(queryAs(*processor, QZ_I_MemoryReceiver::iid(), receiver), 1);
        ParameterSet* set = ParameterSet::create();
        PtrOf<IParameterSet> limits(set);
        for (const auto& [name, value] : { std::pair<const char*, int32_t> { "MaxNumberOfLines", 1 },
                 { "MaxNumberOfPixelsPerLine", row.pixels }, { "MaxNumberOfInks", row.inks } }) {
            PtrOf<IParameter> p;
            Parameter::create(p);
            p->Init(name, 1, 1);
            p->SetInteger(0, value);
            set->addParameter(p);
        }
        const int64_t image = int64_t(uint32_t(receiver->GetRequiredMemory(limits)));
        EXPECT_GE(image, int64_t(row.pixels) * row.inks) << row.supported; // at least a source line
        const int64_t swap = row.supported == 3 ? 0 : QzPdlPostProcessTransfo::memoryNeed(8, row.pixels, row.inks);
        tagQZ_PDL_INITIALIZATION init {};
        init.colorModeSupported = row.supported;
        init.max_image_width_with_rotation = 35000;
        init.max_number_of_vertices_in_polygons = -1;
        QzPdlFrameAdministrator admin;
        admin.initialization(&init, 40000000, 64, nullptr);
        ASSERT_NE(admin.core(), nullptr);
        // The section context keeps its start-up tables in the kernel partition: given back,
        // the partition holds its whole budget again.
        const int64_t kept = 700000 + image + swap - (int64_t(admin.core()->available(qz::kKernel)) + 4);
        EXPECT_GT(kept, 0) << row.supported;
        admin.context().setMemory(nullptr);
        EXPECT_EQ(int64_t(admin.core()->available(qz::kKernel)) + 4, 700000 + image + swap) << row.supported;
    }
}

// A dithering method of square cells of `side` pixels and 256 levels for every plane.
struct SquareMethod {
    explicit SquareMethod(uint16_t side, bool sameMatrix) : coordinates(size_t(side) * side * 2)
    {
        for (size_t i = 0; i < coordinates.size() / 2; ++i)
            coordinates[2 * i] = uint16_t(i / side), coordinates[2 * i + 1] = uint16_t(i % side);
        for (int l = 0; l < 255; ++l)
            levelTable[2 * l] = uint8_t(std::max(1, side * side / 256));
        info = { side, side, levelTable, coordinates.data(), 256 };
        method.useSameDitheringInfoForAllPlanes = sameMatrix ? 1 : 0;
        method.halftoneMethodClass = 3;
        method.monoDitheringInfo = method.cyanDitheringInfoInCMY = method.magentaDitheringInfoInCMY
            = method.yellowDitheringInfoInCMY = method.cyanDitheringInfo = method.magentaDitheringInfo
            = method.yellowDitheringInfo = method.blackDitheringInfo = &info;
    }
    std::vector<uint16_t> coordinates;
    uint8_t levelTable[510] {};
    QZ_DITHERING_INFO info {};
    QZ_DITHERING_METHOD method {};
};

// The budget keeps the level bitmaps of the start-up tables' methods for the rendering memory:
// the most of 256 levels of a 32 x 32 cell and of each method as the target's one-bit output sets
// it up (one cell for a shared matrix or grey, three for the colour outputs, black being made from
// them). It is taken from the display list's share and added to the rendering memory.
TEST_F(KernelFrame, RenderingMemoryHoldsTheMethodsLevelBitmaps)
{
    // A cell of 256 levels: a 16-byte header and the bitmap per level, 8 bytes of alignment.
    const auto cell = [](int side) { return int64_t(256 * (side * ((side + 7) / 8) + 16) + 8); };
    ASSERT_EQ(cell(32), 36872);
    struct Row {
        const char* name;
        int32_t supported;
        std::vector<std::pair<uint16_t, bool>> methods; // side, same matrix
        int64_t need;
    };
    const Row rows[] = {
        { "grey without methods", 0, {}, cell(32) },
        { "grey 16x16 within the 32x32 estimate", 0, { { 16, false } }, cell(32) },
        { "grey 48x48", 0, { { 48, false } }, cell(48) },
        { "CMY 32x32", 1, { { 32, false } }, 3 * cell(32) },
        { "CMY 32x32 one matrix", 1, { { 32, true } }, cell(32) },
        { "CMYK without methods", 2, {}, cell(32) },
        // The largest method, neither the first nor the sum.
        { "CMYK 48x48 one matrix then 32x32", 2, { { 48, true }, { 32, false } }, 3 * cell(32) },
        { "contone grey", 3, { { 48, false } }, cell(32) },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::unique_ptr<SquareMethod>> methods;
        std::vector<QZ_DITHERING_METHOD> table;
        for (const auto& [side, same] : row.methods) {
            methods.push_back(std::make_unique<SquareMethod>(side, same));
            table.push_back(methods.back()->method);
        }
        tagQZ_PDL_INITIALIZATION init {};
        init.colorModeSupported = row.supported;
        init.max_image_width_with_rotation = 35000;
        init.max_number_of_vertices_in_polygons = 5000;
        init.dithering_max_methods = int32_t(table.size());
        init.dithering_method_info = table.data();
        // The kernel's budget, then a heap whose display-list share, less the need, ends one byte
        // below a kilobyte step of the list's buffer (free / 121, rounded up to whole kilobytes).
        // The section context's copies of the methods' tables come out of the list's share too:
        // measured by giving the probe's tables back.
        int64_t kernelBudget = 0, copies = 0;
        {
            QzPdlFrameAdministrator probe;
            probe.initialization(&init, 40000000, 64, nullptr);
            ASSERT_NE(probe.core(), nullptr);
            const int64_t list = probe.core()->available(qz::kDisplayList);
            probe.context().setMemory(nullptr);
            kernelBudget = int64_t(probe.core()->available(qz::kKernel)) + 4;
            copies = int64_t(probe.core()->available(qz::kDisplayList)) - list;
        }
        EXPECT_EQ(copies > 0, !row.methods.empty());
        const int64_t buffer = 300 * 1024;
        const int64_t available = 121 * (buffer - 1) + row.need;
        const int64_t heap = kernelBudget + available + 4 + copies;
        messages.lines.clear();
        QzPdlFrameAdministrator admin;
        admin.initialization(&init, heap, 64, nullptr);
        ASSERT_NE(admin.core(), nullptr);
        EXPECT_EQ(admin.context().displayListBufferSize(), buffer);
        ASSERT_EQ(admin.context().polygonCapacity(), 5000);
        // The need, the edge memory of the polygon capacity, the error lines and image lines of
        // the colour outputs and 2048 bytes, up to the next kilobyte.
        const auto renderingFor = [&](int32_t capacity) {
            const int64_t v = row.need
                + int64_t(std::max<size_t>(qz::raster::Rasterizer::memoryNeed(0, capacity), 6144))
                + (row.supported == 2 ? (21600 + 2) * 4 * 2 + 2048 : 0)
                + (row.supported == 1 || row.supported == 2 ? 8 * 35000 : 0) + 2048;
            return v / 1024 * 1024 + 1024;
        };
        const int64_t rendering = renderingFor(5000);
        // The frame raster's buffer was taken from the display list's share (size + 4).
        EXPECT_EQ(available - int64_t(admin.core()->available(qz::kDisplayList)) - 4, rendering);
        EXPECT_TRUE(messages.lines.empty()) << messages.lines.front();

        // A heap short of the budget names a rendering memory and a shortfall holding the need.
        messages.lines.clear();
        QzPdlFrameAdministrator small;
        small.initialization(&init, kernelBudget + 4 + 300000 + copies, 64, nullptr);
        // The smallest list buffer (32768 bytes) holds 3400 vertices.
        const int64_t interpretation = 3400 * 53 + 32768 + 70000;
        const int64_t tight = renderingFor(3400);
        ASSERT_GE(messages.lines.size(), 4u);
        EXPECT_EQ(messages.lines[0], "1 Minimal memory size for interpretation: " + std::to_string(interpretation));
        EXPECT_EQ(messages.lines[1], "1 Memory size for rendering: " + std::to_string(tight));
        EXPECT_EQ(messages.lines[2],
            "1 Please, adds " + std::to_string(interpretation + tight - 300000) + " bytes in PDL heap");
    }
}

// The list's buffer and polygon capacity from what the display list's share leaves: rest / 121
// bytes or the vertex minimum (8 x min + 5000, at most rest / 26 with a warning), up to the next
// kilobyte within 32768..424960; capacity (buffer - 4200) / 8 - 100 within the maximum and 65535,
// in hundreds, at least 1100.
TEST_F(KernelFrame, ListBufferAndPolygonCapacityFromTheRest)
{
    struct Row {
        const char* name;
        int32_t minVertices, maxVertices, sorting;
        int64_t rest; // what is left after the dithering need and the sorting buffer
        int32_t buffer, capacity;
        bool warned;
    };
    const Row rows[] = {
        { "rest / 121", 0, -1, 0, 121 * 100000, 100352, 11900, false },
        { "sorting buffer taken first", 0, -1, 50000, 121 * 100000, 100352, 11900, false },
        { "vertex minimum above rest / 121", 20000, 30000, 0, 121 * 100000, 165888, 20100, false },
        { "vertex minimum above rest / 26", 60000, 65535, 0, 121 * 100000, 424960, 52400, true },
        { "minimum above the maximum does not apply", 30000, 20000, 0, 121 * 100000, 100352, 11900, false },
        { "small maximum, at least 1100", 0, 500, 0, 121 * 100000, 100352, 1100, false },
        { "small rest, smallest buffer", 0, -1, 0, 121 * 1000, 32768, 3400, false },
        { "large rest, largest buffer", 0, -1, 0, int64_t(121) * 1000000, 424960, 52400, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        tagQZ_PDL_INITIALIZATION init {};
        init.colorModeSupported = 3;
        init.max_image_width_with_rotation = 35000;
        init.min_number_of_vertices_in_polygons = row.minVertices;
        init.max_number_of_vertices_in_polygons = row.maxVertices;
        init.min_sorting_buffer_size = row.sorting;
        int64_t kernelBudget = 0;
        {
            QzPdlFrameAdministrator probe;
            probe.initialization(&init, 40000000, 64, nullptr);
            ASSERT_NE(probe.core(), nullptr);
            kernelBudget = int64_t(probe.core()->available(qz::kKernel)) + 4;
        }
        // The 256 levels of a 32 x 32 cell are the dithering need of a contone target.
        const int64_t heap = kernelBudget + 4 + 36872 + row.sorting + row.rest;
        messages.lines.clear();
        QzPdlFrameAdministrator admin;
        admin.initialization(&init, heap, 64, nullptr);
        EXPECT_EQ(admin.context().displayListBufferSize(), row.buffer);
        EXPECT_EQ(admin.context().polygonCapacity(), row.capacity);
        EXPECT_EQ(admin.context().polygonBufferBytes(), row.capacity * 53);
        const bool warned = std::count(messages.lines.begin(), messages.lines.end(),
                                "2 PDL: Warning, minimal vertices number can not be reached")
            == 1;
        EXPECT_EQ(warned, row.warned);
    }
}

TEST_F(KernelFrame, LanguagePartitionNeedsMoreThanItTakes)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(1100, 100, false));
    ASSERT_TRUE(core);
    EXPECT_EQ(core->available(qz::kDisplayList), 996);
    EXPECT_FALSE(core->initializeLanguagePartition(1000)); // available exactly the size
    EXPECT_EQ(messages.lines.back(),
        "0 [QzPdlMemoryManager::initializeLanguagePartition] Allocation of LANGUAGE partition failed!");
    EXPECT_TRUE(core->initializeLanguagePartition(999));
    EXPECT_EQ(core->available(qz::kDisplayList), 0);
    EXPECT_EQ(core->available(qz::kLanguage), 995);
    // A new section gives the old language partition back first.
    EXPECT_TRUE(core->initializeLanguagePartition(0));
    EXPECT_EQ(core->available(qz::kDisplayList), 996);
    core->free(qz::kKernel, nullptr);
    EXPECT_EQ(messages.lines.back(), "0 [QzPdlPartition::memFree] NULL memory pointer");
}

// The frame list: appended at the tail, found from the head (the first of two equal ids), its
// ends -1 when empty, removal from the middle and both ends relinking the rest, each element in the
// kernel partition and given back, the link of a final frame released with it (a leak otherwise),
// and an element the partition cannot hold refused with the message.
TEST_F(KernelFrame, FrameListKeepsItsOrderAndItsMemory)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    ASSERT_TRUE(core);
    const int32_t free = core->available(qz::kKernel);
    QzPdlSectionContext c;
    tagQZ_PDL_SETTINGS s {};
    c.applySettings(s);
    QzPdlList list;
    list.setMemory(core.get());
    EXPECT_EQ(list.head().id, -1);
    EXPECT_EQ(list.head().link, nullptr);
    EXPECT_EQ(list.tail().id, -1);
    QzPdlRdl kept(c, core.get());
    ASSERT_NE(list.append(4, &kept, false), nullptr);
    ASSERT_NE(list.append(7, nullptr, false), nullptr);
    ASSERT_NE(list.append(4, new QzPdlRdl(c, core.get()), true), nullptr);
    ASSERT_NE(list.append(9, nullptr, false), nullptr);
    EXPECT_EQ(list.count(), 4);
    EXPECT_LT(core->available(qz::kKernel), free);
    EXPECT_EQ(list.find(4)->link, &kept);
    EXPECT_EQ(list.find(5), nullptr);
    EXPECT_EQ(list.head().id, 4);
    EXPECT_EQ(list.head().link, &kept);
    EXPECT_EQ(list.tail().id, 9);
    EXPECT_EQ(list.tail().link, nullptr);

    std::vector<int32_t> unlinked;
    const auto note = [&](QzPdlList::Element& e) { unlinked.push_back(e.id); };
    EXPECT_TRUE(list.remove(4, note)); // the head: the first 4
    EXPECT_EQ(list.head().id, 7);
    EXPECT_TRUE(list.remove(9, note)); // the tail
    EXPECT_EQ(list.tail().id, 4);
    EXPECT_FALSE(list.remove(9, note));
    EXPECT_TRUE(list.remove(4, note)); // the owned link goes with it
    EXPECT_EQ(list.head().id, 7);
    EXPECT_EQ(list.tail().id, 7);
    EXPECT_EQ(list.first()->next, nullptr);
    EXPECT_EQ(list.first()->prev, nullptr);
    EXPECT_TRUE(list.remove(7));
    EXPECT_EQ(unlinked, (std::vector<int32_t> { 4, 9, 4 }));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.head().id, -1);
    EXPECT_EQ(core->available(qz::kKernel), free);

    QzPdlList none;
    EXPECT_EQ(none.append(1, nullptr, false), nullptr);
    EXPECT_EQ(messages.lines.back(), "0 Memory allocation failed, for a LIST_ELEMENT");
    EXPECT_EQ(none.count(), 0);
}

// The shared partition on its own: the language partition is carved out of the display list's
// budget, overdraws, and gives its budget back when the next section's is carved.
TEST_F(KernelFrame, SharedPartitionCarvesTheLanguagePartition)
{
    QzPdlSharedPartition shared(1000);
    ASSERT_TRUE(shared.valid());
    EXPECT_EQ(shared.language(), nullptr);
    EXPECT_FALSE(shared.initializeLanguagePartition(1000));
    EXPECT_EQ(shared.language(), nullptr);
    ASSERT_TRUE(shared.initializeLanguagePartition(600));
    ASSERT_NE(shared.language(), nullptr);
    EXPECT_EQ(shared.displayList()->rawAvailable(), 400);
    void* big = shared.language()->allocate(700); // past its budget: it may overdraw
    EXPECT_NE(big, nullptr);
    EXPECT_EQ(shared.displayList()->allocate(400), nullptr); // 400 + 4 is more than is left
    shared.language()->free(big);
    EXPECT_TRUE(shared.initializeLanguagePartition(0));
    EXPECT_EQ(shared.language(), nullptr);
    EXPECT_EQ(shared.displayList()->rawAvailable(), 1000);
}

TEST_F(KernelFrame, MemoryManagerComponentWithoutCore)
{
    PtrOf<IMemoryManager> mm;
    ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, nullptr), 1);
    EXPECT_EQ(mm->allocate(1, 16), nullptr);
    int block = 0;
    mm->deallocate(1, &block);
    EXPECT_EQ(mm->getAvailableSize(), 0);
    EXPECT_EQ(messages.lines,
        (std::vector<std::string> { "0 [QuorbMemoryManager::allocate] PDL memory manager not defined!",
            "0 [QuorbMemoryManager::deallocate] PDL memory manager not defined!",
            "0 [QuorbMemoryManager::getAvailableSize] PDL memory manager not defined!" }));
    PtrOf<IMemoryManager> none;
    EXPECT_EQ(QuorbMemoryManager::CreateInstance(CBA_UUID("00000000-0000-0000-0000-000000000001"), none, nullptr), 0);
    EXPECT_EQ(messages.lines.back(), "0 [QuorbMemoryManager::CreateInstance] Creation of memory manager failed!");
    // The factory part has no core to build on: nothing is made.
    IFactory* factory = dynamic_cast<IFactory*>(mm.raw());
    ASSERT_NE(factory, nullptr);
    PtrOf<CBA_IBase> made;
    EXPECT_EQ(factory->CreateInstance(IMemoryManager::iid(), made), 0);
    EXPECT_FALSE(made);
    EXPECT_EQ(messages.lines.back(), "0 [QuorbMemoryManager::CreateInstance] PDL memory manager not defined!");
}

// A file-backed display list's directory: it must exist, be a directory and be writeable.
TEST_F(KernelFrame, StorageDirectoryIsChecked)
{
    std::string dir = ::testing::TempDir() + "qelpk_dl_XXXXXX";
    ASSERT_TRUE(mkdtemp(dir.data()));
    const std::string file = dir + "/plain";
    const std::string missing = dir + "/missing";
    std::fclose(std::fopen(file.c_str(), "w"));
    const struct {
        const char* path;
        bool usable;
    } cases[] = {
        { dir.c_str(), true },
        { file.c_str(), false },
        { missing.c_str(), false },
        { "", false },
        { nullptr, false },
    };
    for (const auto& c : cases) {
        messages.lines.clear();
        EXPECT_EQ(QzPdlFrameAdministrator::checkStorageDirectory(c.path), c.usable) << (c.path ? c.path : "null");
        EXPECT_EQ(messages.lines,
            c.usable ? std::vector<std::string> {}
                     : std::vector<std::string> {
                         "0 Error, the directory used for the DL storage does not exist or is not writeable" });
    }
    std::remove(file.c_str());
    ::rmdir(dir.c_str());
}

TEST_F(KernelFrame, MessagesAreCutTo255Characters)
{
    const std::string longText(300, 'x');
    qz::message(1, "%s", longText.c_str());
    qz::message(3, "not sent");
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0], "1 " + std::string(255, 'x'));
}

TEST_F(KernelFrame, BlockStreamReadsAcrossBlocksAndPushesBack)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(100000, 50000, false));
    const int32_t before = core->available(qz::kKernel);
    {
        QzBlockInputStream stream(core.get());
        for (int b = 0; b < 3; ++b) {
            auto* block = static_cast<uint8_t*>(core->allocate(qz::kKernel, 3000));
            std::memset(block, 'a' + b, 3000);
            ASSERT_TRUE(stream.addBlock(block, 3000));
        }
        uint8_t byte = 0;
        for (int i = 0; i < 3500; ++i)
            ASSERT_EQ(stream.getByte(byte), 0);
        EXPECT_EQ(byte, 'b');
        EXPECT_EQ(stream.pushBack(501), 0); // back into the first block
        ASSERT_EQ(stream.getByte(byte), 0);
        EXPECT_EQ(byte, 'a');
        EXPECT_EQ(stream.available(10000), 9000 - 3000);
        EXPECT_NE(stream.pushBack(4097), 0);
        // Reading on releases the first block once 4096 bytes lie after it.
        for (int i = 0; i < 4500; ++i)
            ASSERT_EQ(stream.getByte(byte), 0);
        EXPECT_NE(stream.pushBack(4097), 0);
        EXPECT_EQ(stream.pushBack(4096), 0);
        EXPECT_EQ(stream.available(1), 1);
        while (stream.getByte(byte) == 0) { }
        EXPECT_EQ(stream.available(1), 0);
        stream.setEnded();
        EXPECT_EQ(stream.available(1), -1);
    }
    EXPECT_EQ(core->available(qz::kKernel), before);
}

// The palettes of the library: 256 greys from black to white, and white then black.
TEST(KernelPalettes, GreyRampAndBilevel)
{
    const qz::KernelPalette& grey = qz::defaultGreyPalette();
    ASSERT_EQ(grey.count, 256);
    for (int i : { 0, 1, 127, 128, 254, 255 }) {
        EXPECT_EQ(grey.entries[size_t(i)], (std::array<uint8_t, 3> { uint8_t(i), uint8_t(i), uint8_t(i) })) << i;
    }
    const qz::KernelPalette& bilevel = qz::bilevelPalette();
    ASSERT_EQ(bilevel.count, 2);
    EXPECT_EQ(bilevel.entries[0], (std::array<uint8_t, 3> { 255, 255, 255 }));
    EXPECT_EQ(bilevel.entries[1], (std::array<uint8_t, 3> { 0, 0, 0 }));
    EXPECT_EQ(&qz::defaultGreyPalette(), &grey) << "one palette for the process";
}

// A list is its sentinel: empty it links to itself; elements go in before the sentinel (at the
// end) or before another, and an unlinked element is alone again.
TEST(ListElem, LinksInACircleThroughItsSentinel)
{
    ListElem list, a, b, c;
    EXPECT_EQ(list.next, &list);
    EXPECT_EQ(list.prev, &list);
    a.insertBefore(list);
    c.insertBefore(list);
    b.insertBefore(c);
    const auto order = [&] {
        std::vector<const ListElem*> forward, backward;
        for (const ListElem* e = list.next; e != &list; e = e->next)
            forward.push_back(e);
        for (const ListElem* e = list.prev; e != &list; e = e->prev)
            backward.insert(backward.begin(), e);
        EXPECT_EQ(forward, backward);
        return forward;
    };
    EXPECT_EQ(order(), (std::vector<const ListElem*> { &a, &b, &c }));
    b.unlink();
    EXPECT_EQ(order(), (std::vector<const ListElem*> { &a, &c }));
    EXPECT_EQ(b.next, &b);
    EXPECT_EQ(b.prev, &b);
    a.unlink();
    c.unlink();
    EXPECT_EQ(list.next, &list);
    EXPECT_EQ(list.prev, &list);
}

// Blocks go back through their own release operation with its argument: the first once 4096
// bytes are read after it, the rest when the stream goes; a block without one stays the caller's.
TEST_F(KernelFrame, BlockStreamReleasesEachBlockThroughItsOwnOperation)
{
    struct Released {
        std::vector<std::pair<uint8_t*, void*>> calls;
    } released;
    const auto note = [](uint8_t* data, void* argument) {
        static_cast<Released*>(argument)->calls.push_back({ data, argument });
    };
    static uint8_t blocks[3][3000];
    std::vector<uint8_t> own(100, 'z');
    {
        QzBlockInputStream stream(nullptr);
        for (auto& b : blocks) {
            std::memset(b, 'a', sizeof b);
            ASSERT_TRUE(stream.addBlock(ZemblaBlock { b, 3000, note, &released }));
        }
        ASSERT_TRUE(stream.addBlock(ZemblaBlock { own.data(), int32_t(own.size()), nullptr, nullptr }));
        EXPECT_FALSE(stream.addBlock(ZemblaBlock { nullptr, 10, note, &released }));
        EXPECT_FALSE(stream.addBlock(own.data(), 5)) << "no kernel partition to give it to";
        uint8_t byte = 0;
        for (int i = 0; i < 3000 + 4095; ++i)
            ASSERT_EQ(stream.getByte(byte), 0);
        EXPECT_TRUE(released.calls.empty());
        ASSERT_EQ(stream.getByte(byte), 0);
        ASSERT_EQ(released.calls.size(), 1u);
        EXPECT_EQ(released.calls[0].first, blocks[0]);
        EXPECT_EQ(released.calls[0].second, &released);
    }
    ASSERT_EQ(released.calls.size(), 3u);
    EXPECT_EQ(released.calls[1].first, blocks[1]);
    EXPECT_EQ(released.calls[2].first, blocks[2]);
}

// Reading many bytes at once takes what as many single reads take, across blocks of odd sizes
// and past the point where an old block is released: the same bytes, position, pushing back.
TEST_F(KernelFrame, BlockStreamReadsManyBytesAsOneByOne)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(100000, 50000, false));
    const int32_t before = core->available(qz::kKernel);
    {
        QzBlockInputStream single(core.get()), many(core.get());
        int32_t total = 0;
        for (int32_t length : { 1000, 3000, 5000, 7, 4200 }) {
            for (QzBlockInputStream* s : { &single, &many }) {
                auto* block = static_cast<uint8_t*>(core->allocate(qz::kKernel, length));
                for (int32_t i = 0; i < length; ++i)
                    block[i] = uint8_t((total + i) * 7 + (total + i) / 251);
                ASSERT_TRUE(s->addBlock(block, length));
            }
            total += length;
        }
        single.setEnded();
        many.setEnded();
        int round = 0;
        for (int32_t chunk : { 1, 13, 4096, 999, 5000, 1, 3000, 10000 }) {
            SCOPED_TRACE("round " + std::to_string(round++));
            std::vector<uint8_t> one, all(size_t(chunk), 0);
            uint8_t byte = 0;
            while (int32_t(one.size()) < chunk && single.getByte(byte) == 0)
                one.push_back(byte);
            all.resize(size_t(many.read(all.data(), chunk)));
            EXPECT_EQ(all, one);
            EXPECT_EQ(many.position(), single.position());
            EXPECT_EQ(many.available(100000), single.available(100000));
            EXPECT_EQ(many.pushBack(4097), single.pushBack(4097));
            EXPECT_EQ(many.pushBack(100), single.pushBack(100));
        }
        // The last round read to the end; the hundred bytes pushed back come once more.
        std::vector<uint8_t> rest(200);
        EXPECT_EQ(many.read(rest.data(), 200), 100);
        EXPECT_EQ(many.available(1), -1);
    }
    EXPECT_EQ(core->available(qz::kKernel), before);
}

// Bytes taken through the stream's window (nextByte, no call) count as read by every other
// operation: mixed with single reads, reads of many bytes, pushing back, looking ahead and blocks
// added on the way, the bytes and positions are those of getByte alone.
TEST_F(KernelFrame, BlockStreamWindowReadsAsGetByte)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(200000, 150000, false));
    const int32_t before = core->available(qz::kKernel);
    {
        QzBlockInputStream window(core.get()), single(core.get());
        int32_t total = 0;
        auto add = [&](int32_t length) {
            for (QzBlockInputStream* s : { &window, &single }) {
                auto* block = static_cast<uint8_t*>(core->allocate(qz::kKernel, length));
                for (int32_t i = 0; i < length; ++i)
                    block[i] = uint8_t((total + i) * 13 + (total + i) / 241);
                ASSERT_TRUE(s->addBlock(block, length));
            }
            total += length;
        };
        add(5000);
        add(9);
        enum Op { kNext, kRead, kPushBack, kAvailable, kAdd };
        const struct {
            Op op;
            int32_t n;
        } steps[] = { { kNext, 10 }, { kPushBack, 10 }, { kNext, 4200 }, { kAvailable, 0 }, { kNext, 700 },
            { kRead, 50 }, { kNext, 5 }, { kPushBack, 4096 }, { kNext, 4095 }, { kAdd, 3000 }, { kNext, 1000 },
            { kPushBack, 4097 }, { kNext, 1 }, { kAdd, 1 }, { kAdd, 6000 }, { kRead, 7 }, { kNext, 20000 },
            { kPushBack, 300 }, { kNext, 20000 } };
        int step = 0;
        for (const auto& st : steps) {
            SCOPED_TRACE("step " + std::to_string(step++));
            if (st.op == kNext) {
                std::vector<uint8_t> a, b;
                uint8_t byte = 0;
                int ra = 0, rb = 0;
                for (int32_t i = 0; i < st.n && ra == 0; ++i)
                    if ((ra = window.nextByte(byte)) == 0)
                        a.push_back(byte);
                for (int32_t i = 0; i < st.n && rb == 0; ++i)
                    if ((rb = single.getByte(byte)) == 0)
                        b.push_back(byte);
                EXPECT_EQ(a, b);
                EXPECT_EQ(ra, rb);
            } else if (st.op == kRead) {
                std::vector<uint8_t> a(size_t(st.n)), b;
                a.resize(size_t(window.read(a.data(), st.n)));
                uint8_t byte = 0;
                while (int32_t(b.size()) < st.n && single.getByte(byte) == 0)
                    b.push_back(byte);
                EXPECT_EQ(a, b);
            } else if (st.op == kPushBack) {
                EXPECT_EQ(window.pushBack(st.n), single.pushBack(st.n));
            } else if (st.op == kAvailable) {
                EXPECT_EQ(window.available(100000), single.available(100000));
            } else {
                add(st.n);
            }
            EXPECT_EQ(window.position(), single.position());
            EXPECT_EQ(window.available(100000), single.available(100000));
        }
        window.setEnded();
        single.setEnded();
        EXPECT_EQ(window.available(1), -1);
        EXPECT_EQ(window.position(), total);
    }
    EXPECT_EQ(core->available(qz::kKernel), before);
}

TEST_F(KernelFrame, BlockStreamReadsABlockAddedAfterRunningDry)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(100000, 50000, false));
    QzBlockInputStream stream(core.get());
    uint8_t byte = 0;
    // Blocks arriving one by one, each read to its end and past it before the next comes.
    for (int b = 0; b < 4; ++b) {
        auto* block = static_cast<uint8_t*>(core->allocate(qz::kKernel, 3000));
        for (int i = 0; i < 3000; ++i)
            block[i] = uint8_t(b * 31 + i);
        ASSERT_TRUE(stream.addBlock(block, 3000));
        for (int i = 0; i < 3000; ++i) {
            ASSERT_EQ(stream.getByte(byte), 0);
            ASSERT_EQ(byte, uint8_t(b * 31 + i)) << "block " << b << ", byte " << i;
        }
        EXPECT_EQ(stream.getByte(byte), 1) << "block " << b;
    }
    // Pushed back across two blocks, the bytes come again.
    ASSERT_EQ(stream.pushBack(3500), 0);
    ASSERT_EQ(stream.getByte(byte), 0);
    EXPECT_EQ(byte, uint8_t(2 * 31 + 2500));
}

class DisplayListTest : public KernelFrame {
protected:
    void SetUp() override
    {
        KernelFrame::SetUp();
        core.reset(QzPdlMemoryManager::create(200000, 100000, false));
        ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
        list = DisplayListFactory::create(mm, 32768, 100000, "");
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override
    {
        DisplayListFactory::release(list);
        KernelFrame::TearDown();
    }
    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    IDisplayList* list { nullptr };
};

TEST_F(DisplayListTest, TransformationsMoveTheBoundingBox)
{
    struct Row {
        const char* what;
        void (*apply)(IDisplayList&);
        DlBox expected;
    };
    const Row rows[] = {
        { "none", [](IDisplayList&) { }, { 2, 0, 39, 63 } },
        { "quarter turn", [](IDisplayList& l) { l.rotate(1); }, { 0, -39, 63, -2 } },
        { "half turn", [](IDisplayList& l) { l.rotate(2); }, { -39, -63, -2, 0 } },
        { "mirror 63", [](IDisplayList& l) { l.mirror(63); }, { -39, 0, -2, 63 } },
        { "mirror FC00", [](IDisplayList& l) { l.mirror(0xFC00); }, { 2, -63, 39, 0 } },
        { "scale 2 x 3", [](IDisplayList& l) { l.scale(2, 3, 0); }, { 4, 0, 79, 191 } },
        { "translate", [](IDisplayList& l) { l.translate(10, -5); }, { 12, -5, 49, 58 } },
        { "turn then undo", [](IDisplayList& l) { l.rotate(3), l.undo(); }, { 2, 0, 39, 63 } },
    };
    ASSERT_EQ(list->addBox({ 2, 3, 10, 20 }, 255), 0u);
    ASSERT_EQ(list->addBox({ 39, 63, 20, 0 }, 255), 0u); // corners in any order
    for (const Row& row : rows) {
        list->undo();
        row.apply(*list);
        const DlBox b = list->boundingBox();
        EXPECT_EQ((std::vector<int> { b.x0, b.y0, b.x1, b.y1 }),
            (std::vector<int> { row.expected.x0, row.expected.y0, row.expected.x1, row.expected.y1 }))
            << row.what;
    }
    list->undo();
    list->setClip({ 0, 0, 15, 15 });
    const DlBox clipped = list->boundingBox();
    EXPECT_EQ((std::vector<int> { clipped.x0, clipped.y0, clipped.x1, clipped.y1 }), (std::vector<int> { 2, 3, 10, 15 }));
    EXPECT_NE(list->rotate(4), 0u);
    EXPECT_NE(list->scale(0, 1, 0), 0u);
}

TEST_F(DisplayListTest, GraphicsLayerPathsAndPolygonsReachTheRasterizer)
{
    struct Seen {
        std::vector<std::vector<int32_t>> contours;
        std::vector<int> fills;
    } seen;
    auto visit = [](void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours,
                     uint8_t fill, uint32_t, const DlStroke&) {
        auto* s = static_cast<Seen*>(context);
        for (int32_t c = 0; c < contours; ++c) {
            s->contours.emplace_back(points, points + 2 * counts[c]);
            points += 2 * counts[c];
        }
        s->fills.push_back(fill);
    };
    // A path: a lone move, then a stroke; moves that draw nothing leave no contour.
    DlPath path {};
    const float pathPoints[][2] = { { 0, 0 }, { 5, 5 }, { 5, 9 }, { 7, 7 } };
    const uint8_t pathKinds[] = { 1, 1, 2, 1 };
    path.count = 4;
    for (int i = 0; i < 4; ++i)
        path.kinds[i] = pathKinds[i], path.points[i][0] = pathPoints[i][0], path.points[i][1] = pathPoints[i][1];
    ASSERT_EQ(list->addPath(path), 0u);
    const float polygon[][2] = { { 1, 1 }, { 1, 4 }, { 4, 4 } };
    const uint8_t polygonKinds[] = { 1, 2, 2 };
    ASSERT_EQ(list->fillPolygon(polygon, polygonKinds, 3), 0u);
    EXPECT_EQ(list->vectorPathCount(), 2);
    list->visitVectorPaths(visit, &seen);
    EXPECT_EQ(seen.contours, (std::vector<std::vector<int32_t>> { { 5, 5, 5, 9 }, { 1, 1, 1, 4, 4, 4 } }));
    EXPECT_EQ(seen.fills, (std::vector<int> { 0, 1 }));
}

TEST_F(DisplayListTest, RefusedMemoryAnswersTheDrainBitAndCompactionFreesIt)
{
    const int32_t full = core->available(qz::kDisplayList);
    uint32_t r = 0;
    int added = 0;
    // One chunk per band of 256 lines: boxes in new bands until the partition refuses.
    while ((r = list->addBox({ added * 256, 0, added * 256 + 1, 1 }, 255)) == 0)
        ++added;
    EXPECT_EQ(r, kDlDrain);
    EXPECT_GT(added, 0);
    EXPECT_EQ(list->elementCount(), added);
    EXPECT_EQ(list->compact(), 1);
    EXPECT_EQ(list->elementCount(), 0);
    EXPECT_EQ(core->available(qz::kDisplayList), full);
    EXPECT_EQ(list->compact(), 0); // nothing left to free
    EXPECT_EQ(list->addBox({ 0, 0, 1, 1 }, 255), 0u);
}

TEST_F(DisplayListTest, StripsReadBackBitsAndGrey)
{
    ASSERT_EQ(list->addBox({ 1, 3, 2, 9 }, 255), 0u);
    ASSERT_EQ(list->addBox({ 3, 0, 3, 0 }, 128), 0u);
    std::vector<uint8_t> bits(4 * 4, 0);
    ASSERT_EQ(list->renderStrip(bits.data(), 4, 32, 0, 4, 1), 1);
    EXPECT_EQ(bits, (std::vector<uint8_t> { 0, 0, 0, 0, 0x1F, 0xC0, 0, 0, 0x1F, 0xC0, 0, 0, 0x80, 0, 0, 0 }));
    std::vector<uint8_t> grey(8 * 2, 0xFF);
    ASSERT_EQ(list->renderStrip(grey.data(), 8, 8, 2, 2, 8), 1); // lines 2 and 3
    EXPECT_EQ(grey, (std::vector<uint8_t> { 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 127, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }));
    EXPECT_EQ(list->renderStrip(bits.data(), 1, 32, 0, 4, 1), 0); // line shorter than the width
}

struct TextLog final : CBA_BaseComponent, ILog {
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    void Write(int, int, const char* t) override { text += t; }
    std::string text;
};

TEST_F(KernelFrame, SpyGeneratorFormats)
{
    auto* log = new TextLog;
    PtrOf<ILog> held(log);
    PtrOf<IFunctionCall> spy(InterfaceSpyGenerator::create(held, PtrOf<IParameterSet>()));
    ASSERT_TRUE(spy);
    log->text.clear();
    EXPECT_EQ(spy->BeginCall("pilPoll", "IPil"), 1);
    EXPECT_TRUE(std::regex_match(log->text, std::regex("\n\n\\[IPil::pilPoll\\] \\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d\n")))
        << log->text;
    log->text.clear();
    spy->BeginCall("pilPoll", nullptr);
    EXPECT_EQ(log->text.substr(0, 12), "\n\n[pilPoll] ");
    EXPECT_EQ(spy->BeginCall(nullptr, "IPil"), 2);

    struct Row {
        int (*call)(IFunctionCall&);
        const char* expected;
    };
    const Row rows[] = {
        { [](IFunctionCall& s) { return s.LogArgumentSignedInt("n", -5, 5); }, "  [signed int]              n = -5\n" },
        { [](IFunctionCall& s) { return s.LogArgumentEnum("e", 3, 1); }, "  [enum]            [OUT]   e = 3\n" },
        { [](IFunctionCall& s) { return s.LogArgumentUnsignedChar("c", 65, 2); },
            "  [unsigned char]   [INOUT] c = 'A' (65)\n" },
        // A zero character cannot go into the text: the line goes on with its code.
        { [](IFunctionCall& s) { return s.LogArgumentUnsignedChar("c", 0x100, 0); },
            "  [unsigned char]   [IN]    c = '' (0)\n" },
        { [](IFunctionCall& s) { return s.LogReturnSignedChar(0); }, "=> Returned Value [signed char] = '' (0)\n" },
        { [](IFunctionCall& s) { return s.LogArgumentSignedShort("s", 0x18000, 0); },
            "  [signed short]    [IN]    s = -32768\n" },
        { [](IFunctionCall& s) { return s.LogArgumentWideString("w", u"\u00e9t\u00e9", 0); },
            "  [unsigned short*] [IN]    w = \"\xc3\xa9t\xc3\xa9\"\n" },
        { [](IFunctionCall& s) { return s.LogArgumentVoidPointer("p", nullptr, 0); },
            "  [void*]           [IN]    p = 0\n" },
        { [](IFunctionCall& s) { return s.LogReturnSignedLongLong(1LL << 40); },
            "=> Returned Value [signed long long] = 1099511627776\n" },
        { [](IFunctionCall& s) { return s.LogReturnFloat(0.5f); }, "=> Returned Value [float] = 0.500000\n" },
    };
    for (const Row& row : rows) {
        log->text.clear();
        EXPECT_EQ(row.call(*spy), 1);
        EXPECT_EQ(log->text, row.expected);
    }
    EXPECT_EQ(spy->LogArgumentSignedInt(nullptr, 1, 0), 2);
    EXPECT_THROW(InterfaceSpyGenerator::create(PtrOf<ILog>(), PtrOf<IParameterSet>()), CBA_NullObject);
}

TEST_F(KernelFrame, SectionSettingsAndLanguage)
{
    QzPdlSectionContext c;
    tagQZ_PDL_SETTINGS s {};
    s.is_random_access = 1;
    std::memset(s.section_name, 'n', sizeof s.section_name);
    s.resolution_x = 0x10000 + 600;
    s.maximumPlotLength = 0x300000;
    c.applySettings(s);
    EXPECT_EQ(std::strlen(c.sectionName()), 259u);
    EXPECT_EQ(c.resolutionX(), 600);
    EXPECT_EQ(c.maximumPlotLength(), 0x80000);

    QZ_PDL_SECTION_CONTEXT ctx {};
    std::vector<QZ_PEN> pens(1000);
    pens[0].width = 1.5f;
    ctx.global.number_of_pens = 1000;
    ctx.global.pen_array = pens.data();
    c.selectLanguage(7, ctx, {});
    EXPECT_EQ(c.languageCode(), qz::kTiff);
    EXPECT_TRUE(c.randomAccess()); // survives for TIFF
    EXPECT_TRUE(c.usesHostPens());
    pens[0].width = 2.0f;
    EXPECT_EQ(c.pens()[0].width, 2.0f);

    c.applySettings(s);
    ctx.global.pen_copy_required = 1;
    c.selectLanguage(9, ctx, {});
    EXPECT_EQ(messages.lines.back(), "2 QZ_PDL : Language not supported ");
    EXPECT_EQ(c.languageCode(), qz::kNone);
    EXPECT_FALSE(c.usesHostPens());
    EXPECT_EQ(c.pens()[0].width, 2.0f);
    EXPECT_FALSE(c.randomAccess() && c.languageCode() != qz::kNone);
    c.selectLanguage(5, ctx, {});
    EXPECT_FALSE(c.randomAccess()); // HP-GL/2 reads blocks
}

// Plain text with font type 0 runs as ASCII: its fields land in the ASCII block, limits x on x,
// so its page is as wide as the same text's with another font type.
TEST_F(KernelFrame, PlainTextWithFontTypeZeroRunsAsAscii)
{
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    QZ_PDL_SECTION_CONTEXT ctx {};
    QZ_TEXT_PARAMS& t = ctx.language.text;
    t.top_margin = 1, t.bottom_margin = 2, t.left_margin = 3, t.right_margin = 4;
    t.default_limits_x = 1000, t.default_limits_y = 2000;
    t.tab_size = 4, t.font_size = 12, t.eol_type = 2, t.line_wrap = 0, t.pen_width = 0.5f;
    t.font_type = 1;
    c.selectLanguage(14, ctx, {});
    ASSERT_EQ(c.languageCode(), qz::kText);
    float textFirst = 0, textSecond = 0;
    c.pageLimits(textFirst, textSecond);

    t.font_type = 0;
    c.selectLanguage(14, ctx, {});
    ASSERT_EQ(c.languageCode(), qz::kAscii);
    const QZ_ASCII_PARAMS& a = c.ascii();
    EXPECT_EQ(a.tab_size, 4u);
    EXPECT_EQ(a.font_size, 12u);
    EXPECT_EQ(a.eol_type, 2);
    EXPECT_EQ(a.line_wrap, 0);
    EXPECT_EQ(a.pen_width, 0.5f);
    EXPECT_EQ(std::vector<float>({ a.top_margin, a.bottom_margin, a.left_margin, a.right_margin }),
        std::vector<float>({ 1, 2, 3, 4 }));
    EXPECT_EQ(a.default_limits_x, 1000u);
    EXPECT_EQ(a.default_limits_y, 2000u);
    float first = 0, second = 0;
    c.pageLimits(first, second);
    EXPECT_EQ(first, textFirst);
    EXPECT_EQ(second, textSecond);
}

// What one section selects does not outlive the next section's settings; a refused dithering
// method answers the halftone class of no method.
TEST_F(KernelFrame, NextSectionStartsFromTheDefaults)
{
    const QZ_PATTERN pattern { 8, 1, nullptr };
    QZ_PATTERN_SET sets[2] {};
    sets[1][0] = &pattern;
    QZ_DITHERING_METHOD method {};
    method.halftoneMethodClass = 5; // no mono info: refused
    tagQZ_PDL_INITIALIZATION init {};
    init.pattern_sets_number = 2;
    init.pattern_sets = sets;
    init.dithering_max_methods = 1;
    init.dithering_method_info = &method;
    QzPdlSectionContext c;
    c.applyStartup(init);
    c.applySettings(tagQZ_PDL_SETTINGS {});
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.global.pattern_set = 2;
    ctx.global.dithering_method = 1;
    c.selectLanguage(5, ctx, {});
    ASSERT_NE(c.currentPatternSet(), nullptr);
    EXPECT_EQ(c.currentPatternSet()[0].width, 8);
    EXPECT_EQ(c.ditheringMethod(), 1);
    EXPECT_EQ(c.halftoneMethodClass(), 4);

    c.applySettings(tagQZ_PDL_SETTINGS {});
    ctx.global.pattern_set = 0; // none asked for
    ctx.global.dithering_method = 0;
    c.selectLanguage(5, ctx, {});
    EXPECT_EQ(c.currentPatternSet(), nullptr);
}

// Start-up tables: a negative method count leaves the one entry "none"; the host's ink table is
// read in place when its tables are permanent, else the kernel keeps a copy.
TEST_F(KernelFrame, StartupTablesFromTheHost)
{
    uint8_t inks[257];
    for (int i = 0; i < 257; ++i)
        inks[i] = uint8_t(255 - i);
    struct Row {
        int32_t methods, permanent;
        int16_t count;
        bool inPlace;
    };
    for (const Row& row : { Row { -5, 1, 1, true }, Row { 0, 0, 1, false }, Row { 3, 1, 4, true } }) {
        SCOPED_TRACE(::testing::Message() << row.methods << " " << row.permanent);
        tagQZ_PDL_INITIALIZATION init {};
        init.dithering_max_methods = row.methods;
        init.dithering_permanent_data = row.permanent;
        init.inks_generation_infos = inks;
        QzPdlSectionContext c;
        c.applyStartup(init);
        EXPECT_EQ(c.ditheringMethodCount(), row.count);
        EXPECT_EQ(c.inkTable() == inks, row.inPlace);
        EXPECT_EQ(std::vector<uint8_t>(c.inkTable(), c.inkTable() + 257), std::vector<uint8_t>(inks, inks + 257));
    }
}

// The host's pens: which table is read and what of each pen the own table keeps.
TEST_F(KernelFrame, PensFromTheHost)
{
    std::vector<QZ_PEN> host(1001);
    for (size_t i = 0; i < host.size(); ++i) {
        host[i].width = 1.0f + float(i);
        host[i].colorMode = int32_t(i % 5);
        std::memset(host[i].colorData, 0xA0 + int(i % 5), sizeof host[i].colorData);
    }
    struct Row {
        const char* name;
        int32_t count;
        int32_t copyRequired;
        bool hostArray;
        bool usesHost;
        bool copied; // the first pens come from the host
    };
    const Row rows[] = {
        { "1000 pens read in place", 1000, 0, true, true, true },
        { "1000 pens copied when asked", 1000, 1, true, false, true },
        { "five pens copied", 5, 0, true, false, true },
        { "no pens", 0, 0, true, false, false },
        { "more than 1000", 1001, 0, true, false, false },
        { "no array", 5, 0, false, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QzPdlSectionContext c;
        c.applySettings(tagQZ_PDL_SETTINGS {});
        QZ_PDL_SECTION_CONTEXT ctx {};
        ctx.global.number_of_pens = row.count;
        ctx.global.pen_copy_required = row.copyRequired;
        ctx.global.pen_array = row.hostArray ? host.data() : nullptr;
        c.selectLanguage(5, ctx, {});
        EXPECT_EQ(c.usesHostPens(), row.usesHost);
        const QZ_PEN* pens = c.pens();
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            if (!row.copied) {
                EXPECT_EQ(pens[i].width, 0.35f);
                EXPECT_EQ(pens[i].colorMode, 2);
                EXPECT_EQ(pens[i].colorData[0], 15);
                continue;
            }
            EXPECT_EQ(pens[i].width, host[size_t(i)].width);
            EXPECT_EQ(pens[i].colorMode, i);
            if (row.usesHost) {
                continue;
            }
            // Colour data bytes by mode 0 to 3; mode 4 keeps the default pen's data.
            static const size_t kBytes[5] = { 3, 1, 2, 6, 0 };
            std::vector<uint8_t> want(8, 0);
            std::fill(want.begin(), want.begin() + long(kBytes[i]), uint8_t(0xA0 + i));
            if (i == 4) {
                want[0] = 15;
            }
            EXPECT_EQ(std::vector<uint8_t>(pens[i].colorData, pens[i].colorData + 8), want);
        }
        if (row.count == 5 && row.hostArray) {
            EXPECT_EQ(pens[5].width, 0.35f); // the rest take the default pen
        }
    }
}

// A section of `language` under the host's default settings and section context.
void selectDefaultSection(QzPdlSectionContext& c, tagQZ_PDL_EMULATION language)
{
    c.applySettings(tagQZ_PDL_SETTINGS {});
    c.selectLanguage(language, QZ_PDL_SECTION_CONTEXT {}, {});
}

// A section of language 5 in colour mode `mode` for a target of colour capability `capability`,
// its plot render mode `render`.
void selectColourSection(QzPdlSectionContext& c, int32_t render, int32_t capability, int32_t mode)
{
    tagQZ_PDL_INITIALIZATION init {};
    init.colorModeSupported = capability;
    c.applyStartup(init);
    c.applySettings(tagQZ_PDL_SETTINGS {});
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.global.colorMode = mode;
    SECTION_CONTEXT_EXTENSIONS ext {};
    ext.color_plot_render = render;
    c.selectLanguage(5, ctx, ext);
}

// Effective colour mode from the plot render mode, the target's capability and the section's mode.
TEST_F(KernelFrame, EffectiveColourMode)
{
    struct Row {
        int32_t render, capability, mode, effective, monochrome;
    };
    const Row rows[] = {
        { 0, 0, 4, 0, 0 },
        { 0, 1, 2, 1, 0 },
        { 0, 3, 4, 3, 0 },
        { 0, 4, 4, 4, 0 },
        { 0, 2, 0, 0, 1 },
        { 1, 4, 4, 0, 0 },
        { 2, 4, 4, 0, 1 },
        { 2, 0, 4, 0, 0 },
        { 7, 4, 4, 2, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.render << " " << row.capability << " " << row.mode);
        QzPdlSectionContext c;
        selectColourSection(c, row.render, row.capability, row.mode);
        EXPECT_EQ(c.colorMode(), row.effective);
        EXPECT_EQ(c.monochromeRendering(), row.monochrome);
    }
}

// A page's link keeps its plot render mode and effective colour mode; strips of three or four
// planes of a monochrome page convert it to colour.
TEST_F(KernelFrame, ColourFromMonochromeOnStripsOfThreeOrFourPlanes)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    struct Row {
        int32_t render, capability, mode;
        uint8_t flag[5]; // on strips of colour modes 0 to 4
    };
    const Row rows[] = {
        { 0, 4, 0, { 0, 1, 1, 0, 0 } }, // a monochrome section
        { 0, 4, 3, { 0, 1, 1, 0, 0 } }, // grey
        { 0, 4, 2, { 0, 0, 0, 0, 0 } }, // colour
        { 0, 1, 2, { 0, 0, 0, 0, 0 } },
        { 0, 0, 0, { 0, 0, 0, 0, 0 } }, // a target without colour
        { 1, 4, 4, { 0, 0, 0, 0, 0 } }, // monochrome from a monochrome page: one plane
        { 2, 4, 4, { 0, 1, 1, 0, 0 } },
        { 3, 4, 4, { 0, 1, 1, 0, 0 } },
        { 7, 4, 4, { 0, 0, 0, 0, 0 } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.render << " " << row.capability << " " << row.mode);
        QzPdlSectionContext c;
        selectColourSection(c, row.render, row.capability, row.mode);
        QzPdlRdl link(c, core.get());
        EXPECT_EQ(link.plotRenderMode(), row.render);
        for (int32_t strip = 0; strip <= 4; ++strip)
            EXPECT_EQ(QzPdlFrameAdministrator::colourFromMonochrome(
                          link.plotRenderMode(), link.colorMode(), strip, c.colorCapability()),
                row.flag[strip])
                << strip;
    }
}

} // namespace

#include "frontend/QuorbAutomate.h"
#include "graphics/RasterProcessor.h"
#include "kernel/QzPdlInterpreter.h"

namespace {

TEST_F(KernelFrame, InterpreterAnswersHostRequests)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    tagQZ_PDL_INITIALIZATION init {};
    init.colorModeSupported = 1;
    init.max_image_width_with_rotation = 20000;
    c.applyStartup(init);
    c.setBudget(32768, 1100, 1100 * 53, 0);
    tagQZ_PDL_SETTINGS s {};
    s.resolution_x = 600, s.resolution_y = 300;
    c.applySettings(s);
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.global.colorMode = 2;
    ctx.language.cc.synchro_character = 0x41;
    ctx.language.cc.synchro_type = 1;
    ctx.language.cc.end_of_message = 0x1203;
    ctx.language.cc.checksum = 5;
    ctx.language.cc.step = 2032;
    ctx.language.cc.default_limits_x = 1000, ctx.language.cc.default_limits_y = 2000;
    c.selectLanguage(0, ctx, {}); // CC
    QzPdlInterpreter interp(c, core.get());
    interp.prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);

    struct Row {
        int32_t code;
        uint32_t status;
        std::vector<int32_t> words;
    };
    auto f = [](float v) {
        int32_t w;
        std::memcpy(&w, &v, 4);
        return w;
    };
    const Row rows[] = {
        { 0, 0, { 2 } },
        { 2, 0, { f(25.4f / 600), f(25.4f / 300) } },
        { 4, 0, { f(2032) } },
        { 8, 0, { 0, 0, f(2000), f(1000) } },
        { 13, 0, { 0 } },
        { 19, 0, { 600 } },
        { 21, 0, { 600 } },
        { 23, 0x1000000, { 0 } },
        { 25, 0, { 35000 } },
        { 27, 0, { 0x41 | (2 << 16), 3, 1 } },
        { 28, 0x1000000, { 0 } },
        { 29, 0, { 0 } }, // the context record gave pen priority 0
        { 35, 0x1000000, { 0 } },
        { 52, 0, { 1 } },
        { 55, 0x1000000, { 0 } },
        { 178, 0, { 0 } },
    };
    for (const Row& row : rows) {
        HostRequest r;
        r.code = row.code;
        ASSERT_EQ(interp.answer(r), row.status) << row.code;
        for (size_t i = 0; i < row.words.size(); ++i)
            EXPECT_EQ(r.word(int(i) + 1), row.words[i]) << row.code << " word " << i + 1;
    }

    // Request 46: the ink-generation table, the identity and the rate 100 when the host gave none.
    HostRequest inks;
    inks.code = 46;
    ASSERT_EQ(interp.answer(inks), 0u);
    const auto* table = static_cast<const uint8_t*>(inks.pointer());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[0], 0);
    EXPECT_EQ(table[200], 200);
    EXPECT_EQ(table[256], 100);

    // Request 39 grows a buffer up to the polygon limit, then records that the limit is reached.
    HostRequest grow;
    grow.code = 39;
    grow.setWord(1, 100000);
    grow.setWord(2, 0);
    ASSERT_EQ(interp.answer(grow), 0u);
    EXPECT_EQ(grow.word(2), 1100 * 53);
    void* block = nullptr;
    std::memcpy(&block, grow.answer + 8, sizeof block);
    ASSERT_NE(block, nullptr);
    grow.setWord(1, 200000);
    ASSERT_EQ(interp.answer(grow), 0u);
    EXPECT_EQ(interp.errorFlags() & 0x20, 0x20u);
    HostRequest release;
    release.code = 40;
    release.setPointer(block);
    EXPECT_EQ(interp.answer(release), 0u);
}

// A polygon buffer that cannot grow, at its limit or because no memory is left (nothing to drain),
// keeps what it holds and the section records that the figure was cut.
TEST_F(KernelFrame, PolygonBufferThatCannotGrowIsRecorded)
{
    struct Row {
        const char* name;
        int32_t limit;
        int32_t second;
    };
    const Row rows[] = {
        { "at the limit", 2000 * 53, 4000 * 53 },
        { "out of memory below the limit", 52400 * 53, 400000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        c.setBudget(32768, row.limit / 53, row.limit, 0);
        QZ_PDL_SECTION_CONTEXT ctx {};
        c.selectLanguage(0, ctx, {});
        QzPdlInterpreter interp(c, core.get());
        interp.prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        HostRequest grow;
        grow.code = 39;
        grow.setWord(1, 2000 * 53);
        grow.setWord(2, 0);
        ASSERT_EQ(interp.answer(grow), 0u);
        ASSERT_EQ(grow.word(2), 2000 * 53);
        EXPECT_EQ(interp.errorFlags() & 0x20, 0u);
        void* block = nullptr;
        std::memcpy(&block, grow.answer + 8, sizeof block);
        ASSERT_NE(block, nullptr);
        grow.setWord(1, row.second);
        ASSERT_EQ(interp.answer(grow), 0u);
        EXPECT_EQ(interp.errorFlags() & 0x20, 0x20u);
        void* after = nullptr;
        std::memcpy(&after, grow.answer + 8, sizeof after);
        EXPECT_EQ(after, block);
        EXPECT_EQ(grow.word(2), 2000 * 53);
        HostRequest release;
        release.code = 40;
        release.setPointer(block);
        EXPECT_EQ(interp.answer(release), 0u);
    }
}

} // namespace

namespace {

TEST_F(KernelFrame, Request30AnswersTheSelectedPatternSet)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    const uint8_t rows[1] = { 0xF0 };
    const QZ_PATTERN pattern { 8, 1, rows };
    QZ_PATTERN_SET set {};
    set[3] = &pattern;
    QzPdlSectionContext c;
    tagQZ_PDL_INITIALIZATION init {};
    init.pattern_sets_number = 1;
    init.pattern_sets = &set;
    c.applyStartup(init);
    tagQZ_PDL_SETTINGS s {};
    c.applySettings(s);
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.global.pattern_set = 1;
    c.selectLanguage(0, ctx, {}); // CC, pen priority 0
    QzPdlInterpreter interp(c, core.get());
    interp.prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    HostRequest r;
    r.code = 30;
    ASSERT_EQ(interp.answer(r), 0u);
    const auto* table = static_cast<const QZ_PATTERN*>(r.pointer());
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table[3].width, 8);
    EXPECT_EQ(table[3].raster, rows);
    EXPECT_EQ(table[0].width, 0);
}

TEST_F(KernelFrame, DitheringMethodsReachTheFrontEndsAsHalftoneCells)
{
    // A 4 x 2 mono matrix: one cell per level from 0 on.
    uint16_t coordinates[8][2] = { { 0, 0 }, { 1, 3 }, { 0, 2 }, { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 3 }, { 1, 0 } };
    uint8_t levelTable[510] = {};
    for (int l = 0; l < 8; ++l)
        levelTable[2 * l] = 1; // counts[l] = 1 (little-endian u16)
    QZ_DITHERING_INFO mono { 4, 2, levelTable, coordinates, 8 };
    QZ_DITHERING_METHOD methods[2] {};
    methods[0].useSameDitheringInfoForAllPlanes = 1;
    methods[0].halftoneMethodClass = 3;
    methods[0].monoDitheringInfo = &mono;
    methods[1].halftoneMethodClass = 5; // no mono info: refused
    tagQZ_PDL_INITIALIZATION init {};
    init.dithering_max_methods = 2;
    init.dithering_method_info = methods;
    init.dithering_permanent_data = 0;

    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    c.applyStartup(init);
    EXPECT_EQ(messages.lines.back(), "0 QZ_PDL: Allocation dithering information structures failed !");
    EXPECT_EQ(c.ditheringMethodCount(), 3);
    coordinates[0][1] = 3; // the kernel works on its own copy
    tagQZ_PDL_SETTINGS s {};
    c.applySettings(s);
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.global.dithering_method = 1;
    c.selectLanguage(5, ctx, {});
    EXPECT_EQ(c.halftoneMethodClass(), 3);
    QzPdlInterpreter interp(c, core.get());
    interp.prepare(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    HostRequest r;
    r.code = 32;
    ASSERT_EQ(interp.answer(r), 0u);
    const auto* set = static_cast<const HalftoneSet*>(r.pointer());
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->sharedCells, 1);
    EXPECT_EQ(set->outputType, 0);
    ASSERT_NE(set->cells[0], nullptr);
    EXPECT_EQ(set->cells[1], nullptr);

    RasterProcessor rp;
    ASSERT_EQ(rp.configure(set, nullptr, 0, 0), 0);
    ASSERT_EQ(rp.matrixK().width, 4);
    // Built from level one: levels 0 and 1 both become 1; the copy kept the original (0, 0).
    EXPECT_EQ(std::vector<uint8_t>(rp.matrixK().cells, rp.matrixK().cells + 8),
        (std::vector<uint8_t> { 1, 4, 2, 6, 7, 3, 5, 1 }));

    // Method 2 was refused: selecting it gives no cells.
    ctx.global.dithering_method = 2;
    c.selectLanguage(5, ctx, {});
    ASSERT_EQ(interp.answer(r), 0u);
    EXPECT_EQ(static_cast<const HalftoneSet*>(r.pointer())->cells[0], nullptr);
}

} // namespace

#include "kernel/QzPdlFrameAdministrator.h"

namespace {

struct QuietPil : IPil {
    int pilSeekSectionData(long long, int) override { return 1; }
    long long pilTellSectionData() override { return 0; }
    int pilReadData(void**) override { return 0; }
    int pilReadSectionData(void*, int) override { return -1; }
    int pilIsEndOfSectionReached() override { return 1; }
    void pilReportError(uint32_t) override { }
    void pilScheduleFrame(const QZ_FRAME_TAG*, int, int) override { }
    void pilFrameTransformed(double, int, int, int, int, int) override { }
    void pilFrameRendered(int, int, int, int, int) override { }
    void pilSecureFrame(int) override { }
    void pilEndOfSection() override { }
    void pilSectionAborted() override { }
    void pilPoll(int) override { }
};

// A host of one section: it hands the section's data in its first poll, accepts each frame
// scheduled (as id 1) in its next poll, where `accepted` may render it, secures a frame in the
// poll after the kernel asks and lets the kernel exit once the section has ended.
struct PollingPil : QuietPil {
    QzPdlFrameAdministrator* admin { nullptr };
    bool started { false }, ended { false }, toAccept { false };
    int toSecure { -1 };
    void pilScheduleFrame(const QZ_FRAME_TAG*, int, int) override { toAccept = true; }
    void pilSecureFrame(int id) override { toSecure = id; }
    void pilEndOfSection() override { ended = true; }
    void pilPoll(int) override
    {
        if (!started) {
            started = true;
            admin->handleData();
        }
        if (toAccept) {
            toAccept = false;
            admin->frameScheduled(1);
            accepted();
        }
        if (toSecure >= 0) {
            admin->frameSecured(toSecure);
            toSecure = -1;
        }
        if (ended)
            admin->exit();
    }
    virtual void accepted() { }
};

// Starts the frame administrator for the host `pil`: a target of colour capability
// `capability`, images up to 20000 pixels wide, 300 dpi.
::testing::AssertionResult startAdministrator(QzPdlFrameAdministrator& admin, IPil& pil, int32_t capability = 1)
{
    tagQZ_PDL_INITIALIZATION init {};
    init.colorModeSupported = capability;
    init.max_image_width_with_rotation = 20000;
    init.max_number_of_vertices_in_polygons = -1;
    admin.initialization(&init, 40000000, 64, &pil);
    if (admin.core() == nullptr)
        return ::testing::AssertionFailure() << "the kernel has no memory manager";
    tagQZ_PDL_SETTINGS settings {};
    settings.resolution_x = settings.resolution_y = 300;
    admin.handleSettings(settings);
    return ::testing::AssertionSuccess();
}

// The front-end of `language` made by `factory` while it lives, the one before it again after.
class AutomateStandIn {
public:
    AutomateStandIn(int32_t language, QzAutomateFactory factory)
        : m_language(language), m_original(qz::automateFactory(language))
    {
        qzRegisterAutomate(language, factory);
    }
    ~AutomateStandIn() { qzRegisterAutomate(m_language, m_original); }
    AutomateStandIn(const AutomateStandIn&) = delete;
    AutomateStandIn& operator=(const AutomateStandIn&) = delete;

private:
    int32_t m_language;
    QzAutomateFactory m_original;
};

// A section file the host serves by seeking: reads of at most 4096 bytes from the position.
struct FilePil final : QuietPil {
    std::vector<uint8_t> bytes;
    long long position { 0 };
    int seeks { 0 }; // the host's seeks

    int pilSeekSectionData(long long offset, int origin) override
    {
        const long long to = (origin == 0 ? 0 : origin == 1 ? position : (long long)bytes.size()) + offset;
        if (to < 0 || to > (long long)bytes.size())
            return 1;
        position = to;
        ++seeks;
        return 0;
    }
    long long pilTellSectionData() override { return position; }
    int pilReadSectionData(void* buffer, int size) override
    {
        const long long n = std::min<long long>(size, (long long)bytes.size() - position);
        if (n <= 0)
            return -1;
        std::memcpy(buffer, bytes.data() + position, size_t(n));
        position += n;
        return int(n);
    }
};

// A host that aborts a section while its frame waits to be secured, then hands the next section's
// data and asks the kernel to exit in one poll: the frame left from the aborted section is not
// asked for again and again, the loop ends.
struct AbortThenExitPil final : QuietPil {
    QzPdlFrameAdministrator* admin { nullptr };
    std::string data;
    size_t position { 0 };
    int section { 0 };
    int nextId { 1 };
    std::atomic<int> secureRequests { 0 };
    int pilSeekSectionData(long long offset, int origin) override
    {
        const long long to = (origin == 0 ? 0 : origin == 1 ? (long long)position : (long long)data.size()) + offset;
        if (to < 0 || to > (long long)data.size())
            return 1;
        position = size_t(to);
        return 0;
    }
    long long pilTellSectionData() override { return (long long)position; }
    int pilReadSectionData(void* buffer, int size) override
    {
        const size_t n = std::min(size_t(size), data.size() - position);
        if (n == 0)
            return -1;
        std::memcpy(buffer, data.data() + position, n);
        position += n;
        return int(n);
    }
    int pilIsEndOfSectionReached() override { return position >= data.size(); }
    // The host answers in its next poll, as a host does.
    void pilScheduleFrame(const QZ_FRAME_TAG*, int, int) override { toAccept = true; }
    void pilSecureFrame(int) override
    {
        ++secureRequests;
        toAbort = section == 1; // the frame stays unsecured
    }
    void pilSectionAborted() override { aborted = true; }

    void pilPoll(int) override
    {
        if (toAccept) {
            toAccept = false;
            admin->frameScheduled(nextId++);
        }
        if (toAbort) {
            toAbort = false;
            admin->abortSection();
        }
        if (section == 0 || (section == 1 && aborted)) {
            ++section;
            position = 0;
            admin->handleData();
            if (section == 2)
                admin->exit();
        }
    }
    bool aborted { false }, toAccept { false }, toAbort { false };
};

TEST_F(KernelFrame, ExitWithAFrameLeftFromAnAbortedSectionEndsTheLoop)
{
    QzPdlFrameAdministrator admin;
    AbortThenExitPil pil;
    pil.admin = &admin;
    // A 16 x 8 one-bit TIFF, all black, as ImageMagick writes it.
    const char* hex = "49492a0018000000000000000000000000000000000000000d0000010300010000001000000001010300010000000800"
                      "00000201030001000000010000000301030001000000010000000601030001000000010000000a010300010000000100"
                      "000011010400010000000800000012010300010000000100000015010300010000000100000016010300010000000800"
                      "00001701040001000000100000001c010300010000000100000029010300020000000000010000000000";
    for (const char* h = hex; h[0] && h[1]; h += 2)
        pil.data += char(std::stoi(std::string(h, 2), nullptr, 16));
    ASSERT_TRUE(startAdministrator(admin, pil));
    QZ_PDL_SECTION_CONTEXT ctx {};
    admin.setLanguage(qz::emulationOf(qz::kTiff), ctx, {});
    const AutomateStandIn tiff(qz::kTiff, createQuorbTIFF);
    std::packaged_task<void()> loop([&] { admin.mainLoop(); });
    std::future<void> done = loop.get_future();
    std::thread runner(std::move(loop));
    if (done.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        ADD_FAILURE() << "the kernel's loop still runs: " << pil.secureRequests.load() << " secure requests";
        std::_Exit(1); // the loop cannot be stopped from here
    }
    runner.join();
    EXPECT_EQ(pil.section, 2);
    EXPECT_LE(pil.secureRequests.load(), 2);
}

// The seeking byte stream over the kernel's file input: each block is the input's window at
// base + offset, nothing is kept, the window lives in the kernel partition, the base follows
// setOrigin and the seeks others make through the input.
TEST_F(KernelFrame, FileByteStreamSeeksTheSectionFile)
{
    FilePil pil;
    for (int i = 0; i < 10000; ++i)
        pil.bytes.push_back(uint8_t(i * 7 + i / 251));
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(100000, 50000, false));
    const int32_t before = core->available(qz::kKernel);
    {
        QzFileInputStream input(core.get());
        ASSERT_TRUE(input.valid());
        EXPECT_LE(core->available(qz::kKernel), before - QzFileInputStream::kBuffer);
        input.attach(&pil);
        raster::FileByteStream stream(input);

        enum Op { Get, Read, Origin, PushBack, SeekInput, Discard };
        struct Step {
            Op op;
            uint64_t value;      // offset, count or file position
            uint32_t n;          // Read: bytes wanted
            int64_t at;          // the file position of the bytes given, -1 for none
            uint32_t length;     // Get: the contiguous bytes there
            bool hostSeek;       // the host was asked to seek
            const char* what;
        };
        const Step steps[] = {
            { Get, 0, 0, 0, 4096, false, "the first window, read where the host is" },
            { Get, 100, 0, 100, 3996, false, "inside the window" },
            { Get, 5000, 0, 5000, 4096, true, "elsewhere: the host seeks" },
            { Read, 9090, 12, 9090, 0, false, "12 bytes across two windows, joined; read on" },
            { Read, 0, 33, -1, 0, false, "more than the look-ahead area" },
            { Origin, 8, 0, -1, 0, false, "offset 8 becomes 0" },
            { Get, 0, 0, 8, 4096, true, "from the new origin" },
            { PushBack, 3, 0, -1, 0, true, "another's relative seek moves the base" },
            { Get, 0, 0, 5, 4096, false, "the base followed it" },
            { SeekInput, 2000, 0, -1, 0, false, "another's absolute seek sets the base" },
            { Get, 10, 0, 2010, 2091, false, "from file position 2000, inside the window" },
            { Get, 8000, 0, -1, 0, true, "past the end: end of data" },
            { Origin, 8000, 0, -1, 0, false, "an origin past the end" },
            { Get, 0, 0, -1, 0, false, "reads nothing again" },
            { SeekInput, 0, 0, -1, 0, true, "back to the start" },
            { Discard, 0, 0, -1, 0, true, "the rest is dropped: the end" },
            { Get, 0, 0, -1, 0, false, "nothing after it" },
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            stream.clearFlags(~0u);
            const int seeksBefore = pil.seeks;
            const uint8_t* data = nullptr;
            uint32_t length = 0;
            switch (step.op) {
            case Get: {
                const bool got = stream.getBlock(step.value, data, length);
                EXPECT_EQ(got, step.at >= 0);
                if (got) {
                    EXPECT_EQ(length, step.length);
                }
                break;
            }
            case Read: data = stream.readBytes(step.value, step.n); break;
            case Origin: EXPECT_TRUE(stream.setOrigin(step.value)); break;
            case PushBack: EXPECT_EQ(input.pushBack(int32_t(step.value)), 0); break;
            case SeekInput: EXPECT_EQ(input.seek(int64_t(step.value), 0), 0u); break;
            case Discard: stream.discardInput(); break;
            }
            if (step.op == Get || step.op == Read) {
                ASSERT_EQ(data != nullptr, step.at >= 0);
                if (data) {
                    const uint32_t n = step.op == Read ? step.n : length;
                    EXPECT_EQ(std::vector<uint8_t>(data, data + n),
                        std::vector<uint8_t>(pil.bytes.begin() + step.at, pil.bytes.begin() + step.at + n));
                } else {
                    EXPECT_EQ(stream.flags() & raster::ByteStream::kEnd, step.n > 32 ? 0u : raster::ByteStream::kEnd);
                }
            }
            EXPECT_EQ(pil.seeks > seeksBefore, step.hostSeek);
            EXPECT_EQ(stream.heldBytes(), 0u);
        }
    }
    EXPECT_EQ(core->available(qz::kKernel), before);
}

TEST_F(KernelFrame, FrameNotOfferedIsNotEntered)
{
    QuietPil pil;
    QzPdlFrameAdministrator admin;
    tagQZ_PDL_INITIALIZATION init {};
    admin.initialization(&init, 4000000, 64, &pil);
    admin.frameScheduled(5);
    EXPECT_EQ(admin.frameCount(), 0);
    EXPECT_EQ(messages.lines.back(), "1 QZ_PDL : no frame was offered, pdlFrameScheduled(5) ignored");
    admin.frameSecured(5); // unknown id: nothing but the flag
    EXPECT_EQ(admin.frameCount(), 0);
}

} // namespace

namespace {

TEST_F(KernelFrame, TextPagesTurnByTheTextRotationAndShiftToTheOrigin)
{
    struct Row {
        uint16_t rotation;
        std::vector<int> box; // bounding box after the turn and shift
    };
    // A turn is (x, y) -> (y, -x); only an axis that starts below 0 is shifted.
    const Row rows[] = { { 0, { 10, 20, 30, 60 } }, { 90, { 20, 0, 60, 20 } }, { 180, { 0, 0, 20, 40 } },
        { 270, { 0, 10, 40, 30 } }, { 450, { 20, 0, 60, 20 } } };
    for (const Row& row : rows) {
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        tagQZ_PDL_SETTINGS s {};
        c.applySettings(s);
        QZ_PDL_SECTION_CONTEXT ctx {};
        ctx.language.text.font_type = 3;
        ctx.language.text.rotation = row.rotation;
        ctx.language.text.fit_page_to_text = 1;
        c.selectLanguage(14, ctx, {});
        ASSERT_EQ(c.languageCode(), qz::kText);
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        link.displayList()->addBox({ 10, 20, 30, 60 }, 255);
        link.applyTextOrientation(c.text().rotation);
        link.applyTextOrientation(c.text().rotation); // once per page
        const DlBox b = link.displayList()->boundingBox();
        EXPECT_EQ((std::vector<int> { b.x0, b.y0, b.x1, b.y1 }), row.box) << row.rotation;
    }
}

} // namespace

namespace {

std::vector<int> boxOf(const DlBox& b) { return { b.x0, b.y0, b.x1, b.y1 }; }

// The frames' box of a page: a union, whose first box replaces the empty one; and the frame box
// inside the page box until the page is partial.
TEST_F(KernelFrame, LinkOwnsARasterizerAttachedToItsDisplayList)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    QZ_PDL_SECTION_CONTEXT ctx {};
    c.selectLanguage(5, ctx, {});
    {
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        ASSERT_NE(link.rasterizer(), nullptr);
        EXPECT_EQ(link.rasterizer()->displayList(), link.displayList());
        // Two links, two rasterizers: a page's is its own.
        QzPdlRdl other(c, core.get());
        EXPECT_NE(other.rasterizer(), link.rasterizer());
    }
    EXPECT_TRUE(messages.lines.empty());
    // No display list: the link keeps no rasterizer either, and says so once.
    c.setBudget(0, 0, 0, 0);
    QzPdlRdl failed(c, core.get());
    EXPECT_EQ(failed.displayList(), nullptr);
    EXPECT_EQ(failed.rasterizer(), nullptr);
    EXPECT_EQ(messages.lines, (std::vector<std::string> { "0 QZ_PDL : creation of RDL failed " }));
}

TEST_F(KernelFrame, FrameBoxesAccumulateAndStayInThePage)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    QZ_PDL_SECTION_CONTEXT ctx {};
    ctx.language.hp2.ps_type = 0; // the page box is kept
    c.selectLanguage(5, ctx, {});
    QzPdlRdl link(c, core.get());
    ASSERT_NE(link.displayList(), nullptr);
    EXPECT_EQ(boxOf(link.accumulatedBox()), (std::vector<int> { 0, 0, 0, 0 }));
    link.accumulateBox({ 5, 6, 7, 8 });
    EXPECT_EQ(boxOf(link.accumulatedBox()), (std::vector<int> { 5, 6, 7, 8 }));
    link.accumulateBox({ -2, 7, 6, 20 });
    EXPECT_EQ(boxOf(link.accumulatedBox()), (std::vector<int> { -2, 6, 7, 20 }));

    link.setPageSize(100, 50); // page box (0, 0, 100, 50)
    link.displayList()->addBox({ -10, 20, 120, 40 }, 255);
    float scale = 0;
    int32_t kind = -1;
    const DlBox whole = link.frameBox(scale, kind);
    EXPECT_EQ(boxOf(link.frameBoxInPage(scale, kind)),
        (std::vector<int> { 0, std::max(whole.y0, 0), std::min(whole.x1, 100), std::min(whole.y1, 50) }));
    link.markFrame(true);
    EXPECT_EQ(boxOf(link.frameBoxInPage(scale, kind)), boxOf(whole));
}

TEST_F(KernelFrame, TurnedRasterPagesStartAtTheirCorner)
{
    struct Row {
        const char* what;
        int32_t language; // external code
        int32_t symmetry, rotation, shiftX, shiftY;
        std::vector<int> box; // bounding box of the page raster afterwards
    };
    // A page 100 wide and 50 long: its 50 lines along x, its 100 columns along y, (0, 0)-(49, 99).
    // A quarter turn is (x, y) -> (y, -x); an axis carried below 0 starts at its extent - 1.
    const Row rows[] = {
        { "quarter turn", 7, 0, 1, 0, 0, { 0, 0, 99, 49 } },
        { "half turn and shift", 7, 0, 2, 10, 5, { 10, 5, 59, 104 } },
        { "three quarter turns", 7, 0, 3, 0, 0, { 0, 0, 99, 49 } },
        { "mirror of the second axis", 7, 2, 0, 0, 0, { 0, 0, 49, 99 } },
        { "mirror of the first axis, then a quarter turn", 7, 1, 1, 0, 0, { 0, 0, 99, 49 } },
        { "mirror of the second axis, then a quarter turn", 7, 2, 1, 0, 0, { 0, 0, 99, 49 } },
        { "mirror of the first axis, then three quarter turns", 7, 1, 3, 2, 0, { 2, 0, 101, 49 } },
        { "vector page: turned about the origin, then shifted; no axis carried", 5, 0, 1, 3, 4, { 3, -45, 102, 4 } },
    };
    for (const Row& row : rows) {
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        selectDefaultSection(c, row.language);
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        link.setPageSize(100, 50);
        link.displayList()->addBox({ 0, 0, 49, 99 }, 255);
        tagQZ_PDL_TRANSFORMATION tr {};
        tr.scaling = { 1, 1 };
        tr.symmetry = row.symmetry, tr.rotation = row.rotation, tr.shift = { row.shiftX, row.shiftY };
        link.setTransformations(tr, 0);
        EXPECT_EQ(boxOf(link.displayList()->boundingBox()), row.box) << row.what;
    }
}

TEST_F(KernelFrame, TheCornerIsMeasuredOnTheScaledTurnedPage)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    selectDefaultSection(c, 7);
    QzPdlRdl link(c, core.get());
    link.setPageSize(100, 50);
    link.displayList()->addBox({ 0, 0, 49, 99 }, 255);
    tagQZ_PDL_TRANSFORMATION tr {};
    tr.scaling = { 2, 3 };
    tr.rotation = 1;
    tr.shift = { 7, 0 };
    link.setTransformations(tr, 0);
    // 50 lines x 2 along x and 100 columns x 3 along y, exchanged by the turn; the second axis,
    // carried below 0, gains 100 - 1.
    EXPECT_EQ(link.outputWidth(), 300);
    EXPECT_EQ(link.outputHeight(), 100);
    EXPECT_EQ(link.startCornerX(), 7);
    EXPECT_EQ(link.startCornerY(), 99);
}

// A resolution conversion multiplies the link's line-width factor by its ratio; a later frame's
// request or a reset takes the earlier conversion back first, so the factor is never compounded.
TEST_F(KernelFrame, TheLineWidthFactorFollowsTheConversionInForce)
{
    struct Step {
        int32_t reset;
        float x, y, factor;
    };
    const Step steps[] = { { 0, 2, 1, 2 }, { 0, 2, 1, 2 }, { 0, 1, 4, 0.25f }, { 1, 1, 1, 1 }, { 1, 3, 2, 1.5f } };
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    c.selectLanguage(5, QZ_PDL_SECTION_CONTEXT {}, {});
    QzPdlRdl link(c, core.get());
    ASSERT_NE(link.displayList(), nullptr);
    EXPECT_EQ(link.lineWidthFactor(), 1.0f);
    link.setPageSize(100, 50);
    link.displayList()->addBox({ 0, 0, 49, 99 }, 255);
    for (const Step& step : steps) {
        tagQZ_PDL_TRANSFORMATION tr {};
        tr.scaling = { 1, 1 };
        tr.reset = step.reset;
        tr.resolutionConversion = { step.x, step.y };
        link.setTransformations(tr, 0);
        EXPECT_FLOAT_EQ(link.lineWidthFactor(), step.factor) << step.x << " / " << step.y;
        EXPECT_EQ(link.scaleFactorX(), 1.0f);
        EXPECT_EQ(link.scaleFactorY(), 1.0f);
    }
}

// The host's scaling and halftoning methods as the frame allows them. Our display list offers
// error diffusion and no area mapping: area mapping is refused with its message and replication
// off (mode 1), halftoning 3 then falls back to the default without a message; a neutral scaling
// (1, 1) or (0, 0) asks nothing and says nothing.
TEST_F(KernelFrame, ScalingAndHalftoningMethodsFollowWhatTheFrameAllows)
{
    struct Row {
        const char* what;
        float scale;
        int32_t scalingMethod, halftoningMethod;
        int32_t mode, halftoning;
        std::vector<std::string> messages;
    };
    const Row rows[] = {
        { "neutral scaling 1", 1, 0, 2, 1, 2, {} },
        { "neutral scaling 0", 0, 0, 2, 1, 2, {} },
        { "pixel replication", 1, 1, 2, 2, 2, {} },
        { "area mapping", 1, 2, 2, 5, 2, {} },
        { "Floyd-Steinberg", 1, 0, 0, 1, 0, {} },
        { "error diffusion", 1, 0, 1, 1, 1, {} },
        { "diffusion asked with area mapping", 1, 2, 3, 5, 1, {} },
        { "diffusion asked without area mapping", 1, 1, 3, 2, 2, {} },
        { "unknown methods", 1, 7, 9, 1, 2, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        selectDefaultSection(c, 7);
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        // The in-memory display list draws images in any scaling mode, area mapping included.
        ASSERT_EQ(link.transformationsAllowed().areaMapping, 1);
        ASSERT_EQ(link.transformationsAllowed().errorDiffusion, 1);
        link.setPageSize(100, 50);
        link.displayList()->addBox({ 0, 0, 99, 49 }, 255);
        tagQZ_PDL_TRANSFORMATION tr {};
        tr.scaling = { row.scale, row.scale };
        tr.scaling_method = row.scalingMethod;
        tr.halftoning_method = row.halftoningMethod;
        messages.lines.clear();
        link.setTransformations(tr, 0);
        EXPECT_EQ(link.scalingMode(), row.mode);
        EXPECT_EQ(link.halftoning(), row.halftoning);
        EXPECT_EQ(messages.lines, row.messages);
        EXPECT_EQ(boxOf(link.displayList()->boundingBox()), (std::vector<int> { 0, 0, 99, 49 }));
    }
}

// An ASCII page's frame box is its page box (0, 0)-(100, 50), whatever it holds: a turn, a
// mirror or an automatic shift of the drawing takes the box along, so the host is told the
// page's turned extent; a reset gives the page back unturned.
TEST_F(KernelFrame, KeptPageBoxFollowsTheDrawing)
{
    struct Step {
        float scale;
        int32_t symmetry, rotation, autoShift, reset;
        std::vector<int> frameBox;
    };
    struct Row {
        const char* what;
        std::vector<Step> steps;
    };
    // The drawing (10, 5)-(89, 44); a quarter turn is (x, y) -> (y, -x).
    const Row rows[] = {
        { "quarter turn", { { 1, 0, 1, 0, 0, { 0, -100, 50, 0 } } } },
        { "half turn", { { 1, 0, 2, 0, 0, { -100, -50, 0, 0 } } } },
        { "three quarter turns", { { 1, 0, 3, 0, 0, { -50, 0, 0, 100 } } } },
        { "mirror of the first axis", { { 1, 1, 0, 0, 0, { -100, 0, 0, 50 } } } },
        { "mirror of the second axis", { { 1, 2, 0, 0, 0, { 0, -50, 100, 0 } } } },
        { "scaled, then turned", { { 2, 0, 1, 0, 0, { 0, -200, 100, 0 } } } },
        // The turned drawing starts at (5, -89): the shift moves the page box by (-5, 89).
        { "turned and shifted to the origin", { { 1, 0, 1, 1, 0, { -5, -11, 45, 89 } } } },
        { "shift alone", { { 1, 0, 0, 1, 0, { -10, -5, 90, 45 } } } },
        { "a reset after a turn", { { 1, 0, 1, 0, 0, { 0, -100, 50, 0 } }, { 1, 0, 0, 0, 1, { 0, 0, 100, 50 } } } },
        { "a later frame turns from the page", { { 1, 0, 1, 0, 0, { 0, -100, 50, 0 } },
                                                  { 1, 0, 1, 0, 0, { 0, -100, 50, 0 } } } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        selectDefaultSection(c, 2);
        ASSERT_EQ(c.languageCode(), qz::kAscii);
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        link.setPageSize(100, 50);
        link.displayList()->addBox({ 10, 5, 89, 44 }, 255);
        float maxScale = 0;
        int32_t kind = 0;
        ASSERT_EQ(boxOf(link.frameBox(maxScale, kind)), (std::vector<int> { 0, 0, 100, 50 }));
        for (const Step& step : row.steps) {
            tagQZ_PDL_TRANSFORMATION tr {};
            tr.scaling = { step.scale, step.scale };
            tr.symmetry = step.symmetry, tr.rotation = step.rotation;
            tr.auto_shift = step.autoShift, tr.reset = step.reset;
            link.setTransformations(tr, 0);
            EXPECT_EQ(boxOf(link.frameBox(maxScale, kind)), step.frameBox);
        }
        EXPECT_EQ(messages.lines, std::vector<std::string> {});
    }
}

// What a page flushed in partial frames may still be given: an HP-GL/2 page asked for area
// mapping cannot turn or mirror, and a DWF page whose first partial frame spans the page's
// width cannot be area mapped, a decision kept for the rest of the page.
TEST_F(KernelFrame, PartialFramesRefuseWhatThePageCannotTake)
{
    struct Request {
        int32_t scalingMethod, symmetry, rotation;
    };
    struct Row {
        const char* what;
        int32_t emulation;
        DlBox drawing; // the first frame's
        bool partial;
        std::vector<Request> requests; // one per frame; a later frame draws across the page
        int32_t areaMapping; // allowed at the end
        int32_t scalingMode;
        std::vector<int> box; // the drawing's box after the last request
        std::vector<std::string> messages;
    };
    const std::string noTurn = "2 QZ_PDL : rotation is not allowed for this frame";
    const std::string noMirror = "2 QZ_PDL : symmetry is not allowed for this frame";
    const std::string noneAllowed = "2 QZ_PDL : all transformations are not allowed for this frame";
    const std::string dwfRefusal
        = "2 QZ_PDL : Area Mapping is not allowed for this frame (DWF limitation with large landscape)";
    const std::string noAreaMapping = "2 QZ_PDL : area mapping scaling not possible";
    const Row rows[] = {
        { "HP-GL/2 in one frame turns with area mapping", 5, { 0, 0, 49, 99 }, false, { { 2, 0, 1 } }, 1, 5,
            { 0, -49, 99, 0 }, {} },
        { "HP-GL/2 partial with area mapping asked", 5, { 0, 0, 49, 99 }, true, { { 2, 1, 1 } }, 1, 5,
            { 0, 0, 49, 99 }, { noMirror, noTurn } },
        { "HP-GL/2 partial in area mapping mode", 5, { 0, 0, 49, 99 }, true, { { 2, 0, 0 }, { 2, 0, 1 } }, 1, 5,
            { 0, 0, 49, 99 }, { noneAllowed, noTurn } },
        { "HP-GL/2 partial without area mapping turns", 5, { 0, 0, 49, 99 }, true, { { 1, 0, 1 } }, 1, 2,
            { 0, -49, 99, 0 }, {} },
        { "DWF partial across the page width", 16, { 0, 0, 49, 99 }, true, { { 2, 0, 0 } }, 0, 1, { 0, 0, 49, 99 },
            { dwfRefusal, noAreaMapping } },
        { "DWF partial narrower than the page", 16, { 0, 0, 49, 60 }, true, { { 2, 0, 0 }, { 2, 0, 0 } }, 1, 5,
            { 0, 0, 49, 99 }, {} },
        { "DWF in one frame across the page width", 16, { 0, 0, 49, 99 }, false, { { 2, 0, 0 } }, 1, 5,
            { 0, 0, 49, 99 }, {} },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        QzPdlSectionContext c;
        selectDefaultSection(c, row.emulation);
        QzPdlRdl link(c, core.get());
        ASSERT_NE(link.displayList(), nullptr);
        link.setPageSize(100, 50);
        link.displayList()->addBox(row.drawing, 255);
        messages.lines.clear();
        for (size_t i = 0; i < row.requests.size(); ++i) {
            if (i > 0)
                link.displayList()->addBox({ 0, 0, 49, 99 }, 255);
            link.markFrame(row.partial);
            tagQZ_PDL_TRANSFORMATION tr {};
            tr.scaling_method = row.requests[i].scalingMethod;
            tr.symmetry = row.requests[i].symmetry, tr.rotation = row.requests[i].rotation;
            link.setTransformations(tr, 0);
        }
        const std::vector<std::string> said = messages.lines;
        EXPECT_EQ(said, row.messages);
        EXPECT_EQ(link.scalingMode(), row.scalingMode);
        EXPECT_EQ(boxOf(link.displayList()->boundingBox()), row.box);
        EXPECT_EQ(link.transformationsAllowed().areaMapping, row.areaMapping);
    }
}

TEST_F(KernelFrame, PostProcessingKeepsOnlyScalingAndConversion)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    selectDefaultSection(c, 7);
    QzPdlRdl link(c, core.get());
    link.setPageSize(100, 50);
    link.displayList()->addBox({ 0, 0, 99, 49 }, 255);
    tagQZ_PDL_TRANSFORMATION tr {};
    tr.scaling = { 2, 2 };
    tr.resolutionConversion = { 1, 2 };
    tr.rotation = 1;
    tr.symmetry = 1;
    link.setTransformations(tr, 0);
    EXPECT_EQ(link.requests().rotation, 1);
    link.reapplyForPostProcessing(true);
    // 100 x 50 pixels scaled by 2, the second axis doubled again; no turn, mirror or shift.
    EXPECT_EQ(boxOf(link.displayList()->boundingBox()), (std::vector<int> { 0, 0, 199, 199 }));
    EXPECT_EQ(link.requests().rotation, 0);
    EXPECT_EQ(link.requests().symmetry, 0);
    EXPECT_EQ(link.requests().conversionX, 2.0f); // exchanged for the odd turn
    EXPECT_EQ(link.requests().conversionY, 1.0f);
    EXPECT_EQ(link.requests().ratio, 2.0f);
    // The next frame of the page, transformed the same way: converted along the same axes, and the
    // factors stay exchanged once.
    link.setTransformations(tr, 0);
    link.reapplyForPostProcessing(true);
    EXPECT_EQ(boxOf(link.displayList()->boundingBox()), (std::vector<int> { 0, 0, 199, 199 }));
    EXPECT_EQ(link.requests().conversionX, 2.0f);
    EXPECT_EQ(link.requests().conversionY, 1.0f);
    EXPECT_EQ(link.requests().ratio, 2.0f);
}

} // namespace

#include "kernel/AutomateRegistry.h"

namespace {

// A front-end that reads ten bytes, fails with a parameter error asking for `pushBack` bytes to
// be given back, and then reads the byte the driver left next.
class PushBackProbe : public QuorbAutomate {
public:
    explicit PushBackProbe(const QzAutomateArgs& a) : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain) { }
    uint32_t step() override
    {
        uint8_t b = 0;
        if (m_state == 0) {
            while (m_read < 10) {
                if (inputStream()->getByte(b) != 0)
                    return 1;
                ++m_read;
            }
            m_state = 1;
            messageRecord()->status = s_pushBack;
            return 0x40000;
        }
        if (inputStream()->getByte(b) != 0)
            return 1;
        s_next = b;
        return 3;
    }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0; }
    static QuorbAutomate* create(const QzAutomateArgs& a) { return new PushBackProbe(a); }

    static inline int32_t s_pushBack = 0;
    static inline int s_next = -1;

private:
    int m_state { 0 };
    int m_read { 0 };
};

// The section's bytes are 0, 1, 2, ... in one block, then its end.
struct CountingPil : IPil {
    int pilSeekSectionData(long long, int) override { return 0; }
    long long pilTellSectionData() override { return 0; }
    int pilReadData(void**) override { return 0; }
    int pilReadSectionData(void* buffer, int size) override
    {
        if (m_given)
            return -1;
        m_given = true;
        const int n = std::min(size, 200);
        for (int i = 0; i < n; ++i)
            static_cast<uint8_t*>(buffer)[i] = uint8_t(i);
        return n;
    }
    int pilIsEndOfSectionReached() override { return m_given; }
    void pilReportError(uint32_t) override { }
    void pilScheduleFrame(const QZ_FRAME_TAG*, int, int) override { }
    void pilFrameTransformed(double, int, int, int, int, int) override { }
    void pilFrameRendered(int, int, int, int, int) override { }
    void pilSecureFrame(int) override { }
    void pilEndOfSection() override { }
    void pilSectionAborted() override { }
    void pilPoll(int) override { }
    bool m_given { false };
};

// After a front-end's error the driver gives back all but one of the bytes it asks for (0: it
// skips one byte), at most 4096, and never for CC, whose front-end resynchronises itself.
TEST_F(KernelFrame, ErrorsGiveBackTheBytesTheFrontEndAsksFor)
{
    struct Row {
        int32_t emulation, language;
        int32_t pushBack;
        int next; // the byte read after the error
    };
    const Row rows[] = {
        { 5, qz::kHp2, 0, 11 },
        { 5, qz::kHp2, 1, 10 },
        { 5, qz::kHp2, 4, 7 },
        { 5, qz::kHp2, 4097, 10 },
        { 0, qz::kCc, 4, 10 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.language) + " push back " + std::to_string(row.pushBack));
        const QzAutomateFactory original = qz::automateFactory(row.language);
        ASSERT_EQ(qzRegisterAutomate(row.language, &PushBackProbe::create), 1);
        PushBackProbe::s_pushBack = row.pushBack;
        PushBackProbe::s_next = -1;
        {
            std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
            QzPdlSectionContext c;
            selectDefaultSection(c, row.emulation);
            ASSERT_EQ(c.languageCode(), row.language);
            CountingPil pil;
            QzPdlInterpreter interp(c, core.get());
            interp.prepare(nullptr, nullptr, nullptr, &pil, nullptr, nullptr);
            for (int i = 0; i < 10 && PushBackProbe::s_next < 0; ++i)
                interp.step();
        }
        qzRegisterAutomate(row.language, original);
        EXPECT_EQ(PushBackProbe::s_next, row.next);
    }
}

// Records the events the driver sends and posts one message per step from a script.
class EventProbe : public QuorbAutomate {
public:
    explicit EventProbe(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
    {
    }
    uint32_t step() override
    {
        if (m_next >= s_messages.size())
            return 3;
        const auto& [code, value] = s_messages[m_next++];
        messageRecord()->code = code;
        messageRecord()->status = 0;
        std::memcpy(messageRecord()->payload(), &value, sizeof value);
        if (code == 110)
            std::memcpy(messageRecord()->payload() + 516, s_plot, sizeof s_plot);
        return 0x100;
    }
    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        s_events.push_back(event);
        return 0;
    }
    static QuorbAutomate* create(const QzAutomateArgs& a) { return new EventProbe(a); }

    static inline std::vector<int32_t> s_events;
    static inline std::vector<std::pair<int32_t, int32_t>> s_messages;
    // The begin-plot record's copies and two flags (message 110).
    static inline int32_t s_plot[3] {};

private:
    size_t m_next { 0 };
};

struct EventRun {
    std::vector<int32_t> start; // events sent when the section is prepared
    std::vector<int32_t> results; // step results, one per scripted message
    std::vector<int32_t> later; // events sent by the steps
    int32_t copies { 0 };
    uint32_t errors { 0 };
    int rasterRotation { -1 }, rasterMirror { -1 }; // what the page's link was told
};

EventRun runEvents(
    int32_t emulation, const QZ_PDL_SECTION_CONTEXT& ctx, std::vector<std::pair<int32_t, int32_t>> messages)
{
    EventRun out;
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    c.selectLanguage(emulation, ctx, {});
    const int32_t language = c.languageCode();
    const QzAutomateFactory original = qz::automateFactory(language);
    qzRegisterAutomate(language, &EventProbe::create);
    EventProbe::s_events.clear();
    EventProbe::s_messages = messages;
    {
        std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
        CountingPil pil;
        QzPdlRdl link(c, core.get());
        QzPdlInterpreter interp(c, core.get());
        interp.prepare(&link, nullptr, nullptr, &pil, nullptr, nullptr);
        out.start = EventProbe::s_events;
        EventProbe::s_events.clear();
        for (size_t i = 0; i < messages.size(); ++i)
            out.results.push_back(interp.step());
        out.later = EventProbe::s_events;
        out.copies = interp.copies();
        out.errors = interp.errorFlags();
        out.rasterRotation = link.rasterRotation(), out.rasterMirror = link.rasterMirror();
    }
    qzRegisterAutomate(language, original);
    return out;
}

// The events each language's front-end gets when its section starts.
TEST_F(KernelFrame, SectionStartSendsTheLanguagesEvents)
{
    const std::vector<int32_t> common { 69, 76, 77, 78, 80, 79, 85, 86, 83, 84, 90, 91 };
    auto with = [&](std::vector<int32_t> tail) {
        std::vector<int32_t> all = common;
        all.insert(all.end(), tail.begin(), tail.end());
        return all;
    };
    QZ_PDL_SECTION_CONTEXT hp2 {};
    hp2.language.hp2.pen_priority = 0;
    hp2.language.hp2.pattern_rotation_supported = 1;
    QZ_PDL_SECTION_CONTEXT hp2Own {};
    hp2Own.language.hp2.pen_priority = 1;
    QZ_PDL_SECTION_CONTEXT hp {};
    hp.language.hp.pattern_rotation_supported = 1;
    QZ_PDL_SECTION_CONTEXT cc {};
    cc.language.cc.pen_priority = 0;
    QZ_PDL_SECTION_CONTEXT ccOwn {};
    ccOwn.language.cc.pen_priority = 1;
    QZ_PDL_SECTION_CONTEXT text {};
    text.language.text.font_type = 1;
    QZ_PDL_SECTION_CONTEXT none {};
    struct Row {
        const char* what;
        int32_t emulation;
        const QZ_PDL_SECTION_CONTEXT& ctx;
        std::vector<int32_t> events;
    };
    const Row rows[] = {
        { "HP-GL/2 with the section's pens and pattern rotation", 5, hp2, with({ 82, 89, 93, 92, 94 }) },
        { "HP-GL/2 with its own pens", 5, hp2Own, with({ 89, 93, 94 }) },
        { "HP-GL", 6, hp, with({ 93, 92, 94 }) },
        { "CC with the section's pens", 0, cc, with({ 82, 93 }) },
        { "CC with its own pens", 0, ccOwn, with({ 93 }) },
        { "formatted text", 14, text, with({ 95 }) },
        { "DWF", 16, none, with({ 57, 173, 175 }) },
        { "TIFF", 7, none, common },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(runEvents(row.emulation, row.ctx, {}).start, row.events);
    }
}

// What the driver does with the messages a front-end posts: the step result, the events it sends
// back, the copies and the error flags.
TEST_F(KernelFrame, PostedMessagesSteerThePage)
{
    QZ_PDL_SECTION_CONTEXT hp2 {};
    hp2.language.hp2.pen_priority = 0;
    hp2.language.hp2.sp0_type = 1;
    QZ_PDL_SECTION_CONTEXT hp2Sp0 {};
    hp2Sp0.language.hp2.pen_priority = 1;
    hp2Sp0.language.hp2.sp0_type = 0;
    QZ_PDL_SECTION_CONTEXT cc {};
    cc.language.cc.pen_priority = 1;
    struct Row {
        const char* what;
        int32_t emulation;
        const QZ_PDL_SECTION_CONTEXT& ctx;
        std::vector<std::pair<int32_t, int32_t>> messages;
        std::vector<int32_t> results;
        std::vector<int32_t> events;
        int32_t copies;
        uint32_t errors;
    };
    const Row rows[] = {
        { "copies", 5, hp2, { { 100, 3 } }, { 0 }, {}, 3, 0 },
        { "a replot adds copies and ends the page", 5, hp2, { { 155, 0 }, { 156, 2 } }, { 0, 2 }, {}, 3, 0 },
        { "a replot outside the HP languages does nothing", 0, cc, { { 156, 2 } }, { 0 }, {}, 1, 0 },
        { "page ends", 5, hp2, { { 103, 0 }, { 113, 0 }, { 140, 0 }, { 157, 0 } }, { 2, 2, 2, 2 }, {}, 1, 0 },
        { "SP0 ends the section when its type is 0", 5, hp2Sp0, { { 102, 0 } }, { 2 }, { 70 }, 1, 0 },
        { "SP0 goes on otherwise", 5, hp2, { { 102, 0 } }, { 0 }, {}, 1, 0 },
        { "a digitized point is answered", 5, hp2, { { 104, 0 } }, { 0 }, { 71 }, 1, 0 },
        { "a new page set-up reads the settings again", 5, hp2, { { 110, 0 } }, { 0 }, { 69, 83, 76, 77, 78, 82 }, 1,
            0 },
        { "CC's own pens: no pen event", 0, cc, { { 110, 0 } }, { 0 }, { 69, 83, 76, 77, 78 }, 1, 0 },
        { "a drain", 7, cc, { { 141, 0 } }, { 0 }, { 88 }, 1, 0 },
        { "errors", 5, hp2, { { 142, 0 }, { 143, 0 }, { 144, 0 }, { 148, 0 } }, { 2, 2, 2, 2 }, {}, 1, 0x1818 },
        { "errors that stop the front-end", 5, hp2, { { 145, 0 }, { 147, 0 } }, { 2, 2 }, { 70, 70 }, 1, 0x300 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const EventRun run = runEvents(row.emulation, row.ctx, row.messages);
        EXPECT_EQ(run.results, row.results);
        EXPECT_EQ(run.later, row.events);
        EXPECT_EQ(run.copies, row.copies);
        EXPECT_EQ(run.errors, row.errors);
    }
}

// A begin plot (message 110) of HP-GL/2 and HP-GL: the copies above 1, and its page flag set to 1
// makes the plot drawn before it a page of its own (2); 0 (or no flag) keeps it on the page.
TEST_F(KernelFrame, BeginPlotEndsOrRestartsThePageByItsFlag)
{
    QZ_PDL_SECTION_CONTEXT none {};
    struct Row {
        const char* what;
        int32_t emulation;
        int32_t copies, flag3, flag4;
        int32_t result, expectedCopies;
    };
    const Row rows[] = {
        { "HP-GL/2 ends the page", 5, 3, 0, 1, 2, 3 },
        { "HP-GL/2 keeps the page", 5, 0, 1, 0, 0, 1 },
        { "HP-GL ends the page", 6, 1, 0, 1, 2, 1 },
        { "HP-GL keeps the page", 6, 2, 0, 0, 0, 2 },
        { "a flag outside 0 and 1 goes on", 5, 0, 0, 7, 0, 1 },
        { "CC goes on whatever the record says", 0, 4, 0, 1, 0, 1 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EventProbe::s_plot[0] = row.copies, EventProbe::s_plot[1] = row.flag3, EventProbe::s_plot[2] = row.flag4;
        const EventRun run = runEvents(row.emulation, none, { { 110, 0 } });
        EXPECT_EQ(run.results, std::vector<int32_t> { row.result });
        EXPECT_EQ(run.copies, row.expectedCopies);
    }
    std::fill(std::begin(EventProbe::s_plot), std::end(EventProbe::s_plot), 0);
}

// Message 115: the image's turn and mirror reach the page's link; a turn outside 1..3 is none and
// only the code 63 mirrors.
TEST_F(KernelFrame, ImageOrientationReachesThePage)
{
    QZ_PDL_SECTION_CONTEXT none {};
    struct Row {
        int16_t rotation, mirror;
        int expectedRotation, expectedMirror;
    };
    const Row rows[] = { { 1, 63, 1, 1 }, { 3, 0, 3, 0 }, { 2, 5, 2, 0 }, { 4, 63, 0, 1 }, { -1, 0, 0, 0 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.rotation) + " " + std::to_string(row.mirror));
        int32_t value = 0;
        const int16_t halves[2] = { row.rotation, row.mirror };
        std::memcpy(&value, halves, sizeof value);
        const EventRun run = runEvents(7, none, { { 115, value } });
        EXPECT_EQ(run.results, std::vector<int32_t> { 0 });
        EXPECT_EQ(run.rasterRotation, row.expectedRotation);
        EXPECT_EQ(run.rasterMirror, row.expectedMirror);
    }
    // The bands carry the turn: a host's reset leaves the image where the front-end drew it.
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    QzPdlSectionContext c;
    c.applySettings(tagQZ_PDL_SETTINGS {});
    c.selectLanguage(7, none, {});
    QzPdlRdl link(c, core.get());
    ASSERT_NE(link.displayList(), nullptr);
    link.setPageSize(100, 50);
    link.setRasterTransform(1, 1);
    link.displayList()->addBox({ 0, 0, 49, 99 }, 255);
    tagQZ_PDL_TRANSFORMATION tr {};
    tr.reset = 1;
    tr.scaling = { 1, 1 };
    link.setTransformations(tr, 0);
    EXPECT_EQ(boxOf(link.displayList()->boundingBox()), (std::vector<int> { 0, 0, 49, 99 }));
}

// A front-end that draws into the display list it is given (the page's, or the one the kernel
// sets) and ends each page with message 103.
class DrawingProbe : public QuorbAutomate {
public:
    explicit DrawingProbe(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain), m_list(a.displayList)
    {
    }
    uint32_t setDisplayList(IDisplayList* list) override
    {
        m_list = list;
        return 0;
    }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0; }

protected:
    uint32_t endPage()
    {
        messageRecord()->code = 103;
        messageRecord()->status = 0;
        return qzstep::kMessage;
    }
    IDisplayList* m_list;
};

// Draws a box and ends the page, then asks for more input (the section's end). Its halftone
// query answers s_halftone.
class HalftoneProbe : public DrawingProbe {
public:
    using DrawingProbe::DrawingProbe;
    uint32_t step() override
    {
        if (m_drawn || !m_list)
            return qzstep::kMoreInput;
        m_drawn = true;
        m_list->addBox({ 0, 0, 9, 9 }, 255);
        return endPage();
    }
    int32_t hasRasterContent() override { return s_halftone; }
    static QuorbAutomate* create(const QzAutomateArgs& a) { return new HalftoneProbe(a); }
    static inline int32_t s_halftone = 0;

private:
    bool m_drawn { false };
};

// One section; the host accepts and secures each frame in its next poll and keeps the tags.
struct TagPil final : PollingPil {
    std::vector<QZ_FRAME_TAG> tags;
    void pilScheduleFrame(const QZ_FRAME_TAG* tag, int, int) override
    {
        tags.push_back(*tag);
        toAccept = true;
    }
};

// The frame tag's halftone method: the section's halftone class (4 without a method) when the
// front-end's halftone query answers 1, else the front-end's own scan parameter (0 here).
TEST_F(KernelFrame, HalftoneQueryGivesTheFrameTheSectionsHalftoneClass)
{
    const AutomateStandIn probe(qz::kHp2, &HalftoneProbe::create);
    for (const int32_t query : { 0, 1, 2 }) {
        SCOPED_TRACE(query);
        HalftoneProbe::s_halftone = query;
        QzPdlFrameAdministrator admin;
        TagPil pil;
        pil.admin = &admin;
        ASSERT_TRUE(startAdministrator(admin, pil));
        admin.setLanguage(qz::emulationOf(qz::kHp2), QZ_PDL_SECTION_CONTEXT {}, {});
        admin.mainLoop();
        ASSERT_EQ(pil.tags.size(), 1u);
        EXPECT_EQ(pil.tags[0].scanQelParam.halftoneMethod, query == 1 ? 4 : 0);
    }
}

// One filled rectangle a page (lines 0-15, pixels from s_left[page], 32 wide: the outline's far
// boundaries stay outside), the page ended;
// then the section's end.
class RectangleProbe : public DrawingProbe {
public:
    using DrawingProbe::DrawingProbe;
    uint32_t step() override
    {
        if (m_page >= 2 || !m_list)
            return qzstep::kMoreInput;
        const float left = float(s_left[m_page++]);
        DlPath path {};
        const float corners[4][2] = { { 0, left }, { 16, left }, { 16, left + 32 }, { 0, left + 32 } };
        for (int k = 0; k < 4; ++k) {
            path.kinds[k] = k == 0 ? 1 : 2;
            path.points[k][0] = corners[k][0], path.points[k][1] = corners[k][1];
        }
        path.count = 4;
        m_list->addVectorPath(path, 1);
        return endPage();
    }
    static QuorbAutomate* create(const QzAutomateArgs& a) { return new RectangleProbe(a); }
    static constexpr int s_left[2] = { 0, 64 };

private:
    int m_page { 0 };
};

// The strip request of frame 1 for a page of 128 x 16 pixels: 8 lines from line `firstLine`, its
// planes for the caller to give.
QZ_PDL_RENDER_FRAME_PARMS_EXTENDED stripOfFrameOne(int32_t firstLine)
{
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp {};
    rp.frame_id = 1;
    rp.render_parms.pa_x_size = 128;
    rp.render_parms.pa_y_size = 8;
    rp.render_parms.pa_org_y = firstLine;
    rp.render_parms.image_max_x = 127;
    rp.render_parms.image_max_y = 15;
    rp.render_parms.state = 1;
    return rp;
}

// Gives every frame the id 1: renders the first page's top strip, the second page's second strip
// (the line the first page's set-up stopped at), then secures each.
struct SameIdPil final : PollingPil {
    int pages { 0 };
    std::vector<uint8_t> strip = std::vector<uint8_t>(16 * 8);
    void accepted() override
    {
        QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp = stripOfFrameOne(pages++ == 0 ? 0 : 8);
        std::fill(strip.begin(), strip.end(), 0);
        rp.render_parms.bitmap.address[0] = strip.data();
        admin->renderFrame(rp);
    }
};

// A secured frame's id given again by the host is a new frame: its strips are its own drawing.
TEST_F(KernelFrame, AFrameIdGivenAgainRendersTheNewFrame)
{
    const AutomateStandIn probe(qz::kHp2, &RectangleProbe::create);
    QzPdlFrameAdministrator admin;
    SameIdPil pil;
    pil.admin = &admin;
    ASSERT_TRUE(startAdministrator(admin, pil));
    admin.setLanguage(qz::emulationOf(qz::kHp2), QZ_PDL_SECTION_CONTEXT {}, {});
    admin.mainLoop();
    ASSERT_EQ(pil.pages, 2);
    // The second page's rectangle (pixels 64-95) in every line of the strip, nothing else.
    for (int line = 0; line < 8; ++line)
        for (int byte = 0; byte < 16; ++byte) {
            SCOPED_TRACE("line " + std::to_string(line) + " byte " + std::to_string(byte));
            EXPECT_EQ(pil.strip[size_t(line * 16 + byte)], byte >= 8 && byte < 12 ? 0xFF : 0x00);
        }
}

// Renders the first page's top strip (128 x 8) in colour mode `mode` into four planes, then
// secures every frame.
struct PlanesPil final : PollingPil {
    int32_t mode { 0 };
    bool threaded { false }; // the strip through a strip renderer, as the host's threads render
    int pages { 0 }, renderers { -1 };
    std::vector<uint8_t> planes[4];
    void accepted() override
    {
        if (pages++ != 0)
            return;
        QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rp = stripOfFrameOne(0);
        for (int p = 0; p < 4; ++p) {
            planes[p].assign(16 * 8, 0x5A); // the strip clears each of the host's planes
            rp.render_parms.bitmap.address[p] = planes[p].data();
        }
        rp.render_parms.color_mode = mode;
        if (threaded) {
            renderers = admin->openStripRenderers(rp, 1);
            if (renderers == 1)
                admin->renderStripWith(0, rp);
            admin->closeStripRenderers();
        } else {
            admin->renderFrame(rp);
        }
    }
};

// A monochrome page's rectangle on the planes its strip is rendered in: the plot render mode and
// the target's colour decide the rendered mode, within the planes the host gave.
TEST_F(KernelFrame, StripsRenderInTheColourModeOfThePlotRenderMode)
{
    struct Row {
        int32_t render, capability, mode;
        unsigned inked; // bit p: plane p holds the rectangle
    };
    const Row rows[] = {
        { 0, 1, 0, 0x1 },
        { 0, 1, 1, 0x7 }, // monochrome on three planes
        { 0, 1, 2, 0x8 }, // and on four: the black plane
        { 7, 1, 2, 0x8 },
        { 1, 1, 1, 0x1 }, // monochrome from a monochrome page
        { 1, 1, 2, 0x1 },
        { 2, 1, 2, 0x7 }, // three planes from a monochrome page
        { 2, 1, 1, 0x7 },
        { 3, 1, 2, 0x7 },
        { 2, 1, 0, 0x1 }, // the host's one plane
        { 2, 0, 1, 0x1 }, // a target without colour
        { 3, 0, 2, 0x1 },
        { 0, 0, 1, 0x1 },
        { 0, 0, 2, 0x1 },
        { 7, 0, 1, 0x1 },
        { 0, 7, 2, 0x1 }, // a capability the kernel does not know: without colour
        { 0, -1, 1, 0x1 },
    };
    const AutomateStandIn probe(qz::kHp2, &RectangleProbe::create);
    for (const bool threaded : { false, true })
        for (const Row& row : rows) {
            SCOPED_TRACE(::testing::Message() << (threaded ? "strip renderer, " : "") << "render " << row.render
                                              << " capability " << row.capability << " mode " << row.mode);
            QzPdlFrameAdministrator admin;
            PlanesPil pil;
            pil.admin = &admin;
            pil.mode = row.mode;
            pil.threaded = threaded;
            ASSERT_TRUE(startAdministrator(admin, pil, row.capability));
            SECTION_CONTEXT_EXTENSIONS ext {};
            ext.color_plot_render = row.render;
            admin.setLanguage(qz::emulationOf(qz::kHp2), QZ_PDL_SECTION_CONTEXT {}, ext);
            admin.mainLoop();
            ASSERT_EQ(pil.pages, 2);
            if (threaded) {
                ASSERT_EQ(pil.renderers, 1);
            }
            const int given = row.mode == 1 ? 3 : (row.mode == 2 ? 4 : 1);
            for (int p = 0; p < 4; ++p) {
                const bool inked = (row.inked >> p) & 1;
                for (int i = 0; i < 16 * 8; ++i) {
                    const int byte = i % 16;
                    const uint8_t want = p >= given ? 0x5A : (inked && byte < 4 ? 0xFF : 0x00);
                    if (pil.planes[p][size_t(i)] != want) {
                        ADD_FAILURE() << "plane " << p << " line " << i / 16 << " byte " << byte << ": "
                                      << int(pil.planes[p][size_t(i)]);
                        break;
                    }
                }
            }
        }
}
} // namespace

// The frame's ink mode from the strip's request: 0 lets the display list decide (raster content
// reduces ink with the error-carrying pattern, anything else with the ordered one), 1 and 2 stand,
// 3 and values outside the range turn it off.
TEST(FrameInkMode, FromTheHostsRequest)
{
    struct Case {
        int32_t request;
        int rasterContent;
        int32_t mode;
    };
    const Case cases[] = { { 0, 0, 1 }, { 0, 1, 2 }, { 0, 2, 1 }, { 1, 1, 1 }, { 2, 0, 2 }, { 3, 1, 0 }, { 4, 0, 0 },
        { -1, 1, 0 } };
    for (const Case& c : cases)
        EXPECT_EQ(QzPdlFrameAdministrator::frameInkMode(c.request, c.rasterContent), c.mode)
            << c.request << " " << c.rasterContent;
}

// What a frame's paths may take in the display list: 4.5 MiB up to 600 dpi (a resolution the
// section leaves at 0 too), in proportion to the finer axis beyond.
TEST(FramePathBytes, GrowWithTheResolutionBeyond600Dpi)
{
    struct Case {
        int32_t x, y;
        int64_t bytes;
    } cases[] = { { 0, 0, 4718592 }, { 300, 300, 4718592 }, { 600, 600, 4718592 }, { 1200, 1200, 9437184 },
        { 600, 1200, 9437184 }, { 2400, 300, 18874368 } };
    for (const Case& c : cases)
        EXPECT_EQ(QzPdlFrameAdministrator::framePathBytes(c.x, c.y), c.bytes) << c.x << " x " << c.y;
}

namespace {

// The levels a section's cells give the frame's ink reduction, through a converter of its own.
void frameInkLevels(const HalftoneSet& set, int32_t mode, uint8_t levels[4])
{
    PtrOf<CBA_IBase> part;
    ASSERT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), part), 1);
    std::vector<uint16_t> storage(4 * 256);
    uint16_t* const tables[4] = { &storage[0], &storage[256], &storage[512], &storage[768] };
    ASSERT_EQ(qz::raster::Rasterizer::computeInkTables(part.raw(), set, mode, tables, nullptr, levels), 0u);
}

} // namespace

// Each ink's level comes from its own cell of the section (four planes: cells 4-7 are C, M, Y, K;
// three planes: cells 1-3 C, M, Y with the mono cell 0 for K), as the share of the cell that its
// full level inks; shared cells give every ink cell 0's; without cells nothing is reduced.
TEST(FrameInkLevels, EachInkFromItsOwnCell)
{
    // Cell k of 16 x 16 pixels inks 40 + 20 k of them at its full level.
    HalftoneCell cells[8] {};
    std::vector<HalftonePosition> positions(256);
    HalftoneSet set {};
    for (int k = 0; k < 8; ++k) {
        cells[k].width = cells[k].height = 16;
        cells[k].levels = 256;
        cells[k].positions = positions.data();
        for (int i = 0; i < 40 + 20 * k; ++i)
            cells[k].counts[i] = 1;
        set.cells[k] = &cells[k];
    }
    const auto level = [](int cell) { return uint8_t((40 + 20 * cell) * 255 / 256); };
    struct Case {
        int32_t mode, shared;
        int cells[4]; // K (or grey), C, M, Y
    };
    const Case cases[] = { { 2, 0, { 7, 4, 5, 6 } }, { 1, 0, { 0, 1, 2, 3 } }, { 0, 0, { 0, 0, 0, 0 } },
        { 2, 1, { 0, 0, 0, 0 } }, { 1, 1, { 0, 0, 0, 0 } } };
    for (const Case& c : cases) {
        set.sharedCells = c.shared;
        uint8_t levels[4] {};
        frameInkLevels(set, c.mode, levels);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(levels[i], level(c.cells[i])) << "mode " << c.mode << " shared " << c.shared << " ink " << i;
    }
    HalftoneSet none {};
    uint8_t levels[4] {};
    frameInkLevels(none, 2, levels);
    EXPECT_EQ(std::vector<uint8_t>(levels, levels + 4), std::vector<uint8_t>(4, 255));
}

// The frame's converter gets one table per plane (C, M, Y, K) from the cell of the plane's row
// (three planes: cells 1, 2, 3 and 0; four: 4 to 7; shared cells or grey: cell 0 for all): the
// cell's inked share up to each level, uneven from level to level, of the pixels of the row's
// sizing cell (0, or 4 on four planes); the levels it answers are those of the ink reduction, and
// the frame's translation table is handed over.
TEST(FrameInkTables, TablesFollowEachPlanesCell)
{
    // Cell k: level i inks k + 1 pixels when i is a multiple of k + 2, else none, until 40 + 20 k
    // pixels are inked. Cells 0 and 4 are 16 x 16, the others 16 x 32: the tables are sized by
    // cells 0 and 4.
    HalftoneCell cells[8] {};
    std::vector<HalftonePosition> positions(512);
    HalftoneSet set {};
    for (int k = 0; k < 8; ++k) {
        cells[k].width = 16;
        cells[k].height = k == 0 || k == 4 ? 16 : 32;
        cells[k].levels = 256;
        cells[k].positions = positions.data();
        for (int i = 0, inked = 0; i < 255 && inked < 40 + 20 * k; ++i)
            if (i % (k + 2) == 0) {
                cells[k].counts[i] = uint16_t(std::min(k + 1, 40 + 20 * k - inked));
                inked += cells[k].counts[i];
            }
        set.cells[k] = &cells[k];
    }
    std::vector<uint8_t> translation(257);
    translation[256] = 37;
    struct Case {
        int32_t mode, shared;
        int planes[4]; // the cells of C, M, Y and K (or grey)
    };
    const Case cases[] = { { 2, 0, { 4, 5, 6, 7 } }, { 1, 0, { 1, 2, 3, 0 } }, { 0, 0, { 0, 0, 0, 0 } },
        { 2, 1, { 0, 0, 0, 0 } }, { 1, 1, { 0, 0, 0, 0 } } };
    for (const Case& c : cases) {
        set.sharedCells = c.shared;
        PtrOf<CBA_IBase> part;
        ASSERT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), part), 1);
        std::vector<uint16_t> storage(4 * 256, 0xdead);
        uint16_t* const tables[4] = { &storage[0], &storage[256], &storage[512], &storage[768] };
        uint8_t levels[4] {}, reduction[4] {};
        ASSERT_EQ(
            qz::raster::Rasterizer::computeInkTables(part.raw(), set, c.mode, tables, translation.data(), levels), 0u);
        frameInkLevels(set, c.mode, reduction);
        EXPECT_EQ(std::vector<uint8_t>(levels, levels + 4), std::vector<uint8_t>(reduction, reduction + 4));
        auto* converter = static_cast<QZ_C_ColorConverter*>(interfaceCast<QZ_I_ColorConverter>(part).raw());
        EXPECT_EQ(converter->pixelTranslation(), translation.data());
        for (int p = 0; p < 4; ++p) {
            EXPECT_EQ(converter->inkTables()[p], tables[p]);
            const HalftoneCell& cell = cells[c.planes[p]];
            int inked = 0;
            for (int i = 0; i < 256; ++i) {
                if (i > 0)
                    inked += cell.counts[i - 1];
                EXPECT_NEAR(tables[p][i], inked * 65535.0 / 256, 1) << "mode " << c.mode << " plane " << p << " level " << i;
            }
            EXPECT_EQ(converter->inkLevels()[p], inked * 255 / 256) << "mode " << c.mode << " plane " << p;
        }
    }
}

// A converter without the ink interface is refused with 0x400, missing tables with 2; nothing
// is reduced then.
TEST(FrameInkTables, Refusals)
{
    HalftoneSet set {};
    std::vector<uint16_t> storage(4 * 256);
    uint16_t* const tables[4] = { &storage[0], &storage[256], &storage[512], &storage[768] };
    uint16_t* const missing[4] = { &storage[0], nullptr, &storage[512], &storage[768] };
    PtrOf<CBA_IBase> processor, converter;
    ASSERT_EQ(QZ_C_ImageProcessor::CreateInstance(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), processor), 1);
    ASSERT_EQ(QZ_C_ColorConverter::CreateInstance(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), converter), 1);
    struct Case {
        CBA_IBase* converter;
        uint16_t* const* tables;
        uint32_t result;
    };
    const Case cases[] = { { nullptr, tables, 0x400 }, { processor.raw(), tables, 0x400 }, { converter.raw(), nullptr, 2 },
        { converter.raw(), missing, 2 } };
    for (const Case& c : cases) {
        uint8_t levels[4] { 1, 2, 3, 4 };
        EXPECT_EQ(qz::raster::Rasterizer::computeInkTables(c.converter, set, 2, c.tables, nullptr, levels), c.result);
        EXPECT_EQ(std::vector<uint8_t>(levels, levels + 4), std::vector<uint8_t>(4, 255));
    }
}

#include "halftone/QZ_C_Halftoner.h"
#include "image/QZ_C_Merger.h"
#include "image/QZ_C_RotatorMirror.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "scaling/QZ_C_ImageScaler.h"

// Each image component's creation function makes only its own class: another class id answers 0
// and leaves the smart pointer alone; its own id makes one component whose root interface it hands
// back, and the caller then holds the only reference.
TEST(ClassFactories, AnswerOnlyTheirOwnClass)
{
    using Factory = int (*)(const CBA_UUID&, const CBA_UUID&, PtrOf<CBA_IBase>&);
    struct Row {
        const char* name;
        Factory create;
        const char* classText;
    };
    const Row rows[] = {
        { "colour converter", &QZ_C_ColorConverter::CreateInstance, "daeddac0-079d-11d7-90d1-00d0b77988b6" },
        { "merger", &QZ_C_Merger::CreateInstance, "3b116d16-22a3-412f-917a-63a442ef5350" },
        { "halftoner", &QZ_C_Halftoner::CreateInstance, "42571ec8-eaf2-4c1b-8a4d-ba508c53f693" },
        { "image scaler", &QZ_C_ImageScaler::CreateInstance, "05161120-01f1-11d7-a08a-00025520cf60" },
        { "raster file", &QZ_C_RasterFile::CreateInstance, "d1ccb7d9-b1e8-47ac-87ce-594b95cb1df9" },
        { "rotator and mirror", &QZ_C_RotatorMirror::CreateInstance, "0faa312f-d5d0-4f54-b33c-cd156e6ef8da" },
        { "image processor", &QZ_C_ImageProcessor::CreateInstance, "fcd6e80a-fcb5-40c2-9709-4a2781283133" },
    };
    for (const Row& own : rows) {
        SCOPED_TRACE(own.name);
        for (const Row& other : rows) {
            if (&other == &own)
                continue;
            PtrOf<CBA_IBase> out;
            EXPECT_EQ(own.create(CBA_UUID(other.classText), cba::iid_CBA_IBase(), out), 0) << other.name;
            EXPECT_FALSE(out) << other.name;
        }
        PtrOf<CBA_IBase> out;
        ASSERT_EQ(own.create(CBA_UUID(own.classText), cba::iid_CBA_IBase(), out), 1);
        ASSERT_TRUE(out);
        out->AddRef();
        EXPECT_EQ(out->Release(), 1);
    }
}

// The frame raster's set-up cache: kept for the next strip of the same frame and width that starts
// where the last one ended (a shorter last strip too), made again for a strip that skips or
// repeats lines, another frame or width, and dropped when its frame is secured; a new set-up
// hands the working buffer out from its start again.
TEST(KernelFrameRaster, SetUpIsKeptForTheNextStripDownTheFrame)
{
    QzPdlRaster raster;
    EXPECT_EQ(raster.cache.frame, -1);
    EXPECT_FALSE(raster.reuses(-1, 0, 0)); // nothing set up yet
    std::vector<uint64_t> memory(16);
    raster.beginSetup(memory.data(), 128);
    raster.region.used = 64; // what the last set-up was handed
    raster.beginSetup(memory.data(), 128);
    EXPECT_EQ(raster.region.used, 0u);
    EXPECT_EQ(raster.region.size, 128u);
    raster.setupDone(7, DlBox { 0, 0, 1000, 2000 }, 256, 64, 0, 1);
    EXPECT_EQ(raster.cache.clip.x1, 1000);
    raster.advance(0, 64); // first strip, lines 0..63
    struct Case {
        int32_t frame, width;
        int64_t firstLine;
        bool reused;
    };
    const Case cases[] = {
        { 7, 256, 64, true }, // the next strip down
        { 7, 256, 0, false }, // the first strip again
        { 7, 256, 96, false }, // lines skipped
        { 7, 288, 64, false }, // another width
        { 8, 256, 64, false }, // another frame
    };
    for (const Case& c : cases) {
        EXPECT_EQ(raster.reuses(c.frame, c.width, c.firstLine), c.reused)
            << c.frame << " " << c.width << " " << c.firstLine;
    }
    raster.advance(64, 16); // a shorter last strip keeps the set-up
    EXPECT_TRUE(raster.reuses(7, 256, 80));
    raster.advance(0, 64); // a strip not rendered with the set-up moves nothing
    EXPECT_TRUE(raster.reuses(7, 256, 80));
    raster.forget(8);
    EXPECT_TRUE(raster.reuses(7, 256, 80));
    raster.forget(7);
    EXPECT_FALSE(raster.reuses(7, 256, 80));
    EXPECT_EQ(raster.cache.frame, -1);
}

// The rasterizer's memory callbacks: each grant the next part of the renderer's region (the
// preferred size at most, for id 8 the rest), in multiples of 8 bytes that stay inside it; the ink
// tables from the renderer's own 2,048 bytes while they are not lent; nothing left: a zero block.
TEST(KernelFrameMemory, RasterizerBlocksAreTheNextPartsOfTheRegion)
{
    std::vector<uint64_t> memory(128);
    uint8_t* const base = reinterpret_cast<uint8_t*>(memory.data());
    uint16_t tables[4][256] {};
    QzPdlRaster::Region region { base, 1020, 0, tables[0], false };
    struct Step {
        int32_t id;
        uint64_t preferred;
        int answer;
        uint64_t size;
        const void* memory;
    };
    const Step steps[] = {
        { 1, 100, 1, 104, base }, // raised to a multiple of 8
        { 0, 0, 0, 0, nullptr }, // nothing asked for
        { 17, 2048, 1, 2048, tables[0] }, { 17, 300, 1, 304, base + 104 }, // the tables are lent: from the region
        { 9, 200, 1, 200, base + 408 }, { 8, 1, 1, 408, base + 608 }, // the rest, 412 bytes, as whole multiples of 8
        { 10, 8, 0, 0, nullptr }, // 4 bytes left
    };
    for (const Step& s : steps) {
        qz::raster::MemoryBlock block { 99, &region };
        EXPECT_EQ(QzPdlRaster::allocateBlock(&region, s.id, { s.preferred, s.preferred }, block), s.answer) << s.id;
        EXPECT_EQ(block.size, s.size) << s.id;
        EXPECT_EQ(block.memory, s.memory) << s.id;
    }
    EXPECT_EQ(QzPdlRaster::allocateBlock(nullptr, 1, { 8, 8 }, *std::make_unique<qz::raster::MemoryBlock>()), 0);
    // Released blocks are cleared; the tables can be lent again.
    qz::raster::MemoryBlock tablesBlock { 2048, tables[0] };
    QzPdlRaster::releaseBlock(&region, 17, tablesBlock);
    EXPECT_EQ(tablesBlock.size, 0u);
    EXPECT_EQ(tablesBlock.memory, nullptr);
    qz::raster::MemoryBlock again;
    EXPECT_EQ(QzPdlRaster::allocateBlock(&region, 17, { 2048, 2048 }, again), 1);
    EXPECT_EQ(again.memory, tables[0]);
}

// The error classes are one bit each, named once, of one kind; the host's kinds split the word.
TEST(KernelErrorClasses, EachBitIsOneRowOfOneKind)
{
    uint32_t seen = 0;
    for (const qz::ErrorClassRow& row : qz::kErrorClasses) {
        SCOPED_TRACE(row.words);
        EXPECT_NE(row.bit, 0u);
        EXPECT_EQ(row.bit & (row.bit - 1), 0u) << "one bit";
        EXPECT_EQ(seen & row.bit, 0u) << "one row";
        seen |= row.bit;
        EXPECT_NE(std::string(row.words), "");
    }
    const uint32_t spoiling = qz::errorClassesOf(qz::ErrorKind::Spoiling);
    EXPECT_EQ(qz::kCommandErrorClasses | qz::kWarningErrorClasses | spoiling, seen);
    EXPECT_EQ(qz::kCommandErrorClasses & (qz::kWarningErrorClasses | spoiling), 0u);
    // The classes the host tells apart: commands stepped over, the polygon buffer's loss, the rest.
    EXPECT_EQ(qz::kCommandErrorClasses, 0x1u | 0x2u | 0x4u | 0x400u);
    EXPECT_EQ(qz::kWarningErrorClasses, uint32_t(qz::kErrorPolygonFull));
}

#include "kernel/QzImageStrip.h"

namespace {

// Frame memory handed out of one vector, in order.
struct FramePool {
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 19);
    size_t used { 0 };
    static int allocate(void* self, int32_t, const qz::raster::MemoryRequest& request, qz::raster::MemoryBlock& block)
    {
        auto& p = *static_cast<FramePool*>(self);
        const uint64_t grant = std::min<uint64_t>(request.preferred, p.memory.size() * 8 - p.used) / 8 * 8;
        block = qz::raster::MemoryBlock {};
        if (grant == 0)
            return 0;
        block.memory = reinterpret_cast<uint8_t*>(p.memory.data()) + p.used;
        block.size = grant;
        p.used += size_t(grant);
        return 1;
    }
    static void release(void*, int32_t, qz::raster::MemoryBlock& block) { block = qz::raster::MemoryBlock {}; }
};

// A four-plane frame whose list makes black per band is set up as three planes (its processor
// holds cells 1 to 3): its images are still drawn into the four planes, screened with the section's
// four-plane cells 4 to 7 (not cell 1 for K).
TEST(KernelImageStrip, FourPlaneImagesOfAFrameMakingBlackPerBandScreenWithTheFourPlaneCells)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(4000000, 100000, false));
    PtrOf<IMemoryManager> mm;
    ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list(
        DisplayListFactory::create(mm, 32768, 100000, ""), &DisplayListFactory::release);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->blackPerBand(), 1);
    list->markFinal(1);

    // Cells 1, 2 and 3 each the built-in cell's positions in an order of their own; 4 to 7 reversed.
    const HalftoneCell& b = RasterProcessor::builtInCell();
    const size_t n = size_t(b.width) * b.height;
    std::vector<HalftonePosition> orders[8];
    HalftoneCell cells[8];
    HalftoneSet set {};
    for (int k = 0; k < 8; ++k) {
        orders[k].assign(b.positions, b.positions + n);
        if (k >= 4)
            std::reverse(orders[k].begin(), orders[k].end());
        else
            std::rotate(orders[k].begin(), orders[k].begin() + ptrdiff_t(n * size_t(k) / 4), orders[k].end());
        cells[k] = b;
        cells[k].positions = orders[k].data();
        set.cells[k] = &cells[k];
    }
    set.outputType = 2;
    qz::raster::PixelTranslationTable translation {};
    for (int i = 0; i < 256; ++i)
        translation.table[i] = uint8_t(i);
    translation.percentage = 100;

    constexpr int32_t kWidth = 64, kLines = 8, kLineBytes = kWidth / 8;
    qz::raster::Rasterizer r;
    ASSERT_EQ(r.attachDisplayList(list.get()), 0u);
    FramePool pool;
    qz::raster::FrameStatus status;
    const int32_t description[4] { 0, 0, 0, 1001 };
    ASSERT_EQ(r.beginFrame(status, &set, &translation, description, &FramePool::allocate, &FramePool::release, &pool, 0,
                  kLines, kWidth, 1, 1, 2, 0, 0, nullptr, 0),
        0u);
    ASSERT_TRUE(r.blackPerBand());

    // An 8-bit image of a level between half and full ink over the whole strip.
    std::vector<uint8_t> source(size_t(kWidth) * kLines);
    for (size_t i = 0; i < source.size(); ++i)
        source[i] = uint8_t(100 + i % 7 * 20);
    DlImageBand band;
    band.destination = { 0, 0, kLines - 1, kWidth - 1 };
    band.sourceWidth = kWidth, band.sourceHeight = kLines;
    band.rows = kLines, band.pixels = kWidth, band.bytesPerLine = kWidth;
    band.bits = 8, band.components = 1;
    band.data = source.data();
    band.element = source.data();

    std::vector<uint8_t> planes[4];
    QZ_RENDER_PARMS rp {};
    for (int p = 0; p < 4; ++p) {
        planes[p].assign(size_t(kLineBytes) * kLines, 0);
        rp.bitmap.address[p] = planes[p].data();
    }
    rp.color_mode = 2, rp.pa_x_size = kWidth, rp.pa_y_size = kLines, rp.pa_org_y = 0;

    // The band on a four-plane strip screened with the matrices of a processor of `cells`.
    const auto screened = [&](const HalftoneSet& cells) {
        RasterProcessor processor;
        EXPECT_EQ(processor.configure(&cells, nullptr, 1, 0, {}), 0);
        const HalftoneMatrices m = processor.halftoneMatrices();
        std::vector<uint8_t> out[4];
        qz::raster::OneBitStrip strip;
        for (int p = 0; p < 4; ++p) {
            out[p].assign(planes[p].size(), 0);
            strip.planes[p] = out[p].data();
        }
        strip.mode = 2, strip.lineBytes = kLineBytes, strip.width = kWidth, strip.lines = kLines;
        const ::DitherMatrix* const held[4] = { &m.k, &m.c, &m.m, &m.y };
        for (int k = 0; k < 4; ++k)
            strip.matrices[k] = { held[k]->width, held[k]->height, held[k]->cells };
        strip.sharedMatrices = m.shared;
        qz::raster::OneBitImageBands bands;
        std::string error;
        bool special = false;
        EXPECT_TRUE(bands.draw(band, strip, error, special));
        return out[3];
    };
    const std::vector<uint8_t> withCell7 = screened(set);
    HalftoneSet three = set;
    three.outputType = 1;
    const std::vector<uint8_t> withCell1 = screened(three);
    // The fixture's cells screen differently, and the level inks part of the cells.
    ASSERT_NE(withCell7, withCell1);
    EXPECT_NE(withCell7, std::vector<uint8_t>(withCell7.size(), 0));

    QzImageStrip strip { &rp, kLineBytes, 2, {}, 0 };
    strip.rasterProcessor = &r.rasterProcessor();
    strip.inkMode = 1;
    ASSERT_EQ(strip.screenWithFourPlaneCells(set, nullptr), 0);
    strip.bands.push_back(band);
    strip.renderBefore(-1);
    EXPECT_EQ(planes[3], withCell7);
    for (int p = 0; p < 3; ++p)
        EXPECT_EQ(planes[p], std::vector<uint8_t>(planes[p].size(), 0)) << "plane " << p;
    r.releaseFrameBuffers();
}

// One-bit colour planes on a grey strip take each pixel's grey ink: black text on a yellow ground
// stays readable (the ground a light screen, the text solid), where inking every pixel that has
// any ink would print both black. Pixels without ink leave the page as it was.
TEST(KernelImageStrip, ColourPlanesOnAGreyStripTakeTheirGreyInk)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(4000000, 100000, false));
    PtrOf<IMemoryManager> mm;
    ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list(
        DisplayListFactory::create(mm, 32768, 100000, ""), &DisplayListFactory::release);
    ASSERT_NE(list, nullptr);
    constexpr int32_t kWidth = 64, kLines = 8, kLineBytes = kWidth / 8;
    // Columns 0-7 untouched (no ink), 8-15 already inked on the page, 16-31 black text, the rest
    // a yellow ground; with a fourth plane, K alone over columns 48-55.
    for (const int components : { 3, 4 }) {
        SCOPED_TRACE(components);
        qz::raster::Rasterizer r;
        ASSERT_EQ(r.attachDisplayList(list.get()), 0u);
        FramePool pool;
        qz::raster::FrameStatus status;
        HalftoneSet set {}; // the built-in cell, grey
        const int32_t description[4] { 0, 0, 0, 1001 };
        ASSERT_EQ(r.beginFrame(status, &set, nullptr, description, &FramePool::allocate, &FramePool::release, &pool, 0,
                      kLines, kWidth, 0, 1, 2, 0, 0, nullptr, 0),
            0u);
        ASSERT_EQ(r.rasterProcessor().mode(), RasterProcessor::Grey);

        const size_t planeBytes = size_t(kLineBytes) * kLines;
        std::vector<uint8_t> data(planeBytes * size_t(components), 0);
        for (int32_t y = 0; y < kLines; ++y) {
            uint8_t* c = data.data() + size_t(y) * kLineBytes;
            c[2] = c[3] = 0xFF; // text: C
            c[planeBytes + 2] = c[planeBytes + 3] = 0xFF; // M
            for (int32_t b = 2; b < kLineBytes; ++b) // Y from the text on
                c[2 * planeBytes + size_t(b)] = 0xFF;
            if (components == 4)
                c[3 * planeBytes + 6] = 0xFF; // K over part of the ground
        }
        DlImageBand band;
        band.destination = { 0, 0, kLines - 1, kWidth - 1 };
        band.sourceWidth = kWidth, band.sourceHeight = kLines;
        band.rows = kLines, band.pixels = kWidth, band.bytesPerLine = kLineBytes;
        band.bits = 1, band.components = components;
        band.data = data.data();
        band.element = data.data();

        std::vector<uint8_t> page(planeBytes, 0);
        for (int32_t y = 0; y < kLines; ++y)
            page[size_t(y) * kLineBytes + 1] = 0xFF;
        QZ_RENDER_PARMS rp {};
        rp.bitmap.address[0] = page.data();
        rp.color_mode = 0, rp.pa_x_size = kWidth, rp.pa_y_size = kLines, rp.pa_org_y = 0;
        QzImageStrip strip { &rp, kLineBytes, 0, {}, 0 };
        strip.rasterProcessor = &r.rasterProcessor();
        strip.bands.push_back(band);
        strip.renderBefore(-1);

        // Dots per column range, over all lines.
        const auto dots = [&](int32_t firstByte, int32_t endByte) {
            int n = 0;
            for (int32_t y = 0; y < kLines; ++y)
                for (int32_t b = firstByte; b < endByte; ++b)
                    n += std::popcount(unsigned(page[size_t(y) * kLineBytes + size_t(b)]));
            return n;
        };
        EXPECT_EQ(dots(0, 1), 0);
        EXPECT_EQ(dots(1, 2), 8 * kLines);
        EXPECT_EQ(dots(2, 4), 16 * kLines); // the text
        const int ground = components == 4 ? dots(4, 6) + dots(7, 8) : dots(4, 8);
        const int groundPixels = (components == 4 ? 24 : 32) * kLines;
        EXPECT_GT(ground, 0);
        EXPECT_LT(ground, groundPixels / 4); // yellow is a light grey
        if (components == 4) {
            EXPECT_EQ(dots(6, 7), 8 * kLines);
        }
        r.releaseFrameBuffers();
    }
}

} // namespace
