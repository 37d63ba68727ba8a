// Outline glyphs rendered band by band within the raster budget and placed as one-bit image
// elements, and the text colour handed to the display list.
#include "frontends/text/OutlineText.h"
#include "graphics/ExtendedVurnLight.h"
#include "frontends/text/tests/OutlineSection.h"
#include "frontends/text/tests/ShortOptionList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <set>
#include <vector>
#include <utility>

namespace {

using outlinetest::kFont;

// The display list on a heap of its own; the font engine and the glyph bands on another. User
// points are page pixels, as the text page sets them up.
struct Section : outlinetest::Section {
    Section() : outlinetest::Section(64 << 20, 8 << 20, 16 << 20)
    {
        AffinMatrix device;
        device.set(0, 1, 0, 1, 0, 0);
        layer->setDeviceMatrix(device);
        layer->setPhysicalMatrix(device);
    }
    std::unique_ptr<OutlineText> text;
};

// The glyph pixels the display list's one-bit image elements ink (each at unit scale, rows along
// the lines) and the number of elements.
struct Ink {
    std::set<std::pair<int, int>> pixels;
    int images { 0 };
};

void addBand(void* context, const DlImageBand& band)
{
    auto& ink = *static_cast<Ink*>(context);
    ++ink.images;
    EXPECT_EQ(band.destination.x1 - band.destination.x0 + 1, band.sourceHeight);
    EXPECT_EQ(band.destination.y1 - band.destination.y0 + 1, band.sourceWidth);
    EXPECT_EQ(band.bits, 1);
    for (int r = 0; r < band.rows; ++r)
        for (int c = 0; c < band.sourceWidth; ++c)
            if (band.data[size_t(r) * size_t(band.bytesPerLine) + size_t(c / 8)] & (0x80 >> (c % 8)))
                ink.pixels.insert({ band.destination.x0 + band.firstRow + r, band.destination.y0 + c });
}

Ink inkOf(IDisplayList* list)
{
    Ink ink;
    list->visitImageBands(addBand, &ink);
    return ink;
}

// Draws the codes at 200 pixels with the given raster budget; the answer and the ink.
std::pair<uint32_t, Ink> drawn(const std::vector<uint16_t>& codes, int32_t budget, const AffinMatrix* device = nullptr)
{
    Section s;
    if (device) {
        s.layer->setDeviceMatrix(*device);
        s.layer->setPhysicalMatrix(*device);
    }
    const int32_t before = s.fontHeapLeft();
    s.text = std::make_unique<OutlineText>(*s.layer, *s.owner);
    EXPECT_EQ(s.text->select(kFont, 200), 0u);
    s.text->setRasterBudget(budget);
    float pen = 10, baseline = 300;
    const uint32_t r = s.text->draw(codes, pen, baseline, 5000);
    // The bands' memory went back to the memory manager with the engine's.
    s.text.reset();
    EXPECT_EQ(s.fontHeapLeft(), before);
    return { r, inkOf(s.list) };
}

TEST(OutlineGlyphs, BandsWithinTheBudgetGiveTheSameInk)
{
    const auto [whole, wholeInk] = drawn({ 'W', 'g' }, 0);
    ASSERT_EQ(whole & ~0x200u, 0u);
    ASSERT_EQ(wholeInk.images, 2);
    ASSERT_GT(wholeInk.pixels.size(), 5000u);
    // A "W" of 200 pixels is about 27 bytes a row: 256 bytes hold a band of nine rows or so.
    const auto [banded, bandedInk] = drawn({ 'W', 'g' }, 256 * 8);
    ASSERT_EQ(banded & ~0x200u, 0u);
    // The engine's dropout control decides a row by its neighbours, so a band's edge rows may
    // differ from the whole glyph's by a pixel here and there; anything more is a misplaced band.
    size_t differ = 0;
    for (const auto& p : wholeInk.pixels)
        differ += bandedInk.pixels.count(p) ? 0 : 1;
    for (const auto& p : bandedInk.pixels)
        differ += wholeInk.pixels.count(p) ? 0 : 1;
    EXPECT_LE(differ, wholeInk.pixels.size() / 500);
    EXPECT_GT(bandedInk.images, 10);
}

TEST(OutlineGlyphs, BandsFollowTheDeviceMatrixTurnsAndMirrors)
{
    // The text page's quarter turns: each glyph band is turned to the display list's axes, so
    // user pixel (x, y) lands where the matrix puts the pixel's square (its lowest corner after a
    // mirror). The reference matrix exchanges the axes (lines = y, pixels = x).
    struct Case {
        const char* what;
        float a, b, c, d, e, f;
        std::pair<int, int> (*where)(int x, int y);
    };
    const Case cases[] = {
        { "lines along x", 1, 0, 0, 0, 1, 0, [](int x, int y) { return std::pair { x, y }; } },
        { "lines along x mirrored", -1, 0, 2000, 0, 1, 0, [](int x, int y) { return std::pair { 1999 - x, y }; } },
        { "lines along y mirrored", 0, -1, 2000, 1, 0, 0, [](int x, int y) { return std::pair { 1999 - y, x }; } },
        { "pixels mirrored", 0, 1, 0, -1, 0, 2000, [](int x, int y) { return std::pair { y, 1999 - x }; } },
        { "half turn", -1, 0, 2000, 0, -1, 2000, [](int x, int y) { return std::pair { 1999 - x, 1999 - y }; } },
    };
    const auto [r, reference] = drawn({ 'F', 'g' }, 256 * 8);
    ASSERT_EQ(r & ~0x200u, 0u);
    ASSERT_GT(reference.pixels.size(), 3000u);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AffinMatrix device;
        device.set(c.a, c.b, c.c, c.d, c.e, c.f);
        const auto [turnedAnswer, turned] = drawn({ 'F', 'g' }, 256 * 8, &device);
        ASSERT_EQ(turnedAnswer & ~0x200u, 0u);
        std::set<std::pair<int, int>> expected;
        for (const auto& [line, pixel] : reference.pixels)
            expected.insert(c.where(pixel, line));
        EXPECT_TRUE(turned.pixels == expected);
    }
}

