// The strips' patterns from the display list's tiles: the lists each output's planes take, the
// mask of byte patterns, a renderer's own copy of the tiles, tiles the set-up left unwritten, and
// the grey and RGB tiles repeated at the frame's factors without their transparent pixels.
#include "patterns/PatternPreparation.h"

#include "displaylist/DisplayListFactory.h"
#include "kernel/QzPdlMemoryManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using qz::patterns::FramePatterns;
using qz::patterns::FrameSetup;
using qz::patterns::PatternSource;
using qz::raster::StripTarget;

// A display list over the kernel's memory manager, as the kernel opens it.
struct KernelList {
    KernelList() : core(QzPdlMemoryManager::create(4000000, 100000, false))
    {
        if (core && QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), mm, core.get()) == 1)
            list.reset(DisplayListFactory::create(mm, 32768, 100000, ""));
    }
    std::unique_ptr<QzPdlMemoryManager> core;
    PtrOf<IMemoryManager> mm;
    std::unique_ptr<IDisplayList, void (*)(IDisplayList*)> list { nullptr, &DisplayListFactory::release };
};

// The three patterns of the tests, entries 0 to 2 (numbers 1 to 3): one bit, grey bytes (value 7
// transparent) and colour (white transparent).
const uint8_t kBits[8] { 0x80, 0, 0, 0, 0, 0, 0, 0 };
const uint8_t kGrey[2] { 10, 7 };
const uint8_t kColour[6] { 0, 0, 255, 0, 255, 0 }; // C, M, Y planes: red, then white
const uint8_t kNone[3] { 7, 0, 0 }, kWhite[3] { 255, 255, 255 };

PatternSource source(int entry)
{
    PatternSource s;
    s.data = entry == 0 ? kBits : entry == 1 ? kGrey : kColour;
    s.width = entry == 0 ? 8 : 2, s.height = entry == 0 ? 8 : 1;
    s.components = entry == 0 ? 0 : entry == 1 ? 1 : 3;
    std::memcpy(s.transparent, entry == 2 ? kWhite : kNone, 3);
    return s;
}

struct PatternList : ::testing::Test {
    void SetUp() override
    {
        ASSERT_NE(kernel.list, nullptr);
        IDisplayList& dl = *kernel.list;
        ASSERT_EQ(dl.definePattern(kBits, 8, 8, 1), 0u);
        ASSERT_EQ(dl.defineBytePattern(kGrey, 2, 1, 1, kNone, 2), 0u);
        ASSERT_EQ(dl.defineBytePattern(kColour, 2, 1, 3, kWhite, 3), 0u);
    }
    // As a one-bit set-up writes them: tile i of list k 16 x 2 with every byte 16 k + i + 1 (the
    // mask list's k is 4).
    void writeOneBitTiles(uint8_t offset = 0)
    {
        IDisplayList& dl = *kernel.list;
        DlTile* const lists[5] = { dl.planeList0(), dl.planeList1(), dl.planeList2(), dl.planeList3(), dl.maskList() };
        for (int k = 0; k < 5; ++k) {
            ASSERT_NE(lists[k], nullptr);
            for (int i = 0; i < 3; ++i) {
                lists[k][i].width = 16, lists[k][i].height = 2;
                std::memset(lists[k][i].data, 16 * k + i + 1 + offset, 4);
            }
        }
    }
    static FrameSetup setup(int mode, float v = 1, float h = 1)
    {
        FrameSetup s;
        s.colourMode = mode;
        s.factors = { v, h };
        return s;
    }
    KernelList kernel;
};

// The list a tile was copied from (its bytes' mark), -1 for none.
int listOf(const StripTarget::Tile& t, int entry)
{
    if (!t.data)
        return -1;
    EXPECT_EQ(t.width, 16);
    EXPECT_EQ(t.bytesPerRow, 2);
    return (t.data[0] - 1 - entry) / 16;
}

