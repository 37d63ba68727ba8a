/*
 * Tests the mirroring of image strips, from the raw buffers up to finished TIFF files. Strip
 * describes a layout, fills its planes with seeded random bytes, sets the attributes on a QZ_Image
 * and hands it pointers into those planes. The image mirrors the buffers in place, so a test
 * copies them first and compares afterwards with reversedRows, a slow bit-by-bit reference. Other
 * tests cover refused strips, YCbCr input that is converted before mirroring, and pages that
 * mirror while writing. Attributes must be set and lines handed over before mirrorLines, validate
 * or addImage is called.
 */
#include "TiffTestFiles.h"
#include "generator/QZ_Image.h"
#include "generator/QZ_PDLGenerator.h"
#include "generator/QZ_Page.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <random>

namespace {

using namespace pktest;

// One strip of an image: every plane in a buffer of its own, exactly as long as its rows need
// (the last row without slack), so that AddressSanitizer sees any access past them.
struct Strip {
    int mode, interleaving;
    // rowPitch 0 means rows follow each other without slack. rows must be at least 1, because fill
    // computes rows - 1 in unsigned arithmetic.
    uint32_t depth, width, rowPitch, rows;
    int planes;         // planes handed over
    uint32_t planeBits; // bits of one pixel in one plane
    std::vector<std::vector<uint8_t>> data;

