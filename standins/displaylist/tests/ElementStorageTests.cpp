// Path elements are cut from a few blocks of the display-list partition, not a heap block each:
// what the partition gives is counted here, and every element reads back as it was added.
#include "VisitedPaths.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/CBA_BaseComponent.h"
#include "framework/IMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace {

// A display-list partition of `budget` bytes charged as the kernel charges it (a block's size
// and 4), counting the blocks it hands out and holds.
class CountingMemory final : public CBA_BaseComponent, public IMemoryManager {
public:
    explicit CountingMemory(int64_t budget) : available(budget)
    {
        RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager");
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { }
    void* allocate(int, int32_t size) override { return allocate(size); }
    void* allocate(int32_t size) override
    {
        if (size <= 0 || int64_t(size) + 4 > available)
            return nullptr;
        void* p = std::malloc(size_t(size));
        if (!p)
            return nullptr;
        ++given;
        available -= int64_t(size) + 4;
        sizes.push_back({ p, size });
        return p;
    }
    void deallocate(int, void* block) override { deallocate(block); }
    void deallocate(void* block) override
    {
        for (size_t i = 0; i < sizes.size(); ++i)
            if (sizes[i].first == block) {
                available += int64_t(sizes[i].second) + 4;
                sizes.erase(sizes.begin() + std::ptrdiff_t(i));
                std::free(block);
                return;
            }
        ADD_FAILURE() << "a block freed that was not given";
    }
    int32_t getAvailableSize(int) override { return getAvailableSize(); }
    int32_t getAvailableSize() override { return int32_t(std::clamp<int64_t>(available - 4, 0, INT32_MAX)); }
    int64_t available;
    int given { 0 };
    std::vector<std::pair<void*, int32_t>> sizes; // held
};

using List = std::unique_ptr<IDisplayList, void (*)(IDisplayList*)>;

List makeList(CountingMemory& memory)
{
    PtrOf<IMemoryManager> mm(static_cast<IMemoryManager*>(&memory));
    return List(DisplayListFactory::create(mm, 32768, 100000, ""), &DisplayListFactory::release);
}

// Element k: a line from (k, k % 97) to (k + 3, 50).
uint32_t addLine(IDisplayList& list, int k)
{
    DlPath path {};
    path.count = 2;
    path.kinds[0] = 1, path.kinds[1] = 2;
    path.points[0][0] = float(k), path.points[0][1] = float(k % 97);
    path.points[1][0] = float(k + 3), path.points[1][1] = 50;
    return list.addVectorPath(path, 0);
}

using dltest::collectPathPoints;

} // namespace

TEST(DisplayListElementStorage, PathElementsShareBlocksOfThePartition)
{
    CountingMemory memory(8000000);
    const int64_t budget = memory.available;
    {
        List list = makeList(memory);
        ASSERT_NE(list, nullptr);
        const int given = memory.given;
        constexpr int kElements = 5000;
        for (int k = 0; k < kElements; ++k)
            ASSERT_EQ(addLine(*list, k), 0u) << k;
        // A heap block each would be 5000 blocks.
        EXPECT_LE(memory.given - given, kElements / 100);
        std::vector<std::vector<int32_t>> seen;
        list->visitVectorPaths(collectPathPoints, &seen);
        ASSERT_EQ(seen.size(), size_t(kElements));
        for (int k = 0; k < kElements; ++k)
            ASSERT_EQ(seen[size_t(k)], (std::vector<int32_t> { k, k % 97, k + 3, 50 })) << k;
        // A polygon larger than a block takes one of its own, read back whole.
        std::vector<float> points;
        std::vector<uint8_t> kinds(20000, 2);
        kinds[0] = 1;
        for (int i = 0; i < 20000; ++i)
            points.push_back(float(i % 1000)), points.push_back(float(i / 1000));
        ASSERT_EQ(list->fillPolygon(reinterpret_cast<const float(*)[2]>(points.data()), kinds.data(), 20000), 0u);
        seen.clear();
        list->visitVectorPaths(collectPathPoints, &seen);
        ASSERT_EQ(seen.size(), size_t(kElements + 1));
        ASSERT_EQ(seen.back().size(), 40000u);
        EXPECT_EQ(seen.back()[2 * 12345], 345);
        EXPECT_EQ(seen.back()[2 * 12345 + 1], 12);
        // The elements freed after a partial frame give every block back.
        EXPECT_EQ(list->compact(), 1);
        EXPECT_TRUE(memory.sizes.empty());
        EXPECT_EQ(memory.available, budget);
        const int afterCompact = memory.given;
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(addLine(*list, k), 0u);
        EXPECT_EQ(memory.given, afterCompact + 1);
    }
    EXPECT_EQ(memory.sizes.size(), 0u) << "every block given back with the list";
    EXPECT_EQ(memory.available, budget);
}

