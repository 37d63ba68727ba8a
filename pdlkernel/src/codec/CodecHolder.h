#pragma once
// Owner of at most one line codec: a compressor of the family, or an LZW decoder.
#include "codec/Compressor.h"
#include "codec/LZWDecompressor.h"
#include "codec/RGBDeltaRowDecompressor.h"

#include <memory>

namespace qz {

class CodecHolder {
public:
    void release();
    // Codecs with their own buffers (3, 4, 7); results as listed for the family, 5 for a missing
    // geometry or a work-memory codec, 4 for Halvark (10), 0 for LZW (8) and unknown codes.
    int createOwnBuffers(int type, const CompressorParams* params, const LineGeometry* geometry);
    // Codecs in caller memory (2, 5, 6, 8, 9): the result of Compressor::init with the size.
    int createWithWorkMemory(int type, const CompressorParams* params, const LineGeometry* geometry,
        uint32_t& workSize);
    int setWorkMemory(void* memory, uint32_t size);
    int compress(std::istream* in, std::ostream* out, uint32_t lines);
    int finish(std::ostream* out);

    // LZW decoder: 64 for a type other than 1, else the decoder's configure result (0 or 32).
    uint32_t createLZWDecoder(uint32_t bytesPerLine, uint16_t variant, int type, const LZWParams& params);
    LZWDecoder* decoder() { return m_decoder.get(); }

    // RGB delta-row decoder: 64 for a type other than 2, 16 without memory, else its configure
    // result with the work size.
    uint32_t createRGBDeltaRowDecoder(uint32_t width, uint32_t padding, int type, uint32_t& workSize);
    // 16 without a decoder or for a block below its work size; else the decoder's start.
    uint32_t setDecodeWorkMemory(uint8_t* block, uint32_t size);
    uint32_t setDecodeOutput(uint8_t* buffer, uint32_t length);
    // 128 when empty, 64 for another kind of codec.
    uint32_t decodeBuffer(const uint8_t* data, uint32_t length, uint32_t& consumed, uint32_t& produced);
    uint32_t finishDecoding(uint32_t& produced);

    bool empty() const { return !m_compressor && !m_decoder && !m_rgb; }

private:
    std::unique_ptr<Compressor> m_compressor;
    std::unique_ptr<LZWDecoder> m_decoder;
    std::unique_ptr<RGBDeltaRowDecompressor> m_rgb;
    uint32_t m_rgbWorkSize { 0 };
};

} // namespace qz
