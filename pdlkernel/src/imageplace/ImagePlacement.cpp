#include "imageplace/ImagePlacement.h"

#include "rasterizer/RasterOps.h"
#include "scaling/ScalingAlgorithms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace qz::raster {

namespace {

uint8_t companionOf(uint8_t rop) { return rop == 8 ? 0 : rop == 12 ? 2 : 4; }

int64_t floorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

int32_t clampInt(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// Rounding half away from zero, as an int32.
int32_t roundAway(float v) { return saturatingInt(v < 0 ? -std::floor(-double(v) + 0.5) : std::floor(double(v) + 0.5)); }

int planesOf(int32_t pixelType) { return pixelType == 0 || pixelType == 3 ? 3 : (pixelType == 4 || pixelType == 5) ? 4 : 1; }

// A three-plane copy drawn onto four planes (C, M, Y, K): the page is read as the colour it
// shows, K ink dark in all three colourants. Before the draw each colour plane of the window
// takes the K ink beneath (`saved` keeps the four planes); after it a pixel the draw left as that
// colour gets its own four planes back, and a changed one is written as its colour: black on K
// alone, any other colour on C, M and Y with K clear. So the raster operation sees the page as a
// three-plane page shows it, and black paint is K ink.
void foldBlackIntoColours(
    uint8_t* const planes[4], int64_t stride, int64_t rows, int64_t bytes, std::vector<uint8_t>& saved)
{
    saved.resize(size_t(4 * rows * bytes));
    for (int64_t r = 0; r < rows; ++r)
        for (int p = 0; p < 4; ++p)
            std::memcpy(saved.data() + size_t((r * 4 + p) * bytes), planes[p] + r * stride, size_t(bytes));
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* k = planes[3] + r * stride;
        for (int p = 0; p < 3; ++p) {
            uint8_t* line = planes[p] + r * stride;
            for (int64_t b = 0; b < bytes; ++b)
                line[b] |= k[b];
        }
    }
}

void unfoldBlack(
    uint8_t* const planes[4], int64_t stride, int64_t rows, int64_t bytes, const std::vector<uint8_t>& saved)
{
    for (int64_t r = 0; r < rows; ++r) {
        const uint8_t* old[4];
        uint8_t* line[4];
        for (int p = 0; p < 4; ++p) {
            old[p] = saved.data() + size_t((r * 4 + p) * bytes);
            line[p] = planes[p] + r * stride;
        }
        for (int64_t b = 0; b < bytes; ++b) {
            uint8_t changed = 0, black = 0xFF;
            for (int p = 0; p < 3; ++p) {
                changed |= uint8_t(line[p][b] ^ (old[p][b] | old[3][b]));
                black &= line[p][b];
            }
            for (int p = 0; p < 3; ++p)
                line[p][b] = uint8_t((old[p][b] & ~changed) | (line[p][b] & ~black & changed));
            line[3][b] = uint8_t((old[3][b] & ~changed) | (black & changed));
        }
    }
}

} // namespace

PassMode firstPassMode(uint8_t mode)
{
    const uint8_t rop = uint8_t((((mode >> 4) << 2) & 15) | (mode & 3));
    return PassMode { rop, companionOf(rop) };
}

PassMode secondPassMode(uint8_t mode)
{
    const uint8_t rop = uint8_t((((mode >> 6) << 2) & 15) | ((mode >> 2) & 3));
    return PassMode { rop, companionOf(rop) };
}

void transformRectangle(const IntAffinMatrix& m, const int32_t in[4], int32_t out[4])
{
    // The single-precision transform serves while no product of a coefficient and 2^18 comes
    // near the 32-bit range with the translation added.
    const auto fits = [](int32_t coefficient, int32_t translation) {
        return std::llabs(int64_t(coefficient)) * (int64_t(1) << 18)
            < int64_t(INT32_MAX) - std::llabs(int64_t(translation));
    };
    const bool single = fits(m.c[0], m.c[2]) && fits(m.c[1], m.c[2]) && fits(m.c[3], m.c[5]) && fits(m.c[4], m.c[5]);
    int32_t r[4];
    if (single) {
        const auto f = [](float v) { return saturatingInt(std::floor(double(v))); };
        for (int k = 0; k < 2; ++k) {
            const float row = float(in[2 * k]), column = float(in[2 * k + 1]);
            if (m.c[0] != 0) {
                r[2 * k] = f(row * m.rowScale + m.rowOffset);
                r[2 * k + 1] = f(column * m.columnScale + m.columnOffset);
            } else {
                r[2 * k] = f(column * m.columnScale + m.rowOffset);
                r[2 * k + 1] = f(row * m.rowScale + m.columnOffset);
            }
        }
    } else {
        const double s = std::ldexp(1.0, m.rowShift % 32), t = std::ldexp(1.0, m.columnShift % 32);
        for (int k = 0; k < 2; ++k) {
            const double row = in[2 * k], column = in[2 * k + 1];
            r[2 * k] = saturatingInt(column * (m.c[1] / s) + row * (m.c[0] / s) + m.c[2] / s);
            r[2 * k + 1] = saturatingInt(column * (m.c[4] / t) + row * (m.c[3] / t) + m.c[5] / t);
        }
    }
    out[0] = std::min(r[0], r[2]), out[2] = std::max(r[0], r[2]);
    out[1] = std::min(r[1], r[3]), out[3] = std::max(r[1], r[3]);
}

