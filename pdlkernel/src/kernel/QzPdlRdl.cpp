/*
 * Owns the display list of one page or frame and applies to it the turns, scalings and shifts
 * asked by the kernel and the host. The constructor makes the list, text orientation is applied
 * once, and setTransformations then applies the host's request, first taking back the one of an
 * earlier frame. The page box is moved along with the list, so the box methods can answer with it
 * or cut the drawing to it. The first requests are also remembered, for reapplyForPostProcessing
 * to convert the list without turning it when the raster is turned instead.
 */
#include "kernel/QzPdlRdl.h"

#include "displaylist/DisplayListFactory.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzPdlMemoryManager.h"
#include "kernel/QzPdlSectionContext.h"
#include "rasterizer/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>

namespace {
// The list's allocation callbacks receive no object to work on, so the core they use is kept here;
// each run of the main constructor sets it.
QzPdlMemoryManager* g_core = nullptr;
void* allocateDefault(int32_t size) { return g_core ? g_core->allocate(size) : nullptr; }
void freeDefault(void* block)
{
    if (g_core && block)
        g_core->free(block);
}

// Both 0 and 1 count as "no scaling asked", within a millionth, so a field left at 0 does not
// collapse the drawing.
bool notNeutral(float v) { return std::fabs(v) > 1e-6f && std::fabs(v - 1.0f) > 1e-6f; }

// A box under the display list's mirror (63 flips x, 0xFC00 flips y) and quarter turns
// ((x, y) -> (y, -x) each), so a kept page box follows the drawing.
DlBox mirrored(const DlBox& b, int code)
{
    // The negated edges also trade places, so the lesser one stays first: { 10, 20, 110, 220 }
    // flipped in x becomes { -110, 20, -10, 220 }.
    return code == 63 ? DlBox { -b.x1, b.y0, -b.x0, b.y1 } : DlBox { b.x0, -b.y1, b.x1, -b.y0 };
}
DlBox turned(DlBox b, int quarterTurns)
{
    // One turn takes { 0, 0, 100, 50 } to { 0, -100, 50, 0 }: the old x extent becomes the y
    // extent, below 0.
    for (int i = 0; i < quarterTurns; ++i)
        b = DlBox { b.y0, -b.x1, b.y1, -b.x0 };
    return b;
}
} // namespace

QzPdlRdl::QzPdlRdl(const QzPdlSectionContext& context, QzPdlMemoryManager* core)
{
    g_core = core;
    // The memory manager must exist before the list, which is created on it. When any of the three
    // creations fails the constructor returns early without a list, and the methods that reach for
    // the list on a caller's behalf test for that.
    if (QuorbMemoryManager::CreateInstance(IMemoryManager::iid(), m_memory, core) != 1
        || !(m_rasterizer = qz::raster::createRasterizer("QuorbRasterizer"))) {
        qz::message(0, "QZ_PDL : creation of RDL failed ");
        return;
    }
    m_list = DisplayListFactory::create(m_memory, context.displayListBufferSize(), 100000, context.storagePath());
    if (!m_list) {
        qz::message(0, "QZ_PDL : creation of RDL failed ");
        m_rasterizer.reset();
        return;
    }
    m_colorMode = context.colorMode();
    m_plotRenderMode = context.plotRenderMode();
    m_language = context.languageCode();
    m_list->setColorMode(m_colorMode);
    m_list->setAllocator(allocateDefault, freeDefault, 0);
    m_rasterizer->attachDisplayList(m_list);
    const auto& translation = context.pixelTranslation();
    m_list->setPixelTranslationTable(translation.empty() ? nullptr : translation.data());
    m_list->enable(1);
    m_clipHalf = context.maximumPlotLength();
    m_list->setMaximumPlotLength(m_clipHalf);
    m_list->setScalingMethod(1);
    // With a free clip, setHalfClip leaves the list's own clip alone. Such a page keeps a page box
    // too, as does a text page whose text is not fitted to it.
    m_freeClip = m_language == qz::kHp2 && context.hp2().ps_type != 1;
    const bool textPage = isTextPage() && !(m_language == qz::kText && context.text().fit_page_to_text);
    m_pageBoxKept = m_freeClip || textPage;
    float first = 0, second = 0;
    // The first limit is the page's length and the second its width; the casts drop any fraction.
    context.pageLimits(first, second);
    m_pageWidth = static_cast<int32_t>(second);
    m_pageLength = static_cast<int32_t>(first);
    if (textPage)
        m_pageBox = DlBox { 0, 0, m_pageLength, m_pageWidth };
}

