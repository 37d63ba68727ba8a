// Halftone level bitmaps, black generation and element colours of the rasterizer.
#include "rasterizer/FrameColour.h"
#include "rasterizer/HalftoneLevels.h"
#include "rasterizer/PatternTiles.h"
#include "rasterizer/Rasterizer.h"
#include "rasterizer/StripTarget.h"
#include "rasterizer/tests/StripPage.h"

#include "image/RasterRotator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <numeric>
#include <random>
#include <vector>

using namespace qz::raster;
using qz::raster::test::renderElements;

namespace {

// Counts over whole bytes, height times bytesPerRow, so set padding bits at the end of a row would
// count as pixels. The built-in cell is 32 wide and has no padding: 32 rows of 4 bytes.
int popcount(const LevelBitmap& b)
{
    int n = 0;
    for (size_t i = 0; i < size_t(b.height) * b.bytesPerRow; ++i)
        n += std::popcount(unsigned(b.data[i]));
    return n;
}

// One bit of a that is missing in b decides the answer. The loop runs over a's size and uses the
// same index for both, so the two bitmaps must have the same row length and b at least as many
// rows.
bool subset(const LevelBitmap& a, const LevelBitmap& b)
{
    for (size_t i = 0; i < size_t(a.height) * a.bytesPerRow; ++i)
        if (a.data[i] & ~b.data[i])
            return false;
    return true;
}

// A synthetic cell: positions in row order, `counts` as given.
struct Cell {
    std::vector<HalftonePosition> positions;
    HalftoneCell cell {};
    // counts[i] says how many further positions level i turns on, so with positions in row order a
    // level covers a leading run of the cell. Levels without a given count stay at zero.
    Cell(uint16_t w, uint16_t h, const std::vector<uint16_t>& counts, uint16_t levels = 256)
    {
        for (uint16_t r = 0; r < h; ++r)
            for (uint16_t c = 0; c < w; ++c)
                positions.push_back({ r, c });
        cell.width = w, cell.height = h, cell.levels = levels;
        for (size_t i = 0; i < counts.size() && i < 256; ++i)
            cell.counts[i] = counts[i];
        // The pointer is taken after the last push_back, because growth can move the vector's
        // storage. It refers to this object's own vector, so the Cell has to outlive every use of
        // its cell member.
        cell.positions = positions.data();
    }
};

} // namespace

// Builds tables of several sizes from one cell and compares each bitmap with a running sum of the
// cell's counts.
TEST(HalftoneLevels, LevelCountsGiveTheirBitmaps)
{
    const HalftoneCell& cell = RasterProcessor::builtInCell();
    // The pixels of a 32 x 32 cell take 128 bytes, which leaves 16 of the 144 for the rest of a
    // bitmap's share.
    ASSERT_EQ(levelBitmapBytes(1, 32, 32), 144u);
    // Gives the highest level that each bitmap after the blank one stands for, c - 1 values in
    // all. The last is 254 for every size tried, so the darkest bitmap is full before level 255.
    auto levelsOf = [](int c) {
        std::vector<int> v;
        if (c == 2)
            v = { 254 };
        else if (c == 3)
            v = { 127, 254 };
        else if (c == 5)
            v = { 63, 127, 191, 254 };
        else if (c == 17) {
            // Fifteen values, 15, 31 and so on to 239. The next step would be 255, which is why
            // 254 is added by hand as the sixteenth.
            for (int k = 15; k <= 239; k += 16)
                v.push_back(k);
            v.push_back(254);
        } else {
            for (int k = 0; k <= 254; ++k)
                v.push_back(k);
        }
        return v;
    };
    for (int c : { 2, 3, 5, 17, 256 }) {
        SCOPED_TRACE(c);
        // The grant decides the count; a few bytes short of one more level change nothing.
        std::vector<uint64_t> memory((c * 144 + 100) / 8 + 1);
        // Backing the buffer with 64-bit words gives it 8-byte alignment for the records built
        // inside it. For c = 2 the size is 388 bytes, held in 49 words.
        uint8_t* buffers[1] = { reinterpret_cast<uint8_t*>(memory.data()) };
        LevelBitmap* tables[1] {};
        const int32_t made = buildLevelBitmaps(
            std::array<const HalftoneCell*, 1> { &cell }.data(), 1, buffers, size_t(c) * 144 + 100, tables);
        // Fatal on purpose: the checks below index the table up to c - 1, and entries beyond the
        // count made would not be valid.
        ASSERT_EQ(made, c);
        const std::vector<int> levels = levelsOf(c);
        ASSERT_EQ(levels.size(), size_t(c - 1));
        EXPECT_EQ(popcount(tables[0][0]), 0);
        int total = 0, level = 0;
        // level carries on from one bitmap to the next, so each count is added once. With c = 3,
        // bitmap 1 sums levels 0 to 127 and bitmap 2 adds 128 to 254.
        for (int k = 1; k < c; ++k) {
            EXPECT_EQ(tables[0][k].level, levels[size_t(k - 1)]);
            for (; level <= levels[size_t(k - 1)]; ++level)
                total += cell.counts[level];
            EXPECT_EQ(popcount(tables[0][k]), total) << k;
            // Equal totals alone would allow pixels to move about. A darker bitmap must keep every
            // pixel of the lighter one before it.
            EXPECT_TRUE(subset(tables[0][k - 1], tables[0][k]));
        }
        EXPECT_EQ(popcount(tables[0][c - 1]), 1024);
        // With 256 bitmaps there is one per level step, so the first two show the cell's own
        // counts: 8 pixels at level 0 and 4 more at level 1.
        if (c == 256) {
            EXPECT_EQ(popcount(tables[0][1]), 8);
            EXPECT_EQ(popcount(tables[0][2]), 12);
        }
    }
    // Below two bitmaps nothing is built.
    std::vector<uint64_t> small(40);
    // The 40 words hold 320 bytes, more than two bitmaps need, so it is the stated size of 287
    // bytes that makes the build refuse.
    uint8_t* buffers[1] = { reinterpret_cast<uint8_t*>(small.data()) };
    LevelBitmap* tables[1] {};
    EXPECT_EQ(
        buildLevelBitmaps(std::array<const HalftoneCell*, 1> { &cell }.data(), 1, buffers, 2 * 144 - 1, tables), 0);
}

