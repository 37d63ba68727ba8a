#include <gtest/gtest.h>

#include <thread>

#include "plat/CriticalSection.h"

namespace {

bool OtherThreadEnters(plat::CRITICAL_SECTION& section)
{
    bool entered = false;
    std::thread([&] {
        entered = plat::TryEnterCriticalSection(&section) != 0;
        if (entered)
            plat::LeaveCriticalSection(&section);
    }).join();
    return entered;
}

// Entered twice by its owner, the section is free for others only after the second leave; a
// leave by another thread changes nothing.
TEST(CriticalSection, RecursiveAndOwned)
{
    plat::CRITICAL_SECTION section;
    plat::InitializeCriticalSection(&section);
    plat::EnterCriticalSection(&section);
    EXPECT_TRUE(plat::TryEnterCriticalSection(&section));
    EXPECT_EQ(section.RecursionCount, 2);
    EXPECT_FALSE(OtherThreadEnters(section));

    std::thread([&] { plat::LeaveCriticalSection(&section); }).join();
    EXPECT_EQ(section.RecursionCount, 2);
    plat::LeaveCriticalSection(&section);
    EXPECT_EQ(section.RecursionCount, 1);
    EXPECT_FALSE(OtherThreadEnters(section));
    plat::LeaveCriticalSection(&section);
    EXPECT_EQ(section.RecursionCount, 0);
    EXPECT_TRUE(OtherThreadEnters(section));
    plat::DeleteCriticalSection(&section);
}

} // namespace
