/*
 * Hands each libFuzzer input unchanged to the HP2 fuzz entry.
 */
#include "frontends/hp2/HP2Fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    hp2::fuzzDecoder(data, size);
    return 0;
}
