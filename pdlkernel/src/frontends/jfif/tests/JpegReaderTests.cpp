// The JPEG readers against djpeg: rows decoded while the file arrives in blocks of any size, the
// adapters' arena and suspending source, the EXIF resolution and the scan-tag segment.
#include "frontends/jfif/ExifReader.h"
#include "frontends/jfif/JfifReaders.h"
#include "jfifholder/JfifReaderHolder.h"
#include "frontends/jfif/tests/JpegTestFiles.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

using namespace jfiftest;
namespace fs = std::filesystem;

struct Decoded {
    uint32_t status { 0 };
    JpegImageInfo info;
    uint32_t components { 0 };
    std::vector<uint8_t> rows; // interleaved
    std::vector<uint8_t> scanTags;
};

// Drives a reader holder the way the front-end does: every call gets the bytes not consumed yet
// and `block` new ones; rows are taken when the band buffer is full or the image ends.
Decoded decode(const std::vector<uint8_t>& file, size_t block, bool planar, uint32_t bandRows = 5, int32_t convert = 1)
{
    Decoded d;
    JfifReaderHolder decoder;
    std::vector<uint8_t> window;
    size_t fed = 0;
    auto more = [&] {
        if (fed >= file.size())
            return false;
        const size_t n = std::min(block, file.size() - fed);
        window.insert(window.end(), file.begin() + static_cast<std::ptrdiff_t>(fed),
            file.begin() + static_cast<std::ptrdiff_t>(fed + n));
        fed += n;
        return true;
    };
    auto drop = [&](uint32_t n) { window.erase(window.begin(), window.begin() + n); };
    more();
    std::vector<uint8_t> tags(200);
    for (;;) {
        uint32_t len = static_cast<uint32_t>(window.size());
        uint32_t tagSize = static_cast<uint32_t>(tags.size());
        const uint32_t r = decoder.readHeader(window.data(), len, tags.data(), tagSize);
        drop(len);
        if (r == 0) {
            d.scanTags.assign(tags.begin(), tags.begin() + tagSize);
            break;
        }
        if (r != 2 || !more()) {
            d.status = r ? r : 1;
            return d;
        }
    }
    JfifReaderHolder::ImageInfo info;
    int32_t progressive = 0;
    decoder.imageInfo(info, progressive);
    d.info.width = uint32_t(info.width);
    d.info.lines = uint32_t(info.height);
    d.info.density = JpegDensity { uint8_t(info.densityUnit), uint16_t(info.xDensity), uint16_t(info.yDensity) };
    if ((d.status = decoder.startDecoding({ convert, 0, 0, 4 }, !planar)) != 0)
        return d;
    const uint32_t comps = uint32_t(decoder.outputComponents());
    const uint32_t width = d.info.width;
    d.components = comps;
    const size_t rowBytes = size_t(width) * comps;
    std::vector<uint8_t> band(rowBytes * bandRows);
    std::vector<uint8_t*> planes(comps);
    for (uint32_t j = 0; j < comps; ++j)
        planes[j] = band.data() + size_t(j) * width * bandRows;
    if ((d.status
            = planar ? decoder.requestLines(bandRows, planes.data()) : decoder.requestLines(bandRows, band.data()))
        != 0)
        return d;
    auto take = [&](uint32_t rows) {
        for (uint32_t y = 0; y < rows; ++y)
            for (uint32_t x = 0; x < width; ++x)
                for (uint32_t j = 0; j < comps; ++j)
                    d.rows.push_back(planar ? planes[j][size_t(y) * width + x] : band[y * rowBytes + size_t(x) * comps + j]);
    };
    for (;;) {
        uint32_t len = static_cast<uint32_t>(window.size()), rows = 0;
        const uint32_t r = decoder.feed(window.data(), len, rows);
        drop(len);
        if (r == 8) {
            take(rows);
            continue;
        }
        if (r == 256) {
            take(rows);
            break;
        }
        if (r != 2 || !more()) {
            d.status = r;
            return d;
        }
    }
    for (;;) {
        uint32_t rows = 0;
        const uint32_t r = decoder.finish(rows);
        take(rows);
        if (r != 8)
            break;
    }
    d.status = 0;
    return d;
}

