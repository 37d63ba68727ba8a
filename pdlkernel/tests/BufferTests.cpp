/*
 * Exercises reference-counted raw and raster buffers and a stream that reads through a small ring,
 * checking exact return codes, exception types and who owns the memory. The buffer tests go from
 * self-allocated storage to memory supplied by the caller, where refusing to reallocate and
 * releasing correctly matter most. For the stream, an in-memory source plays the ring that the
 * handler drains: the handler moves the read offset and the source tops the ring up again. The
 * expected numbers are part of the contract, since the same kind of failure gives different codes
 * in different methods.
 */
#include "framework/KernelRasterBuffer.h"
#include "framework/RasterBuffer.h"
#include "framework/RawBuffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

TEST(RawBuffer, FillAndFilledSizeLimits)
{
    // The array really holds 17 bytes, one more than the allocation, so the oversized Fill fails
    // on capacity alone. Its code is 2, while SetFilledSize reports the same overrun as 1, which
    // is why both are caught by hand instead of with EXPECT_THROW.
    PtrOf<IBuffer> b(RawBuffer::create());
    EXPECT_EQ(b->Allocate(16), 1);
    unsigned char bytes[17] = { 1, 2, 3 };
    try {
        b->Fill(bytes, 17);
        FAIL();
    } catch (const BasicError_OutOfRange& e) {
        EXPECT_EQ(e.code(), 2);
    }
    // A null source is accepted when the length is zero; only a null with bytes to copy throws.
    EXPECT_EQ(b->Fill(nullptr, 0), 1);
    EXPECT_EQ(b->GetFilledSize(), 0u);
    EXPECT_THROW(b->Fill(nullptr, 1), BasicError_NullValue);
    EXPECT_EQ(b->SetFilledSize(16), 1);
    try {
        b->SetFilledSize(17);
        FAIL();
    } catch (const BasicError_OutOfRange& e) {
        EXPECT_EQ(e.code(), 1);
    }
}

TEST(RawBuffer, FactoryCopiesFilledBytes)
{
    PtrOf<IBuffer> b(RawBuffer::create());
    b->Allocate(8);
    b->Fill("abc", 3);
    PtrOf<IFactory> factory;
    ASSERT_EQ(queryAs(*b, cba::iid_IFactory(), factory), 1);
    PtrOf<CBA_IBase> made;
    EXPECT_EQ(factory->CreateInstance(IBuffer::iid(), made), 1);
    PtrOf<IBuffer> copy = interfaceCast<IBuffer>(made);
    // The new buffer takes over the capacity of 8 as well as the 3 filled bytes. Asking the same
    // factory for a raster interface yields 2.
    EXPECT_EQ(copy->GetAbsoluteSize(), 8u);
    EXPECT_EQ(copy->GetFilledSize(), 3u);
    EXPECT_EQ(std::memcmp(copy->GetAddress(), "abc", 3), 0);
    EXPECT_EQ(factory->CreateInstance(IRasterBuffer::iid(), made), 2);
}

TEST(KernelRawBuffer, PointsAtForeignMemory)
{
    KernelRawBuffer* raw = KernelRawBuffer::create();
    PtrOf<IBuffer> b(raw);
    char memory[10];
    // The filled size may not exceed the buffer size: 11 of 10 throws, 4 of 10 is accepted.
    EXPECT_THROW(raw->SetBuffer(memory, 10, 11), BasicError_OutOfRange);
    EXPECT_EQ(raw->SetBuffer(memory, 10, 4), 1);
    EXPECT_EQ(b->GetAddress(), memory);
    // Memory that belongs to someone else is neither written nor replaced through this interface;
    // both calls answer 0 without throwing.
    EXPECT_EQ(b->Fill("x", 1), 0);
    EXPECT_EQ(b->Allocate(4), 0);
}

TEST(RasterBuffer, GeometryValidationOrder)
{
    struct Row {
        int lines, components, bits, pixels, bytes, organisation, result;
    };
    // The first row breaks two rules, lines -1 and bits 0, and the expected 6 shows that bits are
    // checked before lines. With valid bits, the same line count gives 4. The other rows break one
    // rule each.
    const Row rows[] = {
        { -1, 3, 0, 100, 300, 1, 6 },
        { -1, 3, 8, 100, 300, 1, 4 },
        { 10, 3, 8, 100, 300, 4, 5 },
        { 10, 3, 8, -1, 300, 1, 7 },
        { 10, 3, 8, 100, -1, 1, 9 },
        { 10, 0, 8, 100, 300, 1, 8 },
    };
    PtrOf<IRasterBuffer> r;
    RasterBuffer::create(r, 0, 2, 1, 8, 4, 4, 1);
    for (const Row& row : rows) {
        EXPECT_EQ(r->SetGeometry(row.lines, row.components, row.bits, row.pixels, row.bytes, row.organisation),
            row.result);
        EXPECT_EQ(r->GetLines(), 2); // a rejected geometry changes nothing
    }
}

