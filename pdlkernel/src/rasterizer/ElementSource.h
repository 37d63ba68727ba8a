#pragma once
// Before a vector element (a line, polyline or polygon) is painted, the rasterizer tells its
// merge component what to paint with and what is transparent: black, a grey or an RGB colour, a
// tiled pattern of one to four planes or a grey or RGB raster, and a transparent colour or a
// transparency mask. The choice follows the element's attributes and the frame's output type
// (0 one one-bit plane, 1 three, 2 four, 3 8-bit grey with 0 black, 4 24-bit RGB).
#include "rasterizer/ElementAttributes.h"
#include "rasterizer/RasterOps.h"

#include <cstdint>

class QZ_I_Merger;

namespace qz::raster {

class Rasterizer;
class StripTarget;
struct ElementFill;

// The solid black pattern of the frame's pattern table (its 16-byte entry 255): a source slot
// holding it is black, recognised by its address.
const Bitmap1b& solidBlackPattern();
// The pattern of no ink (a plane an element leaves alone).
const Bitmap1b& clearPattern();

// Tile `tile` of the rasterizer (0-3 the pattern planes, kMaskTile the mask) built from
// `pattern`: its rows repeated to a width of lcm(width, 32) pixels, at most 64 lines, in the
// tile's 256-byte area (a width of whole 32-bit words is used where it lies). An empty tile for
// no pattern or one whose rows do not all fit: a tile of some of them would repeat early.
constexpr int kMaskTile = 4;
const PatternTile& buildPatternTile(Rasterizer& rasterizer, int tile, const Bitmap1b* pattern);

// Tells the rasterizer's merge component the element's transparency (kinds 2, 3 and 6: its
// transparent colour or mask, others none) and its source by output type, ending with the
// pattern description where no colour finished it: 0, or 128 when the merge component (or its
// absence) refused a request. The planes of a pattern share one size: tiles of other sizes are
// repeated in their areas to the least common multiple of the widths and of the heights; where
// that does not fit, or a tile is empty, the description is empty and refused.
int selectElementSource(Rasterizer& rasterizer, const ElementAttributes& attributes, uint8_t transparencyKind);
// The element's transparent colour (RGB output), its first byte as the transparent grey (grey
// output), or on the one-bit outputs white without a mask pattern and the mask tile with one:
// the merge component's answer (1 accepted; 0 without a component).
int setElementTransparency(Rasterizer& rasterizer, const ElementAttributes& attributes);

// The element loop's step before painting an element into `target`: its attributes (the
// sources from the ink the target was set to for `fill`, the source kind from the fill's kind
// word, the transparency kind from its draw mode; black without a fill), told to the target's
// merge component through selectElementSource; the target's own painters are then set up again.
// selectElementSource's answer: after 128 (a refused request) the merge component paints none of
// the element, the target's own routines paint all of it.
int selectStripElementSource(Rasterizer& rasterizer, StripTarget& target, const ElementFill* fill);

} // namespace qz::raster
