// The rasterizer's block scaling: the selector, the bilevel base and subsampling-duplication,
// checked against a per-pixel model of pixel selection and merging.
#include "image/RopTable.h"
#include "scaling/BlackPixelConservation.h"
#include "scaling/QZ_Scalor.h"
#include "scaling/SubsamplingDuplication.h"
#include "scaling/Sw1bScalor.h"
#include "scaling/Sw8bScalor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include <unistd.h>

namespace {

int ropBit(unsigned code, int d, int s) { return rop::applyTable<uint8_t>(rop::rop2Ink[code], d ? 1 : 0, s ? 1 : 0) & 1; }

int planesOf(int layout) { return layout == 3 ? 3 : layout == 4 ? 4 : 1; }

// A 1-bit block: up to four planes, `bitOffset` bits before pixel 0 of every line.
struct Bitmap {
    int lines = 0, pixels = 0, bitOffset = 0, stride = 0, planes = 1;
    std::vector<uint8_t> data[4];

    Bitmap(int l, int p, int bits, int pl) : lines(l), pixels(p), bitOffset(bits), planes(pl)
    {
        stride = (bits + p + 7) / 8 + 1;
        for (auto& d : data)
            d.assign(static_cast<size_t>(stride * l), 0);
    }
    int get(int plane, int line, int pixel) const
    {
        const int b = bitOffset + pixel;
        return (data[plane][static_cast<size_t>(line * stride + b / 8)] >> (7 - b % 8)) & 1;
    }
    void set(int plane, int line, int pixel, int v)
    {
        const int b = bitOffset + pixel;
        uint8_t& byte = data[plane][static_cast<size_t>(line * stride + b / 8)];
        byte = static_cast<uint8_t>(v ? byte | (0x80 >> (b % 8)) : byte & ~(0x80 >> (b % 8)));
    }
    void randomize(std::mt19937& rng)
    {
        for (auto& d : data)
            for (auto& b : d)
                b = static_cast<uint8_t>(rng());
    }
    RasterBlock block(int layout, int originLine, int originPixel, int firstLine, int firstPixel)
    {
        RasterBlock r;
        r.originLine = originLine;
        r.originPixel = originPixel;
        r.windowFirstLine = firstLine;
        r.windowFirstPixel = firstPixel;
        // The block's window starts at line firstLine and pixel firstPixel of the bitmap.
        r.windowLines = lines - firstLine;
        r.windowPixels = pixels - firstPixel;
        r.bitOffset = (bitOffset + firstPixel) % 8;
        r.stride = stride;
        r.planeLayout = layout;
        for (int p = 0; p < 4; ++p)
            r.plane[p] = data[p].data() + firstLine * stride + (bitOffset + firstPixel) / 8;
        return r;
    }
};

// One target pixel merged by the line merge rules. `scaledAlongLine`: a one-plane source with
// mode 4 paints through the raster operation where it has ink (the unscaled and vertical-only
// runs OR it in).
void modelMerge(int targetLayout, int sourceLayout, int mode, unsigned rop, bool scaledAlongLine, int* d,
    const int* s)
{
    if (sourceLayout == 6)
        sourceLayout = 2;
    int src[4] = { s[0], s[1], s[2], s[3] };
    if (sourceLayout == 2 && targetLayout == 3) {
        sourceLayout = 3;
        src[1] = src[2] = src[0];
    }
    if (mode == 3 || mode > 5)
        return;
    if (targetLayout == 4) {
        if (sourceLayout == 2) {
            if (mode == 0)
                d[3] |= src[0];
            else if (mode == 1 || mode == 5)
                d[0] = d[1] = d[2] = 0, d[3] = src[0];
            else if (src[0])
                d[0] = d[1] = d[2] = 0, d[3] = 1;
        } else if (sourceLayout == 4) {
            const int ink = src[0] | src[1] | src[2] | src[3];
            for (int p = 0; p < 4; ++p) {
                if (mode == 0)
                    d[p] |= src[p];
                else if (mode == 1 || mode == 5 || ink)
                    d[p] = src[p];
            }
        }
        return;
    }
    const int planes = sourceLayout == 3 ? 3 : 1;
    const int ink = src[0] | src[1] | src[2];
    for (int p = 0; p < planes; ++p) {
        if (mode == 1)
            d[p] = src[p];
        else if (mode == 5)
            d[p] = ropBit(rop, d[p], src[p]);
        else if (planes == 3 && mode == 2)
            d[p] = ink ? src[p] : d[p];
        else if ((planes == 3 || scaledAlongLine) && mode == 4)
            d[p] = ink ? ropBit(rop, d[p], src[p]) : d[p];
        else
            d[p] |= src[p];
    }
}

struct Ratio {
    int num, den;
    float value() const { return static_cast<float>(num) / static_cast<float>(den); }
};

// The factor's single-precision reciprocal and its 1/4096 inverse are both exact.
bool exactSteps(Ratio r)
{
    const float f = r.value();
    return static_cast<double>(1.0f / f) == static_cast<double>(r.den) / r.num && (4096 * r.den) % r.num == 0
        && static_cast<double>(f) == static_cast<double>(r.num) / r.den;
}

std::string name(Ratio r) { return std::to_string(r.num) + "/" + std::to_string(r.den); }

struct RunCase {
    Ratio vertical, horizontal;
    int sourceLayout, targetLayout, mode;
    unsigned rop;
    bool shifted;
};

// Scales a random source block into a random target through QZ_Scalor and compares every
// target pixel with the model: target pixel (y, x) inside the target window takes source pixel
// (floor(y / fv), floor(x / fh)) relative to the source origin.
int checkRun(const RunCase& c, std::mt19937& rng, std::string& firstMiss)
{
    const int sourceLines = 7, sourcePixels = 61;
    const int sourcePlanes = planesOf(c.sourceLayout == 6 ? 2 : c.sourceLayout);
    const int targetPlanes = planesOf(c.targetLayout);
    Bitmap source(sourceLines, sourcePixels, c.shifted ? 3 : 0, sourcePlanes);
    source.randomize(rng);
    const int wantLines = (sourceLines * c.vertical.num + c.vertical.den - 1) / c.vertical.den;
    const int wantPixels = (sourcePixels * c.horizontal.num + c.horizontal.den - 1) / c.horizontal.den;
    // The shifted runs clip the target on the left and top, so the window starts inside the image.
    const int clipPixels = c.shifted ? 5 : 0, clipLines = c.shifted ? 1 : 0;
    Bitmap target(wantLines + 2, wantPixels + 9, c.shifted ? 5 : 0, targetPlanes);
    target.randomize(rng);
    const Bitmap before = target;
    const int originLine = 0, originPixel = 2;

    RasterBlock in = source.block(c.sourceLayout, originLine, originPixel, 0, 0);
    in.horizontalFactor = c.horizontal.value();
    in.verticalFactor = c.vertical.value();
    RasterBlock out = target.block(c.targetLayout, 0, 0, clipLines, clipPixels);

    QZ_Scalor scalor;
    scalor.selectAlgorithm(c.sourceLayout, c.vertical.value(), c.horizontal.value(), 1, 3,
        static_cast<uint8_t>(c.mode), static_cast<uint8_t>(c.rop), 0, nullptr, nullptr);
    scalor.setInputBuffer(&in);
    scalor.setOutputBuffer(&out);
    scalor.forwardParameters(nullptr);

    const bool scaledAlongLine = !(c.horizontal.num == c.horizontal.den);
    const std::string where = "v " + name(c.vertical) + " h " + name(c.horizontal) + " layouts "
        + std::to_string(c.sourceLayout) + "->" + std::to_string(c.targetLayout) + " mode " + std::to_string(c.mode)
        + " rop " + std::to_string(c.rop) + (c.shifted ? " shifted" : " aligned");
    int misses = 0;
    for (int y = 0; y < target.lines; ++y)
        for (int x = 0; x < target.pixels; ++x) {
            const int rl = y - originLine, rp = x - originPixel;
            const bool inside = y >= clipLines && x >= clipPixels && rl >= 0 && rp >= 0 && rl < wantLines
                && rp < wantPixels;
            int old[4] = {}, got[4] = {};
            for (int p = 0; p < targetPlanes; ++p) {
                old[p] = before.get(p, y, x);
                got[p] = target.get(p, y, x);
            }
            bool match = false;
            if (!inside) {
                match = std::equal(old, old + 4, got);
            } else {
                // The source pixel is floor(position / factor); where the factor's steps are not
                // exact in single precision or in 1/4096 the stepping paths may land on either
                // side of a boundary that the exact position touches (drift grows with the pixel).
                const auto candidates = [](int position, Ratio f, int limit, int out[2]) {
                    const double t = static_cast<double>(position) * f.den / f.num;
                    const double delta = exactSteps(f) ? 0.0 : 1.3e-4 * (position + 1) + 1e-6;
                    out[0] = std::clamp(static_cast<int>(std::floor(t - delta)), 0, limit - 1);
                    out[1] = std::clamp(static_cast<int>(std::floor(t + delta)), 0, limit - 1);
                };
                int lines[2], pixels[2];
                candidates(rl, c.vertical, sourceLines, lines);
                candidates(rp, c.horizontal, sourcePixels, pixels);
                for (int a = 0; a < 2 && !match; ++a)
                    for (int b = 0; b < 2 && !match; ++b) {
                        int d[4] = { old[0], old[1], old[2], old[3] }, s[4] = {};
                        for (int p = 0; p < sourcePlanes; ++p)
                            s[p] = source.get(p, lines[a], pixels[b]);
                        modelMerge(c.targetLayout, c.sourceLayout, c.mode, c.rop, scaledAlongLine, d, s);
                        match = std::equal(d, d + 4, got);
                    }
            }
            if (!match && misses++ == 0)
                firstMiss = where + " at line " + std::to_string(y) + " pixel " + std::to_string(x)
                    + (inside ? "" : " (outside)");
        }
    return misses;
}

} // namespace

// ------------------------------------------------------------------------------------------
// Selector

TEST(QZ_Scalor, ChoosesTheAlgorithmByPixelTypeMethodAndMergeMode)
{
    int memory = 0;
    struct Row {
        int pixelType;
        int method;
        uint8_t mergeMode;
        float vertical, horizontal;
        bool work;
        int32_t code;
    } const rows[] = {
        { 0, 1, 1, 2.0f, 2.0f, false, QZ_Scalor::Sw8b },
        { 1, 2, 1, 2.0f, 2.0f, false, QZ_Scalor::Sw8b },
        { 5, 3, 1, 2.0f, 2.0f, false, QZ_Scalor::Sw8b },
        { 2, 1, 1, 2.0f, 2.0f, false, QZ_Scalor::SubsampDup },
        { 3, 2, 4, 2.0f, 2.0f, false, QZ_Scalor::SubsampDup },
        { 4, 2, 5, 2.0f, 2.0f, false, QZ_Scalor::SubsampDup },
        { 6, 2, 1, 2.0f, 2.0f, false, QZ_Scalor::BlackPixel },
        { 2, 2, 0, 2.0f, 2.0f, false, QZ_Scalor::BlackPixel },
        { 2, 3, 1, 2.0f, 2.0f, false, QZ_Scalor::Hw1b },
        { 2, 5, 1, 2.0f, 0.5f, true, QZ_Scalor::AreaMap },
        { 2, 5, 1, 1.0f, 0.5f, true, QZ_Scalor::SubsampDup },
        { 2, 5, 1, 2.0f, 1.0f, true, QZ_Scalor::SubsampDup },
        { 2, 5, 2, 2.0f, 0.5f, true, QZ_Scalor::SubsampDup },
        { 2, 5, 1, 2.0f, 0.5f, false, QZ_Scalor::SubsampDup },
        { 2, 5, 1, NAN, 0.5f, true, QZ_Scalor::AreaMap },
        { 2, 0, 1, 2.0f, 2.0f, false, QZ_Scalor::SubsampDup },
        { 4, 4, 1, 2.0f, 2.0f, false, QZ_Scalor::SubsampDup },
    };
    for (const Row& r : rows) {
        QZ_Scalor s;
        s.selectAlgorithm(r.pixelType, r.vertical, r.horizontal, r.method, 3, r.mergeMode, 0, 0, nullptr,
            r.work ? &memory : nullptr);
        EXPECT_EQ(r.code, s.algorithmCode()) << "type " << r.pixelType << " method " << r.method << " mode "
                                             << int(r.mergeMode);
    }
}

