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
#include <mutex>
#include <new>
#include <string>
#include <vector>

// Strips: a frame rendered strip by strip, on the kernel's thread or on strip renderers of its own,
// with the rasterizer set up for the frame's profiles and patterns.

using qz::frame_admin::sectionCells;

namespace {
// The render call's profile list through the selection: `taken` once the display list has taken
// the frame (what it draws), before that for the frame's set-up (its fill patterns).
qz::imaging::ProfileEntry profileEntryOf(const QZ_CMM_ENTRY& e)
{
    return { e.scope, e.cmmParms.inputRGB24Profile, e.cmmParms.inputCMYK32Profile, e.cmmParms.outputRGB24Profile,
        e.cmmParms.outputCMYK32Profile, e.cmmParms.intent, e.cmmParms.quality, e.cmmParms.cmmModule };
}

// The render call's selection strategy. Strategy 2 takes a pair: without an entry of each of the
// scopes 1 and 2 the frame is rendered without colour management, whichever of the two the
// selection would take.
int32_t profileStrategy(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    int32_t strategy = parms.colorManagementStrategy;
    if (strategy == 2) {
        bool scopes[2] {};
        const QZ_CMM_ENTRY* entries = static_cast<const QZ_CMM_ENTRY*>(parms.cmms);
        for (int32_t i = 0; entries && i < parms.nbCmms; ++i)
            if (entries[i].scope == 1 || entries[i].scope == 2)
                scopes[entries[i].scope - 1] = true;
        if (parms.nbCmms < 2 || !scopes[0] || !scopes[1])
            strategy = 0;
    }
    return strategy;
}

// The render call's profile list as the rasterizer takes it (at most 1,024 entries), and the
// strategy to select with.
int32_t profileEntries(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, std::vector<qz::imaging::ProfileEntry>& entries,
    std::vector<const qz::imaging::ProfileEntry*>& list)
{
    const QZ_CMM_ENTRY* cmms = static_cast<const QZ_CMM_ENTRY*>(parms.cmms);
    const int32_t n = cmms ? std::clamp<int32_t>(parms.nbCmms, 0, 1024) : 0;
    entries.resize(size_t(n));
    list.resize(size_t(n));
    for (int32_t i = 0; i < n; ++i) {
        entries[size_t(i)] = profileEntryOf(cmms[i]);
        list[size_t(i)] = &entries[size_t(i)];
    }
    return profileStrategy(parms);
}

// Bytes of one plane line of a strip `width` pixels wide in colour mode `mode`.
int32_t lineBytesOf(int32_t mode, int64_t width)
{
    return static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
}

void selectProfiles(qz::imaging::VectorProfiles& profiles, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, bool taken)
{
    const qz::imaging::ProfileEntryAt at = [](const void* list, int32_t i, qz::imaging::ProfileEntry& out) {
        out = profileEntryOf(static_cast<const QZ_CMM_ENTRY*>(list)[i]);
        return true;
    };
    const int32_t strategy = profileStrategy(parms);
    qz::imaging::CmmSettings settings = profiles.settings();
    qz::imaging::selectProfile(strategy, parms.cmms, at, parms.nbCmms, taken, settings);
    if (profiles.configure(settings) != 1)
        qz::message(1, "QZ_PDL : the colour profiles of frame %d cannot be applied", int(parms.frame_id));
}
} // namespace

