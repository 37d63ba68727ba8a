#include "settings/ImageQualitySettings.h"
#include "settings/ResolutionService.h"

namespace vexa {

Resolution::Value Resolution::getResolutionForQuality(dm::CEnumerations::PRINT_QUALITY_ENUM quality)
{
    const Value computed = getComputedValue();
    if (computed != dm::CEnumerations::RES_ENUM_RES_AUTO)
        return computed;
    if (quality != dm::CEnumerations::PRINT_QUALITY_ENUM_NOT_APPLICABLE)
        return ResolutionService::getResolution(quality);
    setting_log::Plain(L"Data Model", L"Resolution -> is set to auto and print quality is not supported", 1);
    return dm::CEnumerations::RES_ENUM_RES_AUTO;
}

} // namespace vexa
