/*
 * Holds the scaled and unscaled size of an image together with its page, margins and angle.
 * Compute() fills the record from a CorrectedSize, and Rotate() then replaces the sizes with the
 * turned net size.
 */
#include "ab/ImageSize.h"

#include "ab/CorrectedSize.h"

#include <cmath>

namespace ab {

ImageSize::ImageSize(const CorrectedSize& corrected, double scalePercent) { Compute(corrected, scalePercent); }

bool ImageSize::Compute(const CorrectedSize& corrected, double scalePercent)
{
    if (!(scalePercent > 0.0) || !std::isfinite(scalePercent))
        return false;
    const double s = scalePercent / 100.0;
    const SizeD page = corrected.GetPageSize();
    const SizeD size = corrected.GetSize();
    const WholeMargins& m = corrected.GetMargins();
    m_scalePercent = scalePercent;
    m_angle = corrected.GetAngle();
    m_pageWidth = page.width;
    m_pageHeight = page.height;
    m_margins = m;
    // The cast makes the sum a double, so two large whole margins cannot overflow.
    m_scaledNetWidth = (page.width - (double(m.left) + m.right)) * s;
    m_scaledNetHeight = (page.height - (double(m.top) + m.bottom)) * s;
    m_scaledWidth = s * size.width;
    m_scaledHeight = s * size.height;
    m_width = size.width;
    m_height = size.height;
    return true;
}

// Starts from the stored net size each time, so repeated calls do not add up: a net size of 100 by
// 200 gives 200 by 100 at 90 however often it is called.
bool ImageSize::Rotate(std::int32_t angle)
{
    const double s = GetScaleFactor();
    const bool turned = angle == 90 || angle == 270;
    m_scaledWidth = turned ? m_scaledNetHeight : m_scaledNetWidth;
    m_scaledHeight = turned ? m_scaledNetWidth : m_scaledNetHeight;
    // A record that was never computed has no scale to divide by.
    m_width = s > 0.0 ? m_scaledWidth / s : 0.0;
    m_height = s > 0.0 ? m_scaledHeight / s : 0.0;
    return true;
}

} // namespace ab
