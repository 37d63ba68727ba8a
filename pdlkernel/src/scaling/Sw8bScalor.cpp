/*
 * Turns 8-bit planes into 1-bit planes by comparing each sampled value with a threshold matrix,
 * resizing in the same pass. screenWindow() chooses from the two layouts and the merge mode which
 * planes to draw and how; small wrappers describe that choice as a Body, and run() carries it out
 * line by line. Single-plane bodies use the matrix last loaded by loadMatrix(), while bodies that
 * key on several planes fetch their own. The rasters, windows, factors and matrices must be set
 * before scaleWindows() is called.
 */
#include "scaling/Sw8bScalor.h"

#include <algorithm>
#include <cmath>

void Sw8bScalor::setScaleFactors(float vertical, float horizontal)
{
    if (vertical == verticalFactor && horizontal == horizontalFactor)
        return;
    verticalFactor = vertical;
    horizontalFactor = horizontal;
    // Also catches NaN: the factor must stay usable as a divisor.
    if (!(static_cast<double>(horizontal) >= 1e-5))
        horizontalFactor = static_cast<float>(1e-5);
    horizontalWhole = static_cast<int32_t>(horizontalFactor);
}

void Sw8bScalor::setDitherMatrices(const DitherMatrixSet* matrices)
{
    // The pointer is kept, not the matrices, so the set has to outlive its use here. Null is
    // accepted: matrixAt() then returns an empty matrix.
    ditherMatrices = matrices;
    loadMatrix(0);
}

Sw8bScalor::Matrix Sw8bScalor::matrixAt(int index) const
{
    if (ditherMatrices == nullptr)
        return {};
    const qz::scaling::DitherMatrix& m = ditherMatrices->matrix[index];
    return { m.thresholds, m.width, m.height };
}

void Sw8bScalor::loadMatrix(int index)
{
    const Matrix m = matrixAt(index);
    currentThresholds = m.thresholds;
    currentMatrixWidth = m.width;
    currentMatrixHeight = m.height;
    // Matrices may be set before a target block is bound, hence the null test; scaleWindows()
    // reads the origins again before it screens.
    if (outputRaster != nullptr) {
        screenOriginLine = outputRaster->originLine;
        screenOriginPixel = outputRaster->originPixel;
    }
}

void Sw8bScalor::computeTargetWindow()
{
    const RasterBlock& in = *inputRaster;
    const auto axis = [](int32_t first, int32_t size, int32_t origin, float factor, int32_t& outFirst,
                          int32_t& outEnd) {
        const double f = factor;
        outFirst = saturatingInt(std::ceil(first * f) + origin);
        outEnd = saturatingInt(std::ceil((static_cast<double>(first) + size) * f) + origin);
    };
    axis(in.windowFirstLine, in.windowLines, in.originLine, verticalFactor, targetWindow.firstLine,
        targetWindow.endLine);
    axis(in.windowFirstPixel, in.windowPixels, in.originPixel, horizontalFactor, targetWindow.firstPixel,
        targetWindow.endPixel);
}

void Sw8bScalor::computeSourceWindow()
{
    const RasterBlock& in = *inputRaster;
    // Scaling is relative to the block's origin, so o is taken off before the division and added
    // back after it. With o = 0, factor 2 maps a first target position of 4 to source 2. Factor
    // 0.5 maps 3 to (3 - 1) / 0.5 + 1 = 5, the first source position whose scaled value rounds up
    // to 3. At factor 1 the first position is unchanged.
    const auto axis = [](int32_t cf, int32_t ce, int32_t o, float f, int32_t& first, int32_t& end) {
        if (f > 1.0f) {
            first = saturatingInt(static_cast<double>(saturatingInt(static_cast<float>(cf - o) / f)) + o);
            end = saturatingInt(static_cast<double>(saturatingInt(static_cast<float>(ce - o) / f)) + o);
        } else {
            first = saturatingInt(static_cast<double>(saturatingInt(static_cast<float>(cf - o - 1) / f)) + o + 1);
            end = saturatingInt(static_cast<double>(saturatingInt(static_cast<float>(ce - o) / f)) + o - 1);
        }
    };
    axis(clippedTargetWindow.firstLine, clippedTargetWindow.endLine, in.originLine, verticalFactor,
        sourceWindow.firstLine, sourceWindow.endLine);
    axis(clippedTargetWindow.firstPixel, clippedTargetWindow.endPixel, in.originPixel, horizontalFactor,
        sourceWindow.firstPixel, sourceWindow.endPixel);
}

