// The fixed-ratio copiers of subsampling-duplication against the general line routines and the
// rule they share (output unit j of a period takes input unit floor(j × D / N)).
#include "scaling/OptimizedScalerSubsamplingDuplication.h"
#include "scaling/SubsampDupLines.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Pixels are packed from the high bit down, so i = 0 reads mask 0x80 and i = 9 reads 0x40 of the
// second byte.
unsigned bitAt(const std::vector<uint8_t>& v, uint32_t i) { return (v[i / 8] >> (7 - i % 8)) & 1u; }

// Each ratio code is run on random lines through the copier and the general routine, and both are
// held against an index computed here from the ratio's numbers, so the two implementations cannot
// agree on a shared mistake.
TEST(SubsampDupCopier, EveryRatioEqualsTheGeneralPath)
{
    // The fixed seed makes a failing code and output index reproducible from run to run.
    std::mt19937 rng(106);
    for (int32_t code = 1; code <= 22; ++code) {
        const SubsampDupRatio& r = *subsampDupRatio(code);
        // Codes up to 9 shrink the line and the rest enlarge it; this flag picks which general
        // routine serves as the comparison.
        const bool reducing = code <= 9;
        // The general reduce routine steps by single-precision additions of D / N: it follows the
        // rule only where that step is exact; the copier always follows the rule.
        const float step = static_cast<float>(r.d) / static_cast<float>(r.n);
        // Multiplying the rounded step back in double exposes its error: 5/2 is held exactly and
        // gives 5 again, while 5/3 in single precision gives slightly less than 5. Enlarging
        // ratios are compared without this condition.
        const bool generalExact = !reducing || static_cast<double>(step) * r.n == r.d;
        for (uint32_t periods : { 1u, 3u, 17u }) {
            // 8-bit lines: a few pixels beyond the whole periods are left to the caller.
            {
                // Both counts stop one unit short of another period, so exactly `periods` periods
                // fit. With p = 5, q = 2 and three periods, that is 19 input and 7 output pixels,
                // of which 6 are written and 1 is left.
                const uint32_t inCount = periods * r.p + r.p - 1, outCount = periods * r.q + r.q - 1;
                std::vector<uint8_t> in(inCount);
                for (auto& b : in)
                    b = static_cast<uint8_t>(rng());
                // The four extra bytes keep the guard byte at index periods * q inside the buffer
                // even when q is 1 and outCount adds nothing beyond the whole periods.
                std::vector<uint8_t> fast(outCount + 4, 0xEE), general(outCount, 0);
                OptimizedScalerSubsamplingDuplication8b copier;
                ASSERT_TRUE(copier.configure(code, 8, 1));
                const uint8_t* ip = in.data();
                uint8_t* op = fast.data();
                // The copier advances both pointers past what it handled and returns the output
                // pixels still to be made, which is how a caller knows where to finish the line.
                const uint32_t left = copier.copyLine(ip, op, inCount, outCount);
                EXPECT_EQ(outCount - periods * r.q, left) << code;
                EXPECT_EQ(in.data() + periods * r.p, ip);
                EXPECT_EQ(fast.data() + periods * r.q, op);
                EXPECT_EQ(0xEE, fast[periods * r.q]) << "copier wrote past its periods";
                (reducing ? reduceLine8 : enlargeLine8)(in.data(), 0, periods * r.q, r.d, r.n, general.data(), 0);
                for (uint32_t k = 0; k < periods * r.q; ++k) {
                    // Whole periods move the input on by p, and the position inside the period is
                    // multiplied before dividing so that the floor falls on the full product. With
                    // p = 5, q = 2 and D / N = 5/2, output 3 reads 1 * 5 + 1 * 5 / 2 = 7.
                    const uint8_t rule = in[(k / r.q) * r.p + (k % r.q) * r.d / r.n];
                    ASSERT_EQ(rule, fast[k]) << "code " << code << " output " << k;
                    if (generalExact) {
                        ASSERT_EQ(rule, general[k]) << "general, code " << code << " output " << k;
                    }
                }
            }
            // 1-bit lines: units are bytes of 8 pixels.
            {
                // A period here is p bytes in and q bytes out, which keeps both ends on byte
                // boundaries.
                const uint32_t inBits = periods * r.p * 8, outBits = periods * r.q * 8;
                // The spare byte backs the three extra input pixels announced to copyLine below.
                std::vector<uint8_t> in(inBits / 8 + 1);
                for (auto& b : in)
                    b = static_cast<uint8_t>(rng());
                std::vector<uint8_t> fast(outBits / 8 + 1, 0xEE), general(outBits / 8, 0);
                OptimizedScalerSubsamplingDuplication1b copier;
                ASSERT_TRUE(copier.configure(code, 1, 1));
                const uint8_t* ip = in.data();
                uint8_t* op = fast.data();
                // Three surplus input pixels cannot start another period and the output length is
                // a whole number of periods, so nothing may be left over.
                EXPECT_EQ(0u, copier.copyLine(ip, op, inBits + 3, outBits));
                EXPECT_EQ(0xEE, fast.back());
                (reducing ? reduceLine1 : enlargeLine1)(in.data(), 0, outBits, r.d, r.n, general.data(), 0);
                for (uint32_t k = 0; k < outBits; ++k) {
                    const uint32_t outPerPeriod = r.q * 8, inPerPeriod = r.p * 8;
                    // The rule is applied to pixels, not bytes. With p = 5, q = 2 and D / N = 5/2,
                    // a period is 40 pixels in and 16 out, so output 17 reads 40 + 1 * 5 / 2 = 42.
                    const unsigned rule = bitAt(in, (k / outPerPeriod) * inPerPeriod + (k % outPerPeriod) * r.d / r.n);
                    ASSERT_EQ(rule, bitAt(fast, k)) << "1-bit code " << code << " output " << k;
                    if (generalExact) {
                        ASSERT_EQ(rule, bitAt(general, k)) << "1-bit general, code " << code << " output " << k;
                    }
                }
            }
        }
    }
}

