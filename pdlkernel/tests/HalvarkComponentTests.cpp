/*
 * Exercises the Halvark compressor and decompressor components, the line engines beneath them and
 * their handling of parameters, streams and refused memory, with in-memory rasters, buffers and
 * stub streams. A typical case gives a component one input and one output, calls it until a flag
 * reports the band done, compares pixels or coded bytes, then terminates it. Setters answer 0 on
 * success, while parameter calls answer 1. From the compressor, 1 means the band is coded and 2
 * the output is full; from the decompressor, 0x01 means more input is wanted and 0x02 the band is
 * complete. Other values are refusals or failures.
 */
#include "component/BufStream.h"
#include "component/HalvarkComponents.h"
#include "framework/Parameter.h"
#include "framework/RasterBuffer.h"
#include "framework/RawBuffer.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <tuple>

#include <cstring>
#include <random>

namespace {

// Builds a raster whose stride follows from its layout. Organisation 1 packs the samples and
// rounds up to whole bytes, so 10 pixels of one 16-bit component take 20 bytes. Other
// organisations get four bytes a pixel, so 97 RGB pixels in planes get a stride of 388, enough for
// planes starting at 0, 100 and 200. Tests that need a tighter stride call RasterBuffer::create
// themselves.
PtrOf<IRasterBuffer> raster(int format, int lines, int components, int bits, int pixels, int organisation = 1)
{
    PtrOf<IRasterBuffer> r;
    const int bytes = organisation == 1 ? (pixels * components * bits + 7) / 8 : pixels * 4;
    RasterBuffer::create(r, format, lines, components, bits, pixels, bytes, organisation);
    return r;
}

// Allocates room but marks nothing as filled. That suits an output; as an input such a buffer is
// refused, because the decompressor goes by the filled size and not by the allocation.
PtrOf<IBuffer> buffer(uint32_t size)
{
    PtrOf<IBuffer> b(RawBuffer::create());
    b->Allocate(size);
    return b;
}

// A buffer holding `size` bytes from `bytes`, all of them filled.
PtrOf<IBuffer> filledBuffer(const uint8_t* bytes, uint32_t size)
{
    PtrOf<IBuffer> b = buffer(size);
    std::memcpy(b->GetAddress(), bytes, size);
    b->SetFilledSize(size);
    return b;
}

// An open stream that neither seeks nor takes buffers: its reads and writes are the test's.
class TestStream : public CBA_BaseComponent, public IInOutStream {
public:
    // The pointer registered is that of the IInOutStream part, whose address can differ from the
    // object's own because the class has two bases. As FinalRelease deletes the object, a stream
    // must be created with new and owned through PtrOf, never placed on the stack.
    TestStream() { RegisterInterface(IInOutStream::iid(), static_cast<IInOutStream*>(this), "interface IInOutStream"); }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }
    int Open(const char*) override { return 1; }
    int ReadBuffer(PtrOf<IBuffer>) override { return 1; }
    int WriteBuffer(PtrOf<IBuffer>) override { return 1; }
    int64_t Seek(int64_t, int) override { return 0; }
    void Close() override { }
    bool IsSeekable() override { return false; }
    bool IsOpen() override { return true; }
    int ReadReserved1() override { return 1; }
    void WriteByte(char) override { }
    void Flush() override { }
    void ReadReserved2() override { }
};

// A readable stream over bytes; a short read means its end.
class ReadStream final : public TestStream {
public:
    explicit ReadStream(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes)) { }
    bool IsReadable() override { return true; }
    bool IsWritable() override { return false; }
    int64_t GetSize() override { return static_cast<int64_t>(m_bytes.size()); }
    int64_t Tell() override { return static_cast<int64_t>(m_at); }
    uint32_t Read(void* out, uint32_t count) override
    {
        // Clamps the request to what is left: with 700 bytes and reads of 500 the answers are 500,
        // then 200, then 0. Reading at the end is therefore no error here, just a count of 0.
        const size_t n = std::min<size_t>(count, m_bytes.size() - m_at);
        std::memcpy(out, m_bytes.data() + m_at, n);
        m_at += n;
        return static_cast<uint32_t>(n);
    }
    uint32_t Write(const void*, uint32_t) override { throw InOutStreamException_NotSupported(); }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_at { 0 };
};

TEST(HalvarkComponents, CreationAndChecks)
{
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("halvark"));
    ASSERT_TRUE(c);
    // The decompressor's factory matches its name by exact case and accepts only "Halvark" of the
    // three spellings tried, whereas the compressor's factory takes "halvark" as well as
    // "HALVARK".
    EXPECT_FALSE(HalvarkDecompressor::create("HALVARK"));
    EXPECT_FALSE(HalvarkDecompressor::create("halvark"));
    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    ASSERT_TRUE(d);

    struct Row {
        int format, components, pixels;
        uint32_t size;
    };
    // Expected worst-case line sizes. Grey comes to 1.3 bytes a pixel, 1000 pixels giving 1300,
    // and RGB to 3.3, giving 3300. Ten grey pixels would be 13 by that rule, yet 100 is expected,
    // so small lines meet a lower limit. Both components must state the same size, or a client
    // would dimension the two ends differently.
    const Row rows[] = { { 11, 1, 10, 100 }, { 11, 1, 1000, 1300 }, { 1, 3, 1000, 3300 } };
    for (const Row& row : rows) {
        uint32_t size = 0;
        EXPECT_EQ(c->GetMaxLineSize(raster(row.format, 1, row.components, 8, row.pixels), size), 0);
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(d->GetInputBufferSize(raster(row.format, 1, row.components, 8, row.pixels), size), 0);
        EXPECT_EQ(size, row.size);
    }
    // Two components in the grey format and 16-bit samples are refused at SetInput. The refusals
    // leave the compressor free to take the valid raster that follows, and Compress then answers
    // 128 because an output has still to be given.
    EXPECT_EQ(c->SetInput(raster(11, 2, 2, 8, 10)), 32);
    EXPECT_EQ(c->SetInput(raster(11, 2, 1, 16, 10)), 32);
    EXPECT_EQ(c->SetInput(raster(11, 2, 1, 8, 10)), 0);
    EXPECT_EQ(c->Compress(), 128);

    // The widest line accepted is 131000 pixels, and one pixel more is refused. The accepted
    // raster now occupies the output, so the next SetOutput answers 256 although its raster is
    // valid in itself.
    EXPECT_EQ(d->SetOutput(raster(11, 1, 1, 8, 131001)), 64);
    EXPECT_EQ(d->SetOutput(raster(11, 1, 1, 8, 131000)), 0);
    EXPECT_EQ(d->SetOutput(raster(11, 1, 1, 8, 10)), 256);
    PtrOf<IBuffer> empty = buffer(16);
    EXPECT_EQ(d->SetInputBuffer(empty), 64); // filled size 0
    EXPECT_EQ(d->Terminate(), 256);
}

