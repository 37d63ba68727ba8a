// The swap area: a page written in batches of lines and read back turned and mirrored equals
// pnmflip (netpbm) of the page.
#include "kernel/QzPdlPostProcessTransfo.h"

#include "plat/test/TempRoot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Plane {
    int32_t width, height;
    std::vector<uint8_t> bits; // width / 8 bytes a line
    bool at(int32_t y, int32_t x) const { return (bits[size_t(y) * size_t(width / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1; }
};

// pnmflip of a plane, through a PBM file.
Plane flipped(const Plane& p, const std::string& args, const std::string& dir)
{
    const std::string in = dir + "/in.pbm", out = dir + "/out.pbm";
    {
        // The block closes the file, so pnmflip finds it complete. Raw PBM pads each row to whole
        // bytes, as the planes do, so the bits go out unchanged, even when the result of a turn is
        // passed in again to be mirrored.
        std::ofstream f(in, std::ios::binary);
        f << "P4\n" << p.width << " " << p.height << "\n";
        f.write(reinterpret_cast<const char*>(p.bits.data()), std::streamsize(p.bits.size()));
    }
    const std::string cmd = "pnmflip " + args + " " + in + " > " + out;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream f(out, std::ios::binary);
    std::string magic;
    Plane r {};
    f >> magic >> r.width >> r.height;
    // Takes the one whitespace byte behind the height; a P4 header has no largest value.
    f.get();
    const int32_t row = (r.width + 7) / 8;
    std::vector<uint8_t> raw(size_t(row) * size_t(r.height));
    f.read(reinterpret_cast<char*>(raw.data()), std::streamsize(raw.size()));
    r.bits.assign(size_t((r.width + 7) / 8) * size_t(r.height), 0);
    r.bits = raw;
    return r;
}

// Compares pixel by pixel because the rows differ in length and in padding: 45 pixels take 6 bytes
// in the plane from pnmflip but 8 in a strip rounded up to 32 pixels. Bits beyond the width are
// not looked at.
bool same(const Plane& expect, const std::vector<uint8_t>& got, int32_t stripRow)
{
    for (int32_t y = 0; y < expect.height; ++y)
        for (int32_t x = 0; x < expect.width; ++x) {
            const bool g = (got[size_t(y) * size_t(stripRow) + size_t(x / 8)] >> (7 - x % 8)) & 1;
            const bool e = (expect.bits[size_t(y) * size_t((expect.width + 7) / 8) + size_t(x / 8)] >> (7 - x % 8)) & 1;
            if (g != e) {
                return false;
            }
        }
    return true;
}

} // namespace

TEST(SwapArea, FitsByTileCountAndColourMode)
{
    // The arguments are width, height, colour mode and swap size in MB. 1000 by 1000 pixels need 8
    // by 8 tiles of 128, and 64 + 512 is below 2 x 512.
    EXPECT_TRUE(QzPdlPostProcessTransfo::swapFits(1000, 1000, 0, 2));
    // The 2219 tiles would fit easily in 1000 MB, so it is the width that is refused: the limit is
    // 284000 in mode 0, and 71000 in the colour modes below.
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(284001, 10, 0, 1000));
    EXPECT_TRUE(QzPdlPostProcessTransfo::swapFits(71000, 128, 1, 1000));
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(71001, 128, 2, 1000));
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(64, 64, 3, 1000));
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(64, 64, 4, 1000));
    // Mode 0: swap x 512 >= tiles + 512; 1 MB holds no tile, 2 MB hold 512.
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(128, 128, 0, 1));
    // 512 tiles + 512 make exactly 1024, which is 2 x 512, so this just fits; one more tile in the
    // next line makes 1025.
    EXPECT_TRUE(QzPdlPostProcessTransfo::swapFits(128 * 512, 128, 0, 2));
    EXPECT_FALSE(QzPdlPostProcessTransfo::swapFits(128 * 513, 128, 0, 2));
}

TEST(SwapArea, MemoryNeedHoldsTheLineBuffersAndTheComponentsStatements)
{
    // Two batches of 8 one-bit lines per ink, plus what the tiled raster file and the rotator
    // state: more than the buffers alone, growing with the width and the inks.
    const int64_t mono = QzPdlPostProcessTransfo::memoryNeed(8, 284000, 1);
    const int64_t colour = QzPdlPostProcessTransfo::memoryNeed(8, 71000, 4);
    // Two batches of 8 lines at 4 bytes for each 32 pixels give the factor 8 x 8: 8875 words make
    // 568000 bytes for this width. The next line multiplies by four inks.
    EXPECT_GT(mono, int64_t(8) * (284000 / 32) * 8);
    EXPECT_GT(colour, int64_t(8) * (71000 / 32) * 4 * 8);
    EXPECT_LT(QzPdlPostProcessTransfo::memoryNeed(8, 21600, 4), colour);
    EXPECT_EQ(QzPdlPostProcessTransfo::memoryNeed(0, 0, 0) >= 0, true);
}

