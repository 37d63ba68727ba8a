// The directory walker over small hand-made files: entry decoding, value conversions, the tag
// table, strip batches, resolution checks, and files that end or loop early.
#include "frontends/raster/TiffDecoder.h"
#include "frontends/raster/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>
#include <tuple>

namespace {

using namespace raster;

struct Entry {
    uint16_t tag, type;
    uint32_t count;
    std::vector<uint8_t> value; // little-endian bytes
    int64_t at { -1 };          // a value offset of its own choosing (not stored)
};

std::vector<uint8_t> le32(uint32_t v) { return { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) }; }
std::vector<uint8_t> le16(uint32_t v) { return { uint8_t(v), uint8_t(v >> 8) }; }
Entry longs(uint16_t tag, std::vector<uint32_t> values)
{
    Entry e { tag, 4, uint32_t(values.size()), {} };
    for (uint32_t v : values)
        for (uint8_t b : le32(v))
            e.value.push_back(b);
    return e;
}
Entry shortValue(uint16_t tag, uint32_t v) { return { tag, 3, 1, le16(v) }; }

// A little-endian file: header, then the data, then one directory and its values.
std::vector<uint8_t> tiff(const std::vector<uint8_t>& data, const std::vector<Entry>& entries, uint32_t next = 0,
    uint32_t declaredCount = 0xFFFFFFFF)
{
    std::vector<uint8_t> out = { 'I', 'I', 42, 0 };
    const uint32_t ifd = 8 + uint32_t(data.size());
    for (uint8_t b : le32(ifd))
        out.push_back(b);
    out.insert(out.end(), data.begin(), data.end());
    for (uint8_t b : le16(declaredCount == 0xFFFFFFFF ? uint32_t(entries.size()) : declaredCount))
        out.push_back(b);
    uint32_t valuesAt = ifd + 2 + 12 * uint32_t(entries.size()) + 4;
    std::vector<uint8_t> values;
    for (const Entry& e : entries) {
        for (uint8_t b : le16(e.tag))
            out.push_back(b);
        for (uint8_t b : le16(e.type))
            out.push_back(b);
        for (uint8_t b : le32(e.count))
            out.push_back(b);
        if (e.at >= 0) {
            for (uint8_t b : le32(uint32_t(e.at)))
                out.push_back(b);
        } else if (e.value.size() <= 4) {
            std::vector<uint8_t> v = e.value;
            v.resize(4, 0);
            out.insert(out.end(), v.begin(), v.end());
        } else {
            for (uint8_t b : le32(valuesAt + uint32_t(values.size())))
                out.push_back(b);
            values.insert(values.end(), e.value.begin(), e.value.end());
        }
    }
    for (uint8_t b : le32(next))
        out.push_back(b);
    out.insert(out.end(), values.begin(), values.end());
    return out;
}

struct Bytes {
    std::vector<uint8_t> held;
};

