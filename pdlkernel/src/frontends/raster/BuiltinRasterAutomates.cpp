// The raster automates the kernel library brings itself; a host may still replace them.
#include "frontends/raster/QuorbRaster.h"
#include "kernel/include/QzLanguages.h"

namespace {
const int kTiff = qzRegisterAutomate(qz::kTiff, createQuorbTIFF);
const int kCals = qzRegisterAutomate(qz::kCals, createQuorbCALS);
const int kCals2 = qzRegisterAutomate(qz::kCals2, createQuorbCALS);
const int kC4 = qzRegisterAutomate(qz::kC4, createQuorbC4);
} // namespace
