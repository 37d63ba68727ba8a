/*
 * Checks the codecs mainly by having independent decoders read their output: libtiff's tools,
 * qpdf, zlib and netpbm. Those tests encode generated pixels with encode(), most of them write the
 * result to a file in tempDir() and run a command on it, so the tools must be installed. Small
 * inputs are compared with exact bytes instead. The remaining tests work on the codec objects
 * directly: init with setWorkMemory or initOwnBuffers, then compressLines, then finish, with the
 * sizes, limits and error codes that belong to each step.
 */
#include "CodecTestSupport.h"
#include "TiffTestFiles.h"
#include "codec/PackBitsCompressor.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <sstream>
#include <fstream>
#include <cstdio>

namespace {

using namespace pktest;

// An 8-bit image with runs, gradients and noise, so every LZW and PackBits path is taken.
std::vector<uint8_t> greyImage(uint32_t width, uint32_t height, uint32_t components, uint32_t seed)
{
    // The generator starts from the given seed, and its sequence is fixed by the standard, so an
    // image is the same on every run and platform.
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(size_t(width) * height * components);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width * components; ++x) {
            uint8_t v;
            // The image is a grid of blocks 97 samples wide and 13 rows high, with x counting
            // samples and not pixels. Sample 100 of row 0 gives (1 + 0) % 4 = 1, a gradient; the
            // same sample in row 13 gives 2, noise.
            switch ((x / 97 + y / 13) % 4) {
            case 0: v = 255; break;
            case 1: v = static_cast<uint8_t>(x + y); break;
            case 2: v = static_cast<uint8_t>(rng()); break;
            // Steps of five equal samples: x = 5 to 9 all give 7, the next five 14. These are
            // short runs beside the long ones of case 0.
            default: v = static_cast<uint8_t>((x / 5) * 7); break;
            }
            data[size_t(y) * width * components + x] = v;
        }
    return data;
}

// params goes to the codec, while the tag, T4 options and predictor go into the TIFF header. The
// two sides have to describe the same coding, or libtiff decodes the strip by the wrong rules.
struct TiffCase {
    const char* name;
    int type;
    qz::CompressorParams params;
    uint16_t compressionTag;
    uint32_t t4Options;
    uint16_t components;
    uint16_t bits;
    uint16_t predictor;
    bool bigEndian;
};

class EncoderAgainstLibtiff : public testing::TestWithParam<TiffCase> { };

// The encoded strip, wrapped in a TIFF, decodes with libtiff to the source pixels.
TEST_P(EncoderAgainstLibtiff, TiffcpDecodesToTheSource)
{
    const TiffCase& c = GetParam();
    const uint32_t width = c.bits == 1 ? 5000 : 301;
    const uint32_t height = c.bits == 1 ? 120 : 90;
    const std::vector<uint8_t> source
        = c.bits == 1 ? bilevelPage(width, height, 7) : greyImage(width, height, c.components, 3);
    qz::LineGeometry geometry;
    geometry.bitsPerLine = width * c.components * c.bits;
    int result = 0;
    const std::vector<uint8_t> coded = encode(c.type, c.params, geometry, source, height, &result);
    // Without this stop, the partial output of a failed run would be wrapped in a TIFF and
    // reported as a decoding error.
    ASSERT_EQ(result, qz::kCodecOk);

    const std::string dir = tempDir();
    TiffImage image;
    image.width = width;
    image.height = height;
    image.samplesPerPixel = c.components;
    image.bitsPerSample = c.bits;
    // TIFF's photometric value: 2 is RGB, 0 means that zero is white, for the bilevel pages, and 1
    // that zero is black, for grey.
    image.photometric = c.components == 3 ? 2 : (c.bits == 1 ? 0 : 1);
    image.bigEndian = c.bigEndian;
    image.data = source;
    // The reference has to be written before the fields below change, because the same image
    // object is then reused for the coded file.
    writeTiff(dir + "/ref.tif", image);
    image.compression = c.compressionTag;
    image.t4Options = c.t4Options;
    image.predictor = c.predictor;
    image.data = coded;
    writeTiff(dir + "/coded.tif", image);

    const auto [cpStatus, cpOut] = run("tiffcp -c none " + dir + "/coded.tif " + dir + "/plain.tif");
    ASSERT_EQ(cpStatus, 0) << cpOut;
    // libtiff can report damaged data as a warning and still let tiffcp finish with status 0, so
    // the text is searched as well.
    EXPECT_EQ(cpOut.find("Warning"), std::string::npos) << cpOut;
    const auto [cmpStatus, cmpOut] = run("tiffcmp " + dir + "/ref.tif " + dir + "/plain.tif");
    EXPECT_EQ(cmpStatus, 0) << cmpOut;
}

