#include "rasterizer/Rasterizer.h"

#include "rasterizer/ElementSource.h"
#include "rasterizer/JoinOps.h"

#include "rasterizer/StripTarget.h"
#include "rasterizer/StrokeOps.h"
#include "rasterizer/ThinLine.h"

#include "colour/QZ_C_ColorConverter.h"
#include "displaylist/IDisplayList.h"
#include "framework/IParameterSet.h"
#include "imaging/ComponentFactories.h"
#include "rasterfile/QZ_C_RasterFile.h"
#include "scaling/RasterBlock.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <new>

namespace qz::raster {

void Rasterizer::copyImageGeometry(const RasterBlock& source, RasterBlock& destination) const
{
    destination.originLine = source.originLine;
    destination.originPixel = source.originPixel;
    destination.verticalFactor = source.verticalFactor;
    destination.horizontalFactor = source.horizontalFactor;
    destination.blockKey = source.blockKey;
    destination.windowFirstLine = source.windowFirstLine;
    destination.windowFirstPixel = source.windowFirstPixel;
    destination.windowPixels = source.windowPixels;
    destination.windowLines = source.windowLines;
    destination.bitOffset = source.bitOffset;
    destination.stride = destination.windowPixels;
    destination.orientation = 0;
    // Widened before the product: a window of more than 2^31 bytes gives no size, not a wrapped one.
    const int64_t size = int64_t(destination.windowPixels) * int64_t(destination.windowLines);
    destination.planeSize = size >= 0 && size <= INT32_MAX ? int32_t(size) : 0;
    destination.planeLayout = m_colourOutput == 0 || destination.plane[1] == nullptr ? 1 : 0;
}

size_t Rasterizer::memoryNeed(int32_t elements, int32_t reserve)
{
    // A frame's smallest element-node buffer (2 x elements + 1 nodes of 48 bytes, each element's
    // state in its two) and the edge reserve.
    const size_t nodes = size_t(2 * std::max(reserve, 1) + 1);
    return 48 * (2 * size_t(std::max(elements, 0)) + 1) + (sizeof(EdgeNode) + 8) * nodes + 64;
}

void Rasterizer::bandPenSizes(BandPens& band, uint16_t (&sizes)[2], const PenTransform* transform)
{
    float s1 = float(sizes[0]), s2 = float(sizes[1]);
    if (transform && sizes[0] != 65535 && sizes[1] != 65535) {
        const float* f = transform->scaleFlag == 1 ? transform->factors : band.listFactors;
        if (f[0] > 1e-6f)
            band.ratio = f[1] / f[0];
        if (std::fabs(f[0] - 1.0f) > 1e-6f)
            s1 = std::min(s1 * f[0], 65535.0f);
        if (std::fabs(f[1] - 1.0f) > 1e-6f)
            s2 = std::min(s2 * f[1], 65535.0f);
    }
    if (band.map && float(band.map[0]) >= s1) {
        s1 = float(band.map[size_t(s1)]);
        s2 = s1 * band.aspect;
        band.mapped = true;
    } else if (!band.mapped) {
        if (band.ratio > 1.0f)
            s2 = band.ratio * s1;
        else if (band.ratio > 0.0f) // a ratio of 0 or below would divide by zero or flip the size
            s1 = s2 / band.ratio;
    }
    // Sizes past 65535 or not finite (a huge factor, a tiny ratio) are held at 65535, not wrapped.
    auto rounded = [&](float size) {
        const float v = std::max(size, float(band.smallest)) + 0.5f;
        return std::isfinite(v) ? uint16_t(std::clamp(v, 0.0f, 65535.0f)) : uint16_t(65535);
    };
    sizes[0] = rounded(s1), sizes[1] = rounded(s2);
}

Rasterizer::BandPens Rasterizer::listPens(IDisplayList& list)
{
    BandPens pens;
    pens.map = list.penWidthMap();
    pens.smallest = list.smallestPenSize();
    DlOption aspect, factors;
    if (list.lastOption(75, aspect))
        pens.aspect = aspect.values[0];
    if (list.lastOption(76, factors))
        pens.listFactors[0] = factors.values[0], pens.listFactors[1] = factors.values[1];
    return pens;
}

Rasterizer::BandPens Rasterizer::framePensOf(IDisplayList& list)
{
    BandPens pens = listPens(list);
    float range[2] { 1.0f, 1.0f };
    if (!list.penRatios(range[0], range[1]))
        range[0] = range[1] = 1.0f;
    // A record without its own factors takes the list's.
    if (pens.listFactors[0] > 1e-6f) {
        const float r = pens.listFactors[1] / pens.listFactors[0];
        range[0] = std::min(range[0], r), range[1] = std::max(range[1], r);
    }
    pens.ratioRange[0] = std::min(range[0], 1.0f), pens.ratioRange[1] = std::max(range[1], 1.0f);
    return pens;
}

uint16_t Rasterizer::widestPenLines(const BandPens& frame, const uint16_t (&sizes)[2], const PenTransform* transform)
{
    // The first size a ratio r leaves grows as r falls below 1, so the frame's smallest ratio is
    // the widest an earlier element can make it.
    float ratios[3] = { 1.0f, frame.ratioRange[0], frame.ratioRange[1] };
    int count = 3;
    if (transform && sizes[0] != 65535 && sizes[1] != 65535) {
        const float* f = transform->scaleFlag == 1 ? transform->factors : frame.listFactors;
        if (f[0] > 1e-6f)
            ratios[0] = f[1] / f[0], count = 1;
    }
    uint16_t widest = 0;
    for (int k = 0; k < count; ++k)
        for (const bool mapped : { false, true }) {
            BandPens band = frame;
            band.ratio = ratios[k], band.mapped = mapped;
            uint16_t drawn[2] = { sizes[0], sizes[1] };
            bandPenSizes(band, drawn, transform);
            widest = std::max(widest, drawn[0]);
        }
    return widest;
}

uint32_t Rasterizer::bandPen(const uint16_t (&sizes)[2], const PenTransform* transform)
{
    uint16_t drawn[2] = { sizes[0], sizes[1] };
    bandPenSizes(m_bandPens, drawn, transform);
    return uint32_t(drawn[0]) | uint32_t(drawn[1]) << 16;
}

namespace {

// The kind-2 and kind-1 entries of profile mode 2 and the kind-0 entry of mode 1 are read from
// the caller's array of entries (null entries skipped).
bool profileAt(const void* list, int32_t index, qz::imaging::ProfileEntry& out)
{
    const auto* const* entries = static_cast<const qz::imaging::ProfileEntry* const*>(list);
    if (!entries[index])
        return false;
    out = *entries[index];
    return true;
}

constexpr int32_t kFrameBufferIds[] = { 0, 1, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20 };

// Bytes of `count` 48-byte element nodes (elementListBytes without its 32-bit count).
uint64_t elementNodeBytes(int64_t count) { return uint64_t(std::max<int64_t>(count, 0)) * 48u; }

} // namespace

Rasterizer::Rasterizer()
{
    // The colour converter of the frames' colour management and ink tables; without one the
    // colour management is refused, and so are the one-bit frames.
    createComponent(QZ_C_ColorConverter::classId(), QZ_I_ColorConverter::iid(), m_colourConverter);
    m_boundsComputer.setRasterProcessor(&m_rasterProcessor);
}

// Frame buffers stay with the caller's memory owner, which reclaims them.
Rasterizer::~Rasterizer()
{
    if (m_activeScaler) {
        m_activeScaler->releaseResources();
        m_boundsComputer.setScalor(nullptr);
    }
}

uint64_t Rasterizer::elementListBytes(int32_t count) { return count > 0 ? uint64_t(count) * 48u : 0u; }

uint64_t Rasterizer::levelBitmapBytes(int32_t levels, int32_t width, int32_t height)
{
    if (levels <= 0)
        return 0;
    const uint64_t cell = uint64_t(uint16_t(width)) * uint64_t(uint16_t(height)) / 8u;
    return uint64_t(levels) * (cell + 16u);
}

uint32_t Rasterizer::attachDisplayList(IDisplayList* displayList)
{
    if (!displayList)
        return 2;
    m_displayList = displayList;
    displayList->setBoundsComputer(&m_boundsComputer);
    return 0;
}

const MemoryBlock& Rasterizer::frameBuffer(int32_t id) const
{
    static const MemoryBlock none {};
    return id >= 0 && id < kBufferCount ? m_buffers[id] : none;
}

uint8_t* Rasterizer::takeBuffer(int32_t id, uint64_t preferred, uint64_t minimum, uint64_t* granted)
{
    if (granted)
        *granted = 0;
    if (id < 0 || id >= kBufferCount || !m_allocate)
        return nullptr;
    MemoryBlock& block = m_buffers[id];
    if (block.size != 0 || block.memory) {
        // A buffer asked for twice in one frame: the first goes back first.
        if (m_release)
            m_release(m_userData, id, block);
        block = MemoryBlock {};
    }
    MemoryBlock grant {};
    m_allocate(m_userData, id, MemoryRequest { preferred, minimum }, grant);
    block = grant;
    if (!grant.memory && grant.size != 0)
        block.size = 0;
    if (!block.memory || block.size < minimum)
        return nullptr;
    if (granted)
        *granted = block.size;
    return static_cast<uint8_t*>(block.memory);
}

FrameColour::BlockGrant Rasterizer::takeColourBlock(void* self, int32_t id, size_t preferred, size_t minimum)
{
    uint64_t granted = 0;
    uint8_t* memory = static_cast<Rasterizer*>(self)->takeBuffer(id, preferred, minimum, &granted);
    return FrameColour::BlockGrant { memory, memory ? size_t(granted) : 0 };
}

void Rasterizer::releaseFrameBuffers()
{
    for (int32_t id : kFrameBufferIds) {
        MemoryBlock& block = m_buffers[id];
        if (block.size == 0 && !block.memory)
            continue;
        if (m_release)
            m_release(m_userData, id, block);
        block = MemoryBlock {};
    }
    for (int p = 0; p < 3; ++p)
        m_blackMasks[p] = nullptr, m_maskStore[p] = Bitmap1b {};
    for (uint8_t*& plane : m_patternPlanes)
        plane = nullptr;
    for (uint16_t*& table : m_inkTables)
        table = nullptr;
    m_state = nullptr;
    m_count = 0;
    m_nodeCount = 0;
    m_colour.clear();
    m_spanMask = SpanMask {};
    m_frameReady = false;
}

uint32_t Rasterizer::allocateInkTables()
{
    auto* start = reinterpret_cast<uint16_t*>(takeBuffer(kInkTablesBuffer, kInkTablesBytes, kInkTablesBytes));
    if (!start)
        return 2;
    for (int t = 0; t < 4; ++t)
        m_inkTables[t] = start + 256 * t;
    return 0;
}

uint32_t Rasterizer::allocatePatternPlanes(int32_t count)
{
    if (count < 1)
        return 2;
    const int planes = m_outputType == 0 ? 1 : m_outputType == 1 ? 3 : m_outputType == 2 ? 4 : 0;
    if (planes == 0)
        return 0;
    m_patternPlaneLayout = planes == 1 ? 1 : planes;
    const uint64_t bytes = uint64_t(count) * 8 / uint64_t(planes);
    for (int k = 0; k < planes; ++k)
        m_patternPlanes[k] = takeBuffer(12 + k, bytes, 0);
    return 0;
}

void Rasterizer::releasePatternPlanes()
{
    for (int32_t id = 12; id <= 15; ++id) {
        MemoryBlock& block = m_buffers[id];
        if (block.size == 0 && !block.memory)
            continue;
        if (m_release)
            m_release(m_userData, id, block);
        block = MemoryBlock {};
    }
    const int cleared = m_patternPlaneLayout == 0 || m_patternPlaneLayout == 3 ? 3
        : m_patternPlaneLayout == 4 || m_patternPlaneLayout == 5               ? 4
                                                                               : 1;
    for (int k = 0; k < cleared; ++k)
        m_patternPlanes[k] = nullptr;
}

uint32_t Rasterizer::allocateBlackMask(int plane, const HalftoneCell& cell)
{
    if (plane < 0 || plane > 2)
        return 2;
    const uint64_t bytes = blackMaskBytes(cell);
    return takeBuffer(kBlackMask0Buffer + plane, bytes, bytes) ? 0u : 2u;
}

uint32_t Rasterizer::fillBlackMask(int plane, const HalftoneCell& cell, uint8_t percentage)
{
    if (plane < 0 || plane > 2)
        return 2;
    const MemoryBlock& block = m_buffers[kBlackMask0Buffer + plane];
    if (!block.memory
        || !buildBlackMask(
            cell, percentage, static_cast<uint8_t*>(block.memory), size_t(block.size), m_maskStore[plane]))
        return 2;
    m_blackMasks[plane] = &m_maskStore[plane];
    return 0;
}

uint32_t Rasterizer::buildBlackMasks(const HalftoneCell* const (&cells)[3], uint8_t percentage, bool separateCells)
{
    for (int p = 0; p < 3; ++p)
        m_blackMasks[p] = nullptr;
    // Only for a list whose black is made per band, and only when some colour stays under it.
    if (!m_displayList || m_displayList->blackPerBand() != 1 || percentage >= 100 || !cells[0])
        return 0;
    for (int p = 0; p < 3; ++p) {
        // One cell for every plane (or one plane): masks 1 and 2 are mask 0.
        if (p > 0 && (!separateCells || !cells[p])) {
            m_blackMasks[p] = m_blackMasks[0];
            continue;
        }
        if (allocateBlackMask(p, *cells[p]) != 0 || fillBlackMask(p, *cells[p], percentage) != 0)
            return 2;
    }
    return 0;
}

void Rasterizer::generateBlack()
{
    uint8_t* const planes[4] = { m_band.planes[0], m_band.planes[1], m_band.planes[2], m_band.planes[3] };
    if (!planes[0] || !planes[1] || !planes[2] || !planes[3])
        return;
    qz::raster::generateBlack(planes, m_band.lineWidth, m_band.stride, m_band.lines, m_band.firstRow, m_blackMasks);
}

uint32_t Rasterizer::computeInkTables(CBA_IBase* converter, const HalftoneSet& set, int32_t colourMode,
    uint16_t* const* tables, const uint8_t* translation, uint8_t levels[4])
{
    std::fill_n(levels, 4, uint8_t(255));
    PtrOf<QZ_I_ColorConverter> inks;
    if (!converter || queryAs(*converter, QZ_I_ColorConverter::iid(), inks) != 1 || !inks)
        return 0x400;
    if (!tables || !tables[0] || !tables[1] || !tables[2] || !tables[3])
        return 2;
    // The cells of planes 0 to 3 and the cell whose size the tables take: all from cell 0 when the
    // cells are shared (or on grey), C, M, Y from cells 1 to 3 and K from cell 0 on three planes,
    // cells 4 to 7 sized by cell 4 on four; a set lacking a cell its type needs is the built-in one.
    const HalftoneCell* builtIn = &RasterProcessor::builtInCell();
    const HalftoneCell* planes[4] = { builtIn, builtIn, builtIn, builtIn };
    const HalftoneCell* size = builtIn;
    if (frameCells(&set, colourMode, false).cells[0] != builtIn) {
        static constexpr int kPick[3][4] = { { 0, 0, 0, 0 }, { 1, 2, 3, 0 }, { 4, 5, 6, 7 } };
        const int row = set.sharedCells != 0 ? 0 : std::clamp(colourMode, 0, 2);
        for (int p = 0; p < 4; ++p)
            planes[p] = set.cells[kPick[row][p]];
        size = set.cells[kPick[row][0] == 4 ? 4 : 0];
    }
    if (size->width == 0 || size->height == 0)
        return 0;
    inks->computeInkTables(planes[0]->counts, tables[0], planes[1]->counts, tables[1], planes[2]->counts, tables[2],
        planes[3]->counts, tables[3], size->width, size->height);
    inks->setInkTables(tables, 4, 256);
    inks->setPixelTranslation(translation, translation ? translation[256] : uint8_t(100));
    const uint8_t* l = inks->inkLevels();
    levels[0] = l[3], levels[1] = l[0], levels[2] = l[1], levels[3] = l[2];
    return 0;
}

bool Rasterizer::startElements(void* memory, size_t bytes, int32_t count)
{
    m_state = nullptr;
    m_arena.attach(memory, bytes);
    m_elements = nullptr;
    m_count = std::max(count, 0);
    auto* state = static_cast<ElementState*>(m_arena.allocate(sizeof(ElementState) * size_t(std::max(m_count, 1))));
    if (!state)
        return false;
    const int64_t nodes = int64_t((m_arena.capacity() - m_arena.used()) / sizeof(EdgeNode));
    if (nodes < 1 || !m_pool.init(m_arena, int32_t(std::min<int64_t>(nodes, INT32_MAX))))
        return false;
    m_nodeCount = int32_t(std::min<int64_t>(nodes, INT32_MAX));
    for (int32_t i = 0; i < m_count; ++i)
        new (state + i) ElementState {};
    m_state = state;
    return true;
}

uint32_t Rasterizer::beginFrame(FrameStatus& status, const HalftoneSet* halftoneSet,
    const PixelTranslationTable* pixelTranslation, const int32_t* rasterDescription, AllocateBlock allocate,
    ReleaseBlock release, void* userData, int32_t firstLine, int32_t lineCount, int32_t lineWidth, int32_t inkMode,
    int32_t scaleMode, int32_t halftoneMethod, int32_t profileMode, int32_t profileCount,
    const qz::imaging::ProfileEntry* const* profiles, uint8_t convertMonochrome)
{
    // The previous frame's buffers go back to the owner that lent them.
    releaseFrameBuffers();
    m_allocate = allocate, m_release = release, m_userData = userData;
    status.flags = 0;
    status.firstLine = firstLine;
    status.lineWidth = lineWidth;
    m_convertMonochrome = convertMonochrome;
    m_lineCount = lineCount;
    m_halftoneMethod = halftoneMethod;
    const int32_t outputType = halftoneSet ? halftoneSet->outputType : 0;
    if (!m_displayList || !allocate || !release || lineWidth < 0 || lineCount < 1 || outputType < 0 || outputType > 4)
        return 2;
    // The list learns the frame's memory callbacks and band geometry.
    m_displayList->setBoundsComputer(&m_boundsComputer);
    m_displayList->setRasterizerMemory(allocate, release, userData);
    m_displayList->startRasterizing(0);
    m_displayList->setBandFirstLine(firstLine);
    m_displayList->setBandLineOffset(-firstLine);
    m_displayList->setBandLineCount(lineCount);
    // The converter's settings go in through its parameter set and take effect at its reset.
    uint32_t colour = 0;
    PtrOf<IParameterSet> parameters;
    PtrOf<IProcessing> processing;
    if (!m_colourConverter || queryAs(*m_colourConverter, IParameterSet::iid(), parameters) != 1 || !parameters)
        colour |= kColourManagementRefused;
    if (!m_colourConverter || queryAs(*m_colourConverter, IProcessing::iid(), processing) != 1 || !processing)
        colour |= kColourManagementRefused;
    // Settings the converter does not take leave it as it was (not reset).
    auto apply = [&]() -> uint32_t {
        if (!parameters || applyCmmSettings(*parameters) != 1)
            return kColourManagementRefused;
        if (processing)
            processing->reset();
        return 0;
    };
    qz::imaging::selectProfile(profileMode, profiles, profileAt, profiles ? profileCount : 0, false, m_cmmSettings);
    colour |= apply();
    // A four-plane frame whose list generates black per band is set up as a three-plane one
    // (ink tables, level bitmaps, patterns, processor and merger of three planes), black made
    // from the three into the fourth after each band; without it the list may draw its colour
    // content into the four planes itself.
    uint32_t listResult = 0;
    const bool blackPerBand = m_displayList->blackPerBand() == 1;
    if (outputType == 2 && !blackPerBand && m_displayList->holdsColourContent() == 1)
        listResult |= m_displayList->setFourPlaneColour(1);
    m_blackPerBand = outputType == 2 && blackPerBand;
    HalftoneSet inUse = halftoneSet ? *halftoneSet : HalftoneSet {};
    if (m_blackPerBand)
        inUse.outputType = 1;
    m_displayList->beginRasterFrame();
    m_displayList->readyRasterPatterns();
    uint32_t result = setupFrame(
        halftoneSet ? &inUse : nullptr, pixelTranslation, rasterDescription, lineWidth, inkMode, scaleMode, status);
    if (result == 0) {
        // The list takes the frame as it is set up.
        const LevelBitmap* const tables[4]
            = { m_colour.planeLevels(0), m_colour.planeLevels(1), m_colour.planeLevels(2), m_colour.planeLevels(0) };
        listResult |= m_displayList->takeRasterSetup(
            &inUse, m_colour.levelCount(), tables, &m_rasterProcessor, m_colourConverter, m_convertMonochrome);
        listResult |= m_displayList->rasterSetupResult();
    }
    result |= listResult;
    // Profile mode 2 draws with the kind-1 entry once the frame is set up with the kind-2 one.
    if (profileMode == 2) {
        qz::imaging::selectProfile(profileMode, profiles, profileAt, profiles ? profileCount : 0, true, m_cmmSettings);
        colour |= apply();
    }
    // Refused colour management does not undo the set-up: the frame runs with the converter as
    // it was.
    m_frameReady = result == 0;
    return result | colour;
}

int Rasterizer::applyCmmSettings(IParameterSet& parameters) const
{
    return qz::imaging::applyCmmSettings(parameters, m_cmmSettings);
}

static_assert(kFrameColourPattern == kDlColourPattern);

void Rasterizer::readPatternTable()
{
    m_patternTable.clear();
    if (!m_displayList)
        return;
    const int32_t count = std::clamp(m_displayList->patternCount(), 0, kMaxFramePatterns);
    m_patternTable.reserve(size_t(count));
    auto usable = [](const DlPatternBitmap& b, int components) {
        return b.data && b.width > 0 && b.height > 0 && b.components == components;
    };
    for (int32_t i = 0; i < count; ++i) {
        FramePattern p;
        if (!m_displayList->patternEntry(i, p.words))
            break;
        if (!m_displayList->patternTileIndexes(i, p.tiles))
            std::fill_n(p.tiles, 5, uint16_t(kDlColourPattern)); // no tiles
        p.colour = p.words[3] == kDlColourPattern;
        for (int k = 0; k < (p.colour ? 3 : 1); ++k) {
            const uint16_t number = p.colour ? p.words[k] : p.words[3];
            if (number >= kDlColourPattern)
                continue;
            DlPatternBitmap b;
            const bool found = (m_displayList->patternBitmap(number, b) && usable(b, p.colour ? 3 : 1))
                || (!p.colour && m_displayList->bilevelPatternHeader(number, b) && usable(b, 0));
            if (!found)
                continue;
            FramePatternBitmap& out = p.patterns[k];
            out.width = b.width, out.height = b.height, out.components = b.components, out.data = b.data;
            std::copy_n(b.transparent, 3, out.transparent);
            p.found[k] = true;
        }
        m_patternTable.push_back(p);
    }
}

uint32_t Rasterizer::setupFrame(const HalftoneSet* halftoneSet, const PixelTranslationTable* pixelTranslation,
    const int32_t* rasterDescription, int32_t lineWidth, int32_t inkMode, int32_t scaleMode, FrameStatus& status)
{
    const int32_t outputType = halftoneSet ? halftoneSet->outputType : 0;
    const bool continuous = outputType == 3 || outputType == 4;
    releaseFrameBuffers();
    // The frame's scaled rasters get their boxes through the selector.
    m_activeScaler = &m_scaler;
    m_boundsComputer.setScalor(m_activeScaler);
    m_displayList->setRasterScalingMode(scaleMode);
    // Round pens: the pen table stretched for the list's pen aspect (operation 75).
    m_framePens = framePensOf(*m_displayList);
    setPenAspect(m_framePens.aspect);
    m_patternMode = m_displayList->patternMode();
    readPatternTable();
    // The pattern factors: the list's pair (operation 76) at its device resolution (54).
    DlOption factors;
    const bool haveFactors = m_displayList->lastOption(76, factors);
    float resolutionX = 0, resolutionY = 0;
    m_displayList->deviceResolution(resolutionX, resolutionY);
    m_patternFactors = patternFactors(haveFactors ? factors.values[0] : 1.0f, haveFactors ? factors.values[1] : 1.0f,
        resolutionX, resolutionY, m_patternMode);
    m_aspect = m_displayList->aspectRatio() > 0 ? m_displayList->aspectRatio() : 1.0f;
    m_clip = ClipRect { 0, 0, INT32_MAX - 1, lineWidth - 1 };
    const uint8_t* translation = pixelTranslation ? pixelTranslation->table : nullptr;
    std::fill_n(m_inkLevels, 4, uint8_t(255));
    if (!continuous) {
        if (uint32_t r = allocateInkTables())
            return r;
        if (uint32_t r = computeInkTables(
                m_colourConverter.raw(), *halftoneSet, outputType, m_inkTables, translation, m_inkLevels))
            return r;
    }
    // The list's element count, at least 128 when it asks for that.
    const int32_t maxElements = m_displayList->elementMinimum() == 1 ? std::max(m_displayList->vectorPathCount(), 128)
                                                                     : m_displayList->vectorPathCount();
    m_outputType = outputType;
    m_colourOutput = outputType != 0 ? 1 : 0;
    ColourSetup colour { halftoneSet, outputType, pixelTranslation ? pixelTranslation->percentage : uint8_t(100) };
    colour.blackPerBand = m_blackPerBand;
    colour.mapRgb = m_mapRgb, colour.mapContext = m_mapContext;
    colour.inkLevels = m_inkLevels;
    colour.inkMode = inkMode;
    colour.pixelTranslation = translation;
    colour.convertMonochrome = m_convertMonochrome;
    colour.colourConverter = m_colourConverter;
    void* errorLines = nullptr;
    if (!continuous) {
        // Error lines for ink reduction of four-plane outputs in ink mode 2.
        if (outputType == 2 && inkMode == 2
            && !(errorLines = takeBuffer(kErrorLinesBuffer, kErrorLinesBytes, kErrorLinesBytes)))
            return 2;
        if (m_colour.setupLevels(takeColourBlock, this, colour) != 0)
            return 2;
        // The black-removal masks of the cells of planes 0, 1 and 2, when the list makes black
        // per band and some colour stays under it.
        const HalftoneCell* cells[3] {};
        FrameColour::planeCellsOf(colour, cells);
        const bool separate = outputType == 1 && !frameCells(halftoneSet, outputType, false).shared;
        if (uint32_t r = buildBlackMasks(cells, colour.percentage, separate))
            return r;
        m_colour.setMasks(m_blackMasks);
        if (m_rasterProcessor.configure(halftoneSet, translation, inkMode, m_convertMonochrome, m_colourConverter) == 2)
            return 2;
        // The selector screens with the processor's threshold matrices (K, C, M, Y).
        const HalftoneMatrices m = m_rasterProcessor.halftoneMatrices();
        DitherMatrixSet thresholds;
        thresholds.shared = m.shared;
        const ::DitherMatrix* const held[4] = { &m.k, &m.c, &m.m, &m.y };
        for (int k = 0; k < 4; ++k)
            thresholds.matrix[k] = qz::scaling::DitherMatrix { held[k]->width, held[k]->height, held[k]->cells };
        m_scaler.setDitherMatrices(thresholds);
    } else {
        m_colour.setupLevels(nullptr, nullptr, colour);
        // The fill patterns kept as bytes; the frame goes on whatever the conversion answers.
        convertContonePatterns();
    }
    m_colourResult = 0;
    // Element nodes: 48 bytes each for n = 2 x maxElements + 1 at least, as many as the caller's
    // raster description asks for preferred. The state of the frame's elements comes first in
    // them (an element's lines and its held edges, fewer bytes than its two nodes), the rest are
    // the polygons' edge nodes.
    const int64_t n = 2 * int64_t(maxElements) + 1;
    const int64_t wanted = rasterDescription ? std::max<int64_t>(rasterDescription[3], 0) : 0;
    const uint64_t minimum = maxElements > 0 ? elementNodeBytes(n) : 0;
    const uint64_t preferred = maxElements > 0 ? elementNodeBytes(std::max(n, wanted)) : 0;
    if (maxElements > 0) {
        uint64_t granted = 0;
        uint8_t* nodes = takeBuffer(kElementNodesBuffer, preferred, minimum, &granted);
        if (!nodes || !startElements(nodes, size_t(granted), maxElements))
            return 2;
    } else {
        takeBuffer(kElementNodesBuffer, 0, 0);
        m_state = nullptr, m_count = 0;
    }
    if (!continuous) {
        // The frame's pattern planes and its pattern tiles in the list, then the masker of the
        // frame's components C, M, Y, K from ink levels 1, 2, 3 and 0.
        if (m_patternMode != 0)
            if (const int32_t planes = m_displayList->patternPlaneCount(); planes != 0)
                allocatePatternPlanes(planes);
        prepareHalftonedPatterns(inkMode, errorLines);
        prepareColourPatterns();
        const uint8_t levels[4] = { m_inkLevels[1], m_inkLevels[2], m_inkLevels[3], m_inkLevels[0] };
        m_spanMask.setup(4, levels, inkMode, errorLines, errorLines ? uint32_t(kErrorLinesBytes) : 0);
    }
    status.frameComplete = 0;
    return 0;
}

uint32_t Rasterizer::rasterizeBand(
    uint8_t* plane0, uint8_t* plane1, uint8_t* plane2, uint8_t* plane3, FrameStatus& status)
{
    if (!m_frameReady)
        return 2;
    const int32_t lines = m_bandSource ? m_bandSource->bandLines(status) : m_lineCount;
    if (lines < 1 || status.lineWidth < 0 || status.bytesPerLine < 0)
        return 2;
    if (!m_bandTarget)
        m_bandTarget = std::make_unique<StripTarget>();
    StripTarget::Geometry g;
    g.colourMode = m_outputType;
    g.width = status.lineWidth;
    g.lineBytes = status.bytesPerLine;
    g.firstRow = status.firstLine;
    g.rows = lines;
    uint8_t* const planes[4] = { plane0, plane1, plane2, plane3 };
    for (int p = 0; p < 4; ++p)
        g.planes[p] = planes[p];
    // A four-plane output set up as three: the elements draw into the three colour planes, its
    // black is made into the fourth after the band.
    if (m_blackPerBand) {
        g.planes[3] = nullptr;
        g.blackFromColour = true;
    }
    if (!m_bandTarget->attach(g))
        return 2;
    m_band = BandRecord {};
    m_band.lines = lines;
    m_band.lineWidth = status.lineWidth;
    m_band.stride = status.bytesPerLine;
    m_band.firstRow = status.firstLine;
    m_band.lastRow = int32_t(int64_t(status.firstLine) + lines - 1);
    m_band.firstColumn = 0;
    m_band.lastColumn = status.lineWidth - 1;
    for (int p = 0; p < 4; ++p)
        m_band.planes[p] = planes[p];
    // The band's pens: the ratio 1.0 and no map lookup yet, the list's map and smallest size.
    m_bandPens = listPens(*m_displayList);
    // A band drawn over what an earlier frame left (a page in partial frames) takes its black
    // back into the colours before it draws, and has it made again after.
    const bool makesBlack
        = m_blackPerBand && m_displayList->blackPerBand() == 1 && m_displayList->generatesBlack() == 1;
    if (makesBlack && plane0 && plane1 && plane2 && plane3)
        qz::raster::foldBlackIntoColour(planes, status.bytesPerLine, lines);
    uint32_t result = m_bandSource ? m_bandSource->drawBand(*this, *m_bandTarget) : 0;
    if (result & 2)
        status.flags |= kAreaElementFailed;
    if (makesBlack)
        generateBlack();
    m_maskLineCounter += uint32_t(lines);
    const uint32_t word = m_bandSource ? m_bandSource->bandDone(status) : kBandComplete;
    if (word & (kFrameEnded | kFrameEndedAbort)) {
        status.frameComplete = 1;
        releaseFrameBuffers();
        return word;
    }
    if (word & kBandComplete)
        return result & 2;
    return 2;
}

bool Rasterizer::prepare(void* memory, size_t bytes, const RasterElement* elements, int32_t count,
    const ClipRect& frameClip, int32_t reserve, float aspectRatio, const ColourSetup* colour)
{
    m_state = nullptr;
    m_arena.attach(memory, bytes);
    m_elements = elements;
    m_count = std::max(count, 0);
    m_clip = frameClip;
    m_aspect = aspectRatio > 0 ? aspectRatio : 1.0f;
    auto* state = static_cast<ElementState*>(m_arena.allocate(sizeof(ElementState) * size_t(std::max(m_count, 1))));
    if (!state)
        return false;
    const int64_t minimum = 2 * int64_t(std::max(reserve, 1)) + 1;
    m_colour.clear();
    m_colourResult = 0;
    m_outputType = colour ? colour->colourMode : 0;
    m_spanMask = SpanMask {};
    // Error lines for ink reduction of four-plane frames in ink mode 2, before the levels.
    void* errorLines = nullptr;
    if (colour && colour->colourMode == 2 && colour->inkMode == 2) {
        errorLines = m_arena.allocate(SpanMask::kFrameErrorBytes);
        if (!errorLines)
            return false;
    }
    if (colour) {
        const size_t keep = size_t(minimum) * sizeof(EdgeNode) + 64;
        const size_t left = m_arena.capacity() - m_arena.used();
        m_colourResult = m_colour.setup(m_arena, left > keep ? left - keep : 0, *colour);
    }
    if (colour && colour->colourMode >= 0 && colour->colourMode <= 2) {
        // Components C, M, Y, K from ink levels 1, 2, 3 and 0.
        const uint8_t* l = colour->inkLevels;
        const uint8_t levels[4] = { l ? l[1] : uint8_t(255), l ? l[2] : uint8_t(255), l ? l[3] : uint8_t(255),
            l ? l[0] : uint8_t(255) };
        m_spanMask.setup(4, levels, colour->inkMode, errorLines, errorLines ? SpanMask::kFrameErrorBytes : 0);
        if (m_rasterProcessor.configure(colour->set, colour->pixelTranslation, colour->inkMode,
                colour->convertMonochrome, colour->colourConverter)
            == 2)
            return false;
    }
    const int64_t nodes = int64_t((m_arena.capacity() - m_arena.used()) / sizeof(EdgeNode));
    if (nodes < minimum || !m_pool.init(m_arena, int32_t(std::min<int64_t>(nodes, INT32_MAX))))
        return false;
    for (int32_t i = 0; i < m_count; ++i)
        new (state + i) ElementState {};
    m_state = state;
    return true;
}

namespace {

// The butt outlines a contour's bodies worked out, for its joints: those of the first
// kKept diagonals drawn whole, by their segment's index in the contour (segments of length zero
// not counted).
class BodyOutlines {
public:
    static constexpr int32_t kKept = 64;

