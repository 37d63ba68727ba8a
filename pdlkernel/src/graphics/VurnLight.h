#pragma once
// The drawing surface of the front-ends: current point, pen, user and device matrices, the
// pending path of at most 1,024 points sent to the display list, line types, and the drain of a
// full display list through the front-end automate.
#include "DeferredAutomates.h"
#include "LineTypeState.h"
#include "RasterProcessor.h"
#include "displaylist/IDisplayList.h"

#include "IMemoryManager.h"

class QuorbAutomate;

struct PenState {
    float width { 0.35f };
    int32_t colorModel { 1 };
    uint8_t color[4] { 255, 0, 0, 0 };
    uint32_t colorExtra { 0 };

    void getColor(uint8_t (&record)[12]) const;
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
    uint32_t setScalingPoint1(const FloatPoint& p);
    uint32_t setScalingPoint2(const FloatPoint& p);
    uint32_t setWidthScaleMode(int32_t mode);
    uint32_t moveToDevice(const FloatPoint& device) override;
    uint32_t lineToDevice(const FloatPoint& device);
    uint32_t addSegment(const FloatSegment& s);
    uint32_t lineToDevicePatterned(const FloatPoint& device) { return patterned(device, false); }
    uint32_t lineToDeviceContinuing(const FloatPoint& device) override { return patterned(device, true); }
    uint32_t moveToDeviceRestartingPattern(const FloatPoint& device, const FloatPoint& phase, bool odd, bool forward) override;
    uint32_t setDrawMode(uint8_t mode);
    uint32_t setRect(float x0, float y0, float x1, float y1);
    uint32_t setAnchorPoint(const FloatPoint& user);
    uint32_t setupRasterProcessor();
    // Images: announce one (source size, destination corners), then hand its bands over.
    uint32_t placeImage(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1,
        RasterBand& band);
    uint32_t createImageObject(int32_t srcWidth, int32_t srcHeight, int32_t x0, int32_t y0, int32_t x1, int32_t y1);
    uint32_t drawImageBand(RasterBand& band);
    uint32_t fillImageBuffer(const RasterBand& band, IRasterBuffer& buffer);
    uint32_t sendImageBuffer(RasterBand& band, PtrOf<IRasterBuffer>& buffer);
    // Gives the band's planes back to the memory manager.
    void freeBandPlanes(RasterBand& band);
    uint32_t drain();
    uint32_t setAttributeRecord(const LineTypeState& state)
    {
        m_lineType.copy(state);
        return 0;
    }
    LineTypeState* attributeRecord() { return &m_lineType; }

    const FloatPoint& userPoint() const { return m_userPoint; }
    const FloatPoint& devicePoint() const { return m_devicePoint; }
    uint16_t pathCount() const { return m_path.count; }
    uint32_t pageBlank() const { return m_pageBlank; }
    float userUnitLength() const { return m_userUnitLength; }
    const RasterProcessor& rasterProcessor() const { return m_rasterProcessor; }

protected:
    // Sends with the drain loop: while the answer asks for a drain, drain and send again.
    template <class Send> uint32_t draining(Send send);
    uint32_t appendPoint(const FloatPoint& p, uint8_t kind);
    uint32_t patterned(const FloatPoint& end, bool continuing);
    uint32_t dot(const FloatSegment& dash);
    FloatPoint widthVector() const;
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
    PenState m_defaultPen;
    PenState* m_pen { &m_defaultPen };
    uint16_t m_penNumber { 0 };
    LineTypeState m_lineType;
    int32_t m_anchorFromUser { 0 };
    FloatPoint m_anchorUser, m_anchorDevice;
    int32_t m_widthScaleMode { 0 };
    float m_userUnitLength { 1 };
    DlPath m_path {};
    RasterProcessor m_rasterProcessor;
};
