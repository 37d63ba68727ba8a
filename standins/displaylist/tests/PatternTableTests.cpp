// The pattern table the rasterizer reads back: entries in number order, the colour pattern's
// marker, the tiles per entry, and each pattern by id in its own form; and the operation
// numbers the callers address the list's members with.
#include "KernelList.h"
#include "displaylist/DisplayListFactory.h"
#include "displaylist/DisplayListOperations.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST(DisplayListPatterns, TableEntriesAndBitmapsById)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->patternCount(), 0);
    const uint8_t bits[2] { 0xA5, 0x5A };
    const uint8_t grey[4] { 0, 10, 20, 30 };
    const uint8_t colour[6] { 1, 2, 3, 4, 5, 6 };
    const uint8_t none[3] { 0, 0, 0 }, white[3] { 255, 255, 255 };
    ASSERT_EQ(list->definePattern(bits, 8, 2, 5), 0u);
    ASSERT_EQ(list->defineBytePattern(grey, 2, 2, 1, none, 3), 0u);
    ASSERT_EQ(list->defineBytePattern(colour, 2, 1, 3, white, 9), 0u);
    ASSERT_EQ(list->patternCount(), 3);
    struct Entry {
        std::vector<int> words;
    } const entries[] = { { { 0, 0, 0, 0 } }, { { 1, 1, 1, 1 } }, { { 2, 2, 2, kDlColourPattern } } };
    for (int i = 0; i < 3; ++i) {
        uint16_t words[4] {};
        ASSERT_TRUE(list->patternEntry(i, words)) << i;
        EXPECT_EQ((std::vector<int> { words[0], words[1], words[2], words[3] }), entries[i].words) << i;
        uint16_t tiles[5] {};
        ASSERT_TRUE(list->patternTileIndexes(i, tiles));
        EXPECT_EQ(tiles[0], i);
        EXPECT_EQ(tiles[4], i);
    }
    uint16_t words[4] {}, tiles[5] {};
    EXPECT_FALSE(list->patternEntry(3, words));
    EXPECT_FALSE(list->patternEntry(-1, words));
    EXPECT_FALSE(list->patternTileIndexes(3, tiles));

    // Patterns by id, the index of their entry: 0 is number 3, 1 number 5, 2 number 9.
    DlPatternBitmap b;
    ASSERT_TRUE(list->bilevelPatternHeader(1, b));
    EXPECT_EQ(b.width, 8);
    EXPECT_EQ(b.height, 2);
    EXPECT_EQ(b.components, 0);
    EXPECT_EQ(std::memcmp(b.data, bits, 2), 0);
    EXPECT_FALSE(list->patternBitmap(1, b)); // not a byte pattern
    ASSERT_TRUE(list->patternBitmap(0, b));
    EXPECT_EQ(b.components, 1);
    EXPECT_EQ(std::memcmp(b.data, grey, 4), 0);
    ASSERT_TRUE(list->patternBitmap(2, b));
    EXPECT_EQ(b.components, 3);
    EXPECT_EQ(b.transparent[0], 255);
    EXPECT_EQ(std::memcmp(b.data, colour, 6), 0);
    EXPECT_FALSE(list->bilevelPatternHeader(2, b));
    EXPECT_FALSE(list->patternBitmap(3, b));
    EXPECT_FALSE(list->patternBitmap(kDlColourPattern, b));
    // A number defined again in the other form: the last definition counts.
    ASSERT_EQ(list->defineBytePattern(grey, 2, 2, 1, none, 5), 0u);
    EXPECT_FALSE(list->bilevelPatternHeader(1, b));
    EXPECT_TRUE(list->patternBitmap(1, b));
    EXPECT_EQ(list->patternCount(), 3);
    // Numbers above the ids a table gives (the graphics layer's from 1000 on) still get ids.
    ASSERT_EQ(list->definePattern(bits, 8, 2, 1000), 0u);
    ASSERT_TRUE(list->patternEntry(3, words));
    EXPECT_EQ(words[3], 3);
    ASSERT_TRUE(list->bilevelPatternHeader(3, b));
    EXPECT_EQ(std::memcmp(b.data, bits, 2), 0);
}

TEST(DisplayListPatterns, OperationNumbersNameTheirMembers)
{
    struct Row {
        uint16_t number;
        const char* member;
    } const rows[] = {
        { 6, "addDot" },
        { 13, "setOption" },
        { 14, "setOption" },
        { 31, "bilevelPatternHeader" },
        { 37, "patternBitmap" },
        { 43, "patternCount" },
        { 50, "patternTileIndexes" },
        { 51, "patternEntry" },
        { 74, "patternMode" },
    };
    for (const Row& r : rows) {
        const dlop::Operation* op = dlop::find(dlop::kOperations, r.number);
        ASSERT_NE(op, nullptr) << r.number;
        ASSERT_NE(op->member, nullptr) << r.number;
        EXPECT_EQ(std::string(op->member), r.member) << r.number;
    }
}

