#include "frontends/jfif/QuorbJFIF.h"
#include "kernel/KernelMessages.h"
#include "kernel/QzBlockInputStream.h"

#include "frontends/jfif/JfifReaders.h"
#include "jfifholder/JfifReaderHolder.h"
#include "graphics/VurnLight.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

bool parseScanTags(std::string_view text, QzDocumentInfo& info)
{
    struct Tag {
        const char* name;
        const char* alternative;
        bool isString;
        int32_t maximum;
    };
    static constexpr Tag kTags[] = {
        { "QelScanTagsVersion:", nullptr, false, -1 },
        { "ScanTagVersion:", nullptr, false, 2 },
        { "ScanTagScannerModel:", nullptr, true, 0 },
        { "ScanTagScannerVersion:", nullptr, true, 0 },
        { "ScanTagOriginalType:", nullptr, false, 7 },
        { "ScanTagHalfToneMethod:", "scanTagHalfToneMethod:", false, 4 },
        { "ScanTagPrinterProfile:", nullptr, false, 5 },
        { "ScanTagTargetPrinter:", nullptr, true, 0 },
        { "ScanTagMediaMaterial:", nullptr, true, 0 },
        { "ScanTagQualityMode:", nullptr, false, 3 },
    };
    int32_t numbers[10] {};
    std::string_view strings[10];
    size_t pos = 0;
    auto skipBreaks = [&] {
        while (pos < text.size() && (text[pos] == '\r' || text[pos] == '\n'))
            ++pos;
    };
    auto number = [&](uint64_t& out) {
        const char* first = text.data() + pos;
        const auto [end, ec] = std::from_chars(first, text.data() + text.size(), out);
        if (ec != std::errc() || end == first)
            return false;
        pos += size_t(end - first);
        return true;
    };
    for (int i = 0; i < 10; ++i) {
        skipBreaks();
        const Tag& t = kTags[i];
        const std::string_view rest = text.substr(pos);
        std::string_view name = t.name;
        if (rest.substr(0, name.size()) != name) {
            if (!t.alternative || rest.substr(0, std::strlen(t.alternative)) != t.alternative)
                return false;
            name = t.alternative;
        }
        pos += name.size();
        const std::string_view kind = t.isString ? "String:" : "Integer:";
        if (text.substr(pos, kind.size()) != kind)
            return false;
        pos += kind.size();
        uint64_t length = 0;
        if (!number(length) || pos >= text.size() || text[pos] != ':')
            return false;
        ++pos;
        if (t.isString) {
            if (length > text.size() - pos)
                return false;
            strings[i] = text.substr(pos, size_t(length));
            pos += size_t(length);
        } else {
            uint64_t value = 0;
            if (!number(value) || value > 0x7FFFFFFF)
                return false;
            numbers[i] = static_cast<int32_t>(value);
            if (t.maximum >= 0 ? numbers[i] > t.maximum : numbers[i] == 0)
                return false;
        }
        if (pos < text.size() && text[pos] != '\r' && text[pos] != '\n')
            return false;
    }
    info.value[0] = numbers[5];
    info.value[1] = numbers[6];
    info.value[2] = numbers[4] + 1;
    info.value[3] = numbers[9] + 1;
    const std::string_view texts[4] = { strings[2], strings[8], strings[3], strings[7] };
    for (int i = 0; i < 4; ++i) {
        std::memset(info.text[i], 0, sizeof info.text[i]);
        std::memcpy(info.text[i], texts[i].data(), std::min<size_t>(texts[i].size(), 10));
    }
    return true;
}

namespace {

constexpr uint32_t kHeaderBuffer = 0xFFF4;
constexpr size_t kWindowLimit = 1u << 20; // far above a marker segment and a backed-up unit
// An arithmetic-coded image is held whole before it is decoded, up to this size.
constexpr size_t kArithmeticLimit = size_t(64) << 20;
constexpr int32_t kDefaultBudget = 32000;

// Layouts of a band: 0 three 8-bit planes, 1 one 8-bit plane, 3 three 1-bit planes, 5 four
// 8-bit planes, 6 the reader's interleaved rows.
int planesOf(int layout) { return layout == 0 || layout == 3 ? 3 : layout == 5 || layout == 4 ? 4 : 1; }

enum class Convert {
    None,
    Invert,
    RgbToGrey8,
    RgbToCmy1,
    RgbToGrey1,
    GreyToBits,
    CmykToGrey8,
    CmykToCmy8,
    InvertedCmykToGrey8,
    InvertedCmykToCmy8,
    CmykToCmy1,
    CmykToGrey1,
    InvertedCmykToCmy1,
    InvertedCmykToGrey1,
};

struct Placement {
    int layout { 6 };
    uint32_t width { 0 };
    uint32_t bandLines { 0 };
    uint32_t bytesPerLine { 0 };
    uint8_t* planes[4] {};
};

class QuorbJFIF final : public QuorbAutomate {
public:
    explicit QuorbJFIF(const QzAutomateArgs& a)
        : QuorbAutomate(a.blocks, a.memoryManager, a.host, a.record, a.user, a.drain)
        , m_vurn(a.displayList, a.memoryManager, this)
        , m_displayList(a.displayList)
        , m_hostSet(a.host != nullptr)
        , m_userAndDrain(a.user && a.drain)
    {
    }