// In T4 options, 1 stands for two-dimensional coding and 4 for fill bits before the EOL, so K = 4
// with alignment 8 needs 1 + 4 = 5. The LZW rows have early change 1, the form TIFF readers
// expect, and a predictor of 2 in the record is matched by predictor 2 in the header.
const TiffCase kTiffCases[] = {
    { "G3_1D", qz::kCompressionG3, params(1, 0), 3, 0, 1, 1, 0, false },
    { "G3_1D_fill", qz::kCompressionG3, params(1, 8), 3, 4, 1, 1, 0, false },
    { "G3_2D", qz::kCompressionG3, params(4, 0), 3, 1, 1, 1, 0, true },
    { "G3_2D_fill", qz::kCompressionG3, params(4, 8), 3, 5, 1, 1, 0, false },
    { "G4", qz::kCompressionG4, params(), 4, 0, 1, 1, 0, false },
    { "G4_MM", qz::kCompressionG4, params(), 4, 0, 1, 1, 0, true },
    { "ModifiedHuffman", qz::kCompressionCCITTRLE, params(), 2, 0, 1, 1, 0, false },
    { "PackBits", qz::kCompressionPackBits, params(), 32773, 0, 1, 8, 0, false },
    { "LZW", qz::kCompressionLZW, params(1, 1, 8, 1, 4096), 5, 0, 1, 8, 0, false },
    { "LZW_predictor_rgb", qz::kCompressionLZW, params(2, 3, 8, 1, 4096), 5, 0, 3, 8, 2, true },
    { "LZW_small_output_buffer", qz::kCompressionLZW, params(1, 1, 8, 1, 10), 5, 0, 1, 8, 0, false },
    { "LZW_bilevel", qz::kCompressionLZW, params(1, 1, 1, 1, 4096), 5, 0, 1, 1, 0, true },
    { "ZLib", qz::kCompressionZLib, params(6, 16384, 8 | (15 << 16), 3), 8, 0, 1, 8, 0, false },
    { "ZLib_small_window_filtered", qz::kCompressionZLib, params(9, 1024, 1 | (9 << 16), 1), 8, 0, 3, 8, 0, true },
};

// The name becomes part of the test's name, where googletest allows only letters, digits and
// underscores and wants each one unique.
INSTANTIATE_TEST_SUITE_P(Codecs, EncoderAgainstLibtiff, testing::ValuesIn(kTiffCases),
    [](const testing::TestParamInfo<TiffCase>& info) { return std::string(info.param.name); });

