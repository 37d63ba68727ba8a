// TIFF images scaled by their resolution and rendered by the kernel library through the stand-in
// host. One-bit ones: the page the per-pixel model gives, the same in strips of any height and in
// one-, three- and four-plane strips. One-bit and contone ones: the scaler the job's scaling
// method picks. RTL rasters with merge modes: the raster operations of paint, ring and page.
#include "plat/test/GoldenPicture.h"
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"
#include "support/PbmPage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

using pbmpage::Pbm;
using pbmpage::readPbm;

class ImageHost : public ::testing::Test {
protected:
    // The page of a TIFF section at 300 dpi rendered in strips of `strip` lines.
    Pbm render(const fs::path& tif, int strip, const std::string& name, int colourMode = 0)
    {
        const fs::path script = root.path() / (name + ".txt"), page = root.path() / (name + "-%d.pbm");
        std::ofstream(script) << "color-supported " << colourMode << "\nstrip " << strip << "\ncolor-mode "
                              << colourMode << "\noutput " << page.string()
                              << "\nsection emulation=7 resolution=300\ndata-file " << tif.string() << "\n";
        EXPECT_EQ(hostrender::runNamed(root.path(), name), 0);
        const fs::path first = root.path() / (name + "-1.pbm");
        EXPECT_TRUE(fs::exists(first)) << name;
        if (!fs::exists(first))
            return {};
        Pbm p = readPbm(first);
        fs::remove(first);
        return p;
    }

    plat::test::TempRoot root;
};

} // namespace

// Source pixel (floor(y * H / L), floor(x * W / P)) for a source of W x H pixels drawn on P x L;
// the scaler's single-precision steps may fall on either side where that is a whole number.
TEST_F(ImageHost, ScaledTiffImagesAreTheSameInAnyStrips)
{
    struct Case {
        int density; // pixels per inch of the source, in a 300 dpi section
    };
    const int width = 97, height = 61;
    const fs::path pbm = root.path() / "source.pbm";
    ASSERT_EQ(plat::test::RunShell("convert -size " + std::to_string(width) + "x" + std::to_string(height)
                  + " xc: +noise Random -channel G -separate -threshold 50% -monochrome " + q(pbm)),
        0);
    const Pbm source = readPbm(pbm);
    ASSERT_EQ(source.width, uint32_t(width));
    for (const Case c : { Case { 150 }, Case { 600 }, Case { 219 } }) {
        const std::string name = "d" + std::to_string(c.density);
        const fs::path tif = root.path() / (name + ".tif");
        ASSERT_EQ(plat::test::RunShell("convert " + q(pbm) + " -units PixelsPerInch -density " + std::to_string(c.density)
                      + " -compress Group4 " + q(tif)),
            0);
        const Pbm whole = render(tif, 4096, name + "-whole");
        const uint32_t pixels = uint32_t(std::lround(width * 300.0 / c.density));
        const uint32_t lines = uint32_t(std::lround(height * 300.0 / c.density));
        ASSERT_GE(whole.width, pixels) << name;
        ASSERT_GE(whole.height, lines) << name;
        size_t misses = 0;
        for (uint32_t y = 0; y < whole.height; ++y)
            for (uint32_t x = 0; x < whole.width; ++x) {
                int want[2] = { 0, 0 };
                if (x < pixels && y < lines) {
                    const double sy = double(y) * height / lines, sx = double(x) * width / pixels;
                    for (int k = 0; k < 2; ++k) {
                        const double d = k == 0 ? -1e-3 : 1e-3;
                        want[k] = source.bit(uint32_t(std::clamp(std::floor(sx + d), 0.0, width - 1.0)),
                            uint32_t(std::clamp(std::floor(sy + d), 0.0, height - 1.0)));
                    }
                }
                const int got = whole.bit(x, y);
                if (got != want[0] && got != want[1] && misses++ == 0)
                    ADD_FAILURE() << name << ": line " << y << " pixel " << x;
            }
        EXPECT_EQ(misses, 0u) << name;
        for (int strip : { 1, 32, 100, 256 }) {
            const Pbm p = render(tif, strip, name + "-" + std::to_string(strip));
            EXPECT_EQ(p.width, whole.width);
            EXPECT_TRUE(p.rows == whole.rows) << name << " in strips of " << strip;
        }
        // Three- and four-plane strips ink the same pixels (the host folds them into one page).
        for (int mode : { 1, 2 }) {
            const Pbm p = render(tif, 32, name + "-mode" + std::to_string(mode), mode);
            EXPECT_TRUE(p.rows == whole.rows) << name << " in colour mode " << mode;
        }
    }
}

