// Rows of one raster sent in every transfer method come out of the intake as the same pixels.
// The coded rows come from the codec library's compressors, which are checked against libtiff.
#include "CodecTestSupport.h"
#include "codec/Compressor.h"
#include "codec/HalvarkCodec.h"
#include "framework/KernelRasterBuffer.h"
#include "framework/RawBuffer.h"
#include "intake/RasterIntake.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<uint8_t>>;

struct Collect final : qz::intake::RowSink {
    size_t bytes { 0 };
    int planes { 1 };
    Rows rows; // plane 0 of every row, then the others after it
    uint32_t row(const uint8_t* const* p, int count) override
    {
        std::vector<uint8_t> r;
        for (int k = 0; k < count; ++k)
            r.insert(r.end(), p[k], p[k] + bytes);
        rows.push_back(r);
        return 0;
    }
};

constexpr uint32_t kWidth = 45; // not a whole number of bytes
constexpr size_t kRowBytes = (kWidth + 7) / 8;

// A picture with runs, single pixels, repeated rows and an empty row.
Rows picture()
{
    Rows rows;
    for (int y = 0; y < 9; ++y) {
        std::vector<uint8_t> r(kRowBytes, 0);
        for (uint32_t x = 0; x < kWidth; ++x) {
            const bool ink = y == 4 ? false : (y >= 6 ? x % 3 == 0 : (x >= uint32_t(5 * y) && x < uint32_t(5 * y + 9)) || x == 44);
            if (ink)
                r[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        rows.push_back(r);
    }
    return rows;
}

std::vector<uint8_t> join(const Rows& rows)
{
    std::vector<uint8_t> all;
    for (const auto& r : rows)
        all.insert(all.end(), r.begin(), r.end());
    return all;
}

// One row: (count - 1, byte) pairs.
std::vector<uint8_t> runLength(const std::vector<uint8_t>& row)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < row.size();) {
        size_t n = 1;
        while (i + n < row.size() && row[i + n] == row[i] && n < 256)
            ++n;
        out.push_back(uint8_t(n - 1));
        out.push_back(row[i]);
        i += n;
    }
    return out;
}

// Every row coded alone by a compressor of the family, the coder's state carried from row to row.
Rows codedRows(int type, const Rows& rows)
{
    std::unique_ptr<qz::Compressor> codec(qz::Compressor::create(type));
    EXPECT_EQ(codec->initOwnBuffers(pktest::params(), { kWidth, 0 }), qz::kCodecOk);
    Rows out;
    for (const auto& r : rows) {
        std::istringstream in(std::string(r.begin(), r.end()));
        std::ostringstream coded;
        codec->compressLines(in, coded, 1);
        const std::string s = coded.str();
        out.emplace_back(s.begin(), s.end());
    }
    return out;
}

using Sender = std::function<void(qz::intake::RasterIntake&, Collect&)>;

Sender eachRow(Rows coded)
{
    return [coded](qz::intake::RasterIntake& in, Collect& sink) {
        for (const auto& c : coded)
            in.transfer(c.data(), c.size(), true, sink);
    };
}

Sender oneTransfer(std::vector<uint8_t> coded)
{
    return [coded](qz::intake::RasterIntake& in, Collect& sink) { in.transfer(coded.data(), coded.size(), true, sink); };
}

