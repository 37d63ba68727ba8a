// The band store of a page in partial frames: strips kept and read back as they were put, a page
// grown between frames keeping its earlier lines, and the room of strips the last frame has read
// given back to the file system as they are read.
#include "BandStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Bytes the file system holds for the store's (unlinked) files, found among this process's files.
int64_t storeBlocksBytes()
{
    int64_t bytes = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat s { };
        if (!error && target.find("qelpdlbands-") != std::string::npos && ::stat(entry.path().c_str(), &s) == 0)
            bytes = std::max<int64_t>(bytes, 0) + int64_t(s.st_blocks) * 512;
    }
    return bytes;
}

uint8_t pattern(size_t i, int plane, int32_t strip)
{
    return uint8_t(i * 7 + size_t(plane) * 31 + size_t(strip) * 101 + 1);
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

TEST(BandStore, ThreadsKeepAndReadTheirStripsAtOnce)
{
    // Four threads, as a frame's renderers do, each keeping and reading back its own strips
    // (every fourth of the page, twice over as two frames keep them) while the others do theirs.
    pdlhost::BandStore store;
    ASSERT_TRUE(store.open());
    constexpr int32_t kLines = 64, kLineBytes = 1024, kStrips = 32;
    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::vector<uint8_t> plane(size_t(kLines) * kLineBytes), back(plane.size());
            for (int frame = 0; frame < 2; ++frame)
                for (int32_t strip = t; strip < kStrips; strip += kThreads) {
                    for (size_t i = 0; i < plane.size(); ++i)
                        plane[i] = pattern(i, frame, strip);
                    const uint8_t* put[1] = { plane.data() };
                    if (!store.put(strip * kLines, put, 1, kLines, kLineBytes))
                        ++wrong[size_t(t)];
                    uint8_t* into[1] = { back.data() };
                    if (!store.load(strip * kLines, into, 1, kLines, kLineBytes) || back != plane)
                        ++wrong[size_t(t)];
                }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
    // Every strip as its last keeping left it, in place of the first: the files hold each once.
    std::vector<uint8_t> back(size_t(kLines) * kLineBytes);
    for (int32_t strip = 0; strip < kStrips; ++strip) {
        uint8_t* into[1] = { back.data() };
        ASSERT_TRUE(store.load(strip * kLines, into, 1, kLines, kLineBytes));
        EXPECT_EQ(back[4095], pattern(4095, 1, strip)) << "strip " << strip;
    }
    EXPECT_EQ(store.fileBytes(), uint64_t(kStrips) * kLines * kLineBytes);
}
