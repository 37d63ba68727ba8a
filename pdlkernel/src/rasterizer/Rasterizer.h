#pragma once
// Renders a frame's vector elements strip by strip. Everything it needs for the frame (edge
// nodes, per-element state, level bitmaps, masks, ink tables) comes from the memory the caller
// lends: through the memory callbacks of `beginFrame`, buffer by buffer, or in one piece at
// `prepare`; a polygon taller than a strip keeps its edges for the following strips, so any
// strip height gives the same page as long as strips follow each other.
#include "rasterizer/EdgeFill.h"
#include "rasterizer/FrameArena.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/IRasterizer.h"
#include "rasterizer/PatternTiles.h"
#include "rasterizer/RasterOps.h"
#include "rasterizer/SegmentClip.h"
#include "rasterizer/SpanMask.h"
#include "imaging/FrameProfiles.h"
#include "imaging/RasterBoundingBoxComputer.h"
#include "scaling/QZ_Scalor.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

struct RasterBlock;
class QZ_I_Merger;

namespace qz::raster {

class StripTarget;

struct RasterElement {
    enum Kind : uint8_t { kPolyline, kPolygon };
    Kind kind { kPolyline };
    FillModes modes;
    // Points as (line, pixel) pairs; `counts` holds the point count of each of `contours`
    // contours (a polyline has one).
    const int32_t* points { nullptr };
    const int32_t* counts { nullptr };
    int32_t contours { 0 };
    // Polylines: the pen (low 16 bits its extent in lines, high 16 bits in pixels), the cap
    // (2 square, 3 triangular, 4 round, else butt) and the join (JoinCode) with its miter limit in
    // pen widths; wider pens draw every segment with its own caps and fill the joints of pens of
    // four lines and more.
    uint32_t pen { 0x00010001 };
    uint8_t cap { 1 };
    uint8_t join { 6 };
    float miterLimit { 5.0f };
    // A dot (a contour of one point, or of the same point twice): the direction of the line it
    // lies on, (line, pixel) of unit length; 0, 0 when it has none.
    float dotDirection[2] {};
    // The element's colour or pattern (null: black).
    const ElementFill* fill { nullptr };
    // The widest extent in lines that any band may draw the pen with (0: the pen's own): the lines
    // the element reaches are worked out once, from the wider of the two.
    uint16_t reachLines { 0 };
};

// One entry of the display list's pattern table as a frame's set-up reads it: its four words
// (operation 51: the numbers of its three components, then its own number or kDlColourPattern),
// its tiles in plane lists 0 to 3 and in the mask list (operation 50), and its patterns: a colour
// pattern's three components (byte patterns of three components, operation 37), any other entry
// its own pattern, a byte pattern of one component (37) or a one-bit one (31), in patterns[0].
// `found` is false where the list holds no pattern of that number and form.
struct FramePatternBitmap {
    uint16_t width { 0 }, height { 0 };
    uint8_t components { 0 }; // 0 one bit per pixel, 1 or 3 bytes per pixel
    uint8_t transparent[3] {};
    const uint8_t* data { nullptr }; // the list's copy
};
struct FramePattern {
    uint16_t words[4] {};
    uint16_t tiles[5] {};
    bool colour { false };
    FramePatternBitmap patterns[3];
    bool found[3] {};
};
// The fourth word of a colour pattern's entry; pattern numbers lie below it, so a table holds at
// most as many entries.
constexpr uint16_t kFrameColourPattern = 512;
constexpr int32_t kMaxFramePatterns = kFrameColourPattern;

class Rasterizer;

// The elements of a band as rasterizeBand draws them: their owner visits those of the band's
// lines and hands each to the rasterizer (renderElement, with its ink), with whatever it draws
// between them.
class BandSource {
public:
    virtual ~BandSource() = default;
    // Lines of the band about to be drawn, from the status record's first line.
    virtual int32_t bandLines(const FrameStatus& status) = 0;
    // Draws the band's elements into `target`: 0, or kFrameMemoryRefused when an area element
    // (an outline) was left out.
    virtual uint32_t drawBand(Rasterizer& rasterizer, StripTarget& target) = 0;
    // After the band: kBandComplete, or kFrameEnded / kFrameEndedAbort when the frame ended.
    virtual uint32_t bandDone(FrameStatus& status) = 0;
};

class Rasterizer final : public IRasterizer {
public:
    Rasterizer();
    ~Rasterizer() override;
    Rasterizer(const Rasterizer&) = delete;
    Rasterizer& operator=(const Rasterizer&) = delete;