namespace {
using ImageStrip = QzImageStrip;

struct VectorStrip {
    qz::raster::Rasterizer* rasterizer;
    qz::raster::StripTarget* target;
    int result;
    ImageStrip* images;
    qz::patterns::FramePatterns* patterns;
    // Passing over lines first .. last of a strip `width` pixels wide: nothing is drawn.
    bool skip { false };
    int32_t width { 0 };
    int64_t first { 0 }, last { -1 };
};
DlLines clampedLines(int64_t first, int64_t last)
{
    auto clamp = [](int64_t line) { return int32_t(std::clamp<int64_t>(line, INT32_MIN, INT32_MAX)); };
    return DlLines { clamp(first), clamp(last) };
}
// The lines the element may draw in from now on, as the rasterizer found them.
DlLines linesOf(const qz::raster::Rasterizer& r, int32_t index)
{
    int64_t first = 0, last = 0;
    if (!r.drawLines(index, first, last))
        return DlLines {};
    return clampedLines(first, last);
}
// The element's pen sizes as added and its transform record, for the band's pen-size rule.
struct ElementPens {
    explicit ElementPens(const DlStroke& stroke)
    {
        sizes[0] = stroke.penSizes[0], sizes[1] = stroke.penSizes[1];
        record.scaleFlag = stroke.scaleFlag;
        record.factors[0] = stroke.penFactors[0], record.factors[1] = stroke.penFactors[1];
        transform = stroke.transformed ? &record : nullptr;
    }
    uint16_t sizes[2];
    qz::raster::Rasterizer::PenTransform record;
    const qz::raster::Rasterizer::PenTransform* transform;
};
// The lines an element may draw in before any strip: what a renderer finds at its first visit
// (`context` the pens the frame's bands start with).
DlLines firstLinesOf(void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours,
    uint8_t fill, uint32_t pen, const DlStroke& stroke)
{
    qz::raster::RasterElement e;
    e.kind = fill == 0 ? qz::raster::RasterElement::kPolyline : qz::raster::RasterElement::kPolygon;
    e.points = points, e.counts = counts, e.contours = contours;
    e.pen = pen, e.join = stroke.join, e.miterLimit = stroke.miterLimit;
    const ElementPens pens(stroke);
    e.reachLines = qz::raster::Rasterizer::widestPenLines(
        *static_cast<const qz::raster::Rasterizer::BandPens*>(context), pens.sizes, pens.transform);
    int64_t first = 0, last = 0;
    qz::raster::Rasterizer::firstLines(e, first, last);
    return clampedLines(first, last);
}
DlLines renderVector(void* context, int32_t index, const int32_t* points, const int32_t* counts, int32_t contours,
    uint8_t fill, uint32_t pen, const DlStroke& stroke)
{
    auto* v = static_cast<VectorStrip*>(context);
    const ElementPens pens(stroke);
    const uint16_t reach
        = qz::raster::Rasterizer::widestPenLines(v->rasterizer->framePens(), pens.sizes, pens.transform);
    if (v->skip && fill == 0) {
        // A polyline keeps nothing from strip to strip but its lines.
        qz::raster::RasterElement e;
        e.points = points, e.counts = counts, e.contours = contours;
        e.pen = pen, e.join = stroke.join, e.miterLimit = stroke.miterLimit;
        e.reachLines = reach;
        v->rasterizer->skipElement(index, e, v->first, v->last, v->width);
        return linesOf(*v->rasterizer, index);
    }
    if (!v->skip)
        v->images->renderBefore(index);
    // Most elements of a page miss most strips: their ink is not made ready.
    if (!v->skip && v->rasterizer->missesStrip(index, *v->target))
        return linesOf(*v->rasterizer, index);
    qz::raster::RasterElement e;
    e.kind = fill == 0 ? qz::raster::RasterElement::kPolyline : qz::raster::RasterElement::kPolygon;
    e.modes.spanEndExclusive = stroke.pixelPlacement == 0 ? 0 : 1;
    e.modes.fillRule = fill == 2 ? 1 : 0;
    e.points = points;
    e.counts = counts;
    e.contours = contours;
    // The pen the band draws the element with: its sizes as added, through the band's rule (the
    // ratio kept from the band's element before, the map-lookup memory of the band).
    e.pen = v->skip ? pen : v->rasterizer->bandPen(pens.sizes, pens.transform);
    e.reachLines = reach;
    e.cap = stroke.cap;
    e.join = stroke.join;
    e.miterLimit = stroke.miterLimit;
    e.dotDirection[0] = stroke.dotDirection[0], e.dotDirection[1] = stroke.dotDirection[1];
    qz::raster::ElementFill ink;
    std::memcpy(ink.record, stroke.fill, sizeof ink.record);
    ink.pattern = stroke.pattern, ink.patternWidth = stroke.patternWidth, ink.patternHeight = stroke.patternHeight;
    // The merge code of the element's raster-operation byte (polylines element type 0,
    // polygons 2), and the kind it leaves the element (an outline of kind 6 or 7 whose code
    // keeps the page on one side merges as kind 0).
    uint8_t ropKind = 0;
    qz::raster::rasterOperationCode(
        stroke.rasterOperation, stroke.drawMode, fill == 0 ? 0 : 2, ropKind, ink.rasterOperation);
    ink.opaque = ropKind == 1 || ropKind == 5;
    ink.transparencyKind = stroke.drawMode;
    int32_t fillKind = 0;
    std::memcpy(&fillKind, stroke.fill, 4);
    if ((fillKind == 3 || fillKind == 4) && v->patterns) {
        // A one-bit pattern per ink plane: plane p takes list p's tile of slot p's entry.
        qz::patterns::PatternSource planes[4];
        int32_t entries[4];
        for (int p = 0; p < 4; ++p) {
            const DlStroke::PlanePattern& one = stroke.planePatterns[p];
            planes[p].data = one.rows, planes[p].width = one.width, planes[p].height = one.height;
            entries[p] = one.entry;
        }
        ink.prepared = v->patterns->listPlaneView(entries, planes);
    }
    if ((fillKind == 2 || fillKind == 8 || fillKind == 9) && stroke.pattern && v->patterns) {
        qz::patterns::PatternSource source;
        source.data = stroke.pattern, source.width = stroke.patternWidth, source.height = stroke.patternHeight;
        source.components = stroke.patternComponents;
        std::memcpy(source.transparent, stroke.patternTransparent, 3);
        ink.prepared = v->patterns->listView(stroke.patternEntry, source);
        // A byte pattern the output cannot show (scaled to nothing) leaves the page alone.
        if (!ink.prepared && stroke.patternComponents != 0)
            return DlLines {};
    }
    e.fill = &ink;
    if (v->skip) {
        v->rasterizer->skipElement(index, e, v->first, v->last, v->width);
        return linesOf(*v->rasterizer, index);
    }
    // An element drawn under a window (the HP-GL/2 input window) inks only inside it.
    if (stroke.windowed)
        v->target->setWindow(stroke.window.x0, stroke.window.x1, stroke.window.y0, stroke.window.y1);
    v->result |= v->rasterizer->renderElement(index, e, *v->target);
    v->target->clearWindow();
    return linesOf(*v->rasterizer, index);
}

// A strip as a band of the rasterizer's frame: the display list's elements of its lines (through
// the renderer's own visit when it has one), the image bands drawn among them. The frame's end
// is the next set-up's: the host may ask for any strip of the frame again.
struct StripBand final : qz::raster::BandSource {
    StripBand(IDisplayList& l, DlVisitPass* p, ImageStrip& i, qz::patterns::FramePatterns& f, int32_t n)
        : list(l), pass(p), images(i), patterns(f), lines(n)
    {
    }
    int32_t bandLines(const qz::raster::FrameStatus&) override { return lines; }
    uint32_t drawBand(qz::raster::Rasterizer& rasterizer, qz::raster::StripTarget& target) override
    {
        VectorStrip v { &rasterizer, &target, 0, &images, &patterns };
        const int32_t first = target.geometry().firstRow, last = int32_t(target.lastRow());
        if (pass)
            list.visitVectorPathsInLines(pass, renderVector, &v, first, last);
        else
            list.visitVectorPathsInLines(renderVector, &v, first, last);
        return uint32_t(v.result & 2);
    }
    uint32_t bandDone(qz::raster::FrameStatus&) override { return qz::raster::kBandComplete; }

