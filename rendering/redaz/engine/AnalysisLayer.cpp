/*
 * Feeds plotter drawing calls through the kernel's graphics layer and turns what comes out into
 * growth of a bounding box. AnalysisLayer receives the calls in plotter units and passes them to
 * m_vurn, whose finished paths, polygons and options arrive at BoxDisplayList and from there at
 * the shared BoundingBox. Most drawing methods return nothing, so their statuses gather in
 * m_status until take() reads and clears them. Methods that leave ink also clear the nothing-drawn
 * flag, which the engine later reads to tell a blank page from an inked one.
 */
#include "engine/AnalysisLayer.h"

#include "frontends/hp2/HPLabelRecords.h"
#include "frontends/hp2/HPLineType.h"
#include "framework/TokenBuffer.h"
#include "graphics/LineTypeState.h"

#include <algorithm>
#include <cstdlib>

namespace rip {

namespace {

// The polygon store on the heap: grown by 1,024 vertices at a time up to the layer's limit, the
// old contents kept; when it cannot grow the buffer reports itself full.
uint32_t GrowPolygonStore(void*, GrowableBuffer& d)
{
    // A request beyond the limit is cut to it, so the store can still grow once to exactly 927,500
    // bytes, room for 17,500 vertices of 53 bytes. The next request finds size equal to current
    // and is refused.
    const int32_t size = std::min(d.requested, AnalysisLayer::kPolygonStoreLimit);
    if (size <= d.current)
        return 1;
    // When realloc fails the old block stays valid, and d is left untouched so that it still
    // describes that block.
    void* block = std::realloc(d.buffer, static_cast<std::size_t>(size));
    if (!block)
        return 1;
    d.buffer = block;
    d.current = size;
    return 0;
}

uint32_t ReleasePolygonStore(void*, void* block)
{
    std::free(block);
    return 0;
}

// The polygon set of one fill, read by the box: sub-paths start at kind 1.
class DevicePolygons final : public IPolygonSource {
public:
    // Points and starts are referred to, not copied, so an object of this class must not outlive
    // the call it is made for.
    DevicePolygons(const float (*points)[2], const std::vector<std::size_t>& starts, std::size_t count)
        : m_points(points)
        , m_starts(starts)
        , m_count(count)
    {
    }
    std::size_t polygonCount() const override { return m_starts.size(); }
    std::size_t vertexCount(std::size_t p) const override
    {
        // A polygon ends where the next one starts, and the last ends at the total count: starts
        // {0, 4} with 7 points give 4 and 3 vertices.
        const std::size_t end = p + 1 < m_starts.size() ? m_starts[p + 1] : m_count;
        return end - m_starts[p];
    }
    FloatPoint vertex(std::size_t p, std::size_t i) const override
    {
        const float* v = m_points[m_starts[p] + i];
        return { v[0], v[1] };
    }

private:
    const float (*m_points)[2];
    const std::vector<std::size_t>& m_starts;
    std::size_t m_count;
};

} // namespace

BoxDisplayList::BoxDisplayList(BoundingBox& box)
    : m_box(box)
{
    m_starts.reserve(64);
}

uint32_t BoxDisplayList::setPageArea(const FloatRect& r)
{
    m_pageRect = r;
    return m_box.SetPageArea(r);
}

uint32_t BoxDisplayList::addPath(const DlPath& path)
{
    // m_points has 1024 entries, so no more than that are copied from one path.
    const std::size_t n = std::min<std::size_t>(path.count, 1024);
    for (std::size_t i = 0; i < n; ++i)
        m_points[i] = { { path.points[i][0], path.points[i][1] }, path.kinds[i] };
    return m_box.AddStroke(m_points, n);
}

uint32_t BoxDisplayList::fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count)
{
    if (count <= 0)
        return 0;
    // clear() keeps the vector's capacity, so repeated fills seldom allocate.
    m_starts.clear();
    // The first point opens a polygon whatever its kind. Kinds {1, 2, 2, 1, 2} give starts {0, 3}.
    for (int32_t i = 0; i < count; ++i)
        if (i == 0 || kinds[i] == 1)
            m_starts.push_back(static_cast<std::size_t>(i));
    return m_box.AddPolygons(DevicePolygons(points, m_starts, static_cast<std::size_t>(count)));
}

