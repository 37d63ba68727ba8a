#pragma once
// Code tables of ITU-T T.4 and T.6 (modified Huffman runs, two-dimensional modes) as data, and
// decode tables built from them at compile time.
#include <array>
#include <cstdint>

namespace qz::ccitt {

struct Code {
    uint16_t bits; // right-aligned
    uint8_t length;
};

// Terminating codes 0-63.
inline constexpr Code kWhiteTerm[64] = {
    { 0x35, 8 }, { 0x07, 6 }, { 0x07, 4 }, { 0x08, 4 }, { 0x0B, 4 }, { 0x0C, 4 }, { 0x0E, 4 }, { 0x0F, 4 },
    { 0x13, 5 }, { 0x14, 5 }, { 0x07, 5 }, { 0x08, 5 }, { 0x08, 6 }, { 0x03, 6 }, { 0x34, 6 }, { 0x35, 6 },
    { 0x2A, 6 }, { 0x2B, 6 }, { 0x27, 7 }, { 0x0C, 7 }, { 0x08, 7 }, { 0x17, 7 }, { 0x03, 7 }, { 0x04, 7 },
    { 0x28, 7 }, { 0x2B, 7 }, { 0x13, 7 }, { 0x24, 7 }, { 0x18, 7 }, { 0x02, 8 }, { 0x03, 8 }, { 0x1A, 8 },
    { 0x1B, 8 }, { 0x12, 8 }, { 0x13, 8 }, { 0x14, 8 }, { 0x15, 8 }, { 0x16, 8 }, { 0x17, 8 }, { 0x28, 8 },
    { 0x29, 8 }, { 0x2A, 8 }, { 0x2B, 8 }, { 0x2C, 8 }, { 0x2D, 8 }, { 0x04, 8 }, { 0x05, 8 }, { 0x0A, 8 },
    { 0x0B, 8 }, { 0x52, 8 }, { 0x53, 8 }, { 0x54, 8 }, { 0x55, 8 }, { 0x24, 8 }, { 0x25, 8 }, { 0x58, 8 },
    { 0x59, 8 }, { 0x5A, 8 }, { 0x5B, 8 }, { 0x4A, 8 }, { 0x4B, 8 }, { 0x32, 8 }, { 0x33, 8 }, { 0x34, 8 },
};

inline constexpr Code kBlackTerm[64] = {
    { 0x37, 10 }, { 0x02, 3 }, { 0x03, 2 }, { 0x02, 2 }, { 0x03, 3 }, { 0x03, 4 }, { 0x02, 4 }, { 0x03, 5 },
    { 0x05, 6 }, { 0x04, 6 }, { 0x04, 7 }, { 0x05, 7 }, { 0x07, 7 }, { 0x04, 8 }, { 0x07, 8 }, { 0x18, 9 },
    { 0x17, 10 }, { 0x18, 10 }, { 0x08, 10 }, { 0x67, 11 }, { 0x68, 11 }, { 0x6C, 11 }, { 0x37, 11 }, { 0x28, 11 },
    { 0x17, 11 }, { 0x18, 11 }, { 0xCA, 12 }, { 0xCB, 12 }, { 0xCC, 12 }, { 0xCD, 12 }, { 0x68, 12 }, { 0x69, 12 },
    { 0x6A, 12 }, { 0x6B, 12 }, { 0xD2, 12 }, { 0xD3, 12 }, { 0xD4, 12 }, { 0xD5, 12 }, { 0xD6, 12 }, { 0xD7, 12 },
    { 0x6C, 12 }, { 0x6D, 12 }, { 0xDA, 12 }, { 0xDB, 12 }, { 0x54, 12 }, { 0x55, 12 }, { 0x56, 12 }, { 0x57, 12 },
    { 0x64, 12 }, { 0x65, 12 }, { 0x52, 12 }, { 0x53, 12 }, { 0x24, 12 }, { 0x37, 12 }, { 0x38, 12 }, { 0x27, 12 },
    { 0x28, 12 }, { 0x58, 12 }, { 0x59, 12 }, { 0x2B, 12 }, { 0x2C, 12 }, { 0x5A, 12 }, { 0x66, 12 }, { 0x67, 12 },
};

// Make-up codes for 64, 128, ... 1728 (index = run / 64 - 1).
inline constexpr Code kWhiteMakeup[27] = {
    { 0x1B, 5 }, { 0x12, 5 }, { 0x17, 6 }, { 0x37, 7 }, { 0x36, 8 }, { 0x37, 8 }, { 0x64, 8 }, { 0x65, 8 },
    { 0x68, 8 }, { 0x67, 8 }, { 0xCC, 9 }, { 0xCD, 9 }, { 0xD2, 9 }, { 0xD3, 9 }, { 0xD4, 9 }, { 0xD5, 9 },
    { 0xD6, 9 }, { 0xD7, 9 }, { 0xD8, 9 }, { 0xD9, 9 }, { 0xDA, 9 }, { 0xDB, 9 }, { 0x98, 9 }, { 0x99, 9 },
    { 0x9A, 9 }, { 0x18, 6 }, { 0x9B, 9 },
};

inline constexpr Code kBlackMakeup[27] = {
    { 0x0F, 10 }, { 0xC8, 12 }, { 0xC9, 12 }, { 0x5B, 12 }, { 0x33, 12 }, { 0x34, 12 }, { 0x35, 12 },
    { 0x6C, 13 }, { 0x6D, 13 }, { 0x4A, 13 }, { 0x4B, 13 }, { 0x4C, 13 }, { 0x4D, 13 }, { 0x72, 13 },
    { 0x73, 13 }, { 0x74, 13 }, { 0x75, 13 }, { 0x76, 13 }, { 0x77, 13 }, { 0x52, 13 }, { 0x53, 13 },
    { 0x54, 13 }, { 0x55, 13 }, { 0x5A, 13 }, { 0x5B, 13 }, { 0x64, 13 }, { 0x65, 13 },
};

// Make-up codes shared by both colours for 1792, 1856, ... 2560 (index = run / 64 - 28).
inline constexpr Code kExtendedMakeup[13] = {
    { 0x08, 11 }, { 0x0C, 11 }, { 0x0D, 11 }, { 0x12, 12 }, { 0x13, 12 }, { 0x14, 12 }, { 0x15, 12 },
    { 0x16, 12 }, { 0x17, 12 }, { 0x1C, 12 }, { 0x1D, 12 }, { 0x1E, 12 }, { 0x1F, 12 },
};

inline constexpr Code kEol { 0x001, 12 };

// Two-dimensional mode codes.
inline constexpr Code kPass { 0x1, 4 };
inline constexpr Code kHorizontal { 0x1, 3 };
// Vertical modes for a1 - b1 = -3 .. 3.
inline constexpr Code kVertical[7] = {
    { 0x02, 7 }, { 0x02, 6 }, { 0x02, 3 }, { 0x1, 1 }, { 0x03, 3 }, { 0x03, 6 }, { 0x03, 7 },
};
// Extension 0000001 followed by 3 bits (111 = uncompressed mode).
inline constexpr Code kExtension { 0x01, 7 };

// Run coding: the whole code of a run below kCodedRuns (its make-up code, if any, followed by its
// terminating code) as one bit string of at most 25 bits. Longer runs start with make-up codes of
// 2560.
struct RunCode {
    uint32_t bits; // right-aligned
    uint8_t length;
};

inline constexpr uint32_t kCodedRuns = 2560 + 64;

constexpr std::array<RunCode, kCodedRuns> buildRunCodes(bool black)
{
    std::array<RunCode, kCodedRuns> table {};
    for (uint32_t run = 0; run < kCodedRuns; ++run) {
        const Code term = (black ? kBlackTerm : kWhiteTerm)[run % 64];
        if (run < 64) {
            table[run] = { term.bits, term.length };
            continue;
        }
        const uint32_t index = run / 64;
        const Code makeup = index >= 28 ? kExtendedMakeup[index - 28] : (black ? kBlackMakeup : kWhiteMakeup)[index - 1];
        table[run] = { (uint32_t(makeup.bits) << term.length) | term.bits,
            static_cast<uint8_t>(makeup.length + term.length) };
    }
    return table;
}

inline constexpr auto kWhiteRunCodes = buildRunCodes(false);
inline constexpr auto kBlackRunCodes = buildRunCodes(true);

// Run decoding: a 13-bit look-ahead (most significant bit first) gives the code's run and length.
// run: 0-2560; -1 no code (invalid), -2 EOL (or a zero prefix of one).
struct RunEntry {
    int16_t run;
    uint8_t length;
};

inline constexpr int kLookBits = 13;

constexpr std::array<RunEntry, 1 << kLookBits> buildRunTable(bool black)
{
    std::array<RunEntry, 1 << kLookBits> table {};
    for (auto& e : table)
        e = { -1, 0 };
    auto put = [&table](Code c, int run) {
        const int shift = kLookBits - c.length;
        const int first = c.bits << shift;
        for (int i = 0; i < (1 << shift); ++i)
            table[first + i] = { static_cast<int16_t>(run), c.length };
    };
    for (int i = 0; i < 64; ++i)
        put(black ? kBlackTerm[i] : kWhiteTerm[i], i);
    for (int i = 0; i < 27; ++i)
        put(black ? kBlackMakeup[i] : kWhiteMakeup[i], (i + 1) * 64);
    for (int i = 0; i < 13; ++i)
        put(kExtendedMakeup[i], (i + 28) * 64);
    // Eleven or more zero bits: an EOL (or fill in front of one), never a run.
    for (int i = 0; i < 4; ++i)
        table[i] = { -2, 0 };
    return table;
}

inline constexpr auto kWhiteRuns = buildRunTable(false);
inline constexpr auto kBlackRuns = buildRunTable(true);

// Mode decoding: a 7-bit look-ahead gives the mode and its length.
enum Mode : uint8_t { kModeInvalid, kModePass, kModeHorizontal, kModeVertical, kModeExtension, kModeZero };

struct ModeEntry {
    Mode mode;
    int8_t delta; // vertical: a1 - b1
    uint8_t length;
};

constexpr std::array<ModeEntry, 128> buildModeTable()
{
    std::array<ModeEntry, 128> table {};
    for (auto& e : table)
        e = { kModeInvalid, 0, 0 };
    auto put = [&table](Code c, Mode mode, int delta) {
        const int shift = 7 - c.length;
        for (int i = 0; i < (1 << shift); ++i)
            table[(c.bits << shift) + i] = { mode, static_cast<int8_t>(delta), c.length };
    };
    put(kPass, kModePass, 0);
    put(kHorizontal, kModeHorizontal, 0);
    for (int d = -3; d <= 3; ++d)
        put(kVertical[d + 3], kModeVertical, d);
    put(kExtension, kModeExtension, 0);
    table[0] = { kModeZero, 0, 0 };
    return table;
}

inline constexpr auto kModes = buildModeTable();

} // namespace qz::ccitt
