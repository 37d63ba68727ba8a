// The palette table that every image refers to: shared by all images of the process, and copied
// whole under its lock while other threads overwrite it.
#include "generator/QZ_Image.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Gives all 768 component bytes one value, so a copy that mixes two writers' tables shows up as
// two different bytes.
QZ_Palette uniform(uint8_t v)
{
    QZ_Palette p;
    for (uint32_t i = 0; i < 256; ++i)
        p.setEntry(i, v, v, v);
    return p;
}

TEST(ImagePalette, OneTableForEveryImage)
{
    QZ_Image a, b;
    QZ_Palette p;
    // Each entry i holds its own index in all three components. Of the 300 entries offered 256 are
    // kept, so the last one stored is 255.
    std::vector<uint8_t> ramp(300 * 3);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<uint8_t>(i / 3);
    p.setCount(300, ramp.data(), static_cast<uint32_t>(ramp.size()));
    EXPECT_EQ(256u, p.count);
    EXPECT_EQ(255, p.entries[255][2]);
    p.setEntry(256, 1, 2, 3); // outside the table: nothing changes
    a.setPalette(p);
    const QZ_Palette seen = b.getPalette();
    EXPECT_EQ(0, std::memcmp(p.entries, seen.entries, sizeof p.entries));
    QZ_Image later;
    EXPECT_EQ(7, later.getPalette().entries[7][1]);
    // The table outlives these images, so the ramp is replaced here instead of staying for later
    // users in the process.
    a.setPalette(QZ_Palette {});
}

TEST(ImagePalette, CopiesAreWholeWhileOtherThreadsWrite)
{
    std::atomic<int> torn { 0 };
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &torn] {
            QZ_Image image;
            // The threads write 1, 41, 81 and 121. A copy may come from another thread, so it is
            // compared with its own first byte and not with mine.
            const QZ_Palette mine = uniform(static_cast<uint8_t>(40 * t + 1));
            for (int i = 0; i < 2000; ++i) {
                image.setPalette(mine);
                const QZ_Palette got = image.getPalette();
                for (uint32_t e = 0; e < 256; ++e)
                    for (int c = 0; c < 3; ++c)
                        if (got.entries[e][c] != got.entries[0][0]) {
                            // A thread stops at its first mixed copy, so the count is the number
                            // of threads that saw one, at most 4.
                            ++torn;
                            return;
                        }
            }
        });
    // The threads hold a reference to torn, so they must be joined before it is read or goes out
    // of scope.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(0, torn.load());
}

} // namespace
