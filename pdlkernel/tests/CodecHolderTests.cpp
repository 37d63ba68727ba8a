#include "codec/CodecHolder.h"
#include "codec/Predictor.h"

#include <gtest/gtest.h>

#include <array>

#include <sstream>
#include <vector>

namespace {

TEST(CodecHolder, CreationRulesByTypeCode)
{
    qz::CodecHolder h;
    const qz::CompressorParams p;
    const qz::LineGeometry g { 64, 0 };
    struct Row {
        int type;
        int own;  // createOwnBuffers
        int work; // createWithWorkMemory
    };
    const Row rows[] = {
        { 2, 5, 1 }, { 3, 1, 5 }, { 4, 1, 5 }, { 7, 1, 5 }, { 8, 0, 5 /* LZW refuses empty params */ }, { 9, 5, 1 },
        { 10, 4, 4 }, { 11, 0, 0 }, { 1, 0, 0 },
    };
    for (const Row& row : rows) {
        EXPECT_EQ(h.createOwnBuffers(row.type, &p, &g), row.own) << row.type;
        uint32_t size = 0;
        EXPECT_EQ(h.createWithWorkMemory(row.type, &p, &g, size), row.work) << row.type;
    }
    EXPECT_EQ(h.createOwnBuffers(3, &p, nullptr), 5);
    // A failed create leaves the holder empty.
    h.createOwnBuffers(4, &p, &g);
    uint32_t size = 0;
    EXPECT_EQ(h.createWithWorkMemory(3, &p, &g, size), 5);
    EXPECT_TRUE(h.empty());

    h.createOwnBuffers(4, &p, &g);
    std::istringstream in("xxxxxxxx");
    std::ostringstream out;
    EXPECT_EQ(h.compress(&in, &out, 0), 1);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(h.compress(nullptr, &out, 1), 5);
    uint32_t workSize = 7;
    EXPECT_EQ(h.createLZWDecoder(10, 0, 2, {}, workSize), 64u);
    EXPECT_EQ(workSize, 0u);

    // An empty holder decodes nothing.
    qz::CodecHolder none;
    const uint8_t data[4] = { 1, 2, 3, 4 };
    uint32_t consumed = 9, produced = 9;
    EXPECT_EQ(none.decodeBuffer(data, sizeof data, consumed, produced), 128u);
    EXPECT_EQ(consumed, 0u);
    EXPECT_EQ(produced, 0u);
    EXPECT_EQ(none.finishDecoding(produced), 128u);
}

TEST(CodecHolder, DecompressorsByCodeAndSwitchedMidStream)
{
    for (int code = -1; code <= 10; ++code) {
        const qz::CodecHolder h(code);
        EXPECT_EQ(h.code(), code);
        EXPECT_EQ(h.decompressor() != nullptr, (code >= 0 && code <= 7) || code == 9) << code;
        EXPECT_EQ(h.consumed(), 0);
        EXPECT_EQ(h.parameter(), nullptr);
    }
    // Uncompressed rows of 4 bytes into an output of one line: the first row fills it.
    std::vector<uint8_t> out(4, 0);
    qz::ImageDescriptor image;
    image.lineWidthBits = 32, image.bytesPerLine = 4, image.buffer = out.data();
    const uint8_t data[8] = { 1, 2, 3, 4, 5, 6, 7, 8 };
    qz::CodecHolder h(0);
    h.decompressor()->startBlock(8, 2);
    h.decompressor()->setOutput(&image, 1);
    h.decompressor()->setInput(data, 8);
    const uint32_t status = h.decode();
    EXPECT_NE(status & qz::kOutputFull, 0u);
    EXPECT_EQ(h.consumed(), 4);
    EXPECT_EQ(out, (std::vector<uint8_t> { 1, 2, 3, 4 }));
    qz::HwSwDecompressor* const before = h.decompressor();
    // The same code: nothing changes.
    EXPECT_EQ(h.switchCode(0), before->status());
    EXPECT_EQ(h.decompressor(), before);
    // RTL run length from here on: the input where the first left it, the output and the
    // count kept.
    h.switchCode(2);
    ASSERT_NE(h.decompressor(), nullptr);
    EXPECT_NE(h.decompressor(), before);
    EXPECT_EQ(h.code(), 2);
    const qz::HwSwDecompressor::StreamState state = h.decompressor()->streamState();
    EXPECT_EQ(state.in, data + 4);
    EXPECT_EQ(state.inputCount, 4u);
    EXPECT_EQ(state.image, &image);
    EXPECT_EQ(state.lines, 1u);
    EXPECT_EQ(state.room, 0u);
    EXPECT_EQ(state.expectedBytes, 8);
    EXPECT_EQ(h.consumed(), 4);
    // Group 4: the decoder takes the four bytes still held into its own input.
    h.switchCode(7);
    ASSERT_NE(h.decompressor(), nullptr);
    EXPECT_EQ(h.decompressor()->streamState().in, data + 8);
    EXPECT_EQ(h.decompressor()->streamState().image, &image);
    EXPECT_EQ(h.consumed(), 4);
    // A code without a decompressor answers 0, and its decode a data error.
    EXPECT_EQ(h.switchCode(8), 0u);
    EXPECT_EQ(h.decompressor(), nullptr);
    EXPECT_EQ(h.decode(), uint32_t(qz::kDataError));
    EXPECT_EQ(h.consumed(), 4);
}

TEST(Predictor, UndoRows)
{
    uint8_t rgb[] = { 10, 20, 30, 1, 1, 1 };
    qz::predictorUndo(rgb, 2, 3, 8);
    EXPECT_EQ(std::vector<uint8_t>(rgb, rgb + 6), (std::vector<uint8_t> { 10, 20, 30, 11, 21, 31 }));
    uint8_t bits[] = { 0xFF };
    qz::predictorUndo(bits, 8, 1, 1);
    EXPECT_EQ(bits[0], 0xAA);
    uint8_t back[] = { 0xAA };
    qz::predictorDifference(back, 8, 1, 1);
    EXPECT_EQ(back[0], 0xFF);
}

// Every pair of 1-4 components and 1, 2, 4 or 8 bits, on short and longer rows: undoing the
// differences is a running sum per component modulo the sample size, samples packed most
// significant first; the padding bits after the last sample stay as they were; each call starts
// afresh.
TEST(Predictor, EveryComponentCountAndDepth)
{
    uint32_t seed = 17;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u, static_cast<uint8_t>(seed >> 16); };
    // Rows shorter than, as long as and longer than the blocks a vector path takes at once.
    for (uint32_t pixels : { 1u, 5u, 6u, 7u, 13u, 16u, 53u })
        for (uint32_t components = 1; components <= 4; ++components)
            for (uint32_t bits : { 1u, 2u, 4u, 8u }) {
                const uint32_t samples = pixels * components, mask = (1u << bits) - 1;
                const size_t bytes = (size_t(samples) * bits + 7) / 8;
                std::vector<uint8_t> row(bytes);
                for (uint8_t& b : row)
                    b = next();
                auto sample = [&](const std::vector<uint8_t>& r, uint32_t i) {
                    const uint32_t bit = i * bits;
                    return (r[bit / 8] >> (8 - bits - bit % 8)) & mask;
                };
                std::vector<uint8_t> expected = row;
                for (uint32_t i = components; i < samples; ++i) {
                    const uint32_t v = (sample(expected, i) + sample(expected, i - components)) & mask;
                    const uint32_t bit = i * bits, shift = 8 - bits - bit % 8;
                    expected[bit / 8] = static_cast<uint8_t>((expected[bit / 8] & ~(mask << shift)) | (v << shift));
                }
                for (int pass = 0; pass < 2; ++pass) {
                    std::vector<uint8_t> got = row;
                    qz::predictorUndo(got.data(), pixels, components, bits);
                    EXPECT_EQ(got, expected) << components << " components of " << bits << " bits, pass " << pass;
                }
                std::vector<uint8_t> back = expected;
                qz::predictorDifference(back.data(), pixels, components, bits);
                EXPECT_EQ(back, row) << components << " components of " << bits << " bits";
            }
}

} // namespace

