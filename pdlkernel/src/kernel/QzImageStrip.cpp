#include "kernel/QzImageStrip.h"

#include "framework/CBA_Exception.h"
#include "kernel/KernelMessages.h"
#include "rasterizer/ImageElement.h"
#include "rasterizer/RasterOps.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

namespace {
using ImageStrip = QzImageStrip;

qz::raster::ImageBandView bandView(const DlImageBand& band)
{
    qz::raster::ImageBandView v;
    v.line0 = band.destination.x0, v.pixel0 = band.destination.y0;
    v.line1 = band.destination.x1, v.pixel1 = band.destination.y1;
    v.sourceWidth = band.sourceWidth, v.sourceHeight = band.sourceHeight;
    v.firstRow = band.firstRow, v.rows = band.rows;
    v.firstColumn = band.firstColumn, v.pixels = band.pixels;
    v.bytesPerLine = band.bytesPerLine, v.components = band.components, v.bits = band.bits;
    v.data = band.data;
    v.opaque = band.opaque;
    v.foreground = band.foreground;
    // Its raster operations: the mode byte's passes in its two colours (draw modes 1 and 5 copy).
    v.mode = band.mode, v.kind = band.opaque ? 1 : 0;
    v.background = band.background;
    // With a mode byte the band's background is the colour both passes paint (its foreground
    // the key the one-bit passes leave out).
    if (band.mode != 0)
        v.foreground = band.background;
    v.noSecondPass = band.noSecondPass == 1;
    return v;
}

// A coloured one-bit band on a one-bit strip is inked as a fill of its colour is: through the
// frame's level bitmaps of that colour (halftoned, black generated in four-plane strips).
void renderColouredBand(ImageStrip& s, const DlImageBand& band)
{
    const QZ_RENDER_PARMS& rp = *s.rp;
    // Only the strip lines and pixels the band's destination covers.
    const int32_t first = std::max(rp.pa_org_y, band.destination.x0);
    const int32_t last = std::min(rp.pa_org_y + rp.pa_y_size - 1, band.destination.x1);
    const int32_t left = std::max(0, band.destination.y0), right = std::min(rp.pa_x_size, band.destination.y1 + 1);
    if (first > last || left >= right)
        return;
    const int32_t maskBytes = (rp.pa_x_size + 7) / 8;
    s.mask.assign(size_t(maskBytes) * size_t(last - first + 1), 0);
    qz::raster::ImageBandView v = bandView(band);
    v.foreground = nullptr;
    if (qz::raster::renderImageBand(v, s.mask.data(), maskBytes, rp.pa_x_size, first, last - first + 1, 1) == 0)
        return;
    qz::raster::StripTarget target;
    if (!QzImageStrip::attachTarget(target, rp))
        return;
    qz::raster::ElementFill fill;
    std::memcpy(fill.record + 4, band.foreground, 3); // kind 0: RGB
    s.colour->apply(target, &fill);
    for (int32_t y = 0; y <= last - first; ++y) {
        const uint8_t* line = s.mask.data() + size_t(y) * size_t(maskBytes);
        int32_t x = left;
        while (x < right) {
            if (line[x / 8] == 0 && x % 8 == 0) {
                x += 8;
                continue;
            }
            if (!((line[x / 8] >> (7 - x % 8)) & 1)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < right && ((line[x / 8] >> (7 - x % 8)) & 1))
                ++x;
            target.mergeSpan(first + y, start, x - start);
        }
    }
    s.colouredBands = true;
}

// 8-bit grey and colour images: scaled, converted and halftoned by the image pipeline, the whole
// element at its first band. False for a band the pipeline does not take.
bool renderContoneImage(ImageStrip& s, const DlImageBand& band)
{
    if (!s.contone
        || !qz::imaging::ContoneImages::takes(
            band.bits, band.components, band.firstColumn, band.pixels, band.sourceWidth))
        return false;
    if (std::find(s.contoneDrawn.begin(), s.contoneDrawn.end(), band.element) != s.contoneDrawn.end())
        return true;
    s.contoneDrawn.push_back(band.element);
    std::vector<qz::imaging::ContoneBand> parts;
    for (const DlImageBand& b : s.bands) {
        if (b.element != band.element)
            continue;
        qz::imaging::ContoneBand c;
        c.element = b.element;
        c.line0 = b.destination.x0, c.pixel0 = b.destination.y0, c.line1 = b.destination.x1,
        c.pixel1 = b.destination.y1;
        c.sourceWidth = b.sourceWidth, c.sourceHeight = b.sourceHeight;
        c.firstRow = b.firstRow, c.rows = b.rows, c.bytesPerLine = b.bytesPerLine, c.components = b.components;
        c.firstColumn = b.firstColumn, c.pixels = b.pixels;
        c.data = b.data;
        c.opaque = b.opaque;
        c.mode = b.mode;
        std::memcpy(c.background, b.background, 3);
        c.scalingMethod = b.scalingMethod;
        parts.push_back(c);
    }
    if (s.contone->draw(parts, s.contoneStrip) & 0x400)
        qz::message(1, "QZ_PDL : the colour profiles of the images are refused; images drawn without them");
    return true;
}

// An image band on a strip of one-bit planes (colour modes 0-2), by the one-bit image bands: false
// when they leave it to be drawn plane by plane.
bool renderOneBitImage(ImageStrip& s, const DlImageBand& band)
{
    const QZ_RENDER_PARMS& rp = *s.rp;
    if (!s.oneBit)
        s.oneBit = std::make_unique<qz::raster::OneBitImageBands>();
    qz::raster::OneBitStrip strip;
    for (int p = 0; p < (s.mode == 1 ? 3 : s.mode == 2 ? 4 : 1); ++p)
        strip.planes[p] = static_cast<uint8_t*>(rp.bitmap.address[p]);
    strip.mode = s.mode, strip.lineBytes = s.lineBytes, strip.width = rp.pa_x_size;
    strip.firstLine = rp.pa_org_y, strip.lines = rp.pa_y_size;
    strip.clip = s.clip;
    strip.list = s.list;
    // Four-plane images go through the frame's mask whenever the frame reduces ink; how the
    // mask thins (ordered or error-carrying, and by how much) is its set-up.
    strip.spanMask = s.inkMode != 0 ? s.spanMask : nullptr;
    // 8-bit sources are screened with the frame's matrices (of the four planes they ink).
    if (const RasterProcessor* screens = s.fourPlaneMatrices ? s.fourPlaneMatrices.get() : s.rasterProcessor) {
        const HalftoneMatrices m = screens->halftoneMatrices();
        const DitherMatrix* const held[4] = { &m.k, &m.c, &m.m, &m.y };
        for (int k = 0; k < 4; ++k)
            strip.matrices[k] = { held[k]->width, held[k]->height, held[k]->cells };
        strip.sharedMatrices = m.shared;
    }
    strip.inkReductionMode = strip.spanMask ? 2 : 0;
    strip.maxStripWidth = s.maxStripWidth;
    // The frame's processor processes the images' records; a monochrome page on colour planes
    // (its colour-from-monochrome flag) enhances their grey.
    strip.rasterProcessor = s.rasterProcessor;
    strip.enhanceGrey = s.rasterProcessor ? s.rasterProcessor->convertMonochrome() : 0;
    // A one-bit band with a mode byte is colourised: room for its pixels on one plane, or on
    // the three colour planes of a colour strip. A band too large for it is drawn as it is.
    if (band.mode != 0 && band.bits == 1 && band.components == 1) {
        constexpr int64_t kLargestCopy = int64_t(64) << 20;
        const int64_t need = int64_t(std::max(band.pixels > 0 ? band.pixels : band.sourceWidth, 0))
            * std::max(band.rows, 0) * (s.mode == 0 ? 1 : 3);
        if (need > 0 && need <= kLargestCopy && s.list) {
            if (s.list->colourisedImageSize() < need)
                s.list->reserveColourisedImage(need);
            // A list that cannot set the memory aside offers none (or too little): the band is
            // drawn as it is.
            strip.colourisedImage = s.list->colourisedImage();
            strip.colourisedImageSize = s.list->colourisedImageSize();
        }
    }
    std::string error;
    bool specialMode = false;
    const bool drawn = s.oneBit->draw(band, strip, error, specialMode);
    if (specialMode && s.rasterProcessor)
        s.rasterProcessor->setSpecialMode(1);
    if (drawn && !error.empty())
        qz::message(1, "QZ_PDL : image not drawn: %s", error.c_str());
    return drawn;
}

// One-bit C, M, Y (and K) planes on a grey strip: each pixel's inks become its grey ink through
// the frame's converter (the rasterizer's processor, in grey mode), and the 8-bit band is drawn
// as one is, screened with the frame's matrices. Inking every pixel that has any ink in solid
// black would lose what the colours tell apart (black text on a yellow ground). False when the
// band is not of that kind or the conversion fails.
bool renderGreyOfColourPlanes(ImageStrip& s, const DlImageBand& band)
{
    RasterProcessor* processor = s.rasterProcessor;
    if (s.mode != 0 || band.bits != 1 || (band.components != 3 && band.components != 4) || !processor
        || processor->mode() != RasterProcessor::Grey || !band.data || band.rows <= 0 || band.bytesPerLine <= 0)
        return false;
    const size_t planeBytes = size_t(band.bytesPerLine) * size_t(band.rows);
    RasterBand source;
    source.pixelType = band.components == 3 ? 3 : 4;
    source.width = uint32_t(band.bytesPerLine) * 8;
    source.rows = uint32_t(band.rows);
    source.bytesPerRow = uint32_t(band.bytesPerLine);
    for (int k = 0; k < band.components; ++k)
        source.planes[k] = const_cast<uint8_t*>(band.data) + size_t(k) * planeBytes;
    s.greyScratch.assign(size_t(source.width) * source.rows, 0);
    RasterBand grey, planeSource;
    grey.rows = source.rows;
    planeSource.planes[0] = s.greyScratch.data();
    try {
        if (processor->convertBand(source, grey, planeSource) != 0 || grey.pixelType != 1)
            return false;
    } catch (const CBA_NullObject&) {
        return false; // no converter
    }
    DlImageBand eight = band;
    eight.bits = 8, eight.components = 1;
    eight.bytesPerLine = int32_t(grey.bytesPerRow);
    eight.data = s.greyScratch.data();
    return renderOneBitImage(s, eight);
}

// An image band drawn plane by plane: the strip's planes or channels its components ink.
void renderImagePlanes(ImageStrip& s, const DlImageBand& band)
{
    const QZ_RENDER_PARMS& rp = *s.rp;
    qz::raster::ImageBandView v = bandView(band);
    // Ink goes where the strip's boxes put it: the black plane, or all three of a three-plane strip.
    auto into = [&](int p, int bits) {
        qz::raster::renderImageBand(
            v, static_cast<uint8_t*>(rp.bitmap.address[p]), s.lineBytes, rp.pa_x_size, rp.pa_org_y, rp.pa_y_size, bits);
    };
    // One-bit C, M, Y (and K) planes in colour strips: each plane to its own plane or channel, K
    // last and only where it inks. Such a band merges as its ink byte says on every strip (paper
    // cleared when opaque, ink added otherwise), whatever its mode byte: a plane of it is no
    // one-bit image of its own, whose two passes would paint its ink and its paper in the
    // element's colours.
    if (band.bits == 1 && band.components >= 3 && (s.mode == 1 || s.mode == 2 || s.mode == 4)) {
        const size_t planeBytes = size_t(band.bytesPerLine) * size_t(std::max(band.rows, 0));
        v.components = 1;
        v.mode = 0;
        for (int k = 0; k < std::min(band.components, 4); ++k) {
            v.data = band.data + size_t(k) * planeBytes;
            v.opaque = band.opaque && k < 3;
            if (s.mode == 4) {
                v.channel = k < 3 ? k : -1;
                into(0, 24);
            } else if (k < 3 || s.mode == 2) {
                into(k, 1);
            } else {
                for (int p = 0; p < 3; ++p)
                    into(p, 1);
            }
        }
        return;
    }
    if (s.mode == 0 || s.mode == 3 || s.mode == 4)
        into(0, s.mode == 3 ? 8 : s.mode == 4 ? 24 : 1);
    else if (s.mode == 1)
        for (int p = 0; p < 3; ++p)
            into(p, 1);
    else if (s.mode == 2)
        into(3, 1);
}

void renderImage(ImageStrip& s, const DlImageBand& band)
{
    // A band with a mode byte is drawn through its passes' raster operations, never as a fill of
    // its colour.
    if (s.mode >= 0 && s.mode <= 2 && s.colour && band.bits == 1 && band.components == 1 && !band.opaque
        && band.mode == 0 && (band.foreground[0] | band.foreground[1] | band.foreground[2]) != 0
        && (band.foreground[0] & band.foreground[1] & band.foreground[2]) != 255) {
        renderColouredBand(s, band);
        return;
    }
    if (renderContoneImage(s, band))
        return;
    if (s.mode >= 0 && s.mode <= 2 && renderOneBitImage(s, band))
        return;
    if (renderGreyOfColourPlanes(s, band))
        return;
    renderImagePlanes(s, band);
}

} // namespace

