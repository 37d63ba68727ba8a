#pragma once
#include "codec/Decompressor.h"
#include "codec/HwSwDecompressor.h"

#include <cstddef>
#include <memory>
#include <streambuf>

class QuorbAutomate;

namespace qz {

class CodecHolder;

// LZW as TIFF and PDF define it (9-12 bit codes, most significant bit first, Clear 256, EOI 257,
// first free code 258, EarlyChange), rows of row size bytes, each followed by the row padding in
// zero bytes and undone with the TIFF predictor 2 when asked. Everything lives in the caller's
// work memory (row size + 16,389 bytes: the input area, the suffix table, the decoding stack and
// the prefix table); the input is read in portions of one row.
class LZWDecompressor : public Decompressor {
public:
    LZWDecompressor() : Decompressor(kLZW) { }

    uint32_t finish(uint32_t& produced) override;
    uint32_t decodeStream(std::istream& in, uint32_t blockBytes, uint32_t& consumed, uint32_t& produced) override;
    uint32_t setOutput(uint8_t* buffer, uint32_t length) override;
    uint32_t getWorkSize() override;
    uint32_t start() override;
    uint32_t acceptParameters(const LZWParams* params) override;

    static constexpr uint32_t kExtraWork = 16389;

protected:
    // Decodes at most m_wanted bytes to the output pointer: 0 end of information, 2 input awaited
    // (10 when the wanted bytes ran out too), 4 format error, 8 wanted bytes exhausted.
    uint32_t decodeBytes();
    // One output pass's decoding as far as the buffered input goes (rows, or raw).
    virtual uint32_t decodeOutput();
    uint32_t produced() const { return m_outputLength - m_remaining; }

    uint32_t m_remaining { 0 }; // output bytes of the current buffer still to come
    uint8_t* m_outPtr { nullptr };
    uint32_t m_wanted { 0 }; // bytes still to produce for the current row (raw: the pass)

private:
    // The next code of the current width from the input area (at least 2 bytes available).
    uint32_t readCode();
    // Fewer than 2 bytes left: the unread byte goes to the start of the input area.
    void keepUnread();
    void clearTable();
    void nextThreshold() { m_threshold = (1u << m_width) - (m_params.earlyChange ? 2 : 1); }

    uint8_t* m_suffix { nullptr };
    uint8_t* m_stack { nullptr };
    uint16_t* m_prefix { nullptr };
    uint32_t m_available { 0 };
    uint8_t* m_read { nullptr };
    uint32_t m_bitByte { 0 }; // the last byte read, m_bitCount of its low bits unread
    uint32_t m_bitCount { 0 };
    uint32_t m_width { 9 };
    uint32_t m_next { 258 };
    int32_t m_code { -1 }; // read ahead, -1 none
    int32_t m_previous { -1 };
    uint8_t m_firstByte { 0 }; // of the previous string
    uint32_t m_threshold { 510 };
    bool m_endOfInformation { false };
    uint32_t m_stackCount { 0 }; // bytes of a string left on the stack, next on top
    bool m_firstCall { true };
    uint32_t m_blockRead { 0 }; // stream bytes read of the current block
    void (*m_predictor)(uint8_t*, uint32_t, uint32_t, uint32_t) { nullptr };
};

// The same codes without rows: every pass fills the whole output buffer (no padding, no
// predictor).
class LZWRawDataDecompressor : public LZWDecompressor {
protected:
    uint32_t decodeOutput() override;
};

// Decompression code 9: the LZW decompressor held by a codec holder adapted to the line
// protocol. Its work memory is taken from the front-end's automate for each block (from the heap
// without an automate) and given back once the decompressor has finished or failed.
class SW_ImageDecompressor : public HwSwDecompressor {
public:
    SW_ImageDecompressor();
    ~SW_ImageDecompressor() override;
    uint32_t reset() override;
    uint32_t startBlock(int32_t blockBytes, int32_t blockLines) override;
    uint32_t setInput(const uint8_t* data, uint32_t length) override;
    uint32_t setOutput(ImageDescriptor* image, uint32_t lines) override;
    uint32_t setParameters(
        uint32_t predictor, uint32_t colors, uint32_t bitsPerComponent, uint32_t earlyChange) override;
    uint32_t decode() override;

    // The automate whose memory the work blocks come from (not owned; null: the heap).
    void setAutomate(QuorbAutomate* automate) { m_automate = automate; }
    uint32_t workSize() const { return m_workSize; }
    const void* workBlock() const { return m_workBlock; }

private:
    // A read-only stream over one input piece.
    class PieceBuffer : public std::streambuf {
    public:
        PieceBuffer(const uint8_t* data, uint32_t length)
        {
            char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
            setg(p, p, p + length);
        }
    };
    void releaseWork();
    void bindDecodeBuffer();

    uint32_t m_type { 1 };
    LZWParams m_params;
    uint32_t m_outputLength { 0 };
    uint32_t m_workSize { 0 };
    void* m_workBlock { nullptr };
    std::unique_ptr<PieceBuffer> m_piece;
    std::unique_ptr<std::istream> m_stream;
    bool m_active { false };
    std::unique_ptr<CodecHolder> m_holder;
    QuorbAutomate* m_automate { nullptr };
};

} // namespace qz
