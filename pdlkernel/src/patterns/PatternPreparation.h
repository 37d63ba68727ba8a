#pragma once
// A frame's fill patterns for one renderer's strips: the display list's tiles as the rasterizer's
// frame set-up wrote them (per pattern the tiles of the output planes and the mask of its opaque
// pixels, or its grey or RGB tile), copied and viewed for the strip target, which repeats them in
// the page's phase; and the few one-bit patterns the list does not prepare.
#include "patterns/PatternScaling.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/PatternTiles.h"
#include "rasterizer/StripTarget.h"

#include "displaylist/IDisplayList.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qz::patterns {

// A pattern as the display list keeps it.
struct PatternSource {
    const uint8_t* data { nullptr };
    uint16_t width { 0 };
    uint16_t height { 0 };
    // 0: one bit per pixel, rows of width / 8 bytes, set bits inked black, the others left alone;
    // 1: one ink byte per pixel (0 none, 255 full); 3: three planes of ink bytes (C, M, Y).
    int components { 0 };
    // 1: [0] is the ink value of transparent pixels; 3: the colour (R, G, B) of transparent pixels.
    uint8_t transparent[3] {};
};

struct FrameSetup {
    int32_t colourMode { 0 };
    raster::PatternFactors factors;
    // Ink reduction of one-bit pattern tiles: the ink level of each plane's tiles (the one plane
    // of grey output, the C, M, Y and K planes of colour outputs; 255 keeps every pixel) and the
    // frame's ink mode (0 none, 1 ordered, 2 error-carrying).
    uint8_t inkLevels[4] { 255, 255, 255, 255 };
    int inkMode { 0 };
    // The display list's scaling flag, handed to the scaler of the tiles.
    uint8_t scalingFlag { 0xFF };
    // A four-plane frame drawn as three planes (black made after each band): the list's tiles
    // are those of three planes.
    bool blackPerBand { false };
    // 1: a monochrome page converted to colour; its byte patterns of one component are prepared
    // as colour patterns, in the tiles of every plane.
    uint8_t convertMonochrome { 0 };
};

class FramePatterns {
public:
    FramePatterns();
    ~FramePatterns();
    FramePatterns(const FramePatterns&) = delete;
    FramePatterns& operator=(const FramePatterns&) = delete;

    // Starts a frame: the tiles and patterns kept for the previous one are dropped.
    void setup(const FrameSetup& setup);

    // The display list's tiles, as the rasterizer's frame set-up writes them. `dropListTiles`
    // (before a set-up) empties the headers of the lists the output uses, so a tile the set-up
    // leaves unwritten is no tile; `takeListTiles` (after setup, the list's set-up done) copies
    // them for this renderer's strips: every renderer's set-up writes the list's tiles again, so
    // the strips never paint from the list's own. Both run under the renderers' one set-up lock.
    static void dropListTiles(IDisplayList& list, int32_t colourMode);
    void takeListTiles(IDisplayList& list);
    // The view of a pattern fill from the copied tiles of its pattern-table entry (`source` its
    // pattern as the list keeps it): one-bit outputs take the halftoned tiles (patterns of one bit
    // per pixel) or the plane and mask tiles (byte patterns) of the output's planes; grey and RGB
    // outputs the 8-bit or 24-bit tile, scaled by the factors, with the mask of its opaque
    // pixels and the raster of transparent elements, its transparent pixels in a grey or colour
    // of their own (one-bit patterns: black on white, white transparent). What the list does not
    // prepare (one-bit patterns larger than its 64 x 64 scratch when scaled, one-bit patterns on
    // grey and RGB outputs) is prepared here, once per pattern and frame (the entry is not read).
    // Null when the pattern cannot be drawn. Views live until the next setup.
    const raster::StripTarget::PatternView* listView(int32_t entry, const PatternSource& source);
    // One-bit patterns per ink plane (C, M, Y, K; a plane without data takes no ink) in one view
    // without a mask: plane p takes list p's tile of entry p (or its own preparation, as
    // listView), each plane the set bits of its own pattern. One-bit outputs of several planes.
    const raster::StripTarget::PatternView* listPlaneView(
        const int32_t (&entries)[4], const PatternSource (&planes)[4]);

private:
    struct Prepared;
    // The preparation of a one-bit pattern the list does not prepare: on one-bit outputs whole
    // patterns in a scratch of at most 64 x 64 (a larger one alone) scaled by the factors keeping
    // every inked pixel, each plane thinned with its ink's level; on grey and RGB outputs the
    // scaled set bits black under a mask of them.
    const raster::StripTarget::PatternView* ownView(const PatternSource& source);
    bool prepareHalftoned(const PatternSource& s, Prepared& p);
    bool prepareContone(const PatternSource& s, Prepared& p);
    static void keyTransparentPixels(Prepared& p, const raster::BitTile& mask, int bytes, const uint8_t (&own)[3]);

    FrameSetup m_setup;
    PatternScaler m_scaler;
    // By the pattern's data (the display list's copy).
    std::unordered_map<const uint8_t*, std::unique_ptr<Prepared>> m_prepared;

    // The list's tiles of the frame copied for this renderer: per entry the tiles of plane lists
    // 0 to 3, the mask list, and the 8-bit and 24-bit tiles of grey and RGB outputs.
    struct ListTile {
        uint16_t width { 0 }, height { 0 };
        std::vector<uint8_t> data;
    };
    struct ListEntry {
        ListTile planes[4];
        ListTile mask;
        ListTile grey, rgb;
    };
    bool halftonedFromList(const PatternSource& s) const;
    bool contoneFromList(const ListEntry& e, const PatternSource& s, Prepared& p) const;
    std::vector<ListEntry> m_listTiles;
    std::map<int32_t, std::unique_ptr<Prepared>> m_listViews;
    std::map<std::array<const uint8_t*, 4>, raster::StripTarget::PatternView> m_listPlaneViews;
};

} // namespace qz::patterns
