// The area-map scaler driven through the scaling component band by band, against a per-pixel
// model of area averaging (every output pixel the mean of the input area it covers, the image's
// edges normalised by the weight they cover) and against netpbm's pamscale.
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "framework/RasterBuffer.h"
#include "scaling/QZ_C_ImageScaler.h"
#include "scaling/ScalerAreaMap.h"
#include "support/ScalerParameters.h"
#include "support/FailingAllocations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Format {
    const char* name;
    int kind, planes, bits, layout;
};

const Format kGrey { "grey", 11, 1, 8, 1 };
const Format kBilevel { "bilevel", 12, 1, 1, 1 };
const Format kRgb { "rgb", 1, 3, 8, 1 };
const Format kPlanar { "four planes", 4, 4, 8, 2 };
const Format kPlanarBits { "three 1-bit planes", 3, 3, 1, 2 };

// value[plane][line * pixels + pixel], 0 ... 255 (0 or 255 for 1-bit formats).
struct Image {
    int lines, pixels;
    std::vector<std::vector<uint8_t>> value;
};

Image randomImage(const Format& f, int lines, int pixels, uint32_t seed)
{
    std::mt19937 rng(seed);
    Image im { lines, pixels, {} };
    im.value.assign(static_cast<size_t>(f.planes), std::vector<uint8_t>(static_cast<size_t>(lines * pixels)));
    for (auto& plane : im.value)
        for (auto& v : plane)
            v = f.bits == 1 ? ((rng() & 1) ? 255 : 0) : static_cast<uint8_t>(rng());
    return im;
}

int planeBytes(const Format& f, int pixels)
{
    const int perPlane = f.bits == 1 ? (pixels * (f.layout == 1 ? f.planes : 1) + 7) / 8
                                     : pixels * (f.layout == 1 ? f.planes : 1);
    return (perPlane + 3) / 4 * 4;
}

PtrOf<IRasterBuffer> band(const Format& f, const Image& im, int y, int lines, int flags)
{
    const int bpl = planeBytes(f, im.pixels) * (f.layout == 2 ? f.planes : 1);
    PtrOf<IRasterBuffer> b;
    RasterBuffer::create(b, f.kind, lines, f.planes, f.bits, im.pixels, bpl, f.layout);
    std::memset(b->GetData(), 0xA5, static_cast<size_t>(b->GetLength())); // padding that would show
    for (int j = 0; j < lines; ++j) {
        uint8_t* line = b->GetData() + j * bpl;
        for (int k = 0; k < f.planes; ++k)
            for (int x = 0; x < im.pixels; ++x) {
                const uint8_t v = im.value[static_cast<size_t>(k)][static_cast<size_t>((y + j) * im.pixels + x)];
                const int slot = f.layout == 1 ? x * f.planes + k : x;
                uint8_t* base = f.layout == 1 ? line : line + k * planeBytes(f, im.pixels);
                if (f.bits == 8) {
                    base[slot] = v;
                } else {
                    const uint8_t bit = static_cast<uint8_t>(0x80 >> (slot % 8));
                    base[slot / 8] = static_cast<uint8_t>(v ? (base[slot / 8] | bit) : (base[slot / 8] & ~bit));
                }
            }
    }
    b->SetPosition(0, y);
    b->SetState(flags);
    return b;
}

// floor(s / area) through the 32-bit reciprocal, as the scaler divides.
uint32_t divided(uint64_t s, uint64_t area) { return static_cast<uint32_t>((s * ((0xFFFFFFFFull + area) / area)) >> 32); }

struct Ratio {
    uint64_t n, d; // output units per input units
};

uint64_t overlap(int i, int o, Ratio r, int inCount)
{
    const uint64_t lo = std::max(i * r.n, o * r.d);
    const uint64_t hi = std::min({ (i + 1) * r.n, (o + 1) * r.d, inCount * r.n });
    return hi > lo ? hi - lo : 0;
}

int outCount(int inCount, Ratio r) { return static_cast<int>((inCount * r.n + r.d - 1) / r.d); }

