// CALS raster sections: a 2,048-byte header of text records, then Group 4 data up to the
// end-of-facsimile-block; a header whose records end in CR LF carries a TIFF image instead.
#include "frontends/raster/CalsHeader.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using namespace raster;

class QuorbCALS final : public RasterAutomate {
public:
    explicit QuorbCALS(const QzAutomateArgs& a) : RasterAutomate(a) { }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
        if (m_endPending) {
            m_endPending = false;
            return postInt(0);
        }
        switch (m_state) {
        case State::Search: return search();
        case State::Header: return readHeader();
        case State::ToTiff: return toTiff();
        case State::Nested: return nested();
        case State::Decode: return decode(false);
        case State::Skip: return decode(true);
        }
        return 0;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70) {
            if (m_state == State::Nested)
                m_interpreter.nextImage();
            else if (m_state == State::Decode)
                m_interpreter.endDirect();
            m_state = State::Search;
            m_keyword.clear();
            m_searched = 0;
            return 0;
        }
        return commonEvent(event);
    }

private:
    enum class State { Search, Header, ToTiff, Nested, Decode, Skip };
    static constexpr uint32_t kLineEnd = 130;

    uint32_t noData() { return qzstep::kMoreInput; }

    // The keyword that starts a header, at most 2,048 bytes away.
    uint32_t search()
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!block(data, length))
            return noData();
        for (uint32_t i = 0; i < length; ++i) {
            if (m_keyword.feed(data[i])) {
                consume(i + 1);
                std::memset(m_header, ' ', sizeof m_header);
                std::memcpy(m_header, "srcdocid", 8);
                m_fill = 8;
                m_searched = 0;
                m_state = State::Header;
                return 0;
            }
            if (++m_searched >= CalsHeader::kBytes) {
                consume(i + 1);
                m_searched = 0;
                m_keyword.clear();
                return qzstep::kWrongKind;
            }
        }
        consume(length);
        return 0;
    }

    uint32_t readHeader()
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!block(data, length))
            return noData();
        // Up to the end of the first record and its line end first: a CR LF there means the
        // records end at a byte 26 and a TIFF image follows.
        const uint32_t stop = m_fill < kLineEnd ? kLineEnd : CalsHeader::kBytes;
        const uint32_t n = std::min(length, stop - m_fill);
        std::memcpy(m_header + m_fill, data, n);
        consume(n);
        m_fill += n;
        if (m_fill == kLineEnd && m_header[128] == '\r' && m_header[129] == '\n') {
            m_state = State::ToTiff;
            return 0;
        }
        if (m_fill < CalsHeader::kBytes)
            return 0;
        return beginImage(parseCalsHeader(m_header));
    }

    // The header of a TIFF-carrying file ends at the byte 26.
    uint32_t toTiff()
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        if (!block(data, length))
            return noData();
        const uint8_t* end = static_cast<const uint8_t*>(std::memchr(data, 26, length));
        if (!end) {
            consume(length);
            return 0;
        }
        consume(uint32_t(end - data) + 1);
        m_state = State::Nested;
        return 0;
    }

    uint32_t nested()
    {
        const uint32_t s = m_interpreter.run();
        if (s & tiffstatus::kFileEnded)
            m_state = State::Search;
        if (s & tiffstatus::kNotTiff)
            m_state = State::Search;
        return translate(s & ~tiffstatus::kNotTiff, m_interpreter.errors(), true);
    }

    uint32_t beginImage(const CalsHeader& h)
    {
        m_endOfBlock.clear();
        if (h.rtype != 1 || h.pixels <= 0 || h.lines <= 0) {
            m_state = State::Skip;
            return post(146);
        }
        TiffInterpreter::DirectImage image;
        image.width = uint32_t(h.pixels);
        image.length = uint32_t(h.lines);
        image.compression = 4;
        // Lines past the end of the data stay white without being drawn: a header alone can
        // declare millions of lines.
        image.padRows = false;
        const uint32_t density = h.density <= 1 ? 0 : uint32_t(h.density);
        image.resolutionX = image.resolutionY = density;
        if (m_interpreter.settings().supportOrientation) {
            switch (h.orient[0]) {
            case 90: image.rotation = 1; break;
            case 180: image.rotation = 2; break;
            case 270: image.rotation = 3; break;
            default: break;
            }
            image.mirror = h.orient[1] == 90 ? 63 : 0;
        }
        m_state = State::Decode;
        // The scan tags of the notes go with the image size.
        setPlotInfo(h.digits[0], h.digits[1], h.digits[2], h.colourDigit, h.name, h.colourName);
        if (!m_interpreter.beginDirect(image)) {
            m_state = State::Skip;
            uint32_t errors = 0;
            const uint32_t s = m_interpreter.takeStatus(errors);
            return translate(s, errors, true);
        }
        uint32_t errors = 0;
        return translate(m_interpreter.takeStatus(errors), errors, true);
    }

    // Group 4 data up to the end-of-facsimile-block (or all lines done); skipped data is only
    // scanned.
    uint32_t decode(bool skip)
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        bool ended = false;
        uint32_t n = 0;
        if (!block(data, length)) {
            if (!inputEnded())
                return noData();
            ended = true;
        } else {
            while (n < length && !ended)
                ended = m_endOfBlock.feed(data[n++]);
        }
        uint32_t result = 0;
        if (!skip && n > 0) {
            m_interpreter.feedDirect(data, n, ended ? n : 0x7FFFFFFF);
            uint32_t errors = 0;
            result = translate(m_interpreter.takeStatus(errors) & ~tiffstatus::kPageDone, errors, true);
        }
        if (n > 0)
            consume(n);
        if (!skip && m_interpreter.directComplete())
            ended = true;
        if (!ended)
            return result;
        m_state = State::Search;
        m_keyword.clear();
        m_searched = 0;
        if (skip)
            return postInt(0);
        m_interpreter.endDirect();
        uint32_t errors = 0;
        m_interpreter.takeStatus(errors);
        if (!(result & qzstep::kMessage))
            return postInt(0);
        // The end of the image goes out with the next step.
        m_endPending = true;
        return result;
    }

    State m_state { State::Search };
    CalsKeyword m_keyword;
    uint32_t m_searched { 0 };
    uint8_t m_header[CalsHeader::kBytes] {};
    uint32_t m_fill { 0 };
    EndOfBlockFinder m_endOfBlock;
    bool m_endPending { false };
};

} // namespace

QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbCALS(args);
}
