// TIFF files written by libtiff's and ImageMagick's tools decode to what those tools read from
// them: bilevel pages bit for bit, contone rows byte for byte.
#include "TiffTestFiles.h"
#include "frontends/raster/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

namespace {

using namespace rtest;
namespace fs = std::filesystem;

constexpr uint32_t kWidth = 301, kHeight = 157;

class TiffImages : public ::testing::Test {
protected:
    // The bilevel source page (WhiteIsZero: a set bit is black).
    std::vector<uint8_t> source = pktest::bilevelPage(kWidth, kHeight, 11);

    fs::path bilevelFile()
    {
        const fs::path path = root.path() / "src.tif";
        if (!fs::exists(path)) {
            pktest::TiffImage image;
            image.width = kWidth;
            image.height = kHeight;
            image.data = source;
            pktest::writeTiff(path.string(), image);
        }
        return path;
    }
    fs::path tiffcp(const std::string& options, const std::string& name)
    {
        const fs::path out = root.path() / name;
        sh("tiffcp " + options + " " + q(bilevelFile()) + " " + q(out));
        return out;
    }
    // An 8-bit RGB picture of smooth and noisy parts.
    fs::path rgbFile()
    {
        const fs::path path = root.path() / "rgb.tif";
        if (!fs::exists(path))
            sh("convert -seed 7 -size 97x61 plasma:red-blue -depth 8 -compress none " + q(path));
        return path;
    }

    plat::test::TempRoot root;
};

// tiffset sets one tag per call: "-s 282 300 -s 274 6" becomes two calls.
void setTags(const std::string& tags, const fs::path& file)
{
    size_t at = 0;
    while ((at = tags.find("-s ", at)) != std::string::npos) {
        const size_t next = tags.find(" -s ", at + 3);
        sh("tiffset " + tags.substr(at, next == std::string::npos ? std::string::npos : next - at) + " " + q(file) + " >/dev/null");
        at = next == std::string::npos ? tags.size() : next + 1;
    }
}

// The first page's 1-bit plane against the source.
void expectSource(const raster::MemorySink& sink, const std::vector<uint8_t>& source, const std::string& what)
{
    ASSERT_EQ(sink.pages.size(), 1u) << what;
    const raster::MemoryPage& page = sink.pages[0];
    ASSERT_EQ(page.pixelType, 2u) << what;
    ASSERT_EQ(page.width, kWidth) << what;
    ASSERT_EQ(page.length, kHeight) << what;
    EXPECT_TRUE(page.planes[0] == source) << what;
}

struct Layout {
    const char* name;
    const char* options;
};

const Layout kLayouts[] = {
    { "none", "-c none" },
    { "none_rows", "-c none -r 1" },
    { "g3_1d", "-c g3:1d -r 16" },
    { "g3_2d_fill", "-c g3:2d:fill -r 40" },
    { "g4", "-c g4" },
    { "g4_tiles", "-c g4 -t -w 64 -l 48" },
    { "lzw", "-c lzw -r 9" },
    { "packbits_tiles", "-c packbits -t -w 128 -l 16" },
    { "big_endian_g4", "-B -c g4 -r 20" },
    { "little_endian_lzw", "-L -c lzw" },
    { "lsb2msb_g3", "-f lsb2msb -c g3:2d -r 30" },
    { "lsb2msb_none", "-f lsb2msb -c none -r 25" },
};

// Every layout and coding, whole and in small blocks (the decoder resumes where data ran out).
TEST_F(TiffImages, BilevelPagesEqualTheSource)
{
    for (const Layout& l : kLayouts) {
        const auto bytes = readBytes(tiffcp(l.options, std::string(l.name) + ".tif").string());
        for (size_t chunk : { size_t(0), size_t(13), size_t(1000) }) {
            raster::MemorySink sink;
            const uint32_t status = runChunked(bytes, chunk, sink);
            EXPECT_EQ(status & (raster::tiffstatus::kRejected | raster::tiffstatus::kDecodeError), 0u) << l.name;
            expectSource(sink, source, std::string(l.name) + " chunk " + std::to_string(chunk));
            EXPECT_EQ(sink.planesLive, 0) << l.name;
        }
    }
}

// A large file whose directory comes first is read with the bytes held bounded by the keep
// limit, not by the file.
TEST_F(TiffImages, LargeFilesAreNotHeldWhole)
{
    pktest::TiffImage image;
    image.width = 4000;
    image.height = 2000;
    image.data = pktest::bilevelPage(image.width, image.height, 4);
    const fs::path big = root.path() / "big.tif";
    pktest::writeTiff(big.string(), image);
    raster::MemorySink sink;
    size_t peak = 0;
    runChunked(readBytes(big.string()), 4092, sink, {}, 64 * 1024, &peak);
    ASSERT_EQ(sink.pages.size(), 1u);
    EXPECT_TRUE(sink.pages[0].planes[0] == image.data);
    EXPECT_LT(peak, size_t(96 * 1024));
}

TEST_F(TiffImages, BlackIsZeroBilevelFollowsThePhotometricSetting)
{
    const fs::path g4 = tiffcp("-c g4", "g4.tif");
    sh("tiffset -s 262 1 " + q(g4));
    const fs::path plain = tiffcp("-c none", "plain.tif");
    sh("tiffset -s 262 1 " + q(plain));
    std::vector<uint8_t> inverted = source;
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < (kWidth + 7) / 8; ++x) {
            uint8_t& b = inverted[y * ((kWidth + 7) / 8) + x];
            b = uint8_t(~b);
            if (x == kWidth / 8)
                b &= uint8_t(0xFF << (8 - kWidth % 8));
        }
    struct Case {
        fs::path file;
        int setting;
        bool invert;
    };
    // Setting 0 reads CCITT BlackIsZero as WhiteIsZero; 1 as the file says; 2 every BlackIsZero image.
    const Case cases[] = { { g4, 0, false }, { g4, 1, true }, { plain, 0, true }, { plain, 2, false } };
    for (const Case& c : cases) {
        raster::MemorySink sink;
        raster::TiffSettings settings;
        settings.photometricSetting = c.setting;
        runChunked(readBytes(c.file.string()), 0, sink, settings);
        expectSource(sink, c.invert ? inverted : source, c.file.filename().string() + " setting " + std::to_string(c.setting));
    }
}

