#pragma once
// The state the HP vector languages share: the host's device settings, the plotter geometry
// (media, plot area, P1/P2, user scaling, rotations, mirror, zoom) and the matrices made from it,
// the status byte and error number, the pen position, the line-type and fill-pattern stores, the
// digitized point and the character state. The kernel draws only through HP2Graphics.
#include "framework/TokenBuffer.h"
#include "frontends/hp2/HP2Graphics.h"

#include <array>
#include <cstdint>
#include <vector>

class ParameterList;

// The host's settings and messages, asked through the automate. A getter answers 0 and sets its
// variable, or answers non-zero and leaves it as it was.
class HPHost {
public:
    static constexpr uint32_t kNotGiven = 0x800000;

    virtual uint32_t colourMode(int32_t&) { return kNotGiven; }
    // Millimetres per device pixel.
    virtual uint32_t pixelSize(float&, float&) { return kNotGiven; }
    // The media limits in device pixels: x0, y0, x1, y1.
    virtual uint32_t defaultLimits(float (&)[4]) { return kNotGiven; }
    virtual uint32_t scaling(float&, float&) { return kNotGiven; }
    // Quarter turns of the page.
    virtual uint32_t pageRotation(int16_t&) { return kNotGiven; }
    // 0 none, 63 in x, 960 in x and y, 0xFC00 in y.
    virtual uint32_t mirror(uint16_t&) { return kNotGiven; }
    virtual uint32_t origin(int32_t&) { return kNotGiven; }
    // Millimetres kept free inside the media for the default P1/P2.
    virtual uint32_t margins(float&, float&) { return kNotGiven; }
    virtual uint32_t psType(uint8_t&) { return kNotGiven; }
    virtual uint32_t autoRotate(int32_t&) { return kNotGiven; }
    virtual uint32_t clipPlotSize(int32_t&) { return kNotGiven; }
    virtual uint32_t emulationLevel(int32_t&) { return kNotGiven; }
    virtual uint32_t merge(int32_t&) { return kNotGiven; }
    virtual uint32_t fusion(int32_t&) { return kNotGiven; }
    virtual uint32_t lineAttributesSupported(int32_t&) { return kNotGiven; }
    virtual uint32_t identification(TokenBuffer&) { return kNotGiven; }
    // 1: the HP-GL/2 pens and the RTL palette are one palette (exchanged at each mode switch).
    virtual uint32_t paletteMode(int32_t&) { return kNotGiven; }
    // Whether the device turns fill patterns (request 51); handed to the display list.
    virtual uint32_t patternRotation(int32_t&) { return kNotGiven; }
    // 1: raster images are halftoned while they are interpreted; 0: handed on in contone.
    virtual uint32_t ditherAtInterpretation(int32_t&) { return kNotGiven; }
    // 1: colour plots are rendered from one-bit raster bands a byte a pixel (request 178).
    virtual uint32_t colourPlotRendering(int32_t&) { return kNotGiven; }
    // The units per inch of RTL positions and the raster resolution after a reset (request 23).
    virtual uint32_t nativeResolution(int32_t&) { return kNotGiven; }
    // The default limits of the second form, as defaultLimits.
    virtual uint32_t defaultLimitsAt(float (&)[4]) { return kNotGiven; }
    // 1: pen widths are scaled with the zoom; 0: they are not.
    virtual uint32_t widthScaleMode(int32_t&) { return kNotGiven; }
    virtual uint32_t kanjiFontStandard(int32_t&) { return kNotGiven; }
    virtual uint32_t vectorLanguageFlag(int32_t&) { return kNotGiven; }
    virtual uint32_t digitizedPoint(float&, float&) { return kNotGiven; }
    // The begin-plot record: job digits and text, title, copies and the two flags (message 110).
    virtual uint32_t plotInfo(const int32_t (&)[3], const char*, const TokenBuffer&, int32_t, int32_t, int32_t)
    {
        return 0x100;
    }
    // The media is longer than twice its width (display-list option 130).
    virtual uint32_t longMedia(int) { return 0; }
    // A reply or page message: code, values, text.
    virtual uint32_t reply(int32_t code, const float* values, int count, const TokenBuffer* text) = 0;

protected:
    ~HPHost() = default;
};

