#include "rasterizer/StripTarget.h"

#include "rasterizer/ElementSource.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace qz::raster {

bool StripTarget::attach(const Geometry& g)
{
    m_g = Geometry {};
    m_mergerReady = false;
    updateClip();
    const int planes = g.colourMode == 1 ? 3 : (g.colourMode == 2 ? 4 : 1);
    const int bitsPerPixel = g.colourMode == 3 ? 8 : (g.colourMode == 4 ? 24 : 1);
    if (g.colourMode < 0 || g.colourMode > 4 || g.width < 0 || g.rows < 1 || g.lineBytes < 0
        || int64_t(g.width) * bitsPerPixel > int64_t(g.lineBytes) * 8)
        return false;
    for (int p = 0; p < planes; ++p)
        if (!g.planes[p])
            return false;
    m_g = g;
    attachMerger();
    updateClip();
    setBlack();
    return true;
}

void StripTarget::attachMerger()
{
    // The merger takes byte offsets and pixel positions of 32 bits, and one-bit lines of whole
    // 32-bit words; a strip it refuses keeps the strip's own routines.
    // Its lines are the page's rows (patterns and masks repeat from the page's first row).
    if (int64_t(m_g.lineBytes) * m_g.rows > int64_t(UINT32_MAX) || m_g.width == 0 || m_g.firstRow < 0
        || int64_t(m_g.firstRow) + m_g.rows > int64_t(INT32_MAX))
        return;
    if (!m_merger) {
        PtrOf<CBA_IBase> part;
        if (QZ_C_Merger::CreateInstance(QZ_C_Merger::classId(), QZ_I_Merger::iid(), part) != 1)
            return;
        m_merger = interfaceCast<QZ_I_Merger>(part);
        if (!m_merger)
            return;
    }
    static constexpr uint8_t kPlanes[5] = { 1, 3, 4, 1, 1 };
    static constexpr uint8_t kBits[5] = { 1, 1, 1, 8, 24 };
    static constexpr uint8_t kFormat[5] = { FormatBilevel, Format3x1, Format4x1, FormatGrey8, FormatRGB24 };
    const int m = m_g.colourMode;
    m_mergerReady = m_merger->setDestination(m_g.planes, kPlanes[m], 0, int32_t(m_g.firstRow), m_g.rows, m_g.width,
                        m_g.lineBytes, kBits[m], kFormat[m])
        == 1;
}

bool StripTarget::mergerInk()
{
    if (!m_mergerReady || m_mergerRefused)
        return false;
    // Patterns, tiles, raster operations and solid inks the ink's own source does not paint:
    // the element's source and transparency as the element gave them, with its code, on every
    // output (on four planes every code but 0, 8, 10 and 15 copies it; a masked pattern of an
    // element with nothing transparent is painted whole; the patterns of grey and RGB are
    // rasters of their pixels, the transparent ones keyed by the element's transparent grey or
    // colour).
    const auto elementInk = [this] { return m_elementSource && m_merger->setRopCode(m_rop) == 1; };
    if (m_pattern || m_tiled || generalRop())
        return elementInk();
    // A solid ink under 8 or 12: black on the one-bit modes is the ink of every plane (one,
    // three) or of K alone (four planes: under 12 C, M and Y cleared where it paints, under 8 K
    // added and the page's C, M and Y kept), set from the ink itself, as the element's source
    // would paint it; grey and RGB are copied.
    switch (m_g.colourMode) {
    case 0:
        if (m_planeMask & 1) {
            m_elementSource = false;
            return m_merger->setSourceBlack() == 1 && m_merger->setRopCode(12) == 1;
        }
        return elementInk();
    case 1:
        if (m_planeMask == 7) {
            m_elementSource = false;
            return m_merger->setSourceBlack() == 1 && m_merger->setRopCode(12) == 1;
        }
        return elementInk();
    case 2:
        m_elementSource = false;
        return m_planeMask == 8 && m_merger->setSourceBlack() == 1 && m_merger->setRopCode(m_rop) == 1;
    // The element's transparency stays: a white ink of a transparent element paints nothing, as
    // on the one-bit modes. Without an element's source nothing is transparent.
    case 3:
        return m_merger->setSourceGrey(m_grey) == 1 && m_merger->setRopCode(12) == 1
            && (m_elementSource || m_merger->setTransparentNone() == 1);
    case 4:
        return m_merger->setSourceColor(m_rgb[0], m_rgb[1], m_rgb[2]) == 1 && m_merger->setRopCode(12) == 1
            && (m_elementSource || m_merger->setTransparentNone() == 1);
    default:
        return false;
    }
}

const Bitmap1b* StripTarget::inkBitmap(int k, const Tile& tile)
{
    // A tile whose rows are not those of a bitmap of its width has no bitmap.
    if (!tile.data || tile.width <= 0 || tile.height <= 0 || tile.width > UINT16_MAX || tile.height > UINT16_MAX
        || tile.bytesPerRow != (tile.width + 7) / 8)
        return nullptr;
    // The merge component reads a source's rows and never writes them.
    m_inkBitmaps[k].attach(uint16_t(tile.width), uint16_t(tile.height), const_cast<uint8_t*>(tile.data));
    return &m_inkBitmaps[k];
}

