#pragma once
#include "QuorbAutomate.h"

namespace qz {
QzAutomateFactory automateFactory(int32_t languageCode);
}
