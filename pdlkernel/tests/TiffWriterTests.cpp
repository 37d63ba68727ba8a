/*
 * Tests the TIFF writer by having libtiff's tools read its files and by checking directory bytes
 * directly. Most tests make pages with pageOf, send them through writePage, which makes the
 * writer's calls in their required order, and then examine the saved file. Pixel checks convert
 * the result to a plain uncompressed TIFF with tiffcp, then compare it with a reference file or
 * with values computed from the source planes. Layout checks follow the offsets from header to
 * directory and rely on a directory always taking 366 bytes. Refusal tests call the writer
 * themselves, to see which step returns which error code.
 */
#include "TiffTestFiles.h"
#include "generator/TiffWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

using namespace pktest;

// libtiff warns about every tag it does not know; the private tags 50215-50221 are expected.
std::string unexpectedWarnings(const std::string& output)
{
    std::string rest;
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        // A last line without a line break is still examined; start then moves past the end and
        // the loop stops.
        if (end == std::string::npos)
            end = output.size();
        const std::string line = output.substr(start, end - start);
        // Matched by the leading digits, so the whole range 50200 to 50299 counts as private here.
        // Lines without the word Warning are dropped; errors have to be caught through the tool's
        // exit status.
        const bool privateTag = line.find("Unknown field with tag 502") != std::string::npos;
        if (line.find("Warning") != std::string::npos && !privateTag)
            rest += line + "\n";
        start = end + 1;
    }
    return rest;
}

struct Page {
    uint32_t width, height;
    std::vector<uint8_t> rows; // stride (bits * width + 7) / 8
    uint32_t stride;
};

Page pageOf(uint32_t width, uint32_t height, uint32_t bitsPerPixel, uint32_t seed)
{
    // Rows are rounded up to whole bytes: 300 pixels take 38 bytes at 1 bit and 900 at 24 bits.
    Page p { width, height, {}, (width * bitsPerPixel + 7) / 8 };
    if (bitsPerPixel == 1) {
        p.rows = bilevelPage(width, height, seed);
        return p;
    }
    std::mt19937 rng(seed);
    p.rows.resize(size_t(p.stride) * height);
    // Blocks of 50 bytes alternate between a slow ramp, each value three times over, and noise.
    // Bytes 0 to 49 run from 0 to 16 and bytes 50 to 99 are random, so a coder meets both repeats
    // and data that hardly compresses.
    for (size_t i = 0; i < p.rows.size(); ++i)
        p.rows[i] = (i / 50) % 2 ? static_cast<uint8_t>(rng()) : static_cast<uint8_t>(i / 3);
    return p;
}

// Writes the page with the writer, chunk by chunk as the organisation asks.
uint32_t writePage(const std::string& path, const qz::TiffDocumentSettings& doc, const qz::TiffImageSettings& image,
    const std::vector<const Page*>& planes, uint32_t chunk)
{
    // The stream is declared before the writer and so outlives it. Both are gone when the function
    // returns, so the caller can read a closed file.
    std::ofstream out(path, std::ios::binary);
    qz::PDLG_TIFFDocumentWriter writer;
    // The first step that returns a nonzero code ends the sequence, and that code goes to the
    // caller.
    uint32_t r = writer.prepareFile(doc, out);
    if (r)
        return r;
    // beginImage is told the length of the first chunk in advance. The caller's settings stay
    // unchanged, and a chunk longer than the image is cut to the image's length.
    qz::TiffImageSettings first = image;
    first.stripLength = std::min(chunk, image.length);
    if ((r = writer.beginImage(first)))
        return r;
    for (uint32_t y = 0; y < image.length; y += chunk) {
        // The last chunk holds what is left: 200 rows in chunks of 64 give 64, 64, 64 and 8.
        const uint32_t n = std::min(chunk, image.length - y);
        // Planes that are not supplied stay null, which is how a three-plane image tells the
        // writer that there is no black plane. There is room for four at most.
        const uint8_t* p[4] = {};
        for (size_t k = 0; k < planes.size(); ++k)
            p[k] = planes[k]->rows.data() + size_t(y) * planes[k]->stride;
        if ((r = writer.writeLines(n, p)))
            return r;
    }
    if ((r = writer.endImage()))
        return r;
    return writer.endDocument();
}