// One line type: dash and gap lengths in per cent of the pattern length, dash first.
struct HPLineType {
    int count { 0 };
    float elements[21] {};
};

// A fill pattern: cells of pen indices (or RGB triples at 24 bits per pixel), row by row.
struct FillPattern {
    int width { 0 }, height { 0 };
    std::vector<uint16_t> indices;
    std::vector<uint8_t> colours;
    int bitsPerPixel { 1 };
    int32_t resolutionX { 0 }, resolutionY { 0 }, kind { 0 }, penMode { 1 };

    void setSize(int w, int h);
    void reset();
    void setIndex(int x, int y, uint16_t v);
    void setColour(int x, int y, const uint8_t (&rgb)[3]);
    // Zeroes the cells of the array in use (colours at 24 bits per pixel, else indices).
    void clear();
    void setValue1(int32_t v) { resolutionX = v; }
    void setValue2(int32_t v) { resolutionY = v; }
    void setValue3(int32_t v) { kind = v; }
    void setLastValue(int32_t v) { penMode = v; }
    void setBitsPerPixel(int v) { bitsPerPixel = v; }
    // A fresh index or colour array for w x h cells; the colour form answers 2 (no array) when
    // the memory is not there, the index form leaves the array empty then.
    void allocateIndices(int w, int h);
    uint32_t allocateColours(int w, int h);
};

class HPKernel {
public:
    static constexpr uint32_t kMissing = 0x10000;
    static constexpr uint32_t kSyntax = 0x20000;
    static constexpr uint32_t kRange = 0x40000;
    static constexpr uint32_t kFull = 0x200000;
    static constexpr uint32_t kNotHandled = 0x400;
    static constexpr float kCoordinateLimit = 536870912.0f;
    static constexpr int kPenCount = 1000;
    static constexpr int kPatternCount = 38;

    explicit HPKernel(HP2Graphics& graphics, HPHost* host = nullptr);
    virtual ~HPKernel() = default;
    HPKernel(const HPKernel&) = delete;
    // The host's colour mode: 1 monochrome, 2 colour.
    int32_t colourMode() const { return m_hostSettings.colourMode; }
    // 1: the HP-GL/2 pens and the RTL palette are shared.
    int32_t paletteMode() const { return m_hostSettings.paletteMode; }
    int32_t ditherAtInterpretation() const { return m_hostSettings.ditherAtInterpretation; }
    int32_t colourPlotRendering() const { return m_hostSettings.colourPlotRendering; }
    // 0 when the host gives none.
    int32_t nativeResolution() const { return m_hostSettings.nativeResolution; }
    int32_t vectorLanguageFlag() const { return m_hostSettings.vectorLanguageFlag; }
    // The line cap and join given to the graphics layer for pens wider than 0.5 (LA sets them).
    int32_t wideCap() const { return m_hostSettings.wideCap; }
    int32_t wideJoin() const { return m_hostSettings.wideJoin; }
    void setWideCapJoin(int32_t cap, int32_t join)
    {
        m_hostSettings.wideCap = cap;
        m_hostSettings.wideJoin = join;
    }
    // The length `PS` gave, in plotter units (0: none).
    int32_t plotSizeLength() const { return m_page.plotSize[0]; }
    HPKernel& operator=(const HPKernel&) = delete;

    // Character state (the character commands live in HPCharacters.cpp).
    virtual void resetCharacterState();
    virtual float labelWidth(const TokenBuffer& text);
    virtual uint32_t drawLabel(const TokenBuffer& text);

    void setHost(HPHost* host) { m_host = host; }
    HPHost* host() const { return m_host; }
    // Reads every host setting, fits the media and computes the first transform.
    uint32_t start();
    uint32_t readHostSettings();
    // Re-reads one setting after a host event; 1024 for an event the kernel does not know.
    uint32_t applyHostSetting(int32_t event);
    uint32_t fitMedia();
    uint32_t fitPlotSize(float& sizeX, float& sizeY);
    uint32_t updateTransform();
    uint32_t resetP1P2();
    void reapplyRelativeSettings();

    // Status byte and error number: the first error of a command.
    void noteError(uint32_t status);
    int errorNumber() const { return m_device.errorNumber; }
    uint8_t statusByte() const { return m_device.statusByte; }