void restrictSourceLines(RasterBlock& rec, int32_t s0, int32_t s1, int32_t d0, int32_t d1)
{
    const int32_t lines = rec.windowLines;
    if (s0 == s1 || d0 == d1 || int64_t(s1) - s0 + 2 >= lines)
        return;
    const double v = rec.verticalFactor;
    if (!(v > 0))
        return;
    const int64_t o = rec.originLine, f = rec.windowFirstLine;
    const double byDestination = (double(d0) - double(saturatingInt(double(f) * v)) - double(o)) / v;
    const int64_t b = std::min<int64_t>(saturatingInt(byDestination), int64_t(s0) - f - o);
    if (b < 0)
        return; // never before the first line held
    const int64_t n = std::max<int64_t>({ int64_t(s1) - s0,
        int64_t(std::ceil((double(d1) - double(o)) / v)) - b - f, int64_t(std::ceil((double(d1) - double(d0)) / v)) });
    int64_t count = n + 1;
    if (b + count == lines - 1)
        count = n + 2;
    if (n + b + 1 > lines)
        count = lines - b;
    if (count <= 0 || b >= lines)
        return;
    rec.windowFirstLine = clampInt(f + b);
    rec.windowLines = clampInt(count);
    const int planes = planesOf(rec.planeLayout);
    for (int p = 0; p < planes; ++p)
        if (rec.plane[p])
            rec.plane[p] += b * int64_t(rec.stride);
}

void ImageElementRenderer::setFrame(const ImageFrameSettings& settings)
{
    m_frame = settings;
    m_scalor.setDitherMatrices(m_frame.matrices);
}

bool ImageElementRenderer::colourise(RasterBlock& rec, bool secondPlane)
{
    const int64_t pixels = rec.windowPixels, lines = rec.windowLines;
    if (!m_colourised.data || pixels <= 0 || lines <= 0 || (rec.planeLayout != 2 && rec.planeLayout != 6))
        return false;
    RasterBlock colourised;
    colourised.plane[0] = m_colourised.data;
    int32_t converted = 1;
    RasterProcessor::prepareColourisedRecord(m_frame.outputType, secondPlane, rec, colourised, converted);
    const bool grey = colourised.planeLayout == 1;
    // Every plane of the copy must fit, not only the first.
    if (m_colourised.size < pixels * lines * (grey ? 1 : 3))
        return false;
    // The two colours, exchanged in the second pass: the image's 0 bits take entry 0, its 1 bits
    // (ink) entry 1. The first pass thus paints the ink in the background colour, the second the
    // paper; the pixels left carry the foreground colour, the key the scaler leaves out (and adds
    // nothing where a pass ORs when it is white).
    const uint8_t* first = m_secondPass ? m_attributes->background : m_attributes->foreground;
    const uint8_t* second = m_secondPass ? m_attributes->foreground : m_attributes->background;
    Palette palette;
    palette.setSize(2);
    palette.setEntry(0, first[0], first[1], first[2]);
    palette.setEntry(1, second[0], second[1], second[2]);
    if (grey)
        RasterProcessor::colouriseToGrey(palette, 2, rec, colourised);
    else
        RasterProcessor::colouriseToColour(palette, 2, rec, colourised);
    // The copy's rows and columns start at the window's first line and pixel.
    rec = colourised;
    return true;
}

