#include "patterns/PatternPreparation.h"

#include "rasterizer/SpanMask.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>

namespace qz::patterns {

using raster::BitTile;
using raster::PatternFactors;
using raster::StripTarget;
using raster::TileSize;

struct FramePatterns::Prepared {
    const uint8_t* data { nullptr };
    uint16_t width { 0 }, height { 0 };
    int components { 0 };
    uint8_t transparent[3] {};
    bool drawable { false };
    std::vector<uint8_t> planes[4];
    std::vector<uint8_t> mask;
    std::vector<uint8_t> contone;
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

// A tile capped below the common multiple of cell and pattern holds whole scaled patterns only,
// so the pattern repeats without a seam where the tile does (the cell's phase may jump there).
TileSize wholePatterns(TileSize size, uint32_t scaledWidth, uint32_t scaledHeight)
{
    auto side = [](uint16_t tile, uint32_t scaled) {
        if (scaled == 0 || tile % scaled == 0)
            return tile;
        return uint16_t(tile >= scaled ? tile / scaled * scaled : std::min<uint32_t>(scaled, 65535));
    };
    return { side(size.width, scaledWidth), side(size.height, scaledHeight) };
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

} // namespace

uint8_t greyInk(uint8_t c, uint8_t m, uint8_t y) { return raster::darknessOf(uint8_t(255 - c), uint8_t(255 - m), uint8_t(255 - y)); }

namespace {

// The bitmaps of a table that levelThresholds reads: those after bitmap 0 up to the first missing
// or of another size.
int32_t usedLevels(const raster::LevelBitmap* levels, int32_t count)
{
    if (!levels || count < 2 || levels[0].width == 0 || levels[0].height == 0)
        return 0;
    int32_t k = 1;
    while (k < count && levels[k].data && levels[k].width == levels[0].width && levels[k].height == levels[0].height)
        ++k;
    return k;
}

bool pixelOf(const raster::LevelBitmap& b, uint32_t x, uint32_t y)
{
    return (b.data[size_t(y) * b.bytesPerRow + x / 8] >> (7 - x % 8)) & 1;
}

} // namespace

std::vector<uint8_t> levelThresholds(const raster::LevelBitmap* levels, int32_t count)
{
    if (!levels || count < 2 || levels[0].width == 0 || levels[0].height == 0)
        return {};
    const uint32_t w = levels[0].width, h = levels[0].height, cells = w * h;
    const int32_t used = usedLevels(levels, count);
    std::vector<uint8_t> t(cells, 255);
    std::vector<bool> seen(cells, false);
    uint32_t unseen = cells;
    for (int32_t k = 1; k < used && unseen > 0; ++k) {
        const raster::LevelBitmap& b = levels[k];
        uint32_t ones = 0;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                ones += pixelOf(b, x, y);
        const uint32_t coverage = (ones * 255 + cells / 2) / cells;
        const uint8_t threshold = uint8_t(coverage > 0 ? std::min<uint32_t>(coverage - 1, 254) : 0);
        for (uint32_t y = 0, i = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x, ++i)
                if (!seen[i] && pixelOf(b, x, y))
                    seen[i] = true, t[i] = threshold, --unseen;
    }
    return t;
}

std::shared_ptr<const std::vector<uint8_t>> screenThresholds(const raster::LevelBitmap* levels, int32_t count)
{
    const int32_t used = usedLevels(levels, count);
    if (used < 2)
        return nullptr;
    // The screen: the cell's size and the pixels of the bitmaps read (padding bits left out).
    const uint32_t w = levels[0].width, h = levels[0].height, rowBytes = (w + 7) / 8;
    std::vector<uint8_t> key(4);
    key[0] = uint8_t(w >> 8), key[1] = uint8_t(w), key[2] = uint8_t(h >> 8), key[3] = uint8_t(h);
    key.reserve(4 + size_t(used - 1) * h * rowBytes);
    const uint8_t lastMask = uint8_t(0xFF << (rowBytes * 8 - w));
    for (int32_t k = 1; k < used; ++k)
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* row = levels[k].data + size_t(y) * levels[k].bytesPerRow;
            key.insert(key.end(), row, row + rowBytes);
            key.back() &= lastMask;
        }
    struct Entry {
        std::vector<uint8_t> key;
        std::shared_ptr<const std::vector<uint8_t>> thresholds;
    };
    static std::mutex mutex;
    static std::list<Entry> screens; // most recently used first
    constexpr size_t kScreensKept = 8;
    {
        std::lock_guard lock(mutex);
        for (auto it = screens.begin(); it != screens.end(); ++it)
            if (it->key == key) {
                screens.splice(screens.begin(), screens, it);
                return it->thresholds;
            }
    }
    auto thresholds = std::make_shared<const std::vector<uint8_t>>(levelThresholds(levels, used));
    std::lock_guard lock(mutex);
    screens.push_front(Entry { std::move(key), thresholds });
    if (screens.size() > kScreensKept)
        screens.pop_back();
    return thresholds;
}

FramePatterns::FramePatterns() = default;
FramePatterns::~FramePatterns() = default;

void FramePatterns::setup(const FrameSetup& setup)
{
    m_setup = setup;
    m_scaler.setFlag(setup.scalingFlag);
    m_prepared.clear();
    m_replaced.clear();
    m_planeViews.clear();
    m_listTiles.clear();
    m_listViews.clear();
    m_listPlaneViews.clear();
    m_conversionFailed = false;
    for (auto& t : m_thresholds)
        t.reset();
    m_thresholdsTaken = false;
    m_baseWidth = m_baseHeight = 32;
    if (setup.colourMode >= 0 && setup.colourMode <= 2 && setup.levels[0] && setup.levelCount >= 2) {
        // The tiles repeat with the cell: its sides raised to multiples of 32.
        m_baseWidth = raster::tileBase(setup.levels[0][0].width);
        m_baseHeight = raster::tileBase(setup.levels[0][0].height);
    }
}

bool FramePatterns::thresholds()
{
    if (!m_thresholdsTaken) {
        m_thresholdsTaken = true;
        const FrameSetup& s = m_setup;
        if (s.colourMode >= 0 && s.colourMode <= 2 && s.levels[0] && s.levelCount >= 2)
            for (int p = 0; p < 3; ++p) {
                const raster::LevelBitmap* levels = s.levels[p] ? s.levels[p] : s.levels[0];
                // Planes sharing a table share its matrix.
                int q = 0;
                while (q < p && (s.levels[q] ? s.levels[q] : s.levels[0]) != levels)
                    ++q;
                m_thresholds[p] = q < p ? m_thresholds[q] : screenThresholds(levels, s.levelCount);
            }
    }
    return m_thresholds[0] && !m_thresholds[0]->empty();
}

const StripTarget::PatternView* FramePatterns::view(const PatternSource& s)
{
    if (!s.data || s.width == 0 || s.height == 0 || (s.components != 0 && s.components != 1 && s.components != 3))
        return nullptr;
    auto& slot = m_prepared[s.data];
    if (const Prepared* p = slot.get(); p && p->width == s.width && p->height == s.height
        && p->components == s.components && std::memcmp(p->transparent, s.transparent, 3) == 0)
        return p->drawable ? &p->view : nullptr;
    // Views handed out before stay valid until the next setup.
    if (slot)
        m_replaced.push_back(std::move(slot));
    auto p = std::make_unique<Prepared>();
    p->data = s.data, p->width = s.width, p->height = s.height, p->components = s.components;
    std::memcpy(p->transparent, s.transparent, 3);
    const int32_t mode = m_setup.colourMode;
    if (mode == 3 || mode == 4)
        p->drawable = prepareContone(s, *p);
    else if (mode >= 0 && mode <= 2 && s.components == 0)
        p->drawable = prepareHalftoned(s, *p);
    else if (mode >= 0 && mode <= 2 && thresholds())
        p->drawable = prepareColour(s, *p);
    slot = std::move(p);
    return slot->drawable ? &slot->view : nullptr;
}

const StripTarget::PatternView* FramePatterns::planeView(const PatternSource (&planes)[4])
{
    if (m_setup.colourMode != 1 && m_setup.colourMode != 2)
        return nullptr;
    std::array<const uint8_t*, 4> key {};
    for (int p = 0; p < 4; ++p)
        key[size_t(p)] = planes[p].components == 0 ? planes[p].data : nullptr;
    if (const auto it = m_planeViews.find(key); it != m_planeViews.end())
        return &it->second;
    StripTarget::PatternView combined;
    for (int p = 0; p < 4; ++p)
        if (key[size_t(p)])
            if (const StripTarget::PatternView* one = view(planes[p]))
                combined.planes[p] = one->planes[p];
    return &m_planeViews.emplace(key, combined).first->second;
}

bool FramePatterns::prepareHalftoned(const PatternSource& s, Prepared& p)
{
    if (s.width % 8 != 0)
        return false;
    const PatternFactors f = m_setup.factors;
    BitTile tile;
    if (unscaled(f)) {
        const TileSize size = raster::patternTileSize(m_baseWidth, m_baseHeight, s.width, s.height, f);
        tile = makeTile(p.planes[0], size.width, size.height);
        if (!raster::tilePattern(tile, s.data, s.width, s.height))
            return false;
    } else {
        // Whole patterns in a scratch bitmap of at most 64 x 64 (a larger pattern stands alone),
        // scaled by the factors keeping every inked pixel.
        const uint16_t sw = uint16_t(s.width <= 64 ? 64 / s.width * s.width : s.width);
        const uint16_t sh = uint16_t(s.height <= 64 ? 64 / s.height * s.height : s.height);
        std::vector<uint8_t> scratchStore;
        BitTile scratch = makeTile(scratchStore, sw, sh);
        if (!raster::tilePattern(scratch, s.data, s.width, s.height))
            return false;
        const uint16_t tw = uint16_t(float(scratch.width) * f.h), th = uint16_t(float(scratch.height) * f.v);
        if (tw == 0 || th == 0)
            return false;
        tile = makeTile(p.planes[0], tw, th);
        if (!m_scaler.scaleBilevel(scaleTile(scratch), scaleTile(tile), f.v, f.h))
            return false;
    }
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

void FramePatterns::scalePlanes(int pixelType, const uint8_t* const* planes, const PatternSource& s, BitTile* tiles,
    int tileCount)
{
    ScaleTile out[4];
    for (int p = 0; p < tileCount; ++p)
        out[p] = scaleTile(tiles[p]);
    // Matrix 0 serves black and single planes, 1 to 3 the planes C, M, Y.
    const auto matrix = [this](int p) { return m_thresholds[p] ? m_thresholds[p]->data() : nullptr; };
    const uint8_t* const thresholds[4] = { matrix(0), matrix(0), matrix(1), matrix(2) };
    m_scaler.scaleScreened(pixelType, planes, s.width, s.height, m_setup.factors.v, m_setup.factors.h, out, tileCount,
        thresholds, m_setup.levels[0][0].width, m_setup.levels[0][0].height);
}

bool FramePatterns::convertInks(const uint8_t* const (&cmy)[3], const PatternSource& s, bool fourInks,
    std::vector<uint8_t>& planes)
{
    // A conversion that fails stops the colour patterns of the frame.
    if (m_conversionFailed || !m_inks.convert(cmy, s.width, s.height, fourInks, planes)) {
        m_conversionFailed = true;
        return false;
    }
    return true;
}

bool FramePatterns::mappedInks(const PatternSource& s, std::vector<uint8_t>& store) const
{
    const int32_t mode = m_setup.colourMode;
    if (!m_setup.mapRgb || s.components != 3 || (mode != 1 && mode != 2 && mode != 4))
        return false;
    const size_t pixels = size_t(s.width) * s.height;
    store.assign(s.data, s.data + 3 * pixels);
    for (size_t k = 0; k < pixels; ++k) {
        uint8_t rgb[3];
        for (int q = 0; q < 3; ++q)
            rgb[q] = uint8_t(255 - store[size_t(q) * pixels + k]);
        // Transparent pixels keep their colour for the mask; black stays black as in solid fills.
        const bool transparent = rgb[0] == s.transparent[0] && rgb[1] == s.transparent[1] && rgb[2] == s.transparent[2];
        if (transparent || (rgb[0] | rgb[1] | rgb[2]) == 0)
            continue;
        m_setup.mapRgb(m_setup.mapContext, rgb);
        for (int q = 0; q < 3; ++q)
            store[size_t(q) * pixels + k] = uint8_t(255 - rgb[q]);
    }
    return true;
}

bool FramePatterns::prepareColour(const PatternSource& s, Prepared& p)
{
    const PatternFactors f = m_setup.factors;
    if (uint32_t(float(s.width) * f.h) == 0 || uint32_t(float(s.height) * f.v) == 0)
        return false;
    const size_t pixels = size_t(s.width) * s.height;
    const uint8_t* const c = s.data;
    const uint8_t* const given[3] = { c, s.components == 3 ? c + pixels : c, s.components == 3 ? c + 2 * pixels : c };
    // The inks drawn: the colours mapped as solid fills are; the mask keeps the given ones.
    std::vector<uint8_t> mappedStore;
    const bool mapped = mappedInks(s, mappedStore);
    const uint8_t* const colour[3] = { mapped ? mappedStore.data() : given[0], mapped ? mappedStore.data() + pixels : given[1],
        mapped ? mappedStore.data() + 2 * pixels : given[2] };
    const TileSize size = wholePatterns(raster::patternTileSize(m_baseWidth, m_baseHeight, s.width, s.height, f),
        uint32_t(float(s.width) * f.h), uint32_t(float(s.height) * f.v));
    const int32_t mode = m_setup.colourMode;
    std::vector<uint8_t> converted;
    BitTile tiles[4];
    if (mode == 0 || s.components == 1) {
        // One grey plane: the black plane of the mode (plane 0, all three, or K).
        const uint8_t* grey = c;
        if (s.components == 3) {
            if (!convertInks(colour, s, false, converted))
                return false;
            grey = converted.data();
        }
        tiles[0] = makeTile(p.planes[0], size.width, size.height);
        scalePlanes(1, &grey, s, tiles, 1);
        if (mode == 2)
            p.view.planes[3] = viewOf(tiles[0]);
        else
            for (int k = 0; k < (mode == 1 ? 3 : 1); ++k)
                p.view.planes[k] = viewOf(tiles[0]);
    } else if (mode == 1) {
        for (int k = 0; k < 3; ++k)
            tiles[k] = makeTile(p.planes[k], size.width, size.height);
        scalePlanes(0, colour, s, tiles, 3);
        for (int k = 0; k < 3; ++k)
            p.view.planes[k] = viewOf(tiles[k]);
    } else {
        // Four inks by the converter's ink generation.
        if (!convertInks(colour, s, true, converted))
            return false;
        const uint8_t* cmyk[4] = { converted.data(), converted.data() + pixels, converted.data() + 2 * pixels,
            converted.data() + 3 * pixels };
        for (int k = 0; k < 4; ++k)
            tiles[k] = makeTile(p.planes[k], size.width, size.height);
        scalePlanes(5, cmyk, s, tiles, 4);
        for (int k = 0; k < 4; ++k)
            p.view.planes[k] = viewOf(tiles[k]);
    }
    BitTile mask = makeTile(p.mask, size.width, size.height);
    if (s.components == 3)
        raster::buildColourPatternMask(mask, given, s.width, s.height, s.transparent, f);
    else
        raster::buildPatternMask(mask, c, s.width, s.height, s.transparent[0], f);
    p.view.mask = viewOf(mask);
    return true;
}

bool FramePatterns::prepareContone(const PatternSource& source, Prepared& p)
{
    const PatternFactors f = m_setup.factors;
    // One-bit patterns are scaled as whole patterns of up to 64 x 64, as on one-bit outputs.
    PatternSource s = source;
    std::vector<uint8_t> scratchStore;
    if (s.components == 0 && !unscaled(f)) {
        if (s.width % 8 != 0)
            return false;
        BitTile scratch = makeTile(scratchStore, uint16_t(s.width <= 64 ? 64 / s.width * s.width : s.width),
            uint16_t(s.height <= 64 ? 64 / s.height * s.height : s.height));
        if (!raster::tilePattern(scratch, s.data, s.width, s.height))
            return false;
        s.data = scratch.data, s.width = scratch.width, s.height = scratch.height;
    }
    const uint32_t sw = uint32_t(float(s.width) * f.h), sh = uint32_t(float(s.height) * f.v);
    if (sw == 0 || sh == 0 || sw > 65535 || sh > 65535 || (s.components == 0 && s.width % 8 != 0))
        return false;
    const bool rgb = m_setup.colourMode == 4;
    const size_t pixels = size_t(s.width) * s.height;
    std::vector<uint8_t> mappedStore;
    const uint8_t* const inks = mappedInks(s, mappedStore) ? mappedStore.data() : s.data;
    const int bytes = rgb ? 3 : 1;
    p.contone.assign(size_t(sw) * sh * size_t(bytes), 0);
    BitTile mask = makeTile(p.mask, uint16_t(sw), uint16_t(sh));
    for (uint32_t i = 0; i < sh; ++i) {
        const uint32_t y = std::min<uint32_t>(uint32_t(float(i) / f.v), s.height - 1u);
        for (uint32_t x = 0; x < sw; ++x) {
            const uint32_t sx = std::min<uint32_t>(uint32_t(float(x) / f.h), s.width - 1u);
            const size_t k = size_t(y) * s.width + sx;
            uint8_t ink[3] {};
            bool opaque = true;
            if (s.components == 0) {
                opaque = (s.data[size_t(y) * (s.width / 8u) + sx / 8] >> (7 - sx % 8)) & 1;
                ink[0] = ink[1] = ink[2] = 255;
            } else if (s.components == 1) {
                opaque = s.data[k] != s.transparent[0];
                ink[0] = ink[1] = ink[2] = s.data[k];
            } else {
                for (int q = 0; q < 3; ++q)
                    ink[q] = s.data[size_t(q) * pixels + k];
                opaque = ink[0] != uint8_t(255 - s.transparent[0]) || ink[1] != uint8_t(255 - s.transparent[1])
                    || ink[2] != uint8_t(255 - s.transparent[2]);
                for (int q = 0; q < 3; ++q)
                    ink[q] = inks[size_t(q) * pixels + k];
            }
            if (!opaque)
                continue;
            mask.data[size_t(i) * mask.bytesPerRow + x / 8] |= uint8_t(0x80u >> (x % 8));
            uint8_t* out = p.contone.data() + (size_t(i) * sw + x) * size_t(bytes);
            if (rgb)
                for (int q = 0; q < 3; ++q)
                    out[q] = uint8_t(255 - ink[q]);
            else
                out[0] = uint8_t(255 - greyInk(ink[0], ink[1], ink[2]));
        }
    }
    p.view.mask = viewOf(mask);
    p.view.contone = p.contone.data();
    p.view.contoneWidth = int32_t(sw), p.view.contoneHeight = int32_t(sh);
    p.view.contoneBytesPerRow = int32_t(sw) * bytes;
    p.view.contoneChannels = bytes;
    return true;
}

} // namespace qz::patterns

namespace qz::patterns {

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
    // The list scales one-bit patterns as whole patterns of its 64 x 64 scratch.
    return unscaled(m_setup.factors) || (s.width <= 64 && s.height <= 64);
}

const StripTarget::PatternView* FramePatterns::listView(int32_t entry, const PatternSource& s)
{
    const int32_t mode = m_setup.colourMode;
    if (entry < 0 || size_t(entry) >= m_listTiles.size() || !s.data || s.width == 0 || s.height == 0)
        return nullptr;
    // One-bit patterns the list does not prepare: as the kernel prepares them.
    if (s.components == 0 && (mode == 3 || mode == 4 || !halftonedFromList(s)))
        return view(s);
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
        // 3, list 3 alone for one-component and one-bit patterns (black).
        const bool black = s.components != 3;
        int first = 0, last = 0; // the output's planes the pattern inks
        if (mode == 0) {
            p.view.planes[0] = tile(e.planes[3]);
        } else if (mode == 2 && black) {
            p.view.planes[3] = tile(e.planes[3]);
            first = last = 3;
        } else {
            last = mode == 1 ? 2 : 3;
            for (int k = 0; k <= last; ++k)
                p.view.planes[k] = tile(s.components == 1 ? e.planes[3] : e.planes[k]);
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
    std::array<int32_t, 4> key {};
    for (int p = 0; p < 4; ++p)
        key[size_t(p)] = planes[p].components == 0 && planes[p].data ? entries[p] : -1;
    if (const auto it = m_listPlaneViews.find(key); it != m_listPlaneViews.end())
        return &it->second;
    StripTarget::PatternView combined;
    for (int p = 0; p < 4; ++p) {
        const int32_t entry = key[size_t(p)];
        if (entry < 0 || size_t(entry) >= m_listTiles.size())
            continue;
        if (!halftonedFromList(planes[p])) {
            if (const StripTarget::PatternView* one = view(planes[p]))
                combined.planes[p] = one->planes[p];
            continue;
        }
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
            if (!opaque)
                continue;
            mask.data[size_t(i) * mask.bytesPerRow + x / 8] |= uint8_t(0x80u >> (x % 8));
            const uint8_t* in = from.data.data() + k * size_t(inBytes);
            uint8_t* out = p.contone.data() + (size_t(i) * sw + x) * size_t(bytes);
            if (rgb)
                for (int q = 0; q < 3; ++q)
                    out[q] = in[inBytes == 3 ? q : 0];
            else
                out[0] = inBytes == 3 ? uint8_t(255 - raster::darknessOf(in[0], in[1], in[2])) : in[0];
        }
    }
    p.view.mask = viewOf(mask);
    p.view.contone = p.contone.data();
    p.view.contoneWidth = int32_t(sw), p.view.contoneHeight = int32_t(sh);
    p.view.contoneBytesPerRow = int32_t(sw) * bytes;
    p.view.contoneChannels = bytes;
    return true;
}

} // namespace qz::patterns
