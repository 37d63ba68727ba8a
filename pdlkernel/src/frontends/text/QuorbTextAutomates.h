#pragma once
// The text (language code 27) and ASCII (language code 11) automates.
#include "kernel/include/QzAutomateRegistry.h"

QuorbAutomate* createQuorbText(const QzAutomateArgs& args);
QuorbAutomate* createQuorbASC(const QzAutomateArgs& args);
