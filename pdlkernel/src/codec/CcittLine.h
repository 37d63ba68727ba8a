#pragma once
// Changing elements of a bilevel line (1 bit per pixel, most significant bit first, 1 = black):
// the positions where the colour differs from the pixel before (pixel -1 is white).
#include <cstdint>
#include <vector>

namespace qz::ccitt {

// Fills changes with the line's changing elements followed by two sentinels equal to width.
void lineChanges(const uint8_t* line, uint32_t width, std::vector<uint32_t>& changes);

// Paints a run list (changing elements, sentinel-terminated) into a zeroed-or-not line: every
// pixel of the width is written; bits past the width keep their values.
void paintChanges(const std::vector<uint32_t>& changes, uint32_t width, uint8_t* line);

} // namespace qz::ccitt
