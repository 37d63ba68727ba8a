/*
 * Compresses lines with zlib, as bare deflate data or in the zlib format. start splits the work
 * memory into a block buffer and an arena for zlib. compressLines fills the block and deflates it
 * when the next line would not fit; finish deflates the rest, adds the checksum if the format has
 * one and empties the staging buffer. start has to come first, and again after finish, since the
 * other two refuse to work without an open engine.
 */
#include "codec/ZLibCompressor.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <ostream>

namespace qz {

namespace {
constexpr size_t kAlign = 16;
constexpr uint32_t kEngineState = 16384; // zlib's stream state and alignment slack
} // namespace

ZLibFlateCompressor::ZLibFlateCompressor() : m_stream(new z_stream) { }

ZLibFlateCompressor::~ZLibFlateCompressor()
{
    // The engine's state lies in the work memory, which must still exist here if finish was not
    // reached.
    endEngine();
    delete m_stream;
}

uint32_t ZLibFlateCompressor::engineMemory(int memLevel, int windowBits)
{
    // Window bits 15 and memory level 8 give 131072 + 131072 + 16384 = 278528 bytes.
    return (1u << (windowBits + 2)) + (1u << (memLevel + 9)) + kEngineState;
}

int ZLibFlateCompressor::checkParams(const CompressorParams& p, const LineGeometry& g)
{
    const int lvl = static_cast<int>(p.word[0] & 0xFFFF);
    const int mem = static_cast<int>(p.word[2] & 0xFFFF);
    const int wb = static_cast<int>(p.word[2] >> 16);
    const uint32_t strategy = p.word[3];
    // The block must hold at least one whole line: compressLines empties it for a line that does
    // not fit, but does not split lines.
    return lvl >= 1 && lvl <= 9 && mem >= 1 && mem <= 8 && wb >= 9 && wb <= 15 && p.word[1] >= 1024
        && p.word[1] >= g.dataBytes() && strategy >= 1 && strategy <= 3;
}

uint32_t ZLibFlateCompressor::workMemorySize(const CompressorParams& p, const LineGeometry& g)
{
    // The block buffer also takes the trailing bytes of its last line, which are then dropped.
    const uint64_t size = uint64_t(p.word[1]) + g.trailingBytes
        + engineMemory(static_cast<int>(p.word[2] & 0xFFFF), static_cast<int>(p.word[2] >> 16)) + 3;
    return size > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
}

int ZLibFlateCompressor::strategy() const
{
    switch (m_params.word[3]) {
    case 1: return Z_FILTERED;
    case 2: return Z_HUFFMAN_ONLY;
    default: return Z_DEFAULT_STRATEGY;
    }
}

void* ZLibFlateCompressor::arenaAlloc(void* opaque, unsigned items, unsigned size)
{
    auto* arena = static_cast<Arena*>(opaque);
    // Hands out pieces in order, with sizes and offsets rounded up to 16: 100 bytes take 112. When
    // the arena is used up, the null result makes zlib's own call fail.
    const size_t want = (size_t(items) * size + kAlign - 1) & ~(kAlign - 1);
    const size_t start = (arena->used + kAlign - 1) & ~(kAlign - 1);
    if (start + want > arena->size)
        return Z_NULL;
    arena->used = start + want;
    return arena->base + start;
}

void ZLibFlateCompressor::arenaFree(void*, void*)
{
    // The arena is the caller's work memory; it is reset at the next start.
}

void ZLibFlateCompressor::endEngine()
{
    if (m_engineOpen) {
        deflateEnd(m_stream);
        m_engineOpen = false;
    }
}

int ZLibFlateCompressor::start()
{
    if (!m_work)
        return kCodecNoMemory;
    // Has to come before the arena is reset, as an open engine still has its state there.
    endEngine();
    m_block = m_work;
    const size_t blockPart = size_t(blockSize()) + m_geometry.trailingBytes;
    // The arena gets what the block leaves, so the work memory must not be smaller than
    // workMemorySize asks.
    m_arena.base = m_work + blockPart;
    m_arena.size = m_workSize - blockPart;
    m_arena.used = 0;
    std::memset(m_stream, 0, sizeof *m_stream);
    m_stream->zalloc = arenaAlloc;
    m_stream->zfree = arenaFree;
    m_stream->opaque = &m_arena;
    // Raw deflate in both formats; the zlib framing is written here.
    if (deflateInit2(m_stream, level(), Z_DEFLATED, -windowBits(), memLevel(), strategy()) != Z_OK)
        return kCodecNoMemory;
    m_engineOpen = true;
    m_blockFill = 0;
    m_stagingFill = 0;
    m_adler = adler32(0, Z_NULL, 0);
    m_headerPending = zlibFormat();
    return kCodecOk;
}

bool ZLibFlateCompressor::writeCompressed(std::ostream& out, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const size_t n = std::min(size, sizeof m_staging - m_stagingFill);
        std::memcpy(m_staging + m_stagingFill, data, n);
        m_stagingFill += static_cast<uint32_t>(n);
        data += n;
        size -= n;
        // Full buffers alone go out here; the rest waits for more data or for finish.
        if (m_stagingFill == sizeof m_staging) {
            if (!writeBytes(out, m_staging, m_stagingFill))
                return false;
            m_stagingFill = 0;
        }
    }
    return true;
}