TEST(HalftoneLevels, SeparateCellsTurnOnTheirOwnPixelsAtTheSameLevels)
{
    // 16 x 2 cells: the first turns on one pixel per level 0..31, the second two per even level.
    std::vector<uint16_t> a(32, 1), b(32, 0);
    // Both cells end with all 32 positions on, but the second reaches them in steps of two, so a
    // mix-up of the two tables shows in the counts.
    for (size_t i = 0; i < 32; i += 2)
        b[i] = 2;
    Cell ca(16, 2, a), cb(16, 2, b);
    const HalftoneCell* cells[2] = { &ca.cell, &cb.cell };
    std::vector<uint64_t> m0(2000), m1(2000);
    uint8_t* buffers[2] = { reinterpret_cast<uint8_t*>(m0.data()), reinterpret_cast<uint8_t*>(m1.data()) };
    LevelBitmap* tables[2] {};
    // Both buffers get the same size, 2000 words or 16,000 bytes, and one return value covers both
    // tables: they always have the same number of bitmaps.
    ASSERT_EQ(buildLevelBitmaps(cells, 2, buffers, 16000, tables), 256);
    for (int k : { 1, 2, 3, 31, 32 }) {
        SCOPED_TRACE(k);
        EXPECT_EQ(tables[0][k].level, k - 1);
        EXPECT_EQ(tables[1][k].level, k - 1);
        EXPECT_EQ(popcount(tables[0][k]), k);
        // Bitmap k includes levels 0 to k - 1, and the second cell adds two pixels at the even
        // ones. For k = 2 that is level 0 alone, giving 2; for k = 3 levels 0 and 2 give 4.
        EXPECT_EQ(popcount(tables[1][k]), 2 * ((k + 1) / 2));
    }
}

// A set is used when the cells its output needs are present; otherwise the built-in cell stands
// in. The same set is completed step by step, so the order of the assignments matters.
TEST(HalftoneLevels, IncompleteSetsTakeTheBuiltInCell)
{
    Cell c(8, 8, std::vector<uint16_t>(64, 1));
    HalftoneSet set {};
    set.outputType = 1;
    set.sharedCells = 1;
    set.cells[0] = set.cells[1] = &c.cell; // no cell 7
    FrameCells f = frameCells(&set, 1, true);
    EXPECT_EQ(f.cells[0], &RasterProcessor::builtInCell());
    set.cells[7] = &c.cell;
    f = frameCells(&set, 1, true);
    EXPECT_EQ(f.cells[0], &c.cell);
    EXPECT_TRUE(f.shared);
    // Four planes with black per band: cells 1, 2 and 3 (level tables 0, 2 and 3).
    Cell c2(8, 8, std::vector<uint16_t>(64, 1)), c3(8, 8, std::vector<uint16_t>(64, 1));
    set.sharedCells = 0;
    // Fills the remaining gaps with the plain cell; entries 1 and 7 are still set from above.
    // Cells 2 and 3 are then replaced by distinct ones, so that the pointers below identify which
    // entry was taken.
    for (int i = 2; i <= 6; ++i)
        set.cells[i] = &c.cell;
    set.cells[2] = &c2.cell, set.cells[3] = &c3.cell;
    f = frameCells(&set, 2, true);
    // The set's own output type is reported, 1, although the frame asks for mode 2.
    EXPECT_EQ(f.outputType, 1);
    EXPECT_FALSE(f.shared);
    EXPECT_EQ(f.cells[2], &c2.cell);
    EXPECT_EQ(f.cells[3], &c3.cell);
}