    uint32_t beginFrame(FrameStatus& status, const HalftoneSet* halftoneSet,
        const PixelTranslationTable* pixelTranslation, const int32_t* rasterDescription, AllocateBlock allocate,
        ReleaseBlock release, void* userData, int32_t firstLine, int32_t lineCount, int32_t lineWidth, int32_t inkMode,
        int32_t scaleMode, int32_t halftoneMethod, int32_t profileMode, int32_t profileCount,
        const qz::imaging::ProfileEntry* const* profiles, uint8_t convertMonochrome) override;
    uint32_t rasterizeBand(
        uint8_t* plane0, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3, FrameStatus& status) override;
    uint64_t elementListBytes(int32_t count) override;
    uint64_t levelBitmapBytes(int32_t levels, int32_t width, int32_t height) override;
    uint32_t attachDisplayList(IDisplayList* displayList) override;

    // The frame's set-up from the buffers of the memory callbacks (the previous frame's
    // released first): ink tables, error lines, level bitmaps, black-removal masks, the raster
    // processor, element nodes and the ink-reduction masker. 0, kFrameMemoryRefused or
    // kColourManagementRefused.
    uint32_t setupFrame(const HalftoneSet* halftoneSet, const PixelTranslationTable* pixelTranslation,
        const int32_t* rasterDescription, int32_t lineWidth, int32_t inkMode, int32_t scaleMode, FrameStatus& status);
    // Gives the frame's colour-management settings to a parameter set (the colour converter's):
    // "CmmModule", and with a module the profile texts that are given, "Intent" and "Quality".
    // 1, or the first result other than 1 (the later parameters are not sent).
    int applyCmmSettings(IParameterSet& parameters) const;
    // Hands every buffer held back through the release callback (ids 0, 1, 9, 10, 11, 12 to 15,
    // 16, 17, 18, 19, 20, each only when held), zeroes the blocks and drops the masks.
    void releaseFrameBuffers();
    // Buffer 17 (2,048 bytes preferred and minimum) and the four 256-entry tables in it: 0, or
    // kFrameMemoryRefused when less is granted.
    uint32_t allocateInkTables();
    // Buffer 18 + plane for the mask of `cell`: 0, or kFrameMemoryRefused.
    uint32_t allocateBlackMask(int plane, const HalftoneCell& cell);
    // The pattern planes of `count` patterns, asked for without a minimum: output type 0 one
    // buffer (12) of 8 x count bytes, layout 1; type 1 three (12 to 14) of 8 x count / 3 bytes,
    // layout 3; type 2 four (12 to 15) of 8 x count / 4 bytes, layout 4; other types none. The
    // plane pointers are the buffers' addresses (null where refused). 0, or 2 for a count below 1.
    uint32_t allocatePatternPlanes(int32_t count);
    // Hands back whichever of buffers 12 to 15 are held and clears the plane pointers by layout
    // (0 and 3 planes 0 to 2, 4 and 5 all four, others plane 0); the layout keeps its value.
    void releasePatternPlanes();
    uint8_t* patternPlane(int k) const { return k >= 0 && k < 4 ? m_patternPlanes[k] : nullptr; }
    int32_t patternPlaneLayout() const { return m_patternPlaneLayout; }
    // The mask of `plane` from the first trunc(width x height x (100 - percentage) / 100)
    // positions of `cell`: 0, or kFrameMemoryRefused when its buffer is too small.
    uint32_t fillBlackMask(int plane, const HalftoneCell& cell, uint8_t percentage);
    // The black-removal masks of the cells of planes 0, 1 and 2 (the level tables 0, 2 and 3),
    // built when the list makes black per band (operation 33) and `percentage` is below 100, none
    // otherwise: mask 0 in buffer 18, and with `separateCells` masks 1 and 2 in buffers 19 and 20,
    // else masks 1 and 2 are mask 0. 0, or kFrameMemoryRefused.
    uint32_t buildBlackMasks(const HalftoneCell* const (&cells)[3], uint8_t percentage, bool separateCells);
    // After a band of a four-plane output set up as three: black = C & M & Y into the band's fourth
    // plane, the colour under it removed but where the masks keep it.
    void generateBlack();
    // The frame's ink tables on `converter` (colour mode 0-2): planes C, M, Y and K (or grey), from
    // cell 0 alone when the cells are shared or on grey (its size), from cells 1, 2, 3 and 0 on
    // three planes (cell 0's size), from cells 4 to 7 on four (cell 4's size); then the
    // four tables and the pixel translation table (257 bytes, or null) are handed over. `levels`
    // gets the converter's ink levels in the order K (or grey), C, M, Y (255 each when it fails).
    // 0; 0x400 when `converter` has no ink interface; 2 without tables.
    static uint32_t computeInkTables(CBA_IBase* converter, const HalftoneSet& set, int32_t colourMode,
        uint16_t* const* tables, const uint8_t* translation, uint8_t levels[4]);

