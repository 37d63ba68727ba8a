#pragma once
// Owner of at most one line codec: a compressor of the family, or an LZW decoder.
#include "Compressor.h"
#include "LZWDecompressor.h"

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
    bool empty() const { return !m_compressor && !m_decoder; }

private:
    std::unique_ptr<Compressor> m_compressor;
    std::unique_ptr<LZWDecoder> m_decoder;
};

} // namespace qz