// The model: each output pixel is the sum of its input pixels weighted by their overlap, over the
// weight it covers.
Image reference(const Image& im, Ratio lines, Ratio pixels)
{
    Image out { outCount(im.lines, lines), outCount(im.pixels, pixels), {} };
    for (const auto& plane : im.value) {
        std::vector<uint8_t> o(static_cast<size_t>(out.lines * out.pixels));
        for (int y = 0; y < out.lines; ++y)
            for (int x = 0; x < out.pixels; ++x) {
                uint64_t s = 0, wl = 0, wp = 0;
                for (int i = 0; i < im.lines; ++i) {
                    const uint64_t a = overlap(i, y, lines, im.lines);
                    wl += a;
                    for (int j = 0; a && j < im.pixels; ++j)
                        s += a * overlap(j, x, pixels, im.pixels) * plane[static_cast<size_t>(i * im.pixels + j)];
                }
                for (int j = 0; j < im.pixels; ++j)
                    wp += overlap(j, x, pixels, im.pixels);
                o[static_cast<size_t>(y * out.pixels + x)] = static_cast<uint8_t>(divided(s, wl * wp));
            }
        out.value.push_back(std::move(o));
    }
    return out;
}

using scalerparams::callParameters;
using scalerparams::ints;
using scalerparams::number;
using scalerparams::text;

struct Scaler {
    PtrOf<IProcessing> processing;
    PtrOf<IParameterSet> parameters;
    QZ_C_ImageScaler* raw { nullptr };
};

// A component with the default algorithm ("AreaMapping") and the given factors.
Scaler makeScaler(double vertical, double horizontal)
{
    PtrOf<CBA_IBase> part;
    EXPECT_EQ(1, QZ_C_ImageScaler::CreateInstance(QZ_C_ImageScaler::classId(), IProcessing::iid(), part));
    Scaler s;
    s.processing = interfaceCast<IProcessing>(part);
    queryAs(*s.processing, IParameterSet::iid(), s.parameters);
    s.raw = dynamic_cast<QZ_C_ImageScaler*>(s.processing.get());
    EXPECT_EQ(1, s.parameters->SetParameter(number("Vert_scaling_factor", vertical)));
    EXPECT_EQ(1, s.parameters->SetParameter(number("Horiz_scaling_factor", horizontal)));
    return s;
}

void limitLines(Scaler& s, int lines)
{
    PtrOf<QZ_I_MemoryReceiver> memory;
    queryAs(*s.processing, QZ_I_MemoryReceiver::iid(), memory);
    PtrOf<IParameterSet> limits(ParameterSet::create());
    auto* ls = dynamic_cast<ParameterSet*>(limits.get());
    ls->addParameter(ints("MaxNumberOfLines", { lines }));
    ls->addParameter(ints("MaxNumberOfPixelsPerLine", { 4096 }));
    ls->addParameter(ints("MaxNumberOfInks", { 4 }));
    EXPECT_EQ(lines * 4096 * 4 * 2 + 4096 * 4 * 5, memory->GetRequiredMemory(limits));
}

