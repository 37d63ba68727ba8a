#pragma once
// Text drawn with an outline font: each glyph is rendered to 1 bit and its ink filled on the page
// as rectangles of one polygon, glyphs advancing by their own widths with kerning.
#include "frontend/QuorbAutomate.h"
#include "frontends/fonts/OutlineFont.h"
#include "graphics/Vurn.h"

#include <cstdint>
#include <string>
#include <vector>

class OutlineText {
public:
    // Glyph sizes beyond this many pixels are refused.
    static constexpr int32_t kMaxGlyph = 16384;
    // Bits of glyph raster rendered at once when the host names no image line size: the
    // kernel's smallest answer, 35,000 bytes.
    static constexpr int32_t kDefaultRasterBudget = 35000 * 8;

    OutlineText(VurnLight& layer, QuorbAutomate& automate);
    ~OutlineText();
    OutlineText(const OutlineText&) = delete;
    OutlineText& operator=(const OutlineText&) = delete;

    // Opens the font at a size in pixels: 0x1000000 when it cannot be used, 0x40000 without a
    // file. Vertical layout stacks the glyphs of a line down the page.
    uint32_t select(const std::string& path, int32_t pixels, bool vertical = false);
    bool vertical() const { return m_vertical; }
    bool ready() const { return m_ready; }
    int32_t ascent() const { return m_ascent; }
    int32_t lineAdvance() const { return m_lineAdvance; }
    // The advance of "M" (the cell of the page's columns).
    int32_t emAdvance() const { return m_emAdvance; }
    // Draws the codes from the pen (user pixels: x across the page, y its baseline, down the
    // page); the pen moves along the line: x, or y in vertical layout. Glyphs whose pen reaches
    // the limit along the line are skipped. A space breaks kerning; a code without a glyph draws
    // "*".
    uint32_t draw(const std::vector<uint16_t>& codes, float& penX, float& penY, float limit);
    // The width the codes take on a line: advances, kerning within words and the spaces' own
    // advances (a code without a glyph counts as "*").
    int32_t measure(const std::vector<uint16_t>& codes) const;
    // Glyphs are filled in this RGB colour; black (all zero) keeps the layer's pen.
    void setColour(uint8_t red, uint8_t green, uint8_t blue);
    // A colour other than black goes to the display list with the font: its record (operation
    // 122), then the raster budget through operation 13 (selector 1) or 14 (any other), asked
    // again after each drain while the list answers 0x200; a host that stops the drain (0x80000)
    // ends it with 4 instead. 0 for black.
    uint32_t sendColour(int selector);
    // The end of the text: the font is unloaded (nothing drawn until a font is selected again),
    // then the engine is reset, its holder kept (0x1000000 when there is no engine).
    uint32_t unloadFont();
    uint32_t resetFontEngine();
    // Forgets the previous glyph (a new line).
    void newLine() { m_previous = 0; }
    // Glyphs are rendered in bands of at most this many bits (0 or less: the default); a glyph
    // row wider than that is refused (0x40000).
    void setRasterBudget(int32_t bits) { m_rasterBudget = bits > 0 ? bits : kDefaultRasterBudget; }
    // The display list's text colour record: red, green and blue at bytes 36 to 38.
    static constexpr size_t kColourRecordSize = 40;

private:
    uint32_t glyph(uint32_t index, float& penX, float& penY);
    uint32_t glyphOf(uint16_t code) const;
    uint32_t renderBand(uint32_t index, int32_t width, int32_t height, int32_t firstRow, int32_t rows, int32_t left,
        int32_t top);
    uint32_t placeBand(const uint8_t* glyph, int32_t glyphRow, int32_t width, int32_t rows, int32_t left, int32_t top);

    VurnLight& m_layer;
    QuorbAutomate& m_automate;
    OutlineFontRef m_font;
    bool m_ready { false };
    bool m_vertical { false };
    int32_t m_ascent { 0 }, m_lineAdvance { 0 }, m_emAdvance { 0 };
    uint32_t m_previous { 0 };
    bool m_coloured { false };
    PenState m_pen;
    uint8_t m_colourRecord[kColourRecordSize] {};
    int32_t m_rasterBudget { kDefaultRasterBudget };
};
