/*
 * Drives the compressor component through its interfaces and compares the bytes it stores with
 * those the bare codec gives in encode() for the same lines. A run goes in a fixed order:
 * parameters, SetOutputStream, then SetInput and Compress for each band, and Terminate at the end.
 * On success Compress answers 1, while SetOutputStream, SetInput and Terminate answer 0; the other
 * numbers expected here are refusals or failures. The last tests turn to the stream classes under
 * the component, whose refusal of a write has to reach the caller as an error.
 */
#include "CodecTestSupport.h"
#include "TiffTestFiles.h"
#include "component/BufStream.h"
#include "component/C_QZ_Compressor.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace {

using namespace pktest;

// The pointer comes back empty when create has no codec of that name, so a caller has to test it
// before use.
PtrOf<I_QZ_Compressor> named(const char* name)
{
    return PtrOf<I_QZ_Compressor>(C_QZ_Compressor::create(name));
}

// Builds a band whose rows have no trailing bytes: 333 pixels of 1 bit give (333 + 7) / 8 = 42
// bytes per line. The copy stops at the shorter of the data and the buffer, so a short vector
// leaves the rest of the band as RasterBuffer::create made it.
PtrOf<IRasterBuffer> band(int format, int lines, int components, int bits, int pixels, int organisation,
    const std::vector<uint8_t>* data = nullptr)
{
    PtrOf<IRasterBuffer> r;
    const int bytes = (pixels * components * bits + 7) / 8;
    RasterBuffer::create(r, format, lines, components, bits, pixels, bytes, organisation);
    if (data)
        std::memcpy(r->GetData(), data->data(), std::min<size_t>(data->size(), size_t(r->GetLength())));
    return r;
}

// A stream over a fixed piece of memory. The stream writes straight into the vector, so the vector
// must not be resized while the stream is in use. buf is a second, plain pointer to the object
// that stream holds, and is valid only as long as stream is.
struct Output {
    std::vector<uint8_t> memory;
    PtrOf<IInOutStream> stream;
    BufStream* buf { nullptr };
    explicit Output(uint32_t size) : memory(size)
    {
        buf = BufStream::create();
        stream.assign(buf);
        buf->setBuffer(memory.data(), size);
    }
    // The position serves as the byte count, which holds as long as writing has gone forward from
    // the start.
    std::vector<uint8_t> written() const { return { memory.begin(), memory.begin() + buf->Tell() }; }
};

TEST(CompressorComponent, NamesWithoutCase)
{
    for (const char* name : { "ZLIB", "zlib", "DeFlAtE", "ccittg4", "PackBits", "seedrow", "lzw", "CCITTRLE" })
        EXPECT_TRUE(named(name)) << name;
    // Names have to match in full: a trailing blank, an empty name, a shortened one and one of 26
    // letters each give no component.
    for (const char* name : { "ZLIB ", "", "G4", "ABCDEFGHIJKLMNOPQRSTUVWXYZ" })
        EXPECT_FALSE(named(name)) << name;
}

TEST(CompressorComponent, ParametersPerCodec)
{
    PtrOf<I_QZ_Compressor> z = named("ZLIB");
    PtrOf<IParameterSet> set;
    ASSERT_EQ(queryAs(*z, IParameterSet::iid(), set), 1);
    EXPECT_EQ(set->GetParameterCount(7), 6u);
    // GetParameters gets a bare pointer to the first element, so the vector must already have room
    // for the six entries counted above.
    std::vector<PtrOf<IParameter>> all(6);
    set->GetParameters(all.data(), 7);
    const char* expected[] = { "OutputBufferSize", "CompressionLevel", "BlockBufferSize", "LZ77_MemLevel",
        "LZ77_WindowBits", "ZLibStrategy" };
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(all[i]->GetName(), expected[i]);
    EXPECT_EQ(all[0]->GetUnsigned(0), 4096u);
    EXPECT_STREQ(all[5]->GetString(0), "Default");
    // All interfaces share one count.
    PtrOf<QZ_I_MemoryReceiver> memory;
    EXPECT_EQ(queryAs(*z, QZ_I_MemoryReceiver::iid(), memory), 1);
    EXPECT_EQ(memory->GetRequiredMemory(PtrOf<IParameterSet>()), 0);
}

