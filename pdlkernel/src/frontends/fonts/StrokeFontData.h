#pragma once
// The stroke-font data (StrokeFontData.cpp, written by qelstrokefontgen from tools/strokefontgen/).
#include <cstdint>

namespace strokefontdata {

constexpr int kGlyphCount = 359;
constexpr int kBoxGlyph = 247;
constexpr int kEmptyGlyph = 248;
constexpr int kSetCount = 21;

extern const uint8_t kTypeface48Data[];
extern const uint32_t kTypeface48Offsets[kGlyphCount];
extern const uint8_t kTypeface50Data[];
extern const uint32_t kTypeface50Offsets[kGlyphCount];
// Character-set numbers and their 256-entry code -> glyph tables; entry 0 is the default table.
extern const int32_t kSetNumbers[kSetCount];
extern const uint16_t kSetMaps[kSetCount][256];

} // namespace strokefontdata