// LZW with either early change, as a PDF stream with that EarlyChange: qpdf's LZW decoder gives
// the source bytes back (an image large enough to fill the table and clear it several times).
TEST(LzwCompressor, BothEarlyChangesDecodeInQpdf)
{
    const std::string dir = tempDir();
    const uint32_t width = 301, height = 90;
    const std::vector<uint8_t> source = greyImage(width, height, 1, 4);
    for (uint32_t early : { 0u, 1u }) {
        int result = 0;
        const std::vector<uint8_t> coded
            = encode(qz::kCompressionLZW, params(1, 1, 8, early, 4096), { width * 8, 0 }, source, height, &result);
        ASSERT_EQ(result, qz::kCodecOk);
        std::string pdf = "%PDF-1.3\n";
        // Holds the byte position of objects 1 to 3 in order. Each position has to be taken before
        // the object's text is appended, since the cross-reference table must point at the
        // object's first byte.
        std::vector<size_t> offsets;
        offsets.push_back(pdf.size());
        pdf += "1 0 obj\n<< /Length " + std::to_string(coded.size())
            + " /Filter /LZWDecode /DecodeParms << /EarlyChange " + std::to_string(early) + " >> >>\nstream\n";
        // Appended by iterators, so that zero bytes in the coded data do not end it early. The
        // line break after it is not counted in Length.
        pdf.append(coded.begin(), coded.end());
        pdf += "\nendstream\nendobj\n";
        offsets.push_back(pdf.size());
        pdf += "2 0 obj\n<< /Type /Catalog /Pages 3 0 R >>\nendobj\n";
        offsets.push_back(pdf.size());
        pdf += "3 0 obj\n<< /Type /Pages /Kids [] /Count 0 >>\nendobj\n";
        const size_t xref = pdf.size();
        // Four entries: the free entry 0 written here and the three objects from the loop.
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (size_t o : offsets) {
            char line[32];
            // A cross-reference entry is exactly 20 bytes: ten digits, a space, five digits, a
            // space, the letter, a space and the line feed. Readers find entries by that fixed
            // size.
            std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
            pdf += line;
        }
        pdf += "trailer\n<< /Size 4 /Root 2 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        const std::string path = dir + "/lzw" + std::to_string(early) + ".pdf";
        {
            // The inner block closes the file, so that its contents are complete before qpdf opens
            // it.
            std::ofstream f(path, std::ios::binary);
            f << pdf;
        }
        const std::string out = dir + "/decoded" + std::to_string(early) + ".bin";
        // The decoded bytes go to a file of their own, apart from the text that run() returns for
        // the failure message.
        const auto [status, text] = run("qpdf --show-object=1 --filtered-stream-data " + path + " > " + out);
        ASSERT_EQ(status, 0) << text;
        EXPECT_TRUE(readFile(out) == source) << "early change " << early;
    }
}

TEST(ZLibCompressors, StreamsInflateWithOutsideTools)
{
    const uint32_t width = 700, height = 40, trailing = 5;
    const std::vector<uint8_t> pixels = greyImage(width, height, 1, 11);
    // Lines with trailing bytes the codec must drop.
    std::vector<uint8_t> input;
    // Each line is 700 pixel bytes and five of 0xEE. A trailing byte that got into the stream
    // would make the result longer than pixels.
    for (uint32_t y = 0; y < height; ++y) {
        input.insert(input.end(), pixels.begin() + y * width, pixels.begin() + (y + 1) * width);
        input.insert(input.end(), trailing, 0xEE);
    }
    qz::LineGeometry geometry { width * 8, trailing };

    for (int wb : { 15, 9 }) {
        const auto zlibStream = encode(qz::kCompressionZLib, params(3, 2048, 8 | (wb << 16), 3), geometry, input, height);
        // A zlib stream has at least two header bytes and a four-byte checksum; the check also
        // covers the two accesses below.
        ASSERT_GE(zlibStream.size(), 6u);
        // The low half of the first byte is 8 for deflate and the high half is the window bits
        // less 8, so 15 gives 0x78 and 9 gives 0x18.
        EXPECT_EQ(zlibStream[0], wb == 15 ? 0x78 : 0x18);
        // The second byte makes the header a multiple of 31: 0x789C = 31 * 996 and 0x1895 = 31 *
        // 203. Its top two bits hold the level class, which is 2 in both values although level 3
        // is asked for.
        EXPECT_EQ(zlibStream[1], wb == 15 ? 0x9C : 0x95);
        const std::string dir = tempDir();
        {
            FILE* f = fopen((dir + "/z").c_str(), "wb");
            fwrite(zlibStream.data(), 1, zlibStream.size(), f);
            fclose(f);
        }
        const auto [status, out] = run("zlib-flate -uncompress < " + dir + "/z");
        ASSERT_EQ(status, 0) << out.substr(0, 200);
        EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.end()), pixels) << "window bits " << wb;
    }

    const auto raw = encode(qz::kCompressionDeflate, params(9, 4096, 8 | (15 << 16), 2), geometry, input, height);
    // Zeroed fields make zlib use its own allocation functions and start with no input.
    z_stream z {};
    // Negative window bits tell inflate to expect bare deflate data, with no zlib header and no
    // checksum.
    ASSERT_EQ(inflateInit2(&z, -15), Z_OK);
    // The 16 extra bytes let surplus output show up as a longer result.
    std::vector<uint8_t> inflated(pixels.size() + 16);
    z.next_in = const_cast<uint8_t*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = inflated.data();
    z.avail_out = static_cast<uInt>(inflated.size());
    // With Z_FINISH the whole stream has to decode in one call; Z_STREAM_END shows that the final
    // block was there and complete.
    EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
    inflated.resize(z.total_out);
    inflateEnd(&z);
    EXPECT_EQ(inflated, pixels);
}

