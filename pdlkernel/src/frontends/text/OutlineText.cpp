#include "OutlineText.h"

#include "FontMemory.h"
#include "GlyphRuns.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

OutlineText::OutlineText(Vurn& layer, QuorbAutomate& automate)
    : m_layer(layer)
    , m_automate(automate)
{
}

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
        r = fillRuns(band, glyphRow, width, rows, left, top + firstRow);
    void* block = band;
    m_automate.deallocate(block);
    return r;
}

uint32_t OutlineText::fillRuns(const uint8_t* glyph, int32_t glyphRow, int32_t width, int32_t height, int32_t left,
    int32_t top)
{
    // The glyph's rectangles are the sub-polygons of one filled polygon.
    uint32_t r = m_layer.enterPolygonMode();
    glyphruns::forEachRectangle(glyph, glyphRow, width, height, [&](int32_t rx0, int32_t ry0, int32_t rx1, int32_t ry1) {
        const float x0 = float(left + rx0), x1 = float(left + rx1);
        const float y0 = float(top + ry0), y1 = float(top + ry1);
        r |= m_layer.moveTo({ x0, y0 }) | m_layer.lineTo({ x1, y0 }) | m_layer.lineTo({ x1, y1 })
            | m_layer.lineTo({ x0, y1 }) | m_layer.closeSubpolygon();
    });
    r |= m_layer.exitPolygonMode() | m_layer.fillPolygon() | m_layer.runDeferred();
    return r;
}