TEST(QZ_Scalor, KeepsTheObjectExceptForUnknownMethodsAndReconfiguresIt)
{
    QZ_Scalor s;
    s.selectAlgorithm(2, 2.0f, 2.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
    ScalingAlgorithms* first = s.algorithm();
    ASSERT_NE(nullptr, first);
    s.selectAlgorithm(4, 0.5f, 3.0f, 1, 3, 5, 7, 2, nullptr, nullptr);
    EXPECT_EQ(first, s.algorithm());
    EXPECT_EQ(5, first->blitter.mergeMode);
    EXPECT_EQ(7, first->blitter.ropCode);
    EXPECT_EQ(2, first->inkReductionMode);
    EXPECT_EQ(2048, first->verticalFixed);
    EXPECT_EQ(12288, first->horizontalFixed);

    // An unknown pixel type keeps the object and still reconfigures it.
    s.selectAlgorithm(7, 1.0f, 1.0f, 3, 3, 0, 3, 1, nullptr, nullptr);
    EXPECT_EQ(first, s.algorithm());
    EXPECT_EQ(QZ_Scalor::SubsampDup, s.algorithmCode());
    EXPECT_EQ(0, first->blitter.mergeMode);
    EXPECT_EQ(3, first->blitter.ropCode);
    EXPECT_EQ(4096, first->verticalFixed);
    EXPECT_EQ(1, first->inkReductionMode);

    // Method 0 asks for a new object on every call (compared by the fields it resets).
    s.selectAlgorithm(2, 1.0f, 1.0f, 0, 3, 1, 0, 0, nullptr, nullptr);
    s.algorithm()->maskFlag = 0x12;
    s.selectAlgorithm(2, 1.0f, 1.0f, 0, 3, 1, 0, 0, nullptr, nullptr);
    EXPECT_EQ(0xFF, s.algorithm()->maskFlag);
    s.setFlag(0);
    s.selectAlgorithm(2, 1.0f, 1.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
    EXPECT_EQ(0, s.algorithm()->maskFlag);
}

TEST(QZ_Scalor, WithoutAnAlgorithmEveryOperationIsHarmless)
{
    QZ_Scalor s;
    ScaleWindow w { 1, 2, 3, 4 };
    s.computeTargetWindow(w);
    EXPECT_EQ(0, w.endPixel);
    s.forwardParameters(nullptr);
    s.releaseResources();
    // Pixel type outside 0..6 with nothing held selects nothing.
    s.selectAlgorithm(9, 1.0f, 1.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
    EXPECT_EQ(QZ_Scalor::None, s.algorithmCode());
    EXPECT_EQ(nullptr, s.algorithm());
}

TEST(QZ_Scalor, EmptySourceOrMissedTargetWritesNothing)
{
    Bitmap source(4, 16, 0, 1), target(4, 16, 0, 1);
    std::mt19937 rng(7);
    source.randomize(rng);
    const auto untouched = target.data[0];
    struct Row {
        int lines, pixels, originPixel;
    } const rows[] = { { 0, 16, 0 }, { 4, 0, 0 }, { 4, 16, 16 }, { 4, 16, -16 } };
    for (const Row& r : rows) {
        RasterBlock in = source.block(2, 0, r.originPixel, 0, 0);
        in.windowLines = r.lines;
        in.windowPixels = r.pixels;
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(2, 1.0f, 1.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        EXPECT_EQ(untouched, target.data[0]) << r.lines << " " << r.pixels << " " << r.originPixel;
        ScaleWindow clipped { 9, 9, 9, 9 };
        s.getClippedTargetWindow(clipped);
        if (r.lines != 0 && r.pixels != 0) {
            EXPECT_EQ(0, clipped.firstLine + clipped.firstPixel + clipped.endLine + clipped.endPixel);
        }
    }
}

TEST(QZ_Scalor, WindowsOfABlock)
{
    Bitmap source(10, 40, 0, 1), target(100, 100, 0, 1);
    RasterBlock in = source.block(2, 3, 7, 0, 0);
    RasterBlock out = target.block(2, 0, 0, 0, 0);
    out.windowPixels = 60;
    QZ_Scalor s;
    s.selectAlgorithm(2, 2.5f, 0.5f, 1, 3, 1, 0, 0, nullptr, nullptr);
    s.setInputBuffer(&in);
    s.setOutputBuffer(&out);
    ScaleWindow t;
    s.computeTargetWindow(t);
    EXPECT_EQ(3, t.firstLine);
    EXPECT_EQ(28, t.endLine);
    EXPECT_EQ(7, t.firstPixel);
    EXPECT_EQ(27, t.endPixel);
    int32_t box[4] = {};
    s.computeOutputBox(box);
    EXPECT_EQ(3, box[0]);
    EXPECT_EQ(7, box[1]);
    EXPECT_EQ(28, box[2]);
    EXPECT_EQ(27, box[3]);
    s.setScaleFactors(1.0f, 2.0f);
    ScaleWindow src;
    s.prepareWindows(src);
    ScaleWindow clipped;
    s.getClippedTargetWindow(clipped);
    EXPECT_EQ(7, clipped.firstPixel);
    EXPECT_EQ(60, clipped.endPixel); // 7 + 80 clipped at 60
    EXPECT_EQ(7, src.firstPixel);
    EXPECT_EQ(33, src.endPixel); // (60 - 7) / 2 + 7
}

// ------------------------------------------------------------------------------------------
// Bilevel base

namespace {
struct CountingScalor : SubsamplingDuplication {
    int builds = 0;
    void buildExpansionTable() override
    {
        ++builds;
        SubsamplingDuplication::buildExpansionTable();
    }
};
} // namespace

TEST(Sw1bScalor, FixedPointFactors)
{
    CountingScalor s;
    s.setScaleFactors(1.0f, 1.0f);
    EXPECT_EQ(0, s.builds);
    s.setScaleFactors(1.0f, 0.5f);
    EXPECT_EQ(2048, s.horizontalFixed);
    EXPECT_EQ(0, s.pixelWhole);
    EXPECT_EQ(2048, s.pixelFraction);
    EXPECT_EQ(8192, s.pixelInverse);
    EXPECT_EQ(1, s.builds);
    s.setScaleFactors(1.0f, 0.5f);
    EXPECT_EQ(1, s.builds);
    s.setScaleFactors(0.0001f, 0.0001f);
    EXPECT_EQ(1, s.verticalFixed);
    EXPECT_EQ(1, s.horizontalFixed);
    // Factors that are not positive numbers become the smallest step; a run stays defined.
    for (float bad : { 0.0f, -2.0f, NAN, INFINITY }) {
        Bitmap source(4, 16, 0, 1), target(4, 16, 0, 1);
        RasterBlock in = source.block(2, 0, 0, 0, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor q;
        q.selectAlgorithm(2, bad, bad, 1, 3, 1, 0, 0, nullptr, nullptr);
        q.setInputBuffer(&in);
        q.setOutputBuffer(&out);
        q.forwardParameters(nullptr);
        EXPECT_EQ(1, q.algorithm()->horizontalFixed) << bad;
    }
}

TEST(Sw1bScalor, SpanEdges)
{
    struct Row {
        uint8_t phase;
        int32_t count;
        uint8_t first, last;
        uint32_t middle;
    } const rows[] = { { 2, 3, 0x38, 0, 0 }, { 0, 16, 0, 0, 2 }, { 3, 14, 0x1F, 0x80, 1 }, { 0, 13, 0, 0xF8, 1 } };
    for (const Row& r : rows) {
        SubsamplingDuplication s;
        s.targetBitPhase = r.phase;
        s.targetPixelCount = r.count;
        uint8_t first = 1, last = 1;
        uint32_t middle = 9;
        s.computeSpanEdges(&first, &last, &middle);
        EXPECT_EQ(r.first, first);
        EXPECT_EQ(r.last, last);
        EXPECT_EQ(r.middle, middle);
        uint8_t source[4] = { 0xFF, 0xFF, 0xFF, 0xFF }, target[4] = {};
        Sw1bScalor::copyLineSpan(source, target, first, last, middle);
        for (int k = 0; k < 32; ++k) {
            const bool in = k >= r.phase && k < r.phase + r.count;
            EXPECT_EQ(in ? 1 : 0, (target[k / 8] >> (7 - k % 8)) & 1) << k;
        }
        Sw1bScalor::clearLineSpan(source, first, last, middle);
        for (int k = 0; k < 32; ++k) {
            const bool in = k >= r.phase && k < r.phase + r.count;
            EXPECT_EQ(in ? 0 : 1, (source[k / 8] >> (7 - k % 8)) & 1) << k;
        }
    }
}

TEST(Sw1bScalor, BilevelSourceIntoThreePlanesSharesItsPlane)
{
    Bitmap source(1, 8, 0, 1), target(1, 8, 0, 3);
    RasterBlock in = source.block(6, 0, 0, 0, 0);
    RasterBlock out = target.block(3, 0, 0, 0, 0);
    SubsamplingDuplication s;
    s.inputRaster = &in;
    s.outputRaster = &out;
    s.adaptPixelTypes();
    EXPECT_EQ(3, in.planeLayout);
    EXPECT_EQ(in.plane[0], in.plane[1]);
    EXPECT_EQ(in.plane[0], in.plane[2]);
}

TEST(Hw1bScalor, KeepsFactorsAndAdaptsTheSourceButWritesNothing)
{
    std::mt19937 rng(9);
    for (float factor : { 1.0f, 2.0f, 0.5f }) {
        Bitmap source(4, 16, 0, 1), target(8, 32, 0, 1);
        source.randomize(rng);
        target.randomize(rng);
        const Bitmap before = target;
        RasterBlock in = source.block(6, 0, 0, 0, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor q;
        q.selectAlgorithm(2, factor, factor, 3, 3, 1, 0, 0, nullptr, nullptr);
        ASSERT_EQ(QZ_Scalor::Hw1b, q.algorithmCode());
        q.setInputBuffer(&in);
        q.setOutputBuffer(&out);
        q.forwardParameters(nullptr);
        EXPECT_EQ(before.data[0], target.data[0]) << factor;
        EXPECT_EQ(2, in.planeLayout) << factor;
        EXPECT_EQ(static_cast<int32_t>(factor * 4096), q.algorithm()->horizontalFixed) << factor;
    }
}

// ------------------------------------------------------------------------------------------
// Subsampling and duplication

TEST(SubsamplingDuplication, ExpansionTables)
{
    SubsamplingDuplication s;
    s.setScaleFactors(1.0f, 2.5f);
    EXPECT_EQ(0x00, s.expansionTable[0]);
    EXPECT_EQ(0x03, s.expansionTable[1]);
    EXPECT_EQ(0x1C, s.expansionTable[2]);
    EXPECT_EQ(0x1F, s.expansionTable[3]);
    s.setScaleFactors(1.0f, 0.75f);
    for (int p = 0; p < 256; ++p) {
        int want = 0;
        for (int pixel : { 1, 2, 3, 5, 6, 7 })
            want = (want << 1) | ((p >> (8 - pixel)) & 1);
        ASSERT_EQ(want, s.expansionTable[p]) << p;
    }
    const std::vector<uint8_t> kept(s.expansionTable, s.expansionTable + 2052);
    s.setScaleFactors(1.0f, 9.0f);
    s.setScaleFactors(1.0f, 0.7f);
    EXPECT_EQ(kept, std::vector<uint8_t>(s.expansionTable, s.expansionTable + 2052));
    s.setScaleFactors(1.0f, 3.0f);
    EXPECT_EQ(0xE0, s.expansionTable[0x80 * 3]);
    EXPECT_EQ(0x00, s.expansionTable[0x80 * 3 + 1]);
    EXPECT_EQ(0x07, s.expansionTable[0x01 * 3 + 2]);
}

TEST(SubsamplingDuplication, EnlargementStepsToTheLineEnd)
{
    // The class chain: the bilevel base, the ink-reduction step, subsampling-duplication.
    static_assert(
        std::is_base_of_v<Sw1bScalor,
            SubsampDupWithInkReduction> && std::is_base_of_v<SubsampDupWithInkReduction, SubsamplingDuplication> && std::is_base_of_v<SubsamplingDuplication, BlackPixelConservation>);
    // f = 4, X = 2, N = 10, C = 40: source positions 0..10 by floor((X + k) / 4).
    SubsamplingDuplication s;
    s.setScaleFactors(1.0f, 4.0f);
    s.firstTargetPixelRel = 2;
    s.firstSourcePixel = 0;
    s.sourcePixelSpan = 10;
    s.targetPixelCount = 40;
    s.sourceBitPhase = 1; // no group path
    s.inputStride = 4;
    const uint8_t source[4] = { 0b10101010, 0b10100000, 0, 0 }; // ink at even positions 0..10
    for (int kernel = 0; kernel < 2; ++kernel) {
        uint8_t target[6] = {};
        if (kernel == 0)
            s.enlargeLineReplace(source, target);
        else
            s.enlargeLineOr(source, target);
        for (int k = 0; k < 40; ++k) {
            const int position = (k + 2) / 4;
            EXPECT_EQ(position % 2 == 0 ? 1 : 0, (target[k / 8] >> (7 - k % 8)) & 1) << kernel << " " << k;
        }
    }
}

// Only the vertical factor differs from 1: each target line is an unscaled copy of source row
// floor((i + first) / factor), whole bytes or shifted by bits alike.
TEST(SubsamplingDuplication, VerticalOnlyBodiesPickTheSourceRows)
{
    struct Row {
        Ratio factor;
        int targetBits;
        std::vector<int> rows;
    };
    const Row cases[] = { { { 1, 2 }, 0, { 0, 2, 4 } }, { { 1, 2 }, 5, { 0, 2, 4 } },
        { { 3, 1 }, 0, { 0, 0, 0, 1, 1, 1 } }, { { 3, 1 }, 6, { 0, 0, 0, 1, 1, 1 } } };
    for (const Row& c : cases) {
        SCOPED_TRACE(name(c.factor) + " target bit " + std::to_string(c.targetBits));
        Bitmap source(6, 20, 0, 1);
        for (int line = 0; line < 6; ++line)
            for (int x = 0; x < 20; ++x)
                source.set(0, line, x, (x + line) % 3 == 0 || x == line ? 1 : 0);
        Bitmap target(24, 40, c.targetBits, 1);
        RasterBlock in = source.block(2, 0, 0, 0, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(2, c.factor.value(), 1.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        for (size_t i = 0; i < c.rows.size(); ++i)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(target.get(0, int(i), x), source.get(0, c.rows[i], x)) << "line " << i << " pixel " << x;
    }
}

TEST(SubsamplingDuplication, EveryRatioPlaneCountAndMergeModeMatchesTheModel)
{
    const Ratio horizontals[] = { { 1, 5 }, { 1, 4 }, { 1, 3 }, { 2, 5 }, { 1, 2 }, { 3, 5 }, { 2, 3 }, { 3, 4 },
        { 4, 5 }, { 1, 1 }, { 6, 5 }, { 5, 4 }, { 4, 3 }, { 3, 2 }, { 2, 1 }, { 5, 2 }, { 8, 3 }, { 3, 1 }, { 4, 1 },
        { 5, 1 }, { 6, 1 }, { 7, 1 }, { 8, 1 }, { 7, 10 }, { 9, 1 } };
    const Ratio verticals[] = { { 1, 1 }, { 1, 2 }, { 3, 1 }, { 2, 3 } };
    const int layouts[][2] = { { 2, 2 }, { 6, 2 }, { 2, 3 }, { 3, 3 }, { 2, 4 }, { 4, 4 } };
    std::mt19937 rng(1234);
    for (const Ratio& h : horizontals)
        for (const Ratio& v : verticals)
            for (const auto& l : layouts)
                for (int mode = 0; mode <= 6; ++mode)
                    for (unsigned rop : { 6u, 13u })
                        for (bool shifted : { false, true }) {
                            if ((mode != 4 && mode != 5) && rop != 6u)
                                continue;
                            std::string miss;
                            const int n = checkRun({ v, h, l[0], l[1], mode, rop, shifted }, rng, miss);
                            EXPECT_EQ(0, n) << miss;
                        }
}

TEST(SubsamplingDuplication, TablePathSelectsExactlyTheRatiosPixels)
{
    // Lines of whole groups with both bit phases 0 run on the table alone: target pixel k takes
    // source pixel floor(k / factor) exactly, for every ratio with a table; the stepping path
    // (source phase 1, same pixels one bit later) gives the same pixels.
    struct Row {
        Ratio ratio;
        int sourceBytes, targetBytes;
    } const rows[] = { { { 1, 5 }, 5, 1 }, { { 1, 4 }, 4, 1 }, { { 1, 3 }, 3, 1 }, { { 2, 5 }, 5, 2 },
        { { 1, 2 }, 2, 1 }, { { 3, 5 }, 5, 3 }, { { 2, 3 }, 3, 2 }, { { 3, 4 }, 4, 3 }, { { 4, 5 }, 5, 4 },
        { { 6, 5 }, 5, 6 }, { { 5, 4 }, 4, 5 }, { { 4, 3 }, 3, 4 }, { { 3, 2 }, 2, 3 }, { { 2, 1 }, 1, 2 },
        { { 5, 2 }, 2, 5 }, { { 8, 3 }, 3, 8 }, { { 3, 1 }, 1, 3 }, { { 4, 1 }, 1, 4 }, { { 5, 1 }, 1, 5 },
        { { 6, 1 }, 1, 6 }, { { 7, 1 }, 1, 7 }, { { 8, 1 }, 1, 8 } };
    std::mt19937 rng(99);
    for (const Row& r : rows) {
        const int groups = 3;
        const int n = 8 * r.sourceBytes * groups, count = 8 * r.targetBytes * groups;
        std::vector<uint8_t> source(static_cast<size_t>(n / 8 + 2));
        for (auto& b : source)
            b = static_cast<uint8_t>(rng());
        std::vector<uint8_t> shiftedSource(source.size() + 1, 0);
        for (int i = 0; i < n; ++i)
            if ((source[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1)
                shiftedSource[static_cast<size_t>((i + 1) / 8)] |= static_cast<uint8_t>(0x80 >> ((i + 1) % 8));
        for (int kernel = 0; kernel < 4; ++kernel)
            for (int shifted = 0; shifted < 2; ++shifted) {
                SubsamplingDuplication s;
                s.setScaleFactors(1.0f, r.ratio.value());
                s.sourcePixelSpan = n;
                s.targetPixelCount = count;
                s.inputStride = static_cast<int32_t>(shiftedSource.size());
                s.sourceFirstBit = shifted;
                s.sourceBitPhase = static_cast<uint8_t>(shifted);
                std::vector<uint8_t> t[4];
                for (auto& plane : t)
                    plane.assign(static_cast<size_t>(count / 8), 0);
                const uint8_t* line = shifted ? shiftedSource.data() : source.data();
                const uint8_t* lines[4] = { line, line, line, line };
                uint8_t* targets[4] = { t[0].data(), t[1].data(), t[2].data(), t[3].data() };
                const bool enlarging = r.ratio.num > r.ratio.den;
                if (kernel == 0)
                    enlarging ? s.enlargeLineReplace(line, targets[0]) : s.reduceLineReplace(line, targets[0]);
                else if (kernel == 1)
                    enlarging ? s.enlargeLineOr(line, targets[0]) : s.reduceLineOr(line, targets[0]);
                else if (kernel == 2)
                    enlarging ? s.enlargeLineRurorInk4(lines, targets) : s.reduceLineRurorInk4(lines, targets);
                else
                    enlarging ? s.enlargeLineRurorInk3(line, line, line, targets[0], targets[1], targets[2])
                              : s.reduceLineRurorInk3(line, line, line, targets[0], targets[1], targets[2]);
                for (int k = 0; k < count; ++k) {
                    const int from = k * r.ratio.den / r.ratio.num;
                    const int want = (source[static_cast<size_t>(from / 8)] >> (7 - from % 8)) & 1;
                    const int got = (t[0][static_cast<size_t>(k / 8)] >> (7 - k % 8)) & 1;
                    if (!exactSteps(r.ratio) && shifted)
                        continue; // stepping drift is covered by the run test
                    ASSERT_EQ(want, got) << name(r.ratio) << " kernel " << kernel << (shifted ? " stepping" : " table")
                                         << " pixel " << k;
                }
            }
    }
}

// The multi-plane paint and raster-operation bodies on small lines: which bytes and bits each
// merge changes, with the table path (both phases 0) and with the stepping path (target phase 3).
TEST(SubsamplingDuplication, PaintAndRopWhereInkBodies)
{
    struct Row {
        const char* what;
        float factor;
        int span, count, targetPhase;
        int body; // 0 paint black, 1 paint ink, 2 raster operation where ink, 3 the same on three planes
        unsigned rop;
        std::vector<uint8_t> source[4];
        std::vector<uint8_t> before[4], after[4];
    };
    const Row rows[] = {
        { "black at 1/2", 0.5f, 16, 8, 0, 0, 0, { { 0xF0, 0x0F } }, { { 0xFF }, { 0xFF }, { 0xFF }, { 0x00 } },
            { { 0x3C }, { 0x3C }, { 0x3C }, { 0xC3 } } },
        { "ink at 2", 2.0f, 8, 16, 0, 1, 0, { { 0x80 }, { 0x00 }, { 0x00 }, { 0x00 } },
            { { 0xFF, 0xFF }, { 0xFF, 0xFF }, { 0xFF, 0xFF }, { 0xFF, 0xFF } },
            { { 0xFF, 0xFF }, { 0x3F, 0xFF }, { 0x3F, 0xFF }, { 0x3F, 0xFF } } },
        { "no ink, stepped", 2.0f, 8, 16, 3, 1, 0, { { 0x00 }, { 0x00 }, { 0x00 }, { 0x00 } },
            { { 0x5A, 0xA5, 0x0F }, { 0x01, 0x80, 0xFF }, { 0x00, 0xFF, 0x00 }, { 0xFF, 0x00, 0x81 } },
            { { 0x5A, 0xA5, 0x0F }, { 0x01, 0x80, 0xFF }, { 0x00, 0xFF, 0x00 }, { 0xFF, 0x00, 0x81 } } },
        { "no black, stepped", 2.0f, 8, 16, 3, 0, 0, { { 0x00 } },
            { { 0x5A, 0xA5, 0x0F }, { 0x01, 0x80, 0xFF }, { 0x00, 0xFF, 0x00 }, { 0xFF, 0x00, 0x81 } },
            { { 0x5A, 0xA5, 0x0F }, { 0x01, 0x80, 0xFF }, { 0x00, 0xFF, 0x00 }, { 0xFF, 0x00, 0x81 } } },
        // Pixels 0 and 2 of the source inked: target pixels 0, 1, 4, 5 (bits 3, 4, 7, 8) inverted;
        // the bits before the phase and after the span keep theirs.
        { "invert where ink, stepped", 2.0f, 4, 8, 3, 2, 5, { { 0xA0 } }, { { 0xE0, 0x1F } }, { { 0xF9, 0x9F } } },
        // Copy where any plane has ink: target pixels 0..3; a plane without ink there is cleared.
        { "copy where ink, three planes", 2.0f, 8, 16, 0, 3, 12, { { 0x80 }, { 0x40 }, { 0x00 } },
            { { 0xFF, 0xFF }, { 0xFF, 0xFF }, { 0xFF, 0xFF } }, { { 0xCF, 0xFF }, { 0x3F, 0xFF }, { 0x0F, 0xFF } } },
    };
    for (const Row& r : rows) {
        SubsamplingDuplication s;
        s.setScaleFactors(1.0f, r.factor);
        s.sourcePixelSpan = r.span;
        s.targetPixelCount = r.count;
        s.targetBitPhase = static_cast<uint8_t>(r.targetPhase);
        s.inputStride = static_cast<int32_t>(r.source[0].size());
        s.blitter.ropCode = static_cast<uint8_t>(r.rop);
        ASSERT_TRUE(s.blitter.selectRop());
        std::vector<uint8_t> t[4];
        uint8_t* targets[4] {};
        const uint8_t* sources[4] {};
        for (int p = 0; p < 4; ++p) {
            t[p] = r.before[p];
            targets[p] = t[p].data();
            sources[p] = r.source[p].data();
        }
        if (r.body == 0 && r.factor < 1.0f)
            s.reduceLineRurorBlack(sources[0], targets);
        if (r.body == 0 && r.factor > 1.0f)
            s.enlargeLineRurorBlack(sources[0], targets);
        if (r.body == 1)
            s.enlargeLineRurorInk4(sources, targets);
        if (r.body == 2)
            s.enlargeLineRopWhereInk(sources[0], targets[0]);
        if (r.body == 3)
            s.enlargeLineRopWhereInk3(sources[0], sources[1], sources[2], targets[0], targets[1], targets[2]);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(r.after[p], t[p]) << r.what << " plane " << p;
    }

    // At 6/5 a group of five source bytes makes six target bytes in every plane; what black paints
    // it clears in C, M and Y.
    std::mt19937 rng(12);
    std::vector<uint8_t> source(10);
    for (auto& b : source)
        b = static_cast<uint8_t>(rng());
    SubsamplingDuplication s;
    s.setScaleFactors(1.0f, 1.2f);
    s.sourcePixelSpan = 80;
    s.targetPixelCount = 96;
    s.inputStride = 10;
    std::vector<uint8_t> t[4];
    uint8_t* targets[4] {};
    for (int p = 0; p < 4; ++p) {
        t[p].assign(12, p == 3 ? 0x00 : 0xFF);
        targets[p] = t[p].data();
    }
    s.enlargeLineRurorBlack(source.data(), targets);
    for (int k = 0; k < 96; ++k) {
        const int from = k * 5 / 6;
        const int ink = (source[static_cast<size_t>(from / 8)] >> (7 - from % 8)) & 1;
        const auto bit = [&](int p) { return (t[p][static_cast<size_t>(k / 8)] >> (7 - k % 8)) & 1; };
        ASSERT_EQ(ink, bit(3)) << "pixel " << k;
        for (int p = 0; p < 3; ++p)
            ASSERT_EQ(1 - ink, bit(p)) << "pixel " << k << " plane " << p;
    }
}

// ------------------------------------------------------------------------------------------
// Black pixel conservation

namespace {

struct BpcRun {
    Bitmap source, target;
    QZ_Scalor scalor;
    BpcRun(int sourceLines, int sourcePixels, int sourceBits, int targetBits, int sourceLayout, int targetLayout)
        : source(sourceLines, sourcePixels, sourceBits, planesOf(sourceLayout))
        , target(sourceLines * 3 + 4, sourcePixels * 3 + 16, targetBits, planesOf(targetLayout))
    {
    }
    void run(int sourceLayout, int targetLayout, Ratio v, Ratio h, int mode, int originPixel = 0)
    {
        RasterBlock in = source.block(sourceLayout, 0, originPixel, 0, 0);
        in.horizontalFactor = h.value();
        RasterBlock out = target.block(targetLayout, 0, 0, 0, 0);
        scalor.selectAlgorithm(sourceLayout, v.value(), h.value(), 2, 3, static_cast<uint8_t>(mode), 0, 0, nullptr,
            nullptr);
        scalor.setInputBuffer(&in);
        scalor.setOutputBuffer(&out);
        scalor.forwardParameters(nullptr);
    }
};

} // namespace

TEST(BlackPixelConservation, KeepsEveryInkedPixel)
{
    const Ratio horizontals[] = { { 1, 5 }, { 1, 4 }, { 1, 3 }, { 2, 5 }, { 1, 2 }, { 3, 5 }, { 2, 3 }, { 3, 4 },
        { 4, 5 }, { 7, 10 }, { 1, 1 }, { 2, 1 } };
    const Ratio verticals[] = { { 1, 1 }, { 1, 2 }, { 3, 4 }, { 1, 3 }, { 2, 1 } };
    const int layouts[][2] = { { 2, 2 }, { 2, 3 }, { 2, 4 }, { 3, 3 }, { 4, 4 } };
    std::mt19937 rng(5);
    for (const Ratio& h : horizontals)
        for (const Ratio& v : verticals)
            for (const auto& l : layouts)
                for (int mode : { 0, 1, 2 })
                    for (int shifted = 0; shifted < 2; ++shifted) {
                        BpcRun r(13, 47, shifted ? 3 : 0, shifted ? 6 : 0, l[0], l[1]);
                        for (auto& plane : r.source.data)
                            for (auto& b : plane)
                                b = (rng() % 6 == 0) ? static_cast<uint8_t>(0x80u >> (rng() % 8)) : 0;
                        r.run(l[0], l[1], v, h, mode);
                        ASSERT_EQ(QZ_Scalor::BlackPixel, r.scalor.algorithmCode());
                        const std::string where = "v " + name(v) + " h " + name(h) + " layouts "
                            + std::to_string(l[0]) + "->" + std::to_string(l[1]) + " mode " + std::to_string(mode)
                            + (shifted ? " shifted" : " aligned");
                        int lost = 0;
                        std::string first;
                        for (int p = 0; p < r.source.planes; ++p)
                            for (int y = 0; y < r.source.lines; ++y)
                                for (int x = 0; x < r.source.pixels; ++x) {
                                    if (!r.source.get(p, y, x))
                                        continue;
                                    // A bilevel source inks K of a four-plane target; paint modes
                                    // keep ink in some plane, the others in the same plane.
                                    const int plane = (l[0] == 2 && l[1] == 4) ? 3 : (l[0] == 2 ? 0 : p);
                                    const bool anyPlane = mode == 2 && l[0] != 2;
                                    const int ty = y * v.num / v.den, tx = x * h.num / h.den;
                                    bool found = false;
                                    for (int dy = -1; dy <= 1 && !found; ++dy)
                                        for (int dx = -1; dx <= 1 && !found; ++dx) {
                                            const int yy = ty + dy, xx = tx + dx;
                                            if (yy < 0 || xx < 0 || yy >= r.target.lines || xx >= r.target.pixels)
                                                continue;
                                            for (int q = 0; q < r.target.planes && !found; ++q)
                                                if ((anyPlane || q == plane) && r.target.get(q, yy, xx))
                                                    found = true;
                                        }
                                    if (!found && lost++ == 0)
                                        first = " first at line " + std::to_string(y) + " pixel " + std::to_string(x);
                                }
                        EXPECT_EQ(0, lost) << where << first;
                    }
}

// The other half of conservation: a reduction adds no ink of its own. Every inked target pixel
// has an inked source pixel that maps next to it.
TEST(BlackPixelConservation, AddsNoInkOfItsOwn)
{
    const Ratio horizontals[] = { { 1, 5 }, { 1, 4 }, { 1, 3 }, { 2, 5 }, { 1, 2 }, { 3, 5 }, { 2, 3 }, { 3, 4 },
        { 4, 5 }, { 7, 10 }, { 1, 1 } };
    const Ratio verticals[] = { { 1, 1 }, { 1, 2 }, { 3, 4 }, { 1, 3 } };
    std::mt19937 rng(15);
    for (const Ratio& h : horizontals)
        for (const Ratio& v : verticals)
            for (int mode : { 0, 1, 2 })
                for (int shifted = 0; shifted < 2; ++shifted) {
                    BpcRun r(13, 47, shifted ? 3 : 0, shifted ? 6 : 0, 2, 2);
                    for (auto& b : r.source.data[0])
                        b = (rng() % 5 == 0) ? static_cast<uint8_t>(0x80u >> (rng() % 8)) : 0;
                    r.run(2, 2, v, h, mode);
                    int extra = 0;
                    std::string first;
                    for (int ty = 0; ty < r.target.lines; ++ty)
                        for (int tx = 0; tx < r.target.pixels; ++tx) {
                            if (!r.target.get(0, ty, tx))
                                continue;
                            bool source = false;
                            for (int y = 0; y < r.source.lines && !source; ++y)
                                for (int x = 0; x < r.source.pixels && !source; ++x)
                                    source = r.source.get(0, y, x) && std::abs(y * v.num / v.den - ty) <= 1
                                        && std::abs(x * h.num / h.den - tx) <= 1;
                            if (!source && extra++ == 0)
                                first = " first at line " + std::to_string(ty) + " pixel " + std::to_string(tx);
                        }
                    EXPECT_EQ(0, extra) << "v " << name(v) << " h " << name(h) << " mode " << mode
                                        << (shifted ? " shifted" : " aligned") << first;
                }
}

TEST(BlackPixelConservation, GroupsAlongTheLine)
{
    struct Row {
        Ratio h;
        int sourceBits;
        uint8_t source[3];
        uint8_t want;
    } const rows[] = {
        // 0.25: each target pixel is the OR of four source pixels.
        { { 1, 4 }, 0, { 0x08, 0x00, 0x00 }, 0x40 },
        // 1/3 on the table: a 6-pixel pattern gives groups of 4 and 2 (pixel 3 goes to target 0).
        { { 1, 3 }, 0, { 0x10, 0x00, 0x00 }, 0x80 },
        // The same on the bit path (source phase 1): groups of 3 and 3 (pixel 3 goes to target 1).
        { { 1, 3 }, 1, { 0x08, 0x00, 0x00 }, 0x40 },
    };
    for (const Row& r : rows) {
        BpcRun run(1, 24 - r.sourceBits, r.sourceBits, 0, 2, 2);
        std::copy(r.source, r.source + 3, run.source.data[0].begin());
        run.run(2, 2, { 1, 1 }, r.h, 0);
        EXPECT_EQ(r.want, run.target.data[0][0]) << name(r.h) << " bits " << r.sourceBits;
    }
}

TEST(BlackPixelConservation, VerticalReductionGroupsLines)
{
    // 0.5 through the horizontal driver and through the vertical-only driver alike: source line r
    // goes to target line floor(r x 0.5), by its place in the image.
    for (int horizontal = 0; horizontal < 2; ++horizontal)
        for (int line = 0; line < 6; ++line) {
            BpcRun run(6, 16, 0, 0, 2, 2);
            run.source.set(0, line, 0, 1);
            const Ratio h = horizontal ? Ratio { 1, 2 } : Ratio { 1, 1 };
            run.run(2, 2, { 1, 2 }, h, 0);
            for (int t = 0; t < 3; ++t)
                EXPECT_EQ(t == line / 2 ? 1 : 0, run.target.get(0, t, 0))
                    << "horizontal " << horizontal << " source line " << line << " target line " << t;
        }
}

// The ends of a replacing line at 0.5 (white source, old target all ink): which target pixels keep
// their old ink, by orientation. Upright lines OR the first target pixel when the source pixel
// before the window lands exactly on it; turned lines OR the last one unless its source start is
// the window's last pixel, the last group fills bit 0 of its byte or the table covered the span.
// The keep masks stay in the blitter after the call.
TEST(BlackPixelConservation, ReplaceKeepsOldInkAtTheSpanEnds)
{
    struct Row {
        const char* what;
        int16_t orientation;
        uint8_t phase, bitOffset; // bit offset 1 keeps the line off the table path
        int32_t sourceFirst, sourceEnd, targetFirst, targetEnd;
        uint8_t firstKeep, lastKeep, want0, want1;
    };
    const Row rows[] = {
        { "upright, the pixel before the window lands on the first target pixel", 0, 0, 1, 9, 16, 4, 8, 0x80, 0x7F,
            0x8F, 0xFF },
        { "upright at bit phase 3, exact", 1, 3, 1, 9, 16, 4, 8, 0xF0, 0x7F, 0xF1, 0xFF },
        { "upright, the pixel before the window lands inside a target pixel", 1, 0, 1, 8, 16, 4, 8, 0x00, 0x7F, 0x0F,
            0xFF },
        { "turned, the last target pixel starts before the window's last pixel", 2, 0, 1, 8, 16, 4, 8, 0x00, 0xFF, 0x1F,
            0xFF },
        { "turned, the last target pixel starts at the window's last pixel", 3, 0, 1, 8, 15, 4, 8, 0x00, 0x7F, 0x0F,
            0xFF },
        { "turned, the last group fills bit 0", 2, 4, 1, 8, 16, 4, 8, 0xF0, 0xFF, 0xF0, 0xFF },
        { "turned, the table covers the span", 3, 0, 0, 8, 24, 4, 12, 0x00, 0xFF, 0x00, 0xFF },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RasterBlock in;
        in.orientation = r.orientation;
        in.bitOffset = r.bitOffset;
        const uint8_t source[8] = {};
        uint8_t target[2] = { 0xFF, 0xFF };
        BlackPixelConservation b;
        b.inputRaster = &in;
        b.inputStride = sizeof source;
        b.setScaleFactors(1.0f, 0.5f);
        b.sourceWindow.firstPixel = r.sourceFirst;
        b.sourceWindow.endPixel = r.sourceEnd;
        b.clippedTargetWindow.firstPixel = r.targetFirst;
        b.clippedTargetWindow.endPixel = r.targetEnd;
        b.sourcePixelSpan = r.sourceEnd - r.sourceFirst;
        b.targetPixelCount = r.targetEnd - r.targetFirst;
        b.targetBitPhase = r.phase;
        b.reduceLineReplace(source, target);
        EXPECT_EQ(r.want0, target[0]);
        EXPECT_EQ(r.want1, target[1]);
        EXPECT_EQ(r.firstKeep, b.blitter.srcFirstMask);
        EXPECT_EQ(r.lastKeep, b.blitter.srcLastMask);
    }
}

// The line kernels write the target in place: the groups land in the target's own bytes (from
// the byte of the first target pixel, at its bit phase), pixels outside the span and the byte
// after it keep their values, and the scratch lines stay as they were. Source ink just before and
// just after the window is not taken. Bit path: 16 source pixels from bit 1 onto 8 target pixels
// from bit 3 (float stepping pairs 0-1, 2-3, ...; fixed stepping 0, 1-2, ..., 13-14, 15 into the
// last pixel); table path: 32 source pixels onto 16.
TEST(BlackPixelConservation, LineKernelsMergeIntoTheTargetInPlace)
{
    enum Kernel { Or, Replace, Ink3, Black };
    struct Row {
        const char* what;
        Kernel kernel;
        int16_t orientation;
        uint8_t bitOffset, phase;
        int32_t sourceEnd, count;
        uint8_t source[3][5];
        uint8_t before[4][3];
        uint8_t after[4][3];
    };
    // Plane 0 source (bit path): ink at window pixels 0, 5 and 13, plus one pixel before and one
    // after the window.
    const Row rows[] = {
        { "or, bit path", Or, 0, 1, 3, 16, 8, { { 0xC2, 0x02, 0x40 } }, { { 0x81, 0xA2, 0x5A } },
            { { 0x95, 0xE2, 0x5A } } },
        { "replace upright: the span's pixels replaced, the first keep mask's bits kept", Replace, 0, 1, 3, 16, 8,
            { { 0xC2, 0x02, 0x40 } }, { { 0x81, 0xA2, 0x5A } }, { { 0x94, 0x42, 0x5A } } },
        { "replace turned: the last target pixel keeps its old ink", Replace, 2, 1, 3, 16, 8, { { 0xC2, 0x02, 0x40 } },
            { { 0x81, 0xA2, 0x5A } }, { { 0x94, 0x62, 0x5A } } },
        { "paint, three planes: every plane takes the source where any plane has ink", Ink3, 0, 1, 3, 16, 8,
            { { 0xC2, 0x02, 0x40 }, { 0x10, 0x00, 0x00 }, { 0x00, 0x00, 0x00 } },
            { { 0x81, 0xA2, 0x5A }, { 0xFF, 0xFF, 0xFF }, { 0x00, 0x00, 0x00 } },
            { { 0x93, 0xA2, 0x5A }, { 0xED, 0xDF, 0xFF }, { 0x00, 0x00, 0x00 } } },
        { "paint black: C, M, Y cleared and K inked where the source has ink", Black, 0, 1, 3, 16, 8,
            { { 0xC2, 0x02, 0x40 } },
            { { 0xFF, 0xFF, 0xFF }, { 0xFF, 0xFF, 0xFF }, { 0xFF, 0xFF, 0xFF }, { 0x00, 0x00, 0x00 } },
            { { 0xED, 0xDF, 0xFF }, { 0xED, 0xDF, 0xFF }, { 0xED, 0xDF, 0xFF }, { 0x12, 0x20, 0x00 } } },
        { "or, table path", Or, 0, 0, 0, 32, 16, { { 0xC0, 0x01, 0x10, 0x80, 0xFF } }, { { 0x3C, 0xFF, 0x77 } },
            { { 0xBD, 0xFF, 0x77 } } },
        { "replace, table path over the whole span", Replace, 2, 0, 0, 32, 16, { { 0xC0, 0x01, 0x10, 0x80, 0xFF } },
            { { 0x3C, 0xFF, 0x77 } }, { { 0x81, 0x48, 0x77 } } },
        // 33 source pixels onto 16: the table fills the span, the 33rd pixel (white) joins the last
        // target pixel, which keeps the table's ink from pixels 30 and 31.
        { "replace, a pixel left over after the table", Replace, 0, 0, 0, 33, 16, { { 0x00, 0x00, 0x00, 0x01, 0x00 } },
            { { 0x3C, 0xFF, 0x77 } }, { { 0x00, 0x01, 0x77 } } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RasterBlock in;
        in.orientation = r.orientation;
        in.bitOffset = r.bitOffset;
        BlackPixelConservation b;
        b.inputRaster = &in;
        b.inputStride = 5;
        b.setScaleFactors(1.0f, 0.5f);
        b.sourceWindow.endPixel = r.sourceEnd;
        b.clippedTargetWindow.endPixel = r.count;
        b.sourcePixelSpan = r.sourceEnd;
        b.targetPixelCount = r.count;
        b.targetBitPhase = r.phase;
        for (auto* scratch : b.planeScratch)
            std::memset(scratch, 0xA5, 8);
        uint8_t target[4][3];
        std::memcpy(target, r.before, sizeof target);
        uint8_t* targets[4] = { target[0], target[1], target[2], target[3] };
        switch (r.kernel) {
        case Or:
            b.reduceLineOr(r.source[0], target[0]);
            break;
        case Replace:
            b.reduceLineReplace(r.source[0], target[0]);
            break;
        case Ink3:
            b.reduceLineRurorInk3(r.source[0], r.source[1], r.source[2], target[0], target[1], target[2]);
            break;
        case Black:
            b.reduceLineRurorBlack(r.source[0], targets);
            break;
        }
        for (int p = 0; p < 4; ++p)
            for (int k = 0; k < 3; ++k)
                EXPECT_EQ(r.after[p][k], target[p][k]) << "plane " << p << " byte " << k;
        for (auto* scratch : b.planeScratch)
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(0xA5, scratch[k]) << "scratch byte " << k;
    }
}

// The vertical-only reduction merges straight into the target: two source lines of 13 pixels
// (ink at 0, 2, 12 and at 7, 11; the first line also inked at 13 and 14, past the window) give
// target line 0 at 0.5, whole bytes and the tail byte of an aligned span as a span the blitter
// shifts. The target's pixels 13 to 15 lie outside the window and keep their old values (0 under
// OR, 1 otherwise), whatever the phases.
TEST(BlackPixelConservation, VerticalReductionMergesWholeBytesAndTheTail)
{
    struct Row {
        int sourceLayout, targetLayout, mode;
        const char* want[4]; // target line 0, pixels 0 to 15, per target plane
    } const rows[] = {
        { 2, 2, 0, { "1010000100011000" } },
        { 2, 2, 1, { "1010000100011111" } },
        { 2, 2, 2, { "1111111111111111" } },
        { 2, 4, 0, { "0000000000000000", "0000000000000000", "0000000000000000", "1010000100011000" } },
        { 2, 4, 1, { "0000000000000111", "0000000000000111", "0000000000000111", "1010000100011111" } },
        { 2, 4, 2, { "0101111011100111", "0101111011100111", "0101111011100111", "1111111111111111" } },
        { 3, 3, 1, { "1010000100011111", "0000000000000111", "0000000000000111" } },
        { 3, 3, 2, { "1111111111111111", "0101111011100111", "0101111011100111" } },
        { 4, 4, 0, { "1010000100011000", "0000000000000000", "0000000000000000", "0000000000000000" } },
        { 4, 4, 2, { "1111111111111111", "0101111011100111", "0101111011100111", "0101111011100111" } },
    };
    const int phases[][2] = { { 0, 0 }, { 3, 5 }, { 0, 2 }, { 6, 0 } }; // source bits, target bits
    for (const Row& r : rows)
        for (const auto& ph : phases) {
            SCOPED_TRACE("layouts " + std::to_string(r.sourceLayout) + "->" + std::to_string(r.targetLayout) + " mode "
                + std::to_string(r.mode) + " bits " + std::to_string(ph[0]) + "/" + std::to_string(ph[1]));
            BpcRun run(2, 13, ph[0], ph[1], r.sourceLayout, r.targetLayout);
            for (int x : { 0, 2, 12, 13, 14 })
                run.source.set(0, 0, x, 1);
            for (int x : { 7, 11 })
                run.source.set(0, 1, x, 1);
            for (int p = 0; p < run.target.planes; ++p)
                for (int x = 0; x < run.target.pixels; ++x)
                    for (int y = 0; y < run.target.lines; ++y)
                        run.target.set(p, y, x, r.mode == 0 ? 0 : 1);
            run.run(r.sourceLayout, r.targetLayout, { 1, 2 }, { 1, 1 }, r.mode);
            for (int p = 0; p < run.target.planes; ++p) {
                std::string got;
                for (int x = 0; x < 16; ++x)
                    got += run.target.get(p, 0, x) ? '1' : '0';
                EXPECT_EQ(r.want[p], got) << "plane " << p;
            }
        }
}

// A page printed in strips of any height equals the page printed in one strip: each strip is its
// own target block (its window the strip's lines), and the source lines of a target line at a
// strip's top are those the whole page gives it, for upright and turned images alike (a turned
// strip's last source lines stay in their own target line). One dot per source line, at its own
// pixel, shows which target line each source line reaches.
TEST(BlackPixelConservation, StripHeightsDoNotChangeThePage)
{
    const Ratio verticals[] = { { 1, 2 }, { 37, 100 }, { 3, 4 } };
    const Ratio horizontals[] = { { 1, 1 }, { 1, 2 } };
    const int sourceLines = 384, sourcePixels = 96;
    for (const Ratio& v : verticals)
        for (const Ratio& h : horizontals)
            for (int mode : { 0, 1 })
                for (int16_t orientation = 0; orientation < 4; ++orientation) {
                    const auto draw = [&](int strip) {
                        BpcRun run(sourceLines, sourcePixels, 0, 0, 2, 2);
                        for (int y = 0; y < sourceLines; ++y)
                            run.source.set(0, y, y % sourcePixels, 1);
                        for (auto& d : run.target.data)
                            std::fill(d.begin(), d.end(), mode == 1 ? 0xFF : 0x00);
                        RasterBlock in = run.source.block(2, 0, 0, 0, 0);
                        in.horizontalFactor = h.value();
                        in.verticalFactor = v.value();
                        in.orientation = orientation;
                        run.scalor.selectAlgorithm(
                            2, v.value(), h.value(), 2, 3, static_cast<uint8_t>(mode), 0, 0, nullptr, nullptr);
                        run.scalor.setInputBuffer(&in);
                        for (int y0 = 0; y0 < run.target.lines; y0 += strip) {
                            RasterBlock out = run.target.block(2, 0, 0, y0, 0);
                            out.windowLines = std::min(strip, run.target.lines - y0);
                            run.scalor.setOutputBuffer(&out);
                            run.scalor.forwardParameters(nullptr);
                        }
                        return run.target;
                    };
                    const Bitmap whole = draw(1 << 20);
                    for (int strip : { 1, 7, 64, 256 }) {
                        const Bitmap strips = draw(strip);
                        int misses = 0;
                        std::string first;
                        for (int y = 0; y < whole.lines; ++y)
                            for (int x = 0; x < whole.pixels; ++x)
                                if (whole.get(0, y, x) != strips.get(0, y, x) && misses++ == 0)
                                    first = " first at line " + std::to_string(y) + " pixel " + std::to_string(x);
                        EXPECT_EQ(0, misses) << "v " << name(v) << " h " << name(h) << " mode " << mode
                                             << " orientation " << orientation << " strips of " << strip << first;
                    }
                }
}

// Where a vertical reduction run begins and how many source lines its end ORs into one line, by
// orientation (coordinates from the source block's origin line 10).
TEST(BlackPixelConservation, RunEndsOfAVerticalReduction)
{
    struct Row {
        const char* what;
        int16_t orientation;
        float factor;
        int32_t fixed, targetFirst, targetEnd, sourceFirst, sourceEnd, lineCount;
        int continues, trailing;
    };
    const Row rows[] = {
        { "turned: the run's first target line lies past the source end", 1, 0.5f, 2048, 4, 8, 0, 2, 8, 1, 0 },
        { "turned: begins inside the source, two lines left over", 2, 0.5f, 2048, 0, 4, 0, 8, 8, 0, 2 },
        { "turned: the last target line takes the last source line", 1, 0.5f, 2048, 0, 4, 0, 7, 8, 0, 0 },
        { "turned: more left over than the run holds", 2, 0.25f, 1024, 0, 2, 0, 40, 8, 0, 8 },
        { "upright: the line before the source window meets the first target line", 0, 0.5f, 2048, 1, 4, 3, 9, 6, 1,
            0 },
        { "upright: never any trailing lines", 3, 0.5f, 2048, 0, 2, 0, 8, 8, 0, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        RasterBlock in;
        in.originLine = 10;
        in.orientation = r.orientation;
        BlackPixelConservation b;
        b.inputRaster = &in;
        b.verticalFactor = r.factor;
        b.verticalFixed = r.fixed;
        b.clippedTargetWindow.firstLine = 10 + r.targetFirst;
        b.clippedTargetWindow.endLine = 10 + r.targetEnd;
        b.sourceWindow.firstLine = 10 + r.sourceFirst;
        b.sourceWindow.endLine = 10 + r.sourceEnd;
        b.sourceLineCount = r.lineCount;
        EXPECT_EQ(b.firstLineContinues(), r.continues);
        EXPECT_EQ(b.trailingOrLines(), r.trailing);
    }
}

// The refusal reaches the caller of forwardParameters as the thrown text; the run stops there.
// Both drivers refuse: reducing along the line and reducing the lines only.
TEST(BlackPixelConservation, ReplaceReductionIntoAnotherLayoutThrowsToTheCaller)
{
    for (float horizontal : { 0.5f, 1.0f }) {
        SCOPED_TRACE(horizontal);
        BpcRun run(4, 16, 0, 0, 2, 2);
        run.source.set(0, 0, 0, 1);
        RasterBlock in = run.source.block(2, 0, 0, 0, 0);
        in.horizontalFactor = horizontal;
        RasterBlock out = run.target.block(6, 0, 0, 0, 0);
        run.scalor.selectAlgorithm(2, 0.5f, horizontal, 2, 3, 1, 0, 0, nullptr, nullptr);
        run.scalor.setInputBuffer(&in);
        run.scalor.setOutputBuffer(&out);
        std::string thrown;
        try {
            run.scalor.forwardParameters(nullptr);
        } catch (const std::runtime_error& e) {
            thrown = e.what();
        }
        EXPECT_EQ("Only support mode CD_MONO!", thrown);
        EXPECT_EQ(0, run.target.get(0, 0, 0));
        out.planeLayout = 2;
        EXPECT_NO_THROW(run.scalor.forwardParameters(nullptr));
        EXPECT_EQ(1, run.target.get(0, 0, 0));
    }
}

// ------------------------------------------------------------------------------------------
// Eight-bit scaling

namespace {

struct Grey {
    int lines, pixels;
    std::vector<uint8_t> data[4];
    Grey(int l, int p, std::mt19937& rng) : lines(l), pixels(p)
    {
        for (auto& d : data) {
            d.resize(static_cast<size_t>(l * p));
            // Many exact 0, 255 and key values besides random ones.
            for (auto& v : d) {
                const unsigned r = rng() % 8;
                v = r == 0 ? 0 : r == 1 ? 255 : r == 2 ? 7 : static_cast<uint8_t>(rng());
            }
        }
    }
    RasterBlock block(int layout, int originPixel)
    {
        RasterBlock r;
        r.originPixel = originPixel;
        r.windowLines = lines;
        r.windowPixels = pixels;
        r.stride = pixels;
        r.planeLayout = layout;
        for (int p = 0; p < 4; ++p)
            r.plane[p] = data[p].data();
        return r;
    }
};

struct Matrices {
    std::vector<uint8_t> cells[4];
    DitherMatrixSet set;
    explicit Matrices(uint32_t shared)
    {
        const uint16_t sizes[4][2] = { { 4, 3 }, { 5, 2 }, { 3, 3 }, { 2, 7 } };
        set.shared = shared;
        for (int m = 0; m < 4; ++m) {
            const uint16_t w = sizes[m][0], h = sizes[m][1];
            cells[m].resize(size_t { w } * h);
            for (size_t i = 0; i < cells[m].size(); ++i)
                cells[m][i] = static_cast<uint8_t>((i * 53 + static_cast<size_t>(m) * 31 + 1) % 256);
            cells[m][0] = 255;
            set.matrix[m] = { w, h, cells[m].data() };
        }
    }
    int bit(int m, int line, int pixel, uint8_t value) const
    {
        const qz::scaling::DitherMatrix& d = set.matrix[m];
        return d.thresholds[static_cast<size_t>(line % d.height) * d.width + static_cast<size_t>(pixel % d.width)] < value
            ? 1
            : 0;
    }
};

} // namespace

TEST(Sw8bScalor, SamplesScreensAndMergesLikeTheModel)
{
    const Ratio factors[] = { { 1, 1 }, { 1, 2 }, { 4, 5 }, { 3, 2 }, { 2, 1 }, { 37, 100 } };
    const int layouts[][2] = { { 1, 2 }, { 1, 6 }, { 1, 3 }, { 1, 4 }, { 0, 3 }, { 5, 3 }, { 5, 4 }, { 0, 2 } };
    const uint8_t colour[3] = { 255, 248, 255 }; // transparent: 0, 7, 0
    const uint8_t grey = 7;
    std::mt19937 rng(77);
    for (const Ratio& f : factors)
        for (const auto& l : layouts)
            for (int mode = 0; mode <= 6; ++mode)
                for (uint32_t shared : { 0u, 1u })
                    for (int shifted = 0; shifted < 2; ++shifted) {
                        const unsigned rop = 6;
                        Grey source(6, 23, rng);
                        const int targetPlanes = planesOf(l[1] == 6 ? 2 : l[1]);
                        Bitmap target(20, 60, shifted ? 3 : 0, targetPlanes);
                        target.randomize(rng);
                        const Bitmap before = target;
                        const int originPixel = shifted ? 5 : 0, clip = shifted ? 6 : 0;
                        RasterBlock in = source.block(l[0], originPixel);
                        RasterBlock out = target.block(l[1], 0, 0, 0, clip);
                        Matrices m(shared);
                        QZ_Scalor s;
                        s.setDitherMatrices(m.set);
                        s.selectAlgorithm(l[0], f.value(), f.value(), 1, 3, static_cast<uint8_t>(mode),
                            static_cast<uint8_t>(rop), 0, nullptr, nullptr);
                        ASSERT_EQ(QZ_Scalor::Sw8b, s.algorithmCode());
                        s.setRurorColour(colour);
                        s.setRurorGrey(&grey);
                        s.setInputBuffer(&in);
                        s.setOutputBuffer(&out);
                        s.forwardParameters(nullptr);

                        const int sourceLayout = (l[0] == 1 && l[1] == 3) ? 0 : l[0];
                        const int endLine = (source.lines * f.num + f.den - 1) / f.den;
                        const int firstPixel = std::max(originPixel, clip);
                        const int endPixel = (source.pixels * f.num + f.den - 1) / f.den + originPixel;
                        // The reduction bodies that start from the integer part of the first position.
                        const bool whole = f.num < f.den
                            && (mode == 0 || (sourceLayout == 1 && l[1] != 4 && (mode == 2 || mode == 4)));
                        const double xFirst = static_cast<double>(firstPixel - originPixel) * f.den / f.num;
                        int misses = 0;
                        std::string first;
                        for (int y = 0; y < target.lines; ++y)
                            for (int x = 0; x < target.pixels; ++x) {
                                int got[4] = {}, old[4] = {};
                                for (int p = 0; p < targetPlanes; ++p) {
                                    got[p] = target.get(p, y, x);
                                    old[p] = before.get(p, y, x);
                                }
                                const bool inside = y < endLine && x >= firstPixel && x < endPixel;
                                bool match = false;
                                if (!inside || mode == 3 || mode > 5) {
                                    match = std::equal(old, old + 4, got);
                                } else {
                                    const int k = x - firstPixel;
                                    const double start = whole ? std::trunc(xFirst) : xFirst;
                                    const double t = start + static_cast<double>(k) * f.den / f.num;
                                    const double delta = 1e-4 * (k + 1) + 1e-6;
                                    const double lt = static_cast<double>(y) * f.den / f.num;
                                    for (int c = 0; c < 4 && !match; ++c) {
                                        const int line = std::clamp(
                                            static_cast<int>(std::floor(c / 2 ? lt + 1e-5 : lt - 1e-5)), 0, source.lines - 1);
                                        const int sp = std::clamp(
                                            static_cast<int>(std::floor(c % 2 ? t + delta : t - delta)), 0, source.pixels - 1);
                                        uint8_t v[4];
                                        for (int p = 0; p < 4; ++p)
                                            v[p] = source.data[sourceLayout == 0 && l[0] == 1 ? 0 : p][static_cast<size_t>(
                                                line * source.pixels + sp)];
                                        int d[4] = { old[0], old[1], old[2], old[3] };
                                        int md = mode;
                                        const auto b = [&](int matrix, int p) { return m.bit(matrix, y, x, v[p]); };
                                        const bool key3 = v[0] == 255 - colour[0] && v[1] == 255 - colour[1]
                                            && v[2] == 255 - colour[2];
                                        if (l[1] == 4) {
                                            md = md == 5 ? 1 : md == 4 ? 2 : md;
                                            if (sourceLayout == 1) {
                                                if (md == 0)
                                                    d[3] |= b(0, 0);
                                                else if (md == 1)
                                                    d[0] = d[1] = d[2] = 0, d[3] = b(0, 0);
                                                else if (v[0] != grey)
                                                    d[0] = d[1] = d[2] = 0, d[3] = b(0, 0);
                                            } else if (sourceLayout == 5) {
                                                for (int p = 0; p < 4; ++p) {
                                                    const int mx = shared ? 0 : (p == 3 ? 0 : p + 1);
                                                    if (md == 0)
                                                        d[p] |= b(mx, p);
                                                    else if (md == 1 || !(key3 && v[3] == 0))
                                                        d[p] = b(mx, p);
                                                }
                                            }
                                        } else if (sourceLayout == 1) {
                                            const int bit = b(0, 0);
                                            if (md == 0)
                                                d[0] |= bit;
                                            else if (md == 1)
                                                d[0] = bit;
                                            else if (md == 2)
                                                d[0] = v[0] == grey ? d[0] : bit;
                                            else if (md == 4)
                                                d[0] = v[0] == grey ? d[0] : ropBit(rop, d[0], bit);
                                            else
                                                d[0] = ropBit(rop, d[0], bit);
                                        } else if (l[1] == 3) {
                                            for (int p = 0; p < 3; ++p) {
                                                const int seq = shared ? 0 : p + 1, keyed = shared ? 1 : p + 1;
                                                if (md == 0)
                                                    d[p] |= b(seq, p);
                                                else if (md == 1)
                                                    d[p] = b(seq, p);
                                                else if (md == 5)
                                                    d[p] = ropBit(rop, d[p], b(seq, p));
                                                else if (!key3)
                                                    d[p] = md == 2 ? b(keyed, p) : ropBit(rop, d[p], b(keyed, p));
                                            }
                                        }
                                        match = std::equal(d, d + 4, got);
                                    }
                                }
                                if (!match && misses++ == 0)
                                    first = " line " + std::to_string(y) + " pixel " + std::to_string(x);
                            }
                        EXPECT_EQ(0, misses) << "factor " << name(f) << " layouts " << l[0] << "->" << l[1] << " mode "
                                             << mode << " shared " << shared << (shifted ? " shifted" : "") << first;
                    }
}

// Each body named for its direction, merge and key does over the window what the window's
// screening runs for that merge mode and factor.
TEST(Sw8bScalor, NamedBodiesDoWhatTheirModeRuns)
{
    using Call = void (*)(Sw8bScalor&);
    struct Row {
        const char* name;
        int source, target, mode;
        Ratio factor;
        Call call;
    };
    const Ratio up { 3, 2 }, down { 4, 5 };
    const Row rows[] = {
        { "enlargeOr", 1, 2, 0, up, [](Sw8bScalor& a) { a.enlargeOr(0, 0); } },
        { "enlargeReplace", 1, 2, 1, up, [](Sw8bScalor& a) { a.enlargeReplace(0, 0); } },
        { "enlargeKeyed", 1, 2, 2, up, [](Sw8bScalor& a) { a.enlargeKeyed(0, 0); } },
        { "reduceOr", 1, 2, 0, down, [](Sw8bScalor& a) { a.reduceOr(0, 0); } },
        { "reduceReplace", 1, 2, 1, down, [](Sw8bScalor& a) { a.reduceReplace(0, 0); } },
        { "reduceKeyed", 1, 2, 2, down, [](Sw8bScalor& a) { a.reduceKeyed(0, 0); } },
        { "enlargeRop", 1, 2, 5, up, [](Sw8bScalor& a) { a.enlargeRop(0, 0); } },
        { "reduceRop", 1, 2, 5, down, [](Sw8bScalor& a) { a.reduceRop(0, 0); } },
        { "enlargeKeyedRop", 1, 2, 4, up, [](Sw8bScalor& a) { a.enlargeKeyedRop(0, 0); } },
        { "reduceKeyedRop", 1, 2, 4, down, [](Sw8bScalor& a) { a.reduceKeyedRop(0, 0); } },
        { "enlargeKeyed3", 0, 3, 2, up, [](Sw8bScalor& a) { a.enlargeKeyed3(); } },
        { "reduceKeyed3", 0, 3, 2, down, [](Sw8bScalor& a) { a.reduceKeyed3(); } },
        { "enlargeKeyedRop3", 0, 3, 4, up, [](Sw8bScalor& a) { a.enlargeKeyedRop3(); } },
        { "reduceKeyedRop3", 0, 3, 4, down, [](Sw8bScalor& a) { a.reduceKeyedRop3(); } },
        { "enlargeKeyed4", 5, 4, 2, up, [](Sw8bScalor& a) { a.enlargeKeyed4(); } },
        { "reduceKeyed4", 5, 4, 2, down, [](Sw8bScalor& a) { a.reduceKeyed4(); } },
        { "enlargeKeyedBlack", 1, 4, 2, up, [](Sw8bScalor& a) { a.enlargeKeyedBlack(); } },
        { "reduceKeyedBlack", 1, 4, 2, down, [](Sw8bScalor& a) { a.reduceKeyedBlack(); } },
    };
    const uint8_t colour[3] = { 255, 248, 255 };
    const uint8_t grey = 7;
    std::mt19937 rng(11);
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Grey source(6, 23, rng);
        const int planes = planesOf(r.target);
        Bitmap target(20, 60, 3, planes);
        target.randomize(rng);
        const Bitmap before = target;
        RasterBlock in = source.block(r.source, 5);
        RasterBlock out = target.block(r.target, 0, 0, 0, 6);
        Matrices m(0);
        QZ_Scalor s;
        s.setDitherMatrices(m.set);
        s.selectAlgorithm(
            r.source, r.factor.value(), r.factor.value(), 1, 3, static_cast<uint8_t>(r.mode), 6, 0, nullptr, nullptr);
        ASSERT_EQ(QZ_Scalor::Sw8b, s.algorithmCode());
        s.setRurorColour(colour);
        s.setRurorGrey(&grey);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        const Bitmap screened = target;
        bool changed = false;
        for (int p = 0; p < planes; ++p)
            changed = changed || screened.data[p] != before.data[p];
        EXPECT_TRUE(changed);
        for (int p = 0; p < planes; ++p)
            target.data[p] = before.data[p];
        auto* body = dynamic_cast<Sw8bScalor*>(s.algorithm());
        ASSERT_NE(body, nullptr);
        r.call(*body);
        for (int p = 0; p < planes; ++p)
            EXPECT_EQ(target.data[p], screened.data[p]) << "plane " << p;
    }
}

TEST(Sw8bScalor, MissingOrEmptyMatrixWritesNothing)
{
    std::mt19937 rng(3);
    Grey source(4, 8, rng);
    for (int variant = 0; variant < 3; ++variant) {
        Bitmap target(8, 16, 0, 1);
        RasterBlock in = source.block(1, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        Matrices m(0);
        QZ_Scalor s;
        if (variant == 1)
            m.set.matrix[0].width = 0;
        if (variant == 2)
            m.set.matrix[0].thresholds = nullptr;
        if (variant != 0)
            s.setDitherMatrices(m.set);
        s.selectAlgorithm(1, 1.0f, 1.0f, 1, 3, 1, 0, 0, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        EXPECT_EQ(std::vector<uint8_t>(target.data[0].size(), 0), target.data[0]) << variant;
    }
}

TEST(Sw8bScalor, FactorsAndSamplingStarts)
{
    Sw8bScalor s;
    s.setScaleFactors(1.0f, 0.999f);
    EXPECT_EQ(0, s.horizontalWhole);
    s.setScaleFactors(1.0f, 1.0f);
    EXPECT_EQ(1, s.horizontalWhole);
    s.setScaleFactors(1.0f, -3.0f);
    EXPECT_FLOAT_EQ(1e-5f, s.horizontalFactor);
    EXPECT_EQ(0, s.horizontalWhole);
}

// Target windows round up from the source; source windows map back by truncation, one pixel in
// from both ends when the axis is not enlarged.
TEST(Sw8bScalor, WindowsOfEachAxis)
{
    struct Row {
        float factor;
        int32_t targetFirst, targetEnd, sourceFirst, sourceEnd;
    } const rows[] = {
        // first 4, size 10, origin 7
        { 2.0f, 15, 35, 11, 21 }, // (15 - 7) / 2 + 7, (35 - 7) / 2 + 7
        { 1.5f, 13, 28, 11, 21 }, { 1.0f, 11, 21, 11, 20 }, // the end one before the clipped target's end
        { 0.5f, 9, 14, 10, 20 }, // (9 - 7 - 1) / 0.5 + 8, (14 - 7) / 0.5 + 6
    };
    for (const Row& r : rows) {
        RasterBlock in;
        in.originLine = 7;
        in.originPixel = 7;
        in.windowFirstLine = 4;
        in.windowLines = 10;
        in.windowFirstPixel = 4;
        in.windowPixels = 10;
        Sw8bScalor s;
        s.inputRaster = &in;
        s.setScaleFactors(r.factor, r.factor);
        s.computeTargetWindow();
        EXPECT_EQ(r.targetFirst, s.targetWindow.firstLine) << r.factor;
        EXPECT_EQ(r.targetEnd, s.targetWindow.endLine) << r.factor;
        EXPECT_EQ(r.targetFirst, s.targetWindow.firstPixel) << r.factor;
        EXPECT_EQ(r.targetEnd, s.targetWindow.endPixel) << r.factor;
        s.clippedTargetWindow = s.targetWindow;
        s.computeSourceWindow();
        EXPECT_EQ(r.sourceFirst, s.sourceWindow.firstLine) << r.factor;
        EXPECT_EQ(r.sourceEnd, s.sourceWindow.endLine) << r.factor;
        EXPECT_EQ(r.sourceFirst, s.sourceWindow.firstPixel) << r.factor;
        EXPECT_EQ(r.sourceEnd, s.sourceWindow.endPixel) << r.factor;
    }
}

// A stored pair is kept as it is; the vertical factor has no lower bound.
TEST(Sw8bScalor, FactorPairsAndGreyIntoThreePlanes)
{
    Sw8bScalor s;
    EXPECT_EQ(1, s.horizontalWhole);
    s.setScaleFactors(-2.0f, 2.5f);
    EXPECT_FLOAT_EQ(-2.0f, s.verticalFactor);
    EXPECT_EQ(2, s.horizontalWhole);
    s.horizontalWhole = 9;
    s.setScaleFactors(-2.0f, 2.5f);
    EXPECT_EQ(9, s.horizontalWhole);
    s.setScaleFactors(-2.0f, 0.0f);
    EXPECT_FLOAT_EQ(1e-5f, s.horizontalFactor);
    EXPECT_EQ(0, s.horizontalWhole);

    // A grey source screened into three planes becomes a three-plane record of its one plane;
    // into four planes it stays grey.
    uint8_t grey[4] = {}, other[4] = {};
    for (int target : { 3, 4 }) {
        RasterBlock in, out;
        in.planeLayout = 1;
        in.plane[0] = grey;
        in.plane[1] = other;
        in.plane[2] = other;
        out.planeLayout = target;
        s.inputRaster = &in;
        s.outputRaster = &out;
        s.adaptPixelTypes();
        EXPECT_EQ(target == 3 ? 0 : 1, in.planeLayout) << target;
        EXPECT_EQ(target == 3 ? grey : other, in.plane[1]) << target;
        EXPECT_EQ(target == 3 ? grey : other, in.plane[2]) << target;
    }
}

// Setting a new dither matrix set on the selector passes it to the eight-bit algorithm it
// already holds: the algorithm object stays for the next image, and it screens with the matrices
// of the latest set, not those it was made with.
TEST(Sw8bScalor, MatricesFollowTheSelector)
{
    std::vector<uint8_t> low(4, 0), high(4, 255);
    DitherMatrixSet a, b;
    a.shared = b.shared = 0;
    for (auto& m : a.matrix)
        m = { 2, 2, high.data() };
    for (auto& m : b.matrix)
        m = { 2, 2, low.data() };
    std::vector<uint8_t> line(8, 200);
    RasterBlock in;
    in.windowLines = 1;
    in.windowPixels = 8;
    in.stride = 8;
    in.planeLayout = 1;
    in.plane[0] = line.data();
    QZ_Scalor s;
    s.setDitherMatrices(a);
    s.selectAlgorithm(1, 1.0f, 1.0f, 1, 3, 0, 0, 0, nullptr, nullptr);
    ScalingAlgorithms* held = s.algorithm();
    const auto run = [&] {
        Bitmap target(1, 8, 0, 1);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        s.selectAlgorithm(1, 1.0f, 1.0f, 1, 3, 0, 0, 0, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        return target.data[0][0];
    };
    EXPECT_EQ(0x00, run()); // thresholds 255 are never below 200
    s.setDitherMatrices(b);
    EXPECT_EQ(0xFF, run());
    EXPECT_EQ(held, s.algorithm());
}

namespace {

std::vector<uint8_t> readPgm(const std::string& path, int& width, int& height)
{
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxval = 0;
    f >> magic >> width >> height >> maxval;
    f.get();
    std::vector<uint8_t> v(static_cast<size_t>(width) * static_cast<size_t>(height));
    f.read(reinterpret_cast<char*>(v.data()), static_cast<std::streamsize>(v.size()));
    if (magic != "P5" || maxval != 255 || !f)
        v.clear();
    return v;
}

} // namespace

// Grey noise written by ImageMagick, enlarged by whole factors: every target pixel takes the
// source pixel ImageMagick's -sample takes, screened against a 2 x 2 matrix anchored at the
// target's pixel 0, line 0.
TEST(Sw8bScalor, PointSamplingAgreesWithImageMagick)
{
    const std::string dir
        = (std::filesystem::temp_directory_path() / ("qelpk_sw8b_" + std::to_string(::getpid()))).string();
    std::filesystem::create_directories(dir);
    const std::string source = dir + "/in.pgm";
    ASSERT_EQ(
        0, std::system(("convert -seed 3 -size 37x11 xc: +noise Random -colorspace Gray -depth 8 " + source).c_str()));
    int width = 0, height = 0;
    std::vector<uint8_t> grey = readPgm(source, width, height);
    ASSERT_EQ(37u * 11u, grey.size());
    const uint8_t cells[4] = { 40, 200, 127, 90 };
    DitherMatrixSet matrices;
    for (auto& m : matrices.matrix)
        m = { 2, 2, cells };
    struct Row {
        int vertical, horizontal;
    } const rows[] = { { 1, 1 }, { 2, 2 }, { 2, 3 }, { 3, 1 }, { 1, 4 } };
    for (const Row& r : rows) {
        const int lines = height * r.vertical, pixels = width * r.horizontal;
        const std::string sampled = dir + "/sampled.pgm";
        const std::string command = "convert " + source + " -sample " + std::to_string(pixels) + "x"
            + std::to_string(lines) + "! -depth 8 " + sampled;
        ASSERT_EQ(0, std::system(command.c_str())) << command;
        int w = 0, h = 0;
        const std::vector<uint8_t> theirs = readPgm(sampled, w, h);
        ASSERT_EQ(pixels, w);
        ASSERT_EQ(lines, h);

        RasterBlock in;
        in.windowLines = height;
        in.windowPixels = width;
        in.stride = width;
        in.planeLayout = 1;
        in.plane[0] = grey.data();
        Bitmap target(lines, pixels, 0, 1);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor s;
        s.setDitherMatrices(matrices);
        s.selectAlgorithm(
            1, static_cast<float>(r.vertical), static_cast<float>(r.horizontal), 1, 3, 1, 0, 0, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < pixels; ++x) {
                const uint8_t value = theirs[static_cast<size_t>(y * pixels + x)];
                const int want = cells[(y % 2) * 2 + x % 2] < value ? 1 : 0;
                ASSERT_EQ(want, target.get(0, y, x))
                    << r.vertical << "x" << r.horizontal << " line " << y << " pixel " << x;
            }
    }
    std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------------------------------------
// Checkerboard ink reduction

TEST(InkReduction, CheckerboardThinsChromaticPlanesOfFourPlaneRuns)
{
    // On a white target the thinned run equals the plain run with C, M, Y ANDed with the
    // checkerboard of the target raster (0xAA on even lines, 0x55 on odd ones); K is untouched.
    const Ratio factors[] = { { 1, 1 }, { 2, 1 }, { 1, 2 } };
    std::mt19937 rng(11);
    for (int method : { 1, 2 })
        for (const Ratio& v : factors)
            for (const Ratio& h : factors)
                for (int mode : { 0, 1, 2, 4, 5 })
                    for (int shifted = 0; shifted < 2; ++shifted)
                        for (int originLine : { 0, 1 }) {
                            if (method == 2 && (mode > 2 || v.num > v.den))
                                continue; // black pixel conservation draws modes 0 to 2; its own stepping
                            Bitmap source(9, 37, shifted ? 3 : 0, 4);
                            source.randomize(rng);
                            Bitmap results[2] = { Bitmap(24, 90, shifted ? 5 : 0, 4), Bitmap(24, 90, shifted ? 5 : 0, 4) };
                            for (int ink = 0; ink < 2; ++ink) {
                                RasterBlock in = source.block(4, originLine, 3, 0, 0);
                                in.horizontalFactor = h.value();
                                RasterBlock out = results[ink].block(4, 0, 0, 0, 0);
                                QZ_Scalor s;
                                s.selectAlgorithm(4, v.value(), h.value(), method, 3, static_cast<uint8_t>(mode), 6,
                                    ink, nullptr, nullptr);
                                s.setInputBuffer(&in);
                                s.setOutputBuffer(&out);
                                s.forwardParameters(nullptr);
                            }
                            int misses = 0;
                            std::string first;
                            for (int y = 0; y < results[0].lines; ++y)
                                for (int x = 0; x < results[0].pixels; ++x)
                                    for (int p = 0; p < 4; ++p) {
                                        // The mask is fixed to the bytes of the target plane.
                                        const int bit = results[0].bitOffset + x;
                                        const int keep = p == 3 || ((bit + y) % 2 == 0);
                                        // Black pixel conservation with a horizontal factor groups
                                        // in 1/4096 steps under the checkerboard: only the mask is
                                        // checked there.
                                        const bool ownSteps = method == 2 && h.num != h.den;
                                        const int want = ownSteps ? results[1].get(p, y, x) & keep
                                                                  : results[0].get(p, y, x) & keep;
                                        if (want != results[1].get(p, y, x) && misses++ == 0)
                                            first = " line " + std::to_string(y) + " pixel " + std::to_string(x)
                                                + " plane " + std::to_string(p);
                                    }
                            EXPECT_EQ(0, misses) << "method " << method << " v " << name(v) << " h " << name(h)
                                                 << " mode " << mode << (shifted ? " shifted" : "") << " origin line "
                                                 << originLine << first;
                        }
}

TEST(InkReduction, CheckerboardLinesStepInFixedPoint)
{
    // Subsampling under the checkerboard, window at the block's origin: target pixel j of a C, M
    // or Y line takes source pixel floor(j x pixelInverse / 4096) where the mask keeps it (at 0.7
    // pixel 7 is source pixel 9, where 7 / 0.7 would give 10); K follows the plain kernels.
    std::mt19937 rng(21);
    for (float h : { 0.7f, 1.3f, 0.37f, 2.6f })
        for (int mode : { 0, 1, 2 }) {
            Bitmap source(2, 37, 0, 4), target(2, 120, 0, 4);
            source.randomize(rng);
            RasterBlock in = source.block(4, 0, 0, 0, 0);
            in.horizontalFactor = h;
            RasterBlock out = target.block(4, 0, 0, 0, 0);
            QZ_Scalor s;
            s.selectAlgorithm(4, 1.0f, h, 1, 3, static_cast<uint8_t>(mode), 0, 1, nullptr, nullptr);
            s.setInputBuffer(&in);
            s.setOutputBuffer(&out);
            s.forwardParameters(nullptr);
            const int32_t inverse = dynamic_cast<Sw1bScalor&>(*s.algorithm()).pixelInverse;
            ScaleWindow w;
            s.getClippedTargetWindow(w);
            ASSERT_EQ(0, w.firstPixel);
            for (int y = 0; y < 2; ++y)
                for (int j = 0; j < w.endPixel; ++j) {
                    const int sp = static_cast<int>(int64_t { j } * inverse / 4096);
                    if (sp >= source.pixels)
                        continue;
                    const int keep = (j + y) % 2 == 0;
                    for (int p = 0; p < 3; ++p)
                        ASSERT_EQ(source.get(p, y, sp) & keep, target.get(p, y, j))
                            << "h " << h << " mode " << mode << " plane " << p << " line " << y << " pixel " << j;
                }
        }
}

// Replace under the checkerboard on an inked target: the pixels of C, M, Y that the mask removes
// become 0 (not the target's old ink); K is replaced whole; outside the span nothing changes.
// The span is where the plain run gives the same result on a white and on a black target.
TEST(InkReduction, ReplaceClearsThinnedPixelsAndKeepsTheRest)
{
    const Ratio factors[] = { { 1, 1 }, { 2, 1 }, { 1, 2 }, { 3, 2 } };
    std::mt19937 rng(21);
    for (const Ratio& v : factors)
        for (const Ratio& h : factors)
            for (int mode : { 1, 5 })
                for (int shifted = 0; shifted < 2; ++shifted)
                    for (int originLine : { 0, 1 }) {
                        Bitmap source(9, 37, shifted ? 3 : 0, 4);
                        source.randomize(rng);
                        const int offset = shifted ? 5 : 0;
                        Bitmap white(24, 90, offset, 4), black(24, 90, offset, 4), inked(24, 90, offset, 4);
                        for (int p = 0; p < 4; ++p)
                            std::fill(black.data[p].begin(), black.data[p].end(), 0xFF);
                        inked.randomize(rng);
                        const Bitmap before = inked;
                        Bitmap* runs[3] = { &white, &black, &inked };
                        for (int r = 0; r < 3; ++r) {
                            RasterBlock in = source.block(4, originLine, 3, 0, 0);
                            in.horizontalFactor = h.value();
                            RasterBlock out = runs[r]->block(4, 0, 0, 0, 0);
                            QZ_Scalor s;
                            s.selectAlgorithm(4, v.value(), h.value(), 1, 3, static_cast<uint8_t>(mode), 6,
                                r == 2 ? 1 : 0, nullptr, nullptr);
                            s.setInputBuffer(&in);
                            s.setOutputBuffer(&out);
                            s.forwardParameters(nullptr);
                        }
                        int misses = 0, inside = 0;
                        std::string first;
                        for (int y = 0; y < inked.lines; ++y)
                            for (int x = 0; x < inked.pixels; ++x)
                                for (int p = 0; p < 4; ++p) {
                                    const int w = white.get(p, y, x);
                                    const bool span = w == black.get(p, y, x);
                                    const int keep = p == 3 || ((inked.bitOffset + x + y) % 2 == 0);
                                    inside += span ? 1 : 0;
                                    const int want = span ? (w & keep) : before.get(p, y, x);
                                    if (want != inked.get(p, y, x) && misses++ == 0)
                                        first = " line " + std::to_string(y) + " pixel " + std::to_string(x) + " plane "
                                            + std::to_string(p);
                                }
                        EXPECT_GT(inside, 0);
                        EXPECT_EQ(0, misses) << "v " << name(v) << " h " << name(h) << " mode " << mode
                                             << (shifted ? " shifted" : "") << " origin line " << originLine << first;
                    }
}

TEST(InkReduction, OnlyFourPlaneSourceAndTarget)
{
    for (int sourceLayout : { 2, 3 }) {
        const int targetLayout = sourceLayout == 2 ? 4 : 3;
        Bitmap source(2, 16, 0, planesOf(sourceLayout)), target(2, 16, 0, planesOf(targetLayout));
        for (auto& d : source.data)
            std::fill(d.begin(), d.end(), 0xFF);
        RasterBlock in = source.block(sourceLayout, 0, 0, 0, 0);
        RasterBlock out = target.block(targetLayout, 0, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(sourceLayout, 1.0f, 1.0f, 1, 3, 1, 0, 1, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        const int plane = targetLayout == 4 ? 3 : 0;
        EXPECT_EQ(0xFF, target.data[plane][0]) << sourceLayout;
        EXPECT_EQ(0xFF, target.data[plane][static_cast<size_t>(target.stride)]) << sourceLayout;
    }
}

// ------------------------------------------------------------------------------------------
// Error diffusion

#include "scaling/ErrorDiffuser.h"

TEST(ErrorDiffuser, FullAndEmptyLinesLeaveNoError)
{
    for (uint32_t mode : { 2u, 3u }) {
        ErrorDiffuser d(mode);
        std::vector<uint8_t> memory(1024);
        uint32_t used = 0;
        d.setWidth(21);
        d.layOut(memory.data(), used);
        d.setBitOffset(3);
        for (uint8_t level : { uint8_t { 255 }, uint8_t { 0 }, uint8_t { 255 } }) {
            const std::vector<uint8_t> grey(21, level);
            std::vector<uint8_t> target(4, 0x5A);
            d.diffuseLine(grey.data(), target.data());
            for (int i = 0; i < 32; ++i) {
                const int bit = (target[static_cast<size_t>(i / 8)] >> (7 - i % 8)) & 1;
                const int before = (0x5A >> (7 - i % 8)) & 1;
                EXPECT_EQ(i >= 3 && i < 24 ? (level ? 1 : 0) : before, bit) << mode << " " << i;
            }
        }
    }
}

TEST(ErrorDiffuser, ThresholdsAndFloydSteinbergShares)
{
    struct Row {
        uint32_t mode;
        uint8_t grey;
        int ink;
    } const rows[] = { { 2, 127, 0 }, { 3, 127, 1 }, { 2, 128, 1 }, { 3, 128, 1 }, { 2, 64, 0 } };
    for (const Row& r : rows) {
        ErrorDiffuser d(r.mode);
        std::vector<uint8_t> memory(256);
        uint32_t used = 0;
        d.setWidth(1);
        d.layOut(memory.data(), used);
        const uint8_t grey[1] = { r.grey };
        uint8_t target[1] = { 0 };
        d.diffuseLine(grey, target);
        EXPECT_EQ(r.ink, target[0] >> 7) << r.mode << " " << int(r.grey);
    }
    // Grey 64 then 0: pixel 0 passes 20 steps below and 28 to the right; pixel 1 passes 5.25 of
    // those 28 below-left. The next line's pixel 0 thus starts 25.25 steps up: grey 102 inks it
    // (127.25 > 127), grey 101 does not.
    for (uint8_t next : { uint8_t { 102 }, uint8_t { 101 } }) {
        ErrorDiffuser d(2);
        std::vector<uint8_t> memory(256);
        uint32_t used = 0;
        d.setWidth(2);
        d.layOut(memory.data(), used);
        const uint8_t first[2] = { 64, 0 };
        uint8_t target[1] = { 0 };
        d.diffuseLine(first, target);
        EXPECT_EQ(0, target[0]);
        const uint8_t second[2] = { next, 0 };
        d.diffuseLine(second, target);
        EXPECT_EQ(next == 102 ? 1 : 0, target[0] >> 7) << int(next);
    }
}

TEST(ErrorDiffuser, RandomSplitStaysBoundedAndRepeatsWithTheSeed)
{
    ErrorDiffuser::seedRandom(1234);
    uint32_t first[8];
    for (auto& v : first)
        v = ErrorDiffuser::drawRandom();
    ErrorDiffuser::seedRandom(1234);
    for (uint32_t v : first)
        EXPECT_EQ(v, ErrorDiffuser::drawRandom());
    // Average ink follows the grey level.
    ErrorDiffuser d(3);
    std::vector<uint8_t> memory(4096);
    uint32_t used = 0;
    d.setWidth(200);
    d.layOut(memory.data(), used);
    const std::vector<uint8_t> grey(200, 64);
    int ink = 0;
    std::vector<uint8_t> target(25);
    for (int line = 0; line < 50; ++line) {
        d.diffuseLine(grey.data(), target.data());
        for (uint8_t b : target)
            ink += __builtin_popcount(b);
    }
    EXPECT_NEAR(64.0 / 255.0, ink / 10000.0, 0.03);
}

// Mode 3 clamps the value passed to the right to -1024..1023, so errors carried in from above,
// however large, leave shares below within a pixel's range instead of growing the 16-bit lines
// until they wrap.
TEST(ErrorDiffuser, RandomModeClampsLargeCarriedErrors)
{
    for (const int16_t carried : { int16_t { 30000 }, int16_t { -30000 } }) {
        ErrorDiffuser d(3);
        alignas(4) uint8_t memory[64] = {};
        uint32_t used = 0;
        d.setWidth(4);
        d.layOut(memory, used);
        ASSERT_EQ(36u, used); // three lines of (2 x 4 + 4) bytes
        // Cells carried into pixels 1 and 2 of the line (one margin cell before pixel 0).
        for (int i : { 1, 2 })
            std::memcpy(memory + 2 + 2 * i, &carried, 2);
        const uint8_t grey[4] = { 0, 0, 0, 0 };
        uint8_t target[1] = { 0 };
        d.diffuseLine(grey, target);
        // The line for the next line's pixels is the second one; its shares stay within one
        // pixel's clamped value after the threshold.
        for (int i = -1; i <= 4; ++i) {
            int16_t below = 0;
            std::memcpy(&below, memory + 12 + 2 + 2 * i, 2);
            EXPECT_GE(below, -1279) << carried << " cell " << i;
            EXPECT_LE(below, 1023) << carried << " cell " << i;
        }
    }
}

// ------------------------------------------------------------------------------------------
// Area mapping

#include "scaling/AreaMapTables.h"
#include "scaling/AreaMapping.h"

TEST(AreaMapping, PeriodsAndWeightTables)
{
    struct Row {
        float factor;
        int32_t span, s, t;
        std::vector<uint16_t> cells;
    } const rows[] = {
        { 0.5f, 3, 2, 1, { 2, 1, 1, 0 } },
        { 0.75f, 3, 4, 3, { 2, 3, 1, 0, 2, 2, 2, 0, 2, 1, 3, 0 } },
        { 0.4f, 4, 5, 2, { 3, 2, 2, 1, 0, 3, 1, 2, 2, 0 } },
        { 0.6f, 3, 5, 3, { 2, 3, 2, 0, 3, 1, 3, 1, 2, 2, 3, 0 } },
        { 0.3996f, 4, 5, 2, {} },
        { 0.001f, 101, 100, 1, {} },
        { 0.333f, 5, 1000, 333, {} },
    };
    for (const Row& r : rows) {
        AreaMapping a;
        a.setScaleFactors(r.factor, r.factor);
        EXPECT_EQ(r.span, a.lines.span) << r.factor;
        EXPECT_EQ(r.s, a.lines.sourcePeriod) << r.factor;
        EXPECT_EQ(r.t, a.lines.targetPeriod) << r.factor;
        if (!r.cells.empty()) {
            EXPECT_EQ(r.cells, a.lines.table) << r.factor;
        }
        for (int32_t k = 0; k < a.lines.targetPeriod; ++k) {
            const uint16_t* entry = a.lines.table.data() + k * (a.lines.span + 1);
            int sum = 0;
            for (int j = 1; j <= entry[0]; ++j)
                sum += entry[j];
            ASSERT_EQ(a.lines.sourcePeriod, sum) << r.factor << " entry " << k;
        }
    }
    AreaMapping a;
    a.setScaleFactors(0.001f, 0.5f);
    EXPECT_EQ(41, a.verticalFixed);
    EXPECT_EQ(200, a.area); // 100 x 2
    EXPECT_EQ(2u, gcd(4, 6));
    EXPECT_EQ(250u, gcd(250, 750));
}

namespace {

// Area-maps a bilevel image band by band (Floyd-Steinberg, deterministic) and returns the target.
std::vector<uint8_t> areaMap(const Bitmap& image, float factor, const std::vector<int>& bands, int mode = 1)
{
    const int targetLines = static_cast<int>(image.lines * factor) + 2;
    const int targetPixels = static_cast<int>(image.pixels * factor) + 2;
    Bitmap target(targetLines, targetPixels, 0, 1);
    std::vector<uint8_t> memory(64);
    QZ_Scalor s;
    s.selectAlgorithm(2, factor, factor, 5, 2, 1, 0, 0, nullptr, memory.data());
    EXPECT_EQ(QZ_Scalor::AreaMap, s.algorithmCode());
    s.algorithm()->blitter.mergeMode = static_cast<uint8_t>(mode); // the selector would leave area mapping
    int first = 0;
    for (int lines : bands) {
        Bitmap band = image;
        RasterBlock in = band.block(2, 0, 0, 0, 0);
        in.windowFirstLine = first;
        in.windowLines = lines;
        in.plane[0] = band.data[0].data() + first * band.stride;
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        first += lines;
    }
    return target.data[0];
}

} // namespace

TEST(AreaMapping, TargetWindowEndsWhereTheSourceReaches)
{
    // 0.75: S 4, T 3, entries (2; 3, 1), (2; 2, 2), (2; 1, 3). Source index 5 only begins target
    // index 3, so a block of 5 lines and pixels covers target lines and pixels 0 to 2; 8 reach 6.
    std::vector<uint8_t> memory(64);
    struct Row {
        int lines, pixels, originLine;
        ScaleWindow want;
    } const rows[] = {
        { 5, 5, 0, { 0, 0, 3, 3 } },
        { 8, 4, 0, { 0, 0, 6, 3 } },
        { 1, 6, 0, { 0, 0, 1, 4 } }, // an end line of 0 counts as 1
        { 5, 5, 10, { 10, 0, 13, 3 } },
    };
    for (const Row& r : rows) {
        Bitmap image(r.lines, r.pixels, 0, 1);
        RasterBlock in = image.block(2, r.originLine, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(2, 0.75f, 0.75f, 5, 2, 1, 0, 0, nullptr, memory.data());
        ASSERT_EQ(QZ_Scalor::AreaMap, s.algorithmCode());
        s.setInputBuffer(&in);
        ScaleWindow w;
        s.computeTargetWindow(w);
        EXPECT_EQ(r.want.firstLine, w.firstLine) << r.lines << "x" << r.pixels;
        EXPECT_EQ(r.want.firstPixel, w.firstPixel) << r.lines << "x" << r.pixels;
        EXPECT_EQ(r.want.endLine, w.endLine) << r.lines << "x" << r.pixels;
        EXPECT_EQ(r.want.endPixel, w.endPixel) << r.lines << "x" << r.pixels;
    }
}

TEST(AreaMapping, CoverageBecomesInkAndBandsDoNotMatter)
{
    std::mt19937 rng(21);
    Bitmap image(24, 40, 0, 1);
    for (int y = 0; y < image.lines; ++y)
        for (int x = 0; x < image.pixels; ++x)
            image.set(0, y, x, y < 8 ? 1 : y < 16 ? 0 : static_cast<int>(rng() % 2));
    for (float factor : { 0.5f, 0.75f, 0.4f, 0.6f, 0.333f }) {
        const std::vector<uint8_t> whole = areaMap(image, factor, { 24 });
        // Full and empty areas stay full and empty (away from the partial edges).
        const int stride = static_cast<int>(image.pixels * factor) + 2;
        const int bytes = (stride + 7) / 8 + 1;
        const int fullLines = static_cast<int>(8 * factor) - 1;
        for (int y = 0; y < fullLines; ++y)
            EXPECT_EQ(0xFF, whole[static_cast<size_t>(y * bytes)]) << factor << " line " << y;
        for (int y = static_cast<int>(8 * factor) + 2; y < static_cast<int>(16 * factor) - 1; ++y)
            EXPECT_EQ(0x00, whole[static_cast<size_t>(y * bytes)]) << factor << " line " << y;
        for (const std::vector<int>& bands :
            { std::vector<int> { 1, 1, 1, 21 }, std::vector<int> { 3, 3, 3, 3, 3, 3, 3, 3 }, std::vector<int> { 7, 7, 10 },
                std::vector<int> { 5, 19 } })
            EXPECT_EQ(whole, areaMap(image, factor, bands)) << factor << " bands of " << bands[0];
    }
    // Merge mode 4 draws nothing.
    const std::vector<uint8_t> none = areaMap(image, 0.5f, { 24 }, 4);
    EXPECT_EQ(std::vector<uint8_t>(none.size(), 0), none);
}

// Factors that round to 1.0 in thousandths copy the block unscaled; a mapper whose diffuser was
// released writes nothing until it is prepared again.
TEST(AreaMapping, UnitPeriodsCopyAndAReleasedMapperWritesNothing)
{
    std::mt19937 rng(5);
    Bitmap image(16, 40, 0, 1);
    image.randomize(rng);
    std::vector<uint8_t> memory(64);
    {
        Bitmap target(16, 40, 0, 1);
        RasterBlock in = image.block(2, 0, 0, 0, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(2, 0.9996f, 0.9996f, 5, 2, 1, 0, 0, nullptr, memory.data());
        ASSERT_EQ(QZ_Scalor::AreaMap, s.algorithmCode());
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(image.get(0, y, x), target.get(0, y, x)) << "line " << y << " pixel " << x;
    }
    for (int prepared = 0; prepared < 2; ++prepared) {
        Bitmap black(16, 40, 0, 1);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 40; ++x)
                black.set(0, y, x, 1);
        Bitmap target(8, 20, 0, 1);
        RasterBlock in = black.block(2, 0, 0, 0, 0);
        RasterBlock out = target.block(2, 0, 0, 0, 0);
        QZ_Scalor s;
        s.selectAlgorithm(2, 0.5f, 0.5f, 5, 2, 1, 0, 0, nullptr, memory.data());
        s.releaseResources();
        if (prepared)
            s.algorithm()->prepareMapping();
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        EXPECT_EQ(prepared ? 1 : 0, target.get(0, 3, 5)) << prepared;
    }
}

// The ink of an area-mapped image follows the source's coverage: stripes of 1/8 to 7/8 ink,
// reduced by ratios with and without whole periods, keep their share of ink within a few
// hundredths away from the stripe edges.
TEST(AreaMapping, InkFollowsTheCoveredArea)
{
    const int lines = 200, pixels = 280, stripe = 40;
    Bitmap image(lines, pixels, 0, 1);
    std::mt19937 rng(8);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < pixels; ++x)
            image.set(0, y, x, static_cast<int>(rng() % 8) < x / stripe + 1 ? 1 : 0);
    for (float factor : { 0.5f, 0.75f, 0.4f, 0.6f, 0.333f, 0.25f }) {
        const std::vector<uint8_t> target = areaMap(image, factor, { 64, 64, 72 });
        const int targetPixels = static_cast<int>(pixels * factor) + 2;
        const int bytes = (targetPixels + 7) / 8 + 1;
        const int targetLines = static_cast<int>(lines * factor);
        for (int k = 0; k < pixels / stripe; ++k) {
            const int x0 = static_cast<int>(std::ceil((k * stripe + 4) * factor));
            const int x1 = static_cast<int>((k * stripe + stripe - 4) * factor);
            int ink = 0, count = 0;
            for (int y = 2; y < targetLines - 2; ++y)
                for (int x = x0; x < x1; ++x, ++count)
                    ink += (target[static_cast<size_t>(y * bytes + x / 8)] >> (7 - x % 8)) & 1;
            EXPECT_NEAR((k + 1) / 8.0, double(ink) / count, 0.035) << "factor " << factor << " stripe " << k;
        }
    }
}

// ------------------------------------------------------------------------------------------
// Memory limits of image-processing components

#include "framework/ParameterSet.h"
#include "image/QZ_C_Merger.h"
#include "scaling/ImageProcessorPool.h"

TEST(ImageProcessorPool, HandsTheLimitsToTheMemoryReceiver)
{
    EXPECT_EQ(1190000, ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>()));
    // A component without a memory receiver.
    PtrOf<CBA_IBase> set;
    set.assign(static_cast<IParameterSet*>(ParameterSet::create()));
    EXPECT_EQ(0, ImageProcessorPool::configureProcessor(set));
    // The merger answers twice the pixels per line it was given.
    PtrOf<CBA_IBase> merger;
    ASSERT_EQ(1, QZ_C_Merger::CreateInstance(QZ_C_Merger::classId(), QZ_I_Merger::iid(), merger));
    EXPECT_EQ(43200, ImageProcessorPool::configureProcessor(merger));
}

namespace {

// Says it offers every interface, memory receiver included, and hands back nothing.
class HollowComponent : public CBA_IBase {
public:
    int32_t AddRef() override { return ++references; }
    int32_t Release() override { return --references; }
    int QueryInterface(const CBA_UUID&, PtrOf<CBA_IBase>& out) override
    {
        out.release();
        return 1;
    }
    int GetInterfaceCount() override { return 0; }
    void GetInterfaceIds(CBA_UUID*) override { }
    const char* GetInterfaceName(int) override { return ""; }

    int32_t references { 0 };
};

} // namespace

TEST(ImageProcessorPool, AReceiverOfferedButHandedBackEmptyThrowsNullObject)
{
    HollowComponent hollow;
    EXPECT_THROW(ImageProcessorPool::configureProcessor(PtrOf<CBA_IBase>(&hollow)), CBA_NullObject);
    EXPECT_EQ(0, hollow.references);
}

TEST(InkReduction, FourPlaneStripsOf71000PixelsAreThinnedToTheEnd)
{
    // Strips wider than the built-in 2,708-byte line copies (21,664 pixels): the scratch lines
    // follow the strip width, the paint mode's unthinned copies included.
    const int width = 71000;
    Bitmap source(2, width, 0, 4), target(2, width, 0, 4);
    for (auto& d : source.data)
        std::fill(d.begin(), d.end(), 0xFF);
    for (int mode : { 1, 2 }) {
        for (auto& d : target.data)
            std::fill(d.begin(), d.end(), 0);
        RasterBlock in = source.block(4, 0, 0, 0, 0);
        RasterBlock out = target.block(4, 0, 0, 0, 0);
        QZ_Scalor s;
        s.setMaxStripWidth(width);
        s.selectAlgorithm(4, 1.0f, 1.0f, 1, 3, static_cast<uint8_t>(mode), 0, 1, nullptr, nullptr);
        s.setInputBuffer(&in);
        s.setOutputBuffer(&out);
        s.forwardParameters(nullptr);
        for (int x : { 0, 1, 21663, 21664, 21665, 70998, 70999 })
            for (int y = 0; y < 2; ++y) {
                EXPECT_EQ((x + y) % 2 == 0 ? 1 : 0, target.get(0, y, x)) << mode << " " << x;
                EXPECT_EQ(1, target.get(3, y, x)) << mode << " " << x;
            }
    }
}

TEST(BlackPixelConservation, ReplaceAcrossTargetLines)
{
    // Vertical 0.5 with the horizontal factor 1: target line 0 takes source lines 0 and 1, target
    // line 1 lines 2 and 3. On a black target the first source line of a target line replaces its span
    // (a white line clears it), the later ones only add ink.
    BpcRun run(5, 16, 0, 0, 2, 2);
    for (auto& d : run.target.data)
        std::fill(d.begin(), d.end(), 0xFF);
    run.source.set(0, 2, 3, 1);
    run.source.set(0, 3, 5, 1);
    run.run(2, 2, { 1, 2 }, { 1, 1 }, 1);
    for (int x = 0; x < 16; ++x) {
        EXPECT_EQ(0, run.target.get(0, 0, x)) << x;
        EXPECT_EQ(x == 3 || x == 5 ? 1 : 0, run.target.get(0, 1, x)) << x;
    }
}

// A target window clipped far into the line: the source window starts thousands of pixels into
// its line, and the clipped run gives the same pixels as the whole run there. (Ratios whose groups
// do not depend on the bit phase: at 1/3 or 3/4 a clipped start leaves the table path and groups
// by the stepping.)
TEST(BlackPixelConservation, WindowsFarIntoTheLineReadTheirOwnBytes)
{
    const Ratio horizontals[] = { { 1, 2 }, { 1, 4 }, { 2, 1 } };
    for (const Ratio& h : horizontals)
        for (int mode : { 0, 1 })
            for (int clip : { 1100, 2049, 3001 }) {
                std::mt19937 rng(static_cast<uint32_t>(clip));
                BpcRun whole(3, 6400, 0, 0, 2, 2), clipped(3, 6400, 0, 0, 2, 2);
                for (auto& b : whole.source.data[0])
                    b = static_cast<uint8_t>(rng() % 5 == 0 ? rng() : 0);
                clipped.source.data[0] = whole.source.data[0];
                whole.run(2, 2, { 1, 1 }, h, mode);
                RasterBlock in = clipped.source.block(2, 0, 0, 0, 0);
                in.horizontalFactor = h.value();
                RasterBlock out = clipped.target.block(2, 0, 0, 0, clip);
                clipped.scalor.selectAlgorithm(
                    2, 1.0f, h.value(), 2, 3, static_cast<uint8_t>(mode), 0, 0, nullptr, nullptr);
                clipped.scalor.setInputBuffer(&in);
                clipped.scalor.setOutputBuffer(&out);
                clipped.scalor.forwardParameters(nullptr);
                const int end = 6400 * h.num / h.den;
                int misses = 0, firstMiss = -1;
                for (int y = 0; y < 3; ++y)
                    for (int x = clip; x < end; ++x)
                        if (whole.target.get(0, y, x) != clipped.target.get(0, y, x) && misses++ == 0)
                            firstMiss = x;
                EXPECT_EQ(0, misses) << name(h) << " mode " << mode << " clip " << clip << " first at " << firstMiss;
            }
}

// Which source pixel each target pixel samples when the window starts at target pixel 3. Reducing
// by 0.8 (x = 3.75): replace keeps the fraction of x (3, 5, 6, 7, 8, 10), OR drops it (3, 4, 5, 6,
// 8, 9). Enlarging by 1.5 (x = 2): the truncated 20-bit step reaches whole positions a little
// late (3 again at 4.0). One inked source pixel at a time shows where it lands.
TEST(Sw8bScalor, SamplesKeepOrDropTheStartFraction)
{
    std::vector<uint8_t> zeros(4 * 4, 0);
    DitherMatrixSet matrices;
    matrices.shared = 0;
    for (auto& m : matrices.matrix)
        m = { 4, 4, zeros.data() };
    struct Row {
        int mode;
        float factor;
        std::vector<int> samples; // source pixel of target pixels 3, 4, ...
    } const rows[] = { { 1, 0.8f, { 3, 5, 6, 7, 8, 10, 11, 12 } }, { 0, 0.8f, { 3, 4, 5, 6, 8, 9, 10, 11 } },
        { 1, 1.5f, { 2, 2, 3, 4, 4, 5, 6, 6 } }, { 0, 1.5f, { 2, 2, 3, 4, 4, 5, 6, 6 } },
        { 1, 0.6f, { 5, 6, 8, 10, 11, 13, 15, 16 } }, { 1, 3.0f, { 1, 1, 1, 2, 2, 2, 3, 3 } } };
    for (const Row& r : rows)
        for (int inked = 0; inked < 14; ++inked) {
            std::vector<uint8_t> line(20, 0);
            line[static_cast<size_t>(inked)] = 200;
            RasterBlock in;
            in.windowLines = 1;
            in.windowPixels = 20;
            in.stride = 20;
            in.planeLayout = 1;
            for (auto& p : in.plane)
                p = line.data();
            Bitmap target(1, 16, 0, 1);
            RasterBlock out = target.block(2, 0, 0, 0, 3);
            out.windowPixels = 8;
            QZ_Scalor s;
            s.setDitherMatrices(matrices);
            s.selectAlgorithm(1, 1.0f, r.factor, 1, 3, static_cast<uint8_t>(r.mode), 0, 0, nullptr, nullptr);
            s.setInputBuffer(&in);
            s.setOutputBuffer(&out);
            s.forwardParameters(nullptr);
            for (int k = 0; k < 8; ++k)
                EXPECT_EQ(r.samples[static_cast<size_t>(k)] == inked ? 1 : 0, target.get(0, 0, 3 + k))
                    << "mode " << r.mode << " factor " << r.factor << " source pixel " << inked << " target pixel "
                    << 3 + k;
        }
}

// Paint mode under the checkerboard decides where to paint by the unthinned source: on an inked
// target a cyan-only source clears the pixels the checkerboard removes from C (all four planes
// take the thinned source there) instead of leaving the target's ink.
TEST(InkReduction, PaintDecidesByTheUnthinnedSource)
{
    const Ratio factors[] = { { 1, 1 }, { 2, 1 }, { 1, 2 } };
    for (int method : { 1, 2 })
        for (const Ratio& v : factors)
            for (const Ratio& h : factors)
                for (int shifted = 0; shifted < 2; ++shifted) {
                    if (method == 2 && v.num > v.den)
                        continue;
                    Bitmap source(8, 32, shifted ? 3 : 0, 4), target(24, 80, shifted ? 5 : 0, 4);
                    std::fill(source.data[0].begin(), source.data[0].end(), 0xFF);
                    for (auto& d : target.data)
                        std::fill(d.begin(), d.end(), 0xFF);
                    RasterBlock in = source.block(4, 0, 0, 0, 0);
                    in.horizontalFactor = h.value();
                    RasterBlock out = target.block(4, 0, 0, 0, 0);
                    QZ_Scalor s;
                    s.selectAlgorithm(4, v.value(), h.value(), method, 3, 2, 0, 1, nullptr, nullptr);
                    s.setInputBuffer(&in);
                    s.setOutputBuffer(&out);
                    s.forwardParameters(nullptr);
                    const int lines = 8 * v.num / v.den, pixels = 32 * h.num / h.den;
                    int misses = 0;
                    std::string first;
                    for (int y = 0; y < lines; ++y)
                        for (int x = 0; x < pixels; ++x)
                            for (int p = 0; p < 4; ++p) {
                                const int keep = (target.bitOffset + x + y) % 2 == 0;
                                const int want = p == 0 ? keep : 0;
                                if (target.get(p, y, x) != want && misses++ == 0)
                                    first = " line " + std::to_string(y) + " pixel " + std::to_string(x) + " plane "
                                        + std::to_string(p);
                            }
                    EXPECT_EQ(0, misses) << "method " << method << " v " << name(v) << " h " << name(h)
                                         << (shifted ? " shifted" : "") << first;
                }
}