TEST(SwapArea, TurnsAndMirrorsEqualPnmflip)
{
    plat::test::TempRoot root;
    const std::string dir = root.path().string();
    // The fixed seed gives the same page in each run, so a failure can be repeated.
    std::mt19937 rng(40107);
    for (int mode : { 0, 1, 2 }) {
        const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
        // 45 lines are five batches of 8 and one with only 5 lines in use.
        const int32_t width = 96, height = 45; // height not a multiple of the batch
        std::vector<Plane> page;
        for (int k = 0; k < planes; ++k) {
            Plane p { width, height, std::vector<uint8_t>(size_t(width / 8) * size_t(height)) };
            for (auto& b : p.bits)
                b = uint8_t(rng());
            page.push_back(p);
        }
        const char* mirrors[] = { "", "-tb", "-lr" };
        for (int rotation = 0; rotation <= 3; ++rotation)
            for (int mirror = 0; mirror <= 2; ++mirror) {
                SCOPED_TRACE("mode " + std::to_string(mode) + " rotation " + std::to_string(rotation) + " mirror "
                    + std::to_string(mirror));
                QzPdlPostProcessTransfo post;
                // The swap area is a stream in memory, new for each combination, and serves first
                // for writing and then for reading.
                std::stringstream swap(std::ios::in | std::ios::out | std::ios::binary);
                ASSERT_EQ(post.startWriting(mode, width, height, 8, &swap), 0u);
                for (int32_t y = 0; y < height; y += 8) {
                    // The batch always has 8 lines, because writeLines accepts no other count
                    // here; in the last one the 3 lines past the page stay zero.
                    std::vector<std::vector<uint8_t>> batch(size_t(planes), std::vector<uint8_t>(size_t(width / 8) * 8));
                    for (int k = 0; k < planes; ++k)
                        for (int32_t l = 0; l < 8 && y + l < height; ++l)
                            std::copy_n(page[size_t(k)].bits.begin() + (y + l) * (width / 8), width / 8,
                                batch[size_t(k)].begin() + l * (width / 8));
                    uint8_t* ptrs[4] {};
                    for (int k = 0; k < planes; ++k)
                        ptrs[k] = batch[size_t(k)].data();
                    ASSERT_EQ(post.writeLines(ptrs, mode, width, 8), 0u) << y;
                    // writeLines hands the buffers back cleared. That is why the lines are copied
                    // from page first: passing its own data would destroy what the result is
                    // compared with.
                    for (int k = 0; k < planes; ++k)
                        EXPECT_EQ(std::count(batch[size_t(k)].begin(), batch[size_t(k)].end(), 0),
                            long(batch[size_t(k)].size()));
                }
                // No call ends the writing. The object goes idle by itself once the last line is
                // in, and reading starts from there.
                EXPECT_EQ(post.state(), QzPdlPostProcessTransfo::kIdle);
                ASSERT_EQ(post.startReading(rotation, mirror, &swap, 8), 0u);
                const int32_t outW = post.outputWidth(), outH = post.outputHeight();
                // An odd rotation is a quarter turn, so width and height change places.
                EXPECT_EQ(outW, rotation % 2 ? height : width);
                // The strip width is rounded up to 32 pixels: 45 becomes 64, or 8 bytes a line,
                // while 96 stays at 12 bytes.
                const int32_t stripW = (outW + 31) / 32 * 32, stripRow = stripW / 8;
                std::vector<std::vector<uint8_t>> out(size_t(planes), std::vector<uint8_t>(size_t(stripRow) * size_t(outH)));
                // Reading takes 10 lines at a time although the batch is 8, so a request may span
                // batches. The last one is shorter: 5 lines of 45, or 6 of 96. The final argument
                // of readLines is the index of the last column.
                for (int32_t y = 0; y < outH; y += 10) {
                    uint8_t* ptrs[4] {};
                    for (int k = 0; k < planes; ++k)
                        ptrs[k] = out[size_t(k)].data() + size_t(y) * size_t(stripRow);
                    ASSERT_EQ(post.readLines(ptrs, mode, stripW, std::min(10, outH - y), outW - 1), 0u) << y;
                }
                EXPECT_EQ(post.state(), QzPdlPostProcessTransfo::kIdle);
                for (int k = 0; k < planes; ++k) {
                    // The page is turned first and mirrored second. The order matters: for a
                    // quarter turn the other order gives a different picture.
                    Plane expect = page[size_t(k)];
                    if (rotation)
                        expect = flipped(expect, "-r" + std::to_string(90 * rotation), dir);
                    if (mirror)
                        expect = flipped(expect, mirrors[mirror], dir);
                    EXPECT_TRUE(same(expect, out[size_t(k)], stripRow)) << "plane " << k;
                }
            }
    }
}