TEST(HalvarkComponents, RequiredMemory)
{
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    // The raw pointer and `set` refer to one object: `raw` is kept because addParameter is called
    // on the concrete class, while `set` owns the object and is what the components receive.
    // Parameters added later are therefore seen by the next query without passing a new set.
    ParameterSet* raw = ParameterSet::create();
    PtrOf<IParameterSet> set(raw);
    // A non-null `text` makes a string parameter and the number is ignored; a null one makes an
    // integer parameter. Both calls return before the parameter joins the set, so the set gets it
    // with its value in place.
    auto add = [&](const char* name, int32_t v, const char* text) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        p->Init(name, 1, 1);
        text ? p->SetString(0, text) : p->SetInteger(0, v);
        raw->addParameter(p);
    };
    PtrOf<QZ_I_MemoryReceiver> cm, dm;
    queryAs(*c, QZ_I_MemoryReceiver::iid(), cm);
    queryAs(*d, QZ_I_MemoryReceiver::iid(), dm);
    add("LineWidthInPixel", 1000, nullptr);
    add("NbPlanes", 1, nullptr);
    EXPECT_EQ(cm->GetRequiredMemory(set), 0); // no OutputType yet
    add("OutputType", 0, "IBuffer");
    add("InputType", 0, "IInOutStream");
    EXPECT_EQ(cm->GetRequiredMemory(set), 3474);
    EXPECT_EQ(dm->GetRequiredMemory(set), 2160 + 4096);
    EXPECT_EQ(dm->GetRequiredMemory(PtrOf<IParameterSet>()), 64);
}

TEST(HalvarkComponents, SmallOutputBufferIsFullAtOnce)
{
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    c->SetInput(raster(11, 4, 1, 8, 1000));
    // 1000 grey pixels need room for 1300 bytes in the worst case. The compressor checks that room
    // before it codes a line, so 1000 bytes count as full from the start and nothing is written,
    // even though the line might have coded to less.
    PtrOf<IBuffer> small = buffer(1000);
    ASSERT_EQ(c->SetOutputBuffer(small), 0);
    EXPECT_EQ(c->Compress(), 2);
    EXPECT_EQ(small->GetFilledSize(), 0u);
}

// Bands of an RGB image through the compressor into buffers, back through the decompressor from
// a stream into plane-separated bands.
TEST(HalvarkComponents, BandsRoundTrip)
{
    const int width = 97, bandLines = 8, bands = 3;
    std::mt19937 rng(3);
    std::vector<uint8_t> image(size_t(width) * 3 * bandLines * bands);
    // Each group of 90 bytes starts with 30 random ones, followed by 60 equal to the group's
    // number: bytes 90 to 119 are noise and 120 to 179 are 1. The coder thus meets both runs and
    // incompressible data, and the fixed seed makes the image the same on each run.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = (i / 30) % 3 ? static_cast<uint8_t>(i / 90) : static_cast<uint8_t>(rng());

    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    std::vector<uint8_t> stream;
    // One compressor codes the three bands without being terminated in between. After each answer
    // of 1 it takes a new input and a new output buffer, and the blocks collected from the buffers
    // join into one continuous stream. A band is 97 * 3 * 8 = 2328 bytes of the image.
    for (int b = 0; b < bands; ++b) {
        PtrOf<IRasterBuffer> band = raster(1, bandLines, 3, 8, width);
        std::memcpy(band->GetData(), image.data() + size_t(b) * band->GetLength(), size_t(band->GetLength()));
        ASSERT_EQ(c->SetInput(band), 0);
        PtrOf<IBuffer> out = buffer(64 * 1024);
        ASSERT_EQ(c->SetOutputBuffer(out), 0);
        ASSERT_EQ(c->Compress(), 1);
        const auto* bytes = static_cast<const uint8_t*>(out->GetAddress());
        stream.insert(stream.end(), bytes, bytes + out->GetFilledSize());
    }
    EXPECT_EQ(c->Terminate(), 1);

    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    PtrOf<IParameterSet> params;
    queryAs(*d, IParameterSet::iid(), params);
    PtrOf<IParameter> size;
    Parameter::create(size);
    size->Init("InputBufferSize", 1, 1);
    // The worst-case line of 97 RGB pixels is about 320 bytes, so an area of 500 holds one such
    // line but not two. The decompressor has to refill it many times for the image, and a line
    // block may lie across two refills.
    size->SetInteger(0, 500);
    ASSERT_EQ(params->SetParameter(size), 1);
    ASSERT_EQ(d->SetInputStream(PtrOf<IInOutStream>(new ReadStream(stream))), 0);
    for (int b = 0; b < bands; ++b) {
        PtrOf<IRasterBuffer> band = raster(1, bandLines, 3, 8, width, 2); // components 100 bytes apart
        ASSERT_EQ(d->SetOutput(band), 0);
        uint32_t consumed = 0, lines = 0, total = 0;
        int r = 0;
        // A call may return before the band is complete, so the loop goes on until 0x02 shows up.
        // `lines` counts the lines of that one call and has to be summed. The guard turns a
        // decoder that makes no progress into a failed test instead of an endless loop.
        for (int guard = 0; guard < 100 && !(r & 0x02); ++guard) {
            r = d->Decompress(consumed, lines);
            ASSERT_EQ(r & ~0x03, 0) << r;
            total += lines;
        }
        EXPECT_EQ(total, static_cast<uint32_t>(bandLines));
        // The source is interleaved and the result is in planes, so they cannot be compared as
        // blocks of memory. Sample k of pixel x is at k * 100 + x in the decoded line and at x * 3
        // + k in the source line; 100 is the width of 97 rounded up to a multiple of four.
        for (int y = 0; y < bandLines; ++y)
            for (int x = 0; x < width; ++x)
                for (int k = 0; k < 3; ++k)
                    ASSERT_EQ(band->GetData()[y * band->GetBytesPerLine() + k * 100 + x],
                        image[(size_t(b) * bandLines + y) * width * 3 + x * 3 + k])
                        << b << " " << y << " " << x << " " << k;
    }
    EXPECT_EQ(d->Terminate(), 0);
}

