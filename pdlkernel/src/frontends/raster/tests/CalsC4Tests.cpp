// CALS header records, its keyword and the end-of-block mark; the C4 header's tile geometry and
// the C4 decoder's stream steps (header fields, the trailing tile table, the block buffer).
#include "framework/CBA_BaseComponent.h"
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/C4Format.h"
#include "frontends/raster/CalsHeader.h"
#include "frontends/raster/MemorySink.h"
#include "framework/IMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace raster;

int findKeyword(const std::string& text)
{
    CalsKeyword k;
    for (size_t i = 0; i < text.size(); ++i)
        if (k.feed(uint8_t(text[i])))
            return int(i);
    return -1;
}

TEST(CalsHeaderTest, KeywordInAnyCaseButUnbroken)
{
    EXPECT_EQ(findKeyword("srcdocid: NONE"), 7);
    EXPECT_EQ(findKeyword(std::string("xx") + "SpecVers"), 9);
    EXPECT_EQ(findKeyword("src docid"), -1);
    EXPECT_EQ(findKeyword("SRCDXOCID"), -1);
    EXPECT_EQ(findKeyword("SPECSRCDOCID"), 11);
}

std::string record(const std::string& text)
{
    std::string r = text;
    r.resize(128, ' ');
    return r;
}

TEST(CalsHeaderTest, Records)
{
    std::string h = record("srcdocid: NONE") + record("rtype: 1") + record("RORIENT: 090,090") + record("rpelcnt: 001728,002200")
        + record("rdensty: 0300") + record("notes: Qel-TAG-WFCOSC!3!ABCDEFGHIJKL!") + record(" rtype: 7");
    h.resize(2048, ' ');
    const CalsHeader c = parseCalsHeader(reinterpret_cast<const uint8_t*>(h.data()));
    EXPECT_EQ(c.rtype, 1); // a record starting with a space is passed over
    EXPECT_EQ(c.orient[0], 90);
    EXPECT_EQ(c.orient[1], 90);
    EXPECT_EQ(c.pixels, 1728);
    EXPECT_EQ(c.lines, 2200);
    EXPECT_EQ(c.density, 300.0f);
    EXPECT_EQ(c.colourDigit, 3);
    EXPECT_STREQ(c.colourName, "ABCDEFGHIJ");

    std::string bw = record("notes: Qel-TAG-WFBWSC!1!2!3!xx!Scanner!") + record("rdensty: 1");
    bw.resize(2048, ' ');
    const CalsHeader d = parseCalsHeader(reinterpret_cast<const uint8_t*>(bw.data()));
    EXPECT_EQ(d.digits[0], 1);
    EXPECT_EQ(d.digits[1], 2);
    EXPECT_EQ(d.digits[2], 3);
    EXPECT_STREQ(d.name, "Scanner");
    EXPECT_EQ(d.density, 1.0f);
    EXPECT_EQ(d.rtype, -999);
}

TEST(CalsHeaderTest, EndOfBlockAtAnyBitPosition)
{
    for (int shift = 0; shift < 8; ++shift) {
        // 0x001001 placed after `shift` one bits.
        const uint64_t bits = ((uint64_t(1) << shift) - 1) << 24 | 0x001001;
        const int total = 24 + shift;
        const int bytes = (total + 7) / 8;
        const uint64_t aligned = bits << (bytes * 8 - total);
        EndOfBlockFinder f;
        int found = -1;
        for (int i = 0; i < bytes && found < 0; ++i)
            if (f.feed(uint8_t(aligned >> (8 * (bytes - 1 - i)))))
                found = i;
        EXPECT_EQ(found, bytes - 1) << shift;
    }
    EndOfBlockFinder none;
    for (uint8_t b : { 0x00, 0x10, 0x02, 0xFF })
        EXPECT_FALSE(none.feed(b));
}

TEST(C4HeaderTest, TileGeometry)
{
    struct Case {
        uint32_t lines, bytesPerLine, count, layout;
        bool valid;
        uint32_t tiles, across, lastRow;
    };
    const Case cases[] = {
        { 1000, 100, 4, 0, true, 4, 2, 488 },
        { 1024, 128, 9, 6, true, 4, 2, 512 }, // layout 6: computed whatever offset 12 says
        { 100, 64, 2, 0, false, 2, 1, 100 },  // data offset does not follow the table
    };
    for (const Case& c : cases) {
        uint8_t h[128] = {};
        h[0] = 128;
        h[4] = uint8_t(c.lines), h[5] = uint8_t(c.lines >> 8);
        h[6] = uint8_t(c.bytesPerLine), h[7] = uint8_t(c.bytesPerLine >> 8);
        const uint32_t expectedTiles = c.layout == 6 ? c.tiles : c.count;
        const uint32_t offset = 128 + 4 * expectedTiles + (c.valid ? 0 : 4);
        h[8] = uint8_t(offset >> 24), h[9] = uint8_t(offset >> 16), h[10] = uint8_t(offset >> 8), h[11] = uint8_t(offset);
        h[12] = uint8_t(c.count);
        h[36] = uint8_t(c.layout);
        C4Header out;
        EXPECT_EQ(parseC4Header(h, out), c.valid) << c.lines;
        EXPECT_EQ(out.tiles, c.tiles) << c.lines;
        EXPECT_EQ(out.tilesAcross, c.across) << c.lines;
        EXPECT_EQ(out.lastRowLines, c.lastRow) << c.lines;
    }
    uint8_t bad[128] = {};
    bad[0] = 127;
    C4Header out;
    EXPECT_FALSE(parseC4Header(bad, out));
}

