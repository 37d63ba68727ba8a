#pragma once
// The HP-GL/2 automate (language code 0): a Vurn graphics layer, the handlers and the decoder.
#include "kernel/include/QzAutomateRegistry.h"

// The factory registered for code 0 in the kernel library.
QuorbAutomate* createQuorbHP2(const QzAutomateArgs& args);