TEST(RasterIntake, EveryOneBitMethodGivesThePicture)
{
    const Rows rows = picture();
    Rows rle;
    for (const auto& r : rows)
        rle.push_back(runLength(r));
    Rows packBits;
    for (const auto& r : rows)
        packBits.push_back(pktest::encode(qz::kCompressionPackBits, pktest::params(), { kWidth, 0 }, r, 1));
    // Adaptive: a raw row, a PackBits row, a delta row, three copies, then an empty row
    // (count) and the rest raw.
    std::vector<uint8_t> adaptive;
    auto block = [&](uint8_t command, size_t count, const std::vector<uint8_t>& data) {
        adaptive.push_back(command);
        adaptive.push_back(uint8_t(count >> 8));
        adaptive.push_back(uint8_t(count));
        adaptive.insert(adaptive.end(), data.begin(), data.end());
    };
    block(0, kRowBytes, rows[0]);
    block(2, packBits[1].size(), packBits[1]);
    const Rows delta = codedRows(qz::kCompressionSeedrow, { rows[1], rows[2] });
    block(3, delta[1].size(), delta[1]);
    block(0, kRowBytes, rows[3]);
    block(4, 1, {});
    block(0, kRowBytes, rows[5]);
    block(0, kRowBytes, rows[6]);
    block(5, 2, {});

    struct Case {
        int method;
        Sender send;
    };
    const Case cases[] = {
        { 0, eachRow(rows) },
        { 1, eachRow(rle) },
        { 2, eachRow(packBits) },
        { 3, eachRow(codedRows(qz::kCompressionSeedrow, rows)) },
        { 4, eachRow(rows) },
        { 5, oneTransfer(adaptive) },
        { 6, oneTransfer(pktest::encode(qz::kCompressionG3, pktest::params(0), { kWidth, 0 }, join(rows), 9)) },
        { 7, oneTransfer(pktest::encode(qz::kCompressionG3, pktest::params(4), { kWidth, 0 }, join(rows), 9)) },
        { 8, oneTransfer(pktest::encode(qz::kCompressionG4, pktest::params(), { kWidth, 0 }, join(rows), 9)) },
    };
    for (const Case& c : cases) {
        qz::intake::RasterIntake intake;
        Collect sink;
        intake.start(kWidth, 1, 1, c.method);
        sink.bytes = intake.rowBytes();
        ASSERT_EQ(sink.bytes, kRowBytes);
        c.send(intake, sink);
        intake.end();
        EXPECT_EQ(sink.rows, rows) << "method " << c.method;
    }
}

TEST(RasterIntake, PlanesRowsAndSeeds)
{
    // Three planes: a row that sends only its first plane gets blank planes, except under delta
    // row, where the planes not sent repeat their seed.
    const std::vector<uint8_t> a { 0xF0 }, b { 0x0F }, c { 0x3C };
    for (int method : { 0, 3 }) {
        qz::intake::RasterIntake intake;
        Collect sink;
        intake.start(8, 3, 1, method);
        sink.bytes = intake.rowBytes();
        auto send = [&](const std::vector<uint8_t>& row, bool last) {
            const std::vector<uint8_t> coded = method == 0 ? row : std::vector<uint8_t> { 0x00, row[0] };
            intake.transfer(coded.data(), coded.size(), last, sink);
        };
        send(a, false), send(b, false), send(c, true);
        send(c, true);
        ASSERT_EQ(sink.rows.size(), 2u);
        EXPECT_EQ(sink.rows[0], (std::vector<uint8_t> { 0xF0, 0x0F, 0x3C }));
        const std::vector<uint8_t> second = method == 0 ? std::vector<uint8_t> { 0x3C, 0, 0 } : std::vector<uint8_t> { 0x3C, 0x0F, 0x3C };
        EXPECT_EQ(sink.rows[1], second) << "method " << method;
        // A Y offset gives blank rows and blank seeds.
        intake.blankRows(2, sink);
        send(std::vector<uint8_t> { 0x81 }, true);
        ASSERT_EQ(sink.rows.size(), 5u);
        EXPECT_EQ(sink.rows[3], (std::vector<uint8_t> { 0, 0, 0 }));
        EXPECT_EQ(sink.rows[4], (std::vector<uint8_t> { 0x81, 0, 0 })) << "method " << method;
    }
}