TEST(C4DecoderTest, HeaderFieldsInEitherByteOrder)
{
    std::vector<uint8_t> none;
    BufferByteStream stream(none.data(), 0);
    C4Decoder d(stream, nullptr, nullptr);
    const uint8_t bytes[] = { 0x12, 0x34, 0x56, 0x78 };
    std::memcpy(d.header() + 10, bytes, sizeof bytes);
    std::memcpy(d.header() + 124, bytes, sizeof bytes);
    struct Case {
        uint32_t at, size;
        int little;
        uint32_t value, next;
    } cases[] = {
        { 10, 2, 1, 0x3412, 12 },
        { 10, 2, 0, 0x1234, 12 },
        { 10, 4, 1, 0x78563412, 14 },
        { 10, 4, 0, 0x12345678, 14 },
        { 11, 1, 0, 0x34, 12 },
        // Only 1, 2 and 4 are sizes; a field past the buffer is not read either.
        { 10, 3, 1, 0, 10 },
        { 126, 4, 1, 0, 126 },
        { 124, 4, 0, 0x12345678, 128 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at << " " << c.size << " " << c.little);
        uint32_t position = c.at;
        EXPECT_EQ(d.readField(position, c.size, c.little), c.value);
        EXPECT_EQ(position, c.next);
    }
}