TEST(OutlineGlyphs, ARowWiderThanTheBudgetIsRefusedAndEndsTheLine)
{
    // 16 bytes hold rows of an "i" but not of a "W": nothing of the line is drawn after it.
    const auto [r, ink] = drawn({ 'i', 'W', 'i' }, 16 * 8);
    EXPECT_EQ(r & ~0x200u, 0x40000u);
    const auto [first, firstInk] = drawn({ 'i' }, 16 * 8);
    ASSERT_EQ(first & ~0x200u, 0u);
    EXPECT_EQ(ink.pixels, firstInk.pixels);
}

TEST(OutlineGlyphs, TheTextColourGoesToTheDisplayList)
{
    Section s;
    s.text = std::make_unique<OutlineText>(*s.layer, *s.owner);
    ASSERT_EQ(s.text->select(kFont, 40), 0u);
    float pen = 10, baseline = 60;
    // Black sends no colour record.
    s.text->draw({ 'A' }, pen, baseline, 800);
    DlOption option;
    EXPECT_FALSE(s.list->lastOption(122, option));
    s.text->setColour(0x12, 0x34, 0x56);
    s.text->draw({ 'A' }, pen, baseline, 800);
    ASSERT_TRUE(s.list->lastOption(122, option));
    const auto* record = reinterpret_cast<const uint8_t*>(option.words[0]);
    ASSERT_NE(record, nullptr);
    uint8_t expected[OutlineText::kColourRecordSize] {};
    expected[36] = 0x12, expected[37] = 0x34, expected[38] = 0x56;
    EXPECT_EQ(std::memcmp(record, expected, sizeof expected), 0);
    // The glyphs' image elements take the colour in force when they were placed.
    std::vector<std::vector<int>> colours;
    s.list->visitImageBands(
        [](void* context, const DlImageBand& band) {
            static_cast<std::vector<std::vector<int>>*>(context)->push_back(
                { band.foreground[0], band.foreground[1], band.foreground[2] });
        },
        &colours);
    ASSERT_EQ(colours.size(), 2u);
    EXPECT_EQ(colours[0], (std::vector<int> { 0, 0, 0 }));
    EXPECT_EQ(colours[1], (std::vector<int> { 0x12, 0x34, 0x56 }));
}

