/*
 * Exercises a memory copy that reports an unreachable page as a failure instead of letting the
 * fault end the process. An ordinary copy is checked first, then one that runs into a
 * write-protected page and one whose source is unreadable.
 */
#include "plat/Errors.h"
#include "plat/Memory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

using namespace plat;

TEST(PlatMemory, GuardedCopyRefusesPagesItCannotReachInsteadOfEndingTheProcess)
{
    // Protection applies to whole pages at page-aligned addresses, so the size is asked from the
    // system and the offsets below are multiples of it.
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> source(3 * page);
    for (std::size_t i = 0; i < source.size(); ++i)
        source[i] = static_cast<unsigned char>(i * 7);
    std::vector<unsigned char> destination(source.size());
    ASSERT_TRUE(CopyMemoryGuarded(destination.data(), source.data(), source.size()));
    EXPECT_EQ(destination, source);
    EXPECT_TRUE(CopyMemoryGuarded(destination.data(), source.data(), 0));

    // Two pages, the second read-only: the copy stops there and says so.
    void* mapped = ::mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    auto* bytes = static_cast<unsigned char*>(mapped);
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_READ), 0);
    // Cleared so that ERROR_NOACCESS below can only come from this copy.
    SetLastError(0);
    EXPECT_FALSE(CopyMemoryGuarded(bytes, source.data(), 2 * page));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOACCESS));
    EXPECT_EQ(bytes[page], 0); // the read-only page is untouched
    // A source page that cannot be read.
    ASSERT_EQ(::mprotect(bytes + page, page, PROT_NONE), 0);
    EXPECT_FALSE(CopyMemoryGuarded(destination.data(), bytes + page, page));
    ::munmap(mapped, 2 * page);
}
