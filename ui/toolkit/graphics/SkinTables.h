#pragma once
// The skin: colours and fonts as pure functions of (element id, draw state, mouse state).
#include <cstdint>

extern "C" {
// COLORREF (0x00BBGGRR) of a skin key; 0xFFFFFFFF for a key the skin does not cover.
__attribute__((visibility("default"))) std::uint32_t GetColorFromResource(unsigned element, unsigned drawState,
                                                                          int mouseState);
}

namespace qelan {

// Face (written into `face`, cleared over its whole length first), size, unit code (0 pixels,
// 1 points) and style code (0 regular, 1 bold, 2 italic, 3 underline) of an element's font.
// An element without a font gives an empty face and size 0.
void DefaultFontTable(unsigned element, int drawState, int mouseState, int fontSelector, wchar_t* face,
                      int faceLength, float* size, int* unit, int* style);

} // namespace qelan
