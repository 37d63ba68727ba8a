#pragma once
// The C4 decoder's stream side: fields of its header buffer, the pieces of the section's stream it
// reads and consumes, the trailing tile table of an image and the block buffer from the memory
// manager.
#include "frontends/raster/ByteStream.h"
#include "frontends/raster/C4Format.h"

#include <cstdint>
#include <functional>
#include <vector>

class IMemoryManager;

namespace raster {

class RasterAutomate;

class C4Decoder {
public:
    // The step states; a state function asks for the next one.
    enum State : int32_t {
        kSkipTile = 1, // after a decoding problem: the tiles' data released without decoding
        kReadHeader = 2, // until the 128 bytes of the header are there
        kParseHeader = 3, // the header's fields and the tile table; the image begun
        kStartTile = 4,
        kDecode = 5,
        kPlaceTile = 6,
        kFinishImage = 7, // to the end of the tile data, the trailing table, message 113
    };

    // The host callback that drains the display list when memory runs short; its answer.
    using HostCallback = std::function<uint32_t()>;

    C4Decoder(ByteStream& stream, IMemoryManager* memory, HostCallback callback);
    // The decoder of a C4 automate, which draws its images through the automate's interpreter
    // and graphics layer (made over the frame's display list by the automate); `announce`: each
    // new image is announced to the display list before its first band.
    C4Decoder(
        RasterAutomate& automate, ByteStream& stream, IMemoryManager* memory, HostCallback callback, bool announce);
    ~C4Decoder();
    C4Decoder(const C4Decoder&) = delete;
    C4Decoder& operator=(const C4Decoder&) = delete;

    // Runs state functions while the budget lasts (at least 1; each function takes one unit) and
    // the last one answered 0. Only for the decoder of an automate.
    uint32_t step(int32_t budget);
    // Ends the image being read (event 70): reading starts again at a header.
    uint32_t end();
    int32_t state() const { return m_state; }

    // Reads a field of 1, 2 or 4 bytes of the header buffer at `position` and moves past it;
    // littleEndian 1 takes the least significant byte first. Any other size (or a field past the
    // buffer) gives 0 without moving.
    uint32_t readField(uint32_t& position, uint32_t size, int littleEndian) const;
    // The block buffer of blockCount() x 512 bytes: 4 when that is not below the memory limit;
    // when the memory manager refuses it the host callback runs once and the allocation is tried
    // again, a second refusal answering the callback's answer with 4. 0: the buffer is the current
    // block buffer, empty.
    uint32_t allocateBlockBuffer();
    // The next piece of the stream, of at most the pending byte count: 0 with its address in
    // `out` (the pending count becomes what the stream gives), 1 when the stream has no data (the
    // pending count is cleared).
    uint32_t readPiece(const uint8_t*& out);
    // Moves the stream past the pending bytes, when there are any.
    void consumePiece();
    // The trailing tile table of an image, each piece read taking one unit of `budget`: skips to
    // the end of the tile data, reads the table (4 bytes an entry), parses its entries (a tile
    // number up to the table's count, a mode 0 or 0x80, a 16-bit size, least significant byte
    // first; the first entry that breaks these rules ends the parse, those before it stay) adding
    // their sizes to the data total, which starts at the table's data start, and skips the data
    // up to that total. Nothing when the decoder is stopped. 0: done, or the budget used up
    // (tileTableDone says which); 1: the stream has no data now.
    uint32_t readTileTable(int& budget);
    bool tileTableDone() const { return m_tableDone; }

    // Fills the header buffer from the stream: 0 once all 128 bytes are there, 1 when the
    // stream has no data now, 2 while bytes are still missing.
    uint32_t readHeader();
    // Parses the header buffer: false when its size is not 128 or the tile data does not follow
    // the table.
    bool parseHeader(C4Header& out) const;
    uint8_t* header() { return m_header; }
    void setPending(uint32_t n) { m_pending = n; }
    uint32_t pending() const { return m_pending; }
    uint64_t consumed() const { return m_consumed; }
    // A new image: nothing consumed, the header and the trailing table read afresh.
    void restart();
    // Whether the decoder is stopped (readTileTable then does nothing).
    void setStopped(bool stopped) { m_stopped = stopped; }

    // The trailing table's geometry (from the parsed header) and its data total.
    void setTrailingTable(uint32_t dataEnd, uint32_t count, uint32_t start);
    uint64_t dataTotal() const { return m_dataTotal; }
    // The block buffer's size in blocks of 512 bytes and the memory limit it must stay below.
    void setBlockCount(uint32_t blocks) { m_blockCount = blocks; }
    uint32_t blockCount() const { return m_blockCount; }
    void setMemoryLimit(uint32_t bytes) { m_memoryLimit = bytes; }
    uint8_t* blockBuffer() const { return m_blockBuffer; }
    uint32_t blockBufferSize() const { return m_blockBufferSize; }
    uint32_t blockFill() const { return m_blockFill; }

private:
    uint32_t runState();
    uint32_t readHeaderState();
    uint32_t parseHeaderState();
    uint32_t skipTile();
    uint32_t startTile();
    uint32_t decode();
    uint32_t placeTile();
    uint32_t finishImage();
    uint32_t finishEarly();
    uint32_t statusResult();
    // Band memory refused again after the drain: 4 with the drain's answer.
    uint32_t bandMemoryResult() const;
    void restartImage();
    void releaseBlockBuffer();
    // Reads and consumes up to `until` consumed bytes; 1 when the stream has no data.
    uint32_t skipTo(uint64_t until, int& budget);

    ByteStream& m_stream;
    IMemoryManager* m_memory;
    HostCallback m_callback;
    uint8_t m_header[C4Header::kBytes] {};
    uint32_t m_headerFill { 0 };
    uint32_t m_pending { 0 };
    uint64_t m_consumed { 0 };
    bool m_stopped { false };
    // The trailing table.
    uint32_t m_dataEnd { 0 }, m_tableCount { 0 }, m_tableStart { 0 };
    bool m_tableParsed { false }, m_tableDone { false };
    std::vector<uint8_t> m_table;
    uint64_t m_dataTotal { 0 };
    // The block buffer.
    static constexpr uint32_t kTileBlocks = 64; // a tile's 512 lines of 64 bytes
    uint32_t m_blockCount { 0 }, m_memoryLimit { 0 };
    uint8_t* m_blockBuffer { nullptr };
    uint32_t m_blockBufferSize { 0 }, m_blockFill { 0 };
    // The step machine (an automate's decoder only).
    RasterAutomate* m_automate { nullptr };
    int32_t m_state { kReadHeader };
    int32_t m_next { kReadHeader };
    C4Header m_parsed;
    std::vector<uint8_t> m_tiles; // the tile table after the header: 4 bytes a tile
    uint32_t m_tilesFill { 0 };
    uint32_t m_tile { 0 }; // the tile being decoded
    uint32_t m_tileDone { 0 }; // its bytes handed to the interpreter
    bool m_headerParsed { false };
    bool m_imageOpen { false }; // the interpreter holds the image
    bool m_ending { false }; // the finish has begun reading the trailing table
};

} // namespace raster
