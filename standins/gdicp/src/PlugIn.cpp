// The CAD plotter-driver plug-in's stand-in: a library that only carries its version marks.
#include "plat/VersionInfo.h"

QEL_VERSION_MARKS("040904b0", "7.0.1.0", "Build 0101")
