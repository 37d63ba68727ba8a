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
#include <vector>

namespace qz::frame_admin {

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

} // namespace qz::frame_admin

using qz::frame_admin::cellsOf;
using qz::frame_admin::sectionCells;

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
    m_context.setMemory(nullptr); // its tables go back to the partitions before these go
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
    m_context.setMemory(m_core);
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
    waitInFlight();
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
    reserve.framePaths = framePathBound();
    list.setElementReserve(reserve);
}

int64_t QzPdlFrameAdministrator::framePathBound() const
{
    // Two frames alive at once (one rendered, the next interpreted) take half as much again as one
    // alone: fewer frames, each a pass over the strips the page's earlier frames drew.
    const int64_t bytes = framePathBytes(m_context.resolutionX(), m_context.resolutionY());
    return m_renderAhead ? bytes / 4 * 3 : bytes;
}

int64_t QzPdlFrameAdministrator::framePathBytes(int32_t resolutionX, int32_t resolutionY)
{
    // 4.5 MiB up to 600 dpi, and in proportion beyond: a partial frame costs a pass over the
    // strips the page's earlier frames drew, which grow with the square of the resolution, the
    // memory beside the frame's elements (its strips) with the resolution.
    const int64_t resolution = std::max<int64_t>({ resolutionX, resolutionY, 600 });
    return (int64_t(9) << 19) * resolution / 600;
}

void QzPdlFrameAdministrator::renderWhileInterpreting(bool on)
{
    m_renderAhead = on;
    if (m_link && m_link->displayList())
        reserveRenderingMemory(*m_link->displayList());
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
    const bool rendering = id == m_inFlight;
    if (!rendering)
        m_pil->pilSecureFrame(id);
    m_frameSecured = false;
    while (!m_frameSecured && (rendering || (!m_aborted && !m_exit && m_inFlight != id)))
        m_pil->pilPoll(0);
}

void QzPdlFrameAdministrator::waitInFlight()
{
    while (m_inFlight >= 0)
        secure(m_inFlight);
}

void QzPdlFrameAdministrator::waitScheduled()
{
    // A host that asks the kernel to exit instead of answering ends the wait too.
    m_frameScheduled = false;
    while (!m_frameScheduled && !m_exit)
        m_pil->pilPoll(0);
    // An offer the host did not take before the exit is withdrawn: taken later, it would list the
    // page's link, which the kernel drops with the page.
    if (!m_frameScheduled)
        m_offerPending = false;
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
    waitInFlight();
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
