// Contone TIFF images whose resolution differs from the page's, written by ImageMagick and
// rendered by the stand-in host: the scaling component's area mapping gives the image box that
// ImageMagick's pixel averaging (-scale) gives for the same size.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
