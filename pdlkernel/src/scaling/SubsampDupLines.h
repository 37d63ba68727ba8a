#pragma once
// The general pixel routines of subsampling-duplication for one plane of one line: n output
// pixels from input pixels g0 onward under the ratio N/D (output per input). phase is
// (o0 x D) mod N for a line whose first output pixel is o0, so that output o0 + k takes input
// floor((o0 + k) x D / N) wherever the line starts.
#include <cstdint>

// Reduction: the input position grows by repeated single-precision addition of D / N. False when
// N is 0.
bool reduceLine8(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
bool reduceLine1(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
// Enlargement: output k takes input g0 + floor((phase + k × D) / N).
bool enlargeLine8(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
bool enlargeLine1(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
// Three-byte pixels (pixel-interleaved RGB lines).
bool reduceLineRgb(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
bool enlargeLineRgb(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
// Four-byte pixels (pixel-interleaved CMYK lines).
bool reduceLineCmyk(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
bool enlargeLineCmyk(
    const uint8_t* in, uint32_t g0, uint32_t n, uint32_t d, uint32_t nUnits, uint8_t* out, uint32_t phase = 0);
