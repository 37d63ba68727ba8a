/*
 * Checks that warning flags act as a set of bits, where setting or clearing a flag twice is the
 * same as doing it once.
 */
#include <gtest/gtest.h>

#include "settings/Warning.h"

TEST(Warning, Flags)
{
    vexa::Warning page(0);
    vexa::IWarning& w = page;
    EXPECT_FALSE(w.hasAny());
    EXPECT_TRUE(w.hasAll(0));
    w.setFlags(0x08);
    w.setFlags(0x20);
    w.setFlags(0x20);
    EXPECT_TRUE(w.hasAll(0x28));
    // 0x38 also asks for 0x10, which is not set.
    EXPECT_FALSE(w.hasAll(0x38));
    EXPECT_TRUE(w.hasAny());
    w.clearFlags(0x08);
    w.clearFlags(0x08);
    EXPECT_TRUE(w.hasAll(0x20));
    EXPECT_FALSE(w.hasAll(0x08));
    w.clearAll();
    EXPECT_FALSE(w.hasAny());

    w.setFlags(0x10020); // only the low 16 bits count
    EXPECT_TRUE(w.hasAll(0x20));
    EXPECT_TRUE(w.hasAll(0x10020));
    w.clearFlags(0x10020);
    EXPECT_FALSE(w.hasAny());
}
