#pragma once
// Changing elements of a bilevel line (1 bit per pixel, most significant bit first, 1 = black):
// the positions where the colour differs from the pixel before (pixel -1 is white).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qz::ccitt {

// Writes the line's changing elements followed by six sentinels equal to width to the start
// of changes, which grows as needed and never shrinks (its size is room, not the count); returns
// the number of changing elements. The line is read a 64-bit word at a time, never past its
// (width + 7) / 8 bytes; bits past the width are ignored.
uint32_t lineChanges(const uint8_t* line, uint32_t width, std::vector<uint32_t>& changes);
// The same into changes with room for changesRoom(width) entries.
uint32_t lineChanges(const uint8_t* line, uint32_t width, uint32_t* changes);
// Entries a line of width pixels needs: its changes, the stores of a word's changes past the last
// one and the sentinels.
constexpr size_t changesRoom(uint32_t width) { return size_t(width) + 1 + 64 + 6; }

// Paints count changing elements (ascending, each at most width; later ones are ignored once one
// reaches the width) into a line: every pixel of the width is written, bits past the width in the
// last byte keep their values.
void paintChanges(const uint32_t* changes, size_t count, uint32_t width, uint8_t* line);

} // namespace qz::ccitt