std::string reference(const std::string& dir, const Page& page, uint16_t bits, uint16_t samples, uint16_t photometric)
{
    // Made by the tests' own small TIFF code, not by the writer under test, so an error in the
    // writer cannot appear on both sides of the comparison.
    TiffImage ref;
    ref.width = page.width;
    ref.height = page.height;
    ref.bitsPerSample = bits;
    ref.samplesPerPixel = samples;
    ref.photometric = photometric;
    ref.data = page.rows;
    writeTiff(dir + "/ref.tif", ref);
    return dir + "/ref.tif";
}

// One combination of layout, coding, byte order and colour. The depth is per sample, so colour
// mode 2 with depth 8 means 24 bits per pixel.
struct WriterCase {
    const char* name;
    uint32_t organisation;
    int compression;
    uint32_t byteOrder;
    bool directoryAhead;
    int colorMode;
    uint32_t depth;
};

class TiffWriterFiles : public testing::TestWithParam<WriterCase> { };

// libtiff reads the files without a warning and decodes them to the pixels written.
TEST_P(TiffWriterFiles, LibtiffReadsThePixels)
{
    const WriterCase& c = GetParam();
    const uint32_t bits = c.colorMode == 2 ? 24 : c.depth;
    const Page page = pageOf(300, 200, bits, 17);
    qz::TiffDocumentSettings doc;
    doc.byteOrder = c.byteOrder;
    doc.directoryAhead = c.directoryAhead;
    doc.imageOrganization = c.organisation;
    doc.stripLength = 64;
    // Strip and tile sizes are both set in every case; the organisation decides which of them
    // applies.
    doc.tileWidth = 128;
    doc.tileLength = 64;
    doc.scanTagVersion = 3;
    doc.scannerModel = "B&W Encoding";
    doc.scannerVersion = "QZ_C_RasterFile";
    doc.dateYear = 2026, doc.dateMonth = 12, doc.dateDay = 17, doc.timeHour = 9;
    qz::TiffImageSettings image;
    image.width = page.width;
    image.length = page.height;
    image.depth = c.depth;
    image.colorMode = c.colorMode;
    image.compression = c.compression;
    image.lzwPredictor = c.compression == 3 && bits == 8 ? 1 : 0;
    const std::string dir = tempDir();
    // For one strip the rows may arrive in any portions, and 37 makes the last portion 15 rows.
    // For strips and tiles a chunk has to be one full strip or one row of tiles, here 64.
    const uint32_t chunk = c.organisation == 0 ? 37 : 64;
    ASSERT_EQ(writePage(dir + "/out.tif", doc, image, { &page }, chunk), 0u);

    // The -D option makes tiffinfo decode all image data, so a damaged strip shows up here and not
    // just a bad tag.
    const auto [infoStatus, info] = run("tiffinfo -D " + dir + "/out.tif");
    EXPECT_EQ(infoStatus, 0) << info;
    EXPECT_EQ(unexpectedWarnings(info), "");
    EXPECT_NE(info.find("QZ_C_RasterFile"), std::string::npos) << info;
    const uint16_t photometric = c.colorMode == 2 ? 2 : 0;
    // tiffcmp compares tags as well as pixels, so the reference needs the same bits, samples and
    // photometric value as the file under test.
    const std::string ref = reference(dir, page, static_cast<uint16_t>(c.colorMode == 2 ? 8 : c.depth),
        static_cast<uint16_t>(c.colorMode == 2 ? 3 : 1), photometric);
    // All 200 rows go into one uncompressed strip, the layout the reference has.
    const auto [cpStatus, cpOut] = run("tiffcp -c none -r 200 " + dir + "/out.tif " + dir + "/plain.tif");
    ASSERT_EQ(cpStatus, 0) << cpOut;
    const auto [cmpStatus, cmpOut] = run("tiffcmp " + ref + " " + dir + "/plain.tif");
    EXPECT_EQ(cmpStatus, 0) << cmpOut;
}

