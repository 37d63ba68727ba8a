#include "kernel/QzPdlFrameAdministrator.h"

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
#include <vector>

namespace {
uint32_t fullThunk(void* admin) { return static_cast<QzPdlFrameAdministrator*>(admin)->displayListFull(); }

struct Capability {
    int32_t pixels;
    int32_t inks;
};
Capability capabilityOf(const tagQZ_PDL_INITIALIZATION* init)
{
    switch (init ? init->colorModeSupported : -1) {
    case 0: case 3: return { 284000, 1 };
    case 1: case 4: return { 71000, 3 };
    case 2: return { 71000, 4 };
    default: return { 21600, 4 };
    }
}

int32_t roundUpKilobyte(int64_t v) { return static_cast<int32_t>(v + 1024 - (v % 1024)); }

bool sectionCells(const QzPdlSectionContext& context, int32_t mode, HalftoneCell (&halftoneCells)[8], HalftoneSet& set);
void cellsOf(const QzDitherDescriptor* const (&cells)[8], bool sameMatrix, int32_t mode,
    HalftoneCell (&halftoneCells)[8], HalftoneSet& set);

// What a frame's level bitmaps take of the rendering memory: the most of 256 levels of a 32 x 32
// cell and of every method of the start-up tables set up for the target's one-bit output
// (capability 0 to 2; the contone ones have no level bitmaps).
int64_t ditheringNeed(const QzPdlSectionContext& context, int32_t supported)
{
    // 256 levels of a 32 x 32 cell, as a rasterizer made for the purpose estimates them (and the
    // alignment of their buffer).
    const std::unique_ptr<qz::raster::Rasterizer> probe = qz::raster::createRasterizer("QuorbRasterizer");
    int64_t need = probe ? int64_t(probe->levelBitmapBytes(256, 32, 32)) + 8
                         : int64_t(qz::raster::FrameColour::cellMemory(256, 32, 32));
    if (supported < 0 || supported > 2)
        return need;
    for (int16_t method = 1; method < context.ditheringMethodCount(); ++method) {
        const QzDitherDescriptor* cells[8] {};
        bool same = false;
        if (!context.methodCells(method, cells, same))
            continue;
        HalftoneCell halftoneCells[8] {};
        HalftoneSet set {};
        cellsOf(cells, same, supported, halftoneCells, set);
        const qz::raster::ColourSetup setup { &set, supported, 100 };
        need = std::max(need, int64_t(qz::raster::FrameColour::memoryNeed(setup)));
    }
    return need;
}
} // namespace

int64_t QzPdlFrameAdministrator::imageProcessingNeed(int32_t pixels, int32_t inks)
{
    PtrOf<CBA_IBase> processor;
    PtrOf<QZ_I_MemoryReceiver> receiver;
    if (createComponent(QZ_C_ImageProcessor::classId(), QZ_I_ImageProcessor::iid(), processor) != 1 || !processor
        || queryAs(*processor, QZ_I_MemoryReceiver::iid(), receiver) != 1 || !receiver)
        return 0;
    ParameterSet* set = ParameterSet::create();
    PtrOf<IParameterSet> limits(set);
    if (!set)
        return 0;
    const std::pair<const char*, int32_t> values[] = { { "MaxNumberOfLines", 1 },
        { "MaxNumberOfPixelsPerLine", pixels }, { "MaxNumberOfInks", inks } };
    for (const auto& [name, value] : values) {
        PtrOf<IParameter> p;
        Parameter::create(p);
        if (!p)
            return 0;
        p->Init(name, 1, 1);
        p->SetInteger(0, value);
        set->addParameter(p);
    }
    try {
        // The statement is an unsigned byte count.
        return int64_t(uint32_t(receiver->GetRequiredMemory(limits)));
    } catch (...) {
        return 0;
    }
}

struct QzPdlFrameAdministrator::FrameInks {
    // The rasterizer's ink tables (its buffer 17), lent to each of its frames.
    uint16_t tables[4][256] {};
    // The tables come from the section's cells (not the built-in one) and were handed over.
    bool forImages { false };
};

QzPdlFrameAdministrator::StripState::StripState() : inks(std::make_unique<FrameInks>())
{
    region.inkTables = inks->tables[0];
}
QzPdlFrameAdministrator::StripState::~StripState() = default;

QzPdlFrameAdministrator::QzPdlFrameAdministrator() : m_post(std::make_unique<QzPdlPostProcessTransfo>()) { }

