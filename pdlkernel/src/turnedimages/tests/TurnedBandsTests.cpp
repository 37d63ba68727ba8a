// The display list's image bands in turned and mirrored frames: every source pixel lands where
// the frame's transformation puts the page point it covers, for one-bit and eight-bit bands of
// one or more planes, row bands and tiles, and the turned bands stay about a band's size.
#include "displaylist/DisplayListFactory.h"
#include "framework/RasterBuffer.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Window {
    int firstColumn, firstRow, rows, columns;
};

struct Case {
    const char* name;
    int width, height, bits, components;
    std::vector<Window> bands;
};

// The source value of (row, column) in a plane: no two pixels of a small image alike.
int sample(int bits, int plane, int row, int column)
{
    const int v = row * 131 + column * 7 + plane * 59 + (row * column) % 13;
    return bits == 1 ? (v / 3 + row) % 2 : v % 251;
}

struct Point {
    double x, y;
};

// The frame's transformations as the display list documents them, applied to a page point.
struct Turn {
    int turns; // quarter turns, (x, y) -> (y, -x) each
    int mirror; // 0, 63 (x -> -x) or 0xFC00 (y -> -y), before the turns
    Point apply(Point p) const
    {
        if (mirror == 63)
            p.x = -p.x;
        if (mirror == 0xFC00)
            p.y = -p.y;
        for (int i = 0; i < turns; ++i)
            p = { p.y, -p.x };
        return p;
    }
};

class TurnedBands : public ::testing::Test {
protected:
    void SetUp() override
    {
        core.reset(QzPdlMemoryManager::create(4000000, 100000, false));
        ASSERT_EQ(QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()), 1);
        list = DisplayListFactory::create(mm, 32768, 100000, "");
        ASSERT_NE(list, nullptr);
    }
    void TearDown() override { DisplayListFactory::release(list); }

    void add(const Case& c)
    {
        ASSERT_EQ(list->placeImage(c.width, c.height, 10, 20, c.height, c.width), 0u);
        for (const Window& w : c.bands) {
            const int planeBytes = c.bits == 1 ? (w.columns + 7) / 8 + 1 : w.columns + 3; // padded rows
            PtrOf<IRasterBuffer> band;
            RasterBuffer::create(band, 12, w.rows, c.components, c.bits, w.columns, planeBytes * c.components, 3);
            ASSERT_TRUE(band);
            band->SetPosition(w.firstColumn, w.firstRow);
            uint8_t* data = band->GetData();
            for (int k = 0; k < c.components; ++k)
                for (int r = 0; r < w.rows; ++r)
                    for (int j = 0; j < w.columns; ++j) {
                        uint8_t* row
                            = data + size_t(k) * size_t(planeBytes) * size_t(w.rows) + size_t(r) * size_t(planeBytes);
                        const int v = sample(c.bits, k, w.firstRow + r, w.firstColumn + j);
                        if (c.bits == 8)
                            row[j] = uint8_t(v);
                        else if (v)
                            row[j >> 3] |= uint8_t(0x80 >> (j & 7));
                    }
            ASSERT_EQ(list->addImageBand(band), 0u) << c.name;
        }
    }

    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    IDisplayList* list { nullptr };
};

} // namespace

TEST_F(TurnedBands, EveryPixelLandsWhereTheFrameTurnsIt)
{
    const Case cases[] = {
        { "one-bit rows", 13, 7, 1, 1, { { 0, 0, 3, 13 }, { 0, 3, 4, 13 } } },
        // Rows sent past the image's height are never drawn, turned or not.
        { "one-bit rows past the height", 13, 7, 1, 1, { { 0, 0, 3, 13 }, { 0, 3, 6, 13 } } },
        { "one-bit tiles", 21, 6, 1, 1, { { 0, 0, 6, 9 }, { 9, 0, 6, 12 } } },
        { "one-bit planes", 11, 5, 1, 4, { { 0, 0, 2, 11 }, { 0, 2, 3, 11 } } },
        { "grey rows", 9, 8, 8, 1, { { 0, 0, 5, 9 }, { 0, 5, 3, 9 } } },
        { "rgb rows and a tile", 10, 9, 8, 3, { { 0, 0, 4, 10 }, { 0, 4, 3, 10 }, { 3, 7, 2, 5 } } },
    };
    for (const Case& c : cases)
        for (int turns = 0; turns < 4; ++turns)
            for (int mirror : { 0, 63, 0xFC00 }) {
                if (!turns && !mirror)
                    continue;
                const std::string what
                    = std::string(c.name) + " turns " + std::to_string(turns) + " mirror " + std::to_string(mirror);
                list->undo();
                list->compact();
                add(c);
                if (mirror)
                    list->mirror(mirror);
                list->rotate(turns);
                // The turned picture as the bands hand it out, by (turned row, column, plane).
                struct Seen {
                    std::map<std::tuple<int, int, int>, int> pixels;
                    std::vector<DlImageBand> bands;
                    int duplicates { 0 };
                } seen;
                list->visitImageBands(
                    [](void* context, const DlImageBand& b) {
                        auto& s = *static_cast<Seen*>(context);
                        s.bands.push_back(b);
                        for (int k = 0; k < b.components; ++k)
                            for (int r = 0; r < b.rows; ++r)
                                for (int j = 0; j < b.pixels; ++j) {
                                    const uint8_t* row = b.data + size_t(k) * size_t(b.bytesPerLine) * size_t(b.rows)
                                        + size_t(r) * size_t(b.bytesPerLine);
                                    const int v = b.bits == 8 ? row[j] : (row[j >> 3] >> (7 - (j & 7))) & 1;
                                    s.duplicates
                                        += !s.pixels.emplace(std::make_tuple(b.firstRow + r, b.firstColumn + j, k), v)
                                                .second;
                                }
                    },
                    &seen);
                ASSERT_FALSE(seen.bands.empty()) << what;
                EXPECT_EQ(seen.duplicates, 0) << what;
                const DlImageBand& first = seen.bands.front();
                EXPECT_EQ(first.sourceWidth, turns % 2 ? c.height : c.width) << what;
                EXPECT_EQ(first.sourceHeight, turns % 2 ? c.width : c.height) << what;
                // Each source pixel is the page pixel at line 10 + row, pixel 20 + column; the
                // frame's transformation moves page pixels like the points of the vectors.
                const Turn turn { turns, mirror };
                size_t expected = 0;
                for (const Window& w : c.bands)
                    for (int r = w.firstRow; r < std::min(w.firstRow + w.rows, c.height); ++r)
                        for (int col = w.firstColumn; col < w.firstColumn + w.columns; ++col) {
                            const Point p = turn.apply({ 10.0 + r, 20.0 + col });
                            const int line = int(p.x) - first.destination.x0;
                            const int pixel = int(p.y) - first.destination.y0;
                            for (int k = 0; k < c.components; ++k, ++expected) {
                                const auto it = seen.pixels.find({ line, pixel, k });
                                ASSERT_NE(it, seen.pixels.end()) << what << " row " << r << " column " << col;
                                EXPECT_EQ(it->second, sample(c.bits, k, r, col))
                                    << what << " row " << r << " column " << col;
                            }
                        }
                EXPECT_EQ(seen.pixels.size(), expected) << what;
            }
}

