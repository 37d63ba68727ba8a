#include "CcittLine.h"
#include "RunList.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

TEST(RunList, EscapesToWiderArrays)
{
    qz::RunList list;
    std::vector<uint8_t> memory(qz::RunList::sizeFor(70000));
    ASSERT_EQ(list.attach(70000, memory.data(), static_cast<uint32_t>(memory.size())), 1);
    EXPECT_EQ(list.get(), 70000u); // a fresh list is the all-white line
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.get(), 0u);
    list.rewind();
    const uint32_t runs[] = { 14, 15, 254, 255, 65534, 65535 };
    for (uint32_t r : runs)
        list.put(r);
    EXPECT_EQ(memory[0], 0xEF);
    EXPECT_EQ(memory[1], 0xFF);
    EXPECT_EQ(memory[2], 0xFF);
    list.rewind();
    for (uint32_t r : runs)
        EXPECT_EQ(list.get(), r);
    EXPECT_EQ(qz::RunList::sizeFor(1000), 580u);
    EXPECT_EQ(list.attach(1000, memory.data(), 579), 0);

    qz::RunList own;
    ASSERT_EQ(own.allocate(100), 1);
    EXPECT_EQ(own.get(), 100u);
}

TEST(RunScanner, RunsOfLines)
{
    struct Row {
        std::vector<uint8_t> line;
        uint32_t width;
        std::vector<uint32_t> runs; // first white run, then the next runs until 0
    };
    const Row rows[] = {
        { { 0x00, 0x00, 0xF0 }, 20, { 16, 4 } },
        { { 0x80 }, 8, { 0, 1, 7 } },
        { { 0xFF, 0xF0 }, 12, { 0, 12 } },
        { { 0xAA }, 8, { 0, 1, 1, 1, 1, 1, 1, 1, 1 } },
        { { 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01 }, 72, { 71, 1 } },
    };
    for (const Row& row : rows) {
        qz::RunScanner s;
        s.start(row.line.data(), row.width);
        std::vector<uint32_t> got = { s.firstWhiteRun() };
        for (uint32_t r; (r = s.nextRun()) != 0;)
            got.push_back(r);
        EXPECT_EQ(got, row.runs);
    }
}

// The scanner's changes paint back to the line, for lines starting at every alignment.
TEST(RunScanner, ChangesPaintBackTheLine)
{
    std::mt19937 rng(5);
    std::vector<uint8_t> storage(600);
    for (int trial = 0; trial < 200; ++trial) {
        const uint32_t width = 1 + rng() % 4000 % 4000;
        const size_t offset = rng() % 4;
        uint8_t* line = storage.data() + offset;
        const uint32_t bytes = (width + 7) / 8;
        if (bytes + offset > storage.size())
            continue;
        for (uint32_t i = 0; i < bytes; ++i)
            line[i] = rng() % 3 ? (rng() % 2 ? 0x00 : 0xFF) : static_cast<uint8_t>(rng());
        std::vector<uint32_t> changes;
        const uint32_t count = qz::ccitt::lineChanges(line, width, changes);
        std::vector<uint8_t> painted(bytes, 0x5A);
        qz::ccitt::paintChanges(changes.data(), count + 2, width, painted.data());
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ((painted[x / 8] >> (7 - x % 8)) & 1, (line[x / 8] >> (7 - x % 8)) & 1) << trial << " " << x;
    }
}

} // namespace