TEST_F(TiffImages, MultiPageFilesAndTwoFilesInOneSection)
{
    const fs::path a = tiffcp("-c g4", "a.tif");
    const fs::path b = tiffcp("-c lzw -r 8 -B", "b.tif");
    const fs::path both = root.path() / "both.tif";
    sh("tiffcp " + q(a) + " " + q(b) + " " + q(both));
    std::vector<uint8_t> section = readBytes(both.string());
    // A second file directly after the first, in the other byte order.
    const auto second = readBytes(b.string());
    section.insert(section.end(), second.begin(), second.end());
    for (size_t chunk : { size_t(0), size_t(777) }) {
        raster::MemorySink sink;
        runChunked(section, chunk, sink);
        ASSERT_EQ(sink.pages.size(), 3u) << chunk;
        for (const raster::MemoryPage& page : sink.pages)
            EXPECT_TRUE(page.planes[0] == source) << chunk;
    }
}

// A heap that gives the decompression buffer at most `limit` rows.
class ShortHeapInterpreter final : public raster::TiffInterpreter {
public:
    using TiffInterpreter::TiffInterpreter;
    uint32_t limit { 1 };
    std::vector<uint32_t> asked;

protected:
    bool takeDecodeBuffer(uint32_t rows) override
    {
        asked.push_back(rows);
        return rows <= limit && TiffInterpreter::takeDecodeBuffer(rows);
    }
};