// Writes down every operation the decoder calls.
class Recorder final : private Bytes, public TiffDecoder {
public:
    explicit Recorder(const std::vector<uint8_t>& bytes)
        : Bytes { bytes }
        , TiffDecoder(std::make_unique<BufferByteStream>(held.data(), held.size()))
    {
    }
    explicit Recorder(std::unique_ptr<ByteStream> stream) : TiffDecoder(std::move(stream)) { }
    std::string runAll()
    {
        for (int i = 0; i < 1000; ++i) {
            const uint32_t s = run();
            all |= s;
            if (s & (tiffstatus::kMoreData | tiffstatus::kNotTiff))
                break;
        }
        return log.str();
    }
    std::ostringstream log;
    uint32_t all { 0 };
    uint32_t expected { 0 };
    int beginResult { 1 };
    bool checkShort { false }; // checkImage gives the image up for memory

protected:
    void tagImageWidth(uint32_t v) override { log << "width " << v << ";"; }
    void tagImageLength(uint32_t v) override { log << "length " << v << ";"; }
    void tagBitsPerSample(const uint32_t* v, uint32_t n) override
    {
        log << "bits";
        for (uint32_t i = 0; i < n; ++i)
            log << " " << v[i];
        log << ";";
    }
    void tagCompression(uint32_t v) override { log << "compression " << v << ";"; }
    void tagRowsPerStrip(uint32_t v) override { log << "rows " << v << ";"; }
    void tagTileWidth(uint32_t v) override { log << "tw " << v << ";"; }
    void tagTileLength(uint32_t v) override { log << "tl " << v << ";"; }
    void tagXResolution(uint32_t n, uint32_t d) override { log << "x " << n << "/" << d << ";"; }
    void tagYResolution(uint32_t n, uint32_t d) override { log << "y " << n << "/" << d << ";"; }
    void tagModel(const char* t) override { log << "model " << t << ";"; }
    int checkImage() override
    {
        log << "check;";
        if (checkShort)
            setStatus(tiffstatus::kMemory);
        return checkShort ? 0 : 1;
    }
    int beginImage() override { return log << "begin;", beginResult; }
    void colorMapValues(const uint16_t*, uint32_t n) override { log << "map " << n << ";"; }
    void colorMapComplete() override { log << "map complete;"; }
    int imageData(const uint8_t* d, uint32_t n, uint32_t remaining) override
    {
        log << "data";
        for (uint32_t i = 0; i < n; ++i)
            log << " " << int(d[i]);
        log << " /" << remaining << ";";
        return 1;
    }
    int endImage(int skipped) override { return log << "end " << skipped << ";", 0; }
    uint32_t expectedImageSize() override { return expected; }
};

