// C4 sections: a 128-byte header, a tile table, then tiles of 512 x 512 pixels, each stored
// uncompressed or Group 4 coded, row by row; several images may follow each other.
#include "frontends/raster/C4Format.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using namespace raster;

class QuorbC4 final : public RasterAutomate {
public:
    explicit QuorbC4(const QzAutomateArgs& a) : RasterAutomate(a) { }

    uint32_t step() override
    {
        if (!m_started) {
            m_started = true;
            readSettings();
            m_sink.setUp(1);
        }
        m_sink.layer().setDrawMode(1);
        switch (m_state) {
        case State::Header: return readHeader();
        case State::Table: return readTable();
        case State::Tiles: return tiles();
        case State::Finish: return finish();
        }
        return 0;
    }

    uint32_t notify(int32_t event, intptr_t, intptr_t) override
    {
        if (event == 70) {
            if (m_state == State::Tiles)
                m_interpreter.endDirect();
            restart();
            return 0;
        }
        return commonEvent(event);
    }

private:
    enum class State { Header, Table, Tiles, Finish };

    void restart()
    {
        m_state = State::Header;
        m_fill = 0;
        m_table.clear();
        m_tile = 0;
        m_tileDone = 0;
        m_position = 0;
        m_ended = false;
        m_trailingSum = 0;
    }

    // Copies up to `want` bytes into the buffer; false when none came.
    bool take(uint8_t* out, uint32_t want, uint32_t& got)
    {
        const uint8_t* data = nullptr;
        uint32_t length = 0;
        got = 0;
        if (!block(data, length))
            return false;
        got = std::min(length, want);
        std::memcpy(out, data, got);
        consume(got);
        m_position += got;
        return true;
    }

    uint32_t readHeader()
    {
        uint32_t got = 0;
        if (!take(m_header + m_fill, C4Header::kBytes - m_fill, got))
            return qzstep::kMoreInput;
        m_fill += got;
        if (m_fill < C4Header::kBytes)
            return 0;
        m_position = C4Header::kBytes;
        if (!parseC4Header(m_header, m_parsed)) {
            restart();
            return qzstep::kWrongKind;
        }
        m_table.assign(size_t(m_parsed.tiles) * 4, 0);
        m_fill = 0;
        m_state = State::Table;
        return 0;
    }

    uint32_t readTable()
    {
        uint32_t got = 0;
        if (m_fill < m_table.size() && !take(m_table.data() + m_fill, uint32_t(m_table.size()) - m_fill, got))
            return qzstep::kMoreInput;
        m_fill += got;
        if (m_fill < m_table.size())
            return 0;
        TiffInterpreter::DirectImage image;
        image.width = m_parsed.bytesPerLine * 8;
        image.length = m_parsed.lines;
        image.tileWidth = image.tileLength = C4Header::kTileSide;
        image.resolutionX = image.resolutionY = C4Header::kResolution;
        image.tellResolution = true;
        m_tile = 0;
        m_tileDone = 0;
        m_state = State::Tiles;
        const int ok = m_interpreter.beginDirect(image);
        uint32_t errors = 0;
        const uint32_t s = m_interpreter.takeStatus(errors);
        if (!ok)
            m_state = State::Finish;
        return translate(s, errors, true);
    }

    uint32_t tiles()
    {
        while (m_tile < m_parsed.tiles) {
            const uint8_t* entry = m_table.data() + 4 * size_t(m_tile);
            const uint32_t length = uint32_t(entry[2]) | (uint32_t(entry[3]) << 8);
            if (m_tileDone == 0)
                m_interpreter.setUnitCompression(entry[1] == 0x80 ? 1 : 4);
            if (length == 0) {
                m_interpreter.feedDirect(nullptr, 0, 0);
            } else {
                const uint8_t* data = nullptr;
                uint32_t n = 0;
                if (!block(data, n))
                    return inputEnded() ? finishEarly() : qzstep::kMoreInput;
                n = std::min(n, length - m_tileDone);
                m_interpreter.feedDirect(data, n, length - m_tileDone);
                consume(n);
                m_position += n;
                m_tileDone += n;
                if (m_tileDone < length)
                    return statusResult();
            }
            ++m_tile;
            m_tileDone = 0;
            const uint32_t r = statusResult();
            if (r)
                return r;
        }
        m_state = State::Finish;
        return 0;
    }

    uint32_t statusResult()
    {
        uint32_t errors = 0;
        return translate(m_interpreter.takeStatus(errors) & ~tiffstatus::kPageDone, errors, true);
    }

    uint32_t finishEarly()
    {
        m_interpreter.endDirect();
        uint32_t errors = 0;
        m_interpreter.takeStatus(errors);
        restart();
        return postInt(0);
    }

    // The rest of the image: up to the end of the tile data, then the trailing blocks.
    uint32_t finish()
    {
        if (!m_ended) {
            m_ended = true;
            m_interpreter.endDirect();
            uint32_t errors = 0;
            m_interpreter.takeStatus(errors);
            m_skipTo = std::max<uint64_t>(m_position, m_parsed.dataEnd);
            m_trailingRead = 0;
        }
        while (m_position < m_skipTo) {
            const uint8_t* data = nullptr;
            uint32_t n = 0;
            if (!block(data, n)) {
                if (inputEnded())
                    break;
                return qzstep::kMoreInput;
            }
            n = uint32_t(std::min<uint64_t>(n, m_skipTo - m_position));
            consume(n);
            m_position += n;
        }
        // Trailing entries: the blocks they count end the image.
        while (m_trailingRead < m_parsed.trailingCount) {
            uint8_t e[4];
            uint32_t got = 0, have = 0;
            while (have < 4) {
                if (!take(e + have, 4 - have, got))
                    break;
                have += got;
            }
            if (have < 4)
                break;
            if (e[0] > m_parsed.trailingCount || (e[1] != 0 && e[1] != 0x80)) {
                m_trailingRead = m_parsed.trailingCount;
                break;
            }
            m_trailingSum += uint32_t(e[2]) | (uint32_t(e[3]) << 8);
            ++m_trailingRead;
        }
        if (m_trailingSum > 0) {
            const uint64_t end = uint64_t(m_parsed.trailingStart) + m_trailingSum;
            if (end > m_position) {
                m_skipTo = end;
                m_trailingSum = 0;
                return 0;
            }
        }
        m_ended = false;
        m_trailingSum = 0;
        m_position = 0;
        restart();
        return postInt(0);
    }

    State m_state { State::Header };
    uint8_t m_header[C4Header::kBytes] {};
    uint32_t m_fill { 0 };
    C4Header m_parsed;
    std::vector<uint8_t> m_table;
    uint32_t m_tile { 0 };
    uint32_t m_tileDone { 0 };
    uint64_t m_position { 0 }; // bytes of the image read so far
    uint64_t m_skipTo { 0 };
    bool m_ended { false };
    uint32_t m_trailingRead { 0 };
    uint64_t m_trailingSum { 0 };
};

} // namespace

QuorbAutomate* createQuorbC4(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbC4(args);
}