TEST(CompressorComponent, RejectsBuffersAndOrder)
{
    PtrOf<I_QZ_Compressor> g4 = named("CCITTG4");
    EXPECT_EQ(g4->SetInput(band(11, 4, 1, 8, 16, 1)), 32); // grey into a CCITT codec
    // Both refusals answer 32 and leave no band behind: the same component takes a proper band
    // further down.
    PtrOf<I_QZ_Compressor> pb = named("PACKBITS");
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 2)), 32); // plane-separated
    EXPECT_EQ(pb->SetInput(band(11, 0, 1, 8, 16, 1)), 32); // no lines
    // A line longer than the buffer's row: the buffer is refused before anything is read.
    struct ShortRow {
        const char* codec;
        int format, components, bits, pixels, bytesPerLine;
    };
    // Each row is too short for its pixels: 16 bytes needed and 15 given, 30 and 29, 13 (100 bits
    // rounded up) and 12, 16 and 8.
    const ShortRow shortRows[] = {
        { "PACKBITS", 11, 1, 8, 16, 15 },
        { "SEEDROW", 11, 3, 8, 10, 29 },
        { "CCITTG4", 12, 1, 1, 100, 12 },
        { "ZLIB", 11, 1, 8, 16, 8 },
    };
    for (const ShortRow& r : shortRows) {
        SCOPED_TRACE(r.codec);
        PtrOf<I_QZ_Compressor> c = named(r.codec);
        Output out(4096);
        ASSERT_EQ(c->SetOutputStream(out.stream), 0);
        PtrOf<IRasterBuffer> b;
        RasterBuffer::create(b, r.format, 4, r.components, r.bits, r.pixels, r.bytesPerLine, 1);
        // RasterBuffer itself accepts the short row, so it falls to SetInput to compare the row
        // with the geometry before the codec reads past its end.
        ASSERT_TRUE(b);
        EXPECT_EQ(c->SetInput(b), 32);
        // The same geometry with a whole row is taken.
        EXPECT_EQ(c->SetInput(band(r.format, 4, r.components, r.bits, r.pixels, 1)), 0);
    }
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 1)), 0);
    EXPECT_EQ(pb->Compress(), 128);                        // no output
    // The Compress that failed for want of an output did not use up the band, so a second band is
    // out of order and gets the same 128.
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 1)), 128); // twice before the start
    EXPECT_EQ(pb->SetOutputBuffer(PtrOf<IBuffer>()), 64);
}

// The byte-stream adapters over a band and over the output stream: a heap that refuses them
// answers 16 and leaves the component as it was, so the same call succeeds once memory is back.
TEST(CompressorComponent, RefusedAdaptersAnswer16)
{
    for (const char* name : { "PACKBITS", "CCITTG4", "ZLIB" }) {
        SCOPED_TRACE(name);
        PtrOf<I_QZ_Compressor> c = named(name);
        const bool bilevel = std::strcmp(name, "CCITTG4") == 0;
        // The band and the output are made before the allocations start to fail, since they need
        // memory of their own.
        PtrOf<IRasterBuffer> b = bilevel ? band(12, 4, 1, 1, 64, 1) : band(11, 4, 1, 8, 16, 1);
        Output out(4096);
        {
            qeltest::FailingAllocations refuse;
            EXPECT_EQ(c->SetOutputStream(out.stream), 16);
            EXPECT_EQ(c->SetInput(b), 16);
            // Shows that an allocation really was refused, so that the two answers of 16 have that
            // cause.
            EXPECT_GT(refuse.refused(), 0u);
        }
        EXPECT_EQ(c->SetOutputStream(out.stream), 0);
        EXPECT_EQ(c->SetInput(b), 0);
        EXPECT_EQ(c->Compress(), 1);
        EXPECT_EQ(c->Terminate(), 0);
        EXPECT_GT(out.buf->Tell(), 0);
    }
}