TEST(ZLibCompressors, RejectsParametersOutsideTheEngine)
{
    // A line is 2000 bytes, which is why a block of 1500 is refused below although it is above the
    // minimum of 1024.
    qz::LineGeometry geometry { 8 * 2000, 0 };
    struct Row {
        qz::CompressorParams p;
    };
    const Row rows[] = {
        { params(0, 4096, 8 | (15 << 16), 3) },  // level 0
        { params(6, 1000, 8 | (15 << 16), 3) },  // block below 1024
        { params(6, 1500, 8 | (15 << 16), 3) },  // block below one line
        { params(6, 4096, 9 | (15 << 16), 3) },  // memory level 9
        { params(6, 4096, 8 | (16 << 16), 3) },  // window bits 16
    };
    for (const Row& row : rows) {
        std::unique_ptr<qz::Compressor> codec(qz::Compressor::create(qz::kCompressionZLib));
        // Starts at 1, so that the 0 expected afterwards must have been written by the refusing
        // init.
        uint32_t size = 1;
        EXPECT_EQ(codec->init(row.p, geometry, size), qz::kCodecInvalid);
        EXPECT_EQ(size, 0u);
    }
}

TEST(PackBits, PacketShapes)
{
    struct Row {
        std::vector<uint8_t> line;
        std::vector<uint8_t> packed;
    };
    std::vector<uint8_t> run200(200, 0x41);
    // A header of 0 to 127 is followed by that many bytes plus one; a header n above 128 repeats
    // the next byte 257 - n times. So 0xFE is three times, and the run of 200 splits into 0x81,
    // the longest run of 128, and 0xB9 for the other 72.
    const Row rows[] = {
        { bytesOf({ 0, 0, 0 }), bytesOf({ 0xFE, 0x00 }) },
        { bytesOf({ 1, 2 }), bytesOf({ 0x01, 0x01, 0x02 }) },
        { bytesOf({ 7 }), bytesOf({ 0x00, 0x07 }) },
        { run200, bytesOf({ 0x81, 0x41, 0xB9, 0x41 }) },
        { bytesOf({ 1, 2, 3, 3, 3, 4 }), bytesOf({ 0x01, 1, 2, 0xFE, 3, 0x00, 4 }) },
    };
    for (const Row& row : rows) {
        std::vector<uint8_t> out(row.line.size() * 2 + 4);
        // packLine is given no capacity, so the buffer has to be large enough beforehand; twice
        // the line plus 4 covers literals with their headers. It is then cut to the returned
        // length.
        out.resize(qz::PackBitsCompressor::packLine(row.line.data(), row.line.size(), out.data()));
        EXPECT_EQ(out, row.packed);
    }
}

