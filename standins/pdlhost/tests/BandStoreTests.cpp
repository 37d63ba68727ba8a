// The band store of a page in partial frames: strips kept and read back as they were put, a page
// grown between frames keeping its earlier lines, and the room of strips the last frame has read
// given back to the file system as they are read; planes kept as spans of paper (a byte repeated)
// and bytes as they are, or whole when that is no smaller.
#include "BandStore.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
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

namespace {

using Ink = std::function<void(std::vector<uint8_t>&, int32_t, int32_t)>;

// A plane of `lines` lines of `lineBytes`, paper `paper` (0, or 0xFF for the planes whose paper is
// all ones), with what `ink` marks on it.
std::vector<uint8_t> plane(int32_t lines, int32_t lineBytes, uint8_t paper, const Ink& ink = {})
{
    std::vector<uint8_t> p(size_t(lines) * size_t(lineBytes), paper);
    if (ink)
        ink(p, lines, lineBytes);
    return p;
}

// A CAD drawing's strip: two thin lines down every line, a horizontal line, a dashed line and a
// short text-like blotch, the rest paper.
void cadInk(std::vector<uint8_t>& p, int32_t lines, int32_t lineBytes, uint8_t paper)
{
    const uint8_t ink = uint8_t(~paper);
    for (int32_t l = 0; l < lines; ++l) {
        uint8_t* line = p.data() + size_t(l) * size_t(lineBytes);
        for (const int32_t x : { lineBytes / 3, lineBytes - 1 })
            line[x] = uint8_t(paper ^ 0x18);
        if (l == lines / 2)
            std::fill(line, line + lineBytes, ink);
        if (l == lines / 3)
            for (int32_t x = 0; x < lineBytes; x += 16)
                std::fill(line + x, line + std::min(x + 8, lineBytes), ink);
        if (l > 5 && l < 14)
            for (int32_t x = lineBytes / 2; x < std::min(lineBytes / 2 + 40, lineBytes); ++x)
                line[x] = uint8_t(paper ^ uint8_t(x * 37 + l));
    }
}

void randomInk(std::vector<uint8_t>& p, int32_t, int32_t)
{
    std::mt19937 random(12345);
    for (uint8_t& b : p)
        b = uint8_t(random());
}

// The one store file holding bytes (the others empty), as the store's first strip leaves them.
int storeFileWithData()
{
    int found = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        const std::string target = std::filesystem::read_symlink(entry.path(), error).string();
        struct stat s { };
        if (!error && target.find("qelpdlbands-") != std::string::npos && ::stat(entry.path().c_str(), &s) == 0
            && s.st_size > 0)
            found = std::stoi(entry.path().filename().string());
    }
    return found;
}

} // namespace