void StripTarget::describeInk(ElementAttributes& a)
{
    a.sourceKind = kSourceSolid;
    a.maskPattern = nullptr;
    for (ElementSourceSlot& slot : a.source)
        slot = ElementSourceSlot {};
    const int mode = m_g.colourMode;
    if (mode == 3 || mode == 4) {
        if (m_pattern && m_pattern->contone && m_pattern->contoneChannels == (mode == 3 ? 1 : 3)) {
            // A byte pattern: a raster of its pixels (rows of one grey byte or three RGB bytes),
            // for a transparent element the one whose transparent pixels are its key, which is
            // then the element's transparent grey or colour.
            // A grey pattern on RGB output is a grey raster where its grey bytes hold its key.
            const PatternView& v = *m_pattern;
            const bool keyed = hasTransparentColour(a.transparencyKind);
            const bool grey = mode == 4 && v.contoneGrey && (!keyed || v.contoneKeyed == v.contone);
            const uint8_t* rows = grey ? v.contoneGrey : (keyed ? v.contoneKeyed : v.contone);
            if (rows && v.contoneBytesPerRow == v.contoneWidth * v.contoneChannels && v.contoneWidth <= UINT16_MAX
                && v.contoneHeight <= UINT16_MAX && v.contoneWidth > 0 && v.contoneHeight > 0) {
                m_inkBitmaps[0].attach(uint16_t(v.contoneWidth), uint16_t(v.contoneHeight), const_cast<uint8_t*>(rows));
                a.source[0].bitmap = &m_inkBitmaps[0];
            }
            if (keyed) {
                for (int k = 0; k < 3; ++k)
                    a.transparentColour[k] = v.contoneKey[mode == 3 ? 0 : k];
            }
            a.sourceKind = mode == 3 || grey ? kSourceGreyRaster : kSourceRgbRaster;
            a.maskPattern = inkBitmap(kMask, v.mask);
            return;
        }
        if (m_pattern || (m_tiled && m_tiles[0].data)) {
            // A one-bit pattern says which pixels take the ink.
            a.sourceKind = kSourcePattern;
            a.source[0].bitmap = inkBitmap(0, m_pattern ? m_pattern->planes[0] : m_tiles[0]);
            a.maskPattern = m_pattern ? inkBitmap(kMask, m_pattern->mask) : nullptr;
            return;
        }
        if (mode == 3) {
            a.sourceKind = kSourceGreyLevel;
            a.source[0].colour[0] = a.source[0].colour[1] = a.source[0].colour[2] = m_grey;
        } else
            std::memcpy(a.source[0].colour, m_rgb, 3);
        return;
    }
    const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
    for (int p = 0; p < planes; ++p) {
        // Plane p of the one-bit modes is slot p; on three and four planes K is plane 3.
        const Tile* tile = m_pattern ? &m_pattern->planes[p] : (m_tiled && m_tiles[p].data ? &m_tiles[p] : nullptr);
        const bool inked = m_pattern ? tile->data != nullptr : (m_planeMask >> p & 1) != 0;
        if (!inked)
            a.source[p].bitmap = &clearPattern();
        else
            a.source[p].bitmap = tile && tile->data ? inkBitmap(p, *tile) : &solidBlackPattern();
    }
    if (m_pattern)
        a.maskPattern = inkBitmap(kMask, m_pattern->mask);
    // Ink on the K plane alone of four planes is black only.
    if (mode == 2 && !m_pattern && m_planeMask == 8)
        a.sourceKind = kSourceGreyLevel;
}

const char* StripTarget::mergePainter() const
{
    if (m_span != SpanRoutine::kMerger)
        return nullptr;
    const auto* merger = dynamic_cast<const QZ_C_Merger*>(m_merger.get());
    return merger ? merger->context().painterName() : nullptr;
}

void StripTarget::updateClip()
{
    m_clip = Clip { m_g.firstRow, lastRow(), 0, int64_t(m_g.width) - 1 };
    if (m_windowed) {
        m_clip.row0 = std::max(m_clip.row0, m_window.row0);
        m_clip.row1 = std::min(m_clip.row1, m_window.row1);
        m_clip.column0 = std::max(m_clip.column0, m_window.column0);
        m_clip.column1 = std::min(m_clip.column1, m_window.column1);
    }
    if (!m_mergerReady)
        return;
    // The merger's box in its own lines and pixels (right and bottom exclusive). Spans reach it
    // clipped already; an empty clip sends none.
    const auto within = [](int64_t v, int64_t lo, int64_t hi) { return int32_t(std::clamp(v, lo, hi)); };
    const int64_t first = m_g.firstRow, end = first + m_g.rows, width = m_g.width;
    m_merger->setClip(within(m_clip.column0, 0, width), within(m_clip.row0, first, end),
        within(m_clip.column1 + 1, 0, width), within(m_clip.row1 + 1, first, end));
}

void StripTarget::chooseSpanRoutine()
{
    if (mergerInk())
        m_span = SpanRoutine::kMerger;
    else if (m_g.colourMode != 0 || (m_pattern && !m_solidMask) || generalRop())
        m_span = SpanRoutine::kRect;
    else if (m_pattern)
        m_span = SpanRoutine::kOpaque;
    else if (!(m_planeMask & 1))
        m_span = SpanRoutine::kNone;
    else
        m_span = m_tiled && m_tiles[0].data ? SpanRoutine::kTileBits : SpanRoutine::kBits;
}

void StripTarget::setInk(uint8_t planeMask, uint8_t grey, const uint8_t (&rgb)[3])
{
    m_mergerRefused = false;
    m_elementSource = false;
    // Black of a fourth plane is ink on all three.
    m_inkPlanes = planeMask;
    m_planeMask = foldsBlack() && (planeMask & 8) ? uint8_t(7) : planeMask;
    m_grey = grey;
    std::memcpy(m_rgb, rgb, 3);
    m_tiled = false;
    m_pattern = nullptr;
    chooseSpanRoutine();
}

void StripTarget::setRasterOperation(uint8_t code, bool transparentWhite)
{
    m_rop = uint8_t(code & 15);
    m_ropTransparent = transparentWhite;
    chooseSpanRoutine();
}

