/*
 * Answers single questions about a printer by reading its IPrinterConfig on each call, without
 * keeping the answers. Where the user, print system or device part of the configuration is null,
 * the result falls back to false, 0 or an empty list, so callers need no null test of their own.
 */
#include "ab/PrinterFacts.h"

#include "device/DynamicDeviceConfig.h"
#include "device/IUserConfig.h"
#include "settings/IPrinterConfig.h"

#include <exception>

namespace ab {

bool DeviceFlag(vexa::IPrinterConfig& config) { return config.IsLegendAvailable(); }

bool ConnectOption1(vexa::IPrinterConfig& config) { return config.GetFolderKindFlag(); }

bool NonStandardFeederSeen(vexa::IPrinterConfig& config) { return config.GetNonEmptyFeederSeen(); }

bool ExcludeEmptyFeeders(vexa::IPrinterConfig& config)
{
    try {
        vexa::IUserConfig* user = config.GetUserConfig();
        return user && user->GetExcludeEmptyFeeders();
    } catch (const std::exception&) {
        // A configuration that throws while being read counts as a feeder option that is off.
        return false;
    }
}

int PrintSystemLength(vexa::IPrinterConfig& config)
{
    const vexa::IPrintSystemConfig* system = config.GetPrintSystemConfig();
    return system ? system->getMaximumPrinterWidth() : 0;
}

bool RollsBeforeTrays(vexa::IPrinterConfig& config)
{
    const vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig();
    return device && device->getFeedPreference() == 1;
}

const std::vector<std::unique_ptr<vexa::IFeeder>>& Feeders(vexa::IPrinterConfig& config)
{
    // The function returns a reference, so the empty fallback must outlive the call; a plain local
    // would dangle.
    static const vexa::IDynamicDeviceConfig::Feeders none;
    const vexa::IDynamicDeviceConfig* device = config.GetDynamicDeviceConfig();
    return device ? device->getFeeders() : none;
}

} // namespace ab
