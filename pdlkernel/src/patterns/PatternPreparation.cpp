#include "patterns/PatternPreparation.h"

#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <cstring>

namespace qz::patterns {

using raster::BitTile;
using raster::PatternFactors;
using raster::StripTarget;

struct FramePatterns::Prepared {
    bool drawable { false };
    std::vector<uint8_t> planes[4];
    std::vector<uint8_t> mask;
    std::vector<uint8_t> contone;
    std::vector<uint8_t> keyed; // the contone with its transparent pixels in the key, when they differ
    std::vector<uint8_t> grey; // RGB output: a grey pattern's grey bytes
    StripTarget::PatternView view;
};

namespace {

bool unscaled(PatternFactors f) { return f.v == 1.0f && f.h == 1.0f; }

// A cleared one-bit tile of the size in `storage`.
BitTile makeTile(std::vector<uint8_t>& storage, uint16_t width, uint16_t height)
{
    BitTile t { width, height, uint32_t((width + 7) / 8), nullptr };
    storage.assign(size_t(t.bytesPerRow) * height + 1, 0);
    t.data = storage.data();
    return t;
}

StripTarget::Tile viewOf(const BitTile& t) { return { t.data, t.width, t.height, int32_t(t.bytesPerRow) }; }
ScaleTile scaleTile(const BitTile& t) { return { t.data, t.width, t.height, t.bytesPerRow }; }

// The ink-reduction masker thins every row of a one-bit tile with the black ink's level in the
// frame's ink mode, rows counted from the tile's top. With ink mode 0 it changes nothing. Rows are
// thinned in a word-padded copy, so tiles of any width keep their bytes.
void reduceInk(BitTile& tile, uint8_t inkLevel, int inkMode)
{
    if (inkMode == 0 || inkLevel == 255 || tile.width == 0 || tile.height == 0)
        return;
    const uint32_t capacity = (uint32_t(tile.width) + 31) / 32 * 4;
    std::vector<uint8_t> errors(size_t(tile.width + 4) * 2);
    std::vector<uint8_t> row(capacity);
    SpanMask mask;
    mask.setup(1, &inkLevel, inkMode, errors.data(), uint32_t(errors.size()));
    mask.startLine(0, tile.width, 0);
    for (uint32_t y = 0; y < tile.height; ++y) {
        uint8_t* line = tile.data + size_t(y) * tile.bytesPerRow;
        std::memcpy(row.data(), line, tile.bytesPerRow);
        uint8_t* lines[1] = { row.data() };
        mask.apply(lines, capacity);
        std::memcpy(line, row.data(), tile.bytesPerRow);
    }
}

// Whole one-bit patterns in a scratch bitmap of at most 64 x 64 (a larger pattern stands alone).
bool scratchOf(const PatternSource& s, std::vector<uint8_t>& store, BitTile& scratch)
{
    scratch = makeTile(store, uint16_t(s.width <= 64 ? 64 / s.width * s.width : s.width),
        uint16_t(s.height <= 64 ? 64 / s.height * s.height : s.height));
    return raster::tilePattern(scratch, s.data, s.width, s.height);
}

// The key of a grey (`bytes` 1) or RGB (3) pattern's transparent pixels, the clear bits of `mask`:
// `own`, the grey or colour they have, unless an opaque pixel has it too (its colour converted
// alike); else the grey or colour nearest to it that no opaque pixel has. False when every grey
// is taken.
bool chooseKey(
    const std::vector<uint8_t>& contone, const BitTile& mask, int bytes, const uint8_t (&own)[3], uint8_t (&key)[3])
{
    const uint32_t w = mask.width, h = mask.height;
    auto opaqueAt
        = [&](uint32_t y, uint32_t x) { return (mask.data[size_t(y) * mask.bytesPerRow + x / 8] >> (7 - x % 8)) & 1; };
    if (bytes == 1) {
        bool used[256] {};
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (opaqueAt(y, x))
                    used[contone[size_t(y) * w + x]] = true;
        for (int d = 0; d < 256; ++d)
            for (const int v : { own[0] + d, own[0] - d })
                if (v >= 0 && v <= 255 && !used[v]) {
                    key[0] = key[1] = key[2] = uint8_t(v);
                    return true;
                }
        return false;
    }
    std::vector<uint32_t> used;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (opaqueAt(y, x)) {
                const uint8_t* c = contone.data() + (size_t(y) * w + x) * 3;
                used.push_back(uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]);
            }
    std::sort(used.begin(), used.end());
    // Nearest by the blue byte, then by the green one: more colours than opaque pixels are tried.
    for (int dg = 0; dg < 256; ++dg)
        for (const int g : { own[1] + dg, own[1] - dg })
            for (int db = 0; g >= 0 && g <= 255 && db < 256; ++db)
                for (const int b : { own[2] + db, own[2] - db }) {
                    const uint8_t c[3] = { own[0], uint8_t(g), uint8_t(b) };
                    if (b < 0 || b > 255
                        || std::binary_search(
                            used.begin(), used.end(), uint32_t(c[0]) << 16 | uint32_t(g) << 8 | uint32_t(b)))
                        continue;
                    std::memcpy(key, c, 3);
                    return true;
                }
    return false;
}

} // namespace

