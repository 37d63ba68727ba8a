#pragma once
// The display list's operations by the numbers its callers address them with (their position
// in the operation table), and the name each has in this library. Numbers whose operation is
// not built here are listed with their role so that a caller finds them in one place.
#include <cstdint>

namespace dlop {

struct Operation {
    uint16_t number;
    const char* name;
    bool built; // an IDisplayList operation of this library
};

constexpr Operation kOperations[] = {
    { 2, "queryInterface", false },
    { 7, "fillPolygon", false },
    { 13, "imageBand", false }, // of the image interface; drain bit 0x200
    { 26, "repeatBand", false },
    { 27, "repeatImage", false },
    { 63, "clipBox", true },
    { 108, "anchorPoint", false },
    { 113, "placeRaster", false }, // drain bit 2
    { 114, "penFill", false },
    { 117, "addBox", true }, // rectangle
    { 118, "rect118", false },
    { 119, "halftoneMatrixSize", false },
    { 122, "textColour", false },
    { 124, "placeRasterBand", false }, // drain bit 2
    { 125, "announceImage", false },
    { 130, "diagonalPage", false },
    { 137, "drawingMode", false },
    { 147, "penSize", false },
    { 150, "bandEnded", false },
    { 151, "colourContent", false },
    { 154, "setBoundingBoxCallback", true },
    { 169, "identifier", false }, // drain bit 2
    { 171, "sourceResolutionX", false },
    { 173, "sourceResolutionY", false },
};

constexpr const char* nameOf(uint16_t number)
{
    for (const Operation& op : kOperations)
        if (op.number == number)
            return op.name;
    return nullptr;
}

static_assert(nameOf(117) != nullptr && nameOf(1) == nullptr);

} // namespace dlop