namespace {

// The first page of a TIFF section at 300 dpi drawn with the job's scaling method, its lines
// and pixels as 8-bit grey (0 black), `width` x `height` of it.
struct GreyPage {
    std::vector<uint8_t> grey;
    std::vector<std::string> trace;
};

GreyPage renderWithMethod(const fs::path& dir, const fs::path& tif, int method, int colourMode, bool contone,
    uint32_t width, uint32_t height)
{
    const std::string name = tif.stem().string() + "-c" + std::to_string(colourMode) + "-m" + std::to_string(method);
    const fs::path script = dir / (name + ".txt"), trace = dir / (name + "-trace.txt");
    const std::string extension = colourMode == 0 ? ".pbm" : ".tif";
    std::ofstream(script) << "strip 7\ncolor-supported 4\ncolor-mode " << colourMode << "\noutput "
                          << (dir / (name + "-%d")).string() << extension << "\ntransform scaling_method=" << method
                          << "\nsection emulation=7 resolution=300 color=" << colourMode << (contone ? " dither=0" : "")
                          << "\ndata-file " << tif.string() << "\n";
    GreyPage page;
    EXPECT_EQ(hostrender::runNamed(dir, name), 0);
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);)
        page.trace.push_back(line);
    const fs::path first = dir / (name + "-1" + extension), grey = dir / (name + ".gray");
    EXPECT_EQ(plat::test::RunShell("convert " + q(first) + " -crop " + std::to_string(width) + "x"
                  + std::to_string(height) + "+0+0 -colorspace Gray -depth 8 gray:" + q(grey)),
        0);
    std::ifstream g(grey, std::ios::binary);
    page.grey.assign(std::istreambuf_iterator<char>(g), {});
    EXPECT_EQ(page.grey.size(), size_t(width) * height) << name;
    page.grey.resize(size_t(width) * height, 255);
    return page;
}

// The file's pixels as 8-bit grey, after `operations` (ImageMagick's).
std::vector<uint8_t> greyOf(const fs::path& file, const std::string& operations = "")
{
    const std::string text
        = plat::test::CaptureShell("convert " + q(file) + operations + " -colorspace Gray -depth 8 gray:-");
    return std::vector<uint8_t>(text.begin(), text.end());
}

} // namespace

