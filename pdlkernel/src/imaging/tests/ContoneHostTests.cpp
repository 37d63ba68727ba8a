// Contone TIFF images through the kernel library in the stand-in host's own process: grey and RGB
// pages equal the source as ImageMagick reads it, one-bit pages carry the source's ink in every
// plane, and the page does not depend on the strip height.
#include "PageHost.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ContoneHost : public imaginghost::PageHost {
public:
    // Renders a TIFF section into page.tif (strips in `mode`, `strip` lines each); answers the
    // page as 8-bit RGB, width x height pixels from its top left.
    std::vector<uint8_t> render(const std::string& tif, int mode, int strip, int width, int height, int dither = 0,
        bool colourSection = false, const std::string& lines = "")
    {
        std::ofstream script(file("script.txt"));
        script << lines;
        if (colourSection)
            script << "color-supported " << mode << "\n";
        script << "strip " << strip << "\ncolor-mode " << mode << "\noutput " << file("page.tif")
               << "\nsection emulation=7 resolution=300 dither=" << dither << " color=" << (colourSection ? mode : 0)
               << "\ndata-file " << file(tif) << "\n";
        script.close();
        return renderScript(width, height);
    }
};

// Stripes of flat grey (ink 0, 64, 128, 192, 255 from the top) and a gradient beside them, in a
// width that is no multiple of 32.
constexpr int kWidth = 213, kHeight = 160;
void writeSource(ContoneHost& t, const std::string& tif)
{
    t.sh("convert -size 96x" + std::to_string(kHeight) + " xc:white -fill gray75 -draw 'rectangle 0,32 95,63' -fill "
        "gray50 -draw 'rectangle 0,64 95,95' -fill gray25 -draw 'rectangle 0,96 95,127' -fill black -draw 'rectangle "
        "0,128 95,159' \\( -size " + std::to_string(kHeight) + "x" + std::to_string(kWidth - 96)
        + " gradient:white-black -rotate 270 \\) +append -alpha off -colorspace Gray -depth 8 -define tiff:rows-per-strip=8 "
        "-compress lzw " + ContoneHost::q(tif));
}

TEST_F(ContoneHost, GreyAndRgbPagesEqualTheSource)
{
    writeSource(*this, file("grey.tif"));
    sh("convert " + q(file("grey.tif")) + " -depth 8 gray:" + q(file("source.gray")));
    const std::vector<uint8_t> grey = bytes("source.gray");
    ASSERT_EQ(grey.size(), size_t(kWidth) * kHeight);
    for (int mode : { 3, 4 }) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> page = render("grey.tif", mode, 64, kWidth, kHeight);
        ASSERT_EQ(page.size(), grey.size() * 3);
        size_t differences = 0;
        for (size_t i = 0; i < grey.size(); ++i)
            for (int c = 0; c < 3; ++c)
                differences += page[3 * i + size_t(c)] != grey[i];
        EXPECT_EQ(differences, 0u);
    }
}

// An RGB TIFF on a colour page of RGB strips is the source as ImageMagick reads it.
TEST_F(ContoneHost, RgbTiffOnAnRgbPage)
{
    sh("convert -size " + std::to_string(kWidth) + "x" + std::to_string(kHeight) + " xc: -sparse-color barycentric "
        "'0,0 red 212,0 blue 0,159 yellow' -alpha off -depth 8 -define tiff:rows-per-strip=16 " + q(file("rgb.tif")));
    sh("convert " + q(file("rgb.tif")) + " -depth 8 rgb:" + q(file("source.rgb")));
    const std::vector<uint8_t> source = bytes("source.rgb");
    ASSERT_EQ(source.size(), size_t(kWidth) * kHeight * 3);
    EXPECT_TRUE(render("rgb.tif", 4, 50, kWidth, kHeight, 0, true) == source);
}

