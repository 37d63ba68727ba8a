#pragma once
// The HP-GL command numbers: 256 slots addressed by a two-probe hash of the two-letter mnemonic.
#include <cstdint>

namespace hpgl {
// The command number of a mnemonic (letters as given), or -1 when the table has none.
int16_t lookup(uint8_t first, uint8_t second);
// The key (first * 256 + second) held in a slot, 0 for an empty slot.
uint16_t keyAt(int slot);
} // namespace hpgl
