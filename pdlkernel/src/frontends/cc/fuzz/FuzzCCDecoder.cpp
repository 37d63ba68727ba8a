#include "frontends/cc/CCFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cc::fuzzDecoder(data, size);
    return 0;
}
