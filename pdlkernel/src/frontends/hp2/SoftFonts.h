#pragma once
// Bitmap soft fonts downloaded in a job: font headers (escape ) s # W, formats 0 and 20) under the
// font identifier (* c # D) and characters (escape ( s # W, format 4: a 14-byte descriptor and the
// bitmap rows, or a continuation of the rows) under the character code (* c # E). The data of one
// command may come in blocks of any size.
#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

class SoftFonts {
public:
    struct Character {
        int32_t left { 0 }, top { 0 };     // dots from the reference point to the bitmap's left and top
        int32_t width { 0 }, height { 0 }; // dots
        int32_t deltaX { 0 };              // advance in quarter dots
        // Rows of (width + 7) / 8 bytes, most significant bit leftmost; rows not sent are blank.
        std::vector<uint8_t> bits;
        int32_t rowBytes() const { return (width + 7) / 8; }
    };
    struct Font {
        int32_t format { 0 };
        int32_t xResolution { 300 }, yResolution { 300 }; // dots per inch
        int32_t cellHeight { 0 };                         // dots (header bytes 10-11)
        int32_t pitch { 0 };                              // quarter dots (header bytes 16-17)
        std::map<int32_t, Character> characters;
    };

    void setFontId(int32_t id) { m_fontId = id; }
    void setCharacterCode(int32_t code) { m_code = code; }
    // The start of a header or character command announcing `total` bytes.
    void beginHeader();
    void beginCharacter();
    // A block of the command's data; `last` ends it. `rasterResolution` serves a font header that
    // gives none.
    void downloadFontHeader(const uint8_t* data, size_t size, bool last, int32_t rasterResolution);
    void downloadCharacterData(const uint8_t* data, size_t size, bool last);

    const Font* font(int32_t id) const;
    void clear();

private:
    static int32_t word(const uint8_t* b) { return (b[0] << 8) | b[1]; }
    static int32_t signedWord(const uint8_t* b) { return static_cast<int16_t>(static_cast<uint16_t>(word(b))); }

    std::map<int32_t, Font> m_fonts;
    int32_t m_fontId { 0 };
    int32_t m_code { 0 };
    // The header being gathered: its first 68 bytes (the fields read).
    std::vector<uint8_t> m_header;
    // The character being received: the format and continuation bytes and the descriptor, then
    // the data bytes by index up to the last one. `m_target` is null when the data is skipped.
    std::vector<uint8_t> m_descriptor;
    Character* m_target { nullptr };
    bool m_skip { false };
    int64_t m_nextIndex { 0 };
    int64_t m_lastIndex { -1 };
    // The character the last block of rows went to, for a continuation.
    int32_t m_lastFont { -1 }, m_lastCode { -1 };
};
