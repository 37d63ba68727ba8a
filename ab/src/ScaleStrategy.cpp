/*
 * Works out the page size and the scale at which a page is printed. ScaleStrategySelector::Create
 * picks a strategy from the scale setting, and the base constructor fills the page size in points
 * and in source units, from the bounding box or the page format. SetScale then writes the computed
 * values of the scaleX and scaleY settings for the two media strategies, holding refused values to
 * a limit and flagging kScaleLimited. The strategies share these settings and the warning object
 * with their caller.
 */
#include "ab/ScaleStrategy.h"

#include "ab/Converters.h"

#include "families/IOriginalSettings.h"
#include "roots/IPageSettings.h"
#include "settings/Exceptions.h"
#include "settings/NumericSetting.h"
#include "settings/Warning.h"
#include "units/ConversionService.h"

#include <cmath>
#include <new>

namespace ab {

namespace {

using E = dm::CEnumerations;

// The same size in two units: points serve the layout arithmetic, source units the scaling ratios.
// For standard formats the source unit is the micron.
struct PageSizes {
    FormatSize points;
    FormatSize source;
};

// A page size from its format id and orientation, with the custom and user-defined sizes.
PageSizes SizeOf(int formatId, int orientation, const vexa::ICustomPageSize* custom,
    const vexa::IUserDefinedPageSize* userDefined)
{
    if (formatId == E::FORMAT_ID_ENUM_CUSTOM) {
        // The format id promises a custom size, so a missing one is an error and not a reason to
        // fall back to a standard format.
        if (!custom)
            throw vexa::ObjectNotFoundInCollection();
        return { CustomSizeInPoints(*custom, orientation), CustomSizeInSourceUnits(*custom, orientation) };
    }
    if (formatId == E::FORMAT_ID_ENUM_USER_DEFINED) {
        if (!userDefined)
            throw vexa::ObjectNotFoundInCollection();
        return { CustomSizeInPoints(*userDefined, orientation), CustomSizeInSourceUnits(*userDefined, orientation) };
    }
    return { FormatSizeInPoints(formatId, orientation), FormatSizeInMicrons(formatId, orientation) };
}

// The limit a refused percentage is held to, or none when it lies inside the range.
bool LimitOf(float percent, const vexa::INumericSetting<float>& range, float& limit, bool& warn)
{
    // With a maximum of 400, a refused 400.03 is held to 400 without a warning, since it is within
    // 0.05, while 401 is held to 400 with one. The margin keeps rounding noise from raising the
    // warning.
    if (percent > range.getMaximum()) {
        limit = range.getMaximum();
        warn = percent - 0.05f > limit;
        return true;
    }
    if (percent < range.getMinimum()) {
        limit = range.getMinimum();
        warn = percent + 0.05f < limit;
        return true;
    }
    // The value was refused though it lies inside this range; the callers rethrow, because no
    // limit would help.
    return false;
}

} // namespace

ScaleStrategy::ScaleStrategy(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
    vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY)
    : m_warnings(warnings), m_scaleX(scaleX), m_scaleY(scaleY)
{
    // For the inked area the bounding box is the page: its size in microns becomes the source size
    // directly, and the page format and orientation are not read.
    if (original.getPrintArea()->getValue() == E::PRINT_AREA_ENUM_INKED_AREA) {
        if (!boundingBox)
            throw vexa::ObjectNotFoundInCollection();
        const int width = boundingBox->GetWidth();
        const int length = boundingBox->GetLength();
        m_pageWidthSource = width;
        m_pageHeightSource = length;
        m_pageWidth = ConversionService::MicronToPoint(width);
        m_pageHeight = ConversionService::MicronToPoint(length);
        return;
    }
    const PageSizes sizes = SizeOf(original.getPageSize()->getValue(), original.getPageOrientation()->getValue(),
        original.getCustomPageSize(), original.getUserDefinedPageSize());
    m_pageWidth = sizes.points.width;
    m_pageHeight = sizes.points.length;
    m_pageWidthSource = sizes.source.width;
    m_pageHeightSource = sizes.source.length;
}

// Takes a factor, so 0.5 is written as 50 percent, and gives both axes the same value.
void ScaleToMediaWidth::SetScale(float factor)
{
    // Cleared first, so the flag describes this call and not an earlier one.
    m_warnings->clearFlags(kScaleLimited);
    const float percent = factor * 100.0f;
    try {
        m_scaleX->setComputedValue(percent);
        m_scaleY->setComputedValue(percent);
    } catch (const vexa::InvalidValue&) {
        // The range of scaleX sets the limit for both settings, and both are rewritten, so they
        // end up equal even if the first write had succeeded.
        float limit = 0;
        bool warn = false;
        if (!LimitOf(percent, *m_scaleX, limit, warn))
            throw;
        if (warn)
            m_warnings->setFlags(kScaleLimited);
        const float limited = (limit / 100.0f) * 100.0f;
        m_scaleX->setComputedValue(limited);
        m_scaleY->setComputedValue(limited);
    }
}

double ScaleToMediaWidth::GetComputedScalePercent() const { return m_scaleX->getComputedValue(); }

ScaleToMediaSize::ScaleToMediaSize(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
    vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY)
    : ScaleStrategy(original, boundingBox, warnings, scaleX, scaleY)
{
    // The base class has read the size of the original; this is the target size it is to be scaled
    // to, taken from the separate scaling page settings.
    const PageSizes sizes = SizeOf(original.getScalingPageSize()->getValue(),
        original.getScalingPageOrientation()->getValue(), original.getCustomScalingPageSize(),
        original.getUserDefinedScalingPageSize());
    m_scalingWidth = sizes.points.width;
    m_scalingHeight = sizes.points.length;
    m_scalingWidthSource = sizes.source.width;
    m_scalingHeightSource = sizes.source.length;
}

// The factor passed in is ignored: the scale follows from the two page sizes, separately for each
// axis.
void ScaleToMediaSize::SetScale(float)
{
    m_warnings->clearFlags(kScaleLimited);
    // A computed value that differs from the default is taken as already settled, so a second call
    // does not overwrite it, though the warning flag has been cleared by then.
    if (m_scaleX->getDefaultValue() != m_scaleX->getComputedValue())
        return;
    // No ratio of a page without size: the scales stay as they are.
    if (!(m_pageWidthSource > 0) || !(m_pageHeightSource > 0))
        return;
    // Scaling a 210000 by 297000 original to 297000 by 420000 gives about 141.43 percent across
    // and 141.41 along, so the axes can differ slightly.
    const float x = static_cast<float>(m_scalingWidthSource) / static_cast<float>(m_pageWidthSource) * 100.0f;
    const float y = static_cast<float>(m_scalingHeightSource) / static_cast<float>(m_pageHeightSource) * 100.0f;
    // A ratio outside the range of scaleX is held to it; warning 4 when it was more than 0.05 out.
    const auto write = [this](vexa::INumericSetting<float>* setting, float percent) {
        try {
            setting->setComputedValue(percent);
        } catch (const vexa::InvalidValue&) {
            float limit = 0;
            bool warn = false;
            if (!LimitOf(percent, *m_scaleX, limit, warn))
                throw;
            // Set but not cleared here, so a limit met on the width is still reported when the
            // height is within range.
            if (warn)
                m_warnings->setFlags(kScaleLimited);
            setting->setComputedValue(limit);
        }
    };
    write(m_scaleX, x);
    write(m_scaleY, y);
}

// Whether both scales are equal is settled once, compared as float. Later changes to the settings
// do not alter m_uniform, though the getters still read the current scale values.
ExplicitScale::ExplicitScale(const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox,
    vexa::IWarning* warnings, vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY)
    : ScaleStrategy(original, boundingBox, warnings, scaleX, scaleY),
      m_uniform(static_cast<float>(scaleX->getValue()) == static_cast<float>(scaleY->getValue()))
{
}

// With unequal scales one percentage cannot describe the page, so 100 is reported and the scaling
// moves into the image size.
double ExplicitScale::GetScalePercent() const { return m_uniform ? m_scaleX->getValue() : 100.0; }

// The factor times the image size is the printed size in both cases. For a page 600 wide, 50 and
// 50 percent give 0.5 times 600; 50 and 80 percent give 1 times 300. Applying the percentage again
// to an unequal scale would count it twice.
double ExplicitScale::GetScaleFactor() const { return m_uniform ? m_scaleX->getValue() / 100.0 : 1.0; }

double ExplicitScale::GetImageWidth() const
{
    return m_uniform ? m_pageWidth : m_scaleX->getValue() / 100.0 * m_pageWidth;
}

double ExplicitScale::GetImageHeight() const
{
    return m_uniform ? m_pageHeight : m_scaleY->getValue() / 100.0 * m_pageHeight;
}

// The user's scale stands, so the factor is ignored and no computed value is written; just a stale
// warning is removed.
void ExplicitScale::SetScale(float) { m_warnings->clearFlags(kScaleLimited); }

double ExplicitScale::GetComputedScalePercent() const { return m_uniform ? m_scaleX->getComputedValue() : 100.0; }

// The caller owns the returned object and must be ready for nullptr, which stands for each of the
// failures caught below. The settings and the warning object must outlive the strategy, which
// keeps pointers to them.
ScaleStrategy* ScaleStrategySelector::Create(const vexa::ISetting<E::SCALE_STRATEGY_ENUM>& scaleStrategy,
    const vexa::IOriginalSettings& original, const vexa::IBoundingBox* boundingBox, vexa::IWarning* warnings,
    vexa::INumericSetting<float>* scaleX, vexa::INumericSetting<float>* scaleY)
{
    try {
        switch (scaleStrategy.getValue()) {
        case E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_WIDTH:
            return new ScaleToMediaWidth(original, boundingBox, warnings, scaleX, scaleY);
        case E::SCALE_STRATEGY_ENUM_SCALE_TO_MEDIA_SIZE:
            return new ScaleToMediaSize(original, boundingBox, warnings, scaleX, scaleY);
        default:
            return new ExplicitScale(original, boundingBox, warnings, scaleX, scaleY);
        }
    } catch (const std::bad_alloc&) {
    } catch (const InvalidMatchException&) {
    } catch (const vexa::CollectionException&) {
    } catch (const ConversionService::InvalidConversion&) {
    }
    return nullptr;
}

} // namespace ab