void StripTarget::ropRow(int64_t row, size_t offset, int64_t c0, int64_t c1)
{
    const uint8_t code = m_rop;
    // One-bit planes hold ink (1 = black): the same operation with inputs and result
    // complemented, bit 2 s + d of the reversed complement.
    const uint8_t complement = uint8_t(~code & 15);
    const uint8_t inkCode = uint8_t((complement & 1) << 3 | (complement & 2) << 1 | (complement & 4) >> 1 | (complement & 8) >> 3);
    auto byteOp = [code](uint8_t s, uint8_t d) {
        return uint8_t(((code & 1) ? ~s & ~d : 0) | ((code & 2) ? ~s & d : 0) | ((code & 4) ? s & ~d : 0) | ((code & 8) ? s & d : 0));
    };
    if (code == 10)
        return; // the page as it is
    if (m_g.colourMode == 3 || m_g.colourMode == 4) {
        const int channels = m_g.colourMode == 3 ? 1 : 3;
        uint8_t* px = m_g.planes[0] + offset + size_t(channels) * size_t(c0);
        for (int64_t c = c0; c <= c1; ++c, px += channels) {
            uint8_t source[3] = { m_grey, m_grey, m_grey };
            if (channels == 3)
                std::memcpy(source, m_rgb, 3);
            bool covered = true;
            if (m_pattern) {
                const PatternView& v = *m_pattern;
                covered = !v.mask.data || tileBit(v.mask, row, c);
                // A prepared pattern's own grey or colours.
                if (v.contone && v.contoneWidth > 0 && v.contoneHeight > 0 && v.contoneChannels == channels
                    && int64_t(v.contoneBytesPerRow) >= int64_t(v.contoneWidth) * channels) {
                    const int64_t x = (c % v.contoneWidth + v.contoneWidth) % v.contoneWidth;
                    const int64_t y = (row % v.contoneHeight + v.contoneHeight) % v.contoneHeight;
                    std::memcpy(source, v.contone + size_t(y) * size_t(v.contoneBytesPerRow) + size_t(x) * size_t(channels),
                        size_t(channels));
                } else {
                    covered = false;
                }
            } else if (m_tiled && m_tiles[0].data) {
                covered = tileBit(m_tiles[0], row, c);
            }
            if (!covered)
                continue;
            if (m_ropTransparent && source[0] == 255 && (channels == 1 || (source[1] == 255 && source[2] == 255)))
                continue;
            for (int k = 0; k < channels; ++k)
                px[k] = byteOp(source[k], px[k]);
        }
        return;
    }
    const int planes = m_g.colourMode == 1 ? 3 : (m_g.colourMode == 2 ? 4 : 1);
    for (int64_t c = c0; c <= c1; ++c) {
        int source[4] {};
        bool any = false;
        if (m_pattern && m_pattern->mask.data && !tileBit(m_pattern->mask, row, c))
            continue;
        for (int p = 0; p < planes; ++p) {
            if (m_pattern) {
                const Tile& t = m_pattern->planes[p];
                source[p] = m_pattern->mask.data ? (t.data && tileBit(t, row, c)) : ((m_planeMask & (1u << p)) && t.data && tileBit(t, row, c));
            } else {
                source[p] = (m_planeMask & (1u << p)) && (!m_tiled || !m_tiles[p].data || tileBit(m_tiles[p], row, c));
            }
            any = any || source[p];
        }
        if (!any && m_ropTransparent)
            continue;
        const size_t byte = offset + size_t(c >> 3);
        const uint8_t bit = uint8_t(0x80u >> (c & 7));
        if (planes == 4) {
            // Four planes: black is the K plane alone. The operation works on C, M and Y with K
            // standing for all three, and a result inked on all three is black again.
            const int k = (m_g.planes[3][byte] & bit) ? 1 : 0;
            int result[3];
            for (int p = 0; p < 3; ++p) {
                const int d = k || (m_g.planes[p][byte] & bit);
                result[p] = (inkCode >> (2 * (source[p] || source[3]) + d)) & 1;
            }
            const bool black = result[0] && result[1] && result[2];
            for (int p = 0; p < 3; ++p)
                m_g.planes[p][byte] = uint8_t(!black && result[p] ? m_g.planes[p][byte] | bit : m_g.planes[p][byte] & ~bit);
            m_g.planes[3][byte] = uint8_t(black ? m_g.planes[3][byte] | bit : m_g.planes[3][byte] & ~bit);
            continue;
        }
        for (int p = 0; p < planes; ++p) {
            uint8_t& b = m_g.planes[p][byte];
            const int d = (b & bit) ? 1 : 0;
            if ((inkCode >> (2 * source[p] + d)) & 1)
                b = uint8_t(b | bit);
            else
                b = uint8_t(b & ~bit);
        }
    }
}

namespace {
bool usableTile(const StripTarget::Tile& t)
{
    return t.data && t.width > 0 && t.height > 0 && int64_t(t.bytesPerRow) * 8 >= t.width;
}
} // namespace

void StripTarget::setTiles(const Tile (&tiles)[4])
{
    m_elementSource = false;
    m_tiled = false;
    m_pattern = nullptr;
    m_tiles[kMask] = Tile {};
    m_expandedOf[kMask] = -1;
    m_rowPhase[kMask] = RowPhase {};
    Tile use[4] {};
    for (int p = 0; p < 4; ++p)
        if (usableTile(tiles[p]))
            use[p] = tiles[p];
    if (foldsBlack() && (m_inkPlanes & 8)) {
        // Plane p is inked where its own ink is or where the black is: a solid black inks all
        // three, a black tile is added to each plane's own tile (a solid plane stays solid, a
        // plane without ink takes the black tile).
        for (int p = 0; p < 3; ++p) {
            if (!use[3].data)
                use[p] = Tile {};
            else if (!(m_inkPlanes >> p & 1))
                use[p] = use[3];
            else if (use[p].data)
                use[p] = foldBlack(p, use[p], use[3]);
        }
        m_planeMask = 7;
        use[3] = Tile {};
    }
    for (int p = 0; p < 4; ++p) {
        m_expandedOf[p] = -1;
        m_rowPhase[p] = RowPhase {};
        m_tiles[p] = use[p];
        m_tiled = m_tiled || m_tiles[p].data;
    }
    chooseSpanRoutine();
}

