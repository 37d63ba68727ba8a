// Tiled spans of the strip target against a per-pixel model: pixel (row, column) of the page
// takes bit (column mod width) of tile row (row mod height), ORed into what the line holds.
#include "rasterizer/StripTarget.h"

#include "rasterizer/ElementSource.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/Rasterizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using qz::raster::ClipRect;
using qz::raster::ColourSetup;
using qz::raster::ElementFill;
using qz::raster::Rasterizer;
using qz::raster::selectStripElementSource;
using qz::raster::StripTarget;

namespace {

// Fixed pseudo-random bytes.
struct Bytes {
    uint64_t state;
    uint8_t next()
    {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint8_t(state >> 56);
    }
    std::vector<uint8_t> take(size_t n)
    {
        std::vector<uint8_t> v(n);
        for (uint8_t& b : v)
            b = next();
        return v;
    }
};

struct TileData {
    int32_t width, height, bytesPerRow;
    std::vector<uint8_t> bits;
    TileData(int32_t w, int32_t h, uint64_t seed)
        : width(w)
        , height(h)
        , bytesPerRow((w + 7) / 8 + 1) // a spare byte: bits beyond the width must not show
        , bits(Bytes { seed }.take(size_t(bytesPerRow) * size_t(h)))
    {
    }
    StripTarget::Tile tile() const { return { bits.data(), width, height, bytesPerRow }; }
    bool at(int64_t row, int64_t column) const
    {
        const int64_t x = column % width, y = row % height;
        return (bits[size_t(y) * size_t(bytesPerRow) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
};

// A strip of `rows` lines from `firstRow`, lines exactly as long as the width (no padding, so
// a word stored past the end shows under AddressSanitizer), filled with noise.
struct Strip {
    int32_t width, lineBytes, firstRow, rows, planes;
    std::vector<std::vector<uint8_t>> bits;
    StripTarget target;
    Strip(int32_t w, int32_t first, int32_t r, int mode, uint64_t seed)
        : width(w)
        , lineBytes((w + 7) / 8)
        , firstRow(first)
        , rows(r)
        , planes(mode == 1 ? 3 : (mode == 2 ? 4 : 1))
    {
        StripTarget::Geometry g;
        g.colourMode = mode, g.width = w, g.lineBytes = lineBytes, g.firstRow = first, g.rows = r;
        Bytes noise { seed };
        for (int p = 0; p < planes; ++p)
            bits.push_back(noise.take(size_t(lineBytes) * size_t(r)));
        for (int p = 0; p < planes; ++p)
            g.planes[p] = bits[size_t(p)].data();
        EXPECT_TRUE(target.attach(g));
    }
    bool at(int p, int64_t row, int64_t column) const
    {
        return (bits[size_t(p)][size_t(row - firstRow) * size_t(lineBytes) + size_t(column / 8)] >> (7 - column % 8)) & 1;
    }
};

// Every pixel of the strip: the noise it held, ORed with the tile inside the painted rows and
// columns. Returns the first difference as text.
std::string difference(const Strip& before, const Strip& after, int p, const TileData& t, int64_t row0, int64_t row1,
    int64_t c0, int64_t c1)
{
    for (int64_t r = before.firstRow; r < before.firstRow + before.rows; ++r)
        for (int64_t c = 0; c < before.width; ++c) {
            const bool painted = r >= row0 && r <= row1 && c >= c0 && c <= c1;
            const bool want = before.at(p, r, c) || (painted && t.at(r, c));
            if (after.at(p, r, c) != want)
                return "plane " + std::to_string(p) + " row " + std::to_string(r) + " column " + std::to_string(c);
        }
    return {};
}

// A span (one row: row0 == row1) or a rectangle of rows row0 to row1, as the merger takes them.
struct Paint {
    int64_t row0, row1, column, count;
};

void merge(StripTarget& t, const Paint& paint)
{
    if (paint.row0 == paint.row1)
        t.mergeSpan(paint.row0, paint.column, paint.count);
    else
        t.mergeRect(paint.row0, paint.row1, paint.column, paint.count);
}

template <size_t N>
void mergeAll(StripTarget& t, const Paint (&paints)[N])
{
    for (const Paint& paint : paints)
        merge(t, paint);
}

// Attaches the target to a strip of `rows` lines from `firstRow` over the given planes.
::testing::AssertionResult attachStrip(StripTarget& t, int mode, int32_t width, int32_t lineBytes, int32_t firstRow,
    int32_t rows, const std::vector<uint8_t*>& planes)
{
    StripTarget::Geometry g;
    g.colourMode = mode, g.width = width, g.lineBytes = lineBytes, g.firstRow = firstRow, g.rows = rows;
    for (size_t p = 0; p < planes.size(); ++p)
        g.planes[p] = planes[p];
    if (!t.attach(g))
        return ::testing::AssertionFailure() << "the strip target refused the strip";
    return ::testing::AssertionSuccess();
}

std::vector<uint8_t*> planesOf(std::vector<std::vector<uint8_t>>& page)
{
    std::vector<uint8_t*> planes;
    for (std::vector<uint8_t>& plane : page)
        planes.push_back(plane.data());
    return planes;
}

// A rasterizer set up for colour mode `mode` without elements, its frame clipped to (0, 0) -
// (edge, edge), as the strip target's element fills take it.
struct FrameRasterizer {
    std::vector<uint64_t> memory = std::vector<uint64_t>(1 << 15);
    ColourSetup setup;
    Rasterizer r;
    ::testing::AssertionResult prepare(int mode, int32_t edge)
    {
        setup = ColourSetup { nullptr, mode, 100 };
        if (!r.prepare(memory.data(), memory.size() * 8, nullptr, 1, ClipRect { 0, 0, edge, edge }, 16, 1.0f, &setup))
            return ::testing::AssertionFailure() << "the rasterizer refused the frame";
        return ::testing::AssertionSuccess();
    }
};

} // namespace

TEST(StripTargetTiles, SpansOfEveryWidthOffsetAndLength)
{
    // 240 and 247: a span's 8-byte word ends on the line's last byte; 248: it would pass it.
    const int64_t starts[] = { 0, 1, 2, 3, 5, 7, 8, 9, 13, 15, 16, 17, 31, 57, 63, 64, 65, 70, 129, 240, 247, 248 };
    const int64_t lengths[] = { 1, 2, 3, 6, 7, 8, 9, 10, 15, 16, 17, 24, 57, 63, 64, 65, 71, 72, 73, 140, 300 };
    // Width 0: solid ink, no tile (the model's tile is all ones).
    for (int32_t width = 0; width <= 70; ++width)
        for (int32_t height : { 1, 5 }) {
            TileData tile(std::max(width, 1), height, uint64_t(width) * 131 + uint64_t(height));
            if (width == 0)
                std::fill(tile.bits.begin(), tile.bits.end(), uint8_t(0xFF));
            const StripTarget::Tile tiles[4] = { width ? tile.tile() : StripTarget::Tile {} };
            for (int64_t start : starts)
                for (int64_t length : lengths) {
                    // Rows far into the page and a strip width that ends inside a byte.
                    Strip before(301, 1000 + width, 2, 0, uint64_t(start * 1000 + length));
                    Strip after(301, 1000 + width, 2, 0, uint64_t(start * 1000 + length));
                    after.target.setInk(1, 0, { 0, 0, 0 });
                    after.target.setTiles(tiles);
                    const int64_t row = after.firstRow + length % 2;
                    after.target.mergeSpan(row, start, length);
                    const std::string d
                        = difference(before, after, 0, tile, row, row, start, std::min<int64_t>(start + length - 1, 300));
                    ASSERT_EQ(d, "") << "tile " << width << "x" << height << ", span " << start << "+" << length;
                }
        }
}

TEST(StripTargetTiles, RectanglesClippedToTheStrip)
{
    struct Row {
        int32_t width, height;
        int64_t row0, row1, column, count;
    };
    const Row rows[] = {
        { 16, 16, 95, 140, -20, 90 }, // above, across and below the strip; left of the line
        { 45, 7, 100, 107, 250, 200 }, // right of the line
        { 3, 11, 99, 99, 0, 301 },
        { 70, 70, 101, 106, 63, 129 },
        // Wider than the tiles that are widened: painted pixel by pixel.
        { 4001, 300, 100, 107, 3, 298 },
    };
    for (const Row& r : rows) {
        const TileData tile(r.width, r.height, uint64_t(r.width));
        const StripTarget::Tile tiles[4] = { tile.tile() };
        Strip before(301, 100, 8, 0, 7), after(301, 100, 8, 0, 7);
        after.target.setInk(1, 0, { 0, 0, 0 });
        after.target.setTiles(tiles);
        after.target.mergeRect(r.row0, r.row1, r.column, r.count);
        EXPECT_EQ(difference(before, after, 0, tile, r.row0, r.row1, std::max<int64_t>(r.column, 0), r.column + r.count - 1),
            "")
            << "tile " << r.width << "x" << r.height;
    }
}

// More tiles than are kept widened, in turn on four planes, one of them rewritten in place
// between uses: each span takes the tile as it is when painted.
TEST(StripTargetTiles, TilesTakenInTurnAndRewrittenInPlace)
{
    std::vector<TileData> tiles;
    for (int k = 0; k < 13; ++k)
        tiles.emplace_back(5 + 3 * k, 1 + k % 4, uint64_t(k + 1));
    Strip before(200, 0, 40, 2, 11), after(200, 0, 40, 2, 11);
    std::vector<std::vector<uint8_t>> expected = before.bits;
    for (int round = 0; round < 40; ++round) {
        // Round 20 takes round 19's tiles again, the one of plane 0 rewritten in the meantime.
        const int pick = round == 20 ? 19 : round;
        auto tileOf = [&](int p) -> TileData& { return tiles[size_t((pick * 5 + p * 3) % 13)]; };
        if (round == 20) {
            const std::vector<uint8_t> other = Bytes { 99 }.take(tileOf(0).bits.size());
            std::copy(other.begin(), other.end(), tileOf(0).bits.begin());
        }
        StripTarget::Tile set[4];
        for (int p = 0; p < 4; ++p)
            set[p] = tileOf(p).tile();
        after.target.setInk(15, 0, { 0, 0, 0 });
        after.target.setTiles(set);
        const int64_t column = round * 3, count = 20 + round;
        after.target.mergeSpan(round, column, count);
        for (int p = 0; p < 4; ++p)
            for (int64_t c = column; c < std::min<int64_t>(column + count, 200); ++c)
                if (tileOf(p).at(round, c))
                    expected[size_t(p)][size_t(round) * 25 + size_t(c / 8)] |= uint8_t(0x80u >> (c % 8));
    }
    for (int p = 0; p < 4; ++p)
        EXPECT_EQ(after.bits[size_t(p)], expected[size_t(p)]) << "plane " << p;
}

namespace {

// Opaque patterns against the model: inside the painted rows and columns, under a set bit of the
// mask, plane p takes the bit of its tile (paper without one); every other pixel keeps its noise.
std::string replaced(const Strip& before, const Strip& after, const TileData& mask, const TileData* const (&tiles)[4],
    int64_t row0, int64_t row1, int64_t c0, int64_t c1)
{
    for (int p = 0; p < before.planes; ++p)
        for (int64_t r = before.firstRow; r < before.firstRow + before.rows; ++r)
            for (int64_t c = 0; c < before.width; ++c) {
                bool want = before.at(p, r, c);
                if (r >= row0 && r <= row1 && c >= c0 && c <= c1 && mask.at(r, c))
                    want = tiles[p] && tiles[p]->at(r, c);
                if (after.at(p, r, c) != want)
                    return "plane " + std::to_string(p) + " row " + std::to_string(r) + " column " + std::to_string(c);
            }
    return {};
}

StripTarget::PatternView viewOf(const TileData& mask, const TileData* const (&tiles)[4])
{
    StripTarget::PatternView view;
    for (int p = 0; p < 4; ++p)
        if (tiles[p])
            view.planes[p] = tiles[p]->tile();
    view.mask = mask.tile();
    return view;
}

} // namespace

// Tile and mask widths that are and are not whole bytes, spans starting and ending inside a
// byte, on four planes: two sharing a tile, one with a tile of another width, one without.
TEST(StripTargetPatterns, ReplacedUnderTheMaskForEveryWidthAndOffset)
{
    const int64_t starts[] = { 0, 1, 3, 7, 8, 9, 15, 17, 63, 64, 65, 129 };
    const int64_t lengths[] = { 1, 2, 7, 8, 9, 15, 17, 63, 64, 65, 72, 73, 140, 300 };
    // Width 8 all ones: the mask of an opaque screened ink.
    for (int32_t maskWidth : { 8, 1, 3, 13, 24, 67 })
        for (int32_t width = 1; width <= 70; width += width < 17 ? 1 : 7) {
            TileData mask(maskWidth, 3, uint64_t(maskWidth) * 7 + 1);
            if (maskWidth == 8)
                std::fill(mask.bits.begin(), mask.bits.end(), uint8_t(0xFF));
            const TileData tile(width, 5, uint64_t(width) * 131), other(width * 2 + 1, 2, uint64_t(width) + 5);
            const TileData* const tiles[4] = { &tile, nullptr, &other, &tile };
            const StripTarget::PatternView view = viewOf(mask, tiles);
            for (int64_t start : starts)
                for (int64_t length : lengths) {
                    Strip before(301, 1000 + width, 2, 2, uint64_t(start * 1000 + length));
                    Strip after(301, 1000 + width, 2, 2, uint64_t(start * 1000 + length));
                    after.target.setPattern(view);
                    const int64_t row = after.firstRow + length % 2;
                    after.target.mergeSpan(row, start, length);
                    ASSERT_EQ(replaced(before, after, mask, tiles, row, row, start, std::min<int64_t>(start + length - 1, 300)), "")
                        << "mask width " << maskWidth << ", tile " << width << ", span " << start << "+" << length;
                }
        }
}

// One plane under an opaque ink (a mask of whole bytes of set bits), whose spans take their own
// short way: the tile replaces every column of the span, paper where there is no tile, whatever
// planes the ink named before; rows one after another, down and then up again.
TEST(StripTargetPatterns, OnePlaneOpaqueSpansForEveryWidthAndOffset)
{
    const int64_t starts[] = { 0, 1, 3, 7, 8, 9, 15, 17, 63, 64, 65, 129, 240, 247, 248, 290 };
    const int64_t lengths[] = { 1, 2, 7, 8, 9, 15, 17, 63, 64, 65, 72, 73, 140, 300 };
    TileData mask(8, 2, 1);
    std::fill(mask.bits.begin(), mask.bits.end(), uint8_t(0xFF));
    for (int32_t width = 0; width <= 70; width += width < 17 ? 1 : 7)
        for (uint8_t planes : { uint8_t(0), uint8_t(1) }) {
            const TileData tile(std::max(width, 1), 1 + width % 5, uint64_t(width) * 17 + 3);
            const TileData* const tiles[4] = { width ? &tile : nullptr };
            const StripTarget::PatternView view = viewOf(mask, tiles);
            for (int64_t start : starts)
                for (int64_t length : lengths) {
                    Strip before(301, 500 + width, 6, 0, uint64_t(start * 1000 + length));
                    Strip after(301, 500 + width, 6, 0, uint64_t(start * 1000 + length));
                    after.target.setInk(planes, 0, { 0, 0, 0 });
                    after.target.setPattern(view);
                    for (int64_t row : { 1, 2, 3, 4, 2, 1 })
                        after.target.mergeSpan(after.firstRow + row, start, length);
                    ASSERT_EQ(replaced(before, after, mask, tiles, after.firstRow + 1, after.firstRow + 4, start,
                                  std::min<int64_t>(start + length - 1, 300)),
                        "")
                        << "tile " << width << ", ink planes " << int(planes) << ", span " << start << "+" << length;
                }
        }
}

// Rectangles and spans in any row order (the phases kept from span to span must follow), one
// plane's tile and a mask too wide to widen, painted pixel by pixel.
TEST(StripTargetPatterns, RowsInAnyOrderAndTilesTooWideToWiden)
{
    struct Case {
        int32_t maskWidth, tileWidth, tileHeight;
    };
    const Case cases[] = { { 8, 12, 7 }, { 5, 20, 3 }, { 8, 4001, 300 }, { 4001, 9, 300 } };
    for (const Case& k : cases) {
        TileData mask(k.maskWidth, k.maskWidth == 8 ? 1 : 300, 3);
        if (k.maskWidth == 8)
            std::fill(mask.bits.begin(), mask.bits.end(), uint8_t(0xFF));
        const TileData tile(k.tileWidth, k.tileHeight, 4);
        const TileData* const tiles[4] = { &tile };
        const StripTarget::PatternView view = viewOf(mask, tiles);
        Strip before(301, 100, 12, 0, 9), after(301, 100, 12, 0, 9);
        Strip expected(301, 100, 12, 0, 9);
        after.target.setPattern(view);
        after.target.mergeRect(95, 103, 5, 250);
        // Rows going up and down, spans overlapping and far apart.
        const int64_t spans[][3] = { { 105, 3, 90 }, { 104, 40, 200 }, { 106, 250, 60 }, { 111, 0, 301 }, { 104, 130, 9 } };
        for (const auto& s : spans)
            after.target.mergeSpan(s[0], s[1], s[2]);
        // The model painted in the same order, span by span.
        auto paint = [&](int64_t row0, int64_t row1, int64_t c0, int64_t c1) {
            for (int64_t r = std::max<int64_t>(row0, 100); r <= std::min<int64_t>(row1, 111); ++r)
                for (int64_t c = c0; c <= std::min<int64_t>(c1, 300); ++c)
                    if (mask.at(r, c)) {
                        uint8_t& b = expected.bits[0][size_t(r - 100) * 38 + size_t(c / 8)];
                        const uint8_t bit = uint8_t(0x80u >> (c % 8));
                        b = uint8_t(tile.at(r, c) ? b | bit : b & ~bit);
                    }
        };
        paint(95, 103, 5, 254);
        for (const auto& s : spans)
            paint(s[0], s[0], s[1], s[1] + s[2] - 1);
        EXPECT_EQ(after.bits[0], expected.bits[0]) << "mask width " << k.maskWidth << ", tile " << k.tileWidth;
    }
}

// Grey and RGB strips: under the mask a pixel takes the contone pattern's value, in the page's
// phase; spans starting anywhere in the pattern.
TEST(StripTargetPatterns, ContoneUnderTheMask)
{
    for (int mode : { 3, 4 }) {
        const int channels = mode == 3 ? 1 : 3;
        const int32_t width = 301, cw = 7, ch = 3;
        const TileData mask(11, 2, 21);
        const std::vector<uint8_t> contone = Bytes { 5 }.take(size_t(cw * channels) * ch);
        StripTarget::PatternView view;
        view.mask = mask.tile();
        view.contone = contone.data(), view.contoneWidth = cw, view.contoneHeight = ch;
        view.contoneBytesPerRow = cw * channels, view.contoneChannels = channels;
        std::vector<uint8_t> line = Bytes { 6 }.take(size_t(width * channels) * 2), expected = line;
        StripTarget target;
        StripTarget::Geometry g;
        g.colourMode = mode, g.width = width, g.lineBytes = width * channels, g.firstRow = 50, g.rows = 2;
        g.planes[0] = line.data();
        ASSERT_TRUE(target.attach(g));
        target.setPattern(view);
        const int64_t spans[][3] = { { 50, 0, 301 }, { 51, 13, 100 }, { 51, 290, 40 } };
        for (const auto& s : spans) {
            target.mergeSpan(s[0], s[1], s[2]);
            for (int64_t c = s[1]; c < std::min<int64_t>(s[1] + s[2], width); ++c)
                if (mask.at(s[0], c))
                    for (int k = 0; k < channels; ++k)
                        expected[size_t((s[0] - 50) * width + c) * size_t(channels) + size_t(k)]
                            = contone[size_t(s[0] % ch) * size_t(cw * channels) + size_t(c % cw) * size_t(channels) + size_t(k)];
        }
        EXPECT_EQ(line, expected) << "mode " << mode;
    }
}

// Spans and rectangles gathered between beginUnion and endUnion paint what they paint one by
// one, for every kind of ink over noise: in a row spans that touch, overlap, lie apart (by one
// pixel too) and one that bridges a painted and a held span; columns and rows past the strip,
// an empty span, rows out of order and a rectangle across the strip. A stroke's spans and
// rectangles (StrokeSpans) gather alike and paint straight to the strip outside a union.
TEST(StripTargetUnion, GatheredSpansPaintAsEachAlone)
{
    struct Ink {
        const char* name;
        int mode;
        int kind; // 0 solid, 1 tiled, 2 opaque pattern (mask of set bits), 3 pattern under a mask, 4 contone
    };
    const Ink inks[] = {
        { "bilevel solid", 0, 0 }, { "bilevel tiled", 0, 1 }, { "bilevel opaque", 0, 2 }, { "bilevel masked", 0, 3 },
        { "CMYK tiled", 2, 1 }, { "CMYK opaque", 2, 2 }, { "grey tiled", 3, 1 }, { "grey contone", 3, 4 },
        { "RGB solid", 4, 0 }, { "RGB contone", 4, 4 },
    };
    struct Op {
        int64_t row0, row1, column, count;
    };
    const Op ops[] = {
        { 12, 12, 5, 10 }, { 12, 12, 15, 4 }, { 12, 12, 40, 5 }, { 12, 12, 0, 8 }, { 11, 11, 290, 30 }, { 11, 11, -10, 15 },
        { 9, 9, 0, 10 }, { 20, 20, 0, 10 }, { 13, 13, 100, 1 }, { 13, 13, 102, 3 }, { 15, 15, 60, 0 }, { 14, 14, 70, 10 }, { 14, 14, 90, 10 },
        { 14, 14, 78, 14 }, { 8, 22, 50, 20 }, { 19, 19, 200, 101 }, { 10, 10, 299, 2 }, { 12, 12, 44, 100 },
    };
    TileData fullMask(8, 1, 1);
    std::fill(fullMask.bits.begin(), fullMask.bits.end(), uint8_t(0xFF));
    const TileData mask(13, 3, 2), tile(21, 5, 3), other(6, 2, 4);
    const std::vector<uint8_t> contone = Bytes { 5 }.take(size_t(7 * 3) * 3);
    for (const Ink& ink : inks) {
        const int32_t width = 301, rows = 10, first = 10;
        const int channels = ink.mode == 3 ? 1 : (ink.mode == 4 ? 3 : 0);
        const int planes = ink.mode == 2 ? 4 : 1;
        const int32_t lineBytes = channels ? width * channels : (width + 7) / 8;
        std::vector<uint8_t> one[4], all[4], stroke[4];
        StripTarget::Geometry g;
        g.colourMode = ink.mode, g.width = width, g.lineBytes = lineBytes, g.firstRow = first, g.rows = rows;
        StripTarget::Geometry h = g, k = g;
        for (int p = 0; p < planes; ++p) {
            one[p] = all[p] = stroke[p] = Bytes { uint64_t(p + 7) }.take(size_t(lineBytes) * rows);
            g.planes[p] = one[p].data(), h.planes[p] = all[p].data(), k.planes[p] = stroke[p].data();
        }
        StripTarget alone, gathered, stroked;
        ASSERT_TRUE(alone.attach(g));
        ASSERT_TRUE(gathered.attach(h));
        ASSERT_TRUE(stroked.attach(k));
        StripTarget::PatternView view;
        view.mask = (ink.kind == 2 ? fullMask : mask).tile();
        view.planes[0] = tile.tile(), view.planes[2] = other.tile(), view.planes[3] = tile.tile();
        view.contone = contone.data(), view.contoneWidth = 7, view.contoneHeight = 3;
        view.contoneBytesPerRow = 7 * channels, view.contoneChannels = channels;
        const StripTarget::Tile tiles[4] = { tile.tile(), other.tile(), StripTarget::Tile {}, tile.tile() };
        for (StripTarget* t : { &alone, &gathered, &stroked }) {
            t->setInk(ink.mode == 2 ? 15 : 1, 40, { 10, 20, 30 });
            if (ink.kind == 1)
                t->setTiles(tiles);
            if (ink.kind >= 2)
                t->setPattern(view);
        }
        gathered.beginUnion();
        for (const Op& op : ops)
            for (StripTarget* t : { &alone, &gathered })
                if (op.row0 == op.row1)
                    t->mergeSpan(op.row0, op.column, op.count);
                else
                    t->mergeRect(op.row0, op.row1, op.column, op.count);
        gathered.endUnion();
        stroked.beginUnion();
        {
            StripTarget::StrokeSpans spans(stroked);
            for (const Op& op : ops) {
                if (op.row0 == op.row1) {
                    spans.mergeSpan(op.row0, op.column, op.count);
                } else {
                    spans.mergeRect(op.row0, op.row1, op.column, op.count);
                }
            }
        }
        stroked.endUnion();
        for (int p = 0; p < planes; ++p) {
            EXPECT_EQ(all[p], one[p]) << ink.name << ", plane " << p;
            EXPECT_EQ(stroke[p], one[p]) << ink.name << ", plane " << p << ", stroke spans";
        }
        // Painting after endUnion goes straight to the strip again.
        alone.mergeSpan(15, 3, 30);
        gathered.mergeSpan(15, 3, 30);
        StripTarget::StrokeSpans(stroked).mergeSpan(15, 3, 30);
        alone.mergeRect(16, 17, 40, 9);
        gathered.mergeRect(16, 17, 40, 9);
        StripTarget::StrokeSpans(stroked).mergeRect(16, 17, 40, 9);
        EXPECT_EQ(all[0], one[0]) << ink.name << " after the union";
        EXPECT_EQ(stroke[0], one[0]) << ink.name << " after the union, stroke spans";
    }
}

namespace {

// The inks of the window and span-routine cases: one colour mode and how its pixels are inked.
struct WindowInk {
    const char* name;
    int mode;
    int kind; // 0 solid, 1 tiled, 2 opaque pattern (mask of set bits), 3 pattern under a mask, 4 contone
    uint8_t planeMask;
};

// A strip of noise in one mode with its own target, painted through the ink of a row.
struct InkedStrip {
    static constexpr int32_t kWidth = 301, kRows = 10, kFirst = 10;
    int mode;
    int planes;
    int channels;
    int32_t lineBytes;
    std::vector<uint8_t> bits[4];
    StripTarget target;
    TileData fullMask { 8, 1, 1 }, mask { 13, 3, 2 }, tile { 21, 5, 3 }, other { 6, 2, 4 };
    std::vector<uint8_t> contone = Bytes { 5 }.take(size_t(7 * 3) * 3);
    StripTarget::PatternView view;
    StripTarget::Tile tiles[4];

    explicit InkedStrip(int m)
        : mode(m)
        , planes(m == 1 ? 3 : (m == 2 ? 4 : 1))
        , channels(m == 3 ? 1 : (m == 4 ? 3 : 0))
        , lineBytes(channels ? kWidth * channels : (kWidth + 7) / 8)
    {
        for (int p = 0; p < planes; ++p)
            bits[p] = Bytes { uint64_t(p + 7) }.take(size_t(lineBytes) * kRows);
        std::fill(fullMask.bits.begin(), fullMask.bits.end(), uint8_t(0xFF));
        view.planes[0] = tile.tile(), view.planes[2] = other.tile(), view.planes[3] = tile.tile();
        view.contone = contone.data(), view.contoneWidth = 7, view.contoneHeight = 3;
        view.contoneBytesPerRow = 7 * channels, view.contoneChannels = channels;
        tiles[0] = tile.tile(), tiles[1] = other.tile(), tiles[3] = tile.tile();
    }
    bool attach()
    {
        StripTarget::Geometry g;
        g.colourMode = mode, g.width = kWidth, g.lineBytes = lineBytes, g.firstRow = kFirst, g.rows = kRows;
        for (int p = 0; p < planes; ++p)
            g.planes[p] = bits[p].data();
        return target.attach(g);
    }
    void ink(const WindowInk& k)
    {
        target.setInk(k.planeMask, 40, { 10, 20, 30 });
        if (k.kind == 1)
            target.setTiles(tiles);
        if (k.kind >= 2) {
            view.mask = (k.kind == 2 ? fullMask : mask).tile();
            target.setPattern(view);
        }
    }
    // Pixel (row, column) of plane or channel p: a bit of the one-bit planes, a byte of the others.
    int at(int p, int64_t row, int64_t column) const
    {
        const size_t line = size_t(row - kFirst) * size_t(lineBytes);
        if (channels)
            return bits[0][line + size_t(column) * size_t(channels) + size_t(p)];
        return (bits[p][line + size_t(column / 8)] >> (7 - column % 8)) & 1;
    }
    int values() const { return channels ? channels : planes; }
};

constexpr WindowInk kWindowInks[] = {
    { "bilevel solid", 0, 0, 1 },
    { "bilevel ink off plane 0", 0, 0, 2 },
    { "bilevel tiled", 0, 1, 1 },
    { "bilevel opaque", 0, 2, 1 },
    { "bilevel masked", 0, 3, 1 },
    { "CMY solid", 1, 0, 5 },
    { "CMYK tiled", 2, 1, 15 },
    { "CMYK opaque", 2, 2, 15 },
    { "grey tiled", 3, 1, 1 },
    { "grey contone", 3, 4, 1 },
    { "RGB solid", 4, 0, 1 },
    { "RGB contone", 4, 4, 1 },
};

struct SpanOp {
    int64_t row0, row1, column, count;
};
// Spans that touch, overlap and lie apart in a row, past both ends of the line, an empty span,
// rows out of the strip and rectangles across it.
constexpr SpanOp kWindowOps[]
    = { { 12, 12, 5, 10 }, { 12, 12, 15, 4 }, { 12, 12, 40, 5 }, { 12, 12, 0, 8 }, { 11, 11, 290, 30 },
          { 11, 11, -10, 15 }, { 9, 9, 0, 10 }, { 20, 20, 0, 10 }, { 13, 13, 100, 1 }, { 13, 13, 102, 3 },
          { 15, 15, 60, 0 }, { 14, 14, 70, 10 }, { 14, 14, 90, 10 }, { 14, 14, 78, 14 }, { 8, 22, 50, 20 },
          { 19, 19, 200, 101 }, { 10, 10, 299, 2 }, { 12, 12, 44, 100 }, { 16, 18, -5, 400 }, { 17, 17, 130, 64 } };

void paint(StripTarget& t, const SpanOp& op)
{
    if (op.row0 == op.row1)
        t.mergeSpan(op.row0, op.column, op.count);
    else
        t.mergeRect(op.row0, op.row1, op.column, op.count);
}

} // namespace

// A window keeps spans and rectangles to its rows and columns: the strip painted under it is the
// strip painted without it inside the window and the strip as it was outside, for every kind of
// ink, several raster operations, spans painted directly and gathered in a union, and windows
// inside the strip, reaching past it, empty, set before the strip is attached (a window lasts
// across strips) and cleared again.
TEST(StripTargetWindow, PaintsTheStripUnpaintedOnlyInsideIt)
{
    struct Window {
        const char* name;
        int64_t row0, row1, column0, column1;
        bool beforeAttach, cleared;
    };
    const Window windows[] = {
        { "inside", 12, 16, 7, 150, false, false },
        { "one pixel", 14, 14, 80, 80, false, false },
        { "past the strip", 0, 13, 120, 1000, false, false },
        { "beyond the page", -100, 1000, -100, 1000, false, false },
        { "empty rows", 15, 14, 0, 300, false, false },
        { "empty columns", 10, 19, 60, 59, false, false },
        { "below the strip", 20, 30, 0, 300, false, false },
        { "set before attach", 11, 17, 95, 210, true, false },
        { "set and cleared", 12, 13, 10, 20, false, true },
    };
    const uint8_t operations[] = { 12, 8, 6, 3 };
    for (const WindowInk& ink : kWindowInks)
        for (uint8_t rop : operations)
            for (bool gathered : { false, true }) {
                // A union paints each gathered span once: only where painting again changes
                // nothing do the spans and the union agree, windowed or not.
                if (gathered && rop != 12 && rop != 8)
                    continue;
                for (const Window& w : windows) {
                    InkedStrip plain(ink.mode), windowed(ink.mode);
                    const InkedStrip original(ink.mode);
                    if (w.beforeAttach)
                        windowed.target.setWindow(w.row0, w.row1, w.column0, w.column1);
                    ASSERT_TRUE(plain.attach());
                    ASSERT_TRUE(windowed.attach());
                    if (!w.beforeAttach)
                        windowed.target.setWindow(w.row0, w.row1, w.column0, w.column1);
                    if (w.cleared)
                        windowed.target.clearWindow();
                    for (InkedStrip* s : { &plain, &windowed }) {
                        s->ink(ink);
                        s->target.setRasterOperation(rop, ink.kind != 2);
                        if (gathered)
                            s->target.beginUnion();
                        for (const SpanOp& op : kWindowOps)
                            paint(s->target, op);
                        if (gathered)
                            s->target.endUnion();
                    }
                    std::string difference;
                    for (int64_t r = InkedStrip::kFirst;
                         r < InkedStrip::kFirst + InkedStrip::kRows && difference.empty(); ++r)
                        for (int64_t c = 0; c < InkedStrip::kWidth && difference.empty(); ++c) {
                            const bool inside
                                = w.cleared || (r >= w.row0 && r <= w.row1 && c >= w.column0 && c <= w.column1);
                            for (int p = 0; p < plain.values(); ++p)
                                if (windowed.at(p, r, c) != (inside ? plain : original).at(p, r, c))
                                    difference = "row " + std::to_string(r) + " column " + std::to_string(c) + " value "
                                        + std::to_string(p);
                        }
                    EXPECT_EQ(difference, "") << ink.name << ", operation " << int(rop)
                                              << (gathered ? ", gathered" : "") << ", window " << w.name;
                }
            }
}

// However the ink, pattern and raster operation change one after the other, a span paints what a
// rectangle of one row paints.
TEST(StripTargetWindow, SpansFollowEveryChangeOfInkAndOperation)
{
    enum Step { kInk, kInkOffPlane0, kBlack, kTiles, kOpaque, kMasked, kCopy, kAdd, kXor, kNothing };
    const Step steps[] = { kInk, kXor, kTiles, kCopy, kOpaque, kXor, kAdd, kMasked, kInkOffPlane0, kXor, kBlack,
        kNothing, kTiles, kInk, kCopy, kOpaque, kInkOffPlane0, kAdd, kBlack };
    for (int mode : { 0, 2, 3 }) {
        InkedStrip spans(mode), rects(mode);
        ASSERT_TRUE(spans.attach());
        ASSERT_TRUE(rects.attach());
        int k = 0;
        for (Step step : steps) {
            for (InkedStrip* s : { &spans, &rects }) {
                const uint8_t all = mode == 2 ? 15 : 1;
                switch (step) {
                case kInk:
                    s->ink({ "", mode, 0, all });
                    break;
                case kInkOffPlane0:
                    s->ink({ "", mode, 0, uint8_t(all & ~1) });
                    break;
                case kBlack:
                    s->target.setBlack();
                    break;
                case kTiles:
                    s->ink({ "", mode, 1, all });
                    break;
                case kOpaque:
                    s->ink({ "", mode, mode == 3 ? 4 : 2, all });
                    break;
                case kMasked:
                    s->ink({ "", mode, 3, all });
                    break;
                case kCopy:
                case kAdd:
                case kXor:
                case kNothing:
                    s->target.setRasterOperation(
                        step == kCopy ? 12 : (step == kAdd ? 8 : (step == kXor ? 6 : 10)), true);
                    break;
                }
            }
            // Fresh noise for each step, so no step finds the pixels as the one before left them.
            for (int p = 0; p < spans.planes; ++p) {
                const std::vector<uint8_t> noise = Bytes { uint64_t(100 * k + p) }.take(spans.bits[p].size());
                std::copy(noise.begin(), noise.end(), spans.bits[p].begin());
                std::copy(noise.begin(), noise.end(), rects.bits[p].begin());
            }
            for (const SpanOp& op : kWindowOps) {
                if (op.row0 != op.row1)
                    continue;
                spans.target.mergeSpan(op.row0, op.column, op.count);
                rects.target.mergeRect(op.row0, op.row0, op.column, op.count);
            }
            for (int p = 0; p < spans.planes; ++p)
                ASSERT_EQ(spans.bits[p], rects.bits[p]) << "mode " << mode << ", step " << k << ", plane " << p;
            ++k;
        }
    }
}

// Solid inks under codes 8 and 12 are painted by the merger's painters; what they paint is the
// per-pixel model of the ink: one-bit planes of the ink set (black on four planes: K set, C, M
// and Y cleared under 12 and kept under 8), grey and RGB pixels replaced.
TEST(StripTargetMerger, SolidInksPaintedByTheMergerPainters)
{
    struct Case {
        int mode;
        uint8_t planeMask, grey;
        uint8_t rgb[3];
        uint8_t rop;
        const char* painter;
    };
    const Case cases[] = {
        { 0, 1, 0, {}, 12, "fillInk1" },
        { 0, 1, 0, {}, 8, "fillInk1" },
        { 1, 7, 0, {}, 12, "fillInk3" },
        { 2, 8, 0, {}, 12, "fillBlack4" },
        { 2, 8, 0, {}, 8, "orBlack4" },
        { 3, 0, 77, {}, 8, "fillGrey8" },
        { 3, 0, 255, {}, 12, "fillWhite8" },
        { 4, 0, 0, { 10, 200, 30 }, 12, "fillColor24" },
    };
    // Spans (one row) and rectangles across the strip's edges, word edges and the window.
    const Paint paints[] = { { 100, 100, 0, 1 }, { 101, 101, 31, 2 }, { 102, 102, 5, 300 }, { 103, 103, -9, 20 },
        { 104, 104, 290, 40 }, { 98, 101, 60, 70 }, { 106, 140, 33, 64 }, { 105, 105, 200, 0 } };
    const int32_t width = 301, firstRow = 100, rows = 8;
    for (const Case& k : cases)
        for (bool windowed : { false, true }) {
            SCOPED_TRACE(
                "mode " + std::to_string(k.mode) + " rop " + std::to_string(k.rop) + (windowed ? " windowed" : ""));
            const int bpp = k.mode == 3 ? 8 : (k.mode == 4 ? 24 : 1);
            const int planes = k.mode == 1 ? 3 : (k.mode == 2 ? 4 : 1);
            const int32_t lineBytes = (width * bpp + 31) / 32 * 4; // whole words, as the merger takes them
            std::vector<std::vector<uint8_t>> page, want;
            Bytes noise { uint64_t(k.mode * 10 + k.rop) };
            StripTarget target;
            for (int p = 0; p < planes; ++p)
                page.push_back(noise.take(size_t(lineBytes) * rows));
            want = page;
            ASSERT_TRUE(attachStrip(target, k.mode, width, lineBytes, firstRow, rows, planesOf(page)));
            target.setInk(k.planeMask, k.grey, k.rgb);
            target.setRasterOperation(k.rop, true);
            ASSERT_NE(target.mergePainter(), nullptr);
            EXPECT_STREQ(target.mergePainter(), k.painter);
            const int64_t w0 = windowed ? 102 : firstRow, w1 = windowed ? 106 : firstRow + rows - 1;
            const int64_t c0 = windowed ? 40 : 0, c1 = windowed ? 250 : width - 1;
            if (windowed)
                target.setWindow(w0, w1, c0, c1);
            for (const Paint& paint : paints) {
                merge(target, paint);
                for (int64_t r = std::max(paint.row0, w0); r <= std::min(paint.row1, w1); ++r)
                    for (int64_t c = std::max(paint.column, c0); c <= std::min(paint.column + paint.count - 1, c1);
                         ++c) {
                        const size_t line = size_t(r - firstRow) * size_t(lineBytes);
                        if (bpp == 1) {
                            for (int p = 0; p < planes; ++p) {
                                uint8_t& byte = want[size_t(p)][line + size_t(c / 8)];
                                if (k.planeMask & (1u << p))
                                    byte |= uint8_t(0x80u >> (c % 8));
                                else if (planes == 4 && k.rop == 12)
                                    byte &= uint8_t(~(0x80u >> (c % 8)));
                            }
                        } else if (bpp == 8) {
                            want[0][line + size_t(c)] = k.grey;
                        } else {
                            for (int b = 0; b < 3; ++b)
                                want[0][line + 3 * size_t(c) + size_t(b)] = k.rgb[b];
                        }
                    }
            }
            for (int p = 0; p < planes; ++p)
                EXPECT_EQ(page[size_t(p)], want[size_t(p)]) << "plane " << p;
        }
}

// What the merge engine's rules give one-bit planes for an element, per pixel and independent
// of its painters (four planes below): the element's source (its planes' bitmaps as the strip describes them, tiled
// from the page's first row and column) is written except where its transparency names the
// pixel (draw modes 2, 3 and 6: white, no ink on any plane, or a mask bit 0; other draw modes:
// nothing transparent), and a written pixel takes the code's operation in the ink sense: bit
// 2 s + d of the 4-bit reversal of the code's complement.
void paintByMergeRules(std::vector<std::vector<uint8_t>>& page, int32_t lineBytes, int32_t firstRow,
    const qz::raster::ElementAttributes& a, uint8_t drawMode, uint8_t code, int64_t row0, int64_t row1, int64_t c0,
    int64_t c1)
{
    const uint8_t complement = uint8_t(~code & 15);
    uint8_t inkIndex = 0;
    for (int b = 0; b < 4; ++b)
        if (complement & (1u << b))
            inkIndex = uint8_t(inkIndex | (8u >> b));
    const bool transparent = drawMode == 2 || drawMode == 3 || drawMode == 6;
    auto bit = [](const qz::raster::Bitmap1b* b, int64_t row, int64_t column) {
        return b && b->pixel(uint16_t(row % b->height), uint16_t(column % b->width));
    };
    for (int64_t r = row0; r <= row1; ++r)
        for (int64_t c = c0; c <= c1; ++c) {
            bool any = false;
            for (size_t p = 0; p < page.size(); ++p)
                any = any || bit(a.source[p].bitmap, r, c);
            if (transparent && (a.maskPattern ? !bit(a.maskPattern, r, c) : !any))
                continue;
            const size_t at = size_t(r - firstRow) * size_t(lineBytes) + size_t(c / 8);
            const uint8_t mask = uint8_t(0x80u >> (c % 8));
            if (page.size() == 4) {
                // Four planes apply no operation: code 10 keeps the page, 8 adds the source's ink,
                // 0 and 15 with nothing transparent paint black and white, 15 with white
                // transparent paints white, every other case copies the source.
                if (code == 10)
                    continue;
                for (size_t p = 0; p < 4; ++p) {
                    bool ink = bit(a.source[p].bitmap, r, c);
                    if (code == 8)
                        ink = ink || (page[p][at] & mask);
                    else if (code == 0 && !transparent)
                        ink = p == 3;
                    else if (code == 15 && (!transparent || !a.maskPattern))
                        ink = false;
                    page[p][at] = uint8_t(ink ? page[p][at] | mask : page[p][at] & ~mask);
                }
                continue;
            }
            for (size_t p = 0; p < page.size(); ++p) {
                const int s = bit(a.source[p].bitmap, r, c) ? 1 : 0, d = (page[p][at] & mask) ? 1 : 0;
                if ((inkIndex >> (2 * s + d)) & 1)
                    page[p][at] = uint8_t(page[p][at] | mask);
                else
                    page[p][at] = uint8_t(page[p][at] & ~mask);
            }
        }
}

// An element's fill with the source and transparency its element gave the merger: patterns,
// screened tiles, raster operations and inks of some planes go to the merger's painters on one
// and three one-bit planes, which paint the pixels of the merge rules above (a strip of 8 lines
// from row 101, so tiles repeat from the page's first row, not the strip's). Where the strip's
// own routines paint the same pixels (most fills) the rows say so; the others stay with the strip.
TEST(StripTargetMerger, ElementSourcesPaintedByTheMergerWhereTheyPaintAsTheStrip)
{
    static uint8_t hatch[4] = { 0xC3, 0x3C, 0x81, 0x18 };
    static const std::vector<uint8_t> wide = Bytes { 7 }.take(3 * 32);
    static const uint8_t kColours[4][3] = { {}, { 255, 0, 0 }, { 255, 160, 160 }, { 96, 255, 255 } };
    // Prepared patterns: three planes of their own, and a mask of the opaque pixels.
    static const uint8_t cyan[4] = { 0xC3, 0x3C, 0x81, 0x18 }, magenta[4] = { 0xF0, 0x0F, 0xAA, 0x55 },
                         yellow[4] = { 0x11, 0x22, 0x44, 0x88 }, opaque[2] = { 0xE7, 0x5A };
    StripTarget::PatternView masked, planesMasked, planesOwn;
    masked.planes[0] = { hatch, 8, 4, 1 };
    masked.mask = { opaque, 8, 2, 1 };
    planesOwn.planes[0] = { cyan, 8, 4, 1 }, planesOwn.planes[1] = { magenta, 8, 4, 1 };
    planesOwn.planes[2] = { yellow, 8, 4, 1 };
    planesMasked = planesOwn;
    planesMasked.mask = { opaque, 8, 2, 1 };
    struct Case {
        const char* what;
        int mode;
        // Fill kind 0 colour (ink: 0 black, 1 red, 2 light red, 3 light cyan), 1 grey level, 2 pattern.
        uint8_t kind, ink;
        bool opaque;
        uint8_t drawMode, rop;
        const char* painter; // nullptr: the strip's routines
        uint16_t patternWidth = 8, patternHeight = 4; // other than 8 x 4: rows of `wide`
        const StripTarget::PatternView* view = nullptr; // a prepared pattern (kind 2)
        bool asStrip = true; // the strip's own routines paint the same pixels
        int answer = 0; // selectStripElementSource's (128: refused, the strip paints)
    };
    const Case cases[] = {
        { "pattern, transparent copy", 0, 2, 0, false, 6, 12, "orPattern1" },
        // Draw mode 0: nothing transparent, so code 12 copies the pattern, clearing where it has
        // no ink; the strip's routines add its ink.
        { "pattern, draw mode 0, copy", 0, 2, 0, false, 0, 12, "copyPattern1", 8, 4, nullptr, false },
        { "pattern, darken", 0, 2, 0, false, 0, 8, "orPattern1" },
        { "pattern, code 6", 0, 2, 0, false, 2, 6, "ropPatternInked1" },
        { "pattern, draw mode 0, code 6: over every pixel", 0, 2, 0, false, 0, 6, "ropPattern1", 8, 4, nullptr, false },
        // 24 pixels widen to 96: 21 rows fit the tile area.
        { "pattern 24 x 21", 0, 2, 0, false, 6, 12, "orPattern1", 24, 21 },
        { "pattern 24 x 32: rows beyond the tile area", 0, 2, 0, false, 6, 12, nullptr, 24, 32, nullptr, true, 128 },
        { "screened grey, opaque", 0, 1, 128, true, 0, 12, "copyPattern1" },
        { "screened grey, transparent", 0, 1, 128, false, 2, 12, "orPattern1" },
        { "screened grey, opaque, code 6", 0, 1, 128, true, 0, 6, "ropPattern1" },
        { "black, code 6", 0, 0, 0, false, 0, 6, "ropBlack1" },
        { "black, code 3, transparent", 0, 0, 0, false, 2, 3, "ropBlack1" },
        { "black, code 10", 0, 0, 0, false, 0, 10, "none" },
        { "pattern, code 10, transparency disagreeing", 0, 2, 0, false, 0, 10, "none" },
        { "three planes black, code 6", 1, 0, 0, false, 0, 6, "ropPattern3" },
        { "three planes black, code 6, transparent", 1, 0, 0, false, 2, 6, "ropPatternInked3" },
        { "three planes black, code 2, draw mode 7", 1, 0, 0, false, 7, 2, "ropPattern3" },
        { "black, code 2, draw mode 7", 0, 0, 0, false, 7, 2, "ropBlack1" },
        { "three planes pattern, darken", 1, 2, 0, false, 2, 8, "orPatternInked3" },
        { "three planes pattern, transparent copy", 1, 2, 0, false, 2, 12, "copyPatternInked3" },
        // Red: the screen's tiles on M and Y, the clear pattern on C, repeated to one size;
        // copied where any plane has ink (the strip's routines add each plane's ink).
        { "three planes red: tiles on two planes only", 1, 0, 1, false, 2, 12, "copyPatternInked3", 8, 4, nullptr,
            false },
        // Light red: C the 32 x 4 clear pattern beside the screen's tiles on M and Y; light cyan: a
        // tile on C taller than the clear M and Y.
        { "three planes light red, darken", 1, 0, 2, false, 2, 8, "orPatternInked3" },
        { "three planes light red, code 6, transparent", 1, 0, 2, false, 2, 6, "ropPatternInked3" },
        { "three planes light red, opaque, code 6", 1, 0, 2, true, 0, 6, "ropPattern3" },
        { "three planes light cyan, darken", 1, 0, 3, false, 2, 8, "orPatternInked3" },
        // Four planes copy the source under every code but 0, 8, 10 and 15.
        { "four planes black, code 6", 2, 0, 0, false, 0, 6, "copyPattern4", 8, 4, nullptr, false },
        { "four planes black, code 6, transparent", 2, 0, 0, false, 2, 6, "copyPatternInked4", 8, 4, nullptr, false },
        { "four planes black, code 0, draw mode 7", 2, 0, 0, false, 7, 0, "fillBlack4" },
        { "four planes white, draw mode 7, code 6", 2, 1, 0, false, 7, 6, "copyBilevel4", 8, 4, nullptr, false },
        // Grey and RGB colours under other codes: the element's grey or colour (a grey level on
        // RGB output is its colour).
        { "grey, code 6", 3, 1, 128, false, 0, 6, "ropGrey8" },
        { "RGB grey level, code 6", 4, 1, 128, false, 2, 6, "ropColor24" },
        // Screened tiles of an element whose draw mode is not transparent (0, and 7: opaque
        // under a code other than 12) are copied or combined over every pixel.
        { "screened grey, draw mode 0, copy", 0, 1, 128, false, 0, 12, "copyPattern1", 8, 4, nullptr, false },
        { "screened grey, draw mode 7, code 6", 0, 1, 128, false, 7, 6, "ropPattern1", 8, 4, nullptr, false },
        { "three planes screened grey, draw mode 7, code 6", 1, 1, 128, false, 7, 6, "ropPattern3", 8, 4, nullptr,
            false },
        // White of a draw mode that is not transparent paints white; of a transparent one nothing.
        { "white, draw mode 0, copy", 0, 1, 0, false, 0, 12, "copyPattern1", 8, 4, nullptr, false },
        { "white, transparent copy", 0, 1, 0, false, 2, 12, "orPattern1" },
        { "three planes white, draw mode 0, copy", 1, 1, 0, false, 0, 12, "copyPattern3", 8, 4, nullptr, false },
        // Three planes of their own, transparent white: copied where any plane has ink (the
        // strip's routines add each plane's ink to the page's).
        { "three planes of their own, transparent copy", 1, 2, 0, false, 2, 12, "copyPatternInked3", 8, 4, &planesOwn,
            false },
        { "three planes of their own, darken", 1, 2, 0, false, 2, 8, "orPatternInked3", 8, 4, &planesOwn },
        // A pattern with a mask: code 8 adds the ink under the mask, code 12 replaces under it
        // (transparent draw modes). Of other draw modes nothing is transparent: the whole
        // pattern is painted, the pixels the mask leaves out too.
        { "masked pattern, transparent, darken", 0, 2, 0, false, 2, 8, "orPatternMasked1", 8, 4, &masked, false },
        { "masked pattern, opaque, darken", 0, 2, 0, true, 1, 8, "orPattern1", 8, 4, &masked, false },
        { "masked pattern, transparent copy", 0, 2, 0, false, 6, 12, "copyPatternMasked1", 8, 4, &masked },
        { "masked pattern, opaque copy", 0, 2, 0, true, 1, 12, "copyPattern1", 8, 4, &masked, false },
        // The mask says what is transparent: the strip's routines leave the pixels without ink alone.
        { "masked pattern, transparent, code 6", 0, 2, 0, false, 2, 6, "ropPatternMasked1", 8, 4, &masked, false },
        { "three planes masked, transparent, darken", 1, 2, 0, false, 3, 8, "orPatternMasked3", 8, 4, &planesMasked,
            false },
        { "three planes masked, transparent copy", 1, 2, 0, false, 2, 12, "copyPatternMasked3", 8, 4, &planesMasked },
    };
    const Paint paints[] = { { 100, 100, 0, 1 }, { 101, 101, 31, 2 }, { 102, 102, 5, 300 }, { 103, 103, -9, 20 },
        { 104, 104, 290, 40 }, { 98, 101, 60, 70 }, { 106, 140, 33, 64 }, { 105, 107, 7, 37 } };
    const int32_t width = 301, firstRow = 101, rows = 8;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        FrameRasterizer frame;
        ASSERT_TRUE(frame.prepare(k.mode, 400));
        Rasterizer& r = frame.r;
        ElementFill fill;
        fill.record[0] = k.kind;
        if (k.kind == 1)
            fill.record[4] = k.ink;
        else if (k.kind == 0 && k.ink)
            for (int b = 0; b < 3; ++b)
                fill.record[4 + b] = kColours[k.ink][b];
        if (k.kind == 2)
            fill.pattern = k.patternWidth == 8 ? hatch : wide.data(), fill.patternWidth = k.patternWidth,
            fill.patternHeight = k.patternHeight;
        fill.prepared = k.view;
        fill.opaque = k.opaque, fill.transparencyKind = k.drawMode, fill.rasterOperation = k.rop;
        const int bpp = k.mode == 3 ? 8 : (k.mode == 4 ? 24 : 1);
        const int planes = k.mode == 1 ? 3 : (k.mode == 2 ? 4 : 1);
        const int32_t lineBytes = (width * bpp + 31) / 32 * 4;
        std::vector<std::vector<uint8_t>> pages[2];
        Bytes noise { uint64_t(k.mode * 100 + k.rop) };
        for (int p = 0; p < planes; ++p)
            pages[0].push_back(noise.take(size_t(lineBytes) * rows));
        pages[1] = pages[0];
        std::vector<std::vector<uint8_t>> model = pages[0];
        const char* painters[2] {};
        for (int merged = 0; merged < 2; ++merged) {
            StripTarget t;
            ASSERT_TRUE(attachStrip(t, k.mode, width, lineBytes, firstRow, rows, planesOf(pages[merged])));
            r.colour().apply(t, &fill);
            ASSERT_EQ(k.answer, selectStripElementSource(r, t, &fill));
            if (!merged)
                t.restoreMergerInk(true); // as for a refused source: the strip's own routines
            painters[merged] = t.mergePainter();
            mergeAll(t, paints);
            if (!merged || !k.painter || bpp != 1)
                continue;
            qz::raster::ElementAttributes a;
            t.describeInk(a);
            for (const Paint& paint : paints)
                paintByMergeRules(model, lineBytes, firstRow, a, k.drawMode, k.rop,
                    std::max<int64_t>(paint.row0, firstRow), std::min<int64_t>(paint.row1, firstRow + rows - 1),
                    std::max<int64_t>(paint.column, 0), std::min<int64_t>(paint.column + paint.count - 1, width - 1));
        }
        EXPECT_EQ(painters[0], nullptr);
        if (k.painter) {
            EXPECT_STREQ(painters[1], k.painter);
        } else {
            EXPECT_EQ(painters[1], nullptr) << painters[1];
        }
        for (int p = 0; p < planes; ++p) {
            if (k.painter && bpp == 1) {
                EXPECT_EQ(pages[1][size_t(p)], model[size_t(p)]) << "plane " << p << ": the merge rules";
            }
            if (k.asStrip) {
                EXPECT_EQ(pages[0][size_t(p)], pages[1][size_t(p)]) << "plane " << p << ": the strip's routines";
            }
        }
        if (!k.asStrip) {
            EXPECT_NE(pages[0], pages[1]) << "the strip's routines paint these pixels as the merger does";
        }
    }
}

// Grey and RGB inks of an element keep its transparency: a white ink of a transparent draw
// mode (2, 3, 6) paints nothing, as on the one-bit planes; other inks and draw modes paint.
TEST(StripTargetMerger, WhiteInkOfATransparentElementPaintsNothingOnGreyAndRgb)
{
    struct Case {
        int mode;
        uint8_t kind, level; // fill kind 0: RGB all `level`; kind 1: ink level
        uint8_t drawMode;
        const char* painter;
        int painted; // the grey or red byte painted, -1 none
    };
    const Case cases[] = {
        { 3, 1, 0, 2, "none", -1 },
        { 3, 1, 0, 6, "none", -1 },
        { 3, 1, 0, 1, "fillWhite8", 255 },
        { 3, 1, 0, 0, "fillWhite8", 255 },
        { 3, 1, 128, 2, "fillGrey8", 127 },
        { 4, 0, 255, 3, "none", -1 },
        { 4, 0, 255, 1, "fillWhite24", 255 },
        { 4, 0, 40, 2, "fillColor24", 40 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.mode) + " level " + std::to_string(k.level) + " draw mode "
            + std::to_string(k.drawMode));
        FrameRasterizer frame;
        ASSERT_TRUE(frame.prepare(k.mode, 63));
        Rasterizer& r = frame.r;
        const int channels = k.mode == 3 ? 1 : 3;
        const int32_t lineBytes = 64 * channels;
        std::vector<uint8_t> plane(size_t(lineBytes) * 4, 9);
        StripTarget t;
        ASSERT_TRUE(attachStrip(t, k.mode, 64, lineBytes, 0, 4, { plane.data() }));
        ElementFill fill;
        fill.record[0] = k.kind;
        fill.record[4] = fill.record[5] = fill.record[6] = k.level;
        fill.transparencyKind = k.drawMode;
        fill.opaque = k.drawMode == 1;
        r.colour().apply(t, &fill);
        ASSERT_EQ(0, selectStripElementSource(r, t, &fill));
        EXPECT_STREQ(t.mergePainter(), k.painter);
        t.mergeRect(1, 2, 10, 20);
        for (int32_t row = 0; row < 4; ++row)
            for (int32_t c = 0; c < 64; ++c) {
                const bool inside = row >= 1 && row <= 2 && c >= 10 && c < 30;
                const int want = inside && k.painted >= 0 ? k.painted : 9;
                ASSERT_EQ(plane[size_t(row * lineBytes + c * channels)], want) << "row " << row << " column " << c;
            }
    }
}

// Grey and RGB patterns are rasters of their pixels painted by the merger's 8-bit and 24-bit
// painters: an element with nothing transparent paints every pixel of the raster, a transparent
// one (draw modes 2, 3 and 6) its keyed raster except the pixels of the key, its transparent grey
// or colour; code 12 copies, other codes combine byte by byte (bit 2 s + d of the code for source
// bit s and page bit d), 10 keeps the page. The pattern repeats from the page's first row and
// column, whatever the strip's first row. A transparent copy paints what the strip's own routines
// paint under the mask; a pattern without a keyed raster is refused and left to them.
TEST(StripTargetMerger, GreyAndRgbPatternsPaintedByTheMergerPainters)
{
    struct Case {
        const char* what;
        int mode;
        uint8_t own[3]; // the grey or colour of the raster's transparent pixels
        uint8_t key[3]; // the keyed raster's (own: the raster itself)
        bool keyed; // false: no keyed raster
        uint8_t drawMode, rop;
        const char* painter; // nullptr: refused, the strip's routines
        bool grey = false; // RGB output: a grey pattern, with its grey bytes
    };
    const Case cases[] = {
        { "grey, transparent copy", 3, { 200 }, { 200 }, true, 2, 12, "copyPatternSkipGrey8" },
        { "grey, transparent, code 8", 3, { 200 }, { 200 }, true, 2, 8, "ropPatternSkipGrey8" },
        { "grey, transparent, code 6", 3, { 200 }, { 200 }, true, 6, 6, "ropPatternSkipGrey8" },
        { "grey, transparent white", 3, { 255 }, { 255 }, true, 3, 12, "copyPatternSkipWhite8" },
        { "grey, transparent black, code 6", 3, { 0 }, { 0 }, true, 2, 6, "ropPatternSkipBlack8" },
        { "grey, an opaque pixel of the transparent grey: keyed apart", 3, { 200 }, { 201 }, true, 2, 12,
            "copyPatternSkipGrey8" },
        { "grey, opaque copy", 3, { 200 }, { 200 }, true, 1, 12, "copyPattern8" },
        { "grey, draw mode 0, code 8", 3, { 200 }, { 200 }, true, 0, 8, "ropPattern8" },
        { "grey, draw mode 7, code 6", 3, { 200 }, { 200 }, true, 7, 6, "ropPattern8" },
        { "grey, code 10", 3, { 200 }, { 200 }, true, 2, 10, "none" },
        { "grey, no keyed raster, transparent", 3, { 200 }, { 200 }, false, 2, 12, nullptr },
        { "grey, no keyed raster, opaque", 3, { 200 }, { 200 }, false, 1, 12, "copyPattern8" },
        { "RGB, transparent copy", 4, { 10, 20, 30 }, { 10, 20, 30 }, true, 2, 12, "copyPatternSkipColor24" },
        { "RGB, transparent, code 8", 4, { 10, 20, 30 }, { 10, 20, 30 }, true, 6, 8, "ropPatternSkipColor24" },
        { "RGB, transparent white", 4, { 255, 255, 255 }, { 255, 255, 255 }, true, 2, 12, "copyPatternSkipWhite24" },
        { "RGB, transparent black, code 6", 4, { 0, 0, 0 }, { 0, 0, 0 }, true, 3, 6, "ropPatternSkipBlack24" },
        { "RGB, transparent grey keyed as a colour", 4, { 128, 128, 128 }, { 128, 128, 129 }, true, 2, 12,
            "copyPatternSkipColor24" },
        { "RGB, opaque copy", 4, { 10, 20, 30 }, { 10, 20, 30 }, true, 1, 12, "copyPattern24" },
        { "RGB, draw mode 0, code 6", 4, { 10, 20, 30 }, { 10, 20, 30 }, true, 0, 6, "ropPattern24" },
        { "RGB, no keyed raster, transparent", 4, { 10, 20, 30 }, { 10, 20, 30 }, false, 6, 12, nullptr },
        // A grey pattern on RGB output: its grey bytes, unless a transparent element's key is a
        // colour (the merger compares grey rasters with black and white only).
        { "RGB grey pattern, opaque copy", 4, { 200, 200, 200 }, { 200, 200, 201 }, true, 1, 12, "copyGreyPattern24",
            true },
        { "RGB grey pattern, draw mode 0, code 6", 4, { 200, 200, 200 }, { 200, 200, 201 }, true, 0, 6,
            "ropGreyPattern24", true },
        { "RGB grey pattern, transparent white", 4, { 255, 255, 255 }, { 255, 255, 255 }, true, 2, 12,
            "copyGreyPatternSkipWhite24", true },
        { "RGB grey pattern, transparent black, code 6", 4, { 0, 0, 0 }, { 0, 0, 0 }, true, 6, 6,
            "ropGreyPatternSkipBlack24", true },
        { "RGB grey pattern, transparent grey keyed as a colour", 4, { 128, 128, 128 }, { 128, 128, 129 }, true, 2, 12,
            "copyPatternSkipColor24", true },
        { "RGB grey pattern, transparent white keyed apart", 4, { 255, 255, 255 }, { 255, 255, 254 }, true, 3, 12,
            "copyPatternSkipColor24", true },
    };
    const Paint paints[] = { { 101, 101, 0, 1 }, { 102, 102, 31, 2 }, { 103, 103, 5, 300 }, { 104, 104, -9, 20 },
        { 105, 105, 290, 40 }, { 98, 102, 60, 70 }, { 106, 140, 33, 64 }, { 103, 107, 7, 37 } };
    const int32_t width = 301, firstRow = 101, rows = 8, rw = 5, rh = 3;
    auto byteOp = [](uint8_t code, uint8_t s, uint8_t d) {
        return uint8_t(((code & 1) ? ~s & ~d : 0) | ((code & 2) ? ~s & d : 0) | ((code & 4) ? s & ~d : 0)
            | ((code & 8) ? s & d : 0));
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int channels = k.mode == 3 ? 1 : 3;
        // The raster: pixel (y, x) transparent where (x + 2 y) mod 3 is 0, in `own`; the opaque
        // pixels noise of other values, one of them `own` where the key differs.
        std::vector<uint8_t> contone = Bytes { uint64_t(k.mode) }.take(size_t(rw * rh * channels));
        uint8_t maskRows[rh] {};
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                uint8_t* px = contone.data() + size_t(y * rw + x) * size_t(channels);
                if ((x + 2 * y) % 3 == 0) {
                    std::copy(k.own, k.own + channels, px);
                    continue;
                }
                maskRows[y] = uint8_t(maskRows[y] | (0x80u >> x));
                const bool clash = std::equal(px, px + channels, k.key) || std::equal(px, px + channels, k.own);
                if (clash)
                    px[0] = uint8_t(px[0] ^ 0x40);
            }
        const bool apart = !std::equal(k.own, k.own + channels, k.key);
        if (apart)
            std::copy(k.own, k.own + channels, contone.data() + size_t(1 * channels)); // pixel (0, 1) is opaque
        std::vector<uint8_t> greyBytes;
        for (int i = 0; k.grey && i < rw * rh; ++i) {
            uint8_t* px = contone.data() + size_t(i) * 3;
            if (!std::equal(px, px + 3, k.own))
                px[1] = px[2] = px[0] = uint8_t(px[0] == k.own[0] ? px[0] ^ 0x40 : px[0]);
            greyBytes.push_back(px[0]);
        }
        if (k.grey && apart)
            greyBytes[1] = k.own[0];
        std::vector<uint8_t> keyed = contone;
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x)
                if (!(maskRows[y] & (0x80u >> x)))
                    std::copy(k.key, k.key + channels, keyed.data() + size_t(y * rw + x) * size_t(channels));
        StripTarget::PatternView view;
        view.mask = { maskRows, rw, rh, 1 };
        view.contone = contone.data(), view.contoneWidth = rw, view.contoneHeight = rh;
        view.contoneBytesPerRow = rw * channels, view.contoneChannels = channels;
        view.contoneKeyed = k.keyed ? (apart ? keyed.data() : contone.data()) : nullptr;
        std::copy(k.key, k.key + 3, view.contoneKey);
        view.contoneGrey = k.grey ? greyBytes.data() : nullptr;