    ~QuorbJFIF() override { reset(); }

    // The host answers requests through its callback and user data, and frees display-list
    // memory through the drain: the images cannot be read without all three.
    uint32_t checkIntegrity() override
    {
        return (inputStream() && messageRecord() && m_hostSet && m_userAndDrain) ? 0 : 2;
    }

    uint32_t setHostCallback(HostCallback callback) override
    {
        m_hostSet = callback != nullptr;
        return QuorbAutomate::setHostCallback(callback);
    }

    uint32_t setDisplayList(IDisplayList* list) override
    {
        uint32_t flags = m_vurn.attachDisplayList(list);
        m_displayList = list;
        if (list)
            flags |= sendPageBox();
        else
            reset();
        return flags;
    }

    uint32_t step() override { return (this->*m_state)(); }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        switch (event) {
        case 62: computeScale(); return 0;
        case 69: return sendPageBox();
        case 70: {
            if (m_state == &QuorbJFIF::ignoreAfterImage) {
                m_ignoredBytes += m_window.size();
                m_window.clear();
            }
            if (m_ignoredBytes > 0 && atEndOfData())
                qz::message(2, "QZ_PDL : warning: JPEG: %llu byte%s after the image ignored",
                    static_cast<unsigned long long>(m_ignoredBytes), m_ignoredBytes == 1 ? "" : "s");
            m_ignoredBytes = 0;
            // A file that ends where only the end marker is missing keeps its image, with a
            // warning: the rows are decoded as if the marker followed.
            if (atEndOfData() && (m_state == &QuorbJFIF::decode || m_state == &QuorbJFIF::finish) && finishAtEnd()) {
                reset();
                m_state = &QuorbJFIF::skipToEnd;
                qz::message(2, "QZ_PDL : warning: JPEG: the file ends before the image's end marker");
                return 0;
            }
            // An image whose data the end of the section cut off is a data error, not a quiet end.
            const bool cut = m_state == &QuorbJFIF::readHeader || m_state == &QuorbJFIF::startImage
                || m_state == &QuorbJFIF::decode || m_atFileEnd;
            m_atFileEnd = false;
            reset();
            m_state = &QuorbJFIF::skipToEnd;
            if (cut) {
                qz::message(1, "JPEG: the image data ends before the image");
                return qzstep::kImageCorrupted;
            }
            return 0;
        }
        case 76: reset(); return 0;
        case 84: getRasterDitheringAtInterpretation(m_ditherAtInterpretation); return 0;
        default: return 1024;
        }
    }

private:
    using State = uint32_t (QuorbJFIF::*)();

    // The section's data are all read (the stream says so).
    bool atEndOfData()
    {
        auto* blocks = dynamic_cast<QzBlockInputStream*>(inputStream());
        return blocks && blocks->ended();
    }

    // Decodes the rest of an image whose data end without the end marker, as if it followed:
    // true when every row came out and the library found nothing wrong (a cut inside the data
    // leaves rows missing: the library warns that the data segment ends early).
    bool finishAtEnd()
    {
        if (m_info.arithmetic || !m_holder)
            return false;
        m_atFileEnd = true;
        m_window.push_back(0xFF);
        m_window.push_back(0xD9);
        // Each call decodes a band or ends the image; the rows bound the calls.
        for (uint64_t calls = 0; calls <= uint64_t(m_info.lines) + 2; ++calls) {
            const bool finishing = m_state == &QuorbJFIF::finish;
            if (!finishing && m_state != &QuorbJFIF::decode)
                break;
            const uint32_t r = (this->*m_state)();
            if (finishing && m_state == &QuorbJFIF::findImage && !(r & qzstep::kErrorMask)) {
                m_atFileEnd = false;
                return true;
            }
            if (r & (qzstep::kMoreInput | qzstep::kErrorMask | qzstep::kImageCorrupted))
                break;
        }
        return false;
    }

    uint32_t option(uint16_t number, intptr_t value)
    {
        if (!m_displayList)
            return 0;
        DlOption o;
        o.words[0] = value;
        return m_displayList->setOption(number, o);
    }

    uint32_t floatOption(uint16_t number, float value)
    {
        if (!m_displayList)
            return 0;
        DlOption o;
        o.values[0] = value;
        return m_displayList->setOption(number, o);
    }

