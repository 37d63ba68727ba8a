#pragma once
#include "codec/Compressor.h"

#include <vector>

namespace qz {

// PackBits, each line coded by itself.
class PackBitsCompressor : public Compressor {
public:
    int finish(std::ostream*) override { return kCodecOk; }
    int compressLines(std::istream& in, std::ostream& out, uint32_t count) override;
    int initOwnBuffers(const CompressorParams& params, const LineGeometry& geometry) override;
    // Own buffers: nothing to lay out in given work memory.
    int init(const CompressorParams&, const LineGeometry&, uint32_t& workSize) override
    {
        workSize = 0;
        return 0;
    }

    // Codes one line into out (at most n + (n + 127) / 128 bytes); returns the bytes written.
    static size_t packLine(const uint8_t* line, size_t n, uint8_t* out);

private:
    std::vector<uint8_t> m_line;
    std::vector<uint8_t> m_coded;
};

} // namespace qz
