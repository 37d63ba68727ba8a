#pragma once
// Values of an HP-GL/2 encoded polyline in base 64: sign in the lowest bit, six bits a byte,
// the last byte marked.
#include <initializer_list>
#include <string>

inline std::string packed(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values) {
        unsigned n = v >= 0 ? 2u * static_cast<unsigned>(v) : 2u * static_cast<unsigned>(-v) + 1u;
        do {
            const unsigned d = n & 63u;
            n >>= 6;
            out += static_cast<char>(n ? 63 + d : 191 + d);
        } while (n);
    }
    return out;
}
