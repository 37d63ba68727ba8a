#pragma once
// Fill patterns of a frame converted to the output's colour form and resolution: per pattern the
// tiles of the output planes and the mask of its opaque pixels (one-bit outputs), or its colours
// and mask (grey and RGB outputs), repeated by the strip target in the page's phase.
#include "patterns/PatternInks.h"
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
    // The frame's level bitmaps per one-bit plane (0 C or grey, 1 M, 2 Y), from FrameColour;
    // patterns are screened with the thresholds they stand for.
    const raster::LevelBitmap* levels[3] {};
    int32_t levelCount { 0 };
    // Ink reduction of one-bit pattern tiles: the ink level of each plane's tiles (the one plane
    // of grey output, the C, M, Y and K planes of colour outputs; 255 keeps every pixel) and the
    // frame's ink mode (0 none, 1 ordered, 2 error-carrying).
    uint8_t inkLevels[4] { 255, 255, 255, 255 };
    int inkMode { 0 };
    // The display list's scaling flag, handed to the scaler of the tiles.
    uint8_t scalingFlag { 0xFF };
    // The RGB mapping of the frame's solid fills (its colour profiles), applied alike to the
    // colours of colour patterns on the outputs that map them (modes 1, 2 and 4); null: none.
    void (*mapRgb)(void* context, uint8_t rgb[3]) { nullptr };
    void* mapContext { nullptr };
};

// Grey of a colour of inks (C, M, Y are the complements of R, G, B): the ink of its darkness.
uint8_t greyInk(uint8_t c, uint8_t m, uint8_t y);

// The threshold matrix of a level-bitmap table: a pixel's threshold is one below the coverage
// (in 0..255) of the first bitmap that holds it, 255 for pixels no bitmap holds; an ink value v
// sets the pixels whose threshold is below v.
std::vector<uint8_t> levelThresholds(const raster::LevelBitmap* levels, int32_t count);

// The threshold matrix of a level-bitmap table as levelThresholds makes it, built once per screen:
// tables of the same bitmaps (whatever their buffers) share one matrix, kept for the process
// (the most recently used screens, up to a few). Null where levelThresholds gives none.
std::shared_ptr<const std::vector<uint8_t>> screenThresholds(const raster::LevelBitmap* levels, int32_t count);

class FramePatterns {
public:
    FramePatterns();
    ~FramePatterns();
    FramePatterns(const FramePatterns&) = delete;
    FramePatterns& operator=(const FramePatterns&) = delete;

    // Starts a frame: the patterns prepared for the previous one are dropped.
    void setup(const FrameSetup& setup);
    // The pattern prepared for the frame (once per pattern and frame); null when it cannot be
    // drawn (no data, scaled to nothing, an output mode without patterns). The view lives until
    // the next setup.
    const raster::StripTarget::PatternView* view(const PatternSource& source);
    // One-bit patterns per ink plane (C, M, Y, K; a plane without data takes no ink), each
    // prepared as `view` prepares it, in one view whose plane p is pattern p's tile (no mask: set
    // bits are inked, the others left alone). One-bit outputs of several planes only.
    const raster::StripTarget::PatternView* planeView(const PatternSource (&planes)[4]);

    raster::TileSize tileBase() const { return { m_baseWidth, m_baseHeight }; }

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
    // pixels. What the list does not prepare (one-bit patterns larger than its 64 x 64 scratch
    // when scaled, one-bit patterns on grey and RGB outputs) is prepared here as `view` does.
    // Null when the pattern cannot be drawn.
    const raster::StripTarget::PatternView* listView(int32_t entry, const PatternSource& source);
    // One-bit patterns per ink plane from the halftoned tiles of each slot's entry (plane p takes
    // list p's tile of entry p), as planeView makes them.
    const raster::StripTarget::PatternView* listPlaneView(
        const int32_t (&entries)[4], const PatternSource (&planes)[4]);

private:
    struct Prepared;
    bool prepareHalftoned(const PatternSource& s, Prepared& p);
    bool prepareColour(const PatternSource& s, Prepared& p);
    bool prepareContone(const PatternSource& s, Prepared& p);
    bool convertInks(const uint8_t* const (&cmy)[3], const PatternSource& s, bool fourInks, std::vector<uint8_t>& planes);
    // The C, M, Y planes of a colour pattern with its opaque colours mapped as solid fills are
    // (into `store`); false when the frame maps no colours, the planes being left as they are.
    bool mappedInks(const PatternSource& s, std::vector<uint8_t>& store) const;
    // Scales 8-bit planes (pixel type 1 grey, 0 three, 5 four) into one-bit tiles, one scaled
    // pattern at a time, screened with the frame's thresholds.
    void scalePlanes(int pixelType, const uint8_t* const* planes, const PatternSource& s, raster::BitTile* tiles,
        int tileCount);

    // The frame's threshold matrices, taken from the screen's on the first pattern that screens
    // (a frame without such patterns never builds them); false when the frame has none.
    bool thresholds();

    FrameSetup m_setup;
    uint16_t m_baseWidth { 32 }, m_baseHeight { 32 };
    std::shared_ptr<const std::vector<uint8_t>> m_thresholds[3];
    bool m_thresholdsTaken { false };
    PatternScaler m_scaler;
    PatternInks m_inks;
    bool m_conversionFailed { false };
    // By the pattern's data (the display list's copy).
    std::unordered_map<const uint8_t*, std::unique_ptr<Prepared>> m_prepared;
    std::vector<std::unique_ptr<Prepared>> m_replaced;
    std::map<std::array<const uint8_t*, 4>, raster::StripTarget::PatternView> m_planeViews;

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
    std::map<std::array<int32_t, 4>, raster::StripTarget::PatternView> m_listPlaneViews;
};

} // namespace qz::patterns
