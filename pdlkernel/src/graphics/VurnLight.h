#pragma once
// The drawing surface of the front-ends: current point, pen, user and device matrices, the
// pending path of at most 1,024 points sent to the display list, line types, and the drain of a
// full display list through the front-end automate.
#include "displaylist/IDisplayList.h"
#include "graphics/DeferredAutomates.h"
#include "graphics/LineTypeState.h"
#include "graphics/RasterProcessor.h"

#include "framework/IMemoryManager.h"

class QuorbAutomate;

struct PenState {
    float width { 0.35f };
    int32_t colorModel { 1 };
    uint8_t color[4] { 255, 0, 0, 0 };
    uint32_t colorExtra { 0 };

    void getColor(uint8_t (&record)[12]) const;
    void setWidth(float w) { width = w; }
    // Three colour components; the fourth byte stays.
    void setColor(uint8_t c0, uint8_t c1, uint8_t c2) { color[0] = c0, color[1] = c1, color[2] = c2; }
};

// The label state the stroke fonts read (their glyph tables and drawing come with the fonts).
struct FontRecord {
    int32_t typeface { 48 };
    int32_t characterSet { 0 };
    float cell[4] { 3.5875707f, 0, 0, 5.1571326f }; // width vector, height vector
    float strokeWidth { 0 };
    int32_t kind { 0 };
};

struct LabelLayout {
    int32_t proportional { 0 };
    int32_t lineFeedDirection { -1 };
    int32_t transparentData { 0 };
    float matrix[4] { 3.5875707f, 0, 0, 5.1571326f };
    float advanceUnit { 0 };
    float lineSpacing { 0 };
};

class VurnLight : public DeferredTarget {
public:
    static constexpr uint32_t kNotDrained = 4;

    VurnLight(IDisplayList* displayList, PtrOf<IMemoryManager> memoryManager, QuorbAutomate* automate);
    virtual ~VurnLight() = default;
    VurnLight(const VurnLight&) = delete;
    VurnLight& operator=(const VurnLight&) = delete;

    virtual uint32_t reset();
    virtual uint32_t resendState();
    virtual uint32_t setPen(PenState* pen, uint16_t number);
    virtual uint32_t drawToCurrentPoint() { return lineTo(m_userPoint); }
    virtual uint32_t polygonPenUp() { return 0; }
    virtual uint32_t moveTo(const FloatPoint& user);
    uint32_t lineTo(const FloatPoint& user) override;