// A decompression buffer refused for a band's rows falls back to one row, filled a row at a time:
// the page is the same. Refused that too, the image is given up for memory. One-bit images need
// none: the decompressor writes into the band's plane.
TEST_F(TiffImages, DecompressionBufferOfOneRow)
{
    const fs::path grey = root.path() / "grey.tif";
    sh("convert " + q(rgbFile()) + " -colorspace Gray -depth 8 -compress none " + q(grey));
    for (const char* options : { "-c none", "-c lzw -r 9", "-c packbits -t -w 32 -l 16", "-c packbits -r 40" }) {
        SCOPED_TRACE(options);
        const fs::path coded = root.path() / "short.tif";
        sh(std::string("tiffcp ") + options + " " + q(grey) + " " + q(coded));
        const auto bytes = readBytes(coded.string());
        std::vector<std::vector<uint8_t>> whole;
        for (uint32_t limit : { 1000u, 1u, 0u }) {
            raster::MemorySink sink;
            raster::TiffSettings settings;
            settings.dither = 0;
            ShortHeapInterpreter interpreter(
                std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
            interpreter.settings() = settings;
            interpreter.limit = limit;
            uint32_t all = 0;
            for (int i = 0; i < 100000 && !(all & raster::tiffstatus::kMoreData); ++i)
                all |= interpreter.run();
            ASSERT_FALSE(interpreter.asked.empty());
            EXPECT_GT(interpreter.asked[0], 1u);
            if (limit == 1000) {
                ASSERT_EQ(sink.pages.size(), 1u);
                whole = sink.pages[0].planes;
            } else if (limit == 1) {
                EXPECT_EQ(all & (raster::tiffstatus::kMemory | raster::tiffstatus::kFailed), 0u);
                ASSERT_EQ(sink.pages.size(), 1u);
                EXPECT_TRUE(sink.pages[0].planes == whole);
            } else {
                EXPECT_EQ(all & (raster::tiffstatus::kMemory | raster::tiffstatus::kFailed),
                    raster::tiffstatus::kMemory | raster::tiffstatus::kFailed);
                EXPECT_TRUE(sink.pages.empty());
            }
            EXPECT_EQ(sink.planesLive, 0);
        }
    }
    for (const char* options : { "-c none", "-c g4 -t -w 64 -l 48", "-c lzw -r 9" }) {
        SCOPED_TRACE(options);
        const auto bytes = readBytes(tiffcp(options, "bilevel.tif").string());
        raster::MemorySink sink;
        ShortHeapInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        interpreter.limit = 0;
        for (int i = 0; i < 100000 && !(interpreter.run() & raster::tiffstatus::kMoreData); ++i) { }
        EXPECT_TRUE(interpreter.asked.empty());
        expectSource(sink, source, options);
    }
}

// An index pass collects one record per page without drawing; the host then selects a page by
// its directory's offset and printing starts there.
TEST_F(TiffImages, IndexPassAndPageSelection)
{
    pktest::TiffImage second;
    second.width = 64;
    second.height = 40;
    second.data = pktest::bilevelPage(64, 40, 12);
    const fs::path b = root.path() / "second.tif";
    pktest::writeTiff(b.string(), second);
    setTags("-s 282 150 -s 283 100", b);
    const fs::path a = tiffcp("-c g4", "first.tif");
    const fs::path multi = root.path() / "multi.tif";
    sh("tiffcp " + q(a) + " " + q(b) + " " + q(multi));
    const auto bytes = readBytes(multi.string());
    auto runAll = [&](raster::MemorySink& sink, int64_t ifd) {
        raster::TiffInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        if (ifd >= 0)
            interpreter.requestIfd(uint32_t(ifd));
        for (int i = 0; i < 100 && !(interpreter.run() & raster::tiffstatus::kMoreData); ++i) { }
    };
    raster::MemorySink index;
    index.indexPass = true;
    runAll(index, -1);
    EXPECT_TRUE(index.pages.empty());
    ASSERT_EQ(index.records.size(), 2u);
    EXPECT_EQ(index.records[0][2], kWidth);
    EXPECT_EQ(index.records[0][3], kHeight);
    EXPECT_EQ(index.records[1][2], 64u);
    EXPECT_EQ(index.records[1][3], 40u);
    float y = 0, x = 0;
    std::memcpy(&y, &index.records[1][4], 4);
    std::memcpy(&x, &index.records[1][5], 4);
    EXPECT_EQ(y, 100.0f);
    EXPECT_EQ(x, 150.0f);
    EXPECT_NE(index.records[0][0], index.records[1][0]);

    raster::MemorySink selected;
    runAll(selected, index.records[1][0]);
    ASSERT_EQ(selected.pages.size(), 1u);
    EXPECT_TRUE(selected.pages[0].planes[0] == second.data);
}

// 8-bit grey rows, no dithering: the ink is the complement of what ImageMagick reads.
TEST_F(TiffImages, GreyRowsEqualImageMagick)
{
    const fs::path grey = root.path() / "grey.tif";
    sh("convert " + q(rgbFile()) + " -colorspace Gray -depth 8 -compress none " + q(grey));
    const std::string reference = sh("convert " + q(grey) + " gray:-");
    for (const char* options : { "-c none", "-c lzw:2 -r 5", "-c packbits -t -w 32 -l 16", "-B -c lzw -r 3" }) {
        const fs::path coded = root.path() / "coded.tif";
        sh(std::string("tiffcp ") + options + " " + q(grey) + " " + q(coded));
        raster::MemorySink sink;
        raster::TiffSettings settings;
        settings.dither = 0;
        runChunked(readBytes(coded.string()), 501, sink, settings);
        ASSERT_EQ(sink.pages.size(), 1u) << options;
        const raster::MemoryPage& page = sink.pages[0];
        ASSERT_EQ(page.pixelType, 1u);
        std::string grey8(page.planes[0].size(), '\0');
        for (size_t i = 0; i < grey8.size(); ++i)
            grey8[i] = char(255 - page.planes[0][i]);
        EXPECT_TRUE(grey8 == reference) << options;
    }
}

// 4-bit grey rows of an odd width fill exactly the band planes, which hold nothing past the last
// row: contone rows keep ImageMagick's levels (high nibbles), halftoned rows stay in the width.
TEST_F(TiffImages, FourBitGreyOfAnOddWidth)
{
    const fs::path grey = root.path() / "grey4.tif";
    // 64 rows: the last band's last row is the plane's last row.
    sh("convert -seed 3 -size 97x64 plasma:white-black -colorspace Gray -depth 4 -compress none " + q(grey));
    ASSERT_NE(sh("tiffinfo " + q(grey)).find("Bits/Sample: 4"), std::string::npos);
    const std::string reference = sh("convert " + q(grey) + " -depth 8 gray:-");
    for (int dither : { 0, 1 }) {
        raster::MemorySink sink;
        raster::TiffSettings settings;
        settings.dither = dither;
        runChunked(readBytes(grey.string()), 0, sink, settings);
        ASSERT_EQ(sink.pages.size(), 1u) << dither;
        const raster::MemoryPage& page = sink.pages[0];
        EXPECT_EQ(sink.planesLive, 0) << dither;
        if (dither) {
            ASSERT_EQ(page.pixelType, 2u);
            // Bits past column 97 of each row stay clear.
            for (uint32_t y = 0; y < 64; ++y)
                EXPECT_EQ(page.planes[0][size_t(y) * page.rowBytes + 12] & 0x7F, 0) << "row " << y;
            continue;
        }
        ASSERT_EQ(page.pixelType, 1u);
        ASSERT_EQ(page.planes[0].size(), reference.size());
        size_t differences = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            differences += (uint8_t(255 - page.planes[0][i]) >> 4) != (uint8_t(reference[i]) >> 4);
        EXPECT_EQ(differences, 0u);
    }
}

// Colour rows in CMY (no dithering) are the complement of the RGBA rows tiff2rgba reads; CMYK
// rows in CMYK mode are the samples ImageMagick reads.
TEST_F(TiffImages, ColourRowsEqualTheReferenceTools)
{
    struct Case {
        const char* name;
        const char* make; // convert options from the RGB picture
        const char* tiffcp;
    };
    const Case cases[] = {
        { "rgb", "", "-c none" },
        { "rgb_lzw2_big", "", "-B -c lzw:2 -r 7" },
        { "rgb16", "-depth 16", "-c none" },
        { "rgb16_big", "-depth 16", "-B -c lzw -r 10" },
        { "palette8", "-colors 200 -type Palette", "-c none" },
        { "palette4_tiles", "-colors 12 -type Palette -depth 4", "-c packbits -t -w 32 -l 32" },
    };
    for (const Case& c : cases) {
        const fs::path made = root.path() / (std::string(c.name) + "_made.tif");
        const fs::path coded = root.path() / (std::string(c.name) + ".tif");
        const fs::path rgba = root.path() / (std::string(c.name) + "_rgba.tif");
        sh("convert " + q(rgbFile()) + " " + c.make + " -compress none " + q(made));
        sh(std::string("tiffcp ") + c.tiffcp + " " + q(made) + " " + q(coded));
        sh("tiff2rgba -c none " + q(coded) + " " + q(rgba));
        std::vector<uint8_t> reference;
        for (const auto& piece : pktest::readTiff(rgba.string()).pieces)
            reference.insert(reference.end(), piece.begin(), piece.end());
        raster::MemorySink sink(1);
        raster::TiffSettings settings;
        settings.dither = 0;
        runChunked(readBytes(coded.string()), 333, sink, settings);
        ASSERT_EQ(sink.pages.size(), 1u) << c.name;
        const raster::MemoryPage& page = sink.pages[0];
        ASSERT_EQ(page.pixelType, 0u) << c.name;
        ASSERT_EQ(reference.size(), size_t(page.width) * page.length * 4) << c.name;
        // Colour-map values are rounded to the nearest of 256 levels, tiff2rgba scales them by
        // 255 / 65535: a palette colour may be one level apart.
        const int slack = std::strncmp(c.name, "palette", 7) == 0 ? 1 : 0;
        size_t differences = 0, first = 0;
        for (size_t i = 0; i < size_t(page.width) * page.length; ++i)
            for (int k = 0; k < 3; ++k)
                if (std::abs(int(uint8_t(255 - page.planes[size_t(k)][i])) - int(reference[4 * i + size_t(k)])) > slack
                    && !differences++)
                    first = i;
        EXPECT_EQ(differences, 0u) << c.name << " first at pixel " << first;
    }
    const fs::path cmyk = root.path() / "cmyk.tif";
    sh("convert " + q(rgbFile()) + " -colorspace CMYK -depth 8 -compress lzw " + q(cmyk));
    const std::string reference = sh("convert " + q(cmyk) + " -depth 8 cmyk:-");
    raster::MemorySink sink(2);
    raster::TiffSettings settings;
    settings.dither = 0;
    runChunked(readBytes(cmyk.string()), 0, sink, settings);
    ASSERT_EQ(sink.pages.size(), 1u);
    const raster::MemoryPage& page = sink.pages[0];
    ASSERT_EQ(page.pixelType, 5u);
    std::string interleaved(reference.size(), '\0');
    for (size_t i = 0; i < size_t(page.width) * page.length && 4 * i + 3 < interleaved.size(); ++i)
        for (int k = 0; k < 4; ++k)
            interleaved[4 * i + size_t(k)] = char(page.planes[size_t(k)][i]);
    EXPECT_TRUE(interleaved == reference);
}

// Bands hold as many rows as the budget allows, in multiples of 8; fewer rows than 8 at the end
// still get planes of 8 rows when 8 fit the budget. A row beyond the budget refuses the image.
// One-bit bands of a colour plot take a byte a column.
TEST_F(TiffImages, BandsFollowTheBudget)
{
    const fs::path wide = root.path() / "wide.tif", bilevel = root.path() / "wide1.tif";
    sh("convert -size 2000x37 gradient:red-blue -depth 8 -compress none " + q(wide));
    sh("convert -size 2000x37 pattern:checkerboard -monochrome -type bilevel -depth 1 -compress group4 " + q(bilevel));
    struct Case {
        const fs::path* file;
        uint32_t budget;
        int32_t colourPlot;
        std::vector<uint32_t> planeBytes;
        uint32_t error;
    };
    const Case cases[] = {
        // 2,000 bytes per grey row: 32,000 gives bands of 16 rows (16, 16, 5 in planes of 8 rows).
        { &wide, 32000, 0, { 32000, 32000, 16000 }, 0 },
        // 9,000: 4 rows a band, 8 do not fit; the last row alone.
        { &wide, 9000, 0, { 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 8000, 2000 }, 0 },
        { &wide, 1000, 0, {}, raster::tifferror::kRowTooLarge },
        // 250 bytes per bilevel row: 37 rows fit, a band of 32 and one of 5 in planes of 8 rows.
        { &bilevel, 32000, 0, { 8000, 2000 }, 0 },
        // A colour plot: 2,000 bytes a row, as grey.
        { &bilevel, 32000, 1, { 32000, 32000, 16000 }, 0 },
        { &bilevel, 1000, 1, {}, raster::tifferror::kRowTooLarge },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file->filename().string() + " " + std::to_string(c.budget) + " " + std::to_string(c.colourPlot));
        const auto bytes = readBytes(c.file->string());
        raster::MemorySink sink;
        raster::TiffSettings settings;
        settings.dither = 0;
        settings.bandBudget = c.budget;
        settings.colourPlotRendering = c.colourPlot;
        uint32_t errors = 0;
        raster::TiffInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        interpreter.settings() = settings;
        for (int i = 0; i < 100; ++i) {
            const uint32_t s = interpreter.run();
            errors |= interpreter.errors();
            if (s & raster::tiffstatus::kMoreData)
                break;
        }
        EXPECT_EQ(errors, c.error);
        EXPECT_EQ(sink.pages.empty() ? std::vector<uint32_t> {} : sink.pages[0].planeBytes, c.planeBytes);
    }
}

