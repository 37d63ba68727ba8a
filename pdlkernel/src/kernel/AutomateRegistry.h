/*
 * Declares the lookup of a registered factory by its language code.
 */
#pragma once
#include "kernel/include/QzAutomateRegistry.h"

namespace qz {
QzAutomateFactory automateFactory(int32_t languageCode);
}
