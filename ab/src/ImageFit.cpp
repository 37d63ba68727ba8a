/*
 * Fits a scaled image into one medium and keeps the scale, crops, fitted area and output size that
 * result. setScaleType() chooses whether the image must fit, is cropped or is scaled, and fit()
 * does the work. The getters throw StepFailure until a fit has succeeded.
 */
#include "ab/ImageFit.h"

#include "ab/Codes.h"
#include "ab/EngineErrors.h"
#include "ab/GridFunctions.h"
#include "ab/ImageSize.h"
#include "ab/MediaRange.h"

#include <algorithm>
#include <cmath>

namespace ab {

bool ImageFit::setScaleType(std::int32_t scaleType, double tolerance)
{
    m_scaleType = scaleType;
    // Written as a negated test so that NaN is refused along with negative values.
    if (!(tolerance >= 0.0))
        return false;
    m_tolerance = tolerance;
    return true;
}

bool ImageFit::fit(const MediaRange& range, const Margins& ws, const Margins& extra, const ImageSize& image,
    std::int32_t finalAngle, std::int32_t gridPosition, bool useDeviceMargins, double sizeTolerance)
{
    const double s = image.GetScaleFactor();
    if (!(s > 0.0))
        return false;
    const double across = ws.left + ws.right + extra.left + extra.right;
    const double along = ws.top + ws.bottom + extra.top + extra.bottom;
    // What is left of the medium after whitespace and extra margins; a medium of variable length
    // has a shortest and a longest draw area.
    const DrawArea draw { range.width - across, range.minLength - along, range.maxLength - along };
    const double gw = image.GuardedScaledWidth();
    const double gh = image.GuardedScaledHeight();
    const WholeMargins& imageMargins = image.GetMargins();

    auto cropToDrawArea = [&] {
        // An overhang below 0.000001, negative ones included, counts as none, so an image smaller
        // than the area gets no extra crop.
        const double overWidth = gw - draw.width < 0.000001 ? 0.0 : gw - draw.width;
        const double overHeight = gh - draw.maxLength < 0.000001 ? 0.0 : gh - draw.maxLength;
        // Dividing by s brings the overhang back to unscaled page units. An overhang of 10 at s
        // 0.5 in cell 5, unturned, adds 10 to both left and right.
        return GridMargins(imageMargins, overWidth, overHeight, s, finalAngle, gridPosition);
    };

    double factorX = 1.0;
    double factorY = 1.0;
    Margins crops;
    bool clipped = false;
    switch (m_scaleType) {
    case code::kScaleMustFit:
        // With tolerance 2 and a draw width of 100, a width of 101 passes and loses 1 to the
        // crops, while 103 is refused.
        if (!(draw.width >= gw - m_tolerance && draw.maxLength >= gh - m_tolerance))
            return false; // "Zoom not within draw area threshold"
        crops = cropToDrawArea();
        break;
    case code::kScaleKeep:
        // Size is no reason to refuse here. An overhang within the tolerance is still cropped but
        // not reported as clipped.
        clipped = gw - m_tolerance > draw.width || gh - m_tolerance > draw.maxLength;
        crops = cropToDrawArea();
        break;
    case code::kScaleToMedium:
    case code::kScaleToMediumNoEnlarge: {
        // Nothing to scale by: an image without width or length.
        if (!(gw > 0.0) || !(gh > 0.0))
            return false;
        auto ratio = [sizeTolerance](double a, double b) { return std::fabs(a - b) < sizeTolerance ? 1.0 : a / b; };
        // The better of the shortest and the longest area. For an image of 100 by 200, width 50
        // and lengths 80 to 300, the factors are 0.4 and 0.5, so 0.5 is taken.
        factorX = std::max(std::min(draw.minLength / gh, draw.width / gw), std::min(draw.maxLength / gh, draw.width / gw));
        factorY = std::max(std::min(ratio(draw.minLength, gh), ratio(draw.width, gw)),
            std::min(ratio(draw.maxLength, gh), ratio(draw.width, gw)));
        if (m_scaleType == code::kScaleToMediumNoEnlarge)
            factorX = std::min(factorX, 1.0);
        crops = ToMargins(imageMargins);
        break;
    }
    default:
        return false;
    }

    // Results are stored only past the last refusal, so a failed call leaves those of an earlier
    // fit in place.
    m_clipped = clipped;
    m_scaleX = s * factorX;
    m_scaleY = s * factorY;
    m_minCrops = crops;
    const double fittedWidth = m_scaleX * (image.GetPageWidth() - crops.left - crops.right);
    const double fittedLength = m_scaleX * (image.GetPageHeight() - crops.top - crops.bottom);
    const bool turned = finalAngle == 90 || finalAngle == 270;
    m_fittedArea = turned ? SizeD { fittedLength, fittedWidth } : SizeD { fittedWidth, fittedLength };

    double length = range.minLength;
    if (range.minLength != range.maxLength) {
        double top = ws.top + ws.bottom;
        if (useDeviceMargins)
            top = std::max(top, m_deviceMargins.top + m_deviceMargins.bottom);
        // A medium of variable length is cut to the content: whitespace 10 and a fitted height of
        // 200 give 210, raised to minLength below if that is longer.
        length = top + m_fittedArea.height + extra.top + extra.bottom;
    }
    m_outputMediaSize = { double(range.width), std::max(double(range.minLength), length) };
    m_valid = true;
    return true;
}

SizeD ImageFit::fittedArea() const
{
    if (!m_valid)
        throw StepFailure { "Fitted Image Area not set" };
    return m_fittedArea;
}

Margins ImageFit::minCrops() const
{
    if (!m_valid)
        throw StepFailure { "Min Crops not set" };
    return m_minCrops;
}

SizeD ImageFit::outputMediaSize() const
{
    if (!m_valid)
        throw StepFailure { "Output Media Size not set" };
    return m_outputMediaSize;
}

} // namespace ab