// Colours the front-end halftoned into one-bit C, M, Y (K) planes keep their planes on colour
// pages: full primaries come out exact.
TEST_F(ContoneHost, OneBitColourPlanesOnColourPages)
{
    sh("convert -size 128x64 xc:red -fill lime -draw 'rectangle 32,0 63,63' -fill blue -draw 'rectangle 64,0 95,63' "
       "-fill black -draw 'rectangle 96,0 127,31' -alpha off -depth 8 " + q(file("blocks.tif")));
    auto want = [](int x, int y, int c) {
        static const uint8_t colours[5][3] = { { 255, 0, 0 }, { 0, 255, 0 }, { 0, 0, 255 }, { 0, 0, 0 }, { 255, 0, 0 } };
        const int block = x / 32 == 3 && y >= 32 ? 4 : x / 32;
        return colours[block][c];
    };
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> page = render("blocks.tif", mode, 20, 128, 64, 1, true);
        ASSERT_EQ(page.size(), size_t(128) * 64 * 3);
        int wrong = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += page[(size_t(y) * 128 + size_t(x)) * 3 + size_t(c)] != want(x, y, c);
        EXPECT_EQ(wrong, 0);
    }
}

// One-bit planes: in each flat stripe every colour channel of the page is inked (0) on the share
// of pixels the stripe's ink asks for.
TEST_F(ContoneHost, HalftonedPlanesCarryTheInk)
{
    writeSource(*this, file("grey.tif"));
    const int inks[5] = { 0, 64, 128, 192, 255 };
    for (int mode : { 0, 1, 2 }) {
        SCOPED_TRACE(mode);
        // A monochrome section on a target of the strips' colours.
        const std::vector<uint8_t> page
            = render("grey.tif", mode, 64, kWidth, kHeight, 0, false, "color-supported " + std::to_string(mode) + "\n");
        ASSERT_EQ(page.size(), size_t(kWidth) * kHeight * 3);
        for (int stripe = 0; stripe < 5; ++stripe)
            for (int c = 0; c < 3; ++c) {
                int inked = 0;
                for (int y = 32 * stripe; y < 32 * stripe + 32; ++y)
                    for (int x = 0; x < 96; ++x)
                        inked += page[(size_t(y) * kWidth + size_t(x)) * 3 + size_t(c)] == 0;
                EXPECT_NEAR(double(inked) / (32 * 96), inks[stripe] / 255.0, 0.01) << "stripe " << stripe << " channel " << c;
            }
        // The gradient darkens from left to right.
        auto share = [&](int x0) {
            int inked = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = x0; x < x0 + 16; ++x)
                    inked += page[(size_t(y) * kWidth + size_t(x)) * 3] == 0;
            return double(inked) / (16 * kHeight);
        };
        EXPECT_LT(share(96), 0.1);
        EXPECT_GT(share(kWidth - 16), 0.9);
    }
}

TEST_F(ContoneHost, PagesDoNotDependOnTheStripHeight)
{
    writeSource(*this, file("grey.tif"));
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        const std::string target = "color-supported " + std::to_string(mode) + "\n";
        const std::vector<uint8_t> whole = render("grey.tif", mode, 256, kWidth, kHeight, 0, false, target);
        ASSERT_FALSE(whole.empty());
        for (int strip : { 1, 7, 33 })
            EXPECT_EQ(render("grey.tif", mode, strip, kWidth, kHeight, 0, false, target), whole) << strip;
    }
}

// A page drained in partial frames (each holding some of the image's bands) equals the page of one
// frame in one strip, whatever the strip height, in one-bit, CMYK and RGB strips (each mode a test
// of its own, so they run side by side).
struct DrainedMode {
    int mode;
    const char* heap; // drains the page in a few frames (the kernel's own need differs by mode)
};
// Names the case in the test's name.
void PrintTo(const DrainedMode& c, std::ostream* out) { *out << "mode " << c.mode; }

class ContoneHostDrained : public ContoneHost, public ::testing::WithParamInterface<DrainedMode> {};

