#include "ab/PrinterFacts.h"

#include "device/PrinterConfig.h"

#include <exception>

namespace ab {

bool DeviceFlag(vexa::PrinterConfig& config) { return config.IsLegendAvailable(); }

bool ConnectOption1(vexa::PrinterConfig& config) { return config.GetFolderKindFlag(); }

bool NonStandardFeederSeen(vexa::PrinterConfig& config) { return config.GetNonEmptyFeederSeen(); }

bool ExcludeEmptyFeeders(vexa::PrinterConfig& config)
{
    try {
        return config.GetUserConfig()->GetExcludeEmptyFeeders();
    } catch (const std::exception&) {
        return false;
    }
}

int PrintSystemLength(vexa::PrinterConfig& config) { return config.GetPrintSystemConfig()->getMaximumPrinterWidth(); }

} // namespace ab