// djpeg writes CMYK as RGB: each channel is ink complement times black complement.
std::vector<uint8_t> cmykAsRgb(const std::vector<uint8_t>& cmyk)
{
    std::vector<uint8_t> rgb;
    for (size_t i = 0; i + 3 < cmyk.size(); i += 4) {
        const double k = cmyk[i + 3];
        for (int c = 0; c < 3; ++c)
            rgb.push_back(static_cast<uint8_t>(double(cmyk[i + size_t(c)]) * k / 255.0 + 0.5));
    }
    return rgb;
}

// The first difference, for a readable failure.
testing::AssertionResult sameBytes(const std::vector<uint8_t>& got, const std::vector<uint8_t>& expected)
{
    if (got == expected)
        return testing::AssertionSuccess();
    size_t i = 0;
    while (i < got.size() && i < expected.size() && got[i] == expected[i])
        ++i;
    return testing::AssertionFailure() << "sizes " << got.size() << " and " << expected.size() << ", first difference at "
                                       << i;
}

class JpegReader : public ::testing::Test {
protected:
    fs::path make(const std::string& name, const std::string& command)
    {
        const fs::path ppm = root.path() / "picture.ppm";
        if (!fs::exists(ppm))
            writePicture(ppm, 123, 77);
        const fs::path out = root.path() / name;
        EXPECT_TRUE(run(command + " '" + ppm.string() + "' > '" + out.string() + "'")) << command;
        return out;
    }

    plat::test::TempRoot root;
};

