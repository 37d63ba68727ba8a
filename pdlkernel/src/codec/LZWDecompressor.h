#pragma once
#include "codec/HwSwDecompressor.h"

#include <cstddef>
#include <memory>

namespace qz {

class CodecHolder;

struct LZWParams {
    uint32_t predictor { 1 };
    uint32_t colors { 1 };
    uint32_t bitsPerComponent { 1 };
    uint32_t earlyChange { 1 };
};

// LZW as TIFF and PDF define it (9-12 bit codes, Clear 256, EOI 257), resumable at any byte of
// input and any byte of output. The table lives in the object; nothing is allocated while decoding.
class LZWDecoder {
public:
    enum Result : uint32_t { kOk = 0, kNeedInput = 2, kFormatError = 4, kOutputFull = 8, kEnd = 0x20 };

    // 0, or 32 for parameters it does not take.
    uint32_t configure(uint32_t rowSize, const LZWParams& params);
    void start();
    // Decodes from the input into out; consumed and produced report the bytes taken and written.
    uint32_t decode(const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed,
        size_t& produced);
    bool ended() const { return m_end; }

private:
    void clearTable();
    // Counts the bytes a call produced into rows; with predictor 2 each row completed (ending
    // before out) is undone.
    void undoRows(uint8_t* out, size_t produced);
    // decode within one window of output.
    uint32_t decodeChunk(
        const uint8_t* in, size_t inLength, uint8_t* out, size_t outLength, size_t& consumed, size_t& produced);
    // Writes what fits of the held string.
    void emit(uint8_t*& out, uint8_t* outEnd);
    // decodeChunk's state while codes are read.
    struct Cursor;
    // Codes of width kWidth, until the width changes or decoding stops.
    template <uint32_t kWidth, uint32_t kEarlyChange>
    uint32_t decodeCodes(Cursor& s);

    static constexpr uint32_t kTableSize = 4098;
    static constexpr size_t kWindow = 65536, kHistory = 16384;
    LZWParams m_params;
    uint32_t m_rowSize { 0 };
    uint32_t m_rowFill { 0 };
    uint16_t m_prefix[kTableSize] {};
    uint8_t m_suffix[kTableSize] {};
    // Per code, read together: its string's first eight bytes (fewer for a shorter string, first
    // byte lowest); where the string was last written (in bytes produced) above its length; the
    // factor that puts a byte after the head (0 from eight bytes on). Clear and End of
    // Information have the length kControl, past any output.
    struct Entry {
        uint64_t head;
        uint64_t atLength;
        uint64_t append;
    };
    static constexpr uint32_t kLengthBits = 20, kControl = 1u << 19;
    static uint32_t lengthOf(const Entry& e) { return static_cast<uint32_t>(e.atLength & ((1u << kLengthBits) - 1)); }
    static uint64_t atOf(const Entry& e) { return e.atLength >> kLengthBits; }
    Entry m_entry[kTableSize] {};
    // Each code's first byte, the next code's too: the string of a code not yet in the table
    // begins with the previous string's first byte.
    uint8_t m_first[kTableSize] {};
    uint8_t m_stack[kTableSize] {};
    uint32_t m_stackCount { 0 }; // bytes of a string still to write, top of stack first
    uint32_t m_acc { 0 };
    uint32_t m_accBits { 0 };
    uint32_t m_width { 9 };
    // After a Clear the first code's entry goes to 257 (End of Information's, whose length
    // stays past any output), so that code needs no path of its own.
    uint32_t m_next { 257 };
    int32_t m_previous { -1 }; // -1 after a Clear
    uint64_t m_windowBase { 0 }; // bytes produced before the window's first
    size_t m_fill { 0 }; // bytes of the window written
    uint8_t m_window[kWindow + 16] {}; // output decoded here first, with room for copies past its end
    bool m_end { false };
};

// Decompression code 9: LZW rows into the bound image, predictor undone row by row. The decoder
// is held by a codec holder, made anew for each block.
class SW_ImageDecompressor : public HwSwDecompressor {
public:
    SW_ImageDecompressor();
    ~SW_ImageDecompressor() override;
    uint32_t reset() override;
    uint32_t startBlock(int32_t blockBytes, int32_t blockLines) override;
    uint32_t setParameters(uint32_t predictor, uint32_t colors, uint32_t bitsPerComponent,
        uint32_t earlyChange) override;
    uint32_t decode() override;

private:
    LZWParams m_params;
    std::unique_ptr<CodecHolder> m_holder;
    bool m_active { false };
};

} // namespace qz
