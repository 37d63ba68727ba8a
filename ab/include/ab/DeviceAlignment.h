#pragma once
// Puts the image onto the chosen medium: the margins between the printable area and
// the image, by grid cell, with the device's unprintable margins, the leading and
// trailing edge, and snapping to whole device pixels.
#include "ab/Geometry.h"

#include <cstdint>

namespace ab {

class DeviceAlignment {
public:
    // Refused when a margin is negative or not a number.
    bool SetDeviceMargins(const Margins& margins, bool use);
    // Refused when either is negative.
    bool SetEdges(std::int32_t leading, std::int32_t trailing);

    // False when the input is refused; nothing changes then. pixelsPerPoint 0 switches
    // the snapping off.
    bool Place(const SizeD& imageSize, const SizeD& mediaSize, const Margins& margins1, const Margins& margins2,
        const Margins& clip, std::int32_t cell, double scale, std::int32_t angle, std::int32_t cutKind, bool traySheet,
        double pixelsPerPoint);

    // -1 on all four sides before a successful Place.
    Margins GetMediaMargins() const;
    Margins GetImageClip() const;
    bool IsPlaced() const { return m_placed; }
    const Margins& GetDeviceMargins() const { return m_deviceMargins; }
    bool UsesDeviceMargins() const { return m_useDeviceMargins; }
    std::int32_t GetLeadingEdge() const { return m_leadingEdge; }
    std::int32_t GetTrailingEdge() const { return m_trailingEdge; }

private:
    Margins m_mediaMargins {};
    Margins m_imageClip {};
    Margins m_deviceMargins {};
    std::int32_t m_leadingEdge { 0 };
    std::int32_t m_trailingEdge { 0 };
    bool m_useDeviceMargins { true };
    bool m_placed { false };
};

} // namespace ab
