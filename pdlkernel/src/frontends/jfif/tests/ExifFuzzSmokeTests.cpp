// A fixed, deterministic run of the EXIF fuzz entry on mutated valid segments, and of whole JPEG
// headers carrying them; the libFuzzer target explores further.
#include "frontends/jfif/ExifReader.h"
#include "frontends/jfif/JfifReaders.h"
#include "jfifholder/JfifReaderHolder.h"
#include "frontends/jfif/tests/JpegTestFiles.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace jfiftest;

std::vector<uint8_t> mutate(std::vector<uint8_t> m, std::mt19937& rng)
{
    const int edits = 1 + static_cast<int>(rng() % 6);
    for (int e = 0; e < edits && m.size() > 1; ++e) {
        const size_t at = 1 + rng() % (m.size() - 1);
        switch (rng() % 4) {
        case 0: m[at] ^= static_cast<uint8_t>(1u << (rng() % 8)); break;
        case 1: m[at] = static_cast<uint8_t>(rng()); break;
        case 2: m.resize(at); break;
        default: m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), static_cast<uint8_t>(rng())); break;
        }
    }
    return m;
}

TEST(ExifFuzzSmoke, MutatedSegmentsAreReadSafely)
{
    std::mt19937 rng(38);
    for (const bool big : { false, true }) {
        const std::vector<uint8_t> seg = exifSegment({ big, 300, 1, 200, 3, 2 });
        // The entry takes a byte that chooses the block sizes, then the body (after marker and length).
        std::vector<uint8_t> seed = { 0x07 };
        seed.insert(seed.end(), seg.begin() + 4, seg.end());
        exifFuzzEntry(seed.data(), seed.size());
        for (int round = 0; round < 2000; ++round) {
            const std::vector<uint8_t> m = mutate(seed, rng);
            exifFuzzEntry(m.data(), m.size());
        }
    }
}

TEST(ExifFuzzSmoke, MutatedSegmentsInsideHeadersEndCleanly)
{
    // Whatever the EXIF segment holds, the header ends with a code, fed a byte at a time.
    std::mt19937 rng(7);
    const std::vector<uint8_t> soi = { 0xFF, 0xD8 };
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> seg = exifSegment({ (round & 1) != 0, 300, 1, 300, 1, 2 });
        std::vector<uint8_t> body(seg.begin() + 4, seg.end());
        body = mutate(body, rng);
        seg.resize(4);
        seg.insert(seg.end(), body.begin(), body.end());
        const size_t length = std::min<size_t>(seg.size() - 2, 0xFFFF);
        seg[2] = uint8_t(length >> 8), seg[3] = uint8_t(length);
        std::vector<uint8_t> file = soi;
        file.insert(file.end(), seg.begin(), seg.end());
        file.insert(file.end(), { 0xFF, 0xD9 });
        JfifReaderHolder decoder;
        std::vector<uint8_t> window;
        uint32_t r = 2;
        for (size_t fed = 0; fed < file.size() && r == 2;) {
            window.push_back(file[fed++]);
            uint32_t len = static_cast<uint32_t>(window.size()), tags = 0;
            r = decoder.readHeader(window.data(), len, nullptr, tags);
            window.erase(window.begin(), window.begin() + len);
        }
        EXPECT_NE(r, 0u); // no frame header: never a complete image
    }
}

} // namespace