TEST(HalvarkComponents, WrongDepthFailsTheStart)
{
    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    PtrOf<IBuffer> in = buffer(16);
    in->SetFilledSize(16);
    ASSERT_EQ(d->SetInputBuffer(in), 0);
    // SetOutput accepts this raster because its memory holds its lines. That a grey format has
    // three components is noticed when the first Decompress starts the decoder, so the error
    // appears there and not at the setter.
    ASSERT_EQ(d->SetOutput(raster(11, 1, 3, 8, 4)), 0);
    uint32_t consumed = 0, lines = 0;
    EXPECT_EQ(d->Decompress(consumed, lines), 64);
}

} // namespace

namespace {

// Two 8-bit grey lines of `width` pixels coded by the compressor into one buffer.
void codeGreyLines(const std::vector<uint8_t>& image, int width, std::vector<uint8_t>& stream)
{
    // The result goes out through `stream` because the ASSERT macros need a function that returns
    // void. They leave only this function, so callers wrap the call in ASSERT_NO_FATAL_FAILURE to
    // stop as well. `image` must hold exactly the two lines, as its whole size is copied into the
    // raster.
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<IRasterBuffer> source = raster(11, 2, 1, 8, width);
    std::memcpy(source->GetData(), image.data(), image.size());
    ASSERT_EQ(c->SetInput(source), 0);
    PtrOf<IBuffer> coded = buffer(4096);
    ASSERT_EQ(c->SetOutputBuffer(coded), 0);
    ASSERT_EQ(c->Compress(), 1);
    const auto* bytes = static_cast<const uint8_t*>(coded->GetAddress());
    stream.assign(bytes, bytes + coded->GetFilledSize());
    c->Terminate();
}

// Two grey lines of `width` pixels, pixel i (i * step) mod `modulus`.
std::vector<uint8_t> twoGreyLines(int width, size_t step, size_t modulus)
{
    std::vector<uint8_t> image(size_t(width) * 2);
    // With step 37 and modulus 251, pixel 6 is 222 and pixel 7 is 259 - 251 = 8. Neighbours differ
    // and the two lines are not alike, so a line decoded into the wrong place would show in the
    // comparison.
    for (size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<uint8_t>(i * step % modulus);
    return image;
}

// Buffer input holding a block and a half: one line, input used up, the first block's length
// consumed; the next buffer starts at the first unread byte and completes the band.
TEST(HalvarkComponents, BufferInputEndingInsideABlock)
{
    const int width = 40;
    const std::vector<uint8_t> image = twoGreyLines(width, 37, 251);
    std::vector<uint8_t> stream;
    ASSERT_NO_FATAL_FAILURE(codeGreyLines(image, width, stream));
    ASSERT_GE(stream.size(), 32u);
    // A line block has two parts, each opening with its own length as a big-endian 16-bit count of
    // 8-byte units. If the stream starts with 00 03, the first part is 24 bytes and the second
    // header is at offset 24; if that reads 00 02, the block is 24 + 16 = 40 bytes long.
    const uint32_t first = 8u * ((stream[0] << 8 | stream[1]) + (stream[8u * (stream[0] << 8 | stream[1])] << 8
                                                                   | stream[8u * (stream[0] << 8 | stream[1]) + 1]));
    ASSERT_LT(first, stream.size());
    // Cuts the input in the middle of the second block. With blocks of 40 and 48 bytes the buffer
    // holds 40 + 24 = 64, yet `consumed` must be 40: the 24 bytes of the unfinished block are not
    // counted as read, and the client has to offer them again.
    const uint32_t part = first + static_cast<uint32_t>(stream.size() - first) / 2;

    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    PtrOf<IBuffer> in = filledBuffer(stream.data(), part);
    ASSERT_EQ(d->SetInputBuffer(in), 0);
    PtrOf<IRasterBuffer> band = raster(11, 2, 1, 8, width);
    ASSERT_EQ(d->SetOutput(band), 0);
    uint32_t consumed = 0, lines = 0;
    EXPECT_EQ(d->Decompress(consumed, lines), 0x01);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(consumed, first);

    // The next input begins at the bytes reported as unread, not where the first buffer ended. The
    // output raster stays in place between the two inputs, so this line goes below the first, and
    // `consumed` counts from the start of the new buffer.
    const uint32_t rest = static_cast<uint32_t>(stream.size()) - first;
    PtrOf<IBuffer> next = filledBuffer(stream.data() + first, rest);
    ASSERT_EQ(d->SetInputBuffer(next), 0);
    EXPECT_EQ(d->Decompress(consumed, lines) & 0x02, 0x02);
    EXPECT_EQ(lines, 1u);
    EXPECT_EQ(consumed, rest);
    EXPECT_EQ(std::vector<uint8_t>(band->GetData(), band->GetData() + image.size()), image);
    EXPECT_EQ(d->Terminate(), 0);
}

// A line block whose length header is 0 cannot be passed over: the 512 takes the rest of the
// input as read, and the next call asks for new input (a buffer) or stays at the stream's end,
// never the same 512 again. A new buffer after it goes on with the next line.
TEST(HalvarkComponents, BlockWithoutLengthEndsTheInput)
{
    const int width = 40;
    const std::vector<uint8_t> image = twoGreyLines(width, 53, 241);
    std::vector<uint8_t> stream;
    ASSERT_NO_FATAL_FAILURE(codeGreyLines(image, width, stream));
    const uint32_t la = 8u * (stream[0] << 8 | stream[1]);
    const uint32_t first = la + 8u * (stream[la] << 8 | stream[la + 1]);
    ASSERT_LT(first, stream.size());
    // The first line's block, then 16 bytes of a block with no lengths.
    std::vector<uint8_t> damaged(stream.begin(), stream.begin() + first);
    // Sixteen zero bytes are enough for two part headers, so the decoder finds a block with
    // lengths of 0 and not merely too little input, which would be answered by a plain 0x01.
    damaged.resize(first + 16, 0);

    {
        SCOPED_TRACE("buffer input");
        PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
        PtrOf<IBuffer> in = filledBuffer(damaged.data(), uint32_t(damaged.size()));
        ASSERT_EQ(d->SetInputBuffer(in), 0);
        PtrOf<IRasterBuffer> band = raster(11, 2, 1, 8, width);
        ASSERT_EQ(d->SetOutput(band), 0);
        uint32_t consumed = 0, lines = 0;
        EXPECT_EQ(d->Decompress(consumed, lines), 512);
        EXPECT_EQ(lines, 1u);
        EXPECT_EQ(consumed, damaged.size());
        // Asks twice, since a decoder that still kept its position in the damaged block could
        // answer correctly once and then fall back to 512. No line may be counted and no input
        // consumed while it waits.
        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(d->Decompress(consumed, lines), 0x01);
            EXPECT_EQ(consumed, 0u);
            EXPECT_EQ(lines, 0u);
        }
        const uint32_t rest = static_cast<uint32_t>(stream.size()) - first;
        PtrOf<IBuffer> next = filledBuffer(stream.data() + first, rest);
        ASSERT_EQ(d->SetInputBuffer(next), 0);
        EXPECT_EQ(d->Decompress(consumed, lines) & 0x02, 0x02);
        EXPECT_EQ(lines, 1u);
        EXPECT_EQ(std::vector<uint8_t>(band->GetData(), band->GetData() + image.size()), image);
        EXPECT_EQ(d->Terminate(), 0);
    }
    {
        SCOPED_TRACE("stream input");
        PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
        ASSERT_EQ(d->SetInputStream(PtrOf<IInOutStream>(new ReadStream(damaged))), 0);
        PtrOf<IRasterBuffer> band = raster(11, 2, 1, 8, width);
        ASSERT_EQ(d->SetOutput(band), 0);
        uint32_t consumed = 0, lines = 0;
        EXPECT_EQ(d->Decompress(consumed, lines), 512);
        EXPECT_EQ(lines, 1u);
        // A stream cannot be replaced by the next buffer the way a client does above, so the
        // answer here is 0x04 for the end of the input, and it has to be the same on repeated
        // calls.
        for (int call = 0; call < 2; ++call) {
            EXPECT_EQ(d->Decompress(consumed, lines), 0x04);
            EXPECT_EQ(lines, 0u);
        }
        EXPECT_EQ(d->Terminate(), 0);
    }
}

} // namespace