    uint32_t planeRow() const { return (width * planeBits + 7) / 8; }
    uint32_t stride() const
    {
        // rowPitch is measured against a row of depth bits per pixel, even when the planes are
        // separate, so only the slack carries over to a plane. With width 5, depth 24, pitch 17
        // and 8 bits per plane, row is 15, the slack is 2 and the stride is 5 + 2 = 7. A nonzero
        // pitch below row would wrap around.
        const uint32_t row = (width * depth + 7) / 8;
        return planeRow() + (rowPitch ? rowPitch - row : 0);
    }
    void fill(uint32_t seed)
    {
        // The same seed gives the same bytes, which lets two strips of equal layout be compared
        // after separate runs.
        std::mt19937 rng(seed);
        data.assign(static_cast<size_t>(planes), std::vector<uint8_t>(size_t(rows - 1) * stride() + planeRow()));
        for (auto& plane : data)
            for (uint8_t& b : plane)
                b = static_cast<uint8_t>(rng());
    }
    void apply(QZ_Image& image, bool mirroring)
    {
        // ASSERT_EQ returns from the lambda alone: a refused attribute is recorded as a failure
        // under its name, and the remaining ones are still set.
        auto set = [&](QZ_Attribute a) { ASSERT_EQ(image.setAttribute(a), 0u) << a.name(); };
        set(QZ_Attribute("ColorMode", int32_t(mode)));
        set(QZ_Attribute("Interleaving", int32_t(interleaving)));
        set(QZ_Attribute("Depth", uint8_t(depth)));
        set(QZ_Attribute("Width", width));
        set(QZ_Attribute("RowPitch", rowPitch));
        set(QZ_Attribute("XMirroring", mirroring ? QZ_TRUE : QZ_FALSE));
    }
    void hand(QZ_Image& image, uint32_t firstRow, uint32_t count)
    {
        // Planes the layout doesn't have stay null. The array limits data to four planes.
        uint8_t* p[4] = {};
        for (size_t k = 0; k < data.size(); ++k)
            p[k] = data[k].data() + size_t(firstRow) * stride();
        // The size counts the bytes from firstRow to the end of the plane, not just those of count
        // rows. For 10 grey rows of 7 bytes and firstRow 4 it is 70 - 28 = 42. The image gets
        // pointers into data, so this Strip must outlive their use.
        image.setLines(count, static_cast<uint32_t>(data[0].size() - size_t(firstRow) * stride()), p[0], p[1], p[2], p[3]);
    }
};

// Reads n bits, at most 32, with bit 0 being the top bit of the first byte. Pixel 1 of a 24-bit
// row starts at bit 24 and yields bytes 3 to 5 as one value, so moving it keeps the order of its
// samples.
uint32_t bitsAt(const std::vector<uint8_t>& plane, size_t bit, uint32_t n)
{
    uint32_t v = 0;
    for (uint32_t i = 0; i < n; ++i, ++bit)
        v = v << 1 | ((plane[bit / 8] >> (7 - bit % 8)) & 1u);
    return v;
}

// Counterpart of bitsAt with the same bit order. It changes one bit at a time, so neighbouring
// pixels and padding in a shared byte survive.
void putBits(std::vector<uint8_t>& plane, size_t bit, uint32_t n, uint32_t v)
{
    for (uint32_t i = 0; i < n; ++i, ++bit) {
        const uint8_t mask = static_cast<uint8_t>(0x80u >> (bit % 8));
        const bool on = (v >> (n - 1 - i)) & 1u;
        plane[bit / 8] = static_cast<uint8_t>(on ? plane[bit / 8] | mask : plane[bit / 8] & ~mask);
    }
}

// The rows of a plane with their pixels in reverse order; slack bytes and the bits after a row's
// last pixel stay as they are.
std::vector<uint8_t> reversedRows(const std::vector<uint8_t>& plane, uint32_t width, uint32_t bits, size_t stride,
    uint32_t rows)
{
    // Pixels are read from plane and written to this copy; working in one buffer would read pixels
    // already overwritten. For 13 one-bit pixels, pixel 0 takes bit 12, while padding bits 13 to
    // 15 keep their copied values.
    std::vector<uint8_t> out = plane;
    for (uint32_t r = 0; r < rows; ++r)
        for (uint32_t x = 0; x < width; ++x)
            putBits(out, r * stride * 8 + size_t(x) * bits, bits,
                bitsAt(plane, r * stride * 8 + size_t(width - 1 - x) * bits, bits));
    return out;
}

struct MirrorCase {
    // Becomes part of the test name or of a file name, so it must be unique in its table and hold
    // only letters, digits and underscores.
    const char* name;
    int mode, interleaving;
    uint32_t depth, width, rowPitch;
    int planes;
    // Not always depth divided by planes: planar RGB has depth 24 and 8 bits per plane, whereas
    // the ink planes have depth 1 and 1 bit in each.
    uint32_t planeBits;
};

const MirrorCase kMirrorCases[] = {
    { "rgb_interleaved", 2, 0, 24, 5, 0, 1, 24 },
    { "rgb_interleaved_slack", 2, 0, 24, 7, 25, 1, 24 },
    { "grey", 1, 0, 8, 9, 0, 1, 8 },
    { "grey_planar_one_plane_slack", 1, 1, 8, 6, 9, 1, 8 },
    { "bilevel_odd_width", 0, 0, 1, 13, 0, 1, 1 },
    { "bilevel_planar_whole_bytes_slack", 0, 1, 1, 16, 5, 1, 1 },
    { "bilevel_odd_width_slack", 0, 0, 1, 21, 4, 1, 1 },
    { "rgb_planar", 2, 1, 24, 4, 0, 3, 8 },
    { "rgb_planar_slack", 2, 1, 24, 5, 17, 3, 8 },
    { "three_ink_planes_slack", 4, 1, 1, 11, 3, 3, 1 },
    { "four_ink_planes", 4, 1, 1, 24, 0, 4, 1 },
    { "four_ink_planes_odd_width", 4, 1, 1, 9, 0, 4, 1 },
};

class ImageMirror : public testing::TestWithParam<MirrorCase> { };

// Every plane the layout holds is mirrored pixel by pixel within its rows, nothing else changes.
TEST_P(ImageMirror, ReversesEachRowOfEachPlane)
{
    const MirrorCase& c = GetParam();
    Strip s { c.mode, c.interleaving, c.depth, c.width, c.rowPitch, 3, c.planes, c.planeBits, {} };
    s.fill(7);
    const std::vector<std::vector<uint8_t>> before = s.data;
    QZ_Image image;
    s.apply(image, true);
    s.hand(image, 0, s.rows);
    ASSERT_EQ(image.mirrorLines(), 0u);
    // Whole buffers are compared, so a changed slack byte or padding bit fails the test as well.
    for (size_t k = 0; k < before.size(); ++k)
        EXPECT_EQ(s.data[k], reversedRows(before[k], c.width, c.planeBits, s.stride(), s.rows)) << "plane " << k;
    ASSERT_EQ(image.mirrorLines(), 0u); // twice is the original
    EXPECT_EQ(s.data, before);
}

// The prefix places these cases in the suite Layouts/ImageMirror, apart from the plain TEST cases
// named ImageMirror.
INSTANTIATE_TEST_SUITE_P(Layouts, ImageMirror, testing::ValuesIn(kMirrorCases),
    [](const testing::TestParamInfo<MirrorCase>& info) { return std::string(info.param.name); });

// Layouts without a mirror, invalid images and a missing plane answer 0xff000 and change nothing.
TEST(ImageMirror, RefusedStripsStayUnchanged)
{
    struct Row {
        const char* name;
        Strip strip;
        int dropPlane; // -1: none
        // Row count given to the image, separate from strip.rows, which sizes the buffers. In
        // no_rows the buffers hold one row but 0 are handed over, and the missing plane 1 is then
        // no error.
        uint32_t rows;
        uint32_t result;
    } rows[] = {
        { "indexed", { 3, 0, 8, 6, 0, 2, 1, 8, {} }, -1, 2, 0xff000 },
        { "inks_interleaved", { 4, 0, 4, 6, 0, 2, 1, 4, {} }, -1, 2, 0xff000 },
        { "invalid_depth", { 1, 0, 7, 6, 0, 2, 1, 8, {} }, -1, 2, 0xff000 },
        { "rgb_planes_missing_last", { 2, 2, 24, 4, 0, 2, 3, 8, {} }, 2, 2, 0xff000 },
        { "inks_missing_yellow", { 4, 2, 1, 12, 0, 2, 3, 1, {} }, 2, 2, 0xff000 },
        { "no_rows", { 2, 1, 24, 4, 0, 1, 3, 8, {} }, 1, 0, 0 },
    };
    for (Row& row : rows) {
        row.strip.fill(3);
        const auto before = row.strip.data;
        QZ_Image image;
        row.strip.apply(image, true);
        row.strip.hand(image, 0, row.rows);
        if (row.dropPlane >= 0) {
            // Takes back the pointers set by hand, so that one can be nulled while its buffer
            // stays in the strip for the comparison below.
            uint8_t* p[4] = { image.getPlane(0), image.getPlane(1), image.getPlane(2), image.getPlane(3) };
            p[row.dropPlane] = nullptr;
            image.setLines(row.rows, 64, p[0], p[1], p[2], p[3]);
        }
        EXPECT_EQ(image.mirrorLines(), row.result) << row.name;
        EXPECT_EQ(row.strip.data, before) << row.name;
    }
}

// YCbCr strips are converted by validation and the RGB rows are mirrored: the same as converting
// without mirroring and reversing the pixels of each converted row.
TEST(ImageMirror, ConvertedYCbCrRowsAreMirrored)
{
    struct Row {
        const char* name;
        int interleaving;
        uint32_t depth, width, rowPitch, rows;
    } rows[] = {
        { "interleaved", 0, 24, 5, 0, 3 },
        { "planar_pitch_of_width", 1, 8, 6, 0, 4 },
        { "planar_slack", 1, 8, 5, 8, 4 },
    };
    for (const Row& row : rows) {
        const uint32_t pitch = row.rowPitch ? row.rowPitch : row.width;
        // Here the last row's slack is part of the buffer: planar_slack has 8 * 4 = 32 bytes per
        // plane, interleaved has 3 * 5 * 3 = 45 in all.
        const size_t bytes = row.interleaving == 0 ? size_t(3) * row.width * row.rows : size_t(pitch) * row.rows;
        std::mt19937 rng(11);
        std::vector<uint8_t> planes[3];
        for (auto& p : planes) {
            p.resize(bytes);
            for (uint8_t& b : p)
                b = static_cast<uint8_t>(rng());
        }
        std::vector<uint8_t> converted[2];
        for (int mirrored = 0; mirrored < 2; ++mirrored) {
            // Both passes start from the same samples, whatever the conversion does to its input
            // buffers.
            std::vector<uint8_t> copy[3] = { planes[0], planes[1], planes[2] };
            QZ_Image image;
            // Serves to set the attributes only; its data stays empty and the lines come from
            // copy.
            Strip s { 5, row.interleaving, row.depth, row.width, row.rowPitch, row.rows, 1, 24, {} };
            s.apply(image, mirrored);
            const bool planar = row.interleaving == 1;
            image.setLines(row.rows, static_cast<uint32_t>(bytes), copy[0].data(), planar ? copy[1].data() : nullptr,
                planar ? copy[2].data() : nullptr, nullptr);
            // The mirrored pass makes no validate call of its own, so mirrorLines has to bring
            // about the conversion too.
            ASSERT_EQ(mirrored ? image.mirrorLines() : image.validate(), 0u) << row.name;
            // Converted pixels are interleaved RGB in plane 0, so a planar row grows to three
            // times its pitch. For planar_slack that is 24 bytes, 15 of them pixels, and 96 bytes
            // for four rows.
            const size_t out = planar ? size_t(3) * pitch * row.rows : bytes;
            // Copied out now because image and copy end with this pass.
            converted[mirrored].assign(image.getPlane(0), image.getPlane(0) + out);
        }
        const size_t stride = row.interleaving == 1 ? size_t(3) * pitch : size_t(3) * row.width;
        EXPECT_EQ(converted[1], reversedRows(converted[0], row.width, 24, stride, row.rows)) << row.name;
    }
}

// Planar YCbCr with RowPitch 0: each row is converted from its own samples (rows follow each
// other without slack), not all from the first row.
TEST(ImageMirror, PlanarYCbCrWithoutPitchConvertsEveryRow)
{
    // Chroma 128 is neutral, so red, green and blue equal the luma: a black row, then a white one.
    // Converting both rows from the first would give twelve zeros.
    uint8_t y[4] = { 0, 0, 255, 255 }, cb[2] = { 128, 128 }, cr[2] = { 128, 128 };
    QZ_Image image;
    Strip s { 5, 1, 8, 2, 0, 2, 1, 24, {} };
    s.apply(image, false);
    image.setLines(2, 4, y, cb, cr, nullptr);
    ASSERT_EQ(image.validate(), 0u);
    EXPECT_EQ(std::vector<uint8_t>(image.getPlane(0), image.getPlane(0) + 12),
        (std::vector<uint8_t> { 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255 }));
}

// The whole path: a page writes mirrored strips as TIFF; libtiff's reading of the file, flipped
// left to right by netpbm, equals the file written from the same strips without mirroring.
TEST(ImageMirror, MirroredTiffFlipsBackToTheSource)
{
    const MirrorCase cases[] = {
        { "rgb_slack", 2, 0, 24, 13, 41, 1, 24 },
        { "grey", 1, 0, 8, 7, 0, 1, 8 },
        { "bilevel_slack", 0, 0, 1, 21, 4, 1, 1 },
        { "ink_planes", 4, 1, 1, 11, 0, 3, 1 },
        { "four_ink_planes_slack", 4, 1, 1, 19, 4, 4, 1 },
    };
    // The height is no multiple of the strip length, so the loop below hands over 4, 4 and 2 rows
    // and covers a short last strip.
    const uint32_t height = 10, strip = 4;
    const std::string dir = tempDir();
    for (const MirrorCase& c : cases) {
        const std::string name = dir + "/" + c.name;
        for (bool mirroring : { false, true }) {
            // Built anew for each file: mirroring alters the buffers in place, and the same seed
            // restores the same source.
            Strip s { c.mode, c.interleaving, c.depth, c.width, c.rowPitch, height, c.planes, c.planeBits, {} };
            s.fill(5);
            // Declared before the generator and page so that it outlives them. It closes at the
            // end of the pass, which completes the file before the commands below read it.
            std::ofstream out(name + (mirroring ? "_mirrored.tif" : "_plain.tif"), std::ios::binary);
            QZ_PDLGenerator g;
            QZ_Page page(&g);
            QZ_Image image;
            QZ_AttributeList doc;
            doc.addInt("Language", 3, true);
            doc.addInt("ImageOrganization", 1, true);
            doc.addUInt("StripLength", strip, true);
            ASSERT_EQ(g.setAttributes(doc), 0u);
            s.apply(image, mirroring);
            QZ_AttributeList img;
            img.addUInt("Length", height, true);
            ASSERT_EQ(image.setAttributes(img), 0u);
            ASSERT_EQ(g.beginDocument(&out), 0u);
            ASSERT_EQ(page.beginPage(), 0u);
            for (uint32_t row = 0; row < height; row += strip) {
                // addImage does the mirroring itself when XMirroring is set; the test makes no
                // call to mirrorLines here.
                s.hand(image, row, std::min(strip, height - row));
                ASSERT_EQ(page.addImage(image), 0u) << c.name << " " << row;
            }
            ASSERT_EQ(page.endPage(), 0u);
            ASSERT_EQ(g.endDocument(), 0u);
        }
        const auto [s1, o1] = run("tifftopnm -quiet " + name + "_mirrored.tif | pnmflip -lr > " + name + "_flipped.pnm");
        ASSERT_EQ(s1, 0) << o1;
        const auto [s2, o2] = run("tifftopnm -quiet " + name + "_plain.tif > " + name + "_plain.pnm");
        ASSERT_EQ(s2, 0) << o2;
        const auto [s3, o3] = run("cmp " + name + "_flipped.pnm " + name + "_plain.pnm");
        EXPECT_EQ(s3, 0) << c.name << ": " << o3;
        // cmp returns 0 for equal files, so a nonzero status is wanted here.
        const auto [s4, o4] = run("cmp -s " + name + "_mirrored.tif " + name + "_plain.tif");
        EXPECT_NE(s4, 0) << c.name << ": mirroring changed nothing";
    }
}

} // namespace

namespace {

// A strip that cannot be mirrored is reported and not written.
TEST(ImageMirror, PageWritesNoStripItCouldNotMirror)
{
    std::ostringstream out;
    QZ_PDLGenerator g;
    QZ_Page page(&g);
    QZ_AttributeList doc;
    doc.addInt("Language", 3, true);
    ASSERT_EQ(g.setAttributes(doc), 0u);
    ASSERT_EQ(g.beginDocument(&out), 0u);
    ASSERT_EQ(page.beginPage(), 0u);
    // The same layout as the indexed row of RefusedStripsStayUnchanged, which mirrorLines answers
    // with 0xff000.
    Strip s { 3, 0, 8, 6, 0, 2, 1, 8, {} };
    s.fill(1);
    QZ_Image image;
    s.apply(image, true);
    s.hand(image, 0, 2);
    // The page passes on the code of the failed mirroring, and the count of delivered rows must
    // not move.
    EXPECT_EQ(page.addImage(image), 0xff000u);
    EXPECT_EQ(image.rowsDelivered, 0u);
}

} // namespace
