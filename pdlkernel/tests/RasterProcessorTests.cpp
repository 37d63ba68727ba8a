// The raster processor: threshold matrices by hand, and every conversion kernel against a slow
// per-pixel model kept here.
#include "graphics/RasterProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

TEST(ThresholdMatrix, BuiltFromCountsAndPositions)
{
    // A 4 x 2 cell: two cells turn on at level 0, one at level 1, three at level 2, one at 254.
    const HalftonePosition positions[8] = { { 0, 0 }, { 1, 3 }, { 0, 2 }, { 1, 1 }, { 0, 1 }, { 1, 2 }, { 0, 3 }, { 1, 0 } };
    uint16_t counts[256] = {};
    counts[0] = 2, counts[1] = 1, counts[2] = 3, counts[254] = 1, counts[255] = 5;
    uint8_t cells[8];
    RasterProcessor::buildThresholdMatrix(4, 2, positions, counts, cells, false);
    EXPECT_EQ(std::vector<uint8_t>(cells, cells + 8), (std::vector<uint8_t> { 0, 2, 1, 254, 255, 2, 2, 0 }));
    // Starting at level one: levels 0 and 1 both become threshold 1.
    RasterProcessor::buildThresholdMatrix(4, 2, positions, counts, cells, true);
    EXPECT_EQ(std::vector<uint8_t>(cells, cells + 8), (std::vector<uint8_t> { 1, 2, 1, 254, 255, 2, 2, 1 }));
}