// However large the partition, a frame's paths take at most 4.5 MiB of it, or what the kernel's
// reserve says: beyond that the list asks for a drain with the rest of the partition free (for
// what building and rendering the frame's largest polygon takes), keeps every element it took,
// and after the drain takes the element that was refused, a polygon too.
TEST(DisplayListElementStorage, AFramesPathsAreBoundedWhateverThePartition)
{
    struct Case {
        const char* name;
        int64_t reserved, bound;
    } cases[]
        = { { "the list's own bound", 0, int64_t(9) << 19 }, { "the kernel's", int64_t(9) << 20, int64_t(9) << 20 },
              { "the kernel's, smaller", int64_t(1) << 20, int64_t(1) << 20 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingMemory memory(64000000);
        const int64_t budget = memory.available;
        {
            List list = makeList(memory);
            ASSERT_NE(list, nullptr);
            DlElementReserve reserve;
            reserve.framePaths = c.reserved;
            list->setElementReserve(reserve);
            const int64_t start = memory.available;
            int taken = 0;
            while (taken < 1000000 && addLine(*list, taken) == 0)
                ++taken;
            ASSERT_LT(taken, 1000000);
            const int64_t held = start - memory.available;
            EXPECT_LE(held, c.bound + 4 * int64_t(memory.sizes.size()));
            EXPECT_GT(held, c.bound - 200) << "the frame is filled up to the bound";
            EXPECT_GT(memory.available, 50000000);
            std::vector<std::vector<int32_t>> seen;
            list->visitVectorPaths(collectPathPoints, &seen);
            ASSERT_EQ(seen.size(), size_t(taken));
            for (const int k : { 0, taken / 2, taken - 1 })
                EXPECT_EQ(seen[size_t(k)], (std::vector<int32_t> { k, k % 97, k + 3, 50 })) << k;
            // A polygon of 20,000 points on the full frame asks for the drain as well.
            std::vector<float> points;
            std::vector<uint8_t> kinds(20000, 2);
            kinds[0] = 1;
            for (int i = 0; i < 20000; ++i)
                points.push_back(float(i % 1000)), points.push_back(float(i / 1000));
            const auto* polygon = reinterpret_cast<const float(*)[2]>(points.data());
            EXPECT_EQ(list->fillPolygon(polygon, kinds.data(), 20000), kDlDrain);
            EXPECT_EQ(list->vectorPathCount(), taken);
            EXPECT_EQ(list->compact(), 1);
            EXPECT_EQ(memory.available, start);
            ASSERT_EQ(list->fillPolygon(polygon, kinds.data(), 20000), 0u);
            ASSERT_EQ(addLine(*list, taken), 0u);
            seen.clear();
            list->visitVectorPaths(collectPathPoints, &seen);
            ASSERT_EQ(seen.size(), 2u);
            EXPECT_EQ(seen[0].size(), 40000u);
            EXPECT_EQ(seen[1], (std::vector<int32_t> { taken, taken % 97, taken + 3, 50 }));
        }
        EXPECT_EQ(memory.available, budget);
    }
}

// A partition with no room for a whole block still takes every element it has room for, then
// asks for a drain; after it the elements are taken again.
TEST(DisplayListElementStorage, APartitionSmallerThanABlockTakesTheElementsItHolds)
{
    struct Case {
        const char* name;
        int64_t budget;
    } cases[] = { { "room for a few elements", 2000 }, { "room for one block and some", 70000 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CountingMemory memory(c.budget + 100000);
        List list = makeList(memory);
        ASSERT_NE(list, nullptr);
        // What the list took for itself is outside the budget under test.
        memory.available = c.budget;
        int taken = 0;
        while (taken < 100000 && addLine(*list, taken) == 0)
            ++taken;
        ASSERT_LT(taken, 100000);
        EXPECT_GT(taken, 1);
        EXPECT_EQ(addLine(*list, taken), kDlDrain);
        // Less than one more element's room is left (an element is about a hundred bytes).
        EXPECT_LT(memory.available, 200);
        EXPECT_EQ(list->vectorPathCount(), taken);
        EXPECT_EQ(list->compact(), 1);
        EXPECT_EQ(addLine(*list, 1), 0u);
        std::vector<std::vector<int32_t>> seen;
        list->visitVectorPaths(collectPathPoints, &seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], (std::vector<int32_t> { 1, 1, 4, 50 }));
    }
}

// The visit cache takes 16 bytes an entry (besides the strokes the elements share), whatever the
// elements' points: a frame's cache is a small share of its elements.
TEST(DisplayListElementStorage, TheVisitCacheTakesSixteenBytesAnEntry)
{
    CountingMemory memory(8000000);
    List list = makeList(memory);
    ASSERT_NE(list, nullptr);
    constexpr int kElements = 10000;
    for (int k = 0; k < kElements; ++k)
        ASSERT_EQ(addLine(*list, k), 0u);
    std::vector<std::vector<int32_t>> seen;
    list->visitVectorPaths(collectPathPoints, &seen);
    ASSERT_EQ(seen.size(), size_t(kElements));
    EXPECT_GT(list->visitBytes(), 0);
    EXPECT_LE(list->visitBytes(), 16 * kElements + 4096);
}

// A frame split off the list takes its elements with what the list holds to draw them (its
// transformation, clip and patterns); the list goes on as compacted under the same state, and a
// pattern defined again after the split is the list's alone. Each list gives its own blocks back.
TEST(DisplayListElementStorage, AFrameSplitOffTakesTheElementsAndTheListGoesOn)
{
    CountingMemory memory(8000000);
    const int64_t budget = memory.available;
    {
        List list = makeList(memory);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->translate(10, 20), 0u);
        list->setClip(DlBox { 0, 0, 4000, 3000 });
        const uint8_t rows[8] = { 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81 };
        ASSERT_EQ(list->definePattern(rows, 8, 8, 3), 0u);
        constexpr int kElements = 3000;
        for (int k = 0; k < kElements; ++k)
            ASSERT_EQ(addLine(*list, k), 0u) << k;
        ASSERT_EQ(list->addBox(DlBox { 5, 5, 60, 90 }, 255), 0u);
        const std::string text = list->elementText();
        std::vector<std::vector<int32_t>> before;
        list->visitVectorPaths(collectPathPoints, &before);
        ASSERT_EQ(before.size(), size_t(kElements));
        const int64_t held = memory.available;

        List frame(list->splitElements(), &DisplayListFactory::release);
        ASSERT_NE(frame, nullptr);
        // The frame: every element as it was, under the list's transformation and clip; its own
        // copy of the pattern's rows (the only memory the split took).
        EXPECT_EQ(frame->elementText(), text);
        EXPECT_EQ(frame->elementCount(), kElements + 1);
        std::vector<std::vector<int32_t>> seen;
        frame->visitVectorPaths(collectPathPoints, &seen);
        EXPECT_EQ(seen, before);
        DlBox clip;
        frame->clipBox(clip);
        EXPECT_EQ(clip.x1, 4000);
        EXPECT_EQ(clip.y1, 3000);
        DlPatternBitmap pattern;
        ASSERT_TRUE(frame->bilevelPatternHeader(0, pattern));
        ASSERT_NE(pattern.data, nullptr);
        EXPECT_EQ(std::vector<uint8_t>(pattern.data, pattern.data + 8), std::vector<uint8_t>(rows, rows + 8));
        EXPECT_EQ(memory.available, held - (8 + 4));
        // The list: nothing held, the same state.
        EXPECT_EQ(list->elementCount(), 0);
        EXPECT_EQ(list->vectorPathCount(), 0);
        EXPECT_EQ(list->compact(), 0);
        list->clipBox(clip);
        EXPECT_EQ(clip.x1, 4000);
        EXPECT_EQ(list->patternCount(), 1);
        // The pattern defined again: the frame keeps the rows its elements were added with.
        const uint8_t other[8] = { 0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0 };
        ASSERT_EQ(list->definePattern(other, 8, 8, 3), 0u);
        ASSERT_TRUE(frame->bilevelPatternHeader(0, pattern));
        EXPECT_EQ(std::vector<uint8_t>(pattern.data, pattern.data + 8), std::vector<uint8_t>(rows, rows + 8));
        ASSERT_TRUE(list->bilevelPatternHeader(0, pattern));
        EXPECT_EQ(std::vector<uint8_t>(pattern.data, pattern.data + 8), std::vector<uint8_t>(other, other + 8));
        // The elements that follow go to the list under its transformation.
        ASSERT_EQ(addLine(*list, 7), 0u);
        seen.clear();
        list->visitVectorPaths(collectPathPoints, &seen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], before[7]);
        // The frame's blocks go back with it; the list's are its own.
        frame.reset();
        EXPECT_FALSE(memory.sizes.empty());
        EXPECT_EQ(list->compact(), 1);
    }
    EXPECT_TRUE(memory.sizes.empty());
    EXPECT_EQ(memory.available, budget);
}

