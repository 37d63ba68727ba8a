/*
 * Sends small images through writeDocument in the CALS (language 4), JFIF (5) and Sun raster (6)
 * formats, plus HP-GL/2 (2), and checks result codes and file bytes. The helpers build an
 * ImageSpec, fill its planes with a computed pattern and cut the written file or a tool's output
 * into comparable pieces. The read-back tests save the file and run djpeg, rasttopnm or
 * ImageMagick's convert on it, so those tools must be installed. The other tests look at header
 * fields, at refusals and at what a refused image leaves in the file. writeDocument answers the
 * file bytes together with one result per step, and index 2 is the step that adds the image.
 */
#include "TiffTestFiles.h"
#include "WriterTestSupport.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"
#include "generator/writers/PDLG_CALSWriters.h"
#include "generator/writers/PDLG_JFIFWriters.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using namespace pktest;

// Byte i lies in column i % stride of row i / stride and gets 2 * column + 3 * row, modulo 256.
// With stride 40, byte 41 is column 1 of row 1 and gets 5. A stride of 0 is allowed only with 0
// bytes, since the loop divides by it.
std::vector<uint8_t> gradient(size_t bytes, uint32_t stride)
{
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = static_cast<uint8_t>((i % stride) * 2 + (i / stride) * 3);
    return v;
}

// An image of colour mode `mode` and `depth` bits a pixel, width x height, rows `pitch` bytes
// apart (0 packed), handed on `perCall` lines at a time (0 all at once).
ImageSpec imageOf(int mode, uint8_t depth, uint32_t width, uint32_t height, uint32_t pitch, uint32_t perCall)
{
    // The planes stay empty here because their size depends on planeStride, which the caller asks
    // with the finished spec before filling them.
    return ImageSpec { .colorMode = mode,
        .width = width,
        .height = height,
        .depth = depth,
        .rowPitch = pitch,
        .linesPerCall = perCall,
        .planes = {} };
}

// The pixel bytes of a PNM produced by a tool (header of three lines, or two for PBM).
std::vector<uint8_t> pnmPixels(const std::string& pnm)
{
    // PBM has a magic line and a size line; PGM and PPM add a line with the maximum value. The
    // count holds only for headers without comment lines.
    const int headerLines = pnm.compare(0, 2, "P4") == 0 ? 2 : 3;
    size_t at = 0;
    for (int i = 0; i < headerLines; ++i)
        at = pnm.find('\n', at) + 1;
    return { pnm.begin() + static_cast<long>(at), pnm.end() };
}

// Returns the payload of the first APP15 segment without marker and length, or an empty string
// when the file has none. Callers that cut off the eight identifier bytes with substr(8) need a
// segment that is present, as substr throws past the end.
std::string marker15(const std::string& jpeg)
{
    // Compressed scan data cannot give a false hit, because JPEG puts a zero byte after an FF that
    // belongs to the data.
    const size_t at = jpeg.find("\xFF\xEF");
    if (at == std::string::npos)
        return {};
    // The segment length is big-endian and counts its own two bytes but not the marker. Length
    // bytes 00 0A therefore mean 8 payload bytes, starting 4 bytes after the FF.
    const size_t length = (uint8_t(jpeg[at + 2]) << 8) | uint8_t(jpeg[at + 3]);
    return jpeg.substr(at + 4, length - 2);
}

