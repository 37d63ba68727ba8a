/*
 * Lets label code draw on a graphics layer by handing each call straight to it and returning the
 * layer's status. The layer is borrowed and must outlive the sink.
 */
#pragma once
// The graphics layer as a label sink: label strokes go through its relative operations.
#include "frontends/fonts/LabelSink.h"
#include "graphics/VurnLight.h"

class VurnLabelSink : public LabelSink {
public:
    explicit VurnLabelSink(VurnLight& layer) : m_layer(layer) { }

    uint32_t beginStrokes(float strokeWidth) override { return m_layer.setStrokeWidth(strokeWidth); }
    uint32_t moveRelative(const FloatPoint& v) override { return m_layer.moveRelative(v); }
    uint32_t drawRelative(const FloatPoint& v) override { return m_layer.drawRelative(v); }
    FloatPoint physicalLinear(const FloatPoint& v) const override { return m_layer.physicalLinear(v); }
    uint32_t moveToDevice(const FloatPoint& device) override
    {
        const uint32_t flags = m_layer.moveToDevice(device);
        // Has to follow the move, since the user point is taken from the new device point.
        m_layer.syncUserPoint();
        return flags;
    }
    FloatPoint devicePoint() const override { return m_layer.devicePoint(); }
    // Selecting the current pen again undoes the width set by beginStrokes.
    uint32_t endStrokes() override { return m_layer.setPen(m_layer.currentPen(), m_layer.currentPenNumber()); }

private:
    VurnLight& m_layer;
};