bool ZLibFlateCompressor::readLineToBlock(std::istream& in)
{
    uint8_t* line = m_block + m_blockFill;
    if (!readLine(in, line))
        return false;
    if (zlibFormat())
        m_adler = adler32(m_adler, line, m_geometry.dataBytes());
    // Moves on by the data bytes alone, so the next line overwrites this one's trailing bytes.
    m_blockFill += m_geometry.dataBytes();
    return true;
}

bool ZLibFlateCompressor::deflateBlock(std::ostream& out, bool final)
{
    if (m_headerPending) {
        const uint32_t cmf = static_cast<uint32_t>(windowBits() - 8) * 16 + 8;
        uint32_t flg = 0x80;
        // The two header bytes, read as one big-endian number, must divide by 31: window bits 15
        // give 0x78, and 0x80 + 28 = 0x9C completes it.
        flg += 31 - (cmf * 256 + flg) % 31;
        const uint8_t header[2] = { static_cast<uint8_t>(cmf), static_cast<uint8_t>(flg) };
        if (!writeCompressed(out, header, 2))
            return false;
        m_headerPending = false;
    }
    m_stream->next_in = m_block;
    m_stream->avail_in = m_blockFill;
    uint8_t chunk[4096];
    int result;
    do {
        m_stream->next_out = chunk;
        m_stream->avail_out = sizeof chunk;
        // Without final, zlib may hold data back for later blocks, but output space left over
        // shows that it has taken all input, so the block can be reused. With final, the loop goes
        // on to the end of the stream.
        result = deflate(m_stream, final ? Z_FINISH : Z_NO_FLUSH);
        if (result == Z_STREAM_ERROR)
            return false;
        if (!writeCompressed(out, chunk, sizeof chunk - m_stream->avail_out))
            return false;
    } while (m_stream->avail_out == 0 || (final && result != Z_STREAM_END));
    m_blockFill = 0;
    return true;
}

int ZLibFlateCompressor::compressLines(std::istream& in, std::ostream& out, uint32_t count)
{
    if (!m_engineOpen)
        return kCodecWrongState;
    const uint32_t lineBytes = m_geometry.dataBytes();
    for (uint32_t l = 0; l < count; ++l) {
        // With a block size of 1024 and 400-byte lines, the third line would reach 1200, so the
        // first two are deflated before it is read.
        if (m_blockFill + lineBytes > blockSize() && !deflateBlock(out, false))
            return kCodecOutputFailed;
        if (!readLineToBlock(in))
            return kCodecInputFailed;
    }
    return kCodecOk;
}

int ZLibFlateCompressor::finish(std::ostream* out)
{
    if (!out)
        return kCodecInvalid;
    if (!m_engineOpen)
        return kCodecWrongState;
    if (!deflateBlock(*out, true))
        return kCodecInputFailed;
    endEngine();
    if (zlibFormat()) {
        const uint8_t trailer[4] = { static_cast<uint8_t>(m_adler >> 24), static_cast<uint8_t>(m_adler >> 16),
            static_cast<uint8_t>(m_adler >> 8), static_cast<uint8_t>(m_adler) };
        if (!writeCompressed(*out, trailer, 4))
            return kCodecOutputFailed;
    }
    // Header, deflate data and trailer all pass through staging, so the last partial buffer leaves
    // here.
    if (!writeBytes(*out, m_staging, m_stagingFill))
        return kCodecOutputFailed;
    m_stagingFill = 0;
    return kCodecOk;
}

} // namespace qz
