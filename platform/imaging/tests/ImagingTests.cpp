/*
 * Checks the size arithmetic on its own, then runs whole thumbnails through real files and looks
 * at the results both with the reader under test and with the command-line tools tiffinfo and
 * tiffcmp, which must be installed. Sources are drawn in memory and written with WriteTiff, so a
 * failure in the writer stops the scaling tests early. The last test covers inputs that must fail.
 */
#include "plat/Imaging.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "plat/test/TempRoot.h"

namespace fs = std::filesystem;
using plat::imaging::Image;
using plat::imaging::Size;

namespace {

// A source with a red left half and a blue right half, opaque.
Image TwoColours(int width, int height)
{
    // The buffer starts zeroed, so green stays 0 and only the other three samples are set below.
    Image image { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4) };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = x < width / 2 ? 255 : 0;
            p[2] = x < width / 2 ? 0 : 255;
            p[3] = 255;
        }
    return image;
}

// Returns the text from the first match of the field to the end of its line. A missing field or a
// failed tiffinfo gives an empty string, which the comparisons then report as a mismatch.
std::string TiffField(const fs::path& file, const std::string& field)
{
    const std::string out = plat::test::CaptureShell("tiffinfo '" + file.string() + "' 2>/dev/null");
    const auto at = out.find(field);
    if (at == std::string::npos)
        return {};
    return out.substr(at, out.find('\n', at) - at);
}

} // namespace

TEST(ImagingThumbnailSize, FactorThenMinimumWidth)
{
    struct Row {
        int width, height;
        float factor;
        int minimum;
        Size expected;
    };
    // The first row in numbers: 400 * 0.25 = 100 is raised to 467, and 300 * 467 / 400 = 350.25 is
    // cut to 350.
    const Row rows[] = {
        { 400, 300, 0.25f, 467, { 467, 350 } },     // 100 wide is below the minimum
        { 2000, 1000, 0.25f, 467, { 500, 250 } },   // a quarter is wide enough
        { 1868, 3, 0.25f, 467, { 467, 0 } },        // exactly the minimum stays
        { 3, 1000, 0.25f, 467, { 0, 250 } },        // a width below 1 is not raised
        { 7, 5, 0.5f, 467, { 467, 333 } },          // integer arithmetic for the height
        { 400, 300, 0.0f, 467, { 0, 0 } },
        { 0, 300, 0.25f, 467, { 0, 0 } },
    };
    for (const Row& row : rows)
        EXPECT_EQ(plat::imaging::ThumbnailSize(row.width, row.height, row.factor, row.minimum), row.expected)
            << row.width << "x" << row.height;
}

TEST(ImagingScaleThumbnail, WidthsAndSamplesAsTiffinfoReadsThem)
{
    plat::test::TempRoot root;
    struct Row {
        int sourceWidth, sourceHeight;
        const char* width;
    };
    // tiffinfo prints width and length on one line, so one string checks both. For 400 x 200 the
    // height is 200 * 467 / 400 = 233.5, cut to 233. The source width is part of the file names,
    // so it must differ between rows.
    const Row rows[] = {
        { 400, 200, "Image Width: 467 Image Length: 233" },
        { 2000, 120, "Image Width: 500 Image Length: 30" },
    };
    for (const Row& row : rows) {
        const fs::path source = root.path() / ("source" + std::to_string(row.sourceWidth) + ".tif");
        const fs::path target = root.path() / ("target" + std::to_string(row.sourceWidth) + ".tif");
        ASSERT_TRUE(plat::imaging::WriteTiff(source, TwoColours(row.sourceWidth, row.sourceHeight)));
        ASSERT_TRUE(plat::imaging::ScaleThumbnail(source, target, 0.25f, 467));
        EXPECT_EQ(TiffField(target, "Image Width:"), row.width);
        EXPECT_EQ(TiffField(target, "Samples/Pixel:"), "Samples/Pixel: 4");
        EXPECT_EQ(TiffField(target, "Bits/Sample:"), "Bits/Sample: 8");
        // Only the kind of the extra sample is looked for, not the whole line.
        EXPECT_NE(TiffField(target, "Extra Samples:").find("unassoc-alpha"), std::string::npos);
    }
}

