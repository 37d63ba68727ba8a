/*
 * Passes each libFuzzer input, empty ones included, unchanged to exifFuzzEntry.
 */
#include "frontends/jfif/ExifReader.h"

#include <cstddef>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    exifFuzzEntry(data, size);
    return 0;
}