int32_t QzImageStrip::screenWithFourPlaneCells(const HalftoneSet& fourPlanes, const void* pixelTranslation)
{
    HalftoneSet set = fourPlanes;
    set.outputType = 2;
    auto processor = std::make_unique<RasterProcessor>();
    if (processor->configure(&set, pixelTranslation, inkMode, 0) == 2)
        return 2;
    fourPlaneMatrices = std::move(processor);
    return 0;
}

void QzImageStrip::keep(void* context, const DlImageBand& band)
{
    static_cast<ImageStrip*>(context)->bands.push_back(band);
}

bool QzImageStrip::attachTarget(qz::raster::StripTarget& target, const QZ_RENDER_PARMS& rp)
{
    qz::raster::StripTarget::Geometry g;
    const int32_t mode = rp.color_mode;
    const int64_t width = rp.pa_x_size;
    g.colourMode = mode;
    g.width = rp.pa_x_size;
    g.lineBytes
        = static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
    g.firstRow = rp.pa_org_y;
    g.rows = rp.pa_y_size;
    for (int p = 0; p < 4; ++p)
        g.planes[p] = static_cast<uint8_t*>(rp.bitmap.address[p]);
    return target.attach(g);
}

void QzImageStrip::renderBefore(int32_t index)
{
    while (next < bands.size() && (index < 0 || bands[next].vectorsBefore <= index))
        renderImage(*this, bands[next++]);
}
