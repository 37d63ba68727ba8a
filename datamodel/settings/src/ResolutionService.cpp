#include "settings/ResolutionService.h"

#include "units/ConversionService.h"

namespace ResolutionService {

dm::CEnumerations::RES_ENUM getResolution(dm::CEnumerations::PRINT_QUALITY_ENUM quality) noexcept
{
    return static_cast<dm::CEnumerations::RES_ENUM>(DefaultResolutionForQuality(static_cast<int>(quality)));
}

} // namespace ResolutionService