uint32_t BoxDisplayList::setOption(uint16_t number, const DlOption& args)
{
    // Integer options are read from words and measured ones from values. A number not listed here
    // is accepted with 0 and leaves the box unchanged.
    switch (number) {
    case 112:
        return m_box.SetLineCap(static_cast<std::uint32_t>(args.words[0]));
    case 128:
        return m_box.SetLineJoin(static_cast<std::uint32_t>(args.words[0]));
    case 138:
        return m_box.SetMiterLimit(args.values[0]);
    case 162:
        return m_box.SetInputWindow({ args.values[0], args.values[1], args.values[2], args.values[3] });
    case 178:
        return m_box.ResetInputWindow();
    default:
        return 0;
    }
}

// The initialisers depend on the declaration order in the class: m_vurn is given the address of
// m_list, so m_list must be declared before it.
AnalysisLayer::AnalysisLayer(BoundingBox& box)
    : m_box(box)
    , m_list(box)
    , m_vurn(&m_list, PtrOf<IMemoryManager>(), nullptr, PolygonStorage { nullptr, GrowPolygonStore, ReleasePolygonStore })
    , m_pens(kPens)
{
    // The box needs only the extent of a hatch.
    m_vurn.setExtentOnly(true);
    reset();
}

uint32_t AnalysisLayer::reset()
{
    uint32_t r = m_vurn.initialise();
    // Each pen gets the default width before pen 0 is selected below, so the graphics layer starts
    // from the fresh value.
    for (PenState& p : m_pens)
        p.width = 0.35f;
    m_pen = 0;
    r |= m_vurn.setPen(&m_pens[0], 0);
    r |= m_vurn.setScalingPoint1({ m_pixelMm, m_pixelMm });
    // Solid lines until a line type is given.
    m_vurn.resetAttributeRecord();
    r |= setPageArea({ 0, 0, 14000, 9952 });
    m_nothingDrawn = true;
    return r;
}

uint32_t AnalysisLayer::take()
{
    // The figures' steps have all run (runDeferred), so no automate is left pending.
    const uint32_t s = m_status & ~(deferred::kPending | deferred::kFinished);
    // Reading also clears, so a status is reported once and is not charged to a later command.
    m_status = 0;
    return s;
}

// Through the graphics layer, which hands it to the box and keeps it as the area its fills reach.
uint32_t AnalysisLayer::setPageArea(const FloatRect& r) { return m_vurn.setRect(r.x0, r.y0, r.x1, r.y1); }

uint32_t AnalysisLayer::setPlotClip(const FloatRect& r) { return m_vurn.flushPath() | m_box.SetPlotClip(r); }

uint32_t AnalysisLayer::resetPlotClip() { return m_vurn.flushPath() | m_box.ResetPlotClip(); }

uint32_t AnalysisLayer::resetInputWindow() { return m_vurn.flushPath() | m_box.ResetInputWindow(); }

uint32_t AnalysisLayer::drawImage(const RasterImageRecord& image)
{
    // The raster counts as drawn before its pixels are looked at, so even a blank image makes the
    // page non-empty.
    drawn();
    return m_vurn.flushPath() | m_box.AddImage(image);
}

void AnalysisLayer::setPlotterMatrix(const float (&m)[6])
{
    // Device x follows plotter x, device y plotter y.
    AffinMatrix a;
    // The incoming array holds the four factors first and the two offsets last; set() is given
    // them row by row, x = m0, m1, m4 and y = m2, m3, m5.
    a.set(m[0], m[1], m[4], m[2], m[3], m[5]);
    m_status |= m_vurn.setDeviceMatrix(a) | m_vurn.setPhysicalMatrix(a);
}

void AnalysisLayer::setPixelSize(float x, float y, float zoomX, float zoomY)
{
    // A size of zero or less keeps the last good m_pixelMm, which lineType() uses for its pattern
    // lengths.
    if (x > 0)
        m_pixelMm = x;
    m_status |= m_vurn.setScalingPoint1({ x, y }) | m_vurn.setScalingPoint2({ zoomX, zoomY });
}

void AnalysisLayer::lineTo(float x, float y)
{
    drawn();
    m_status |= m_vurn.lineTo({ x, y });
}

