/*
 * Exercises two small output helpers on their own: a fixed-capacity ring of pointers, and a
 * palette that keeps colours with their grey values. Both report refusals through return values,
 * so each step checks the code that comes back as well as the state left behind.
 */
#include "output/Fifo.h"
#include "output/InkPalette.h"

#include <gtest/gtest.h>

namespace {

TEST(Fifo, CapacityRingAndClear)
{
    // A capacity of 21 is refused without an exception: the object exists but takes and gives
    // nothing.
    Fifo unusable(21);
    int a = 0;
    void* out = nullptr;
    EXPECT_EQ(unusable.push(&a), 0);
    EXPECT_EQ(unusable.front(out), 0);

    Fifo ring(16);
    int values[40];
    // Walk the indices past 19 so they wrap.
    for (int round = 0; round < 3; ++round) {
        // Rounds start at values 0, 10 and 20, so the highest index used is 20 + 15 = 35, inside
        // the 40.
        for (int i = 0; i < 16; ++i)
            ASSERT_EQ(ring.push(&values[round * 10 + i]), 1);
        EXPECT_EQ(ring.push(&a), 0); // the 17th
        for (int i = 0; i < 16; ++i) {
            ASSERT_EQ(ring.front(out), 1);
            EXPECT_EQ(out, &values[round * 10 + i]);
            ring.pop();
        }
        EXPECT_EQ(ring.isEmpty(), 1);
    }
    ring.push(&a);
    ring.clear();
    EXPECT_EQ(ring.front(out), 0);
    EXPECT_EQ(ring.isEmpty(), 1);
}

TEST(InkPalette, LimitsAndGrey)
{
    InkPalette p;
    EXPECT_EQ(p.setSize(256), 0u);
    EXPECT_EQ(p.setSize(257), InkPalette::kRangeError);
    EXPECT_EQ(p.size(), 256);
    p.setSize(8);
    EXPECT_EQ(p.setEntry(8, 0, 0, 0), InkPalette::kRangeError);
    // Components are clamped rather than refused: 300 becomes 255 and -5 becomes 0. Only a bad
    // index is an error.
    EXPECT_EQ(p.setEntry(1, 300, -5, 100), 0u);
    EXPECT_EQ(p.entry(1)[0], 255);
    EXPECT_EQ(p.entry(1)[1], 0);
    EXPECT_EQ(p.entry(1)[2], 100);
    // The two greys of an entry add up to 255: 88 and 167 here, 0 and 255 for the black entry 7.
    EXPECT_EQ(p.grey(1), 88);
    EXPECT_EQ(p.inverseGrey(1), 167);
    EXPECT_EQ(p.setEntry(7, 0, 0, 0), 0u);
    EXPECT_EQ(p.grey(7), 0);
    EXPECT_EQ(p.inverseGrey(7), 255);
}

} // namespace
