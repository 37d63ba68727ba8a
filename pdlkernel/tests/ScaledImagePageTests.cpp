// TIFF images whose resolution differs from the page's, written by ImageMagick and rendered by
// the stand-in host: the scaling component's area mapping gives the image box that ImageMagick's
// pixel averaging (-scale) gives for the same size; bilevel images scaled by the rasterizer give
// the pages of their goldens.
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

std::string output(const std::string& command)
{
    std::string text;
    if (FILE* f = popen(command.c_str(), "r")) {
        char buffer[65536];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, f)) > 0;)
            text.append(buffer, n);
        pclose(f);
    }
    return text;
}

} // namespace

TEST(ScaledImagePages, AreaMappingAveragesLikeImageMagick)
{
    struct Row {
        int density; // of the source, on a 300 dpi page
        const char* colour; // ImageMagick options for the source
        int most; // largest channel difference allowed
        double mean; // largest mean difference allowed
    };
    // Enlargements and whole-number reductions average the same source pixels as -scale; other
    // reductions place their averaging grid a little differently.
    const Row rows[] = {
        { 100, "", 1, 0.1 },
        { 137, "", 1, 0.1 },
        { 77, "-colorspace Gray", 1, 0.1 },
        { 600, "", 1, 0.5 },
        { 1200, "-colorspace Gray", 1, 1.0 },
        { 450, "", 8, 1.5 },
        { 900, "", 12, 3.0 },
    };
    plat::test::TempRoot root;
    const int width = 60, height = 40;
    for (const Row& row : rows) {
        const std::string name = "d" + std::to_string(row.density);
        SCOPED_TRACE(name + " " + row.colour);
        const fs::path tif = root.path() / (name + ".tif"), script = root.path() / (name + ".txt"),
                       trace = root.path() / (name + "-trace.txt"), page = root.path() / (name + "-1.tif");
        ASSERT_EQ(plat::test::RunShell("convert -size " + std::to_string(width) + "x" + std::to_string(height)
                      + " gradient:'#f80'-'#08f' -swirl 150 " + row.colour
                      + " -units PixelsPerInch -density " + std::to_string(row.density) + " -depth 8 " + q(tif)),
            0);
        // scaling_method 2 asks for area mapping.
        std::ofstream(script) << "strip 64\ncolor-supported 4\ncolor-mode 4\ntransform scaling_method=2\noutput "
                              << (root.path() / (name + "-%d.tif")).string()
                              << "\nsection emulation=7 resolution=300 color=4 dither=0\ndata-file " << tif.string()
                              << "\n";
        ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " " + q(trace)
                      + " 2>" + q(root.path() / "stderr.txt")),
            0);
        ASSERT_TRUE(fs::exists(page));

        // The image box of the trace: first and last pixel and line, inclusive.
        int x0 = -1, y0 = -1, x1 = -1, y1 = -1;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            if (const auto at = line.find("box="); at != std::string::npos)
                std::sscanf(line.c_str() + at, "box=%d,%d,%d,%d", &x0, &y0, &x1, &y1);
        const int pixels = x1 - x0 + 1, lines = y1 - y0 + 1;
        EXPECT_EQ(pixels, int(std::lround(width * 300.0 / row.density)));
        EXPECT_EQ(lines, int(std::lround(height * 300.0 / row.density)));
        ASSERT_GT(pixels, 0);
        ASSERT_GT(lines, 0);

        const std::string size = std::to_string(pixels) + "x" + std::to_string(lines);
        const std::string want = output("convert " + q(tif) + " -scale '" + size
            + "!' -colorspace sRGB -type TrueColor -depth 8 rgb:-");
        const std::string got = output("convert " + q(page) + " -crop " + size + "+" + std::to_string(x0) + "+"
            + std::to_string(y0) + " +repage -alpha off -depth 8 rgb:-");
        ASSERT_EQ(want.size(), size_t(pixels) * lines * 3);
        ASSERT_EQ(got.size(), want.size());
        int most = 0;
        double sum = 0;
        for (size_t i = 0; i < want.size(); ++i) {
            const int d = std::abs(int(uint8_t(got[i])) - int(uint8_t(want[i])));
            most = std::max(most, d);
            sum += d;
        }
        EXPECT_LE(most, row.most);
        EXPECT_LE(sum / double(want.size()), row.mean);
        fs::remove(page);
    }
}

