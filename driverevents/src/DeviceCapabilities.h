#pragma once
// Device capabilities: the data model's answers for the application side, the fixed paper list
// for the spooler.
#include <cstddef>
#include <cstdint>

#include "driverevents/DriverEvents.h"

namespace driverevents {

// Whether the bytes hold the driver's own DEVMODE (signature, version marks), read within the
// size its header declares; withFullExtra also asks for the driver's whole private part.
bool IsDriverDevMode(const plat::DEVMODEW* devMode, bool withFullExtra);

plat::DWORD DeviceCapabilities(plat::HANDLE printer, plat::WORD capability, void* output,
    const plat::DEVMODEW* devMode);
// outputSize: wide characters of output; only whole paper-name slots that fit are written.
plat::DWORD SpoolerDeviceCapabilities(plat::HANDLE printer, plat::WORD capability, void* output,
    plat::DWORD outputSize, const plat::DEVMODEW* devMode);

} // namespace driverevents
