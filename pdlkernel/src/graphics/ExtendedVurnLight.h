#pragma once
// The graphics layer of the text front-end: the plain layer with text drawn in an outline font.
// The layer owns the outline-font engine (through its outline text) from createFontEngine to its
// own end; the text interpreter queues the codes of a line and has them drawn here. Only the
// destructor differs from the plain layer's virtual operations.
#include "frontends/text/OutlineText.h"
#include "graphics/VurnLight.h"

#include <cstdint>
#include <string>
#include <vector>

class ExtendedVurnLight : public VurnLight {
public:
    ExtendedVurnLight(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate);
    // The engine and its holder go first, then the layer.
    ~ExtendedVurnLight() override;

    // Glyph rasters are rendered within `budget` bits at once (0 or less: the default); the font
    // engine is made by selectFont. 0, or the font engine's abort status.
    uint32_t createFontEngine(int32_t budget);
    // The font of the text page: the file at a size in pixels, lines down the page when
    // `vertical`, glyphs in the RGB colour (black keeps the pen), whose record and the raster
    // budget go to the display list through operation 13 (`selector` 1) or 14 (other values).
    // 0x40000 without a font file, 0x1000000 when the font cannot be used or there is no layer
    // owner to make the engine for.
    uint32_t selectFont(const std::string& path, int32_t pixels, bool vertical, const uint8_t colour[3], int selector);
    // Draws the queued codes of a line from the pen, glyphs whose pen reaches `limit` along the
    // line skipped (0x1000000 when no font is selected).
    uint32_t drawText(const std::vector<uint16_t>& codes, float& penX, float& penY, float limit);
    // The end of the text: the font unloaded (0), the engine reset with its holder kept
    // (0x1000000 when there is no engine).
    uint32_t unloadFont();
    uint32_t resetFontEngine();

    // The outline text the text interpreter measures and draws lines with (null without owner).
    OutlineText* outline() { return m_outline.get(); }

private:
    std::unique_ptr<OutlineText> m_outline;
};