    IDisplayList& list;
    DlVisitPass* pass;
    ImageStrip& images;
    qz::patterns::FramePatterns& patterns;
    int32_t lines;
};
} // namespace

void QzPdlFrameAdministrator::renderFrame(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    Frame* frame = find(parms.frame_id);
    const int32_t mode = rp.color_mode;
    const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
    const bool shapeOk = rp.pa_y_size >= 1 && rp.pa_x_size >= 0 && rp.pa_x_size % 32 == 0 && mode >= 0 && mode <= 4;
    if (frame && !shapeOk) {
        // The strip stays as the host left it: say so instead of passing it off as rendered.
        qz::message(1, "QZ_PDL : strip of %d x %d pixels in colour mode %d cannot be rendered", int(rp.pa_x_size),
            int(rp.pa_y_size), int(mode));
        m_pil->pilReportError(qz::kErrorStripFailed);
    }
    if (frame && shapeOk) {
        const int64_t width = rp.pa_x_size;
        const int32_t lineBytes
            = static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
        const size_t planeBytes = size_t(lineBytes) * size_t(rp.pa_y_size);
        bool havePlanes = true;
        for (int p = 0; p < planes; ++p)
            havePlanes = havePlanes && rp.bitmap.address[p] != nullptr;
        if (havePlanes) {
            if (rp.state == 1) {
                for (int p = 0; p < planes; ++p)
                    std::memset(rp.bitmap.address[p], (p == 0 && (mode == 3 || mode == 4)) ? 0xFF : 0, planeBytes);
            }
            // The host's planes cleared as it asked; drawn in the frame's rendered colour mode (the
            // planes that mode leaves out stay cleared).
            const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rendered = renderedParms(parms);
            if (!m_main.profiles)
                m_main.profiles = std::make_unique<qz::imaging::VectorProfiles>();
            selectProfiles(*m_main.profiles, rendered, true);
            if (m_swap.active && frame->link == m_swap.link) {
                const uint32_t r = renderSwap(*frame, rendered);
                if (r != 0) {
                    qz::message(
                        1, "QZ_PDL : the swap area failed for frame %d (0x%x)", int(parms.frame_id), unsigned(r));
                    m_pil->pilReportError(qz::kErrorStripFailed);
                }
            } else {
                renderStrip(*frame, rendered);
            }
        }
    }
    m_pil->pilFrameRendered(parms.frame_id, 1, 0, 0, 0);
}