    // Geometry, read by the commands and the tests.
    const float* mediaRect() const { return m_page.mediaRect; }
    const float* plotRect() const { return m_page.plotRect; }
    const float* hardClip() const { return m_page.hardClip; }
    const float* p1p2() const { return m_page.p1p2; }
    const float* p1p2Device() const { return m_page.p1p2Device; }
    // Plotter units to device pixels: a, b, c, d, tx, ty (x' = a x + b y + tx, y' = c x + d y + ty).
    const float* plotterMatrix() const { return m_page.plotterMatrix; }
    const float* userMatrix() const { return m_scale.userMatrix; }
    int totalRotation() const { return m_page.totalRotation; }
    int autoRotation() const { return m_page.autoRotation; }
    bool longMedia() const { return m_page.longMedia; }
    float x() const { return m_draw.x; }
    float y() const { return m_draw.y; }
    int pen() const { return m_draw.pen; }
    // A user point in plotter units.
    void toPlotter(float ux, float uy, float& px, float& py) const
    {
        px = m_page.p1p2[0] + (ux - m_scale.userWindow[0]) * m_scale.scaleFactor[0];
        py = m_page.p1p2[1] + (uy - m_scale.userWindow[1]) * m_scale.scaleFactor[1];
    }
    float scaleX() const { return m_scale.scaleFactor[0]; }
    float scaleY() const { return m_scale.scaleFactor[1]; }

    // Line types -8 to 8.
    const HPLineType& lineTypeDefinition(int type) const { return m_stores.lineTypes[static_cast<size_t>(type + 8)]; }
    // UL: restores the defaults, or defines type +index and its symmetric adaptive form -index.
    uint32_t defineLineType(const ParameterList& p);
    void restoreLineType(int type);
    // Fill patterns: records 32 to 37 hold the built-in hatchings.
    uint32_t loadHatchPattern(int type);
    bool setPatternSize(int width, int height, int record);
    // Patterns are walked turned as the plot is (its RO and automatic turns), so a pattern lies on
    // the page as the plot's drawing does. The device frame has x along the paper (the display
    // list's rows) and y across it, a quarter turn from the plot as it is read, so an unturned
    // plot walks its patterns three quarter turns round.
    void updatePatternOrientation()
    {
        m_stores.patternOrientation = static_cast<int16_t>((m_page.plotRotation + m_page.autoRotation + 3) % 4);
    }
    void resetPatternPhase(int record);
    void stepPattern(int record);
    const FillPattern& pattern(int record) const { return m_stores.patterns[static_cast<size_t>(record)]; }
    int patternColumn() const { return m_stores.patternColumn; }
    int patternRow() const { return m_stores.patternRow; }
    int patternOrientation() const { return m_stores.patternOrientation; }

    // The draw mode from the transparency and the merge operation.
    void applyDrawMode();
    void setMergeOperation(int operation) { m_draw.mergeOperation = operation; }

    // The symbol-mode character (SM) centred on the pen position, in the character edge pen when
    // CF set one, else in the selected pen; filled characters under a shading or a raster fill
    // pattern draw it in the fill's colour with the pen's width. Round ends without joins are sent
    // first, and the wide pens' ends and joins again afterwards for a selected pen wider than
    // 0.5 mm. Without a pen nothing is drawn (0).
    uint32_t drawSymbolCharacter();
    // The selected pen handed to the graphics layer again (with its colours and the fill
    // colours); the automates run it when they set a frame up. Nothing without a pen.
    uint32_t selectedPen() { return m_draw.pen < 0 ? 0 : applyPen(m_draw.pen); }
    // The width in millimetres the selected pen draws with: the host's pen table's while the
    // graphics layer draws from it, else the pen's own (PW).
    float selectedPenWidth();

    // Digitizing: DC, DP, OD (the host answers DP with the point, readDigitizedPoint).
    uint32_t digitizeClear(const ParameterList& p);
    uint32_t digitizePoint(const ParameterList& p);
    uint32_t outputDigitizedPoint(const ParameterList& p);
    void readDigitizedPoint();

