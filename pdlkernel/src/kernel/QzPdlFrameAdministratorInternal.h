#pragma once
// What the frame administrator's files share beyond its class: a strip state's ink tables and the
// section's halftone cells as the rasterizer and the level bitmaps take them.
#include "graphics/RasterProcessor.h"
#include "kernel/QzPdlFrameAdministrator.h"
#include "kernel/QzPdlSectionContext.h"

#include <cstdint>

namespace qz::frame_admin {

// The section's halftone cells as a set for colour mode `mode` (cells the section lacks stay
// null); false when the section has none.
bool sectionCells(const QzPdlSectionContext& context, int32_t mode, HalftoneCell (&halftoneCells)[8], HalftoneSet& set);
// The cells of a dithering method as a set for colour mode `mode`.
void cellsOf(const QzDitherDescriptor* const (&cells)[8], bool sameMatrix, int32_t mode,
    HalftoneCell (&halftoneCells)[8], HalftoneSet& set);

} // namespace qz::frame_admin

struct QzPdlFrameAdministrator::FrameInks {
    // The rasterizer's ink tables (its buffer 17), lent to each of its frames.
    uint16_t tables[4][256] {};
    // The tables come from the section's cells (not the built-in one) and were handed over.
    bool forImages { false };
};