    uint32_t sendPageBox()
    {
        float limits[4] = { 0, 0, 0, 0 };
        if (getDefaultLimits(limits) != 0 || !m_displayList)
            return 0;
        DlOption o;
        for (int i = 0; i < 4; ++i)
            o.values[i] = limits[i];
        return m_displayList->setOption(117, o);
    }

    // Appends what the stream has to the window; the bytes added.
    size_t fillWindow(size_t limit = kWindowLimit)
    {
        QzInputStream* in = inputStream();
        if (!in || m_window.size() >= limit)
            return 0;
        const int32_t ask = static_cast<int32_t>(std::min<size_t>(m_ask, limit - m_window.size()));
        const int32_t have = in->available(ask);
        if (have <= 0)
            return 0;
        const size_t start = m_window.size();
        m_window.resize(start + size_t(have));
        size_t got = 0;
        if (auto* blocks = dynamic_cast<QzBlockInputStream*>(in)) {
            got = size_t(blocks->read(m_window.data() + start, have));
        } else {
            uint8_t b = 0;
            while (got < size_t(have) && in->getByte(b) == 0)
                m_window[start + got++] = b;
        }
        m_window.resize(start + got);
        m_ask = got == size_t(ask) ? std::min<size_t>(m_ask * 2, 65536) : std::max<size_t>(got + 2, 4096);
        return got;
    }

    void drop(size_t n) { m_window.erase(m_window.begin(), m_window.begin() + static_cast<std::ptrdiff_t>(std::min(n, m_window.size()))); }

    void freePlacement(Placement& p)
    {
        for (uint8_t*& plane : p.planes) {
            void* block = plane;
            deallocate(block);
            plane = nullptr;
        }
    }

    void reset()
    {
        if (m_work) {
            void* block = m_work;
            deallocate(block);
            m_work = nullptr;
        }
        freePlacement(m_a);
        m_linesDelivered = 0;
        m_wholeImage = false;
        m_endScanned = 0;
        if (m_headerBuffer) {
            void* block = m_headerBuffer;
            deallocate(block);
            m_headerBuffer = nullptr;
        }
        m_holder.reset();
        m_processor.reset();
        m_convert = Convert::None;
        m_state = &QuorbJFIF::findImage;
        m_vurn.flushPath();
    }

    uint32_t resetAndSkip()
    {
        reset();
        m_state = &QuorbJFIF::skipToEnd;
        return 0;
    }

    static JpegDensity inInches(JpegDensity d)
    {
        if (d.unit == 2) {
            const auto dpi = [](uint16_t v) { return static_cast<uint16_t>(std::min(65535.0, std::round(v * 2.54))); };
            d = JpegDensity { 1, dpi(d.x), dpi(d.y) };
        }
        return d;
    }

    // A density that makes the page smaller than a millimetre, or too large for the largest
    // medium (1118 mm across, 300 m long), prints as it says, with a warning.
    void warnOfPageSize()
    {
        uint16_t rx = 72, ry = 72;
        getResolutionX(rx);
        getResolutionY(ry);
        const double w = double(m_info.width) * m_scaleX / (rx ? rx : 72) * 25.4;
        const double h = double(m_info.lines) * m_scaleY / (ry ? ry : 72) * 25.4;
        const bool tiny = w < 1.0 || h < 1.0;
        const bool huge = std::min(w, h) > 1118.0 || std::max(w, h) > 300000.0;
        if (!tiny && !huge)
            return;
        const JpegDensity d = inInches(m_info.density);
        char density[48];
        if (d.unit == 1)
            std::snprintf(density, sizeof density, "%u x %u dpi", unsigned(d.x), unsigned(d.y));
        else
            std::snprintf(density, sizeof density, "72 dpi");
        qz::message(2, "QZ_PDL : warning: JPEG: the image's density (%s) gives a page of %.1f x %.1f mm, %s", density,
            w, h, tiny ? "smaller than a millimetre" : "larger than the largest medium");
    }

    void computeScale()
    {
        uint16_t rx = 72, ry = 72;
        getResolutionX(rx);
        getResolutionY(ry);
        rx = rx ? rx : 72, ry = ry ? ry : 72;
        m_scaleX = float(rx) / 72.0f;
        m_scaleY = float(ry) / 72.0f;
        JpegDensity d = m_info.density;
        if (d.unit != 0) {
            if (d.x == 0 && d.y == 0) {
                uint16_t nx = 0, ny = 0;
                getNativeResolutionX(nx);
                getNativeResolutionY(ny);
                d = JpegDensity { 1, nx, ny };
            }
            // Dots per centimetre count as the nearest whole dots per inch (a JFIF header holds
            // 118 for 300 dpi).
            const JpegDensity dpi = inInches(d);
            if (dpi.x > 1)
                m_scaleX = float(rx) / float(dpi.x);
            if (dpi.y > 1)
                m_scaleY = float(ry) / float(dpi.y);
        }
        float fx = 1, fy = 1;
        if (getScaling(fx, fy) == 0)
            m_scaleX *= fx, m_scaleY *= fy;
    }