    // What rasterizeBand draws with: the frame's elements and what lies between them (null:
    // the band draws nothing of its own).
    void setBandSource(BandSource* source) { m_bandSource = source; }
    // RGB fill colours of the colour outputs are mapped through this hook first (the caller's
    // colour profiles); without a hook the fill colours are drawn unmapped. Kept for the
    // following frames.
    void setColourMapping(void (*mapRgb)(void*, uint8_t[3]), void* context)
    {
        m_mapRgb = mapRgb, m_mapContext = context;
    }
    // The colour converter made with the rasterizer: its ink tables are the frame's.
    const PtrOf<CBA_IBase>& colourConverter() const { return m_colourConverter; }
    const MemoryBlock& frameBuffer(int32_t id) const;
    // The frame's buffers by role (zero blocks when not held): the element nodes (id 0), the level
    // bitmaps of planes 0 to 3 (ids 1, 9, 10, 11; planes of one cell share plane 0's), the pattern
    // planes (12 to 15), the black-removal masks of planes 0 to 2 (18 to 20), the ink-reduction
    // error lines (16) and the ink tables (17).
    const MemoryBlock& elementNodes() const { return m_buffers[kElementNodesBuffer]; }
    const MemoryBlock& levelBlocks(int plane) const
    {
        return frameBuffer(plane == 0 ? kLevelBitmaps0Buffer : plane >= 1 && plane <= 3 ? 8 + plane : -1);
    }
    const MemoryBlock& patternPlaneBlocks(int k) const { return frameBuffer(k >= 0 && k < 4 ? 12 + k : -1); }
    const MemoryBlock& maskBlocks(int plane) const { return frameBuffer(plane >= 0 && plane < 3 ? 18 + plane : -1); }
    const MemoryBlock& errorBlock() const { return m_buffers[kErrorLinesBuffer]; }
    const MemoryBlock& inkTableBlock() const { return m_buffers[kInkTablesBuffer]; }
    // The second, third and fourth ink table inside inkTableBlock (the first is its start).
    const uint16_t* inkTableStarts(int k) const { return k >= 0 && k < 3 ? m_inkTables[k + 1] : nullptr; }
    // The edge nodes made from the element nodes' buffer.
    int32_t nodeCount() const { return m_nodeCount; }
    // The level bitmaps of one-bit plane 0 (C or grey), 1 (M) or 2 (Y); null when not set up.
    const LevelBitmap* levelTables(int plane) const { return m_colour.planeLevels(plane); }
    uint32_t maskLineCounter() const { return m_maskLineCounter; }
    // The band rasterizeBand draws (the last one after it).
    const BandRecord& band() const { return m_band; }
    // The converter's ink levels of the frame in the order K (or grey), C, M, Y.
    uint8_t inkLevel(int ink) const { return ink >= 0 && ink < 4 ? m_inkLevels[ink] : uint8_t(255); }
    const Bitmap1b* blackMasks(int plane) const { return plane >= 0 && plane < 3 ? m_blackMasks[plane] : nullptr; }
    int32_t patternMode() const { return m_patternMode; }
    // The frame's pattern table (operations 43, 51, 50, 37 and 31 of the attached list), read by
    // each frame's set-up: at most kMaxFramePatterns entries; an entry the list does not give
    // ends the table, a number of 512 or more (other than the colour marker) or a pattern without
    // rows or of the wrong form is not found.
    void readPatternTable();
    const std::vector<FramePattern>& patternTable() const { return m_patternTable; }
    // The frame's output type: 0 one one-bit plane, 1 three, 2 four, 3 8-bit grey, 4 24-bit RGB.
    int32_t outputType() const { return m_outputType; }
    // The merge component the elements of the band being drawn are painted through (the strip's),
    // told each element's source and transparency before the element is painted.
    QZ_I_Merger* mergeComponent() const { return m_mergeComponent; }
    void setMergeComponent(QZ_I_Merger* merger) { m_mergeComponent = merger; }
    // The tiles of the element sources: pattern planes 0 to 3 and the mask (4), each built in
    // its own 256-byte area, the five areas one after the other.
    static constexpr int kTileAreaBytes = 256;
    PatternTile& patternTile(int k) { return m_patternTiles[k >= 0 && k < 5 ? k : 4]; }
    uint8_t* tileArea(int k) { return m_tileAreas + kTileAreaBytes * (k >= 0 && k < 5 ? k : 4); }
    // Fill-pattern preparation of a one-bit frame's set-up, after the pattern table is read and
    // the ink levels are known: the attached list's tiles rewritten for the frame's output.
    // prepareHalftonedPatterns (first): for plane lists 0, 1, 2 and 3 (inks C, M, Y and K) each
    // tile whose one-bit pattern the list names (operations 44 to 46 and 42, 29, 31): the pattern
    // repeated into the tile (tilePattern) when the list's patterns are used unscaled (operation
    // 55), otherwise repeated into a 64 x 64 scratch (operation 78) and scaled by the frame's
    // factors (scaleBilevelPattern); then thinned row by row by the ink-reduction masker with the
    // list's ink level and the frame's ink mode (`errorLines`: buffer 16 when held, else null).
    void prepareHalftonedPatterns(int32_t inkMode, void* errorLines);
    // prepareColourPatterns (second): for each byte pattern of the table, at the tile size of its
    // scaled pattern and the halftone cell: a one-component pattern screened into its plane-list-3
    // tile (scaleGreyPattern); a colour pattern (or any pattern when the frame converts
    // monochrome) converted by the colour converter and screened: on grey outputs to "GREY" (the
    // converter's module off from then on) into list 3, on three planes into lists 0 to 2 (with
    // a colour-management module through "RGB24" and back to "CMY24", the module restored), on
    // four planes to "CMYK32" (with a module through "RGB24" and "CMY24" first) into lists 0 to 3
    // (scaleCmykPattern); and the mask tile (operation 87) of its opaque pixels with its
    // transparent byte or colour (operations 48 and 88). Nothing when the converter refuses; a
    // failed conversion leaves the remaining patterns' tiles as they were.
    // The strips of one frame, set up on several threads, take turns at both steps.
    void prepareColourPatterns();
    // Fill patterns of a continuous-tone frame (output types 3 and 4), kept as bytes: a colour
    // pattern's complements (R, G, B from its inks) into its 24-bit tile (operations 53 and 77),
    // through the converter's "RGB24" with a colour-management module; a one-component pattern
    // converted to "GREY_MIN_IS_BLACK" into its 8-bit tile (operations 52 and 58). 0, or 0x400000
    // when the converter refuses or a conversion fails (the remaining patterns then keep their
    // tiles).
    static constexpr uint32_t kContonePatternsFailed = 0x400000;
    uint32_t convertContonePatterns();
    // The one-bit `source` scaled by the factors into `tile`, keeping every inked pixel (the
    // block scaler's black-pixel conservation): the tile becomes trunc(source height x v) rows of
    // trunc(source width x h) pixels. False when the scaler refuses or the tile would be empty.
    static bool scaleBilevelPattern(const BitTile& source, BitTile& tile, PatternFactors f);
    // The 8-bit ink planes of a width x height pattern scaled by the frame's factors into one-bit
    // tiles of one size, screened with the frame's threshold matrices (K for grey, C, M, Y for
    // three planes, C, M, Y, K for four): the tiles are cleared and take one run of the block
    // scaler per whole scaled pattern they hold (none when they hold none). False when the frame
    // has no matrices or the scaler refuses a run.
    bool scaleGreyPattern(const uint8_t* grey, uint16_t width, uint16_t height, BitTile& tile);
    bool scaleRgbPattern(const uint8_t* const (&planes)[3], uint16_t width, uint16_t height, BitTile (&tiles)[3]);
    bool scaleCmykPattern(const uint8_t* const (&planes)[4], uint16_t width, uint16_t height, BitTile (&tiles)[4]);
    // The frame's pattern factors (the list's operation 76 with its device resolution, operation
    // 54, and pattern mode) and the tile base of its threshold matrix (K's, C's for output type 1).
    PatternFactors framePatternFactors() const { return m_patternFactors; }
    TileSize patternTileBase() const;
    // 1 when the frame's output type is not 0 (grey one-bit), else 0.
    int32_t colourOutput() const { return m_colourOutput; }
    // The bounds computer registered with the attached display list (the frame's raster processor
    // in it).
    RasterBoundingBoxComputer& boundsComputer() { return m_boundsComputer; }
    // The scaling-algorithm selector of the frames (the bounds computer's from the first frame's
    // set-up on; null before), with the raster processor's threshold matrices of one-bit frames.
    QZ_Scalor* activeScaler() const { return m_activeScaler; }
    const qz::imaging::CmmSettings& cmmSettings() const { return m_cmmSettings; }
    IDisplayList* displayList() const { return m_displayList; }
    // The raster-operation code in use and its class, from the first or the second code of an
    // element's raster-operation byte (the two passes of an image element, `imagePasses`).
    void setRopFromFirstField(uint8_t byte) { m_rasterOp = ropFromCode(firstRopCode(byte)); }
    void setRopFromSecondField(uint8_t byte) { m_rasterOp = ropFromCode(secondRopCode(byte)); }
    const RasterOp& rasterOp() const { return m_rasterOp; }
    // What the fill routines share: the fill of the element the band loop draws.
    struct FillState {
        const ElementFill* fill { nullptr };
        FillModes modes;
    };
    FillState* fillState() { return &m_fillState; }
    // An element's kind and raster-operation code (types 5 and 8 are image elements).
    static void rasterOperationCode(uint8_t ropByte, uint8_t kindIn, int elementType, uint8_t& kind, uint8_t& code)
    {
        qz::raster::rasterOperationCode(ropByte, kindIn, elementType, kind, code);
    }
    // Completes an 8-bit scaler image descriptor: the window and geometry words (origin, factors,
    // key, window, bit offset) come from `source`; the destination's lines are its width in bytes,
    // its orientation word 0, its plane width x lines, and its pixel type 8-bit grey (1) for a
    // one-bit frame or a destination without a second plane, else RGB (0).
    void copyImageGeometry(const RasterBlock& source, RasterBlock& destination) const;