TEST(Seedrow, DeltaAgainstThePreviousLine)
{
    std::vector<uint8_t> input(64 * 2, 0);
    input[40] = 9;       // line 1: one byte at offset 40
    input[64 + 40] = 9;  // line 2 equals line 1
    const auto coded = encode(qz::kCompressionSeedrow, params(), { 64 * 8, 0 }, input, 2);
    // The first byte holds the count less one in its top three bits and the offset in the lower
    // five. Offset 40 is more than five bits hold, so it is 31 and an extension byte of 9; the
    // second 0x09 is the data. The first line is compared with zeros, and the second, equal to it,
    // adds no bytes.
    EXPECT_EQ(coded, bytesOf({ 0x1F, 0x09, 0x09 }));

    std::vector<uint8_t> far(600, 0);
    far[31 + 255 + 10] = 1;
    far[31 + 255 + 11] = 2;
    const auto farCoded = encode(qz::kCompressionSeedrow, params(), { 600 * 8, 0 }, far, 1);
    // Offset 296 is 31 + 255 + 10, and an extension byte of 0xFF means that another follows. Two
    // changed bytes put 1 in the count bits: 0x20 | 0x1F = 0x3F.
    EXPECT_EQ(farCoded, bytesOf({ 0x3F, 0xFF, 0x0A, 0x01, 0x02 }));
}

// With an alignment unit the fill bits end the EOL after every line on a multiple of the unit,
// counted from the start of the data (the EOL that opens the data and the closing RTC have none).
// K = 4 tags lines 1, 5, 9, ... (the bit after their EOL) as one-dimensional.
TEST(CcittG3, FillBitsAlignEveryLinesEol)
{
    const uint32_t width = 333, lines = 20;
    const std::vector<uint8_t> page = bilevelPage(width, lines, 5);
    for (uint32_t k : { 1u, 4u })
        for (uint32_t unit : { 8u, 16u }) {
            const std::vector<uint8_t> coded = encode(qz::kCompressionG3, params(k, unit), { width, 0 }, page, lines);
            // The bit positions just after each EOL (eleven or more 0 bits, then a 1).
            std::vector<size_t> ends;
            size_t zeros = 0;
            for (size_t bit = 0; bit < coded.size() * 8; ++bit) {
                const bool one = (coded[bit / 8] >> (7 - bit % 8)) & 1;
                // Eleven or more, not exactly eleven: fill bits and the zeros that end a code word
                // lengthen the run before the 1.
                if (one && zeros >= 11)
                    ends.push_back(bit + 1);
                zeros = one ? 0 : zeros + 1;
            }
            const std::string what = "K " + std::to_string(k) + " unit " + std::to_string(unit);
            // One EOL opens the data and one follows each of the 20 lines. The closing RTC is six
            // EOLs in a row, the first of them being the one after the last line, so five more
            // remain: 26 in all.
            ASSERT_EQ(ends.size(), 1 + lines + 5) << what;
            for (uint32_t line = 1; line <= lines; ++line)
                EXPECT_EQ(ends[line] % unit, 0u) << what << " line " << line;
            if (k == 4)
                for (uint32_t line = 0; line < lines; ++line) {
                    // The position just after an EOL is also the index of its tag bit. The opening
                    // EOL takes 12 bits, so the first tag is bit 12: byte 1, shifted down by 3.
                    const size_t tag = ends[line];
                    EXPECT_EQ((coded[tag / 8] >> (7 - tag % 8)) & 1, line % 4 == 0 ? 1 : 0) << what << " line " << line;
                }
        }
}