TEST(JfifWriter, GreyAndRgbImagesOpenInDjpeg)
{
    struct Row {
        int mode;
        uint8_t depth;
        uint32_t width, height, pitch, perCall;
    };
    // The call sizes cover a short last call (30 lines by 7 leave 2), the whole image in one call
    // (17 of 17) and 24-byte rows with 4 bytes of padding after 20 pixels. In these sizes the ramp
    // stays below 256, so it has no sharp wrap that JPEG would blur beyond the tolerance below.
    const Row rows[] = { { 1, 8, 40, 30, 0, 7 }, { 2, 24, 33, 17, 0, 17 }, { 1, 8, 20, 9, 24, 4 } };
    for (const Row& row : rows) {
        ImageSpec image = imageOf(row.mode, row.depth, row.width, row.height, row.pitch, row.perCall);
        // A fractional resolution shows how the writer brings it to the whole number JFIF stores:
        // the density is expected as 150, cut and not rounded to 151.
        image.xres = 150.7;
        image.yres = 300;
        image.quality = 95;
        image.compression = 6;
        const uint32_t stride = planeStride(image);
        image.planes[0] = gradient(size_t(stride) * row.height, stride);
        const std::vector<uint8_t> source = image.planes[0];
        const Written w = writeDocument(5, {}, { image }, [](QZ_PDLGenerator& g) {
            QZ_Attribute model("ScanTagScannerModel", std::string("Model 7"));
            g.setAttribute(model);
        });
        for (uint32_t r : w.results)
            EXPECT_EQ(r, 0u);
        const std::string path = writeTemp("image.jpg", w.bytes);
        const auto [status, verbose] = run("djpeg -verbose -outfile /dev/null " + path);
        EXPECT_EQ(status, 0) << verbose;
        // The last number djpeg prints is the JFIF density unit, where 1 means dots per inch.
        EXPECT_NE(verbose.find("density 150x300  1"), std::string::npos) << verbose;
        EXPECT_NE(verbose.find("height=" + std::to_string(row.height)), std::string::npos) << verbose;
        EXPECT_NE(verbose.find("Miscellaneous marker 0xef"), std::string::npos) << verbose;
        const std::string tags = marker15(w.bytes);
        // The explicit length 8 makes the closing zero byte part of the comparison; without it the
        // string would end at the zero.
        EXPECT_EQ(tags.substr(0, 8), std::string("QEL-PLT\0", 8));
        // A tag line is name, type, count and value; for a string the count is its length, here 7
        // for "Model 7".
        EXPECT_NE(tags.find("ScanTagScannerModel:String:7:Model 7\n"), std::string::npos);

        const auto [s2, pnm] = run("djpeg -pnm " + path);
        const std::vector<uint8_t> pixels = pnmPixels(pnm);
        const uint32_t rowBytes = row.width * (row.mode == 1 ? 1 : 3);
        // Must stop the test on a mismatch, because the loops below index the decoded pixels by
        // the expected size.
        ASSERT_EQ(pixels.size(), size_t(rowBytes) * row.height);
        int worst = 0;
        // Decoded rows are rowBytes apart and source rows stride bytes apart, so the source
        // padding is never compared. JPEG loses detail, hence the largest difference is tested
        // instead of equality.
        for (uint32_t y = 0; y < row.height; ++y)
            for (uint32_t x = 0; x < rowBytes; ++x)
                worst = std::max(worst, std::abs(int(pixels[y * rowBytes + x]) - int(source[y * stride + x])));
        EXPECT_LE(worst, 12) << row.mode; // quality 95 on a smooth ramp
    }
}

TEST(JfifWriter, DefaultScanTagsAndRefusedQuality)
{
    ImageSpec image;
    image.colorMode = 1;
    image.depth = 8;
    image.width = image.height = 8;
    image.compression = 6;
    image.planes[0].assign(64, 0x80);
    const Written w = writeDocument(5, {}, { image });
    // Skips the 8-byte identifier and compares the whole remaining tag text, so an added, missing
    // or reordered tag fails too. No scan tag is set here, which makes these the defaults: empty
    // strings have count 0, integers count 1.
    EXPECT_EQ(marker15(w.bytes).substr(8),
        "QelScanTagsVersion:Integer:1:2\nScanTagVersion:Integer:1:0\nScanTagScannerModel:String:0:\n"
        "ScanTagScannerVersion:String:0:\nScanTagOriginalType:Integer:1:0\nScanTagHalfToneMethod:Integer:1:0\n"
        "ScanTagPrinterProfile:Integer:1:1\nScanTagTargetPrinter:String:0:\nScanTagMediaMaterial:String:0:\n"
        "ScanTagQualityMode:Integer:1:0\n");

    // The writer is driven directly, without generator and page, to see its own answer. It points
    // to the buffer and the buffer to the stream, so they are declared in the order that destroys
    // the stream last.
    std::ostringstream out;
    PDLG_OutputBuffer buffer(&out);
    PDLG_JFIFImageWriter writer;
    writer.output = &buffer;
    QZ_Image qi;
    QZ_AttributeList a;
    a.addInt("ColorMode", 1, true);
    a.addUInt("Width", 8, true);
    a.addUInt("Length", 8, true);
    qi.setAttributes(a);
    QZ_CompressionSettings cs;
    // One above 100, the top of the usual JPEG quality scale.
    cs.jpegQuality = 101;
    EXPECT_EQ(writer.beginImage(qi, cs), 0xff000u);
    EXPECT_TRUE(out.str().empty());
    // Looks at the buffer as well as the stream, since bytes waiting in the buffer would not show
    // in the stream yet.
    EXPECT_EQ(buffer.fill(), 0u);
}

