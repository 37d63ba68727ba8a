#pragma once
// The graphics layer of the vector languages: polygon mode and the figures (arcs, circles,
// rectangles, outlines, hatch fills) queued on the deferred stack.
#include "colour/QZ_I_ColorConverter.h"
#include "graphics/VurnLight.h"

#include <cstddef>
#include <array>
#include <map>
#include <vector>

struct FillRecord {
    int32_t type { 1 };
    int32_t colorModel { 1 };
    uint8_t color[4] { 255, 0, 0, 0 };
    int32_t colorExtra { 0 };
    int32_t spacingMode { 0 };
    float spacing { 0 };
    float angle { 0 };
    int32_t reserved { 0 };
    float crossSpacing { 0 };
    float crossAngle { 0 };
    float gaps[20] {};
    uint8_t gapCount { 0 };
};

// The host's pen and pattern tables (host memory, read only).
struct PenTableEntry {
    float width;
    int32_t fillKind; // 2: pattern fill
    uint16_t patternNumber;
    uint8_t patternByte;
    uint8_t unused;
    int32_t colour;
};
static_assert(sizeof(PenTableEntry) == 16);

struct PatternTableEntry {
    uint16_t width; // pixels, a multiple of 8
    uint16_t height;
    uint8_t unused[4];
    const uint8_t* rows; // 1 bit per pixel, width / 8 bytes per row
};
static_assert(offsetof(PatternTableEntry, rows) == 8);

class Vurn : public VurnLight {
public:
    static constexpr int kPoints = 12;
    static constexpr int kAttributeRecords = 3;
    static constexpr int kPenTableEntries = 1000;
    static constexpr int kPatternTableEntries = 40;
    static constexpr int kExpandedPatternBytes = 4096;

    Vurn(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate);
    // A layer without a front-end automate whose polygon buffer grows through `storage`.
    Vurn(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate, PolygonStorage storage);

    uint32_t moveTo(const FloatPoint& user) override;
    uint32_t lineTo(const FloatPoint& user) override;
    uint32_t reset() override { return initialise(); }
    uint32_t initialise();
    uint32_t resendState() override;
    uint32_t setPen(PenState* pen, uint16_t number) override { return selectPen(pen, number); }
    // Pens from the host's table (pen-table mode 0) or the record given.
    uint32_t selectPen(PenState* pen, uint16_t number);
    // Polygon mode: nothing (0); otherwise a draw to the current point.
    uint32_t drawToCurrentPoint() override;
    uint32_t polygonPenUp() override { return closeVertex(); }
    uint32_t closeVertex();

