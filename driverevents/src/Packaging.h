#pragma once
// Driver events: the packaging folder beside this library, unpacked from its archive, and the
// CAD plug-in installer run once at driver initialisation.
#include <string>

#include "plat/Spooler.h"

namespace driverevents {

inline constexpr int DRIVER_EVENT_INITIALIZE = 1;
inline constexpr int DRIVER_EVENT_DELETE = 2;

// Seconds the initialise event waits for the installer (QEL_GDICP_TIMEOUT_SECONDS overrides).
inline constexpr unsigned DefaultInstallerTimeoutSeconds = 600;

// Unpacks qelkpx2packaging.zip into qelkpx2packaging beside this library; with removal the
// folder is removed first, without it an existing folder is left alone.
void DeployPackaging(bool withRemoval);
void RemovePackaging();
// Starts the installer without arguments in its folder and waits for it, at most the time-out;
// a program still running then is left running.
void RunInstaller();

int DriverEvent(int event, const plat::DRIVER_INFO_3W* info);

} // namespace driverevents