TEST(BandStore, PlanesComeBackAsPutAsSpansOrAsTheyAre)
{
    // Three planes through the store, its own for each case, and the file's blocks they take:
    // paper and CAD strips of either sense of paper kept as a fraction, strips with no paper
    // block whole; line sizes no multiple of a word or of the store's blocks, down to one byte.
    struct Case {
        const char* name;
        int32_t lines, lineBytes;
        uint8_t paper;
        Ink ink;
        double most; // of the planes' bytes the file may hold; 0: all of them (kept whole)
    };
    const auto cad0 = [](std::vector<uint8_t>& p, int32_t l, int32_t b) { cadInk(p, l, b, 0); };
    const auto cadFF = [](std::vector<uint8_t>& p, int32_t l, int32_t b) { cadInk(p, l, b, 0xFF); };
    const auto lastByte = [](std::vector<uint8_t>& p, int32_t, int32_t) { p.back() = 0x01; };
    const auto narrowPaper = [](std::vector<uint8_t>& p, int32_t, int32_t) {
        // Ink every 400 bytes: paper between, none of it a whole block.
        for (size_t i = 0; i < p.size(); i += 400)
            p[i] = 0x80;
    };
    const auto solid = [](std::vector<uint8_t>& p, int32_t, int32_t) {
        // Solid ink over the middle third, a byte other than paper's.
        std::fill(p.begin() + std::ptrdiff_t(p.size() / 3), p.begin() + std::ptrdiff_t(2 * p.size() / 3), 0x5A);
    };
    const std::vector<Case> cases = {
        { "empty", 256, 4960, 0x00, {}, 0.01 },
        { "full", 256, 4960, 0xFF, {}, 0.01 },
        { "empty, odd line", 64, 4961, 0x00, {}, 0.02 },
        { "full, odd line", 64, 1237, 0xFF, {}, 0.02 },
        { "cad on white paper", 256, 4963, 0x00, cad0, 0.6 },
        { "cad on paper all ones", 256, 4982, 0xFF, cadFF, 0.6 },
        { "ink in the last byte only", 128, 1001, 0x00, lastByte, 0.05 },
        { "a solid fill", 200, 3001, 0x00, solid, 0.05 },
        { "random", 256, 4960, 0x00, randomInk, 0 },
        { "random, odd line", 33, 4095, 0x00, randomInk, 0 },
        { "paper narrower than a block", 64, 960, 0x00, narrowPaper, 0 },
        { "one-byte lines", 20000, 1, 0x00, {}, 0.25 },
        { "one line of seven bytes", 1, 7, 0x00, {}, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<uint8_t>> planes;
        for (int p = 0; p < 3; ++p)
            planes.push_back(plane(c.lines, c.lineBytes, p == 0 ? c.paper : 0, c.ink));
        const size_t planeBytes = planes[0].size();
        pdlhost::BandStore store;
        ASSERT_TRUE(store.open());
        const uint8_t* put[3] = { planes[0].data(), planes[1].data(), planes[2].data() };
        ASSERT_TRUE(store.put(c.lines, put, 3, c.lines, c.lineBytes));
        std::vector<std::vector<uint8_t>> back(3, std::vector<uint8_t>(planeBytes, 0xA5));
        uint8_t* into[3] = { back[0].data(), back[1].data(), back[2].data() };
        EXPECT_TRUE(store.holdsWhole(c.lines, 3, c.lines, c.lineBytes));
        ASSERT_TRUE(store.load(c.lines, into, 3, c.lines, c.lineBytes));
        for (int p = 0; p < 3; ++p)
            EXPECT_TRUE(back[size_t(p)] == planes[size_t(p)]) << "plane " << p;
        const int64_t held = storeBlocksBytes(), all = int64_t(3 * planeBytes);
        if (c.most > 0) {
            EXPECT_LE(held, std::max<int64_t>(int64_t(c.most * double(all)), 4096)) << "of " << all;
        } else {
            EXPECT_GE(held, all) << "kept whole";
        }
    }
}

TEST(BandStore, StripsStayInPlaceAsTheyAreInkedAndTheirNeighboursAsTheyWere)
{
    // Eight strips, two in each file, kept as paper, then inked all over (each in its room, the
    // neighbours as they were), then paper again (the spans of a strip's earlier keeping not
    // read back). A strip kept wider (a page grown) moves, its room given back, its neighbours
    // untouched.
    constexpr int32_t kLines = 32, kLineBytes = 1000, kStrips = 8;
    pdlhost::BandStore store;
    ASSERT_TRUE(store.open());
    const std::vector<uint8_t> paper = plane(kLines, kLineBytes, 0);
    std::vector<std::vector<uint8_t>> inked;
    for (int32_t s = 0; s < kStrips; ++s) {
        std::vector<uint8_t> p(paper.size());
        for (size_t i = 0; i < p.size(); ++i)
            p[i] = pattern(i, 0, s);
        inked.push_back(std::move(p));
    }
    const auto keep = [&](int32_t s, const std::vector<uint8_t>& p, int32_t lineBytes) {
        const uint8_t* put[1] = { p.data() };
        return store.put(s * kLines, put, 1, kLines, lineBytes);
    };
    const auto matches = [&](int32_t s, const std::vector<uint8_t>& p) {
        std::vector<uint8_t> back(p.size(), 0x5A);
        uint8_t* into[1] = { back.data() };
        return store.load(s * kLines, into, 1, kLines, kLineBytes) && back == p;
    };
    for (int32_t s = 0; s < kStrips; ++s)
        ASSERT_TRUE(keep(s, paper, kLineBytes));
    const uint64_t rooms = store.fileBytes();
    EXPECT_EQ(rooms, uint64_t(kStrips) * 32768) << "the room of each strip as it is";
    EXPECT_LE(storeBlocksBytes(), int64_t(kStrips) * 4096) << "a block of each paper strip written";
    for (int32_t s = 0; s < kStrips; ++s) {
        ASSERT_TRUE(keep(s, inked[size_t(s)], kLineBytes));
        for (int32_t n = 0; n < kStrips; ++n)
            EXPECT_TRUE(matches(n, n <= s ? inked[size_t(n)] : paper))
                << "strip " << n << " after " << s << " was inked";
    }
    for (int32_t s = 0; s < kStrips; s += 2)
        ASSERT_TRUE(keep(s, paper, kLineBytes));
    EXPECT_EQ(store.fileBytes(), rooms) << "every strip kept in its room";
    for (int32_t s = 0; s < kStrips; ++s)
        EXPECT_TRUE(matches(s, s % 2 == 0 ? paper : inked[size_t(s)])) << "strip " << s;
    // Strip 3 kept with wider lines: a room at the end of a file, the old one given back.
    const int64_t before = storeBlocksBytes();
    std::vector<uint8_t> wide(size_t(kLines) * 1100);
    for (size_t i = 0; i < wide.size(); ++i)
        wide[i] = pattern(i, 1, 3);
    ASSERT_TRUE(keep(3, wide, 1100));
    EXPECT_GT(store.fileBytes(), rooms);
    EXPECT_LE(storeBlocksBytes(), before + int64_t(wide.size()) - int64_t(paper.size()) + 8192);
    for (int32_t s = 0; s < kStrips; ++s) {
        if (s != 3) {
            EXPECT_TRUE(matches(s, s % 2 == 0 ? paper : inked[size_t(s)])) << "strip " << s;
        }
    }
    std::vector<uint8_t> back(wide.size(), 0);
    uint8_t* into[1] = { back.data() };
    ASSERT_TRUE(store.load(3 * kLines, into, 1, kLines, 1100));
    EXPECT_TRUE(back == wide);
    // What a reader may take as every byte of its planes: only a strip kept of its shape.
    EXPECT_TRUE(store.holdsWhole(3 * kLines, 1, kLines, 1100));
    EXPECT_FALSE(store.holdsWhole(3 * kLines, 1, kLines, kLineBytes)) << "kept wider";
    EXPECT_FALSE(store.holdsWhole(0, 1, kLines + 1, kLineBytes)) << "kept shorter";
    EXPECT_FALSE(store.holdsWhole(0, 2, kLines, kLineBytes)) << "kept with fewer planes";
    EXPECT_FALSE(store.holdsWhole(kStrips * kLines, 1, kLines, kLineBytes)) << "not kept";
    store.drop(0);
    EXPECT_FALSE(store.holdsWhole(0, 1, kLines, kLineBytes)) << "dropped";
}

TEST(BandStore, ADamagedFileIsAFailedReadNotOtherBytes)
{
    // A CAD strip kept as spans, its file then damaged as a write over it or a short file would
    // leave it: each read back fails rather than filling the planes with other bytes or past
    // their end (the planes are their exact size: AddressSanitizer sees a byte beyond them).
    struct Case {
        const char* name;
        std::function<void(int fd)> damage;
    };
    const auto spanAt = [](int fd, off_t at, uint32_t bytes, uint32_t fill) {
        const uint32_t span[2] = { bytes, fill };
        return ::pwrite(fd, span, sizeof span, at) == ssize_t(sizeof span);
    };
    const std::vector<Case> cases = {
        { "the file cut short", [](int fd) { ASSERT_EQ(::ftruncate(fd, 100), 0); } },
        { "the file empty", [](int fd) { ASSERT_EQ(::ftruncate(fd, 0), 0); } },
        { "a span past the plane", [&](int fd) { ASSERT_TRUE(spanAt(fd, 0, 0x7FFFFFFF, 0)); } },
        { "a span of nothing", [&](int fd) { ASSERT_TRUE(spanAt(fd, 0, 0, 0)); } },
        { "a span of no byte", [&](int fd) { ASSERT_TRUE(spanAt(fd, 0, 512, 0x1234)); } },
        { "spans short of the plane", [&](int fd) { ASSERT_TRUE(spanAt(fd, 0, 256, 0)); } },
        { "spans past the plane", [&](int fd) { ASSERT_TRUE(spanAt(fd, 0, 1024, 0)); } },
    };
    constexpr int32_t kLines = 64, kLineBytes = 2003;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pdlhost::BandStore store;
        ASSERT_TRUE(store.open());
        const std::vector<uint8_t> p
            = plane(kLines, kLineBytes, 0, [](std::vector<uint8_t>& q, int32_t l, int32_t b) { cadInk(q, l, b, 0); });
        const uint8_t* put[1] = { p.data() };
        ASSERT_TRUE(store.put(0, put, 1, kLines, kLineBytes));
        const int fd = storeFileWithData();
        ASSERT_GE(fd, 0);
        struct stat s { };
        ASSERT_EQ(::fstat(fd, &s), 0);
        ASSERT_LT(s.st_size, off_t(p.size())) << "kept as spans";
        c.damage(fd);
        auto back = std::make_unique<uint8_t[]>(p.size());
        uint8_t* into[1] = { back.get() };
        EXPECT_FALSE(store.load(0, into, 1, kLines, kLineBytes));
    }
}

