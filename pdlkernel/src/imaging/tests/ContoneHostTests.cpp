// Contone TIFF images through the kernel library in the stand-in host's own process: grey and RGB
// pages equal the source as ImageMagick reads it, one-bit pages carry the source's ink in every
// plane, and the page does not depend on the strip height.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ContoneHost : public ::testing::Test {
public:
    plat::test::TempRoot root;

    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    static std::string q(const std::string& s) { return "'" + s + "'"; }
    void sh(const std::string& command) { ASSERT_EQ(plat::test::RunShell(command), 0) << command; }
    std::vector<uint8_t> bytes(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    // Renders a TIFF section into page.tif (strips in `mode`, `strip` lines each); answers the
    // page as 8-bit RGB, width x height pixels from its top left.
    std::vector<uint8_t> render(const std::string& tif, int mode, int strip, int width, int height, int dither = 0)
    {
        std::ofstream(file("script.txt")) << "strip " << strip << "\ncolor-mode " << mode << "\noutput " << file("page.tif")
                                          << "\nsection emulation=7 resolution=300 dither=" << dither << "\ndata-file " << file(tif) << "\n";
        fs::remove(file("page.tif"));
        const int status = plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(file("script.txt")) + " "
            + q(file("trace.txt")) + " 2>" + q(file("stderr.txt")));
        EXPECT_EQ(status, 0);
        if (!fs::exists(file("page.tif")))
            return {};
        sh("convert " + q(file("page.tif")) + " -alpha off -crop " + std::to_string(width) + "x" + std::to_string(height)
            + "+0+0 -depth 8 rgb:" + q(file("page.rgb")));
        return bytes("page.rgb");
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

// One-bit planes: in each flat stripe every colour channel of the page is inked (0) on the share
// of pixels the stripe's ink asks for.
TEST_F(ContoneHost, HalftonedPlanesCarryTheInk)
{
    writeSource(*this, file("grey.tif"));
    const int inks[5] = { 0, 64, 128, 192, 255 };
    for (int mode : { 0, 1, 2 }) {
        SCOPED_TRACE(mode);
        const std::vector<uint8_t> page = render("grey.tif", mode, 64, kWidth, kHeight);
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
        const std::vector<uint8_t> whole = render("grey.tif", mode, 256, kWidth, kHeight);
        ASSERT_FALSE(whole.empty());
        for (int strip : { 1, 7, 33 })
            EXPECT_EQ(render("grey.tif", mode, strip, kWidth, kHeight), whole) << strip;
    }
}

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

} // namespace
