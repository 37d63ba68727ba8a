// Image bands are handed out with the list's scaling method at the visit: the kernel sets it with
// the frame's transformation, after the page's images were placed.
#include "displaylist/DisplayListFactory.h"
#include "framework/RasterBuffer.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

void keepMethod(void* context, const DlImageBand& band)
{
    static_cast<std::vector<int>*>(context)->push_back(band.scalingMethod);
}

} // namespace

TEST(DisplayListImageBands, CarryTheScalingMethodOfTheFrame)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(4000000, 100000, false));
    PtrOf<IMemoryManager> mm;
    ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list(DisplayListFactory::create(mm, 32768, 100000, ""),
        &DisplayListFactory::release);
    ASSERT_NE(list, nullptr);
    // Two images of two bands, placed under the list's first method.
    for (int image = 0; image < 2; ++image) {
        ASSERT_EQ(list->placeImage(16, 8, 10, 20 + 40 * image, 8, 16), 0u);
        for (int row : { 0, 4 }) {
            PtrOf<IRasterBuffer> band;
            RasterBuffer::create(band, 12, 4, 1, 1, 16, 2, 3);
            ASSERT_TRUE(band);
            band->SetPosition(0, row);
            ASSERT_EQ(list->addImageBand(band), 0u);
        }
    }
    struct Frame {
        const char* name;
        int turns;
        uint8_t method;
    };
    // Turned frames hand out bands worked out at their first visit; the method is still the frame's.
    const Frame frames[] = {
        { "as placed", 0, 1 },
        { "black pixel conservation", 0, 2 },
        { "area mapping, turned", 1, 5 },
        { "turned bands kept, subsampling", 0, 1 },
        { "turned bands kept, black pixel conservation", 0, 2 },
    };
    for (const Frame& f : frames) {
        if (f.turns) {
            ASSERT_EQ(list->rotate(f.turns), 0u) << f.name;
        }
        list->setScalingMethod(f.method);
        std::vector<int> methods;
        list->visitImageBands(keepMethod, &methods);
        // (A turned image may come as one band.)
        EXPECT_GE(methods.size(), 2u) << f.name;
        EXPECT_EQ(methods, std::vector<int>(methods.size(), f.method)) << f.name;
    }
}

// The colourised-image memory comes out of the list's partition and goes back to it.
TEST(DisplayListImageBands, ColourisedImageMemoryIsOfferedOnlyWhenSetAside)
{
    std::unique_ptr<QzPdlMemoryManager> core(QzPdlMemoryManager::create(400000, 100000, false));
    PtrOf<IMemoryManager> mm;
    ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list(
        DisplayListFactory::create(mm, 32768, 100000, ""), &DisplayListFactory::release);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->colourisedImage(), nullptr);
    EXPECT_EQ(list->colourisedImageSize(), 0);
    const auto available = mm->getAvailableSize(1);
    struct Row {
        int64_t bytes;
        bool taken;
    };
    for (const Row& r : { Row { 4096, true }, Row { 100, true }, Row { -1, false }, Row { 0, true },
             Row { int64_t(available) + 1, false }, Row { int64_t(1) << 40, false } }) {
        SCOPED_TRACE(r.bytes);
        EXPECT_EQ(list->reserveColourisedImage(r.bytes), r.taken);
        const bool offered = r.taken && r.bytes > 0;
        EXPECT_EQ(list->colourisedImage() != nullptr, offered);
        EXPECT_EQ(list->colourisedImageSize(), offered ? r.bytes : 0);
        if (offered) {
            EXPECT_LE(int64_t(mm->getAvailableSize(1)) + r.bytes, int64_t(available));
            std::memset(list->colourisedImage(), 0xA5, size_t(r.bytes));
        } else {
            EXPECT_EQ(mm->getAvailableSize(1), available);
        }
    }
}