        FrameRasterizer frame;
        ASSERT_TRUE(frame.prepare(k.mode, 400));
        Rasterizer& r = frame.r;
        ElementFill fill;
        const int32_t kind = k.mode == 3 ? qz::raster::kSourceGreyRaster : qz::raster::kSourceRgbRaster;
        std::memcpy(fill.record, &kind, 4);
        fill.prepared = &view;
        fill.transparencyKind = k.drawMode, fill.rasterOperation = k.rop;
        fill.opaque = k.drawMode == 1 || k.drawMode == 5;
        const int32_t lineBytes = width * channels;
        std::vector<uint8_t> pages[2];
        pages[0] = Bytes { uint64_t(100 + k.rop) }.take(size_t(lineBytes) * rows);
        pages[1] = pages[0];
        std::vector<uint8_t> model = pages[0];
        for (int merged = 0; merged < 2; ++merged) {
            StripTarget t;
            ASSERT_TRUE(attachStrip(t, k.mode, width, lineBytes, firstRow, rows, { pages[merged].data() }));
            r.colour().apply(t, &fill);
            ASSERT_EQ(selectStripElementSource(r, t, &fill), k.painter ? 0 : 128);
            if (!merged)
                t.restoreMergerInk(true); // the strip's own routines
            if (merged && k.painter) {
                EXPECT_STREQ(t.mergePainter(), k.painter);
            } else {
                EXPECT_EQ(t.mergePainter(), nullptr);
            }
            mergeAll(t, paints);
        }
        if (!k.painter) {
            EXPECT_EQ(pages[0], pages[1]) << "refused: the strip's routines paint it";
            continue;
        }
        const bool transparent = k.drawMode == 2 || k.drawMode == 3 || k.drawMode == 6;
        const std::vector<uint8_t>& source = transparent ? keyed : contone;
        for (const Paint& paint : paints)
            for (int64_t row = std::max<int64_t>(paint.row0, firstRow);
                 row <= std::min<int64_t>(paint.row1, firstRow + rows - 1); ++row)
                for (int64_t c = std::max<int64_t>(paint.column, 0);
                     c <= std::min<int64_t>(paint.column + paint.count - 1, width - 1); ++c) {
                    const uint8_t* p = source.data() + size_t((row % rh) * rw + c % rw) * size_t(channels);
                    if (k.rop == 10 || (transparent && std::equal(p, p + channels, k.key)))
                        continue;
                    uint8_t* d
                        = model.data() + size_t(row - firstRow) * size_t(lineBytes) + size_t(c) * size_t(channels);
                    for (int b = 0; b < channels; ++b)
                        d[b] = k.rop == 12 ? p[b] : byteOp(k.rop, p[b], d[b]);
                }
        EXPECT_EQ(pages[1], model) << "the merge rules";
        if (transparent && k.rop == 12) {
            EXPECT_EQ(pages[0], pages[1]) << "the strip's routines paint the pixels under the mask";
        }
    }
}

