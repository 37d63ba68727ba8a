#pragma once
#include "QzAutomateRegistry.h"

namespace qz {
QzAutomateFactory automateFactory(int32_t languageCode);
}