namespace {

TEST(RGBDeltaRow, RowsAgainstTheSeed)
{
    qz::CodecHolder h;
    uint32_t work = 0;
    EXPECT_EQ(h.createRGBDeltaRowDecoder(4, 0, 1, work), 64u);
    uint32_t consumed = 0, produced = 0;
    EXPECT_EQ(h.decodeBuffer(nullptr, 0, consumed, produced), 128u);
    ASSERT_EQ(h.createRGBDeltaRowDecoder(4, 0, 2, work), 0u);
    EXPECT_EQ(work, 12u);
    // It is a decompressor of kind 2: rows from memory only, and a row of no pixels refused.
    EXPECT_EQ(h.decoder(), nullptr) << "the LZW slot stays empty";
    {
        qz::RGBDeltaRowDecompressor rgb;
        EXPECT_EQ(rgb.kind(), uint32_t(qz::Decompressor::kRGBDeltaRow));
        uint32_t size = 0;
        EXPECT_EQ(rgb.configure(0, 0, nullptr, size), qz::Decompressor::kBadArgument);
        ASSERT_EQ(rgb.configure(5, 0, nullptr, size), 0u);
        EXPECT_EQ(size, 15u);
        std::istringstream none;
        uint32_t c = 9, q = 9;
        EXPECT_EQ(rgb.decodeStream(none, 4, c, q), qz::Decompressor::kNotSupported);
        EXPECT_EQ(c + q, 0u);
    }
    std::vector<uint8_t> seed(work), out(3 * 4 * 3);
    EXPECT_EQ(h.setDecodeWorkMemory(seed.data(), work - 1), 16u);
    ASSERT_EQ(h.setDecodeWorkMemory(seed.data(), work), 0u);
    ASSERT_EQ(h.setDecodeOutput(out.data(), static_cast<uint32_t>(out.size())), 0u);

    // Literal of two pixels (a full pixel 10, 20, 30 and a delta +1, -1, +2 against a zero seed),
    // then a run of two of the cached colour.
    const uint8_t row1[] = { 0x01, 0x05, 0x0A, 0x0F, 0x87, 0xE1, 0xE0 };
    EXPECT_EQ(h.decodeBuffer(row1, sizeof row1, consumed, produced), 0u);
    EXPECT_EQ(consumed, sizeof row1);
    EXPECT_EQ(produced, 12u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 12),
        (std::vector<uint8_t> { 10, 20, 30, 1, 0, 2, 10, 20, 30, 10, 20, 30 }));
    // An empty row repeats the seed row.
    EXPECT_EQ(h.decodeBuffer(nullptr, 0, consumed, produced), 0u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 12, out.begin() + 24),
        std::vector<uint8_t>(out.begin(), out.begin() + 12));
    // One pixel kept by the offset, one from the seed's next pixel; the buffer is then full.
    const uint8_t row3[] = { 0x48 };
    EXPECT_EQ(h.decodeBuffer(row3, sizeof row3, consumed, produced), 8u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 24, out.begin() + 30), (std::vector<uint8_t> { 10, 20, 30, 10, 20, 30 }));
    // A run that passes the row's end, and a cut-off pixel.
    const uint8_t tooLong[] = { 0xE3 }; // five pixels
    EXPECT_EQ(h.decodeBuffer(tooLong, sizeof tooLong, consumed, produced), 4u);
    const uint8_t cut[] = { 0x00, 0x05 };
    EXPECT_EQ(h.decodeBuffer(cut, sizeof cut, consumed, produced), 4u);

    // After finish a delta is relative to zero and clamped.
    h.finishDecoding(produced);
    h.setDecodeOutput(out.data(), static_cast<uint32_t>(out.size()));
    const uint8_t delta[] = { 0x00, 0xFC, 0x00 }; // literal of one delta pixel: -1, 0, 0
    EXPECT_EQ(h.decodeBuffer(delta, sizeof delta, consumed, produced), 0u);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 3), (std::vector<uint8_t> { 0, 0, 0 }));
}