// Builds the exact file rasttopnm is expected to print, header included, so that a comparison
// covers size and kind as well as pixels.
std::string pnmOf(int mode, uint32_t width, uint32_t height, const std::vector<uint8_t>& pixels)
{
    const char* magic = mode == 0 ? "P4" : mode == 1 ? "P5" : "P6";
    std::string text = std::string(magic) + "\n" + std::to_string(width) + " " + std::to_string(height) + "\n";
    if (mode != 0)
        text += "255\n";
    return text + std::string(pixels.begin(), pixels.end());
}

TEST(SunRasterWriter, FilesReadBackByRasttopnm)
{
    struct Row {
        int mode;
        uint8_t depth;
        uint32_t width, height, pitch;
        // Stored bytes a line, rounded up to an even number: 17 bilevel pixels take 3 bytes and
        // are stored as 4, 3 RGB pixels take 9 and are stored as 10.
        uint32_t lineLength;
    };
    const Row rows[] = {
        { 0, 1, 17, 5, 0, 4 },  // 3-byte source lines, a zero byte added
        { 0, 1, 40, 3, 6, 6 },  // padded source lines
        { 1, 8, 5, 4, 0, 6 },   // grey with its colour map
        { 2, 24, 2, 3, 0, 6 },  // stored blue, green, red
        { 2, 24, 3, 2, 12, 10 }, // padded RGB lines
    };
    for (const Row& row : rows) {
        ImageSpec image = imageOf(row.mode, row.depth, row.width, row.height, row.pitch, 2);
        const uint32_t stride = planeStride(image);
        // The pattern repeats its columns after 7 bytes, not after a row, so the rows begin at
        // different points of it and a slipped row shows.
        image.planes[0] = gradient(size_t(stride) * row.height, 7);
        // The reference: the visible bytes of every row, unused bits of a bilevel row cleared.
        const uint32_t visible = row.mode == 0 ? (row.width + 7) / 8 : row.width * (row.mode == 1 ? 1 : 3);
        std::vector<uint8_t> expected;
        for (uint32_t y = 0; y < row.height; ++y)
            for (uint32_t x = 0; x < visible; ++x) {
                uint8_t b = image.planes[0][y * stride + x];
                // In the last byte of a bilevel row the bits after the width are cleared. For
                // width 17 one bit is in use and the mask is 0x80; for width 40 the remainder is 0
                // and the byte stays whole.
                if (row.mode == 0 && x + 1 == visible && row.width % 8)
                    b &= static_cast<uint8_t>(0xFF << (8 - row.width % 8));
                expected.push_back(b);
            }
        const Written w = writeDocument(6, {}, { image });
        for (uint32_t r : w.results)
            EXPECT_EQ(r, 0u);
        const std::string& f = w.bytes;
        const uint32_t depth = row.mode >= 2 ? 24 : row.depth;
        const uint32_t mapLength = row.mode == 1 ? 768 : 0;
        // Reads a big-endian 32-bit header word. The cast to uint8_t comes first because a plain
        // char may be signed and would spread its sign into the upper bytes.
        const auto be = [&](size_t at) {
            return uint32_t(uint8_t(f[at])) << 24 | uint32_t(uint8_t(f[at + 1])) << 16 | uint32_t(uint8_t(f[at + 2])) << 8
                | uint8_t(f[at + 3]);
        };
        // 32 header bytes, a map of 3 * 256 bytes for grey, then the lines. The grey row gives 32
        // + 768 + 6 * 4 = 824. Stops on a mismatch because the fields are read by offset next.
        ASSERT_EQ(f.size(), 32 + mapLength + row.lineLength * row.height);
        EXPECT_EQ(be(0), 0x59A66A95u);
        EXPECT_EQ(be(12), depth);
        EXPECT_EQ(be(16), row.lineLength * row.height);
        EXPECT_EQ(be(28), mapLength);
        if (row.mode == 0 && row.width == 17) {
            EXPECT_EQ(f[32 + 3], 0);
        }
        if (row.mode == 2) { // the first pixel is stored blue, green, red
            // The expected pixels are in red, green, blue order, so indices 2, 1, 0 give the
            // stored order. RGB has no colour map, hence the data begins right at 32.
            const std::string bgr { char(expected[2]), char(expected[1]), char(expected[0]) };
            EXPECT_EQ(f.substr(32, 3), bgr);
        }
        const std::string path = writeTemp("image.ras", f);
        const auto [status, pnm] = run("rasttopnm -quiet " + path);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(pnm, pnmOf(row.mode, row.width, row.height, expected)) << row.mode << " " << row.width;
    }
}