TEST_F(JpegReader, RowsEqualDjpegForEveryKindAndBlockSize)
{
    struct Case {
        const char* name;
        std::string command;
    };
    const fs::path cmyk = root.path() / "cmyk.jpg";
    const Case cases[] = {
        { "baseline.jpg", "cjpeg" },
        { "optimised.jpg", "cjpeg -optimize -restart 1 -sample 1x1" },
        { "progressive.jpg", "cjpeg -progressive" },
        { "grey.jpg", "cjpeg -grayscale" },
        { "greyprogressive.jpg", "cjpeg -grayscale -progressive" },
        { "cmyk.jpg", "convert -colorspace CMYK -quality 90 - jpg:- <" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = make(c.name, c.command);
        Pnm reference;
        ASSERT_TRUE(djpeg(file, reference));
        const std::vector<uint8_t> bytes = readBytes(file);
        for (size_t block : { size_t(1), size_t(7), size_t(4092), bytes.size() }) {
            for (bool planar : { false, true }) {
                SCOPED_TRACE(testing::Message() << "block " << block << (planar ? " planar" : " interleaved"));
                const Decoded d = decode(bytes, block, planar);
                ASSERT_EQ(d.status, 0u);
                EXPECT_EQ(d.info.width, reference.width);
                EXPECT_EQ(d.info.lines, reference.height);
                if (d.components == 4) {
                    EXPECT_TRUE(sameBytes(cmykAsRgb(d.rows), reference.pixels));
                } else {
                    ASSERT_EQ(d.components, reference.channels);
                    EXPECT_TRUE(sameBytes(d.rows, reference.pixels));
                }
            }
        }
        // Without the reader's own colour choices the library's defaults hold: YCbCr still
        // comes out as RGB.
        const Decoded plain = decode(bytes, bytes.size(), false, 5, 0);
        ASSERT_EQ(plain.status, 0u);
        if (plain.components != 4) {
            EXPECT_TRUE(sameBytes(plain.rows, reference.pixels));
        }
    }
}

// The work block the reader asks for holds everything the library allocates, for large images of
// every sampling too (the arena would answer 16 otherwise).
TEST_F(JpegReader, WorkSizeCoversLargeImages)
{
    const fs::path ppm = root.path() / "large.ppm";
    writePicture(ppm, 1531, 1097);
    for (const char* options : { "-sample 2x2", "-sample 1x1 -progressive", "-sample 2x1 -progressive -optimize",
             "-grayscale -progressive" }) {
        SCOPED_TRACE(options);
        const fs::path file = root.path() / "large.jpg";
        ASSERT_TRUE(run(std::string("cjpeg ") + options + " '" + ppm.string() + "' > '" + file.string() + "'"));
        Pnm reference;
        ASSERT_TRUE(djpeg(file, reference));
        const std::vector<uint8_t> bytes = readBytes(file);
        const Decoded d = decode(bytes, 65536, false, 64);
        ASSERT_EQ(d.status, 0u);
        EXPECT_TRUE(sameBytes(d.rows, reference.pixels));
    }
}

TEST_F(JpegReader, BufferedProgressiveDeliversPassesThenTheFinalImage)
{
    const fs::path file = make("p.jpg", "cjpeg -progressive");
    Pnm reference;
    ASSERT_TRUE(djpeg(file, reference));
    const std::vector<uint8_t> bytes = readBytes(file);
    // A sequential image refuses buffered mode.
    {
        const std::vector<uint8_t> seq = readBytes(make("s.jpg", "cjpeg"));
        JfifReaderHolder decoder;
        uint32_t len = static_cast<uint32_t>(seq.size()), tags = 0;
        ASSERT_EQ(decoder.readHeader(seq.data(), len, nullptr, tags), 0u);
        EXPECT_EQ(decoder.startDecoding({ 1, 0, 1, 4 }, true), 32u);
    }
    JfifReaderHolder decoder;
    std::vector<uint8_t> window(bytes.begin(), bytes.begin() + 700);
    size_t fed = 700;
    uint32_t len = static_cast<uint32_t>(window.size()), tags = 0;
    ASSERT_EQ(decoder.readHeader(window.data(), len, nullptr, tags), 0u);
    window.erase(window.begin(), window.begin() + len);
    ASSERT_EQ(decoder.startDecoding({ 1, 0, 1, 4 }, true), 0u);
    const size_t rowBytes = size_t(reference.width) * 3;
    std::vector<uint8_t> image(rowBytes * reference.height);
    ASSERT_EQ(decoder.requestLines(reference.height + 50, image.data()), 0u); // limited to the height
    int passes = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        uint32_t rows = 0;
        len = static_cast<uint32_t>(window.size());
        const uint32_t r = decoder.feed(window.data(), len, rows);
        window.erase(window.begin(), window.begin() + len);
        if (r == 0) {
            ++passes;
            continue;
        }
        if (r == 256)
            break;
        ASSERT_EQ(r, 2u);
        if (fed < bytes.size()) {
            const size_t n = std::min<size_t>(500, bytes.size() - fed);
            window.insert(window.end(), bytes.begin() + static_cast<std::ptrdiff_t>(fed),
                bytes.begin() + static_cast<std::ptrdiff_t>(fed + n));
            fed += n;
        }
    }
    EXPECT_GT(passes, 0);
    uint32_t rows = 0;
    ASSERT_EQ(decoder.finish(rows), 0u);
    EXPECT_EQ(rows, reference.height);
    EXPECT_TRUE(sameBytes(image, reference.pixels));
}

