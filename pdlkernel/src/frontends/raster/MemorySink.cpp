#include "frontends/raster/MemorySink.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace raster {

namespace {
int planeCount(uint32_t pixelType)
{
    switch (pixelType) {
    case 0: case 3: return 3;
    case 4: case 5: return 4;
    default: return 1;
    }
}
bool oneBit(uint32_t pixelType) { return pixelType >= 2 && pixelType <= 4; }
} // namespace

MemorySink::MemorySink(int32_t mode, uint32_t maxPageBytes)
    : m_maxPageBytes(maxPageBytes)
{
    m_set.outputType = mode;
    m_processor.configure(&m_set, nullptr, 0, 0);
}

uint32_t MemorySink::graphicsSetUp(uint32_t bits, bool palette)
{
    setUps.emplace_back(bits, palette);
    const bool small = bits == 1 || bits == 2 || bits == 4;
    if (!palette && small)
        m_processor.update(&m_set, nullptr);
    else if (bits == 8 || bits == 16 || (palette && small))
        m_processor.configure(&m_set, nullptr, 0, 0);
    return setUpAnswer;
}

void MemorySink::bandBudget(uint32_t budget)
{
    notes.emplace_back(15, budget);
    notes.emplace_back(133, budget);
}

void MemorySink::drain()
{
    ++drains;
    if (drainFrees)
        grant = -1;
}

uint8_t* MemorySink::allocatePlane(uint32_t bytes)
{
    ++requests;
    if (std::find(refused.begin(), refused.end(), requests) != refused.end())
        return nullptr;
    if (grant == 0)
        return nullptr;
    if (grant > 0)
        --grant;
    uint8_t* p = new (std::nothrow) uint8_t[bytes];
    if (p)
        ++planesLive;
    return p;
}

void MemorySink::freePlane(uint8_t* plane)
{
    if (plane)
        --planesLive;
    delete[] plane;
}

uint32_t MemorySink::placeImage(uint32_t width, uint32_t length, int32_t x1, int32_t y1, RasterBand& band)
{
    MemoryPage page;
    page.width = width;
    page.length = length;
    page.pixelType = band.pixelType;
    page.rowBytes = oneBit(band.pixelType) ? (width + 7) / 8 : width;
    page.x1 = x1;
    page.y1 = y1;
    const uint64_t bytes = uint64_t(page.rowBytes) * length;
    const bool held = bytes * planeCount(band.pixelType) <= m_maxPageBytes;
    if (held)
        page.planes.assign(size_t(planeCount(band.pixelType)), std::vector<uint8_t>(size_t(bytes), 0));
    pages.push_back(std::move(page));
    // An image past the budget is refused, as a host refuses a page it cannot hold: taking it and
    // dropping its bands let a small file declare billions of padded rows to convert.
    return held ? 0 : 0x200;
}

uint32_t MemorySink::drawBand(RasterBand& band)
{
    if (!pages.empty() && !pages.back().planes.empty()) {
        MemoryPage& page = pages.back();
        ++page.bands;
        page.planeBytes.push_back(band.planeBytes);
        for (int k = 0; k < planeCount(band.pixelType) && k < int(page.planes.size()); ++k) {
            if (!band.planes[k])
                continue;
            for (uint32_t r = 0; r < band.rows && band.yOffset + r < page.length; ++r) {
                const uint8_t* in = band.planes[k] + size_t(r) * band.bytesPerRow;
                uint8_t* out = page.planes[size_t(k)].data() + size_t(band.yOffset + r) * page.rowBytes;
                for (uint32_t c = 0; c < band.width && band.xOffset + c < page.width; ++c) {
                    const uint32_t x = band.xOffset + c;
                    if (oneBit(band.pixelType)) {
                        if ((in[c >> 3] >> (7 - (c & 7))) & 1)
                            out[x >> 3] = uint8_t(out[x >> 3] | (0x80 >> (x & 7)));
                    } else {
                        out[x] = in[c];
                    }
                }
            }
        }
    }
    for (uint8_t*& p : band.planes) {
        freePlane(p);
        p = nullptr;
    }
    return 0;
}

int MemorySink::imageSize(int32_t first, int32_t second)
{
    sizes.emplace_back(first, second);
    return 0;
}

int MemorySink::orientation(uint16_t rotation, uint16_t mirror)
{
    orientations.emplace_back(rotation, mirror);
    return 0;
}

uint32_t* MemorySink::pageRecord()
{
    if (!indexPass)
        return nullptr;
    records.push_back({});
    return records.back().data();
}

uint32_t runTiff(const uint8_t* data, size_t size, MemorySink& sink, const TiffSettings& settings)
{
    TiffInterpreter interpreter(std::make_unique<BufferByteStream>(data, size), sink);
    interpreter.settings() = settings;
    uint32_t all = 0;
    // Every run either makes progress or stops for data it will never get.
    for (int guard = 0; guard < 100000; ++guard) {
        const uint32_t s = interpreter.run();
        all |= s;
        if (s & (tiffstatus::kMoreData | tiffstatus::kNotTiff))
            break;
    }
    interpreter.nextImage();
    return all;
}

int fuzzTiff(const uint8_t* data, size_t size)
{
    for (int32_t mode : { 0, 1 }) {
        MemorySink sink(mode, 8u << 20);
        TiffSettings settings;
        settings.dither = mode;
        settings.bandBudget = 4096;
        runTiff(data, size, sink, settings);
    }
    return 0;
}

} // namespace raster
