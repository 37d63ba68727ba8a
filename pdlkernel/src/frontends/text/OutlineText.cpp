#include "frontends/text/OutlineText.h"

#include "frontend/QuorbAutomate.h"
#include "frontends/fonts/FontMemory.h"
#include "kernel/KernelMessages.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

OutlineText::OutlineText(VurnLight& layer, QuorbAutomate& automate) : m_layer(layer), m_automate(automate) { }

OutlineText::~OutlineText()
{
    m_font.destroy();
    m_font.release();
}

uint32_t OutlineText::select(const std::string& path, int32_t pixels, bool vertical)
{
    m_ready = false;
    m_vertical = vertical;
    if (path.empty())
        return 0x40000;
    m_font.destroy();
    m_font.create();
    // The engine's memory comes from the kernel's memory manager through the automate.
    if (m_font.init(&m_automate, fontmemory::allocate, fontmemory::reallocate, fontmemory::free) != 0
        || m_font.open(path.c_str()) != 0
        || m_font.setSize(pixels > 0 ? pixels : 1, 72, 72, 0, vertical ? 1 : 0, 0) != 0) {
        // A font that is missing or broken is named before the section is given up.
        if (*m_font.failure())
            qz::message(1, "%s", m_font.failure());
        m_font.destroy();
        m_font.release();
        return OutlineFont::kFailed | fontabort::flag();
    }
    int32_t em = 0, descender = 0;
    m_font.metrics(em, m_ascent, descender, m_lineAdvance);
    m_emAdvance = em;
    int32_t mx = 0, my = 0;
    m_font.query(m_font.charIndex('M'), mx, my);
    if (mx > 0)
        m_emAdvance = mx;
    m_previous = 0;
    m_ready = true;
    return 0;
}

void OutlineText::setColour(uint8_t red, uint8_t green, uint8_t blue)
{
    m_coloured = red || green || blue;
    m_pen.colorModel = 0;
    m_pen.color[0] = red, m_pen.color[1] = green, m_pen.color[2] = blue, m_pen.color[3] = 0;
    std::memset(m_colourRecord, 0, sizeof m_colourRecord);
    m_colourRecord[36] = red, m_colourRecord[37] = green, m_colourRecord[38] = blue;
}

uint32_t OutlineText::sendColour(int selector)
{
    if (!m_coloured)
        return 0;
    uint32_t r = m_layer.setDlOption122(m_colourRecord);
    const uint16_t operation = selector == 1 ? 13 : 14;
    uint32_t answer = m_layer.setDlWord(operation, m_rasterBudget);
    while (answer & 0x200) {
        if (m_automate.invokeCallback() & 0x80000) {
            answer = (answer & ~0x80200u) | 4;
            break;
        }
        answer = m_layer.setDlWord(operation, m_rasterBudget);
    }
    return r | answer | fontabort::flag();
}

uint32_t OutlineText::unloadFont()
{
    m_font.close();
    m_ready = false;
    m_previous = 0;
    return fontabort::flag();
}

uint32_t OutlineText::resetFontEngine()
{
    if (!m_font.get())
        return OutlineFont::kFailed | fontabort::flag();
    m_font.destroy();
    m_ready = false;
    return fontabort::flag();
}

uint32_t OutlineText::draw(const std::vector<uint16_t>& codes, float& penX, float& penY, float limit)
{
    if (!m_ready)
        return OutlineFont::kFailed | fontabort::flag();
    // The colour goes with every line: a new display list (a new frame) starts from the pen.
    uint32_t r = m_coloured ? m_layer.setDlOption122(m_colourRecord) | m_layer.setPen(&m_pen, 0) : 0;
    for (uint16_t code : codes) {
        if (code == 32) {
            int32_t ax = 0, ay = 0;
            m_font.query(m_font.charIndex(32), ax, ay);
            (m_vertical ? penY : penX) += float(m_vertical ? ay : ax);
            m_previous = 0;
            continue;
        }
        const float along = m_vertical ? penY : penX;
        if (along < 0 || along >= limit)
            continue;
        r |= glyph(glyphOf(code), penX, penY);
        if (r & ~0x200u)
            break;
    }
    return r | fontabort::flag();
}

uint32_t OutlineText::glyphOf(uint16_t code) const
{
    const uint32_t index = m_font.charIndex(code);
    return index != 0 ? index : m_font.charIndex('*');
}

int32_t OutlineText::measure(const std::vector<uint16_t>& codes) const
{
    if (!m_ready)
        return 0;
    int64_t sum = 0;
    uint32_t previous = 0;
    for (uint16_t code : codes) {
        const uint32_t index = code == 32 ? m_font.charIndex(32) : glyphOf(code);
        int32_t ax = 0, ay = 0;
        if (code != 32 && previous) {
            m_font.kerning(previous, index, ax, ay);
            sum += ax;
        }
        m_font.query(index, ax, ay);
        sum += ax;
        previous = code == 32 ? 0 : index;
    }
    return int32_t(std::clamp<int64_t>(sum, INT32_MIN, INT32_MAX));
}

