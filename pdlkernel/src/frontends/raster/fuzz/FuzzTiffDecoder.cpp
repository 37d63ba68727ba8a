// libFuzzer target: TIFF sections through the decoder and interpreter into memory.
#include "frontends/raster/MemorySink.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return raster::fuzzTiff(data, size); }
