// Raster sections rendered by the kernel library in the stand-in host's own process: every page
// equals its source: image rows along the page's lines, columns across them.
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
    std::vector<std::string> render(int emulation, int resolution, const fs::path& data, std::vector<Pbm>& pages)
    {
        const fs::path script = root.path() / "script.txt";
        std::ofstream(script) << "strip 100\noutput " << (root.path() / "page-%d.pbm").string() << "\nsection emulation="
                              << emulation << " resolution=" << resolution << "\ndata-file " << data.string() << "\n";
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

    // The source as netpbm reads it (a plain copy, so any PBM netpbm writes is read alike).
    Pbm source(const fs::path& pbm)
    {
        const fs::path out = root.path() / "source.pbm";
        sh("pnmflip -null " + q(pbm) + " > " + q(out));
        return readPbm(out.string());
    }

    // The page holds the reference at its top left and nothing else.
    static void expectPage(const Pbm& page, const Pbm& reference, const std::string& what)
    {
        ASSERT_GE(page.width, reference.width) << what;
        ASSERT_GE(page.height, reference.height) << what;
        size_t differences = 0;
        for (uint32_t y = 0; y < page.height; ++y)
            for (uint32_t x = 0; x < page.width; ++x) {
                const bool want = x < reference.width && y < reference.height && reference.bit(x, y);
                differences += page.bit(x, y) != want;
            }
        EXPECT_EQ(differences, 0u) << what;
    }

    static void expectClean(const std::vector<std::string>& trace)
    {
        for (const auto& l : trace)
            EXPECT_EQ(l.rfind("error", 0), std::string::npos) << l;
    }

    // A bilevel page as a TIFF and as a PBM.
    fs::path bilevel(uint32_t width, uint32_t height, uint32_t seed, fs::path& pbm)
    {
        pktest::TiffImage image;
        image.width = width;
        image.height = height;
        image.data = pktest::bilevelPage(width, height, seed);
        const fs::path tif = root.path() / ("src" + std::to_string(seed) + ".tif");
        pktest::writeTiff(tif.string(), image);
        pbm = root.path() / ("src" + std::to_string(seed) + ".pbm");
        sh("convert " + q(tif) + " " + q(pbm));
        return tif;
    }

    plat::test::TempRoot root;
};

TEST_F(RasterHost, TiffPagesEqualTheirSource)
{
    fs::path pbm;
    const fs::path src = bilevel(203, 131, 3, pbm);
    const fs::path g4 = root.path() / "g4.tif", lzw = root.path() / "lzw.tif", both = root.path() / "both.tif";
    sh("tiffcp -c g4 -t -w 64 -l 64 " + q(src) + " " + q(g4));
    sh("tiffcp -c lzw -B -r 10 " + q(src) + " " + q(lzw));
    sh("tiffcp " + q(g4) + " " + q(lzw) + " " + q(both));
    std::vector<Pbm> pages;
    expectClean(render(7, 300, both, pages));
    ASSERT_EQ(pages.size(), 2u);
    const Pbm reference = source(pbm);
    for (const Pbm& page : pages)
        expectPage(page, reference, "tiff page");
}