StripTarget::Tile StripTarget::foldBlack(int plane, const Tile& own, const Tile& black)
{
    if (!usableTile(black))
        return own;
    if (!usableTile(own))
        return black;
    if (own.data == black.data && own.width == black.width && own.height == black.height
        && own.bytesPerRow == black.bytesPerRow)
        return own;
    Folded& f = m_folded[plane];
    auto same = [](const Tile& a, const Tile& b) {
        return a.data == b.data && a.width == b.width && a.height == b.height && a.bytesPerRow == b.bytesPerRow;
    };
    if (f.tile.data && same(f.own, own) && same(f.black, black))
        return f.tile;
    // The two repeat together over the least common multiple of their sizes.
    const int64_t width = std::lcm(int64_t(own.width), int64_t(black.width));
    const int64_t height = std::lcm(int64_t(own.height), int64_t(black.height));
    const int64_t stride = (width + 7) / 8;
    if (width > INT32_MAX || height > INT32_MAX || stride * height > int64_t(kExpandedLimit) * 4)
        return own; // too large to combine: the plane keeps its own tile
    f.rows.assign(size_t(stride * height), 0);
    for (int64_t y = 0; y < height; ++y)
        for (int64_t x = 0; x < width; ++x)
            if (tileBit(own, y, x) || tileBit(black, y, x))
                f.rows[size_t(y * stride + x / 8)] |= uint8_t(0x80u >> (x & 7));
    f.own = own, f.black = black;
    f.tile = Tile { f.rows.data(), int32_t(width), int32_t(height), int32_t(stride) };
    return f.tile;
}

void StripTarget::foldBlackTiles(Tile (&tiles)[4])
{
    for (int p = 0; p < 3; ++p)
        tiles[p] = foldBlack(p, tiles[p], tiles[3]);
    tiles[3] = Tile {};
}

bool StripTarget::tileBit(const Tile& t, int64_t row, int64_t column)
{
    const int64_t x = (column % t.width + t.width) % t.width, y = (row % t.height + t.height) % t.height;
    return (t.data[size_t(y) * size_t(t.bytesPerRow) + size_t(x >> 3)] >> (7 - (x & 7))) & 1;
}

namespace {

// Row `row` mod `n` of a tile, and byte `b` mod `n` of an expanded row: both are counted from 0
// inside a strip, where 32-bit division serves.
uint32_t phaseOf(int64_t value, uint32_t n)
{
    if (value >= 0 && value <= int64_t(UINT32_MAX))
        return uint32_t(value) % n;
    const int64_t r = value % int64_t(n);
    return uint32_t(r < 0 ? r + int64_t(n) : r);
}

// phaseOf with n's inverse (UINT64_MAX / n + 1): two multiplications instead of a division for
// values of 32 bits, exact for all of them.
uint32_t phaseOf(int64_t value, uint32_t n, uint64_t inverse)
{
    if (value >= 0 && value <= int64_t(UINT32_MAX))
        return uint32_t((static_cast<unsigned __int128>(inverse * uint64_t(value)) * n) >> 64);
    return phaseOf(value, n);
}

// ORs columns c0 .. c1 (c0 >= 0) of an expanded tile row into `line`: the partial bytes at the
// ends under masks, 8-byte words in between, the byte phase `j` running along the period.
// `j` is the phase of byte c0 / 8.
void orExpandedSpan(uint8_t* line, const uint8_t* tileRow, uint32_t period, uint32_t j, int64_t c0, int64_t c1)
{
    int64_t b = c0 >> 3;
    const int64_t last = c1 >> 3;
    const uint8_t head = uint8_t(0xFFu >> (c0 & 7)), tail = uint8_t(0xFF00u >> ((c1 & 7) + 1));
    if (b == last) {
        line[b] |= uint8_t(tileRow[j] & head & tail);
        return;
    }
    line[b] |= uint8_t(tileRow[j] & head);
    if (++j == period)
        j = 0;
    for (++b; b + 8 <= last; b += 8) {
        uint64_t d, t;
        std::memcpy(&d, line + b, 8);
        std::memcpy(&t, tileRow + j, 8);
        d |= t;
        std::memcpy(line + b, &d, 8);
        j += 8;
        if (j >= period)
            j -= period;
    }
    for (; b < last; ++b) {
        line[b] |= tileRow[j];
        if (++j == period)
            j = 0;
    }
    line[last] |= uint8_t(tileRow[j] & tail);
}

// Replaces columns c0 .. c1 (c0 >= 0) of `line` under the set bits of an expanded mask row (every
// column with kSolid) by the bits of an expanded tile row (by paper without kTile): the partial
// bytes at the ends under edge masks, 8-byte words in between, the byte phases running along
// their periods.
template <bool kSolid, bool kTile>
[[gnu::always_inline]] inline void replaceExpandedSpan(uint8_t* line, const uint8_t* maskRow, uint32_t maskPeriod, uint32_t jm,
    const uint8_t* tileRow, uint32_t tilePeriod, uint32_t jt, int64_t c0, int64_t c1)
{
    auto advance = [](uint32_t& j, uint32_t n, uint32_t period) {
        j += n;
        if (j >= period)
            j -= period;
    };
    auto step = [&](uint32_t n) {
        if (!kSolid)
            advance(jm, n, maskPeriod);
        if (kTile)
            advance(jt, n, tilePeriod);
    };
    auto put = [&](int64_t at, uint8_t edge) {
        const uint8_t m = kSolid ? edge : uint8_t(maskRow[jm] & edge), t = kTile ? tileRow[jt] : uint8_t(0);
        line[at] = uint8_t((line[at] & ~m) | (t & m));
    };
    int64_t b = c0 >> 3;
    const int64_t last = c1 >> 3;
    const uint8_t head = uint8_t(0xFFu >> (c0 & 7)), tail = uint8_t(0xFF00u >> ((c1 & 7) + 1));
    if (b == last) {
        put(b, uint8_t(head & tail));
        return;
    }
    put(b, head);
    step(1);
    for (++b; b + 8 <= last; b += 8) {
        uint64_t t = 0;
        if (kTile)
            std::memcpy(&t, tileRow + jt, 8);
        if (kSolid) {
            std::memcpy(line + b, &t, 8);
        } else {
            uint64_t d, m;
            std::memcpy(&d, line + b, 8);
            std::memcpy(&m, maskRow + jm, 8);
            d = (d & ~m) | (t & m);
            std::memcpy(line + b, &d, 8);
        }
        step(8);
    }
    for (; b < last; ++b) {
        put(b, 0xFF);
        step(1);
    }
    put(last, tail);
}

bool bitOf(const uint8_t* row, uint32_t x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }

// The columns of an 8-byte word read from byte c0 / 8 from c0 to bit `end` of the word (counted
// from its top), in the word's memory order.
uint64_t wordMask(int64_t c0, int64_t end)
{
    return __builtin_bswap64((~uint64_t(0) >> (c0 & 7)) & (~uint64_t(0) << (63 - end)));
}

// replaceExpandedSpan<true, kTile> of a span that lies in the 8 bytes from its first byte, when
// those are in the line: one word read, masked and written. False for the others.
template <bool kTile>
[[gnu::always_inline]] inline bool replaceInWord(uint8_t* line, int64_t lineBytes, const uint8_t* tileRow, uint32_t jt,
    int64_t c0, int64_t c1)
{
    const int64_t b = c0 >> 3, end = c1 - (b << 3); // the span's last bit in the word, from the top
    if (end > 63 || b + 8 > lineBytes)
        return false;
    uint64_t d, t = 0;
    std::memcpy(&d, line + b, 8);
    if (kTile)
        std::memcpy(&t, tileRow + jt, 8);
    const uint64_t m = wordMask(c0, end);
    d = (d & ~m) | (t & m);
    std::memcpy(line + b, &d, 8);
    return true;
}

} // namespace

