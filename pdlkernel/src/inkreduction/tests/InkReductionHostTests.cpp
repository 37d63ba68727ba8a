// Ink reduction of four-plane one-bit images on a four-plane page, rendered by the kernel library
// through the stand-in host: C, M and Y keep about the share of their ink that the section's
// halftone cell inks at its full level, K keeps all of it, the host's request turns it off, and
// the page does not depend on the strip height.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

constexpr int kWidth = 256, kLines = 512;

// What a page holds, pixel by pixel, as the host's RGB TIFF shows it (C, M, Y take away red,
// green, blue; K all three).
struct Counts {
    long cyan { 0 }, magenta { 0 }, yellow { 0 }, black { 0 }, white { 0 }, other { 0 };
};

class InkReductionHost : public ::testing::Test {
protected:
    // The page's RGB bytes: two images of the planes C, M, Y, K on pixels 0-1, 2-3, 4-5 and 6-7 of
    // every 8: one enlarged four times (lines 0-255), one unscaled (lines 256-511).
    std::vector<uint8_t> render(int request, int inked, int strip, const std::string& name)
    {
        const fs::path script = root.path() / (name + ".txt"), page = root.path() / (name + ".tif"),
                       rgb = root.path() / (name + ".rgb");
        std::ofstream(script) << "scripted 7\ncolor-supported 2\ncolor-mode 2\nheap 12000000\nstrip " << strip
                              << "\nink-reduction " << request << "\ndither-cell 16 " << inked
                              << "\noutput " << page.string() << "\nsection emulation=0 color=2\ndata page " << kWidth
                              << " " << kLines << "\ndata image4 0 0 256 256 64 64 c0 30 0c 03"
                              << "\ndata image4 256 0 256 256 256 256 c0 30 0c 03\ndata endpage\n";
        EXPECT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " "
                      + q(root.path() / (name + "-trace.txt")) + " 2>" + q(root.path() / (name + "-stderr.txt"))),
            0);
        EXPECT_EQ(plat::test::RunShell("convert " + q(page) + " -depth 8 rgb:" + q(rgb)), 0) << name;
        std::ifstream in(rgb, std::ios::binary);
        std::vector<uint8_t> bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        EXPECT_EQ(bytes.size(), size_t(3) * kWidth * kLines) << name;
        fs::remove(page);
        fs::remove(rgb);
        return bytes;
    }

    // Counts by colour; a pixel of another colour than its plane's (or white) is `other`.
    static Counts count(const std::vector<uint8_t>& rgb)
    {
        Counts c;
        for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
            // 0 C, 1 M, 2 Y, 3 K: source pixel x % 8 / 2, four page pixels a source pixel above.
            const size_t line = i / 3 / kWidth, x = i / 3 % kWidth;
            const int plane = int((line < 256 ? x / 4 : x) % 8 / 2);
            const bool r = rgb[i] == 0, g = rgb[i + 1] == 0, b = rgb[i + 2] == 0;
            if (!r && !g && !b)
                ++c.white;
            else if (plane == 0 && r && !g && !b)
                ++c.cyan;
            else if (plane == 1 && !r && g && !b)
                ++c.magenta;
            else if (plane == 2 && !r && !g && b)
                ++c.yellow;
            else if (plane == 3 && r && g && b)
                ++c.black;
            else
                ++c.other;
        }
        return c;
    }

    plat::test::TempRoot root;
};

} // namespace

TEST_F(InkReductionHost, ColourInkKeepsTheCellsLevelBlackKeepsAll)
{
    // The cell of 256 pixels inks `inked` of them at its full level: the level is
    // inked x 255 / 256. Request 0 lets the display list decide (no raster content: ordered),
    // 1 ordered, 2 error-carrying, 3 off.
    struct Case {
        int request, inked;
        bool thinned;
    };
    const Case cases[] = { { 3, 128, false }, { 0, 128, true }, { 1, 128, true }, { 2, 128, true }, { 1, 192, true },
        { 2, 192, true } };
    const long full = long(kWidth / 4) * kLines; // pixels of each plane
    for (const Case& c : cases) {
        const std::string name = "r" + std::to_string(c.request) + "-" + std::to_string(c.inked);
        const Counts n = count(render(c.request, c.inked, 32, name));
        EXPECT_EQ(n.other, 0) << name;
        EXPECT_EQ(n.black, full) << name;
        const double level = c.thinned ? double(c.inked * 255 / 256) / 255.0 : 1.0;
        for (const long colour : { n.cyan, n.magenta, n.yellow })
            EXPECT_NEAR(double(colour) / double(full), level, 0.02) << name;
        EXPECT_EQ(n.cyan + n.magenta + n.yellow + n.black + n.white, long(kWidth) * kLines) << name;
    }
}

TEST_F(InkReductionHost, ThinnedPageIsTheSameInAnyStrips)
{
    for (int request : { 1, 2 }) {
        const std::string name = "whole" + std::to_string(request);
        const std::vector<uint8_t> whole = render(request, 128, 4096, name);
        for (int strip : { 1, 32, 100, 256 })
            EXPECT_TRUE(render(request, 128, strip, name + "-" + std::to_string(strip)) == whole)
                << "request " << request << " in strips of " << strip;
    }
}
