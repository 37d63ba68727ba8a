#include "CodecTestSupport.h"
#include "TiffTestFiles.h"
#include "codec/HwSwDecompressor.h"
#include "codec/CcittDecompressors.h"
#include "codec/CodecHolder.h"
#include "codec/LZWDecompressor.h"
#include "framework/CBA_BaseComponent.h"
#include "frontend/QuorbAutomate.h"
#include "framework/IMemoryManager.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include <functional>
#include <iterator>
#include <memory>
#include <random>

namespace {

using namespace pktest;
// The code entries and the window behind the input area and the three tables.
constexpr uint32_t kFast = qz::LZWDecompressor::kFastWork;

struct Decoded {
    std::vector<uint8_t> pixels;
    uint32_t status { 0 };
    uint32_t linesDone { 0 };
};

// Drives one member over a strip or tile as a front-end does: output bound, block started, input
// handed over in pieces of the given size, decode called while the status is 0.
Decoded decodePiece(int code, const std::vector<uint8_t>& data, uint32_t widthBits, uint32_t lines,
    size_t chunk, uint32_t predictor = 1, uint32_t colors = 1, uint32_t bits = 8)
{
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(code));
    Decoded result;
    const uint32_t bpl = (widthBits + 7) / 8;
    result.pixels.assign(size_t(bpl) * lines, 0xA5);
    qz::ImageDescriptor image { widthBits, 0, bpl, result.pixels.data() };
    d->setParameters(predictor, colors, bits, 1);
    d->setOutput(&image, lines);
    d->startBlock(static_cast<int32_t>(data.size()), static_cast<int32_t>(lines));
    size_t at = 0;
    uint32_t status = qz::kInputUsedUp;
    for (int guard = 0; guard < 1000000; ++guard) {
        if (status & (qz::kOutputFull | qz::kDataError | qz::kEndOfData | qz::kFatal))
            break;
        if (status & qz::kInputUsedUp) {
            if (at >= data.size())
                break;
            const size_t n = std::min(chunk, data.size() - at);
            d->setInput(data.data() + at, static_cast<uint32_t>(n));
            at += n;
        }
        status = d->decode();
    }
    result.status = status;
    result.linesDone = image.linesDone;
    return result;
}

struct LibtiffCase {
    const char* name;
    const char* options; // tiffcp compression and layout
    int code;
    uint16_t bits;
    uint16_t components;
    uint32_t predictor;
};

class DecoderAgainstLibtiff : public testing::TestWithParam<LibtiffCase> { };

// Streams written by libtiff decode to what libtiff itself decodes, piece by piece, with the
// input split at odd sizes.
TEST_P(DecoderAgainstLibtiff, EqualsTiffcpUncompressed)
{
    const LibtiffCase& c = GetParam();
    const uint32_t width = c.bits == 1 ? 2600 : 257;
    const uint32_t height = c.bits == 1 ? 150 : 70;
    TiffImage image;
    image.width = width;
    image.height = height;
    image.samplesPerPixel = c.components;
    image.bitsPerSample = c.bits;
    image.photometric = c.components == 3 ? 2 : (c.bits == 1 ? 0 : 1);
    if (c.bits == 1) {
        image.data = bilevelPage(width, height, 5);
    } else {
        std::mt19937 rng(9);
        image.data.resize(size_t(width) * height * c.components);
        for (size_t i = 0; i < image.data.size(); ++i)
            image.data[i] = (i / 40) % 3 ? static_cast<uint8_t>(i / 7) : static_cast<uint8_t>(rng());
    }
    const std::string dir = tempDir();
    writeTiff(dir + "/src.tif", image);
    const std::string layout = std::string(c.options).substr(std::string(c.options).find(' ') + 1);
    auto [s1, o1] = run(std::string("tiffcp -c ") + c.options + " " + dir + "/src.tif " + dir + "/coded.tif");
    ASSERT_EQ(s1, 0) << o1;
    auto [s2, o2] = run("tiffcp -c none " + layout + " " + dir + "/coded.tif " + dir + "/plain.tif");
    ASSERT_EQ(s2, 0) << o2;
    const TiffRead coded = readTiff(dir + "/coded.tif");
    const TiffRead plain = readTiff(dir + "/plain.tif");
    ASSERT_EQ(coded.pieces.size(), plain.pieces.size());
    ASSERT_FALSE(coded.pieces.empty());
    const bool tiled = coded.tileWidth != 0;
    const uint32_t pieceWidth = tiled ? coded.tileWidth : width;
    for (size_t k = 0; k < coded.pieces.size(); ++k) {
        uint32_t lines = tiled ? coded.tileLength : coded.rowsPerStrip;
        if (!tiled && (k + 1) * coded.rowsPerStrip > height)
            lines = height - static_cast<uint32_t>(k) * coded.rowsPerStrip;
        const Decoded d = decodePiece(c.code, coded.pieces[k], pieceWidth * c.bits * c.components, lines,
            7 + k % 5, c.predictor, c.components, c.bits);
        EXPECT_EQ(d.status & (qz::kDataError | qz::kFatal), 0u) << "piece " << k;
        EXPECT_EQ(d.linesDone, lines) << "piece " << k;
        EXPECT_TRUE(d.pixels == plain.pieces[k]) << "piece " << k;
    }
}

const LibtiffCase kLibtiffCases[] = {
    { "G3_1D", "g3:1d -r 40", 5, 1, 1, 1 },
    { "G3_1D_fill_MM", "g3:1d:fill -B -r 64", 5, 1, 1, 1 },
    { "G3_2D", "g3:2d -L -r 50", 6, 1, 1, 1 },
    { "G3_2D_fill", "g3:2d:fill -r 150", 6, 1, 1, 1 },
    { "G4", "g4 -r 33", 7, 1, 1, 1 },
    { "G4_tiles", "g4 -t -w 512 -l 64", 7, 1, 1, 1 },
    { "PackBits_rows", "packbits -r 10", 3, 8, 1, 1 },
    { "PackBits_tiles_MM", "packbits -B -t -w 128 -l 32", 3, 8, 1, 1 },
    { "LZW", "lzw -r 20", 9, 8, 1, 1 },
    { "LZW_predictor_rgb", "lzw:2 -B -r 16", 9, 8, 3, 2 },
    { "LZW_predictor_tiles", "lzw:2 -t -w 64 -l 16", 9, 8, 1, 2 },
};

INSTANTIATE_TEST_SUITE_P(Decoders, DecoderAgainstLibtiff, testing::ValuesIn(kLibtiffCases),
    [](const testing::TestParamInfo<LibtiffCase>& info) { return std::string(info.param.name); });

// Modified Huffman rows (tiffcp writes no compression 2; the encoder's rows pass libtiff in the
// encoder tests).
TEST(TiffRle, RowsFromOurEncoderDecodeAtByteBoundaries)
{
    const uint32_t width = 1003, height = 30;
    const std::vector<uint8_t> page = bilevelPage(width, height, 2);
    const auto coded = encode(qz::kCompressionCCITTRLE, params(), { width, 0 }, page, height);
    const Decoded d = decodePiece(1, coded, width, height, 5);
    EXPECT_EQ(d.linesDone, height);
    // Bits past the width are not compared.
    const uint32_t bpl = (width + 7) / 8;
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t b = 0; b + 1 < bpl; ++b)
            ASSERT_EQ(d.pixels[y * bpl + b], page[y * bpl + b]) << y << " " << b;
        EXPECT_EQ(d.pixels[y * bpl + bpl - 1] & 0xE0, page[y * bpl + bpl - 1] & 0xE0);
    }
}