    // The pen sizes a band draws an element with. `band` is the band's state: the ratio (1.0 when
    // the band starts, then kept from element to element), whether a pen-width map lookup happened,
    // the list's pen-width map (operation 71: a byte table whose first byte is its largest index,
    // or null), its smallest pen size (operation 59), its pen aspect (75) and its scale factors
    // (76, for transform records without their own). With a transform record and neither size
    // 65535 the sizes take the factors (a factor within 1e-6 of 1 leaves its size) and the ratio
    // becomes f2 / f1; then a size the map covers is looked up (the second the first times the
    // aspect), or, before any lookup in the band, the sizes follow the ratio (with 1.0 the first
    // takes the second's value). Both are raised to the smallest pen size and rounded.
    struct PenTransform {
        uint8_t scaleFlag { 0 }; // 1: the record's own factors
        float factors[2] { 1.0f, 1.0f };
    };
    struct BandPens {
        float ratio { 1.0f };
        bool mapped { false };
        const uint8_t* map { nullptr };
        uint16_t smallest { 0 };
        float aspect { 1.0f };
        float listFactors[2] { 1.0f, 1.0f };
        // The smallest and largest ratio f2 / f1 a band of the frame can carry into an element:
        // those of the frame's transform records and of the list's factors (1.0 when none).
        float ratioRange[2] { 1.0f, 1.0f };
    };
    static void bandPenSizes(BandPens& band, uint16_t (&sizes)[2], const PenTransform* transform);
    // The state a band of `list` starts with: its map, smallest pen size, pen aspect and factors.
    static BandPens listPens(IDisplayList& list);
    // listPens with the frame's range of ratios: what a frame's elements are measured against.
    static BandPens framePensOf(IDisplayList& list);
    // The widest extent in lines an element of these sizes and this record is drawn with in any
    // band of a frame whose bands start as `frame` does: the ratio it is drawn with is its
    // record's, or, where its record sets none, 1.0 or one an element before it in the band left
    // (within the frame's range), and a map lookup may have happened before it or not.
    static uint16_t widestPenLines(const BandPens& frame, const uint16_t (&sizes)[2], const PenTransform* transform);
    // The pen (low 16 bits its extent in lines, high 16 bits in pixels) the band being rasterized
    // draws the next element with: bandPenSizes with the band's state.
    uint32_t bandPen(const uint16_t (&sizes)[2], const PenTransform* transform);
    // The state of the frame's bands, read when the frame is set up.
    const BandPens& framePens() const { return m_framePens; }