TEST(RasterBuffer, SameLengthKeepsDataOtherwiseReallocatesZeroed)
{
    PtrOf<IRasterBuffer> r;
    RasterBuffer::create(r, 0, 10, 3, 8, 100, 300, 1);
    // Length is lines times bytes per line, 10 * 300; the three components are not multiplied in
    // again.
    ASSERT_EQ(r->GetLength(), 3000);
    r->GetData()[0] = 0x5a;
    EXPECT_EQ(r->SetGeometry(10, 3, 8, 100, 300, 1), 1);
    EXPECT_EQ(r->GetData()[0], 0x5a);
    // One more byte per line makes 10 * 301 = 3010, so the storage is replaced and the 0x5a marker
    // is gone.
    EXPECT_EQ(r->SetGeometry(10, 3, 8, 100, 301, 1), 1);
    EXPECT_EQ(r->GetLength(), 3010);
    EXPECT_EQ(r->GetData()[0], 0);
}

int g_callbackCalls = 0;
void countingCallback(void*)
{
    ++g_callbackCalls;
}

TEST(RasterBuffer, StrategiesOnFree)
{
    PtrOf<IRasterBuffer> factory;
    RasterBuffer::create(factory, 0, 1, 1, 8, 1, 1, 1);
    PtrOf<IRasterBufferEx> ex;
    ASSERT_EQ(queryAs(*factory, IRasterBufferEx::iid(), ex), 1);
    std::vector<unsigned char> memory(40, 7);

    // The counter is global, so it is reset here, and the inner scope forces both holders to let
    // go before it is checked.
    g_callbackCalls = 0;
    {
        PtrOf<CBA_IBase> made;
        ASSERT_EQ(ex->CreateRasterBuffer(made, 1, 4, 1, 8, 10, 10, 1, 1, 11, memory.data(), 40,
                      IRasterBufferExDeleteStrategy_DELETE_ON_FREE, countingCallback),
            1);
        PtrOf<IRasterBuffer> r = interfaceCast<IRasterBuffer>(made);
        EXPECT_EQ(r->GetData(), memory.data());
    }
    // Two pointers held the raster, yet the callback runs once, on the last release.
    EXPECT_EQ(g_callbackCalls, 1);

    // Copy of the source into own memory, at most the area.
    {
        PtrOf<CBA_IBase> made;
        ex->CreateRasterBuffer(made, 1, 2, 1, 8, 10, 10, 1, 1, 11, memory.data(), 20,
            IRasterBufferExDeleteStrategy_OWN_MEMORY, nullptr);
        PtrOf<IRasterBuffer> r = interfaceCast<IRasterBuffer>(made);
        EXPECT_NE(r->GetData(), memory.data());
        // The area is 2 lines of 10 bytes, so index 19 is the last byte copied.
        EXPECT_EQ(r->GetData()[19], 7);
    }
}

TEST(RasterBuffer, MissingCallbackThrowsOnChangeAndIsLoggedOnRelease)
{
    PtrOf<IRasterBuffer> factory;
    RasterBuffer::create(factory, 0, 1, 1, 8, 1, 1, 1);
    PtrOf<IRasterBufferEx> ex;
    queryAs(*factory, IRasterBufferEx::iid(), ex);
    std::vector<unsigned char> memory(40);
    PtrOf<CBA_IBase> made;
    ex->CreateRasterBuffer(made, 1, 4, 1, 8, 10, 10, 1, 1, 11, memory.data(), 40,
        IRasterBufferExDeleteStrategy_DELETE_ON_FREE, nullptr);
    PtrOf<IRasterBuffer> r = interfaceCast<IRasterBuffer>(made);
    // Leaves r as the only holder, so that its release below is the final one.
    made.release();
    // 5 lines of 10 bytes need 50 instead of 40, so the supplied memory would have to be given up,
    // which needs the callback. The exception is a plain C string, not one of the error classes.
    EXPECT_THROW(r->SetGeometry(5, 1, 8, 10, 10, 1), const char*);
    // The last release must not end the process.
    testing::internal::CaptureStderr();
    r.release();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no callback"), std::string::npos);
}

} // namespace

#include "framework/StreamHandler.h"