    int outputKind()
    {
        const void* halftone = nullptr;
        int mode = 0;
        if (getHalftoneDescription(halftone) == 0 && halftone)
            mode = static_cast<const HalftoneSet*>(halftone)->outputType;
        const int kind = mode == 1 ? 1 : (mode == 2 || mode == 4) ? 2 : 0;
        m_rgbOutput = mode == 4;
        return m_ditherAtInterpretation ? kind + 3 : kind;
    }

    // 1. Find the start of an image.
    uint32_t findImage()
    {
        if (m_window.empty() && fillWindow() == 0)
            return qzstep::kMoreInput;
        if (m_window[0] != 0xFF && m_imagesEnded > 0) {
            m_state = &QuorbJFIF::ignoreAfterImage;
            return 0;
        }
        if (m_window[0] != 0xFF) {
            resetAndSkip();
            return qzstep::kWrongKind;
        }
        m_holder.reset(new (std::nothrow) JfifReaderHolder());
        if (!m_headerBuffer)
            m_headerBuffer = static_cast<uint8_t*>(allocate(int32_t(kHeaderBuffer)));
        if (!m_holder || !m_headerBuffer) {
            reset();
            return 4;
        }
        m_state = &QuorbJFIF::readHeader;
        return 0;
    }

    // 2. The header and the scan tags.
    uint32_t readHeader()
    {
        for (;;) {
            uint32_t length = static_cast<uint32_t>(m_window.size()), tagBytes = kHeaderBuffer;
            const uint32_t r = m_holder->readHeader(m_window.data(), length, m_headerBuffer, tagBytes);
            drop(length);
            if (r == jpegcode::kMoreInput) {
                if (fillWindow() > 0)
                    continue;
                return qzstep::kMoreInput;
            }
            if (r != 0) {
                reset();
                return 2;
            }
            QzDocumentInfo info = messageRecord()->documentInfo;
            if (parseScanTags(std::string_view(reinterpret_cast<const char*>(m_headerBuffer), tagBytes), info))
                setDocumentInfo(info);
            void* block = m_headerBuffer;
            deallocate(block);
            m_headerBuffer = nullptr;
            m_state = &QuorbJFIF::startImage;
            return 0;
        }
    }

    // Chooses the reader's output and the conversion by colour space and output kind.
    uint32_t choosePipeline(int kind)
    {
        m_outputKind = kind;
        const int cs = m_info.colourSpace;
        m_a = Placement {};
        m_a.layout = 6;
        m_placeLayout = -1;
        switch (cs) {
        case 0:
            if (kind == 3)
                m_convert = Convert::GreyToBits, m_placeLayout = 2;
            else
                m_a.layout = 1, m_convert = Convert::Invert, m_placeLayout = 1;
            break;
        case 1:
        case 3:
            if (kind == 0 || kind == 3)
                m_convert = kind == 0 ? Convert::RgbToGrey8 : Convert::RgbToGrey1, m_placeLayout = kind == 0 ? 1 : 2;
            else if (kind == 1 || kind == 2)
                m_a.layout = 0, m_convert = Convert::Invert, m_placeLayout = 0;
            else
                m_convert = Convert::RgbToCmy1, m_placeLayout = 3;
            break;
        case 2:
        case 4: {
            // Four-component images keep the Adobe convention (0 full ink): a YCCK image, which
            // only an Adobe marker can announce, comes out of the library as CMYK in it too.
            const bool inverted = true;
            if (kind == 0)
                m_convert = inverted ? Convert::InvertedCmykToGrey8 : Convert::CmykToGrey8, m_placeLayout = 1;
            else if (kind == 1 || (kind == 2 && m_rgbOutput))
                // RGB pages take three planes of ink, as a CMYK TIFF gives them there.
                m_convert = inverted ? Convert::InvertedCmykToCmy8 : Convert::CmykToCmy8, m_placeLayout = 0;
            else if (kind == 2)
                m_a.layout = 5, m_convert = inverted ? Convert::Invert : Convert::None, m_placeLayout = 5;
            else if (kind == 3)
                m_convert = inverted ? Convert::InvertedCmykToGrey1 : Convert::CmykToGrey1, m_placeLayout = 2;
            else
                m_convert = inverted ? Convert::InvertedCmykToCmy1 : Convert::CmykToCmy1, m_placeLayout = 3;
            break;
        }
        default: return qzstep::kWrongKind;
        }
        if (m_convert != Convert::None && m_convert != Convert::Invert) {
            m_processor = std::make_unique<RasterProcessor>();
            const void* halftone = nullptr;
            const void* translation = nullptr;
            getHalftoneDescription(halftone);
            getPixelTranslationTable(translation);
            const int32_t mode = (m_placeLayout == 0 || m_placeLayout == 3) ? RasterProcessor::Cmy : RasterProcessor::Grey;
            if (m_processor->configure(static_cast<const HalftoneSet*>(halftone), translation, mode, 0) != 0)
                return 4;
        }
        return 0;
    }

