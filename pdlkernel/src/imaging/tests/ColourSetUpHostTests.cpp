// The host's colour set-up through the kernel library in the stand-in host's own process: the
// render call's profile list reaches images and vector colours (checked against transicc), and
// the section's dithering method decides the dot pattern of images.
#include "PageHost.h"
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string kSrgb = "/usr/share/color/icc/sRGB.icc";
const std::string kWide = "/usr/share/color/icc/compatibleWithAdobeRGB1998.icc";

class ColourSetUpHost : public imaginghost::PageHost {
public:
    // Runs the script (its `output` line added) and answers the page as 8-bit RGB, w x h from
    // its top left.
    std::vector<uint8_t> render(const std::string& script, int w, int h)
    {
        std::ofstream(file("script.txt")) << "output " << file("page.tif") << "\n" << script;
        return renderScript(w, h);
    }
};

// Flat colours, one patch of 16 x 16 pixels each, side by side.
const std::vector<uint8_t> kColours { 200, 40, 90, 30, 160, 220, 128, 128, 128, 250, 240, 10, 60, 60, 200 };
constexpr int kPatch = 16;

// The colours through sRGB to the wide profile, as transicc makes them (0..255).
std::vector<int> wideColours()
{
    std::ostringstream input;
    for (size_t i = 0; i < kColours.size(); i += 3)
        input << int(kColours[i]) << ' ' << int(kColours[i + 1]) << ' ' << int(kColours[i + 2]) << "\\n";
    std::istringstream out(plat::test::CaptureShell(
        "printf '" + input.str() + "' | transicc -n -t1 -i" + kSrgb + " -o" + kWide + " 2>/dev/null"));
    std::vector<int> values;
    for (double v; out >> v;)
        values.push_back(int(std::lround(v)));
    return values;
}

TEST_F(ColourSetUpHost, ProfileListReachesImagesAndVectors)
{
    const int patches = int(kColours.size() / 3), w = kPatch * patches;
    std::string colours;
    for (size_t i = 0; i < kColours.size(); i += 3)
        colours += " \\( -size " + std::to_string(kPatch) + "x" + std::to_string(kPatch) + " xc:'rgb(" + std::to_string(kColours[i])
            + "," + std::to_string(kColours[i + 1]) + "," + std::to_string(kColours[i + 2]) + ")' \\)";
    sh("convert" + colours + " +append -alpha off -type TrueColor -depth 8 -compress lzw " + q(file("patches.tif")));
    // Points are (line, pixel).
    std::string vectors = "scripted 7\nsection emulation=0\ndata page " + std::to_string(w) + " " + std::to_string(kPatch) + "\n";
    for (int p = 0; p < patches; ++p) {
        const int x0 = p * kPatch, x1 = x0 + kPatch;
        vectors += "data colour " + std::to_string(kColours[size_t(p) * 3]) + " " + std::to_string(kColours[size_t(p) * 3 + 1])
            + " " + std::to_string(kColours[size_t(p) * 3 + 2]) + "\ndata polygon nonzero 0 " + std::to_string(x0) + " "
            + std::to_string(kPatch) + " " + std::to_string(x0) + " " + std::to_string(kPatch) + " " + std::to_string(x1)
            + " 0 " + std::to_string(x1) + "\n";
    }
    vectors += "data endpage\n";
    const std::vector<int> wide = wideColours();
    ASSERT_EQ(wide.size(), kColours.size());
    const std::vector<int> given(kColours.begin(), kColours.end());
    const std::string toWide = " module=1 intent=1 quality=2 in-rgb=" + kSrgb + " out-rgb=" + kWide + "\n";
    const std::string identity = " module=1 intent=1 quality=2 in-rgb=" + kSrgb + " out-rgb=" + kSrgb + "\n";
    const std::string missing = " module=1 intent=1 quality=2 in-rgb=" + kSrgb + " out-rgb=/nonexistent.icc\n";
    struct Case {
        const char* what;
        std::string cmm;
        const std::vector<int>* want;
        bool refused;
    };
    const Case cases[] = {
        { "no selection", "cmm 0" + toWide, &given, false },
        { "mode 1: the kind-0 entry", "cmm-strategy 1\ncmm 2" + identity + "cmm 0" + toWide, &wide, false },
        { "mode 1 with only a kind-2 entry", "cmm-strategy 1\ncmm 2" + toWide, &given, false },
        { "mode 2: the kind-1 entry once the frame is taken", "cmm-strategy 2\ncmm 2" + identity + "cmm 1" + toWide, &wide,
            false },
        // Drawn as given, and the kernel says so.
        { "a profile that cannot be read", "cmm-strategy 1\ncmm 0" + missing, &given, true },
    };
    for (const Case& c : cases)
        for (const bool image : { true, false }) {
            SCOPED_TRACE(std::string(c.what) + (image ? ", image" : ", vectors"));
            const std::string body = image
                ? "section emulation=7 resolution=300 dither=0 color=4\ndata-file " + file("patches.tif") + "\n"
                : vectors;
            const std::vector<uint8_t> page
                = render("color-supported 4\nstrip 7\ncolor-mode 4\n" + c.cmm + body, w, kPatch);
            ASSERT_EQ(page.size(), size_t(w) * kPatch * 3);
            int wrong = 0;
            for (int y = 0; y < kPatch; ++y)
                for (int x = 0; x < w; ++x)
                    for (int k = 0; k < 3; ++k) {
                        // Vector polygons leave their right and bottom edges out: the inside only.
                        if (!image && (x % kPatch == kPatch - 1 || y == kPatch - 1))
                            continue;
                        const int want = (*c.want)[size_t(x / kPatch * 3 + k)];
                        wrong += std::abs(int(page[(size_t(y) * size_t(w) + size_t(x)) * 3 + size_t(k)]) - want) > 3;
                    }
            EXPECT_EQ(wrong, 0);
            std::ifstream trace(file("trace.txt"));
            const std::string text { std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>() };
            EXPECT_EQ(text.find("message 1 QZ_PDL : the colour profiles") != std::string::npos, c.refused);
        }
}