// Hand-worked values pin down ratio selection, the layout of the 1-bit pattern tables, refused
// configurations and the edge behaviour of the general line routines.
TEST(SubsampDupCopier, SmallLinesGiveKnownPixels)
{
    OptimizedScalerSubsamplingDuplication8b bytes;
    int32_t code = -1;
    // A factor a rounding error away from 0.5 still selects its code, whereas 0.501 is refused and
    // resets the code to 0 instead of leaving the earlier 5.
    EXPECT_TRUE(bytes.selectRatio(0.5000005f, code));
    EXPECT_EQ(5, code);
    EXPECT_FALSE(bytes.selectRatio(0.501f, code));
    EXPECT_EQ(0, code);
    EXPECT_TRUE(bytes.selectRatio(3.0f, code));
    EXPECT_EQ(17, code);

    OptimizedScalerSubsamplingDuplication1b bits;
    ASSERT_TRUE(bits.configure(5, 1, 1));
    // The eight input pixels are the table index; pixels 0, 2, 4 and 6 end up in the low four bits
    // of the entry.
    EXPECT_EQ(0x0D, bits.patternTable()[0xB2]); // 1 0 1 1 0 0 1 0 -> 1 1 0 1
    ASSERT_TRUE(bits.configure(14, 1, 1));
    // Doubling turns one input byte into two, so the entries for a byte lie at twice its value and
    // the one after: 1000 0001 becomes 1100 0000 and 0000 0011.
    EXPECT_EQ(0xC0, bits.patternTable()[2 * 0x81]);
    EXPECT_EQ(0x03, bits.patternTable()[2 * 0x81 + 1]);
    ASSERT_TRUE(bits.configure(10, 1, 1));
    // Five input pixels index this table and six come out, taken from positions 0, 0, 1, 2, 3, 4,
    // so just the first pixel is repeated.
    EXPECT_EQ(0x30, bits.patternTable()[0x10]); // 1 0 0 0 0 -> 1 1 0 0 0 0
    // A refused configuration also clears the ratio code, so code 10 from the successful call
    // above does not survive it.
    EXPECT_FALSE(bits.configure(5, 1, 2));
    EXPECT_EQ(0, bits.ratioCode);
    EXPECT_FALSE(bytes.configure(5, 8, 5));

    // Code 1 on 7 input and 2 output pixels: one period, one output pixel left.
    ASSERT_TRUE(bytes.configure(1, 8, 1));
    const uint8_t line[7] = { 9, 1, 2, 3, 4, 5, 6 };
    uint8_t out[2] = {};
    const uint8_t* ip = line;
    uint8_t* op = out;
    // The period takes five pixels and yields the first one, 9. The two remaining input pixels
    // cannot fill a second period, so the second output pixel is reported back.
    EXPECT_EQ(1u, bytes.copyLine(ip, op, 7, 2));
    EXPECT_EQ(line + 5, ip);
    EXPECT_EQ(9, out[0]);

    // The general reduce routine's float steps: 5/2 gives 0, 2, 5, 7, ...; 5/3 drifts to 24 at 15.
    std::vector<uint8_t> in(40), o(16);
    // Each input byte equals its own index, so the outputs below directly show which position was
    // read.
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i);
    ASSERT_TRUE(reduceLine8(in.data(), 0, 8, 5, 2, o.data()));
    EXPECT_EQ(std::vector<uint8_t>({ 0, 2, 5, 7, 10, 12, 15, 17 }), std::vector<uint8_t>(o.begin(), o.begin() + 8));
    ASSERT_TRUE(reduceLine8(in.data(), 0, 16, 5, 3, o.data()));
    // The exact position is 15 * 5 / 3 = 25, but the accumulated float sum falls just short of it
    // and truncates to 24.
    EXPECT_EQ(24, o[15]);
    // A zero divisor is answered with false.
    EXPECT_FALSE(reduceLine8(in.data(), 0, 4, 5, 0, o.data()));
    // 1-bit output keeps the pixels after the line's end.
    std::vector<uint8_t> ones = { 0xFF }, dest = { 0x0F };
    // Three zero pixels are written over bits that are already zero, so the byte stays 0x0F; the
    // next call sets the top two bits and gives 0xCF.
    ASSERT_TRUE(enlargeLine1(std::vector<uint8_t>({ 0x00 }).data(), 0, 3, 1, 2, dest.data()));
    EXPECT_EQ(0x0F, dest[0]);
    ASSERT_TRUE(enlargeLine1(ones.data(), 0, 2, 1, 2, dest.data()));
    EXPECT_EQ(0xCF, dest[0]);
}

} // namespace