    // 3. Start of decompression, pipeline, first band.
    uint32_t startImage()
    {
        JfifReaderHolder::ImageInfo image;
        int32_t progressive = 0;
        m_holder->imageInfo(image, progressive);
        m_info = JpegImageInfo {};
        m_info.lines = uint32_t(image.height);
        m_info.width = uint32_t(image.width);
        m_info.colourSpace = image.colourCode;
        m_info.density = JpegDensity { uint8_t(image.densityUnit), uint16_t(image.xDensity), uint16_t(image.yDensity) };
        m_info.components = image.components;
        m_info.progressive = progressive != 0;
        m_info.arithmetic = image.arithmetic != 0;
        computeScale();
        warnOfPageSize();
        // The page is as long as the image's lines and as wide as its columns, as a TIFF's: the
        // length first (the lines, scaled by the y density), then the width (by the x density).
        // Each axis takes its own density: scaling the lines by the x density would stretch an
        // image whose densities differ (100x50 dpi, 200x90 px: 0.9 in by 4 in, not 1.8 by 2).
        const uint32_t posted = postPair(static_cast<int32_t>(std::ceil(double(m_info.lines) * m_scaleY)),
            static_cast<int32_t>(std::ceil(double(m_info.width) * m_scaleX)));
        if (m_info.colourSpace < 0) {
            resetAndSkip();
            return qzstep::kWrongKind;
        }
        if (const uint32_t r = choosePipeline(outputKind())) {
            reset();
            return r;
        }
        // Planar layouts take the reader that hands one plane per component.
        const bool planar = m_a.layout == 0 || m_a.layout == 5;
        bool workAsked = false;
        uint32_t workSize = 0;
        uint32_t r = m_holder->startDecoding({ 1, 0, 0, 16 }, !planar, [&](uint32_t size) -> void* {
            workAsked = true;
            workSize = size;
            if (size > 0x7FFFFFFF)
                return nullptr;
            m_work = allocate(static_cast<int32_t>(size));
            return m_work;
        });
        if (r != 0 && !workAsked) { // the reader's set-up
            reset();
            return r == jpegcode::kArenaExhausted ? 4 : 1024;
        }
        if (r != 0 && workSize > 0x7FFFFFFF) {
            reset();
            return 4;
        }
        if (r != 0 && !m_work) {
            // What the image needs and what the heap holds, in megabytes rounded up.
            const int32_t available = availableMemory();
            qz::message(1, "JPEG: %s of %u x %u needs %u MB, the heap holds %d MB (set 'heap' in the script)",
                m_info.progressive ? "a progressive image" : "an image", unsigned(m_info.width), unsigned(m_info.lines),
                unsigned((uint64_t(workSize) + 0xFFFFF) >> 20), int((int64_t(std::max(available, 0)) + 0xFFFFF) >> 20));
            reset();
            return 4;
        }
        if (r != 0) { // the reader's start
            resetAndSkip();
            return r == jpegcode::kArenaExhausted ? 4 : qzstep::kWrongKind;
        }
        const JpegDensity d = inInches(m_info.density);
        // Source resolutions in dots per inch, as floats like the TIFF reader's.
        floatOption(171, float(d.x));
        floatOption(173, float(d.y));
        m_vurn.setDrawMode(1);
        m_firstBand = true;
        m_bandTop = 0;
        r = setupBand();
        if (r != 0) {
            reset();
            return r;
        }
        m_state = &QuorbJFIF::decode;
        return posted;
    }