// netpbm's G3 reader takes our one-dimensional data (EOL first, RTC at the end, with and without
// byte-aligned EOLs) back to the page, also at a width whose runs need repeated 2560 make-up codes.
TEST(CcittG3, OneDimensionalDataReadByG3topbm)
{
    const std::string dir = tempDir();
    for (uint32_t width : { 333u, 5200u }) {
        const uint32_t lines = 30, stride = (width + 7) / 8;
        std::vector<uint8_t> page = bilevelPage(width, lines, 7);
        // Long runs: a black run of 5000 pixels, and an all-white line.
        if (width == 5200) {
            // The row is cleared first, so that the black run from pixel 100 to 5099 stands alone.
            // It codes as 2560 + 2432 + 8, and the white line of 5200 as 2560 + 2560 + 64 + 16.
            std::fill(page.begin() + 3 * stride, page.begin() + 4 * stride, 0);
            for (uint32_t x = 100; x < 5100; ++x)
                page[3 * stride + x / 8] |= uint8_t(0x80 >> (x % 8));
            std::fill(page.begin() + 5 * stride, page.begin() + 6 * stride, 0);
        }
        for (uint32_t unit : { 0u, 8u }) {
            SCOPED_TRACE("width " + std::to_string(width) + " unit " + std::to_string(unit));
            const std::vector<uint8_t> coded = encode(qz::kCompressionG3, params(1, unit), { width, 0 }, page, lines);
            {
                std::ofstream f(dir + "/page.g3", std::ios::binary);
                f.write(reinterpret_cast<const char*>(coded.data()), std::streamsize(coded.size()));
            }
            // With -stop_error g3topbm gives up at a bad line, where it would otherwise go on and
            // still write a page.
            auto [status, out] = run("g3topbm -stop_error " + dir + "/page.g3 > " + dir + "/page.pbm");
            ASSERT_EQ(status, 0) << out;
            const std::vector<uint8_t> pbm = readFile(dir + "/page.pbm");
            const std::string header = "P4\n" + std::to_string(width) + " " + std::to_string(lines) + "\n";
            ASSERT_GE(pbm.size(), header.size());
            ASSERT_EQ(std::string(pbm.begin(), pbm.begin() + long(header.size())), header);
            // Raw PBM packs its rows as the page does, 1 for black and each row filled up to a
            // whole byte, so the bytes after the header compare directly. At width 333 that
            // includes three padding bits per row.
            EXPECT_TRUE(std::vector<uint8_t>(pbm.begin() + long(header.size()), pbm.end()) == page);
        }
    }
}