TEST_F(PatternList, OutputPlanesTakeTheirLists)
{
    writeOneBitTiles();
    struct Row {
        int mode, entry; // mode + 8: with the colour-from-monochrome flag
        int planes[4]; // the list each plane's tile is from, -1 none
        bool mask;
    } const rows[] = {
        // One bit per pixel: the halftoned tiles of the output's planes, no mask (set bits ink).
        { 0, 0, { 3, -1, -1, -1 }, false },
        { 1, 0, { 0, 1, 2, -1 }, false },
        { 2, 0, { -1, -1, -1, 3 }, false },
        // One component: list 3, in all three planes of three, with the mask tile.
        { 0, 1, { 3, -1, -1, -1 }, true },
        { 1, 1, { 3, 3, 3, -1 }, true },
        { 2, 1, { -1, -1, -1, 3 }, true },
        // Colour: grey in list 3 on one plane, C, M, Y (and K) in lists 0 to 3.
        { 0, 2, { 3, -1, -1, -1 }, true },
        { 1, 2, { 0, 1, 2, -1 }, true },
        { 2, 2, { 0, 1, 2, 3 }, true },
        // A monochrome page converted to colour (modes 1 and 2): one component as a colour
        // pattern, one bit and colour as before.
        { 1 + 8, 1, { 0, 1, 2, -1 }, true },
        { 2 + 8, 1, { 0, 1, 2, 3 }, true },
        { 1 + 8, 0, { 0, 1, 2, -1 }, false },
        { 2 + 8, 0, { -1, -1, -1, 3 }, false },
        { 2 + 8, 2, { 0, 1, 2, 3 }, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " entry " + std::to_string(r.entry));
        FramePatterns patterns;
        FrameSetup s = setup(r.mode % 8);
        s.convertMonochrome = r.mode >= 8 ? 1 : 0;
        patterns.setup(s);
        patterns.takeListTiles(*kernel.list);
        const StripTarget::PatternView* view = patterns.listView(r.entry, source(r.entry));
        ASSERT_NE(view, nullptr);
        for (int p = 0; p < 4; ++p)
            EXPECT_EQ(listOf(view->planes[p], r.entry), r.planes[p]) << p;
        EXPECT_EQ(listOf(view->mask, r.entry), r.mask ? 4 : -1);
        EXPECT_EQ(view->contone, nullptr);
    }
    // A four-plane frame set up as three planes (black made per band) writes the colour pattern's
    // lists 0 to 2 only: the pattern inks the three, its black made from them after the band.
    {
        DlTile* black = kernel.list->planeList3();
        const DlTile kept = black[2];
        black[2].width = 0, black[2].height = 0;
        FramePatterns patterns;
        FrameSetup s = setup(2);
        s.blackPerBand = true;
        patterns.setup(s);
        patterns.takeListTiles(*kernel.list);
        black[2] = kept;
        const StripTarget::PatternView* view = patterns.listView(2, source(2));
        ASSERT_NE(view, nullptr);
        for (int p = 0; p < 3; ++p)
            EXPECT_EQ(listOf(view->planes[p], 2), p) << p;
        EXPECT_EQ(view->planes[3].data, nullptr);
        EXPECT_EQ(listOf(view->mask, 2), 4);
    }
    // Per ink plane (kinds 3 and 4): plane p takes list p's tile of slot p's entry.
    FramePatterns patterns;
    patterns.setup(setup(2));
    patterns.takeListTiles(*kernel.list);
    const PatternSource slots[4] = { source(0), {}, source(0), source(0) };
    const int32_t entries[4] = { 0, -1, 0, 0 };
    const StripTarget::PatternView* view = patterns.listPlaneView(entries, slots);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(listOf(view->planes[0], 0), 0);
    EXPECT_EQ(view->planes[1].data, nullptr);
    EXPECT_EQ(listOf(view->planes[2], 0), 2);
    EXPECT_EQ(listOf(view->planes[3], 0), 3);
    EXPECT_EQ(view->mask.data, nullptr);
}

