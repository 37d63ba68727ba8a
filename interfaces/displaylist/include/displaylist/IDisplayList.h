#pragma once
// The display list a page is drawn into: the operations the kernel's link uses (by role), the
// drawing operations of the graphics layer and the readback of the renderer.
#include "framework/CBA_BaseComponent.h"
#include "framework/IRasterBuffer.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

class IRasterBoundingBoxComputer;
struct HalftoneSet;
class RasterProcessor;
namespace qz::raster {
struct MemoryRequest;
struct MemoryBlock;
struct LevelBitmap;
} // namespace qz::raster

// The rasterizer's memory callbacks as it hands them to the list at a frame's set-up (its own
// buffer requests by id: the preferred and the smallest size; the grant and its address).
using DlRasterAllocate
    = int (*)(void* userData, int32_t id, const qz::raster::MemoryRequest& request, qz::raster::MemoryBlock& block);
using DlRasterRelease = void (*)(void* userData, int32_t id, qz::raster::MemoryBlock& block);

struct DlBox {
    int32_t x0 { 0 }, y0 { 0 }, x1 { 0 }, y1 { 0 };
};

// What the information operation reports.
struct DlInformation {
    int32_t orientation { 0 }; // quarter turns in force
    int32_t mirror { 0 }; // 63 one axis, 0xFC00 the other, 0 none
    int32_t is4DRasterizationAllowed { 0 };
    DlBox extents;
    float maxScalingFactor { 1.0f };
    int32_t rasterKind { 0 }; // 0 none, 1 1-bit, 2 contone, 3 both
};

// The one bit by which a drawing operation answers that its memory was refused: the caller has
// the kernel flush a partial frame and repeats the call.
constexpr uint32_t kDlDrain = 0x200;

// The pending path of a graphics layer (fixed layout): kind 1 starts a subpath, 0 draws.
struct DlPath {
    uint8_t kinds[1024];
    float points[1024][2];
    uint16_t count;
};
static_assert(sizeof(DlPath) == 9220);

// The arguments of a forwarded option (operation number and up to seven words, four floats);
// the list keeps the last arguments of each operation.
struct DlOption {
    intptr_t words[7] {};
    float values[4] {};
};

// A raster placed as a fill (operations 124 and 113): width x height pixels of one ink byte each,
// row after row; pixels of ink 0 leave the page as it is. Operation 124 takes (raster, 1 for a
// pattern number below 16 else 0, whole-raster flag, pattern number) and operation 113 (cyan
// raster, magenta raster, yellow raster, pattern number, whole-raster flag, 0) with rasters of one
// size; a list that keeps byte patterns keeps the placed raster under the number as it keeps
// defineBytePattern's (one component, or the three planes C, M, Y), and pen fills of kinds 8 and 9
// draw with it.
struct DlRaster {
    uint16_t width { 0 };
    uint16_t height { 0 };
    const uint8_t* pixels { nullptr };
};

// A fill pattern as the rasterizer reads it back (operations 31 and 37): width x height pixels,
// one bit per pixel (components 0, rows of width / 8 bytes, most significant bit first) or one
// byte per pixel of each of its 1 or 3 components (planes one after the other), with the
// transparent value or colour of a byte pattern.
struct DlPatternBitmap {
    uint16_t width { 0 }, height { 0 };
    uint8_t components { 0 };
    uint8_t transparent[3] {};
    const uint8_t* data { nullptr };
};
// The fourth word of a pattern-table entry (operation 51) of a three-component colour pattern.
constexpr uint16_t kDlColourPattern = 512;

// A prepared tile of a fill pattern (see IDisplayList::planeList0): width pixels by height rows
// of (width + 7) / 8 bytes, one bit per pixel (most significant bit first), its data holding
// kDlTileBytes (the largest tile's rows and a few bytes of slack).
struct DlTile {
    uint16_t width { 0 };
    uint16_t height { 0 };
    uint8_t* data { nullptr };
};
constexpr uint16_t kDlTileWidth = 1536;
constexpr uint16_t kDlTileHeight = 512;
constexpr uint32_t kDlTileBytes = uint32_t(kDlTileWidth) / 8 * kDlTileHeight + 8;
// Scratch memory of a tile's preparation: a 64 x 64 one-bit bitmap.
constexpr uint32_t kDlPatternScratchBytes = 64 / 8 * 64;

