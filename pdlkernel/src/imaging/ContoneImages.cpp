#include "imaging/ContoneImages.h"

#include "framework/CBA_BaseComponent.h"
#include "graphics/RasterProcessor.h"
#include "imaging/ComponentFactories.h"
#include "imaging/ImagingInterfaces.h"
#include "imaging/QZ_C_ImageProcessor.h"
#include "imaging/RasterBoundingBoxComputer.h"
#include "imaging/RasterizerImageSetUp.h"

#include <algorithm>
#include <cstring>

namespace qz::imaging {

namespace {

// The bands of one image element read as a whole image; rows no band holds read as no ink.
class BandSource : public CBA_BaseComponent, public QZ_I_ImageElement, public IBitmapRead {
public:
    static PtrOf<QZ_I_ImageElement> create(BandSource*& raw)
    {
        raw = new BandSource();
        return PtrOf<QZ_I_ImageElement>(static_cast<QZ_I_ImageElement*>(raw));
    }
    CBA_FORWARD_IBASE(CBA_BaseComponent)
    void FinalRelease() override { delete this; }

    void getDestinationCorners(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override
    {
        x0 = first.pixel0;
        y0 = first.line0;
        x1 = first.pixel1 + 1;
        y1 = first.line1 + 1;
    }
    void getImageSize(int32_t& w, int32_t& h) override
    {
        w = first.sourceWidth;
        h = first.sourceHeight;
    }
    void getSourceWindow(int32_t& x0, int32_t& y0, int32_t& x1, int32_t& y1) override
    {
        x0 = y0 = 0;
        x1 = first.sourceWidth;
        y1 = first.sourceHeight;
    }
    void getExtent(int32_t e[4]) override
    {
        e[0] = e[1] = 0;
        e[2] = first.sourceWidth;
        e[3] = first.sourceHeight;
    }
    // The display list is complete when its frame is rendered.
    int isComplete() override { return 1; }

    int GetPixelType() override { return first.components == 1 ? 11 : first.components; }
    int GetBitsPerComponent() override { return 8; }
    int GetHeight() override { return first.sourceHeight; }
    int GetInterleaving() override { return 2; }
    int ReadBand(PtrOf<IRasterBuffer>) override { return 0; }
    int GetColorMode() override { return first.components; }
    int ReadLines(PtrOf<IRasterBuffer> buffer, int lines, int firstColumn, int firstLine, int columns) override
    {
        const int components = first.components;
        if (lines <= 0 || columns <= 0 || firstColumn < 0 || firstLine < 0)
            return 0;
        // Each component's run padded to four bytes, so the run is the line's bytes / components.
        const int64_t run = (int64_t(columns) + 3) / 4 * 4, wide = run * components;
        if (wide > INT32_MAX || buffer->SetGeometry(lines, components, 8, columns, int(wide), 2) != 1)
            return 0;
        buffer->SetFormatCode(GetPixelType());
        const size_t bpl = size_t(wide);
        const int64_t from = firstColumn, to = int64_t(firstColumn) + columns;
        for (int l = 0; l < lines; ++l) {
            uint8_t* line = buffer->GetData() + size_t(l) * bpl;
            // Columns no band holds are no ink.
            std::memset(line, 0, bpl);
            const int64_t r = int64_t(firstLine) + l;
            for (auto at = firstBandOf(r); at != m_order.end() && bands[*at].firstRow <= r; ++at) {
                const ContoneBand& b = bands[*at];
                if (r >= int64_t(b.firstRow) + b.rows)
                    continue;
                // The columns the band's rows hold.
                const int64_t held = std::min<int64_t>(
                    { b.pixels > 0 ? b.pixels : int64_t(b.sourceWidth) - b.firstColumn, b.bytesPerLine,
                        int64_t(b.sourceWidth) - b.firstColumn });
                const int64_t lo = std::max<int64_t>(from, b.firstColumn), hi = std::min<int64_t>(to, b.firstColumn + held);
                if (lo >= hi)
                    continue;
                const size_t planeBytes = size_t(b.bytesPerLine) * size_t(b.rows);
                const uint8_t* row = b.data + size_t(r - b.firstRow) * size_t(b.bytesPerLine) + size_t(lo - b.firstColumn);
                for (int k = 0; k < components; ++k)
                    std::memcpy(line + size_t(k) * size_t(run) + size_t(lo - from), row + size_t(k) * planeBytes,
                        size_t(hi - lo));
            }
        }
        return 1;
    }
    int GetReserved1() override { return 0; }
    int GetReserved2() override { return 0; }
    int GetBytesPerRow() override { return first.bytesPerLine; }
    int GetWidth() override { return first.sourceWidth; }
    int SeekLine(int) override { return 1; }

    void setBands(const std::vector<ContoneBand>& b)
    {
        bands = b;
        first = b.front();
        m_order.resize(bands.size());
        m_tallest = 0;
        for (size_t i = 0; i < bands.size(); ++i) {
            m_order[i] = i;
            m_tallest = std::max(m_tallest, bands[i].rows);
        }
        std::stable_sort(m_order.begin(), m_order.end(),
            [&](size_t x, size_t y) { return bands[x].firstRow < bands[y].firstRow; });
    }

    std::vector<ContoneBand> bands;
    ContoneBand first;

private:
    BandSource()
    {
        RegisterInterface(QZ_I_ImageElement::iid(), static_cast<QZ_I_ImageElement*>(this), "QZ_I_ImageElement");
        RegisterInterface(IBitmapRead::iid(), static_cast<IBitmapRead*>(this), "IBitmapRead");
    }
    // The first band in row order that may hold `row`: none starting more than the tallest
    // band's rows above it does.
    std::vector<size_t>::const_iterator firstBandOf(int64_t row) const
    {
        return std::lower_bound(m_order.begin(), m_order.end(), row - m_tallest + 1,
            [&](size_t i, int64_t r) { return bands[i].firstRow < r; });
    }
    std::vector<size_t> m_order;
    int32_t m_tallest { 0 };
};

// A 16 x 16 ordered-dither matrix with thresholds 0 to 254: 0 never inks, 255 always does.
std::vector<uint8_t> orderedMatrix()
{
    std::vector<uint8_t> m(256);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            int v = 0;
            for (int bit = 0; bit < 4; ++bit) {
                const int xb = (x >> bit) & 1, yb = (y >> bit) & 1;
                v |= ((xb ^ yb) << (7 - 2 * bit)) | (yb << (6 - 2 * bit));
            }
            m[size_t(y) * 16 + size_t(x)] = uint8_t(v * 255 / 256);
        }
    return m;
}

// An image element's matrix from its own coordinates (line, pixel) to the page's:
// line' = c[0] line + c[1] pixel + c[2], pixel' = c[3] line + c[4] pixel + c[5].
struct ElementMatrix {
    int64_t c[6] { 1, 0, 0, 0, 1, 0 };
};

int32_t clampedLine(int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

} // namespace

// Each element comes in its own coordinates with its matrix, which the list maps its rectangle
// through; the clip is the strip's. Black pixel conservation (mode 2) is for bilevel data and the
// image scalers have none: contone images are subsampled then, as the block scaler samples 8-bit
// blocks whatever the method.
class ContoneImages::FrameList : public ImageDisplayList {
public:
    int32_t mode { 1 };
    // The element being drawn: its matrix (none: its rectangle is on the page already) and the
    // strip's clip rectangle.
    const ElementMatrix* matrix { nullptr };
    int32_t clip[4] { INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX };

