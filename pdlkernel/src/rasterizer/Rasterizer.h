#pragma once
// Renders a frame's vector elements strip by strip. Everything it needs for the frame (edge
// nodes, per-element state) comes from the memory the caller lends at `prepare`; a polygon
// taller than a strip keeps its edges for the following strips, so any strip height gives the
// same page as long as strips follow each other.
#include "rasterizer/EdgeFill.h"
#include "rasterizer/FrameArena.h"
#include "rasterizer/FrameColour.h"
#include "rasterizer/RasterOps.h"
#include "rasterizer/SegmentClip.h"
#include "rasterizer/SpanMask.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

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
};

class Rasterizer {
public:
    // Memory needed for `elements` elements and an edge reserve of `reserve`.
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

    FrameArena m_arena;
    EdgePool m_pool;
    const RasterElement* m_elements { nullptr };
    int32_t m_count { 0 };
    ElementState* m_state { nullptr };
    ClipRect m_clip;
    float m_aspect { 1.0f };
    PenTable m_penTable {};
    bool m_penStretched { false };
    FrameColour m_colour;
    int m_colourResult { 0 };
    SpanMask m_spanMask;
    RasterProcessor m_rasterProcessor;
};

// The rasterizer of a name: "QuorbRasterizer" (exactly) gives one, any other name none.
std::unique_ptr<Rasterizer> createRasterizer(std::string_view name);

} // namespace qz::raster