TEST_P(ContoneHostDrained, PartialFramesEqualOneFrameInEveryStripHeight)
{
    constexpr int kW = 700, kH = 900;
    const auto [mode, heap] = GetParam();
    sh("convert -size " + std::to_string(kW) + "x" + std::to_string(kH) + " xc: -sparse-color barycentric "
        "'0,0 red 699,0 blue 0,899 yellow' -swirl 120 -alpha off -depth 8 -density 300 -units PixelsPerInch "
        "-compress lzw " + q(file("rgb.tif")));
    const auto partials = [&] {
        std::ifstream in(file("trace.txt"));
        int n = 0;
        for (std::string line; std::getline(in, line);)
            n += line.find(" partial ") != std::string::npos;
        return n;
    };
    // The split heaps hold what the kernel's budget asks: the kernel tells no shortfall.
    const auto shortfall = [&] {
        std::ifstream in(file("trace.txt"));
        return std::string(std::istreambuf_iterator<char>(in), {}).find("message 1 Please, adds ") != std::string::npos;
    };
    const std::vector<uint8_t> whole = render("rgb.tif", mode, kH, kW, kH, 0, mode != 0, "heap 64000000\n");
    ASSERT_EQ(whole.size(), size_t(kW) * kH * 3);
    EXPECT_EQ(partials(), 0);
    for (int strip : { 1, 32, 100, 256 }) {
        EXPECT_TRUE(render("rgb.tif", mode, strip, kW, kH, 0, mode != 0, heap) == whole) << strip;
        EXPECT_GE(partials(), 2) << strip;
        EXPECT_FALSE(shortfall()) << strip;
    }
}

const DrainedMode kDrainedModes[] = { { 0, "heap 6620024\n" }, { 2, "heap 6900000\n" }, { 4, "heap 5000000\n" } };
INSTANTIATE_TEST_SUITE_P(Strips, ContoneHostDrained, ::testing::ValuesIn(kDrainedModes),
    [](const ::testing::TestParamInfo<DrainedMode>& info) { return "Mode" + std::to_string(info.param.mode); });

// Images the front-end halftoned itself stay on the one-bit path, in grey and in RGB strips alike.
TEST_F(ContoneHost, OneBitImagesInGreyAndRgbStrips)
{
    writeSource(*this, file("grey.tif"));
    const std::vector<uint8_t> grey = render("grey.tif", 3, 64, kWidth, kHeight, 1);
    ASSERT_EQ(grey.size(), size_t(kWidth) * kHeight * 3);
    EXPECT_EQ(render("grey.tif", 4, 64, kWidth, kHeight, 1), grey);
    size_t inked = 0;
    for (uint8_t v : grey)
        inked += v == 0;
    EXPECT_GT(inked, grey.size() / 4);
}

// HP-GL/2 pages with RTL colour rasters at 100 dpi, placed at pixel 100, line 200.
constexpr int kRtlW = 128, kRtlH = 96;

std::string rtlFile(const std::string& setUp, const std::string& rows)
{
    return "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b" "E\x1b%0BIN;\x1b" "E\x1b%0A\x1b*t100R" + setUp + "\x1b*r"
        + std::to_string(kRtlW) + "S\x1b*r" + std::to_string(kRtlH) + "T\x1b*p300x600Y\x1b*r1A\x1b*b0M" + rows
        + "\x1b*rC\x1b%0BPG;\x1b%-12345X@PJL EOJ\n";
}
std::string rowCommand(const std::vector<uint8_t>& r, char kind)
{
    return "\x1b*b" + std::to_string(r.size()) + kind + std::string(r.begin(), r.end());
}

