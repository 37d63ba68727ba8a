/*
 * Checks TiffDirectoryReader on directories from three sources: the project's own writer,
 * libtiff's tiffcp, and small ones assembled by hand in memory. For real files, openFile takes the
 * byte order and the directory offset from the eight-byte header, moves a stream there and calls
 * readDirectory; the tests then look values up with tag and compare the bytes they point to with
 * known pixels. The hand-made directories have no header, so their streams start right at the
 * entry count.
 */
#include "TiffTestFiles.h"
#include "generator/TiffDirectoryReader.h"
#include "generator/TiffWriter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using namespace pktest;
using qz::TiffDirectoryReader;

struct Opened {
    TiffDirectoryReader::TagTable table {};
    int result { 0 };
    int byteOrder { 0 };
};

// The raster-file component's side: header, then the directory step.
Opened openFile(const std::vector<uint8_t>& file)
{
    Opened o;
    std::istringstream in(std::string(file.begin(), file.end()));
    o.byteOrder = file.at(0) == 'M' ? 1 : 0;
    // The file must hold the whole eight-byte header, since operator[] does not check. The top
    // byte is widened to uint32_t before the shift because a byte of 0x80 or more moved up by 24
    // bits does not fit an int.
    auto u32 = [&](size_t at) {
        return o.byteOrder ? uint32_t(file[at]) << 24 | file[at + 1] << 16 | file[at + 2] << 8 | file[at + 3]
                           : file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    };
    // readDirectory reads from the stream's current position, which has to be the directory's
    // entry count.
    in.seekg(u32(4));
    o.result = TiffDirectoryReader::readDirectory(o.table, in, o.byteOrder);
    return o;
}

// Returns 0 for a tag the table lacks, because getTag then leaves v as it was. A tag stored with
// the value 0 looks the same here.
uint32_t tag(const Opened& o, uint32_t t)
{
    uint32_t v = 0;
    TiffDirectoryReader::getTag(o.table, t, v);
    return v;
}

TEST(TiffDirectoryReader, ReadsBackWhatTheWriterWrote)
{
    const std::vector<uint8_t> page = bilevelPage(200, 48, 8);
    for (uint32_t byteOrder : { 0u, 1u }) {
        qz::TiffDocumentSettings doc;
        doc.byteOrder = byteOrder;
        doc.imageOrganization = 1;
        // One strip as long as the image: tag 273 then has a single offset, and the 1200 page
        // bytes (48 rows of 25) lie in one piece behind it.
        doc.stripLength = 48;
        doc.scanTagVersion = 3;
        doc.scannerModel = "B&W Encoding";
        qz::TiffImageSettings image;
        image.width = 200;
        image.length = 48;
        image.stripLength = 48;
        const std::string dir = tempDir();
        {
            // The inner block ends the stream's life before readFile opens the same path;
            // otherwise buffered bytes could still be missing from the file.
            std::ofstream out(dir + "/bw.tif", std::ios::binary);
            qz::PDLG_TIFFDocumentWriter w;
            ASSERT_EQ(w.prepareFile(doc, out), 0u);
            ASSERT_EQ(w.beginImage(image), 0u);
            const uint8_t* planes[1] = { page.data() };
            ASSERT_EQ(w.writeLines(48, planes), 0u);
            ASSERT_EQ(w.endImage(), 0u);
            ASSERT_EQ(w.endDocument(), 0u);
        }
        const std::vector<uint8_t> file = readFile(dir + "/bw.tif");
        const Opened o = openFile(file);
        ASSERT_EQ(o.result, 1);
        EXPECT_EQ(TiffDirectoryReader::validateDirectory(o.table), 1);
        EXPECT_EQ(tag(o, 256), 200u);
        EXPECT_EQ(tag(o, 257), 48u);
        // The table gives the number 1 for the Model text, not the text's length of 13 with its
        // terminator.
        EXPECT_EQ(tag(o, 272), 1u);
        EXPECT_EQ(tag(o, 278), 48u);
        const uint32_t offset = tag(o, 273);
        ASSERT_LE(offset + page.size(), file.size());
        EXPECT_TRUE(std::equal(page.begin(), page.end(), file.begin() + offset));
    }
}

TEST(TiffDirectoryReader, TilesFromTiffcp)
{
    const uint32_t width = 600, height = 300;
    const std::string dir = tempDir();
    // The Model text names the band layout.
    const BilevelTiff written = writeBilevelTiff(dir + "/src.tif", width, height, 3);
    ASSERT_EQ(written.status, 0) << written.output;
    const TiffImage& src = written.image;
    // Without compression the tile bytes can be compared directly with the source rows. The page
    // needs 3 tiles across and 3 down.
    auto [s1, o1] = run("tiffcp -c none -t -w 256 -l 104 " + dir + "/src.tif " + dir + "/tiles.tif");
    ASSERT_EQ(s1, 0) << o1;
    const std::vector<uint8_t> file = readFile(dir + "/tiles.tif");
    const Opened o = openFile(file);
    ASSERT_EQ(o.result, 1);
    EXPECT_EQ(tag(o, 322), 256u);
    const uint32_t tileLength = tag(o, 323); // libtiff rounds 104 up to a multiple of 16
    EXPECT_GE(tileLength, 104u);
    EXPECT_EQ(TiffDirectoryReader::validateDirectory(o.table), 1);
    // The first tile's rows are the page's first 256 pixels of its first rows.
    const uint32_t first = tag(o, 324);
    const uint32_t stride = (width + 7) / 8;
    // A source row takes 75 bytes but a tile row 32 (256 / 8), so the two sides advance by
    // different strides. With 104 rounded up to 112 the tile still ends inside the page's 300
    // rows.
    for (uint32_t y = 0; y < tileLength; ++y)
        ASSERT_TRUE(std::equal(src.data.begin() + y * stride, src.data.begin() + y * stride + 32,
            file.begin() + first + y * 32))
            << y;
}

