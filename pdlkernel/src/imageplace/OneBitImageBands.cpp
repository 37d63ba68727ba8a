#include "imageplace/OneBitImageBands.h"

#include "imageplace/ImagePlacement.h"
#include "scaling/QZ_Scalor.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace qz::raster {

OneBitImageBands::OneBitImageBands() = default;
OneBitImageBands::~OneBitImageBands()
{
    if (m_scalor)
        m_scalor->releaseResources();
}

bool OneBitImageBands::draw(const DlImageBand& band, const OneBitStrip& strip, std::string& error, bool& specialMode)
{
    error.clear();
    specialMode = false;
    const int32_t components = band.components;
    // One-bit bands of one, three or four planes (several planes not into one plane), and
    // single-plane 8-bit ink amounts, thresholded at half ink.
    const bool eight = band.bits == 8;
    if (strip.mode < 0 || strip.mode > 2 || (band.bits != 1 && !(eight && components == 1))
        || (components != 1 && components != 3 && components != 4) || (components > 1 && strip.mode == 0))
        return false;
    if (band.data == nullptr || band.rows <= 0 || band.sourceWidth <= 0 || band.sourceHeight <= 0 || strip.lines <= 0)
        return true;
    if (!m_scalor)
        m_scalor = std::make_unique<QZ_Scalor>();
    // Scratch lines for the widest strip the host announced (never narrower than this one).
    const int32_t widest = std::max(strip.maxStripWidth, strip.width);
    if (widest > m_maxStripWidth) {
        m_maxStripWidth = widest;
        m_scalor->setMaxStripWidth(widest);
    }
    const int64_t destLines = int64_t(band.destination.x1) - band.destination.x0 + 1;
    const int64_t destPixels = int64_t(band.destination.y1) - band.destination.y0 + 1;
    // The band's columns, never more than its rows hold.
    const int64_t held = int64_t(band.bytesPerLine) * (eight ? 1 : 8);
    const int64_t columns = std::min<int64_t>(band.pixels > 0 ? band.pixels : int64_t(band.sourceWidth) - band.firstColumn, held);
    if (destLines <= 0 || destPixels <= 0 || columns <= 0)
        return true;

    // The element in its own coordinates, its corner at the origin: the band's element offset
    // moves it to its first line, its matrix to its first column.
    const int32_t rowOffset = band.destination.x0;
    IntAffinMatrix matrix;
    matrix.c[5] = band.destination.y0;
    matrix.columnOffset = float(band.destination.y0);
    // The band's pixels come turned by the frame: the image and its matrix carry that turn, the
    // image its mirror.
    matrix.quarterTurn = uint16_t(band.quarterTurn % 4);

    ImageRecord image;
    image.mirrorCode = band.mirrorCode;
    RasterBlock& r = image.raster;
    r.originLine = 0, r.originPixel = 0;
    r.orientation = int16_t(matrix.quarterTurn);
    r.verticalFactor = float(destLines) / float(band.sourceHeight);
    r.horizontalFactor = float(destPixels) / float(band.sourceWidth);
    r.windowFirstLine = band.firstRow, r.windowLines = band.rows;
    r.windowFirstPixel = band.firstColumn, r.windowPixels = int32_t(columns);
    r.stride = band.bytesPerLine;
    r.planeSize = band.bytesPerLine * band.rows;
    const size_t planeBytes = size_t(band.bytesPerLine) * size_t(band.rows);
    uint8_t* sources[4] {};
    for (int k = 0; k < components; ++k)
        sources[k] = const_cast<uint8_t*>(band.data) + size_t(k) * planeBytes;

    ElementAttributes attributes;
    attributes.rect[0] = 0, attributes.rect[1] = 0;
    attributes.rect[2] = int32_t(std::min<int64_t>(destLines - 1, INT32_MAX));
    attributes.rect[3] = int32_t(std::min<int64_t>(destPixels - 1, INT32_MAX));
    attributes.mode = band.mode, attributes.ink = band.ink, attributes.noSecondPass = band.noSecondPass;
    std::memcpy(attributes.foreground, band.foreground, 3);
    std::memcpy(attributes.background, band.background, 3);

    BandRecord target;
    target.lines = strip.lines, target.stride = strip.lineBytes;
    target.firstRow = strip.firstLine, target.lastRow = strip.firstLine + strip.lines - 1;
    target.firstColumn = 0, target.lastColumn = strip.width - 1;

    ImageFrameSettings settings;
    settings.clip[0] = strip.clip.x0, settings.clip[1] = strip.clip.y0;
    settings.clip[2] = int32_t(std::min<int64_t>(int64_t(strip.clip.x1) + 1, INT32_MAX));
    settings.clip[3] = int32_t(std::min<int64_t>(int64_t(strip.clip.y1) + 1, INT32_MAX));
    settings.scalingMethod = band.scalingMethod, settings.scalingFlag = band.scalingFlag;
    if (strip.list) {
        DlBox clip;
        strip.list->clipRectangle(clip);
        settings.clip[0] = clip.x0, settings.clip[1] = clip.y0, settings.clip[2] = clip.x1, settings.clip[3] = clip.y1;
        settings.scalingMethod = strip.list->scalingMethod(), settings.scalingFlag = strip.list->scalingFlag();
    }
    settings.enhanceGrey = strip.enhanceGrey;
    if (strip.matrices[0].cells) {
        settings.matrices.shared = strip.sharedMatrices;
        for (int k = 0; k < 4; ++k)
            settings.matrices.matrix[k] = qz::scaling::DitherMatrix { strip.matrices[k].width, strip.matrices[k].height,
                strip.matrices[k].cells };
    } else {
        static const uint8_t kHalfInk[1] = { 127 };
        settings.matrices.shared = 1;
        for (int k = 0; k < 4; ++k)
            settings.matrices.matrix[k] = qz::scaling::DitherMatrix { 1, 1, kHalfInk };
    }

    ImageElementRenderer renderer(*m_scalor);
    renderer.setRasterProcessor(strip.rasterProcessor);
    renderer.setColourisedImage(ColourisedImage { strip.colourisedImage, strip.colourisedImageSize });
    renderer.setSpanMask(strip.spanMask);
    renderer.setInkReductionMode(strip.inkReductionMode);
    const auto place = [&] {
        const int32_t result = renderer.placeImageElement(target, image, attributes, &matrix, rowOffset);
        if (error.empty())
            error = result == 2 ? "the image is turned otherwise than its matrix" : renderer.lastError();
        specialMode = specialMode || renderer.specialModeAsked();
    };
    // Each plane of the band into its plane of the strip: C, M, Y (K) to their own planes; a
    // single plane (and K on three planes) into the black plane, or all three of three planes.
    const auto run = [&](int outputType, int pixelType, uint8_t* const* from) {
        settings.outputType = outputType;
        renderer.setFrame(settings);
        r.planeLayout = pixelType;
        for (int k = 0; k < 4; ++k) {
            target.planes[k] = strip.planes[k];
            r.plane[k] = from[k];
        }
        place();
    };
    // The band's ink colour: with a mode byte the colour its passes paint (the background).
    const uint8_t* fg = band.mode != 0 ? band.background : band.foreground;
    // A band with a mode byte colourised in the strip's memory carries its colour to every plane
    // in the copy: its passes change the planes the colour leaves blank too (a copy of the colour
    // clears them), so it is never split into the planes its colour inks.
    const bool colourised = band.mode != 0 && strip.colourisedImage
        && strip.colourisedImageSize >= columns * band.rows * (strip.mode == 0 ? 1 : 3);
    const bool coloured = !eight && components == 1 && !colourised && (fg[0] | fg[1] | fg[2]) != 0;
    if (coloured) {
        // A coloured one-bit band inks the planes of its colour's inks from half ink on (black
        // in mode 2 on the K plane); on one plane any colour but white inks.
        const bool inks[3] = { fg[0] < 128, fg[1] < 128, fg[2] < 128 };
        if (strip.mode == 0 || (strip.mode == 2 && inks[0] && inks[1] && inks[2])) {
            if (strip.mode != 0 || (fg[0] & fg[1] & fg[2]) != 255)
                run(strip.mode, 2, sources);
        } else {
            // Each inked plane as a one-plane strip of its own.
            for (int p = 0; p < 3; ++p) {
                if (!inks[p])
                    continue;
                settings.outputType = 0;
                renderer.setFrame(settings);
                r.planeLayout = 2;
                target.planes[0] = strip.planes[p];
                for (int k = 1; k < 4; ++k)
                    target.planes[k] = nullptr;
                r.plane[0] = sources[0];
                place();
            }
        }
    } else if (components == 1) {
        run(strip.mode, eight ? 1 : 2, sources);
    } else if (components == 3 && strip.mode == 2) {
        // C, M and Y over the four planes: the renderer reads the page's K into them and writes
        // black back on K.
        run(2, 3, sources);
    } else if (components == 4 && strip.mode == 1) {
        run(1, 3, sources);
        attributes.ink = 0; // K only where it inks
        uint8_t* black[4] = { sources[3], nullptr, nullptr, nullptr };
        run(1, 2, black);
    } else {
        run(strip.mode, components == 3 ? 3 : 4, sources);
    }
    return true;
}

} // namespace qz::raster