TEST(Bitmap1bTest, OwnsCopiesAttachesAndTurns)
{
    // 16 x 4: rows of 2 bytes; pixel (3, 9) is bit 0x40 of byte 7.
    Bitmap1b b(16, 4);
    ASSERT_NE(b.data, nullptr);
    EXPECT_TRUE(b.owned());
    EXPECT_EQ(b.bytes(), 8u);
    EXPECT_TRUE(std::all_of(b.data, b.data + 8, [](uint8_t v) { return v == 0; }));
    // A pixel's byte is row times row bytes plus column / 8, here 3 * 2 + 1 = 7, and its bit is
    // 0x80 shifted right by column % 8, here 1.
    b.setPixel(3, 9);
    EXPECT_EQ(b.data[7], 0x40);
    b.setPixel(4, 0); // beyond the rows: nothing
    // Column 16 needs its own check: its address would be byte 2, which is inside the buffer but
    // belongs to row 1.
    b.setPixel(0, 16);
    const uint8_t row[2] = { 0x81, 0xFF };
    b.setRow(1, row);
    EXPECT_EQ(b.data[2], 0x81);
    EXPECT_EQ(b.data[3], 0xFF);

    // A copy has its own bytes.
    Bitmap1b copy(b);
    ASSERT_NE(copy.data, b.data);
    EXPECT_TRUE(std::equal(b.data, b.data + 8, copy.data));
    // Clearing the copy and then finding the source's pixel still set proves that the two share no
    // storage.
    copy.clear();
    EXPECT_EQ(copy.data[7], 0);
    EXPECT_EQ(b.data[7], 0x40);

    // A width that is not a multiple of 8 keeps its last partial byte in every row.
    Bitmap1b narrow(12, 3);
    EXPECT_EQ(narrow.bytes(), 6u);
    // Twelve pixels round up to 2 bytes a row, so pixel (2, 11) is in byte 2 * 2 + 1 = 5 at bit
    // 0x80 >> 3 = 0x10.
    narrow.setPixel(2, 11);
    EXPECT_TRUE(narrow.pixel(2, 11));
    EXPECT_EQ(narrow.data[5], 0x10);

    // Attached memory is the caller's: not freed, not copied on attach.
    uint8_t memory[4] = { 0x80, 0, 0, 1 };
    {
        Bitmap1b attached;
        attached.attach(16, 2, memory);
        EXPECT_FALSE(attached.owned());
        EXPECT_TRUE(attached.pixel(0, 0));
        EXPECT_TRUE(attached.pixel(1, 15));
        // Resizing gives up the attached memory for storage of its own, which is why ownership
        // changes from false to true here.
        ASSERT_TRUE(attached.resize(8, 8));
        EXPECT_TRUE(attached.owned());
        EXPECT_EQ(attached.bytes(), 8u);
    }
    // Read after the scope has ended, so both the resize and the destructor have run. The array is
    // on the stack, and freeing it would be an error.
    EXPECT_EQ(memory[0], 0x80);

    // A quarter turn: (y, x) goes to (P - 1 - x, y) of a bitmap 4 wide and 16 high.
    RotatorSelector selector;
    // P is the old width, 16. The pixel at (3, 9) therefore lands at (16 - 1 - 9, 3) = (6, 3), and
    // width and height change places.
    ASSERT_TRUE(b.rotate(1, selector));
    EXPECT_EQ(b.width, 4);
    EXPECT_EQ(b.height, 16);
    EXPECT_TRUE(b.owned());
    int on = 0;
    for (uint16_t y = 0; y < b.height; ++y)
        for (uint16_t x = 0; x < b.width; ++x)
            on += b.pixel(y, x);
    EXPECT_EQ(on, 1 + 2 + 8); // (3, 9), 0x81 and 0xFF of row 1
    EXPECT_TRUE(b.pixel(15 - 9, 3));
    // Turning attached memory leaves the caller's bytes and owns the turned ones.
    Bitmap1b attached;
    attached.attach(16, 2, memory);
    // A half turn takes (y, x) to (1 - y, 15 - x), so the two set pixels change places. The turned
    // bits go to new storage, and the attached array keeps its values.
    ASSERT_TRUE(attached.rotate(2, selector));
    EXPECT_TRUE(attached.owned());
    EXPECT_EQ(memory[3], 1);
    EXPECT_TRUE(attached.pixel(1, 15)); // (0, 0) after a half turn
    EXPECT_TRUE(attached.pixel(0, 0)); // (1, 15)
    Bitmap1b empty;
    // A bitmap without data has nothing to turn, and rotate reports this as false.
    EXPECT_FALSE(empty.rotate(1, selector));
}

TEST(BlackGeneration, MasksKeepTheirShareOfColour)
{
    const HalftoneCell& cell = RasterProcessor::builtInCell();
    std::vector<uint64_t> memory(40);
    auto* buffer = reinterpret_cast<uint8_t*>(memory.data());
    // A set mask bit means that colour stays under the generated black. The percentage is thus the
    // share taken away: 0 keeps all 1024 pixels of the 32 x 32 mask and 100 keeps none.
    for (const auto& [percentage, on] : std::vector<std::pair<int, int>> { { 0, 1024 }, { 50, 512 }, { 100, 0 } }) {
        BlackMask m;
        ASSERT_TRUE(buildBlackMask(cell, uint8_t(percentage), buffer, blackMaskBytes(cell), m));
        int n = 0;
        for (int i = 0; i < 128; ++i)
            n += std::popcount(unsigned(m.data[i]));
        EXPECT_EQ(n, on) << percentage;
    }
    BlackMask m;
    // The memory itself is large enough; the stated size, one byte short, is what must be refused.
    EXPECT_FALSE(buildBlackMask(cell, 0, buffer, blackMaskBytes(cell) - 1, m));
}

