#include "codec/Predictor.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Running sums of C interleaved 8-bit components from sample `from` (C of them) on, held in
// registers rather than read back from the row; answers where whole pixels end.
template <uint32_t C>
uint64_t runningSums(uint8_t* line, uint64_t from, uint64_t samples)
{
    uint8_t sum[C];
    for (uint32_t k = 0; k < C; ++k)
        sum[k] = line[from - C + k];
    uint64_t i = from;
    for (; i + C <= samples; i += C)
        for (uint32_t k = 0; k < C; ++k)
            line[i + k] = sum[k] = static_cast<uint8_t>(sum[k] + line[i + k]);
    return i;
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
        uint64_t i = components;
#if defined(__SSE2__)
        if (components == 1 && samples >= 16) {
            // A running sum sixteen bytes at a time: within a block by shifted additions, then
            // the sum before the block added to every byte of it.
            __m128i carry = _mm_setzero_si128();
            for (i = 0; i + 16 <= samples; i += 16) {
                __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 1));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 2));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 4));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 8));
                v = _mm_add_epi8(v, carry);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i), v);
                // The block's last byte in every byte.
                __m128i last = _mm_srli_si128(v, 15);
                last = _mm_unpacklo_epi8(last, last);
                last = _mm_unpacklo_epi16(last, last);
                carry = _mm_shuffle_epi32(last, 0);
            }
        }
        if (components == 3 && samples >= 19) {
            // Five pixels (fifteen bytes) at a time: the sums before the block added to its first
            // pixel, then the running sums within it by shifted additions three, six and twelve
            // bytes apart. The sixteenth byte loaded is the next block's and is stored as it was.
            const __m128i keepLast = _mm_srli_si128(_mm_set1_epi8(-1), 1);
            const __m128i firstPixel = _mm_setr_epi8(-1, -1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
            uint32_t before = 0;
            std::memcpy(&before, line, 3);
            __m128i carry = _mm_and_si128(_mm_cvtsi32_si128(static_cast<int>(before)), firstPixel);
            // Each block is loaded before the block ahead of it is stored: a load that overlaps
            // a store just made would wait for it.
            __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + 3));
            for (i = 3; i + 16 <= samples; i += 15) {
                const bool more = i + 31 <= samples;
                const __m128i ahead = more ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + i + 15)) : in;
                __m128i v = _mm_add_epi8(in, carry);
                v = _mm_add_epi8(v, _mm_slli_si128(v, 3));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 6));
                v = _mm_add_epi8(v, _mm_slli_si128(v, 12));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(line + i),
                    _mm_or_si128(_mm_and_si128(v, keepLast), _mm_andnot_si128(keepLast, in)));
                carry = _mm_and_si128(_mm_srli_si128(v, 12), firstPixel);
                in = ahead;
            }
        }
#endif
        switch (components) {
        case 2:
            i = runningSums<2>(line, i, samples);
            break;
        case 3:
            i = runningSums<3>(line, i, samples);
            break;
        case 4:
            i = runningSums<4>(line, i, samples);
            break;
        default:
            break;
        }
        for (; i < samples; ++i)
            line[i] = static_cast<uint8_t>(line[i] + line[i - components]);
        return;
    }
    for (uint64_t i = components; i < samples; ++i)
        setSample(line, i, bits, (sample(line, i, bits) + sample(line, i - components, bits)) & mask);
}

} // namespace qz
