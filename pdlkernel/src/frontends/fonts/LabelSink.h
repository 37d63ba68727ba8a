#pragma once
// Where labels are drawn: the graphics layer, or a layer that only collects bounding boxes.
// Vectors are in the front-end's space; the sink maps them as its relative operations do.
#include "graphics/AffinMatrix.h"

#include <cstdint>

class LabelSink {
public:
    virtual ~LabelSink() = default;
    // Flushes the pending path and sets the stroke width (millimetres; 0 = the pen's width).
    virtual uint32_t beginStrokes(float strokeWidth) = 0;
    virtual uint32_t moveRelative(const FloatPoint& v) = 0;
    virtual uint32_t drawRelative(const FloatPoint& v) = 0;
    // The vector in device space (the physical linear part).
    virtual FloatPoint physicalLinear(const FloatPoint& v) const = 0;
    // Moves to a device point and takes the user point from it.
    virtual uint32_t moveToDevice(const FloatPoint& device) = 0;
    virtual FloatPoint devicePoint() const = 0;
    // Restores the current pen (width and colour) after the strokes.
    virtual uint32_t endStrokes() = 0;
};
