#include "frontends/raster/RasterSink.h"

#include <cmath>

namespace raster {

RasterSink::RasterSink(QuorbAutomate& automate, IDisplayList* list, PtrOf<IMemoryManager> memoryManager)
    : m_automate(automate)
    , m_memory(memoryManager)
    , m_layer(list, memoryManager, &automate)
    , m_list(list)
    , m_turner(
          [this](uint32_t bytes) {
              // A turned band's planes are asked for once more after a drain.
              uint8_t* p = allocatePlane(bytes);
              if (!p) {
                  drain();
                  p = allocatePlane(bytes);
              }
              return p;
          },
          [this](uint8_t* p) { freePlane(p); })
{
}

uint32_t RasterSink::attach(IDisplayList* list)
{
    m_list = list;
    return m_layer.attachDisplayList(list);
}

uint32_t RasterSink::note(uint16_t operation, intptr_t value)
{
    if (!m_list)
        return 0;
    DlOption o;
    o.words[0] = value;
    return m_list->setOption(operation, o);
}

void RasterSink::bandBudget(uint32_t budget)
{
    note(15, intptr_t(budget));
    note(133, intptr_t(budget));
}

void RasterSink::sourceResolution(float x, float y)
{
    if (!m_list)
        return;
    DlOption o;
    if (x > 0) {
        o.values[0] = x;
        m_list->setOption(171, o);
    }
    if (y > 0) {
        o.values[0] = y;
        m_list->setOption(173, o);
    }
}

void RasterSink::orientationCodes(uint16_t rotation, uint16_t mirror)
{
    m_orientationCodes[0] = rotation;
    m_orientationCodes[1] = mirror;
    m_layer.setDlOption153(m_orientationCodes);
}

void RasterSink::drain() { m_drainAnswer = m_automate.invokeCallback(); }

void RasterSink::turnBands(uint16_t rotation, uint16_t mirror, uint32_t width, uint32_t length)
{
    m_turner.end();
    if (rotation || mirror)
        m_turner.begin(rotation, mirror, width, length);
}

uint32_t RasterSink::setUp(uint32_t bits, bool palette)
{
    uint32_t flags = initialise();
    flags |= m_layer.setDrawMode(1);
    // Samples of 1, 2 or 4 bits halftone against matrices scaled down to their values.
    const bool small = bits == 1 || bits == 2 || bits == 4;
    if (!palette && small)
        flags |= m_layer.updateRasterProcessor();
    else if (bits == 8 || bits == 16 || (palette && small))
        flags |= m_layer.setupRasterProcessor();
    return flags & ~qzstep::kNotAnswered;
}

uint32_t RasterSink::initialise()
{
    uint32_t flags = 0;
    float px = 0, py = 0;
    m_automate.getPixelSize(px, py);
    flags |= m_layer.setScalingPoint1({ px, py });
    float limits[4] = { 0, 0, 0, 0 };
    m_automate.getDefaultLimits(limits);
    if (limits[2] == 0) {
        // A media without length: the display list is told, the page is made √2 times as long
        // as it is wide.
        flags |= note(130, 1);
        limits[2] = std::sqrt(2.0f) * (limits[3] - limits[1]);
    }
    flags |= m_layer.setRect(limits[0], limits[1], limits[2], limits[3]);
    return flags & ~qzstep::kNotAnswered;
}

uint8_t* RasterSink::allocatePlane(uint32_t bytes)
{
    if (bytes == 0 || bytes > 0x7FFFFFFFu)
        return nullptr;
    if (!m_memory)
        return nullptr;
    return static_cast<uint8_t*>(m_memory->allocate(int32_t(bytes)));
}

void RasterSink::freePlane(uint8_t* plane)
{
    if (plane && m_memory)
        m_memory->deallocate(plane);
}

uint32_t RasterSink::placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band)
{
    // A quarter-turned image is placed with its turned size.
    if (m_turner.odd())
        return m_layer.placeImage(int32_t(length), int32_t(width), 0, 0, y1, x1, band);
    return m_layer.placeImage(int32_t(width), int32_t(length), 0, 0, x1, y1, band);
}

uint32_t RasterSink::drawBand(RasterBand& band)
{
    if (m_turner.active() && m_turner.turn(band) != 0)
        return 4;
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
