#pragma once
// Runs arbitrary bytes through the decoder and the handlers (drawing into nothing), split into
// blocks at sizes taken from the first byte, with a host that steps back after message 154 as the
// kernel does; a hang traps. Used by the libFuzzer target and the smoke test.
#include <cstddef>
#include <cstdint>

namespace hp2 {
void fuzzDecoder(const uint8_t* data, size_t size);
}