    // Where the next body works its outline out; kept by `keep` when that is ready.
    SegmentOutlineOnce& next()
    {
        if (m_count == kKept)
            return m_spare;
        if (m_built == m_count) {
            new (&m_slots[m_count]) Slot; // its index set when kept
            ++m_built;
        }
        return m_slots[m_count].once;
    }
    void keep(int32_t index)
    {
        if (m_count == kKept || !m_slots[m_count].once.ready)
            return;
        m_slots[m_count++].index = index;
    }
    // The kept outline of segment `index`, asked for in increasing order; null when not kept.
    SegmentOutlineOnce* find(int32_t index)
    {
        while (m_next < m_count && m_slots[m_next].index < index)
            ++m_next;
        return m_next < m_count && m_slots[m_next].index == index ? &m_slots[m_next].once : nullptr;
    }
    SegmentOutlineOnce* first() { return m_count > 0 && m_slots[0].index == 0 ? &m_slots[0].once : nullptr; }

private:
    struct Slot {
        int32_t index;
        SegmentOutlineOnce once;
    };
    // Each built when a body first needs it: most contours keep a few outlines or none.
    union Storage {
        Storage() { }
        Slot slot;
    };
    struct Slots {
        Storage storage[kKept];
        Slot& operator[](int32_t k) { return storage[k].slot; }
    };
    Slots m_slots;
    int32_t m_count { 0 }, m_built { 0 }, m_next { 0 };
    SegmentOutlineOnce m_spare;
};

// The joints of one contour: between each two segments of non-zero length, and where a closed
// contour meets its start. A segment's outline comes from its body when that kept it, else it is
// worked out at the first joint that needs it, once.
void drawJoins(const ThinLineContext& c, const int32_t* p, int32_t n, const RasterElement& e, BodyOutlines& bodies)
{
    auto same = [&](int32_t a, int32_t b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
    // The segments' outlines not kept by the bodies: the first one's (for a closed contour's last
    // joint) and the last two.
    SegmentOutlineOnce head, rolling[2];
    int roll = 0;
    auto outlineOf = [&](int32_t index, const Segment& s) -> SegmentOutlineOnce& {
        if (SegmentOutlineOnce* kept = bodies.find(index))
            return *kept;
        SegmentOutlineOnce& o = index == 0 ? head : rolling[roll ^= 1];
        o.segment = s, o.ready = false;
        return o;
    };
    // Distinct points only.
    int32_t previous = -1, joint = -1, segments = 0;
    SegmentOutlineOnce* arriving = nullptr; // the segment ending at the joint
    auto visit = [&](int32_t k) {
        if (joint >= 0 && same(k, joint))
            return;
        if (joint >= 0) {
            SegmentOutlineOnce& leaving
                = outlineOf(segments++, Segment { p[2 * joint], p[2 * joint + 1], p[2 * k], p[2 * k + 1] });
            if (previous >= 0)
                drawJoin(c, p[2 * previous], p[2 * previous + 1], p[2 * joint], p[2 * joint + 1], p[2 * k],
                    p[2 * k + 1], e.pen, e.join, e.miterLimit, arriving, &leaving);
            arriving = &leaving;
        }
        previous = joint, joint = k;
    };
    for (int32_t k = 0; k < n; ++k)
        visit(k);
    if (n >= 3 && same(0, n - 1)) {
        // Closed: the joint at the start, between the last segment and the first.
        int32_t second = 1;
        while (second < n && same(second, 0))
            ++second;
        if (second < n && previous >= 0) {
            SegmentOutlineOnce* start = bodies.first();
            if (!start)
                start = &head;
            drawJoin(c, p[2 * previous], p[2 * previous + 1], p[0], p[1], p[2 * second], p[2 * second + 1], e.pen,
                e.join, e.miterLimit, arriving, start);
        }
    }
}

// A contour of a pen wider than a pixel. Segments are drawn alone (each with both caps) when
// the join is none, joins and caps are both round, the pen has fewer than four lines or there is
// only one segment; otherwise the bodies are drawn with butt ends, the joints filled and caps put
// on the two free ends of an open contour. A contour of one point (or of one point repeated) is
// the pen's footprint there.
void drawWideContour(const ThinLineContext& c, const int32_t* p, int32_t n, const RasterElement& e)
{
    if (n <= 0)
        return;
    auto same = [&](int32_t a, int32_t b) { return p[2 * a] == p[2 * b] && p[2 * a + 1] == p[2 * b + 1]; };
    int32_t segments = 0, first = -1, last = -1; // first and last distinct segments start at first/last
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (same(k, k + 1))
            continue;
        ++segments;
        if (first < 0)
            first = k;
        last = k;
    }
    if (segments == 0) {
        if (!drawDirectedDot(c, p[0], p[1], e.dotDirection[0], e.dotDirection[1], e.pen, e.cap))
            drawStrokeSegment(c, Segment { p[0], p[1], p[0], p[1] }, e.pen, e.cap);
        return;
    }
    const bool joined = segments >= 2 && (e.pen & 0xFFFF) >= 4 && e.join != kJoinNone
        && !(e.join == kJoinRound && e.cap == 4);
    if (!joined) {
        for (int32_t k = 0; k + 1 < n; ++k) {
            if (same(k, k + 1))
                continue;
            const int32_t* a = p + 2 * k;
            drawStrokeSegment(c, Segment { a[0], a[1], a[2], a[3] }, e.pen, e.cap);
        }
        return;
    }
    // Butt bodies, keeping their outlines for the joints (round joins need none).
    BodyOutlines bodies;
    const bool keep = e.join != kJoinRound;
    int32_t index = 0;
    for (int32_t k = 0; k + 1 < n; ++k) {
        if (same(k, k + 1))
            continue;
        const int32_t* a = p + 2 * k;
        const Segment s { a[0], a[1], a[2], a[3] };
        if (keep) {
            drawButtSegment(c, s, e.pen, bodies.next());
            bodies.keep(index);
        } else {
            drawStrokeSegment(c, s, e.pen, 1);
        }
        ++index;
    }
    drawJoins(c, p, n, e, bodies);
    if (same(0, n - 1))
        return; // closed: no free ends
    const int32_t* s = p + 2 * first;
    drawEndCap(c, s[2], s[3], s[0], s[1], e.pen, e.cap);
    const int32_t* t = p + 2 * last;
    drawEndCap(c, t[0], t[1], t[2], t[3], e.pen, e.cap);
}

} // namespace

void Rasterizer::setPenAspect(float aspect)
{
    m_penStretched = std::isfinite(aspect) && aspect > 0 && aspect != 1.0f;
    if (m_penStretched)
        stretchPenTable(aspect, m_penTable);
}

bool Rasterizer::missesStrip(int32_t index, const StripTarget& target) const
{
    if (!m_state || index < 0 || index >= m_count)
        return true;
    const ElementState& s = m_state[index];
    if (!s.bounded)
        return false;
    if (s.started) // a polygon: drawn while edges are left
        return !s.edges;
    const int64_t reach = int64_t(s.reach); // 0 for polygons
    return s.lastLine + reach < target.geometry().firstRow || s.firstLine - reach > target.lastRow();
}

bool Rasterizer::drawLines(int32_t index, int64_t& first, int64_t& last) const
{
    if (!m_state || index < 0 || index >= m_count)
        return false;
    const ElementState& s = m_state[index];
    if (!s.bounded || (s.started && s.edges))
        return false;
    first = s.firstLine - int64_t(s.reach), last = s.lastLine + int64_t(s.reach);
    return true;
}

void Rasterizer::bound(ElementState& s, const RasterElement& e)
{
    int64_t total = 0;
    for (int32_t c = 0; c < e.contours; ++c)
        total += std::max(e.counts[c], 0);
    for (int64_t k = 0; k < total; ++k) {
        const int32_t line = e.points[2 * k];
        if (k == 0 || line < s.firstLine)
            s.firstLine = line;
        if (k == 0 || line > s.lastLine)
            s.lastLine = line;
    }
    if (e.kind == RasterElement::kPolyline) {
        // Rows a stroke reaches beyond its points: the pen, and a miter tip up to the limit
        // times half the pen from its joint.
        const int64_t wr = int64_t(std::max<uint32_t>(e.pen & 0xFFFF, e.reachLines));
        int64_t reach = wr + 1;
        if (e.join == kJoinMitered || e.join == kJoinMiteredBeveled || e.join == 0 || e.join > kJoinNone) {
            const double limit = std::isfinite(e.miterLimit) ? std::max(double(e.miterLimit), 1.0) : 5.0;
            reach += int64_t(std::min(std::ceil(limit * double(wr) / 2), 4e9));
        }
        s.reach = uint32_t(reach);
    }
    s.bounded = true;
}

void Rasterizer::firstLines(const RasterElement& e, int64_t& first, int64_t& last)
{
    ElementState s;
    bound(s, e);
    first = s.firstLine - int64_t(s.reach), last = s.lastLine + int64_t(s.reach);
}

bool Rasterizer::startPolygon(ElementState& s, const RasterElement& e, int64_t first, int32_t width)
{
    // The edges stop short of the clip's last line and column: both are raised by one, or the
    // clip's last column (the page's, where the page is the strip's width) would never be inked.
    const ClipRect clip { int32_t(std::max<int64_t>(m_clip.minLine, first)), std::max(m_clip.minPixel, 0),
        m_clip.maxLine == INT32_MAX ? INT32_MAX : m_clip.maxLine + 1,
        int32_t(std::min<int64_t>(int64_t(m_clip.maxPixel) + 1, width)) };
    if (clip.maxLine < clip.minLine || clip.maxPixel < clip.minPixel) {
        s.started = true;
        return true;
    }
    if (!buildPolygonEdges(e.points, e.counts, e.contours, clip, m_pool, s.edges))
        return false;
    s.started = true;
    return true;
}

void Rasterizer::skipElement(int32_t index, const RasterElement& e, int64_t first, int64_t last, int32_t width)
{
    if (!m_state || index < 0 || index >= m_count)
        return;
    ElementState& s = m_state[index];
    if (!s.bounded)
        bound(s, e);
    if (e.kind == RasterElement::kPolyline)
        return;
    if (!s.started && (s.firstLine > last || s.lastLine < first || !startPolygon(s, e, first, width)))
        return;
    if (s.edges)
        s.edges = skipEdgeTable(s.edges, last, m_pool);
}

int Rasterizer::renderElement(int32_t index, const RasterElement& e, StripTarget& target)
{
    if (!m_state || index < 0 || index >= m_count)
        return 0;
    const auto& g = target.geometry();
    const int64_t first = g.firstRow, last = target.lastRow();
    ElementState& s = m_state[index];
    // The element's ink is set only where it draws: most elements of a page miss a strip.
    if (!s.bounded)
        bound(s, e);
    {
        if (e.kind == RasterElement::kPolyline) {
            const int64_t reach = int64_t(s.reach);
            if (s.lastLine + reach < first || s.firstLine - reach > last)
                return 0;
            m_fillState = FillState { e.fill, e.modes };
            m_colour.apply(target, e.fill);
            selectStripElementSource(*this, target, e.fill);
            ThinLineContext c;
            c.target = &target;
            c.clipFirstRow = std::max<int64_t>(first, m_clip.minLine);
            c.clipLastRow = std::min<int64_t>(last, m_clip.maxLine);
            c.aspectRatio = m_aspect;
            c.penRows = m_penStretched ? reinterpret_cast<const uint8_t(*)[64]>(m_penTable[0].data()) : nullptr;
            c.columnLimit = g.width;
            c.pool = &m_pool;
            const bool wide = (e.pen & 0xFFFF) > 1 || (e.pen >> 16) > 1;
            const int32_t* points = e.points;
            // A wide pen's strokes, joins and caps overlap where they meet: painted as the
            // union of their spans.
            if (wide)
                target.beginUnion();
            for (int32_t contour = 0; contour < e.contours; ++contour) {
                const int32_t n = std::max<int32_t>(e.counts[contour], 0);
                if (wide)
                    drawWideContour(c, points, n, e);
                else {
                    for (int32_t k = 0; k + 1 < n; ++k) {
                        const int32_t* a = points + 2 * k;
                        drawThinSegment(c, Segment { a[0], a[1], a[2], a[3] });
                    }
                    if (n == 1)
                        drawThinSegment(c, Segment { points[0], points[1], points[0], points[1] });
                }
                points += 2 * n;
            }
            if (wide)
                target.endUnion();
            return 0;
        }
        if (!s.started) {
            if (s.firstLine > last || s.lastLine < first)
                return 0;
            if (!startPolygon(s, e, first, g.width))
                return 2;
        }
        if (s.edges) {
            m_fillState = FillState { e.fill, e.modes };
            m_colour.apply(target, e.fill);
            selectStripElementSource(*this, target, e.fill);
            s.edges = fillEdgeTable(s.edges, last, e.modes, target, m_pool);
        }
    }
    return 0;
}

std::unique_ptr<Rasterizer> createRasterizer(std::string_view name)
{
    if (name != "QuorbRasterizer")
        return nullptr;
    return std::unique_ptr<Rasterizer>(new (std::nothrow) Rasterizer());
}

} // namespace qz::raster
