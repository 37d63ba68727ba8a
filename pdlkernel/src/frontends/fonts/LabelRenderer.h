#pragma once
// Stroke-font labels: glyph tables and mapping tables by font record, label drawing and
// measuring, symbols, downloaded characters. Draws only through a LabelSink.
#include "framework/TokenBuffer.h"
#include "frontends/fonts/LabelSink.h"
#include "graphics/VurnLight.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LabelRenderer {
public:
    static constexpr int kDownloadSlots = 95;

    LabelRenderer();

    // Restores the font and layout records, the modes and the downloaded characters.
    uint32_t reset();
    uint32_t setFont(const FontRecord& font);
    uint32_t setLabelLayout(const LabelLayout& layout);
    uint32_t setUndefinedCharMode(int32_t asSpace) { return m_drawUndefinedAsSpace = asSpace, 0; }
    void setTwoByteMode(int32_t on) { m_twoByteMode = on; }
    void setFixedFirstByte(uint32_t b) { m_fixedFirstByte = b; }
    void setMapVariant(int32_t v) { m_mapVariant = v; }

    uint32_t drawLabel(LabelSink& sink, const TokenBuffer& text);
    float labelWidth(const TokenBuffer& text);
    void resetLabelMetrics();
    float maxLineWidth() const { return m_maxLineWidth; }
    int32_t charCountAtMax() const { return m_charCountAtMax; }
    // Carriage-return point (device space).
    void saveCurrentPoint(const LabelSink& sink) { m_crPoint = sink.devicePoint(); }
    const FloatPoint& crPoint() const { return m_crPoint; }
    float offsetCrPoint(const LabelSink& sink, const FloatPoint& v);
    uint32_t drawSymbol(LabelSink& sink, uint8_t b0, uint8_t b1);
    uint32_t drawGlyphData(LabelSink& sink, const uint8_t* record);
    uint32_t defineChar(uint8_t code, const uint8_t* record);
    uint32_t undefineChar(uint8_t code);

    const FontRecord& font() const { return m_font; }
    const LabelLayout& layout() const { return m_layout; }
    // The glyph record of an index under the current font (the empty glyph when out of range).
    const uint8_t* glyph(uint32_t index) const;
    uint16_t mapCode(uint32_t code) const;

    // Stroke programs, public for the sinks' tests: the built-in format and the half-scale one.
    static uint32_t drawGlyph(LabelSink& sink, const uint8_t* record, const float (&cell)[4]);
    static uint32_t drawGlyphHalf(LabelSink& sink, const uint8_t* record, const float (&cell)[4]);

private:
    enum class Form { Builtin, Half };
    struct Pick {
        const uint8_t* record;
        Form form;
    };
    Pick pick(uint8_t prev, uint8_t c, bool pairMode) const;
    static float advanceOf(const Pick& p);
    uint32_t drawPicked(LabelSink& sink, const Pick& p);
    uint32_t advance(LabelSink& sink, float a);
    FloatPoint labelVector(float x, float y) const;
    bool controlApplies(bool first, uint8_t prev) const;
    bool spaceApplies(bool pairs, bool first, uint8_t prev) const;
    // Single-byte text with a pair font: handled control bytes do not count toward the pairs.
    bool outsidePairs() const { return !m_twoByteMode && m_font.kind == 1; }

    FontRecord m_font;
    LabelLayout m_layout;
    const uint8_t* m_glyphData { nullptr };
    const uint32_t* m_glyphOffsets { nullptr };
    bool m_downloaded { false };
    const uint16_t* m_charMap { nullptr };
    bool m_twoByteMap { false };
    float m_lastAdvance { 0 }, m_pendingSpace { 0 }, m_labelPosition { 0 }, m_maxLineWidth { 0 };
    int32_t m_charCount { 0 }, m_charCountAtMax { 0 };
    FloatPoint m_crPoint;
    int32_t m_twoByteMode { 0 };
    uint32_t m_fixedFirstByte { 0 };
    int32_t m_mapVariant { 0 };
    int32_t m_drawUndefinedAsSpace { 0 };
    std::array<std::vector<uint8_t>, kDownloadSlots> m_downloadedChars;
};