TEST(CompressorComponent, BandsThroughTheComponentEqualTheCodec)
{
    const uint32_t width = 333, lines = 40;
    const std::vector<uint8_t> page = bilevelPage(width, lines, 9);
    PtrOf<I_QZ_Compressor> g4 = named("ccittg4");
    Output out(64 * 1024);
    ASSERT_EQ(g4->SetOutputStream(out.stream), 0);
    // Two bands of 20 lines.
    const size_t stride = (width + 7) / 8;
    // Group 4 codes each line against the one above it, so the first line of the second band
    // depends on the last line of the first. A component that restarted its codec for each band
    // would fail the comparison with the page coded in one go. Each part is 20 lines of 42 bytes,
    // 840 in all.
    for (int b = 0; b < 2; ++b) {
        std::vector<uint8_t> part(page.begin() + b * 20 * stride, page.begin() + (b + 1) * 20 * stride);
        ASSERT_EQ(g4->SetInput(band(12, 20, 1, 1, width, 1, &part)), 0);
        ASSERT_EQ(g4->Compress(), 1);
    }
    EXPECT_EQ(g4->Terminate(), 0);
    EXPECT_EQ(out.written(), encode(qz::kCompressionG4, params(), { width, 0 }, page, lines));
}

// Sets one parameter the way a client does: get it, change its value, set it back.
void setParameter(I_QZ_Compressor& c, const char* name, int type, uint32_t value, const char* text = nullptr)
{
    // A failed ASSERT in this helper returns from the helper alone; the calling test records the
    // failure and carries on.
    PtrOf<IParameterSet> set;
    ASSERT_EQ(queryAs(c, IParameterSet::iid(), set), 1);
    PtrOf<IParameter> p;
    Parameter::create(p);
    ASSERT_EQ(set->GetParameter(name, p), 1) << name;
    if (type == 1)
        p->SetInteger(0, static_cast<int32_t>(value));
    else if (type == 2)
        p->SetUnsigned(0, value);
    else
        p->SetString(0, text);
    ASSERT_EQ(set->SetParameter(p), 1) << name;
}

// type picks the setter and with it the field that counts: value for 1 and 2, text for 3. The
// field not picked is ignored.
struct Setting {
    const char* name;
    int type; // 1 int, 2 unsigned, 3 text
    uint32_t value;
    const char* text;
};

// codec and type must name the same codec, since the component is made from the first and the
// reference bytes from the second.
struct ParameterCase {
    const char* codec;
    int type;
    int format, components, bits, pixels;
    std::vector<Setting> settings;
    qz::CompressorParams record; // what the codec must have been given
};