const StripTarget::Expanded* StripTarget::expanded(int plane)
{
    if (m_expandedOf[plane] >= 0)
        return &m_expanded[m_expandedOf[plane]];
    const Tile& t = m_tiles[plane];
    const size_t tileBytes = size_t(t.height) * size_t(t.bytesPerRow);
    for (int k = 0; k < kExpandedSlots; ++k) {
        const Expanded& e = m_expanded[k];
        if (e.source == t.data && e.width == t.width && e.height == t.height && e.bytesPerRow == t.bytesPerRow
            && std::memcmp(e.copy.data(), t.data, tileBytes) == 0) {
            m_expandedOf[plane] = k;
            return &e;
        }
    }
    // Bytes of the least common multiple of the width and 8 bits, taken often enough to reach 8.
    uint32_t period = uint32_t(t.width / std::gcd(t.width, 8));
    period *= (8 + period - 1) / period;
    const uint32_t stride = period + 8;
    if (size_t(stride) * size_t(t.height) > kExpandedLimit)
        return nullptr;
    // The slot taken is one no other plane of the current tiles uses.
    int slot = m_nextSlot;
    while (std::find(std::begin(m_expandedOf), std::end(m_expandedOf), slot) != std::end(m_expandedOf))
        slot = (slot + 1) % kExpandedSlots;
    m_nextSlot = (slot + 1) % kExpandedSlots;
    Expanded& e = m_expanded[slot];
    e.source = t.data;
    e.width = t.width;
    e.height = t.height;
    e.bytesPerRow = t.bytesPerRow;
    e.period = period;
    e.periodInverse = UINT64_MAX / period + 1;
    e.stride = stride;
    e.copy.assign(t.data, t.data + tileBytes);
    e.rows.assign(size_t(stride) * size_t(t.height), 0);
    for (int32_t y = 0; y < t.height; ++y) {
        uint8_t* row = e.rows.data() + size_t(y) * stride;
        for (uint32_t c = 0, x = 0; c < stride * 8; ++c) {
            if (tileBit(t, y, x))
                row[c >> 3] |= uint8_t(0x80u >> (c & 7));
            if (++x == uint32_t(t.width))
                x = 0;
        }
    }
    m_expandedOf[plane] = slot;
    return &e;
}

inline uint32_t StripTarget::rowPhase(int plane, int64_t row)
{
    RowPhase& r = m_rowPhase[plane];
    const uint32_t h = uint32_t(m_tiles[plane].height);
    if (r.height != h)
        r = RowPhase { h, UINT64_MAX / h + 1 };
    return phaseOf(row, h, r.inverse);
}

inline uint32_t StripTarget::bytePhase(const Expanded& e, int64_t byte)
{
    return phaseOf(byte, e.period, e.periodInverse);
}

void StripTarget::tileBits(uint8_t* line, int64_t row, int64_t c0, int64_t c1, int plane)
{
    const Tile& t = m_tiles[plane];
    if (const Expanded* e = m_expandedOf[plane] >= 0 ? &m_expanded[m_expandedOf[plane]] : expanded(plane)) {
        const uint32_t j = bytePhase(*e, c0 >> 3);
        orExpandedSpan(line, e->rows.data() + size_t(rowPhase(plane, row)) * e->stride, e->period, j, c0, c1);
        return;
    }
    // A tile too large to widen: pixel by pixel, the column phase running.
    const uint8_t* tileRow = t.data + size_t(phaseOf(row, uint32_t(t.height))) * size_t(t.bytesPerRow);
    for (uint32_t x = phaseOf(c0, uint32_t(t.width)); c0 <= c1; ++c0) {
        if ((tileRow[x >> 3] >> (7 - (x & 7))) & 1)
            line[c0 >> 3] |= uint8_t(0x80u >> (c0 & 7));
        if (++x == uint32_t(t.width))
            x = 0;
    }
}

