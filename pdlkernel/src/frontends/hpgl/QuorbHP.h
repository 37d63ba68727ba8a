#pragma once
// The HP-GL automate (language code 2): a Vurn graphics layer, the HP-GL interpreter and decoder.
#include "kernel/include/QzAutomateRegistry.h"

QuorbAutomate* createQuorbHP(const QzAutomateArgs& args);
