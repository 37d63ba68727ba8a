#pragma once
#include "codec/Decompressor.h"
#include "codec/HwSwDecompressor.h"

#include <cstddef>
#include <memory>

class QuorbAutomate;

namespace qz {

class CodecHolder;

// LZW as TIFF and PDF define it (9-12 bit codes, most significant bit first, Clear 256, EOI 257,
// first free code 258, EarlyChange), rows of row size bytes, each followed by the row padding in
// zero bytes and undone with the TIFF predictor 2 when asked. Everything lives in the caller's
// work memory: the input area (a row and 2 bytes), the suffix table, the decoding stack and the
// prefix table (row size + 16,389 bytes), then each code's head entry and first byte and the
// window the codes are decoded into (kFastWork bytes more). The input is read in portions of one
// row.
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
    // Per code, read together: its string's first eight bytes (fewer for a shorter string, first
    // byte lowest); where the string was last written (in bytes decoded) above its length; the
    // factor that puts a byte after the head (0 from eight bytes on). Clear and End of
    // Information have the length kControl, past any output.
    struct Entry {
        uint64_t head;
        uint64_t atLength;
        uint64_t append;
    };
    static constexpr uint32_t kEntries = 4098; // 258 .. 4096 made, the first byte of one more
    static constexpr uint32_t kWindow = 65536, kHistory = 16384;
    // The tables behind the input area, on an 8-byte boundary: all of them at fixed distances
    // from one address, which the decoding loop keeps in a register.
    struct Tables {
        uint8_t suffix[4096];
        uint8_t stack[4096];
        uint16_t prefix[4096];
        Entry entry[kEntries];
        uint8_t first[kEntries]; // each code's first byte, the next code's too
        uint8_t window[kWindow + 16]; // and 16 bytes of room for copies past its end
    };
    // Beyond the input area (a row and 2 bytes), the 16,384 bytes of suffixes, stack and
    // prefixes and 3 for an alignment: the entries, first bytes, window and up to 7 bytes to
    // put the tables on their boundary.
    static constexpr uint32_t kFastWork = 2 + 7 + sizeof(Tables) - kExtraWork;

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
    enum Step : uint32_t { kNeedInput = 2, kFull = 8, kEnd = 0x20, kWidthChange = 0x10000, kPastTable = 0x20000 };
    struct Cursor;
    void clearTable();
    // Decodes into the window and copies what it gives to out.
    uint32_t decodeChunk(
        const uint8_t* in, uint32_t inLength, uint8_t* out, uint32_t outLength, uint32_t& consumed, uint32_t& made);
    // Codes of width kWidth, until the width changes or decoding stops.
    template <uint32_t kWidth, uint32_t kEarlyChange>
    uint32_t decodeCodes(Cursor& s);
    // Writes what fits of the string left on the stack.
    void emit(uint8_t*& out, uint8_t* outEnd);

    Tables* m_tables { nullptr };
    uint32_t m_available { 0 };
    uint8_t* m_read { nullptr };
    uint32_t m_acc { 0 }; // the bit buffer: m_accBits unread bits, lowest
    uint32_t m_accBits { 0 };
    uint32_t m_width { 9 };
    // After a Clear the first code's entry goes to 257 (End of Information's, whose length
    // stays past any output), so that code needs no path of its own.
    uint32_t m_next { 257 };
    int32_t m_previous { -1 }; // -1 after a Clear
    bool m_endOfInformation { false };
    bool m_formatError { false };
    uint32_t m_stackCount { 0 }; // bytes of a string left on the stack, next on top
    uint64_t m_windowBase { 0 }; // bytes decoded before the window's first
    uint32_t m_fill { 0 }; // bytes of the window written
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
    void releaseWork();
    void bindDecodeBuffer();

    uint32_t m_type { 1 };
    LZWParams m_params;
    uint32_t m_outputLength { 0 };
    uint32_t m_workSize { 0 };
    void* m_workBlock { nullptr };
    std::unique_ptr<MemoryStreamBuffer> m_piece;
    std::unique_ptr<std::istream> m_stream;
    bool m_active { false };
    std::unique_ptr<CodecHolder> m_holder;
    QuorbAutomate* m_automate { nullptr };
};

} // namespace qz