void StripTarget::setBlack()
{
    m_planeMask = m_g.colourMode == 1 ? 7 : (m_g.colourMode == 2 ? 8 : 1);
    // Three planes making their black after the band: black is the fourth plane's ink.
    m_inkPlanes = foldsBlack() ? uint8_t(8) : m_planeMask;
    m_mergerRefused = false;
    m_elementSource = false;
    m_grey = 0;
    m_rgb[0] = m_rgb[1] = m_rgb[2] = 0;
    m_tiled = false;
    m_pattern = nullptr;
    chooseSpanRoutine();
}

void StripTarget::setPattern(const PatternView& view)
{
    m_elementSource = false;
    auto usable = [](const Tile& t) { return t.data && t.width > 0 && t.height > 0 && t.bytesPerRow * 8 >= t.width; };
    Tile tiles[4] {};
    for (int p = 0; p < 4; ++p)
        if (usable(view.planes[p]))
            tiles[p] = view.planes[p];
    if (!usable(view.mask)) {
        // No opaque pixels named: the set bits of the tiles are inked.
        setTiles(tiles);
        return;
    }
    m_tiled = false;
    m_pattern = &view;
    if (foldsBlack() && tiles[3].data) {
        // Under the mask each plane takes its own bit or the black tile's.
        m_foldedView = view;
        foldBlackTiles(tiles);
        for (int p = 0; p < 4; ++p)
            m_foldedView.planes[p] = tiles[p];
        m_pattern = &m_foldedView;
    }
    m_tiles[kMask] = view.mask;
    // A mask whose rows are whole bytes of set bits (the opaque inks'): every column replaced.
    const Tile& mask = view.mask;
    m_solidMask = mask.width % 8 == 0 && int64_t(mask.height) * mask.bytesPerRow <= 4096;
    for (int32_t y = 0; m_solidMask && y < mask.height; ++y) {
        const uint8_t* row = mask.data + size_t(y) * size_t(mask.bytesPerRow);
        m_solidMask = std::all_of(row, row + mask.width / 8, [](uint8_t b) { return b == 0xFF; });
    }
    for (int p = 0; p <= kMask; ++p) {
        if (p < kMask)
            m_tiles[p] = tiles[p];
        m_expandedOf[p] = -1;
        m_rowPhase[p] = RowPhase {};
    }
    chooseSpanRoutine();
}

void StripTarget::patternRow(int64_t row, size_t offset, int64_t c0, int64_t c1)
{
    const PatternView& v = *m_pattern;
    const Tile& mask = m_tiles[kMask];
    if (m_g.colourMode == 3 || m_g.colourMode == 4) {
        const int bytes = m_g.colourMode == 3 ? 1 : 3;
        if (!v.contone || v.contoneWidth <= 0 || v.contoneHeight <= 0 || v.contoneChannels != bytes
            || int64_t(v.contoneBytesPerRow) < int64_t(v.contoneWidth) * bytes)
            return;
        const uint8_t* source = v.contone + size_t(phaseOf(row, uint32_t(v.contoneHeight))) * size_t(v.contoneBytesPerRow);
        const uint8_t* maskRow = mask.data + size_t(phaseOf(row, uint32_t(mask.height))) * size_t(mask.bytesPerRow);
        uint8_t* line = m_g.planes[0] + offset + size_t(bytes) * size_t(c0);
        const uint32_t mw = uint32_t(mask.width), cw = uint32_t(v.contoneWidth);
        for (uint32_t xm = phaseOf(c0, mw), xc = phaseOf(c0, cw); c0 <= c1; ++c0, line += bytes) {
            if (bitOf(maskRow, xm))
                std::memcpy(line, source + size_t(bytes) * xc, size_t(bytes));
            if (++xm == mw)
                xm = 0;
            if (++xc == cw)
                xc = 0;
        }
        return;
    }
    const int planes = m_g.colourMode == 1 ? 3 : (m_g.colourMode == 2 ? 4 : 1);
    const Expanded* me = m_expandedOf[kMask] >= 0 ? &m_expanded[m_expandedOf[kMask]] : expanded(kMask);
    for (int p = 0; p < planes; ++p) {
        uint8_t* line = m_g.planes[p] + offset;
        const Tile& t = m_tiles[p];
        const Expanded* te = !t.data ? nullptr : (m_expandedOf[p] >= 0 ? &m_expanded[m_expandedOf[p]] : expanded(p));
        if (me && (te || !t.data)) {
            const uint8_t* tileRow = te ? te->rows.data() + size_t(rowPhase(p, row)) * te->stride : nullptr;
            const uint32_t jt = te ? bytePhase(*te, c0 >> 3) : 0, tp = te ? te->period : 1;
            if (m_solidMask) {
                if (te)
                    replaceExpandedSpan<true, true>(line, nullptr, 1, 0, tileRow, tp, jt, c0, c1);
                else
                    replaceExpandedSpan<true, false>(line, nullptr, 1, 0, nullptr, 1, 0, c0, c1);
                continue;
            }
            const uint8_t* maskRow = me->rows.data() + size_t(rowPhase(kMask, row)) * me->stride;
            const uint32_t jm = bytePhase(*me, c0 >> 3);
            if (te)
                replaceExpandedSpan<false, true>(line, maskRow, me->period, jm, tileRow, tp, jt, c0, c1);
            else
                replaceExpandedSpan<false, false>(line, maskRow, me->period, jm, nullptr, 1, 0, c0, c1);
            continue;
        }
        // A mask or tile too large to widen: pixel by pixel, the column phases running.
        const uint8_t* maskRow = mask.data + size_t(phaseOf(row, uint32_t(mask.height))) * size_t(mask.bytesPerRow);
        const uint8_t* tileRow = t.data ? t.data + size_t(phaseOf(row, uint32_t(t.height))) * size_t(t.bytesPerRow) : nullptr;
        const uint32_t mw = uint32_t(mask.width), tw = t.data ? uint32_t(t.width) : 1;
        uint32_t xm = phaseOf(c0, mw), xt = phaseOf(c0, tw);
        for (int64_t c = c0; c <= c1; ++c) {
            if (bitOf(maskRow, xm)) {
                const uint8_t bit = uint8_t(0x80u >> (c & 7));
                if (tileRow && bitOf(tileRow, xt))
                    line[c >> 3] |= bit;
                else
                    line[c >> 3] &= uint8_t(~bit);
            }
            if (++xm == mw)
                xm = 0;
            if (++xt == tw)
                xt = 0;
        }
    }
}