TEST_F(JpegReader, FailuresComeBackAsCodes)
{
    const std::vector<uint8_t> good = readBytes(make("g.jpg", "cjpeg"));
    // Scan data replaced by a bad marker: the library's error comes back as 512.
    ASSERT_GT(good.size(), 40u);
    std::vector<uint8_t> bad(good.begin(), good.end() - 40);
    const std::vector<uint8_t> junk = { 0xFF, 0xC8, 0x00, 0x02 };
    bad.insert(bad.end(), junk.begin(), junk.end());
    bad.insert(bad.end(), { 0xFF, 0xD9 });
    EXPECT_EQ(decode(std::vector<uint8_t>(good.begin() + 2, good.end()), 64, false).status, 512u);
    const Decoded d = decode(bad, 64, false);
    EXPECT_TRUE(d.status == 0 || d.status == 512) << d.status;

    JfifReaderHolder decoder;
    uint32_t len = static_cast<uint32_t>(good.size()), tags = 0;
    ASSERT_EQ(decoder.readHeader(good.data(), len, nullptr, tags), 0u);
    JfifReaderHolder::ImageInfo info;
    int32_t progressive = 0;
    ASSERT_EQ(decoder.imageInfo(info, progressive), 0u);
    // A work block smaller than the reader asks for is refused.
    {
        JFIFReader reader;
        jpeg_decompress_struct record {};
        JpegClient client;
        record.client_data = &client;
        reader.attach(&record, &client);
        alignas(JpegArena::kAlign) static uint8_t headerArena[16384];
        ASSERT_EQ(reader.createRecord(headerArena, sizeof headerArena), 0u);
        uint32_t l = static_cast<uint32_t>(good.size()), t = 0, work = 0;
        ASSERT_EQ(reader.readHeader(good.data(), l, nullptr, t), 0u);
        ASSERT_EQ(reader.setup(1, 0, 0, 4, work), 0u);
        std::vector<uint8_t> arena(work);
        EXPECT_EQ(reader.start(arena.data(), work - 1), 32u);
        jpeg_destroy_decompress(&record);
    }
    EXPECT_EQ(decoder.startDecoding({ 1, 0, 0, 0 }, true), 32u); // no rows per call
    len = static_cast<uint32_t>(good.size());
    ASSERT_EQ(decoder.readHeader(good.data(), len, nullptr, tags), 0u);
    ASSERT_EQ(decoder.startDecoding({ 1, 0, 0, 4 }, true), 0u);
    uint8_t byte = 0;
    EXPECT_EQ(decoder.requestLines(0, &byte), 32u);
}

TEST(JpegAdapters, ArenaRoundsAlignsAndJumpsWhenExhausted)
{
    alignas(64) static uint8_t memory[256];
    JpegErrorAdapter errors;
    JpegErrorAdapter::init(errors);
    std::jmp_buf jump;
    errors.setJumpEnvironment(&jump);
    JpegArena arena;
    arena.init();
    arena.errors = &errors;
    arena.setArena(memory + 2, 200);
    volatile int code = setjmp(jump);
    if (code == 0) {
        void* first = arena.allocate(5);
        EXPECT_EQ(first, memory + JpegArena::kAlign);
        void* second = arena.allocate(1);
        EXPECT_EQ(second, memory + 2 * JpegArena::kAlign);
        arena.allocate(1000);
        ADD_FAILURE() << "no jump";
    }
    EXPECT_EQ(code, 16);
}

TEST(JpegAdapters, SourceSkipsAcrossBlocksAndSuspendsWithoutData)
{
    JpegSourceAdapter s;
    s.init();
    std::vector<uint8_t> a(1000, 1), b(3000, 2), c(2500, 3);
    for (size_t i = 0; i < c.size(); ++i)
        c[i] = static_cast<uint8_t>(i / 10);
    ASSERT_EQ(s.supply(a.data(), uint32_t(a.size())), 0u);
    EXPECT_EQ(s.skip(5000), 2u);
    EXPECT_EQ(s.consumed(), 1000u);
    EXPECT_EQ(s.supply(b.data(), uint32_t(b.size())), 2u);
    EXPECT_EQ(s.consumed(), 3000u);
    EXPECT_EQ(s.supply(c.data(), uint32_t(c.size())), 0u);
    EXPECT_EQ(s.manager.next_input_byte, c.data() + 1000);
    EXPECT_EQ(s.manager.bytes_in_buffer, 1500u);
    // No new block: the fill suspends and the unread bytes stay where they are.
    EXPECT_EQ(s.fill(), 2u);
    EXPECT_EQ(s.manager.next_input_byte, c.data() + 1000);
    EXPECT_EQ(s.consumed(), 1000u);
}