TEST(BandStore, ThreadsKeepSpansAndWholeStripsAtOnce)
{
    // Four threads keeping CAD strips (as spans, in the store's shared span buffers) and random
    // ones (whole) at once, over two frames, the second frame's strips inked more: each reads
    // back its own as it kept them.
    pdlhost::BandStore store;
    ASSERT_TRUE(store.open());
    constexpr int32_t kLines = 48, kLineBytes = 4003, kStrips = 24;
    constexpr int kThreads = 4;
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int frame = 0; frame < 2; ++frame)
                for (int32_t strip = t; strip < kStrips; strip += kThreads) {
                    std::vector<std::vector<uint8_t>> planes;
                    for (int p = 0; p < 2; ++p) {
                        std::vector<uint8_t> q = plane(kLines, kLineBytes, p == 0 ? 0 : 0xFF);
                        if (strip % 3 == 0)
                            randomInk(q, kLines, kLineBytes);
                        else
                            cadInk(q, kLines, kLineBytes, p == 0 ? 0 : 0xFF);
                        if (frame == 1)
                            std::fill_n(q.begin() + strip * 11, 3000, uint8_t(strip));
                        planes.push_back(std::move(q));
                    }
                    const uint8_t* put[2] = { planes[0].data(), planes[1].data() };
                    if (!store.put(strip * kLines, put, 2, kLines, kLineBytes))
                        ++wrong[size_t(t)];
                    std::vector<uint8_t> a(planes[0].size()), b(a.size());
                    uint8_t* into[2] = { a.data(), b.data() };
                    if (!store.load(strip * kLines, into, 2, kLines, kLineBytes) || a != planes[0] || b != planes[1])
                        ++wrong[size_t(t)];
                }
        });
    for (std::thread& t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(wrong[size_t(t)], 0) << "thread " << t;
}
