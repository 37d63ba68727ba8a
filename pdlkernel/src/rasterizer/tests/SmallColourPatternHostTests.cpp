// Colour and byte patterns of tiles narrower than a byte filling a square on the one-bit pages
// (one, three and four planes), rendered by the kernel library in the stand-in host
// (qelpdlrender) and read back with ImageMagick: the square takes the tile's colour, screened,
// and nothing outside it is inked.
#include "plat/test/TempRoot.h"
#include "support/HostRender.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kPage = 400;
// The patterned square: lines and pixels 64 to 319; the flat square of the same colour: lines 64
// to 319, pixels 340 to 395 (56 pixels, a whole number of every tile width below).
constexpr int kFirst = 64, kEnd = 320, kFlatFirst = 340, kFlatEnd = 396;

class SmallColourPattern : public ::testing::Test {
protected:
    // Renders `body` on a 400 x 400 page in colour mode `mode` (strips of 32 lines) into
    // NAME-1.tif and reads it back as 8-bit grey, line after line; false on failure.
    bool render(int mode, const std::string& name, const std::string& body)
    {
        const std::string page = file(name + "-%d.tif");
        const std::string script = "scripted 7\ncolor-supported " + std::to_string(mode) + "\nstrip 32\ncolor-mode "
            + std::to_string(mode) + "\noutput " + page
            + "\nsection emulation=0 resolution=300 color=" + std::to_string(mode) + "\ndata page "
            + std::to_string(kPage) + " " + std::to_string(kPage) + "\n" + body + "data endpage\n";
        if (hostrender::runScript(root.path(), script, trace) != 0 || trace.find("page 1 written") == std::string::npos)
            return false;
        const std::string raw = file(name + ".gray");
        if (plat::test::RunShell("convert " + file(name + "-1.tif") + " -colorspace Gray -depth 8 gray:" + raw) != 0)
            return false;
        std::ifstream in(raw, std::ios::binary);
        grey.assign(std::istreambuf_iterator<char>(in), {});
        return grey.size() == size_t(kPage) * kPage;
    }
    std::string file(const std::string& name) const { return (root.path() / name).string(); }
    bool inked(int line, int pixel) const { return uint8_t(grey[size_t(line) * kPage + size_t(pixel)]) < 128; }
    // The share of inked pixels of lines [l0, l1) and pixels [p0, p1).
    double inkShare(int l0, int l1, int p0, int p1) const
    {
        int n = 0;
        for (int l = l0; l < l1; ++l)
            for (int p = p0; p < p1; ++p)
                n += inked(l, p);
        return double(n) / double((l1 - l0) * (p1 - p0));
    }
    // Inked pixels outside the patterned and the flat square (a pixel's margin left for their
    // edges).
    int inkOutside() const
    {
        int n = 0;
        for (int l = 0; l < kPage; ++l)
            for (int p = 0; p < kPage; ++p) {
                const bool lines = l >= kFirst - 1 && l <= kEnd;
                const bool square = lines && p >= kFirst - 1 && p <= kEnd;
                const bool flat = lines && p >= kFlatFirst - 1 && p <= kFlatEnd;
                n += !square && !flat && inked(l, p);
            }
        return n;
    }

    plat::test::TempRoot root;
    std::string trace;
    std::vector<char> grey;
};

// `count` pixels of one colour, as hex.
std::string pixelsOf(int count, const std::string& colour)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += colour;
    return s;
}

std::string square(int first, int end, int left, int right)
{
    const std::string a = std::to_string(first), b = std::to_string(end), c = std::to_string(left),
                      d = std::to_string(right);
    return "data polygon nonzero " + a + " " + c + " " + a + " " + d + " " + b + " " + d + " " + b + " " + c + "\n";
}

struct Tile {
    int width, height;
};
const Tile kTiles[] = { { 1, 1 }, { 3, 5 }, { 7, 7 }, { 8, 8 } };

} // namespace

// A tile of one mid grey (its transparent colour white, which it does not hold) fills the square
// as the flat grey beside it is screened, whatever its size, and inks nothing outside it.
TEST_F(SmallColourPattern, AGreyTileFillsTheSquareAsItsScreenedColour)
{
    for (int mode : { 0, 1, 2 })
        for (const Tile& t : kTiles) {
            SCOPED_TRACE(
                "mode " + std::to_string(mode) + " tile " + std::to_string(t.width) + "x" + std::to_string(t.height));
            const std::string body = "data colour 128 128 128\n" + square(kFirst, kEnd, kFlatFirst, kFlatEnd)
                + "data colour-pattern 9 " + std::to_string(t.width) + " " + std::to_string(t.height) + " 255 255 255 "
                + pixelsOf(t.width * t.height, "808080") + "\ndata fill-pattern 9\n"
                + square(kFirst, kEnd, kFirst, kEnd);
            ASSERT_TRUE(render(mode, "grey", body)) << trace;
            const double flat = inkShare(kFirst + 2, kEnd - 2, kFlatFirst + 2, kFlatEnd - 2);
            ASSERT_GT(flat, 0.3);
            ASSERT_LT(flat, 0.7);
            EXPECT_NEAR(inkShare(kFirst + 2, kEnd - 2, kFirst + 2, kEnd - 2), flat, 0.03);
            EXPECT_EQ(inkOutside(), 0);
        }
}

// A tile black at its first pixel and transparent elsewhere inks that one pixel of each
// repetition, the repetitions laid from the page's corner, and leaves the paper elsewhere: a
// colour pattern (white transparent) and a byte pattern (full ink, the transparent ink 7
// elsewhere) alike.
TEST_F(SmallColourPattern, ADotTileInksOnePixelOfEachRepetition)
{
    for (bool colour : { true, false })
        for (int mode : { 0, 1, 2 })
            for (const Tile& t : kTiles) {
                SCOPED_TRACE(std::string(colour ? "colour" : "byte") + " pattern, mode " + std::to_string(mode)
                    + " tile " + std::to_string(t.width) + "x" + std::to_string(t.height));
                std::string pixels;
                for (int r = 0; r < t.height; ++r)
                    for (int c = 0; c < t.width; ++c) {
                        const bool dot = r == 0 && c == 0;
                        pixels += colour ? (dot ? "000000" : "ffffff") : (dot ? "ff" : "07");
                    }
                const std::string size = std::to_string(t.width) + " " + std::to_string(t.height);
                const std::string body = (colour ? "data colour-pattern 9 " + size + " 255 255 255 "
                                                 : "data byte-pattern 9 " + size + " 7 ")
                    + pixels + "\ndata fill-pattern 9\n" + square(kFirst, kEnd, kFirst, kEnd);
                ASSERT_TRUE(render(mode, "dots", body)) << trace;
                int wrong = 0, dots = 0;
                for (int l = kFirst + 2; l < kEnd - 2; ++l)
                    for (int p = kFirst + 2; p < kEnd - 2; ++p) {
                        const bool dot = l % t.height == 0 && p % t.width == 0;
                        dots += dot;
                        wrong += inked(l, p) != dot;
                    }
                ASSERT_GT(dots, 0);
                EXPECT_EQ(wrong, 0) << "of " << dots << " dots";
                EXPECT_EQ(inkOutside(), 0);
            }
}