// A row cut short keeps what was decoded and is white after it, whichever colour was being read:
// an invalid code (an EOL here) ends the row as a data error, the end of the strip's bytes ends it
// quietly. Width 16: white 4 (1011), black 3 (10), then the cut.
TEST(TiffRle, RowCutShortIsWhiteAfterWhatWasDecoded)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> data;
        uint32_t status;
        std::vector<uint8_t> row;
    };
    const Case cases[] = {
        // 1011 | 0000 0000 0001: an EOL where the black run's code was expected.
        { "EOL in a black run", { 0xB0, 0x01 }, qz::kDataError, { 0x00, 0x00 } },
        // 1011 10 | 00 0000 0000 01: an EOL where a white run's code was expected.
        { "EOL in a white run", { 0xB8, 0x00, 0x40 }, qz::kDataError, { 0x0E, 0x00 } },
        // 1011 | 0000: the strip ends inside the black run's code.
        { "strip ends in a black run", { 0xB0 }, 0, { 0x00, 0x00 } },
        // 1011 10 | 00: the strip ends inside a white run's code.
        { "strip ends in a white run", { 0xB8 }, 0, { 0x0E, 0x00 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = decodePiece(1, c.data, 16, 2, 1);
        EXPECT_EQ(d.status & qz::kDataError, c.status);
        EXPECT_EQ(d.linesDone, 1u);
        EXPECT_EQ(std::vector<uint8_t>(d.pixels.begin(), d.pixels.begin() + 2), c.row);
    }
}

// Raw fax data through libtiff's fax2tiff: its G3 and G4 strips decode to our page. fax2tiff
// counts the EOLs of the closing RTC as further (white) lines; only the page's lines are compared.
TEST(FaxToTiff, ReencodedStripsDecodeToTheSource)
{
    const uint32_t width = 1728, height = 80;
    const std::vector<uint8_t> page = bilevelPage(width, height, 4);
    const auto raw = encode(qz::kCompressionG3, params(1, 0), { width, 0 }, page, height);
    const std::string dir = tempDir();
    {
        FILE* f = fopen((dir + "/fax.raw").c_str(), "wb");
        fwrite(raw.data(), 1, raw.size(), f);
        fclose(f);
    }
    for (const char* option : { "-7 -5", "-7 -6", "-8" }) {
        auto [status, out] = run(std::string("fax2tiff -M -X 1728 ") + option + " -o " + dir + "/fax.tif " + dir + "/fax.raw");
        ASSERT_EQ(status, 0) << out;
        TiffRead fax = readTiff(dir + "/fax.tif");
        ASSERT_EQ(fax.pieces.size(), 1u);
        ASSERT_GE(fax.height, height);
        // The members read FillOrder 1; the front-end turns the bytes of FillOrder 2 data.
        if (fax.fillOrder == 2)
            for (uint8_t& b : fax.pieces[0])
                b = static_cast<uint8_t>(((b * 0x0802u & 0x22110u) | (b * 0x8020u & 0x88440u)) * 0x10101u >> 16);
        const int code = fax.compression == 4 ? 7 : (fax.t4Options & 1) ? 6 : 5;
        const Decoded d = decodePiece(code, fax.pieces[0], width, fax.height, 64);
        EXPECT_EQ(d.linesDone, fax.height) << option;
        EXPECT_TRUE(std::equal(page.begin(), page.end(), d.pixels.begin())) << option;
    }
}

// Bytes of a string of '0' and '1' characters, the first one the top bit, the last byte padded
// with zero bits.
std::vector<uint8_t> packBits(std::string bits)
{
    while (bits.size() % 8)
        bits += '0';
    std::vector<uint8_t> out;
    for (size_t i = 0; i < bits.size(); i += 8)
        out.push_back(static_cast<uint8_t>(std::stoi(bits.substr(i, 8), nullptr, 2)));
    return out;
}

// One white line of 8 pixels followed by n EOLs, as G3 1D or 2D (EOL + tag) data.
std::vector<uint8_t> g3WithEols(int eols, bool twoD)
{
    std::string bits = std::string("000000000001") + (twoD ? "1" : "") + "10011";
    for (int i = 0; i < eols; ++i)
        bits += std::string("000000000001") + (twoD ? "1" : "");
    return packBits(bits);
}

TEST(CcittDecoders, SixEolsEndTheData)
{
    for (bool twoD : { false, true }) {
        const int code = twoD ? 6 : 5;
        Decoded d = decodePiece(code, g3WithEols(6, twoD), 8, 4, 2);
        EXPECT_EQ(d.linesDone, 1u);
        EXPECT_NE(d.status & qz::kEndOfData, 0u) << twoD;
        d = decodePiece(code, g3WithEols(5, twoD), 8, 4, 2);
        EXPECT_EQ(d.status & qz::kEndOfData, 0u) << twoD;
        EXPECT_NE(d.status & qz::kInputUsedUp, 0u) << twoD;
    }
}

TEST(CcittDecoders, EndMarksAndErrors)
{
    const uint32_t width = 64, height = 4;
    const std::vector<uint8_t> page = bilevelPage(width, height, 1);
    // G3 1D with its RTC: end of data once all six EOLs are there.
    const auto g3 = encode(qz::kCompressionG3, params(1, 0), { width, 0 }, page, height);
    Decoded d = decodePiece(5, g3, width, height + 4, 3);
    EXPECT_EQ(d.linesDone, height);
    EXPECT_NE(d.status & qz::kEndOfData, 0u);
    // Without the last byte the RTC is incomplete: only input used up.
    std::vector<uint8_t> cut(g3.begin(), g3.end() - 2);
    d = decodePiece(5, cut, width, height + 4, 3);
    EXPECT_EQ(d.status & qz::kEndOfData, 0u);
    EXPECT_NE(d.status & qz::kInputUsedUp, 0u);

    // G3 2D data whose first line has no EOL is refused.
    const auto g32d = encode(qz::kCompressionG3, params(2, 0), { width, 0 }, page, height);
    std::vector<uint8_t> noEol(g32d.begin() + 2, g32d.end());
    noEol[0] |= 0x80;
    d = decodePiece(6, noEol, width, height, 100);
    EXPECT_NE(d.status & qz::kDataError, 0u);

    // G4: EOFB ends the block; garbage gives a data error.
    const auto g4 = encode(qz::kCompressionG4, params(), { width, 0 }, page, height);
    d = decodePiece(7, g4, width, height + 2, 1);
    EXPECT_EQ(d.linesDone, height);
    EXPECT_NE(d.status & qz::kEndOfData, 0u);
    d = decodePiece(7, bytesOf({ 0x02, 0x00, 0x00 }), width, height, 4); // extension 000
    EXPECT_NE(d.status & qz::kDataError, 0u);
}

// Lines of 8,000 changes grow both run lists past their 3,600 entries and decode as they were
// coded; a growth refused is fatal, and so are run lists refused at construction (with the
// message on standard output, and no line decoded).
TEST(CcittDecoders, RunListsGrowAndRefusedListsAreFatal)
{
    const uint32_t width = 8000, height = 2;
    std::vector<uint8_t> page(width / 8, 0x55);
    page.insert(page.end(), width / 8, 0xAA);
    const struct {
        int code, type;
        qz::CompressorParams record;
    } cases[] = {
        { 5, qz::kCompressionG3, params(1, 0) },
        { 6, qz::kCompressionG3, params(2, 0) },
        { 7, qz::kCompressionG4, params() },
        { 1, qz::kCompressionCCITTRLE, params() },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<uint8_t> coded = encode(c.type, c.record, { width, 0 }, page, height);
        Decoded d = decodePiece(c.code, coded, width, height, 997);
        EXPECT_EQ(d.linesDone, height);
        EXPECT_TRUE(d.pixels == page);
        {
            qeltest::FailingAllocations refuse(20000);
            d = decodePiece(c.code, coded, width, height, 997);
        }
        EXPECT_NE(d.status & qz::kFatal, 0u);
        EXPECT_EQ(d.linesDone, 0u);

        testing::internal::CaptureStdout();
        std::unique_ptr<qz::HwSwDecompressor> member;
        {
            qeltest::FailingAllocations refuse(qz::RunListBuffer::kStep * 4);
            member.reset(qz::HwSwDecompressor::create(c.code));
        }
        EXPECT_EQ(
            testing::internal::GetCapturedStdout(), "ERROR: malloc failed for runListBuffer1 or runListBuffer2\n");
        ASSERT_NE(member, nullptr);
        std::vector<uint8_t> out(page.size(), 0xA5);
        qz::ImageDescriptor image { width, 0, width / 8, out.data() };
        member->setOutput(&image, height);
        member->startBlock(static_cast<int32_t>(coded.size()), height);
        member->setInput(coded.data(), static_cast<uint32_t>(coded.size()));
        EXPECT_NE(member->decode() & qz::kFatal, 0u);
        EXPECT_NE(member->decode() & qz::kFatal, 0u);
        EXPECT_EQ(image.linesDone, 0u);
        EXPECT_EQ(out, std::vector<uint8_t>(page.size(), 0xA5));
    }
}

// A strip whose first line is coded two-dimensionally (EOL, tag 0, then V0 codes) is read
// against a white line of the width bound for it, whether the codec was reset before or after the
// output was bound and whatever width the strip before had.
TEST(CcittDecoders, FirstTwoDimensionalLineOfAStripHasAWhiteReferenceOfItsWidth)
{
    const std::vector<uint8_t> strip = { 0x00, 0x17, 0xFF, 0xFF };
    for (bool resetFirst : { true, false })
        for (uint32_t before : { 0u, 8u, 64u }) {
            std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(6));
            std::vector<uint8_t> narrow(1, 0), pixels(16, 0xA5);
            qz::ImageDescriptor first { before, 0, (before + 7) / 8, narrow.data() };
            if (before > 0) {
                narrow.resize(before / 8);
                first.buffer = narrow.data();
                d->setOutput(&first, 1);
                d->startBlock(4, 1);
                d->setInput(strip.data(), 3);
                d->decode();
            }
            qz::ImageDescriptor image { 64, 0, 8, pixels.data() };
            if (resetFirst)
                d->resetCodec();
            d->setOutput(&image, 2);
            if (!resetFirst)
                d->resetCodec();
            d->startBlock(4, 2);
            d->setInput(strip.data(), uint32_t(strip.size()));
            d->decode();
            EXPECT_GE(image.linesDone, 1u) << resetFirst << " " << before;
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 8), std::vector<uint8_t>(8, 0))
                << resetFirst << " " << before;
        }
}

// Uncompressed mode inside two-dimensional lines, hand-coded from the T.4/T.6 extension tables
// (libtiff writes no uncompressed mode and refuses to read it). 16 pixels a line.
TEST(CcittDecoders, UncompressedModeInTwoDimensionalLines)
{
    const std::string enter = "0000001111", eofb = "000000000001000000000001";
    // Line 1 entirely uncompressed: 01 | 001 | 1 | 1 | 000001 | 001, then one white and out
    // (00000001), the next run white (0): W B W W B B B W W W W W W W B W.
    const std::string line1 = enter + "01" + "001" + "1" + "1" + "000001" + "001" + "00000001" + "0";
    // Line 2: the same line, seven vertical-0 modes.
    const std::string line2 = "1111111";
    // Line 3: V0 (black from pixel 1), then uncompressed from a0: 1 | 0001, out with no white
    // pixel and the next run black (00000011), then four V0: W B W W W B B W ... B W.
    const std::string line3 = "1" + enter + "1" + "0001" + "00000011" + "1111";
    const std::vector<uint8_t> expect = { 0x4E, 0x02, 0x4E, 0x02, 0x46, 0x02 };
    const std::vector<uint8_t> data = packBits(line1 + line2 + line3 + eofb);
    for (size_t chunk : { size_t(1), size_t(2), size_t(3), data.size() }) {
        const Decoded d = decodePiece(7, data, 16, 3, chunk);
        EXPECT_EQ(expect, d.pixels) << "pieces of " << chunk;
        EXPECT_EQ(3u, d.linesDone);
        EXPECT_EQ(0u, d.status & qz::kDataError);
    }
    struct Bad {
        const char* what;
        std::string bits;
    };
    for (const Bad& b : {
             Bad { "extension 110", "0000001110" + std::string("1111111") },
             Bad { "pixels past the width", enter + "000001000001000001" + "0000000010" },
             Bad { "an EOL inside", enter + "01" + "000000000001" },
         }) {
        const Decoded d = decodePiece(7, packBits(b.bits + eofb), 16, 1, 2);
        EXPECT_NE(0u, d.status & qz::kDataError) << b.what;
    }
}

