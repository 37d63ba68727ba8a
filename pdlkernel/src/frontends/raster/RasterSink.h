#pragma once
// The image sink of the raster front-ends over the graphics layer: bands go to the display list
// through VurnLight, their planes come from the kernel's memory manager, messages go to the host
// through the automate.
#include "frontend/QuorbAutomate.h"
#include "frontends/raster/BandTurner.h"
#include "frontends/raster/TiffInterpreter.h"
#include "graphics/VurnLight.h"

namespace raster {

class RasterSink final : public ImageSink {
public:
    RasterSink(QuorbAutomate& automate, IDisplayList* list, PtrOf<IMemoryManager> memoryManager);

    VurnLight& layer() { return m_layer; }
    // A new frame's display list: the graphics layer and the notes below go to it.
    uint32_t attach(IDisplayList* list);
    // Graphics set-up for images of the given bits per sample: the raster processor updated for
    // 1, 2 and 4 bits, set up for 8 and 16 bits and for palettes of 1, 2 and 4 bits, else neither.
    uint32_t setUp(uint32_t bits, bool palette = false);
    // The page alone: the pixel size, the default limits as the page rectangle (a media without
    // length told to the display list); the CALS and C4 automates' event 69.
    uint32_t initialise();

    RasterProcessor& rasterProcessor() override { return m_layer.rasterProcessor(); }
    uint8_t* allocatePlane(uint32_t bytes) override;
    void freePlane(uint8_t* plane) override;
    uint32_t placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band) override;
    uint32_t drawBand(RasterBand& band) override;
    int imageSize(int32_t first, int32_t second) override;
    int orientation(uint16_t rotation, uint16_t mirror) override;
    void flush() override { m_layer.flushPath(); }
    int imageFound() override;
    void documentInfo(const TiffDocumentInfo& info) override;
    uint32_t* pageRecord() override;
    bool isIndexPass() override { return pageRecord() != nullptr; }
    void bandBudget(uint32_t budget) override;
    void bilevelImage() override { note(150, 1); }
    void announceImage() override { note(125, 1); }
    void sourceResolution(float x, float y) override;
    void orientationCodes(uint16_t rotation, uint16_t mirror) override;
    void drain() override;
    // What the last drain answered (0 before any).
    uint32_t drainAnswer() const { return m_drainAnswer; }
    void turnBands(uint16_t rotation, uint16_t mirror, uint32_t width, uint32_t length) override;
    void imageColour(uint32_t colour) override { note(151, intptr_t(colour)); }
    uint32_t graphicsSetUp(uint32_t bits, bool palette) override { return setUp(bits, palette); }

private:
    uint32_t note(uint16_t operation, intptr_t value);

    QuorbAutomate& m_automate;
    // Band planes come from it without a drain of their own: the interpreter drains once when
    // they are refused.
    PtrOf<IMemoryManager> m_memory;
    uint32_t m_drainAnswer { 0 };
    VurnLight m_layer;
    IDisplayList* m_list { nullptr };
    BandTurner m_turner;
    // The codes operation 153 points at: they stay valid while the list may read them.
    uint16_t m_orientationCodes[2] {};
};

} // namespace raster
