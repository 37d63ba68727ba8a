#pragma once
// A display list held in the kernel's display-list partition: boxes in chunks, one chain of
// chunks per band of 256 page lines, and one affine transformation applied on readback.
#include "displaylist/IDisplayList.h"
#include "framework/IMemoryManager.h"
#include "scaling/RasterBlock.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

// The lines of every element before any strip, shared by the passes made from them: the
// elements of known lines by first line, then in drawing order.
struct DlPassSeed {
    std::vector<DlLines> lines;
    std::vector<int32_t> byLine;
};

// The state of one pass of strip visits down the page.
struct DlVisitPass {
    // The lines each visited element may draw in, as its strip visitor last answered them.
    std::vector<DlLines> lines;
    // The strips of a pass from liveFrom down (a strip above it starts a new pass): the
    // elements that may draw in the next strip, in drawing order; those whose lines lie below the
    // strips so far, by first line (from pendingNext on); the elements whose lines end above
    // a strip are in neither.
    std::vector<int32_t> live;
    std::vector<int32_t> pending;
    size_t pendingNext { 0 };
    std::vector<int32_t> woken, now; // scratch
    std::vector<uint32_t> counts; // scratch
    int64_t liveFrom { INT64_MAX };
    std::shared_ptr<const DlPassSeed> seed;
    // The visited element's points after the transformations and its contours' counts, made
    // for each visit (so each pass, on its own thread, has its own).
    std::vector<int32_t> points, pointCounts;
};

class MemoryDisplayList final : public IDisplayList {
public:
    MemoryDisplayList(PtrOf_IMemoryManager memoryManager, int32_t bufferSize);
    ~MemoryDisplayList();

    void resetTransformations() override { }
    int hasRasterContent() override { return 0; }
    int hasOverflowed() override { return 0; }
    int autoShiftBox(const DlBox& box) override;
    int information(DlInformation& out) override;
    void containsColorData(int32_t& flag) override;
    int errorDiffusionPossible() override { return 1; }
    DlBox clipBox(DlBox& out) override;
    int32_t size() override { return m_bytesHeld; }
    void contains1BitData(int32_t& flag) override { flag = m_elementCount > 0 ? 1 : 0; }
    // Images are drawn with the scaling mode the kernel sets, area mapping included.
    int areaMappingPossible(DlInformation&) override { return 1; }
    // The transformation's line width (0: none), the smallest pen size unless 59 is forwarded.
    void setLineWidth(uint8_t width) override;
    uint32_t mirror(int code) override;
    int compact() override;
    uint32_t undo() override;
    uint32_t rotate(int quarterTurns) override;
    uint32_t scale(float x, float y, int lineWidthScaling) override;
    uint32_t anisotropicScale(float x, float y, int quarterTurns) override;
    void enable(int on) override { m_enabled = on; }
    void setFrameNumber(uint8_t counter) override { m_frameNumber = counter; }
    void setResolution(int32_t x, int32_t y) override { m_resX = x, m_resY = y; }
    // x is the pixels' resolution along a line, y the lines'.
    float aspectRatio() override { return m_resX > 0 && m_resY > 0 ? float(m_resX) / float(m_resY) : 1.0f; }
    void markFinal(int on) override { m_final = on; }
    // Four-plane frames make their black per band from the three colour planes.
    int blackPerBand() override { return 1; }
    int generatesBlack() override { return 1; }
    // A partial frame (not the page's final one): its element nodes for 128 elements at least.
    int elementMinimum() override { return m_final ? 0 : 1; }
    void setMaximumPlotLength(int32_t length) override { m_maxPlotLength = length; }
    void setClip(const DlBox& box) override { m_clip = box; }
    void setAllocator(DlAllocate allocate, DlFree free, int) override
    {
        m_allocate = allocate, m_free = free;
        m_blockAllocator.allocate = allocate, m_blockAllocator.free = free;
    }
    void setPixelTranslationTable(const uint8_t* table) override { m_translation = table; }
    void setColorMode(int32_t mode) override { m_colorMode = mode; }
    void setLineWidthFactor(float factor) override;
    void setScaleFactors(float x, float y) override { m_scaleX = x, m_scaleY = y; }
    void setScalingMethod(uint8_t method) override { m_scalingMethod = method; }
    // The frame's scaling method (operation 72); the list keeps no scaling flag (0xFF).
    uint8_t scalingMethod() override { return m_scalingMethod; }
    uint8_t* colourisedImage() override { return m_colourised; }
    int64_t colourisedImageSize() override { return m_colourised ? m_colourisedBytes : 0; }
    bool reserveColourisedImage(int64_t bytes) override;
    uint32_t translate(int32_t x, int32_t y) override;

