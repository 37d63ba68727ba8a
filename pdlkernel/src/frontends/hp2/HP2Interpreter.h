#pragma once
// Executes decoded HP-GL/2 commands by table slot and the RTL escapes of the same page, drawing
// through the HP kernel's graphics seam in plotter units.
#include "framework/KernelRasterBuffer.h"
#include "framework/RawBuffer.h"
#include "framework/TokenBuffer.h"
#include "frontends/fonts/LabelCommands.h"
#include "frontends/hp2/HP2Graphics.h"
#include "frontends/hp2/HP2HostCodes.h"
#include "frontends/hp2/HP2Target.h"
#include "frontends/hp2/HPKernel.h"
#include "frontends/hp2/RtlRaster.h"
#include "frontends/hp2/SoftFonts.h"
#include "graphics/Palette.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <vector>

// Page events for the automate's messages to the host.
class HP2PageEvents : public HPHost {
public:
    virtual uint32_t pageEnded() = 0;
    virtual uint32_t pageBoundary(uint32_t bytesSinceCommand) = 0;
    // The page ends at once (escape E or the universal exit on a drawn page, HP-GL AF, AH, NR):
    // message 113 with the value.
    virtual uint32_t pageFinished(int32_t value)
    {
        const float v = static_cast<float>(value);
        return reply(hp2host::kPageFinished, &v, 1, nullptr);
    }

protected:
    ~HP2PageEvents() = default;
};

class HP2Interpreter : public HPKernel, public HP2Target, private LabelCommandHost {
public:
    explicit HP2Interpreter(HP2Graphics& graphics);

    // The kernel's start, then the RTL units the host's settings give.
    uint32_t start();

    uint32_t execute(ParameterList& parameters) override;
    uint32_t resetByEscapeE() override;
    // PG: the RTL cursor goes back to the left edge (column 0, no fraction of a unit left over);
    // its row stays.
    void clearRasterCursor();
    // The host's fusion setting read again (hp2host::kEventFusion, also at the section's start): on
    // success the merge control runs with no parameters, so the merge operation follows it.
    uint32_t fusionChanged();
    bool relative() const override { return m_vectors.relative; }
    void setRelative(bool on) override { m_vectors.relative = on; }
    bool pageBlank() const override { return m_draw.pageBlank; }
    void setPenUp() override { m_draw.penDown = false; }
    bool twoByteLabels() const override { return m_label.twoByteLabelsOn; }
    uint8_t labelTerminator() const override { return m_label.labelTerminator; }
    int terminatorMode() const override { return m_label.terminatorMode; }
    void noteError(uint32_t status) override { HPKernel::noteError(status); }
    uint32_t pageBoundary(uint32_t bytes) override { return m_events ? m_events->pageBoundary(bytes) : 0; }
    void setPageEvents(HP2PageEvents* events)
    {
        m_events = events;
        setHost(events);
    }
    uint32_t escape(const HP2Escape& command) override;
    uint32_t escapeData(const uint8_t* data, size_t size, bool last) override;
    uint32_t escapeFinish() override;
    uint32_t strayByte(uint32_t bytes) override;
    // Printable bytes are text only inside RTL; after it they are HP-GL/2 again.
    bool textPrinting() const override { return m_rtlState.textPrinting && m_rtlState.inRtl; }
    uint32_t printByte(uint8_t byte) override;

    uint32_t initialize(const ParameterList& parameters);
    uint32_t defaults(const ParameterList& parameters);

    // The 18 bytes of the last image data configuration (escape * v W).
    const uint8_t* imageConfiguration() const { return m_rtlState.configuration; }
    const LabelCommandState& labelState() const { return m_characters.labelState; }
    // A page file of the driver: its begin-plot title carries the job tag.
    bool rasterImageOption() const { return m_config.rasterImageOption; }
    // The job digits and text a tagged title carries (never read beyond the title).
    static void parseJobTag(const TokenBuffer& title, int32_t (&digits)[3], char (&job)[11]);
    // The glyph record of a downloaded character from its points (-128 lifts the pen for the
    // next point); false when it would not fit the record's length byte.
    static bool buildCharacter(const int32_t* values, int count, std::vector<uint8_t>& record);

