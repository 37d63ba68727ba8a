#pragma once
// Runs arbitrary bytes through the CC decoder (commands executed into nothing), split into
// blocks at sizes taken from the first byte, with the framing options from the second.
#include <cstddef>
#include <cstdint>

namespace cc {
void fuzzDecoder(const uint8_t* data, size_t size);
}
