#pragma once
// Japanese text of font 3: JIS X 0208 characters (a row and a cell code each) drawn with an
// outline font, each glyph's ink filled as quadrilaterals through the character cell.
#include "frontends/fonts/OutlineFont.h"
#include "graphics/Vurn.h"

#include <cstdint>
#include <string>

class CCJapaneseText {
public:
    // Glyphs beyond this many pixels a side are refused.
    static constexpr int32_t kMaxPixels = 4096;

    // The font engine's memory comes from the automate's memory manager.
    CCJapaneseText(std::string fontFile, QuorbAutomate* automate)
        : m_fontFile(std::move(fontFile))
        , m_automate(automate)
    {
    }
    ~CCJapaneseText();
    CCJapaneseText(const CCJapaneseText&) = delete;
    CCJapaneseText& operator=(const CCJapaneseText&) = delete;

    // The Unicode code of a JIS X 0208 character (row and cell 0x21 to 0x7E); 0 when it has none.
    static uint32_t unicodeOf(uint8_t row, uint8_t cell);
    // Draws one character at the layer's current point, which stays where it was. The em square
    // is 32 units of the cell matrix (glyph units to user units: x along the line, y up), its
    // origin on the baseline at the left. A character without a glyph draws the full-width asterisk (or "*"); a font that
    // cannot be opened answers 0x1000000.
    uint32_t draw(Vurn& layer, uint8_t row, uint8_t cell, const float (&matrix)[4]);

private:
    uint32_t open(int32_t pixels);

    std::string m_fontFile;
    QuorbAutomate* m_automate;
    OutlineFontRef m_font;
    bool m_failed { false };
    int32_t m_pixels { 0 };
};