TEST(CompressorComponent, ParametersReachTheCodecAtTheStart)
{
    // The zlib codecs take level, block size, memory level with the window bits shifted up by 16,
    // and strategy: level 5 with 10 window bits is 5 | (10 << 16) = 655365. LZW takes predictor,
    // components, bits, early change and output buffer size, where components and bits come from
    // the band and not from a parameter. Cases with few or no settings pin the defaults, such as K
    // = 1 and alignment 0 for CCITTG3.
    const ParameterCase cases[] = {
        { "CCITTG3", qz::kCompressionG3, 12, 1, 1, 203, { { "K", 2, 4, nullptr }, { "Alignment", 2, 8, nullptr } },
            params(4, 8) },
        { "CCITTG3", qz::kCompressionG3, 12, 1, 1, 203, {}, params(1, 0) },
        { "CCITTRLE", qz::kCompressionCCITTRLE, 12, 1, 1, 203, {}, params() },
        { "DEFLATE", qz::kCompressionDeflate, 11, 1, 8, 61,
            { { "CompressionLevel", 1, 9, nullptr }, { "BlockBufferSize", 2, 2048, nullptr },
                { "LZ77_MemLevel", 1, 5, nullptr }, { "LZ77_WindowBits", 1, 10, nullptr },
                { "ZLibStrategy", 3, 0, "Huffman" } },
            params(9, 2048, 5 | (10u << 16), 2) },
        { "ZLIB", qz::kCompressionZLib, 11, 1, 8, 61,
            { { "LZ77_WindowBits", 1, 9, nullptr }, { "ZLibStrategy", 3, 0, "Filtered" } },
            params(6, 16384, 8 | (9u << 16), 1) },
        // Only the exact texts choose a strategy.
        { "ZLIB", qz::kCompressionZLib, 11, 1, 8, 61, { { "ZLibStrategy", 3, 0, "filtered" } },
            params(6, 16384, 8 | (15u << 16), 3) },
        { "ZLIB", qz::kCompressionZLib, 11, 1, 8, 61, {}, params(6, 16384, 8 | (15u << 16), 3) },
        { "LZW", qz::kCompressionLZW, 1, 3, 8, 61,
            { { "Predictor", 1, 2, nullptr }, { "EarlyChange", 1, 0, nullptr },
                { "OutputBufferSize", 2, 100, nullptr } },
            params(2, 3, 8, 0, 100) },
        { "LZW", qz::kCompressionLZW, 11, 1, 4, 61, { { "Predictor", 1, 2, nullptr } }, params(2, 1, 4, 1, 4096) },
        { "SEEDROW", qz::kCompressionSeedrow, 11, 1, 8, 61, {}, params() },
        { "PACKBITS", qz::kCompressionPackBits, 1, 3, 8, 61, {}, params() },
    };
    const int lines = 24, pad = 3;
    for (const ParameterCase& c : cases) {
        SCOPED_TRACE(c.codec);
        // For 203 pixels of 1 bit this gives 26 data bytes and a stride of 29; for 61 pixels of
        // three 8-bit components, 183 and 186.
        const uint32_t bitsPerLine = uint32_t(c.pixels * c.components * c.bits);
        const uint32_t dataBytes = (bitsPerLine + 7) / 8, stride = dataBytes + pad;
        // Lines with trailing bytes the codec must drop, and repeats for the run coders.
        std::vector<uint8_t> data(size_t(stride) * lines);
        // Bytes go in groups of seven, and one group in three is zero, so bytes 0 to 6 and 21 to
        // 27 are runs. The shift belongs to the other branch, where i / stride adds the line
        // number.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>((i / 7 % 3 == 0) ? 0 : (i * 31 + i / stride) >> 2);
        // band() would leave no room for the trailing bytes, so the buffer is created here with
        // the longer stride.
        PtrOf<IRasterBuffer> r;
        RasterBuffer::create(r, c.format, lines, c.components, c.bits, c.pixels, int(stride), 1);
        std::memcpy(r->GetData(), data.data(), data.size());

        PtrOf<I_QZ_Compressor> comp = named(c.codec);
        ASSERT_TRUE(comp);
        for (const Setting& s : c.settings)
            setParameter(*comp, s.name, s.type, s.value, s.text);
        Output out(256 * 1024);
        ASSERT_EQ(comp->SetOutputStream(out.stream), 0);
        ASSERT_EQ(comp->SetInput(r), 0);
        ASSERT_EQ(comp->Compress(), 1);
        // Read at the start only: a change now waits for the next start.
        if (c.type == qz::kCompressionZLib)
            setParameter(*comp, "CompressionLevel", 1, 1);
        ASSERT_EQ(comp->Terminate(), 0);
        const std::vector<uint8_t> expected = encode(c.type, c.record, { bitsPerLine, uint32_t(pad) }, data, lines);
        // encode() is called without a result pointer, so a reference run that failed at its start
        // would show only as an empty vector, and two empty outputs would compare equal.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(out.written(), expected);

        // The codec starts again after Terminate, with the parameters as they now stand.
        if (c.type == qz::kCompressionZLib) {
            Output again(256 * 1024);
            ASSERT_EQ(comp->SetOutputStream(again.stream), 0);
            ASSERT_EQ(comp->SetInput(r), 0);
            ASSERT_EQ(comp->Compress(), 1);
            ASSERT_EQ(comp->Terminate(), 0);
            qz::CompressorParams level1 = c.record;
            level1.word[0] = 1;
            EXPECT_EQ(again.written(), encode(c.type, level1, { bitsPerLine, uint32_t(pad) }, data, lines));
            // Level 1 has to give other bytes than the level of the first run; otherwise the
            // comparison above could not tell which level was used.
            EXPECT_NE(again.written(), expected);
        }
    }
}