// Inks the painters do not paint as the strip does stay with the strip's own routines: tiles,
// some planes of three, a code applied pixel by pixel, lines of the one-bit modes that are not
// whole 32-bit words.
TEST(StripTargetMerger, OtherInksAndStripsKeepTheStripRoutines)
{
    std::vector<uint8_t> plane(64 * 4, 0), narrow(38 * 4, 0), c(64 * 4), m(64 * 4), y(64 * 4);
    const uint8_t tile[4] = { 0xAA, 0xAA, 0xAA, 0xAA };
    StripTarget target;
    StripTarget::Geometry g;
    g.colourMode = 0, g.width = 301, g.lineBytes = 64, g.rows = 4, g.planes[0] = plane.data();
    ASSERT_TRUE(target.attach(g));
    EXPECT_STREQ(target.mergePainter(), "fillInk1");
    const StripTarget::Tile tiles[4] = { { tile, 8, 1, 1 } };
    target.setTiles(tiles);
    EXPECT_EQ(target.mergePainter(), nullptr);
    target.setInk(1, 0, { 0, 0, 0 });
    target.setRasterOperation(6, false);
    EXPECT_EQ(target.mergePainter(), nullptr);
    target.setRasterOperation(12, true);
    EXPECT_STREQ(target.mergePainter(), "fillInk1");

    g.lineBytes = 38, g.planes[0] = narrow.data();
    ASSERT_TRUE(target.attach(g));
    EXPECT_EQ(target.mergePainter(), nullptr);
    target.mergeSpan(1, 3, 5);
    EXPECT_EQ(narrow[38], 0x1F);

    g.colourMode = 1, g.lineBytes = 64, g.planes[0] = c.data(), g.planes[1] = m.data(), g.planes[2] = y.data();
    ASSERT_TRUE(target.attach(g));
    EXPECT_STREQ(target.mergePainter(), "fillInk3");
    target.setInk(2, 0, { 0, 0, 0 });
    EXPECT_EQ(target.mergePainter(), nullptr);
}