TEST(RasterIntake, PackedIndexRowsKeepTheirLength)
{
    // Packed indexes of 1 to 8 bits: a row of 11 pixels is (11 x bits + 7) / 8 bytes, delivered
    // whole (unencoded and in PackBits); sizes outside are one-bit rows.
    for (int bits : { 1, 2, 3, 4, 5, 6, 7, 8, 0, 9, 16 }) {
        const int read = bits >= 1 && bits <= 8 ? bits : 1;
        const size_t length = size_t(11 * read + 7) / 8;
        std::vector<uint8_t> row(length);
        for (size_t i = 0; i < length; ++i)
            row[i] = uint8_t(0x5A ^ (i * 37));
        for (int method : { 0, 2 }) {
            qz::intake::RasterIntake intake;
            Collect sink;
            intake.start(11, 1, bits, method);
            EXPECT_EQ(intake.bitsPerPixel(), read) << bits;
            ASSERT_EQ(intake.rowBytes(), length) << bits;
            sink.bytes = intake.rowBytes();
            std::vector<uint8_t> coded = row;
            if (method == 2) // one literal run of the whole row
                coded.insert(coded.begin(), uint8_t(length - 1));
            intake.transfer(coded.data(), coded.size(), true, sink);
            ASSERT_EQ(sink.rows.size(), 1u);
            EXPECT_EQ(sink.rows[0], row) << bits << " bits, method " << method;
        }
    }
}

TEST(RasterIntake, ColourMethods)
{
    // Method 10: a run of eight black pixels and one of eight white ones.
    {
        qz::intake::RasterIntake intake;
        Collect sink;
        intake.start(16, 1, 1, 10);
        sink.bytes = intake.rowBytes();
        ASSERT_EQ(sink.bytes, 48u);
        const std::vector<uint8_t> row { 0x86, 0, 0, 0, 0x86, 0x7F, 0xFF, 0xFF };
        intake.transfer(row.data(), row.size(), true, sink);
        ASSERT_EQ(sink.rows.size(), 1u);
        std::vector<uint8_t> expected(24, 0);
        expected.resize(48, 255);
        EXPECT_EQ(sink.rows[0], expected);
    }
    // Method 44: lines coded by the 24-bit line coder, two lines in one transfer.
    {
        const uint32_t width = 37;
        Rows lines(3, std::vector<uint8_t>(width * 3));
        for (size_t y = 0; y < lines.size(); ++y)
            for (size_t i = 0; i < lines[y].size(); ++i)
                lines[y][i] = uint8_t(i / 9 % 2 ? 255 : 17 * (y + i % 3));
        qz::Halvark24bCompressor coder(width);
        std::vector<uint8_t> first, rest;
        coder.compressLine(lines[0].data(), first);
        coder.compressLine(lines[1].data(), rest);
        coder.compressLine(lines[2].data(), rest);
        KernelRasterBuffer row;
        PtrOf<KernelRawBuffer> input { KernelRawBuffer::create() };
        qz::intake::RasterIntake intake(input.raw(), &row);
        Collect sink;
        intake.start(width, 1, 24, 44);
        sink.bytes = intake.rowBytes();
        intake.transfer(first.data(), first.size(), true, sink);
        intake.transfer(rest.data(), rest.size(), true, sink);
        EXPECT_EQ(sink.rows, lines);
        // The decompressor read the transfer's own bytes, which the input does not keep.
        EXPECT_EQ(input->GetAddress(), nullptr);
        EXPECT_EQ(input->GetFilledSize(), 0u);
        // A cut line is reported as corrupt; a row command without data gives no row.
        intake.start(width, 1, 24, 44);
        EXPECT_NE(intake.transfer(first.data(), first.size() - 1, true, sink) & qz::intake::RasterIntake::kCorrupt, 0u);
        const size_t before = sink.rows.size();
        EXPECT_EQ(intake.transfer(nullptr, 0, true, sink), 0u);
        EXPECT_EQ(sink.rows.size(), before);
    }
    // Method 44 at 8 bits per pixel: grey lines.
    {
        const uint32_t width = 21;
        Rows lines(2, std::vector<uint8_t>(width));
        for (size_t y = 0; y < lines.size(); ++y)
            for (size_t i = 0; i < width; ++i)
                lines[y][i] = uint8_t(i < 7 ? 255 : 29 * (y + i));
        qz::Halvark8bCompressor coder(width);
        std::vector<uint8_t> coded;
        for (const auto& l : lines)
            coder.compressLine(l.data(), coded);
        KernelRasterBuffer row;
        PtrOf<KernelRawBuffer> input { KernelRawBuffer::create() };
        qz::intake::RasterIntake intake(input.raw(), &row);
        Collect sink;
        intake.start(width, 1, 8, 44);
        sink.bytes = intake.rowBytes();
        ASSERT_EQ(sink.bytes, size_t(width));
        EXPECT_EQ(intake.transfer(coded.data(), coded.size(), true, sink), 0u);
        EXPECT_EQ(sink.rows, lines);
    }
}

