/*
 * Copies whole periods of a line for fixed ratios, with unrolled byte copies for 8-bit pixels and
 * lookup tables of bit patterns for 1-bit pixels. selectRatio turns a factor into a code,
 * configure binds the routine or builds the table for that code, and copyLine moves both positions
 * over as many whole periods as input and output allow. The code is the index into kRatios, and
 * copyLine takes its strides from that row, so the code and the bound routine or table must belong
 * together.
 */
#include "scaling/OptimizedScalerSubsamplingDuplication.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The order of the rows is part of the logic: codes 1 to 9 reduce, 10 to 22 enlarge. In these rows
// P:Q and g:m equal D:N, and 8 × P is a multiple of g, so a 1-bit period splits into whole groups.
// For 1.5, 16 input bits make 4 groups of 4, giving 4 × 6 = 24 output bits or 3 bytes.
constexpr SubsampDupRatio kRatios[23] = {
    { 0.0f, 1, 1, 1, 1, 0, 0 },
    { 0.2f, 5, 1, 5, 1, 5, 1 }, { 0.25f, 4, 1, 4, 1, 8, 2 }, { 0.33333334f, 3, 1, 3, 1, 6, 2 },
    { 0.4f, 5, 2, 5, 2, 5, 2 }, { 0.5f, 2, 1, 2, 1, 8, 4 }, { 0.6f, 5, 3, 5, 3, 5, 3 },
    { 0.6666667f, 3, 2, 3, 2, 6, 4 }, { 0.75f, 4, 3, 4, 3, 8, 6 }, { 0.8f, 5, 4, 5, 4, 5, 4 },
    { 1.2f, 5, 6, 5, 6, 5, 6 }, { 1.25f, 4, 5, 4, 5, 4, 5 }, { 1.3333334f, 3, 4, 3, 4, 6, 8 },
    { 1.5f, 2, 3, 2, 3, 4, 6 }, { 2.0f, 1, 2, 1, 2, 8, 16 }, { 2.5f, 2, 5, 2, 5, 2, 5 },
    { 2.6666667f, 3, 8, 3, 8, 3, 8 }, { 3.0f, 1, 3, 1, 3, 8, 24 }, { 4.0f, 1, 4, 1, 4, 8, 32 },
    { 5.0f, 1, 5, 1, 5, 8, 40 }, { 6.0f, 1, 6, 1, 6, 8, 48 }, { 7.0f, 1, 7, 1, 7, 8, 56 }, { 8.0f, 1, 8, 1, 8, 8, 64 },
};

bool integerFactor(int32_t code) { return code == 14 || code >= 17; }

// One byte routine per ratio: the input byte of every output byte of a period is a constant.
template <uint32_t D, uint32_t N, uint32_t P, uint32_t Q>
void copyBytes(const uint8_t* in, uint8_t* out, uint32_t periods)
{
    // With D 5 and N 2 the two output bytes take input bytes 0 and 5 / 2 = 2; with D 2 and N 3 the
    // three take 0, 0 and 1.
    for (uint32_t k = 0; k < periods; ++k, in += P, out += Q)
        [&]<uint32_t... J>(std::integer_sequence<uint32_t, J...>) {
            ((out[J] = in[J * D / N]), ...);
        }(std::make_integer_sequence<uint32_t, Q> {});
}

template <int Code>
constexpr OptimizedScalerSubsamplingDuplication8b::Routine byteRoutine()
{
    constexpr SubsampDupRatio r = kRatios[Code];
    return &copyBytes<r.d, r.n, r.p, r.q>;
}

template <int... C>
constexpr std::array<OptimizedScalerSubsamplingDuplication8b::Routine, 23> byteRoutines(std::integer_sequence<int, C...>)
{
    // Slot 0 stays null so that a ratio code indexes the array directly.
    return { nullptr, byteRoutine<C + 1>()... };
}
constexpr auto kByteRoutines = byteRoutines(std::make_integer_sequence<int, 22> {});

} // namespace

const SubsampDupRatio* subsampDupRatio(int32_t code) { return code >= 1 && code <= 22 ? &kRatios[code] : nullptr; }

// Sets only the code; configure must still run with it before copyLine. The factor 0.3333 misses
// 0.33333334 by about 0.00003 and so finds no ratio.
bool OptimizedScalerSubsamplingDuplication::selectRatio(float factor, int32_t& code)
{
    for (int32_t c = 1; c <= 22; ++c)
        if (std::fabs(kRatios[c].factor - factor) < 0.000001f) {
            code = ratioCode = c;
            return true;
        }
    code = ratioCode = 0;
    return false;
}

bool OptimizedScalerSubsamplingDuplication8b::configure(int32_t code, int32_t bitsPerPixel, int32_t planes)
{
    // A refusal also drops an earlier routine, so copyLine then leaves the whole line to the
    // caller.
    if (bitsPerPixel != 8 || (planes != 1 && planes != 3 && planes != 4) || !subsampDupRatio(code)) {
        m_routine = nullptr;
        ratioCode = 0;
        return false;
    }
    m_routine = kByteRoutines[static_cast<size_t>(code)];
    ratioCode = code;
    return true;
}

uint32_t OptimizedScalerSubsamplingDuplication8b::copyLine(const uint8_t*& input, uint8_t*& output, uint32_t inCount,
    uint32_t outCount)
{
    if (!m_routine)
        return outCount;
    const SubsampDupRatio& r = kRatios[ratioCode];
    // For 1.5 with 101 input and 151 output bytes this is min(50, 50) periods: 100 bytes read, 150
    // written, 1 reported as left.
    const uint32_t q = std::min(inCount / r.p, outCount / r.q);
    m_routine(input, output, q);
    input += static_cast<size_t>(q) * r.p;
    output += static_cast<size_t>(q) * r.q;
    return outCount - q * r.q;
}