void Sw8bScalor::adaptPixelTypes()
{
    RasterBlock& in = *inputRaster;
    // One grey plane is presented as three planes that share its memory, so each target plane is
    // screened from the same values but can use its own matrix. The input block itself is changed.
    if (in.planeLayout == 1 && outputRaster->planeLayout == 3) {
        in.planeLayout = 0;
        in.plane[1] = in.plane[0];
        in.plane[2] = in.plane[0];
    }
}

void Sw8bScalor::scaleWindows()
{
    screenOriginLine = outputRaster->originLine;
    screenOriginPixel = outputRaster->originPixel;
    screenWindow();
}

Sw8bScalor::Body Sw8bScalor::onePlane(
    int source, int target, Write write, Key key, Start start, Direction direction) const
{
    Body b;
    b.source[0] = source;
    b.target[0] = target;
    // The matrix is taken when the Body is built, so loadMatrix() has to come before the wrapper
    // call, as in the plane loops of screenWindow().
    b.matrix[0] = current();
    b.write = write;
    b.key = key;
    b.start = start;
    b.direction = direction;
    return b;
}

Sw8bScalor::Body Sw8bScalor::keyedPlanes(int planes, Write write, Direction direction) const
{
    const bool shared = ditherMatrices != nullptr && ditherMatrices->shared == 1;
    Body b;
    b.planes = planes;
    // Whether a pixel is transparent depends on its values in several planes, so these planes go
    // through one run() together and not one by one. Without a shared matrix, matrix 0 serves the
    // fourth plane and matrices 1 to 3 the first three.
    for (int p = 0; p < planes; ++p) {
        b.source[p] = p;
        b.target[p] = p;
        if (planes == 4)
            b.matrix[p] = matrixAt(shared ? 0 : (p == 3 ? 0 : p + 1));
        else
            b.matrix[p] = matrixAt(shared ? 1 : p + 1);
    }
    b.key = planes == 4 ? Key::Colour4 : Key::Colour3;
    b.write = write;
    b.direction = direction;
    return b;
}

Sw8bScalor::Body Sw8bScalor::keyedBlack(Direction direction) const
{
    // The single source plane still changes four target planes: Write::Black sets the last one and
    // clears the other three.
    return onePlane(0, 0, Write::Black, Key::Grey, Start::Fraction, direction);
}