void QzPdlFrameAdministrator::renderStrip(const Frame& frame, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    IDisplayList* list = frame.link->displayList();
    if (!list)
        return;
    const int32_t mode = rp.color_mode;
    const int64_t width = rp.pa_x_size;
    const int32_t lineBytes
        = static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
    list->setFrameNumber(frame.link->counter());
    list->setResolution(m_context.resolutionX(), m_context.resolutionY());
    list->setLineWidthFactor(frame.link->lineWidthFactor());
    list->setScaleFactors(frame.link->scaleFactorX(), frame.link->scaleFactorY());
    if (frame.final)
        list->markFinal(1);
    // A monochrome page: ink goes to the black plane (four planes) or to all three.
    if (mode == 0 || mode == 3) {
        list->renderStrip(static_cast<uint8_t*>(rp.bitmap.address[0]), lineBytes, rp.pa_x_size, rp.pa_org_y,
            rp.pa_y_size, mode == 3 ? 8 : 1);
    } else if (mode == 1) {
        for (int p = 0; p < 3; ++p)
            list->renderStrip(
                static_cast<uint8_t*>(rp.bitmap.address[p]), lineBytes, rp.pa_x_size, rp.pa_org_y, rp.pa_y_size, 1);
    } else if (mode == 2) {
        list->renderStrip(
            static_cast<uint8_t*>(rp.bitmap.address[3]), lineBytes, rp.pa_x_size, rp.pa_org_y, rp.pa_y_size, 1);
    }
    // Images and vectors in the order they were added.
    ImageStrip images { &rp, lineBytes, mode, {}, 0 };
    images.list = list;
    list->visitImageBands(QzImageStrip::keep, &images);
    list->clipBox(images.clip);
    images.maxStripWidth = m_context.maxStripWidth();
    // The frame's set-up, before its images too: they share the ink-reduction mask.
    m_main.scaleMode = frame.link->scalingMode(), m_main.halftoneMethod = frame.link->halftoning();
    if ((list->vectorPathCount() > 0 || (!images.bands.empty() && mode <= 2))
        && prepareRasterizer(m_main, *list, parms)) {
        images.spanMask = &m_main.rasterizer->spanMask();
        images.rasterProcessor = &m_main.rasterizer->rasterProcessor();
        images.inkMode = m_main.rasterizer->rasterProcessor().inkMode();
        if (m_main.rasterizer->blackPerBand() && !images.bands.empty()) {
            HalftoneCell fourPlaneCells[8] {};
            HalftoneSet fourPlanes {};
            sectionCells(m_context, mode, fourPlaneCells, fourPlanes);
            if (images.screenWithFourPlaneCells(fourPlanes, m_context.inkTable()) != 0)
                qz::message(1, "QZ_PDL : the images of frame %d are screened with the frame's cells (no memory)",
                    int(parms.frame_id));
        }
        if (m_main.rasterizer->colourResult() == 0)
            images.colour = &m_main.rasterizer->colour();
    }
    if (!images.bands.empty()) {
        if (!m_contone)
            m_contone = std::make_unique<qz::imaging::ContoneImages>();
        qz::imaging::ContoneStrip& cs = images.contoneStrip;
        const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
        for (int p = 0; p < planes; ++p)
            cs.planes[p] = static_cast<uint8_t*>(rp.bitmap.address[p]);
        cs.width = rp.pa_x_size, cs.firstLine = rp.pa_org_y, cs.lines = rp.pa_y_size;
        cs.lineBytes = lineBytes, cs.mode = mode;
        cs.clip[0] = images.clip.x0, cs.clip[1] = images.clip.y0, cs.clip[2] = images.clip.x1,
        cs.clip[3] = images.clip.y1;
        HalftoneCell halftoneCells[8] {};
        HalftoneSet set {};
        const bool cells = sectionCells(m_context, mode, halftoneCells, set);
        m_contone->setColour(m_main.profiles ? m_main.profiles->settings() : qz::imaging::CmmSettings {},
            cells ? &set : nullptr, m_context.inkTable());
        m_contone->setInkConverter(
            mode <= 2 && m_main.inks && m_main.inks->forImages ? m_main.rasterizer->colourConverter().raw() : nullptr);
        m_contone->beginStrip((uint64_t(uint32_t(frame.link->counter())) << 32) | uint32_t(parms.frame_id), cs);
        images.contone = m_contone.get();
    }
    renderVectors(m_main, *list, parms, images);
    reportLeftOut(m_main, parms.frame_id);
    images.renderBefore(-1);
    list->reserveColourisedImage(0); // the partition's memory back for the next strip's elements
    qz::raster::StripTarget target;
    if (images.colouredBands && mode == 2 && QzImageStrip::attachTarget(target, rp))
        m_main.rasterizer->finishStrip(target); // black of the coloured bands drawn after the vectors
    if (m_main.cache.frame == parms.frame_id)
        m_main.advance(rp.pa_org_y, rp.pa_y_size);
}