// Pushes the image in bands of the given heights (cycled) and assembles the output bands; every
// output pixel must be written exactly once, and no band may take more than a few calls.
Image drive(Scaler& s, const Format& f, const Image& im, const std::vector<int>& heights, int outLines, int outPixels,
    int originLine = 0, int originPixel = 0, int maxCalls = 400)
{
    Image out { outLines, outPixels, {} };
    out.value.assign(static_cast<size_t>(f.planes), std::vector<uint8_t>(static_cast<size_t>(outLines * outPixels)));
    std::vector<int> writes(static_cast<size_t>(outLines * outPixels), 0);
    bool sawLast = false;
    size_t h = 0;
    for (int y = 0; y < im.lines;) {
        const int n = std::min(heights[h++ % heights.size()], im.lines - y);
        const int flags = (y == 0 ? 1 : 0) | (y + n == im.lines ? 4 : 0) | (y > 0 && y + n < im.lines ? 2 : 0);
        PtrOf<IRasterBuffer> in = band(f, im, y, n, flags);
        uint32_t r = 9;
        for (int calls = 0; r == 9; ++calls) {
            if (calls == maxCalls) {
                ADD_FAILURE() << f.name << ": the band at line " << y << " never finishes";
                return out;
            }
            PtrOf<IRasterBuffer> o;
            r = s.processing->process(in, o, callParameters());
            if (r != 1 && r != 9) {
                ADD_FAILURE() << f.name << ": band at line " << y << " answers " << r;
                return out;
            }
            EXPECT_EQ(8, o->GetBitsPerComponent());
            EXPECT_EQ(f.planes, o->GetComponents());
            EXPECT_EQ(f.layout, o->GetOrganisation());
            EXPECT_EQ(f.kind == 12 ? 11 : f.kind, o->GetFormatCode());
            int ox = 0, oy = 0;
            o->GetPosition(&ox, &oy);
            ox -= originPixel;
            oy -= originLine;
            const int bpl = o->GetBytesPerLine();
            for (int j = 0; j < o->GetLines(); ++j)
                for (int i = 0; i < o->GetPixelsPerLine(); ++i) {
                    if (oy + j < 0 || oy + j >= outLines || ox + i < 0 || ox + i >= outPixels) {
                        ADD_FAILURE() << f.name << ": output pixel " << oy + j << "," << ox + i << " outside";
                        return out;
                    }
                    const size_t at = static_cast<size_t>((oy + j) * outPixels + ox + i);
                    ++writes[at];
                    for (int k = 0; k < f.planes; ++k)
                        out.value[static_cast<size_t>(k)][at] = f.layout == 1
                            ? o->GetData()[j * bpl + i * f.planes + k]
                            : o->GetData()[j * bpl + k * (bpl / f.planes) + i];
                }
            sawLast = sawLast || (o->GetState() & 4);
        }
        y += n;
    }
    EXPECT_TRUE(sawLast) << f.name;
    EXPECT_EQ(0, s.raw->state()) << f.name; // the image is complete: ready for the next one
    for (size_t i = 0; i < writes.size(); ++i)
        if (writes[i] != 1) {
            ADD_FAILURE() << f.name << ": output pixel " << i / static_cast<size_t>(outPixels) << ","
                          << i % static_cast<size_t>(outPixels) << " written " << writes[i] << " times";
            break;
        }
    return out;
}

void expectEqualImages(const Image& expect, const Image& got, const std::string& what)
{
    ASSERT_EQ(expect.value.size(), got.value.size()) << what;
    for (size_t k = 0; k < expect.value.size(); ++k)
        for (int y = 0; y < expect.lines; ++y)
            for (int x = 0; x < expect.pixels; ++x) {
                const size_t at = static_cast<size_t>(y * expect.pixels + x);
                ASSERT_EQ(static_cast<int>(expect.value[k][at]), static_cast<int>(got.value[k][at]))
                    << what << " plane " << k << " at " << y << "," << x;
            }
}

struct Case {
    double vertical, horizontal;
    Ratio lines, pixels;
};

// Fast ratios (both axes the same), exact ratios, thirds, enlargement in one axis and reduction in
// the other, 1:1 in one axis, and ratios whose areas are large (the reciprocal is then inexact).
const Case kCases[] = {
    { 0.5, 0.5, { 1, 2 }, { 1, 2 } },
    { 2.0, 3.0, { 2, 1 }, { 3, 1 } },
    { 1.2, 1.2, { 6, 5 }, { 6, 5 } },
    { 0.4, 2.5, { 2, 5 }, { 5, 2 } },
    { 1.5, 0.75, { 3, 2 }, { 3, 4 } },
    { 0.6666667, 0.6666667, { 2, 3 }, { 2, 3 } },
    { 2.6666667, 2.6666667, { 8, 3 }, { 8, 3 } },
    { 1.3, 0.7, { 13, 10 }, { 7, 10 } },
    { 1.0, 0.5, { 1, 1 }, { 1, 2 } },
    { 0.25, 1.0, { 1, 4 }, { 1, 1 } },
    { 1.37, 0.83, { 137, 100 }, { 83, 100 } },
    { 0.123, 4.321, { 123, 1000 }, { 4321, 1000 } },
};

TEST(AreaMapScaler, BandsEqualThePerPixelModel)
{
    const std::vector<std::vector<int>> bandings = { { 23 }, { 5, 1, 7, 3 }, { 1 }, { 2 } };
    for (const Case& c : kCases)
        for (const Format& f : { kGrey, kBilevel, kRgb, kPlanar, kPlanarBits })
            for (const auto& heights : bandings) {
                const Image im = randomImage(f, 23, 19, 7);
                const Image expect = reference(im, c.lines, c.pixels);
                Scaler s = makeScaler(c.vertical, c.horizontal);
                const Image got = drive(s, f, im, heights, expect.lines, expect.pixels);
                std::ostringstream what;
                what << f.name << " " << c.vertical << "x" << c.horizontal << " bands of " << heights[0]
                     << (heights.size() > 1 ? "..." : "");
                expectEqualImages(expect, got, what.str());
            }
}