TEST(TiffValues, ConversionsOfTheFirstValue)
{
    struct Case {
        uint16_t type;
        std::vector<uint8_t> bytes;
        bool little;
        bool read;
        uint32_t value;
    };
    const Case cases[] = {
        { 3, { 0xFF, 0xFF }, false, true, 65535 },
        { 8, { 0xFF, 0xFF }, false, true, 0 },          // negative SSHORT
        { 5, { 0, 0, 0, 7, 0, 0, 0, 2 }, false, true, 4 }, // 7/2 rounds to 4
        { 5, { 5, 0, 0, 0, 0, 0, 0, 0 }, true, true, 5 }, // denominator 0 counts as 1
        { 10, { 0xD4, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }, true, true, 300 }, // -300/-1
        { 10, { 0xD4, 0xFE, 0xFF, 0xFF, 1, 0, 0, 0 }, true, true, 0 },                // -300/1
        { 6, { 0x80 }, true, true, 0 },
        { 2, { 'A', 0 }, true, false, 0 },
        { 11, { 0, 0, 0x80, 0x3F }, true, false, 0 },
    };
    for (const Case& c : cases) {
        TiffEntry e;
        e.type = c.type;
        e.count = 1;
        e.value = c.bytes.data();
        uint32_t v = 12345;
        EXPECT_EQ(TiffDecoder::readValue(e, c.little, v), c.read) << c.type;
        if (c.read) {
            EXPECT_EQ(v, c.value) << c.type;
        }
    }
    const std::vector<uint8_t> negBoth = { 0xD4, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
    const std::vector<uint8_t> mixed = { 0x2C, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    const std::vector<uint8_t> plain = { 0x2C, 0x01, 0, 0, 1, 0, 0, 0 };
    const std::pair<const std::vector<uint8_t>*, std::pair<uint16_t, std::pair<uint32_t, uint32_t>>> pairs[] = {
        { &plain, { 5, { 300, 1 } } }, { &negBoth, { 10, { 300, 1 } } }, { &mixed, { 10, { 0, 1 } } } };
    for (const auto& [bytes, expect] : pairs) {
        TiffEntry e;
        e.type = expect.first;
        e.count = 1;
        e.value = bytes->data();
        uint32_t n = 9, d = 9;
        ASSERT_TRUE(TiffDecoder::readRational(e, 1, n, d));
        EXPECT_EQ(std::make_pair(n, d), expect.second);
    }
    EXPECT_EQ(tiffTypeSize(12), 8u);
    EXPECT_EQ(tiffTypeSize(13), 0u);
}

TEST(TiffValues, TagTable)
{
    EXPECT_EQ(TiffDecoder::handlerFor(300, false), &TiffDecoder::hSkip);
    EXPECT_EQ(TiffDecoder::handlerFor(50222, false), &TiffDecoder::hSkip);
    EXPECT_EQ(TiffDecoder::handlerFor(33466, false), &TiffDecoder::hSkip);
    EXPECT_EQ(TiffDecoder::handlerFor(33466, true), &TiffDecoder::hValue);
    EXPECT_EQ(TiffDecoder::handlerFor(273, false), &TiffDecoder::hStripLocation);
    EXPECT_EQ(TiffDecoder::handlerFor(325, false), &TiffDecoder::hTileLocation);
    EXPECT_EQ(TiffDecoder::handlerFor(50220, false), &TiffDecoder::readString);
    EXPECT_EQ(TiffDecoder::handlerFor(258, false), &TiffDecoder::hBits);
}

TEST(TiffDirectory, EntriesAndLayout)
{
    const std::vector<uint8_t> data = { 1, 2, 3 };
    const auto file = tiff(data,
        {
            { 256, 13, 1, le32(5) },          // type 13: skipped
            { 256, 2, 2, { '9', 0 } },        // ASCII width: nothing
            { 256, 3, 0, le16(5) },           // count 0: skipped
            shortValue(256, 7),
            shortValue(257, 2),
            { 258, 3, 8, { 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0 } }, // 8 values: 4 notified
            { 272, 2, 15, { 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 0 } },
            longs(322, { 16 }),               // tiles first
            longs(273, { 8 }),                // strip tags are then ignored
            longs(278, { 1 }),
            longs(324, { 8 }),
            longs(325, { 3 }),
            shortValue(323, 16),
        });
    Recorder r(file);
    EXPECT_EQ(r.runAll(), "width 7;length 2;bits 1 2 3 4;model abcdefghij;tw 16;tl 16;check;begin;data 1 2 3 /3;end 0;");
    EXPECT_TRUE(r.all & tiffstatus::kFileEnded);
}

TEST(TiffDirectory, SharedResolutionIsReadOnceAndResolutionInsideDataIsDropped)
{
    // Both rationals at one offset: the strip data holds 300/1 at offset 9, past the strip's byte.
    const std::vector<uint8_t> data = { 9, 44, 1, 0, 0, 1, 0, 0, 0 };
    const std::vector<Entry> base = { shortValue(256, 1), shortValue(257, 1), longs(273, { 8 }) };
    auto shared = base;
    shared.push_back(longs(279, { 1 }));
    shared.push_back({ 282, 5, 1, {}, 9 });
    shared.push_back({ 283, 5, 1, {}, 9 });
    Recorder r(tiff(data, shared));
    EXPECT_EQ(r.runAll(), "width 1;length 1;x 300/1;y 300/1;check;begin;data 9 /1;end 0;");

    // The same values inside the strip's bytes are not trusted.
    auto inside = base;
    inside.push_back(longs(279, { 9 }));
    inside.push_back({ 282, 5, 1, {}, 9 });
    inside.push_back({ 283, 5, 1, {}, 9 });
    Recorder r2(tiff(data, inside));
    EXPECT_EQ(r2.runAll(), "width 1;length 1;x 300/1;y 300/1;check;x 0/1;y 0/1;begin;data 9 44 1 0 0 1 0 0 0 /9;end 0;");
}

TEST(TiffDirectory, StripsAreDeliveredInBatches)
{
    std::vector<uint8_t> data(100);
    std::vector<uint32_t> offsets, counts;
    for (uint32_t i = 0; i < 100; ++i) {
        data[i] = uint8_t(i);
        offsets.push_back(8 + i);
        counts.push_back(1);
    }
    const auto file = tiff(data, { shortValue(256, 8), shortValue(257, 100), longs(273, offsets), longs(279, counts) });
    Recorder r(file);
    const std::string log = r.runAll();
    std::string expected = "width 8;length 100;check;begin;";
    for (int i = 0; i < 100; ++i)
        expected += "data " + std::to_string(i) + " /1;";
    EXPECT_EQ(log, expected + "end 0;");
}

TEST(TiffDirectory, FilesThatEndEarly)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* log;
    };
    const std::vector<Entry> one = { shortValue(256, 1), shortValue(257, 1), longs(273, { 8 }), longs(279, { 1 }) };
    std::vector<uint8_t> looped = tiff({ 5 }, one, 9); // the next directory is this one again
    const Case cases[] = {
        { "two entries", tiff({ 5 }, { shortValue(256, 1), shortValue(257, 1) }), "" },
        { "3000 entries", tiff({ 5 }, one, 0, 3000), "" },
        { "loop", looped, "width 1;length 1;check;begin;data 5 /1;end 0;" },
        { "not tiff", { 'P', '4', ' ', '1', ' ', '1', 10, 0 }, "" },
    };
    for (const Case& c : cases) {
        Recorder r(c.bytes);
        EXPECT_EQ(r.runAll(), c.log) << c.name;
        if (std::string(c.name) == "not tiff")
            EXPECT_TRUE(r.all & tiffstatus::kNotTiff);
        else
            EXPECT_TRUE(r.all & tiffstatus::kFileEnded) << c.name;
    }
}