// Works out the expected planes one pixel at a time and compares them with generateBlack, which
// may treat whole words or bytes at once. The mask widths are chosen to reach those different
// paths.
TEST(BlackGeneration, WordsBytesAndPixelsEqualThePixelRule)
{
    // Random C, M, Y, K planes of 96 x 40; masks 32, 24 and 12 pixels wide (words, bytes, pixels).
    std::mt19937 rng(7);
    const int32_t width = 96, lineBytes = 12, rows = 40;
    auto random = [&](size_t n) {
        std::vector<uint8_t> v(n);
        // Joining two random values by OR sets about three bits in four. All three colours then
        // meet at roughly 27 of 64 pixels, so both outcomes of the rule occur often.
        for (uint8_t& b : v)
            b = uint8_t(rng() | rng()); // mostly ink
        return v;
    };
    for (int maskWidth : { 0, 32, 24, 12 }) {
        SCOPED_TRACE(maskWidth);
        std::vector<std::vector<uint8_t>> maskData;
        BlackMask masks[3];
        for (int p = 0; p < 3 && maskWidth; ++p) {
            // The masks point into these vectors. When maskData grows, the inner vectors are moved
            // and keep their heap blocks, so the earlier pointers stay valid.
            maskData.push_back(random(size_t((maskWidth + 7) / 8) * 5));
            masks[p].attach(uint16_t(maskWidth), 5, maskData.back().data());
        }
        // At width 0 the masks are null, which stands for no colour kept: wherever black is
        // generated, C, M and Y are cleared.
        const BlackMask* const use[3]
            = { maskWidth ? &masks[0] : nullptr, maskWidth ? &masks[1] : nullptr, maskWidth ? &masks[2] : nullptr };
        std::vector<uint8_t> planes[4];
        for (auto& p : planes)
            p = random(size_t(lineBytes) * rows);
        std::vector<uint8_t> expect[4] = { planes[0], planes[1], planes[2], planes[3] };
        auto bit = [&](const std::vector<uint8_t>& v, int r, int c) {
            return (v[size_t(r * lineBytes + c / 8)] >> (7 - c % 8)) & 1;
        };
        auto set = [&](std::vector<uint8_t>& v, int r, int c, int on) {
            uint8_t& b = v[size_t(r * lineBytes + c / 8)];
            b = uint8_t(on ? b | (0x80 >> (c % 8)) : b & ~(0x80 >> (c % 8)));
        };
        const int64_t firstRow = 13; // the band's place on the page sets the mask phase
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < width; ++c) {
                // Black replaces colour where C, M and Y are all inked. Elsewhere the pixel stays
                // as it was, including any ink already in K. The test reads the untouched planes
                // and writes to expect, so earlier results cannot influence later ones.
                if (!(bit(planes[0], r, c) && bit(planes[1], r, c) && bit(planes[2], r, c)))
                    continue;
                set(expect[3], r, c, 1);
                for (int p = 0; p < 3; ++p) {
                    bool keep = false;
                    if (maskWidth) {
                        // The mask repeats from the page's origin, not the band's. Row 0 of the
                        // band is page row 13 and uses mask row 13 % 5 = 3; column 40 with a
                        // 32-wide mask uses mask column 8.
                        const int mr = int((firstRow + r) % 5), mc = c % maskWidth;
                        keep = (masks[p].data[size_t(mr * ((maskWidth + 7) / 8) + mc / 8)] >> (7 - mc % 8)) & 1;
                    }
                    set(expect[p], r, c, keep);
                }
            }
        // Whole and cut in bands of 7 rows: the same.
        for (int band : { rows, 7 }) {
            std::vector<uint8_t> got[4] = { planes[0], planes[1], planes[2], planes[3] };
            for (int r0 = 0; r0 < rows; r0 += band) {
                // Bands of 7 split the 40 rows into five full bands and one of 5.
                const int n = std::min(band, rows - r0);
                uint8_t* const p[4] = { got[0].data() + r0 * lineBytes, got[1].data() + r0 * lineBytes,
                    got[2].data() + r0 * lineBytes, got[3].data() + r0 * lineBytes };
                // Passing firstRow + r0 keeps the mask in step across cuts. The second band starts
                // at page row 20, mask row 0, just where the uncut run would be.
                generateBlack(p, width, lineBytes, n, firstRow + r0, use);
            }
            for (int p = 0; p < 4; ++p)
                EXPECT_EQ(got[p], expect[p]) << "plane " << p << " band " << band;
        }
    }
}