namespace {

// A ring of 16 bytes over a longer data source, as the front-end's input streams present it.
class RingSource : public StreamHandlerSource, public KernelInputStream {
public:
    explicit RingSource(std::vector<uint8_t> data) : m_data(std::move(data)) { refill(); }
    KernelInputStream* currentInput() override { return this; }
    KernelInputStream* rawInput() override { return this; }
    int64_t available() override { return m_filled; }
    const uint8_t* bufferStart() override { return m_ring; }
    uint32_t readOffset() override { return m_offset; }
    uint32_t bufferLength() override { return sizeof m_ring; }
    int setReadOffset(uint32_t offset) override
    {
        // Distance moved forward around the ring: from offset 10 to 4 it is (4 + 16 - 10) % 16 =
        // 10.
        const uint32_t used = (offset + sizeof m_ring - m_offset) % sizeof m_ring;
        // An unchanged offset is ambiguous. With a full ring it counts as all 16 bytes read,
        // otherwise as none. This must run before m_filled is reduced, because it tests the old
        // fill.
        m_consumed += used ? used : (m_filled == sizeof m_ring ? sizeof m_ring : 0);
        m_filled -= used ? used : m_filled;
        m_offset = offset;
        refill();
        return 0;
    }
    int seek(int64_t offset, int origin) override
    {
        const int64_t base = origin == 0 ? 0 : origin == 1 ? static_cast<int64_t>(m_consumed) : static_cast<int64_t>(m_data.size());
        // From the end, the offset counts backwards: 10 with origin 2 over 100 bytes gives 90. A
        // target equal to the size is allowed and leaves the ring empty.
        const int64_t target = origin == 2 ? base - offset : base + offset;
        if (target < 0 || target > static_cast<int64_t>(m_data.size()))
            return 1;
        m_consumed = static_cast<size_t>(target);
        // Dropping the buffered bytes makes refill load from the new position, starting at the
        // unchanged read offset.
        m_filled = 0;
        refill();
        return 0;
    }
    int64_t position() override { return static_cast<int64_t>(m_consumed); }

private:
    // Keeps the ring as full as the data allows, the bytes following the read offset.
    void refill()
    {
        while (m_filled < sizeof m_ring && m_consumed + m_filled < m_data.size()) {
            m_ring[(m_offset + m_filled) % sizeof m_ring] = m_data[m_consumed + m_filled];
            ++m_filled;
        }
    }

    std::vector<uint8_t> m_data;
    uint8_t m_ring[16] {};
    uint32_t m_offset { 0 };
    uint32_t m_filled { 0 };
    // Data index of the byte at m_offset; adding m_filled never goes past the end of m_data.
    size_t m_consumed { 0 };
};

TEST(StreamHandler, ReadsAcrossTheRingAndSeeks)
{
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i);
    RingSource source(data);
    PtrOf<IInOutStream> s(StreamHandler::create(&source));
    EXPECT_EQ(s->GetSize(), 100);
    std::vector<uint8_t> out(40);
    EXPECT_EQ(s->Read(out.data(), 10), 10u);
    EXPECT_EQ(s->Read(out.data() + 10, 30), 30u); // wraps the 16-byte ring twice
    EXPECT_EQ(out, std::vector<uint8_t>(data.begin(), data.begin() + 40));
    EXPECT_EQ(s->Tell(), 40);
    EXPECT_EQ(s->Seek(10, 2), 90);
    EXPECT_EQ(s->Read(out.data(), 40), 10u); // only ten bytes are left
    EXPECT_EQ(out[0], 90);
    EXPECT_EQ(s->Seek(500, 0), 100); // a refused seek keeps the position
    EXPECT_THROW(s->Read(nullptr, 1), BasicError_NullValue);
    EXPECT_EQ(s->Open("x"), 7);
    s->Close();
    EXPECT_THROW(s->Read(out.data(), 1), InOutStreamException_NotAvailable);
    // After Close, Open answers 1 instead of 7, but the stream stays closed and still calls itself
    // readable.
    EXPECT_EQ(s->Open("x"), 1);
    EXPECT_FALSE(s->IsOpen());
    EXPECT_TRUE(s->IsReadable());
    EXPECT_FALSE(s->IsWritable());
}

// The caller's memory described as a raster: re-described only by fill, sized without the
// component count, alive after its last release, keeping colour mode and origin across fills.
TEST(KernelRasterBufferTest, DescribesTheCallersMemoryOnly)
{
    std::vector<unsigned char> rgb(3000);
    // Lives on the stack, so dropping its reference count to zero must not delete it.
    KernelRasterBuffer b;
    EXPECT_EQ(b.fill(rgb.data(), 10, 3, 8, 100, 300, 1), 1);
    EXPECT_EQ(b.SetGeometry(20, 1, 8, 50, 50, 3), 0);
    EXPECT_EQ(b.GetLines(), 10);
    EXPECT_EQ(b.GetComponents(), 3);
    EXPECT_EQ(b.GetPixelsPerLine(), 100);
    EXPECT_EQ(b.GetBytesPerLine(), 300);
    EXPECT_EQ(b.GetOrganisation(), 1);
    EXPECT_EQ(b.GetLength(), 3000);
    EXPECT_EQ(b.GetData(), rgb.data());

    b.SetFormatCode(1);
    b.SetState(5);
    EXPECT_EQ(b.SetPosition(7, 9), 1);
    b.AddRef();
    b.Release(); // the last reference: the owner's object stays
    std::vector<unsigned char> grey(64);
    EXPECT_EQ(b.fill(grey.data(), 4, 1, 8, 16, 16, 1), 1);
    int pixel = 0, line = 0;
    b.GetPosition(&pixel, &line);
    EXPECT_EQ(pixel, 7);
    EXPECT_EQ(line, 9);
    EXPECT_EQ(b.GetFormatCode(), 1);
    EXPECT_EQ(b.GetState(), 5);
    EXPECT_EQ(b.GetData(), grey.data());
    EXPECT_EQ(b.GetLength(), 64);
}

} // namespace
