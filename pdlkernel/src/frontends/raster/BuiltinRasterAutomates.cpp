// The raster automates the kernel library brings itself; a host may still replace them.
#include "QuorbRaster.h"

namespace {
const int kTiff = qzRegisterAutomate(6, createQuorbTIFF);
} // namespace