int32_t ImageElementRenderer::placeImageElement(const BandRecord& band, const ImageRecord& image,
    const ElementAttributes& attributes, const IntAffinMatrix* matrix, int32_t rowOffset)
{
    m_image = &image;
    m_attributes = &attributes;
    m_matrix = matrix;
    int32_t result = 0;
    const bool twoPasses = image.converted == 0 && attributes.mode != 0;
    if (twoPasses)
        m_pass = firstPassMode(attributes.mode);
    renderImageInBand(band, result, rowOffset);
    if (attributes.foreground[0] == 5 && attributes.foreground[1] == 3 && attributes.foreground[2] == 4) {
        m_specialModeAsked = true;
        m_processor->setSpecialMode(1);
    }
    if (result == 0 && twoPasses && attributes.noSecondPass != 1) {
        m_secondPass = true;
        m_pass = secondPassMode(attributes.mode);
        renderImageInBand(band, result, rowOffset);
        m_secondPass = false;
    }
    return result;
}

void ImageElementRenderer::renderImageInBand(const BandRecord& band, int32_t& result, int32_t rowOffset)
{
    const ImageRecord& image = *m_image;
    const ElementAttributes& attributes = *m_attributes;
    // Placement through the matrix: a quarter-turned matrix (first coefficient 0) exchanges the
    // scales.
    float rowScale = 1.0f, columnScale = 1.0f;
    int32_t rowShift = 0, columnShift = 0;
    if (m_matrix) {
        if (m_matrix->quarterTurn != uint16_t(image.raster.orientation)) {
            result = 2;
            return;
        }
        rowScale = std::fabs(m_matrix->rowScale);
        columnScale = std::fabs(m_matrix->columnScale);
        if (m_matrix->c[0] == 0)
            std::swap(rowScale, columnScale);
        rowShift = saturatingInt(m_matrix->rowOffset);
        columnShift = saturatingInt(m_matrix->columnOffset);
    }
    RasterBlock copy = image.raster;
    copy.originLine = saturatingInt(
        float((float(image.raster.originLine) + float(rowOffset)) * rowScale + float(rowShift)));
    copy.originPixel = saturatingInt(float(float(image.raster.originPixel) * columnScale + float(columnShift)));
    copy.verticalFactor = image.raster.verticalFactor * rowScale;
    copy.horizontalFactor = image.raster.horizontalFactor * columnScale;

    // Destination rectangle.
    int32_t rect[4] = { clampInt(int64_t(attributes.rect[0]) + rowOffset), attributes.rect[1],
        clampInt(int64_t(attributes.rect[2]) + rowOffset), attributes.rect[3] };
    if (m_matrix) {
        transformRectangle(*m_matrix, rect, rect);
    } else {
        if (rect[0] > rect[2])
            std::swap(rect[0], rect[2]);
        if (rect[1] > rect[3])
            std::swap(rect[1], rect[3]);
    }
    // A rectangle of one pixel on an axis spans the element's scale there, never less than a pixel.
    if (rect[1] == rect[3])
        rect[3] = clampInt(int64_t(rect[1]) + std::max(roundAway(image.raster.horizontalFactor), 1) - 1);
    if (rect[0] == rect[2])
        rect[2] = clampInt(int64_t(rect[0]) + std::max(roundAway(image.raster.verticalFactor), 1) - 1);

    // Clip to the clip rectangle, then to the band.
    int64_t r0 = std::max<int64_t>(rect[0], m_frame.clip[0]);
    int64_t c0 = std::max<int64_t>(rect[1], m_frame.clip[1]);
    int64_t r1 = std::min<int64_t>(int64_t(rect[2]) + 1, m_frame.clip[2]);
    int64_t c1 = std::min<int64_t>(int64_t(rect[3]) + 1, m_frame.clip[3]);
    r0 = std::max<int64_t>(band.firstRow, r0);
    r1 = std::min<int64_t>(int64_t(band.lastRow) + 1, r1);
    c0 = std::max<int64_t>(band.firstColumn, c0);
    c1 = std::min<int64_t>(int64_t(band.lastColumn) + 1, c1);
    if (r0 >= r1 || c0 >= c1)
        return;

    // The destination: the clipped rectangle of the band's planes.
    RasterBlock destination;
    destination.originLine = 0, destination.originPixel = 0;
    destination.verticalFactor = 1.0f, destination.horizontalFactor = 1.0f;
    destination.windowFirstLine = int32_t(r0), destination.windowFirstPixel = int32_t(c0);
    destination.windowPixels = int32_t(c1 - c0), destination.windowLines = int32_t(r1 - r0);
    destination.bitOffset = int32_t(c0 - floorDiv(c0, 8) * 8);
    destination.stride = band.stride;
    destination.orientation = 0;
    const int targetPlanes = m_frame.outputType == 1 ? 3 : m_frame.outputType == 2 ? 4 : 1;
    destination.planeLayout = targetPlanes == 3 ? 3 : targetPlanes == 4 ? 4 : 2;
    destination.planeSize = destination.windowPixels * destination.windowLines;
    const int64_t advance = floorDiv(c0, 8) + (r0 - band.firstRow) * int64_t(band.stride);
    for (int p = 0; p < targetPlanes; ++p) {
        if (!band.planes[p])
            return;
        destination.plane[p] = band.planes[p] + advance;
    }

    // The windows of the source and destination, then only the source lines this band needs.
    const bool offered = image.converted == 0 && attributes.mode != 0 && m_colourised.data != nullptr;
    uint8_t merge = attributes.ink, rop = uint8_t(attributes.mode & 15);
    if (offered) {
        merge = m_pass.companion;
        rop = m_pass.rop;
    }
    m_scalor.selectAlgorithm(copy.planeLayout, copy.verticalFactor, copy.horizontalFactor, m_frame.scalingMethod, 3,
        merge, rop, 0, nullptr, nullptr);
    m_scalor.setInputBuffer(&copy);
    m_scalor.setOutputBuffer(&destination);
    ScaleWindow source, target;
    m_scalor.prepareWindows(source);
    m_scalor.getClippedTargetWindow(target);
    restrictSourceLines(copy, source.firstLine, source.endLine, target.firstLine, target.endLine);
    if (offered)
        colourise(copy, band.planes[1] != nullptr);

    // The record processed for the frame's colours; its result is the scaler's ink-reduction
    // method (with the frame's mask, setSpanMask).
    m_colourContext.outputType = m_frame.outputType;
    m_processor->processRecord(m_colourContext, copy, image.raster);
    m_scalor.selectAlgorithm(copy.planeLayout, copy.verticalFactor, copy.horizontalFactor, m_frame.scalingMethod, 3,
        merge, rop, m_processor->processingResult(), m_spanMask, nullptr);
    m_scalor.setFlag(m_frame.scalingFlag);

    // A colourised copy, and an image of three one-bit planes, has three planes also on four: it
    // is drawn into C, M and Y over the page's K read into them (see foldBlackIntoColours),
    // screened as three planes are (one shared matrix serves as their matrix 1).
    const bool coloursOnFour = targetPlanes == 4 && (copy.planeLayout == 0 || copy.planeLayout == 3);
    const int64_t firstByte = floorDiv(c0, 8), windowBytes = floorDiv(c1 - 1, 8) - firstByte + 1;
    if (coloursOnFour) {
        destination.planeLayout = 3;
        destination.plane[3] = nullptr;
        DitherMatrixSet three = m_frame.matrices;
        if (three.shared == 1)
            three.matrix[1] = three.matrix[0];
        m_scalor.setDitherMatrices(three);
        uint8_t* planes[4];
        for (int p = 0; p < 4; ++p)
            planes[p] = band.planes[p] + advance;
        foldBlackIntoColours(planes, band.stride, r1 - r0, windowBytes, m_saved);
    }

    // While it runs, the scaler sees the turn of the element's and the image's codes together.
    const int16_t ownOrientation = copy.orientation;
    copy.orientation = int16_t(imageQuarterTurn(
        { attributes.mirrorCode, attributes.quarterTurn, image.mirrorCode, uint16_t(image.raster.orientation) }));
    m_scalor.setInputBuffer(&copy);
    m_scalor.setOutputBuffer(&destination);

    uint8_t colour[3] = { attributes.foreground[0], attributes.foreground[1], attributes.foreground[2] };
    const int32_t ownType = image.raster.planeLayout;
    if (ownType == 1 || ownType == 2) {
        Palette foreground;
        foreground.setSize(1);
        foreground.setEntry(0, attributes.foreground[0], attributes.foreground[1], attributes.foreground[2]);
        const uint8_t grey = foreground.grey(0);
        m_scalor.setForegroundGrey(grey);
        if (m_frame.enhanceGrey == 1)
            colour[0] = colour[1] = colour[2] = uint8_t(255 - grey);
    }
    m_scalor.setForegroundColour(colour);
    // A run the scaler refuses stops there (what it wrote stays); its text is reported.
    m_lastError.clear();
    try {
        m_scalor.forwardParameters(colour);
    } catch (const std::exception& e) {
        m_lastError = e.what();
    }
    copy.orientation = ownOrientation;
    if (coloursOnFour) {
        uint8_t* planes[4];
        for (int p = 0; p < 4; ++p)
            planes[p] = band.planes[p] + advance;
        unfoldBlack(planes, band.stride, r1 - r0, windowBytes, m_saved);
        m_scalor.setDitherMatrices(m_frame.matrices);
    }
}

} // namespace qz::raster
