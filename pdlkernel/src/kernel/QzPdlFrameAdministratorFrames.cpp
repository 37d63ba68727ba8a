#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/QzPdlFrameAdministratorInternal.h"

#include "kernel/QzImageStrip.h"

#include "colour/InkGenerator.h"
#include "imageplace/OneBitImageBands.h"
#include "imaging/ContoneImages.h"
#include "imaging/FrameProfiles.h"
#include "kernel/QzPdlPostProcessTransfo.h"
#include "rasterizer/HalftoneLevels.h"
#include "rasterizer/ImageElement.h"

#include "colour/QZ_C_ColorConverter.h"
#include "displaylist/DisplayListFactory.h"
#include "framework/Parameter.h"
#include "framework/ParameterSet.h"
#include "imaging/ComponentFactories.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlInterpreter.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlRdl.h"
#include "kernel/include/QzErrorClasses.h"
#include "plat/File.h"
#include "rasterizer/RasterOps.h"
#include "rasterizer/StripTarget.h"

#include <algorithm>
#include <climits>
#include <filesystem>
#include <system_error>
#include <cstdio>
#include <cmath>
#include <cstring>
#include <new>
#include <string>
#include <utility>
#include <vector>

// The frames of a page: scheduled, secured, transformed, kept and dropped.