// Start has an effect in reductions alone, where it sets the first sampling position: for a window
// offset of 2.5, Whole begins at 2.0 and Fraction at 2.5. Enlargement carries the fraction in its
// accumulator either way.
void Sw8bScalor::enlargeOr(int s, int t)
{
    run(onePlane(s, t, Write::Or, Key::None, Start::Whole, Direction::Enlarge));
}
void Sw8bScalor::enlargeReplace(int s, int t)
{
    run(onePlane(s, t, Write::Replace, Key::None, Start::Fraction, Direction::Enlarge));
}
void Sw8bScalor::enlargeKeyed(int s, int t)
{
    run(onePlane(s, t, Write::Replace, Key::Grey, Start::Whole, Direction::Enlarge));
}
void Sw8bScalor::reduceOr(int s, int t) { run(onePlane(s, t, Write::Or, Key::None, Start::Whole, Direction::Reduce)); }
void Sw8bScalor::reduceReplace(int s, int t)
{
    run(onePlane(s, t, Write::Replace, Key::None, Start::Fraction, Direction::Reduce));
}
void Sw8bScalor::reduceKeyed(int s, int t)
{
    run(onePlane(s, t, Write::Replace, Key::Grey, Start::Whole, Direction::Reduce));
}
// run() calls the raster operation through blitter.rop8, so the four Rop wrappers and their
// three-plane forms are reached only after selectRop() has succeeded.
void Sw8bScalor::enlargeRop(int s, int t)
{
    run(onePlane(s, t, Write::Rop, Key::None, Start::Fraction, Direction::Enlarge));
}
void Sw8bScalor::reduceRop(int s, int t)
{
    run(onePlane(s, t, Write::Rop, Key::None, Start::Fraction, Direction::Reduce));
}
void Sw8bScalor::enlargeKeyedRop(int s, int t)
{
    run(onePlane(s, t, Write::Rop, Key::Grey, Start::Whole, Direction::Enlarge));
}
void Sw8bScalor::reduceKeyedRop(int s, int t)
{
    run(onePlane(s, t, Write::Rop, Key::Grey, Start::Whole, Direction::Reduce));
}
void Sw8bScalor::enlargeKeyed3() { run(keyedPlanes(3, Write::Replace, Direction::Enlarge)); }
void Sw8bScalor::reduceKeyed3() { run(keyedPlanes(3, Write::Replace, Direction::Reduce)); }
void Sw8bScalor::enlargeKeyedRop3() { run(keyedPlanes(3, Write::Rop, Direction::Enlarge)); }
void Sw8bScalor::reduceKeyedRop3() { run(keyedPlanes(3, Write::Rop, Direction::Reduce)); }
void Sw8bScalor::enlargeKeyed4() { run(keyedPlanes(4, Write::Replace, Direction::Enlarge)); }
void Sw8bScalor::reduceKeyed4() { run(keyedPlanes(4, Write::Replace, Direction::Reduce)); }
void Sw8bScalor::enlargeKeyedBlack() { run(keyedBlack(Direction::Enlarge)); }
void Sw8bScalor::reduceKeyedBlack() { run(keyedBlack(Direction::Reduce)); }

void Sw8bScalor::screenWindow()
{
    const int32_t target = outputRaster->planeLayout;
    const int32_t source = inputRaster->planeLayout;
    uint8_t mode = blitter.mergeMode;
    if (mode == 3 || mode > 5)
        return;
    // Only 1-bit targets are screened into.
    if (target != 2 && target != 3 && target != 4 && target != 6)
        return;
    const bool shared = ditherMatrices != nullptr && ditherMatrices->shared == 1;
    // Loading matrix k of a per-plane sequence: matrix 0 when one matrix serves every plane.
    const auto sequenceMatrix = [&](int k) { return shared ? 0 : k; };
    const bool enlarge = byFactor() == Direction::Enlarge;
    const auto orPlane = [&](int s, int t) { enlarge ? enlargeOr(s, t) : reduceOr(s, t); };
    const auto replacePlane = [&](int s, int t) { enlarge ? enlargeReplace(s, t) : reduceReplace(s, t); };
    const auto ropPlane = [&](int s, int t) { enlarge ? enlargeRop(s, t) : reduceRop(s, t); };

    if (target == 4) {
        // Four-plane targets get no raster operation: mode 5 is handled as replace and mode 4 as
        // keyed replace. Only the local copy of the mode changes, so the blitter keeps its setting
        // for the next block.
        if (mode == 5)
            mode = 1;
        if (mode == 4)
            mode = 2;
        if (source == 1) {
            loadMatrix(0);
            if (mode == 0) {
                orPlane(0, 3);
            } else if (mode == 1) {
                // Grey goes into the fourth plane alone, so replacing must also wipe the span in
                // the other three, or old colour would remain under it.
                replacePlane(0, 3);
                for (int p = 0; p < 3; ++p)
                    clearTargetSpan(p);
            } else {
                enlarge ? enlargeKeyedBlack() : reduceKeyedBlack();
            }
            return;
        }
        if (source != 5)
            return; // a four-plane target takes grey or four planes
        if (mode == 2) {
            enlarge ? enlargeKeyed4() : reduceKeyed4();
            return;
        }
        loadMatrix(0);
        mode == 0 ? orPlane(3, 3) : replacePlane(3, 3);
        for (int p = 0; p < 3; ++p) {
            loadMatrix(sequenceMatrix(p + 1));
            mode == 0 ? orPlane(p, p) : replacePlane(p, p);
        }
        return;
    }

    if (source == 1) {
        switch (mode) {
        case 0:
            orPlane(0, 0);
            break;
        case 1:
            replacePlane(0, 0);
            break;
        case 2:
            enlarge ? enlargeKeyed(0, 0) : reduceKeyed(0, 0);
            break;
        case 4:
            if (blitter.selectRop())
                enlarge ? enlargeKeyedRop(0, 0) : reduceKeyedRop(0, 0);
            break;
        default:
            if (blitter.selectRop())
                ropPlane(0, 0);
            break;
        }
        return;
    }
    // Three (or four) source planes need three target planes.
    if ((source != 0 && source != 5) || target != 3)
        return;
    if (mode == 2) {
        enlarge ? enlargeKeyed3() : reduceKeyed3();
        return;
    }
    if (mode == 4) {
        if (blitter.selectRop())
            enlarge ? enlargeKeyedRop3() : reduceKeyedRop3();
        return;
    }
    if (mode == 5 && !blitter.selectRop())
        return;
    for (int p = 0; p < 3; ++p) {
        loadMatrix(sequenceMatrix(p + 1));
        // Modes 2 and 4 have returned above, so the last branch is reached by mode 5 alone.
        mode == 0 ? orPlane(p, p) : mode == 1 ? replacePlane(p, p) : ropPlane(p, p);
    }
}

