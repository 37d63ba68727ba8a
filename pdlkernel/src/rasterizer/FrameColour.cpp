#include "rasterizer/FrameColour.h"

#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <cstring>

namespace qz::raster {

uint8_t darknessOf(uint8_t r, uint8_t g, uint8_t b) { return uint8_t(255 - ((r * 77 + g * 150 + b * 29) >> 8)); }

namespace {

// The cells of the one-bit planes (C or grey, M, Y): type 1 takes level tables 0, 2 and 3.
int planeCells(const FrameCells& f, int32_t mode, const HalftoneCell* (&out)[3])
{
    out[0] = f.cells[0];
    if (mode == 0)
        return 1;
    out[1] = f.cells[2];
    out[2] = f.cells[3];
    return 3;
}

// The distinct cells among the planes and which of them each plane uses.
int distinctCells(const HalftoneCell* const (&planes)[3], int count, const HalftoneCell* (&cells)[3], int (&use)[3])
{
    int n = 0;
    for (int p = 0; p < count; ++p) {
        int k = 0;
        while (k < n && cells[k] != planes[p])
            ++k;
        if (k == n)
            cells[n++] = planes[p];
        use[p] = k;
    }
    return n;
}

} // namespace

size_t FrameColour::memoryNeed(const ColourSetup& s)
{
    if (s.colourMode < 0 || s.colourMode > 2)
        return 0;
    const FrameCells f = frameCells(s.set, s.colourMode, true);
    const HalftoneCell* planes[3] {};
    const int count = planeCells(f, s.colourMode, planes);
    const HalftoneCell* cells[3] {};
    int use[3] {};
    const int n = distinctCells(planes, count, cells, use);
    size_t need = size_t(n) * cellMemory(cells[0]->levels, cells[0]->width, cells[0]->height);
    if ((s.colourMode == 2 || (s.colourMode == 1 && s.blackPerBand)) && s.percentage < 100)
        need += 3 * (blackMaskBytes(*cells[0]) + 8);
    if (s.colourMode == 2 && s.inkMode == 2)
        need += SpanMask::kFrameErrorBytes;
    return need;
}

size_t FrameColour::cellMemory(uint32_t levels, uint32_t width, uint32_t height)
{
    return levelBitmapBytes(levels, width, height) + 8;
}

int FrameColour::setup(FrameArena& arena, size_t bytes, const ColourSetup& s)
{
    clear();
    m_mode = s.colourMode;
    m_blackPerBand = m_mode == 2 || (m_mode == 1 && s.blackPerBand);
    if (m_mode == 1 || m_mode == 2 || m_mode == 4)
        m_mapRgb = s.mapRgb, m_mapContext = s.mapContext;
    if (m_mode == 3 || m_mode == 4) {
        m_ready = true;
        return 0;
    }
    if (m_mode < 0 || m_mode > 2)
        return 0;
    const FrameCells f = frameCells(s.set, m_mode, true);
    const HalftoneCell* planes[3] {};
    const int count = planeCells(f, m_mode, planes);
    const HalftoneCell* cells[3] {};
    int use[3] {};
    const int n = distinctCells(planes, count, cells, use);
    const HalftoneCell& primary = *cells[0];
    const bool masked = m_blackPerBand && s.percentage < 100;
    const uint8_t percentage = std::min<uint8_t>(s.percentage, 100);
    const size_t maskBytes = masked ? 3 * (blackMaskBytes(primary) + 8) : 0;
    if (bytes < maskBytes)
        return 2;
    const size_t preferred = levelBitmapBytes(primary.levels, primary.width, primary.height);
    const size_t grant = std::min(preferred, (bytes - maskBytes) / size_t(n) / 8 * 8);
    if (grant < levelBitmapBytes(2, primary.width, primary.height))
        return 2;
    uint8_t* buffers[3] {};
    for (int k = 0; k < n; ++k)
        if (!(buffers[k] = static_cast<uint8_t*>(arena.allocate(grant))))
            return 2;
    if (buildLevels(cells, n, use, count, buffers, grant) != 0)
        return 2;
    if (masked) {
        for (int p = 0; p < 3; ++p) {
            const size_t need = blackMaskBytes(*planes[p]);
            auto* buffer = static_cast<uint8_t*>(arena.allocate(need));
            if (!buffer || !buildBlackMask(*planes[p], percentage, buffer, need, m_maskStore[p]))
                return 2;
            m_masks[p] = &m_maskStore[p];
        }
    }
    m_ready = true;
    return 0;
}

int FrameColour::buildLevels(
    const HalftoneCell* const (&cells)[3], int n, const int (&use)[3], int count, uint8_t* const* buffers, size_t grant)
{
    LevelBitmap* tables[3] {};
    m_levelCount = buildLevelBitmaps(cells, n, buffers, grant, tables);
    if (m_levelCount < 2)
        return 2;
    for (int p = 0; p < count; ++p)
        m_planeTables[p] = tables[use[p]];
    levelIndexTable(tables[0], m_levelCount, m_index[0]);
    std::memcpy(m_index[1], m_index[0], 256);
    std::memcpy(m_index[2], m_index[0], 256);
    return 0;
}

void FrameColour::planeCellsOf(const ColourSetup& s, const HalftoneCell* (&cells)[3])
{
    cells[0] = cells[1] = cells[2] = nullptr;
    if (s.colourMode < 0 || s.colourMode > 2)
        return;
    const FrameCells f = frameCells(s.set, s.colourMode, true);
    planeCells(f, s.colourMode, cells);
}

int FrameColour::setupLevels(TakeBlock take, void* context, const ColourSetup& s)
{
    clear();
    m_mode = s.colourMode;
    m_blackPerBand = m_mode == 2 || (m_mode == 1 && s.blackPerBand);
    if (m_mode == 1 || m_mode == 2 || m_mode == 4)
        m_mapRgb = s.mapRgb, m_mapContext = s.mapContext;
    if (m_mode == 3 || m_mode == 4) {
        m_ready = true;
        return 0;
    }
    if (m_mode < 0 || m_mode > 2 || !take)
        return 0;
    const FrameCells f = frameCells(s.set, m_mode, true);
    const HalftoneCell* planes[3] {};
    const int count = planeCells(f, m_mode, planes);
    const HalftoneCell* cells[3] {};
    int use[3] {};
    const int n = distinctCells(planes, count, cells, use);
    const HalftoneCell& primary = *cells[0];
    const size_t preferred = levelBitmapBytes(primary.levels, primary.width, primary.height);
    const size_t minimum = levelBitmapBytes(2, primary.width, primary.height);
    static constexpr int32_t kIds[3] = { 1, 10, 11 };
    uint8_t* buffers[3] {};
    size_t grant = preferred;
    for (int k = 0; k < n; ++k) {
        const BlockGrant g = take(context, kIds[k], preferred, minimum);
        if (!g.memory || g.bytes < minimum)
            return 2;
        buffers[k] = g.memory;
        // A plane granted fewer bitmaps than another lowers the count of all of them.
        grant = std::min(grant, g.bytes);
    }
    if (buildLevels(cells, n, use, count, buffers, grant) != 0)
        return 2;
    m_ready = true;
    return 0;
}

void FrameColour::apply(StripTarget& target, const ElementFill* fill) const
{
    static const uint8_t kBlack[3] {};
    target.setBlack();
    target.setRasterOperation(fill ? fill->rasterOperation : 12, !(fill && fill->opaque));
    if (!fill)
        return;
    int32_t kind = 0;
    std::memcpy(&kind, fill->record, 4);
    if ((kind == 2 || kind == 8 || kind == 9) && fill->prepared) {
        target.setPattern(*fill->prepared);
        return;
    }
    if ((kind == 3 || kind == 4) && fill->prepared && (m_mode == 1 || m_mode == 2)) {
        // A pattern per ink plane: each plane takes the set bits of its own pattern (C, M, Y, and
        // K on four planes or on three making black per band); a plane without one is left alone.
        uint8_t planes = 0;
        for (int p = 0; p < (m_mode == 1 && !m_blackPerBand ? 3 : 4); ++p)
            if (fill->prepared->planes[p].data)
                planes = uint8_t(planes | (1u << p));
        target.setInk(planes, 0, kBlack);
        target.setPattern(*fill->prepared);
        return;
    }
    if (!m_ready)
        return;
    const uint8_t* c = fill->record + 4;
    uint8_t mapped[3];
    if (kind == 0 && m_mapRgb && (c[0] | c[1] | c[2])) {
        std::memcpy(mapped, c, 3);
        m_mapRgb(m_mapContext, mapped);
        c = mapped;
    }
    if (kind == 2) {
        // A pattern: its set bits inked black, the others left as they are.
        const uint16_t w = fill->patternWidth, h = fill->patternHeight;
        if (!fill->pattern || w == 0 || h == 0 || w % 8 != 0)
            return;
        StripTarget::Tile tiles[4] {};
        const StripTarget::Tile tile { fill->pattern, w, h, w / 8 };
        for (StripTarget::Tile& t : tiles)
            t = tile;
        target.setTiles(tiles);
        return;
    }
    if (kind != 0 && kind != 1)
        return;
    const uint8_t ink[3] = { uint8_t(kind == 1 ? c[0] : 255 - c[0]), uint8_t(kind == 1 ? c[0] : 255 - c[1]),
        uint8_t(kind == 1 ? c[0] : 255 - c[2]) };
    const uint8_t dark = kind == 1 ? c[0] : darknessOf(c[0], c[1], c[2]);
    switch (m_mode) {
    case 3:
        target.setInk(1, uint8_t(255 - dark), kBlack);
        return;
    case 4: {
        const uint8_t rgb[3] = { uint8_t(255 - ink[0]), uint8_t(255 - ink[1]), uint8_t(255 - ink[2]) };
        target.setInk(1, 0, rgb);
        return;
    }
    default:
        break;
    }
    // A grey level on four planes is black ink alone, screened with the first plane's cell; colours
    // go to C, M and Y and their black is generated after the band.
    const bool blackOnly = m_mode == 2 && kind == 1;
    const int planes = m_mode == 0 || blackOnly ? 1 : 3;
    const int firstPlane = blackOnly ? 3 : 0;
    const uint8_t values[3] = { planes == 1 ? dark : ink[0], ink[1], ink[2] };
    if (values[0] == 255 && (planes == 1 || (values[1] == 255 && values[2] == 255)))
        return; // black as it is drawn without colour (the K plane in mode 2)
    uint8_t mask = 0;
    StripTarget::Tile tiles[4] {};
    for (int p = 0; p < planes; ++p) {
        const uint8_t k = m_index[p][values[p]];
        if (k == 0)
            continue;
        const LevelBitmap& b = m_planeTables[p][k];
        tiles[firstPlane + p] = StripTarget::Tile { b.data, b.width, b.height, b.bytesPerRow };
        mask = uint8_t(mask | (1u << (firstPlane + p)));
    }
    target.setInk(mask, 0, kBlack);
    if (!fill->opaque) {
        target.setTiles(tiles);
        return;
    }
    // Every pixel the element covers takes its screen: inked where the level's tile is set, paper
    // elsewhere, on every plane.
    static const uint8_t kSolid[1] { 0xFF };
    m_opaqueInk = StripTarget::PatternView {};
    for (int p = 0; p < planes; ++p)
        if (tiles[firstPlane + p].data)
            m_opaqueInk.planes[firstPlane + p] = wideTile(p, m_index[p][values[p]]);
    m_opaqueInk.mask = StripTarget::Tile { kSolid, 8, 1, 1 };
    target.setPattern(m_opaqueInk);
}

StripTarget::Tile FrameColour::wideTile(int plane, uint8_t level) const
{
    const LevelBitmap& b = m_planeTables[plane][level];
    const int32_t w = b.width, h = b.height;
    if (w % 8 == 0)
        return StripTarget::Tile { b.data, w, h, b.bytesPerRow };
    // The least multiple of the width that is whole bytes.
    int32_t wide = w;
    while (wide % 8)
        wide += w;
    std::vector<uint8_t>& rows = m_wideTiles[plane][level];
    const size_t stride = size_t(wide / 8);
    if (rows.empty()) {
        rows.assign(stride * size_t(h), 0);
        for (int32_t r = 0; r < h; ++r)
            for (int32_t x = 0; x < wide; ++x) {
                const int32_t s = x % w;
                if ((b.data[size_t(r) * b.bytesPerRow + size_t(s >> 3)] >> (7 - (s & 7))) & 1)
                    rows[size_t(r) * stride + size_t(x >> 3)] |= uint8_t(0x80u >> (x & 7));
            }
    }
    return StripTarget::Tile { rows.data(), wide, h, int32_t(stride) };
}

void FrameColour::finishBand(StripTarget& target) const
{
    const StripTarget::Geometry& g = target.geometry();
    if (!m_blackPerBand || g.colourMode != 2)
        return;
    uint8_t* const planes[4] = { g.planes[0], g.planes[1], g.planes[2], g.planes[3] };
    generateBlack(planes, g.width, g.lineBytes, g.rows, g.firstRow, m_masks);
}

} // namespace qz::raster
