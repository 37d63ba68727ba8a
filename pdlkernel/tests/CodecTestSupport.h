#pragma once
#include "codec/Compressor.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace pktest {

// Runs one codec over lines (each line's data bytes followed by trailing bytes) the way the
// compressor component does: work memory from init, or own buffers, then line by line and finish.
inline std::vector<uint8_t> encode(int type, const qz::CompressorParams& params, const qz::LineGeometry& geometry,
    const std::vector<uint8_t>& input, uint32_t lines, int* result = nullptr)
{
    std::unique_ptr<qz::Compressor> codec(qz::Compressor::create(type));
    std::vector<uint8_t> work;
    int r = 0;
    const bool ownBuffers = type == qz::kCompressionG4 || type == qz::kCompressionPackBits
        || type == qz::kCompressionSeedrow;
    if (ownBuffers) {
        r = codec->initOwnBuffers(params, geometry);
    } else {
        uint32_t size = 0;
        r = codec->init(params, geometry, size);
        if (r == qz::kCodecOk) {
            work.resize(size);
            r = codec->setWorkMemory(work.data(), size);
        }
    }
    std::istringstream in(std::string(input.begin(), input.end()));
    std::ostringstream out;
    for (uint32_t l = 0; l < lines && r == qz::kCodecOk; ++l)
        r = codec->compressLines(in, out, 1);
    if (r == qz::kCodecOk)
        r = codec->finish(&out);
    if (result)
        *result = r;
    const std::string s = out.str();
    return std::vector<uint8_t>(s.begin(), s.end());
}

inline qz::CompressorParams params(uint32_t w0 = 0, uint32_t w1 = 0, uint32_t w2 = 0, uint32_t w3 = 0,
    uint32_t w4 = 0)
{
    qz::CompressorParams p;
    p.word[0] = w0;
    p.word[1] = w1;
    p.word[2] = w2;
    p.word[3] = w3;
    p.word[4] = w4;
    return p;
}

} // namespace pktest