TEST(OutlineGlyphs, TheColourGoesWithTheRasterBudgetAndTheFontIsUnloadedAtTheEnd)
{
    Section s;
    s.text = std::make_unique<OutlineText>(*s.layer, *s.owner);
    // No engine yet.
    EXPECT_EQ(s.text->resetFontEngine() & OutlineFont::kFailed, OutlineFont::kFailed);
    ASSERT_EQ(s.text->select(kFont, 40), 0u);
    s.text->setRasterBudget(4096);
    DlOption option;
    // Black: nothing is sent.
    EXPECT_EQ(s.text->sendColour(1), 0u);
    EXPECT_FALSE(s.list->lastOption(122, option));
    EXPECT_FALSE(s.list->lastOption(13, option));
    s.text->setColour(0x12, 0x34, 0x56);
    struct Case {
        int selector;
        uint16_t operation;
    } const cases[] = { { 1, 13 }, { 2, 14 }, { 0, 14 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selector);
        s.list->setOption(c.operation, DlOption {});
        EXPECT_EQ(s.text->sendColour(c.selector), 0u);
        ASSERT_TRUE(s.list->lastOption(c.operation, option));
        EXPECT_EQ(option.words[0], 4096);
        ASSERT_TRUE(s.list->lastOption(122, option));
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(option.words[0])[37], 0x34);
    }
    // The end: nothing more is drawn until a font is selected again; the engine is reset.
    EXPECT_EQ(s.text->unloadFont(), 0u);
    EXPECT_FALSE(s.text->ready());
    float pen = 10, baseline = 60;
    EXPECT_EQ(s.text->draw({ 'A' }, pen, baseline, 800) & OutlineFont::kFailed, OutlineFont::kFailed);
    EXPECT_EQ(s.text->resetFontEngine(), 0u);
    ASSERT_EQ(s.text->select(kFont, 40), 0u);
    EXPECT_EQ(s.text->draw({ 'A' }, pen, baseline, 800) & ~0x200u, 0u);
}

// The raster budget goes with the colour even when the list is short of memory: each 0x200 is
// drained and the option set again, until it is taken or nothing more can be freed (then 4).
uint32_t g_drainAnswer = 0;
int g_drains = 0;
uint32_t countedDrain(void*)
{
    ++g_drains;
    return g_drainAnswer;
}

TEST(OutlineGlyphs, TheRasterBudgetIsSetAgainAfterEachDrain)
{
    struct Case {
        int selector;
        uint16_t operation;
        int refusals;
        uint32_t drainAnswer;
        uint32_t result;
        int drains;
        bool stored;
    } const cases[] = {
        { 1, 13, 2, 0, 0, 2, true },
        { 2, 14, 1, 0, 0, 1, true },
        { 1, 13, 3, qzstep::kNothingFreed, 4, 1, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.operation << " " << c.refusals);
        outlinetest::Section s(64 << 20, 8 << 20, 16 << 20, countedDrain);
        outlinetest::ShortOptionList list(*s.list);
        Vurn layer(&list, s.layerHeap.mm, s.owner.get());
        layer.initialise();
        AffinMatrix device;
        device.set(0, 1, 0, 1, 0, 0);
        layer.setDeviceMatrix(device);
        layer.setPhysicalMatrix(device);
        OutlineText text(layer, *s.owner);
        ASSERT_EQ(text.select(kFont, 40), 0u);
        text.setRasterBudget(4096);
        text.setColour(0x12, 0x34, 0x56);
        g_drainAnswer = c.drainAnswer, g_drains = 0;
        list.refuse(c.operation, c.refusals);
        EXPECT_EQ(text.sendColour(c.selector), c.result);
        EXPECT_EQ(g_drains, c.drains);
        EXPECT_EQ(list.refused(), c.stored ? c.refusals : c.drains);
        DlOption option;
        EXPECT_EQ(s.list->lastOption(c.operation, option), c.stored);
        if (c.stored) {
            EXPECT_EQ(option.words[0], 4096);
        }
        EXPECT_TRUE(s.list->lastOption(122, option));
    }
}

TEST(OutlineGlyphs, ASpaceBreaksKerning)
{
    Section s;
    s.text = std::make_unique<OutlineText>(*s.layer, *s.owner);
    ASSERT_EQ(s.text->select(kFont, 40), 0u);
    auto advance = [&](const std::vector<uint16_t>& codes) {
        s.text->newLine();
        float x = 0, y = 100;
        EXPECT_EQ(s.text->draw(codes, x, y, 5000) & ~0x200u, 0u);
        return x;
    };
    const float a = advance({ 'A' }), v = advance({ 'V' }), space = advance({ ' ' });
    // "AV" is kerned: the "V" moves under the "A".
    EXPECT_LT(advance({ 'A', 'V' }), a + v);
    EXPECT_EQ(advance({ 'A', ' ', 'V' }), a + space + v);
}