// The byte patterns' continuous-tone tiles (8-bit for one component, 24-bit for colour, at their
// entries' indexes, holding their patterns' bytes and remade when a pattern grows), the pattern
// planes' size in 8-byte units and the scaling flag as forwarded.
TEST(DisplayListPatterns, ContinuousToneTilesPlaneSizeAndScalingFlag)
{
    dltest::KernelList kernel;
    auto& list = kernel.list;
    ASSERT_NE(list, nullptr);
    IDisplayList& dl = *list;
    EXPECT_EQ(dl.contoneTiles(), nullptr);
    EXPECT_EQ(dl.patternPlaneCount(), 0);
    EXPECT_EQ(dl.patternScalingFlag(), 0);
    const uint8_t bits[2] { 0xF0, 0x0F };
    std::vector<uint8_t> grey(5 * 3, 7), colour(3 * 4 * 2, 9);
    const uint8_t none[3] {};
    ASSERT_EQ(dl.definePattern(bits, 8, 2, 1000), 0u);
    ASSERT_EQ(dl.defineBytePattern(grey.data(), 5, 3, 1, none, 1001), 0u);
    ASSERT_EQ(dl.defineBytePattern(colour.data(), 4, 2, 3, none, 1002), 0u);
    struct Row {
        int32_t entry;
        uint16_t grey, colour;
    } const rows[]
        = { { 0, kDlColourPattern, kDlColourPattern }, { 1, 1, kDlColourPattern }, { 2, kDlColourPattern, 2 },
              { 3, kDlColourPattern, kDlColourPattern }, { -1, kDlColourPattern, kDlColourPattern } };
    for (const Row& r : rows) {
        EXPECT_EQ(dl.contoneTileIndex(r.entry), r.grey) << r.entry;
        EXPECT_EQ(dl.colourContoneTileIndex(r.entry), r.colour) << r.entry;
    }
    DlTile* g = dl.contoneTiles();
    DlTile* c = dl.colourContoneTiles();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(g[0].data, nullptr);
    EXPECT_EQ(c[1].data, nullptr);
    ASSERT_NE(g[1].data, nullptr);
    ASSERT_NE(c[2].data, nullptr);
    std::memset(g[1].data, 1, 5 * 3);
    std::memset(c[2].data, 1, 4 * 2 * 3);
    // (15 + 24) bytes of byte patterns: 5 units.
    EXPECT_EQ(dl.patternPlaneCount(), 5);
    // Number 1001 grows: its tile is remade with room for it.
    std::vector<uint8_t> larger(40 * 30, 3);
    ASSERT_EQ(dl.defineBytePattern(larger.data(), 40, 30, 1, none, 1001), 0u);
    g = dl.contoneTiles();
    ASSERT_NE(g, nullptr);
    ASSERT_NE(g[1].data, nullptr);
    std::memset(g[1].data, 1, 40 * 30);
    EXPECT_EQ(dl.patternPlaneCount(), (40 * 30 + 24 + 7) / 8);
    DlOption flag;
    flag.words[0] = 1;
    ASSERT_EQ(dl.setOption(47, flag), 0u);
    EXPECT_EQ(dl.patternScalingFlag(), 1);
}