// LZW rows in the caller's work memory: the work size is a row, 16,389 bytes and the code
// entries and window (kFastWork), less is
// refused, and once it is given nothing is allocated; each row is followed by its padding in zero
// bytes (the output cut to whole padded rows), predictor 2 undone; a raw decompressor fills
// the whole buffer with the bytes as they come. Parameters outside the codes' range are refused.
TEST(LzwDecompressors, RowsWithPaddingInTheCallersWorkMemory)
{
    const uint32_t width = 45, lines = 30;
    std::vector<uint8_t> image(size_t(width) * lines);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 2654435761u) >> 11);
    for (uint32_t predictor : { 1u, 2u })
        for (uint16_t padding : { uint16_t(0), uint16_t(3) }) {
            SCOPED_TRACE("predictor " + std::to_string(predictor) + " padding " + std::to_string(padding));
            const auto coded
                = encode(qz::kCompressionLZW, params(predictor, 3, 8, 1, 4096), { width * 8, 0 }, image, lines);
            qz::LZWDecompressor d;
            const qz::LZWParams p { predictor, 3, 8, 1 };
            uint32_t work = 0;
            ASSERT_EQ(d.configure(width, padding, &p, work), 0u);
            EXPECT_EQ(work, width + 16389u + kFast);
            std::vector<uint8_t> memory(work);
            EXPECT_EQ(d.setWorkMemory(memory.data(), work - 1), qz::Decompressor::kNoMemory);
            const uint32_t padded = width + padding;
            // Room for 7 padded rows and a bit: the buffer is used for 7 at a time.
            std::vector<uint8_t> out(padded * 7 + padded - 1, 0xEE);
            std::istringstream in(std::string(coded.begin(), coded.end()));
            std::vector<uint8_t> rows;
            rows.reserve(size_t(padded) * (lines + 7));
            uint32_t r = 0, consumed = 0, produced = 0;
            {
                qeltest::FailingAllocations refuse(1);
                ASSERT_EQ(d.setWorkMemory(memory.data(), work), 0u);
                ASSERT_EQ(d.setOutput(out.data(), static_cast<uint32_t>(out.size())), 0u);
                for (int guard = 0; guard < 100; ++guard) {
                    r = d.decodeStream(in, static_cast<uint32_t>(coded.size()), consumed, produced);
                    if (!(r & qz::Decompressor::kOutputFull))
                        break;
                    EXPECT_EQ(produced, padded * 7);
                    rows.insert(rows.end(), out.begin(), out.begin() + produced);
                    d.setOutput(out.data(), static_cast<uint32_t>(out.size()));
                }
                EXPECT_EQ(r, qz::Decompressor::kInputUsedUp);
                EXPECT_EQ(consumed, coded.size());
                r = d.finish(produced);
                EXPECT_EQ(refuse.refused(), 0u);
            }
            EXPECT_EQ(r, qz::Decompressor::kOk);
            rows.insert(rows.end(), out.begin(), out.begin() + produced);
            ASSERT_EQ(rows.size(), size_t(padded) * lines);
            for (uint32_t y = 0; y < lines; ++y) {
                EXPECT_TRUE(
                    std::equal(image.begin() + y * width, image.begin() + (y + 1) * width, rows.begin() + y * padded))
                    << "row " << y;
                EXPECT_TRUE(std::all_of(rows.begin() + y * padded + width, rows.begin() + (y + 1) * padded,
                    [](uint8_t b) { return b == 0; }));
            }
            EXPECT_EQ(d.setOutput(out.data(), padded - 1), qz::Decompressor::kBadArgument);
            EXPECT_EQ(d.setOutput(nullptr, padded), qz::Decompressor::kBadArgument);
            uint32_t c = 9, q = 9;
            EXPECT_EQ(d.decodeBuffer(coded.data(), 4, c, q), qz::Decompressor::kNotSupported);
            EXPECT_EQ(c + q, 0u);
        }

    const qz::LZWParams refused[] = { { 1, 1, 8, 2 }, { 2, 3, 3, 1 }, { 2, 5, 8, 1 }, { 2, 0, 8, 1 }, { 3, 1, 8, 1 } };
    for (const qz::LZWParams& p : refused) {
        qz::LZWDecompressor d;
        uint32_t work = 7;
        EXPECT_EQ(d.configure(10, 0, &p, work), qz::Decompressor::kBadArgument);
        EXPECT_EQ(work, 0u);
    }
    qz::LZWRawDataDecompressor raw;
    uint32_t work = 0;
    EXPECT_EQ(raw.configure(0, 0, nullptr, work), qz::Decompressor::kBadArgument);

    // The holder: raw data without padding and predictor, rows otherwise; an LZW decompressor
    // only for type 1, and decodeLines only for one.
    qz::CodecHolder h;
    uint32_t size = 0;
    EXPECT_EQ(h.createLZWDecoder(8, 0, 1, { 1, 1, 8, 1 }, size), 0u);
    EXPECT_NE(dynamic_cast<qz::LZWRawDataDecompressor*>(h.decoder()), nullptr);
    EXPECT_EQ(size, 8u + 16389u + kFast);
    EXPECT_EQ(h.createLZWDecoder(8, 2, 1, { 1, 1, 8, 1 }, size), 0u);
    EXPECT_EQ(dynamic_cast<qz::LZWRawDataDecompressor*>(h.decoder()), nullptr);
    EXPECT_NE(h.decoder(), nullptr);
    EXPECT_EQ(h.setDecodeWorkMemory(nullptr, 10), qz::Decompressor::kNoMemory);
    EXPECT_EQ(h.createLZWDecoder(8, 0, 1, { 1, 1, 8, 7 }, size), qz::Decompressor::kBadArgument);
    EXPECT_TRUE(h.empty());
    std::istringstream none;
    uint32_t c = 0, q = 0;
    EXPECT_EQ(h.decodeLines(none, 0, c, q), 128u);
    EXPECT_EQ(h.setDecodeBuffer(nullptr, 4), 16u);
    EXPECT_EQ(h.createRGBDeltaRowDecoder(4, 0, 2, size), 0u);
    EXPECT_EQ(h.decodeLines(none, 0, c, q), 64u);
}

// The kernel's memory as the automate hands it out, counted.
class CountingMemory final : public CBA_BaseComponent, public IMemoryManager {
public:
    CountingMemory() { RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager"); }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    void* allocate(int, int32_t size) override { return allocate(size); }
    void* allocate(int32_t size) override
    {
        ++asked;
        lastSize = size;
        if (refuse)
            return nullptr;
        ++held;
        return ::operator new(size_t(size));
    }
    void deallocate(int, void* block) override { deallocate(block); }
    void deallocate(void* block) override
    {
        if (block) {
            --held;
            ::operator delete(block);
        }
    }
    int32_t getAvailableSize(int) override { return 0; }
    int32_t getAvailableSize() override { return 0; }
    bool refuse { false };
    int asked { 0 }, held { 0 };
    int32_t lastSize { 0 };
};

uint32_t noAnswer(void*, HostRequest*, intptr_t, intptr_t) { return 0x1000000; }

class MemoryAutomate final : public QuorbAutomate {
public:
    MemoryAutomate(PtrOf<IMemoryManager> mm, QzMessageRecord& record)
        : QuorbAutomate(nullptr, std::move(mm), noAnswer, &record, nullptr, nullptr)
    {
    }
    uint32_t step() override { return 0; }
    uint32_t notify(int32_t, intptr_t, intptr_t) override { return 0; }
};

// Code 9 takes a work block of a row, 16,389 bytes and kFastWork from the automate at each block start and
// gives it back once the strip's data is decoded (refused: fatal, no work size). The block's
// last code, ending inside its last byte, is decoded by the finish in the call that reads it;
// a strip whose data stops inside a line gives that line back (its room stays).
TEST(LzwDecompressors, ImageDecompressorWorksInTheAutomatesMemory)
{
    const uint32_t width = 23, lines = 6;
    std::vector<uint8_t> image(size_t(width) * lines);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * 7 + i / 5);
    const auto coded = encode(qz::kCompressionLZW, params(1, 1, 8, 1, 4096), { width * 8, 0 }, image, lines);
    QzMessageRecord record;
    auto* mm = new CountingMemory;
    MemoryAutomate automate(PtrOf<IMemoryManager>(static_cast<IMemoryManager*>(mm)), record);

    for (uint32_t predictor : { 1u, 2u }) {
        SCOPED_TRACE(predictor);
        const auto data = predictor == 1
            ? coded
            : encode(qz::kCompressionLZW, params(2, 1, 8, 1, 4096), { width * 8, 0 }, image, lines);
        qz::SW_ImageDecompressor d;
        d.setAutomate(&automate);
        d.setParameters(predictor, 1, 8, 1);
        // A line more than the strip has: the decoder reaches End of Information.
        std::vector<uint8_t> out(image.size() + width, 0xEE);
        qz::ImageDescriptor all { width * 8, 0, width, out.data() };
        d.setOutput(&all, lines + 1);
        const int asked = mm->asked;
        d.startBlock(static_cast<int32_t>(data.size()), static_cast<int32_t>(lines));
        EXPECT_EQ(mm->asked, asked + 1);
        EXPECT_EQ(mm->lastSize, int32_t(width + 16389 + kFast));
        EXPECT_EQ(d.workSize(), width + 16389u + kFast);
        EXPECT_EQ(mm->held, 1);
        d.setInput(data.data(), static_cast<uint32_t>(data.size()));
        const uint32_t status = d.decode();
        EXPECT_EQ(status & (qz::kDataError | qz::kFatal | qz::kOutputFull), 0u);
        EXPECT_NE(status & qz::kInputUsedUp, 0u);
        EXPECT_EQ(all.linesDone, lines);
        EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin()));
        EXPECT_EQ(mm->held, 0) << "the work block is given back";
    }

    // A strip cut inside its fourth line: three lines, the fourth's room kept.
    {
        qz::SW_ImageDecompressor d;
        d.setAutomate(&automate);
        d.setParameters(1, 1, 8, 1);
        std::vector<uint8_t> out(image.size(), 0xEE);
        qz::ImageDescriptor all { width * 8, 0, width, out.data() };
        d.setOutput(&all, lines);
        // The last cut that still gives three lines: its codes have begun the fourth.
        size_t cut = 0;
        for (size_t n = 1; n < coded.size(); ++n) {
            const Decoded part
                = decodePiece(9, std::vector<uint8_t>(coded.begin(), coded.begin() + long(n)), width * 8, lines, n);
            if (part.linesDone >= 4)
                break;
            if (part.linesDone == 3)
                cut = n;
        }
        ASSERT_GT(cut, 0u);
        d.startBlock(int32_t(cut), int32_t(lines));
        d.setInput(coded.data(), uint32_t(cut));
        const uint32_t status = d.decode();
        EXPECT_EQ(all.linesDone, 3u);
        EXPECT_EQ(d.room(), (lines - 3) * width) << "the partly decoded line is given back";
        EXPECT_EQ(status & qz::kLineOpen, 0u);
        EXPECT_TRUE(std::equal(image.begin(), image.begin() + 3 * width, out.begin()));
        EXPECT_EQ(mm->held, 0);
    }

    mm->refuse = true;
    qz::SW_ImageDecompressor d;
    d.setAutomate(&automate);
    std::vector<uint8_t> out(image.size(), 0xEE);
    qz::ImageDescriptor all { width * 8, 0, width, out.data() };
    d.setOutput(&all, lines);
    EXPECT_NE(d.startBlock(static_cast<int32_t>(coded.size()), static_cast<int32_t>(lines)) & qz::kFatal, 0u);
    EXPECT_EQ(d.workSize(), 0u);
    d.setInput(coded.data(), static_cast<uint32_t>(coded.size()));
    d.decode();
    EXPECT_EQ(all.linesDone, 0u);
}

// A strip that starts without its Clear code decodes as one that starts with it.
TEST(LineDecoders, LzwStripWithoutTheFirstClearCode)
{
    const uint32_t width = 37, lines = 9;
    std::vector<uint8_t> image(width * lines);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 7) % 5);
    const auto coded = encode(qz::kCompressionLZW, params(1, 1, 8, 1, 4096), { width * 8, 0 }, image, lines);
    ASSERT_GE(coded.size(), 3u);
    ASSERT_EQ((uint32_t(coded[0]) << 1) | (coded[1] >> 7), 256u) << "the encoder starts with Clear";
    // The same codes, the first 9 bits taken away.
    std::vector<uint8_t> bare((coded.size() * 8 - 9 + 7) / 8, 0);
    for (size_t bit = 9; bit < coded.size() * 8; ++bit)
        if (coded[bit / 8] & (0x80 >> (bit % 8)))
            bare[(bit - 9) / 8] |= static_cast<uint8_t>(0x80 >> ((bit - 9) % 8));
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(9));
    std::vector<uint8_t> out(image.size(), 0xEE);
    qz::ImageDescriptor all { width * 8, 0, width, out.data() };
    d->setParameters(1, 1, 8, 1);
    d->setOutput(&all, lines);
    d->startBlock(static_cast<int32_t>(bare.size()), static_cast<int32_t>(lines));
    d->setInput(bare.data(), static_cast<uint32_t>(bare.size()));
    const uint32_t status = d->decode();
    EXPECT_EQ(status & qz::kDataError, 0u);
    EXPECT_EQ(all.linesDone, lines);
    EXPECT_TRUE(out == image);
}

