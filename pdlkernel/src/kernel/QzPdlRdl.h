#pragma once
// The link of one page to its display list: the page's geometry, the frame flags, and the host's
// frame transformations after checking what the frame allows.
#include "displaylist/IDisplayList.h"
#include "framework/IMemoryManager.h"
#include "kernel/include/QzLanguages.h"
#include "kernel/include/QzPdlApi.h"

#include <memory>

namespace qz::raster {
class Rasterizer;
}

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
    QzPdlRdl& operator=(const QzPdlRdl&) = delete;

    // A frame split off the page: a link of its own with the page's state and the elements its
    // display list held, which the page's list (and so the page) goes on without, as after a
    // compaction. Null, and nothing changed, when the list cannot hand its elements over.
    QzPdlRdl* splitFrame();

    IDisplayList* displayList() const { return m_list; }
    // The page's own rasterizer, made with the link and attached to its display list (null when
    // the link could not be created). Each strip renderer still makes its own for its thread.
    qz::raster::Rasterizer* rasterizer() const { return m_rasterizer.get(); }
    // Nothing is drawn on the page: no element, or only pen moves.
    bool empty();
    // The box of what the page's elements ink (display-list coordinates: x the lines, y the
    // pixels, inclusive, after the transformations): the points of outlines of two points or
    // more (without the pen's overhang), polygons, images and boxes. x1 < x0 when nothing inks.
    DlBox inkBox();
    // The frame box (display-list coordinates), the largest scale applied and the raster kind.
    DlBox frameBox(float& maxScale, int32_t& rasterKind);
    // The frame box inside the page: while the page is not yet partial, clipped to the page box
    // (when there is one); a partial page's frames keep the whole box.
    DlBox frameBoxInPage(float& maxScale, int32_t& rasterKind);
    // The box of the page's frames so far: the union with `box` (a stored box of all zeros is
    // replaced by it).
    void accumulateBox(const DlBox& box);
    DlBox accumulatedBox() const { return m_accumulated; }
    // The language's frame class: 1 raster only (drawn top down); 2 without a language.
    static int rasterOnlyClass(int32_t languageCode);
    void setPageSize(int32_t width, int32_t length);
    int32_t pageWidth() const { return m_pageWidth; }
    int32_t pageLength() const { return m_pageLength; }
    void markFrame(bool partial);
    bool partial() const { return m_partial; }
    bool final() const { return m_final; }
    uint8_t counter() const { return m_counter; }
    Allowed transformationsAllowed();
    // turnedAfter: the page's turn and mirror are done on its raster afterwards (the swap area):
    // they are remembered, not applied nor refused, and the shift is left to shiftTurnedRaster.
    uint32_t setTransformations(const tagQZ_PDL_TRANSFORMATION& tr, int32_t width, bool turnedAfter = false);
    // Before a page's frames are turned after rasterisation: only the remembered scaling and
    // resolution conversion stay; with post-processing on, an odd remembered rotation exchanges
    // the remembered conversion factors (once per page) and inverts their ratio.
    uint32_t reapplyForPostProcessing(bool on);
    // A shift of the turned raster (its lines, its columns) applied to the unturned display list:
    // the raster is mirrored (1 across, 2 along) and then turned clockwise by quarter turns.
    uint32_t shiftTurnedRaster(int32_t x, int32_t y, int rotation, int mirror);
    // The requests remembered for re-application (the first non-neutral one of each kind).
    struct Requests {
        float scaleX { 1 }, scaleY { 1 };
        int32_t symmetry { 0 }, rotation { 0 };
        float conversionX { 1 }, conversionY { 1 }, ratio { 1 };
        int32_t lineWidthScaling { 0 };
    };
    const Requests& requests() const { return m_requests; }
    // Where the turned page raster starts, and its size (x along the page width).
    int32_t startCornerX() const { return m_startX; }
    int32_t startCornerY() const { return m_startY; }
    int32_t outputWidth() const { return m_outputWidth; }
    int32_t outputHeight() const { return m_outputHeight; }
    uint8_t lineWidth() const { return m_lineWidth; }
    int32_t languageCode() const { return m_language; }
    int32_t colorMode() const { return m_colorMode; }
    int32_t plotRenderMode() const { return m_plotRenderMode; }
    int32_t scalingMode() const { return m_scalingMode; }
    int32_t halftoning() const { return m_halftoning; }
    // The factors the display list is handed for its pens and scales when the page renders: the
    // line-width factor is 1 until a resolution conversion multiplies it by its ratio x / y.
    float lineWidthFactor() const { return m_lineWidthFactor; }
    float scaleFactorX() const { return m_scaleFactorX; }
    float scaleFactorY() const { return m_scaleFactorY; }
    // The turn (quarter turns) and mirror (1) of a raster image as its front-end drew the bands.
    void setRasterTransform(int rotation, int mirror) { m_rasterRotation = rotation, m_rasterMirror = mirror; }
    int rasterRotation() const { return m_rasterRotation; }
    int rasterMirror() const { return m_rasterMirror; }
    // Text languages only: turn the page by the text rotation (once per page), then shift it so
    // that its box starts at 0 on both axes.
    uint32_t applyTextOrientation(uint16_t rotationDegrees);
    // True when the text rotation turned the page by one or three quarters: its width and length
    // are exchanged.
    bool textPageTurned() const { return m_textRotation == 1 || m_textRotation == 3; }
    bool isTextPage() const
    {
        const qz::Language* language = qz::languageByCode(m_language);
        return language && language->textPage;
    }

