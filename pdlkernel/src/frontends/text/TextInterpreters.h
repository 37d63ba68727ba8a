#pragma once
// The plain-text front-ends: a page of fixed-pitch cells drawn with the stroke fonts, one line
// at a time. TextInterpreter serves the text language (16-bit codes, line end conventions with
// a pending carriage return), ASCInterpreter the ASCII language.
#include "frontends/fonts/CharQueue.h"
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/VurnLabelSink.h"
#include "frontends/text/OutlineText.h"
#include "graphics/ExtendedVurnLight.h"
#include "graphics/VurnLight.h"

#include <cstdint>
#include <string>
#include <vector>

// What the host says about the page and the text (requests 2, 8 and 28 or 54).
struct TextSettings {
    float pixelSize[2] { 25.4f / 300, 25.4f / 300 }; // millimetres per pixel
    float pageMm[2] { 210, 297 }; // across, along
    float pageFrom[2] { 0, 0 }; // the page's first corner (request 8), device pixels across, along
    int32_t fontSize { 10 }; // points
    int32_t tabSize { 8 };
    int32_t endOfLine { 1 };
    int32_t lineWrap { 1 };
    float penWidth { 0.25f }; // millimetres
    float margins[4] { 0, 0, 0, 0 }; // top, bottom, left, right (millimetres)
    float spacing[2] { 1, 1 }; // column and line spacing factors
    int32_t symbolSet { 21 };
    int32_t typeface { 50 };
    int32_t fontType { 0 }; // 3: the outline font of fontFile
    int32_t alignment { 0 }; // outline lines: 1 centred, 2 right-aligned, others from the left
    uint8_t colour[3] { 0, 0, 0 }; // outline glyphs: red, green, blue
    // Where the page stands (ASCII, requests 11 and 13): the quarter turn from the device's axes
    // (1: upright) and the corner the first line starts from (1 to 4; others the default).
    uint16_t rotation { 1 };
    int32_t corner { 3 };
    bool vertical { false }; // outline lines run down the page
    std::string fontFile;
};

// Where a message goes: the automate's output message.
class TextMessages {
public:
    virtual uint32_t endOfPage() = 0; // message 140
    virtual uint32_t endOfData() = 0; // message 113 with 0

protected:
    ~TextMessages() = default;
};

// The page: its cells, the pending line and where it is drawn.
class TextPage {
public:
    TextPage(VurnLight& layer, TextMessages& messages);
    // Sets the layer's matrices and the font and computes columns and lines.
    uint32_t setUp(const TextSettings& s);
    int32_t columns() const { return m_columns; }
    // Draws with an outline font instead of the stroke fonts (null: the stroke fonts).
    // Lines drawn in the outline font of the text front-end's layer.
    void setOutline(ExtendedVurnLight& layer)
    {
        m_extended = &layer;
        m_outline = layer.outline();
    }
    int32_t lines() const { return m_lines; }

    virtual uint32_t putChar(uint16_t c) = 0;
    // Control codes without a meaning print an asterisk.
    uint32_t otherControl(uint16_t) { return putChar(42); }
    uint32_t endOfPage() { return ejectPage(); }

protected:
    virtual ~TextPage() = default;
    // Spaces up to the next tab stop, put as characters.
    uint32_t tab();
    // Adds a code to the pending line; a full queue draws what it holds first.
    uint32_t add(uint16_t code);
    // Draws the pending line where the line's pen stands.
    uint32_t drawPending();
    // Back to the start of the current line (later codes print over it).
    uint32_t carriageReturn();
    // Down one line, keeping the pen's place along the line.
    uint32_t lineFeed();
    // Draws the pending line, counts it and starts the next one; a full page ends.
    uint32_t newLine();
    // Draws the pending line and starts a new page at its first line.
    uint32_t ejectPage();
    uint32_t endPageMessage() { return m_messages.endOfPage(); }

    VurnLight& m_layer;
    TextMessages& m_messages;
    TextSettings m_settings;
    int32_t m_column { 0 }, m_line { 0 };

private:
    FloatPoint lineStart(int32_t line) const;
    // Outline lines run down the page, one beside the other from the left margin.
    bool vertical() const;

    VurnLabelSink m_sink;
    LabelRenderer m_labels;
    // The pending line's codes, read to measure and again to draw.
    CharQueue m_pending;
    OutlineText* m_outline { nullptr };
    ExtendedVurnLight* m_extended { nullptr };
    FloatPoint m_origin; // the first line's baseline start, device pixels
    float m_cellWidth { 0 }, m_lineHeight { 0 };
    float m_lineWidth { 0 }; // between the margins, less the pen
    int32_t m_columns { 0 }, m_lines { 0 };
    FloatPoint m_pen; // where the pending line is drawn
    float m_lineX { 0 }; // where a carriage return goes back to
};

class TextInterpreter final : public TextPage {
public:
    // The control table's entries, by control code; only codes 4 to 13 are dispatched through it.
    static constexpr int kControlCodes = 15;

    TextInterpreter(VurnLight& layer, TextMessages& messages) : TextPage(layer, messages) { }

    uint32_t putChar(uint16_t c) override;
    uint32_t control(uint8_t code); // codes 4 to 13
    uint32_t endOfDataAfterBackspace() { return endOfData(); }

private:
    using ControlHandler = uint32_t (TextInterpreter::*)(uint8_t code);
    static const ControlHandler kControls[kControlCodes];
    uint32_t onOther(uint8_t code) { return otherControl(code); }
    uint32_t onEndOfData(uint8_t) { return endOfData(); }
    uint32_t onBackspace(uint8_t);
    uint32_t onTab(uint8_t) { return tab(); }
    uint32_t onLineFeed(uint8_t);
    uint32_t onFormFeed(uint8_t);
    uint32_t onCarriageReturn(uint8_t);
    uint32_t endOfData();
    int32_t m_crPending { 0 };
};

class ASCInterpreter final : public TextPage {
public:
    // The control table's entries, by control code; only codes 4 to 13 are dispatched through it.
    static constexpr int kControlCodes = 15;

    ASCInterpreter(VurnLight& layer, TextMessages& messages) : TextPage(layer, messages) { }

    uint32_t putChar(uint16_t c) override;
    uint32_t control(uint8_t code); // codes 4 to 13
    uint32_t endOfDataAfterBackspace() { return endOfData(); }

private:
    using ControlHandler = uint32_t (ASCInterpreter::*)(uint8_t code);
    static const ControlHandler kControls[kControlCodes];
    uint32_t onOther(uint8_t code) { return otherControl(code); }
    uint32_t onEndOfData(uint8_t) { return endOfData(); }
    uint32_t onBackspace(uint8_t);
    uint32_t onTab(uint8_t) { return tab(); }
    uint32_t onLineFeed(uint8_t);
    uint32_t onFormFeed(uint8_t);
    uint32_t onCarriageReturn(uint8_t);
    uint32_t endOfData();
};
