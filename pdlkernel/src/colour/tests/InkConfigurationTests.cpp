#include "colour/InkConfiguration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

struct Read {
    int result;
    std::string printed;
};

Read readText(InkConfiguration& config, const std::string& text)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), f);
    std::rewind(f);
    testing::internal::CaptureStdout();
    const int r = config.readInkConfiguration(f);
    std::fflush(stdout);
    Read out { r, testing::internal::GetCapturedStdout() };
    std::fclose(f);
    return out;
}

int count(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

const std::string kA = "[Config] Error while reading the configuration file: '";
const std::string kB = "Error while reading the pdl configuration file: '";

} // namespace

TEST(InkConfiguration, NumberFields)
{
    const struct {
        const char* text;
        uint16_t value;
        bool trailing;
    } rows[] = {
        { "256", 256, false },
        { " \t((4) ) ", 4, false },
        { "40x", 40, true },
        { "", 0, false },
        { "abc", 0, true },
        { "65537", 1, false }, // 16-bit arithmetic wraps
        { "12, 13", 12, true },
    };
    for (const auto& row : rows) {
        bool trailing = !row.trailing;
        EXPECT_EQ(readNumberField(row.text, trailing), row.value) << row.text;
        EXPECT_EQ(trailing, row.trailing) << row.text;
    }
}

// Single-number keys: case, prefixes, clamping and the two messages.
TEST(InkConfiguration, SingleNumberLines)
{
    const struct {
        const char* text;
        int inkCount, samples, rate;
        int messagesA, messagesB;
    } rows[] = {
        { "SAMPLES NUMBER: 256\n", 9, 256, 9, 0, 0 },
        { "samples number 256\n", 9, 9, 9, 1, 0 }, // no ':' and no key starts so
        { "samples number\n", 9, 0, 9, 1, 0 }, // a prefix of the key: sets 0
        { "under color removal rate: 250\n", 9, 9, 100, 0, 0 },
        { "under color removal rate: 40x\n", 9, 9, 40, 0, 1 },
        { "Inking functions number: (4)\r\n", 4, 9, 9, 0, 0 },
        { "Inking functions number: 4 inks\n", 4, 9, 9, 1, 0 },
        { " \t \n", 0, 9, 9, 1, 0 }, // blanks only: an empty key, a prefix of the first key
        { ": 12\n", 9, 9, 9, 1, 0 },
        { "# comment\n\n\nunknown key: 3\n", 9, 9, 9, 0, 0 },
    };
    for (const auto& row : rows) {
        InkConfiguration config;
        // Start from known values so that untouched fields show.
        ASSERT_EQ(readText(config, "Inking functions number: 9\nsamples number: 9\nunder color removal rate: 9\n").result, 1);
        const Read r = readText(config, row.text);
        EXPECT_EQ(r.result, 1) << row.text;
        EXPECT_EQ(config.inkCount(), row.inkCount) << row.text;
        EXPECT_EQ(config.samplesNumber(), row.samples) << row.text;
        EXPECT_EQ(config.underColorRemovalRate(), row.rate) << row.text;
        EXPECT_EQ(count(r.printed, kA), row.messagesA) << row.text << r.printed;
        EXPECT_EQ(count(r.printed, kB), row.messagesB) << row.text << r.printed;
    }
}

// A complete file as the ink generator wants it.
TEST(InkConfiguration, ConformingFile)
{
    // Ink r lays i x 257 - r at level i > 0; the first list starts on the key's line; lists run
    // over lines of 16 values.
    std::string text = "# inks\nInking functions number: 4\nsamples number: 256\nInking functions table: ";
    for (int r = 0; r < 4; ++r) {
        text += "(";
        for (int i = 0; i < 256; ++i)
            text += std::to_string(i ? i * 257 - r : 0) + (i == 255 ? ")\n" : i % 16 == 15 ? ",\n" : ", ");
    }
    text += "black ink usage table: (";
    for (int i = 0; i < 256; ++i)
        text += std::to_string(i == 7 ? 300 : i) + (i == 255 ? ")\n" : i % 16 == 15 ? ",\n" : ",");
    text += "under color removal rate: 50\n";
    InkConfiguration config;
    const Read read = readText(config, text);
    ASSERT_EQ(read.result, 1);
    EXPECT_EQ(read.printed, "");
    ASSERT_NE(config.functions(), nullptr);
    EXPECT_EQ(config.functionSamples(), 256);
    for (int r = 0; r < 4; ++r) {
        EXPECT_EQ(config.functions()[r][0], 0) << r;
        EXPECT_EQ(config.functions()[r][1], 257 - r) << r;
        EXPECT_EQ(config.functions()[r][255], 65535 - r) << r;
    }
    EXPECT_EQ(config.blackInkUsage()[7], 44); // 300 kept as its low 8 bits
    EXPECT_EQ(config.blackInkUsage()[255], 255);
    EXPECT_EQ(config.underColorRemovalRate(), 50);
}