TEST(ThresholdMatrix, BuiltInCellAndDefaults)
{
    const HalftoneCell& cell = RasterProcessor::builtInCell();
    EXPECT_EQ((std::vector<int> { cell.positions[0].row, cell.positions[0].column, cell.positions[1].row,
                  cell.positions[1].column, cell.positions[2].row, cell.positions[2].column, cell.positions[3].row,
                  cell.positions[3].column }),
        (std::vector<int> { 10, 14, 26, 30, 26, 14, 10, 30 }));
    std::vector<uint8_t> level0(1024);
    RasterProcessor::buildThresholdMatrix(32, 32, cell.positions, cell.counts, level0.data(), false);
    EXPECT_EQ(level0[10 * 32 + 14], 0);
    EXPECT_EQ(level0[0], 120);

    RasterProcessor rp;
    ASSERT_EQ(rp.configure(nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(rp.mode(), RasterProcessor::Grey);
    EXPECT_EQ(rp.matrixK().width, 32);
    EXPECT_EQ(rp.matrixK().cells[10 * 32 + 14], 1);
    EXPECT_EQ(*std::min_element(rp.matrixK().cells, rp.matrixK().cells + 1024), 1);
    EXPECT_EQ(rp.matrixK().isBelowThreshold(10, 14, 0), 0);
    EXPECT_EQ(rp.matrixK().isBelowThreshold(42, 46, 2), 1); // rows and columns wrap
    uint8_t count = 0;
    uint16_t h = 0, w = 0;
    rp.matrixGeometry(count, h, w, RasterProcessor::Grey);
    EXPECT_EQ((std::vector<int> { count, h, w }), (std::vector<int> { 1, 32, 32 }));
    EXPECT_TRUE(std::equal(rp.matrixK().cells, rp.matrixK().cells + 1024, rp.thresholdPlanes()[0]));

    // update: thresholds of 4 bits, and the next configure builds them again.
    rp.update(nullptr, nullptr);
    EXPECT_EQ(rp.matrixK().cells[0], 120 >> 4);
    EXPECT_LE(*std::max_element(rp.matrixK().cells, rp.matrixK().cells + 1024), 15);
    rp.update(nullptr, nullptr);
    EXPECT_EQ(*std::max_element(rp.matrixK().cells, rp.matrixK().cells + 1024), 15); // shifted once only
    rp.configure(nullptr, nullptr, 0, 0);
    EXPECT_EQ(rp.matrixK().cells[10 * 32 + 14], 1);
}

// A complete, unshared set of four 8 x 4 cells whose orders differ.
struct TestSet {
    HalftonePosition positions[8][32];
    HalftoneCell cells[8] {};
    HalftoneSet set {};
    explicit TestSet(int outputType, int shared)
    {
        std::mt19937 rng(7);
        for (int c = 0; c < 8; ++c) {
            std::vector<int> order(32);
            std::iota(order.begin(), order.end(), 0);
            std::shuffle(order.begin(), order.end(), rng);
            for (int i = 0; i < 32; ++i)
                positions[c][i] = HalftonePosition { uint16_t(order[size_t(i)] / 8), uint16_t(order[size_t(i)] % 8) };
            cells[c].width = 8;
            cells[c].height = 4;
            for (int l = 0; l < 256; l += 8)
                cells[c].counts[l] = 1;
            cells[c].positions = positions[c];
            cells[c].levels = 256;
            set.cells[c] = &cells[c];
        }
        set.outputType = outputType;
        set.sharedCells = shared;
    }
};

TEST(ThresholdMatrix, IncompleteSetFallsBackKeepingTheOutputType)
{
    TestSet t(1, 0);
    t.cells[2].levels = 0;
    RasterProcessor rp;
    ASSERT_EQ(rp.configure(&t.set, nullptr, 0, 0), 0);
    EXPECT_EQ(rp.mode(), RasterProcessor::Cmy);
    EXPECT_EQ(rp.sharedMatrix(), 1u);
    EXPECT_EQ(rp.matrixC().width, 32);
    // Three threshold planes, equal copies of the one matrix.
    for (int p = 0; p < 3; ++p)
        EXPECT_TRUE(std::equal(rp.matrixC().cells, rp.matrixC().cells + 1024, rp.thresholdPlanes()[p]));
    // A complete set afterwards is built: its own cells, not the built-in one. The frame's
    // level bitmaps and the contone images are made from the set each frame hands over, so the
    // matrices that screen its patterns and one-bit images must be the same set's.
    TestSet good(1, 0);
    rp.configure(&good.set, nullptr, 0, 0);
    EXPECT_EQ(rp.matrixC().width, 8);
}

// Matrices follow the cells: the same cells again keep them (no rebuild), other cells or another
// mode build them again, and the threshold planes with them. The rasterizer keeps one processor
// for all sections and configures it at every frame with the cells of the section's dithering
// method; a section that chooses another method gets that method's level bitmaps for its fills
// and contone images, so keeping the first section's matrices would screen its patterns and
// images with the earlier method on the same page, and hand the earlier thresholds to the
// halftoning component.
TEST(ThresholdMatrix, OtherCellsAreBuiltAgainWithTheirThresholdPlanes)
{
    TestSet first(0, 1), second(0, 1);
    std::reverse(second.positions[0], second.positions[0] + 32);
    RasterProcessor rp;
    ASSERT_EQ(rp.configure(&first.set, nullptr, 0, 0), 0);
    const uint8_t* kept = rp.matrixK().cells;
    const std::vector<uint8_t> before(kept, kept + 32);
    ASSERT_EQ(rp.configure(&first.set, nullptr, 0, 0), 0);
    EXPECT_EQ(rp.matrixK().cells, kept);
    ASSERT_EQ(rp.configure(&second.set, nullptr, 0, 0), 0);
    uint8_t want[32];
    RasterProcessor::buildThresholdMatrix(8, 4, second.positions[0], second.cells[0].counts, want, true);
    EXPECT_TRUE(std::equal(want, want + 32, rp.matrixK().cells));
    EXPECT_FALSE(std::equal(before.begin(), before.end(), rp.matrixK().cells));
    EXPECT_TRUE(std::equal(want, want + 32, rp.thresholdPlanes()[0]));
    // Four planes after one: four threshold planes, each the shared K matrix.
    TestSet four(2, 1);
    ASSERT_EQ(rp.configure(&four.set, nullptr, 0, 0), 0);
    uint8_t count = 0;
    uint16_t height = 0, width = 0;
    rp.matrixGeometry(count, height, width, RasterProcessor::Cmyk);
    ASSERT_EQ(count, 4);
    for (int p = 0; p < 4; ++p)
        EXPECT_TRUE(std::equal(rp.matrixK().cells, rp.matrixK().cells + 32, rp.thresholdPlanes()[p])) << p;
}

// The matrices as their readers see them: the sharing flag and the four matrices of each output
// type, shared or not (three planes share C's storage with K).
TEST(ThresholdMatrix, HalftoneMatricesViewTheBuiltMatrices)
{
    for (int type : { 0, 1, 2 })
        for (int shared : { 0, 1 }) {
            SCOPED_TRACE(std::to_string(type) + (shared ? " shared" : " separate"));
            TestSet t(type, shared);
            RasterProcessor rp;
            ASSERT_EQ(rp.configure(&t.set, nullptr, 0, 0), 0);
            const HalftoneMatrices v = rp.halftoneMatrices();
            EXPECT_EQ(v.shared, uint32_t(shared));
            const std::pair<const DitherMatrix*, const DitherMatrix*> pairs[] = { { &v.k, &rp.matrixK() },
                { &v.c, &rp.matrixC() }, { &v.m, &rp.matrixM() }, { &v.y, &rp.matrixY() } };
            for (const auto& [seen, held] : pairs) {
                EXPECT_EQ(seen->cells, held->cells);
                EXPECT_EQ(seen->width, held->width);
                EXPECT_EQ(seen->height, held->height);
            }
            EXPECT_NE(v.k.cells, nullptr);
            EXPECT_EQ(v.c.cells != nullptr, type != 0 && (type == 1 || !shared));
            if (type == 1) {
                EXPECT_EQ(v.c.cells, v.k.cells);
            }
        }
}

// The page threshold of a matrix.
int cell(const DitherMatrix& m, uint32_t r, uint32_t c) { return m.cells[(r % m.height) * m.width + c % m.width]; }

struct Bands {
    static constexpr uint32_t kRows = 3, kWidth = 21, kDstRows = 2, kDstBytes = 32;
    std::vector<uint8_t> src;
    std::vector<std::vector<uint8_t>> dst;
    RasterBand s, d;
    Bands(uint32_t srcBytesPerRow, uint32_t srcRowsTimes, uint32_t seed)
    {
        std::mt19937 rng(seed);
        src.resize(size_t(srcBytesPerRow) * kRows * srcRowsTimes);
        for (auto& b : src)
            b = uint8_t(rng() % 3 == 0 ? (rng() % 2) * 255 : rng());
        dst.assign(4, std::vector<uint8_t>(size_t(kDstBytes) * (kDstRows + kRows), 0xA5));
        s.rows = kRows;
        s.bytesPerRow = srcBytesPerRow;
        s.width = kWidth;
        s.planes[0] = src.data();
        d.yOrigin = 5, d.yOffset = 2, d.xOrigin = 3, d.xOffset = 6;
        d.width = kWidth;
        d.rows = kDstRows;
        d.bytesPerRow = kDstBytes;
        for (int p = 0; p < 4; ++p)
            d.planes[p] = dst[size_t(p)].data();
    }
    uint32_t pageRow(uint32_t i) const { return 5 + 2 + kDstRows + i; }
    uint32_t pageCol(uint32_t x) const { return 3 + 6 + x; }
};

using Model = std::function<void(const Bands&, const RasterProcessor&, std::vector<std::vector<uint8_t>>&)>;

// Expected planes: 8-bit values written at pixel x of row (rows + i), or halftoned bits on rows
// cleared first.
void put8(std::vector<std::vector<uint8_t>>& e, int plane, uint32_t i, uint32_t x, uint8_t v, bool fromRowZero = false)
{
    e[size_t(plane)][size_t((fromRowZero ? 0 : Bands::kDstRows) + i) * Bands::kDstBytes + x] = v;
}
void clearRow(std::vector<std::vector<uint8_t>>& e, int plane, uint32_t i)
{
    std::fill_n(e[size_t(plane)].begin() + long((Bands::kDstRows + i) * Bands::kDstBytes), Bands::kDstBytes, 0);
}
void putBit(std::vector<std::vector<uint8_t>>& e, int plane, uint32_t i, uint32_t x, bool dot)
{
    if (dot)
        e[size_t(plane)][size_t(Bands::kDstRows + i) * Bands::kDstBytes + x / 8] |= uint8_t(0x80 >> (x % 8));
}

uint8_t sampleOf(const uint8_t* px, int k, int sampleBytes, bool lsb) { return sampleBytes == 1 ? px[k] : px[2 * k + (lsb ? 1 : 0)]; }

// The selectors' choice by pixel size and byte order, remembered per selector; the Lsb forms
// always take the least-significant-byte-first kernels. Any other size takes the 3-byte kernel.
TEST(RasterProcessorKernels, SelectorsChooseTheirKernels)
{
    using K = RasterProcessor::InterleavedKernel;
    using R = RasterProcessor;
    struct Row {
        uint8_t bits;
        K cmyLsb, cmyMsb, greyLsb, greyMsb;
    } rows[] = {
        { 24, &R::rgb24ToCmy8, &R::rgb24ToCmy8, &R::rgb24ToGrey8, &R::rgb24ToGrey8 },
        { 32, &R::rgb32ToCmy8, &R::rgb32ToCmy8, &R::rgb32ToGrey8, &R::rgb32ToGrey8 },
        { 40, &R::rgb40ToCmy8, &R::rgb40ToCmy8, &R::rgb40ToGrey8, &R::rgb40ToGrey8 },
        { 48, &R::rgb48LsbToCmy8, &R::rgb48MsbToCmy8, &R::rgb48LsbToGrey8, &R::rgb48MsbToGrey8 },
        { 64, &R::rgb64LsbToCmy8, &R::rgb64MsbToCmy8, &R::rgb64LsbToGrey8, &R::rgb64MsbToGrey8 },
        { 80, &R::rgb80LsbToCmy8, &R::rgb80MsbToCmy8, &R::rgb80LsbToGrey8, &R::rgb80MsbToGrey8 },
        { 16, &R::rgb24ToCmy8, &R::rgb24ToCmy8, &R::rgb24ToGrey8, &R::rgb24ToGrey8 },
    };
    RasterBand src {}, dst {};
    RasterProcessor rp;
    EXPECT_EQ(rp.cmyKernel(), nullptr);
    for (const Row& r : rows) {
        SCOPED_TRACE(int(r.bits));
        rp.interleavedToCmy8(r.bits, 1, src, dst);
        EXPECT_EQ(rp.cmyKernel(), r.cmyLsb);
        rp.interleavedToCmy8(r.bits, 0, src, dst);
        EXPECT_EQ(rp.cmyKernel(), r.cmyMsb);
        rp.interleavedToCmy8Lsb(r.bits, src, dst);
        EXPECT_EQ(rp.cmyKernel(), r.cmyLsb);
        rp.interleavedToGrey8(r.bits, 2, src, dst);
        EXPECT_EQ(rp.greyKernel(), r.greyMsb);
        rp.interleavedToGrey8Lsb(r.bits, src, dst);
        EXPECT_EQ(rp.greyKernel(), r.greyLsb);
    }
    // Halftoning: sample bits and extra samples give the size; a flag of 1 the Lsb kernels.
    struct HalftoneRow {
        uint8_t sampleBits, extra;
        int32_t lsb;
        K cmy, grey;
    } halftones[] = {
        { 8, 0, 1, &R::rgb24ToCmy1, &R::rgb24ToGrey1 },
        { 8, 1, 0, &R::rgb32ToCmy1, &R::rgb32ToGrey1 },
        { 8, 2, 1, &R::rgb40ToCmy1, &R::rgb40ToGrey1 },
        { 16, 0, 1, &R::rgb48LsbToCmy1, &R::rgb48LsbToGrey1 },
        { 16, 0, 0, &R::rgb48MsbToCmy1, &R::rgb48MsbToGrey1 },
        { 16, 1, 1, &R::rgb64LsbToCmy1, &R::rgb64LsbToGrey1 },
        { 16, 1, 2, &R::rgb64MsbToCmy1, &R::rgb64MsbToGrey1 },
        { 16, 2, 1, &R::rgb80LsbToCmy1, &R::rgb80LsbToGrey1 },
        { 16, 2, 0, &R::rgb80MsbToCmy1, &R::rgb80MsbToGrey1 },
        { 16, 3, 1, &R::rgb24ToCmy1, &R::rgb24ToGrey1 },
        { 12, 0, 1, &R::rgb24ToCmy1, &R::rgb24ToGrey1 },
    };
    for (const HalftoneRow& h : halftones) {
        SCOPED_TRACE(std::to_string(h.sampleBits) + "/" + std::to_string(h.extra) + "/" + std::to_string(h.lsb));
        rp.setExtraSamples(h.extra);
        rp.halftoneRgbToCmy1(h.sampleBits, h.lsb, src, dst);
        rp.halftoneRgbToGrey1(h.sampleBits, h.lsb, src, dst);
        EXPECT_EQ(rp.halftoneKernelA(), h.cmy);
        EXPECT_EQ(rp.halftoneKernelB(), h.grey);
    }
}

TEST(RasterProcessorKernels, MatchThePerPixelModel)
{
    for (int modeIndex = 0; modeIndex < 3; ++modeIndex) {
        TestSet set(modeIndex, 0);
        RasterProcessor rp;
        ASSERT_EQ(rp.configure(&set.set, nullptr, 0, 0), 0);
        const DitherMatrix* colour[3] = { &rp.matrixC(), &rp.matrixM(), &rp.matrixY() };
        const bool haveColour = modeIndex != 0;

        struct Row {
            std::string name;
            uint32_t srcBytesPerRow;
            std::function<void(RasterProcessor&, Bands&)> run;
            Model model;
        };
        std::vector<Row> rows;
        // Interleaved RGB: pixel bytes, sample bytes, byte order.
        for (int pixelBytes : { 3, 4, 5, 6, 8, 10 })
            for (int lsb : { 0, 1 }) {
                const int sampleBytes = pixelBytes >= 6 ? 2 : 1;
                if (sampleBytes == 1 && lsb)
                    continue;
                const uint32_t bpr = uint32_t(pixelBytes) * Bands::kWidth;
                const uint8_t bits = uint8_t(pixelBytes * 8);
                auto rgb = [=](const Bands& b, uint32_t i, uint32_t x, uint8_t out[3]) {
                    const uint8_t* px = b.src.data() + i * bpr + x * uint32_t(pixelBytes);
                    for (int k = 0; k < 3; ++k)
                        out[k] = sampleOf(px, k, sampleBytes, lsb);
                };
                rows.push_back({ "cmy8/" + std::to_string(pixelBytes) + "/" + std::to_string(lsb), bpr,
                    [=](RasterProcessor& p, Bands& b) {
                        if (lsb)
                            p.interleavedToCmy8Lsb(bits, b.s, b.d);
                        else
                            p.interleavedToCmy8(bits, 0, b.s, b.d);
                    },
                    [=](const Bands& b, const RasterProcessor&, auto& e) {
                        for (uint32_t i = 0; i < Bands::kRows; ++i)
                            for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                                uint8_t c[3];
                                rgb(b, i, x, c);
                                for (int k = 0; k < 3; ++k)
                                    put8(e, k, i, x, uint8_t(255 - c[k]));
                            }
                    } });
                rows.push_back({ "grey8/" + std::to_string(pixelBytes) + "/" + std::to_string(lsb), bpr,
                    [=](RasterProcessor& p, Bands& b) {
                        if (lsb)
                            p.interleavedToGrey8Lsb(bits, b.s, b.d);
                        else
                            p.interleavedToGrey8(bits, 0, b.s, b.d);
                    },
                    [=](const Bands& b, const RasterProcessor&, auto& e) {
                        for (uint32_t i = 0; i < Bands::kRows; ++i)
                            for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                                uint8_t c[3];
                                rgb(b, i, x, c);
                                put8(e, 0, i, x, uint8_t(255 - ((77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8)));
                            }
                    } });
                const uint8_t extra = uint8_t(pixelBytes / sampleBytes - 3);
                rows.push_back({ "grey1/" + std::to_string(pixelBytes) + "/" + std::to_string(lsb), bpr,
                    [=](RasterProcessor& p, Bands& b) {
                        p.setExtraSamples(extra);
                        p.halftoneRgbToGrey1(uint8_t(sampleBytes * 8), lsb, b.s, b.d);
                    },
                    [=](const Bands& b, const RasterProcessor& p, auto& e) {
                        for (uint32_t i = 0; i < Bands::kRows; ++i) {
                            clearRow(e, 0, i);
                            for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                                uint8_t c[3];
                                rgb(b, i, x, c);
                                const int ink = 255 - ((77 * c[0] + 150 * c[1] + 29 * c[2]) >> 8);
                                putBit(e, 0, i, x, ink > cell(p.matrixK(), b.pageRow(i), b.pageCol(x)));
                            }
                        }
                    } });
                if (haveColour)
                    rows.push_back({ "cmy1/" + std::to_string(pixelBytes) + "/" + std::to_string(lsb), bpr,
                        [=](RasterProcessor& p, Bands& b) {
                            p.setExtraSamples(extra);
                            p.halftoneRgbToCmy1(uint8_t(sampleBytes * 8), lsb, b.s, b.d);
                        },
                        [=](const Bands& b, const RasterProcessor&, auto& e) {
                            for (uint32_t i = 0; i < Bands::kRows; ++i)
                                for (int k = 0; k < 3; ++k) {
                                    clearRow(e, k, i);
                                    for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                                        uint8_t c[3];
                                        rgb(b, i, x, c);
                                        putBit(e, k, i, x, 255 - c[k] > cell(*colour[k], b.pageRow(i), b.pageCol(x)));
                                    }
                                }
                        } });
            }
        // Grey rows of 4 and 8 bits, plain and inverted.
        for (int bits : { 4, 8 })
            for (int inverted : { 0, 1 }) {
                const uint32_t bpr = bits == 4 ? (Bands::kWidth + 1) / 2 : Bands::kWidth;
                auto sample = [=](const Bands& b, uint32_t i, uint32_t x) -> int {
                    const uint8_t v = b.src[i * bpr + (bits == 4 ? x / 2 : x)];
                    const int s = bits == 4 ? ((x % 2) ? v & 15 : v >> 4) : v;
                    return inverted ? (bits == 4 ? 15 : 255) - s : s;
                };
                const std::string tag = std::to_string(bits) + (inverted ? "i" : "");
                rows.push_back({ "halftoneGrey" + tag, bpr,
                    [=](RasterProcessor& p, Bands& b) {
                        inverted ? p.halftoneGreyInverted(uint8_t(bits), b.s, b.d) : p.halftoneGrey(uint8_t(bits), b.s, b.d);
                    },
                    [=](const Bands& b, const RasterProcessor& p, auto& e) {
                        for (uint32_t i = 0; i < Bands::kRows; ++i) {
                            clearRow(e, 0, i);
                            for (uint32_t x = 0; x < Bands::kWidth; ++x)
                                putBit(e, 0, i, x, sample(b, i, x) > cell(p.matrixK(), b.pageRow(i), b.pageCol(x)));
                        }
                    } });
                rows.push_back({ "expandGrey" + tag, bpr,
                    [=](RasterProcessor& p, Bands& b) {
                        b.d.bytesPerRow = Bands::kDstBytes;
                        inverted ? p.expandGreyInverted(uint8_t(bits), b.s, b.d) : p.expandGrey(uint8_t(bits), b.s, b.d);
                    },
                    [=](const Bands& b, const RasterProcessor&, auto& e) {
                        for (uint32_t i = 0; i < Bands::kRows; ++i) {
                            if (bits == 8 && !inverted) { // the row, never more than the source holds
                                for (uint32_t x = 0; x < std::min(bpr, Bands::kDstBytes); ++x)
                                    put8(e, 0, i, x, b.src[i * bpr + x]);
                                continue;
                            }
                            for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                                const uint8_t v = uint8_t(inverted ? ~b.src[i * bpr + (bits == 4 ? x / 2 : x)] : b.src[i * bpr + x / 2]);
                                put8(e, 0, i, x, bits == 8 ? v : uint8_t((x % 2) ? v << 4 : v & 0xF0));
                            }
                        }
                    } });
            }
        // CMYK rows.
        const uint32_t cmykBpr = 4 * Bands::kWidth;
        auto px = [=](const Bands& b, uint32_t i, uint32_t x) { return b.src.data() + i * cmykBpr + 4 * x; };
        auto satAdd = [](int a, int k) { return std::min(a + k, 255); };
        rows.push_back({ "cmykToCmy8", cmykBpr, [](RasterProcessor& p, Bands& b) { p.cmykToCmy8(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor&, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (uint32_t x = 0; x < Bands::kWidth; ++x)
                        for (int k = 0; k < 3; ++k)
                            put8(e, k, i, x, uint8_t(satAdd(px(b, i, x)[k], px(b, i, x)[3])));
            } });
        rows.push_back({ "invertedCmykToCmy8", cmykBpr, [](RasterProcessor& p, Bands& b) { p.invertedCmykToCmy8(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor&, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (uint32_t x = 0; x < Bands::kWidth; ++x)
                        for (int k = 0; k < 3; ++k) // stored bytes are 255 less the ink
                            put8(e, k, i, x, uint8_t(satAdd(255 - px(b, i, x)[k], 255 - px(b, i, x)[3])));
            } });
        rows.push_back({ "cmykToPlanes", cmykBpr, [](RasterProcessor& p, Bands& b) { p.cmykToPlanes(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor&, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (uint32_t x = 0; x < Bands::kWidth; ++x)
                        for (int k = 0; k < 4; ++k)
                            put8(e, k, i, x, px(b, i, x)[k]);
            } });
        rows.push_back({ "cmykToGrey8", cmykBpr, [](RasterProcessor& p, Bands& b) { p.cmykToGrey8(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor&, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                        const uint8_t* p = px(b, i, x);
                        put8(e, 0, i, x, uint8_t(std::min(((77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8) + p[3], 255)));
                    }
            } });
        rows.push_back({ "invertedCmykToGrey8", cmykBpr, [](RasterProcessor& p, Bands& b) { p.invertedCmykToGrey8(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor&, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                        const uint8_t* p = px(b, i, x);
                        const int v = ((65280 - 77 * p[0] - 150 * p[1] - 29 * p[2]) >> 8) + (255 - p[3]);
                        put8(e, 0, i, x, uint8_t(std::min(v, 255)));
                    }
            } });
        rows.push_back({ "halftoneCmykToGrey1", cmykBpr, [](RasterProcessor& p, Bands& b) { p.halftoneCmykToGrey1(b.s, b.d); },
            [=](const Bands& b, const RasterProcessor& p, auto& e) {
                for (uint32_t i = 0; i < Bands::kRows; ++i) {
                    clearRow(e, 0, i);
                    for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                        const uint8_t* q = px(b, i, x);
                        const int ink = (77 * satAdd(q[0], q[3]) + 150 * satAdd(q[1], q[3]) + 29 * satAdd(q[2], q[3])) >> 8;
                        putBit(e, 0, i, x, ink > cell(p.matrixK(), b.pageRow(i), b.pageCol(x)));
                    }
                }
            } });
        if (haveColour)
            rows.push_back({ "halftoneCmykToCmy1", cmykBpr, [](RasterProcessor& p, Bands& b) { p.halftoneCmykToCmy1(b.s, b.d); },
                [=](const Bands& b, const RasterProcessor&, auto& e) {
                    for (uint32_t i = 0; i < Bands::kRows; ++i)
                        for (int k = 0; k < 3; ++k) {
                            clearRow(e, k, i);
                            for (uint32_t x = 0; x < Bands::kWidth; ++x)
                                putBit(e, k, i, x, satAdd(px(b, i, x)[k], px(b, i, x)[3]) > cell(*colour[k], b.pageRow(i), b.pageCol(x)));
                        }
                } });

        for (const Row& row : rows) {
            Bands bands(row.srcBytesPerRow, 1, 11);
            auto expected = bands.dst;
            row.model(bands, rp, expected);
            row.run(rp, bands);
            for (int p = 0; p < 4; ++p)
                ASSERT_EQ(bands.dst[size_t(p)], expected[size_t(p)]) << row.name << " mode " << modeIndex << " plane " << p;
        }
    }
}

TEST(RasterProcessorKernels, OddFourBitGreyRowsStopAtTheWidth)
{
    // Destination rows of exactly the width (8-bit) or its bytes (1-bit), on the heap: a kernel
    // that converts the padding nibble of an odd row writes past them (AddressSanitizer).
    TestSet set(0, 0);
    RasterProcessor rp;
    ASSERT_EQ(rp.configure(&set.set, nullptr, 0, 0), 0);
    for (uint32_t width : { 1u, 7u, 15u, 17u }) {
        std::vector<uint8_t> source((width + 1) / 2, 0x9F);
        RasterBand s;
        s.width = width, s.rows = 1, s.bytesPerRow = uint32_t(source.size()), s.planes[0] = source.data();
        for (int inverted : { 0, 1 }) {
            auto grey = std::make_unique<uint8_t[]>(width);
            RasterBand d;
            d.width = width, d.rows = 0, d.bytesPerRow = width, d.planes[0] = grey.get(); // rows: the first row written
            inverted ? rp.expandGreyInverted(4, s, d) : rp.expandGrey(4, s, d);
            for (uint32_t x = 0; x < width; ++x)
                EXPECT_EQ(grey[x], inverted ? ((x % 2) ? 0x00 : 0x60) : ((x % 2) ? 0xF0 : 0x90)) << width << " " << x;
            // Halftoned: the pixels of the width as in the row one pixel wider, the padding clear.
            auto halftone = [&](uint32_t w) {
                std::vector<uint8_t> out((w + 7) / 8 + 1, 0);
                RasterBand h = d;
                h.width = w, h.bytesPerRow = (w + 7) / 8, h.planes[0] = out.data();
                inverted ? rp.halftoneGreyInverted(4, s, h) : rp.halftoneGrey(4, s, h);
                return out;
            };
            const std::vector<uint8_t> odd = halftone(width), even = halftone(width + 1);
            for (uint32_t x = 0; x < (width + 7) / 8 * 8; ++x)
                EXPECT_EQ((odd[x / 8] >> (7 - x % 8)) & 1, x < width ? (even[x / 8] >> (7 - x % 8)) & 1 : 0)
                    << width << " " << x;
        }
    }
}

TEST(RasterProcessorKernels, EightBitGreyHalftoneFollowsTheMatrixAlongWideRows)
{
    // Rows wide enough for every step of the 8-bit kernel (64, 16 and single pixels), at column
    // phases inside and across the matrix width, over more rows than the matrix is high; then the
    // matrix changes in place (4-bit thresholds at the same address) and the same rows follow the
    // new cells. Each band's rows are exactly its bytes on the heap, the bits past the width clear.
    struct Case {
        uint32_t width, column0, row0;
    };
    const Case cases[] = { { 1, 0, 0 }, { 63, 5, 3 }, { 64, 0, 31 }, { 65, 37, 1 }, { 150, 3, 7 }, { 517, 64, 40 } };
    RasterProcessor rp;
    ASSERT_EQ(rp.configure(nullptr, nullptr, 0, 0), 0);
    std::mt19937 rng(12);
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1)
            rp.update(nullptr, nullptr);
        const DitherMatrix& m = rp.matrixK();
        // The second pass takes the rows in the opposite order: its first band has the geometry
        // of the last band before the change.
        for (size_t k = 0; k < std::size(cases); ++k)
            for (int inverted : { 0, 1 }) {
                const Case& c = cases[pass == 0 ? k : std::size(cases) - 1 - k];
                constexpr uint32_t kRows = 40;
                std::vector<uint8_t> source(size_t(c.width) * kRows);
                for (uint8_t& v : source)
                    v = uint8_t(rng() % 4 == 0 ? (rng() % 2) * 255 : rng() % (pass == 1 ? 16 : 256));
                const uint32_t bytes = (c.width + 7) / 8;
                auto out = std::make_unique<uint8_t[]>(size_t(bytes) * kRows);
                RasterBand s;
                s.width = c.width, s.rows = kRows, s.bytesPerRow = c.width, s.planes[0] = source.data();
                RasterBand d;
                d.width = c.width, d.rows = 0, d.bytesPerRow = bytes, d.planes[0] = out.get();
                d.xOrigin = c.column0, d.yOrigin = c.row0;
                inverted ? rp.halftoneGreyInverted(8, s, d) : rp.halftoneGrey(8, s, d);
                for (uint32_t i = 0; i < kRows; ++i)
                    for (uint32_t x = 0; x < bytes * 8; ++x) {
                        const int ink
                            = x < c.width ? (inverted ? 255 - source[i * c.width + x] : source[i * c.width + x]) : -1;
                        const int dot = (out[size_t(i) * bytes + x / 8] >> (7 - x % 8)) & 1;
                        ASSERT_EQ(dot, x < c.width && ink > cell(m, c.row0 + i, c.column0 + x) ? 1 : 0)
                            << "pass " << pass << " width " << c.width << " column " << c.column0 << " row " << i
                            << " pixel " << x << (inverted ? " inverted" : "");
                    }
            }
    }
}