QzPdlRdl::~QzPdlRdl()
{
    if (m_list)
        DisplayListFactory::release(m_list);
    m_rasterizer.reset();
}

// Copying gives an empty pointer, since a unique_ptr cannot be shared: a frame copied from its
// page has no rasterizer of its own.
QzPdlRdl::OwnRasterizer::OwnRasterizer(const OwnRasterizer&) : std::unique_ptr<qz::raster::Rasterizer>() { }
QzPdlRdl::OwnRasterizer::~OwnRasterizer() = default;

// The copy takes over the page's state, then its list pointer is replaced at once, so that the two
// objects do not release the same list.
QzPdlRdl::QzPdlRdl(const QzPdlRdl& page, IDisplayList* list) : QzPdlRdl(page) { m_list = list; }

// The caller owns the returned frame, which owns the split-off list. Null means there was no list,
// nothing was split off, or memory ran out.
QzPdlRdl* QzPdlRdl::splitFrame()
{
    if (!m_list)
        return nullptr;
    IDisplayList* const list = m_list->splitElements();
    if (!list)
        return nullptr;
    QzPdlRdl* const frame = new (std::nothrow) QzPdlRdl(*this, list);
    // Without a frame nobody would own the split-off list, so it is released here.
    if (!frame)
        DisplayListFactory::release(list);
    return frame;
}

void QzPdlRdl::setHalfClip()
{
    // The square is centred on the origin because turns and mirrors carry the drawing to negative
    // coordinates.
    if (m_list && !m_freeClip)
        m_list->setClip(DlBox { -m_clipHalf, -m_clipHalf, m_clipHalf, m_clipHalf });
}

bool QzPdlRdl::empty()
{
    if (!m_list || m_list->elementCount() == 0)
        return true;
    // A stroke or a fill draws, in white too (it covers what lies under it).
    if (m_list->vectorPathCount() > 0)
        return false;
    // Without vectors, the ink box decides: it comes back inverted when nothing grew it.
    const DlBox box = inkBox();
    return box.x0 > box.x1 || box.y0 > box.y1;
}

namespace {
void growBox(DlBox& box, int64_t x0, int64_t y0, int64_t x1, int64_t y1)
{
    // The limits keep the difference of two clamped edges within 0x7FFFFFFF, which still fits 32
    // bits. They also lie inside the inverted box that inkBox starts from, so the first growth
    // replaces its lower edges.
    auto clamp = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, -0x40000000, 0x3FFFFFFF)); };
    box.x0 = std::min(box.x0, clamp(x0)), box.y0 = std::min(box.y0, clamp(y0));
    box.x1 = std::max(box.x1, clamp(x1)), box.y1 = std::max(box.y1, clamp(y1));
}
} // namespace

