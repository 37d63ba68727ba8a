// The device boxes of the list's image bands, asked of the rasterizer's bounds computer.
#include "MemoryDisplayList.h"
#include "imaging/RasterBoundingBoxComputer.h"
#include "imaging/RasterizerImageSetUp.h"

#include <algorithm>

namespace {

// What the bounds computer asks the list: its scaling method; the bands' rectangles are on the
// page already (no element matrix) and the clip is the list's.
class ListQueries final : public ImageDisplayList {
public:
    ListQueries(uint8_t method, const DlBox& clip) : m_method(method), m_clip(clip) { }
    int32_t scalingMode() override { return m_method; }
    int32_t transformQuery(const ImageElementAttributes&, int32_t) override { return 0; }
    void mapRectangle(const void*, int32_t*) override { }
    void clipRectangle(const void*, int32_t rect[4]) override
    {
        rect[0] = m_clip.x0, rect[1] = m_clip.y0, rect[2] = m_clip.x1, rect[3] = m_clip.y1;
    }
    void registerBoxComputer(IRasterBoundingBoxComputer*) override { }

private:
    uint8_t m_method;
    DlBox m_clip;
};

// The scaler's pixel type of a band: one-bit planes 2, 3, 4; 8-bit grey 1, RGB 0, four planes 5;
// -1 for another layout.
int32_t pixelTypeOf(int32_t bits, int32_t components)
{
    if (bits == 1)
        return components == 1 ? 2 : components == 3 ? 3 : components == 4 ? 4 : -1;
    if (bits == 8)
        return components == 1 ? 1 : components == 3 ? 0 : components == 4 ? 5 : -1;
    return -1;
}

} // namespace

void MemoryDisplayList::setBoundsComputer(IRasterBoundingBoxComputer* computer)
{
    m_boundsComputer = computer;
    m_deviceBoxes.clear();
    m_boxesAsked = false;
}

void MemoryDisplayList::setRasterScalingMode(int32_t) { askDeviceBoxes(); }

void MemoryDisplayList::askDeviceBoxes()
{
    m_deviceBoxes.clear();
    m_boxesAsked = false;
    if (!m_boundsComputer)
        return;
    m_boxesAsked = true;
    m_boxesChanges = m_changes;
    m_boxesMatrix = m_matrix;
    ListQueries queries(m_scalingMethod, m_clip);
    m_deviceBoxes.reserve(m_imageBands.size());
    for (const ImageBandRecord& r : m_imageBands) {
        DeviceBox kept;
        const ImageElement& e = *r.image;
        const int32_t type = pixelTypeOf(r.bits, r.components);
        if (type >= 0 && e.srcWidth > 0 && e.srcHeight > 0 && r.rows > 0) {
            // The band as it is drawn: the element's destination (line = x) over its source
            // size, the band's rows and columns its window.
            const DlBox d
                = transformed(DlBox { e.x, e.y, e.x + std::max(e.width, 1) - 1, e.y + std::max(e.height, 1) - 1 });
            RasterBlock& source = m_boxSource;
            source = RasterBlock {};
            source.originLine = d.x0, source.originPixel = d.y0;
            source.verticalFactor = float(int64_t(d.x1) - d.x0 + 1) / float(e.srcHeight);
            source.horizontalFactor = float(int64_t(d.y1) - d.y0 + 1) / float(e.srcWidth);
            source.windowFirstLine = r.firstRow, source.windowLines = r.rows;
            source.windowFirstPixel = r.firstColumn;
            source.windowPixels = r.pixels > 0 ? r.pixels : e.srcWidth - r.firstColumn;
            source.stride = r.bytesPerLine, source.planeLayout = type;
            source.planeSize = r.bytesPerLine * r.rows;
            source.plane[0] = const_cast<uint8_t*>(r.data);
            // The options the rasterizer scales its rasters with: area mode 3, merge 1, no raster
            // operation or ink reduction, no mask or work memory.
            kept.known = m_boundsComputer->scaledRasterBox(type, source.horizontalFactor, source.verticalFactor, 3, 1,
                             0, 0, nullptr, 0, &source, kept.box, &queries)
                == 0;
            if (!kept.known)
                std::fill(kept.box, kept.box + 4, 0);
        }
        m_deviceBoxes.push_back(kept);
    }
}

bool MemoryDisplayList::bandMissesLines(size_t index, int64_t first, int64_t end) const
{
    const Affine& m = m_matrix;
    const Affine& then = m_boxesMatrix;
    const bool current = m_boxesAsked && m_boxesChanges == m_changes && m_deviceBoxes.size() == m_imageBands.size()
        && m.a == then.a && m.b == then.b && m.c == then.c && m.d == then.d && m.tx == then.tx && m.ty == then.ty;
    if (!current || index >= m_deviceBoxes.size() || !m_deviceBoxes[index].known)
        return false;
    // Only one-bit bands: they are drawn each on its own (8-bit bands are drawn with their whole
    // image). A line more on either side: black pixel conservation draws a source row on the
    // line its place rounds down to, the box starts at the one it rounds up to.
    if (m_imageBands[index].bits != 1)
        return false;
    const int32_t* box = m_deviceBoxes[index].box;
    return int64_t(box[2]) + 1 <= first || int64_t(box[0]) - 1 >= end;
}