// Picks the kept bits with an error accumulator instead of a division. For D 5, N 2 it runs 2
// (keep), −1, 1 (keep), −2, 0, so bits 0 and 2 stay and v = 10100b gives 11b. Because g × N equals
// m × D, acc is back at 0 after every entry and need not be reset.
void OptimizedScalerSubsamplingDuplication1b::buildReduceTable(int g, uint32_t d, uint32_t n)
{
    int64_t acc = 0;
    for (uint32_t v = 0; v < (1u << g); ++v) {
        unsigned entry = 0;
        for (int b = g - 1; b >= 0; --b) {
            acc += n;
            if (acc > 0) {
                entry = (entry << 1) | ((v >> b) & 1u);
                acc -= d;
            }
        }
        m_patternTable[v] = static_cast<uint8_t>(entry);
    }
}

void OptimizedScalerSubsamplingDuplication1b::buildEnlargeTable(int g, int bytesPerEntry, int m, uint32_t d, uint32_t n)
{
    // Entry v holds bits floor(j × D / N) of v (most significant first), j = 0 ... m − 1, packed
    // into bytes of m bits (m ≤ 8) or of 8 bits (integer factors).
    for (uint32_t v = 0; v < (1u << g); ++v) {
        // Code 22 needs 256 entries of 8 bytes, which fills the 2048 bytes of the table exactly.
        uint8_t* entry = m_patternTable + static_cast<size_t>(v) * static_cast<size_t>(bytesPerEntry);
        std::memset(entry, 0, static_cast<size_t>(bytesPerEntry));
        for (int j = 0; j < m; ++j) {
            const uint32_t bitIndex = static_cast<uint32_t>(j) * d / n;
            const unsigned bit = (v >> (static_cast<uint32_t>(g) - 1 - bitIndex)) & 1u;
            // A one-byte entry is right-aligned in m bits, as copyLine reads it: for 1.5, v =
            // 1010b becomes 110110b. Longer entries are packed from the top bit for a plain
            // memcpy: doubling turns 0xA0 into 0xCC 0x00.
            if (bytesPerEntry == 1)
                entry[0] = static_cast<uint8_t>(entry[0] | (bit << (m - 1 - j)));
            else
                entry[j / 8] = static_cast<uint8_t>(entry[j / 8] | (bit << (7 - j % 8)));
        }
    }
}

bool OptimizedScalerSubsamplingDuplication1b::configure(int32_t code, int32_t bitsPerPixel, int32_t planes)
{
    const SubsampDupRatio* r = subsampDupRatio(code);
    if (bitsPerPixel != 1 || (planes != 1 && planes != 3 && planes != 4) || !r) {
        m_ready = false;
        ratioCode = 0;
        return false;
    }
    std::memset(m_patternTable, 0, sizeof m_patternTable);
    if (code <= 9)
        buildReduceTable(r->g, r->d, r->n);
    else if (integerFactor(code))
        buildEnlargeTable(8, static_cast<int>(r->n), r->m, r->d, r->n);
    else
        buildEnlargeTable(r->g, 1, r->m, r->d, r->n);
    m_ready = true;
    ratioCode = code;
    return true;
}

uint32_t OptimizedScalerSubsamplingDuplication1b::copyLine(const uint8_t*& input, uint8_t*& output, uint32_t inCount,
    uint32_t outCount)
{
    if (!m_ready)
        return outCount;
    const SubsampDupRatio& r = kRatios[ratioCode];
    if (integerFactor(ratioCode)) {
        const uint32_t k = r.n;
        // Each input byte yields k output bytes, so only whole bytes on both sides count. Tripling
        // 100 pixels into 300 gives q = 12 and leaves 300 − 288 = 12 pixels.
        const uint32_t q = std::min(inCount / 8, outCount / (8 * k));
        for (uint32_t i = 0; i < q; ++i)
            std::memcpy(output + static_cast<size_t>(i) * k, m_patternTable + static_cast<size_t>(input[i]) * k, k);
        input += q;
        output += static_cast<size_t>(q) * k;
        return outCount - 8 * k * q;
    }
    // P and Q count bytes here, hence the factor 8 against the pixel counts.
    const uint32_t q = std::min(inCount / (8 * r.p), outCount / (8 * r.q));
    const int groups = static_cast<int>(8 * r.p) / r.g;
    for (uint32_t period = 0; period < q; ++period) {
        const uint8_t* in = input + static_cast<size_t>(period) * r.p;
        uint8_t* out = output + static_cast<size_t>(period) * r.q;
        // The loop below only sets bits, so the period must start out cleared.
        std::memset(out, 0, r.q);
        uint32_t outBit = 0;
        for (int gi = 0; gi < groups; ++gi) {
            unsigned v = 0;
            for (int b = 0; b < r.g; ++b) {
                const uint32_t bit = static_cast<uint32_t>(gi * r.g + b);
                // Bits are gathered one by one because a group may straddle two bytes, as with g =
                // 5.
                v = (v << 1) | ((in[bit / 8] >> (7 - bit % 8)) & 1u);
            }
            const unsigned entry = m_patternTable[v];
            for (int j = 0; j < r.m; ++j, ++outBit)
                if ((entry >> (r.m - 1 - j)) & 1u)
                    out[outBit / 8] = static_cast<uint8_t>(out[outBit / 8] | (0x80u >> (outBit % 8)));
        }
    }
    input += static_cast<size_t>(q) * r.p;
    output += static_cast<size_t>(q) * r.q;
    return outCount - 8 * q * r.q;
}