// Simple colour, three planes: index bits are red, green, blue; 16-pixel blocks of all eight.
int paletteIndex(int x, int y) { return (x / 16 + y / 12) % 8; }
std::string paletteRaster()
{
    std::string rows;
    for (int y = 0; y < kRtlH; ++y)
        for (int k = 0; k < 3; ++k) {
            std::vector<uint8_t> r(kRtlW / 8, 0);
            for (int x = 0; x < kRtlW; ++x)
                if ((paletteIndex(x, y) >> k) & 1)
                    r[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            rows += rowCommand(r, k == 2 ? 'W' : 'V');
        }
    return rtlFile("\x1b*r3U", rows);
}

// Simple colour of four planes: black, cyan, magenta, yellow index bits; 16-pixel blocks of
// indexes with their colours (entries other than white, the inks and their pairs are black).
constexpr int kFourPlaneIndex[8] = { 0, 1, 2, 3, 4, 6, 8, 14 };
constexpr uint8_t kFourPlaneRgb[8][3] = { { 255, 255, 255 }, { 0, 0, 0 }, { 0, 255, 255 }, { 0, 0, 0 }, { 255, 0, 255 },
    { 0, 0, 255 }, { 255, 255, 0 }, { 0, 0, 0 } };
int fourPlaneBlock(int x, int y) { return (x / 16 + y / 12) % 8; }
std::string fourPlaneRaster()
{
    std::string rows;
    for (int y = 0; y < kRtlH; ++y)
        for (int k = 0; k < 4; ++k) {
            std::vector<uint8_t> r(kRtlW / 8, 0);
            for (int x = 0; x < kRtlW; ++x)
                if ((kFourPlaneIndex[fourPlaneBlock(x, y)] >> k) & 1)
                    r[size_t(x / 8)] |= uint8_t(0x80 >> (x % 8));
            rows += rowCommand(r, k == 3 ? 'W' : 'V');
        }
    return rtlFile("\x1b*r-4U", rows);
}

// 24-bit colours by pixel: a flat colour on the left half, a gradient on the right.
void directColour(int x, int y, uint8_t rgb[3])
{
    if (x < kRtlW / 2) {
        rgb[0] = 200, rgb[1] = 120, rgb[2] = 40;
    } else {
        const int v = (x - kRtlW / 2) * 4 + y % 4;
        rgb[0] = uint8_t(v), rgb[1] = uint8_t(v / 2), rgb[2] = uint8_t(255 - v);
    }
}
std::string directRaster()
{
    std::string rows;
    for (int y = 0; y < kRtlH; ++y) {
        std::vector<uint8_t> r(size_t(kRtlW) * 3);
        for (int x = 0; x < kRtlW; ++x)
            directColour(x, y, &r[size_t(x) * 3]);
        rows += rowCommand(r, 'W');
    }
    return rtlFile(std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11), rows);
}

class RtlColourHost : public ContoneHost {
public:
    // The raster's area of the page in `mode` (a colour section of that mode), as 8-bit RGB.
    std::vector<uint8_t> renderRtl(const std::string& data, int mode, int strip, int dither = 1)
    {
        std::ofstream(file("page.plt"), std::ios::binary) << data;
        std::ofstream(file("script.txt")) << "color-supported " << mode << "\ncolor-mode " << mode << "\nstrip " << strip
                                          << "\noutput " << file("page.tif") << "\nsection emulation=5 resolution=100 color="
                                          << mode << " dither=" << dither << "\ndata-file " << file("page.plt") << "\n";
        return renderScript(kRtlW, kRtlH, 100, 200);
    }

    // The raster in one-bit planes of three and four inks and in RGB strips: channel c of pixel
    // (x, y) is want(x, y, c) everywhere.
    void expectColours(const std::string& data, int (*want)(int x, int y, int c))
    {
        for (int mode : { 1, 2, 4 }) {
            SCOPED_TRACE(mode);
            const std::vector<uint8_t> page = renderRtl(data, mode, 40);
            ASSERT_EQ(page.size(), size_t(kRtlW) * kRtlH * 3);
            int wrong = 0;
            for (int y = 0; y < kRtlH; ++y)
                for (int x = 0; x < kRtlW; ++x)
                    for (int c = 0; c < 3; ++c)
                        wrong += page[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)] != want(x, y, c);
            EXPECT_EQ(wrong, 0);
        }
    }
};

