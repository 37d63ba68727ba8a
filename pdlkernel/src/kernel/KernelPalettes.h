#pragma once
// The two palettes the kernel library holds from its load to its unload: the default grey
// palette (256 entries, entry i is i, i, i) and the bilevel palette (white, then black). Both are
// constant data, built before the first kernel call.
#include <array>
#include <cstddef>
#include <cstdint>

namespace qz {

struct KernelPalette {
    int32_t count;
    std::array<std::array<uint8_t, 3>, 256> entries; // red, green, blue; `count` of them used
};

const KernelPalette& defaultGreyPalette();
const KernelPalette& bilevelPalette();

} // namespace qz