// Output bands of at most two lines: the band step leaves output pending (result 9) and continues
// from its own copy of the input.
TEST(AreaMapScaler, LimitedOutputBandsContinueFromTheRetainedInput)
{
    for (const Case& c : kCases) {
        const Image im = randomImage(kGrey, 23, 19, 11);
        const Image expect = reference(im, c.lines, c.pixels);
        Scaler s = makeScaler(c.vertical, c.horizontal);
        limitLines(s, 2);
        const Image got = drive(s, kGrey, im, { 6, 1, 4 }, expect.lines, expect.pixels);
        expectEqualImages(expect, got, "limited " + std::to_string(c.vertical) + "x" + std::to_string(c.horizontal));
    }
}

// Enlarging bands that end inside an output line: that line takes the band's last line's share
// at once, so each band is used up (it used to wait for more input for ever). One-line bands at
// 3/2 end inside an output line every other band; each band makes at most two one-line output
// bands (without limits an output band holds about as many pixels as the input band).
TEST(AreaMapScaler, EnlargingBandsEndingInsideAnOutputLineAreUsedUp)
{
    for (const Format& f : { kGrey, kPlanarBits }) {
        const Image im = randomImage(f, 7, 5, 3);
        const Image expect = reference(im, { 3, 2 }, { 1, 1 });
        ASSERT_EQ(11, expect.lines);
        Scaler s = makeScaler(1.5, 1.0);
        expectEqualImages(expect, drive(s, f, im, { 1 }, 11, 5, 0, 0, 2), f.name);
    }
}

TEST(AreaMapScaler, InterpolationBetweenWindows)
{
    // The output starts at the window's origin, not at destination 0 (which lies before it): the
    // produce window is unbounded. 20 x 24 source lines and pixels into a 15 x 40 window at (100, 200): the lines scale by
    // 3/4, the pixels by floor(4000 x 40 / 24) / 4000 = 3333/2000.
    const Image im = randomImage(kRgb, 20, 24, 5);
    const Image expect = reference(im, { 3, 4 }, { 3333, 2000 });
    ASSERT_EQ(15, expect.lines);
    ASSERT_EQ(40, expect.pixels);
    Scaler s = makeScaler(1.0, 1.0);
    ASSERT_EQ(1, s.parameters->SetParameter(text("Scaling_mode", "Interpolation")));
    ASSERT_EQ(1, s.parameters->SetParameter(ints("Src_Window", { 0, 0, 19, 23 })));
    ASSERT_EQ(1, s.parameters->SetParameter(ints("Dest_Window", { 100, 200, 114, 239 })));
    expectEqualImages(expect, drive(s, kRgb, im, { 3, 8 }, 15, 40, 100, 200), "interpolation");
}

TEST(AreaMapScaler, SmallScalesGiveKnownValues)
{
    // A 1-bit line 1010... halved across and kept down gives (255 + 0) / 2 = 127 everywhere.
    Image im { 2, 16, { std::vector<uint8_t>(32) } };
    for (int i = 0; i < 32; ++i)
        im.value[0][static_cast<size_t>(i)] = i % 2 ? 0 : 255;
    Scaler s = makeScaler(1.0, 0.5);
    const Image got = drive(s, kBilevel, im, { 2 }, 2, 8);
    for (uint8_t v : got.value[0])
        EXPECT_EQ(127, v);

    // Five lines at one half: the last output line is the mean of the one line left.
    Image tall { 5, 2, { { 10, 20, 30, 40, 50, 60, 70, 80, 91, 101 } } };
    Scaler t = makeScaler(0.5, 1.0);
    const Image half = drive(t, kGrey, tall, { 5 }, 3, 2);
    EXPECT_EQ((std::vector<uint8_t> { 20, 30, 60, 70, 91, 101 }), half.value[0]);
}

