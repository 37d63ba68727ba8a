#pragma once
// The analysis graphics layer: the kernel's graphics layer (`Vurn`) with a bounding box where the
// kernel has its display list. The kernel's HP-GL/2 handlers draw through the HP2Graphics seam in
// plotter units; this layer passes them on to `Vurn`, which flattens, dashes and fills as in the
// kernel and hands finished paths, polygons and device state to `BoxDisplayList`, which grows
// the box. Colours, drawing modes, patterns and pixels go nowhere.
#include "frontends/fonts/LabelRenderer.h"
#include "frontends/fonts/VurnLabelSink.h"
#include "frontends/hp2/HPNoLabelGraphics.h"
#include "graphics/Vurn.h"
#include "redaz/hp2/BoundingBox.h"

#include <cstdint>
#include <vector>

struct DlImageBand;

namespace rip {

// The display list of the analysis: every drawing operation becomes a bounding-box call; the
// rest answers 0.
class BoxDisplayList final : public IDisplayList {
public:
    explicit BoxDisplayList(BoundingBox& box);
    ~BoxDisplayList() = default;

    FloatRect pageRect() const { return m_pageRect; }
    uint32_t setPageArea(const FloatRect& r);

    uint32_t addPath(const DlPath& path) override;
    uint32_t setPenWidth(float x, float y) override { return m_box.SetPenSize(x, y); }
    uint32_t fillPolygon(const float (*points)[2], const uint8_t* kinds, int32_t count) override;
    uint32_t setOption(uint16_t number, const DlOption& args) override;
    uint32_t setPageRect(float x0, float y0, float x1, float y1) override { return setPageArea({ x0, y0, x1, y1 }); }

    // Nothing else reaches the box.
    void resetTransformations() override { }
    int hasRasterContent() override { return 0; }
    int hasOverflowed() override { return 0; }
    int autoShiftBox(const DlBox&) override { return 0; }
    int information(DlInformation&) override { return 0; }
    void containsColorData(int32_t& flag) override { flag = 0; }
    int errorDiffusionPossible() override { return 0; }
    DlBox clipBox(DlBox& out) override { return out; }
    int32_t size() override { return 0; }
    void contains1BitData(int32_t& flag) override { flag = 0; }
    int areaMappingPossible(DlInformation&) override { return 0; }
    void setLineWidth(uint8_t) override { }
    uint32_t mirror(int) override { return 0; }
    int compact() override { return 0; }
    uint32_t undo() override { return 0; }
    uint32_t rotate(int) override { return 0; }
    uint32_t scale(float, float, int) override { return 0; }
    uint32_t anisotropicScale(float, float, int) override { return 0; }
    void enable(int) override { }
    void setFrameNumber(uint8_t) override { }
    void setResolution(int32_t, int32_t) override { }
    void markFinal(int) override { }
    void setMaximumPlotLength(int32_t) override { }
    void setClip(const DlBox&) override { }
    void setAllocator(DlAllocate, DlFree, int) override { }
    void setPixelTranslationTable(const uint8_t*) override { }
    void setColorMode(int32_t) override { }
    void setLineWidthFactor(float) override { }
    void setScaleFactors(float, float) override { }
    void setScalingMethod(uint8_t) override { }
    uint32_t translate(int32_t, int32_t) override { return 0; }
    uint32_t addBox(const DlBox&, uint8_t) override { return 0; }
    uint32_t setPenColour(const uint8_t (&)[12]) override { return 0; }
    uint32_t setDrawMode(uint8_t) override { return 0; }
    uint32_t setAnchor(float, float) override { return 0; }
    uint32_t setHalftoneMatrixSize(uint16_t, uint16_t) override { return 0; }
    uint32_t setAxesSwapped(uint16_t) override { return 0; }
    uint32_t definePattern(const uint8_t*, uint16_t, uint16_t, uint16_t) override { return 0; }
    bool lastOption(uint16_t, DlOption&) override { return false; }
    uint32_t addVectorPath(const DlPath&, uint8_t) override { return 0; }
    int32_t vectorPathCount() override { return 0; }
    void visitVectorPaths(DlVectorVisitor, void*) override { }
    uint32_t placeImage(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) override { return 0; }
    uint32_t createImageBuffer(PtrOf<IRasterBuffer>&) override { return 4; }
    uint32_t addImageBand(PtrOf<IRasterBuffer>) override { return 0; }
    // No image bands are kept, so none are visited.
    void visitImageBands(DlImageVisitor, void*) override { }
    std::string elementText() override { return {}; }
    DlBox boundingBox() override { return {}; }
    int32_t elementCount() override { return 0; }
    int renderStrip(uint8_t*, int32_t, int32_t, int32_t, int32_t, int) override { return 0; }

private:
    BoundingBox& m_box;
    FloatRect m_pageRect {};
    PathPoint m_points[1024];
    std::vector<std::size_t> m_starts;
};

class AnalysisLayer final : public HPNoLabelGraphics {
public:
    static constexpr int kPens = 1000;
    // The polygon store of the layer is limited to this many bytes (53 per vertex).
    static constexpr int32_t kPolygonStoreLimit = 927500;