namespace {

// A writable stream that records each write, or fails in one of the ways a stream can.
class RecordingStream final : public TestStream {
public:
    // The first three faults after `none` are thrown from Write, so nothing is recorded.
    // `shortWrite` throws nothing: it records and reports one byte fewer than it was given, and
    // the compressor can notice that only by comparing counts.
    enum class Fault { none, notSupported, notAvailable, nullValue, shortWrite };
    explicit RecordingStream(Fault fault = Fault::none) : m_fault(fault) { }
    bool IsReadable() override { return false; }
    bool IsWritable() override { return true; }
    int64_t GetSize() override { return static_cast<int64_t>(bytes.size()); }
    int64_t Tell() override { return static_cast<int64_t>(bytes.size()); }
    uint32_t Read(void*, uint32_t) override { throw InOutStreamException_NotSupported(); }
    uint32_t Write(const void* data, uint32_t count) override
    {
        switch (m_fault) {
        case Fault::notSupported:
            throw InOutStreamException_NotSupported();
        case Fault::notAvailable:
            throw InOutStreamException_NotAvailable();
        case Fault::nullValue:
            throw BasicError_NullValue();
        case Fault::shortWrite:
            count = count ? count - 1 : 0;
            break;
        case Fault::none:
            break;
        }
        const auto* b = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), b, b + count);
        writes.push_back(count);
        return count;
    }

    std::vector<uint8_t> bytes;
    std::vector<uint32_t> writes;

private:
    Fault m_fault;
};

void setOutputBufferSize(I_QZ_Compressor& c, uint32_t size)
{
    PtrOf<IParameterSet> set;
    ASSERT_EQ(queryAs(c, IParameterSet::iid(), set), 1);
    PtrOf<IParameter> p;
    Parameter::create(p);
    // Fetches the parameter as the component holds it, changes its value and hands it back, so
    // that its name and shape stay those the component uses. These calls answer 1 for success,
    // unlike the component's setters, which answer 0.
    ASSERT_EQ(set->GetParameter("OutputBufferSize", p), 1);
    p->SetUnsigned(0, size);
    ASSERT_EQ(set->SetParameter(p), 1);
}

PtrOf<IRasterBuffer> greyNoise(int width, int lines, unsigned seed)
{
    PtrOf<IRasterBuffer> r = raster(11, lines, 1, 8, width);
    std::mt19937 rng(seed);
    // Stretches of nine bytes alternate between i / 50 and noise: bytes 0 to 8 are 0, 9 to 17 are
    // random, and byte 54 is 1. Lines therefore code to different sizes, which lets the recorded
    // writes be matched to particular lines.
    for (int i = 0; i < r->GetLength(); ++i)
        r->GetData()[i] = (i / 9) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i / 50);
    return r;
}

// Line blocks of an image through an IBuffer: the reference for the stream cases.
std::vector<uint8_t> blocksThroughABuffer(PtrOf<IRasterBuffer> image)
{
    // EXPECT is used instead of ASSERT because the function returns a value. The buffer of 256 KB
    // is far larger than the small images given, so the whole image is coded in one call and the
    // answer is exactly 1, without the full flag.
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<IBuffer> out = buffer(256 * 1024);
    EXPECT_EQ(c->SetInput(image), 0);
    EXPECT_EQ(c->SetOutputBuffer(out), 0);
    EXPECT_EQ(c->Compress(), 1);
    const auto* bytes = static_cast<const uint8_t*>(out->GetAddress());
    std::vector<uint8_t> blocks(bytes, bytes + out->GetFilledSize());
    EXPECT_EQ(c->Terminate(), 1);
    return blocks;
}

