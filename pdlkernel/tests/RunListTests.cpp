/*
 * Checks how the runs of a bilevel line are found, stored and read back, and how a line is painted
 * again from its colour changes. A RunScanner turns packed pixels, high bit first and a set bit
 * black, into lengths that alternate from white; a RunList keeps such lengths in memory it is
 * given or allocates. The scanner is held against fixed rows and a plain walk over the pixels, the
 * list against the runs put into it. Random lines come from fixed seeds, so a failing trial can be
 * repeated.
 */
#include "codec/CcittLine.h"
#include "codec/RunList.h"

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
    // The reads above moved the list's position, so it must return to the start before the puts,
    // and again before the runs are read back.
    list.rewind();
    const uint32_t runs[] = { 14, 15, 254, 255, 65534, 65535 };
    for (uint32_t r : runs)
        list.put(r);
    // A run leaves one nibble here, high nibble first: 14 is stored as E, while the five runs from
    // 15 up leave F, the escape to a wider array. Six runs fill three bytes.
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
    // A line that begins black has a first white run of 0: 0x80 over 8 pixels gives 0, 1, 7. Later
    // runs are at least 1, so 0 can end the loop below.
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
        // The mixed filler makes a byte the painter leaves untouched differ from a solid white or
        // black one.
        std::vector<uint8_t> painted(bytes, 0x5A);
        qz::ccitt::paintChanges(changes.data(), count + 2, width, painted.data());
        for (uint32_t x = 0; x < width; ++x)
            ASSERT_EQ((painted[x / 8] >> (7 - x % 8)) & 1, (line[x / 8] >> (7 - x % 8)) & 1) << trial << " " << x;
    }
}

// Against a bit-by-bit walk: random lines at every alignment, long uniform stretches that the
// scanner skips a byte or a word at a time, and stray bits past the width in the last byte.
TEST(RunScanner, RunsMatchABitWalk)
{
    std::mt19937 rng(11);
    std::vector<uint8_t> storage(800);
    for (int trial = 0; trial < 400; ++trial) {
        const uint32_t width = 1 + rng() % 5000;
        const size_t offset = rng() % 4;
        const uint32_t bytes = (width + 7) / 8;
        if (bytes + offset > storage.size())
            continue;
        uint8_t* line = storage.data() + offset;
        for (uint32_t i = 0; i < bytes;) {
            const uint8_t fill = rng() % 3 == 0 ? static_cast<uint8_t>(rng()) : (rng() % 2 ? 0x00 : 0xFF);
            for (uint32_t k = rng() % 40 + 1; k && i < bytes; --k)
                line[i++] = rng() % 8 ? fill : static_cast<uint8_t>(rng());
        }
        // Width 13 leaves 3 spare bits, mask 7. Setting some of them shows that the scanner stops
        // at the width.
        if (width % 8)
            line[bytes - 1] |= static_cast<uint8_t>(rng() & ((1u << (8 - width % 8)) - 1));
        std::vector<uint32_t> expected;
        uint32_t colour = 0, length = 0;
        for (uint32_t x = 0; x < width; ++x) {
            const uint32_t bit = (line[x / 8] >> (7 - x % 8)) & 1;
            if (bit != colour) {
                expected.push_back(length);
                colour = bit;
                length = 0;
            }
            ++length;
        }
        expected.push_back(length);

        qz::RunScanner s;
        s.start(line, width);
        std::vector<uint32_t> got = { s.firstWhiteRun() };
        uint32_t sum = got[0];
        // The sum ends the loop, so a 0 returned too early lands in the list and fails the
        // comparison. The size limit stops a scanner that never reaches the width: a line has at
        // most width + 1 runs, a white 0 and single pixels.
        while (sum < width && got.size() <= width + 1) {
            got.push_back(s.nextRun());
            sum += got.back();
        }
        EXPECT_EQ(s.nextRun(), 0u) << trial;
        ASSERT_EQ(got, expected) << "trial " << trial << " width " << width << " offset " << offset;
    }
}

// Lines written and read back: the arrays sized for a width hold any line of that width, the
// worst cases for each escape included.
TEST(RunList, LinesOfAWidthFitTheirArrays)
{
    const uint32_t width = 70000;
    const std::vector<std::vector<uint32_t>> lines = {
        std::vector<uint32_t>(width, 1),       // one nibble a pixel
        std::vector<uint32_t>(width / 15, 15), // a byte escape every 15 pixels
        std::vector<uint32_t>(width / 255, 255),
        { 65535, width - 65535 },
        { 0, width, 0, 0, 0 },
    };
    // The 8 extra bytes are a guard: attach is told only the computed size, and the filler there
    // must survive the puts.
    std::vector<uint8_t> memory(qz::RunList::sizeFor(width) + 8, 0xA5);
    for (const auto& runs : lines) {
        std::fill(memory.begin(), memory.end(), 0xA5);
        qz::RunList list;
        ASSERT_EQ(list.attach(width, memory.data(), qz::RunList::sizeFor(width)), 1);
        for (uint32_t r : runs)
            list.put(r);
        list.rewind();
        for (size_t i = 0; i < runs.size(); ++i)
            ASSERT_EQ(list.get(), runs[i]) << runs.size() << " runs, run " << i;
        for (size_t i = qz::RunList::sizeFor(width); i < memory.size(); ++i)
            EXPECT_EQ(memory[i], 0xA5) << "byte " << i << " past the arrays";
    }
}

} // namespace
