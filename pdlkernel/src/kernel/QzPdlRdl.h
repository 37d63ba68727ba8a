#pragma once
// The link of one page to its display list: the page's geometry, the frame flags, and the host's
// frame transformations after checking what the frame allows.
#include "displaylist/IDisplayList.h"
#include "IMemoryManager.h"
#include "QzPdlApi.h"

class QzPdlSectionContext;
class QzPdlMemoryManager;

class QzPdlRdl {
public:
    struct Allowed {
        int32_t scaling { 1 }, areaMapping { 0 }, errorDiffusion { 0 }, symmetry { 1 }, rotation { 1 }, autoShift { 1 };
    };

    // Null display list (with the message) when creation failed; the link still exists.
    QzPdlRdl(const QzPdlSectionContext& context, QzPdlMemoryManager* core);
    ~QzPdlRdl();
    QzPdlRdl(const QzPdlRdl&) = delete;
    QzPdlRdl& operator=(const QzPdlRdl&) = delete;

    IDisplayList* displayList() const { return m_list; }
    bool empty();
    // The frame box (display-list coordinates), the largest scale applied and the raster kind.
    DlBox frameBox(float& maxScale, int32_t& rasterKind);
    static int rasterOnlyClass(int32_t languageCode);
    void setPageSize(int32_t width, int32_t length);
    void markFrame(bool partial);
    bool partial() const { return m_partial; }
    bool final() const { return m_final; }
    uint8_t counter() const { return m_counter; }
    Allowed transformationsAllowed();
    uint32_t setTransformations(const tagQZ_PDL_TRANSFORMATION& tr, int32_t width);
    uint8_t lineWidth() const { return m_lineWidth; }
    int32_t languageCode() const { return m_language; }
    int32_t colorMode() const { return m_colorMode; }
    int32_t scalingMode() const { return m_scalingMode; }
    int32_t halftoning() const { return m_halftoning; }
    void setRasterTransform(int rotation, int mirror) { m_rasterRotation = rotation, m_rasterMirror = mirror; }
    // Text languages only: turn the page by the text rotation (once per page), then shift it so
    // that its box starts at 0 on both axes.
    uint32_t applyTextOrientation(uint16_t rotationDegrees);
    bool isTextPage() const { return m_language == 11 || m_language == 27; }

private:
    void setHalfClip();

    IDisplayList* m_list { nullptr };
    PtrOf_IMemoryManager m_memory;
    int32_t m_colorMode { 0 }, m_plotRenderMode { 0 }, m_language { 12 };
    bool m_freeClip { false }, m_pageBoxKept { false };
    DlBox m_pageBox;
    int32_t m_pageWidth { 0 }, m_pageLength { 0 };
    int32_t m_clipHalf { 0x80000 };
    uint8_t m_lineWidth { 0 };
    int32_t m_scalingMode { 1 }, m_halftoning { 2 };
    bool m_partial { false }, m_final { true };
    uint8_t m_counter { 255 };
    int m_rasterRotation { 0 }, m_rasterMirror { 0 };
    int m_textRotation { -1 }; // quarter turns applied; -1 before the first frame
    DlBox m_textShift;
};