// Of two images in a file, the second without a Predictor tag reads without one although the
// first had it.
TEST_F(TiffImages, PredictorIsPerImage)
{
    const fs::path grey = root.path() / "grey.tif", first = root.path() / "p2.tif", second = root.path() / "p1.tif",
                   both = root.path() / "both.tif";
    sh("convert " + q(rgbFile()) + " -colorspace Gray -depth 8 -compress none " + q(grey));
    sh("tiffcp -c lzw:2 " + q(grey) + " " + q(first));
    sh("tiffcp -c lzw " + q(grey) + " " + q(second));
    sh("tiffcp " + q(first) + " " + q(second) + " " + q(both));
    ASSERT_NE(sh("tiffinfo " + q(both)).find("Predictor: horizontal differencing"), std::string::npos);
    const std::string reference = sh("convert " + q(grey) + " -depth 8 gray:-");
    raster::MemorySink sink;
    raster::TiffSettings settings;
    settings.dither = 0;
    runChunked(readBytes(both.string()), 0, sink, settings);
    ASSERT_EQ(sink.pages.size(), 2u);
    for (const raster::MemoryPage& page : sink.pages) {
        ASSERT_EQ(page.planes[0].size(), reference.size());
        size_t differences = 0;
        for (size_t i = 0; i < reference.size(); ++i)
            differences += uint8_t(255 - page.planes[0][i]) != uint8_t(reference[i]);
        EXPECT_EQ(differences, 0u);
    }
}

