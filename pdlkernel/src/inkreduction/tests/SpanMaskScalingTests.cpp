// Four-plane block scaling with the span mask (ink-reduction mode 2): C, M and Y are thinned by
// the mask line by line, K never; the planes are scaled by the replace or OR kernels and merged by
// the merge mode.
#include "rasterizer/SpanMask.h"
#include "scaling/QZ_Scalor.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Four 1-bit planes, `bits` bits before pixel 0 of every line.
struct Planes {
    Planes(int l, int p, int b)
        : lines(l)
        , pixels(p)
        , bits(b)
        , stride((b + p + 7) / 8 + 1)
    {
        for (auto& d : data)
            d.assign(size_t(stride) * size_t(l), 0);
    }
    int get(int plane, int line, int pixel) const
    {
        const int b = bits + pixel;
        return (data[plane][size_t(line * stride + b / 8)] >> (7 - b % 8)) & 1;
    }
    RasterBlock block(float horizontalFactor)
    {
        RasterBlock r;
        r.blockKey = 1;
        r.windowLines = lines;
        r.windowPixels = pixels;
        r.bitOffset = bits;
        r.stride = stride;
        r.planeLayout = 4;
        r.horizontalFactor = horizontalFactor;
        for (int p = 0; p < 4; ++p)
            r.plane[p] = data[p].data();
        return r;
    }
    int lines, pixels, bits, stride;
    std::vector<uint8_t> data[4];
};

struct Factor {
    float vertical, horizontal;
};

// Scales `source` into `target` (four planes each) with the given merge and ink-reduction modes.
void run(
    Planes& source, Planes& target, Factor f, int merge, int inkMode, SpanMask* mask, int maxWidth = 0, int method = 1)
{
    RasterBlock in = source.block(f.horizontal);
    RasterBlock out = target.block(0.0f);
    QZ_Scalor s;
    if (maxWidth > 0)
        s.setMaxStripWidth(maxWidth);
    s.selectAlgorithm(4, f.vertical, f.horizontal, method, 3, uint8_t(merge), 0, inkMode, mask, nullptr);
    s.setInputBuffer(&in);
    s.setOutputBuffer(&out);
    s.forwardParameters(nullptr);
}

const Factor kFactors[] = { { 1, 1 }, { 2, 1 }, { 0.5f, 1 }, { 1, 2 }, { 1, 0.5f }, { 2, 2 }, { 0.5f, 0.5f } };

} // namespace

TEST(SpanMaskScaling, WithoutAMaskTheScaledPlanesAreMergedByTheMergeMode)
{
    // Subsampling-duplication (method 1) and black pixel conservation (method 2). Every plane is
    // scaled by the replace kernel (enlarging) or the OR kernel (reducing), whatever the merge
    // mode: OR, replace and raster operation 5 (as replace) give the plain run; the paint modes 2
    // and 4 paint the OR-scaled planes where any of them has ink, so a ratio whose paint kernel
    // steps otherwise (0.7) still shows the OR kernel's pixels.
    std::mt19937 random(5);
    const Factor factors[] = { { 1, 1 }, { 2, 1 }, { 0.5f, 1 }, { 1, 2 }, { 1, 0.5f }, { 2, 2 }, { 0.5f, 0.5f },
        { 1.5f, 0.75f }, { 0.75f, 1.5f }, { 3, 0.7f }, { 1, 0.7f } };
    for (int method : { 1, 2 })
        for (const Factor& f : factors)
            for (int merge : { 0, 1, 2, 4, 5 })
                for (int shifted = 0; shifted < 2; ++shifted) {
                    Planes source(9, 37, shifted ? 3 : 0);
                    for (auto& d : source.data)
                        for (auto& b : d)
                            b = uint8_t(random());
                    Planes plain(24, 80, shifted ? 5 : 0);
                    for (auto& d : plain.data)
                        for (auto& b : d)
                            b = uint8_t(random());
                    Planes masked = plain;
                    const bool paint = merge == 2 || merge == 4;
                    // Mode 4 falls back to subsampling. Black pixel conservation paints each
                    // source line of a reduced group over the one before: no single scaled line
                    // to compare with.
                    const int scaler = merge == 4 ? 1 : method;
                    if (paint && scaler == 2 && f.vertical < 1)
                        continue;
                    if (paint) {
                        Planes scaled(24, 80, shifted ? 5 : 0);
                        run(source, scaled, f, 0, 0, nullptr, 0, scaler);
                        for (size_t b = 0; b < plain.data[0].size(); ++b) {
                            const uint8_t any
                                = scaled.data[0][b] | scaled.data[1][b] | scaled.data[2][b] | scaled.data[3][b];
                            for (int p = 0; p < 4; ++p)
                                plain.data[p][b] = uint8_t((scaled.data[p][b] & any) | (plain.data[p][b] & ~any));
                        }
                    } else {
                        run(source, plain, f, merge, 0, nullptr, 0, method);
                    }
                    run(source, masked, f, merge, 2, nullptr, 0, method);
                    for (int p = 0; p < 4; ++p)
                        EXPECT_EQ(plain.data[p], masked.data[p])
                            << "method " << method << " v " << f.vertical << " h " << f.horizontal << " merge " << merge
                            << " plane " << p << (shifted ? " shifted" : "");
                }
}