    // Memory needed for `elements` elements and an edge reserve of `reserve`: the smallest
    // element-node buffer a frame of them asks for (48 bytes for 2 x elements + 1) and the edge
    // reserve.
    static size_t memoryNeed(int32_t elements, int32_t reserve);

    // Sets up a frame of `count` elements (their state and at least 2 x reserve + 1 edge nodes,
    // the rest of the memory also becoming edge nodes). False when the lent memory is too small
    // (or the raster processor finds no memory for its matrices); nothing is rendered then. `elements` may be null when
    // the caller hands elements one by one. With `colour`, the frame's level bitmaps and masks come from the same
    // memory first (as many levels as leave room for the elements and the edge reserve); without it, or when not even
    // two levels fit (`colourResult` 2), elements are drawn in black.
    bool prepare(void* memory, size_t bytes, const RasterElement* elements, int32_t count, const ClipRect& frameClip,
        int32_t reserve, float aspectRatio = 1.0f, const ColourSetup* colour = nullptr);
    int colourResult() const { return m_colourResult; }
    const FrameColour& colour() const { return m_colour; }
    // After the last element of a strip: black generation of four-plane strips.
    void finishStrip(StripTarget& target) const { m_colour.finishBand(target); }
    bool prepared() const { return m_state != nullptr; }
    // A four-plane frame set up as three planes, its black made after each band.
    bool blackPerBand() const { return m_blackPerBand; }
    // The frame's ink-reduction masker (one-bit modes), for the block scaling of its images.
    SpanMask& spanMask() { return m_spanMask; }
    // The frame's raster processor: configured by prepare for the one-bit modes with the
    // frame's cells, ink mode, monochrome conversion and colour converter (its matrices and band
    // conversion serve the frame's images).
    RasterProcessor& rasterProcessor() { return m_rasterProcessor; }
    // The pen aspect of the frame (the display list's operation 75): round pens take the pen
    // table stretched by it; 1 keeps the pen discs as they are.
    void setPenAspect(float aspect);