// The view's raster for transparent elements: the contone itself when its transparent pixels
// all hold the key already, else a copy with them in the key; none when no key is left.
void FramePatterns::keyTransparentPixels(Prepared& p, const BitTile& mask, int bytes, const uint8_t (&own)[3])
{
    StripTarget::PatternView& v = p.view;
    uint8_t key[3] {};
    if (!chooseKey(p.contone, mask, bytes, own, key))
        return;
    std::memcpy(v.contoneKey, key, 3);
    const auto transparentAt = [&](uint32_t y, uint32_t x) {
        return !((mask.data[size_t(y) * mask.bytesPerRow + x / 8] >> (7 - x % 8)) & 1);
    };
    const auto pixel = [&](std::vector<uint8_t>& raster, uint32_t y, uint32_t x) {
        return raster.data() + (size_t(y) * mask.width + x) * size_t(bytes);
    };
    bool keyedAlready = true;
    for (uint32_t y = 0; keyedAlready && y < mask.height; ++y)
        for (uint32_t x = 0; keyedAlready && x < mask.width; ++x)
            keyedAlready = !transparentAt(y, x) || std::memcmp(pixel(p.contone, y, x), key, size_t(bytes)) == 0;
    if (keyedAlready) {
        v.contoneKeyed = p.contone.data();
        return;
    }
    p.keyed = p.contone;
    for (uint32_t y = 0; y < mask.height; ++y)
        for (uint32_t x = 0; x < mask.width; ++x)
            if (transparentAt(y, x))
                std::memcpy(pixel(p.keyed, y, x), key, size_t(bytes));
    v.contoneKeyed = p.keyed.data();
}

FramePatterns::FramePatterns() = default;
FramePatterns::~FramePatterns() = default;

void FramePatterns::setup(const FrameSetup& setup)
{
    m_setup = setup;
    m_scaler.setFlag(setup.scalingFlag);
    m_prepared.clear();
    m_listTiles.clear();
    m_listViews.clear();
    m_listPlaneViews.clear();
}

const StripTarget::PatternView* FramePatterns::ownView(const PatternSource& s)
{
    if (!s.data || s.width == 0 || s.height == 0 || s.components != 0 || s.width % 8 != 0)
        return nullptr;
    auto& slot = m_prepared[s.data];
    if (const Prepared* p = slot.get())
        return p->drawable ? &p->view : nullptr;
    slot = std::make_unique<Prepared>();
    const int32_t mode = m_setup.colourMode;
    if (mode == 3 || mode == 4)
        slot->drawable = prepareContone(s, *slot);
    else if (mode >= 0 && mode <= 2 && !unscaled(m_setup.factors))
        slot->drawable = prepareHalftoned(s, *slot);
    return slot->drawable ? &slot->view : nullptr;
}

bool FramePatterns::prepareHalftoned(const PatternSource& s, Prepared& p)
{
    // Whole patterns of the scratch scaled by the factors keeping every inked pixel.
    const PatternFactors f = m_setup.factors;
    std::vector<uint8_t> scratchStore;
    BitTile scratch;
    if (!scratchOf(s, scratchStore, scratch))
        return false;
    const uint16_t tw = uint16_t(float(scratch.width) * f.h), th = uint16_t(float(scratch.height) * f.v);
    if (tw == 0 || th == 0)
        return false;
    BitTile tile = makeTile(p.planes[0], tw, th);
    if (!m_scaler.scaleBilevel(scaleTile(scratch), scaleTile(tile), f.v, f.h))
        return false;
    // Each plane's tile thinned with its own ink's level; planes of the same level share one.
    const uint8_t* levels = m_setup.inkLevels;
    BitTile tiles[4];
    tiles[0] = tile;
    for (int k = 1; k < 4; ++k) {
        if (std::find(levels, levels + k, levels[k]) != levels + k)
            continue;
        tiles[k] = makeTile(p.planes[k], tile.width, tile.height);
        std::memcpy(tiles[k].data, tile.data, size_t(tile.bytesPerRow) * tile.height);
    }
    for (int k = 0; k < 4; ++k) {
        const int same = int(std::find(levels, levels + k, levels[k]) - levels);
        if (same < k) {
            p.view.planes[k] = p.view.planes[same];
            continue;
        }
        reduceInk(tiles[k], levels[k], m_setup.inkMode);
        p.view.planes[k] = viewOf(tiles[k]);
    }
    return true;
}

