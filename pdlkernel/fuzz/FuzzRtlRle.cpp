/*
 * Runs each libFuzzer input through the line decoder of code 2.
 */
#include "DecoderFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pkfuzz::fuzzLineDecoder(2, data, size);
    return 0;
}