// Every renderer's set-up writes the list's tiles again while the others draw: the strips paint
// from their own copy. A set-up starts from empty tiles, so a tile it leaves unwritten (a byte
// pattern it could not prepare) is no pattern rather than the last frame's.
TEST_F(PatternList, RenderersKeepTheirCopyAndUnwrittenTilesAreNone)
{
    writeOneBitTiles();
    FramePatterns patterns;
    patterns.setup(setup(1));
    patterns.takeListTiles(*kernel.list);
    writeOneBitTiles(0x40); // another renderer's set-up
    const StripTarget::PatternView* view = patterns.listView(2, source(2));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(listOf(view->planes[1], 2), 1);
    EXPECT_EQ(listOf(view->mask, 2), 4);

    FramePatterns::dropListTiles(*kernel.list, 1);
    for (DlTile* tiles : { kernel.list->planeList0(), kernel.list->planeList3(), kernel.list->maskList() })
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(tiles[i].width | tiles[i].height, 0) << i;
    patterns.setup(setup(1));
    patterns.takeListTiles(*kernel.list);
    EXPECT_EQ(patterns.listView(1, source(1)), nullptr);
    EXPECT_EQ(patterns.listView(2, source(2)), nullptr);
    // A one-bit pattern without tiles is drawn from its own rows (no prepared view).
    EXPECT_EQ(patterns.listView(0, source(0)), nullptr);
    EXPECT_EQ(patterns.listView(3, source(0)), nullptr); // no such entry
}

