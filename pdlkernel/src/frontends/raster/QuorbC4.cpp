// C4 sections: a 128-byte header, a tile table, then tiles of 512 x 512 pixels, each stored
// uncompressed or Group 4 coded, row by row; several images may follow each other.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

using namespace raster;

class QuorbC4 final : public RasterAutomate {
public:
    explicit QuorbC4(const QzAutomateArgs& a)
        : RasterAutomate(a)
        , m_decoder(m_interpreter.stream(), a.memoryManager.get(), [this] { return invokeCallback(); })
    {
    }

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
        m_decoder.restart();
        m_table.clear();
        m_tile = 0;
        m_tileDone = 0;
        m_position = 0;
        m_ended = false;
    }

    // Copies up to `want` bytes into the buffer; false when none came.
    bool take(uint8_t* out, uint32_t want, uint32_t& got)
    {
        const uint8_t* data = nullptr;
        got = 0;
        m_decoder.setPending(want);
        if (m_decoder.readPiece(data))
            return false;
        got = m_decoder.pending();
        std::memcpy(out, data, got);
        m_decoder.consumePiece();
        m_position += got;
        return true;
    }

    uint32_t readHeader()
    {
        const uint32_t r = m_decoder.readHeader();
        if (r == 1)
            return qzstep::kMoreInput;
        if (r != 0)
            return 0;
        m_position = C4Header::kBytes;
        if (!m_decoder.parseHeader(m_parsed)) {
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
                m_decoder.setPending(length - m_tileDone);
                if (m_decoder.readPiece(data))
                    return inputEnded() ? finishEarly() : qzstep::kMoreInput;
                // The interpreter is handed the piece, then the stream moves past it.
                const uint32_t n = m_decoder.pending();
                m_interpreter.feedDirect(data, n, length - m_tileDone);
                m_decoder.consumePiece();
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
            m_decoder.setTrailingTable(m_parsed.dataEnd, m_parsed.trailingCount, m_parsed.trailingStart);
        }
        int budget = 64;
        const uint32_t r = m_decoder.readTileTable(budget);
        if (r && !inputEnded())
            return qzstep::kMoreInput;
        // The budget used up: the next step goes on.
        if (!r && !m_decoder.tileTableDone())
            return 0;
        m_ended = false;
        m_position = 0;
        restart();
        return postInt(0);
    }

    State m_state { State::Header };
    uint32_t m_fill { 0 };
    C4Header m_parsed;
    std::vector<uint8_t> m_table;
    uint32_t m_tile { 0 };
    uint32_t m_tileDone { 0 };
    uint64_t m_position { 0 }; // bytes of the image read so far
    bool m_ended { false };
    C4Decoder m_decoder;
};

} // namespace

QuorbAutomate* createQuorbC4(const QzAutomateArgs& args)
{
    if (!args.blocks)
        return nullptr;
    return new (std::nothrow) QuorbC4(args);
}