// Band planes refused: what was taken goes back, the display list is drained and the planes are
// taken again; refused once more, the image is given up with its planes given back. The budget
// goes to the display list with every band, the image is announced before its first band.
TEST_F(TiffImages, RefusedBandPlanesDrainOnceThenGiveUp)
{
    const fs::path rgb = root.path() / "rgb.tif";
    sh("convert -size 64x40 gradient:red-blue -depth 8 -compress none " + q(rgb));
    const fs::path g4 = tiffcp("-c g4", "g4.tif");
    // Budget 256: bilevel bands of 6 rows (38 bytes a row), CMY bands of 3 planes and 32 rows.
    struct Case {
        const char* name;
        const fs::path& file;
        int32_t mode, grant;
        bool drainFrees;
    };
    const Case cases[] = {
        { "bilevel, second band refused", g4, 0, 1, true },
        { "cmy, second plane of the second band refused", rgb, 1, 4, true },
        { "bilevel, refused after the drain", g4, 0, 1, false },
        { "cmy, refused after the drain", rgb, 1, 4, false },
    };
    for (const Case& c : cases) {
        raster::MemorySink sink(c.mode);
        raster::TiffSettings settings;
        settings.bandBudget = 256;
        sink.grant = c.grant, sink.drainFrees = c.drainFrees;
        const auto bytes = readBytes(c.file.string());
        raster::TiffInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        interpreter.settings() = settings;
        uint32_t errors = 0, status = 0;
        for (int i = 0; i < 1000 && !(status & (raster::tiffstatus::kMoreData | raster::tiffstatus::kMemory)); ++i) {
            status |= interpreter.run();
            errors |= interpreter.errors();
        }
        EXPECT_EQ(sink.drains, 1) << c.name;
        EXPECT_EQ(sink.planesLive, 0) << c.name;
        EXPECT_EQ(bool(errors & raster::tifferror::kBandMemory), !c.drainFrees) << c.name;
        EXPECT_EQ(bool(status & raster::tiffstatus::kMemory), !c.drainFrees) << c.name;
        ASSERT_EQ(sink.pages.size(), 1u) << c.name;
        if (c.drainFrees && c.mode == 0) {
            EXPECT_TRUE(sink.pages[0].planes[0] == source) << c.name;
        }
        // The budget goes once, at the image's start, the announcement once before the first band.
        const auto note = [&](uint16_t op, uint32_t v) { return std::make_pair(op, v); };
        EXPECT_EQ(std::count(sink.notes.begin(), sink.notes.end(), note(15, 256)), 1) << c.name;
        EXPECT_EQ(std::count(sink.notes.begin(), sink.notes.end(), note(133, 256)), 1) << c.name;
        EXPECT_EQ(std::count(sink.notes.begin(), sink.notes.end(), note(125, 1)), 1) << c.name;
        const auto announced = std::find(sink.notes.begin(), sink.notes.end(), note(125, 1));
        EXPECT_EQ(std::count(sink.notes.begin(), announced, note(150, 1)), c.mode == 0 ? 1 : 0) << c.name;
    }
}

