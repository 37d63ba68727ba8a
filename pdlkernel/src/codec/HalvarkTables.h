#pragma once
// Tables of the Halvark format: the rank order around a prediction and its inverse, and the bit
// interleave of the 24-bit delta number.
#include <array>
#include <cstdint>

namespace qz::halvark {

// rank(p, x): position of x in the order p, p+1, p-1, p+2, p-2, ... (values outside 0-255 skipped).
constexpr uint8_t rankOf(int p, int x)
{
    const int below = p;       // values under p
    const int above = 255 - p; // values over p
    const int d = x - p;
    if (d == 0)
        return 0;
    if (d > 0)
        return static_cast<uint8_t>(d <= below ? 2 * d - 1 : below + d);
    return static_cast<uint8_t>(-d <= above ? -2 * d : above - d);
}

struct RankTables {
    uint8_t rank[256][256]; // [p][x]
    uint8_t value[256][256]; // [p][r]
};

constexpr RankTables buildRankTables()
{
    RankTables t {};
    for (int p = 0; p < 256; ++p)
        for (int x = 0; x < 256; ++x) {
            const uint8_t r = rankOf(p, x);
            t.rank[p][x] = r;
            t.value[p][r] = static_cast<uint8_t>(x);
        }
    return t;
}

inline constexpr RankTables kRanks = buildRankTables();

// Bit k of each rank goes to this bit of the delta number.
inline constexpr uint8_t kSpread1[8] = { 0, 1, 2, 7, 10, 15, 18, 21 };
inline constexpr uint8_t kSpread0[8] = { 3, 5, 8, 11, 13, 16, 19, 22 };
inline constexpr uint8_t kSpread2[8] = { 4, 6, 9, 12, 14, 17, 20, 23 };

constexpr std::array<uint32_t, 256> buildSpread(const uint8_t (&bits)[8])
{
    std::array<uint32_t, 256> t {};
    for (uint32_t r = 0; r < 256; ++r)
        for (int k = 0; k < 8; ++k)
            if (r & (1u << k))
                t[r] |= 1u << bits[k];
    return t;
}

inline constexpr auto kSpreadR1 = buildSpread(kSpread1);
inline constexpr auto kSpreadR0 = buildSpread(kSpread0);
inline constexpr auto kSpreadR2 = buildSpread(kSpread2);

// Byte b of a delta number gives its share of the ranks: r0 in bits 0-7, r1 in 8-15, r2 in 16-23.
constexpr std::array<std::array<uint32_t, 256>, 3> buildUnspread()
{
    std::array<std::array<uint32_t, 256>, 3> t {};
    for (int byte = 0; byte < 3; ++byte)
        for (uint32_t v = 0; v < 256; ++v)
            for (int bit = 0; bit < 8; ++bit) {
                if (!(v & (1u << bit)))
                    continue;
                const int pos = byte * 8 + bit;
                for (int k = 0; k < 8; ++k) {
                    if (kSpread1[k] == pos)
                        t[byte][v] |= 1u << (8 + k);
                    if (kSpread0[k] == pos)
                        t[byte][v] |= 1u << k;
                    if (kSpread2[k] == pos)
                        t[byte][v] |= 1u << (16 + k);
                }
            }
    return t;
}

inline constexpr auto kUnspread = buildUnspread();

} // namespace qz::halvark
