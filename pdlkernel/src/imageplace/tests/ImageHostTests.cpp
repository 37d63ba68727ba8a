// One-bit TIFF images scaled by their resolution and rendered by the kernel library through the
// stand-in host: the page the per-pixel model gives, the same in strips of any height and in
// one-, three- and four-plane strips.
#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

struct Pbm {
    uint32_t width { 0 }, height { 0 };
    std::vector<uint8_t> rows;
    int bit(uint32_t x, uint32_t y) const { return (rows[size_t(y) * ((width + 7) / 8) + x / 8] >> (7 - x % 8)) & 1; }
};

// A P4 file as netpbm writes it (pnmtopnm copies any PBM into that form first).
Pbm readPbm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    Pbm p;
    in >> magic >> p.width >> p.height;
    in.get();
    p.rows.resize(size_t((p.width + 7) / 8) * p.height);
    in.read(reinterpret_cast<char*>(p.rows.data()), std::streamsize(p.rows.size()));
    EXPECT_EQ(magic, "P4");
    EXPECT_TRUE(in.good()) << path;
    return p;
}

class ImageHost : public ::testing::Test {
protected:
    // The page of a TIFF section at 300 dpi rendered in strips of `strip` lines.
    Pbm render(const fs::path& tif, int strip, const std::string& name, int colourMode = 0)
    {
        const fs::path script = root.path() / (name + ".txt"), page = root.path() / (name + "-%d.pbm");
        std::ofstream(script) << "strip " << strip << "\ncolor-mode " << colourMode << "\noutput " << page.string()
                              << "\nsection emulation=7 resolution=300\ndata-file " << tif.string() << "\n";
        EXPECT_EQ(plat::test::RunShell(std::string(QEL_BIN_DIR) + "/qelpdlrender " + q(script) + " "
                      + q(root.path() / (name + "-trace.txt")) + " 2>" + q(root.path() / (name + "-stderr.txt"))),
            0);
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
