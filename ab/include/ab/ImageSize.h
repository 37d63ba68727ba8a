#pragma once
// The corrected page at its scale: the size the media calculator compares with media.
#include "ab/Geometry.h"

#include <cstdint>

namespace ab {

class CorrectedSize;

class ImageSize {
public:
    ImageSize() = default;
    ImageSize(const CorrectedSize& corrected, double scalePercent);

    // False when the scale percent is not above 0 (a zero scale would later be divided by).
    bool Compute(const CorrectedSize& corrected, double scalePercent);
    // The rotated fields for another angle; the angle field itself stays.
    bool Rotate(std::int32_t angle);

    double GetPageWidth() const { return m_pageWidth; }
    double GetPageHeight() const { return m_pageHeight; }
    double GetScaledNetWidth() const { return m_scaledNetWidth; }
    double GetScaledNetHeight() const { return m_scaledNetHeight; }
    double GetScaledWidth() const { return m_scaledWidth; }
    double GetScaledHeight() const { return m_scaledHeight; }
    double GetWidth() const { return m_width; }
    double GetHeight() const { return m_height; }
    const WholeMargins& GetMargins() const { return m_margins; }
    std::int32_t GetAngle() const { return m_angle; }
    double GetScalePercent() const { return m_scalePercent; }
    double GetScaleFactor() const { return m_scalePercent / 100.0; }
    // The scaled sizes a hair larger, as compared with the media.
    double GuardedScaledWidth() const { return m_scaledWidth * (1.0 + 1e-11); }
    double GuardedScaledHeight() const { return m_scaledHeight * (1.0 + 1e-11); }

private:
    double m_pageWidth { 0.0 };
    double m_pageHeight { 0.0 };
    double m_scaledNetWidth { 0.0 };
    double m_scaledNetHeight { 0.0 };
    double m_scaledWidth { 0.0 };
    double m_scaledHeight { 0.0 };
    double m_width { 0.0 };
    double m_height { 0.0 };
    WholeMargins m_margins {};
    double m_scalePercent { 0.0 };
    std::int32_t m_angle { 0 };
};

} // namespace ab
