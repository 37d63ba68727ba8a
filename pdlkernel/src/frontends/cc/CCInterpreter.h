#pragma once
// The CC interpreter: the plot state (mode word, pens, line types, patterns, colours, drawing
// modes, character sets, the current figure) and the command handlers, drawing through a Vurn.
#include "frontends/cc/CCDecoder.h"
#include "frontends/cc/CCJapaneseText.h"
#include "frontends/cc/CCPatterns.h"
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/VurnLabelSink.h"
#include "graphics/Vurn.h"

#include <array>
#include <memory>
#include <vector>

class QuorbAutomate;

// The graphics layer as the CC plot sees it: a plot's end makes the page blank again.
class CCVurn final : public Vurn {
public:
    using Vurn::Vurn;
    void markPageBlank() { m_pageBlank = 1; }
    bool penIsDown() const { return m_penUp == 0; }
    // The text state's flag of two-byte text (font 3 as a Japanese font).
    void setTwoByteMode(int32_t on) { m_twoByteMode = on; }
    int32_t twoByteMode() const { return m_twoByteMode; }
    bool transformedRectActive() const { return m_transformedRectActive != 0; }
    int32_t widthScaleMode() const { return m_widthScaleMode; }
};

// Host requests answered by one word that the automate base does not name (16 merge mode,
// 47 width-scale mode, 49 character-set standard).
class CCHostWords {
public:
    virtual uint32_t hostWord(int32_t request, int32_t& out) = 0;

protected:
    ~CCHostWords() = default;
};

class CCInterpreter final : public CCTarget {
public:
    static constexpr int kCommands = 94;

    CCInterpreter(CCVurn& graphics, QuorbAutomate& owner);
    CCInterpreter(const CCInterpreter&) = delete;
    CCInterpreter& operator=(const CCInterpreter&) = delete;

    void setDecoder(CCDecoder* decoder);
    uint32_t status() const { return m_status; }

    uint32_t execute(ParameterList& list) override;
    uint32_t beginPlot() override;
    uint32_t endPlot() override;
    bool plotEnded() const override { return m_plotEnded != 0; }

    uint32_t settingChanged(int32_t event);
    // Host request 50: font 3 is a Japanese font.
    void setJapaneseFont3(int32_t on) { m_japaneseFont3 = on; }
    void setHostWords(CCHostWords* words) { m_hostWords = words; }
    uint8_t mergeMode() const { return m_mergeMode; }
    // The stroke array of a symbol (index 0 to 191: set 3, then set 4).
    const std::vector<uint8_t>& symbol(int index) const { return m_symbols[size_t(index)]; }
    uint32_t readSettings();
    // One page setting each (events 58 to 65): pixel size, scaling, rotation, mirror, origin and
    // limits.
    uint32_t readPixelSize();
    uint32_t readScaling();
    void readRotation();
    void readMirror();
    void readOrigin();
    uint32_t readLimits();
    void readVectorLanguageFlag();
    uint32_t updateTransformation();
    uint32_t resetPlotState();
    uint32_t endFigure();

    // The page size in device pixels, from the limits and the pixel size.
    int32_t pageWidth() const { return m_pageWidth; }
    int32_t pageLength() const { return m_pageLength; }
    int32_t plotMode() const { return m_plotMode; }
    float chordAngle() const { return m_chordAngle; }
    int32_t currentPen() const { return m_currentPen; }
    const CCPatterns& patterns() const { return m_patterns; }
    const PenState* penRecord(int entry) const { return &m_pens[size_t(entry)]; }
    // The pattern flag (the graphics layer's too): set, pens of colour pages above 15 the job did
    // not define are flat colours and pattern pens go to the display list through its pattern
    // operations (fill kinds 6 and 7); pens selected afterwards take it.
    void setPatternFlag(int32_t flag)
    {
        m_patternFlag = flag;
        m_graphics.setPatternFlag(flag);
    }
    int32_t patternFlag() const { return m_patternFlag; }

    // The pens' patterns (the plot's reset runs the first three, in this order, for every pen).
    // Each answers 0.
    uint32_t initPenPatterns();
    uint32_t buildGreyPatterns();
    // The widths and fill records of the first count pens, by the host's colour mode.
    uint32_t initPenColours(size_t count);
    // 0-15 built-in, 16-239 downloaded (the solid grey 255 when there is none), 240-255 grey,
    // 256 and above the solid grey.
    const CCPattern& lookUpPattern(int index) const;
    // out = a | b, each tiled to the wider one's size (square, a side of the wider width; an input
    // narrower than 8 pixels adds nothing). 2 when there is no memory for the result, else 0.
    static uint32_t mergePatterns(const CCPattern& a, const CCPattern& b, CCPattern& out);
    // (a | b) | c through a temporary, and (a | b | c) | d; the merges' answers ORed.
    static uint32_t mergePatterns3(const CCPattern& a, const CCPattern& b, const CCPattern& c, CCPattern& out);
    static uint32_t mergePatterns4(
        const CCPattern& a, const CCPattern& b, const CCPattern& c, const CCPattern& d, CCPattern& out);
    // outC = c | k, outM = m | k, outY = y | k; the merges' answers ORed.
    static uint32_t mergeWithBlack(const CCPattern& c, const CCPattern& m, const CCPattern& y, const CCPattern& k,
        CCPattern& outC, CCPattern& outM, CCPattern& outY);
    // Row n (from 1) of downloaded pattern index of size s (see CCPatterns::storePatternRow).
    uint32_t storePatternRow(int index, int n, const uint8_t* row, int s);
    // The fill record of pen `number` from its pattern definition (see the .cpp); 2 added when a
    // merge of its patterns had no memory.
    uint32_t buildPenFill(int32_t number, PenState& out);
    // After a new display list: the current pen (1 when it is outside 1-1000) is built and selected
    // again, and a figure's fill record (fill type 11) rebuilt for its fill index; the fill record
    // is handed to the layer.
    uint32_t resendPen();

