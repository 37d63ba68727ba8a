// The raster automates the kernel library brings itself; a host may still replace them.
#include "QuorbRaster.h"

namespace {
const int kTiff = qzRegisterAutomate(6, createQuorbTIFF);
const int kCals = qzRegisterAutomate(5, createQuorbCALS);
const int kCals2 = qzRegisterAutomate(14, createQuorbCALS);
const int kC4 = qzRegisterAutomate(13, createQuorbC4);
} // namespace