// The frame's scaling method, set with its transformation after the images were placed, picks
// the images' scaler. A 90 x 60 image of 900 dpi on the 300 dpi page is reduced 3:1. Bilevel:
// lines of one pixel off the sampled rows and columns are lost by subsampling and kept by black
// pixel conservation; area mapping of bilevel blocks needs a work memory the rasterizer does not
// give, so they are subsampled. Contone (an 8-bit grey page): subsampling picks source pixel
// (3y, 3x), area mapping gives the means of the 3 x 3 blocks (as ImageMagick's -scale does), and
// black pixel conservation, which contone scalers do not have, subsamples. On four planes the
// images (the same noise at 150 dpi, enlarged) are screened: drawn under every method, grey, RGB
// and CMYK ones alike (colour ones are converted to CMYK before they are scaled).
TEST_F(ImageHost, TheFramesScalingMethodPicksTheImageScaler)
{
    enum Source { Lines, Grey, Grey150, Rgb150, Cmyk150 };
    enum Expect { Picked, LinesKept, Averaged, Screened };
    struct Case {
        Source source;
        int colourMode;
        int method;
        Expect expect;
    };
    const uint32_t w = 30, h = 20;
    const auto file = [&](Source s) {
        static const char* const names[] = { "lines.tif", "noise.tif", "noise150.tif", "rgb150.tif", "cmyk150.tif" };
        return root.path() / names[s];
    };
    const std::string noiseImage = "convert -size 90x60 xc: +noise Random -depth 8 -units PixelsPerInch ";
    ASSERT_EQ(plat::test::RunShell("convert -size 90x60 xc:white -fill black -draw 'line 31,0 31,59' -draw "
                                   "'line 0,20 89,20' -monochrome -units PixelsPerInch -density 900 -compress Group4 "
            + q(file(Lines))),
        0);
    ASSERT_EQ(plat::test::RunShell(noiseImage + "-density 900 -channel G -separate -colorspace Gray -compress LZW "
            + q(file(Grey))),
        0);
    ASSERT_EQ(plat::test::RunShell("convert " + q(file(Grey)) + " -density 150 " + q(file(Grey150))), 0);
    ASSERT_EQ(plat::test::RunShell(noiseImage + "-density 150 -compress LZW " + q(file(Rgb150))), 0);
    ASSERT_EQ(plat::test::RunShell(noiseImage + "-density 150 -colorspace CMYK -compress LZW " + q(file(Cmyk150))), 0);
    const std::vector<uint8_t> lines = greyOf(file(Lines)), noise = greyOf(file(Grey));
    const std::vector<uint8_t> means = greyOf(file(Grey), " -scale '30x20!'");
    ASSERT_EQ(lines.size(), 90u * 60u);
    ASSERT_EQ(noise.size(), 90u * 60u);
    ASSERT_EQ(means.size(), size_t(w) * h);
    const Case cases[] = {
        { Lines, 0, 0, Picked },
        { Lines, 0, 1, LinesKept },
        { Lines, 0, 2, Picked },
        { Grey, 3, 0, Picked },
        { Grey, 3, 1, Picked },
        { Grey, 3, 2, Averaged },
        { Grey150, 2, 0, Screened },
        { Grey150, 2, 1, Screened },
        { Grey150, 2, 2, Screened },
        { Rgb150, 2, 0, Screened },
        { Rgb150, 2, 1, Screened },
        { Rgb150, 2, 2, Screened },
        { Cmyk150, 2, 0, Screened },
        { Cmyk150, 2, 1, Screened },
        { Cmyk150, 2, 2, Screened },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(file(c.source).filename().string() + ", colour mode " + std::to_string(c.colourMode)
            + ", scaling_method " + std::to_string(c.method));
        const bool screened = c.expect == Screened;
        const GreyPage page = renderWithMethod(root.path(), file(c.source), c.method, c.colourMode, c.source != Lines,
            screened ? 6 * w : w, screened ? 6 * h : h);
        for (const std::string& line : page.trace)
            EXPECT_EQ(line.find("not possible"), std::string::npos) << line;
        if (screened) {
            // The image is drawn: its dots carry the source's mean (as grey).
            const std::vector<uint8_t> source = greyOf(file(c.source));
            double sum = 0, wanted = 0;
            for (uint8_t v : page.grey)
                sum += v;
            for (uint8_t v : source)
                wanted += v;
            EXPECT_NEAR(sum / double(page.grey.size()), wanted / double(source.size()), 20.0);
            continue;
        }
        const std::vector<uint8_t>& source = c.source == Lines ? lines : noise;
        size_t misses = 0, pickedMisses = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) {
                const int got = page.grey[size_t(y) * w + x];
                const int picked = source[size_t(3 * y) * 90 + 3 * x];
                int want = picked;
                if (c.expect == LinesKept)
                    want = (x == 10 || y == 6) ? 0 : 255;
                const bool ok = c.expect == Averaged ? std::abs(got - int(means[size_t(y) * w + x])) <= 1 : got == want;
                if (!ok && misses++ == 0)
                    ADD_FAILURE() << "line " << y << " pixel " << x << ": " << got << ", wanted " << want;
                pickedMisses += got != picked;
            }
        EXPECT_EQ(misses, 0u);
        // The rows that keep or average differ from the picked page.
        if (c.expect != Picked) {
            EXPECT_GT(pickedMisses, size_t(w) * h / 20);
        }
    }
}

