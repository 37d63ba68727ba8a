#pragma once
// Owner of at most one line codec: a compressor of the family, or an LZW decoder; and of the
// decompressor a compression code chooses, switched in the middle of a stream.
#include "codec/Compressor.h"
#include "codec/HwSwDecompressor.h"
#include "codec/LZWDecompressor.h"
#include "codec/RGBDeltaRowDecompressor.h"

#include <memory>

namespace qz {

class CodecHolder {
public:
    CodecHolder() = default;
    // A holder of the decompressor of a compression code (create).
    explicit CodecHolder(int code);
    CodecHolder(const CodecHolder&) = delete;
    CodecHolder& operator=(const CodecHolder&) = delete;
    ~CodecHolder();
    void release();

    // The decompressor of a compression code: 0 uncompressed, 1 TIFF run length, 2 RTL run
    // length, 3 PackBits, 4 seed row, 5 to 7 group 3 1-D, group 3 2-D and group 4, 9 LZW rows
    // (its parameters through setParameters); none for 8 and other codes, or when the memory is
    // refused. The code is kept either way.
    void create(int code);
    // Another code in the middle of a stream: the new decompressor goes on from the output, the
    // lines, the input and the positions the old one reached. Answers the decompressor's status
    // (0 without one); the same code changes nothing.
    uint32_t switchCode(int code);
    // One run of the decompressor; consumed grows by the input bytes it used. Its status, or
    // kDataError without a decompressor.
    uint32_t decode();
    HwSwDecompressor* decompressor() const { return m_decompressor.get(); }
    int code() const { return m_code; }
    // 64-bit: a stream may pass 2 GB.
    int64_t consumed() const { return m_consumed; }
    // The pointer kept for the code-9 decompressor (null until given).
    void setParameter(const void* parameter) { m_parameter = parameter; }
    const void* parameter() const { return m_parameter; }
    // Codecs with their own buffers (3, 4, 7); results as listed for the family, 5 for a missing
    // geometry or a work-memory codec, 4 for Halvark (10), 0 for LZW (8) and unknown codes.
    int createOwnBuffers(int type, const CompressorParams* params, const LineGeometry* geometry);
    // Codecs in caller memory (2, 5, 6, 8, 9): the result of Compressor::init with the size.
    int createWithWorkMemory(
        int type, const CompressorParams* params, const LineGeometry* geometry, uint32_t& workSize);
    int setWorkMemory(void* memory, uint32_t size);
    int compress(std::istream* in, std::ostream* out, uint32_t lines);
    int finish(std::ostream* out);

    // LZW decompressor (LZWRawDataDecompressor without padding and predictor, else
    // LZWDecompressor), configured: 0 with its work size, 64 for a type other than 1, 16 when it
    // cannot be created, 32 for parameters it refuses (none kept then).
    uint32_t createLZWDecoder(
        uint32_t rowSize, uint16_t rowPadding, int type, const LZWParams& params, uint32_t& workSize);
    Decompressor* decoder() { return m_decoder.get(); }
    // The held decompressor's output area (Decompressor::setOutput); 16 when none is held.
    uint32_t setDecodeBuffer(uint8_t* buffer, uint32_t length);
    // Decompressor::decodeStream of the held LZW decompressor: 128 when none is held, 64 for
    // another kind.
    uint32_t decodeLines(std::istream& in, uint32_t blockBytes, uint32_t& consumed, uint32_t& produced);

    // RGB delta-row decoder: 64 for a type other than 2, 16 without memory, else its configure
    // result with the work size.
    uint32_t createRGBDeltaRowDecoder(uint32_t width, uint32_t padding, int type, uint32_t& workSize);
    // 16 without a decompressor or for a block below its work size; else its start.
    uint32_t setDecodeWorkMemory(uint8_t* block, uint32_t size);
    uint32_t setDecodeOutput(uint8_t* buffer, uint32_t length);
    // 128 when empty, 64 for another kind of codec.
    uint32_t decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced);
    uint32_t finishDecoding(uint32_t& produced);

    bool empty() const { return !m_compressor && !m_decoder && !m_rgb; }

private:
    std::unique_ptr<Compressor> m_compressor;
    std::unique_ptr<Decompressor> m_decoder;
    std::unique_ptr<RGBDeltaRowDecompressor> m_rgb;
    uint32_t m_rgbWorkSize { 0 };
    std::unique_ptr<HwSwDecompressor> m_decompressor;
    const void* m_parameter { nullptr };
    int64_t m_consumed { 0 };
    int m_code { 8 };
};

} // namespace qz