// A destination that appends the library's output to a vector.
struct VectorDestination {
    jpeg_destination_mgr manager;
    std::vector<uint8_t>* out;
    uint8_t buffer[4096];
};

void initDestination(j_compress_ptr record)
{
    auto* d = reinterpret_cast<VectorDestination*>(record->dest);
    d->manager.next_output_byte = d->buffer;
    d->manager.free_in_buffer = sizeof d->buffer;
}
boolean emptyDestination(j_compress_ptr record)
{
    auto* d = reinterpret_cast<VectorDestination*>(record->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + sizeof d->buffer);
    initDestination(record);
    return TRUE;
}
void termDestination(j_compress_ptr record)
{
    auto* d = reinterpret_cast<VectorDestination*>(record->dest);
    d->out->insert(d->out->end(), d->buffer, d->buffer + (sizeof d->buffer - d->manager.free_in_buffer));
}

// The size ImageMagick reads, "WxH".
std::string imageSize(const fs::path& file)
{
    std::string out;
    if (FILE* p = popen(("identify -format %wx%h '" + file.string() + "' 2>/dev/null").c_str(), "r")) {
        char buffer[64];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

// Compresses rows of the given kind with every allocation after creation taken from an arena of
// `bytes`; 0 or the jump code, and the arena bytes used.
int compressInArena(uint8_t* memory, uint32_t bytes, uint32_t width, uint32_t height, int kind, bool optimise,
    const uint8_t* pixels, std::vector<uint8_t>* out, uint32_t* used)
{
    static jpeg_compress_struct record;
    static JpegErrorAdapter errors;
    static JpegArena arena;
    static JpegClient client;
    static VectorDestination destination;
    static std::jmp_buf jump;
    JpegErrorAdapter::init(errors);
    errors.setJumpEnvironment(&jump);
    arena.init();
    arena.errors = &errors;
    arena.setArena(memory, bytes);
    client = JpegClient {};
    client.errors = &errors;
    client.arena = &arena;
    std::memset(&record, 0, sizeof record);
    record.err = &errors.manager;
    const int code = setjmp(jump);
    if (code != 0) {
        jpeg_destroy_compress(&record);
        return code;
    }
    jpeg_create_compress(&record);
    record.client_data = &client;
    JpegArena::install(reinterpret_cast<j_common_ptr>(&record), bytes);
    destination.out = out;
    destination.manager.init_destination = initDestination;
    destination.manager.empty_output_buffer = emptyDestination;
    destination.manager.term_destination = termDestination;
    record.dest = &destination.manager;
    static constexpr J_COLOR_SPACE kSpaces[5] = { JCS_GRAYSCALE, JCS_RGB, JCS_CMYK, JCS_YCbCr, JCS_CMYK };
    const int components = kind == 0 ? 1 : (kind == 2 || kind == 4) ? 4 : 3;
    record.image_width = width;
    record.image_height = height;
    record.input_components = components;
    record.in_color_space = kSpaces[kind];
    jpeg_set_defaults(&record);
    if (kind == 4)
        jpeg_set_colorspace(&record, JCS_YCCK);
    record.optimize_coding = optimise ? TRUE : FALSE;
    jpeg_start_compress(&record, TRUE);
    while (record.next_scanline < height) {
        JSAMPROW row = const_cast<uint8_t*>(pixels) + size_t(record.next_scanline) * width * size_t(components);
        jpeg_write_scanlines(&record, &row, 1);
    }
    jpeg_finish_compress(&record);
    *used = arena.size - arena.remaining;
    jpeg_destroy_compress(&record);
    return 0;
}

// The compression estimate covers what the library takes for every colour kind, with and without
// optimised tables, from one pixel to wide images, and stays within twice that (plus the fixed
// tables); the files decode to their size in ImageMagick. Below what was used the arena runs out.
TEST(JpegAdapters, CompressionEstimateHoldsWhatTheLibraryTakes)
{
    plat::test::TempRoot root;
    const fs::path file = root.path() / "x.jpg";
    const std::pair<uint32_t, uint32_t> sizes[] = { { 1, 1 }, { 97, 61 }, { 1000, 33 }, { 4093, 17 } };
    for (auto [width, height] : sizes)
        for (int kind = 0; kind <= 4; ++kind)
            for (bool optimise : { false, true }) {
                const std::string what = std::to_string(width) + "x" + std::to_string(height) + " kind "
                    + std::to_string(kind) + (optimise ? " optimised" : "");
                const uint32_t estimate = JpegMemoryEstimate::compress(width, height, kind, optimise);
                ASSERT_GT(estimate, 0u) << what;
                std::vector<uint8_t> pixels(size_t(width) * height * 4);
                for (size_t i = 0; i < pixels.size(); ++i)
                    pixels[i] = uint8_t(i * 7 + i / 13);
                std::vector<uint8_t> memory(estimate), out;
                uint32_t used = 0;
                ASSERT_EQ(compressInArena(memory.data(), estimate, width, height, kind, optimise, pixels.data(), &out, &used), 0)
                    << what;
                EXPECT_LE(used, estimate) << what;
                EXPECT_LE(estimate, 2 * used + 64 * 1024) << what;
                std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
                EXPECT_EQ(imageSize(file), std::to_string(width) + "x" + std::to_string(height)) << what;
                std::vector<uint8_t> again;
                uint32_t none = 0;
                EXPECT_EQ(compressInArena(memory.data(), used - 1, width, height, kind, optimise, pixels.data(), &again, &none), 16)
                    << what;
            }
}

class Exif : public JpegReader { };

TEST_F(Exif, ResolutionFromBothByteOrdersAndAnyBlockSize)
{
    const std::vector<uint8_t> plain = readBytes(make("plain.jpg", "cjpeg -grayscale"));
    struct Case {
        const char* name;
        ExifFields fields;
        JpegDensity expected;
    };
    const Case cases[] = {
        { "300 dpi", { false, 300, 1, 300, 1, 2 }, { 1, 300, 300 } },
        { "300 dpi MM", { true, 300, 1, 300, 1, 2 }, { 1, 300, 300 } },
        // Converted to dots per inch before they are whole: 118.11 per centimetre is 300 dpi.
        { "per centimetre", { true, 11811, 100, 5906, 100, 3 }, { 1, 300, 150 } },
        // A fraction of a dot per inch is dropped.
        { "fraction", { false, 2999, 10, 3001, 10, 2 }, { 1, 299, 300 } },
        { "no unit: inches", { false, 300, 1, 300, 1, -1 }, { 1, 300, 300 } },
        { "no unit MM: inches", { true, 600, 2, 150, 1, -1 }, { 1, 300, 150 } },
        { "no Y: 72", { false, 300, 1, -1, 1, -1 }, { 1, 300, 72 } },
        { "zero denominator", { false, 72, 0, 200, 1, 2 }, { 1, 72, 200 } },
        { "huge value", { true, 4000000000, 1, 300, 1, 2 }, { 1, 65535, 300 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = withSegments(plain, exifSegment(c.fields));
        for (size_t block : { size_t(1), size_t(13), file.size() }) {
            const Decoded d = decode(file, block, false);
            ASSERT_EQ(d.status, 0u);
            EXPECT_EQ(d.info.density.unit, c.expected.unit);
            EXPECT_EQ(d.info.density.x, c.expected.x);
            EXPECT_EQ(d.info.density.y, c.expected.y);
        }
    }
    // ImageMagick reads the fixture's EXIF the same way.
    const fs::path fixture = root.path() / "exif.jpg";
    writeBytes(fixture, withSegments(plain, exifSegment({ true, 300, 1, 150, 1, 2 })));
    const fs::path said = root.path() / "said.txt";
    ASSERT_TRUE(run("identify -format '%[EXIF:XResolution] %[EXIF:YResolution] %[EXIF:ResolutionUnit]' '"
        + fixture.string() + "' > '" + said.string() + "'"));
    const std::vector<uint8_t> text = readBytes(said);
    EXPECT_EQ(std::string(text.begin(), text.end()), "300/1 150/1 2");
}

TEST_F(Exif, SegmentsThatGiveNothingLeaveTheHeaderDensity)
{
    // JFIF density 100 x 50 per centimetre; the segments below change nothing.
    std::vector<uint8_t> jfif = readBytes(make("jfif.jpg", "cjpeg"));
    ASSERT_EQ(std::string(jfif.begin() + 6, jfif.begin() + 10), "JFIF");
    jfif[13] = 2, jfif[14] = 0, jfif[15] = 100, jfif[16] = 0, jfif[17] = 50;
    const Decoded base = decode(jfif, jfif.size(), false);
    ASSERT_EQ(base.status, 0u);
    EXPECT_EQ(base.info.density.unit, 2);
    EXPECT_EQ(base.info.density.x, 100);
    EXPECT_EQ(base.info.density.y, 50);
    std::vector<uint8_t> xmp = { 0xFF, 0xE1, 0, 0 };
    const std::string text = "http://ns.adobe.com/xap/1.0/";
    xmp.insert(xmp.end(), text.begin(), text.end());
    xmp.push_back(0);
    xmp[3] = static_cast<uint8_t>(xmp.size() - 2);
    std::vector<uint8_t> badHeader = exifSegment({});
    badHeader[10] = 'X';
    // Nor do values without meaning: 0/0, zero, or ResolutionUnit 1 (no absolute unit).
    const std::vector<std::vector<uint8_t>> segments
        = { xmp, exifSegment({ false, -1, 1, -1, 1, 2 }), badHeader, exifSegment({ false, 0, 0, 0, 0, 2 }),
              exifSegment({ true, 0, 1, 0, 1, 2 }), exifSegment({ false, 300, 1, 300, 1, 1 }) };
    for (const auto& seg : segments) {
        const Decoded d = decode(withSegments(jfif, seg), 5, false);
        ASSERT_EQ(d.status, 0u);
        EXPECT_EQ(d.info.density.unit, base.info.density.unit);
        EXPECT_EQ(d.info.density.x, base.info.density.x);
        EXPECT_EQ(d.info.density.y, base.info.density.y);
    }
    // Without JFIF or EXIF density the image reads as 72 dots per inch.
    std::vector<uint8_t> bare = jfif;
    const size_t app0 = 2 + 2 + (size_t(bare[4]) << 8 | bare[5]);
    bare.erase(bare.begin() + 2, bare.begin() + static_cast<std::ptrdiff_t>(app0));
    const Decoded d = decode(bare, bare.size(), false);
    ASSERT_EQ(d.status, 0u);
    EXPECT_EQ(d.info.density.unit, 1);
    EXPECT_EQ(d.info.density.x, 72);
    EXPECT_EQ(d.info.density.y, 72);
}

TEST_F(JpegReader, ScanTagSegmentIsCapturedOnce)
{
    const std::vector<uint8_t> plain = readBytes(make("tags.jpg", "cjpeg -grayscale"));
    const std::string first = "QelScanTagsVersion:Integer:1:1\n";
    struct Case {
        const char* name;
        std::vector<uint8_t> segments;
        std::string expected;
    };
    std::vector<uint8_t> two = app15Segment("QEL-PLT", first);
    const std::vector<uint8_t> second = app15Segment("QEL-PLT", "second");
    two.insert(two.end(), second.begin(), second.end());
    const Case cases[] = {
        { "captured", app15Segment("QEL-PLT", first), first },
        { "other signature", app15Segment("QEL-PLX", first), "" },
        { "second skipped", two, first },
        { "cut to the buffer", app15Segment("QEL-PLT", std::string(300, 'a')), std::string(200, 'a') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (size_t block : { size_t(1), size_t(4096) }) {
            const Decoded d = decode(withSegments(plain, c.segments), block, false);
            ASSERT_EQ(d.status, 0u);
            EXPECT_EQ(std::string(d.scanTags.begin(), d.scanTags.end()), c.expected);
        }
    }
}

} // namespace