TEST(TiffDirectory, VariantHeaderReadsGroup4Tiles)
{
    auto file = tiff({ 1, 2 }, { shortValue(256, 1), shortValue(257, 1), longs(273, { 8, 9 }), longs(279, { 1, 1 }),
                                   shortValue(33466, 3) });
    file[2] = 'N', file[3] = '3';
    Recorder r(file);
    EXPECT_EQ(r.runAll(), "compression 4;width 1;length 1;compression 3;tw 512;tl 512;check;begin;data 1 /1;data 2 /1;end 0;");
}

TEST(ByteStreams, ReadsAcrossBlocksAndKeepsWhatIsNeeded)
{
    std::vector<uint8_t> bytes(20000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 7);
    rtest::ChunkedInput input(bytes, 1000);
    MemoryByteStream stream(input);
    const uint8_t* p = nullptr;
    // Not there yet: no flag but "not arrived".
    for (int i = 0; i < 100 && !p; ++i)
        p = stream.readBytes(8186, 12);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(std::equal(p, p + 12, bytes.begin() + 8186));
    // An offset before the origin is gone after rebasing.
    ASSERT_TRUE(stream.setOrigin(9000));
    p = nullptr;
    for (int i = 0; i < 100 && !p; ++i)
        p = stream.readBytes(0, 4);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p[0], bytes[9000]);
    // Bytes before the origin are gone.
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    EXPECT_FALSE(stream.getBlock(uint64_t(0) - 1, data, length));
    stream.releaseBefore(7000);
    EXPECT_TRUE(stream.getBlock(0, data, length));
    EXPECT_EQ(data[0], bytes[9000]);
    EXPECT_LE(stream.heldBytes(), size_t(12000));
}

// Blocks come from an allocator that holds a fixed number at a time. When none is left the
// walker stops with the memory error; asked again after that (the host drained), the stream drops
// what it holds and reads on, and an image whose data was dropped reports it lost (once), its
// data skipped. With nothing to drop the memory error stays.
struct Rationed {
    int limit;
    int live { 0 };
    int asked { 0 };
    static void* allocate(void* user, size_t bytes)
    {
        auto* r = static_cast<Rationed*>(user);
        ++r->asked;
        if (r->live >= r->limit)
            return nullptr;
        ++r->live;
        return std::malloc(bytes);
    }
    static void release(void* user, void* block)
    {
        --static_cast<Rationed*>(user)->live;
        std::free(block);
    }
};