#include "scaling/ScalerAreaMap.h"
#include "scaling/ScalerSubsamplingDuplication.h"
#include "support/FailingAllocations.h"

namespace {

// A planar-or-interleaved test image: value of plane k, line y, pixel x.
struct Format {
    const char* name;
    // Layout 1 interleaves the planes pixel by pixel; layout 2 puts the planes of a line one after
    // another. Samples have 1 or 8 bits.
    int32_t planes, bits, layout;
};

// The result is padded to a multiple of four bytes. For layout 1 it covers all planes together: 53
// rgb pixels take 159 bytes, padded to 160. For layout 2 it is one plane: 53 bilevel pixels take 7
// bytes, padded to 8.
int32_t planeBytes(const Format& f, int32_t pixels)
{
    const int32_t perPlane = f.layout == 1 ? pixels * f.planes * (f.bits / 8) : (f.bits == 1 ? (pixels + 7) / 8 : pixels);
    return (perPlane + 3) / 4 * 4;
}

// One-bit samples come back as 0 or 1 and 8-bit ones as their byte, so input and output can be
// compared without regard to bit position.
uint8_t sample(const std::vector<uint8_t>& data, const Format& f, int32_t stride, int32_t pixels, int k, int32_t y,
    int32_t x)
{
    const int32_t pb = planeBytes(f, pixels);
    const uint8_t* line = data.data() + static_cast<size_t>(y) * static_cast<size_t>(stride);
    if (f.layout == 1)
        return line[x * f.planes + k];
    const uint8_t* plane = line + k * pb;
    return f.bits == 1 ? static_cast<uint8_t>((plane[x / 8] >> (7 - x % 8)) & 1) : plane[x];
}

// The image is fed to the scaler in bands, then each output pixel is traced back to the input
// pixel it should repeat. This covers both layouts, both depths and mixed reducing and enlarging
// directions.
TEST(ScalerSubsamplingDuplication, BandsEqualTheIndexRule)
{
    const Format formats[] = { { "grey", 1, 8, 1 }, { "rgb", 3, 8, 1 }, { "bilevel planes", 1, 1, 2 },
        { "two grey planes", 2, 8, 2 }, { "three bilevel planes", 3, 1, 2 }, { "cmyk", 4, 8, 1 },
        { "four grey planes", 4, 8, 2 } };
    struct Ratio {
        float line, pixel;
        bool windows; // configured from sizes instead of factors
    };
    const Ratio ratios[] = { { 0.5f, 0.5f, false }, { 0.4f, 0.25f, false }, { 1.5f, 3.0f, false }, { 1.2f, 2.0f, false },
        { 0.5f, 4.0f, false }, { 2.0f, 0.4f, true }, { 1.0f, 1.5f, true }, { 0.5f, 1.0f, false } };
    std::mt19937 rng(105);
    // Neither size divides evenly: the last band has three lines instead of five, and a 1-bit line
    // ends in the middle of a byte.
    const int32_t inLines = 23, inPixels = 53;
    for (const Format& f : formats) {
        for (const Ratio& r : ratios) {
            ScalerFactoryCPUSpecific factory;
            EXPECT_NE(nullptr, dynamic_cast<ScalerAreaMap*>(factory.create(0).get()));
            EXPECT_EQ(nullptr, factory.create(2));
            std::unique_ptr<ScalerInterface> s = factory.create(1);
            ASSERT_TRUE(s);
            // This pointer borrows the object owned by s; it is needed for the index tables and
            // copier code read at the end.
            auto* sd = dynamic_cast<ScalerSubsamplingDuplication*>(s.get());
            // Sizes are truncated, so 53 pixels at 0.4 become 21, and the window case is
            // configured from 21 and 53 rather than from 0.4 itself.
            const int32_t wantLines = static_cast<int32_t>(static_cast<float>(inLines) * r.line);
            const int32_t wantPixels = static_cast<int32_t>(static_cast<float>(inPixels) * r.pixel);
            if (r.windows) {
                ImageWindow src, dst;
                // Window bounds are inclusive, hence the minus one on the last line and pixel.
                src.set(0, 0, inLines - 1, inPixels - 1, 0, 0);
                dst.set(0, 0, wantLines - 1, wantPixels - 1, 0, 0);
                ASSERT_EQ(1, s->configureWindows(src, dst));
            } else {
                ASSERT_EQ(1, s->configureFactors(r.line, r.pixel));
            }
            int32_t op, ob, ol, ok;
            ASSERT_EQ(1, s->negotiateFormat(f.planes, f.bits, f.layout, 11, op, ob, ol, ok));
            int32_t outPixels = 0, outLines = 0, e1, e2, first;
            // Direction 0 maps pixels and 1 maps lines. The mapping returns an inclusive last
            // index, so adding one gives the count that sizes the output buffer.
            s->mapForward(0, 0, inPixels - 1, first, outPixels, e1, e2);
            outPixels += 1;
            s->mapForward(1, 0, inLines - 1, first, outLines, e1, e2);
            outLines += 1;
            // For layout 1 planeBytes already holds all planes, so multiplying by the plane count
            // applies to layout 2 alone.
            const int32_t inStride = planeBytes(f, inPixels) * (f.layout == 2 ? f.planes : 1);
            const int32_t outStride = planeBytes(f, outPixels) * (f.layout == 2 ? f.planes : 1);
            std::vector<uint8_t> in(static_cast<size_t>(inStride * inLines));
            for (auto& b : in)
                b = static_cast<uint8_t>(rng());
            std::vector<uint8_t> out(static_cast<size_t>(outStride * outLines), 0);
            // Bands of five input lines, each producing the output lines it completes.
            for (int32_t a = 0; a < inLines; a += 5) {
                const int32_t b = std::min(a + 4, inLines - 1);
                int32_t oF, oL;
                s->mapForward(1, a, b, oF, oL, e1, e2);
                // A band that completes no output line, or whose lines start past the output, is
                // skipped before any pointer into the output is formed.
                if (oL < oF || oF >= outLines)
                    continue;
                ImageWindow iw, ow;
                iw.set(a, 0, b, inPixels - 1, 0, 0);
                ow.set(oF, 0, oL, outPixels - 1, 0, 0);
                int32_t complete = 0;
                ASSERT_EQ(1, s->scaleBand(b == inLines - 1 ? 4 : 2, 0, 0, iw, ow, in.data() + a * inStride,
                                 out.data() + oF * outStride, ow, complete, nullptr, nullptr, inStride, outStride))
                    << f.name;
                EXPECT_EQ(1, complete);
            }
            const ScalerSubsampDupTables& lt = sd->lines();
            const ScalerSubsampDupTables& pt = sd->pixels();
            for (int32_t y = 0; y < outLines; ++y)
                for (int32_t x = 0; x < outPixels; ++x)
                    for (int k = 0; k < f.planes; ++k) {
                        const int32_t sy = static_cast<int32_t>(lt.inputIndexOf(static_cast<uint32_t>(y)));
                        // The product is formed in 64 bits before the division. With 2 input units
                        // per output unit, output pixel 3 reads input pixel 6.
                        const int32_t sx = static_cast<int32_t>(static_cast<uint64_t>(x) * pt.inputUnits / pt.outputUnits);
                        ASSERT_EQ(sample(in, f, inStride, inPixels, k, sy, sx), sample(out, f, outStride, outPixels, k, y, x))
                            << f.name << " ratio " << r.line << "/" << r.pixel << (r.windows ? " windows" : " factors")
                            << " copier " << sd->copierCode() << " at " << y << "," << x << " plane " << k;
                    }
        }
    }
}

// The carry line of an enlarging scaler is allocated at its first band: a heap that refuses it
// fails that band with 0 instead of leaving by an exception, and the bands after it still scale.
TEST(ScalerSubsamplingDuplication, RefusedCarryLineFailsTheBand)
{
    const int32_t pixels = 4096;
    ScalerSubsamplingDuplication s;
    ASSERT_EQ(1, s.configureFactors(2.0f, 1.0f));
    int32_t op, ob, ol, ok;
    ASSERT_EQ(1, s.negotiateFormat(1, 8, 1, 11, op, ob, ol, ok));
    std::vector<uint8_t> in(2 * pixels);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i * 7 / pixels + i);
    ImageWindow iw, ow;
    iw.set(0, 0, 1, pixels - 1, 0, 0);
    ow.set(0, 0, 3, pixels - 1, 0, 0);
    std::vector<uint8_t> out(4 * pixels, 0);
    int32_t complete = 0;
    {
        // The buffers are allocated before this scope, so the refusal concerns what scaleBand
        // itself requests, and exactly one refusal is expected.
        qeltest::FailingAllocations refuse(pixels);
        EXPECT_EQ(
            0, s.scaleBand(4, 0, 0, iw, ow, in.data(), out.data(), ow, complete, nullptr, nullptr, pixels, pixels));
        EXPECT_EQ(1u, refuse.refused());
    }
    // The same call is repeated without configuring again, showing that the failed band left the
    // scaler usable.
    ASSERT_EQ(1, s.scaleBand(4, 0, 0, iw, ow, in.data(), out.data(), ow, complete, nullptr, nullptr, pixels, pixels));
    // Dividing before multiplying picks whole input lines: outputs 0 to 3 must equal inputs 0, 0,
    // 1, 1.
    for (int32_t y = 0; y < 4; ++y)
        EXPECT_TRUE(std::equal(out.begin() + y * pixels, out.begin() + (y + 1) * pixels, in.begin() + y / 2 * pixels))
            << "line " << y;
}