// CALS files written by ImageMagick's coder, two in one section, render as ImageMagick reads them.
TEST_F(RasterHost, CalsImagesEqualImageMagick)
{
    fs::path pbm;
    bilevel(301, 77, 5, pbm);
    const fs::path cals = root.path() / "x.cal", back = root.path() / "back.pbm";
    sh("convert " + q(pbm) + " cals:" + q(cals));
    sh("convert cals:" + q(cals) + " pbm:" + q(back));
    auto bytes = readBytes(cals.string());
    const auto once = bytes;
    bytes.insert(bytes.end(), once.begin(), once.end());
    const fs::path section = root.path() / "two.cal";
    std::ofstream(section, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<Pbm> pages;
    expectClean(render(1, 200, section, pages));
    ASSERT_EQ(pages.size(), 2u);
    const Pbm reference = source(back);
    for (const Pbm& page : pages)
        expectPage(page, reference, "cals page");
}

// A header whose first record ends in CR LF carries a TIFF image after the byte 26; a plain CALS
// image follows it in the same section.
TEST_F(RasterHost, CalsHeaderCarryingTiff)
{
    fs::path pbm;
    const fs::path src = bilevel(150, 90, 6, pbm);
    const fs::path g4 = root.path() / "g4.tif", cals = root.path() / "x.cal", back = root.path() / "back.pbm";
    sh("tiffcp -c g4 " + q(src) + " " + q(g4));
    sh("convert " + q(pbm) + " cals:" + q(cals));
    sh("convert cals:" + q(cals) + " pbm:" + q(back));
    std::string first = "srcdocid: NONE";
    first.resize(128, ' ');
    std::string header = first + "\r\nrtype: 1\r\nrpelcnt: 150,90\r\n";
    header.push_back(char(26));
    std::vector<uint8_t> bytes(header.begin(), header.end());
    const auto tiff = readBytes(g4.string());
    bytes.insert(bytes.end(), tiff.begin(), tiff.end());
    const auto plain = readBytes(cals.string());
    bytes.insert(bytes.end(), plain.begin(), plain.end());
    const fs::path section = root.path() / "mixed.cal";
    std::ofstream(section, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<Pbm> pages;
    expectClean(render(1, 200, section, pages));
    ASSERT_EQ(pages.size(), 2u);
    expectPage(pages[0], source(pbm), "tiff in cals");
    expectPage(pages[1], source(back), "cals after tiff");
}

// C4 images assembled from tiles that tiffcp coded (one tile stored uncompressed), two in a
// section.
TEST_F(RasterHost, C4TilesEqualTheSource)
{
    fs::path pbm;
    const uint32_t width = 1096, lines = 700;
    const fs::path src = bilevel(width, lines, 8, pbm);
    const fs::path g4 = root.path() / "tiles.tif", plain = root.path() / "plain.tif";
    sh("tiffcp -c g4 -t -w 512 -l 512 " + q(src) + " " + q(g4));
    sh("tiffcp -c none -t -w 512 -l 512 " + q(src) + " " + q(plain));
    const auto coded = pktest::readTiff(g4.string()).pieces;
    const auto raw = pktest::readTiff(plain.string()).pieces;
    ASSERT_EQ(coded.size(), 6u);
    std::vector<uint8_t> image(128, 0), table, data;
    for (size_t k = 0; k < coded.size(); ++k) {
        const bool stored = k == 1;
        const auto& tile = stored ? raw[k] : coded[k];
        table.insert(table.end(), { uint8_t(k), uint8_t(stored ? 0x80 : 0), uint8_t(tile.size()), uint8_t(tile.size() >> 8) });
        data.insert(data.end(), tile.begin(), tile.end());
    }
    const uint32_t dataOffset = 128 + uint32_t(table.size());
    const uint32_t end = dataOffset + uint32_t(data.size());
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    le(0, 128, 4);
    le(4, lines, 2);
    le(6, width / 8, 2);
    for (int i = 0; i < 4; ++i)
        image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    image[12] = uint8_t(coded.size());
    le(14, end, 4);
    image.insert(image.end(), table.begin(), table.end());
    image.insert(image.end(), data.begin(), data.end());
    std::vector<uint8_t> bytes = image;
    bytes.insert(bytes.end(), image.begin(), image.end());
    const fs::path section = root.path() / "two.c4";
    std::ofstream(section, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::vector<Pbm> pages;
    expectClean(render(3, 200, section, pages));
    ASSERT_EQ(pages.size(), 2u);
    const Pbm reference = source(pbm);
    for (const Pbm& page : pages)
        expectPage(page, reference, "c4 page");
}

} // namespace