TEST(SpanMaskScaling, ColourPlanesKeepWhatTheMaskKeepsBlackIsNeverThinned)
{
    // K equals the plain run; C, M, Y equal the plain run's lines thinned by a second mask set up
    // and configured the same way: an all-ink source on a white target, and for painting a
    // source inked only in C on an inked target (where the mask removes C the target is cleared:
    // the unthinned source decides where to paint).
    const uint8_t levels[4] = { 128, 90, 200, 70 };
    std::vector<int16_t> errors(172816 / 2), referenceErrors(errors.size());
    // Black pixel conservation (method 2) thins once per source line and may OR two of them
    // into a target line: there C, M, Y are only checked to be thinned, never gaining ink. Its
    // vertical reduction leaves mode 2 alone.
    for (int method : { 1, 2 })
        for (const Factor& f : kFactors)
            for (int merge : { 0, 1, 2, 20 })
                for (bool errorLines : { true, false })
                    for (int shifted = 0; shifted < 2; ++shifted) {
                        if (method == 2 && f.vertical < 1)
                            continue;
                        const bool onInk = merge == 20;
                        merge = onInk ? 2 : merge;
                        const std::string what = "method " + std::to_string(method) + " v " + std::to_string(f.vertical)
                            + " h " + std::to_string(f.horizontal) + " merge " + std::to_string(merge)
                            + (errorLines ? " diffusing" : " ordered") + (shifted ? " shifted" : "")
                            + (onInk ? " C only onto ink" : "");
                        Planes source(12, 70, shifted ? 3 : 0);
                        for (auto& d : source.data)
                            std::fill(d.begin(), d.end(), 0xFF);
                        // The span the run writes: K of a plain run onto white.
                        Planes span(30, 150, shifted ? 5 : 0), plain = span;
                        run(source, span, f, merge, 0, nullptr, 0, method);
                        if (onInk) {
                            for (int p = 1; p < 4; ++p)
                                std::fill(source.data[p].begin(), source.data[p].end(), 0);
                            for (auto& d : plain.data)
                                std::fill(d.begin(), d.end(), 0xFF);
                        }
                        Planes thinned = plain;
                        SpanMask mask, reference;
                        mask.setup(4, levels, 2, errorLines ? errors.data() : nullptr, 172816);
                        reference.setup(4, levels, 2, errorLines ? referenceErrors.data() : nullptr, 172816);
                        run(source, plain, f, merge, 0, nullptr, 0, method);
                        run(source, thinned, f, merge, 2, &mask, 0, method);
                        int firstLine = -1, lastLine = -1, firstPixel = -1, lastPixel = -1;
                        for (int y = 0; y < span.lines; ++y)
                            for (int x = 0; x < span.pixels; ++x)
                                if (span.get(3, y, x)) {
                                    firstLine = firstLine < 0 ? y : firstLine, lastLine = y;
                                    firstPixel = firstPixel < 0 || x < firstPixel ? x : firstPixel;
                                    lastPixel = x > lastPixel ? x : lastPixel;
                                }
                        ASSERT_GE(firstLine, 0) << what;
                        const int count = lastPixel - firstPixel + 1;
                        // The mask sees the span at the source's bit phase in a 1:1 row, else at the
                        // target's.
                        const int phase = f.horizontal == 1 ? source.bits : (plain.bits + firstPixel) % 8;
                        reference.configure(phase, count, firstLine, 2);
                        int64_t kept = 0, inked = 0;
                        for (int y = firstLine; y <= lastLine; ++y) {
                            std::vector<uint8_t> lines[4];
                            uint8_t* ptrs[4];
                            for (int p = 0; p < 4; ++p) {
                                lines[p].assign(size_t(phase + count) / 8 + 8, 0);
                                for (int x = 0; x < count; ++x)
                                    if (plain.get(p, y, firstPixel + x))
                                        lines[p][size_t(phase + x) / 8] |= uint8_t(0x80 >> ((phase + x) % 8));
                                ptrs[p] = lines[p].data();
                            }
                            ASSERT_EQ(0, reference.apply(ptrs, uint32_t(lines[0].size()))) << what;
                            for (int x = 0; x < plain.pixels; ++x) {
                                ASSERT_EQ(plain.get(3, y, x), thinned.get(3, y, x))
                                    << what << " K line " << y << " pixel " << x;
                                for (int p = 0; p < 3; ++p) {
                                    const int inSpan = x >= firstPixel && x <= lastPixel;
                                    const int at = phase + x - firstPixel;
                                    const int want
                                        = inSpan ? (lines[p][size_t(at) / 8] >> (7 - at % 8)) & 1 : plain.get(p, y, x);
                                    if (method == 1) {
                                        ASSERT_EQ(want, thinned.get(p, y, x))
                                            << what << " plane " << p << " line " << y << " pixel " << x;
                                    } else {
                                        ASSERT_LE(thinned.get(p, y, x), plain.get(p, y, x))
                                            << what << " plane " << p << " line " << y << " pixel " << x;
                                    }
                                    kept += inSpan && thinned.get(p, y, x);
                                    inked += inSpan && plain.get(p, y, x);
                                }
                            }
                        }
                        EXPECT_LT(kept * 10, inked * 7) << what;
                    }
}

