#include "frontends/raster/C4Decoder.h"

#include "framework/IMemoryManager.h"

#include <algorithm>
#include <cstring>

namespace raster {

C4Decoder::C4Decoder(ByteStream& stream, IMemoryManager* memory, HostCallback callback)
    : m_stream(stream), m_memory(memory), m_callback(std::move(callback))
{
}

C4Decoder::~C4Decoder() { releaseBlockBuffer(); }

uint32_t C4Decoder::readField(uint32_t& position, uint32_t size, int littleEndian) const
{
    return readC4Field(m_header, C4Header::kBytes, position, size, littleEndian);
}

uint32_t C4Decoder::allocateBlockBuffer()
{
    const uint64_t size = uint64_t(m_blockCount) * 512;
    if (size >= m_memoryLimit)
        return 4;
    releaseBlockBuffer();
    auto allocate
        = [&]() -> uint8_t* { return m_memory ? static_cast<uint8_t*>(m_memory->allocate(int32_t(size))) : nullptr; };
    uint8_t* buffer = allocate();
    if (!buffer) {
        const uint32_t answer = m_callback ? m_callback() : 0;
        buffer = allocate();
        if (!buffer)
            return answer | 4;
    }
    m_blockBuffer = buffer;
    m_blockBufferSize = uint32_t(size);
    m_blockFill = 0;
    return 0;
}

void C4Decoder::releaseBlockBuffer()
{
    if (m_blockBuffer && m_memory)
        m_memory->deallocate(m_blockBuffer);
    m_blockBuffer = nullptr;
    m_blockBufferSize = 0;
    m_blockFill = 0;
}

uint32_t C4Decoder::readPiece(const uint8_t*& out)
{
    const uint8_t* data = nullptr;
    uint32_t length = 0;
    out = nullptr;
    if (!m_stream.getBlock(0, data, length) || length < 1 || !data) {
        m_pending = 0;
        return 1;
    }
    m_pending = std::min(m_pending, length);
    out = data;
    return 0;
}

void C4Decoder::consumePiece()
{
    if (m_pending == 0)
        return;
    m_stream.setOrigin(m_pending);
    m_consumed += m_pending;
    m_pending = 0;
}

uint32_t C4Decoder::readHeader()
{
    if (m_headerFill >= C4Header::kBytes)
        return 0;
    const uint8_t* data = nullptr;
    setPending(C4Header::kBytes - m_headerFill);
    if (readPiece(data))
        return 1;
    std::memcpy(m_header + m_headerFill, data, m_pending);
    m_headerFill += m_pending;
    consumePiece();
    return m_headerFill < C4Header::kBytes ? 2 : 0;
}

bool C4Decoder::parseHeader(C4Header& out) const
{
    return parseC4Fields(
        [this](uint32_t& position, uint32_t size, int little) { return readField(position, size, little); }, out);
}

void C4Decoder::restart()
{
    m_headerFill = 0;
    m_pending = 0;
    m_consumed = 0;
    m_stopped = false;
    m_table.clear();
    m_tableParsed = m_tableDone = false;
    m_dataTotal = 0;
    releaseBlockBuffer();
}

void C4Decoder::setTrailingTable(uint32_t dataEnd, uint32_t count, uint32_t start)
{
    m_dataEnd = dataEnd;
    m_tableCount = count;
    m_tableStart = start;
    m_table.clear();
    m_tableParsed = m_tableDone = false;
    m_dataTotal = start;
}

uint32_t C4Decoder::skipTo(uint64_t until, int& budget)
{
    while (m_consumed < until && budget > 0) {
        const uint8_t* data = nullptr;
        setPending(uint32_t(std::min<uint64_t>(until - m_consumed, UINT32_MAX)));
        if (readPiece(data))
            return 1;
        consumePiece();
        --budget;
    }
    return 0;
}

uint32_t C4Decoder::readTileTable(int& budget)
{
    // The trailing table is read when the image's tiles are done (the finish state), so the
    // guard is the table itself: nothing once it has been read, or while the decoder is stopped.
    if (m_stopped || m_tableDone)
        return 0;
    // Past the tile data: the trailing table follows it, not the header.
    if (const uint32_t r = skipTo(m_dataEnd, budget))
        return r;
    if (m_consumed < m_dataEnd)
        return 0;
    // The table, a byte at a time.
    const size_t bytes = size_t(m_tableCount) * 4;
    while (m_table.size() < bytes && budget > 0) {
        const uint8_t* data = nullptr;
        setPending(1);
        if (readPiece(data))
            return 1;
        m_table.push_back(*data);
        consumePiece();
        --budget;
    }
    if (m_table.size() < bytes)
        return 0;
    if (!m_tableParsed) {
        m_tableParsed = true;
        for (size_t i = 0; i < bytes; i += 4) {
            const uint8_t* e = m_table.data() + i;
            if (e[0] > m_tableCount || (e[1] != 0 && e[1] != 0x80))
                break;
            m_dataTotal += uint32_t(e[2]) | (uint32_t(e[3]) << 8);
        }
    }
    // The data the entries count: the blocks from the start (offset 22) with the entries'
    // lengths end at the total, and the next image's header begins there. Stopping a byte short
    // would leave the last byte of this image in front of that header, which would then be read
    // from the wrong bytes and refused.
    if (const uint32_t r = skipTo(m_dataTotal, budget))
        return r;
    m_tableDone = m_consumed >= m_dataTotal;
    return 0;
}

} // namespace raster