// A hand-made directory: entries with their tags, types, counts and values.
std::string directory(bool big, const std::vector<std::array<uint32_t, 4>>& entries, size_t declared = 0)
{
    // Holds the count and the 12-byte entries only, with no next-directory offset after them. A
    // declared value of 0 means the count is the real number of entries.
    std::string d;
    auto u16 = [&](uint32_t v) {
        big ? (d += char(v >> 8), d += char(v)) : (d += char(v), d += char(v >> 8));
    };
    auto u32 = [&](uint32_t v) {
        big ? (u16(v >> 16), u16(v & 0xFFFF)) : (u16(v & 0xFFFF), u16(v >> 16));
    };
    u16(static_cast<uint32_t>(declared ? declared : entries.size()));
    for (const auto& e : entries) {
        u16(e[0]);
        u16(e[1]);
        u32(e[2]);
        // TIFF puts a single SHORT in the first two bytes of the four-byte value field. In
        // big-endian the value 4 is 00 04 00 00; written as a LONG it would be 00 00 00 04 and
        // read back as 0.
        if (e[1] == 3 && e[2] == 1) {
            u16(e[3]);
            u16(0);
        } else {
            u32(e[3]);
        }
    }
    return d;
}

TEST(TiffDirectoryReader, TableRules)
{
    // Big-endian SHORT BitsPerSample 4; tag 530 lands, tag 600 does not.
    std::istringstream big(directory(true, { { 258, 3, 1, 4 }, { 530, 3, 1, 9 }, { 600, 3, 1, 5 } }));
    TiffDirectoryReader::TagTable table {};
    EXPECT_EQ(TiffDirectoryReader::readDirectory(table, big, 1), 1);
    uint32_t v = 0;
    EXPECT_EQ(TiffDirectoryReader::getTag(table, 258, v), 1);
    EXPECT_EQ(v, 4u);
    EXPECT_EQ(TiffDirectoryReader::getTag(table, 530, v), 1);
    EXPECT_EQ(v, 9u);
    // A marker value: a failed lookup must return 0 and also leave the caller's variable
    // untouched.
    v = 77;
    EXPECT_EQ(TiffDirectoryReader::getTag(table, 600, v), 0);
    EXPECT_EQ(v, 77u);

    // 1500 declared entries: the first 1000 count, and the short read makes the result 0.
    std::vector<std::array<uint32_t, 4>> many(1500, { 255, 3, 1, 1 });
    // These two entries sit on either side of the limit: index 999 is the 1000th entry and is
    // still taken, index 1000 is the first one ignored.
    many[999] = { 530, 3, 1, 3 };
    many[1000] = { 531, 3, 1, 3 };
    std::istringstream in(directory(false, many));
    EXPECT_EQ(TiffDirectoryReader::readDirectory(table, in, 0), 1);
    EXPECT_EQ(TiffDirectoryReader::getTag(table, 530, v), 1);
    EXPECT_EQ(TiffDirectoryReader::getTag(table, 531, v), 0);

    struct Row {
        std::vector<std::array<uint32_t, 4>> entries;
        int readable;
    };
    // The rows vary one property at a time: 4 bits per sample and 3 samples per pixel are refused,
    // and of the two tile lengths 100 is refused while 104 passes. As 104 is no multiple of 16,
    // the check is looser than TIFF's own rule for tiles. The Model text has four bytes, so it
    // fits in the value field and needs no offset.
    const Row rows[] = {
        { { { 256, 4, 1, 100 }, { 258, 3, 1, 1 }, { 277, 3, 1, 1 }, { 272, 2, 4, 0x00572642 }, { 278, 4, 1, 8 } }, 1 },
        { { { 256, 4, 1, 100 }, { 258, 3, 1, 4 }, { 277, 3, 1, 1 }, { 272, 2, 4, 0x00572642 }, { 278, 4, 1, 8 } }, 0 },
        { { { 256, 4, 1, 100 }, { 258, 3, 1, 1 }, { 277, 3, 1, 1 }, { 272, 2, 4, 0x00572642 }, { 322, 4, 1, 256 },
              { 323, 4, 1, 100 } },
            0 },
        { { { 256, 4, 1, 100 }, { 258, 3, 1, 1 }, { 277, 3, 1, 1 }, { 272, 2, 4, 0x00572642 }, { 322, 4, 1, 256 },
              { 323, 4, 1, 104 } },
            1 },
        { { { 256, 4, 1, 100 }, { 258, 3, 1, 1 }, { 277, 3, 1, 3 }, { 272, 2, 4, 0x00572642 }, { 278, 4, 1, 8 } }, 0 },
    };
    for (const Row& row : rows) {
        std::istringstream s(directory(false, row.entries));
        ASSERT_EQ(TiffDirectoryReader::readDirectory(table, s, 0), 1);
        EXPECT_EQ(TiffDirectoryReader::validateDirectory(table), row.readable);
    }
}

} // namespace