// A band's planes are all asked for; after the drain only the refused ones are asked again, so
// the planes granted the first time stay the band's. Refused after the drain too, the planes the
// band holds go back. The 64 x 40 CMY image comes in two bands of three planes (32 rows and 8).
TEST_F(TiffImages, ABandAsksAgainOnlyForThePlanesRefused)
{
    const fs::path rgb = root.path() / "rgb.tif";
    sh("convert -size 64x40 gradient:red-blue -depth 8 -compress none " + q(rgb));
    const auto bytes = readBytes(rgb.string());
    struct Case {
        const char* name;
        std::vector<int32_t> refused; // request numbers, from 1
        int32_t requests;
        bool drawn;
    };
    const Case cases[] = {
        { "middle plane of the second band refused", { 5 }, 7, true },
        { "first and last plane refused", { 4, 6 }, 8, true },
        { "the same plane refused after the drain", { 5, 7 }, 7, false },
    };
    std::vector<uint8_t> whole;
    {
        raster::MemorySink sink(1);
        raster::TiffInterpreter interpreter(
            std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        interpreter.settings().bandBudget = 256;
        for (int i = 0; i < 1000 && !(interpreter.run() & raster::tiffstatus::kMoreData); ++i) { }
        ASSERT_EQ(sink.requests, 6);
        ASSERT_EQ(sink.pages.size(), 1u);
        whole = sink.pages[0].planes[2];
    }
    for (const Case& c : cases) {
        raster::MemorySink sink(1);
        sink.refused = c.refused;
        raster::TiffInterpreter interpreter(
            std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
        interpreter.settings().bandBudget = 256;
        uint32_t errors = 0, status = 0;
        for (int i = 0; i < 1000 && !(status & (raster::tiffstatus::kMoreData | raster::tiffstatus::kMemory)); ++i) {
            status |= interpreter.run();
            errors |= interpreter.errors();
        }
        EXPECT_EQ(sink.requests, c.requests) << c.name;
        EXPECT_EQ(sink.drains, 1) << c.name;
        EXPECT_EQ(sink.planesLive, 0) << c.name;
        EXPECT_EQ(bool(errors & raster::tifferror::kBandMemory), !c.drawn) << c.name;
        ASSERT_EQ(sink.pages.size(), 1u) << c.name;
        EXPECT_EQ(sink.pages[0].bands, c.drawn ? 2u : 1u) << c.name;
        if (c.drawn) {
            EXPECT_TRUE(sink.pages[0].planes[2] == whole) << c.name;
        }
    }
}

// A strip of a few hundred bytes declaring four million rows is not padded row by row to its
// end: its data ends (the end-of-block code) long before its rows, more than may be left blank,
// so the image cannot be completed: a data error, and no band is drawn.
TEST_F(TiffImages, ImageTooLargeForTheSinkIsRefusedBeforeItsRowsArePadded)
{
    const fs::path g4 = tiffcp("-c g4 -r 4000000", "long.tif");
    setTags("-s 257 4000000", g4);
    const auto bytes = readBytes(g4.string());
    raster::MemorySink sink;
    raster::TiffInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
    uint32_t status = 0, errors = 0;
    for (int i = 0; i < 1000 && !(status & (raster::tiffstatus::kMoreData | raster::tiffstatus::kMemory)); ++i) {
        status |= interpreter.run();
        errors |= interpreter.errors();
    }
    EXPECT_TRUE(status & raster::tiffstatus::kRejected);
    EXPECT_TRUE(status & raster::tiffstatus::kDecodeError);
    EXPECT_TRUE(errors & raster::tifferror::kDataLost);
    EXPECT_EQ(interpreter.rejectReason(), "TIFF: damaged data in strip 0 at row " + std::to_string(kHeight));
    for (const auto& page : sink.pages)
        EXPECT_EQ(page.bands, 0u);
    EXPECT_EQ(sink.planesLive, 0);
}

// Resolution and orientation written with tiffset reach the scale factors, the size message and
// the orientation codes.
TEST_F(TiffImages, ResolutionAndOrientationFromTiffset)
{
    struct Case {
        const char* tags;
        int support;
        float factor;
        uint16_t rotation, mirror;
    };
    const Case cases[] = {
        { "-s 282 300 -s 283 300 -s 296 2", 0, 2.0f, 0, 0 },
        { "-s 282 118 -s 283 118 -s 296 3", 0, 600.0f / 118.0f / 2.54f, 0, 0 },
        { "-s 282 600 -s 283 600 -s 274 6", 1, 1.0f, 3, 0 },
        { "-s 282 600 -s 283 600 -s 274 2", 1, 1.0f, 2, 63 },
        { "-s 282 600 -s 283 600 -s 274 6", 0, 1.0f, 0, 0 },
    };
    for (const Case& c : cases) {
        const fs::path f = tiffcp("-c g4", "res.tif");
        setTags(c.tags, f);
        raster::MemorySink sink;
        raster::TiffSettings settings;
        settings.deviceX = settings.deviceY = 600;
        settings.supportOrientation = c.support;
        runChunked(readBytes(f.string()), 0, sink, settings);
        ASSERT_EQ(sink.pages.size(), 1u) << c.tags;
        ASSERT_EQ(sink.sizes.size(), 1u) << c.tags;
        const bool turned = c.rotation == 1 || c.rotation == 3;
        const int32_t l = int32_t(std::ceil(kHeight * c.factor)), w = int32_t(std::ceil(kWidth * c.factor));
        // The page's length, then its width (turned: the image's rows run down the page).
        EXPECT_EQ(sink.sizes[0], std::make_pair(turned ? w : l, turned ? l : w)) << c.tags;
        EXPECT_EQ(sink.pages[0].x1, int32_t(std::lround(kHeight * c.factor))) << c.tags;
        EXPECT_EQ(sink.pages[0].y1, int32_t(std::lround(kWidth * c.factor))) << c.tags;
        const std::vector<std::pair<uint16_t, uint16_t>> turns
            = (c.rotation || c.mirror) ? std::vector<std::pair<uint16_t, uint16_t>> { { c.rotation, c.mirror } }
                                       : std::vector<std::pair<uint16_t, uint16_t>> {};
        EXPECT_EQ(sink.orientations, turns) << c.tags;
        // The pixels are not turned here: the automate's sink turns the bands.
        EXPECT_TRUE(sink.pages[0].planes[0] == source) << c.tags;
    }
}

// Codings and layouts that are not printed are refused with the error that says why, and the
// next page of the file still prints.
TEST_F(TiffImages, RefusedImagesReportTheirCause)
{
    struct Case {
        const char* options;
        const char* tags;
        uint32_t error;
    };
    const Case cases[] = {
        { "-c zip", "", raster::tifferror::kUnsupported },
        { "-c none", "-s 284 2", raster::tifferror::kUnsupported },
        { "-c none", "-s 262 3", raster::tifferror::kInvalid }, // palette without a colour map
        { "-c none", "-s 262 2", raster::tifferror::kCombination },
    };
    for (const Case& c : cases) {
        const fs::path bad = tiffcp(c.options, "bad.tif");
        setTags(c.tags, bad);
        // The refused file, then a good one in the same section.
        auto bytes = readBytes(bad.string());
        const auto good = readBytes(tiffcp("-c g4", "good.tif").string());
        bytes.insert(bytes.end(), good.begin(), good.end());
        raster::MemorySink sink;
        uint32_t errors = 0;
        {
            raster::TiffInterpreter interpreter(std::make_unique<raster::BufferByteStream>(bytes.data(), bytes.size()), sink);
            for (int i = 0; i < 100; ++i) {
                const uint32_t s = interpreter.run();
                errors |= interpreter.errors();
                if (s & raster::tiffstatus::kMoreData)
                    break;
            }
        }
        EXPECT_EQ(errors, c.error) << c.options << " " << c.tags;
        ASSERT_EQ(sink.pages.size(), 1u) << c.options << " " << c.tags;
        EXPECT_TRUE(sink.pages[0].planes[0] == source);
    }
}

} // namespace

namespace {

// A fixed run of the fuzz entry over mutated files of several codings: no crash, no leak, no
// endless loop (the libFuzzer target explores further).
TEST_F(TiffImages, FuzzSmoke)
{
    std::vector<std::vector<uint8_t>> seeds;
    for (const char* options : { "-c g4 -t -w 32 -l 32", "-c lzw -r 5 -B", "-c g3:2d -r 50", "-c packbits -r 3" })
        seeds.push_back(readBytes(tiffcp(options, "seed.tif").string()));
    const fs::path palette = root.path() / "palette.tif";
    sh("convert " + q(rgbFile()) + " -colors 16 -type Palette -compress none " + q(palette));
    seeds.push_back(readBytes(palette.string()));
    std::mt19937 rng(1234);
    for (const auto& seed : seeds) {
        raster::fuzzTiff(seed.data(), seed.size());
        for (int round = 0; round < 150; ++round) {
            std::vector<uint8_t> m = seed;
            const int edits = 1 + int(rng() % 6);
            for (int e = 0; e < edits; ++e) {
                const size_t at = rng() % m.size();
                switch (rng() % 4) {
                case 0: m[at] ^= uint8_t(1u << (rng() % 8)); break;
                case 1: m[at] = uint8_t(rng()); break;
                case 2: m.resize(std::max<size_t>(at, 1)); break;
                default: m[at] = 0xFF; break;
                }
            }
            raster::fuzzTiff(m.data(), m.size());
        }
    }
}

} // namespace