// Whether the frame's patterns are used at their own size follows the factors the frame scales
// them by: the forwarded pair as kept, doubled in pattern mode 2 on an axis of 600 dpi.
TEST(DisplayListPatterns, PatternsAreUnscaledOnlyAtFactorsOne)
{
    struct Row {
        bool pair;
        float a, b;
        int mode;
        int32_t x, y;
        int unscaled;
    } const rows[] = {
        { false, 0, 0, 0, 300, 300, 1 },
        { true, 1, 1, 0, 600, 600, 1 },
        { true, 2, 1, 0, 300, 300, 0 },
        { true, 1, 0.5f, 0, 300, 300, 0 },
        // Factors other than 0.5 and 2 are not kept.
        { true, 1.5f, 3, 0, 300, 300, 1 },
        // Pattern mode 2 at 600 dpi: (1, 1) becomes (2, 2), on either axis alone too.
        { false, 0, 0, 2, 600, 600, 0 },
        { true, 1, 1, 2, 600, 600, 0 },
        { true, 1, 1, 2, 600, 300, 0 },
        { true, 1, 1, 2, 300, 600, 0 },
        { true, 1, 1, 2, 300, 300, 1 },
        { true, 1, 1, 1, 600, 600, 1 },
        // (0.5, 0.75) doubles to (1, 1.5); (0.5, 0.5) to (1, 1).
        { true, 0.5f, 0.75f, 2, 600, 600, 0 },
        { true, 0.5f, 0.5f, 2, 600, 600, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.b) + " mode " + std::to_string(r.mode) + " at "
            + std::to_string(r.x) + " x " + std::to_string(r.y));
        dltest::KernelList kernel;
        ASSERT_NE(kernel.list, nullptr);
        IDisplayList& dl = *kernel.list;
        dl.setResolution(r.x, r.y);
        if (r.pair) {
            DlOption factors;
            factors.values[0] = r.a, factors.values[1] = r.b;
            ASSERT_EQ(dl.setOption(76, factors), 0u);
        }
        DlOption mode;
        mode.words[0] = r.mode;
        ASSERT_EQ(dl.setOption(74, mode), 0u);
        EXPECT_EQ(dl.patternsUnscaled(), r.unscaled);
    }
}

// Each pattern fill names its pattern's table entry (the index its tiles are read at): kinds 2, 8
// and 9 in the stroke, kinds 3 and 4 per slot; an unknown number names none, and a pattern defined
// under a lower number moves the entries of those above it.
TEST(DisplayListPatterns, PatternFillsNameTheirTableEntries)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& dl = *kernel.list;
    const uint8_t bits[2] { 0xA5, 0x5A }, grey[4] { 0, 10, 20, 30 }, none[3] {};
    ASSERT_EQ(dl.definePattern(bits, 8, 2, 7), 0u);
    ASSERT_EQ(dl.defineBytePattern(grey, 2, 2, 1, none, 3), 0u);
    ASSERT_EQ(dl.definePattern(bits, 8, 2, 9), 0u);
    // Fill records: kind, then the pattern number (kinds 2 and 8) or the slots' numbers (kind 4).
    auto record = [](int32_t kind, std::vector<uint16_t> numbers) {
        std::array<uint8_t, 12> r {};
        std::memcpy(r.data(), &kind, 4);
        for (size_t k = 0; k < numbers.size(); ++k)
            std::memcpy(r.data() + 4 + 2 * k, &numbers[k], 2);
        return r;
    };
    const std::array<uint8_t, 12> fills[]
        = { record(2, { 7 }), record(8, { 3 }), record(4, { 9, 7, 3, 9 }), record(2, { 40 }) };
    DlPath path {};
    path.count = 3, path.kinds[0] = 0, path.kinds[1] = path.kinds[2] = 1;
    path.points[1][0] = 20, path.points[2][0] = 20, path.points[2][1] = 20;
    for (const auto& fill : fills) {
        uint8_t r[12];
        std::memcpy(r, fill.data(), 12);
        ASSERT_EQ(dl.setPenColour(r), 0u);
        ASSERT_EQ(dl.addVectorPath(path, 1), 0u);
    }
    struct Seen {
        std::vector<int32_t> entries;
        std::vector<std::array<int32_t, 4>> slots;
    };
    auto visit = [&dl]() {
        Seen seen;
        dl.visitVectorPaths(
            [](void* any, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t, const DlStroke& s) {
                auto* out = static_cast<Seen*>(any);
                out->entries.push_back(s.patternEntry);
                out->slots.push_back({ s.planePatterns[0].entry, s.planePatterns[1].entry, s.planePatterns[2].entry,
                    s.planePatterns[3].entry });
            },
            &seen);
        return seen;
    };
    // Entries in number order: 3 (grey), 7, 9. A grey pattern is no plane slot's one-bit pattern.
    Seen seen = visit();
    EXPECT_EQ(seen.entries, (std::vector<int32_t> { 1, 0, -1, -1 }));
    ASSERT_EQ(seen.slots.size(), 4u);
    EXPECT_EQ(seen.slots[2], (std::array<int32_t, 4> { 2, 1, -1, 2 }));
    EXPECT_EQ(seen.slots[0], (std::array<int32_t, 4> { -1, -1, -1, -1 }));
    // Number 5 comes before 7 and 9: their entries move up by one, and each entry's tiles and
    // pattern are the fill's.
    ASSERT_EQ(dl.definePattern(bits, 8, 2, 5), 0u);
    seen = visit();
    EXPECT_EQ(seen.entries, (std::vector<int32_t> { 2, 0, -1, -1 }));
    EXPECT_EQ(seen.slots[2], (std::array<int32_t, 4> { 3, 2, -1, 3 }));
    DlPatternBitmap b;
    ASSERT_TRUE(dl.patternBitmap(uint16_t(seen.entries[1]), b));
    EXPECT_EQ(std::memcmp(b.data, grey, 4), 0);
}