void StripTarget::opaqueRow(int64_t row, size_t offset, int64_t c0, int64_t c1)
{
    uint8_t* line = m_g.planes[0] + offset;
    if (!m_tiles[0].data) {
        if (!replaceInWord<false>(line, m_g.lineBytes, nullptr, 0, c0, c1))
            replaceExpandedSpan<true, false>(line, nullptr, 1, 0, nullptr, 1, 0, c0, c1);
        return;
    }
    const Expanded* e = m_expandedOf[0] >= 0 ? &m_expanded[m_expandedOf[0]] : expanded(0);
    if (!e) {
        patternRow(row, offset, c0, c1);
        return;
    }
    const uint32_t j = bytePhase(*e, c0 >> 3);
    const uint8_t* tileRow = e->rows.data() + size_t(rowPhase(0, row)) * e->stride;
    // Most spans of a drawing are short: one word holds them (the widened row has 8 bytes
    // from any phase).
    if (!replaceInWord<true>(line, m_g.lineBytes, tileRow, j, c0, c1))
        replaceExpandedSpan<true, true>(line, nullptr, 1, 0, tileRow, e->period, j, c0, c1);
}

[[gnu::always_inline]] inline bool StripTarget::opaqueInWord(int64_t row, size_t offset, int64_t c0, int64_t c1)
{
    uint8_t* line = m_g.planes[0] + offset;
    if (!m_tiles[0].data)
        return replaceInWord<false>(line, m_g.lineBytes, nullptr, 0, c0, c1);
    if (m_expandedOf[0] < 0)
        return false;
    const Expanded& e = m_expanded[m_expandedOf[0]];
    const uint8_t* tileRow = e.rows.data() + size_t(rowPhase(0, row)) * e.stride;
    return replaceInWord<true>(line, m_g.lineBytes, tileRow, bytePhase(e, c0 >> 3), c0, c1);
}

void StripTarget::bits(uint8_t* line, int64_t c0, int64_t c1)
{
    // Columns c0 .. c1 inclusive: in one word when they lie in the 8 bytes from c0's byte and
    // those are in the line, else the partial bytes at the ends under masks, whole bytes between.
    const int64_t b0 = c0 >> 3, b1 = c1 >> 3, end = c1 - (b0 << 3);
    if (end <= 63 && b0 + 8 <= m_g.lineBytes) {
        uint64_t d;
        std::memcpy(&d, line + b0, 8);
        d |= wordMask(c0, end);
        std::memcpy(line + b0, &d, 8);
        return;
    }
    const uint8_t head = uint8_t(0xFFu >> (c0 & 7)), tail = uint8_t(0xFF00u >> ((c1 & 7) + 1));
    if (b0 == b1) {
        line[b0] |= uint8_t(head & tail);
        return;
    }
    line[b0] |= head;
    std::memset(line + b0 + 1, 0xFF, size_t(b1 - b0 - 1));
    line[b1] |= tail;
}

void StripTarget::mergeRect(int64_t row0, int64_t row1, int64_t column, int64_t count)
{
    if (!m_g.planes[0] || count <= 0)
        return;
    row0 = std::max(row0, m_clip.row0);
    row1 = std::min(row1, m_clip.row1);
    const int64_t c0 = std::max(column, m_clip.column0), c1 = std::min(column + count - 1, m_clip.column1);
    if (row0 > row1 || c0 > c1)
        return;
    if (m_gathering) {
        for (int64_t r = row0; r <= row1; ++r)
            gather(r, c0, c1);
        return;
    }
    if (m_span == SpanRoutine::kMerger) {
        const size_t offset = size_t(row0 - m_g.firstRow) * size_t(m_g.lineBytes);
        m_merger->mergeRect(uint32_t(offset), uint32_t(row0), uint32_t(row1 + 1), int32_t(c0), uint32_t(c1 - c0 + 1));
        return;
    }
    const bool general = generalRop();
    for (int64_t r = row0; r <= row1; ++r) {
        const size_t offset = size_t(r - m_g.firstRow) * size_t(m_g.lineBytes);
        if (general) {
            ropRow(r, offset, c0, c1);
            continue;
        }
        if (m_pattern) {
            if (m_g.colourMode == 0 && m_solidMask)
                opaqueRow(r, offset, c0, c1);
            else
                patternRow(r, offset, c0, c1);
            continue;
        }
        switch (m_g.colourMode) {
        case 3:
            if (m_tiled && m_tiles[0].data) {
                for (int64_t c = c0; c <= c1; ++c)
                    if (tileBit(m_tiles[0], r, c))
                        m_g.planes[0][offset + size_t(c)] = m_grey;
            } else {
                std::memset(m_g.planes[0] + offset + c0, m_grey, size_t(c1 - c0 + 1));
            }
            break;
        case 4: {
            uint8_t* p = m_g.planes[0] + offset + 3 * c0;
            for (int64_t c = c0; c <= c1; ++c, p += 3)
                if (!m_tiled || !m_tiles[0].data || tileBit(m_tiles[0], r, c))
                    p[0] = m_rgb[0], p[1] = m_rgb[1], p[2] = m_rgb[2];
            break;
        }
        default: {
            const int planes = m_g.colourMode == 1 ? 3 : (m_g.colourMode == 2 ? 4 : 1);
            for (int p = 0; p < planes; ++p)
                if (m_planeMask & (1u << p)) {
                    if (m_tiled && m_tiles[p].data)
                        tileBits(m_g.planes[p] + offset, r, c0, c1, p);
                    else
                        bits(m_g.planes[p] + offset, c0, c1);
                }
        }
        }
    }
}

