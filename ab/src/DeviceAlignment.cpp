/*
 * Positions an image on a medium and returns the margins around it together with what must be
 * clipped from the image. Requested margins, free space and the device's own margins are combined
 * for each edge; where the device needs more than there is, the rest is cut from the image. Device
 * margins and edges have to be set before Place, which reads them. The two getters report the last
 * successful placement.
 */
#include "ab/DeviceAlignment.h"

#include "ab/Codes.h"
#include "ab/GridFunctions.h"

#include <algorithm>

namespace ab {
namespace {

bool NonNegative(const Margins& m) { return m.top >= 0.0 && m.bottom >= 0.0 && m.left >= 0.0 && m.right >= 0.0; }

// The image side that lies at each edge of the medium (top, bottom, left, right).
double* ImageSideAt(Margins& clip, std::int32_t angle, int mediaSide)
{
    // Each table lists, for the medium's top, bottom, left and right in that order, the image side
    // lying there. At 90 degrees the medium's top edge holds the image's right side. The pointers
    // lead into the caller's struct, so writing through them changes it.
    double* sides0[] = { &clip.top, &clip.bottom, &clip.left, &clip.right };
    double* sides90[] = { &clip.right, &clip.left, &clip.top, &clip.bottom };
    double* sides180[] = { &clip.bottom, &clip.top, &clip.right, &clip.left };
    double* sides270[] = { &clip.left, &clip.right, &clip.bottom, &clip.top };
    switch (angle) {
    case 90: return sides90[mediaSide];
    case 180: return sides180[mediaSide];
    case 270: return sides270[mediaSide];
    default: return sides0[mediaSide];
    }
}

} // namespace

bool DeviceAlignment::SetDeviceMargins(const Margins& margins, bool use)
{
    if (!NonNegative(margins))
        return false;
    m_deviceMargins = margins;
    m_useDeviceMargins = use;
    return true;
}

bool DeviceAlignment::SetEdges(std::int32_t leading, std::int32_t trailing)
{
    if (leading < 0 || trailing < 0)
        return false;
    m_leadingEdge = leading;
    m_trailingEdge = trailing;
    return true;
}

bool DeviceAlignment::Place(const SizeD& imageSize, const SizeD& mediaSize, const Margins& margins1,
    const Margins& margins2, const Margins& clip, std::int32_t cell, double scale, std::int32_t angle,
    std::int32_t cutKind, bool traySheet, double pixelsPerPoint)
{
    // Written as a negated comparison so that NaN is refused as well.
    if (!(imageSize.width > 0.0) || !(imageSize.height > 0.0) || !(mediaSize.width > 0.0)
        || !(mediaSize.height > 0.0) || !(scale > 0.0))
        return false;
    if (!NonNegative(margins1) || !NonNegative(margins2) || !NonNegative(clip))
        return false;
    // The sizes are compared as given, without applying the angle, so imageSize must describe the
    // image as it lies on the medium.
    if (imageSize.width > mediaSize.width || imageSize.height > mediaSize.height)
        return false;
    if (cell < 1 || cell > 9 || (angle != 0 && angle != 90 && angle != 180 && angle != 270))
        return false;

    Margins media { margins1.top + margins2.top, margins1.bottom + margins2.bottom, margins1.left + margins2.left,
        margins1.right + margins2.right };
    Margins imageClip = clip;
    const Margins& device = m_deviceMargins;
    const SizeD printable = PrintableSize(mediaSize, device, m_useDeviceMargins);

    double extraTop = 0.0;
    double extraBottom = 0.0;
    double vertical = media.top + media.bottom;
    double horizontal = media.left + media.right;
    if (m_useDeviceMargins) {
        // For a synchro cut that is not a tray sheet, the device margins are added on top of the
        // requested ones; otherwise they count as part of them. With 10 requested and 4 from the
        // device at both ends, the vertical need is 20 in the first case and 12 in the second.
        if (cutKind == code::kCutSynchro && !traySheet) {
            extraTop = device.top;
            extraBottom = device.bottom;
        } else {
            vertical -= device.top + device.bottom;
        }
        horizontal -= device.left + device.right;
    }
    // Capped at the printable size so that the free space passed to GridSlack cannot be negative.
    const double occupiedWidth = std::min(imageSize.width + horizontal, printable.width);
    const double occupiedHeight = std::min(imageSize.height + vertical, printable.height);

    const Margins slack = GridSlack(printable.width - occupiedWidth, printable.height - occupiedHeight, cell);
    media.left += slack.left;
    media.right += slack.right;
    media.top = slack.top + extraTop + media.top + m_leadingEdge;
    media.bottom = m_trailingEdge + slack.bottom + extraBottom + media.bottom;

    // Turns margins measured from the medium's edge into margins beyond the device's own. A
    // shortfall is divided by the scale, because the clip is in unscaled image units: a device
    // margin of 5 against 2 at scale 0.5 adds 6 to the clip and leaves a margin of 0.
    if (m_useDeviceMargins) {
        double* mediaSides[] = { &media.top, &media.bottom, &media.left, &media.right };
        const double deviceSides[] = { device.top, device.bottom, device.left, device.right };
        for (int side = 0; side < 4; ++side) {
            double& margin = *mediaSides[side];
            if (deviceSides[side] <= margin) {
                margin -= deviceSides[side];
            } else {
                *ImageSideAt(imageClip, angle, side) += (deviceSides[side] - margin) / scale;
                margin = 0.0;
            }
        }
    }
    // Snapping comes last so that it acts on the final margins; a resolution of 0 or less skips
    // it.
    if (pixelsPerPoint > 0.0)
        media = SnapMargins(media, pixelsPerPoint);

    // Nothing is stored before this point, so a refused call leaves the previous placement
    // readable.
    m_mediaMargins = media;
    m_imageClip = imageClip;
    m_placed = true;
    return true;
}

Margins DeviceAlignment::GetMediaMargins() const
{
    // Until a placement succeeds, -1 on all sides stands for no result, because 0 would be a valid
    // margin.
    return m_placed ? m_mediaMargins : Margins { -1.0, -1.0, -1.0, -1.0 };
}

Margins DeviceAlignment::GetImageClip() const { return m_placed ? m_imageClip : Margins { -1.0, -1.0, -1.0, -1.0 }; }

} // namespace ab