QzPdlFrameAdministrator::~QzPdlFrameAdministrator()
{
    // Nothing is reported to a host that is going away.
    m_workerList = nullptr;
    closeStripRenderers();
    m_interpreter.reset();
    while (m_frames.count() > 0)
        remove(m_frames.head().id);
    dropLink();
    if (m_rasterBuffer && m_core)
        m_core->free(m_rasterBuffer);
    if (m_elementBuffer && m_core)
        m_core->free(m_elementBuffer);
    delete m_core;
}

void QzPdlFrameAdministrator::initialization(const tagQZ_PDL_INITIALIZATION* init, int64_t heapSize,
    int32_t swapMegabytes, IPil* pil)
{
    m_pil = pil;
    m_exit = false;
    m_swapMegabytes = swapMegabytes;
    m_post->setSwapLimit(swapMegabytes);
    computeBudget(init, heapSize);
}

bool QzPdlFrameAdministrator::checkStorageDirectory(const char* path)
{
    std::error_code error;
    if (path && *path && std::filesystem::is_directory(path, error) && plat::_access(path, 2) == 0)
        return true;
    qz::message(0, "Error, the directory used for the DL storage does not exist or is not writeable");
    return false;
}

void QzPdlFrameAdministrator::computeBudget(const tagQZ_PDL_INITIALIZATION* init, int64_t heapSize)
{
    const int32_t supported = init ? init->colorModeSupported : -1;
    const Capability cap = capabilityOf(init);
    const int64_t imageProcessing = imageProcessingNeed(cap.pixels, cap.inks);
    int64_t postProcessing = 0;
    if (supported != 3 && supported != 4)
        postProcessing = QzPdlPostProcessTransfo::memoryNeed(8, cap.pixels, cap.inks);
    const bool fileBacked = DisplayListFactory::getDisplayListType() == DISPLAY_LIST_FILE;
    int64_t fileNeed = 0;
    if (fileBacked) {
        checkStorageDirectory(init ? init->dl_storage_path : nullptr);
        fileNeed = 24000000 + 50000000;
    }
    const int64_t kernelBudget = 700000 + imageProcessing + postProcessing + fileNeed;
    m_core = QzPdlMemoryManager::create(heapSize, kernelBudget, fileBacked);
    if (!m_core) {
        qz::message(0, "[QzPdlFrameAdministrator::initialization] new operator failed");
        return;
    }
    if (init)
        m_context.applyStartup(*init);
    const int64_t dithering = ditheringNeed(m_context, supported);
    const int64_t freeBytes = std::max<int64_t>(m_core->available(qz::kDisplayList) - dithering, 0);
    const int64_t sorting = init ? init->min_sorting_buffer_size : 0;
    const int64_t rest = freeBytes - sorting;
    int64_t buffer = rest / 121;
    if (init && init->min_number_of_vertices_in_polygons > 0
        && init->min_number_of_vertices_in_polygons <= init->max_number_of_vertices_in_polygons) {
        const int64_t minimum = 8 * int64_t(init->min_number_of_vertices_in_polygons) + 5000;
        if (minimum > rest / 26) {
            buffer = rest / 26;
            qz::message(2, "PDL: Warning, minimal vertices number can not be reached");
        } else {
            buffer = std::max(buffer, minimum);
        }
    }
    buffer = std::clamp<int64_t>(roundUpKilobyte(std::max<int64_t>(buffer, 0)), 32768, 424960);
    int64_t capacity = (buffer - 4200) / 8 - 100;
    if (init && init->max_number_of_vertices_in_polygons >= 0)
        capacity = std::min<int64_t>(capacity, init->max_number_of_vertices_in_polygons);
    capacity = std::max<int64_t>(std::min<int64_t>(capacity, 65535) / 100 * 100, 1100);
    const int64_t polygonBytes = capacity * 53;
    // Edge memory for 2 x capacity + 1 points.
    const int64_t rasterizerMemory = int64_t(qz::raster::Rasterizer::memoryNeed(0, int32_t(capacity)));
    m_context.setBudget(int32_t(buffer), int32_t(capacity), int32_t(polygonBytes), int32_t(rasterizerMemory));
    const int64_t interpretation = polygonBytes + buffer + 70000;
    int64_t rendering = dithering + std::max<int64_t>(rasterizerMemory, 6144)
        + (supported == 2 ? (21600 + 2) * 4 * 2 + 2048 : 0)
        + ((supported == 1 || supported == 2 || supported == 4)
                ? 8 * int64_t(std::max(init->max_image_width_with_rotation, 35000))
                : 0)
        + sorting + 2048;
    rendering = roundUpKilobyte(rendering);
    const int64_t shortfall = m_core->available(qz::kDisplayList) - rendering - interpretation;
    if (shortfall < 0) {
        qz::message(1, "Minimal memory size for interpretation: %d", int(interpretation));
        qz::message(1, "Memory size for rendering: %d", int(rendering));
        qz::message(1, "Please, adds %d bytes in PDL heap", int(-shortfall));
        qz::message(0, "Error, initialization failed because there is not enough memory in PDL heap");
    }
    m_rasterBufferSize = static_cast<int32_t>((rendering + 3) / 4 * 4);
    m_rasterBuffer = m_core->allocate(m_rasterBufferSize);
    if (!m_rasterBuffer)
        m_rasterBufferSize = 0;
    m_main.cache = QzPdlRaster::Cache {};
}

