#include "CodecTestSupport.h"
#include "TiffTestFiles.h"
#include "component/BufStream.h"
#include "component/C_QZ_Compressor.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace pktest;

PtrOf<I_QZ_Compressor> named(const char* name)
{
    return PtrOf<I_QZ_Compressor>(C_QZ_Compressor::create(name));
}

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
    std::vector<uint8_t> written() const { return { memory.begin(), memory.begin() + buf->Tell() }; }
};

TEST(CompressorComponent, NamesWithoutCase)
{
    for (const char* name : { "ZLIB", "zlib", "DeFlAtE", "ccittg4", "PackBits", "seedrow", "lzw", "CCITTRLE" })
        EXPECT_TRUE(named(name)) << name;
    for (const char* name : { "ZLIB ", "", "G4", "ABCDEFGHIJKLMNOPQRSTUVWXYZ" })
        EXPECT_FALSE(named(name)) << name;
}

TEST(CompressorComponent, ParametersPerCodec)
{
    PtrOf<I_QZ_Compressor> z = named("ZLIB");
    PtrOf<IParameterSet> set;
    ASSERT_EQ(queryAs(*z, IParameterSet::iid(), set), 1);
    EXPECT_EQ(set->GetParameterCount(7), 6u);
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
    PtrOf<I_QZ_Compressor> pb = named("PACKBITS");
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 2)), 32); // plane-separated
    EXPECT_EQ(pb->SetInput(band(11, 0, 1, 8, 16, 1)), 32); // no lines
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 1)), 0);
    EXPECT_EQ(pb->Compress(), 128);                        // no output
    EXPECT_EQ(pb->SetInput(band(11, 4, 1, 8, 16, 1)), 128); // twice before the start
    EXPECT_EQ(pb->SetOutputBuffer(PtrOf<IBuffer>()), 64);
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
    for (int b = 0; b < 2; ++b) {
        std::vector<uint8_t> part(page.begin() + b * 20 * stride, page.begin() + (b + 1) * 20 * stride);
        ASSERT_EQ(g4->SetInput(band(12, 20, 1, 1, width, 1, &part)), 0);
        ASSERT_EQ(g4->Compress(), 1);
    }
    EXPECT_EQ(g4->Terminate(), 0);
    EXPECT_EQ(out.written(), encode(qz::kCompressionG4, params(), { width, 0 }, page, lines));
}

TEST(CompressorComponent, FullOutputBufferIsAWriteFailure)
{
    std::vector<uint8_t> noise(4000);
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
    s->Write(block.data(), 4090);
    EXPECT_THROW(s->Write(block.data(), 10), InOutStreamException_NotSupported);
    EXPECT_EQ(s->Tell(), 4090);
}

} // namespace