TEST(OutlineGlyphs, VerticalLayoutAdvancesDownThePage)
{
    // The font has no vertical metrics: a glyph or a space advances by the line height; the
    // pen's x stays, and a line's glyphs stack downwards.
    Section s;
    s.text = std::make_unique<OutlineText>(*s.layer, *s.owner);
    ASSERT_EQ(s.text->select(kFont, 40, true), 0u);
    ASSERT_TRUE(s.text->vertical());
    float x = 100, y = 100;
    ASSERT_EQ(s.text->draw({ 'A', ' ', 'B' }, x, y, 5000) & ~0x200u, 0u);
    EXPECT_EQ(x, 100);
    const float line = y - 100;
    EXPECT_GT(line, 3 * 40);
    EXPECT_LT(line, 3 * 40 * 1.3f);
    // The "B" stands two line heights below the "A": the ink spans more than twice a line.
    const Ink ink = inkOf(s.list);
    int r0 = INT32_MAX, r1 = INT32_MIN, c0 = INT32_MAX, c1 = INT32_MIN;
    for (const auto& [r, c] : ink.pixels)
        r0 = std::min(r0, r), r1 = std::max(r1, r), c0 = std::min(c0, c), c1 = std::max(c1, c);
    EXPECT_GT(r1 - r0, 2 * line / 3 + 20);
    EXPECT_LT(c1 - c0, 40);
    // Glyphs past the limit down the page are skipped.
    float y2 = 100, x2 = 100;
    Section t;
    t.text = std::make_unique<OutlineText>(*t.layer, *t.owner);
    ASSERT_EQ(t.text->select(kFont, 40, true), 0u);
    t.text->draw({ 'A', 'B' }, x2, y2, 120);
    EXPECT_EQ(inkOf(t.list).images, 1);
}

} // namespace

namespace {

// The text front-end's layer: the outline text drawn through the layer itself (a plain layer's
// operations), its colour and budget to the display list with the font, the engine's memory back
// with the layer; without an owner to make the engine for, every font operation fails.
TEST(OutlineGlyphs, TheExtendedLayerOwnsTheEngineAndDrawsTheQueuedCodes)
{
    const auto [reference, referenceInk] = drawn({ 'W', 'g' }, 256 * 8);
    ASSERT_EQ(reference & ~0x200u, 0u);
    Section s;
    const int32_t before = s.fontHeapLeft();
    {
        ExtendedVurnLight layer(s.list, s.layerHeap.mm, s.owner.get());
        AffinMatrix device;
        device.set(0, 1, 0, 1, 0, 0);
        layer.setDeviceMatrix(device);
        layer.setPhysicalMatrix(device);
        ASSERT_NE(layer.outline(), nullptr);
        EXPECT_EQ(layer.resetFontEngine() & OutlineFont::kFailed, OutlineFont::kFailed); // no engine yet
        EXPECT_EQ(layer.createFontEngine(256 * 8), 0u);
        const uint8_t none[3] {}, colour[3] { 0x12, 0x34, 0x56 };
        EXPECT_EQ(layer.selectFont("", 200, false, none, 1), 0x40000u);
        ASSERT_EQ(layer.selectFont(kFont, 200, false, colour, 2), 0u);
        DlOption option;
        ASSERT_TRUE(s.list->lastOption(14, option));
        EXPECT_EQ(option.words[0], 256 * 8);
        float pen = 10, baseline = 300;
        EXPECT_EQ(layer.drawText({ 'W', 'g' }, pen, baseline, 5000) & ~0x200u, 0u);
        EXPECT_GT(pen, 10.0f);
        EXPECT_EQ(inkOf(s.list).pixels, referenceInk.pixels);
        EXPECT_EQ(layer.unloadFont(), 0u);
        EXPECT_EQ(layer.drawText({ 'W' }, pen, baseline, 5000) & OutlineFont::kFailed, OutlineFont::kFailed);
        EXPECT_EQ(layer.resetFontEngine(), 0u);
        ASSERT_EQ(layer.selectFont(kFont, 200, false, none, 1), 0u); // the engine is made again
    }
    EXPECT_EQ(s.fontHeapLeft(), before);
    ExtendedVurnLight orphan(s.list, s.layerHeap.mm, nullptr);
    const uint8_t none[3] {};
    float pen = 0, baseline = 0;
    EXPECT_EQ(orphan.outline(), nullptr);
    for (const uint32_t r : { orphan.createFontEngine(0), orphan.selectFont(kFont, 20, false, none, 1),
             orphan.drawText({ 'A' }, pen, baseline, 100), orphan.resetFontEngine() }) {
        EXPECT_EQ(r & OutlineFont::kFailed, OutlineFont::kFailed);
    }
    EXPECT_EQ(orphan.unloadFont(), 0u);
}

} // namespace