void QzPdlFrameAdministrator::newLink()
{
    dropLink();
    m_link = new (std::nothrow) QzPdlRdl(m_context, m_core);
    m_linkOwned = m_link != nullptr;
    if (m_link && m_link->displayList())
        reserveRenderingMemory(*m_link->displayList());
}

void QzPdlFrameAdministrator::reserveRenderingMemory(IDisplayList& list)
{
    // A frame's set-up that outgrows the rendering memory takes its element state, edge nodes and
    // colours from the display-list partition: the list keeps that much free for the elements it
    // holds, and goes out in partial frames beyond it. The colours are sized for the largest of
    // the one-bit modes with black removal and error-carrying inks.
    if (!m_core || m_core->defaultKind() != qz::kDisplayList)
        return;
    size_t colour = 0;
    for (int32_t mode = 0; mode <= 2; ++mode) {
        HalftoneCell halftoneCells[8] {};
        HalftoneSet set {};
        sectionCells(m_context, mode, halftoneCells, set);
        qz::raster::ColourSetup setup { &set, mode, 0 };
        setup.inkMode = 2;
        colour = std::max(colour, qz::raster::FrameColour::memoryNeed(setup));
    }
    DlElementReserve reserve;
    reserve.frame = int64_t(qz::raster::Rasterizer::memoryNeed(0, 64) + colour);
    reserve.perElement = int64_t(qz::raster::Rasterizer::memoryNeed(1, 64) - qz::raster::Rasterizer::memoryNeed(0, 64));
    // A set-up within the rendering memory takes nothing more; the element buffer an earlier frame
    // left in the partition is freed before a larger one is taken.
    reserve.lent = m_rasterBufferSize;
    reserve.held = int64_t(m_elementBufferSize);
    list.setElementReserve(reserve);
}

void QzPdlFrameAdministrator::dropLink()
{
    if (m_linkOwned)
        delete m_link;
    m_link = nullptr;
    m_linkOwned = false;
}

void QzPdlFrameAdministrator::mainLoop()
{
    if (!m_core)
        return;
    while (!m_exit) {
        m_dataAvailable = false;
        m_aborted = false;
        while (!m_dataAvailable && !m_exit)
            m_pil->pilPoll(0);
        if (!m_dataAvailable)
            break;
        startSection();
        interpretSection();
        endSection();
    }
}

void QzPdlFrameAdministrator::startSection()
{
    newLink();
    m_interpreter.reset(new (std::nothrow) QzPdlInterpreter(m_context, m_core));
    if (!m_interpreter) {
        qz::assertFailed("QZ_PDL Interpreter object creation failed", "../src/FrameAdm", __LINE__);
        m_aborted = true;
        return;
    }
    m_interpreter->prepare(m_link, fullThunk, this, m_pil, &m_aborted, &m_exit);
    const uint32_t r = m_interpreter->setupLanguage();
    if (r != 0) {
        m_pil->pilReportError(r);
        if (r == qz::kErrorDamaged) {
            m_aborted = true;
            m_pil->pilSectionAborted();
            m_interpreter->drain();
        }
    }
    m_pageWasPartial = false;
}

void QzPdlFrameAdministrator::secure(int32_t id)
{
    m_pil->pilSecureFrame(id);
    m_frameSecured = false;
    while (!m_frameSecured && !m_aborted && !m_exit)
        m_pil->pilPoll(0);
}

