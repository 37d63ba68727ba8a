// Raster sections rendered by the kernel library in the stand-in host's own process: every page
// equals its source: image rows along the page's lines, columns across them.
#include "TiffTestFiles.h"
#include "frontends/raster/tests/RasterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace {

using namespace rtest;
namespace fs = std::filesystem;

class RasterHost : public ::testing::Test {
protected:
    // Renders one section; the trace lines and the pages written.
    // `head`: script lines before the section; `keys`: further section keys.
    std::vector<std::string> render(int emulation, int resolution, const fs::path& data, std::vector<Pbm>& pages,
        const std::string& head = "", const std::string& keys = "", int exitStatus = 0)
    {
        const fs::path script = root.path() / "script.txt";
        std::ofstream(script) << head << "strip 100\noutput " << (root.path() / "page-%d.pbm").string()
                              << "\nsection emulation=" << emulation << " resolution=" << resolution << keys
                              << "\ndata-file " << data.string() << "\n";
        const fs::path trace = root.path() / "trace.txt";
        const int status = plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " " + q(trace)
            + " 2>" + q(root.path() / "stderr.txt"));
        EXPECT_EQ(status, exitStatus);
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

    // The section renders without errors as `count` pages, each the reference at its top left.
    void expectPages(int emulation, int resolution, const fs::path& data, size_t count, const Pbm& reference,
        const std::string& what)
    {
        std::vector<Pbm> pages;
        expectClean(render(emulation, resolution, data, pages));
        ASSERT_EQ(pages.size(), count);
        for (const Pbm& page : pages)
            expectPage(page, reference, what);
    }