    // Renders the target's rows of element `index` of the frame, handed again for every strip (its
    // points may live elsewhere between strips; they must be the same points). 0, or 2 when it
    // found too few edge nodes (it is left out of this strip).
    int renderElement(int32_t index, const RasterElement& e, StripTarget& target);
    // Takes element `index` over the rows first .. last of a strip `width` pixels wide without
    // drawing, leaving it as renderElement would for the strip after them: a renderer of every
    // other strip of a frame passes over the strips between its own.
    void skipElement(int32_t index, const RasterElement& e, int64_t first, int64_t last, int32_t width);
    // True when element `index`, as an earlier strip found it, draws nothing in the target's rows
    // (renderElement would leave them alone): its ink need not be made ready.
    bool missesStrip(int32_t index, const StripTarget& target) const;
    // The lines element `index` may draw in from now on, as earlier strips found it: its points'
    // lines and the rows its stroke reaches beyond them. False while not known (not yet seen), and
    // for a polygon whose edges are held: the strip after its last line still gives them back.
    bool drawLines(int32_t index, int64_t& first, int64_t& last) const;
    // The lines of an element not yet seen, as drawLines answers them once a strip has seen it
    // (before a polygon's edges are built).
    static void firstLines(const RasterElement& e, int64_t& first, int64_t& last);

private:
    struct ElementState {
        int32_t firstLine { 0 }, lastLine { -1 };
        bool bounded { false };
        bool started { false };
        uint32_t reach { 0 }; // rows a stroke reaches beyond its points (at most 4e9 + 65537)
        EdgeNode* edges { nullptr };
    };
    // The element's lines and its stroke's reach, worked out the first time it is seen.
    static void bound(ElementState& s, const RasterElement& e);
    // A polygon's edges built the first time a strip from row `first` reaches it; false when
    // the pool has too few nodes.
    bool startPolygon(ElementState& s, const RasterElement& e, int64_t first, int32_t width);