uint32_t OutlineText::glyph(uint32_t index, float& penX, float& penY)
{
    if (m_previous) {
        int32_t kx = 0, ky = 0;
        m_font.kerning(m_previous, index, kx, ky);
        (m_vertical ? penY : penX) += float(m_vertical ? ky : kx);
    }
    // The box about the glyph's origin, y up.
    int32_t box[4] = { 0, 0, 0, 0 };
    uint32_t r = m_font.glyphBox(index, 0, 0, box);
    if (r)
        return r;
    const int32_t width = box[1] - box[0], height = box[3] - box[2];
    if (width > 0 && height > 0) {
        // A glyph larger than a page of a large plotter is refused, and so is one whose row
        // alone exceeds the raster budget.
        const int32_t glyphRow = (width + 7) / 8;
        if (width > kMaxGlyph || height > kMaxGlyph || m_rasterBudget / 8 < glyphRow)
            return 0x40000;
        const int32_t bandRows = std::min(height, m_rasterBudget / 8 / glyphRow);
        const int32_t left = int32_t(std::lround(penX)) + box[0];
        const int32_t top = int32_t(std::lround(penY)) - box[3];
        for (int32_t first = 0; first < height && !(r & ~0x200u); first += bandRows)
            r |= renderBand(index, width, height, first, std::min(bandRows, height - first), left, top);
        if (r & ~0x200u)
            return r;
    }
    m_previous = index;
    int32_t ax = 0, ay = 0;
    m_font.query(index, ax, ay);
    (m_vertical ? penY : penX) += float(m_vertical ? ay : ax);
    return r;
}

// One band of a glyph's rows, rendered into a block of the kernel's memory manager.
uint32_t OutlineText::renderBand(uint32_t index, int32_t width, int32_t height, int32_t firstRow, int32_t rows,
    int32_t left, int32_t top)
{
    const int32_t glyphRow = (width + 7) / 8;
    const int32_t bytes = glyphRow * rows;
    uint32_t drained = 0;
    auto* band = static_cast<uint8_t*>(m_automate.allocate(bytes, drained));
    if (!band)
        return 4;
    std::memset(band, 0, size_t(bytes));
    // The engine renders upwards from the glyph's bottom row: the band's lowest row lies
    // height - firstRow - rows rows above it.
    uint32_t r = m_font.renderGlyph(index, rows, 0, height - firstRow - rows, 0, 0, band) != 0 ? OutlineFont::kFailed : 0;
    if (r == 0)
        r = placeBand(band, glyphRow, width, rows, left, top + firstRow);
    void* block = band;
    m_automate.deallocate(block);
    return r;
}

// A band of glyph rows (most significant bit first, `left`/`top` its user corner) placed as a
// one-bit image element of unit scale. User points reach the display list through the layer's
// device matrix, a quarter turn: the image's rows run along the display list's lines, so the
// band is turned (and mirrored) to the device's axes first.
uint32_t OutlineText::placeBand(const uint8_t* glyph, int32_t glyphRow, int32_t width, int32_t rows, int32_t left,
    int32_t top)
{
    const AffinMatrix& m = m_layer.deviceMatrix();
    // Lines follow the glyph's columns (x) or its rows (y).
    const bool linesAlongX = std::fabs(m.a) >= std::fabs(m.b);
    const int32_t lines = linesAlongX ? width : rows, pixels = linesAlongX ? rows : width;
    const bool flipLines = (linesAlongX ? m.a : m.b) < 0;
    const bool flipPixels = (linesAlongX ? m.e : m.d) < 0;
    FloatPoint corners[2];
    m.transformPoint({ float(left), float(top) }, corners[0]);
    m.transformPoint({ float(left + width), float(top + rows) }, corners[1]);
    const int32_t line0 = int32_t(std::lround(std::min(corners[0].x, corners[1].x)));
    const int32_t pixel0 = int32_t(std::lround(std::min(corners[0].y, corners[1].y)));

    const int32_t bytesPerRow = (pixels + 7) / 8;
    const int32_t bytes = bytesPerRow * lines;
    IMemoryManager* memory = m_layer.memoryManager();
    if (!memory)
        return 4;
    RasterBand band;
    // A refused plane drains the display list until the drain frees nothing.
    while (!(band.planes[0] = static_cast<uint8_t*>(memory->allocate(bytes))))
        if (m_layer.drain() & qzstep::kNothingFreed)
            return 4;
    std::memset(band.planes[0], 0, size_t(bytes));
    for (int32_t l = 0; l < lines; ++l) {
        uint8_t* out = band.planes[0] + size_t(l) * size_t(bytesPerRow);
        const int32_t along = flipLines ? lines - 1 - l : l;
        for (int32_t p = 0; p < pixels; ++p) {
            const int32_t across = flipPixels ? pixels - 1 - p : p;
            const int32_t x = linesAlongX ? along : across, y = linesAlongX ? across : along;
            if (glyph[size_t(y) * size_t(glyphRow) + size_t(x >> 3)] & (0x80u >> (x & 7)))
                out[p >> 3] = uint8_t(out[p >> 3] | (0x80u >> (p & 7)));
        }
    }
    band.width = uint32_t(pixels);
    band.rows = uint32_t(lines);
    band.bytesPerRow = uint32_t(bytesPerRow);
    band.planeBytes = uint32_t(bytes);
    band.pixelType = 2;
    band.colorCoded = 1;
    uint32_t r = m_layer.placeImage(pixels, lines, line0, pixel0, line0 + lines, pixel0 + pixels, band);
    if (r & ~0x200u) {
        m_layer.freeBandPlanes(band);
        return r;
    }
    return r | m_layer.drawImageBand(band);
}
