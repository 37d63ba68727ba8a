#pragma once
// TIFF horizontal differencing (predictor 2) on one line of packed samples, most significant first.
#include <cstdint>

namespace qz {

// Replaces every sample by its difference to the same component of the pixel on its left.
void predictorDifference(uint8_t* line, uint32_t pixels, uint32_t components, uint32_t bitsPerComponent);
// The inverse: every sample becomes the sum with the same component of the pixel on its left.
void predictorUndo(uint8_t* line, uint32_t pixels, uint32_t components, uint32_t bitsPerComponent);

} // namespace qz