bool FramePatterns::prepareContone(const PatternSource& source, Prepared& p)
{
    // Scaled as whole patterns of up to 64 x 64, as on one-bit outputs; set bits black, the
    // others transparent.
    const PatternFactors f = m_setup.factors;
    PatternSource s = source;
    std::vector<uint8_t> scratchStore;
    if (!unscaled(f)) {
        BitTile scratch;
        if (!scratchOf(s, scratchStore, scratch))
            return false;
        s.data = scratch.data, s.width = scratch.width, s.height = scratch.height;
    }
    const uint32_t sw = uint32_t(float(s.width) * f.h), sh = uint32_t(float(s.height) * f.v);
    if (sw == 0 || sh == 0 || sw > 65535 || sh > 65535)
        return false;
    const int bytes = m_setup.colourMode == 4 ? 3 : 1;
    p.contone.assign(size_t(sw) * sh * size_t(bytes), 255);
    BitTile mask = makeTile(p.mask, uint16_t(sw), uint16_t(sh));
    for (uint32_t i = 0; i < sh; ++i) {
        const uint32_t y = std::min<uint32_t>(uint32_t(float(i) / f.v), s.height - 1u);
        for (uint32_t x = 0; x < sw; ++x) {
            const uint32_t sx = std::min<uint32_t>(uint32_t(float(x) / f.h), s.width - 1u);
            if ((s.data[size_t(y) * (s.width / 8u) + sx / 8] >> (7 - sx % 8)) & 1) {
                mask.data[size_t(i) * mask.bytesPerRow + x / 8] |= uint8_t(0x80u >> (x % 8));
                std::memset(p.contone.data() + (size_t(i) * sw + x) * size_t(bytes), 0, size_t(bytes));
            }
        }
    }
    // The paper pixels are white, the transparent colour; on RGB output the pattern is grey too.
    static constexpr uint8_t kWhite[3] { 255, 255, 255 };
    keyTransparentPixels(p, mask, bytes, kWhite);
    if (bytes == 3) {
        p.grey.resize(size_t(sw) * sh);
        for (size_t k = 0; k < p.grey.size(); ++k)
            p.grey[k] = p.contone[3 * k];
        p.view.contoneGrey = p.grey.data();
    }
    p.view.mask = viewOf(mask);
    p.view.contone = p.contone.data();
    p.view.contoneWidth = int32_t(sw), p.view.contoneHeight = int32_t(sh);
    p.view.contoneBytesPerRow = int32_t(sw) * bytes;
    p.view.contoneChannels = bytes;
    return true;
}

namespace {

// The lists of tiles an output's set-up writes (null where the list keeps none).
struct TileLists {
    DlTile* planes[4] {};
    DlTile* mask { nullptr };
    DlTile* grey { nullptr };
    DlTile* rgb { nullptr };
};
TileLists tileListsOf(IDisplayList& list, int32_t colourMode)
{
    TileLists l;
    if (colourMode >= 0 && colourMode <= 2) {
        l.planes[0] = list.planeList0(), l.planes[1] = list.planeList1(), l.planes[2] = list.planeList2();
        l.planes[3] = list.planeList3(), l.mask = list.maskList();
    } else if (colourMode == 3 || colourMode == 4) {
        l.grey = list.contoneTiles(), l.rgb = list.colourContoneTiles();
    }
    return l;
}
int32_t tileCount(IDisplayList& list) { return std::clamp<int32_t>(list.patternCount(), 0, kDlColourPattern); }

} // namespace

void FramePatterns::dropListTiles(IDisplayList& list, int32_t colourMode)
{
    const TileLists l = tileListsOf(list, colourMode);
    const int32_t count = tileCount(list);
    DlTile* const all[7] = { l.planes[0], l.planes[1], l.planes[2], l.planes[3], l.mask, l.grey, l.rgb };
    for (DlTile* tiles : all)
        for (int32_t i = 0; tiles && i < count; ++i)
            tiles[i].width = tiles[i].height = 0;
}