namespace {
// The plot `data` rendered by the host on a three-ink, a four-ink and an RGB page (colour modes 1, 2
// and 4), each page's top left as a PNG in `pages` in that order, named after `prefix`.
void renderOnThreeOutputs(const fs::path& dir, const fs::path& data, const std::string& prefix, std::string (&pages)[3])
{
    for (int colourMode : { 1, 2, 4 }) {
        const std::string name = prefix + std::to_string(colourMode);
        std::ofstream(dir / (name + ".txt"))
            << "color-supported 1\nstrip 64\ncolor-mode " << colourMode << "\noutput "
            << (dir / (name + "-%d.tif")).string() << "\nsection emulation=5 resolution=100 pens=1 color=1\ndata-file "
            << data.string() << "\n";
        ASSERT_EQ(hostrender::runNamed(dir, name), 0) << name;
        const fs::path png = dir / (name + ".png");
        ASSERT_EQ(
            plat::test::RunShell("convert " + q(dir / (name + "-1.tif")) + " -crop 394x240+0+0 +repage " + q(png)), 0);
        pages[colourMode == 4 ? 2 : colourMode - 1] = png.string();
    }
    // The four-ink page is the colour its inks show (ImageMagick's CMYK to RGB).
    for (int k : { 1, 2 }) {
        EXPECT_EQ(
            plat::test::CaptureShell("compare -metric AE " + q(pages[0]) + " " + q(pages[k]) + " null: 2>&1"), "0")
            << pages[k];
    }
}
} // namespace