TEST(AreaMapScaler, DefaultAlgorithmConfiguresAndUnitScalePassesThrough)
{
    Scaler s = makeScaler(1.0, 1.0);
    const Image im = randomImage(kGrey, 4, 8, 1);
    PtrOf<IRasterBuffer> in = band(kGrey, im, 0, 4, 5), out;
    ASSERT_EQ(1u, s.processing->process(in, out, callParameters()));
    EXPECT_EQ(in.raw(), out.raw());

    PtrOf<QZ_I_GeometryComputation> geometry;
    Scaler g = makeScaler(0.4, 2.5);
    queryAs(*g.processing, QZ_I_GeometryComputation::iid(), geometry);
    int32_t a = 0, b = 0, fe = 0, le = 0;
    ASSERT_EQ(1, geometry->ComputeOutputRange(1, 2, 4, a, b, fe, le));
    EXPECT_EQ(0, a); // line 2 covers output 0.8 ... 1.2
    EXPECT_EQ(0, fe);
    EXPECT_EQ(1, b);
    EXPECT_EQ(1, le);
    ASSERT_EQ(1, geometry->ComputeInputRange(0, 5, 5, a, b));
    EXPECT_EQ(2, a);
    EXPECT_EQ(2, b);
}

TEST(AreaMapScaler, FormatsFactorsAndFailures)
{
    ScalerAreaMap m;
    int32_t p = 0, bits = 0, l = 0, kind = 0;
    EXPECT_EQ(4, m.negotiateFormat(1, 8, 3, 11, p, bits, l, kind));
    EXPECT_EQ(5, m.negotiateFormat(1, 8, 1, 13, p, bits, l, kind));
    ASSERT_EQ(1, m.negotiateFormat(3, 1, 2, 12, p, bits, l, kind));
    EXPECT_EQ(3, p);
    EXPECT_EQ(8, bits);
    EXPECT_EQ(2, l);
    EXPECT_EQ(11, kind);
    EXPECT_EQ(10 * 20 * 3 * 2 + 20 * 3 * 5, m.memoryRequirement(10, 20, 3));

    // The tables scale by 200 (the factor is clamped only for sizing).
    ASSERT_EQ(1, m.configureFactors(200.0f, 0.25f));
    EXPECT_EQ(200, m.lines().outputUnits);
    EXPECT_EQ(1u, m.lines().inputUnits);
    EXPECT_EQ(0, m.fastRatioIndex());
    ASSERT_EQ(1, m.configureFactors(0.33333334f, 0.33333334f));
    EXPECT_EQ(12, m.fastRatioIndex());
    EXPECT_EQ(3u, m.pixels().inputUnits);
    // Factors that are not numbers, or leave an axis without output units (the index maps would
    // divide by zero), are refused.
    for (float bad : { std::nanf(""), 0.0f, -1.0f, 0.0001f })
        EXPECT_EQ(0, m.configureFactors(1.0f, bad)) << bad;
    ImageWindow wide, one;
    wide.set(0, 0, 9, 9999, 0, 0);
    one.set(0, 0, 9, 0, 0, 0);
    EXPECT_EQ(0, m.configureWindows(wide, one)); // 4000 / 10000 units: none
    one.set(0, 0, 9, 4, 0, 0);
    EXPECT_EQ(1, m.configureWindows(wide, one));

    // A scaler whose format was refused scales nothing.
    ScalerAreaMap refused;
    ASSERT_EQ(1, refused.configureFactors(0.5f, 0.5f));
    ASSERT_EQ(4, refused.negotiateFormat(1, 8, 3, 11, p, bits, l, kind));
    ImageWindow in, out;
    in.set(0, 0, 1, 3, 0, 0);
    out.set(0, 0, 0, 1, 0, 0);
    std::vector<uint8_t> src(8, 1), dst(4, 0);
    int32_t complete = 0;
    EXPECT_EQ(0, refused.scaleBand(5, 0, 0, in, out, src.data(), dst.data(), out, complete, nullptr, nullptr, 4, 4));
    // An interleaved line of two planes is refused too.
    ScalerAreaMap two;
    ASSERT_EQ(1, two.configureFactors(0.5f, 0.5f));
    ASSERT_EQ(1, two.negotiateFormat(2, 8, 1, 11, p, bits, l, kind));
    EXPECT_EQ(0, two.scaleBand(5, 0, 0, in, out, src.data(), dst.data(), out, complete, nullptr, nullptr, 4, 4));
}

