#pragma once
#include "codec/HwSwDecompressor.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace qz {

// A line's changing elements (the runs' ends), in storage of 3,600 entries that grows by 3,600
// when full. A growth refused drops the entry and is kept until the list is cleared.
class RunListBuffer {
public:
    static constexpr size_t kStep = 3600;
    RunListBuffer();
    ~RunListBuffer() { delete[] m_data; }
    RunListBuffer(const RunListBuffer&) = delete;
    RunListBuffer& operator=(const RunListBuffer&) = delete;

    bool allocated() const { return m_data != nullptr; }
    void release();
    size_t capacity() const { return m_capacity; }
    void clear()
    {
        m_size = 0;
        m_failed = false;
    }
    void push_back(uint32_t v)
    {
        if (m_size == m_capacity && !grow()) [[unlikely]] {
            m_failed = true;
            return;
        }
        m_data[m_size++] = v;
    }
    void assign(size_t n, uint32_t v)
    {
        clear();
        for (size_t i = 0; i < n; ++i)
            push_back(v);
    }
    bool failed() const { return m_failed; }
    bool empty() const { return m_size == 0; }
    size_t size() const { return m_size; }
    uint32_t back() const { return m_data[m_size - 1]; }
    const uint32_t* data() const { return m_data; }
    void swap(RunListBuffer& other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_size, other.m_size);
        std::swap(m_capacity, other.m_capacity);
        std::swap(m_failed, other.m_failed);
    }

private:
    bool grow();

    uint32_t* m_data { nullptr };
    size_t m_size { 0 };
    size_t m_capacity { 0 };
    bool m_failed { false };
};

// Bit-level decoding of T.4/T.6 data. Input pieces are appended to a backlog; a line is decoded
// only when its bits are all there, otherwise the engine rewinds to the line start and waits, so
// input may be split anywhere.
class CcittDecoder : public HwSwDecompressor {
public:
    // Both run lists allocated; when either is refused, "ERROR: malloc failed for runListBuffer1
    // or runListBuffer2" goes to standard output, both are freed and every decode reports fatal.
    CcittDecoder();
    uint32_t setInput(const uint8_t* data, uint32_t length) override;
    // Whole bytes of the input taken that no code has read yet (the decoder keeps what it was
    // given until its codes are read).
    uint32_t unreadBytes() const
    {
        return static_cast<uint32_t>(std::min<size_t>((m_backlog.size() * 8 - m_bitPos) / 8, 0xFFFFFFFFu));
    }

protected:
    // Results of the line decoders: 1 complete, 0 input ran out, 2 EOL met (not consumed), 3 zero
    // bits that are no code, -1 invalid code, -2 invalid mode, -3 extension other than
    // uncompressed mode, -5 runs beyond the width, -6 a run list that could not grow.
    int findEol(); // 1 found (consumed), 0 ran out, -1 coded data first
    int findEolTag(int& tag);
    int decode1DLine();
    int decode2DLine();
    // Uncompressed mode inside a two-dimensional line, entered at a0 with the colour black.
    int decodeUncompressed(int64_t& a0, bool& black);
    // Paints the current line into the output and makes it the reference line.
    void emitLine();
    void resetLines();
    void resetBits();

    // The bits of the backlog.
    size_t bitsLeft() const { return m_backlog.size() * 8 - m_bitPos; }
    // The next n bits (1 to 32), most significant first; bits past the backlog read as zero.
    uint32_t peek(uint32_t n) const
    {
        const size_t byte = m_bitPos / 8;
        uint64_t v;
        if (byte + 8 <= m_backlog.size()) {
            std::memcpy(&v, m_backlog.data() + byte, sizeof v);
            v = __builtin_bswap64(v);
        } else {
            v = tailWord(byte);
        }
        return static_cast<uint32_t>((v << (m_bitPos % 8)) >> (64 - n));
    }
    void skip(uint32_t n) { m_bitPos += n; }
    // Drops bytes already decoded; input used up is set when nothing whole is left to decode.
    void compact();
    uint32_t width() const { return m_image ? m_image->lineWidthBits : 0; }
    void takeInput();
    uint64_t tailWord(size_t byte) const;
    // Counts the EOLs of a closing RTC up to needed: 1 complete, 0 input ran out, -1 other data.
    int countEols(int& count, int needed, bool tagged);
    // Ends a call that decoded what it could: output full, or more input wanted.
    uint32_t waitOrFull();
    // Without run lists: fatal, true.
    bool noRunLists()
    {
        if (m_ref.allocated() && m_cur.allocated())
            return false;
        m_status |= kFatal;
        return true;
    }
    // The status bit of a failed line: fatal for a run list that could not grow, else data error.
    static uint32_t failureBit(int r) { return r == -6 ? kFatal : kDataError; }

    // The backlog's bits from a position on, the next ones at the top of a 64-bit word that is
    // reloaded from the backlog (never read past it) once fewer than 32 of its bits are left.
    class BitWindow {
    public:
        BitWindow(const std::vector<uint8_t>& data, size_t bitPos)
            : m_data(data.data()), m_size(data.size()), m_pos(bitPos)
        {
            load();
        }
        // The next n bits (1 to 32); bits past the backlog read as zero.
        uint32_t peek(uint32_t n) const { return static_cast<uint32_t>(m_word >> (64 - n)); }
        void skip(uint32_t n)
        {
            m_word <<= n;
            m_pos += n;
            m_fresh -= n;
            if (m_fresh < 32)
                load();
        }
        size_t position() const { return m_pos; }
        size_t left() const { return m_size * 8 - m_pos; }

    private:
        void load();

        const uint8_t* m_data;
        size_t m_size;
        size_t m_pos;
        uint64_t m_word { 0 };
        uint32_t m_fresh { 0 }; // bits of m_word still to be used
    };

    int decodeRun(BitWindow& bits, bool black, uint32_t& run);

    std::vector<uint8_t> m_backlog;
    size_t m_bitPos { 0 };
    RunListBuffer m_ref; // runListBuffer1 and runListBuffer2, swapped line by line
    RunListBuffer m_cur;
};

class SW_CcittG31d : public CcittDecoder {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;

private:
    void resetState();
    bool m_expectEol { true };
    int m_eolCount { 0 };
};

class SW_CcittG32d : public CcittDecoder {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;

private:
    void resetState();
    // The first line of a strip is coded against a white line of the width bound by then.
    bool m_firstLine { true };
    bool m_expectEol { true };
    int m_tag { 1 };
    bool m_inRtc { false };
    int m_eolCount { 0 };
};

class SW_CcittG4 : public CcittDecoder {
public:
    uint32_t resetCodec() override;
    uint32_t startBlock(int32_t blockBytes, int32_t blockLines) override;
    uint32_t decode() override;

private:
    void resetState();
    bool m_firstLine { true };
    bool m_inEofb { false };
};

// Modified Huffman rows, each starting at a byte boundary (TIFF compression 2).
class SW_TiffRle : public CcittDecoder {
public:
    uint32_t resetCodec() override;
    uint32_t decode() override;
    uint32_t startBlock(int32_t blockBytes, int32_t blockLines) override;

private:
    void finishCutRow();
    bool m_counted { false }; // the block's byte count is known
};

} // namespace qz
