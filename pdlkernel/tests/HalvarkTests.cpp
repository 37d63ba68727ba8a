#include "TiffTestFiles.h"
#include "codec/HalvarkCodec.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using pktest::bytesOf;

std::vector<uint8_t> encodeLines(bool rgb, uint32_t width, const std::vector<std::vector<uint8_t>>& lines)
{
    std::vector<uint8_t> out;
    if (rgb) {
        qz::Halvark24bCompressor c(width);
        for (const auto& l : lines)
            c.compressLine(l.data(), out);
    } else {
        qz::Halvark8bCompressor c(width);
        for (const auto& l : lines)
            c.compressLine(l.data(), out);
    }
    return out;
}

TEST(Halvark, SmallBlocksGiveKnownCodes)
{
    struct Row {
        const char* name;
        bool rgb;
        uint32_t width;
        std::vector<std::vector<uint8_t>> lines;
        std::vector<uint8_t> blocks;
    };
    const Row rows[] = {
        { "white run of 4", false, 4, { bytesOf({ 255, 255, 255, 255 }) },
            bytesOf({ 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x94, 0, 0, 0, 0 }) },
        { "run, literal, run of f", false, 4, { bytesOf({ 255, 255, 10, 10 }) },
            bytesOf({ 0x00, 0x01, 0x80, 0x02, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0xA7, 0, 0, 0, 0 }) },
        { "24-bit literal and run of f", true, 3, { bytesOf({ 48, 32, 16, 48, 32, 16, 48, 32, 16 }) },
            bytesOf({ 0x00, 0x01, 0x10, 0x20, 0x30, 0, 0, 0, 0x00, 0x01, 0xED, 0x00, 0, 0, 0, 0 }) },
        { "one pixel", false, 1, { bytesOf({ 3 }) },
            bytesOf({ 0x00, 0x01, 0xC0, 0x00, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x20, 0, 0, 0, 0 }) },
        { "repeat detection", false, 14,
            { std::vector<uint8_t>(14, 255), bytesOf({ 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16 }) },
            bytesOf({ 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x80, 0xB6, 0, 0, 0, 0, //
                0x00, 0x01, 0xA1, 0x02, 0x00, 0xF0, 0, 0, 0x00, 0x01, 0x30, 0x38, 0, 0, 0, 0 }) },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(encodeLines(row.rgb, row.width, row.lines), row.blocks) << row.name;
    }
    // The escape raised the repeat count for the lines after it.
    qz::Halvark8bCompressor c(14);
    std::vector<uint8_t> out;
    for (const auto& l : rows[4].lines)
        c.compressLine(l.data(), out);
    EXPECT_EQ(c.repeatCount(), 2u);
}

// Runs at the edges of the length codes: base-2 digits for 8-bit runs (15 and 30 are four digits),
// base-4 digits for 24-bit line runs (85 and 340 four, 341 five); each block decodes back.
TEST(Halvark, RunLengthsAtTheDigitEdges)
{
    struct Row {
        bool rgb;
        uint32_t width;
        std::vector<uint8_t> commands; // the command part after its header, filler included
    };
    const Row rows[] = {
        { false, 15, bytesOf({ 0x40, 0x92, 0, 0, 0, 0 }) }, // codes 4 4 4 4, end
        { false, 30, bytesOf({ 0xD0, 0xB6, 0, 0, 0, 0 }) }, // codes 5 5 5 5, end
        { true, 85, bytesOf({ 0x88, 0x88, 0, 0, 0, 0 }) },  // nibbles 8 8 8 8, end
        { true, 340, bytesOf({ 0xBB, 0xBB, 0, 0, 0, 0 }) }, // nibbles 11 11 11 11, end
        { true, 341, bytesOf({ 0x88, 0x88, 0x80, 0, 0, 0 }) },
    };
    for (const Row& row : rows) {
        const std::vector<uint8_t> white(size_t(row.width) * (row.rgb ? 3 : 1), 255);
        const std::vector<uint8_t> out = encodeLines(row.rgb, row.width, { white });
        std::vector<uint8_t> want = bytesOf({ 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01 });
        want.insert(want.end(), row.commands.begin(), row.commands.end());
        EXPECT_EQ(out, want) << (row.rgb ? "24-bit " : "8-bit ") << row.width;
        std::vector<uint8_t> back(white.size(), 0);
        size_t used = 0;
        qz::Halvark8bDecompressor d8(row.width);
        qz::Halvark24bDecompressor d24(row.width);
        const int r = row.rgb ? static_cast<int>(d24.decodeLine(out.data(), out.size(), used, back.data()))
                              : static_cast<int>(d8.decodeLine(out.data(), out.size(), used, back.data()));
        EXPECT_EQ(r, 0);
        EXPECT_EQ(back, white);
        EXPECT_EQ(used, out.size());
    }
}