    // RTL palette: entries as red, green, blue (0..255 after the colour range).
    struct PaletteEntry {
        int32_t c[3];
    };
    int paletteSize() const { return m_rtlState.palette.count(); }
    PaletteEntry paletteEntry(int i) const
    {
        const uint8_t* e = m_rtlState.palette.entry(i);
        return { { e[0], e[1], e[2] } };
    }
    const Palette& palette() const { return m_rtlState.palette; }
    // The transparent colour of the RTL rasters (red, green, blue 0..255; -1 each: none).
    void setTransparentColour(int16_t red, int16_t green, int16_t blue);
    const int16_t* transparentColour() const { return m_rtlState.transparentColour; }
    // Before a raster's rows while a transparent colour is set: only that colour keeps its grey
    // ink index; every palette entry of another colour with the same index takes the index below
    // (above, for index 0), so its pixels are not taken for transparent ones.
    void mapTransparentIndex();
    int encoding() const { return m_rtlState.encoding; }
    int bitsPerIndex() const { return m_rtlState.bitsPerIndex; }
    int colourIndex() const { return m_rtlState.colourIndex; }
    int compression() const { return m_rtlState.compression; }
    // Escape * c E: the code of the next downloaded character.
    int32_t characterCode() const { return m_rtlState.characterCode; }
    int32_t fontId() const { return m_rtlState.fontId; }
    int32_t selectedFont() const { return m_rtlState.selectedFont; }
    bool negativeMotion() const { return m_rtlState.negativeMotion; }
    bool simpleColour() const { return m_rtlState.simpleColour; }
    const RtlRaster& rtl() const { return m_rtl; }
    const RtlPatterns& patterns() const { return m_rtl.patterns(); }
    // Escape * c # W: a block of `size` bytes at `block` of a pattern download of `announced`
    // bytes, parsed into the current pattern (the first block starts the download).
    uint32_t patternData(size_t announced, size_t size, const uint8_t* block);
    // Pattern `number` reset, when both its width and height are set.
    void deletePattern(int number) { m_rtl.patterns().deletePattern(number); }
    // The pattern parser at rest: a download cut short is dropped by the next one.
    void resetPatternDownload() { m_rtl.patterns().resetDownload(); }
    // A Y offset of `rows` inside raster data (blank rows; negative: back up the raster).
    uint32_t skipRasterRows(int32_t rows) { return m_rtl.skipRows(rows); }
    // Complements `length` bytes at `buffer`, whole 32-bit words in the aligned middle.
    static void invertBytes(uint8_t* buffer, size_t length);

protected:
    // The next frame of the plot along the paper (device x), `advance` device pixels long: it
    // starts where the last one ended, the page grows by it (message 159, unless `fixedSize` and
    // the host's PS type fix the size), and the pen goes to the new frame's origin. The page ends
    // with the first frame again.
    uint32_t advanceFrame(float advance, bool fixedSize);
    // Strokes drawn solid whatever the line type (on), and the line type in force again (off).
    void solidStrokes(bool on);
    // The pattern length of the line types, in per cent of the P1-P2 diagonal (LT's mode 0).
    void setPatternLength(float percent);
    // A vector of the character cell along and across the label, in plotter units.
    FloatPoint labelVector(const FloatPoint& v) const { return labelTransform(v); }
    // The user-defined fills of HP-GL (types 5 and 6): the lines of FT 3 with the spacing and
    // angle of `p`, cut by the gaps of `setUserFill`.
    uint32_t userFillType(int type, const ParameterList& p);
    // The gaps of the user-defined fills; the fill in force takes them at once.
    uint32_t setUserFill(const float* gaps, int count);
    // Ends the page with message 113 (`value`); `always` also ends a blank one.
    uint32_t finishPage(int32_t value, bool always);
    // The input window of IW (plotter units).
    const float* inputWindowRect() const { return m_config.window; }

public:

