#pragma once
// What the strategies read of the printer configuration beyond its plain getters, named as
// the engine uses them, in one place. Only the printer configuration's interface is used.
#include <memory>
#include <vector>

namespace vexa {
class IFeeder;
class IPrinterConfig;
} // namespace vexa

namespace ab {

// The printer's folder takes the legend position from the job (legend-driven turns).
bool DeviceFlag(vexa::IPrinterConfig& config);
// The printer's folder is of the type that turns by the folder legend table.
bool ConnectOption1(vexa::IPrinterConfig& config);
// A feeder other than an empty one was listed.
bool NonStandardFeederSeen(vexa::IPrinterConfig& config);
// The user's choice to leave empty feeders out; false when it cannot be read.
bool ExcludeEmptyFeeders(vexa::IPrinterConfig& config);
// The print system's length limit in whole inches; 0 when there is no print-system configuration.
int PrintSystemLength(vexa::IPrinterConfig& config);
// The printer prefers rolls over trays (feed preference 1).
bool RollsBeforeTrays(vexa::IPrinterConfig& config);
// The feeders of the device configuration; empty when there is none.
const std::vector<std::unique_ptr<vexa::IFeeder>>& Feeders(vexa::IPrinterConfig& config);

} // namespace ab