    // The lines of the next band, and its buffers; 0 when there is nothing left to decode.
    uint32_t setupBand()
    {
        const uint32_t left = m_info.lines - m_linesDelivered;
        if (left == 0)
            return 0;
        const uint32_t comps = static_cast<uint32_t>(m_holder->outputComponents());
        const bool planar = m_a.layout == 0 || m_a.layout == 5;
        const uint64_t lineBytes = planar ? uint64_t(m_info.width) : uint64_t(m_info.width) * comps;
        int32_t budget = kDefaultBudget;
        if (getMaxImageLineBytes(budget) != 0 || budget <= 0)
            budget = kDefaultBudget;
        option(15, budget);
        const uint64_t perPlaneBudget = uint64_t(budget);
        if (lineBytes > perPlaneBudget) {
            resetAndSkip();
            return postImageTooLarge();
        }
        uint64_t lines;
        if (uint64_t(left) * lineBytes <= perPlaneBudget)
            lines = (uint64_t(left) + 7) / 8 * 8;
        else {
            lines = std::min<uint64_t>(perPlaneBudget / lineBytes, left);
            if (lines > 8)
                lines &= ~uint64_t(7);
        }
        lines = std::min<uint64_t>(lines, left);
        m_a.width = m_info.width;
        m_a.bandLines = static_cast<uint32_t>(lines);
        m_a.bytesPerLine = static_cast<uint32_t>(lineBytes);
        const int planes = planar ? static_cast<int>(comps) : 1;
        const uint64_t planeBytes = lineBytes * lines;
        if (planeBytes > 0x7FFFFFFF) {
            resetAndSkip();
            return postImageTooLarge();
        }
        for (int attempt = 0; attempt < 2; ++attempt) {
            bool ok = true;
            for (int k = 0; k < planes && ok; ++k) {
                m_a.planes[k] = static_cast<uint8_t*>(allocate(static_cast<int32_t>(planeBytes)));
                ok = m_a.planes[k] != nullptr;
            }
            if (ok)
                break;
            freePlacement(m_a);
            if (attempt == 1) {
                resetAndSkip();
                return postBandMemoryExhausted();
            }
            m_draining = true;
            invokeCallback();
            m_draining = false;
        }
        // Colour output: the display list hears the budget again once the band's planes are taken.
        if (m_outputKind == 2)
            option(15, budget), option(133, budget);
        const uint32_t r = planar ? m_holder->requestLines(m_a.bandLines, m_a.planes)
                                  : m_holder->requestLines(m_a.bandLines, m_a.planes[0]);
        if (r != 0) {
            resetAndSkip();
            return 1024;
        }
        return 0;
    }

    // Converts the band of record A into record B; false when memory is missing.
    bool convertBand(uint32_t rows, RasterBand& out)
    {
        const uint32_t width = m_info.width;
        const int placed = m_placeLayout;
        const bool bits = placed == 2 || placed == 3;
        const uint32_t bpl = bits ? ((width + 31) / 8) & ~3u : width;
        const int planes = placed == 0 || placed == 3 ? 3 : placed == 5 ? 4 : 1;
        RasterBand src;
        src.width = width;
        src.rows = rows;
        src.bytesPerRow = m_a.bytesPerLine;
        src.planes[0] = m_a.planes[0];
        src.yOffset = m_bandTop;
        RasterBand dst;
        dst.width = width;
        dst.rows = 0; // the first destination row
        dst.bytesPerRow = bpl;
        dst.yOffset = m_bandTop;
        for (int k = 0; k < planes; ++k) {
            dst.planes[k] = static_cast<uint8_t*>(allocate(static_cast<int32_t>(size_t(bpl) * rows)));
            if (!dst.planes[k]) {
                for (uint8_t*& p : dst.planes) {
                    void* block = p;
                    deallocate(block);
                    p = nullptr;
                }
                return false;
            }
            std::memset(dst.planes[k], 0, size_t(bpl) * rows);
        }
        RasterProcessor& rp = *m_processor;
        switch (m_convert) {
        case Convert::RgbToGrey8: rp.interleavedToGrey8(24, 0, src, dst); break;
        case Convert::RgbToGrey1: rp.halftoneRgbToGrey1(8, 0, src, dst); break;
        case Convert::RgbToCmy1: rp.halftoneRgbToCmy1(8, 0, src, dst); break;
        case Convert::GreyToBits: rp.halftoneGreyInverted(8, src, dst); break;
        case Convert::CmykToGrey8: rp.cmykToGrey8(src, dst); break;
        case Convert::CmykToCmy8: rp.cmykToCmy8(src, dst); break;
        case Convert::InvertedCmykToGrey8: rp.invertedCmykToGrey8(src, dst); break;
        case Convert::InvertedCmykToCmy8: rp.invertedCmykToCmy8(src, dst); break;
        case Convert::CmykToGrey1: rp.halftoneCmykToGrey1(src, dst); break;
        case Convert::CmykToCmy1: rp.halftoneCmykToCmy1(src, dst); break;
        case Convert::InvertedCmykToGrey1:
        case Convert::InvertedCmykToCmy1:
            for (size_t i = 0; i < size_t(m_a.bytesPerLine) * rows; ++i)
                m_a.planes[0][i] = static_cast<uint8_t>(~m_a.planes[0][i]);
            if (m_convert == Convert::InvertedCmykToGrey1)
                rp.halftoneCmykToGrey1(src, dst);
            else
                rp.halftoneCmykToCmy1(src, dst);
            break;
        default: break;
        }
        out = dst;
        out.rows = rows;
        out.pixelType = static_cast<uint32_t>(placed == 2 ? 2 : placed);
        freePlacement(m_a);
        return true;
    }