using DlAllocate = void* (*)(int32_t size);
using DlFree = void (*)(void* block);
// Operation 64's answer: the allocator of the list's memory (setAllocator), for a front-end that
// keeps its section's bytes in blocks of its own. The functions are the first and the fourth
// member; the two between are not used.
struct DlBlockAllocator {
    DlAllocate allocate { nullptr };
    void* reserved1 { nullptr };
    void* reserved2 { nullptr };
    DlFree free { nullptr };
};
// A vector element as the rasterizer takes it: (line, pixel) points after the transformations,
// `counts` points per contour; `fill` 0 an outline drawn with the pen (low 16 bits its extent in
// lines, high 16 bits in pixels), 1 even-odd fill, 2 nonzero fill.
// `stroke`: the line cap and join (codes of the line-attribute command) and the miter limit in force
// when the element was added.
// `fill`: the pen-fill record in force (fill kind, then RGB bytes for kind 0, the ink level for
// kind 1, the pattern number for kinds 2, 8 and 9, the numbers of 16-bit slots from byte 4 for
// kinds 3 and 4); for a pattern fill the pattern defined under that number (rows of width / 8
// bytes), null when none is; for kinds 3 and 4 the one-bit patterns of the C, M, Y (and K) slots.
struct DlStroke {
    uint8_t cap { 1 };
    uint8_t join { 1 };
    float miterLimit { 5.0f };
    uint8_t fill[12] {};
    const uint8_t* pattern { nullptr };
    uint16_t patternWidth { 0 };
    uint16_t patternHeight { 0 };
    // 0: the pattern's rows are one bit per pixel; 1 or 3: a byte pattern (see defineBytePattern)
    // with the transparent value or colour of its pixels.
    uint8_t patternComponents { 0 };
    uint8_t patternTransparent[3] {};
    // The pattern's entry in the pattern table (operation 43's order: its tile indexes are
    // patternTileIndexes(entry)), -1 when it has none.
    int32_t patternEntry { -1 };
    struct PlanePattern {
        const uint8_t* rows { nullptr };
        uint16_t width { 0 };
        uint16_t height { 0 };
        int32_t entry { -1 }; // the slot's pattern-table entry, as patternEntry
    };
    PlanePattern planePatterns[4];
    // The draw mode the element was added in: 1 and 5 replace what lies under the element's
    // pixels (a screened ink with its paper pixels), the others add ink.
    uint8_t drawMode { 0 };
    // The raster-operation byte (operation 109) in force when the element was added.
    uint8_t rasterOperation { 252 };
    // The pixel placement (operation 148) in force when the element was added: 0 pixels centred on
    // the device grid's intersections, so a fill takes the pixels on its right and lower
    // boundaries too; 1 (also when never given) centred on its squares, so fills that share an
    // edge do not overlap.
    uint8_t pixelPlacement { 1 };
    // A dot (both points of its one contour the same): the direction of the line it lies on,
    // (line, pixel) of unit length; 0, 0 when it has none.
    float dotDirection[2] {};
    // The window the element was added under (operation 162 until 178), after the
    // transformations: it draws only inside lines x0..x1 and pixels y0..y1 (inclusive).
    bool windowed { false };
    DlBox window {};
    // The element's two pen sizes (lines, pixels; whole, 65535 at most) and its transform record
    // when it has one (`transformed`): `scaleFlag` 1 when the record carries the factors its
    // sizes take along the two axes (`penFactors`), 0 when the list's factors (operation 76) apply.
    uint16_t penSizes[2] { 1, 1 };
    bool transformed { false };
    uint8_t scaleFlag { 0 };
    float penFactors[2] { 1.0f, 1.0f };
};
// One band of an image element for the renderer: the element's destination after the
// transformations (line = x, pixel = y, inclusive), its source size, and the band's rows
// (source rows firstRow onwards; components planes of bytesPerLine x rows each).
struct DlImageBand {
    DlBox destination;
    int32_t sourceWidth { 0 }, sourceHeight { 0 };
    int32_t firstRow { 0 }, rows { 0 };
    // The band's columns: pixels of them from firstColumn on (a tile of the image, or whole rows).
    int32_t firstColumn { 0 };
    int32_t pixels { 0 }, bytesPerLine { 0 }, components { 1 }, bits { 1 };
    const uint8_t* data { nullptr };
    // Vector elements added before the band (it is drawn after them and before the rest), and
    // whether the image was placed opaque (draw mode 1 or 5: its paper pixels clear the page).
    int32_t vectorsBefore { 0 };
    bool opaque { false };
    // The image element the band belongs to (the same for all its bands).
    const void* element { nullptr };
    // How the element is drawn: the mode byte (raster operations of one or two passes), the ink
    // byte (merge: 0 OR, 1 replace), the two colours, whether a second pass is left out, and
    // the scaling method and flag of the list when the band is visited (the frame's). Without a
    // mode byte the foreground is the ink's colour; with one the background is the colour both
    // passes paint and the foreground the key colour they leave out (white, or near white for a
    // white paint).
    uint8_t mode { 0 }, ink { 0 };
    uint8_t foreground[3] { 0, 0, 0 }, background[3] { 255, 255, 255 };
    uint8_t noSecondPass { 1 };
    uint8_t scalingMethod { 1 }, scalingFlag { 0xFF };
    // The quarter turn (0-3) and mirror code (0, 63 or 0xFC00) the band's pixels were turned by
    // (the frame's; 0 for a band handed as it was added).
    uint16_t quarterTurn { 0 }, mirrorCode { 0 };
};
using DlImageVisitor = void (*)(void* context, const DlImageBand& band);

using DlVectorVisitor = void (*)(void* context, int32_t index, const int32_t* points, const int32_t* counts,
    int32_t contours, uint8_t fill, uint32_t pen, const DlStroke& stroke);
// The lines an element may draw in (first > last: not known).
struct DlLines {
    int32_t first { 1 }, last { 0 };
};
// A visitor of the elements for one strip: answers the lines the element may draw in.
using DlStripVisitor = DlLines (*)(void* context, int32_t index, const int32_t* points, const int32_t* counts,
    int32_t contours, uint8_t fill, uint32_t pen, const DlStroke& stroke);

struct DlVisitPass;

// Rendering memory of a frame's vector elements (IDisplayList::setElementReserve).
struct DlElementReserve {
    int64_t perElement { 0 };
    int64_t frame { 0 };
    int64_t lent { 0 };
    int64_t held { 0 };
    // The most the frame's path elements take before the frame is drawn (0: the list's own).
    int64_t framePaths { 0 };
};

