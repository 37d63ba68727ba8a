#pragma once
// How the image is scaled and cropped on one medium and how long the piece is.
#include "ab/Geometry.h"

#include <cstdint>

namespace ab {

class ImageSize;
struct MediaRange;

// The printable width and the shortest and longest printable length of a medium.
struct DrawArea {
    double width { 0.0 };
    double minLength { 0.0 };
    double maxLength { 0.0 };
};

class ImageFit {
public:
    // False, keeping the old tolerance, when the tolerance is negative.
    bool setScaleType(std::int32_t scaleType, double tolerance);
    void setDeviceMargins(const Margins& margins) { m_deviceMargins = margins; }

    // True when the image fits under the scale type (always, except for 30 and for an
    // image or scale that leaves nothing to scale by).
    bool fit(const MediaRange& range, const Margins& whitespace, const Margins& extraMargins, const ImageSize& image,
        std::int32_t finalAngle, std::int32_t gridPosition, bool useDeviceMargins, double sizeTolerance);

    double scaleX() const { return m_scaleX; }
    double scaleY() const { return m_scaleY; }
    bool clipped() const { return m_clipped; }
    // Each throws StepFailure with its message before a completed fit.
    SizeD fittedArea() const;
    Margins minCrops() const;
    SizeD outputMediaSize() const;

private:
    double m_scaleX { 0.0 };
    double m_scaleY { 0.0 };
    Margins m_minCrops {};
    Margins m_deviceMargins {};
    SizeD m_fittedArea {};
    SizeD m_outputMediaSize {};
    std::int32_t m_scaleType { 0 };
    double m_tolerance { 0.0 };
    bool m_valid { false };
    bool m_clipped { false };
};

} // namespace ab