TEST(SpanMaskScaling, StripsWiderThanTheBuiltInLinesAreThinnedToTheEnd)
{
    // 71,000-pixel four-plane strips, 1:1 and enlarged from half the width: past pixel 21,664
    // (the built-in 2,708-byte lines) C is still thinned to its level and K untouched.
    const int width = 71000;
    std::vector<int16_t> errors(172816 / 2);
    const uint8_t levels[4] = { 128, 128, 128, 128 };
    for (float h : { 1.0f, 2.0f })
        for (int merge : { 1, 2 }) {
            Planes source(2, int(width / h), 0), target(2, width, 0);
            for (auto& d : source.data)
                std::fill(d.begin(), d.end(), 0xFF);
            SpanMask mask;
            mask.setup(4, levels, 2, errors.data(), 172816);
            run(source, target, { 1, h }, merge, 2, &mask, width);
            EXPECT_EQ(1, mask.mode()) << "the span is wider than the error lines";
            for (int y = 0; y < 2; ++y) {
                int tail = 0;
                for (int x = 21664; x < width; ++x) {
                    tail += target.get(0, y, x);
                    ASSERT_EQ(1, target.get(3, y, x)) << x;
                }
                EXPECT_NEAR(tail, (width - 21664) * 128 / 255, 2) << "h " << h << " merge " << merge << " line " << y;
            }
        }
}