    uint32_t addBox(const DlBox& box, uint8_t ink) override;
    uint32_t addPath(const DlPath& path) override;
    uint32_t addDot(const float (&point)[2], const float (&segment)[4]) override;
    uint32_t addVectorPath(const DlPath& path, uint8_t fill) override;
    int32_t vectorPathCount() override { return m_vectorCount; }
    void setElementReserve(const DlElementReserve& reserve) override { m_reserve = reserve; }
    void visitVectorPaths(DlVectorVisitor visit, void* context) override;
    void visitVectorPathsInLines(DlStripVisitor visit, void* context, int32_t first, int32_t last) override;
    std::shared_ptr<DlVisitPass> newVisitPass() override;
    void visitVectorPathsInLines(
        DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last) override;
    int64_t visitBytes() override;
    void seedVisitPasses(DlStripVisitor visit, void* context) override { seedVisitPasses(visit, context, 1); }
    void seedVisitPasses(DlStripVisitor visit, void* context, int threads) override;
    void passOverLines(DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last) override;
    uint32_t setPenWidth(float x, float y) override
    {
        m_penWidth[0] = x, m_penWidth[1] = y;
        return 0;
    }
    uint32_t setPenColour(const uint8_t (&record)[12]) override
    {
        for (int i = 0; i < 12; ++i)
            m_penColour[i] = record[i];
        return 0;
    }
    uint32_t setDrawMode(uint8_t mode) override
    {
        m_drawMode = mode;
        return 0;
    }
    uint32_t setPageRect(float x0, float y0, float x1, float y1) override
    {
        m_pageRect[0] = x0, m_pageRect[1] = y0, m_pageRect[2] = x1, m_pageRect[3] = y1;
        return 0;
    }
    uint32_t setAnchor(float x, float y) override
    {
        m_anchor[0] = x, m_anchor[1] = y;
        return 0;
    }
    uint32_t setHalftoneMatrixSize(uint16_t, uint16_t) override { return 0; }
    uint32_t setAxesSwapped(uint16_t swapped) override
    {
        m_axesSwapped = swapped;
        return 0;
    }
    uint32_t fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count) override;
    uint32_t definePattern(const uint8_t* rows, uint16_t width, uint16_t height, uint16_t number) override;
    uint32_t defineBytePattern(const uint8_t* pixels, uint16_t width, uint16_t height, int components,
        const uint8_t (&transparent)[3], uint16_t number) override;
    // Operations 124 and 113: the placed rasters kept as a byte pattern under their number.
    uint32_t placeRasterFill(uint16_t operation, const DlOption& args);
    int32_t patternCount() override { return int32_t(m_patterns.size()); }
    bool patternEntry(int32_t index, uint16_t (&words)[4]) override;
    bool patternTileIndexes(int32_t index, uint16_t (&tiles)[5]) override;
    // Patterns by id: the index of their entry in the table (in number order).
    bool patternBitmap(uint16_t id, DlPatternBitmap& out) override;
    bool bilevelPatternHeader(uint16_t id, DlPatternBitmap& out) override;
    // The tile lists: one tile per table entry in each plane list and the mask list (the entry's
    // index is its tile's), each holding kDlTileBytes on the heap, made when a list is first asked
    // for after the table grew (none when they cannot all be made); a one-bit pattern's entry
    // names it in all four plane lists.
    DlTile* planeList0() override { return tileList(0); }
    DlTile* planeList1() override { return tileList(1); }
    DlTile* planeList2() override { return tileList(2); }
    DlTile* planeList3() override { return tileList(3); }
    DlTile* maskList() override { return tileList(4); }
    int32_t planeTileCount0() override { return tileList(0) ? int32_t(m_tiles[0].size()) : 0; }
    int32_t planeTileCount1() override { return tileList(1) ? int32_t(m_tiles[1].size()) : 0; }
    int32_t planeTileCount2() override { return tileList(2) ? int32_t(m_tiles[2].size()) : 0; }
    int32_t planeTileCount3() override { return tileList(3) ? int32_t(m_tiles[3].size()) : 0; }
    bool halftonedTileIds(int32_t index, uint16_t (&ids)[4]) override;
    uint8_t* patternScratch() override { return m_patternScratch; }
    // The continuous-tone tiles: one per byte pattern at its entry's index, in the 8-bit list for a
    // one-component pattern and in the 24-bit list for a colour one, each holding its pattern's
    // bytes (three a pixel in the 24-bit list) on the heap, remade when its pattern grew.
    uint16_t contoneTileIndex(int32_t index) override;
    uint16_t colourContoneTileIndex(int32_t index) override;
    DlTile* contoneTiles() override { return contoneList(0); }
    DlTile* colourContoneTiles() override { return contoneList(1); }
    // The pattern planes of a one-bit frame: every byte pattern's pixels of each of its
    // components, in units of 8 bytes.
    int32_t patternPlaneCount() override;
    void deviceResolution(float& x, float& y) override { x = float(m_resX), y = float(m_resY); }
    uint32_t setOption(uint16_t number, const DlOption& args) override;
    // Operation 59: the smallest pen size forwarded under 59 (its first word), else the line width
    // handed to the list when it is not 0, else 1; operation
    // 71: the pen-width map forwarded under 71 (its first word the table's address), else none.
    uint16_t smallestPenSize() override;
    bool penRatios(float& smallest, float& largest) override;
    bool vectorInkBox(DlBox& out) override;
    const uint8_t* penWidthMap() override;
    bool lastOption(uint16_t number, DlOption& out) override
    {
        const auto it = m_options.find(number);
        if (it == m_options.end())
            return false;
        out = it->second;
        return true;
    }
    std::string elementText() override;
    uint32_t placeImage(int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t width, int32_t height) override;
    uint32_t createImageBuffer(PtrOf<IRasterBuffer>& out) override;
    uint32_t addImageBand(PtrOf<IRasterBuffer> band) override;
    void visitImageBands(DlImageVisitor visit, void* context) override;
    DlBox boundingBox() override;
    int32_t elementCount() override { return m_elementCount; }
    int renderStrip(uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine, int32_t lines,
        int bitsPerPixel) override;

    static constexpr int kBandLines = 256;

    // The elements go to a list of their own, with a copy of this list's state and of its
    // patterns' rows (a number defined again after the split takes new rows in this list only);
    // this list holds none then, as after compact(). Null while an image is being drawn (its later
    // bands come to this list), without elements, or without the memory for the patterns' copy.
    IDisplayList* splitElements() override;

    // The rasterizer's bounds computer (null: none). Once the rasterizer sets its frame up
    // (operation 161, after the computer has the frame's scaler) the list asks it for the device
    // box of every image band it holds, scaled as the band is drawn.
    void setBoundsComputer(IRasterBoundingBoxComputer* computer) override;
    void setRasterScalingMode(int32_t mode) override;