TEST(SwapArea, TilesOf64PixelsFromAWidthOf47400)
{
    plat::test::TempRoot root;
    const std::string path = (root.path() / "swap.tif").string();
    const std::pair<int32_t, const char*> rows[] = { { 47399, "Tile Width: 128 Tile Length: 128" },
        { 47400, "Tile Width: 64 Tile Length: 64" } };
    for (const auto& [width, tiles] : rows) {
        QzPdlPostProcessTransfo post;
        std::stringstream swap(std::ios::in | std::ios::out | std::ios::binary);
        // The height equals the batch size, so a single writeLines completes the page and the
        // state is idle right after it.
        ASSERT_EQ(post.startWriting(0, width, 8, 8, &swap), 0u);
        // Lines are padded to 4 bytes: 47399 pixels take 5928 bytes.
        std::vector<uint8_t> lines(size_t((width + 31) / 32 * 4) * 8, 0x5A);
        uint8_t* planes[4] { lines.data() };
        ASSERT_EQ(post.writeLines(planes, 0, width, 8), 0u);
        EXPECT_EQ(post.state(), QzPdlPostProcessTransfo::kIdle);
        // What the swap stream holds is itself a TIFF file. The unnamed stream is destroyed at the
        // end of this statement, which closes the file before tiffinfo reads it.
        std::ofstream(path, std::ios::binary) << swap.str();
        const std::string out = (root.path() / "info.txt").string();
        ASSERT_EQ(std::system(("tiffinfo " + path + " > " + out + " 2>&1").c_str()), 0);
        std::ifstream in(out);
        const std::string info((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_NE(info.find(tiles), std::string::npos) << width << "\n" << info;
        EXPECT_NE(info.find("Image Width: " + std::to_string(width)), std::string::npos) << info;
    }
}

TEST(SwapArea, AQuarterTurnWithAMirrorReadsTheOtherWay)
{
    // Turning and then mirroring gives the same picture as mirroring first and then turning the
    // opposite way, so with either mirror 1 becomes 3 and 3 becomes 1. Without a mirror the turn
    // stays as it is, and a half turn is its own opposite.
    EXPECT_EQ(QzPdlPostProcessTransfo::readingTurn(1, 1), 3);
    EXPECT_EQ(QzPdlPostProcessTransfo::readingTurn(1, 2), 3);
    EXPECT_EQ(QzPdlPostProcessTransfo::readingTurn(3, 2), 1);
    EXPECT_EQ(QzPdlPostProcessTransfo::readingTurn(1, 0), 1);
    EXPECT_EQ(QzPdlPostProcessTransfo::readingTurn(2, 1), 2);
}

TEST(SwapArea, RefusesWhatItCannotHold)
{
    // One object goes through all the steps, so their order counts: after two refused starts it is
    // still not writing, and after the good start it is writing and therefore refuses to read.
    QzPdlPostProcessTransfo post;
    std::stringstream swap;
    EXPECT_EQ(post.startWriting(3, 64, 64, 8, &swap), QzPdlPostProcessTransfo::kFailed);
    EXPECT_EQ(post.startWriting(0, 64, 64, 8, nullptr), QzPdlPostProcessTransfo::kFailed);
    // Enough for one batch: 64 pixels are 8 bytes a line, times 8 lines.
    std::vector<uint8_t> plane(64);
    uint8_t* ptrs[4] { plane.data() };
    EXPECT_EQ(post.writeLines(ptrs, 0, 64, 8), QzPdlPostProcessTransfo::kFailed); // not writing
    ASSERT_EQ(post.startWriting(0, 64, 64, 8, &swap), 0u);
    EXPECT_EQ(post.writeLines(ptrs, 0, 64, 7), QzPdlPostProcessTransfo::kFailed); // not the batch size
    EXPECT_EQ(post.readLines(ptrs, 0, 64, 1, 63), QzPdlPostProcessTransfo::kFailed); // not reading
}