TEST(SpanMaskScaling, MaskReconfiguredOnlyForANewBlock)
{
    // The mask's line counter starts at the block's first target line when it is configured and
    // then moves on one line per target line; a block with the same origin and key carries on.
    // With the flag cleared a new block resets the error lines, with it set they are kept.
    const uint8_t levels[4] = { 128, 128, 128, 128 };
    for (uint8_t flag : { uint8_t(0), uint8_t(0xFF) }) {
        std::vector<int16_t> errors(172816 / 2);
        SpanMask mask;
        mask.setup(4, levels, 2, errors.data(), 172816);
        Planes source(6, 40, 0), target(6, 40, 0);
        for (auto& d : source.data)
            std::fill(d.begin(), d.end(), 0xFF);
        QZ_Scalor s;
        s.selectAlgorithm(4, 1.0f, 1.0f, 1, 3, 1, 0, 2, &mask, nullptr);
        s.setFlag(flag);
        struct Step {
            int32_t key;
            uint32_t lineAfter;
        };
        const Step steps[] = { { 1, 6 }, { 1, 12 }, { 2, 6 } };
        for (const Step& step : steps) {
            RasterBlock in = source.block(1.0f), out = target.block(0.0f);
            in.blockKey = step.key;
            s.setInputBuffer(&in);
            s.setOutputBuffer(&out);
            const std::vector<int16_t> before = errors;
            s.forwardParameters(nullptr);
            EXPECT_EQ(step.lineAfter, mask.line()) << "key " << step.key << " flag " << int(flag);
            if (step.key == 2) {
                // The same six lines through a mask that starts from the reset error lines or
                // from the ones the last block left: the same pixels and error lines.
                SpanMask fresh;
                std::vector<int16_t> freshErrors(errors.size());
                fresh.setup(4, levels, 2, freshErrors.data(), 172816);
                if (flag != 0)
                    freshErrors = before;
                fresh.configureKeepingState(0, 40, 0, 2);
                for (int y = 0; y < 6; ++y) {
                    std::vector<uint8_t> copies[4];
                    uint8_t* lines[4];
                    for (int p = 0; p < 4; ++p) {
                        copies[p].assign(8, 0xFF);
                        lines[p] = copies[p].data();
                    }
                    ASSERT_EQ(0, fresh.apply(lines, 8));
                    for (int x = 0; x < 40; ++x)
                        ASSERT_EQ((copies[0][size_t(x) / 8] >> (7 - x % 8)) & 1, target.get(0, y, x))
                            << "flag " << int(flag) << " line " << y << " pixel " << x;
                }
                EXPECT_EQ(freshErrors, errors) << "flag " << int(flag);
            }
        }
    }
}

TEST(SpanMaskScaling, FirstBlockAndTheSameBlockAfterANewSetUpConfigureTheMask)
{
    // A scaler's first block at origin (0, 0) with key 0, and the same block again after the mask
    // was set up anew (the next frame), are thinned exactly as through a mask configured by hand.
    const uint8_t levels[4] = { 100, 100, 100, 100 };
    for (int mode : { 1, 2 }) {
        std::vector<int16_t> errors(172816 / 2);
        SpanMask mask;
        Planes source(8, 48, 0);
        for (auto& d : source.data)
            std::fill(d.begin(), d.end(), 0xFF);
        // The first line of C as a mask configured for the block thins it.
        SpanMask reference;
        std::vector<int16_t> referenceErrors(errors.size());
        reference.setup(4, levels, mode, mode == 2 ? referenceErrors.data() : nullptr, 172816);
        reference.configure(0, 48, 0, 2);
        std::vector<uint8_t> copies[4];
        uint8_t* lines[4];
        for (int p = 0; p < 4; ++p) {
            copies[p].assign(8, 0xFF);
            lines[p] = copies[p].data();
        }
        ASSERT_EQ(0, reference.apply(lines, 8));
        QZ_Scalor s;
        for (int frame = 0; frame < 2; ++frame) {
            mask.setup(4, levels, mode, mode == 2 ? errors.data() : nullptr, 172816);
            Planes target(8, 48, 0);
            RasterBlock in = source.block(1.0f), out = target.block(0.0f);
            in.blockKey = 0;
            s.selectAlgorithm(4, 1.0f, 1.0f, 1, 3, 0, 0, 2, &mask, nullptr);
            s.setInputBuffer(&in);
            s.setOutputBuffer(&out);
            s.forwardParameters(nullptr);
            EXPECT_EQ(8u, mask.line()) << "mode " << mode << " frame " << frame;
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ((copies[0][size_t(x) / 8] >> (7 - x % 8)) & 1, target.get(0, 0, x))
                    << "mode " << mode << " frame " << frame << " pixel " << x;
            for (int x = 0; x < 48; ++x)
                ASSERT_EQ(1, target.get(3, 0, x)) << "K pixel " << x;
        }
    }
}