private:
    // A frame's link: the page's state, its own display list.
    QzPdlRdl(const QzPdlRdl& page, IDisplayList* list);
    QzPdlRdl(const QzPdlRdl&) = default;
    void setHalfClip();
    // The shift that brings the turned or mirrored page raster back to the origin, plus shift.
    void computeStartCorner(int32_t shiftX, int32_t shiftY);
    uint32_t applyScaling(const Allowed& allowed, float x, float y, int32_t lineWidthScaling);
    uint32_t applyConversion(float x, float y);

    IDisplayList* m_list { nullptr };
    PtrOf_IMemoryManager m_memory;
    // The page's rasterizer is its own: a frame's link has none (its renderers make theirs).
    struct OwnRasterizer : std::unique_ptr<qz::raster::Rasterizer> {
        using std::unique_ptr<qz::raster::Rasterizer>::operator=;
        OwnRasterizer() = default;
        OwnRasterizer(const OwnRasterizer&);
        OwnRasterizer& operator=(const OwnRasterizer&) = delete;
        ~OwnRasterizer();
    };
    OwnRasterizer m_rasterizer;
    int32_t m_colorMode { 0 }, m_plotRenderMode { 0 }, m_language { qz::kNone };
    bool m_freeClip { false }, m_pageBoxKept { false };
    DlBox m_pageBox;
    DlBox m_accumulated {}; // the frames' box so far; all zeros before the first
    int32_t m_pageWidth { 0 }, m_pageLength { 0 };
    int32_t m_clipHalf { 0x80000 };
    uint8_t m_lineWidth { 0 };
    float m_lineWidthFactor { 1 }, m_scaleFactorX { 1 }, m_scaleFactorY { 1 };
    int32_t m_scalingMode { 1 }, m_halftoning { 2 };
    bool m_partial { false }, m_final { true };
    uint8_t m_counter { 255 };
    int m_rasterRotation { 0 }, m_rasterMirror { 0 };
    int m_textRotation { -1 }; // quarter turns applied; -1 before the first frame
    DlBox m_textShift;
    Requests m_requests;
    bool m_conversionExchanged { false }; // by reapplyForPostProcessing for an odd turn
    int32_t m_orientation { 0 }, m_mirror { 0 };
    bool m_orientationTaken { false };
    int32_t m_outputWidth { 0 }, m_outputHeight { 0 };
    int32_t m_startX { 0 }, m_startY { 0 };
    int32_t m_shiftX { 0 }, m_shiftY { 0 };
    bool m_autoShiftDone { false };
    // The state the host's first transformation of the page started from: every frame of a page
    // split into frames is transformed from it again, not on top of the frame before.
    struct BeforeHost {
        DlBox pageBox;
        int32_t shiftX { 0 }, shiftY { 0 }, orientation { 0 }, mirror { 0 };
        bool autoShiftDone { false }, orientationTaken { false };
    } m_beforeHost;
    bool m_hostTransformed { false };
    int m_dwfAreaMapping { 0 }; // 0 undecided, 1 allowed, 2 refused
};
