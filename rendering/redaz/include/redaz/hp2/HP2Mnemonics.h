#pragma once
// The 128-slot mnemonic table of the HP-GL/2 engine: the slot of a mnemonic is the index of its
// handler in the interpreter's command table.
#include <cstdint>

namespace rip {

inline constexpr std::uint16_t Mnemonic(char first, char second)
{
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(first) << 8 | static_cast<std::uint8_t>(second));
}

// Slot of the mnemonic (first x 256 + second, upper case), or -1 when the table lacks it.
int LookupMnemonic(std::uint16_t mnemonic);
// The mnemonic in a slot, 0 for an empty slot.
std::uint16_t MnemonicAt(int slot);

} // namespace rip