    static constexpr size_t kMaxRow = 1u << 20;

private:
    uint32_t plot(const ParameterList& p, bool absolute, int penMode);
    uint32_t rectangle(const ParameterList& p, bool relativeCorner, bool filled);
    uint32_t arc(const ParameterList& p, bool relativeCentre);
    uint32_t arcThrough(const ParameterList& p, bool relative);
    uint32_t wedge(const ParameterList& p, bool filled);
    uint32_t rotate(const ParameterList& p);
    uint32_t plotSize(const ParameterList& p);
    uint32_t frameAdvance(const ParameterList& p);
    void restoreFirstFrame();
    // A command of the HP-GL/2 table with the values given.
    uint32_t runCommand(const char* mnemonic, std::initializer_list<float> values);
    uint32_t inputRelative(const ParameterList& p);
    uint32_t rasterFill(const ParameterList& p);
    uint32_t inputWindow(const ParameterList& p);
    uint32_t beginPlot(const ParameterList& p);
    uint32_t symbolMode(const ParameterList& p);
    uint32_t downloadCharacter(const ParameterList& p);
    // Hands an active input window to the graphics layer again after the transform changed.
    void reapplyWindow();
    uint32_t screenedVectors(const ParameterList& p);
    uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer* text, bool extra);
    uint32_t inputP1P2(const ParameterList& p);
    // P1 from two values (P2 moved with it) or P1 and P2 from four, plotter units; none: the
    // default rectangle.
    uint32_t placeP1P2(float* v, int count);
    uint32_t scale(const ParameterList& p);
    uint32_t penColour(const ParameterList& p);
    void defaultColour(int pen);
    void setPenRgb(int pen, uint8_t r, uint8_t g, uint8_t b);
    // The colour of the fill type and of screened vectors, handed to the seam after the commands
    // that change them.
    void applyFills();
    // A shading (kind 1 or 10), a fill-pattern record (11 or 2; 21), an RTL pattern (22) as a fill
    // colour; `rows` holds a pattern's bits.
    void fillColourOf(int kind, float level, int record, bool usePen, HPFillColour& out, std::vector<uint8_t>& rows) const;
    uint32_t executeCommand(ParameterList& p);
    // The command table: a handler for each slot the groups fill, and whether the fill colours are
    // handed to the seam after the command (it changes the pen, its colours, the fill type, the
    // patterns or the anchor).
    using Handler = uint32_t (*)(HP2Interpreter&, ParameterList&);
    struct Command {
        Handler run { nullptr };
        bool appliesFills { false };
    };
    struct CommandTable {
        Command slot[128] {};
        void add(const char* mnemonic, Handler run, bool appliesFills = false);
    };
    static const CommandTable& commandTable();
    static void addVectorCommands(CommandTable& t);
    static void addPolygonCommands(CommandTable& t);
    static void addCharacterCommands(CommandTable& t);
    static void addConfigurationCommands(CommandTable& t);
    // Vectors, pens and lines (HP2Vectors.cpp).
    uint32_t selectPen(const ParameterList& p);
    uint32_t numberOfPens(const ParameterList& p);
    uint32_t colourRange(const ParameterList& p);
    uint32_t penWidthCommand(const ParameterList& p);
    uint32_t lineTypeCommand(const ParameterList& p);
    uint32_t circle(const ParameterList& p);
    uint32_t chordTolerance(const ParameterList& p);
    uint32_t widthUnitCommand(const ParameterList& p);
    uint32_t bezier(const ParameterList& p, bool relative);
    // Polygons and fills (HP2Polygons.cpp).
    uint32_t pixelPlacementCommand(const ParameterList& p);
    uint32_t screenedVectorsCommand(const ParameterList& p);
    uint32_t anchorCorner(const ParameterList& p);
    uint32_t transparencyMode(const ParameterList& p);
    uint32_t mergeControl(const ParameterList& p);
    uint32_t polygonMode(const ParameterList& p);
    uint32_t edgePolygon(const ParameterList& p);
    uint32_t fillPolygon(const ParameterList& p);
    // Characters (HP2Characters.cpp).
    uint32_t selectAlternate(const ParameterList& p);
    uint32_t selectStandard(const ParameterList& p);
    uint32_t characterPlotCommand(const ParameterList& p);
    uint32_t labelCommand(const ParameterList& p);
    // Configuration and status (HP2Configuration.cpp).
    uint32_t outputError(const ParameterList& p);
    uint32_t outputStatus(const ParameterList& p);
    uint32_t outputHardClip(const ParameterList& p);
    uint32_t outputP1P2(const ParameterList& p);
    uint32_t outputIdentification(const ParameterList& p);
    uint32_t messageCommand(const ParameterList& p);
    uint32_t notReady(const ParameterList& p);
    uint32_t replot(const ParameterList& p);
    uint32_t advancePage(const ParameterList& p);
    // A user point, absolute or relative to the pen, in plotter units.
    void userPoint(float ux, float uy, bool relative, float& px, float& py) const;
    // The user-to-plotter scaling mirrors: its factors differ in sign.
    bool mirrored() const { return (m_scale.scaleFactor[0] < 0) != (m_scale.scaleFactor[1] < 0); }

    // The label commands' view of the interpreter.
    int32_t lineAttributeFlag() const override { return m_hostSettings.lineAttributesSupported; }
    float penWidth() const override { return m_vectors.penWidth; }
    float scalingPointDistance() const override;
    uint32_t setLineEndJoin(int32_t end, int32_t join) override
    {
        m_graphics.lineAttributes(end, join, m_characters.labelState.miterLimit);
        m_vectors.sentEnd = end, m_vectors.sentJoin = join;
        return 0;
    }
    int32_t wideCap() const override { return HPKernel::wideCap(); }
    int32_t wideJoin() const override { return HPKernel::wideJoin(); }
    void setWideCapJoin(int32_t cap, int32_t join) override { HPKernel::setWideCapJoin(cap, join); }
    // The line ends and joins of the selected pen: LA's for a pen wider than 0.5 mm, round ends
    // without joins for a thinner one; sent when they change.
    void applyPenLineEnds();
    // The kernel's view of the pens and fills.
    uint32_t applyPen(int pen) override
    {
        m_graphics.selectPen(pen);
        applyFills();
        return 0;
    }
    float penRecordWidth() const override { return m_vectors.penWidth; }
    uint32_t sendCapJoin(int32_t cap, int32_t join) override { return setLineEndJoin(cap, join); }
    bool characterFillColour(HPFillColour& out, std::vector<uint8_t>& rows) override;
    void restorePenColour() override
    {
        if (m_fills.screenShown)
            applyFills();
        else
            m_graphics.screenColour(nullptr);
    }
    uint32_t setLabelMode(int32_t mode, int32_t) override { return m_label.twoByteLabelsOn = mode == 1, 0; }
    uint32_t setFillType(const FillTypeState& fill) override;
    uint32_t postLabelModeMessage(int32_t mode) override;
    // Each label's lines return to where it began.
    uint32_t beginLabelTransform() override
    {
        m_graphics.saveLabelStart();
        m_graphics.currentPoint(m_characters.labelStart[0], m_characters.labelStart[1]);
        return 0;
    }
    float measureLine(const TokenBuffer& line) override;
    FloatPoint labelTransform(const FloatPoint& v) const override;
    float labelDirection() const override { return m_label.direction; }
    float slant() const override { return m_label.slant; }
    float characterWidth() const override;
    float characterHeight() const override;
    float lineFactor() const override { return 1; }
    uint32_t moveRelative(const FloatPoint& v) override;
    uint32_t drawLine(const TokenBuffer& line) override;
    // Vectors, pens and lines: plot mode, chords, pen widths and colours, line type.
    struct VectorState {
        bool relative { false };
        int chordMode { 0 };
        int widthUnit { 0 };
        float penWidth { 0.35f };
        // The width of each pen in millimetres, as PW and WU set them.
        std::array<float, kPenCount> penWidths {};
        int32_t sentEnd { -1 }, sentJoin { -1 };
        int lineType { 0 };
        int lineTypeSaved { 0 };
        float lineLength { 4.0f };
        uint8_t penRgb[kPenCount][3] {};
        float range[6] { 0, 255, 0, 255, 0, 255 };
        int askedPen { -1 }; // the pen SP last asked for, -1 none
        // IN: the width unit and the widths of all pens.
        void initialize()
        {
            widthUnit = 0;
            penWidth = 0.35f;
            penWidths.fill(0.35f);
        }
    };
    // Polygons and fills: the polygon buffer's start, the anchor, screened vectors, fill patterns.
    struct FillState {
        int pixelPlacement { 0 };
        bool inPolygon { false };
        float polygonStart[2] {};
        bool savedPenDown { false }; // the pen state PM 0 puts aside and PM 2 gives back
        float anchor[2] {};
        int32_t screenType { 0 }, screenLevel { 100 }, screenPattern { 1 }, screenPenColour { 0 };
        std::vector<uint8_t> fillRows, screenRows;
        bool screenShown { false };
    };
    // Characters: labels, downloaded fonts and characters, symbol mode.
    struct CharacterState {
        SoftFonts softFonts;
        float labelStart[2] {};
        LabelCommandState labelState;
    };
    // Configuration and status: the page, its frames, the input window, the begin-plot option.
    struct ConfigurationState {
        bool emptyAtPG { true };
        // Media and plot rectangles of the page's first frame while later frames are drawn.
        bool framesAdvanced { false };
        float firstFrame[8] {};
        bool windowOn { false };
        float window[4] {};
        bool rasterImageOption { false };
    };

    // RTL.
    enum DataKind { kNoData, kRow, kConfiguration, kDiscard, kPattern, kPrint, kFontHeader, kCharacter };
    struct PaletteRecord {
        Palette palette; // entries and colour range
        int encoding;
        int bits;
        bool transparent;
    };
    struct RtlState {
        DataKind dataKind { kNoData };
        bool rasterActive { false };
        int compression { 0 };
        std::vector<uint8_t> row;
        bool rowTooLong { false };
        uint8_t configuration[18] {};
        size_t configurationBytes { 0 };
        size_t configurationWanted { 0 };
        bool inRtl { false };
        // Text printing (escape * c D), the font numbers and the character code.
        bool textPrinting { false };
        int32_t fontId { 0 };
        int32_t selectedFont { 0 };
        int32_t characterCode { 0 };
        // The colour escape * v P gave RTL text printing (the palette entry of the colour index
        // then); without one the characters take the pen's colour.
        bool hasTextColour { false };
        uint8_t textColour[3] {};
        bool negativeMotion { false };
        Palette palette;
        int16_t transparentColour[3] { -1, -1, -1 };
        int encoding { 0 };
        int bitsPerIndex { 1 };
        int colourIndex { 0 };
        bool simpleColour { false };
        int32_t component[3] {};
        std::vector<PaletteRecord> paletteStack;
        bool rowLastPlane { true };
        size_t patternAnnounced { 0 };
        // The two-entry palette of white and black, indexed by pixel, with no components given.
        void resetPalette();
        // Construction and escape E: the palette, its stack, text printing and its colour.
        void reset()
        {
            resetPalette();
            paletteStack.clear();
            textPrinting = false;
            hasTextColour = false;
        }
    };
    void applyConfiguration();
    void exchangeCursor(bool toRtl);
    void rtlRoom(double& x, double& y);
    // Palette mode 1: the RTL palette from the pens on entering RTL, the pens from it on leaving.
    void paletteFromPens();
    uint32_t pensFromPalette();
    void simplePalette(int kind);
    // The RTL state of construction and escape E: cursor, raster geometry, palette, its stack.
    void resetRtlState();

    HP2PageEvents* m_events { nullptr };
    VectorState m_vectors;
    FillState m_fills;
    CharacterState m_characters;
    ConfigurationState m_config;
    RtlState m_rtlState;
    // The raster buffers of method 44: the decompressor's output over the intake's row, and
    // its input pointed at each transfer's data. Before m_rtl, which lends them.
    KernelRasterBuffer m_rasterBuffer;
    PtrOf<KernelRawBuffer> m_rawBuffer { KernelRawBuffer::create() };
    RtlRaster m_rtl { m_graphics, m_rawBuffer.raw(), &m_rasterBuffer };
};