// Sizes of the line blocks one after the other, from their two length headers.
std::vector<uint32_t> blockSizes(const std::vector<uint8_t>& s)
{
    std::vector<uint32_t> sizes;
    // A block has at least two parts of 8 bytes, hence the 16 needed to go on. The walk moves only
    // by the lengths it reads, so it must be given whole, undamaged blocks. Parts of 24 and 16
    // bytes give a size of 40, and the next block is looked for at offset 40.
    for (size_t at = 0; at + 16 <= s.size();) {
        const size_t la = 8u * (s[at] << 8 | s[at + 1]);
        const size_t lb = 8u * (s[at + la] << 8 | s[at + la + 1]);
        sizes.push_back(static_cast<uint32_t>(la + lb));
        at += la + lb;
    }
    return sizes;
}

TEST(HalvarkComponents, StreamOutputAreaAndFlushes)
{
    const int width = 100, lines = 6; // worst-case line 130 bytes
    PtrOf<IRasterBuffer> image = greyNoise(width, lines, 5);
    const std::vector<uint8_t> reference = blocksThroughABuffer(image);
    const std::vector<uint32_t> sizes = blockSizes(reference);
    ASSERT_EQ(sizes.size(), size_t(lines));

    {
        // An area of one worst-case line: each block goes out right after its line.
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        // After one block, fewer than 130 bytes are free, which is less than the next line might
        // need, so the area is flushed. The list of writes must then equal the list of block
        // sizes, and Terminate has nothing left to add.
        setOutputBufferSize(*c, 130);
        auto* rec = new RecordingStream();
        PtrOf<IInOutStream> s(rec);
        ASSERT_EQ(c->SetInput(image), 0);
        ASSERT_EQ(c->SetOutputStream(s), 0);
        EXPECT_EQ(c->Compress(), 1);
        EXPECT_EQ(rec->writes, sizes);
        EXPECT_EQ(rec->bytes, reference);
        EXPECT_EQ(c->Terminate(), 1);
        EXPECT_EQ(rec->bytes, reference);
    }
    {
        // The default area holds the image: nothing goes out before Terminate, then all at once.
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        auto* rec = new RecordingStream();
        PtrOf<IInOutStream> s(rec);
        ASSERT_EQ(c->SetInput(image), 0);
        ASSERT_EQ(c->SetOutputStream(s), 0);
        EXPECT_EQ(c->Compress(), 1);
        // Six lines of at most 130 bytes in the worst case stay in the area, so Compress can
        // report the band coded while the stream has received nothing. A client that skipped
        // Terminate would lose the output. The second Terminate answers 128 because the first
        // ended the run.
        EXPECT_TRUE(rec->writes.empty());
        EXPECT_EQ(c->Terminate(), 1);
        EXPECT_EQ(rec->writes, std::vector<uint32_t>({ uint32_t(reference.size()) }));
        EXPECT_EQ(rec->bytes, reference);
        EXPECT_EQ(c->Terminate(), 128);
    }
    {
        // A stream given while running takes the following flushes.
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        setOutputBufferSize(*c, 130);
        auto* first = new RecordingStream();
        auto* second = new RecordingStream();
        PtrOf<IInOutStream> s1(first), s2(second);
        PtrOf<IRasterBuffer> top = raster(11, 3, 1, 8, width), bottom = raster(11, 3, 1, 8, width);
        // 300 bytes are three lines of 100 pixels, so the two rasters are the halves of the
        // reference image and the joined streams must equal its blocks.
        std::memcpy(top->GetData(), image->GetData(), 300);
        std::memcpy(bottom->GetData(), image->GetData() + 300, 300);
        ASSERT_EQ(c->SetInput(top), 0);
        ASSERT_EQ(c->SetOutputStream(s1), 0);
        EXPECT_EQ(c->SetOutputStream(s2), 128); // before the start
        EXPECT_EQ(c->Compress(), 1);
        // The same call was refused before the start, while the first stream was still waiting to
        // be used. Once the compressor runs it is accepted, and as the one-line area was flushed
        // after each line, the three blocks of the top half are already in the first stream and
        // cannot end up in the second.
        ASSERT_EQ(c->SetOutputStream(s2), 0);
        ASSERT_EQ(c->SetInput(bottom), 0);
        EXPECT_EQ(c->Compress(), 1);
        EXPECT_EQ(c->Terminate(), 1);
        std::vector<uint8_t> joined = first->bytes;
        joined.insert(joined.end(), second->bytes.begin(), second->bytes.end());
        EXPECT_EQ(joined, reference);
        EXPECT_EQ(first->writes.size(), 3u);
    }

    // A failed flush is a write failure; the area stays full, so the next call reports it full.
    struct FaultCase {
        RecordingStream::Fault fault;
        int first;
    };
    const FaultCase faults[]
        = { { RecordingStream::Fault::notSupported, 4 }, { RecordingStream::Fault::notAvailable, 4 },
              { RecordingStream::Fault::shortWrite, 4 }, { RecordingStream::Fault::nullValue, 16 } };
    for (const FaultCase& f : faults) {
        SCOPED_TRACE(static_cast<int>(f.fault));
        // A new compressor for each fault, as the area left full by a failed flush would carry
        // over into the next case. The one-line area makes the very first line cause a flush, so
        // the fault shows in the first Compress.
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        setOutputBufferSize(*c, 130);
        PtrOf<IInOutStream> s(new RecordingStream(f.fault));
        ASSERT_EQ(c->SetInput(image), 0);
        ASSERT_EQ(c->SetOutputStream(s), 0);
        EXPECT_EQ(c->Compress(), f.first);
        EXPECT_EQ(c->Compress(), 2);
    }
}