namespace {

// A page of `mode` with a square filled in one ink, rendered in strips of `strip` rows.
struct ColourPage {
    int32_t mode, width = 64, rows = 64, lineBytes;
    std::vector<uint8_t> planes[4];
    // A line of 64 pixels takes 64 bytes in mode 3, 192 in mode 4 and 8 in the one-bit modes.
    // Blank paper is 0xFF in the byte modes, where values are light, and 0 in the others, where a
    // set bit is ink.
    ColourPage(int32_t m) : mode(m), lineBytes(m == 3 ? 64 : (m == 4 ? 192 : 8))
    {
        const int n = m == 1 ? 3 : (m == 2 ? 4 : 1);
        for (int p = 0; p < n; ++p)
            planes[p].assign(size_t(lineBytes) * size_t(rows), (m >= 3) ? 0xFF : 0);
    }
    // Prepares once for the whole page and then draws all elements into each strip in turn. A
    // failed ASSERT leaves this function but not the calling test, so the test's later checks
    // still run.
    void render(const std::vector<ElementFill>& fills, int32_t strip, uint8_t percentage = 100)
    {
        std::vector<uint64_t> memory(1 << 16);
        Rasterizer r;
        std::vector<std::vector<int32_t>> points;
        std::vector<RasterElement> elements(fills.size());
        // One count serves every element: four corners and the first point repeated to close the
        // contour.
        const int32_t count = 5;
        for (size_t i = 0; i < fills.size(); ++i) {
            // Points are row, column pairs. Squares start 20 rows apart but are 26 high, so
            // neighbours overlap: rows 4 to 29, 24 to 49 and 44 to 69, the last cut off at the
            // page's 64 rows.
            const int32_t o = int32_t(i) * 20; // squares 4..40 shifted down the page
            points.push_back({ 4 + o, 4, 4 + o, 44, 30 + o, 44, 30 + o, 4, 4 + o, 4 });
            elements[i].kind = RasterElement::kPolygon;
            // Leaves the end column 44 out of the spans, which makes them 40 pixels wide; the
            // areas expected by the tests rely on it.
            elements[i].modes.spanEndExclusive = 1;
            // The pointer survives further push_back calls because moving a vector keeps its heap
            // block.
            elements[i].points = points.back().data();
            elements[i].counts = &count;
            elements[i].contours = 1;
            elements[i].fill = &fills[i];
        }
        ColourSetup setup { nullptr, mode, percentage };
        ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, elements.data(), int32_t(elements.size()),
            ClipRect { 0, 0, rows, width }, 16, 1.0f, &setup));
        ASSERT_EQ(r.colourResult(), 0);
        for (int32_t first = 0; first < rows; first += strip) {
            StripTarget t;
            StripTarget::Geometry g;
            g.colourMode = mode, g.width = width, g.lineBytes = lineBytes, g.firstRow = first;
            g.rows = std::min(strip, rows - first);
            // The strip's planes start at its own first row, while g.firstRow still tells its
            // place on the page. Planes that the mode lacks are passed as null.
            for (int p = 0; p < 4; ++p)
                g.planes[p] = planes[p].empty() ? nullptr : planes[p].data() + size_t(first) * size_t(lineBytes);
            ASSERT_TRUE(t.attach(g));
            renderElements(r, elements.data(), int32_t(elements.size()), t);
            r.finishStrip(t);
        }
    }
    // Sums set bits over the full width of rows r0 to r1 - 1. This is a pixel count in the one-bit
    // modes; in the byte modes it would mean nothing.
    int ink(int plane, int r0, int r1) const
    {
        int n = 0;
        for (int r = r0; r < r1; ++r)
            for (int b = 0; b < lineBytes; ++b)
                n += std::popcount(unsigned(planes[plane][size_t(r * lineBytes + b)]));
        return n;
    }
};

// The components are amounts of light, so 0, 0, 0 is black, unlike the level of a grey fill.
ElementFill rgb(uint8_t r, uint8_t g, uint8_t b)
{
    ElementFill f;
    f.record[4] = r, f.record[5] = g, f.record[6] = b;
    return f;
}
// The level is an amount of ink: grey(64) comes out as 255 - 64 = 191 on an 8-bit page. A 1 in the
// first record byte marks this form, and a 2 marks a pattern.
ElementFill grey(uint8_t level)
{
    ElementFill f;
    f.record[0] = 1, f.record[4] = level;
    return f;
}

} // namespace