// Both images' lines stay in the file one after the other, while the single header ends up
// describing the second one.
TEST(SunRasterWriter, SecondImageRewritesTheHeader)
{
    ImageSpec first;
    first.colorMode = 1;
    first.depth = 8;
    first.width = 4;
    first.height = 2;
    first.planes[0] = bytesOf({ 1, 2, 3, 4, 5, 6, 7, 8 });
    ImageSpec second = first;
    second.height = 3;
    second.planes[0] = bytesOf({ 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 });
    const Written w = writeDocument(6, {}, { first, second });
    // 800 is the header with one grey map (32 + 768), so the map is not repeated for the second
    // image. Its 4-byte lines are even and need no padding.
    ASSERT_EQ(w.bytes.size(), 800u + 8 + 12);
    EXPECT_EQ(uint8_t(w.bytes[11]), 3); // height of the second image
    // Low byte of the data length: 3 lines of 4 bytes, without the 8 bytes of the first image.
    EXPECT_EQ(uint8_t(w.bytes[19]), 12);
    EXPECT_EQ(w.bytes.substr(800), std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14", 20));
}

TEST(SunRasterWriter, RefusedLayouts)
{
    ImageSpec palette;
    palette.colorMode = 3;
    palette.depth = 4;
    palette.width = palette.height = 2;
    palette.planes[0].assign(4, 1);
    EXPECT_EQ(writeDocument(6, {}, { palette }).results[2], 0x20000u); // the format takes no palette
    ImageSpec planar;
    planar.colorMode = 2;
    planar.depth = 24;
    planar.interleaving = 1;
    planar.width = planar.height = 2;
    for (int k = 0; k < 3; ++k)
        planar.planes[k].assign(4, 1);
    // Planar RGB has a colour mode that Sun raster takes, and its refusal carries a different bit
    // from the palette's.
    EXPECT_EQ(writeDocument(6, {}, { planar }).results[2], 0x80000000u);
}

std::string record(const std::string& file, int index) { return file.substr(size_t(index) * 128, 128); }

// Takes at most 128 characters: for longer text the unsigned subtraction wraps and the string
// constructor throws. A text of exactly 128 gets no spaces.
std::string padded(const std::string& text) { return text + std::string(128 - text.size(), ' '); }

TEST(CalsWriter, ImageMagickReadsTheSourceBack)
{
    // 203 pixels are 25 full bytes and 3 bits, so a row takes 26 bytes and ends inside a byte.
    const uint32_t width = 203, height = 77;
    ImageSpec image;
    image.colorMode = 0;
    image.depth = 1;
    image.width = width;
    image.height = height;
    image.compression = 2;
    image.xres = 200;
    image.yres = 300;
    image.linesPerCall = 20;
    image.planes[0] = bilevelPage(width, height, 5);
    const Written w = writeDocument(4, {}, { image }, [](QZ_PDLGenerator& g) {
        QZ_AttributeList a;
        a.addShort("DateYear", 2026, true);
        a.addShort("DateMonth", 3, true);
        a.addShort("DateDay", 7, true);
        a.addString("Creator", "writer test", true);
        g.setAttributes(a);
    });
    for (uint32_t r : w.results)
        EXPECT_EQ(r, 0u);
    const std::string& f = w.bytes;
    ASSERT_GT(f.size(), 2048u);
    EXPECT_EQ(record(f, 0), padded("srcdocid: NONE"));
    EXPECT_EQ(record(f, 2), padded("moduleid: writer test"));
    EXPECT_EQ(record(f, 4), padded("doccls: NONE"));
    EXPECT_EQ(record(f, 5), padded("specversion: MIL-R-28002A 2026/03/07"));
    EXPECT_EQ(record(f, 6), padded("rtype: 1"));
    EXPECT_EQ(record(f, 7), padded("rorient: 000,270"));
    EXPECT_EQ(record(f, 8), padded("rpelcnt: 000203,000077"));
    // The two resolutions differ on purpose: the density record carries 300, the vertical one.
    EXPECT_EQ(record(f, 9), padded("rdensty: 0300"));
    EXPECT_EQ(record(f, 10), padded("notes: Qel-TAG-WFBWSC-1-!!!!"));
    // Records 11 to 15 are blank and fill the header up to 2048 bytes, where the image data
    // begins.
    EXPECT_EQ(f.substr(1408, 640), std::string(640, ' '));

    const std::string path = writeTemp("image.cal", f);
    const auto [status, pbm] = run("convert cals:" + path + " pbm:-");
    ASSERT_EQ(status, 0);
    std::vector<uint8_t> expected = image.planes[0];
    // Keeps the top 3 bits of each row's last byte, the pixels 200 to 202, and clears the 5 unused
    // ones, as the decoded bitmap has zeros there.
    for (uint32_t y = 0; y < height; ++y)
        expected[y * 26 + 25] &= 0xE0;
    EXPECT_EQ(pnmPixels(pbm), expected);
}

TEST(CalsWriter, HeaderRecords)
{
    struct Row {
        uint16_t rotation;
        uint8_t version;
        std::string title;
        const char* orient;
        std::string notes;
    };
    const std::string longTitle(200, 'T');
    // The first orientation number is 360 less the page rotation, so 90 gives 270 and 270 gives
    // 090; 45 is no quarter turn and falls back to 000. The version decides which tags enter the
    // notes: 0 just the title, 1 also the scanner model cut to 10 characters, 2 also the quality
    // mode and the medium.
    const Row rows[] = {
        { 90, 0, "", "270,270", "notes: Qel-TAG-WFBWSC-1-!!!!" },
        { 180, 1, "A", "180,270", "notes: Qel-TAG-WFBWSC-1-!0!1!0!Scanner-12!!!A!!!" },
        { 270, 2, "", "090,270", "notes: Qel-TAG-WFBWSC-1-!0!1!0!4!paper!Scanner-12!!!!!!" },
        { 45, 0, longTitle, "000,270", ("notes: Qel-TAG-WFBWSC-1-!" + longTitle).substr(0, 128) },
    };
    for (const Row& row : rows) {
        ImageSpec image;
        image.colorMode = 0;
        image.depth = 1;
        image.width = 1728;
        image.height = 2;
        image.compression = 2;
        image.xres = image.yres = 200;
        image.planes[0].assign(2 * 216, 0);
        PageSpec page;
        page.rotation = row.rotation;
        const Written w = writeDocument(4, page, { image }, [&](QZ_PDLGenerator& g) {
            QZ_AttributeList a;
            a.addUChar("ScanTagVersion", row.version, true);
            a.addString("ScanTagScannerModel", "Scanner-1234", true);
            a.addString("ScanTagMediaMaterial", "paper", true);
            a.addInt("ScanTagQualityMode", 4, true);
            a.addString("Title", row.title, true);
            g.setAttributes(a);
        });
        ASSERT_GT(w.bytes.size(), 2048u);
        EXPECT_EQ(record(w.bytes, 7), padded(std::string("rorient: ") + row.orient));
        EXPECT_EQ(record(w.bytes, 8), padded("rpelcnt: 001728,000002"));
        EXPECT_EQ(record(w.bytes, 9), padded("rdensty: 0200"));
        EXPECT_EQ(record(w.bytes, 10), padded(row.notes)) << row.rotation;
        // The 200-character title is cut at the end of its record; this shows that none of it ran
        // into the records after the notes.
        EXPECT_EQ(w.bytes.substr(1408, 640), std::string(640, ' '));
    }
}

} // namespace