void StripTarget::beginUnion()
{
    if (m_gathered.size() < size_t(m_g.rows))
        m_gathered.assign(size_t(m_g.rows), Gathered {});
    m_gathering = true;
}

[[gnu::always_inline]] inline void StripTarget::paintRow(int64_t row, int64_t c0, int64_t c1)
{
    const size_t offset = size_t(row - m_g.firstRow) * size_t(m_g.lineBytes);
    switch (m_span) {
    case SpanRoutine::kBits:
        bits(m_g.planes[0] + offset, c0, c1);
        break;
    case SpanRoutine::kTileBits:
        tileBits(m_g.planes[0] + offset, row, c0, c1, 0);
        break;
    case SpanRoutine::kOpaque:
        // An opaque pattern replaces every column whatever the ink's planes.
        if (!opaqueInWord(row, offset, c0, c1))
            opaqueRow(row, offset, c0, c1);
        break;
    case SpanRoutine::kMerger:
        m_merger->mergeSpan(uint32_t(offset), uint32_t(row), int32_t(c0), uint32_t(c1 - c0 + 1));
        break;
    case SpanRoutine::kNone:
    case SpanRoutine::kRect:
        break;
    }
}

// Out of line, so that the gathering inlined into the strokes stays small.
// The merger's spans (solid inks, most gathered spans) are handed on at once, without the
// registers the other routines need.
[[gnu::noinline]] void StripTarget::paintGathered(int64_t row, int64_t c0, int64_t c1)
{
    QZ_I_Merger* merger = m_merger.raw();
    if (m_span == SpanRoutine::kMerger && merger) {
        const int64_t line = row - m_g.firstRow;
        merger->mergeSpan(
            uint32_t(size_t(line) * size_t(m_g.lineBytes)), uint32_t(row), int32_t(c0), uint32_t(c1 - c0 + 1));
        return;
    }
    paintGatheredOther(row, c0, c1);
}

[[gnu::noinline]] void StripTarget::paintGatheredOther(int64_t row, int64_t c0, int64_t c1)
{
    // A gathered span lies in the clipped rows and columns: one 1-bit plane goes straight to
    // its row (paintSpan without the clipping), the other modes through mergeRect.
    if (m_span != SpanRoutine::kRect) {
        paintRow(row, c0, c1);
        return;
    }
    const bool gathering = m_gathering;
    m_gathering = false;
    mergeRect(row, row, c0, c1 - c0 + 1);
    m_gathering = gathering;
}

void StripTarget::endUnion()
{
    m_gathering = false;
    // The merger's spans (most unions) handed on from here, as paintGathered hands them on,
    // painted in one call for the union's rows.
    QZ_I_Merger* merger = m_span == SpanRoutine::kMerger ? m_merger.raw() : nullptr;
    if (merger && m_gatheredFirst <= m_gatheredLast) {
        const size_t first = size_t(m_gatheredFirst - m_g.firstRow),
                     rows = size_t(m_gatheredLast - m_gatheredFirst + 1);
        merger->mergeSpanRows(uint32_t(first * size_t(m_g.lineBytes)), uint32_t(m_g.lineBytes),
            uint32_t(m_gatheredFirst), uint32_t(rows), &m_gathered[first]);
        std::fill_n(m_gathered.begin() + ptrdiff_t(first), rows, Gathered {});
        m_gatheredFirst = 0, m_gatheredLast = -1;
        return;
    }
    for (int64_t r = m_gatheredFirst; r <= m_gatheredLast; ++r) {
        const int64_t line = r - m_g.firstRow;
        Gathered& g = m_gathered[size_t(line)];
        if (g.c0 <= g.c1)
            paintGathered(r, g.c0, g.c1);
        g = Gathered {};
    }
    m_gatheredFirst = 0, m_gatheredLast = -1;
}

void StripTarget::replaceHeld(Gathered& g, int64_t row, int64_t c0, int64_t c1)
{
    const Gathered held = g;
    g.c0 = c0, g.c1 = c1;
    if (QZ_I_Merger* merger = m_merger.raw(); merger && m_span == SpanRoutine::kMerger) {
        const int64_t line = row - m_g.firstRow;
        merger->mergeSpan(uint32_t(size_t(line) * size_t(m_g.lineBytes)), uint32_t(row), int32_t(held.c0),
            uint32_t(held.c1 - held.c0 + 1));
        return;
    }
    paintGatheredOther(row, held.c0, held.c1);
}

void StripTarget::paintSpan(int64_t row, int64_t column, int64_t count)
{
    if (m_span == SpanRoutine::kRect) {
        mergeRect(row, row, column, count);
        return;
    }
    // One 1-bit plane, most spans of a page: mergeRect's row without its loops.
    if (!m_g.planes[0] || count <= 0 || row < m_clip.row0 || row > m_clip.row1)
        return;
    const int64_t c0 = std::max(column, m_clip.column0), c1 = std::min(column + count - 1, m_clip.column1);
    if (c0 <= c1)
        paintRow(row, c0, c1);
}

} // namespace qz::raster