    // A buffer through the allocate callback: null unless at least `minimum` bytes are granted
    // (a grant below it stays held until the frame's buffers go back).
    uint8_t* takeBuffer(int32_t id, uint64_t preferred, uint64_t minimum, uint64_t* granted = nullptr);
    static FrameColour::BlockGrant takeColourBlock(void* self, int32_t id, size_t preferred, size_t minimum);
    // The element state and edge pool of a frame of `count` elements in `memory`: false unless
    // the state and an edge node fit.
    bool startElements(void* memory, size_t bytes, int32_t count);
    static_assert(sizeof(ElementState) + 8 <= 2 * 48, "an element's state fits in its two nodes");

    FrameArena m_arena;
    EdgePool m_pool;
    const RasterElement* m_elements { nullptr };
    int32_t m_count { 0 };
    int32_t m_nodeCount { 0 };
    ElementState* m_state { nullptr };
    ClipRect m_clip;
    float m_aspect { 1.0f };
    PenTable m_penTable {};
    bool m_penStretched { false };
    // The pens of the frame's bands as the frame's set-up read them, and the pens of the band
    // being rasterized (read again when each band starts).
    BandPens m_framePens;
    BandPens m_bandPens;
    FrameColour m_colour;
    int m_colourResult { 0 };
    SpanMask m_spanMask;
    RasterProcessor m_rasterProcessor;

    // The frame set up by beginFrame.
    static constexpr int kBufferCount = 21;
    MemoryBlock m_buffers[kBufferCount] {};
    AllocateBlock m_allocate { nullptr };
    ReleaseBlock m_release { nullptr };
    void* m_userData { nullptr };
    IDisplayList* m_displayList { nullptr };
    RasterOp m_rasterOp {};
    BandSource* m_bandSource { nullptr };
    std::unique_ptr<StripTarget> m_bandTarget;
    bool m_frameReady { false };
    int32_t m_outputType { 0 };
    QZ_I_Merger* m_mergeComponent { nullptr };
    PatternTile m_patternTiles[5] {};
    alignas(8) uint8_t m_tileAreas[5 * kTileAreaBytes] {};
    uint8_t* m_patternPlanes[4] {};
    int32_t m_patternPlaneLayout { 0 };
    int32_t m_colourOutput { 0 };
    FillState m_fillState;
    int32_t m_halftoneMethod { 2 };
    int32_t m_patternMode { 0 };
    PatternFactors m_patternFactors;
    bool scaleBytePattern(
        int pixelType, const uint8_t* const* planes, int count, uint16_t width, uint16_t height, BitTile* tiles);
    std::vector<FramePattern> m_patternTable;
    int32_t m_lineCount { 0 };
    uint8_t m_convertMonochrome { 0 };
    // A four-plane frame set up as a three-plane one, its black made after each band.
    bool m_blackPerBand { false };
    uint32_t m_maskLineCounter { 0 };
    BandRecord m_band;
    Bitmap1b m_maskStore[3] {};
    const Bitmap1b* m_blackMasks[3] {};
    uint16_t* m_inkTables[4] {};
    uint8_t m_inkLevels[4] { 255, 255, 255, 255 };
    void (*m_mapRgb)(void*, uint8_t[3]) { nullptr };
    void* m_mapContext { nullptr };
    PtrOf<CBA_IBase> m_colourConverter;
    qz::imaging::CmmSettings m_cmmSettings;
    QZ_Scalor m_scaler;
    QZ_Scalor* m_activeScaler { nullptr };
    RasterBoundingBoxComputer m_boundsComputer;
};

// The rasterizer of a name: "QuorbRasterizer" (exactly) gives one, any other name none.
std::unique_ptr<Rasterizer> createRasterizer(std::string_view name);

} // namespace qz::raster
