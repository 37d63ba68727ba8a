#pragma once
// What the strategies read of the printer configuration beyond its plain getters, named as
// the engine uses them, in one place.
namespace vexa {
class PrinterConfig;
}

namespace ab {

// The printer's folder takes the legend position from the job (legend-driven turns).
bool DeviceFlag(vexa::PrinterConfig& config);
// The printer's folder is of the type that turns by the folder legend table.
bool ConnectOption1(vexa::PrinterConfig& config);
// A feeder other than an empty one was listed.
bool NonStandardFeederSeen(vexa::PrinterConfig& config);
// The user's choice to leave empty feeders out; false when it cannot be read.
bool ExcludeEmptyFeeders(vexa::PrinterConfig& config);
// The print system's length limit in whole inches.
int PrintSystemLength(vexa::PrinterConfig& config);

} // namespace ab
