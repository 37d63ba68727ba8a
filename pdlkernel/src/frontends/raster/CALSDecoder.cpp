#include "frontends/raster/CALSDecoder.h"

#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <cstring>

namespace raster {

namespace {

// Bytes up to the end of the first record and its line end.
constexpr uint32_t kLineEnd = 130;

} // namespace

CALSDecoder::CALSDecoder(RasterAutomate& automate, bool announce) : m_automate(automate)
{
    m_automate.m_interpreter.setAnnounceImages(announce);
}

uint32_t CALSDecoder::step(int32_t budget)
{
    if (m_nested)
        return runNested();
    return runStates(
        budget, [this] { return runState(); }, [this] { return !m_nested; });
}

uint32_t CALSDecoder::runState()
{
    m_next = kCompleted;
    uint32_t result = 0;
    switch (m_state) {
    case kSkipData:
        result = skipData();
        break;
    case kReadHeader:
        result = readHeader();
        break;
    case kInterpretHeader:
        result = interpretHeader();
        break;
    case kReadData:
        result = readData();
        break;
    case kDecode:
        result = decode();
        break;
    case kPlaceBand:
        result = placeBand();
        break;
    case kFinishImage:
        result = finishImage();
        break;
    default:
        m_next = kReadHeader;
        break;
    }
    if (m_next != kCompleted)
        m_state = m_next;
    return result;
}

uint32_t CALSDecoder::end()
{
    if (m_nested)
        m_automate.m_interpreter.nextImage();
    else if (m_imageOpen)
        m_automate.m_interpreter.endDirect();
    m_imageOpen = false;
    resetHeader();
    m_nested = false;
    m_skip = false;
    m_accumulated = 0;
    m_finished = false;
    m_state = m_next = kReadHeader;
    return 0;
}

void CALSDecoder::resetHeader()
{
    m_fields = CalsHeader {};
    m_fill = 0;
    m_phase = HeaderPhase::Search;
    m_keyword.clear();
    m_searched = 0;
}

// The rest of an image scanned up to its end-of-facsimile-block, nothing drawn.
uint32_t CALSDecoder::skipData()
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool ended = false;
    uint32_t n = 0;
    if (!m_automate.block(data, length)) {
        if (!m_automate.inputEnded())
            return qzstep::kMoreInput;
        ended = true;
    } else {
        while (n < length && !ended)
            ended = m_endOfBlock.feed(data[n++]);
    }
    if (n > 0)
        m_automate.consume(n);
    if (ended)
        m_next = kFinishImage;
    return 0;
}

// The keyword that starts a header, at most 2,048 bytes away; then the header, whose first record
// is read first: a CR LF after it means the records end at a byte 26 and a TIFF image follows.
uint32_t CALSDecoder::readHeader()
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!m_automate.block(data, length))
        return qzstep::kMoreInput;
    switch (m_phase) {
    case HeaderPhase::Search:
        for (uint32_t i = 0; i < length; ++i) {
            if (m_keyword.feed(data[i])) {
                m_automate.consume(i + 1);
                std::memset(m_header, ' ', sizeof m_header);
                std::memcpy(m_header, "srcdocid", 8);
                m_fill = 8;
                m_searched = 0;
                m_phase = HeaderPhase::Fill;
                return 0;
            }
            if (++m_searched >= CalsHeader::kBytes) {
                m_automate.consume(i + 1);
                m_searched = 0;
                m_keyword.clear();
                return qzstep::kWrongKind;
            }
        }
        m_automate.consume(length);
        return 0;
    case HeaderPhase::Fill: {
        const uint32_t stop = m_fill < kLineEnd ? kLineEnd : CalsHeader::kBytes;
        const uint32_t n = std::min(length, stop - m_fill);
        std::memcpy(m_header + m_fill, data, n);
        m_automate.consume(n);
        m_fill += n;
        if (m_fill == kLineEnd && m_header[128] == '\r' && m_header[129] == '\n') {
            m_phase = HeaderPhase::ToTiff;
            return 0;
        }
        if (m_fill == CalsHeader::kBytes)
            m_next = kInterpretHeader;
        return 0;
    }
    case HeaderPhase::ToTiff: {
        const uint8_t* eof = static_cast<const uint8_t*>(std::memchr(data, 26, length));
        if (!eof) {
            m_automate.consume(length);
            return 0;
        }
        m_automate.consume(uint32_t(eof - data) + 1);
        m_nested = true;
        return 0;
    }
    }
    return 0;
}

