#pragma once
// One entry per decoder: decodes arbitrary bytes into a small image whose geometry comes from the
// first input bytes. Used by the libFuzzer targets and by the fixed-length run in the tests.
#include <cstddef>
#include <cstdint>

namespace pkfuzz {

// code: a decompression code of the line decoders (0-7, 9).
void fuzzLineDecoder(int code, const uint8_t* data, size_t size);
void fuzzHalvark(bool rgb, const uint8_t* data, size_t size);

} // namespace pkfuzz
