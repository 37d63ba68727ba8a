#pragma once
// The raster automates: TIFF (language code 6), CALS (5, 14) and C4 (13).
#include "kernel/include/QzAutomateRegistry.h"

QuorbAutomate* createQuorbTIFF(const QzAutomateArgs& args);
QuorbAutomate* createQuorbCALS(const QzAutomateArgs& args);
QuorbAutomate* createQuorbC4(const QzAutomateArgs& args);