// The frame's set-up configures the rasterizer's own raster processor in the one-bit modes: the
// frame's cells (separate cells of three planes here), ink mode and monochrome conversion; the
// byte modes and a frame without colours leave it alone.
TEST(ElementColour, PrepareConfiguresTheFramesRasterProcessor)
{
    // The cells differ in size, so a matrix's width and height tell which cell it was built from.
    // Cells 1, 2 and 3 go to C, M and Y.
    const Cell c0(8, 4, std::vector<uint16_t>(32, 1)), c1(8, 2, std::vector<uint16_t>(16, 1)),
        c2(4, 4, std::vector<uint16_t>(16, 1)), c3(4, 2, std::vector<uint16_t>(8, 1));
    struct Row {
        int32_t mode;
        bool colour;
        int32_t processorMode;
        uint16_t cWidth; // 0: no colour matrix built
    } rows[] = {
        { 1, true, RasterProcessor::Cmy, 8 },
        { 0, true, RasterProcessor::Grey, 0 },
        { 3, true, RasterProcessor::Grey, 0 },
        { 1, false, RasterProcessor::Grey, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.mode) + (row.colour ? " with colours" : " without"));
        HalftoneSet set {};
        set.outputType = row.mode, set.sharedCells = 0;
        const HalftoneCell* cells[8]
            = { &c0.cell, &c1.cell, &c2.cell, &c3.cell, &c0.cell, &c0.cell, &c0.cell, &c0.cell };
        std::copy(cells, cells + 8, set.cells);
        ColourSetup setup { &set, row.mode, 100 };
        setup.inkMode = 1, setup.convertMonochrome = 1;
        std::vector<uint64_t> memory(1 << 16);
        Rasterizer r;
        ASSERT_TRUE(r.prepare(memory.data(), memory.size() * 8, nullptr, 1, ClipRect { 0, 0, 63, 63 }, 16, 1.0f,
            row.colour ? &setup : nullptr));
        const RasterProcessor& rp = r.rasterProcessor();
        // Both conditions are needed: a colour set-up must be given and the mode must be one of
        // the one-bit modes, 0 to 2.
        const bool configured = row.colour && row.mode <= 2;
        EXPECT_EQ(rp.mode(), row.processorMode);
        EXPECT_EQ(rp.inkMode(), configured ? 1 : 0);
        EXPECT_EQ(rp.convertMonochrome(), configured ? 1 : 0);
        EXPECT_EQ(rp.matrixK().cells != nullptr, configured);
        EXPECT_EQ(rp.matrixC().width, row.cWidth);
        if (row.cWidth) {
            // Each plane's own cell: thresholds in row order, one level apart.
            EXPECT_EQ(rp.matrixC().height, 2);
            // In a cell 8 wide, index 9 is row 1, column 1. With one pixel per level in row order,
            // its threshold is its index.
            EXPECT_EQ(rp.matrixC().cells[9], 9);
            EXPECT_EQ(rp.matrixM().width, 4);
            EXPECT_EQ(rp.matrixM().height, 4);
            EXPECT_EQ(rp.matrixY().height, 2);
        }
    }
}

TEST(ElementColour, GreyAndColourInEveryMode)
{
    // Rows 4..29 of a square 40 wide: 1,040 pixels; the built-in cell's level 128 covers half.
    const int area = 26 * 40;
    {
        ColourPage page(0);
        page.render({ grey(128) }, 64);
        // The square is not a whole number of 32 x 32 cells, so the share of ink is near half but
        // not exact: 520 pixels, give or take 65.
        EXPECT_NEAR(page.ink(0, 0, 64), area / 2, area / 16);
    }
    {
        // Red: magenta and yellow full, no cyan.
        ColourPage page(1);
        page.render({ rgb(255, 0, 0) }, 64);
        EXPECT_EQ(page.ink(0, 0, 64), 0);
        EXPECT_EQ(page.ink(1, 0, 64), area);
        EXPECT_EQ(page.ink(2, 0, 64), area);
    }
    {
        // Four planes: dark grey in C, M, Y becomes black; pure black goes to K as before.
        ColourPage page(2);
        page.render({ rgb(64, 64, 64), rgb(0, 0, 0) }, 64);
        EXPECT_EQ(page.ink(0, 0, 24) + page.ink(1, 0, 24) + page.ink(2, 0, 24), 0);
        // Rows 0 to 23 contain 20 rows of the grey square and none of the black one. Light of 64
        // means ink of 191 in 255, about three quarters of 800 pixels. Rows 30 to 49 belong to the
        // black square alone.
        EXPECT_NEAR(page.ink(3, 0, 24), 20 * 40 * 3 / 4, 40);
        EXPECT_EQ(page.ink(3, 30, 50), 20 * 40);
    }
    {
        ColourPage page(3);
        page.render({ grey(64) }, 64);
        EXPECT_EQ(page.planes[0][size_t(10 * 64 + 10)], 191);
        EXPECT_EQ(page.planes[0][size_t(2 * 64 + 10)], 255);
    }
    {
        ColourPage page(4);
        page.render({ rgb(10, 200, 30) }, 64);
        // Three bytes per pixel, so offset 30 in row 10 is pixel 10, well inside the square.
        const uint8_t* p = &page.planes[0][size_t(10 * 192 + 30)];
        EXPECT_EQ(p[0], 10);
        EXPECT_EQ(p[1], 200);
        EXPECT_EQ(p[2], 30);
    }
}

TEST(ElementColour, GreyLevelsOnFourPlanesInkTheBlackPlaneAlone)
{
    // Whatever share of colour stays under generated black, a grey level is black ink: the same
    // screen as on one plane, nothing on C, M and Y. An RGB grey stays a colour.
    const int area = 20 * 40;
    ColourPage single(0);
    single.render({ grey(128) }, 64);
    for (uint8_t percentage : { uint8_t(100), uint8_t(40), uint8_t(0) }) {
        SCOPED_TRACE(int(percentage));
        ColourPage page(2);
        ElementFill covering = grey(128);
        covering.opaque = true;
        // Rows 0 to 23 show the first grey alone, and rows 44 to 63 show the opaque grey over the
        // blue square's last rows. The two checks use these ranges so that uncovered blue does not
        // disturb them.
        page.render({ grey(128), rgb(0, 0, 255), covering }, 64, percentage);
        EXPECT_EQ(page.ink(0, 0, 24) + page.ink(1, 0, 24) + page.ink(2, 0, 24), 0);
        for (int r = 0; r < 24; ++r)
            EXPECT_EQ(std::vector<uint8_t>(page.planes[3].begin() + r * 8, page.planes[3].begin() + r * 8 + 8),
                std::vector<uint8_t>(single.planes[0].begin() + r * 8, single.planes[0].begin() + r * 8 + 8))
                << "row " << r;
        // The opaque grey over the blue square leaves no colour under it.
        EXPECT_EQ(page.ink(0, 44, 64) + page.ink(1, 44, 64), 0);
        EXPECT_NEAR(page.ink(3, 44, 64), area / 2, area / 8);
    }
}