// Lists spread over lines, two lists on a line, and lines that break a list.
TEST(InkConfiguration, ListsAcrossLines)
{
    InkConfiguration config;
    const Read r = readText(config,
        "Inking functions number: 2\nsamples number: 3\n"
        "Inking functions table: (1, 2, 3), (4, 5, 6)\n"
        "7, 8\n"
        "black ink usage table: (9,\n"
        "x\n");
    ASSERT_EQ(r.result, 1);
    uint16_t* const* f = config.functions();
    EXPECT_EQ(f[0][0], 1);
    EXPECT_EQ(f[0][1], 2);
    EXPECT_EQ(f[0][2], 3);
    // The rest of the first line becomes the second list's first piece: 4 with trailing text.
    EXPECT_EQ(f[1][0], 4);
    EXPECT_EQ(f[1][1], 7);
    EXPECT_EQ(f[1][2], 8);
    EXPECT_EQ(count(r.printed, kB), 3) << r.printed; // the rest, its trailing text, the one-character line
    EXPECT_EQ(config.blackInkUsage()[0], 9);
    EXPECT_EQ(config.blackInkUsage()[1], 0); // skipped after the one-character line
}

// Files that end or go wrong inside a table, or size tables from odd counts: nothing is read
// or written outside the arrays and the reader ends normally.
TEST(InkConfiguration, MalformedTables)
{
    const char* files[] = {
        "Inking functions number: 4\nsamples number: 256\nInking functions table: (1, 2\n",
        "Inking functions table: (1, 2, 3)\n", // counts never given
        "Inking functions number: 0\nsamples number: 0\nInking functions table: (1)\nblack ink usage table: (1)\n",
        "Inking functions number: 2\nsamples number: 2\nInking functions table: ,,,\n,,\n\n(1,2)\n",
        "Inking functions number: 1\nsamples number: 65535\nInking functions table: (1, 2)\n",
        "samples number: 4\nblack ink usage table: (1,2,3,4,5,6,7)\nsamples number: 2000\n",
        "Inking functions number: 300\nsamples number: 2\nInking functions table: (1,2)\n(3,4)\n",
        "\x01\x02\xff:\xfe garbage\n:::\n((((\n",
    };
    for (const char* text : files) {
        InkConfiguration config;
        EXPECT_EQ(readText(config, text).result, 1) << text;
        if (uint16_t** f = config.functions()) {
            // The hand-over keeps to the arrays: at least four entries of at least 256 values.
            for (int r = 0; r < config.inkCount() && r < 4; ++r)
                EXPECT_LE(f[r][255], 65535);
        }
        if (config.blackInkUsage()) {
            EXPECT_LE(config.blackInkUsage()[255], 255);
        }
    }
    // A line longer than the reader's buffer continues as the next line.
    InkConfiguration config;
    const std::string longLine = "samples number: 12" + std::string(1100, ' ') + "x\nunder color removal rate: 7\n";
    EXPECT_EQ(readText(config, longLine).result, 1);
    EXPECT_EQ(config.samplesNumber(), 12);
    EXPECT_EQ(config.underColorRemovalRate(), 7);
}

TEST(InkConfiguration, CommentsOnly)
{
    InkConfiguration config;
    const Read r = readText(config, "# a\n\n#b: 4\n");
    EXPECT_EQ(r.result, 1);
    EXPECT_EQ(r.printed, "");
    EXPECT_EQ(config.functions(), nullptr);
    EXPECT_EQ(config.blackInkUsage(), nullptr);
}

// Files stitched from the format's own pieces at random (fixed seed): whatever the order of
// keys, counts and lists, the reader ends normally and stays inside what it allocated.
TEST(InkConfiguration, ShuffledPiecesStayInside)
{
    const char* pieces[] = { "Inking functions number: ", "samples number: ", "Inking functions table: ",
        "black ink usage table: ", "under color removal rate: ", "(", ")", ",", ", ", "0", "7", "255", "256", "300",
        "65535", "99999", "\n", "\n", "\r\n", " ", "\t", "#", ":", "x" };
    uint32_t state = 12345;
    auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    for (int file = 0; file < 300; ++file) {
        std::string text;
        const uint32_t count = 20 + next() % 200;
        for (uint32_t i = 0; i < count; ++i)
            text += pieces[next() % (sizeof pieces / sizeof *pieces)];
        InkConfiguration config;
        ASSERT_EQ(readText(config, text).result, 1) << text;
        uint16_t** f = config.functions();
        for (int r = 0; f && r < 4; ++r) {
            if (f[r]) {
                ASSERT_LE(f[r][std::max<int>(config.functionSamples(), 256) - 1], 65535);
            }
        }
    }
}