TEST(ByteStreams, BlockAllocationFailureStopsOnceThenDropsWhatIsHeld)
{
    std::vector<uint8_t> data(10000, 0x55);
    const auto file = tiff(data, { shortValue(256, 8), shortValue(257, 1), longs(273, { 8 }), longs(279, { 1 }) });
    struct Case {
        int blocks;
        const char* log;
        uint32_t later; // status bits of the runs after the first memory error
        uint32_t errors; // error bits of those runs
        bool checkShort { false };
    };
    const Case cases[] = {
        // The header fits the first block, the directory (offset 10008) does not; the strip (offset
        // 8) is in the block dropped for it.
        { 1, "width 8;length 1;check;begin;end 1;", tiffstatus::kRejected | tiffstatus::kFileEnded,
            tifferror::kDataLost },
        { 0, "", tiffstatus::kMemory, 0 },
        // Given up for memory while the stream drops: the image's data counts as lost.
        { 1, "width 8;length 1;check;end 1;", tiffstatus::kRejected | tiffstatus::kFileEnded, tifferror::kDataLost,
            true },
        { 2, "width 8;length 1;check;begin;data 85 /1;end 0;", tiffstatus::kFileEnded, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blocks);
        rtest::ChunkedInput input(file, 4096);
        Rationed ration { c.blocks };
        Recorder r(std::make_unique<MemoryByteStream>(input, Rationed::allocate, Rationed::release, &ration));
        r.checkShort = c.checkShort;
        uint32_t first = 0;
        for (int i = 0; i < 1000 && !(first & (tiffstatus::kMemory | tiffstatus::kFileEnded)); ++i)
            first |= r.run();
        EXPECT_EQ(bool(first & tiffstatus::kMemory), c.blocks < 2);
        uint32_t later = 0, errors = 0;
        for (int i = 0; i < 1000 && c.blocks < 2 && !(later & (tiffstatus::kMemory | tiffstatus::kFileEnded)); ++i) {
            const int asked = ration.asked;
            later |= r.run();
            errors |= r.errors();
            EXPECT_LE(ration.asked - asked, 2); // a run asks at most twice: dropping, then once more
        }
        if (c.blocks < 2) {
            EXPECT_EQ(later, c.later);
            EXPECT_EQ(errors, c.errors);
        }
        EXPECT_EQ(r.log.str(), c.log);
    }
}

} // namespace

namespace {

// A decoder whose first image's data ends in a decoding error and whose later images are
// refused, and the directory after it in the same file.
class DamagedThenRefused final : public TiffDecoder {
public:
    explicit DamagedThenRefused(const std::vector<uint8_t>& bytes)
        : TiffDecoder(std::make_unique<BufferByteStream>(bytes.data(), bytes.size()))
    {
    }
    std::ostringstream log;

protected:
    int checkImage() override
    {
        log << "check;";
        if (++m_checked == 1)
            return 1;
        setStatus(tiffstatus::kRejected);
        setError(tifferror::kInvalid);
        return 0;
    }
    int imageData(const uint8_t*, uint32_t, uint32_t) override
    {
        log << "data;";
        setStatus(tiffstatus::kDecodeError);
        return 0;
    }
    int endImage(int skipped) override { return log << "end " << skipped << ";", 0; }

private:
    int m_checked { 0 };
};

// One more directory of four inline entries (width, length, one strip of one byte at 8) at the
// end of the file, chained from the directory whose next offset sits at `link`.
void chainDirectory(std::vector<uint8_t>& file, size_t link)
{
    const uint32_t at = uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        file[link + size_t(i)] = uint8_t(at >> (8 * i));
    auto put = [&](const std::vector<uint8_t>& b) { file.insert(file.end(), b.begin(), b.end()); };
    put(le16(4));
    for (auto [tag, type, value] : { std::tuple { 256, 3, 1u }, { 257, 3, 1u }, { 273, 4, 8u }, { 279, 4, 1u } }) {
        put(le16(uint32_t(tag)));
        put(le16(uint32_t(type)));
        put(le32(1));
        put(le32(value));
    }
    put(le32(0));
}

} // namespace