    using Handler = uint32_t (*)(CCInterpreter&, const ParameterList&);

private:
    struct DashList {
        uint16_t count { 0 };
        float total { 0 };
        float elements[35] {};
        void add(float e)
        {
            if (count < 35)
                elements[count++] = e, total += e < 0 ? -e : e;
        }
    };
    struct TextMode {
        FontRecord font;
        LabelLayout layout;
        float advance[2] { 0, 0 }; // the advance matrix applied to (1, 0)
    };
    friend struct CCCommands;

    uint32_t defineLineType(const DashList& list);
    uint32_t installLineType(int form);
    uint32_t setTextMode(int mode);
    uint32_t drawString(const TokenBuffer& text, bool single);
    uint32_t drawIndex(uint32_t index, bool single);
    // Font 3 in mode 0 with request 50 set: the string's codes as JIS X 0208 pairs.
    uint32_t drawJapanese(const TokenBuffer& text);
    uint32_t drawSymbol(const std::vector<uint8_t>& strokes, const float (&cell)[4]);
    uint32_t startFigure(int mode, int32_t fillIndex, int32_t count);
    uint32_t fillColour(int32_t index, PenState& out);
    uint32_t countElement();
    // countElement as queued work: `self` is the interpreter.
    static uint32_t countQueuedElement(DeferredTarget& target, int64_t self);
    uint32_t selectPen(int32_t number, int32_t entry);
    uint32_t definedPenFill(const CCPenDefinition& d, PenState& out);
    uint32_t patternPen(const CCPattern& pattern, PenState& out);
    uint32_t buildPlanePenFill(int32_t number, PenState& out);
    // The pen record of pen `number` built, then installed in the graphics layer.
    uint32_t installPen(int32_t number, int32_t entry);
    // Fill kind 1 with the ink byte of the pen number less 16.
    static void penLevel(int32_t number, PenState& out);
    uint32_t arc(int32_t direction, int32_t outline, const FloatPoint& centreOffset, const FloatPoint* endOffset);

    bool penDown() const { return m_graphics.penIsDown(); }

    CCVurn& m_graphics;
    QuorbAutomate& m_owner;
    CCDecoder* m_decoder { nullptr };
    uint32_t m_status { 0 };
    int32_t m_plotEnded { 1 };
    int32_t m_plotMode { 0 };
    float m_pixelSize[2] { 25.4f / 300, 25.4f / 300 };
    int32_t m_figureMode { 0 };
    int32_t m_figureElements { 0 };
    FillRecord m_fillPen;
    std::array<LineTypeState, 5> m_lineTypes {};
    uint16_t m_currentLineType { 0 };
    int32_t m_solidForced { 1 };
    int32_t m_windowState { 0 };
    float m_windowCorners[4] {};
    int32_t m_rotationAngle { 0 };
    float m_scaleFactor { 1 };
    uint16_t m_axisCode { 0 };
    float m_unitLength { 0.025f };
    uint16_t m_mirrorCode { 0 };
    uint16_t m_rotationCode { 0 };
    float m_scaling[2] { 1, 1 };
    int32_t m_originCode { 3 };
    float m_limits[4] {}; // host request 8
    float m_pageMm[2] { 210, 297 };
    int32_t m_pageWidth { 0 }, m_pageLength { 0 };
    int32_t m_japaneseFont3 { 0 };
    std::unique_ptr<CCJapaneseText> m_japanese; // opened with the first Japanese string
    CCHostWords* m_hostWords { nullptr };
    int32_t m_colourMode { 1 };
    std::vector<PenState> m_pens;
    int32_t m_currentPen { 1 };
    int32_t m_currentEntry { 0 }; // the pen record of the current pen
    int32_t m_fillIndex { 1 }; // the fill index of the last figure
    int32_t m_patternFlag { 0 };
    uint8_t m_mergeMode { 0 };
    CCPatterns m_patterns;
    struct Colour {
        uint16_t component[3] {};
        uint16_t extra { 0 };
        int32_t defined { 0 };
    };
    std::vector<Colour> m_colours;
    int32_t m_characterSet { 0 };
    int32_t m_characterFont { 1 };
    int32_t m_characterMode { 1 };
    std::array<TextMode, 2> m_text {};
    float m_chordAngle { 5 };
    int32_t m_vectorLanguageFlag { 0 };
    struct MergeModeEntry {
        int32_t defined { 0 };
        uint8_t mode { 0 };
    };
    std::array<MergeModeEntry, 256> m_mergeModes {};
    uint8_t m_currentMergeMode { 0 };
    LabelRenderer m_labels;
    // The downloaded symbols of sets 3 and 4 (96 each): their stroke arrays, empty when undefined.
    std::array<std::vector<uint8_t>, 192> m_symbols;
    VurnLabelSink m_sink;
};
