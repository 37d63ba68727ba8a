#pragma once
// The image bands of a frame's strip, kept from its display list and drawn among its vector
// elements in the order they were added: coloured one-bit bands through the frame's colours,
// contone images by the image pipeline, one-bit images by the block scaler (one-bit colour planes
// on grey strips first converted to their grey ink by the frame's raster processor), the rest
// plane by plane.
#include "displaylist/IDisplayList.h"
#include "imageplace/OneBitImageBands.h"
#include "imaging/ContoneImages.h"
#include "kernel/include/QzPdlApi.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct QzImageStrip {
    const QZ_RENDER_PARMS* rp;
    int32_t lineBytes;
    int32_t mode;
    std::vector<DlImageBand> bands;
    size_t next { 0 };
    qz::imaging::ContoneImages* contone { nullptr };
    qz::imaging::ContoneStrip contoneStrip {};
    std::vector<const void*> contoneDrawn {};
    // One-bit images on one-bit strips, drawn through the block scaler; the clip rectangle.
    std::unique_ptr<qz::raster::OneBitImageBands> oneBit {};
    DlBox clip { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff };
    // The frame's ink-reduction mask (none: the rasterizer is not set up) and its ink mode; the
    // host's widest strip.
    SpanMask* spanMask { nullptr };
    RasterProcessor* rasterProcessor { nullptr };
    int32_t inkMode { 0 };
    int32_t maxStripWidth { 0 };
    // The frame's colours (none: the rasterizer is not set up or draws black); coloured one-bit
    // bands are drawn into `mask` first, and `colouredBands` says that black is to be generated.
    const qz::raster::FrameColour* colour { nullptr };
    std::vector<uint8_t> mask {};
    bool colouredBands { false };
    // The frame's display list: it holds the memory for the colourised copy of a one-bit band
    // drawn with a mode byte.
    IDisplayList* list { nullptr };
    // The grey ink of a band of one-bit colour planes drawn on a grey strip.
    std::vector<uint8_t> greyScratch {};

    // A four-plane frame whose list makes black per band is set up as three planes, its processor
    // holding the three-plane cells; its images are still drawn into the four planes (thinned by
    // the frame's ink reduction there) and screened with the four-plane cells 4 to 7 of
    // `fourPlanes`. 0 done, 2 out of memory (the images keep the frame's matrices).
    std::unique_ptr<RasterProcessor> fourPlaneMatrices {};
    int32_t screenWithFourPlaneCells(const HalftoneSet& fourPlanes, const void* pixelTranslation);

    // Keeps a band of the display list's (`context` the strip): a visitor of its image bands.
    static void keep(void* context, const DlImageBand& band);
    // The host's strip as the rasterizer's target.
    static bool attachTarget(qz::raster::StripTarget& target, const QZ_RENDER_PARMS& rp);
    // Draws the image bands added before vector element `index` (all of them for -1).
    void renderBefore(int32_t index);
};
