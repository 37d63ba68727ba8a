#pragma once
// The 3 x 3 grid of positions (1 top left ... 9 bottom right, row by row) and the
// margin arithmetic that puts an object into a cell and turns margins with the page.
#include "ab/Geometry.h"

#include <cstdint>

namespace ab {

// The cell a position takes after a turn of 90, 180 or 270 degrees; anything else
// comes back unchanged.
std::int32_t RotateGridCell(std::int32_t cell, std::int32_t angle);
// Margins that put an object with that free space around it into the cell; zero for a
// cell outside 1..9.
Margins GridSlack(double freeWidth, double freeHeight, std::int32_t cell);
// 90: (left, right, bottom, top); 180: (bottom, top, right, left); 270: (right, left, top, bottom).
Margins RotateMargins(const Margins& margins, std::int32_t angle);
Margins DivideMargins(const Margins& margins, double divisor);
Margins GridMargins(const WholeMargins& base, double freeWidth, double freeHeight, double divisor, std::int32_t angle,
    std::int32_t cell);
Margins& AddGridMargins(Margins& margins, double freeWidth, double freeHeight, double divisor, std::int32_t angle,
    std::int32_t cell);
SizeD PrintableSize(const SizeD& mediaSize, const Margins& deviceMargins, bool use);
// Keeps every margin on a whole device pixel; the fractions of a pair go to its second side.
Margins SnapMargins(const Margins& margins, double pixelsPerPoint);

} // namespace ab