// Both code-width rules: what the encoder writes with EarlyChange 0 or 1, the decoder reads with
// the same setting (libtiff knows only 1), also across table clears and with predictor 2.
TEST(LineDecoders, LzwEarlyChangeBothWays)
{
    const uint32_t width = 211, lines = 60;
    std::vector<uint8_t> image(width * lines);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>((i * 2654435761u) >> 13);
    for (uint32_t early : { 0u, 1u })
        for (uint32_t predictor : { 1u, 2u }) {
            const auto coded = encode(qz::kCompressionLZW, params(predictor, 1, 8, early, 4096), { width * 8, 0 }, image, lines);
            std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(9));
            std::vector<uint8_t> out(image.size());
            qz::ImageDescriptor top { width * 8, 0, width, out.data() };
            qz::ImageDescriptor bottom { width * 8, 0, width, out.data() + width * (lines / 2) };
            d->setParameters(predictor, 1, 8, early);
            d->setOutput(&top, lines / 2);
            d->startBlock(static_cast<int32_t>(coded.size()), static_cast<int32_t>(lines));
            // The output in two halves: a string cut by the first continues in the second.
            d->setInput(coded.data(), static_cast<uint32_t>(coded.size()));
            EXPECT_TRUE(d->decode() & qz::kOutputFull);
            EXPECT_EQ(top.linesDone, lines / 2);
            d->setOutput(&bottom, lines - lines / 2);
            const uint32_t status = d->decode();
            EXPECT_TRUE(status & (qz::kOutputFull | qz::kEndOfData)) << early << predictor;
            EXPECT_EQ(bottom.linesDone, lines - lines / 2);
            EXPECT_TRUE(out == image) << "early change " << early << " predictor " << predictor;
        }
}

// Clear and End of Information at every code width, right after a Clear too, an unknown code,
// a code past the table after a Clear, and a full table: the codes written as an encoder with
// early change would (the width grows as the table does), decoded with the input and the output
// in pieces of several sizes.
TEST(LineDecoders, LzwControlCodesAtEveryWidth)
{
    constexpr uint32_t kClear = 256, kEnd = 257;
    constexpr uint32_t kEndResult = qz::Decompressor::kOk; // end of information
    struct Codes {
        std::vector<uint8_t> bytes;
        std::string expect;
    };
    // Literal bytes 'a'..'z' over and over, n of them, each adding an entry.
    const auto literals = [](size_t n) {
        std::vector<uint32_t> codes;
        for (size_t i = 0; i < n; ++i)
            codes.push_back('a' + i % 26);
        return codes;
    };
    const auto pack = [](const std::vector<uint32_t>& codes) {
        std::vector<uint8_t> out;
        uint32_t width = 9, next = 258;
        bool first = true;
        size_t bit = 0;
        for (uint32_t code : codes) {
            for (int k = int(width) - 1; k >= 0; --k, ++bit) {
                if (bit / 8 >= out.size())
                    out.push_back(0);
                if (code >> k & 1)
                    out[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
            }
            if (code == kClear) {
                width = 9;
                next = 258;
                first = true;
                continue;
            }
            if (!first && next < 4096 && ++next + 1 == (1u << width) && width < 12)
                ++width;
            first = false;
        }
        return out;
    };
    const auto text = [](const std::vector<uint32_t>& codes) {
        std::string s;
        for (uint32_t c : codes)
            s += static_cast<char>(c);
        return s;
    };
    struct Case {
        const char* what;
        std::vector<uint32_t> codes;
        std::string expect;
        uint32_t result;
    };
    std::vector<Case> cases = {
        { "End first", { kEnd }, "", kEndResult },
        { "Clear, End", { kClear, kEnd }, "", kEndResult },
        { "Clear twice", { kClear, kClear, 'A', kEnd }, "A", kEndResult },
        { "unknown code", { 'A', 'B', 258, 260, kEnd }, "ABABABA", kEndResult },
        { "a string code after Clear", { 'A', kClear, 258 }, "A", qz::Decompressor::kFormatError },
        // A code past the next free entry stands for the previous string and its first byte.
        { "a code past the table", { 'A', 'B', 261 }, "ABBB", qz::Decompressor::kInputUsedUp },
        // The same among codes read eight bytes at a time: decoding goes on after it.
        { "a code past the table, more codes", { 'A', 'B', 261, 'C', 'D', 'E', 'F', 'G', 'H', 'I', 259, kEnd },
            "ABBBCDEFGHIBB", kEndResult },
    };
    for (size_t n : { size_t(253), size_t(254), size_t(600), size_t(1400), size_t(2100), size_t(5000) }) {
        // Past 254 literals the codes have 10 bits, past 766 11, past 1790 12; past 4094 the
        // table is full and stays so.
        std::vector<uint32_t> codes = literals(n);
        const std::string lit = text(codes);
        std::vector<uint32_t> withClear = codes;
        withClear.insert(withClear.end(), { kClear, 'Z', 'Y', 258, kEnd });
        cases.push_back({ "literals, Clear", withClear, lit + "ZYZY", kEndResult });
        std::vector<uint32_t> thenEnd = codes;
        thenEnd.insert(thenEnd.end(), { kClear, kEnd });
        cases.push_back({ "literals, Clear, End", thenEnd, lit, kEndResult });
        codes.push_back(kEnd);
        cases.push_back({ "literals, End", codes, lit, kEndResult });
    }
    for (const Case& c : cases) {
        const std::vector<uint8_t> data = pack(c.codes);
        for (size_t inPiece : { size_t(1), size_t(3), data.size() })
            for (size_t outPiece : { size_t(1), size_t(7), size_t(70000) }) {
                qz::LZWRawDataDecompressor d;
                uint32_t work = 0;
                ASSERT_EQ(d.configure(1, 0, nullptr, work), 0u);
                ASSERT_EQ(work, 1u + 16389u + kFast);
                std::vector<uint8_t> memory(work);
                ASSERT_EQ(d.setWorkMemory(memory.data(), work - 1), qz::Decompressor::kNoMemory);
                ASSERT_EQ(d.setWorkMemory(memory.data(), work), 0u);
                std::string got;
                std::vector<uint8_t> buffer(outPiece);
                ASSERT_EQ(d.setOutput(buffer.data(), static_cast<uint32_t>(buffer.size())), 0u);
                const auto take
                    = [&](uint32_t produced) { got.append(reinterpret_cast<const char*>(buffer.data()), produced); };
                uint32_t r = 0;
                bool ended = false;
                // Each piece is a block of the stream; a full output buffer is taken and given
                // again.
                for (size_t at = 0; at < data.size() && !ended;) {
                    const size_t n = std::min(inPiece, data.size() - at);
                    std::istringstream in(std::string(data.begin() + long(at), data.begin() + long(at + n)));
                    at += n;
                    for (;;) {
                        uint32_t consumed = 0, produced = 0;
                        r = d.decodeStream(in, static_cast<uint32_t>(n), consumed, produced);
                        if (r & qz::Decompressor::kOutputFull) {
                            take(produced);
                            d.setOutput(buffer.data(), static_cast<uint32_t>(buffer.size()));
                            if (r & qz::Decompressor::kInputUsedUp)
                                break;
                            continue;
                        }
                        if (r & qz::Decompressor::kInputUsedUp) {
                            EXPECT_EQ(consumed, n);
                            break;
                        }
                        take(produced);
                        ended = true;
                        break;
                    }
                }
                while (!ended) {
                    uint32_t produced = 0;
                    r = d.finish(produced);
                    take(produced);
                    if (!(r & qz::Decompressor::kOutputFull))
                        break;
                    d.setOutput(buffer.data(), static_cast<uint32_t>(buffer.size()));
                }
                const std::string where = std::string(c.what) + " (" + std::to_string(c.codes.size()) + " codes), in "
                    + std::to_string(inPiece) + ", out " + std::to_string(outPiece);
                EXPECT_EQ(r, c.result) << where;
                EXPECT_EQ(got, c.expect) << where;
            }
    }
}

// Rows handed out one at a time, of one byte and of a few: a row filled by a string (the first
// after a Clear too, followed by another Clear) ends the call, and the next string goes to the
// next row.
TEST(LineDecoders, LzwRowByRowAcrossTableClears)
{
    // Clear, 'A', Clear, 'B', 'C', EOI as 9-bit codes.
    std::vector<uint8_t> clears(7, 0);
    size_t bit = 0;
    for (uint32_t code : { 256u, 65u, 256u, 66u, 67u, 257u })
        for (int k = 8; k >= 0; --k, ++bit)
            if (code >> k & 1)
                clears[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
    for (uint32_t width : { 1u, 2u, 5u, 0u }) {
        const bool crafted = width == 0;
        if (crafted)
            width = 1;
        const uint32_t lines = crafted ? 3 : 40000 / width;
        std::vector<uint8_t> image(size_t(width) * lines);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = crafted ? static_cast<uint8_t>('A' + i) : static_cast<uint8_t>((i * 2654435761u) >> 13);
        const auto coded
            = crafted ? clears : encode(qz::kCompressionLZW, params(1, 1, 8, 1, 4096), { width * 8, 0 }, image, lines);
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(9));
        std::vector<uint8_t> out(image.size() + 16, 0xEE);
        d->setParameters(1, 1, 8, 1);
        uint32_t done = 0;
        for (uint32_t y = 0; y < lines; ++y) {
            qz::ImageDescriptor row { width * 8, 0, width, out.data() + size_t(y) * width };
            d->setOutput(&row, 1);
            if (y == 0) {
                d->startBlock(static_cast<int32_t>(coded.size()), static_cast<int32_t>(lines));
                d->setInput(coded.data(), static_cast<uint32_t>(coded.size()));
            }
            const uint32_t status = d->decode();
            if (status & qz::kDataError || row.linesDone != 1)
                break;
            ++done;
        }
        EXPECT_EQ(done, lines) << "width " << width << (crafted ? ", two Clears" : "");
        EXPECT_TRUE(std::equal(image.begin(), image.end(), out.begin())) << "width " << width;
        EXPECT_EQ(out[image.size()], 0xEE) << "width " << width;
    }
}

// A block of more bytes than 32 bits count (60,000 lines of 60,000 bytes, a one-strip LZW or G4
// image) starts and decodes its first lines; the G4 decoder keeps the block open after them.
TEST(LineDecoders, BlocksPastFourGigabytesStart)
{
    const uint32_t width = 60000, lines = 2;
    std::vector<uint8_t> image(size_t(width) * lines);
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i / 97);
    struct Case {
        int code;
        int type;
        qz::CompressorParams p;
        uint32_t bits;
    };
    for (const Case& c : { Case { 9, qz::kCompressionLZW, params(1, 1, 8, 1, 4096), 8 },
             Case { 7, qz::kCompressionG4, params(), 1 } }) {
        const uint32_t bpl = width * c.bits / 8;
        const std::vector<uint8_t> source(image.begin(), image.begin() + long(bpl) * lines);
        const auto coded = encode(c.type, c.p, { width * c.bits, 0 }, source, lines);
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(c.code));
        std::vector<uint8_t> out(source.size());
        qz::ImageDescriptor band { width * c.bits, 0, bpl, out.data() };
        d->setParameters(1, 1, 8, 1);
        d->setOutput(&band, lines);
        d->startBlock(static_cast<int32_t>(coded.size()), 60000);
        d->setInput(coded.data(), static_cast<uint32_t>(coded.size()));
        const uint32_t status = d->decode();
        EXPECT_EQ(status & qz::kDataError, 0u) << c.code;
        EXPECT_EQ(band.linesDone, lines) << c.code;
        EXPECT_TRUE(out == source) << c.code;
    }
}