// A grey image of flat stripes on a one-bit page: with the section's dithering method every
// pixel is inked exactly where its ink exceeds the threshold of the cell pixel it falls on.
TEST_F(ColourSetUpHost, SectionDitheringMethodGivesTheDotPattern)
{
    // Row by row, the cell's dot order: columns from the right, rows from the bottom.
    const int order[16] = { 15, 11, 7, 3, 14, 10, 6, 2, 13, 9, 5, 1, 12, 8, 4, 0 };
    const int inks[] = { 0, 1, 16, 17, 64, 100, 128, 200, 240, 254 };
    constexpr int kStripe = 8, kWidth = 32;
    const int stripes = int(std::size(inks)), h = kStripe * stripes;
    writeStripes("stripes.tif", inks, kStripe, kWidth);
    std::string cell = "halftone-cell 4 4";
    for (int o : order)
        cell += " " + std::to_string(o);
    auto page = [&](const std::string& method) {
        return render(cell + "\nstrip 13\ncolor-mode 0\nsection emulation=7 resolution=300 dither=0" + method
                + "\ndata-file " + file("stripes.tif") + "\n",
            kWidth, h);
    };
    const std::vector<uint8_t> withCell = page(" halftone=1"), builtIn = page("");
    ASSERT_EQ(withCell.size(), size_t(kWidth) * size_t(h) * 3);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < kWidth; ++x) {
            // The grey matrix starts at level one: no threshold below 1.
            const int threshold = std::max(order[y % 4 * 4 + x % 4] * 255 / 16, 1);
            const bool dot = withCell[(size_t(y) * kWidth + size_t(x)) * 3] == 0;
            wrong += dot != (inks[y / kStripe] > threshold);
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_NE(withCell, builtIn);
}

} // namespace

