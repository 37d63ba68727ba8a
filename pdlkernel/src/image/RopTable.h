#pragma once
// The sixteen two-operand raster operations, kept once as 4-bit truth tables in the sense
// 1 = white: the result bit for source bit S and destination bit D is bit (2·S + D) of the code.
// Every other view (ink sense for 1-bit planes, the ROP2 order of the scaling kernels) is derived
// from this one table.
#include <array>
#include <cstdint>

namespace rop {

// Applies truth table `table` bit by bit to D and S (any unsigned width).
template <class T>
constexpr T applyTable(unsigned table, T d, T s)
{
    T r = 0;
    if (table & 1u)
        r |= static_cast<T>(~s & ~d);
    if (table & 2u)
        r |= static_cast<T>(~s & d);
    if (table & 4u)
        r |= static_cast<T>(s & ~d);
    if (table & 8u)
        r |= static_cast<T>(s & d);
    return r;
}

constexpr unsigned reverse4(unsigned v)
{
    return ((v & 1u) << 3) | ((v & 2u) << 1) | ((v & 4u) >> 1) | ((v & 8u) >> 3);
}

// The same operation on data in the ink sense (1 = black): both inputs and the output
// complemented, which is the 4-bit reversal of the complemented table.
constexpr unsigned inkIndex(unsigned code) { return reverse4(~code & 15u); }

// Truth tables by white-sense code: the identity, listed so that the tables below are visibly
// derived from one place.
constexpr std::array<unsigned, 16> whiteSense = [] {
    std::array<unsigned, 16> t {};
    for (unsigned c = 0; c < 16; ++c)
        t[c] = c;
    return t;
}();

// Ink-sense truth table of each white-sense code.
constexpr std::array<unsigned, 16> inkSense = [] {
    std::array<unsigned, 16> t {};
    for (unsigned c = 0; c < 16; ++c)
        t[c] = inkIndex(whiteSense[c]);
    return t;
}();

// ROP2 order (code 1 black ... 16 white, index = code − 1) on ink data: index i is the white
// code i evaluated in the ink sense.
constexpr std::array<unsigned, 16> rop2Ink = inkSense;

// Arithmetic reading of a code on grey levels (0 black, 255 white).
constexpr uint8_t applyArith(unsigned code, uint8_t d, uint8_t s)
{
    const int D = d, S = s;
    switch (code) {
    case 0: return 0;
    case 1: return static_cast<uint8_t>(255 - (D > S ? D : S));
    case 2: return static_cast<uint8_t>(D > S ? D - S : 0);
    case 3: return static_cast<uint8_t>(255 - S);
    case 4: return static_cast<uint8_t>(S > D ? S - D : 0);
    case 5: return static_cast<uint8_t>(255 - D);
    case 6: return static_cast<uint8_t>(D > S ? D - S : S - D);
    case 7: return static_cast<uint8_t>(255 - (D < S ? D : S));
    case 8: return static_cast<uint8_t>(D < S ? D : S);
    case 9: return static_cast<uint8_t>(255 - (D > S ? D - S : S - D));
    case 10: return d;
    case 11: return static_cast<uint8_t>(D < S ? 255 - (S - D) : 255);
    case 12: return s;
    case 13: return static_cast<uint8_t>(S < D ? 255 - (D - S) : 255);
    case 14: return static_cast<uint8_t>(D > S ? D : S);
    default: return 255;
    }
}

} // namespace rop