TEST(LineDecoders, PackBitsSeedRowAndRunLength)
{
    // PackBits: a repeat that would pass the room is cut there and reported.
    Decoded d = decodePiece(3, bytesOf({ 0xFD, 0x11, 0x01, 0x22, 0x33 }), 3 * 8, 1, 2);
    EXPECT_EQ(d.pixels, bytesOf({ 0x11, 0x11, 0x11 }));
    EXPECT_NE(d.status & qz::kDataError, 0u);
    d = decodePiece(3, bytesOf({ 0xFE, 0x11, 0x80, 0x01, 0x22, 0x33 }), 5 * 8, 1, 1);
    EXPECT_EQ(d.pixels, bytesOf({ 0x11, 0x11, 0x11, 0x22, 0x33 }));

    // Delta row: against the previous line, extension bytes for far offsets.
    std::vector<uint8_t> image(2 * 300, 0);
    image[290] = 5;
    image[300 + 290] = 5;
    image[300 + 3] = 7;
    std::unique_ptr<qz::Compressor> unused;
    const auto seedCoded = encode(qz::kCompressionSeedrow, params(), { 300 * 8, 0 }, image, 1);
    const auto second = bytesOf({ 0x03, 0x07 });
    std::unique_ptr<qz::HwSwDecompressor> seed(qz::HwSwDecompressor::create(4));
    std::vector<uint8_t> out(600, 0xCC);
    qz::ImageDescriptor desc { 300 * 8, 0, 300, out.data() };
    seed->setOutput(&desc, 2);
    seed->startBlock(0, 2);
    seed->setRowInput(seedCoded.data(), static_cast<uint32_t>(seedCoded.size()), static_cast<int32_t>(seedCoded.size()));
    seed->decode();
    seed->setRowInput(second.data(), 2, 2);
    seed->decode();
    EXPECT_EQ(desc.linesDone, 2u);
    EXPECT_TRUE(out == image);

    // HP RTL run length: count + 1 copies of the data byte; a short row is filled with zeros.
    std::unique_ptr<qz::HwSwDecompressor> rle(qz::HwSwDecompressor::create(2));
    std::vector<uint8_t> line(6, 0xCC);
    qz::ImageDescriptor rd { 48, 0, 6, line.data() };
    rle->setOutput(&rd, 1);
    const auto pairs = bytesOf({ 0x02, 0x44 });
    rle->setRowInput(pairs.data(), 2, 2);
    rle->decode();
    EXPECT_EQ(line, bytesOf({ 0x44, 0x44, 0x44, 0, 0, 0 }));

    EXPECT_EQ(qz::HwSwDecompressor::create(8), nullptr);
}

// Lines at the edges of a word-wide run finder: runs across 64-bit words, widths that are no
// multiple of 8 or 64, all-white and all-black lines, alternating pixels, width 1, runs past the
// longest make-up code. Bits past the width in the coder's input are set and must be ignored.
std::vector<uint8_t> edgePage(uint32_t width, uint32_t& height, bool garbage)
{
    std::mt19937 rng(width);
    const std::function<bool(uint32_t)> rows[] = {
        [](uint32_t) { return false; },
        [](uint32_t) { return true; },
        [](uint32_t x) { return x % 2 == 0; },
        [](uint32_t x) { return x % 2 == 1; },
        [](uint32_t x) { return (x + 3) % 64 < 6; },
        [width](uint32_t x) { return x + 1 == width; },
        [](uint32_t x) { return x == 63 || x == 64; },
        [](uint32_t x) { return x >= 1; },
        [](uint32_t x) { return x >= 1; },
        [](uint32_t x) { return x % 3 != 2; },
        [&rng](uint32_t) { return rng() % 2 == 1; },
        [width](uint32_t x) { return x + 5 >= width; },
        [width](uint32_t x) { return x != width / 2; },
        [](uint32_t x) { return x % 128 >= 64; },
    };
    height = static_cast<uint32_t>(std::size(rows));
    const uint32_t bpl = (width + 7) / 8;
    std::vector<uint8_t> page(size_t(bpl) * height, 0);
    for (uint32_t y = 0; y < height; ++y) {
        uint8_t* line = page.data() + size_t(y) * bpl;
        for (uint32_t x = 0; x < width; ++x)
            if (rows[y](x))
                line[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        if (garbage && width % 8)
            line[bpl - 1] |= static_cast<uint8_t>(0xFF >> (width % 8));
    }
    return page;
}

// The first byte of the first lines where decoded pixels differ from the page's, or -1. Bits past
// the width must keep the bits the output buffer held (0xA5).
long firstDifference(const std::vector<uint8_t>& page, const std::vector<uint8_t>& decoded, uint32_t width,
    uint32_t lines)
{
    const uint32_t bpl = (width + 7) / 8;
    const uint8_t past = width % 8 ? static_cast<uint8_t>(0xFF >> (width % 8)) : 0;
    for (size_t i = 0; i < size_t(bpl) * lines; ++i) {
        const uint8_t mask = i % bpl == bpl - 1 ? past : 0;
        if (decoded[i] != ((page[i] & ~mask) | (0xA5 & mask)))
            return static_cast<long>(i);
    }
    return -1;
}

TEST(CcittCoders, EdgeLinesEqualLibtiffAndDecodeBack)
{
    struct Type {
        const char* name;
        int compressor;
        qz::CompressorParams params;
        uint16_t tiffCompression;
        uint32_t t4Options;
        int decoder;
    };
    const Type types[] = {
        { "G4", qz::kCompressionG4, params(), 4, 0, 7 },
        { "G3_1D", qz::kCompressionG3, params(1, 0), 3, 0, 5 },
        { "G3_2D", qz::kCompressionG3, params(4, 0), 3, 1, 6 },
        { "ModifiedHuffman", qz::kCompressionCCITTRLE, params(), 2, 0, 1 },
    };
    const std::string dir = tempDir();
    for (uint32_t width : { 1u, 7u, 8u, 63u, 64u, 65u, 127u, 200u, 2700u, 5185u }) {
        uint32_t height = 0;
        const std::vector<uint8_t> clean = edgePage(width, height, false);
        const std::vector<uint8_t> input = edgePage(width, height, true);
        TiffImage image;
        image.width = width;
        image.height = height;
        image.data = clean;
        writeTiff(dir + "/ref.tif", image);
        auto [s, o] = run("tiffcp -c g4 -r " + std::to_string(height) + " " + dir + "/ref.tif " + dir + "/g4.tif");
        ASSERT_EQ(s, 0) << o;
        const TiffRead libtiffG4 = readTiff(dir + "/g4.tif");
        ASSERT_EQ(libtiffG4.pieces.size(), 1u);

        for (const Type& t : types) {
            SCOPED_TRACE(std::string(t.name) + " width " + std::to_string(width));
            int result = 0;
            const std::vector<uint8_t> coded = encode(t.compressor, t.params, { width, 0 }, input, height, &result);
            ASSERT_EQ(result, qz::kCodecOk);
            if (t.compressor == qz::kCompressionG4) {
                EXPECT_TRUE(coded == libtiffG4.pieces[0]);
            }
            // libtiff's one-dimensional decoder holds as many runs as a width that is a multiple
            // of 32 has pixels: the alternating line starting black (one run more, after the
            // empty white one) overflows it, in files of its own coder too.
            const bool libtiffHoldsRuns = t.decoder == 7 || t.decoder == 6 || width % 32 != 0;
            if (libtiffHoldsRuns) {
                TiffImage codedImage = image;
                codedImage.compression = t.tiffCompression;
                codedImage.t4Options = t.t4Options;
                codedImage.data = coded;
                writeTiff(dir + "/coded.tif", codedImage);
                std::tie(s, o) = run("tiffcp -c none " + dir + "/coded.tif " + dir + "/plain.tif");
                ASSERT_EQ(s, 0) << o;
                std::tie(s, o) = run("tiffcmp " + dir + "/ref.tif " + dir + "/plain.tif");
                EXPECT_EQ(s, 0) << o;
            }

            // Our decoders give the lines back.
            const Decoded d = decodePiece(t.decoder, coded, width, height, 3);
            EXPECT_EQ(d.linesDone, height);
            EXPECT_EQ(firstDifference(clean, d.pixels, width, height), -1);
        }
    }
}

// Screened and dithered pages as netpbm makes them (clustered dots, ordered and diffused dither
// of a grey ramp, thresholded noise): short runs line after line, whose changes sit near or far
// from the line above's, vertical, pass and horizontal codes mixed. libtiff's group 4 coder gives
// the same bytes; the two-dimensional group 3 lines decode back.
TEST(CcittCoders, ScreenedPagesEqualLibtiff)
{
    const char* const pictures[] = { "pgmramp -diag", "pgmnoise -randomseed=7" };
    const char* const screens[] = { "pamditherbw -cluster4", "pamditherbw -cluster8", "pamditherbw -dither8",
        "pamditherbw -fs -randomseed=3", "pamditherbw -threshold" };
    const std::string dir = tempDir();
    constexpr uint32_t kHeight = 40;
    for (uint32_t width : { 61u, 64u, 200u, 3508u })
        for (const char* picture : pictures)
            for (const char* screen : screens) {
                SCOPED_TRACE(std::string(picture) + " | " + screen + ", width " + std::to_string(width));
                auto [s, o] = run(std::string(picture) + " " + std::to_string(width) + " " + std::to_string(kHeight)
                    + " | " + screen + " | pamtopnm > " + dir + "/page.pbm");
                ASSERT_EQ(s, 0) << o;
                const std::vector<uint8_t> pbm = readFile(dir + "/page.pbm");
                const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(kHeight) + "\n";
                ASSERT_GE(pbm.size(), header.size());
                ASSERT_EQ(std::string(pbm.begin(), pbm.begin() + long(header.size())), header);
                TiffImage image;
                image.width = width;
                image.height = kHeight;
                image.data.assign(pbm.begin() + long(header.size()), pbm.end());
                ASSERT_EQ(image.data.size(), size_t((width + 7) / 8) * kHeight);
                writeTiff(dir + "/page.tif", image);
                std::tie(s, o)
                    = run("tiffcp -c g4 -r " + std::to_string(kHeight) + " " + dir + "/page.tif " + dir + "/g4.tif");
                ASSERT_EQ(s, 0) << o;
                const TiffRead libtiffG4 = readTiff(dir + "/g4.tif");
                ASSERT_EQ(libtiffG4.pieces.size(), 1u);
                const std::vector<uint8_t> g4 = encode(qz::kCompressionG4, params(), { width, 0 }, image.data, kHeight);
                EXPECT_TRUE(g4 == libtiffG4.pieces[0]);
                const std::vector<uint8_t> g3
                    = encode(qz::kCompressionG3, params(4, 0), { width, 0 }, image.data, kHeight);
                const Decoded d = decodePiece(6, g3, width, kHeight, 5);
                EXPECT_EQ(d.linesDone, kHeight);
                EXPECT_EQ(firstDifference(image.data, d.pixels, width, kHeight), -1);
            }
}

// Every prefix of a G4 strip decodes without reading past it (the bit reader loads whole words),
// and the lines it completes are the page's.
TEST(CcittCoders, TruncatedG4DecodesItsCompleteLines)
{
    for (uint32_t width : { 65u, 200u }) {
        uint32_t height = 0;
        const std::vector<uint8_t> page = edgePage(width, height, false);
        const std::vector<uint8_t> coded = encode(qz::kCompressionG4, params(), { width, 0 }, page, height);
        for (size_t n = 0; n < coded.size(); ++n) {
            const std::vector<uint8_t> prefix(coded.begin(), coded.begin() + static_cast<std::ptrdiff_t>(n));
            const Decoded d = decodePiece(7, prefix, width, height, n + 1);
            ASSERT_LE(d.linesDone, height);
            EXPECT_EQ(firstDifference(page, d.pixels, width, d.linesDone), -1) << width << " " << n;
        }
    }
}

} // namespace