// The codec protocol: geometry limits per CCITT codec, the two memory models, and seed row's one
// line per call.
TEST(Compressors, GeometryLimitsAndMemoryModels)
{
    struct Limit {
        int type;
        qz::CompressorParams record;
        uint32_t bits, trailing;
        int result;
    };
    // Most rows come in pairs, the largest value taken and the next one refused. Alignment 8
    // lowers the G3 width limit by 8. In the trailing rows a line has 8 data bytes, so 0xFFFFFFFF
    // - 8 more still fit a 32-bit count, while one more would wrap it to 0.
    const Limit limits[] = {
        { qz::kCompressionG3, params(1, 8), 715827857u - 8, 0, qz::kCodecOk },
        { qz::kCompressionG3, params(1, 8), 715827857u - 7, 0, qz::kCodecInvalid },
        { qz::kCompressionG3, params(1, 0), 715827857u, 0, qz::kCodecOk },
        { qz::kCompressionG3, params(4, 0), 64, 0xFFFFFFFFu - 8, qz::kCodecOk },
        { qz::kCompressionG3, params(4, 0), 64, 0xFFFFFFFFu - 7, qz::kCodecInvalid },
        { qz::kCompressionCCITTRLE, params(), 715827849u, 0, qz::kCodecOk },
        { qz::kCompressionCCITTRLE, params(), 715827850u, 0, qz::kCodecInvalid },
        { qz::kCompressionCCITTRLE, params(), 64, 0xFFFFFFFFu - 7, qz::kCodecInvalid },
    };
    for (const Limit& l : limits) {
        SCOPED_TRACE(std::to_string(l.type) + " width " + std::to_string(l.bits));
        std::unique_ptr<qz::Compressor> c(qz::Compressor::create(l.type));
        uint32_t size = 7;
        EXPECT_EQ(c->init(l.record, { l.bits, l.trailing }, size), l.result);
        // The size starts at 7, so a refusing init has to set it to 0 and a successful one has to
        // report some memory.
        EXPECT_EQ(size != 0, l.result == qz::kCodecOk);
    }
    std::unique_ptr<qz::Compressor> g4(qz::Compressor::create(qz::kCompressionG4));
    EXPECT_EQ(g4->initOwnBuffers(params(), { 858993455u, 0 }), qz::kCodecInvalid);

    // Own-buffer codecs report no work memory and cannot be started in given memory; the others
    // refuse memory below what they asked for.
    for (int type : { qz::kCompressionG4, qz::kCompressionPackBits, qz::kCompressionSeedrow }) {
        std::unique_ptr<qz::Compressor> c(qz::Compressor::create(type));
        uint32_t size = 7;
        EXPECT_EQ(c->init(params(), { 64, 0 }, size), 0) << type;
        EXPECT_EQ(size, 0u);
        EXPECT_EQ(c->start(), qz::kCodecWrongState) << type;
    }
    for (int type : { qz::kCompressionG3, qz::kCompressionCCITTRLE, qz::kCompressionLZW, qz::kCompressionZLib }) {
        std::unique_ptr<qz::Compressor> c(qz::Compressor::create(type));
        // The codecs read the same words differently, so each needs a record that is valid for it:
        // word 0 is the predictor for LZW, the level for zlib and K for G3.
        const qz::CompressorParams record = type == qz::kCompressionLZW ? params(1, 1, 8, 1, 64)
            : type == qz::kCompressionZLib                              ? params(6, 2048, 8 | (15u << 16), 3)
                                                                        : params(1, 0);
        uint32_t size = 0;
        ASSERT_EQ(c->init(record, { 64, 0 }, size), qz::kCodecOk) << type;
        EXPECT_EQ(c->initOwnBuffers(record, { 64, 0 }), 0) << type;
        std::vector<uint8_t> work(size);
        // One byte too few is refused without spoiling the codec, which then takes the exact size.
        EXPECT_EQ(c->setWorkMemory(work.data(), size - 1), qz::kCodecNoMemory) << type;
        EXPECT_EQ(c->setWorkMemory(work.data(), size), qz::kCodecOk) << type;
    }

    std::unique_ptr<qz::Compressor> seed(qz::Compressor::create(qz::kCompressionSeedrow));
    ASSERT_EQ(seed->initOwnBuffers(params(), { 32, 0 }), qz::kCodecOk);
    std::istringstream in(std::string(8, '\x05'));
    std::ostringstream out;
    // The input does hold two lines of four bytes, so the refusal is about the line count and not
    // about missing data.
    EXPECT_EQ(seed->compressLines(in, out, 2), qz::kCodecInvalid);
    EXPECT_EQ(seed->compressLines(in, out, 1), qz::kCodecOk);
    // 0x60 is count 4 (3 in the top bits) at offset 0, followed by the four bytes. Nothing
    // precedes it, so the refused call wrote no output.
    EXPECT_EQ(out.str(), std::string("\x60\x05\x05\x05\x05", 5));
}

// Output into a fixed buffer: writing allocates nothing.
class FixedOutput : public std::streambuf {
public:
    // The whole vector becomes the put area. With no overflow of its own, the buffer fails the
    // stream once that is full. The vector must outlive the buffer and keep its storage while
    // writing goes on.
    explicit FixedOutput(std::vector<uint8_t>& bytes)
    {
        char* p = reinterpret_cast<char*>(bytes.data());
        setp(p, p + bytes.size());
    }
    size_t written() const { return static_cast<size_t>(pptr() - pbase()); }
};

