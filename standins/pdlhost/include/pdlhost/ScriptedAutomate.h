#pragma once
// A drawing language of text lines for tests: "page W L" (page size, message 158), "box X0 Y0 X1
// Y1 [INK]" (a filled box in the display list; a full list has the kernel flush and repeats),
// "copies N" (message 100) and "endpage" (message 103). Registered for any internal code.
#include "kernel/include/QzAutomateRegistry.h"

namespace pdlhost {
// 1 done (see qzRegisterAutomate).
int registerScriptedAutomate(int32_t languageCode);
}