// An image refused after a decoding error in the same run gives up the file: it ends (0x400)
// without its further directories being read, and it is not read again from its header.
TEST(TiffDirectory, ARefusalAfterADecodingErrorEndsTheFile)
{
    const std::vector<Entry> one = { shortValue(256, 1), shortValue(257, 1), longs(273, { 8 }), longs(279, { 1 }) };
    std::vector<uint8_t> file = tiff({ 5 }, one);
    const size_t firstLink = 8 + 1 + 2 + 12 * one.size();
    chainDirectory(file, firstLink);
    chainDirectory(file, file.size() - 4);
    DamagedThenRefused d(file);
    uint32_t all = 0;
    for (int i = 0; i < 20; ++i) {
        const uint32_t s = d.run();
        all |= s;
        if (s & tiffstatus::kMoreData)
            break;
    }
    EXPECT_EQ(d.log.str(), "check;data;end 0;check;end 1;end 1;");
    EXPECT_NE(all & tiffstatus::kFileEnded, 0u);
}

// The colour map is told complete also when the image's data is skipped (the image given up),
// without its values being read.
TEST(TiffDirectory, ColourMapCompleteAlsoWhenSkipping)
{
    std::vector<uint8_t> map(2 * 6, 0);
    Entry colourMap { 320, 3, 6, map };
    for (int begin : { 1, 0 }) {
        const auto file
            = tiff({ 5 }, { shortValue(256, 1), shortValue(257, 1), longs(273, { 8 }), longs(279, { 1 }), colourMap });
        Recorder r(file);
        r.beginResult = begin;
        EXPECT_EQ(r.runAll(),
            begin ? "width 1;length 1;check;begin;map 6;map complete;data 5 /1;end 0;"
                  : "width 1;length 1;check;begin;map complete;end 1;")
            << begin;
    }
}

namespace {

using namespace raster;

// Runs the interpreter over a file in memory; the error bits of every step.
uint32_t interpretAll(TiffInterpreter& interpreter)
{
    uint32_t errors = 0;
    for (int i = 0; i < 1000; ++i) {
        const uint32_t s = interpreter.run();
        errors |= interpreter.errors();
        if (s & (tiffstatus::kMoreData | tiffstatus::kNotTiff))
            break;
    }
    interpreter.nextImage();
    return errors;
}

std::vector<uint32_t> noted(const MemorySink& sink, uint16_t operation)
{
    std::vector<uint32_t> values;
    for (const auto& [op, value] : sink.notes)
        if (op == operation)
            values.push_back(value);
    return values;
}

Entry shorts(uint16_t tag, std::vector<uint32_t> values)
{
    Entry e { tag, 3, uint32_t(values.size()), {} };
    for (uint32_t v : values)
        for (uint8_t b : le16(v))
            e.value.push_back(b);
    return e;
}

// A 2 x 2 uncompressed image with the tags given besides its size and strip (entries in tag
// order), its data long enough for four 16-bit samples a pixel.
std::vector<uint8_t> image2x2(std::vector<Entry> tags)
{
    std::vector<Entry> entries = { shortValue(256, 2), shortValue(257, 2) };
    std::vector<Entry> later;
    for (Entry& e : tags)
        (e.tag < 273 ? entries : later).push_back(std::move(e));
    entries.push_back(longs(273, { 8 }));
    for (Entry& e : later)
        if (e.tag < 279)
            entries.push_back(std::move(e));
    entries.push_back(longs(279, { 32 }));
    for (Entry& e : later)
        if (e.tag > 279)
            entries.push_back(std::move(e));
    return tiff(std::vector<uint8_t>(32, 0x5A), entries);
}

} // namespace