// The work-memory CCITT codecs lay their line, their worst-case coded line and their run lists out
// in the memory the caller gives: once it is given they allocate nothing, and the most costly
// lines (single-pixel runs, lines that need horizontal modes against their reference) stay within
// it (the memory is exactly the size asked for).
TEST(Compressors, CcittCodersRunInTheCallersWorkMemory)
{
    const uint32_t width = 40000, lines = 8;
    // 0x55 changes colour at every pixel, which makes 40000 runs in a line, while 0x00 is a single
    // run. As the pattern changes from line to line, two-dimensional lines find little to match in
    // their reference.
    const uint8_t patterns[] = { 0x55, 0x33, 0xAA, 0x0F, 0x55, 0xCC, 0x00, 0x5A };
    std::vector<uint8_t> page;
    for (uint32_t y = 0; y < lines; ++y)
        page.insert(page.end(), width / 8, patterns[y]);
    const struct {
        int type;
        qz::CompressorParams record;
    } cases[] = {
        { qz::kCompressionCCITTRLE, params() },
        { qz::kCompressionG3, params(1, 0) },
        { qz::kCompressionG3, params(1, 16) },
        { qz::kCompressionG3, params(4, 8) },
        { qz::kCompressionG3, params(2, 0) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " K " + std::to_string(c.record.word[0]));
        // Encoded before allocations are restricted, both as the reference and to size the output
        // buffer.
        const std::vector<uint8_t> expected = encode(c.type, c.record, { width, 0 }, page, lines);
        std::unique_ptr<qz::Compressor> codec(qz::Compressor::create(c.type));
        uint32_t size = 0;
        ASSERT_EQ(codec->init(c.record, { width, 0 }, size), qz::kCodecOk);
        std::vector<uint8_t> work(size);
        std::istringstream in(std::string(page.begin(), page.end()));
        std::vector<uint8_t> bytes(expected.size() + 64);
        FixedOutput buffer(bytes);
        std::ostream out(&buffer);
        {
            qeltest::FailingAllocations refuse(1024);
            ASSERT_EQ(codec->setWorkMemory(work.data(), size), qz::kCodecOk);
            for (uint32_t l = 0; l < lines; ++l) {
                ASSERT_EQ(codec->compressLines(in, out, 1), qz::kCodecOk);
            }
            ASSERT_EQ(codec->finish(&out), qz::kCodecOk);
            // A codec could survive a refused allocation and still return success, so the count is
            // checked as well as the results.
            EXPECT_EQ(refuse.refused(), 0u);
        }
        // Cut to length only now, as the stream buffer points into this vector until the last
        // write.
        bytes.resize(buffer.written());
        EXPECT_TRUE(bytes == expected);
    }
}

TEST(Compressors, ShortInputAndNullOutput)
{
    const std::vector<uint8_t> half(10, 0);
    for (int type : { qz::kCompressionG3, qz::kCompressionG4, qz::kCompressionPackBits, qz::kCompressionLZW,
             qz::kCompressionCCITTRLE }) {
        int result = 0;
        // The line needs 16 bytes and the input has 10. One record serves all five codecs: LZW
        // reads it as predictor 1, one component, 8 bits, early change 1 and a buffer of 64.
        encode(type, params(1, 1, 8, 1, 64), { 8 * 16, 0 }, half, 1, &result);
        EXPECT_EQ(result, qz::kCodecInputFailed) << type;
    }
    std::unique_ptr<qz::Compressor> g4(qz::Compressor::create(qz::kCompressionG4));
    g4->initOwnBuffers(params(), { 16, 0 });
    EXPECT_EQ(g4->finish(nullptr), qz::kCodecInvalid);
    // A type without a compressor gives a null pointer, so a caller with an unchecked type has to
    // test the result.
    EXPECT_EQ(qz::Compressor::create(1), nullptr);
    EXPECT_EQ(qz::Compressor::create(10), nullptr);
}

} // namespace