// The image interface of the list and of its image objects: the source size, the destination
// rectangle and the bands of one image. Each answers a flag word as the list's writing
// operations do.
class IDlImage : public CBA_IBase {
public:
    static const CBA_UUID& iid()
    {
        static const CBA_UUID id("a56f5d23-b9da-42a1-a488-b1b4061534e6");
        return id;
    }
    // The operations at their positions in the interface's table, after CBA_IBase's six
    // ([0] to [5]); the slots between are reserved (they do nothing).
    virtual void reserved6() { }
    virtual void reserved7() { }
    virtual void reserved8() { }
    virtual uint32_t setSourceWidth(int32_t width) = 0; // operation 9
    virtual void reserved10() { }
    virtual uint32_t setSourceHeight(int32_t height) = 0; // operation 11
    // Operation 12: x0, y0, width and height.
    virtual uint32_t setDestination(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Operation 13: one band; 0x200 when the list must be drained first.
    virtual uint32_t addBand(PtrOf<IRasterBuffer> band) = 0;

protected:
    ~IDlImage() = default;
};

class IDisplayList {
public:
    // The operations in the order of the list's table of operations, each slot's number in
    // brackets: callers that reach an operation by its position find it there. Slots this list
    // does not use are reserved (they do nothing).

    // [0]
    // Unnumbered slots up to [73] hold the roles the kernel's display-list link uses.
    virtual void resetTransformations() = 0;

    // [1]
    virtual int hasRasterContent() = 0;

    // [2]
    // Operation 2, the interface query: 1 and a counted reference in out when the list has the
    // interface (the image interface, whose bands go to the image placed last), else 2 and out
    // empty.
    virtual int queryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out);

    // [3]
    virtual int hasOverflowed() = 0;

    // [4]
    virtual int autoShiftBox(const DlBox& box) = 0;

    // [5]
    virtual int information(DlInformation& out) = 0;

    // [6]
    // Operation 6: a dot at `point` (a dash shorter than a device unit) of the line `segment`
    // (x0, y0, x1, y1), drawn with the pen in force across the line's direction. 0 or kDlDrain.
    // A list without dots of its own takes it as a path of the point and a point a quarter unit
    // on along the line.
    virtual uint32_t addDot(const float (&point)[2], const float (&segment)[4]);