// What is printed: grey of 1, 4 or 8 bits, RGB of 8 or 16 bits (three samples, or more with extra
// samples), palettes of 1 to 8 bits with a colour map, CMYK of 8 bits, at most four samples; no
// reduced-resolution images, no predictor but LZW's. The display list hears whether each image is
// grey (0) or colour (1).
TEST(TiffAcceptance, PhotometricSamplesAndDepth)
{
    const std::vector<uint32_t> grey { 0 }, colour { 1 }, none {};
    const Entry map = shorts(320, std::vector<uint32_t>(48, 0x8000));
    struct Row {
        const char* name;
        std::vector<Entry> tags;
        uint32_t error;
        std::vector<uint32_t> colourNotes;
    };
    const Row rows[] = {
        { "bilevel", {}, 0, grey },
        { "grey 4", { shortValue(258, 4), shortValue(262, 1) }, 0, grey },
        { "grey 8", { shortValue(258, 8), shortValue(262, 1) }, 0, grey },
        { "grey 2", { shortValue(258, 2), shortValue(262, 1) }, tifferror::kCombination, grey },
        { "grey 16", { shortValue(258, 16), shortValue(262, 1) }, tifferror::kCombination, grey },
        { "grey 8 and alpha", { shorts(258, { 8, 8 }), shortValue(262, 1), shortValue(277, 2), shortValue(338, 2) },
            tifferror::kCombination, grey },
        { "rgb 8", { shorts(258, { 8, 8, 8 }), shortValue(262, 2), shortValue(277, 3) }, 0, colour },
        { "rgb 16", { shorts(258, { 16, 16, 16 }), shortValue(262, 2), shortValue(277, 3) }, 0, colour },
        { "rgb one depth for three", { shortValue(258, 8), shortValue(262, 2), shortValue(277, 3) }, 0, colour },
        { "rgba 8", { shorts(258, { 8, 8, 8, 8 }), shortValue(262, 2), shortValue(277, 4), shortValue(338, 2) }, 0,
            colour },
        { "rgb 4", { shorts(258, { 4, 4, 4 }), shortValue(262, 2), shortValue(277, 3) }, tifferror::kCombination,
            colour },
        { "rgb mixed depths", { shorts(258, { 8, 16, 8 }), shortValue(262, 2), shortValue(277, 3) },
            tifferror::kCombination, colour },
        { "five samples", { shortValue(258, 8), shortValue(262, 2), shortValue(277, 5), shortValue(338, 2) },
            tifferror::kInvalid, none },
        { "palette 4", { shortValue(258, 4), shortValue(262, 3), map }, 0, { 1, 0 } },
        { "palette without map", { shortValue(258, 4), shortValue(262, 3) }, tifferror::kInvalid, colour },
        { "palette of two samples", { shorts(258, { 4, 4 }), shortValue(262, 3), shortValue(277, 2), map },
            tifferror::kCombination, colour },
        { "cmyk 8", { shorts(258, { 8, 8, 8, 8 }), shortValue(262, 5), shortValue(277, 4) }, 0, colour },
        { "cmyk 16", { shorts(258, { 16, 16, 16, 16 }), shortValue(262, 5), shortValue(277, 4) },
            tifferror::kCombination, colour },
        { "transparency mask", { shortValue(262, 4) }, tifferror::kCombination, none },
        { "reduced resolution", { longs(254, { 1 }) }, tifferror::kReduced, none },
        { "reduced, old tag", { shortValue(255, 2) }, tifferror::kReduced, none },
        { "full resolution before the old tag", { longs(254, { 0 }), shortValue(255, 2) }, 0, grey },
        { "predictor with packbits", { shortValue(259, 32773), shortValue(317, 2) }, tifferror::kUnsupported, none },
        { "predictor 3", { shortValue(259, 5), shortValue(317, 3) }, tifferror::kUnsupported, none },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto file = image2x2(row.tags);
        MemorySink sink;
        TiffInterpreter interpreter(std::make_unique<BufferByteStream>(file.data(), file.size()), sink);
        // A reduced-resolution image is stepped over without a word.
        EXPECT_EQ(interpretAll(interpreter), row.error == tifferror::kReduced ? 0u : row.error);
        EXPECT_EQ(sink.pages.size(), row.error ? 0u : 1u);
        std::vector<uint32_t> notes = noted(sink, 151);
        if (!row.colourNotes.empty() && row.colourNotes.size() == 2)
            std::sort(notes.begin(), notes.end(), std::greater<>());
        EXPECT_EQ(notes, row.colourNotes);
    }
}