    // Character state commands shared by the HP languages.
    uint32_t defineFont(int set, const ParameterList& p);
    uint32_t characterSize(const ParameterList& p, bool relative);
    uint32_t labelDirection(const ParameterList& p, bool relative);
    uint32_t lineFeedDirection(const ParameterList& p);
    uint32_t extraSpace(const ParameterList& p);
    uint32_t slantCommand(const ParameterList& p);
    uint32_t selectSet(const ParameterList& p, int set);
    uint32_t characterPlot(const ParameterList& p);
    uint32_t defineTerminator(const ParameterList& p);
    uint32_t transparentDataCommand(const ParameterList& p);
    uint32_t characterFill(const ParameterList& p);
    void applyFont();
    void applyRotation();
    // Glyph units to plotter units along the label: R(direction) diag(w, h) R(line direction).
    void rotationMatrix(int set, float fx, float fy, float (&m)[4]) const;
    void characterMatrix(int set, float (&m)[4]) const;
    void cellSize(int set, float& w, float& h) const;
    float direction() const { return m_label.direction; }
    float slant() const { return m_label.slant; }
    int activeSet() const { return m_label.activeSet; }
    bool twoByteLabelsOn() const { return m_label.twoByteLabelsOn; }
    uint8_t terminator() const { return m_label.labelTerminator; }
    int terminatorModeValue() const { return m_label.terminatorMode; }
    int edgePen() const { return m_label.edgePen; }
    int characterFillMode() const { return m_label.fillMode; }

protected:
    struct CharacterSet {
        float pitchSize { 3.5875707f };
        float heightSize { 4.703704f };
        float posture { 0 };
        float strokeWeight { 1 };
        int32_t typeface { 48 };
        int32_t symbolSet { 0 };
        float strokeBase { 0.35f };
        int32_t twoByteSet { 0 };
        int32_t proportional { 0 };
    };

    // What the kernel's pen and symbol operations need of the language's pens and fills.
    // Pen `pen` with its colours and the fill colours to the graphics layer.
    virtual uint32_t applyPen(int pen)
    {
        m_graphics.selectPen(pen);
        return 0;
    }
    // The width in millimetres of the selected pen's record.
    virtual float penRecordWidth() const { return 0.35f; }
    // A line cap and join to the graphics layer.
    virtual uint32_t sendCapJoin(int32_t cap, int32_t join)
    {
        m_graphics.lineAttributes(cap, join, 5);
        return 0;
    }
    // The colour of the fill type when it is a shading or a raster fill pattern; false for the
    // other fill types.
    virtual bool characterFillColour(HPFillColour&, std::vector<uint8_t>&) { return false; }
    // The pen's colour as the screened vectors give it, after a filled symbol drew in the fill's.
    virtual void restorePenColour() { m_graphics.screenColour(nullptr); }

    void moveTo(float x, float y);
    // Takes the pen position from the graphics layer after a label moved it.
    void syncPosition();
    void setStrokeBase(float wc, float hc);
    void referenceSize(float& w, float& h) const;
    uint32_t walkLabel(const TokenBuffer& text, bool draw, float& width);

    // The host's settings, read at the start and again on the host's events.
    struct HostSettings {
        int32_t colourMode { 2 };
        TokenBuffer identification;
        int32_t emulationLevel { 12 };
        int32_t lineAttributesSupported { 0 };
        int32_t wideCap { 4 }, wideJoin { 6 };
        float pixelSize[2] { 25.4f / 300, 25.4f / 300 };
        uint16_t mirror { 0 };
        int16_t pageRotation { 0 };
        int32_t origin { 0 };
        float zoom[2] { 1, 1 };
        float margins[2] { 0, 0 };
        uint8_t psType { 0 };
        int32_t fusion { 0 };
        int32_t merge { 1 };
        int32_t autoRotate { 1 };
        int32_t clipPlotSize { 1 };
        int32_t paletteMode { 0 };
        int32_t ditherAtInterpretation { 1 };
        int32_t colourPlotRendering { 0 };
        int32_t nativeResolution { 0 };
        int32_t vectorLanguageFlag { 0 };
    };

public:
    // The host's settings as last read.
    const HostSettings& hostSettings() const { return m_hostSettings; }

protected:
    // The page and its placement: media, plot area, hard clip, P1/P2, the plot's turns and the
    // plotter-unit matrix.
    struct PagePlacement {
        float mediaRect[4] { 0, 0, 40000 * 0.025f / (25.4f / 300), 40000 * 0.025f / (25.4f / 300) };
        float plotRect[4] {};
        float originPoint[2] {};
        float hardClip[4] {};
        float p1p2Device[4] {};
        float p1p2[4] {};
        bool resetP1P2Pending { true };
        int16_t plotRotation { 0 };
        int16_t autoRotation { 0 };
        int16_t totalRotation { 0 };
        int32_t plotSize[2] {};
        float plotterMatrix[6] { 1, 0, 0, 1, 0, 0 };
        bool longMedia { false };
    };