void AnalysisLayer::circle(float cx, float cy, float radius, float chord)
{
    drawn();
    m_status |= m_vurn.moveTo({ cx, cy }) | m_vurn.circle(radius, chord) | m_vurn.runDeferred();
}

void AnalysisLayer::arc(float cx, float cy, float sweep, float chord, float endX, float endY)
{
    drawn();
    // An arc draws even if the pen was up, so the pen is lowered first; arcThrough() does the
    // same.
    m_vurn.lowerPen();
    m_status |= m_vurn.arc({ cx, cy }, sweep, chord) | m_vurn.runDeferred() | m_vurn.moveTo({ endX, endY });
}

void AnalysisLayer::arcThrough(float mx, float my, float ex, float ey, float chord)
{
    drawn();
    m_vurn.lowerPen();
    m_status |= m_vurn.arcThreePoint({ mx, my }, { ex, ey }, chord) | m_vurn.runDeferred() | m_vurn.moveTo({ ex, ey });
}

void AnalysisLayer::wedge(float radius, float start, float sweep, float chord, bool filled)
{
    drawn();
    // The centre is the pen position on entry. It is saved before the figure is drawn because the
    // pen has to return there.
    const ::FloatPoint centre = m_vurn.userPoint();
    m_status |= (filled ? m_vurn.fillWedge(radius, start, sweep, chord) : m_vurn.edgeWedge(radius, start, sweep, chord))
        | m_vurn.runDeferred() | m_vurn.moveTo(centre);
}

void AnalysisLayer::polygonMode(int mode)
{
    // 0 opens the polygon, 1 closes the current sub-polygon, and other values end the polygon.
    if (mode == 0)
        m_status |= m_vurn.enterPolygonMode();
    else if (mode == 1)
        m_status |= m_vurn.closeSubpolygon();
    else
        m_status |= m_vurn.exitPolygonMode();
}

void AnalysisLayer::edgePolygon()
{
    drawn();
    m_status |= m_vurn.edgePolygon() | m_vurn.runDeferred();
}

void AnalysisLayer::fillPolygon(int)
{
    drawn();
    m_status |= m_vurn.fillPolygon() | m_vurn.runDeferred();
}

void AnalysisLayer::curve(float x1, float y1, float x2, float y2, float x3, float y3)
{
    drawn();
    m_status |= m_vurn.curve({ x1, y1 }, { x2, y2 }, { x3, y3 });
}

void AnalysisLayer::rectangle(float x0, float y0, float x1, float y1, bool filled)
{
    drawn();
    // The pen must stand on the first corner before the figure is drawn, since the rectangle calls
    // take only the opposite corner.
    m_status |= m_vurn.moveTo({ x0, y0 });
    m_status |= filled ? m_vurn.fillRectangle({ x1, y1 }) : m_vurn.edgeRectangle({ x1, y1 });
    m_status |= m_vurn.runDeferred() | m_vurn.moveTo({ x0, y0 });
}

void AnalysisLayer::fillType(int type, float spacing, float angle)
{
    FillRecord r;
    r.type = type;
    // Both hatch directions get the same spacing and angle, so a cross hatch needs no extra
    // arguments.
    r.spacing = r.crossSpacing = spacing;
    r.angle = r.crossAngle = angle;
    m_status |= m_vurn.setFillTypeRecord(r);
}

void AnalysisLayer::selectPen(int pen)
{
    // Pen numbers wrap round the table: with 1000 pens, 1003 selects pen 3.
    m_pen = static_cast<std::size_t>(pen) % m_pens.size();
    m_status |= m_vurn.setPen(&m_pens[m_pen], static_cast<uint16_t>(m_pen));
}

void AnalysisLayer::penWidth(int pen, float width)
{
    // A negative number means every pen.
    if (pen < 0) {
        for (PenState& p : m_pens)
            p.width = width;
    } else {
        m_pens[static_cast<std::size_t>(pen) % m_pens.size()].width = width;
    }
    // The selected pen is handed over again even when another one changed, which covers the
    // negative case without a test.
    m_status |= m_vurn.setPen(&m_pens[m_pen], static_cast<uint16_t>(m_pen));
}