// Three planes whose black is made after the band (a four-plane output set up as three): what
// would ink the fourth plane inks all three, so the black made from them lands where it was
// asked for. Under a mask each plane takes its own tile's bit or the black tile's (tiles of
// other sizes repeating together); without one the tiles' set bits are added to the planes of
// the ink; a plain three-plane strip leaves a fourth tile alone.
TEST(StripTargetPatterns, BlackOfAFourthPlaneInksAllThree)
{
    const TileData c(5, 3, 11), y(8, 4, 12), k(7, 2, 13);
    TileData mask(13, 3, 14);
    enum class Ink { kBlack, kCyanAndBlack, kSolidBlack };
    struct Case {
        const char* name;
        bool folds;
        bool masked;
        Ink ink;
        const TileData* tiles[4];
    };
    const Case cases[] = {
        { "masked pattern", true, true, Ink::kBlack, { &c, nullptr, &y, &k } },
        { "masked, black tile only", true, true, Ink::kBlack, { nullptr, nullptr, nullptr, &k } },
        { "tiles inked black", true, false, Ink::kBlack, { &c, nullptr, &y, &k } },
        { "a tile per ink plane", true, false, Ink::kCyanAndBlack, { &c, nullptr, nullptr, &k } },
        { "solid black", true, false, Ink::kSolidBlack, { nullptr, nullptr, nullptr, nullptr } },
        { "plain three planes", false, true, Ink::kBlack, { &c, nullptr, &y, &k } },
    };
    constexpr int32_t kWidth = 96, kFirst = 37, kRows = 6;
    for (const Case& cs : cases) {
        SCOPED_TRACE(cs.name);
        std::vector<uint8_t> planes[3], before[3];
        StripTarget t;
        StripTarget::Geometry g;
        g.colourMode = 1, g.width = kWidth, g.lineBytes = kWidth / 8, g.firstRow = kFirst, g.rows = kRows;
        g.blackFromColour = cs.folds;
        Bytes noise { 99 };
        for (int p = 0; p < 3; ++p) {
            planes[p] = before[p] = noise.take(size_t(g.lineBytes) * kRows);
            g.planes[p] = planes[p].data();
        }
        ASSERT_TRUE(t.attach(g));
        StripTarget::PatternView view;
        for (int p = 0; p < 4; ++p)
            if (cs.tiles[p])
                view.planes[p] = cs.tiles[p]->tile();
        if (cs.masked)
            view.mask = mask.tile();
        const uint8_t rgb[3] {};
        if (cs.ink == Ink::kCyanAndBlack)
            t.setInk(0b1001, 0, rgb);
        else if (cs.ink == Ink::kSolidBlack)
            t.setInk(0b1000, 0, rgb);
        else
            t.setBlack();
        if (cs.ink != Ink::kSolidBlack)
            t.setPattern(view);
        const int64_t row0 = kFirst + 1, row1 = kFirst + 4, c0 = 3, c1 = 90;
        t.mergeRect(row0, row1, c0, c1 - c0 + 1);
        auto bit = [&](const std::vector<uint8_t>& v, int64_t r, int64_t col) {
            return (v[size_t(r - kFirst) * size_t(g.lineBytes) + size_t(col / 8)] >> (7 - col % 8)) & 1;
        };
        for (int p = 0; p < 3; ++p)
            for (int64_t r = kFirst; r < kFirst + kRows; ++r)
                for (int64_t col = 0; col < kWidth; ++col) {
                    bool want = bit(before[p], r, col);
                    if (r >= row0 && r <= row1 && col >= c0 && col <= c1) {
                        const TileData* own = cs.tiles[p];
                        const bool black = cs.folds && cs.tiles[3] && cs.tiles[3]->at(r, col);
                        if (cs.ink == Ink::kSolidBlack)
                            want = true;
                        else if (cs.masked && mask.at(r, col))
                            want = (own && own->at(r, col)) || black;
                        else if (!cs.masked) {
                            // Black inks every plane through its tile; cyan adds its own tile.
                            const bool inked = cs.ink == Ink::kCyanAndBlack && p == 0 && own && own->at(r, col);
                            want = want || black || inked;
                        }
                    }
                    ASSERT_EQ(bit(planes[p], r, col), want) << "plane " << p << " row " << r << " column " << col;
                }
    }
}
