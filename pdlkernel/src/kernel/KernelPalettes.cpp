/*
 * Builds both palettes at compile time and returns references to them, so callers share one
 * unchanging copy.
 */
#include "kernel/KernelPalettes.h"

namespace qz {
namespace {

constexpr KernelPalette greyPalette()
{
    KernelPalette p {};
    p.count = 256;
    for (int i = 0; i < 256; ++i)
        p.entries[std::size_t(i)] = { uint8_t(i), uint8_t(i), uint8_t(i) };
    return p;
}

constexpr KernelPalette kGrey = greyPalette();
// Only two entries are given; the other 254 are zero and lie beyond count.
constexpr KernelPalette kBilevel { 2, { { { 255, 255, 255 }, { 0, 0, 0 } } } };

} // namespace

const KernelPalette& defaultGreyPalette() { return kGrey; }
const KernelPalette& bilevelPalette() { return kBilevel; }

} // namespace qz