    // [7]
    // Operation 7: a polygon filled with the fill in force (pen-fill record), device coordinates, kind 1 starting
    // a subpath; each subpath is closed. 0 or kDlDrain; 0x40000 (nothing added) above 65535 points.
    virtual uint32_t fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count) = 0;

    // [8]
    // Operation 8: the configured image object becomes the list's next image element (the
    // answer of placeImage); 4 for an object that is not one of this list's.
    virtual uint32_t attachImageObject(PtrOf<CBA_IBase> object);

    // [9]
    virtual void containsColorData(int32_t& flag) = 0;
    virtual void reserved10() { } // [10]

    // [11]
    // Operation 11: the graphics layer's pending path (kDlDrain when the path's memory was refused).
    virtual uint32_t addPath(const DlPath& path) = 0;

    // [12]
    virtual int errorDiffusionPossible() = 0;
    virtual void reserved13() { } // [13]
    virtual void reserved14() { } // [14]
    virtual void reserved15() { } // [15]

    // [16]
    virtual int32_t size() = 0;

    // [17]
    // The rasterizer's frame set-up, after it handed the list the frame (operation 94): the
    // list's own set-up result, which the rasterizer adds to its answer; 0 when ready.
    virtual uint32_t rasterSetupResult() { return 0; }

    // [18]
    virtual void contains1BitData(int32_t& flag) = 0;

    // [19]
    virtual int areaMappingPossible(DlInformation& info) = 0;

    // [20]
    virtual void setLineWidth(uint8_t width) = 0;

    // [21]
    virtual uint32_t mirror(int code) = 0;

    // [22]
    // Operation 22: a new image object, configured through its image interface; 0, or 2 when
    // none can be made.
    virtual uint32_t newImageObject(PtrOf<CBA_IBase>& out);

    // [23]
    virtual int compact() = 0;

    // [24]
    // Operation 24: an empty raster buffer for the next band: 0, or 4 when none can be made.
    virtual uint32_t createImageBuffer(PtrOf<IRasterBuffer>& out) = 0;

    // [25]
    virtual uint32_t undo() = 0;
    virtual void reserved26() { } // [26]
    virtual void reserved27() { } // [27]

    // [28]
    virtual uint32_t rotate(int quarterTurns) = 0;

    // [29]
    // Operation 29: the one-bit patterns of tile `index`, one per plane list (0 to 3); a number of
    // kDlColourPattern or more: that list's tile takes no one-bit pattern. False for an index
    // outside the lists.
    virtual bool halftonedTileIds(int32_t /*index*/, uint16_t (&/*ids*/)[4]) { return false; }

    // [30]
    virtual uint32_t scale(float x, float y, int lineWidthScaling) = 0;

    // [31]
    // Operation 31: a one-bit pattern by its id (the ids the table's entries give, below
    // kDlColourPattern). False when the id holds no one-bit pattern.
    virtual bool bilevelPatternHeader(uint16_t /*id*/, DlPatternBitmap& /*out*/) { return false; }

    // [32]
    // Operation 32: plane list 3 (see planeList0).
    virtual DlTile* planeList3() { return nullptr; }

    // [33]
    // Operation 33: 1 when black is generated per band: a four-plane frame is set up as a
    // three-plane one and its black plane made from the three after each band (with operation 57).
    virtual int blackPerBand() { return 0; }

    // [34]
    virtual uint32_t anisotropicScale(float x, float y, int quarterTurns) = 0;

    // [35]
    virtual void enable(int on) = 0;

    // [36]
    // Operation 36: 1 when the frame's element nodes are asked for at least 128 elements,
    // however few the list announces (operation 61).
    virtual int elementMinimum() { return 0; }

    // [37]
    // Operation 37: a byte pattern by its id. False when the id holds no byte pattern.
    virtual bool patternBitmap(uint16_t /*id*/, DlPatternBitmap& /*out*/) { return false; }

    // [38]
    // The prepared tiles of the frame's patterns, rewritten by each frame's set-up: plane lists 0
    // to 3 (the C, M, Y and K planes of one-bit outputs; list 3 also the one plane of grey) and the
    // mask list of the patterns' opaque pixels. Each list is an array of tile headers (null when the
    // list keeps none); the set-up writes a tile's width and height, at most kDlTileWidth x
    // kDlTileHeight, and its rows into its data.
    // Operation 38: plane list 0.
    virtual DlTile* planeList0() { return nullptr; }

    // [39]
    virtual void setFrameNumber(uint8_t counter) = 0;

    // [40]
    virtual void setResolution(int32_t x, int32_t y) = 0;

    // [41]
    // Operation 41: 1 when the list holds colour content that a four-plane frame without black
    // generated per band draws itself into its four planes (operation 111).
    virtual int holdsColourContent() { return 0; }

    // [42]
    // Operation 42: the number of tiles of plane list 3.
    virtual int32_t planeTileCount3() { return 0; }

    // [43]
    // The pattern table the rasterizer prepares a frame's fills from, entries in number order.
    // Operation 43: the number of entries.
    virtual int32_t patternCount() { return 0; }

    // [44]
    // Operations 44, 45 and 46: the number of tiles of plane lists 0, 1 and 2.
    virtual int32_t planeTileCount0() { return 0; }

    // [45]
    virtual int32_t planeTileCount1() { return 0; }

    // [46]
    virtual int32_t planeTileCount2() { return 0; }

    // [47]
    // Operation 47: the scaler's flag of the frame's byte patterns, the first word the front-ends
    // last forwarded under that number (0 when never given).
    virtual uint8_t patternScalingFlag()
    {
        DlOption flag;
        return lastOption(47, flag) ? uint8_t(flag.words[0]) : uint8_t(0);
    }

    // [48]
    // Operation 48: the transparent ink value of byte pattern `id` (0 when it holds none).
    virtual uint8_t patternTransparent(uint16_t id)
    {
        DlPatternBitmap b;
        return patternBitmap(id, b) ? b.transparent[0] : uint8_t(0);
    }

    // [49]
    virtual void markFinal(int on) = 0;

    // [50]
    // Operation 50: entry `index`'s tile in plane lists 0 to 3 and in the mask list.
    virtual bool patternTileIndexes(int32_t /*index*/, uint16_t (&/*tiles*/)[5]) { return false; }

    // [51]
    // Operation 51: entry `index`: the ids of its three component patterns, then its own id, or
    // kDlColourPattern for a three-component colour pattern (its components are its own planes,
    // all three under its id). Ids lie below kDlColourPattern whatever numbers the patterns were
    // defined under. False for an index outside the table.
    virtual bool patternEntry(int32_t /*index*/, uint16_t (&/*words*/)[4]) { return false; }

    // [52]
    // The tiles of continuous-tone outputs: byte patterns kept as bytes, rewritten by each frame's
    // set-up. An 8-bit tile holds its pattern's width x height bytes, a 24-bit tile three bytes a
    // pixel (R, G, B); the set-up writes width and height (the pattern's) and the bytes.
    // Operation 52: entry `index`'s tile in the 8-bit list (kDlColourPattern: none).
    virtual uint16_t contoneTileIndex(int32_t /*index*/) { return kDlColourPattern; }

    // [53]
    // Operation 53: entry `index`'s tile in the 24-bit list (kDlColourPattern: none).
    virtual uint16_t colourContoneTileIndex(int32_t /*index*/) { return kDlColourPattern; }
    // [54]
    // Operation 54: the device resolution (x, y) in dots per inch; 0, 0 when not known.
    virtual void deviceResolution(float& x, float& y) { x = y = 0; }

    // [55]
    // Operation 55: 1 when the frame's patterns are used at their own size, else 0: when the
    // factors the frame scales them by are 1 and 1. Those are the pair of operation 76 (1 and 1
    // when never given), each kept only at 0.5 or 2; in pattern mode 2 (operation 74) the first is
    // doubled (2 when not kept) when the horizontal device resolution (operation 54) is 600, the
    // second (kept at 0.75 too) when the vertical one is.
    virtual int patternsUnscaled()
    {
        DlOption factors;
        const bool given = lastOption(76, factors);
        const float a = given ? factors.values[0] : 1.0f, b = given ? factors.values[1] : 1.0f;
        float v = (a == 0.5f || a == 2.0f) ? a : 1.0f, h = (b == 0.5f || b == 2.0f) ? b : 1.0f;
        float x = 0, y = 0;
        deviceResolution(x, y);
        if (patternMode() == 2) {
            if (x == 600.0f)
                v = (a == 0.5f || a == 2.0f) ? 2 * a : 2.0f;
            if (y == 600.0f)
                h = (b == 0.5f || b == 2.0f || b == 0.75f) ? 2 * b : 2.0f;
        }
        return v == 1.0f && h == 1.0f ? 1 : 0;
    }

    // [56]
    virtual void setMaximumPlotLength(int32_t length) = 0;

    // [57]
    // Operation 57: 1 when the rasterizer makes the black plane after each band of a frame whose
    // black is generated per band (operation 33).
    virtual int generatesBlack() { return 0; }

    // [58]
    // Operation 58: the 8-bit tiles (null when the list keeps none).
    virtual DlTile* contoneTiles() { return nullptr; }

    // [59]
    // Operation 59: the smallest pen size the band's elements are drawn with (0: none).
    virtual uint16_t smallestPenSize() { return 0; }

    // [60]
    // Operation 60: plane list 1.
    virtual DlTile* planeList1() { return nullptr; }

    // [61]
    // Operation 61: the elements the rasterizer sets a frame up for. Vector elements and the graphics layer's paths
    // (outlines) and polygons (filled even-odd) count as elements of the rasterizer alike.
    virtual int32_t vectorPathCount() = 0;

    // [62]
    // Operation 62: the size of the pattern planes of a one-bit frame, in units of 8 bytes (0: the
    // frame needs none).
    virtual int32_t patternPlaneCount() { return 0; }

    // [63]
    // Operation 63: the clip rectangle (also written to `out`).
    virtual DlBox clipBox(DlBox& out) = 0;
    virtual void reserved64() { } // [64]

    // [65]
    virtual void setClip(const DlBox& box) = 0;

    // [66]
    virtual void setAllocator(DlAllocate allocate, DlFree free, int reserved) = 0;

    // [67]
    virtual void setPixelTranslationTable(const uint8_t* table) = 0;

    // [68]
    virtual void setColorMode(int32_t mode) = 0;

    // [69]
    virtual void setLineWidthFactor(float factor) = 0;

    // [70]
    virtual void setScaleFactors(float x, float y) = 0;

    // [71]
    // Operation 71: the pen-width map, a byte table whose first byte is its largest index (a pen
    // size up to it is drawn with the size the table gives); null when there is none.
    virtual const uint8_t* penWidthMap() { return nullptr; }

    // [72]
    virtual void setScalingMethod(uint8_t method) = 0;

    // [73]
    virtual uint32_t translate(int32_t x, int32_t y) = 0;

    // [74]
    // Operation 74: the frame's pattern mode, the first word the front-ends last forwarded under
    // that number (0 when never given).
    virtual int32_t patternMode()
    {
        DlOption mode;
        return lastOption(74, mode) ? int32_t(mode.words[0]) : 0;
    }
    virtual void reserved75() { } // [75]
    virtual void reserved76() { } // [76]

    // [77]
    // Operation 77: the 24-bit tiles (null when the list keeps none).
    virtual DlTile* colourContoneTiles() { return nullptr; }

    // [78]
    // Operation 78: kDlPatternScratchBytes of scratch memory for preparing a tile (null: none).
    virtual uint8_t* patternScratch() { return nullptr; }

    // [79]
    // The pixels along a line that have the physical length of one line (the pixels' resolution
    // over the lines'): 1 when the two resolutions are equal or not known.
    virtual float aspectRatio() { return 1.0f; }

    // [80]
    // The memory the list offers the rasterizer for a colourised (eight-bit) copy of a one-bit
    // image element, and its size in bytes: null and 0 when it offers none, and the images are
    // drawn as they are.
    virtual uint8_t* colourisedImage() { return nullptr; }

    // [81]
    virtual int64_t colourisedImageSize() { return 0; }

    // [82]
    // Sets aside `bytes` of the list's memory for that copy (0 gives up what was set aside).
    // False, with nothing set aside, when the memory is refused or bytes is negative.
    virtual bool reserveColourisedImage(int64_t bytes) { return bytes == 0; }
    virtual void reserved83() { } // [83]

    // [84]
    // Drawing: a filled box (both corners inside) of ink 0..255 in page coordinates. 0 or kDlDrain.
    virtual uint32_t addBox(const DlBox& box, uint8_t ink) = 0;

    // [85]
    // A fill pattern of one ink byte per pixel (components 1) or of three planes of ink bytes
    // C, M, Y one after the other (components 3), width x height pixels, under a number (numbers are
    // shared with the one-bit patterns; the last definition counts). Its pixels of the ink value
    // transparent[0] (components 1), or whose inks are the complements of the colour `transparent`
    // (components 3), leave the page as it is. 0 or kDlDrain; lists that keep no byte patterns
    // answer 0 and draw the number's fills as before.
    virtual uint32_t defineBytePattern(const uint8_t* /*pixels*/, uint16_t /*width*/, uint16_t /*height*/,
        int /*components*/, const uint8_t (&/*transparent*/)[3], uint16_t /*number*/)
    {
        return 0;
    }

    // [86]
    // The operations the graphics layers and front-ends forward by number (their slots are
    // reserved here), with their arguments; 0. Operation 64 asks for the
    // block allocator: words[0] is the address of a `const DlBlockAllocator*` and words[1] of a
    // `void*` (its user data), which a list with an allocator fills in.
    virtual uint32_t setOption(uint16_t number, const DlOption& args) = 0;

    // [87]
    // Operation 87: the mask list.
    virtual DlTile* maskList() { return nullptr; }

    // [88]
    // Operation 88: the transparent colour of colour pattern `id`; false when it holds none.
    virtual bool colourPatternTransparent(uint16_t id, uint8_t (&rgb)[3])
    {
        DlPatternBitmap b;
        if (!patternBitmap(id, b) || b.components != 3)
            return false;
        rgb[0] = b.transparent[0], rgb[1] = b.transparent[1], rgb[2] = b.transparent[2];
        return true;
    }
    virtual void reserved89() { } // [89]

    // [90]
    // False when the operation was never given.
    virtual bool lastOption(uint16_t number, DlOption& out) = 0;

    // [91]
    // Operation 91: plane list 2.
    virtual DlTile* planeList2() { return nullptr; }

    // [92]
    // A vector element for the rasterizer (kind 1 starts a contour; `fill` as for
    // DlVectorVisitor; outlines take the pen width in force). 0 or kDlDrain.
    virtual uint32_t addVectorPath(const DlPath& path, uint8_t fill) = 0;

    // [93]
    // What rendering the held vector elements takes: `frame` bytes and `perElement` for each
    // element. A set-up within `lent` bytes takes its memory elsewhere; a larger one takes it from
    // the display-list partition, once `held` bytes kept there for it are freed. An element that
    // would leave too little free for that answers kDlDrain (when the list holds one already), so
    // a page of more elements than its memory renders goes out in partial frames. perElement 0:
    // no such limit.
    virtual void setElementReserve(const DlElementReserve& /*reserve*/) { }

    // [94]
    // Operation 94: the rasterizer's frame as it is set up: the halftone set in use, the number of
    // level bitmaps per plane and the four planes' tables, the raster processor, a counted
    // reference to the colour converter and the monochrome conversion flag. 0 when taken.
    virtual uint32_t takeRasterSetup(const HalftoneSet* /*set*/, int32_t /*levelCount*/,
        const qz::raster::LevelBitmap* const (&/*levelTables*/)[4], RasterProcessor* /*processor*/,
        PtrOf<CBA_IBase> /*converter*/, uint8_t /*convertMonochrome*/)
    {
        return 0;
    }

    // [95]
    // Visits the vector elements in drawing order, numbered from 0.
    virtual void visitVectorPaths(DlVectorVisitor visit, void* context) = 0;

    // [96]
    // Operations 96 and 104: the rasterizer's frame set-up begins (96: the list makes its
    // elements ready to be read; 104: its pattern table), before it reads the device resolution
    // and the pattern mode.
    virtual void beginRasterFrame() { }

    // [97]
    // The same for the strip of lines first .. last: each visit answers the lines the element
    // may draw in, and a list may leave out of later strips the elements whose lines miss them
    // (their order among the others stays). Here every element is visited.
    virtual void visitVectorPathsInLines(DlStripVisitor visit, void* context, int32_t /*first*/, int32_t /*last*/)
    {
        struct Forward {
            DlStripVisitor visit;
            void* context;
        } forward { visit, context };
        visitVectorPaths(
            [](void* f, int32_t index, const int32_t* points, const int32_t* counts, int32_t contours, uint8_t fill,
                uint32_t pen, const DlStroke& stroke) {
                const auto* to = static_cast<Forward*>(f);
                to->visit(to->context, index, points, counts, contours, fill, pen, stroke);
            },
            &forward);
    }

    // [98]
    // A visit of the strips of one pass held apart from the list's own, so passes on several
    // threads read the list at once (each pass on one thread, the list not changed meanwhile).
    // Null when the list has none; made and dropped on the thread that builds the list, which
    // also works out what the visits read.
    virtual std::shared_ptr<DlVisitPass> newVisitPass() { return nullptr; }

    // [99]
    // visitVectorPathsInLines through `pass` (from newVisitPass; a list that makes passes visits
    // through them, here the list's own pass is taken).
    virtual void visitVectorPathsInLines(
        DlVisitPass* /*pass*/, DlStripVisitor visit, void* context, int32_t first, int32_t last)
    {
        visitVectorPathsInLines(visit, context, first, last);
    }

    // [100]
    // Bytes the list holds for strip visits beside its partition (the entries of its vector
    // elements as visited, their strokes, its own pass and the seed): what the frame's elements
    // need, given back when they are freed.
    virtual int64_t visitBytes() { return 0; }

    // [101]
    // The passes made from now on start from the lines `visit` answers for each element before
    // any strip: a pass visits an element first in the strip its lines reach. Set on the thread
    // that makes the passes; kept until the list changes.
    virtual void seedVisitPasses(DlStripVisitor /*visit*/, void* /*context*/) { }
    virtual void reserved102() { } // [102]

    // [103]
    // The same seed worked out on up to `threads` threads at once (the calling one among them):
    // `visit` is then called from several threads together, so it keeps nothing in `context`
    // that another call changes. The seed is the one a single thread makes.
    virtual void seedVisitPasses(DlStripVisitor visit, void* context, int /*threads*/)
    {
        seedVisitPasses(visit, context);
    }

    // [104]
    // Operation 104 (see beginRasterFrame).
    virtual void readyRasterPatterns() { }

    // [105]
    // A visit through `pass` of lines first .. last passed over, not drawn: an outline keeps
    // nothing from strip to strip but its lines, so one whose lines the pass's seed gave is left
    // out, as is a polygon that starts and ends in these lines.
    virtual void passOverLines(DlVisitPass* pass, DlStripVisitor visit, void* context, int32_t first, int32_t last)
    {
        visitVectorPathsInLines(pass, visit, context, first, last);
    }

    // [106]
    // Images: an image element of srcWidth x srcHeight source pixels on the destination
    // rectangle (x, y, width, height), then its bands as raster buffers. 0 or kDlDrain.
    virtual uint32_t placeImage(
        int32_t srcWidth, int32_t srcHeight, int32_t x, int32_t y, int32_t width, int32_t height)
        = 0;

    // [107]
    virtual uint32_t addImageBand(PtrOf<IRasterBuffer> band) = 0;

    // [108]
    // Operations 108 to 147: the graphics layer's state. Operation 108: the anchor point.
    virtual uint32_t setAnchor(float x, float y) = 0;
    virtual void reserved109() { } // [109]
    virtual void reserved110() { } // [110]

    // [111]
    // Operation 111 (see holdsColourContent): 1 tells the list that its colour goes into four
    // planes; its answer is added to the frame's set-up result.
    virtual uint32_t setFourPlaneColour(int /*on*/) { return 0; }
    virtual void reserved112() { } // [112]
    virtual void reserved113() { } // [113]

    // [114]
    // Operation 114: the pen's colour record.
    virtual uint32_t setPenColour(const uint8_t (&record)[12]) = 0;

    // [115]
    // Operations 115, 164 and 170: the band geometry of the rasterizer's frame: its first line,
    // its line count and the offset that takes the list's lines to the band's (minus the first).
    virtual void setBandFirstLine(int32_t /*line*/) { }
    virtual void reserved116() { } // [116]

    // [117]
    // Operation 117: the page rectangle.
    virtual uint32_t setPageRect(float x0, float y0, float x1, float y1) = 0;
    virtual void reserved118() { } // [118]

    // [119]
    // Operation 119: the size of the halftone threshold matrix.
    virtual uint32_t setHalftoneMatrixSize(uint16_t width, uint16_t height) = 0;

    // [120]
    // Visits the image bands in drawing order.
    virtual void visitImageBands(DlImageVisitor visit, void* context) = 0;
    virtual void reserved121() { } // [121]
    virtual void reserved122() { } // [122]

    // [123]
    // One line per element, in drawing order: "box x0,y0,x1,y1 ink", "path w=WX,WY c=R,G,B
    // M x,y D x,y ...", "polygon k=KIND c=R,G,B M x,y D x,y ..." or "pattern N WxH".
    virtual std::string elementText() = 0;
    virtual void reserved124() { } // [124]
    virtual void reserved125() { } // [125]

    // [126]
    // Union of the element boxes after the transformations, cut to the clip; x1 < x0 when empty.
    virtual DlBox boundingBox() = 0;

    // [127]
    virtual int32_t elementCount() = 0;
    virtual void reserved128() { } // [128]
    virtual void reserved129() { } // [129]
    virtual void reserved130() { } // [130]
    virtual void reserved131() { } // [131]

    // [132]
    // Readback: lines [firstLine, firstLine + lines) of the frame, line = x, pixel = y after the
    // transformations. 1-bit planes (ink sets the bit, bit 7 first) or 8-bit grey (ink 255 - value).
    virtual int renderStrip(
        uint8_t* plane, int32_t lineBytes, int32_t width, int32_t firstLine, int32_t lines, int bitsPerPixel)
        = 0;
    virtual void reserved133() { } // [133]
    virtual void reserved134() { } // [134]
    virtual void reserved135() { } // [135]

    // [136]
    // Operation 136: the rasterizer's memory callbacks and their user word, for what the list
    // needs of the frame's memory while it is rasterized.
    virtual void setRasterizerMemory(DlRasterAllocate /*allocate*/, DlRasterRelease /*release*/, void* /*userData*/) { }

    // [137]
    // Operation 137: the draw mode.
    virtual uint32_t setDrawMode(uint8_t mode) = 0;
    virtual void reserved138() { } // [138]
    virtual void reserved139() { } // [139]
    virtual void reserved140() { } // [140]
    virtual void reserved141() { } // [141]

    // [142]
    // Operation 142: whether the device matrix swaps the axes.
    virtual uint32_t setAxesSwapped(uint16_t swapped) = 0;
    virtual void reserved143() { } // [143]
    virtual void reserved144() { } // [144]
    virtual void reserved145() { } // [145]
    virtual void reserved146() { } // [146]

    // [147]
    // Operation 147: the pen width.
    virtual uint32_t setPenWidth(float x, float y) = 0;
    virtual void reserved148() { } // [148]
    virtual void reserved149() { } // [149]
    virtual void reserved150() { } // [150]
    virtual void reserved151() { } // [151]
    virtual void reserved152() { } // [152]
    virtual void reserved153() { } // [153]

    // [154]
    // The rasterizer's frame set-up. Operation 154: the rasterizer's bounds computer, which
    // works out the device boxes of scaled rasters and images (null: none; not owned); the list
    // asks it for the boxes of what it holds once the frame is set up. Operation 161: the scaling
    // mode the rasterizer sets the frame up with (after the computer has the frame's scaler). A
    // list keeps its scaling method itself (the link's, operation 72, which its image bands
    // carry).
    virtual void setBoundsComputer(IRasterBoundingBoxComputer* /*computer*/) { }

    // [155]
    // The rasterizer's queries for image elements. The current clip rectangle, also written to
    // `out`: first row (line) and first column inclusive, end row and end column exclusive (the
    // clip box's last line and pixel plus one, at most INT32_MAX).
    virtual DlBox clipRectangle(DlBox& out)
    {
        DlBox clip;
        clipBox(clip);
        out = DlBox { clip.x0, clip.y0, clip.x1 < INT32_MAX ? clip.x1 + 1 : INT32_MAX,
            clip.y1 < INT32_MAX ? clip.y1 + 1 : INT32_MAX };
        return out;
    }

    // [156]
    // The scaling method images are scaled with (the block scaler's method code; 1 when the
    // list keeps none).
    virtual uint8_t scalingMethod() { return 1; }

    // [157]
    // Operation 157: the rasterizer starts a frame (with 0).
    virtual void startRasterizing(int32_t /*value*/) { }
    virtual void reserved158() { } // [158]

    // [159]
    // The scaling flag the block scaler takes with the method (0xFF when the list keeps none).
    virtual uint8_t scalingFlag() { return 0xFF; }
    virtual void reserved160() { } // [160]

    // [161]
    // Operation 161 (see setBoundsComputer).
    virtual void setRasterScalingMode(int32_t /*mode*/) { }
    virtual void reserved162() { } // [162]
    virtual void reserved163() { } // [163]

    // [164]
    // Operation 164 (see setBandFirstLine).
    virtual void setBandLineCount(int32_t /*lines*/) { }
    virtual void reserved165() { } // [165]
    virtual void reserved166() { } // [166]
    virtual void reserved167() { } // [167]
    virtual void reserved168() { } // [168]

    // [169]
    // Operation 169: a 1-bit fill pattern (rows of width / 8 bytes, most significant bit first) under a number.
    // 0 or kDlDrain.
    virtual uint32_t definePattern(const uint8_t* rows, uint16_t width, uint16_t height, uint16_t number) = 0;

    // [170]
    // Operation 170 (see setBandFirstLine).
    virtual void setBandLineOffset(int32_t /*offset*/) { }

    // Past the numbered operations: the smallest and largest ratio of second to first factor of
    // the elements' own transform records (scale flag 1, a first factor above 1e-6), as a visit
    // would hand them now; false when there are none.
    virtual bool penRatios(float& /*smallest*/, float& /*largest*/) { return false; }

    // Past the numbered operations: the box of the points the vector elements draw as a visit
    // would hand them now (the contours too short to draw and the white paths left out, no pen
    // overhang), when the list can tell it without visiting them; false when it cannot.
    virtual bool vectorInkBox(DlBox& /*out*/) { return false; }

    // Past the numbered operations: the elements held handed to a list of their own (released
    // with DisplayListFactory::release), with what this list holds to draw them (transformations,
    // clip, options, pens, patterns), so that it renders them while this one goes on, as if
    // compacted, with the elements added next. Null (and nothing changed) when the list cannot.
    virtual IDisplayList* splitElements() { return nullptr; }

