#include "rasterizer/ElementSource.h"

#include "image/QZ_C_Merger.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <cstring>
#include <numeric>

namespace qz::raster {

namespace {

// 32 x 4 pixels: one 16-byte entry.
uint8_t gSolidRows[16]
    = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
uint8_t gClearRows[16] = {};

Bitmap1b attached(uint8_t* rows)
{
    Bitmap1b b;
    b.attach(32, 4, rows);
    return b;
}

// The pattern description handed to the merge component: planes none, one plane, no lines,
// pixels or bytes, one bit, bilevel unless a source sets it.
struct PatternDescription {
    uint8_t* planes[4] {};
    uint8_t planeCount { 1 };
    int32_t lines { 0 }, pixelsPerLine { 0 }, bytesPerLine { 0 };
    uint8_t bits { 1 };
    uint8_t format { FormatBilevel };
};

// Tiles `tiles` of the rasterizer (indexes into its tiles and areas) as one pattern of `format`.
// The pattern has one size for all its planes: tiles of other sizes are repeated across and down
// to the least common multiple of the widths and of the heights, each in its own tile area (a
// tile repeated so paints the same pixels). An empty tile, or repeated tiles that do not fit
// their areas, leave the description empty, which the merge component refuses.
void describeTiles(PatternDescription& d, Rasterizer& r, const int* tiles, int count, uint8_t format)
{
    uint64_t width = 1, height = 1;
    bool sameSize = true;
    for (int k = 0; k < count; ++k) {
        const PatternTile& t = r.patternTile(tiles[k]);
        const PatternTile& first = r.patternTile(tiles[0]);
        if (!t.data || t.width == 0 || t.height == 0 || t.bytesPerRow != t.width / 8u || t.width % 32 != 0)
            return;
        sameSize = sameSize && t.width == first.width && t.height == first.height;
        width = std::lcm(width, uint64_t(t.width));
        height = std::lcm(height, uint64_t(t.height));
    }
    const uint64_t rowBytes = width / 8;
    if (!sameSize) {
        if (rowBytes * height > uint64_t(Rasterizer::kTileAreaBytes))
            return;
        for (int k = 0; k < count; ++k) {
            PatternTile& t = r.patternTile(tiles[k]);
            if (t.width == width && t.height == height)
                continue;
            // The tile may lie in the area it is repeated into: repeated from a copy.
            uint8_t own[Rasterizer::kTileAreaBytes];
            const size_t ownRowBytes = t.bytesPerRow;
            std::memcpy(own, t.data, ownRowBytes * t.height);
            uint8_t* area = r.tileArea(tiles[k]);
            for (uint64_t y = 0; y < height; ++y)
                for (uint64_t x = 0; x < rowBytes; x += ownRowBytes)
                    std::memcpy(area + y * rowBytes + x, own + (y % t.height) * ownRowBytes, ownRowBytes);
            t = PatternTile { uint16_t(height), uint16_t(width), uint16_t(rowBytes), area };
        }
    }
    for (int k = 0; k < count; ++k)
        d.planes[k] = const_cast<uint8_t*>(r.patternTile(tiles[k]).data);
    d.planeCount = uint8_t(count);
    const PatternTile& size = r.patternTile(tiles[0]);
    d.lines = size.height, d.pixelsPerLine = size.width, d.bytesPerLine = size.bytesPerRow;
    d.bits = 1;
    d.format = format;
}

// The raster of slot 0: its lines and pixels, `channels` bytes a pixel.
void describeRaster(PatternDescription& d, const ElementSourceSlot& slot, int channels)
{
    if (!slot.bitmap)
        return;
    d.planes[0] = slot.bitmap->data;
    d.planeCount = 1;
    d.lines = slot.bitmap->height, d.pixelsPerLine = slot.bitmap->width;
    d.bytesPerLine = channels * int32_t(slot.bitmap->width);
    d.bits = uint8_t(8 * channels);
    d.format = channels == 1 ? FormatGrey8 : FormatRGB24;
}

bool blackPlaneOnly(int32_t kind)
{
    return kind == kSourceGreyLevel || kind == kSourcePattern || kind == kSourcePatternBlack
        || kind == kSourceGreyRaster;
}

} // namespace

const Bitmap1b& solidBlackPattern()
{
    static const Bitmap1b solid = attached(gSolidRows);
    return solid;
}

const Bitmap1b& clearPattern()
{
    static const Bitmap1b clear = attached(gClearRows);
    return clear;
}

const PatternTile& buildPatternTile(Rasterizer& r, int k, const Bitmap1b* pattern)
{
    PatternTile& tile = r.patternTile(k);
    tile = PatternTile {};
    if (!pattern || !pattern->data || pattern->width == 0 || pattern->height == 0)
        return tile;
    uint8_t* area = r.tileArea(k);
    const uint32_t width = pattern->width;
    if (width % 8 == 0) {
        // A tile keeping fewer rows than the pattern has would repeat early.
        if (!expandPatternTile(pattern->data, pattern->width, pattern->height, area, Rasterizer::kTileAreaBytes, tile)
            || tile.height != pattern->height)
            tile = PatternTile {};
        return tile;
    }
    // Widths of part bytes: each row repeated bit by bit to lcm(width, 32) pixels.
    uint32_t a = width, b = 32;
    while (b) {
        const uint32_t t = a % b;
        a = b, b = t;
    }
    const uint32_t wide = width / a * 32, rowBytes = wide / 8;
    const uint32_t rows = pattern->height;
    if (rows > std::min<uint32_t>(64, uint32_t(Rasterizer::kTileAreaBytes) / rowBytes))
        return tile;
    std::memset(area, 0, size_t(rows) * rowBytes);
    for (uint32_t y = 0; y < rows; ++y)
        for (uint32_t x = 0; x < wide; ++x)
            if (pattern->pixel(uint16_t(y), uint16_t(x % width)))
                area[y * rowBytes + x / 8] |= uint8_t(0x80u >> (x & 7));
    tile = PatternTile { uint16_t(rows), uint16_t(wide), uint16_t(rowBytes), area };
    return tile;
}

int setElementTransparency(Rasterizer& r, const ElementAttributes& a)
{
    QZ_I_Merger* merger = r.mergeComponent();
    if (!merger)
        return 0;
    const uint8_t* c = a.transparentColour;
    switch (r.outputType()) {
    case 4:
        return merger->setTransparentColor(c[0], c[1], c[2]);
    case 3:
        return merger->setTransparentGrey(c[0]);
    default:
        break;
    }
    if (!a.maskPattern)
        return merger->setTransparentWhite();
    const PatternTile& mask = buildPatternTile(r, kMaskTile, a.maskPattern);
    return merger->setMask(
        const_cast<uint8_t*>(mask.data), mask.height, mask.width, mask.bytesPerRow, 1, FormatBilevel);
}

int selectElementSource(Rasterizer& r, const ElementAttributes& a, uint8_t transparencyKind)
{
    QZ_I_Merger* merger = r.mergeComponent();
    if (!merger)
        return 128;
    if ((hasTransparentColour(transparencyKind) ? setElementTransparency(r, a) : merger->setTransparentNone()) != 1)
        return 128;
    const auto finished = [](int result) { return result == 1 ? 0 : 128; };
    const ElementSourceSlot* slot = a.source;
    const int32_t kind = a.sourceKind;
    PatternDescription d;
    switch (r.outputType()) {
    case 0: {
        if (slot[0].bitmap == &solidBlackPattern())
            return finished(merger->setSourceBlack());
        static constexpr int kPlane[1] = { 0 };
        buildPatternTile(r, 0, slot[0].bitmap);
        describeTiles(d, r, kPlane, 1, FormatBilevel);
        break;
    }
    case 1: {
        static constexpr int kPlanes[3] = { 0, 1, 2 };
        for (int k = 0; k < 3; ++k)
            buildPatternTile(r, k, slot[k].bitmap);
        describeTiles(d, r, kPlanes, 3, Format3x1);
        break;
    }
    case 2: {
        buildPatternTile(r, 3, slot[3].bitmap);
        if (blackPlaneOnly(kind)) {
            static constexpr int kBlack[1] = { 3 };
            describeTiles(d, r, kBlack, 1, FormatBilevel);
            break;
        }
        static constexpr int kPlanes[4] = { 0, 1, 2, 3 };
        for (int k = 0; k < 3; ++k)
            buildPatternTile(r, k, slot[k].bitmap);
        describeTiles(d, r, kPlanes, 4, Format4x1);
        break;
    }
    case 3:
        if (kind == kSourceSolid || kind == kSourceGreyLevel || kind == kSourceSolidColour)
            return finished(merger->setSourceGrey(slot[0].colour[0]));
        if (kind == kSourceGreyRaster)
            describeRaster(d, slot[0], 1);
        break;
    case 4:
        if (kind == kSourceSolid || kind == kSourceSolidColour)
            return finished(merger->setSourceColor(slot[0].colour[0], slot[0].colour[1], slot[0].colour[2]));
        if (kind == kSourceGreyLevel)
            return finished(merger->setSourceGrey(slot[0].colour[0]));
        if (kind == kSourceGreyRaster)
            describeRaster(d, slot[0], 1);
        else if (kind == kSourceRgbRaster)
            describeRaster(d, slot[0], 3);
        break;
    default:
        break;
    }
    return finished(
        merger->setPattern(d.planes, d.planeCount, 0, 0, d.lines, d.pixelsPerLine, d.bytesPerLine, d.bits, d.format));
}

int selectStripElementSource(Rasterizer& r, StripTarget& target, const ElementFill* fill)
{
    ElementAttributes a;
    // The element's transparency kind (its fill's draw mode) picks the raster of a byte pattern.
    a.transparencyKind = fill ? fill->transparencyKind : 0;
    target.describeInk(a);
    // The element's own source kind: its fill's kind word. A pattern fill prepared as a raster of
    // the output's pixels is that raster (one-bit patterns on grey output; one-bit and grey
    // patterns on RGB output as grey rasters where their grey bytes hold their key, else RGB
    // ones), but a colour pattern keeps its kind on grey output, which the merger is not given.
    if (fill) {
        const int32_t painted = a.sourceKind;
        std::memcpy(&a.sourceKind, fill->record, sizeof a.sourceKind);
        const bool colourOnGrey = a.sourceKind == kSourceRgbRaster && r.outputType() == 3;
        if ((painted == kSourceGreyRaster && !colourOnGrey) || painted == kSourceRgbRaster)
            a.sourceKind = painted;
    }
    r.setMergeComponent(target.mergeComponent());
    const int result = selectElementSource(r, a, a.transparencyKind);
    // A refused source leaves the element to the strip's own painters: painting it through the
    // merger would use a stale source (the previous element's) or the refused one.
    target.restoreMergerInk(result == 128);
    return result;
}

} // namespace qz::raster