TEST(RasterProcessorKernels, IndexedAndBitPlaneKernels)
{
    RasterProcessor rp;
    TestSet set(1, 0);
    ASSERT_EQ(rp.configure(&set.set, nullptr, 0, 0), 0);
    ColourTable table;
    std::mt19937 rng(3);
    for (auto& b : table.bytes)
        b = uint8_t(rng());
    const DitherMatrix* colour[3] = { &rp.matrixC(), &rp.matrixM(), &rp.matrixY() };

    for (uint8_t bits : { 1, 2, 4, 8 }) {
        const uint32_t bpr = (Bands::kWidth * bits + 7) / 8 + 1;
        auto index = [=](const Bands& b, uint32_t i, uint32_t x) -> unsigned {
            const uint8_t* in = b.src.data() + i * bpr;
            const unsigned bitPos = x * bits;
            return (in[bitPos / 8] >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        };
        {
            Bands b(bpr, 1, bits);
            auto e = b.dst;
            for (uint32_t i = 0; i < Bands::kRows; ++i)
                for (uint32_t x = 0; x < Bands::kWidth; ++x)
                    for (int k = 0; k < 3; ++k)
                        put8(e, k, i, x, uint8_t(~table.bytes[3 * index(b, i, x) + unsigned(k)]));
            rp.packedIndexToCmy8(table, bits, b.s, b.d);
            EXPECT_EQ(b.dst, e) << "packedIndexToCmy8 " << int(bits);
        }
        {
            Bands b(bpr, 1, bits + 1);
            auto e = b.dst;
            for (uint32_t i = 0; i < Bands::kRows; ++i)
                for (int k = 0; k < 3; ++k) {
                    clearRow(e, k, i);
                    for (uint32_t x = 0; x < std::min<uint32_t>(24, bpr * 8 / bits); ++x)
                        putBit(e, k, i, x, 255 - table.bytes[3 * index(b, i, x) + unsigned(k)] > cell(*colour[k], b.pageRow(i), b.pageCol(x)));
                }
            rp.packedIndexToCmy1(table, bits, b.s, b.d);
            EXPECT_EQ(b.dst, e) << "packedIndexToCmy1 " << int(bits);
        }
        {
            Bands b(bpr, 1, bits + 2);
            auto e = b.dst;
            for (uint32_t i = 0; i < Bands::kRows; ++i) {
                clearRow(e, 0, i);
                for (uint32_t x = 0; x < std::min<uint32_t>(24, bpr * 8 / bits); ++x)
                    putBit(e, 0, i, x, table.bytes[768 + index(b, i, x)] > cell(rp.matrixK(), b.pageRow(i), b.pageCol(x)));
            }
            rp.packedIndexToGrey1(table, bits, b.s, b.d);
            EXPECT_EQ(b.dst, e) << "packedIndexToGrey1 " << int(bits);
        }
    }
    // Bit-plane indexes: n interleaved planes per source row, plane 0 the least significant bit.
    for (uint8_t n : { 1, 3, 4, 5, 8 }) {
        const uint32_t bpr = 3;
        Bands b(bpr, n, n);
        b.s.rows = Bands::kRows;
        auto index = [&](uint32_t i, uint32_t x) {
            unsigned v = 0;
            for (int k = 0; k < n; ++k)
                if (b.src[(size_t(n) * i + unsigned(k)) * bpr + x / 8] & (0x80 >> (x % 8)))
                    v |= 1u << k;
            return v;
        };
        auto e = b.dst;
        for (uint32_t i = 0; i < Bands::kRows; ++i)
            for (uint32_t x = 0; x < Bands::kWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    put8(e, k, i, x, uint8_t(~table.bytes[3 * index(i, x) + unsigned(k)]), true);
        rp.indexedPlanesToCmy8(table, n, b.s, b.d);
        EXPECT_EQ(b.dst, e) << "indexedPlanesToCmy8 " << int(n);
    }
    // K, C, M, Y bit planes folded and reordered.
    {
        const uint32_t bpr = 3;
        Bands b(bpr, 4, 9);
        auto plane = [&](uint32_t i, int k, uint32_t byte) { return b.src[(4 * i + unsigned(k)) * bpr + byte]; };
        auto e = b.dst;
        for (uint32_t i = 0; i < Bands::kRows; ++i)
            for (uint32_t byte = 0; byte < bpr; ++byte)
                for (int k = 0; k < 3; ++k)
                    put8(e, k, i, byte, uint8_t(plane(i, 0, byte) | plane(i, k + 1, byte)));
        rp.foldBlackBitPlanes(4, b.s, b.d);
        EXPECT_EQ(b.dst, e);
        Bands r(bpr, 4, 9);
        auto e2 = r.dst;
        for (uint32_t i = 0; i < Bands::kRows; ++i)
            for (uint32_t byte = 0; byte < bpr; ++byte)
                for (int k = 0; k < 4; ++k)
                    put8(e2, k, i, byte, r.src[(4 * i + unsigned((k + 1) % 4)) * bpr + byte]);
        rp.reorderBitPlanes(4, r.s, r.d);
        EXPECT_EQ(r.dst, e2);
    }
}

// The colour planes are halftoned with the thresholds the halftoning component is given (the
// threshold planes), shared or not: on four-plane pages with one shared cell that is K's matrix.
TEST(RasterProcessorKernels, ColourPlanesHalftoneWithTheThresholdPlanes)
{
    ColourTable table;
    std::mt19937 rng(5);
    for (auto& b : table.bytes)
        b = uint8_t(rng());
    for (int mode : { 1, 2 })
        for (int shared : { 0, 1 }) {
            TestSet set(mode, shared);
            RasterProcessor rp;
            ASSERT_EQ(rp.configure(&set.set, nullptr, 0, 0), 0);
            uint8_t count = 0;
            uint16_t height = 0, width = 0;
            rp.matrixGeometry(count, height, width, mode);
            ASSERT_GT(width, 0);
            auto threshold = [&](int plane, uint32_t r, uint32_t c) {
                return rp.thresholdPlanes()[plane][(r % height) * width + c % width];
            };
            struct Kernel {
                const char* name;
                uint32_t bytesPerPixel;
                std::function<void(RasterProcessor&, Bands&)> run;
                std::function<int(const uint8_t* pixel, int plane)> ink;
            };
            const Kernel kernels[] = {
                { "halftoneRgbToCmy1", 3, [](RasterProcessor& p, Bands& b) { p.halftoneRgbToCmy1(8, 0, b.s, b.d); },
                    [](const uint8_t* px, int k) { return 255 - px[k]; } },
                { "halftoneCmykToCmy1", 4, [](RasterProcessor& p, Bands& b) { p.halftoneCmykToCmy1(b.s, b.d); },
                    [](const uint8_t* px, int k) { return std::min(px[k] + px[3], 255); } },
                { "packedIndexToCmy1", 1, [&](RasterProcessor& p, Bands& b) { p.packedIndexToCmy1(table, 8, b.s, b.d); },
                    [&](const uint8_t* px, int k) { return 255 - table.bytes[3 * *px + unsigned(k)]; } },
            };
            for (const Kernel& k : kernels) {
                Bands b(k.bytesPerPixel * Bands::kWidth, 1, 17);
                auto e = b.dst;
                for (uint32_t i = 0; i < Bands::kRows; ++i)
                    for (int plane = 0; plane < 3; ++plane) {
                        clearRow(e, plane, i);
                        for (uint32_t x = 0; x < Bands::kWidth; ++x) {
                            const uint8_t* px = b.src.data() + (i * Bands::kWidth + x) * k.bytesPerPixel;
                            putBit(e, plane, i, x, k.ink(px, plane) > threshold(plane, b.pageRow(i), b.pageCol(x)));
                        }
                    }
                k.run(rp, b);
                for (int plane = 0; plane < 3; ++plane)
                    EXPECT_EQ(b.dst[size_t(plane)], e[size_t(plane)])
                        << k.name << " mode " << mode << " shared " << shared << " plane " << plane;
            }
        }
}

} // namespace