// Row transfers as the RTL front-end hands them over: each row's bytes in one or more pieces with
// the row's byte count, the seed row a line of 0x5A before the first row.
namespace {

struct RowCase {
    const char* name;
    int code;
    uint32_t lineBytes;
    std::vector<std::vector<uint8_t>> pieces; // one row transfer split into pieces
    std::vector<uint8_t> expected;
    bool dataError;
};

TEST(LineDecoders, RowTransferEdges)
{
    const std::vector<RowCase> rows = {
        { "uncompressed empty row", 0, 4, { {} }, bytesOf({ 0, 0, 0, 0 }), false },
        { "run length empty row", 2, 4, { {} }, bytesOf({ 0, 0, 0, 0 }), false },
        { "PackBits empty row", 3, 4, { {} }, bytesOf({ 0, 0, 0, 0 }), false },
        { "delta row empty row copies the seed", 4, 4, { {} }, bytesOf({ 0x5A, 0x5A, 0x5A, 0x5A }), false },
        { "uncompressed short row", 0, 4, { bytesOf({ 1, 2 }) }, bytesOf({ 1, 2, 0, 0 }), false },
        { "uncompressed long row drops the rest", 0, 4, { bytesOf({ 1, 2, 3, 4, 5, 6 }) }, bytesOf({ 1, 2, 3, 4 }), false },
        { "run length short row", 2, 5, { bytesOf({ 1, 7 }) }, bytesOf({ 7, 7, 0, 0, 0 }), false },
        { "run length split after a count byte", 2, 5, { bytesOf({ 2 }), bytesOf({ 9, 0, 3 }) },
          bytesOf({ 9, 9, 9, 3, 0 }), false },
        { "run length run past the line end", 2, 3, { bytesOf({ 9, 4 }) }, bytesOf({ 4, 4, 4 }), false },
        { "PackBits short row", 3, 5, { bytesOf({ 0xFF, 6 }) }, bytesOf({ 6, 6, 0, 0, 0 }), false },
        { "PackBits split inside a literal", 3, 4, { bytesOf({ 3, 1, 2 }), bytesOf({ 3, 4 }) }, bytesOf({ 1, 2, 3, 4 }),
          false },
        { "PackBits split after a repeat header", 3, 4, { bytesOf({ 0xFD }), bytesOf({ 8, 0, 1 }) },
          bytesOf({ 8, 8, 8, 8 }), false },
        { "PackBits literal past the line", 3, 3, { bytesOf({ 4, 1, 2, 3, 4, 5 }) }, bytesOf({ 1, 2, 3 }), true },
        { "delta row offset past the line end keeps the seed", 4, 4, { bytesOf({ 0x00, 1, 0x1F, 0x05, 2 }) },
          bytesOf({ 1, 0x5A, 0x5A, 0x5A }), false },
        { "delta row far offset by extension bytes", 4, 300, { bytesOf({ 0x3F, 0xFF, 0x0A, 7, 8 }) }, {}, false },
        { "delta row split between commands", 4, 6, { bytesOf({ 0x00, 1 }), bytesOf({ 0x21, 2, 3 }) },
          bytesOf({ 1, 0x5A, 2, 3, 0x5A, 0x5A }), false },
        { "delta row split inside an offset extension", 4, 300,
          { bytesOf({ 0x3F, 0xFF }), bytesOf({ 0x0A }), bytesOf({ 7 }), bytesOf({ 8 }) }, {}, false },
    };
    for (const RowCase& c : rows) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> expected = c.expected;
        if (expected.empty()) { // two bytes at offset 31 + 255 + 10 = 296
            expected.assign(c.lineBytes, 0x5A);
            expected[296] = 7;
            expected[297] = 8;
        }
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(c.code));
        const std::vector<uint8_t> seed(c.lineBytes, 0x5A);
        std::vector<uint8_t> out(c.lineBytes, 0xCC);
        qz::ImageDescriptor image { c.lineBytes * 8, 0, c.lineBytes, out.data() };
        d->setOutput(&image, 1);
        d->startBlock(0, 1);
        d->setSeedRow(seed.data());
        int32_t rowBytes = 0;
        for (const auto& p : c.pieces)
            rowBytes += static_cast<int32_t>(p.size());
        uint32_t status = 0, errors = 0;
        for (const auto& p : c.pieces) {
            status = d->setRowInput(p.data(), static_cast<uint32_t>(p.size()), rowBytes);
            for (int guard = 0; guard < 100; ++guard) {
                status = d->decode();
                errors |= status & qz::kDataError;
                if (status)
                    break;
            }
            rowBytes -= static_cast<int32_t>(p.size());
            if (status & (qz::kOutputFull | qz::kDataError))
                break;
        }
        EXPECT_EQ(out, expected);
        EXPECT_EQ(image.linesDone, 1u);
        EXPECT_EQ(errors != 0, c.dataError);
        EXPECT_NE(status & qz::kOutputFull, 0u);
    }
}

// skipLines writes no more than the room and reports output full; with no image bound,
// startBlock leaves the block's bytes to setOutput.
TEST(LineDecoders, SkipLinesStopsAtTheRoom)
{
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(0));
    std::vector<uint8_t> out(3 * 4 + 2, 0xCC);
    qz::ImageDescriptor image { 32, 0, 4, out.data() };
    d->startBlock(0, 3);
    d->setOutput(&image, 3);
    const uint8_t row[4] = { 1, 2, 3, 4 };
    d->setRowInput(row, 4, 4);
    d->decode();
    EXPECT_EQ(d->skipLines(0) & qz::kOutputFull, 0u);
    EXPECT_EQ(image.linesDone, 1u);
    const uint32_t status = d->skipLines(10);
    EXPECT_NE(status & qz::kOutputFull, 0u);
    EXPECT_EQ(image.linesDone, 3u);
    EXPECT_EQ(d->room(), 0u);
    EXPECT_EQ(out, bytesOf({ 1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0xCC, 0xCC }));
    EXPECT_EQ(d->seedRow(), out.data() + 8);
}

} // namespace

namespace {

// The raster rows of a PCL file as ImageMagick writes it: each row transfer with the method
// announced before it.
struct PclRow {
    int method;
    std::vector<uint8_t> data;
};

std::vector<PclRow> pclRows(const std::vector<uint8_t>& file)
{
    std::vector<PclRow> rows;
    int method = 0;
    size_t i = 0;
    while (i + 2 < file.size()) {
        if (file[i] != 0x1B || file[i + 1] != '*' || file[i + 2] != 'b') {
            ++i;
            continue;
        }
        // ESC * b, then groups of a value and a letter; a lower-case letter combines the next group.
        size_t at = i + 3;
        for (bool more = true; more && at < file.size();) {
            long value = 0;
            bool negative = false;
            if (file[at] == '-')
                negative = true, ++at;
            while (at < file.size() && std::isdigit(file[at]))
                value = value * 10 + (file[at++] - '0');
            if (at >= file.size())
                break;
            const char letter = static_cast<char>(file[at++]);
            more = std::islower(static_cast<unsigned char>(letter)) != 0;
            const char command = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
            if (negative)
                value = -value;
            if (command == 'M')
                method = static_cast<int>(value);
            if ((command == 'W' || command == 'V') && value >= 0) {
                const size_t end = std::min(file.size(), at + static_cast<size_t>(value));
                rows.push_back({ method, std::vector<uint8_t>(file.begin() + static_cast<long>(at),
                                             file.begin() + static_cast<long>(end)) });
                at = end;
            }
        }
        i = at;
    }
    return rows;
}

// The pixel bytes of a binary PBM or 8-bit PPM (1 is black in PBM, as in PCL).
std::vector<uint8_t> pnmData(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height)
{
    std::string header(file.begin(), file.begin() + static_cast<long>(std::min<size_t>(file.size(), 40)));
    std::istringstream in(header);
    std::string magic;
    int maxval = 1;
    in >> magic >> width >> height;
    if (magic == "P6")
        in >> maxval;
    const size_t at = static_cast<size_t>(in.tellg()) + 1;
    return { file.begin() + static_cast<long>(at), file.end() };
}

// ImageMagick's PCL rows (method 0, 2 PackBits, 3 delta row) decode to the image's pixels when
// each row transfer is given to the decoder whole: its trailing bytes make no extra line.
TEST(LineDecoders, RowsImageMagickWritesAsPcl)
{
    struct Case {
        const char* name;
        const char* compress;
        int code;
        bool mono;
    };
    const Case cases[] = {
        { "mono_plain", "None", 0, true },
        { "mono_packbits", "RLE", 3, true },
        { "mono_delta_row", "Zip", 4, true },
        { "rgb_plain", "None", 0, false },
        { "rgb_packbits", "RLE", 3, false },
        { "rgb_delta_row", "Zip", 4, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string dir = tempDir();
        const std::string picture = dir + (c.mono ? "/p.pbm" : "/p.ppm");
        const std::string source = c.mono
            ? "-size 203x23 xc:white -fill black -draw 'line 0,0 202,22' -draw 'rectangle 40,3 170,9' "
              "-draw 'circle 100,15 104,19' -draw 'rectangle 0,12 202,12' -monochrome "
            : "-size 71x19 gradient:red-blue -fill lime -draw 'rectangle 20,4 50,12' -fill white "
              "-draw 'rectangle 0,15 70,16' -depth 8 ";
        auto [s1, o1] = run("convert " + source + picture);
        ASSERT_EQ(s1, 0) << o1;
        auto [s2, o2] = run("convert " + picture + " -compress " + c.compress + " pcl:" + dir + "/p.pcl");
        ASSERT_EQ(s2, 0) << o2;
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> want = pnmData(readFile(picture), width, height);
        const uint32_t bpl = c.mono ? (width + 7) / 8 : 3 * width;
        ASSERT_EQ(want.size(), size_t(bpl) * height);

        const std::vector<PclRow> rows = pclRows(readFile(dir + "/p.pcl"));
        ASSERT_EQ(rows.size(), height);
        std::vector<uint8_t> got(size_t(bpl) * height, 0xCC);
        const std::vector<uint8_t> blank(bpl, 0);
        qz::ImageDescriptor image { bpl * 8, 0, bpl, got.data() };
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(c.code));
        d->setOutput(&image, height);
        d->startBlock(0, static_cast<int32_t>(height));
        d->setSeedRow(blank.data());
        for (uint32_t y = 0; y < height; ++y) {
            const PclRow& row = rows[y];
            ASSERT_EQ(row.method, c.code == 0 ? 0 : c.code == 3 ? 2 : 3);
            uint32_t status = d->setRowInput(row.data.data(), static_cast<uint32_t>(row.data.size()),
                static_cast<int32_t>(row.data.size()));
            for (int guard = 0; guard < 1000 && (status = d->decode()) == 0; ++guard) { }
            ASSERT_EQ(status & (qz::kDataError | qz::kFatal), 0u) << "row " << y;
            ASSERT_EQ(image.linesDone, y + 1) << "row " << y;
        }
        EXPECT_TRUE(got == want);
        for (uint32_t y = 0; y < height; ++y)
            if (!std::equal(got.begin() + y * bpl, got.begin() + (y + 1) * bpl, want.begin() + y * bpl)) {
                ADD_FAILURE() << "first differing row " << y;
                break;
            }
    }
}

} // namespace

