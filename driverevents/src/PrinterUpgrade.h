#pragma once
// The printer upgrade: the packaging redeployed and a printer's values brought to this version.
#include "plat/WinTypes.h"

namespace driverevents {

void UpgradePrinter(plat::DWORD level, const void* info);

} // namespace driverevents