int QzPdlFrameAdministrator::openStripRenderers(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& host, int count)
{
    closeStripRenderers();
    const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED parms = renderedParms(host);
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    Frame* frame = find(parms.frame_id);
    const int32_t mode = rp.color_mode;
    if (count < 1 || !frame || !frame->link || rp.pa_y_size < 1 || rp.pa_x_size < 0 || rp.pa_x_size % 32 != 0
        || mode < 0 || mode > 4 || (m_swap.active && frame->link == m_swap.link))
        return 0;
    IDisplayList* list = frame->link->displayList();
    if (!list)
        return 0;
    bool images = false;
    list->visitImageBands([](void* any, const DlImageBand&) { *static_cast<bool*>(any) = true; }, &images);
    if (images)
        return 0;
    // Colour profiles map colours through modules of their own: the one road.
    if (!m_main.profiles)
        m_main.profiles = std::make_unique<qz::imaging::VectorProfiles>();
    selectProfiles(*m_main.profiles, parms, true);
    qz::imaging::VectorProfiles setup;
    selectProfiles(setup, parms, false);
    if (m_main.profiles->active() || setup.active())
        return 0;
    // A partial frame the host renders while the kernel interprets on takes the page's elements
    // into a list of its own (the page's goes on without them); without one it is rendered from
    // the page's list and secured before the kernel goes on.
    bool ahead = m_renderAhead && !frame->final && frame->link == m_link && !frame->ownsLink && m_inFlight < 0;
    if (ahead && list->vectorPathCount() > 0) {
        // The kernel's renderer takes the memory of its set-up here: one that would grow it from
        // the kernel heap on a renderer's thread while the kernel's thread interprets keeps the
        // frame on the page's list.
        const size_t need = setupNeed(m_main, *list, parms);
        size_t bytes = 0;
        rasterMemory(m_main, need, bytes);
        ahead = bytes >= need;
    }
    if (ahead) {
        if (QzPdlRdl* own = frame->link->splitFrame()) {
            frame->link = own;
            frame->ownsLink = true;
            m_inFlight = parms.frame_id;
            m_frameSplit = true;
            list = own->displayList();
        }
    }
    list->setFrameNumber(frame->link->counter());
    list->setResolution(m_context.resolutionX(), m_context.resolutionY());
    // Before the renderers start: they read the pens the factors give.
    list->setLineWidthFactor(frame->link->lineWidthFactor());
    list->setScaleFactors(frame->link->scaleFactorX(), frame->link->scaleFactorY());
    if (frame->final)
        list->markFinal(1);
    const bool vectors = list->vectorPathCount() > 0;
    if (vectors) {
        // Each renderer starts from the elements' lines worked out once here, on as many threads
        // as will render (firstLinesOf keeps nothing between calls).
        qz::raster::Rasterizer::BandPens framePens = qz::raster::Rasterizer::framePensOf(*list);
        list->seedVisitPasses(firstLinesOf, &framePens, count);
        m_main.pass = list->newVisitPass();
        if (!m_main.pass)
            return 0;
        // The kernel's memory first: the others are lent as much. Its set-up is made, as theirs,
        // on the thread that renders with it, before its first strip.
        m_main.cache = QzPdlRaster::Cache {};
        m_main.prepared = false;
        m_main.scaleMode = frame->link->scalingMode(), m_main.halftoneMethod = frame->link->halftoning();
        size_t bytes = 0;
        rasterMemory(m_main, setupNeed(m_main, *list, parms), bytes);
        m_main.lent = bytes;
    }
    m_workerList = list;
    m_workerFrame = parms.frame_id;
    // The others' set-up is made by each on its own thread, before its first strip, from the
    // first strip's parameters (their strips' planes not among them).
    m_workerFirst = parms;
    for (void*& plane : m_workerFirst.render_parms.bitmap.address)
        plane = nullptr;
    for (int w = 1; w < count; ++w) {
        auto st = std::make_unique<StripState>();
        st->scaleMode = m_main.scaleMode, st->halftoneMethod = m_main.halftoneMethod;
        if (vectors) {
            st->bytes = m_main.lent;
            st->memory.reset(new (std::nothrow)
                    std::max_align_t[(st->bytes + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
            st->pass = st->memory ? list->newVisitPass() : nullptr;
            if (!st->pass)
                break;
        }
        m_workers.push_back(std::move(st));
    }
    return 1 + int(m_workers.size());
}

void QzPdlFrameAdministrator::renderStripWith(int worker, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& host)
{
    if (worker < 0 || worker > int(m_workers.size()) || !m_workerList || host.frame_id != m_workerFrame)
        return;
    StripState& st = worker == 0 ? m_main : *m_workers[size_t(worker - 1)];
    {
        // The host's planes, cleared as it asked for them.
        const QZ_RENDER_PARMS& hp = host.render_parms;
        const int32_t mode = hp.color_mode;
        const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
        if (hp.pa_y_size < 1 || hp.pa_x_size < 0 || hp.pa_x_size % 32 != 0 || mode < 0 || mode > 4)
            return;
        for (int p = 0; p < planes; ++p)
            if (!hp.bitmap.address[p])
                return;
        if (hp.state == 1)
            for (int p = 0; p < planes; ++p)
                std::memset(hp.bitmap.address[p], (p == 0 && (mode == 3 || mode == 4)) ? 0xFF : 0,
                    size_t(lineBytesOf(mode, hp.pa_x_size)) * size_t(hp.pa_y_size));
    }
    // Drawn in the frame's rendered colour mode: its planes are among the host's.
    const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED parms = renderedParms(host);
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    const int32_t mode = rp.color_mode;
    const int64_t width = rp.pa_x_size;
    const int32_t lineBytes
        = static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
    IDisplayList& list = *m_workerList;
    // The set-up has the kernel's memory size and parameters: made as the kernel's was (a
    // failure is reported, the renderer's strips then without vectors, as on the one road).
    if (st.pass && !st.cache.valid && !st.prepared) {
        st.prepared = true;
        prepareRasterizer(st, list, m_workerFirst);
    }
    if (mode == 0 || mode == 3) {
        list.renderStrip(static_cast<uint8_t*>(rp.bitmap.address[0]), lineBytes, rp.pa_x_size, rp.pa_org_y,
            rp.pa_y_size, mode == 3 ? 8 : 1);
    } else if (mode == 1) {
        for (int p = 0; p < 3; ++p)
            list.renderStrip(
                static_cast<uint8_t*>(rp.bitmap.address[p]), lineBytes, rp.pa_x_size, rp.pa_org_y, rp.pa_y_size, 1);
    } else if (mode == 2) {
        list.renderStrip(
            static_cast<uint8_t*>(rp.bitmap.address[3]), lineBytes, rp.pa_x_size, rp.pa_org_y, rp.pa_y_size, 1);
    }
    ImageStrip images { &rp, lineBytes, mode, {}, 0 };
    renderVectors(st, list, parms, images);
    st.advance(rp.pa_org_y, rp.pa_y_size);
}

void QzPdlFrameAdministrator::closeStripRenderers()
{
    // The strip renderers' left-out elements, reported here on the host's thread.
    for (const auto& w : m_workers)
        m_main.cache.leftOut = m_main.cache.leftOut || w->cache.leftOut;
    if (m_workerList)
        reportLeftOut(m_main, m_workerFrame);
    m_workers.clear();
    m_main.pass.reset();
    // The kernel's own strips start their set-up again.
    m_main.cache = QzPdlRaster::Cache {};
    m_workerList = nullptr;
    m_workerFrame = -1;
}

void QzPdlFrameAdministrator::renderVectors(
    StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, QzImageStrip& images)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    if (list.vectorPathCount() == 0 || !st.cache.valid || st.cache.frame != parms.frame_id)
        return;
    // A strip renderer passes over the strips rendered by the others, as they left its elements.
    if (st.pass && st.cache.nextLine < rp.pa_org_y) {
        VectorStrip skip { st.rasterizer.get(), nullptr, 0, &images, &st.patterns, true, rp.pa_x_size,
            st.cache.nextLine, int64_t(rp.pa_org_y) - 1 };
        list.passOverLines(st.pass.get(), renderVector, &skip, int32_t(st.cache.nextLine), rp.pa_org_y - 1);
        st.cache.nextLine = rp.pa_org_y;
    }
    if (st.cache.nextLine != rp.pa_org_y)
        return;
    // The strip is a band of the rasterizer's frame: its elements come from the display list's
    // visit, the image bands drawn in between.
    StripBand band { list, st.pass.get(), images, st.patterns, rp.pa_y_size };
    st.status.firstLine = rp.pa_org_y;
    st.rasterizer->setBandSource(&band);
    st.rasterizer->rasterizeBand(static_cast<uint8_t*>(rp.bitmap.address[0]),
        static_cast<uint8_t*>(rp.bitmap.address[1]), static_cast<uint8_t*>(rp.bitmap.address[2]),
        static_cast<uint8_t*>(rp.bitmap.address[3]), st.status);
    st.rasterizer->setBandSource(nullptr);
    if (st.status.flags & qz::raster::kAreaElementFailed)
        st.cache.leftOut = true;
}

void QzPdlFrameAdministrator::reportLeftOut(StripState& st, int32_t frame)
{
    if (!st.cache.leftOut || st.cache.leftOutReported || !m_pil)
        return;
    // Once a frame: the page lacks drawing, so it is not passed off as rendered.
    st.cache.leftOutReported = true;
    qz::message(
        1, "QZ_PDL : elements of frame %d left out: too little rendering memory for their outlines", int(frame));
    m_pil->pilReportError(qz::kErrorStripFailed);
}

uint8_t QzPdlFrameAdministrator::colourFromMonochrome(
    int32_t plotRenderMode, int32_t pageColourMode, int32_t stripMode, int32_t colourCapability)
{
    if (plotRenderMode == 1 || colourCapability == 0)
        return 0;
    const bool monochrome = plotRenderMode == 2 || plotRenderMode == 3 || pageColourMode == 0 || pageColourMode == 3;
    return monochrome && (stripMode == 1 || stripMode == 2) ? 1 : 0;
}

uint8_t QzPdlFrameAdministrator::colourFromMonochrome(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const
{
    const Frame* frame = find(parms.frame_id);
    if (!frame || !frame->link)
        return 0;
    return colourFromMonochrome(frame->link->plotRenderMode(), frame->link->colorMode(), parms.render_parms.color_mode,
        m_context.colorCapability());
}

int32_t QzPdlFrameAdministrator::renderedColourMode(int32_t plotRenderMode, int32_t requested, int32_t colourCapability)
{
    if (requested < 0 || requested > 2)
        return requested;
    if (plotRenderMode == 1 || colourCapability == 0)
        return 0;
    if (plotRenderMode == 2 || plotRenderMode == 3)
        return requested == 0 ? 0 : 1;
    return requested;
}

QZ_PDL_RENDER_FRAME_PARMS_EXTENDED QzPdlFrameAdministrator::renderedParms(
    const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const
{
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED rendered = parms;
    const Frame* frame = find(parms.frame_id);
    if (frame && frame->link)
        rendered.render_parms.color_mode = renderedColourMode(
            frame->link->plotRenderMode(), parms.render_parms.color_mode, m_context.colorCapability());
    return rendered;
}

int32_t QzPdlFrameAdministrator::frameInkMode(int32_t request, int rasterContent)
{
    if (request == 0)
        return rasterContent == 1 ? 2 : 1;
    return request == 1 || request == 2 ? request : 0;
}

// The memory the rasterizer's frame set-up is handed out of: a strip renderer's own (as much as the
// kernel's set-up was lent), the kernel's raster buffer, or the element buffer grown to `need` when
// that is more than the raster buffer holds; `bytes` its size.
void* QzPdlFrameAdministrator::rasterMemory(StripState& st, size_t need, size_t& bytes)
{
    void* memory = m_rasterBuffer;
    bytes = size_t(m_rasterBufferSize);
    if (st.memory) {
        memory = st.memory.get(), bytes = st.bytes;
    } else if (need > bytes) {
        if (need > m_elementBufferSize && need <= size_t(INT32_MAX)) {
            if (m_elementBuffer)
                m_core->free(m_elementBuffer);
            m_elementBuffer = m_core->allocate(int32_t(need));
            m_elementBufferSize = m_elementBuffer ? need : 0;
        }
        if (m_elementBufferSize >= need)
            memory = m_elementBuffer, bytes = m_elementBufferSize;
    }
    return memory;
}

// The frame's patterns: factors (operation 76) and pattern mode (74) as the list holds them, and
// the ink levels the rasterizer's set-up thins one-bit tiles with.
void QzPdlFrameAdministrator::setUpPatterns(StripState& st, IDisplayList& list,
    const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, int32_t inkMode, uint8_t convertMonochrome)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    qz::patterns::FrameSetup ps;
    ps.colourMode = rp.color_mode;
    DlOption factors, patternMode;
    const bool haveFactors = list.lastOption(76, factors);
    const int mode74 = list.lastOption(74, patternMode) ? int(patternMode.words[0]) : 0;
    ps.factors = qz::raster::patternFactors(haveFactors ? factors.values[0] : 1.0f,
        haveFactors ? factors.values[1] : 1.0f, float(m_context.resolutionX()), float(m_context.resolutionY()), mode74);
    // The converter's levels are K, C, M, Y: grey tiles take K's, colour planes their ink's.
    if (rp.color_mode == 0)
        ps.inkLevels[0] = st.rasterizer->inkLevel(0);
    if (rp.color_mode == 1 || rp.color_mode == 2)
        for (int p = 0; p < 4; ++p)
            ps.inkLevels[p] = st.rasterizer->inkLevel((p + 1) % 4);
    ps.inkMode = inkMode;
    ps.blackPerBand = st.rasterizer->blackPerBand();
    ps.convertMonochrome = convertMonochrome;
    st.patterns.setup(ps);
}

namespace {
// The renderers' set-ups, one at a time: each writes the display list's one set of pattern tiles
// and copies them for its own strips before another writes them again.
std::mutex& setupMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The frame's colours: level bitmaps of the section's halftone cells (the built-in cell when it
// has none), black generated from three planes in mode 2; the section's ink-generation table (the
// host's, or the identity with rate 100), whose 257th byte is the share of the colour under
// generated black that is removed; the colour profiles' mapping when they are active; and, on the
// one-bit modes, the frame's ink mode. The set-up points into `cells` and `set`.
qz::raster::ColourSetup frameColourSetup(const QzPdlSectionContext& context, qz::imaging::VectorProfiles* profiles,
    IDisplayList& list, const QZ_RENDER_PARMS& rp, HalftoneCell (&cells)[8], HalftoneSet& set)
{
    sectionCells(context, rp.color_mode, cells, set);
    const uint8_t* const inkTable = context.inkTable();
    qz::raster::ColourSetup colour { &set, rp.color_mode, inkTable ? inkTable[256] : uint8_t(100) };
    if (profiles && profiles->active())
        colour.mapRgb = &qz::imaging::VectorProfiles::mapRgb, colour.mapContext = profiles;
    // Ink reduction: the frame's ink mode, and each ink's level from its own cell (the part
    // of the cell its full level inks), in the planes' order K (or grey), C, M, Y.
    if (rp.color_mode >= 0 && rp.color_mode <= 2)
        colour.inkMode = QzPdlFrameAdministrator::frameInkMode(rp.ink_reduction, list.hasRasterContent());
    return colour;
}

size_t frameSetupNeed(IDisplayList& list, const qz::raster::ColourSetup& colour)
{
    return qz::raster::Rasterizer::memoryNeed(list.vectorPathCount(), 64) + qz::raster::FrameColour::memoryNeed(colour);
}
} // namespace

size_t QzPdlFrameAdministrator::setupNeed(
    const StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms) const
{
    HalftoneCell halftoneCells[8] {};
    HalftoneSet set {};
    return frameSetupNeed(
        list, frameColourSetup(m_context, st.profiles.get(), list, parms.render_parms, halftoneCells, set));
}

bool QzPdlFrameAdministrator::prepareRasterizer(
    StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    const int32_t count = list.vectorPathCount();
    // A change of strip height alone (a page's shorter last strip) keeps the set-up: preparing
    // again would restart the polygons that continue from the strip above.
    if (st.reuses(parms.frame_id, rp.pa_x_size, rp.pa_org_y))
        return true;
    const std::lock_guard<std::mutex> lock(setupMutex());
    // The set-up writes the tiles of this frame: none is left over from the frame before.
    qz::patterns::FramePatterns::dropListTiles(list, rp.color_mode);
    st.cache = QzPdlRaster::Cache {};
    HalftoneCell halftoneCells[8] {};
    HalftoneSet set {};
    const qz::raster::ColourSetup colour = frameColourSetup(m_context, st.profiles.get(), list, rp, halftoneCells, set);
    const uint8_t* const inkTable = m_context.inkTable();
    const size_t need = frameSetupNeed(list, colour);
    size_t bytes = 0;
    // The frame's buffers are handed out of the chosen memory from its start.
    void* const memory = rasterMemory(st, need, bytes);
    st.beginSetup(memory, bytes);
    if (!st.rasterizer || st.rasterizer->attachDisplayList(&list) != 0) {
        qz::message(0, "QZ_PDL : creation of RDL failed ");
        return false;
    }
    st.rasterizer->setColourMapping(colour.mapRgb, colour.mapContext);
    // The render call's colour profiles, as the rasterizer selects among them.
    std::vector<qz::imaging::ProfileEntry> entries;
    std::vector<const qz::imaging::ProfileEntry*> entryList;
    const int32_t strategy = profileEntries(parms, entries, entryList);
    // As many edge nodes as the memory holds beyond the minimum.
    const int32_t description[4] { 0, 0, 0, INT32_MAX };
    const uint8_t convertMonochrome = colourFromMonochrome(parms);
    const uint32_t r = st.rasterizer->beginFrame(st.status, &set,
        reinterpret_cast<const qz::raster::PixelTranslationTable*>(inkTable), description, QzPdlRaster::allocateBlock,
        QzPdlRaster::releaseBlock, &st.region, rp.pa_org_y, rp.pa_y_size, int32_t(rp.pa_x_size), colour.inkMode,
        st.scaleMode, st.halftoneMethod, strategy, int32_t(entryList.size()), entryList.data(), convertMonochrome);
    st.status.bytesPerLine = lineBytesOf(rp.color_mode, rp.pa_x_size);
    st.inks->forImages = r == 0 && rp.color_mode >= 0 && rp.color_mode <= 2
        && qz::raster::frameCells(&set, rp.color_mode, false).cells[0] != &RasterProcessor::builtInCell();
    if (r & qz::raster::kColourManagementRefused) {
        qz::message(1, "QZ_PDL : the colour management of frame %d cannot be set up", int(parms.frame_id));
        if (m_pil)
            m_pil->pilReportError(qz::raster::kColourManagementRefused);
    }
    if (r != 0) {
        qz::message(1, "QZ_PDL : not enough rendering memory for %d vector elements", int(count));
        // The strip goes out without its vectors: not passed off as rendered (a strip
        // renderer's set-up fails on the host's thread too).
        if (m_pil)
            m_pil->pilReportError(qz::kErrorStripFailed);
        return false;
    }
    setUpPatterns(st, list, parms, colour.inkMode, convertMonochrome);
    st.patterns.takeListTiles(list);
    DlBox clip;
    list.clipBox(clip);
    st.setupDone(parms.frame_id, clip, rp.pa_x_size, rp.pa_y_size, rp.pa_org_y, colour.inkMode);
    return true;
}