namespace {

// Row transfers into an output of several lines: bytes a row transfer holds beyond its line
// (PackBits' no-op header 0x80 that encoders append, surplus run-length pairs) belong to that row
// and never start the next line.
TEST(LineDecoders, BytesBeyondAFullLineStayInTheirRow)
{
    struct Case {
        const char* name;
        int code;
        std::vector<uint8_t> first, second;
    };
    const Case cases[] = {
        { "PackBits trailing no-op", 3, bytesOf({ 0xFD, 7, 0x80 }), bytesOf({ 0xFD, 8 }) },
        { "PackBits literal after the line", 3, bytesOf({ 0xFD, 7, 0x00, 9 }), bytesOf({ 0xFD, 8 }) },
        { "run length pair after the line", 2, bytesOf({ 3, 7, 0, 9 }), bytesOf({ 3, 8 }) },
        { "uncompressed bytes after the line", 0, bytesOf({ 7, 7, 7, 7, 9 }), bytesOf({ 8, 8, 8, 8 }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(c.code));
        std::vector<uint8_t> out(8, 0xCC);
        qz::ImageDescriptor image { 32, 0, 4, out.data() };
        d->setOutput(&image, 2);
        d->startBlock(0, 2);
        for (const std::vector<uint8_t>* row : { &c.first, &c.second }) {
            uint32_t status = d->setRowInput(row->data(), static_cast<uint32_t>(row->size()),
                static_cast<int32_t>(row->size()));
            for (int guard = 0; guard < 100 && (status = d->decode()) == 0; ++guard) { }
            EXPECT_EQ(status & qz::kDataError, 0u);
        }
        EXPECT_EQ(out, bytesOf({ 7, 7, 7, 7, 8, 8, 8, 8 }));
        EXPECT_EQ(image.linesDone, 2u);
    }
}

} // namespace

namespace {

// hp2xx's PCL output (rows uncompressed, or PackBits with its Deskjet commands) decodes to the
// bitmap hp2xx itself writes as PBM for the same plot.
TEST(LineDecoders, RowsHp2xxWritesAsPcl)
{
    const std::string plots = "/usr/share/doc/hp2xx/hp-tests";
    if (run("test -d " + plots).first != 0)
        GTEST_SKIP() << "hp2xx's test plots are not installed";
    for (const char* plot : { "ci.hp", "arcs.hp", "fill.plt", "lt.hp" }) {
        for (const auto& [option, code] : { std::pair { "-S 0", 0 }, std::pair { "-S 1", 3 } }) {
            SCOPED_TRACE(std::string(plot) + " " + option);
            const std::string dir = tempDir();
            const std::string source = plots + "/" + plot;
            auto [s1, o1] = run("hp2xx -q -m pbm -d 75 -f " + dir + "/p.pbm " + source);
            ASSERT_EQ(s1, 0) << o1;
            auto [s2, o2] = run(std::string("hp2xx -q -m pcl -d 75 ") + option + " -f " + dir + "/p.pcl " + source);
            ASSERT_EQ(s2, 0) << o2;
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> want = pnmData(readFile(dir + "/p.pbm"), width, height);
            const uint32_t bpl = (width + 7) / 8;
            ASSERT_EQ(want.size(), size_t(bpl) * height);
            const std::vector<PclRow> rows = pclRows(readFile(dir + "/p.pcl"));
            ASSERT_EQ(rows.size(), height);

            std::vector<uint8_t> got(want.size(), 0xCC);
            qz::ImageDescriptor image { bpl * 8, 0, bpl, got.data() };
            std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(code));
            d->setOutput(&image, height);
            d->startBlock(0, static_cast<int32_t>(height));
            for (uint32_t y = 0; y < height; ++y) {
                ASSERT_EQ(rows[y].method, code == 0 ? 0 : 2);
                uint32_t status = d->setRowInput(rows[y].data.data(), static_cast<uint32_t>(rows[y].data.size()),
                    static_cast<int32_t>(rows[y].data.size()));
                for (int guard = 0; guard < 1000 && (status = d->decode()) == 0; ++guard) { }
                ASSERT_EQ(status & (qz::kDataError | qz::kFatal), 0u) << "row " << y;
                ASSERT_EQ(image.linesDone, y + 1) << "row " << y;
            }
            EXPECT_TRUE(got == want);
        }
    }
}

} // namespace

namespace {

// Rows of netpbm's PCL writer, which switches between PackBits and delta row from row to row
// (-compress) and drops a row's trailing zero bytes: each row is decoded into its own line, the
// delta row against the line above, as the RTL intake does.
TEST(LineDecoders, RowsPbmtoljWritesDecodeToItsSource)
{
    const std::string dir = tempDir();
    auto [s1, o1] = run("hp2xx -q -m pbm -d 100 -f " + dir + "/p.pbm /usr/share/doc/hp2xx/hp-tests/ci.hp"
        " || convert -size 872x300 xc:white -fill black -draw 'circle 400,150 480,200' -monochrome " + dir + "/p.pbm");
    ASSERT_EQ(s1, 0) << o1;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> want = pnmData(readFile(dir + "/p.pbm"), width, height);
    const uint32_t bpl = (width + 7) / 8;
    ASSERT_EQ(want.size(), size_t(bpl) * height);
    for (const char* option : { "-packbits", "-delta", "-compress" }) {
        SCOPED_TRACE(option);
        auto [s2, o2] = run(std::string("pbmtolj ") + option + " " + dir + "/p.pbm > " + dir + "/p.pcl");
        ASSERT_EQ(s2, 0) << o2;
        const std::vector<PclRow> rows = pclRows(readFile(dir + "/p.pcl"));
        ASSERT_EQ(rows.size(), height);
        std::unique_ptr<qz::HwSwDecompressor> members[5];
        std::vector<uint8_t> got(want.size(), 0xCC);
        const std::vector<uint8_t> blank(bpl, 0);
        bool shortRows = false;
        for (uint32_t y = 0; y < height; ++y) {
            const PclRow& row = rows[y];
            shortRows |= row.data.size() < bpl && row.method != 3;
            const int code = row.method == 0 ? 0 : row.method == 2 ? 3 : row.method == 3 ? 4 : -1;
            ASSERT_GE(code, 0) << "method " << row.method;
            if (!members[code])
                members[code].reset(qz::HwSwDecompressor::create(code));
            qz::HwSwDecompressor& d = *members[code];
            uint8_t* line = got.data() + size_t(y) * bpl;
            qz::ImageDescriptor image { bpl * 8, 0, bpl, line };
            d.resetCodec();
            d.setOutput(&image, 1);
            d.setSeedRow(y ? line - bpl : blank.data());
            uint32_t status = d.setRowInput(row.data.data(), static_cast<uint32_t>(row.data.size()),
                static_cast<int32_t>(row.data.size()));
            for (int guard = 0; guard < 1000 && (status = d.decode()) == 0; ++guard) { }
            ASSERT_EQ(status & (qz::kDataError | qz::kFatal), 0u) << "row " << y;
            ASSERT_EQ(image.linesDone, 1u) << "row " << y;
        }
        EXPECT_TRUE(shortRows || std::string(option) == "-delta") << "no short row was exercised";
        EXPECT_TRUE(got == want);
    }
}

// netpbm's G3 writer (one-dimensional, EOL before every line, RTC at the end; with and without
// byte-aligned EOLs) decodes to its source.
TEST(CcittDecoders, Pbmtog3DataDecodesToItsSource)
{
    const std::string dir = tempDir();
    auto [s1, o1] = run("convert -size 1000x120 xc:white -fill black -draw 'circle 400,60 480,100' "
                        "-draw 'line 0,0 999,119' -draw 'rectangle 700,10 990,30' -monochrome " + dir + "/p.pbm");
    ASSERT_EQ(s1, 0) << o1;
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> want = pnmData(readFile(dir + "/p.pbm"), width, height);
    for (const char* option : { "-nofixedwidth", "-nofixedwidth -align8", "-nofixedwidth -align16" }) {
        SCOPED_TRACE(option);
        auto [s2, o2] = run(std::string("pbmtog3 ") + option + " " + dir + "/p.pbm > " + dir + "/p.g3");
        ASSERT_EQ(s2, 0) << o2;
        const std::vector<uint8_t> coded = readFile(dir + "/p.g3");
        const Decoded d = decodePiece(5, coded, width, height, 13);
        EXPECT_EQ(d.status & (qz::kDataError | qz::kFatal), 0u) << std::hex << d.status;
        EXPECT_EQ(d.linesDone, height);
        EXPECT_TRUE(d.pixels == want);
    }
}

} // namespace