// Palette colours are full inks: every pixel shows its entry's colour in one-bit and RGB strips.
TEST_F(RtlColourHost, PaletteRasterKeepsItsColours)
{
    expectColours(paletteRaster(), [](int x, int y, int c) { return (paletteIndex(x, y) >> c) & 1 ? 255 : 0; });
}

// Four simple-colour planes print their colours on three- and four-ink pages alike.
TEST_F(RtlColourHost, FourPlaneSimpleColour)
{
    expectColours(fourPlaneRaster(), [](int x, int y, int c) { return int(kFourPlaneRgb[fourPlaneBlock(x, y)][c]); });
}

// Colours by pixel: RGB strips hold them as sent; in one-bit planes (with black generation in four
// planes) each channel of the flat half is inked on the share its ink asks for.
TEST_F(RtlColourHost, DirectColoursInRgbAndInPlanes)
{
    const std::string data = directRaster();
    const std::vector<uint8_t> rgb = renderRtl(data, 4, 40);
    ASSERT_EQ(rgb.size(), size_t(kRtlW) * kRtlH * 3);
    int wrong = 0;
    for (int y = 0; y < kRtlH; ++y)
        for (int x = 0; x < kRtlW; ++x) {
            uint8_t want[3];
            directColour(x, y, want);
            for (int c = 0; c < 3; ++c)
                wrong += rgb[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)] != want[c];
        }
    EXPECT_EQ(wrong, 0);
    const uint8_t flat[3] = { 200, 120, 40 };
    for (int mode : { 1, 2 }) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> page = renderRtl(data, mode, 40);
        ASSERT_EQ(page.size(), rgb.size());
        for (int c = 0; c < 3; ++c) {
            int inked = 0;
            for (int y = 0; y < 64; ++y)
                for (int x = 0; x < 64; ++x)
                    inked += page[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)] == 0;
            EXPECT_NEAR(inked / 4096.0, (255 - flat[c]) / 255.0, 0.01) << "channel " << c;
        }
        for (int strip : { 1, 13 })
            EXPECT_EQ(renderRtl(data, mode, strip), page) << strip;
    }
}

// Palette indexes packed in rows of every index size, 1 to 8 bits (those of 3, 5, 6 and 7 bits
// run over byte boundaries): 16-pixel blocks of up to eight entries spread over the index range,
// black, red, green, yellow, blue, magenta, cyan and white.
constexpr uint8_t kBlockRgb[8][3] = { { 0, 0, 0 }, { 255, 0, 0 }, { 0, 255, 0 }, { 255, 255, 0 }, { 0, 0, 255 },
    { 255, 0, 255 }, { 0, 255, 255 }, { 255, 255, 255 } };
int packedSlot(int x, int y, int bits) { return (x / 16 + y / 12) % 8 % std::min(8, 1 << bits); }
int packedIndex(int slot, int bits) { return bits < 3 ? slot : slot * ((1 << bits) - 1) / 7; }
// `grey`: the entries are white and black by turns instead.
std::string packedRaster(int bits, bool grey = false)
{
    std::string setUp = std::string("\x1b*v6W\x00\x01", 7) + char(bits) + std::string("\x08\x08\x08", 3);
    for (int slot = 0; slot < std::min(8, 1 << bits); ++slot) {
        const uint8_t* c = grey ? kBlockRgb[slot % 2 ? 0 : 7] : kBlockRgb[slot];
        setUp += "\x1b*v" + std::to_string(c[0]) + "a" + std::to_string(c[1]) + "b" + std::to_string(c[2]) + "c"
            + std::to_string(packedIndex(slot, bits)) + "I";
    }
    std::string rows;
    for (int y = 0; y < kRtlH; ++y) {
        std::vector<uint8_t> r(size_t(kRtlW * bits + 7) / 8, 0);
        for (int x = 0; x < kRtlW; ++x) {
            const unsigned index = unsigned(packedIndex(packedSlot(x, y, bits), bits));
            for (int b = 0; b < bits; ++b)
                if ((index >> (bits - 1 - b)) & 1) {
                    const size_t bit = size_t(x * bits + b);
                    r[bit / 8] |= uint8_t(0x80 >> (bit % 8));
                }
        }
        rows += rowCommand(r, 'W');
    }
    return rtlFile(setUp, rows);
}