// A heap that refuses the accumulator lines (or a 1-bit plane's expanded line) fails the band
// with 0 instead of leaving by an exception; the same scaler then scales the band once memory is
// back.
TEST(AreaMapScaler, RefusedMemoryFailsTheBand)
{
    struct Row {
        const char* name;
        int32_t bits, inStride;
        std::vector<uint8_t> line; // one input line's bytes, repeated
        uint8_t expect; // every output pixel
    };
    const int32_t pixels = 4096;
    const Row rows[] = {
        { "8-bit", 8, pixels, std::vector<uint8_t>(pixels, 200), 200 },
        { "1-bit", 1, pixels / 8, std::vector<uint8_t>(pixels / 8, 0xAA), 127 },
    };
    for (const Row& r : rows) {
        ScalerAreaMap m;
        int32_t p = 0, bits = 0, l = 0, kind = 0;
        ASSERT_EQ(1, m.configureFactors(0.5f, 0.5f));
        ASSERT_EQ(1, m.negotiateFormat(1, r.bits, 1, 11, p, bits, l, kind));
        ImageWindow in, out;
        in.set(0, 0, 1, pixels - 1, 0, 0);
        out.set(0, 0, 0, pixels / 2 - 1, 0, 0);
        std::vector<uint8_t> src;
        for (int j = 0; j < 2; ++j)
            src.insert(src.end(), r.line.begin(), r.line.end());
        std::vector<uint8_t> dst(pixels / 2, 0);
        int32_t complete = 0;
        {
            qeltest::FailingAllocations refuse(pixels / 4);
            EXPECT_EQ(0,
                m.scaleBand(
                    5, 0, 0, in, out, src.data(), dst.data(), out, complete, nullptr, nullptr, r.inStride, pixels / 2))
                << r.name;
            EXPECT_GT(refuse.refused(), 0u) << r.name;
        }
        ASSERT_EQ(1,
            m.scaleBand(
                5, 0, 0, in, out, src.data(), dst.data(), out, complete, nullptr, nullptr, r.inStride, pixels / 2))
            << r.name;
        EXPECT_EQ(1, complete) << r.name;
        EXPECT_EQ(std::vector<uint8_t>(pixels / 2, r.expect), dst) << r.name;
    }
}

// The fixed ratios take whole pixel groups without phase arithmetic; with them switched off
// every pixel takes the general rule. Both give the same bytes, and the model's.
TEST(AreaMapScaler, FixedRatioGroupsEqualTheGeneralRule)
{
    const int lines = 17, pixels = 61;
    std::mt19937 rng(21);
    std::vector<uint8_t> in(static_cast<size_t>(lines * 64));
    for (auto& v : in)
        v = static_cast<uint8_t>(rng());
    Image im { lines, pixels, { std::vector<uint8_t>(static_cast<size_t>(lines * pixels)) } };
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < pixels; ++x)
            im.value[0][static_cast<size_t>(y * pixels + x)] = in[static_cast<size_t>(y * 64 + x)];
    for (int index = 1; index <= 18; ++index) {
        std::vector<uint8_t> outputs[2];
        int32_t outLines = 0, outPixels = 0;
        for (int fixed = 0; fixed < 2; ++fixed) {
            ScalerAreaMap m;
            m.useFixedRatios(fixed == 1);
            const float factor = AreaMapFastRatio::factorOf(index);
            ASSERT_EQ(1, m.configureFactors(factor, factor));
            ASSERT_EQ(index, m.fastRatioIndex());
            int32_t p = 0, b = 0, l = 0, k = 0, a0 = 0, a1 = 0, fe = 0, le = 0;
            ASSERT_EQ(1, m.negotiateFormat(1, 8, 1, 11, p, b, l, k));
            m.mapForward(1, 0, lines - 1, a0, a1, fe, le);
            outLines = a1 + 1;
            m.mapForward(0, 0, pixels - 1, a0, a1, fe, le);
            outPixels = a1 + 1;
            const int32_t stride = (outPixels + 3) / 4 * 4;
            outputs[fixed].assign(static_cast<size_t>(stride * outLines), 0);
            ImageWindow iw, ow;
            iw.set(0, 0, lines - 1, pixels - 1, 0, 0);
            ow.set(0, 0, outLines - 1, outPixels - 1, 0, 0);
            int32_t complete = 0;
            ASSERT_EQ(1, m.scaleBand(5, 0, 0, iw, ow, in.data(), outputs[fixed].data(), ow, complete, nullptr, nullptr,
                             64, stride))
                << index;
            EXPECT_EQ(1, complete);
        }
        EXPECT_EQ(outputs[0], outputs[1]) << "ratio " << index;
        AreaMapFastRatio ratios;
        AreaMapTables lineTable, pixelTable;
        ASSERT_TRUE(ratios.apply(index, lineTable, pixelTable));
        const int32_t in0 = ratios.inputCount, out0 = ratios.outputCount;
        const Image expect = reference(im, { static_cast<uint64_t>(out0), static_cast<uint64_t>(in0) },
            { static_cast<uint64_t>(out0), static_cast<uint64_t>(in0) });
        ASSERT_EQ(expect.lines, outLines);
        ASSERT_EQ(expect.pixels, outPixels);
        const int32_t stride = (outPixels + 3) / 4 * 4;
        for (int y = 0; y < outLines; ++y)
            for (int x = 0; x < outPixels; ++x)
                ASSERT_EQ(expect.value[0][static_cast<size_t>(y * outPixels + x)],
                    outputs[1][static_cast<size_t>(y * stride + x)])
                    << "ratio " << index << " at " << y << "," << x;
    }
}

