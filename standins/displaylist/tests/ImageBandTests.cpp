// Image bands are handed out with the list's scaling method at the visit: the kernel sets it with
// the frame's transformation, after the page's images were placed.
#include "displaylist/DisplayListFactory.h"
#include "framework/RasterBuffer.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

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