// After ten bytes of tile data, a trailing table of three entries; the data its sizes count
// start at offset 22, and the next image's bytes ("NEXT") follow.
TEST(C4DecoderTest, TrailingTableSkipsTheDataItsEntriesCount)
{
    struct Case {
        const char* what;
        uint8_t secondMode, thirdTile;
        uint64_t total; // the data total, where the stream is left
    } cases[] = {
        { "all entries", 0x80, 2, 22 + 2 + 3 + 4 },
        // An entry with another mode ends the parse; the one before it stays.
        { "mode 0x40 stops", 0x40, 2, 22 + 2 },
        { "a tile number above the count stops", 0x80, 4, 22 + 2 + 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes(10, 0xAA);
        bytes.insert(bytes.end(), { 0, 0, 2, 0, 1, c.secondMode, 3, 0, c.thirdTile, 0, 4, 0 });
        bytes.resize(bytes.size() + 9, 0xBB);
        bytes.insert(bytes.end(), { 'N', 'E', 'X', 'T' });
        BufferByteStream stream(bytes.data(), bytes.size());
        C4Decoder d(stream, nullptr, nullptr);
        d.setTrailingTable(10, 3, 22);
        // A piece a step: the budget runs out before the table is done, and the next call goes on.
        int steps = 0;
        while (!d.tileTableDone() && steps < 100) {
            int budget = 1;
            ASSERT_EQ(d.readTileTable(budget), 0u);
            ++steps;
        }
        ASSERT_TRUE(d.tileTableDone());
        EXPECT_GT(steps, 2);
        EXPECT_EQ(d.dataTotal(), c.total);
        EXPECT_EQ(d.consumed(), c.total);
        const uint8_t* next = nullptr;
        d.setPending(1);
        ASSERT_EQ(d.readPiece(next), 0u);
        EXPECT_EQ(*next, c.total == 31 ? 'N' : 0xBB);
    }
    // A stopped decoder reads nothing; a stream without data answers 1.
    std::vector<uint8_t> bytes(40, 0);
    BufferByteStream stream(bytes.data(), bytes.size());
    C4Decoder stopped(stream, nullptr, nullptr);
    stopped.setTrailingTable(10, 3, 22);
    stopped.setStopped(true);
    int budget = 10;
    EXPECT_EQ(stopped.readTileTable(budget), 0u);
    EXPECT_EQ(stopped.consumed(), 0u);
    C4Decoder cut(stream, nullptr, nullptr);
    cut.setTrailingTable(100, 3, 22);
    budget = 10;
    EXPECT_EQ(cut.readTileTable(budget), 1u);
    EXPECT_FALSE(cut.tileTableDone());
}

// A memory manager that refuses the first `refusals` requests.
class ShortMemory final : public CBA_BaseComponent, public IMemoryManager {
public:
    ShortMemory() { RegisterInterface(IMemoryManager::iid(), static_cast<IMemoryManager*>(this), "IMemoryManager"); }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { }
    void* allocate(int, int32_t size) override { return allocate(size); }
    void* allocate(int32_t size) override
    {
        ++asked;
        return refusals-- > 0 ? nullptr : std::malloc(size_t(size));
    }
    void deallocate(int, void* block) override { deallocate(block); }
    void deallocate(void* block) override { std::free(block); }
    int32_t getAvailableSize(int) override { return 0; }
    int32_t getAvailableSize() override { return 0; }
    int refusals { 0 };
    int asked { 0 };
};

TEST(C4DecoderTest, BlockBufferFromTheMemoryManager)
{
    struct Case {
        const char* what;
        uint32_t blocks, limit;
        int refusals;
        uint32_t result;
        int asked, callbacks;
    } cases[] = {
        { "granted", 4, 4096, 0, 0, 1, 0 },
        { "refused once: the host drains, then granted", 4, 4096, 1, 0, 2, 1 },
        { "refused twice: the host's answer with 4", 4, 4096, 2, 0x200 | 4, 2, 1 },
        // 4 x 512 is not below 2048: refused without asking the memory manager or the host.
        { "not below the memory limit", 4, 2048, 0, 4, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShortMemory memory;
        memory.refusals = c.refusals;
        int callbacks = 0;
        std::vector<uint8_t> none;
        BufferByteStream stream(none.data(), 0);
        C4Decoder d(stream, &memory, [&] { return ++callbacks, 0x200u; });
        d.setBlockCount(c.blocks);
        d.setMemoryLimit(c.limit);
        EXPECT_EQ(d.allocateBlockBuffer(), c.result);
        EXPECT_EQ(memory.asked, c.asked);
        EXPECT_EQ(callbacks, c.callbacks);
        EXPECT_EQ(d.blockBuffer() != nullptr, c.result == 0);
        EXPECT_EQ(d.blockBufferSize(), c.result == 0 ? c.blocks * 512 : 0u);
        EXPECT_EQ(d.blockFill(), 0u);
    }
}

} // namespace

namespace {

// An image given directly, as the CALS and C4 decoders give theirs: placed over its size scaled
// from 200 dpi to the device's 300, halves rounded away from zero (4.5 is 5, 7.5 is 8; rows along
// the page's lines), and the display list told of a one-bit image at its start and of each band
// drawn (operation 150): one band a tile.
TEST(DirectImageTest, PlacementRoundsHalvesAwayAndEveryBandIsTold)
{
    struct Row {
        const char* what;
        uint32_t width, tileSide;
        int32_t x1, y1;
        size_t bands;
    };
    const Row rows[] = {
        { "one strip", 5, 0, 5, 8, 1 },
        { "two tiles across", 16, 8, 5, 24, 2 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> nothing;
        MemorySink sink;
        TiffInterpreter interpreter(std::make_unique<BufferByteStream>(nothing.data(), nothing.size()), sink);
        interpreter.settings().deviceX = interpreter.settings().deviceY = 300;
        TiffInterpreter::DirectImage image;
        image.width = row.width;
        image.length = 3;
        image.compression = 1;
        image.tileWidth = image.tileLength = row.tileSide;
        image.resolutionX = image.resolutionY = 200;
        ASSERT_EQ(interpreter.beginDirect(image), 1);
        // A tile holds its whole side of rows; a strip the image's.
        const uint32_t units = row.tileSide ? row.width / row.tileSide : 1;
        const uint32_t rowsPerUnit = row.tileSide ? row.tileSide : 3;
        const uint32_t rowBytes = ((row.tileSide ? row.tileSide : row.width) + 7) / 8;
        for (uint32_t u = 0; u < units; ++u) {
            const std::vector<uint8_t> data(size_t(rowBytes) * rowsPerUnit, 0xA0);
            interpreter.feedDirect(data.data(), uint32_t(data.size()), uint32_t(data.size()));
        }
        EXPECT_TRUE(interpreter.directComplete());
        interpreter.endDirect();
        ASSERT_EQ(sink.pages.size(), 1u);
        EXPECT_EQ(sink.pages[0].x1, row.x1);
        EXPECT_EQ(sink.pages[0].y1, row.y1);
        EXPECT_EQ(sink.pages[0].bands, row.bands);
        const auto told = std::count(sink.notes.begin(), sink.notes.end(), std::pair<uint16_t, uint32_t>(150, 1));
        EXPECT_EQ(size_t(told), 1 + row.bands);
        EXPECT_EQ(sink.planesLive, 0);
    }
}

} // namespace