    // Places the rows of the band just decoded, then prepares the next band.
    uint32_t takeBand(uint32_t rows)
    {
        if (rows == 0)
            return 0;
        RasterBand band;
        if (m_convert == Convert::None || m_convert == Convert::Invert) {
            const int planes = planesOf(m_a.layout);
            const size_t bytes = size_t(m_a.bytesPerLine) * rows;
            if (m_convert == Convert::Invert)
                for (int k = 0; k < planes; ++k)
                    for (size_t i = 0; i < bytes; ++i)
                        m_a.planes[k][i] = static_cast<uint8_t>(~m_a.planes[k][i]);
            band.width = m_info.width;
            band.bytesPerRow = m_a.bytesPerLine;
            band.pixelType = static_cast<uint32_t>(m_a.layout);
            for (int k = 0; k < 4; ++k)
                band.planes[k] = m_a.planes[k], m_a.planes[k] = nullptr;
        } else if (!convertBand(rows, band)) {
            resetAndSkip();
            return postBandMemoryExhausted();
        }
        band.rows = rows;
        band.colorCoded = 1;
        band.yOffset = m_bandTop;
        band.scaleX = m_scaleX;
        band.scaleY = m_scaleY;
        band.imageWidth = m_info.width;
        uint32_t flags = 0;
        if (!m_displayList) {
            m_vurn.freeBandPlanes(band);
            resetAndSkip();
            return 2048;
        }
        if (m_firstBand) {
            m_firstBand = false;
            flags |= option(125, 1);
            // Lines run down the page (x), the pixels of a line across it (y), each at its own
            // density: the lines at the x density would stretch an image of unequal densities.
            const int32_t x1 = static_cast<int32_t>(std::lround(double(m_info.lines) * m_scaleY));
            const int32_t y1 = static_cast<int32_t>(std::lround(double(m_info.width) * m_scaleX));
            flags |= m_vurn.placeImage(int32_t(m_info.width), int32_t(m_info.lines), 0, 0, x1, y1, band);
        }
        flags |= m_vurn.drawImageBand(band);
        m_bandTop += rows;
        flags |= setupBand();
        return flags;
    }

    // An arithmetic-coded image's data up to its end marker in the window (the library's
    // arithmetic decoder cannot wait for input): true when it is there. Stuffed bytes keep FF D9
    // out of entropy-coded data.
    bool holdWholeImage()
    {
        for (;;) {
            for (; m_endScanned + 1 < m_window.size(); ++m_endScanned)
                if (m_window[m_endScanned] == 0xFF && m_window[m_endScanned + 1] == 0xD9)
                    return m_wholeImage = true;
            if (fillWindow(kArithmeticLimit) == 0)
                return false;
        }
    }

    // 4. Decoding, band by band.
    uint32_t decode()
    {
        if (m_info.arithmetic && !m_wholeImage && !holdWholeImage()) {
            if (m_window.size() < kArithmeticLimit)
                return qzstep::kMoreInput;
            qz::message(1, "JPEG: an arithmetic-coded image of more than %u MB is not supported",
                unsigned(kArithmeticLimit >> 20));
            resetAndSkip();
            return qzstep::kWrongKind;
        }
        for (;;) {
            uint32_t length = static_cast<uint32_t>(m_window.size()), rows = 0;
            const uint32_t r = m_holder->feed(m_window.data(), length, rows);
            drop(length);
            if (*m_holder->corruptData())
                return corrupted();
            if (r == jpegcode::kBufferFull || r == jpegcode::kComplete) {
                m_linesDelivered += rows;
                const uint32_t placed = takeBand(rows);
                if (r == jpegcode::kComplete && m_state == &QuorbJFIF::decode)
                    m_state = &QuorbJFIF::finish;
                return placed;
            }
            if (r == jpegcode::kMoreInput) {
                if (fillWindow() > 0)
                    continue;
                return qzstep::kMoreInput;
            }
            if (r == jpegcode::kDone)
                continue;
            resetAndSkip();
            return qzstep::kWrongKind;
        }
    }

    // Data the library read as corrupt (and decoded on from as it could): a damaged image, in
    // the library's words; the rest of the image is skipped.
    uint32_t corrupted()
    {
        // At the end of the file a warning of the library's means the data were cut: said so by
        // the end of the section.
        if (!m_atFileEnd)
            qz::message(1, "JPEG: the image data is damaged (%s)", m_holder->corruptData());
        resetAndSkip();
        return qzstep::kImageCorrupted;
    }