namespace {

// An image the selected format cannot carry is refused by the page with the format's bits, and
// the file is the one a page without the image gives: not a byte of the image reaches it.
TEST(PageFormats, ImagesTheFormatCannotCarryWriteNothing)
{
    struct Row {
        const char* what;
        int language;
        int mode;
        uint8_t depth;
        int interleaving;
        int compression;
        uint32_t width;
        uint32_t expected;
    };
    // The expected bits name the reason: 0x20000 the colour mode, 0x10000 the compression, 0x40000
    // the interleaving, 0x2000 the width. 70000 is too wide because JPEG keeps its dimensions in
    // 16 bits, at most 65535. Each format also has a row that is written, so a format refusing
    // everything would fail.
    const Row rows[] = {
        { "CALS bilevel G4 is written", 4, 0, 1, 0, 2, 64, 0 },
        { "CALS grey", 4, 1, 8, 0, 2, 64, 0x20000 },
        { "CALS bilevel uncompressed", 4, 0, 1, 0, 0, 64, 0x10000 },
        { "JFIF grey is written", 5, 1, 8, 0, 6, 64, 0 },
        { "JFIF bilevel", 5, 0, 1, 0, 6, 64, 0x20000 },
        { "JFIF 70000 pixels wide", 5, 1, 8, 0, 6, 70000, 0x2000 },
        { "JFIF grey without JPEG compression", 5, 1, 8, 0, 0, 64, 0x10000 },
        { "Sun raster grey is written", 6, 1, 8, 0, 0, 64, 0 },
        { "Sun raster inks", 6, 4, 1, 1, 0, 64, 0x20000 },
        { "HP-GL/2 pixel-interleaved RGB is written", 2, 2, 24, 0, 0, 64, 0 },
        { "HP-GL/2 planar RGB", 2, 2, 24, 1, 0, 64, 0x40000 },
        { "HP-GL/2 planar YCbCr", 2, 5, 24, 1, 0, 64, 0x40000 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ImageSpec image;
        image.colorMode = row.mode;
        image.depth = row.depth;
        image.interleaving = row.interleaving;
        image.compression = row.compression;
        image.width = row.width;
        image.height = 4;
        const int planes = row.interleaving == 1 ? 3 : 1;
        for (int k = 0; k < planes; ++k)
            image.planes[k] = gradient(size_t(planeStride(image)) * image.height, planeStride(image));
        const Written with = writeDocument(row.language, {}, { image });
        // The same document without the image is the reference: a refused image must give
        // identical bytes, an accepted one a longer file.
        const Written without = writeDocument(row.language, {}, {});
        ASSERT_EQ(with.results.size(), 5u);
        EXPECT_EQ(with.results[2], row.expected);
        if (row.expected)
            EXPECT_EQ(with.bytes, without.bytes);
        else
            EXPECT_GT(with.bytes.size(), without.bytes.size());
    }
}

// A valid image meets no open page: before beginPage, and on a page without a generator.
TEST(PageFormats, ValidImagesNeedAnOpenPage)
{
    QZ_Image image;
    QZ_AttributeList a;
    a.addInt("ColorMode", 0, true);
    a.addUInt("Width", 8, true);
    a.addUInt("Length", 1, true);
    a.addUChar("Depth", 1, true);
    a.addInt("Interleaving", 0, true);
    image.setAttributes(a);
    uint8_t row[1] = { 0x5A };
    image.setLines(1, 1, row, nullptr, nullptr, nullptr);
    // The image must be valid by itself, so that the refusals below can come only from the state
    // of the page.
    ASSERT_EQ(image.validate(), 0u);

    QZ_Page detached;
    // beginPage succeeds even without a generator, yet the page still takes no image.
    EXPECT_EQ(detached.beginPage(), 0u);
    EXPECT_EQ(detached.addImage(image), 0xff000u);

    QZ_PDLGenerator g;
    QZ_Attribute lang("Language", int32_t(3));
    g.setAttribute(lang);
    std::stringstream out(std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_EQ(g.beginDocument(&out), 0u);
    // This page has a generator with an open document, but beginPage has not been called on it.
    QZ_Page page(&g);
    EXPECT_EQ(page.addImage(image), 0xff000u);
    EXPECT_EQ(row[0], 0x5A);
}

} // namespace