    int32_t scalingMode() override { return mode == 2 ? 1 : mode; }
    int32_t transformQuery(const ImageElementAttributes&, int32_t) override { return matrix ? 1 : 0; }
    // The rectangle's four corners through the matrix; the box around them.
    void mapRectangle(const void* m, int32_t rect[4]) override
    {
        if (!m)
            return;
        const int64_t* c = static_cast<const ElementMatrix*>(m)->c;
        int64_t lo[2] { INT64_MAX, INT64_MAX }, hi[2] { INT64_MIN, INT64_MIN };
        for (const int32_t line : { rect[0], rect[2] })
            for (const int32_t pixel : { rect[1], rect[3] }) {
                const int64_t to[2] = { c[0] * line + c[1] * pixel + c[2], c[3] * line + c[4] * pixel + c[5] };
                for (int k = 0; k < 2; ++k) {
                    lo[k] = std::min(lo[k], to[k]);
                    hi[k] = std::max(hi[k], to[k]);
                }
            }
        rect[0] = clampedLine(lo[0]), rect[1] = clampedLine(lo[1]);
        rect[2] = clampedLine(hi[0]), rect[3] = clampedLine(hi[1]);
    }
    void clipRectangle(const void*, int32_t rect[4]) override { std::copy_n(clip, 4, rect); }
    void registerBoxComputer(IRasterBoundingBoxComputer* computer) override { boxes = computer; }
    IRasterBoundingBoxComputer* boxes { nullptr };
};

struct ContoneImages::Image {
    PtrOf<QZ_I_ImageElement> source;
    BandSource* raw { nullptr };
    int32_t configured { 0 };
    bool done { false };
    // Lines lineLo to lineHi lie inside the processor's produce window whole (not its first or
    // last line); pixels left to right - 1 are what it writes on them. blank is false when that
    // window could not be worked out.
    bool blank { false };
    // The processor was dropped over lines of no ink.
    bool dropped { false };
    int32_t lineLo { 0 }, lineHi { -1 }, left { 0 }, right { 0 };
};

namespace {

// Whether the frame's bands hold the source row under the middle of page line `line` of the image.
bool holdsLine(const std::vector<ContoneBand>& bands, int32_t line)
{
    const ContoneBand& b = bands.front();
    const int64_t lines = int64_t(b.line1) - b.line0 + 1, height = b.sourceHeight;
    const int64_t row = ((int64_t(line) - b.line0) * 2 + 1) * height / (2 * lines);
    for (const ContoneBand& band : bands)
        if (row >= band.firstRow && row < int64_t(band.firstRow) + band.rows)
            return true;
    return false;
}

// Whether the bands hold every source row of the image.
bool holdsAllRows(const std::vector<ContoneBand>& bands)
{
    std::vector<std::pair<int64_t, int64_t>> spans;
    for (const ContoneBand& band : bands)
        spans.emplace_back(band.firstRow, int64_t(band.firstRow) + band.rows);
    std::sort(spans.begin(), spans.end());
    int64_t reached = 0;
    for (const auto& [from, to] : spans) {
        if (from > reached)
            return false;
        reached = std::max(reached, to);
    }
    return reached >= bands.front().sourceHeight;
}

// Whether strip lines first to last of an image reach no source row its bands hold: its
// lines then come out of the pipeline as no ink. The rows a line maps to, widened by the
// scaler's reach, must miss every band.
bool missesBands(const std::vector<ContoneBand>& bands, int32_t first, int32_t last)
{
    const ContoneBand& b = bands.front();
    const int64_t lines = int64_t(b.line1) - b.line0 + 1, height = b.sourceHeight;
    const int64_t reach = 2 + height / lines;
    const int64_t r0 = (int64_t(first) - b.line0) * height / lines - reach;
    const int64_t r1 = (int64_t(last) - b.line0 + 1) * height / lines + reach;
    for (const ContoneBand& band : bands)
        if (int64_t(band.firstRow) <= r1 && int64_t(band.firstRow) + band.rows > r0)
            return false;
    return true;
}


} // namespace

ContoneImages::ContoneImages() : m_list(std::make_unique<FrameList>()), m_matrix(orderedMatrix())
{
    for (uint8_t t : m_matrix)
        m_reverse.push_back(uint8_t(254 - t));
    for (int i = 0; i < 256; ++i) {
        m_linear[i] = uint16_t(i * 257);
        m_blackUsage[i] = uint8_t(i);
    }
    for (auto& f : m_functions)
        f = m_linear;
}

ContoneImages::~ContoneImages() { clear(); }

ImageElementAttributes ContoneImages::elementAttributes(const ContoneBand& band)
{
    ImageElementAttributes a;
    if (band.mode == 0) {
        a.transparencyKind = band.opaque ? 1 : 2;
        a.ropByte = 12;
    } else {
        a.transparencyKind = band.opaque ? 0 : 6;
        a.ropByte = band.mode;
    }
    std::copy_n(band.background, 3, a.colour);
    return a;
}

bool ContoneImages::takes(int32_t bits, int32_t components, int32_t firstColumn, int32_t pixels, int32_t sourceWidth)
{
    return bits == 8 && (components == 1 || components == 3 || components == 4) && firstColumn >= 0
        && firstColumn < sourceWidth && pixels >= 0;
}

void ContoneImages::clear()
{
    if (m_setUp)
        m_setUp->pool.clearProcessors();
    m_images.clear();
    m_setUp.reset();
    m_list->boxes = nullptr;
    m_boxes.reset();
}

void ContoneImages::setColour(const CmmSettings& cmm, const HalftoneSet* cells, const uint8_t* inkGeneration)
{
    uint8_t usage[256];
    for (int i = 0; i < 256; ++i)
        usage[i] = inkGeneration ? inkGeneration[i] : uint8_t(i);
    const uint8_t rate = inkGeneration ? std::min<uint8_t>(inkGeneration[256], 100) : uint8_t(100);
    std::vector<uint8_t> matrices;
    uint16_t height = 0, width = 0;
    int32_t mode = -1;
    if (cells && cells->outputType >= 0 && cells->outputType <= 2) {
        // A raster processor of its own, new each time: it builds its matrices at the first
        // configuration only.
        m_processor = std::make_unique<RasterProcessor>();
        uint8_t count = 0;
        m_processor->matrixGeometry(count, height, width, cells->outputType);
        if (m_processor->configure(cells, nullptr, 0, 0) == 0 && m_processor->thresholdPlanes()) {
            m_processor->matrixGeometry(count, height, width, cells->outputType);
            const size_t bytes = size_t(height) * width;
            for (uint8_t k = 0; k < count && bytes; ++k) {
                const uint8_t* plane = m_processor->thresholdPlanes()[k];
                if (!plane)
                    break;
                matrices.insert(matrices.end(), plane, plane + bytes);
            }
            if (bytes && matrices.size() == bytes * count)
                mode = cells->outputType;
        }
        m_processor.reset();
    }
    if (mode < 0)
        matrices.clear(), height = width = 0;
    if (cmm == m_cmm && mode == m_sectionMode && matrices == m_sectionMatrices && height == m_sectionHeight
        && width == m_sectionWidth && rate == m_removalRate && std::memcmp(usage, m_blackUsage, 256) == 0)
        return;
    clear();
    std::memcpy(m_blackUsage, usage, 256);
    m_removalRate = rate;
    m_cmm = cmm;
    m_sectionMatrices = std::move(matrices);
    m_sectionHeight = height, m_sectionWidth = width, m_sectionMode = mode;
}

void ContoneImages::setInkConverter(CBA_IBase* converter)
{
    if (converter == m_inkConverter)
        return;
    clear();
    m_inkConverter = converter;
}

void ContoneImages::beginStrip(uint64_t frame, const ContoneStrip& strip)
{
    if (frame != m_frame || strip.mode != m_mode || strip.width != m_width || strip.firstLine != m_nextLine)
        clear();
    m_frame = frame;
    m_mode = strip.mode;
    m_width = strip.width;
    m_nextLine = strip.firstLine + strip.lines;
}

uint32_t ContoneImages::draw(const std::vector<ContoneBand>& bands, const ContoneStrip& strip)
{
    if (bands.empty())
        return 0;
    const ContoneBand& b = bands.front();
    const int32_t stripLast = strip.firstLine + strip.lines - 1;
    if (b.line1 < strip.firstLine || b.line0 > stripLast || b.sourceWidth <= 0 || b.sourceHeight <= 0
        || b.line1 < b.line0 || b.pixel1 < b.pixel0)
        return 0;
    // An element the clip leaves nothing of.
    if (b.line1 < strip.clip[0] || b.line0 > strip.clip[2] || b.pixel1 < strip.clip[1] || b.pixel0 > strip.clip[3]
        || strip.clip[0] > strip.clip[2] || strip.clip[1] > strip.clip[3])
        return 0;
    if (!m_setUp) {
        m_setUp = std::make_unique<RasterizerImageSetUp>();
        m_boxes = std::make_unique<RasterBoundingBoxComputer>();
        PtrOf<CBA_IBase> part;
        if (m_inkConverter)
            queryAs(*m_inkConverter, QZ_I_ColorConverter::iid(), m_setUp->colourConverter);
        else {
            createComponent(QZ_I_ColorConverter::converterClassId(), QZ_I_ColorConverter::iid(), part);
            m_setUp->colourConverter = interfaceCast<QZ_I_ColorConverter>(part);
        }
        if (m_setUp->colourConverter) {
            m_setUp->colourConverter->setInkingFunctions(m_functions, 4, 256);
            m_setUp->colourConverter->setBlackInkUsage(m_blackUsage, m_removalRate);
            // No ink limits of its own: the corrected functions are the identity too. The frame's
            // converter has them from the frame's cells.
            if (!m_inkConverter)
                m_setUp->colourConverter->computeCorrectedInkingFunctions(nullptr, m_corrected[0], nullptr,
                    m_corrected[1], nullptr, m_corrected[2], nullptr, m_corrected[3], 0, 0);
        }
        RasterizerImageSettings& settings = m_setUp->settings;
        settings.outputType = strip.mode;
        settings.halftoningMethod = 2;
        // Profiles that do not convert would lose the images: draw them without, and say so.
        m_profilesRefused = !imageProfilesConvert(m_cmm, strip.mode);
        settings.cmmModule = m_profilesRefused ? 0 : m_cmm.module;
        settings.intent = m_cmm.intent;
        settings.quality = m_cmm.quality;
        auto path = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        settings.inputRgbProfile = path(m_cmm.inputRgb);
        settings.inputCmykProfile = path(m_cmm.inputCmyk);
        settings.outputRgbProfile = path(m_cmm.outputRgb);
        settings.outputCmykProfile = path(m_cmm.outputCmyk);
        const int32_t kind = strip.mode == 1 ? 1 : strip.mode == 2 ? 2 : 0;
        if (m_sectionMode == strip.mode) {
            // The section's matrices: planes C, M, Y and K (or one), one after the other.
            const size_t bytes = size_t(m_sectionHeight) * m_sectionWidth;
            for (int k = 0; k < 4; ++k)
                m_matrices[k] = m_sectionMatrices.data() + bytes * size_t(std::min(k, kind == 0 ? 0 : kind == 1 ? 2 : 3));
            m_setUp->thresholds = { kind, m_sectionHeight, m_sectionWidth, m_matrices };
        } else {
            // Four planes: black fills a cell from one end of the matrix and C, M, Y from the
            // other, so the colour left after black generation is not hidden under the black dots.
            for (int k = 0; k < 4; ++k)
                m_matrices[k] = strip.mode == 2 && k < 3 ? m_reverse.data() : m_matrix.data();
            m_setUp->thresholds = { kind, 16, 16, m_matrices };
        }
    }
    if (!m_setUp->colourConverter)
        return 0x800;
    m_list->mode = b.scalingMethod;
    attachDisplayList(*m_setUp, *m_boxes, m_list.get());
    std::unique_ptr<Image>& slot = m_images[b.element];
    if (!slot) {
        slot = std::make_unique<Image>();
        slot->source = BandSource::create(slot->raw);
        slot->raw->setBands(bands);
        findBlankWindow(*slot, strip);
    }
    Image& image = *slot;
    if (image.done)
        return 0;
    const uint32_t refused = m_profilesRefused ? 0x400u : 0u;
    // Lines the frame's bands do not reach come out as no ink: paper for an opaque image, nothing
    // for a transparent one. They are painted here instead of going through the pipeline, and the
    // processor is dropped. The halftoner counts matrix rows from the first line its processor
    // draws, so a new processor starts on a line a whole number of matrix heights below the
    // image's first line, with lines of no ink above it (the scaler's state is then the same).
    int32_t from = strip.firstLine;
    if (image.blank) {
        const int64_t period = m_mode <= 2 ? std::max<int64_t>(m_setUp->thresholds.height, 1) : 1;
        const int64_t origin = int64_t(image.lineLo) - 1;
        const auto alignedFrom = [&](int64_t line) { return origin + (line - origin + period - 1) / period * period; };
        const int64_t paintHi = origin + (int64_t(image.lineHi) + 1 - origin) / period * period - 1;
        const auto paintable = [&](int64_t first, int64_t last) {
            return first >= image.lineLo && last <= paintHi && missesBands(bands, int32_t(first), int32_t(last));
        };
        const int64_t next = alignedFrom(int64_t(stripLast) + 1);
        if (paintable(strip.firstLine, std::max<int64_t>(stripLast, next - 1))) {
            if (image.configured) {
                m_setUp->pool.releaseProcessor(image.source.raw());
                image.configured = 0;
            }
            image.dropped = true;
            m_profilesRefused = false;
            return refused;
        }
        const int64_t aligned = alignedFrom(strip.firstLine);
        if (image.dropped && aligned > strip.firstLine && aligned <= stripLast
            && paintable(strip.firstLine, aligned - 1)) {
            from = int32_t(aligned);
        }
        image.dropped = false;
    }
    ImageBandRecord band;
    band.lines = stripLast - from + 1;
    band.pixelsPerLine = strip.width;
    band.bytesPerLine = strip.lineBytes;
    band.firstLine = from;
    band.lastLine = stripLast;
    band.firstPixel = 0;
    band.lastPixel = strip.width - 1;
    for (int p = 0; p < 4; ++p)
        band.planes[p] = strip.planes[p] ? strip.planes[p] + size_t(from - strip.firstLine) * size_t(strip.lineBytes) : nullptr;
    // The element in its own coordinates, its corner at the origin; its matrix places it, and
    // the processor draws only where it meets the strip's clip.
    ImageElementAttributes a = elementAttributes(b);
    a.firstLine = 0;
    a.firstPixel = 0;
    a.lastLine = clampedLine(int64_t(b.line1) - b.line0);
    a.lastPixel = clampedLine(int64_t(b.pixel1) - b.pixel0);
    ElementMatrix matrix;
    matrix.c[2] = b.line0;
    matrix.c[5] = b.pixel0;
    m_list->matrix = &matrix;
    std::copy_n(strip.clip, 4, m_list->clip);
    // A frame that holds only part of the image (a page drained in partial frames) leaves the lines
    // whose rows it does not hold as they are: the frames holding those rows draw them, and the
    // pipeline would write them as no ink.
    const int planes = strip.mode == 1 ? 3 : strip.mode == 2 ? 4 : 1;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> kept;
    if (!holdsAllRows(bands))
        for (int32_t line = std::max(from, b.line0); line <= std::min(stripLast, b.line1); ++line)
            if (!holdsLine(bands, line)) {
                std::vector<uint8_t> copy(size_t(planes) * size_t(strip.lineBytes));
                for (int p = 0; p < planes; ++p)
                    std::memcpy(copy.data() + size_t(p) * size_t(strip.lineBytes),
                        strip.planes[p] + size_t(line - strip.firstLine) * size_t(strip.lineBytes), size_t(strip.lineBytes));
                kept.emplace_back(line, std::move(copy));
            }
    const uint32_t status = m_setUp->drawProcessedImage(band, image.source, image.configured, a, &matrix, 0);
    m_list->matrix = nullptr;
    for (const auto& [line, copy] : kept)
        for (int p = 0; p < planes; ++p)
            std::memcpy(strip.planes[p] + size_t(line - strip.firstLine) * size_t(strip.lineBytes),
                copy.data() + size_t(p) * size_t(strip.lineBytes), size_t(strip.lineBytes));
    if (status != 0 || image.configured == 0 || stripLast >= b.line1)
        image.done = true;
    m_profilesRefused = false;
    return status | refused;
}

void ContoneImages::findBlankWindow(Image& image, const ContoneStrip& strip)
{
    // Lines of no ink equal paper only when nothing turns no ink into ink: no colour module and
    // no black from no colour. One-bit planes by threshold matrix only: error diffusion carries
    // its state through every line.
    if (m_setUp->settings.cmmModule != 0 || m_blackUsage[0] != 0
        || (strip.mode <= 2 && m_setUp->settings.halftoningMethod != 2))
        return;
    if (!m_list->boxes)
        return;
    int32_t firstPixel = 0, firstLine = 0, endPixel = 0, endLine = 0;
    const char* algorithm = scalingAlgorithmName(m_list->scalingMode());
    if (m_list->boxes->imageBox(image.source, firstPixel, firstLine, endPixel, endLine, algorithm) != 0)
        return;
    const ContoneBand& b = image.raw->first;
    image.left = std::max({ firstPixel, b.pixel0, 0 });
    image.right = std::min({ endPixel, b.pixel1 + 1, strip.width });
    // The window's first and last lines stay with the processor: it decides them.
    image.lineLo = std::max(firstLine, b.line0) + 1;
    image.lineHi = std::min(endLine, b.line1 + 1) - 2;
    image.blank = image.left < image.right && image.lineLo <= image.lineHi;
}

} // namespace qz::imaging