// Every pixel shows its entry's colour in one-bit planes of three and four inks and in RGB
// strips, and its white or black on a one-bit page, halftoned while interpreted or in contone.
TEST_F(RtlColourHost, PackedIndexesOfEverySize)
{
    auto wrongPixels = [](const std::vector<uint8_t>& page, int bits, bool grey) {
        int wrong = 0;
        for (int y = 0; y < kRtlH; ++y)
            for (int x = 0; x < kRtlW; ++x) {
                const int slot = packedSlot(x, y, bits);
                const uint8_t* want = grey ? kBlockRgb[slot % 2 ? 0 : 7] : kBlockRgb[slot];
                for (int c = 0; c < 3; ++c)
                    wrong += page[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)] != want[c];
            }
        return wrong;
    };
    for (int bits = 1; bits <= 8; ++bits) {
        SCOPED_TRACE(std::to_string(bits) + "-bit indexes");
        for (int mode : { 1, 2, 4 }) {
            const std::vector<uint8_t> page = renderRtl(packedRaster(bits), mode, 40);
            ASSERT_EQ(page.size(), size_t(kRtlW) * kRtlH * 3) << "mode " << mode;
            EXPECT_EQ(wrongPixels(page, bits, false), 0) << "mode " << mode;
        }
        for (int dither : { 1, 0 }) {
            const std::vector<uint8_t> page = renderRtl(packedRaster(bits, true), 0, 40, dither);
            ASSERT_EQ(page.size(), size_t(kRtlW) * kRtlH * 3) << "dither " << dither;
            EXPECT_EQ(wrongPixels(page, bits, true), 0) << "dither " << dither;
        }
    }
}

// Two 24-bit rasters at one place: the first, opaque, black on its left half and white on its
// right; the second drawn over it with the merge operation `merge`, a colour on its top half and
// white below.
constexpr uint8_t kOverColour[3] = { 64, 128, 192 };
std::string mergedRasters(int merge)
{
    auto raster = [](const std::string& setUp, auto colour) {
        std::string rows;
        for (int y = 0; y < kRtlH; ++y) {
            std::vector<uint8_t> r;
            for (int x = 0; x < kRtlW; ++x)
                for (int c = 0; c < 3; ++c)
                    r.push_back(colour(x, y, c));
            rows += rowCommand(r, 'W');
        }
        return setUp + std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11) + "\x1b*r" + std::to_string(kRtlW)
            + "S\x1b*r" + std::to_string(kRtlH) + "T\x1b*p300x600Y\x1b*r1A\x1b*b0M" + rows + "\x1b*rC";
    };
    return "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
           "E\x1b%0BIN;\x1b"
           "E\x1b%0A\x1b*t100R"
        + raster("\x1b*v1N", [](int x, int, int) { return x < kRtlW / 2 ? 0 : 255; })
        + raster("\x1b*l" + std::to_string(merge) + "O",
            [](int, int y, int c) { return y < kRtlH / 2 ? int(kOverColour[c]) : 255; })
        + "\x1b%0BPG;\x1b%-12345X@PJL EOJ\n";
}