// Colour-map values become the nearest of 256 levels (halves up, at most 255); the palette holds
// as many entries as the depth addresses, at most the map's. A palette with a colour entry tells
// the display list colour (1), one of greys only grey (0).
TEST(TiffAcceptance, ColourMapValuesAreRounded)
{
    struct Row {
        uint32_t bits;
        std::vector<uint32_t> values; // red, green, blue of each entry, channel by channel
        int entries;
        std::vector<std::array<uint8_t, 3>> colours;
        uint32_t colourNote;
    };
    const Row rows[] = {
        { 2, { 65535, 128, 127, 384, 0, 0, 32896, 65280, 65535, 128, 127, 384 }, 4,
            { { 255, 0, 255 }, { 1, 0, 1 }, { 0, 129, 0 }, { 2, 255, 2 } }, 1 },
        { 1, { 65535, 0, 32768, 65535, 0, 32768, 65535, 0, 32768 }, 2, { { 255, 255, 255 }, { 0, 0, 0 } }, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bits);
        const auto file = image2x2({ shortValue(258, row.bits), shortValue(262, 3), shorts(320, row.values) });
        MemorySink sink;
        TiffInterpreter interpreter(std::make_unique<BufferByteStream>(file.data(), file.size()), sink);
        for (int i = 0; i < 1000 && interpreter.paletteRecord().count() == 0; ++i)
            interpreter.run();
        // Read before the image's end resets it.
        const Palette& palette = interpreter.paletteRecord();
        ASSERT_EQ(palette.count(), row.entries);
        for (int i = 0; i < row.entries; ++i)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(palette.entry(i)[k], row.colours[size_t(i)][size_t(k)]) << "entry " << i << " channel " << k;
        EXPECT_EQ(interpretAll(interpreter), 0u);
        const std::vector<uint32_t> notes = noted(sink, 151);
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(std::count(notes.begin(), notes.end(), row.colourNote), row.colourNote ? 2 : 1);
    }
}

// Each image sets the graphics layer up for its depth before it is begun; a set-up that fails
// gives the image up.
TEST(TiffAcceptance, GraphicsSetUpForEachImage)
{
    struct Row {
        const char* name;
        std::vector<Entry> tags;
        std::pair<uint32_t, bool> setUp;
    };
    const Entry map = shorts(320, std::vector<uint32_t>(48, 0));
    const Row rows[] = {
        { "bilevel", {}, { 1, false } },
        { "grey 4", { shortValue(258, 4), shortValue(262, 1) }, { 4, false } },
        { "grey 8", { shortValue(258, 8), shortValue(262, 1) }, { 8, false } },
        { "palette 4", { shortValue(258, 4), shortValue(262, 3), map }, { 4, true } },
        { "rgb 16", { shorts(258, { 16, 16, 16 }), shortValue(262, 2), shortValue(277, 3) }, { 16, false } },
    };
    for (const Row& row : rows) {
        for (uint32_t answer : { 0u, 2u }) {
            SCOPED_TRACE(std::string(row.name) + " answer " + std::to_string(answer));
            const auto file = image2x2(row.tags);
            MemorySink sink;
            sink.setUpAnswer = answer;
            TiffInterpreter interpreter(std::make_unique<BufferByteStream>(file.data(), file.size()), sink);
            interpretAll(interpreter);
            EXPECT_EQ(sink.setUps, (std::vector<std::pair<uint32_t, bool>> { row.setUp }));
            EXPECT_EQ(sink.pages.size(), answer ? 0u : 1u);
            EXPECT_EQ(sink.planesLive, 0);
        }
    }
}