// Rasters whose memory does not hold their lines as their layout places the pixels are refused
// by both components before any pixel is read or written.
TEST(HalvarkComponents, RastersTooSmallForTheirLinesAreRefused)
{
    struct Case {
        const char* what;
        int format, lines, components, pixels, stride, organisation;
        bool accepted;
    };
    // The strides sit on either side of the limit. For RGB planes of 50 pixels each plane starts
    // at a multiple of four, at 0, 52 and 104, so the third ends at 104 + 50 = 154, and 153 is one
    // byte short. With planes a stride apart, the third plane of the last line would end at (2 +
    // 2) * 50 + 50 = 250, but three lines of 50 are only 150 bytes.
    const Case cases[] = {
        { "grey, stride of the width", 11, 4, 1, 100, 100, 1, true },
        { "grey, stride below the width", 11, 4, 1, 100, 10, 1, false },
        { "RGB interleaved, full stride", 1, 3, 3, 50, 150, 1, true },
        { "RGB interleaved, stride of one plane", 1, 3, 3, 50, 50, 1, false },
        { "RGB planes, 52 bytes apart", 1, 3, 3, 50, 154, 2, true },
        { "RGB planes, stride short of the third plane", 1, 3, 3, 50, 153, 2, false },
        // Planes a stride apart: the last line's planes would lie past the buffer.
        { "RGB planes a line apart", 1, 3, 3, 50, 50, 3, false },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        PtrOf<IRasterBuffer> r;
        RasterBuffer::create(r, k.format, k.lines, k.components, 8, k.pixels, k.stride, k.organisation);
        ASSERT_TRUE(r);
        for (int i = 0; i < r->GetLength(); ++i)
            r->GetData()[i] = static_cast<uint8_t>(i * 13);
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        // Starts at 1 so that a refusal has to set the size to 0 itself; a component that left the
        // value untouched would fail the check. Accepted rasters give 50 * 3.3 = 165 for RGB and
        // 100 * 1.3 = 130 for grey.
        uint32_t size = 1;
        EXPECT_EQ(c->GetMaxLineSize(r, size), k.accepted ? 0 : 32);
        EXPECT_EQ(size, k.accepted ? (k.format == 1 ? 165u : 130u) : 0u);
        ASSERT_EQ(c->SetInput(r), k.accepted ? 0 : 32);
        PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
        EXPECT_EQ(d->SetOutput(r), k.accepted ? 0 : 64);
        if (!k.accepted)
            continue;
        // Accepted rasters code and decode back in place.
        PtrOf<IBuffer> out = buffer(16 * 1024);
        ASSERT_EQ(c->SetOutputBuffer(out), 0);
        ASSERT_EQ(c->Compress(), 1);
        PtrOf<IRasterBuffer> back;
        RasterBuffer::create(back, k.format, k.lines, k.components, 8, k.pixels, k.stride, k.organisation);
        // A second decompressor is needed because `d` already holds `r` as its output and would
        // refuse another raster.
        PtrOf<I_QZ_Decompressor> d2(HalvarkDecompressor::create("Halvark"));
        ASSERT_EQ(d2->SetInputBuffer(out), 0);
        ASSERT_EQ(d2->SetOutput(back), 0);
        uint32_t consumed = 0, lines = 0;
        EXPECT_EQ(d2->Decompress(consumed, lines) & 0x02, 0x02);
        EXPECT_EQ(lines, uint32_t(k.lines));
        // For planes the line is compared up to the end of the third plane, 2 * 52 + 50 = 154
        // bytes. Bytes 50, 51, 102 and 103 belong to no plane: the source has filler there that is
        // never coded, so the decoded raster cannot match it and they are skipped.
        const int perLine = k.organisation == 2 ? 2 * 52 + k.pixels : k.pixels * k.components;
        for (int y = 0; y < k.lines; ++y)
            for (int x = 0; x < perLine; ++x) {
                if (k.organisation == 2 && (x % 52) >= k.pixels)
                    continue; // between the planes
                ASSERT_EQ(back->GetData()[y * k.stride + x], r->GetData()[y * k.stride + x]) << y << " " << x;
            }
    }
}

} // namespace