void QzPdlFrameAdministrator::reportInkOffPage()
{
    const DlBox ink = m_pageInk;
    m_pageInk = DlBox { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    // Lines run down the page (x), pixels across it (y).
    int64_t lines = m_interpreter->pageLength(), pixels = m_interpreter->pageWidth();
    if (m_link && m_link->textPageTurned())
        std::swap(lines, pixels);
    if (ink.x0 > ink.x1 || lines <= 0 || pixels <= 0)
        return;
    // A page is its size rounded down to whole pixels: a point on its far edge (the origin of a
    // plot) lands a pixel or two past it. Overhangs of up to two pixels are the page's own.
    constexpr int64_t kEdge = 2;
    int64_t beyond[4]
        = { -int64_t(ink.y0), int64_t(ink.y1) - (pixels - 1), -int64_t(ink.x0), int64_t(ink.x1) - (lines - 1) };
    for (int64_t& b : beyond)
        b = b > kEdge ? b : 0;
    if (beyond[0] <= 0 && beyond[1] <= 0 && beyond[2] <= 0 && beyond[3] <= 0)
        return;
    const double area = double(int64_t(ink.x1) - ink.x0 + 1) * double(int64_t(ink.y1) - ink.y0 + 1);
    const int64_t inX0 = std::max<int64_t>(ink.x0, 0), inX1 = std::min<int64_t>(ink.x1, lines - 1);
    const int64_t inY0 = std::max<int64_t>(ink.y0, 0), inY1 = std::min<int64_t>(ink.y1, pixels - 1);
    const double inside = inX0 <= inX1 && inY0 <= inY1 ? double(inX1 - inX0 + 1) * double(inY1 - inY0 + 1) : 0.0;
    static constexpr const char* kEdges[4] = { "left", "right", "top", "bottom" };
    const double dpi[4] = { double(m_context.resolutionX()), double(m_context.resolutionX()),
        double(m_context.resolutionY()), double(m_context.resolutionY()) };
    std::string sides;
    for (int e = 0; e < 4; ++e)
        if (beyond[e] > 0) {
            // Whole millimetres from 10 on (a pixel is a tenth of one at 300 dpi).
            const double mm = dpi[e] > 0 ? double(beyond[e]) * 25.4 / dpi[e] : double(beyond[e]);
            char side[96];
            std::snprintf(side, sizeof side, "%s%.*f mm beyond the %s edge", sides.empty() ? "" : ", ", mm < 10 ? 1 : 0,
                mm, kEdges[e]);
            sides += side;
        }
    if (inside <= 0)
        qz::message(2, "QZ_PDL : off the page: all of the drawing (%s)", sides.c_str());
    else
        qz::message(2, "QZ_PDL : off the page: %d%% of the drawing (%s)",
            std::max(1, int(std::lround(100.0 * (1.0 - inside / area)))), sides.c_str());
}

void QzPdlFrameAdministrator::scheduleFrame(bool partial)
{
    if (!m_link) {
        waitInFlight();
        return;
    }
    m_link->markFrame(partial);
    // A page without a length (a roll) is as long as its frame: the drawing's box, taken before the
    // page size is set (a length of 0 ends the free clip the box is measured in).
    float maxScale = 1.0f;
    int32_t rasterKind = 0;
    int32_t pageLength = std::max(m_interpreter->pageLength(), 0);
    if (pageLength == 0)
        pageLength = std::max(m_link->frameBox(maxScale, rasterKind).x1, 0);
    m_link->setPageSize(m_interpreter->pageWidth(), pageLength);
    if (m_link->isTextPage())
        m_link->applyTextOrientation(m_context.text().rotation);
    QZ_FRAME_TAG tag {};
    tag.size = sizeof tag;
    if (IDisplayList* list = m_link->displayList()) {
        DlInformation info;
        list->information(info);
        tag.is4DRasterizationAllowed = info.is4DRasterizationAllowed;
        list->containsColorData(tag.containsColorData);
        list->contains1BitData(tag.contains_1bit_data);
    }
    tag.resolution_x = m_context.resolutionX();
    tag.resolution_y = m_context.resolutionY();
    tag.colormode = m_context.colorMode();
    tag.bintype = 1;
    tag.traytype = 1;
    tag.intray = m_context.inputTray();
    tag.manualfeed_timeout = -1;
    tag.output_bin = -1;
    tag.num_copies = m_interpreter->copies();
    tag.content_type = 9;
    const DlBox box = m_link->frameBox(maxScale, rasterKind);
    // The list takes the box the frame is offered with.
    if (IDisplayList* list = m_link->displayList())
        list->autoShiftBox(box);
    // The lines the frame draws, for the swap path: the drawing's own box, not a kept page box.
    m_offeredBox = m_link->displayList() ? m_link->displayList()->boundingBox() : DlBox {};
    addPageInk(partial);
    tag.frame_min_x = box.y0;
    tag.frame_min_y = box.x0;
    tag.frame_max_x = box.y1;
    tag.frame_max_y = box.x1;
    tag.image_width = static_cast<uint32_t>(std::max(m_interpreter->pageWidth(), 0));
    tag.image_height = static_cast<uint32_t>(pageLength);
    if (m_link->textPageTurned())
        std::swap(tag.image_width, tag.image_height);
    if (m_swap.link != m_link)
        endSwap(); // a new page
    if (m_swap.active) {
        // The host sees the turned page raster: one line while the page is still partial.
        tag.frame_min_x = tag.frame_min_y = 0;
        tag.frame_max_x = m_swap.turnedWidth();
        tag.frame_max_y = partial ? 1 : m_swap.turnedHeight();
        tag.image_width = static_cast<uint32_t>(m_swap.turnedWidth());
        tag.image_height = static_cast<uint32_t>(m_swap.turnedHeight());
    }
    const QzPdlRdl::Allowed allowed = m_link->transformationsAllowed();
    tag.transformations_allowed = { allowed.scaling, allowed.areaMapping, allowed.errorDiffusion, allowed.symmetry,
        allowed.rotation, allowed.autoShift };
    tagScanParameters(tag, rasterKind, maxScale);
    tag.swap_area_required = (QzPdlRdl::rasterOnlyClass(m_context.languageCode()) == 1 && allowed.areaMapping
                                 && allowed.symmetry && allowed.rotation && (partial || m_pageWasPartial))
        ? 1
        : 0;
    tag.scannedData = m_interpreter->scannedData() ? 1 : 0;
    if (partial)
        m_pageWasPartial = true;
    // Frames are offered in turn: the one in flight (drawn from a list of its own) is secured
    // first, once this frame's tag is made.
    waitInFlight();
    m_offerPending = true;
    m_pil->pilScheduleFrame(&tag, partial ? 1 : 0, 0);
}

// The ink the frame's drawing puts down, added to its page's (not on the swap path); the page's
// final frame says what of it lies off the page.
void QzPdlFrameAdministrator::addPageInk(bool partial)
{
    if (m_swap.active)
        return;
    const DlBox ink = m_link->inkBox();
    if (ink.x0 <= ink.x1) {
        m_pageInk.x0 = std::min(m_pageInk.x0, ink.x0), m_pageInk.y0 = std::min(m_pageInk.y0, ink.y0);
        m_pageInk.x1 = std::max(m_pageInk.x1, ink.x1), m_pageInk.y1 = std::max(m_pageInk.y1, ink.y1);
    }
    if (!partial)
        reportInkOffPage();
}

// The frame tag's scan parameters: the section's scan values, what raster the frame holds and the
// most it was scaled.
void QzPdlFrameAdministrator::tagScanParameters(QZ_FRAME_TAG& tag, int32_t rasterKind, float maxScale)
{
    const QzDocumentInfo& scan = m_interpreter->scanParameters();
    tag.scanQelParam.halftoneMethod = scan.value[0];
    tag.scanQelParam.printerProfile = scan.value[1];
    tag.scanQelParam.originalType = scan.value[2];
    tag.scanQelParam.qualityMode = scan.value[3];
    std::memcpy(tag.scanQelParam.scannerModel, scan.text[0], sizeof scan.text[0]);
    std::memcpy(tag.scanQelParam.mediaMaterial, scan.text[1], sizeof scan.text[1]);
    std::memcpy(tag.scanQelParam.scannerVersion, scan.text[2], sizeof scan.text[2]);
    std::memcpy(tag.scanQelParam.targetPrinter, scan.text[3], sizeof scan.text[3]);
    tag.scanQelParam.typeOfData = rasterKind;
    tag.scanQelParam.maxScalingFactorApplied = maxScale;
    if (m_interpreter->halftoneQuery() == 1 || rasterKind == 2 || rasterKind == 3)
        tag.scanQelParam.halftoneMethod = m_context.halftoneMethodClass();
}

uint32_t QzPdlFrameAdministrator::displayListFull()
{
    // A list that holds its frame's paths is offered, its tag made while the frame in flight
    // renders (the offer waits for that one); one the partition is short for waits for the frame
    // in flight, whose memory comes back, and takes the element then.
    IDisplayList* const held = m_link ? m_link->displayList() : nullptr;
    if (m_inFlight >= 0 && !(held && int64_t(held->size()) >= framePathBound() / 8 * 7)) {
        waitInFlight();
        return 0;
    }
    if (m_frames.count() > 0 && m_frames.head().id != m_inFlight) {
        const int32_t id = m_frames.head().id;
        secure(id);
        return find(id) ? 0x80000 : 0;
    }
    IDisplayList* list = m_link ? m_link->displayList() : nullptr;
    if (!list)
        return 0x80000;
    if (m_link->empty())
        return list->compact() ? 0 : 0x80000;
    DlBox clip;
    list->clipBox(clip);
    m_frameSplit = false;
    scheduleFrame(true);
    waitScheduled();
    if (m_frames.count() > 0)
        secure(m_frames.head().id);
    // A frame split off the page took its elements: the list holds none to compact.
    const int compacted = std::exchange(m_frameSplit, false) ? 1 : list->compact();
    list->setClip(clip);
    // The partial frame's set-up may have grown the element buffer the list counts on.
    reserveRenderingMemory(*list);
    return compacted ? 0 : 0x80000;
}

void QzPdlFrameAdministrator::frameScheduled(int32_t id)
{
    // Only an offered frame is entered: a host that accepts what was never offered would hand
    // the page being drawn to the frame list.
    if (!m_offerPending) {
        qz::message(1, "QZ_PDL : no frame was offered, pdlFrameScheduled(%d) ignored", id);
        return;
    }
    m_offerPending = false;
    if (m_link) {
        const bool final = m_link->final();
        append(id, m_link, final && m_linkOwned);
        if (Frame* f = find(id)) {
            f->final = final;
            f->kept = m_offeredBox;
        }
        if (final && m_linkOwned && find(id))
            m_linkOwned = false; // the frame list holds the page's link now
    }
    m_frameScheduled = true;
}

void QzPdlFrameAdministrator::frameSecured(int32_t id)
{
    remove(id);
    m_frameSecured = true;
    // The rasterizer's set-up kept for the frame's strips was made for its display list: a later
    // frame the host gives the same id starts from its own.
    m_main.forget(id);
    if (id == m_inFlight)
        m_inFlight = -1;
    for (auto& worker : m_workers)
        if (worker)
            worker->forget(id);
    if (m_workerFrame == id)
        m_workerFrame = -1;
}

void QzPdlFrameAdministrator::append(int32_t id, QzPdlRdl* link, bool owns)
{
    m_frames.setMemory(m_core);
    m_frames.append(id, link, owns);
}

QzPdlFrameAdministrator::Frame* QzPdlFrameAdministrator::find(int32_t id) const { return m_frames.find(id); }

void QzPdlFrameAdministrator::remove(int32_t id)
{
    m_frames.remove(id, [this](Frame& f) {
        if (f.final && f.link == m_swap.link)
            endSwap(); // the page's last frame is done
        if (f.ownsLink && f.link == m_link) {
            m_link = nullptr;
            m_linkOwned = false;
        }
    });
}

void QzPdlFrameAdministrator::transformFrame(
    int32_t id, const tagQZ_PDL_TRANSFORMATION* tr, int32_t width, std::iostream* swap)
{
    Frame* frame = find(id);
    float maxScale = 1.0f;
    DlBox box;
    if (frame && tr) {
        QzPdlRdl& link = *frame->link;
        const int rotation = ((tr->rotation % 4) + 4) % 4;
        const int mirror = (tr->symmetry == 1 || tr->symmetry == 2) ? tr->symmetry : 0;
        const bool split = link.partial() || (m_swap.active && m_swap.link == &link);
        bool turned = false;
        // Raster-only pages draw top down, as the swap raster is written.
        if ((rotation || mirror) && split && swap && QzPdlRdl::rasterOnlyClass(link.languageCode()) == 1) {
            // The request is checked and remembered; the turn and mirror are the swap area's, so
            // a display list that cannot turn does not refuse them. Once the swap area takes the
            // page the display list keeps it unturned (scaling and conversion only) and the swap
            // area turns the rasterised page.
            link.setTransformations(*tr, width, true);
            if (m_swap.link != &link)
                endSwap();
            if (!m_swap.active) {
                const QzPdlRdl::Requests& q = link.requests();
                const double columns = double(link.pageWidth()) * q.scaleY * q.conversionY;
                const double lines = double(link.pageLength()) * q.scaleX * q.conversionX;
                const int mode = link.colorMode();
                if (columns >= 1 && lines >= 1 && columns <= INT32_MAX && lines <= INT32_MAX
                    && QzPdlPostProcessTransfo::swapFits(
                        std::llround(columns), std::llround(lines), mode, m_swapMegabytes)) {
                    m_swap.link = &link;
                    m_swap.active = true;
                    m_swap.stream = swap;
                    m_swap.rotation = rotation;
                    m_swap.mirror = mirror;
                    m_swap.width = int32_t(std::llround(columns));
                    m_swap.height = int32_t(std::llround(lines));
                } else {
                    qz::message(1, "QZ_PDL : the swap area cannot hold frame %d (colour mode %d)", int(id), mode);
                    m_pil->pilReportError(qz::kErrorStripFailed);
                }
            }
            // Without the swap area each frame stays turned on its own, as without one.
            turned = m_swap.active;
            if (turned) {
                link.reapplyForPostProcessing(true);
                // The shift moves the turned page: the unturned list moves back through the turn,
                // and the frame's lines in the swap raster are where the list now draws them.
                link.shiftTurnedRaster(tr->shift.x, tr->shift.y, m_swap.rotation, m_swap.mirror);
                if (IDisplayList* list = link.displayList())
                    frame->kept = list->boundingBox();
            } else {
                link.setTransformations(*tr, width);
            }
        } else {
            link.setTransformations(*tr, width);
        }
        int32_t kind = 0;
        box = link.frameBox(maxScale, kind);
        if (turned) {
            m_pil->pilFrameTransformed(
                maxScale, id, 0, 0, m_swap.turnedWidth(), frame->final ? m_swap.turnedHeight() : 1);
            return;
        }
    }
    m_pil->pilFrameTransformed(maxScale, id, box.y0, box.x0, box.y1, box.x1);
}
