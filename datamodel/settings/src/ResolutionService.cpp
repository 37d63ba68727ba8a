#include "settings/ResolutionService.h"

namespace ResolutionService {

dm::CEnumerations::RES_ENUM getResolution(dm::CEnumerations::PRINT_QUALITY_ENUM quality) noexcept
{
    using E = dm::CEnumerations;
    switch (static_cast<int>(quality)) {
    case 26: // ips12fine
    case 27: // ips12coarse
    case 28: // ips6fine
    case 29: // ips6coarse
        return E::RES_ENUM_RES_400dpi;
    case 3:  // CHECK
    case 5:  // RELEASE
    case 6:  // PRESENTATION
    case 10: // QUALITY
    case 11: // QUALITY_PLUS
    case 17: // PRODUCTION_ENHANCED
    case 18: // QUALITY_FAST
    case 19: // QUALITY_ENHANCED
    case 20: // HIGH_QUALITY_FAST
    case 21: // HIGH_QUALITY_ENHANCED
    case 22: // AUTO_BEST
    case 24: // PRODUCTION_CW_LV
    case 25: // QUALITY_CW_LV
        return E::RES_ENUM_RES_600dpi;
    default:
        return E::RES_ENUM_RES_300dpi;
    }
}

} // namespace ResolutionService
