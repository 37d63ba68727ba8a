#pragma once
// The image sink of the raster front-ends over the graphics layer: bands go to the display list
// through VurnLight, their planes come from the kernel's memory manager, messages go to the host
// through the automate.
#include "QuorbAutomate.h"
#include "TiffInterpreter.h"
#include "VurnLight.h"

namespace raster {

class RasterSink final : public ImageSink {
public:
    RasterSink(QuorbAutomate& automate, IDisplayList* list, PtrOf<IMemoryManager> memoryManager);

    VurnLight& layer() { return m_layer; }
    // Graphics set-up for images of the given bits per sample (palette: set-up of the processor).
    uint32_t setUp(uint32_t bits, bool palette = false);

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

private:
    QuorbAutomate& m_automate;
    VurnLight m_layer;
};

} // namespace raster