    // User scaling (SC) and the input window.
    struct UserScaling {
        bool scalingOn { false };
        int scaleType { 0 };
        float scaleWindow[4] {};
        float scaleParameter[2] {}; // point factors of scale type 2
        float isoLeft { 0.5f }, isoBottom { 0.5f };
        float userWindow[4] {};
        float scaleFactor[2] { 1, 1 };
        float userOrigin[2] {};
        float userMatrix[6] { 1, 0, 0, 1, 0, 0 };
        bool inputWindow { false };
    };

    // The pen: position (plotter units), up or down, the pen in hand and the number of pens; the
    // page drawn on yet; transparency and merge operation of the draw mode.
    struct DrawState {
        float x { 0 }, y { 0 };
        bool penDown { false };
        bool pageBlank { true };
        int pen { -1 };
        int pens { 8 };
        int transparency { 1 };
        int mergeOperation { 252 };
    };

    // What the output commands report: status byte, error number and the digitized point.
    struct DeviceStatus {
        uint8_t statusByte { 0x1A };
        int errorNumber { 0 };
        int32_t digitizedFlag { 0 };
        float digitized[2] {};

        // The reset of the initializing commands: no error, the status byte's ready bits with its
        // error bit (32) kept.
        void reset()
        {
            errorNumber = 0;
            statusByte = static_cast<uint8_t>((statusByte & 32) | 0x1A);
        }
    };

    // Line types and fill patterns, and the phase and orientation of the pattern in use.
    struct PatternStores {
        std::array<HPLineType, 17> lineTypes {};
        std::array<FillPattern, kPatternCount> patterns {};
        int16_t patternOrientation { 0 };
        int32_t patternColumn { 0 }, patternRow { 0 };
    };

    // The character state of labels.
    struct LabelState {
        CharacterSet sets[4];
        int activeSet { 0 };
        bool explicitSize { false };
        float cellSize[2] { 3.5875707f, 5.1571326f };
        int sizeMode { 1 };
        float relativeSize[2] { 0.75f, 1.5f };
        float slant { 0 };
        float direction { 0 };
        int directionMode { 1 };
        float relativeDirection[2] { 0.01f, 0 };
        float lineDirection { 0 };
        int lineFeedSign { -1 };
        float extraSpace[2] { 1, 1 };
        int transparentData { 0 };
        int fillMode { 0 };
        int edgePen { -1 };
        uint8_t labelTerminator { 3 };
        // HP-GL: the terminator while the active set is a two-byte set (DT does not change it).
        uint8_t twoByteTerminator { 3 };
        int terminatorMode { 1 };
        bool twoByteLabelsOn { false };
        // Symbol mode (SM) and its character, one byte or a pair; the character defaults keep them.
        bool symbolMode { false };
        uint8_t symbol[2] {};

        // The defaults the character reset restores (the explicit and relative sizes and the
        // relative direction are kept).
        void reset()
        {
            for (CharacterSet& s : sets)
                s = CharacterSet {};
            activeSet = 0;
            explicitSize = false;
            sizeMode = 1;
            slant = 0;
            direction = 0;
            directionMode = 1;
            lineDirection = 0;
            lineFeedSign = -1;
            extraSpace[0] = extraSpace[1] = 1;
            transparentData = 0;
            labelTerminator = 3;
            terminatorMode = 1;
            twoByteLabelsOn = false;
            fillMode = 0;
            edgePen = -1;
        }
    };

    HP2Graphics& m_graphics;
    HPHost* m_host;

    HostSettings m_hostSettings;
    PagePlacement m_page;
    UserScaling m_scale;
    DrawState m_draw;
    DeviceStatus m_device;
    PatternStores m_stores;
    LabelState m_label;
};