TEST(RasterIntake, CompressedRowSizeBoundsARowOfItsMethod)
{
    struct Row {
        int method;
        uint32_t width;
        uint64_t bytes;
    } rows[] = { { 10, 262, 789 }, { 10, 5, 17 }, { 10, 7, 23 }, { 10, 1000, 3005 }, { 2, 262, 0 }, { 0, 100, 0 } };
    for (const Row& r : rows) {
        qz::intake::RasterIntake intake;
        intake.start(r.width, 1, 1, r.method);
        EXPECT_EQ(intake.compressedRowSize(), r.bytes) << r.method << " " << r.width;
    }
    // Method 44: what the Halvark decompressor answers once it decodes (a 24-bit line of 37
    // pixels: 37 x 3.3, truncated).
    const uint32_t width = 37;
    std::vector<uint8_t> line(width * 3), coded;
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = uint8_t(i * 37);
    qz::Halvark24bCompressor coder(width);
    coder.compressLine(line.data(), coded);
    KernelRasterBuffer row;
    PtrOf<KernelRawBuffer> input { KernelRawBuffer::create() };
    qz::intake::RasterIntake intake(input.raw(), &row);
    Collect sink;
    intake.start(width, 1, 24, 44);
    sink.bytes = intake.rowBytes();
    EXPECT_EQ(intake.compressedRowSize(), 0u); // no decompressor yet
    intake.transfer(coded.data(), coded.size(), true, sink);
    EXPECT_EQ(intake.compressedRowSize(), 122u);
}

TEST(RasterIntake, AdaptiveBlockRules)
{
    // Odd run-length count and PackBits of one byte: one empty row each; delta row of count 0
    // repeats the row; a command above 5 stops the data.
    const std::vector<uint8_t> data { 0, 0, 1, 0xAA, 1, 0, 3, 1, 2, 3, 2, 0, 1, 0, 0, 0, 1, 0xBB, 3, 0, 0, 9, 0, 0, 0, 0, 1, 0xCC };
    qz::intake::RasterIntake intake;
    Collect sink;
    intake.start(8, 1, 1, 5);
    sink.bytes = intake.rowBytes();
    EXPECT_NE(intake.transfer(data.data(), data.size(), true, sink) & qz::intake::RasterIntake::kCorrupt, 0u);
    const Rows expected { { 0xAA }, { 0 }, { 0 }, { 0xBB }, { 0xBB } };
    EXPECT_EQ(sink.rows, expected);
}

TEST(RasterIntake, OutOfRangeMethodIsUnencoded)
{
    qz::intake::RasterIntake intake;
    intake.start(8, 1, 1, 9);
    EXPECT_EQ(intake.method(), 0);
    intake.setMethod(44);
    EXPECT_EQ(intake.method(), 44);
    intake.setMethod(-1);
    EXPECT_EQ(intake.method(), 0);
}

} // namespace