// A raster drawn with a merge operation other than a copy merges with the page under it: with
// 102 (exclusive or) the colour stays over black and is inverted over white, and white inverts
// the page; with 252 (a copy) the second raster covers the first.
TEST_F(RtlColourHost, MergeOperationReachesTheImage)
{
    struct Case {
        int merge;
        uint8_t (*want)(bool overBlack, bool colour, int c);
    };
    const Case cases[] = {
        { 102,
            [](bool overBlack, bool colour, int c) {
                const uint8_t s = colour ? kOverColour[c] : 255;
                return uint8_t(overBlack ? s : 255 - s);
            } },
        { 252, [](bool, bool colour, int c) { return colour ? kOverColour[c] : uint8_t(255); } },
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.merge);
        const std::vector<uint8_t> page = renderRtl(mergedRasters(t.merge), 4, 40, 0);
        ASSERT_EQ(page.size(), size_t(kRtlW) * kRtlH * 3);
        int wrong = 0;
        for (int y = 0; y < kRtlH; ++y)
            for (int x = 0; x < kRtlW; ++x)
                for (int c = 0; c < 3; ++c)
                    wrong += page[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)]
                        != t.want(x < kRtlW / 2, y < kRtlH / 2, c);
        EXPECT_EQ(wrong, 0);
    }
}

// The first raster of `mergedRasters`, then a one-bit raster (one plane, index 1 black) over it
// with the merge operation `merge`, opaque or transparent: ink on its top half, paper below.
std::string mergedOneBitRaster(int merge, bool opaque)
{
    std::string first;
    for (int y = 0; y < kRtlH; ++y) {
        std::vector<uint8_t> r;
        for (int x = 0; x < kRtlW; ++x)
            r.insert(r.end(), 3, x < kRtlW / 2 ? 0 : 255);
        first += rowCommand(r, 'W');
    }
    std::string second;
    for (int y = 0; y < kRtlH; ++y)
        second += rowCommand(std::vector<uint8_t>(kRtlW / 8, y < kRtlH / 2 ? 0xFF : 0x00), 'W');
    const std::string place
        = "\x1b*r" + std::to_string(kRtlW) + "S\x1b*r" + std::to_string(kRtlH) + "T\x1b*p300x600Y\x1b*r1A\x1b*b0M";
    return "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
           "E\x1b%0BIN;\x1b"
           "E\x1b%0A\x1b*t100R\x1b*v1N"
        + std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11) + place + first + "\x1b*rC\x1b*r1U\x1b*v"
        + (opaque ? "1" : "0") + "N\x1b*l" + std::to_string(merge) + "O" + place + second
        + "\x1b*rC\x1b%0BPG;\x1b%-12345X@PJL EOJ\n";
}

// A one-bit raster merges as its colours would: its ink is the black source of the operation and
// its paper the white, and a transparent raster leaves the page under its paper. With 102
// (exclusive or) the page stays under ink and is inverted under opaque paper; with 238 (or, in
// colour values) it stays under ink and turns white under opaque paper. The same on one-bit pages
// of one and three planes and on grey and RGB strips.
TEST_F(RtlColourHost, OneBitMergeOperationOnEveryPage)
{
    struct Case {
        int merge;
        bool opaque;
        // The page's grey at a pixel over black (left) or white, under ink (top) or paper.
        uint8_t (*want)(bool overBlack, bool underInk);
    };
    const Case cases[] = {
        { 102, true, [](bool overBlack, bool underInk) { return uint8_t((overBlack != underInk) ? 255 : 0); } },
        { 102, false, [](bool overBlack, bool) { return uint8_t(overBlack ? 0 : 255); } },
        { 238, true, [](bool overBlack, bool underInk) { return uint8_t(underInk && overBlack ? 0 : 255); } },
        { 238, false, [](bool overBlack, bool) { return uint8_t(overBlack ? 0 : 255); } },
        { 252, true, [](bool, bool underInk) { return uint8_t(underInk ? 0 : 255); } },
        { 252, false, [](bool overBlack, bool underInk) { return uint8_t(underInk || overBlack ? 0 : 255); } },
    };
    for (const Case& t : cases)
        for (int mode : { 0, 1, 3, 4 }) {
            SCOPED_TRACE("merge " + std::to_string(t.merge) + (t.opaque ? " opaque" : " transparent") + ", mode "
                + std::to_string(mode));
            const std::vector<uint8_t> got = renderRtl(mergedOneBitRaster(t.merge, t.opaque), mode, 40);
            ASSERT_EQ(got.size(), size_t(kRtlW) * kRtlH * 3);
            int wrong[2][2] {};
            for (int y = 0; y < kRtlH; ++y)
                for (int x = 0; x < kRtlW; ++x)
                    for (int c = 0; c < 3; ++c)
                        wrong[y < kRtlH / 2][x < kRtlW / 2] += got[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)]
                            != t.want(x < kRtlW / 2, y < kRtlH / 2);
            EXPECT_EQ(wrong[1][1], 0) << "ink over black";
            EXPECT_EQ(wrong[1][0], 0) << "ink over white";
            EXPECT_EQ(wrong[0][1], 0) << "paper over black";
            EXPECT_EQ(wrong[0][0], 0) << "paper over white";
        }
}