// A quarter turn makes the source columns the turned rows: a run of bands goes out in bands of
// about the size of the largest one (never the whole image at once), in full turned rows when the
// bands held cover every row, and each band keeps its place among the vectors.
TEST_F(TurnedBands, QuarterTurnsGoOutBandByBandInDrawingOrder)
{
    const Case big { "big", 300, 600, 8, 1, {} };
    ASSERT_EQ(list->placeImage(big.width, big.height, 0, 0, big.height, big.width), 0u);
    auto band = [&](int firstRow, int rows) {
        PtrOf<IRasterBuffer> b;
        RasterBuffer::create(b, 12, rows, 1, 8, big.width, big.width, 3);
        b->SetPosition(0, firstRow);
        std::memset(b->GetData(), firstRow / 100, size_t(rows) * size_t(big.width));
        return b;
    };
    for (int row = 0; row < 400; row += 100)
        ASSERT_EQ(list->addImageBand(band(row, 100)), 0u);
    DlPath path {};
    path.kinds[0] = 1, path.kinds[1] = 0;
    path.points[1][0] = 5, path.points[1][1] = 5;
    path.count = 2;
    ASSERT_EQ(list->addVectorPath(path, 0), 0u);
    for (int row = 400; row < 600; row += 100)
        ASSERT_EQ(list->addImageBand(band(row, 100)), 0u);
    list->rotate(1);
    std::vector<DlImageBand> bands;
    list->visitImageBands(
        [](void* c, const DlImageBand& b) { static_cast<std::vector<DlImageBand>*>(c)->push_back(b); }, &bands);
    ASSERT_GT(bands.size(), 2u);
    int vectorsBefore = 0;
    std::map<int, int> rowsBefore; // turned rows handed out per place among the vectors
    for (const DlImageBand& b : bands) {
        EXPECT_LE(int64_t(b.bytesPerLine) * b.rows, 65536);
        EXPECT_GE(b.vectorsBefore, vectorsBefore); // drawing order kept
        vectorsBefore = b.vectorsBefore;
        rowsBefore[b.vectorsBefore] += b.rows;
        // Bands before the vector hold source rows 0-399, the others 400-599: turned columns
        // 200-599 and 0-199 of the turned image.
        EXPECT_EQ(b.firstColumn, b.vectorsBefore == 0 ? 200 : 0);
        EXPECT_EQ(b.pixels, b.vectorsBefore == 0 ? 400 : 200);
    }
    EXPECT_EQ(rowsBefore, (std::map<int, int> { { 0, 300 }, { 1, 300 } }));
    // Without the vector between them the bands turn into full rows of the turned image.
    list->undo();
    list->compact();
    ASSERT_EQ(list->placeImage(big.width, big.height, 0, 0, big.height, big.width), 0u);
    for (int row = 0; row < 600; row += 100)
        ASSERT_EQ(list->addImageBand(band(row, 100)), 0u);
    list->rotate(3);
    bands.clear();
    list->visitImageBands(
        [](void* c, const DlImageBand& b) { static_cast<std::vector<DlImageBand>*>(c)->push_back(b); }, &bands);
    int rows = 0;
    for (const DlImageBand& b : bands) {
        EXPECT_EQ(b.firstColumn, 0);
        EXPECT_EQ(b.pixels, 600);
        EXPECT_EQ(b.firstRow, rows);
        // Turned three times: turned row t is source column 299 - t, turned column j source row j.
        EXPECT_EQ(b.data[0], 0);
        EXPECT_EQ(b.data[599], 5);
        rows += b.rows;
    }
    EXPECT_EQ(rows, 300);
}