    uint32_t setFillTypeRecord(const FillRecord& record);
    // Pen-table mode (request 29): 0 tables, 1 none, other values unsupported (0x40000).
    uint32_t refreshPenTables();
    uint32_t enablePenZero();
    int32_t penTableMode() const { return m_penTableMode; }
    // The width of pen `number` in the host's pen table, the entry selectPen applies (number mod
    // 1,000 once pen 0 is enabled, else (number - 1) mod 999); false while no table is applied.
    bool tablePenWidth(uint16_t number, float& width) const;
    // Host settings kept for the front-end: the kanji font standard and the vector-language flag.
    void setKanjiFontStandard(int32_t v) { m_kanjiFontStandard = v; }
    int32_t kanjiFontStandard() const { return m_kanjiFontStandard; }
    void setVectorLanguageFlag(int32_t v) { m_vectorLanguageFlag = v; }
    int32_t vectorLanguageFlag() const { return m_vectorLanguageFlag; }
    void setPatternFlag(int32_t flag) { m_patternFlag = flag; }
    uint32_t definePattern(const PatternTableEntry& pattern, uint16_t number);
    // Each pattern given in turn (a null entry is left out); the answers ORed.
    uint32_t definePatterns3(const PatternTableEntry* const (&patterns)[3], const uint16_t (&numbers)[3]);
    // The display-list number of a one-bit fill pattern (rows of width / 8 bytes, width a multiple
    // of 8): each distinct pattern is defined once, under numbers from kFirstFillPattern on, so
    // elements drawn earlier keep theirs. The display list's answers are ORed into `status`.
    static constexpr uint16_t kFirstFillPattern = 1000;
    uint16_t fillPatternNumber(const uint8_t* rows, uint16_t width, uint16_t height, uint32_t& status);
    // The same for a one-bit pattern handed to the display list through `operation` (139, or one of
    // 116, 131, 172 and 110 for the four planes of a pen) as (pattern record, number < 16 ? 1 : 0,
    // number); the record stays valid while the number is kept.
    uint16_t forwardedPatternNumber(
        uint16_t operation, const uint8_t* rows, uint16_t width, uint16_t height, uint32_t& status);
    // The same for a byte pattern (IDisplayList::defineBytePattern: 1 or 3 planes of ink bytes and
    // the transparent value or colour); numbers are shared with the one-bit patterns.
    uint16_t fillBytePatternNumber(const uint8_t* pixels, uint16_t width, uint16_t height, int components,
        const uint8_t (&transparent)[3], uint32_t& status);
    // The display-list number of a fill raster of `planes` (1, or 3 for cyan, magenta and yellow)
    // planes of width x height ink bytes one after the other, placed through placeRasterBand (one
    // plane) or placeRaster (three) as (DlRaster records, ..., number) with the whole-raster flag;
    // numbers are shared with the fill patterns, and a new display list gets the raster again.
    uint16_t placedRasterNumber(const uint8_t* pixels, uint16_t width, uint16_t height, int planes, uint32_t& status);
    // Raster placement; a refused call is repeated after the drain, preceded by operation 27
    // (whole image) or 26 (with the fourth argument).
    uint32_t placeRaster(intptr_t a, intptr_t b, intptr_t c, intptr_t d, intptr_t wholeImage, intptr_t f);
    uint32_t placeRasterBand(intptr_t a, intptr_t b, intptr_t wholeImage, intptr_t d);
    // Operations passed on unchanged: 10, 110, 116, 131, 139, 143, 144, 145, 146, 172.
    uint32_t forward(uint16_t number, const DlOption& args) { return option(number, args); }
    // 1 bit per pixel to one byte per pixel (value for 1, 0 for 0). 2 and the capacity set to
    // the pattern's size when it does not fit; otherwise 0 and the size set.
    static uint32_t expandPattern(const PatternTableEntry& pattern, uint16_t& width, uint16_t& height, uint8_t* out,
        uint8_t value);

    uint32_t enterPolygonMode();
    uint32_t closeSubpolygon();
    uint32_t exitPolygonMode();
    uint32_t leavePolygonMode();
    uint32_t arc(const FloatPoint& centre, float sweep, float chord);
    uint32_t circle(float radius, float chord);
    // The relative forms take their points as offsets from the current point.
    uint32_t arcRelative(const FloatPoint& centreOffset, float sweep, float chord);
    uint32_t arcThreePoint(const FloatPoint& middle, const FloatPoint& end, float chord);
    uint32_t arcThreePointRelative(const FloatPoint& middle, const FloatPoint& end, float chord);
    uint32_t edgeRectangle(const FloatPoint& corner) { return rectangle(corner, false); }
    uint32_t fillRectangle(const FloatPoint& corner) { return rectangle(corner, true); }
    uint32_t edgeRectangleRelative(const FloatPoint& offset) { return rectangle(offsetPoint(offset), false); }
    uint32_t fillRectangleRelative(const FloatPoint& offset) { return rectangle(offsetPoint(offset), true); }
    uint32_t edgeWedge(float radius, float start, float sweep, float chord) { return wedge(radius, start, sweep, chord, false); }
    uint32_t fillWedge(float radius, float start, float sweep, float chord) { return wedge(radius, start, sweep, chord, true); }
    // Cubic curve from the current point through two control points to the end point.
    uint32_t curve(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3);
    uint32_t curveRelative(const FloatPoint& p1, const FloatPoint& p2, const FloatPoint& p3);
    uint32_t edgePolygon();
    uint32_t fillFigure() { return fill(false); }
    uint32_t fillPolygon() { return fill(true); }
    // Runs the deferred stack until it is empty or answers anything but 0.
    uint32_t runDeferred();

    // Stores the mode and a tolerance above 0; any other tolerance is refused (0x40000) and the old
    // one stays.
    uint32_t setChord(int32_t mode, float value) { return setChordToleranceMode(mode) | setChordTolerance(value); }
    // v > 0: 0; otherwise 0x40000 and nothing stored.
    uint32_t setChordTolerance(float v);
    FillRecord& fillRecord() { return m_fill; }
    PolygonBuffer& polygonBuffer() { return m_polygon; }
    bool polygonMode() const { return m_polygonMode != 0; }
    StackAutomate& stack() { return m_stack; }