void QzPdlFrameAdministrator::waitScheduled()
{
    // A host that asks the kernel to exit instead of answering ends the wait too.
    m_frameScheduled = false;
    while (!m_frameScheduled && !m_exit)
        m_pil->pilPoll(0);
}

void QzPdlFrameAdministrator::interpretSection()
{
    if (!m_interpreter || m_aborted) {
        return;
    }
    // Frames an aborted section left unsecured are secured first; a host that asks the kernel to
    // exit meanwhile ends the wait (the frames stay for the kernel's end).
    while (!m_aborted && !m_exit && m_frames.count() > 0)
        secure(m_frames.head().id);
    while (!m_aborted) {
        const int r = m_interpreter->step();
        if (r == 3)
            break;
        m_pil->pilPoll(1);
        if (r == 0)
            m_pil->pilPoll(1);
        if (r == 1) {
            if (m_link && !m_link->empty()) {
                newLink();
                m_interpreter->attachLink(m_link);
                m_pageWasPartial = false;
            }
        } else if (r == 2) {
            if (m_aborted)
                break;
            if ((!m_link || m_link->empty()) && !m_pageWasPartial) {
                m_interpreter->resetPage();
                continue;
            }
            scheduleFrame(false);
            waitScheduled();
            if (m_frames.count() > 0)
                secure(m_frames.tail().id);
            newLink();
            m_interpreter->attachLink(m_link);
            m_pageWasPartial = false;
        }
    }
    if (m_aborted) {
        m_pil->pilSectionAborted();
        m_interpreter->drain();
    }
}

void QzPdlFrameAdministrator::endSection()
{
    if (m_interpreter)
        m_interpreter->reportUnlistedSkips();
    if (m_interpreter && m_interpreter->errorFlags())
        m_pil->pilReportError(m_interpreter->errorFlags());
    m_interpreter.reset();
    dropLink();
    m_pil->pilEndOfSection();
}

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
    if (!m_link)
        return;
    m_link->markFrame(partial);
    m_link->setPageSize(m_interpreter->pageWidth(), m_interpreter->pageLength());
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
    float maxScale = 1.0f;
    int32_t rasterKind = 0;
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
    tag.image_height = static_cast<uint32_t>(std::max(m_interpreter->pageLength(), 0));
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
    m_offerPending = true;
    m_pil->pilScheduleFrame(&tag, partial ? 1 : 0, 0);
}