    // 5. The last rows; the end marker.
    // The library reads the bytes after the last rows up to the end marker: data there (other
    // than the fill bytes a marker may have) is a damaged image, as reading the whole file says.
    uint32_t finish()
    {
        for (;;) {
            uint32_t rows = 0, length = static_cast<uint32_t>(m_window.size());
            const uint32_t r = length ? m_holder->finish(m_window.data(), length, rows) : m_holder->finish(rows);
            drop(length);
            if (*m_holder->corruptData())
                return corrupted();
            m_linesDelivered += rows;
            uint32_t flags = takeBand(rows);
            if (m_state != &QuorbJFIF::finish)
                return flags; // the band was abandoned
            if (r == jpegcode::kBufferFull)
                return flags;
            if (r == jpegcode::kMoreInput && rows == 0 && m_holder->hasReader()) {
                if (fillWindow() > 0)
                    continue;
                return flags | qzstep::kMoreInput;
            }
            const bool atEnd = r == jpegcode::kDone;
            reset();
            ++m_imagesEnded;
            if (!atEnd) {
                m_state = &QuorbJFIF::skipToEnd;
                return flags;
            }
            return flags | postInt(0);
        }
    }

    // After an image, bytes that start none (a scanner's padding, a line of text) are counted
    // up to the start of another image or the end of the data, and not read as commands.
    uint32_t ignoreAfterImage()
    {
        if (m_window.size() < 3 && fillWindow() == 0 && m_window.empty())
            return qzstep::kMoreInput;
        for (size_t i = 0; i + 2 < m_window.size(); ++i)
            if (m_window[i] == 0xFF && m_window[i + 1] == 0xD8 && m_window[i + 2] == 0xFF) {
                m_ignoredBytes += i;
                drop(i);
                m_state = &QuorbJFIF::findImage;
                return 0;
            }
        // The last two bytes may begin a start marker the next bytes complete.
        const size_t keep = std::min<size_t>(m_window.size(), 2);
        m_ignoredBytes += m_window.size() - keep;
        drop(m_window.size() - keep);
        if (fillWindow() > 0)
            return 0;
        return qzstep::kMoreInput;
    }

    // 6. Skip to the end of the image.
    uint32_t skipToEnd()
    {
        if (m_window.empty() && fillWindow() == 0)
            return qzstep::kMoreInput;
        for (size_t i = 0; i + 1 < m_window.size(); ++i)
            if (m_window[i] == 0xFF && m_window[i + 1] == 0xD9) {
                drop(i + 2);
                m_state = &QuorbJFIF::findImage;
                return postInt(0);
            }
        if (m_window.back() == 0xFF) {
            m_window.clear();
            m_state = &QuorbJFIF::afterMarkerByte;
            return 0;
        }
        m_window.clear();
        return qzstep::kMoreInput;
    }

    // 7. After a 0xFF at the end of a window.
    uint32_t afterMarkerByte()
    {
        if (m_window.empty() && fillWindow() == 0)
            return qzstep::kMoreInput;
        m_state = &QuorbJFIF::skipToEnd;
        if (m_window[0] == 0xD9) {
            drop(1);
            m_state = &QuorbJFIF::findImage;
            return postInt(0);
        }
        return 0;
    }

    State m_state { &QuorbJFIF::findImage };
    VurnLight m_vurn;
    IDisplayList* m_displayList { nullptr };
    bool m_hostSet;
    bool m_userAndDrain;
    std::vector<uint8_t> m_window;
    size_t m_ask { 4096 };
    uint8_t* m_headerBuffer { nullptr };
    void* m_work { nullptr };
    std::unique_ptr<JfifReaderHolder> m_holder;
    std::unique_ptr<RasterProcessor> m_processor;
    JpegImageInfo m_info;
    float m_scaleX { 1 }, m_scaleY { 1 };
    int32_t m_ditherAtInterpretation { 0 };
    int m_outputKind { 0 }; // of the image being read (0 to 5)
    Placement m_a;
    // The halftone description's output type is RGB (4).
    bool m_rgbOutput { false };
    int m_placeLayout { -1 };
    Convert m_convert { Convert::None };
    uint32_t m_linesDelivered { 0 };
    bool m_wholeImage { false };
    size_t m_endScanned { 0 };
    uint32_t m_bandTop { 0 };
    bool m_firstBand { true };
    bool m_draining { false }; // set while the drain callback runs
    bool m_atFileEnd { false }; // the rows are decoded as if an end marker followed the data
    uint32_t m_imagesEnded { 0 }; // images of the section read to their end
    uint64_t m_ignoredBytes { 0 }; // bytes after an image that start none
};

} // namespace

QuorbAutomate* createQuorbJFIF(const QzAutomateArgs& args) { return new (std::nothrow) QuorbJFIF(args); }