// Rasters placed as fills: operation 124 keeps one raster of ink bytes, operation 113 the cyan,
// magenta and yellow rasters as one pattern of three planes, under the number they name; a pen
// fill of kind 8 or 9 draws with it, its ink-0 pixels left alone. Placements the list cannot read
// (no raster, planes of different sizes) keep nothing.
TEST(DisplayListPatterns, PlacedRastersAreTheFillsOfTheirNumbers)
{
    dltest::KernelList kernel;
    ASSERT_NE(kernel.list, nullptr);
    IDisplayList& dl = *kernel.list;
    const uint8_t grey[6] { 255, 0, 255, 0, 255, 0 }, cyan[6] { 9, 0, 0, 9, 9, 0 }, magenta[6] { 8, 0, 0, 8, 8, 0 },
        yellow[6] { 7, 0, 0, 7, 7, 0 }, wide[8] {};
    const DlRaster g { 3, 2, grey }, c { 3, 2, cyan }, m { 3, 2, magenta }, y { 3, 2, yellow }, w { 4, 2, wide },
        none { 3, 2, nullptr };
    auto at = [](const DlRaster& r) { return reinterpret_cast<intptr_t>(&r); };
    struct Case {
        const char* what;
        uint16_t operation;
        DlOption args;
        int32_t kind;
        uint16_t number;
        std::vector<uint8_t> pixels; // empty: nothing kept under the number
    };
    const Case cases[] = {
        { "one raster", 124, { { at(g), 0, 1, 1001 } }, 8, 1001, { 255, 0, 255, 0, 255, 0 } },
        { "a low number", 124, { { at(g), 1, 1, 12 } }, 8, 12, { 255, 0, 255, 0, 255, 0 } },
        { "three planes", 113, { { at(c), at(m), at(y), 1002, 1, 0 } }, 9, 1002,
            { 9, 0, 0, 9, 9, 0, 8, 0, 0, 8, 8, 0, 7, 0, 0, 7, 7, 0 } },
        { "no raster", 124, { { 0, 0, 1, 1003 } }, 8, 1003, {} },
        { "a raster without pixels", 113, { { at(c), at(none), at(y), 1004, 1, 0 } }, 9, 1004, {} },
        { "planes of two sizes", 113, { { at(c), at(w), at(y), 1005, 1, 0 } }, 9, 1005, {} },
    };
    DlPath path {};
    path.count = 3, path.kinds[0] = 0, path.kinds[1] = path.kinds[2] = 1;
    path.points[1][0] = 20, path.points[2][0] = 20, path.points[2][1] = 20;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int32_t before = dl.patternCount();
        EXPECT_EQ(dl.setOption(k.operation, k.args), 0u);
        EXPECT_EQ(dl.patternCount(), before + (k.pixels.empty() ? 0 : 1));
        uint8_t record[12] {};
        std::memcpy(record, &k.kind, 4);
        std::memcpy(record + 4, &k.number, 2);
        ASSERT_EQ(dl.setPenColour(record), 0u);
        ASSERT_EQ(dl.addVectorPath(path, 1), 0u);
        struct Held {
            int32_t kind { -1 };
            uint8_t components { 0 }, transparent[3] {};
            std::vector<uint8_t> pixels;
        } held;
        dl.visitVectorPaths(
            [](void* any, int32_t, const int32_t*, const int32_t*, int32_t, uint8_t, uint32_t, const DlStroke& s) {
                auto* out = static_cast<Held*>(any);
                std::memcpy(&out->kind, s.fill, 4);
                out->components = s.patternComponents;
                std::memcpy(out->transparent, s.patternTransparent, 3);
                out->pixels.clear();
                if (s.pattern)
                    out->pixels.assign(
                        s.pattern, s.pattern + size_t(s.patternWidth) * s.patternHeight * s.patternComponents);
            },
            &held);
        EXPECT_EQ(held.kind, k.kind);
        EXPECT_EQ(held.pixels, k.pixels);
        if (!k.pixels.empty()) {
            EXPECT_EQ(held.components, k.operation == 124 ? 1 : 3);
            // Ink 0 is transparent: the ink byte 0, or white, whose inks are 0.
            const uint8_t transparent = k.operation == 124 ? 0 : 255;
            EXPECT_EQ(held.transparent[0], transparent);
            EXPECT_EQ(held.transparent[2], transparent);
        }
    }
}