TEST(ScalerSubsamplingDuplication, ContractAnswers)
{
    ScalerSubsamplingDuplication s;
    int32_t a, b, c, d;
    EXPECT_EQ(4, s.negotiateFormat(1, 8, 3, 11, a, b, c, d));
    EXPECT_EQ(0, s.negotiateFormat(1, 1, 1, 11, a, b, c, d)); // 1-bit interleaved lines: no copier
    ASSERT_EQ(1, s.configureFactors(2.5f, 2.5f));
    EXPECT_EQ(0, s.isUnitScale());
    // Output pixel 9 at factor 2.5 lies at 9 / 2.5 = 3.6, so the last input needed is 3.
    s.mapInverse(0, 0, 9, a, b);
    EXPECT_EQ(0, a);
    EXPECT_EQ(3, b);
    ASSERT_EQ(1, s.configureFactors(0.5f, 0.5f));
    // When reducing by half, the inverse range spans all input lines belonging to the outputs: 2
    // and 3 need 4 to 7, although sampling alone would stop at 6. The forward mapping below
    // returns the same pair.
    s.mapInverse(1, 2, 3, a, b);
    EXPECT_EQ(4, a);
    EXPECT_EQ(7, b);
    s.mapForward(1, 4, 7, a, b, c, d);
    EXPECT_EQ(2, a);
    EXPECT_EQ(3, b);
    // The expected answer is the plain product 10 * 20 * 3.
    EXPECT_EQ(600, s.memoryRequirement(10, 20, 3));
    ASSERT_EQ(1, s.configureFactors(1.0f, 1.0f));
    EXPECT_EQ(1, s.isUnitScale());
}

} // namespace
