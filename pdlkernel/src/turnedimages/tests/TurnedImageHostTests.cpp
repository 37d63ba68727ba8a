// Pages with images rendered by the stand-in host in turned and mirrored frames: what the page
// shows equals the unturned page turned by ImageMagick, images and vectors alike.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"
#include "support/PbmPage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string q(const fs::path& p) { return "'" + p.string() + "'"; }

using pbmpage::Pbm;
using pbmpage::readPbm;

// A grey page (as convert writes it: writing PBM costs it a large allocation per image) as a
// one-bit page, dark pixels inked.
Pbm readPgmAsPbm(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    Pbm p;
    in >> magic >> p.width >> p.height >> maxval;
    in.get();
    EXPECT_EQ(magic, "P5") << path;
    EXPECT_TRUE(maxval > 0 && maxval < 256) << path;
    const size_t rowBytes = size_t((p.width + 7) / 8);
    p.rows.assign(rowBytes * size_t(p.height), 0);
    std::vector<char> row(size_t(p.width));
    for (uint32_t y = 0; y < p.height && in.read(row.data(), std::streamsize(row.size())); ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            if (int(uint8_t(row[size_t(x)])) * 2 < maxval)
                p.rows[size_t(y) * rowBytes + size_t(x >> 3)] |= uint8_t(0x80 >> (x & 7));
    return p;
}

// An HP-GL/2 page: a frame and a slanted line drawn with the pen around a one-bit RTL raster of
// 61 x 23 pixels at the page's resolution, no two quarters of it alike.
std::string rtlPage()
{
    constexpr int kW = 61, kH = 23;
    auto ink = [](int x, int y) { return (x / 6 + y / 4) % 2 == 0 || x == y || x == kW - 1 || (y < 3 && x < 20); };
    std::string rows;
    for (int y = 0; y < kH; ++y) {
        std::string r(size_t((kW + 7) / 8), '\0');
        for (int x = 0; x < kW; ++x)
            if (ink(x, y))
                r[size_t(x >> 3)] = char(uint8_t(r[size_t(x >> 3)]) | (0x80 >> (x & 7)));
        rows += "\x1b*b" + std::to_string(r.size()) + "W" + r;
    }
    return "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=HPGL2\n\x1b"
           "E\x1b%0BIN;SP1;PU100,100;PD1400,100,1400,1000,100,"
           "1000,100,100;PU;PA200,200;PD600,500;PU;\x1b%0A\x1b*t100R\x1b*r"
        + std::to_string(kW) + "S\x1b*r" + std::to_string(kH) + "T\x1b*p120x270Y\x1b*r1A\x1b*b0M" + rows
        + "\x1b*rC\x1b%0BPG;\x1b%-12345X@PJL EOJ\n";
}

class TurnedImageHost : public ::testing::Test {
protected:
    struct Variant {
        std::string what;
        std::string transform; // empty: none
        int strip;
    };
    // Renders `section` once per variant in one run of the host (each its own section with its
    // own transform and strip height); answers the page file of each variant, in order.
    std::vector<fs::path> render(const std::string& name, const std::string& section, int mode,
        const std::vector<Variant>& variants)
    {
        const fs::path script = root.path() / (name + ".txt"), out = root.path() / (name + "-%d.pbm");
        std::ofstream text(script);
        text << "color-supported " << mode << "\nstrip 32\ncolor-mode " << mode << "\noutput " << out.string() << "\n";
        const size_t eol = section.find('\n');
        for (const Variant& v : variants)
            text << section.substr(0, eol) << " strip=" << v.strip << "\n"
                 << (v.transform.empty() ? "" : "section-transform " + v.transform + " auto_shift=1\n")
                 << section.substr(eol + 1);
        text.close();
        EXPECT_EQ(hostrender::runNamed(root.path(), name), 0) << name;
        std::vector<fs::path> pages;
        for (size_t k = 1; k <= variants.size(); ++k) {
            pages.push_back(root.path() / (name + "-" + std::to_string(k) + ".pbm"));
            EXPECT_TRUE(fs::exists(pages.back())) << variants[k - 1].what << ": no page";
        }
        return pages;
    }
    // Pages cut to what they ink (as ImageMagick's trim finds it), all in one run of convert.
    std::vector<Pbm> cut(const std::vector<fs::path>& pages)
    {
        std::string files;
        for (const fs::path& page : pages)
            files += " " + q(page);
        const fs::path out = root.path() / "cut-%d.pgm";
        EXPECT_EQ(plat::test::RunShell(
                      "convert" + files + " -bordercolor white -border 1 -trim +repage +adjoin " + q(out)),
            0);
        return readAll("cut", pages.size());
    }
    // The page cut to what it inks, then mirrored (1 top to bottom, 2 left to right) and turned
    // clockwise by 0 to 3 quarters: every one of the twelve, indexed by turns * 3 + mirror, made
    // by one run of convert.
    std::vector<Pbm> turned(const fs::path& page)
    {
        const char* mirrors[] = { "", " -flip", " -flop" };
        std::string steps;
        for (int turns = 0; turns < 4; ++turns)
            for (int mirror = 0; mirror < 3; ++mirror) {
                const fs::path out = root.path() / ("turned-" + std::to_string(turns * 3 + mirror) + ".pgm");
                steps += " \\( +clone" + std::string(mirrors[mirror])
                    + (turns ? " -rotate " + std::to_string(90 * turns) : "") + " -write " + q(out) + " +delete \\)";
            }
        EXPECT_EQ(plat::test::RunShell("convert " + q(page) + " -bordercolor white -border 1 -trim +repage" + steps
                      + " null:"),
            0);
        return readAll("turned", 12);
    }
    std::vector<Pbm> readAll(const std::string& stem, size_t count)
    {
        std::vector<Pbm> pages;
        for (size_t k = 0; k < count; ++k) {
            const fs::path file = root.path() / (stem + "-" + std::to_string(k) + ".pgm");
            pages.push_back(readPgmAsPbm(file));
            fs::remove(file);
        }
        return pages;
    }

    plat::test::TempRoot root;
};

} // namespace

