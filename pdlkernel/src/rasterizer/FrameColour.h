#pragma once
// The inks of a frame's elements in each colour mode. An element's fill record (kind word, then
// RGB bytes for kind 0, an ink level for kind 1, a pattern number for kinds 2, 8 and 9, pattern
// numbers per ink plane for kinds 3 and 4) becomes level bitmaps of its ink per plane in the
// one-bit modes, a grey value in mode 3 and a colour in mode 4; a pattern fill repeats its
// pattern in the page's phase, inked black, or each ink plane its own pattern.
#include "rasterizer/FrameArena.h"
#include "rasterizer/HalftoneLevels.h"
#include "rasterizer/StripTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::raster {

struct ElementFill {
    uint8_t record[12] {}; // all 0: RGB black
    // A pattern fill: rows of width / 8 bytes (width a multiple of 8), null when not defined.
    const uint8_t* pattern { nullptr };
    uint16_t patternWidth { 0 };
    uint16_t patternHeight { 0 };
    // The pattern prepared for the frame's output (plane tiles, mask, colours); when set it is
    // drawn instead of the one-bit rows.
    const StripTarget::PatternView* prepared { nullptr };
    // The element replaces what lies under its pixels: a screened ink leaves its paper pixels
    // white instead of the page below.
    bool opaque { false };
    // How the ink combines with the page (StripTarget::setRasterOperation): 12 copies, 8 adds.
    uint8_t rasterOperation { 12 };
    // The draw mode the element was added in: kinds 2, 3 and 6 have a transparent colour.
    uint8_t transparencyKind { 0 };
};

struct ColourSetup {
    const HalftoneSet* set { nullptr }; // null or incomplete: the built-in cell
    int32_t colourMode { 0 };
    // Part of the colour under generated black that is removed (mode 2), 0 to 100.
    uint8_t percentage { 100 };
    // Mode 1 of a four-plane output: colour drawn into three planes, black made from them after
    // each band into the fourth (masks by `percentage` as in mode 2).
    bool blackPerBand { false };
    // Ink reduction of the one-bit modes: the converter's four ink levels (null: all 255) and
    // the frame's ink mode (0 none, 1 ordered, 2 error-carrying; mode 2 error lines in mode 2).
    const uint8_t* inkLevels { nullptr };
    int32_t inkMode { 0 };
    // Colour outputs (modes 1, 2, 4): RGB fill colours mapped in place before they become inks
    // (the selected colour profiles); without a hook the fill colours are drawn unmapped.
    void (*mapRgb)(void* context, uint8_t rgb[3]) { nullptr };
    void* mapContext { nullptr };
    // One-bit modes: what the frame's raster processor is configured with besides the cells and
    // the ink mode: the section's pixel translation (the 257-byte ink table, handed on unread),
    // whether grey and bilevel bands are converted to colour, and the colour converter.
    const void* pixelTranslation { nullptr };
    uint8_t convertMonochrome { 0 };
    PtrOf<CBA_IBase> colourConverter {};
};

class FrameColour {
public:
    // Memory `setup` takes for the full level count of the frame's cells and its masks.
    static size_t memoryNeed(const ColourSetup& setup);
    // Memory one cell's `levels` level bitmaps of width x height take in the frame's set-up.
    static size_t cellMemory(uint32_t levels, uint32_t width, uint32_t height);

    // Level bitmaps (one-bit modes) and black-removal masks (mode 2) from at most `bytes` of the
    // arena. 0, or 2 when not even two levels fit (elements are then drawn in black).
    int setup(FrameArena& arena, size_t bytes, const ColourSetup& setup);
    // A buffer handed out by id: null (or fewer bytes than asked as the minimum) when refused.
    struct BlockGrant {
        uint8_t* memory { nullptr };
        size_t bytes { 0 };
    };
    using TakeBlock = BlockGrant (*)(void* context, int32_t id, size_t preferred, size_t minimum);
    // The level bitmaps of the one-bit modes from buffers taken one per distinct cell (ids 1, 10
    // and 11 for the cells of planes 0, 1 and 2), each preferring the full level count and
    // needing two levels; all planes get the level count of the smallest grant. Masks are set
    // apart (setMasks). 0, or 2 when a buffer is refused or not even two levels fit.
    int setupLevels(TakeBlock take, void* context, const ColourSetup& setup);
    // The black-removal masks of mode 2 (null: none, colour goes wholly under black).
    void setMasks(const BlackMask* const (&masks)[3])
    {
        for (int p = 0; p < 3; ++p)
            m_masks[p] = masks[p];
    }
    // The cells of planes C (or grey), M, Y of a one-bit mode, as the level bitmaps use them.
    static void planeCellsOf(const ColourSetup& setup, const HalftoneCell* (&cells)[3]);
    void clear() { *this = FrameColour {}; }

    // Sets the target's ink for an element (null: black).
    void apply(StripTarget& target, const ElementFill* fill) const;
    // After a band of four planes (mode 2, or mode 1 making black per band): black from the
    // three colour planes.
    void finishBand(StripTarget& target) const;

    int32_t levelCount() const { return m_levelCount; }
    // Level table of a one-bit plane (0 C or grey, 1 M, 2 Y), null when not set up.
    const LevelBitmap* planeLevels(int plane) const { return plane >= 0 && plane < 3 ? m_planeTables[plane] : nullptr; }
    const BlackMask* mask(int plane) const { return plane >= 0 && plane < 3 ? m_masks[plane] : nullptr; }

private:
    // Builds the bitmaps into the buffers of the distinct cells and sets the planes' tables.
    int buildLevels(const HalftoneCell* const (&cells)[3], int n, const int (&use)[3], int count,
        uint8_t* const* buffers, size_t grant);
    int32_t m_mode { 0 };
    bool m_blackPerBand { false }; // black made after each band (mode 2, or mode 1 of four planes)
    bool m_ready { false };
    void (*m_mapRgb)(void*, uint8_t*) { nullptr };
    void* m_mapContext { nullptr };
    int32_t m_levelCount { 0 };
    const LevelBitmap* m_planeTables[3] {};
    uint8_t m_index[3][256] {};
    BlackMask m_maskStore[3];
    const BlackMask* m_masks[3] {};
    // The screened ink of an opaque element, drawn as a pattern under a solid mask, with each
    // level's bitmap widened to whole bytes (made when first used) so spans are drawn a byte at a
    // time.
    mutable StripTarget::PatternView m_opaqueInk;
    mutable std::vector<uint8_t> m_wideTiles[3][256];
    StripTarget::Tile wideTile(int plane, uint8_t level) const;
};

// Darkness of an RGB colour (0 white, 255 black).
uint8_t darknessOf(uint8_t r, uint8_t g, uint8_t b);

} // namespace qz::raster
