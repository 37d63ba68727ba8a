#pragma once
#include "codec/Compressor.h"

#include <vector>

namespace qz {

// Delta row against the previous line (the seed), one line per call.
class SeedrowCompressor : public Compressor {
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

private:
    std::vector<uint8_t> m_seed;
    std::vector<uint8_t> m_line;
    std::vector<uint8_t> m_coded;
};

} // namespace qz