TEST(RGBDeltaRow, FullPixelWithEqualUpperBitsTakesComponentOnesLastBit)
{
    qz::CodecHolder h;
    uint32_t work = 0;
    h.createRGBDeltaRowDecoder(1, 0, 2, work);
    std::vector<uint8_t> seed(work), out(3);
    h.setDecodeWorkMemory(seed.data(), work);
    h.setDecodeOutput(out.data(), 3);
    // Components 0x41, 0x41, 0x41: upper seven bits 0x20 in all three.
    const uint8_t row[] = { 0x00, 0x20, 0xA0, 0xA0 };
    uint32_t consumed = 0, produced = 0;
    h.decodeBuffer(row, sizeof row, consumed, produced);
    EXPECT_EQ(out, (std::vector<uint8_t> { 0x41, 0x41, 0x41 }));
}

// The extension forms: an offset grown by extension bytes, a run whose count grows after its
// pixel, and a literal of the west pixel and read pixels in batches.
TEST(RGBDeltaRow, ExtensionBytesAndBatches)
{
    const uint32_t width = 300;
    qz::CodecHolder h;
    uint32_t work = 0;
    ASSERT_EQ(h.createRGBDeltaRowDecoder(width, 0, 2, work), 0u);
    std::vector<uint8_t> seed(work), out(3 * width * 3);
    ASSERT_EQ(h.setDecodeWorkMemory(seed.data(), work), 0u);
    ASSERT_EQ(h.setDecodeOutput(out.data(), static_cast<uint32_t>(out.size())), 0u);
    auto pixels = [&](size_t row) {
        std::vector<std::array<uint8_t, 3>> p(width);
        for (size_t x = 0; x < width; ++x)
            p[x] = { out[(row * width + x) * 3], out[(row * width + x) * 3 + 1], out[(row * width + x) * 3 + 2] };
        return p;
    };
    const std::array<uint8_t, 3> zero { 0, 0, 0 }, c1 { 10, 20, 30 }, c2 { 40, 50, 60 };
    uint32_t consumed = 0, produced = 0;

    // Run of source 0 after 3 + 255 + 5 = 263 seed pixels; count 7 + 10, so 19 pixels.
    const uint8_t runRow[] = { 0x9F, 0xFF, 0x05, 0x05, 0x0A, 0x0F, 0x0A };
    ASSERT_EQ(h.decodeBuffer(runRow, sizeof runRow, consumed, produced), 0u);
    EXPECT_EQ(consumed, sizeof runRow);
    auto first = pixels(0);
    for (size_t x = 0; x < width; ++x)
        ASSERT_EQ(first[x], x >= 263 && x < 282 ? c1 : zero) << x;

    // Literal of source west after 264 seed pixels: the west pixel, 7 delta pixels of 0 against the
    // seed, then an extension byte of 2 and two full pixels.
    std::vector<uint8_t> literal = { 0x3F, 0xFF, 0x06 };
    for (int i = 0; i < 7; ++i)
        literal.insert(literal.end(), { 0x80, 0x00 });
    literal.push_back(0x02);
    for (int i = 0; i < 2; ++i)
        literal.insert(literal.end(), { 0x14, 0x19, 0x1E });
    ASSERT_EQ(h.decodeBuffer(literal.data(), static_cast<uint32_t>(literal.size()), consumed, produced), 0u);
    auto second = pixels(1);
    for (size_t x = 0; x < width; ++x) {
        const std::array<uint8_t, 3> want = x == 272 || x == 273 ? c2 : x >= 263 && x < 282 ? c1 : zero;
        ASSERT_EQ(second[x], want) << x;
    }
}

} // namespace