// netpbm's pamscale (mixing linear values) rounds where the scaler truncates: they agree within 1.
TEST(AreaMapScaler, AgreesWithPamscale)
{
    const Image im = randomImage(kGrey, 24, 30, 9);
    const fs::path dir = fs::temp_directory_path() / ("qelpk_areamap_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    {
        std::ofstream f(dir / "in.pgm", std::ios::binary);
        f << "P5\n" << im.pixels << " " << im.lines << "\n255\n";
        f.write(reinterpret_cast<const char*>(im.value[0].data()), static_cast<std::streamsize>(im.value[0].size()));
    }
    struct Sizes {
        double vertical, horizontal;
        int lines, pixels;
    };
    for (const Sizes& c : { Sizes { 0.5, 0.5, 12, 15 }, Sizes { 1.5, 0.8, 36, 24 }, Sizes { 0.25, 2.0, 6, 60 },
             Sizes { 1.25, 0.6, 30, 18 } }) {
        const std::string cmd = "pamscale -linear -xsize " + std::to_string(c.pixels) + " -ysize "
            + std::to_string(c.lines) + " " + (dir / "in.pgm").string() + " > " + (dir / "out.pgm").string()
            + " 2>/dev/null";
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
        std::ifstream f(dir / "out.pgm", std::ios::binary);
        std::string magic;
        int w = 0, h = 0, maxval = 0;
        f >> magic >> w >> h >> maxval;
        f.get();
        ASSERT_EQ(c.pixels, w);
        ASSERT_EQ(c.lines, h);
        std::vector<uint8_t> theirs(static_cast<size_t>(w * h));
        f.read(reinterpret_cast<char*>(theirs.data()), static_cast<std::streamsize>(theirs.size()));
        Scaler s = makeScaler(c.vertical, c.horizontal);
        const Image ours = drive(s, kGrey, im, { 7, 5 }, h, w);
        for (size_t i = 0; i < theirs.size(); ++i)
            ASSERT_LE(std::abs(static_cast<int>(theirs[i]) - static_cast<int>(ours.value[0][i])), 1)
                << c.vertical << "x" << c.horizontal << " at " << i / static_cast<size_t>(w) << ","
                << i % static_cast<size_t>(w);
    }
    fs::remove_all(dir);
}

