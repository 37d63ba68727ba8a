#pragma once
// The CC automate (language code 7): a graphics layer, the interpreter and the decoder.
#include "kernel/include/QzAutomateRegistry.h"

QuorbAutomate* createQuorbCC(const QzAutomateArgs& args);