void AnalysisLayer::penColour(int pen, uint8_t red, uint8_t green, uint8_t blue)
{
    // Only white matters: a white pen in drawing mode 2 or 6 leaves no ink.
    PenState& p = m_pens[static_cast<std::size_t>(pen) % m_pens.size()];
    p.colorModel = 0;
    p.color[0] = red, p.color[1] = green, p.color[2] = blue;
    // Only a change to the selected pen has to be passed on now; another pen's colour is passed
    // when that pen is selected.
    if (&p == &m_pens[m_pen])
        m_status |= m_vurn.setPen(&p, static_cast<uint16_t>(m_pen));
}

void AnalysisLayer::lineType(int type, float length, const float* elements, int count)
{
    LineTypeState state;
    // The result is remembered because labels and symbols switch the pattern off for their strokes
    // and need to know whether to bring it back.
    m_patterned = hpLineTypeState(type, length, elements, count, m_pixelMm, state);
    if (m_patterned)
        m_vurn.setAttributeRecord(state);
    else
        m_vurn.resetAttributeRecord();
}

void AnalysisLayer::setFont(const HPFontRecord& f)
{
    // While held, the new font is dropped, not kept for later.
    if (m_labelHeld)
        return;
    m_labels.setFont(hpFontRecord(f));
}

void AnalysisLayer::setLabelLayout(const HPLabelLayout& l)
{
    if (m_labelHeld)
        return;
    m_labels.setLabelLayout(hpLabelLayout(l));
}

uint32_t AnalysisLayer::drawLabel(const char* text, size_t size)
{
    TokenBuffer t;
    bool glyphs = false;
    // The cast makes bytes above 0x7F count as glyphs where char is signed. A label of spaces and
    // line feeds leaves the page blank.
    for (size_t i = 0; i < size; ++i) {
        t.push(text[i]);
        // Spaces and control codes only move the pen.
        glyphs = glyphs || static_cast<unsigned char>(text[i]) > ' ';
    }
    if (glyphs)
        drawn();
    // Label strokes are solid whatever the line type.
    if (m_patterned)
        m_vurn.resetAttributeRecord();
    const uint32_t r = m_labels.drawLabel(m_sink, t);
    if (m_patterned)
        m_vurn.ensureAttributeSet();
    // Bits 0x300 go back to the caller and the rest join the gathered statuses: 0x304 adds 4 to
    // m_status and returns 0x300.
    m_status |= r & ~0x300u;
    return r & 0x300u;
}

void AnalysisLayer::saveLabelStart()
{
    // Two carriage-return points are kept, one in the graphics layer and one in the label
    // renderer, and both must be set from the same pen position.
    m_vurn.saveCurrentPoint();
    m_labels.saveCurrentPoint(m_sink);
}

uint32_t AnalysisLayer::drawSymbol(uint8_t first, uint8_t second)
{
    drawn();
    // Symbol strokes are solid whatever the line type.
    if (m_patterned)
        m_vurn.resetAttributeRecord();
    const uint32_t r = m_labels.drawSymbol(m_sink, first, second);
    if (m_patterned)
        m_vurn.ensureAttributeSet();
    m_status |= r & ~0x300u;
    return r & 0x300u;
}

void AnalysisLayer::clipWindow(bool on, float x0, float y0, float x1, float y1)
{
    // The engine holds the clip window while it runs a rotation; changes made meanwhile are
    // discarded.
    if (m_clipHeld)
        return;
    m_status |= on ? m_vurn.setTransformedRect(x0, y0, x1, y1) : m_vurn.clearTransformedRect();
}

void AnalysisLayer::lineAttributes(int end, int join, float miterLimit)
{
    m_status |= m_vurn.setDlOption112(end) | m_vurn.setDlOption128(join) | m_vurn.setMiterLimit(miterLimit);
}

void AnalysisLayer::drawMode(int mode, int) { m_status |= m_vurn.setDrawMode(static_cast<uint8_t>(mode)); }

void AnalysisLayer::currentPoint(float& x, float& y)
{
    // The point is in the user coordinates of the drawing calls; devicePoint() gives the one in
    // pixels.
    x = m_vurn.userPoint().x;
    y = m_vurn.userPoint().y;
}

} // namespace rip