// An HP-GL/2 plot of RTL rasters with merge modes (*l#O) over a box, on three-ink, four-ink and
// RGB pages. The raster's paint is the list's black: 252 (T or S) draws the ring on white, 0xE2
// paints the paper black and keeps what lies under the ring, 0xF0 (T) is a black block, 0x66 (S xor
// D) keeps the ring's ground and inverts its paper, 0xCC copies the ring; the transparent row
// (*v0N) changes only what the ring's ink covers, so 0xE2 and 0x66 leave nothing there. Over a
// blue box and over a black one (K ink on the four-ink page, read as black by the operations:
// 0x66 and 0xCC show a ring on white paper there too), the three-ink, four-ink and RGB pages are
// the same picture, against the goldens (QEL_UPDATE_GOLDENS=1 writes them).
TEST_F(ImageHost, RtlRastersWithMergeModesPaintTheirTruthTable)
{
    std::string rows;
    for (int y = 0; y < 16; ++y) {
        uint8_t bytes[2] {};
        for (int x = 0; x < 16; ++x) {
            const int r2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
            if ((r2 >= 25 && r2 <= 49) || (y >= 7 && y <= 8 && x >= 3 && x <= 12))
                bytes[x >> 3] |= uint8_t(0x80 >> (x & 7));
        }
        rows += "\x1b*b2W" + std::string(reinterpret_cast<const char*>(bytes), 2);
    }
    const int modes[] = { 252, 0xE2, 0xF0, 0x66, 0xCC };
    // The golden of the blue box holds the three-ink page, that of the black box the four-ink one.
    struct Box {
        const char *name, *pen, *golden;
        int page;
    };
    const Box boxes[]
        = { { "blue", "0,0,255", "rtl-merge-modes.png", 0 }, { "black", "0,0,0", "rtl-merge-modes-black.png", 1 } };
    for (const Box& box : boxes) {
        SCOPED_TRACE(box.name);
        std::string plot
            = std::string("IN;PS4000,4000;NP8;PC4,") + box.pen + ";SP4;FT1;PA100,100;RA1900,3900;SP1;\x1b%0A";
        for (int opaque : { 1, 0 })
            for (size_t i = 0; i < std::size(modes); ++i)
                plot += "\x1b*v" + std::to_string(opaque) + "N\x1b*l" + std::to_string(modes[i])
                    + "O\x1b*t25R\x1b*r16S\x1b*p" + std::to_string(20 + 220 * int(i)) + "x" + (opaque ? "20" : "500")
                    + "Y\x1b*r1A" + rows + "\x1b*rC";
        plot += "\x1b%0BPU;";
        const fs::path data = root.path() / (std::string("rops-") + box.name + ".plt");
        std::ofstream(data, std::ios::binary) << plot;
        std::string pages[3];
        ASSERT_NO_FATAL_FAILURE(renderOnThreeOutputs(root.path(), data, std::string("rops-") + box.name, pages));
        plat::test::ExpectGoldenPicture(
            pages[box.page], std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/imageplace/tests/golden/" + box.golden);
    }
}

// RTL rasters of three CMY planes (a blue ring, a red bar, black where they cross) over a black
// box and, right of it, paper, opaque and transparent, with the ordinary replace and with mode
// bytes: on the four-ink page the box's K is dark under them as on the three-ink page (an opaque
// raster clears the box to its paper), so the four-ink page is the three-ink one, against its
// golden. The mode bytes leave such rasters as their ink byte merges them, on the RGB page too:
// it is the same picture.
TEST_F(ImageHost, ThreePlaneRtlRastersOverBlackInkShowTheirColours)
{
    std::string rows;
    for (int y = 0; y < 16; ++y) {
        uint8_t planes[3][2] {};
        for (int x = 0; x < 16; ++x) {
            const int r2 = (x - 8) * (x - 8) + (y - 8) * (y - 8);
            const bool ring = r2 >= 25 && r2 <= 49, bar = y >= 6 && y <= 9 && x >= 1 && x <= 14;
            const uint8_t bit = uint8_t(0x80 >> (x & 7));
            if (ring)
                planes[0][x >> 3] |= bit;
            if (ring || bar)
                planes[1][x >> 3] |= bit;
            if (bar)
                planes[2][x >> 3] |= bit;
        }
        for (int p = 0; p < 3; ++p)
            rows += std::string("\x1b*b2") + (p < 2 ? "V" : "W")
                + std::string(reinterpret_cast<const char*>(planes[p]), 2);
    }
    const int modes[] = { 252, 0xE2, 0xF0 };
    // The box lies under both rows of rasters, the last two of each row right of it on paper.
    std::string plot = "IN;PS4000,4000;NP8;PC4,0,0,0;SP4;FT1;PA100,100;RA2400,2000;SP1;\x1b%0A";
    for (int opaque : { 1, 0 })
        for (size_t i = 0; i < 2 * std::size(modes); ++i)
            plot += "\x1b*v" + std::to_string(opaque) + "N\x1b*l" + std::to_string(modes[i % std::size(modes)])
                + "O\x1b*r-3U\x1b*t25R\x1b*r16S\x1b*p" + std::to_string(20 + 120 * int(i)) + "x"
                + (opaque ? "20" : "500") + "Y\x1b*r1A" + rows + "\x1b*rC";
    plot += "\x1b%0BPU;";
    const fs::path data = root.path() / "rtl3.plt";
    std::ofstream(data, std::ios::binary) << plot;
    std::string pages[3];
    ASSERT_NO_FATAL_FAILURE(renderOnThreeOutputs(root.path(), data, "rtl3-", pages));
    plat::test::ExpectGoldenPicture(
        pages[1], std::string(QEL_SOURCE_DIR) + "/pdlkernel/src/imageplace/tests/golden/rtl-three-planes-black.png");
}