// Grey and RGB outputs: the list's 8-bit and 24-bit tiles have the pattern's size; the strips
// repeat them at the frame's factors, nearest pixel, with the mask of the pattern's opaque pixels.
// Every pixel keeps its grey or colour; transparent elements paint the keyed raster, whose
// transparent pixels are the key: their own grey or colour unless an opaque pixel has it too,
// then the nearest grey or colour no opaque pixel has.
TEST_F(PatternList, ContinuousToneTilesAreScaledAndKeepTheirTransparency)
{
    IDisplayList& dl = *kernel.list;
    DlTile* grey = dl.contoneTiles();
    DlTile* rgb = dl.colourContoneTiles();
    ASSERT_NE(grey, nullptr);
    ASSERT_NE(rgb, nullptr);
    rgb[2].width = 2, rgb[2].height = 1;
    const uint8_t tile[6] { 250, 10, 20, 1, 2, 3 };
    std::memcpy(rgb[2].data, tile, 6);
    using Bytes = std::vector<uint8_t>;
    const uint8_t greyOfTransparent = uint8_t(255 - qz::raster::darknessOf(1, 2, 3));
    struct Row {
        int mode, entry;
        uint8_t greyTile[2]; // as the converter wrote entry 1's: the opaque pixel, the transparent one
        Bytes opaque, transparent, key; // colours of the opaque and transparent pixels, the key
    } const rows[] = {
        { 3, 1, { 200, 99 }, { 200 }, { 99 }, { 99 } },
        // An opaque pixel converted to the transparent grey: the key is the nearest grey free.
        { 3, 1, { 99, 99 }, { 99 }, { 99 }, { 100 } },
        { 3, 1, { 98, 99 }, { 98 }, { 99 }, { 99 } },
        // A grey between black and white stays the key on RGB output (the merge component refuses
        // it there, and the strip paints the element).
        { 4, 1, { 200, 99 }, { 200, 200, 200 }, { 99, 99, 99 }, { 99, 99, 99 } },
        { 4, 1, { 200, 255 }, { 200, 200, 200 }, { 255, 255, 255 }, { 255, 255, 255 } },
        { 4, 2, { 200, 99 }, { 250, 10, 20 }, { 1, 2, 3 }, { 1, 2, 3 } },
        { 3, 2, { 200, 99 }, { uint8_t(255 - qz::raster::darknessOf(250, 10, 20)) }, { greyOfTransparent },
            { greyOfTransparent } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("mode " + std::to_string(r.mode) + " entry " + std::to_string(r.entry) + " grey tile "
            + std::to_string(r.greyTile[0]) + "," + std::to_string(r.greyTile[1]));
        grey[1].width = 2, grey[1].height = 1, grey[1].data[0] = r.greyTile[0], grey[1].data[1] = r.greyTile[1];
        FramePatterns patterns;
        patterns.setup(setup(r.mode, 2, 2));
        patterns.takeListTiles(dl);
        const StripTarget::PatternView* view = patterns.listView(r.entry, source(r.entry));
        ASSERT_NE(view, nullptr);
        const int bytes = int(r.opaque.size());
        EXPECT_EQ(view->contoneChannels, bytes);
        ASSERT_EQ(view->contoneWidth, 4);
        ASSERT_EQ(view->contoneHeight, 2);
        ASSERT_NE(view->mask.data, nullptr);
        ASSERT_NE(view->contoneKeyed, nullptr);
        EXPECT_EQ(Bytes(view->contoneKey, view->contoneKey + bytes), r.key);
        // The raster itself serves when its transparent pixels are the key already.
        EXPECT_EQ(view->contoneKeyed == view->contone, r.key == r.transparent);
        auto pixel = [&](const uint8_t* raster, int y, int x) {
            const uint8_t* p = raster + y * view->contoneBytesPerRow + x * bytes;
            return Bytes(p, p + bytes);
        };
        // A grey pattern on RGB output keeps its grey bytes too.
        const bool greyOnRgb = r.mode == 4 && r.entry == 1;
        ASSERT_EQ(view->contoneGrey != nullptr, greyOnRgb);
        for (int k = 0; greyOnRgb && k < 8; ++k)
            EXPECT_EQ(view->contoneGrey[k], view->contone[3 * k]) << k;
        for (int y = 0; y < 2; ++y) {
            // Pixels 0 and 1 are the opaque source pixel doubled, 2 and 3 the transparent one.
            EXPECT_EQ(view->mask.data[size_t(y) * size_t(view->mask.bytesPerRow)], 0xC0) << y;
            for (int x = 0; x < 4; ++x) {
                EXPECT_EQ(pixel(view->contone, y, x), x < 2 ? r.opaque : r.transparent) << x << "," << y;
                EXPECT_EQ(pixel(view->contoneKeyed, y, x), x < 2 ? r.opaque : r.key) << x << "," << y;
            }
        }
    }
    // One-bit patterns have no tiles of these outputs: prepared from their rows, the set bits
    // black on white, white transparent.
    for (int mode : { 3, 4 }) {
        SCOPED_TRACE(mode);
        FramePatterns patterns;
        patterns.setup(setup(mode));
        patterns.takeListTiles(dl);
        const StripTarget::PatternView* view = patterns.listView(0, source(0));
        ASSERT_NE(view, nullptr);
        const int bytes = mode == 3 ? 1 : 3;
        EXPECT_EQ(view->contoneChannels, bytes);
        EXPECT_EQ(view->contoneKeyed, view->contone);
        EXPECT_EQ(Bytes(view->contoneKey, view->contoneKey + bytes), Bytes(size_t(bytes), 255));
        Bytes firstTwo(size_t(bytes), 0);
        firstTwo.resize(size_t(2 * bytes), 255);
        EXPECT_EQ(Bytes(view->contone, view->contone + 2 * bytes), firstTwo);
        if (mode == 4) {
            ASSERT_NE(view->contoneGrey, nullptr);
            EXPECT_EQ(Bytes(view->contoneGrey, view->contoneGrey + 2), (Bytes { 0, 255 }));
        } else {
            EXPECT_EQ(view->contoneGrey, nullptr);
        }
    }
}

} // namespace