// Nothing is split off a list without elements, one drawing an image (its later bands come to
// it), or one whose partition cannot take the copy of its patterns: the list keeps its elements.
TEST(DisplayListElementStorage, NoFrameIsSplitOffWhenTheListCannotHandItsElementsOver)
{
    CountingMemory memory(8000000);
    const int64_t budget = memory.available;
    {
        List list = makeList(memory);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->splitElements(), nullptr);
        const uint8_t rows[8] = { 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81 };
        ASSERT_EQ(list->definePattern(rows, 8, 8, 1), 0u);
        for (int k = 0; k < 100; ++k)
            ASSERT_EQ(addLine(*list, k), 0u);
        const std::string text = list->elementText();
        const int64_t held = memory.available;
        memory.available = 8; // no room for the pattern's copy
        EXPECT_EQ(list->splitElements(), nullptr);
        memory.available = held;
        EXPECT_EQ(list->elementText(), text);
        EXPECT_EQ(list->vectorPathCount(), 100);
        ASSERT_EQ(list->placeImage(4, 4, 0, 0, 4, 4), 0u);
        EXPECT_EQ(list->splitElements(), nullptr);
        EXPECT_EQ(list->vectorPathCount(), 100);
        EXPECT_EQ(memory.available, held - int64_t(memory.sizes.back().second) - 4);
    }
    EXPECT_TRUE(memory.sizes.empty());
    EXPECT_EQ(memory.available, budget);
}