uint32_t CALSDecoder::interpretHeader()
{
    m_fields = parseCalsHeader(m_header);
    const CalsHeader& h = m_fields;
    m_endOfBlock.clear();
    m_finished = false;
    if (h.rtype != 1 || h.pixels <= 0 || h.lines <= 0) {
        m_skip = true;
        m_next = kSkipData;
        return m_automate.post(146);
    }
    TiffInterpreter& interpreter = m_automate.m_interpreter;
    TiffInterpreter::DirectImage image;
    image.width = uint32_t(h.pixels);
    image.length = uint32_t(h.lines);
    image.compression = 4;
    // Lines past the end of the data stay white without being drawn: a header alone can declare
    // millions of lines.
    image.padRows = false;
    const uint32_t density = h.density <= 1 ? 0 : uint32_t(h.density);
    image.resolutionX = image.resolutionY = density;
    if (interpreter.settings().supportOrientation) {
        switch (h.orient[0]) {
        case 90:
            image.rotation = 1;
            break;
        case 180:
            image.rotation = 2;
            break;
        case 270:
            image.rotation = 3;
            break;
        default:
            break;
        }
        image.mirror = h.orient[1] == 90 ? 63 : 0;
    }
    // The scan tags of the notes go with the image size.
    m_automate.setPlotInfo(h.digits[0], h.digits[1], h.digits[2], h.colourDigit, h.name, h.colourName);
    uint32_t errors = 0;
    if (!interpreter.beginDirect(image)) {
        m_skip = true;
        m_next = kSkipData;
        const uint32_t s = interpreter.takeStatus(errors);
        return m_automate.translate(s, errors, kBandMemoryResult);
    }
    m_imageOpen = true;
    m_next = kReadData;
    return m_automate.translate(interpreter.takeStatus(errors), errors, kBandMemoryResult);
}

uint32_t CALSDecoder::readData()
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    if (!m_automate.block(data, length) && !m_automate.inputEnded())
        return qzstep::kMoreInput;
    m_next = kDecode;
    return 0;
}

// Group 4 data up to the end-of-facsimile-block (or all lines done), through the interpreter,
// which places the bands as they are decoded.
uint32_t CALSDecoder::decode()
{
    TiffInterpreter& interpreter = m_automate.m_interpreter;
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    bool ended = false;
    uint32_t n = 0;
    if (!m_automate.block(data, length)) {
        if (!m_automate.inputEnded()) {
            m_next = kReadData;
            return qzstep::kMoreInput;
        }
        ended = true;
    } else {
        while (n < length && !ended)
            ended = m_endOfBlock.feed(data[n++]);
    }
    uint32_t result = 0;
    if (n > 0) {
        interpreter.feedDirect(data, n, ended ? n : 0x7FFFFFFF);
        uint32_t errors = 0;
        result
            = m_automate.translate(interpreter.takeStatus(errors) & ~tiffstatus::kPageDone, errors, kBandMemoryResult);
        m_automate.consume(n);
    }
    if (interpreter.directComplete())
        ended = true;
    if (!ended) {
        m_next = kReadData;
        return result;
    }
    m_finished = true;
    interpreter.endDirect();
    m_imageOpen = false;
    uint32_t errors = 0;
    interpreter.takeStatus(errors);
    m_next = kPlaceBand;
    // A message or a failure of the last data goes out first; the end of the image follows it.
    return result;
}

uint32_t CALSDecoder::placeBand()
{
    m_next = m_finished ? kFinishImage : kReadData;
    return 0;
}

uint32_t CALSDecoder::finishImage()
{
    const uint32_t result = m_automate.postInt(0);
    m_accumulated = 0;
    m_skip = false;
    end();
    return result;
}

// A TIFF image after a CR LF header: the interpreter reads it as a TIFF file; its end (or bytes
// that are no TIFF) starts the search for the next header.
uint32_t CALSDecoder::runNested()
{
    TiffInterpreter& interpreter = m_automate.m_interpreter;
    const uint32_t s = interpreter.run();
    if (s & (tiffstatus::kFileEnded | tiffstatus::kNotTiff)) {
        m_nested = false;
        m_phase = HeaderPhase::Search;
        m_state = m_next = kReadHeader;
    }
    return m_automate.translate(s & ~tiffstatus::kNotTiff, interpreter.errors(), kBandMemoryResult);
}

} // namespace raster
