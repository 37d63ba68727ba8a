// A fixed, deterministic run of every decoder's fuzz entry on mutated valid streams; the libFuzzer
// targets (fuzz/, built with clang and -DQEL_BUILD_FUZZ=ON) explore further.
#include "CodecTestSupport.h"
#include "DecoderFuzz.h"
#include "TiffTestFiles.h"
#include "codec/HalvarkCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace {

using namespace pktest;

// Puts the four-byte header that the line decoder entry reads in front of the stream: width minus
// one with the low byte first, lines minus one in a single byte, then a fixed 13. A width of 120
// and 12 lines give 119, 0, 11, 13. The line count must be 1 to 256 to fit.
std::vector<uint8_t> withGeometry(uint32_t width, uint32_t lines, const std::vector<uint8_t>& stream)
{
    std::vector<uint8_t> v = { static_cast<uint8_t>((width - 1) & 0xFF), static_cast<uint8_t>((width - 1) >> 8),
        static_cast<uint8_t>(lines - 1), 13 };
    v.insert(v.end(), stream.begin(), stream.end());
    return v;
}

// Runs the intact seed once, then 400 damaged copies. Nothing is compared: a failure shows as a
// crash, a hang or a sanitizer report.
void mutateAndRun(const std::vector<uint8_t>& seed, const std::function<void(const uint8_t*, size_t)>& entry)
{
    // The constant seed makes each run produce the same mutations, so a failure can be repeated.
    std::mt19937 rng(77);
    entry(seed.data(), seed.size());
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> m = seed;
        const int edits = 1 + static_cast<int>(rng() % 8);
        for (int e = 0; e < edits && !m.empty(); ++e) {
            // Offsets start at 4 so that edits mostly spare the header. The max avoids a modulo by
            // zero when just four bytes are left, and the min calls below pull the offset back
            // inside the vector.
            const size_t at = 4 + rng() % std::max<size_t>(1, m.size() - 4);
            switch (rng() % 4) {
            case 0: m[std::min(at, m.size() - 1)] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
            case 1: m[std::min(at, m.size() - 1)] = static_cast<uint8_t>(rng()); break;
            case 2: m.resize(std::min(at, m.size())); break;
            default: m.insert(m.begin() + static_cast<std::ptrdiff_t>(std::min(at, m.size())), static_cast<uint8_t>(rng())); break;
            }
        }
        entry(m.data(), m.size());
    }
}

TEST(FuzzSmoke, LineDecodersSurviveMutatedStreams)
{
    const uint32_t width = 120, lines = 12;
    const std::vector<uint8_t> bilevel = bilevelPage(width, lines, 3);
    std::vector<uint8_t> grey(width * lines);
    // Each seventh byte holds the low byte of its index and the rest are zero, which gives the
    // run-based encoders short runs with breaks between them.
    for (size_t i = 0; i < grey.size(); ++i)
        grey[i] = static_cast<uint8_t>(i % 7 ? 0 : i);
    struct Row {
        int code;
        std::vector<uint8_t> stream;
        uint32_t width;
    };
    const Row rows[] = {
        { 0, grey, width },
        { 1, encode(qz::kCompressionCCITTRLE, params(), { width, 0 }, bilevel, lines), width },
        { 2, { 3, 7, 200, 1, 0, 9 }, width },
        { 3, encode(qz::kCompressionPackBits, params(), { width * 8, 0 }, grey, lines), width },
        { 4, encode(qz::kCompressionSeedrow, params(), { width * 8, 0 }, grey, 1), width },
        { 5, encode(qz::kCompressionG3, params(1, 0), { width, 0 }, bilevel, lines), width },
        { 6, encode(qz::kCompressionG3, params(4, 0), { width, 0 }, bilevel, lines), width },
        { 7, encode(qz::kCompressionG4, params(), { width, 0 }, bilevel, lines), width },
        { 9, encode(qz::kCompressionLZW, params(1, 1, 8, 1, 4096), { width * 8, 0 }, grey, lines), width },
    };
    // The trace names the decoder code, as the mutation loop itself reports nothing.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        mutateAndRun(withGeometry(row.width, lines, row.stream),
            [&](const uint8_t* d, size_t n) { pkfuzz::fuzzLineDecoder(row.code, d, n); });
    }
}

TEST(FuzzSmoke, HalvarkDecodersSurviveMutatedBlocks)
{
    for (bool rgb : { false, true }) {
        const uint32_t width = 50;
        std::vector<uint8_t> stream;
        std::vector<uint8_t> line(width * (rgb ? 3 : 1));
        qz::Halvark8bCompressor c8(width);
        qz::Halvark24bCompressor c24(width);
        // One compressor takes all six lines in order and appends them to the same stream. Bytes
        // come in groups of four equal values, shifted by one group on each line.
        for (int y = 0; y < 6; ++y) {
            for (size_t i = 0; i < line.size(); ++i)
                line[i] = static_cast<uint8_t>((i / 4 + y) * 37);
            rgb ? c24.compressLine(line.data(), stream) : c8.compressLine(line.data(), stream);
        }
        // This entry's header is two bytes, width minus one with the low byte first, here 49 and
        // 0; no line count is sent.
        std::vector<uint8_t> seed = { static_cast<uint8_t>(width - 1), 0 };
        seed.insert(seed.end(), stream.begin(), stream.end());
        mutateAndRun(seed, [&](const uint8_t* d, size_t n) { pkfuzz::fuzzHalvark(rgb, d, n); });
    }
}

} // namespace