// A bilevel group 4 TIFF written by ImageMagick (a line, a square, two dots and a word at 600
// dpi) on a 300 dpi page: subsampled, kept by black pixel conservation, and the same file read as
// 150 dpi and enlarged. Each page is the picture a person opens, compared with its golden
// (QEL_UPDATE_GOLDENS=1 writes them).
TEST(ScaledImagePages, BilevelPagesMatchTheirGoldens)
{
    struct Row {
        const char* name;
        int method; // scaling_method: 0 subsampling, 1 black pixel conservation
        int density; // the resolution the file is read at
        const char* size;
    } const rows[] = {
        { "bilevel-600dpi-subsampled", 0, 600, "100 60" },
        { "bilevel-600dpi-conserved", 1, 600, "100 60" },
        { "bilevel-150dpi-enlarged", 0, 150, "400 240" },
    };
    plat::test::TempRoot root;
    const std::string source = std::string(QEL_SOURCE_DIR) + "/pdlkernel/tests/files/bilevel-600dpi.tif";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::path file = source;
        if (row.density != 600) {
            file = root.path() / (std::string(row.name) + ".tif");
            ASSERT_EQ(plat::test::RunShell("convert " + q(source) + " -units PixelsPerInch -density "
                          + std::to_string(row.density) + " -compress Group4 " + q(file)),
                0);
        }
        const fs::path script = root.path() / (std::string(row.name) + ".txt");
        std::ofstream(script) << "strip 13\ntransform scaling_method=" << row.method << "\noutput "
                              << (root.path() / (std::string(row.name) + "-%d.pbm")).string()
                              << "\nsection emulation=7 resolution=300\ndata-file " << file.string() << "\n";
        ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " /dev/null 2>"
                      + q(root.path() / "stderr.txt")),
            0);
        const fs::path page = root.path() / (std::string(row.name) + "-1.pbm");
        EXPECT_EQ(output("head -c 20 " + q(page) + " | sed -n 2p"), std::string(row.size) + "\n");
        const fs::path png = root.path() / (std::string(row.name) + ".png");
        ASSERT_EQ(plat::test::RunShell("convert " + q(page) + " " + q(png)), 0);
        const std::string golden = std::string(QEL_SOURCE_DIR) + "/pdlkernel/tests/golden/" + row.name + ".png";
        plat::test::ExpectGoldenPicture(png.string(), golden);
    }
}

// Random dots in a bilevel group 4 TIFF written by ImageMagick, scaled by the rasterizer on a
// 300 dpi page and compared pixel for pixel with ImageMagick's own scaling of the same file:
// subsampling by two keeps the odd pixels of each pair as -sample does, black pixel conservation
// keeps a dot wherever any of the four source pixels has one (a 2 x 2 box average below white),
// and duplication by two equals -sample 200%.
TEST(ScaledImagePages, BilevelScalingAgreesWithImageMagick)
{
    struct Row {
        const char* name;
        int method; // scaling_method: 0 subsampling, 1 black pixel conservation
        int density; // the resolution the file is written with
        const char* reference; // ImageMagick's scaling of the source
    } const rows[] = {
        { "subsampled", 0, 600, "-sample 50%" },
        { "conserved", 1, 600, "-scale 50% -threshold 99.99%" },
        { "enlarged", 0, 150, "-sample 200%" },
        { "conserved-enlarged", 1, 150, "-sample 200%" },
    };
    plat::test::TempRoot root;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path tif = root.path() / (std::string(row.name) + ".tif");
        ASSERT_EQ(
            plat::test::RunShell("convert -seed 7 -size 208x120 xc: +noise Random -colorspace Gray -threshold 10% "
                                 "-units PixelsPerInch -density "
                + std::to_string(row.density) + " -compress Group4 " + q(tif)),
            0);
        const fs::path script = root.path() / (std::string(row.name) + ".txt");
        std::ofstream(script) << "strip 13\ntransform scaling_method=" << row.method << "\noutput "
                              << (root.path() / (std::string(row.name) + "-%d.pbm")).string()
                              << "\nsection emulation=7 resolution=300\ndata-file " << tif.string() << "\n";
        ASSERT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " /dev/null 2>"
                      + q(root.path() / "stderr.txt")),
            0);
        const fs::path page = root.path() / (std::string(row.name) + "-1.pbm");
        const fs::path want = root.path() / (std::string(row.name) + "-want.pbm");
        ASSERT_EQ(plat::test::RunShell("convert " + q(tif) + " " + row.reference + " " + q(want)), 0);
        // The dots are there to be compared: neither page is blank or full.
        const std::string mean = output("convert " + q(page) + " -format '%[fx:mean]' info:");
        EXPECT_GT(std::atof(mean.c_str()), 0.5) << mean;
        EXPECT_LT(std::atof(mean.c_str()), 0.999) << mean;
        EXPECT_EQ(output("compare -metric AE " + q(page) + " " + q(want) + " null: 2>&1"), "0");
    }
}