namespace {

// The host's ink-generation table reaches images: a neutral grey on a four-plane page becomes
// black, and with no under-colour removal its colour stays beside the black (the colour planes
// dot where black does not), darkening twice as many pixels.
TEST_F(ColourSetUpHost, InkGenerationTableReachesImages)
{
    sh("convert -size 64x64 xc:'rgb(155,155,155)' -alpha off -type TrueColor -depth 8 " + q(file("grey.tif")));
    auto darkShare = [&](const std::string& table) {
        const std::vector<uint8_t> page = render(table + "color-supported 2\nstrip 16\ncolor-mode 2\n"
            "section emulation=7 resolution=300 dither=0 color=2\ndata-file " + file("grey.tif") + "\n", 64, 64);
        EXPECT_EQ(page.size(), size_t(64) * 64 * 3);
        int dark = 0;
        for (size_t i = 0; i + 2 < page.size(); i += 3)
            dark += page[i] == 0 && page[i + 1] == 0 && page[i + 2] == 0;
        return dark / double(64 * 64);
    };
    // Ink 100 of 255.
    EXPECT_NEAR(darkShare(""), 100 / 255.0, 0.02);
    EXPECT_NEAR(darkShare("ink-generation 100\n"), 100 / 255.0, 0.02);
    EXPECT_NEAR(darkShare("ink-generation 0\n"), 200 / 255.0, 0.02);
}

} // namespace

namespace {

// A section cell whose levels stop inking part-way (level n inks n pixels up to INKED): grey and
// RGB images on one-bit and four-plane pages ink each cell as the corrected inking function of
// the cell says, whatever the frame's ink reduction.
TEST_F(ColourSetUpHost, ImagesFollowTheCellsCorrectedInkingFunction)
{
    const int inks[] = { 0, 16, 40, 63, 64, 100, 200, 255 };
    constexpr int kStripe = 16, kWidth = 32;
    const int stripes = int(std::size(inks)), h = kStripe * stripes;
    writeStripes("grey.tif", inks, kStripe, kWidth);
    sh("convert " + q(file("grey.tif")) + " -type TrueColor -depth 8 " + q(file("rgb.tif")));
    struct Case {
        int size, inked, mode, reduction;
        const char* source;
    };
    const Case cases[] = { { 16, 64, 0, 3, "grey.tif" }, { 16, 64, 0, 1, "rgb.tif" }, { 16, 64, 2, 2, "rgb.tif" },
        { 16, 64, 2, 0, "grey.tif" }, { 8, 20, 0, 0, "grey.tif" }, { 8, 20, 2, 3, "rgb.tif" } };
    for (const Case& c : cases) {
        // The cell's per-level counts and its corrected inking function: the inked share of the
        // cell at each level.
        std::vector<int> counts(256, 0);
        for (int i = 0; i < c.inked; ++i)
            counts[size_t(i)] = 1;
        std::vector<double> corrected(256, 0.0);
        for (int v = 1; v < 256; ++v)
            corrected[size_t(v)] = corrected[size_t(v) - 1] + counts[size_t(v) - 1] / double(c.size * c.size);
        const std::vector<uint8_t> page = render("color-supported 2\nink-reduction " + std::to_string(c.reduction)
                + "\ndither-cell " + std::to_string(c.size) + " " + std::to_string(c.inked) + "\nstrip 16\ncolor-mode "
                + std::to_string(c.mode) + "\nsection emulation=7 resolution=300 dither=0 color=" + std::to_string(c.mode)
                + "\ndata-file " + file(c.source) + "\n",
            kWidth, h);
        ASSERT_EQ(page.size(), size_t(kWidth) * size_t(h) * 3) << c.source << " mode " << c.mode;
        for (int s = 0; s < stripes; ++s) {
            int black = 0, other = 0;
            for (int y = s * kStripe; y < (s + 1) * kStripe; ++y)
                for (int x = 0; x < kWidth; ++x) {
                    const uint8_t* px = &page[(size_t(y) * kWidth + size_t(x)) * 3];
                    black += px[0] == 0 && px[1] == 0 && px[2] == 0;
                    other += (px[0] != 255 || px[1] != 255 || px[2] != 255) && !(px[0] == 0 && px[1] == 0 && px[2] == 0);
                }
            EXPECT_EQ(black, int(std::lround(corrected[size_t(inks[s])] * kStripe * kWidth)))
                << c.source << " cell " << c.size << "/" << c.inked << " mode " << c.mode << " reduction " << c.reduction
                << " ink " << inks[s];
            EXPECT_EQ(other, 0) << c.source << " mode " << c.mode << " ink " << inks[s];
        }
    }
}

} // namespace
