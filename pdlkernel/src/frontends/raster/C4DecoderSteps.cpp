// The C4 decoder's step machine: it draws through the interpreter of the automate that owns it,
// so it lives with the automates.
#include "frontends/raster/C4Decoder.h"
#include "frontends/raster/RasterAutomate.h"

#include <algorithm>
#include <cstring>

namespace raster {

namespace {

// Pieces of the trailing table read in one finish.
constexpr int kTableBudget = 64;

} // namespace

C4Decoder::C4Decoder(
    RasterAutomate& automate, ByteStream& stream, IMemoryManager* memory, HostCallback callback, bool announce)
    : m_stream(stream), m_memory(memory), m_callback(std::move(callback)), m_automate(&automate)
{
    automate.m_interpreter.setAnnounceImages(announce);
}

uint32_t C4Decoder::step(int32_t budget)
{
    if (!m_automate)
        return 2;
    return runStates(
        budget, [this] { return runState(); }, [] { return true; });
}

uint32_t C4Decoder::runState()
{
    m_next = m_state;
    uint32_t result = 0;
    switch (m_state) {
    case kSkipTile:
        result = skipTile();
        break;
    case kReadHeader:
        result = readHeaderState();
        break;
    case kParseHeader:
        result = parseHeaderState();
        break;
    case kStartTile:
        result = startTile();
        break;
    case kDecode:
        result = decode();
        break;
    case kPlaceTile:
        result = placeTile();
        break;
    case kFinishImage:
        result = finishImage();
        break;
    default:
        m_next = kReadHeader;
        break;
    }
    m_state = m_next;
    return result;
}

uint32_t C4Decoder::end()
{
    if (m_automate && m_imageOpen)
        m_automate->m_interpreter.endDirect();
    restartImage();
    return 0;
}

void C4Decoder::restartImage()
{
    releaseBlockBuffer();
    m_state = m_next = kReadHeader;
    restart();
    m_tiles.clear();
    m_tilesFill = 0;
    m_tile = 0;
    m_tileDone = 0;
    m_headerParsed = false;
    m_imageOpen = false;
    m_ending = false;
}

uint32_t C4Decoder::statusResult()
{
    uint32_t errors = 0;
    return m_automate->translate(
        m_automate->m_interpreter.takeStatus(errors) & ~tiffstatus::kPageDone, errors, bandMemoryResult());
}

uint32_t C4Decoder::bandMemoryResult() const { return 4 | m_automate->m_sink.drainAnswer(); }

uint32_t C4Decoder::readHeaderState()
{
    const uint32_t r = readHeader();
    if (r == 1)
        return qzstep::kMoreInput;
    if (r == 0)
        m_next = kParseHeader;
    return 0;
}

// The header's fields, then the tile table after it; the image begins once the table is there.
uint32_t C4Decoder::parseHeaderState()
{
    if (!m_headerParsed) {
        if (!parseHeader(m_parsed)) {
            restartImage();
            return qzstep::kWrongKind;
        }
        m_headerParsed = true;
        m_tiles.assign(size_t(m_parsed.tiles) * 4, 0);
        m_tilesFill = 0;
    }
    if (m_tilesFill < m_tiles.size()) {
        const uint8_t* data = nullptr;
        setPending(uint32_t(m_tiles.size()) - m_tilesFill);
        if (readPiece(data))
            return qzstep::kMoreInput;
        const uint32_t got = pending();
        std::memcpy(m_tiles.data() + m_tilesFill, data, got);
        consumePiece();
        m_tilesFill += got;
        if (m_tilesFill < m_tiles.size())
            return 0;
    }
    TiffInterpreter& interpreter = m_automate->m_interpreter;
    TiffInterpreter::DirectImage image;
    image.width = m_parsed.bytesPerLine * 8;
    image.length = m_parsed.lines;
    image.tileWidth = image.tileLength = C4Header::kTileSide;
    image.resolutionX = image.resolutionY = C4Header::kResolution;
    image.tellResolution = true;
    m_tile = 0;
    m_tileDone = 0;
    const int ok = interpreter.beginDirect(image);
    uint32_t errors = 0;
    const uint32_t s = interpreter.takeStatus(errors);
    m_imageOpen = ok != 0;
    m_next = ok && m_parsed.tiles > 0 ? kStartTile : kFinishImage;
    return m_automate->translate(s, errors, bandMemoryResult());
}

// A tile's compression, set when its first bytes are still to come.
uint32_t C4Decoder::startTile()
{
    const uint8_t* entry = m_tiles.data() + 4 * size_t(m_tile);
    if (m_tileDone == 0)
        m_automate->m_interpreter.setUnitCompression(entry[1] == 0x80 ? 1 : 4);
    m_next = kDecode;
    return 0;
}

// The tile's bytes as the stream has them, handed to the interpreter, which decodes and places
// them; the stream then moves past them.
uint32_t C4Decoder::decode()
{
    TiffInterpreter& interpreter = m_automate->m_interpreter;
    if (!m_blockBuffer) {
        // Each tile's buffer of 512 lines of 64 bytes, from the memory manager (one drain when it
        // refuses). It is held against the band budget, raised to one tile: the interpreter cuts
        // each tile into bands of that budget, so a budget below a tile's 32,768 bytes (the
        // default 32,000 among them) still decodes, where holding the tile itself against it
        // would refuse every tile of every file.
        setBlockCount(kTileBlocks);
        setMemoryLimit(std::max(interpreter.settings().bandBudget, kTileBlocks * 512 + 1));
        if (const uint32_t r = allocateBlockBuffer()) {
            m_next = kSkipTile;
            return r;
        }
    }
    const uint8_t* entry = m_tiles.data() + 4 * size_t(m_tile);
    const uint32_t length = uint32_t(entry[2]) | (uint32_t(entry[3]) << 8);
    if (length == 0) {
        interpreter.feedDirect(nullptr, 0, 0);
        m_next = kPlaceTile;
        return 0;
    }
    const uint8_t* data = nullptr;
    setPending(length - m_tileDone);
    if (readPiece(data))
        return m_automate->inputEnded() ? finishEarly() : qzstep::kMoreInput;
    const uint32_t n = pending();
    interpreter.feedDirect(data, n, length - m_tileDone);
    consumePiece();
    m_tileDone += n;
    // The image given up (damaged data, memory): the rest of the tiles is not decoded.
    if (interpreter.directAborted()) {
        m_next = kSkipTile;
        return statusResult();
    }
    if (m_tileDone < length) {
        m_next = kStartTile;
        return statusResult();
    }
    m_next = kPlaceTile;
    return 0;
}

// The next piece of the tiles' data, released without decoding; after the last tile, the image's
// finish.
uint32_t C4Decoder::skipTile()
{
    if (m_tile >= m_parsed.tiles) {
        m_next = kFinishImage;
        return 0;
    }
    const uint8_t* entry = m_tiles.data() + 4 * size_t(m_tile);
    const uint32_t length = uint32_t(entry[2]) | (uint32_t(entry[3]) << 8);
    if (m_tileDone < length) {
        const uint8_t* data = nullptr;
        setPending(length - m_tileDone);
        if (readPiece(data)) {
            if (!m_automate->inputEnded())
                return qzstep::kMoreInput;
            m_next = kFinishImage;
            return 0;
        }
        m_tileDone += pending();
        consumePiece();
    }
    if (m_tileDone >= length) {
        ++m_tile;
        m_tileDone = 0;
    }
    if (m_tile >= m_parsed.tiles)
        m_next = kFinishImage;
    return 0;
}

uint32_t C4Decoder::placeTile()
{
    releaseBlockBuffer();
    ++m_tile;
    m_tileDone = 0;
    m_next = m_tile < m_parsed.tiles ? kStartTile : kFinishImage;
    return statusResult();
}

// The section ended inside a tile: the image ends with what it has.
uint32_t C4Decoder::finishEarly()
{
    m_automate->m_interpreter.endDirect();
    uint32_t errors = 0;
    m_automate->m_interpreter.takeStatus(errors);
    restartImage();
    return m_automate->postInt(0);
}

// The rest of the image: up to the end of the tile data, then the trailing blocks.
uint32_t C4Decoder::finishImage()
{
    if (!m_ending) {
        m_ending = true;
        m_automate->m_interpreter.endDirect();
        m_imageOpen = false;
        uint32_t errors = 0;
        m_automate->m_interpreter.takeStatus(errors);
        setTrailingTable(m_parsed.dataEnd, m_parsed.trailingCount, m_parsed.trailingStart);
    }
    int budget = kTableBudget;
    const uint32_t r = readTileTable(budget);
    if (r && !m_automate->inputEnded())
        return qzstep::kMoreInput;
    // The budget used up: the next step goes on.
    if (!r && !tileTableDone())
        return 0;
    restartImage();
    return m_automate->postInt(0);
}

} // namespace raster
