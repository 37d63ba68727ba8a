#pragma once
// A rendered strip line folded into a one-bit page line and an RGB page line.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pdlhost {

// The strips' colour mode (0-4), their planes, and the page's pixels and one-bit bytes a line.
struct StripLines {
    int32_t mode { 0 };
    int planes { 1 };
    int32_t width { 0 }, lineBytes { 0 };
};

// The strip line at byte `at` of each plane: any ink (a set bit, grey or RGB darker than the
// middle) sets its pixel of `out`; C, M, Y take away red, green, blue of `colour`, K and one-bit
// ink all three, grey and RGB darken it as they are. Either line may be null. A streamed colour
// page's RGB line with no one-bit line is the rendered line itself.
void foldStripLine(const StripLines& shape, const std::vector<std::vector<uint8_t>>& strip, size_t at, uint8_t* out,
    uint8_t* colour, bool streamedColour);

} // namespace pdlhost
