#include "DeviceCapabilities.h"
#include "MuiTestSupport.h"

namespace {
} // namespace