    uint32_t attachDisplayList(IDisplayList* list);
    uint32_t flushPath();
    uint32_t plot(const FloatPoint& p);
    uint32_t liftPen() { return m_penUp = 1, 0; }
    uint32_t lowerPen() { return m_penUp = 0, 0; }
    uint32_t setPhysicalMatrix(const AffinMatrix& m);
    uint32_t setDeviceMatrix(const AffinMatrix& m);
    const AffinMatrix& deviceMatrix() const { return m_deviceMatrix; }
    uint32_t setScalingPoint1(const FloatPoint& p);
    uint32_t setScalingPoint2(const FloatPoint& p);
    uint32_t setWidthScaleMode(int32_t mode);
    uint32_t moveToDevice(const FloatPoint& device) override;
    uint32_t lineToDevice(const FloatPoint& device);
    uint32_t addSegment(const FloatSegment& s);
    uint32_t lineToDevicePatterned(const FloatPoint& device) { return patterned(device, false); }
    uint32_t lineToDeviceContinuing(const FloatPoint& device) override { return patterned(device, true); }
    uint32_t moveToDeviceRestartingPattern(const FloatPoint& device, const FloatPoint& phase, bool odd, bool forward) override;
    // The page rectangle, once one is set.
    bool deviceClip(float (&rect)[4]) const override;
    // For a display list that only measures: solid hatch lines are then drawn only where they
    // can bound the fill's extent.
    void setExtentOnly(bool value) { m_extentOnly = value; }
    bool extentOnly() const override { return m_extentOnly && m_lineType.mode == 0; }
    // Relative and physical moves and draws (label strokes, tick marks, relative plotting).
    uint32_t moveToRelative(const FloatPoint& p);
    uint32_t lineToRelative(const FloatPoint& p);
    uint32_t moveToOffset(const FloatPoint& p) { return moveTo({ m_userPoint.x + p.x, m_userPoint.y + p.y }); }
    uint32_t moveToPhysical(const FloatPoint& p);
    uint32_t moveByDevice(const FloatPoint& v);
    uint32_t lineByDevice(const FloatPoint& v);
    uint32_t moveRelative(const FloatPoint& v);
    uint32_t drawRelative(const FloatPoint& v);
    uint32_t moveToDevicePoint(const FloatPoint& device);
    // A tick: a move to c - a and a draw to c + b about the current point c (device vectors).
    uint32_t drawOffsetSegment(const FloatPoint& a, const FloatPoint& b);
    void syncUserPoint() { m_inverseDeviceMatrix.transformPoint(m_devicePoint, m_userPoint); }
    void saveCurrentPoint() { m_crPoint = m_devicePoint; }
    const FloatPoint& savedPoint() const { return m_crPoint; }
    void setRelative(int32_t on) { m_relative = on ? 1 : 0; }
    uint32_t setDrawMode(uint8_t mode);
    uint32_t setRect(float x0, float y0, float x1, float y1);
    uint32_t setAnchorPoint(const FloatPoint& user);
    const FloatPoint& anchorDevice() const { return m_anchorDevice; }
    uint32_t resetAnchorPoint(const FloatPoint& p);
    uint32_t setAnchorDevice(const FloatPoint& device);
    uint32_t setDlRect118(float x0, float y0, float x1, float y1);
    uint32_t clearDlRect118();
    uint32_t setTransformedRect(float x0, float y0, float x1, float y1);
    uint32_t clearTransformedRect();
    // Options forwarded to the display list by operation number.
    uint32_t setMiterLimit(float limit);
    uint32_t setDlOption109(uint8_t v) { return flushedOption(109, { { v } }); }
    uint32_t setDlOption121(uint8_t v) { return flushedOption(121, { { v } }); }
    uint32_t setDlOption148(uint8_t v) { return flushedOption(148, { { v } }); }
    uint32_t setDlOption112(int32_t v) { return flushedOption(112, { { v } }); }
    uint32_t setDlOption128(int32_t v) { return flushedOption(128, { { v } }); }
    uint32_t setDlOption163(int32_t v) { return flushedOption(163, { { v } }); }
    uint32_t setDlOption122(const void* p) { return flushedOption(122, { { reinterpret_cast<intptr_t>(p) } }); }
    uint32_t setDlOption167(const void* p) { return flushedOption(167, { { reinterpret_cast<intptr_t>(p) } }); }
    uint32_t setDlOption129(uint8_t v, intptr_t a, intptr_t b);
    uint32_t setDlOption153(const void* p) { return option(153, { { reinterpret_cast<intptr_t>(p) } }); }
    uint32_t setDlOption168(intptr_t a, intptr_t b) { return option(168, { { a, b } }); }
    // A display-list operation of one word (15 and 133 the image band budget, 160 short bands).
    uint32_t setDlWord(uint16_t number, intptr_t value) { return option(number, { { value } }); }
    // The host's image band budget in bytes (request 25; 32,000 when not answered).
    int32_t imageBandBudget();
    uint8_t dlOption129() const { return m_dlOption129; }
    // Text state: stored for the stroke fonts; 0.
    uint32_t setFont(const FontRecord& font) { return m_font = font, 0; }
    uint32_t setLabelLayout(const LabelLayout& layout) { return m_labelLayout = layout, 0; }
    uint32_t setUndefinedCharMode(int32_t asSpace) { return m_drawUndefinedAsSpace = asSpace, 0; }
    const FontRecord& font() const { return m_font; }
    const LabelLayout& labelLayout() const { return m_labelLayout; }
    int32_t undefinedCharMode() const { return m_drawUndefinedAsSpace; }
    // Label strokes: flushes and sets a stroke width (millimetres; 0 = the pen's) scaled as pen
    // widths are; setPen(currentPen(), currentPenNumber()) restores the pen afterwards.
    uint32_t setStrokeWidth(float width);
    FloatPoint physicalLinear(const FloatPoint& v) const;
    PenState* currentPen() const { return m_pen; }
    uint16_t currentPenNumber() const { return m_penNumber; }
    uint32_t setupRasterProcessor();
    // The answer of the last raster processor set-up (0 when it succeeded).
    uint32_t rasterSetUpResult() const { return m_rasterSetUpResult; }
    // Images: announce one (source size, destination corners), then hand its bands over.
    uint32_t placeImage(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
        RasterBand& band);
    uint32_t createImageObject(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    uint32_t drawImageBand(RasterBand& band);
    uint32_t fillImageBuffer(const RasterBand& band, IRasterBuffer& buffer);
    uint32_t sendImageBuffer(RasterBand& band, PtrOf<IRasterBuffer>& buffer);
    // The memory manager a band's planes come from (drawImageBand gives them back to it).
    IMemoryManager* memoryManager() const { return m_memoryManager.get(); }
    // Gives the band's planes back to the memory manager.
    void freeBandPlanes(RasterBand& band);
    uint32_t drain();
    uint32_t setAttributeRecord(const LineTypeState& state)
    {
        m_lineType.copy(state);
        return 0;
    }
    LineTypeState* attributeRecord() { return &m_lineType; }
    // Solid lines with the pattern kept; ensureAttributeSet brings the pattern back.
    uint32_t resetAttributeRecord()
    {
        m_lineType.mode = 0;
        m_lineType.lastEnd = m_devicePoint;
        return 0;
    }
    uint32_t ensureAttributeSet()
    {
        if (m_lineType.mode == 0)
            m_lineType.mode = 1;
        return 0;
    }
    // Asks the host for the halftone description and the pixel translation table again and
    // updates the raster processor with them.
    uint32_t updateRasterProcessor();

    const FloatPoint& userPoint() const { return m_userPoint; }
    const FloatPoint& devicePoint() const { return m_devicePoint; }
    uint16_t pathCount() const { return m_path.count; }
    uint32_t pageBlank() const { return m_pageBlank; }
    float userUnitLength() const { return m_userUnitLength; }
    const RasterProcessor& rasterProcessor() const { return m_rasterProcessor; }
    RasterProcessor& rasterProcessor() { return m_rasterProcessor; }

protected:
    // Sends width `w` at the current scale (operation 147) and keeps it as the width last sent.
    uint32_t sendWidth(float w);
    uint32_t option(uint16_t number, const DlOption& args)
    {
        return m_displayList ? m_displayList->setOption(number, args) : 0;
    }
    uint32_t flushedOption(uint16_t number, const DlOption& args) { return flushPath() | option(number, args); }
    uint32_t sendRect(uint16_t number, const float (&r)[4]);
    // Sends with the drain loop: while the answer asks for a drain, drain and send again.
    template <class Send> uint32_t draining(Send send)
    {
        return draining(send, [] { });
    }
    // The same, with a call before every repeat.
    template <class Send, class BeforeRepeat> uint32_t draining(Send send, BeforeRepeat beforeRepeat)
    {
        if (!m_displayList)
            return 0x2000;
        uint32_t flags = send();
        while (flags & kDlDrain) {
            const int again = drainOnce(flags);
            if (again < 0)
                break;
            if (again > 0) {
                beforeRepeat();
                flags |= send();
            }
        }
        return flags & ~kDlDrain;
    }
    // One drain between tries: -1 stop, 0 drain again, 1 send again.
    int drainOnce(uint32_t& flags);
    uint32_t appendPoint(const FloatPoint& p, uint8_t kind);
    uint32_t patterned(const FloatPoint& end, bool continuing);
    // A dash shorter than a device unit, on the line `along`: the pen moves to its start, which
    // goes to the display list as a dot of that line (operation 6).
    uint32_t dot(const FloatSegment& dash, const FloatSegment& along);
    // Sends what the pen draws in the draw mode in force: a white pen of draw mode 2 or 6 sends
    // nothing, another pen of those modes is sent in mode 1 or 7.
    template <class Send>
    uint32_t inPenDrawMode(Send send)
    {
        uint32_t flags = 0;
        bool switched = false;
        if (m_pen->colorModel == 0 && (m_drawMode == 2 || m_drawMode == 6)) {
            if (m_pen->color[0] == 255 && m_pen->color[1] == 255 && m_pen->color[2] == 255)
                return 0;
            flags |= m_displayList ? m_displayList->setDrawMode(m_drawMode == 2 ? 1 : 7) : 0;
            switched = true;
        }
        flags |= send();
        if (switched && m_displayList)
            flags |= m_displayList->setDrawMode(m_drawMode);
        return flags;
    }
    FloatPoint widthVector(float w) const;
    static FloatPoint scaledWidth(int32_t mode, const FloatPoint& p1, const FloatPoint& p2, float w);
    // Takes the new scale; when it changes the width last sent (the pen's, or a stroke width),
    // flushes the path and sends that width again at the new scale.
    uint32_t rescale(int32_t mode, const FloatPoint& p1, const FloatPoint& p2);
    void recomputeUserUnit();

    float m_unitSize { 0.1f };
    uint32_t m_pageBlank { 1 };
    IDisplayList* m_displayList { nullptr };
    PtrOf<IMemoryManager> m_memoryManager;
    QuorbAutomate* m_automate { nullptr };
    FloatPoint m_userPoint, m_devicePoint;
    int32_t m_penUp { 1 }, m_relative { 0 }, m_matricesDiffer { 0 };
    uint8_t m_drawMode { 0 };
    FloatPoint m_scalingPoint1, m_scalingPoint2 { 1, 1 };
    AffinMatrix m_physicalMatrix, m_deviceMatrix, m_inverseDeviceMatrix;
    float m_pageRect[4] {};
    float m_dlRect118[4] {};
    float m_transformedRect[4] {};
    int32_t m_dlRect118Active { 0 }, m_transformedRectActive { 0 };
    uint8_t m_dlOption129 { 0 };
    uint32_t m_rasterSetUpResult { 0 };
    FloatPoint m_crPoint;
    FontRecord m_font;
    LabelLayout m_labelLayout;
    int32_t m_drawUndefinedAsSpace { 0 };
    int32_t m_twoByteMode { 0 }, m_fixedFirstByte { 0 }, m_mapVariant { 0 };
    PenState m_defaultPen;
    PenState* m_pen { &m_defaultPen };
    uint16_t m_penNumber { 0 };
    LineTypeState m_lineType;
    bool m_extentOnly { false };
    int32_t m_anchorFromUser { 0 };
    FloatPoint m_anchorUser, m_anchorDevice;
    int32_t m_widthScaleMode { 0 };
    // The unscaled width the display list was last given.
    float m_widthSent { m_defaultPen.width };
    float m_userUnitLength { 1 };
    DlPath m_path {};
    RasterProcessor m_rasterProcessor;
};
