// Raster sections rendered by the kernel library in the stand-in host's own process: every page
// equals its source. The kernel lays an image's rows along the lines' pixels, so a page is the
// source turned about its diagonal (netpbm's transpose).
#include "RasterTestSupport.h"
#include "TiffTestFiles.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace rtest;
namespace fs = std::filesystem;

class RasterHost : public ::testing::Test {
protected:
    // Renders one section; the trace lines and the pages written.
    std::vector<std::string> render(int emulation, const fs::path& data, std::vector<Pbm>& pages)
    {
        const fs::path script = root.path() / "script.txt";
        std::ofstream(script) << "strip 100\noutput " << (root.path() / "page-%d.pbm").string() << "\nsection emulation="
                              << emulation << " resolution=300\ndata-file " << data.string() << "\n";
        const fs::path trace = root.path() / "trace.txt";
        const int status = plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " " + q(trace)
            + " 2>" + q(root.path() / "stderr.txt"));
        EXPECT_EQ(status, 0);
        std::vector<std::string> lines;
        std::ifstream in(trace);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        pages.clear();
        for (int n = 1; fs::exists(root.path() / ("page-" + std::to_string(n) + ".pbm")); ++n) {
            pages.push_back(readPbm((root.path() / ("page-" + std::to_string(n) + ".pbm")).string()));
            fs::remove(root.path() / ("page-" + std::to_string(n) + ".pbm"));
        }
        return lines;
    }

    // The page holds the transposed source at its top left and nothing else.
    static void expectTransposed(const Pbm& page, const Pbm& source, const std::string& what)
    {
        ASSERT_GE(page.width, source.height) << what;
        ASSERT_GE(page.height, source.width) << what;
        size_t differences = 0;
        for (uint32_t y = 0; y < page.height; ++y)
            for (uint32_t x = 0; x < page.width; ++x) {
                const bool want = x < source.height && y < source.width && source.bit(y, x);
                differences += page.bit(x, y) != want;
            }
        EXPECT_EQ(differences, 0u) << what;
    }

    plat::test::TempRoot root;
};

TEST_F(RasterHost, TiffPagesEqualTheirSource)
{
    const uint32_t width = 203, height = 131;
    pktest::TiffImage image;
    image.width = width;
    image.height = height;
    image.data = pktest::bilevelPage(width, height, 3);
    const fs::path src = root.path() / "src.tif";
    pktest::writeTiff(src.string(), image);
    // The source as netpbm reads it, transposed.
    const fs::path pbm = root.path() / "src.pbm";
    sh("convert " + q(src) + " " + q(pbm));
    const Pbm source = readPbm(pbm.string());
    ASSERT_EQ(source.width, width);
    const fs::path g4 = root.path() / "g4.tif", lzw = root.path() / "lzw.tif", both = root.path() / "both.tif";
    sh("tiffcp -c g4 -t -w 64 -l 64 " + q(src) + " " + q(g4));
    sh("tiffcp -c lzw -B -r 10 " + q(src) + " " + q(lzw));
    sh("tiffcp " + q(g4) + " " + q(lzw) + " " + q(both));
    std::vector<Pbm> pages;
    const auto trace = render(7, both, pages);
    for (const auto& l : trace)
        EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
    ASSERT_EQ(pages.size(), 2u);
    for (const Pbm& page : pages)
        expectTransposed(page, source, "tiff page");
    // The same with netpbm's own transpose as the reference for the first page.
    const fs::path flipped = root.path() / "flipped.pbm";
    sh("pnmflip -transpose " + q(pbm) + " > " + q(flipped));
    const Pbm reference = readPbm(flipped.string());
    for (uint32_t y = 0; y < reference.height; ++y)
        for (uint32_t x = 0; x < reference.width; ++x)
            ASSERT_EQ(pages[0].bit(x, y), reference.bit(x, y)) << x << "," << y;
}

} // namespace