void Sw8bScalor::run(const Body& body)
{
    const RasterBlock& in = *inputRaster;
    const RasterBlock& out = *outputRaster;
    const int32_t count = targetPixelCount;
    if (count <= 0 || targetLineCount <= 0)
        return;
    // A missing or empty matrix writes nothing; so does a plane the blocks do not have.
    for (int p = 0; p < body.planes; ++p) {
        // Checked for all planes before the first write, so a multi-plane body is drawn completely
        // or not at all. The zero sizes must be caught here because wrap() divides by them.
        const Matrix& m = body.matrix[p];
        if (m.thresholds == nullptr || m.width == 0 || m.height == 0)
            return;
        if (in.plane[body.source[p]] == nullptr)
            return;
    }
    const int targetPlanes = body.write == Write::Black ? 4 : body.planes;
    for (int p = 0; p < targetPlanes; ++p)
        if (out.plane[body.write == Write::Black ? p : body.target[p]] == nullptr)
            return;
    const uint32_t phase = targetBitPhase;
    // Bytes touched per line, counting the unused bits before the span: phase 3 with 10 pixels
    // gives 20 / 8 = 2. The buffers only grow and are reused from one run to the next.
    const size_t bytes = (phase + static_cast<size_t>(count) + 7) / 8;
    for (auto& v : m_bits)
        if (v.size() < bytes)
            v.resize(bytes);
    if (m_change.size() < bytes)
        m_change.resize(bytes);

    // Source pixel of each target pixel (relative to the source window), clamped to the window.
    const float x = static_cast<float>(firstTargetPixelRel) / horizontalFactor
        - static_cast<float>(inputWindowFirstPixel);
    const int64_t lastPixel = std::max<int64_t>(in.windowPixels, 1) - 1;
    const auto clampPixel = [&](int64_t s) { return std::clamp<int64_t>(s, 0, lastPixel); };
    // Enlargement: 20-bit accumulator; reduction: 16.16 position (64 bits wide, so lines past
    // pixel 65535 are sampled like the others). Both steps round up: a step cut short would
    // reach a whole source position one target pixel late (at factor 3 the first source pixel
    // would be drawn four times and the rest of the line one pixel to the right).
    const int64_t enlargeStep = static_cast<int64_t>(std::ceil(1048576.0f / horizontalFactor));
    const int64_t reduceStep = static_cast<int64_t>(std::ceil(65536.0f / horizontalFactor));
    const int64_t reduceStart = body.start == Start::Fraction ? saturatingInt64(x * 65536.0f)
                                                              : saturatingInt64(x) * 65536;
    const auto wrap = [](int64_t v, uint32_t n) { return static_cast<uint32_t>(static_cast<uint32_t>(v) % n); };

    const SpanBlitter::Rop8 rop = blitter.rop8;
    for (int32_t i = 0; i < targetLineCount; ++i) {
        const int64_t line = saturatingInt(
            (static_cast<double>(i) + firstTargetLineRel) / static_cast<double>(verticalFactor) - inputWindowFirstLine);
        if (line < 0 || line >= in.windowLines)
            continue; // never read outside the source block
        const uint8_t* src[4] {};
        for (int p = 0; p < body.planes; ++p)
            src[p] = in.plane[body.source[p]] + line * inputStride;
        uint32_t rows[4], columns[4];
        for (int p = 0; p < body.planes; ++p) {
            const Matrix& m = body.matrix[p];
            rows[p] = wrap(int64_t { screenOriginLine } + clippedTargetWindow.firstLine + i - out.originLine, m.height);
            columns[p] = wrap(int64_t { screenOriginPixel } + clippedTargetWindow.firstPixel - out.originPixel, m.width);
        }
        for (int p = 0; p < 4; ++p)
            std::fill(m_bits[p].begin(), m_bits[p].begin() + static_cast<std::ptrdiff_t>(bytes), 0);
        std::fill(m_change.begin(), m_change.begin() + static_cast<std::ptrdiff_t>(bytes), 0);

        int64_t s = saturatingInt64(x);
        int64_t n = saturatingInt64((x - static_cast<float>(s)) * 1048576.0f - 1048576.0f);
        for (int32_t k = 0; k < count; ++k) {
            int64_t pixel;
            if (body.direction == Direction::Enlarge) {
                pixel = s;
                // At factor 3 with x = 0 the step is 349526 and n starts at -1048576. After target
                // pixels 0, 1 and 2 it is -699050, -349524 and 2, so source pixel 1 begins at
                // target pixel 3. s moves by at most one per target pixel, which is enough only
                // for factors of 1 or more.
                n += enlargeStep;
                if (n >= 0) {
                    ++s;
                    n -= 1048576;
                }
            } else {
                const int64_t position = reduceStart + int64_t { k } * reduceStep;
                // Rounds toward minus infinity without shifting a negative number: position -1
                // gives -((1 + 65535) >> 16) = -1. At factor 0.5 the step is 131072, so from start
                // 0 target pixel 3 samples source pixel 6.
                pixel = position >= 0 ? position >> 16 : -((-position + 65535) >> 16);
            }
            pixel = clampPixel(pixel);
            uint8_t value[4] {};
            for (int p = 0; p < body.planes; ++p)
                value[p] = src[p][pixel];
            bool transparent = false;
            switch (body.key) {
            case Key::None:
                break;
            case Key::Grey:
                transparent = value[0] == rurorGrey;
                break;
            case Key::Colour3:
            case Key::Colour4:
                // The planes hold the complement of the key colour, so a key component of 200
                // matches a plane value of 55. With four planes the last must also be 0, so a
                // pixel with any black in it is drawn.
                transparent = value[0] == 255 - rurorColour[0] && value[1] == 255 - rurorColour[1]
                    && value[2] == 255 - rurorColour[2] && (body.key == Key::Colour3 || value[3] == 0);
                break;
            }
            const uint64_t bit = phase + static_cast<uint64_t>(k);
            const auto mask = static_cast<uint8_t>(0x80u >> (bit & 7));
            // m_change records which pixels may alter the target, apart from whether they set a
            // bit. An opaque pixel that stays below the thresholds must still clear old ink in the
            // replacing modes.
            if (!transparent)
                m_change[bit >> 3] = static_cast<uint8_t>(m_change[bit >> 3] | mask);
            for (int p = 0; p < body.planes; ++p) {
                const Matrix& m = body.matrix[p];
                // The comparison is strict: a threshold of 127 sets the bit for value 128 but not
                // for 127, and value 0 leaves the paper blank even at threshold 0. Bits of
                // transparent pixels may be set here too; the merge below drops them through
                // m_change.
                if (m.thresholds[size_t { rows[p] } * m.width + columns[p]] < value[p])
                    m_bits[p][bit >> 3] = static_cast<uint8_t>(m_bits[p][bit >> 3] | mask);
                if (++columns[p] == m.width)
                    columns[p] = 0;
            }
        }

        // Merge byte by byte; only the span's bits change.
        for (size_t j = 0; j < bytes; ++j) {
            const uint8_t span = spanByteMask(j, bytes, phase, phase + static_cast<uint32_t>(count));
            const auto change = static_cast<uint8_t>(m_change[j] & span);
            // Where the grey pixel is opaque, the first three planes lose their ink and the fourth
            // takes the screened bit, so those pixels end up as pure black or blank.
            if (body.write == Write::Black) {
                uint8_t* t[4];
                for (int p = 0; p < 4; ++p)
                    t[p] = out.plane[p] + targetByteOffset + int64_t { i } * outputStride + j;
                for (int p = 0; p < 3; ++p)
                    *t[p] = static_cast<uint8_t>(*t[p] & ~change);
                *t[3] = static_cast<uint8_t>((*t[3] & ~change) | (m_bits[0][j] & change));
                continue;
            }
            for (int p = 0; p < body.planes; ++p) {
                uint8_t* t = out.plane[body.target[p]] + targetByteOffset + int64_t { i } * outputStride + j;
                const uint8_t old = *t;
                const uint8_t bits = m_bits[p][j];
                switch (body.write) {
                // Uses the span and not the change mask, which comes to the same thing because Or
                // is paired with Key::None, where each pixel of the span counts as changed.
                case Write::Or:
                    *t = static_cast<uint8_t>(old | (bits & span));
                    break;
                // With old 0xFF, change 0x3C and bits 0x18 the result is 0xC3 | 0x18 = 0xDB: the
                // four middle pixels take the screened bits and the outer four keep theirs.
                case Write::Replace:
                    *t = static_cast<uint8_t>((old & ~change) | (bits & change));
                    break;
                case Write::Rop: {
                    // The operation works on a whole byte, so it runs on a copy; the change mask
                    // then lets through only the opaque pixels inside the span.
                    uint8_t r = old;
                    rop(&r, &bits);
                    *t = static_cast<uint8_t>((r & change) | (old & ~change));
                    break;
                }
                case Write::Black:
                    break;
                }
            }
        }
    }
}

void Sw8bScalor::clearTargetSpan(int targetPlane)
{
    uint8_t* plane = outputRaster->plane[targetPlane];
    if (plane == nullptr || targetPixelCount <= 0)
        return;
    // Uses the same byte count and edge masks as run(), so the cleared pixels match the width that
    // the black plane is drawn with, and neighbours sharing the first or last byte keep their
    // bits.
    const uint32_t phase = targetBitPhase;
    const uint32_t end = phase + static_cast<uint32_t>(targetPixelCount);
    const uint32_t bytes = (end + 7) / 8;
    for (int32_t i = 0; i < targetLineCount; ++i) {
        uint8_t* t = plane + targetByteOffset + int64_t { i } * outputStride;
        for (uint32_t j = 0; j < bytes; ++j) {
            const uint8_t span = spanByteMask(j, bytes, phase, end);
            t[j] = static_cast<uint8_t>(t[j] & ~span);
        }
    }
}