// Compares pages drawn in strips with a page drawn in one piece. Heights of 1 and 7 cut through
// halftone cells, masks and the 8-row hatch, so a phase counted from the strip instead of the page
// would show.
TEST(ElementColour, AnyStripHeightGivesTheSamePage)
{
    std::vector<uint8_t> pattern = { 0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81 };
    ElementFill hatch;
    hatch.record[0] = 2;
    hatch.pattern = pattern.data(), hatch.patternWidth = 8, hatch.patternHeight = 8;
    const std::vector<ElementFill> fills = { grey(100), rgb(200, 30, 90), hatch };
    for (int mode = 0; mode <= 4; ++mode) {
        SCOPED_TRACE(mode);
        for (uint8_t percentage : { uint8_t(100), uint8_t(40) }) {
            ColourPage whole(mode);
            whole.render(fills, 64, percentage);
            for (int strip : { 1, 7, 32 }) {
                ColourPage cut(mode);
                cut.render(fills, strip, percentage);
                // Planes a mode does not have are empty on both pages and compare equal, so all
                // four can be checked in every mode.
                for (int p = 0; p < 4; ++p)
                    EXPECT_EQ(cut.planes[p], whole.planes[p]) << "strip " << strip << " plane " << p;
            }
        }
    }
}

TEST(ElementColour, PatternFillsRepeatInThePagePhase)
{
    // A 16 x 2 pattern: row 0 the left byte on, row 1 the right byte.
    std::vector<uint8_t> pattern = { 0xFF, 0x00, 0x00, 0xFF };
    ElementFill fill;
    fill.record[0] = 2;
    fill.pattern = pattern.data(), fill.patternWidth = 16, fill.patternHeight = 2;
    ColourPage page(0);
    // Strips of 5 rows begin on odd and even page rows in turn, so a 2-row pattern restarted at
    // each strip would come out swapped.
    page.render({ fill }, 5);
    for (int r = 4; r < 30; ++r)
        for (int c = 4; c < 44; ++c) {
            const bool on = (page.planes[0][size_t(r * 8 + c / 8)] >> (7 - c % 8)) & 1;
            // Phase counts from the page's corner, not the square's: the square starts at column
            // 4, yet the first change is at column 8. Even rows are on in columns 0 to 7 of each
            // 16, odd rows in 8 to 15.
            EXPECT_EQ(on, (r % 2 == 0) == (c % 16 < 8)) << r << "," << c;
        }
}

TEST(PatternTiles, FactorsAndTileSizes)
{
    EXPECT_EQ(leastCommonMultiple(40, 32), 160u);
    EXPECT_EQ(leastCommonMultiple(160, 12), 480u);
    EXPECT_EQ(leastCommonMultiple(12, 0), 0u);
    // The base is the cell width brought to a multiple of 32: 40 becomes 160, and 64 already is
    // one.
    EXPECT_EQ(tileBase(40), 160);
    EXPECT_EQ(tileBase(64), 64);
    struct Row {
        uint16_t base, pattern;
        PatternFactors f;
        uint16_t width;
    } rows[] = {
        { 32, 12, {}, 96 }, { 160, 12, {}, 480 }, // a 40-pixel cell
        { 32, 16, {}, 32 }, // the pattern divides the base
        { 32, 1000, {}, 1536 }, // capped
        { 32, 12, { 1, 2 }, 96 }, // 24 wide scaled
        { 32, 16, { 1, 1.5f }, 96 }, { 32, 1, { 1, 0.5f }, 32 }, // scaled to nothing: the base
    };
    // The width is the common multiple of the base and the scaled pattern. For 12 at factor 2 that
    // is 24 and 32, giving 96; for 1000 it would be 4000, so the cap of 1536 applies.
    for (const Row& r : rows)
        EXPECT_EQ(patternTileSize(r.base, 32, r.pattern, 8, r.f).width, r.width) << r.base << " " << r.pattern;
    EXPECT_EQ(patternTileSize(32, 160, 8, 300, {}).height, 512); // lcm 2400 capped at 512
    struct FactorRow {
        float a, b, resX, resY;
        int mode;
        float v, h;
    } factors[] = {
        { 1, 1, 600, 600, 2, 2, 2 },
        { 0.5f, 0.75f, 600, 600, 2, 1, 1.5f },
        { 0.75f, 2, 300, 300, 2, 1, 2 },
        { 0.5f, 0.75f, 600, 300, 2, 1, 1 }, // widths double only at a vertical 600
        { 2, 0.5f, 600, 600, 1, 2, 0.5f },
    };
    for (const FactorRow& r : factors) {
        // In mode 2 at 600 both ways the factors double, 0.75 becoming 1.5. In the rows at a
        // vertical 300, values below 1 rise to 1 instead, and mode 1 leaves them as given. All the
        // values are exact in binary, so plain equality works.
        const PatternFactors f = patternFactors(r.a, r.b, r.resX, r.resY, r.mode);
        EXPECT_EQ(f.v, r.v) << r.a << "," << r.b;
        EXPECT_EQ(f.h, r.h) << r.a << "," << r.b;
    }
}