namespace {

// One LZW strip of RGB rows far longer than the decoder's output window, without and with the
// predictor, decodes to what libtiff decodes whatever the pieces the input comes in (the decoder
// reads ahead and gives back what it did not need).
TEST(LineDecoders, LzwLongStripInAnyPieces)
{
    constexpr uint32_t width = 613, height = 150;
    TiffImage image;
    image.width = width;
    image.height = height;
    image.samplesPerPixel = 3;
    image.bitsPerSample = 8;
    image.photometric = 2;
    std::mt19937 rng(4);
    image.data.resize(size_t(width) * height * 3);
    for (size_t i = 0; i < image.data.size(); ++i)
        image.data[i]
            = (i / 300) % 4 ? static_cast<uint8_t>((i / 3) % width / 3 + i % 3 * 40) : static_cast<uint8_t>(rng());
    const std::string dir = tempDir();
    writeTiff(dir + "/src.tif", image);
    for (uint32_t predictor : { 1u, 2u }) {
        const std::string coding = predictor == 2 ? "lzw:2" : "lzw";
        auto [s1, o1] = run("tiffcp -c " + coding + " -r 1000 " + dir + "/src.tif " + dir + "/coded.tif");
        ASSERT_EQ(s1, 0) << o1;
        auto [s2, o2] = run("tiffcp -c none -r 1000 " + dir + "/coded.tif " + dir + "/plain.tif");
        ASSERT_EQ(s2, 0) << o2;
        const TiffRead coded = readTiff(dir + "/coded.tif");
        const TiffRead plain = readTiff(dir + "/plain.tif");
        ASSERT_EQ(coded.pieces.size(), 1u);
        ASSERT_EQ(plain.pieces.size(), 1u);
        for (size_t chunk : { size_t(1), size_t(8), size_t(9), size_t(4093), coded.pieces[0].size() }) {
            SCOPED_TRACE(coding + " in pieces of " + std::to_string(chunk));
            const Decoded d = decodePiece(9, coded.pieces[0], width * 24, height, chunk, predictor, 3, 8);
            EXPECT_EQ(d.status & (qz::kDataError | qz::kFatal), 0u);
            EXPECT_EQ(d.linesDone, height);
            EXPECT_TRUE(d.pixels == plain.pieces[0]);
        }
    }
}

// Rows of a short repeating pattern, then of another and again of the first, give strings of up
// to a hundred bytes that reach past the end of the decoder's output window, and strings of the
// first pattern made long before, when the window held other output. The strip decodes to the
// source, by tiffcp's coding.
TEST(LineDecoders, LzwLongStringsAcrossTheWindow)
{
    constexpr uint32_t width = 1001, height = 400;
    TiffImage image;
    image.width = width;
    image.height = height;
    image.samplesPerPixel = 1;
    image.bitsPerSample = 8;
    image.photometric = 1;
    image.data.resize(size_t(width) * height);
    for (size_t i = 0; i < image.data.size(); ++i)
        image.data[i] = static_cast<uint8_t>(i >= 20000 && i < 120000 ? i % 11 * 20 + 3 : i % 7 * 30);
    const std::string dir = tempDir();
    writeTiff(dir + "/src.tif", image);
    auto [status, output] = run("tiffcp -c lzw -r 1000 " + dir + "/src.tif " + dir + "/coded.tif");
    ASSERT_EQ(status, 0) << output;
    const TiffRead coded = readTiff(dir + "/coded.tif");
    ASSERT_EQ(coded.pieces.size(), 1u);
    for (size_t chunk : { size_t(5), coded.pieces[0].size() }) {
        SCOPED_TRACE("in pieces of " + std::to_string(chunk));
        const Decoded d = decodePiece(9, coded.pieces[0], width * 8, height, chunk);
        EXPECT_EQ(d.status & (qz::kDataError | qz::kFatal), 0u);
        EXPECT_EQ(d.linesDone, height);
        EXPECT_TRUE(d.pixels == image.data);
    }
}

// One decompressor for strip after strip, as a TIFF's strips come: a strip left with a string
// half written (its output full) and another decoded to its end leave nothing for the next.
TEST(LineDecoders, LzwStripsOneAfterAnotherStartAfresh)
{
    constexpr uint32_t width = 700, height = 120;
    const std::string dir = tempDir();
    std::vector<TiffImage> images(2);
    std::vector<std::vector<uint8_t>> coded;
    for (uint32_t k = 0; k < 2; ++k) {
        TiffImage& image = images[k];
        image.width = width;
        image.height = height;
        image.samplesPerPixel = 1;
        image.bitsPerSample = 8;
        image.photometric = 1;
        image.data.resize(size_t(width) * height);
        for (size_t i = 0; i < image.data.size(); ++i)
            image.data[i] = static_cast<uint8_t>(k == 0 ? i % 5 * 50 : (i * 7 + i / 613) % 251);
        writeTiff(dir + "/src.tif", image);
        auto [status, output] = run("tiffcp -c lzw -r 1000 " + dir + "/src.tif " + dir + "/coded.tif");
        ASSERT_EQ(status, 0) << output;
        const TiffRead read = readTiff(dir + "/coded.tif");
        ASSERT_EQ(read.pieces.size(), 1u);
        coded.push_back(read.pieces[0]);
    }
    std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(9));
    d->setParameters(1, 1, 8, 1);
    // Strips 0 and 1 as far as 13 rows hold, then each whole, then strip 1 again from its start.
    const uint32_t order[][2] = { { 0, 13 }, { 1, 13 }, { 0, height }, { 1, height }, { 1, height } };
    for (const auto& [strip, rows] : order) {
        SCOPED_TRACE("strip " + std::to_string(strip) + ", " + std::to_string(rows) + " rows");
        std::vector<uint8_t> pixels(size_t(width) * rows, 0xA5);
        qz::ImageDescriptor image { width * 8, 0, width, pixels.data() };
        d->resetCodec();
        d->setOutput(&image, rows);
        d->startBlock(static_cast<int32_t>(coded[strip].size()), static_cast<int32_t>(rows));
        d->setInput(coded[strip].data(), static_cast<uint32_t>(coded[strip].size()));
        const uint32_t status = d->decode();
        EXPECT_EQ(status & (qz::kDataError | qz::kFatal), 0u);
        EXPECT_EQ(image.linesDone, rows);
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), images[strip].data.begin()));
    }
}

// Four-component rows with the TIFF predictor (CMYK and RGB with alpha, as ImageMagick writes
// them) decode to what libtiff decodes.
TEST(LineDecoders, LzwPredictorFourComponentsFromImageMagick)
{
    for (const char* options : { "-alpha off -colorspace cmyk", "-alpha set" }) {
        SCOPED_TRACE(options);
        const std::string dir = tempDir();
        auto [s1, o1] = run(std::string("convert -size 131x37 gradient:red-blue -fill '#00ff0080' "
                                        "-draw 'rectangle 20,4 50,12' -depth 8 ") + options
            + " -compress lzw -define tiff:predictor=2 -define tiff:rows-per-strip=8 " + dir + "/c.tif");
        ASSERT_EQ(s1, 0) << o1;
        auto [s2, o2] = run("tiffcp -c none -r 8 " + dir + "/c.tif " + dir + "/plain.tif");
        ASSERT_EQ(s2, 0) << o2;
        const TiffRead coded = readTiff(dir + "/c.tif");
        const TiffRead plain = readTiff(dir + "/plain.tif");
        ASSERT_EQ(coded.samplesPerPixel, 4);
        ASSERT_EQ(coded.predictor, 2);
        ASSERT_EQ(coded.pieces.size(), plain.pieces.size());
        for (size_t k = 0; k < coded.pieces.size(); ++k) {
            const uint32_t lines = std::min<uint32_t>(8, 37 - static_cast<uint32_t>(k) * 8);
            const Decoded d = decodePiece(9, coded.pieces[k], 131 * 8 * 4, lines, 11, 2, 4, 8);
            EXPECT_EQ(d.status & (qz::kDataError | qz::kFatal), 0u) << "strip " << k;
            EXPECT_EQ(d.linesDone, lines) << "strip " << k;
            EXPECT_TRUE(d.pixels == plain.pieces[k]) << "strip " << k;
        }
    }
}

} // namespace

namespace {

// The status word through the shared protocol: what each binding step sets and clears, for every
// member the slot creates without an automate.
TEST(LineDecoders, ProtocolStatusBits)
{
    for (int code : { 0, 1, 2, 3, 4, 5, 6, 7, 9 }) {
        SCOPED_TRACE(code);
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(code));
        ASSERT_TRUE(d);
        std::vector<uint8_t> out(8, 0xCC);
        qz::ImageDescriptor image { 32, 0, 4, out.data() };
        EXPECT_EQ(d->setOutput(&image, 2), uint32_t(qz::kInputUsedUp | qz::kLineOpen));
        EXPECT_EQ(d->room(), 8u);
        const uint8_t bytes[4] = { 0, 0, 0, 0 };
        EXPECT_EQ(d->setInput(bytes, 4) & qz::kInputUsedUp, 0u);
        const bool bilevel = code == 1 || (code >= 5 && code <= 7); // these take input into their bit reader
        EXPECT_EQ(d->inputCount(), bilevel ? 0u : 4u);
        EXPECT_EQ(d->setInput(bytes, 0) & qz::kInputUsedUp, uint32_t(qz::kInputUsedUp));
        // No room: output full at once; room again clears it.
        EXPECT_EQ(d->setOutput(&image, 0) & qz::kOutputFull, uint32_t(qz::kOutputFull));
        EXPECT_EQ(d->setOutput(&image, 1) & qz::kOutputFull, 0u);
        EXPECT_EQ(d->startBlock(0, 1), uint32_t(qz::kInputUsedUp | qz::kLineOpen));
        EXPECT_EQ(d->resetCodec() & 0x2F, uint32_t(qz::kInputUsedUp | qz::kLineOpen));
        const uint8_t* seed = out.data() + 4;
        d->setSeedRow(seed);
        EXPECT_EQ(d->reset(), uint32_t(qz::kInputUsedUp | qz::kLineOpen));
        EXPECT_EQ(d->room(), 0u);
        EXPECT_EQ(d->inputCount(), 0u);
        EXPECT_EQ(d->seedRow(), seed); // kept
    }

    // reset also drops a line left half decoded: the next block decodes from its own first bit.
    const std::vector<uint8_t> line = bytesOf({ 0x0F, 0xF0, 0x81, 0x3C });
    for (int code : { 1, 5, 7 }) {
        SCOPED_TRACE(code);
        const int type = code == 1 ? qz::kCompressionCCITTRLE : code == 5 ? qz::kCompressionG3 : qz::kCompressionG4;
        const std::vector<uint8_t> coded = encode(type, params(1, 0), { 32, 0 }, line, 1);
        ASSERT_GE(coded.size(), 4u);
        std::unique_ptr<qz::HwSwDecompressor> d(qz::HwSwDecompressor::create(code));
        std::vector<uint8_t> out(4, 0xCC);
        qz::ImageDescriptor image { 32, 0, 4, out.data() };
        d->setOutput(&image, 1);
        d->startBlock(2, 1);
        d->setInput(coded.data() + 1, 2); // from inside the first code
        d->decode();
        d->reset();
        image.linesDone = 0;
        d->setOutput(&image, 1);
        d->startBlock(static_cast<int32_t>(coded.size()), 1);
        d->setInput(coded.data(), static_cast<uint32_t>(coded.size()));
        uint32_t status = 0;
        for (int guard = 0; guard < 10 && !(status & (qz::kOutputFull | qz::kDataError)); ++guard)
            status = d->decode();
        EXPECT_EQ(status & qz::kDataError, 0u);
        EXPECT_EQ(out, line);
    }
}

} // namespace