// The image processor asks for a window that starts inside the image (an image clipped at the top
// and left): the first band starts at the first input line and pixel that window needs, both
// tables start with a phase, and the window's pixels are the model's. A band that completes no
// output line (0.123 down) keeps the window's first pixel too: with an enlarged first input pixel
// (4.321 across) it used to be given the band's whole width and refused.
TEST(AreaMapScaler, WindowStartingInsideTheImage)
{
    for (const Case& c : kCases)
        for (const Format& f : { kGrey, kRgb, kPlanar }) {
            const Image im = randomImage(f, 23, 19, 13);
            const Image expect = reference(im, c.lines, c.pixels);
            for (int l0 : { 1, 3 })
                for (int p0 : { 0, 2, 5 }) {
                    if (l0 >= expect.lines || p0 >= expect.pixels)
                        continue;
                    Scaler s = makeScaler(c.vertical, c.horizontal);
                    PtrOf<QZ_I_GeometryComputation> g;
                    queryAs(*s.processing, QZ_I_GeometryComputation::iid(), g);
                    int32_t sy0 = 0, sy1 = 0, sx0 = 0, sx1 = 0;
                    ASSERT_EQ(1, g->ComputeInputRange(1, l0, l0, sy0, sy1));
                    ASSERT_EQ(1, g->ComputeInputRange(0, p0, p0, sx0, sx1));
                    const int bpp = f.layout == 1 ? f.planes : 1;
                    const int w = im.pixels - sx0;
                    const int plane = (w * bpp + 3) / 4 * 4;
                    const int bpl = plane * (f.layout == 2 ? f.planes : 1);
                    std::vector<int> got(static_cast<size_t>(expect.lines * expect.pixels * f.planes), -1);
                    bool failed = false;
                    for (int y = sy0; y < im.lines && !failed;) {
                        const int n = std::min(4, im.lines - y);
                        PtrOf<IRasterBuffer> b;
                        RasterBuffer::create(b, f.kind, n, f.planes, f.bits, w, bpl, f.layout);
                        for (int j = 0; j < n; ++j)
                            for (int k = 0; k < f.planes; ++k)
                                for (int x = 0; x < w; ++x) {
                                    const uint8_t v = im.value[static_cast<size_t>(k)]
                                                              [static_cast<size_t>((y + j) * im.pixels + sx0 + x)];
                                    if (f.layout == 1)
                                        b->GetData()[j * bpl + x * f.planes + k] = v;
                                    else
                                        b->GetData()[j * bpl + k * plane + x] = v;
                                }
                        b->SetPosition(sx0, y);
                        b->SetState((y == sy0 ? 1 : 2) | (y + n == im.lines ? 4 : 0));
                        uint32_t r = 9;
                        for (int calls = 0; r == 9 && calls < 50; ++calls) {
                            ParameterSet* set = ParameterSet::create();
                            PtrOf<IParameterSet> held(set);
                            set->addParameter(
                                ints("Buffer_Produce_Window", { l0, p0, expect.lines - 1, expect.pixels - 1 }, 4));
                            set->addParameter(ints("Last_Produce_Window", { 1 }, 4));
                            PtrOf<IRasterBuffer> o;
                            r = s.processing->process(b, o, PtrOf<CBA_IBase>(static_cast<CBA_BaseComponent*>(set)));
                            if (r != 1 && r != 9) {
                                ADD_FAILURE() << f.name << " " << c.vertical << "x" << c.horizontal << " from " << l0
                                              << "," << p0 << " band " << y << " answers " << r;
                                failed = true;
                                break;
                            }
                            int ox = 0, oy = 0;
                            o->GetPosition(&ox, &oy);
                            const int obpl = o->GetBytesPerLine();
                            for (int j = 0; j < o->GetLines(); ++j)
                                for (int i = 0; i < o->GetPixelsPerLine(); ++i)
                                    for (int k = 0; k < f.planes; ++k) {
                                        if (oy + j >= expect.lines || ox + i >= expect.pixels)
                                            continue;
                                        got[static_cast<size_t>(((oy + j) * expect.pixels + ox + i) * f.planes + k)]
                                            = f.layout == 1 ? o->GetData()[j * obpl + i * f.planes + k]
                                                            : o->GetData()[j * obpl + k * (obpl / f.planes) + i];
                                    }
                        }
                        y += n;
                    }
                    if (failed)
                        continue;
                    int bad = 0;
                    for (int y = l0; y < expect.lines && !bad; ++y)
                        for (int x = p0; x < expect.pixels && !bad; ++x)
                            for (int k = 0; k < f.planes; ++k) {
                                const int e
                                    = expect.value[static_cast<size_t>(k)][static_cast<size_t>(y * expect.pixels + x)];
                                const int v = got[static_cast<size_t>((y * expect.pixels + x) * f.planes + k)];
                                if (e != v) {
                                    ADD_FAILURE()
                                        << f.name << " " << c.vertical << "x" << c.horizontal << " from " << l0 << ","
                                        << p0 << " at " << y << "," << x << " plane " << k << ": " << e << " vs " << v;
                                    bad = 1;
                                    break;
                                }
                            }
                }
        }
}

} // namespace