// A grey ramp of four steps, 32 columns each, sent as 8-bit palette indexes (entry v is grey v)
// and as 24-bit pixels.
constexpr uint8_t kRamp[4] = { 224, 160, 96, 32 };
std::string greyRamp(bool indexed)
{
    std::string setUp;
    if (indexed) {
        setUp = std::string("\x1b*v6W\x00\x01\x08\x08\x08\x08", 11);
        for (uint8_t v : kRamp) {
            const std::string n = std::to_string(v);
            setUp += "\x1b*v" + n + "a" + n + "b" + n + "c" + n + "I";
        }
    } else {
        setUp = std::string("\x1b*v6W\x00\x03\x00\x08\x08\x08", 11);
    }
    std::string rows;
    for (int y = 0; y < kRtlH; ++y) {
        std::vector<uint8_t> r;
        for (int x = 0; x < kRtlW; ++x)
            r.insert(r.end(), indexed ? 1 : 3, kRamp[x / 32]);
        rows += rowCommand(r, 'W');
    }
    return rtlFile(setUp, rows);
}

// On a one-bit page the ramp keeps its levels: each step is inked on the share its grey asks for,
// halftoned while it is interpreted or handed on in contone. A colour page keeps the grey values.
TEST_F(RtlColourHost, GreyRampKeepsItsLevels)
{
    for (bool indexed : { true, false })
        for (int dither : { 1, 0 }) {
            SCOPED_TRACE(std::string(indexed ? "8-bit indexes" : "24-bit pixels") + ", dither " + std::to_string(dither));
            const std::string data = greyRamp(indexed);
            const std::vector<uint8_t> page = renderRtl(data, 0, 40, dither);
            ASSERT_EQ(page.size(), size_t(kRtlW) * kRtlH * 3);
            for (int step = 0; step < 4; ++step) {
                int inked = 0;
                for (int y = 0; y < kRtlH; ++y)
                    for (int x = 32 * step; x < 32 * step + 32; ++x)
                        inked += page[(size_t(y) * kRtlW + size_t(x)) * 3] == 0;
                EXPECT_NEAR(inked / double(32 * kRtlH), (255 - kRamp[step]) / 255.0, 0.04) << "step " << step;
            }
            if (dither == 0)
                continue;
            const std::vector<uint8_t> colour = renderRtl(data, 4, 40);
            ASSERT_EQ(colour.size(), page.size());
            int wrong = 0;
            for (int y = 0; y < kRtlH; ++y)
                for (int x = 0; x < kRtlW; ++x)
                    for (int c = 0; c < 3; ++c)
                        wrong += colour[(size_t(y) * kRtlW + size_t(x)) * 3 + size_t(c)] != kRamp[x / 32];
            EXPECT_EQ(wrong, 0);
        }
}

} // namespace