// The compression numbers are the writer's own codes, not TIFF's Compression values: LZW is 3 here
// but 5 in a file. The cases mix byte order and directory position with the codings instead of
// trying every combination.
const WriterCase kWriterCases[] = {
    { "strips_none_II", 1, 0, 0, false, 0, 1 },
    { "strips_g3_MM", 1, 1, 1, false, 0, 1 },
    { "strips_g4_ahead", 1, 2, 0, true, 0, 1 },
    { "one_strip_lzw", 0, 3, 0, false, 0, 8 },
    { "tiles_packbits_MM_ahead", 2, 4, 1, true, 0, 8 },
    { "tiles_zlib", 2, 5, 0, false, 0, 1 },
    { "tiles_rle", 2, 7, 0, false, 0, 1 },
    { "strips_rgb_lzw_predictor", 1, 3, 1, false, 2, 8 },
};

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, TiffWriterFiles, testing::ValuesIn(kWriterCases),
    [](const testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

// The raster-file component's layout: three or four 1-bit planes become a 16-colour palette image.
TEST(TiffWriter, CmykPlanesBecomePaletteNibbles)
{
    // Four seeds give four different planes, so a swapped or repeated plane changes the expected
    // nibbles.
    const Page c = pageOf(64, 32, 1, 1), m = pageOf(64, 32, 1, 2), y = pageOf(64, 32, 1, 3), k = pageOf(64, 32, 1, 4);
    for (bool fourPlanes : { false, true }) {
        qz::TiffDocumentSettings doc;
        doc.imageOrganization = 2;
        // One tile spans the width and two fill the height, so each chunk of 16 rows completes one
        // tile.
        doc.tileWidth = 64;
        doc.tileLength = 16;
        qz::TiffImageSettings image;
        image.width = 64;
        image.length = 32;
        image.colorMode = 4;
        image.interleaving = 1;
        const std::string dir = tempDir();
        std::vector<const Page*> planes = { &c, &m, &y };
        if (fourPlanes)
            planes.push_back(&k);
        ASSERT_EQ(writePage(dir + "/cmyk.tif", doc, image, planes, 16), 0u);
        const auto [s, info] = run("tiffinfo -D " + dir + "/cmyk.tif");
        EXPECT_EQ(unexpectedWarnings(info), "");
        EXPECT_NE(info.find("palette"), std::string::npos) << info;
        // One uncompressed strip lets the test read the palette indexes straight from pieces[0],
        // 32 bytes per row.
        auto [s2, o2] = run("tiffcp -c none -s -r 32 " + dir + "/cmyk.tif " + dir + "/plain.tif");
        ASSERT_EQ(s2, 0) << o2;
        const TiffRead plain = readTiff(dir + "/plain.tif");
        ASSERT_EQ(plain.pieces.size(), 1u);
        const std::vector<uint8_t>& px = plain.pieces[0];
        for (uint32_t row = 0; row < 32; ++row)
            for (uint32_t x = 0; x < 64; ++x) {
                auto bit = [&](const Page& p) { return (p.rows[row * 8 + x / 8] >> (7 - x % 8)) & 1; };
                // With three planes, black is set where cyan, magenta and yellow all are; with
                // four it comes from its own plane.
                const int black = fourPlanes ? bit(k) : bit(c) & bit(m) & bit(y);
                // Black counts 8, cyan 4, magenta 2 and yellow 1. Cyan with yellow gives 5; all
                // three colours without a black plane give 15, because black is then derived as
                // well.
                const int expected = black * 8 + bit(c) * 4 + bit(m) * 2 + bit(y);
                // Two pixels share a byte and the even one is in the high half: x = 5 is the low
                // nibble of byte 2 in its row.
                const int got = (px[row * 32 + x / 2] >> (x % 2 ? 0 : 4)) & 0xF;
                ASSERT_EQ(got, expected) << row << "," << x;
            }
    }
}

TEST(TiffWriter, DirectoryLayoutAndPrivateTags)
{
    const Page page = pageOf(40, 10, 1, 5);
    qz::TiffDocumentSettings doc;
    doc.imageOrganization = 1;
    doc.stripLength = 10;
    doc.scanTagVersion = 2;
    doc.printerProfile = 1;
    doc.originalType = 512;
    qz::TiffImageSettings image;
    image.width = 40;
    image.length = 10;
    const std::string dir = tempDir();
    ASSERT_EQ(writePage(dir + "/t.tif", doc, image, { &page }, 10), 0u);
    const std::vector<uint8_t> file = readFile(dir + "/t.tif");
    ASSERT_GE(file.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t> { 0x49, 0x49, 0x2A, 0x00 }));
    const uint32_t ifd = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    const uint32_t entries = file[ifd] | file[ifd + 1] << 8;
    // Next-IFD offset, then zero bytes up to 30 slots; the IFD is the file's last 366 bytes.
    EXPECT_EQ(file.size(), ifd + 366u);
    // A directory has room for 30 entries: 2 + 30 * 12 + 4 = 366 bytes. The next offset follows
    // the last used entry directly, so unused slots lie after it; with 20 entries the zeros would
    // run from byte 246 to byte 365.
    for (size_t i = ifd + 2 + 12 * entries + 4; i < file.size(); ++i)
        ASSERT_EQ(file[i], 0) << i;
    // The directory's own data follows the one strip (header, then 10 rows of 5 bytes): its bits
    // per sample (1), then the X resolution 300/1 that the XResolution entry points to.
    const size_t dataStart = 8 + 5 * 10;
    const auto at32
        = [&](size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24; };
    EXPECT_EQ(file[dataStart] | file[dataStart + 1] << 8, 1);
    // A RATIONAL is two LONGs, numerator first. It follows the 2-byte bits-per-sample value
    // without padding.
    EXPECT_EQ(at32(dataStart + 2), 300u);
    EXPECT_EQ(at32(dataStart + 6), 1u);

    // tiffdump prints the count and then the value in angle brackets. The Make text and the
    // DateTime are written although the test sets neither: the date is all zeros, 19 characters
    // and a terminator.
    const auto [s, dump] = run("tiffdump " + dir + "/t.tif");
    EXPECT_NE(dump.find("50218 (0xc42a) LONG (4) 1<100001>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("50219 (0xc42b) LONG (4) 1<2>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Make (271) ASCII (2) 4<Qel\\0>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("DateTime (306) ASCII (2) 20<0000:00:00 00:00:00\\0>"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Photometric (262) SHORT (3) 1<0>"), std::string::npos) << dump;
}

// The halftone method names the thresholding and its cell; images the writer cannot make fail
// before any data: CMYK that is not plane-separated 1-bit, compression 10, a missing colour plane.
TEST(TiffWriter, HalftoneTagsAndRefusedImages)
{
    const Page page = pageOf(32, 16, 1, 5);
    struct Row {
        int method;
        // The double h is TIFF's own spelling and what tiffdump prints, so the search text below
        // depends on it.
        const char* threshholding;
        const char* cell; // CellWidth and CellLength, or null when absent
    };
    // Methods 0 and 4 write none of the three tags, method 1 writes only the thresholding, and
    // methods 2 and 3 add a square cell of 4 or 8.
    for (const Row& r : { Row { 0, nullptr, nullptr }, Row { 1, "1<3>", nullptr }, Row { 2, "1<2>", "1<4>" },
             Row { 3, "1<2>", "1<8>" }, Row { 4, nullptr, nullptr } }) {
        qz::TiffDocumentSettings doc;
        doc.scanTagVersion = 1;
        doc.halftoneMethod = r.method;
        qz::TiffImageSettings image;
        image.width = 32;
        image.length = 16;
        const std::string dir = tempDir();
        ASSERT_EQ(writePage(dir + "/h.tif", doc, image, { &page }, 16), 0u);
        const auto [s, dump] = run("tiffdump " + dir + "/h.tif");
        const size_t t = dump.find("Threshholding (263) SHORT (3) ");
        const size_t w = dump.find("CellWidth (264) SHORT (3) ");
        const size_t l = dump.find("CellLength (265) SHORT (3) ");
        if (r.threshholding) {
            ASSERT_NE(t, std::string::npos) << r.method << dump;
            // 30 is the length of the text searched for, so the four characters after it are count
            // and value, such as 1<3>. The offsets 26 and 27 below work the same way; a changed
            // search text needs a changed offset.
            EXPECT_EQ(dump.substr(t + 30, 4), r.threshholding) << r.method;
        } else {
            EXPECT_EQ(t, std::string::npos) << r.method << dump;
        }
        if (r.cell) {
            ASSERT_NE(w, std::string::npos) << r.method << dump;
            ASSERT_NE(l, std::string::npos) << r.method << dump;
            EXPECT_EQ(dump.substr(w + 26, 4), r.cell) << r.method;
            EXPECT_EQ(dump.substr(l + 27, 4), r.cell) << r.method;
        } else {
            EXPECT_EQ(w, std::string::npos) << r.method << dump;
            EXPECT_EQ(l, std::string::npos) << r.method << dump;
        }
    }

    qz::TiffDocumentSettings doc;
    qz::TiffImageSettings cmyk;
    cmyk.width = 32;
    cmyk.length = 16;
    cmyk.colorMode = 4;
    cmyk.interleaving = 1;
    // Each pair breaks one condition and keeps the other: one-bit data without plane separation,
    // then separated planes with 8 bits.
    for (const auto& [interleaving, depth] : { std::pair { 0, 1u }, std::pair { 1, 8u } }) {
        std::ostringstream sink;
        qz::PDLG_TIFFDocumentWriter writer;
        ASSERT_EQ(writer.prepareFile(doc, sink), 0u);
        qz::TiffImageSettings bad = cmyk;
        bad.interleaving = interleaving;
        bad.depth = depth;
        EXPECT_EQ(writer.beginImage(bad), qz::kTiffGeometry) << interleaving << " " << depth;
    }
    {
        std::ostringstream sink;
        qz::PDLG_TIFFDocumentWriter writer;
        ASSERT_EQ(writer.prepareFile(doc, sink), 0u);
        ASSERT_EQ(writer.beginImage(cmyk), 0u);
        // The second plane is the missing one that counts. The null in fourth place is allowed,
        // since CMYK may come as three planes.
        const uint8_t* planes[4] = { page.rows.data(), nullptr, page.rows.data(), nullptr };
        EXPECT_EQ(writer.writeLines(16, planes), qz::kTiffMissingPlane);
    }
    {
        std::ostringstream sink;
        qz::PDLG_TIFFDocumentWriter writer;
        ASSERT_EQ(writer.prepareFile(doc, sink), 0u);
        qz::TiffImageSettings image;
        image.width = 32;
        image.length = 16;
        image.compression = 10;
        // A compression code the writer does not take is reported with the no-memory code, not as
        // a geometry error.
        EXPECT_EQ(writer.beginImage(image), qz::kTiffNoMemory);
    }
}

TEST(TiffWriter, RefusesLayoutsThatDoNotFit)
{
    const Page page = pageOf(300, 200, 1, 5);
    qz::TiffImageSettings image;
    image.width = 300;
    image.length = 200;
    std::ostringstream sink;
    qz::PDLG_TIFFDocumentWriter writer;
    qz::TiffDocumentSettings doc;
    doc.byteOrder = 2;
    // The byte order is checked in prepareFile. The same writer can then be prepared again with
    // corrected settings, as the next step does.
    EXPECT_EQ(writer.prepareFile(doc, sink), qz::kTiffAttributeError);

    doc.byteOrder = 0;
    doc.imageOrganization = 2;
    doc.tileWidth = 100;
    doc.tileLength = 64;
    // prepareFile accepts the tile size; the refusal comes from beginImage. TIFF wants tile sides
    // in multiples of 16, which 64 is and 100 is not.
    ASSERT_EQ(writer.prepareFile(doc, sink), 0u);
    EXPECT_EQ(writer.beginImage(image), qz::kTiffGeometry);

    std::ostringstream sink2;
    qz::PDLG_TIFFDocumentWriter strips;
    doc.imageOrganization = 1;
    doc.stripLength = 64;
    ASSERT_EQ(strips.prepareFile(doc, sink2), 0u);
    // The image's first chunk must be one strip of the document's length.
    for (uint32_t lines : { 0u, 32u, 200u }) {
        image.stripLength = lines;
        EXPECT_EQ(strips.beginImage(image), qz::kTiffGeometry) << lines;
    }
    image.stripLength = 64;
    ASSERT_EQ(strips.beginImage(image), 0u);
    const uint8_t* p[1] = { page.rows.data() };
    EXPECT_EQ(strips.writeLines(64, p), 0u);
    // After the first strip 136 rows remain, so 32 is neither a full strip nor the rest of the
    // image. Only the final 8 rows (200 - 3 * 64) could come as a short strip. The pointer stays
    // the same because just the row count matters here.
    EXPECT_EQ(strips.writeLines(32, p), qz::kTiffGeometry); // only the last strip may be shorter
    EXPECT_EQ(strips.writeLines(65, p), qz::kTiffGeometry);
}

TEST(TiffWriter, MoreThanThirtyDueTagsDropOptionalTexts)
{
    const Page page = pageOf(32, 16, 8, 5);
    qz::TiffDocumentSettings doc;
    doc.imageOrganization = 2;
    doc.tileWidth = 16;
    doc.tileLength = 16;
    doc.scanTagVersion = 3;
    doc.halftoneMethod = 2;
    // All the optional texts are set, to push the number of due tags over the 30 slots a directory
    // has.
    doc.scannerManufacturer = "Maker";
    doc.scannerModel = "Model name";
    doc.scannerVersion = "Version";
    doc.targetPrinter = "Target printer";
    doc.artist = "Artist name";
    doc.hostComputer = "Host computer";
    doc.jobDescription = "A job description";
    doc.applicationSelector = "Selector";
    doc.identificationNumber = "1234567890";
    doc.mediaMaterial = "Paper";
    qz::TiffImageSettings image;
    image.width = 32;
    image.length = 16;
    image.depth = 8;
    image.colorMode = 3;
    image.compression = 3;
    image.lzwPredictor = 1;
    // 256 palette entries of three bytes each, as 8-bit pixels need.
    image.palette.assign(3 * 256, 7);
    const std::string dir = tempDir();
    ASSERT_EQ(writePage(dir + "/many.tif", doc, image, { &page }, 16), 0u);
    const auto [s, info] = run("tiffinfo -D " + dir + "/many.tif");
    EXPECT_EQ(s, 0) << info;
    EXPECT_EQ(unexpectedWarnings(info), "");
    // 33 tags are due; the last three optional texts give way.
    const std::vector<uint8_t> file = readFile(dir + "/many.tif");
    const uint32_t ifd = file[4] | file[5] << 8 | file[6] << 16 | uint32_t(file[7]) << 24;
    EXPECT_EQ(file[ifd] | file[ifd + 1] << 8, 30);
    const auto [s2, dump] = run("tiffdump " + dir + "/many.tif");
    // Which tags survive matters as much as the count: the private text 50215 and the tile offsets
    // needed to find the pixels stay, while 50220 is dropped.
    EXPECT_NE(dump.find("50215 (0xc427) ASCII"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("50220 (0xc42c)"), std::string::npos) << dump;
    EXPECT_NE(dump.find("TileOffsets"), std::string::npos) << dump;
}

} // namespace

namespace {

using namespace pktest;

// Does not check the position, so the tests assert that a directory fits in the file before
// reading through it.
uint32_t le32(const std::vector<uint8_t>& f, size_t at)
{
    return f[at] | f[at + 1] << 8 | f[at + 2] << 16 | uint32_t(f[at + 3]) << 24;
}

struct ChainCase {
    const char* name;
    bool directoryAhead;
    bool headerAtEnd;
};

class TiffWriterChain : public testing::TestWithParam<ChainCase> { };

// Two images in one file: the header points to the first image's directory, which points to the
// second; behind the data the second directory comes first in the file. With the header at the
// end, the start holds the placeholder header and the mark, and the file ends in the real header.
TEST_P(TiffWriterChain, TwoImagesChainInCreationOrder)
{
    const ChainCase& c = GetParam();
    // The two widths differ so that the first entry of a directory tells which image it belongs
    // to. Depth and compression differ too, so settings kept from the first image would show in
    // the second.
    const Page first = pageOf(64, 16, 1, 3), second = pageOf(48, 24, 8, 4);
    qz::TiffDocumentSettings doc;
    doc.directoryAhead = c.directoryAhead;
    doc.headerAtEnd = c.headerAtEnd;
    const std::string dir = tempDir();
    const std::string path = dir + "/two.tif";
    {
        std::ofstream out(path, std::ios::binary);
        qz::PDLG_TIFFDocumentWriter writer;
        ASSERT_EQ(writer.prepareFile(doc, out), 0u);
        for (const Page* p : { &first, &second }) {
            qz::TiffImageSettings image;
            image.width = p->width;
            image.length = p->height;
            image.depth = p == &first ? 1 : 8;
            image.compression = p == &first ? 2 : 4;
            ASSERT_EQ(writer.beginImage(image), 0u);
            const uint8_t* planes[1] = { p->rows.data() };
            ASSERT_EQ(writer.writeLines(p->height, planes), 0u);
            ASSERT_EQ(writer.endImage(), 0u);
        }
        // Called once after both images, while prepareFile also ran once: only the begin, write
        // and end steps repeat per image.
        ASSERT_EQ(writer.endDocument(), 0u);
    }
    const std::vector<uint8_t> file = readFile(path);
    // 24 bytes are the least a file with its header at the end can have: placeholder, mark and
    // real header take 8 each.
    ASSERT_GE(file.size(), 24u);
    const size_t header = c.headerAtEnd ? file.size() - 8 : 0;
    if (c.headerAtEnd) {
        EXPECT_EQ(std::vector<uint8_t>(file.begin() + 8, file.begin() + 16), bytesOf({ 'Q', 'e', 'l', 0, 1, 0, 1, 0 }));
        if (!c.directoryAhead) { // the placeholder at the start was never rewritten
            EXPECT_EQ(le32(file, 4), 0u);
        }
    }
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + header, file.begin() + header + 4), bytesOf({ 0x49, 0x49, 0x2A, 0 }));
    const uint32_t ifd1 = le32(file, header + 4);
    // Written with + 1 on the right so that a directory ending exactly at the end of the file
    // still passes.
    ASSERT_LT(ifd1 + 366u, file.size() + 1);
    const uint32_t n1 = file[ifd1] | file[ifd1 + 1] << 8;
    // The link to the next directory comes right after the entries in use, so its position depends
    // on their number and not on the 30 slots.
    const uint32_t ifd2 = le32(file, ifd1 + 2 + 12 * n1);
    ASSERT_NE(ifd2, 0u);
    ASSERT_LT(ifd2 + 366u, file.size() + 1);
    const uint32_t n2 = file[ifd2] | file[ifd2 + 1] << 8;
    // The second directory closes the chain with 0.
    EXPECT_EQ(le32(file, ifd2 + 2 + 12 * n2), 0u);
    EXPECT_EQ(ifd2 < ifd1, !c.directoryAhead);
    // First entry ImageWidth: the chain is in creation order.
    EXPECT_EQ(le32(file, ifd1 + 2 + 8), 64u);
    EXPECT_EQ(le32(file, ifd2 + 2 + 8), 48u);

    // libtiff looks for the header at the start of a file, so the files with the header at the end
    // are checked by their bytes alone.
    if (!c.headerAtEnd) {
        const auto [s, info] = run("tiffinfo " + path);
        EXPECT_EQ(s, 0) << info;
        EXPECT_EQ(unexpectedWarnings(info), "");
        const auto [s2, cp] = run("tiffcp -c none " + path + " " + dir + "/plain.tif");
        ASSERT_EQ(s2, 0) << cp;
        // tiffinfo prints one width line per image, so the count shows that libtiff followed the
        // chain to both.
        const auto [s3, count] = run("tiffinfo " + dir + "/plain.tif | grep -c 'Image Width'");
        EXPECT_EQ(count, "2\n");
    }
}

const ChainCase kChainCases[] = {
    { "behind", false, false },
    { "ahead", true, false },
    { "behind_header_at_end", false, true },
    { "ahead_header_at_end", true, true },
};

INSTANTIATE_TEST_SUITE_P(Chains, TiffWriterChain, testing::ValuesIn(kChainCases),
    [](const testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

// A 4-bit palette image: 16 colour-map entries, all reds, then greens, then blues, each byte b as
// b * 257; libtiff expands it to the palette's colours.
TEST(TiffWriter, PaletteImageColourMap)
{
    const Page page = pageOf(32, 8, 4, 9);
    qz::TiffDocumentSettings doc;
    qz::TiffImageSettings image;
    image.width = 32;
    image.length = 8;
    image.depth = 4;
    image.colorMode = 3;
    // The palette goes in as red, green and blue per colour, though the file keeps each channel
    // together. The three channels run differently, so a mix-up of order or channel shows in the
    // numbers below.
    for (int i = 0; i < 16; ++i)
        image.palette.insert(image.palette.end(), { uint8_t(i * 16), uint8_t(255 - i), uint8_t(i) });
    const std::string dir = tempDir();
    ASSERT_EQ(writePage(dir + "/pal.tif", doc, image, { &page }, 8), 0u);
    const auto [s, info] = run("tiffinfo -D " + dir + "/pal.tif");
    EXPECT_EQ(s, 0) << info;
    EXPECT_EQ(unexpectedWarnings(info), "");
    EXPECT_NE(info.find("Photometric Interpretation: palette color"), std::string::npos) << info;
    const auto [s2, dump] = run("tiffdump " + dir + "/pal.tif");
    // 0*257 ... then green 255*257 = 65535.
    EXPECT_NE(dump.find("Colormap (320) SHORT (3) 48<0 4112 8224"), std::string::npos) << dump;
    const auto [s3, entries] = run("tiffinfo -c " + dir + "/pal.tif | grep -E '^ +(1|15):'");
    // Entry 1 is (16, 254, 1), which times 257 gives 4112, 65278 and 257. Entry 15 is (240, 240,
    // 15) and gives 61680, 61680 and 3855.
    EXPECT_NE(entries.find("1:  4112 65278   257"), std::string::npos) << entries;
    EXPECT_NE(entries.find("15: 61680 61680  3855"), std::string::npos) << entries;
}

} // namespace

namespace {

using namespace pktest;

// Two-dimensional G3 (CCITTK 2): T4Options says 2-D coding with fill bits, and libtiff decodes
// the strips to the page written, also when the last strip is short.
TEST(TiffWriter, TwoDimensionalG3StripsDecodeInLibtiff)
{
    for (uint32_t byteOrder : { 0u, 1u }) {
        const Page page = pageOf(1728, 100, 1, 23);
        qz::TiffDocumentSettings doc;
        doc.byteOrder = byteOrder;
        doc.imageOrganization = 1;
        // 100 rows make three strips of 32 and a last one of 4.
        doc.stripLength = 32;
        qz::TiffImageSettings image;
        image.width = page.width;
        image.length = page.height;
        image.compression = 1;
        image.ccittK = 2;
        const std::string dir = tempDir();
        ASSERT_EQ(writePage(dir + "/g3.tif", doc, image, { &page }, 32), 0u);
        const auto [s, dump] = run("tiffdump " + dir + "/g3.tif");
        // 5 is 1 for two-dimensional coding plus 4 for fill bits before the end-of-line codes.
        EXPECT_NE(dump.find("Group3Options (292) LONG (4) 1<5>"), std::string::npos) << dump;
        const auto [infoStatus, info] = run("tiffinfo -D " + dir + "/g3.tif");
        EXPECT_EQ(infoStatus, 0) << info;
        EXPECT_EQ(unexpectedWarnings(info), "");
        const std::string ref = reference(dir, page, 1, 1, 0);
        // The strips are joined into one of 100 rows to match the reference, so tiffcmp sees the
        // decoded pixels of all four.
        const auto [cpStatus, cpOut] = run("tiffcp -c none -r 100 " + dir + "/g3.tif " + dir + "/plain.tif");
        ASSERT_EQ(cpStatus, 0) << cpOut;
        const auto [cmpStatus, cmpOut] = run("tiffcmp " + ref + " " + dir + "/plain.tif");
        EXPECT_EQ(cmpStatus, 0) << cmpOut;
    }
}

} // namespace