    // 0, or 0x40000 when the point stack is full or empty.
    uint32_t addPoint(const FloatPoint& p);
    uint32_t addCurrentPoint() { return addPoint(m_userPoint); }
    // The top point off the stack, then a move / a draw to it (0x40000 when the stack is empty).
    uint32_t popMoveTo();
    uint32_t popLineTo();
    uint32_t moveToPopped() { return popMoveTo(); }
    uint32_t lineToPopped() { return popLineTo(); }
    // The colour converter made for the layer by initialise when the raster processor set-up
    // succeeds (empty otherwise).
    QZ_I_ColorConverter* colourConverter() const { return m_colourConverter.raw(); }
    // The line-type records the front-ends save and restore: 0, or 0x40000 when the stack of
    // three is full or empty.
    uint32_t pushAttributes(const LineTypeState& record);
    uint32_t popAttributes();
    // Queued work for the front-ends' figures (0, or 0x40000 when the stack is full): the pen
    // state as it is now, a move to the top point of the point stack, the line-type record's pop.
    uint32_t pushPenRestore();
    uint32_t pushMoveToPopped();
    uint32_t pushPopAttributes();
    uint32_t setChordToleranceMode(int32_t mode) { return m_chordMode = mode, 0; }
    FloatPoint offsetPoint(const FloatPoint& v) const { return { m_userPoint.x + v.x, m_userPoint.y + v.y }; }

private:
    uint32_t applyPenRecord();
    uint32_t applyTablePen(uint16_t number);
    uint32_t sendPenWidth();
    uint32_t rectangle(const FloatPoint& corner, bool filled);
    uint32_t wedge(float radius, float start, float sweep, float chord, bool filled);
    uint32_t fill(bool hpgl2Rules);
    // The polygon buffer in device coordinates to the display list (draining).
    uint32_t sendPolygon();
    uint32_t sendFillRecord(const uint8_t (&record)[12]);
    uint32_t installPen() { return setPen(m_pen, m_penNumber); }
    // Chord angle in degrees for a centred figure; false (0x40000) when the value is invalid.
    bool chordAngle(float radius, float value, float& degrees) const;

    int32_t m_polygonMode { 0 };
    PolygonBuffer m_polygon;
    // sendPolygon's points and kinds, their room kept from one polygon to the next.
    std::vector<float> m_sentPoints;
    std::vector<uint8_t> m_sentKinds;
    FloatPoint m_polygonSavedPoint;
    FloatPoint m_points[kPoints];
    uint16_t m_pointCount { 0 };
    LineTypeState m_attributes[kAttributeRecords];
    uint16_t m_attributeCount { 0 };
    int32_t m_chordMode { 1 };
    float m_chordValue { 5 };
    FillRecord m_fill;
    StackAutomate m_stack { this };
    CircleAutomate m_circle { this };
    PolygonEdgeAutomate m_edges { this };
    PolygonFillAutomate m_hatch { this };
    PolygonFillWithGapsAutomate m_gapHatch;
    int32_t m_modeWord { 1 }, m_firstMove { 1 };
    int32_t m_penTableMode { 1 }, m_patternFlag { 0 }, m_penNumbering { 0 };
    PtrOf<QZ_I_ColorConverter> m_colourConverter;
    int32_t m_kanjiFontStandard { 0 }, m_vectorLanguageFlag { 0 };
    const PenTableEntry* m_penTable { nullptr };
    const PatternTableEntry* m_patternTable { nullptr };
    PatternTableEntry m_pattern {};
    uint8_t m_expanded[kExpandedPatternBytes] {};
    DlRaster m_expandedRaster {};
    // Fill patterns defined by fillPatternNumber (width, height and rows) and fillBytePatternNumber
    // (the same after a 4-byte head of the components and the transparent bytes; a byte-pattern key
    // starts with 0xFFFF, no one-bit width), and their numbers.
    uint16_t keptPatternNumber(std::vector<uint8_t> key, uint32_t& status);
    uint32_t definePatternKey(const std::vector<uint8_t>& key, uint16_t number);
    std::map<std::vector<uint8_t>, uint16_t> m_fillPatterns;
    std::map<uint16_t, PatternTableEntry> m_forwardedPatterns;
    // The raster records of the placed rasters (keys from 0xFFFD), pointing into their keys.
    std::map<uint16_t, std::array<DlRaster, 3>> m_placedRasters;
    uint16_t m_nextFillPattern { kFirstFillPattern };
};
