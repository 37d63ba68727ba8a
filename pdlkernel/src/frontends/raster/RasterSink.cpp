#include "RasterSink.h"

#include <cmath>

namespace raster {

RasterSink::RasterSink(QuorbAutomate& automate, IDisplayList* list, PtrOf<IMemoryManager> memoryManager)
    : m_automate(automate)
    , m_layer(list, memoryManager, &automate)
{
}

uint32_t RasterSink::setUp(uint32_t bits, bool palette)
{
    uint32_t flags = 0;
    float px = 0, py = 0;
    m_automate.getPixelSize(px, py);
    flags |= m_layer.setScalingPoint1({ px, py });
    float limits[4] = { 0, 0, 0, 0 };
    m_automate.getDefaultLimits(limits);
    if (limits[2] == 0)
        limits[2] = std::sqrt(2.0f) * (limits[3] - limits[1]);
    flags |= m_layer.setRect(limits[0], limits[1], limits[2], limits[3]);
    flags |= m_layer.setDrawMode(1);
    if (!palette && (bits == 1 || bits == 2 || bits == 4))
        flags |= m_layer.updateRasterProcessor();
    else
        flags |= m_layer.setupRasterProcessor();
    return flags & ~qzstep::kNotAnswered;
}

uint8_t* RasterSink::allocatePlane(uint32_t bytes)
{
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return nullptr;
    return static_cast<uint8_t*>(m_automate.allocate(int32_t(bytes)));
}

void RasterSink::freePlane(uint8_t* plane)
{
    void* block = plane;
    m_automate.deallocate(block);
}

uint32_t RasterSink::placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band)
{
    return m_layer.placeImage(int32_t(width), int32_t(length), 0, 0, x1, y1, band);
}

uint32_t RasterSink::drawBand(RasterBand& band)
{
    const uint32_t r = m_layer.drawImageBand(band);
    // The planes go back whatever the answer.
    for (uint8_t*& p : band.planes)
        if (p) {
            freePlane(p);
            p = nullptr;
        }
    return r;
}

uint32_t* RasterSink::pageRecord()
{
    void* record = nullptr;
    m_automate.exchangePointer(record);
    return static_cast<uint32_t*>(record);
}

int RasterSink::imageSize(int32_t first, int32_t second)
{
    m_automate.postPair(first, second);
    return 1;
}

int RasterSink::orientation(uint16_t rotation, uint16_t mirror)
{
    m_automate.postOrientation(int16_t(rotation), int16_t(mirror));
    return 1;
}

int RasterSink::imageFound()
{
    m_automate.post(170);
    return 1;
}

void RasterSink::documentInfo(const TiffDocumentInfo& i)
{
    m_automate.setImageInfo(int32_t(i.threshholding), int32_t(i.cellWidth), int32_t(i.cellLength), i.printerProfile,
        i.originalType, i.qualityMode, i.model, i.mediaMaterial);
}

} // namespace raster