TEST(PatternTiles, TilesRepeatWholePatterns)
{
    // A 16 x 3 pattern into a 40 x 10 tile: 32 x 9, the rows side by side and down.
    const uint8_t pattern[] = { 0x81, 0x01, 0x42, 0x02, 0x24, 0x04 };
    // The filler 0xEE differs from every pattern byte, so a byte the tiling left out would be
    // noticed.
    std::vector<uint8_t> data(8 * 10, 0xEE);
    BitTile tile { 40, 10, 8, data.data() };
    // The tile shrinks to whole repeats: 40 / 16 gives 2 across, 32 pixels, and 10 / 3 gives 3
    // down, 9 rows. Its row length stays at 8 bytes.
    ASSERT_TRUE(tilePattern(tile, pattern, 16, 3));
    EXPECT_EQ(tile.width, 32);
    EXPECT_EQ(tile.height, 9);
    for (int r = 0; r < 9; ++r)
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ(data[size_t(r * 8 + b)], pattern[(r % 3) * 2 + b % 2]) << r << "," << b;
    BitTile small { 8, 8, 1, data.data() };
    // A tile 8 wide cannot hold even one 16-wide pattern, so the call fails.
    EXPECT_FALSE(tilePattern(small, pattern, 16, 3));
}

TEST(PatternTiles, MasksAtTheCommonFactors)
{
    // Masks of one 16 x 2 row pair; 'x' opaque (transparent byte 7).
    auto pattern = [](const char* row0, const char* row1) {
        std::vector<uint8_t> p;
        for (const char* r : { row0, row1 })
            for (size_t i = 0; r[i]; ++i)
                p.push_back(r[i] == 'x' ? 1 : 7);
        return p;
    };
    auto bits = [](const std::vector<uint8_t>& data, int rowBytes, int row, int count) {
        std::string s;
        for (int b = 0; b < count; ++b)
            s += (data[size_t(row * rowBytes + b / 8)] >> (7 - b % 8)) & 1 ? 'x' : '.';
        return s;
    };
    struct Row {
        // At factor 0.5 every second pixel and row is taken, so the inked second row disappears.
        // At 1.5 the pixel before the first is the last of the same row: the row ending in x
        // starts with two bits set, the other with one.
        PatternFactors f;
        const char *row0, *row1;
        std::vector<std::string> expect; // the tile's first rows
    } rows[] = {
        { {}, "x..x....xxxxxxxx", "................", { "x..x....xxxxxxxx", "................" } },
        { { 1, 2 }, "x.x.....", "........", { "xx..xx.........." } },
        { { 2, 1 }, "x.......", ".x......", { "x.......", "x.......", ".x......", ".x......" } },
        { { 0.5f, 0.5f }, "x.x.....xx......", "xxxxxxxxxxxxxxxx", { "xx..x..." } },
        // Even places two bits (the first only after an opaque pixel), odd places one.
        { { 1, 1.5f }, "xx.x............", "x..............x",
            { ".xx..x..................", "xx.....................x" } },
        { { 1, 1.5f }, "xxxxxxxx", "........", { "xxxxxxxxxxxxxxxxxxxxxxxx" } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.row0);
        const std::vector<uint8_t> p = pattern(r.row0, r.row1);
        const uint16_t width = uint16_t(std::strlen(r.row0));
        // The buffer starts with stray bits set, so the mask must write its transparent pixels too
        // and not just the opaque ones.
        std::vector<uint8_t> data(8 * 8, 0xEE);
        BitTile tile { 48, 8, 8, data.data() };
        buildPatternMask(tile, p.data(), width, 2, 7, r.f);
        for (size_t i = 0; i < r.expect.size(); ++i)
            EXPECT_EQ(bits(data, 8, int(i), int(r.expect[i].size())), r.expect[i]) << i;
    }
    // Repeated across (units of the scaled pattern) and down (bands of its rows).
    const std::vector<uint8_t> p = pattern("x.......", ".x......");
    std::vector<uint8_t> data(8 * 8);
    BitTile tile { 48, 8, 8, data.data() };
    buildPatternMask(tile, p.data(), 8, 2, 7, {});
    for (int row = 0; row < 8; ++row) {
        std::string expect;
        for (int k = 0; k < 6; ++k)
            expect += row % 2 ? ".x......" : "x.......";
        EXPECT_EQ(bits(data, 8, row, 48), expect) << row;
    }
    // A pattern 8 wide at h = 0.5 has no mask.
    buildPatternMask(tile, p.data(), 8, 2, 7, { 1, 0.5f });
    // Half of 8 pixels is 4, less than a byte. The buffer still held the mask built just before,
    // so an all-zero result also shows that the old mask was wiped.
    EXPECT_TRUE(std::all_of(data.begin(), data.end(), [](uint8_t b) { return b == 0; }));
}
