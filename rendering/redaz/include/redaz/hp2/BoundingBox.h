#pragma once
// The sink of the analysis graphics layer: it keeps the device state that decides how far ink
// reaches (pen, line ends and joins, miter limit, clips) and grows one rectangle per page that
// encloses every inked device pixel. It renders nothing, stores nothing per item and never
// allocates.
#include <cstddef>
#include <cstdint>

#include "redaz/hp2/IntRect.h"
#include "redaz/hp2/RasterImageRecord.h"

namespace rip {

// What AddPolygons reads of the layer's polygon buffer: the polygons in order, each vertex
// already mapped through the buffer's matrix into float device pixels.
class IPolygonSource {
public:
    virtual ~IPolygonSource() = default;
    virtual std::size_t polygonCount() const = 0;
    virtual std::size_t vertexCount(std::size_t polygon) const = 0;
    virtual FloatPoint vertex(std::size_t polygon, std::size_t index) const = 0;
};

// One point of the layer's pending path; type 1 starts a sub-path, 0 continues it.
struct PathPoint {
    FloatPoint point;
    std::uint8_t type { 0 };
};

class BoundingBox {
public:
    BoundingBox();
    virtual ~BoundingBox() = default;

    // Every setter and add operation answers the status word 0.
    std::uint32_t SetPageArea(const FloatRect& r);
    std::uint32_t SetInputWindow(const FloatRect& r);
    std::uint32_t ResetInputWindow();
    std::uint32_t SetPlotClip(const FloatRect& r);
    std::uint32_t ResetPlotClip();
    std::uint32_t SetPenSize(float width, float height);
    std::uint32_t SetLineCap(std::uint32_t code);
    std::uint32_t SetLineJoin(std::uint32_t code);
    std::uint32_t SetMiterLimit(float limit);

    std::uint32_t AddDot(FloatPoint p);
    std::uint32_t AddPolygons(const IPolygonSource& polygons);
    std::uint32_t AddStroke(const PathPoint* points, std::size_t count);
    std::uint32_t AddImage(const RasterImageRecord& image);

    // The inked extent with exclusive right and bottom edges; the empty page gives
    // (2^30, 2^30, -2^30 + 1, -2^30 + 1).
    void GetBox(IntRect& r) const;
    // GetBox clipped to the page area (moved right when it starts left of 0); empty sentinel
    // without overlap.
    void GetClippedBox(IntRect& r) const;
    // Empties the box; margins and device state stay.
    void ResetBox() { m_box.makeEmpty(); }

    struct Margins {
        std::int32_t left { 0 };
        std::int32_t top { 0 };
        std::int32_t right { 0 };
        std::int32_t bottom { 0 };
        friend constexpr bool operator==(const Margins&, const Margins&) = default;
    };
    // State, for tests and traces.
    const IntRect& box() const { return m_box; }
    const Margins& margins() const { return m_margins; }
    const IntRect& drawClip() const { return m_drawClip; }
    std::uint16_t penWidth() const { return m_penWidth; }
    std::uint16_t penHeight() const { return m_penHeight; }

private:
    void recomputeClips();
    void penOverhang(std::int32_t& dx, std::int32_t& dy) const;
    void grow(const IntRect& item, std::int32_t dx, std::int32_t dy);
    bool addPolygonsFast(const IPolygonSource& polygons, IntRect& set) const;

    IntRect m_pageArea { 0, 0, 0, 0 };
    IntRect m_plotClip {};
    IntRect m_inputWindow { -524284, -524284, 524284, 524284 };
    IntRect m_windowClip {};
    std::uint16_t m_penWidth { 1 };
    std::uint16_t m_penHeight { 1 };
    std::uint16_t m_lineCap { 4 };
    std::uint16_t m_lineJoin { 6 };
    float m_miterLimit { 5.0f };
    IntRect m_drawClip { -524284, -524284, 524284, 524284 };
    IntRect m_box {};
    Margins m_margins {};
    // A reset window restricts nothing the box can hold: the frame is 300 m (7,086,614 pixels) on
    // both axes and grows with every frame advance, and a plot turned on it lies at its far side.
    std::int32_t m_windowResetHalfSize { 1073741824 };
    IntRect m_reportArea { 0, 0, 0, 0 };
    std::int32_t m_pageShift { 0 };
};

} // namespace rip