// The ink the frame's drawing puts down, added to its page's (not on the swap path); the page's
// final frame says what of it lies off the page.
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
    if (m_frames.count() > 0) {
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
    scheduleFrame(true);
    waitScheduled();
    if (m_frames.count() > 0)
        secure(m_frames.head().id);
    const int compacted = list->compact();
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

namespace {
// The section's halftone cells as a set for colour mode `mode` (cells the section lacks stay
// null); false when the section has none.
bool sectionCells(const QzPdlSectionContext& context, int32_t mode, HalftoneCell (&halftoneCells)[8], HalftoneSet& set)
{
    const QzDitherDescriptor* cells[8] {};
    const bool have = context.ditheringCells(cells);
    cellsOf(cells, context.ditheringMethodUsesSameMatrix(), mode, halftoneCells, set);
    return have && set.cells[0];
}

void cellsOf(const QzDitherDescriptor* const (&cells)[8], bool sameMatrix, int32_t mode,
    HalftoneCell (&halftoneCells)[8], HalftoneSet& set)
{
    set.sharedCells = sameMatrix ? 1 : 0;
    set.outputType = mode;
    for (int k = 0; k < 8; ++k) {
        if (!cells[k])
            continue;
        halftoneCells[k].width = cells[k]->width, halftoneCells[k].height = cells[k]->height;
        std::memcpy(halftoneCells[k].counts, cells[k]->levelTable, sizeof cells[k]->levelTable);
        halftoneCells[k].positions = static_cast<const HalftonePosition*>(cells[k]->coordinates);
        halftoneCells[k].levels = cells[k]->levels;
        set.cells[k] = &halftoneCells[k];
    }
}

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
// The lines an element may draw in before any strip: what a renderer finds at its first visit.
DlLines firstLinesOf(void*, int32_t, const int32_t* points, const int32_t* counts, int32_t contours, uint8_t fill,
    uint32_t pen, const DlStroke& stroke)
{
    qz::raster::RasterElement e;
    e.kind = fill == 0 ? qz::raster::RasterElement::kPolyline : qz::raster::RasterElement::kPolygon;
    e.points = points, e.counts = counts, e.contours = contours;
    e.pen = pen, e.join = stroke.join, e.miterLimit = stroke.miterLimit;
    int64_t first = 0, last = 0;
    qz::raster::Rasterizer::firstLines(e, first, last);
    return clampedLines(first, last);
}
DlLines renderVector(void* context, int32_t index, const int32_t* points, const int32_t* counts, int32_t contours,
    uint8_t fill, uint32_t pen, const DlStroke& stroke)
{
    auto* v = static_cast<VectorStrip*>(context);
    if (v->skip && fill == 0) {
        // A polyline keeps nothing from strip to strip but its lines.
        qz::raster::RasterElement e;
        e.points = points, e.counts = counts, e.contours = contours;
        e.pen = pen, e.join = stroke.join, e.miterLimit = stroke.miterLimit;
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
    e.pen = pen;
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
    qz::raster::rasterOperationCode(stroke.rasterOperation, stroke.drawMode, fill == 0 ? 0 : 2, ropKind, ink.rasterOperation);
    ink.opaque = ropKind == 1 || ropKind == 5;
    ink.transparencyKind = stroke.drawMode;
    int32_t fillKind = 0;
    std::memcpy(&fillKind, stroke.fill, 4);
    if ((fillKind == 3 || fillKind == 4) && v->patterns) {
        // A one-bit pattern per ink plane.
        qz::patterns::PatternSource planes[4];
        for (int p = 0; p < 4; ++p) {
            const DlStroke::PlanePattern& one = stroke.planePatterns[p];
            planes[p].data = one.rows, planes[p].width = one.width, planes[p].height = one.height;
        }
        ink.prepared = v->patterns->planeView(planes);
    }
    if ((fillKind == 2 || fillKind == 8 || fillKind == 9) && stroke.pattern && v->patterns) {
        qz::patterns::PatternSource source;
        source.data = stroke.pattern, source.width = stroke.patternWidth, source.height = stroke.patternHeight;
        source.components = stroke.patternComponents;
        std::memcpy(source.transparent, stroke.patternTransparent, 3);
        ink.prepared = v->patterns->view(source);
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
        const int32_t lineBytes = static_cast<int32_t>(
            mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
        const size_t planeBytes = size_t(lineBytes) * size_t(rp.pa_y_size);
        bool havePlanes = true;
        for (int p = 0; p < planes; ++p)
            havePlanes = havePlanes && rp.bitmap.address[p] != nullptr;
        if (havePlanes) {
            if (rp.state == 1) {
                for (int p = 0; p < planes; ++p)
                    std::memset(rp.bitmap.address[p], (p == 0 && (mode == 3 || mode == 4)) ? 0xFF : 0, planeBytes);
            }
            if (!m_main.profiles)
                m_main.profiles = std::make_unique<qz::imaging::VectorProfiles>();
            selectProfiles(*m_main.profiles, parms, true);
            if (m_swap.active && frame->link == m_swap.link) {
                const uint32_t r = renderSwap(*frame, parms);
                if (r != 0) {
                    qz::message(1, "QZ_PDL : the swap area failed for frame %d (0x%x)", int(parms.frame_id), unsigned(r));
                    m_pil->pilReportError(qz::kErrorStripFailed);
                }
            } else {
                renderStrip(*frame, parms);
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
    if (frame.final)
        list->markFinal(1);
    // A monochrome page: ink goes to the black plane (four planes) or to all three.
    if (mode == 0 || mode == 3) {
        list->renderStrip(static_cast<uint8_t*>(rp.bitmap.address[0]), lineBytes, rp.pa_x_size, rp.pa_org_y,
            rp.pa_y_size, mode == 3 ? 8 : 1);
    } else if (mode == 1) {
        for (int p = 0; p < 3; ++p)
            list->renderStrip(static_cast<uint8_t*>(rp.bitmap.address[p]), lineBytes, rp.pa_x_size, rp.pa_org_y,
                rp.pa_y_size, 1);
    } else if (mode == 2) {
        list->renderStrip(static_cast<uint8_t*>(rp.bitmap.address[3]), lineBytes, rp.pa_x_size, rp.pa_org_y,
            rp.pa_y_size, 1);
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
        images.inkMode = m_main.cache.inkMode;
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

int QzPdlFrameAdministrator::openStripRenderers(const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, int count)
{
    closeStripRenderers();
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
    list->setFrameNumber(frame->link->counter());
    list->setResolution(m_context.resolutionX(), m_context.resolutionY());
    if (frame->final)
        list->markFinal(1);
    const bool vectors = list->vectorPathCount() > 0;
    if (vectors) {
        // Each renderer starts from the elements' lines worked out once here, on as many threads
        // as will render (firstLinesOf keeps nothing between calls).
        list->seedVisitPasses(firstLinesOf, nullptr, count);
        m_main.pass = list->newVisitPass();
        if (!m_main.pass)
            return 0;
        // The kernel's set-up first: the others are lent as much memory.
        m_main.cache = QzPdlRaster::Cache {};
        m_main.scaleMode = frame->link->scalingMode(), m_main.halftoneMethod = frame->link->halftoning();
        if (!prepareRasterizer(m_main, *list, parms)) {
            m_main.pass.reset();
            return 0;
        }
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

void QzPdlFrameAdministrator::renderStripWith(int worker, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    if (worker < 0 || worker > int(m_workers.size()) || !m_workerList || parms.frame_id != m_workerFrame)
        return;
    StripState& st = worker == 0 ? m_main : *m_workers[size_t(worker - 1)];
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    const int32_t mode = rp.color_mode;
    const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
    if (rp.pa_y_size < 1 || rp.pa_x_size < 0 || rp.pa_x_size % 32 != 0 || mode < 0 || mode > 4)
        return;
    const int64_t width = rp.pa_x_size;
    const int32_t lineBytes
        = static_cast<int32_t>(mode == 3 ? (width + 3) / 4 * 4 : (mode == 4 ? (3 * width + 3) / 4 * 4 : width / 8));
    for (int p = 0; p < planes; ++p)
        if (!rp.bitmap.address[p])
            return;
    if (rp.state == 1)
        for (int p = 0; p < planes; ++p)
            std::memset(rp.bitmap.address[p], (p == 0 && (mode == 3 || mode == 4)) ? 0xFF : 0,
                size_t(lineBytes) * size_t(rp.pa_y_size));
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

void QzPdlFrameAdministrator::endSwap()
{
    for (auto& plane : m_swap.batch)
        std::vector<uint8_t>().swap(plane);
    m_swap = Swap {};
}

uint32_t QzPdlFrameAdministrator::writeSwap(const Frame& frame, int mode, bool final)
{
    constexpr int32_t kBatch = 8;
    Swap& s = m_swap;
    const int planes = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
    const int32_t width32 = (s.width + 31) / 32 * 32;
    if (!s.started) {
        if (const uint32_t r = m_post->startWriting(mode, s.width, s.height, kBatch, s.stream))
            return r;
        s.started = true;
        s.mode = mode;
        s.written = 0;
        for (int p = 0; p < planes; ++p)
            s.batch[p].assign(size_t(width32 / 8) * kBatch, 0);
    } else if (mode != s.mode) {
        return QzPdlPostProcessTransfo::kFailed;
    }
    // Lines above the raster's first (a shifted page) are cut, not drawn late.
    if (frame.kept.x0 <= frame.kept.x1 && std::max<int64_t>(frame.kept.x0, 0) < s.written && frame.kept.x1 >= 0) {
        // The swap raster is written once, top down: what a later frame draws above its last
        // batch cannot be added any more. Say so rather than hand over a page without it.
        qz::message(1, "QZ_PDL : frame %d draws from line %d, above line %d already in the swap area", int(frame.id),
            int(frame.kept.x0), int(s.written));
        m_pil->pilReportError(qz::kErrorStripFailed);
    }
    QZ_PDL_RENDER_FRAME_PARMS_EXTENDED batch {};
    batch.frame_id = frame.id;
    batch.render_parms.color_mode = mode;
    batch.render_parms.pa_x_size = width32;
    batch.render_parms.pa_y_size = kBatch;
    batch.render_parms.image_max_x = s.width - 1;
    batch.render_parms.image_max_y = s.height - 1;
    uint8_t* ptrs[4] {};
    for (int p = 0; p < planes; ++p)
        ptrs[p] = s.batch[p].data();
    // Mode 2 renders a monochrome page into the black plane.
    for (int p = 0; p < 4; ++p)
        batch.render_parms.bitmap.address[p] = ptrs[p];
    // The frame's lines (the display list's x); a batch the frame ends inside stays in the planes
    // for the next frame to add to.
    const int64_t end = final ? s.height : std::clamp<int64_t>(int64_t(frame.kept.x1) + 1, 0, s.height);
    while (s.written < end) {
        const bool whole = final || s.written + kBatch <= end;
        if (frame.kept.x0 <= frame.kept.x1 && frame.kept.x0 < s.written + kBatch && frame.kept.x1 >= s.written) {
            batch.render_parms.pa_org_y = s.written;
            renderStrip(frame, batch);
        }
        if (!whole)
            break;
        if (const uint32_t r = m_post->writeLines(ptrs, mode, s.width, kBatch))
            return r;
        s.written += kBatch;
    }
    if (final)
        s.complete = true;
    return 0;
}

uint32_t QzPdlFrameAdministrator::renderSwap(const Frame& frame, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    Swap& s = m_swap;
    const int mode = rp.color_mode;
    if (!frame.final) {
        // A partial frame adds its lines once; its strips stay as cleared.
        if (s.renderedFrame == frame.id)
            return 0;
        s.renderedFrame = frame.id;
        return writeSwap(frame, mode, false);
    }
    if (!s.complete) {
        if (const uint32_t r = writeSwap(frame, mode, true))
            return r;
        s.readLine = -1;
    }
    const int32_t outHeight = s.turnedHeight();
    if (rp.pa_org_y >= outHeight)
        return 0;
    uint8_t* planes[4] {};
    for (int p = 0; p < 4; ++p)
        planes[p] = static_cast<uint8_t*>(rp.bitmap.address[p]);
    if (m_post->state() != QzPdlPostProcessTransfo::kReading || rp.pa_org_y != s.readLine) {
        // Read from the start (first strip, a strip out of order, or the page once more).
        // The rotator turns counter-clockwise; the display list turns a page clockwise. The
        // rotator is handed the opposite turn so that a page turned in the swap area equals the
        // same page turned by the display list.
        const int turn = (4 - QzPdlPostProcessTransfo::readingTurn(s.rotation, s.mirror)) % 4;
        if (const uint32_t r = m_post->startReading(turn, s.mirror, s.stream, 8))
            return r;
        s.readLine = 0;
        std::vector<uint8_t> scratch[4];
        uint8_t* skip[4] {};
        const int planeCount = mode == 1 ? 3 : (mode == 2 ? 4 : 1);
        for (int p = 0; p < planeCount; ++p) {
            scratch[p].assign(size_t(rp.pa_x_size / 8) * 8, 0);
            skip[p] = scratch[p].data();
        }
        while (s.readLine < rp.pa_org_y) {
            const int32_t n = int32_t(std::min<int64_t>(8, rp.pa_org_y - s.readLine));
            if (const uint32_t r = m_post->readLines(skip, mode, rp.pa_x_size, n, rp.image_max_x))
                return r;
            s.readLine += n;
        }
    }
    const uint32_t r = m_post->readLines(planes, mode, rp.pa_x_size, rp.pa_y_size, rp.image_max_x);
    s.readLine += rp.pa_y_size;
    return r;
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

// The frame's patterns: factors (operation 76) and pattern mode (74) as the list holds them, the
// rasterizer's levels, and the set-up profile.
void QzPdlFrameAdministrator::setUpPatterns(
    StripState& st, IDisplayList& list, const QZ_PDL_RENDER_FRAME_PARMS_EXTENDED& parms, int32_t inkMode)
{
    const QZ_RENDER_PARMS& rp = parms.render_parms;
    qz::patterns::FrameSetup ps;
    ps.colourMode = rp.color_mode;
    DlOption factors, patternMode;
    const bool haveFactors = list.lastOption(76, factors);
    const int mode74 = list.lastOption(74, patternMode) ? int(patternMode.words[0]) : 0;
    ps.factors = qz::raster::patternFactors(haveFactors ? factors.values[0] : 1.0f,
        haveFactors ? factors.values[1] : 1.0f, float(m_context.resolutionX()), float(m_context.resolutionY()), mode74);
    if (st.rasterizer->colourResult() == 0)
        for (int p = 0; p < 3; ++p)
            ps.levels[p] = st.rasterizer->levelTables(p);
    ps.levelCount = st.rasterizer->colour().levelCount();
    // The converter's levels are K, C, M, Y: grey tiles take K's, colour planes their ink's.
    if (rp.color_mode == 0)
        ps.inkLevels[0] = st.rasterizer->inkLevel(0);
    if (rp.color_mode == 1 || rp.color_mode == 2)
        for (int p = 0; p < 4; ++p)
            ps.inkLevels[p] = st.rasterizer->inkLevel((p + 1) % 4);
    ps.inkMode = inkMode;
    // The patterns are set up with the set-up profile (mode 2: the kind-2 entry), the drawing
    // with the one the display list takes the frame with.
    if (!st.setupProfiles)
        st.setupProfiles = std::make_unique<qz::imaging::VectorProfiles>();
    selectProfiles(*st.setupProfiles, parms, false);
    if (st.setupProfiles->active())
        ps.mapRgb = &qz::imaging::VectorProfiles::mapRgb, ps.mapContext = st.setupProfiles.get();
    else
        ps.mapRgb = nullptr, ps.mapContext = nullptr;
    st.patterns.setup(ps);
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
    st.cache = QzPdlRaster::Cache {};
    // The frame's colours: level bitmaps of the section's halftone cells (the built-in cell when
    // it has none), black generated from three planes in mode 2.
    HalftoneCell halftoneCells[8] {};
    HalftoneSet set {};
    sectionCells(m_context, rp.color_mode, halftoneCells, set);
    // The section's ink-generation table (the host's, or the identity with rate 100): its 257th
    // byte is the share of the colour under generated black that is removed.
    const uint8_t* const inkTable = m_context.inkTable();
    qz::raster::ColourSetup colour { &set, rp.color_mode, inkTable ? inkTable[256] : uint8_t(100) };
    if (st.profiles && st.profiles->active())
        colour.mapRgb = &qz::imaging::VectorProfiles::mapRgb, colour.mapContext = st.profiles.get();
    // Ink reduction: the frame's ink mode, and each ink's level from its own cell (the part
    // of the cell its full level inks), in the planes' order K (or grey), C, M, Y.
    if (rp.color_mode >= 0 && rp.color_mode <= 2)
        colour.inkMode = frameInkMode(rp.ink_reduction, list.hasRasterContent());
    const size_t need = qz::raster::Rasterizer::memoryNeed(count, 64) + qz::raster::FrameColour::memoryNeed(colour);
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
    const uint32_t r = st.rasterizer->beginFrame(st.status, &set,
        reinterpret_cast<const qz::raster::PixelTranslationTable*>(inkTable), description, QzPdlRaster::allocateBlock,
        QzPdlRaster::releaseBlock, &st.region, rp.pa_org_y, rp.pa_y_size, int32_t(rp.pa_x_size), colour.inkMode,
        st.scaleMode, st.halftoneMethod, strategy, int32_t(entryList.size()), entryList.data(), 0);
    st.status.bytesPerLine = lineBytesOf(rp.color_mode, rp.pa_x_size);
    st.inks->forImages = r == 0 && rp.color_mode >= 0 && rp.color_mode <= 2
        && qz::raster::frameCells(&set, rp.color_mode, false).cells[0] != &RasterProcessor::builtInCell();
    if (r & qz::raster::kColourManagementRefused) {
        qz::message(1, "QZ_PDL : the ink tables of frame %d cannot be set up", int(parms.frame_id));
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
    setUpPatterns(st, list, parms, colour.inkMode);
    DlBox clip;
    list.clipBox(clip);
    st.setupDone(parms.frame_id, clip, rp.pa_x_size, rp.pa_y_size, rp.pa_org_y, colour.inkMode);
    return true;
}

void QzPdlFrameAdministrator::transformFrame(int32_t id, const tagQZ_PDL_TRANSFORMATION* tr, int32_t width,
    std::iostream* swap)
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
                    && QzPdlPostProcessTransfo::swapFits(std::llround(columns), std::llround(lines), mode,
                        m_swapMegabytes)) {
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
            m_pil->pilFrameTransformed(maxScale, id, 0, 0, m_swap.turnedWidth(),
                frame->final ? m_swap.turnedHeight() : 1);
            return;
        }
    }
    m_pil->pilFrameTransformed(maxScale, id, box.y0, box.x0, box.y1, box.x1);
}