    explicit AnalysisLayer(BoundingBox& box);
    ~AnalysisLayer() = default;
    AnalysisLayer(const AnalysisLayer&) = delete;
    AnalysisLayer& operator=(const AnalysisLayer&) = delete;

    // Defaults of the layer: default page area, nothing drawn.
    uint32_t reset();
    // The statuses gathered since the last call.
    uint32_t take();
    uint32_t flushPath() { return m_vurn.flushPath(); }
    bool nothingDrawn() const { return m_nothingDrawn; }
    void setNothingDrawn(bool value) { m_nothingDrawn = value; }

    // Device state set by the engine (device pixels); each flushes the pending path first.
    uint32_t setPageArea(const FloatRect& r);
    uint32_t setPlotClip(const FloatRect& r);
    // No plot size: nothing clips but the input window.
    uint32_t resetPlotClip();
    uint32_t resetInputWindow();
    FloatRect pageRect() const { return m_list.pageRect(); }
    ::FloatPoint devicePoint() const { return m_vurn.devicePoint(); }
    // A raster block: its rectangle counts as ink whatever its pixels.
    uint32_t drawImage(const RasterImageRecord& image);
    // The inked extent as drawn, and cut to the page area.
    void getInkBox(IntRect& r) const { m_box.GetBox(r); }
    void getClippedInkBox(IntRect& r) const { m_box.GetClippedBox(r); }
    void resetInkBox() { m_box.ResetBox(); }
    Vurn& vurn() { return m_vurn; }
    // While held, clip-window changes do not reach the box.
    void holdClipWindow(bool hold) { m_clipHeld = hold; }
    // While held, the font and label layout keep what they have (the label commands that the
    // analysis only checks).
    void holdLabelState(bool hold) { m_labelHeld = hold; }

    // HP2Graphics.
    void setPlotterMatrix(const float (&m)[6]) override;
    void setPixelSize(float x, float y, float zoomX, float zoomY) override;
    void moveTo(float x, float y) override { m_status |= m_vurn.moveTo({ x, y }); }
    void lineTo(float x, float y) override;
    void circle(float cx, float cy, float radius, float chord) override;
    void arc(float cx, float cy, float sweep, float chord, float endX, float endY) override;
    void arcThrough(float mx, float my, float ex, float ey, float chord) override;
    void wedge(float radius, float start, float sweep, float chord, bool filled) override;
    void polygonMode(int mode) override;
    void edgePolygon() override;
    void fillPolygon(int rule) override;
    void curve(float x1, float y1, float x2, float y2, float x3, float y3) override;
    void rectangle(float x0, float y0, float x1, float y1, bool filled) override;
    void fillType(int type, float spacing, float angle) override;
    void selectPen(int pen) override;
    void penWidth(int pen, float width) override;
    void penColour(int pen, uint8_t red, uint8_t green, uint8_t blue) override;
    void lineType(int type, float length, const float* elements, int count) override;
    void pageAdvance() override { m_status |= m_vurn.flushPath(); }
    void clipWindow(bool on, float x0, float y0, float x1, float y1) override;
    void lineAttributes(int end, int join, float miterLimit) override;
    void drawMode(int mode, int operation) override;
    // Labels in the stroke fonts: their strokes reach the box as paths, drawn with the font's
    // stroke weight (the pen's width for weight 0), and the pen is selected again after them. The
    // engine accepts LB without drawing; CP's carriage return and line feed come through here.
    // The symbols of SM are drawn in the font the defaults give.
    void setFont(const HPFontRecord& font) override;
    void setLabelLayout(const HPLabelLayout& layout) override;
    uint32_t drawLabel(const char* text, size_t size) override;
    uint32_t drawSymbol(uint8_t first, uint8_t second) override;
    // The carriage-return point of the label's lines: the pen position now, or moved by a vector
    // (plotter units).
    void saveLabelStart() override;
    void moveLabelStart(float dx, float dy) override { m_labels.offsetCrPoint(m_sink, { dx, dy }); }
    void moveRelative(float dx, float dy) override { m_status |= m_vurn.moveRelative({ dx, dy }); }
    void currentPoint(float& x, float& y) override;

private:
    void drawn() { m_nothingDrawn = false; }

    BoundingBox& m_box;
    BoxDisplayList m_list;
    Vurn m_vurn;
    std::vector<PenState> m_pens;
    std::size_t m_pen { 0 };
    uint32_t m_status { 0 };
    bool m_nothingDrawn { true };
    bool m_clipHeld { false };
    bool m_labelHeld { false };
    bool m_patterned { false };
    LabelRenderer m_labels;
    VurnLabelSink m_sink { m_vurn };
    float m_pixelMm { 25.4f / 600 };
};

} // namespace rip