// Every quarter turn with and without either mirror (the frame is mirrored, then turned
// clockwise), in one-bit, four-plane and RGB strips, and strips of 1 and 256 lines as 32.
TEST_F(TurnedImageHost, ImagesTurnAndMirrorWithTheVectorsAroundThem)
{
    const fs::path plt = root.path() / "page.plt", bilevel = root.path() / "bilevel.tif", rgb = root.path() / "rgb.tif",
                   doubled = root.path() / "doubled.tif", jpeg = root.path() / "page.jpg";
    std::ofstream(plt, std::ios::binary) << rtlPage();
    // A one-bit and an RGB image with a border, square so that turned it fits the page the host
    // makes for it.
    const std::string draw
        = " -size 71x71 xc:white +antialias -fill black -draw 'rectangle 4,4 30,9' -draw 'line 4,4 66,58' "
          "-draw 'rectangle 54,46 66,58' -fill none -stroke black -draw 'rectangle 0,0 70,70'";
    ASSERT_EQ(plat::test::RunShell(
                  "convert" + draw + " -monochrome -units PixelsPerInch -density 300 -compress Group4 " + q(bilevel)),
        0);
    // At half the section's resolution: every pixel drawn two by two.
    ASSERT_EQ(plat::test::RunShell(
                  "convert" + draw + " -monochrome -units PixelsPerInch -density 150 -compress Group4 " + q(doubled)),
        0);
    ASSERT_EQ(plat::test::RunShell(
                  "convert" + draw + " -type TrueColor -depth 8 -units PixelsPerInch -density 300 " + q(rgb)),
        0);
    ASSERT_EQ(plat::test::RunShell("convert" + draw + " -units PixelsPerInch -density 300 -quality 95 " + q(jpeg)), 0);
    struct Page {
        const char* name;
        std::string section;
        std::vector<int> modes;
    };
    const Page pages[] = {
        { "rtl", "section emulation=5 resolution=100 width=40 length=40\ndata-file " + plt.string() + "\n",
            { 0, 2, 4 } },
        { "tiff", "section emulation=7 resolution=300\ndata-file " + bilevel.string() + "\n", { 0, 2, 4 } },
        { "tiff2x", "section emulation=7 resolution=300\ndata-file " + doubled.string() + "\n", { 0, 4 } },
        // Contone pixels handed to the kernel's image pipeline.
        { "rgb", "section emulation=7 resolution=300 dither=0\ndata-file " + rgb.string() + "\n", { 0, 4 } },
        // Its decoder's grey edges are halftoned where they fall on the page: RGB strips only.
        { "jfif", "section emulation=15 resolution=300\ndata-file " + jpeg.string() + "\n", { 4 } },
    };
    for (const Page& page : pages)
        for (int mode : page.modes) {
            const std::string base = std::string(page.name) + "-m" + std::to_string(mode);
            // The plain page, every turn and mirror, and the one turned and mirrored in strips of
            // 1 and 256 lines besides 32: all sections of one run.
            std::vector<Variant> variants = { { base, "", 32 } };
            for (int rotation = 0; rotation < 4; ++rotation)
                for (int symmetry = 0; symmetry < 3; ++symmetry) {
                    if (!rotation && !symmetry)
                        continue;
                    const std::string what = base + "-r" + std::to_string(rotation) + "s" + std::to_string(symmetry);
                    const std::string transform
                        = "rotation=" + std::to_string(rotation) + " symmetry=" + std::to_string(symmetry);
                    variants.push_back({ what, transform, 32 });
                }
            const Variant mixed = variants[1 * 3 + 2]; // r1s2
            for (int strip : { 1, 256 })
                variants.push_back({ mixed.what + "-" + std::to_string(strip), mixed.transform, strip });
            const std::vector<fs::path> files = render(base, page.section, mode, variants);
            const std::vector<Pbm> got = cut(files), expected = turned(files[0]);
            ASSERT_EQ(got.size(), files.size());
            ASSERT_GT(got[0].width, 40u) << base;
            ASSERT_TRUE(got[0] == expected[0]) << base;
            for (size_t k = 1; k < 12; ++k)
                EXPECT_TRUE(got[k] == expected[k]) << variants[k].what;
            for (size_t k = 12; k < 14; ++k)
                EXPECT_TRUE(readPbm(files[k]) == readPbm(files[5])) << variants[k].what << " in its strips";
        }
}