namespace {

// The interface tables of both components: order, names and ids, the decompressor's under the
// compressor's id.
TEST(HalvarkComponents, InterfaceTables)
{
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<I_QZ_Compressor> z(C_QZ_Compressor::create("ZLIB"));
    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    struct Table {
        CBA_IBase* component;
        std::vector<std::string> names;
    };
    // The table keeps raw pointers without owning the components, so c, z and d must stay alive
    // until the loop ends. A client looking up interfaces by position depends on this order, which
    // is why the ZLIB compressor is checked against the same list.
    const Table tables[] = {
        { c.raw(), { "CBA_IBase", "I_QZ_Compressor", "QZ_I_MemoryReceiver", "IParameterSet" } },
        { z.raw(), { "CBA_IBase", "I_QZ_Compressor", "QZ_I_MemoryReceiver", "IParameterSet" } },
        { d.raw(), { "CBA_IBase", "I_QZ_Decompressor", "QZ_I_MemoryReceiver", "IParameterSet" } },
    };
    for (const Table& t : tables) {
        const int n = t.component->GetInterfaceCount();
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back(t.component->GetInterfaceName(i));
        // The component base's own entry comes first.
        ASSERT_EQ(names.size(), t.names.size());
        for (size_t i = 1; i < names.size(); ++i)
            EXPECT_EQ(names[i], t.names[i]);
        // GetInterfaceIds writes into the array it is given, so the vector is sized from the
        // interface count first. Ids are compared from index 1, like the names, and have to be in
        // the same order as the names.
        std::vector<CBA_UUID> ids(static_cast<size_t>(n));
        t.component->GetInterfaceIds(ids.data());
        EXPECT_TRUE(ids[1] == CBA_UUID("772059b0-845c-4d7d-9619-d1dc5524533a"));
        EXPECT_TRUE(ids[2] == CBA_UUID("274f7ca7-b364-4044-be86-47a750547a76"));
        EXPECT_TRUE(ids[3] == CBA_UUID("5F1448A2-6C64-11d4-8046-000629EE2D57"));
    }
}

// A start that fails keeps the input and the output: the client mends the raster it gave and
// decodes; streams that cannot be read are refused, and output streams are not taken.
// Line coders whose buffers the heap refuses: the compressor's start and a line being coded
// answer 16, the decompressor's start 32, instead of leaving by an exception; once memory is
// back the same components code and decode the bands.
TEST(HalvarkComponents, RefusedLineBuffersAnswerOutOfMemory)
{
    const int width = 20000;
    std::mt19937 rng(153);
    PtrOf<IRasterBuffer> white = raster(11, 2, 1, 8, width), noise = raster(11, 2, 1, 8, width);
    std::memset(white->GetData(), 255, size_t(white->GetLength()));
    for (int i = 0; i < noise->GetLength(); ++i)
        noise->GetData()[i] = static_cast<uint8_t>(rng());
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<IBuffer> coded = buffer(1 << 20);
    ASSERT_EQ(c->SetInput(white), 0);
    ASSERT_EQ(c->SetOutputBuffer(coded), 0);
    {
        // The refusal lasts as long as this object, hence the inner block: the Compress after it
        // runs with memory available. Checking refused() proves that an allocation was really
        // turned down, so that 16 is not the answer to something else.
        qeltest::FailingAllocations refuse(width);
        EXPECT_EQ(c->Compress(), 16);
        EXPECT_GT(refuse.refused(), 0u);
    }
    ASSERT_EQ(c->Compress(), 1);
    // The compressor is running by now, so this refusal strikes while a line is being coded and
    // not at the start. Noise is used because it does not shrink the way the white lines do, and
    // the coder needs more memory for it.
    ASSERT_EQ(c->SetInput(noise), 0);
    {
        qeltest::FailingAllocations refuse;
        EXPECT_EQ(c->Compress(), 16);
        EXPECT_GT(refuse.refused(), 0u);
    }
    // Terminate answers 0 and not 1, because the noise band was never finished. `coded` holds the
    // blocks of the white lines alone, which is why the decoder below is expected to give back
    // exactly `white`.
    EXPECT_EQ(c->Terminate(), 0);

    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    ASSERT_EQ(d->SetInputBuffer(coded), 0);
    PtrOf<IRasterBuffer> band = raster(11, 2, 1, 8, width);
    ASSERT_EQ(d->SetOutput(band), 0);
    uint32_t consumed = 0, lines = 0;
    {
        qeltest::FailingAllocations refuse(width);
        EXPECT_EQ(d->Decompress(consumed, lines), 32);
    }
    // The input and output given before the refused start are still held, so the same call is
    // simply repeated.
    EXPECT_EQ(d->Decompress(consumed, lines), 0x02);
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(std::vector<uint8_t>(band->GetData(), band->GetData() + band->GetLength()),
        std::vector<uint8_t>(white->GetData(), white->GetData() + white->GetLength()));
    EXPECT_EQ(d->Terminate(), 0);
}

// The line engines on their own: nothing runs before the start, each takes only its depth, a
// start needs an input and an output; a band codes into a buffer until done, and resetOutput
// makes room again in an area that is full; finish hands back the flags and ends the engine.
TEST(HalvarkComponents, LineEnginesOverTheCommonEngine)
{
    // These are engines driven directly through setInput, setOutputBuffer, start, process and
    // finish, without the component around them. The first calls run on an engine with nothing
    // set, and 128 is the answer to a call out of order.
    Halvark8bCompressor grey;
    Halvark24bCompressor rgb;
    EXPECT_EQ(grey.process(), 128);
    EXPECT_EQ(grey.finish(), 128);
    EXPECT_EQ(grey.start(), 128);
    PtrOf<IRasterBuffer> g = raster(11, 3, 1, 8, 40), c = raster(1, 3, 3, 8, 40);
    std::memset(g->GetData(), 7, size_t(g->GetLength()));
    std::memset(c->GetData(), 9, size_t(c->GetLength()));
    EXPECT_EQ(grey.setInput(c), 32);
    EXPECT_EQ(rgb.setInput(g), 32);
    EXPECT_EQ(HalvarkCommonCompressor::maxLineSize(g.raw()), 100u);
    EXPECT_EQ(HalvarkCommonCompressor::maxLineSize(raster(1, 1, 3, 8, 1000).raw()), 3300u);
    EXPECT_EQ(HalvarkCommonCompressor::maxLineSize(raster(11, 1, 1, 8, 1000).raw()), 1300u);
    ASSERT_EQ(grey.setInput(g), 0);
    EXPECT_EQ(grey.start(), 128) << "no output";

    // Room for exactly one worst-case line: one line goes in, then the area is full until the
    // engine is told it was taken.
    PtrOf<IBuffer> out = buffer(100);
    ASSERT_EQ(grey.setOutputBuffer(out), 0);
    ASSERT_EQ(grey.start(), 0);
    EXPECT_TRUE(grey.initialised());
    EXPECT_EQ(grey.process(), 2);
    const uint32_t first = out->GetFilledSize();
    EXPECT_GT(first, 0u);
    grey.resetOutput();
    EXPECT_EQ(grey.flags() & 2, 0);
    EXPECT_EQ(grey.process(), 2);
    grey.resetOutput();
    // 3 is 1 and 2 together: the third and last line went in and again left too little room.
    // Testing for equality with 1 would miss the end of the band, so callers have to test the
    // bits.
    EXPECT_EQ(grey.process(), 3) << "the band's last line placed, the area full again";
    EXPECT_EQ(grey.finish(), 3);
    EXPECT_FALSE(grey.initialised());
    EXPECT_EQ(grey.process(), 128);

    PtrOf<IBuffer> wide = buffer(4096);
    ASSERT_EQ(rgb.setInput(c), 0);
    ASSERT_EQ(rgb.setOutputBuffer(wide), 0);
    {
        // A start that runs out of memory must leave the engine not initialised but keep its input
        // and output, since the next start succeeds without either being set again.
        qeltest::FailingAllocations refuse;
        EXPECT_EQ(rgb.start(), 16);
    }
    EXPECT_FALSE(rgb.initialised());
    ASSERT_EQ(rgb.start(), 0);
    EXPECT_EQ(rgb.process(), 1);
    EXPECT_GT(wide->GetFilledSize(), 0u);
    EXPECT_EQ(rgb.finish(), 1);
}

// The worst-case line size is an estimate: noise lines of 77 grey and 31 RGB pixels code to
// more than it. Coded into buffers of exactly that size, such a line goes on in the next
// buffer; a decoder whose input area is that size takes the line all the same.
TEST(HalvarkComponents, LinesBeyondTheWorstCaseSizeStillCodeAndDecode)
{
    // At 1.3 and 3.3 bytes a pixel these widths give about 100 and 102 bytes, so there is hardly
    // any slack for the headers and padding that noise adds. The random bytes come from a fixed
    // seed, so the line that exceeds the estimate is there on each run.
    for (const auto& [format, components, width] : { std::tuple { 11, 1, 77 }, std::tuple { 1, 3, 31 } }) {
        SCOPED_TRACE(width);
        const int lines = 4;
        std::mt19937 rng(5);
        PtrOf<IRasterBuffer> source = raster(format, lines, components, 8, width);
        for (int i = 0; i < source->GetLength(); ++i)
            source->GetData()[i] = static_cast<uint8_t>(rng());
        PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
        uint32_t worst = 0;
        ASSERT_EQ(c->GetMaxLineSize(source, worst), 0);
        // The line coder's own blocks: one is larger than the worst case stated.
        size_t largest = 0;
        {
            std::vector<uint8_t> block;
            if (components == 1) {
                // The class in qz is the line coder itself, built for a width and coding one line
                // into a vector; it is not the engine of the same name used in the test above.
                // Going to it directly gives the true size of a block, which the component's
                // output no longer shows once a block is split. `block` is emptied first so that
                // its size is that of one line.
                qz::Halvark8bCompressor coder(static_cast<uint32_t>(width));
                for (int y = 0; y < lines; ++y) {
                    block.clear();
                    coder.compressLine(source->GetData() + y * source->GetBytesPerLine(), block);
                    largest = std::max(largest, block.size());
                }
            } else {
                qz::Halvark24bCompressor coder(static_cast<uint32_t>(width));
                for (int y = 0; y < lines; ++y) {
                    block.clear();
                    coder.compressLine(source->GetData() + y * source->GetBytesPerLine(), block);
                    largest = std::max(largest, block.size());
                }
            }
        }
        ASSERT_GT(largest, worst);

        PtrOf<IBuffer> out = buffer(worst);
        ASSERT_EQ(c->SetInput(source), 0);
        ASSERT_EQ(c->SetOutputBuffer(out), 0);
        std::vector<uint8_t> coded;
        int r = 0;
        // Drains the one buffer over and over: copy the filled bytes, mark it empty, and hand it
        // back if it was reported full. A line may continue from one filling to the next, so a
        // single filling need not be whole blocks, and only the joined bytes can be decoded. Bit 1
        // ends the loop even when 2 is set with it.
        for (int guard = 0; guard < 50 && !(r & 1); ++guard) {
            r = c->Compress();
            ASSERT_EQ(r & ~3, 0) << r;
            const auto* bytes = static_cast<const uint8_t*>(out->GetAddress());
            coded.insert(coded.end(), bytes, bytes + out->GetFilledSize());
            out->SetFilledSize(0);
            if (r & 2) {
                ASSERT_EQ(c->SetOutputBuffer(out), 0);
            }
        }
        ASSERT_EQ(r & 1, 1) << "the band is coded";
        EXPECT_EQ(c->Terminate() & ~3, 0);

        PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
        PtrOf<IParameterSet> params;
        queryAs(*d, IParameterSet::iid(), params);
        PtrOf<IParameter> size;
        Parameter::create(size);
        size->Init("InputBufferSize", 1, 1);
        size->SetInteger(0, 0); // the area is the worst-case line size
        ASSERT_EQ(params->SetParameter(size), 1);
        ASSERT_EQ(d->SetInputStream(PtrOf<IInOutStream>(new ReadStream(coded))), 0);
        PtrOf<IRasterBuffer> band = raster(format, lines, components, 8, width);
        ASSERT_EQ(d->SetOutput(band), 0);
        uint32_t consumed = 0, done = 0, total = 0;
        r = 0;
        // The input area has the size of the estimate, which at least one block exceeds. A decoder
        // that waited for the whole block to fit would never finish the band, and the guard would
        // end the loop with too few lines in `total`.
        for (int guard = 0; guard < 20 && !(r & 0x02); ++guard) {
            r = d->Decompress(consumed, done);
            ASSERT_EQ(r & ~0x03, 0) << r;
            total += done;
        }
        EXPECT_EQ(total, uint32_t(lines));
        EXPECT_EQ(std::vector<uint8_t>(band->GetData(), band->GetData() + band->GetLength()),
            std::vector<uint8_t>(source->GetData(), source->GetData() + source->GetLength()));
        EXPECT_EQ(d->Terminate(), 0);
    }
}

TEST(HalvarkComponents, FailedStartKeepsInputAndOutput)
{
    PtrOf<IRasterBuffer> source = raster(1, 2, 3, 8, 6);
    for (int i = 0; i < source->GetLength(); ++i)
        source->GetData()[i] = static_cast<uint8_t>(i * 29);
    PtrOf<I_QZ_Compressor> c(C_QZ_Compressor::create("HALVARK"));
    PtrOf<IBuffer> coded = buffer(4096);
    ASSERT_EQ(c->SetInput(source), 0);
    ASSERT_EQ(c->SetOutputBuffer(coded), 0);
    ASSERT_EQ(c->Compress(), 1);
    ASSERT_EQ(c->Terminate(), 1);

    PtrOf<I_QZ_Decompressor> d(HalvarkDecompressor::create("Halvark"));
    auto* unreadable = new RecordingStream();
    // The refused stream must not count as an input, as SetInputBuffer is accepted right after it.
    // The two refusals differ: 64 for a stream that cannot be read, 256 for a call this component
    // does not take.
    EXPECT_EQ(d->SetInputStream(PtrOf<IInOutStream>(unreadable)), 64);
    EXPECT_EQ(d->SetOutputStream(PtrOf<IInOutStream>(new RecordingStream())), 256);
    ASSERT_EQ(d->SetInputBuffer(coded), 0);
    PtrOf<IRasterBuffer> band = raster(11, 2, 3, 8, 6); // grey format with three components
    ASSERT_EQ(d->SetOutput(band), 0);
    uint32_t consumed = 0, lines = 0;
    EXPECT_EQ(d->Decompress(consumed, lines), 64);
    EXPECT_EQ(d->Terminate(), 256); // not active
    // Changes the format on the very raster the decompressor holds, without calling SetOutput
    // again. The next Decompress checks it afresh and starts, which also shows that the failed
    // attempt used up none of the input: `consumed` comes to the full coded size.
    band->SetFormatCode(1);
    EXPECT_EQ(d->Decompress(consumed, lines), 0x02);
    EXPECT_EQ(lines, 2u);
    EXPECT_EQ(consumed, coded->GetFilledSize());
    EXPECT_EQ(std::vector<uint8_t>(band->GetData(), band->GetData() + band->GetLength()),
        std::vector<uint8_t>(source->GetData(), source->GetData() + source->GetLength()));
    EXPECT_EQ(d->Terminate(), 0);
}

} // namespace
