#pragma once
#include "codec/Compressor.h"

#include <memory>

namespace qz {

// Shared parts of the CCITT coders: the bit output, run coding and two-dimensional coding.
class CcittCompressorBase : public Compressor {
protected:
    struct BitState {
        uint64_t acc { 0 }; // pending bits, right-aligned (bits above count are stale)
        uint32_t count { 0 };
    };

    // Appends length bits (at most 32, no bits set above length).
    void putBits(uint32_t bits, uint32_t length)
    {
        m_bits.acc = (m_bits.acc << length) | bits;
        m_bits.count += length;
        if (m_bits.count >= 32)
            storeWord();
    }
    // Zero bits up to the next byte boundary.
    void padToByte();
    void putEol() { putBits(0x001, 12); }
    // Codes the current line against the reference line (both as changing elements ending with
    // sentinels equal to the width: two on the current line, six on the reference line).
    void code2D(const uint32_t* ref, const uint32_t* cur);
    // Codes the line's runs, scanned from its bits.
    void code1D(const uint8_t* line);
    // Writes the whole bytes collected; on failure restores the bit state saved at the line start.
    bool flushLine(std::ostream& out, const BitState& saved);
    bool flushAll(std::ostream& out);
    // Bytes of memory for one input line and one worst-case coded line, and for two-dimensional
    // coding the changes of the reference and the current line (0xFFFFFFFF past 32 bits).
    static uint32_t layoutSize(uint32_t width, bool twoDimensional);
    // Lays those out in memory of layoutSize bytes (any alignment; not owned) and clears the bit
    // state.
    void layOut(uint8_t* memory, bool twoDimensional);
    // Bits coded since the last line was written.
    uint64_t pendingBits() const { return uint64_t(m_filled) * 8 + m_bits.count; }

    uint32_t width() const { return m_geometry.bitsPerLine; }

    uint8_t* m_line { nullptr };
    BitState m_bits;
    uint32_t* m_ref { nullptr }; // changing elements, sentinel-ended, changesRoom(width) entries
    uint32_t* m_cur { nullptr };

private:
    class LineBits;
    class StreamBits;
    void storeWord();
    // Moves the whole bytes of the accumulator to the coded bytes.
    void drainBytes();

    uint8_t* m_bytes { nullptr }; // coded bytes of the current line, m_filled of them used
    size_t m_filled { 0 };
};

// Modified Huffman, each line padded to a byte (TIFF compression 2).
class CCITTRLECompressor : public CcittCompressorBase {
public:
    int finish(std::ostream* out) override;
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    uint32_t workMemorySize(const CompressorParams& params, const LineGeometry& geometry) override;
    int start() override;
    int checkParams(const CompressorParams& params, const LineGeometry& geometry) override;
};

// Group 3: one-dimensional (K < 2) or K-line groups of one 1D and K - 1 2D lines, each with EOL.
class CCITTG3Compressor : public CcittCompressorBase {
public:
    int finish(std::ostream* out) override;
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    uint32_t workMemorySize(const CompressorParams& params, const LineGeometry& geometry) override;
    int start() override;
    int checkParams(const CompressorParams& params, const LineGeometry& geometry) override;

private:
    uint32_t k() const { return m_params.word[0]; }
    uint32_t alignment() const { return m_params.word[1] & 0xFF; }

    bool m_started { false };
    bool m_headerWritten { false };
    uint32_t m_lineIndex { 0 };
};

// Group 4: two-dimensional against the previous line, EOFB at the end.
class CCITTG4Compressor : public CcittCompressorBase {
public:
    int finish(std::ostream* out) override;
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    int initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry) override;
    // Own buffers: nothing to lay out in given work memory.
    int init(const CompressorParams&, const LineGeometry&, uint32_t& workSize) override
    {
        workSize = 0;
        return 0;
    }

private:
    std::unique_ptr<uint8_t[]> m_memory;
    bool m_ready { false };
};

} // namespace qz