void FramePatterns::takeListTiles(IDisplayList& list)
{
    m_listTiles.clear();
    m_listViews.clear();
    m_listPlaneViews.clear();
    const TileLists l = tileListsOf(list, m_setup.colourMode);
    const int32_t count = tileCount(list);
    m_listTiles.resize(size_t(count));
    auto take = [count](const DlTile* tiles, uint16_t index, size_t bytes, ListTile& out) {
        if (!tiles || index >= count || !tiles[index].data || tiles[index].width == 0 || tiles[index].height == 0)
            return;
        const DlTile& t = tiles[index];
        out.width = t.width, out.height = t.height;
        const size_t size = bytes == 0 ? size_t((t.width + 7) / 8) * t.height : size_t(t.width) * t.height * bytes;
        out.data.assign(t.data, t.data + size);
    };
    for (int32_t i = 0; i < count; ++i) {
        ListEntry& e = m_listTiles[size_t(i)];
        uint16_t tiles[5];
        if (l.mask && list.patternTileIndexes(i, tiles)) {
            for (int k = 0; k < 4; ++k)
                take(l.planes[k], tiles[k], 0, e.planes[k]);
            take(l.mask, tiles[4], 0, e.mask);
        }
        take(l.grey, list.contoneTileIndex(i), 1, e.grey);
        take(l.rgb, list.colourContoneTileIndex(i), 3, e.rgb);
    }
}

bool FramePatterns::halftonedFromList(const PatternSource& s) const
{
    // The list scales one-bit patterns as whole patterns of its 64 x 64 scratch. A scaled pattern
    // larger than that fits the scratch no whole time, so the list's tile would hold none of it
    // and the fill would vanish: such patterns are prepared here.
    return unscaled(m_setup.factors) || (s.width <= 64 && s.height <= 64);
}

const StripTarget::PatternView* FramePatterns::listView(int32_t entry, const PatternSource& s)
{
    const int32_t mode = m_setup.colourMode;
    // One-bit patterns the list does not prepare are prepared here.
    if (s.components == 0 && (mode == 3 || mode == 4 || !halftonedFromList(s)))
        return ownView(s);
    if (entry < 0 || size_t(entry) >= m_listTiles.size() || !s.data || s.width == 0 || s.height == 0)
        return nullptr;
    auto& slot = m_listViews[entry];
    if (slot)
        return slot->drawable ? &slot->view : nullptr;
    slot = std::make_unique<Prepared>();
    Prepared& p = *slot;
    const ListEntry& e = m_listTiles[size_t(entry)];
    const auto tile = [](const ListTile& t) {
        return t.data.empty() ? StripTarget::Tile {}
                              : StripTarget::Tile { t.data.data(), t.width, t.height, int32_t((t.width + 7) / 8) };
    };
    if (mode == 3 || mode == 4) {
        p.drawable = contoneFromList(e, s, p);
    } else if (mode >= 0 && mode <= 2) {
        // The planes of the output: list 3 on one plane; lists 0 to 2 on three (a pattern of one
        // component is written into list 3 alone and inks all three); on four planes lists 0 to
        // 3, list 3 alone for one-component and one-bit patterns (black). A monochrome page
        // converted to colour has its one-component patterns in the tiles of every plane.
        const bool colour = s.components == 3 || (s.components == 1 && m_setup.convertMonochrome == 1);
        const bool black = !colour;
        int first = 0, last = 0; // the output's planes the pattern inks
        if (mode == 0) {
            p.view.planes[0] = tile(e.planes[3]);
        } else if (mode == 2 && black) {
            p.view.planes[3] = tile(e.planes[3]);
            first = last = 3;
        } else {
            // A four-plane frame drawn as three planes has no black tiles of colour patterns:
            // their black is made from the three after the band.
            last = mode == 1 || m_setup.blackPerBand ? 2 : 3;
            for (int k = 0; k <= last; ++k)
                p.view.planes[k] = tile(s.components == 1 && !colour ? e.planes[3] : e.planes[k]);
        }
        // Byte patterns take the mask of their opaque pixels; one-bit patterns ink their set bits.
        if (s.components != 0)
            p.view.mask = tile(e.mask);
        p.drawable = s.components == 0 || p.view.mask.data;
        for (int k = first; k <= last; ++k)
            p.drawable = p.drawable && p.view.planes[k].data;
    }
    return p.drawable ? &p.view : nullptr;
}

