// The band store of a page in partial frames: strips kept and read back as they were put, a page
// grown between frames keeping its earlier lines, and the room of strips the last frame has read
// given back to the file system as they are read.
#include "BandStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Bytes the file system holds for the store's (unlinked) file, found among this process's files.
int64_t storeBlocksBytes()
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat s { };
        if (!error && target.find("qelpdlbands-") != std::string::npos && ::stat(entry.path().c_str(), &s) == 0)
            return int64_t(s.st_blocks) * 512;
    }
    return -1;
}

} // namespace

TEST(BandStore, StripsComeBackAsPutAndTheLastFramesReadsGiveTheirRoomBack)
{
    pdlhost::BandStore store;
    ASSERT_TRUE(store.open());
    constexpr int32_t kLines = 256, kLineBytes = 4096;
    constexpr int kPlanes = 3;
    std::vector<std::vector<uint8_t>> planes(kPlanes, std::vector<uint8_t>(size_t(kLines) * kLineBytes));
    uint8_t* put[kPlanes] {};
    for (int32_t strip = 0; strip < 4; ++strip) {
        for (int p = 0; p < kPlanes; ++p) {
            for (size_t i = 0; i < planes[size_t(p)].size(); ++i)
                planes[size_t(p)][i] = uint8_t(i * 7 + size_t(p) * 31 + size_t(strip) * 101 + 1);
            put[p] = planes[size_t(p)].data();
        }
        ASSERT_TRUE(store.put(strip * kLines, put, kPlanes, kLines, kLineBytes));
    }
    const int64_t full = storeBlocksBytes();
    ASSERT_GE(full, int64_t(4) * kPlanes * kLines * kLineBytes) << "the store's file among this process's";
    // Strip by strip as the last frame reads them: each as it was put, then forgotten and its room
    // gone from the file.
    for (int32_t strip = 0; strip < 4; ++strip) {
        SCOPED_TRACE("strip " + std::to_string(strip));
        std::vector<std::vector<uint8_t>> back(kPlanes, std::vector<uint8_t>(size_t(kLines) * kLineBytes, 0));
        uint8_t* into[kPlanes] {};
        for (int p = 0; p < kPlanes; ++p)
            into[p] = back[size_t(p)].data();
        ASSERT_TRUE(store.load(strip * kLines, into, kPlanes, kLines, kLineBytes));
        for (int p = 0; p < kPlanes; ++p) {
            EXPECT_EQ(back[size_t(p)][size_t(p) + 4096],
                uint8_t((size_t(p) + 4096) * 7 + size_t(p) * 31 + size_t(strip) * 101 + 1))
                << "plane " << p;
        }
        store.drop(strip * kLines);
        for (auto& plane : back)
            std::fill(plane.begin(), plane.end(), uint8_t(0xA5));
        ASSERT_TRUE(store.load(strip * kLines, into, kPlanes, kLines, kLineBytes));
        EXPECT_EQ(back[0][0], 0xA5) << "a strip dropped is not kept";
        EXPECT_LE(storeBlocksBytes(), full - int64_t(strip + 1) * kPlanes * kLines * kLineBytes + 65536);
    }
}