private:
    // A split's list: a copy of this list's state and of the pointers to its elements (which the
    // split then forgets here).
    MemoryDisplayList(const MemoryDisplayList&) = default;
    MemoryDisplayList& operator=(const MemoryDisplayList&) = delete;
    // The device box of an image band: first line, first pixel, end line, end pixel (ends
    // exclusive), and whether the computer gave it.
    struct DeviceBox {
        bool known { false };
        int32_t box[4] { 0, 0, 0, 0 };
    };
    void askDeviceBoxes();
    struct Element {
        DlBox box;
        uint8_t ink;
    };
    struct Chunk {
        Chunk* next;
        int32_t count;
        int32_t capacity;
        Element elements[1];
    };
    struct Band {
        Chunk* head { nullptr };
        int32_t lastLine { 0 };
    };
    // A path element: its pen and its points, in one block of the display-list partition.
    struct PathElement {
        PathElement* next;
        uint16_t count;
        uint8_t drawMode;
        uint8_t rasterOperation; // operation 109 when the element was added
        uint8_t fillRule; // operation 121 when the element was added: 1 nonzero winding
        uint8_t pixelPlacement; // operation 148 when the element was added; 1 when never given
        uint8_t filled; // a filled polygon rather than a stroked path
        uint8_t vector; // 0 a graphics-layer path; else 1 + the rasterizer's fill code
        // Its stroke and pen in m_visitStrokes and m_visitPens, while the visit cache holds it.
        uint32_t visitStroke;
        float penWidth[2];
        uint8_t colour[12];
        uint8_t dot; // a dot (operation 6): its point and a point a quarter unit on along its line
        // Cap, join and miter limit (the patterns are looked up when the element is visited).
        uint8_t cap, join;
        // The window in force (operation 162, device coordinates), when `windowed`.
        uint8_t windowed;
        float miterLimit;
        float window[4];
        uint8_t kinds[1]; // count kinds, then count points (aligned)
    };
    // Two elements whose strokes and pens a visit works out alike (neither a dot): the same pen,
    // colour record, options in force and window.
    static bool sameStrokeOf(const PathElement& a, const PathElement& b);
    // A pass made for the entries the cache holds: its lines, or before its first visit its
    // seed's.
    bool passFits(const DlVisitPass& p) const;
    static size_t pathBytes(uint16_t count);
    // Path elements are cut from blocks of the display-list partition, one after the other, so
    // that an element costs its own bytes rather than a heap block and a header of its own; an
    // element larger than a block, or one the partition no longer has a whole block for, takes a
    // block of its own size. The blocks go back when the elements are freed.
    static constexpr size_t kPathBlockBytes = 65536 - 64;
    // The paths of one frame take at most this much, or what the kernel's reserve says (the
    // largest element, 65,535 points, is about an eighth of it): beyond it the frame is drawn
    // and the list starts over. What the partition holds beyond it stays free for what the
    // frame's largest polygon takes while it is built and rendered, and the frame's resident
    // memory does not grow with the heap.
    static constexpr size_t kFramePathBytes = size_t(9) << 19;
    std::vector<void*> m_pathBlocks;
    size_t m_pathBlockBytes { 0 }; // the blocks' bytes
    uint8_t* m_pathNext { nullptr };
    size_t m_pathLeft { 0 };
    // What taking `bytes` (a multiple of 8) charges the partition: 0 when the current block
    // holds them.
    int64_t pathCharge(size_t bytes) const { return bytes <= m_pathLeft ? 0 : int64_t(bytes) + 4; }
    // `bytes` (a multiple of 8) for a path element, or null when the partition refuses them.
    void* takePathBytes(size_t bytes);
    // The text line of a path element; in m_order a path stands as kPathMark until then.
    static std::string pathText(const PathElement* e);
    static constexpr char kPathMark = '\x01';
    // In m_order an image band's byte sum stands as kBandSumMark, summed from its copy (still
    // held: copies go with the text) only when the text is asked for.
    static constexpr char kBandSumMark = '\x02';
    struct BandBytes {
        const uint8_t* data;
        int32_t length;
    };
    std::vector<BandBytes> m_bandSums;
    static float* pathPoints(PathElement* e);
    // x' = a x + b y + tx, y' = c x + d y + ty
    struct Affine {
        double a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };
    };

    uint32_t addPoints(
        const uint8_t* kinds, const float (*points)[2], int32_t count, bool filled, uint8_t vector, bool dot = false);
    DlBox transformed(const DlBox& box) const;
    // A window (device x0, y0, x1, y1) as the lines and pixels it covers after the matrix.
    DlBox windowAfterMatrix(const float (&window)[4]) const;
    void compose(const Affine& next);
    // Frees every element; `keepOpenImage` keeps the image being drawn (a drain).
    void freeAll(bool keepOpenImage = false);
    // Forgets every element without freeing it (their memory freed or handed on): the image
    // element `keptImage` (null: none) stays.
    void forgetElements(void* keptImage);
    template <class F> void forEachElement(F&& f) const;

    PtrOf_IMemoryManager m_memory;
    int32_t m_chunkBytes { 4096 };
    std::map<int32_t, Band> m_bands;
    PathElement* m_paths { nullptr };
    PathElement* m_lastPath { nullptr };
    int32_t m_vectorCount { 0 };
    // Rendering memory the held vector elements will need (setElementReserve).
    DlElementReserve m_reserve;
    // True when rendering `elements` vector elements needs more than the partition can give.
    // `charge`: bytes the next element will take of the partition's free memory.
    bool beyondReserve(int64_t elements, int64_t charge = 0);
    float m_penWidth[2] { 1, 1 };
    uint8_t m_penColour[12] {};
    uint8_t m_drawMode { 0 };
    float m_pageRect[4] {};
    float m_anchor[2] {};
    uint16_t m_axesSwapped { 0 };
    std::map<uint16_t, DlOption> m_options;
    // What operations 109, 112, 121, 128, 138 and 148 last gave, as each new path element takes
    // it (worked out when the option is set rather than looked up for every element).
    struct PathOptions {
        uint8_t rasterOperation { 252 };
        uint8_t fillRule { 0 };
        uint8_t pixelPlacement { 1 };
        uint8_t cap { DlStroke {}.cap }, join { DlStroke {}.join };
        float miterLimit { DlStroke {}.miterLimit };
    };
    PathOptions m_pathOptions;
    // Patterns by number (the last definition counts), their rows in the partition.
    struct PatternView {
        const uint8_t* rows;
        uint16_t width, height;
        uint8_t components { 0 };
        uint8_t transparent[3] {};
    };
    // Keeps a copy of `bytes` bytes under the number (replacing what it held).
    uint32_t keepPattern(const void* data, int32_t bytes, uint16_t number, PatternView view);
    std::map<uint16_t, PatternView> m_patterns;
    std::map<uint16_t, PatternView>::const_iterator patternById(uint16_t id) const;
    // The patterns' rows, each block with its size.
    struct PatternBlock {
        void* data;
        int32_t bytes;
    };
    std::vector<PatternBlock> m_patternBlocks;
    // Tile lists 0 to 3 (the plane lists) and 4 (the mask list): the headers and their rows. A
    // split's list makes its own (a copy starts without rows).
    DlTile* tileList(int list);
    std::vector<DlTile> m_tiles[5];
    struct TileRows : std::vector<std::unique_ptr<uint8_t[]>> {
        TileRows() = default;
        TileRows(const TileRows&) : std::vector<std::unique_ptr<uint8_t[]>>() { }
        TileRows& operator=(const TileRows&) = delete;
    };
    TileRows m_tileRows[5];
    // Continuous-tone lists 0 (8-bit) and 1 (24-bit).
    DlTile* contoneList(int list);
    std::vector<DlTile> m_contoneTiles[2];
    std::vector<std::vector<uint8_t>> m_contoneRows[2];
    uint8_t m_patternScratch[kDlPatternScratchBytes] {};
    // Element lines in drawing order (boxes, paths, images and their bands).
    std::string m_order;
    // Image elements and band copies, in the display-list partition.
    std::vector<void*> m_imageBlocks;
    struct ImageElement {
        int32_t srcWidth, srcHeight, x, y, width, height;
        bool opaque;
        uint8_t foreground[3];
        // The mode byte: the raster-operation byte (option 109) in force when the image was
        // placed under a draw mode of another raster operation than a copy (4-7), else 0.
        uint8_t mode;
    };
    struct ImageBandRecord {
        const ImageElement* image;
        const uint8_t* data;
        int32_t firstRow, rows, pixels, bytesPerLine, components, bits, vectorsBefore;
        int32_t firstColumn;
    };
    std::vector<ImageBandRecord> m_imageBands;
    // The bands as visited in a turned or mirrored frame: their pixels turned like the vectors,
    // worked out at the first visit and kept until a band or a transformation is added.
    std::vector<DlImageBand> m_turnedBands;
    std::vector<std::vector<uint8_t>> m_turnedData;
    bool m_turnedValid { false };
    void dropTurnedBands();
    void turnImageBands(const std::vector<DlImageBand>& bands);
    // The vector elements as visited: a filled or vector path whole, an outline per contour of
    // two points or more. Their points are put through the transformations at each visit (into
    // the pass's own room), not kept: what the cache holds grows with the elements, not with
    // their points.
    struct VisitEntry {
        const PathElement* element;
        uint16_t from, count; // the element's points the entry draws
        uint16_t contours;
        uint8_t fill;
        uint8_t white : 1;
        uint8_t dot : 1; // a dot: its second point is its first
    };
    static_assert(sizeof(VisitEntry) <= 16);
    std::vector<VisitEntry> m_visitCache;
    std::vector<uint32_t> m_visitPens; // each stroke's pen
    Affine m_visitMatrix; // the matrix the cache was filled under
    // 1: it keeps the axes, 2: it exchanges them (each coordinate then from one, the points all
    // finite), 0: any other.
    int m_visitAxes { 0 };
    // Under a matrix of kind 1 or 2, every point of the list lands within the range where the
    // nearest pixel is the truncation's (its extent's corners do): the points are mapped two
    // coordinates at a time.
    bool m_visitInRange { false };
    size_t m_heldPoints { 0 }, m_heldContours { 0 }; // of the path elements held
    // The entry's points after the transformations and its contours' counts, into `points` and
    // `counts`.
    void entryPoints(const VisitEntry& v, std::vector<int32_t>& points, std::vector<int32_t>& counts) const;
    // The entry's first point as the element holds it.
    static const float* pointsOf(const VisitEntry& v)
    {
        const size_t kinds = (offsetof(PathElement, kinds) + v.element->count + 3) / 4 * 4;
        return reinterpret_cast<const float*>(reinterpret_cast<const uint8_t*>(v.element) + kinds) + 2 * size_t(v.from);
    }
    std::vector<DlStroke> m_visitStrokes; // each stroke once for the paths in a row that share it
    DlVisitPass m_pass;
    std::shared_ptr<const DlPassSeed> m_seed; // for the passes made next
    void visitPass(DlVisitPass& p, DlStripVisitor visit, void* context, int32_t first, int32_t last, bool passOver);
    // Entries a thread of the seed takes at least (fewer: fewer threads).
    static constexpr size_t kSeedEntriesAThread = 4096;
    // The visit cache filled (when empty) from the elements held.
    void fillVisitCache();
    const ImageElement* m_image { nullptr };
    bool m_imageOpen { false };
    // Image bands held at most: this many band budgets (operations 15 and 133, the bytes of one
    // plane), beyond which a band asks for a drain; the image being drawn outlives the drain.
    static constexpr int64_t kBudgetsHeld = 512;
    int64_t m_bandBudget { 0 };
    int64_t m_imageBytes { 0 };
    int32_t m_elementCount { 0 };
    uint64_t m_changes { 0 }; // elements added or freed
    int32_t m_bytesHeld { 0 };
    Affine m_matrix;
    // What the frame's scales did to the pens' widths, along the page raster's two axes.
    double m_penScale[2] { 1.0, 1.0 };
    bool m_scaled { false }; // a scale of the frame is in force
    void penRecord(const float (&width)[2], DlStroke& stroke) const;
    int m_quarterTurns { 0 };
    int m_mirrorCode { 0 };
    double m_maxScale { 1.0 };
    DlBox m_clip { -0x40000000, -0x40000000, 0x3fffffff, 0x3fffffff };
    DlBox m_autoShiftBox;
    // The box of the elements and path points at m_changes under a matrix and a clip.
    struct BoxCache {
        bool valid { false };
        uint64_t changes { 0 };
        Affine matrix;
        DlBox clip;
        DlBox box;
    };
    BoxCache m_boxCache;
    // The least and greatest coordinates of the path points held, before the transformations:
    // under a matrix that keeps or swaps the axes the box of the points is that of these
    // extremes, unless the clip cuts it or a coordinate is not finite.
    struct PointExtent {
        float x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
        bool any { false };
        bool finite { true };
    };
    PointExtent m_pointExtent;
    // Hands `grow` the box of each path point under the matrix.
    template <class G> void growByPoints(G&& grow) const;
    // The same extremes of the points the vector elements draw (see vectorInkBox), and how many
    // elements were added whose drawn points these cannot tell (under a window, or a two-point
    // line that a visit may take for a dot).
    PointExtent m_inkExtent;
    int64_t m_inkUntold { 0 };
    // The first two-point lines that are no dot as added, each from and to point.
    static constexpr int32_t kInkLines = 32;
    float m_inkLine[kInkLines][4] {};
    int32_t m_inkLines { 0 };
    static void growExtent(PointExtent& x, const PointExtent& e);
    // The drawn points of an element just added into m_inkExtent: `drawn` the extent of its
    // contours that a visit draws (and whether all its points are finite).
    void addInk(const uint8_t* kinds, const float (*points)[2], uint16_t count, bool filled, uint8_t vector, bool dot,
        const PointExtent& drawn);
    // The box of a path point under a matrix.
    static DlBox pointBox(const Affine& m, float px, float py);
    DlAllocate m_allocate { nullptr };
    DlFree m_free { nullptr };
    DlBlockAllocator m_blockAllocator; // operation 64's answer
    const uint8_t* m_translation { nullptr };
    uint8_t m_lineWidth { 0 };
    uint8_t m_frameNumber { 0 };
    uint8_t m_scalingMethod { 1 };
    uint8_t* m_colourised { nullptr };
    int64_t m_colourisedBytes { 0 };
    // The text colour of operation 122 (its record's bytes 36 to 38): the ink of one-bit images.
    uint8_t m_textColour[3] { 0, 0, 0 };
    // The window of operation 162 (device coordinates), until operation 178 clears it.
    bool m_windowed { false };
    float m_window[4] {};
    int m_enabled { 0 };
    int m_final { 0 };
    int32_t m_resX { 0 }, m_resY { 0 };
    int32_t m_maxPlotLength { 0 };
    int32_t m_colorMode { 0 };
    float m_lineWidthFactor { 1.0f }, m_scaleX { 1.0f }, m_scaleY { 1.0f };
    IRasterBoundingBoxComputer* m_boundsComputer { nullptr };
    // The image bands' device boxes, in the order the bands were added, and the list's changes
    // and matrix when they were asked: they hold while neither has moved since.
    std::vector<DeviceBox> m_deviceBoxes;
    bool m_boxesAsked { false };
    uint64_t m_boxesChanges { 0 };
    Affine m_boxesMatrix;
    // Whether device box `index` says its band draws nothing in lines first .. end - 1.
    bool bandMissesLines(size_t index, int64_t first, int64_t end) const;
    // The lines of the strip renderStrip was last given, until the image visit that follows it:
    // that visit hands over only the one-bit bands whose device boxes meet them.
    bool m_stripPending { false };
    int64_t m_stripFirst { 0 }, m_stripEnd { 0 };
    // The source record the computer's scaler last took (it keeps its address).
    RasterBlock m_boxSource;
    // The smallest and largest ratio of the pen records' factors (penRatios), taken from the
    // visit strokes as the entries are worked out: every element's record is among them.
    struct PenRatios {
        bool any { false };
        float smallest { 1.0f }, largest { 1.0f };
    } m_visitRatios;
    static void addPenRatio(PenRatios& ratios, const DlStroke& stroke);
};