// Joins the boxes of vectors and image bands, and falls back on the list's bounding box for
// content that neither covers. The result is inverted (x0 > x1) when nothing draws, so callers
// must test it before use.
DlBox QzPdlRdl::inkBox()
{
    DlBox box { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
    if (!m_list || m_list->elementCount() == 0)
        return box;
    // Vector elements: a contour of one point is a pen move, one of two points or more draws (a
    // polygon takes three). The points are the lines' centres: the pen's overhang is left out.
    // The list tells their box when it can; otherwise each element is visited.
    DlBox vectors;
    if (m_list->vectorInkBox(vectors)) {
        // The list may answer with an inverted box, which must not be joined.
        if (vectors.x0 <= vectors.x1 && vectors.y0 <= vectors.y1)
            growBox(box, vectors.x0, vectors.y0, vectors.x1, vectors.y1);
    } else {
        // The visitor captures nothing and gets the box through its context pointer, as the list
        // expects a plain callback.
        m_list->visitVectorPaths(
            [](void* context, int32_t, const int32_t* points, const int32_t* counts, int32_t contours, uint8_t fill,
                uint32_t, const DlStroke& stroke) {
                DlBox& b = *static_cast<DlBox*>(context);
                const int32_t least = fill == 0 ? 2 : 3;
                // The points' least and greatest, then clamped as a box grows (the same box).
                int32_t x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
                // The step adds counts[c] for skipped contours too, or the following ones would
                // read the wrong points. With counts { 1, 4 }, the single point is passed over and
                // the second contour starts at point 1, that is points[2].
                for (int32_t c = 0, at = 0; c < contours; at += counts[c++]) {
                    if (counts[c] < least)
                        continue;
                    for (int32_t i = at; i < at + counts[c]; ++i) {
                        x0 = std::min(x0, points[2 * i]), x1 = std::max(x1, points[2 * i]);
                        y0 = std::min(y0, points[2 * i + 1]), y1 = std::max(y1, points[2 * i + 1]);
                    }
                }
                // Each element is measured in a box of its own so that its window can cut it
                // before it joins the total. If no contour qualified, or the window misses it, the
                // box stays inverted and is dropped.
                DlBox element { 0x40000000, 0x40000000, -0x40000000, -0x40000000 };
                if (x0 <= x1)
                    growBox(element, x0, y0, x1, y1);
                // An element under a window draws only inside it.
                if (stroke.windowed) {
                    element.x0 = std::max(element.x0, stroke.window.x0),
                    element.y0 = std::max(element.y0, stroke.window.y0);
                    element.x1 = std::min(element.x1, stroke.window.x1),
                    element.y1 = std::min(element.y1, stroke.window.y1);
                }
                if (element.x0 <= element.x1 && element.y0 <= element.y1)
                    growBox(b, element.x0, element.y0, element.x1, element.y1);
            },
            &box);
    }
    bool images = false;
    struct Images {
        DlBox* box;
        bool* any;
    } imagesVisit { &box, &images };
    m_list->visitImageBands(
        [](void* context, const DlImageBand& band) {
            auto& v = *static_cast<Images*>(context);
            *v.any = true;
            growBox(*v.box, band.destination.x0, band.destination.y0, band.destination.x1, band.destination.y1);
        },
        &imagesVisit);
    // Boxes (and images without bands) are not visited: a list without vectors and image bands
    // whose text has lines other than paths is measured by its elements' box.
    if (m_list->vectorPathCount() == 0 && !images) {
        const std::string text = m_list->elementText();
        bool boxes = false;
        for (size_t at = 0; at < text.size() && !boxes;) {
            // The last line may lack a newline: find then gives npos, which the minimum turns into
            // the text's size. Empty lines are passed over by end > at.
            const size_t end = std::min(text.find('\n', at), text.size());
            boxes = end > at && text.compare(at, 5, "path ") != 0 && text.compare(at, 8, "polygon ") != 0;
            at = end + 1;
        }
        if (boxes) {
            // Their box after the transformations, as the list keeps it.
            DlBox saved;
            m_list->clipBox(saved);
            // The box is measured under the wide clip, so a narrower clip in force does not cut
            // it, and the caller's clip is put back afterwards. With a free clip the present one
            // applies.
            setHalfClip();
            const DlBox all = m_list->boundingBox();
            m_list->setClip(saved);
            if (all.x0 <= all.x1)
                growBox(box, all.x0, all.y0, all.x1, all.y1);
        }
    }
    return box;
}

int QzPdlRdl::rasterOnlyClass(int32_t code)
{
    const qz::Language* language = qz::languageByCode(code);
    // An unknown language gets class 2; the callers here compare with 1, so it is handled as not
    // raster-only.
    return language ? language->rasterClass : 2;
}

// A text page that keeps its box is answered with that box at once, with a scale of 1 and raster
// kind 0. Otherwise the list is measured under the wide clip, and the scale and kind are filled in
// even when the box turns out empty.
DlBox QzPdlRdl::frameBox(float& maxScale, int32_t& rasterKind)
{
    maxScale = 1.0f;
    rasterKind = 0;
    if (!m_list)
        return DlBox {};
    if (m_pageBoxKept && !m_freeClip)
        return m_pageBox;
    DlBox saved;
    m_list->clipBox(saved);
    setHalfClip();
    DlBox box = m_list->boundingBox();
    m_list->setClip(saved);
    DlInformation info;
    m_list->information(info);
    maxScale = info.maxScalingFactor;
    rasterKind = info.rasterKind;
    if (box.x0 > box.x1)
        return DlBox {};
    // The upper edges move out by one except for raster-only languages, so { 0, 0, 99, 49 }
    // becomes { 0, 0, 100, 50 }.
    if (rasterOnlyClass(m_language) != 1) {
        ++box.x1;
        ++box.y1;
    }
    return box;
}

DlBox QzPdlRdl::frameBoxInPage(float& maxScale, int32_t& rasterKind)
{
    DlBox box = frameBox(maxScale, rasterKind);
    const DlBox& page = m_pageBox;
    // A page box of four zeros means none was given, and the drawing is then not cut. Neither is a
    // frame of a split page. Otherwise { -20, 10, 500, 300 } on a page of { 0, 0, 400, 600 } gives
    // { 0, 10, 400, 300 }.
    const bool pageGiven = page.x0 || page.y0 || page.x1 || page.y1;
    if (m_partial || !pageGiven || box.x0 > box.x1)
        return box;
    box = DlBox { std::max(box.x0, page.x0), std::max(box.y0, page.y0), std::min(box.x1, page.x1),
        std::min(box.y1, page.y1) };
    return box.x0 <= box.x1 && box.y0 <= box.y1 ? box : DlBox {};
}

void QzPdlRdl::accumulateBox(const DlBox& box)
{
    const DlBox& a = m_accumulated;
    // Four zeros stand for "nothing accumulated yet": joining with them would wrongly pull the
    // union to the origin.
    if (!(a.x0 || a.y0 || a.x1 || a.y1)) {
        m_accumulated = box;
        return;
    }
    m_accumulated
        = DlBox { std::min(a.x0, box.x0), std::min(a.y0, box.y0), std::max(a.x1, box.x1), std::max(a.y1, box.y1) };
}

void QzPdlRdl::setPageSize(int32_t width, int32_t length)
{
    if (width > 0)
        m_pageWidth = width;
    if (length > 0) {
        m_pageLength = length;
    } else if (m_freeClip) {
        // A length that is not positive ends the free clip. m_pageBoxKept stays as it was, so
        // frameBox answers with the page box from then on.
        m_freeClip = false;
        setHalfClip();
    }
    // Only a counter of 255 lets the size reach the page box; once markFrame has moved it on, a
    // new size leaves the box as it is.
    if (m_pageBoxKept && m_counter == 255)
        m_pageBox = DlBox { 0, 0, m_pageWidth, m_pageLength };
}

void QzPdlRdl::markFrame(bool partial)
{
    // Once one frame was partial the page counts as split for good, whereas m_final tells about
    // the latest frame alone.
    if (partial)
        m_partial = true;
    m_final = !partial;
    ++m_counter;
    if (m_list && m_lineWidth)
        m_list->setLineWidth(m_lineWidth);
    setHalfClip();
}

QzPdlRdl::Allowed QzPdlRdl::transformationsAllowed()
{
    Allowed a;
    if (!m_list)
        return a;
    DlInformation info;
    a.areaMapping = m_list->areaMappingPossible(info) == 1 ? 1 : 0;
    a.errorDiffusion = m_list->errorDiffusionPossible() == 1 ? 1 : 0;
    // On a split page each frame would be shifted by its own bounding box and the frames would no
    // longer join, so auto-shift is refused unless a page box is kept or the language is text.
    a.autoShift = (m_partial && !m_pageBoxKept && m_language != qz::kText) ? 0 : 1;
    // An in-memory list that spilled and fills what its partition has left cannot turn.
    if (DisplayListFactory::getDisplayListType() == DISPLAY_LIST_MEMORY && m_list->hasOverflowed() && m_memory
        && int64_t(m_list->size()) + 4 >= int64_t(m_memory->getAvailableSize(1)))
        a.rotation = 0;
    if (m_list->hasRasterContent() == 1)
        a.rotation = 0;
    // Mode 5 is the area mapping chosen by an earlier setTransformations call; the call that first
    // asks for it checks the same case itself.
    if (m_language == qz::kHp2 && m_scalingMode == 5 && m_partial) {
        qz::message(2, "QZ_PDL : all transformations are not allowed for this frame");
        a.symmetry = a.rotation = 0;
    }
    // A DWF page split into frames: area mapping is decided once, at the first frame asked, and
    // refused when the drawing spans the page's whole width.
    if (m_language == qz::kDwf && a.areaMapping && m_partial) {
        if (m_dwfAreaMapping == 0) {
            DlInformation info;
            m_list->information(info);
            // Both extents are inclusive, hence the 1: y from 0 to 841 is 842 across, and on a
            // page 842 wide the decision is 2 (refused). 0 means undecided, 1 permitted.
            const int64_t across = int64_t(info.extents.y1) - info.extents.y0 + 1;
            m_dwfAreaMapping = across == m_pageWidth ? 2 : 1;
        }
        if (m_dwfAreaMapping == 2) {
            a.areaMapping = 0;
            qz::message(2, "QZ_PDL : Area Mapping is not allowed for this frame (DWF limitation with large landscape)");
        }
    }
    return a;
}

// Applies in a fixed order: scaling, mirror, turn, auto-shift, resolution conversion, shift. The
// result joins the status bits of the list's calls; a refused step only gives a message and the
// others still run. With turnedAfter the raster is mirrored, turned and shifted later, so those
// steps are left out here though the requests are still recorded.
uint32_t QzPdlRdl::setTransformations(const tagQZ_PDL_TRANSFORMATION& tr, int32_t width, bool turnedAfter)
{
    if (!m_list)
        return 0;
    uint32_t status = 0;
    const Allowed allowed = transformationsAllowed();
    // A later frame of the same page: the list still holds the earlier frame's transformation.
    // Take it back (as a reset does) so that the request applies to the page once.
    const bool again = m_hostTransformed;
    if (again) {
        // The page box, shifts and orientation must go back together with the list's undo, or a
        // second frame would add the same shift twice.
        m_pageBox = m_beforeHost.pageBox;
        m_shiftX = m_beforeHost.shiftX, m_shiftY = m_beforeHost.shiftY;
        m_orientation = m_beforeHost.orientation, m_mirror = m_beforeHost.mirror;
        m_autoShiftDone = m_beforeHost.autoShiftDone, m_orientationTaken = m_beforeHost.orientationTaken;
    } else {
        m_beforeHost = BeforeHost { m_pageBox, m_shiftX, m_shiftY, m_orientation, m_mirror, m_autoShiftDone,
            m_orientationTaken };
        m_hostTransformed = true;
    }
    m_list->resetTransformations();
    if (tr.reset || again) {
        status |= m_list->undo();
        // The conversion the undo took back no longer widens the pens.
        m_lineWidthFactor = 1;
        m_list->setLineWidthFactor(m_lineWidthFactor);
        // A text page goes back to the box the kernel gave it (its own turn included).
        if (m_pageBoxKept)
            m_pageBox = isTextPage() ? m_beforeHost.pageBox : DlBox { 0, 0, m_pageWidth, m_pageLength };
        // What the kernel itself applied stays: the text turn and shift. A raster image's turn
        // is in its bands (the front-end turned them), which the undo leaves as they are.
        if (isTextPage() && m_textRotation > 0)
            status |= m_list->rotate(m_textRotation);
        if (isTextPage() && (m_textShift.x0 || m_textShift.y0))
            status |= m_list->translate(m_textShift.x0, m_textShift.y0);
    }
    if (notNeutral(tr.scaling.x) || notNeutral(tr.scaling.y))
        status |= applyScaling(allowed, tr.scaling.x, tr.scaling.y, tr.lineWidthScaling);
    const bool areaMappingAsked = tr.scaling_method == 2 && allowed.areaMapping;
    // m_scalingMode still holds the previous choice at this point, so transformationsAllowed
    // cannot know that this request asks for area mapping.
    const bool refuseTurns = m_language == qz::kHp2 && m_partial && areaMappingAsked;
    if ((tr.symmetry == 1 || tr.symmetry == 2) && !turnedAfter) {
        if (allowed.symmetry && !refuseTurns) {
            status |= m_list->mirror(tr.symmetry == 1 ? 63 : 0xFC00);
            m_pageBox = mirrored(m_pageBox, tr.symmetry == 1 ? 63 : 0xFC00);
        } else {
            qz::message(2, "QZ_PDL : symmetry is not allowed for this frame");
        }
    }
    if (tr.rotation >= 1 && tr.rotation <= 3 && !turnedAfter) {
        if (allowed.rotation && !refuseTurns) {
            status |= m_list->rotate(tr.rotation);
            m_pageBox = turned(m_pageBox, tr.rotation);
        } else {
            qz::message(2, "QZ_PDL : rotation is not allowed for this frame");
        }
    }
    m_lineWidth = static_cast<uint8_t>(width & 0xFF);
    if (m_lineWidth)
        m_list->setLineWidth(m_lineWidth);
    if (tr.auto_shift == 1) {
        if (allowed.autoShift) {
            // The box is taken after scaling and turning, and its lower corner goes to the origin:
            // one starting at (-30, 12) is moved by (30, -12). The page box moves by the same
            // amount.
            const DlBox box = m_list->boundingBox();
            if (box.x0 <= box.x1) {
                status |= m_list->translate(-box.x0, -box.y0);
                m_pageBox = DlBox { m_pageBox.x0 - box.x0, m_pageBox.y0 - box.y0, m_pageBox.x1 - box.x0,
                    m_pageBox.y1 - box.y0 };
            }
            DlInformation info;
            m_list->information(info);
            // Remembered only for a turned or mirrored drawing, where the shift below then needs
            // no start corner.
            if (info.orientation || info.mirror || m_rasterRotation)
                m_autoShiftDone = true;
        } else {
            qz::message(2, "QZ_PDL : auto-shift not allowed for this frame");
        }
    }
    if (tr.scaling_method == 1) {
        m_scalingMode = 2;
    } else if (tr.scaling_method == 2) {
        if (allowed.areaMapping) {
            m_scalingMode = 5;
        } else {
            qz::message(2, "QZ_PDL : area mapping scaling not possible");
            m_scalingMode = 1;
        }
    } else {
        m_scalingMode = 1;
    }
    m_list->setScalingMethod(static_cast<uint8_t>(m_scalingMode));
    switch (tr.halftoning_method) {
    case 0:
    case 1:
        if (allowed.errorDiffusion) {
            m_halftoning = tr.halftoning_method;
        } else {
            qz::message(2,
                tr.halftoning_method == 0
                    ? "QzPdlRdl::setTransformations() : Floyd-Steinberg halftoning method not possible"
                    : "QzPdlRdl::setTransformations() : Error Diffusion halftoning method not possible");
            m_halftoning = 2;
        }
        break;
    case 3:
        // Here the choice follows the scaling: error diffusion (1) with area mapping, 2 otherwise.
        m_halftoning = (tr.scaling_method == 2 && allowed.areaMapping) ? 1 : 2;
        break;
    default:
        m_halftoning = 2;
        break;
    }
    const float rx = tr.resolutionConversion.x, ry = tr.resolutionConversion.y;
    // Both factors must be positive and at least one must differ from neutral: 2 and 0 give no
    // conversion, 2 and 1 do.
    const bool conversion = (notNeutral(rx) || notNeutral(ry)) && rx > 0 && ry > 0;
    if (conversion)
        status |= applyConversion(rx, ry);
    const bool turned = (tr.rotation >= 1 && tr.rotation <= 3) || tr.symmetry == 1 || tr.symmetry == 2;
    // The orientation is read back from the list, once at first and again whenever a turn or
    // mirror was asked.
    if (!m_orientationTaken || turned) {
        DlInformation info;
        m_list->information(info);
        m_orientation = info.orientation, m_mirror = info.mirror;
        m_orientationTaken = true;
    }
    // The first non-neutral request of each kind is kept for re-application.
    if (m_requests.scaleX == 1.0f && m_requests.scaleY == 1.0f && (notNeutral(tr.scaling.x) || notNeutral(tr.scaling.y))
        && tr.scaling.x > 0 && tr.scaling.y > 0) {
        m_requests.scaleX = tr.scaling.x, m_requests.scaleY = tr.scaling.y;
        m_requests.lineWidthScaling = tr.lineWidthScaling;
    }
    if (m_requests.symmetry == 0 && (tr.symmetry == 1 || tr.symmetry == 2))
        m_requests.symmetry = tr.symmetry;
    if (m_requests.rotation == 0 && tr.rotation >= 1 && tr.rotation <= 3)
        m_requests.rotation = tr.rotation;
    if (m_requests.conversionX == 1.0f && m_requests.conversionY == 1.0f && conversion) {
        m_requests.conversionX = rx, m_requests.conversionY = ry, m_requests.ratio = rx / ry;
    }
    const bool inForce = m_orientation || m_mirror || m_rasterRotation;
    if (turnedAfter) {
        // The raster is shifted once it is turned (shiftTurnedRaster).
    } else if (rasterOnlyClass(m_language) == 1 && inForce && tr.auto_shift == 0) {
        m_shiftX += tr.shift.x, m_shiftY += tr.shift.y;
        if (m_autoShiftDone) {
            status |= m_list->translate(m_shiftX, m_shiftY);
        } else {
            computeStartCorner(m_shiftX, m_shiftY);
            status |= m_list->translate(m_startX, m_startY);
        }
    } else if (tr.shift.x || tr.shift.y) {
        status |= m_list->translate(tr.shift.x, tr.shift.y);
    }
    return status;
}

uint32_t QzPdlRdl::applyScaling(const Allowed& allowed, float x, float y, int32_t lineWidthScaling)
{
    // One neutral factor does not excuse the other: x = 2 with y = 0 gets here and is refused.
    if (!(allowed.scaling && x > 0 && y > 0)) {
        qz::message(2, "QZ_PDL : scaling is not allowed for this frame");
        return 0;
    }
    const uint32_t status = m_list->scale(x, y, lineWidthScaling);
    // Rounds to the nearest unit, halves away from zero: 25 scaled by 0.5 gives 13.
    auto s = [](int32_t v, float f) { return static_cast<int32_t>(std::lround(double(v) * f)); };
    m_pageBox = DlBox { s(m_pageBox.x0, x), s(m_pageBox.y0, y), s(m_pageBox.x1, x), s(m_pageBox.y1, y) };
    return status;
}

uint32_t QzPdlRdl::applyConversion(float x, float y)
{
    // The factor multiplies up over calls, so whoever undoes the list must set it back to 1 first.
    // Converting by 2 in x and 1 in y doubles it.
    m_lineWidthFactor *= x / y;
    m_list->setLineWidthFactor(m_lineWidthFactor);
    return m_list->anisotropicScale(x, y, 0);
}

void QzPdlRdl::computeStartCorner(int32_t shiftX, int32_t shiftY)
{
    // The page raster's lines run along the list's x axis (the page length), its columns along y
    // (the page width). It is scaled, mirrored, turned ((x, y) -> (y, -x) each) and converted in
    // that order; an axis the mirror or the turns carried below 0 starts at its extent - 1.
    double extentX = double(m_pageLength) * m_requests.scaleX, extentY = double(m_pageWidth) * m_requests.scaleY;
    bool negativeX = m_mirror == 63, negativeY = m_mirror == 0xFC00;
    // The modulo also brings negative orientations into 0 to 3. For a page 1000 long and 600 wide,
    // unscaled and turned once, the extents become 600 by 1000 and y turns negative, so the start
    // is (shiftX, shiftY + 999).
    for (int i = 0; i < ((m_orientation % 4) + 4) % 4; ++i) {
        std::swap(extentX, extentY);
        const bool wasX = negativeX;
        negativeX = negativeY, negativeY = !wasX;
    }
    m_outputWidth = int32_t(std::lround(extentX * m_requests.conversionX));
    m_outputHeight = int32_t(std::lround(extentY * m_requests.conversionY));
    m_startX = shiftX + (negativeX ? m_outputWidth - 1 : 0);
    m_startY = shiftY + (negativeY ? m_outputHeight - 1 : 0);
}

// Rebuilds the list with scaling and conversion only, leaving mirror and turn to be done on the
// raster. The recorded turn and mirror are cleared, so a later setTransformations can record them
// anew.
uint32_t QzPdlRdl::reapplyForPostProcessing(bool on)
{
    if (!m_list)
        return 0;
    const Allowed allowed = transformationsAllowed();
    m_list->resetTransformations();
    uint32_t status = m_list->undo();
    m_lineWidthFactor = 1;
    m_list->setLineWidthFactor(m_lineWidthFactor);
    if (notNeutral(m_requests.scaleX) || notNeutral(m_requests.scaleY))
        status |= applyScaling(allowed, m_requests.scaleX, m_requests.scaleY, m_requests.lineWidthScaling);
    // The list is converted along its own axes: factors exchanged by an earlier call are taken
    // back for it, so that every frame of the page is converted alike.
    const bool exchanged = m_conversionExchanged;
    const float cx = exchanged ? m_requests.conversionY : m_requests.conversionX;
    const float cy = exchanged ? m_requests.conversionX : m_requests.conversionY;
    if (notNeutral(cx) || notNeutral(cy))
        status |= applyConversion(cx, cy);
    const int32_t rotation = m_requests.rotation;
    m_requests.symmetry = 0, m_requests.rotation = 0;
    m_orientation = 0, m_mirror = 0;
    // An odd quarter turn swaps the raster's axes, so the kept factors swap once: (2, 1) with
    // ratio 2 becomes (1, 2) with ratio 0.5. The next call reads them crosswise and again converts
    // the list by (2, 1).
    if (on && (rotation == 1 || rotation == 3) && !exchanged) {
        std::swap(m_requests.conversionX, m_requests.conversionY);
        if (m_requests.ratio != 0)
            m_requests.ratio = 1 / m_requests.ratio;
        m_conversionExchanged = true;
    }
    return status;
}

uint32_t QzPdlRdl::shiftTurnedRaster(int32_t x, int32_t y, int rotation, int mirror)
{
    if (!m_list || (!x && !y))
        return 0;
    // Back through the turns ((x, y) -> (y, -x) each), then through the mirror.
    int64_t dx = x, dy = y;
    // The inverse of the turn is (x, y) -> (-y, x): after one turn, a wanted shift of (10, 0)
    // becomes (0, 10) on the list. The mirror came before the turns, so it is undone last.
    for (int i = 0; i < ((rotation % 4) + 4) % 4; ++i) {
        const int64_t t = dx;
        dx = -dy, dy = t;
    }
    if (mirror == 1)
        dx = -dx;
    else if (mirror == 2)
        dy = -dy;
    return m_list->translate(int32_t(dx), int32_t(dy));
}

uint32_t QzPdlRdl::applyTextOrientation(uint16_t rotationDegrees)
{
    // A negative m_textRotation means the orientation was not applied yet; setting it below, even
    // to 0, makes any further call do nothing.
    if (!m_list || !isTextPage() || m_textRotation >= 0)
        return 0;
    uint32_t status = 0;
    const int angle = rotationDegrees % 360;
    m_textRotation = 0;
    if (angle >= 1 && angle <= 270) {
        // Angles round up to the next quarter turn: 450 is taken as 90 and gives one turn, 100
        // gives two. Above 270 the text is not turned.
        m_textRotation = angle <= 90 ? 1 : (angle <= 180 ? 2 : 3);
        m_list->resetTransformations();
        status |= m_list->rotate(m_textRotation);
        // The page turns with its text.
        if (m_pageBoxKept && textPageTurned())
            m_pageBox = DlBox { 0, 0, m_pageBox.y1 - m_pageBox.y0, m_pageBox.x1 - m_pageBox.x0 };
    }
    const DlBox box = m_list->boundingBox();
    if (box.x0 <= box.x1 && (box.x0 < 0 || box.y0 < 0)) {
        // Only an axis that starts below 0 is shifted: a box from (-50, 5) moves by (50, 0). The
        // shift is kept in x0 and y0 so that setTransformations can apply it again after an undo.
        m_textShift = DlBox { box.x0 < 0 ? -box.x0 : 0, box.y0 < 0 ? -box.y0 : 0, 0, 0 };
        m_list->resetTransformations();
        status |= m_list->translate(m_textShift.x0, m_textShift.y0);
    }
    return status;
}
