#pragma once
// Random access by byte offset over a front-end's sequential input. Offsets count from the
// stream's origin (the first byte of the current file in the section); bytes already read are kept
// in blocks of at most 8192 bytes until they are released.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "frontend/QuorbAutomate.h"

namespace raster {

class ByteStream {
public:
    enum Flag : uint32_t {
        kGone = 0x1,          // the offset lies before the bytes still held
        kAllocFailed = 0x10,  // a block could not be allocated
        kEnd = 0x100,         // the input has ended before the offset
        kUnreported = 0x10000 // an allocation failure not yet reported
    };
    static constexpr uint32_t kLookAhead = 32;
    // A flag beside those: memory ran out again, and the bytes held were dropped so that reading
    // goes on (until the origin moves).
    static constexpr uint32_t kDropping = 0x20;

    virtual ~ByteStream() = default;

    // The bytes held at the offset: data and the contiguous count there (at least 1). False when
    // they are not available: flags say why (none of them: not arrived yet).
    virtual bool getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length) = 0;
    // n (at most 32) contiguous bytes at the offset: in place when one block holds them, else
    // joined in the look-ahead area. Null when they are not available.
    const uint8_t* readBytes(uint64_t offset, uint32_t n);
    // The offset becomes 0; every byte before it is dropped.
    virtual bool setOrigin(uint64_t offset) = 0;
    // Blocks that end at or before the offset are released.
    virtual void releaseBefore(uint64_t offset) = 0;
    // Drops every byte held and every byte the input still has for now.
    virtual void discardInput() = 0;

    uint32_t flags() const { return m_flags; }
    void clearFlags(uint32_t f) { m_flags &= ~f; }
    // Bytes held in blocks, and the most ever held.
    virtual size_t heldBytes() const { return 0; }
    virtual size_t peakBytes() const { return 0; }
    // Above this many held bytes, readers release what lies behind them.
    size_t keepLimit() const { return m_keepLimit; }
    void setKeepLimit(size_t bytes) { m_keepLimit = bytes; }
    // 1 once, when an allocation failure is pending and not yet reported.
    int takeUnreported()
    {
        if (!(m_flags & kUnreported))
            return 0;
        m_flags &= ~kUnreported;
        return 1;
    }

protected:
    uint32_t m_flags { 0 };
    size_t m_keepLimit { size_t(4) << 20 };

private:
    uint8_t m_lookAhead[kLookAhead] {};
};

// Over an input stream that only moves forward: the bytes read are kept in 8192-byte blocks.
class MemoryByteStream final : public ByteStream {
public:
    static constexpr uint32_t kBlockBytes = 8192;
    using Allocate = void* (*)(void* user, size_t bytes);
    using Release = void (*)(void* user, void* block);

    // Null functions use the heap.
    explicit MemoryByteStream(QzInputStream& input, Allocate allocate = nullptr, Release release = nullptr,
        void* user = nullptr);
    ~MemoryByteStream() override;
    MemoryByteStream(const MemoryByteStream&) = delete;
    MemoryByteStream& operator=(const MemoryByteStream&) = delete;

    bool getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length) override;
    bool setOrigin(uint64_t offset) override;
    void releaseBefore(uint64_t offset) override;
    void discardInput() override;

    size_t heldBytes() const override;
    size_t peakBytes() const override { return m_peak; }

private:
    struct Block {
        uint64_t start; // absolute position of its first byte
        uint32_t length;
        uint8_t* data;
    };
    // Reads from the input until the held bytes reach the absolute position: false when the input
    // has no more for now, has ended, or a block failed.
    bool fillTo(uint64_t absolute);
    // A block for the bytes after those read. The first failure is reported (kUnreported) and
    // reading stops; once it has been, a further failure drops every block held (kDropping, the
    // bytes before become gone) and asks once more.
    void* newBlock();
    void releaseBlock(Block& b);

    QzInputStream& m_input;
    Allocate m_allocate;
    Release m_release;
    void* m_user;
    std::vector<Block> m_blocks;
    uint64_t m_origin { 0 };    // absolute position of offset 0
    uint64_t m_heldFrom { 0 };  // absolute position of the first byte still held
    uint64_t m_read { 0 };      // absolute position just past the last byte read from the input
    size_t m_held { 0 };
    size_t m_peak { 0 };
};

// Over a section the host can seek: each block is the input's window at the offset, so nothing is
// kept; the input is sought there. Offsets count from a base file position, which follows the
// seeks others make through the input.
class FileByteStream final : public ByteStream, private QzSeekableInputStream::SeekListener {
public:
    // Offset 0 is the input's position now.
    explicit FileByteStream(QzSeekableInputStream& input);
    ~FileByteStream() override;
    FileByteStream(const FileByteStream&) = delete;
    FileByteStream& operator=(const FileByteStream&) = delete;

    // The block is valid until the next call that reads or seeks the input.
    bool getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length) override;
    bool setOrigin(uint64_t offset) override;
    void releaseBefore(uint64_t) override { }
    // Moves to the end of the section.
    void discardInput() override;
    // The file position of offset 0.
    int64_t base() const { return m_base; }

private:
    void onInputSeek(int64_t offset, bool relative) override;

    QzSeekableInputStream& m_input;
    int64_t m_base;
    bool m_ownSeek { false };
};

// Over bytes in memory (tests, fuzzing): everything is there from the start.
class BufferByteStream final : public ByteStream {
public:
    BufferByteStream(const uint8_t* data, size_t size) : m_data(data), m_size(size) { }
    bool getBlock(uint64_t offset, const uint8_t*& data, uint32_t& length) override;
    bool setOrigin(uint64_t offset) override;
    void releaseBefore(uint64_t) override { }
    void discardInput() override { m_origin = m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    uint64_t m_origin { 0 };
};

} // namespace raster
