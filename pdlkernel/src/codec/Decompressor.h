#pragma once
// Base of the decompressors that decode into an output buffer the caller supplies and recycles,
// in work memory the caller gives: LZW (kind 1) and the 24-bit colour delta row (kind 2).
// Results: 0 success, 1 stream read failure, 2 input used up, 4 format error, 8 output buffer
// full, 16 no memory or work memory too small, 32 bad argument, 64 not supported here.
#include <cstdint>
#include <iosfwd>
#include <streambuf>

namespace qz {

struct LZWParams {
    uint32_t predictor { 1 };
    uint32_t colors { 1 };
    uint32_t bitsPerComponent { 1 };
    uint32_t earlyChange { 1 };
};

// A read-only stream over bytes in memory, which can be moved over other bytes.
class MemoryStreamBuffer : public std::streambuf {
public:
    MemoryStreamBuffer(const uint8_t* data, uint32_t length) { over(data, length); }
    void over(const uint8_t* data, uint32_t length)
    {
        char* p = const_cast<char*>(reinterpret_cast<const char*>(data));
        setg(p, p, p + length);
    }
};

class Decompressor {
public:
    enum Result : uint32_t {
        kOk = 0,
        kReadFailed = 1,
        kInputUsedUp = 2,
        kFormatError = 4,
        kOutputFull = 8,
        kNoMemory = 16,
        kBadArgument = 32,
        kNotSupported = 64,
    };
    enum Kind : uint32_t { kLZW = 1, kRGBDeltaRow = 2 };

    virtual ~Decompressor() = default;
    // Decodes what the buffered input still gives; produced: bytes in the current output buffer.
    virtual uint32_t finish(uint32_t& produced) = 0;
    // One piece of input held in memory (64 and both counts 0 where not supported).
    virtual uint32_t decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced);
    // Input read from a stream, blockBytes of it belonging to the current block (64 and both
    // counts 0 where not supported).
    virtual uint32_t decodeStream(std::istream& in, uint32_t blockBytes, uint32_t& consumed, uint32_t& produced);
    // 32 for a null buffer or, with a row size set, a length below one row and its padding.
    virtual uint32_t setOutput(uint8_t* buffer, uint32_t length);
    virtual uint32_t getWorkSize() = 0;
    // Lays the decompressor out in the work memory stored and resets it.
    virtual uint32_t start() = 0;
    // 1 when the parameters (null: none given) are supported.
    virtual uint32_t acceptParameters(const LZWParams* params) = 0;

    // Stores row size and padding, asks acceptParameters (refused: 32), copies the parameters
    // when given; 0 with the work size.
    uint32_t configure(uint32_t rowSize, uint16_t rowPadding, const LZWParams* params, uint32_t& workSize);
    // The caller's work memory (not owned): 16 when below the work size, else start.
    uint32_t setWorkMemory(uint8_t* memory, uint32_t size);

    uint32_t kind() const { return m_kind; }
    uint32_t workSize() const { return m_workSize; }

protected:
    explicit Decompressor(uint32_t kind) : m_kind(kind) { }

    uint32_t m_kind;
    uint32_t m_portion { 0 }; // bytes read from a stream at a time
    uint32_t m_workSize { 0 };
    LZWParams m_params;
    uint32_t m_outputLength { 0 };
    uint16_t m_rowPadding { 0 };
    uint8_t* m_input { nullptr };
    uint8_t* m_work { nullptr };
    uint8_t* m_output { nullptr };
    uint32_t m_rowSize { 0 };
};

} // namespace qz