    // A section of the image twice in a row, as DIR/NAME.
    fs::path twice(const std::vector<uint8_t>& image, const std::string& name)
    {
        std::vector<uint8_t> bytes = image;
        bytes.insert(bytes.end(), image.begin(), image.end());
        const fs::path section = root.path() / name;
        std::ofstream(section, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return section;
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

    // Renders one TIFF section with dithering at interpretation in a colour mode; the page as
    // RGB bytes (the host writes an RGB TIFF for colour strips, a bilevel one in mode 0).
    std::string renderColour(int mode, const fs::path& data, std::vector<std::string>& trace)
    {
        const fs::path script = root.path() / "colour.txt", out = root.path() / "colour.tif";
        std::ofstream(script) << "strip 40\ncolor-supported 4\ncolor-mode " << mode << "\noutput " << out.string()
                              << "\nsection emulation=7 resolution=300 dither=1 color=" << mode << "\ndata-file "
                              << data.string() << "\n";
        const fs::path traceFile = root.path() / "trace.txt";
        EXPECT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " " + q(traceFile)
                      + " 2>" + q(root.path() / "stderr.txt")),
            0);
        trace.clear();
        std::ifstream in(traceFile);
        for (std::string line; std::getline(in, line);)
            trace.push_back(line);
        const std::string rgb = sh("convert " + q(out) + " -alpha off -depth 8 rgb:-");
        fs::remove(out);
        return rgb;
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
    expectPages(7, 300, both, 2, source(pbm), "tiff page");
}

// A seekable section is read where the decoder asks, nothing kept: a grey image whose directory
// follows its data (as tiffcp writes it), one in strips, and two images in one file give the page
// the directory-first file gives, read as blocks or by seeking.
TEST_F(RasterHost, SeekableSectionsRenderDirectoryLastTiffsAlike)
{
    pktest::TiffImage image;
    image.width = 301;
    image.height = 217;
    image.bitsPerSample = 8;
    image.photometric = 1;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            image.data.push_back(uint8_t((x * 255 / image.width + (y % 40 < 3 ? 128 : 0)) & 0xFF));
    const fs::path first = root.path() / "first.tif", last = root.path() / "last.tif",
                   strips = root.path() / "strips.tif", two = root.path() / "two.tif";
    pktest::writeTiff(first.string(), image);
    sh("tiffcp " + q(first) + " " + q(last));
    sh("tiffcp -r 16 " + q(first) + " " + q(strips));
    sh("tiffcp " + q(first) + " " + q(strips) + " " + q(two));
    const std::vector<uint8_t> lastBytes = readBytes(last.string());
    ASSERT_GE(lastBytes.size(), 8u);
    const uint32_t directory = uint32_t(lastBytes[4]) | uint32_t(lastBytes[5]) << 8 | uint32_t(lastBytes[6]) << 16
        | uint32_t(lastBytes[7]) << 24;
    ASSERT_GT(directory, image.data.size()) << "tiffcp wrote the directory before the data";

    std::vector<Pbm> reference;
    expectClean(render(7, 300, first, reference));
    ASSERT_EQ(reference.size(), 1u);
    ASSERT_NE(std::count(reference[0].rows.begin(), reference[0].rows.end(), 0), std::ptrdiff_t(reference[0].rows.size()));
    struct Case {
        fs::path file;
        const char* keys;
        size_t pages;
    };
    const Case cases[] = {
        { first, " random-access=1", 1 },
        { last, "", 1 },
        { last, " random-access=1", 1 },
        { strips, " random-access=1", 1 },
        { two, "", 2 },
        { two, " random-access=1", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.filename().string() + c.keys);
        std::vector<Pbm> pages;
        expectClean(render(7, 300, c.file, pages, "", c.keys));
        ASSERT_EQ(pages.size(), c.pages);
        for (const Pbm& page : pages) {
            EXPECT_EQ(page.width, reference[0].width);
            EXPECT_EQ(page.height, reference[0].height);
            EXPECT_TRUE(page.rows == reference[0].rows);
        }
    }
}

// The eight orientations written with tiffset: the page is the image as ImageMagick turns it
// upright, in strips and in tiles (each orientation a test of its own, so they run side by side).
class RasterHostOrientation : public RasterHost, public ::testing::WithParamInterface<int> {};

TEST_P(RasterHostOrientation, TiffOrientationsEqualImageMagickAutoOrient)
{
    const int orientation = GetParam();
    fs::path pbm;
    const fs::path src = bilevel(203, 131, 5, pbm);
    const fs::path strips = root.path() / "strips.tif", tiles = root.path() / "tiles.tif";
    sh("tiffcp -c g4 -r 24 " + q(src) + " " + q(strips));
    sh("tiffcp -c g4 -t -w 64 -l 48 " + q(src) + " " + q(tiles));
    for (const fs::path& layout : { strips, tiles }) {
        const std::string what = layout.filename().string() + " orientation " + std::to_string(orientation);
        const fs::path turned = root.path() / "turned.tif", upright = root.path() / "upright.pbm";
        fs::copy_file(layout, turned, fs::copy_options::overwrite_existing);
        sh("tiffset -s 274 " + std::to_string(orientation) + " " + q(turned));
        sh("convert " + q(turned) + " -auto-orient " + q(upright));
        const Pbm reference = source(upright);
        // Also when the host resets the frame's transformations: nothing turns it again.
        for (const char* head : { "", "transform reset=1\n" }) {
            std::vector<Pbm> pages;
            const auto trace = render(7, 300, turned, pages, head, " orientation=1");
            expectClean(trace);
            ASSERT_EQ(pages.size(), 1u) << what << " " << head;
            EXPECT_EQ(pages[0].width, reference.width) << what << " " << head;
            expectPage(pages[0], reference, what + " " + head);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Tiff, RasterHostOrientation, ::testing::Range(1, 9),
    [](const ::testing::TestParamInfo<int>& info) { return "Orientation" + std::to_string(info.param); });

// A page that fills the heap several times is flushed in partial frames and comes out as the
// page rendered with room to spare: a one-bit image, and a grey one scaled through the image
// pipeline.
TEST_F(RasterHost, PagesDrainedInPartialFramesEqualOneFrame)
{
    fs::path pbm;
    const fs::path src = bilevel(2400, 3000, 6, pbm);
    const fs::path lzw = root.path() / "big.tif", grey = root.path() / "grey.tif";
    sh("tiffcp -c lzw " + q(src) + " " + q(lzw));
    sh("convert -size 1200x1500 gradient:white-black -swirl 180 -depth 8 -density 300 -units PixelsPerInch -compress lzw "
        + q(grey));
    struct Case {
        const char* name;
        const fs::path& file;
        int resolution;
        const char* keys;
    };
    const Case cases[] = { { "one-bit", lzw, 300, "" }, { "grey, scaled", grey, 600, " dither=0" } };
    const auto partials = [](const std::vector<std::string>& trace) {
        return std::count_if(trace.begin(), trace.end(), [](const std::string& l) { return l.find(" partial ") != std::string::npos; });
    };
    for (const Case& c : cases) {
        std::vector<Pbm> roomy, tight;
        const auto one = render(7, c.resolution, c.file, roomy, "heap 64000000\n", c.keys);
        const auto several = render(7, c.resolution, c.file, tight, "heap 6640000\n", c.keys);
        expectClean(one);
        expectClean(several);
        for (const std::string& line : several)
            EXPECT_EQ(line.find("message 1"), std::string::npos) << c.name << ": " << line;
        EXPECT_EQ(partials(one), 0) << c.name;
        EXPECT_GE(partials(several), 2) << c.name;
        ASSERT_EQ(roomy.size(), 1u) << c.name;
        ASSERT_EQ(tight.size(), 1u) << c.name;
        EXPECT_TRUE(roomy[0].width == tight[0].width && roomy[0].height == tight[0].height && roomy[0].rows == tight[0].rows)
            << c.name;
        if (&c.file == &lzw)
            expectPage(tight[0], source(pbm), "drained page");
    }
}

// CALS files written by ImageMagick's coder, two in one section, render as ImageMagick reads them.
TEST_F(RasterHost, CalsImagesEqualImageMagick)
{
    fs::path pbm;
    bilevel(301, 77, 5, pbm);
    const fs::path cals = root.path() / "x.cal", back = root.path() / "back.pbm";
    sh("convert " + q(pbm) + " cals:" + q(cals));
    sh("convert cals:" + q(cals) + " pbm:" + q(back));
    expectPages(1, 200, twice(readBytes(cals.string()), "two.cal"), 2, source(back), "cals page");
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

// Header records of an ImageMagick CALS file rewritten: the orientation turns the page as the
// pixel path and the line progression say (with orientation on), a density of 0 or 1 takes the
// host's resolution, and a header of another raster type or without its keyword draws nothing.
TEST_F(RasterHost, CalsHeaderRecordsDecideThePage)
{
    fs::path pbm;
    bilevel(97, 61, 11, pbm);
    const fs::path cals = root.path() / "x.cal";
    sh("convert " + q(pbm) + " cals:" + q(cals));
    const auto original = readBytes(cals.string());
    struct Case {
        const char* what;
        int record;
        const char* text;
        int resolution;
        const char* transform; // ImageMagick's operation on the source, "" for none; null: no page
        double scale;
    };
    const Case cases[] = {
        { "as written", 7, "rorient: 000,270", 200, "", 1 },
        { "pixels upwards", 7, "rorient: 090,270", 200, "-rotate -90", 1 },
        { "pixels upwards, lines leftwards", 7, "rorient: 090,090", 200, "-transverse", 1 },
        { "upside down", 7, "rorient: 180,270", 200, "-rotate 180", 1 },
        { "pixels downwards", 7, "rorient: 270,270", 200, "-rotate 90", 1 },
        { "lines upwards", 7, "rorient: 000,090", 200, "-flip", 1 },
        { "density 0", 9, "rdensty: 0", 400, "", 1 },
        { "density 1", 9, "rdensty: 0001", 400, "", 1 },
        { "density 100", 9, "rdensty: 0100", 200, "", 2 },
        { "raster type 7", 6, "rtype: 7", 200, nullptr, 1 },
        { "keyword broken", 0, "srcdoc id: NONE", 200, nullptr, 1 },
    };
    for (const Case& c : cases) {
        auto bytes = original;
        std::string record = c.text;
        record.resize(128, ' ');
        std::copy(record.begin(), record.end(), bytes.begin() + c.record * 128);
        const fs::path file = root.path() / "case.cal";
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        std::vector<Pbm> pages;
        const auto trace = render(1, c.resolution, file, pages, "", " orientation=1", c.transform ? 0 : 1);
        if (!c.transform) {
            // The section ends with the status of a refused header.
            EXPECT_TRUE(pages.empty()) << c.what;
            EXPECT_NE(std::find_if(
                          trace.begin(), trace.end(), [](const std::string& l) { return l.rfind("error ", 0) == 0; }),
                trace.end())
                << c.what;
            continue;
        }
        expectClean(trace);
        ASSERT_EQ(pages.size(), 1u) << c.what;
        const fs::path reference = root.path() / "reference.pbm";
        sh("convert " + q(pbm) + " " + c.transform + (c.scale != 1 ? " -sample 200%" : "") + " " + q(reference));
        const Pbm expected = source(reference);
        EXPECT_EQ(pages[0].width, expected.width) << c.what;
        EXPECT_EQ(pages[0].height, expected.height) << c.what;
        expectPage(pages[0], expected, c.what);
    }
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
    expectPages(3, 200, twice(image, "two.c4"), 2, source(pbm), "c4 page");
}

// A C4 tile whose data ends early is completed with blank lines: the rows it holds print, the
// rest of the tile is white.
TEST_F(RasterHost, TruncatedC4TileEndsInBlankLines)
{
    const uint32_t side = 512, held = 100, bytes = side / 8 * held;
    std::vector<uint8_t> image(128, 0);
    auto le = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            image[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    const uint32_t dataOffset = 128 + 4;
    le(0, 128, 4);
    le(4, side, 2);
    le(6, side / 8, 2);
    for (int i = 0; i < 4; ++i)
        image[8 + size_t(i)] = uint8_t(dataOffset >> (24 - 8 * i));
    image[12] = 1;
    le(14, dataOffset + bytes, 4);
    // One tile stored uncompressed, 100 of its 512 rows present.
    image.insert(image.end(), { 0, 0x80, uint8_t(bytes), uint8_t(bytes >> 8) });
    image.resize(image.size() + bytes, 0xF0);
    Pbm reference;
    reference.width = side;
    reference.height = held;
    reference.rows.assign(bytes, 0xF0);
    expectPages(3, 200, twice(image, "short.c4"), 2, reference, "short tile");
}

// Grey and RGB TIFFs with dithering at interpretation keep their tones in every colour mode:
// halftoned where the strips are one-bit planes (modes 0-2), contone where they are grey or RGB
// (modes 3, 4). Each quarter of rows is compared with the source's (ImageMagick's reading) on
// average, and a colour image keeps red on top and blue below in the colour modes (1, 2, 4).
TEST_F(RasterHost, DitheredTiffsKeepTheirTonesInEveryColourMode)
{
    const uint32_t width = 128, height = 128;
    struct Source {
        const char* name;
        const char* make;
        bool colour;
    };
    const Source sources[] = {
        { "rgb", "-size 128x128 gradient:red-blue -depth 8 -type TrueColor", true },
        { "grey", "-size 128x128 gradient:white-black -depth 8 -type Grayscale", false },
    };
    for (const Source& s : sources) {
        const fs::path tif = root.path() / (std::string(s.name) + ".tif");
        sh(std::string("convert ") + s.make + " -compress lzw " + q(tif));
        const std::string want = sh("convert " + q(tif) + " -alpha off -depth 8 rgb:-");
        ASSERT_EQ(want.size(), size_t(width) * height * 3);
        // Mean of a channel (3: luminance) over a quarter of the rows, 0 paper .. 1 full ink.
        auto mean = [&](const std::string& rgb, uint32_t quarter, int channel) {
            double sum = 0;
            for (uint32_t y = quarter * height / 4; y < (quarter + 1) * height / 4; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    const auto* p = reinterpret_cast<const uint8_t*>(rgb.data()) + (size_t(y) * width + x) * 3;
                    const double v = channel < 3 ? p[channel] : (77.0 * p[0] + 150.0 * p[1] + 29.0 * p[2]) / 256;
                    sum += 1.0 - v / 255;
                }
            return sum / (double(width) * height / 4);
        };
        for (int mode = 0; mode <= 4; ++mode) {
            const std::string what = std::string(s.name) + " in colour mode " + std::to_string(mode);
            std::vector<std::string> trace;
            const std::string page = renderColour(mode, tif, trace);
            expectClean(trace);
            ASSERT_EQ(page.size(), want.size()) << what;
            for (uint32_t quarter = 0; quarter < 4; ++quarter)
                EXPECT_NEAR(mean(page, quarter, 3), mean(want, quarter, 3), 0.12) << what << ", quarter " << quarter;
            if (s.colour && mode != 0 && mode != 3) {
                EXPECT_LT(mean(page, 0, 0) + 0.3, mean(page, 0, 2)) << what << ": red on top";
                EXPECT_LT(mean(page, 3, 2) + 0.3, mean(page, 3, 0)) << what << ": blue below";
            }
        }
    }
}

namespace {

// A little-endian bilevel TIFF, one uncompressed strip, with extra entries (tag, type, values or
// text) among its own.
struct ExtraTag {
    uint16_t tag;
    uint16_t type; // 2 ASCII, 3 SHORT, 4 LONG
    uint32_t value;
    std::string text;
};

std::vector<uint8_t> taggedTiff(uint32_t width, uint32_t height, std::vector<ExtraTag> extra)
{
    const uint32_t rowBytes = (width + 7) / 8;
    std::vector<ExtraTag> tags = { { 256, 4, width, {} }, { 257, 4, height, {} }, { 258, 3, 1, {} },
        { 259, 3, 1, {} }, { 262, 3, 0, {} }, { 273, 4, 0, {} }, { 277, 3, 1, {} }, { 278, 4, height, {} },
        { 279, 4, rowBytes * height, {} } };
    tags.insert(tags.end(), extra.begin(), extra.end());
    std::sort(tags.begin(), tags.end(), [](const ExtraTag& a, const ExtraTag& b) { return a.tag < b.tag; });
    std::vector<uint8_t> out = { 'I', 'I', 42, 0, 8, 0, 0, 0 };
    auto put = [&](std::vector<uint8_t>& v, uint32_t x, int n) {
        for (int i = 0; i < n; ++i)
            v.push_back(uint8_t(x >> (8 * i)));
    };
    const uint32_t entries = uint32_t(tags.size());
    uint32_t spill = 8 + 2 + 12 * entries + 4;
    std::vector<uint8_t> texts;
    for (const ExtraTag& t : tags)
        if (t.type == 2 && t.text.size() + 1 > 4) {
            texts.insert(texts.end(), t.text.begin(), t.text.end());
            texts.push_back(0);
        }
    const uint32_t dataAt = spill + uint32_t(texts.size());
    put(out, entries, 2);
    for (const ExtraTag& t : tags) {
        put(out, t.tag, 2);
        put(out, t.type, 2);
        if (t.type == 2) {
            put(out, uint32_t(t.text.size() + 1), 4);
            if (t.text.size() + 1 > 4) {
                put(out, spill, 4);
                spill += uint32_t(t.text.size() + 1);
            } else {
                std::string four = t.text;
                four.resize(4, '\0');
                out.insert(out.end(), four.begin(), four.end());
            }
        } else {
            put(out, 1, 4);
            put(out, t.tag == 273 ? dataAt : t.value, 4);
        }
    }
    put(out, 0, 4);
    out.insert(out.end(), texts.begin(), texts.end());
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < rowBytes; ++x)
            out.push_back(uint8_t((x + y) & 1 ? 0xF0 : 0x0F));
    return out;
}

} // namespace

// What an image says about its document reaches the frame the host is offered: TIFF halftone
// tags (method 4 for a 2 with an 8 x 8 cell, 3 for another cell, 2 for a 3), the private profile,
// original-type and quality tags (less 100,000; the last two one more), the media text; CALS scan
// tags of the notes records (digits, the second as it stands, the others one more).
TEST_F(RasterHost, ImagesTellTheHostAboutTheirDocument)
{
    using Fields = std::map<std::string, std::string>;
    const std::string cal = [&] {
        fs::path pbm;
        bilevel(40, 20, 9, pbm);
        const fs::path cals = root.path() / "x.cal";
        sh("convert " + q(pbm) + " cals:" + q(cals));
        auto bytes = readBytes(cals.string());
        auto record = [&](size_t k, std::string text) {
            text.resize(128, ' ');
            std::copy(text.begin(), text.end(), bytes.begin() + std::ptrdiff_t(k * 128));
        };
        record(10, "notes: Qel-TAG-WFBWSC!1!2!3!x!SCANJOB!");
        record(11, "notes: Qel-TAG-WFCOSC!4!GLOSSY!");
        return std::string(bytes.begin(), bytes.end());
    }();
    auto tiff = [](std::vector<ExtraTag> extra) {
        const auto b = taggedTiff(40, 20, std::move(extra));
        return std::string(b.begin(), b.end());
    };
    struct Case {
        const char* what;
        int emulation;
        std::string data;
        Fields want;
    };
    const Case cases[] = {
        { "tiff without document tags", 7, tiff({}),
            { { "halftoneMethod", "0" }, { "printerProfile", "0" }, { "originalType", "0" }, { "qualityMode", "0" },
                { "mediaMaterial", "\"\"" } } },
        { "tiff 8 x 8 cell and private tags", 7,
            tiff({ { 263, 3, 2, {} }, { 264, 3, 8, {} }, { 265, 3, 8, {} }, { 272, 2, 0, "Scanner" },
                { 50218, 4, 100003, {} }, { 50219, 4, 100002, {} }, { 50220, 2, 0, "Paper" },
                { 50221, 4, 100001, {} } }),
            { { "halftoneMethod", "4" }, { "printerProfile", "3" }, { "originalType", "3" }, { "qualityMode", "2" },
                { "mediaMaterial", "\"Paper\"" } } },
        { "tiff other cell", 7, tiff({ { 263, 3, 2, {} }, { 264, 3, 4, {} }, { 265, 3, 8, {} } }),
            { { "halftoneMethod", "3" } } },
        { "tiff error diffusion", 7, tiff({ { 263, 3, 3, {} } }), { { "halftoneMethod", "2" } } },
        // The CALS front-end's halftone query asks for the section's halftone class (4: no method).
        { "cals notes", 1, cal,
            { { "halftoneMethod", "4" }, { "printerProfile", "2" }, { "originalType", "4" }, { "qualityMode", "5" },
                { "mediaMaterial", "\"GLOSSY\"" } } },
    };
    for (const Case& c : cases) {
        const fs::path data = root.path() / "doc.bin", spy = root.path() / "spy.log";
        std::ofstream(data, std::ios::binary).write(c.data.data(), std::streamsize(c.data.size()));
        if (c.emulation == 7)
            sh("tiffinfo " + q(data) + " >/dev/null"); // the fixture is a TIFF libtiff reads
        const fs::path script = root.path() / "doc.txt";
        std::ofstream(script) << "strip 100\noutput " << (root.path() / "doc-%d.pbm").string()
                              << "\nsection emulation=" << c.emulation << " resolution=200\ndata-file " << data.string()
                              << "\n";
        fs::remove(spy);
        EXPECT_EQ(plat::test::RunShell("QZ_PDLNQZ_SPYLOG_FILE=" + q(spy) + " " + std::string(QEL_BIN_DIR)
                      + "/qelpdlrender " + q(script) + " " + q(root.path() / "trace.txt") + " 2>"
                      + q(root.path() / "stderr.txt")),
            0)
            << c.what;
        ASSERT_TRUE(fs::exists(root.path() / "doc-1.pbm")) << c.what;
        fs::remove(root.path() / "doc-1.pbm");
        // The last frame offered: "frame_tag->scanQelParam.NAME = VALUE".
        Fields got;
        std::ifstream in(spy);
        const std::string key = "frame_tag->scanQelParam.";
        for (std::string line; std::getline(in, line);) {
            const size_t at = line.find(key), eq = line.find(" = ");
            if (at != std::string::npos && eq != std::string::npos && eq > at)
                got[line.substr(at + key.size(), eq - at - key.size())] = line.substr(eq + 3);
        }
        for (const auto& [name, value] : c.want)
            EXPECT_EQ(got[name], value) << c.what << ": " << name;
    }
}

} // namespace

namespace {

// A resolution near the printer's scales the image like any other (ImageMagick writes 300 dpi
// as 118.11 pixels a centimetre, 1.00001 times the printer's): the page takes each begun pixel
// (641 x 481), the image covers the rounded size (640 x 480).
TEST_F(RasterHost, ResolutionsNearThePrintersScaleTheImage)
{
    const struct {
        const char* units;
        const char* density;
        const char* image;
    } rows[] = {
        { "PixelsPerCentimeter", "118.11", "box=0,0,639,479 image=641x481" },
        { "PixelsPerInch", "299.99", "box=0,0,639,479 image=641x481" },
        { "PixelsPerInch", "150", "box=0,0,1279,959 image=1280x960" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.units) + " " + row.density);
        const fs::path tiff = root.path() / "image.tif";
        sh(std::string("convert -size 640x480 xc:white -fill black -draw 'rectangle 10,10 629,469' -units ") + row.units
            + " -density " + row.density + " -compress Group4 " + q(tiff));
        std::vector<Pbm> pages;
        const auto trace = render(7, 300, tiff, pages);
        std::string scheduled;
        for (const auto& line : trace)
            if (line.rfind("schedule", 0) == 0)
                scheduled = line;
        EXPECT_NE(scheduled.find(std::string(" ") + row.image + " "), std::string::npos) << scheduled;
    }
}

// On a section whose line resolution (down the page) differs from its pixel resolution, a TIFF's
// rows take the line resolution and its columns the pixel one, as a JPEG's do: the same 100 x 60
// picture at 100 dpi on 100 x 200 gives both a page 100 wide and 120 long, the TIFF's equal to the
// source sampled twice down the page.
TEST_F(RasterHost, UnequalResolutionsStretchTiffAndJpegPagesAlike)
{
    const std::string picture = "-size 100x60 xc:white -fill black -draw 'rectangle 5,5 94,54' -units "
                                "PixelsPerInch -density 100 ";
    const fs::path tiff = root.path() / "picture.tif", jpeg = root.path() / "picture.jpg";
    sh("convert " + picture + "-compress Group4 " + q(tiff));
    sh("convert " + picture + q(jpeg));
    const fs::path stretched = root.path() / "stretched.pbm";
    sh("convert " + q(tiff) + " -sample 100%x200% pbm:" + q(stretched));
    const struct {
        int emulation;
        fs::path data;
    } rows[] = { { 7, tiff }, { 15, jpeg } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.data.filename().string());
        std::vector<Pbm> pages;
        const auto trace = render(row.emulation, 100, row.data, pages, "", " line-resolution=200");
        expectClean(trace);
        std::string scheduled;
        for (const auto& line : trace) {
            if (line.rfind("schedule", 0) == 0) {
                scheduled = line;
            }
        }
        EXPECT_NE(scheduled.find(" box=0,0,99,119 image=100x120 "), std::string::npos) << scheduled;
        ASSERT_EQ(pages.size(), 1u);
        if (row.emulation == 7) {
            expectPage(pages[0], readPbm(stretched.string()), "TIFF page");
        }
    }
}

} // namespace
