// The rasterizer's frame set-up of its ink-reduction masker.
#include "rasterizer/FrameColour.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/SpanMask.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace qz::raster;

TEST(SpanMaskFrame, SetUpFromTheInkLevelsAndTheInkMode)
{
    // Ink levels K, C, M, Y as the converter gives them; the masker takes C, M, Y, K.
    const uint8_t inkLevels[4] = { 10, 100, 150, 200 };
    struct Case {
        const char* what;
        int32_t colourMode, inkMode;
        size_t memoryBytes;
        bool prepared;
        int components, mode;
        int32_t errorEntries;
    };
    const Case cases[] = {
        { "four planes, mode 2", 2, 2, 1 << 19, true, 4, 2, 21600 },
        { "four planes, mode 1", 2, 1, 1 << 19, true, 4, 1, 0 },
        { "three planes, mode 2: no error lines", 1, 2, 1 << 19, true, 4, 2, 0 },
        { "four planes, mode 2, too little memory for the error lines", 2, 2, 100000, false, 0, 0, 0 },
        { "grey: no masker", 3, 2, 1 << 19, true, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        std::vector<uint64_t> memory(c.memoryBytes / 8);
        ColourSetup setup;
        setup.colourMode = c.colourMode;
        setup.inkMode = c.inkMode;
        setup.inkLevels = inkLevels;
        Rasterizer r;
        // An earlier frame's masker never survives into this one.
        r.spanMask().setup(2, inkLevels, 1, nullptr, 0);
        EXPECT_EQ(c.prepared,
            r.prepare(memory.data(), c.memoryBytes, nullptr, 0, ClipRect { 0, 0, 99, 99 }, 16, 1.0f, &setup))
            << c.what;
        const SpanMask& m = r.spanMask();
        EXPECT_EQ(c.components, m.components()) << c.what;
        EXPECT_EQ(c.errorEntries, m.errorEntries()) << c.what;
        if (c.components == 4) {
            EXPECT_EQ(c.mode, m.mode()) << c.what;
            EXPECT_EQ(100, m.level(0)) << c.what;
            EXPECT_EQ(150, m.level(1)) << c.what;
            EXPECT_EQ(200, m.level(2)) << c.what;
            EXPECT_EQ(64, m.level(3)) << c.what; // K's 10 raised to the least level
        }
    }
    ColourSetup four;
    four.colourMode = 2;
    ColourSetup reduced = four;
    reduced.inkMode = 2;
    EXPECT_EQ(FrameColour::memoryNeed(four) + SpanMask::kFrameErrorBytes, FrameColour::memoryNeed(reduced));
}