TEST(CompressorComponent, FullOutputBufferIsAWriteFailure)
{
    std::vector<uint8_t> noise(4000);
    // Neighbouring values differ by 221 or 222 modulo 256, so there are no runs. PackBits then
    // needs 101 bytes for a 100-byte line, and the first line is already too long for the output
    // of 100.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 7919 >> 3);
    PtrOf<I_QZ_Compressor> pb = named("PACKBITS");
    Output out(100);
    ASSERT_EQ(pb->SetOutputStream(out.stream), 0);
    ASSERT_EQ(pb->SetInput(band(11, 40, 1, 8, 100, 1, &noise)), 0);
    EXPECT_EQ(pb->Compress(), 4);
    EXPECT_LE(out.buf->Tell(), 100);

    // BufStream refuses a write past its capacity and keeps its position.
    std::vector<uint8_t> memory(4096);
    BufStream* raw = BufStream::create();
    PtrOf<IInOutStream> s(raw);
    raw->setBuffer(memory.data(), 4096);
    std::vector<uint8_t> block(4090);
    // 4090 + 10 is four bytes past the capacity of 4096, so the second write throws and must leave
    // the position alone.
    s->Write(block.data(), 4090);
    EXPECT_THROW(s->Write(block.data(), 10), InOutStreamException_NotSupported);
    EXPECT_EQ(s->Tell(), 4090);
}

// The compressor's output stream over an IInOutStream: blocks and single characters both reach
// it; a write the stream refuses (it throws) fails the standard stream instead of vanishing.
TEST(CompressorComponent, OutputWrapperPassesBlocksAndCharacters)
{
    // The stream is told of five bytes; the sixth is a guard that must still hold 0xEE at the end.
    std::vector<uint8_t> memory(6, 0xEE);
    BufStream* raw = BufStream::create();
    PtrOf<IInOutStream> s(raw);
    raw->setBuffer(memory.data(), 5);
    InOutStream2streambufWrapper wrapper(s);
    std::ostream out(&wrapper);
    out.write("ab", 2);
    out.put('c');
    out << 'd';
    EXPECT_TRUE(out.good());
    // The position is read without a flush, so the wrapper must not hold characters back.
    EXPECT_EQ(s->Tell(), 4);
    EXPECT_EQ(std::string(memory.begin(), memory.begin() + 4), "abcd");
    // One byte is free and two are offered. The block is refused whole: the position stays at 4,
    // and the next character lands at index 4.
    out.write("ef", 2); // past the capacity: refused
    EXPECT_TRUE(out.bad());
    // A standard stream ignores further output while its bad bit is set, so the state has to be
    // cleared before the next attempt.
    out.clear();
    out.put('e');
    EXPECT_TRUE(out.good());
    out.put('f'); // the sixth byte does not fit
    EXPECT_TRUE(out.bad());
    EXPECT_EQ(s->Tell(), 5);
    EXPECT_EQ(memory[4], 'e');
    EXPECT_EQ(memory[5], 0xEE);
}

} // namespace
