#pragma once
// The plug-in module: its handle (an address inside it, for the host's driver-path query) and
// its string resources.
#include "heidi/HT_Object.h"

namespace qelgdi {

const void* ModuleHandle();
// 601 "Optimized driver - by Qel.", 602 "Error"; empty for other ids.
HT_String LoadStringResource(int id);

} // namespace qelgdi
