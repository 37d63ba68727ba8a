#pragma once
// The kernel's one-bit image bands drawn into one-bit strips (one, three or four planes) through
// the block scaler. Kept apart from the scaler's headers.
#include "displaylist/IDisplayList.h"

#include <cstdint>
#include <memory>
#include <string>

class QZ_Scalor;
class RasterProcessor;
class SpanMask;

namespace qz::raster {

struct OneBitStrip {
    uint8_t* planes[4] { nullptr, nullptr, nullptr, nullptr };
    int32_t mode { 0 }; // 0 one plane, 1 three planes (C, M, Y), 2 four planes (C, M, Y, K)
    int32_t lineBytes { 0 }, width { 0 }, firstLine { 0 }, lines { 0 };
    DlBox clip { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff }; // inclusive, line = x
    SpanMask* spanMask { nullptr }; // the frame's ink-reduction mask, none: nothing thinned
    int32_t inkReductionMode { 0 }; // the scaler's method with the mask (2) or none (0)
    int32_t maxStripWidth { 0 }; // the widest strip the host hands (scratch lines up front)
    // The frame's threshold matrices for 8-bit sources, K, C, M, Y (the raster processor's), and
    // whether one serves every plane; without K's cells 8-bit ink prints from half ink on.
    struct Matrix {
        uint16_t width { 0 }, height { 0 };
        const uint8_t* cells { nullptr };
    };
    Matrix matrices[4] {};
    uint32_t sharedMatrices { 1 };
    // Memory the frame offers for the colourised copy of a one-bit band drawn with a mode byte
    // (none: the band is drawn as it is, in one pass per raster operation).
    uint8_t* colourisedImage { nullptr };
    int64_t colourisedImageSize { 0 };
    // The frame's raster processor (none: the renderer's own) and its enhance-grey flag (1: a
    // grey or bilevel image's colour is its grey on all three colour planes).
    RasterProcessor* rasterProcessor { nullptr };
    uint8_t enhanceGrey { 0 };
    // The frame's display list: its clip rectangle, scaling method and scaling flag (none: the
    // strip's clip and the band's method and flag).
    IDisplayList* list { nullptr };
};

class OneBitImageBands {
public:
    OneBitImageBands();
    ~OneBitImageBands();
    OneBitImageBands(const OneBitImageBands&) = delete;
    OneBitImageBands& operator=(const OneBitImageBands&) = delete;

    // Draws a one-bit band: false when the band and the strip are a pair drawn elsewhere (several
    // planes into one plane). The band is placed through its element matrix: the display list
    // hands it turned with the frame and scaled to its element's size, so the matrix moves the
    // element to its destination corner and is turned as the image is. `error` receives what
    // the scaler refused, if anything. `specialMode` is set when the band's foreground colour
    // (5, 3, 4) asks for the raster processor's special mode.
    bool draw(const DlImageBand& band, const OneBitStrip& strip, std::string& error, bool& specialMode);

    // The scaler's strip width set so far (0 before the first band).
    int32_t maxStripWidth() const { return m_maxStripWidth; }

private:
    std::unique_ptr<QZ_Scalor> m_scalor;
    int32_t m_maxStripWidth { 0 };
};

} // namespace qz::raster