// 24-bit commands worked out by hand: a literal, a delta whose three ranks land in the interleaved
// bits (r1 = 1, r0 = 1, r2 = 4 give d = 0x209, three data nibbles), a run of f; on the next line
// pixels from the line above one position to the right (nibble 7) and to the left (nibble 6), and a
// copy run (nibble 8).
TEST(Halvark, TwentyFourBitDeltaAndNeighbourCommands)
{
    const std::vector<uint8_t> a = bytesOf({ 48, 32, 16 }), b = bytesOf({ 50, 33, 15 });
    auto line = [](std::initializer_list<std::vector<uint8_t>> pixels) {
        std::vector<uint8_t> l;
        for (const auto& p : pixels)
            l.insert(l.end(), p.begin(), p.end());
        return l;
    };
    const std::vector<std::vector<uint8_t>> lines = { line({ a, b, b }), line({ b, a, b }) };
    const std::vector<uint8_t> want = bytesOf({ 0x00, 0x01, 0x10, 0x20, 0x30, 0x20, 0x90, 0x00, //
        0x00, 0x01, 0xE3, 0xC0, 0, 0, 0, 0, //
        0x00, 0x01, 0, 0, 0, 0, 0, 0, //
        0x00, 0x01, 0x76, 0x80, 0, 0, 0, 0 });
    const std::vector<uint8_t> out = encodeLines(true, 3, lines);
    EXPECT_EQ(out, want);
    qz::Halvark24bDecompressor d(3);
    size_t at = 0;
    for (const auto& l : lines) {
        std::vector<uint8_t> back(9, 0);
        size_t used = 0;
        ASSERT_EQ(static_cast<int>(d.decodeLine(want.data() + at, want.size() - at, used, back.data())), 0);
        EXPECT_EQ(back, l);
        at += used;
    }
    EXPECT_EQ(at, want.size());
}

TEST(Halvark, LiteralFollowedByTwoRanksUsesCodeTwo)
{
    // Literal 100, then 99: rank 2 from 100.
    const auto out = encodeLines(false, 2, { bytesOf({ 100, 99 }) });
    // Commands: literal count (code 1), single delta of rank 2 as code 2; end mark.
    ASSERT_GE(out.size(), 16u);
    const uint16_t word = static_cast<uint16_t>(out[8 + 2] | (out[8 + 3] << 8));
    EXPECT_EQ(word >> 10, 0b001010); // codes 1, 2
}

// Random images (with runs, repeats of the line above and upsampled pixels) round trip.
TEST(Halvark, RoundTripsRandomImages)
{
    std::mt19937 rng(1234);
    for (bool rgb : { false, true }) {
        for (int image = 0; image < 12; ++image) {
            const uint32_t width = 1 + rng() % 300;
            const uint32_t height = 1 + rng() % 20;
            const uint32_t bpp = rgb ? 3 : 1;
            std::vector<std::vector<uint8_t>> lines;
            for (uint32_t y = 0; y < height; ++y) {
                std::vector<uint8_t> l(width * bpp);
                const int mode = static_cast<int>(rng() % 5);
                for (uint32_t i = 0; i < l.size(); ++i) {
                    switch (mode) {
                    case 0: l[i] = static_cast<uint8_t>(rng()); break;
                    case 1: l[i] = static_cast<uint8_t>(i / bpp / 3 * 2 + y); break; // upsampled ramp
                    case 2: l[i] = y > 0 && rng() % 8 ? lines[y - 1][i] : static_cast<uint8_t>(rng() % 4 + 250); break;
                    case 3: l[i] = rng() % 3 ? 255 : static_cast<uint8_t>(rng()); break;
                    default: l[i] = static_cast<uint8_t>((i / bpp / 7) % 2 ? 128 + (rng() % 3) : 255); break;
                    }
                }
                lines.push_back(l);
            }
            const std::vector<uint8_t> stream = encodeLines(rgb, width, lines);
            size_t at = 0;
            qz::Halvark8bDecompressor d8(width);
            qz::Halvark24bDecompressor d24(width);
            for (uint32_t y = 0; y < height; ++y) {
                std::vector<uint8_t> got(width * bpp);
                size_t used = 0;
                const auto r = rgb ? static_cast<int>(d24.decodeLine(stream.data() + at, stream.size() - at, used, got.data()))
                                   : static_cast<int>(d8.decodeLine(stream.data() + at, stream.size() - at, used, got.data()));
                ASSERT_EQ(r, 0) << "rgb " << rgb << " image " << image << " line " << y;
                ASSERT_EQ(got, lines[y]) << "rgb " << rgb << " image " << image << " line " << y;
                ASSERT_EQ(used % 8, 0u);
                at += used;
            }
            EXPECT_EQ(at, stream.size());
        }
    }
}

TEST(Halvark, DecoderRefusesBlocksThatDoNotFitTheLine)
{
    const auto four = bytesOf({ 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x94, 0, 0, 0, 0 });
    struct Row {
        uint32_t width;
        std::vector<uint8_t> block;
        int result;
    };
    auto noEndMark = four;
    noEndMark[11] = 0x95; // a fifth bit where the end mark belongs
    const Row rows[] = {
        { 4, four, 0 },
        { 3, four, 512 },  // one pixel more than the width
        { 4, noEndMark, 512 },
        { 4, std::vector<uint8_t>(four.begin(), four.begin() + 12), 1 }, // incomplete block
    };
    for (const Row& row : rows) {
        qz::Halvark8bDecompressor d(row.width);
        std::vector<uint8_t> line(row.width);
        size_t used = 0;
        EXPECT_EQ(static_cast<int>(d.decodeLine(row.block.data(), row.block.size(), used, line.data())), row.result)
            << row.width;
        if (row.result == 0) {
            EXPECT_EQ(line, std::vector<uint8_t>(4, 255));
        }
        if (row.result == 512) {
            EXPECT_EQ(used, 16u); // a corrupt block counts as read
        }
    }
}

TEST(Halvark, LongLiteralRunsStayWhole)
{
    // 600 pixels that no delta reaches: one literal run longer than 250.
    std::vector<uint8_t> line(600);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = static_cast<uint8_t>((i % 2) ? 0 : 128 + (i % 64));
    const auto stream = encodeLines(false, 600, { line });
    qz::Halvark8bDecompressor d(600);
    std::vector<uint8_t> got(600);
    size_t used = 0;
    ASSERT_EQ(d.decodeLine(stream.data(), stream.size(), used, got.data()), qz::Halvark8bDecompressor::kDone);
    EXPECT_EQ(got, line);
}

} // namespace