TEST(ImagingScaleThumbnail, KeepsTheColoursOfTheSource)
{
    plat::test::TempRoot root;
    const fs::path source = root.path() / "s.tif";
    const fs::path target = root.path() / "t.tif";
    ASSERT_TRUE(plat::imaging::WriteTiff(source, TwoColours(400, 100)));
    ASSERT_TRUE(plat::imaging::ScaleThumbnail(source, target, 0.25f, 467));
    const auto scaled = plat::imaging::ReadTiff(target);
    ASSERT_TRUE(scaled);
    // The pixel lookups below use 467 as the row length and fixed positions, so a wrong size has
    // to stop the test here. The height is 100 * 467 / 400 = 116.75, cut to 116.
    ASSERT_EQ(scaled->width, 467);
    ASSERT_EQ(scaled->height, 116);
    const auto pixel = [&](int x, int y) { return &scaled->rgba[(static_cast<std::size_t>(y) * 467 + x) * 4]; };
    // Away from the edge between the halves the colours are exact and opaque.
    EXPECT_EQ(pixel(10, 50)[0], 255);
    // The colours meet near column 233, so columns 10 and 456 are over 200 pixels away and no
    // filter mixing reaches them.
    EXPECT_EQ(pixel(10, 50)[2], 0);
    EXPECT_EQ(pixel(456, 50)[0], 0);
    EXPECT_EQ(pixel(456, 50)[2], 255);
    // Opposite corners must stay opaque, which depends on Scale padding the source at its edges.
    EXPECT_EQ(pixel(0, 0)[3], 255);
    EXPECT_EQ(pixel(466, 115)[3], 255);
    // tiffcmp, which nobody here wrote, finds the round trip through our writer and reader equal.
    const fs::path copy = root.path() / "copy.tif";
    // The copy is made from the pixels read back from the target, so a loss in either reading or
    // writing would show as a difference.
    ASSERT_TRUE(plat::imaging::WriteTiff(copy, *scaled));
    EXPECT_EQ(plat::test::RunShell("tiffcmp '" + target.string() + "' '" + copy.string() + "' >/dev/null"), 0);
}

TEST(ImagingScaleThumbnail, NothingWrittenForBadInput)
{
    plat::test::TempRoot root;
    const fs::path notTiff = root.path() / "page.qelkpx2";
    // The temporary stream closes at the end of this statement, so the text is on disk before it
    // is read. It does not begin with II or MM, as a TIFF must.
    std::ofstream(notTiff) << "IN;PU0,0;PD100,100;";
    const fs::path good = root.path() / "good.tif";
    ASSERT_TRUE(plat::imaging::WriteTiff(good, TwoColours(8, 8)));
    struct Row {
        fs::path source;
        fs::path target;
        float factor;
    };
    // The rows fail at different stages: the first two on reading, those with a bad factor or an
    // empty path before any file is opened, and the last only on writing, after 8 x 8 has been
    // scaled to 467 x 467.
    const Row rows[] = {
        { root.path() / "missing.tif", root.path() / "t1.tif", 0.25f },
        { notTiff, root.path() / "t2.tif", 0.25f },
        { good, root.path() / "t3.tif", 0.0f },
        { good, root.path() / "t4.tif", -1.0f },
        { good, fs::path(), 0.25f },
        { fs::path(), root.path() / "t5.tif", 0.25f },
        { good, root.path() / "no-such-folder" / "t6.tif", 0.25f },
    };
    for (const Row& row : rows) {
        EXPECT_FALSE(plat::imaging::ScaleThumbnail(row.source, row.target, row.factor, 467)) << row.source;
        if (!row.target.empty()) {
            EXPECT_FALSE(fs::exists(row.target)) << row.target;
        }
    }
    EXPECT_FALSE(plat::imaging::WriteTiff(root.path() / "empty.tif", Image {}));
    // 4 x 4 pixels need 64 bytes, so 10 are refused before the file is opened.
    EXPECT_FALSE(plat::imaging::WriteTiff(root.path() / "short.tif", Image { 4, 4, std::vector<std::uint8_t>(10) }));
}