protected:
    ~IDisplayList() = default;
};

// The image interface over a list's image operations. The list's own one (`direct`) places the
// image as soon as its destination is set; an image object keeps what it is given until the list
// attaches it.
class DlImageObject final : public CBA_BaseComponent, public IDlImage {
public:
    // Answered only by these objects: a part found under it is a DlImageObject.
    static const CBA_UUID& objectId()
    {
        static const CBA_UUID id("5d612484-1c79-4373-8ff8-7704d1793e83");
        return id;
    }

    DlImageObject(IDisplayList& list, bool direct) : m_list(list), m_direct(direct)
    {
        RegisterInterface(IDlImage::iid(), static_cast<IDlImage*>(this), "IDlImage");
        RegisterInterface(objectId(), static_cast<CBA_BaseComponent*>(this), "DlImageObject");
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    uint32_t setSourceWidth(int32_t width) override { return m_sourceWidth = width, 0; }
    uint32_t setSourceHeight(int32_t height) override { return m_sourceHeight = height, 0; }
    uint32_t setDestination(int32_t x, int32_t y, int32_t width, int32_t height) override
    {
        m_destination[0] = x, m_destination[1] = y, m_destination[2] = width, m_destination[3] = height;
        return m_direct ? place() : 0;
    }
    uint32_t addBand(PtrOf<IRasterBuffer> band) override { return m_list.addImageBand(std::move(band)); }
    uint32_t place()
    {
        return m_list.placeImage(
            m_sourceWidth, m_sourceHeight, m_destination[0], m_destination[1], m_destination[2], m_destination[3]);
    }
    const IDisplayList& list() const { return m_list; }

private:
    ~DlImageObject() override = default;

    IDisplayList& m_list;
    bool m_direct;
    int32_t m_sourceWidth { 0 }, m_sourceHeight { 0 };
    int32_t m_destination[4] { 0, 0, 1, 1 };
};

inline int IDisplayList::queryInterface(const CBA_UUID& id, PtrOf<CBA_IBase>& out)
{
    out.release();
    if (!(id == IDlImage::iid()))
        return 2;
    auto* image = new (std::nothrow) DlImageObject(*this, true);
    if (!image)
        return 2;
    out.assign(static_cast<IDlImage*>(image));
    return 1;
}

inline uint32_t IDisplayList::newImageObject(PtrOf<CBA_IBase>& out)
{
    out.release();
    auto* image = new (std::nothrow) DlImageObject(*this, false);
    if (!image)
        return 2;
    out.assign(static_cast<IDlImage*>(image));
    return 0;
}

// The two points a dot is kept as: the dot and a point a quarter unit on along its line (the
// same point when the line has no length), which gives the dot its direction.
inline void dlDotPath(const float (&point)[2], const float (&segment)[4], float (&out)[2][2])
{
    const double dx = double(segment[2]) - segment[0], dy = double(segment[3]) - segment[1];
    const double length = std::sqrt(dx * dx + dy * dy);
    const bool along = length > 0 && std::isfinite(length);
    out[0][0] = point[0], out[0][1] = point[1];
    out[1][0] = along ? float(point[0] + 0.25 * dx / length) : point[0];
    out[1][1] = along ? float(point[1] + 0.25 * dy / length) : point[1];
}

inline uint32_t IDisplayList::addDot(const float (&point)[2], const float (&segment)[4])
{
    auto path = std::make_unique<DlPath>();
    float points[2][2];
    dlDotPath(point, segment, points);
    path->kinds[0] = 1, path->kinds[1] = 0;
    path->points[0][0] = points[0][0], path->points[0][1] = points[0][1];
    path->points[1][0] = points[1][0], path->points[1][1] = points[1][1];
    path->count = 2;
    return addPath(*path);
}

inline uint32_t IDisplayList::attachImageObject(PtrOf<CBA_IBase> object)
{
    PtrOf<CBA_IBase> part;
    if (!object || object->QueryInterface(DlImageObject::objectId(), part) != 1 || !part)
        return 4;
    auto* mine = static_cast<DlImageObject*>(static_cast<CBA_BaseComponent*>(part.raw()));
    if (&mine->list() != this)
        return 4;
    return mine->place();
}
