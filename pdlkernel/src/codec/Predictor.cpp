#include "codec/Predictor.h"

namespace qz {

namespace {

uint32_t sample(const uint8_t* line, uint64_t index, uint32_t bits)
{
    const uint64_t bit = index * bits;
    const uint32_t shift = static_cast<uint32_t>(8 - bits - (bit & 7));
    return (line[bit >> 3] >> shift) & ((1u << bits) - 1);
}

void setSample(uint8_t* line, uint64_t index, uint32_t bits, uint32_t value)
{
    const uint64_t bit = index * bits;
    const uint32_t shift = static_cast<uint32_t>(8 - bits - (bit & 7));
    const uint8_t mask = static_cast<uint8_t>(((1u << bits) - 1) << shift);
    line[bit >> 3] = static_cast<uint8_t>((line[bit >> 3] & ~mask) | ((value << shift) & mask));
}

} // namespace

void predictorDifference(uint8_t* line, uint32_t pixels, uint32_t components, uint32_t bits)
{
    const uint64_t samples = uint64_t(pixels) * components;
    const uint32_t mask = (1u << bits) - 1;
    if (bits == 8) {
        for (uint64_t i = samples; i-- > components;)
            line[i] = static_cast<uint8_t>(line[i] - line[i - components]);
        return;
    }
    for (uint64_t i = samples; i-- > components;)
        setSample(line, i, bits, (sample(line, i, bits) - sample(line, i - components, bits)) & mask);
}

void predictorUndo(uint8_t* line, uint32_t pixels, uint32_t components, uint32_t bits)
{
    const uint64_t samples = uint64_t(pixels) * components;
    const uint32_t mask = (1u << bits) - 1;
    if (bits == 8) {
        for (uint64_t i = components; i < samples; ++i)
            line[i] = static_cast<uint8_t>(line[i] + line[i - components]);
        return;
    }
    for (uint64_t i = components; i < samples; ++i)
        setSample(line, i, bits, (sample(line, i, bits) + sample(line, i - components, bits)) & mask);
}

} // namespace qz