const StripTarget::PatternView* FramePatterns::listPlaneView(
    const int32_t (&entries)[4], const PatternSource (&planes)[4])
{
    if (m_setup.colourMode != 1 && m_setup.colourMode != 2)
        return nullptr;
    std::array<const uint8_t*, 4> key {};
    for (int p = 0; p < 4; ++p)
        key[size_t(p)] = planes[p].components == 0 ? planes[p].data : nullptr;
    if (const auto it = m_listPlaneViews.find(key); it != m_listPlaneViews.end())
        return &it->second;
    StripTarget::PatternView combined;
    for (int p = 0; p < 4; ++p) {
        if (!key[size_t(p)])
            continue;
        if (!halftonedFromList(planes[p])) {
            if (const StripTarget::PatternView* one = ownView(planes[p]))
                combined.planes[p] = one->planes[p];
            continue;
        }
        const int32_t entry = entries[p];
        if (entry < 0 || size_t(entry) >= m_listTiles.size())
            continue;
        const ListTile& t = m_listTiles[size_t(entry)].planes[p];
        if (!t.data.empty())
            combined.planes[p] = StripTarget::Tile { t.data.data(), t.width, t.height, int32_t((t.width + 7) / 8) };
    }
    return &m_listPlaneViews.emplace(key, combined).first->second;
}

bool FramePatterns::contoneFromList(const ListEntry& e, const PatternSource& s, Prepared& p) const
{
    // The list's tile has the pattern's size: it is repeated scaled by the factors (each pixel
    // taken from the nearest of the tile's), its transparent pixels (the pattern's transparent
    // value or colour) left out.
    const PatternFactors f = m_setup.factors;
    const ListTile& from = s.components == 3 ? e.rgb : e.grey;
    const int inBytes = s.components == 3 ? 3 : 1;
    if ((s.components != 1 && s.components != 3) || from.data.empty() || from.width != s.width
        || from.height != s.height)
        return false;
    const uint32_t sw = uint32_t(float(s.width) * f.h), sh = uint32_t(float(s.height) * f.v);
    if (sw == 0 || sh == 0 || sw > 65535 || sh > 65535)
        return false;
    const bool rgb = m_setup.colourMode == 4;
    const int bytes = rgb ? 3 : 1;
    const size_t pixels = size_t(s.width) * s.height;
    p.contone.assign(size_t(sw) * sh * size_t(bytes), 0);
    BitTile mask = makeTile(p.mask, uint16_t(sw), uint16_t(sh));
    // The grey or colour of the transparent pixels, as the tile has it (white when there are none).
    uint8_t own[3] { 255, 255, 255 };
    for (uint32_t i = 0; i < sh; ++i) {
        const uint32_t y = std::min<uint32_t>(uint32_t(float(i) / f.v), s.height - 1u);
        for (uint32_t x = 0; x < sw; ++x) {
            const uint32_t sx = std::min<uint32_t>(uint32_t(float(x) / f.h), s.width - 1u);
            const size_t k = size_t(y) * s.width + sx;
            bool opaque = true;
            if (s.components == 1)
                opaque = s.data[k] != s.transparent[0];
            else
                opaque = s.data[k] != uint8_t(255 - s.transparent[0])
                    || s.data[pixels + k] != uint8_t(255 - s.transparent[1])
                    || s.data[2 * pixels + k] != uint8_t(255 - s.transparent[2]);
            const uint8_t* in = from.data.data() + k * size_t(inBytes);
            uint8_t* out = p.contone.data() + (size_t(i) * sw + x) * size_t(bytes);
            if (rgb)
                for (int q = 0; q < 3; ++q)
                    out[q] = in[inBytes == 3 ? q : 0];
            else
                out[0] = inBytes == 3 ? uint8_t(255 - raster::darknessOf(in[0], in[1], in[2])) : in[0];
            if (opaque)
                mask.data[size_t(i) * mask.bytesPerRow + x / 8] |= uint8_t(0x80u >> (x % 8));
            else
                std::memcpy(own, out, size_t(bytes));
        }
    }
    keyTransparentPixels(p, mask, bytes, own);
    if (rgb && inBytes == 1) {
        // A grey pattern: its grey bytes besides its RGB pixels.
        p.grey.resize(size_t(sw) * sh);
        for (size_t k = 0; k < p.grey.size(); ++k)
            p.grey[k] = p.contone[3 * k];
        p.view.contoneGrey = p.grey.data();
    }
    p.view.mask = viewOf(mask);
    p.view.contone = p.contone.data();
    p.view.contoneWidth = int32_t(sw), p.view.contoneHeight = int32_t(sh);
    p.view.contoneBytesPerRow = int32_t(sw) * bytes;
    p.view.contoneChannels = bytes;
    return true;
}

} // namespace qz::patterns
